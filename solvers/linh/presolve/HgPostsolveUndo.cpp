// Postsolve: the traversal over the records and the undo of each record
// type but the merged columns (HgPostsolveMerge.cpp).
#include <cmath>

#include "solvers/linh/presolve/HgPostsolveStack.h"
#include "solvers/linh/util/HgCDouble.h"
#include "solvers/linh/util/HgIO.h"

namespace linh::presolve {

namespace {

using Nonzero = HgPostsolveStack::Nonzero;
using RowType = HgPostsolveStack::RowType;

// Indices are int because -1 stands for none. The cast turns a negative index into a huge one, so
// a test such as isModelRow has to come before it.
std::size_t at(int index) { return static_cast<std::size_t>(index); }

// A record's row is a row of the solution only below the solution's row count.
bool isModelRow(const HgSolution& solution, int row) { return row >= 0 && at(row) < solution.row_value.size(); }

// The side a column (or row) sits at from its dual. With a basis the status
// is written for a clear sign and kept otherwise; without one, Basic stands
// for a dual within the tolerance.
HgBasisStatus sideFromDual(double dual, double tolerance, const HgBasis& basis, HgBasisStatus& status) {
    // With a tolerance of 1e-7, a dual of 3e-6 gives kLower and one of -3e-6 gives kUpper, while
    // 1e-9 leaves the decision to the stored status.
    if (dual > tolerance) {
        if (basis.valid) status = HgBasisStatus::kLower;
        return HgBasisStatus::kLower;
    }
    if (dual < -tolerance) {
        if (basis.valid) status = HgBasisStatus::kUpper;
        return HgBasisStatus::kUpper;
    }
    return basis.valid ? status : HgBasisStatus::kBasic;
}

// An inequality's side follows from its type, whatever the dual's sign. An equation can sit at
// either side, so its dual decides: -2 gives kUpper, 0 or 2 gives kLower.
HgBasisStatus rowStatusFromType(RowType rowType, double rowDual) {
    switch (rowType) {
        case RowType::kAtLeast: return HgBasisStatus::kLower;
        case RowType::kAtMost: return HgBasisStatus::kUpper;
        case RowType::kEquality: break;
    }
    return rowDual < 0 ? HgBasisStatus::kUpper : HgBasisStatus::kLower;
}

// The coefficient of col in a row's entries (the last one if repeated) and
// the row's activity over the other entries, compensated.
void splitRow(const std::vector<Nonzero>& rowValues, int col, const std::vector<double>& x, double& colCoef,
              HgCDouble& rowValue) {
    // The coefficient stays zero if col is not among the entries, and restoreFromRow divides by
    // it, so the recorded row has to contain col.
    colCoef = 0.0;
    rowValue = HgCDouble(0.0);
    for (const Nonzero& e : rowValues) {
        if (e.index == col)
            colCoef = e.value;
        else
            rowValue += e.value * x[at(e.index)];
    }
}

// Restores col from its row's equation and writes the row's activity.
void restoreFromRow(const std::vector<Nonzero>& rowValues, int row, int col, double rhs, HgSolution& solution,
                    double& colCoef) {
    HgCDouble rowValue;
    // For 2x + 3y = 12 with y = 2, the split gives coefficient 2 and activity 6, so x becomes (12
    // - 6) / 2 = 3 and the row's value 6 + 2 * 3 = 12. The row's other columns must already have
    // their restored values.
    splitRow(rowValues, col, solution.col_value, colCoef, rowValue);
    solution.col_value[at(col)] = double((HgCDouble(rhs) - rowValue) / colCoef);
    if (isModelRow(solution, row))
        solution.row_value[at(row)] = double(rowValue + colCoef * solution.col_value[at(col)]);
}

// Pops a record's vectors (the last pushed first), then the record, and
// undoes it; the vectors are passed to the undo in push order.
template <typename Record>
void undoRecord(HgDataStack& values, const HgOptions& options, HgSolution& solution, HgBasis& basis) {
    Record record;
    values.pop(record);
    record.undo(options, solution, basis);
}

template <typename Record>
void undoRecord(HgDataStack& values, const HgOptions& options, HgSolution& solution, HgBasis& basis,
                std::vector<Nonzero>& first) {
    Record record;
    values.pop(first);
    values.pop(record);
    record.undo(options, first, solution, basis);
}

template <typename Record>
void undoRecord(HgDataStack& values, const HgOptions& options, HgSolution& solution, HgBasis& basis,
                std::vector<Nonzero>& first, std::vector<Nonzero>& second) {
    Record record;
    values.pop(second);
    values.pop(first);
    values.pop(record);
    record.undo(options, first, second, solution, basis);
}

}  // namespace

// The column stands for scale * x + offset, so its reduced cost in the transformed model is scale
// times the one restored here. With scale 2 and offset 1, a value of 3 becomes 7 and a reduced
// cost of 4 becomes 2. The scale must not be zero.
void HgPostsolveStack::LinearTransform::undo(const HgOptions&, HgSolution& solution) const {
    solution.col_value[at(col)] = solution.col_value[at(col)] * scale + offset;
    if (solution.dual_valid) solution.col_dual[at(col)] /= scale;
}

void HgPostsolveStack::LinearTransform::transformToPresolvedSpace(std::vector<double>& primalSol) const {
    primalSol[at(col)] = (primalSol[at(col)] - offset) / scale;
}

// Restores a column eliminated through one of its rows. The value comes from the row's equation,
// the row's dual from the demand that the column's reduced cost be zero; the column then becomes
// basic and the row takes a side.
void HgPostsolveStack::FreeColSubstitution::undo(const HgOptions&, const std::vector<Nonzero>& rowValues,
                                                 const std::vector<Nonzero>& colValues, HgSolution& solution,
                                                 HgBasis& basis) const {
    double colCoef;
    restoreFromRow(rowValues, row, col, rhs, solution, colCoef);
    const bool modelRow = isModelRow(solution, row);
    if (solution.dual_valid) {
        if (modelRow) {
            // Zeroed first so that the row's own entry in colValues adds nothing to the sum. With
            // cost 5, a sum of 1 over the other rows and coefficient 2, the dual becomes (5 - 1) /
            // 2 = 2, and the reduced cost 5 - 1 - 2 * 2 = 0.
            solution.row_dual[at(row)] = 0.0;
            HgCDouble dualSum(0.0);
            for (const Nonzero& e : colValues)
                if (isModelRow(solution, e.index)) dualSum += e.value * solution.row_dual[at(e.index)];
            solution.row_dual[at(row)] = double((HgCDouble(cost) - dualSum) / colCoef);
        }
        solution.col_dual[at(col)] = 0.0;
    }
    if (basis.valid) {
        basis.col_status[at(col)] = HgBasisStatus::kBasic;
        if (modelRow) basis.row_status[at(row)] = rowStatusFromType(rowType, solution.row_dual[at(row)]);
    }
}

// Restores a column substituted out through an equation in two columns, then splits the dual
// information between the row and both columns. Which column gets reduced cost zero depends on
// whether the kept column rests on a bound that the substitution tightened.
void HgPostsolveStack::DoubletonEquation::undo(const HgOptions& options, const std::vector<Nonzero>& colValues,
                                               HgSolution& solution, HgBasis& basis) const {
    std::vector<double>& x = solution.col_value;
    {
        double p, e;
        // twoProduct returns the product and its rounding error, so the subtraction keeps digits
        // that a plain product would lose. For 2k + 4s = 20 with k = 4, s becomes (20 - 8) / 4 =
        // 3.
        HgCDouble::twoProduct(keptCoef, x[at(keptCol)], p, e);
        x[at(substCol)] = double((HgCDouble(rhs) - HgCDouble(p, e)) / substCoef);
    }
    // A record with row -1 restores the value alone, without duals or statuses.
    if (row == -1 || !solution.dual_valid) return;

    std::vector<double>& z = solution.col_dual;
    std::vector<double>& w = solution.row_dual;
    HgBasisStatus statusScratch = HgBasisStatus::kBasic;
    HgBasisStatus& keptStatus = basis.valid ? basis.col_status[at(keptCol)] : statusScratch;
    // The side has to be read before z[keptCol] changes below: it tells where the kept column
    // rests in the presolved model, and that selects the branch.
    const HgBasisStatus keptSide = sideFromDual(z[at(keptCol)], options.dual_feasibility_tolerance, basis, keptStatus);

    const bool modelRow = isModelRow(solution, row);
    HgCDouble rowDual(0.0);
    if (modelRow) {
        w[at(row)] = 0.0;
        HgCDouble dualSum(0.0);
        for (const Nonzero& e : colValues)
            if (isModelRow(solution, e.index)) dualSum += e.value * w[at(e.index)];
        rowDual = -dualSum / substCoef;
        w[at(row)] = double(rowDual);
    }
    // Both reduced costs restart without the equation's share of the cost. With substCost 8,
    // coefficients 2 (kept) and 4 (substituted) and a kept reduced cost of 1, they are 8 and 1 + 8
    // * 2 / 4 = 5. Raising the row's dual by delta then lowers each by delta times its
    // coefficient.
    z[at(substCol)] = substCost;
    z[at(keptCol)] = z[at(keptCol)] + substCost * keptCoef / substCoef;

    if ((keptUpperTightened && keptSide == HgBasisStatus::kUpper) ||
        (keptLowerTightened && keptSide == HgBasisStatus::kLower)) {
        // The tightened bound is in use: the kept column becomes basic.
        const double delta = z[at(keptCol)] / keptCoef;
        if (modelRow) w[at(row)] = double(rowDual + delta);
        z[at(keptCol)] = 0.0;
        z[at(substCol)] = double(HgCDouble(z[at(substCol)]) - delta * substCoef);
        if (basis.valid) {
            // On the equation, equal signs make the two columns move in opposite directions, so a
            // kept column at its upper bound puts the other at its lower. With different signs
            // they move together. The kept status has to be read before it is overwritten with
            // kBasic.
            const bool sameSign = std::signbit(keptCoef) == std::signbit(substCoef);
            const HgBasisStatus kept = basis.col_status[at(keptCol)];
            basis.col_status[at(substCol)] =
                (sameSign && kept == HgBasisStatus::kUpper) || (!sameSign && kept == HgBasisStatus::kLower)
                    ? HgBasisStatus::kLower
                    : HgBasisStatus::kUpper;
            basis.col_status[at(keptCol)] = HgBasisStatus::kBasic;
        }
    } else {
        // The kept column can stay where it is. With the same numbers, delta is 8 / 4 = 2, the
        // substituted reduced cost becomes 0 and the kept one returns to 5 - 2 * 2 = 1.
        const double delta = z[at(substCol)] / substCoef;
        if (modelRow) w[at(row)] = double(rowDual + delta);
        z[at(substCol)] = 0.0;
        z[at(keptCol)] = double(HgCDouble(z[at(keptCol)]) - delta * keptCoef);
        if (basis.valid) basis.col_status[at(substCol)] = HgBasisStatus::kBasic;
    }
    if (basis.valid && modelRow) basis.row_status[at(row)] = rowStatusFromType(rowType, w[at(row)]);
}

// The equation was added eqScale times to the row, so the row's dual also acts through the
// equation. With eqScale 3, a row dual of 2 and an equation dual of 1, the equation's dual becomes
// 3 * 2 + 1 = 7. Values and statuses do not change.
void HgPostsolveStack::EqualityRowAddition::undo(const HgOptions&, const std::vector<Nonzero>&, HgSolution& solution,
                                                 HgBasis&) const {
    if (!isModelRow(solution, row) || !isModelRow(solution, eqRow) || !solution.dual_valid) return;
    std::vector<double>& w = solution.row_dual;
    if (w[at(row)] == 0.0) return;
    double p, e;
    HgCDouble::twoProduct(eqScale, w[at(row)], p, e);
    w[at(eqRow)] = double(HgCDouble(p, e) + w[at(eqRow)]);
}

void HgPostsolveStack::EqualityRowAdditions::undo(const HgOptions&, const std::vector<Nonzero>&,
                                                  const std::vector<Nonzero>& targetRows, HgSolution& solution,
                                                  HgBasis&) const {
    if (!isModelRow(solution, eqRow) || !solution.dual_valid) return;
    std::vector<double>& w = solution.row_dual;
    // Each target carries the multiple of the equation it received. The shares are gathered in
    // compensated arithmetic and rounded once, at the end.
    HgCDouble sum(w[at(eqRow)]);
    for (const Nonzero& t : targetRows) {
        if (!isModelRow(solution, t.index)) continue;
        double p, e;
        HgCDouble::twoProduct(t.value, w[at(t.index)], p, e);
        sum += HgCDouble(p, e);
    }
    w[at(eqRow)] = double(sum);
}

// The row held a single column and became a bound on it. If the column sits at a side the row
// tightened, the row takes over the dual and the column becomes basic; otherwise the row gets dual
// zero and is the basic one.
void HgPostsolveStack::SingletonRow::undo(const HgOptions& options, HgSolution& solution, HgBasis& basis) const {
    if (!solution.dual_valid) return;
    std::vector<double>& z = solution.col_dual;
    HgBasisStatus statusScratch = HgBasisStatus::kBasic;
    HgBasisStatus& colStatus = basis.valid ? basis.col_status[at(col)] : statusScratch;
    const HgBasisStatus side = sideFromDual(z[at(col)], options.dual_feasibility_tolerance, basis, colStatus);
    const bool modelRow = isModelRow(solution, row);
    if ((colLowerTightened && side == HgBasisStatus::kLower) || (colUpperTightened && side == HgBasisStatus::kUpper)) {
        // The row carries the column's reduced cost.
        if (modelRow) {
            // Chosen to bring the column's reduced cost to zero. With a reduced cost of 6 at the
            // lower side and coef -2, the dual is -3 and the row is at kUpper, since a negative
            // coefficient turns the row's upper side into the column's lower bound.
            solution.row_dual[at(row)] = z[at(col)] / coef;
            if (basis.valid)
                basis.row_status[at(row)] =
                    (side == HgBasisStatus::kLower && coef > 0) || (side == HgBasisStatus::kUpper && coef <= 0)
                        ? HgBasisStatus::kLower
                        : HgBasisStatus::kUpper;
        }
        z[at(col)] = 0.0;
        if (basis.valid) basis.col_status[at(col)] = HgBasisStatus::kBasic;
    } else if (modelRow) {
        if (basis.valid) basis.row_status[at(row)] = HgBasisStatus::kBasic;
        solution.row_dual[at(row)] = 0.0;
    }
}

void HgPostsolveStack::FixedCol::undo(const HgOptions&, const std::vector<Nonzero>& colValues, HgSolution& solution,
                                      HgBasis& basis) const {
    solution.col_value[at(col)] = fixValue;
    if (!solution.dual_valid) return;
    // The reduced cost is the cost minus each entry times its row's dual, so those duals must be
    // restored by now. With cost 5 and one entry 2 in a row with dual 4, it is -3.
    HgCDouble reducedCost(colCost);
    for (const Nonzero& e : colValues)
        if (isModelRow(solution, e.index)) reducedCost -= e.value * solution.row_dual[at(e.index)];
    solution.col_dual[at(col)] = double(reducedCost);
    if (basis.valid) {
        HgBasisStatus status = fixType;
        // kNonbasic names no side, so the sign of the reduced cost picks one: -3 gives kUpper, 0
        // gives kLower.
        if (status == HgBasisStatus::kNonbasic)
            status = solution.col_dual[at(col)] >= 0 ? HgBasisStatus::kLower : HgBasisStatus::kUpper;
        basis.col_status[at(col)] = status;
    }
}

void HgPostsolveStack::RedundantRow::undo(const HgOptions&, HgSolution& solution, HgBasis& basis) const {
    if (!isModelRow(solution, row) || !solution.dual_valid) return;
    solution.row_dual[at(row)] = 0.0;
    if (basis.valid) basis.row_status[at(row)] = HgBasisStatus::kBasic;
}

// The row's columns were set at bounds, and their reduced costs can have the wrong sign while the
// row's dual leaves them uncorrected. The undo finds the change of the dual that repairs every
// sign; the column that decides it becomes basic and the row nonbasic. If no sign is wrong,
// nothing changes.
void HgPostsolveStack::ForcingRow::undo(const HgOptions&, const std::vector<Nonzero>& rowValues, HgSolution& solution,
                                        HgBasis& basis) const {
    if (!solution.dual_valid || rowValues.empty()) return;
    std::vector<double>& z = solution.col_dual;
    const double direction = rowType == RowType::kAtMost ? 1.0 : -1.0;
    double delta = 0.0;
    int basicCol = -1;
    for (const Nonzero& e : rowValues) {
        // Testing under the current delta drives it to the extreme ratio. For kAtMost with entries
        // 2 and 1 and reduced costs -4 and -3, the first gives delta -2; the second still has -3 +
        // 2 = -1 and moves delta to -3. The first then ends at -4 + 6 = 2. A zero entry fails the
        // test, so it is not divided by.
        if ((z[at(e.index)] - e.value * delta) * direction * e.value < 0) {
            basicCol = e.index;
            delta = z[at(e.index)] / e.value;
        }
    }
    if (basicCol == -1) return;
    const bool modelRow = isModelRow(solution, row);
    if (modelRow) solution.row_dual[at(row)] = solution.row_dual[at(row)] + delta;
    for (const Nonzero& e : rowValues) {
        double p, err;
        HgCDouble::twoProduct(delta, e.value, p, err);
        z[at(e.index)] = double(HgCDouble(z[at(e.index)]) - HgCDouble(p, err));
    }
    // The subtraction above can leave a rounding residue; the basic column needs exactly zero.
    z[at(basicCol)] = 0.0;
    if (basis.valid) {
        if (modelRow)
            basis.row_status[at(row)] = rowType == RowType::kAtLeast ? HgBasisStatus::kLower : HgBasisStatus::kUpper;
        basis.col_status[at(basicCol)] = HgBasisStatus::kBasic;
    }
}

void HgPostsolveStack::ForcingColumnRemovedRow::undo(const HgOptions&, const std::vector<Nonzero>& rowValues,
                                                     HgSolution& solution, HgBasis& basis) const {
    if (!isModelRow(solution, row)) return;
    HgCDouble activity(0.0);
    for (const Nonzero& e : rowValues) activity += e.value * solution.col_value[at(e.index)];
    // row_value serves here as storage for what the recorded entries leave of rhs.
    // ForcingColumn::undo divides it by the column's entry in this row, so these records have to
    // be undone before that one.
    solution.row_value[at(row)] = double(HgCDouble(rhs) - activity);
    if (solution.dual_valid) solution.row_dual[at(row)] = 0.0;
    if (basis.valid) basis.row_status[at(row)] = HgBasisStatus::kBasic;
}

void HgPostsolveStack::ForcingColumn::undo(const HgOptions& options, const std::vector<Nonzero>& colValues,
                                           HgSolution& solution, HgBasis& basis) const {
    // The search starts at the column's own bound and goes to the most demanding row. With bound
    // 0, atInfiniteUpper and rows giving 6 / 2 = 3 and 4 / -1 = -4, the value becomes 3.
    double value = colBound;
    int nonbasicRow = -1;
    HgBasisStatus rowStatus = HgBasisStatus::kNonbasic;
    const double tolerance = options.mip_feasibility_tolerance;
    for (const Nonzero& e : colValues) {
        if (!isModelRow(solution, e.index)) continue;
        const double candidate = solution.row_value[at(e.index)] / e.value;
        if (atInfiniteUpper ? candidate > value : candidate < value) {
            value = candidate;
            nonbasicRow = e.index;
            // For a positive entry, a column pushed up stops where the row reaches its lower side.
            // A negative entry, or a column pushed down, swaps the side; both together swap it
            // back.
            rowStatus = (e.value > 0) == atInfiniteUpper ? HgBasisStatus::kLower : HgBasisStatus::kUpper;
        }
    }
    // Rounding goes the way the column is unbounded, so it moves away from the rows' limits. The
    // tolerance keeps 3.0000000001 at 3 instead of raising it to 4.
    if (nonbasicRow != -1 && colIntegral)
        value = atInfiniteUpper ? std::ceil(value - tolerance) : std::floor(value + tolerance);
    solution.col_value[at(col)] = value;
    if (!solution.dual_valid) return;
    solution.col_dual[at(col)] = 0.0;
    if (!basis.valid) return;
    // Either the column rests on colBound and no row status changes, or it becomes basic and the
    // row that set its value becomes nonbasic in exchange.
    if (nonbasicRow == -1) {
        basis.col_status[at(col)] = atInfiniteUpper ? HgBasisStatus::kLower : HgBasisStatus::kUpper;
    } else {
        basis.col_status[at(col)] = HgBasisStatus::kBasic;
        basis.row_status[at(nonbasicRow)] = rowStatus;
    }
}

// If the dual belongs to a side that the duplicate row tightened, it moves to the duplicate. If
// neither side was tightened, or the side in use was not, the duplicate gets dual zero and is made
// basic.
void HgPostsolveStack::DuplicateRow::undo(const HgOptions& options, HgSolution& solution, HgBasis& basis) const {
    if (!isModelRow(solution, row) || !solution.dual_valid) return;
    std::vector<double>& w = solution.row_dual;
    const bool dupModelRow = isModelRow(solution, duplicateRow);
    auto dupRowBasic = [&]() {
        if (!dupModelRow) return;
        w[at(duplicateRow)] = 0.0;
        if (basis.valid) basis.row_status[at(duplicateRow)] = HgBasisStatus::kBasic;
    };
    if (!rowLowerTightened && !rowUpperTightened) {
        dupRowBasic();
        return;
    }
    HgBasisStatus statusScratch = HgBasisStatus::kBasic;
    HgBasisStatus& rowStatus = basis.valid ? basis.row_status[at(row)] : statusScratch;
    const HgBasisStatus side = sideFromDual(w[at(row)], options.dual_feasibility_tolerance, basis, rowStatus);
    if (side == HgBasisStatus::kBasic) {
        dupRowBasic();
        return;
    }
    if (side == HgBasisStatus::kZero || side == HgBasisStatus::kNonbasic) return;
    if ((side == HgBasisStatus::kUpper && rowUpperTightened) || (side == HgBasisStatus::kLower && rowLowerTightened)) {
        // The removed row's side is the one in use: it takes over the dual.
        if (dupModelRow) {
            // With scale -2 and a dual of 6 at the lower side, the duplicate gets dual -3 and
            // kUpper: a negative scale swaps its sides.
            w[at(duplicateRow)] = w[at(row)] / duplicateRowScale;
            if (basis.valid) {
                const bool positive = duplicateRowScale > 0;
                basis.row_status[at(duplicateRow)] =
                    (side == HgBasisStatus::kUpper) == positive ? HgBasisStatus::kUpper : HgBasisStatus::kLower;
            }
        }
        w[at(row)] = 0.0;
        if (basis.valid) basis.row_status[at(row)] = HgBasisStatus::kBasic;
        return;
    }
    dupRowBasic();
}

void HgPostsolveStack::SlackColSubstitution::undo(const HgOptions&, const std::vector<Nonzero>& rowValues,
                                                  HgSolution& solution, HgBasis& basis) const {
    double colCoef;
    restoreFromRow(rowValues, row, col, rhs, solution, colCoef);
    if (!solution.dual_valid) return;
    if (!isModelRow(solution, row)) {
        if (basis.valid) basis.col_status[at(col)] = HgBasisStatus::kNonbasic;
        return;
    }
    // The slack's dual row holds alone: its reduced cost is its (zero) cost
    // minus its coefficient times the row's dual.
    const double rowDual = solution.row_dual[at(row)];
    solution.col_dual[at(col)] = -colCoef * rowDual;
    if (!basis.valid) return;
    HgBasisStatus& rowStatus = basis.row_status[at(row)];
    HgBasisStatus& colStatus = basis.col_status[at(col)];
    // A basic row passes that status to the slack. The row is an equation again once the slack is
    // back, so it takes a side by the sign of its dual.
    if (rowStatus == HgBasisStatus::kBasic) {
        colStatus = HgBasisStatus::kBasic;
        rowStatus = rowDual < 0 ? HgBasisStatus::kUpper : HgBasisStatus::kLower;
    } else if (rowStatus == HgBasisStatus::kLower) {
        // With a positive coefficient the slack moves against the rest of the row, so a row at its
        // lower side puts the slack at its upper bound. A negative coefficient makes both sit at
        // the lower.
        colStatus = colCoef > 0 ? HgBasisStatus::kUpper : HgBasisStatus::kLower;
    } else {
        colStatus = colCoef > 0 ? HgBasisStatus::kLower : HgBasisStatus::kUpper;
    }
}

// ---- traversal ----

void HgPostsolveStack::undoReductions(const HgOptions& options, HgSolution& solution, HgBasis& basis,
                                      HgDataStack& values, std::size_t stopAt, int reportCol, bool logUnknown) {
    std::vector<Nonzero>& rowValues = rowScratch;
    std::vector<Nonzero>& colValues = colScratch;
    const HgLogOptions& log = options.log_options;
    // Newest first, because each record expects the state that the later ones were applied to. The
    // counter runs one above the entry so that an unsigned value can stop at 0. Entries below
    // stopAt are left in force.
    for (std::size_t i = reductions.size(); i > stopAt; --i) {
        const ReductionEntry& entry = reductions[i - 1];
        if (reportCol >= 0)
            hgLogUser(log, HgLogType::kInfo, "Before  reduction %2d (type %2d): col_value[%2d] = %g",
                      static_cast<int>(i - 1), static_cast<int>(entry.type), reportCol,
                      solution.col_value[at(reportCol)]);
        // Each reduction's values end at its stored position.
        values.setPosition(static_cast<std::size_t>(entry.position));
        // As the position is set for each entry, a type without a case here cannot shift the
        // values read for the others.
        switch (entry.type) {
            case ReductionType::kLinearTransform: {
                LinearTransform r;
                values.pop(r);
                r.undo(options, solution);
                break;
            }
            case ReductionType::kFreeColSubstitution:
                undoRecord<FreeColSubstitution>(values, options, solution, basis, rowValues, colValues);
                break;
            case ReductionType::kDoubletonEquation:
                undoRecord<DoubletonEquation>(values, options, solution, basis, colValues);
                break;
            case ReductionType::kEqualityRowAddition:
                undoRecord<EqualityRowAddition>(values, options, solution, basis, rowValues);
                break;
            case ReductionType::kEqualityRowAdditions:
                undoRecord<EqualityRowAdditions>(values, options, solution, basis, rowValues, colValues);
                break;
            case ReductionType::kSingletonRow: undoRecord<SingletonRow>(values, options, solution, basis); break;
            case ReductionType::kFixedCol: undoRecord<FixedCol>(values, options, solution, basis, colValues); break;
            case ReductionType::kRedundantRow: undoRecord<RedundantRow>(values, options, solution, basis); break;
            case ReductionType::kForcingRow: undoRecord<ForcingRow>(values, options, solution, basis, rowValues); break;
            case ReductionType::kForcingColumn:
                undoRecord<ForcingColumn>(values, options, solution, basis, colValues);
                break;
            case ReductionType::kForcingColumnRemovedRow:
                undoRecord<ForcingColumnRemovedRow>(values, options, solution, basis, rowValues);
                break;
            case ReductionType::kDuplicateRow: undoRecord<DuplicateRow>(values, options, solution, basis); break;
            case ReductionType::kDuplicateColumn: undoRecord<DuplicateColumn>(values, options, solution, basis); break;
            case ReductionType::kSlackColSubstitution:
                undoRecord<SlackColSubstitution>(values, options, solution, basis, rowValues);
                break;
            default:
                if (logUnknown)
                    hgLogUser(log, HgLogType::kInfo, "Reduction case %d not handled", static_cast<int>(entry.type));
                break;
        }
    }
    if (reportCol >= 0)
        hgLogUser(log, HgLogType::kInfo, "After last reduction: col_value[%2d] = %g", reportCol,
                  solution.col_value[at(reportCol)]);
}

// Has to run before the traversal, because the records address columns and rows by their original
// indices. Duals and statuses are moved only under their valid flags.
void HgPostsolveStack::scatterIntoOriginalSpace(HgSolution& solution, HgBasis& basis) const {
    undoIterateBackwards(solution.col_value, originalColIndex, originalNumCol);
    undoIterateBackwards(solution.row_value, originalRowIndex, originalNumRow);
    if (solution.dual_valid) {
        undoIterateBackwards(solution.col_dual, originalColIndex, originalNumCol);
        undoIterateBackwards(solution.row_dual, originalRowIndex, originalNumRow);
    }
    if (basis.valid) {
        undoIterateBackwards(basis.col_status, originalColIndex, originalNumCol);
        undoIterateBackwards(basis.row_status, originalRowIndex, originalNumRow);
    }
}

void HgPostsolveStack::undo(const HgOptions& options, HgSolution& solution, HgBasis& basis, int reportCol,
                            bool keepStack) {
    scatterIntoOriginalSpace(solution, basis);
    // Setting positions and popping change the stack, so keepStack pays for a copy of the values.
    if (keepStack) {
        // Pops work on a copy of the values; the stack is left as it was.
        HgDataStack values = valueStack;
        undoReductions(options, solution, basis, values, 0, reportCol, true);
    } else {
        valueStack.resetPosition();
        undoReductions(options, solution, basis, valueStack, 0, reportCol, true);
    }
}

// Clears the caller's dual_valid, and does not set it back, and passes an invalid basis, so the
// records restore primal values alone.
void HgPostsolveStack::undoPrimal(const HgOptions& options, HgSolution& solution, int reportCol, bool keepStack) {
    HgBasis noBasis;
    noBasis.valid = false;
    solution.dual_valid = false;
    undo(options, solution, noBasis, reportCol, keepStack);
}

// Undoes the records from numReductions on, giving the state after the first numReductions
// reductions in arrays of original length. A solution whose sizes differ from the reduced model is
// left unchanged.
void HgPostsolveStack::undoUntil(const HgOptions& options, HgSolution& solution, HgBasis& basis,
                                 std::size_t numReductions) {
    valueStack.resetPosition();
    if (solution.col_value.size() != originalColIndex.size() || solution.row_value.size() != originalRowIndex.size())
        return;
    scatterIntoOriginalSpace(solution, basis);
    undoReductions(options, solution, basis, valueStack, numReductions, -1, false);
}

std::vector<double> HgPostsolveStack::getReducedPrimalSolution(const std::vector<double>& originalValues) {
    std::vector<double> values = originalValues;
    // Oldest first, the reverse of undo, since a later transform works on values an earlier one
    // has changed. The input is indexed by original columns.
    for (const ReductionEntry& entry : reductions) {
        if (entry.type == ReductionType::kLinearTransform) {
            LinearTransform r;
            valueStack.setPosition(static_cast<std::size_t>(entry.position));
            valueStack.pop(r);
            r.transformToPresolvedSpace(values);
        } else if (entry.type == ReductionType::kDuplicateColumn) {
            DuplicateColumn r;
            valueStack.setPosition(static_cast<std::size_t>(entry.position));
            valueStack.pop(r);
            r.transformToPresolvedSpace(values);
        }
    }
    const std::size_t numCol = originalColIndex.size();
    // Compacting in place from the front works as long as no original index is below its new one.
    // For indices 0, 2, 5, slot 1 takes the value of 2 before slot 2 is overwritten with that of
    // 5.
    for (std::size_t j = 0; j != numCol; ++j) values[j] = values[at(originalColIndex[j])];
    values.resize(numCol);
    return values;
}

}  // namespace linh::presolve
