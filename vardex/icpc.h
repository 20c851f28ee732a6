// The judge convention of the ICPC problem package format, chosen at compile
// time by defining VARDEX_ICPC before including vardex.h: a checker is run as
// `checker input answer feedback_dir < output`, an interactor as `interactor
// input answer feedback_dir` between the participant's standard streams, a
// validator reads its test on standard input. Exit code 42 accepts, 43
// rejects; any other code (a failure, 3) is an error of the judging programs.
// Without the macro this header declares nothing and nothing changes.
#pragma once

#ifdef VARDEX_ICPC

#include <cstdio>
#include <string>

#include "verdicts.h"

namespace vardex::detail {

inline constexpr int icpcAccept = 42;
inline constexpr int icpcReject = 43;

// The feedback folder named on the command line; empty before registration
// and after a failed write to it (the failure is then shown on the console).
extern std::string icpcFeedbackDir;   // defined in globals.h

// Set by the verdict routine: a validator that ends without one accepted its test.
inline bool icpcVerdictGiven = false;

// Checkers and interactors: accepted, scored and partial verdicts accept (the
// score goes to score.txt), wrong answers and format errors reject, failures
// keep their own code. Validators: only an accepted test is accepted; every
// fault of the test is reported as a failure on inf, so every verdict rejects.
inline int icpcExitCode(TResult result) {
    if (vardexMode == _validator) return result == _ok ? icpcAccept : icpcReject;
    switch (result) {
        case _ok:
        case _points: return icpcAccept;
        case _wa:
        case _pe:
        case _extra_output:
        case _unexpected_eof: return icpcReject;
        default: return result >= _partially_correct ? icpcAccept : resultExitCode(result);
    }
}

// Writes feedback_dir/name; false when the file cannot be written whole.
inline bool icpcWriteFeedback(const char* name, const std::string& text) {
    std::FILE* file = std::fopen((icpcFeedbackDir + "/" + name).c_str(), "w");
    if (file == nullptr) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && written;
}

}  // namespace vardex::detail

#endif
