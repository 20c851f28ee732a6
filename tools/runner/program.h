// The start of the program, in the keeper's fork.
#pragma once

#include <sys/types.h>

#include <string>

#include "box.h"
#include "options.h"

namespace vrun {

struct StartPipes {
    int report = -1;   // close-on-exec: a failed step's "errno step", or nothing once exec'd
    int ready = -1;    // the fork's CPU time so far, once it stands in a session of its own
    int go = -1;       // read: a byte once the keeper has put it in its cgroups and task clock
    int err = -1;      // the write end of the standard error pipe, or -1 for /dev/null
    int parts = -1;    // close-on-exec: what the box holds, written just before exec
    int filter = -1;   // close-on-exec: the box's compiled seccomp filter, from the keeper
};

// The box a program enters (store "" for none).
struct BoxStart {
    std::string store;
    BoxUser user;
};

// In the forked child of the keeper: session, a word to the keeper and its
// answer, files, limits, then exec.
[[noreturn]] void start_program(const Options& o, const StartPipes& pipes, pid_t keeper, const BoxStart& box);

}  // namespace vrun
