// The exit-time guard: at normal termination it fails a checker that reported
// no verdict and a validator that neither reported one nor read to the end of
// its input, then has the validator write its test overview log.
#pragma once

#include "verdicts.h"
#include "validator.h"
#include "icpc.h"

struct VardexFinalizeGuard {
    static inline bool alive = true;   // armed; disarmed for good once finished
    int quitCalls = 0;                 // verdicts reported while armed
    int readEofCalls = 0;              // successful inf.readEof() while armed

    // The checks, then the overview log: run once, by normal termination (the
    // destructor), or at the end of each in-process run (inprocess.h).
    void finish() {
        const bool wasAlive = alive;
        alive = false;
        // From here on tout and the option tables are destroyed: a failure
        // reported now must end the process without a second exit().
        __vardex_terminating = true;
        if (wasAlive) {
            if (vardexMode == _checker && quitCalls == 0)
                __vardex_fail("Checker must end with quit or quitf call.");
            if (vardexMode == _validator && readEofCalls == 0 && quitCalls == 0)
                __vardex_fail("Validator must end with readEof call.");
        }
        validator.writeTestOverviewLog();
#ifdef VARDEX_ICPC
        // A validator that read its test to the end and returned accepts it.
        if (vardexMode == _validator && !__vardex_icpcVerdictGiven) {
            std::fflush(nullptr);
            __vardex_exitNow(__vardex_icpcAccept);
        }
#endif
    }

#ifdef VARDEX_INPROCESS
    // Every in-process run has finished already; the harness's own exit checks nothing.
    ~VardexFinalizeGuard() = default;
#else
    ~VardexFinalizeGuard() { finish(); }
#endif
};

extern VardexFinalizeGuard vardexFinalizeGuard;   // defined in globals.h

inline void disableFinalizeGuard() { VardexFinalizeGuard::alive = false; }
