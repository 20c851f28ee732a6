// The judge convention of the ICPC problem package format, selected with
// VARDEX_ICPC: a checker is run as `checker input answer feedback_dir < output`,
// a validator reads standard input; 42 accepts, 43 rejects, any other exit
// code is a failure of the judging programs; messages go to the feedback folder.
#include <gtest/gtest.h>

#include "cases.h"
#include "child.h"

namespace {

using Env = std::map<std::string, std::string>;
using Files = std::map<std::string, std::string>;

const Files checkerFiles = {{"in.txt", "5\n"}, {"ans.txt", "5\n"}, {"fb/.keep", ""}};
const std::vector<std::string> checkerArgs = {"in.txt", "ans.txt", "fb"};

ChildResult runIcpc(const std::string& role, const std::string& action, const std::vector<std::string>& args,
                    const std::string& input, const Files& files = checkerFiles) {
    ChildRun run;
    run.args = args;
    run.env = {{"VARDEX_ROLE", role}, {"VARDEX_ACTION", action}};
    run.files = files;
    run.input = input;
    return runChild(clientPath("icpc_client"), run);
}

struct IcpcCase {
    std::string title;
    std::string role;
    std::string action;
    std::string input;          // standard input: the output under test, or the test of a validator
    int exitCode;
    std::string judgeMessage;   // fb/judgemessage.txt; for a validator, the start of standard error
};

void PrintTo(const IcpcCase& c, std::ostream* os) { *os << c.title; }

class Convention : public ::testing::TestWithParam<IcpcCase> {};

TEST_P(Convention, ExitCodeAndJudgeMessage) {
    const IcpcCase& c = GetParam();
    ChildResult r = runIcpc(c.role, c.action, c.role == "validator" ? std::vector<std::string>{"--flag", "x"}
                                                                      : checkerArgs, c.input);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    if (c.role == "validator") {
        EXPECT_EQ(r.err.substr(0, c.judgeMessage.size()), c.judgeMessage);
        EXPECT_FALSE(r.hasFile("fb/judgemessage.txt"));
    } else {
        EXPECT_EQ(r.file("fb/judgemessage.txt"), c.judgeMessage);
        // The console shows the verdict as without the convention.
        EXPECT_EQ(r.err, c.judgeMessage + "\n");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Checker, Convention,
    ::testing::Values(
        IcpcCase{"accepted output", "checker", "read", "5\n", 42, "ok 5"},
        IcpcCase{"wrong answer", "checker", "read", "6\n", 43, "wrong answer expected 5, found 6"},
        IcpcCase{"malformed output", "checker", "read", "five\n", 43,
                 "wrong output format Expected integer, but \"five\" found"},
        IcpcCase{"output ends early", "checker", "read", "", 43,
                 "wrong output format Unexpected end of file - int32 expected"},
        IcpcCase{"extra output", "checker", "read", "5 7\n", 43,
                 "wrong output format Extra information in the output file"},
        IcpcCase{"verdict ok", "checker", "ok", "", 42, "ok verdict"},
        IcpcCase{"verdict wrong answer", "checker", "wa", "", 43, "wrong answer verdict"},
        IcpcCase{"verdict presentation error", "checker", "pe", "", 43, "wrong output format verdict"},
        // A failure of the checker must not pass for a verdict: the judge reports it as its own error.
        IcpcCase{"failure", "checker", "fail", "", 3, "FAIL verdict"},
        IcpcCase{"no verdict", "checker", "none", "", 3, "FAIL Checker must end with quit or quitf call."}),
    CaseTitle());

INSTANTIATE_TEST_SUITE_P(
    Validator, Convention,
    ::testing::Values(IcpcCase{"valid test", "validator", "read", "5\n", 42, ""},
                      IcpcCase{"value out of range", "validator", "read", "11\n", 43,
                               "FAIL Integer parameter [name=n] equals to 11, violates the range [1, 10]"},
                      IcpcCase{"missing line end", "validator", "read", "5", 43, "FAIL Expected EOLN"},
                      IcpcCase{"failure", "validator", "fail", "", 43, "FAIL verdict"},
                      IcpcCase{"no end of input read", "validator", "none", "5\n", 43,
                               "FAIL Validator must end with readEof call."}),
    CaseTitle());

TEST(Convention, ScoresGoToScoreFile) {
    ChildResult points = runIcpc("checker", "points", checkerArgs, "");
    EXPECT_EQ(points.exitCode, 42);
    EXPECT_EQ(points.file("fb/score.txt"), "2.50");
    EXPECT_EQ(points.file("fb/judgemessage.txt"), "points 2.50 of 3");

    ChildResult partial = runIcpc("checker", "pc", checkerArgs, "");
    EXPECT_EQ(partial.exitCode, 42);
    EXPECT_EQ(partial.file("fb/score.txt"), "3");
    EXPECT_EQ(partial.file("fb/judgemessage.txt"), "partially correct (3) verdict");

    ChildResult plain = runIcpc("checker", "ok", checkerArgs, "");
    EXPECT_FALSE(plain.hasFile("fb/score.txt"));
}

TEST(Convention, CommandLineFaultsAreFailures) {
    ChildResult usage = runIcpc("checker", "ok", {"in.txt", "ans.txt"}, "");
    EXPECT_EQ(usage.exitCode, 3);
    EXPECT_EQ(usage.err,
              "FAIL Program must be run with the following arguments: "
              "<input-file> <answer-file> <feedback-dir> [<arguments>...] < <output-file>\n"
              "Use \"--help\" to get help information\n");

    // Extra arguments after the feedback folder are the judge's flags: ignored.
    ChildResult flags = runIcpc("checker", "read", {"in.txt", "ans.txt", "fb", "case_sensitive"}, "5\n");
    EXPECT_EQ(flags.exitCode, 42);

    // A feedback folder that cannot take the message: reported on the console as a failure.
    ChildResult noFolder = runIcpc("checker", "ok", {"in.txt", "ans.txt", "missing"}, "");
    EXPECT_EQ(noFolder.exitCode, 3);
    EXPECT_EQ(noFolder.err, "ok verdict\nFAIL Can not write to the feedback folder 'missing'\n");

    ChildResult noAnswer = runIcpc("checker", "read", {"in.txt", "gone.txt", "fb"}, "5\n");
    EXPECT_EQ(noAnswer.exitCode, 3);
    EXPECT_EQ(noAnswer.file("fb/judgemessage.txt"), "FAIL Answer file not found: \"gone.txt\"");
}

TEST(Convention, InteractorTalksThroughStandardStreams) {
    const Files files = {{"in.txt", "21\n"}, {"ans.txt", ""}, {"fb/.keep", ""}};
    ChildResult right = runIcpc("interactor", "read", checkerArgs, "42\n", files);
    EXPECT_EQ(right.exitCode, 42) << right.err;
    EXPECT_EQ(right.out, "21\n");
    EXPECT_EQ(right.file("fb/judgemessage.txt"), "ok 42");
    EXPECT_EQ(right.file("fb/testoutput.txt"), "42\n");

    ChildResult wrong = runIcpc("interactor", "read", checkerArgs, "41\n", files);
    EXPECT_EQ(wrong.exitCode, 43);
    EXPECT_EQ(wrong.file("fb/judgemessage.txt"), "wrong answer expected 42, found 41");
}

}  // namespace
