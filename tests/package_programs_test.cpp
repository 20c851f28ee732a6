// The package's validators, checkers and gen_c as real programs: good and bad
// tests, right and wrong outputs, each refusal with its message and exit code.
#include <gtest/gtest.h>

#include <sstream>

#include "child.h"

namespace {

struct ValidatorCase {
    std::string title;
    std::string program;
    std::string input;
    std::string err;   // the whole report on standard error; empty when valid
    // 0 for a valid test and 3 for a refused one; the validators have no other outcome in these
    // tables.
    int exitCode;
};

void PrintTo(const ValidatorCase& c, std::ostream* os) { *os << c.title; }

class Validators : public ::testing::TestWithParam<ValidatorCase> {};

// The test arrives on standard input, which is why the reports locate a defect by "stdin" and a
// line. Each bad input is refused with a single message, and nothing may be written to standard
// output in either case.
TEST_P(Validators, AcceptOrRefuseWithTheFirstDefect) {
    const ValidatorCase& c = GetParam();
    ChildRun run;
    run.input = c.input;
    ChildResult r = runChild(binPath(c.program), run);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.exitCode, c.exitCode);
    EXPECT_EQ(r.out, "");
}

// The first line holds n = 7, m = 2 and k = 2; then come the m values of a and the n values of b.
const std::string A_GOOD = "7 2 2\n3 3\n2 2 1 5 4 8 7\n";

// Numbers are judged as they are read, so 5000001 is refused at once and its test needs no five
// million values. The upper limit of k is m itself: with m = 2, k = 3 violates [1, 2].
// Divisibility is a separate check, reached with m = 4 and k = 3, where k is in range. Layout is
// strict: one space between values, a bare line feed after each line and nothing after the last.
// Too few values show up as character 10, the line feed, where a space should be.
INSTANTIATE_TEST_SUITE_P(
    ProblemA, Validators,
    ::testing::Values(
        ValidatorCase{"a valid test", "val_a", A_GOOD, "", 0},
        ValidatorCase{"k = m = n = 1 and values at both ends", "val_a", "1 1 1\n138\n0\n", "", 0},
        ValidatorCase{"m not a multiple of k", "val_a", "3 4 3\n0 0 0 0\n1 2 3\n",
                      "FAIL m = 4 is not a multiple of k = 3 (stdin, line 1)\n", 3},
        ValidatorCase{"k above m", "val_a", "3 2 3\n0 0\n1 2 3\n",
                      "FAIL Integer parameter [name=k] equals to 3, violates the range [1, 2] (stdin, line 1)\n", 3},
        ValidatorCase{"n = 0", "val_a", "0 2 1\n0 0\n\n",
                      "FAIL Integer parameter [name=n] equals to 0, violates the range [1, 5000000] (stdin, line 1)\n",
                      3},
        ValidatorCase{"n above its limit", "val_a", "5000001 1 1\n0\n",
                      "FAIL Integer parameter [name=n] equals to 5000001, violates the range [1, 5000000] "
                      "(stdin, line 1)\n",
                      3},
        ValidatorCase{"a value of 139", "val_a", "3 2 1\n0 0\n1 139 3\n",
                      "FAIL Integer element b[2] equals to 139, violates the range [0, 138] (stdin, line 3)\n", 3},
        ValidatorCase{"a negative pattern value", "val_a", "3 2 1\n0 -1\n1 2 3\n",
                      "FAIL Integer element a[2] equals to -1, violates the range [0, 138] (stdin, line 2)\n", 3},
        ValidatorCase{"fewer values than n", "val_a", "3 2 1\n0 0\n1 2\n",
                      "FAIL Unexpected character #10, but ' ' expected (stdin, line 3)\n", 3},
        ValidatorCase{"more values than n", "val_a", "3 2 1\n0 0\n1 2 3 4\n", "FAIL Expected EOLN (stdin, line 3)\n",
                      3},
        ValidatorCase{"two spaces", "val_a", "3  2 1\n0 0\n1 2 3\n",
                      "FAIL Unexpected white-space - token expected (stdin, line 1)\n", 3},
        ValidatorCase{"CR LF line end", "val_a", "3 2 1\r\n0 0\n1 2 3\n", "FAIL Expected EOLN (stdin, line 1)\n", 3},
        ValidatorCase{"no line feed at the end", "val_a", "3 2 1\n0 0\n1 2 3", "FAIL Expected EOLN (stdin, line 3)\n",
                      3},
        ValidatorCase{"an empty line after the test", "val_a", "3 2 1\n0 0\n1 2 3\n\n",
                      "FAIL Expected EOF (stdin, line 4)\n", 3}));

// Values must differ within a sequence, but the two sequences may share them, as 3 does in the
// first case. The report names the later position and the earlier one it repeats: in 1 2 1, A[3]
// repeats A[1]. A space after the last value is refused because the line has to end right there.
INSTANTIATE_TEST_SUITE_P(
    ProblemB, Validators,
    ::testing::Values(
        ValidatorCase{"a valid test, a value in both sequences", "val_b", "3 2\n1 2 3\n3 1\n", "", 0},
        ValidatorCase{"values at both ends", "val_b", "2 1\n-1000000000 1000000000\n1000000000\n", "", 0},
        ValidatorCase{"a value twice in A", "val_b", "3 2\n1 2 1\n3 4\n",
                      "FAIL A[3] = 1 repeats A[1] (stdin, line 2)\n", 3},
        ValidatorCase{"a value twice in B", "val_b", "3 2\n1 2 3\n3 3\n",
                      "FAIL B[2] = 3 repeats B[1] (stdin, line 3)\n", 3},
        ValidatorCase{"an empty sequence", "val_b", "0 2\n\n3 1\n",
                      "FAIL Integer parameter [name=n] equals to 0, violates the range [1, 200000] (stdin, line 1)\n",
                      3},
        ValidatorCase{"a value beyond 10^9", "val_b", "3 2\n1 2 3\n3 1000000001\n",
                      "FAIL Integer element B[2] equals to 1000000001, violates the range [-10^9, 10^9] "
                      "(stdin, line 3)\n",
                      3},
        ValidatorCase{"a trailing space", "val_b", "3 2\n1 2 3 \n3 1\n", "FAIL Expected EOLN (stdin, line 2)\n", 3}));

INSTANTIATE_TEST_SUITE_P(
    ProblemC, Validators,
    ::testing::Values(
        ValidatorCase{"a valid test", "val_c", "6 0 5\nR\n", "", 0},
        ValidatorCase{"every bound at its maximum", "val_c", "1000000000000 1000000000000 1000000\nRLUD\n", "", 0},
        ValidatorCase{"a letter other than R, L, U, D", "val_c", "6 0 5\nRX\n",
                      "FAIL Token parameter [name=s] equals to \"RX\", doesn't correspond to pattern "
                      "\"[RLUD]{1,1000000}\" (stdin, line 2)\n",
                      3},
        ValidatorCase{"an empty command string", "val_c", "6 0 5\n\n",
                      "FAIL Unexpected white-space - token expected (stdin, line 2)\n", 3},
        ValidatorCase{"a negative target", "val_c", "-1 0 5\nR\n",
                      "FAIL Integer parameter [name=a] equals to -1, violates the range [0, 10^12] (stdin, line 1)\n",
                      3},
        ValidatorCase{"a target beyond 10^12", "val_c", "0 1000000000001 5\nR\n",
                      "FAIL Integer parameter [name=b] equals to 1000000000001, violates the range [0, 10^12] "
                      "(stdin, line 1)\n",
                      3},
        ValidatorCase{"v beyond 10^6", "val_c", "6 0 1000001\nR\n",
                      "FAIL Integer parameter [name=v] equals to 1000001, violates the range [0, 1000000] "
                      "(stdin, line 1)\n",
                      3},
        ValidatorCase{"s on the first line", "val_c", "6 0 5 R\n", "FAIL Expected EOLN (stdin, line 1)\n", 3},
        ValidatorCase{"two words on the second line", "val_c", "6 0 5\nR R\n", "FAIL Expected EOLN (stdin, line 2)\n",
                      3}));

struct CheckerCase {
    std::string title;
    std::string program;
    // All three are strings, so a swapped pair in a table row would still compile; the order is
    // that of the command line below.
    std::string input, output, answer;
    std::string err;
    // 0 accepts the output, 1 is a wrong answer, 2 an output that can't be read as the expected
    // numbers, and 3 a defect in the reference answer.
    int exitCode;
};

void PrintTo(const CheckerCase& c, std::ostream* os) { *os << c.title; }

class Checkers : public ::testing::TestWithParam<CheckerCase> {};

TEST_P(Checkers, JudgeByTheContract) {
    const CheckerCase& c = GetParam();
    ChildRun run;
    run.args = {"in.txt", "out.txt", "ans.txt"};
    // The names must match those in args, because the checker opens its files by them; messages
    // about the reference also quote ans.txt.
    run.files = {{"in.txt", c.input}, {"out.txt", c.output}, {"ans.txt", c.answer}};
    ChildResult r = runChild(binPath(c.program), run);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.exitCode, c.exitCode);
}

// Occurrences at 2 and 3 (1-based).
const std::string A_TWO = "7 2 2\n3 3\n2 2 1 5 4 8 7\n";
// No occurrence; sol_a_hash2 prints 3 here.
const std::string A_NONE = "6 4 2\n1 0 0 1\n1 1 0 0 1 0\n";

// With n = 7 a position may be -1 to 7. 8 falls outside, while 0 and 1 pass the range and fail as
// no occurrence. The checker tests the claimed position itself, so 3 is accepted against a
// reference of 2. The reference is held to the same rules: if it is wrong, or says -1 where the
// output proves an occurrence, the verdict is FAIL with 3 even though the output is right.
INSTANTIATE_TEST_SUITE_P(
    ProblemA, Checkers,
    ::testing::Values(
        CheckerCase{"another occurrence than the reference's", "chk_a", A_TWO, "3\n", "2\n", "ok occurrence at 3\n", 0},
        CheckerCase{"the reference's occurrence", "chk_a", A_TWO, "2", "3\n", "ok occurrence at 2\n", 0},
        CheckerCase{"both find none", "chk_a", A_NONE, "-1\n", "-1\n", "ok no occurrence\n", 0},
        CheckerCase{"a position that is no occurrence", "chk_a", A_TWO, "1\n", "2\n",
                    "wrong answer position 1 is not an occurrence\n", 1},
        CheckerCase{"position 0", "chk_a", A_TWO, "0\n", "2\n", "wrong answer position 0 is not an occurrence\n", 1},
        CheckerCase{"a position past n", "chk_a", A_TWO, "8\n", "2\n",
                    "wrong answer Integer parameter [name=position] equals to 8, violates the range [-1, 7]\n", 1},
        CheckerCase{"-1 although there is an occurrence", "chk_a", A_TWO, "-1\n", "2\n",
                    "wrong answer no occurrence reported, but there is one at 2\n", 1},
        CheckerCase{"the cross-group answer of sol_a_hash2", "chk_a", A_NONE, "3\n", "-1\n",
                    "wrong answer position 3 is not an occurrence\n", 1},
        CheckerCase{"not a number", "chk_a", A_TWO, "x\n", "2\n",
                    "wrong output format Expected integer, but \"x\" found\n", 2},
        CheckerCase{"empty output", "chk_a", A_TWO, "", "2\n",
                    "wrong output format Unexpected end of file - int32 expected\n", 2},
        CheckerCase{"two numbers", "chk_a", A_TWO, "2 3\n", "2\n",
                    "wrong output format Extra information in the output file\n", 2},
        CheckerCase{"a reference that is no occurrence", "chk_a", A_TWO, "2\n", "1\n",
                    "FAIL the reference answer 1 is not an occurrence\n", 3},
        CheckerCase{"a reference -1 refuted", "chk_a", A_TWO, "2\n", "-1\n",
                    "FAIL position 2 is an occurrence, but the reference answer is -1\n", 3},
        CheckerCase{"a reference past n", "chk_a", A_TWO, "2\n", "9\n",
                    "FAIL Integer parameter [name=answer] equals to 9, violates the range [-1, 7] (ans.txt)\n",
                    3}));

// sol_b prints 2 3 10 6 4 8 1 4 7; 2 3 8 10 6 4 8 1 7 is as short.
const std::string B_TEST = "4 6\n2 3 8 4\n10 6 4 8 1 7\n";
// The sequences share at most one value in a common order, 8 or 4, so the shortest length is 4 + 6
// - 1 = 9. The space before the line feed is deliberate input: the checker has to accept it in an
// output.
const std::string B_REFERENCE = "9\n2 3 10 6 4 8 1 4 7 \n";

// Any supersequence of the shortest length passes. The message names the first value that can't be
// matched from left to right: in 3 2 10 ..., A[1] = 2 is found at the second place and no 3
// follows it, so A[2] is missing. The length is limited to n + m = 10, which refuses 11. The
// reference goes through the same matching, and a valid output shorter than it, 9 against 10,
// turns the verdict into FAIL.
INSTANTIATE_TEST_SUITE_P(
    ProblemB, Checkers,
    ::testing::Values(
        CheckerCase{"the reference's sequence", "chk_b", B_TEST, B_REFERENCE, B_REFERENCE, "ok length 9\n", 0},
        CheckerCase{"another shortest sequence", "chk_b", B_TEST, "9\n2 3 8 10 6 4 8 1 7\n", B_REFERENCE,
                    "ok length 9\n", 0},
        CheckerCase{"a longer supersequence", "chk_b", B_TEST, "10\n2 3 8 4 10 6 4 8 1 7\n", B_REFERENCE,
                    "wrong answer the supersequence has length 10, the shortest has 9\n", 1},
        CheckerCase{"A out of order", "chk_b", B_TEST, "9\n3 2 10 6 4 8 1 4 7\n", B_REFERENCE,
                    "wrong answer A is not a subsequence: A[2] = 3 is missing\n", 1},
        CheckerCase{"a value of B replaced", "chk_b", B_TEST, "9\n2 3 9 6 4 8 1 4 7\n", B_REFERENCE,
                    "wrong answer B is not a subsequence: B[1] = 10 is missing\n", 1},
        CheckerCase{"a length beyond n + m", "chk_b", B_TEST, "11\n2 3 8 4 10 6 4 8 1 7 5\n", B_REFERENCE,
                    "wrong answer Integer parameter [name=length] equals to 11, violates the range [0, 10]\n", 1},
        CheckerCase{"fewer values than the length", "chk_b", B_TEST, "9\n2 3 10 6 4 8 1 4\n", B_REFERENCE,
                    "wrong output format Unexpected end of file - int32 expected\n", 2},
        CheckerCase{"a reference longer than the output", "chk_b", B_TEST, B_REFERENCE,
                    "10\n2 3 8 4 10 6 4 8 1 7\n",
                    "FAIL a supersequence of length 9 is shorter than the reference's 10\n", 3},
        CheckerCase{"a reference that is no supersequence", "chk_b", B_TEST, B_REFERENCE,
                    "9\n2 3 10 6 4 1 8 4 7\n", "FAIL B is not a subsequence: B[5] = 1 is missing (ans.txt)\n",
                    3}));

// Here a = 10, b = 10 and v = 3; a + b = 20 is the highest answer the checker lets a reference
// have.
const std::string C_TEST = "10 10 3\nRU\n";

// The output is a bare number with nothing to verify it by, so it must equal the reference. A
// lower claim of 11 is therefore a wrong answer, unlike in problem B, where a shorter sequence
// proves the reference wrong. The reference is still range-checked: 21 exceeds 20 and gives FAIL
// although the output is 12.
INSTANTIATE_TEST_SUITE_P(
    ProblemC, Checkers,
    ::testing::Values(
        CheckerCase{"the same cost without a line feed", "chk_c", C_TEST, "12", "12\n", "ok 12\n", 0},
        CheckerCase{"another cost", "chk_c", C_TEST, "13\n", "12\n", "wrong answer expected 12, found 13\n", 1},
        CheckerCase{"a cheaper claim", "chk_c", C_TEST, "11\n", "12\n", "wrong answer expected 12, found 11\n", 1},
        CheckerCase{"not an integer", "chk_c", C_TEST, "12.0\n", "12\n",
                    "wrong output format Expected integer, but \"12.0\" found\n", 2},
        CheckerCase{"a reference above walking", "chk_c", C_TEST, "12\n", "21\n",
                    "FAIL Integer parameter [name=answer] equals to 21, violates the range [0, 20] (ans.txt)\n",
                    3}));

// gen_c: reproducible tests, planted run counts, and option errors.
ChildResult genC(const std::vector<std::string>& args) {
    ChildRun run;
    run.args = args;
    return runChild(binPath("gen_c"), run);
}

// Returns what the solution printed, line feed included, and drops its exit code; a solution that
// failed would show as a text that differs from the expected cost.
std::string solveC(const std::string& test) {
    ChildRun run;
    run.input = test;
    return runChild(binPath("sol_c_formula"), run).out;
}

// The same arguments must give the same test byte for byte, and a change in -b alone must give
// another one. That makes -b the way to draw several tests from otherwise equal options.
TEST(GenC, TheCommandLineNamesTheTest) {
    ChildResult first = genC({"-n", "1000", "-b", "1"});
    ChildResult again = genC({"-n", "1000", "-b", "1"});
    ChildResult other = genC({"-n", "1000", "-b", "2"});
    EXPECT_EQ(first.exitCode, 0);
    EXPECT_EQ(first.out, again.out);
    EXPECT_NE(first.out, other.out);
}

TEST(GenC, RandomTargetsStayWithinTheOptions) {
    for (int seed = 1; seed <= 15; seed++) {
        ChildResult r = genC({"-n", "148", "-v", "5", "-len", "4", "-letters", "RL", "-b", std::to_string(seed)});
        // ASSERT stops the whole test here, since the checks below would read the output of a
        // failed run.
        ASSERT_EQ(r.exitCode, 0) << r.err;
        std::istringstream test(r.out);
        // -1 lies outside each range, so a short output can't pass: once a read has failed, the
        // later ones leave their variables alone. With an empty output b and v stay at -1.
        long long a = -1, b = -1, v = -1;
        std::string s;
        test >> a >> b >> v >> s;
        // -n limits both targets, -v limits v, and -len is the greatest length of s and not the
        // exact one.
        EXPECT_TRUE(a >= 0 && a <= 148 && b >= 0 && b <= 148 && v >= 0 && v <= 5) << r.out;
        EXPECT_TRUE(!s.empty() && s.size() <= 4 && s.find_first_not_of("RL") == std::string::npos) << r.out;
        // The reads above skip any white space, so the validator is needed to catch a double space
        // or a missing line feed.
        ChildRun validate;
        validate.input = r.out;
        EXPECT_EQ(runChild(binPath("val_c"), validate).exitCode, 0) << r.out;
    }
}

// A planted test costs exactly R runs of s: R * (|s| + 1).
TEST(GenC, PlantedRunCountIsTheCheapest) {
    // -r and its count must come first in each command, because the loop takes the expected number
    // of runs from command[1].
    const std::vector<std::vector<std::string>> commands = {
        {"-r", "0"},
        {"-r", "1", "-len", "1"},
        {"-r", "37", "-v", "0", "-len", "6"},
        {"-r", "3000000", "-v", "20", "-len", "6", "-b", "1"},
        {"-r", "5000000000", "-v", "2", "-len", "1", "-letters", "R"},
        {"-r", "100000000000", "-v", "3", "-len", "3", "-letters", "RU", "-b", "2"},
        {"-r", "12", "-len", "5", "-letters", "RL"},   // a string that may cancel out
    };
    for (const auto& command : commands) {
        ChildResult r = genC(command);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        std::istringstream test(r.out);
        long long a, b, v;
        std::string s;
        // a, b and v are read just to get to s, whose length the expected cost depends on.
        test >> a >> b >> v >> s;
        // Counts such as 5000000000 don't fit 32 bits, hence stoll and long long.
        const long long runs = std::stoll(command[1]);
        // 5000000000 runs of a one-letter s must cost 5000000000 * (1 + 1) = 10000000000. The cast
        // keeps the product signed and 64 bits wide, whatever size_t is. The comparison shows that
        // the solver finds no cheaper way than the planted runs.
        EXPECT_EQ(solveC(r.out), std::to_string(runs * (static_cast<long long>(s.size()) + 1)) + "\n") << r.out;
        ChildRun validate;
        validate.input = r.out;
        EXPECT_EQ(runChild(binPath("val_c"), validate).exitCode, 0) << r.out;
    }
}

TEST(GenC, RefusesBadOptions) {
    // Without -r the generator needs -n, so -v 3 alone fails on the key n. -letters= passes an
    // empty value, whereas a bare -letters would be stored as true. -r -5 reaches the generator's
    // own check because -5 counts as a value and not as an option. The prefix tells who refused:
    // Opts for the option reader, gen_c for the generator.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"-v", "3"}, "FAIL Opts: unknown key 'n'\n"},
        {{"-n", "10", "-len", "0"}, "FAIL gen_c: expected -v >= 0, -len >= 1 and a non-empty -letters\n"},
        {{"-n", "10", "-letters="}, "FAIL gen_c: expected -v >= 0, -len >= 1 and a non-empty -letters\n"},
        {{"-r", "-5"}, "FAIL gen_c: expected -r >= 0\n"},
        {{"-n", "x"}, "FAIL Opts: expected integer but 'x' found\n"},
    };
    for (const auto& [args, err] : cases) {
        ChildResult r = genC(args);
        EXPECT_EQ(r.err, err);
        EXPECT_EQ(r.exitCode, 3);
        // Options have to be checked before the first output, so that a refused command leaves no
        // partial test behind.
        EXPECT_EQ(r.out, "");
    }
}

}  // namespace
