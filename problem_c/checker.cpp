// Checker of Problem C: the least total cost is one number, compared with the
// reference answer. The reference must lie in 0..a + b (walking alone costs
// a + b), otherwise it is a failure of the reference.
#include "vardex.h"

int main(int argc, char* argv[]) {
    registerVardexCmd(argc, argv);
    const long long a = inf.readLong();
    const long long b = inf.readLong();
    const long long jury = ans.readLong(0, a + b, "answer");
    const long long found = ouf.readLong();
    if (found != jury) quitf(_wa, "expected %lld, found %lld", jury, found);
    quitf(_ok, "%lld", found);
}
