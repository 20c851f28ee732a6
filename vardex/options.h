// Generator registration and the command-line option parser.
#pragma once

#include "modes.h"

// The parsed command line; the last of the framework's globals to be constructed.
inline std::map<std::string, std::string> __vardex_opts;
inline std::vector<std::string> __vardex_argv;
