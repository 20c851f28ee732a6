// Problem C exactly, in constant time. The cost of r runs is convex and
// piecewise linear in r, so its minimum over whole r >= 0 lies at 0 or next to
// a break point. Every break point is a quotient of a signed combination of
// a, b over a signed combination of the per-run offsets and v; all such
// quotients are tried, rounded both ways.
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string>

std::string s;

namespace {
long long a, b, v;
long long dA, dB;  // per-run offsets: a + r*dA is what is left to walk in x
}  // namespace

long long floordiv(long long p, long long q) {
    const bool nonNegative = p == 0 || ((p > 0) == (q > 0));
    const long long P = std::llabs(p), Q = std::llabs(q);
    return nonNegative ? P / Q : -((P + Q - 1) / Q);
}

long long ceildiv(long long p, long long q) {
    const bool nonNegative = p == 0 || ((p > 0) == (q > 0));
    const long long P = std::llabs(p), Q = std::llabs(q);
    return nonNegative ? (P + Q - 1) / Q : -(P / Q);
}

namespace {

long long cost(long long r) {
    const long long runCost = static_cast<long long>(s.size()) + 1;
    const long long walk = std::llabs(a + r * dA) + std::llabs(b + r * dB) - r * v;
    return r * runCost + std::max(0LL, walk);
}

// Best cost next to the candidate P / Q.
long long candidateCost(long long P, long long Q) {
    if (Q == 0) return std::min(std::llabs(a) + std::llabs(b), cost(std::llabs(P)));
    return std::min(cost(std::llabs(floordiv(P, Q))), cost(std::llabs(ceildiv(P, Q))));
}

}  // namespace

int main() {
    std::cin >> a >> b >> v >> s;
    for (char command : s) {
        if (command == 'R') --dA;
        else if (command == 'L') ++dA;
        else if (command == 'U') --dB;
        else if (command == 'D') ++dB;
    }

    long long best = a + b;
    const int signs[] = {-1, 0, 1};
    for (int sx : signs)
        for (int sy : signs)
            for (int tx : signs)
                for (int ty : signs)
                    for (int tz : signs) {
                        const long long P = sx * a + sy * b;
                        const long long Q = tx * dA + ty * dB + tz * v;
                        best = std::min(best, candidateCost(P, Q));
                    }
    std::cout << best << "\n";
    return 0;
}
