// Checker and interactor registration as a judging system sees it: argument
// counts, the result file switch, the help text, the interactor's test output
// and startTest.
#include <gtest/gtest.h>

#include "cases.h"
#include "child.h"

namespace {

using Env = std::map<std::string, std::string>;
using Files = std::map<std::string, std::string>;

// The one non-empty file holds a count and its numbers, 3 and then 1 2 3, which the relay tests
// below turn into the sum 6. The other two exist but are empty, which is enough for registration
// to accept them.
const Files threeFiles = {{"in.txt", "3\n1 2 3\n"}, {"out.txt", ""}, {"ans.txt", ""}};

// Runs modes_client once with the given arguments, files and standard input, and hands back what
// the child process left behind. The defaults cover a plain registration; tests that need a
// particular behaviour pass it through `extra` as VARDEX_ACTION.
ChildResult runModes(const std::string& role, const std::vector<std::string>& args, const Env& extra = {},
                     const Files& files = threeFiles, const std::string& input = "") {
    ChildRun run;
    run.args = args;
    run.env = extra;
    // Set after `extra` has been copied in, so the role argument wins even if `extra` carries the
    // same key.
    run.env["VARDEX_ROLE"] = role;
    run.files = files;
    run.input = input;
    return runChild(clientPath("modes_client"), run);
}

// Carries no line end, because two refusals are built from it: a bad switch appends just a
// newline, a bad argument count puts helpHint in between.
const std::string checkerUsage =
    "FAIL Program must be run with the following arguments: "
    "<input-file> <output-file> <answer-file> [<report-file> [<-appes>]]";
const std::string interactorUsage =
    "FAIL Program must be run with the following arguments: "
    "<input-file> <output-file> [<answer-file> [<report-file> [<-appes>]]]";
// Expected after a wrong argument count from the checker and interactor roles, but not after an
// unknown switch, and not from the vardex role at all.
const std::string helpHint = "\nUse \"--help\" to get help information";
const std::string xmlHeader = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>";
// With a result file in use, this is the whole of standard error: the verdict and message go to
// the file and the console merely points there. It begins with a newline, which the exact
// comparison needs.
const std::string seeFile = "\nSee file to check exit message\n";

// One registration: what the console shows, the exit code, and the result
// file (absent when `result` is empty).
struct RegistrationCase {
    std::string title;
    std::string role;
    std::vector<std::string> args;
    // Compared with the whole of standard error, so it must include the final newline.
    std::string err;
    int exitCode;
    // Expected content of result.txt, byte for byte. Empty means the file must not exist, so a run
    // that leaves an empty result.txt behind fails the case.
    std::string result;
};

// GoogleTest finds this overload by argument-dependent lookup and names the case by its title;
// without it a failing parameter would be printed as raw bytes.
void PrintTo(const RegistrationCase& c, std::ostream* os) { *os << c.title; }

class Registration : public ::testing::TestWithParam<RegistrationCase> {};

// One body serves the checker, vardex and interactor tables below. No VARDEX_ACTION is set here,
// so a case differs from its neighbours by role and arguments alone.
TEST_P(Registration, ChoosesTheResultFileOrRefusesTheArguments) {
    const RegistrationCase& c = GetParam();
    ChildResult r = runModes(c.role, c.args);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.exitCode, c.exitCode);
    // Checks existence apart from content, since comparing content alone might not tell a missing
    // file from an empty one.
    EXPECT_EQ(r.hasFile("result.txt"), !c.result.empty());
    EXPECT_EQ(r.file("result.txt"), c.result);
}

// The XML form ends in a newline, while the plain result file holds the bare word "registered"
// without one.
const std::string xmlRegistered = xmlHeader + "<result outcome = \"accepted\">registered</result>\n";

// Three to five arguments are accepted in number; 0, 2 and 6 are refused with the help hint. A
// fifth argument must be -appes or -APPES exactly, so the mixed-case -Appes is refused, without
// the hint and without creating result.txt. A missing output file is the contestant's format error
// (exit code 2), whereas a missing answer file is a failure (3).
INSTANTIATE_TEST_SUITE_P(
    Checker, Registration,
    ::testing::Values(
        RegistrationCase{"three files", "checker", {"in.txt", "out.txt", "ans.txt"}, "ok registered\n", 0, ""},
        RegistrationCase{"plain result file", "checker", {"in.txt", "out.txt", "ans.txt", "result.txt"}, seeFile, 0,
                         "registered"},
        RegistrationCase{"xml result file", "checker", {"in.txt", "out.txt", "ans.txt", "result.txt", "-appes"},
                         seeFile, 0, xmlRegistered},
        RegistrationCase{"xml switch in capitals", "checker",
                         {"in.txt", "out.txt", "ans.txt", "result.txt", "-APPES"}, seeFile, 0, xmlRegistered},
        RegistrationCase{"other switch", "checker", {"in.txt", "out.txt", "ans.txt", "result.txt", "-Appes"},
                         checkerUsage + "\n", 3, ""},
        RegistrationCase{"no arguments", "checker", {}, checkerUsage + helpHint + "\n", 3, ""},
        RegistrationCase{"two files", "checker", {"in.txt", "out.txt"}, checkerUsage + helpHint + "\n", 3, ""},
        RegistrationCase{"six arguments", "checker",
                         {"in.txt", "out.txt", "ans.txt", "result.txt", "-appes", "x"}, checkerUsage + helpHint + "\n",
                         3, ""},
        RegistrationCase{"help elsewhere is a file name", "checker", {"in.txt", "--help", "ans.txt"},
                         "wrong output format Output file not found: \"--help\"\n", 2, ""},
        RegistrationCase{"missing output reported in the result file", "checker",
                         {"in.txt", "missing.txt", "ans.txt", "result.txt"}, seeFile, 2,
                         "Output file not found: \"missing.txt\""},
        RegistrationCase{"missing answer", "checker", {"in.txt", "out.txt", "missing.txt"},
                         "FAIL Answer file not found: \"missing.txt\"\n", 3, ""}),
    CaseTitle());

// The same rules reached through the vardex role, with one difference to keep: a wrong number of
// names gives the bare usage text without the help hint, just as an unknown switch does.
INSTANTIATE_TEST_SUITE_P(
    RegisterVardex, Registration,
    ::testing::Values(
        RegistrationCase{"three names", "vardex", {"in.txt", "out.txt", "ans.txt"}, "ok registered\n", 0, ""},
        RegistrationCase{"plain result file", "vardex", {"in.txt", "out.txt", "ans.txt", "result.txt"}, seeFile, 0,
                         "registered"},
        RegistrationCase{"xml result file", "vardex", {"in.txt", "out.txt", "ans.txt", "result.txt", "-appes"},
                         seeFile, 0, xmlRegistered},
        RegistrationCase{"other switch", "vardex", {"in.txt", "out.txt", "ans.txt", "result.txt", "-x"},
                         checkerUsage + "\n", 3, ""},
        RegistrationCase{"no names", "vardex", {}, checkerUsage + "\n", 3, ""},
        RegistrationCase{"two names", "vardex", {"in.txt", "out.txt"}, checkerUsage + "\n", 3, ""},
        RegistrationCase{"six names", "vardex", {"in.txt", "out.txt", "ans.txt", "result.txt", "-appes", "x"},
                         checkerUsage + "\n", 3, ""}),
    CaseTitle());

// Here the answer file is optional, so two arguments suffice and one is refused. The second
// argument is a file to be written: 'missing/tout.txt' lies in a directory the run does not
// provide, so creating it fails with exit code 3. That message follows the usual route, to the
// console with two arguments and to result.txt with four.
INSTANTIATE_TEST_SUITE_P(
    Interactor, Registration,
    ::testing::Values(
        RegistrationCase{"input and test output", "interactor", {"in.txt", "tout.txt"}, "ok registered\n", 0, ""},
        RegistrationCase{"with answer", "interactor", {"in.txt", "tout.txt", "ans.txt"}, "ok registered\n", 0, ""},
        RegistrationCase{"plain result file", "interactor", {"in.txt", "tout.txt", "ans.txt", "result.txt"}, seeFile,
                         0, "registered"},
        RegistrationCase{"xml result file", "interactor",
                         {"in.txt", "tout.txt", "ans.txt", "result.txt", "-APPES"}, seeFile, 0, xmlRegistered},
        RegistrationCase{"other switch", "interactor", {"in.txt", "tout.txt", "ans.txt", "result.txt", "appes"},
                         interactorUsage + "\n", 3, ""},
        RegistrationCase{"input only", "interactor", {"in.txt"}, interactorUsage + helpHint + "\n", 3, ""},
        RegistrationCase{"six arguments", "interactor", {"in.txt", "tout.txt", "ans.txt", "result.txt", "-appes", "x"},
                         interactorUsage + helpHint + "\n", 3, ""},
        RegistrationCase{"test output cannot be created", "interactor", {"in.txt", "missing/tout.txt"},
                         "FAIL Can not write to the test-output-file 'missing/tout.txt'\n", 3, ""},
        RegistrationCase{"test output failure goes to the result file", "interactor",
                         {"in.txt", "missing/tout.txt", "ans.txt", "result.txt"}, seeFile, 3,
                         "Can not write to the test-output-file 'missing/tout.txt'"},
        RegistrationCase{"missing answer", "interactor", {"in.txt", "tout.txt", "missing.txt"},
                         "FAIL Answer file not found: \"missing.txt\"\n", 3, ""}),
    CaseTitle());

// Can share the suite name with the parameterized tests because those are registered under a
// prefix, such as Checker/Registration, and so do not mix fixture classes in one suite.
TEST(Registration, BindsTheStreamsOfEachMode) {
    ChildResult checker = runModes("checker", {"in.txt", "out.txt", "ans.txt"}, {{"VARDEX_ACTION", "streams"}});
    EXPECT_EQ(checker.out, "in.txt opened=1 mode=0\nout.txt opened=1 mode=1\nans.txt opened=1 mode=2\n");
    ChildResult vardex = runModes("vardex", {"in.txt", "out.txt", "ans.txt"}, {{"VARDEX_ACTION", "streams"}});
    // Comparing with the checker's output ties both registrations together: files and modes must
    // match line by line.
    EXPECT_EQ(vardex.out, checker.out);

    // An interactor reads the contestant from standard input, hence stdin with mode=1 where a
    // checker shows out.txt. With two arguments the answer stream stays unopened; the later run
    // with ans.txt shows it bound with mode=2.
    ChildResult interactor = runModes("interactor", {"in.txt", "tout.txt"}, {{"VARDEX_ACTION", "streams"}});
    EXPECT_EQ(interactor.out,
              "in.txt opened=1 mode=0\nstdin opened=1 mode=1\nunopened answer stream opened=0 mode=0\n");
    // tout.txt is not among threeFiles, so its presence shows that the interactor itself created
    // it.
    EXPECT_TRUE(interactor.hasFile("tout.txt"));
    ChildResult withAnswer = runModes("interactor", {"in.txt", "tout.txt", "ans.txt"}, {{"VARDEX_ACTION", "streams"}});
    EXPECT_EQ(withAnswer.out, "in.txt opened=1 mode=0\nstdin opened=1 mode=1\nans.txt opened=1 mode=2\n");
}

const std::string checkerArguments = "<input-file> <output-file> <answer-file> [<report-file> [<-appes>]]";

// The help: banner, checker name, release notes (one "*) " line each), the
// program's own command line, and nothing after it; exit code 3 without any verdict.
void expectHelp(const std::string& err, const std::string& name, const std::string& arguments = checkerArguments) {
    // The fixed text on both sides of the release notes. Everything between head and tail is then
    // checked by shape, not wording, so notes may change without touching this test.
    const std::string head = "VARDEX 0.9.34-SNAPSHOT, home page: README.md of the vardex sources, "
                             "written and kept by the vardex developers\n"
                             "Checker name: \"" + name + "\"\n\nLatest features: \n";
    const std::string tail = "\nProgram must be run with the following arguments: \n    " + arguments + "\n\n";
    // Must stop the function on failure: with a shorter text the unsigned subtractions below would
    // wrap round and substr could throw.
    ASSERT_GE(err.size(), head.size() + tail.size());
    EXPECT_EQ(err.substr(0, head.size()), head);
    EXPECT_EQ(err.substr(err.size() - tail.size()), tail);
    const std::string notes = err.substr(head.size(), err.size() - head.size() - tail.size());
    ASSERT_FALSE(notes.empty());
    // The loop relies on this. If the last line had no newline, find would return npos, `end + 1`
    // would wrap to 0 and the loop would start over without end.
    ASSERT_EQ(notes.back(), '\n');
    std::size_t start = 0;
    int count = 0;
    while (start < notes.size()) {
        std::size_t end = notes.find('\n', start);
        std::string line = notes.substr(start, end - start);
        EXPECT_EQ(line.substr(0, 3), "*) ") << line;
        // More than three characters means the note has some text after its "*) " mark.
        EXPECT_GT(line.size(), 3u) << line;
        start = end + 1;
        count++;
    }
    EXPECT_GE(count, 10);
}

// The help alone: the exit-time guard does not add "Checker must end with
// quit or quitf call." after it.
TEST(Help, CheckerPrintsItAlone) {
    ChildResult r = runModes("checker", {"--help"});
    expectHelp(r.err, "untitled checker");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.exitCode, 3);
}

// Also passes a second argument: two would otherwise be a refused count, so this shows that --help
// in first place is handled before the count is checked.
TEST(Help, ShowsTheNameSetBeforeRegistration) {
    ChildResult r = runModes("checker", {"--help", "more"}, {{"VARDEX_NAME", "sum checker"}});
    expectHelp(r.err, "sum checker");
    EXPECT_EQ(r.exitCode, 3);
}

TEST(Help, InteractorAndRegisterVardexPrintTheirOwnCommandLines) {
    ChildResult interactor = runModes("interactor", {"--help"});
    expectHelp(interactor.err, "untitled checker",
               "<input-file> <output-file> [<answer-file> [<report-file> [<-appes>]]]");
    EXPECT_EQ(interactor.exitCode, 3);
    EXPECT_FALSE(interactor.hasFile("result.txt"));
    // Three names would be a valid count for this role, yet --help as the first one still prints
    // the help instead of being opened as a file.
    ChildResult vardex = runModes("vardex", {"--help", "out.txt", "ans.txt"});
    expectHelp(vardex.err, "untitled checker");
    EXPECT_EQ(vardex.exitCode, 3);
}

// A validator's help neither reads the input nor lets the guard ask for readEof.
TEST(Help, ValidatorPrintsItsOptions) {
    // Built by hand because the validator lives in numbers_client, while runModes starts
    // modes_client.
    ChildRun run;
    run.args = {"--help", "--testset", "t"};
    run.env["VARDEX_ROLE"] = "validator";
    run.input = "not a test\n";
    ChildResult r = runChild(clientPath("numbers_client"), run);
    expectHelp(r.err, "untitled checker", "[--testset testset] [--group group] [--testOverviewLogFileName fileName]");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.exitCode, 3);
}

// The relay action sends the test to standard output, reads one number back from standard input,
// stores it in tout.txt and compares it with the sum 1 + 2 + 3 = 6.
TEST(Interactor, RelaysTheTestAndRecordsTheAnswer) {
    ChildResult right = runModes("interactor", {"in.txt", "tout.txt"}, {{"VARDEX_ACTION", "relay"}}, threeFiles, "6\n");
    EXPECT_EQ(right.out, "3\n1 2 3 \n");
    EXPECT_EQ(right.file("tout.txt"), "6\n");
    EXPECT_EQ(right.err, "ok sum 6\n");
    EXPECT_EQ(right.exitCode, 0);

    // Data after the answer is not checked in an interactor.
    ChildResult extra = runModes("interactor", {"in.txt", "tout.txt"}, {{"VARDEX_ACTION", "relay"}}, threeFiles,
                                 "6 and more\n");
    EXPECT_EQ(extra.err, "ok sum 6\n");
    EXPECT_EQ(extra.exitCode, 0);

    // The number is recorded before the verdict is given, so tout.txt holds 7 even though the
    // answer is wrong.
    ChildResult wrong = runModes("interactor", {"in.txt", "tout.txt", "ans.txt", "result.txt", "-appes"},
                                 {{"VARDEX_ACTION", "relay"}}, threeFiles, "7\n");
    EXPECT_EQ(wrong.file("tout.txt"), "7\n");
    EXPECT_EQ(wrong.file("result.txt"), xmlHeader + "<result outcome = \"wrong-answer\">expected 6, found 7</result>\n");
    EXPECT_EQ(wrong.exitCode, 1);

    // No reply at all is charged to the contestant as a format error, exit code 2, not reported as
    // a failure of the interactor.
    ChildResult missing = runModes("interactor", {"in.txt", "tout.txt"}, {{"VARDEX_ACTION", "relay"}}, threeFiles, "");
    EXPECT_EQ(missing.err, "wrong output format Unexpected end of file - int64 expected\n");
    EXPECT_EQ(missing.exitCode, 2);
}

// The old content is longer than the new. Were tout.txt opened without truncation, "partial\n" (8
// characters) over "old content" (11) would leave "ent" at the end.
TEST(Interactor, TestOutputIsClosedWithTheVerdictOrAtTheEnd) {
    ChildResult verdict = runModes("interactor", {"in.txt", "tout.txt"}, {{"VARDEX_ACTION", "tout-wa"}},
                                   {{"in.txt", ""}, {"tout.txt", "old content"}});
    EXPECT_EQ(verdict.file("tout.txt"), "partial\n");
    EXPECT_EQ(verdict.err, "wrong answer bad\n");
    EXPECT_EQ(verdict.exitCode, 1);

    // Ends without any verdict: the data must still reach the file, and an interactor is allowed
    // to exit silently with code 0.
    ChildResult returned = runModes("interactor", {"in.txt", "tout.txt"}, {{"VARDEX_ACTION", "tout-return"}});
    EXPECT_EQ(returned.file("tout.txt"), "data\n");
    EXPECT_EQ(returned.err, "");
    EXPECT_EQ(returned.exitCode, 0);
}

// On Linux /dev/full can be opened but refuses every write for lack of space, so registration
// succeeds and the error shows up later. It must replace the wrong-answer verdict, since the
// recorded output is incomplete.
TEST(Interactor, FailedWritesToTheTestOutputAreReported) {
    ChildResult verdict = runModes("interactor", {"in.txt", "/dev/full"}, {{"VARDEX_ACTION", "tout-wa"}});
    EXPECT_EQ(verdict.err, "FAIL Can not write to the test-output-file '/dev/full'\n");
    EXPECT_EQ(verdict.exitCode, 3);

    ChildResult returned = runModes("interactor", {"in.txt", "/dev/full", "ans.txt", "result.txt"},
                                    {{"VARDEX_ACTION", "tout-return"}});
    EXPECT_EQ(returned.file("result.txt"), "Can not write to the test-output-file '/dev/full'");
    EXPECT_EQ(returned.err, seeFile);
    EXPECT_EQ(returned.exitCode, 3);
}

// Each test's text lands in a file named by its number, and nothing may reach the original
// standard output.
TEST(StartTest, RedirectsStandardOutputPerTest) {
    ChildResult r = runModes("none", {}, {{"VARDEX_ACTION", "tests"}}, {});
    EXPECT_EQ(r.file("7"), "test seven\n");
    EXPECT_EQ(r.file("8"), "test eight\n");
    EXPECT_EQ(r.file("9"), "test nine\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.exitCode, 0);

    // The entry 9/blocker makes 9 a directory, so a file of that name cannot be opened. Test 8,
    // written before it, must be complete all the same.
    ChildResult blocked = runModes("none", {}, {{"VARDEX_ACTION", "tests"}}, {{"9/blocker", ""}});
    EXPECT_EQ(blocked.file("8"), "test eight\n");
    EXPECT_EQ(blocked.err, "FAIL Unable to write file '9'\n");
    EXPECT_EQ(blocked.exitCode, 3);
}

}  // namespace
