// builtin:tokens: the output must hold exactly the answer's tokens, in order;
// any white space separates them.
#include "vardex.h"

int main(int argc, char* argv[]) {
    setName("exact token sequence");
    registerVardexCmd(argc, argv);
    int count = 0;
    while (!ans.seekEof()) {
        const std::string expected = ans.readToken();
        count++;
        // count already includes the token just read from the answer: for "a b c" against "a b"
        // this reports an end after 2 tokens, with token 3 lacking.
        if (ouf.seekEof())
            quitf(_wa, "the output ends after %d tokens; token %d should be '%s'", count - 1, count,
                  __vardex_part(expected).c_str());
        const std::string found = ouf.readToken();
        if (found != expected) expectedButFound(_wa, expected, found, "token %d (line %d)", count, ouf.lastLine);
    }
    // The loop follows the answer alone, so without this test "1 2 3" would pass against "1 2".
    if (!ouf.seekEof())
        quitf(_wa, "the answer has %d tokens, but the output goes on with '%s' (line %d)", count,
              __vardex_part(ouf.readToken()).c_str(), ouf.lastLine);
    quitf(_ok, "%d tokens", count);
}
