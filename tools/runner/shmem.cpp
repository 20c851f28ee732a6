/*
 * Works out a run's memory from /proc, file system use and the cgroup's charge, counting shared
 * pages once. A sample first finds what the run keeps outside its processes, then adds each
 * process less the pages already in that sum. Without a charge, the files gathered from open
 * descriptors serve twice: their sizes are added, and their identities tell which mappings to
 * leave out. What is learnt about each device is kept from one sample to the next.
 */
#include "shmem.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include <dirent.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "procfs.h"

namespace vrun {

// Finds the column by its name in the header line: for "key shmid rss" it is index 2, and the
// third word of each row is added. A text without that header gives 0, and a row too short adds
// nothing.
std::uint64_t parse_sysv_rss(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line)) return 0;
    std::istringstream head(line);
    std::vector<std::string> names;
    for (std::string w; head >> w;) names.push_back(w);
    const auto at = std::find(names.begin(), names.end(), "rss");
    if (at == names.end()) return 0;
    const std::size_t column = static_cast<std::size_t>(at - names.begin());
    std::uint64_t total = 0;
    while (std::getline(in, line)) {
        std::istringstream row(line);
        std::string w;
        for (std::size_t i = 0; i <= column && row >> w; ++i)
            if (i == column) total += std::strtoull(w.c_str(), nullptr, 10);
    }
    return total;
}

std::uint64_t used_bytes(int fd) {
    struct statfs s {};
    if (fstatfs(fd, &s) != 0) return 0;
    return static_cast<std::uint64_t>(s.f_blocks - s.f_bfree) * static_cast<std::uint64_t>(s.f_bsize);
}

namespace {

bool starts_with(const std::string& s, const char* prefix) { return s.compare(0, std::strlen(prefix), prefix) == 0; }

}  // namespace

bool Memory::given(const std::string& path) const {
    // The added slash keeps the match to whole names: a given "/tmp/a" covers "/tmp/a/x" but not
    // "/tmp/ab".
    for (const std::string& g : own_.given)
        if (path == g || starts_with(path, (g + "/").c_str())) return true;
    return false;
}

// Asks the file system once per device and remembers the answer. A failed statfs is remembered
// too, as not tmpfs.
bool Memory::on_tmpfs(const std::string& fd_path, unsigned major, unsigned minor) {
    const std::pair<unsigned, unsigned> dev{major, minor};
    if (tmpfs_devices_.count(dev)) return true;
    if (other_devices_.count(dev)) return false;
    struct statfs s {};
    const bool tmpfs = statfs(fd_path.c_str(), &s) == 0 && s.f_type == TMPFS_MAGIC;
    (tmpfs ? tmpfs_devices_ : other_devices_).insert(dev);
    return tmpfs;
}

// Lists a file once per descriptor, so the same one can appear several times; sample() drops the
// repeats. A process whose folder cannot be opened, such as one already gone, adds nothing.
void Memory::open_files(long pid, std::vector<std::pair<FileId, std::uint64_t>>& files) {
    char folder[64];
    std::snprintf(folder, sizeof folder, "/proc/%ld/fd", pid);
    DIR* fds = opendir(folder);
    if (!fds) return;
    while (dirent* e = readdir(fds)) {
        if (e->d_name[0] == '.') continue;
        const std::string fd_path = std::string(folder) + "/" + e->d_name;
        char target[4096];
        const ssize_t n = readlink(fd_path.c_str(), target, sizeof target - 1);
        if (n <= 0) continue;
        std::string path(target, static_cast<std::size_t>(n));
        const bool memfd = starts_with(path, "/memfd:");
        if (!memfd && !starts_with(path, "/tmp/") && !starts_with(path, "/dev/shm/")) continue;
        // The kernel adds this ending of 10 characters to the link of an unlinked file. It is cut
        // only at the very end, so that given() compares the plain path: in "/tmp/a (deleted)" it
        // is found at 6, and 6 + 10 is the length.
        const std::size_t deleted = path.rfind(" (deleted)");
        if (deleted != std::string::npos && deleted + 10 == path.size()) path.erase(deleted);
        struct stat st {};
        // Going through the /proc link reaches the open file itself, even when its name has been
        // removed.
        if (stat(fd_path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        const unsigned maj = major(st.st_dev), min = minor(st.st_dev);
        const FileId id{maj, min, static_cast<std::uint64_t>(st.st_ino)};
        if (excluded_.count(id)) continue;
        if (!memfd) {
            // Files of the run's own folders are counted by their tmpfs's use;
            // files of folders it was given are not its memory.
            bool own = false;
            for (const PrivateDir& d : own_.dirs) own = own || (d.major == maj && d.minor == min);
            if (own || given(path) || !on_tmpfs(fd_path, maj, min)) continue;
        }
        // st_blocks counts units of 512 bytes really allocated, so holes in a sparse file cost
        // nothing: 8 blocks are 4096 bytes.
        files.emplace_back(id, static_cast<std::uint64_t>(st.st_blocks) * 512);
    }
    closedir(fds);
}

std::uint64_t Memory::outside() {
    if (const auto charged = cgroup_shmem(cgroups_)) return *charged;
    std::uint64_t total = 0;
    for (const PrivateDir& d : own_.dirs) {
        const std::uint64_t used = used_bytes(d.fd);
        // The values are unsigned: a folder now below its base must count as 0, not wrap to a huge
        // number.
        total += used > d.base ? used - d.base : 0;
    }
    // Segments are added only when the run has its own IPC namespace; otherwise the list could
    // hold those of other programs.
    if (own_.ipc) {
        std::string text;
        if (read_small("/proc/sysvipc/shm", text)) total += parse_sysv_rss(text);
    }
    return total;
}

std::uint64_t Memory::sample(const std::vector<long>& pids) {
    const bool lone = pids.size() == 1;
    std::uint64_t outside_memory = 0;
    std::set<FileId> objects;
    const auto charged = cgroup_shmem(cgroups_);
    if (charged) {
        outside_memory = *charged;
    } else {
        outside_memory = outside();
        std::vector<std::pair<FileId, std::uint64_t>> files;
        for (long pid : pids) open_files(pid, files);
        // insert() reports whether the identity is new, so a file held by two processes adds its
        // size once.
        for (const auto& [id, size] : files)
            if (objects.insert(id).second) outside_memory += size;
    }
    std::uint64_t total = 0;
    for (long pid : pids) {
        if (outside_memory == 0) {
            // Nothing outside the processes: the plain figure.
            total += lone ? resident(pid) : proportional(pid);
            continue;
        }
        // Resident memory and the shared part of it, from one reading.
        std::uint64_t all = 0, shared = 0;
        if (lone) {
            const std::string status = proc_file(pid, "status");
            const auto rss = parse_kib_field(status, "VmRSS");
            all = rss.value_or(0);
            shared = parse_kib_field(status, "RssShmem").value_or(0);
        } else {
            const std::string rollup = proc_file(pid, "smaps_rollup");
            all = parse_kib_field(rollup, "Pss").value_or(0);
            shared = parse_kib_field(rollup, "Pss_Shmem").value_or(0);
            // With no rollup to read, the process counts in full by its resident memory, and
            // shared stays 0.
            if (rollup.empty()) all = resident(pid);
        }
        if (shared == 0) {
            total += all;
        } else if (charged) {
            // The cgroup's charge holds every shared page the run made.
            total += all - std::min(all, shared);
        } else {
            // Every mapping but those of the files counted above.
            for (const Mapping& m : parse_smaps(proc_file(pid, "smaps"))) {
                // A mapping is left out if its file was counted by identity, lies on a private
                // folder's device, or is a System V segment of the run's own namespace. For 3 MiB
                // of heap and a fully mapped 1 MiB memfd, the loop adds 3 and the outside sum
                // holds 1: 4 in all, not 5.
                bool counted = objects.count(FileId{m.major, m.minor, m.inode}) > 0;
                for (const PrivateDir& d : own_.dirs) counted = counted || (d.major == m.major && d.minor == m.minor);
                counted = counted || (own_.ipc && starts_with(m.path, "/SYSV"));
                if (!counted) total += lone ? m.rss : m.pss;
            }
        }
    }
    return total + outside_memory;
}

}  // namespace vrun
