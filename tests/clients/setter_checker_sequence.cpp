// Checker: the output must repeat the jury's sequence of integers exactly.
// Answer and output: integers separated by any white space.
#include "vardex.h"

int main(int argc, char* argv[]) {
    registerVardexCmd(argc, argv);

    int n = 0;
    std::string first;
    while (!ans.seekEof() && !ouf.seekEof()) {
        n++;
        long long j = ans.readLong();
        long long p = ouf.readLong();
        if (j != p)
            quitf(_wa, "%s numbers differ - expected: '%s', found: '%s'", englishEnding(n).c_str(),
                  toString(j).c_str(), toString(p).c_str());
        if (n == 1) first = toString(j);
    }

    int juryLength = n;
    while (!ans.seekEof()) {
        ans.readLong();
        juryLength++;
    }
    int length = n;
    while (!ouf.seekEof()) {
        ouf.readLong();
        length++;
    }
    if (length != juryLength) expectedButFound(_wa, juryLength, length, "length of the sequence");

    if (n == 1) quitf(_ok, "single number %s", first.c_str());
    quitf(_ok, "%d numbers", n);
}
