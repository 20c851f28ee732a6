/* Starts from 0: right when the maximum is not negative. @EXPECTED_SCORE@: 80 */
#include <stdio.h>
int main(void) {
    int n, best = 0, x;
    if (scanf("%d", &n) != 1) return 1;
    for (int i = 0; i < n; i++) { if (scanf("%d", &x) != 1) return 1; if (x > best) best = x; }
    printf("%d\n", best);
    return 0;
}
