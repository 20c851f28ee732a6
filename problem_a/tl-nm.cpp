// Problem A by direct search: every position is checked against the full
// condition, and the smallest occurrence is printed.
#include <iostream>
#include <vector>

int main() {
    std::ios::sync_with_stdio(false);
    std::cin.tie(nullptr);
    std::cout.tie(nullptr);

    int n, m, k;
    std::cin >> n >> m >> k;
    std::vector<int> a(m), b(n);
    for (int& value : a) std::cin >> value;
    for (int& value : b) std::cin >> value;

    if (n < k + m) {
        std::cout << -1 << "\n";
        return 0;
    }
    for (int p = 0; p + k + m <= n; ++p) {
        bool matches = true;
        for (int j = 0; j < m && matches; ++j) {
            int expected = (b[p + j % k] + a[j]) % 139;
            matches = expected == b[p + k + j];
        }
        if (matches) {
            std::cout << p + 1 << "\n";
            return 0;
        }
    }
    std::cout << -1 << "\n";
    return 0;
}
