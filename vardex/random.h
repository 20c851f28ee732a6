// The reproducible random source: a 48-bit linear congruential generator seeded
// from the command line. Every constant, every step and the number of steps each
// operation consumes are fixed, so a generator writes the same test for the same
// arguments forever.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "verdicts.h"

// The type a draw between two arithmetic bounds has: double when either is
// real; int when both promote to int; otherwise their common type when both
// are signed or both unsigned, and long long for mixed signedness, so that a
// negative bound keeps its value.
namespace vardex::detail {

template <typename A, typename B>
struct RangeType {
    typedef decltype(+std::declval<A>()) PromotedA;
    typedef decltype(+std::declval<B>()) PromotedB;
    typedef typename std::conditional<
        std::is_floating_point<A>::value || std::is_floating_point<B>::value, double,
        typename std::conditional<std::is_signed<PromotedA>::value == std::is_signed<PromotedB>::value,
                                  typename std::common_type<PromotedA, PromotedB>::type, long long>::type>::type type;
};

// T itself, in a context that takes no part in deducing T.
template <typename T>
struct Same {
    typedef T type;
};

}  // namespace vardex::detail

class random_t {
public:
    unsigned long long seed;

    static constexpr unsigned long long multiplier = 0x5DEECE66DULL;
    static constexpr unsigned long long addend = 0xBULL;
    static constexpr unsigned long long mask = (1ULL << 48) - 1;
    static constexpr int lim = 25;   // |type| from which wnext uses its closed form
    static int& version;             // random generator version; 0 or 1 once registered (state.h)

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
        if (bits > 63) fail("random_t::nextBits(int bits): n must be less than 64");
        unsigned long long high = static_cast<unsigned long long>(nextBits(31));
        step();
        unsigned long long low = version == 0 ? seed >> 17 : seed >> 16;
        return static_cast<long long>((high << 32) ^ low);
    }

    // Uniform in 0..n-1.
    int next(int n) {
        if (n <= 0) fail("random_t::next(int n): n must be positive");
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
        if (n <= 0) fail("random_t::next(long long n): n must be positive");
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
        if (n <= 0) fail("random_t::wnext(int n, int type): n must be positive");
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
        if (from > to) fail("random_t::distinct expected from <= to");
        if (size < 0) fail("random_t::distinct expected size >= 0");
        const unsigned long long span = unsignedOf(to) - unsignedOf(from);  // to - from
        if (size > 0 && static_cast<unsigned long long>(size) - 1 > span)
            fail("random_t::distinct expected size <= to - from + 1");
        std::vector<T> result;
        if (size == 0) return result;
        if (span >= static_cast<unsigned long long>(std::numeric_limits<long long>::max()))
            fail("random_t::distinct expected to - from + 1 <= 9223372036854775807");
        const long long n = static_cast<long long>(span) + 1;

        // Expected number of uniform draws needed to collect size distinct values.
        const double width = static_cast<double>(n);
        long double expectedDraws = 0;
        for (int i = 0; i < size; i++) expectedDraws += width / (width - i);

        if (n > expectedDraws) {
            std::set<T> values;
            while (static_cast<int>(values.size()) < size) values.insert(shifted(from, next(n)));
            result.assign(values.begin(), values.end());
            return result;
        }
        if (n > 1000000000) fail("random_t::distinct here expected to - from + 1 <= 1000000000");
        std::vector<T> range(static_cast<std::size_t>(n));
        for (int i = 0; i < static_cast<int>(n); i++) range[i] = shifted(from, i);
        for (int i = 1; i < static_cast<int>(n); i++) {
            const int j = next(i + 1);
            const T held = range[i];  // by value: T may be bool, whose vector hands out proxies
            range[i] = range[j];
            range[j] = held;
        }
        result.assign(range.begin(), range.begin() + size);
        return result;
    }

    // Seeds from a number: the state becomes (s XOR multiplier) mod 2^48. A
    // generator may seed itself this way, with or without registerGen.
    void setSeed(long long s) { seed = (static_cast<unsigned long long>(s) ^ multiplier) & mask; }

    // next(n) for the other integral types: a bound that fits in int draws
    // exactly as next(int), a larger one as next(long long); the result has
    // the type of n.
    unsigned int next(unsigned int n) { return nextBelow(n); }
    long next(long n) { return nextBelow(n); }
    unsigned long next(unsigned long n) { return nextBelow(n); }
    unsigned long long next(unsigned long long n) { return nextBelow(n); }

    // from..to for any other pair of arithmetic bounds. Integral bounds are
    // taken in their common (promoted) type: two that promote to int are the
    // int form above; wider ones draw from + next(long long width), the width
    // taken without overflow, as the int form does, so a call that compiled
    // before against the int form draws the same while its values fit in int.
    // A real bound makes it the real form.
    template <typename A, typename B,
              typename = typename std::enable_if<std::is_arithmetic<A>::value && std::is_arithmetic<B>::value>::type>
    typename vardex::detail::RangeType<A, B>::type next(A from, B to) {
        typedef typename vardex::detail::RangeType<A, B>::type T;
        if constexpr (std::is_floating_point<T>::value) {
            return next(static_cast<double>(from), static_cast<double>(to));
        } else if constexpr (std::is_same<T, int>::value) {
            return next(static_cast<int>(from), static_cast<int>(to));
        } else {
            const T low = static_cast<T>(from);
            const T high = static_cast<T>(to);
            if (low > high) fail("random_t::next(long long n): n must be positive");
            return shifted(low, next(widthOf(low, high)));
        }
    }

    // Uniform in [0, 1), 53 bits: 26 high bits then 27 low bits, (a * 2^27 + b) / 2^53.
    double next() {
        const unsigned long long high = static_cast<unsigned long long>(nextBits(26));
        const unsigned long long low = static_cast<unsigned long long>(nextBits(27));
        return static_cast<double>((high << 27) + low) * 0x1.0p-53;
    }

    // n * next().
    double next(double n) { return n * next(); }

    // from + (to - from) * next(); from must not exceed to.
    double next(double from, double to) {
        if (!(from <= to)) fail("random_t::next(double from, double to): from must not exceed to");
        const double width = to - from;
        const double u = next();
        // Bounds of opposite signs near the largest double: the width overflows,
        // the same point is reached without it.
        if (std::isinf(width) && !std::isinf(from) && !std::isinf(to)) return from * (1.0 - u) + to * u;
        return from + width * u;
    }

    // Weighted draws as wnext(int n, int type): the largest of type + 1 draws
    // of next(n) for type > 0, the smallest of -type + 1 for type < 0; from
    // |type| = 25 on, the closed form over one 53-bit fraction (two steps).
    long long wnext(long long n, int type) {
        if (n <= 0) fail("random_t::wnext(long long n, int type): n must be positive");
        if (type > -lim && type < lim) {
            long long result = next(n);
            for (int i = 0; i < +type; i++) result = std::max(result, next(n));
            for (int i = 0; i < -type; i++) result = std::min(result, next(n));
            return result;
        }
        const double result = static_cast<double>(n) * closedFormFraction(type);
        // The product rounds in double; keep it below n (and inside long long).
        if (!(result < 9223372036854775807.0)) return n - 1;
        return std::min(static_cast<long long>(result), n - 1);
    }

    double wnext(double n, int type) {
        if (!(n > 0)) fail("random_t::wnext(double n, int type): n must be positive");
        if (type > -lim && type < lim) {
            double result = next(n);
            for (int i = 0; i < +type; i++) result = std::max(result, next(n));
            for (int i = 0; i < -type; i++) result = std::min(result, next(n));
            return result;
        }
        return n * closedFormFraction(type);
    }

    // The other integral bounds of wnext: one that fits in int is the int
    // form, a larger one the long long form.
    unsigned int wnext(unsigned int n, int type) { return wnextBelow(n, type); }
    long wnext(long n, int type) { return wnextBelow(n, type); }
    unsigned long wnext(unsigned long n, int type) { return wnextBelow(n, type); }
    unsigned long long wnext(unsigned long long n, int type) { return wnextBelow(n, type); }

    // from + wnext(to - from + 1, type) for integral bounds (the int form when
    // both promote to int and the width fits in int, else the long long form);
    // from + wnext(to - from, type) for real bounds, where from = to gives from.
    template <typename A, typename B,
              typename = typename std::enable_if<std::is_arithmetic<A>::value && std::is_arithmetic<B>::value>::type>
    typename vardex::detail::RangeType<A, B>::type wnext(A from, B to, int type) {
        typedef typename vardex::detail::RangeType<A, B>::type T;
        if constexpr (std::is_floating_point<T>::value) {
            const double low = static_cast<double>(from);
            const double high = static_cast<double>(to);
            if (!(low <= high))
                fail("random_t::wnext(double from, double to, int type): from must not exceed to");
            if (low == high) {
                weightedFraction(type);  // the same steps as any other width
                return low;
            }
            return low + wnext(high - low, type);
        } else if constexpr (std::is_same<T, int>::value) {
            const long long width = static_cast<long long>(to) - static_cast<long long>(from) + 1;
            if (width <= std::numeric_limits<int>::max())
                return static_cast<int>(from + wnext(static_cast<int>(width), type));
            return static_cast<int>(from + wnext(width, type));
        } else {
            const T low = static_cast<T>(from);
            const T high = static_cast<T>(to);
            if (low > high) fail("random_t::wnext(long long n, int type): n must be positive");
            return shifted(low, wnext(widthOf(low, high), type));
        }
    }

    // An element of a container (at index next(size), the int form while the
    // size fits in int) or of an iterator range, by value.
    template <typename Container>
    typename Container::value_type any(const Container& c) {
        const unsigned long long size = static_cast<unsigned long long>(c.size());
        if (size == 0) fail("random_t::any(const Container& c): c.size() must be positive");
        typename Container::const_iterator it = c.begin();
        std::advance(it, nextBelow(size));
        return *it;
    }

    template <typename Iter>
    typename std::iterator_traits<Iter>::value_type any(const Iter& begin, const Iter& end) {
        const long long size = static_cast<long long>(std::distance(begin, end));
        if (size <= 0)
            fail("random_t::any(const Iter& begin, const Iter& end): range must have positive length");
        Iter it = begin;
        std::advance(it, nextBelow(size));
        return *it;
    }

    // first, first + 1, ..., first + size - 1, shuffled with exactly the steps
    // of shuffle (one next(i + 1) for i = 1 .. size - 1), drawn from this source.
    template <typename T>
    std::vector<T> perm(T size) {
        return perm(size, T(0));
    }

    template <typename T, typename E>
    std::vector<E> perm(T size, E first) {
        static_assert(std::is_integral<T>::value && std::is_integral<E>::value,
                      "random_t::perm takes an integral size and first value");
        if (isNegative(size)) fail("random_t::perm(T size): size must not be negative");
        if (unsignedOf(size) > static_cast<unsigned long long>(std::numeric_limits<int>::max()))
            fail("random_t::perm(T size): size must be at most 2147483647");
        const int count = static_cast<int>(size);
        std::vector<E> result(static_cast<std::size_t>(count));
        for (int i = 0; i < count; i++) result[static_cast<std::size_t>(i)] = shifted(first, i);
        for (int i = 1; i < count; i++)
            std::swap(result[static_cast<std::size_t>(i)], result[static_cast<std::size_t>(next(i + 1))]);
        return result;
    }

    // size values of at least minPart (minPart >= 0) adding up to sum, in
    // random order, every such sequence equally likely. The draw steps:
    //   R = sum - size * minPart, the amount above the minimum to share out;
    //   size <= 1 or R = 0: the parts are forced and nothing is drawn;
    //   otherwise the size - 1 cut points distinct(size - 1, 0, R + size - 2)
    //   (long long values, so through next(long long) or shuffle as distinct
    //   chooses), sorted; the parts are minPart plus the gaps before the first
    //   cut, between consecutive cuts and after the last (up to R + size - 1).
    template <typename T>
    std::vector<T> partition(int size, T sum, typename vardex::detail::Same<T>::type minPart = T(1)) {
        static_assert(std::is_integral<T>::value && !std::is_same<T, bool>::value,
                      "random_t::partition splits integral sums");
        if (size < 0) fail("random_t::partition expected size >= 0");
        if (isNegative(minPart)) fail("random_t::partition expected minPart >= 0");
        if (size == 0) {
            if (sum != T(0)) fail("random_t::partition expected sum == 0 when size == 0");
            return std::vector<T>();
        }
        // size * minPart <= sum, tested as minPart <= floor(sum / size) so that nothing overflows.
        if (isNegative(sum) ||
            unsignedOf(minPart) > unsignedOf(sum) / static_cast<unsigned long long>(size))
            fail("random_t::partition expected sum >= size * minPart");
        const unsigned long long rest =
            unsignedOf(sum) - unsignedOf(minPart) * static_cast<unsigned long long>(size);
        const unsigned long long room = static_cast<unsigned long long>(std::numeric_limits<long long>::max()) -
                                        static_cast<unsigned long long>(size - 1);
        if (rest > room)
            fail("random_t::partition expected sum - size * minPart <= 9223372036854775808 - size");

        std::vector<T> parts(static_cast<std::size_t>(size), minPart);
        if (size == 1) {
            parts[0] = sum;
            return parts;
        }
        if (rest == 0) return parts;
        const long long last = static_cast<long long>(rest) + (size - 2);
        std::vector<long long> cuts = distinct(size - 1, 0LL, last);
        std::sort(cuts.begin(), cuts.end());
        long long previous = -1;
        for (int i = 0; i < size; i++) {
            const long long cut = i + 1 < size ? cuts[static_cast<std::size_t>(i)] : last + 1;
            parts[static_cast<std::size_t>(i)] = shifted(minPart, cut - previous - 1);
            previous = cut;
        }
        return parts;
    }

    // A random string of a pattern, drawn exactly as pattern(text).next(*this);
    // the first form formats the text printf-style first ("[a-z]{%d}", n).
    // Defined with the pattern.
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    std::string next(const char* format, ...);
    std::string next(const std::string& text);

private:
    void step() { seed = (seed * multiplier + addend) & mask; }

    [[noreturn]] static void fail(const std::string& message) { vardex::detail::fail(message); }

    // Whether an integral value is below zero, without comparing an unsigned one.
    template <typename T>
    static bool isNegative(T value) {
        if constexpr (std::is_signed<T>::value)
            return value < 0;
        else
            return false;
    }

    template <typename T>
    static bool fitsInt(T value) {
        if constexpr (std::is_signed<T>::value)
            return value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
        else
            return value <= static_cast<unsigned>(std::numeric_limits<int>::max());
    }

    template <typename T>
    static bool fitsLongLong(T value) {
        return isNegative(value) ||
               unsignedOf(value) <= static_cast<unsigned long long>(std::numeric_limits<long long>::max());
    }

    // next(n) for an integral n of any type: the int form while n fits in int,
    // else the long long form; beyond long long the long long failure.
    template <typename T>
    T nextBelow(T n) {
        if (fitsInt(n)) return static_cast<T>(next(static_cast<int>(n)));
        if (!fitsLongLong(n)) fail("random_t::next(long long n): n must be positive");
        return static_cast<T>(next(static_cast<long long>(n)));
    }

    template <typename T>
    T wnextBelow(T n, int type) {
        if (fitsInt(n)) return static_cast<T>(wnext(static_cast<int>(n), type));
        if (!fitsLongLong(n)) fail("random_t::wnext(long long n, int type): n must be positive");
        return static_cast<T>(wnext(static_cast<long long>(n), type));
    }

    // to - from + 1 for integral bounds with from <= to, as a long long; 0
    // (which every caller refuses) when it exceeds 2^63 - 1.
    template <typename T>
    static long long widthOf(T from, T to) {
        const unsigned long long span = unsignedOf(to) - unsignedOf(from);
        if (span >= static_cast<unsigned long long>(std::numeric_limits<long long>::max())) return 0;
        return static_cast<long long>(span) + 1;
    }

    // The closed form of the weighted draws: from one 53-bit fraction u, u^(1/(type + 1))
    // for type > 0 and 1 - u^(1/(1 - type)) for type < 0; kept below 1.
    double closedFormFraction(int type) {
        const double u = next();
        const double t = static_cast<double>(type);
        const double fraction = type > 0 ? std::pow(u, 1.0 / (t + 1.0)) : 1.0 - std::pow(u, 1.0 / (1.0 - t));
        return std::min(fraction, 1.0 - 0x1.0p-53);
    }

    // The steps of wnext(double n, type) without the bound: the fraction it scales.
    double weightedFraction(int type) {
        if (type > -lim && type < lim) {
            double result = next();
            for (int i = 0; i < +type; i++) result = std::max(result, next());
            for (int i = 0; i < -type; i++) result = std::min(result, next());
            return result;
        }
        return closedFormFraction(type);
    }

    // Integral values as unsigned 64-bit numbers (two's complement for negative
    // ones), so differences and offsets wrap instead of overflowing.
    template <typename T>
    static unsigned long long unsignedOf(T value) {
        return static_cast<unsigned long long>(value);
    }

    // from + offset for an offset that keeps the value inside from..to.
    template <typename T>
    static T shifted(T from, long long offset) {
        return static_cast<T>(unsignedOf(from) + static_cast<unsigned long long>(offset));
    }
};

extern random_t& rnd;   // a part of the state (state.h)

// Permutes the range in place with one next(int) per element after the first.
// next(int) bounds the range to 2147483647 elements.
template <typename RandomAccessIterator>
void shuffle(RandomAccessIterator first, RandomAccessIterator last) {
    if (first == last) return;
    if (last - first > std::numeric_limits<int>::max())
        vardex::detail::fail("random_t::shuffle expected at most 2147483647 elements");
    const int count = static_cast<int>(last - first);
    for (int i = 1; i < count; i++) std::iter_swap(first + i, first + rnd.next(i + 1));
}
