// Generator of problem @NAME@: n, then n integers drawn from -M..M. The same
// command line always writes the same test.
//   gen_@ID@ -n N -max M [anything else: only the seed]
#include "vardex.h"

int main(int argc, char* argv[]) {
    registerGen(argc, argv, 1);
    const int n = opt<int>("n");
    const int maxValue = opt<int>("max");
    std::vector<int> values(n);
    for (int& value : values) value = rnd.next(-maxValue, maxValue);
    println(n);
    println(values);
}
