// Checker of problem @NAME@: the output is one integer, the answer's.
// Run: chk_@ID@ <input> <output> <answer> [<result-file> [-appes]]
#include "vardex.h"

int main(int argc, char* argv[]) {
    setName("the sum of the integers");
    registerVardexCmd(argc, argv);
    const long long expected = ans.readLong();
    const long long found = ouf.readLong();
    if (found != expected) quitf(_wa, "expected %lld, found %lld", expected, found);
    quitf(_ok, "the sum is %lld", found);
}
