// The judge convention of the ICPC problem package format, chosen by defining
// VARDEX_ICPC before including vardex.h (modes.h selects the convention): a
// checker is run as `checker input answer feedback_dir < output`, an
// interactor as `interactor input answer feedback_dir` between the
// participant's standard streams, a validator reads its test on standard
// input. Exit code 42 accepts, 43 rejects; any other code (a failure, 3) is an
// error of the judging programs. Registration adds the feedback folder to the
// report sinks (report.h): the judge shows its judgemessage.txt.
#pragma once

#include <cstdio>
#include <fstream>
#include <string>

#include "platform.h"
#include "verdicts.h"
#include "state.h"
#include "help.h"

namespace vardex::detail {

struct IcpcConvention {
    static constexpr int accept = 42;
    static constexpr int reject = 43;

    // The command lines, shown by the usage failures and the help.
    static constexpr const char* checkerArguments =
        "<input-file> <answer-file> <feedback-dir> [<arguments>...] < <output-file>";
    static constexpr const char* interactorArguments = "<input-file> <answer-file> <feedback-dir> [<arguments>...]";

    // Checkers and interactors: accepted, scored and partial verdicts accept
    // (the score goes to score.txt), wrong answers and format errors reject,
    // failures keep their own code. Validators: only an accepted test is
    // accepted; every fault of the test is reported as a failure on inf, so
    // every verdict rejects.
    static int exitCode(TResult reported, int programMode) {
        if (programMode == _validator) return reported == _ok ? accept : reject;
        switch (reported) {
            case _ok:
            case _points: return accept;
            case _wa:
            case _pe:
            case _extra_output:
            case _unexpected_eof: return reject;
            default: return reported >= _partially_correct ? accept : resultExitCode(reported);
        }
    }

    static void registerChecker(int argc, char* argv[]) { registerJudged(argc, argv, checkerArguments); }
    static void registerInteractor(int argc, char* argv[]) { registerJudged(argc, argv, interactorArguments); }

    // A validator that read its test to the end and returned accepts it.
    static void endWithoutVerdict() {
        if (state.mode != _validator || state.verdictGiven) return;
        std::fflush(nullptr);
        Exit::now(accept);
    }

    // Writes feedback_dir/name; false when the file cannot be written whole.
    static bool writeFeedback(const char* name, const std::string& text) {
        std::FILE* file = std::fopen((state.feedbackDir + "/" + name).c_str(), "w");
        if (file == nullptr) return false;
        const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
        return std::fclose(file) == 0 && written;
    }

private:
    // The judge's command line: input, answer, feedback folder, then the
    // judge's flags (ignored). The output under test (or the participant) is
    // standard input; verdicts are written to the feedback folder from here on.
    static void registerJudged(int argc, char* argv[], const char* arguments) {
        if (argc < 4) usage(arguments, true);
        resultName = "";
        appesMode = false;
        state.feedbackDir = argv[3];
        state.sinks |= feedbackSink;
        if (!standardInputOpen()) quit(_fail, "Standard input is closed");
        inf.init(argv[1], _input);
        if (vardexMode == _interactor) {
            tout.fileName = state.feedbackDir + "/testoutput.txt";
            tout.open(tout.fileName, std::ios_base::out);
            if (tout.fail() || !tout.is_open())
                quit(_fail, "Can not write to the test-output-file '" + tout.fileName + "'");
        }
        ouf.init(stdin, _output);
        ans.init(argv[2], _answer);
    }
};

}  // namespace vardex::detail
