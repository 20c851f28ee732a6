// The verdict routines: InStream::quit and everything that funnels into it
// (the stream and global verdict forms, points, ensure, the framework's own
// failures) hand the verdict to the verdict path (report.h); halt, the test
// case, the shared formatting step and the start-up self-test.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "verdicts.h"
#include "format.h"
#include "instream.h"
#include "state.h"
#include "report.h"

inline void InStream::quit(TResult result, const char* msg) {
    vardex::detail::report({vardex::detail::factsOf(*this), result, msg});
}

inline void InStream::quits(TResult result, std::string msg) { quit(result, msg.c_str()); }

inline void InStream::quitf(TResult result, const char* fmt, ...) {
    std::va_list args;
    va_start(args, fmt);
    std::string message = FMT_TO_RESULT(fmt, args);
    va_end(args);
    quit(result, message.c_str());
}

inline void InStream::quitif(bool condition, TResult result, const char* fmt, ...) {
    if (!condition) return;
    std::va_list args;
    va_start(args, fmt);
    std::string message = FMT_TO_RESULT(fmt, args);
    va_end(args);
    quit(result, message.c_str());
}

inline void InStream::ensuref(bool condition, const char* fmt, ...) {
    if (condition) return;
    std::va_list args;
    va_start(args, fmt);
    std::string message = FMT_TO_RESULT(fmt, args);
    va_end(args);
    quit(_wa, message.c_str());
}

inline void InStream::__vardex_ensure(bool condition, std::string message) {
    if (!condition) quit(_wa, message.c_str());
}

inline void quit(TResult result, const char* msg) { ouf.quit(result, msg); }

inline void quit(TResult result, const std::string& msg) { ouf.quit(result, msg.c_str()); }

inline void quitf(TResult result, const char* fmt, ...) {
    std::va_list args;
    va_start(args, fmt);
    std::string message = FMT_TO_RESULT(fmt, args);
    va_end(args);
    ouf.quit(result, message.c_str());
}

inline void quitif(bool condition, TResult result, const char* fmt, ...) {
    if (!condition) return;
    std::va_list args;
    va_start(args, fmt);
    std::string message = FMT_TO_RESULT(fmt, args);
    va_end(args);
    ouf.quit(result, message.c_str());
}

namespace vardex::detail {

inline void fail(const std::string& message) { quitf(_fail, "%s", message.c_str()); }

// "<points> <message>", or the points alone when there is no message.
inline std::string pointsMessage(const std::string& score, const char* message) {
    if (message == nullptr || *message == 0) return score;
    return score + " " + message;
}

[[noreturn]] inline void quitPoints(double score, const char* message) {
    state.points = score;
    quit(_points, pointsMessage(removeDoubleTrailingZeroes(format("%.10f", score)), message));
}

[[noreturn]] inline void quitPoints(int score, const char* message) {
    state.points = score;
    quit(_points, pointsMessage(format("%d", score), message));
}

// Points of an integral type other than int (long long, size_t, ...): the
// score in decimal, as the int form writes it.
template <typename T>
[[noreturn]] void quitPointsIntegral(T score, const char* message) {
    state.points = static_cast<double>(score);
    quit(_points, pointsMessage(vtos(score), message));
}

}  // namespace vardex::detail

inline void quitp(float points, const std::string& message) {
    vardex::detail::quitPoints(static_cast<double>(points), message.c_str());
}
inline void quitp(double points, const std::string& message) { vardex::detail::quitPoints(points, message.c_str()); }
inline void quitp(long double points, const std::string& message) {
    vardex::detail::quitPoints(static_cast<double>(points), message.c_str());
}
inline void quitp(int points, const std::string& message) { vardex::detail::quitPoints(points, message.c_str()); }

template <typename T, typename>
void quitp(T points, const std::string& message) {
    vardex::detail::quitPointsIntegral(points, message.c_str());
}

// The message formatted as quitf formats it, then the run ends as the form with
// a message does. A message given alone is taken as written: quitp(0.5, "50%
// done"). Being a template, the form is preferred to the std::string one for a
// literal message without being ambiguous with it.
template <typename T, typename... Args, typename>
void quitp(T points, const char* fmt, Args... args) {
    std::string message;
    if constexpr (sizeof...(Args) == 0)
        message = fmt == nullptr ? "" : fmt;
    else
        message = vardex::detail::vformat(fmt, args...);
    quitp(points, message);   // the form with a message for this type of points
}

inline void vardex::detail::ensureHolds(bool condition, const char* message) {
    if (!condition) quit(_fail, message);
}

inline void ensuref(bool condition, const char* fmt, ...) {
    if (condition) return;
    std::va_list args;
    va_start(args, fmt);
    std::string message = FMT_TO_RESULT(fmt, args);
    va_end(args);
    quit(_fail, message);
}

// ensure(a <= b) fails with the condition as written: Condition failed: "a <= b".
// Variadic, so that a condition holding commas (a template argument list) is one argument.
#define ensure(...) \
    ::vardex::detail::ensureHolds(static_cast<bool>(__VA_ARGS__), "Condition failed: \"" #__VA_ARGS__ "\"")

namespace vardex::detail {

// NaN by the arithmetic test (through a volatile copy), or by the bit pattern
// of x or -x, so the test still holds when the arithmetic one is optimised away.
inline bool isNaN(double x) {
    volatile double copy = x;
    const bool arithmetic = (copy != copy) && !(copy == copy) && !(1.0 > copy) && !(1.0 < copy);
    const double negated = -x;
    std::uint64_t bits;
    std::uint64_t negatedBits;
    std::memcpy(&bits, &x, sizeof bits);
    std::memcpy(&negatedBits, &negated, sizeof negatedBits);
    return arithmetic || bits == 0xFFF8000000000000ULL || negatedBits == 0xFFF8000000000000ULL;
}

inline double doubleFromBits(std::uint64_t bits) {
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

inline void ensurePreconditions() {
    if (!isNaN(doubleFromBits(0x7FF8000000000000ULL)) || !isNaN(doubleFromBits(0xFFF8000000000000ULL)))
        quit(_fail, "Function __vardex_isNaN is not working correctly: possible reason is '-ffast-math'");
}

}  // namespace vardex::detail

[[noreturn]] inline void halt(int exitCode) { vardex::detail::report(vardex::detail::endRun(exitCode)); }

inline void setTestCase(int testCase) {
    vardex::detail::state.hasTestCase = true;
    vardex::detail::state.testCase = testCase;
}

inline void unsetTestCase() {
    vardex::detail::state.hasTestCase = false;
    vardex::detail::state.testCase = -1;
}

namespace vardex::detail {

// The shared formatting buffer behind every printf-style entry point: one
// static block, so formatting a message never allocates a buffer. Scratch
// space, not state: no call relies on what an earlier one left in it.
inline char formatBuffer[16777216];

}  // namespace vardex::detail

// Formats into the shared buffer and copies the text out; a message is cut at
// 16777215 characters. Re-entry (formatting while formatting) is a failure whose
// report does not use the buffer again.
inline std::string FMT_TO_RESULT(const char* fmt, std::va_list args) {
    using vardex::detail::formatBuffer;
    int& usageCount = vardex::detail::state.formatBufferUsageCount;
    if (usageCount != 0) quit(_fail, "FMT_TO_RESULT::__vardex_format_buffer_usage_count != 0");
    usageCount = 1;
    std::vsnprintf(formatBuffer, sizeof(formatBuffer), fmt, args);
    formatBuffer[sizeof(formatBuffer) - 1] = 0;
    std::string result(formatBuffer);
    usageCount--;
    return result;
}
