// Checker and interactor modes: registration from the command line, the help
// text, the interactor's test output and the per-test output files.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform.h"
#include "verdicts.h"
#include "exit.h"
#include "format.h"
#include "instream.h"
#include "result.h"
#include "guard.h"
#include "icpc.h"

// The interactor's test output: a file stream that keeps its file name, so
// that a failure to write the file is reported by name. Constructed after the
// exit-time guard, so it is already closed and gone when the guard runs.
class VardexTestOutput : public std::fstream {
public:
    std::string fileName;

    VardexTestOutput() = default;
    VardexTestOutput(const VardexTestOutput&) = delete;
    VardexTestOutput& operator=(const VardexTestOutput&) = delete;

    // Closes the file; on a failed write ends the run with a failure naming it.
    void closeReporting();

    // A program that ends without a verdict closes the file here; a failed
    // write is still reported (the process is already terminating normally).
    void closeAtExit() {
        if (!is_open()) return;
        vardex::detail::terminating = true;
        closeReporting();
    }

    // A process closes it here; an in-process run closes it at its end.
    ~VardexTestOutput() override {
        if (vardex::detail::Exit::endsThroughDestructors) closeAtExit();
    }
};

extern VardexTestOutput tout;   // defined in globals.h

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

inline void VardexTestOutput::closeReporting() {
    if (!is_open()) return;
    close();
    if (fail()) quit(_fail, "Can not write to the test-output-file '" + fileName + "'");
}

namespace vardex::detail {

// Closes the test output before a verdict is shown, so that a failed write
// becomes the verdict instead of being lost. Does nothing during normal
// termination, when tout no longer exists.
inline void closeTestOutput() {
    if (!terminating) tout.closeReporting();
}

// The checker's arguments, shown by the usage messages and the help.
#ifdef VARDEX_ICPC
inline const char* const checkerArguments =
    "<input-file> <answer-file> <feedback-dir> [<arguments>...] < <output-file>";
inline const char* const interactorArguments = "<input-file> <answer-file> <feedback-dir> [<arguments>...]";
#else
inline const char* const checkerArguments = "<input-file> <output-file> <answer-file> [<report-file> [<-appes>]]";
inline const char* const interactorArguments =
    "<input-file> <output-file> [<answer-file> [<report-file> [<-appes>]]]";
#endif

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

// The sixth argument, when present, must be the XML switch.
inline bool isAppesSwitch(const char* argument) {
    return !std::strcmp(argument, "-APPES") || !std::strcmp(argument, "-appes");
}

#ifdef VARDEX_ICPC
// The judge's command line: input, answer, feedback folder, then the judge's
// flags (ignored). The output under test (or the participant) is standard
// input; verdicts are written to the feedback folder from here on.
inline void icpcRegister(int argc, char* argv[], const char* arguments) {
    if (argc < 4) usage(arguments, true);
    resultName = "";
    appesMode = false;
    icpcFeedbackDir = argv[3];
    if (!standardInputOpen()) quit(_fail, "Standard input is closed");
    inf.init(argv[1], _input);
    if (vardexMode == _interactor) {
        tout.fileName = icpcFeedbackDir + "/testoutput.txt";
        tout.open(tout.fileName, std::ios_base::out);
        if (tout.fail() || !tout.is_open())
            quit(_fail, "Can not write to the test-output-file '" + tout.fileName + "'");
    }
    ouf.init(stdin, _output);
    ans.init(argv[2], _answer);
}
#endif

}  // namespace vardex::detail

// Registers a checker: input, output and answer files, then optionally the
// result file and the XML switch.
inline void registerVardexCmd(int argc, char* argv[]) {
    using namespace vardex::detail;
    ensurePreconditions();
    vardexMode = _checker;
    setBinary(stdin);
    if (argc > 1 && !std::strcmp("--help", argv[1])) help(checkerArguments);
#ifdef VARDEX_ICPC
    icpcRegister(argc, argv, checkerArguments);
    return;
#endif
    if (argc < 4 || argc > 6) usage(checkerArguments, true);

    resultName = "";
    appesMode = false;
    if (argc == 6 && !isAppesSwitch(argv[5])) usage(checkerArguments, false);
    if (argc >= 5) resultName = argv[4];
    if (argc == 6) appesMode = true;

    inf.init(argv[1], _input);
    ouf.init(argv[2], _output);
    ans.init(argv[3], _answer);
}

// Registers a checker from argc file names (and optionally the result file
// name and the XML switch) given as const char* arguments.
inline void registerVardex(int argc, ...) {
    if (argc < 3 || argc > 5) vardex::detail::usage(vardex::detail::checkerArguments, false);
    std::vector<char*> arguments(argc + 1, nullptr);   // entry 0 stands for the program name
    std::va_list names;
    va_start(names, argc);
    for (int i = 1; i <= argc; i++) arguments[i] = const_cast<char*>(va_arg(names, const char*));
    va_end(names);
    registerVardexCmd(argc + 1, arguments.data());
}

// Registers an interactor: the test input, the test output it writes, then
// optionally the answer, the result file and the XML switch. The participant's
// output arrives on standard input (ouf).
inline void registerInteraction(int argc, char* argv[]) {
    using namespace vardex::detail;
    ensurePreconditions();
    vardexMode = _interactor;
    setBinary(stdin);
    if (argc > 1 && !std::strcmp("--help", argv[1])) help(interactorArguments);
#ifdef VARDEX_ICPC
    icpcRegister(argc, argv, interactorArguments);
    return;
#endif
    if (argc < 3 || argc > 6) usage(interactorArguments, true);

    resultName = "";
    appesMode = false;
    if (argc == 6 && !isAppesSwitch(argv[5])) usage(interactorArguments, false);
    if (argc >= 5) resultName = argv[4];
    if (argc == 6) appesMode = true;

    // The participant's output arrives on standard input: with its descriptor
    // closed, the test input opened next would take its place and be read as
    // that output.
    if (!standardInputOpen()) quit(_fail, "Standard input is closed");
    inf.init(argv[1], _input);

    tout.fileName = argv[2];
    tout.open(argv[2], std::ios_base::out);
    if (tout.fail() || !tout.is_open())
        quit(_fail, "Can not write to the test-output-file '" + std::string(argv[2]) + "'");

    ouf.init(stdin, _output);

    if (argc == 3)
        ans.name = "unopened answer stream";
    else
        ans.init(argv[3], _answer);
}

// Sets the name shown by the help text.
#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
inline void setName(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    checkerName = FMT_TO_RESULT(format, args);
    va_end(args);
}

// Redirects standard output to the file named after the test number.
inline void startTest(int test) {
    const std::string name = vtos(test);
    vardex::detail::Exit::keepStandardOutput();
    if (std::freopen(name.c_str(), "wt", stdout) == nullptr)
        vardex::detail::fail("Unable to write file '" + name + "'");
}
