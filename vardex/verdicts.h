// Verdicts, stream roles, program modes and exit codes, with the declarations
// of what the areas below reach before it is defined: the verdict routines
// (termination.h), the shared formatting step, the help, and the exit
// strategy (exit.h).
#pragma once

#include <cstdarg>
#include <string>
#include <type_traits>

// The verdict. A fixed underlying type keeps every int a valid value, so
// _pc(n) and out-of-table codes are well defined until quit() refuses them.
enum TResult : int {
    _ok = 0,
    _wa = 1,
    _pe = 2,
    _fail = 3,
    _extra_output = 4,
    _points = 5,
    _unexpected_eof = 8,
    _partially_correct = 16
};

// A partially-correct verdict of grade n; it exits with code n.
inline TResult _pc(int n) { return TResult(_partially_correct + n); }

// The stream roles.
enum TMode { _input = 0, _output = 1, _answer = 2 };

// The program mode, set by the registration call.
enum { _unknown = 0, _checker = 1, _validator = 2, _generator = 3, _interactor = 4 };

// The program mode of this run (a part of the state: state.h).
extern int& vardexMode;

// Exit code of a verdict: _points exits with 7, _pc(n) with n, non-verdicts with 3.
inline int resultExitCode(TResult r) {
    switch (r) {
        case _ok: return 0;
        case _wa: return 1;
        case _pe: return 2;
        case _fail: return 3;
        case _extra_output: return 4;
        case _points: return 7;
        case _unexpected_eof: return 2;
        default: return r >= _partially_correct ? r - _partially_correct : 3;
    }
}

// Verdict messages name the test case set last (termination.h).
inline void setTestCase(int testCase);
inline void unsetTestCase();

// Ends the run with this exit code, as returning it from main would.
[[noreturn]] inline void halt(int exitCode);

// Verdict routines acting on ouf (termination.h).
[[noreturn]] inline void quit(TResult result, const char* msg);
[[noreturn]] inline void quit(TResult result, const std::string& msg);
[[noreturn]] inline void quitf(TResult result, const char* fmt, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;
inline void quitif(bool condition, TResult result, const char* fmt, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 3, 4)))
#endif
    ;
[[noreturn]] inline void quitp(float points, const std::string& message = "");
[[noreturn]] inline void quitp(double points, const std::string& message = "");
[[noreturn]] inline void quitp(long double points, const std::string& message = "");
[[noreturn]] inline void quitp(int points, const std::string& message = "");

namespace vardex::detail {

// Points of the other integral types (long long, size_t, ...).
template <typename T>
using OtherIntegralPoints = typename std::enable_if<std::is_integral<T>::value && !std::is_same<T, bool>::value &&
                                                    !std::is_same<T, int>::value>::type;

}  // namespace vardex::detail

// Points of the other integral types (long long, size_t, ...), with a message.
template <typename T, typename = vardex::detail::OtherIntegralPoints<T>>
[[noreturn]] void quitp(T points, const std::string& message = "");

// Points of any arithmetic type with a printf-style message: quitp(0.5, "%d of %d", a, b).
template <typename T, typename... Args,
          typename = typename std::enable_if<std::is_arithmetic<T>::value && !std::is_same<T, bool>::value>::type>
[[noreturn]] void quitp(T points, const char* fmt, Args... args);

// Checks callable anywhere in a program: a false condition ends the run with
// _fail and the message. A validator then rejects its test; a checker or an
// interactor reports a fault of the jury's files. ensure(cond), the macro in
// termination.h, quotes the condition as written.
inline void ensuref(bool condition, const char* fmt, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

// Formats into the shared buffer and copies the text out (termination.h).
inline std::string FMT_TO_RESULT(const char* fmt, std::va_list args);

namespace vardex::detail {

// The framework's one way of reporting its own failures: _fail with the message.
[[noreturn]] inline void fail(const std::string& message);

// What ensure(cond) calls.
inline void ensureHolds(bool condition, const char* message);

// The help text with the program's own command line; ends the run with exit
// code 3 and no verdict (help.h).
[[noreturn]] inline void help(const char* arguments);

// The start-up self-test of every registration routine.
inline bool isNaN(double x);
inline void ensurePreconditions();

// How a run ends, defined in exit.h for the runs the program is built for:
// runs that are processes, or runs inside an in-process harness.
struct Exit {
    // Whether ending normally runs exit(), whose destructors of the globals
    // let the interactor's test output and the exit-time guard take their
    // last steps; an in-process run takes them itself.
    static bool endsThroughDestructors();
    // Whether a stream bound to a standard stream closes it when it closes.
    static bool closesStandardStreams();
    // Called before startTest redirects standard output.
    static void keepStandardOutput();
    // Ends the run at once, without exit-time handlers.
    [[noreturn]] static void now(int exitCode);
};

}  // namespace vardex::detail
