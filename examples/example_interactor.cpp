// Interactor of the toy problem "sum", interactive version: the interactor
// sends n and the n numbers to the participant, which answers with their sum.
// The answer is recorded in the test output file.
// Run: example_interactor <input> <test-output> [<answer> [<result-file> [-appes]]]
// with the participant's standard output on standard input and the
// participant's standard input on standard output.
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
    std::fflush(stdout);   // the participant waits for the numbers

    const long long participant = ouf.readLong(-100000000000000LL, 100000000000000LL, "sum");
    tout << participant << std::endl;
    if (participant != sum) quitf(_wa, "expected %lld, found %lld", sum, participant);
    quitf(_ok, "the sum is %lld", sum);
}
