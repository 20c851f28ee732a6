// The box: what an untrusted program sees of the machine (--box).
//
// The keeper makes the box's store, one tmpfs sized a little over the
// memory limit that holds the box's root, its /tmp, its /dev/shm, its
// working folder and what it writes into an overlaid folder; the keeper
// holds it open, so that its use counts into the run's memory, and it goes
// with everything in it when the run ends. The program's process then
// builds the box in mount, network and UTS namespaces of its own and enters
// it before exec (enter_box): a root of its own holding /usr and the
// merged-/usr links read-only, a minimal /etc, the device nodes null, zero,
// full, random and urandom, a fresh /proc, the store's /tmp, /dev/shm and
// working folder, and the files and folders vrun was told to show (--ro,
// --rw, --overlay), each at the path it names and nothing beside them. The
// network namespace has only loopback. Then it drops every capability (as
// root: to a user id of the run's own, see box_user), sets no_new_privs,
// closes every descriptor beyond 0-2, loads the seccomp filter
// (seccomp_filter.h) and starts the program with the minimal environment.
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

#include "options.h"

namespace vrun {

inline constexpr uid_t BOX_ID_BASE = 2000000000;   // as root, the box's ids are BOX_ID_BASE + the keeper's pid
inline constexpr const char* BOX_HOME = "/work";   // the working folder when --cwd is not given

// The environment a boxed program starts with (HOME is its working folder).
std::vector<std::string> box_environment(const std::string& cwd);

// Who the program runs as in the box: as root, ids of the run's own (two runs
// at once never share them: the keeper's pid is part of them); otherwise
// vrun's own ids, inside the user namespace that maps them to themselves.
struct BoxUser {
    bool own = false;     // ids of the run's own (vrun is root)
    uid_t uid = 0;
    gid_t gid = 0;
};
BoxUser box_user(long keeper_pid);

// The keeper's part: the store's folders (root, tmp, shm, work, upper,
// overlay work folders) made in the tmpfs mounted at `store`, owned as the
// box needs them, with /etc/passwd, /etc/group and /etc/hosts of the box.
// False when it cannot make them.
bool prepare_store(const std::string& store, const Options& o, const BoxUser& user);

// Files written into an overlaid folder (--overlay) during the run.
bool overlay_written(const std::string& store);

// The program's part, in its process before exec, once its standard input
// and output are open: builds the box and enters it. Returns "" or the
// step that failed (errno says why); `parts` gets what the box holds
// ("mount,proc,net,uts,ipc,pid,seccomp" as far as made).
// The compiled seccomp filter comes on `filter` (see seccomp_filter.h).
std::string enter_box(const Options& o, const std::string& store, const BoxUser& user, int filter, std::string& parts);

// vrun --hold-net: a network namespace of loopback alone, kept until standard
// input ends, for the boxes of runs one after another (--net
// /proc/PID/ns/net): a run then does not make and tear down one of its own.
// Prints "ready" once made; returns the exit code (1: it cannot be made).
int hold_network();

// Ids back to vrun's own for the trees of --rw folders, once the run is over.
void give_back(const Options& o, const BoxUser& user);

}  // namespace vrun
