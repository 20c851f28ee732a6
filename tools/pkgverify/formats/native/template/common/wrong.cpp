// A deliberately wrong solution of problem @NAME@: it adds in 32 bits, so a
// sum beyond -2^31..2^31-1 wraps around. Tests with large values catch it.
#include <cstdint>
#include <cstdio>

int main() {
    int n = 0;
    if (std::scanf("%d", &n) != 1) return 1;
    std::uint32_t sum = 0;
    for (int i = 0; i < n; i++) {
        int value = 0;
        if (std::scanf("%d", &value) != 1) return 1;
        sum += static_cast<std::uint32_t>(value);
    }
    std::printf("%d\n", static_cast<std::int32_t>(sum));
}
