// In-process runs: with VARDEX_INPROCESS defined before vardex.h is included
// (in every file of the program), a harness such as a fuzz target or a test
// runs a program's body many times in one process. Wherever a run would end
// its process (halt, the exit-time guard, the verdict routines, the help), it
// writes exactly what it writes today (standard error, the result file, the
// overview log) and then throws VardexExit with the exit code, which
// vardexRunInProcess catches. vardexReset puts every global back to its state
// before registration. Off by default: without the switch nothing here exists.
//
//   int exitCode = vardexRunInProcess([&] { return body(argc, argv); });
//
// A body is what main does: it registers, runs, and returns main's result.
#pragma once

#ifdef VARDEX_INPROCESS

#include <cstdio>
#include <limits>
#include <new>

#include <unistd.h>

#include "verdicts.h"
#include "exit.h"
#include "instream.h"
#include "result.h"
#include "random.h"
#include "validator.h"
#include "icpc.h"
#include "guard.h"
#include "modes.h"
#include "options.h"
#include "termination.h"

namespace vardex::detail {

// startTest points standard output at a file for the rest of the run; the
// descriptor it had before, kept for vardexReset (-1 while unchanged).
inline int standardOutputBeforeTests = -1;

inline void restoreStandardOutput() {
    if (standardOutputBeforeTests < 0) return;
    std::fflush(stdout);
    ::dup2(standardOutputBeforeTests, 1);
    ::close(standardOutputBeforeTests);
    standardOutputBeforeTests = -1;
}

// Destroys a global and builds it again in place, with every member at its
// initial value (for the globals that cannot be assigned).
template <typename T>
void rebuild(T& object) {
    object.~T();
    ::new (static_cast<void*>(&object)) T();
}

}  // namespace vardex::detail

inline void vardex::detail::InProcessExit::keepStandardOutput() {
    if (standardOutputBeforeTests < 0) {
        std::fflush(stdout);
        standardOutputBeforeTests = ::dup(1);
    }
}

// Every global of the framework as before registration: the streams closed
// and unbound, tout closed (a failed write is not reported: the run it
// belonged to is over), the options, the result file settings, rnd, the
// validator's state and overview data, the test case, the format buffer's use
// count, and the exit-time guard armed with its counters at zero. Standard
// output goes back where it went before startTest redirected it.
inline void vardexReset() {
    using namespace vardex::detail;
    for (InStream* stream : {&inf, &ouf, &ans}) rebuild(*stream);   // the destructor closes the source
    if (tout.is_open()) tout.close();
    rebuild(tout);

    vardexMode = _unknown;
    resultName.clear();
    appesMode = false;
    checkerName = "untitled checker";
    lastPoints = std::numeric_limits<double>::infinity();
    unsetTestCase();
    formatBufferUsageCount = 0;
    terminating = false;

    rnd = random_t();
    random_t::version = -1;
    validator = Validator();
    opts.clear();
    argv.clear();

    VardexFinalizeGuard::alive = true;
    vardexFinalizeGuard.quitCalls = 0;
    vardexFinalizeGuard.readEofCalls = 0;

#ifdef VARDEX_ICPC
    icpcFeedbackDir.clear();
    icpcVerdictGiven = false;
#endif

    std::clearerr(stdin);
    restoreStandardOutput();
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
        vardex::detail::exitNormally(body());   // what returning from main does
    } catch (const VardexExit& exit) {
        return exit.exitCode & 0xff;
    }
}

#endif  // VARDEX_INPROCESS
