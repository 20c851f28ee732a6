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
//   ignored-children SECONDS [nocldwait]
//                    ignores SIGCHLD (or catches it with SA_NOCLDWAIT): the kernel reaps its
//                    children, whom it never waits for; forks them one after another, each
//                    burning 2 ms of CPU time, until their CPU clocks add up to SECONDS;
//                    prints that sum, exits 0
//   file shm|tmp NAME MIB
//                    writes MIB MiB into files /dev/shm/NAME.0, NAME.1... or /tmp/NAME.0...
//                    (never mapped), exits 0 leaving them there
//   file-mapped shm|tmp NAME MIB
//                    as file, through shared mappings of the files, held 0.5 s
//   memfd MIB [S]    writes MIB MiB into memfds (never mapped), holds them 0.5 s (S seconds),
//                    exits 0
//   memfd-mapped MIB touches MIB MiB of memfds through shared mappings, holds them 0.5 s
// The files and memfds hold PIECE MiB each, under the runner's default output cap.
//   sysv MIB         touches MIB MiB of a System V shared memory segment, detaches it and
//                    exits 0, leaving the segment
//   shared-anon MIB  touches MIB MiB of a shared anonymous mapping, writes MIB MiB into a
//                    memfd, holds both 0.5 s
// A process that "spins" or "sleeps" until the runner ends it does so for LONG
// seconds at most (its own CPU clock, or the wall clock), then exits 3: never
// for ever, and far past any limit or cap the tests set.
#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>

#include <csignal>
#include <string>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/shm.h>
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

const std::size_t PIECE = 16;   // MiB

// Writes `mib` MiB into fd with write(), never mapping it.
void write_mib(int fd, std::size_t mib) {
    static char chunk[1 << 20];
    std::memset(chunk, 7, sizeof chunk);
    for (std::size_t i = 0; i < mib; ++i)
        for (std::size_t done = 0; done < sizeof chunk;) {
            const ssize_t n = write(fd, chunk + done, sizeof chunk - done);
            if (n <= 0) std::exit(5);
            done += static_cast<std::size_t>(n);
        }
}

// Maps `mib` MiB of fd shared and touches every page.
void map_mib(int fd, std::size_t mib) {
    const std::size_t size = mib << 20;
    if (fd >= 0 && ftruncate(fd, static_cast<off_t>(size)) != 0) std::exit(5);
    void* at = mmap(nullptr, size, PROT_READ | PROT_WRITE, fd >= 0 ? MAP_SHARED : MAP_SHARED | MAP_ANONYMOUS, fd, 0);
    if (at == MAP_FAILED) std::exit(5);
    std::memset(at, 7, size);
}

std::string probe_file(const char* where, const char* name) {
    return std::string(!std::strcmp(where, "shm") ? "/dev/shm/" : "/tmp/") + name;
}

void ignored_children(double seconds, bool nocldwait) {
    struct sigaction action {};
    if (nocldwait) {
        action.sa_handler = [](int) {};
        action.sa_flags = SA_NOCLDWAIT;
    } else {
        action.sa_handler = SIG_IGN;
    }
    sigaction(SIGCHLD, &action, nullptr);
    int report[2];
    if (pipe(report) != 0) std::exit(4);
    double total = 0;
    while (total < seconds) {
        const pid_t child = fork();
        if (child < 0) std::exit(4);
        if (child == 0) {
            spin(0.002);
            const double used = cpu_seconds();
            _exit(write(report[1], &used, sizeof used) == sizeof used ? 0 : 4);
        }
        double used = 0;
        ssize_t n;
        while ((n = read(report[0], &used, sizeof used)) < 0 && errno == EINTR) {
        }
        if (n != sizeof used) std::exit(4);
        total += used;
    }
    std::printf("%.6f\n", total);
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
    if (!std::strcmp(mode, "ignored-children") && argc > 2) {
        ignored_children(std::strtod(argv[2], nullptr), argc > 3 && !std::strcmp(argv[3], "nocldwait"));
        return 0;
    }
    if ((!std::strcmp(mode, "file") || !std::strcmp(mode, "file-mapped")) && argc > 4) {
        const bool mapped = !std::strcmp(mode, "file-mapped");
        const std::string base = probe_file(argv[2], argv[3]);
        std::size_t left = std::strtoull(argv[4], nullptr, 10);
        for (int i = 0; left > 0; ++i) {
            const std::size_t piece = std::min(left, PIECE);
            const int fd = open((base + "." + std::to_string(i)).c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
            if (fd < 0) return 4;
            if (mapped) map_mib(fd, piece);
            else write_mib(fd, piece);
            close(fd);
            left -= piece;
        }
        if (mapped) std::this_thread::sleep_for(std::chrono::milliseconds(500));
        return 0;
    }
    if ((!std::strcmp(mode, "memfd") || !std::strcmp(mode, "memfd-mapped")) && argc > 2) {
        const bool mapped = !std::strcmp(mode, "memfd-mapped");
        for (std::size_t left = std::strtoull(argv[2], nullptr, 10); left > 0;) {
            const std::size_t piece = std::min(left, PIECE);
            const int fd = memfd_create("probe", 0);
            if (fd < 0) return 4;
            if (mapped) map_mib(fd, piece);
            else write_mib(fd, piece);
            left -= piece;
        }
        const double hold = argc > 3 ? std::strtod(argv[3], nullptr) : 0.5;
        std::this_thread::sleep_for(std::chrono::duration<double>(hold));
        return 0;
    }
    if (!std::strcmp(mode, "sysv") && argc > 2) {
        const std::size_t size = std::strtoull(argv[2], nullptr, 10) << 20;
        const int id = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
        if (id < 0) return 4;
        void* at = shmat(id, nullptr, 0);
        if (at == reinterpret_cast<void*>(-1)) return 4;
        std::memset(at, 7, size);
        shmdt(at);
        std::printf("%d\n", id);
        return 0;
    }
    if (!std::strcmp(mode, "shared-anon") && argc > 2) {
        const std::size_t mib = std::strtoull(argv[2], nullptr, 10);
        map_mib(-1, mib);
        for (std::size_t left = mib; left > 0;) {
            const std::size_t piece = std::min(left, PIECE);
            const int fd = memfd_create("probe", 0);
            if (fd < 0) return 4;
            write_mib(fd, piece);
            left -= piece;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        return 0;
    }
    std::fprintf(stderr, "usage: probe alloc MIB | spin SECONDS | fork-exit | fork-escape | fork-spin | "
                         "close-output | flood | flood-past-xfsz | write BYTES | stderr MIB | recurse MIB | "
                         "children N MIB | fork-share MIB | double-fork-spin | fork-sleep | signal-parent | "
                         "ignored-children SECONDS [nocldwait] | file shm|tmp NAME MIB | "
                         "file-mapped shm|tmp NAME MIB | memfd MIB [S] | memfd-mapped MIB | sysv MIB | "
                         "shared-anon MIB\n");
    return 2;
}
