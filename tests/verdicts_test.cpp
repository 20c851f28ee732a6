// Verdicts as a judging system sees them: exit code, the report on standard
// error and the result file, for a client that sets its mode directly.
#include <gtest/gtest.h>

#include "cases.h"
#include "child.h"

namespace {

using Env = std::map<std::string, std::string>;
using Files = std::map<std::string, std::string>;

// Starts spine_client in a new process for each call, so the mode, test case number and limits set
// through env cannot leak from one test to the next. The first word of args picks the client's
// action; with empty args it does nothing and simply ends, which the exit guard tests rely on.
ChildResult spine(const std::vector<std::string>& args, const Env& env = {}, const Files& files = {},
                  const std::string& input = "") {
    ChildRun run;
    run.args = args;
    run.env = env;
    run.files = files;
    run.input = input;
    return runChild(clientPath("spine_client"), run);
}

// The shared base environment of a checker whose answer file is out.txt. Tests that need more
// variables extend a copy through with().
const Env checker = {{"VARDEX_MODE", "checker"}, {"VARDEX_OUF", "out.txt"}};
// An empty answer file lets an ok, points or partial verdict stand. Any non-blank text left in it
// would replace such a verdict with "wrong output format".
const Files emptyOutput = {{"out.txt", ""}};

struct ConsoleCase {
    std::string title;
    // The client expands two notations, which keeps long or unprintable messages out of the
    // command line: "*70" becomes 70 letters a, and a backslash, x and two hex digits become one
    // byte. The doubled backslash in these literals passes the notation on to the client
    // undecoded.
    std::vector<std::string> args;
    Env env;
    // Contents by file name. The names must match those given in env, since some of them come back
    // in messages, as in "FAIL m (in.txt)".
    Files files;
    // The whole of standard error: a label, the message and a line feed. Points are printed with
    // their trailing zeros reduced to a single one, so 0.5 gives 0.50, 2 gives 2.0 and 1.25 gives
    // 1.250; integer points are printed as they are.
    std::string err;
    // Verdicts 0 to 3 exit with their own number. Verdicts 4 and 8 are reported as format errors
    // with 2, and points exit with 7. From 16 on, the part above 16 is the partial score and also
    // the exit code, so 21 gives 5.
    int exitCode;
};

void PrintTo(const ConsoleCase& c, std::ostream* os) { *os << c.title; }

class ConsoleVerdict : public ::testing::TestWithParam<ConsoleCase> {};

// These runs set no result file, so the report must go to standard error in full and standard
// output must stay empty.
TEST_P(ConsoleVerdict, ReportsLabelMessageAndExitCode) {
    const ConsoleCase& c = GetParam();
    ChildResult r = spine(c.args, c.env, c.files);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.exitCode, c.exitCode);
    EXPECT_EQ(r.out, "");
}

// Takes base by value, so the shared constant passed in stays unchanged. A key present in both
// maps ends up with the value from extra.
Env with(Env base, const Env& extra) {
    for (const auto& [key, value] : extra) base[key] = value;
    return base;
}

// Leftover text is checked for ok, points and partial verdicts but not for wrong answers or
// interactors. A verdict on inf or ans becomes FAIL with the stream's name, except that a verdict
// of 3 keeps its message as it is. Bytes 0x0b and 0x11 mark a group shown in parentheses; further
// items are joined to it without repeats, and unmatched markers are printed raw. The split literal
// "a\x0b" "b\x0b" "c" is needed because a hex escape would otherwise swallow the following b.
INSTANTIATE_TEST_SUITE_P(
    Verdicts, ConsoleVerdict,
    ::testing::Values(
        ConsoleCase{"ok", {"quit", "ouf", "0", "fine"}, checker, emptyOutput, "ok fine\n", 0},
        ConsoleCase{"wa", {"quit", "ouf", "1", "  bad\n"}, checker, emptyOutput, "wrong answer bad\n", 1},
        ConsoleCase{"pe", {"quit", "ouf", "2", "m"}, checker, emptyOutput, "wrong output format m\n", 2},
        ConsoleCase{"fail", {"quit", "ouf", "3", "m"}, checker, emptyOutput, "FAIL m\n", 3},
        ConsoleCase{"extra output", {"quit", "ouf", "4", "m"}, checker, emptyOutput, "wrong output format m\n", 2},
        ConsoleCase{"points", {"quit", "ouf", "5", "m"}, checker, emptyOutput, "points m\n", 7},
        ConsoleCase{"unexpected eof on ouf", {"quit", "ouf", "8", "m"}, checker, emptyOutput,
                    "wrong output format m\n", 2},
        ConsoleCase{"pc 0", {"quit", "ouf", "16", "m"}, checker, emptyOutput, "partially correct (0) m\n", 0},
        ConsoleCase{"pc 5", {"quit", "ouf", "21", "m"}, checker, emptyOutput, "partially correct (5) m\n", 5},
        ConsoleCase{"not a verdict", {"quit", "ouf", "6", "m"}, checker, emptyOutput, "FAIL What is the code ???\n",
                    3},
        ConsoleCase{"negative verdict", {"quit", "ouf", "-1", "m"}, checker, emptyOutput,
                    "FAIL What is the code ???\n", 3},
        ConsoleCase{"extra data after the answer", {"quit", "ouf", "0", "m"}, checker, {{"out.txt", " 1 \n"}},
                    "wrong output format Extra information in the output file\n", 2},
        ConsoleCase{"only blanks after the answer", {"quit", "ouf", "0", "m"}, checker, {{"out.txt", " \r\n\t\n"}},
                    "ok m\n", 0},
        ConsoleCase{"extra data before points", {"quitp-double", "0.5", "p"}, checker, {{"out.txt", "x"}},
                    "wrong output format Extra information in the output file\n", 2},
        ConsoleCase{"extra data before partial", {"quit", "ouf", "17", "m"}, checker, {{"out.txt", "x"}},
                    "wrong output format Extra information in the output file\n", 2},
        ConsoleCase{"extra data not checked for wa", {"quit", "ouf", "1", "m"}, checker, {{"out.txt", "x"}},
                    "wrong answer m\n", 1},
        ConsoleCase{"interactor skips the extra data check", {"quit", "ouf", "0", "m"},
                    {{"VARDEX_MODE", "interactor"}, {"VARDEX_OUF", "out.txt"}}, {{"out.txt", "x"}}, "ok m\n", 0},
        ConsoleCase{"read one token, more follows", {"read-then-ok"}, checker, {{"out.txt", "a b"}},
                    "wrong output format Extra information in the output file\n", 2},
        ConsoleCase{"read the only token", {"read-then-ok"}, checker, {{"out.txt", "a\n"}}, "ok one token read\n", 0},
        ConsoleCase{"wa on inf is a failure naming it", {"quit", "inf", "1", "m"},
                    {{"VARDEX_MODE", "checker"}, {"VARDEX_INF", "in.txt"}}, {{"in.txt", ""}}, "FAIL m (in.txt)\n", 3},
        ConsoleCase{"ok on ans is a failure naming it", {"quit", "ans", "0", "m"},
                    {{"VARDEX_MODE", "checker"}, {"VARDEX_ANS", "ans.txt"}}, {{"ans.txt", ""}},
                    "FAIL m (ans.txt)\n", 3},
        ConsoleCase{"unexpected eof on ans", {"quit", "ans", "8", "m"},
                    {{"VARDEX_MODE", "checker"}, {"VARDEX_ANS", "ans.txt"}}, {{"ans.txt", ""}},
                    "FAIL m (ans.txt)\n", 3},
        ConsoleCase{"fail on inf keeps its message", {"quit", "inf", "3", "m"},
                    {{"VARDEX_MODE", "checker"}, {"VARDEX_INF", "in.txt"}}, {{"in.txt", ""}}, "FAIL m\n", 3},
        ConsoleCase{"generator global wa", {"global-quit", "1", "M"}, {{"VARDEX_MODE", "generator"}}, {},
                    "FAIL M ()\n", 3},
        ConsoleCase{"validator global ok", {"global-quit", "0", "M"}, {{"VARDEX_MODE", "validator"}}, {},
                    "FAIL M ()\n", 3},
        ConsoleCase{"framework failure", {"fail", "random_t::next(int n): n must be positive"},
                    {{"VARDEX_MODE", "generator"}}, {}, "FAIL random_t::next(int n): n must be positive\n", 3},
        ConsoleCase{"failure with a percent sign", {"fail", "100% %s %d"}, {{"VARDEX_MODE", "generator"}}, {},
                    "FAIL 100% %s %d\n", 3},
        ConsoleCase{"quitf", {"quitf", "1", "x", "42"}, checker, emptyOutput, "wrong answer x=42\n", 1},
        ConsoleCase{"quitif", {"quitif", "2", "now"}, checker, emptyOutput, "wrong output format reported now\n", 2},
        ConsoleCase{"stream quitif on ans", {"stream-quitif", "ans"},
                    {{"VARDEX_MODE", "checker"}, {"VARDEX_ANS", "ans.txt"}}, {{"ans.txt", ""}},
                    "FAIL reported 5 (ans.txt)\n", 3},
        ConsoleCase{"ensuref on ouf", {"ensuref", "ouf"}, checker, emptyOutput, "wrong answer broken rule\n", 1},
        ConsoleCase{"ensuref on inf", {"ensuref", "inf"}, {{"VARDEX_MODE", "checker"}, {"VARDEX_INF", "in.txt"}},
                    {{"in.txt", ""}}, "FAIL broken rule (in.txt)\n", 3},
        ConsoleCase{"ensure on ouf", {"ensure", "ouf"}, checker, emptyOutput, "wrong answer broken\n", 1},
        ConsoleCase{"quitp double", {"quitp-double", "0.5", "half"}, checker, emptyOutput, "points 0.50 half\n", 7},
        ConsoleCase{"quitp double, no message", {"quitp-double", "2", ""}, checker, emptyOutput, "points 2.0\n", 7},
        ConsoleCase{"quitp null message", {"quitp-null", "1.25"}, checker, emptyOutput, "points 1.250\n", 7},
        ConsoleCase{"quitp float", {"quitp-float", "0.25", "f"}, checker, emptyOutput, "points 0.250 f\n", 7},
        ConsoleCase{"quitp long double", {"quitp-long-double", "3", "l"}, checker, emptyOutput, "points 3.0 l\n", 7},
        ConsoleCase{"quitp int", {"quitp-int", "2", "two"}, checker, emptyOutput, "points 2 two\n", 7},
        ConsoleCase{"test case on wa", {"quit", "ouf", "1", "M"}, with(checker, {{"VARDEX_TESTCASE", "3"}}),
                    emptyOutput, "wrong answer M (test case 3)\n", 1},
        ConsoleCase{"one test case on ok", {"quit", "ouf", "0", "M"}, with(checker, {{"VARDEX_TESTCASE", "1"}}),
                    emptyOutput, "ok M (1 test case)\n", 0},
        ConsoleCase{"zero test cases on ok", {"quit", "ouf", "0", "M"}, with(checker, {{"VARDEX_TESTCASE", "0"}}),
                    emptyOutput, "ok M (0 test cases)\n", 0},
        ConsoleCase{"negative test cases on ok", {"quit", "ouf", "0", "M"},
                    with(checker, {{"VARDEX_TESTCASE", "-2"}}), emptyOutput, "ok M (-2 test cases)\n", 0},
        ConsoleCase{"empty ok message with a test case", {"quit", "ouf", "0", ""},
                    with(checker, {{"VARDEX_TESTCASE", "2"}}), emptyOutput, "ok  (2 test cases)\n", 0},
        ConsoleCase{"unset test case", {"unset-test-case"}, with(checker, {{"VARDEX_TESTCASE", "2"}}), emptyOutput,
                    "wrong answer no group\n", 1},
        ConsoleCase{"test case and stream name share the group", {"quit", "inf", "1", "M"},
                    {{"VARDEX_MODE", "checker"}, {"VARDEX_INF", "in.txt"}, {"VARDEX_TESTCASE", "4"}},
                    {{"in.txt", ""}}, "FAIL M (test case 4, in.txt)\n", 3},
        ConsoleCase{"existing group is extended", {"quit", "ouf", "1", "M \\x0bdetail\\x11 end"},
                    with(checker, {{"VARDEX_TESTCASE", "7"}}), emptyOutput, "wrong answer M (detail, test case 7) end\n",
                    1},
        ConsoleCase{"item already in the group is not repeated", {"quit", "ouf", "1", "M \\x0btest case 7\\x11"},
                    with(checker, {{"VARDEX_TESTCASE", "7"}}), emptyOutput, "wrong answer M (test case 7)\n", 1},
        ConsoleCase{"two open markers keep every marker", {"quit", "ouf", "1", "a\\x0bb\\x0bc"}, checker,
                    emptyOutput, "wrong answer a\x0b" "b\x0b" "c\n", 1},
        ConsoleCase{"expected string with prefix", {"expected-string", "10", "20"}, checker, emptyOutput,
                    "wrong answer line 3: expected '10', but found '20'\n", 1},
        ConsoleCase{"expected c string", {"expected-cstring"}, checker, emptyOutput,
                    "wrong answer expected 'a', but found 'b'\n", 1},
        ConsoleCase{"expected double", {"expected-double", "10", "20"}, checker, emptyOutput,
                    "wrong answer expected '10.0', but found '20.0'\n", 1},
        ConsoleCase{"expected float with prefix", {"expected-float"}, checker, emptyOutput,
                    "wrong answer value x: expected '1.50', but found '2.250'\n", 1},
        ConsoleCase{"expected long double", {"expected-long-double"}, checker, emptyOutput,
                    "wrong answer expected '0.50', but found '1.0'\n", 1},
        ConsoleCase{"expected long values are shortened", {"expected-string", "*70", "b"}, checker, emptyOutput,
                    "wrong answer line 3: expected '" + std::string(30, 'a') + "..." + std::string(31, 'a') +
                        "', but found 'b'\n",
                    1},
        ConsoleCase{"formatting re-entered", {"format-reentry"}, {{"VARDEX_MODE", "generator"}}, {},
                    "FAIL FMT_TO_RESULT::__vardex_format_buffer_usage_count != 0\n", 3}),
    CaseTitle());

// Fixes the boundary: a message of 32000 characters is still allowed, so the comparison against
// the limit must not include equality.
TEST(MessageLimit, MessageOfExactlyTheLimitPassesUnchanged) {
    ChildResult r = spine({"quit", "ouf", "1", "*32000"}, checker, emptyOutput);
    EXPECT_EQ(r.err, "wrong answer " + std::string(32000, 'a') + "\n");
}

// The warning counts towards the limit: 56 characters of warning and 31944 of message make exactly
// 32000. The label "wrong answer " is outside the count.
TEST(MessageLimit, LongerMessageIsCutBehindTheWarning) {
    const std::string warning = "message length exceeds 32000, the message is truncated: ";
    // Guards the arithmetic of the expected string. If the warning's wording changes, this stops
    // the test with a clear reason instead of a mismatch between two very long strings.
    ASSERT_EQ(warning.size(), 56u);
    ChildResult r = spine({"quit", "ouf", "1", "*32001"}, checker, emptyOutput);
    EXPECT_EQ(r.err, "wrong answer " + warning + std::string(31944, 'a') + "\n");
    EXPECT_EQ(r.exitCode, 1);
}

// A message on inf passes the limit twice. The first cut yields 32000 characters, and adding the
// name group makes it too long again. The second cut keeps 31944 characters, of which 56 are the
// first warning, leaving 31888 letters. The group stood at the end, so it is lost.
TEST(MessageLimit, MessageOnInputIsCutTwiceAndLosesTheNameGroup) {
    const std::string warning = "message length exceeds 32000, the message is truncated: ";
    ChildResult r = spine({"quit", "inf", "1", "*40000"}, {{"VARDEX_MODE", "checker"}, {"VARDEX_INF", "in.txt"}},
                          {{"in.txt", ""}});
    EXPECT_EQ(r.err, "FAIL " + warning + warning + std::string(31888, 'a') + "\n");
    EXPECT_EQ(r.exitCode, 3);
}

// With a limit of 5 the warning alone is already longer, so no room is left to compute a cut. The
// ten characters then follow the warning whole, and the result is longer than the limit.
TEST(MessageLimit, LimitShorterThanTheWarningKeepsTheWholeMessage) {
    ChildResult r = spine({"quit", "ouf", "1", "0123456789"}, with(checker, {{"VARDEX_MAXLEN", "5"}}), emptyOutput);
    EXPECT_EQ(r.err, "wrong answer message length exceeds 5, the message is truncated: 0123456789\n");
}

// Reads from standard input, so the stream is named stdin. The items in the parentheses have a
// fixed order: test case, stream, line.
TEST(Validator, FormatErrorNamesTestCaseStreamAndLine) {
    std::string input;
    for (int i = 0; i < 6; i++) input += "a\n";
    input += "x\n";
    ChildRun run;
    run.args = {"validate-lines"};
    run.env = {{"VARDEX_TESTCASE", "2"}};
    run.input = input;
    ChildResult r = runChild(clientPath("spine_client"), run);
    EXPECT_EQ(r.err, "FAIL M (test case 2, stdin, line 7)\n");
    EXPECT_EQ(r.exitCode, 3);
}

struct ResultFileCase {
    std::string title;
    std::vector<std::string> args;
    // Chooses the XML form of the report by setting VARDEX_APPES; when false, the variable is left
    // out altogether.
    bool xml;
    // The exact bytes of the file. The plain form holds only the message, without label or line
    // feed, so there the outcome shows in the exit code alone. The XML form ends with a line feed.
    std::string content;
    int exitCode;
};

void PrintTo(const ResultFileCase& c, std::ostream* os) { *os << c.title; }

class ResultFile : public ::testing::TestWithParam<ResultFileCase> {};

// With a result file the console text is the same for each outcome and starts with an empty line.
// The exit code still carries the verdict, so both are checked together with the file.
TEST_P(ResultFile, HoldsTheReportAndTheConsoleOnlyPointsToIt) {
    const ResultFileCase& c = GetParam();
    Env env = with(checker, {{"VARDEX_RESULT", "result.txt"}});
    if (c.xml) env["VARDEX_APPES"] = "1";
    ChildResult r = spine(c.args, env, emptyOutput);
    EXPECT_EQ(r.file("result.txt"), c.content);
    EXPECT_EQ(r.err, "\nSee file to check exit message\n");
    EXPECT_EQ(r.exitCode, c.exitCode);
}

// The root element follows on the same line, without a line feed. The encoding is a single-byte
// one, and the cases expect the byte 0xc3 to be written unchanged instead of as UTF-8.
const std::string xmlHeader = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>";

// XML turns the four special characters into entities and the control bytes 0x01 and 0x1f into
// dots, while 0x7f stays. Complete groups become brackets first; only stray markers are left to
// turn into dots. Points need a score: verdict 5 without one exits with 7 in the plain form, but
// in XML it becomes a failure with code 3. Integer points 2 appear as 2.0 in the attribute and as
// 2 in the text. The pctype is the verdict minus 16, so 21 gives 5.
INSTANTIATE_TEST_SUITE_P(
    Forms, ResultFile,
    ::testing::Values(
        ResultFileCase{"plain", {"quit", "ouf", "1", "bad value"}, false, "bad value", 1},
        ResultFileCase{"plain points without a score", {"quit", "ouf", "5", "m"}, false, "m", 7},
        ResultFileCase{"plain keeps bytes", {"quit", "ouf", "1", "a<&\\x01\\xc3"}, false, "a<&\x01\xc3", 1},
        ResultFileCase{"xml ok", {"quit", "ouf", "0", "fine"}, true,
                       xmlHeader + "<result outcome = \"accepted\">fine</result>\n", 0},
        ResultFileCase{"xml wa", {"quit", "ouf", "1", "bad"}, true,
                       xmlHeader + "<result outcome = \"wrong-answer\">bad</result>\n", 1},
        ResultFileCase{"xml pe", {"quit", "ouf", "2", "bad"}, true,
                       xmlHeader + "<result outcome = \"presentation-error\">bad</result>\n", 2},
        ResultFileCase{"xml unexpected eof", {"quit", "ouf", "8", "bad"}, true,
                       xmlHeader + "<result outcome = \"presentation-error\">bad</result>\n", 2},
        ResultFileCase{"xml extra output", {"quit", "ouf", "4", "bad"}, true,
                       xmlHeader + "<result outcome = \"presentation-error\">bad</result>\n", 2},
        ResultFileCase{"xml fail", {"quit", "ouf", "3", "bad"}, true,
                       xmlHeader + "<result outcome = \"fail\">bad</result>\n", 3},
        ResultFileCase{"xml partial", {"quit", "ouf", "21", "part"}, true,
                       xmlHeader + "<result outcome = \"partially-correct\" pctype = \"5\">part</result>\n", 5},
        ResultFileCase{"xml points", {"quitp-double", "0.5", "half"}, true,
                       xmlHeader + "<result outcome = \"points\" points = \"0.50\">0.50 half</result>\n", 7},
        ResultFileCase{"xml int points", {"quitp-int", "2", "two"}, true,
                       xmlHeader + "<result outcome = \"points\" points = \"2.0\">2 two</result>\n", 7},
        ResultFileCase{"xml points without a score", {"quit", "ouf", "5", "m"}, true,
                       xmlHeader + "<result outcome = \"fail\">Expected points, but infinity found</result>\n", 3},
        ResultFileCase{"xml escapes", {"quit", "ouf", "1", "a&b<c>d\"e\\x01\\x1f\\xc3\\x7f"}, true,
                       xmlHeader + "<result outcome = \"wrong-answer\">a&amp;b&lt;c&gt;d&quot;e..\xc3\x7f</result>\n",
                       1},
        ResultFileCase{"xml group shown in brackets", {"quit", "ouf", "1", "m \\x0bx\\x11"}, true,
                       xmlHeader + "<result outcome = \"wrong-answer\">m (x)</result>\n", 1},
        ResultFileCase{"xml stray markers become dots", {"quit", "ouf", "1", "a\\x0bb\\x0bc"}, true,
                       xmlHeader + "<result outcome = \"wrong-answer\">a.b.c</result>\n", 1}),
    CaseTitle());

// Covers a path that cannot be opened and a Linux device that opens but refuses the data. In both
// cases the original wrong answer is replaced by a failure on the console, because the file could
// not carry it.
TEST(ResultFile, UnwritableResultFileIsReportedOnTheConsole) {
    for (const std::string& path : {std::string("missing/result.txt"), std::string("/dev/full")}) {
        SCOPED_TRACE(path);
        ChildResult r = spine({"quit", "ouf", "1", "bad"}, with(checker, {{"VARDEX_RESULT", path}}), emptyOutput);
        EXPECT_EQ(r.err, "FAIL Can not write to the result file\n");
        EXPECT_EQ(r.exitCode, 3);
    }
}

// The old content is longer than the new one on purpose: writing over it without truncating would
// leave its tail behind "ok".
TEST(ResultFile, IsRewrittenFromScratch) {
    ChildResult r = spine({"quit", "ouf", "0", "ok"}, with(checker, {{"VARDEX_RESULT", "result.txt"}}),
                          {{"out.txt", ""}, {"result.txt", "old content that is longer"}});
    EXPECT_EQ(r.file("result.txt"), "ok");
}

// The client ends without a verdict and the guard reports it during exit. The guard's own failure
// also ends the process, so the exact comparison makes sure that this does not set off a second
// report.
TEST(ExitGuard, CheckerWithoutVerdictFailsOnce) {
    ChildResult r = spine({}, checker, emptyOutput);
    EXPECT_EQ(r.err, "FAIL Checker must end with quit or quitf call.\n");
    EXPECT_EQ(r.exitCode, 3);
}

// A failure raised by the guard takes the same route as an ordinary verdict: the message goes to
// the file without its label, and the console only points there.
TEST(ExitGuard, CheckerFailureGoesToTheResultFile) {
    ChildResult r = spine({}, with(checker, {{"VARDEX_RESULT", "result.txt"}}), emptyOutput);
    EXPECT_EQ(r.file("result.txt"), "Checker must end with quit or quitf call.");
    EXPECT_EQ(r.err, "\nSee file to check exit message\n");
    EXPECT_EQ(r.exitCode, 3);
}

// A direct exit call skips the rest of main but not the exit handling, so the requested code 0
// must be replaced by 3.
TEST(ExitGuard, CheckerCallingExitDirectlyIsCaught) {
    ChildResult r = spine({"exit", "0"}, checker, emptyOutput);
    EXPECT_EQ(r.err, "FAIL Checker must end with quit or quitf call.\n");
    EXPECT_EQ(r.exitCode, 3);
}

// A validator that stops early could accept input with unread data at its end, so leaving out
// readEof is a failure even when nothing was read.
TEST(ExitGuard, ValidatorWithoutReadEofFails) {
    ChildResult r = spine({}, {{"VARDEX_MODE", "validator"}});
    EXPECT_EQ(r.err, "FAIL Validator must end with readEof call.\n");
    EXPECT_EQ(r.exitCode, 3);
}

// The counterpart of the test above: reading the end of an empty input satisfies the guard, and a
// valid input produces no message.
TEST(ExitGuard, ValidatorWithReadEofPasses) {
    ChildResult r = spine({"read-eof"}, {{"VARDEX_MODE", "validator"}, {"VARDEX_INF", "in.txt"}}, {{"in.txt", ""}});
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exitCode, 0);
}

// Checkers and validators are the two modes with a rule to enforce at exit, so those are run with
// the guard disabled. Generators and interactors have none, and may end without any closing call
// while the guard is left as it is.
TEST(ExitGuard, DisabledGuardAndOtherModesCheckNothing) {
    for (const Env& env : {with(checker, {}), Env{{"VARDEX_MODE", "validator"}}}) {
        ChildResult r = spine({"disable-guard"}, env, emptyOutput);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.exitCode, 0);
    }
    for (const char* mode : {"generator", "interactor"}) {
        ChildResult r = spine({}, {{"VARDEX_MODE", mode}});
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.exitCode, 0);
    }
}

// One child prints all the helper results, so a single wrong line fails the comparison and the
// difference between the two texts shows which one.
TEST(Helpers, ProduceTheFrameworkTexts) {
    ChildResult r = spine({"helpers"}, {{"VARDEX_MODE", "generator"}});
    // Stops before the long comparison when the child failed, and shows its error text as the
    // likely cause.
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Numbers with at least seven trailing zeros are shortened, so 120000000 becomes 12*10^7 while
    // 3000000 stays. split keeps empty parts and tokenize drops them, unless the separator set is
    // empty: then each returns its input as one part. part leaves 64 characters alone and shows 65
    // as the first 30, three dots and the last 31. trim keeps vertical tabs and form feeds. The
    // bare exit mapping gives 4 for verdict 4, although quitting with it on the output ends with
    // 2.
    const std::string expected =
        "vtos(INT_MIN)=-2147483648\n"
        "vtos(0)=0\n"
        "vtos(ULLONG_MAX)=18446744073709551615\n"
        "vtos(LLONG_MIN)=-9223372036854775808\n"
        "vtos(0.1)=0.1\n"
        "vtos(2.5)=2.5\n"
        "vtos(1234567.0)=1.23457e+06\n"
        "vtos(1e20)=1e+20\n"
        "human(10000000)=10^7\n"
        "human(1000000)=1000000\n"
        "human(-10000000)=-10^7\n"
        "human(10^19u)=10^19\n"
        "human(1000000000)=10^9\n"
        "human(-2000000000)=-2*10^9\n"
        "human(3000000)=3000000\n"
        "human(120000000)=12*10^7\n"
        "human(0)=0\n"
        "human(LLONG_MIN)=-9223372036854775808\n"
        "zeros(3)=3.0\n"
        "zeros(0.1)=0.10\n"
        "zeros(1.25)=1.250\n"
        "split(a,,b)=3:[a][][b]\n"
        "tokenize(a,,b)=2:[a][b]\n"
        "split(,)=2:[][]\n"
        "tokenize(,)=0:\n"
        "split('')=1:[]\n"
        "tokenize('')=0:\n"
        "split(a;b,c|;,)=3:[a][b][c]\n"
        "tokenize(;a;;b,|;,)=2:[a][b]\n"
        "split(ab|'')=1:[a,b]\n"
        "split(''|'')=1:[]\n"
        "tokenize(''|'')=1:[]\n"
        "trim=[a b]\n"
        "trim(blanks)=[]\n"
        "trim(vt ff)=[\x0b x \x0c]\n"
        "part(64)=" + std::string(64, 'x') + "\n"
        "part(65)=ABCDEFGHIJKLMNOPQRSTUVWXYZABCD...IJKLMNOPQRSTUVWXYZABCDEFGHIJKLM\n"
        "format(string)=7-x\n"
        "format(cut)=16777215\n"
        "exit(-1)=3\nexit(0)=0\nexit(1)=1\nexit(2)=2\nexit(3)=3\nexit(4)=4\nexit(5)=7\nexit(6)=3\nexit(7)=3\n"
        "exit(8)=2\nexit(9)=3\nexit(15)=3\nexit(16)=0\nexit(17)=1\nexit(23)=7\n";
    EXPECT_EQ(r.out, expected);
}

// Blanks stand only between the items, with none before the line feed. The text "tail" has no line
// feed, so the last output must reach standard output without one.
TEST(Helpers, PrintersWriteBlankSeparatedLines) {
    ChildResult r = spine({"println"}, {{"VARDEX_MODE", "generator"}});
    EXPECT_EQ(r.out, "a b\n1 2.5 x\n3 1 2\n\ntail");
    EXPECT_EQ(r.exitCode, 0);
}

// A stream that was never opened counts as being at its end instead of failing. For the blank
// string, seekEof is called before eof and skips the blanks, which is why eof is then true as
// well. For the other string seekEof finds data and must leave it in place, so the next token is
// still x.
TEST(Streams, UnopenedAndStringStreamsTestBlanksAndEnd) {
    ChildResult r = spine({"stream-state"}, {{"VARDEX_MODE", "generator"}});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out,
              "unopened.eof=1\n"
              "unopened.seekEof=1\n"
              "unopened.opened=0\n"
              "limits=134217728 33554432 32000 2147483647 -1 0\n"
              "blanks.seekEof=1\n"
              "blanks.eof=1\n"
              "data.seekEof=0\n"
              "data.next=x\n"
              "based.name=based on \n");
}

}  // namespace
