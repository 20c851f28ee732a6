// Token reading speed: reads every blank-separated token of a file with the
// stream readers or with scanf, and prints how many it read and a checksum so
// that nothing is optimised away. Not part of the build; by hand:
//
//   g++ -std=c++17 -O2 -I vardex bench/reading_bench.cpp -o /tmp/reading_bench
//   python3 -c "import random; print(' '.join(str(random.randrange(10**9)) for _ in range(10**7)))" > /tmp/numbers.txt
//   time /tmp/reading_bench word /tmp/numbers.txt     (also: token, wordTo, pattern, scanf-s, scanf-d)
#include "vardex.h"

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: reading_bench word|token|wordTo|pattern|scanf-s|scanf-d FILE\n");
        return 2;
    }
    const std::string mode = argv[1];
    long long count = 0;
    unsigned long long checksum = 0;
    if (mode == "scanf-s" || mode == "scanf-d") {
        if (std::freopen(argv[2], "r", stdin) == nullptr) return 2;
        static char token[64];
        int value;
        if (mode == "scanf-s")
            while (std::scanf("%63s", token) == 1) count++, checksum += std::strlen(token);
        else
            while (std::scanf("%d", &value) == 1) count++, checksum += static_cast<unsigned>(value);
    } else {
        inf.init(argv[2], _input);
        const pattern digits("[0-9]{1,10}");
        std::string token;
        while (!inf.seekEof()) {
            if (mode == "word") token = inf.readWord();
            else if (mode == "token") token = inf.readToken();
            else if (mode == "wordTo") inf.readWordTo(token);
            else if (mode == "pattern") token = inf.readWord(digits, "x");
            else return 2;
            count++;
            checksum += token.size();
        }
    }
    std::printf("%lld tokens, checksum %llu\n", count, checksum);
    return 0;
}
