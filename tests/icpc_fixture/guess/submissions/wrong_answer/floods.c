/* Writes nonsense for ever; the judge rejects it at once. */
#include <stdio.h>

int main(void) {
    for (;;) fputs("nonsense nonsense nonsense nonsense\n", stdout);
}
