// Problem B: a shortest common supersequence of two sequences of distinct
// values. A longest common subsequence is found by a dynamic programme over A
// from the back, with the best continuation per position of B kept in a
// maximum segment tree; one such subsequence is rebuilt front to back, and the
// stretches of A and B between its elements are merged by value.
#include <algorithm>
#include <iostream>
#include <map>
#include <vector>

struct segment_tree {
    int leaves;
    std::vector<int> value;

    explicit segment_tree(int leafCount) : leaves(leafCount), value(4 * leafCount, 0) {}

    // Raises the leaf pos and its ancestors to at least val.
    int update(int node, int lo, int hi, int pos, int val) {
        if (hi - lo == 1) return value[node] = std::max(value[node], val);
        int mid = (lo + hi) / 2;
        int child = pos < mid ? update(2 * node + 1, lo, mid, pos, val) : update(2 * node + 2, mid, hi, pos, val);
        return value[node] = std::max(value[node], child);
    }

    // Maximum over the leaves in [ql, qr); -1 when the ranges do not meet.
    int get_max(int node, int lo, int hi, int ql, int qr) const {
        if (ql >= hi || lo >= qr) return -1;
        if (ql <= lo && hi <= qr) return value[node];
        int mid = (lo + hi) / 2;
        return std::max(get_max(2 * node + 1, lo, mid, ql, qr), get_max(2 * node + 2, mid, hi, ql, qr));
    }
};

namespace {

std::vector<int> readValues(int count) {
    std::vector<int> values(count);
    for (int& value : values) std::cin >> value;
    return values;
}

// Index of each value in the ascending list of distinct values.
std::vector<int> encode(const std::vector<int>& values, const std::map<int, int>& codeOf) {
    std::vector<int> codes;
    codes.reserve(values.size());
    for (int value : values) codes.push_back(codeOf.at(value));
    return codes;
}

// dp[i]: length of a longest common subsequence of A[i..] and B starting with A[i].
// The tree ends up holding, per position of B, the best length starting there.
std::vector<int> longestFrom(const std::vector<int>& posB, int m, segment_tree& tree) {
    const int n = static_cast<int>(posB.size());
    std::vector<int> dp(n, 0);
    for (int i = n - 1; i >= 0; --i) {
        int x = posB[i];
        if (x == -1) continue;
        dp[i] = tree.get_max(0, 0, m + 1, x + 1, m + 1) + 1;
        tree.update(0, 0, m + 1, x, dp[i]);
    }
    return dp;
}

// Indices into A of one longest common subsequence: for each length from L
// down, the eligible index with the largest value.
std::vector<int> chooseCommon(const std::vector<int>& dp, const std::vector<int>& posB,
                              const std::vector<int>& codeA, int L) {
    std::vector<std::vector<int>> buckets(L + 1);
    for (int i = 0; i < static_cast<int>(dp.size()); ++i) buckets[dp[i]].push_back(i);

    std::vector<int> R;
    for (int d = L; d >= 1; --d) {
        int chosen = -1;
        for (int y : buckets[d]) {
            bool eligible = R.empty() || (R.back() <= y && posB[R.back()] <= posB[y]);
            if (eligible && (chosen == -1 || codeA[y] > codeA[chosen])) chosen = y;
        }
        if (chosen != -1) R.push_back(chosen);
    }
    return R;
}

// Merges A and B around the chosen common elements; the smaller value goes
// first, B's when the two are equal.
std::vector<int> merge(const std::vector<int>& codeA, const std::vector<int>& codeB,
                       const std::vector<int>& R, const std::vector<int>& posB) {
    const int n = static_cast<int>(codeA.size()), m = static_cast<int>(codeB.size());
    std::vector<int> S;
    int i = 0, j = 0;
    for (size_t t = 0; t <= R.size(); ++t) {
        const bool common = t < R.size();
        const int ai = common ? R[t] : n;
        const int bj = common ? posB[R[t]] : m;
        while (i < ai && j < bj) {
            if (codeB[j] <= codeA[i]) S.push_back(codeB[j++]);
            else S.push_back(codeA[i++]);
        }
        if (i < ai) S.insert(S.end(), codeA.begin() + i, codeA.begin() + ai);
        else if (j < bj) S.insert(S.end(), codeB.begin() + j, codeB.begin() + bj);
        i = ai;
        j = bj;
        if (ai < n) {
            S.push_back(codeA[ai]);
            ++i;
            ++j;
        }
    }
    return S;
}

}  // namespace

int main() {
    int n, m;
    std::cin >> n >> m;
    const std::vector<int> A = readValues(n);
    const std::vector<int> B = readValues(m);

    std::vector<int> sorted(A);
    sorted.insert(sorted.end(), B.begin(), B.end());
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    std::map<int, int> codeOf;
    for (int c = 0; c < static_cast<int>(sorted.size()); ++c) codeOf[sorted[c]] = c;

    const std::vector<int> codeA = encode(A, codeOf);
    const std::vector<int> codeB = encode(B, codeOf);

    std::vector<int> positionOfCode(sorted.size(), -1);
    for (int j = 0; j < m; ++j) positionOfCode[codeB[j]] = j;
    std::vector<int> posB(n);
    for (int i = 0; i < n; ++i) posB[i] = positionOfCode[codeA[i]];

    segment_tree tree(m + 1);
    const std::vector<int> dp = longestFrom(posB, m, tree);
    const int L = tree.get_max(0, 0, m + 1, 0, m + 1);
    const std::vector<int> R = chooseCommon(dp, posB, codeA, L);
    const std::vector<int> S = merge(codeA, codeB, R, posB);

    std::cout << S.size() << "\n";
    for (int code : S) std::cout << sorted[code] << " ";
    std::cout << "\n";
    return 0;
}
