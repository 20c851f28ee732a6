// Counts the generator steps taken since an earlier state of rnd: shared by the
// random-source clients, which print it after each call so the tests can check
// how many steps a call takes.
#pragma once

#include "vardex.h"

// Steps from `before` to the current state of rnd.
inline int stepsSince(unsigned long long before) {
    random_t probe;
    probe.seed = before;
    int steps = 0;
    while (probe.seed != rnd.seed && steps < 1000000) {
        probe.nextBits(48);
        steps++;
    }
    return steps;
}
