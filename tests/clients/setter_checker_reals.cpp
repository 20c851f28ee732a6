// Checker: the answer is n real numbers, each accepted within an absolute or
// relative error of 1e-6 of the jury's value.
// Input: n on its first line. Answer and output: n real numbers.
#include "vardex.h"

const double EPS = 1E-6;

int main(int argc, char* argv[]) {
    registerVardexCmd(argc, argv);

    int n = inf.readInt();
    ensuref(n >= 1, "the input holds n = %d, at least 1 expected", n);

    double j = 0, p = 0;
    for (int i = 1; i <= n; i++) {
        j = ans.readDouble();
        p = ouf.readDouble();
        if (!doubleCompare(j, p, EPS))
            quitf(_wa, "%s numbers differ - expected: '%.10f', found: '%.10f', error = '%.10f'",
                  englishEnding(i).c_str(), j, p, doubleDelta(j, p));
    }

    if (n == 1) quitf(_ok, "found '%.10f', expected '%.10f', error '%.10f'", p, j, doubleDelta(j, p));
    quitf(_ok, "%d numbers", n);
}
