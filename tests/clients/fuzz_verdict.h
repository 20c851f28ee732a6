// Whether a finished run of a fuzz client ended the way every vardex program
// must: a framework exit code (0, 1, 2, 3 or 7) and, whenever a verdict was
// reported, exactly one report on standard error whose label agrees with the
// exit code. Shared by the fuzzing harness (fuzz_harness.h) and the test that
// replays the kept inputs (tests/fuzz_test.cpp).
#pragma once

#include <string>

// How a client's report may look.
struct FuzzReportRules {
    // A successful run may end silently (validators, generators): exit code 0
    // with nothing on standard error.
    bool silentSuccess = false;
    // Messages may quote arbitrary text given to the program (option values,
    // pattern texts), line feeds included: only the label and the final line
    // feed are checked, not that the report is one line.
    bool messagesMayHoldLineFeeds = false;
    // A second report that may follow the verdict, one line starting with this
    // text: a validator writes its test overview log after its verdict, and a
    // log that cannot be written is reported then (the exit code stays 3).
    const char* mayFollow = nullptr;
};

// The rules of each fuzz client (fuzz_<target>.cpp): a checker always reports;
// a validator may end silently and may add a failure to write its overview log
// after its verdict; the generators (options, pattern) may end silently and
// quote arbitrary text in their failures.
inline FuzzReportRules fuzzRulesFor(const std::string& target) {
    if (target == "checker") return FuzzReportRules{};
    if (target == "validator") return FuzzReportRules{true, false, "FAIL Validator::writeTestOverviewLog: "};
    return FuzzReportRules{true, true, nullptr};
}

// The label a report with this exit code must start with.
inline const char* fuzzLabelFor(int exitCode) {
    switch (exitCode) {
        case 0: return "ok ";
        case 1: return "wrong answer ";
        case 2: return "wrong output format ";
        case 3: return "FAIL ";
        case 7: return "points ";
        default: return nullptr;
    }
}

// The form standard error takes when the verdict went to a result file.
inline const char* const fuzzSeeFileReport = "\nSee file to check exit message\n";

// "" when the run is sound, else what is wrong with it. `resultFile` is the
// content of the result file when the run left one, null otherwise.
inline std::string fuzzFinding(const FuzzReportRules& rules, int exitCode, const std::string& err,
                               const std::string* resultFile) {
    const char* label = fuzzLabelFor(exitCode);
    if (label == nullptr) return "exit code " + std::to_string(exitCode) + " is not a framework exit code";
    if (exitCode == 0 && err.empty() && rules.silentSuccess) return "";
    if (err.empty()) return "exit code " + std::to_string(exitCode) + " without a report on standard error";

    if (err == fuzzSeeFileReport) {
        // A points verdict given without a score (quit(_points, message)) writes
        // its message as passed, which may be empty; writing nothing succeeds
        // even on a full device, whose content the harness cannot see.
        const bool mayBeEmpty = exitCode == 7;
        if (resultFile == nullptr && !mayBeEmpty) return "the report points to a result file that was not written";
        if (resultFile != nullptr && resultFile->empty() && exitCode != 0 && !mayBeEmpty)
            return "the result file of a failed run is empty";
        return "";
    }
    if (err.compare(0, std::string(label).length(), label) != 0)
        return "exit code " + std::to_string(exitCode) + " but the report does not start with \"" + label + "\"";
    if (err.back() != '\n') return "the report does not end with a line feed";
    if (!rules.messagesMayHoldLineFeeds) {
        const std::size_t firstEnd = err.find('\n');
        const std::string second = err.substr(firstEnd + 1);
        const bool allowedSecond = rules.mayFollow != nullptr && exitCode == 3 &&
                                   second.compare(0, std::string(rules.mayFollow).length(), rules.mayFollow) == 0 &&
                                   second.find('\n') + 1 == second.length();
        if (!second.empty() && !allowedSecond) return "more than one line on standard error (a second report?)";
    }
    return "";
}
