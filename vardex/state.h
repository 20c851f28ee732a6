// The framework's state: everything a run changes, held by one object,
// vardex::detail::state, with the documented globals (inf, ouf, ans, rnd,
// validator, tout, ...) as names for its parts. An in-process harness
// replaces the whole object between runs (vardexReset).
//
// The parts are built in the order of their declaration before main and
// destroyed in reverse at normal termination. The order matters for the
// exit-time guard: its destructor reports a missing verdict through the
// streams and has the validator write its overview log, so the streams and
// the validator are built before it (and outlive it), while tout and the
// option tables are built after it and are already gone when it runs.
#pragma once

#include <limits>
#include <map>
#include <string>
#include <vector>

#include "verdicts.h"
#include "instream.h"
#include "random.h"
#include "validator.h"
#include "guard.h"
#include "testoutput.h"

namespace vardex::detail {

// The report sinks a verdict is written to, in this order; registration
// chooses them (the feedback folder under the ICPC convention).
enum Sink : unsigned { resultFileSink = 1, consoleSink = 2, feedbackSink = 4 };

struct State {
    // Outcome names of the XML result file, by verdict value.
    std::string outcomes[17] = {
        "accepted", "wrong-answer", "presentation-error", "fail", "fail", "points",
        "reserved", "reserved", "unexpected-eof",
        "reserved", "reserved", "reserved", "reserved", "reserved", "reserved", "reserved",
        "partially-correct"};
    InStream inf;   // the test input
    InStream ouf;   // the output under test, and the stream of every global verdict routine
    InStream ans;   // the reference answer
    std::string resultName;   // the result file; empty: none
    bool appesMode = false;   // the result file in XML form
    std::string checkerName = "untitled checker";
    random_t rnd;
    Validator validator;
    std::string feedbackDir;   // the ICPC feedback folder; empty before registration and after a failed write
    unsigned sinks = resultFileSink | consoleSink;
    VardexFinalizeGuard guard;
    TestOutput tout;
    std::map<std::string, std::string> opts;   // a generator's options
    std::vector<std::string> argv;             // and its whole command line

    int mode = _unknown;
    int randomVersion = -1;             // random_t::version
    bool guardAlive = true;             // VardexFinalizeGuard::alive
    double points = std::numeric_limits<double>::infinity();   // of the last quitp; +infinity while none ran
    int testCase = -1;
    bool hasTestCase = false;
    int formatBufferUsageCount = 0;     // FMT_TO_RESULT is running
    bool verdictGiven = false;          // a verdict was reported
    // Normal termination is under way (exit() destroying the globals, or an
    // in-process run taking its last steps): the run ends without a second exit().
    bool terminating = false;
    int standardOutputBeforeTests = -1;   // in-process: the descriptor startTest replaced
};

inline State state;

}  // namespace vardex::detail

// The documented globals, each a part of the state.
inline std::string (&outcomes)[17] = vardex::detail::state.outcomes;
inline InStream& inf = vardex::detail::state.inf;
inline InStream& ouf = vardex::detail::state.ouf;
inline InStream& ans = vardex::detail::state.ans;
inline std::string& resultName = vardex::detail::state.resultName;
inline bool& appesMode = vardex::detail::state.appesMode;
inline std::string& checkerName = vardex::detail::state.checkerName;
inline random_t& rnd = vardex::detail::state.rnd;
inline Validator& validator = vardex::detail::state.validator;
inline VardexFinalizeGuard& vardexFinalizeGuard = vardex::detail::state.guard;
inline vardex::detail::TestOutput& tout = vardex::detail::state.tout;
inline int& vardexMode = vardex::detail::state.mode;
inline int& random_t::version = vardex::detail::state.randomVersion;
inline bool& VardexFinalizeGuard::alive = vardex::detail::state.guardAlive;
