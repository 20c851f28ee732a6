// vardex: test tooling for programming contests. The one public header:
// include it once per program and compile with -I <this folder> as C++17.
//
// The framework's globals are constructed in the order these headers define
// them and destroyed in reverse: outcome names, the streams inf/ouf/ans, the
// result settings, rnd, validator, the exit-time guard, tout, the option tables.
// The guard therefore runs after tout and the options are gone, while the
// streams and the validator still live.
#pragma once

#include "platform.h"
#include "verdicts.h"     // outcomes
#include "format.h"
#include "instream.h"     // inf, ouf, ans
#include "result.h"       // resultName, appesMode, checkerName
#include "random.h"       // rnd
#include "pattern.h"
#include "validator.h"    // validator
#include "guard.h"        // vardexFinalizeGuard
#include "modes.h"        // tout
#include "options.h"      // __vardex_opts, __vardex_argv
#include "sources.h"
#include "tokens.h"
#include "numbers.h"
#include "termination.h"
