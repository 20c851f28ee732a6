// builtin:yes-no: the output must hold the answer's YES/NO words, in order,
// in any letter case.
#include "vardex.h"

int main(int argc, char* argv[]) {
    setName("YES or NO, in any case");
    registerVardexCmd(argc, argv);
    int count = 0;
    while (!ans.seekEof()) {
        const std::string expected = upperCase(ans.readToken());
        count++;
        // The reference word is tested before the output is touched, so a bad answer file ends in
        // _fail and is not blamed on the output.
        if (expected != "YES" && expected != "NO")
            quitf(_fail, "answer %d of the reference is '%s', not YES or NO", count, __vardex_part(expected).c_str());
        if (ouf.seekEof())
            quitf(_wa, "the output ends after %d answers; answer %d should be %s", count - 1, count, expected.c_str());
        // The token is kept as written for the message below, while its upper-case copy is what
        // gets compared.
        const std::string token = ouf.readToken();
        const std::string found = upperCase(token);
        // Must come before the comparison, which would give _wa for any mismatch: "maybe" is _pe,
        // but "no" against "YES" is _wa.
        if (found != "YES" && found != "NO")
            quitf(_pe, "answer %d (line %d): expected YES or NO, but found '%s'", count, ouf.lastLine,
                  __vardex_part(token).c_str());
        if (found != expected)
            quitf(_wa, "answer %d (line %d): expected %s, but found %s", count, ouf.lastLine, expected.c_str(),
                  found.c_str());
    }
    // Extra output gives _wa whatever the word is, since it isn't tested for YES or NO.
    if (!ouf.seekEof())
        quitf(_wa, "the answer has %d answers, but the output goes on with '%s' (line %d)", count,
              __vardex_part(ouf.readToken()).c_str(), ouf.lastLine);
    quitf(_ok, "%d answers", count);
}
