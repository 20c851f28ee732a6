// Reading as checkers and validators do it: a client runs a script of reading
// operations on real files and on standard input, and the tests check what each
// operation returned (standard output), the verdict (standard error) and the
// exit code. Verdicts on the output under test stand; on the input and the
// answer they become failures naming the file.
#include <gtest/gtest.h>

#include "child.h"

namespace {

using Env = std::map<std::string, std::string>;
using Files = std::map<std::string, std::string>;

// One run of a reading client, built by chaining: on() gives the title, the stream methods bind
// content, strict, mode, lf and crlf adjust the run, run() gives the script and expect() closes
// the case. The setters return the case itself, so their order matters only where two write the
// same field. What stays unset keeps its default: lenient reading, empty texts and exit code 0.
struct ReadCase {
    std::string title;
    // The program to run, one of three that differ in the line end strict reading accepts. The one
    // named here takes the platform's own, which the cases expect to be LF alone: on 1 and CR LF,
    // readEoln fails after word=1.
    std::string client = "reading_client";
    // Variables that bind the streams and set limits such as VARDEX_MAXFILE and VARDEX_MAXTOKEN.
    // The limits are inclusive: with a token limit of 3, abc is read, while abcdefgh fails and is
    // shown as abcd... in the message. A file of 10 bytes passes a file limit of 10 and one of 11
    // does not.
    Env env;
    // File name to content. A name that stands in env but not here is how the cases get a missing
    // file: a missing input reads as an empty stream until a token, line or character is demanded
    // of it, while a missing output ends with code 2 and a missing answer with code 3 even when
    // the script is empty.
    Files files;
    std::string input;
    // Operation names, each followed by its operands, carried out from left to right on one stream
    // until use names another. Escapes are decoded by the client: unread with a backslash and an n
    // pushes back a line feed, as the next=10 after it shows.
    std::vector<std::string> args;
    // A name=value line for each operation that reports a result, with unprintable bytes escaped,
    // as a CR inside a line shows. use prints nothing. The operation that ends the client prints
    // nothing here either, so the last line tells how far the script got before the verdict.
    std::string out;
    std::string err;
    // 0 for acceptance or a script that ran through, 1 for a wrong answer, 2 for a format error, 3
    // for FAIL.
    int exitCode = 0;

    // The stream under test: in.txt as inf, out.txt as ouf, ans.txt as ans, or standard input as inf.
    ReadCase& inFile(const std::string& content) { return bound("VARDEX_INF", "in.txt", content); }
    // The script has to say use ouf before it reads, since operations go to inf at first. Reading
    // errors here become verdicts on the output: a missing token gives code 2 and a pattern
    // mismatch code 1, both without a file name. A negative array size or an illegal pattern still
    // ends with FAIL and 3, because the fault lies in the call and not in the data.
    ReadCase& outFile(const std::string& content) { return bound("VARDEX_OUF", "out.txt", content); }
    // Errors found here are failures with the file name added: the line ab c against [a-z]+ ends
    // with code 3 and (ans.txt), where the same line on ouf ends with code 1.
    ReadCase& ansFile(const std::string& content) { return bound("VARDEX_ANS", "ans.txt", content); }
    // Standard input behaves unlike a file in ways the cases pin down. The byte 0xe9 comes out of
    // readChar as 233 and not as -23. The byte 0xff reads as the end, so a, 0xff, b yields the
    // token a and then eof, where a file gives a token that holds the byte. Push-back goes past
    // the 1000000 characters that a file allows, but a character pushed back after the end is not
    // seen again. reset and a second binding are refused.
    ReadCase& stdinText(const std::string& content) {
        env["VARDEX_INF"] = "-";
        input = content;
        return *this;
    }
    // The argument names the stream to be read strictly. Strict reading skips no blanks before a
    // token, wants the exact line end and does not take the end of the file for one: on a 1 with
    // nothing after it, eoln gives 0 where lenient reading gives 1. seekEoln still passes over
    // spaces and tabs.
    ReadCase& strict(const std::string& streams = "inf") { return set("VARDEX_STRICT", streams); }
    ReadCase& mode(const std::string& name) { return set("VARDEX_MODE", name); }
    // Strict reading with this client takes LF alone: on CR LF, eoln gives 0 and leaves both
    // characters, so next returns 13 and the eoln after it gives 1. Lenient reading still takes
    // both forms, so the choice shows only together with strict().
    ReadCase& lf() {
        client = "reading_lf_client";
        return *this;
    }
    // Strict reading with this client takes CR LF alone: on 1 and LF, eoln gives 0 and the LF is
    // still there for next, which returns 10.
    ReadCase& crlf() {
        client = "reading_crlf_client";
        return *this;
    }
    // The way in for variables without a method of their own. A second call with the same key
    // replaces the value, so setting VARDEX_INF after inFile() would keep the content in files but
    // bind another name.
    ReadCase& set(const std::string& key, const std::string& value) {
        env[key] = value;
        return *this;
    }
    // Takes the script by value and moves it in, replacing a script given before. An empty script
    // is enough for the missing output, missing answer and oversized file cases, which fail
    // without an operation being asked for.
    ReadCase& run(std::vector<std::string> script) {
        args = std::move(script);
        return *this;
    }
    // Closes the chain and returns a copy, because the chain starts from the temporary that on()
    // returns and the case has to outlive it. The defaults are written as well, so leaving them
    // out means an empty verdict and exit code 0, whatever was there before.
    ReadCase expect(const std::string& stdoutText, const std::string& stderrText = "", int code = 0) {
        out = stdoutText;
        err = stderrText;
        exitCode = code;
        return *this;
    }

private:
    // Keeps the two halves of a binding together: the variable names the file and files holds its
    // content. With the variable alone the client would find no such file. Calls for different
    // streams add up, since each has its own variable and file name.
    ReadCase& bound(const std::string& variable, const std::string& file, const std::string& content) {
        env[variable] = file;
        files[file] = content;
        return *this;
    }
};

// Starts from the defaults, so a case begins with the standard client, no stream bound and lenient
// reading. The chain then works on the returned temporary until expect() copies it.
ReadCase on(const std::string& title) {
    ReadCase c;
    c.title = title;
    return c;
}

// Has to stay in the namespace of ReadCase for GoogleTest to find it. A failing case is then shown
// by its title in place of raw bytes, so titles should differ.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.title; }

// Shared by the ten suites below; GetParam() gives the case, and the fixture itself keeps nothing.
class Reading : public ::testing::TestWithParam<ReadCase> {};

// Each case is one client run: files, variables, input and script go in, and both outputs and the
// exit code are compared whole. A failing verdict ends the client, which is why a case expects at
// most one and why a script that goes on after it would prove nothing.
TEST_P(Reading, ReturnsValuesAndReportsVerdicts) {
    const ReadCase& c = GetParam();
    ChildRun run;
    run.args = c.args;
    // env and files have to travel together, because the variables hold the names to which files
    // gives content.
    run.env = c.env;
    run.files = c.files;
    run.input = c.input;
    ChildResult r = runChild(clientPath(c.client), run);
    // EXPECT keeps going after a mismatch, so the values read before an error, the verdict and the
    // code are seen together.
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.exitCode, c.exitCode);
}

// The tail of FAIL messages about the content of in.txt. Verdicts on ouf have no such tail, and
// standard input in validator mode shows stdin and a line number in its place. A message about the
// call and not the content, such as a negative array size, goes without it even on inf.
const std::string inFail = " (in.txt)\n";

// ---- line ends, demanded characters, end of file (the CR LF cases with VARDEX_STRICT_CRLF) ----
INSTANTIATE_TEST_SUITE_P(
    Characters, Reading,
    ::testing::Values(
        on("lenient eoln takes CR LF").inFile("1 2\r\n").run({"word", "word", "eoln", "eof"})
            .expect("word=1\nword=2\neoln=1\neof=1\n"),
        on("lenient eoln takes LF").inFile("1 2\n").run({"word", "word", "eoln", "eof"})
            .expect("word=1\nword=2\neoln=1\neof=1\n"),
        on("lenient eoln at the end of the file").inFile("1 2").run({"word", "word", "eoln", "eof"})
            .expect("word=1\nword=2\neoln=1\neof=1\n"),
        on("lenient lone CR is no line end and stays").inFile("\rx").run({"eoln", "next", "next"})
            .expect("eoln=0\nnext=13\nnext=120\n"),
        on("lenient CR CR LF: the first CR stays").inFile("\r\r\n").run({"eoln", "next", "eoln", "eof"})
            .expect("eoln=0\nnext=13\neoln=1\neof=1\n"),
        on("seekEoln skips spaces and tabs").inFile(" \t \r\nx").run({"seekEoln", "next"})
            .expect("seekEoln=1\nnext=120\n"),
        on("seekEoln consumes the spaces before other data").inFile("  x").run({"seekEoln", "next"})
            .expect("seekEoln=0\nnext=120\n"),
        on("strict seekEoln skips spaces and tabs before CR LF").crlf().inFile(" \t\r\n").strict()
            .run({"seekEoln", "eof"})
            .expect("seekEoln=1\neof=1\n"),
        on("strict seekEoln refuses LF").crlf().inFile(" \n").strict().run({"seekEoln", "next"})
            .expect("seekEoln=0\nnext=10\n"),
        on("seekEoln takes one line end at a time").inFile("\n\nx").run({"seekEoln", "seekEoln", "seekEoln"})
            .expect("seekEoln=1\nseekEoln=1\nseekEoln=0\n"),
        on("strict eoln refuses LF alone").crlf().inFile("1\n").strict().run({"word", "eoln", "next"})
            .expect("word=1\neoln=0\nnext=10\n"),
        on("strict eoln takes CR LF").crlf().inFile("1\r\n").strict().run({"word", "eoln", "eof"})
            .expect("word=1\neoln=1\neof=1\n"),
        on("strict eoln refuses the end of the file").inFile("1").strict().run({"word", "eoln", "eof"})
            .expect("word=1\neoln=0\neof=1\n"),
        on("strict eoln puts back CR and what follows").inFile("\rx").strict().run({"eoln", "next", "next"})
            .expect("eoln=0\nnext=13\nnext=120\n"),
        on("strict readEoln on LF fails on inf").crlf().inFile("1\n").strict().run({"word", "readEoln"})
            .expect("word=1\n", "FAIL Expected EOLN" + inFail, 3),
        on("strict readEoln on LF is a format error on ouf").crlf().outFile("1\n").strict("ouf")
            .run({"use", "ouf", "word", "readEoln"})
            .expect("word=1\n", "wrong output format Expected EOLN\n", 2),
        on("readChar at LF").inFile("\n").run({"char", "x"})
            .expect("", "FAIL Unexpected character #10, but 'x' expected" + inFail, 3),
        on("readChar at CR").inFile("\r").run({"char", "x"})
            .expect("", "FAIL Unexpected character #13, but 'x' expected" + inFail, 3),
        on("readChar at another character").inFile("a").run({"char", "x"})
            .expect("", "FAIL Unexpected character 'a', but 'x' expected" + inFail, 3),
        on("readChar at the end shows byte 255").inFile("").run({"char", "x"})
            .expect("", "FAIL Unexpected character '\xff', but 'x' expected" + inFail, 3),
        on("readChar and readSpace take what is there").inFile("x y").run({"char", "x", "space", "char", "y", "eof"})
            .expect("char=x\nspace= \nchar=y\neof=1\n"),
        on("readSpace elsewhere").inFile("xy").run({"char", "x", "space"})
            .expect("char=x\n", "FAIL Unexpected character 'y', but ' ' expected" + inFail, 3),
        on("readChar of a byte above 127").inFile("\xe9").run({"char", "\\xe9", "eof"}).expect("char=\\xe9\neof=1\n"),
        on("readEof with data left").inFile("a").run({"readEof"}).expect("", "FAIL Expected EOF" + inFail, 3),
        on("readEof does not skip blanks").inFile("\n").run({"readEof"})
            .expect("", "FAIL Expected EOF" + inFail, 3),
        on("readEof at the end").inFile("a").run({"word", "readEof"}).expect("word=a\nreadEof=\n")));

// ---- the three sources: push-back, end of file, line counting ----
INSTANTIATE_TEST_SUITE_P(
    Sources, Reading,
    ::testing::Values(
        on("string source moves back past its end without writing").inFile("")
            .run({"string", "ab", "next", "next", "next", "next", "unread", "z", "cur", "unread", "y", "cur",
                  "unread", "q", "cur", "line", "name"})
            .expect("string=based on in.txt strict=0 mode=0 opened=1\nnext=97\nnext=98\nnext=255\nnext=255\n"
                    "unread=\ncur=255\nunread=\ncur=255\nunread=\ncur=113\nline=-1/-1\nname=aq\n"),
        on("string source cannot move before its start").inFile("").run({"string", "ab", "unread", "x"})
            .expect("string=based on in.txt strict=0 mode=0 opened=1\n",
                    "FAIL FileFileInputStreamReader::unreadChar(int): pos == 0.\n", 3),
        on("string source is named by its shortened text").inFile("")
            .run({"string", std::string(40, 'a') + std::string(40, 'b'), "name"})
            .expect("string=based on in.txt strict=0 mode=0 opened=1\nname=" + std::string(30, 'a') + "..." +
                    std::string(31, 'b') + "\n"),
        on("string stream over strict ouf keeps its role and strictness").crlf().outFile("").strict("ouf")
            .run({"use", "ouf", "string", "a\\n", "word", "readEoln"})
            .expect("string=based on out.txt strict=1 mode=1 opened=1\nword=a\n",
                    "wrong output format Expected EOLN\n", 2),
        on("buffered file: a pushed-back end of file stays the end").inFile("a")
            .run({"next", "next", "unreadEof", "cur", "eof", "unread", "b", "next", "next"})
            .expect("next=97\nnext=255\nunreadEof=\ncur=255\neof=1\nunread=\nnext=98\nnext=255\n"),
        on("buffered file: 1000000 characters can be pushed back, not one more").inFile("ab")
            .run({"unreadMany", "1000000", "next", "unreadMany", "2"})
            .expect("unreadMany=\nnext=120\n", "FAIL BufferedFileInputStreamReader::unreadChar(int): bufferPos < 0\n",
                    3),
        on("buffered file: skipping across a block boundary skips").inFile(std::string(1000000, 'a') + "bc")
            .run({"nextMany", "1000000", "skip", "next", "next"})
            .expect("nextMany=97\nskip=\nnext=99\nnext=255\n"),
        on("buffered file: blocks follow each other").inFile(std::string(1000001, 'a') + "\n")
            .run({"readLine", "line", "eof"})
            .expect("readLine=" + std::string(1000001, 'a') + "\nline=2/1\neof=1\n"),
        on("buffered file: bytes above 127 come out signed").inFile("\xe9").run({"readChar"}).expect("readChar=-23\n"),
        on("buffered file: line count follows LF both ways").inFile("a\nb\n")
            .run({"line", "next", "next", "line", "unread", "\\n", "line", "next", "next", "line"})
            .expect("line=1/-1\nnext=97\nnext=10\nline=2/-1\nunread=\nline=1/-1\nnext=10\nnext=98\nline=2/-1\n"),
        on("stdin: bytes come out as 0..255").stdinText("\xe9").run({"readChar"}).expect("readChar=233\n"),
        on("stdin: byte 255 reads as the end").stdinText("a\xff" "b").run({"next", "cur", "eof"})
            .expect("next=97\ncur=255\neof=1\n"),
        on("stdin: after its end, pushed-back characters read as the end").stdinText("a")
            .run({"next", "next", "unread", "z", "next"})
            .expect("next=97\nnext=255\nunread=\nnext=255\n"),
        on("stdin: push-back is unbounded").stdinText("q")
            .run({"unreadMany", "1500000", "nextMany", "1500000", "next", "next"})
            .expect("unreadMany=\nnextMany=120\nnext=113\nnext=255\n"),
        on("stdin: line count follows LF both ways").stdinText("a\nb")
            .run({"line", "nextMany", "2", "line", "unread", "\\n", "line", "word", "line"})
            .expect("line=1/-1\nnextMany=10\nline=2/-1\nunread=\nline=1/-1\nword=b\nline=2/2\n"),
        on("stdin: a validator names stdin and the line").crlf().stdinText("a\r\nb c\r\n").strict().mode("validator")
            .run({"word", "readEoln", "word", "readEoln"})
            .expect("word=a\nreadEoln=\nword=b\n", "FAIL Expected EOLN (stdin, line 2)\n", 3)));

// ---- binding streams ----
INSTANTIATE_TEST_SUITE_P(
    Binding, Reading,
    ::testing::Values(
        on("missing input reads as an empty stream").set("VARDEX_INF", "missing.txt")
            .run({"state", "eof", "seekEof", "eoln", "seekEoln", "readEoln", "readEof", "cur", "next", "skipBlanks"})
            .expect("state=missing.txt opened=0 standard=0\neof=1\nseekEof=1\neoln=1\nseekEoln=1\nreadEoln=\n"
                    "readEof=\ncur=255\nnext=255\nskipBlanks=\n"),
        on("missing input: a token is missing").set("VARDEX_INF", "missing.txt").run({"word"})
            .expect("", "FAIL Unexpected end of file - token expected (missing.txt)\n", 3),
        on("missing input: a line is missing").set("VARDEX_INF", "missing.txt").run({"readLine"})
            .expect("", "FAIL Expected line (missing.txt)\n", 3),
        on("missing input: a character is missing").set("VARDEX_INF", "missing.txt").run({"char", "x"})
            .expect("", "FAIL Unexpected character '\xff', but 'x' expected (missing.txt)\n", 3),
        on("missing input in strict mode has no line end").set("VARDEX_INF", "missing.txt").strict()
            .run({"eoln", "eof", "readEof"}).expect("eoln=0\neof=1\nreadEof=\n"),
        on("missing output is a format error").set("VARDEX_OUF", "none.txt").run({})
            .expect("", "wrong output format Output file not found: \"none.txt\"\n", 2),
        on("missing answer is a failure").set("VARDEX_ANS", "none.txt").run({})
            .expect("", "FAIL Answer file not found: \"none.txt\"\n", 3),
        on("file over maxFileSize on inf").inFile("0123456789x").set("VARDEX_MAXFILE", "10").run({})
            .expect("", "FAIL File size exceeds 10 bytes, size is 11" + inFail, 3),
        on("file over maxFileSize on ouf").outFile("0123456789x").set("VARDEX_MAXFILE", "10").run({})
            .expect("", "wrong output format File size exceeds 10 bytes, size is 11\n", 2),
        on("file of exactly maxFileSize").inFile("0123456789").set("VARDEX_MAXFILE", "10").run({"word"})
            .expect("word=0123456789\n"),
        on("stdin binding").stdinText("").run({"state", "name"}).expect("state=stdin opened=1 standard=1\nname=stdin\n"),
        on("stdin cannot be reset").stdinText("x").run({"reset"})
            .expect("", "FAIL Can't reset standard handle\n", 3),
        on("stdin cannot be bound twice").stdinText("x").run({"initStdin"})
            .expect("", "FAIL Can't reset standard handle\n", 3),
        on("reset reopens a named file from its start").inFile("a b").run({"word", "reset", "word"})
            .expect("word=a\nreset=\nword=a\n"),
        on("binding another file releases the first").inFile("a").run({"word", "initFile", "in.txt", "state", "word"})
            .expect("word=a\ninitFile=\nstate=in.txt opened=1 standard=0\nword=a\n"),
        on("validator ending with readEof passes the exit check").stdinText("x").strict().mode("validator")
            .run({"word", "readEof"}).expect("word=x\nreadEof=\n"),
        on("validator without readEof fails the exit check").stdinText("x").strict().mode("validator")
            .run({"word"}).expect("word=x\n", "FAIL Validator must end with readEof call.\n", 3),
        on("readEof on another stream does not count").stdinText("x").outFile("").strict().mode("validator")
            .run({"word", "use", "ouf", "readEof"})
            .expect("word=x\nreadEof=\n", "FAIL Validator must end with readEof call.\n", 3)));

// ---- tokens ----
INSTANTIATE_TEST_SUITE_P(
    Tokens, Reading,
    ::testing::Values(
        on("lenient token skips every blank and leaves the one after").inFile("  \r\n\tabc def")
            .run({"word", "cur", "token", "eof"}).expect("word=abc\ncur=32\ntoken=def\neof=1\n"),
        on("strict token at a blank").inFile(" abc").strict().run({"word"})
            .expect("", "FAIL Unexpected white-space - token expected" + inFail, 3),
        on("strict token at the end").inFile("").strict().run({"word"})
            .expect("", "FAIL Unexpected end of file - token expected" + inFail, 3),
        on("missing token on ouf is a format error").outFile("  ").run({"use", "ouf", "word"})
            .expect("", "wrong output format Unexpected end of file - token expected\n", 2),
        on("readWordTo and readTokenTo replace the string").inFile("a b").run({"wordTo", "tokenTo"})
            .expect("wordTo=a\ntokenTo=b\n"),
        on("a token as long as the limit").inFile("abc abcdefgh").set("VARDEX_MAXTOKEN", "3").run({"word", "word"})
            .expect("word=abc\n", "FAIL Length of token exceeds 3, token is 'abcd...'" + inFail, 3),
        on("an overlong token is shown shortened").outFile(std::string(30, 'a') + std::string(50, 'b'))
            .set("VARDEX_MAXTOKEN", "70").run({"use", "ouf", "word"})
            .expect("", "wrong output format Length of token exceeds 70, token is '" + std::string(30, 'a') + "..." +
                            std::string(31, 'b') + "...'\n",
                    2),
        on("byte 255 inside a file token").inFile("a\xff" "b c").run({"word"}).expect("word=a\\xffb\n"),
        on("byte 255 ends a token on stdin").stdinText("a\xff" "b").run({"word", "eof"}).expect("word=a\neof=1\n")));

// ---- token and line patterns: every message form ----
const std::string tokenTail = "\"abc1\" doesn't correspond to pattern \"[a-z]+\"\n";
// The comma goes with a named value and is absent without a name, for elements too: element
// [index=3] takes the tail without it and element v[3] the tail with it.
const std::string tokenTailComma = "\"abc1\", doesn't correspond to pattern \"[a-z]+\"\n";
// The space makes ab c fail against [a-z]+ and also shows that the whole line was taken: a token
// read would have stopped after ab, which matches.
const std::string lineTail = "\"ab c\" doesn't correspond to pattern \"[a-z]+\"\n";
// Ends with a line feed like the other tails, so the case on ans cuts off the last character
// before it adds the file name and a new line feed.
const std::string lineTailComma = "\"ab c\", doesn't correspond to pattern \"[a-z]+\"\n";

// Name and index choose between four forms of the message: bare, named, element without a name and
// element with one. index 3 makes the reads after it count as element 3, as an array read does for
// its own elements. readWordTo and readTokenTo keep to the forms without an element even then,
// while readLineTo and readStringTo use them. The four backslashes in the first pattern shrink to
// two in the C++ literal and to one in the client, which makes the space after them part of the
// pattern.
INSTANTIATE_TEST_SUITE_P(
    PatternMessages, Reading,
    ::testing::Values(
        on("matching token and line").outFile("abc\nab c\n").run({"use", "ouf", "wordP", "[a-z]+", "x", "eoln", "lineT", "[a-z]+\\\\ [a-z]", ""})
            .expect("wordP=abc\neoln=1\nlineT=ab c\n"),
        on("every pattern form returns what it read").outFile("a b c d\ne\nf\ng\nh\ni\nj\n")
            .run({"use", "ouf", "wordToT", "[a-z]", "", "tokenToP", "[a-z]", "", "tokensP", "2", "[a-z]", "t", "1",
                  "eoln", "stringP", "[a-z]", "", "lineToT", "[a-z]", "", "stringToP", "[a-z]", "",
                  "stringsT", "1", "[a-z]", "s", "1", "linesP", "1", "[a-z]", "l", "1", "eof"})
            .expect("wordToT=a\ntokenToP=b\ntokensP=2:[c][d]\neoln=1\nstringP=e\nlineToT=f\nstringToP=g\n"
                    "stringsT=1:[h]\nlinesP=1:[i]\neof=0\n"),
        on("readWord, no name").outFile("abc1").run({"use", "ouf", "wordP", "[a-z]+", ""})
            .expect("", "wrong answer Token " + tokenTail, 1),
        on("readWord, named").outFile("abc1").run({"use", "ouf", "wordT", "[a-z]+", "n"})
            .expect("", "wrong answer Token parameter [name=n] equals to " + tokenTailComma, 1),
        on("readWord as element, no name").outFile("abc1").run({"use", "ouf", "index", "3", "tokenP", "[a-z]+", ""})
            .expect("index=\n", "wrong answer Token element [index=3] equals to " + tokenTail, 1),
        on("readWord as element, named").outFile("abc1").run({"use", "ouf", "index", "3", "tokenT", "[a-z]+", "v"})
            .expect("index=\n", "wrong answer Token element v[3] equals to " + tokenTailComma, 1),
        on("readWordTo never names an element").outFile("abc1")
            .run({"use", "ouf", "index", "3", "wordToP", "[a-z]+", ""})
            .expect("index=\n", "wrong answer Token " + tokenTail, 1),
        on("readTokenTo, named").outFile("abc1").run({"use", "ouf", "index", "3", "tokenToT", "[a-z]+", "n"})
            .expect("index=\n", "wrong answer Token parameter [name=n] equals to " + tokenTailComma, 1),
        on("readLine, no name").outFile("ab c\n").run({"use", "ouf", "lineP", "[a-z]+", ""})
            .expect("", "wrong answer Line " + lineTail, 1),
        on("readString, named").outFile("ab c\n").run({"use", "ouf", "stringT", "[a-z]+", "s"})
            .expect("", "wrong answer Line [name=s] equals to " + lineTailComma, 1),
        on("readLineTo as element, no name").outFile("ab c\n").run({"use", "ouf", "index", "2", "lineToP", "[a-z]+", ""})
            .expect("index=\n", "wrong answer Line element [index=2] equals to " + lineTail, 1),
        on("readStringTo as element, named").outFile("ab c\n")
            .run({"use", "ouf", "index", "2", "stringToT", "[a-z]+", "s"})
            .expect("index=\n", "wrong answer Line element s[2] equals to " + lineTailComma, 1),
        on("mismatch on inf is a failure").inFile("abc1").run({"wordP", "[a-z]+", ""})
            .expect("", "FAIL Token \"abc1\" doesn't correspond to pattern \"[a-z]+\"" + inFail, 3),
        on("mismatch on ans is a failure").ansFile("ab c").run({"use", "ans", "lineT", "[a-z]+", "s"})
            .expect("", "FAIL Line [name=s] equals to " + lineTailComma.substr(0, lineTailComma.size() - 1) +
                            " (ans.txt)\n",
                    3),
        on("the pattern is quoted as written").outFile("abc1").run({"use", "ouf", "wordT", "[a-z] +", ""})
            .expect("", "wrong answer Token \"abc1\" doesn't correspond to pattern \"[a-z] +\"\n", 1),
        on("a long token is quoted shortened").outFile(std::string(40, 'a') + std::string(40, '1'))
            .run({"use", "ouf", "wordT", "[a-z]+", ""})
            .expect("", "wrong answer Token \"" + std::string(30, 'a') + "..." + std::string(31, '1') +
                            "\" doesn't correspond to pattern \"[a-z]+\"\n",
                    1),
        on("an illegal pattern text fails").outFile("abc").run({"use", "ouf", "wordT", "[a", ""})
            .expect("", "FAIL pattern: Illegal pattern (or part) \"[a\"\n", 3)));

// ---- arrays ----
INSTANTIATE_TEST_SUITE_P(
    Arrays, Reading,
    ::testing::Values(
        on("lenient words").inFile("a\nb\t c").run({"words", "3", "1", "eof"}).expect("words=3:[a][b][c]\neof=1\n"),
        on("strict words with single spaces").inFile("a b c").strict().run({"tokens", "3", "1", "eof"})
            .expect("tokens=3:[a][b][c]\neof=1\n"),
        on("strict words with two spaces").inFile("a  b c").strict().run({"words", "3", "1"})
            .expect("", "FAIL Unexpected white-space - token expected" + inFail, 3),
        on("strict words: no separator after the last").crlf().inFile("a b\r\n").strict()
            .run({"words", "2", "1", "readEoln"})
            .expect("words=2:[a][b]\nreadEoln=\n"),
        on("no words read for size 0").inFile("a").strict().run({"words", "0", "1", "cur"}).expect("words=0:\ncur=97\n"),
        on("negative size is a failure even on ouf").outFile("a").run({"use", "ouf", "words", "-1", "1"})
            .expect("", "FAIL readWords: size should be non-negative.\n", 3),
        on("readTokens size too large").outFile("a").run({"use", "ouf", "tokens", "100000001", "1"})
            .expect("", "FAIL readTokens: size should be at most 100000000.\n", 3),
        on("readStrings negative size").inFile("a").run({"strings", "-5", "1"})
            .expect("", "FAIL readStrings: size should be non-negative.\n", 3),
        on("readLines size too large").inFile("a").run({"lines", "100000001", "1"})
            .expect("", "FAIL readLines: size should be at most 100000000.\n", 3),
        on("array with a pattern names the element from firstIndex").outFile("ab cd abc1 x")
            .run({"use", "ouf", "wordsP", "4", "[a-z]+", "", "1"})
            .expect("", "wrong answer Token element [index=3] equals to " + tokenTail, 1),
        on("array with a pattern text, named, from 0").outFile("ab cd abc1 x")
            .run({"use", "ouf", "tokensT", "4", "[a-z]+", "v", "0"})
            .expect("", "wrong answer Token element v[2] equals to " + tokenTailComma, 1),
        on("the element index ends with the array").outFile("ab abc1")
            .run({"use", "ouf", "wordsT", "1", "[a-z]+", "v", "1", "wordP", "[a-z]+", ""})
            .expect("wordsT=1:[ab]\n", "wrong answer Token " + tokenTail, 1),
        on("lenient lines").inFile("a\r\n\nb").run({"lines", "3", "1", "eof"}).expect("lines=3:[a][][b]\neof=1\n"),
        on("strict lines end with CR LF").crlf().inFile("a\r\nb\r\n").strict().run({"strings", "2", "1", "eof"})
            .expect("strings=2:[a][b]\neof=1\n"),
        on("strict lines refuse LF").crlf().inFile("a\nb\n").strict().run({"lines", "2", "1"})
            .expect("", "FAIL Expected EOLN" + inFail, 3),
        on("line array with a pattern names the element").outFile("ab\ncd\n1\n")
            .run({"use", "ouf", "linesT", "3", "[a-z]+", "row", "1"})
            .expect("", "wrong answer Line element row[3] equals to \"1\", doesn't correspond to pattern \"[a-z]+\"\n", 1),
        on("line array with a pattern, matching").inFile("ab\n\n").run({"stringsP", "2", "[a-z]*", "", "5"})
            .expect("stringsP=2:[ab][]\n")));

// ---- lines ----
INSTANTIATE_TEST_SUITE_P(
    Lines, Reading,
    ::testing::Values(
        on("line before CR LF").inFile("ab\r\ncd").run({"readLine", "cur"}).expect("readLine=ab\ncur=99\n"),
        on("line before LF").inFile("ab\n").run({"readString", "eof"}).expect("readString=ab\neof=1\n"),
        on("line at the end of the file").inFile("ab").run({"lineTo", "eof"}).expect("lineTo=ab\neof=1\n"),
        on("a CR inside a line is dropped").inFile("a\rb\n").run({"stringTo"}).expect("stringTo=ab\n"),
        on("the second of two CRs stays").inFile("a\r\rb\n").run({"readLine"}).expect("readLine=a\\rb\n"),
        on("a CR before the end of the file is dropped").inFile("a\r").run({"readLine", "eof"})
            .expect("readLine=a\neof=1\n"),
        on("empty lines").inFile("\r\n\n").run({"readLine", "readLine", "eof"})
            .expect("readLine=\nreadLine=\neof=1\n"),
        on("nextLine skips a line").inFile("skip me\nkeep\n").run({"nextLine", "readLine"})
            .expect("nextLine=\nreadLine=keep\n"),
        on("lines record their line").inFile("ab\ncd\n").run({"readLine", "line", "readLine", "line"})
            .expect("readLine=ab\nline=2/1\nreadLine=cd\nline=3/2\n"),
        on("strict line before CR LF").crlf().inFile("ab\r\n").strict().run({"readLine", "eof"})
            .expect("readLine=ab\neof=1\n"),
        on("strict line before LF").crlf().inFile("ab\n").strict().run({"readLine"})
            .expect("", "FAIL Expected EOLN" + inFail, 3),
        on("strict line at the end of the file").inFile("ab").strict().run({"readLine"})
            .expect("", "FAIL Expected EOLN" + inFail, 3)));

// ---- the platform's strict line end: LF alone here ----
INSTANTIATE_TEST_SUITE_P(
    StrictPlatform, Reading,
    ::testing::Values(
        on("readEoln takes LF").inFile("1\n").strict().run({"word", "readEoln", "readEof"})
            .expect("word=1\nreadEoln=\nreadEof=\n"),
        on("readEoln refuses CR LF").inFile("1\r\n").strict().run({"word", "readEoln"})
            .expect("word=1\n", "FAIL Expected EOLN" + inFail, 3),
        on("seekEoln takes LF after spaces").inFile(" \t\n").strict().run({"seekEoln", "eof"})
            .expect("seekEoln=1\neof=1\n"),
        on("readLine before LF").inFile("ab\n").strict().run({"readLine", "eof"}).expect("readLine=ab\neof=1\n"),
        on("a validator on stdin refuses CR LF and names the line").stdinText("3\n1 2\r\n").strict().mode("validator")
            .run({"word", "readEoln", "word", "space", "word", "readEoln"})
            .expect("word=3\nreadEoln=\nword=1\nspace= \nword=2\n", "FAIL Expected EOLN (stdin, line 2)\n", 3)));

// ---- strict line ends with VARDEX_STRICT_LF ----
INSTANTIATE_TEST_SUITE_P(
    StrictLf, Reading,
    ::testing::Values(
        on("readEoln takes LF").lf().inFile("1\n").strict().run({"word", "readEoln", "readEof"})
            .expect("word=1\nreadEoln=\nreadEof=\n"),
        on("readEoln refuses CR LF").lf().inFile("1\r\n").strict().run({"word", "readEoln"})
            .expect("word=1\n", "FAIL Expected EOLN" + inFail, 3),
        on("eoln leaves CR LF unread").lf().inFile("\r\n").strict().run({"eoln", "next", "eoln"})
            .expect("eoln=0\nnext=13\neoln=1\n"),
        on("seekEoln takes LF after spaces").lf().inFile(" \t\n").strict().run({"seekEoln", "eof"})
            .expect("seekEoln=1\neof=1\n"),
        on("seekEoln refuses CR LF").lf().inFile(" \r\n").strict().run({"seekEoln", "next"})
            .expect("seekEoln=0\nnext=13\n"),
        on("eoln refuses the end of the file").lf().inFile("").strict().run({"eoln"}).expect("eoln=0\n"),
        on("readLine before LF").lf().inFile("ab\n").strict().run({"readLine", "eof"})
            .expect("readLine=ab\neof=1\n"),
        on("readLine before CR LF").lf().inFile("ab\r\n").strict().run({"readString"})
            .expect("", "FAIL Expected EOLN" + inFail, 3),
        on("line arrays take LF").lf().inFile("a\nb\n").strict().run({"lines", "2", "1", "eof"})
            .expect("lines=2:[a][b]\neof=1\n"),
        on("line arrays refuse CR LF").lf().inFile("a\r\nb\r\n").strict().run({"linesT", "2", "[a-z]", "", "1"})
            .expect("", "FAIL Expected EOLN" + inFail, 3),
        on("lenient reading is unchanged").lf().inFile("ab\r\ncd\n").run({"readLine", "readLine", "eof"})
            .expect("readLine=ab\nreadLine=cd\neof=1\n"),
        on("a validator on stdin").lf().stdinText("3\n1 2 3\n").strict().mode("validator")
            .run({"wordP", "[1-9]", "n", "readEoln", "words", "3", "1", "readEoln", "readEof"})
            .expect("wordP=3\nreadEoln=\nwords=3:[1][2][3]\nreadEoln=\nreadEof=\n"),
        on("a validator on stdin names the line").lf().stdinText("3\n1 2  3\n").strict().mode("validator")
            .run({"word", "readEoln", "words", "3", "1"})
            .expect("word=3\nreadEoln=\n", "FAIL Unexpected white-space - token expected (stdin, line 2)\n", 3)));

// ---- checkers: the three streams together ----
Files checkerFiles(const std::string& output, const std::string& answer) {
    // The input is the same in each checker case, and its 2 agrees with the array size written
    // into checkScript. The script does not take the size from the file, so the two have to be
    // changed together.
    return {{"in.txt", "2\n"}, {"out.txt", output}, {"ans.txt", answer}};
}

// Binds all three streams at once and leaves the case open, so run() and expect() still have to
// follow. Output comes before answer; both are strings, so a swap compiles and would turn a
// verdict on the output into a failure on the answer.
ReadCase checker(const std::string& title, const std::string& output, const std::string& answer) {
    // Copies the case out of the reference that mode() returns. Holding a reference here instead
    // would leave it pointing at a temporary that is gone after this statement.
    ReadCase c = on(title).mode("checker");
    c.env["VARDEX_INF"] = "in.txt";
    c.env["VARDEX_OUF"] = "out.txt";
    c.env["VARDEX_ANS"] = "ans.txt";
    // Replaces the map as a whole, which loses nothing because on() starts with no files. The
    // names in it have to match those put into env above.
    c.files = checkerFiles(output, answer);
    return c;
}

// With the answer read before the output, a broken answer ends in FAIL before the output is looked
// at. The operands of wordsP are size, pattern, name and first index: counting from 1, the second
// value is a[2] in a message. The arrays are checked for their form and not compared with each
// other; quit 0 same then yields ok same.
const std::vector<std::string> checkScript = {"word", "use", "ans", "wordsP", "2", "[0-9]+", "a", "1",
                                              "use", "ouf", "wordsP", "2", "[0-9]+", "a", "1", "quit", "0", "same"};

// The same defect gets its verdict from the stream it is found on: x as the second value gives
// wrong answer and 1 on ouf, but FAIL, 3 and the file name on ans. An absent value on ouf gives a
// format error and 2. The expected output shows where the run stopped: after word=2 for a bad
// answer, after the answer's array for a bad output.
INSTANTIATE_TEST_SUITE_P(
    Checker, Reading,
    ::testing::Values(
        checker("accepted", "1 2\n", "1 2\n").run(checkScript)
            .expect("word=2\nwordsP=2:[1][2]\nwordsP=2:[1][2]\n", "ok same\n", 0),
        checker("malformed output", "1 x\n", "1 2\n").run(checkScript)
            .expect("word=2\nwordsP=2:[1][2]\n",
                    "wrong answer Token element a[2] equals to \"x\", doesn't correspond to pattern \"[0-9]+\"\n", 1),
        checker("short output", "1\n", "1 2\n").run(checkScript)
            .expect("word=2\nwordsP=2:[1][2]\n", "wrong output format Unexpected end of file - token expected\n", 2),
        checker("malformed answer", "1 2\n", "1 x\n").run(checkScript)
            .expect("word=2\n",
                    "FAIL Token element a[2] equals to \"x\", doesn't correspond to pattern \"[0-9]+\" (ans.txt)\n", 3)));

}  // namespace
