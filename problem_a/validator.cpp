// Validator of Problem A: the exact form gen_a writes and every limit the
// four solutions rely on.
//
//   line 1: n m k, separated by single spaces
//   line 2: the m values of the pattern a, separated by single spaces
//   line 3: the n values of the sequence b, separated by single spaces
//   each line ends with LF; nothing follows the third line.
//
// Limits: 1 <= n <= 5000000 and 1 <= m <= 5000000 (chosen: long enough for the
// direct search to take several times as long as the slower hashing solution,
// which then needs about 370 MiB; gen_a writes n >= 2),
// 1 <= k <= m with m a multiple of k, every value in 0..138.
#include "vardex.h"

const int MAX_N = 5000000;
const int MAX_M = 5000000;
const int MAX_VALUE = 138;

int main(int argc, char* argv[]) {
    registerValidation(argc, argv);
    const int n = inf.readInt(1, MAX_N, "n");
    inf.readSpace();
    const int m = inf.readInt(1, MAX_M, "m");
    inf.readSpace();
    const int k = inf.readInt(1, m, "k");
    inf.readEoln();
    inf.ensuref(m % k == 0, "m = %d is not a multiple of k = %d", m, k);
    inf.readInts(m, 0, MAX_VALUE, "a");
    inf.readEoln();
    inf.readInts(n, 0, MAX_VALUE, "b");
    inf.readEoln();
    inf.readEof();
    return 0;
}
