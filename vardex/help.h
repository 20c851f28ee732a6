// The help text and the usage failure of the programs' command lines, with
// the framework's version and its release notes (CHANGELOG.md holds the same
// notes; a test keeps the two in agreement).
#pragma once

#include <cstdio>
#include <string>

#include "verdicts.h"
#include "guard.h"
#include "state.h"

namespace vardex::detail {
// The framework's version and the help banner's home-page reference and credit.
inline const char* const version = "0.9.34-SNAPSHOT";
inline const char* const homePage = "home page: README.md of the vardex sources";
inline const char* const credit = "written and kept by the vardex developers";
}  // namespace vardex::detail

// Release notes shown by the help, newest first.
inline const char* const latestFeatures[] = {
    "In-process runs for fuzzers and tests: define VARDEX_INPROCESS, run with vardexRunInProcess, reset with vardexReset",
    "Strict line ends follow the platform (LF, CR LF on Windows); VARDEX_STRICT_LF or VARDEX_STRICT_CRLF forces one",
    "ensure(cond) and ensuref(cond, format, ...) anywhere in a program; quitp(points, format, ...)",
    "Checker helpers: doubleCompare, doubleDelta, englishEnding, compress, upperCase, lowerCase, toString",
    "Failures to write the interactor's test output are reported as FAIL, also at normal program end",
    "readLong accepts bounds of any integral types: readLong(1, 100, \"n\") compiles",
    "Validators of LF files: define VARDEX_STRICT_LF before including vardex.h",
    "The test overview log is written after a failure verdict too",
    "Bounds hits of doubles use the absolute distance near zero and the relative one elsewhere",
    "Range messages name the array element: Integer element a[2] equals to 0, violates the range [1, 100]",
    "Range bounds with many trailing zeros are shown as 10^9 or 5*10^8",
    "Integers are read in one pass with one accepted text per value (no '+', no '-0', no leading zeros)",
    "Strict doubles: fixed decimal form, bounded count of digits after the point, no redundant minus",
    "Validator features: addFeature(name) declares one, feature(name) marks it for this test",
    "Validator command line: --testset, --group and --testOverviewLogFileName",
    "Checker result file in plain or XML form (report file and -appes)",
    "registerVardex(argc, ...) registers a checker from file names given in code",
    "startTest(n) redirects standard output to the file named n",
    "The exit-time guard fails a checker without a verdict and a validator without readEof",
    "Verdict messages keep one group of details: test case, stream name and line",
    "Messages longer than maxMessageLength are cut behind a warning",
    "Unopened streams read as empty streams",
    "Reproducible random source seeded from the generator's command line",
    "Patterns: matching tokens and generating random strings from one small regular language",
    "Generator options: opt<T>(name) and has_opt(name)",
};

namespace vardex::detail {

// The usage failure: the program's command line, with a hint at the help or without.
[[noreturn]] inline void usage(const char* arguments, bool withHelpHint) {
    std::string message = std::string("Program must be run with the following arguments: ") + arguments;
    if (withHelpHint) message += "\nUse \"--help\" to get help information";
    quit(_fail, message);
}

// The help text on standard error, with the program's command line; ends the
// run with exit code 3 and no verdict, so the exit-time guard stays silent.
[[noreturn]] inline void help(const char* arguments) {
    std::fprintf(stderr, "VARDEX %s, %s, %s\n", version, homePage, credit);
    std::fprintf(stderr, "Checker name: \"%s\"\n", checkerName.c_str());
    std::fprintf(stderr, "\n");
    std::fprintf(stderr, "Latest features: \n");
    for (const char* note : latestFeatures) std::fprintf(stderr, "*) %s\n", note);
    std::fprintf(stderr, "\n");
    std::fprintf(stderr, "Program must be run with the following arguments: \n");
    std::fprintf(stderr, "    %s\n\n", arguments);
    disableFinalizeGuard();
    halt(3);
}

}  // namespace vardex::detail
