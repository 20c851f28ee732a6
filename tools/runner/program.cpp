#include "program.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "clock.h"

namespace vrun {

namespace {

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

}  // namespace

[[noreturn]] void start_program(const Options& o, const StartPipes& pipes, pid_t keeper, const BoxStart& box) {
    auto fail = [&pipes](const char* step) { start_failed(pipes.report, step); };
    // A session of its own: its own process group, no terminal, and a fair
    // share of the processors of its own, as the scheduler groups by session.
    if (setsid() < 0) fail("setsid");
    // The program dies with its keeper (also when the keeper died before this line).
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) fail("prctl");
    if (getppid() != keeper) _exit(127);

    // The keeper counts this process's CPU time up to here from this word,
    // and from its answer on by the cgroup or the task clock it sets up.
    char word[64];
    const int n = std::snprintf(word, sizeof word, "%.9f", own_cpu());
    if (write(pipes.ready, word, static_cast<std::size_t>(n)) != n) _exit(127);
    close(pipes.ready);
    char answer = 0;
    ssize_t got;
    while ((got = read(pipes.go, &answer, 1)) < 0 && errno == EINTR) {
    }
    if (got != 1) _exit(127);   // the keeper is gone
    close(pipes.go);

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
    const int err = pipes.err >= 0 ? pipes.err : open("/dev/null", O_WRONLY);
    if (err < 0 || dup2(err, 2) < 0) fail("dup2");
    if (err != 2) close(err);

    if (!o.cores.empty()) {
        // Pinned as judges pin a run: its figures do not depend on what else runs.
        cpu_set_t set;
        CPU_ZERO(&set);
        for (const int core : o.cores) CPU_SET(core, &set);
        if (sched_setaffinity(0, sizeof set, &set) != 0) fail("sched_setaffinity");
    }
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

    if (!box.store.empty()) {
        // Counted per user: as root the box's ids are the run's own.
        const rlimit processes{static_cast<rlim_t>(o.processes), static_cast<rlim_t>(o.processes)};
        const rlimit files{static_cast<rlim_t>(o.files), static_cast<rlim_t>(o.files)};
        if (setrlimit(RLIMIT_NPROC, &processes) != 0) fail("setrlimit(RLIMIT_NPROC)");
        if (setrlimit(RLIMIT_NOFILE, &files) != 0) fail("setrlimit(RLIMIT_NOFILE)");
    }

    // The program starts with vrun's signals unblocked and at their defaults.
    for (int s : {SIGCHLD, SIGINT, SIGTERM, SIGHUP, SIGURG, SIGPIPE, SIGXCPU, SIGXFSZ}) std::signal(s, SIG_DFL);
    if (o.ignore_sigpipe) std::signal(SIGPIPE, SIG_IGN);   // kept across exec
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);

    std::vector<char*> argv;
    for (const std::string& a : o.argv) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (box.store.empty()) {
        if (!o.cwd.empty() && chdir(o.cwd.c_str()) != 0) fail("enter the working folder");
        execvp(argv[0], argv.data());
        start_failed(pipes.report, "exec");
    }
    std::string parts;
    if (const std::string failed = enter_box(o, box.store, box.user, pipes.filter, parts); !failed.empty())
        start_failed(pipes.report, ("box: " + failed).c_str());
    if (write(pipes.parts, parts.data(), parts.size()) != static_cast<ssize_t>(parts.size())) _exit(127);
    const std::vector<std::string> environment = box_environment(o.cwd.empty() ? BOX_HOME : o.cwd);
    std::vector<char*> env;
    for (const std::string& e : environment) env.push_back(const_cast<char*>(e.c_str()));
    env.push_back(nullptr);
    setenv("PATH", "/usr/local/bin:/usr/bin:/bin", 1);   // where execvpe looks for a bare name
    execvpe(argv[0], argv.data(), env.data());
    start_failed(pipes.report, "exec");
}

}  // namespace vrun
