// Validator of Problem B: the exact form gen_b writes and the limits sol_b
// relies on.
//
//   line 1: n m, separated by a single space
//   line 2: the n values of A, line 3: the m values of B, single spaces
//   each line ends with LF; nothing follows the third line.
//
// Limits: 1 <= n, m <= 200000 and every value in -1000000000..1000000000
// (chosen; gen_b writes 2..6 values in 1..10); the values within A are pairwise
// distinct, and so are the values within B.
#include "vardex.h"

const int MAX_SIZE = 200000;
const int MAX_VALUE = 1000000000;

// Refuses the first value that repeats an earlier one of the same sequence.
void ensureDistinct(const std::vector<int>& values, const char* name) {
    std::map<int, int> firstIndex;
    for (int i = 0; i < static_cast<int>(values.size()); i++) {
        auto [where, inserted] = firstIndex.emplace(values[i], i + 1);
        inf.ensuref(inserted, "%s[%d] = %d repeats %s[%d]", name, i + 1, values[i], name, where->second);
    }
}

int main(int argc, char* argv[]) {
    registerValidation(argc, argv);
    const int n = inf.readInt(1, MAX_SIZE, "n");
    inf.readSpace();
    const int m = inf.readInt(1, MAX_SIZE, "m");
    inf.readEoln();
    const std::vector<int> a = inf.readInts(n, -MAX_VALUE, MAX_VALUE, "A");
    inf.readEoln();
    ensureDistinct(a, "A");
    const std::vector<int> b = inf.readInts(m, -MAX_VALUE, MAX_VALUE, "B");
    inf.readEoln();
    ensureDistinct(b, "B");
    inf.readEof();
    return 0;
}
