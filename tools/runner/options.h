// vrun's command line: the options of a run, parsed without side effects.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vrun {

extern const char* const USAGE;

inline constexpr std::uint64_t DEFAULT_OUTPUT_LIMIT = 64ull << 20;
inline constexpr std::uint64_t DEFAULT_STDERR_LIMIT = 1ull << 20;

// A file or folder of the machine shown in the box (--ro, --rw, --overlay).
struct Shown {
    enum Kind { read_only, writable, overlay };
    std::string source, target;   // the machine's path, and where the box shows it
    Kind kind = read_only;
};

inline constexpr std::uint64_t DEFAULT_BOX_PROCESSES = 512;
inline constexpr std::uint64_t DEFAULT_BOX_FILES = 512;

struct Options {
    std::string in = "/dev/null", out = "/dev/null", err = "/dev/null";
    double cpu = -1, wall = -1;              // negative: no limit
    std::uint64_t memory = 0;                // 0: no limit
    std::uint64_t output = DEFAULT_OUTPUT_LIMIT;
    std::uint64_t stderr_limit = DEFAULT_STDERR_LIMIT;
    bool namespaces = true;                  // --no-namespace: none at all
    bool cgroups = true;                     // --no-cgroup
    bool task_clock = true;                  // --no-task-clock
    bool ignore_sigpipe = false;             // --ignore-sigpipe: SIGPIPE ignored across exec
    bool box = false;                        // --box: the program runs in a box (box.h)
    std::vector<Shown> shown;                // what the box shows of the machine
    std::string cwd;                         // --cwd: the working folder in the box ("": a fresh one)
    std::uint64_t processes = DEFAULT_BOX_PROCESSES;   // --processes: in a box, processes and threads at once
    std::uint64_t files = DEFAULT_BOX_FILES;           // --files: in a box, open files per process
    std::vector<int> cores;                  // --cores: the processors the run may use (empty: any)
    std::string net;                         // --net: in a box, a held network namespace to join ("": a new one)
    bool hold_net = false;                   // --hold-net: hold a network namespace (box.h), run nothing
    std::vector<std::string> argv;           // program and arguments
};

struct Parsed {
    Options options;
    bool help = false;        // --help: print USAGE, exit 0
    std::string error;        // a bad command line: print it and USAGE, exit 2
};

// Parses the arguments after vrun's own name.
Parsed parse_options(const std::vector<std::string>& args);

}  // namespace vrun
