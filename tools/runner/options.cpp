/*
 * Turns the words of a command line into an Options value and holds the help text that describes
 * them. parse_options walks the words from left to right until "--" and gives numbers, lists and
 * shown paths to a small parser for their form; what follows "--" becomes argv. A parser that
 * refuses its value writes a message and returns false, which ends the walk at that option, so a
 * failed parse leaves the options partly filled. argv is filled last: it is empty when help, error
 * or hold_net is set, so a caller looks at those first. Paths are judged by their text alone.
 */
#include "options.h"

#include <cerrno>
#include <algorithm>
#include <cstdlib>

namespace vrun {

// The extern declaration in options.h gives this constant external linkage; a const at namespace
// scope is otherwise local to its own source file. The defaults in the text are typed by hand: 64
// MiB, 1 MiB and the two 512 have to follow the DEFAULT_ constants in options.h when those change.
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
    "  --box            the program runs in a box: a root of its own with /usr, a\n"
    "                   minimal /etc and /dev read-only, a fresh /proc, its own\n"
    "                   /tmp, /dev/shm and working folder (one tmpfs, counted as\n"
    "                   its memory), no network but loopback, its own IPC and UTS\n"
    "                   namespaces, the environment PATH, HOME, TMPDIR, LANG alone,\n"
    "                   no descriptor beyond 0-2, no capabilities, no_new_privs, a\n"
    "                   seccomp filter; as root a user id of the run's own. The\n"
    "                   program itself is shown read-only at its path. Needs the\n"
    "                   namespaces: without them box=none and no box\n"
    "  --ro PATH[=AT]   in a box, the file or folder PATH shown read-only at AT\n"
    "                   (default: at PATH)\n"
    "  --rw PATH[=AT]   in a box, PATH shown writable at AT (as root, the run's user\n"
    "                   owns PATH during the run, vrun's user the whole tree after)\n"
    "  --overlay DIR    in a box, the folder DIR shown at its path with writes going\n"
    "                   to the box (DIR never changes; written=1 says it was written)\n"
    "  --cwd DIR        the working folder (default: in a box a fresh empty /work,\n"
    "                   else vrun's)\n"
    "  --processes N    in a box, processes and threads of the run at once (512)\n"
    "  --files N        in a box, open files of each process (512)\n"
    "  --cores LIST     the processors the run may use, numbers separated by\n"
    "                   commas (CPU affinity; default: those of vrun)\n"
    "  --net FILE       in a box, join the network namespace FILE names (a\n"
    "                   holder's /proc/PID/ns/net) instead of making one; it must\n"
    "                   hold loopback alone; where it cannot be joined (not root)\n"
    "                   the box makes its own\n"
    "  --hold-net       run nothing: make a network namespace of loopback alone,\n"
    "                   print \"ready\" and keep it until standard input ends (for\n"
    "                   --net of runs one after another; never two runs at once)\n"
    "\n"
    "Result, one key=value line each, on standard output:\n"
    "  status=ok|exit|signal|cpu|wall|memory|output|interrupted|halted|error\n"
    "      ok: exit code 0; exit: another exit code; signal: killed by a signal\n"
    "      it did not get from vrun; cpu, wall, memory, output: stopped by that\n"
    "      limit; interrupted: vrun got SIGINT, SIGTERM or SIGHUP; halted: vrun\n"
    "      got SIGURG (the run's outcome was decided elsewhere); error: the\n"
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
    "  box=none|LIST    what the box held (--box): mount, proc, net, uts, ipc, pid,\n"
    "                   own-user (as root: ids of the run's own) or same-user\n"
    "                   (vrun's ids in a user namespace), seccomp\n"
    "  written=0|1      files were written into an overlaid folder (--overlay)\n"
    "  message=TEXT     for status=error\n"
    "vrun exits with 0 when it printed a result, with 2 on a bad command line.\n";

namespace {

// strtod leaves end where the number stops, and the whole word has to be used up: "2.5" and "1e3"
// pass, "2.5s" and "" do not. Zero is refused, as a limit has to lie above it; no limit is the
// negative default. value is written even when the word is refused.
bool parse_seconds(const std::string& text, const std::string& option, double& value, std::string& error) {
    char* end = nullptr;
    // strtod sets errno on a range error but never clears it, so a value left by an earlier call
    // would refuse a good number.
    errno = 0;
    value = std::strtod(text.c_str(), &end);
    // Written as !(value > 0) so that "nan" is refused too, as its comparisons are false; "inf"
    // fails the upper bound.
    if (errno || end == text.c_str() || *end || !(value > 0) || value > 1e6) {
        error = option + " needs a positive number of seconds, found '" + text + "'";
        return false;
    }
    return true;
}

// Also reads the counts of --processes and --files. Zero is refused because Options::memory uses 0
// for no limit. Unlike parse_seconds, this leaves value as it was when the word is refused.
bool parse_bytes(const std::string& text, const std::string& option, std::uint64_t& value, std::string& error) {
    char* end = nullptr;
    errno = 0;
    // strtoull accepts a minus sign and wraps the result, so "-1" would read as 2^64 - 1; the test
    // of the first character refuses it by its sign. Base 10 reads "010" as ten and stops "0x10"
    // at the x, which then fails the test of *end.
    const unsigned long long parsed = std::strtoull(text.c_str(), &end, 10);
    // Below 2^62, so that a limit plus a margin never overflows.
    if (errno || end == text.c_str() || *end || text[0] == '-' || parsed == 0 || parsed >= (1ull << 62)) {
        error = option + " needs a positive number of bytes, found '" + text + "'";
        return false;
    }
    value = parsed;
    return true;
}

// PATH[=AT]: both absolute, AT never /.
bool parse_shown(const std::string& text, const std::string& option, std::vector<Shown>& shown, std::string& error) {
    Shown s;
    // parse_options passes only these three option names, so the last case is --overlay.
    s.kind = option == "--ro" ? Shown::read_only : option == "--rw" ? Shown::writable : Shown::overlay;
    // --overlay takes no =AT, so an '=' there belongs to the folder's name. For the other two the
    // last '=' divides the word, which lets the source hold one: "/a=b=/c" shows /a=b at /c.
    const std::size_t eq = s.kind == Shown::overlay ? std::string::npos : text.rfind('=');
    s.source = text.substr(0, eq);
    // With eq at npos the substr above took the whole word, and the target is the same path.
    // "/data/in=/in/" gives the source /data/in and, once the final slash is dropped, the target
    // /in. A lone "/" keeps its slash and then fails the length test.
    s.target = eq == std::string::npos ? s.source : text.substr(eq + 1);
    while (s.target.size() > 1 && s.target.back() == '/') s.target.pop_back();
    // The slash added to the target lets a last component match as well: "/a/.." is searched as
    // "/a/../" and refused, while "/a/..b" passes.
    if (s.source.empty() || s.source[0] != '/' || s.target.size() < 2 || s.target[0] != '/' ||
        (s.target + "/").find("/../") != std::string::npos || (s.target + "/").find("/./") != std::string::npos) {
        error = option + " needs an absolute path (and an absolute place in the box after '='), found '" + text + "'";
        return false;
    }
    // Repeated options add up, and the three kinds share one list in the order of the command
    // line.
    shown.push_back(s);
    return true;
}

// N[,M...]: processor numbers, each below CPU_SETSIZE (1024).
bool parse_cores(const std::string& text, std::vector<int>& cores, std::string& error) {
    std::size_t at = 0;
    cores.clear();
    // The loop also runs with at equal to the size: after a trailing comma that round finds an
    // empty word and refuses it. So "1,", "1,,2" and an empty list are all errors.
    while (at <= text.size()) {
        // find gives npos for the last word, and min turns that into the end of the text. In
        // "0,12" comma is 1 and then 4, and at goes 0, 2, 5, which ends the loop.
        const std::size_t comma = std::min(text.find(',', at), text.size());
        const std::string word = text.substr(at, comma - at);
        char* end = nullptr;
        errno = 0;
        // An empty word or a leading minus becomes -1 without a call of strtol, and end then stays
        // null.
        const long core = word.empty() || word[0] == '-' ? -1 : std::strtol(word.c_str(), &end, 10);
        // core < 0 has to be tested before *end, since it is what keeps the null end from being
        // read. The upper bound keeps each number inside the cpu_set_t that start_program fills.
        if (core < 0 || errno || *end || core >= 1024) {
            error = "--cores needs processor numbers from 0 to 1023 separated by commas, found '" + text + "'";
            return false;
        }
        // A number given twice is kept twice; setting the same bit again in start_program changes
        // nothing.
        cores.push_back(static_cast<int>(core));
        at = comma + 1;
    }
    return true;
}

}  // namespace

// When an option with one value is repeated, the last one counts, and a second --cores replaces
// the first list. The program has to come after "--": without it, its name is read as an option
// and ends in an error.
Parsed parse_options(const std::vector<std::string>& args) {
    Parsed p;
    Options& o = p.options;
    std::size_t i = 0;
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Steps past the separator so that i stands on the program's name. Later words, even a
        // second "--", belong to the program.
        if (a == "--") {
            ++i;
            break;
        }
        if (a == "--help") {
            p.help = true;
            return p;
        }
        // The three members are all bool, so the nested conditional yields the chosen member
        // itself and the assignment changes it. The flags below work the same way.
        if (a == "--no-namespace" || a == "--no-cgroup" || a == "--no-task-clock") {
            (a == "--no-namespace" ? o.namespaces : a == "--no-cgroup" ? o.cgroups : o.task_clock) = false;
            continue;
        }
        if (a == "--ignore-sigpipe" || a == "--box") {
            (a == "--box" ? o.box : o.ignore_sigpipe) = true;
            continue;
        }
        // Returns at once, as a holder runs no program: no "--" is asked for, and the words after
        // this one are not read.
        if (a == "--hold-net") {
            o.hold_net = true;
            return p;
        }
        // Options from here on take a value. A new flag without one has to be handled above this
        // test, or it would swallow the next word.
        if (i + 1 >= args.size()) {
            p.error = "option " + a + " needs a value";
            return p;
        }
        // The next word is the value whatever it looks like: in "--stdin -- prog" the file name is
        // "--".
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
        else if (a == "--processes") ok = parse_bytes(v, a, o.processes, p.error);
        else if (a == "--files") ok = parse_bytes(v, a, o.files, p.error);
        else if (a == "--cores") ok = parse_cores(v, o.cores, p.error);
        else if (a == "--net") {
            ok = !v.empty() && v[0] == '/';
            if (ok) o.net = v;
            else p.error = "--net needs an absolute path, found '" + v + "'";
        }
        else if (a == "--ro" || a == "--rw" || a == "--overlay") ok = parse_shown(v, a, o.shown, p.error);
        else if (a == "--cwd") {
            // An empty value has to be refused, because an empty cwd means that the option was not
            // given.
            ok = !v.empty() && v[0] == '/';
            if (ok) o.cwd = v;
            else p.error = "--cwd needs an absolute path, found '" + v + "'";
        }
        else {
            p.error = "unknown option " + a;
            return p;
        }
        // Whoever set ok to false has already written p.error.
        if (!ok) return p;
    }
    // i equals the size both when "--" is missing and when it is the last word. A parse that gets
    // past this test has at least one word for argv, which start_program needs for argv[0].
    if (i >= args.size()) {
        p.error = "no program given after --";
        return p;
    }
    o.argv.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
    return p;
}

}  // namespace vrun
