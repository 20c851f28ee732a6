// Options read with defaults, and the printers with values, containers,
// iterator ranges and pairs of C strings.
#include <gtest/gtest.h>

#include "cases.h"
#include "child.h"

namespace {

// Runs println_client with different command lines and compares its output, error text and exit
// code in full. The options are read and printed one by one, then the printers write this fixed
// block, which does not depend on the options. A bad value ends the client with exit code 3, so
// the failing cases lack the block but keep the option lines printed before the bad one.
const std::string printed =
    "3 1 2\n"
    "v = 3 1 2 end\n"
    "3 1 2\n"
    "\n"
    "\n"
    "x y\n"
    "lit eral\n"
    "7 8 9\n"
    "-1 5000000000\n"
    "a b c\n"
    "a b\n"
    "1 2 3\n"
    "1 0\n"
    "abc c 2.5 -7\n";

struct OptionsCase {
    std::string title;
    std::vector<std::string> args;
    std::string out;
    std::string err;
    int exitCode;
};

void PrintTo(const OptionsCase& c, std::ostream* os) { *os << c.title; }

class DefaultsAndPrinters : public ::testing::TestWithParam<OptionsCase> {};

TEST_P(DefaultsAndPrinters, PrintExactly) {
    const OptionsCase& c = GetParam();
    ChildRun run;
    run.args = c.args;
    ChildResult r = runChild(clientPath("println_client"), run);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.exitCode, c.exitCode);
}

// The failing rows show the reading order: -n abc stops before the first line, -on yes after five
// lines and -u -1 after eight. In the full row -flag has no value because -on follows it, yet -5
// is taken as the value of -big, and -u7 carries its value attached.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, DefaultsAndPrinters,
    ::testing::Values(
        OptionsCase{"every default",
                    {},
                    "n=3\nn deduced=5\nname=default\ntext=fallback\nflag=0\non=1\nx=0.25\nbig=10000000000\nu=4\n" +
                        printed,
                    "",
                    0},
        OptionsCase{"every option given",
                    {"-n", "7", "-name=abc", "--text", "", "-flag", "-on", "0", "-x", "1e-1", "-big", "-5", "-u7"},
                    "n=7\nn deduced=7\nname=abc\ntext=\nflag=1\non=0\nx=0.1\nbig=-5\nu=7\n" + printed,
                    "",
                    0},
        OptionsCase{"a given value converts as without a default", {"-n", "abc"}, "",
                    "FAIL Opts: expected integer but 'abc' found\n", 3},
        OptionsCase{"a bool default does not excuse a bad word", {"-on", "yes"},
                    "n=3\nn deduced=5\nname=default\ntext=fallback\nflag=0\n",
                    "FAIL Opts: key 'on': expected bool true/false or 0/1 but 'yes' found\n", 3},
        OptionsCase{"an unsigned default does not excuse a sign", {"-u", "-1"},
                    "n=3\nn deduced=5\nname=default\ntext=fallback\nflag=0\non=1\nx=0.25\nbig=10000000000\n",
                    "FAIL Opts: expected non-negative integer but '-1' found\n", 3}),
    CaseTitle());

}  // namespace
