// Problem C: the four solution programs against the exact minimum of the cost
// f(r) = r(|s|+1) + max(0, |a - r WX| + |b - r WY| - r v), against each other,
// and sol_c_grid against a shortest-path search of its own model.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <queue>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "solution_run.h"

namespace {

struct CTest {  // one Problem C input
    long long a, b, v;
    std::string s;
};

std::string format(const CTest& t) {
    return std::to_string(t.a) + " " + std::to_string(t.b) + " " + std::to_string(t.v) + "\n" + t.s + "\n";
}

std::pair<long long, long long> displacement(const std::string& s) {
    long long WX = 0, WY = 0;
    for (char c : s) {
        WX += (c == 'R') - (c == 'L');
        WY += (c == 'U') - (c == 'D');
    }
    return {WX, WY};
}

// For a, b >= 0: f(r) >= r(|s|+1) > a + b = f(0) once r > a + b, so trying
// r = 0..a+b finds the minimum.
long long exactMinimum(const CTest& t) {
    const auto [WX, WY] = displacement(t.s);
    const long long runCost = static_cast<long long>(t.s.size()) + 1;
    long long best = LLONG_MAX;
    for (long long r = 0; r <= t.a + t.b; ++r) {
        long long walk = std::llabs(t.a - r * WX) + std::llabs(t.b - r * WY) - r * t.v;
        best = std::min(best, r * runCost + std::max(0LL, walk));
    }
    return best;
}

// sol_c_grid's model: cells of [0, W)^2 with W = max(a, b) + 1; a step costs
// 1, a run costs |s| + 1 and lands at distance 1..v from the run's end point.
long long gridModelMinimum(const CTest& t) {
    const auto [WX, WY] = displacement(t.s);
    const int W = static_cast<int>(std::max(t.a, t.b)) + 1;
    const int runCost = static_cast<int>(t.s.size()) + 1;
    const int v = static_cast<int>(t.v);
    std::vector<int> cost(W * W, INT_MAX);
    std::priority_queue<std::pair<int, int>, std::vector<std::pair<int, int>>, std::greater<>> open;
    cost[0] = 0;
    open.push({0, 0});
    auto reach = [&](int x, int y, int c) {
        if (x < 0 || y < 0 || x >= W || y >= W || cost[x * W + y] <= c) return;
        cost[x * W + y] = c;
        open.push({c, x * W + y});
    };
    while (!open.empty()) {
        auto [c, cell] = open.top();
        open.pop();
        if (c != cost[cell]) continue;
        const int x = cell / W, y = cell % W;
        reach(x + 1, y, c + 1);
        reach(x - 1, y, c + 1);
        reach(x, y + 1, c + 1);
        reach(x, y - 1, c + 1);
        for (int ox = -v; ox <= v; ++ox)
            for (int oy = -v; oy <= v; ++oy) {
                const int distance = std::abs(ox) + std::abs(oy);
                if (distance >= 1 && distance <= v) reach(x + WX + ox, y + WY + oy, c + runCost);
            }
    }
    return cost[t.a * W + t.b];
}

std::string withLineFeed(long long value) { return std::to_string(value) + "\n"; }
std::string bare(long long value) { return std::to_string(value); }

CTest randomTest(std::mt19937& rng, long long maxTarget, int maxLength, long long lowV, long long highV) {
    auto uniform = [&](long long lo, long long hi) { return std::uniform_int_distribution<long long>(lo, hi)(rng); };
    CTest t{uniform(0, maxTarget), uniform(0, maxTarget), uniform(lowV, highV), ""};
    const long long length = uniform(maxLength == 0 ? 0 : 1, maxLength);
    for (long long i = 0; i < length; ++i) t.s += "RLUD"[uniform(0, 3)];
    return t;
}

TEST(ProblemC, ExamplesGiveTheDocumentedAnswers) {
    struct Example {
        const char* input;
        const char* scan;
        const char* formula;
        const char* grid;  // nullptr: target outside the grid's square
        const char* random;
    };
    const Example examples[] = {
        // Runs never pay off without free cells.
        {"5 3 0 RRU", "8\n", "8\n", "8", "8"},
        {"7 4 -3 RU", "11\n", "11\n", "11", "11"},
        {"6 0 5 R", "2\n", "2\n", "2", "2"},
        // f(0..5) = 20, 18, 16, 14, 12, 15.
        {"10 10 3 RU", "12\n", "12\n", "12", "12"},
        {"0 0 7 RRL", "0\n", "0\n", "0", "0"},
        // Moves that cancel: two runs buy 8 free cells for 6.
        {"10 0 4 RL", "8\n", "8\n", "8", "8"},
        // The best count of runs is 9090909; the scan stops at 1000000.
        {"100000000 0 10 R", "91000000\n", "18181819\n", nullptr, "18181819"},
        // Negative targets: the start value a + b is printed where it exists.
        {"-5 0 0 R", "-5\n", "-5\n", nullptr, "5"},
        // An unknown letter moves like R only in sol_c_random.
        {"6 0 5 X", "3\n", "3\n", "3", "2"},
    };
    for (const Example& example : examples) {
        SCOPED_TRACE(example.input);
        EXPECT_EQ(solutionOutput("sol_c_scan", example.input), example.scan);
        EXPECT_EQ(solutionOutput("sol_c_formula", example.input), example.formula);
        if (example.grid != nullptr) {
            EXPECT_EQ(solutionOutput("sol_c_grid", example.input), example.grid);
        }
        EXPECT_EQ(solutionOutput("sol_c_random", example.input), example.random);
    }
}

TEST(ProblemC, RandomSearchMissesMinimaBeyondItsRange) {
    // f decreases up to r = 10^12 / 11, so every probe moves lo up: the search
    // ends at lo = 3999999998 and the scan's best is f(4009999997).
    const std::string input = "1000000000000 0 10 R\n";
    EXPECT_EQ(solutionOutput("sol_c_formula", input), "181818181819\n");
    EXPECT_EQ(solutionOutput("sol_c_random", input), bare(1000000000000LL - 9 * 4009999997LL));
    EXPECT_EQ(solutionOutput("sol_c_scan", input), withLineFeed(1000000000000LL - 9 * 1000000LL));
}

TEST(ProblemC, FormulaGivesTheExactMinimum) {
    std::mt19937 rng(7101);
    int runsPayOff = 0;
    for (int run = 0; run < 300; ++run) {
        const long long maxTarget = run % 2 == 0 ? 30 : 100000;
        const CTest t = randomTest(rng, maxTarget, 6, -3, run % 3 == 0 ? 40 : 12);
        SCOPED_TRACE(format(t));
        const long long expected = exactMinimum(t);
        runsPayOff += expected < t.a + t.b;
        EXPECT_EQ(solutionOutput("sol_c_formula", format(t)), withLineFeed(expected));
    }
    EXPECT_GT(runsPayOff, 100);
}

TEST(ProblemC, ScanAndRandomSearchGiveTheExactMinimumForSmallTargets) {
    std::mt19937 rng(7202);
    for (int run = 0; run < 25; ++run) {
        // a + b <= 10^6 keeps the best count of runs inside the scan.
        const CTest t = randomTest(rng, run % 2 == 0 ? 40 : 500000, 6, -2, 30);
        SCOPED_TRACE(format(t));
        const long long expected = exactMinimum(t);
        EXPECT_EQ(solutionOutput("sol_c_scan", format(t)), withLineFeed(expected));
        EXPECT_EQ(solutionOutput("sol_c_random", format(t)), bare(expected));
    }
}

TEST(ProblemC, RandomSearchAgreesWithFormulaOnLargeTargets) {
    // Minimisers lie at or below a + b <= 2 * 10^9, inside the search range.
    std::mt19937 rng(7303);
    for (int run = 0; run < 15; ++run) {
        const CTest t = randomTest(rng, 1000000000, 8, 0, 60);
        SCOPED_TRACE(format(t));
        const std::string formula = solutionOutput("sol_c_formula", format(t));
        EXPECT_EQ(solutionOutput("sol_c_random", format(t)) + "\n", formula);
    }
}

TEST(ProblemC, GridFollowsItsOwnModel) {
    std::mt19937 rng(7404);
    int runsPayOff = 0;
    for (int run = 0; run < 250; ++run) {
        const CTest t = randomTest(rng, 14, 5, -1, 5);
        SCOPED_TRACE(format(t));
        const long long model = gridModelMinimum(t);
        EXPECT_EQ(solutionOutput("sol_c_grid", format(t)), bare(model));
        // Every path of the model is a path of the full problem.
        EXPECT_GE(model, exactMinimum(t));
        if (t.v <= 0) {
            EXPECT_EQ(model, t.a + t.b);
        }
        runsPayOff += model < t.a + t.b;
    }
    EXPECT_GT(runsPayOff, 30);
}

TEST(ProblemC, GridHandlesTheLargestSquare) {
    const CTest cases[] = {{148, 148, 6, "RRU"}, {148, 148, 12, "LDDLRUUUUU"}, {148, 0, 3, ""}};
    for (const CTest& t : cases) {
        SCOPED_TRACE(format(t));
        EXPECT_EQ(solutionOutput("sol_c_grid", format(t)), bare(gridModelMinimum(t)));
    }
}

}  // namespace
