// Faults on the way in and out, as a judging system meets them: result files,
// overview logs and test outputs that cannot be written, files over the size
// limit, files that end inside a number, and a standard input that is closed or
// cannot be read. Each ends with its one failure report and its exit code, never
// with a silent success.
#include <gtest/gtest.h>

#include "child.h"

namespace {

using Env = std::map<std::string, std::string>;
using Files = std::map<std::string, std::string>;

const std::string seeFile = "\nSee file to check exit message\n";
const std::string xmlHeader = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>";

// One run of numbers_client (a checker, validator or interactor running a
// script of reads, see tests/clients/numbers_client.cpp). `shell`, when set,
// is a shell command run in the working folder that ends by starting the
// client as "$0" "$@" (to prepare sparse files or redirect standard input).
struct FaultCase {
    std::string title;
    std::string role;   // checker, validator or interactor
    std::vector<std::string> args;
    Files files;
    std::string reads;
    std::string input;
    bool closedStdin;
    std::string shell;
    std::string out;   // standard output (validators print what they read)
    std::string err;
    int exitCode;
    Files left;   // files the run must leave, with their content
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.title; }

ChildResult runFault(const FaultCase& c) {
    ChildRun run;
    run.env = {{"VARDEX_ROLE", c.role}, {"VARDEX_READS", c.reads}};
    run.files = c.files;
    run.input = c.input;
    run.closedStdin = c.closedStdin;
    if (c.shell.empty()) {
        run.args = c.args;
        return runChild(clientPath("numbers_client"), run);
    }
    run.args = {"-c", c.shell, clientPath("numbers_client")};
    run.args.insert(run.args.end(), c.args.begin(), c.args.end());
    return runChild("/bin/sh", run);
}

class Fault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(Fault, IsReportedOnceWithItsExitCode) {
    const FaultCase& c = GetParam();
    ChildResult r = runFault(c);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.exitCode, c.exitCode);
    EXPECT_EQ(r.out, c.out);
    for (const auto& [name, content] : c.left) EXPECT_EQ(r.file(name), content) << name;
}

std::string caseName(const ::testing::TestParamInfo<FaultCase>& info) {
    std::string name;
    for (char c : info.param.title) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

const std::vector<std::string> checkerFiles = {"in.txt", "out.txt", "ans.txt"};
const Files answerSeven = {{"in.txt", ""}, {"out.txt", "7\n"}, {"ans.txt", ""}};

std::vector<std::string> plus(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

const std::string validRead = "inf readInt 1 10 n;inf readEoln;inf readEof";
const std::string overviewLog = "--testOverviewLogFileName";

INSTANTIATE_TEST_SUITE_P(
    ResultFile, Fault,
    ::testing::Values(
        // The verdict is lost and the failure shows on the console instead.
        FaultCase{"a folder", "checker", plus(checkerFiles, {"."}), answerSeven, "ouf readInt 1 5 n", "", false, "",
                  "", "FAIL Can not write to the result file\n", 3, {}},
        FaultCase{"below a plain file", "checker", plus(checkerFiles, {"in.txt/result.txt"}), answerSeven,
                  "ouf readInt 1 5 n", "", false, "", "", "FAIL Can not write to the result file\n", 3, {}},
        FaultCase{"XML form on a full device", "checker", plus(checkerFiles, {"/dev/full", "-appes"}), answerSeven,
                  "ouf readInt 1 5 n", "", false, "", "", "FAIL Can not write to the result file\n", 3, {}},
        FaultCase{"XML form in a missing folder after an accepted answer", "checker",
                  plus(checkerFiles, {"missing/result.xml", "-APPES"}), answerSeven, "ouf readInt 1 10 n", "", false,
                  "", "", "FAIL Can not write to the result file\n", 3, {}}),
    caseName);

INSTANTIATE_TEST_SUITE_P(
    OverviewLog, Fault,
    ::testing::Values(
        FaultCase{"a folder", "validator", {overviewLog, "."}, {}, validRead, "10\n", false, "",
                  "10 eoln eof\n", "FAIL Validator::writeTestOverviewLog: can't test overview log to (.)\n", 3, {}},
        // A test that is itself invalid: its failure first, then the log's, each once.
        FaultCase{"in a missing folder after an invalid test", "validator", {overviewLog, "missing/log.txt"}, {},
                  validRead, "11\n", false, "", "",
                  "FAIL Integer parameter [name=n] equals to 11, violates the range [1, 10] (stdin, line 1)\n"
                  "FAIL Validator::writeTestOverviewLog: can't test overview log to (missing/log.txt)\n",
                  3, {}},
        FaultCase{"on a full device after an invalid test", "validator", {overviewLog, "/dev/full"}, {},
                  "inf readInt 1 10 n;inf readSpace;inf readInt 1 10 m", "5 11\n", false, "", "",
                  "FAIL Integer parameter [name=m] equals to 11, violates the range [1, 10] (stdin, line 1)\n"
                  "FAIL Validator::writeTestOverviewLog: can't close test overview log file (/dev/full)\n",
                  3, {}},
        FaultCase{"written after an invalid test", "validator", {overviewLog, "log.txt"}, {},
                  "inf readInt 1 10 n;inf readSpace;inf readInt 1 10 m", "10 11\n", false, "", "",
                  "FAIL Integer parameter [name=m] equals to 11, violates the range [1, 10] (stdin, line 1)\n", 3,
                  {{"log.txt", "\"n\": max-value-hit\n"}}}),
    caseName);

INSTANTIATE_TEST_SUITE_P(
    TestOutput, Fault,
    ::testing::Values(
        FaultCase{"a folder", "interactor", {"in.txt", "."}, {{"in.txt", ""}}, "ouf readInt", "5\n", false, "", "",
                  "FAIL Can not write to the test-output-file '.'\n", 3, {}},
        FaultCase{"below a plain file, reported in the XML result file", "interactor",
                  {"in.txt", "in.txt/tout.txt", "in.txt", "result.xml", "-appes"}, {{"in.txt", ""}}, "ouf readInt",
                  "5\n", false, "", "", seeFile, 3,
                  {{"result.xml", xmlHeader + "<result outcome = \"fail\">Can not write to the test-output-file "
                                              "'in.txt/tout.txt'</result>\n"}}}),
    caseName);

// Sparse files: the size is real, the disk holds nothing.
const std::string sparseOutput = "truncate -s 134217729 out.txt && exec \"$0\" \"$@\"";
const std::string sparseAnswer = "truncate -s 134217729 ans.txt && exec \"$0\" \"$@\"";
const std::string hugeOutput = "truncate -s 4294967301 out.txt && exec \"$0\" \"$@\"";
const Files emptyFiles = {{"in.txt", ""}, {"out.txt", ""}, {"ans.txt", ""}};

INSTANTIATE_TEST_SUITE_P(
    FileSize, Fault,
    ::testing::Values(
        FaultCase{"output one byte over the default limit", "checker", checkerFiles, emptyFiles, "ouf readInt", "",
                  false, sparseOutput, "",
                  "wrong output format File size exceeds 134217728 bytes, size is 134217729\n", 2, {}},
        FaultCase{"answer one byte over the default limit", "checker", checkerFiles, emptyFiles, "ans readInt", "",
                  false, sparseAnswer, "", "FAIL File size exceeds 134217728 bytes, size is 134217729 (ans.txt)\n",
                  3, {}},
        // Sizes of 2 GiB and more are shown in full, not wrapped to an int.
        FaultCase{"output over 4 GiB", "checker", checkerFiles, emptyFiles, "ouf readInt", "", false, hugeOutput, "",
                  "wrong output format File size exceeds 134217728 bytes, size is 4294967301\n", 2, {}},
        FaultCase{"over the limit, reported in the result file", "checker", plus(checkerFiles, {"result.txt"}),
                  emptyFiles, "ouf readInt", "", false, sparseOutput, "", seeFile, 2,
                  {{"result.txt", "File size exceeds 134217728 bytes, size is 134217729"}}}),
    caseName);

Files output(const std::string& content) { return {{"in.txt", ""}, {"out.txt", content}, {"ans.txt", ""}}; }

INSTANTIATE_TEST_SUITE_P(
    EndInsideANumber, Fault,
    ::testing::Values(
        // No line end after the last number: the end of the file ends it.
        FaultCase{"integer", "checker", checkerFiles, output("1 12"), "ouf readInt;ouf readInt", "", false, "", "",
                  "ok 1 12\n", 0, {}},
        FaultCase{"last element of an array", "checker", checkerFiles, output("1 2 3"), "ouf readInts 3 1", "",
                  false, "", "", "ok 1,2,3\n", 0, {}},
        FaultCase{"strict double", "checker", checkerFiles, output("0.25"), "ouf readStrictDouble 0 1 2 2 x", "",
                  false, "", "", "ok 0.25\n", 0, {}},
        // A number cut short is malformed, and a missing one is an early end.
        FaultCase{"lone minus", "checker", checkerFiles, output("-"), "ouf readLong", "", false, "", "",
                  "wrong output format Expected integer, but \"-\" found\n", 2, {}},
        FaultCase{"exponent without digits", "checker", checkerFiles, output("1e"), "ouf readDouble", "", false, "",
                  "", "wrong output format Expected double, but \"1e\" found\n", 2, {}},
        FaultCase{"exponent sign without digits", "checker", checkerFiles, output("-1.5E+"), "ouf readReal 0 1 x", "",
                  false, "", "", "wrong output format Expected double, but \"-1.5E+\" found\n", 2, {}},
        FaultCase{"strict double ending at its point", "checker", checkerFiles, output("1."),
                  "ouf readStrictDouble 0 10 0 2 x", "", false, "", "",
                  "wrong output format Expected strict double, but \"1.\" found\n", 2, {}},
        FaultCase{"array one element short", "checker", checkerFiles, output("1 2"), "ouf readInts 3 1", "", false,
                  "", "", "wrong output format Unexpected end of file - int32 expected\n", 2, {}},
        FaultCase{"answer one element short", "checker", checkerFiles,
                  {{"in.txt", ""}, {"out.txt", ""}, {"ans.txt", "1 2"}}, "ans readInts 3 1", "", false, "", "",
                  "FAIL Unexpected end of file - int32 expected (ans.txt)\n", 3, {}},
        // Across the block boundary of the buffered source: a number ending with
        // the first block, and one split between two blocks.
        FaultCase{"number ending with the first block", "checker", checkerFiles,
                  output(std::string(999998, ' ') + "12"), "ouf readInt;ouf readEof", "", false, "", "",
                  "ok 12 eof\n", 0, {}},
        FaultCase{"number split between two blocks", "checker", checkerFiles,
                  output(std::string(999998, ' ') + "-1234"), "ouf readLong", "", false, "", "", "ok -1234\n", 0,
                  {}},
        FaultCase{"malformed number split between two blocks", "checker", checkerFiles,
                  output(std::string(999999, ' ') + "1.5"), "ouf readInt", "", false, "", "",
                  "wrong output format Expected integer, but \"1.5\" found\n", 2, {}},
        // A validator demands the line end the file does not have.
        FaultCase{"validator", "validator", {}, {}, "inf readInt 1 100 n;inf readEoln", "5", false, "", "",
                  "FAIL Expected EOLN (stdin, line 1)\n", 3, {}}),
    caseName);

INSTANTIATE_TEST_SUITE_P(
    StandardInput, Fault,
    ::testing::Values(
        // A closed standard input is no test at all, not an empty one.
        FaultCase{"closed, validator accepting an empty test", "validator", {}, {}, "inf readEof", "", true, "", "",
                  "FAIL Standard input is closed\n", 3, {}},
        FaultCase{"closed, validator reading a number", "validator", {overviewLog, "log.txt"}, {},
                  "inf readInt 1 10 n", "", true, "", "", "FAIL Standard input is closed\n", 3, {}},
        // The interactor's test input must not take the place of the
        // participant's output.
        FaultCase{"closed, interactor", "interactor", {"in.txt", "tout.txt"}, {{"in.txt", "42\n"}}, "ouf readInt",
                  "", true, "", "", "FAIL Standard input is closed\n", 3, {}},
        FaultCase{"closed, interactor with a result file", "interactor", {"in.txt", "tout.txt", "in.txt", "result.txt"},
                  {{"in.txt", "42\n"}}, "ouf readInt", "", true, "", "", seeFile, 3,
                  {{"result.txt", "Standard input is closed"}}},
        // Open but unreadable: a read error, not the end of the input.
        FaultCase{"opened for writing only, validator", "validator", {}, {}, "inf readEof", "", false,
                  "exec \"$0\" \"$@\" 0>stdin.txt", "", "FAIL FileInputStreamReader: unable to read (stdin)\n", 3, {}},
        FaultCase{"a folder, interactor", "interactor", {"in.txt", "tout.txt"}, {{"in.txt", "42\n"}}, "ouf readInt",
                  "", false, "exec \"$0\" \"$@\" 0<.", "", "FAIL FileInputStreamReader: unable to read (stdin)\n", 3,
                  {}}),
    caseName);

// The exit-time guard's own failure, with a result file that cannot be
// written: one report, on the console.
TEST(FaultAtExit, CheckerWithoutVerdictAndAnUnwritableResultFile) {
    ChildRun run;
    run.env = {{"VARDEX_MODE", "checker"}, {"VARDEX_OUF", "out.txt"}, {"VARDEX_RESULT", "/dev/full"}};
    run.files = {{"out.txt", ""}};
    ChildResult r = runChild(clientPath("spine_client"), run);
    EXPECT_EQ(r.err, "FAIL Can not write to the result file\n");
    EXPECT_EQ(r.exitCode, 3);
}

}  // namespace
