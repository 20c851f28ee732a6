// Problem C for targets with 0 <= a, b <= 148: Dijkstra's algorithm on the
// square of cells [0, max(a, b)]^2. A step costs 1; a run of s costs |s| + 1
// and lands at Manhattan distance 1..v from the run's end point (never on it).
// The walker never leaves the square.
#include <algorithm>
#include <climits>
#include <functional>
#include <iostream>
#include <queue>
#include <string>
#include <utility>
#include <vector>

int dp[150][150];
bool used[150][150];
std::priority_queue<std::pair<int, int>, std::vector<std::pair<int, int>>, std::greater<std::pair<int, int>>> q;
std::string s;

int main() {
    int a, b, v;
    std::cin >> a >> b >> v >> s;

    int WX = 0, WY = 0;
    for (char command : s) {
        if (command == 'R') ++WX;
        else if (command == 'L') --WX;
        else if (command == 'U') ++WY;
        else if (command == 'D') --WY;
    }
    const int runCost = static_cast<int>(s.size()) + 1;
    const int W = std::max(a, b) + 1;

    for (int x = 0; x <= W; ++x)
        for (int y = 0; y <= W; ++y) {
            dp[x][y] = INT_MAX;
            used[x][y] = false;
        }
    dp[0][0] = 0;
    q.push({0, 0});

    auto inside = [W](int c) { return c >= 0 && c < W; };
    auto relax = [W](int x, int y, int cost) {
        if (!used[x][y] && dp[x][y] > cost) {
            dp[x][y] = cost;
            q.push({cost, x * W + y});
        }
    };

    while (!q.empty()) {
        const int cell = q.top().second;
        q.pop();
        const int x = cell / W, y = cell % W;
        if (used[x][y]) continue;
        used[x][y] = true;
        const int d = dp[x][y];

        const int stepX[] = {1, 0, -1, 0}, stepY[] = {0, 1, 0, -1};
        for (int i = 0; i < 4; ++i)
            if (inside(x + stepX[i]) && inside(y + stepY[i])) relax(x + stepX[i], y + stepY[i], d + 1);

        if (v <= 0) continue;
        for (int k = 1; k <= v; ++k)
            for (int t = -k; t <= k; ++t) {
                const int x2 = x + WX + t;
                if (!inside(x2)) continue;
                const int rest = k - std::abs(t);
                for (int y2 : {y + WY + rest, y + WY - rest})
                    if (inside(y2)) relax(x2, y2, d + runCost);
            }
    }
    std::cout << dp[a][b];
    return 0;
}
