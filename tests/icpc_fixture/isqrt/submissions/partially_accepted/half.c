/* @EXPECTED_SCORE@: 49..50
 * Half the root (rounded down): half of each test's weight, a little less
 * where the root is odd. */
#include <math.h>
#include <stdio.h>

int main(void) {
    unsigned long long n, x;
    if (scanf("%llu", &n) != 1) return 1;
    x = (unsigned long long)sqrtl((long double)n);
    while (x * x > n) x--;
    while ((x + 1) * (x + 1) <= n) x++;
    printf("%llu\n", x / 2);
    return 0;
}
