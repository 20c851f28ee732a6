// Problem C by trying every number of runs r from 0 to 1000000: larger counts
// are never considered.
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string>

std::string s;

int main() {
    long long a, b, v;
    std::cin >> a >> b >> v >> s;

    long long WX = 0, WY = 0;
    for (char command : s) {
        if (command == 'R') ++WX;
        else if (command == 'L') --WX;
        else if (command == 'U') ++WY;
        else if (command == 'D') --WY;
    }

    const long long runCost = static_cast<long long>(s.size()) + 1;
    long long best = a + b;
    // Remaining offset (X, Y), free cells T and cost of the runs K after r runs.
    long long X = a, Y = b, T = 0, K = 0;
    for (int r = 0; r <= 1000000; ++r) {
        long long cost = std::max(0LL, std::llabs(X) + std::llabs(Y) - T) + K;
        best = std::min(best, cost);
        X -= WX;
        Y -= WY;
        T += v;
        K += runCost;
    }
    std::cout << best << "\n";
    return 0;
}
