// Seeds itself from its first argument, without registerGen, and writes
// points with real coordinates.
#include "vardex.h"

int main(int argc, char* argv[]) {
    long long seed = argc > 1 ? std::atoll(argv[1]) : 1;
    rnd.setSeed(seed);

    int n = 2 + rnd.next(3);
    std::printf("%d\n", n);
    for (int i = 0; i < n; i++) {
        double x = rnd.next();
        double y = rnd.next(100.0);
        double z = rnd.next(-1.5, 2.5);
        std::printf("%.6f %.6f %.6f\n", x, y, z);
    }
    return 0;
}
