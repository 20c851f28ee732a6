// A solution of the fixture problem (print a + b), built once per way of
// failing; FIXTURE_MODE picks the fault, which shows only on tests with a = 7.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <unistd.h>

char* volatile escaped = nullptr;

int main() {
    long long a = 0, b = 0;
    if (std::scanf("%lld %lld", &a, &b) != 2) return 4;
    const bool trigger = a == 7;
    const char* mode = FIXTURE_MODE;
    if (trigger && !std::strcmp(mode, "wa")) b++;
    if (trigger && !std::strcmp(mode, "pe")) {
        std::printf("seven\n");
        return 0;
    }
    if (trigger && !std::strcmp(mode, "tl")) {
        volatile unsigned long long spin = 0;
        for (;;) spin = spin + 1;
    }
    if (trigger && !std::strcmp(mode, "crash")) std::abort();
    // Silent: answers nothing and waits for more input (for ever, when an
    // interactor waits for its answer in turn).
    if (trigger && !std::strcmp(mode, "silent")) {
        while (std::getchar() != EOF) {
        }
        return 0;
    }
    // Slow: about 0.3 s of CPU time, then the right answer.
    if (trigger && !std::strcmp(mode, "slow")) {
        while (std::clock() < CLOCKS_PER_SEC * 3 / 10) {
        }
    }
    // Near: about 0.47 s of CPU time (within 10% of a 0.5 s limit).
    if (trigger && !std::strcmp(mode, "near")) {
        while (std::clock() < CLOCKS_PER_SEC * 47 / 100) {
        }
    }
    // Over: about 0.6 s of CPU time, over a 0.5 s limit but within 1.5 times it.
    if (trigger && !std::strcmp(mode, "over")) {
        while (std::clock() < CLOCKS_PER_SEC * 6 / 10) {
        }
    }
    if (trigger && !std::strcmp(mode, "fork") && fork() == 0) {
        // A child left behind, burning CPU time: the run must kill it.
        volatile unsigned long long spin = 0;
        for (;;) spin = spin + 1;
    }
    if (trigger && !std::strcmp(mode, "exit")) return 5;
    if (trigger && !std::strcmp(mode, "ml")) {
        const std::size_t size = 256u << 20;
        char* block = new char[size];
        std::memset(block, 1, size);
        escaped = block;   // keeps the compiler from dropping the block
        b += escaped[size / 2] - 1;
        delete[] block;
    }
    if (!std::strcmp(mode, "spaced"))
        std::printf("  %lld \n\n", a + b);
    else
        std::printf("%lld\n", a + b);
    return 0;
}
