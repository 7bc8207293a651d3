// Applying one transaction of a presolve method's log: the lock check
// against what earlier transactions changed, then every record in order,
// with its postsolve record, its certificate report and its counters.
#include <algorithm>
#include <cmath>

#include "solvers/plps/problem/plps_param.h"
#include "solvers/plps/problem/problem_update.h"

namespace plps {
namespace {

bool is_infeasible(PresolveStatus s) { return s == PresolveStatus::infeasible; }

// Needs the row's column indices in ascending order, as binary search does.
bool row_has_column(const SparseVectorView& row, int col) {
    return std::binary_search(row.indices, row.indices + row.length, col);
}

}  // namespace

// Runs before any record is applied, so a refusal here leaves the problem as it was. A negative
// `row` is an operation code on column `col`, and a negative `col` is one on row `row`; records
// with both nonnegative are matrix entries and are not checked. The first record that fails
// decides between kPostponed and kConflict.
TsxResult ProblemUpdate::lock_check(const Reduction* first, const Reduction* last) const {
    for (const Reduction* it = first; it != last; ++it) {
        if (it->row < 0) {
            const std::uint8_t state = m_col_state[at(it->col)];
            switch (it->row) {
                case kColReplace:
                case kColAggregateFree:
                    if (m_hold_substitutions) return TsxResult::kPostponed;
                    break;
                // The two column locks test different bits: this one fails on changed bounds,
                // kColLock on a changed column. A row lock is stricter and fails on any state
                // other than kUntouched.
                case kColBoundsLock:
                    if (state & kBoundsChanged) return TsxResult::kConflict;
                    break;
                case kColLock:
                    if (state & kChanged) return TsxResult::kConflict;
                    break;
                default: break;
            }
        } else if (it->col < 0) {
            if (it->col == kRowSparsify && m_hold_substitutions) return TsxResult::kPostponed;
            if (it->col == kRowLock && m_row_state[at(it->row)] != kUntouched) return TsxResult::kConflict;
        }
    }
    return TsxResult::kApplied;
}

// Once the lock check passes, records are applied strictly in order, because some read their
// neighbours: a replacement and a sparsification consume the records after them, an objective
// substitution looks one record ahead, and a parallel side change looks one back. Processing stops
// at the first record that does not end as kApplied. The certificate is opened before the first
// record and closed after the last one.
TsxResult ProblemUpdate::applyTransaction(const Reduction* first, const Reduction* last, ArgumentType type) {
    if (const TsxResult check = lock_check(first, last); check != TsxResult::kApplied) return check;
    m_certificate->start_transaction();
    const auto& origCols = m_postsolve.original_col_mapping;
    for (const Reduction* it = first; it != last; ++it) {
        TsxResult result = TsxResult::kApplied;
        if (it->row >= 0 && it->col >= 0) {
            result = apply_entry_record(it, last, type);
        } else if (it->col < 0) {
            result = apply_row_record(it, first, last, type);
        } else {
            const int col = it->col;
            PresolveStatus status = PresolveStatus::unchanged;
            switch (it->row) {
                case kColLowerBound: status = changeLB(col, it->value, type); break;
                case kColUpperBound: status = changeUB(col, it->value, type); break;
                case kColFix: status = fixCol(col, it->value, type); break;
                case kColFixInfinite: fixColInfinity(col, static_cast<int>(it->value)); break;
                case kColImpliedInteger: apply_implied_integer(col); break;
                case kColParallel: result = apply_parallel(col, static_cast<int>(it->value)); break;
                case kColObjectiveSubstitution: {
                    // A redundancy record directly after this one selects the singleton form of
                    // the certificate entry. The test against `last` comes first so that it[1] is
                    // not read past the end.
                    const bool singletonImplied = it + 1 != last && it[1].row >= 0 && it[1].col == kRowRedundant;
                    apply_objective_substitution(col, static_cast<int>(it->value), singletonImplied, type);
                    break;
                }
                // Takes two records. The first holds the column and the factor, the second the
                // other column in `col` and the offset in `value`, so the log must never end
                // between them. After the increment the factor is found at it[-1].
                case kColReplace: {
                    const Reduction& payload = it[1];
                    ++it;
                    result = apply_col_replace(col, it[-1].value, payload.col, payload.value);
                    break;
                }
                case kColAggregateFree: result = apply_aggregate_free(col, static_cast<int>(it->value), type); break;
                case kColDominating:
                    m_certificate->dominating_columns(static_cast<int>(it->value), col, m_problem.col_names, origCols);
                    break;
                case kColProbingLowerReason:
                    m_certificate->add_probing_reasoning(false, static_cast<int>(it->value), col, m_problem.col_names,
                                                         origCols);
                    break;
                case kColProbingUpperReason:
                    m_certificate->add_probing_reasoning(true, col, static_cast<int>(it->value), m_problem.col_names,
                                                         origCols);
                    break;
                default: break;  // locks and payloads change nothing
            }
            if (is_infeasible(status)) return TsxResult::kInfeasible;
        }
        if (result != TsxResult::kApplied) return result;
    }
    m_certificate->end_transaction(m_problem, origCols, m_changed_rows);
    return TsxResult::kApplied;
}

// The flag is set first, and then the finite bounds are sent through changeLB and changeUB with
// their present values, so that both handle them with the column already marked as implied
// integer.
void ProblemUpdate::apply_implied_integer(int col) {
    VariableDomains& d = m_problem.domains;
    ColFlags& f = d.flags[at(col)];
    if (f.test(ColFlag::kInactive)) return;
    f.set(ColFlag::kImpliedIntegerCol);
    if (!f.test(ColFlag::kLowerInfinite)) changeLB(col, d.lower_bounds[at(col)], ArgumentType::kPrimal);
    if (!f.test(ColFlag::kUpperInfinite)) changeUB(col, d.upper_bounds[at(col)], ArgumentType::kPrimal);
}

// Merges `col` into `kept`. Both must still be active, since an earlier transaction may have fixed
// or substituted one of them, and both must have at least one entry because the scale is read from
// the first.
TsxResult ProblemUpdate::apply_parallel(int col, int kept) {
    const VariableDomains& d = m_problem.domains;
    if (d.flags[at(col)].test(ColFlag::kInactive) || d.flags[at(kept)].test(ColFlag::kInactive))
        return TsxResult::kConflict;
    setColState(col, kBoundsChanged);
    setColState(kept, kBoundsChanged);
    // The merge takes the removed column out of every row it shares with the
    // kept one, and the kept column now stands for both: a later transaction
    // of the round that locks one of these rows was found on rows that no
    // longer exist in this form, so the rows count as changed.
    const SparseVectorView rows = m_problem.matrix.getColumnCoefficients(kept);
    for (int k = 0; k < rows.length; ++k) setRowState(rows.indices[k], kChanged);
    // Parallel columns have their entries in the same rows, so the first entries belong to one row
    // and their ratio holds for the whole column. Entries 6 in `col` and 3 in `kept` give scale 2.
    // It has to be taken before the merge alters the columns.
    const double scale =
        m_problem.matrix.getColumnCoefficients(col).values[0] / m_problem.matrix.getColumnCoefficients(kept).values[0];
    ++m_statistics.deleted_cols;
    merge_parallel_columns(col, kept, scale);
    return TsxResult::kApplied;
}

// Needs the old bounds, flags and matrix entries, so the caller must clear the bounds after this
// call, not before. The lower bound is handled here and the upper one by
// update_activities_after_boundchange.
void ProblemUpdate::remove_col_from_activities(int col) {
    // Takes the column out of its rows' activities as if both bounds became 0.
    VariableDomains& d = m_problem.domains;
    const ColFlags f = d.flags[at(col)];
    if (m_problem.activities.empty()) return;
    const bool lowerUnbounded = f.test(ColFlag::kLowerInfinite, ColFlag::kLowerHuge);
    const double lower = d.lower_bounds[at(col)];
    // A finite lower bound of 0 contributes nothing, so its rows need no visit.
    if (lowerUnbounded || lower != 0.0) {
        const SparseVectorView column = m_problem.matrix.getColumnCoefficients(col);
        for (int k = 0; k < column.length; ++k) {
            const double a = column.values[k];
            const int row = column.indices[k];
            RowActivity& act = m_problem.activities[at(row)];
            // The lower bound sits in the minimum for a nonnegative coefficient and in the maximum
            // for a negative one. With lower bound 2 and coefficient 3, minActivity drops by 6; an
            // unbounded lower end takes 1 off the counter instead.
            const bool toMin = a >= 0;
            int& count = toMin ? act.minInfCount : act.maxInfCount;
            if (lowerUnbounded)
                --count;
            else
                (toMin ? act.minActivity : act.maxActivity) += -lower * a;
            // With the counter at 0 the side is a real limit of the row again, or still is with a
            // new value, so the change is passed on.
            if (count == 0)
                update_activity(toMin ? ActivityChange::kMinActivity : ActivityChange::kMaxActivity, row, act);
        }
    }
    const bool upperUnbounded = f.test(ColFlag::kUpperInfinite, ColFlag::kUpperHuge);
    const double upper = d.upper_bounds[at(col)];
    if (upperUnbounded || upper != 0.0)
        update_activities_after_boundchange(col, BoundChange::kUpperBound, upper, 0.0, upperUnbounded, false);
}

// Uses equation `row` to take `col` out of the objective, then closes the column at 0 and queues
// it in m_deleted_cols. The order matters: the postsolve record and oldObjective are taken before
// substituteVarInObj changes the objective, and the activities are corrected while the old bounds
// are still in place.
void ProblemUpdate::apply_objective_substitution(int col, int row, bool singletonImplied, ArgumentType type) {
    VariableDomains& d = m_problem.domains;
    ColFlags& f = d.flags[at(col)];
    f.set(ColFlag::kSubstitutedCol);
    const double oldObjective = m_problem.objective[at(col)];
    m_postsolve.storeSubstitution(col, row, m_problem);
    m_problem.substituteVarInObj(m_num, col, row);
    const auto& origCols = m_postsolve.original_col_mapping;
    if (singletonImplied)
        m_certificate->substitute_col_singleton_implied(col, row, oldObjective, m_problem, origCols);
    else
        m_certificate->substitute(col, row, oldObjective, m_problem, origCols, type);
    remove_col_from_activities(col);
    // With both flags cleared and both bounds 0 the column adds nothing to any activity, which
    // matches what remove_col_from_activities has just left behind.
    f.unset(ColFlag::kLowerInfinite, ColFlag::kLowerHuge, ColFlag::kUpperInfinite, ColFlag::kUpperHuge);
    d.lower_bounds[at(col)] = 0.0;
    d.upper_bounds[at(col)] = 0.0;
    m_deleted_cols.push_back(col);
    const SparseVectorView r = m_problem.matrix.getRowCoefficients(row);
    // The substitution spreads the objective coefficient over the columns of the row, so later
    // transactions that lock one of them must fail.
    for (int k = 0; k < r.length; ++k) setColState(r.indices[k], kChanged);
    ++m_statistics.deleted_cols;
    if (f.test(ColFlag::kIntegerCol))
        --m_problem.integer_count;
    else
        --m_problem.continuous_count;
}

// Replaces x_col by factor * x_k + offset. If one of the two is already fixed, the other is fixed
// through the same equation; if one was substituted, nothing is left to do. Otherwise the domain
// of `col` is first carried over to `k`, and then the column is aggregated out of the matrix.
TsxResult ProblemUpdate::apply_col_replace(int col, double factor, int k, double offset) {
    VariableDomains& d = m_problem.domains;
    ColFlags& fc = d.flags[at(col)];
    const ColFlags fk = d.flags[at(k)];
    const double lc = d.lower_bounds[at(col)];
    const double uc = d.upper_bounds[at(col)];
    if (fc.test(ColFlag::kFixedCol) || fk.test(ColFlag::kFixedCol)) {
        PresolveStatus s = PresolveStatus::unchanged;
        if (!fc.test(ColFlag::kInactive))
            s = fixCol(col, factor * d.lower_bounds[at(k)] + offset, ArgumentType::kPrimal);
        else if (!fk.test(ColFlag::kInactive) && std::fabs(factor) > m_num.epsilon)
            s = fixCol(k, (lc - offset) / factor, ArgumentType::kPrimal);
        return is_infeasible(s) ? TsxResult::kInfeasible : TsxResult::kApplied;
    }
    if (fc.test(ColFlag::kSubstitutedCol) || fk.test(ColFlag::kSubstitutedCol)) return TsxResult::kApplied;

    // Dividing by a negative factor reverses the order, so the other end of the domain gives the
    // limit. Factor 2, offset 1 and lc 3 give 1; factor -2, offset 1 and uc 9 give -4.
    const double impliedLower = ((factor > 0 ? lc : uc) - offset) / factor;
    PresolveStatus s = PresolveStatus::unchanged;
    if (impliedLower > d.lower_bounds[at(k)]) {
        s = changeLB(k, impliedLower, ArgumentType::kPrimal);
    } else {
        const double impliedUpper = ((factor > 0 ? uc : lc) - offset) / factor;
        if (impliedUpper < d.upper_bounds[at(k)]) s = changeUB(k, impliedUpper, ArgumentType::kPrimal);
    }
    if (is_infeasible(s)) return TsxResult::kInfeasible;

    // Writes the replacement as the equation x_col - factor * x_k = offset, with the smaller index
    // first to keep the ascending order of matrix rows. The view points into these local arrays,
    // so it must not outlive the function.
    const bool colFirst = col < k;
    const int eqIndices[2] = {colFirst ? col : k, colFirst ? k : col};
    const double eqValues[2] = {colFirst ? 1.0 : -factor, colFirst ? -factor : 1.0};
    const SparseVectorView equality{eqValues, eqIndices, 2};
    const int maxFillin = plps_param::get_int(plps_param::max_fillin_per_substitut);
    const int maxShift = plps_param::get_int(plps_param::max_shift_per_row);
    // Too much fill-in or shifting does not make this a conflict: the columns stay as they are,
    // and a bound change already made on `k` remains valid without the substitution.
    if (!m_problem.matrix.checkAggregationSparsityCondition(col, equality, maxFillin, maxShift, m_int_scratch))
        return TsxResult::kApplied;

    fc.set(ColFlag::kSubstitutedCol);
    if (fc.test(ColFlag::kIntegerCol))
        --m_problem.integer_count;
    else
        --m_problem.continuous_count;
    const SparseVectorView column = m_problem.matrix.getColumnCoefficients(col);
    // The length is saved and the rows are marked while the column still has its entries;
    // aggregate works on this same matrix.
    const int n = column.length;
    for (int e = 0; e < n; ++e) setRowState(column.indices[e], kChanged);
    m_postsolve.storeSubstitution(col, equality, offset);
    double& c = m_problem.objective[at(col)];
    const double oldObjective = c;
    if (c != 0.0) {
        double& ck = m_problem.objective[at(k)];
        // With c = 3, factor 2 and offset 1, the objective of `k` grows by 6 and the constant by
        // 3. A result within epsilon of 0 is set to exactly 0, so that tests against 0.0 recognise
        // the cancellation.
        ck += c * factor;
        if (std::fabs(ck) <= m_num.epsilon) ck = 0.0;
        m_problem.offset += c * offset;
        c = 0.0;
    }
    m_certificate->substitute(col, equality, offset, oldObjective, m_problem, m_problem.col_names,
                              m_postsolve.original_col_mapping);
    m_problem.matrix.aggregate(m_num, col, equality, offset, d, m_int_scratch, m_real_scratch, m_triplet_scratch,
                               m_changed_activities, m_problem.activities, m_singleton_rows, m_singleton_cols,
                               m_empty_cols, m_statistics.step);
    setColState(col, kChanged);
    setColState(k, kChanged);
    // The counters take the full extent, two sides and two entries for each of the n rows, without
    // looking at which of them really changed.
    if (offset != 0.0) m_statistics.changed_sides += 2 * n;
    m_statistics.changed_coeffs += 2 * n;
    ++m_statistics.deleted_cols;
    return TsxResult::kApplied;
}

// Uses equality row `row` to eliminate `col` from the objective and from its other rows, which
// uses up the row as well. The left side serves as the right-hand side of the equation, so both
// sides must be equal. The refusals for sparsity and for the certificate come before the first
// change to the problem.
TsxResult ProblemUpdate::apply_aggregate_free(int col, int row, ArgumentType type) {
    ConstraintMatrix& m = m_problem.matrix;
    VariableDomains& d = m_problem.domains;
    const SparseVectorView equation = m.getRowCoefficients(row);
    // A single entry leaves nothing to substitute with and just determines the column: 4x = 8
    // fixes x at 2.
    if (equation.length == 1)
        return is_infeasible(fixCol(col, m.leftSides[at(row)] / equation.values[0], ArgumentType::kPrimal))
                   ? TsxResult::kInfeasible
                   : TsxResult::kApplied;
    const int maxFillin = plps_param::get_int(plps_param::max_fillin_per_substitut);
    const int maxShift = plps_param::get_int(plps_param::max_shift_per_row);
    const bool veripb = plps_param::get_bool(plps_param::verify_veripb);
    if (!m.checkAggregationSparsityCondition(col, equation, maxFillin, maxShift, m_int_scratch))
        return TsxResult::kConflict;
    if (veripb) {
        const int* pos = std::lower_bound(equation.indices, equation.indices + equation.length, col);
        const double a =
            pos != equation.indices + equation.length && *pos == col ? equation.values[pos - equation.indices] : 0.0;
        // With VeriPB verification on, the objective coefficient must be an integer multiple of
        // the column's coefficient in the equation, within epsilon. Objective 6 over coefficient 2
        // gives 3 and passes; 3 over 2 gives 1.5 and is refused.
        const double q = m_problem.objective[at(col)] / a;
        if (std::fabs(q - std::floor(q + 0.5)) > m_num.epsilon) return TsxResult::kConflict;
    }
    // Stored while the equation and the objective are still in their old form.
    m_postsolve.storeSubstitution(col, row, m_problem);
    ColFlags& f = d.flags[at(col)];
    f.set(ColFlag::kSubstitutedCol);
    const double oldObjective = m_problem.objective[at(col)];
    m_problem.substituteVarInObj(m_num, col, row);
    m_certificate->substitute(col, row, oldObjective, m_problem, m_postsolve.original_col_mapping, type);
    const SparseVectorView column = m.getColumnCoefficients(col);
    const int n = column.length;
    // Both lengths and the side are copied out before aggregate, because the statistics below
    // still need them after the matrix has changed.
    const int entries = equation.length;
    for (int e = 0; e < n; ++e) setRowState(column.indices[e], kChanged);
    for (int e = 0; e < entries; ++e) setColState(equation.indices[e], kChanged);
    const double rhs = m.leftSides[at(row)];
    m.aggregate(m_num, col, m.getRowCoefficients(row), rhs, d, m_int_scratch, m_real_scratch, m_triplet_scratch,
                m_changed_activities, m_problem.activities, m_singleton_rows, m_singleton_cols, m_empty_cols,
                m_statistics.step);
    m_statistics.changed_coeffs += entries * n;
    ++m_statistics.deleted_cols;
    ++m_statistics.deleted_rows;
    if (rhs != 0.0) m_statistics.changed_sides += 2 * n;
    if (f.test(ColFlag::kIntegerCol))
        --m_problem.integer_count;
    else
        --m_problem.continuous_count;
    return TsxResult::kApplied;
}

// Sets one side of a row to the finite value `v`. `lhs` selects the side, and `parallel` says that
// the value comes from a parallel row, which changes the postsolve and certificate records and
// when they are written: before the new side is stored for an ordinary change, after it for a
// parallel one.
TsxResult ProblemUpdate::set_row_side(int row, double v, bool lhs, bool parallel, int sourceRow, ArgumentType type) {
    ConstraintMatrix& m = m_problem.matrix;
    RowFlags& f = m.rowFlagList[at(row)];
    double& side = lhs ? m.leftSides[at(row)] : m.rightSides[at(row)];
    const double other = lhs ? m.rightSides[at(row)] : m.leftSides[at(row)];
    const RowFlag sideInf = lhs ? RowFlag::kLhsInfinite : RowFlag::kRhsInfinite;
    const RowFlag otherInf = lhs ? RowFlag::kRhsInfinite : RowFlag::kLhsInfinite;
    setRowState(row, kBoundsChanged);
    const bool wasInfinite = f.test(sideInf);
    if (!parallel && wasInfinite) {
        // The row now locks its columns in one more direction.
        const SparseVectorView r = m.getRowCoefficients(row);
        for (int k = 0; k < r.length; ++k) setColState(r.indices[k], kChanged);
    }
    if (!f.test(otherInf)) {
        // The difference is positive when the sides would cross: a new left side 5 against a right
        // side 4 makes the row infeasible, while a crossing within feastol is accepted.
        const double diff = lhs ? m_num.scaled_difference(v, other) : m_num.scaled_difference(other, v);
        if (diff > m_num.feastol) return TsxResult::kInfeasible;
    }
    const auto& origCols = m_postsolve.original_col_mapping;
    if (!parallel) {
        // Hands over the old side and whether it was infinite, so it has to come before the
        // assignment below.
        m_postsolve.storeRowBoundChange(lhs, row, v, false, side, wasInfinite);
        if (lhs)
            m_certificate->change_lhs(row, v, m.getRowCoefficients(row), m_problem.col_names, origCols, type);
        else
            m_certificate->change_rhs(row, v, m.getRowCoefficients(row), m_problem.col_names, origCols, type);
    }
    // A value within epsilon of the other side takes that side's exact number. The exact
    // comparison that sets kEquality would otherwise miss nearly equal sides.
    side = !f.test(otherInf) && std::fabs(v - other) <= m_num.epsilon ? other : v;
    f.unset(sideInf);
    if (!f.test(RowFlag::kLhsInfinite, RowFlag::kRhsInfinite) && m.leftSides[at(row)] == m.rightSides[at(row)])
        f.set(RowFlag::kEquality);
    else
        f.unset(RowFlag::kEquality);
    if (parallel) {
        m_postsolve.storeRowBoundChangeForcedByRow(lhs, row, v, false);
        if (lhs)
            m_certificate->change_lhs_parallel_row(row, v, sourceRow, m_problem);
        else
            m_certificate->change_rhs_parallel_row(row, v, sourceRow, m_problem, origCols);
    }
    ++m_statistics.changed_sides;
    return TsxResult::kApplied;
}

// Takes `it` by reference because a sparsification consumes the records that follow it. The other
// cases handle a single record and leave `it` where it is.
TsxResult ProblemUpdate::apply_row_record(const Reduction*& it, const Reduction* first, const Reduction* last,
                                          ArgumentType type) {
    ConstraintMatrix& m = m_problem.matrix;
    const int row = it->row;
    RowFlags& f = m.rowFlagList[at(row)];
    switch (it->col) {
        case kRowRedundant:
            // Several transactions may find the same row redundant; just the first one marks it.
            if (!f.test(RowFlag::kRedundantRow)) {
                setRowState(row, kBoundsChanged);
                markRowRedundant(row, type);
            }
            break;
        case kRowLhs: return set_row_side(row, it->value, true, false, -1, type);
        case kRowRhs: return set_row_side(row, it->value, false, false, -1, type);
        case kRowLhsParallel:
        case kRowRhsParallel: {
            // The row that forces the side is named by the record just before this one; -1 stands
            // for none when the transaction starts here.
            const int source = it != first ? it[-1].row : -1;
            return set_row_side(row, it->value, it->col == kRowLhsParallel, true, source, type);
        }
        case kRowLhsInfinite:
        case kRowRhsInfinite: {
            const bool lhs = it->col == kRowLhsInfinite;
            const RowFlag sideInf = lhs ? RowFlag::kLhsInfinite : RowFlag::kRhsInfinite;
            if (f.test(sideInf)) break;
            setRowState(row, kBoundsChanged);
            m_postsolve.storeRowBoundChange(lhs, row, 0.0, true, 0.0, false);
            f.set(sideInf);
            // A row with an infinite side can't be an equality, so the flag goes together with the
            // side.
            f.unset(RowFlag::kEquality);
            if (lhs)
                m_certificate->change_lhs_inf(row);
            else
                m_certificate->change_rhs_inf(row);
            ++m_statistics.changed_sides;
            break;
        }
        case kRowBoundChangeCause: {
            const int kept = static_cast<int>(it->value);
            // Parallel rows have entries in the same columns, so the first entries suffice for the
            // ratio: 6 in the kept row and 2 in this one give 3.
            const double ratio = m.getRowCoefficients(kept).values[0] / m.getRowCoefficients(row).values[0];
            m_postsolve.storeReasonForRowBoundChangeForcedByRow(kept, row, ratio);
            break;
        }
        case kRowReason:
            m_certificate->log_forcing_row(row);
            // Saves the row with its sides and flags as they stand at this point of the
            // transaction, so the record must come before those that alter the row.
            m_postsolve.storeSavedRow(row, m.getRowCoefficients(row), m.leftSides[at(row)], m.rightSides[at(row)], f);
            break;
        case kRowGcd: m_certificate->store_gcd(row, it->value); break;
        case kRowImpliedBounds: m_certificate->store_implied_bound(row, it->value); break;
        case kRowParallelRemaining: m_certificate->store_parallel_row(row); break;
        case kRowSparsify: return apply_sparsify(it, last);
        default: break;  // locks and payloads change nothing
    }
    return TsxResult::kApplied;
}

// The head record names the equation row and, in `value`, the number of targets; each following
// record holds a target row and its scale. On return `it` stands on the last record consumed, so
// that the loop in applyTransaction steps to the next operation.
TsxResult ProblemUpdate::apply_sparsify(const Reduction*& it, const Reduction* last) {
    ConstraintMatrix& m = m_problem.matrix;
    const int eqRow = it->row;
    const int n = static_cast<int>(it->value);
    const double eqRhs = m.rightSides[at(eqRow)];
    int total = 0;
    int changedTargets = 0;
    for (int p = 0; p < n && it + 1 != last; ++p) {
        ++it;
        const int target = it->row;
        const double scale = it->value;
        const int gain = m.sparsify(m_num, eqRow, scale, target, m_int_scratch, m_real_scratch, m_problem.domains,
                                    m_changed_activities, m_problem.activities, m_singleton_rows, m_singleton_cols,
                                    m_empty_cols, m_statistics.step);
        // A gain of 0 is treated as a target left alone: no state, certificate, postsolve record
        // or counter is touched for it.
        if (gain == 0) continue;
        total += gain;
        ++changedTargets;
        setRowState(target, kChanged);
        m_certificate->sparsify(eqRow, target, scale, m_problem);
        m_postsolve.storeSparsify(eqRow, target, scale);
        // Adding a multiple of an equation with right side 0 moves no side. Otherwise the finite
        // sides of the target count as changed: 2 for a ranged row or an equality, 1 for a
        // one-sided row.
        if (eqRhs != 0.0) {
            const RowFlags tf = m.rowFlagList[at(target)];
            m_statistics.changed_sides +=
                (tf.test(RowFlag::kLhsInfinite) ? 0 : 1) + (tf.test(RowFlag::kRhsInfinite) ? 0 : 1);
        }
    }
    if (total != 0) {
        const SparseVectorView r = m.getRowCoefficients(eqRow);
        m_statistics.changed_coeffs += changedTargets * r.length;
        // The equation's columns are marked once after the loop, and just when at least one target
        // has changed.
        for (int k = 0; k < r.length; ++k) setColState(r.indices[k], kChanged);
    }
    return TsxResult::kApplied;
}

// An entry that exists is not written here but collected in m_coefficient_buffer, so the matrix
// still shows its old value. A nonzero value at an empty position goes in directly through
// change_coefficient, and a zero there needs no matrix change.
TsxResult ProblemUpdate::apply_entry_record(const Reduction* it, const Reduction* last, ArgumentType type) {
    ConstraintMatrix& m = m_problem.matrix;
    const int row = it->row;
    const int col = it->col;
    const double v = it->value;
    setRowState(row, kChanged);
    setColState(col, kChanged);
    m_postsolve.storeCoefficientChange(row, col, v);
    if (row_has_column(m.getRowCoefficients(row), col)) {
        m_coefficient_buffer.addEntry(row, col, v);
    } else if (v != 0.0) {
        if (!m.change_coefficient(m_num, row, col, v, m_problem.domains, m_int_scratch, m_real_scratch,
                                  m_changed_activities, m_problem.activities, m_statistics.step))
            return TsxResult::kConflict;
    }
    ++m_statistics.changed_entries;
    // Tells the certificate whether the next record is another matrix entry, so that it can take a
    // run of entry changes as a whole.
    const bool more = it + 1 != last && it[1].row >= 0 && it[1].col >= 0;
    // For a buffered entry the row passed here still has the old coefficient, which is why the new
    // value goes along separately.
    m_certificate->change_matrix_entry(row, col, v, m.getRowCoefficients(row), m.rowFlagList[at(row)],
                                       m.leftSides[at(row)], m.rightSides[at(row)], m_problem.col_names,
                                       m_postsolve.original_col_mapping, more, type);
    return TsxResult::kApplied;
}

// Orders two columns: the shorter one comes first, at equal length one with a zero objective
// coefficient, and after that the random permutation decides. Lengths 3 and 5 give true whatever
// the objective. A column compared with itself gives false, as a sort comparator requires.
bool ProblemUpdate::check_sparsification_condition_on_substitution(int colA, int colB) const {
    const int lenA = m_problem.matrix.colLengths[at(colA)];
    const int lenB = m_problem.matrix.colLengths[at(colB)];
    if (lenA != lenB) return lenA < lenB;
    const bool zeroA = m_problem.objective[at(colA)] == 0.0;
    const bool zeroB = m_problem.objective[at(colB)] == 0.0;
    if (zeroA != zeroB) return zeroA;
    return m_random_col_perm[at(colA)] < m_random_col_perm[at(colB)];
}

}  // namespace plps
