// Problem A in linear time, with six hash bases and default stream settings.
// A position p is an occurrence exactly when the first block after the key
// minus the key equals the first pattern block and each later block minus the
// one before it equals the matching difference of pattern blocks. Blocks of k
// values are compared by polynomial hashes modulo 139 (exact for k up to the
// number of bases); the run of pattern differences is found with a prefix
// function over the block differences of the sequence, grouped by position
// modulo k. A matched run is not required to lie inside one group.
//
// The entry list is the pattern's block differences, a separator, then the
// sequence's. The separator keeps every prefix-function value at most the
// pattern's length, so only the pattern part and its table are stored; the
// sequence entries are matched as they are made, in list order, and only the
// last L + 1 of them are kept (the scan looks L entries back).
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
    // Component by component in line: a library memcmp call per comparison
    // costs more than the comparison.
    bool operator==(const H& other) const {
        for (int s = 0; s < BASES; ++s)
            if (component[s] != other.component[s]) return false;
        return true;
    }
    bool operator!=(const H& other) const { return !(*this == other); }
};

using Entry = std::pair<H, int>;  // hash, position of the later block (-1 for the pattern)

// Prefix hashes: h[i] is the hash of v[0..i-1].
// Each value is written once as it is computed: zero-filling the whole array
// first would touch its memory twice.
std::vector<H> phash(const std::vector<int>& v) {
    std::vector<H> h;
    h.reserve(v.size() + 1);
    h.emplace_back();
    std::array<int, BASES> base;  // power[s][1], read once rather than per value
    for (int s = 0; s < BASES; ++s) base[s] = power[s][1];
    for (size_t i = 0; i < v.size(); ++i) {
        H next;
        for (int s = 0; s < BASES; ++s) next.component[s] = (v[i] + base[s] * h[i].component[s] % MOD) % MOD;
        h.push_back(next);
    }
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

// The head of the entry list: the pattern's block differences, then the separator.
std::vector<Entry> patternEntries(const std::vector<H>& ha, int k, int blocks) {
    std::vector<Entry> entries;
    for (int t = 1; t < blocks; ++t)
        entries.emplace_back(difference(blockHash(ha, t * k, k), blockHash(ha, (t - 1) * k, k)), -1);
    entries.emplace_back(H::separator(), -1);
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
    const int L = blocks - 1;
    if (L < 0) {  // m < k: no pattern block, and the scan has nothing to look at
        std::cout << -1 << "\n";
        return 0;
    }
    const std::vector<Entry> head = patternEntries(ha, k, blocks);
    const std::vector<int> f = failureTable(head);
    const H h0 = ha[k];

    // recent[i mod (L + 1)] holds entry i once it is made, so entry i - L is
    // still there when entry i is scanned. The head fills it first. The slot
    // index turns round by one step per entry (no division per entry).
    std::vector<Entry> recent(head);
    const int lastSlot = L;
    auto nextSlot = [lastSlot](int s) { return s == lastSlot ? 0 : s + 1; };
    // The scan starts at the separator (index L), which never qualifies: the
    // entry L before it is a pattern entry or the separator itself.
    int slot = L;  // the slot of the last entry made, i mod (L + 1)
    int j = f[L];  // its prefix-function value
    // Runs are accepted wherever they end: one that starts at the first entry
    // of a group takes the last entry of the previous group as C_0 - K, so a
    // position that is not an occurrence can be printed.
    auto found = [&](int fi) {
        if (fi != L) return false;
        const Entry& before = recent[nextSlot(slot)];  // entry i - L
        return before.second >= k && before.first == h0;
    };
    for (int r = 0; r < k; ++r) {
        if (r + 2LL * k > n) break;  // this group and every later one is empty
        H previous = blockHash(hb, r, k);
        for (int q = r + k; q + k <= n; q += k) {
            const H current = blockHash(hb, q, k);
            const Entry entry(difference(current, previous), q);
            previous = current;
            slot = nextSlot(slot);
            while (j > 0 && head[j].first != entry.first) j = f[j - 1];
            if (head[j].first == entry.first) ++j;
            recent[slot] = entry;
            if (found(j)) {
                std::cout << recent[nextSlot(slot)].second + 1 - k << "\n";
                return 0;
            }
        }
    }
    std::cout << -1 << "\n";
    return 0;
}
