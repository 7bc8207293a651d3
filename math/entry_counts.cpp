// Which tiny matrix entries a solver may drop: those whose term stays within
// the feasibility tolerance over their column's bounds.

#include "math/entry_counts.h"

#include <algorithm>
#include <cmath>

namespace zb::math {

double column_reach(double lower, double upper) {
    if (std::isnan(lower) || std::isnan(upper)) return HUGE_VAL;
    return std::max(std::fabs(lower), std::fabs(upper));
}

bool entry_counts(double a, double lower, double upper, double small, double tolerance) {
    if (a == 0.0) return false;
    const double size = std::fabs(a);
    if (!(size <= small)) return true;
    // A term that reaches past the tolerance changes the row: |a| * reach is
    // infinite for a column with an infinite bound.
    return size * column_reach(lower, upper) > tolerance;
}

}  // namespace zb::math
