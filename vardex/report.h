// The verdict path. A verdict asked for on a stream is decided (decide: a pure
// step, callable in-process without ending the run), written to the report
// sinks the registration chose (the result file in plain or XML form, the
// console, the ICPC feedback folder) and ends the run through the one exit
// step (endRun). A sink that cannot write, and a failure met while closing the
// interactor's test output or while ending the run, give the verdict that
// replaces the one being reported: the path starts over with it, without
// calling a verdict routine again.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "verdicts.h"
#include "format.h"
#include "instream.h"
#include "validator.h"
#include "guard.h"
#include "testoutput.h"
#include "state.h"
#include "icpc.h"
#include "modes.h"

namespace vardex::detail {

// The stream a verdict is raised on, as the verdict path reads it.
struct StreamFacts {
    TMode mode = _input;
    std::string name;
    int lastLine = -1;
    std::size_t maxMessageLength = 32000;
};

inline StreamFacts factsOf(const InStream& stream) {
    return {stream.mode, stream.name, stream.lastLine, stream.maxMessageLength};
}

// A verdict asked for: the stream it is raised on, the verdict and the message.
struct VerdictRequest {
    StreamFacts stream;
    TResult result;
    std::string message;
};

// The framework's own failure, as __vardex_fail reports it: _fail on ouf.
inline VerdictRequest frameworkFailure(std::string message) { return {factsOf(ouf), _fail, std::move(message)}; }

// What the decision reads of the run besides the request.
struct RunFacts {
    int mode = _unknown;   // vardexMode
    bool hasTestCase = false;
    int testCase = -1;
};

inline RunFacts runFacts() { return {state.mode, state.hasTestCase, state.testCase}; }

// A decision: the verdict that replaces the request (the path starts over with
// it), or the verdict as reported.
struct Decision {
    std::optional<VerdictRequest> instead;
    TResult verdict = _fail;    // after the stream's rules: _extra_output and 16 + n as raised
    TResult reported = _fail;   // as the judge reads it: _extra_output is _pe
    std::string label;          // "wrong answer "
    std::string message;        // with its details group between the markers
    std::string printable;      // with the group in round brackets
    int exitCode = 3;

    bool partial() const { return verdict >= _partially_correct; }
};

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

// printf of one int or double into a string, without the shared formatting
// buffer: the verdict path must work while that buffer reports its own misuse.
template <typename Number>
std::string formatNumber(const char* format, Number value) {
    const int length = std::snprintf(nullptr, 0, format, value);
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(&text[0], text.size(), format, value);
    text.pop_back();
    return text;
}

// A score as quitp shows it: %.10f without its trailing zeros but one.
inline std::string scoreText(double score) { return removeDoubleTrailingZeroes(formatNumber("%.10f", score)); }

inline bool scoreMissing(double score) { return score > std::numeric_limits<double>::max(); }

// The decision: the message trimmed, given the test case and cut to the
// stream's limit; then the stream's rules (a verdict on inf or ans is a
// failure of the tools that names the stream, an end of output too early is
// a format error), the check for data after an accepted answer, and the label.
// outputHasMore() is asked only for that check: whether ouf holds more than
// blanks.
template <typename OutputHasMore>
Decision decide(const VerdictRequest& request, const RunFacts& run, OutputHasMore&& outputHasMore) {
    const StreamFacts& stream = request.stream;
    TResult result = request.result;
    Decision decision;
    auto instead = [&](TResult replacement, std::string message) {
        decision.instead = VerdictRequest{stream, replacement, std::move(message)};
        return decision;
    };

    std::string message = trim(request.message);
    if (run.hasTestCase) {
        if (result != _ok)
            message = appendMessage(message, "test case " + vtos(run.testCase));
        else
            message = appendMessage(message, vtos(run.testCase) + (run.testCase == 1 ? " test case" : " test cases"));
    }
    if (message.length() > stream.maxMessageLength) {
        const std::string warning =
            "message length exceeds " + vtos(stream.maxMessageLength) + ", the message is truncated: ";
        // When the limit is shorter than the warning the count wraps and the
        // whole message stays behind it.
        message = warning + message.substr(0, stream.maxMessageLength - warning.length());
    }

    if (stream.mode != _output && result != _fail) {
        if (stream.mode == _input && run.mode == _validator && stream.lastLine != -1)
            return instead(_fail, appendMessage(appendMessage(message, stream.name), "line " + vtos(stream.lastLine)));
        return instead(_fail, appendMessage(message, stream.name));
    }
    if (stream.mode == _output && result == _unexpected_eof) result = _pe;
    if (stream.mode == _output && (result == _ok || result == _points || result >= _partially_correct) &&
        run.mode != _interactor && outputHasMore())
        return instead(_extra_output, "Extra information in the output file");

    decision.verdict = result;
    decision.reported = result;
    switch (result) {
        case _ok: decision.label = "ok "; break;
        case _wa: decision.label = "wrong answer "; break;
        case _pe: decision.label = "wrong output format "; break;
        case _fail: decision.label = "FAIL "; break;
        case _extra_output:
            decision.label = "wrong output format ";
            decision.reported = _pe;
            break;
        case _points: decision.label = "points "; break;
        default:
            if (result < _partially_correct) return instead(_fail, "What is the code ??? ");
            decision.label = formatNumber("partially correct (%d) ", result - _partially_correct);
    }
    decision.message = message;
    decision.printable = toPrintableMessage(message);
    decision.exitCode = Convention::exitCode(decision.reported, run.mode);
    return decision;
}

// Writes text escaped for XML: the four markup characters as entities, bytes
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

// ---- The sinks. Each writes the decision, or gives the verdict that replaces it.

// The printable message as it is.
inline void writePlainResult(std::FILE* file, const Decision& decision) {
    std::fprintf(file, "%s", decision.printable.c_str());
}

// One element naming the outcome (and the grade or the score) around the
// escaped message. A score that no quitp set cannot be written.
inline std::optional<std::string> writeXmlResult(std::FILE* file, const Decision& decision) {
    std::fprintf(file, "<?xml version=\"1.0\" encoding=\"windows-1251\"?>");
    if (decision.partial()) {
        std::fprintf(file, "<result outcome = \"%s\" pctype = \"%d\">", outcomes[16].c_str(),
                     decision.verdict - _partially_correct);
    } else if (decision.verdict == _points) {
        if (scoreMissing(state.points)) return "Expected points, but infinity found";
        std::fprintf(file, "<result outcome = \"%s\" points = \"%s\">", outcomes[_points].c_str(),
                     scoreText(state.points).c_str());
    } else {
        std::fprintf(file, "<result outcome = \"%s\">", outcomes[decision.reported].c_str());
    }
    xmlSafeWrite(file, decision.printable.c_str());
    std::fprintf(file, "</result>\n");
    return std::nullopt;
}

// The result file named by resultName, written from scratch in the form
// appesMode chooses. A file that cannot be written is forgotten, so that the
// failure that replaces the verdict goes to the console.
inline std::optional<std::string> writeResultFile(const Decision& decision) {
    if (resultName.empty()) return std::nullopt;
    std::FILE* file = std::fopen(resultName.c_str(), "w");
    if (file == nullptr) {
        resultName = "";
        return "Can not write to the result file";
    }
    if (appesMode) {
        if (std::optional<std::string> failure = writeXmlResult(file, decision)) {
            std::fclose(file);   // written again from scratch by the failure's report
            return failure;
        }
    } else {
        writePlainResult(file, decision);
    }
    if (std::fclose(file) != 0) {
        resultName = "";
        return "Can not write to the result file";
    }
    return std::nullopt;
}

// The label and the message on standard error, unless a result file holds them.
inline void writeConsole(const Decision& decision) {
    if (resultName.empty()) {
        std::fprintf(stderr, "%s", decision.label.c_str());
        std::fprintf(stderr, "%s", decision.printable.c_str());
    }
    std::fprintf(stderr, "\n");
}

// The judge's feedback folder: the label and the message in judgemessage.txt,
// the score (points, or the grade of a partial verdict) in score.txt. A folder
// that cannot be written is forgotten.
inline std::optional<std::string> writeFeedback(const Decision& decision) {
    if (state.feedbackDir.empty()) return std::nullopt;
    std::string score;
    if (decision.reported == _points) {
        if (scoreMissing(state.points)) return "Expected points, but infinity found";
        score = scoreText(state.points);
    } else if (decision.partial()) {
        score = vtos(decision.reported - _partially_correct);
    }
    if (!IcpcConvention::writeFeedback("judgemessage.txt", decision.label + decision.printable) ||
        (!score.empty() && !IcpcConvention::writeFeedback("score.txt", score))) {
        const std::string folder = state.feedbackDir;
        state.feedbackDir = "";
        return "Can not write to the feedback folder '" + folder + "'";
    }
    return std::nullopt;
}

// The sinks the registration chose, in order.
inline std::optional<std::string> writeSinks(const Decision& decision) {
    if (state.sinks & resultFileSink)
        if (std::optional<std::string> failure = writeResultFile(decision)) return failure;
    if (state.sinks & consoleSink) writeConsole(decision);
    if (state.sinks & feedbackSink)
        if (std::optional<std::string> failure = writeFeedback(decision)) return failure;
    return std::nullopt;
}

// ---- Ending the run.

// The interactor's test output is closed before a verdict is written, so that
// a failed write becomes the verdict instead of being lost. During normal
// termination it is closed (or gone) already.
inline std::optional<std::string> closeTestOutput() {
    if (state.terminating) return std::nullopt;
    return tout.closeChecked();
}

// The last steps of a run that ends without a verdict of its own: the test
// output closed (normal termination is under way from here), then the guard.
inline std::optional<std::string> finishRun() {
    if (tout.is_open()) {
        state.terminating = true;
        if (std::optional<std::string> failure = tout.closeChecked()) return failure;
    }
    return state.guard.finish();
}

// The one exit step: ends the run with this exit code, as returning it from
// main would. A process calls exit(), whose destructors take the run's last
// steps; an in-process run takes them here. Once normal termination is under
// way, the overview log is written and the run ends at once. Returns only
// with the failure met on the way, which the caller reports.
[[nodiscard]] inline VerdictRequest endRun(int exitCode) {
    if (!state.terminating) {
        if (Exit::endsThroughDestructors()) std::exit(exitCode);
        if (std::optional<std::string> failure = finishRun()) return frameworkFailure(*failure);
        std::cout.flush();
    }
    if (std::optional<std::string> failure = state.validator.tryWriteTestOverviewLog())
        return frameworkFailure(*failure);
    std::fflush(nullptr);
    Exit::now(exitCode);
}

// Reports a verdict and ends the run: decide, close the test output, write
// the sinks, close the streams, end the run. Each failure on the way starts
// the path over with the verdict that replaces the one being reported.
[[noreturn]] inline void report(VerdictRequest request) {
    for (;;) {
        if (VardexFinalizeGuard::alive) state.guard.quitCalls++;
        state.verdictGiven = true;
        Decision decision = decide(request, runFacts(), [] { return !ouf.seekEof(); });
        if (decision.instead) {
            request = std::move(*decision.instead);
            continue;
        }
        if (std::optional<std::string> failure = closeTestOutput()) {
            request = frameworkFailure(*failure);
            continue;
        }
        if (std::optional<std::string> failure = writeSinks(decision)) {
            request = {request.stream, _fail, *failure};
            continue;
        }
        inf.close();
        ouf.close();
        ans.close();
        if (!resultName.empty()) std::fprintf(stderr, "See file to check exit message\n");
        request = endRun(decision.exitCode);
    }
}

}  // namespace vardex::detail

inline std::optional<std::string> VardexFinalizeGuard::finish() {
    using namespace vardex::detail;
    const bool wasAlive = alive;
    alive = false;
    state.terminating = true;
    if (wasAlive) {
        if (vardexMode == _checker && quitCalls == 0) return "Checker must end with quit or quitf call.";
        if (vardexMode == _validator && readEofCalls == 0 && quitCalls == 0)
            return "Validator must end with readEof call.";
    }
    if (std::optional<std::string> failure = validator.tryWriteTestOverviewLog()) return failure;
    Convention::endWithoutVerdict();
    return std::nullopt;
}

inline VardexFinalizeGuard::~VardexFinalizeGuard() {
    using namespace vardex::detail;
    if (!Exit::endsThroughDestructors()) return;
    if (std::optional<std::string> failure = finish()) report(frameworkFailure(*failure));
}

inline vardex::detail::TestOutput::~TestOutput() {
    if (!Exit::endsThroughDestructors() || !is_open()) return;
    state.terminating = true;
    if (std::optional<std::string> fault = closeChecked()) report(frameworkFailure(*fault));
}
