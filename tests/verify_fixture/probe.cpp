// Programs of known behaviour for the runner's tests, chosen by the first argument:
//   alloc MIB [S]    touches MIB MiB of fresh memory, holds it 50 ms (S seconds), exits 0
//   spin SECONDS     burns SECONDS of CPU time, exits 0
//   fork-exit        forks a child that spins (see LONG), exits 0 at once
//   fork-escape      as fork-exit, the child leaving the process group first
//   fork-spin        forks a child that spins (see LONG) and waits for it
//   close-output     writes "early\n", closes standard output, works 0.2 s, exits 0
//   flood            writes to standard output without end
//   flood-past-xfsz  as flood, ignoring SIGXFSZ; exits 0 at the first failed write
//   write BYTES      writes BYTES bytes to standard output, exits 0
//   stderr MIB       writes MIB MiB to standard error, then "done\n" to standard output, exits 0
//   recurse MIB      recurses through about MIB MiB of stack, exits 0
//   children N MIB   forks N children that each touch MIB MiB; all hold it 1 s once every one
//                    has touched it; waits for them
//   fork-share MIB   touches MIB MiB, forks a child that holds the shared pages 0.5 s; waits for it
//   double-fork-spin forks a child that leaves the session and forks a spinning grandchild,
//                    then exits; the probe waits for that child and sleeps (see LONG)
//   fork-sleep       forks a child; both sleep (see LONG)
//   signal-parent    sends SIGTERM, SIGINT and SIGHUP to its parent, then exits 0
// A process that "spins" or "sleeps" until the runner ends it does so for LONG
// seconds at most (its own CPU clock, or the wall clock), then exits 3: never
// for ever, and far past any limit or cap the tests set.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>

#include <csignal>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace {

char* volatile kept = nullptr;   // keeps the compiler from dropping the block

double cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

const double LONG = 300;

double wall_seconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Spins until its CPU clock or the wall clock has run LONG seconds.
[[noreturn]] void spin_long() {
    volatile unsigned long long n = 0;
    const double deadline = wall_seconds() + LONG;
    while (cpu_seconds() < LONG && wall_seconds() < deadline) n = n + 1;
    _exit(3);
}

void spin(double seconds) {
    volatile unsigned long long n = 0;
    while (cpu_seconds() < seconds) n = n + 1;
}

char* touch(std::size_t mib) {
    const std::size_t size = mib << 20;
    char* block = static_cast<char*>(std::malloc(size));
    if (!block) std::exit(4);
    std::memset(block, 1, size);
    kept = block;
    return block;
}

// Called through a volatile pointer, so no compiler can see that the frame is
// never read back and fold the recursion into a loop on one frame.
unsigned touch_frame(volatile char* frame, std::size_t size) {
    for (std::size_t i = 0; i < size; i += 4096) frame[i] = 1;
    frame[size - 1] = 1;
    return frame[0];
}
unsigned (*volatile touch_through)(volatile char*, std::size_t) = touch_frame;

// Each frame holds 64 KiB of stack, every page of it touched.
unsigned recurse(std::size_t frames) {
    volatile char frame[64 << 10];
    unsigned here = touch_through(frame, sizeof frame);
    unsigned below = frames == 0 ? 0u : recurse(frames - 1);
    return below + here + touch_through(frame, 1);
}

// Sleeps until the wall clock has run LONG seconds.
[[noreturn]] void sleep_long() {
    const double deadline = wall_seconds() + LONG;
    while (wall_seconds() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    _exit(3);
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
        const double hold = argc > 3 ? std::strtod(argv[3], nullptr) : 0.05;
        std::this_thread::sleep_for(std::chrono::duration<double>(hold));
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
            spin_long();
        }
        std::printf("%d\n", static_cast<int>(child));
        return 0;
    }
    if (!std::strcmp(mode, "fork-spin")) {
        const pid_t child = fork();
        if (child == 0) spin_long();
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
    if (!std::strcmp(mode, "flood-past-xfsz")) {
        std::signal(SIGXFSZ, SIG_IGN);
        static char line[4096];
        std::memset(line, 'x', sizeof line);
        while (write(1, line, sizeof line) > 0) {
        }
        return 0;
    }
    if (!std::strcmp(mode, "write") && argc > 2) {
        const std::string text(std::strtoull(argv[2], nullptr, 10), 'x');
        return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() ? 0 : 5;
    }
    if (!std::strcmp(mode, "stderr") && argc > 2) {
        const std::string line(1023, 'e');
        for (unsigned long long i = 0, n = std::strtoull(argv[2], nullptr, 10) << 10; i < n; ++i)
            std::fprintf(stderr, "%s\n", line.c_str());
        std::printf("done\n");
        return 0;
    }
    if (!std::strcmp(mode, "recurse") && argc > 2) {
        std::printf("%u\n", recurse(std::strtoull(argv[2], nullptr, 10) * 16));
        return 0;
    }
    if (!std::strcmp(mode, "children") && argc > 3) {
        // Each child says it has touched its block on `touched`, then waits
        // for `held` to close: the parent closes it once all have touched.
        const int n = std::atoi(argv[2]);
        int touched[2], held[2];
        if (pipe(touched) != 0 || pipe(held) != 0) return 4;
        for (int i = 0; i < n; ++i)
            if (fork() == 0) {
                close(held[1]);
                touch(std::strtoull(argv[3], nullptr, 10));
                if (write(touched[1], "t", 1) != 1) _exit(4);
                char c;
                while (read(held[0], &c, 1) > 0) {
                }
                std::this_thread::sleep_for(std::chrono::seconds(1));
                _exit(0);
            }
        close(touched[1]);
        close(held[0]);
        char c;
        for (int i = 0; i < n; ++i)
            if (read(touched[0], &c, 1) != 1) return 4;
        close(held[1]);
        while (wait(nullptr) > 0) {
        }
        return 0;
    }
    if (!std::strcmp(mode, "fork-share") && argc > 2) {
        touch(std::strtoull(argv[2], nullptr, 10));
        if (fork() == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            _exit(0);
        }
        wait(nullptr);
        return 0;
    }
    if (!std::strcmp(mode, "double-fork-spin")) {
        const pid_t child = fork();
        if (child == 0) {
            setsid();
            if (fork() == 0) spin_long();
            _exit(0);
        }
        waitpid(child, nullptr, 0);
        sleep_long();
    }
    if (!std::strcmp(mode, "fork-sleep")) {
        fork();
        sleep_long();
    }
    if (!std::strcmp(mode, "signal-parent")) {
        for (int s : {SIGTERM, SIGINT, SIGHUP}) kill(getppid(), s);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::printf("ok\n");
        return 0;
    }
    std::fprintf(stderr, "usage: probe alloc MIB | spin SECONDS | fork-exit | fork-escape | fork-spin | "
                         "close-output | flood | flood-past-xfsz | write BYTES | stderr MIB | recurse MIB | "
                         "children N MIB | fork-share MIB | double-fork-spin | fork-sleep | signal-parent\n");
    return 2;
}
