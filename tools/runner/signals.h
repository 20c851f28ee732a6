// The signals vrun and the keeper handle themselves: blocked, then taken with
// sigwaitinfo (vrun) or a signalfd (the keeper).
#pragma once

#include <csignal>

namespace vrun {

inline sigset_t handled_signals() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : {SIGCHLD, SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, s);
    return set;
}

inline bool is_stop_signal(int s) { return s == SIGINT || s == SIGTERM || s == SIGHUP; }

}  // namespace vrun
