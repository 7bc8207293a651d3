// Dual fixing and dominated columns: reductions argued from the objective and
// the sign pattern of a column.
#include <algorithm>
#include <cmath>
#include <vector>

#include "solvers/linh/presolve/HgPresolve.h"
#include "solvers/linh/presolve/HgPresolveRuleUtils.h"

namespace linh::presolve {

// Removes or tightens columns by arguing that some optimal solution has them at a bound.
// dualFixing drives one column: it counts the locks in each direction, fixes the column when a
// direction has none, and for a single lock tries dualFixingEquation or binarySubstitution before
// it falls back on worst-case bounds. detectDominatedCol is a separate entry that works from
// bounds on the reduced cost, strict tests first and weak ones after. A result of kOk does not
// tell whether the column is gone, so callers look at colDeleted before they go on.
bool HgPresolve::canMove(int col, int direction, int ignoredRow) const {
    // Direction 1 stands for moving the column down and -1 for moving it up. A zero cost passes
    // both ways.
    if (direction * colCost(col) < 0) return false;
    for (int pos = colHead[col]; pos != -1; pos = colNext[pos]) {
        const int row = nzRow[pos];
        if (row == ignoredRow) continue;
        const double lower = rowLower(row);
        const double upper = rowUpper(row);
        // A row whose activity bounds already lie within its sides holds wherever the column goes,
        // so it cannot block the move.
        if (rowActivityBounds.getSumLower(row) >= lower - primalFeasTol &&
            upper + primalFeasTol >= rowActivityBounds.getSumUpper(row))
            continue;
        if (lower != -kHgInf && upper != kHgInf) return false;
        // With one finite side, only a move toward it blocks. In 3x + y <= 8 side is 1, so
        // direction 1 gives 3 and passes, while direction -1 gives -3 and fails.
        const int side = upper != kHgInf ? 1 : -1;
        if (side * direction * nzValue[pos] < 0) return false;
    }
    return true;
}

// Sorts the columns by whether their term coef * x can shrink or grow without raising the cost or
// hurting another row. If the continuous terms that can shrink are able to absorb the growing ones
// at their maximum, the growing ones are fixed there; the second test is the mirror image. The row
// must be an equation, since only rowLower is read as its right-hand side.
HgPresolve::Result HgPresolve::dualFixingEquation(HgPostsolveStack& postsolve, int row) {
    struct EquationNonzero {
        int col;
        double coef;
        int direction;
    };
    // The fixing loops run over this copy, with directions settled before the first fix, and not
    // over the row's own nonzeros.
    std::vector<EquationNonzero> entries;
    entries.reserve(static_cast<size_t>(rowSize[row]));
    int numPos = 0;
    int numNeg = 0;
    for (const HgSliceEntry& nz : getRowVector(row)) {
        const int col = nz.index();
        const int sign = nz.value() > 0 ? 1 : -1;
        int direction = 0;
        // The sign folds the coefficient in: direction 1 means the term can shrink, be it x going
        // down with a positive coefficient or up with a negative one. A column that can move both
        // ways gets 1.
        if (canMove(col, sign, row))
            direction = 1;
        else if (canMove(col, -sign, row))
            direction = -1;
        numPos += direction == 1;
        numNeg += direction == -1;
        entries.push_back({col, nz.value(), direction});
    }
    if (numPos + numNeg == 0) return Result::kOk;

    const double rhs = rowLower(row);
    HgCDouble sumA, sumB, sumC, sumD;
    bool validA = true, validB = true, validC = true, validD = true;
    auto accumulate = [](HgCDouble& sum, bool& valid, double bound, double coef) {
        if (!valid) return;
        if (std::isinf(bound)) {
            valid = false;
            return;
        }
        sum += HgCDouble(coef) * bound;
    };
    for (const EquationNonzero& e : entries) {
        // Stops once neither test below can still succeed.
        if (!(numNeg > 0 && validA && validB) && !(numPos > 0 && validC && validD)) break;
        const double lb = colLower(e.col);
        const double ub = colUpper(e.col);
        const double minBound = e.coef < 0 ? ub : lb;
        const double maxBound = e.coef > 0 ? ub : lb;
        const bool continuous = integrality(e.col) == HgVarType::kContinuous;
        // Only continuous columns count as absorbers, because an integer column may be unable to
        // take up the exact remainder. The others enter at their worst end.
        if (e.direction == 1 && continuous)
            accumulate(sumA, validA, minBound, e.coef);
        else
            accumulate(sumB, validB, maxBound, e.coef);
        if (e.direction == -1 && continuous)
            accumulate(sumC, validC, maxBound, e.coef);
        else
            accumulate(sumD, validD, minBound, e.coef);
    }

    // For x + y = 5 with x in [0, 2] able to grow and continuous y in [0, 10] able to shrink, A is
    // 0 and B is 2. As 2 <= 5, y can make room for x = 2, so x is fixed there.
    if (numNeg > 0 && validA && validB && double(sumA + sumB) <= rhs + primalFeasTol) {
        for (const EquationNonzero& e : entries) {
            // These columns went into sumB with maxBound, so validB ensures that the bound they
            // are fixed at is finite.
            if (e.direction != -1 || colDeleted[e.col]) continue;
            if (e.coef > 0)
                HPRESOLVE_CHECKED_CALL(fixColToUpper(postsolve, e.col));
            else
                HPRESOLVE_CHECKED_CALL(fixColToLower(postsolve, e.col));
        }
    } else if (numPos > 0 && validC && validD && double(sumC + sumD) >= rhs - primalFeasTol) {
        // Mirror case: if x can shrink and y can grow in that example, C is 10 and D is 0, and 10
        // >= 5 fixes x at 0.
        for (const EquationNonzero& e : entries) {
            if (e.direction != 1 || colDeleted[e.col]) continue;
            if (e.coef > 0)
                HPRESOLVE_CHECKED_CALL(fixColToLower(postsolve, e.col));
            else
                HPRESOLVE_CHECKED_CALL(fixColToUpper(postsolve, e.col));
        }
    }
    return Result::kOk;
}

// Looks for a binary k with which col sits at otherBound for k = 0 and at bound for k = 1, then
// replaces col by otherBound + (bound - otherBound) * k. For x in [2, 10] and x - 8z >= 2, the row
// is redundant at z = 0 and forces x >= 10 at z = 1, so x = 2 + 8z. Both bounds must be finite,
// and the row must hold the column's only lock in that direction.
HgPresolve::Result HgPresolve::binarySubstitution(HgPostsolveStack& postsolve, int col, int row, int direction,
                                                  double bound, double otherBound) {
    getRowPositions(row, rowPositions);
    if (rowPositions.empty()) return Result::kOk;
    const double lower = rowLower(row);
    const double upper = rowUpper(row);
    int binCol = -1;
    for (const int pos : rowPositions) {
        const int k = nzCol[pos];
        if (k == col) continue;
        if (integrality(k) != HgVarType::kInteger || colLower(k) != 0.0 || colUpper(k) != 1.0) continue;
        const double ak = nzValue[pos];
        // Leaving k out of the activity amounts to k = 0. The row must then be redundant on both
        // sides, so that its lock vanishes and col may go to otherBound.
        if (upper != kHgInf &&
            rowActivityBounds.getResidualSumUpperOrig(row, k, ak, -1, -kHgInf, -kHgInf) > upper + primalFeasTol)
            continue;
        if (lower != -kHgInf &&
            rowActivityBounds.getResidualSumLowerOrig(row, k, ak, -1, -kHgInf, -kHgInf) < lower - primalFeasTol)
            continue;
        if (direction > 0) {
            // With k at 1 the implied bound must push col all the way to bound, or the two values
            // would not be tied to k.
            if (computeImpliedLowerBound(col, k, 1.0, 0) < bound - primalFeasTol) continue;
        } else if (-computeImpliedUpperBound(col, k, 1.0, 0) < -bound - primalFeasTol) {
            continue;
        }
        binCol = k;
        break;
    }
    if (binCol == -1) return Result::kOk;
    // Records col - (bound - otherBound) * binCol = otherBound together with the bounds of col,
    // before the column is marked deleted.
    postsolve.doubletonEquation(-1, col, binCol, 1.0, -(bound - otherBound), otherBound, colLower(col), colUpper(col),
                                0.0, false, false, HgPostsolveStack::RowType::kEquality, HgMatrixSlice<HgEmptySlice>());
    markColDeleted(col);
    substitute(col, binCol, otherBound, bound - otherBound);
    return checkLimits(postsolve);
}

HgPresolve::Result HgPresolve::dualFixing(HgPostsolveStack& postsolve, int col) {
    const double lb = colLower(col);
    const double ub = colUpper(col);
    if (lb == ub) return Result::kOk;

    int numDown = 0, numUp = 0;
    int downRow = -1, upRow = -1;
    // The code below tells apart only zero, one and more locks, so two in each direction are
    // enough. With exactly one, downRow or upRow names its row.
    computeLocks(col, true, [&](int row, bool down, bool up) {
        if (up) {
            ++numUp;
            upRow = row;
        }
        if (down) {
            ++numDown;
            downRow = row;
        }
        return numDown >= 2 && numUp >= 2;
    });

    if (numDown == 0) return fixColToLower(postsolve, col);
    if (numUp == 0) return fixColToUpper(postsolve, col);

    // A row of -1 marks a lock that comes from no row, which the reductions below cannot work on.
    const bool singleDown = numDown == 1 && downRow != -1;
    const bool singleUp = numUp == 1 && upRow != -1;
    if (singleDown || singleUp) {
        int equation = -1;
        if (singleDown && rowLower(downRow) == rowUpper(downRow))
            equation = downRow;
        else if (singleUp && rowLower(upRow) == rowUpper(upRow))
            equation = upRow;
        // The flag is set only after the call has come back with kOk. In the call that examines
        // the equation, binary substitution is not tried; it gets its turn when the column is
        // visited again.
        if (equation != -1 && !rowDualFixingChecked[equation]) {
            HPRESOLVE_CHECKED_CALL(dualFixingEquation(postsolve, equation));
            rowDualFixingChecked[equation] = 1;
            if (colDeleted[col]) return Result::kOk;
        } else if (mipsolver != nullptr && lb != -kHgInf && ub != kHgInf) {
            if (singleDown) {
                HPRESOLVE_CHECKED_CALL(binarySubstitution(postsolve, col, downRow, 1, ub, lb));
                if (colDeleted[col]) return Result::kOk;
            }
            if (singleUp) {
                HPRESOLVE_CHECKED_CALL(binarySubstitution(postsolve, col, upRow, -1, lb, ub));
                if (colDeleted[col]) return Result::kOk;
            }
        }
    }

    const double cost = colCost(col);
    const bool integer = integrality(col) == HgVarType::kInteger;
    // With a tolerance of 1e-6 this is 1e8. Beyond it, a relative error of 1e-14 would already
    // exceed the tolerance.
    const double hugeBound = primalFeasTol / 1e-14;
    // The worst-case bound is the value some row needs the column to reach:
    // rounding it to an integer may give away no more than that row's
    // tolerance, which is the feasibility tolerance over the coefficient (a
    // big-M row x - 1e9 z <= 0 that needs z >= 1e-8 needs z = 1, not 0).
    const double roundingTol = integer ? primalFeasTol / std::max(1.0, getMaxAbsColVal(col)) : primalFeasTol;
    bool tryUpperSide = cost < 0;
    if (cost >= 0) {
        // Above w the rows ask for nothing more, whatever the other columns do, so with a cost >=
        // 0 there is no gain in going higher.
        double w = computeWorstCaseLowerBound(col, -1, kHgInf, 0);
        const bool act = w == -kHgInf || (w < colUpper(col) - primalFeasTol && std::fabs(w) <= hugeBound);
        if (act) {
            if (integer && w != -kHgInf) w = std::ceil(w - roundingTol);
            const double m = std::max(colLower(col), w);
            // An integer column in [0, 10] with w = 2.3 gets m = 3 and its upper bound drops to 3.
            // A continuous column changes only if m is its lower bound, where it is fixed.
            if (colUpper(col) - primalFeasTol > m) {
                if (m == colLower(col)) return fixColToLower(postsolve, col);
                if (integer) return changeColUpper(col, m);
            }
            return Result::kOk;
        }
        // A positive cost speaks against moving up, so only a zero cost goes on to the upper side.
        if (cost > 0) return Result::kOk;
        tryUpperSide = true;
    }
    if (tryUpperSide) {
        double w = computeWorstCaseUpperBound(col, -1, -kHgInf, 0);
        const bool act = w == kHgInf || (w > colLower(col) + primalFeasTol && std::fabs(w) <= hugeBound);
        if (act) {
            if (integer && w != kHgInf) w = std::floor(w + roundingTol);
            const double m = std::min(colUpper(col), w);
            if (m > colLower(col) + primalFeasTol) {
                if (m == colUpper(col)) return fixColToUpper(postsolve, col);
                if (integer) return changeColLower(col, m);
            }
        }
    }
    return Result::kOk;
}

// With d = 1, bound is the lower limit of the reduced cost, and a value above the tolerance puts
// the column at its lower bound. With d = -1 the signs turn and it goes to its upper bound.
HgPresolve::Result HgPresolve::dominatedColumnStrict(HgPostsolveStack& postsolve, int col, int d, double bound,
                                                     double colBound, bool handleSingletonRows) {
    if (options->dual_feasibility_tolerance >= d * bound) return Result::kOk;
    // The column would have to rest at a bound it does not have.
    if (d * colBound == -kHgInf) return Result::kDualInfeasible;
    return fixDominatedCol(postsolve, col, d, handleSingletonRows);
}

HgPresolve::Result HgPresolve::fixDominatedCol(HgPostsolveStack& postsolve, int col, int d, bool handleSingletonRows) {
    const bool logging = analysis.loggingOn;
    if (logging) analysis.startPresolveRuleLog(kPresolveRuleDominatedCol);
    HPRESOLVE_CHECKED_CALL(d > 0 ? fixColToLower(postsolve, col) : fixColToUpper(postsolve, col));
    analysis.loggingOn = logging;
    if (logging) analysis.stopPresolveRuleLog(kPresolveRuleDominatedCol);
    if (handleSingletonRows) HPRESOLVE_CHECKED_CALL(presolvePendingSingletonRows(postsolve));
    return checkLimits(postsolve);
}

// Handles a reduced cost that may be zero but cannot have the wrong sign beyond the tolerance. A
// finite colBound allows a plain fix. With an infinite one, the column can be pushed far enough to
// satisfy its rows, so both column and rows go, and postsolve has to find the value.
HgPresolve::Result HgPresolve::dominatedColumnWeak(HgPostsolveStack& postsolve, int col, int d, double bound,
                                                   double colBound, double otherBound, const HgCDouble& dynamism,
                                                   bool handleSingletonRows) {
    const double dualTol = options->dual_feasibility_tolerance;
    if (d * bound < -dualTol) return Result::kOk;
    if (!std::isinf(colBound)) return fixDominatedCol(postsolve, col, d, handleSingletonRows);
    if (!analysis.allow[kPresolveRuleForcingCol]) return Result::kOk;
    const double cost = colCost(col);
    const double b0 =
        d > 0 ? colDualActivityBounds.getSumUpperOrig(col, -cost) : colDualActivityBounds.getSumLowerOrig(col, -cost);
    // The negated comparison also turns away a NaN.
    if (!(std::fabs(b0) <= double(HgCDouble(dualTol) / dynamism))) return Result::kOk;

    const bool logging = analysis.loggingOn;
    if (logging) analysis.startPresolveRuleLog(kPresolveRuleForcingCol);
    // The records copy live data: the column must be stored before it is marked deleted, and each
    // row before removeRow takes it out.
    postsolve.forcingColumn(col, getColumnVector(col), cost, otherBound, d < 0,
                            integrality(col) == HgVarType::kInteger);
    markColDeleted(col);
    for (int pos = colHead[col]; pos != -1;) {
        // Read ahead, because pos belongs to the row that is about to be removed.
        const int next = colNext[pos];
        const int row = nzRow[pos];
        const double side = nzValue[pos] * d > 0 ? rowUpper(row) : rowLower(row);
        postsolve.forcingColumnRemovedRow(col, row, side, getRowVector(row));
        removeRow(row);
        pos = next;
    }
    analysis.loggingOn = logging;
    if (logging) analysis.stopPresolveRuleLog(kPresolveRuleForcingCol);
    return checkLimits(postsolve);
}

HgPresolve::Result HgPresolve::detectDominatedCol(HgPostsolveStack& postsolve, int col, bool handleSingletonRows) {
    const double cost = colCost(col);
    // The activity starts from -cost, so its negative is the reduced cost, and upper and lower
    // swap. With cost 3 and row duals contributing between 0 and 2, the sums are -3 and -1, which
    // gives a reduced cost in [1, 3] and fixes the column at its lower bound.
    const double colDualLower = -colDualActivityBounds.getSumUpper(col, -cost);
    const double colDualUpper = -colDualActivityBounds.getSumLower(col, -cost);
    const HgCDouble dynamism = computeDynamism(getColumnVector(col));
    const double lb = colLower(col);
    const double ub = colUpper(col);

    // The values read above stay good through the four tests, since a test that leaves the column
    // in place with kOk has changed nothing.
    HPRESOLVE_CHECKED_CALL(dominatedColumnStrict(postsolve, col, 1, colDualLower, lb, handleSingletonRows));
    if (colDeleted[col]) return Result::kOk;
    HPRESOLVE_CHECKED_CALL(dominatedColumnStrict(postsolve, col, -1, colDualUpper, ub, handleSingletonRows));
    if (colDeleted[col]) return Result::kOk;
    HPRESOLVE_CHECKED_CALL(dominatedColumnWeak(postsolve, col, 1, colDualLower, lb, ub, dynamism, handleSingletonRows));
    if (colDeleted[col]) return Result::kOk;
    return dominatedColumnWeak(postsolve, col, -1, colDualUpper, ub, lb, dynamism, handleSingletonRows);
}

}  // namespace linh::presolve
