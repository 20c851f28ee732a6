// Problem A in linear time, with six hash bases and default stream settings.
// A position p is an occurrence exactly when the first block after the key
// minus the key equals the first pattern block and each later block minus the
// one before it equals the matching difference of pattern blocks. Blocks of k
// values are compared by polynomial hashes modulo 139 (exact for k up to the
// number of bases); the run of pattern differences is found with a prefix
// function over the block differences of the sequence, grouped by position
// modulo k. A matched run is not required to lie inside one group.
#include <array>
#include <iostream>
#include <utility>
#include <vector>

const int MOD = 139;

namespace {
const int P[] = {37, 47, 67, 97, 107, 157};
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
    bool operator==(const H& other) const { return component == other.component; }
    bool operator!=(const H& other) const { return !(*this == other); }
};

using Entry = std::pair<H, int>;  // hash, position of the later block (-1 for the pattern)

// Prefix hashes: h[i] is the hash of v[0..i-1].
std::vector<H> phash(const std::vector<int>& v) {
    std::vector<H> h(v.size() + 1);
    for (size_t i = 0; i < v.size(); ++i)
        for (int s = 0; s < BASES; ++s)
            h[i + 1].component[s] = (v[i] + power[s][1] * h[i].component[s] % MOD) % MOD;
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
H blockHash(const std::vector<H>& h, int l, int k) {
    H block;
    for (int s = 0; s < BASES; ++s) {
        int value = h[l + k].component[s] - power[s][k] * h[l].component[s] % MOD;
        block.component[s] = value < 0 ? value + MOD : value;
    }
    return block;
}

H difference(const H& x, const H& y) {
    H result;
    for (int s = 0; s < BASES; ++s) {
        int value = x.component[s] - y.component[s];
        result.component[s] = value < 0 ? value + MOD : value;
    }
    return result;
}

// Pattern block differences, the separator, then the sequence's block
// differences grouped by q mod k, each group in increasing q.
std::vector<Entry> buildEntries(const std::vector<H>& ha, const std::vector<H>& hb, int n, int k, int blocks) {
    std::vector<Entry> entries;
    for (int t = 1; t < blocks; ++t)
        entries.emplace_back(difference(blockHash(ha, t * k, k), blockHash(ha, (t - 1) * k, k)), -1);
    entries.emplace_back(H::separator(), -1);
    for (int r = 0; r < k; ++r)
        for (int q = r + k; q + k <= n; q += k)
            entries.emplace_back(difference(blockHash(hb, q, k), blockHash(hb, q - k, k)), q);
    return entries;
}

// Prefix function of the entry list, comparing hashes only.
std::vector<int> failureTable(const std::vector<Entry>& entries) {
    std::vector<int> f(entries.size(), 0);
    for (size_t i = 1; i < entries.size(); ++i) {
        int j = f[i - 1];
        while (j > 0 && entries[j].first != entries[i].first) j = f[j - 1];
        if (entries[j].first == entries[i].first) ++j;
        f[i] = j;
    }
    return f;
}

}  // namespace

int main() {
    int n, m, k;
    std::cin >> n >> m >> k;
    const int blocks = m / k;
    std::vector<int> a(m), b(n);
    for (int& value : a) std::cin >> value;
    for (int& value : b) std::cin >> value;

    fillPowers(k);
    const std::vector<H> ha = phash(a);
    const std::vector<H> hb = phash(b);
    const std::vector<Entry> entries = buildEntries(ha, hb, n, k, blocks);
    const std::vector<int> f = failureTable(entries);

    // Runs are accepted wherever they end: one that starts at the first entry
    // of a group takes the last entry of the previous group as C_0 - K, so a
    // position that is not an occurrence can be printed.
    const int L = blocks - 1;
    const H h0 = ha[k];
    for (size_t i = L; i < entries.size(); ++i) {
        if (f[i] != L) continue;
        const Entry& before = entries[i - L];
        if (before.second >= k && before.first == h0) {
            std::cout << before.second + 1 - k << "\n";
            return 0;
        }
    }
    std::cout << -1 << "\n";
    return 0;
}
