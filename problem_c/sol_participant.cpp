// Problem C by a randomised ternary search for the number of runs over
// 0..4000000000, then a scan of 20000000 values around the point found. The
// generator has a fixed seed, so the answer is the same on every run. Letters
// other than R, L, U, D move like R.
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>

long long idx[255];

namespace {
const long long dx[4] = {1, -1, 0, 0};
const long long dy[4] = {0, 0, 1, -1};
}  // namespace

int main() {
    std::ios::sync_with_stdio(false);
    std::cin.tie(nullptr);
    idx[static_cast<unsigned char>('R')] = 0;
    idx[static_cast<unsigned char>('L')] = 1;
    idx[static_cast<unsigned char>('U')] = 2;
    idx[static_cast<unsigned char>('D')] = 3;

    long long a, b, v;
    std::string s;
    std::cin >> a >> b >> v >> s;
    long long DX = 0, DY = 0;
    for (char command : s) {
        DX += dx[idx[static_cast<unsigned char>(command)]];
        DY += dy[idx[static_cast<unsigned char>(command)]];
    }
    const long long runCost = static_cast<long long>(s.size()) + 1;
    auto F = [&](long long r) {
        return std::max(0LL, std::llabs(DX * r - a) + std::llabs(DY * r - b) - v * r) + runCost * r;
    };

    std::mt19937_64 generator(89418491111111185ULL);
    long long lo = 0, hi = 4000000000LL;
    // F is convex: the probes keep a minimiser between lo and hi.
    while (lo + 2 < hi) {
        std::uniform_real_distribution<double> draw(static_cast<double>(lo + 1), static_cast<double>(hi));
        const long long m1 = static_cast<long long>(draw(generator));
        const long long m2 = static_cast<long long>(draw(generator));
        if (m1 == m2) continue;
        const long long L1 = std::min(m1, m2), L2 = std::max(m1, m2);
        if (F(L1) >= F(L2)) lo = L1;
        else hi = L2;
    }

    long long best = F(lo);
    const long long first = std::max(0LL, lo - 10000000), last = lo + 9999999;
    // Running terms of F(r), advanced by one run per step.
    long long X = DX * first - a, Y = DY * first - b, T = v * first, K = runCost * first;
    for (long long r = first; r <= last; ++r) {
        best = std::min(best, std::max(0LL, std::llabs(X) + std::llabs(Y) - T) + K);
        X += DX;
        Y += DY;
        T += v;
        K += runCost;
    }
    std::cout << best;
    return 0;
}
