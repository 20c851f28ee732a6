// What counts the CPU time and the shared memory of every process of a run,
// however the processes end: a cgroup of the run's own where the machine
// gives one, else a task clock every process of the run inherits.
//
// vrun makes the run's cgroups before anything else (it removes them after
// the keeper's end), the keeper moves the program's process into them before
// the program is exec'd, so that every process it starts is in them too.
// cgroup v2: a child of vrun's own cgroup gives cpu.stat and cgroup.kill (and
// memory.stat where the memory controller is delegated); cgroup v1: children
// of vrun's cgroups in the cpuacct and memory hierarchies. Each part is used
// only when its folder could be made and its file read: the rest falls back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace vrun {

// One line of /proc/self/mountinfo.
struct MountLine {
    std::string root, point, type, super_options;
};
std::optional<MountLine> parse_mountinfo_line(const std::string& line);

// The path of vrun's cgroup in a hierarchy, from /proc/self/cgroup: the v2
// line (controllers empty) for controller "", else the v1 line listing it.
std::optional<std::string> cgroup_path(const std::string& proc_self_cgroup, const std::string& controller);

// The folder of a cgroup path under a mount of its hierarchy (whose root may
// be a cgroup below the hierarchy's root); none when the path lies outside it.
std::optional<std::string> cgroup_folder(const MountLine& mount, const std::string& path);

// The number after "key " on a line of a flat-keyed file (cpu.stat, memory.stat).
std::optional<std::uint64_t> parse_keyed(const std::string& text, const char* key);

struct Cgroups {
    std::string cpu;              // folder whose CPU figure counts: v2 or v1 cpuacct
    bool cpu_v2 = false;
    std::string memory;           // folder whose memory.stat counts shared memory
    std::string kill;             // v2 folder with cgroup.kill
    std::string pids;             // folder whose pids.max bounds the run's processes (v2 or v1 pids)
    std::string limited;          // folder whose memory limit backs the keeper's up (v2 memory.max, v1 limit_in_bytes)
    bool limited_v2 = false;
    std::vector<std::string> made;   // every folder made, to remove at the end

    bool counts_cpu() const { return !cpu.empty(); }
    bool counts_memory() const { return !memory.empty(); }
};

// Makes the run's cgroups where the machine allows it (nothing on failure).
Cgroups make_cgroups();

// The box's limits on the run's cgroups (made with `pids`: a pids child
// too): at most `processes` processes and threads, and memory a margin over
// `memory` (0: none), so that the kernel backs the keeper's limit up where a
// peak comes between two samples. Folders that take no limit keep none.
void limit_cgroups(Cgroups& c, std::uint64_t memory, std::uint64_t processes);

// Whether the kernel killed a process of the run at the cgroup's memory limit.
bool cgroup_out_of_memory(const Cgroups& c);

// Moves a process into every cgroup of the run; a cgroup it cannot join is
// dropped, and with it what it would have counted.
void join_cgroups(Cgroups& c, pid_t pid);

// CPU time of every process that was in the cgroup, in seconds.
std::optional<double> cgroup_cpu(const Cgroups& c);

// Shared memory pages charged to the run's memory cgroup, in bytes.
std::optional<std::uint64_t> cgroup_shmem(const Cgroups& c);

// Kills every process in the run's v2 cgroup (false without one).
bool kill_cgroup(const Cgroups& c);

// Removes the run's cgroups (once no process is left in them).
void remove_cgroups(const Cgroups& c);

// A task clock on a process that every process it starts afterwards
// inherits: read, it gives the CPU time of the process and of all its
// descendants, ended or alive, reaped or not. -1 where the kernel refuses it.
int open_task_clock(pid_t pid);
std::optional<double> read_task_clock(int fd);

}  // namespace vrun
