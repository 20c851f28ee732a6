// The signals vrun and the keeper handle themselves: blocked, then taken with
// sigwaitinfo (vrun) or a signalfd (the keeper).
#pragma once

#include <csignal>

namespace vrun {

inline sigset_t handled_signals() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : {SIGCHLD, SIGINT, SIGTERM, SIGHUP, SIGURG}) sigaddset(&set, s);
    return set;
}

inline bool is_stop_signal(int s) { return s == SIGINT || s == SIGTERM || s == SIGHUP; }

// The tool's word that the run's outcome is decided (an interactor has
// judged it): the run ends with status=halted, never as an interruption.
// Its default action is to be ignored: one that comes before vrun blocks its
// signals is lost (the run goes on to its limits) instead of killing vrun.
inline bool is_halt_signal(int s) { return s == SIGURG; }

}  // namespace vrun
