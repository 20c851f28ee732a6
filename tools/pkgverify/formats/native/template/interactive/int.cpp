// Interactor of problem @NAME@: it sends n and the n integers of the test to
// the solution, reads its sum, records it in the test output and judges it.
// Run: int_@ID@ <input> <test-output> <answer> [<result-file> [-appes]],
// with the solution's output on standard input and its input on standard output.
#include "vardex.h"

int main(int argc, char* argv[]) {
    registerInteraction(argc, argv);
    const int n = inf.readInt();
    const std::vector<long long> values = inf.readLongs(n, 1);
    long long sum = 0;
    std::printf("%d\n", n);
    for (int i = 0; i < n; i++) {
        std::printf(i == 0 ? "%lld" : " %lld", values[i]);
        sum += values[i];
    }
    std::printf("\n");
    std::fflush(stdout);   // the solution waits for the numbers
    const long long found = ouf.readLong(-100000000000000LL, 100000000000000LL, "sum");
    tout << found << std::endl;
    if (found != sum) quitf(_wa, "expected %lld, found %lld", sum, found);
    quitf(_ok, "the sum is %lld", sum);
}
