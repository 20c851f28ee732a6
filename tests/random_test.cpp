// The random source as a generator sees it: seeds from the command line, the
// values of each drawing operation and the exact number of generator steps it
// consumes, version 0 against version 1, and the failures. Expected values come
// from an independent model of the 48-bit generator; "setnext X" places the
// state so that the next step yields X.
#include <gtest/gtest.h>

#include "child.h"

namespace {

// One run of random_client: arguments, script and the expected answer. The cases fill the fields
// by position, so adding or moving a field means changing each case, and two swapped strings would
// still compile.
struct RandomCase {
    std::string title;
    std::vector<std::string> args;
    std::string version;  // VARDEX_GEN_VERSION; empty: 1
    std::string script;
    // The steps figure belongs to its own command and is no running total: three bits 31 in a row
    // each show steps=1. setseed and setnext answer ok instead. A case that expects a failure has
    // nothing here, since its first command already stops the client.
    std::string out;
    std::string err;
    int exitCode;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RandomCase. Without it a failing case would be shown as a dump of bytes.
void PrintTo(const RandomCase& c, std::ostream* os) { *os << c.title; }

ChildResult runRandom(const std::vector<std::string>& args, const std::string& version, const std::string& script) {
    ChildRun run;
    run.args = args;
    run.input = script;
    // An empty version leaves the variable out of the run instead of setting it to an empty text,
    // so the client's default applies.
    if (!version.empty()) run.env["VARDEX_GEN_VERSION"] = version;
    return runChild(clientPath("random_client"), run);
}

class RandomSource : public ::testing::TestWithParam<RandomCase> {};

TEST_P(RandomSource, DrawsAndSteps) {
    const RandomCase& c = GetParam();
    ChildResult r = runRandom(c.args, c.version, c.script);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.exitCode, c.exitCode);
}

// Places the state so that the next 31-bit draw is 2147483645, above the
// rejection limit 2147483640 of next(10).
const std::string aboveLimitOfTen = "setnext " + std::to_string((2147483645ULL << 17) | 5);
// The largest 48-bit state, 281474976710655, has all its bits set. As the first half of a 63-bit
// draw it exceeds the limit of a large n and forces a rejection; in wnext it brings u so near 1
// that a high power rounds to 1.
const std::string topState = "setnext " + std::to_string((1ULL << 48) - 1);
// Version 1, version 0 and the old registration form run this with the same argument x, so a
// difference in output comes from the version alone. The step counts agree (2, 2, 1, 7, 2, 6); the
// values differ for the operations that spend two steps on a draw.
const std::string versionScript =
    "bits 63\nbits 63\nnext 1000\nshuffle 8\nnextll 1000000007\ndistinct 3 1 1000000\n";
const std::string oldFormNotice =
    "Use registerGen(argc, argv, 0) or registerGen(argc, argv, 1). The third parameter stands for the random "
    "generator version. If you are trying to compile old generator use macro -DUSE_RND_AS_BEFORE_087 or "
    "registerGen(argc, argv, 0). Version 1 has been released on Spring, 2013. Use it to write new generators.\n\n";

// Reading the seed costs no step, hence steps=0. The high bytes show sign extension: 0xFF is -1,
// which becomes 4294967295 as an unsigned 32-bit number, 4294967246 more than the 49 of the
// character 1. Added to the seed 4e5b05a023cb of argument 1, that gives 4e5c05a02399; a byte taken
// as 255 would give 4e5b05a02499 instead.
INSTANTIATE_TEST_SUITE_P(
    Seeds, RandomSource,
    ::testing::Values(
        RandomCase{"no arguments: seed and first 31-bit draws", {}, "", "seed\nbits 31\nbits 31\nbits 31\n",
                   "96344bf00a53 steps=0\n657276543 steps=1\n1772661396 steps=1\n705084821 steps=1\n", "", 0},
        RandomCase{"argument 1", {"1"}, "", "seed\n", "4e5b05a023cb steps=0\n", "", 0},
        RandomCase{"constructor state is unmasked", {}, "", "fresh\n", "3905348978240129619 steps=0\n", "", 0},
        RandomCase{"byte 0xFF widens as a signed char", {"\xff"}, "", "seed\n", "4e5c05a02399 steps=0\n", "", 0},
        RandomCase{"byte 0x80 widens as a signed char", {"\x80"}, "", "seed\n", "4e5c05a0231a steps=0\n", "", 0},
        RandomCase{"arguments 'ab' 'c'", {"ab", "c"}, "", "seed\n", "4eb200daa9e2 steps=0\n", "", 0},
        RandomCase{"arguments 'a' 'bc' differ", {"a", "bc"}, "", "seed\n", "41c7fdb5d902 steps=0\n", "", 0},
        RandomCase{"options are hashed like any argument", {"-n", "5"}, "", "seed\n", "4c53d073597c steps=0\n", "",
                   0}));

// The placed states tell right results from near misses. For next(16) the state is 10 * 2^44 +
// 12345: its top four bits are 10, while the remainder of the 31-bit draw by 16 would be 0. For
// next(10) the draw 2147483645 would leave 5 after one step; 9 after two steps shows that it was
// thrown away. nextBits(49) can return more than 49 bits, as its expected value does.
INSTANTIATE_TEST_SUITE_P(
    Draws, RandomSource,
    ::testing::Values(
        RandomCase{"first five next(10)", {}, "", "next 10\nnext 10\nnext 10\nnext 10\nnext 10\n",
                   "3 steps=1\n6 steps=1\n1 steps=1\n9 steps=1\n0 steps=1\n", "", 0},
        RandomCase{"first five next(10LL)", {}, "", "nextll 10\nnextll 10\nnextll 10\nnextll 10\nnextll 10\n",
                   "1 steps=2\n4 steps=2\n5 steps=2\n4 steps=2\n1 steps=2\n", "", 0},
        RandomCase{"next(1) and next(1LL)", {}, "", "next 1\nnextll 1\n", "0 steps=1\n0 steps=2\n", "", 0},
        RandomCase{"next(16) takes the top four bits", {}, "", "setnext 175921860456505\nnext 16\n",
                   "ok\n10 steps=1\n", "", 0},
        RandomCase{"next(10) rejects a draw above its limit", {}, "", aboveLimitOfTen + "\nnext 10\n",
                   "ok\n9 steps=2\n", "", 0},
        RandomCase{"next(long long) rejects with two steps per attempt", {}, "",
                   topState + "\nnextll 4611686018427387905\n", "ok\n2490472890987681603 steps=4\n", "", 0},
        RandomCase{"nextBits(48) is the whole new state", {}, "", "setnext 123456789\nbits 48\n",
                   "ok\n123456789 steps=1\n", "", 0},
        RandomCase{"nextBits(49) and nextBits(63) agree", {}, "", "setseed 42\nbits 49\nsetseed 42\nbits 63\n",
                   "ok\n34702161944128495 steps=2\nok\n34702161944128495 steps=2\n", "", 0},
        RandomCase{"nextBits of no bits is 0 after one step", {}, "", "bits 0\nbits -100\n",
                   "0 steps=1\n0 steps=1\n", "", 0},
        RandomCase{"next(from, to) over the whole int range", {}, "",
                   "setseed 42\nrange -2147483648 2147483647\n", "ok\n866003951 steps=2\n", "", 0},
        RandomCase{"next(from, to) with from = to", {}, "", "range 7 7\n", "7 steps=2\n", "", 0},
        RandomCase{"shuffle of 0 and 1 elements draws nothing", {}, "", "shuffle 0\nshuffle 1\n",
                   "- steps=0\n0 steps=0\n", "", 0}));

// A refused version leaves standard output empty, because the client stops before it answers seed.
// The old form expects the same draws as version 0, so those two texts have to change together.
INSTANTIATE_TEST_SUITE_P(
    Versions, RandomSource,
    ::testing::Values(
        RandomCase{"version 1", {"x"}, "1", versionScript,
                   "8325204176912536325 steps=2\n8318797688295051745 steps=2\n34 steps=1\n"
                   "0 2 1 4 5 3 7 6 steps=7\n951850980 steps=2\n38045 576340 653147 steps=6\n",
                   "", 0},
        // 63-bit draws keep bit 31 clear; next(int) and shuffle are unchanged.
        RandomCase{"version 0", {"x"}, "0", versionScript,
                   "8325204176782764418 steps=2\n8318797687882606832 steps=2\n34 steps=1\n"
                   "0 2 1 4 5 3 7 6 steps=7\n115785322 steps=2\n103690 739759 853902 steps=6\n",
                   "", 0},
        RandomCase{"old registration form is version 0 with a notice", {"x"}, "old", versionScript,
                   "8325204176782764418 steps=2\n8318797687882606832 steps=2\n34 steps=1\n"
                   "0 2 1 4 5 3 7 6 steps=7\n115785322 steps=2\n103690 739759 853902 steps=6\n",
                   oldFormNotice, 0},
        RandomCase{"version 2 is refused", {}, "2", "seed\n", "",
                   "FAIL Random generator version is expected to be 0 or 1.\n", 3},
        RandomCase{"version -1 is refused", {}, "-1", "seed\n", "",
                   "FAIL Random generator version is expected to be 0 or 1.\n", 3}));

// From seed 77 the first draw is 832; with type 24 the further 24 draws raise it to 962, with -24
// they lower it to 22. At 25 and -25 the cost falls from 25 steps to 2, so the cases sit on both
// sides of that border. The closed form mirrors: 825 and 174 add up to 999. Type -2147483648 is
// the one whose negation does not fit an int.
INSTANTIATE_TEST_SUITE_P(
    Weighted, RandomSource,
    ::testing::Values(
        RandomCase{"type 0 is next(n)", {}, "", "setseed 77\nnext 1000\nsetseed 77\nwnext 1000 0\n",
                   "ok\n832 steps=1\nok\n832 steps=1\n", "", 0},
        RandomCase{"types 24 and -24 draw 25 times", {}, "", "setseed 77\nwnext 1000 24\nsetseed 77\nwnext 1000 -24\n",
                   "ok\n962 steps=25\nok\n22 steps=25\n", "", 0},
        RandomCase{"types 25 and -25 take the closed form in two steps", {}, "",
                   "setseed 77\nwnext 1000 25\nsetseed 77\nwnext 1000 -25\n", "ok\n825 steps=2\nok\n174 steps=2\n",
                   "", 0},
        RandomCase{"n = 1 gives 0", {}, "",
                   "wnext 1 -24\nwnext 1 0\nwnext 1 24\nwnext 1 25\nwnext 1 2147483647\n" + topState +
                       "\nwnext 1 25\n",
                   "0 steps=25\n0 steps=1\n0 steps=25\n0 steps=2\n0 steps=2\nok\n0 steps=2\n", "", 0},
        // u = 0 (the state 0 after one step, 11 after the second) with a
        // negative type would give n itself; it is brought back to n - 1.
        RandomCase{"u = 0 stays inside 0..n-1", {}, "",
                   "setnext 0\nwnext 7 25\nsetnext 0\nwnext 7 -25\nsetnext 0\nwnext 7 -2147483648\nsetnext 0\n"
                   "wnext 1 -25\n",
                   "ok\n0 steps=2\nok\n6 steps=2\nok\n6 steps=2\nok\n0 steps=2\n", "", 0},
        RandomCase{"a power that rounds to 1 stays inside 0..n-1", {}, "", topState + "\nwnext 1000 2147483647\n",
                   "ok\n999 steps=2\n", "", 0}));

// Six of ten costs 16 steps, eight two-step draws for six values, so two repeats were dropped;
// seven of ten costs the 9 steps of a shuffle of ten. Sparse results come sorted, dense ones in
// shuffle order. The range 0 to 9223372036854775806 has 2^63 - 1 candidates, the largest count a
// long long holds, while the count of the whole unsigned range would wrap to 0. Size 0 does not
// excuse from > to.
INSTANTIATE_TEST_SUITE_P(
    Distinct, RandomSource,
    ::testing::Values(
        RandomCase{"few of many: sorted, two steps a draw", {"d"}, "", "setseed 5\ndistinct 2 1 10\n",
                   "ok\n3 9 steps=4\n", "", 0},
        RandomCase{"six of ten is still sparse, repeats drawn again", {"d"}, "", "setseed 5\ndistinct 6 1 10\n",
                   "ok\n3 5 6 8 9 10 steps=16\n", "", 0},
        // The dense path is shuffle over the whole range, cut to size.
        RandomCase{"all of a range is a permutation", {"d"}, "",
                   "setseed 5\ndistinct 10 1 10\nsetseed 5\nshuffle 10\n",
                   "ok\n7 8 6 3 5 9 4 1 2 10 steps=9\nok\n6 7 5 2 4 8 3 0 1 9 steps=9\n", "", 0},
        RandomCase{"seven of ten is the permutation's first seven", {"d"}, "", "setseed 5\ndistinct 7 1 10\n",
                   "ok\n7 8 6 3 5 9 4 steps=9\n", "", 0},
        RandomCase{"size 0 draws nothing", {}, "", "distinct 0 1 10\ndistinct-ll 0 -9223372036854775808 9223372036854775807\n",
                   "- steps=0\n- steps=0\n", "", 0},
        RandomCase{"widest long long range that can be drawn", {"d"}, "",
                   "distinct-ll 3 0 9223372036854775806\n",
                   "2700730416520069738 5095831157619898131 8308679339120671620 steps=6\n", "", 0},
        RandomCase{"bottom of long long", {"d"}, "",
                   "distinct-ll 2 -9223372036854775808 -9223372036854775807\n",
                   "-9223372036854775808 -9223372036854775807 steps=1\n", "", 0},
        RandomCase{"top of unsigned long long", {"d"}, "",
                   "distinct-ull 3 18446744073709551613 18446744073709551615\n",
                   "18446744073709551615 18446744073709551614 18446744073709551613 steps=2\n", "", 0},
        RandomCase{"long long range wider than 2^63 - 1", {}, "",
                   "distinct-ll 3 -9223372036854775808 9223372036854775807\n", "",
                   "FAIL random_t::distinct expected to - from + 1 <= 9223372036854775807\n", 3},
        RandomCase{"whole unsigned long long range", {}, "", "distinct-ull 1 0 18446744073709551615\n", "",
                   "FAIL random_t::distinct expected to - from + 1 <= 9223372036854775807\n", 3},
        RandomCase{"from > to is tested first", {}, "", "distinct 0 5 1\n", "",
                   "FAIL random_t::distinct expected from <= to\n", 3},
        RandomCase{"negative size", {}, "", "distinct -1 1 5\n", "", "FAIL random_t::distinct expected size >= 0\n",
                   3},
        RandomCase{"size above the range", {}, "", "distinct 6 1 5\n", "",
                   "FAIL random_t::distinct expected size <= to - from + 1\n", 3},
        RandomCase{"dense case above 10^9 candidates", {}, "", "distinct 700000000 0 1000000001\n", "",
                   "FAIL random_t::distinct here expected to - from + 1 <= 1000000000\n", 3}));

// Each script is a single command, because a failure ends the client. next(5, 4) has no message of
// its own: 4 - 5 + 1 is 0, and the long long draw refuses that as its n.
INSTANTIATE_TEST_SUITE_P(
    Failures, RandomSource,
    ::testing::Values(
        RandomCase{"next(0)", {}, "", "next 0\n", "", "FAIL random_t::next(int n): n must be positive\n", 3},
        RandomCase{"next(-5)", {}, "", "next -5\n", "", "FAIL random_t::next(int n): n must be positive\n", 3},
        RandomCase{"next(0LL)", {}, "", "nextll 0\n", "", "FAIL random_t::next(long long n): n must be positive\n",
                   3},
        RandomCase{"next(5, 4)", {}, "", "range 5 4\n", "", "FAIL random_t::next(long long n): n must be positive\n",
                   3},
        RandomCase{"wnext(0, 3)", {}, "", "wnext 0 3\n", "",
                   "FAIL random_t::wnext(int n, int type): n must be positive\n", 3},
        RandomCase{"nextBits(64)", {}, "", "bits 64\n", "", "FAIL random_t::nextBits(int bits): n must be less than 64\n",
                   3}));

// Every narrow type: values distinct, inside the range, sorted in the sparse case.
struct NarrowCase {
    std::string command;
    long long size;
    long long from;
    long long to;
    // True for sparse sizes, whose result must be ascending. False leaves the order unchecked; it
    // does not demand an unsorted result.
    bool sorted;
};

void PrintTo(const NarrowCase& c, std::ostream* os) { *os << c.command; }

class DistinctNarrowTypes : public ::testing::TestWithParam<NarrowCase> {};

TEST_P(DistinctNarrowTypes, DistinctValuesInRange) {
    const NarrowCase& c = GetParam();
    const std::string line = c.command + " " + std::to_string(c.size) + " " + std::to_string(c.from) + " " +
                             std::to_string(c.to) + "\n";
    ChildResult r = runRandom({"narrow"}, "", line);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::istringstream in(r.out);
    std::vector<long long> values;
    // The loop below ends at the steps= word that closes the answer. An empty list is written as a
    // dash, on which stoll throws, so a case of size 0 does not fit this test.
    std::string word;
    while (in >> word && word.rfind("steps=", 0) != 0) values.push_back(std::stoll(word));
    ASSERT_EQ(static_cast<long long>(values.size()), c.size);
    // A repeated value makes the set smaller than size, and its order puts the smallest value
    // first and the largest last, so two comparisons check the range for the whole result.
    std::set<long long> unique(values.begin(), values.end());
    EXPECT_EQ(static_cast<long long>(unique.size()), c.size);
    EXPECT_GE(*unique.begin(), c.from);
    EXPECT_LE(*unique.rbegin(), c.to);
    if (c.sorted) {
        EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    }
}

// The cases of 256 and of 2 values take a whole range and so the dense path; the others are
// sparse. The ends are those of the types themselves, where a count kept in the same type would
// overflow: -128 to 127 is 256 values, more than a char can count.
INSTANTIATE_TEST_SUITE_P(Types, DistinctNarrowTypes,
                         ::testing::Values(NarrowCase{"distinct-bool", 2, 0, 1, false},
                                           NarrowCase{"distinct-char", 3, -128, 127, true},
                                           NarrowCase{"distinct-char", 256, -128, 127, false},
                                           NarrowCase{"distinct-uchar", 256, 0, 255, false},
                                           NarrowCase{"distinct-short", 5, -32768, 32767, true},
                                           NarrowCase{"distinct", 4, -2147483648LL, 2147483647LL, true}));

}  // namespace
