/* Asks 1, 2, 3, ...: too many questions unless the number is small. */
#include <stdio.h>

int main(void) {
    char reply[8];
    for (int x = 1; x <= 1000; x++) {
        printf("? %d\n", x);
        fflush(stdout);
        if (scanf("%7s", reply) != 1) return 0;
        if (reply[0] == '=') {
            printf("! %d\n", x);
            return 0;
        }
    }
    return 0;
}
