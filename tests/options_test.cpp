// Command-line options of a generator: how arguments become keys and values,
// reading by key and by index, the boolean rule, the conversions with their
// exponential notation, and every failure message.
#include <gtest/gtest.h>

#include "child.h"

namespace {

// Runs options_client as a child process with the given arguments and feeds it the queries on
// standard input, one per line. A child is needed because a refused option ends the program: the
// tests then find the message on standard error and exit code 3, while the test program itself
// goes on. With registered = false an environment variable is set for the child, and the queries
// then meet an option store that has not been filled.
ChildResult runOptions(const std::vector<std::string>& args, const std::string& queries, bool registered = true) {
    ChildRun run;
    run.args = args;
    run.input = queries;
    if (!registered) run.env["VARDEX_NO_REGISTER"] = "1";
    return runChild(clientPath("options_client"), run);
}

// ---- How the command line is split into keys and values.

struct ParseCase {
    std::string title;
    std::vector<std::string> args;
    // The order follows the keys and not the command line: -n -m is dumped as {[m=true][n=true]}.
    std::string map;  // the parsed options, in key order
};

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of
// ParseCase. Without it a failing case would be reported as the raw bytes of the struct rather
// than by its title.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.title; }

class OptionSyntax : public ::testing::TestWithParam<ParseCase> {};

// Arguments that hold no option are no error: the dump is then {} and the run still ends with 0,
// which is why one body serves the whole table.
TEST_P(OptionSyntax, ParsesIntoKeysAndValues) {
    const ParseCase& c = GetParam();
    ChildResult r = runOptions(c.args, "dump\n");
    EXPECT_EQ(r.out, c.map + "\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exitCode, 0);
}

// Without an =, the next argument becomes the value unless it is itself an option; failing that
// the digit rule is tried, and last comes true. So -n10 5 stores n10=5, while -n10 alone or before
// -m stores n=10. -5 is no option because a digit follows the dash, so -n -5 stores n=-5. The same
// kind of word is skipped when no key is waiting for a value, as the 5 in front of -n 3 is.
INSTANTIATE_TEST_SUITE_P(
    Forms, OptionSyntax,
    ::testing::Values(ParseCase{"-n 5", {"-n", "5"}, "{[n=5]}"}, ParseCase{"-n=5", {"-n=5"}, "{[n=5]}"},
                      ParseCase{"--n=5", {"--n=5"}, "{[n=5]}"}, ParseCase{"--n 5", {"--n", "5"}, "{[n=5]}"},
                      ParseCase{"-n5", {"-n5"}, "{[n=5]}"},
                      ParseCase{"negative value", {"-n", "-5"}, "{[n=-5]}"},
                      ParseCase{"option after option is a flag", {"-n", "-m"}, "{[m=true][n=true]}"},
                      ParseCase{"flag at the end", {"-k", "1", "-verbose"}, "{[k=1][verbose=true]}"},
                      ParseCase{"empty value", {"-x="}, "{[x=]}"},
                      ParseCase{"split at the first =", {"-a=b=c"}, "{[a=b=c]}"},
                      ParseCase{"later value wins", {"-n", "1", "-n", "2"}, "{[n=2]}"},
                      ParseCase{"value taken before the digit rule", {"-n10", "5"}, "{[n10=5]}"},
                      ParseCase{"digit rule", {"-n10"}, "{[n=10]}"},
                      ParseCase{"digit rule keeps the rest", {"-a1b"}, "{[a=1b]}"},
                      ParseCase{"digit rule before another option", {"-n10", "-m"}, "{[m=true][n=10]}"},
                      ParseCase{"one-letter key is not split", {"-x", "-y"}, "{[x=true][y=true]}"},
                      ParseCase{"keys are case-sensitive", {"-N", "1", "-n", "2"}, "{[N=1][n=2]}"},
                      ParseCase{"non-options are skipped", {"5", "-n", "3", "x"}, "{[n=3]}"},
                      ParseCase{"never options", {"-", "-5", "-.5", "--", "--5", "x", "", "-\xc3\xa9", "---a"},
                                "{}"},
                      ParseCase{"non-option is a value", {"-s", "--", "-t", "-"}, "{[s=--][t=-]}"},
                      ParseCase{"empty argument is a value", {"-s", ""}, "{[s=]}"},
                      ParseCase{"double dash keeps the rest of the key", {"--long-name", "v"}, "{[long-name=v]}"}));

// ---- getOptType and parseOpt by themselves, on the client's own command line.

TEST(OptionParser, OptionTypes) {
    // The answer is the number of dashes of an option, or 0 for anything else. What follows the
    // dashes decides: a letter of either case makes an option, while a digit, a third dash or
    // nothing at all gives 0. These are the same words that the parser accepts as the value of a
    // preceding key.
    ChildResult r = runOptions({}, "type -n\ntype --n\ntype -\ntype -5\ntype --5\ntype --\ntype x\ntype \ntype null\n"
                                   "type -Z1\ntype ---x\n");
    EXPECT_EQ(r.out, "1\n2\n0\n0\n0\n0\n0\n0\n0\n1\n0\n");
    EXPECT_EQ(r.exitCode, 0);
}

// Each answer is the number of arguments used and the map filled by that one call. Index 1 is -a,
// which takes the 1 behind it: count 2 and a=1. Started at index 2 instead, the 1 is a plain
// argument, passed over with count 1 and nothing stored. -d at index 6 sees the option -e next and
// becomes true. There are 8 arguments with the program, so 8 and 100 lie past the end and give 0.
TEST(OptionParser, ConsumedCounts) {
    // argv: program, -a, 1, x, -b=2, -c7, -d, -e
    ChildResult r = runOptions({"-a", "1", "x", "-b=2", "-c7", "-d", "-e"},
                               "parse 1\nparse 2\nparse 3\nparse 4\nparse 5\nparse 6\nparse 7\nparse 8\nparse 100\n");
    EXPECT_EQ(r.out,
              "2 {[a=1]}\n1 {}\n1 {}\n1 {[b=2]}\n1 {[c=7]}\n1 {[d=true]}\n1 {[e=true]}\n0 {}\n0 {}\n");
    EXPECT_EQ(r.exitCode, 0);
}

// ---- Queries on a registered command line, grouped by what they read.

struct QueryCase {
    std::string title;
    std::vector<std::string> args;
    std::string queries;
    // What was printed before the run ended. If a later query fails, the answers to the earlier
    // ones remain here, so the text also shows which query was the one refused.
    std::string out;
    std::string err;
    int exitCode;
    // Last and with a default, so that aggregate initialisation can leave it out; just the cases
    // that ask before registration pass false.
    bool registered = true;
};

void PrintTo(const QueryCase& c, std::ostream* os) { *os << c.title; }

class OptionQuery : public ::testing::TestWithParam<QueryCase> {};

TEST_P(OptionQuery, Answers) {
    const QueryCase& c = GetParam();
    ChildResult r = runOptions(c.args, c.queries, c.registered);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.exitCode, c.exitCode);
}

const std::string longText(100, 'a');
// A long text is quoted by its first 30 characters, three dots and its last 31, which makes 64. Of
// the 100 characters above, the 39 in the middle are dropped.
const std::string longTextQuoted = std::string(30, 'a') + "..." + std::string(31, 'a');

// An absent key fails when read as an integer or as text, but reads as false when asked for as
// bool, so a flag that was not given means off. A bool accepts true, false, 1 and 0 in exactly
// this spelling and names its key when it refuses; the number conversions quote the text alone.
// The type asked for decides the conversion: 1e5 reads as 100000 through int, ll and ldouble.
INSTANTIATE_TEST_SUITE_P(
    ByKey, OptionQuery,
    ::testing::Values(
        QueryCase{"typed reads", {"-n", "1e5", "-s", "x y", "-u", "7", "-p", "0.25"},
                  "int n\nll n\nuint u\nstr s\nstr-t s\nhas s\nhas q\ndouble p\nldouble n\nshort u\n",
                  "100000\n100000\n7\n[x y]\n[x y]\ntrue\nfalse\n0.25\n100000\n7\n", "", 0},
        QueryCase{"flag read as text and as bool", {"-v"}, "str v\nbool v\n", "[true]\ntrue\n", "", 0},
        QueryCase{"bool words", {"-a", "1", "-b", "0", "-c", "true", "-d", "false"},
                  "bool a\nbool b\nbool c\nbool d\nbool missing\n", "true\nfalse\ntrue\nfalse\nfalse\n", "", 0},
        QueryCase{"bool refuses other words", {"-v", "yes"}, "bool v\n", "",
                  "FAIL Opts: key 'v': expected bool true/false or 0/1 but 'yes' found\n", 3},
        QueryCase{"bool is case-sensitive", {"-v", "True"}, "bool v\n", "",
                  "FAIL Opts: key 'v': expected bool true/false or 0/1 but 'True' found\n", 3},
        QueryCase{"unknown key", {"-n", "5"}, "int m\n", "", "FAIL Opts: unknown key 'm'\n", 3},
        QueryCase{"unknown key as text", {}, "str m\n", "", "FAIL Opts: unknown key 'm'\n", 3},
        QueryCase{"unknown long key is shortened", {}, "int " + longText + "\n", "",
                  "FAIL Opts: unknown key '" + longTextQuoted + "'\n", 3},
        QueryCase{"empty value is not an integer", {"-x="}, "int x\n", "", "FAIL Opts: expected integer but '' found\n",
                  3},
        QueryCase{"unsigned refuses a minus", {"-u", "-1"}, "uint u\n", "",
                  "FAIL Opts: expected non-negative integer but '-1' found\n", 3},
        QueryCase{"float option malformed", {"-p", "0.5x"}, "double p\n", "",
                  "FAIL Opts: expected float number but '0.5x' found\n", 3},
        QueryCase{"long value is shortened in the message", {"-n", longText}, "int n\n", "",
                  "FAIL Opts: expected integer but '" + longTextQuoted + "' found\n", 3}));

// Positions count the program as 0, so three arguments make the indexes 0 to 3 valid, and the
// message shows this as the half-open range [0,4). Reading by position ignores option syntax: @str
// 2 returns -n itself, though the same command line also answers int n with 3. A refused bool
// names its index here in place of a key.
INSTANTIATE_TEST_SUITE_P(
    ByIndex, OptionQuery,
    ::testing::Values(
        QueryCase{"arguments by position", {"5", "-n", "3"}, "@str 1\n@str 2\n@str 3\n@int 3\n@str-t 1\nint n\n",
                  "[5]\n[-n]\n[3]\n3\n[5]\n3\n", "", 0},
        QueryCase{"index past the end", {"5", "-n", "3"}, "@str 4\n", "",
                  "FAIL Opts: index '4' is out of range [0,4)\n", 3},
        QueryCase{"negative index", {"5"}, "@int -1\n", "", "FAIL Opts: index '-1' is out of range [0,2)\n", 3},
        QueryCase{"bool by index", {"1", "false", "yes"}, "@bool 1\n@bool 2\n@bool 3\n", "true\nfalse\n",
                  "FAIL Opts: opt by index '3': expected bool true/false or 0/1 but 'yes' found\n", 3},
        QueryCase{"unsigned by index refuses a minus", {"-7"}, "@uint 1\n", "",
                  "FAIL Opts: expected non-negative integer but '-7' found\n", 3}));

// Before registration neither keys nor positions exist, although -n 5 stands on the command line:
// has and bool answer false, int fails as for an unknown key, and even index 0, the program name,
// is outside the empty range [0,0).
INSTANTIATE_TEST_SUITE_P(
    Registration, OptionQuery,
    ::testing::Values(
        QueryCase{"before registration: no keys", {"-n", "5"}, "has n\nbool n\nint n\n", "false\nfalse\n",
                  "FAIL Opts: unknown key 'n'\n", 3, false},
        QueryCase{"before registration: no arguments", {"-n", "5"}, "@str 0\n", "",
                  "FAIL Opts: index '0' is out of range [0,0)\n", 3, false},
        QueryCase{"argc 0", {}, "prepare0\n", "", "FAIL Opts: expected argc>=0 but found 0\n", 3}));

// The program name is argument 0; its path is only known here.
TEST(OptionQueryProgramName, IndexZeroIsTheProgram) {
    // The argv query puts each argument in brackets, which makes the empty one visible as [] and
    // shows x y to be a single argument.
    ChildResult r = runOptions({"-a=1", "", "x y"}, "@str 0\nargv\n");
    // runOptions starts the child by this same path, so argument 0 has to equal it character for
    // character.
    const std::string program = clientPath("options_client");
    EXPECT_EQ(r.out, "[" + program + "]\n[" + program + "][-a=1][][x y]\n");
    EXPECT_EQ(r.exitCode, 0);
}

// ---- Conversions by themselves.

struct ConversionCase {
    // The conv- commands print a number of the named type; exp rewrites the exponent and prints
    // the resulting text in brackets, so that an empty result can be seen.
    std::string command;
    std::string text;
    std::string out;   // printed value, or empty on failure
    // Kept without the leading FAIL, which the test adds. An empty err is what marks a case as a
    // success, so a failing case must fill it.
    std::string err;   // failure message, or empty
};

void PrintTo(const ConversionCase& c, std::ostream* os) { *os << c.command << " '" << c.text << "'"; }

class Conversion : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(Conversion, ConvertsOrFails) {
    const ConversionCase& c = GetParam();
    // One space ends the command and the rest of the line is taken as it stands. The blank in "1 "
    // therefore reaches the conversion and is refused, and an empty text arrives as empty.
    ChildResult r = runOptions({}, c.command + " " + c.text + "\n");
    if (c.err.empty()) {
        EXPECT_EQ(r.out, c.out + "\n");
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.exitCode, 0);
    } else {
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "FAIL " + c.err + "\n");
        EXPECT_EQ(r.exitCode, 3);
    }
}

// The text in these messages is what the failing step was looking at. For conv-int 3e9 that is the
// whole argument, but the exponent rewrite may complain about a part: 1e1.5 names 1.5 and xe5
// names x.
std::string notInteger(const std::string& text) { return "Opts: expected integer but '" + text + "' found"; }
std::string overflow(const std::string& text) {
    return "Opts: integer overflow: expected integer but '" + text + "' found";
}
std::string badNotation(const std::string& text) {
    return "Opts: expected typical exponential notation but '" + text + "' found";
}
std::string notFloat(const std::string& text) { return "Opts: expected float number but '" + text + "' found"; }

// Each type is tried at its limit and one beyond. Exponents are expanded first, so 2e9 fits a
// 32-bit int and 3e9 overflows, while 2.5e-1 becomes 0.25 and is no integer. The expansion also
// drops a leading plus: +5e0 gives 5, though a plain +5 is refused. The non-negative conversions
// refuse on the minus sign and not on the value, which is why -0 fails there.
INSTANTIATE_TEST_SUITE_P(
    Integers, Conversion,
    ::testing::Values(
        ConversionCase{"conv-int", "1e5", "100000", ""}, ConversionCase{"conv-int", "2e9", "2000000000", ""},
        ConversionCase{"conv-int", "3e9", "", overflow("3e9")},
        ConversionCase{"conv-int", "-2147483648", "-2147483648", ""},
        ConversionCase{"conv-int", "2147483648", "", overflow("2147483648")},
        ConversionCase{"conv-int", "-2147483649", "", overflow("-2147483649")},
        ConversionCase{"conv-int", "99999999999999999999999", "", overflow("99999999999999999999999")},
        ConversionCase{"conv-int", "+5", "", notInteger("+5")}, ConversionCase{"conv-int", "+5e0", "5", ""},
        ConversionCase{"conv-int", "", "", notInteger("")}, ConversionCase{"conv-int", "-", "0", ""},
        ConversionCase{"conv-int", "007", "7", ""}, ConversionCase{"conv-int", "-0", "0", ""},
        ConversionCase{"conv-int", "1 ", "", notInteger("1 ")}, ConversionCase{"conv-int", "0x10", "", notInteger("0x10")},
        ConversionCase{"conv-int", "2.5e-1", "", notInteger("2.5e-1")},
        ConversionCase{"conv-int", "1.5e3", "1500", ""}, ConversionCase{"conv-int", "-3e2", "-300", ""},
        ConversionCase{"conv-int-nn", "-", "", "Opts: expected non-negative integer but '-' found"},
        ConversionCase{"conv-int-nn", "-0", "", "Opts: expected non-negative integer but '-0' found"},
        ConversionCase{"conv-uint", "4294967295", "4294967295", ""},
        ConversionCase{"conv-uint", "4294967296", "", overflow("4294967296")},
        ConversionCase{"conv-uint", "-1e0", "", "Opts: expected non-negative integer but '-1e0' found"},
        ConversionCase{"conv-ll", "-9223372036854775808", "-9223372036854775808", ""},
        ConversionCase{"conv-ll", "9223372036854775807", "9223372036854775807", ""},
        ConversionCase{"conv-ll", "9223372036854775808", "", overflow("9223372036854775808")},
        ConversionCase{"conv-ull", "18446744073709551615", "18446744073709551615", ""},
        ConversionCase{"conv-ull", "18446744073709551616", "", overflow("18446744073709551616")},
        ConversionCase{"conv-ull", "1e19", "10000000000000000000", ""}));

// The rewrite moves the decimal point within the text and trims needless zeros: 12.5e-3 becomes
// 0.0125 and 00.100e1 becomes 1. Text without an e passes unchanged, even abc. The exponent must
// fit an int before its size is judged: 99999999999 overflows, whereas 999999999 fits and is then
// refused as too large a shift. The two conv-ld cases at the end need a long double wider than
// double, whose range ends near 1.8e308.
INSTANTIATE_TEST_SUITE_P(
    Exponents, Conversion,
    ::testing::Values(
        ConversionCase{"exp", "1e5", "[100000]", ""}, ConversionCase{"exp", "1.5e3", "[1500]", ""},
        ConversionCase{"exp", "1.25e1", "[12.5]", ""}, ConversionCase{"exp", "2.5e-1", "[0.25]", ""},
        ConversionCase{"exp", "5e-2", "[0.05]", ""}, ConversionCase{"exp", "100e-2", "[1]", ""},
        ConversionCase{"exp", "-3e2", "[-300]", ""}, ConversionCase{"exp", "+7e+1", "[70]", ""},
        ConversionCase{"exp", "007e0", "[7]", ""}, ConversionCase{"exp", "0e5", "[0]", ""},
        ConversionCase{"exp", "1E2", "[100]", ""}, ConversionCase{"exp", ".5e1", "[5]", ""},
        ConversionCase{"exp", "5.e1", "[50]", ""}, ConversionCase{"exp", "00.100e1", "[1]", ""},
        ConversionCase{"exp", "-1e-1", "[-0.1]", ""}, ConversionCase{"exp", "12.5e-3", "[0.0125]", ""},
        ConversionCase{"exp", "-e5", "[-0]", ""}, ConversionCase{"exp", "1.5", "[1.5]", ""},
        ConversionCase{"exp", "", "[]", ""}, ConversionCase{"exp", "abc", "[abc]", ""},
        ConversionCase{"exp", "1e2e3", "", badNotation("1e2e3")}, ConversionCase{"exp", "1e", "", badNotation("1e")},
        ConversionCase{"exp", "1e+", "", badNotation("1e+")}, ConversionCase{"exp", "1eE", "", badNotation("1eE")},
        ConversionCase{"exp", "e5", "", notFloat("")}, ConversionCase{"exp", "xe5", "", notFloat("x")},
        ConversionCase{"exp", "++5e1", "", notFloat("+5")},
        ConversionCase{"exp", "1e1.5", "", notInteger("1.5")},
        ConversionCase{"exp", "1e99999999999", "", overflow("99999999999")},
        // 20 characters on each side pass, 21 do not; a "+" counts before the
        // mantissa's check and not before the exponent's.
        ConversionCase{"exp", "12345678901234567890e0", "[12345678901234567890]", ""},
        ConversionCase{"exp", "123456789012345678901e0", "", badNotation("123456789012345678901e0")},
        ConversionCase{"exp", "+12345678901234567890e0", "", badNotation("+12345678901234567890e0")},
        ConversionCase{"exp", "1e00000000000000000001", "[10]", ""},
        ConversionCase{"exp", "1e000000000000000000001", "", badNotation("1e000000000000000000001")},
        ConversionCase{"exp", "1e+00000000000000000001", "[10]", ""},
        ConversionCase{"conv-int", "123456789012345678901e0", "", badNotation("123456789012345678901e0")},
        // Huge shifts: zero stays zero, anything else beyond 5000 places is refused.
        ConversionCase{"exp", "0e999999999", "[0]", ""}, ConversionCase{"exp", "-0.00e-2147483648", "[-0]", ""},
        ConversionCase{"exp", "1e999999999", "", badNotation("1e999999999")},
        ConversionCase{"exp", "1e-999999999", "", badNotation("1e-999999999")},
        ConversionCase{"exp", "1e-2147483648", "", badNotation("1e-2147483648")},
        ConversionCase{"exp", "1e5001", "", badNotation("1e5001")},
        ConversionCase{"conv-int", "1e999999999", "", badNotation("1e999999999")},
        ConversionCase{"conv-ld", "1e4000", "1e+4000", ""},
        ConversionCase{"conv-ld", "-1.5e-4000", "-1.5e-4000", ""}));

// Digits may be missing on one side of the point, but a second point, a comma or a plus sign is
// refused. As with the integers, an exponent is expanded first: 2.5e-1 reads as 0.25.
INSTANTIATE_TEST_SUITE_P(
    Reals, Conversion,
    ::testing::Values(ConversionCase{"conv-ld", "12.5", "12.5", ""}, ConversionCase{"conv-ld", "-0.25", "-0.25", ""},
                      ConversionCase{"conv-ld", "5.", "5", ""}, ConversionCase{"conv-ld", ".", "0", ""},
                      ConversionCase{"conv-ld", "-", "-0", ""}, ConversionCase{"conv-ld", "2.5e-1", "0.25", ""},
                      ConversionCase{"conv-ld", "0010.500", "10.5", ""},
                      ConversionCase{"conv-ld", "", "", notFloat("")},
                      ConversionCase{"conv-ld", "1.2.3", "", notFloat("1.2.3")},
                      ConversionCase{"conv-ld", "+1", "", notFloat("+1")},
                      ConversionCase{"conv-ld", "1,5", "", notFloat("1,5")}));

// ---- The traps for the standard library's random functions, whatever the
// order of the includes.

struct TrapCase {
    std::string client;
    std::string action;
    std::string out;
    std::string err;
    int exitCode;
};

void PrintTo(const TrapCase& c, std::ostream* os) { *os << c.client << " " << c.action; }

class RandomTrap : public ::testing::TestWithParam<TrapCase> {};

TEST_P(RandomTrap, EndsTheRun) {
    const TrapCase& c = GetParam();
    ChildRun run;
    // The action is the client's single argument and picks the call it makes, so each trap gets a
    // process of its own; the first one sprung ends it with exit code 3.
    run.args = {c.action};
    ChildResult r = runChild(clientPath(c.client), run);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.exitCode, c.exitCode);
}

const std::string randTrap = "FAIL Don't use rand(), use rnd.next() instead\n";
// The seed is echoed as the client passed it on. The case with 4294967295, the largest unsigned
// 32-bit value, would show a negative number if it were printed as signed.
std::string srandTrap(const std::string& seed) {
    return "FAIL Don't use srand(), you should use 'registerGen(argc, argv, 1);' to initialize generator seed by "
           "hash code of the command line params. The third parameter is randomGeneratorVersion (currently the "
           "latest is 1) [ignored seed=" + seed + "].\n";
}

// Calls with and without std:: are both caught. The none cases are the control: they show that a
// client with the traps in place still runs to its end and returns 0 when it calls neither
// function.
INSTANTIATE_TEST_SUITE_P(
    Includes, RandomTrap,
    ::testing::Values(TrapCase{"trap_before_client", "rand", "", randTrap, 3},
                      TrapCase{"trap_before_client", "std-rand", "", randTrap, 3},
                      TrapCase{"trap_before_client", "srand", "", srandTrap("7"), 3},
                      TrapCase{"trap_before_client", "none", "no trap\n", "", 0},
                      TrapCase{"trap_after_client", "std-rand", "", randTrap, 3},
                      TrapCase{"trap_after_client", "std-srand", "", srandTrap("4294967295"), 3},
                      TrapCase{"trap_after_client", "none", "no trap\n", "", 0}));

}  // namespace
