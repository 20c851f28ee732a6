// Generators written the way problem setters write them (perm, any,
// partition, next() and next(double), pattern strings with a format, setSeed,
// options with defaults, println), run as a judge's test script runs them.
// Each expected test is worked out with the independent model of the random
// source from the generator's own steps.
#include <gtest/gtest.h>

#include <functional>

#include "cases.h"
#include "child.h"
#include "random_model.h"

namespace {

struct GenCase {
    std::string title;
    std::string program;
    std::vector<std::string> args;
    // A function rather than a string, so the model does its work inside the running test and not
    // while the table of cases is built.
    std::function<std::string()> out;
    std::string err;
    int exitCode;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// GenCase.
void PrintTo(const GenCase& c, std::ostream* os) { *os << c.title; }

class SetterGenerator : public ::testing::TestWithParam<GenCase> {};

TEST_P(SetterGenerator, WritesExactly) {
    const GenCase& c = GetParam();
    ChildRun run;
    run.args = c.args;
    ChildResult r = runChild(clientPath(c.program), run);
    EXPECT_EQ(r.out, c.out());
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.exitCode, c.exitCode);
}

std::string fixed(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// A number never turns into empty text, so text is empty only before the first value, where the
// separator is left out: {3, 5} gives "3 5", and no values give an empty string.
template <typename T>
std::string joined(const std::vector<T>& values) {
    std::string text;
    for (const T& v : values) text += (text.empty() ? "" : " ") + std::to_string(v);
    return text;
}

// ---- setter_gen_tree: parents by wnext(i, t), labels perm(n, 1), a coin per
// edge for its direction, then shuffle of the edges.
std::string modelTree(const std::vector<std::string>& args, int n, int t) {
    // The source is seeded from the very strings the child receives, so args must equal the case's
    // argument list. The model doesn't parse options, so n and t come separately; for an empty
    // list they repeat the generator's defaults.
    RandomModel m = RandomModel::fromArguments(args);
    std::vector<int> parent(static_cast<std::size_t>(n));
    // Vertex i hangs below an earlier vertex, which makes a tree rooted at 0. parent[0] is never
    // read, as both loops start at 1.
    for (int i = 1; i < n; i++) parent[i] = m.weightedInt(i, t);
    std::vector<int> label;
    for (int i = 1; i <= n; i++) label.push_back(i);
    m.shuffle(label);
    std::vector<std::pair<int, int>> edges;
    // One draw per edge, made after the labels are shuffled and before the edges are. Moving these
    // draws across either shuffle would shift the random numbers that follow.
    for (int i = 1; i < n; i++) {
        if (m.nextInt(2))
            edges.push_back({label[i], label[parent[i]]});
        else
            edges.push_back({label[parent[i]], label[i]});
    }
    m.shuffle(edges);
    std::string out = std::to_string(n) + "\n";
    for (const auto& e : edges) out += std::to_string(e.first) + " " + std::to_string(e.second) + "\n";
    return out;
}

// Options appear both as "-n 12" and as "-n=9". A single vertex has no edges, so only the count
// line is left. The bad size stops the program before it prints anything.
INSTANTIATE_TEST_SUITE_P(
    Tree, SetterGenerator,
    ::testing::Values(
        GenCase{"defaults", "setter_gen_tree", {}, [] { return modelTree({}, 6, 0); }, "", 0},
        GenCase{"long chains", "setter_gen_tree", {"-n", "12", "-t", "3"},
                [] { return modelTree({"-n", "12", "-t", "3"}, 12, 3); }, "", 0},
        GenCase{"closed-form bias", "setter_gen_tree", {"-n=9", "-t=-40"},
                [] { return modelTree({"-n=9", "-t=-40"}, 9, -40); }, "", 0},
        GenCase{"one vertex", "setter_gen_tree", {"-n", "1"}, [] { return std::string("1\n"); }, "", 0},
        GenCase{"bad size", "setter_gen_tree", {"-n", "six"}, [] { return std::string(); },
                "FAIL Opts: expected integer but 'six' found\n", 3}),
    CaseTitle());

// ---- setter_gen_strings: t lines "[alphabet]{len}" and one letter by any,
// then "[1-9][0-9]{0,len}".
std::string modelClass(RandomModel& m, const std::string& chars, int from, int to) {
    // The count takes a draw even when from equals to: 4 to 4 calls nextInt(1), which can only
    // give 0. Both ends are included, so 0 to 4 asks for nextInt(5).
    const int count = from + m.nextInt(to - from + 1);
    std::string s;
    for (int i = 0; i < count; i++) s += chars[static_cast<std::size_t>(m.nextInt(static_cast<int>(chars.size())))];
    return s;
}

std::string modelStrings(const std::vector<std::string>& args, int t, int len, const std::string& alphabet) {
    RandomModel m = RandomModel::fromArguments(args);
    // The pattern class picks by index from the characters in ascending order, while the single
    // letter picks from the alphabet as given. For "zxy", index 0 is 'x' in the class but 'z' for
    // the letter.
    std::string sorted = alphabet;
    std::sort(sorted.begin(), sorted.end());
    std::string out = std::to_string(t) + "\n";
    for (int i = 0; i < t; i++) {
        const std::string s = modelClass(m, sorted, len, len);
        const char c = alphabet[static_cast<std::size_t>(m.nextInt(static_cast<int>(alphabet.size())))];
        out += s + " " + c + "\n";
    }
    std::string number = modelClass(m, "123456789", 1, 1);
    // The result can only be 0 and is dropped; the call is here for the draw it takes, which comes
    // before those of the digits below.
    m.nextInt(1);  // the atom's only continuation
    number += modelClass(m, "0123456789", 0, len);
    return out + number + "\n";
}

// With an empty alphabet the line "3" is still expected, since the number of lines is printed
// before the first string is generated.
INSTANTIATE_TEST_SUITE_P(
    Strings, SetterGenerator,
    ::testing::Values(
        GenCase{"defaults", "setter_gen_strings", {}, [] { return modelStrings({}, 3, 4, "ab"); }, "", 0},
        GenCase{"alphabet out of order", "setter_gen_strings", {"-t", "2", "-len", "7", "-alpha", "zxy"},
                [] { return modelStrings({"-t", "2", "-len", "7", "-alpha", "zxy"}, 2, 7, "zxy"); }, "", 0},
        // "[]{4}" is a class of no characters: the count is drawn, then no
        // character can be.
        GenCase{"empty alphabet", "setter_gen_strings", {"-alpha="}, [] { return std::string("3\n"); },
                "FAIL random_t::next(int n): n must be positive\n", 3}),
    CaseTitle());

// ---- setter_gen_seeded: setSeed(first argument) without registerGen; n in
// 2..4, then next(), next(100.0) and next(-1.5, 2.5) per line.
std::string modelSeeded(long long seed) {
    RandomModel m = RandomModel::fromNumber(seed);
    const int n = 2 + m.nextInt(3);
    std::string out = std::to_string(n) + "\n";
    for (int i = 0; i < n; i++) {
        // Each draw has its own statement because the operands of + may be evaluated in any order;
        // inside one expression x, y and z could swap their random numbers.
        const double x = m.nextDouble();
        const double y = 100.0 * m.nextDouble();
        const double z = -1.5 + 4.0 * m.nextDouble();
        out += fixed("%.6f", x) + " " + fixed("%.6f", y) + " " + fixed("%.6f", z) + "\n";
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Seeded, SetterGenerator,
    ::testing::Values(GenCase{"no argument seeds 1", "setter_gen_seeded", {}, [] { return modelSeeded(1); }, "", 0},
                      GenCase{"seed 42", "setter_gen_seeded", {"42"}, [] { return modelSeeded(42); }, "", 0},
                      GenCase{"negative seed", "setter_gen_seeded", {"-7"}, [] { return modelSeeded(-7); }, "", 0}),
    CaseTitle());

// ---- setter_gen_cases: partition(tests, total, min) lengths; per test the
// values next(1LL, max), printed as an iterator range.
std::string modelCases(RandomModel m, int tests, int total, int minLen, long long maxValue) {
    std::string out = std::to_string(tests) + "\n";
    // The range expression is evaluated once, so all lengths are drawn before the first value of
    // any test.
    for (long long len : modelPartition(m, tests, total, minLen)) {
        std::vector<long long> a;
        // Adding 1 moves the range to 1 .. maxValue: with 5, draws 0 to 4 become 1 to 5.
        for (long long i = 0; i < len; i++) a.push_back(1 + m.nextLong(maxValue));
        out += std::to_string(len) + "\n" + joined(a) + "\n";
    }
    return out;
}

// The case with its own seed builds the model from 99 alone, so its other options don't enter the
// seed; 4 split into 4 parts of at least 1 forces each length to 1. A total of 3 can't hold 5
// parts and fails before any output, while a maximum of 0 fails at the first value, after the
// count line.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetterGenerator,
    ::testing::Values(
        GenCase{"defaults", "setter_gen_cases", {},
                [] { return modelCases(RandomModel::fromArguments({}), 3, 10, 1, 1000000000000LL); }, "", 0},
        GenCase{"long minimum lengths", "setter_gen_cases", {"-tests", "2", "-total", "9", "-min", "3", "-max", "5"},
                [] {
                    return modelCases(
                        RandomModel::fromArguments({"-tests", "2", "-total", "9", "-min", "3", "-max", "5"}), 2, 9, 3,
                        5);
                },
                "", 0},
        GenCase{"own seed, lengths forced", "setter_gen_cases", {"-seed", "99", "-tests", "4", "-total", "4"},
                [] { return modelCases(RandomModel::fromNumber(99), 4, 4, 1, 1000000000000LL); }, "", 0},
        GenCase{"an empty test", "setter_gen_cases", {"-tests", "1", "-total", "0", "-min", "0"},
                [] { return std::string("1\n0\n\n"); }, "", 0},
        GenCase{"total too small", "setter_gen_cases", {"-tests", "5", "-total", "3"}, [] { return std::string(); },
                "FAIL random_t::partition expected sum >= size * minPart\n", 3},
        GenCase{"no room for values", "setter_gen_cases", {"-max", "0"}, [] { return std::string("3\n"); },
                "FAIL random_t::next(long long n): n must be positive\n", 3}),
    CaseTitle());

// ---- setter_gen_points: the palette shuffled unless -shuffled 0; per point
// next(-r, r), wnext(r, bias) and any(palette); then next(size) and any of a range.
double modelWeighted(RandomModel& m, double n, int type) {
    // For a small bias the result is the largest of type + 1 draws, or the smallest of 1 - type
    // draws when type is negative. At most one loop runs: bias 3 takes four draws, bias 0 takes
    // one.
    if (type > -25 && type < 25) {
        double r = n * m.nextDouble();
        for (int i = 0; i < type; i++) r = std::max(r, n * m.nextDouble());
        for (int i = 0; i < -type; i++) r = std::min(r, n * m.nextDouble());
        return r;
    }
    // The largest of k uniform draws is distributed like one draw to the power 1/k, so a single
    // draw replaces them. For -30, k is 31 and 1 - p mirrors the result towards 0.
    const double p = std::pow(m.nextDouble(), 1.0 / (type > 0 ? type + 1.0 : 1.0 - type));
    return type > 0 ? n * p : n * (1 - p);
}

std::string modelPoints(const std::vector<std::string>& args, int n, double r, int bias, bool shuffled) {
    RandomModel m = RandomModel::fromArguments(args);
    std::vector<std::string> colors = {"red", "green", "blue"};
    // Without the shuffle no random numbers are spent here, so the first point starts from the
    // first draw.
    if (shuffled) m.shuffle(colors);
    std::string out = std::to_string(n) + " " + colors[0] + " " + colors[1] + " " + colors[2] + "\n";
    for (int i = 0; i < n; i++) {
        const double x = -r + (r - -r) * m.nextDouble();
        const double y = modelWeighted(m, r, bias);
        const std::string color = colors[static_cast<std::size_t>(m.nextInt(3))];
        out += fixed("%.3f", x) + " " + fixed("%.3f", y) + " " + color + "\n";
    }
    // Drawn in its own statement, ahead of the color below, to keep the order. nextInt(2) then
    // reaches just the first two palette entries.
    const int k = m.nextInt(3);
    return out + std::to_string(k) + " " + colors[static_cast<std::size_t>(m.nextInt(2))] + "\n";
}

// A radius of -1 asks for a number from 1 to -1, which fails after the palette line is out. The
// bad flag fails earlier, so nothing is printed.
INSTANTIATE_TEST_SUITE_P(
    Points, SetterGenerator,
    ::testing::Values(
        GenCase{"defaults", "setter_gen_points", {}, [] { return modelPoints({}, 3, 10.0, 0, true); }, "", 0},
        GenCase{"biased, palette in order", "setter_gen_points", {"-n", "5", "-r", "2.5", "-bias", "3", "-shuffled", "0"},
                [] {
                    return modelPoints({"-n", "5", "-r", "2.5", "-bias", "3", "-shuffled", "0"}, 5, 2.5, 3, false);
                },
                "", 0},
        GenCase{"closed-form bias", "setter_gen_points", {"-bias", "-30", "-r", "1e3"},
                [] { return modelPoints({"-bias", "-30", "-r", "1e3"}, 3, 1000.0, -30, true); }, "", 0},
        GenCase{"negative radius", "setter_gen_points", {"-r", "-1", "-shuffled", "false"},
                [] { return std::string("3 red green blue\n"); },
                "FAIL random_t::next(double from, double to): from must not exceed to\n", 3},
        GenCase{"bad flag", "setter_gen_points", {"-shuffled", "yes"}, [] { return std::string(); },
                "FAIL Opts: key 'shuffled': expected bool true/false or 0/1 but 'yes' found\n", 3}),
    CaseTitle());

}  // namespace
