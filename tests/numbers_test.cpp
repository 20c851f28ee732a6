// Number reading as a judging system sees it: real checkers and validators read
// one token and end with the verdict, message and exit code of the reader.
#include <gtest/gtest.h>

#include "cases.h"
#include "child.h"

namespace {

using Env = std::map<std::string, std::string>;
using Files = std::map<std::string, std::string>;

// A checker run (in.txt out.txt ans.txt) whose script reads from the files given.
ChildResult runChecker(const std::string& reads, const Files& files) {
    // All three files are created empty first and then overlaid with those given, so a test names
    // just the files whose content matters while registration still finds every one.
    ChildRun run;
    run.args = {"in.txt", "out.txt", "ans.txt"};
    // The script is a list of "stream reader arguments" steps separated by semicolons, which
    // numbers_client carries out in order.
    run.env = {{"VARDEX_READS", reads}};
    run.files = {{"in.txt", ""}, {"out.txt", ""}, {"ans.txt", ""}};
    // Indexing assigns over the empty default; insert would keep the existing entry and lose the
    // test's content.
    for (const auto& [name, content] : files) run.files[name] = content;
    return runChild(clientPath("numbers_client"), run);
}

// A validator run: strict reading of standard input.
ChildResult runValidator(const std::string& reads, const std::string& input,
                         const std::vector<std::string>& args = {}) {
    // Supplies no files, since a validator takes its test from standard input. Its location notes
    // therefore say "stdin" where a checker's name a file.
    ChildRun run;
    run.args = args;
    run.env = {{"VARDEX_ROLE", "validator"}, {"VARDEX_READS", reads}};
    run.input = input;
    return runChild(clientPath("numbers_client"), run);
}

// The numeric values are the process exit codes, and TokenReading casts them directly, so neither
// order nor values may change on their own.
enum Verdict { ACCEPTED = 0, WA = 1, PE = 2, FAILURE = 3 };

// Gives the prefix printed on standard error before the message, with its trailing space; ACCEPTED
// falls to the default branch.
std::string label(Verdict v) {
    switch (v) {
        case WA: return "wrong answer ";
        case PE: return "wrong output format ";
        case FAILURE: return "FAIL ";
        default: return "ok ";
    }
}

// Mirrors how long tokens are quoted in messages. Up to 64 characters stay as they are; beyond
// that the first 30, three dots and the last 31 make exactly 64. A token of 70 sevens thus becomes
// 30 sevens, "..." and 31 sevens.
std::string shortened(const std::string& s) {
    return s.size() <= 64 ? s : s.substr(0, 30) + "..." + s.substr(s.size() - 31);
}

// Quotes the token as given, unlike the two double helpers further down, which shorten it
// themselves. A caller with an integer token above 64 characters has to pass it through shortened
// first.
std::string expectedInteger(const std::string& token) { return "Expected integer, but \"" + token + "\" found"; }
std::string expectedInt64(const std::string& token) { return "Expected int64, but \"" + token + "\" found"; }
std::string expectedInt32(const std::string& token) { return "Expected int32, but \"" + token + "\" found"; }
std::string expectedUnsigned(const std::string& token) {
    return "Expected unsigned integer, but \"" + token + "\" found";
}
std::string expectedDouble(const std::string& token) {
    return "Expected double, but \"" + shortened(token) + "\" found";
}
std::string expectedStrict(const std::string& token) {
    return "Expected strict double, but \"" + shortened(token) + "\" found";
}

// One token read by one reader: either accepted (result is the value read) or
// refused with the verdict and message shown on ouf.
struct TokenCase {
    std::string title;
    // Placed after the stream name to form one script step, so it may carry bounds, digit counts
    // and a variable name. A "~" stands in the name's place when messages should show no name.
    std::string reader;   // reader and its arguments, as in the client's script
    // Written to the stream followed by one newline. For array readers it holds several numbers
    // separated by single spaces, which the validator's strict stream requires.
    std::string token;
    Verdict verdict;
    // For an accepted token, the value as the client prints it, so "1e5" gives "100000". For a
    // refusal, the message without verdict prefix or location, since both depend on the stream.
    std::string result;
};

// Lets GoogleTest show the title for a failing case instead of the bytes of the struct.
void PrintTo(const TokenCase& c, std::ostream* os) { *os << c.title; }

class TokenReading : public ::testing::TestWithParam<TokenCase> {};

// The same token read from each of the three streams of a checker and from a
// validator's strict standard input: ouf keeps the verdict; inf and ans turn
// it into a failure naming the stream (a failure stays as it is).
TEST_P(TokenReading, GivesTheSameResultOnEveryStream) {
    const TokenCase& c = GetParam();
    // Pairs each stream's name in the script with the file behind it. The file name is needed
    // twice: to place the token, and to build the location expected in the message.
    const std::map<std::string, std::string> files = {{"ouf", "out.txt"}, {"inf", "in.txt"}, {"ans", "ans.txt"}};
    for (const auto& [stream, file] : files) {
        SCOPED_TRACE(stream);
        // The other two files stay empty, so a value read from the wrong stream would show up as
        // an end-of-file error.
        ChildResult r = runChecker(stream + " " + c.reader, {{file, c.token + "\n"}});
        if (c.verdict == ACCEPTED) {
            EXPECT_EQ(r.err, "ok " + c.result + "\n");
            EXPECT_EQ(r.exitCode, 0);
        } else if (stream == "ouf" || c.verdict == FAILURE) {
            // A FAILURE comes from wrong reader arguments, not from the data, so it reads the same
            // on every stream and names no file.
            EXPECT_EQ(r.err, label(c.verdict) + c.result + "\n");
            EXPECT_EQ(r.exitCode, static_cast<int>(c.verdict));
        } else {
            // For example, "01" read by readLong from ans.txt gives: FAIL Expected integer, but
            // "01" found (ans.txt). The jury's own files cannot earn a contestant's verdict, hence
            // exit code 3 for WA and PE alike.
            EXPECT_EQ(r.err, "FAIL " + c.result + " (" + file + ")\n");
            EXPECT_EQ(r.exitCode, 3);
        }
    }
    SCOPED_TRACE("validator");
    // The two extra steps prove that an accepted token was consumed exactly, with the newline and
    // the end of input right behind it. A refused token ends the run before they are reached.
    ChildResult r = runValidator("inf " + c.reader + ";inf readEoln;inf readEof", c.token + "\n");
    if (c.verdict == ACCEPTED) {
        EXPECT_EQ(r.out, c.result + " eoln eof\n");
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.exitCode, 0);
    } else {
        // A validator has no contestant to blame, so WA and PE also become FAIL. They gain the
        // location, while a FAILURE about the reader's arguments has none.
        EXPECT_EQ(r.err, "FAIL " + c.result + (c.verdict == FAILURE ? "" : " (stdin, line 1)") + "\n");
        EXPECT_EQ(r.exitCode, 3);
    }
}

// Bounds first, then the least and greatest number of digits after the point, then no name. The
// bounds are wide, so the cases using it are decided by format and not by range.
const std::string strict12 = "readStrictReal -1e9 1e9 1 2 ~";
// Allows up to 1000 digits after the point, which takes the digit count out of play: tiny1001 has
// 999 of them and is refused for its total length.
const std::string strictAny = "readStrictReal -1e9 1e9 0 1000 ~";
// A 1 with 399 zeros before the point is about 1e399, beyond the largest double of about 1.8e308,
// though its form is perfectly strict.
const std::string digits400 = "1" + std::string(399, '0') + ".5";
// "0." plus 997 zeros plus "1" is 2 + 997 + 1 = 1000 characters, the longest token accepted below.
// The value is too small for a double and reads as 0.
const std::string tiny1000 = "0." + std::string(997, '0') + "1";         // 1000 characters
const std::string tiny1001 = "0." + std::string(998, '0') + "1";         // 1001 characters
// "-0." plus 996 zeros plus "1" keeps to the same 1000 characters, so it passes the length limit
// and is refused for its sign alone.
const std::string negativeTiny = "-0." + std::string(996, '0') + "1";   // 1000 characters, rounds to -0

// Three kinds of refusal must stay apart. A malformed token, or one of 21 characters or more,
// gives "Expected integer"; one of proper form outside 64 bits gives "Expected int64"; one that
// fits 64 bits but not an int gives "Expected int32". Values such as 18446744073709551616, which
// is 2^64 and wraps to 0, catch an overflow check that merely looks at the wrapped result. The
// longest valid token, the 64-bit minimum, has 20 characters including its minus.
INSTANTIATE_TEST_SUITE_P(
    Integers, TokenReading,
    ::testing::Values(
        TokenCase{"long min", "readLong", "-9223372036854775808", ACCEPTED, "-9223372036854775808"},
        TokenCase{"long max", "readLong", "9223372036854775807", ACCEPTED, "9223372036854775807"},
        TokenCase{"long 19 digits", "readLong", "1000000000000000000", ACCEPTED, "1000000000000000000"},
        TokenCase{"long 19 characters negative", "readLong", "-999999999999999999", ACCEPTED,
                  "-999999999999999999"},
        TokenCase{"long zero", "readLong", "0", ACCEPTED, "0"},
        TokenCase{"long max plus one", "readLong", "9223372036854775808", PE, expectedInt64("9223372036854775808")},
        TokenCase{"long min minus one", "readLong", "-9223372036854775809", PE,
                  expectedInt64("-9223372036854775809")},
        TokenCase{"long 20 nines", "readLong", "99999999999999999999", PE, expectedInt64("99999999999999999999")},
        TokenCase{"long wrapping to zero", "readLong", "18446744073709551616", PE,
                  expectedInt64("18446744073709551616")},
        TokenCase{"long wrapping to a small value", "readLong", "18446744073709551617", PE,
                  expectedInt64("18446744073709551617")},
        TokenCase{"long 21 characters", "readLong", "123456789012345678901", PE,
                  expectedInteger("123456789012345678901")},
        TokenCase{"long minus zero", "readLong", "-0", PE, expectedInteger("-0")},
        TokenCase{"long double zero", "readLong", "00", PE, expectedInteger("00")},
        TokenCase{"long leading zero", "readLong", "01", PE, expectedInteger("01")},
        TokenCase{"long two leading zeros", "readLong", "007", PE, expectedInteger("007")},
        TokenCase{"long negative leading zero", "readLong", "-01", PE, expectedInteger("-01")},
        TokenCase{"long plus sign", "readLong", "+1", PE, expectedInteger("+1")},
        TokenCase{"long exponent", "readLong", "1e3", PE, expectedInteger("1e3")},
        TokenCase{"long hexadecimal", "readLong", "0x1", PE, expectedInteger("0x1")},
        TokenCase{"long lone minus", "readLong", "-", PE, expectedInteger("-")},
        TokenCase{"long double minus", "readLong", "--1", PE, expectedInteger("--1")},
        TokenCase{"long with a point", "readLong", "1.0", PE, expectedInteger("1.0")},
        TokenCase{"int max", "readInt", "2147483647", ACCEPTED, "2147483647"},
        TokenCase{"int min", "readInt", "-2147483648", ACCEPTED, "-2147483648"},
        TokenCase{"integer alias", "readInteger", "-7", ACCEPTED, "-7"},
        TokenCase{"int max plus one", "readInt", "2147483648", PE, expectedInt32("2147483648")},
        TokenCase{"int min minus one", "readInt", "-2147483649", PE, expectedInt32("-2147483649")},
        TokenCase{"int beyond 64 bits", "readInt", "99999999999999999999", PE,
                  expectedInt64("99999999999999999999")},
        TokenCase{"int plus sign", "readInt", "+1", PE, expectedInteger("+1")},
        TokenCase{"unsigned max", "readUnsignedLong", "18446744073709551615", ACCEPTED, "18446744073709551615"},
        TokenCase{"unsigned zero", "readUnsignedLong", "0", ACCEPTED, "0"},
        TokenCase{"unsigned max plus one", "readUnsignedLong", "18446744073709551616", PE,
                  "Expected unsigned int64, but \"18446744073709551616\" found"},
        TokenCase{"unsigned 20 nines", "readUnsignedLong", "99999999999999999999", PE,
                  "Expected unsigned int64, but \"99999999999999999999\" found"},
        TokenCase{"unsigned negative", "readUnsignedLong", "-1", PE, expectedUnsigned("-1")},
        TokenCase{"unsigned leading zero", "readUnsignedLong", "01", PE, expectedUnsigned("01")},
        TokenCase{"unsigned plus sign", "readUnsignedLong", "+1", PE, expectedUnsigned("+1")},
        TokenCase{"unsigned 21 characters", "readUnsignedLong", "123456789012345678901", PE,
                  expectedUnsigned("123456789012345678901")},
        TokenCase{"long quoted token is shortened", "readLong", std::string(70, '7'), PE,
                  expectedInteger(shortened(std::string(70, '7')))}),
    CaseTitle());

// Lenient readers take forms the strict ones refuse, such as "+3", ".5", "5." and exponents. The
// word "inf" is refused, yet "1e999" is accepted and becomes infinity. Strict tokens of good form
// can still fail by value, with the plain "Expected double" message: 1 followed by 301 zeros fits
// a double but is refused. A minus before a value that ends up as zero has its own message, and
// impossible digit counts are a FAILURE whatever the token.
INSTANTIATE_TEST_SUITE_P(
    Doubles, TokenReading,
    ::testing::Values(
        TokenCase{"real integer", "readReal", "1", ACCEPTED, "1"},
        TokenCase{"real negative", "readReal", "-2.5", ACCEPTED, "-2.5"},
        TokenCase{"real exponent", "readReal", "1e5", ACCEPTED, "100000"},
        TokenCase{"real capital exponent", "readReal", "1E-3", ACCEPTED, "0.001"},
        TokenCase{"real plus sign", "readReal", "+3", ACCEPTED, "3"},
        TokenCase{"real no integer part", "readReal", ".5", ACCEPTED, "0.5"},
        TokenCase{"real no fraction", "readReal", "5.", ACCEPTED, "5"},
        TokenCase{"double alias", "readDouble", "0.25", ACCEPTED, "0.25"},
        TokenCase{"real overflowing exponent is taken as scanned", "readReal", "1e999", ACCEPTED, "inf"},
        TokenCase{"real of 1000 characters", "readReal", tiny1000, ACCEPTED, "0"},
        TokenCase{"real two points", "readReal", "1.2.3", PE, expectedDouble("1.2.3")},
        TokenCase{"real two exponents", "readReal", "1e5e5", PE, expectedDouble("1e5e5")},
        TokenCase{"real nan", "readReal", "nan", PE, expectedDouble("nan")},
        TokenCase{"real inf", "readReal", "inf", PE, expectedDouble("inf")},
        TokenCase{"real comma", "readReal", "1,5", PE, expectedDouble("1,5")},
        TokenCase{"real lone minus", "readReal", "-", PE, expectedDouble("-")},
        TokenCase{"real rest after the number", "readReal", "1-2", PE, expectedDouble("1-2")},
        TokenCase{"real three minuses", "readReal", "---1", PE, expectedDouble("---1")},
        TokenCase{"real no leading digit", "readReal", "e5", PE, expectedDouble("e5")},
        TokenCase{"strict one digit", strict12, "1.5", ACCEPTED, "1.5"},
        TokenCase{"strict two digits", strict12, "1.25", ACCEPTED, "1.25"},
        TokenCase{"strict negative", strict12, "-0.5", ACCEPTED, "-0.5"},
        TokenCase{"strict double alias", "readStrictDouble -1e9 1e9 0 0 ~", "12", ACCEPTED, "12"},
        TokenCase{"strict no point", strict12, "1", PE,
                  "Expected strict double with number of digits after point in range [1,2], but \"1\" found"},
        TokenCase{"strict three digits", strict12, "1.250", PE,
                  "Expected strict double with number of digits after point in range [1,2], but \"1.250\" found"},
        TokenCase{"strict no integer part", strict12, ".5", PE, expectedStrict(".5")},
        TokenCase{"strict no fraction", strict12, "1.", PE, expectedStrict("1.")},
        TokenCase{"strict plus sign", strict12, "+1.5", PE, expectedStrict("+1.5")},
        TokenCase{"strict leading zero", strict12, "01.5", PE, expectedStrict("01.5")},
        TokenCase{"strict negative leading zero", strict12, "-01.5", PE, expectedStrict("-01.5")},
        TokenCase{"strict two zeros", strict12, "00.5", PE, expectedStrict("00.5")},
        TokenCase{"strict minus point", strict12, "-.5", PE, expectedStrict("-.5")},
        TokenCase{"strict exponent", strict12, "1e5", PE, expectedStrict("1e5")},
        TokenCase{"strict two points", strict12, "1..5", PE, expectedStrict("1..5")},
        TokenCase{"strict lone minus", strict12, "-", PE, expectedStrict("-")},
        TokenCase{"strict minus zero", strict12, "-0.0", PE, "Redundant minus in \"-0.0\" found"},
        TokenCase{"strict minus zero without point", "readStrictReal -1 1 0 0 ~", "-0", PE,
                  "Redundant minus in \"-0\" found"},
        TokenCase{"strict negative rounding to zero", strictAny, negativeTiny, PE,
                  "Redundant minus in \"" + shortened(negativeTiny) + "\" found"},
        TokenCase{"strict 400 digits", strict12, digits400, PE, expectedDouble(digits400)},
        TokenCase{"strict above 1e300", "readStrictReal -1e9 1e9 0 0 ~", "1" + std::string(301, '0'), PE,
                  expectedDouble("1" + std::string(301, '0'))},
        TokenCase{"strict of 1000 characters", strictAny, tiny1000, ACCEPTED, "0"},
        TokenCase{"strict of 1001 characters", strictAny, tiny1001, PE, expectedStrict(tiny1001)},
        TokenCase{"strict negative digit count", "readStrictReal 0 1 -1 2 ~", "0.5", FAILURE,
                  "stringToStrictDouble: minAfterPointDigitCount should be non-negative."},
        TokenCase{"strict digit counts reversed", "readStrictReal 0 1 3 2 ~", "0.5", FAILURE,
                  "stringToStrictDouble: minAfterPointDigitCount should be less or equal to "
                  "maxAfterPointDigitCount."}),
    CaseTitle());

// Values read with a range: the four message forms, the bounds printed in
// their compact form, and arrays numbering their elements.
INSTANTIATE_TEST_SUITE_P(
    Ranges, TokenReading,
    ::testing::Values(
        TokenCase{"plain", "readInt 1 100 ~", "0", WA, "Integer 0 violates the range [1, 100]"},
        TokenCase{"named", "readInt 1 100 n", "0", WA, "Integer parameter [name=n] equals to 0, violates the range [1, 100]"},
        TokenCase{"element", "readInts 3 1 100 ~ 1", "5 0 7", WA,
                  "Integer element [index=2] equals to 0, violates the range [1, 100]"},
        TokenCase{"named element", "readInts 3 1 100 a 1", "5 0 7", WA,
                  "Integer element a[2] equals to 0, violates the range [1, 100]"},
        TokenCase{"element numbered from the first index", "readLongs 2 1 10 x 5", "1 11", WA,
                  "Integer element x[6] equals to 11, violates the range [1, 10]"},
        TokenCase{"inside the range", "readInteger 1 100 n", "100", ACCEPTED, "100"},
        TokenCase{"array inside the range", "readIntegers 3 1 3 a 0", "1 2 3", ACCEPTED, "1,2,3"},
        TokenCase{"powers of ten", "readInt -1000000000 1000000000 ~", "2000000000", WA,
                  "Integer 2000000000 violates the range [-10^9, 10^9]"},
        TokenCase{"long bound 10^18", "readLong 1 1000000000000000000 n", "0", WA,
                  "Integer parameter [name=n] equals to 0, violates the range [1, 10^18]"},
        TokenCase{"long min bound", "readLong -9223372036854775808 -1 ~", "0", WA,
                  "Integer 0 violates the range [-9223372036854775808, -1]"},
        TokenCase{"readLong with int bounds", "readLongIntBounds 1 100 n", "101", WA,
                  "Integer parameter [name=n] equals to 101, violates the range [1, 100]"},
        TokenCase{"unsigned bound 10^19", "readUnsignedLong 1 10000000000000000000 u", "0", WA,
                  "Unsigned integer parameter [name=u] equals to 0, violates the range [1, 10^19]"},
        TokenCase{"readLong with unsigned bounds", "readLongUnsignedBounds 5 500000000 u", "18446744073709551615", WA,
                  "Unsigned integer parameter [name=u] equals to 18446744073709551615, violates the range [5, 5*10^8]"},
        TokenCase{"unsigned element", "readUnsignedLongs 2 0 120000000 ~ 0", "5 120000001", WA,
                  "Unsigned integer element [index=1] equals to 120000001, violates the range [0, 12*10^7]"},
        TokenCase{"double named", "readReal 0 1 x", "1.5", WA,
                  "Double parameter [name=x] equals to 1.5, violates the range [0, 1]"},
        TokenCase{"double element", "readReals 3 0 1 ~ 1", "0 1.5 1", WA,
                  "Double element [index=2] equals to 1.5, violates the range [0, 1]"},
        TokenCase{"double named element", "readDoubles 2 0 1 d 1", "0.5 -0.25", WA,
                  "Double element d[2] equals to -0.25, violates the range [0, 1]"},
        TokenCase{"double with six significant digits", "readDouble 0 1000000 ~", "1234567.5", WA,
                  "Double 1.23457e+06 violates the range [0, 1e+06]"},
        TokenCase{"strict double", "readStrictReal 0 1 0 2 ~", "2.5", WA, "Strict double 2.5 violates the range [0, 1]"},
        TokenCase{"strict named element", "readStrictReals 2 0 1 0 2 s 1", "0.5 1.01", WA,
                  "Strict double element s[2] equals to 1.01, violates the range [0, 1]"},
        TokenCase{"strict array alias", "readStrictDoubles 2 0 1 0 2 s 1", "0.5 1.00", ACCEPTED, "0.5,1"},
        TokenCase{"array element malformed", "readInts 2 0", "1 x", PE, expectedInteger("x")}),
    CaseTitle());

// Array sizes are checked first, under the name of the member called.
// Integers with 16 or more bytes after their start are converted from whole
// words of the block. Every digit count and both signs, on standard input and
// in a named file, must read as written; a token the scan must not take (a
// leading zero, "-0", a value outside int) goes on to the general path's
// refusal even with plenty of bytes after it.
TEST(IntegerScan, EveryDigitCountAndSignReadsAsWritten) {
    // Its prefixes give every length from 1 to 19, and the full one, 1234567890123456789, is still
    // below the signed 64-bit maximum, so no token here may be refused for its value.
    const std::string digits = "1234567890123456789";
    std::string input, strictReads, lenientReads, values;
    // Yields 38 tokens, each length first without and then with a minus: 1, -1, 12, -12 and so on.
    // One run reads them all, so each also starts at a different offset in the input.
    for (std::size_t count = 1; count <= digits.size(); count++)
        for (const std::string sign : {"", "-"}) {
            const std::string token = sign + digits.substr(0, count);
            input += token + " ";
            // A strict stream does not skip blanks, so the space after every token needs a step of
            // its own; the lenient script leaves it out.
            strictReads += "inf readLong;inf readSpace;";
            lenientReads += "ouf readLong;";
            values += token + " ";
        }
    // The closing 0 has just two bytes from its start to the end of input, too few for the
    // whole-word conversion, so the same run also passes through the ordinary path.
    input += "0\n";
    SCOPED_TRACE(input);
    ChildResult strict = runValidator(strictReads + "inf readLong;inf readEoln;inf readEof", input);
    std::string spaced;
    // Turns the list "1 -1 " into "1 space -1 space ", because the validator client also prints a
    // word for each readSpace step. `next` is assigned in the condition before its first use.
    for (std::size_t at = 0, next; (next = values.find(' ', at)) != std::string::npos; at = next + 1)
        spaced += values.substr(at, next - at) + " space ";
    EXPECT_EQ(strict.out, spaced + "0 eoln eof\n");
    // Shows the child's standard error on failure, where the refusing message and its line are
    // found.
    EXPECT_EQ(strict.exitCode, 0) << strict.err;
    // The checker reports all values in its verdict message, separated by spaces, so `values` can
    // be compared as it was built.
    ChildResult lenient = runChecker(lenientReads + "ouf readLong", {{"out.txt", input}});
    EXPECT_EQ(lenient.err, "ok " + values + "0\n");

    // One space, twenty digits and a newline add 22 bytes, so even the two-character tokens below
    // have more than 16 bytes after their start.
    const std::string padding = " " + std::string(20, '7') + "\n";
    // Each entry holds just the reader and the full message; the token to feed in is cut out of
    // the message, so the two cannot disagree. The integers lie one step outside their type's
    // range or break the form, such as 0123456789012345 with its leading zero.
    const std::vector<std::pair<std::string, std::string>> refused = {
        {"inf readInt", expectedInt32("2147483648")},  {"inf readInt", expectedInt32("-2147483649")},
        {"inf readLong", expectedInteger("-0")},       {"inf readLong", expectedInteger("0123456789012345")},
        {"inf readLong", expectedInt64("9223372036854775808")},
        {"inf readUnsignedLong", expectedUnsigned("-5")}};
    for (const auto& [reader, message] : refused) {
        // Takes the text between the first and the last quote: from Expected int32, but
        // "2147483648" found it yields 2147483648.
        const std::string token = message.substr(message.find('"') + 1, message.rfind('"') - message.find('"') - 1);
        SCOPED_TRACE(token);
        ChildResult r = runValidator(reader, token + padding);
        // The message quotes the token alone, which also shows that none of the padding digits
        // were taken into the number.
        EXPECT_EQ(r.err, "FAIL " + message + " (stdin, line 1)\n");
        EXPECT_EQ(r.exitCode, 3);
    }
}

// Array members share their meaning under several names, and the message has to carry the name the
// caller wrote, so readIntegers must not report itself as readInts.
TEST(ArraySizes, AreRefusedUnderTheReadersName) {
    // Sizes sit just outside the permitted 0 to 100000000, at -1 and 100000001. Forms with and
    // without bounds are both listed, so each overload's check is exercised.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"readInts -1 1", "readInts: size should be non-negative."},
        {"readIntegers -1 1 5 ~ 1", "readIntegers: size should be non-negative."},
        {"readLongs -1 1", "readLongs: size should be non-negative."},
        {"readUnsignedLongs -1 1 5 ~ 1", "readUnsignedLongs: size should be non-negative."},
        {"readReals -1 1", "readReals: size should be non-negative."},
        {"readDoubles -1 0 1 ~ 1", "readDoubles: size should be non-negative."},
        {"readStrictReals -1 0 1 0 2 ~ 1", "readStrictReals: size should be non-negative."},
        {"readStrictDoubles -1 0 1 0 2 ~ 1", "readStrictDoubles: size should be non-negative."},
        {"readInts 100000001 1 5 ~ 1", "readInts: size should be at most 100000000."},
        {"readLongs 100000001 1 5 ~ 1", "readLongs: size should be at most 100000000."},
        {"readUnsignedLongs 100000001 1", "readUnsignedLongs: size should be at most 100000000."},
        {"readDoubles 100000001 1", "readDoubles: size should be at most 100000000."},
    };
    for (const auto& [reader, message] : cases) {
        SCOPED_TRACE(reader);
        // The file holds two readable numbers, far fewer than the large sizes ask for. The size
        // message therefore shows that the check came before reading, as otherwise the data would
        // run out first.
        ChildResult r = runChecker("ouf " + reader, {{"out.txt", "1 2\n"}});
        // Although the stream is ouf, the outcome is FAIL without a file name: a bad size is the
        // program's mistake, not the contestant's.
        EXPECT_EQ(r.err, "FAIL " + message + "\n");
        EXPECT_EQ(r.exitCode, 3);
    }
}

TEST(Arrays, LenientStreamsTakeAnyBlanksStrictOnesExactlyOneSpace) {
    // Mixes a newline, a tab, a Windows line end and a run of spaces, all of which a lenient
    // stream skips between elements.
    ChildResult lenient = runChecker("ouf readInts 3 1", {{"out.txt", "1\n\t2\r\n   3\n"}});
    EXPECT_EQ(lenient.err, "ok 1,2,3\n");

    ChildResult strict = runValidator("inf readInts 3 1;inf readEoln;inf readEof", "1 2 3\n");
    EXPECT_EQ(strict.out, "1,2,3 eoln eof\n");
    EXPECT_EQ(strict.exitCode, 0);

    // The strict array reader takes one space between elements, so the second space is what the
    // next token read meets, and it refuses it.
    ChildResult doubled = runValidator("inf readInts 3 1", "1  2 3\n");
    EXPECT_EQ(doubled.err, "FAIL Unexpected white-space - token expected (stdin, line 1)\n");
    EXPECT_EQ(doubled.exitCode, 3);
}

// The type named is that of the reader called, with one exception to keep in mind:
// readUnsignedLong also says int64.
TEST(EndOfFile, LenientReadersNameWhatTheyExpected) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"readInt", "int32"},
        {"readInteger 1 5 ~", "int32"},
        {"readLong", "int64"},
        {"readUnsignedLong", "int64"},
        {"readUnsignedLong 0 5 ~", "int64"},
        {"readReal", "double"},
        {"readDouble 0 1 ~", "double"},
        {"readStrictReal 0 1 0 2 ~", "strict double"},
        {"readInts 3 1", "int32"},
    };
    for (const auto& [reader, what] : cases) {
        SCOPED_TRACE(reader);
        const std::string message = "Unexpected end of file - " + what + " expected";
        // The array case supplies two of its three elements, so the end is met in the middle of
        // the array; the others get nothing but blanks. The comparison repeats the text of the
        // table entry, so changing one means changing the other.
        ChildResult onOutput = runChecker("ouf " + reader, {{"out.txt", reader == "readInts 3 1" ? "1 2 \n" : " \n\t\r\n"}});
        EXPECT_EQ(onOutput.err, "wrong output format " + message + "\n");
        EXPECT_EQ(onOutput.exitCode, 2);
        // The same message from the jury's answer becomes a failure with the file name added. Here
        // the array too finds no element at all.
        ChildResult onAnswer = runChecker("ans " + reader, {{"ans.txt", "  "}});
        EXPECT_EQ(onAnswer.err, "FAIL " + message + " (ans.txt)\n");
        EXPECT_EQ(onAnswer.exitCode, 3);
    }
}

// A strict stream does not skip blanks first, so the reader cannot tell early that the data has
// run out. The token reader reports it, saying "token expected" without naming a type.
TEST(EndOfFile, StrictReadersLeaveItToTheTokenReader) {
    // The 5 is there, but the space in front of it is already an error on a strict stream.
    ChildResult blank = runValidator("inf readInt", " 5\n");
    EXPECT_EQ(blank.err, "FAIL Unexpected white-space - token expected (stdin, line 1)\n");
    ChildResult empty = runValidator("inf readReal", "");
    EXPECT_EQ(empty.err, "FAIL Unexpected end of file - token expected (stdin, line 1)\n");
    EXPECT_EQ(empty.exitCode, 3);
}

}  // namespace
