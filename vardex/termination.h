// Ending a run: the verdict routine InStream::quit and everything that funnels
// into it (stream and global verdict forms, points, the framework's own
// failures), the message details group, the result file, and halt.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <limits>
#include <string>

#include "exit.h"
#include "verdicts.h"
#include "format.h"
#include "instream.h"
#include "result.h"
#include "validator.h"
#include "guard.h"
#include "modes.h"
#include "icpc.h"

namespace vardex::detail {

// Normal termination with this exit code. A process runs exit(); an in-process
// run ends as its process would: the globals that report when destroyed (tout,
// then the exit-time guard, in that order: globals.h) take their last steps,
// every stream is flushed, and only then is the run left.
[[noreturn]] inline void exitNormally(int exitCode) {
    if (Exit::endsThroughDestructors) std::exit(exitCode);
    tout.closeAtExit();
    vardexFinalizeGuard.finish();
    std::cout.flush();
    std::fflush(nullptr);
    Exit::now(exitCode);
}

// Where the two markers of the details group stand in a message.
struct MarkerScan {
    static constexpr std::size_t ABSENT = std::string::npos;
    static constexpr std::size_t REPEATED = std::string::npos - 1;
    std::size_t open = ABSENT;
    std::size_t close = ABSENT;

    explicit MarkerScan(const std::string& message) {
        for (std::size_t i = 0; i < message.length(); i++) {
            if (message[i] == InStream::OPEN_MARK) open = (open == ABSENT ? i : REPEATED);
            if (message[i] == InStream::CLOSE_MARK) close = (close == ABSENT ? i : REPEATED);
        }
    }

    // Exactly one of each, open before close.
    bool hasGroup() const { return open < REPEATED && close < REPEATED && open < close; }
};

// Adds `extra` to the message's details group, creating the group if needed;
// an item already in the group stays there once.
inline std::string appendMessage(const std::string& message, const std::string& extra) {
    MarkerScan scan(message);
    if (scan.hasGroup()) {
        std::size_t found = message.find(extra, scan.open);
        if (found != std::string::npos && found < scan.close) return message;
        return message.substr(0, scan.close) + ", " + extra + message.substr(scan.close);
    }
    return message + " " + InStream::OPEN_MARK + extra + InStream::CLOSE_MARK;
}

// The details group shown in round brackets.
inline std::string toPrintableMessage(const std::string& message) {
    MarkerScan scan(message);
    if (!scan.hasGroup()) return message;
    std::string printable = message;
    printable[scan.open] = '(';
    printable[scan.close] = ')';
    return printable;
}

// Writes text escaped for XML: the five markup characters as entities, bytes
// below 32 as '.', every other byte unchanged.
inline void xmlSafeWrite(std::FILE* file, const char* text) {
    for (const char* c = text; *c != 0; c++) {
        switch (*c) {
            case '&': std::fprintf(file, "&amp;"); break;
            case '<': std::fprintf(file, "&lt;"); break;
            case '>': std::fprintf(file, "&gt;"); break;
            case '"': std::fprintf(file, "&quot;"); break;
            default:
                if (static_cast<unsigned char>(*c) < 32)
                    std::fputc('.', file);
                else
                    std::fputc(*c, file);
        }
    }
}

// Shown on the console when there is no result file.
inline void showOnConsole(const std::string& text) {
    if (resultName.empty()) std::fprintf(stderr, "%s", text.c_str());
}

// How a verdict is shown: its label and the verdict reported.
struct VerdictLabel {
    std::string text;
    TResult reported;
};

}  // namespace vardex::detail

[[noreturn]] inline void halt(int exitCode) {
    using namespace vardex::detail;
    if (terminating) {
        // Normal termination is already destroying the globals and the guard
        // is reporting a failure: finish the guard's last step (the overview
        // log) and leave without running exit() a second time.
        validator.writeTestOverviewLog();
        std::fflush(nullptr);
        Exit::now(exitCode);
    }
    exitNormally(exitCode);
}

inline void InStream::quit(TResult result, const char* msg) {
    using namespace vardex::detail;
    if (VardexFinalizeGuard::alive) vardexFinalizeGuard.quitCalls++;
#ifdef VARDEX_ICPC
    icpcVerdictGiven = true;
#endif

    std::string message = trim(msg);
    if (hasTestCase) {
        if (result != _ok)
            message = appendMessage(message, "test case " + vtos(testCase));
        else
            message = appendMessage(message, vtos(testCase) + (testCase == 1 ? " test case" : " test cases"));
    }

    if (message.length() > maxMessageLength) {
        const std::string warning =
            "message length exceeds " + vtos(maxMessageLength) + ", the message is truncated: ";
        // When the limit is shorter than the warning the count wraps and the
        // whole message stays behind it.
        message = warning + message.substr(0, maxMessageLength - warning.length());
    }

    // Any verdict raised on the test input or the answer is a failure of the tools.
    if (mode != _output && result != _fail) {
        if (mode == _input && vardexMode == _validator && lastLine != -1)
            quits(_fail, appendMessage(appendMessage(message, name), "line " + vtos(lastLine)));
        quits(_fail, appendMessage(message, name));
    }
    if (mode == _output && result == _unexpected_eof) result = _pe;

    if (mode == _output && (result == _ok || result == _points || result >= _partially_correct)) {
        if (vardexMode != _interactor && !ouf.seekEof()) quit(_extra_output, "Extra information in the output file");
    }

    // The interactor's test output is closed before anything is shown, so that
    // a failed write to it becomes the verdict (a failure) instead of being lost.
    closeTestOutput();

    VerdictLabel label;
    switch (result) {
        case _ok: label = {"ok ", _ok}; break;
        case _wa: label = {"wrong answer ", _wa}; break;
        case _pe: label = {"wrong output format ", _pe}; break;
        case _fail: label = {"FAIL ", _fail}; break;
        case _extra_output: label = {"wrong output format ", _pe}; break;
        case _points: label = {"points ", _points}; break;
        default:
            if (result < _partially_correct) quit(_fail, "What is the code ??? ");
            label = {format("partially correct (%d) ", result - _partially_correct), result};
    }
    const bool partial = result >= _partially_correct;
    showOnConsole(label.text);

    const std::string printable = toPrintableMessage(message);
    if (!resultName.empty()) {
        std::FILE* resultFile = std::fopen(resultName.c_str(), "w");
        if (resultFile == nullptr) {
            resultName = "";
            quit(_fail, "Can not write to the result file");
        }
        if (appesMode) {
            std::fprintf(resultFile, "<?xml version=\"1.0\" encoding=\"windows-1251\"?>");
            if (partial) {
                std::fprintf(resultFile, "<result outcome = \"%s\" pctype = \"%d\">", outcomes[16].c_str(),
                             result - _partially_correct);
            } else if (result == _points) {
                if (lastPoints > std::numeric_limits<double>::max()) {
                    // Reopened from scratch by the failure report below.
                    std::fclose(resultFile);
                    quit(_fail, "Expected points, but infinity found");
                }
                const std::string score = removeDoubleTrailingZeroes(format("%.10f", lastPoints));
                std::fprintf(resultFile, "<result outcome = \"%s\" points = \"%s\">", outcomes[_points].c_str(),
                             score.c_str());
            } else {
                std::fprintf(resultFile, "<result outcome = \"%s\">", outcomes[label.reported].c_str());
            }
            xmlSafeWrite(resultFile, printable.c_str());
            std::fprintf(resultFile, "</result>\n");
        } else {
            std::fprintf(resultFile, "%s", printable.c_str());
        }
        if (std::fclose(resultFile) != 0) {
            resultName = "";
            quit(_fail, "Can not write to the result file");
        }
    }

    showOnConsole(printable);
    std::fprintf(stderr, "\n");

#ifdef VARDEX_ICPC
    // The judge shows the label and the message; a score goes beside them.
    if (!icpcFeedbackDir.empty()) {
        std::string score;
        if (label.reported == _points) {
            if (lastPoints > std::numeric_limits<double>::max()) quit(_fail, "Expected points, but infinity found");
            score = removeDoubleTrailingZeroes(format("%.10f", lastPoints));
        } else if (partial) {
            score = vtos(label.reported - _partially_correct);
        }
        if (!icpcWriteFeedback("judgemessage.txt", label.text + printable) ||
            (!score.empty() && !icpcWriteFeedback("score.txt", score))) {
            const std::string folder = icpcFeedbackDir;
            icpcFeedbackDir = "";
            quits(_fail, "Can not write to the feedback folder '" + folder + "'");
        }
    }
#endif

    inf.close();
    ouf.close();
    ans.close();
    // tout was closed above, before the verdict was shown.

    if (!resultName.empty()) std::fprintf(stderr, "See file to check exit message\n");
#ifdef VARDEX_ICPC
    halt(icpcExitCode(label.reported));
#else
    halt(resultExitCode(label.reported));
#endif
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
    lastPoints = score;
    quit(_points, pointsMessage(removeDoubleTrailingZeroes(format("%.10f", score)), message));
}

[[noreturn]] inline void quitPoints(int score, const char* message) {
    lastPoints = score;
    quit(_points, pointsMessage(format("%d", score), message));
}

// Points of an integral type other than int (long long, size_t, ...): the
// score in decimal, as the int form writes it.
template <typename T>
[[noreturn]] void quitPointsIntegral(T score, const char* message) {
    lastPoints = static_cast<double>(score);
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
