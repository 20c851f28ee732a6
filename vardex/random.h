// The reproducible random source: a 48-bit linear congruential generator seeded
// from the command line. Every constant, every step and the number of steps each
// operation consumes are fixed, so a generator writes the same test for the same
// arguments forever.
#pragma once

#include "result.h"

class random_t {
public:
    unsigned long long seed;

    static constexpr unsigned long long multiplier = 0x5DEECE66DULL;
    static constexpr unsigned long long addend = 0xBULL;
    static constexpr unsigned long long mask = (1ULL << 48) - 1;
    static constexpr int lim = 25;   // |type| from which wnext uses its closed form
    static inline int version = -1;  // random generator version; 0 or 1 once registered

    random_t() : seed(3905348978240129619ULL) {}

    // Seeds from the bytes of arguments 1..argc-1; the current state is ignored.
    void seedFromArguments(int argc, char* argv[]) {
        unsigned long long s = 3905348978240129619ULL;
        for (int i = 1; i < argc; i++) {
            for (const char* c = argv[i]; *c != 0; c++) {
                // The byte as a signed char widened to a 32-bit int, then read
                // unsigned: 0x80..0xFF give 0xFFFFFF80..0xFFFFFFFF.
                unsigned long long byte = static_cast<std::uint32_t>(static_cast<int>(static_cast<signed char>(*c)));
                s = s * multiplier + byte + addend;
            }
            s += multiplier / addend;
        }
        seed = s & mask;
    }

    // bits 1..48: the top bits of one step; 49..63: a 63-bit value of two steps.
    long long nextBits(int bits) {
        if (bits <= 48) {
            step();
            return static_cast<long long>(seed >> (48 - bits));
        }
        if (bits > 63) __vardex_fail("random_t::nextBits(int bits): n must be less than 64");
        unsigned long long high = static_cast<unsigned long long>(nextBits(31));
        step();
        unsigned long long low = version == 0 ? seed >> 17 : seed >> 16;
        return static_cast<long long>((high << 32) ^ low);
    }

    // Uniform in 0..n-1.
    int next(int n) {
        if (n <= 0) __vardex_fail("random_t::next(int n): n must be positive");
        if ((n & -n) == n) return static_cast<int>((n * nextBits(31)) >> 31);
        const long long limit = static_cast<long long>(n) * (2147483647 / n);
        long long bits;
        do {
            bits = nextBits(31);
        } while (bits >= limit);
        return static_cast<int>(bits % n);
    }

    // Uniform in 0..n-1, two steps per attempt.
    long long next(long long n) {
        if (n <= 0) __vardex_fail("random_t::next(long long n): n must be positive");
        const long long limit = n * (std::numeric_limits<long long>::max() / n);
        long long bits;
        do {
            bits = nextBits(63);
        } while (bits >= limit);
        return bits % n;
    }

    // Uniform in from..to; the width is computed in 64 bits.
    int next(int from, int to) {
        return static_cast<int>(from + next(static_cast<long long>(to) - static_cast<long long>(from) + 1));
    }

    // In 0..n-1: the largest of type + 1 uniform draws for type > 0, the
    // smallest of -type + 1 for type < 0, a plain draw for type 0.
    int wnext(int n, int type) {
        if (n <= 0) __vardex_fail("random_t::wnext(int n, int type): n must be positive");
        if (std::abs(type) < lim) {
            int result = next(n);
            for (int i = 0; i < +type; i++) result = std::max(result, next(n));
            for (int i = 0; i < -type; i++) result = std::min(result, next(n));
            return result;
        }
        // Closed form: one 53-bit fraction u from two steps, inverted through the
        // distribution of the extreme draw.
        step();
        const unsigned long long high = seed >> 22;
        step();
        const unsigned long long low = seed >> 21;
        const double u = static_cast<double>((high << 27) + low) * 0x1.0p-53;
        double result;
        if (type > 0)
            result = n * std::pow(u, 1.0 / (type + 1));
        else
            result = n * (1.0 - std::pow(u, 1.0 / (1 - type)));
        // u = 0 with type <= -25, or a power that rounds to 1, would give n itself.
        return std::min(static_cast<int>(result), n - 1);
    }

    // size distinct values of from..to: sorted when drawn into a set (few out of
    // many), in permutation order when cut from a shuffled range (most of it).
    template <typename T>
    std::vector<T> distinct(int size, T from, T to) {
        if (from > to) __vardex_fail("random_t::distinct expected from <= to");
        if (size < 0) __vardex_fail("random_t::distinct expected size >= 0");
        const long long n = static_cast<long long>(to) - static_cast<long long>(from) + 1;
        if (size > n) __vardex_fail("random_t::distinct expected size <= to - from + 1");
        std::vector<T> result;
        if (size == 0) return result;

        // Expected number of uniform draws needed to collect size distinct values.
        const double width = static_cast<double>(n);
        long double expectedDraws = 0;
        for (int i = 0; i < size; i++) expectedDraws += width / (width - i);

        if (n > expectedDraws) {
            std::set<T> values;
            while (static_cast<int>(values.size()) < size) values.insert(static_cast<T>(from + next(n)));
            result.assign(values.begin(), values.end());
            return result;
        }
        if (n > 1000000000) __vardex_fail("random_t::distinct here expected to - from + 1 <= 1000000000");
        std::vector<T> range(static_cast<std::size_t>(n));
        for (long long i = 0; i < n; i++) range[i] = static_cast<T>(from + i);
        for (int i = 1; i < static_cast<int>(n); i++) std::swap(range[i], range[next(i + 1)]);
        result.assign(range.begin(), range.begin() + size);
        return result;
    }

private:
    void step() { seed = (seed * multiplier + addend) & mask; }
};

inline random_t rnd;

// Permutes the range in place with one next(int) per element after the first.
template <typename RandomAccessIterator>
void shuffle(RandomAccessIterator first, RandomAccessIterator last) {
    if (first == last) return;
    const int count = static_cast<int>(last - first);
    for (int i = 1; i < count; i++) std::iter_swap(first + i, first + rnd.next(i + 1));
}
