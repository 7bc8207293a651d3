// Row presolve: every reduction that one row of the store decides on its own.
#include <algorithm>
#include <cmath>

#include "solvers/linh/presolve/HgPresolve.h"
#include "solvers/linh/presolve/HgPresolveRuleUtils.h"

namespace linh::presolve {

HgPresolve::Result HgPresolve::rowPresolve(HgPostsolveStack& postsolve, int row) {
    // A row deleted by an earlier reduction (a forcing row, a stuffing pass,
    // a caller that presolves a fixed row index) has nothing left to decide.
    if (rowDeleted[row]) return Result::kOk;

    const double tol = primalFeasTol;
    const double dualTol = options->dual_feasibility_tolerance;
    double& lower = rowLower(row);
    double& upper = rowUpper(row);

    auto minAct = [&]() { return rowActivityBounds.getSumLower(row); };
    auto maxAct = [&]() { return rowActivityBounds.getSumUpper(row); };

    // Removes the row when its activity range lies within its sides.
    auto checkRedundant = [&]() -> Result {
        const double rowMin = minAct();
        const double rowMax = maxAct();
        if (rowMin < lower - tol) return Result::kOk;
        if (rowMax == kHgInf ? upper != kHgInf : rowMax > upper + tol) return Result::kOk;
        const double rowTol = rowSize[row] == 0 ? tol : tolerance_in_row_scale(tol, getMaxAbsRowVal(row));
        if (rowMin < lower - rowTol || rowMax > upper + rowTol) return Result::kOk;
        const bool logging = analysis.loggingOn;
        const int rule = rowSize[row] == 0 ? kPresolveRuleEmptyRow : kPresolveRuleRedundantRow;
        if (logging) analysis.startPresolveRuleLog(rule);
        postsolve.redundantRow(row);
        removeRow(row);
        analysis.loggingOn = logging;
        if (logging) analysis.stopPresolveRuleLog(rule);
        return checkLimits(postsolve);
    };

    // 1. Infeasibility.
    if (minAct() > upper + tol || maxAct() < lower - tol) return Result::kPrimalInfeasible;

    // 2. Singleton row.
    if (rowSize[row] == 1) return singletonRow(postsolve, row);

    // 3. Redundancy, empty rows included.
    HPRESOLVE_CHECKED_CALL(checkRedundant());
    if (rowDeleted[row]) return Result::kOk;

    // 4. Unit-domain integer columns forced to one of their two values.
    if (rowSizeInteger[row] != 0 || rowSizeImplInt[row] != 0) {
        for (const HgSliceEntry& nz : getRowVector(row)) {
            const int col = nz.index();
            if (integrality(col) == HgVarType::kContinuous) continue;
            const double a = nz.value();
            if (colUpper(col) != colLower(col) + 1.0) continue;
            const double maxOrig = rowActivityBounds.getSumUpperOrig(row);
            if (maxOrig != kHgInf) {
                const double range = colUpper(col) - colLower(col);
                if (maxOrig - std::fabs(a) * range < lower - tol) {
                    if (a > 0)
                        HPRESOLVE_CHECKED_CALL(changeColLower(col, colLower(col) + 1.0));
                    else
                        HPRESOLVE_CHECKED_CALL(changeColUpper(col, colUpper(col) - 1.0));
                }
            }
            const double minOrig = rowActivityBounds.getSumLowerOrig(row);
            if (minOrig != -kHgInf) {
                const double range = colUpper(col) - colLower(col);
                if (minOrig + std::fabs(a) * range > upper + tol) {
                    if (a < 0)
                        HPRESOLVE_CHECKED_CALL(changeColLower(col, colLower(col) + 1.0));
                    else
                        HPRESOLVE_CHECKED_CALL(changeColUpper(col, colUpper(col) - 1.0));
                }
            }
        }
        // 5. Redundancy after the fixings.
        HPRESOLVE_CHECKED_CALL(checkRedundant());
        if (rowDeleted[row]) return Result::kOk;
    }

    // 6. An inequality whose dual is implied nonzero holds at equality.
    HgPostsolveStack::RowType typeBefore = HgPostsolveStack::RowType::kEquality;
    if (lower != upper) {
        typeBefore = upper != kHgInf ? HgPostsolveStack::RowType::kAtMost : HgPostsolveStack::RowType::kAtLeast;
        if (implRowDualLower[row] > dualTol) {
            upper = lower;
            changeRowDualLower(row, -kHgInf);
            if (mipsolver == nullptr) {
                const int col = implRowDualLowerCol[row];
                if (col != -1) HPRESOLVE_CHECKED_CALL(releaseImpliedColBound(col));
            }
        } else if (implRowDualUpper[row] < -dualTol) {
            lower = upper;
            changeRowDualUpper(row, kHgInf);
            if (mipsolver == nullptr) {
                const int col = implRowDualUpperCol[row];
                if (col != -1) HPRESOLVE_CHECKED_CALL(releaseImpliedColBound(col));
            }
        }
    }

    // 7. Doubleton equation.
    if (rowSize[row] == 2 && lower == upper && analysis.allow[kPresolveRuleDoubletonEquation])
        return doubletonEq(postsolve, row, typeBefore);

    // 8. Integer row reasoning.
    if (rowSizeInteger[row] != 0 || rowSizeImplInt[row] != 0) {
        HPRESOLVE_CHECKED_CALL(integerRowReasoning(postsolve, row));
        if (rowDeleted[row]) return Result::kOk;
        if (lower != upper && mipRules != nullptr) {
            HPRESOLVE_CHECKED_CALL(checkRedundant());
            if (rowDeleted[row]) return Result::kOk;
            tightenIntegerCoefficients(row);
        }
    }

    // 9. Forcing rows.
    if (analysis.allow[kPresolveRuleForcingRow]) {
        // The dynamism is a largest and a smallest magnitude, the same in any
        // order of the entries; it is computed once a side needs it.
        bool haveDynamism = false;
        HgCDouble dynamism(1.0);
        for (const int dir : {1, -1}) {
            if (rowDeleted[row]) break;
            const double side = dir > 0 ? lower : upper;
            const double bound =
                dir > 0 ? rowActivityBounds.getSumUpperOrig(row) : rowActivityBounds.getSumLowerOrig(row);
            if (dir * side == -kHgInf || dir * bound == kHgInf) continue;
            if (!haveDynamism) {
                dynamism = computeDynamism(getRowVector(row));
                haveDynamism = true;
            }
            const double forcingTol = tolerance_in_row_scale(double(HgCDouble(tol) / dynamism), getMaxAbsRowVal(row));
            if (std::fabs(side - bound) > forcingTol) continue;
            bool forcing = true;
            for (const HgSliceEntry& nz : getRowVector(row)) {
                const int col = nz.index();
                if (dir * nz.value() > 0) {
                    if (implColUpper[col] < colUpper(col)) forcing = false;
                } else if (colLower(col) < implColLower[col]) {
                    forcing = false;
                }
                if (!forcing) break;
            }
            if (!forcing) continue;
            HPRESOLVE_CHECKED_CALL(forcingRow(postsolve, row, dir, side));
            return Result::kOk;
        }
    }

    // 10. Implied column bounds from the row.
    HPRESOLVE_CHECKED_CALL(updateColImpliedBounds(row));
    // 11. Variable bounds of a surviving row for the MIP's implication store.
    if (mipRules != nullptr && !rowDeleted[row]) mipRules->extractVarBounds(*this, row);
    return checkLimits(postsolve);
}

HgPresolve::Result HgPresolve::releaseImpliedColBound(int col) {
    // The column whose bound implied the row dual may now move beyond that
    // bound: the equation holds it instead.
    if (colSize[col] != 1) return Result::kOk;
    if (colCost(col) > 0) {
        if (colLower(col) > implColLower[col] - primalFeasTol) return changeColLower(col, -kHgInf);
    } else if (colUpper(col) < implColUpper[col] + primalFeasTol) {
        return changeColUpper(col, kHgInf);
    }
    return Result::kOk;
}

HgPresolve::Result HgPresolve::forcingRow(HgPostsolveStack& postsolve, int row, int dir, double side) {
    const bool logging = analysis.loggingOn;
    if (logging) analysis.startPresolveRuleLog(kPresolveRuleForcingRow);
    storeRow(row);
    postsolve.forcingRow(row, getStoredRow(), side,
                         dir > 0 ? HgPostsolveStack::RowType::kAtLeast : HgPostsolveStack::RowType::kAtMost);
    markRowDeleted(row);
    // Fixing a column unlinks only that column's slots and reuses none, so the
    // stored positions of the other columns stay valid during the walk.
    for (size_t k = 0; k < rowPositions.size(); ++k) {
        const int pos = rowPositions[k];
        const int col = nzCol[pos];
        if (colDeleted[col]) continue;
        if (dir * nzValue[pos] > 0)
            HPRESOLVE_CHECKED_CALL(fixColToUpper(postsolve, col));
        else
            HPRESOLVE_CHECKED_CALL(fixColToLower(postsolve, col));
    }
    postsolve.redundantRow(row);
    HPRESOLVE_CHECKED_CALL(presolvePendingSingletonRows(postsolve));
    analysis.loggingOn = logging;
    if (logging) analysis.stopPresolveRuleLog(kPresolveRuleForcingRow);
    return checkLimits(postsolve);
}

HgPresolve::Result HgPresolve::presolvePendingSingletonRows(HgPostsolveStack& postsolve) {
    for (size_t k = 0; k < singletonRows.size(); ++k) {
        HPRESOLVE_CHECKED_CALL(pollLimits());
        const int row = singletonRows[k];
        if (rowDeleted[row] || rowSize[row] > 1) continue;
        HPRESOLVE_CHECKED_CALL(rowPresolve(postsolve, row));
    }
    singletonRows.clear();
    return Result::kOk;
}

}  // namespace linh::presolve
