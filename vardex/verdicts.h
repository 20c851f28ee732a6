// Verdicts, program modes, exit codes, the shared formatting buffer and the
// declarations of the verdict routines (defined in termination.h).
#pragma once

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <limits>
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

inline int vardexMode = _unknown;

// Outcome names of the XML result file, by verdict value (defined in globals.h).
extern std::string outcomes[17];

namespace vardex::detail {

// Score of the last quitp call; +infinity while none ran.
inline double lastPoints = std::numeric_limits<double>::infinity();

inline int testCase = -1;
inline bool hasTestCase = false;

// Set while normal termination runs the destructors of the framework's
// globals; from then on a verdict must not call exit() a second time.
inline bool terminating = false;

// The shared formatting buffer behind every printf-style entry point: one
// static block, so formatting a message never allocates a buffer.
inline char formatBuffer[16777216];
inline int formatBufferUsageCount = 0;

}  // namespace vardex::detail

inline void setTestCase(int testCase) {
    vardex::detail::hasTestCase = true;
    vardex::detail::testCase = testCase;
}

inline void unsetTestCase() {
    vardex::detail::hasTestCase = false;
    vardex::detail::testCase = -1;
}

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

[[noreturn]] inline void halt(int exitCode);

// Verdict routines acting on ouf; defined in termination.h because they use the
// streams, which report through them.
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

// The framework's one way of reporting its own failures: _fail with the message.
[[noreturn]] inline void fail(const std::string& message);

// The help text with the program's own command line; ends the run with exit
// code 3 and no verdict. Defined in modes.h; the validator's registration
// calls it too.
[[noreturn]] inline void help(const char* arguments);

// The start-up self-test of every registration routine.
inline bool isNaN(double x);
inline void ensurePreconditions();

// Points of the other integral types (long long, size_t, ...).
template <typename T>
using OtherIntegralPoints = typename std::enable_if<std::is_integral<T>::value && !std::is_same<T, bool>::value &&
                                                    !std::is_same<T, int>::value>::type;

// What ensure(cond) calls.
inline void ensureHolds(bool condition, const char* message);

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

// Formats into the shared buffer and copies the text out; a message is cut at
// 16777215 characters. Re-entry (formatting while formatting) is a failure whose
// report must not use the buffer again.
inline std::string FMT_TO_RESULT(const char* fmt, std::va_list args) {
    using namespace vardex::detail;
    if (formatBufferUsageCount != 0) quit(_fail, "FMT_TO_RESULT::__vardex_format_buffer_usage_count != 0");
    formatBufferUsageCount = 1;
    std::vsnprintf(formatBuffer, sizeof(formatBuffer), fmt, args);
    formatBuffer[sizeof(formatBuffer) - 1] = 0;
    std::string result(formatBuffer);
    formatBufferUsageCount--;
    return result;
}
