// /proc: the process tree of a run and what each process uses. Paths hold
// pids as the /proc mount sees them (the namespace vrun started in), which
// may differ from the pids the keeper sees in its own namespace. The parse_*
// functions read the text of a /proc file and touch nothing else.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vrun {

struct ProcStat {
    int ppid = 0, pgrp = 0;
    double cpu = 0;   // seconds: its own and its waited-for children's
};

// /proc/<pid>/stat; false when it does not hold the fields.
bool parse_stat(const std::string& text, double ticks_per_second, ProcStat& st);

// The bytes of a "Key:  N kB" line of /proc/<pid>/status or smaps_rollup.
std::optional<std::uint64_t> parse_kib_field(const std::string& text, const char* key);

// The resident bytes of /proc/<pid>/statm (its second field, in pages).
std::optional<std::uint64_t> parse_statm_resident(const std::string& text, std::uint64_t page_size);

// One mapping of /proc/<pid>/smaps: what backs it and its resident bytes.
struct Mapping {
    unsigned major = 0, minor = 0;   // the device of its file (0:0 for none)
    std::uint64_t inode = 0;
    std::string path;                // as the kernel names it ("/memfd:x (deleted)", "[heap]", ...)
    std::uint64_t rss = 0, pss = 0;  // bytes
};
std::vector<Mapping> parse_smaps(const std::string& text);

// Appends the positive numbers of a blank-separated list (a children file).
void append_numbers(const std::string& text, std::vector<long>& out);

// Reads a small /proc file whole; false when it is gone.
bool read_small(const char* path, std::string& text);

bool read_stat(long pid, ProcStat& st);
std::string proc_file(long pid, const char* name);   // "" when gone

// Resident memory of a live process now, in bytes (0 when gone).
std::uint64_t resident(long pid);

// A process's proportional share of the memory it shares with others (Pss),
// in bytes; its resident memory when the kernel does not give it.
std::uint64_t proportional(long pid);

// Whether the kernel gives children lists (/proc/<pid>/task/<tid>/children).
bool have_children_lists(long self);

// Every descendant of root, parents before their children (so that a child
// reaped between the readings is counted by its parent's totals or not at
// all, never twice): the kernel's children lists, or a scan of /proc.
std::vector<long> descendants(long root, bool children_lists);

// This process's pid as the /proc mount sees it (inside a PID namespace,
// getpid() gives the pid in the namespace).
long proc_pid();

std::uint64_t file_size(const std::string& path);

}  // namespace vrun
