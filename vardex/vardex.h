// vardex: test tooling for programming contests. The one public header:
// include it once per program and compile with -I <this folder> as C++17.
//
// The areas, bottom layer first; each header includes only what it uses:
//   platform.h    binary mode, the standard-input probe, the strict line end, descriptor reads
//   verdicts.h    TResult, modes, exit codes; declarations of the verdict routines and the exit strategy
//   format.h      format, vtos, split/trim, expectedButFound, println, message helpers
//                 (englishEnding, compress, upperCase, lowerCase, toString)
//   compare.h     doubleCompare, doubleDelta
//   instream.h    InputStreamReader, InStream (declarations, character basics)
//   random.h      random_t, shuffle
//   pattern.h     pattern matching and generation
//   validator.h   Validator, features, registerValidation
//   guard.h       the exit-time guard
//   testoutput.h  the interactor's test output
//   state.h       the framework's state, one object, and the documented globals naming its parts
//   help.h        the help text, the usage failure, the version and the release notes
//   icpc.h        the judge convention of the ICPC problem package format
//   modes.h       the standard convention, the choice of convention, checker and interactor registration
//   report.h      the verdict path: the decision, the report sinks, the exit step
//   options.h     registerGen and the option parser
//   sources.h     character sources and character reading
//   tokens.h      token and line reading
//   numbers.h     number reading and range checks
//   termination.h every verdict routine (ensure and ensuref too), halt, the shared formatting step
//   exit.h        how a run ends: as its process, or in-process (vardexRunInProcess, vardexReset)
//   names.h       the documented __vardex_ names of internals
// Internals are in the namespace vardex::detail. The streams report through the
// verdicts and the verdicts reach the streams, so declarations sit low and
// definitions high (the verdict routines and the exit strategy are declared in
// verdicts.h, the reading members in instream.h, the state's parts extern in
// their areas), and the graph has no cycle (tools/include_graph.py prints it).
#pragma once

#if (defined(_MSVC_LANG) ? _MSVC_LANG : __cplusplus) < 201703L
#error "vardex needs C++17 or later"
// An include that cannot be found stops the compiler here: what follows would
// only bury the line above under errors about C++17 features.
#include <vardex needs C++17 or later>
#else

// The standard headers a client gets through this header: programs rely on them.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform.h"
#include "verdicts.h"
#include "format.h"
#include "compare.h"
#include "instream.h"
#include "random.h"
#include "pattern.h"
#include "validator.h"
#include "guard.h"
#include "testoutput.h"
#include "state.h"
#include "help.h"
#include "icpc.h"
#include "modes.h"
#include "report.h"
#include "options.h"
#include "sources.h"
#include "tokens.h"
#include "numbers.h"
#include "termination.h"
#include "exit.h"
#include "names.h"

#endif  // C++17 or later
