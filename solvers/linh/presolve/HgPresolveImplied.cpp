// Implied column bounds, implied row-dual bounds and the tests built on
// them, and implied integrality of columns.
#include <algorithm>
#include <cmath>

#include "solvers/linh/presolve/HgPresolve.h"

namespace linh::presolve {

namespace {

// Derives column bounds from rows and row-dual bounds from columns, and uses them to spot free,
// redundant and integral structure. The update methods compute a bound from a side and a residual
// activity and hand it mostly to the changeImpl methods, which store it with its origin, keep the
// derived-from sets in step, refresh the activities and queue substitution candidates. The reset
// methods use those sets to withdraw bounds whose origin no longer supports them. The integrality
// tests share one scaling check on rows.
constexpr double kInf = kHgInf;

bool nearInteger(double value, double tolerance) { return std::fabs(value - std::round(value)) <= tolerance; }

}  // namespace

// A dual that must be negative means the row is tight at its upper side, so both sides count as
// that one. A row 2 <= ax <= 5 with a dual upper bound of -0.1 is treated as ax = 5.
inline double HgPresolve::effectiveRowLower(int row) const {
    return implRowDualUpper[row] < -options->dual_feasibility_tolerance ? rowUpper(row) : rowLower(row);
}

inline double HgPresolve::effectiveRowUpper(int row) const {
    return implRowDualLower[row] > options->dual_feasibility_tolerance ? rowLower(row) : rowUpper(row);
}

// True if the bound could be dropped because the rows enforce it anyway, within the tolerance. A
// missing bound counts as implied.
bool HgPresolve::isLowerImplied(int col) const {
    return colLower(col) == -kInf || implColLower[col] >= colLower(col) - primalFeasTol;
}

bool HgPresolve::isUpperImplied(int col) const {
    return colUpper(col) == kInf || implColUpper[col] <= colUpper(col) + primalFeasTol;
}

bool HgPresolve::isImpliedFree(int col) const { return isLowerImplied(col) && isUpperImplied(col); }

// Unlike isLowerImplied, this needs the implied bound to be tighter than the explicit one by more
// than the tolerance, so that the column cannot sit at its own bound. A null tolerance selects
// primalFeasTol.
bool HgPresolve::isLowerStrictlyImplied(int col, const double* tolerance) const {
    const double tol = tolerance != nullptr ? *tolerance : primalFeasTol;
    return colLower(col) == -kInf || implColLower[col] > colLower(col) + tol;
}

bool HgPresolve::isUpperStrictlyImplied(int col, const double* tolerance) const {
    const double tol = tolerance != nullptr ? *tolerance : primalFeasTol;
    return colUpper(col) == kInf || implColUpper[col] < colUpper(col) - tol;
}

// The sign of the dual must already follow from columns: at most zero with a finite upper side, or
// at least zero with a finite lower side. An equation has no sign to enforce.
bool HgPresolve::isDualImpliedFree(int row) const {
    const double tolD = options->dual_feasibility_tolerance;
    return isEquation(row) || (rowUpper(row) != kInf && implRowDualUpper[row] <= tolD) ||
           (rowLower(row) != -kInf && implRowDualLower[row] >= -tolD);
}

bool HgPresolve::isRanged(int row) const { return rowLower(row) != -kInf && rowUpper(row) != kInf; }

bool HgPresolve::isRedundant(int row) const {
    return rowActivityBounds.getSumLower(row) >= rowLower(row) - primalFeasTol &&
           rowActivityBounds.getSumUpper(row) <= rowUpper(row) + primalFeasTol;
}

// In val * x + rest <= upper, dividing by a negative val flips the relation into a lower bound on
// x. This checks only that the side is finite, not that the activity of the rest is.
bool HgPresolve::yieldsImpliedLowerBound(int row, double val) const {
    return (val < 0 && rowUpper(row) != kInf) || (val > 0 && rowLower(row) != -kInf);
}

bool HgPresolve::yieldsImpliedUpperBound(int row, double val) const {
    return (val > 0 && rowUpper(row) != kInf) || (val < 0 && rowLower(row) != -kInf);
}

bool HgPresolve::isImpliedEquationAtLower(int row) const {
    return implRowDualLower[row] > options->dual_feasibility_tolerance;
}

bool HgPresolve::isImpliedEquationAtUpper(int row) const {
    return implRowDualUpper[row] < -options->dual_feasibility_tolerance;
}

// Picks the side at which the row may be treated as an equation. The row must pass
// isDualImpliedFree: only then does ruling out the upper side in the second branch mean that the
// lower side is finite.
void HgPresolve::dualImpliedFreeGetRhsAndRowType(int row, double& rhs, HgPostsolveStack::RowType& rowType,
                                                 bool relaxRowDualBounds) {
    if (isEquation(row)) {
        rowType = HgPostsolveStack::RowType::kEquality;
        rhs = rowUpper(row);
    } else if (rowUpper(row) == kInf || implRowDualUpper[row] > options->dual_feasibility_tolerance) {
        rowType = HgPostsolveStack::RowType::kAtLeast;
        rhs = rowLower(row);
        // As an equation the row no longer limits the sign of its dual, so the matching dual bound
        // is lifted.
        if (relaxRowDualBounds) changeRowDualLower(row, -kInf);
    } else {
        rowType = HgPostsolveStack::RowType::kAtMost;
        rhs = rowUpper(row);
        if (relaxRowDualBounds) changeRowDualUpper(row, kInf);
    }
}

// Stores the new bound first and passes the old one along, so that the dual activities of the
// row's columns can be adjusted from the old value to the new one.
void HgPresolve::changeRowDualLower(int row, double newLower) {
    const double oldLower = rowDualLower[row];
    rowDualLower[row] = newLower;
    for (const HgSliceEntry e : getRowVector(row)) {
        colDualActivityBounds.updatedVarLower(e.index(), row, e.value(), oldLower);
        markChangedCol(e.index());
    }
}

void HgPresolve::changeRowDualUpper(int row, double newUpper) {
    const double oldUpper = rowDualUpper[row];
    rowDualUpper[row] = newUpper;
    for (const HgSliceEntry e : getRowVector(row)) {
        colDualActivityBounds.updatedVarUpper(e.index(), row, e.value(), oldUpper);
        markChangedCol(e.index());
    }
}

// A residual leaves out one column's own term, so one infinite term still lets that column get a
// bound. With two, a residual stays infinite whichever column is left out, and the side is of no
// use.
inline bool HgPresolve::checkUpdateColImpliedBounds(int row, double* rowLowerOut, double* rowUpperOut) const {
    const double lo = effectiveRowLower(row);
    const double up = effectiveRowUpper(row);
    if (rowLowerOut != nullptr) *rowLowerOut = lo;
    if (rowUpperOut != nullptr) *rowUpperOut = up;
    return (lo != -kInf && rowActivityBounds.getNumInfSumUpperOrig(row) <= 1) ||
           (up != kInf && rowActivityBounds.getNumInfSumLowerOrig(row) <= 1);
}

// Goes through the row's columns and stops at the first result other than kOk, such as an
// infeasibility found while tightening.
HgPresolve::Result HgPresolve::updateColImpliedBounds(int row) {
    if (!checkUpdateColImpliedBounds(row)) return Result::kOk;
    for (const HgSliceEntry e : getRowVector(row)) {
        const Result result = updateColImpliedBounds(row, e.index(), e.value());
        if (result != Result::kOk) return result;
    }
    return Result::kOk;
}

HgPresolve::Result HgPresolve::updateColImpliedBounds(int row, int col, double val) {
    double lo, up;
    if (!checkUpdateColImpliedBounds(row, &lo, &up)) return Result::kOk;
    Result result = Result::kOk;
    // The upper side pairs with the smallest activity of the other columns and the lower side with
    // the largest, since those leave the column the most room.
    if (up != kInf) {
        deriveColBound(row, col, val, up, 1, rowActivityBounds.getResidualSumLowerOrig(row, col, val), result);
        if (result != Result::kOk) return result;
    }
    if (lo != -kInf)
        deriveColBound(row, col, val, lo, -1, rowActivityBounds.getResidualSumUpperOrig(row, col, val), result);
    return result;
}

// On the LP road every derived bound is recorded as an implied bound. In a
// MIP an integer column takes the bound explicitly (rounded), and a
// continuous column takes a bound from a row the model did not have (a cut
// row of a restart, which may be dropped later) explicitly too.
inline void HgPresolve::deriveColBound(int row, int col, double val, double side, int direction, double residual,
                                       Result& result) {
    result = Result::kOk;
    // Catches the infinite residual for both sides: -inf with direction 1 and +inf with direction
    // -1.
    if (direction * residual == -kInf) return;
    // For 2x + y <= 10 with y >= 4 the residual is 4 and the bound is (10 - 4) / 2 = 3. As
    // direction * val is positive, it is an upper bound.
    const double bound = double((HgCDouble(side) - residual) / val);
    // Drops bounds so large that a relative error of 1e-14 would exceed the feasibility tolerance.
    if (std::fabs(bound) * 1e-14 > primalFeasTol) return;
    // Asks for a clear gain, so that rows do not keep feeding each other tiny improvements.
    const double threshold = 1000 * primalFeasTol;
    const bool upperBound = direction * val > 0;
    const bool modelRow =
        mipsolver == nullptr || mipPostsolveStack == nullptr || mipPostsolveStack->originalRow(row) < mipOrigNumRow;
    const bool integer = mipsolver != nullptr && integrality(col) != HgVarType::kContinuous;
    if (modelRow) {
        if (upperBound) {
            if (bound < implColUpper[col] - threshold) changeImplColUpper(col, bound, row);
        } else {
            if (bound > implColLower[col] + threshold) changeImplColLower(col, bound, row);
        }
        // An integer column goes on, so a model row can give it both an implied and an explicit
        // bound.
        if (!integer) return;
    }
    if (integer) {
        if (upperBound) {
            // The plain tolerance is enough here, whereas a continuous column has to gain the
            // larger threshold.
            if (bound < colUpper(col) - primalFeasTol) result = changeColUpper(col, bound);
        } else if (bound > colLower(col) + primalFeasTol) {
            result = changeColLower(col, bound);
        }
        return;
    }
    // Reached only by a column that is not treated as integer, with a bound from a row outside the
    // model.
    if (upperBound) {
        if (bound < colUpper(col) - threshold) result = changeColUpper(col, bound);
    } else if (bound > colLower(col) + threshold) {
        result = changeColLower(col, bound);
    }
}

// The same counting rule as for rows, applied to the dual constraint of a column: one infinite
// term can still be left out, two cannot.
inline bool HgPresolve::checkUpdateRowDualImpliedBounds(int col, double* dualRowLowerOut,
                                                        double* dualRowUpperOut) const {
    double lo, up;
    dualRowBounds(col, lo, up);
    if (dualRowLowerOut != nullptr) *dualRowLowerOut = lo;
    if (dualRowUpperOut != nullptr) *dualRowUpperOut = up;
    return (lo != -kInf && colDualActivityBounds.getNumInfSumUpperOrig(col) <= 1) ||
           (up != kInf && colDualActivityBounds.getNumInfSumLowerOrig(col) <= 1);
}

void HgPresolve::updateRowDualImpliedBounds(int col) {
    if (!checkUpdateRowDualImpliedBounds(col)) return;
    for (int pos = colHead[col]; pos != -1; pos = colNext[pos])
        updateRowDualImpliedBounds(nzRow[pos], col, nzValue[pos]);
}

void HgPresolve::updateRowDualImpliedBounds(int row, int col, double val) {
    double lo, up;
    if (!checkUpdateRowDualImpliedBounds(col, &lo, &up)) return;
    if (up != kInf)
        deriveRowDualBound(row, col, val, up, 1, colDualActivityBounds.getResidualSumLowerOrig(col, row, val));
    if (lo != -kInf)
        deriveRowDualBound(row, col, val, lo, -1, colDualActivityBounds.getResidualSumUpperOrig(col, row, val));
}

// Counterpart of deriveColBound with rows and columns swapped. The result is stored only as an
// implied bound, so there is no explicit change that could fail and no Result to return.
inline void HgPresolve::deriveRowDualBound(int row, int col, double val, double side, int direction, double residual) {
    if (direction * residual == -kInf) return;
    const double tolD = options->dual_feasibility_tolerance;
    const double bound = double((HgCDouble(side) - residual) / val);
    if (std::fabs(bound) * 1e-14 > tolD) return;
    const double threshold = 1000 * tolD;
    if (direction * val > 0) {
        if (bound < implRowDualUpper[row] - threshold) changeImplRowDualUpper(row, bound, col);
    } else {
        if (bound > implRowDualLower[row] + threshold) changeImplRowDualLower(row, bound, col);
    }
}

// Also used to withdraw a bound, with -kInf and origin -1. The old value and origin are saved
// first, because the tests and the activity updates compare against them.
void HgPresolve::changeImplColLower(int col, double val, int originRow) {
    const double oldImplLower = implColLower[col];
    const int oldOrigin = implColLowerRow[col];
    const double lower = colLower(col);
    // The column is marked when the implied bound first becomes tighter than the explicit one, the
    // point at which the strict tests can start to succeed.
    if (oldImplLower <= lower + primalFeasTol && val > lower + primalFeasTol) markChangedCol(col);
    // True only at the step that completes the pair: the upper bound was implied before, and the
    // lower one becomes so now. This keeps the same candidates from being queued at every later
    // improvement.
    const bool newImpliedFree =
        isUpperImplied(col) && oldImplLower < lower - primalFeasTol && val >= lower - primalFeasTol;
    if (oldOrigin != originRow) {
        // The set of a row holds a column once even if both its bounds come from there, so it is
        // erased only when the other bound has a different origin.
        if (oldOrigin != -1 && implColUpperRow[col] != oldOrigin) colBoundsDerivedFromRow[oldOrigin].erase(col);
        if (originRow != -1) colBoundsDerivedFromRow[originRow].insert(col);
        implColLowerRow[col] = originRow;
    }
    implColLower[col] = val;
    // If neither the old nor the new value beats the explicit bound, the activities do not depend
    // on the change and the rows can be left alone.
    if (!newImpliedFree && lower >= std::max(val, oldImplLower)) return;
    for (int pos = colHead[col]; pos != -1; pos = colNext[pos]) {
        const int row = nzRow[pos];
        rowActivityBounds.updatedImplVarLower(row, col, nzValue[pos], oldImplLower, oldOrigin);
        if (newImpliedFree && isDualImpliedFree(row)) substitutionCandidates.emplace_back(row, col);
        markChangedRow(row);
    }
}

// Mirror of changeImplColLower with the comparisons turned. With an upper bound of 10, going from
// an implied 12 to 9.5 marks the column, and makes it implied free if its lower side is implied
// already.
void HgPresolve::changeImplColUpper(int col, double val, int originRow) {
    const double oldImplUpper = implColUpper[col];
    const int oldOrigin = implColUpperRow[col];
    const double upper = colUpper(col);
    if (oldImplUpper >= upper - primalFeasTol && val < upper - primalFeasTol) markChangedCol(col);
    const bool newImpliedFree =
        isLowerImplied(col) && oldImplUpper > upper + primalFeasTol && val <= upper + primalFeasTol;
    if (oldOrigin != originRow) {
        if (oldOrigin != -1 && implColLowerRow[col] != oldOrigin) colBoundsDerivedFromRow[oldOrigin].erase(col);
        if (originRow != -1) colBoundsDerivedFromRow[originRow].insert(col);
        implColUpperRow[col] = originRow;
    }
    implColUpper[col] = val;
    if (!newImpliedFree && upper <= std::min(val, oldImplUpper)) return;
    for (int pos = colHead[col]; pos != -1; pos = colNext[pos]) {
        const int row = nzRow[pos];
        rowActivityBounds.updatedImplVarUpper(row, col, nzValue[pos], oldImplUpper, oldOrigin);
        if (newImpliedFree && isDualImpliedFree(row)) substitutionCandidates.emplace_back(row, col);
        markChangedRow(row);
    }
}

void HgPresolve::changeImplRowDualLower(int row, double val, int originCol) {
    const double tolD = options->dual_feasibility_tolerance;
    const double oldImplLower = implRowDualLower[row];
    const int oldOrigin = implRowDualLowerCol[row];
    // From here on the row counts as an equation at its lower side, so its own rules are worth
    // another look.
    if (oldImplLower <= tolD && val > tolD) markChangedRow(row);
    // Judged with the old bound: a row that was free through an equation or its other side is not
    // reported as newly free.
    const bool wasDualImpliedFree = isEquation(row) || (rowUpper(row) != kInf && implRowDualUpper[row] <= tolD) ||
                                    (rowLower(row) != -kInf && oldImplLower >= -tolD);
    const bool newDualImpliedFree =
        !wasDualImpliedFree && oldImplLower < rowDualLower[row] - tolD && val >= rowDualLower[row] - tolD;
    if (oldOrigin != originCol) {
        if (oldOrigin != -1 && implRowDualUpperCol[row] != oldOrigin) rowDualBoundsDerivedFromCol[oldOrigin].erase(row);
        if (originCol != -1) rowDualBoundsDerivedFromCol[originCol].insert(row);
        implRowDualLowerCol[row] = originCol;
    }
    implRowDualLower[row] = val;
    // A dual bound no tighter than the explicit one leaves the dual activities as they are, unless
    // new candidates have to be queued.
    if (!newDualImpliedFree && rowDualLower[row] >= std::max(val, oldImplLower)) return;
    for (const HgSliceEntry e : getRowVector(row)) {
        const int col = e.index();
        colDualActivityBounds.updatedImplVarLower(col, row, e.value(), oldImplLower, oldOrigin);
        markChangedCol(col);
        if (newDualImpliedFree && isImpliedFree(col)) substitutionCandidates.emplace_back(row, col);
    }
}

// Mirror of changeImplRowDualLower. The row is marked when the bound drops below -tolD, which
// makes it an equation at its upper side.
void HgPresolve::changeImplRowDualUpper(int row, double val, int originCol) {
    const double tolD = options->dual_feasibility_tolerance;
    const double oldImplUpper = implRowDualUpper[row];
    const int oldOrigin = implRowDualUpperCol[row];
    if (oldImplUpper >= -tolD && val < -tolD) markChangedRow(row);
    const bool wasDualImpliedFree = isEquation(row) || (rowUpper(row) != kInf && oldImplUpper <= tolD) ||
                                    (rowLower(row) != -kInf && implRowDualLower[row] >= -tolD);
    const bool newDualImpliedFree =
        !wasDualImpliedFree && oldImplUpper > rowDualUpper[row] + tolD && val <= rowDualUpper[row] + tolD;
    if (oldOrigin != originCol) {
        if (oldOrigin != -1 && implRowDualLowerCol[row] != oldOrigin) rowDualBoundsDerivedFromCol[oldOrigin].erase(row);
        if (originCol != -1) rowDualBoundsDerivedFromCol[originCol].insert(row);
        implRowDualUpperCol[row] = originCol;
    }
    implRowDualUpper[row] = val;
    if (!newDualImpliedFree && rowDualUpper[row] <= std::min(val, oldImplUpper)) return;
    for (const HgSliceEntry e : getRowVector(row)) {
        const int col = e.index();
        colDualActivityBounds.updatedImplVarUpper(col, row, e.value(), oldImplUpper, oldOrigin);
        markChangedCol(col);
        if (newDualImpliedFree && isImpliedFree(col)) substitutionCandidates.emplace_back(row, col);
    }
}

// With row -1 it withdraws both implied bounds that have an origin, otherwise only those that came
// from the given row. If both came from it, the first call leaves the column in the row's set, and
// the second, which finds the lower origin already at -1, erases it.
void HgPresolve::resetColImpliedBounds(int col, int row) {
    if (!colDeleted[col]) {
        const int lowerRow = implColLowerRow[col];
        if (lowerRow != -1 && (row == -1 || lowerRow == row)) changeImplColLower(col, -kInf, -1);
        const int upperRow = implColUpperRow[col];
        if (upperRow != -1 && (row == -1 || upperRow == row)) changeImplColUpper(col, kInf, -1);
    } else if (row != -1 && !rowDeleted[row]) {
        colBoundsDerivedFromRow[row].erase(col);
    }
}

// The same scheme for row duals, where col -1 withdraws the bounds whatever column they came from.
void HgPresolve::resetRowDualImpliedBounds(int row, int col) {
    if (!rowDeleted[row]) {
        const int lowerCol = implRowDualLowerCol[row];
        if (lowerCol != -1 && (col == -1 || lowerCol == col)) changeImplRowDualLower(row, -kInf, -1);
        const int upperCol = implRowDualUpperCol[row];
        if (upperCol != -1 && (col == -1 || upperCol == col)) changeImplRowDualUpper(row, kInf, -1);
    } else if (col != -1 && !colDeleted[col]) {
        rowDualBoundsDerivedFromCol[col].erase(row);
    }
}

void HgPresolve::resetColImpliedBoundsDerivedFromRow(int row) {
    if (colBoundsDerivedFromRow[row].empty()) return;
    HgIndexSet derived;
    // The resets erase from this row's set, so the loop must run over a set of its own. The swap
    // leaves the member empty, and those erases then find nothing.
    derived.swap(colBoundsDerivedFromRow[row]);
    for (const int col : derived) resetColImpliedBounds(col, row);
}

void HgPresolve::resetRowDualImpliedBoundsDerivedFromCol(int col) {
    if (rowDualBoundsDerivedFromCol[col].empty()) return;
    HgIndexSet derived;
    derived.swap(rowDualBoundsDerivedFromCol[col]);
    for (const int row : derived) resetRowDualImpliedBounds(row, col);
}

// Tells whether the row has only integer coefficients after scaling. Callers pass 1 / a for the
// column in question, which gives that column a coefficient of 1: 2x + 4y scaled by 0.5 becomes x
// + 2y.
bool HgPresolve::rowCoefficientsIntegral(int row, double scale) const {
    // A coefficient that the scale takes to a fraction of 1 is no integer,
    // however close to 0 it comes: in x - 1e9 z = 0 scaled by -1e-9, the
    // -1e-9 of x makes z integral only for multiples of 1e9.
    for (const HgSliceEntry e : getRowVector(row)) {
        const double value = e.value() * scale;
        if (std::fabs(value) < 0.5 || !nearInteger(value, options->small_matrix_value)) return false;
    }
    return true;
}

// Tests whether an integer column would take integer values even without being declared so. One
// suitable equation settles it; otherwise every row must be an inequality over integer columns
// with integral scaled coefficients. The second stage tightens row sides as it goes.
std::pair<bool, HgPresolve::Result> HgPresolve::isImpliedIntegral(int col) {
    if (colHead[col] == -1) return {true, Result::kOk};
    bool runDualDetection = true;
    for (int pos = colHead[col]; pos != -1; pos = colNext[pos]) {
        const int row = nzRow[pos];
        // The size test asks for every column of the row to be integer, this one included. A row
        // that fails it still lets another row's equation prove the point, but rules out the
        // second stage.
        if (rowSize[row] < 2 || rowSizeInteger[row] < rowSize[row]) {
            runDualDetection = false;
            continue;
        }
        const double up = effectiveRowUpper(row);
        if (effectiveRowLower(row) != up) continue;
        const double scale = 1.0 / nzValue[pos];
        if (rowCoefficientsIntegral(row, scale)) {
            if (nearInteger(up * scale, primalFeasTol)) return {true, Result::kOk};
            // With integer columns and coefficients the left side is an integer, so a fractional
            // right side has no solution: 2x + 4y = 3 scales to x + 2y = 1.5.
            return {false, Result::kPrimalInfeasible};
        }
        runDualDetection = false;
    }
    if (!runDualDetection) return {false, Result::kOk};

    for (int pos = colHead[col]; pos != -1; pos = colNext[pos]) {
        const int row = nzRow[pos];
        const double a = nzValue[pos];
        const double scale = 1.0 / a;
        if (!rowCoefficientsIntegral(row, scale)) return {false, Result::kOk};
        const double absScale = std::fabs(scale);
        const double absA = std::fabs(a);
        if (rowUpper(row) != kInf) {
            // Rounds in scaled form and scales back: 2x + 4y <= 7 becomes floor(3.5) * 2 = 6. This
            // holds for the row by itself because its columns are all integer, so it stands even
            // if a later row ends the test with false.
            const double side = std::floor(absScale * rowUpper(row) + primalFeasTol) * absA;
            if (std::fabs(rowUpper(row) - side) > options->small_matrix_value) {
                rowUpper(row) = side;
                markChangedRow(row);
            }
        }
        if (rowLower(row) != -kInf) {
            const double side = std::ceil(absScale * rowLower(row) - primalFeasTol) * absA;
            if (std::fabs(rowLower(row) - side) > options->small_matrix_value) {
                rowLower(row) = side;
                markChangedRow(row);
            }
        }
    }
    return {true, Result::kOk};
}

// Tests whether a continuous column must, or may without loss, take integer values. An equation
// whose other columns are integer or implied integer can prove it alone; failing that, the
// column's finite bounds and all its rows have to be integral after scaling.
bool HgPresolve::isImpliedInteger(int col) {
    const double tolM = options->small_matrix_value;
    if (colHead[col] != -1) {
        bool runDualDetection = true;
        for (int pos = colHead[col]; pos != -1; pos = colNext[pos]) {
            const int row = nzRow[pos];
            // Unlike in isImpliedIntegral, one column may be missing from the count, namely this
            // one.
            if (rowSize[row] < 2 || rowSizeInteger[row] + rowSizeImplInt[row] < rowSize[row] - 1) {
                runDualDetection = false;
                continue;
            }
            const double up = effectiveRowUpper(row);
            if (effectiveRowLower(row) != up) continue;
            const double scale = 1.0 / nzValue[pos];
            if (nearInteger(up * scale, primalFeasTol) && rowCoefficientsIntegral(row, scale)) return true;
            runDualDetection = false;
        }
        if (!runDualDetection) return false;
    }
    // The column may end up at one of its bounds, so the finite ones have to be integers. A column
    // without nonzeros is decided by this test alone.
    if ((colLower(col) != -kInf && !nearInteger(colLower(col), tolM)) ||
        (colUpper(col) != kInf && !nearInteger(colUpper(col), tolM)))
        return false;
    for (int pos = colHead[col]; pos != -1; pos = colNext[pos]) {
        const int row = nzRow[pos];
        const double scale = 1.0 / nzValue[pos];
        // A fractional side is not rounded here but ends the test: in 2x + 4y <= 7 a continuous x
        // may reach 3.5, so rounding would cut off valid points.
        if (rowUpper(row) != kInf && !nearInteger(rowUpper(row) * scale, primalFeasTol)) return false;
        if (rowLower(row) != -kInf && !nearInteger(rowLower(row) * scale, primalFeasTol)) return false;
        if (!rowCoefficientsIntegral(row, scale)) return false;
    }
    return true;
}

// Turns a continuous column into an implied integer one. The first part of the pair is true only
// if both bound updates also return kOk; with another result the type and the counts have already
// changed.
std::pair<bool, HgPresolve::Result> HgPresolve::convertImpliedInteger(int col, int row, bool skipInputChecks) {
    if (colDeleted[col]) return {false, Result::kOk};
    if (!skipInputChecks && (integrality(col) != HgVarType::kContinuous || !isImpliedInteger(col)))
        return {false, Result::kOk};
    integrality(col) = HgVarType::kImplicitInteger;
    // A row of -1 raises the count in every row of the column. Given a row, only that row's count
    // goes up, so the caller has to account for the others.
    if (row == -1) {
        for (int pos = colHead[col]; pos != -1; pos = colNext[pos]) ++rowSizeImplInt[nzRow[pos]];
    } else {
        ++rowSizeImplInt[row];
    }
    // The bounds are passed through the change methods again now that the type has changed, so
    // that they are handled as bounds of an integer column. Both are read beforehand, as the first
    // call may alter them.
    const double lower = colLower(col);
    const double upper = colUpper(col);
    Result result;
    if (lower > upper) {
        result = changeColUpper(col, upper);
        if (result == Result::kOk) result = changeColLower(col, lower);
    } else {
        result = changeColLower(col, lower);
        if (result == Result::kOk) result = changeColUpper(col, upper);
    }
    return {result == Result::kOk, result};
}

}  // namespace linh::presolve
