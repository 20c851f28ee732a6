// Checkers, validators and an interactor written the way problem setters write
// them (tests/clients/setter_*.cpp), run as a judging system runs them on good
// and bad files: exact standard output, report and exit code. Then the helpers
// those programs call (ordinals, shortening, letter case, number text, real
// comparison), through a probe that prints what each returns.
#include <gtest/gtest.h>

#include "cases.h"
#include "child.h"

namespace {

using Files = std::map<std::string, std::string>;

// One run of a program with all that goes in and must come out. The builders below fill it by
// position, so a field added in the middle would shift their values.
struct ProgramCase {
    std::string title;
    std::string program;
    std::vector<std::string> args;
    Files files;
    std::string input;   // standard input
    std::string out;     // expected standard output
    std::string err;     // expected standard error
    int exitCode;
    // Files listed here are compared whole; others that the program leaves behind are not looked
    // at.
    Files after = {};    // files expected in the working folder afterwards
};

// Titles repeat between programs, for example the refusal of CR LF line ends, so the program is
// named too.
void PrintTo(const ProgramCase& c, std::ostream* os) { *os << c.program << ": " << c.title; }

class SetterProgram : public ::testing::TestWithParam<ProgramCase> {};

// One body serves checkers, validators and the interactor; they differ in whether the data arrives
// as files or on standard input. The expectations are non-fatal, so a wrong message doesn't hide a
// wrong exit code.
TEST_P(SetterProgram, GivesItsVerdict) {
    const ProgramCase& c = GetParam();
    ChildRun run;
    run.args = c.args;
    run.files = c.files;
    run.input = c.input;
    ChildResult r = runChild(clientPath(c.program), run);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.exitCode, c.exitCode);
    for (const auto& [name, content] : c.after) EXPECT_EQ(r.file(name), content) << name;
}

// The order is input, output, answer, and the names must match the keys that checker() puts in the
// file map.
const std::vector<std::string> checkerArgs = {"in.txt", "out.txt", "ans.txt"};

// Standard input and the expected standard output are both empty, so each case built here also
// demands that the checker prints nothing there; the verdict goes to standard error. The exit
// codes in the tables are 0 for accepted, 1 for a wrong answer, 2 for a wrong format, 3 for a
// failure and 7 for points.
ProgramCase checker(const std::string& title, const std::string& program, const std::string& input,
                    const std::string& output, const std::string& answer, const std::string& err, int exitCode) {
    return {title, program, checkerArgs, {{"in.txt", input}, {"out.txt", output}, {"ans.txt", answer}}, "", "",
            err, exitCode};
}

// ---- a reals checker: doubleCompare, doubleDelta, englishEnding, ensuref ----
ProgramCase reals(const std::string& title, const std::string& input, const std::string& output,
                  const std::string& answer, const std::string& err, int exitCode) {
    return checker(title, "setter_checker_reals", input, output, answer, err, exitCode);
}

// A number passes when its absolute or its relative error is small enough. 7.000007 against 7 is
// off by 7e-6, but relative to 7 that is 1e-6, so it passes; 0.1000011 against 0.1 is off by
// 1.1e-6 absolutely and 1.1e-5 relatively, so it fails. The report shows the smaller error: for
// 3.0001 against 3 it is 0.0001 / 3 = 0.0000333333.
INSTANTIATE_TEST_SUITE_P(
    Reals, SetterProgram,
    ::testing::Values(
        reals("within absolute and relative error", "3\n", "1.5000001 -2.0000005 1000000999999.99\n",
              "1.5 -2 1e12\n", "ok 3 numbers\n", 0),
        // The binary difference of 0.1 and 0.100001 is a little above 1e-6.
        reals("an absolute error of exactly 1e-6 written in decimal", "1\n", "0.100001\n", "0.1\n",
              "ok found '0.1000010000', expected '0.1000000000', error '0.0000010000'\n", 0),
        reals("a relative error of exactly 1e-6 written in decimal", "1\n", "7.000007\n", "7\n",
              "ok found '7.0000070000', expected '7.0000000000', error '0.0000010000'\n", 0),
        reals("just above the error", "2\n", "0.1 0.1000011\n", "0.1 0.1\n",
              "wrong answer 2nd numbers differ - expected: '0.1000000000', found: '0.1000011000', "
              "error = '0.0000011000'\n",
              1),
        reals("the error is the smaller of the two", "3\n", "1 2 3.0001\n", "1 2 3\n",
              "wrong answer 3rd numbers differ - expected: '3.0000000000', found: '3.0001000000', "
              "error = '0.0000333333'\n",
              1),
        reals("a malformed number", "1\n", "1,5\n", "1.5\n", "wrong output format Expected double, but \"1,5\" found\n",
              2),
        reals("a bad input is the jury's fault", "0\n", "1\n", "1\n",
              "FAIL the input holds n = 0, at least 1 expected\n", 3)),
    CaseTitle());

// ---- a yes/no checker: upperCase, lowerCase, compress, test cases ----
ProgramCase yesNo(const std::string& title, const std::string& output, const std::string& answer,
                  const std::string& err, int exitCode) {
    // The input always announces three answers; the case of a short output holds one and runs into
    // the end of the file.
    return checker(title, "setter_checker_yesno", "3\n", output, answer, err, exitCode);
}

// A faulty word is the participant's error in the output (exit code 2) but a failure in the answer
// file (3). The participant's word is quoted as written, the jury's in capitals. The long word has
// 80 letters, of which the first 30 and the last 31 are kept.
INSTANTIATE_TEST_SUITE_P(
    YesNo, SetterProgram,
    ::testing::Values(
        yesNo("any letter case", "yes NO yEs\n", "YES\nno\nYes\n", "ok 3 answers (2 YES, 1 NO)\n", 0),
        yesNo("a wrong answer names its test case", "yes yes yes\n", "YES\nNO\nYES\n",
              "wrong answer expected 'NO', but found 'YES' (test case 2)\n", 1),
        yesNo("another word", "YES maybe NO\n", "YES\nNO\nNO\n",
              "wrong output format YES or NO expected, but 'maybe' found (test case 2)\n", 2),
        yesNo("a long word is shortened", "YES " + std::string(40, 'a') + std::string(40, 'b') + " NO\n",
              "YES\nNO\nNO\n",
              "wrong output format YES or NO expected, but '" + std::string(30, 'a') + "..." + std::string(31, 'b') +
                  "' found (test case 2)\n",
              2),
        yesNo("a short output", "YES\n", "YES\nNO\nNO\n",
              "wrong output format Unexpected end of file - token expected (test case 2)\n", 2),
        yesNo("a bad answer file", "YES NO NO\n", "YES\nperhaps\nNO\n",
              "FAIL the jury's answer is 'PERHAPS', neither YES nor NO (test case 2)\n", 3)),
    CaseTitle());

// ---- a sequence checker: englishEnding, toString, expectedButFound of integers ----
std::string counting(int from, int to, int last) {
    // Gives the numbers from .. to - 1 and then last, so counting(1, 3, 103) is "1 2 103" with a
    // line end. When from equals to, only last is left.
    std::string text;
    for (int i = from; i < to; i++) text += std::to_string(i) + " ";
    return text + std::to_string(last) + "\n";
}

ProgramCase sequence(const std::string& title, const std::string& output, const std::string& answer,
                     const std::string& err, int exitCode) {
    return checker(title, "setter_checker_sequence", "", output, answer, err, exitCode);
}

// Both sequences agree up to the position, where the output holds a number 100 larger. For
// position 3 the output is 1 2 103 and the answer 1 2 3, so the position is also the expected
// value in the message.
ProgramCase differsAt(int position, const std::string& ordinal) {
    return sequence("differs at the " + ordinal, counting(1, position, position + 100), counting(1, position, position),
                    "wrong answer " + ordinal + " numbers differ - expected: '" + std::to_string(position) +
                        "', found: '" + std::to_string(position + 100) + "'\n",
                    1);
}

// The positions cover the ordinal endings: 11, 12, 13 and 111 take "th", although 21, 22, 23 and
// 102 follow their last digit. A sequence of one number has its own message, tried with the
// smallest 64-bit value. When one sequence is the beginning of the other, the verdict is about the
// lengths.
INSTANTIATE_TEST_SUITE_P(
    Sequence, SetterProgram,
    ::testing::Values(
        sequence("equal", "1\n2\n3\n", "1 2 3\n", "ok 3 numbers\n", 0),
        sequence("a single number", "-9223372036854775808\n", "-9223372036854775808\n",
                 "ok single number -9223372036854775808\n", 0),
        differsAt(1, "1st"), differsAt(2, "2nd"), differsAt(3, "3rd"), differsAt(4, "4th"), differsAt(11, "11th"),
        differsAt(12, "12th"), differsAt(13, "13th"), differsAt(21, "21st"), differsAt(22, "22nd"),
        differsAt(23, "23rd"), differsAt(102, "102nd"), differsAt(111, "111th"),
        sequence("a shorter output", "1 2\n", "1 2 3\n",
                 "wrong answer length of the sequence: expected '3', but found '2'\n", 1),
        sequence("a longer output", "1 2 3 4\n", "1 2 3\n",
                 "wrong answer length of the sequence: expected '3', but found '4'\n", 1),
        sequence("a malformed number", "1 x 3\n", "1 2 3\n", "wrong output format Expected integer, but \"x\" found\n",
                 2)),
    CaseTitle());

// ---- validators with the platform's line end (LF here), ensure and ensuref ----
ProgramCase validator(const std::string& title, const std::string& program, const std::string& input,
                      const std::string& err, int exitCode, std::vector<std::string> args = {}) {
    // A validator gets its test on standard input and must print nothing on standard output. The
    // arguments are the last parameter so that they can be left out, though they are the third
    // field of ProgramCase.
    return {title, program, std::move(args), {}, input, "", err, exitCode};
}

ProgramCase tree(const std::string& title, const std::string& input, const std::string& err, int exitCode) {
    return validator(title, "setter_validator_tree", input, err, exitCode);
}

INSTANTIATE_TEST_SUITE_P(
    Tree, SetterProgram,
    ::testing::Values(
        tree("a tree with LF line ends", "4\n1 2\n2 3\n2 4\n", "", 0),
        tree("a loop", "3\n1 2\n3 3\n", "FAIL edge 2 is a loop at vertex 3\n", 3),
        tree("a cycle", "4\n1 2\n2 3\n3 1\n", "FAIL edge 3 (3, 1) closes a cycle\n", 3),
        tree("CR LF line ends are refused", "3\r\n1 2\r\n2 3\r\n", "FAIL Expected EOLN (stdin, line 1)\n", 3),
        tree("a missing last line end", "2\n1 2", "FAIL Expected EOLN (stdin, line 2)\n", 3),
        tree("a vertex out of range", "2\n1 3\n",
             "FAIL Integer parameter [name=v] equals to 3, violates the range [1, 2] (stdin, line 2)\n", 3)),
    CaseTitle());

const std::vector<std::string> logArgs = {"--testOverviewLogFileName", "log.txt"};

// Equal neighbors count as not increasing, so 1 5 5 fails at its second pair. The feature line
// gets its "hit" only in the first case, which holds -5. The group small takes ten values and
// refuses eleven; the same eleven pass under another group, so the limit depends on the option.
INSTANTIATE_TEST_SUITE_P(
    Sorted, SetterProgram,
    ::testing::Values(
        ProgramCase{"increasing, with the overview log", "setter_validator_sorted", logArgs, {}, "3\n-5 0 7\n", "",
                    "", 0, {{"log.txt", "\"a\":\n\"n\":\nfeature \"negative\": hit\n"}}},
        // ensure quotes the condition as written; the log is written on failure too.
        ProgramCase{"not increasing", "setter_validator_sorted", logArgs, {}, "3\n1 5 5\n", "",
                    "FAIL Condition failed: \"a[i] < a[i + 1]\"\n", 3,
                    {{"log.txt", "\"a\":\n\"n\":\nfeature \"negative\":\n"}}},
        validator("ten values in the group small", "setter_validator_sorted", "10\n" + counting(1, 10, 10),
                  "", 0, {"--group", "small"}),
        validator("eleven values in the group small", "setter_validator_sorted",
                  "11\n" + counting(1, 11, 11), "FAIL n = 11 is too large for the group small\n", 3,
                  {"--group", "small"}),
        validator("eleven values in another group", "setter_validator_sorted", "11\n" + counting(1, 11, 11), "", 0,
                  {"--group", "large"}),
        validator("CR LF line ends are refused", "setter_validator_sorted", "1\r\n5\r\n",
                  "FAIL Expected EOLN (stdin, line 1)\n", 3)),
    CaseTitle());

// VARDEX_STRICT_CRLF demands CR LF whatever the platform.
INSTANTIATE_TEST_SUITE_P(
    CrLf, SetterProgram,
    ::testing::Values(validator("CR LF", "setter_validator_crlf", "3 4\r\n", "", 0),
                      validator("LF is refused", "setter_validator_crlf", "3 4\n",
                                "FAIL Expected EOLN (stdin, line 1)\n", 3),
                      validator("a lone CR is refused", "setter_validator_crlf", "3 4\r",
                                "FAIL Expected EOLN (stdin, line 1)\n", 3),
                      validator("ensure after a good read", "setter_validator_crlf", "600 500\r\n",
                                "FAIL Condition failed: \"a + b <= 1000\"\n", 3)),
    CaseTitle());

// ---- an interactor ending with quitp and a format ----
ProgramCase guess(const std::string& title, const std::string& test, const std::string& questions,
                  const std::string& out, const std::string& err, int exitCode, const std::string& recorded) {
    // The participant's side is written in full beforehand and fed to standard input, so the
    // requests don't depend on the replies; out is the interactor's half of the talk. The last
    // argument is what tout.txt must hold afterwards.
    return {title, "setter_interactor_guess", {"in.txt", "tout.txt"}, {{"in.txt", test}}, questions, out, err,
            exitCode, {{"tout.txt", recorded}}};
}

// The test line holds the number sent first, the hidden number and the questions allowed. For 30,
// the question 50 is answered "<" and 25 is answered ">". Within the allowance the score is 1.0;
// beyond it, allowed divided by asked: 1 / 2 = 0.50 and 2 / 3 = 0.6667. With 1 allowed, two
// questions still get replies and the third ends the run. Runs that reach a guess record their
// number of questions. With -appes the verdict goes to the XML file, and standard error only
// points to it.
INSTANTIATE_TEST_SUITE_P(
    Interactor, SetterProgram,
    ::testing::Values(
        guess("full score", "100 30 7\n", "? 50\n? 25\n! 30\n", "100\n<\n>\n",
              "points 1.0 guessed 30 with 2 questions\n", 7, "2\n"),
        guess("half the score", "100 30 1\n", "? 50\n? 25\n! 30\n", "100\n<\n>\n",
              "points 0.50 guessed 30 with 2 questions, 1 allowed\n", 7, "2\n"),
        guess("two thirds of the score", "100 30 2\n", "? 50\n? 25\n? 40\n! 30\n", "100\n<\n>\n<\n",
              "points 0.66666666670 guessed 30 with 3 questions, 2 allowed\n", 7, "3\n"),
        guess("a wrong guess", "100 30 7\n", "! 31\n", "100\n", "wrong answer the number is 30, but the answer is 31\n",
              1, "0\n"),
        guess("too many questions", "100 30 1\n", "? 1\n? 2\n? 3\n", "100\n>\n>\n",
              "wrong answer more than 2 questions\n", 1, ""),
        guess("a malformed request", "100 30 1\n", "# 5\n", "100\n",
              "wrong answer Token parameter [name=kind] equals to \"#\", doesn't correspond to pattern \"[?!]\"\n", 1,
              ""),
        ProgramCase{"the score in the XML result file",
                    "setter_interactor_guess",
                    {"in.txt", "tout.txt", "ans.txt", "result.xml", "-appes"},
                    {{"in.txt", "100 30 1\n"}, {"ans.txt", ""}},
                    "? 50\n? 25\n! 30\n",
                    "100\n<\n>\n",
                    "\nSee file to check exit message\n",
                    7,
                    {{"result.xml", "<?xml version=\"1.0\" encoding=\"windows-1251\"?><result outcome = \"points\" "
                                    "points = \"0.50\">0.50 guessed 30 with 2 questions, 1 allowed</result>\n"}}}),
    CaseTitle());

// ---- every form of quitp: the long-standing ones unchanged, the formatted ones ----
ProgramCase points(const std::string& form, const std::string& err) {
    // The name of the form is both the title and the content of the answer file, from which the
    // program learns which call to make.
    return checker(form, "setter_points_forms", "", "", form + "\n", err, 7);
}

// 10000000000 doesn't fit in 32 bits, so a narrowed long long would show. The percent sign in "50%
// done" has to come through both as plain text and from a format. In the XML file the points
// attribute gets a decimal part, 10000000000.0, while the text keeps the plain integer.
INSTANTIATE_TEST_SUITE_P(
    Points, SetterProgram,
    ::testing::Values(points("double-text", "points 0.50 text\n"),
                      points("double-percent", "points 0.50 50% done\n"),
                      points("int-string", "points 1 one point\n"),
                      points("double-string", "points 0.250 a quarter\n"),
                      points("double-alone", "points 2.0\n"),
                      points("int-alone", "points 3\n"),
                      points("longlong-text", "points 7 seven\n"),
                      points("longlong-string", "points -7 minus seven\n"),
                      points("long-string", "points 5 five\n"),
                      points("int-format", "points 3 3 of 5 tests, partial\n"),
                      points("longlong-format", "points 10000000000 123456789012 operations\n"),
                      points("float-format", "points 0.50 half of x\n"),
                      points("double-format", "points 0.250 1 of 4\n"),
                      points("longdouble-format", "points 0.750 ratio 0.750\n"),
                      points("size-format", "points 4 4 items\n"),
                      points("double-format-percent", "points 0.50 50% done\n"),
                      ProgramCase{"longlong-format in XML",
                                  "setter_points_forms",
                                  {"in.txt", "out.txt", "ans.txt", "result.xml", "-appes"},
                                  {{"in.txt", ""}, {"out.txt", ""}, {"ans.txt", "longlong-format\n"}},
                                  "",
                                  "",
                                  "\nSee file to check exit message\n",
                                  7,
                                  {{"result.xml", "<?xml version=\"1.0\" encoding=\"windows-1251\"?><result outcome = "
                                                  "\"points\" points = \"10000000000.0\">10000000000 123456789012 "
                                                  "operations</result>\n"}}}),
    CaseTitle());

// ---- the helpers, call by call ----
struct HelperCase {
    std::string title;
    // The helper's name first, then its arguments as text, since they become the probe's command
    // line.
    std::vector<std::string> call;
    std::string out;
    // The defaults describe a normal return, so only cases that end in a failure set this field
    // and the next.
    std::string err = "";
    int exitCode = 0;
};

void PrintTo(const HelperCase& c, std::ostream* os) { *os << c.title; }

class Helper : public ::testing::TestWithParam<HelperCase> {};

// Each case is a process of its own, which lets a helper that ends the program be tested in the
// same way as one that returns.
TEST_P(Helper, Returns) {
    const HelperCase& c = GetParam();
    ChildRun run;
    run.args = c.call;
    ChildResult r = runChild(clientPath("setter_helpers_probe"), run);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.exitCode, c.exitCode);
}

// 30 + 34 = 64 characters, the longest text that compress leaves alone. One more makes 65, and the
// result is the first 30, three dots and the last 31, again 64.
const std::string letters64 = std::string(30, 'a') + std::string(34, 'b');

// Negative numbers follow the same endings: -1st, but -12th. The letter case tests use @, [, ` and
// {, the neighbors of the ASCII letter ranges, and bytes above 127, all of which must stay as they
// are. 1234567 becomes 1.23457e+06 because the seventh digit is rounded away.
INSTANTIATE_TEST_SUITE_P(
    Text, Helper,
    ::testing::Values(
        HelperCase{"englishEnding",
                   {"englishEnding", "0", "1", "2", "3", "4", "10", "11", "12", "13", "14", "21", "22", "23", "101",
                    "102", "103", "111", "112", "113", "1000", "-1", "-12", "-2147483648", "2147483647"},
                   "0th\n1st\n2nd\n3rd\n4th\n10th\n11th\n12th\n13th\n14th\n21st\n22nd\n23rd\n101st\n102nd\n103rd\n"
                   "111th\n112th\n113th\n1000th\n-1st\n-12th\n-2147483648th\n2147483647th\n"},
        HelperCase{"compress keeps 64 characters", {"compress", letters64}, letters64 + "\n"},
        HelperCase{"compress shortens 65 characters",
                   {"compress", letters64 + "c"},
                   std::string(30, 'a') + "..." + std::string(30, 'b') + "c\n"},
        HelperCase{"compress of nothing", {"compress", ""}, "\n"},
        HelperCase{"upperCase of ASCII letters only", {"upperCase", "@AZ[`az{ yes, No! 7 \xe9\xff"},
                   "@AZ[`AZ{ YES, NO! 7 \xe9\xff\n"},
        HelperCase{"lowerCase of ASCII letters only", {"lowerCase", "@AZ[`az{ YES, No! 7 \xc9\xff"},
                   "@az[`az{ yes, no! 7 \xc9\xff\n"},
        HelperCase{"toString of the smallest int", {"toString", "int", "-2147483648"}, "-2147483648\n"},
        HelperCase{"toString of the largest unsigned", {"toString", "uint", "4294967295"}, "4294967295\n"},
        HelperCase{"toString of the smallest long long", {"toString", "ll", "-9223372036854775808"},
                   "-9223372036854775808\n"},
        HelperCase{"toString of the largest unsigned long long", {"toString", "ull", "18446744073709551615"},
                   "18446744073709551615\n"},
        HelperCase{"toString of a long", {"toString", "long", "-5"}, "-5\n"},
        HelperCase{"toString of zero", {"toString", "int", "0"}, "0\n"},
        HelperCase{"toString of 0.1", {"toString", "double", "0.1"}, "0.1\n"},
        HelperCase{"toString keeps six digits", {"toString", "double", "1234567"}, "1.23457e+06\n"},
        HelperCase{"toString of minus zero", {"toString", "double", "-0"}, "-0\n"},
        HelperCase{"toString of a float", {"toString", "float", "0.5"}, "0.5\n"},
        HelperCase{"toString of a long double", {"toString", "ldouble", "2.5"}, "2.5\n"},
        // Anywhere, also before any registration; the condition is quoted whole, commas included.
        HelperCase{"ensure that holds", {"ensure", "pass"}, "passed\n"},
        HelperCase{"ensure that fails", {"ensure", "fail"}, "",
                   "FAIL Condition failed: \"std::is_same<int, long>::value || args.at(1) == \"pass\"\"\n", 3}),
    CaseTitle());

// The numbers stay text all the way to the probe, which allows nan, inf and hexadecimal values in
// the table.
HelperCase compare(const std::string& expected, const std::string& result, const std::string& maxError, bool match) {
    return {"doubleCompare " + expected + " " + result + " " + maxError,
            {"doubleCompare", expected, result, maxError},
            match ? "true\n" : "false\n"};
}

// The order matters, as the relative error divides by the expected value: 2 against 3 gives 1 / 2
// = 0.5, while 3 against 2 would give a third. The result is compared as printed text.
HelperCase delta(const std::string& expected, const std::string& result, const std::string& value) {
    return {"doubleDelta " + expected + " " + result, {"doubleDelta", expected, result}, value + "\n"};
}

// Hexadecimal text names the value exactly; 0x1p-1073 in the cases is twice this.
const std::string denormal = "0x1p-1074";   // the smallest positive double

INSTANTIATE_TEST_SUITE_P(
    Reals, Helper,
    ::testing::Values(
        compare("0", "0", "0", true), compare("0", "-0", "0", true),
        compare("0", "1e-6", "1e-6", true), compare("0", "-1e-6", "1e-6", true),
        compare("0", "1.1e-6", "1e-6", false),
        // Binary differences a little above the decimal bound pass through the slack.
        compare("0.1", "0.100001", "1e-6", true), compare("0.3", "0.300001", "1e-6", true),
        compare("0.1", "0.1000011", "1e-6", false),
        compare("7", "7.000007", "1e-6", true), compare("7", "7.0000071", "1e-6", false),
        compare("-5", "-5.000005", "1e-6", true), compare("-5", "-4.999995", "1e-6", true),
        compare("-5", "-5.0000051", "1e-6", false), compare("-5", "5", "1e-6", false),
        compare("1e18", "1.000001e18", "1e-6", true), compare("1e18", "1.0000011e18", "1e-6", false),
        compare("1e18", "-1e18", "1e-6", false),
        // The slack covers 1e-15 of absolute error, so denormals always match.
        compare(denormal, "0x1p-1073", "0", true), compare(denormal, "0", "1e-9", true),
        compare("1e-14", "2e-14", "0", false), compare("1e-14", "2e-14", "1", true),
        compare("inf", "inf", "1e-6", true), compare("-inf", "-inf", "1e-6", true),
        compare("inf", "-inf", "1e-6", false), compare("inf", "1e308", "1e-6", false),
        compare("1e308", "inf", "1e-6", false), compare("1e308", "1.7e308", "0.5", false),
        compare("1e308", "1.7e308", "0.7", true),
        compare("1", "inf", "inf", false),
        compare("nan", "nan", "1e-6", true), compare("nan", "0", "1e-6", false),
        compare("0", "nan", "1e-6", false), compare("nan", "inf", "1e-6", false),
        compare("inf", "nan", "1e-6", false), compare("1", "1e300", "inf", true),
        delta("2", "3", "0.5"), delta("0", "-0.25", "0.25"), delta("-4", "-5", "0.25"),
        delta("0.5", "0.25", "0.25"), delta("1e18", "1.5e18", "0.5"), delta("3", "3", "0"),
        delta(denormal, "0", "4.9406564584124654e-324"), delta("nan", "nan", "0"), delta("inf", "inf", "0"),
        delta("-inf", "-inf", "0"), delta("inf", "-inf", "inf"), delta("1", "nan", "inf"),
        delta("nan", "1", "inf"), delta("1", "inf", "inf"), delta("inf", "1", "inf"),
        // A bound that is no error is a fault of the checker.
        HelperCase{"doubleCompare with a negative bound", {"doubleCompare", "1", "1", "-1e-9"}, "",
                   "FAIL doubleCompare: maxError should be non-negative, but -1e-09 found\n", 3},
        HelperCase{"doubleCompare with a NaN bound", {"doubleCompare", "1", "1", "nan"}, "",
                   "FAIL doubleCompare: maxError should be non-negative, but nan found\n", 3}),
    CaseTitle());

// A Windows build demands CR LF unless a define forces LF. Built here with
// _WIN32 defined, the only thing that switches on it; the validator then runs
// on an LF and a CR LF test and the shell prints each exit code.
struct BuildCase {
    std::string title;
    std::vector<std::string> defines;
    std::string out;
    // Holds the validator's message for the refused test. A warning from g++ would land here too,
    // so the build has to be silent.
    std::string err;
};

void PrintTo(const BuildCase& c, std::ostream* os) { *os << c.title; }

class StrictLineEndBuild : public ::testing::TestWithParam<BuildCase> {};

// Building and both runs share one shell script, so the program is still in the working folder
// when the two tests reach it.
TEST_P(StrictLineEndBuild, DemandsItsLineEnd) {
    const BuildCase& c = GetParam();
    // command -v is built into the shell, so the search goes through sh. Without g++ the case is
    // skipped and not failed.
    ChildRun probe;
    probe.args = {"-c", "command -v g++"};
    if (runChild("/bin/sh", probe).exitCode != 0) GTEST_SKIP() << "g++ is not installed";
    std::string script = "g++ -std=c++17 -O0";
    for (const std::string& define : c.defines) script += " -D" + define;
    // A failed build leaves with 99 at once; otherwise the last echo would turn the script's exit
    // code into 0. The doubled backslashes leave the escapes for the shell's printf to expand.
    // After a pipe, $? is the exit code of the last command, here the validator.
    script += " -I '" + sourcePath("vardex") + "' '" + sourcePath("tests/clients/setter_validator_tree.cpp") +
              "' -o validator || exit 99\n"
              "printf '2\\n1 2\\n' | ./validator; echo \"LF $?\"\n"
              "printf '2\\r\\n1 2\\r\\n' | ./validator; echo \"CR LF $?\"\n";
    ChildRun run;
    run.args = {"-c", script};
    ChildResult r = runChild("/bin/sh", run);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    // This is the status of the final echo, so 0 says that the build passed and the script ran to
    // its end; the validator's own codes are in the output.
    EXPECT_EQ(r.exitCode, 0);
}

// Each build refuses exactly one of the two tests, so the same single message is expected both
// times. The first takes CR LF and refuses LF; adding the define swaps the two exit codes.
INSTANTIATE_TEST_SUITE_P(
    Builds, StrictLineEndBuild,
    ::testing::Values(BuildCase{"Windows", {"_WIN32"}, "LF 3\nCR LF 0\n", "FAIL Expected EOLN (stdin, line 1)\n"},
                      BuildCase{"Windows forced to LF", {"_WIN32", "VARDEX_STRICT_LF"}, "LF 0\nCR LF 3\n",
                                "FAIL Expected EOLN (stdin, line 1)\n"}),
    CaseTitle());

// Forcing both strict line ends is refused when the program is compiled.
TEST(StrictLineEnd, ForcingBothDoesNotCompile) {
    ChildRun run;
    // env looks g++ up on the PATH, so the compiler is the first argument here. With -fsyntax-only
    // no output file is written.
    run.args = {"g++", "-std=c++17", "-fsyntax-only", "-DVARDEX_STRICT_LF", "-DVARDEX_STRICT_CRLF", "-I",
                sourcePath("vardex"), sourcePath("tests/clients/setter_validator_tree.cpp")};
    ChildResult r = runChild("/usr/bin/env", run);
    EXPECT_NE(r.exitCode, 0);
    // A nonzero exit code could have another cause, such as a compiler that can't be found; the
    // message ties it to the two defines.
    EXPECT_NE(r.err.find("define at most one of VARDEX_STRICT_LF and VARDEX_STRICT_CRLF"), std::string::npos) << r.err;
}

}  // namespace
