// Problem B: sol_b prints a shortest common supersequence in the documented
// format; checked against an LCS computed in the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "solution_run.h"

namespace {

using Sequence = std::vector<int>;

std::string format(const Sequence& A, const Sequence& B) {
    std::ostringstream text;
    text << A.size() << ' ' << B.size() << '\n';
    for (size_t i = 0; i < A.size(); ++i) text << (i ? " " : "") << A[i];
    text << '\n';
    for (size_t j = 0; j < B.size(); ++j) text << (j ? " " : "") << B[j];
    text << '\n';
    return text.str();
}

int lcsByTable(const Sequence& A, const Sequence& B) {
    std::vector<std::vector<int>> best(A.size() + 1, std::vector<int>(B.size() + 1, 0));
    for (size_t i = 1; i <= A.size(); ++i)
        for (size_t j = 1; j <= B.size(); ++j)
            best[i][j] = A[i - 1] == B[j - 1] ? best[i - 1][j - 1] + 1 : std::max(best[i - 1][j], best[i][j - 1]);
    return best[A.size()][B.size()];
}

// With distinct values, an LCS is a longest increasing run of B-positions of A.
int lcsOfDistinct(const Sequence& A, const Sequence& B) {
    std::map<int, int> positionInB;
    for (size_t j = 0; j < B.size(); ++j) positionInB[B[j]] = static_cast<int>(j);
    std::vector<int> tails;
    for (int value : A) {
        auto found = positionInB.find(value);
        if (found == positionInB.end()) continue;
        auto slot = std::lower_bound(tails.begin(), tails.end(), found->second);
        if (slot == tails.end()) tails.push_back(found->second);
        else *slot = found->second;
    }
    return static_cast<int>(tails.size());
}

bool isSubsequence(const Sequence& part, const Sequence& whole) {
    size_t i = 0;
    for (int value : whole)
        if (i < part.size() && part[i] == value) ++i;
    return i == part.size();
}

// Parses "<length>\n<v1> <v2> ... <vk> \n"; fails the test on any other shape.
Sequence parseAnswer(const std::string& out) {
    const size_t firstEnd = out.find('\n');
    EXPECT_NE(firstEnd, std::string::npos);
    if (firstEnd == std::string::npos) return {};
    const std::string values = out.substr(firstEnd + 1);
    EXPECT_TRUE(!values.empty() && values.back() == '\n') << "second line must end with a line feed";
    std::string body = values.substr(0, values.size() - 1);
    EXPECT_EQ(body.find('\n'), std::string::npos) << "exactly two lines";
    EXPECT_TRUE(body.empty() || body.back() == ' ') << "every value is followed by one space";
    EXPECT_EQ(body.find("  "), std::string::npos);
    Sequence sequence;
    std::istringstream parts(body);
    for (int value; parts >> value;) sequence.push_back(value);
    EXPECT_EQ(out.substr(0, firstEnd), std::to_string(sequence.size()));
    return sequence;
}

void expectShortestSupersequence(const Sequence& A, const Sequence& B, int lcs) {
    const std::string input = format(A, B);
    SCOPED_TRACE(input.size() < 2000 ? input : "large input");
    const Sequence answer = parseAnswer(solutionOutput("sol_b", input));
    EXPECT_EQ(answer.size(), A.size() + B.size() - lcs);
    EXPECT_TRUE(isSubsequence(A, answer));
    EXPECT_TRUE(isSubsequence(B, answer));
}

// count distinct values from [lo, hi], in random order.
Sequence distinctValues(std::mt19937& rng, int count, int lo, int hi) {
    Sequence pool(hi - lo + 1);
    std::iota(pool.begin(), pool.end(), lo);
    std::shuffle(pool.begin(), pool.end(), rng);
    pool.resize(count);
    return pool;
}

TEST(ProblemB, ExamplesGiveTheDocumentedAnswers) {
    struct Example {
        const char* input;
        const char* output;
    };
    const Example examples[] = {
        {"2 2\n1 2\n3 4\n", "4\n1 2 3 4 \n"},
        {"3 3\n1 2 3\n2 3 4\n", "4\n1 2 3 4 \n"},
        // Both common values have length 1; the larger one is kept.
        {"2 2\n5 1\n1 5\n", "3\n1 5 1 \n"},
        {"4 6\n2 3 8 4\n10 6 4 8 1 7\n", "9\n2 3 10 6 4 8 1 4 7 \n"},
        {"3 6\n6 2 5\n7 9 5 2 1 4\n", "8\n6 2 7 9 5 2 1 4 \n"},
        {"0 0\n", "0\n\n"},
        {"0 3\n\n3 1 2\n", "3\n3 1 2 \n"},
        {"2 0\n-7 1000000000\n\n", "2\n-7 1000000000 \n"},
        // A common value left out of the chosen subsequence is printed twice.
        {"2 2\n1 9\n9 1\n", "3\n1 9 1 \n"},
    };
    for (const Example& example : examples) {
        SCOPED_TRACE(example.input);
        EXPECT_EQ(solutionOutput("sol_b", example.input), example.output);
    }
}

TEST(ProblemB, RandomSmallTestsGiveAShortestSupersequence) {
    std::mt19937 rng(6101);
    for (int run = 0; run < 300; ++run) {
        const int n = static_cast<int>(rng() % 9), m = static_cast<int>(rng() % 9);
        // Narrow ranges share many values; some tests use negative values.
        const int lo = run % 3 == 0 ? -6 : 1, hi = lo + 8 + static_cast<int>(rng() % 8);
        const Sequence A = distinctValues(rng, n, lo, hi), B = distinctValues(rng, m, lo, hi);
        expectShortestSupersequence(A, B, lcsByTable(A, B));
    }
}

TEST(ProblemB, LargeTestsGiveAShortestSupersequence) {
    std::mt19937 rng(6202);
    const int size = 200000;
    // Two unrelated permutations of overlapping value ranges: a short LCS.
    {
        const Sequence A = distinctValues(rng, size, 1, 300000), B = distinctValues(rng, size, 1, 300000);
        expectShortestSupersequence(A, B, lcsOfDistinct(A, B));
    }
    // B is A with every tenth value replaced and some neighbours swapped: a long LCS.
    {
        const Sequence A = distinctValues(rng, size, -1000000000, -1000000000 + 2 * size);
        Sequence B = A;
        for (int j = 0; j < size; j += 10) B[j] = 1000000 + j;
        for (int j = 5; j + 1 < size; j += 97) std::swap(B[j], B[j + 1]);
        expectShortestSupersequence(A, B, lcsOfDistinct(A, B));
    }
}

}  // namespace
