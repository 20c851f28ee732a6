// The exit-time guard: at normal termination it fails a checker that reported
// no verdict and a validator that neither reported one nor read to the end of
// its input, then has the validator write its test overview log.
#pragma once

#include "verdicts.h"
#include "validator.h"
#include "icpc.h"

struct VardexFinalizeGuard {
    static inline bool alive = true;   // armed; disarmed for good by the destructor
    int quitCalls = 0;                 // verdicts reported while armed
    int readEofCalls = 0;              // successful inf.readEof() while armed

    ~VardexFinalizeGuard() {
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
            std::_Exit(__vardex_icpcAccept);
        }
#endif
    }
};

extern VardexFinalizeGuard vardexFinalizeGuard;   // defined in globals.h

inline void disableFinalizeGuard() { VardexFinalizeGuard::alive = false; }
