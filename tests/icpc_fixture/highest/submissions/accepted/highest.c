/*
 * Prints the largest of n integers.
 */
#include <stdio.h>

int main(void) {
    int n;
    long long best, x;
    if (scanf("%d %lld", &n, &best) != 2) return 1;
    /* Starts at 1: best already holds the first value, even a negative one. */
    for (int i = 1; i < n; i++) {
        if (scanf("%lld", &x) != 1) return 1;
        if (x > best) best = x;
    }
    printf("%lld\n", best);
    return 0;
}
