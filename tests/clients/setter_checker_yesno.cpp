// Checker: t questions, each answered YES or NO; any letter case is accepted.
// Input: t on its first line. Answer and output: t words.
#include "vardex.h"

int main(int argc, char* argv[]) {
    registerVardexCmd(argc, argv);

    int t = inf.readInt();
    int yes = 0;
    for (int i = 1; i <= t; i++) {
        setTestCase(i);

        std::string jury = upperCase(ans.readToken());
        if (jury != "YES" && jury != "NO")
            quitf(_fail, "the jury's answer is '%s', neither YES nor NO", compress(jury).c_str());

        std::string word = ouf.readToken();
        if (lowerCase(word) != "yes" && lowerCase(word) != "no")
            quitf(_pe, "YES or NO expected, but '%s' found", compress(word).c_str());

        if (upperCase(word) != jury) expectedButFound(_wa, jury, upperCase(word));
        if (jury == "YES") yes++;
    }

    unsetTestCase();
    quitf(_ok, "%d answers (%d YES, %d NO)", t, yes, t - yes);
}
