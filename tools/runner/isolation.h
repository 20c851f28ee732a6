// How a run is kept apart from the machine.
//
// vrun makes the next fork, the keeper, the first process of a PID namespace
// (enter_pid_namespace). The keeper then gives itself, before it starts the
// program, the run's own parts of the system (make_private): a mount
// namespace in which /tmp and /dev/shm are fresh tmpfs mounts sized a little
// over the memory limit (one that fills either is over it), and an IPC namespace. The program and every process it starts
// share them, and they go, with all they hold, when the last of those
// processes and the keeper are gone. Nothing else of the file system changes:
// entries of /tmp and /dev/shm that hold a path the run is given stay, bound
// from the machine's (see run_paths), and a folder the run is given whole
// stays the machine's. Further parts of a sandbox belong in make_private.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "options.h"

namespace vrun {

enum class Isolation { none, pid_namespace, user_namespace };

const char* isolation_name(Isolation i);

// Makes the next fork the first process of a new PID namespace: directly
// with the rights for it, else inside a user namespace that maps vrun's own
// ids to themselves. Isolation::none when the machine allows neither, or
// with `error` set when a user namespace was made but its ids could not be
// mapped. vrun starts no thread or process after that fork (the kernel
// refuses them once the namespace's first process is gone).
Isolation enter_pid_namespace(std::string& error);

// Which entries of folder `dir` the run needs from the machine, given the
// real paths it is given (each the longest part of a path that exists):
// `whole` when one of them is the folder itself.
struct DirNeeds {
    bool whole = false;
    std::vector<std::string> entries;   // names directly in dir
};
DirNeeds needs_of(const std::string& dir, const std::vector<std::string>& real_paths);

// The paths among a program's arguments: those that start with '/', and the
// part after the first '=' of an argument when it does ("--log=/tmp/x").
std::vector<std::string> paths_in(const std::vector<std::string>& args);

// The real form of the longest leading part of `path` that exists (relative
// paths from `cwd`); "" when not even "/" resolves.
std::string existing_real_path(const std::string& path, const std::string& cwd);

// Every path the run is given, as existing_real_path gives it: the working
// folder, the program (found on PATH as execvp finds it), its standard input,
// output and error files, its arguments (paths_in), and the folders TMPDIR,
// TMP and TEMP name (unless one names /tmp or /dev/shm itself).
std::vector<std::string> run_paths(const Options& o);

struct PrivateDir {
    std::string path;                 // "/tmp", "/dev/shm"
    int fd = -1;                      // its tmpfs, held open: measured, and kept until the keeper's end
    unsigned major = 0, minor = 0;    // the device of that tmpfs
    std::uint64_t base = 0;           // bytes it held before the program started (the box's own files)
    std::vector<std::string> kept;    // entries bound from the machine's folder
};

struct Private {
    bool ipc = false;                 // an IPC namespace of its own
    std::vector<PrivateDir> dirs;
    std::vector<std::string> given;   // paths of the machine's /tmp and /dev/shm entries the run was given
    std::string store;                // with --box: the folder of the box's store (box.h), "" without

    // "/tmp,/dev/shm,ipc" as far as they are the run's own, "" for none.
    std::string names() const;
};

// Gives the calling process (the keeper) the run's own /tmp, /dev/shm and IPC
// namespace where the machine allows it; what it cannot make stays the
// machine's. With o.namespaces false, nothing. With o.box, the IPC namespace
// and the box's store instead (one tmpfs mounted on the keeper's /dev/shm,
// the machine's /tmp left as it is: the box never sees either).
Private make_private(const Options& o);

}  // namespace vrun
