/* One integer n on a line of its own: 2 <= n <= 1000000000, at most 100 with
 * the flag "small". Exit 42 when the input is so, 43 otherwise. */
#include <stdio.h>
#include <string.h>

int main(int argc, char **argv) {
    long long limit = 1000000000, n = 0;
    int digits = 0, c;
    for (int i = 1; i < argc; i++)
        if (strcmp(argv[i], "small") == 0) limit = 100;
    while ((c = getchar()) >= '0' && c <= '9') {
        if (digits == 0 && c == '0') return 43;
        if (++digits > 10) return 43;
        n = n * 10 + (c - '0');
    }
    if (digits == 0 || c != '\n' || getchar() != EOF) return 43;
    return n >= 2 && n <= limit ? 42 : 43;
}
