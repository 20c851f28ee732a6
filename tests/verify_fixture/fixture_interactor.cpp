// Interactor of the fixture problem, interactive form: it sends "a b" to the
// solution, reads the sum back, writes it to the test output and judges it.
#include "vardex.h"

int main(int argc, char* argv[]) {
    registerInteraction(argc, argv);
    const long long a = inf.readLong(), b = inf.readLong();
    std::printf("%lld %lld\n", a, b);
    std::fflush(stdout);
    const long long found = ouf.readLong();
    tout << found << std::endl;
    if (found != a + b) quitf(_wa, "expected %lld, found %lld", a + b, found);
    quitf(_ok, "%lld", found);
}
