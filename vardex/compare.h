// Comparing a participant's real numbers with the jury's, as checkers do:
// doubleCompare (within an absolute or relative error) and doubleDelta (the
// error, for the message).
#pragma once

#include <cmath>
#include <limits>

#include "verdicts.h"
#include "format.h"

namespace vardex::detail {

// Slack on the error bound: an error of exactly maxError written in decimal
// (0.100001 against 0.1 with 1e-6) is a little larger in binary.
inline constexpr double doubleSlack = 1E-15;

inline bool isInfinite(double x) {
    return x > std::numeric_limits<double>::max() || x < -std::numeric_limits<double>::max();
}

}  // namespace vardex::detail

// NaN matches only NaN and an infinity only the same infinity; a finite
// expected value matches a finite result whose absolute error, or relative
// error (over |expected|), is at most maxError (plus the slack). A negative
// or NaN maxError is a fault of the checker.
inline bool doubleCompare(double expected, double result, double maxError) {
    using namespace vardex::detail;
    if (isNaN(maxError) || maxError < 0)
        fail("doubleCompare: maxError should be non-negative, but " + vtos(maxError) + " found");
    if (isNaN(expected) || isNaN(result)) return isNaN(expected) && isNaN(result);
    if (isInfinite(expected) || isInfinite(result)) return expected == result;
    const double bound = maxError + doubleSlack;
    const double error = std::fabs(expected - result);
    if (error <= bound) return true;
    return expected != 0 && error / std::fabs(expected) <= bound;
}

// The smaller of the absolute and the relative error (the absolute one when
// expected is 0). Pairs that doubleCompare matches whatever the bound (NaN and
// NaN, the same infinity) give 0; any other pair with a NaN or an infinity
// gives +infinity.
inline double doubleDelta(double expected, double result) {
    using namespace vardex::detail;
    const double infinity = std::numeric_limits<double>::infinity();
    if (isNaN(expected) || isNaN(result))
        return isNaN(expected) && isNaN(result) ? 0 : infinity;
    if (isInfinite(expected) || isInfinite(result)) return expected == result ? 0 : infinity;
    const double absolute = std::fabs(expected - result);
    if (expected == 0) return absolute;
    return std::fmin(absolute, absolute / std::fabs(expected));
}
