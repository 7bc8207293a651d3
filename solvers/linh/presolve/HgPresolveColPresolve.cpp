// Column presolve: fixed, empty and singleton columns, the fixings every
// column reduction uses, and the bounds a column's rows imply for it.
#include <cmath>
#include <vector>

#include "solvers/linh/presolve/HgPresolve.h"
#include "solvers/linh/presolve/HgPresolveRuleUtils.h"

namespace linh::presolve {

// Tries the cheap cases first, by bounds and column length, then the reductions for longer
// columns. Several of these can delete the column, so colDeleted is tested before the next step
// touches it.
HgPresolve::Result HgPresolve::colPresolve(HgPostsolveStack& postsolve, int col) {
    const double lb = colLower(col);
    const double ub = colUpper(col);
    const double gap = ub - lb;
    // A narrow gap alone is not enough: moving the column across it must also shift no row by more
    // than the tolerance. With tolerance 1e-6 and gap 1e-7, a largest coefficient of 5 gives 5e-7
    // and the column is fixed, while 1000 gives 1e-4 and it is not, unless the gap is within
    // small_matrix_value.
    if (gap <= primalFeasTol && (gap <= options->small_matrix_value || getMaxAbsColVal(col) * gap <= primalFeasTol)) {
        // Crossed bounds also pass the test above. Beyond the tolerance they prove infeasibility;
        // within it the column is fixed at its lower bound.
        if (gap < -primalFeasTol) return Result::kPrimalInfeasible;
        if (lb == -kHgInf) return Result::kDualInfeasible;
        HPRESOLVE_CHECKED_CALL(fixColumnAt(postsolve, col, lb));
        return checkLimits(postsolve);
    }

    if (colSize[col] == 1) return singletonCol(postsolve, col);
    if (colSize[col] == 0) return emptyCol(postsolve, col);

    HPRESOLVE_CHECKED_CALL(detectDominatedCol(postsolve, col, true));
    if (colDeleted[col]) return Result::kOk;

    if (mipsolver != nullptr) {
        HPRESOLVE_CHECKED_CALL(dualBoundsFromImpliedColBound(col, 1));
        HPRESOLVE_CHECKED_CALL(dualBoundsFromImpliedColBound(col, -1));
        HPRESOLVE_CHECKED_CALL(convertImpliedInteger(col, -1, false).second);
        // Read again after the calls above rather than reusing lb and ub from the top of the
        // method.
        const double lower = colLower(col);
        const double upper = colUpper(col);
        if (integrality(col) != HgVarType::kContinuous && lower != 0.0 && !(lower == -kHgInf && upper == kHgInf) &&
            upper - lower > 0.5) {
            // The bound nearer zero becomes the new origin. For [5, 8] the call gets 1 and 5, as
            // in x = y + 5 with y in [0, 3]; for [-8, -3] it gets -1 and -3, as in x = -y - 3 with
            // y in [0, 5]. An integral bound beyond 1000 in magnitude leaves the column as it is.
            if (std::fabs(upper) > std::fabs(lower)) {
                if (std::fabs(lower) < 1000.5) HPRESOLVE_CHECKED_CALL(transformColumn(postsolve, col, 1.0, lower));
            } else if (std::fabs(upper) < 1000.5) {
                HPRESOLVE_CHECKED_CALL(transformColumn(postsolve, col, -1.0, upper));
            }
        }
    }

    HPRESOLVE_CHECKED_CALL(dualFixing(postsolve, col));
    if (colDeleted[col]) return Result::kOk;
    HPRESOLVE_CHECKED_CALL(singletonColStuffing(postsolve, col));
    if (colDeleted[col]) return Result::kOk;
    // Bounds on row duals drawn from a column's reduced cost rest on linear programming duality,
    // which does not hold for a column that must take integer values.
    if (integrality(col) != HgVarType::kInteger) updateRowDualImpliedBounds(col);
    return Result::kOk;
}

// Looks for a sign on a row's dual. Direction 1 takes the column's lower bound, -1 its upper. If
// that bound is implied by a row, the cost does not pull the column away from it, and just one
// term of the matching dual activity sum is infinite, the dual of the implying row can be bounded
// by zero. It returns kOk whether or not a bound was found.
HgPresolve::Result HgPresolve::dualBoundsFromImpliedColBound(int col, int direction) {
    const double lb = colLower(col);
    const double ub = colUpper(col);
    bool implied;
    int row;
    int numInf;
    if (direction > 0) {
        implied = lb == -kHgInf || implColLower[col] >= lb - primalFeasTol;
        row = implColLowerRow[col];
        numInf = colDualActivityBounds.getNumInfSumUpperOrig(col);
    } else {
        implied = ub == kHgInf || implColUpper[col] <= ub + primalFeasTol;
        row = implColUpperRow[col];
        numInf = colDualActivityBounds.getNumInfSumLowerOrig(col);
    }
    if (!implied || row == -1 || numInf != 1) return Result::kOk;
    if (colCost(col) * direction < 0) return Result::kOk;
    // Rows with two finite sides, equations among them, are left out: their dual may take either
    // sign.
    if (rowLower(row) != -kHgInf && rowUpper(row) != kHgInf) return Result::kOk;
    const int pos = findNonzero(row, col);
    if (pos == -1) return Result::kOk;
    const double a = nzValue[pos];
    // For an integer column, the row must hold only integer columns and have integral coefficients
    // once divided by a. In 3x + 6y this works for x, with 1 and 2, but not for y, where 3/6 is
    // fractional.
    if (integrality(col) == HgVarType::kInteger &&
        (rowSizeInteger[row] != rowSize[row] || !rowCoefficientsIntegral(row, 1.0 / a)))
        return Result::kOk;
    // The sign of the coefficient decides the side: direction 1 with a = 2 gives the dual a lower
    // bound of 0, direction -1 with the same a an upper bound of 0.
    if (direction * a > 0)
        changeImplRowDualLower(row, 0.0, col);
    else
        changeImplRowDualUpper(row, 0.0, col);
    return Result::kOk;
}

HgPresolve::Result HgPresolve::emptyCol(HgPostsolveStack& postsolve, int col) {
    const bool logging = analysis.loggingOn;
    // With this log open, the removal further down finds loggingOn cleared and opens none of its
    // own, so the column counts for the empty column rule.
    if (logging) analysis.startPresolveRuleLog(kPresolveRuleEmptyCol);
    const double cost = colCost(col);
    const double lb = colLower(col);
    const double ub = colUpper(col);
    // A column in no row with a cost and no bound on its improving side
    // makes the model unbounded wherever it is feasible, however small the
    // cost: a cost below the dual tolerance taken for zero answers another
    // model (OPTIMUM where the model as read is UNBOUNDED).
    if (cost > 0) {
        if (lb == -kHgInf) return Result::kDualInfeasible;
        HPRESOLVE_CHECKED_CALL(fixColToLower(postsolve, col));
    } else if (cost < 0) {
        if (ub == kHgInf) return Result::kDualInfeasible;
        HPRESOLVE_CHECKED_CALL(fixColToUpper(postsolve, col));
    }
    if (!colDeleted[col]) {
        // Reached with zero cost, where any value in the box is equally good, so the bound nearer
        // zero is taken: [-8, 3] goes to 3, [2, 9] to 2, and [-3, 3] to its lower bound. A free
        // column has equal infinite magnitudes and falls through to zero.
        if (std::fabs(lb) > std::fabs(ub)) {
            HPRESOLVE_CHECKED_CALL(fixColToUpper(postsolve, col));
        } else if (lb == -kHgInf) {
            fixColToZero(postsolve, col);
        } else {
            HPRESOLVE_CHECKED_CALL(fixColToLower(postsolve, col));
        }
    }
    analysis.loggingOn = logging;
    if (logging) analysis.stopPresolveRuleLog(kPresolveRuleEmptyCol);
    return checkLimits(postsolve);
}

HgPresolve::Result HgPresolve::singletonCol(HgPostsolveStack& postsolve, int col) {
    const int pos = colHead[col];
    const int row = nzRow[pos];
    const double a = nzValue[pos];
    // Row and column meet only in this entry. The row is handled first; if the column survives
    // that, it is in no row any more and can be treated as empty.
    if (rowSize[row] == 1) {
        HPRESOLVE_CHECKED_CALL(singletonRow(postsolve, row));
        if (colDeleted[col]) return Result::kOk;
        return emptyCol(postsolve, col);
    }
    HPRESOLVE_CHECKED_CALL(detectDominatedCol(postsolve, col, false));
    if (colDeleted[col]) return Result::kOk;
    if (mipsolver != nullptr) HPRESOLVE_CHECKED_CALL(convertImpliedInteger(col, row, false).second);
    HPRESOLVE_CHECKED_CALL(dualFixing(postsolve, col));
    if (colDeleted[col]) return Result::kOk;
    HPRESOLVE_CHECKED_CALL(singletonColStuffing(postsolve, col));
    if (colDeleted[col]) return Result::kOk;
    // The bounds this row implies are refreshed before the implied-free tests below, so that those
    // tests see the current state.
    HPRESOLVE_CHECKED_CALL(updateColImpliedBounds(row, col, a));
    if (integrality(col) != HgVarType::kInteger) updateRowDualImpliedBounds(row, col, a);

    // The substitution needs a row that can act as an equation and a column whose own bounds are
    // redundant, besides the rule being allowed.
    if (!isDualImpliedFree(row) || !isImpliedFree(col) || !analysis.allow[kPresolveRuleFreeColSubstitution])
        return Result::kOk;
    if (integrality(col) == HgVarType::kInteger) {
        const auto [integral, result] = isImpliedIntegral(col);
        HPRESOLVE_CHECKED_CALL(result);
        // Without implied integrality, solving the row for the column could later give it a
        // fractional value.
        if (!integral) return Result::kOk;
    }
    const bool logging = analysis.loggingOn;
    if (logging) analysis.startPresolveRuleLog(kPresolveRuleFreeColSubstitution);
    getRowPositions(row, rowPositions);
    substituteFreeCol(postsolve, row, col, false);
    analysis.loggingOn = logging;
    if (logging) analysis.stopPresolveRuleLog(kPresolveRuleFreeColSubstitution);
    return checkLimits(postsolve);
}

// Shared end of the fixings in this class. The status chooses which postsolve record is written;
// kNonbasic, passed by fixColumnAt, takes the default branch and names no particular bound.
void HgPresolve::removeColumnAt(HgPostsolveStack& postsolve, int col, double value, HgBasisStatus status) {
    const bool logging = analysis.loggingOn;
    if (logging) analysis.startPresolveRuleLog(kPresolveRuleFixedCol);
    switch (status) {
        case HgBasisStatus::kLower: postsolve.fixedColAtLower(col, value, colCost(col), getColumnVector(col)); break;
        case HgBasisStatus::kUpper: postsolve.fixedColAtUpper(col, value, colCost(col), getColumnVector(col)); break;
        case HgBasisStatus::kZero: postsolve.fixedColAtZero(col, colCost(col), getColumnVector(col)); break;
        default: postsolve.removedFixedCol(col, value, colCost(col), getColumnVector(col)); break;
    }
    // Must come after the postsolve record, which reads the column's cost and its nonzeros from
    // the matrix.
    removeFixedCol(col, value);
    analysis.loggingOn = logging;
    if (logging) analysis.stopPresolveRuleLog(kPresolveRuleFixedCol);
}

HgPresolve::Result HgPresolve::fixColumnAt(HgPostsolveStack& postsolve, int col, double value) {
    removeColumnAt(postsolve, col, value, HgBasisStatus::kNonbasic);
    return Result::kOk;
}

// A column that may move to an infinite bound unhindered makes the model
// unbounded (if it is feasible) only when its cost improves that way: with a
// zero cost it fixes nothing and the column stays.
HgPresolve::Result HgPresolve::fixColToLower(HgPostsolveStack& postsolve, int col) {
    if (colLower(col) == -kHgInf) return colCost(col) > 0 ? Result::kDualInfeasible : Result::kOk;
    removeColumnAt(postsolve, col, colLower(col), HgBasisStatus::kLower);
    return Result::kOk;
}

HgPresolve::Result HgPresolve::fixColToUpper(HgPostsolveStack& postsolve, int col) {
    // A kOk result does not prove that the column is gone; callers that depend on it have to look
    // at colDeleted.
    if (colUpper(col) == kHgInf) return colCost(col) < 0 ? Result::kDualInfeasible : Result::kOk;
    removeColumnAt(postsolve, col, colUpper(col), HgBasisStatus::kUpper);
    return Result::kOk;
}

void HgPresolve::fixColToZero(HgPostsolveStack& postsolve, int col) {
    removeColumnAt(postsolve, col, 0.0, HgBasisStatus::kZero);
}

// Bounds on one column derived from its rows; null outputs are skipped. An implied bound is what
// feasibility forces on the column, a worst-case bound is what it must satisfy for its rows to
// hold whatever the other columns do. For 2x + y <= 10 with y in [0, 4], the implied upper bound
// is (10 - 0) / 2 = 5 and the worst-case one (10 - 4) / 2 = 3. With a boundCol, only rows
// containing both columns count, and boundVal enters their residual sums.
void HgPresolve::computeColBounds(int col, int boundCol, double boundVal, int boundSign, double* implLower,
                                  double* implUpper, double* worstCaseLower, double* worstCaseUpper) {
    if (implLower == nullptr && implUpper == nullptr && worstCaseLower == nullptr && worstCaseUpper == nullptr) return;
    const bool wantLower = implLower != nullptr || worstCaseLower != nullptr;
    const bool wantUpper = implUpper != nullptr || worstCaseUpper != nullptr;
    auto yields = [&](int row, double a) {
        const bool finiteLower = rowLower(row) != -kHgInf;
        const bool finiteUpper = rowUpper(row) != kHgInf;
        // A negative coefficient swaps the sides: 2x <= 10 bounds x above by 5, -2x <= 10 bounds
        // it below by -5. Rows that give nothing for the requested outputs are dropped here.
        const bool givesLower = a > 0 ? finiteLower : finiteUpper;
        const bool givesUpper = a > 0 ? finiteUpper : finiteLower;
        return (wantLower && givesLower) || (wantUpper && givesUpper);
    };

    // A member buffer reused by each call, so its contents do not survive the next one.
    std::vector<ColBoundEntry>& entries = colBoundEntries;
    entries.clear();
    if (boundCol == -1) {
        for (int pos = colHead[col]; pos != -1; pos = colNext[pos])
            if (yields(nzRow[pos], nzValue[pos])) entries.push_back({nzRow[pos], nzValue[pos], -kHgInf});
    } else {
        // Walks the shorter column and looks up the other in each row: with 3 and 500 entries that
        // is 3 lookups instead of 500. Whichever is walked, a belongs to col and b to boundCol.
        const bool walkCol = colSize[col] < colSize[boundCol];
        const int walked = walkCol ? col : boundCol;
        const int other = walkCol ? boundCol : col;
        for (int pos = colHead[walked]; pos != -1; pos = colNext[pos]) {
            const int row = nzRow[pos];
            const int otherPos = findNonzero(row, other);
            if (otherPos == -1) continue;
            const double a = walkCol ? nzValue[pos] : nzValue[otherPos];
            const double b = walkCol ? nzValue[otherPos] : nzValue[pos];
            // A boundSign of 1 keeps rows where both coefficients have the same sign, -1 those
            // where they differ, and 0 keeps them all.
            if (boundSign != 0 && std::signbit(b * boundSign) != std::signbit(a)) continue;
            if (yields(row, a)) entries.push_back({row, a, b});
        }
    }

    // With no usable row, these values remain and mean that nothing bounds the column.
    if (implLower != nullptr) *implLower = -kHgInf;
    if (implUpper != nullptr) *implUpper = kHgInf;
    if (worstCaseLower != nullptr) *worstCaseLower = -kHgInf;
    if (worstCaseUpper != nullptr) *worstCaseUpper = kHgInf;

    // The bound the side s gives through the residual r: infinite residuals
    // give an infinite bound in the direction that bounds nothing.
    auto bound = [](double side, double residual, double a, bool lowerResidual) {
        if (std::isinf(residual)) return lowerResidual ? std::copysign(kHgInf, a) : std::copysign(kHgInf, -a);
        // The subtraction is carried out in HgCDouble and only the quotient is rounded to double,
        // which limits cancellation when side and residual are close.
        return double((HgCDouble(side) - residual) / a);
    };

    for (const ColBoundEntry& e : entries) {
        const int otherVar = boundCol == -1 ? -1 : boundCol;
        const double otherCoef = e.boundCoef;
        for (const int direction : {1, -1}) {
            const double side = direction > 0 ? rowUpper(e.row) : rowLower(e.row);
            // Skips an infinite side, either +inf above or -inf below. The row may still be in the
            // list because its other side is finite.
            if (direction * side == kHgInf) continue;
            if (direction * e.coef < 0) {
                // The side bounds the column from below.
                if (implLower != nullptr) {
                    const double r = direction > 0 ? rowActivityBounds.getResidualSumLowerOrig(
                                                         e.row, col, e.coef, otherVar, otherCoef, boundVal)
                                                   : rowActivityBounds.getResidualSumUpperOrig(
                                                         e.row, col, e.coef, otherVar, otherCoef, boundVal);
                    *implLower = std::max(*implLower, bound(side, r, e.coef, direction > 0));
                }
                // Positive infinity means that no finite value of the column secures some row. The
                // maximum cannot rise further, so later residuals need not be computed.
                if (worstCaseLower != nullptr && *worstCaseLower != kHgInf) {
                    const double r =
                        direction > 0
                            ? rowActivityBounds.getResidualSumUpper(e.row, col, e.coef, otherVar, otherCoef, boundVal)
                            : rowActivityBounds.getResidualSumLower(e.row, col, e.coef, otherVar, otherCoef, boundVal);
                    *worstCaseLower = std::max(*worstCaseLower, bound(side, r, e.coef, direction < 0));
                }
            } else {
                if (implUpper != nullptr) {
                    // The upper side is paired with the smallest residual and the lower side with
                    // the largest, which gives the loosest limit the row still enforces; the
                    // worst-case branch below pairs them the other way round.
                    const double r = direction > 0 ? rowActivityBounds.getResidualSumLowerOrig(
                                                         e.row, col, e.coef, otherVar, otherCoef, boundVal)
                                                   : rowActivityBounds.getResidualSumUpperOrig(
                                                         e.row, col, e.coef, otherVar, otherCoef, boundVal);
                    *implUpper = std::min(*implUpper, bound(side, r, e.coef, direction > 0));
                }
                if (worstCaseUpper != nullptr && *worstCaseUpper != -kHgInf) {
                    const double r =
                        direction > 0
                            ? rowActivityBounds.getResidualSumUpper(e.row, col, e.coef, otherVar, otherCoef, boundVal)
                            : rowActivityBounds.getResidualSumLower(e.row, col, e.coef, otherVar, otherCoef, boundVal);
                    *worstCaseUpper = std::min(*worstCaseUpper, bound(side, r, e.coef, direction < 0));
                }
            }
        }
    }
}

// The value is always assigned: a non-null output gets past the early return and is initialised
// before any row is evaluated. The result is -kHgInf if no row bounds the column from below.
double HgPresolve::computeImpliedLowerBound(int col, int boundCol, double boundVal, int boundSign) {
    double value;
    computeColBounds(col, boundCol, boundVal, boundSign, &value, nullptr, nullptr, nullptr);
    return value;
}

double HgPresolve::computeImpliedUpperBound(int col, int boundCol, double boundVal, int boundSign) {
    double value;
    computeColBounds(col, boundCol, boundVal, boundSign, nullptr, &value, nullptr, nullptr);
    return value;
}

// The two infinities differ in meaning: -kHgInf says no row asks for a lower limit, +kHgInf that
// no finite value is large enough.
double HgPresolve::computeWorstCaseLowerBound(int col, int boundCol, double boundVal, int boundSign) {
    double value;
    computeColBounds(col, boundCol, boundVal, boundSign, nullptr, nullptr, &value, nullptr);
    return value;
}

// Here the meanings are mirrored: +kHgInf says no row limits the column from above, -kHgInf that
// no finite value is small enough.
double HgPresolve::computeWorstCaseUpperBound(int col, int boundCol, double boundVal, int boundSign) {
    double value;
    computeColBounds(col, boundCol, boundVal, boundSign, nullptr, nullptr, nullptr, &value);
    return value;
}

}  // namespace linh::presolve
