/*
 * Reads the process tree and the CPU time and memory of processes from /proc. Parsing is kept
 * apart from reading: read_small fetches a file, proc_file builds its path from a pid, and
 * read_stat, resident and proportional join them to a parser. descendants gives the pids that
 * those calls take. A process can end between two readings, so a file that is gone is an ordinary
 * case, answered with false, an empty string or 0.
 */
#include "procfs.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vrun {

bool parse_stat(const std::string& text, double ticks, ProcStat& st) {
    // Fields after the command name (which may hold blanks) close with ')'.
    const std::size_t close = text.rfind(')');
    // The last ')' is the one that ends the name: in "7 (a) b) S 1 7" a search from the front
    // would stop inside it.
    if (close == std::string::npos) return false;
    unsigned long long utime = 0, stime = 0;
    long long cutime = 0, cstime = 0;
    // state ppid pgrp session tty tpgid flags minflt cminflt majflt cmajflt utime stime cutime cstime
    if (std::sscanf(text.c_str() + close + 1, " %*c %d %d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu %lld %lld",
                    &st.ppid, &st.pgrp, &utime, &stime, &cutime, &cstime) != 6)
        return false;
    // With 100 ticks a second, utime 250, stime 50, cutime 100 and cstime 0 give 3 + 1 = 4
    // seconds. The children's times are read as signed, and a negative sum counts as 0.
    st.cpu = static_cast<double>(utime + stime) / ticks + static_cast<double>(std::max(0LL, cutime + cstime)) / ticks;
    return true;
}

// The colon is part of the comparison, which is made at line starts only, so "Pss" does not match
// "Pss_Anon:". "Pss: 12 kB" gives 12288.
std::optional<std::uint64_t> parse_kib_field(const std::string& text, const char* key) {
    const std::string line = std::string(key) + ":";
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        if (text.compare(at, line.size(), line) == 0) {
            unsigned long long kib = 0;
            if (std::sscanf(text.c_str() + at + line.size(), " %llu kB", &kib) != 1) return std::nullopt;
            return static_cast<std::uint64_t>(kib) << 10;
        }
        at = end + 1;
    }
    return std::nullopt;
}

// The first field is read only to reach the second: "1000 250" with pages of 4096 bytes gives
// 1024000.
std::optional<std::uint64_t> parse_statm_resident(const std::string& text, std::uint64_t page_size) {
    unsigned long long size = 0, pages = 0;
    if (std::sscanf(text.c_str(), "%llu %llu", &size, &pages) != 2) return std::nullopt;
    return static_cast<std::uint64_t>(pages) * page_size;
}

std::vector<Mapping> parse_smaps(const std::string& text) {
    std::vector<Mapping> maps;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string line = text.substr(at, end - at);
        // Moved on before the line is examined, so that each continue below goes to the next line.
        at = end + 1;
        // A mapping's first line: start-end perms offset major:minor inode [path].
        unsigned long long inode = 0;
        // The device numbers are hexadecimal and the inode is decimal. %n stores where the path
        // begins and does not count towards the 3 conversions.
        unsigned major = 0, minor = 0;
        int path_at = 0;
        if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') < line.find(' ') &&
            std::sscanf(line.c_str(), "%*x-%*x %*4s %*x %x:%x %llu %n", &major, &minor, &inode, &path_at) == 3) {
            Mapping m;
            m.major = major;
            m.minor = minor;
            m.inode = inode;
            if (path_at > 0 && static_cast<std::size_t>(path_at) <= line.size()) m.path = line.substr(static_cast<std::size_t>(path_at));
            maps.push_back(m);
            continue;
        }
        // A field line belongs to the mapping opened last; before the first one there is nothing
        // to add it to.
        if (maps.empty()) continue;
        unsigned long long kib = 0;
        if (std::sscanf(line.c_str(), "Rss: %llu kB", &kib) == 1) maps.back().rss = kib << 10;
        else if (std::sscanf(line.c_str(), "Pss: %llu kB", &kib) == 1) maps.back().pss = kib << 10;
    }
    return maps;
}

void append_numbers(const std::string& text, std::vector<long>& out) {
    const char* p = text.c_str();
    for (;;) {
        char* end = nullptr;
        const long value = std::strtol(p, &end, 10);
        // strtol moves nothing when no number is left, which ends the loop at the end of the text
        // or at a word that is not a number.
        if (end == p) break;
        if (value > 0) out.push_back(value);
        p = end;
    }
}

// text is left alone when the file cannot be opened, so callers have to look at the result before
// using it. A read that fails later ends the loop and keeps what was read.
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

std::string proc_file(long pid, const char* name) {
    char path[96];
    std::snprintf(path, sizeof path, "/proc/%ld/%s", pid, name);
    std::string text;
    return read_small(path, text) ? text : std::string();
}

bool read_stat(long pid, ProcStat& st) {
    const std::string text = proc_file(pid, "stat");
    return !text.empty() && parse_stat(text, static_cast<double>(sysconf(_SC_CLK_TCK)), st);
}

// A process that is gone gives an empty text, which the parser refuses, and so 0.
std::uint64_t resident(long pid) {
    return parse_statm_resident(proc_file(pid, "statm"), static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE))).value_or(0);
}

// With Pss, three processes sharing 12 MiB count 4 MiB each, so a sum over them counts the memory
// once.
std::uint64_t proportional(long pid) {
    if (const auto pss = parse_kib_field(proc_file(pid, "smaps_rollup"), "Pss")) return *pss;
    return resident(pid);
}

namespace {

// The children of every thread of a process (the kernel's children lists).
void children_of(long pid, std::vector<long>& out) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%ld/task", pid);
    DIR* tasks = opendir(path);
    // A process that has ended has no task folder and adds no children.
    if (!tasks) return;
    std::string text;
    while (dirent* e = readdir(tasks)) {
        char* end = nullptr;
        const long tid = std::strtol(e->d_name, &end, 10);
        // Skips "." and "..", where strtol stops at the dot.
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
    // found grows while it is walked, so the loop goes by index. Appending behind the current
    // entry puts parents before their children.
    for (std::size_t i = 0; i < found.size(); ++i)
        for (const auto& [pid, ppid] : parent_of)
            if (ppid == found[i]) found.push_back(pid);
    found.erase(found.begin());
    return found;
}

}  // namespace

bool have_children_lists(long self) {
    char path[96];
    std::snprintf(path, sizeof path, "/proc/%ld/task/%ld/children", self, self);
    return access(path, R_OK) == 0;
}

std::vector<long> descendants(long root, bool children_lists) {
    if (!children_lists) return descendants_by_scan(root);
    std::vector<long> found{root};
    // children_of takes the pid by value, so the vector may move its storage while the same call
    // appends to it.
    for (std::size_t i = 0; i < found.size(); ++i) children_of(found[i], found);
    found.erase(found.begin());
    return found;
}

long proc_pid() {
    char link[32] = {0};
    // readlink writes no terminator; the zeroed buffer and the byte held back provide it.
    const ssize_t n = readlink("/proc/self", link, sizeof link - 1);
    return n > 0 ? std::strtol(link, nullptr, 10) : static_cast<long>(getpid());
}

std::uint64_t file_size(const std::string& path) {
    struct stat st {};
    // Anything but a regular file counts as 0, such as /dev/null, the default of --stdout.
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    return static_cast<std::uint64_t>(st.st_size);
}

}  // namespace vrun
