/*
 * Doubles the number it reads, or halves the one after the word "back", so one program serves both
 * passes.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(void) {
    char word[16];
    long long m;
    if (scanf("%15s", word) != 1) return 1;
    if (strcmp(word, "back") == 0 && scanf("%lld", &m) == 1) printf("%lld\n", m / 2);
    else printf("%lld\n", 2 * atoll(word));
    return 0;
}
