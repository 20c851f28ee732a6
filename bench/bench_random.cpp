// Speed of the random source and of patterns, one side of a comparison per
// run. Each side makes COUNT draws (or matches, or strings) and prints a
// checksum so that nothing is optimised away.
//
//   bench_random SIDE COUNT
//
//   rnd-int, mt-int          next(10^9) / uniform_int_distribution(0, 10^9 - 1) on mt19937
//   rnd-range, mt-range      next(1, 10^9) / uniform_int_distribution(1, 10^9)
//   rnd-wnext, mt-wnext      wnext(10^9, 2) / the largest of three mt19937 draws
//   rnd-wnext30, mt-wnext30  wnext(10^9, 30) (closed form) / n * u^(1/31) from an mt19937_64 fraction
//   pattern-matches, hand-matches
//                            "[a-z]{1,1000000}" on a string of 10^6 letters / a loop over its characters
//   pattern-next, hand-next  "[a-zA-Z0-9]{1,20}".next(rnd) / the same draws written out by hand
#include "vardex.h"

#include <random>

namespace {

const int RANGE = 1000000000;

template <typename Draw>
unsigned long long sumOf(long long count, Draw draw) {
    unsigned long long sum = 0;
    for (long long i = 0; i < count; i++) sum += static_cast<unsigned long long>(draw());
    return sum;
}

// The letters of a long string that the pattern accepts, drawn from rnd.
std::string letters(std::size_t length) {
    std::string text(length, 'a');
    for (char& c : text) c = static_cast<char>('a' + rnd.next(26));
    return text;
}

bool allLowercase(const std::string& text) {
    if (text.empty() || text.size() > 1000000) return false;
    for (char c : text)
        if (c < 'a' || c > 'z') return false;
    return true;
}

// The pattern's characters in its own order (sorted as signed chars).
const char ALPHABET[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

std::string handToken() {
    std::string token;
    const int length = 1 + rnd.next(20);
    for (int i = 0; i < length; i++) token += ALPHABET[rnd.next(62)];
    return token;
}

unsigned long long characterSum(const std::string& text) {
    unsigned long long sum = text.size();
    for (char c : text) sum = sum * 31 + static_cast<unsigned char>(c);
    return sum;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_random SIDE COUNT\n");
        return 2;
    }
    // The same seed for every side, so that pattern-next and hand-next draw alike.
    char* seedArguments[] = {argv[0], const_cast<char*>("bench"), nullptr};
    registerGen(2, seedArguments, 1);
    const std::string side = argv[1];
    const long long count = std::atoll(argv[2]);
    std::mt19937 mt(20240601);
    std::uniform_int_distribution<int> below(0, RANGE - 1);
    std::uniform_int_distribution<int> inRange(1, RANGE);
    unsigned long long sum = 0;

    if (side == "rnd-int") sum = sumOf(count, [] { return rnd.next(RANGE); });
    else if (side == "mt-int") sum = sumOf(count, [&] { return below(mt); });
    else if (side == "rnd-range") sum = sumOf(count, [] { return rnd.next(1, RANGE); });
    else if (side == "mt-range") sum = sumOf(count, [&] { return inRange(mt); });
    else if (side == "rnd-wnext") sum = sumOf(count, [] { return rnd.wnext(RANGE, 2); });
    else if (side == "mt-wnext") sum = sumOf(count, [&] { return std::max({below(mt), below(mt), below(mt)}); });
    else if (side == "rnd-wnext30") sum = sumOf(count, [] { return rnd.wnext(RANGE, 30); });
    else if (side == "mt-wnext30") {
        std::mt19937_64 mt64(20240601);
        std::uniform_real_distribution<double> fraction(0.0, 1.0);
        sum = sumOf(count, [&] { return std::min(static_cast<int>(RANGE * std::pow(fraction(mt64), 1.0 / 31)), RANGE - 1); });
    } else if (side == "pattern-matches" || side == "hand-matches") {
        const pattern p("[a-z]{1,1000000}");
        std::string text = letters(1000000);
        const bool byPattern = side == "pattern-matches";
        for (long long i = 0; i < count; i++) {
            text.back() = static_cast<char>('a' + i % 26);   // a new text each time: no call can be skipped
            sum += byPattern ? p.matches(text) : allLowercase(text);
        }
    } else if (side == "pattern-next") {
        const pattern p("[a-zA-Z0-9]{1,20}");
        for (long long i = 0; i < count; i++) sum += characterSum(p.next(rnd));
    } else if (side == "hand-next") {
        for (long long i = 0; i < count; i++) sum += characterSum(handToken());
    } else {
        std::fprintf(stderr, "bench_random: unknown side %s\n", side.c_str());
        return 2;
    }
    std::printf("checksum %llu\n", sum);
    return 0;
}
