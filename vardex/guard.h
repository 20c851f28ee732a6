// The exit-time guard: at normal termination it fails a checker that reported
// no verdict and a validator that neither reported one nor read to the end of
// its input, then has the validator write its test overview log.
#pragma once

#include <cstdio>

#include "verdicts.h"
#include "exit.h"
#include "validator.h"
#include "icpc.h"

struct VardexFinalizeGuard {
    static inline bool alive = true;   // armed; disarmed for good once finished
    int quitCalls = 0;                 // verdicts reported while armed
    int readEofCalls = 0;              // successful inf.readEof() while armed

    // The checks, then the overview log: run once, by normal termination (the
    // destructor), or at the end of each in-process run.
    void finish() {
        const bool wasAlive = alive;
        alive = false;
        // From here on tout and the option tables are destroyed: a failure
        // reported from here ends the process without a second exit().
        vardex::detail::terminating = true;
        if (wasAlive) {
            if (vardexMode == _checker && quitCalls == 0)
                vardex::detail::fail("Checker must end with quit or quitf call.");
            if (vardexMode == _validator && readEofCalls == 0 && quitCalls == 0)
                vardex::detail::fail("Validator must end with readEof call.");
        }
        validator.writeTestOverviewLog();
#ifdef VARDEX_ICPC
        // A validator that read its test to the end and returned accepts it.
        if (vardexMode == _validator && !vardex::detail::icpcVerdictGiven) {
            std::fflush(nullptr);
            vardex::detail::Exit::now(vardex::detail::icpcAccept);
        }
#endif
    }

    // A process finishes here; an in-process run has finished at its end.
    ~VardexFinalizeGuard() {
        if (vardex::detail::Exit::endsThroughDestructors) finish();
    }
};

extern VardexFinalizeGuard vardexFinalizeGuard;   // defined in globals.h

inline void disableFinalizeGuard() { VardexFinalizeGuard::alive = false; }
