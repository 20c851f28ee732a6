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
// The keeper also gives the run /tmp and /dev/shm of its own and an IPC
// namespace where it can (isolation.h).
//
// The program starts in a session and process group of its own, with standard
// input and output on files and standard error on a pipe the keeper drains
// into a file (the first --stderr-limit bytes are kept, the rest counted and
// dropped). The kernel enforces a CPU backstop (RLIMIT_CPU a little above the
// limit) and the output cap (RLIMIT_FSIZE one byte above it, so that output
// over the cap shows in the file's size whatever the program does with
// SIGXFSZ). The stack limit is raised to the memory limit.
//
// CPU time (accounting.h): where vrun can make a cgroup (v2 cpu.stat, or v1
// cpuacct), the cgroup's figure: every process of the run, reaped or not,
// whatever any of them does with SIGCHLD. Else a task clock that every
// process of the run inherits, with the same reach. Else samples alone: the
// user + system time of the live processes (with the children they waited
// for) at every sample, and the kernel's totals from wait4 as each one is
// reaped; a process whose parent ignores SIGCHLD (or sets SA_NOCLDWAIT) is
// reaped by the kernel, never waited for, and counts only up to the last
// sample before its end (a short one, not at all). In every mode the figure
// is the largest of these that vrun has.
//
// Memory (shmem.h): the sum over the live processes of the run (the resident
// memory of a lone process; with several, each one's proportional share, so
// pages shared after a fork count once), with the shared memory the run keeps
// outside them: a memory cgroup's shmem charge where vrun has one, else the
// use of the run's own /tmp and /dev/shm, its memfds and the tmpfs files its
// processes hold open, its System V segments. The figure is the largest sum a
// sample saw, the peak resident memory of every reaped process, or what the
// run left in its own folders at its end, whichever is larger. Not counted
// without a memory cgroup: a memfd that no process of the run holds open any
// more (only its pages mapped count); with no namespace of its own (no
// private /tmp, /dev/shm): files written there and closed, which also stay
// behind. The program is exec'd from a fork of vrun, and a forked child's
// peak before exec counts only the pages vrun had touched (a few hundred
// KiB), so a lone program's figure is its own.
//
// The result goes to standard output as key=value lines (see USAGE in
// options.cpp), all through write_result() (result.h).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "accounting.h"
#include "box.h"
#include "isolation.h"
#include "keeper.h"
#include "options.h"
#include "procfs.h"
#include "result.h"
#include "signals.h"

namespace {

using namespace vrun;

// Kills vrun's own descendants: what a killed keeper left to vrun, its subreaper.
void kill_left_over(const Cgroups& cgroups) {
    kill_cgroup(cgroups);
    const long self = proc_pid();
    const bool lists = have_children_lists(self);
    for (;;) {
        for (long pid : descendants(self, lists)) kill(static_cast<pid_t>(pid), SIGKILL);
        int status = 0;
        if (wait(&status) < 0 && errno != EINTR) break;
    }
}

[[noreturn]] void fatal(const Cgroups& cgroups, const std::string& what) {
    std::fprintf(stderr, "vrun: %s\n", what.c_str());
    remove_cgroups(cgroups);
    std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
    const Parsed parsed = parse_options(std::vector<std::string>(argv + 1, argv + argc));
    if (parsed.help) {
        std::fputs(USAGE, stdout);
        return 0;
    }
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "vrun: %s\n\n%s", parsed.error.c_str(), USAGE);
        return 2;
    }
    const Options& o = parsed.options;
    if (o.hold_net) return hold_network();

    // Orphans of a keeper killed outright become vrun's children, to be killed.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    const sigset_t handled = handled_signals();
    sigprocmask(SIG_BLOCK, &handled, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    std::fflush(stdout);

    // The cgroups first, with vrun's own rights (a user namespace has none over them).
    Cgroups cgroups = o.cgroups ? make_cgroups() : Cgroups{};
    if (o.box) limit_cgroups(cgroups, o.memory, o.processes);
    // A namespace only where the keeper can number the program (see number_the_program).
    const bool numbered = access("/proc/sys/kernel/ns_last_pid", W_OK) == 0;
    std::string error;
    const Isolation isolation = o.namespaces && numbered ? enter_pid_namespace(error) : Isolation::none;
    if (!error.empty()) fatal(cgroups, error);
    // The keeper sees vrun go by the end of this pipe.
    int alive[2];
    if (pipe2(alive, O_CLOEXEC) != 0) fatal(cgroups, std::string("pipe: ") + std::strerror(errno));
    const pid_t vrun = getpid();
    const pid_t keeper = fork();
    if (keeper < 0) fatal(cgroups, std::string("fork: ") + std::strerror(errno));
    if (keeper == 0) {
        close(alive[1]);
        // In a namespace of its own the keeper's death ends every process of
        // the run; otherwise it ends them itself, on SIGTERM.
        const bool in_namespace = isolation != Isolation::none;
        if (prctl(PR_SET_PDEATHSIG, in_namespace ? SIGKILL : SIGTERM) != 0) _exit(2);
        pollfd gone{alive[0], POLLIN, 0};
        if (poll(&gone, 1, 0) > 0) _exit(2);   // vrun died before the line above
        if (!in_namespace) prctl(PR_SET_CHILD_SUBREAPER, 1);
        write_result(Keeper(o, isolation, in_namespace ? 0 : vrun, cgroups).run());
        _exit(0);
    }
    close(alive[0]);

    // vrun waits for the keeper, passing it a request to stop.
    for (;;) {
        siginfo_t info{};
        const int got = sigwaitinfo(&handled, &info);
        if (got < 0) continue;
        if (is_stop_signal(got) || is_halt_signal(got)) {
            kill(keeper, is_halt_signal(got) ? SIGURG : SIGTERM);
            continue;
        }
        int status = 0;
        const pid_t pid = waitpid(keeper, &status, WNOHANG);
        if (pid != keeper) continue;
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
            remove_cgroups(cgroups);
            return 0;
        }
        kill_left_over(cgroups);
        remove_cgroups(cgroups);
        Result r;
        r.isolation = isolation_name(isolation);
        r.message = std::string("the keeper of the run of ") + o.argv[0] + " ended (" +
                    (WIFSIGNALED(status) ? "signal " : "exit code ") +
                    std::to_string(WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status)) + ")";
        write_result(r);
        return 0;
    }
}
