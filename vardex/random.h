// The reproducible random source: a 48-bit linear congruential generator seeded
// from the command line. Every constant, every step and the number of steps each
// operation consumes are fixed, so a generator writes the same test for the same
// arguments forever.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <set>
#include <type_traits>
#include <vector>

#include "verdicts.h"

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
    // A null argument counts as an empty one.
    void seedFromArguments(int argc, char* argv[]) {
        unsigned long long s = 3905348978240129619ULL;
        for (int i = 1; i < argc; i++) {
            for (const char* c = argv[i]; c != nullptr && *c != 0; c++) {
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
    // bits <= 0 asks for no bits: one step and 0, which is what the shift gives
    // down to -15; below that the shift would be undefined.
    long long nextBits(int bits) {
        if (bits <= 48) {
            step();
            return bits <= 0 ? 0 : static_cast<long long>(seed >> (48 - bits));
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
        if (type > -lim && type < lim) {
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
        // The exponents in double: type + 1 and 1 - type overflow int at its ends.
        const double t = static_cast<double>(type);
        double result;
        if (type > 0)
            result = n * std::pow(u, 1.0 / (t + 1.0));
        else
            result = n * (1.0 - std::pow(u, 1.0 / (1.0 - t)));
        // u = 0 with type <= -25, or a power that rounds to 1, would give n itself.
        return std::min(static_cast<int>(result), n - 1);
    }

    // size distinct values of from..to: sorted when drawn into a set (few out of
    // many), in permutation order when cut from a shuffled range (most of it).
    // The width is taken in unsigned 64 bits, so every integral T and range is
    // safe; draws come from next(long long), so a width above 2^63 - 1 (only
    // 64-bit types reach it) is refused unless nothing is asked for.
    template <typename T>
    std::vector<T> distinct(int size, T from, T to) {
        static_assert(std::is_integral<T>::value, "random_t::distinct draws integral values");
        if (from > to) __vardex_fail("random_t::distinct expected from <= to");
        if (size < 0) __vardex_fail("random_t::distinct expected size >= 0");
        const unsigned long long span = __vardex_unsignedOf(to) - __vardex_unsignedOf(from);  // to - from
        if (size > 0 && static_cast<unsigned long long>(size) - 1 > span)
            __vardex_fail("random_t::distinct expected size <= to - from + 1");
        std::vector<T> result;
        if (size == 0) return result;
        if (span >= static_cast<unsigned long long>(std::numeric_limits<long long>::max()))
            __vardex_fail("random_t::distinct expected to - from + 1 <= 9223372036854775807");
        const long long n = static_cast<long long>(span) + 1;

        // Expected number of uniform draws needed to collect size distinct values.
        const double width = static_cast<double>(n);
        long double expectedDraws = 0;
        for (int i = 0; i < size; i++) expectedDraws += width / (width - i);

        if (n > expectedDraws) {
            std::set<T> values;
            while (static_cast<int>(values.size()) < size) values.insert(__vardex_offset(from, next(n)));
            result.assign(values.begin(), values.end());
            return result;
        }
        if (n > 1000000000) __vardex_fail("random_t::distinct here expected to - from + 1 <= 1000000000");
        std::vector<T> range(static_cast<std::size_t>(n));
        for (int i = 0; i < static_cast<int>(n); i++) range[i] = __vardex_offset(from, i);
        for (int i = 1; i < static_cast<int>(n); i++) {
            const int j = next(i + 1);
            const T held = range[i];  // by value: T may be bool, whose vector hands out proxies
            range[i] = range[j];
            range[j] = held;
        }
        result.assign(range.begin(), range.begin() + size);
        return result;
    }

private:
    void step() { seed = (seed * multiplier + addend) & mask; }

    // Integral values as unsigned 64-bit numbers (two's complement for negative
    // ones), so differences and offsets wrap instead of overflowing.
    template <typename T>
    static unsigned long long __vardex_unsignedOf(T value) {
        return static_cast<unsigned long long>(value);
    }

    // from + offset for an offset that keeps the value inside from..to.
    template <typename T>
    static T __vardex_offset(T from, long long offset) {
        return static_cast<T>(__vardex_unsignedOf(from) + static_cast<unsigned long long>(offset));
    }
};

extern random_t rnd;   // defined in globals.h

// Permutes the range in place with one next(int) per element after the first.
// next(int) bounds the range to 2147483647 elements.
template <typename RandomAccessIterator>
void shuffle(RandomAccessIterator first, RandomAccessIterator last) {
    if (first == last) return;
    if (last - first > std::numeric_limits<int>::max())
        __vardex_fail("random_t::shuffle expected at most 2147483647 elements");
    const int count = static_cast<int>(last - first);
    for (int i = 1; i < count; i++) std::iter_swap(first + i, first + rnd.next(i + 1));
}
