/* A wrong guess, then a loop that never ends: the validator has rejected it
   by then, so the run is halted there instead of running to its CPU cap. */
#include <stdio.h>

int main(void) {
    printf("! 0\n");
    fflush(stdout);
    for (volatile unsigned long i = 0;; i++) {
    }
}
