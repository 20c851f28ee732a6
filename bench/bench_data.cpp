// Writes the benchmark inputs. Every file is a pure function of its arguments
// (a fixed-seed generator), so two runs of the benchmarks read the same bytes.
//
//   bench_data numbers ints|longs|doubles|reals COUNT PER_LINE FILE
//       COUNT values, PER_LINE to a line, single spaces, LF line ends:
//       ints in [-10^9, 10^9]; longs of 1 to 19 digits (as many of each
//       length) with either sign, so that short values and the longest ones,
//       which the readers check for overflow, all occur; doubles with three
//       decimals in (-10^6, 10^6); reals with nine decimals in (-10^6, 10^6).
//   bench_data problem-b N FILE
//       a Problem B test with n = m = N: A and B are distinct values of
//       1..2N in random order, so about half of each occurs in the other.
//   bench_data problem-a-worst N FILE
//       the Problem A test on which trying every position costs the most:
//       k = 1, m = N/2 zeros, and N zeros in b but a 1 in the middle, so every
//       one of the N/2 positions fails only at the 1 (about N^2/8 comparisons).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct SplitMix {
    std::uint64_t state;
    std::uint64_t next() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Uniform enough in 0..n-1 for test data.
    std::uint64_t below(std::uint64_t n) { return next() % n; }
};

void appendUnsigned(std::string& out, std::uint64_t value) {
    char digits[24];
    int length = 0;
    do {
        digits[length++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    while (length > 0) out += digits[--length];
}

void appendSigned(std::string& out, std::int64_t value) {
    if (value < 0) {
        out += '-';
        appendUnsigned(out, 0 - static_cast<std::uint64_t>(value));
    } else {
        appendUnsigned(out, static_cast<std::uint64_t>(value));
    }
}

// A value of the kind as text: ints and longs uniform in their range, doubles
// as an integer part, a point and three decimals (never "-0.000").
void appendValue(std::string& out, const std::string& kind, SplitMix& random) {
    if (kind == "ints") {
        appendSigned(out, static_cast<std::int64_t>(random.below(2000000001ULL)) - 1000000000);
    } else if (kind == "longs") {
        const int digits = 1 + static_cast<int>(random.below(19));
        std::uint64_t low = 1;
        for (int i = 1; i < digits; i++) low *= 10;
        const std::uint64_t high = digits == 19 ? 9223372036854775807ULL : 10 * low - 1;   // stays a long long
        const std::uint64_t value = digits == 1 ? random.below(10) : low + random.below(high - low + 1);
        if (value != 0 && random.next() % 2 == 1) out += '-';
        appendUnsigned(out, value);
    } else if (kind == "reals") {
        const std::uint64_t units = random.below(1000000000000000ULL);   // in 10^-9
        const bool negative = units != 0 && random.next() % 2 == 1;
        if (negative) out += '-';
        appendUnsigned(out, units / 1000000000ULL);
        out += '.';
        const std::uint64_t fraction = units % 1000000000ULL;
        for (std::uint64_t unit = 100000000ULL; unit > 0; unit /= 10)
            out += static_cast<char>('0' + fraction / unit % 10);
    } else {
        const std::uint64_t thousandths = random.below(1000000000ULL);
        const bool negative = thousandths != 0 && random.next() % 2 == 1;
        if (negative) out += '-';
        appendUnsigned(out, thousandths / 1000);
        out += '.';
        const unsigned fraction = static_cast<unsigned>(thousandths % 1000);
        out += static_cast<char>('0' + fraction / 100);
        out += static_cast<char>('0' + fraction / 10 % 10);
        out += static_cast<char>('0' + fraction % 10);
    }
}

class Output {
public:
    explicit Output(const char* name) : file(std::fopen(name, "wb")), name(name) {
        if (file == nullptr) fail("cannot create");
    }
    ~Output() {
        flush();
        if (std::fclose(file) != 0) fail("cannot close");
    }
    std::string& text() { return buffer; }
    void flushIfLarge() {
        if (buffer.size() > (1u << 22)) flush();
    }

private:
    std::FILE* file;
    const char* name;
    std::string buffer;

    void flush() {
        if (std::fwrite(buffer.data(), 1, buffer.size(), file) != buffer.size()) fail("cannot write");
        buffer.clear();
    }
    [[noreturn]] void fail(const char* what) {
        std::fprintf(stderr, "bench_data: %s %s\n", what, name);
        std::exit(1);
    }
};

void numbers(const std::string& kind, long long count, int perLine, const char* name) {
    SplitMix random{kind == "ints" ? 1u : kind == "longs" ? 2u : kind == "doubles" ? 3u : 5u};
    Output out(name);
    for (long long i = 0; i < count; i++) {
        appendValue(out.text(), kind, random);
        out.text() += (i + 1) % perLine == 0 || i + 1 == count ? '\n' : ' ';
        out.flushIfLarge();
    }
}

void appendLine(std::string& out, const std::vector<int>& values) {
    for (std::size_t i = 0; i < values.size(); i++) {
        if (i > 0) out += ' ';
        appendSigned(out, values[i]);
    }
    out += '\n';
}

// The first `size` values of a random permutation of 1..2N.
std::vector<int> distinctValues(int n, int size, SplitMix& random) {
    std::vector<int> values(static_cast<std::size_t>(2 * n));
    for (int i = 0; i < 2 * n; i++) values[i] = i + 1;
    for (int i = 2 * n - 1; i > 0; i--) std::swap(values[i], values[random.below(static_cast<std::uint64_t>(i) + 1)]);
    values.resize(static_cast<std::size_t>(size));
    return values;
}

void problemB(int n, const char* name) {
    SplitMix random{4};
    Output out(name);
    appendSigned(out.text(), n);
    out.text() += ' ';
    appendSigned(out.text(), n);
    out.text() += '\n';
    appendLine(out.text(), distinctValues(n, n, random));
    appendLine(out.text(), distinctValues(n, n, random));
}

void problemAWorst(int n, const char* name) {
    const int m = n / 2;
    Output out(name);
    appendSigned(out.text(), n);
    out.text() += ' ';
    appendSigned(out.text(), m);
    out.text() += " 1\n";
    appendLine(out.text(), std::vector<int>(static_cast<std::size_t>(m), 0));
    std::vector<int> b(static_cast<std::size_t>(n), 0);
    b[static_cast<std::size_t>(n / 2)] = 1;
    appendLine(out.text(), b);
}

int usage() {
    std::fprintf(stderr,
                 "usage: bench_data numbers ints|longs|doubles|reals COUNT PER_LINE FILE\n"
                 "       bench_data problem-b N FILE\n"
                 "       bench_data problem-a-worst N FILE\n");
    return 2;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 2) return usage();
    const std::string mode = argv[1];
    if (mode == "numbers" && argc == 6) {
        const std::string kind = argv[2];
        if (kind != "ints" && kind != "longs" && kind != "doubles" && kind != "reals") return usage();
        numbers(kind, std::atoll(argv[3]), std::max(1, std::atoi(argv[4])), argv[5]);
    } else if (mode == "problem-b" && argc == 4) {
        problemB(std::atoi(argv[2]), argv[3]);
    } else if (mode == "problem-a-worst" && argc == 4) {
        problemAWorst(std::atoi(argv[2]), argv[3]);
    } else {
        return usage();
    }
    return 0;
}
