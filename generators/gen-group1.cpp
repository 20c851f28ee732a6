// gen_b: one small Problem B test. Two sets of distinct values of 1..10, each
// of 2..6 values in random order. No options are read: the arguments only
// choose the seed, so a test is named by its command line.
#include "vardex.h"

void gen_case() {
    const int n = rnd.next(2, 6);
    const int m = rnd.next(2, 6);
    println(n, m);

    std::vector<int> A = rnd.distinct(n, 1, 10);
    std::vector<int> B = rnd.distinct(m, 1, 10);
    shuffle(A.begin(), A.end());
    shuffle(B.begin(), B.end());
    __println_range(A.begin(), A.end());
    __println_range(B.begin(), B.end());
}

int main(int argc, char* argv[]) {
    registerGen(argc, argv, 1);
    gen_case();
    // A test that did not reach its file must not pass for one that did.
    if (!std::cout) __vardex_fail("gen_b: cannot write the test to standard output");
    return 0;
}
