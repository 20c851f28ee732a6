// An independent model of the framework's random source, written from its
// documented steps only: the 48-bit state, the seed hash of the command line,
// the b-bit draws, next(int), next(long long), shuffle and distinct. Tests
// work out expected draws with it instead of capturing them from the
// framework. It counts the steps it takes, so tests can check how many
// steps an operation consumes.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

class RandomModel {
public:
    static constexpr std::uint64_t kMultiplier = 25214903917ULL;  // 0x5DEECE66D
    static constexpr std::uint64_t kAddend = 11;
    static constexpr std::uint64_t kMask = 0xFFFFFFFFFFFFULL;

    std::uint64_t state = 0;
    long long steps = 0;
    int version = 1;

    // The state a generator registered with these arguments (argv[1..]) starts from.
    static RandomModel fromArguments(const std::vector<std::string>& args, int version = 1) {
        RandomModel model;
        model.version = version;
        std::uint64_t s = 3905348978240129619ULL;
        for (const std::string& arg : args) {
            for (char c : arg) {
                const std::int32_t widened = static_cast<signed char>(c);
                s = s * kMultiplier + static_cast<std::uint32_t>(widened) + kAddend;
            }
            s += 2292263992ULL;
        }
        model.state = s & kMask;
        return model;
    }

    // Seeding from a number: the number XOR the multiplier, cut to 48 bits.
    static RandomModel fromNumber(long long number) {
        RandomModel model;
        model.state = (static_cast<std::uint64_t>(number) ^ kMultiplier) & kMask;
        return model;
    }

    std::uint64_t step() {
        state = (state * kMultiplier + kAddend) & kMask;
        steps++;
        return state;
    }

    long long bits(int count) {
        if (count <= 48) return static_cast<long long>(step() >> (48 - count));
        const std::uint64_t high = step() >> 17;
        const std::uint64_t low = step() >> (version == 0 ? 17 : 16);
        return static_cast<long long>((high << 32) ^ low);
    }

    int nextInt(int n) {
        if ((n & -n) == n) return static_cast<int>((static_cast<long long>(n) * bits(31)) >> 31);
        const long long limit = static_cast<long long>(n) * (2147483647 / n);
        for (;;) {
            const long long r = bits(31);
            if (r < limit) return static_cast<int>(r % n);
        }
    }

    long long nextLong(long long n) {
        const long long limit = n * (9223372036854775807LL / n);
        for (;;) {
            const long long v = bits(63);
            if (v < limit) return v % n;
        }
    }

    // 26 high bits, then 27 low bits, of a 53-bit fraction.
    double nextDouble() {
        const long long high = bits(26);
        const long long low = bits(27);
        return static_cast<double>((static_cast<std::uint64_t>(high) << 27) + static_cast<std::uint64_t>(low)) /
               9007199254740992.0;
    }

    template <typename T>
    void shuffle(std::vector<T>& values) {
        for (std::size_t i = 1; i < values.size(); i++) std::swap(values[i], values[nextInt(static_cast<int>(i) + 1)]);
    }

    // distinct over long long values, sparse and dense cases as documented.
    std::vector<long long> distinct(int size, long long from, long long to) {
        const long long n = to - from + 1;
        std::vector<long long> result;
        if (size == 0) return result;
        long double expected = 0;
        for (int i = 0; i < size; i++) expected += static_cast<double>(n) / (static_cast<double>(n) - i);
        if (n > expected) {
            std::set<long long> values;
            while (static_cast<int>(values.size()) < size) values.insert(from + nextLong(n));
            return std::vector<long long>(values.begin(), values.end());
        }
        std::vector<long long> all;
        for (long long v = from; v <= to; v++) all.push_back(v);
        shuffle(all);
        return std::vector<long long>(all.begin(), all.begin() + size);
    }

    // wnext(int) by its documented loop (|type| < 25) or closed form.
    int weightedInt(int n, int type) {
        if (type > -25 && type < 25) {
            int r = nextInt(n);
            for (int i = 0; i < type; i++) r = std::max(r, nextInt(n));
            for (int i = 0; i < -type; i++) r = std::min(r, nextInt(n));
            return r;
        }
        const double u = nextDouble();
        const double p = std::pow(u, 1.0 / (type > 0 ? type + 1.0 : 1.0 - type));
        const double r = type > 0 ? n * p : n * (1.0 - p);
        return std::min(static_cast<int>(r), n - 1);
    }
};

// partition: the parts above minPart add up to R = sum - size * minPart; cut
// points are size - 1 distinct positions of 0..R + size - 2 (distinct over
// long long), sorted, and the parts are the gaps between them.
inline std::vector<long long> modelPartition(RandomModel& m, int size, long long sum, long long minPart) {
    const long long rest = sum - size * minPart;
    if (size == 1) return {sum};
    if (rest == 0) return std::vector<long long>(static_cast<std::size_t>(size), minPart);
    std::vector<long long> cuts = m.distinct(size - 1, 0, rest + size - 2);
    std::sort(cuts.begin(), cuts.end());
    std::vector<long long> parts;
    long long previous = -1;
    for (long long cut : cuts) {
        parts.push_back(minPart + cut - previous - 1);
        previous = cut;
    }
    parts.push_back(minPart + rest + size - 2 - previous);
    return parts;
}
