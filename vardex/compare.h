// Comparing a participant's real numbers with the jury's, as checkers do:
// doubleCompare (within an absolute or relative error) and doubleDelta (the
// error, for the message).
#pragma once

#include <cmath>
#include <limits>

#include "verdicts.h"
#include "format.h"

// Slack on the error bound: an error of exactly maxError written in decimal
// (0.100001 against 0.1 with 1e-6) is a little larger in binary.
inline constexpr double __vardex_DOUBLE_SLACK = 1E-15;

inline bool __vardex_isInfinite(double x) {
    return x > std::numeric_limits<double>::max() || x < -std::numeric_limits<double>::max();
}

// NaN matches only NaN and an infinity only the same infinity; a finite
// expected value matches a finite result whose absolute error, or relative
// error (over |expected|), is at most maxError (plus the slack). A negative
// or NaN maxError is a fault of the checker.
inline bool doubleCompare(double expected, double result, double maxError) {
    if (__vardex_isNaN(maxError) || maxError < 0)
        __vardex_fail("doubleCompare: maxError should be non-negative, but " + vtos(maxError) + " found");
    if (__vardex_isNaN(expected) || __vardex_isNaN(result)) return __vardex_isNaN(expected) && __vardex_isNaN(result);
    if (__vardex_isInfinite(expected) || __vardex_isInfinite(result)) return expected == result;
    const double bound = maxError + __vardex_DOUBLE_SLACK;
    const double error = std::fabs(expected - result);
    if (error <= bound) return true;
    return expected != 0 && error / std::fabs(expected) <= bound;
}

// The smaller of the absolute and the relative error (the absolute one when
// expected is 0). Pairs that doubleCompare matches whatever the bound (NaN and
// NaN, the same infinity) give 0; any other pair with a NaN or an infinity
// gives +infinity.
inline double doubleDelta(double expected, double result) {
    const double infinity = std::numeric_limits<double>::infinity();
    if (__vardex_isNaN(expected) || __vardex_isNaN(result))
        return __vardex_isNaN(expected) && __vardex_isNaN(result) ? 0 : infinity;
    if (__vardex_isInfinite(expected) || __vardex_isInfinite(result)) return expected == result ? 0 : infinity;
    const double absolute = std::fabs(expected - result);
    if (expected == 0) return absolute;
    return std::fmin(absolute, absolute / std::fabs(expected));
}
