// Problem A by direct search with a one-value key: b[p] shifts the pattern,
// which is compared with the m values right after it. Whatever k is, it only
// narrows the range of positions tried, so the answer is exact only for k = 1.
#include <iostream>
#include <vector>

int solver() {
    int n, m, k;
    std::cin >> n >> m >> k;
    std::vector<int> a(m), b(n);
    for (int& value : a) std::cin >> value;
    for (int& value : b) std::cin >> value;

    int last = n - m - k;
    if (last < 0) return -1;
    for (int p = 0; p <= last; ++p) {
        bool matches = true;
        for (int j = 0; j < m && matches; ++j) matches = (b[p] + a[j]) % 139 == b[p + 1 + j];
        if (matches) return p + 1;
    }
    return -1;
}

int main() {
    std::cout << solver() << "\n";
    return 0;
}
