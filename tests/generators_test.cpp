// The test generators as a judge's test script runs them: exact tests for
// known command lines, exact failures, reproducibility, and the structure of
// gen_a's tests over a range of sizes, seeds and options.
#include <gtest/gtest.h>

#include "child.h"

namespace {

ChildResult generate(const std::string& generator, const std::vector<std::string>& args) {
    ChildRun run;
    run.args = args;
    return runChild(binPath(generator), run);
}

std::string joined(const std::vector<std::string>& args) {
    std::string text;
    for (const std::string& arg : args) text += (text.empty() ? "" : " ") + arg;
    return text;
}

// ---- Known command lines.

struct ExactCase {
    std::string generator;
    std::vector<std::string> args;
    std::string out;
    std::string err;
    int exitCode;
};

void PrintTo(const ExactCase& c, std::ostream* os) { *os << c.generator << " " << joined(c.args); }

class GeneratorRun : public ::testing::TestWithParam<ExactCase> {};

TEST_P(GeneratorRun, WritesExactly) {
    const ExactCase& c = GetParam();
    ChildResult r = generate(c.generator, c.args);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.exitCode, c.exitCode);
}

const std::string notPositiveWidth = "FAIL random_t::next(long long n): n must be positive\n";
const std::string notPositiveWnext = "FAIL random_t::wnext(int n, int type): n must be positive\n";

INSTANTIATE_TEST_SUITE_P(
    Tests, GeneratorRun,
    ::testing::Values(ExactCase{"gen_b", {}, "3 6\n6 2 5\n7 9 5 2 1 4\n", "", 0},
                      ExactCase{"gen_b", {"1"}, "5 3\n8 5 4 3 6\n8 2 6\n", "", 0},
                      ExactCase{"gen_a", {"-n", "8"}, "8 2 1\n0 0\n15 0 0 0 0 0 51 75\n", "", 0}));

INSTANTIATE_TEST_SUITE_P(
    Failures, GeneratorRun,
    ::testing::Values(ExactCase{"gen_a", {"-n", "1"}, "", notPositiveWnext, 3},
                      ExactCase{"gen_a", {"-n", "0"}, "", notPositiveWnext, 3},
                      ExactCase{"gen_a", {"-n", "-2147483648"}, "", notPositiveWnext, 3},
                      ExactCase{"gen_a", {"-n", "2"}, "", notPositiveWidth, 3},
                      ExactCase{"gen_a", {"-n", "2", "-b", "7"}, "", notPositiveWidth, 3},
                      ExactCase{"gen_a", {"-n", "8", "-b", "x"}, "", "FAIL Opts: expected integer but 'x' found\n", 3},
                      // A flag's value "true" holds an "e": it fails as exponential notation.
                      ExactCase{"gen_a", {"-n", "8", "-b"}, "",
                                "FAIL Opts: expected typical exponential notation but 'true' found\n", 3},
                      ExactCase{"gen_a", {"-n", "8", "-mw", "1.5"}, "",
                                "FAIL Opts: expected integer but '1.5' found\n", 3},
                      ExactCase{"gen_a", {"-n", "8", "-qw", "1e"}, "",
                                "FAIL Opts: expected typical exponential notation but '1e' found\n", 3},
                      ExactCase{"gen_a", {"-n", "3e9"}, "",
                                "FAIL Opts: integer overflow: expected integer but '3e9' found\n", 3},
                      ExactCase{"gen_a", {"8"}, "", "FAIL Opts: unknown key 'n'\n", 3},
                      ExactCase{"gen_a", {}, "", "FAIL Opts: unknown key 'n'\n", 3}));

// A test that could not be written is a failure, not a success.
TEST(GeneratorOutput, WriteFailureIsReported) {
    for (const std::string generator : {"gen_a", "gen_b"}) {
        ChildRun run;
        run.args = {"-c", "exec \"$0\" -n 1000 >/dev/full", binPath(generator)};
        ChildResult r = runChild("/bin/sh", run);
        EXPECT_EQ(r.err, "FAIL " + generator + ": cannot write the test to standard output\n");
        EXPECT_EQ(r.exitCode, 3);
    }
}

// ---- Reproducibility: the command line names the test.

TEST(GeneratorReproducibility, SameArgumentsSameBytesOtherArgumentsOtherTest) {
    const std::vector<std::vector<std::string>> lines = {{"-n", "300"}, {"-n", "300", "-b", "1"},
                                                         {"-n", "300", "-b", "2"}, {"-n=300", "-b", "1"}};
    std::set<std::string> tests;
    for (const auto& args : lines) {
        ChildResult first = generate("gen_a", args);
        ChildResult second = generate("gen_a", args);
        ASSERT_EQ(first.exitCode, 0) << first.err;
        EXPECT_EQ(first.out, second.out) << joined(args);
        tests.insert(first.out);
    }
    EXPECT_EQ(tests.size(), lines.size());

    std::set<std::string> small;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, {"1"}, {"2"}, {"-n", "5"}, {"-n5"}, {"a", "bc"}, {"ab", "c"}}) {
        ChildResult first = generate("gen_b", args);
        ChildResult second = generate("gen_b", args);
        EXPECT_EQ(first.out, second.out) << joined(args);
        small.insert(first.out);
    }
    EXPECT_GE(small.size(), 5u);
}

// ---- Test shapes.

// Whitespace-separated integers of one line, or nothing when the line is not
// exactly those numbers in canonical decimal, separated by single spaces.
bool parseLine(const std::string& line, std::vector<long long>& values) {
    values.clear();
    std::istringstream in(line);
    long long value = 0;
    std::string rebuilt;
    while (in >> value) {
        values.push_back(value);
        rebuilt += (rebuilt.empty() ? "" : " ") + std::to_string(value);
    }
    return in.eof() && rebuilt == line;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) return {};  // the last line must end with a line feed
        result.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return result;
}

// "" when a gen_b test has its three lines: counts 2..6, then that many
// distinct values of 1..10 on each line.
std::string genBShapeError(const std::string& out) {
    const std::vector<std::string> text = lines(out);
    if (text.size() != 3) return "not three lines";
    std::vector<long long> counts;
    if (!parseLine(text[0], counts) || counts.size() != 2) return "bad count line";
    for (int i = 0; i < 2; i++) {
        std::vector<long long> values;
        if (counts[i] < 2 || counts[i] > 6) return "count outside 2..6";
        if (!parseLine(text[i + 1], values) || static_cast<long long>(values.size()) != counts[i])
            return "bad value line";
        if (std::set<long long>(values.begin(), values.end()).size() != values.size()) return "repeated value";
        for (long long v : values)
            if (v < 1 || v > 10) return "value outside 1..10";
    }
    return "";
}

TEST(GenBShape, CountsAndDistinctValues) {
    for (int i = 0; i < 16; i++) {
        const std::vector<std::string> args = i == 0 ? std::vector<std::string>{} : std::vector<std::string>{
                                                                                         std::to_string(i)};
        ChildResult r = generate("gen_b", args);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(genBShapeError(r.out), "") << joined(args) << "\n" << r.out;
    }
}

long long integerSquareRoot(long long n) {
    long long r = 0;
    while ((r + 1) * (r + 1) <= n) r++;
    return r;
}

// "" when a gen_a test for the bound N has the documented structure: the
// counts, a pattern of m zeros, values in 0..138, a prefix of at most four
// random values, then blocks of L - 1 zeros each followed by 1..k random
// values, at most one of them full (L zeros, run together with the next
// block's L - 1 zeros, or followed by the tail), the full one among the first
// q = (n - p) / (L + 1) blocks, and a random tail.
std::string genAShapeError(const std::string& out, long long N) {
    const std::vector<std::string> text = lines(out);
    if (text.size() != 3) return "not three lines";
    std::vector<long long> counts;
    std::vector<long long> a;
    std::vector<long long> b;
    if (!parseLine(text[0], counts) || counts.size() != 3) return "bad count line";
    const long long n = counts[0], m = counts[1], k = counts[2];
    if (n < 2 || n > N) return "n outside 2..N";
    if (k < 1 || m < k || m % k != 0) return "m not a positive multiple of k";
    const long long L = m + k;
    const long long r = integerSquareRoot(n);
    if (L > r + 1 || k > (r + 1) / 2) return "window larger than sqrt(n) + 1 allows";
    if (!parseLine(text[1], a) || static_cast<long long>(a.size()) != m) return "bad pattern line";
    for (long long v : a)
        if (v != 0) return "pattern value not 0";
    if (!parseLine(text[2], b) || static_cast<long long>(b.size()) != n) return "bad sequence line";
    for (long long v : b)
        if (v < 0 || v > 138) return "value outside 0..138";

    // Runs of zeros and of random values after the prefix.
    long long pos = 0;
    while (pos < n && b[pos] != 0) pos++;
    const long long p = pos;
    if (p > 4) return "prefix longer than 4";
    if (p == n) return "no block at all";
    const long long q = (n - p) / (L + 1);
    int fullBlocks = 0;
    for (long long block = 0; pos < n; block++) {
        long long zeros = 0;
        while (pos < n && b[pos] == 0) zeros++, pos++;
        long long randoms = 0;
        while (pos < n && b[pos] != 0) randoms++, pos++;
        const bool last = pos == n;
        if (randoms == 0) return "sequence ends with zeros";
        if (zeros != L - 1) {
            const bool fullThenNearMiss = zeros == 2 * L - 1;
            const bool fullThenTail = zeros == L && last;
            if (!fullThenNearMiss && !fullThenTail) return "zero run of length " + std::to_string(zeros);
            if (++fullBlocks > 1) return "more than one full block";
            if (block >= q) return "full block beyond the first q blocks";
        }
        if (!last && randoms > k) return "near miss with more than k random values";
        if (last && randoms > k + L) return "tail longer than a block";
    }
    return "";
}

struct ShapeCase {
    long long N;
};

void PrintTo(const ShapeCase& c, std::ostream* os) { *os << "N=" << c.N; }

class GenAShape : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(GenAShape, BlocksOfNearMissesAndAtMostOneOccurrence) {
    const long long N = GetParam().N;
    const std::vector<std::vector<std::string>> variants = {
        {},          {"-mw", "10", "-qw", "3"}, {"-mw", "-5", "-qw", "-5"}, {"-mw", "30", "-qw", "30"},
        {"-qw", "-30"}, {"-b", "3", "-mw", "0"}};
    int written = 0;
    for (const auto& variant : variants) {
        for (int seed = 1; seed <= 2; seed++) {
            std::vector<std::string> args = {"-n", std::to_string(N), "-b", std::to_string(seed)};
            args.insert(args.end(), variant.begin(), variant.end());
            ChildResult r = generate("gen_a", args);
            if (r.exitCode != 0 && N <= 16) {
                // A drawn length of at most 7 can leave no room for a block.
                EXPECT_EQ(r.err, notPositiveWidth) << joined(args);
                EXPECT_EQ(r.out, "");
                EXPECT_EQ(r.exitCode, 3);
                continue;
            }
            ASSERT_EQ(r.exitCode, 0) << joined(args) << "\n" << r.err;
            EXPECT_EQ(r.err, "");
            EXPECT_EQ(genAShapeError(r.out, N), "") << joined(args) << "\n" << r.out.substr(0, 2000);
            written++;
        }
    }
    EXPECT_GT(written, 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, GenAShape,
                         ::testing::Values(ShapeCase{8}, ShapeCase{9}, ShapeCase{10}, ShapeCase{12}, ShapeCase{16},
                                           ShapeCase{25}, ShapeCase{50}, ShapeCase{99}, ShapeCase{257},
                                           ShapeCase{600}, ShapeCase{1000}, ShapeCase{2000}));

// Large values in exponential notation; the test is still well formed.
TEST(GenAShapeLarge, ExponentialBound) {
    ChildResult r = generate("gen_a", {"-n", "1e5"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(genAShapeError(r.out, 100000), "");
}

// The checker itself rejects what it must: each broken copy of a good test.
TEST(GenAShapeChecker, RejectsBrokenStructure) {
    const std::string good = "8 2 1\n0 0\n15 0 0 0 0 0 51 75\n";
    ASSERT_EQ(genAShapeError(good, 8), "");
    EXPECT_NE(genAShapeError("8 2 1\n0 0\n15 0 0 0 0 51 0 75\n", 8), "");   // zero run of 4 then 1
    EXPECT_NE(genAShapeError("8 2 1\n0 0\n15 0 0 3 4 0 0 75\n", 8), "");   // near miss with 2 > k values
    EXPECT_NE(genAShapeError("8 2 1\n0 0\n15 0 0 9 0 0 0 7\n", 8), "");    // full block past the first q = 1
    EXPECT_NE(genAShapeError("8 2 1\n0 0\n15 0 0 0 0 0 51 139\n", 8), "");  // value 139
    EXPECT_NE(genAShapeError("8 2 1\n0 1\n15 0 0 0 0 0 51 75\n", 8), "");   // pattern not zero
    EXPECT_NE(genAShapeError("8 2 1\n0 0\n15 0 0 0 0 0 51 75", 8), "");     // no final line feed
    EXPECT_NE(genAShapeError("8 2 1\n0 0\n15  0 0 0 0 0 51 75\n", 8), "");  // double space
    EXPECT_NE(genAShapeError("8 2 1\n0 0\n15 0 0 0 0 0 51 75\n", 7), "");   // n above N
    EXPECT_NE(genAShapeError("8 2 1\n0 0\n1 2 3 4 5 0 0 7\n", 8), "");      // prefix of 5
}

}  // namespace
