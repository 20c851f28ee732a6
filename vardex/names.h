// The framework's internals that setters' programs and the manuals name with
// their reserved spellings (__vardex_..., __pattern_..., __println_...). The
// internals live in vardex::detail under plain names; these names stay as
// they are documented, each the same function or object as its internal one.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform.h"
#include "verdicts.h"
#include "format.h"
#include "pattern.h"
#include "state.h"
#include "help.h"
#include "report.h"
#include "options.h"
#include "termination.h"

// The shared formatting buffer (termination.h) and its re-entry count.
inline char (&__vardex_format_buffer)[sizeof vardex::detail::formatBuffer] = vardex::detail::formatBuffer;
inline int& __vardex_format_buffer_usage_count = vardex::detail::state.formatBufferUsageCount;

// The score of the last quitp call and the current test case.
inline double& __vardex_points = vardex::detail::state.points;
inline int& __vardex_testCase = vardex::detail::state.testCase;
inline bool& __vardex_hasTestCase = vardex::detail::state.hasTestCase;

// The parsed command line of a generator.
inline std::map<std::string, std::string>& __vardex_opts = vardex::detail::state.opts;
inline std::vector<std::string>& __vardex_argv = vardex::detail::state.argv;

[[noreturn]] inline void __vardex_fail(const std::string& message) { vardex::detail::fail(message); }

[[noreturn]] inline void __vardex_quitp(double points, const char* message) {
    vardex::detail::quitPoints(points, message);
}
[[noreturn]] inline void __vardex_quitp(int points, const char* message) { vardex::detail::quitPoints(points, message); }

[[noreturn]] inline void __vardex_help(const char* arguments) { vardex::detail::help(arguments); }

inline bool __vardex_isNaN(double x) { return vardex::detail::isNaN(x); }
inline void __vardex_ensuresPreconditions() { vardex::detail::ensurePreconditions(); }
inline void __vardex_set_binary(std::FILE* file) { vardex::detail::setBinary(file); }

inline std::string __vardex_part(const std::string& s) { return vardex::detail::part(s); }

inline std::string __vardex_appendMessage(const std::string& message, const std::string& extra) {
    return vardex::detail::appendMessage(message, extra);
}
inline std::string __vardex_toPrintableMessage(const std::string& message) {
    return vardex::detail::toPrintableMessage(message);
}

[[noreturn]] inline void __vardex_expectedButFound(TResult result, std::string expected, std::string found,
                                                   const char* prepend) {
    vardex::detail::expectedButFound(result, expected, found, prepend);
}
[[noreturn]] inline void __vardex_expectedButFound(TResult result, double expected, double found,
                                                   const char* prepend) {
    vardex::detail::expectedButFound(result, expected, found, prepend);
}

template <typename T>
void __vardex_print_one(const T& value) {
    vardex::detail::printOne(value);
}

template <typename Iterator>
void __println_range(Iterator first, Iterator last) {
    vardex::detail::printlnRange(first, last);
}

inline std::string __vardex_keyToOpts(const std::string& key) { return vardex::detail::keyToOpts(key); }
inline std::string __vardex_indexToArgv(int index) { return vardex::detail::indexToArgv(index); }

inline bool __pattern_isCommandChar(const std::string& s, unsigned pos, char c) {
    return vardex::detail::isCommandChar(s, pos, c);
}
