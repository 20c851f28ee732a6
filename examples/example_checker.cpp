// Checker of the toy problem "sum": the output must be one integer, the sum of
// the n numbers of the input.
// Run: example_checker <input> <output> <answer> [<result-file> [-appes]]
// Exit code 0 accepted, 1 wrong answer, 2 wrong output format, 3 failure.
#include "vardex.h"

int main(int argc, char* argv[]) {
    setName("sum of the input numbers");
    registerVardexCmd(argc, argv);

    const int n = inf.readInt();
    long long sum = 0;
    for (long long value : inf.readLongs(n, 1)) sum += value;

    // The jury's answer must be right, or the tool fails.
    const long long jury = ans.readLong();
    if (jury != sum) quitf(_fail, "the answer file holds %lld, but the sum is %lld", jury, sum);

    // |sum| <= 100000 * 10^9; anything outside cannot be right.
    const long long participant = ouf.readLong(-100000000000000LL, 100000000000000LL, "sum");
    if (participant != sum) quitf(_wa, "expected %lld, found %lld", sum, participant);
    quitf(_ok, "the sum is %lld", sum);
}
