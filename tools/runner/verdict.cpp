/*
 * Names the limit a run has broken, during it or at its end. The first test that holds decides, so
 * memory comes before CPU time. A zero limit switches off the memory, cpu and wall tests, but not
 * the output test.
 */
#include "verdict.h"

#include <csignal>

namespace vrun {

std::string limit_reached(const Options& o, const Figures& f) {
    if (o.memory && f.memory > o.memory) return "memory";
    if (o.cpu > 0 && f.cpu > o.cpu) return "cpu";
    if (o.wall > 0 && f.wall > o.wall) return "wall";
    if (f.output > o.output) return "output";
    return "";
}

int exit_code_of(int s) {
    if (WIFEXITED(s)) return WEXITSTATUS(s);
    if (WIFSIGNALED(s)) return -WTERMSIG(s);
    return 0;
}

std::string final_status(const Options& o, const std::string& stopped, int exit_code, const Figures& f) {
    if (!stopped.empty()) return stopped;
    if (o.memory && f.memory > o.memory) return "memory";
    if (o.cpu > 0 && f.cpu > o.cpu) return "cpu";
    // Death by SIGXCPU counts as cpu even when the measured time is not over the limit.
    if (exit_code == -SIGXCPU) return "cpu";
    if (exit_code == -SIGXFSZ || f.output > o.output) return "output";
    return exit_code == 0 ? "ok" : exit_code > 0 ? "exit" : "signal";
}

}  // namespace vrun
