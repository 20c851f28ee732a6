// A wrong solution of the toy problem "sum": adds the absolute values, so it
// fails on every test with a negative number.
#include <cstdio>

int main() {
    int n = 0;
    if (std::scanf("%d", &n) != 1) return 1;
    long long sum = 0;
    for (int i = 0; i < n; i++) {
        long long value = 0;
        if (std::scanf("%lld", &value) != 1) return 1;
        sum += value < 0 ? -value : value;
    }
    std::printf("%lld\n", sum);
    std::fflush(stdout);
    return 0;
}
