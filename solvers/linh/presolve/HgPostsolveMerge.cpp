#include <cmath>

#include "solvers/linh/presolve/HgPostsolveStack.h"

namespace linh::presolve {

namespace {

// Bounds of a column for the split of a merged value: integer bounds
// rounded inward with the tolerance.
struct SplitBounds {
    double lower;
    double upper;
    SplitBounds(double lo, double up, bool integral, double tolerance)
        : lower(integral ? std::ceil(lo - tolerance) : lo), upper(integral ? std::floor(up + tolerance) : up) {}
    double length() const { return upper - lower; }
};

}  // namespace

bool HgPostsolveStack::DuplicateColumn::okMerge(double tolerance) const {
    const SplitBounds x(colLower, colUpper, colIntegral, tolerance);
    const SplitBounds y(duplicateColLower, duplicateColUpper, duplicateColIntegral, tolerance);
    const double absScale = std::fabs(colScale);
    bool ok = colScale != 0.0;
    if (colIntegral && duplicateColIntegral) {
        if (std::fabs(colScale - std::round(colScale)) > tolerance) ok = false;
        if (absScale > x.length() + 1.0 + tolerance) ok = false;
    } else if (colIntegral) {
        if (y.length() == 0.0 || absScale < 1.0 / y.length()) ok = false;
    } else if (duplicateColIntegral) {
        if (x.length() < absScale) ok = false;
    }
    return ok;
}

}  // namespace linh::presolve
