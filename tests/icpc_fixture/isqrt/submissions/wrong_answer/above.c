/* One more than the root. */
#include <math.h>
#include <stdio.h>

int main(void) {
    unsigned long long n, x;
    if (scanf("%llu", &n) != 1) return 1;
    x = (unsigned long long)sqrtl((long double)n);
    while (x * x > n) x--;
    printf("%llu\n", x + 1);
    return 0;
}
