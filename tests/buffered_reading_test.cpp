// The buffered file source scans its block directly when it skips blanks and
// reads tokens and lines. These cases sit where that scan meets the rest of the
// source: the end of a 1000000-byte block, the end of the file, characters
// pushed back before the scan, the end of file pushed back after it, and the
// token-length limit. Each runs the reading client on a real file and checks
// what every operation returned, the line count, and the verdict.
#include <gtest/gtest.h>

#include "child.h"

namespace {

// Padding lengths are written as BLOCK minus a few bytes, so that a chosen character becomes the
// last byte of the first block. With BLOCK - 2 padding bytes before "abcd", "ab" fills offsets
// 999998 and 999999 and "cd" opens the next block. The value has to equal the block size of the
// source: with another size the cases could still pass, but they would no longer meet a block end.
const std::size_t BLOCK = 1000000;

// The cases fill this aggregate by position, so the field order matters. Swapping out and err
// would still compile, as both are strings, and would exchange the two expectations.
struct BufferedCase {
    std::string title;
    std::string file;                               // in.txt, bound to inf
    // Arguments of the client: operation names, some followed by their own argument, as in
    // "nextMany", "999998" or "unread", "b".
    std::vector<std::string> script;
    std::map<std::string, std::string> env;
    std::string out;
    std::string err;
    int exitCode = 0;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BufferedCase. It makes a failing case show its title instead of a dump of the struct, whose file
// may hold a million bytes.
void PrintTo(const BufferedCase& c, std::ostream* os) { *os << c.title; }

class BufferedReading : public ::testing::TestWithParam<BufferedCase> {};

// The expected results are literals held in the case; no second source is run for comparison.
TEST_P(BufferedReading, MatchesTheCharacterByCharacterSource) {
    const BufferedCase& c = GetParam();
    ChildRun run;
    run.args = c.script;
    run.env = c.env;
    // Set after the case's own variables are copied, because that assignment replaces the whole
    // map and would drop this entry.
    run.env["VARDEX_INF"] = "in.txt";
    run.files["in.txt"] = c.file;
    ChildResult r = runChild(clientPath("reading_client"), run);
    // These are EXPECT checks, so a mismatch in the output does not hide the error text or the
    // exit code.
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.exitCode, c.exitCode);
}

// Each file puts a different byte on the boundary. In the CR LF case, BLOCK - 4 letters and "abc"
// leave the CR at offset 999999 and its LF at 1000000, yet one line "abc" is expected. In the same
// case "de", CR, CR, "f" keeps one CR, while the lone CR between "g" and "h" vanishes.
INSTANTIATE_TEST_SUITE_P(
    BlockEnds, BufferedReading,
    ::testing::Values(
        BufferedCase{"token across the block end",
                     std::string(BLOCK - 2, '\n') + "abcd efg\n",
                     {"word", "line", "next", "word", "seekEof", "line"},
                     {},
                     "word=abcd\nline=999999/999999\nnext=32\nword=efg\nseekEof=1\nline=1000000/999999\n", "", 0},
        BufferedCase{"token ending at the block end and the end of the file",
                     std::string(BLOCK - 3, ' ') + "xyz",
                     {"word", "eof", "cur", "unread", "q", "next", "next"},
                     {},
                     "word=xyz\neof=1\ncur=255\nunread=\nnext=113\nnext=255\n", "", 0},
        BufferedCase{"token ending at the block end, a line end in the next block",
                     std::string(BLOCK - 3, ' ') + "xyz\nw",
                     {"word", "line", "eoln", "line", "word"},
                     {},
                     "word=xyz\nline=1/1\neoln=1\nline=2/1\nword=w\n", "", 0},
        BufferedCase{"strict tokens and spaces across the block end",
                     std::string(BLOCK - 2, 'a') + " bc d\n",
                     {"nextMany", "999998", "space", "word", "space", "word", "readEoln", "readEof"},
                     {{"VARDEX_STRICT", "inf"}},
                     "nextMany=97\nspace= \nword=bc\nspace= \nword=d\nreadEoln=\nreadEof=\n", "", 0},
        BufferedCase{"lines with CR LF split by the block end, CR CR and a lone CR after it",
                     std::string(BLOCK - 4, 'y') + "abc\r\nde\r\rf\ng\rh",
                     {"nextMany", "999996", "readLine", "line", "readLine", "readLine", "eof"},
                     {},
                     "nextMany=121\nreadLine=abc\nline=2/1\nreadLine=de\\rf\nreadLine=gh\neof=1\n", "", 0},
        BufferedCase{"a lone CR as the last byte of a block",
                     std::string(BLOCK - 3, 'y') + "ab\rx\n",
                     {"nextMany", "999997", "readLine", "eof"},
                     {},
                     "nextMany=121\nreadLine=abx\neof=1\n", "", 0},
        BufferedCase{"a CR ending the file at the block end",
                     std::string(BLOCK - 4, 'y') + "abc\r",
                     {"nextMany", "999996", "readLine", "eof"},
                     {},
                     "nextMany=121\nreadLine=abc\neof=1\n", "", 0}));

// Pushed back characters return last in, first out: "b" and then "a" before "cd" read as "abcd".
// For the limits, a token as long as the limit passes and one character more fails: with limit 3,
// "abcdefgh" is reported as "abcd...", where "d" already lies in the second block.
INSTANTIATE_TEST_SUITE_P(
    PushBackAndLimits, BufferedReading,
    ::testing::Values(
        BufferedCase{"characters pushed back before a token start it",
                     "cd ef",
                     {"unread", "b", "unread", "a", "word", "word"},
                     {},
                     "unread=\nunread=\nword=abcd\nword=ef\n", "", 0},
        BufferedCase{"a blank pushed back over a read character is skipped",
                     "cd",
                     {"next", "unread", " ", "word", "eof"},
                     {},
                     "next=99\nunread=\nword=d\neof=1\n", "", 0},
        BufferedCase{"a character pushed back before a line starts it",
                     "bc\nd",
                     {"unread", "a", "readLine", "readLine", "eof"},
                     {},
                     "unread=\nreadLine=abc\nreadLine=d\neof=1\n", "", 0},
        BufferedCase{"a token ending the file pushes the end back; a character pushed back after it is read",
                     std::string(BLOCK - 1, ' ') + "ab",
                     {"word", "cur", "unread", "z", "word", "eof"},
                     {},
                     "word=ab\ncur=255\nunread=\nword=z\neof=1\n", "", 0},
        BufferedCase{"a token of exactly the limit across the block end, then one over it",
                     std::string(BLOCK - 3, ' ') + "abcdef ghijklm",
                     {"word", "word"},
                     {{"VARDEX_MAXTOKEN", "6"}},
                     "word=abcdef\n",
                     "FAIL Length of token exceeds 6, token is 'ghijklm...' (in.txt)\n",
                     3},
        BufferedCase{"a token over the limit is cut where it passes the limit, inside the next block",
                     std::string(BLOCK - 2, ' ') + "abcdefgh",
                     {"word"},
                     {{"VARDEX_MAXTOKEN", "3"}},
                     "",
                     "FAIL Length of token exceeds 3, token is 'abcd...' (in.txt)\n",
                     3}));

}  // namespace
