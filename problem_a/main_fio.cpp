// Problem A in linear time. A position p is an occurrence exactly when the
// first block after the key minus the key equals the first pattern block and
// each later block minus the one before it equals the matching difference of
// pattern blocks. Blocks of k values are compared by polynomial hashes modulo
// 139 (exact for k up to the number of bases); the run of pattern differences
// is found with a prefix function over the block differences of the sequence,
// grouped by position modulo k.
//
// A match is a run, inside one group, of entries equal to A_0 followed by the
// pattern's block differences, ending at a position of at least m. Groups are
// independent, so one pass over b serves them all, each with its own
// prefix-function state, and only the last k prefix and block hashes are kept
// (a table of prefix hashes of b would hold 16 bytes per value). The report is
// what a scan group by group, each in increasing position, meets first: the
// match of the smallest group, and the earliest one in it.
#include <array>
#include <iostream>
#include <vector>

const int MOD = 139;

namespace {
const int P[] = {47, 67, 107, 157};
constexpr int BASES = sizeof(P) / sizeof(P[0]);
}  // namespace

// power[s][e] = P[s]^e mod MOD for e = 0..k.
std::vector<int> power[BASES];

// One residue per base.
struct H {
    std::array<int, BASES> component{};

    // Equal to no hash of data, since residues never reach MOD.
    static H separator() {
        H h;
        h.component.fill(MOD);
        return h;
    }
    // Component by component in line: a library memcmp call per comparison
    // costs more than the comparison.
    bool operator==(const H& other) const {
        for (int s = 0; s < BASES; ++s)
            if (component[s] != other.component[s]) return false;
        return true;
    }
    bool operator!=(const H& other) const { return !(*this == other); }
};

namespace {

// power[s][e] for every base: copied out once for the loops that use it.
std::array<int, BASES> powersOf(int e) {
    std::array<int, BASES> row;
    for (int s = 0; s < BASES; ++s) row[s] = power[s][e];
    return row;
}

// The prefix hash one value longer; base = powersOf(1).
H extend(const H& h, int value, const std::array<int, BASES>& base) {
    H next;
    for (int s = 0; s < BASES; ++s) next.component[s] = (value + base[s] * h.component[s] % MOD) % MOD;
    return next;
}

// The hash of the k values between two prefix hashes; top = powersOf(k).
H between(const H& shorter, const H& longer, const std::array<int, BASES>& top) {
    H block;
    for (int s = 0; s < BASES; ++s) {
        const int value = longer.component[s] - top[s] * shorter.component[s] % MOD;
        block.component[s] = value < 0 ? value + MOD : value;
    }
    return block;
}

}  // namespace

// Prefix hashes: h[i] is the hash of v[0..i-1].
std::vector<H> phash(const std::vector<int>& v) {
    const std::array<int, BASES> base = powersOf(1);
    std::vector<H> h;
    h.reserve(v.size() + 1);
    h.emplace_back();
    for (size_t i = 0; i < v.size(); ++i) h.push_back(extend(h[i], v[i], base));
    return h;
}

namespace {

void fillPowers(int k) {
    for (int s = 0; s < BASES; ++s) {
        power[s].assign(k + 1, 1);
        for (int e = 1; e <= k; ++e) power[s][e] = P[s] * power[s][e - 1] % MOD;
    }
}

// Hash of the k values that start at l.
H blockHash(const std::vector<H>& h, int l, int k) { return between(h[l], h[l + k], powersOf(k)); }

H difference(const H& x, const H& y) {
    H result;
    for (int s = 0; s < BASES; ++s) {
        int value = x.component[s] - y.component[s];
        result.component[s] = value < 0 ? value + MOD : value;
    }
    return result;
}

// The searched list: the first pattern block A_0, then the pattern's block
// differences A_t - A_(t-1) for t = 1 .. L.
std::vector<H> searchedEntries(const std::vector<H>& ha, int k, int blocks) {
    std::vector<H> entries{ha[k]};
    for (int t = 1; t < blocks; ++t)
        entries.push_back(difference(blockHash(ha, t * k, k), blockHash(ha, (t - 1) * k, k)));
    return entries;
}

// Prefix function of a list of hashes.
std::vector<int> failureTable(const std::vector<H>& entries) {
    std::vector<int> f(entries.size(), 0);
    for (size_t i = 1; i < entries.size(); ++i) {
        int j = f[i - 1];
        while (j > 0 && entries[j] != entries[i]) j = f[j - 1];
        if (entries[j] == entries[i]) ++j;
        f[i] = j;
    }
    return f;
}

}  // namespace

int main() {
    std::ios::sync_with_stdio(false);
    std::cin.tie(nullptr);
    std::cout.tie(nullptr);

    int n, m, k;
    std::cin >> n >> m >> k;
    const int blocks = m / k;
    std::vector<int> a(m), b(n);
    for (int& value : a) std::cin >> value;
    for (int& value : b) std::cin >> value;

    fillPowers(k);
    const std::vector<H> ha = phash(a);
    const int L = blocks - 1;
    if (L < 0) {  // m < k: no pattern block, nothing to search for
        std::cout << -1 << "\n";
        return 0;
    }
    const std::vector<H> searched = searchedEntries(ha, k, blocks);
    const std::vector<int> f = failureTable(searched);
    const int full = L + 1;  // the length of a complete match

    // One pass over the prefixes of b. Slot c = x mod k of each ring belongs to
    // group c: prefixRing[c] holds the prefix hash k values back, blockRing[c]
    // the block hash k values back, matched[c] the group's prefix-function state.
    std::vector<H> prefixRing(k), blockRing(k, H::separator());
    std::vector<int> matched(k, 0);
    const std::array<int, BASES> base = powersOf(1), top = powersOf(k);
    int bestGroup = k;  // the smallest group with a match so far (k: none)
    int answer = -1;
    H prefix;  // the hash of b[0..x-1]
    int c = 0;  // x mod k
    for (int x = 1; x <= n; ++x) {
        c = c + 1 == k ? 0 : c + 1;
        prefix = extend(prefix, b[x - 1], base);
        if (x >= k) {
            const H block = between(prefixRing[c], prefix, top);  // the k values that start at q
            const int q = x - k;
            // Groups at or above the best one can no longer change the answer.
            if (q >= k && c < bestGroup) {
                const H entry = difference(block, blockRing[c]);
                int& j = matched[c];
                while (j > 0 && searched[j] != entry) j = f[j - 1];
                if (searched[j] == entry) ++j;
                if (j == full) {
                    // The match ends at the entry of position q; its first entry,
                    // C_0 - K, is at q - L * k, so p = q - L * k - k.
                    if (q >= m) {
                        bestGroup = c;
                        answer = q - L * k + 1 - k;
                    }
                    j = f[j - 1];
                }
            }
            blockRing[c] = block;
        }
        prefixRing[c] = prefix;
    }
    std::cout << answer << "\n";
    return 0;
}
