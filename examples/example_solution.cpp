// Solution of the toy problem "sum", interactive form: reads n and the n
// numbers the interactor sends, answers with their sum and flushes it.
#include <cstdio>

int main() {
    int n = 0;
    if (std::scanf("%d", &n) != 1) return 1;
    long long sum = 0;
    for (int i = 0; i < n; i++) {
        long long value = 0;
        if (std::scanf("%lld", &value) != 1) return 1;
        sum += value;
    }
    std::printf("%lld\n", sum);
    std::fflush(stdout);
    return 0;
}
