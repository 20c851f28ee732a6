// Checker of Problem A. Any occurrence is accepted, checked against the test
// itself; -1 is accepted only when the reference answer is -1 as well. A
// reference answer that is not an occurrence, or a -1 refuted by the
// participant's occurrence, is a failure of the reference.
#include "vardex.h"

struct Test {
    int n = 0, m = 0, k = 0;
    std::vector<int> a, b;

    // p is 1-based.
    bool occurrence(int p) const {
        if (p < 1 || static_cast<long long>(p) - 1 + k + m > n) return false;
        const std::size_t q = static_cast<std::size_t>(p - 1);
        for (int j = 0; j < m; j++)
            if (b[q + k + j] != (b[q + j % k] + a[j]) % 139) return false;
        return true;
    }
};

int main(int argc, char* argv[]) {
    registerVardexCmd(argc, argv);
    Test test;
    test.n = inf.readInt();
    test.m = inf.readInt();
    test.k = inf.readInt();
    test.a = inf.readInts(test.m);
    test.b = inf.readInts(test.n);

    const int jury = ans.readInt(-1, test.n, "answer");
    if (jury != -1 && !test.occurrence(jury))
        quitf(_fail, "the reference answer %d is not an occurrence", jury);

    const int found = ouf.readInt(-1, test.n, "position");
    if (found == -1) {
        if (jury != -1) quitf(_wa, "no occurrence reported, but there is one at %d", jury);
        quitf(_ok, "no occurrence");
    }
    if (!test.occurrence(found)) quitf(_wa, "position %d is not an occurrence", found);
    if (jury == -1) quitf(_fail, "position %d is an occurrence, but the reference answer is -1", found);
    quitf(_ok, "occurrence at %d", found);
}
