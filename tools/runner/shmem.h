// The memory of a run: its live processes' resident memory with the shared
// memory it keeps outside them (files in tmpfs, memfds, System V segments),
// each page once.
//
// With a memory cgroup, the shared memory is the cgroup's shmem charge
// (every shared page a process of the run made, mapped or not), and each
// process counts its resident memory less its shared pages. Without one
// ("files"): the use of the run's own /tmp and /dev/shm, the allocated size
// of every memfd and tmpfs file in /tmp or /dev/shm a process of the run
// holds open (once per file), and the System V segments of the run's IPC
// namespace; each process counts its resident memory less the mappings of
// those. Where the run keeps nothing outside its processes, the figure is the
// plain one: a lone process's resident memory, or the proportional shares of
// several (pages shared after a fork count once).
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "accounting.h"
#include "isolation.h"

namespace vrun {

// The sum of the "rss" column of /proc/sysvipc/shm, in bytes.
std::uint64_t parse_sysv_rss(const std::string& text);

// The bytes in use of the file system holding the open file `fd` (0 when unknown).
std::uint64_t used_bytes(int fd);

// A file by device and inode.
using FileId = std::tuple<unsigned, unsigned, std::uint64_t>;

class Memory {
public:
    // `excluded`: files the run was handed (its standard input and output),
    // never its memory.
    Memory(const Cgroups& cgroups, const Private& own, std::set<FileId> excluded)
        : cgroups_(cgroups), own_(own), excluded_(std::move(excluded)) {}

    // The memory of the run now, with `pids` its live processes.
    std::uint64_t sample(const std::vector<long>& pids);

    // What the run keeps outside its processes now (all that is left once they are gone).
    std::uint64_t outside();

    const char* mode() const { return cgroups_.counts_memory() ? "cgroup" : "files"; }

private:
    const Cgroups& cgroups_;
    const Private& own_;
    std::set<FileId> excluded_;
    std::set<std::pair<unsigned, unsigned>> tmpfs_devices_, other_devices_;

    // Adds the memfds and tmpfs files `pid` holds open to `files` (with their sizes).
    void open_files(long pid, std::vector<std::pair<FileId, std::uint64_t>>& files);
    bool on_tmpfs(const std::string& fd_path, unsigned major, unsigned minor);
    bool given(const std::string& path) const;
};

}  // namespace vrun
