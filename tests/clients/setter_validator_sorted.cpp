// Validator: a strictly increasing sequence.
//   line 1: n (1 <= n <= 200000; at most 10 in the group "small")
//   line 2: a_1 < a_2 < ... < a_n (-10^9 <= a_i <= 10^9), separated by single spaces
// Lines end with LF. Feature "negative": the sequence holds a negative value.
#include "vardex.h"

int main(int argc, char* argv[]) {
    registerValidation(argc, argv);
    addFeature("negative");

    int n = inf.readInt(1, 200000, "n");
    inf.readEoln();
    if (validator.group() == "small") ensuref(n <= 10, "n = %d is too large for the group small", n);

    std::vector<int> a = inf.readInts(n, -1000000000, 1000000000, "a");
    inf.readEoln();
    inf.readEof();

    for (int i = 0; i + 1 < n; i++) ensure(a[i] < a[i + 1]);
    for (int x : a)
        if (x < 0) feature("negative");
}
