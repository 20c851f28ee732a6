// Validator of the toy problem "sum". The input, with LF line ends:
//   line 1: n (1 <= n <= 100000)
//   line 2: n integers a_1 .. a_n (-10^9 <= a_i <= 10^9), separated by single spaces
// Run: example_validator [--testset T] [--group G] [--testOverviewLogFileName LOG] < input
// Exit code 0 for a valid input, 3 with the first defect on standard error.

// Strict line ends follow the platform: LF alone here, CR LF on Windows builds.
#include "vardex.h"

int main(int argc, char* argv[]) {
    registerValidation(argc, argv);
    addFeature("negative");   // the test holds a negative number

    const int n = inf.readInt(1, 100000, "n");
    inf.readEoln();
    const std::vector<int> a = inf.readInts(n, -1000000000, 1000000000, "a", 1);
    inf.readEoln();
    inf.readEof();

    for (int value : a)
        if (value < 0) feature("negative");
}
