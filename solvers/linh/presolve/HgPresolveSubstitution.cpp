// Singleton rows, doubleton equations and the column substitutions that
// rewrite the store.
#include <algorithm>
#include <cmath>
#include <vector>

#include "math/row_rule.h"
#include "solvers/linh/presolve/HgPresolve.h"
#include "solvers/linh/presolve/HgPresolveRuleUtils.h"

namespace linh::presolve {

namespace {

// The added constant is the largest double below 0.5. With 0.5 itself, an x of 0.49999999999999994
// would sum to 1 and round up; with this constant it gives 0. A true half still goes outward,
// because the sum rounds up in double: 2.5 gives 3 and -2.5 gives -3.
double roundHalfAway(double x) { return std::trunc(x + std::copysign(0.49999999999999994, x)); }

}  // namespace

// Turns a row with one entry, sideLower <= a * x <= sideUpper, into bounds on its column. The row
// must hold exactly one entry, since its tree root is taken as the whole row. The outcome is a
// redundant row, tighter column bounds, a column fixed where the bounds meet, or infeasibility.
HgPresolve::Result HgPresolve::singletonRow(HgPostsolveStack& postsolve, int row) {
    const bool logging = analysis.loggingOn;
    if (logging) analysis.startPresolveRuleLog(kPresolveRuleSingletonRow);
    // startPresolveRuleLog cleared loggingOn, so the flag saved on entry is put back before the
    // rule's log is stopped.
    auto close = [&]() {
        analysis.loggingOn = logging;
        if (logging) analysis.stopPresolveRuleLog(kPresolveRuleSingletonRow);
    };

    const double tol = primalFeasTol;
    const int pos = rowRoot[row];
    const int col = nzCol[pos];
    const double a = nzValue[pos];
    const double sideLower = rowLower(row);
    const double sideUpper = rowUpper(row);
    // The sides, column and coefficient are in locals by now, because the row and its entry are
    // gone after these two calls.
    markRowDeleted(row);
    unlink(pos);

    const double lb = colLower(col);
    const double ub = colUpper(col);
    const double rowTol = tolerance_in_row_scale(tol, std::fabs(a));
    // The row is redundant when the column's own bounds already keep a * x within both sides. For
    // a < 0 the largest activity comes from the lower bound, so the bounds trade places. Example:
    // 2x <= 10 with x in [0, 4] reaches 8 at most and is dropped.
    const bool redundant = a > 0 ? (sideUpper + rowTol >= a * ub && a * lb >= sideLower - rowTol)
                                 : (sideUpper + rowTol >= a * lb && a * ub >= sideLower - rowTol);
    if (redundant) {
        postsolve.redundantRow(row);
        close();
        return checkLimits(postsolve);
    }

    double newLower, newUpper;
    if (a > 0) {
        newUpper = sideUpper == kHgInf ? kHgInf : sideUpper / a;
        newLower = sideLower == -kHgInf ? -kHgInf : sideLower / a;
    } else {
        // Dividing by a negative coefficient turns the inequalities round: -2x in [-6, 4] gives x
        // in [-2, 3], the upper bound coming from the lower side.
        newUpper = sideLower == -kHgInf ? kHgInf : sideLower / a;
        newLower = sideUpper == kHgInf ? -kHgInf : sideUpper / a;
    }
    // The tolerance in the column's units: the row's, over the coefficient,
    // plus the round-off of a side far from 1 (80658.1099 x >= 68236760975.4
    // holds at x = 846000 in decimals, and misses by 7.6e-6 in doubles).
    const double side = std::max(std::isfinite(sideLower) ? std::fabs(sideLower) : 0.0,
                                 std::isfinite(sideUpper) ? std::fabs(sideUpper) : 0.0);
    const double bTol = (tol + zb::math::c_row_round_off * side) / std::max(std::fabs(a), 1.0);
    double roundedLower = newLower;
    double roundedUpper = newUpper;
    // The tolerance is taken off before rounding, so that an implied lower bound of 2.0000000001
    // becomes 2 and does not jump to 3.
    if (integrality(col) != HgVarType::kContinuous) {
        roundedLower = std::ceil(newLower - bTol);
        roundedUpper = std::floor(newUpper + bTol);
    }
    // Tightening is decided on the unrounded values. A bound that gains no more than the tolerance
    // is ignored, and the column's own bound stays in lo or up.
    const bool lowerTightened = newLower > lb + bTol;
    const bool upperTightened = newUpper < ub - bTol;
    const double lo = lowerTightened ? roundedLower : lb;
    const double up = upperTightened ? roundedUpper : ub;

    bool meet = false;
    // Reached when the two bounds are crossed or closer than the tolerance, but not equal. Crossed
    // by more than tol is infeasible; crossed by less counts as meeting.
    if (!(lo + tol < up) && lo != up) {
        if (lo - tol > up) return Result::kPrimalInfeasible;
        if (lo > up) {
            meet = true;
        } else {
            // Bounds in the right order are merged when closing the gap moves no row activity by
            // more than tol. The coefficient a is compared separately because its entry has
            // already been unlinked from the column.
            const double maxAbs = std::max(std::fabs(a), getMaxAbsColVal(col));
            meet = tol >= (up - lo) * maxAbs;
        }
    }

    if (!meet) {
        // The reduction goes on the postsolve stack before the bound changes that follow from it,
        // here and in the branches below.
        postsolve.singletonRow(row, col, a, lowerTightened, upperTightened);
        if (lowerTightened) HPRESOLVE_CHECKED_CALL(changeColLower(col, lo));
        // The lower bound may just have risen to the upper one: 2x >= 10 with x in [0, 5] sets the
        // lower bound to 5, and the column is fixed there.
        if (up == colLower(col)) {
            HPRESOLVE_CHECKED_CALL(fixColumnAt(postsolve, col, up));
        } else if (upperTightened) {
            HPRESOLVE_CHECKED_CALL(changeColUpper(col, up));
        }
    } else if (lowerTightened && upperTightened) {
        // Both meeting bounds come from the row, so neither is preferred and the column takes
        // their midpoint.
        const double v = 0.5 * (lo + up);
        postsolve.singletonRow(row, col, a, v > lb, ub > v);
        if (v > lb) HPRESOLVE_CHECKED_CALL(changeColLower(col, v));
        HPRESOLVE_CHECKED_CALL(fixColumnAt(postsolve, col, v));
    } else if (lowerTightened) {
        // Only the lower bound comes from the row, so the column is fixed at its own upper bound,
        // which keeps the value within the column's original bounds.
        postsolve.singletonRow(row, col, a, up > lb, false);
        if (up > lb) HPRESOLVE_CHECKED_CALL(changeColLower(col, up));
        HPRESOLVE_CHECKED_CALL(fixColumnAt(postsolve, col, up));
    } else {
        // The column's own lower bound decides here, for the same reason.
        postsolve.singletonRow(row, col, a, false, ub > lb);
        HPRESOLVE_CHECKED_CALL(fixColumnAt(postsolve, col, lb));
    }

    // The row may have held the column's last entry. The rule's log is closed first, so that what
    // emptyCol removes is not counted under this rule.
    if (!colDeleted[col] && colSize[col] == 0) {
        close();
        return emptyCol(postsolve, col);
    }
    close();
    return checkLimits(postsolve);
}

// Uses the equation as * s + ak * k = b to replace column s by b / as - (ak / as) * k. The row
// must have exactly two entries and equal sides, of which the upper is read as b. Before s
// disappears, its bounds are carried over to k.
HgPresolve::Result HgPresolve::doubletonEq(HgPostsolveStack& postsolve, int row, HgPostsolveStack::RowType type) {
    const bool logging = analysis.loggingOn;
    if (logging) analysis.startPresolveRuleLog(kPresolveRuleDoubletonEquation);
    auto close = [&]() {
        analysis.loggingOn = logging;
        if (logging) analysis.stopPresolveRuleLog(kPresolveRuleDoubletonEquation);
    };

    const double tol = primalFeasTol;
    const double eps = options->small_matrix_value;
    const int p1 = rowRoot[row];
    // With two entries, the one that is not the root is its single child, on either side.
    const int p2 = rowRight[p1] != -1 ? rowRight[p1] : rowLeft[p1];
    const int c1 = nzCol[p1];
    const int c2 = nzCol[p2];
    const double a1 = nzValue[p1];
    const double a2 = nzValue[p2];
    double b = rowUpper(row);

    const bool int1 = integrality(c1) == HgVarType::kInteger;
    const bool int2 = integrality(c2) == HgVarType::kInteger;
    bool substFirst;
    // Two integer columns: the one with the smaller coefficient is substituted, because ak / as
    // has to be whole. With equal coefficients the shorter column goes, which touches fewer rows.
    if (int1 && int2) {
        if (std::fabs(a2) - eps > std::fabs(a1))
            substFirst = true;
        else if (std::fabs(a1) - eps > std::fabs(a2))
            substFirst = false;
        else
            substFirst = colSize[c1] < colSize[c2];
    } else if (int1) {
        // With one integer column the continuous one is substituted, so the integer column and its
        // integrality stay in the model.
        substFirst = false;
    } else if (int2) {
        substFirst = true;
    } else if (colSize[c1] == 1) {
        substFirst = true;
    } else if (colSize[c2] == 1) {
        substFirst = false;
    } else if (colSize[c1] != colSize[c2] &&
               2 * std::min(std::fabs(a1), std::fabs(a2)) >= std::max(std::fabs(a1), std::fabs(a2))) {
        substFirst = colSize[c1] < colSize[c2];
    } else {
        // Substituting the column with the larger coefficient keeps the factor ak / as at 1 or
        // less in size.
        substFirst = std::fabs(a1) > std::fabs(a2);
    }
    const int s = substFirst ? c1 : c2;
    const int k = substFirst ? c2 : c1;
    const double as = substFirst ? a1 : a2;
    double ak = substFirst ? a2 : a1;

    if (int1 && int2) {
        // For integer columns, k whole must make s whole. 2x + 3y = 7 has the ratio 1.5, so the
        // row is left as it is. 2x + 4y = 7 has the ratio 2, but 7 is no multiple of 2, so it is
        // infeasible. Otherwise ak and b are replaced by the exact multiples.
        const double roundedKept = roundHalfAway(ak / as) * as;
        if (std::fabs(roundedKept - ak) > eps) {
            close();
            return Result::kOk;
        }
        const double roundedRhs = roundHalfAway(b / as) * as;
        if (std::fabs(b - roundedRhs) > tol) return Result::kPrimalInfeasible;
        ak = roundedKept;
        b = roundedRhs;
    }

    // Bounds of the kept column implied by the substituted column's bounds.
    const double ls = colLower(s);
    const double us = colUpper(s);
    double newLower, newUpper;
    // Solving for k gives (b - as * s) / ak, which falls as s grows when the coefficients have the
    // same sign; the lower bound of k then comes from the upper bound of s. Example: x + y = 10
    // with x in [2, 5] gives y in [5, 8].
    const double boundForLower = (as > 0) != (ak > 0) ? ls : us;
    const double boundForUpper = (as > 0) != (ak > 0) ? us : ls;
    if (std::isinf(boundForLower))
        newLower = -kHgInf;
    else
        newLower = double((HgCDouble(b) - HgCDouble(as) * boundForLower) / ak);
    if (std::isinf(boundForUpper))
        newUpper = kHgInf;
    else
        newUpper = double((HgCDouble(b) - HgCDouble(as) * boundForUpper) / ak);

    const double ubKept = colUpper(k);
    const bool lowerTightened = newLower > colLower(k) + tol;
    const bool upperTightened = ubKept - tol > newUpper;
    if (lowerTightened) HPRESOLVE_CHECKED_CALL(changeColLower(k, newLower));
    if (upperTightened) HPRESOLVE_CHECKED_CALL(changeColUpper(k, newUpper));

    // Recorded while column s is still linked and its cost still set, since both are read here.
    // The flags tell postsolve which bounds of k came from s.
    postsolve.doubletonEquation(row, s, k, as, ak, b, ls, us, colCost(s), lowerTightened, upperTightened, type,
                                getColumnVector(s));
    markColDeleted(s);
    // The equation leaves first, so that substitute rewrites just the other rows of s.
    removeRow(row);
    substitute(s, k, b / as, -ak / as);

    close();
    // Entries can cancel in the substitution and leave rows with a single entry, which are handled
    // now.
    HPRESOLVE_CHECKED_CALL(presolvePendingSingletonRows(postsolve));
    return checkLimits(postsolve);
}

// Replaces col by offset + scale * substcol in rows and objective. With x = 3 - 2y, the row 5x + y
// <= 20 loses 15 from its side and gets -10 added for y, giving -9y <= 5.
void HgPresolve::substitute(int col, int substcol, double offset, double scale) {
    for (int pos = colHead[col]; pos != -1;) {
        // The successor is read before unlink takes the entry out of the column's list.
        const int next = colNext[pos];
        const int row = nzRow[pos];
        const double value = nzValue[pos];
        unlink(pos);
        if (rowLower(row) != -kHgInf) rowLower(row) -= value * offset;
        if (rowUpper(row) != kHgInf) rowUpper(row) -= value * offset;
        addToMatrix(row, substcol, value * scale);
        // Equations are kept in a set ordered by row size, and the row's size may have changed.
        reinsertEquation(row);
        pos = next;
    }
    const double cost = colCost(col);
    if (cost != 0.0) {
        model->offset_ += cost * offset;
        double& substCost = colCost(substcol);
        substCost += scale * cost;
        // A cost that cancels down to round-off is set to exactly zero.
        if (std::fabs(substCost) <= options->small_matrix_value) substCost = 0.0;
        colCost(col) = 0.0;
    }
}

// Eliminates col through the equation row, which may have more than two entries. rowPositions must
// already hold the positions of that row's entries. A row r with entry v gets v * m times the
// equation added: with 2x + 4y = 6 and 3x + y <= 10, m is -0.5 and the result is -5y <= 1.
void HgPresolve::substitute(int row, int col, double rhs) {
    const int pivotPos = findNonzero(row, col);
    const double pivot = nzValue[pivotPos];
    markRowDeleted(row);
    markColDeleted(col);
    const double m = -1.0 / pivot;
    for (int pos = colHead[col]; pos != -1;) {
        const int next = colNext[pos];
        const int r = nzRow[pos];
        // The equation's own entries are still read through rowPositions for the other rows and
        // the costs, so they are unlinked last.
        if (r == row) {
            pos = next;
            continue;
        }
        const double v = nzValue[pos];
        unlink(pos);
        if (rowLower(r) != -kHgInf) rowLower(r) += v * m * rhs;
        if (rowUpper(r) != kHgInf) rowUpper(r) += v * m * rhs;
        for (const int q : rowPositions) {
            if (nzCol[q] == col) continue;
            addToMatrix(r, nzCol[q], nzValue[q] * v * m);
        }
        reinsertEquation(r);
        pos = next;
    }
    const double cost = colCost(col);
    if (cost != 0.0) {
        // The objective is treated like another row. The loop also passes col itself, whose cost
        // cancels up to round-off and is then set to exactly zero.
        const HgCDouble scaledCost = HgCDouble(cost) * m;
        model->offset_ = double(HgCDouble(model->offset_) - scaledCost * rhs);
        for (const int q : rowPositions) {
            double& c = colCost(nzCol[q]);
            c = double(HgCDouble(c) + scaledCost * nzValue[q]);
            if (std::fabs(c) <= options->small_matrix_value) c = 0.0;
        }
        colCost(col) = 0.0;
    }
    for (const int q : rowPositions) unlink(q);
}

// Rewrites the column as old = scale * new + constant, with scale nonzero. The shift is applied to
// the bounds first, then the scaling; costs, entries and row sides follow.
HgPresolve::Result HgPresolve::transformColumn(HgPostsolveStack& postsolve, int col, double scale, double constant) {
    postsolve.linearTransform(col, scale, constant);
    // The MIP's variable bounds on the column follow the new column.
    if (mipRules != nullptr) mipRules->columnTransformed(*this, col, scale, constant);
    double& lb = colLower(col);
    double& ub = colUpper(col);
    // Only the shift is reported to the row activity sums, after the stored bounds have moved and
    // with their old values. Scaling needs no report: the entry is multiplied by scale and the
    // bound divided by it, so their product stays the same.
    if (constant != 0.0) {
        const double oldLower = lb;
        const double oldUpper = ub;
        lb -= constant;
        ub -= constant;
        for (int pos = colHead[col]; pos != -1; pos = colNext[pos]) {
            rowActivityBounds.updatedVarLower(nzRow[pos], col, nzValue[pos], oldLower);
            rowActivityBounds.updatedVarUpper(nzRow[pos], col, nzValue[pos], oldUpper);
        }
        const double oldImplLower = implColLower[col];
        const double oldImplUpper = implColUpper[col];
        implColLower[col] -= constant;
        implColUpper[col] -= constant;
        for (int pos = colHead[col]; pos != -1; pos = colNext[pos]) {
            rowActivityBounds.updatedImplVarLower(nzRow[pos], col, nzValue[pos], oldImplLower, implColLowerRow[col]);
            rowActivityBounds.updatedImplVarUpper(nzRow[pos], col, nzValue[pos], oldImplUpper, implColUpperRow[col]);
        }
    }
    colDualActivityBounds.sumScaled(col, scale);
    const double inverse = 1.0 / scale;
    lb *= inverse;
    ub *= inverse;
    implColLower[col] *= inverse;
    implColUpper[col] *= inverse;
    // A negative scale reverses the interval. With scale -2 and constant 2, [2, 6] shifts to [0,
    // 4], becomes 0 and -2, and is swapped to [-2, 0]. The rows that gave the implied bounds
    // change places with them.
    if (scale < 0) {
        std::swap(lb, ub);
        std::swap(implColLower[col], implColUpper[col]);
        std::swap(implColLowerRow[col], implColUpperRow[col]);
    }
    // The constant's share of the objective uses the old cost, so it is taken before the cost is
    // scaled.
    model->offset_ += colCost(col) * constant;
    colCost(col) *= scale;
    for (int pos = colHead[col]; pos != -1; pos = colNext[pos]) {
        const double oldValue = nzValue[pos];
        nzValue[pos] = oldValue * scale;
        const int row = nzRow[pos];
        if (rowLower(row) != -kHgInf) rowLower(row) -= oldValue * constant;
        if (rowUpper(row) != kHgInf) rowUpper(row) -= oldValue * constant;
    }
    // A transformed bound need not be whole: [0, 5] with scale 2 becomes [0, 2.5]. Both bounds of
    // such a column are therefore set again through the regular bound changes.
    if (integrality(col) != HgVarType::kContinuous) {
        if (lb > ub) {
            HPRESOLVE_CHECKED_CALL(changeColUpper(col, ub));
            HPRESOLVE_CHECKED_CALL(changeColLower(col, lb));
        } else {
            HPRESOLVE_CHECKED_CALL(changeColLower(col, lb));
            HPRESOLVE_CHECKED_CALL(changeColUpper(col, ub));
        }
    }
    markChangedCol(col);
    return Result::kOk;
}

// Adds scale times the equation eqRow to row. A column present in both rows is dropped without
// arithmetic, so the caller must choose a scale that cancels every shared entry. Example: 2x + 2y
// + z = 4 added at -0.5 to x + y = 3 leaves -0.5z = 1.
template <typename SliceImpl>
HgPresolve::Result HgPresolve::equalityRowAddition(HgPostsolveStack& postsolve, int eqRow, int row, double scale,
                                                   const HgMatrixSlice<SliceImpl>& eqEntries) {
    std::vector<int> eqPositions;
    getRowPositions(eqRow, eqPositions);
    postsolve.equalityRowAddition(row, eqRow, scale, eqEntries);
    for (const int pos : eqPositions) {
        const int col = nzCol[pos];
        const int existing = findNonzero(row, col);
        if (existing != -1)
            unlink(existing);
        else
            addToMatrix(row, col, scale * nzValue[pos]);
    }
    // eqRow is an equation, so its upper side serves for shifting both sides of row.
    const HgCDouble shift = HgCDouble(scale) * rowUpper(eqRow);
    if (rowUpper(row) != kHgInf) rowUpper(row) = double(shift + rowUpper(row));
    if (rowLower(row) != -kHgInf) rowLower(row) = double(shift + rowLower(row));
    return rowPresolve(postsolve, row);
}

// The template's body is in this source file, so the slice types used by callers elsewhere are
// instantiated here.
template HgPresolve::Result HgPresolve::equalityRowAddition<HgTripletPositionSlice>(
    HgPostsolveStack&, int, int, double, const HgMatrixSlice<HgTripletPositionSlice>&);
template HgPresolve::Result HgPresolve::equalityRowAddition<HgTripletTreeSlicePreOrder>(
    HgPostsolveStack&, int, int, double, const HgMatrixSlice<HgTripletTreeSlicePreOrder>&);

}  // namespace linh::presolve
