// The example validator, checker and interactor of the toy problem "sum" on
// good and bad files, and the proof that programs built on the framework
// compile warning-free with both g++ and clang++.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>

#include "cases.h"
#include "child.h"
#include "random_model.h"

namespace {

using Files = std::map<std::string, std::string>;

// One shape serves the validator, checker and interactor tests. The parameterized tests compare
// err and exitCode with the run; the single tests fill them with "" and 0 and state their
// expectations themselves. The help test, for example, holds 0 here but expects exit code 3.
struct ExampleCase {
    std::string title;
    std::vector<std::string> args;
    Files files;
    std::string input;
    std::string err;
    int exitCode;
};

// GoogleTest finds this overload through the argument's namespace and prints the title instead of
// the raw bytes of the struct.
void PrintTo(const ExampleCase& c, std::ostream* os) { *os << c.title; }

// Passes on only what the child needs. The expected err and exitCode stay with the caller, which
// compares them itself.
ChildResult runExample(const std::string& program, const ExampleCase& c) {
    ChildRun run;
    run.args = c.args;
    run.files = c.files;
    run.input = c.input;
    return runChild(binPath(program), run);
}

class ExampleValidator : public ::testing::TestWithParam<ExampleCase> {};

// The whole error text is compared, so a good input must also leave stderr empty, and a bad one
// must give exactly one message with the right line number.
TEST_P(ExampleValidator, AcceptsGoodInputAndNamesTheFirstDefect) {
    const ExampleCase& c = GetParam();
    ChildResult r = runExample("example_validator", c);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.exitCode, c.exitCode);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, ExampleValidator,
    ::testing::Values(
        ExampleCase{"good", {}, {}, "3\n1 -2 3\n", "", 0},
        ExampleCase{"largest values", {}, {}, "2\n-1000000000 1000000000\n", "", 0},
        ExampleCase{"CR LF line ends", {}, {}, "3\r\n1 -2 3\r\n", "FAIL Expected EOLN (stdin, line 1)\n", 3},
        ExampleCase{"n too small", {}, {}, "0\n\n",
                    "FAIL Integer parameter [name=n] equals to 0, violates the range [1, 100000] (stdin, line 1)\n", 3},
        ExampleCase{"value too large", {}, {}, "2\n1 2000000000\n",
                    "FAIL Integer element a[2] equals to 2000000000, violates the range [-10^9, 10^9] (stdin, line 2)\n",
                    3},
        ExampleCase{"plus sign", {}, {}, "1\n+5\n", "FAIL Expected integer, but \"+5\" found (stdin, line 2)\n", 3},
        ExampleCase{"two spaces", {}, {}, "2\n1  2\n",
                    "FAIL Unexpected white-space - token expected (stdin, line 2)\n", 3},
        ExampleCase{"missing final line end", {}, {}, "1\n5", "FAIL Expected EOLN (stdin, line 2)\n", 3},
        ExampleCase{"data after the test", {}, {}, "1\n5\n\n", "FAIL Expected EOF (stdin, line 3)\n", 3}),
    CaseTitle());

// The parameterized suite is registered with the prefix Inputs/, so this plain test can use the
// same suite name without a clash.
TEST(ExampleValidator, WritesTheOverviewLog) {
    ExampleCase negative{"", {"--testOverviewLogFileName", "log.txt"}, {}, "2\n1 -1000000000\n", "", 0};
    ChildResult r = runExample("example_validator", negative);
    EXPECT_EQ(r.exitCode, 0);
    // -1000000000 is the lower bound of a, hence the min-value-hit. n is 2, which is neither 1 nor
    // 100000, so its entry stays bare.
    EXPECT_EQ(r.file("log.txt"), "\"a\": min-value-hit\n\"n\":\nfeature \"negative\": hit\n");

    ExampleCase positive{"", {"--testOverviewLogFileName", "log.txt"}, {}, "1\n5\n", "", 0};
    ChildResult p = runExample("example_validator", positive);
    // The reverse of the first run: n = 1 hits its lower bound, 5 hits no bound of a, and without
    // a negative value the feature is listed but not hit.
    EXPECT_EQ(p.file("log.txt"), "\"a\":\n\"n\": min-value-hit\nfeature \"negative\":\n");
}

// The input is fixed and sums to 1 + 2 + 3 = 6, which is also the default answer. A case thus
// varies the output alone unless it names another answer. The interactor tests use the same files
// but name no output file in their arguments.
Files sumFiles(const std::string& output, const std::string& answer = "6\n") {
    return {{"in.txt", "3\n1 2 3\n"}, {"out.txt", output}, {"ans.txt", answer}};
}

// The names must match the keys in sumFiles, in the order input, output, answer that the usage
// message states.
const std::vector<std::string> checkerArgs = {"in.txt", "out.txt", "ans.txt"};

class ExampleChecker : public ::testing::TestWithParam<ExampleCase> {};

TEST_P(ExampleChecker, JudgesTheOutput) {
    const ExampleCase& c = GetParam();
    ChildResult r = runExample("example_checker", c);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.exitCode, c.exitCode);
}

// The exit code tells who is at fault: 0 for a right output, 1 for a wrong one, 2 for a malformed
// one, 3 for a failure outside the output. A bad answer file thus gives 3 even though the output
// holds the right 6. The out of range row uses 10^14 + 1, one past the bound.
INSTANTIATE_TEST_SUITE_P(
    Outputs, ExampleChecker,
    ::testing::Values(
        ExampleCase{"right", checkerArgs, sumFiles("6\n"), "", "ok the sum is 6\n", 0},
        ExampleCase{"wrong", checkerArgs, sumFiles("7\n"), "", "wrong answer expected 6, found 7\n", 1},
        ExampleCase{"out of range", checkerArgs, sumFiles("100000000000001\n"), "",
                    "wrong answer Integer parameter [name=sum] equals to 100000000000001, violates the range "
                    "[-10^14, 10^14]\n",
                    1},
        ExampleCase{"malformed", checkerArgs, sumFiles("+6\n"), "",
                    "wrong output format Expected integer, but \"+6\" found\n", 2},
        ExampleCase{"empty", checkerArgs, sumFiles(""), "",
                    "wrong output format Unexpected end of file - int64 expected\n", 2},
        ExampleCase{"extra data", checkerArgs, sumFiles("6 6\n"), "",
                    "wrong output format Extra information in the output file\n", 2},
        ExampleCase{"wrong jury answer", checkerArgs, sumFiles("6\n", "7\n"), "",
                    "FAIL the answer file holds 7, but the sum is 6\n", 3},
        ExampleCase{"malformed jury answer", checkerArgs, sumFiles("6\n", "six\n"), "",
                    "FAIL Expected integer, but \"six\" found (ans.txt)\n", 3},
        ExampleCase{"usage", {"in.txt"}, sumFiles("6\n"), "",
                    "FAIL Program must be run with the following arguments: <input-file> <output-file> "
                    "<answer-file> [<report-file> [<-appes>]]\nUse \"--help\" to get help information\n",
                    3}),
    CaseTitle());

TEST(ExampleChecker, WritesTheResultFile) {
    ExampleCase xml{"", {"in.txt", "out.txt", "ans.txt", "result.xml", "-appes"}, sumFiles("7\n"), "", "", 0};
    ChildResult r = runExample("example_checker", xml);
    // The outcome attribute carries the verdict, so the message text has no "wrong answer" in
    // front of it.
    EXPECT_EQ(r.file("result.xml"), "<?xml version=\"1.0\" encoding=\"windows-1251\"?>"
                                     "<result outcome = \"wrong-answer\">expected 6, found 7</result>\n");
    // With a result file given, stderr only points to that file; the verdict text is not repeated
    // there.
    EXPECT_EQ(r.err, "\nSee file to check exit message\n");
    EXPECT_EQ(r.exitCode, 1);
}

TEST(ExampleChecker, ShowsItsNameInTheHelp) {
    ExampleCase help{"", {"--help"}, {}, "", "", 0};
    ChildResult r = runExample("example_checker", help);
    // Searched for rather than compared whole, so the rest of the help text may change without
    // breaking this test.
    EXPECT_NE(r.err.find("Checker name: \"sum of the input numbers\"\n"), std::string::npos);
    EXPECT_EQ(r.exitCode, 3);
}

// The test plays the participant: input is what the participant sends, and r.out is what it would
// receive. tout.txt is the interactor's own output file, where the answer read is expected.
TEST(ExampleInteractor, SendsTheNumbersAndJudgesTheAnswer) {
    ExampleCase right{"", {"in.txt", "tout.txt"}, sumFiles(""), "6\n", "", 0};
    ChildResult r = runExample("example_interactor", right);
    EXPECT_EQ(r.out, "3\n1 2 3\n");
    EXPECT_EQ(r.file("tout.txt"), "6\n");
    EXPECT_EQ(r.err, "ok the sum is 6\n");
    EXPECT_EQ(r.exitCode, 0);

    // The optional answer and result files are given here, so the message is looked for in
    // result.txt.
    ExampleCase wrong{"", {"in.txt", "tout.txt", "ans.txt", "result.txt"}, sumFiles(""), "5\n", "", 0};
    ChildResult w = runExample("example_interactor", wrong);
    EXPECT_EQ(w.file("tout.txt"), "5\n");
    EXPECT_EQ(w.file("result.txt"), "expected 6, found 5");
    EXPECT_EQ(w.exitCode, 1);

    // Empty input stands for a participant that ends without answering. The interactor must report
    // the end of file as a format error.
    ExampleCase silent{"", {"in.txt", "tout.txt"}, sumFiles(""), "", "", 0};
    ChildResult s = runExample("example_interactor", silent);
    EXPECT_EQ(s.err, "wrong output format Unexpected end of file - int64 expected\n");
    EXPECT_EQ(s.exitCode, 2);
}

// The example generator: its tests worked out with the model of the random
// source from the generator's documented steps, and accepted by the example
// validator.
struct GeneratorCase {
    std::string title;
    std::vector<std::string> args;
    // The model is taken by reference because each draw moves it on. The function must draw in the
    // same order as the generator, or all later values differ.
    std::function<std::vector<std::string>(RandomModel&)> values;  // the second line, value by value
    // Printed as the first line of the expected test, and independent of values, so it must equal
    // the number of values the function returns.
    int n;
};

void PrintTo(const GeneratorCase& c, std::ostream* os) { *os << c.title; }

// The result has 1 to digits digits and no leading zero. With digits = 9, the first is '1' plus
// 0..8, and 0 to 8 more follow.
std::string modelNumberText(RandomModel& m, int digits) {
    // [1-9][0-9]{0,digits-1}: count and digit of the first atom, the choice of
    // its continuation, then count and digits of the second.
    m.nextInt(1);
    std::string text(1, static_cast<char>('1' + m.nextInt(9)));
    // The result is dropped, but the draw must be made: without it the model falls out of step
    // with the generator.
    m.nextInt(1);
    const int more = m.nextInt(digits);
    for (int i = 0; i < more; i++) text += static_cast<char>('0' + m.nextInt(10));
    return text;
}

class ExampleGenerator : public ::testing::TestWithParam<GeneratorCase> {};

TEST_P(ExampleGenerator, WritesTheModelledTestThatTheValidatorAccepts) {
    const GeneratorCase& c = GetParam();
    // The model takes its seed from the same arguments that the program is run with below, so both
    // draw from the same sequence.
    RandomModel model = RandomModel::fromArguments(c.args);
    std::string expected = std::to_string(c.n) + "\n";
    const std::vector<std::string> values = c.values(model);
    // The space goes in front of all values but the first, so the line has no trailing blank. The
    // comparison is exact and would fail on one.
    for (std::size_t i = 0; i < values.size(); i++) expected += (i > 0 ? " " : "") + values[i];
    expected += "\n";

    ChildRun run;
    run.args = c.args;
    ChildResult g = runChild(binPath("example_generator"), run);
    EXPECT_EQ(g.out, expected);
    EXPECT_EQ(g.err, "");
    EXPECT_EQ(g.exitCode, 0);

    ChildRun validate;
    // The generator's real output is fed to the validator, not the modelled text, so the two
    // example programs are checked against each other.
    validate.input = g.out;
    ChildResult v = runChild(binPath("example_validator"), validate);
    EXPECT_EQ(v.err, "");
    EXPECT_EQ(v.exitCode, 0);
}

// Draws 0..2 * maxValue and shifts it down: for 1000 there are 2001 possible values, from -1000 to
// 1000. The 2LL makes the multiplication 64-bit, so a bound above half of INT_MAX would not
// overflow either.
std::vector<std::string> uniformValues(RandomModel& m, int n, int maxValue) {
    std::vector<std::string> values;
    for (int i = 0; i < n; i++) values.push_back(std::to_string(-maxValue + m.nextLong(2LL * maxValue + 1)));
    return values;
}

// The lambdas repeat by hand what the options ask for: "1e9" must be read as 1000000000, and the
// lone "3" appears in no lambda because it can only act through the seed. The defaults row fixes n
// = 5 and a bound of 1000.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, ExampleGenerator,
    ::testing::Values(
        GeneratorCase{"defaults", {}, [](RandomModel& m) { return uniformValues(m, 5, 1000); }, 5},
        GeneratorCase{"size, bound and a test number", {"-n", "8", "-max", "1e9", "3"},
                      [](RandomModel& m) { return uniformValues(m, 8, 1000000000); }, 8},
        GeneratorCase{"permutation", {"-perm", "-n", "7"},
                      [](RandomModel& m) {
                          // The shuffle moves positions, so the result matches only if the model
                          // starts from the same ascending order 1..7.
                          std::vector<int> p{1, 2, 3, 4, 5, 6, 7};
                          m.shuffle(p);
                          std::vector<std::string> values;
                          for (int v : p) values.push_back(std::to_string(v));
                          return values;
                      },
                      7},
        GeneratorCase{"pattern numbers", {"-digits", "9", "-n", "6"},
                      [](RandomModel& m) {
                          std::vector<std::string> values;
                          for (int i = 0; i < 6; i++) values.push_back(modelNumberText(m, 9));
                          return values;
                      },
                      6},
        GeneratorCase{"values from a list", {"-any-of", "-7 0 1000000000", "-n", "4"},
                      [](RandomModel& m) {
                          // The order must be that of the option's text, because the model draws
                          // an index (0, 1 or 2) and not a value.
                          const std::vector<std::string> choices{"-7", "0", "1000000000"};
                          std::vector<std::string> values;
                          for (int i = 0; i < 4; i++) values.push_back(choices[static_cast<std::size_t>(m.nextInt(3))]);
                          return values;
                      },
                      4}),
    CaseTitle());

// Empty stdout is part of the check: the bad option must be refused before any part of a test is
// written.
TEST(ExampleGenerator, RefusesABadOption) {
    ChildRun run;
    run.args = {"-n", "many"};
    ChildResult r = runChild(binPath("example_generator"), run);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "FAIL Opts: expected integer but 'many' found\n");
    EXPECT_EQ(r.exitCode, 3);
}

// Every example and every test client is one translation unit holding the
// whole framework; each must compile with -Wall -Wextra and no warning under
// both compilers. Checked without code generation to keep the suite quick;
// g++'s warnings that need the optimiser are caught by the examples, which
// the build itself compiles at -O2 with -Werror.
struct CompileCase {
    std::string compiler;
    std::string source;   // relative to the source tree
};

void PrintTo(const CompileCase& c, std::ostream* os) { *os << c.compiler << " " << c.source; }

// Lists the folders when the tests are registered at run time, so a new .cpp file is covered
// without an edit here. Files with another extension, such as the shared .inc body, are left out
// because they are compiled through the sources that include them.
std::vector<CompileCase> compileCases() {
    namespace fs = std::filesystem;
    std::vector<std::string> sources;
    for (const char* folder : {"examples", "tests/clients"})
        for (const auto& entry : fs::directory_iterator(fs::path(VARDEX_SOURCE_DIR) / folder))
            if (entry.path().extension() == ".cpp") sources.push_back(std::string(folder) + "/" + entry.path().filename().string());
    // The directory iterator gives no fixed order; sorting keeps the order of the tests the same
    // from one machine to the next.
    std::sort(sources.begin(), sources.end());
    std::vector<CompileCase> cases;
    for (const char* compiler : {"g++", "clang++"})
        for (const std::string& source : sources) cases.push_back({compiler, source});
    return cases;
}

class WarningFree : public ::testing::TestWithParam<CompileCase> {};

TEST_P(WarningFree, CompilesWithoutWarnings) {
    const CompileCase& c = GetParam();
    ChildRun probe;
    // "command -v" is built into the shell, hence /bin/sh. It exits with a nonzero code when the
    // compiler is not found.
    probe.args = {"-c", "command -v " + c.compiler};
    if (runChild("/bin/sh", probe).exitCode != 0) GTEST_SKIP() << c.compiler << " is not installed";
    ChildRun run;
    // -Werror turns a warning into a nonzero exit code, and -fsyntax-only checks the source
    // without writing an object file.
    run.args = {c.compiler, "-std=c++17", "-Wall", "-Wextra", "-Wshadow", "-Werror", "-fsyntax-only",
                "-I", sourcePath("vardex"), sourcePath(c.source)};
    // env looks the compiler up in PATH, so the test needs no fixed location for it.
    ChildResult r = runChild("/usr/bin/env", run);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exitCode, 0);
}

// Below C++17 the framework stops the compiler at once with its one message,
// instead of a flood of errors about the features it needs.
TEST(LanguageVersion, OlderThanCxx17StopsWithOneMessage) {
    for (const char* compiler : {"g++", "clang++"})
        for (const char* standard : {"-std=c++14", "-std=c++11"}) {
            // Adds the compiler and the standard to failure messages, which would otherwise not
            // say which of the four combinations failed.
            SCOPED_TRACE(std::string(compiler) + " " + standard);
            ChildRun probe;
            probe.args = {"-c", std::string("command -v ") + compiler};
            // GTEST_SKIP would leave the whole test here and the other compiler would go
            // unchecked, so a missing one is only passed over.
            if (runChild("/bin/sh", probe).exitCode != 0) continue;
            ChildRun run;
            run.args = {compiler, standard, "-fsyntax-only", "-I", sourcePath("vardex"),
                        sourcePath("examples/example_checker.cpp")};
            ChildResult r = runChild("/usr/bin/env", run);
            EXPECT_NE(r.exitCode, 0);
            std::istringstream lines(r.err);
            std::string line, first;
            int others = 0;
            while (std::getline(lines, line)) {
                // Keeps the lines that report an error. A closing count such as "2 errors
                // generated." also contains the word but is no error of its own, and would
                // otherwise be counted in others.
                if (line.find("error") == std::string::npos || line.find("errors generated") != std::string::npos)
                    continue;
                if (first.empty()) first = line;
                // Counts error lines without the framework's message. The check below wants zero,
                // so a single follow-up error about a missing language feature fails the test.
                if (line.find("vardex needs C++17 or later") == std::string::npos) others++;
            }
            // first stays empty if no error line was found, so this also catches a compiler that
            // failed for a reason it did not report as an error.
            EXPECT_NE(first.find("error"), std::string::npos) << r.err;
            EXPECT_NE(first.find("\"vardex needs C++17 or later\""), std::string::npos) << r.err;
            EXPECT_EQ(others, 0) << r.err;
        }
}

INSTANTIATE_TEST_SUITE_P(
    Sources, WarningFree, ::testing::ValuesIn(compileCases()),
    [](const ::testing::TestParamInfo<CompileCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, while the text
        // holds plus signs, slashes and dots. The compiler is part of it because each source
        // occurs once per compiler and the names must differ.
        return titleToName(info.param.compiler + " " + info.param.source);
    });

}  // namespace
