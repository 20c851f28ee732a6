// The framework's global objects, all defined here in their construction order.
//
// Every program constructs them in this order before main and destroys them in
// reverse at normal termination. The order matters for the exit-time guard: its
// destructor reports a missing verdict through the streams and has the
// validator write its overview log, so the streams and the validator must be
// built before it (and outlive it), while tout and the option tables are built
// after it and are already gone when it runs. Each area header declares its
// globals; keep the definitions here and in this order.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "verdicts.h"
#include "instream.h"
#include "result.h"
#include "random.h"
#include "validator.h"
#include "icpc.h"
#include "guard.h"
#include "modes.h"
#include "options.h"

inline std::string outcomes[17] = {
    "accepted", "wrong-answer", "presentation-error", "fail", "fail", "points",
    "reserved", "reserved", "unexpected-eof",
    "reserved", "reserved", "reserved", "reserved", "reserved", "reserved", "reserved",
    "partially-correct"};

inline InStream inf;
inline InStream ouf;
inline InStream ans;

inline std::string resultName;
inline bool appesMode = false;
inline std::string checkerName = "untitled checker";

inline random_t rnd;

inline Validator validator;

#ifdef VARDEX_ICPC
// Read by verdicts the exit-time guard reports: built before it.
inline std::string vardex::detail::icpcFeedbackDir;
#endif

inline VardexFinalizeGuard vardexFinalizeGuard;

inline VardexTestOutput tout;

inline std::map<std::string, std::string> vardex::detail::opts;
inline std::vector<std::string> vardex::detail::argv;
