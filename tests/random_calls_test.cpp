// The wider calls of the random source (seeding from a number, next for every
// integral and for real types, weighted draws over long long and double,
// any, perm, partition, pattern strings) checked draw by draw and step by
// step against an independent model of the generator's documented steps.
#include <gtest/gtest.h>

#include <cinttypes>
#include <functional>

#include "cases.h"
#include "child.h"
#include "random_model.h"

namespace {

// Each call starts a new random_calls_client process, so no generator state passes from one case
// to the next. The arguments go on its command line, where they decide the starting seed, and the
// script goes in as standard input.
ChildResult runCalls(const std::vector<std::string>& args, const std::string& script) {
    ChildRun run;
    run.args = args;
    run.input = script;
    return runChild(clientPath("random_calls_client"), run);
}

// The %a format writes the exact binary value of a double, so comparing the texts compares values
// without decimal rounding. Zero comes out as 0x0p+0, which one expected line below spells out
// literally. The longest finite value needs 24 characters, well within the buffer.
std::string hexDouble(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%a", value);
    return text;
}

// An empty list is written as a dash, so the line still has a value in front of its step count.
// The expected lines for "perm 0" and "partition 0 0" are built on this: "- steps=0".
template <typename T>
std::string joined(const std::vector<T>& values) {
    if (values.empty()) return "-";
    std::string text;
    for (const T& v : values) text += (text.empty() ? "" : " ") + std::to_string(v);
    return text;
}

// Runs one operation on the model and writes the client's line for it.
std::string line(RandomModel& m, const std::function<std::string()>& draw) {
    // The model's step counter runs on across operations, so the cost of one draw is the
    // difference between two readings. The draw has to capture this same model by reference, or
    // the difference would stay 0.
    const long long before = m.steps;
    // The draw is stored before the counter is read again. Inside one long + expression the order
    // of the two would be unspecified, and the count could be taken before the draw.
    const std::string value = draw();
    return value + " steps=" + std::to_string(m.steps - before) + "\n";
}

// The state whose next step is `target` (the multiplier is odd, so invertible mod 2^48).
std::uint64_t predecessor(std::uint64_t target) {
    // An odd number is its own inverse modulo 8, so this first guess already has three correct low
    // bits.
    std::uint64_t inverse = RandomModel::kMultiplier;
    // Newton's iteration doubles the number of correct low bits each time: 3, 6, 12, 24, 48, 96.
    // Four rounds would cover the 48-bit state and the fifth covers the full 64-bit word. Wrapping
    // of unsigned arithmetic is intended here.
    for (int i = 0; i < 5; i++) inverse *= 2 - RandomModel::kMultiplier * inverse;
    // Undoes a step in reverse order: first the addend is taken off, then the multiplication is
    // inverted. For target 0 the subtraction wraps below zero, which does no harm because only the
    // low 48 bits are kept.
    return ((target - RandomModel::kAddend) * inverse) & RandomModel::kMask;
}

// One script together with the output it must give. The script's commands and the draws in
// expected have to stay in the same order and number, because each draw continues from the state
// left by the one before; a missing draw would shift the lines after it too.
struct CallCase {
    std::string title;
    std::vector<std::string> args;
    std::string script;
    std::function<std::string(RandomModel&)> expected;  // from the model seeded by args
};

// GoogleTest finds this overload through the argument's type and prints the title in failure
// reports. Without it, the parameter would be shown as raw bytes.
void PrintTo(const CallCase& c, std::ostream* os) { *os << c.title; }

class RandomCalls : public ::testing::TestWithParam<CallCase> {};

// Model and client both start from c.args and run independently; the outputs are then compared as
// one text. A mismatch may therefore be a wrong value or a right value reached with a wrong number
// of steps.
TEST_P(RandomCalls, DrawLikeTheModel) {
    const CallCase& c = GetParam();
    RandomModel model = RandomModel::fromArguments(c.args);
    const std::string expected = c.expected(model);
    ChildResult r = runCalls(c.args, c.script);
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exitCode, 0);
}

// Expected reply to a setSeed command: the state in lowercase hexadecimal without a prefix, with
// steps=0 because setting a seed draws nothing. The state is the one after scrambling, not the
// number given in the command.
std::string seedLine(std::uint64_t state) {
    char text[32];
    std::snprintf(text, sizeof text, "%" PRIx64 " steps=0\n", state);
    return text;
}

INSTANTIATE_TEST_SUITE_P(
    Seeding, RandomCalls,
    ::testing::Values(
        CallCase{"setSeed scrambles with the multiplier and masks to 48 bits",
                 {},
                 "setSeed 0\nsetSeed 42\nsetSeed -1\nsetSeed 9223372036854775807\n",
                 [](RandomModel&) {
                     // The state is the seed XOR the multiplier, cut to 48 bits. Seed 0 therefore
                     // gives the multiplier itself. Seeds -1 and 9223372036854775807 differ only
                     // in the top bit, which the mask removes, so their expected lines are the
                     // same.
                     return seedLine(0x5DEECE66DULL) + seedLine(42 ^ 0x5DEECE66DULL) +
                            seedLine(0xFFFFFFFFFFFFULL ^ 0x5DEECE66DULL) +
                            seedLine(0xFFFFFFFFFFFFULL ^ 0x5DEECE66DULL);
                 }},
        CallCase{"setSeed replaces the seed of the command line, then draws as usual",
                 {"-n", "5"},
                 "setSeed 12345\nnext-u 10\nnext-u 10\ndouble\n",
                 [](RandomModel&) {
                     // The model handed in was seeded from the arguments and is ignored, since
                     // setSeed must discard that state. A new model is built from 12345 instead,
                     // and its state is written before the first draw changes it.
                     RandomModel m = RandomModel::fromNumber(12345);
                     std::string out = seedLine(m.state);
                     out += line(m, [&] { return std::to_string(m.nextInt(10)); });
                     out += line(m, [&] { return std::to_string(m.nextInt(10)); });
                     out += line(m, [&] { return hexDouble(m.nextDouble()); });
                     return out;
                 }}),
    CaseTitle());

// Whatever its type, a bound that fits in int draws as next(int), a larger
// one as next(long long); from-to forms draw from + next(long long width).
INSTANTIATE_TEST_SUITE_P(
    Integral, RandomCalls,
    ::testing::Values(
        CallCase{"small bounds of every type draw as next(int)",
                 {"int"},
                 "next-u 10\nnext-l 10\nnext-ul 1000000\nnext-ull 7\nnext-u 2147483647\nnext-ul 16\n",
                 [](RandomModel& m) {
                     std::string out;
                     // The list follows the script's bounds in order, whatever type each command
                     // uses. 2147483647 is the largest bound that still fits in int; the next case
                     // begins just above it, at 2147483648.
                     for (int n : {10, 10, 1000000, 7, 2147483647, 16})
                         out += line(m, [&] { return std::to_string(m.nextInt(n)); });
                     return out;
                 }},
        CallCase{"bounds above int draw as next(long long)",
                 {"long"},
                 "next-u 2147483648\nnext-u 4294967295\nnext-l 10000000000\nnext-ul 9223372036854775807\n"
                 "next-ull 3000000000\n",
                 [](RandomModel& m) {
                     std::string out;
                     // 9223372036854775807 is the largest bound a long long can hold, so this list
                     // covers both ends of the range that draws as next(long long).
                     for (long long n : {2147483648LL, 4294967295LL, 10000000000LL, 9223372036854775807LL,
                                         3000000000LL})
                         out += line(m, [&] { return std::to_string(m.nextLong(n)); });
                     return out;
                 }},
        CallCase{"from-to forms of every type draw from + next(long long width)",
                 {"range"},
                 "range-ll -5 5\nrange-u 3 9\nrange-ul 0 4294967295\nrange-ull 18446744073709551515 "
                 "18446744073709551615\nrange-mixed 1 10000000000\nrange-ll -9223372036854775806 0\n"
                 "range-ll 7 7\n",
                 [](RandomModel& m) {
                     std::string out;
                     // Both ends are included, so the width is to - from + 1: for -5 to 5 it is
                     // 11, and for 3 to 9 it is 7.
                     out += line(m, [&] { return std::to_string(-5 + m.nextLong(11)); });
                     out += line(m, [&] { return std::to_string(3 + m.nextLong(7)); });
                     out += line(m, [&] { return std::to_string(m.nextLong(4294967296LL)); });
                     // The range ends at the largest unsigned long long. Its width is 101, so the
                     // draw adds at most 100 and the unsigned sum reaches that maximum without
                     // wrapping.
                     out += line(m, [&] { return std::to_string(18446744073709551515ULL + m.nextLong(101)); });
                     out += line(m, [&] { return std::to_string(1 + m.nextLong(10000000000LL)); });
                     out += line(m, [&] {
                         // From -9223372036854775806 to 0 there are exactly 9223372036854775807
                         // values, the widest range whose width fits in long long. A range one
                         // value wider appears among the failure cases below.
                         return std::to_string(-9223372036854775806LL + m.nextLong(9223372036854775807LL));
                     });
                     // The result can only be 7, but the draw is still made because its steps
                     // belong to the expected line.
                     out += line(m, [&] { return std::to_string(7 + m.nextLong(1)); });
                     return out;
                 }}),
    CaseTitle());

INSTANTIATE_TEST_SUITE_P(
    Real, RandomCalls,
    ::testing::Values(
        CallCase{"next() is 26 then 27 bits of a 53-bit fraction",
                 {"real"},
                 "double\ndouble\ndouble-n 1000\ndouble-n 0.5\ndouble-range -1 1\ndouble-range 2.5 2.5\n"
                 "double-range -1.5e308 1.5e308\n",
                 [](RandomModel& m) {
                     std::string out;
                     out += line(m, [&] { return hexDouble(m.nextDouble()); });
                     out += line(m, [&] { return hexDouble(m.nextDouble()); });
                     // Scaling multiplies one draw from [0, 1), so the bound 1000 takes no more
                     // steps than a plain next(). Real ranges use the width to - from without
                     // adding 1, which makes it 2 for -1 to 1.
                     out += line(m, [&] { return hexDouble(1000 * m.nextDouble()); });
                     out += line(m, [&] { return hexDouble(0.5 * m.nextDouble()); });
                     out += line(m, [&] { return hexDouble(-1 + 2 * m.nextDouble()); });
                     // Multiplying by 0 removes the drawn value but keeps its steps. Leaving the
                     // draw out would change the step count here and the state that the next line
                     // starts from.
                     out += line(m, [&] { return hexDouble(2.5 + 0 * m.nextDouble()); });
                     // The width overflows to infinity: the point is taken as a weighted mean.
                     out += line(m, [&] {
                         // One draw is kept in u and used for both weights. Calling nextDouble
                         // twice would mix two different points and take twice the steps.
                         const double u = m.nextDouble();
                         return hexDouble(-1.5e308 * (1 - u) + 1.5e308 * u);
                     });
                     return out;
                 }},
        // The state after one step is 0 and after the second 11: a = 0, b = 0.
        CallCase{"a zero state gives 0",
                 {},
                 "setSeed " + std::to_string(predecessor(0) ^ 0x5DEECE66DULL) + "\ndouble\n",
                 [](RandomModel&) { return seedLine(predecessor(0)) + "0x0p+0 steps=2\n"; }},
        CallCase{"a state of all ones gives the largest value below 1",
                 {},
                 "setSeed " + std::to_string(predecessor(0xFFFFFFFFFFFFULL) ^ 0x5DEECE66DULL) + "\ndouble-n 1\n",
                 [](RandomModel&) {
                     // The client reaches this state through setSeed, which XORs its argument with
                     // the multiplier; the script therefore passes the wanted state already XORed,
                     // and the two cancel out. The model skips the scrambling and has its state
                     // set directly.
                     RandomModel m;
                     m.state = predecessor(0xFFFFFFFFFFFFULL);
                     const std::string seed = seedLine(m.state);
                     // a is all 26 ones; b is whatever the second step gives.
                     return seed + line(m, [&] { return hexDouble(m.nextDouble()); });
                 }}),
    CaseTitle());

INSTANTIATE_TEST_SUITE_P(
    Weighted, RandomCalls,
    ::testing::Values(
        CallCase{"long long: the extreme of |type| + 1 draws of next(long long)",
                 {"w"},
                 "wnext-ll 1000000000000 3\nwnext-ll 1000000000000 -2\nwnext-ll 10 0\n",
                 [](RandomModel& m) {
                     std::string out;
                     out += line(m, [&] {
                         // One draw comes first and the loop adds |type| more, so type 3 takes the
                         // largest of 4 draws. A positive type keeps the maximum and a negative
                         // one the minimum: type -2 below is the smallest of 3. Type 0 is a single
                         // plain draw.
                         long long r = m.nextLong(1000000000000LL);
                         for (int i = 0; i < 3; i++) r = std::max(r, m.nextLong(1000000000000LL));
                         return std::to_string(r);
                     });
                     out += line(m, [&] {
                         long long r = m.nextLong(1000000000000LL);
                         for (int i = 0; i < 2; i++) r = std::min(r, m.nextLong(1000000000000LL));
                         return std::to_string(r);
                     });
                     out += line(m, [&] { return std::to_string(m.nextLong(10)); });
                     return out;
                 }},
        CallCase{"long long and double closed forms take two steps",
                 {"w"},
                 "wnext-ll 1000000000000 30\nwnext-ll 1000000000000 -30\nwnext-d 10 25\nwnext-d 10 -25\n",
                 [](RandomModel& m) {
                     std::string out;
                     out += line(m, [&] {
                         // The largest of k uniform draws from [0, 1) is distributed like u to the
                         // power 1/k. With type 30, k is 31, so one nextDouble replaces 31 draws.
                         // The cast cuts the scaled result down to a whole number.
                         return std::to_string(static_cast<long long>(1e12 * std::pow(m.nextDouble(), 1.0 / 31)));
                     });
                     out += line(m, [&] {
                         // For a negative type the same power is mirrored as 1 - u^(1/k), which
                         // follows the smallest of k draws. The exponent uses |type| + 1, so -30
                         // also gives 1/31.
                         return std::to_string(
                             static_cast<long long>(1e12 * (1 - std::pow(m.nextDouble(), 1.0 / 31))));
                     });
                     out += line(m, [&] { return hexDouble(10 * std::pow(m.nextDouble(), 1.0 / 26)); });
                     out += line(m, [&] { return hexDouble(10 * (1 - std::pow(m.nextDouble(), 1.0 / 26))); });
                     return out;
                 }},
        CallCase{"double: the extreme of |type| + 1 draws of next(double)",
                 {"w"},
                 "wnext-d 3.5 2\nwnext-d 3.5 -1\n",
                 [](RandomModel& m) {
                     std::string out;
                     out += line(m, [&] {
                         double r = 3.5 * m.nextDouble();
                         for (int i = 0; i < 2; i++) r = std::max(r, 3.5 * m.nextDouble());
                         return hexDouble(r);
                     });
                     // The two arguments may be evaluated in either order, but the smaller of the
                     // two draws is the same either way.
                     out += line(m, [&] { return hexDouble(std::min(3.5 * m.nextDouble(), 3.5 * m.nextDouble())); });
                     return out;
                 }},
        CallCase{"from-to forms add the weighted draw over the width",
                 {"w"},
                 "wnext-range 10 19 2\nwnext-range -5 -5 -3\nwnext-range-ll 0 99999999999 1\n"
                 "wnext-range-d 1 3 -1\nwnext-range -2147483648 2147483647 0\nwnext-range-d 2 2 3\n",
                 [](RandomModel& m) {
                     std::string out;
                     // The range 10 to 19 has 10 values, so the weighted draw runs over 0 to 9 and
                     // the lower end is added afterwards.
                     out += line(m, [&] { return std::to_string(10 + m.weightedInt(10, 2)); });
                     out += line(m, [&] { return std::to_string(-5 + m.weightedInt(1, -3)); });
                     out += line(m, [&] {
                         return std::to_string(std::max(m.nextLong(100000000000LL), m.nextLong(100000000000LL)));
                     });
                     out += line(m, [&] {
                         // The lower end is added to each draw before the minimum is taken. With
                         // ends 1 and 3 the real width is 2, and type -1 means two draws.
                         const double a = m.nextDouble();
                         const double b = m.nextDouble();
                         return hexDouble(std::min(1 + 2 * a, 1 + 2 * b));
                     });
                     // The whole int range is wider than int: the long long draw.
                     out += line(m, [&] { return std::to_string(-2147483648LL + m.nextLong(4294967296LL)); });
                     // A real range of width 0 still makes the draws of any other width.
                     out += line(m, [&] {
                         // Type 3 stands for 3 + 1 = 4 draws. Their values are dropped, as a width
                         // of 0 leaves only the end point 2, while their steps still count.
                         for (int i = 0; i < 4; i++) m.nextDouble();
                         return hexDouble(2.0);
                     });
                     return out;
                 }}),
    CaseTitle());

INSTANTIATE_TEST_SUITE_P(
    Collections, RandomCalls,
    ::testing::Values(
        CallCase{"any takes the element at next(size), for vectors, ranges and sets",
                 {"any"},
                 "any 7\nany-range 7\nany-set 7\nany 1\n",
                 [](RandomModel& m) {
                     std::string out;
                     // The model expects the element at index i to be 100 + i, so the printed
                     // value shows which index was drawn. The vector, range and set forms must
                     // each use one next(7) and continue from the same running state.
                     for (int i = 0; i < 3; i++) out += line(m, [&] { return std::to_string(100 + m.nextInt(7)); });
                     // A container with a single element still makes its draw, although the index
                     // can only be 0.
                     out += line(m, [&] { return std::to_string(100 + m.nextInt(1)); });
                     return out;
                 }},
        CallCase{"perm is shuffle's steps over first, first + 1, ...",
                 {"perm"},
                 "perm 10\nperm-from 6 1\nperm-from 3 -9223372036854775807\nperm 0\nperm 1\n",
                 [](RandomModel& m) {
                     std::string out;
                     out += line(m, [&] {
                         // The shuffle has to start from the values in ascending order. The same
                         // steps applied to another starting order would end in a different
                         // permutation.
                         std::vector<int> p{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
                         m.shuffle(p);
                         return joined(p);
                     });
                     out += line(m, [&] {
                         std::vector<long long> p{1, 2, 3, 4, 5, 6};
                         m.shuffle(p);
                         return joined(p);
                     });
                     out += line(m, [&] {
                         // These are three consecutive values just above the lowest long long, so
                         // the sequence must be built in 64 bits from first upwards.
                         std::vector<long long> p{-9223372036854775807LL, -9223372036854775806LL,
                                                  -9223372036854775805LL};
                         m.shuffle(p);
                         return joined(p);
                     });
                     // Sizes 0 and 1 leave nothing to shuffle, so these lines are written by hand
                     // with no steps: a dash for the empty list and 0 for the single element.
                     out += "- steps=0\n0 steps=0\n";
                     return out;
                 }}),
    CaseTitle());


// Some partitions leave no choice and must not touch the generator: one part takes the whole sum
// 17, and five parts of at least 1 that add up to 5 are all 1. Sums with room to spare go through
// the model's draws instead.
INSTANTIATE_TEST_SUITE_P(
    Partitions, RandomCalls,
    ::testing::Values(
        CallCase{"parts are the gaps between sorted distinct cut points",
                 {"part"},
                 // 4 of 10 is sparse (sorted cuts), 9 parts of 12 dense (a shuffle).
                 "partition 4 10\npartition 9 12\npartition-min 5 30 3\npartition-min 6 6 0\n"
                 "partition-ll 3 3000000000000 1000\n",
                 [](RandomModel& m) {
                     std::string out;
                     // The arguments after the model are the number of parts, the sum and the
                     // smallest part allowed. The plain partition command passes no minimum and is
                     // modelled with 1.
                     out += line(m, [&] { return joined(modelPartition(m, 4, 10, 1)); });
                     out += line(m, [&] { return joined(modelPartition(m, 9, 12, 1)); });
                     out += line(m, [&] { return joined(modelPartition(m, 5, 30, 3)); });
                     out += line(m, [&] { return joined(modelPartition(m, 6, 6, 0)); });
                     // The sum 3000000000000 does not fit in int, so this case needs the long long
                     // form from the command through to the printed parts.
                     out += line(m, [&] { return joined(modelPartition(m, 3, 3000000000000LL, 1000)); });
                     return out;
                 }},
        CallCase{"no draws when the parts are forced",
                 {"part"},
                 "partition 1 17\npartition 5 5\npartition-min 3 0 0\npartition 0 0\n",
                 [](RandomModel&) { return "17 steps=0\n1 1 1 1 1 steps=0\n0 0 0 steps=0\n- steps=0\n"; }}),
    CaseTitle());

// A pattern string is drawn as pattern(text).next(rnd): for one class with a
// repetition, the count from + next(to - from + 1), then a next(size) per character.
std::string modelClass(RandomModel& m, const std::string& chars, int from, int to) {
    // The count is drawn even when from and to are equal: {6} still calls nextInt(1), and its
    // steps are part of the expected line.
    const int count = from + m.nextInt(to - from + 1);
    std::string s;
    // The class must list its characters in the order the pattern gives them, since each draw is
    // used as an index into it. An empty class would make the bound 0.
    for (int i = 0; i < count; i++) s += chars[static_cast<std::size_t>(m.nextInt(static_cast<int>(chars.size())))];
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, RandomCalls,
    ::testing::Values(CallCase{"a formatted pattern and a plain one",
                               {"pat"},
                               "pattern-fmt [a-e]{%d} 6\npattern-fmt [01]{1,%d} 9\npattern [xyz]{2,4}\n",
                               [](RandomModel& m) {
                                   std::string out;
                                   // The number after the pattern replaces %d before parsing, so
                                   // [a-e]{%d} with 6 becomes [a-e]{6}, where from and to are both
                                   // 6. In the next line %d is only the upper limit, giving a
                                   // count of 1 to 9.
                                   out += line(m, [&] { return modelClass(m, "abcde", 6, 6); });
                                   out += line(m, [&] { return modelClass(m, "01", 1, 9); });
                                   out += line(m, [&] { return modelClass(m, "xyz", 2, 4); });
                                   return out;
                               }}),
    CaseTitle());

// Requests that cannot be met end the run with the verdict "fail".
struct FailureCase {
    std::string title;
    std::string command;
    // The text without the "FAIL " prefix and the closing line feed, which the test adds itself.
    std::string message;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.title; }

class RandomCallFailures : public ::testing::TestWithParam<FailureCase> {};

// Each failing command runs alone in its own process, because the failure ends the run. Standard
// output must stay empty, so the request has to be refused before a result line is written. The
// message must match in full, and the exit code for this verdict is 3.
TEST_P(RandomCallFailures, EndWithFail) {
    const FailureCase& c = GetParam();
    ChildResult r = runCalls({}, c.command + "\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "FAIL " + c.message + "\n");
    EXPECT_EQ(r.exitCode, 3);
}

// The two texts differ only in the type they name, so they also show which overload refused the
// bound: -3 fits in int and gets this one, while -3000000000 gets the long long one.
const std::string intMessage = "random_t::next(int n): n must be positive";
const std::string longMessage = "random_t::next(long long n): n must be positive";

// Several cases sit right at a limit. The range -9223372036854775807 to 0 holds 2^63 values, one
// more than a long long can count. Three parts of at least 3 need 9, so a sum of 8 is too small.
// For the largest sum with 3 parts and minimum 0, the limit is 9223372036854775808 - 3, which
// 9223372036854775807 exceeds by 2.
INSTANTIATE_TEST_SUITE_P(
    Messages, RandomCallFailures,
    ::testing::Values(
        FailureCase{"unsigned zero", "next-u 0", intMessage},
        FailureCase{"negative long that fits in int", "next-l -3", intMessage},
        FailureCase{"negative long below int", "next-l -3000000000", longMessage},
        FailureCase{"unsigned long long above long long", "next-ull 9223372036854775808", longMessage},
        FailureCase{"empty long long range", "range-ll 5 4", longMessage},
        FailureCase{"empty unsigned range", "range-u 5 4", longMessage},
        FailureCase{"long long range one wider than 2^63 - 1", "range-ll -9223372036854775807 0", longMessage},
        FailureCase{"whole unsigned long long range", "range-ull 0 18446744073709551615", longMessage},
        FailureCase{"real range upside down", "double-range 2 1",
                    "random_t::next(double from, double to): from must not exceed to"},
        FailureCase{"weighted long long bound", "wnext-ll 0 1",
                    "random_t::wnext(long long n, int type): n must be positive"},
        FailureCase{"weighted double bound", "wnext-d -1 1", "random_t::wnext(double n, int type): n must be positive"},
        FailureCase{"weighted int range upside down", "wnext-range 5 4 1",
                    "random_t::wnext(int n, int type): n must be positive"},
        FailureCase{"weighted real range upside down", "wnext-range-d 5 4 1",
                    "random_t::wnext(double from, double to, int type): from must not exceed to"},
        FailureCase{"any of nothing", "any 0", "random_t::any(const Container& c): c.size() must be positive"},
        FailureCase{"any of an empty range", "any-range 0",
                    "random_t::any(const Iter& begin, const Iter& end): range must have positive length"},
        FailureCase{"perm of a negative size", "perm -1", "random_t::perm(T size): size must not be negative"},
        FailureCase{"partition of a negative size", "partition -1 0", "random_t::partition expected size >= 0"},
        FailureCase{"partition of no parts into a sum", "partition 0 5",
                    "random_t::partition expected sum == 0 when size == 0"},
        FailureCase{"partition of too small a sum", "partition 5 4",
                    "random_t::partition expected sum >= size * minPart"},
        FailureCase{"partition with parts too large", "partition-min 3 8 3",
                    "random_t::partition expected sum >= size * minPart"},
        FailureCase{"partition with a negative minPart", "partition-min 3 8 -1",
                    "random_t::partition expected minPart >= 0"},
        FailureCase{"partition of a sum too large to cut", "partition-ll 3 9223372036854775807 0",
                    "random_t::partition expected sum - size * minPart <= 9223372036854775808 - size"},
        FailureCase{"pattern that cannot be generated", "pattern [a-z]*",
                    "pattern::next(random_t& rnd): can't process character '*' for generation"}),
    CaseTitle());

}  // namespace
