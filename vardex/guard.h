// The exit-time guard: at the end of a run it fails a checker that reported no
// verdict and a validator that neither reported one nor read to the end of its
// input, then has the validator write its test overview log. Its steps are
// defined with the verdict path (report.h), which reports what they find.
#pragma once

#include <optional>
#include <string>

struct VardexFinalizeGuard {
    static bool& alive;   // armed; disarmed for good once finished (a part of the state: state.h)
    int quitCalls = 0;    // verdicts reported while armed
    int readEofCalls = 0; // successful inf.readEof() while armed

    // The checks, then the overview log: run once, at the end of a run. Gives
    // the failure to report, if any; under the ICPC convention a validator
    // that ends without a verdict ends here, accepted.
    std::optional<std::string> finish();

    // A process finishes here, as exit() destroys the globals.
    ~VardexFinalizeGuard();
};

inline void disableFinalizeGuard() { VardexFinalizeGuard::alive = false; }
