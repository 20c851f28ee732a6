// A multi-test file: the total length is split among the tests, each test a
// length and that many large values. -seed replaces the seed of the command line.
#include "vardex.h"

using namespace std;

int main(int argc, char* argv[]) {
    registerGen(argc, argv, 1);
    int tests = opt<int>("tests", 3);
    int total = opt<int>("total", 10);
    int minLen = opt<int>("min", 1);
    long long maxValue = opt<long long>("max", 1000000000000LL);
    if (has_opt("seed")) rnd.setSeed(opt<long long>("seed"));

    vector<int> lengths = rnd.partition(tests, total, minLen);
    println(tests);
    for (int len : lengths) {
        vector<long long> a(len);
        for (auto& x : a) x = rnd.next(1LL, maxValue);
        println(len);
        println(a.begin(), a.end());
    }
    return 0;
}
