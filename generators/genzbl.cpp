// gen_a: one Problem A test built around near misses. The pattern is all
// zeros, so an occurrence is a k-periodic window of L = m + k values; the
// sequence is cut into blocks of L - 1 zeros followed by 1..k random non-zero
// values, and at most one block is a full run of L zeros.
//
// Options: -n N (required, upper bound of the length), -b (any integer; only
// changes the seed), -mw (wnext type of the window size, default 2), -qw
// (wnext type of the key length, default 0 = uniform).
#include "vardex.h"

namespace {

// The largest r with r * r <= n.
int integerSquareRoot(int n) {
    long long r = static_cast<long long>(std::sqrt(static_cast<double>(n)));
    while (r * r > n) r--;
    while ((r + 1) * (r + 1) <= n) r++;
    return static_cast<int>(r);
}

void appendNumber(std::string& out, int value) {
    char digits[16];
    const int length = std::snprintf(digits, sizeof digits, "%d", value);
    out.append(digits, static_cast<std::size_t>(length));
}

void appendLine(std::string& out, const std::vector<int>& values) {
    for (std::size_t i = 0; i < values.size(); i++) {
        if (i > 0) out += ' ';
        appendNumber(out, values[i]);
    }
    out += '\n';
}

}  // namespace

int main(int argc, char* argv[]) {
    registerGen(argc, argv, 1);

    const int N = opt<int>("n");
    if (has_opt("b")) opt<int>("b");  // must be an integer; only the seed depends on it
    const int mw = has_opt("mw") ? opt<int>("mw") : 2;
    const int qw = has_opt("qw") ? opt<int>("qw") : 0;

    // N - 1 without overflowing at the bottom of int: every N <= 1 fails the same way.
    const int n = rnd.wnext(N > 1 ? N - 1 : 0, 5) + 2;
    const int r = integerSquareRoot(n);
    const int T = rnd.wnext(r, mw) + 2;
    const int h = T / 2;
    const int k = qw != 0 ? rnd.wnext(h, qw) + 1 : rnd.next(1, h);
    const int m = (T / k - 1) * k;
    const int L = m + k;

    const std::vector<int> a(static_cast<std::size_t>(m), 0);
    std::vector<int> b(static_cast<std::size_t>(n), 0);
    // Every value is drawn; one whose position lies past the end is not stored.
    auto place = [&b](long long position) {
        const int value = rnd.next(1, 138);
        if (position < static_cast<long long>(b.size())) b[static_cast<std::size_t>(position)] = value;
    };

    const int p = rnd.next(0, 4);
    for (int i = 0; i < p; i++) place(i);

    const int q = (n - p) / (L + 1);
    const int s = rnd.next(1 - q, q - 1);  // fails when q is 0 (n <= 7 only)

    long long pos = p;
    for (int i = 0; pos + L < n; i++) {
        if (i == s) {
            pos += L;  // the full block: L zeros, an occurrence
        } else {
            const int w = rnd.next(1, k);  // near miss: L - 1 zeros, then w random values
            for (int j = 0; j < w; j++) place(pos + L - 1 + j);
            pos += L - 1 + w;
        }
    }
    for (; pos < n; pos++) place(pos);

    std::string out;
    out.reserve(static_cast<std::size_t>(n + m) * 4 + 64);
    appendNumber(out, n);
    out += ' ';
    appendNumber(out, m);
    out += ' ';
    appendNumber(out, k);
    out += '\n';
    appendLine(out, a);
    appendLine(out, b);
    // A test that did not reach its file must not pass for one that did.
    if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0)
        __vardex_fail("gen_a: cannot write the test to standard output");
    return 0;
}
