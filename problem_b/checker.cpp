// Checker of Problem B. Any common supersequence of A and B is accepted when
// its length is the shortest one, n + m - L, with L taken from the reference
// answer; the reference is checked the same way, and a valid answer shorter
// than the reference's is a failure of the reference.
#include "vardex.h"

// Whether `part` is a subsequence of `whole`; otherwise the 1-based index of
// the first element of `part` that is missing.
int missingElement(const std::vector<int>& whole, const std::vector<int>& part) {
    std::size_t i = 0;
    for (int value : whole)
        if (i < part.size() && part[i] == value) i++;
    return i == part.size() ? 0 : static_cast<int>(i) + 1;
}

// Reads a length and that many values from `stream` (the output or the
// reference) and checks that they hold A and B as subsequences.
int readSupersequence(InStream& stream, const std::vector<int>& a, const std::vector<int>& b) {
    const int n = static_cast<int>(a.size());
    const int m = static_cast<int>(b.size());
    const int length = stream.readInt(0, n + m, "length");
    const std::vector<int> values = stream.readInts(length);
    if (int i = missingElement(values, a))
        stream.quitf(_wa, "A is not a subsequence: A[%d] = %d is missing", i, a[i - 1]);
    if (int i = missingElement(values, b))
        stream.quitf(_wa, "B is not a subsequence: B[%d] = %d is missing", i, b[i - 1]);
    return length;
}

int main(int argc, char* argv[]) {
    registerVardexCmd(argc, argv);
    const int n = inf.readInt();
    const int m = inf.readInt();
    const std::vector<int> a = inf.readInts(n);
    const std::vector<int> b = inf.readInts(m);

    const int shortest = readSupersequence(ans, a, b);
    const int found = readSupersequence(ouf, a, b);
    if (found > shortest) quitf(_wa, "the supersequence has length %d, the shortest has %d", found, shortest);
    if (found < shortest)
        quitf(_fail, "a supersequence of length %d is shorter than the reference's %d", found, shortest);
    quitf(_ok, "length %d", found);
}
