#include "options.h"

#include <cerrno>
#include <cstdlib>

namespace vrun {

const char* const USAGE =
    "usage: vrun [options] -- PROGRAM [ARGUMENTS...]\n"
    "\n"
    "Runs PROGRAM in a session and process group of its own under limits and prints\n"
    "the result. Every process of the run lives in a PID namespace of its own where\n"
    "the machine allows it, so that none outlives vrun, even when vrun is killed.\n"
    "Where it can, the run also gets /tmp and /dev/shm of its own (a mount namespace\n"
    "with a tmpfs on each, a little over the memory limit, gone at the end) and an IPC\n"
    "namespace (System V shared memory gone at the end); its CPU time is counted by\n"
    "a cgroup, else by an inherited task clock, else by samples of /proc.\n"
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
    "                   run together, with the shared memory it keeps outside them\n"
    "                   (files in /tmp and /dev/shm, memfds, System V segments;\n"
    "                   default none); the stack may grow as large\n"
    "  --output BYTES   size limit of standard output and of every other file the\n"
    "                   program writes (default 64 MiB)\n"
    "  --stderr-limit BYTES\n"
    "                   bytes of standard error kept in its file (default 1 MiB);\n"
    "                   the rest is read and dropped, never a limit of the run\n"
    "  --no-namespace   no namespace at all (PID, mount, IPC), as on a machine\n"
    "                   without them\n"
    "  --no-cgroup      no cgroup, as on a machine without one\n"
    "  --no-task-clock  no task clock, as on a machine without one\n"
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
    "  accounting=cgroup|task-clock|samples|none\n"
    "                   what counted the CPU time: a cgroup (every process of the\n"
    "                   run), a task clock every process inherits (every process\n"
    "                   of the run), or samples of /proc alone (a process whose\n"
    "                   parent ignores SIGCHLD counts only up to the last sample\n"
    "                   before its end); none: nothing was run\n"
    "  shmem=cgroup|files|none\n"
    "                   what counted the shared memory kept outside the processes:\n"
    "                   a memory cgroup (every shared page the run made), or files\n"
    "                   (the use of its own /tmp and /dev/shm, the memfds and tmpfs\n"
    "                   files its processes hold, its System V segments)\n"
    "  private=LIST|none\n"
    "                   what the run had of its own, of /tmp, /dev/shm and ipc\n"
    "                   (comma-separated): gone, with what it held, at its end\n"
    "  message=TEXT     for status=error\n"
    "vrun exits with 0 when it printed a result, with 2 on a bad command line.\n";

namespace {

bool parse_seconds(const std::string& text, const std::string& option, double& value, std::string& error) {
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text.c_str(), &end);
    if (errno || end == text.c_str() || *end || !(value > 0) || value > 1e6) {
        error = option + " needs a positive number of seconds, found '" + text + "'";
        return false;
    }
    return true;
}

bool parse_bytes(const std::string& text, const std::string& option, std::uint64_t& value, std::string& error) {
    char* end = nullptr;
    errno = 0;
    const unsigned long long parsed = std::strtoull(text.c_str(), &end, 10);
    // Below 2^62, so that a limit plus a margin never overflows.
    if (errno || end == text.c_str() || *end || text[0] == '-' || parsed == 0 || parsed >= (1ull << 62)) {
        error = option + " needs a positive number of bytes, found '" + text + "'";
        return false;
    }
    value = parsed;
    return true;
}

}  // namespace

Parsed parse_options(const std::vector<std::string>& args) {
    Parsed p;
    Options& o = p.options;
    std::size_t i = 0;
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--") {
            ++i;
            break;
        }
        if (a == "--help") {
            p.help = true;
            return p;
        }
        if (a == "--no-namespace" || a == "--no-cgroup" || a == "--no-task-clock") {
            (a == "--no-namespace" ? o.namespaces : a == "--no-cgroup" ? o.cgroups : o.task_clock) = false;
            continue;
        }
        if (a == "--ignore-sigpipe") {
            o.ignore_sigpipe = true;
            continue;
        }
        if (i + 1 >= args.size()) {
            p.error = "option " + a + " needs a value";
            return p;
        }
        const std::string& v = args[++i];
        bool ok = true;
        if (a == "--stdin") o.in = v;
        else if (a == "--stdout") o.out = v;
        else if (a == "--stderr") o.err = v;
        else if (a == "--cpu") ok = parse_seconds(v, a, o.cpu, p.error);
        else if (a == "--wall") ok = parse_seconds(v, a, o.wall, p.error);
        else if (a == "--memory") ok = parse_bytes(v, a, o.memory, p.error);
        else if (a == "--output") ok = parse_bytes(v, a, o.output, p.error);
        else if (a == "--stderr-limit") ok = parse_bytes(v, a, o.stderr_limit, p.error);
        else {
            p.error = "unknown option " + a;
            return p;
        }
        if (!ok) return p;
    }
    if (i >= args.size()) {
        p.error = "no program given after --";
        return p;
    }
    o.argv.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
    return p;
}

}  // namespace vrun
