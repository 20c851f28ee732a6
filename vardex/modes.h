// Checker and interactor modes: the standard judge convention (the ICPC one
// is icpc.h) and the choice between them, registration from the command line,
// and the per-test output files.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform.h"
#include "verdicts.h"
#include "format.h"
#include "instream.h"
#include "state.h"
#include "help.h"
#include "icpc.h"

namespace vardex::detail {

// The sixth argument, when present, must be the XML switch.
inline bool isAppesSwitch(const char* argument) {
    return !std::strcmp(argument, "-APPES") || !std::strcmp(argument, "-appes");
}

// The judge convention of the command lines, the result file and the exit codes.
struct StandardConvention {
    // The command lines, shown by the usage failures and the help.
    static constexpr const char* checkerArguments =
        "<input-file> <output-file> <answer-file> [<report-file> [<-appes>]]";
    static constexpr const char* interactorArguments =
        "<input-file> <output-file> [<answer-file> [<report-file> [<-appes>]]]";

    static int exitCode(TResult reported, int) { return resultExitCode(reported); }

    // Input, output and answer files, then optionally the result file and the XML switch.
    static void registerChecker(int argc, char* argv[]) {
        if (argc < 4 || argc > 6) usage(checkerArguments, true);
        chooseResultFile(argc, argv, checkerArguments);
        inf.init(argv[1], _input);
        ouf.init(argv[2], _output);
        ans.init(argv[3], _answer);
    }

    // The test input, the test output it writes, then optionally the answer,
    // the result file and the XML switch. The participant's output arrives on
    // standard input (ouf).
    static void registerInteractor(int argc, char* argv[]) {
        if (argc < 3 || argc > 6) usage(interactorArguments, true);
        chooseResultFile(argc, argv, interactorArguments);

        // The participant's output arrives on standard input: with its
        // descriptor closed, the test input opened next would take its place
        // and be read as that output.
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

    static void endWithoutVerdict() {}

private:
    // The report file (argument 4) and the XML switch (argument 5) choose the
    // result file sink's form; the switch is tested before the name is taken.
    static void chooseResultFile(int argc, char* argv[], const char* arguments) {
        resultName = "";
        appesMode = false;
        if (argc == 6 && !isAppesSwitch(argv[5])) usage(arguments, false);
        if (argc >= 5) resultName = argv[4];
        if (argc == 6) appesMode = true;
    }
};

#ifdef VARDEX_ICPC
using Convention = IcpcConvention;
#else
using Convention = StandardConvention;
#endif

}  // namespace vardex::detail

// Registers a checker (its command line: the convention's checkerArguments).
inline void registerVardexCmd(int argc, char* argv[]) {
    using namespace vardex::detail;
    ensurePreconditions();
    vardexMode = _checker;
    setBinary(stdin);
    if (argc > 1 && !std::strcmp("--help", argv[1])) help(Convention::checkerArguments);
    Convention::registerChecker(argc, argv);
}

// Registers a checker from argc file names (and optionally the result file
// name and the XML switch) given as const char* arguments.
inline void registerVardex(int argc, ...) {
    using vardex::detail::Convention;
    if (argc < 3 || argc > 5) vardex::detail::usage(Convention::checkerArguments, false);
    std::vector<char*> arguments(argc + 1, nullptr);   // entry 0 stands for the program name
    std::va_list names;
    va_start(names, argc);
    for (int i = 1; i <= argc; i++) arguments[i] = const_cast<char*>(va_arg(names, const char*));
    va_end(names);
    registerVardexCmd(argc + 1, arguments.data());
}

// Registers an interactor (its command line: the convention's interactorArguments).
inline void registerInteraction(int argc, char* argv[]) {
    using namespace vardex::detail;
    ensurePreconditions();
    vardexMode = _interactor;
    setBinary(stdin);
    if (argc > 1 && !std::strcmp("--help", argv[1])) help(Convention::interactorArguments);
    Convention::registerInteractor(argc, argv);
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
