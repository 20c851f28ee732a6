// vrun: runs one program the way a judge does and reports what it used.
//
// The program starts in a session and process group of its own, with standard input,
// output and error on files. The kernel enforces a CPU backstop (RLIMIT_CPU a
// little above the limit) and the output cap (RLIMIT_FSIZE) even if vrun dies;
// vrun itself watches CPU time, wall-clock time, peak memory and output size,
// and on any limit, on the program's exit and on SIGINT, SIGTERM or SIGHUP it
// kills the whole group and every descendant that left it (vrun is their
// subreaper), so nothing the program started outlives the run.
//
// Measurements: CPU time is user + system time of every process of the run,
// from wait4 as each one is reaped; peak memory is the largest ru_maxrss of
// those processes. The program is exec'd from a fork of vrun, and a forked
// child's peak before exec counts only the pages vrun had touched (a few
// hundred KiB), so the figure is the program's own.
//
// The result goes to standard output as key=value lines (see usage()).
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const char* const USAGE =
    "usage: vrun [options] -- PROGRAM [ARGUMENTS...]\n"
    "\n"
    "Runs PROGRAM in a session and process group of its own under limits and prints\n"
    "the result.\n"
    "\n"
    "options:\n"
    "  --stdin FILE     standard input (default /dev/null)\n"
    "  --stdout FILE    standard output, created or emptied (default /dev/null)\n"
    "  --stderr FILE    standard error, created or emptied (default /dev/null)\n"
    "  --cpu S          CPU time limit in seconds, user + system of every process\n"
    "                   of the run (default none); the kernel ends the program at\n"
    "                   the next whole second past S + 1 even if vrun is gone\n"
    "  --wall S         wall-clock cap in seconds (default none)\n"
    "  --memory BYTES   peak resident memory limit (default none)\n"
    "  --output BYTES   size limit of each file the program writes, standard\n"
    "                   output and error included (default 64 MiB)\n"
    "\n"
    "Result, one key=value line each, on standard output:\n"
    "  status=ok|exit|signal|cpu|wall|memory|output|interrupted|error\n"
    "      ok: exit code 0; exit: another exit code; signal: killed by a signal\n"
    "      it did not get from vrun; cpu, wall, memory, output: stopped by that\n"
    "      limit; interrupted: vrun got SIGINT, SIGTERM or SIGHUP; error: the\n"
    "      program could not be started (message says why)\n"
    "  exit_code=N      exit status, or minus the signal number\n"
    "  cpu=S  wall=S    seconds, three decimals\n"
    "  ended=S          when the program was reaped, on the monotonic clock\n"
    "                   (orders the two runs of an interactive pair)\n"
    "  memory_kib=N     peak resident memory of the largest process of the run\n"
    "  output_bytes=N   size of the standard output file\n"
    "  message=TEXT     for status=error\n"
    "vrun exits with 0 when it printed a result, with 2 on a bad command line.\n";

const std::uint64_t DEFAULT_OUTPUT_LIMIT = 64ull << 20;

struct Options {
    std::string in = "/dev/null", out = "/dev/null", err = "/dev/null";
    double cpu = -1, wall = -1;              // negative: no limit
    std::uint64_t memory = 0;                // 0: no limit
    std::uint64_t output = DEFAULT_OUTPUT_LIMIT;
    std::vector<char*> argv;                 // program and arguments, null-terminated
};

[[noreturn]] void usage_error(const std::string& what) {
    std::fprintf(stderr, "vrun: %s\n\n%s", what.c_str(), USAGE);
    std::exit(2);
}

double parse_seconds(const char* text, const char* option) {
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text, &end);
    if (errno || end == text || *end || !(value > 0) || value > 1e6)
        usage_error(std::string(option) + " needs a positive number of seconds, found '" + text + "'");
    return value;
}

std::uint64_t parse_bytes(const char* text, const char* option) {
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (errno || end == text || *end || text[0] == '-' || value == 0)
        usage_error(std::string(option) + " needs a positive number of bytes, found '" + text + "'");
    return value;
}

Options parse(int argc, char** argv) {
    Options o;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--") {
            ++i;
            break;
        }
        if (a == "--help") {
            std::fputs(USAGE, stdout);
            std::exit(0);
        }
        if (i + 1 >= argc) usage_error("option " + a + " needs a value");
        const char* v = argv[++i];
        if (a == "--stdin") o.in = v;
        else if (a == "--stdout") o.out = v;
        else if (a == "--stderr") o.err = v;
        else if (a == "--cpu") o.cpu = parse_seconds(v, "--cpu");
        else if (a == "--wall") o.wall = parse_seconds(v, "--wall");
        else if (a == "--memory") o.memory = parse_bytes(v, "--memory");
        else if (a == "--output") o.output = parse_bytes(v, "--output");
        else usage_error("unknown option " + a);
    }
    if (i >= argc) usage_error("no program given after --");
    for (; i < argc; ++i) o.argv.push_back(argv[i]);
    o.argv.push_back(nullptr);
    return o;
}

double now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double seconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
}

// Signals vrun handles itself; blocked, then taken with sigtimedwait.
sigset_t handled_signals() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : {SIGCHLD, SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, s);
    return set;
}

// Tells vrun, through the close-on-exec pipe, which step of the start failed.
[[noreturn]] void start_failed(int report_fd, const char* step) {
    const int code = errno;
    char text[256];
    const int n = std::snprintf(text, sizeof text, "%d %s", code, step);
    if (n > 0) {
        const ssize_t ignored = write(report_fd, text, static_cast<std::size_t>(std::min(n, 255)));
        (void)ignored;
    }
    _exit(127);
}

// In the forked child: files, group, limits, then exec.
[[noreturn]] void start_program(const Options& o, int report_fd, pid_t runner) {
    auto fail = [report_fd](const char* step) { start_failed(report_fd, step); };
    // A session of its own: its own process group, no terminal, and a fair
    // share of the processors of its own, as the scheduler groups by session.
    if (setsid() < 0) fail("setsid");
    // The program dies with vrun, even when vrun is killed outright.
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) fail("prctl");
    if (getppid() != runner) _exit(127);

    const struct {
        const std::string* path;
        int fd;
        int flags;
    } files[] = {{&o.in, 0, O_RDONLY}, {&o.out, 1, O_WRONLY | O_CREAT | O_TRUNC},
                 {&o.err, 2, O_WRONLY | O_CREAT | O_TRUNC}};
    for (const auto& f : files) {
        const int fd = open(f.path->c_str(), f.flags, 0644);
        if (fd < 0) fail(f.fd == 0 ? "open the standard input file" : "create an output file");
        if (dup2(fd, f.fd) < 0) fail("dup2");
        if (fd != f.fd) close(fd);
    }

    if (o.cpu > 0) {
        // A whole second past the limit plus one: vrun's own check comes first.
        const rlim_t soft = static_cast<rlim_t>(std::ceil(o.cpu)) + 1;
        const rlimit cpu{soft, soft + 1};
        if (setrlimit(RLIMIT_CPU, &cpu) != 0) fail("setrlimit(RLIMIT_CPU)");
    }
    const rlimit fsize{static_cast<rlim_t>(o.output), static_cast<rlim_t>(o.output)};
    if (setrlimit(RLIMIT_FSIZE, &fsize) != 0) fail("setrlimit(RLIMIT_FSIZE)");

    // The program starts with vrun's signals unblocked and at their defaults.
    for (int s : {SIGCHLD, SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXCPU, SIGXFSZ}) std::signal(s, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);

    execvp(o.argv[0], o.argv.data());
    start_failed(report_fd, "exec");
}

// The fields of /proc/PID/stat vrun uses.
struct ProcStat {
    int ppid = 0, pgrp = 0;
    double cpu = 0;   // seconds: its own and its waited-for children's
};

bool read_stat(long pid, ProcStat& st) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
    FILE* f = std::fopen(path, "r");
    if (!f) return false;
    char buffer[1024];
    const std::size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
    std::fclose(f);
    buffer[n] = 0;
    // Fields after the command name (which may hold blanks) close with ')'.
    const char* p = std::strrchr(buffer, ')');
    if (!p) return false;
    unsigned long long utime = 0, stime = 0;
    long long cutime = 0, cstime = 0;
    // state ppid pgrp session tty tpgid flags minflt cminflt majflt cmajflt utime stime cutime cstime
    if (std::sscanf(p + 1, " %*c %d %d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu %lld %lld", &st.ppid, &st.pgrp,
                    &utime, &stime, &cutime, &cstime) != 6)
        return false;
    const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
    st.cpu = static_cast<double>(utime + stime) / ticks + static_cast<double>(std::max(0LL, cutime + cstime)) / ticks;
    return true;
}

// Calls visit(pid, stat) for every process /proc shows.
template <class Visit>
void each_process(Visit visit) {
    DIR* proc = opendir("/proc");
    if (!proc) return;
    while (dirent* e = readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(e->d_name, &end, 10);
        ProcStat st;
        if (*end || pid <= 0 || !read_stat(pid, st)) continue;
        visit(static_cast<pid_t>(pid), st);
    }
    closedir(proc);
}

// CPU seconds of the live processes of a group.
double group_cpu(pid_t group) {
    double total = 0;
    each_process([&](pid_t, const ProcStat& st) {
        if (st.pgrp == group) total += st.cpu;
    });
    return total;
}

// Resident memory of a live process now, in bytes (0 when gone).
std::uint64_t live_rss(pid_t pid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/status", static_cast<int>(pid));
    FILE* f = std::fopen(path, "r");
    if (!f) return 0;
    char line[256];
    unsigned long long kib = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "VmRSS: %llu", &kib) == 1) break;
    std::fclose(f);
    return static_cast<std::uint64_t>(kib) << 10;
}

std::uint64_t file_size(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    return static_cast<std::uint64_t>(st.st_size);
}

// Every process whose parent is vrun: descendants that left the program's
// group end up here once their parent is gone, vrun being their subreaper.
std::vector<pid_t> own_children() {
    std::vector<pid_t> found;
    const pid_t self = getpid();
    each_process([&](pid_t pid, const ProcStat& st) {
        if (st.ppid == self) found.push_back(pid);
    });
    return found;
}

struct Usage {
    double cpu = 0;
    std::uint64_t peak = 0;   // bytes

    void add(const rusage& r) {
        cpu += seconds(r.ru_utime) + seconds(r.ru_stime);
        peak = std::max(peak, static_cast<std::uint64_t>(r.ru_maxrss) << 10);
    }
};

// Kills the program's group, then every remaining descendant, and reaps them all.
// Descendants found by their parent (vrun) include a program killed before it
// made its group.
void kill_everything(pid_t group, Usage& usage) {
    kill(-group, SIGKILL);
    for (;;) {
        for (pid_t pid : own_children()) kill(pid, SIGKILL);
        int status = 0;
        rusage r{};
        const pid_t pid = wait4(-1, &status, 0, &r);
        if (pid < 0) {
            if (errno == EINTR) continue;
            break;   // ECHILD: nothing left
        }
        usage.add(r);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const Options o = parse(argc, argv);

    // Orphans of the program become vrun's children, so they can be found and killed.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    const sigset_t handled = handled_signals();
    sigprocmask(SIG_BLOCK, &handled, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        std::perror("vrun: pipe");
        return 2;
    }
    const pid_t runner = getpid();
    const double start = now();
    const pid_t child = fork();
    if (child < 0) {
        std::perror("vrun: fork");
        return 2;
    }
    if (child == 0) {
        close(report[0]);
        start_program(o, report[1], runner);
    }
    close(report[1]);

    Usage usage;
    std::string stopped;      // the limit that ended the run, or "interrupted"
    int status = 0;
    bool reaped = false;
    long delay_us = 500;
    // The whole group's CPU time is summed from /proc every 100 ms; the
    // program's own is read at every step.
    double group_seconds = 0, next_group_scan = start;
    while (!reaped) {
        // Reap whatever ended; the program itself ends the watch.
        for (;;) {
            int s = 0;
            rusage r{};
            const pid_t pid = wait4(-1, &s, WNOHANG, &r);
            if (pid <= 0) break;
            usage.add(r);
            if (pid == child) {
                status = s;
                reaped = true;
            }
        }
        if (reaped) break;

        ProcStat main_stat;
        double cpu = usage.cpu + (read_stat(child, main_stat) ? main_stat.cpu : 0);
        if (now() >= next_group_scan) {
            group_seconds = group_cpu(child);
            next_group_scan = now() + 0.1;
        }
        cpu = std::max(cpu, usage.cpu + group_seconds);
        const std::uint64_t rss = live_rss(child);
        usage.peak = std::max(usage.peak, rss);
        if (o.memory && rss > o.memory) stopped = "memory";
        else if (o.cpu > 0 && cpu > o.cpu) stopped = "cpu";
        else if (o.wall > 0 && now() - start > o.wall) stopped = "wall";
        else if (file_size(o.out) > o.output || file_size(o.err) > o.output) stopped = "output";
        if (!stopped.empty()) break;

        const timespec wait{0, delay_us * 1000};
        const int got = sigtimedwait(&handled, nullptr, &wait);
        if (got == SIGINT || got == SIGTERM || got == SIGHUP) {
            stopped = "interrupted";
            break;
        }
        delay_us = std::min(delay_us * 2, 10000L);
    }
    if (!reaped) {
        // By pid too: the program may not have made its group yet.
        kill(-child, SIGKILL);
        kill(child, SIGKILL);
        rusage r{};
        while (wait4(child, &status, 0, &r) < 0 && errno == EINTR) {
        }
        usage.add(r);
    }
    const double wall = now() - start;
    // Forked children die with the run, whether or not they left the group.
    kill_everything(child, usage);

    // A start failure reported by the child before exec.
    char failure[256] = {0};
    const ssize_t got = read(report[0], failure, sizeof failure - 1);
    close(report[0]);
    if (got > 0) {
        int code = 0;
        int used = 0;
        std::sscanf(failure, "%d %n", &code, &used);
        std::printf("status=error\nexit_code=127\ncpu=0.000\nwall=%.3f\nmemory_kib=0\noutput_bytes=0\n"
                    "message=cannot start %s (%s): %s\n",
                    wall, o.argv[0], failure + used, std::strerror(code));
        return 0;
    }

    int exit_code = 0;
    if (WIFEXITED(status)) exit_code = WEXITSTATUS(status);
    else if (WIFSIGNALED(status)) exit_code = -WTERMSIG(status);

    // The kernel's totals at exit have the last word over the samples.
    if (stopped.empty()) {
        if (o.memory && usage.peak > o.memory) stopped = "memory";
        else if (o.cpu > 0 && usage.cpu > o.cpu) stopped = "cpu";
        else if (exit_code == -SIGXCPU) stopped = "cpu";
        else if (exit_code == -SIGXFSZ || file_size(o.out) > o.output || file_size(o.err) > o.output)
            stopped = "output";
    }
    const char* verdict = !stopped.empty() ? stopped.c_str()
                          : exit_code == 0  ? "ok"
                          : exit_code > 0   ? "exit"
                                            : "signal";
    std::printf("status=%s\nexit_code=%d\ncpu=%.3f\nwall=%.3f\nended=%.6f\nmemory_kib=%llu\noutput_bytes=%llu\n",
                verdict, exit_code, usage.cpu, wall, start + wall, static_cast<unsigned long long>(usage.peak >> 10),
                static_cast<unsigned long long>(file_size(o.out)));
    return 0;
}
