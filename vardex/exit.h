// How a run ends: the exit strategy (declared in verdicts.h) for the runs the
// program is built for. By default a run is its process: it ends through
// exit() or, once normal termination is under way, at once. With
// VARDEX_INPROCESS defined before vardex.h is included (in every file of the
// program), a harness such as a fuzz target or a test runs a program's body
// many times in one process: wherever a run would end its process it writes
// exactly what it writes otherwise (standard error, the result file, the
// overview log) and then throws VardexExit with the exit code, which
// vardexRunInProcess catches; vardexReset replaces the framework's state
// whole. Without the switch neither exists.
//
//   int exitCode = vardexRunInProcess([&] { return body(argc, argv); });
//
// A body is what main does: it registers, runs, and returns main's result.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <new>

#include <unistd.h>

#include "verdicts.h"
#include "state.h"
#include "report.h"

#ifdef VARDEX_INPROCESS

// Thrown where an in-process run ends, once everything its process would have
// written is written. Not derived from std::exception, so that a program's
// own handlers let it pass.
struct VardexExit {
    int exitCode;
};

namespace vardex::detail {

// Each run takes its last steps itself; the standard streams stay open for the
// next run, and standard output comes back from a startTest redirection when
// the state is reset.
inline bool Exit::endsThroughDestructors() { return false; }
inline bool Exit::closesStandardStreams() { return false; }

inline void Exit::keepStandardOutput() {
    if (state.standardOutputBeforeTests >= 0) return;
    std::fflush(stdout);
    state.standardOutputBeforeTests = ::dup(1);
}

inline void Exit::now(int exitCode) { throw VardexExit{exitCode}; }

inline void restoreStandardOutput() {
    if (state.standardOutputBeforeTests < 0) return;
    std::fflush(stdout);
    ::dup2(state.standardOutputBeforeTests, 1);
    ::close(state.standardOutputBeforeTests);
    state.standardOutputBeforeTests = -1;
}

}  // namespace vardex::detail

// The framework as before registration: a new state replaces the old one (whose
// streams and test output close without reporting: the run they belonged to
// is over), and standard output goes back where it went before startTest
// redirected it.
inline void vardexReset() {
    using namespace vardex::detail;
    restoreStandardOutput();
    state.~State();
    ::new (static_cast<void*>(&state)) State();
    std::clearerr(stdin);
}

// Runs one program in this process after vardexReset: body() does what main
// does and returns what main returns. Returns the exit code the program's
// process would have ended with, as its parent reads it (the low eight bits).
// Any other exception the body throws passes through, as it would have ended
// the process.
template <typename Body>
int vardexRunInProcess(Body&& body) {
    vardexReset();
    try {
        vardex::detail::report(vardex::detail::endRun(body()));   // what returning from main does
    } catch (const VardexExit& exit) {
        return exit.exitCode & 0xff;
    }
}

#else

namespace vardex::detail {

inline bool Exit::endsThroughDestructors() { return true; }
inline bool Exit::closesStandardStreams() { return true; }
inline void Exit::keepStandardOutput() {}
inline void Exit::now(int exitCode) { std::_Exit(exitCode); }

}  // namespace vardex::detail

#endif
