// Generator of the toy problem "sum": n, then n integers. Writes one test to
// standard output; the same command line always writes the same test.
//   example_generator [-n N] [-max M] [-perm] [-digits D] [-any-of "v1 v2 ..."] [anything else: only the seed]
//   -n N       how many values (default 5)
//   -max M     values drawn uniformly from -M..M (default 1000)
//   -perm      the values are a permutation of 1..n instead
//   -digits D  the values are positive numbers of 1..D digits (D <= 9), drawn
//              as strings of the pattern [1-9][0-9]{0,D-1}
//   -any-of L  each value is one of the values listed in L
// Several tests of one kind differ by an extra argument: example_generator -n 10 1,
// example_generator -n 10 2, ...
#include "vardex.h"

int main(int argc, char* argv[]) {
    registerGen(argc, argv, 1);
    const int n = opt<int>("n", 5);
    const int maxValue = opt<int>("max", 1000);

    std::vector<std::string> values;
    if (has_opt("perm")) {
        for (int v : rnd.perm(n, 1)) values.push_back(std::to_string(v));
    } else if (has_opt("digits")) {
        const int digits = opt<int>("digits");
        for (int i = 0; i < n; i++) values.push_back(rnd.next("[1-9][0-9]{0,%d}", digits - 1));
    } else if (has_opt("any-of")) {
        const std::vector<std::string> choices = tokenize(opt("any-of"), ' ');
        for (int i = 0; i < n; i++) values.push_back(rnd.any(choices));
    } else {
        for (int i = 0; i < n; i++) values.push_back(std::to_string(rnd.next(-maxValue, maxValue)));
    }

    println(n);
    println(values);
    return 0;
}
