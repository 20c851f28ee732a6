// vardex: test tooling for programming contests. The one public header:
// include it once per program and compile with -I <this folder> as C++17.
//
// The areas, bottom layer first; each header includes only what it uses:
//   platform.h    binary mode, standard-input probe, the strict line end, descriptor reads; standard library only
//   verdicts.h    TResult, modes, exit codes, formatting buffer, verdict routine declarations; standard library only
//   exit.h        how a run ends: as its process, or in-process; standard library only
//   icpc.h        the judge convention of the ICPC problem package format, only with VARDEX_ICPC; uses verdicts
//   format.h      format, vtos, split/trim, expectedButFound, println, message helpers
//                 (englishEnding, compress, upperCase, lowerCase, toString); uses verdicts
//   compare.h     doubleCompare, doubleDelta; uses verdicts, format
//   instream.h    InputStreamReader, InStream (declarations, character basics); uses platform, verdicts, format
//   result.h      result file settings; standard library only
//   random.h      random_t, shuffle; uses verdicts
//   pattern.h     pattern matching and generation; uses verdicts, random
//   validator.h   Validator, features, registerValidation; uses platform, verdicts, instream
//   guard.h       the exit-time guard; uses verdicts, validator, icpc
//   modes.h       checker and interactor registration, help, tout; uses platform, verdicts, format, instream, result,
//                 guard, icpc
//   options.h     registerGen and the option parser; uses platform, verdicts, format, random
//   sources.h     character sources and character reading; uses platform, verdicts, format, instream, guard
//   tokens.h      token and line reading; uses verdicts, format, instream, pattern, sources
//   numbers.h     number reading and range checks; uses verdicts, format, instream, validator, tokens
//   termination.h InStream::quit, every verdict routine (ensure and ensuref too), halt; uses platform,
//                 verdicts, format, instream, result, validator, guard, modes, icpc
//   globals.h     every global object, in construction order (why: see there); uses the areas it defines
//   inprocess.h   vardexRunInProcess and vardexReset, only with VARDEX_INPROCESS; uses the globals' areas,
//                 termination
//   names.h       the documented __vardex_ names of internals; uses the areas that define them
// Everything internal is in the namespace vardex::detail.
// Verdict routines are declared in verdicts.h and defined in termination.h, the
// reading members are declared in instream.h and defined in sources.h, tokens.h
// and numbers.h, and each area declares its globals extern: the streams report
// through the verdicts and the verdicts reach the streams, so declarations sit
// low and definitions high, and the graph has no cycle.
#pragma once

#if (defined(_MSVC_LANG) ? _MSVC_LANG : __cplusplus) < 201703L
#error "vardex needs C++17 or later"
// An include that cannot be found stops the compiler here: what follows would
// only bury the line above under errors about C++17 features.
#include <vardex needs C++17 or later>
#else

// The standard headers a client has always had through this header.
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
#include "exit.h"
#include "icpc.h"
#include "format.h"
#include "compare.h"
#include "instream.h"
#include "result.h"
#include "random.h"
#include "pattern.h"
#include "validator.h"
#include "guard.h"
#include "modes.h"
#include "options.h"
#include "sources.h"
#include "tokens.h"
#include "numbers.h"
#include "termination.h"
#include "globals.h"
#include "inprocess.h"
#include "names.h"

#endif  // C++17 or later
