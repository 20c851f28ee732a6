// builtin:integers: the output must hold the answer's integers, in order;
// every value must be a 64-bit signed integer.
#include "vardex.h"

int main(int argc, char* argv[]) {
    setName("integer sequence");
    registerVardexCmd(argc, argv);
    int count = 0;
    while (!ans.seekEof()) {
        const long long expected = ans.readLong();
        count++;
        if (ouf.seekEof())
            quitf(_wa, "the output ends after %d integers; integer %d should be %lld", count - 1, count, expected);
        const long long found = ouf.readLong();
        if (found != expected)
            quitf(_wa, "integer %d (line %d): expected %lld, but found %lld", count, ouf.lastLine, expected, found);
    }
    if (!ouf.seekEof())
        quitf(_wa, "the answer has %d integers, but the output goes on with '%s' (line %d)", count,
              __vardex_part(ouf.readToken()).c_str(), ouf.lastLine);
    quitf(_ok, "%d integers", count);
}
