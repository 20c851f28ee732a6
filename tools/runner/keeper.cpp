#include "keeper.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include "clock.h"
#include "verdict.h"
#include "procfs.h"
#include "program.h"
#include "seccomp_filter.h"
#include "shmem.h"
#include "signals.h"

namespace vrun {

// kill(-1) reaches only the run when the keeper is the first process of its namespace.
bool Keeper::own_namespace() const { return isolation_ != Isolation::none && getpid() == 1; }

// The program's pid in the namespace is the keeper's pid on the machine, which
// no other live process has: runs at once never share a pid, so programs that
// name files after their pid (as the JVM does in /tmp) never meet.
void Keeper::number_the_program() const {
    const int fd = open("/proc/sys/kernel/ns_last_pid", O_WRONLY | O_CLOEXEC);
    if (fd < 0) return;
    const std::string last = std::to_string(self_ - 1);
    const ssize_t ignored = write(fd, last.data(), last.size());
    (void)ignored;   // without it the program is pid 2
    close(fd);
}

// What every result of this run says, whatever happened.
Result Keeper::base() const {
    Result r;
    r.isolation = isolation_name(isolation_);
    r.accounting = cgroups_.counts_cpu() ? "cgroup" : task_clock_ >= 0 ? "task-clock" : "samples";
    r.shmem = cgroups_.counts_memory() ? "cgroup" : "files";
    r.private_parts = own_.names();
    r.box = box_parts_;
    // What bounds the box beside the keeper: the cgroups' own limits.
    if (!r.box.empty() && !cgroups_.pids.empty()) r.box += ",pids-cgroup";
    if (!r.box.empty() && !cgroups_.limited.empty()) r.box += ",memory-cgroup";
    return r;
}

// With --box and a store: the box's user, its store's folders, the program
// shown read-only at its own path. False when a box was asked for and cannot be had.
bool Keeper::prepare_box() {
    if (!o_.box || own_.store.empty() || isolation_ == Isolation::none) return !o_.box;
    boxed_ = o_;
    const std::string program = o_.argv[0];
    if (program.find('/') != std::string::npos) {
        // Named by a path: shown at that path made absolute (the box's working folder is another).
        char cwd[4096];
        const std::string absolute = program[0] == '/' ? program : std::string(getcwd(cwd, sizeof cwd) ? cwd : "") + "/" + program;
        boxed_.argv[0] = absolute;
        // A program of the system (/usr) is in the box already.
        if (existing_real_path(absolute, "/").rfind("/usr/", 0) != 0)
            boxed_.shown.insert(boxed_.shown.begin(), Shown{absolute, absolute, Shown::read_only});
    }
    box_.user = box_user(self_);
    if (!prepare_store(own_.store, boxed_, box_.user)) return false;
    box_.store = own_.store;
    // The box's own files are no memory of the run.
    for (PrivateDir& d : own_.dirs) d.base = used_bytes(d.fd);
    return true;
}

Result Keeper::error(const char* step) const {
    Result r = base();
    r.accounting = "none";
    r.shmem = "none";
    r.message = std::string("cannot watch ") + o_.argv[0] + " (" + step + "): " + std::strerror(errno);
    return r;
}

bool Keeper::open_stderr() {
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

// The program's process has its session and waits: from here on its cgroups
// or its task clock count every process of the run.
void Keeper::count_from_here(int ready_fd, int go_fd) {
    char word[64] = {0};
    ssize_t n;
    while ((n = read(ready_fd, word, sizeof word - 1)) < 0 && errno == EINTR) {
    }
    close(ready_fd);
    if (n > 0) {
        before_counted_ = std::strtod(word, nullptr);
        if (!cgroups_.made.empty()) join_cgroups(cgroups_, program_);
        if (!cgroups_.counts_cpu() && o_.task_clock) task_clock_ = open_task_clock(program_);
        const ssize_t sent = write(go_fd, "g", 1);
        (void)sent;   // a program gone already is reaped in the watch
    }
    close(go_fd);
}

// Reaps one process that ended (waiting for one when `block`); false
// when there is none. The program's end is noted.
bool Keeper::reap_one(bool block) {
    int s = 0;
    rusage r{};
    pid_t pid;
    while ((pid = wait4(-1, &s, block ? 0 : WNOHANG, &r)) < 0 && errno == EINTR) {
    }
    if (pid <= 0) return false;
    usage_.cpu += seconds(r.ru_utime) + seconds(r.ru_stime);
    usage_.peak = std::max(usage_.peak, static_cast<std::uint64_t>(r.ru_maxrss) << 10);
    if (pid == program_ && !reaped_) {
        status_ = s;
        reaped_ = true;
        ended_ = now();
    }
    return true;
}

// The CPU time of the whole run by its cgroup or its task clock (0 without).
double Keeper::counted_cpu() const {
    if (const auto c = cgroup_cpu(cgroups_)) return before_counted_ + *c;
    if (const auto c = read_task_clock(task_clock_)) return before_counted_ + *c;
    return 0;
}

// One look at the live processes of the run: CPU time and memory.
void Keeper::sample(Memory& memory) {
    const std::vector<long> run = descendants(self_, children_lists_);
    double cpu = 0;
    for (long pid : run) {
        ProcStat st;
        if (read_stat(pid, st)) cpu += st.cpu;
    }
    cpu_ = std::max({cpu_, usage_.cpu + cpu, counted_cpu()});
    sum_peak_ = std::max(sum_peak_, memory.sample(run));
}

// "interrupted" for SIGINT, SIGTERM or SIGHUP, "halted" for SIGURG, from
// vrun or the kernel, never from a process of the run; "" for none.
std::string Keeper::stop_request() {
    signalfd_siginfo info{};
    std::string stop;
    while (read(signals_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        const pid_t from = static_cast<pid_t>(info.ssi_pid);
        const int signo = static_cast<int>(info.ssi_signo);
        if (from != 0 && from != parent_) continue;
        if (is_stop_signal(signo)) stop = "interrupted";
        else if (is_halt_signal(signo) && stop.empty()) stop = "halted";
    }
    return stop;
}

void Keeper::watch(Memory& memory) {
    long delay_us = 500;
    // The first look once the program has had a moment: a program that ends
    // within it is measured by the kernel's totals at its end alone.
    double next_sample = now() + static_cast<double>(delay_us) * 1e-6;
    while (!reaped_) {
        while (reap_one(false)) {
        }
        if (reaped_) break;
        if (now() >= next_sample) {
            sample(memory);
            stopped_ = limit_reached(o_, Figures{cpu_, now() - start_, sum_peak_, file_size(o_.out)});
            if (!stopped_.empty()) break;
            next_sample = now() + static_cast<double>(delay_us) * 1e-6;
            delay_us = std::min(delay_us * 2, 10000L);
        }
        pollfd waits[2] = {{signals_, POLLIN, 0}, {err_.pipe_fd, POLLIN, 0}};
        const double left = std::max(0.0, next_sample - now());
        const timespec wait{0, static_cast<long>(left * 1e9)};
        ppoll(waits, err_.pipe_fd >= 0 ? 2 : 1, &wait, nullptr);
        if (waits[0].revents & POLLIN) {
            if (std::string stop = stop_request(); !stop.empty()) {
                stopped_ = stop;
                break;
            }
        }
        if (waits[1].revents) err_.drain(false);
    }
}

// Kills every process of the run and reaps them all: the whole namespace,
// or the run's cgroup, the program's group and every descendant of the keeper.
void Keeper::end_run() {
    do {
        if (own_namespace()) {
            kill(-1, SIGKILL);   // every process of the namespace but its first
        } else {
            kill_cgroup(cgroups_);
            // By pid too: the program may not have made its group yet.
            kill(-program_, SIGKILL);
            kill(program_, SIGKILL);
            for (long pid : descendants(self_, children_lists_)) kill(static_cast<pid_t>(pid), SIGKILL);
        }
    } while (reap_one(true));   // until ECHILD: nothing left
    err_.drain(true);
}

Result Keeper::finish(int report_fd, Memory& memory) {
    Result r = base();
    r.wall = ended_ - start_;
    // A start failure reported by the program's process before exec.
    char failure[256] = {0};
    const ssize_t got = read(report_fd, failure, sizeof failure - 1);
    close(report_fd);
    if (got > 0) {
        int code = 0;
        int used = 0;
        std::sscanf(failure, "%d %n", &code, &used);
        r.message = std::string("cannot start ") + o_.argv[0] + " (" + (failure + used) + "): " + std::strerror(code);
        r.accounting = "none";
        r.shmem = "none";
        return r;
    }
    r.exit_code = exit_code_of(status_);
    // The kernel's totals at exit have the last word over the samples, unless
    // the samples saw more (a child nobody waited for); the cgroup or the task
    // clock, read once every process has ended, over both.
    r.cpu = std::max({usage_.cpu, cpu_, counted_cpu()});
    // What the run left in its own folders counts as memory it held.
    r.memory_bytes = std::max({usage_.peak, sum_peak_, memory.outside()});
    r.output_bytes = file_size(o_.out);
    r.status = final_status(o_, stopped_, r.exit_code, Figures{r.cpu, r.wall, r.memory_bytes, r.output_bytes});
    r.has_ended = true;
    r.ended = ended_;
    r.stderr_bytes = err_.total;
    r.stderr_truncated = err_.total > err_.limit;
    return r;
}

void Keeper::read_box_parts(int fd) {
    char text[256] = {0};
    const ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    if (n > 0) box_parts_.assign(text, static_cast<std::size_t>(n));
}

Result Keeper::run() {
    self_ = proc_pid();
    children_lists_ = have_children_lists(self_);
    const sigset_t handled = handled_signals();
    signals_ = signalfd(-1, &handled, SFD_CLOEXEC | SFD_NONBLOCK);
    if (signals_ < 0) return error("signalfd");
    if (!open_stderr()) return error("create the standard error file");
    own_ = make_private(o_);
    // A box asked for and not had runs unboxed: box=none says so (the tool decides what that allows).
    if (!prepare_box()) box_ = BoxStart{};
    const Options& o = box_.store.empty() ? o_ : boxed_;
    int report[2], ready[2], go[2], parts[2], filter[2];
    if (pipe2(report, O_CLOEXEC) != 0 || pipe2(ready, O_CLOEXEC) != 0 || pipe2(go, O_CLOEXEC) != 0 ||
        pipe2(parts, O_CLOEXEC) != 0 || pipe2(filter, O_CLOEXEC) != 0)
        return error("pipe");
    // The files vrun hands the run are never counted as its memory.
    std::set<FileId> handed;
    for (const std::string* path : {&o_.in, &o_.out}) {
        struct stat st {};
        if (stat(path->c_str(), &st) == 0)
            handed.insert(FileId{major(st.st_dev), minor(st.st_dev), static_cast<std::uint64_t>(st.st_ino)});
    }
    const pid_t keeper = getpid();
    if (own_namespace()) number_the_program();
    start_ = now();
    program_ = fork();
    if (program_ < 0) return error("fork");
    if (program_ == 0) {
        close(report[0]);
        close(ready[0]);
        close(go[1]);
        close(parts[0]);
        close(filter[1]);
        start_program(o, StartPipes{report[1], ready[1], go[0], err_write_, parts[1], filter[0]}, keeper, box_);
    }
    close(report[1]);
    close(ready[1]);
    close(go[0]);
    close(parts[1]);
    close(filter[0]);
    // The filter compiled here, after the fork: none of its memory is the program's.
    if (!box_.store.empty()) export_seccomp(filter[1]);
    close(filter[1]);
    // No process of the box may read the keeper's memory, files or command
    // line through /proc (the program's process, forked before, stays dumpable).
    if (!box_.store.empty()) prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    if (err_write_ >= 0) close(err_write_);
    count_from_here(ready[0], go[1]);
    Memory memory(cgroups_, own_, std::move(handed));
    watch(memory);
    end_run();
    // A peak between two samples that the kernel stopped at the cgroup's bound.
    if (stopped_.empty() && cgroup_out_of_memory(cgroups_)) stopped_ = "memory";
    read_box_parts(parts[0]);
    Result r = finish(report[0], memory);
    if (!box_.store.empty()) {
        r.written = overlay_written(box_.store);
        give_back(boxed_, box_.user);
    }
    return r;
}

}  // namespace vrun
