// How a run ends: as its process (the default), or, with VARDEX_INPROCESS
// defined before vardex.h is included, inside a harness that runs a program's
// body many times in one process (inprocess.h). The exit step and the few
// places that differ between the two ask the strategy chosen here, Exit.
#pragma once

#include <cstdio>
#include <cstdlib>

#ifdef VARDEX_INPROCESS
// Thrown where an in-process run ends, once everything its process would have
// written is written. Not derived from std::exception, so that a program's
// own handlers let it pass.
struct VardexExit {
    int exitCode;
};
#endif

namespace vardex::detail {

// Runs that are processes.
struct ProcessExit {
    // exit() runs the destructors of the globals: the interactor's test output
    // and the exit-time guard take their last steps there.
    static constexpr bool endsThroughDestructors = true;
    // A stream bound to a standard stream closes it when it closes.
    static constexpr bool closesStandardStreams = true;
    // startTest redirects standard output for the rest of the process.
    static void keepStandardOutput() {}
    // Ends at once, without exit-time handlers.
    [[noreturn]] static void now(int exitCode) { std::_Exit(exitCode); }
};

#ifdef VARDEX_INPROCESS
// Runs inside a harness: each ends by throwing VardexExit, having taken itself
// the last steps its process would have taken at exit; the standard streams
// stay open for the next run, and standard output comes back from a startTest
// redirection when the state is reset.
struct InProcessExit {
    static constexpr bool endsThroughDestructors = false;
    static constexpr bool closesStandardStreams = false;
    static void keepStandardOutput();   // inprocess.h
    [[noreturn]] static void now(int exitCode) { throw VardexExit{exitCode}; }
};
using Exit = InProcessExit;
#else
using Exit = ProcessExit;
#endif

// Closes a file that a character source owns.
inline void closeOwnedFile(std::FILE* file) {
    if (!Exit::closesStandardStreams && (file == stdin || file == stdout || file == stderr)) return;
    std::fclose(file);
}

}  // namespace vardex::detail
