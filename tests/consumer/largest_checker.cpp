// A checker of another project: the output must be the largest of the input's
// numbers (n, then n integers).
#include "vardex.h"

int main(int argc, char* argv[]) {
    setName("largest of the input numbers");
    registerVardexCmd(argc, argv);
    const int n = inf.readInt(1, 1000, "n");
    long long largest = LLONG_MIN;
    for (long long value : inf.readLongs(n, 1)) largest = std::max(largest, value);
    const long long found = ouf.readLong();
    if (found != largest) quitf(_wa, "expected %lld, found %lld", largest, found);
    quitf(_ok, "the largest is %lld", largest);
}
