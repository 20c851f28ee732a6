// Problem A: the four solution programs against the occurrence definition and
// against each other.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "solution_run.h"

namespace {

struct ProblemATest {  // one Problem A input
    int n, m, k;
    std::vector<int> a, b;
};

std::string format(const ProblemATest& t) {
    std::ostringstream text;
    text << t.n << ' ' << t.m << ' ' << t.k << '\n';
    for (size_t j = 0; j < t.a.size(); ++j) text << (j ? " " : "") << t.a[j];
    text << '\n';
    for (size_t i = 0; i < t.b.size(); ++i) text << (i ? " " : "") << t.b[i];
    text << '\n';
    return text.str();
}

int mod139(int value) { return ((value % 139) + 139) % 139; }

bool isOccurrence(const ProblemATest& t, int p) {
    if (p < 0 || p + t.k + t.m > t.n) return false;
    for (int j = 0; j < t.m; ++j)
        if (t.b[p + t.k + j] != (t.b[p + j % t.k] + t.a[j]) % 139) return false;
    return true;
}

std::vector<int> occurrences(const ProblemATest& t) {
    std::vector<int> found;
    for (int p = 0; p + t.k + t.m <= t.n; ++p)
        if (isOccurrence(t, p)) found.push_back(p);
    return found;
}

std::string answerLine(int position) { return std::to_string(position) + "\n"; }

// The smallest occurrence, as a 1-based answer line.
std::string smallestOccurrence(const ProblemATest& t) {
    std::vector<int> found = occurrences(t);
    return answerLine(found.empty() ? -1 : found.front() + 1);
}

// The occurrence with the smallest p mod k, then the smallest p: the order in
// which the hashing programs meet occurrences when hashes are exact.
std::string firstOccurrenceByResidue(const ProblemATest& t) {
    std::vector<int> found = occurrences(t);
    if (found.empty()) return answerLine(-1);
    auto byResidue = [&](int p, int q) { return std::make_pair(p % t.k, p) < std::make_pair(q % t.k, q); };
    return answerLine(*std::min_element(found.begin(), found.end(), byResidue) + 1);
}

// The one-value-key rule: b[p + 1 + j] = b[p] + a[j] for p in 0..n-m-k.
std::string oneValueKeyAnswer(const ProblemATest& t) {
    for (int p = 0; p <= t.n - t.m - t.k; ++p) {
        bool matches = true;
        for (int j = 0; j < t.m; ++j) matches = matches && t.b[p + 1 + j] == (t.b[p] + t.a[j]) % 139;
        if (matches) return answerLine(p + 1);
    }
    return answerLine(-1);
}

// The hashing programs' final scan with blocks compared value by value (what
// the hashes decide when k is at most the number of bases), and without the
// prefix function: a run matches when its last L entries equal the pattern's
// block differences. sameGroupOnly adds the check that the run ends at a
// position of at least m.
std::string blockScanAnswer(const ProblemATest& t, bool sameGroupOnly) {
    const int k = t.k, L = t.m / k - 1;
    // Entry list: L pattern entries (-2), the separator (-1), then positions q.
    std::vector<int> entry(L, -2);
    entry.push_back(-1);
    for (int r = 0; r < k; ++r)
        for (int q = r + k; q + k <= t.n; q += k) entry.push_back(q);

    auto sequenceEqualsPattern = [&](int q, int patternBlock) {
        for (int i = 0; i < k; ++i)
            if (mod139(t.b[q + i] - t.b[q - k + i]) !=
                mod139(t.a[(patternBlock + 1) * k + i] - t.a[patternBlock * k + i]))
                return false;
        return true;
    };
    auto sequenceEqualsFirstBlock = [&](int q) {
        for (int i = 0; i < k; ++i)
            if (mod139(t.b[q + i] - t.b[q - k + i]) != t.a[i]) return false;
        return true;
    };

    for (int i = L; i < static_cast<int>(entry.size()); ++i) {
        bool runMatches = true;
        for (int u = 0; u < L && runMatches; ++u) {
            int q = entry[i - L + 1 + u];
            runMatches = q >= 0 && sequenceEqualsPattern(q, u);
        }
        if (!runMatches || (sameGroupOnly && entry[i] < t.m)) continue;
        int before = entry[i - L];
        if (before >= k && sequenceEqualsFirstBlock(before)) return answerLine(before + 1 - k);
    }
    return answerLine(-1);
}

// Values from a narrow or the full range, with occurrences planted so that
// many tests have several.
ProblemATest randomTest(std::mt19937& rng, int maxK) {
    auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    ProblemATest t;
    t.k = uniform(1, maxK);
    t.m = t.k * uniform(1, 4);
    // Short sequences have short groups, where runs that cross groups are common.
    t.n = uniform(0, 1) == 1 ? uniform(0, 3 * (t.k + t.m)) : uniform(t.k + t.m - 1, 2 * t.k + t.m + 1);
    // Few distinct values make runs that cross groups match often.
    const std::vector<int> narrow = {0, 1, 137, 138};
    const int spread = uniform(0, 2);
    auto value = [&] { return spread == 0 ? uniform(0, 138) : narrow[uniform(0, 2 * spread - 1)]; };
    for (int j = 0; j < t.m; ++j) t.a.push_back(value());
    for (int i = 0; i < t.n; ++i) t.b.push_back(value());
    const int planted = uniform(0, 2);
    for (int c = 0; c < planted && t.n >= t.k + t.m; ++c) {
        int p = uniform(0, t.n - t.k - t.m);
        for (int j = 0; j < t.m; ++j) t.b[p + t.k + j] = (t.b[p + j % t.k] + t.a[j]) % 139;
    }
    return t;
}

struct Example {
    const char* input;
    const char* naive;
    const char* naive2;
    const char* hash;   // nullptr: outside the hashing programs' limits
    const char* hash2;
};

TEST(ProblemA, ExamplesGiveTheDocumentedAnswers) {
    const Example examples[] = {
        // Occurrences at 1, 2 and 3: the direct search takes 1, hashing meets 2 first.
        {"7 2 2\n3 3\n2 2 1 5 4 8 7\n", "2\n", "-1\n", "3\n", "3\n"},
        // The one-value key reads b[1..2] and misses the occurrence at 0.
        {"4 2 2\n1 3\n0 0 1 3\n", "1\n", "-1\n", "1\n", "1\n"},
        {"8 2 1\n0 0\n15 0 0 0 0 0 51 75\n", "2\n", "2\n", "2\n", "2\n"},
        // No occurrence; the six-base program reports a run that crosses groups.
        {"6 4 2\n1 0 0 1\n1 1 0 0 1 0\n", "-1\n", "-1\n", "-1\n", "3\n"},
        {"13 4 2\n1 1 2 2\n0 2 2 3 3 4 4 3 4 4 5 5 6\n", "2\n", "3\n", "2\n", "9\n"},
        // Sums wrap modulo 139: 50 + 100 requires 11.
        {"2 1 1\n100\n50 11\n", "1\n", "1\n", "1\n", "1\n"},
        // Outside 0..138 only the hashing programs reduce values: 150 acts as 11.
        {"2 1 1\n100\n50 150\n", "-1\n", "-1\n", "1\n", "1\n"},
        // n < k + m.
        {"2 2 1\n0 0\n0 0\n", "-1\n", "-1\n", "-1\n", "-1\n"},
        {"3 2 2\n0 0\n0 0 0\n", "-1\n", "-1\n", "-1\n", "-1\n"},
        // m = 0: every position with p + k <= n qualifies.
        {"3 0 2\n\n5 6 7\n", "1\n", "1\n", nullptr, nullptr},
        {"1 0 2\n\n5\n", "-1\n", "-1\n", nullptr, nullptr},
    };
    for (const Example& example : examples) {
        SCOPED_TRACE(example.input);
        EXPECT_EQ(solutionOutput("sol_a_naive", example.input), example.naive);
        EXPECT_EQ(solutionOutput("sol_a_naive2", example.input), example.naive2);
        if (example.hash == nullptr) continue;
        EXPECT_EQ(solutionOutput("sol_a_hash", example.input), example.hash);
        EXPECT_EQ(solutionOutput("sol_a_hash2", example.input), example.hash2);
    }
}

TEST(ProblemA, DirectSearchesMatchTheDefinition) {
    std::mt19937 rng(5101);
    int keyOfOne = 0;
    for (int run = 0; run < 300; ++run) {
        const ProblemATest t = randomTest(rng, 4);
        const std::string input = format(t);
        SCOPED_TRACE(input);
        const std::string naive = solutionOutput("sol_a_naive", input);
        const std::string naive2 = solutionOutput("sol_a_naive2", input);
        EXPECT_EQ(naive, smallestOccurrence(t));
        EXPECT_EQ(naive2, oneValueKeyAnswer(t));
        if (t.k == 1) {
            ++keyOfOne;
            EXPECT_EQ(naive2, naive);
        }
    }
    EXPECT_GT(keyOfOne, 30);
}

TEST(ProblemA, HashingProgramsMatchTheDefinitionForShortKeys) {
    std::mt19937 rng(5202);
    int withOccurrence = 0;
    for (int run = 0; run < 300; ++run) {
        const ProblemATest t = randomTest(rng, 4);
        const std::string input = format(t);
        SCOPED_TRACE(input);
        const std::string hash = solutionOutput("sol_a_hash", input);
        const std::string hash2 = solutionOutput("sol_a_hash2", input);
        EXPECT_EQ(hash, firstOccurrenceByResidue(t));
        EXPECT_EQ(hash, blockScanAnswer(t, true));
        EXPECT_EQ(hash2, blockScanAnswer(t, false));
        if (!occurrences(t).empty()) {
            ++withOccurrence;
            EXPECT_NE(hash2, "-1\n");
        }
    }
    EXPECT_GT(withOccurrence, 100);
}

TEST(ProblemA, SixBaseProgramMatchesTheDefinitionForKeysUpToSix) {
    std::mt19937 rng(5303);
    for (int run = 0; run < 150; ++run) {
        const ProblemATest t = randomTest(rng, 6);
        const std::string input = format(t);
        SCOPED_TRACE(input);
        EXPECT_EQ(solutionOutput("sol_a_hash2", input), blockScanAnswer(t, false));
    }
}

TEST(ProblemA, OnlyTheSixBaseProgramAcceptsRunsThatCrossGroups) {
    // Random small tests on which the two scans differ: a run matched from
    // the first entry of a group, with the last entry of the group before
    // taken for the first block.
    std::mt19937 rng(5505);
    int found = 0, attempts = 0;
    while (found < 20 && attempts++ < 1000000) {
        const ProblemATest t = randomTest(rng, 4);
        const std::string sameGroup = blockScanAnswer(t, true), anyRun = blockScanAnswer(t, false);
        if (sameGroup == anyRun) continue;
        ++found;
        const std::string input = format(t);
        SCOPED_TRACE(input);
        EXPECT_EQ(solutionOutput("sol_a_hash", input), firstOccurrenceByResidue(t));
        const std::string hash2 = solutionOutput("sol_a_hash2", input);
        EXPECT_EQ(hash2, anyRun);
        // The position reported leaves no room for the pattern.
        EXPECT_GT(std::stoi(hash2) - 1 + t.k + t.m, t.n);
    }
    EXPECT_EQ(found, 20) << "after " << attempts << " attempts";
}

TEST(ProblemA, SixBaseProgramCanReportANonOccurrence) {
    // The pattern difference matches the first entry of group 1; the entry
    // before it is the last of group 0, whose hash equals the first block.
    const std::string input = "6 4 2\n1 0 0 1\n1 1 0 0 1 0\n";
    ProblemATest t{6, 4, 2, {1, 0, 0, 1}, {1, 1, 0, 0, 1, 0}};
    ASSERT_TRUE(occurrences(t).empty());
    EXPECT_EQ(solutionOutput("sol_a_hash2", input), "3\n");
    EXPECT_FALSE(isOccurrence(t, 2));
}

// Coefficients, highest degree first, of the product of (x - base) mod 139.
std::vector<int> vanishingPolynomial(const std::vector<int>& bases) {
    std::vector<int> coefficients = {1};
    for (int base : bases) {
        std::vector<int> next(coefficients.size() + 1, 0);
        for (size_t i = 0; i < coefficients.size(); ++i) {
            next[i] = mod139(next[i] + coefficients[i]);
            next[i + 1] = mod139(next[i + 1] - coefficients[i] * base);
        }
        coefficients = next;
    }
    return coefficients;
}

TEST(ProblemA, KeysLongerThanTheBaseCountCanCollide) {
    // A block whose polynomial vanishes at every base hashes like a block of
    // zeros, so the position is taken for an occurrence although it is not one.
    struct Case {
        const char* program;
        std::vector<int> bases;
    };
    const Case cases[] = {{"sol_a_hash", {47, 67, 107, 157}}, {"sol_a_hash2", {37, 47, 67, 97, 107, 157}}};
    for (const Case& c : cases) {
        const std::vector<int> block = vanishingPolynomial(c.bases);
        const int k = static_cast<int>(block.size());
        ProblemATest t{2 * k, k, k, std::vector<int>(k, 0), std::vector<int>(k, 0)};
        t.b.insert(t.b.end(), block.begin(), block.end());
        SCOPED_TRACE(format(t));
        ASSERT_TRUE(occurrences(t).empty());
        EXPECT_EQ(solutionOutput(c.program, format(t)), "1\n");
        EXPECT_EQ(solutionOutput("sol_a_naive", format(t)), "-1\n");
    }
}

// The hashing programs' steps as they are defined, on hashes: prefix hashes
// for the given bases, the whole entry list (pattern differences, separator,
// the sequence's differences group by group), its prefix function, and the
// scan for the first entry that qualifies.
std::string hashScanAnswer(const ProblemATest& t, const std::vector<int>& bases, bool sameGroupOnly) {
    using Hash = std::vector<int>;
    const int k = t.k, blocks = t.m / k, L = blocks - 1;
    if (L < 0) return answerLine(-1);
    auto prefixHashes = [&](const std::vector<int>& v) {
        std::vector<Hash> h(v.size() + 1, Hash(bases.size(), 0));
        for (size_t i = 0; i < v.size(); ++i)
            for (size_t s = 0; s < bases.size(); ++s) h[i + 1][s] = (v[i] + bases[s] * h[i][s] % 139) % 139;
        return h;
    };
    auto blockHash = [&](const std::vector<Hash>& h, int l) {
        Hash block(bases.size());
        for (size_t s = 0; s < bases.size(); ++s) {
            int top = 1;
            for (int e = 0; e < k; ++e) top = top * bases[s] % 139;
            block[s] = mod139(h[l + k][s] - top * h[l][s] % 139);
        }
        return block;
    };
    auto difference = [&](const Hash& x, const Hash& y) {
        Hash d(bases.size());
        for (size_t s = 0; s < bases.size(); ++s) d[s] = mod139(x[s] - y[s]);
        return d;
    };
    const std::vector<Hash> ha = prefixHashes(t.a), hb = prefixHashes(t.b);
    std::vector<std::pair<Hash, int>> entries;
    for (int u = 1; u < blocks; ++u) entries.emplace_back(difference(blockHash(ha, u * k), blockHash(ha, (u - 1) * k)), -1);
    entries.emplace_back(Hash(bases.size(), 139), -1);
    for (int r = 0; r < k; ++r)
        for (int q = r + k; q + k <= t.n; q += k) entries.emplace_back(difference(blockHash(hb, q), blockHash(hb, q - k)), q);
    std::vector<int> f(entries.size(), 0);
    for (size_t i = 1; i < entries.size(); ++i) {
        int j = f[i - 1];
        while (j > 0 && entries[j].first != entries[i].first) j = f[j - 1];
        if (entries[j].first == entries[i].first) ++j;
        f[i] = j;
    }
    for (size_t i = L; i < entries.size(); ++i) {
        if (f[i] != L || (sameGroupOnly && entries[i].second < t.m)) continue;
        const auto& before = entries[i - L];
        if (before.second >= k && before.first == ha[k]) return answerLine(before.second + 1 - k);
    }
    return answerLine(-1);
}

TEST(ProblemA, HashingProgramsReportWhatTheirHashScanMeetsFirst) {
    // Keys longer than the base count, with stretches of b shifted by a
    // polynomial that vanishes at every base: a block holding the whole shift
    // hashes as before although its values differ, so occurrences turn into
    // hash-only matches, and the programs must still report exactly what the
    // defined scan over hashes meets first. Some patterns carry a few values
    // beyond the last whole block, which only the positions' limit sees.
    struct Program {
        const char* name;
        std::vector<int> bases;
        bool sameGroupOnly;
    };
    const Program programs[] = {{"sol_a_hash", {47, 67, 107, 157}, true},
                                {"sol_a_hash2", {37, 47, 67, 97, 107, 157}, false}};
    std::mt19937 rng(5606);
    auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (const Program& program : programs) {
        const std::vector<int> shift = vanishingPolynomial(program.bases);
        const int width = static_cast<int>(shift.size());
        int hashOnly = 0;
        for (int run = 0; run < 150; ++run) {
            ProblemATest t;
            do t = randomTest(rng, width + 3);
            while (t.k < width);
            for (int extra = uniform(0, 1) ? uniform(1, t.k - 1) : 0; extra > 0; --extra, ++t.m) t.a.push_back(uniform(0, 138));
            for (int shifts = uniform(1, 4); shifts > 0 && t.n >= width; --shifts) {
                const int at = uniform(0, t.n - width), factor = uniform(1, 138);
                for (int i = 0; i < width; ++i) t.b[at + i] = (t.b[at + i] + factor * shift[i]) % 139;
            }
            const std::string input = format(t), expected = hashScanAnswer(t, program.bases, program.sameGroupOnly);
            SCOPED_TRACE(input);
            EXPECT_EQ(solutionOutput(program.name, input), expected);
            const int reported = std::stoi(expected);
            if (reported > 0 && !isOccurrence(t, reported - 1)) ++hashOnly;
        }
        EXPECT_GT(hashOnly, 5) << program.name;
    }
}

TEST(ProblemA, LargeTestIsAnsweredCorrectly) {
    // n = 10^6 random values with two planted occurrences in different groups:
    // the direct search reports the earlier, the hashing programs the one with
    // the smaller residue modulo k.
    std::mt19937 rng(5404);
    ProblemATest t;
    t.n = 1000000;
    t.k = 4;
    t.m = 1000;
    for (int j = 0; j < t.m; ++j) t.a.push_back(static_cast<int>(rng() % 139));
    for (int i = 0; i < t.n; ++i) t.b.push_back(static_cast<int>(rng() % 139));
    for (int p : {4003, 900001})
        for (int j = 0; j < t.m; ++j) t.b[p + t.k + j] = (t.b[p + j % t.k] + t.a[j]) % 139;
    ASSERT_EQ(occurrences(t), (std::vector<int>{4003, 900001}));
    const std::string input = format(t);
    EXPECT_EQ(solutionOutput("sol_a_hash", input), "900002\n");
    EXPECT_EQ(solutionOutput("sol_a_hash2", input), "900002\n");
    EXPECT_EQ(solutionOutput("sol_a_naive", input), "4004\n");
}

}  // namespace
