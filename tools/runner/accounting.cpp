/*
 * Turns the text of /proc/self/cgroup and /proc/self/mountinfo into folder paths, makes a child
 * cgroup in each hierarchy that helps, and reads the counters kept there. A Cgroups value carries
 * the state from call to call: an empty path means that part is not available, and made lists what
 * remove_cgroups has to delete. The order matters: make_cgroups, then limit_cgroups, which may add
 * a pids folder, then join_cgroups, which enters only the folders listed by then. The figures must
 * be read before remove_cgroups takes the folders away. The task clock at the end uses no cgroup
 * and stands on its own.
 */
#include "accounting.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <csignal>

#include <dirent.h>
#include <fcntl.h>
#include <linux/perf_event.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "procfs.h"

namespace vrun {

namespace {

// Gives at least one part, and keeps empty ones: "a,,b" becomes "a", "", "b", and a text ending in
// a newline yields an empty last line, which the parsers here pass over.
std::vector<std::string> split(const std::string& text, char by) {
    std::vector<std::string> parts;
    std::size_t at = 0;
    for (;;) {
        const std::size_t end = text.find(by, at);
        parts.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) return parts;
        at = end + 1;
    }
}

// mountinfo escapes blanks and backslashes as \ooo.
std::string unescape(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Three more characters must follow the backslash: "\040" becomes character 32, a blank. A
        // backslash without three octal digits after it is copied as it stands.
        if (s[i] == '\\' && i + 3 < s.size()) {
            const std::string digits = s.substr(i + 1, 3);
            if (digits.find_first_not_of("01234567") == std::string::npos) {
                out += static_cast<char>(std::stoi(digits, nullptr, 8));
                i += 3;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

// Without O_CREAT a missing control file is a failure, so callers also learn from the result
// whether the cgroup has that control. A value the kernel rejects makes the write fail and gives
// false too.
bool write_file(const std::string& path, const std::string& text) {
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return ok;
}

// A file that cannot be read looks the same as an empty one; parse_keyed then finds no key in it.
std::string read_file(const std::string& path) {
    std::string text;
    return read_small(path.c_str(), text) ? text : std::string();
}

// Removes the folders of runs whose vrun is gone (killed outright before it
// could remove them): vrun-<pid>-<n> with no live process <pid>. A folder
// that still holds a process stays (rmdir refuses it); a run whose folder
// went before it joined it falls back as on a machine without cgroups.
void remove_stale(const std::string& parent) {
    DIR* folder = opendir(parent.c_str());
    if (!folder) return;
    while (dirent* e = readdir(folder)) {
        long pid = 0;
        unsigned long n = 0;
        char tail = 0;
        // Exactly 2 means nothing follows the hex number: "vrun-12-a" matches, "vrun-12-a.x" fills
        // tail as well and is skipped. A pid of 0 or less must not reach kill, where it would
        // stand for a group of processes.
        if (std::sscanf(e->d_name, "vrun-%ld-%lx%c", &pid, &n, &tail) != 2 || pid <= 0) continue;
        // Signal 0 only asks whether the process exists. Only ESRCH proves it gone; EPERM means it
        // is alive under another user, so its folder stays.
        if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        rmdir((parent + "/" + e->d_name).c_str());
    }
    closedir(folder);
}

// A fresh child folder of `parent`, or "".
std::string make_child(const std::string& parent) {
    remove_stale(parent);
    for (int attempt = 0; attempt < 16; ++attempt) {
        timespec t{};
        clock_gettime(CLOCK_REALTIME, &t);
        char name[64];
        // The attempt number changes the low bits of the nanoseconds, so each retry after EEXIST
        // uses a different name. Any other error would not depend on the name, so the loop ends
        // there. The format must stay in step with the pattern in remove_stale.
        std::snprintf(name, sizeof name, "/vrun-%ld-%lx", static_cast<long>(getpid()),
                      static_cast<unsigned long>(t.tv_nsec) ^ static_cast<unsigned long>(attempt));
        const std::string folder = parent + name;
        if (mkdir(folder.c_str(), 0755) == 0) return folder;
        if (errno != EEXIST) return "";
    }
    return "";
}

}  // namespace

std::optional<MountLine> parse_mountinfo_line(const std::string& line) {
    // id parent major:minor root point options [optional fields...] - type source super-options
    const std::vector<std::string> f = split(line, ' ');
    std::size_t dash = 0;
    // The number of optional fields varies, so the dash is searched for from field 6 on, and 0 can
    // mean "not found". In "36 35 0:30 / /mnt rw shared:9 - cgroup2 none rw" it is field 7, the
    // type is field 8 and the super options are field 10.
    for (std::size_t i = 6; i < f.size(); ++i)
        if (f[i] == "-") {
            dash = i;
            break;
        }
    if (dash == 0 || dash + 2 >= f.size()) return std::nullopt;
    MountLine m;
    m.root = unescape(f[3]);
    m.point = unescape(f[4]);
    m.type = f[dash + 1];
    m.super_options = dash + 3 < f.size() ? f[dash + 3] : "";
    return m;
}

std::optional<std::string> cgroup_path(const std::string& text, const std::string& controller) {
    for (const std::string& line : split(text, '\n')) {
        // id:controllers:path
        const std::size_t a = line.find(':');
        // Only the first two colons separate fields, so a path holding a colon stays whole.
        const std::size_t b = a == std::string::npos ? a : line.find(':', a + 1);
        if (b == std::string::npos) continue;
        const std::string list = line.substr(a + 1, b - a - 1);
        const std::string path = line.substr(b + 1);
        // Controllers are compared as whole list entries: "4:cpu,cpuacct:/a" gives "/a" for
        // "cpuacct", but "cpu" would not match a line listing "cpuacct" alone. The v2 line has the
        // form "0::/a".
        if (controller.empty() ? (line.compare(0, a, "0") == 0 && list.empty()) : [&] {
                for (const std::string& c : split(list, ','))
                    if (c == controller) return true;
                return false;
            }())
            return path;
    }
    return std::nullopt;
}

std::optional<std::string> cgroup_folder(const MountLine& mount, const std::string& path) {
    if (path.empty() || path[0] != '/') return std::nullopt;
    std::string below = path;
    if (mount.root != "/") {
        // The slash in the comparison keeps siblings out: with root "/a" and point "/mnt", path
        // "/a/b" gives "/mnt/b", while "/ab" is refused.
        if (path != mount.root && path.compare(0, mount.root.size() + 1, mount.root + "/") != 0) return std::nullopt;
        below = path.substr(mount.root.size());
    }
    // make_child appends a name that starts with a slash, so the result must not end in one here.
    if (below == "/") below = "";
    return mount.point + below;
}

std::optional<std::uint64_t> parse_keyed(const std::string& text, const char* key) {
    // The blank belongs to the prefix, so that "shmem" does not match a line such as "shmem_thp
    // 0".
    const std::string prefix = std::string(key) + " ";
    for (const std::string& line : split(text, '\n'))
        if (line.compare(0, prefix.size(), prefix) == 0) {
            char* end = nullptr;
            // strtoull reports overflow only through errno and does not clear it on success, so an
            // old error would otherwise be taken for a new one.
            errno = 0;
            const unsigned long long v = std::strtoull(line.c_str() + prefix.size(), &end, 10);
            if (errno || end == line.c_str() + prefix.size()) return std::nullopt;
            return static_cast<std::uint64_t>(v);
        }
    return std::nullopt;
}

Cgroups make_cgroups() {
    Cgroups c;
    const std::string own = read_file("/proc/self/cgroup");
    std::string v2_mount, cpuacct_mount, memory_mount;
    std::optional<MountLine> v2, cpuacct, memory;
    for (const std::string& line : split(read_file("/proc/self/mountinfo"), '\n')) {
        const auto m = parse_mountinfo_line(line);
        if (!m) continue;
        if (m->type == "cgroup2" && !v2) v2 = m;
        if (m->type == "cgroup") {
            for (const std::string& option : split(m->super_options, ',')) {
                if (option == "cpuacct" && !cpuacct) cpuacct = m;
                if (option == "memory" && !memory) memory = m;
            }
        }
    }
    // Each folder goes into c.made as soon as it exists, so that it is either kept for
    // remove_cgroups or removed at the end of make_cgroups.
    auto child_of = [&](const std::optional<MountLine>& mount, const std::string& controller) -> std::string {
        if (!mount) return "";
        const auto path = cgroup_path(own, controller);
        const auto parent = path ? cgroup_folder(*mount, *path) : std::nullopt;
        if (!parent) return "";
        const std::string folder = make_child(*parent);
        if (!folder.empty()) c.made.push_back(folder);
        return folder;
    };
    const std::string unified = child_of(v2, "");
    if (!unified.empty()) {
        // A controller's files appear in the child only where the controller is enabled for it, so
        // a readable key is the test for using the folder. The v1 hierarchies below are tried only
        // for the parts v2 left empty.
        if (parse_keyed(read_file(unified + "/cpu.stat"), "usage_usec")) {
            c.cpu = unified;
            c.cpu_v2 = true;
        }
        if (parse_keyed(read_file(unified + "/memory.stat"), "shmem")) c.memory = unified;
        if (access((unified + "/cgroup.kill").c_str(), W_OK) == 0) c.kill = unified;
    }
    if (c.cpu.empty()) {
        const std::string folder = child_of(cpuacct, "cpuacct");
        if (!folder.empty() && !read_file(folder + "/cpuacct.usage").empty()) c.cpu = folder;
    }
    if (c.memory.empty()) {
        const std::string folder = child_of(memory, "memory");
        if (!folder.empty() && parse_keyed(read_file(folder + "/memory.stat"), "shmem")) c.memory = folder;
    }
    // Folders that count nothing go at once.
    std::vector<std::string> used;
    for (const std::string& f : c.made) {
        if (f == c.cpu || f == c.memory || f == c.kill) used.push_back(f);
        else rmdir(f.c_str());
    }
    c.made = used;
    return c;
}

void limit_cgroups(Cgroups& c, std::uint64_t memory, std::uint64_t processes) {
    const std::string count = std::to_string(processes);
    // v2: the run's child where the controllers are delegated; else v1's hierarchies.
    for (const std::string& f : c.made) {
        // The first folder that accepts the number is used, and the write itself is the test.
        if (c.pids.empty() && write_file(f + "/pids.max", count)) c.pids = f;
        // Only tests that the limit can be written; the value follows at the end, by one path for
        // v1 and v2.
        if (memory && c.limited.empty() && access((f + "/memory.max").c_str(), W_OK) == 0) {
            c.limited = f;
            c.limited_v2 = true;
        }
    }
    if (c.pids.empty()) {
        std::string own = read_file("/proc/self/cgroup");
        for (const std::string& line : split(read_file("/proc/self/mountinfo"), '\n')) {
            const auto m = parse_mountinfo_line(line);
            if (!m || m->type != "cgroup") continue;
            bool has_pids = false;
            for (const std::string& option : split(m->super_options, ',')) has_pids = has_pids || option == "pids";
            const auto path = has_pids ? cgroup_path(own, "pids") : std::nullopt;
            const auto parent = path ? cgroup_folder(*m, *path) : std::nullopt;
            // This mount may show a part of the hierarchy that leaves out vrun's cgroup; another
            // pids mount may still show it.
            if (!parent) continue;
            const std::string folder = make_child(*parent);
            if (folder.empty()) break;
            c.made.push_back(folder);
            if (write_file(folder + "/pids.max", count)) c.pids = folder;
            else rmdir(folder.c_str()), c.made.pop_back();
            break;
        }
    }
    // The v1 file name does not exist in a v2 folder, so this takes c.memory only when it lies in
    // the v1 hierarchy.
    if (memory && c.limited.empty() && !c.memory.empty() &&
        access((c.memory + "/memory.limit_in_bytes").c_str(), W_OK) == 0)
        c.limited = c.memory;
    if (!memory || c.limited.empty()) return;
    // A quarter more and 64 MiB: the page cache the run reads and the kernel's own pages fit.
    const std::uint64_t bound = memory + std::max<std::uint64_t>(memory / 4, 64ull << 20);
    if (!write_file(c.limited + (c.limited_v2 ? "/memory.max" : "/memory.limit_in_bytes"), std::to_string(bound)))
        c.limited.clear();
}

bool cgroup_out_of_memory(const Cgroups& c) {
    if (c.limited.empty()) return false;
    const std::string text = read_file(c.limited + (c.limited_v2 ? "/memory.events" : "/memory.oom_control"));
    // Both files use this key, and the blank parse_keyed adds keeps it apart from v1's
    // "oom_kill_disable".
    const auto kills = parse_keyed(text, "oom_kill");
    return kills && *kills > 0;
}

void join_cgroups(Cgroups& c, pid_t pid) {
    const std::string text = std::to_string(pid);
    std::vector<std::string> joined;
    for (const std::string& f : c.made)
        if (write_file(f + "/cgroup.procs", text)) joined.push_back(f);
    // Paths in joined are never empty, so a part that was already empty stays so. c.made is left
    // whole: folders that could not be joined must still be removed.
    auto in = [&](const std::string& f) {
        for (const std::string& j : joined)
            if (j == f) return true;
        return false;
    };
    if (!in(c.cpu)) c.cpu.clear();
    if (!in(c.memory)) c.memory.clear();
    if (!in(c.kill)) c.kill.clear();
    if (!in(c.pids)) c.pids.clear();
    if (!in(c.limited)) c.limited.clear();
}

std::optional<double> cgroup_cpu(const Cgroups& c) {
    if (c.cpu.empty()) return std::nullopt;
    if (c.cpu_v2) {
        const auto usec = parse_keyed(read_file(c.cpu + "/cpu.stat"), "usage_usec");
        if (!usec) return std::nullopt;
        return static_cast<double>(*usec) * 1e-6;
    }
    // The v1 file holds one bare number in nanoseconds, with no key; a failed read gives "", where
    // strtoull does not advance, and so no figure.
    const std::string text = read_file(c.cpu + "/cpuacct.usage");
    char* end = nullptr;
    const unsigned long long ns = std::strtoull(text.c_str(), &end, 10);
    if (end == text.c_str()) return std::nullopt;
    return static_cast<double>(ns) * 1e-9;
}

std::optional<std::uint64_t> cgroup_shmem(const Cgroups& c) {
    if (c.memory.empty()) return std::nullopt;
    return parse_keyed(read_file(c.memory + "/memory.stat"), "shmem");
}

bool kill_cgroup(const Cgroups& c) {
    return !c.kill.empty() && write_file(c.kill + "/cgroup.kill", "1");
}

void remove_cgroups(const Cgroups& c) {
    for (const std::string& f : c.made) {
        // A process that was killed leaves its cgroup a moment after it is reaped.
        for (int attempt = 0; attempt < 100 && rmdir(f.c_str()) != 0 && errno == EBUSY; ++attempt) {
            const timespec pause{0, 10 * 1000 * 1000};
            nanosleep(&pause, nullptr);
        }
    }
}

int open_task_clock(pid_t pid) {
    perf_event_attr a;
    // The kernel refuses attributes with unknown bits set, so every field not named below must be
    // zero. This also leaves the clock enabled from the moment it is opened.
    std::memset(&a, 0, sizeof a);
    a.size = sizeof a;
    a.type = PERF_TYPE_SOFTWARE;
    a.config = PERF_COUNT_SW_TASK_CLOCK;
    a.inherit = 1;          // every process and thread it starts from now on
    long fd = syscall(SYS_perf_event_open, &a, pid, -1, -1, PERF_FLAG_FD_CLOEXEC);
    if (fd < 0 && (errno == EACCES || errno == EPERM)) {
        // Machines that allow user-space measurements only ask for this. The
        // task clock counts the time on the processor all the same on the
        // kernels seen so far (children spending it in system calls); one
        // that honoured the exclusion would leave their system time out.
        a.exclude_kernel = 1;
        a.exclude_hv = 1;
        fd = syscall(SYS_perf_event_open, &a, pid, -1, -1, PERF_FLAG_FD_CLOEXEC);
    }
    return fd < 0 ? -1 : static_cast<int>(fd);
}

std::optional<double> read_task_clock(int fd) {
    if (fd < 0) return std::nullopt;
    std::uint64_t ns = 0;
    // With read_format zero the kernel returns a single 64-bit count of nanoseconds: 1500000000
    // becomes 1.5 seconds. The descriptor stays open for further reads and is the caller's to
    // close.
    if (read(fd, &ns, sizeof ns) != static_cast<ssize_t>(sizeof ns)) return std::nullopt;
    return static_cast<double>(ns) * 1e-9;
}

}  // namespace vrun
