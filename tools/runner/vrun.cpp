// vrun: runs one program the way a judge does and reports what it used.
//
// vrun forks a keeper, and the keeper starts the program and watches it.
// Where the machine allows it (CAP_SYS_ADMIN, or unprivileged user
// namespaces), the keeper is the first process of a PID namespace of its own:
// every process of the run lives in that namespace, and the kernel kills them
// all when the keeper dies, which it does when vrun dies, even by SIGKILL.
// Elsewhere (or with --no-namespace) the keeper is the subreaper of the run
// and kills the whole run when vrun dies; only a SIGKILL of the keeper itself
// can then leave processes behind, which vrun, the next subreaper up, kills.
//
// The program starts in a session and process group of its own, with standard
// input and output on files and standard error on a pipe the keeper drains
// into a file (the first --stderr-limit bytes are kept, the rest counted and
// dropped). The kernel enforces a CPU backstop (RLIMIT_CPU a little above the
// limit) and the output cap (RLIMIT_FSIZE one byte above it, so that output
// over the cap shows in the file's size whatever the program does with
// SIGXFSZ). The stack limit is raised to the memory limit.
//
// Measurements: every sample walks the process tree under the keeper (the
// kernel's children lists, or a scan of /proc without them). CPU time is user
// + system time of every process of the run: the live ones (with the children
// they waited for) while it runs, and the kernel's totals from wait4 as each
// one is reaped. Memory is the sum over the live processes of the run (the
// resident memory of a lone process; with several, each one's proportional
// share, so pages shared after a fork count once), and the peak resident
// memory of every reaped process; the figure is the larger. The program is
// exec'd from a fork of vrun, and a forked child's peak before exec counts
// only the pages vrun had touched (a few hundred KiB), so a lone program's
// figure is its own.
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
#include <poll.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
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
    "the result. Every process of the run lives in a PID namespace of its own where\n"
    "the machine allows it, so that none outlives vrun, even when vrun is killed.\n"
    "\n"
    "options:\n"
    "  --stdin FILE     standard input (default /dev/null)\n"
    "  --stdout FILE    standard output, created or emptied (default /dev/null)\n"
    "  --stderr FILE    standard error, created or emptied (default /dev/null)\n"
    "  --cpu S          CPU time limit in seconds, user + system of every process\n"
    "                   of the run (default none); the kernel ends a process at\n"
    "                   the next whole second past S + 1 even if vrun is gone\n"
    "  --wall S         wall-clock cap in seconds (default none)\n"
    "  --memory BYTES   memory limit: the resident memory of every process of the\n"
    "                   run together (default none); the stack may grow as large\n"
    "  --output BYTES   size limit of standard output and of every other file the\n"
    "                   program writes (default 64 MiB)\n"
    "  --stderr-limit BYTES\n"
    "                   bytes of standard error kept in its file (default 1 MiB);\n"
    "                   the rest is read and dropped, never a limit of the run\n"
    "  --no-namespace   no PID namespace, as on a machine without them\n"
    "  --ignore-sigpipe the program starts with SIGPIPE ignored: a write to a pipe\n"
    "                   whose reader is gone fails (EPIPE) instead of killing it\n"
    "                   (an interactor writing to a solution that has ended)\n"
    "\n"
    "Result, one key=value line each, on standard output:\n"
    "  status=ok|exit|signal|cpu|wall|memory|output|interrupted|error\n"
    "      ok: exit code 0; exit: another exit code; signal: killed by a signal\n"
    "      it did not get from vrun; cpu, wall, memory, output: stopped by that\n"
    "      limit; interrupted: vrun got SIGINT, SIGTERM or SIGHUP; error: the\n"
    "      program could not be started or watched (message says why)\n"
    "  exit_code=N      exit status, or minus the signal number\n"
    "  cpu=S  wall=S    seconds, three decimals\n"
    "  ended=S          when the program was reaped, on the monotonic clock\n"
    "                   (orders the two runs of an interactive pair)\n"
    "  memory_kib=N     peak memory of the run (see --memory)\n"
    "  output_bytes=N   size of the standard output file\n"
    "  stderr_bytes=N   bytes the run wrote to standard error, kept or not\n"
    "  stderr_truncated=0|1\n"
    "                   1 when only the first --stderr-limit bytes were kept\n"
    "  isolation=pid-namespace|user-namespace|none\n"
    "                   how the run was kept apart (user-namespace: a PID\n"
    "                   namespace inside a user namespace of the same ids)\n"
    "  message=TEXT     for status=error\n"
    "vrun exits with 0 when it printed a result, with 2 on a bad command line.\n";

const std::uint64_t DEFAULT_OUTPUT_LIMIT = 64ull << 20;
const std::uint64_t DEFAULT_STDERR_LIMIT = 1ull << 20;

struct Options {
    std::string in = "/dev/null", out = "/dev/null", err = "/dev/null";
    double cpu = -1, wall = -1;              // negative: no limit
    std::uint64_t memory = 0;                // 0: no limit
    std::uint64_t output = DEFAULT_OUTPUT_LIMIT;
    std::uint64_t stderr_limit = DEFAULT_STDERR_LIMIT;
    bool namespaces = true;
    bool ignore_sigpipe = false;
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
    // Below 2^62, so that a limit plus a margin never overflows.
    if (errno || end == text || *end || text[0] == '-' || value == 0 || value >= (1ull << 62))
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
        if (a == "--no-namespace") {
            o.namespaces = false;
            continue;
        }
        if (a == "--ignore-sigpipe") {
            o.ignore_sigpipe = true;
            continue;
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
        else if (a == "--stderr-limit") o.stderr_limit = parse_bytes(v, "--stderr-limit");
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

// Signals vrun and the keeper handle themselves: blocked, then taken with
// sigwaitinfo (vrun) or a signalfd (the keeper).
sigset_t handled_signals() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : {SIGCHLD, SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, s);
    return set;
}

bool is_stop_signal(int s) { return s == SIGINT || s == SIGTERM || s == SIGHUP; }

// ---------------------------------------------------------------------------
// /proc: the process tree of the run and what each process uses. Paths hold
// pids as the /proc mount sees them (the namespace vrun started in), which
// may differ from the pids the keeper sees in its own namespace.

// Reads a small /proc file whole; false when it is gone.
bool read_small(const char* path, std::string& text) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    text.clear();
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    return true;
}

struct ProcStat {
    int ppid = 0, pgrp = 0;
    double cpu = 0;   // seconds: its own and its waited-for children's
};

bool read_stat(long pid, ProcStat& st) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
    std::string text;
    if (!read_small(path, text)) return false;
    // Fields after the command name (which may hold blanks) close with ')'.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) return false;
    unsigned long long utime = 0, stime = 0;
    long long cutime = 0, cstime = 0;
    // state ppid pgrp session tty tpgid flags minflt cminflt majflt cmajflt utime stime cutime cstime
    if (std::sscanf(text.c_str() + close + 1, " %*c %d %d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu %lld %lld",
                    &st.ppid, &st.pgrp, &utime, &stime, &cutime, &cstime) != 6)
        return false;
    const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
    st.cpu = static_cast<double>(utime + stime) / ticks + static_cast<double>(std::max(0LL, cutime + cstime)) / ticks;
    return true;
}

// Resident memory of a live process now, in bytes (0 when gone).
std::uint64_t resident(long pid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%ld/statm", pid);
    std::string text;
    unsigned long long size = 0, pages = 0;
    if (!read_small(path, text) || std::sscanf(text.c_str(), "%llu %llu", &size, &pages) != 2) return 0;
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

// A process's proportional share of the memory it shares with others (Pss),
// in bytes; its resident memory when the kernel does not give it.
std::uint64_t proportional(long pid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%ld/smaps_rollup", pid);
    std::string text;
    if (read_small(path, text)) {
        const std::size_t at = text.find("\nPss:");
        unsigned long long kib = 0;
        if (at != std::string::npos && std::sscanf(text.c_str() + at, "\nPss: %llu", &kib) == 1) return kib << 10;
    }
    return resident(pid);
}

// Appends the pids of a file of blank-separated numbers (a children list).
void append_numbers(const std::string& text, std::vector<long>& out) {
    const char* p = text.c_str();
    for (;;) {
        char* end = nullptr;
        const long value = std::strtol(p, &end, 10);
        if (end == p) break;
        if (value > 0) out.push_back(value);
        p = end;
    }
}

// The children of every thread of a process (the kernel's children lists).
void children_of(long pid, std::vector<long>& out) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%ld/task", pid);
    DIR* tasks = opendir(path);
    if (!tasks) return;
    std::string text;
    while (dirent* e = readdir(tasks)) {
        char* end = nullptr;
        const long tid = std::strtol(e->d_name, &end, 10);
        if (*end || tid <= 0) continue;
        char file[96];
        std::snprintf(file, sizeof file, "/proc/%ld/task/%ld/children", pid, tid);
        if (read_small(file, text)) append_numbers(text, out);
    }
    closedir(tasks);
}

// The descendants of root by a scan of every process /proc shows (for kernels
// without children lists).
std::vector<long> descendants_by_scan(long root) {
    std::vector<std::pair<long, long>> parent_of;   // (pid, ppid)
    if (DIR* proc = opendir("/proc")) {
        while (dirent* e = readdir(proc)) {
            char* end = nullptr;
            const long pid = std::strtol(e->d_name, &end, 10);
            ProcStat st;
            if (*end || pid <= 0 || !read_stat(pid, st)) continue;
            parent_of.emplace_back(pid, st.ppid);
        }
        closedir(proc);
    }
    std::vector<long> found{root};
    for (std::size_t i = 0; i < found.size(); ++i)
        for (const auto& [pid, ppid] : parent_of)
            if (ppid == found[i]) found.push_back(pid);
    found.erase(found.begin());
    return found;
}

// Every descendant of root, parents before their children (so that a child
// reaped between the readings is counted by its parent's totals or not at
// all, never twice).
std::vector<long> descendants(long root, bool children_lists) {
    if (!children_lists) return descendants_by_scan(root);
    std::vector<long> found{root};
    for (std::size_t i = 0; i < found.size(); ++i) children_of(found[i], found);
    found.erase(found.begin());
    return found;
}

// This process's pid as the /proc mount sees it (inside a PID namespace,
// getpid() gives the pid in the namespace).
long proc_pid() {
    char link[32] = {0};
    const ssize_t n = readlink("/proc/self", link, sizeof link - 1);
    return n > 0 ? std::strtol(link, nullptr, 10) : static_cast<long>(getpid());
}

std::uint64_t file_size(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    return static_cast<std::uint64_t>(st.st_size);
}

// ---------------------------------------------------------------------------
// The program.

// Tells the keeper, through the close-on-exec pipe, which step of the start failed.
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

// In the forked child of the keeper: files, group, limits, then exec.
// err_fd: the write end of the standard error pipe, or -1 for /dev/null.
[[noreturn]] void start_program(const Options& o, int report_fd, int err_fd, pid_t keeper) {
    auto fail = [report_fd](const char* step) { start_failed(report_fd, step); };
    // A session of its own: its own process group, no terminal, and a fair
    // share of the processors of its own, as the scheduler groups by session.
    if (setsid() < 0) fail("setsid");
    // The program dies with its keeper (also when the keeper died before this line).
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) fail("prctl");
    if (getppid() != keeper) _exit(127);

    const struct {
        const std::string* path;
        int fd;
        int flags;
    } files[] = {{&o.in, 0, O_RDONLY}, {&o.out, 1, O_WRONLY | O_CREAT | O_TRUNC}};
    for (const auto& f : files) {
        const int fd = open(f.path->c_str(), f.flags, 0644);
        if (fd < 0) fail(f.fd == 0 ? "open the standard input file" : "create an output file");
        if (dup2(fd, f.fd) < 0) fail("dup2");
        if (fd != f.fd) close(fd);
    }
    const int err = err_fd >= 0 ? err_fd : open("/dev/null", O_WRONLY);
    if (err < 0 || dup2(err, 2) < 0) fail("dup2");
    if (err != 2) close(err);

    if (o.cpu > 0) {
        // A whole second past the limit plus one: the keeper's check comes first.
        const rlim_t soft = static_cast<rlim_t>(std::ceil(o.cpu)) + 1;
        const rlimit cpu{soft, soft + 1};
        if (setrlimit(RLIMIT_CPU, &cpu) != 0) fail("setrlimit(RLIMIT_CPU)");
    }
    // One byte over the cap: a file that reaches it holds more than the cap.
    const rlimit fsize{static_cast<rlim_t>(o.output + 1), static_cast<rlim_t>(o.output + 1)};
    if (setrlimit(RLIMIT_FSIZE, &fsize) != 0) fail("setrlimit(RLIMIT_FSIZE)");
    if (o.memory) {
        // The stack may take the whole memory limit, as on judges (within the hard limit).
        rlimit stack{};
        if (getrlimit(RLIMIT_STACK, &stack) == 0) {
            const rlim_t wanted = static_cast<rlim_t>(o.memory);
            stack.rlim_cur = stack.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, stack.rlim_max);
            if (setrlimit(RLIMIT_STACK, &stack) != 0) fail("setrlimit(RLIMIT_STACK)");
        }
    }

    // The program starts with vrun's signals unblocked and at their defaults.
    for (int s : {SIGCHLD, SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXCPU, SIGXFSZ}) std::signal(s, SIG_DFL);
    if (o.ignore_sigpipe) std::signal(SIGPIPE, SIG_IGN);   // kept across exec
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);

    execvp(o.argv[0], o.argv.data());
    start_failed(report_fd, "exec");
}

// ---------------------------------------------------------------------------
// The keeper: starts the program, watches the run, ends it, prints the result.

struct Usage {
    double cpu = 0;
    std::uint64_t peak = 0;   // bytes

    void add(const rusage& r) {
        cpu += seconds(r.ru_utime) + seconds(r.ru_stime);
        peak = std::max(peak, static_cast<std::uint64_t>(r.ru_maxrss) << 10);
    }
};

// Standard error of the run: a pipe drained into a file, the first `limit`
// bytes kept.
struct ErrorSink {
    int pipe_fd = -1, file_fd = -1;
    std::uint64_t limit = 0, total = 0;

    // Reads what is there; with `to_end`, up to the end of the pipe (within a second).
    void drain(bool to_end) {
        if (pipe_fd < 0) return;
        static char buffer[1 << 16];
        const double deadline = now() + 1.0;
        for (;;) {
            const ssize_t n = read(pipe_fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno == EAGAIN && to_end && now() < deadline) {
                pollfd p{pipe_fd, POLLIN, 0};
                if (poll(&p, 1, 100) > 0) continue;
            }
            if (n <= 0) break;
            const std::uint64_t got = static_cast<std::uint64_t>(n);
            if (total < limit && file_fd >= 0) {
                const std::size_t keep = static_cast<std::size_t>(std::min(got, limit - total));
                for (std::size_t done = 0; done < keep;) {
                    const ssize_t w = write(file_fd, buffer + done, keep - done);
                    if (w < 0 && errno == EINTR) continue;
                    if (w <= 0) break;   // a full disk: the rest is counted all the same
                    done += static_cast<std::size_t>(w);
                }
            }
            total += got;
        }
    }
};

enum class Isolation { none, pid_namespace, user_namespace };

const char* isolation_name(Isolation i) {
    return i == Isolation::pid_namespace ? "pid-namespace" : i == Isolation::user_namespace ? "user-namespace" : "none";
}

class Keeper {
public:
    Keeper(const Options& o, Isolation isolation, pid_t parent) : o_(o), isolation_(isolation), parent_(parent) {}

    void run() {
        self_ = proc_pid();
        char path[96];
        std::snprintf(path, sizeof path, "/proc/%ld/task/%ld/children", self_, self_);
        children_lists_ = access(path, R_OK) == 0;
        const sigset_t handled = handled_signals();
        signals_ = signalfd(-1, &handled, SFD_CLOEXEC | SFD_NONBLOCK);
        if (signals_ < 0) return error("signalfd");
        if (!open_stderr()) return error("create the standard error file");
        int report[2];
        if (pipe2(report, O_CLOEXEC) != 0) return error("pipe");
        const pid_t keeper = getpid();
        if (own_namespace()) number_the_program();
        start_ = now();
        program_ = fork();
        if (program_ < 0) return error("fork");
        if (program_ == 0) {
            close(report[0]);
            start_program(o_, report[1], err_write_, keeper);
        }
        close(report[1]);
        if (err_write_ >= 0) close(err_write_);
        watch();
        end_run();
        finish(report[0]);
    }

private:
    const Options& o_;
    const Isolation isolation_;
    const pid_t parent_;       // vrun, as this process sees it (0 from inside a namespace)
    long self_ = 0;            // this process's pid in /proc
    bool children_lists_ = true;
    int signals_ = -1, err_write_ = -1;
    ErrorSink err_;
    pid_t program_ = 0;
    double start_ = 0, ended_ = 0;
    Usage usage_;              // of every process reaped
    double cpu_ = 0;           // the largest CPU total seen while the run went on
    std::uint64_t sum_peak_ = 0;   // the largest memory sum seen
    std::string stopped_;      // the limit that ended the run, or "interrupted"
    int status_ = 0;
    bool reaped_ = false;

    // kill(-1) reaches only the run when the keeper is the first process of its namespace.
    bool own_namespace() const { return isolation_ != Isolation::none && getpid() == 1; }

    // The program's pid in the namespace is the keeper's pid on the machine, which
    // no other live process has: runs at once never share a pid, so programs that
    // name files after their pid (as the JVM does in /tmp) never meet.
    void number_the_program() const {
        const int fd = open("/proc/sys/kernel/ns_last_pid", O_WRONLY | O_CLOEXEC);
        if (fd < 0) return;
        const std::string last = std::to_string(self_ - 1);
        const ssize_t ignored = write(fd, last.data(), last.size());
        (void)ignored;   // without it the program is pid 2
        close(fd);
    }

    void error(const char* step) {
        std::printf("status=error\nexit_code=127\ncpu=0.000\nwall=0.000\nmemory_kib=0\noutput_bytes=0\n"
                    "stderr_bytes=0\nstderr_truncated=0\nisolation=%s\nmessage=cannot watch %s (%s): %s\n",
                    isolation_name(isolation_), o_.argv[0], step, std::strerror(errno));
    }

    bool open_stderr() {
        err_.limit = o_.stderr_limit;
        if (o_.err == "/dev/null") return true;
        err_.file_fd = open(o_.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (err_.file_fd < 0) return false;
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return false;
        err_.pipe_fd = fds[0];
        err_write_ = fds[1];
        fcntl(err_.pipe_fd, F_SETFL, O_NONBLOCK);
        return true;
    }

    // Reaps one process that ended (waiting for one when `block`); false
    // when there is none. The program's end is noted.
    bool reap_one(bool block) {
        int s = 0;
        rusage r{};
        pid_t pid;
        while ((pid = wait4(-1, &s, block ? 0 : WNOHANG, &r)) < 0 && errno == EINTR) {
        }
        if (pid <= 0) return false;
        usage_.add(r);
        if (pid == program_ && !reaped_) {
            status_ = s;
            reaped_ = true;
            ended_ = now();
        }
        return true;
    }

    // One look at the live processes of the run: CPU time and memory.
    void sample() {
        const std::vector<long> run = descendants(self_, children_lists_);
        double cpu = 0;
        for (long pid : run) {
            ProcStat st;
            if (read_stat(pid, st)) cpu += st.cpu;
        }
        std::uint64_t memory = 0;
        if (run.size() == 1) memory = resident(run[0]);
        else
            for (long pid : run) memory += proportional(pid);
        cpu_ = std::max(cpu_, usage_.cpu + cpu);
        sum_peak_ = std::max(sum_peak_, memory);
    }

    // True for SIGINT, SIGTERM or SIGHUP from vrun or the kernel, never from
    // a process of the run.
    bool interrupted() {
        signalfd_siginfo info{};
        bool stop = false;
        while (read(signals_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
            const pid_t from = static_cast<pid_t>(info.ssi_pid);
            if (is_stop_signal(static_cast<int>(info.ssi_signo)) && (from == 0 || from == parent_)) stop = true;
        }
        return stop;
    }

    void watch() {
        long delay_us = 500;
        double next_sample = 0;
        while (!reaped_) {
            while (reap_one(false)) {
            }
            if (reaped_) break;
            if (now() >= next_sample) {
                sample();
                if (o_.memory && sum_peak_ > o_.memory) stopped_ = "memory";
                else if (o_.cpu > 0 && cpu_ > o_.cpu) stopped_ = "cpu";
                else if (o_.wall > 0 && now() - start_ > o_.wall) stopped_ = "wall";
                else if (file_size(o_.out) > o_.output) stopped_ = "output";
                if (!stopped_.empty()) break;
                next_sample = now() + static_cast<double>(delay_us) * 1e-6;
                delay_us = std::min(delay_us * 2, 10000L);
            }
            pollfd waits[2] = {{signals_, POLLIN, 0}, {err_.pipe_fd, POLLIN, 0}};
            const double left = std::max(0.0, next_sample - now());
            const timespec wait{0, static_cast<long>(left * 1e9)};
            ppoll(waits, err_.pipe_fd >= 0 ? 2 : 1, &wait, nullptr);
            if ((waits[0].revents & POLLIN) && interrupted()) {
                stopped_ = "interrupted";
                break;
            }
            if (waits[1].revents) err_.drain(false);
        }
    }

    // Kills every process of the run and reaps them all: the whole namespace,
    // or the program's group and every descendant of the keeper.
    void end_run() {
        do {
            if (own_namespace()) {
                kill(-1, SIGKILL);   // every process of the namespace but its first
            } else {
                // By pid too: the program may not have made its group yet.
                kill(-program_, SIGKILL);
                kill(program_, SIGKILL);
                for (long pid : descendants(self_, children_lists_)) kill(static_cast<pid_t>(pid), SIGKILL);
            }
        } while (reap_one(true));   // until ECHILD: nothing left
        err_.drain(true);
    }

    void finish(int report_fd) {
        const double wall = ended_ - start_;
        // A start failure reported by the program's process before exec.
        char failure[256] = {0};
        const ssize_t got = read(report_fd, failure, sizeof failure - 1);
        close(report_fd);
        if (got > 0) {
            int code = 0;
            int used = 0;
            std::sscanf(failure, "%d %n", &code, &used);
            std::printf("status=error\nexit_code=127\ncpu=0.000\nwall=%.3f\nmemory_kib=0\noutput_bytes=0\n"
                        "stderr_bytes=0\nstderr_truncated=0\nisolation=%s\nmessage=cannot start %s (%s): %s\n",
                        wall, isolation_name(isolation_), o_.argv[0], failure + used, std::strerror(code));
            return;
        }
        int exit_code = 0;
        if (WIFEXITED(status_)) exit_code = WEXITSTATUS(status_);
        else if (WIFSIGNALED(status_)) exit_code = -WTERMSIG(status_);

        // The kernel's totals at exit have the last word over the samples,
        // unless the samples saw more (a child nobody waited for).
        const double cpu = std::max(usage_.cpu, cpu_);
        const std::uint64_t peak = std::max(usage_.peak, sum_peak_);
        if (stopped_.empty()) {
            if (o_.memory && peak > o_.memory) stopped_ = "memory";
            else if (o_.cpu > 0 && cpu > o_.cpu) stopped_ = "cpu";
            else if (exit_code == -SIGXCPU) stopped_ = "cpu";
            else if (exit_code == -SIGXFSZ || file_size(o_.out) > o_.output) stopped_ = "output";
        }
        const char* verdict = !stopped_.empty() ? stopped_.c_str()
                              : exit_code == 0   ? "ok"
                              : exit_code > 0    ? "exit"
                                                 : "signal";
        std::printf("status=%s\nexit_code=%d\ncpu=%.3f\nwall=%.3f\nended=%.6f\nmemory_kib=%llu\noutput_bytes=%llu\n"
                    "stderr_bytes=%llu\nstderr_truncated=%d\nisolation=%s\n",
                    verdict, exit_code, cpu, wall, ended_, static_cast<unsigned long long>(peak >> 10),
                    static_cast<unsigned long long>(file_size(o_.out)),
                    static_cast<unsigned long long>(err_.total), err_.total > err_.limit ? 1 : 0,
                    isolation_name(isolation_));
    }
};

// ---------------------------------------------------------------------------
// vrun itself.

bool write_text(const char* path, const std::string& text) {
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return ok;
}

// Makes the next fork the first process of a new PID namespace: directly
// with the rights for it, else inside a user namespace that maps vrun's own
// ids to themselves. Isolation::none when the machine allows neither. vrun
// starts no thread or process after that fork (the kernel refuses them once
// the namespace's first process is gone).
Isolation enter_pid_namespace() {
    if (unshare(CLONE_NEWPID) == 0) return Isolation::pid_namespace;
    const uid_t uid = geteuid();
    const gid_t gid = getegid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWPID) != 0) return Isolation::none;
    // A user namespace without maps could create no file: its ids must map.
    if (!write_text("/proc/self/setgroups", "deny") ||
        !write_text("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
        !write_text("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1")) {
        std::fprintf(stderr, "vrun: cannot map the ids of a user namespace: %s\n", std::strerror(errno));
        std::exit(2);
    }
    return Isolation::user_namespace;
}

// Kills vrun's own descendants: what a killed keeper left to vrun, its subreaper.
void kill_left_over() {
    const long self = proc_pid();
    char path[96];
    std::snprintf(path, sizeof path, "/proc/%ld/task/%ld/children", self, self);
    const bool lists = access(path, R_OK) == 0;
    for (;;) {
        for (long pid : descendants(self, lists)) kill(static_cast<pid_t>(pid), SIGKILL);
        int status = 0;
        if (wait(&status) < 0 && errno != EINTR) break;
    }
}

}  // namespace

int main(int argc, char** argv) {
    const Options o = parse(argc, argv);

    // Orphans of a keeper killed outright become vrun's children, to be killed.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    const sigset_t handled = handled_signals();
    sigprocmask(SIG_BLOCK, &handled, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    std::fflush(stdout);

    // A namespace only where the keeper can number the program (see number_the_program).
    const bool numbered = access("/proc/sys/kernel/ns_last_pid", W_OK) == 0;
    const Isolation isolation = o.namespaces && numbered ? enter_pid_namespace() : Isolation::none;
    // The keeper sees vrun go by the end of this pipe.
    int alive[2];
    if (pipe2(alive, O_CLOEXEC) != 0) {
        std::perror("vrun: pipe");
        return 2;
    }
    const pid_t vrun = getpid();
    const pid_t keeper = fork();
    if (keeper < 0) {
        std::perror("vrun: fork");
        return 2;
    }
    if (keeper == 0) {
        close(alive[1]);
        // In a namespace of its own the keeper's death ends every process of
        // the run; otherwise it ends them itself, on SIGTERM.
        const bool in_namespace = isolation != Isolation::none;
        if (prctl(PR_SET_PDEATHSIG, in_namespace ? SIGKILL : SIGTERM) != 0) _exit(2);
        pollfd gone{alive[0], POLLIN, 0};
        if (poll(&gone, 1, 0) > 0) _exit(2);   // vrun died before the line above
        if (!in_namespace) prctl(PR_SET_CHILD_SUBREAPER, 1);
        Keeper(o, isolation, in_namespace ? 0 : vrun).run();
        std::fflush(stdout);
        _exit(0);
    }
    close(alive[0]);

    // vrun waits for the keeper, passing it a request to stop.
    for (;;) {
        siginfo_t info{};
        const int got = sigwaitinfo(&handled, &info);
        if (got < 0) continue;
        if (is_stop_signal(got)) {
            kill(keeper, SIGTERM);
            continue;
        }
        int status = 0;
        const pid_t pid = waitpid(keeper, &status, WNOHANG);
        if (pid != keeper) continue;
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return 0;
        kill_left_over();
        std::printf("status=error\nexit_code=127\ncpu=0.000\nwall=0.000\nmemory_kib=0\noutput_bytes=0\n"
                    "stderr_bytes=0\nstderr_truncated=0\nisolation=%s\n"
                    "message=the keeper of the run of %s ended (%s %d)\n",
                    isolation_name(isolation), o.argv[0], WIFSIGNALED(status) ? "signal" : "exit code",
                    WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status));
        return 0;
    }
}
