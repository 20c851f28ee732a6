// Validator of problem @NAME@. The input, with LF line ends:
//   line 1: n (1 <= n <= 100000; at most 10 in a group named "small")
//   line 2: n integers a_1 .. a_n (-10^9 <= a_i <= 10^9), separated by single spaces
// Run: val_@ID@ [--testset T] [--group G] [--testOverviewLogFileName LOG] < input
#include "vardex.h"

int main(int argc, char* argv[]) {
    registerValidation(argc, argv);
    // ./verify names the test's group (--group, when it has one) and test set
    // (--testset): a group of small tests may have tighter bounds.
    const int maxN = validator.group() == "small" ? 10 : 100000;
    const int n = inf.readInt(1, maxN, "n");
    inf.readEoln();
    inf.readInts(n, -1000000000, 1000000000, "a", 1);
    inf.readEoln();
    inf.readEof();
}
