// Patterns as a program sees them: which strings a text accepts, the node tree
// it builds, the exact strings drawn from a placed random state, the refusal of
// illegal texts, and texts far longer or deeper than any stack would allow.
#include <gtest/gtest.h>

#include <cstdint>

#include "child.h"

namespace {

// Runs pattern_client as a child process and compares its output, error text and exit code with
// what each case expects. Tables of cases become parameterised tests that turn a row into client
// arguments and an expected transcript. Several generation tests replay the random source in Lcg,
// draw for draw, and compare both the string and the final seed, so a draw too many or too few
// shows even when the text agrees. The client's first argument picks the operation, and a failing
// pattern is reported on standard error with exit code 3.
ChildResult patternClient(const std::vector<std::string>& args) {
    ChildRun run;
    run.args = args;
    return runChild(clientPath("pattern_client"), run);
}

// ---- matching ----

struct MatchCase {
    std::string pattern;
    std::vector<std::pair<std::string, int>> strings;   // string (with \xNN), accepted
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of MatchCase.
void PrintTo(const MatchCase& c, std::ostream* os) { *os << c.pattern; }

class Matching : public ::testing::TestWithParam<MatchCase> {};

TEST_P(Matching, AcceptsExactlyTheListedStrings) {
    const MatchCase& c = GetParam();
    std::vector<std::string> args = {"match", c.pattern};
    std::string expected;
    for (const auto& [text, accepted] : c.strings) {
        args.push_back(text);
        // The client echoes an argument in the spelling it was given, \xNN included. For
        // [a-z]{1,3} the transcript starts abc=1, a=1, abcd=0, and the empty string gives the line
        // =0.
        expected += text + "=" + std::to_string(accepted) + "\n";
    }
    ChildResult r = patternClient(args);
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exitCode, 0);
}

// In a*a the star takes both letters of aa and leaves none for the last atom, so nothing matches.
// [a-z]{1,3}[a-z] accepts exactly four letters: abcd splits into abc and d, ab and abc are used up
// by the first atom, and abcde has one letter left over.
INSTANTIATE_TEST_SUITE_P(
    Patterns, Matching,
    ::testing::Values(
        MatchCase{"[a-z]{1,3}", {{"abc", 1}, {"a", 1}, {"abcd", 0}, {"", 0}, {"aB", 0}}},
        // Greedy without giving back.
        MatchCase{"a*a", {{"", 0}, {"a", 0}, {"aa", 0}}},
        MatchCase{"[0-9]+[0-9]", {{"1", 0}, {"12", 0}}},
        MatchCase{"[a-z]{1,3}[a-z]", {{"abcd", 1}, {"ab", 0}, {"abc", 0}, {"abcde", 0}}},
        MatchCase{"a|ab", {{"a", 1}, {"ab", 1}, {"b", 0}}},
        MatchCase{"ab|cd", {{"ab", 1}, {"cd", 1}, {"ad", 0}, {"abcd", 0}}},
        MatchCase{"x(ab|cd)", {{"xab", 1}, {"xcd", 1}, {"x", 0}, {"ab", 0}}},
        MatchCase{"(ab)", {{"ab", 1}, {"(ab)", 0}}},
        MatchCase{"((a|b)|c)", {{"a", 1}, {"b", 1}, {"c", 1}, {"ab", 0}}},
        MatchCase{"[\\(]", {{"(", 1}, {"\\", 0}}},
        MatchCase{"[a\\|b]", {{"a", 1}, {"|", 1}, {"b", 1}, {"\\", 0}}},
        // Unescaped spaces are not part of the text; an escaped one is.
        MatchCase{"a b", {{"ab", 1}, {"a b", 0}}},
        MatchCase{"a\\ b", {{"a b", 1}, {"ab", 0}}},
        MatchCase{"[a-c] {2}", {{"ab", 1}, {"a", 0}}},
        // Nothing but the class bracket is special at the start of an atom.
        MatchCase{"*", {{"*", 1}, {"", 0}}},
        MatchCase{"{3x}", {{"{3x}", 1}}},
        MatchCase{".", {{".", 1}, {"a", 0}}},
        MatchCase{"a{2}?", {{"aa?", 1}, {"aa", 0}}},
        MatchCase{"a?*", {{"a*", 1}, {"*", 1}, {"aa", 0}}},
        MatchCase{"[-a]", {{"-", 1}, {"a", 1}, {"b", 0}}},
        MatchCase{"[a-]", {{"-", 1}, {"a", 1}}},
        MatchCase{"[\\]\\-\\^\\\\]", {{"]", 1}, {"-", 1}, {"^", 1}, {"\\", 1}, {"a", 0}}},
        MatchCase{"[^a]", {{"b", 1}, {"a", 0}, {"\\xff", 0}, {"\\x80", 1}, {"\\x01", 1}}},
        MatchCase{"[a-cb]", {{"b", 1}, {"d", 0}}},
        // Bytes above 127 order before the others (signed).
        MatchCase{"[\\x80-\\xff]+", {{"\\x80\\xe9\\xff", 1}, {"a", 0}}},
        // Repetition bounds, quirks included.
        MatchCase{"a{0}", {{"", 1}, {"a", 0}}},
        MatchCase{"a{-1}", {{"", 1}, {"a", 0}}},
        MatchCase{"a{3x}", {{"aaa", 1}, {"aa", 0}}},
        MatchCase{"a{3,}", {{"aaa", 1}, {"aaaa", 0}}},
        MatchCase{"a{+2,0003}", {{"a", 0}, {"aa", 1}, {"aaa", 1}}},
        MatchCase{"a{\\2}", {{"aa", 1}}},
        MatchCase{"0|[1-9][0-9]{0,2}", {{"0", 1}, {"7", 1}, {"999", 1}, {"1000", 0}, {"01", 0}}}));

TEST(Matching, FromAPosition) {
    struct Case {
        std::string pattern, text, pos;
        std::string accepted;
    };
    // Position 2 of bb is its end, where a* still accepts the empty rest. Position 3 lies past the
    // end and is refused although the pattern can match nothing.
    for (const Case& c : {Case{"[a-z]+", "ABcd", "2", "1\n"}, Case{"[a-z]+", "ABcd", "0", "0\n"},
                          Case{"a*", "bb", "2", "1\n"}, Case{"a*", "bb", "3", "0\n"}}) {
        ChildResult r = patternClient({"matchAt", c.pattern, c.text, c.pos});
        EXPECT_EQ(r.out, c.accepted) << c.pattern << " at " << c.pos;
        EXPECT_EQ(r.exitCode, 0);
    }
}

// ---- the node tree ----

TEST(Tree, NodesHoldTheirTextCharactersAndBounds) {
    // A node keeps its first atom's characters and bounds, and its child holds the rest of the
    // text, so ab is a node for a with a child for b. A group or alternation has no characters and
    // bounds 0 to 0; its children are the content or the alternatives.
    ChildResult r = patternClient({"dump", "x (ab|c\\ d)"});
    EXPECT_EQ(r.out,
              "[x (ab|c\\ d)] chars=x from=1 to=1 children=1\n"
              "  [(ab|c\\ d)] chars= from=0 to=0 children=1\n"
              "    [ab|c\\ d] chars= from=0 to=0 children=2\n"
              "      [ab] chars=a from=1 to=1 children=1\n"
              "        [b] chars=b from=1 to=1 children=0\n"
              "      [c\\ d] chars=c from=1 to=1 children=1\n"
              "        [\\ d] chars=  from=1 to=1 children=1\n"
              "          [d] chars=d from=1 to=1 children=0\n");
    EXPECT_EQ(r.exitCode, 0);

    // The class [a-cb] keeps b twice, and characters are sorted, so - comes before a. A star's
    // upper bound is the largest int, and the + after it is a plain character because the atom
    // already has its repetition.
    r = patternClient({"dump", "[a-cb]{2,5}[ca\\-]?[a-]*+"});
    EXPECT_EQ(r.out,
              "[[a-cb]{2,5}[ca\\-]?[a-]*+] chars=abbc from=2 to=5 children=1\n"
              "  [[ca\\-]?[a-]*+] chars=-ac from=0 to=1 children=1\n"
              "    [[a-]*+] chars=-a from=0 to=2147483647 children=1\n"
              "      [+] chars=+ from=1 to=1 children=0\n");
}

TEST(Tree, NegatedClassHoldsEveryByteButTheListedOnesAnd255) {
    ChildResult r = patternClient({"dump", "[^a]"});
    std::string chars;   // sorted as signed chars: 0x80..0xfe, then 0x00..0x7f
    auto add = [&](int byte) {
        char text[8];
        if (byte >= 32 && byte < 127)
            std::snprintf(text, sizeof text, "%c", byte);
        else
            std::snprintf(text, sizeof text, "\\x%02x", byte);
        chars += text;
    };
    // As signed chars 0x80 is -128 and 0xfe is -2, so they precede 0. Byte 255 would be -1 and
    // fall between the two loops, but the class leaves it out.
    for (int byte = 0x80; byte <= 0xfe; byte++) add(byte);
    for (int byte = 0x00; byte <= 0x7f; byte++)
        if (byte != 'a') add(byte);
    EXPECT_EQ(r.out, "[[^a]] chars=" + chars + " from=1 to=1 children=0\n");
}

// ---- illegal texts ----

struct IllegalCase {
    std::string title;
    std::string pattern;
    std::string part;   // the space-stripped part named in the message
};

void PrintTo(const IllegalCase& c, std::ostream* os) { *os << c.title; }

class Illegal : public ::testing::TestWithParam<IllegalCase> {};

TEST_P(Illegal, FailsNamingThePart) {
    const IllegalCase& c = GetParam();
    ChildResult r = patternClient({"match", c.pattern, "a"});
    EXPECT_EQ(r.err, "FAIL pattern: Illegal pattern (or part) \"" + c.part + "\"\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.exitCode, 3);
}

// In )( the first ) is an ordinary character, and only the ( left over is named. For (ab|cd)x the
// named part starts after the opening parenthesis. The range [a-\x80] is reversed because 0x80 is
// -128 as a signed char, below a at 97, and the message carries the raw byte instead of its
// escape.
INSTANTIATE_TEST_SUITE_P(
    Patterns, Illegal,
    ::testing::Values(
        IllegalCase{"empty text", "", ""}, IllegalCase{"spaces only", "   ", ""},
        IllegalCase{"empty alternative", "a||b", ""}, IllegalCase{"leading bar", "|a", ""},
        IllegalCase{"empty group", "a()", ""},
        IllegalCase{"unclosed parenthesis", "(a", "(a"}, IllegalCase{"unopened parenthesis", "a)", "a)"},
        IllegalCase{"close before open: the rest after a literal ) is unbalanced", ")(", "("},
        IllegalCase{"group not ending the text", "(ab|cd)x", "ab|cd)x"},
        IllegalCase{"two groups", "(a)(b)", "a)(b)"},
        IllegalCase{"parenthesis in a class counts", "[(]", "[(]"},
        IllegalCase{"bar in a class splits", "[a|b]", "[a"},
        IllegalCase{"unterminated class in a part", "ab|c[de", "[de"},
        IllegalCase{"reversed range", "[z-a]", "[z-a]"},
        IllegalCase{"range across signed bytes", "[a-\\x80]", "[a-\x80]"},
        IllegalCase{"unterminated braces", "a{1", "a{1"}, IllegalCase{"no bound", "a{}", "a{}"},
        IllegalCase{"three bounds", "a{1,2,3}", "a{1,2,3}"}, IllegalCase{"empty first bound", "a{,5}", "a{,5}"},
        IllegalCase{"non-numeric bound", "a{x}", "a{x}"},
        IllegalCase{"upper below lower, part named without spaces", "x a{ 5 , 2 }", "a{5,2}"},
        IllegalCase{"bound outside int", "a{2147483648}", "a{2147483648}"},
        IllegalCase{"dangling backslash", "ab\\", "\\"}));

TEST(Illegal, SmallestIntBoundIsAccepted) {
    // A negative lower bound acts as zero here, so b passes with no a before it.
    ChildResult r = patternClient({"match", "a{-2147483648,2147483647}b", "b", "aab"});
    EXPECT_EQ(r.out, "b=1\naab=1\n");
}

// ---- generation ----

// The random source's step and 31-bit draw, written out here to derive the
// expected strings by hand.
struct Lcg {
    std::uint64_t seed;
    // The product may wrap at 64 bits without harm, since the mask keeps the low 48 bits and those
    // do not depend on higher ones. Seed 0 becomes 11.
    std::uint64_t step() { return seed = (seed * 0x5DEECE66DULL + 0xBULL) & ((1ULL << 48) - 1); }
    long long draw31() { return static_cast<long long>(step() >> 17); }
};

TEST(Generation, AbConsumesFiveDrawsAndGivesAb) {
    // Count of a, its character, the choice of the only child, count of b, its character.
    Lcg lcg{123456789};
    for (int i = 0; i < 5; i++) lcg.draw31();
    ChildResult r = patternClient({"next", "123456789", "1", "ab"});
    EXPECT_EQ(r.out, "ab\nseed=" + std::to_string(lcg.seed) + "\n");
}

TEST(Generation, ClassWithCountDrawsCountThenEachCharacter) {
    // '[a-c]{2}': next(1) for the count (one draw), then next(3) per character:
    // a draw d below 3 * (2147483647 / 3) gives d % 3.
    for (std::uint64_t seed : {1ULL, 42ULL, 987654321ULL}) {
        Lcg lcg{seed};
        lcg.draw31();   // the count: 2 + next(1) = 2
        std::string expected;
        for (int i = 0; i < 2; i++) {
            // 2147483647 / 3 is 715827882, so only 2147483646 and 2147483647 are drawn again, and
            // each remainder comes from equally many of the values kept.
            long long d = lcg.draw31();
            while (d >= 2147483646LL) d = lcg.draw31();
            expected += static_cast<char>('a' + d % 3);
        }
        ChildResult r = patternClient({"next", std::to_string(seed), "1", "[a-c]{2}"});
        EXPECT_EQ(r.out, expected + "\nseed=" + std::to_string(lcg.seed) + "\n") << "seed " << seed;
    }
}

TEST(Generation, AlternationInsideAGroupDrawsEachChoice) {
    // 'x(a|b)': count and character of x, choice of x's only child (the group),
    // choice of the group's only child, the alternation's choice next(2)
    // = (2 * d) >> 31, then count and character of a or b.
    for (std::uint64_t seed : {5ULL, 6ULL, 7ULL, 8ULL}) {
        Lcg lcg{seed};
        for (int i = 0; i < 4; i++) lcg.draw31();
        // For a range of two the top bit of the draw decides: 1073741823 gives 0 and 1073741824
        // gives 1.
        const long long choice = (2 * lcg.draw31()) >> 31;
        lcg.draw31();
        lcg.draw31();
        ChildResult r = patternClient({"next", std::to_string(seed), "1", "x(a|b)"});
        EXPECT_EQ(r.out, std::string("x") + (choice == 0 ? "a" : "b") + "\nseed=" + std::to_string(lcg.seed) + "\n");
    }
}

TEST(Generation, FixedStateGivesFixedStrings) {
    ChildResult r = patternClient({"next", "2024", "4", "[a-z]{1,6}(0|[1-9][0-9]{0,2})"});
    // Each string belongs to the pattern; the whole run is reproducible.
    ChildResult again = patternClient({"next", "2024", "4", "[a-z]{1,6}(0|[1-9][0-9]{0,2})"});
    EXPECT_EQ(r.out, again.out);
    std::vector<std::string> lines;
    std::string line;
    for (char c : r.out) {
        if (c == '\n') lines.push_back(line), line.clear();
        else line += c;
    }
    // Four strings and the seed line; a wrong count stops the test before the lines are indexed.
    ASSERT_EQ(lines.size(), 5u);
    std::vector<std::string> args = {"match", "[a-z]{1,6}(0|[1-9][0-9]{0,2})"};
    args.insert(args.end(), lines.begin(), lines.begin() + 4);
    ChildResult check = patternClient(args);
    EXPECT_EQ(check.out, lines[0] + "=1\n" + lines[1] + "=1\n" + lines[2] + "=1\n" + lines[3] + "=1\n");
}

TEST(Generation, NothingIsDrawnForAnAtomWithoutPositiveUpperBound) {
    for (const char* text : {"a{0}", "a{-1}", "a{-3,-1}"}) {
        ChildResult r = patternClient({"next", "77", "2", text});
        EXPECT_EQ(r.out, "\n\nseed=77\n") << text;
    }
}

TEST(Generation, NegativeDrawnCountGivesNoCharacters) {
    // 'a{-1,1}': count = -1 + next(3); only a count of 1 draws a character.
    for (std::uint64_t seed : {10ULL, 11ULL, 12ULL, 13ULL, 14ULL}) {
        Lcg lcg{seed};
        long long d = lcg.draw31();
        while (d >= 2147483646LL) d = lcg.draw31();
        // Remainders 0, 1 and 2 give counts -1, 0 and 1. The first two both yield the empty
        // string, with no draw after the count.
        const long long count = -1 + d % 3;
        if (count == 1) lcg.draw31();
        ChildResult r = patternClient({"next", std::to_string(seed), "1", "a{-1,1}"});
        EXPECT_EQ(r.out, std::string(count == 1 ? "a" : "") + "\nseed=" + std::to_string(lcg.seed) + "\n");
    }
}

// Turns the client's text:count lines into a map. The seed is fixed, so the totals checked against
// ranges by the callers repeat from run to run.
std::map<std::string, int> tally(const std::string& text, int count) {
    ChildResult r = patternClient({"tally", "31337", std::to_string(count), text});
    EXPECT_EQ(r.exitCode, 0);
    std::map<std::string, int> result;
    std::string line;
    for (char c : r.out) {
        if (c != '\n') {
            line += c;
            continue;
        }
        // The last colon is the separator, because the drawn text may be a colon itself: ::57
        // means the text : was seen 57 times. The seed line is skipped before any count is parsed.
        const std::size_t colon = line.rfind(':');
        if (line.rfind("seed=", 0) != 0) result[line.substr(0, colon)] = std::stoi(line.substr(colon + 1));
        line.clear();
    }
    return result;
}

TEST(Generation, ChoicesAreUniform) {
    // One alternative of two, whatever it holds.
    std::map<std::string, int> zeros = tally("0|[1-9][0-9]{0,2}", 10000);
    // The mean is 5000 with a standard deviation of 50, so the limits lie six deviations away.
    // Choosing evenly among the 1000 strings instead would give 0 only about ten times.
    EXPECT_GT(zeros["0"], 4700);
    EXPECT_LT(zeros["0"], 5300);
    // A duplicated character is drawn as often as its copies.
    std::map<std::string, int> letters = tally("[a-cb]", 10000);
    EXPECT_GT(letters["b"], 4700);
    EXPECT_LT(letters["b"], 5300);
    EXPECT_EQ(letters.size(), 3u);
}

TEST(Generation, NegatedClassNeverDrawsItsLetterOr255) {
    std::map<std::string, int> drawn = tally("[^a]", 20000);
    // Looking up with [] would insert a missing key and spoil the size check below.
    EXPECT_EQ(drawn.count("a"), 0u);
    EXPECT_EQ(drawn.count("\\xff"), 0u);
    // That is about 79 draws per byte. The total relies on the newline byte arriving escaped,
    // since tally splits its input at newlines.
    EXPECT_EQ(drawn.size(), 254u);
}

TEST(Generation, Failures) {
    struct Case {
        std::string pattern, err;
    };
    const std::string star = "FAIL pattern::next(random_t& rnd): can't process character '*' for generation\n";
    const std::string width = "FAIL random_t::next(int n): n must be positive\n";
    // An empty err marks the case whose failure depends on the drawn alternative. An upper bound
    // of 2147483647 written out is refused like a star. The class [] offers no characters, so its
    // width is 0, and the last case has 2147483646 + 2147483648 + 1 = 4294967295 counts, which is
    // -1 in a 32-bit int.
    for (const Case& c : {Case{"[a-z]*", star}, Case{"x(a|b+)", ""}, Case{"a{0,2147483647}", star},
                          Case{"[]{1}", width}, Case{"a{-2147483648,2147483646}", width}}) {
        ChildResult r = patternClient({"next", "3", "20", c.pattern});
        // Strings made from the a alternative may precede the failure, so standard output is not
        // compared here.
        if (c.err.empty()) {   // fails as soon as the unbounded alternative is drawn
            EXPECT_EQ(r.err, star) << c.pattern;
        } else {
            EXPECT_EQ(r.err, c.err) << c.pattern;
            EXPECT_EQ(r.out, "") << c.pattern;
        }
        EXPECT_EQ(r.exitCode, 3) << c.pattern;
    }
}

// ---- helpers and value semantics ----

TEST(CommandChar, EvenRunOfBackslashesLeavesACharacterUnescaped) {
    struct Case {
        std::string text, pos, c, expected;
    };
    // The texts hold one, two and three backslashes before the bar once C++ has halved them. In
    // the fifth case the position holds b instead of a bar, and in the last it is past the end;
    // both give 0.
    for (const Case& c : {Case{"|", "0", "|", "1\n"}, Case{"a\\|b", "2", "|", "0\n"},
                          Case{"a\\\\|b", "3", "|", "1\n"}, Case{"a\\\\\\|", "4", "|", "0\n"},
                          Case{"ab", "1", "|", "0\n"}, Case{"ab", "5", "b", "0\n"}}) {
        ChildResult r = patternClient({"command", c.text, c.pos, c.c});
        EXPECT_EQ(r.out, c.expected) << c.text << " at " << c.pos;
    }
}

TEST(Copies, CopyAssignAndTakeANodeOfItsOwnTree) {
    ChildResult r = patternClient({"copies", "x(ab|cd)", "xcd", "cd"});
    // The moved value must show the same text and verdict as the child, so a node taken from its
    // own tree has to survive the tree it replaces.
    EXPECT_EQ(r.out, "copy=1 assigned=1 src=x(ab|cd) child=(ab|cd)/1 moved=(ab|cd)/1\n");
    EXPECT_EQ(r.exitCode, 0);
}

// ---- long and deep texts ----

struct BigCase {
    std::string kind;
    int n;
    std::string out;
};

void PrintTo(const BigCase& c, std::ostream* os) { *os << c.kind << " " << c.n; }

class BigText : public ::testing::TestWithParam<BigCase> {};

TEST_P(BigText, BuildsMatchesCopiesAndGeneratesWithoutDeepRecursion) {
    const BigCase& c = GetParam();
    ChildResult r = patternClient({"big", c.kind, std::to_string(c.n)});
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

// A chain nests each rest inside the one before, so 100000 atoms give depth 99999, while
// alternatives sit side by side at depth 1. nestedAlt gains two levels per step: 2 * 33333 =
// 66666. One nested call per level could exhaust the stack at such depths.
INSTANTIATE_TEST_SUITE_P(
    Patterns, BigText,
    ::testing::Values(
        BigCase{"chain", 100000, "src=same\nyes=1 no=0\nnext accepted=1 length=100000\ndepth=99999\n"},
        BigCase{"escapes", 100000, "src=same\nyes=1 no=0\nnext accepted=1 length=100000\ndepth=99999\n"},
        BigCase{"nested", 50000, "src=same\nyes=1 no=0\nnext accepted=1 length=1\ndepth=50000\n"},
        BigCase{"nestedAlt", 33333, "src=same\nyes=1 no=0\nnext accepted=1 length=1\ndepth=66666\n"},
        BigCase{"alt", 50000, "src=same\nyes=1 no=0\nnext accepted=1 length=1\ndepth=1\n"}));

TEST(BigText, FailureDeepInALongTextNamesThePart) {
    ChildResult r = patternClient({"big", "chainFail", "100000"});
    EXPECT_EQ(r.err, "FAIL pattern: Illegal pattern (or part) \"[\"\n");
    EXPECT_EQ(r.exitCode, 3);
}

}  // namespace
