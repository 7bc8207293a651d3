/*
 * Splits the value of a merged column, merged = x + colScale * y, back into values for the two
 * columns it replaced. okMerge is the test made before a merge is recorded: it rejects scales that
 * would leave gaps between the reachable sums. undo later does the split, reading the merged value
 * from the slot of col and writing both slots. It settles nonbasic columns from their status
 * alone, tries a direct split for the rest, and hands over to undoFix when that split breaks a
 * bound or the sum. Basis statuses are then chosen from the values that resulted.
 */
#include <algorithm>
#include <cmath>

#include "solvers/linh/presolve/HgPostsolveStack.h"
#include "solvers/linh/util/HgCDouble.h"
#include "solvers/linh/util/HgIO.h"

namespace linh::presolve {

namespace {

// Bounds of a column for the split of a merged value: integer bounds
// rounded inward with the tolerance.
struct SplitBounds {
    double lower;
    double upper;
    // The tolerance keeps a bound with slight noise from losing an integer: with 1e-6, a lower
    // bound of 3.0000001 gives ceil(2.9999991) = 3, not 4.
    SplitBounds(double lo, double up, bool integral, double tolerance)
        : lower(integral ? std::ceil(lo - tolerance) : lo), upper(integral ? std::floor(up + tolerance) : up) {}
    // Infinite when a side is infinite, which lets the comparisons in okMerge pass without a
    // special case.
    double length() const { return upper - lower; }
};

}  // namespace

bool HgPostsolveStack::DuplicateColumn::okMerge(double tolerance) const {
    const SplitBounds x(colLower, colUpper, colIntegral, tolerance);
    const SplitBounds y(duplicateColLower, duplicateColUpper, duplicateColIntegral, tolerance);
    const double absScale = std::fabs(colScale);
    // A zero scale must be refused because the split divides by colScale.
    bool ok = colScale != 0.0;
    if (colIntegral && duplicateColIntegral) {
        if (std::fabs(colScale - std::round(colScale)) > tolerance) ok = false;
        // With both columns integer, x has to fill the steps of size |colScale| that y makes. For
        // x in [0, 1] a scale of 2 reaches each integer in turn, but a scale of 3 exceeds 1 + 1
        // and is refused, since a merged value of 2 would have no split.
        if (absScale > x.length() + 1.0 + tolerance) ok = false;
    } else if (colIntegral) {
        // The continuous duplicate must span at least one unit step of the integer column, so
        // |colScale| * length >= 1. With y in [0, 4] a scale of 0.25 just passes and 0.2 fails.
        if (y.length() == 0.0 || absScale < 1.0 / y.length()) ok = false;
    } else if (duplicateColIntegral) {
        // Here the roles are reversed: the continuous column has to cover one step of the integer
        // duplicate, which moves the sum by |colScale|.
        if (x.length() < absScale) ok = false;
    }
    return ok;
}

}  // namespace linh::presolve

namespace linh::presolve {

namespace {

std::size_t at(int index) { return static_cast<std::size_t>(index); }

// An infinite or NaN value is not integral: the difference becomes NaN and the comparison fails.
bool isIntegral(double value, double tolerance) { return std::fabs(value - std::round(value)) <= tolerance; }

// (m - a) / scale, compensated.
double quotient(double merged, double a, double scale) { return double((HgCDouble(merged) - a) / scale); }

// m - scale * y, compensated with the exact product.
double remainderOf(double merged, double scale, double y) {
    // p receives the rounded product and e its rounding error, so digits survive when merged and
    // scale * y nearly cancel. undoFix relies on this for its 1e-12 check.
    double p, e;
    HgCDouble::twoProduct(scale, y, p, e);
    HgCDouble value(merged);
    value -= HgCDouble(p, e);
    return value.value();
}

}  // namespace

void HgPostsolveStack::DuplicateColumn::transformToPresolvedSpace(std::vector<double>& primalSol) const {
    // Only the slot of col changes; the duplicate keeps its old value.
    primalSol[at(col)] = primalSol[at(col)] + colScale * primalSol[at(duplicateCol)];
}

double HgPostsolveStack::DuplicateColumn::integerWithinSplit(double value, double merged, double tolerance) const {
    // x = merged - colScale * y over the duplicate's bounds, within x's own.
    const double fromLower = merged - colScale * duplicateColLower;
    // A negative colScale swaps which end gives the smaller value, hence the min and max below.
    const double fromUpper = merged - colScale * duplicateColUpper;
    const SplitBounds own(colLower, colUpper, true, tolerance);
    const double lower = std::max(own.lower, std::min(fromLower, fromUpper));
    const double upper = std::min(own.upper, std::max(fromLower, fromUpper));
    // Nearest integer first, then moved inward if it leaves the range. For merged 3.3, scale 0.5,
    // y in [0, 4] and x in [0, 10] the range is [1.3, 3.3]; a value of 1.3 rounds to 1, which is
    // too low, and becomes 2.
    double rounded = std::round(value);
    if (rounded < lower - tolerance) rounded = std::ceil(lower - tolerance);
    if (rounded > upper + tolerance) rounded = std::floor(upper + tolerance);
    return rounded;
}

void HgPostsolveStack::DuplicateColumn::undo(const HgOptions& options, HgSolution& solution, HgBasis& basis) const {
    std::vector<double>& x = solution.col_value;
    // Must be read before any write, because col's slot is reused for its own share.
    const double merged = x[at(col)];
    const double t = options.mip_feasibility_tolerance;
    const double p = options.primal_feasibility_tolerance;
    // The duplicate's reduced cost is colScale times that of the merged column.
    if (solution.dual_valid) solution.col_dual[at(duplicateCol)] = solution.col_dual[at(col)] * colScale;

    if (basis.valid) {
        HgBasisStatus& dupStatus = basis.col_status[at(duplicateCol)];
        switch (basis.col_status[at(col)]) {
            case HgBasisStatus::kZero:
                x[at(col)] = 0.0;
                x[at(duplicateCol)] = 0.0;
                dupStatus = HgBasisStatus::kZero;
                return;
            case HgBasisStatus::kUpper:
                x[at(col)] = colUpper;
                // The merged upper bound is reached with col at its upper bound and the duplicate
                // at the end that maximises colScale * y, which is its lower bound when the scale
                // is negative. The kLower case mirrors this.
                x[at(duplicateCol)] = colScale > 0 ? duplicateColUpper : duplicateColLower;
                dupStatus = colScale > 0 ? HgBasisStatus::kUpper : HgBasisStatus::kLower;
                return;
            case HgBasisStatus::kLower:
                x[at(col)] = colLower;
                x[at(duplicateCol)] = colScale > 0 ? duplicateColLower : duplicateColUpper;
                dupStatus = colScale > 0 ? HgBasisStatus::kLower : HgBasisStatus::kUpper;
                return;
            case HgBasisStatus::kBasic:
            case HgBasisStatus::kNonbasic: break;
        }
    }

    // First guess: col rests on a bound, or at 0, and the duplicate takes all that remains.
    x[at(col)] = std::isfinite(colLower) ? colLower : (colUpper < 0 ? colUpper : 0.0);
    x[at(duplicateCol)] = quotient(merged, x[at(col)], colScale);
    // This status stays only if the duplicate is floored to an integer below; the other branches
    // replace it.
    if (basis.valid) basis.col_status[at(duplicateCol)] = HgBasisStatus::kNonbasic;

    bool recompute = true;
    if (x[at(duplicateCol)] > duplicateColUpper) {
        x[at(duplicateCol)] = duplicateColUpper;
        if (basis.valid) basis.col_status[at(duplicateCol)] = HgBasisStatus::kUpper;
    } else if (x[at(duplicateCol)] < duplicateColLower) {
        x[at(duplicateCol)] = duplicateColLower;
        if (basis.valid) basis.col_status[at(duplicateCol)] = HgBasisStatus::kLower;
    } else if (duplicateColIntegral && !isIntegral(x[at(duplicateCol)], t)) {
        x[at(duplicateCol)] = std::floor(x[at(duplicateCol)]);
    } else {
        recompute = false;
        if (basis.valid) {
            // The duplicate inherits the merged status, so this copy has to come before col is
            // made nonbasic.
            basis.col_status[at(duplicateCol)] = basis.col_status[at(col)];
            if (std::isfinite(colLower)) {
                basis.col_status[at(col)] = HgBasisStatus::kLower;
            } else if (colUpper <= 0) {
                basis.col_status[at(col)] = HgBasisStatus::kUpper;
            } else {
                basis.col_status[at(col)] = HgBasisStatus::kZero;
                // A developer diagnostic: LINH writes nothing to the console.
                if (std::isfinite(colUpper))
                    hgLogDev(options.log_options, HgLogType::kInfo,
                             "PostsolveStack::DuplicateColumn::undo Col is nonbasic at zero with upper bound of %g\n",
                             colUpper);
            }
        }
    }
    // The duplicate was moved, so col takes the rest. In the example at integerWithinSplit, y is
    // cut from 6.6 to 4, x becomes 1.3 and then 2, and y is solved again as 2.6.
    if (recompute) {
        x[at(col)] = merged - colScale * x[at(duplicateCol)];
        if (colIntegral && !duplicateColIntegral) {
            // The integer column is rounded to an integer within the range
            // the duplicate's bounds leave it: rounded one way only, it can
            // push the duplicate past the bound it was just moved to.
            x[at(col)] = integerWithinSplit(x[at(col)], merged, t);
            x[at(duplicateCol)] = quotient(merged, x[at(col)], colScale);
        }
    }

    const double xv = x[at(col)];
    const double yv = x[at(duplicateCol)];
    if (duplicateColLower - t <= yv && yv <= duplicateColUpper + t && colLower - t <= xv && xv <= colUpper + t &&
        std::fabs(yv * colScale + xv - merged) <= p)
        return;

    // undoFix leaves the solution as it is when it finds no acceptable pair, so the values are
    // read again afterwards for the statuses.
    undoFix(options, solution, merged);
    if (!basis.valid) return;
    HgBasisStatus& colStatus = basis.col_status[at(col)];
    HgBasisStatus& dupStatus = basis.col_status[at(duplicateCol)];
    const double x2 = x[at(col)];
    const double y2 = x[at(duplicateCol)];
    // One of the two columns has to be basic. A duplicate at a natural nonbasic position, zero if
    // free or else a finite bound, leaves that role to col; otherwise the duplicate is basic and
    // col gets the nonbasic status its value suggests.
    if (!std::isfinite(duplicateColLower) && !std::isfinite(duplicateColUpper) && y2 == 0.0) {
        colStatus = HgBasisStatus::kBasic;
        dupStatus = HgBasisStatus::kZero;
        return;
    }
    if (std::isfinite(duplicateColLower) || std::isfinite(duplicateColUpper)) {
        if (std::fabs(y2 - duplicateColLower) <= p) {
            colStatus = HgBasisStatus::kBasic;
            dupStatus = HgBasisStatus::kLower;
            return;
        }
        if (std::fabs(y2 - duplicateColUpper) <= p) {
            colStatus = HgBasisStatus::kBasic;
            dupStatus = HgBasisStatus::kUpper;
            return;
        }
    }
    dupStatus = HgBasisStatus::kBasic;
    if (std::fabs(x2 - colLower) <= p)
        colStatus = HgBasisStatus::kLower;
    else if (x2 < colUpper - p)
        colStatus = HgBasisStatus::kNonbasic;
    else if (x2 <= colUpper + p)
        colStatus = HgBasisStatus::kUpper;
    else
        colStatus = HgBasisStatus::kNonbasic;
}

void HgPostsolveStack::DuplicateColumn::undoFix(const HgOptions& options, HgSolution& solution,
                                                double mergedValue) const {
    const double t = options.mip_feasibility_tolerance;
    const double p = options.primal_feasibility_tolerance;
    const SplitBounds xb(colLower, colUpper, colIntegral, t);
    const SplitBounds yb(duplicateColLower, duplicateColUpper, duplicateColIntegral, t);
    double xv = mergedValue;
    double yv = -kHgInf;
    // Each trial overwrites xv and yv, so the pair accepted last is the one still held when a
    // search stops.
    auto splitAt = [&](double a) {
        xv = a;
        yv = quotient(mergedValue, a, colScale);
    };
    auto within = [&](double v, const SplitBounds& b) { return v >= b.lower - p && v <= b.upper + p; };
    // The values tried for an integer column: up from its lower bound, down
    // from its upper bound, or outward from 0 both ways for a free column,
    // at most 1000 steps past a free side.
    auto enumerate = [&](const SplitBounds& b, auto&& accept) {
        constexpr double kSteps = 1000.0;
        if (std::isfinite(b.lower)) {
            const double limit = std::isfinite(b.upper) ? b.upper : b.lower + kSteps;
            // The 1e-8 slack keeps rounding in the limit from dropping the last step.
            for (double a = b.lower; a < limit + 1e-8; a += 1.0)
                if (accept(a)) return;
        } else if (std::isfinite(b.upper)) {
            for (double a = b.upper; a > b.upper - kSteps - 1e-8; a -= 1.0)
                if (accept(a)) return;
        } else {
            if (accept(0.0)) return;
            for (double a = 1.0; a < kSteps + 1e-8; a += 1.0)
                if (accept(a) || accept(-a)) return;
        }
    };

    if (colIntegral) {
        enumerate(xb, [&](double a) {
            splitAt(a);
            return within(yv, yb) && (!duplicateColIntegral || isIntegral(yv, t));
        });
    } else if (duplicateColIntegral) {
        enumerate(yb, [&](double a) {
            yv = a;
            xv = remainderOf(mergedValue, colScale, a);
            return within(xv, xb);
        });
    } else if (colScale > 0) {
        // Both continuous: y at its upper bound makes x as small as it can be, so only x's lower
        // bound can be repaired by moving y down. For scale 2, x in [0, 10], y in [0, 4] and
        // merged 6, y = 4 gives x = -2; x is set to 0 and y becomes 3.
        if (std::isfinite(yb.upper)) {
            yv = yb.upper;
            xv = remainderOf(mergedValue, colScale, yb.upper);
            if (xv < xb.lower - p) {
                splitAt(xb.lower);
                // Lets x use its feasibility tolerance, which raises y slightly towards its lower
                // bound.
                if (yv < yb.lower - p) splitAt(xb.lower - p);
            }
        } else if (std::isfinite(yb.lower)) {
            yv = yb.lower;
            xv = remainderOf(mergedValue, colScale, yb.lower);
            if (xv > xb.upper + p) splitAt(xb.upper);
        } else {
            splitAt(std::max(xb.lower, 0.0));
        }
    } else {
        // With a negative scale, y at its lower bound is what makes x smallest, so the two bounds
        // of y trade places.
        if (std::isfinite(yb.lower)) {
            yv = yb.lower;
            xv = remainderOf(mergedValue, colScale, yb.lower);
            if (xv < xb.lower - p) {
                splitAt(xb.lower);
                if (yv > yb.upper + p) splitAt(xb.lower - p);
            }
        } else if (std::isfinite(yb.upper)) {
            yv = yb.upper;
            xv = remainderOf(mergedValue, colScale, yb.upper);
            if (xv > xb.upper + p) splitAt(xb.upper);
        } else {
            splitAt(std::max(xb.lower, 0.0));
        }
    }

    // The last trial may have been a rejected one, so bounds, integrality, finiteness and the sum
    // are all tested here before anything is written.
    const bool ok = within(xv, xb) && within(yv, yb) && (!colIntegral || isIntegral(xv, t)) &&
                    (!duplicateColIntegral || isIntegral(yv, t)) && std::isfinite(xv) && std::isfinite(yv) &&
                    std::fabs(remainderOf(mergedValue, colScale, yv) - xv) <= 1e-12;
    if (!ok) return;
    solution.col_value[at(col)] = xv;
    solution.col_value[at(duplicateCol)] = yv;
}

}  // namespace linh::presolve
