// The limit decisions of a run, from its figures alone (named so that no
// system <limits.h> is shadowed by the runner's include folder).
#pragma once

#include <cstdint>
#include <string>

#include "options.h"

namespace vrun {

// What a run has used so far.
struct Figures {
    double cpu = 0, wall = 0;          // seconds
    std::uint64_t memory = 0;          // bytes
    std::uint64_t output = 0;          // bytes of standard output
};

// The limit a run in progress is over ("memory", "cpu", "wall", "output"),
// or "" for none.
std::string limit_reached(const Options& o, const Figures& f);

// The exit code of a wait status: the exit status, or minus the signal.
int exit_code_of(int wait_status);

// The status of a finished run: `stopped` (the limit that ended it, or
// "interrupted") when set; else a limit its final figures are over (with the
// kernel's backstops: SIGXCPU, SIGXFSZ); else ok, exit or signal.
std::string final_status(const Options& o, const std::string& stopped, int exit_code, const Figures& f);

}  // namespace vrun
