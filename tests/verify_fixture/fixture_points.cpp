// Points checker of the fixture problem (print a + b): the right sum is
// accepted, a sum off by one earns half the test, anything else is wrong.
#include "vardex.h"

int main(int argc, char* argv[]) {
    registerVardexCmd(argc, argv);
    const long long a = inf.readLong(), b = inf.readLong();
    const long long jury = ans.readLong();
    if (jury != a + b) quitf(_fail, "the reference answer is not %lld", a + b);
    const long long found = ouf.readLong();
    if (found == jury) quitf(_ok, "%lld", found);
    if (found == jury - 1 || found == jury + 1) quitp(0.5, "off by one");
    quitf(_wa, "expected %lld, found %lld", jury, found);
}
