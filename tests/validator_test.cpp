// Validators as a judging system runs them: the command line, bounds hits of
// named values, features, and the test overview log written at exit.
#include <gtest/gtest.h>

#include "cases.h"
#include "child.h"

namespace {

// Runs a client program as a child process and checks the exit status and text it leaves behind.
// The script of reads and the role travel in environment variables, so the command line stays free
// for the validator's own options, which are under test. The two tables feed one parameterized
// test each, and the plain tests cover situations that do not fit a table. Expected text is
// compared exactly, line feeds included, and a run that must fail has to end with status 3. The
// log is read from the child's working folder, which lasts only as long as its ChildResult.
ChildResult runValidator(const std::vector<std::string>& args, const std::string& reads, const std::string& input,
                         const std::string& role = "validator") {
    ChildRun run;
    run.args = args;
    run.env = {{"VARDEX_ROLE", role}, {"VARDEX_READS", reads}};
    run.input = input;
    return runChild(clientPath("numbers_client"), run);
}

// Wrong arguments must give exactly this text on standard error, closing line feed included.
const std::string usage =
    "FAIL Validator must be run with the following arguments: "
    "[--testset testset] [--group group] [--testOverviewLogFileName fileName]\n";

struct CommandLineCase {
    std::string title;
    std::vector<std::string> args;
    std::string out;   // empty: the usage failure
};

// GoogleTest finds this through argument-dependent lookup and shows the title in place of a dump
// of the struct, so it has to stay in the namespace of its type.
void PrintTo(const CommandLineCase& c, std::ostream* os) { *os << c.title; }

// Titles become test names with each non-alphanumeric character turned into an underscore, and
// GoogleTest rejects duplicates. Two titles in one table must therefore still differ after that:
// "group last" and "group-last" would both give group_last.
class ValidatorCommandLine : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(ValidatorCommandLine, SetsTestsetAndGroupOrFails) {
    const CommandLineCase& c = GetParam();
    // The script prints the test set, then the group, then reads the end of the empty input, which
    // adds the " eof" expected below.
    ChildResult r = runValidator(c.args, "testset;group;inf readEof", "");
    // An empty expectation selects the failure branch, which also requires standard output to stay
    // empty: none of the script's text may appear once the arguments are refused.
    if (c.out.empty()) {
        EXPECT_EQ(r.err, usage);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.exitCode, 3);
    } else {
        EXPECT_EQ(r.out, c.out + " eof\n");
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.exitCode, 0);
    }
}

// The defaults are the test set "tests" and an empty group. An empty group may be given
// explicitly, an empty test set may not. The word after --testset is taken as its value and can
// still act as --group: for --testset --group g1 the test set becomes "--group" and the group
// becomes "g1".
INSTANTIATE_TEST_SUITE_P(
    Arguments, ValidatorCommandLine,
    ::testing::Values(
        CommandLineCase{"none", {}, "testset=tests group="},
        CommandLineCase{"testset and group", {"--testset", "t1", "--group", "g1"}, "testset=t1 group=g1"},
        CommandLineCase{"any order, others ignored", {"-x", "--testOverviewLogFileName", "log.txt", "--testset", "t1"},
                        "testset=t1 group="},
        CommandLineCase{"empty group", {"--group", ""}, "testset=tests group="},
        CommandLineCase{"option name as testset value", {"--testset", "--group", "g1"}, "testset=--group group=g1"},
        // At each position --testset is tested before --group, so the --testset
        // taken as the group's value is not seen again as an option.
        CommandLineCase{"option name as group value", {"--group", "--testset", "t2"}, "testset=tests group=--testset"},
        CommandLineCase{"later value wins", {"--group", "a", "--group", "b"}, "testset=tests group=b"},
        CommandLineCase{"testset last", {"--group", "g", "--testset"}, ""},
        CommandLineCase{"empty testset", {"--testset", ""}, ""},
        CommandLineCase{"group last", {"--group"}, ""},
        CommandLineCase{"log file name last", {"--testset", "t", "--testOverviewLogFileName"}, ""}),
    CaseTitle());

// A plain TEST may share the suite name because the table's tests register under the prefix
// Arguments/. The role validator-plain replaces the default one, and asking for either value must
// then end in a failure that names the missing registration. Each value needs its own run, since
// the first failure ends the program.
TEST(ValidatorCommandLine, TestsetAndGroupNeedTheCommandLine) {
    ChildResult testset = runValidator({}, "testset", "", "validator-plain");
    EXPECT_EQ(testset.err,
              "FAIL Validator::testset(): the test set is known only to a validator registered with "
              "registerValidation(argc, argv)\n");
    EXPECT_EQ(testset.exitCode, 3);
    ChildResult group = runValidator({}, "group", "", "validator-plain");
    EXPECT_EQ(group.err,
              "FAIL Validator::group(): the group is known only to a validator registered with "
              "registerValidation(argc, argv)\n");
    EXPECT_EQ(group.exitCode, 3);
}

// A validator that reads the script and ends well; the log holds what it recorded.
struct LogCase {
    std::string title;
    std::string reads;   // followed by readEoln and readEof
    std::string input;   // followed by CR LF
    std::string log;
};

void PrintTo(const LogCase& c, std::ostream* os) { *os << c.title; }

class OverviewLog : public ::testing::TestWithParam<LogCase> {};

TEST_P(OverviewLog, RecordsBoundsHitsAndFeatures) {
    const LogCase& c = GetParam();
    // The suffix consumes the line feed added to the input and then the end of file, so a case's
    // own reads must use up its input exactly. Cases with no input leave just that line end.
    ChildResult r = runValidator({"--testOverviewLogFileName", "log.txt"}, c.reads + ";inf readEoln;inf readEof",
                                 c.input + "\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exitCode, 0);
    // This has to stop the test, because file() returns an empty string for a missing file and the
    // cases that expect an empty log would pass without one.
    ASSERT_TRUE(r.hasFile("log.txt"));
    EXPECT_EQ(r.file("log.txt"), c.log);
}

// Recorded names come in byte order, so "B" precedes "a_b" and "n", with min before max on a line
// and features after the names. Hits add up over reads of one name. Closeness of doubles scales
// with large bounds: 1999999.999999999 is 1e-9 below 2000000, about 5e-16 of it, and counts as a
// hit, while 0.999999999 is equally far from 1 and does not. At 1999999.99 the relative gap is
// about 5e-9, again no hit.
INSTANTIATE_TEST_SUITE_P(
    Hits, OverviewLog,
    ::testing::Values(
        LogCase{"maximum", "inf readInt 1 10 n", "10", "\"n\": max-value-hit\n"},
        LogCase{"minimum", "inf readInt 1 10 n", "1", "\"n\": min-value-hit\n"},
        LogCase{"neither bound still records the name", "inf readInt 1 10 n", "5", "\"n\":\n"},
        LogCase{"both bounds over two reads", "inf readInt 1 10 n;inf readSpace;inf readInt 1 10 n", "10 1",
                "\"n\": min-value-hit max-value-hit\n"},
        LogCase{"one value at both bounds", "inf readLong 7 7 c", "7", "\"c\": min-value-hit max-value-hit\n"},
        LogCase{"array", "inf readInts 3 1 3 a 1", "1 2 3", "\"a\": min-value-hit max-value-hit\n"},
        LogCase{"unsigned maximum", "inf readUnsignedLong 0 18446744073709551615 u", "18446744073709551615",
                "\"u\": max-value-hit\n"},
        LogCase{"readLong with unsigned bounds", "inf readLongUnsignedBounds 3 9 u", "3", "\"u\": min-value-hit\n"},
        LogCase{"long minimum", "inf readLong -9223372036854775808 0 v", "-9223372036854775808",
                "\"v\": min-value-hit\n"},
        LogCase{"double within 1e-13 of the maximum", "inf readReal 0 1 x", "0.9999999999999",
                "\"x\": max-value-hit\n"},
        LogCase{"double 1e-13 from a zero minimum", "inf readReal 0 1 x", "1e-13", "\"x\": min-value-hit\n"},
        LogCase{"double 1e-9 from the maximum", "inf readReal 0 1 x", "0.999999999", "\"x\":\n"},
        LogCase{"large bound compared relatively", "inf readReal 1000000 2000000 y", "1999999.999999999",
                "\"y\": max-value-hit\n"},
        LogCase{"large bound, relatively far", "inf readReal 1000000 2000000 y", "1999999.99", "\"y\":\n"},
        LogCase{"strict double", "inf readStrictReal 0 1 0 3 s", "1.000", "\"s\": max-value-hit\n"},
        LogCase{"strict double array", "inf readStrictReals 2 0 1 0 3 s 1", "0.0 0.5", "\"s\": min-value-hit\n"},
        LogCase{"names in byte order", "inf readInt 1 9 n;inf readSpace;inf readInt 1 9 B;inf readSpace;inf readInt 1 9 a_b",
                "1 9 5", "\"B\": max-value-hit\n\"a_b\":\n\"n\": min-value-hit\n"},
        LogCase{"names with digits are not recorded", "inf readInt 1 9 a1;inf readSpace;inf readInt 1 9 n_2", "1 9", ""},
        LogCase{"names with non-ASCII bytes are not recorded", "inf readInt 1 9 caf\xc3\xa9", "1", ""},
        LogCase{"empty name is not recorded", "inf readInt 1 9 ~", "1", ""},
        LogCase{"unnamed array is not recorded", "inf readInts 2 1 9 ~ 1", "1 9", ""},
        LogCase{"lenient stream is not recorded", "lenient:9 readInt 1 9 q", "", ""},
        LogCase{"features", "addFeature star;addFeature tree;feature tree;feature tree", "",
                "feature \"star\":\nfeature \"tree\": hit\n"},
        LogCase{"hits then features",
                "addFeature tree;addFeature star;inf readInt 1 10 n;inf readSpace;inf readInt 1 10 m;inf readSpace;"
                "inf readInt 1 10 n;feature tree",
                "1 5 10",
                "\"m\":\n\"n\": min-value-hit max-value-hit\nfeature \"star\":\nfeature \"tree\": hit\n"},
        LogCase{"a repeated name takes hits that come after values hitting nothing",
                "inf readInt 1 10 n;inf readSpace;inf readInt 1 10 n;inf readSpace;inf readInt 1 10 n;"
                "inf readSpace;inf readInt 1 10 n;inf readSpace;inf readInt 1 10 n",
                "5 5 10 5 1", "\"n\": min-value-hit max-value-hit\n"},
        LogCase{"names of one length are told apart, an unrecorded one between them",
                "inf readInt 1 9 ab;inf readSpace;inf readInt 1 9 ac;inf readSpace;inf readInt 1 9 a1;"
                "inf readSpace;inf readInt 1 9 ab;inf readSpace;inf readLong 1 9 ac",
                "5 9 1 1 5", "\"ab\": min-value-hit\n\"ac\": max-value-hit\n"},
        // Names of 1 or 2, 3 to 6, 7 to 16 and more bytes are compared in
        // different ways; each pair differs only in its last byte, and the
        // second name's value hits nothing, so taking it for the first
        // would leave it out of the log.
        LogCase{"names of one length are told apart at their last byte, at every length",
                "inf readInt 1 9 q;inf readSpace;inf readInt 1 9 r;inf readSpace;"
                "inf readInt 1 9 abcde;inf readSpace;inf readInt 1 9 abcdx;inf readSpace;"
                "inf readInt 1 9 abcdefghijkl;inf readSpace;inf readInt 1 9 abcdefghijkm;inf readSpace;"
                "inf readInt 1 9 abcdefghijklmnopq;inf readSpace;inf readInt 1 9 abcdefghijklmnopr",
                "1 5 1 5 1 5 1 5",
                "\"abcde\": min-value-hit\n\"abcdefghijkl\": min-value-hit\n\"abcdefghijklmnopq\": min-value-hit\n"
                "\"abcdefghijklmnopr\":\n\"abcdefghijkm\":\n\"abcdx\":\n\"q\": min-value-hit\n\"r\":\n"},
        LogCase{"nothing recorded gives an empty log", "inf readInt 1 9 ~", "5", ""}),
    CaseTitle());

TEST(OverviewLog, IsNotWrittenWithoutAFileName) {
    ChildResult r = runValidator({}, "inf readInt 1 9 n;inf readEof", "9");
    EXPECT_EQ(r.exitCode, 0);
    // The exact match also shows that no log text ends up on standard output.
    EXPECT_EQ(r.out, "9 eof\n");
}

// The value 10 and the feature are recorded before "x" stops the run, and both must survive the
// failure. The name m is absent from the log because its read never produced a value.
TEST(OverviewLog, IsWrittenAfterAFailureVerdict) {
    ChildResult r = runValidator({"--testOverviewLogFileName", "log.txt"},
                                 "addFeature tree;feature tree;inf readInt 1 10 n;inf readSpace;inf readInt 1 10 m",
                                 "10 x\n");
    EXPECT_EQ(r.err, "FAIL Expected integer, but \"x\" found (stdin, line 1)\n");
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(r.file("log.txt"), "\"n\": max-value-hit\nfeature \"tree\": hit\n");
}

// The script stops without readEof, so the failure arises only when the program ends. The log must
// still be written, and n has no hits because 3 is neither 1 nor 10.
TEST(OverviewLog, IsWrittenAfterTheGuardsOwnFailure) {
    ChildResult r = runValidator({"--testOverviewLogFileName", "log.txt"}, "inf readInt 1 10 n", "3");
    EXPECT_EQ(r.err, "FAIL Validator must end with readEof call.\n");
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(r.file("log.txt"), "\"n\":\n");
}

// Same missing readEof as in the test above, but the guard-off step lets the run end with status
// 0. This shows that writing the log does not depend on the guard being active.
TEST(OverviewLog, IsWrittenWhenTheGuardIsDisarmed) {
    ChildResult r = runValidator({"--testOverviewLogFileName", "log.txt"}, "guard-off;inf readInt 1 10 n", "10");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.file("log.txt"), "\"n\": max-value-hit\n");
}

// Two stages can fail separately, opening the file and closing it, and each has its own message.
// The folder "missing" is never created, so the open fails; "10 eof" on standard output shows that
// the reads themselves had succeeded.
TEST(OverviewLog, FailuresToWriteItAreReported) {
    ChildResult unopenable =
        runValidator({"--testOverviewLogFileName", "missing/log.txt"}, "inf readInt 1 10 n;inf readEof", "10");
    EXPECT_EQ(unopenable.out, "10 eof\n");
    EXPECT_EQ(unopenable.err, "FAIL Validator::writeTestOverviewLog: can't test overview log to (missing/log.txt)\n");
    EXPECT_EQ(unopenable.exitCode, 3);

    // On Linux /dev/full can be opened but refuses written data for lack of space. Buffered log
    // text therefore fails only when it is flushed, here reported at the close.
    ChildResult unclosable =
        runValidator({"--testOverviewLogFileName", "/dev/full"}, "inf readInt 1 10 n;inf readEof", "10");
    EXPECT_EQ(unclosable.err, "FAIL Validator::writeTestOverviewLog: can't close test overview log file (/dev/full)\n");
    EXPECT_EQ(unclosable.exitCode, 3);
}

TEST(Features, MisuseFails) {
    // A tab, a non-ASCII byte and a control character are all refused in names. The last case uses
    // a name that was never added, yet expects the message about characters, so that check must
    // come before the lookup of registered features.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"feature tree", "Feature tree didn't registered via addFeature(feature)."},
        {"addFeature tree;addFeature tree", "Feature tree registered twice."},
        {"addFeature a\tb", "Feature name 'a\tb' contains restricted characters."},
        {"addFeature caf\xc3\xa9", "Feature name 'caf\xc3\xa9' contains restricted characters."},
        {"feature a\x01", "Feature name 'a\x01' contains restricted characters."},
    };
    for (const auto& [reads, message] : cases) {
        // The trace names the script in a failure message; the EXPECT checks let the remaining
        // cases run.
        SCOPED_TRACE(reads);
        ChildResult r = runValidator({}, reads, "");
        EXPECT_EQ(r.err, "FAIL " + message + "\n");
        EXPECT_EQ(r.exitCode, 3);
    }
}

TEST(Features, AreOfferedToValidatorsOnly) {
    for (const char* reads : {"addFeature tree", "feature tree"}) {
        SCOPED_TRACE(reads);
        // The run is built by hand because runValidator would set a validator role. Here no role
        // is given and the program gets input, output and answer files, as a checker does. The
        // files are empty but are created in the working folder first, so that the failure seen is
        // the one about features.
        ChildRun run;
        run.args = {"in.txt", "out.txt", "ans.txt"};
        run.files = {{"in.txt", ""}, {"out.txt", ""}, {"ans.txt", ""}};
        run.env = {{"VARDEX_READS", reads}};
        ChildResult r = runChild(clientPath("numbers_client"), run);
        EXPECT_EQ(r.err, "FAIL Features are supported in validators only.\n");
        EXPECT_EQ(r.exitCode, 3);
    }
}

}  // namespace
