// Programs of known behaviour for the runner's tests, chosen by the first argument:
//   alloc MIB        touches MIB MiB of fresh memory, holds it a moment, exits 0
//   spin SECONDS     burns SECONDS of CPU time, exits 0
//   fork-exit        forks a child that spins forever, exits 0 at once
//   fork-escape      as fork-exit, the child leaving the process group first
//   fork-spin        forks a child that spins forever and waits for it
//   close-output     writes "early\n", closes standard output, works 0.2 s, exits 0
//   flood            writes to standard output without end
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace {

char* volatile kept = nullptr;   // keeps the compiler from dropping the block

double cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

[[noreturn]] void spin_forever() {
    volatile unsigned long long n = 0;
    for (;;) n = n + 1;
}

void spin(double seconds) {
    volatile unsigned long long n = 0;
    while (cpu_seconds() < seconds) n = n + 1;
}

}  // namespace

int main(int argc, char** argv) {
    const char* mode = argc > 1 ? argv[1] : "";
    if (!std::strcmp(mode, "alloc") && argc > 2) {
        const std::size_t size = std::strtoull(argv[2], nullptr, 10) << 20;
        char* block = static_cast<char*>(std::malloc(size));
        if (!block) return 4;
        std::memset(block, 1, size);
        kept = block;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::printf("%d\n", kept[size / 2]);
        std::free(block);
        return 0;
    }
    if (!std::strcmp(mode, "spin") && argc > 2) {
        spin(std::strtod(argv[2], nullptr));
        return 0;
    }
    if (!std::strcmp(mode, "fork-exit") || !std::strcmp(mode, "fork-escape")) {
        const pid_t child = fork();
        if (child == 0) {
            if (!std::strcmp(mode, "fork-escape")) setsid();
            spin_forever();
        }
        std::printf("%d\n", static_cast<int>(child));
        return 0;
    }
    if (!std::strcmp(mode, "fork-spin")) {
        const pid_t child = fork();
        if (child == 0) spin_forever();
        int status = 0;
        waitpid(child, &status, 0);
        return 0;
    }
    if (!std::strcmp(mode, "close-output")) {
        std::printf("early\n");
        std::fclose(stdout);
        spin(0.2);
        return 0;
    }
    if (!std::strcmp(mode, "flood")) {
        static char line[4096];
        std::memset(line, 'x', sizeof line);
        for (;;)
            if (std::fwrite(line, 1, sizeof line, stdout) != sizeof line) return 5;
    }
    std::fprintf(stderr, "usage: probe alloc MIB | spin SECONDS | fork-exit | fork-escape | fork-spin | "
                         "close-output | flood\n");
    return 2;
}
