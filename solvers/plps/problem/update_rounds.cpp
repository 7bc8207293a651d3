// The problem update's work between rounds: trivial presolve, singleton rows,
// fixed and empty columns, rows judged by their activities, tiny
// coefficients, the flush of buffered changes and compression.
#include <algorithm>
#include <cmath>

#include <tbb/parallel_invoke.h>

#include "core/base/integer_bounds.h"
#include "solvers/plps/problem/plps_param.h"
#include "solvers/plps/problem/problem_update.h"

namespace plps {
namespace {

// Drops every index that maps to -1 and renumbers the rest, keeping order.
void map_list(std::vector<int>& list, const std::vector<int>& map, bool full) {
    // The list is rewritten in place: kept is at most the read position, so no entry is
    // overwritten before it has been read. With map {0, -1, -1, 1} the list {0, 2, 3} becomes {0,
    // 1}. Entries must be valid old indices, since they address the map directly.
    std::size_t kept = 0;
    for (int v : list)
        if (map[at(v)] != -1) list[kept++] = map[at(v)];
    list.resize(kept);
    if (full) list.shrink_to_fit();
}

}  // namespace

// Runs the column pass, then the row pass, then carries out the deletions both have marked, and
// stops at the first status that ends presolving. Locks are refreshed first because apply_dualfix
// reads them; with mode 0 it returns before it looks at them, so the work is saved.
PresolveStatus ProblemUpdate::trivialPresolve() {
    if (plps_param::get_int(plps_param::dual_reduct_mode) != 0) m_problem.recomputeLocks();
    PresolveStatus status = trivialColumnPresolve();
    if (ends_presolve(status)) return status;
    // Activities are sums over the column bounds, so they are computed after the column pass has
    // rounded and fixed bounds and before the row pass judges rows by them.
    m_problem.recomputeAllActivities();
    status = trivialRowPresolve();
    if (ends_presolve(status)) return status;
    // Must come before the deletion: it reads the entries of the fixed columns to move their
    // contribution into the row sides and the offset.
    removeFixedCols();
    m_problem.matrix.deleteRowsAndCols(m_deleted_rows, m_deleted_cols, m_problem.activities, m_singleton_rows,
                                       m_singleton_cols, m_empty_cols);
    // An entry may be out of date by the time it is reached; removeSingletonRow tests the length
    // and the redundant flag again and leaves such a row alone.
    for (std::size_t k = 0; k < m_singleton_rows.size(); ++k)
        if (removeSingletonRow(m_singleton_rows[k]) == PresolveStatus::infeasible) return PresolveStatus::infeasible;
    m_singleton_rows.clear();
    // The deletion and the singleton rows can change column lengths, so columns that no longer
    // have exactly one entry leave the list.
    std::erase_if(m_singleton_cols, [&](int c) { return m_problem.matrix.colLengths[at(c)] != 1; });
    const PresolveStatus checked = checkChangedActivities();
    if (checked == PresolveStatus::infeasible) return checked;
    status = flush(true);
    if (ends_presolve(status)) return status;
    reset_states();
    // Compression renumbers rows and columns, so it waits until the flush has worked off the
    // pending singleton rows, fixed columns and empty columns under their old indices.
    compress_if_sparse();
    return checked;
}

// Takes each active column through rounding, the test for crossed or equal bounds and the dual
// fixing; what survives is listed by length as singleton or empty. The lists are rebuilt from
// nothing here. A bound that is merely rounded is counted in the statistics but does not make the
// result reduced.
PresolveStatus ProblemUpdate::trivialColumnPresolve() {
    m_singleton_cols.clear();
    m_empty_cols.clear();
    m_first_new_singleton_col = 0;
    VariableDomains& d = m_problem.domains;
    PresolveStatus result = PresolveStatus::unchanged;
    for (int col = 0; col < m_problem.getNCols(); ++col) {
        ColFlags& f = d.flags[at(col)];
        if (f.test(ColFlag::kInactive)) continue;
        double& lb = d.lower_bounds[at(col)];
        double& ub = d.upper_bounds[at(col)];
        if (f.test(ColFlag::kIntegerCol)) {
            // A bound within the feasibility tolerance of an integer is
            // that integer, as every solver reads it; any other rounds inward.
            if (const double rounded = zb::integer_lower_bound(lb, m_num.feastol);
                !f.test(ColFlag::kLowerInfinite) && lb != rounded) {
                lb = rounded;
                ++m_statistics.changed_bounds;
            }
            if (const double rounded = zb::integer_upper_bound(ub, m_num.feastol);
                !f.test(ColFlag::kUpperInfinite) && ub != rounded) {
                ub = rounded;
                ++m_statistics.changed_bounds;
            }
        }
        if (!f.test(ColFlag::kLowerInfinite) && std::fabs(lb) >= m_num.hugeval) f.set(ColFlag::kLowerHuge);
        if (!f.test(ColFlag::kUpperInfinite) && std::fabs(ub) >= m_num.hugeval) f.set(ColFlag::kUpperHuge);
        if (!f.test(ColFlag::kLowerInfinite, ColFlag::kUpperInfinite)) {
            // Rounding inward can cross the bounds: an integer column in [0.4, 0.6] has become [1,
            // 0] by now and has no value left. The comparison needs both bounds finite, because
            // the stored value behind an infinite flag means nothing.
            if (lb > ub) return PresolveStatus::infeasible;
            if (lb == ub) {
                markColFixed(col);
                result = PresolveStatus::reduced;
                continue;
            }
        }
        // A column fixed here skips the lists below, as does one fixed by equal bounds: both are
        // already marked for deletion.
        const PresolveStatus dual = apply_dualfix(col);
        if (dual == PresolveStatus::reduced) {
            result = PresolveStatus::reduced;
            continue;
        }
        if (dual == PresolveStatus::unbounded_or_infeasible) return dual;
        const int length = m_problem.matrix.colLengths[at(col)];
        if (length == 1)
            m_singleton_cols.push_back(col);
        else if (length == 0)
            m_empty_cols.push_back(col);
    }
    return result;
}

// Fixes a column at a bound when moving there can break no row and cannot raise the minimised
// objective. Mode 2 tries every column, mode 1 those with a cost. With a nonzero cost every
// optimum has the column at that bound, while with cost 0 the fixing may cut off other optima of
// equal value.
PresolveStatus ProblemUpdate::apply_dualfix(int col) {
    const int mode = plps_param::get_int(plps_param::dual_reduct_mode);
    const double c = m_problem.objective[at(col)];
    if (!(mode == 2 || (mode == 1 && c != 0.0))) return PresolveStatus::unchanged;
    if (m_problem.locks.empty()) return PresolveStatus::unchanged;
    const ColFlags f = m_problem.domains.flags[at(col)];
    const Locks& locks = m_problem.locks[at(col)];
    // No row objects to a smaller value and the cost does not reward a larger one. With c = 2 and
    // bounds [1, 8] the column is fixed at 1. If there is no lower bound, a positive cost lets the
    // objective fall without limit, provided the rest is feasible. A zero cost goes on to the
    // upper bound.
    if (locks.downLocks == 0 && c >= 0) {
        if (!f.test(ColFlag::kLowerInfinite)) return dual_fix_at(col, true);
        if (c > 0) return PresolveStatus::unbounded_or_infeasible;
    }
    // What passes has c <= 0 and no up lock, the mirror image of the case above. A free direction
    // with c = 0 gains nothing, so a column without an upper bound is then left as it is.
    if (locks.upLocks != 0 || c > 0) return PresolveStatus::unchanged;
    if (f.test(ColFlag::kUpperInfinite))
        return c != 0 ? PresolveStatus::unbounded_or_infeasible : PresolveStatus::unchanged;
    return dual_fix_at(col, false);
}

// Fixes a column at its lower (atLower) or upper bound by moving the other
// bound there.
PresolveStatus ProblemUpdate::dual_fix_at(int col, bool atLower) {
    VariableDomains& d = m_problem.domains;
    ColFlags& f = d.flags[at(col)];
    const double value = atLower ? d.lower_bounds[at(col)] : d.upper_bounds[at(col)];
    double& moved = atLower ? d.upper_bounds[at(col)] : d.lower_bounds[at(col)];
    const ColFlag movedInf = atLower ? ColFlag::kUpperInfinite : ColFlag::kLowerInfinite;
    const ColFlag movedHuge = atLower ? ColFlag::kUpperHuge : ColFlag::kLowerHuge;
    const bool valueHuge = f.test(atLower ? ColFlag::kLowerHuge : ColFlag::kUpperHuge);
    const auto& origCols = m_postsolve.original_col_mapping;
    // The postsolve record and the certificate take the old state, so both calls precede the
    // assignment: moved is a reference into the domain and still holds the old bound here. The
    // first argument says whether the lower bound changes, hence !atLower.
    m_postsolve.storeVarBoundChange(!atLower, col, moved, f.test(movedInf), value);
    if (atLower)
        m_certificate->change_upper_bound(value, col, m_problem, origCols, m_coefficient_buffer, ArgumentType::kDual);
    else
        m_certificate->change_lower_bound(value, col, m_problem, origCols, m_coefficient_buffer, ArgumentType::kDual);
    moved = value;
    // The moved bound is now finite and equal to value, so it loses its own infinite and huge
    // flags and takes over the huge flag of the bound it was moved to.
    f.unset(movedInf, movedHuge);
    if (valueHuge) f.set(movedHuge);
    ++m_statistics.changed_bounds;
    markColFixed(col);
    return PresolveStatus::reduced;
}

void ProblemUpdate::drop_side_as_redundant(int row, bool lhs) {
    ConstraintMatrix& m = m_problem.matrix;
    RowFlags& f = m.rowFlagList[at(row)];
    const RowFlag side = lhs ? RowFlag::kLhsInfinite : RowFlag::kRhsInfinite;
    // Has to run before the flag is set below, because its last argument is the flag's old state.
    // The number in the side array is not touched; the flag alone makes the side infinite.
    m_postsolve.storeRowBoundChange(lhs, row, 0.0, true, 0.0, f.test(side));
    if (lhs)
        m_certificate->change_lhs_inf(row);
    else
        m_certificate->change_rhs_inf(row);
    f.set(side);
    // An equality needs two finite sides. Left set, the flag would make removeSingletonRow fix a
    // column from a row that now bounds it on one side.
    f.unset(RowFlag::kEquality);
}

// Handles a row by its length: one entry becomes a column bound, none is tested against zero, more
// are judged by activity. Length -1 marks a row that has already gone, and it matches none of the
// branches.
PresolveStatus ProblemUpdate::trivialRowPresolve() {
    ConstraintMatrix& m = m_problem.matrix;
    PresolveStatus result = PresolveStatus::unchanged;
    // Without absolute feasibility a side is measured relative to its size, but not below 1: 0.5
    // stays 0.5 and -4 becomes -1, so small sides are still compared absolutely.
    const auto scaled = [&](double x) { return m_num.use_abs_feasibility ? x : x / std::max(std::fabs(x), 1.0); };
    for (int row = 0; row < m_problem.getNRows(); ++row) {
        RowFlags& f = m.rowFlagList[at(row)];
        const double lhs = m.leftSides[at(row)];
        const double rhs = m.rightSides[at(row)];
        const int length = m.rowLengths[at(row)];
        if (length == 1) {
            const PresolveStatus s = removeSingletonRow(row);
            if (s == PresolveStatus::infeasible) return s;
            result = std::max(result, s);
        } else if (length == 0) {
            // A row without entries has the value 0, so it fails with a left side above the
            // tolerance or a right side below its negative: 0 >= 1 is infeasible, 0 <= 3 is
            // redundant.
            if ((!f.test(RowFlag::kLhsInfinite) && scaled(lhs) > m_num.feastol) ||
                (!f.test(RowFlag::kRhsInfinite) && scaled(rhs) < -m_num.feastol)) {
                m_certificate->infeasible();
                return PresolveStatus::infeasible;
            }
            f.set(RowFlag::kRedundantRow);
            m.rowLengths[at(row)] = -1;
            m_postsolve.storeRedundantRow(row);
            result = PresolveStatus::reduced;
        } else if (length > 1) {
            const RowActivityStatus verdict =
                m_problem.activities[at(row)].checkStatus(m_num, f, lhs, rhs, max_abs_value(m.getRowCoefficients(row)));
            if (verdict == RowActivityStatus::kActInfeasible) {
                m_certificate->infeasible();
                return PresolveStatus::infeasible;
            }
            if (act_on_verdict(row, verdict)) result = PresolveStatus::reduced;
            // Two finite sides with the same value make an equality. This is limited to undecided
            // rows because act_on_verdict may just have dropped a side of the others, while lhs
            // and rhs are copies from before.
            if (verdict == RowActivityStatus::kActUndecided &&
                !f.test(RowFlag::kLhsInfinite, RowFlag::kRhsInfinite, RowFlag::kEquality) && lhs == rhs)
                f.set(RowFlag::kEquality);
            if (verdict != RowActivityStatus::kActRedundant) cleanupSmallCoefficients(row);
        }
    }
    // The small coefficients were only buffered during the loop, so the rows kept their entries
    // and lengths while they were walked. They are taken out here in one go.
    if (!m_coefficient_buffer.empty()) flushChangedCoeffs();
    return result;
}

// Turns a row a * x with one entry into bounds on x and then drops the row. 2x <= 6 gives x <= 3,
// and -2x <= 6 gives x >= -3. The guard makes a repeated call for the same row harmless.
PresolveStatus ProblemUpdate::removeSingletonRow(int row) {
    ConstraintMatrix& m = m_problem.matrix;
    RowFlags& f = m.rowFlagList[at(row)];
    if (m.rowLengths[at(row)] != 1 || f.test(RowFlag::kRedundantRow)) return PresolveStatus::unchanged;
    const SparseVectorView view = m.getRowCoefficients(row);
    const double a = view.values[0];
    const int col = view.indices[0];
    const double lhs = m.leftSides[at(row)];
    const double rhs = m.rightSides[at(row)];
    const bool lhsInf = f.test(RowFlag::kLhsInfinite);
    const bool rhsInf = f.test(RowFlag::kRhsInfinite);
    const double eps = m_num.epsilon;
    // A coefficient this small makes the row read as 0, and dividing by it would give a useless
    // bound. The row holds when its finite sides admit 0 within eps, otherwise the problem is
    // infeasible.
    if (std::fabs(a) <= eps) {
        if ((rhsInf || rhs >= -eps) && (lhsInf || lhs <= eps)) {
            markRowRedundant(row, ArgumentType::kPrimal);
            return PresolveStatus::unchanged;
        }
        m_certificate->infeasible();
        markRowRedundant(row, ArgumentType::kPrimal);
        return PresolveStatus::infeasible;
    }
    // A side within eps of zero gives exactly 0.0. This keeps a tiny side from being blown up by a
    // small a, and avoids the -0.0 that 0 / -2 would yield.
    const auto bound = [&](double side) { return std::fabs(side) <= eps ? 0.0 : side / a; };
    // The row is saved ahead of each bound change it causes, while its entry, sides and flags are
    // still those the bound is derived from. A ranged row is therefore saved twice.
    const auto save = [&] { m_postsolve.storeSavedRow(row, view, lhs, rhs, f); };
    PresolveStatus result = PresolveStatus::unchanged;
    if (f.test(RowFlag::kEquality)) {
        save();
        result = fixCol(col, bound(rhs), ArgumentType::kPrimal);
    } else {
        // With a < 0 the left side bounds the column from above.
        const bool lhsGivesLower = a > 0;
        if (!lhsInf) {
            save();
            result = lhsGivesLower ? changeLB(col, bound(lhs), ArgumentType::kPrimal)
                                   : changeUB(col, bound(lhs), ArgumentType::kPrimal);
        }
        // The second side is skipped once the first has proved infeasibility. Further down, an
        // unchanged second side does not overwrite a change made by the first.
        if (!rhsInf && result != PresolveStatus::infeasible) {
            save();
            const PresolveStatus s = lhsGivesLower ? changeUB(col, bound(rhs), ArgumentType::kPrimal)
                                                   : changeLB(col, bound(rhs), ArgumentType::kPrimal);
            result = s == PresolveStatus::unchanged ? result : s;
        }
    }
    if (result != PresolveStatus::infeasible) {
        // The row may go now because the column bounds imply it; dropped earlier, its restriction
        // would be lost.
        markRowRedundant(row, ArgumentType::kPrimal);
        return result;
    }
    m_certificate->infeasible();
    markRowRedundant(row, ArgumentType::kPrimal);
    return PresolveStatus::infeasible;
}

// Substitutes the value of the fixed columns into the rows and the objective. For 2x + y <= 10
// with x fixed at 3 and y in [0, 5] the side becomes 4 and the activity range [6, 11] becomes [0,
// 5]. Substituted columns are left out, as they have no single value to insert.
void ProblemUpdate::removeFixedCols() {
    ConstraintMatrix& m = m_problem.matrix;
    VariableDomains& d = m_problem.domains;
    for (int col : m_deleted_cols) {
        const ColFlags f = d.flags[at(col)];
        if (!f.test(ColFlag::kFixedCol) || f.test(ColFlag::kSubstitutedCol) ||
            f.test(ColFlag::kLowerInfinite, ColFlag::kUpperInfinite))
            continue;
        const double v = d.lower_bounds[at(col)];
        const SparseVectorView column = m.getColumnCoefficients(col);
        // The record is given the objective, so it must be written before the cost is cleared
        // below.
        m_postsolve.storeFixedCol(col, v, column, m_problem.objective);
        if (v == 0.0) continue;
        double& c = m_problem.objective[at(col)];
        if (c != 0.0) {
            m_problem.offset += c * v;
            c = 0.0;
        }
        for (int k = 0; k < column.length; ++k) {
            const int row = column.indices[k];
            RowFlags& rf = m.rowFlagList[at(row)];
            // A redundant row is on its way out, so its sides and activity need no update.
            if (rf.test(RowFlag::kRedundantRow)) continue;
            const double shift = column.values[k] * v;
            if (!m_problem.activities.empty()) {
                RowActivity& act = m_problem.activities[at(row)];
                // Sides and activities move by the same amount, which keeps their distance, and so
                // the verdict on the row, as it was.
                act.minActivity -= shift;
                act.maxActivity -= shift;
            }
            m.shiftSides(row, -shift);
        }
    }
}

// A column in no row is held by its bounds and cost alone, so it goes to the bound its cost
// favours. Mode 1 passes over columns with zero cost, as apply_dualfix does. A handled column gets
// length -1, so a second entry in the list is skipped.
PresolveStatus ProblemUpdate::removeEmptyColumns() {
    const int mode = plps_param::get_int(plps_param::dual_reduct_mode);
    if (mode == 0 || m_empty_cols.empty()) return PresolveStatus::unchanged;
    VariableDomains& d = m_problem.domains;
    const double eps = m_num.epsilon;
    const auto& origCols = m_postsolve.original_col_mapping;
    for (std::size_t k = 0; k < m_empty_cols.size(); ++k) {
        const int col = m_empty_cols[k];
        if (m_problem.matrix.colLengths[at(col)] != 0) continue;
        const double c = m_problem.objective[at(col)];
        if (mode == 1 && std::fabs(c) <= eps) continue;
        ColFlags& f = d.flags[at(col)];
        if (!f.test(ColFlag::kInactive)) {
            const double lb = d.lower_bounds[at(col)];
            const double ub = d.upper_bounds[at(col)];
            const bool lbInf = f.test(ColFlag::kLowerInfinite);
            const bool ubInf = f.test(ColFlag::kUpperInfinite);
            double v = 0.0;
            // v is captured by reference, so record writes the value chosen further down, not the
            // 0.0 it has here.
            const auto record = [&](bool lower) {
                m_postsolve.storeVarBoundChange(lower, col, lower ? lb : ub, lower ? lbInf : ubInf, v);
                if (lower)
                    m_certificate->change_lower_bound(v, col, m_problem, origCols, m_coefficient_buffer,
                                                      ArgumentType::kDual);
                else
                    m_certificate->change_upper_bound(v, col, m_problem, origCols, m_coefficient_buffer,
                                                      ArgumentType::kDual);
            };
            // With no cost the value nearest to 0 within the bounds is taken: [2, 5] gives 2, [-7,
            // -3] gives -3 and [-1, 4] gives 0. A bound is recorded as changed when it is infinite
            // or differs from that value.
            if (std::fabs(c) <= eps) {
                if (!ubInf && ub < -eps)
                    v = ub;
                else if (!lbInf && lb > eps)
                    v = lb;
                if (lbInf || std::fabs(lb - v) > eps) record(true);
                if (ubInf || std::fabs(ub - v) > eps) record(false);
            } else if (c > eps) {
                if (lbInf) {
                    // The columns before k are done and leave the list; column k, which stopped
                    // the pass, becomes its first entry.
                    m_empty_cols.erase(m_empty_cols.begin(), m_empty_cols.begin() + static_cast<std::ptrdiff_t>(k));
                    return PresolveStatus::unbounded_or_infeasible;
                }
                v = lb;
                record(false);
            } else {
                if (ubInf) {
                    m_empty_cols.erase(m_empty_cols.begin(), m_empty_cols.begin() + static_cast<std::ptrdiff_t>(k));
                    return PresolveStatus::unbounded_or_infeasible;
                }
                v = ub;
                record(true);
            }
            m_postsolve.storeFixedCol(col, v, SparseVectorView{}, m_problem.objective);
            if (c != 0.0) {
                m_problem.offset += c * v;
                m_problem.objective[at(col)] = 0.0;
            }
            f.set(ColFlag::kFixedCol);
            ++m_statistics.deleted_cols;
            if (f.test(ColFlag::kIntegerCol))
                --m_problem.integer_count;
            else
                --m_problem.continuous_count;
        }
        m_problem.matrix.colLengths[at(col)] = -1;
    }
    m_empty_cols.clear();
    return PresolveStatus::reduced;
}

// A redundant row leaves; a redundant side becomes infinite. True when the
// verdict changed the row.
bool ProblemUpdate::act_on_verdict(int row, RowActivityStatus verdict) {
    switch (verdict) {
        case RowActivityStatus::kActRedundant: markRowRedundant(row, ArgumentType::kPrimal); return true;
        case RowActivityStatus::kActLhsRedundant: drop_side_as_redundant(row, true); return true;
        case RowActivityStatus::kActRhsRedundant: drop_side_as_redundant(row, false); return true;
        default: return false;
    }
}

PresolveStatus ProblemUpdate::checkChangedActivities() {
    ConstraintMatrix& m = m_problem.matrix;
    PresolveStatus result = PresolveStatus::unchanged;
    for (int row : m_round_changed_activities) {
        RowFlags f = m.rowFlagList[at(row)];
        if (f.test(RowFlag::kRedundantRow)) continue;
        const RowActivityStatus verdict = m_problem.activities[at(row)].checkStatus(
            m_num, f, m.leftSides[at(row)], m.rightSides[at(row)], max_abs_value(m.getRowCoefficients(row)));
        if (verdict == RowActivityStatus::kActInfeasible) return PresolveStatus::infeasible;
        if (act_on_verdict(row, verdict)) result = PresolveStatus::reduced;
    }
    return result;
}

// Buffers zeros for entries too small to matter. Below min_abs_coeff an entry goes whatever its
// column's range; up to 1e-3 it goes if its largest effect w = |a| * (ub - lb) is negligible and
// the sum acc of such effects in the row stays within a tenth of feastol.
void ProblemUpdate::cleanupSmallCoefficients(int row) {
    ConstraintMatrix& m = m_problem.matrix;
    const VariableDomains& d = m_problem.domains;
    const SparseVectorView view = m.getRowCoefficients(row);
    RowFlags& rf = m.rowFlagList[at(row)];
    double acc = 0.0;
    const int n = view.length;
    for (int k = 0; k < n; ++k) {
        const int j = view.indices[k];
        const double a = view.values[k];
        const ColFlags f = d.flags[at(j)];
        // An infinite bound would make the effect of even a tiny coefficient unlimited.
        if (f.test(ColFlag::kInactive, ColFlag::kLowerInfinite, ColFlag::kUpperInfinite)) continue;
        if (std::fabs(a) < plps_param::get_double(plps_param::min_abs_coeff)) {
            m_coefficient_buffer.addEntry(row, j, 0.0);
        } else if (std::fabs(a) <= 1e-3) {
            const double lb = d.lower_bounds[at(j)];
            const double w = std::fabs(a) * (d.upper_bounds[at(j)] - lb);
            // With feastol 1e-6, four entries and a = 1e-9 on [3, 5], w is 2e-9 and w * n = 8e-9
            // is within 1e-8. The entry is then replaced by its value at the lower bound, which
            // shifts the sides by -3e-9.
            if (w * n <= 1e-2 * m_num.feastol && acc + w <= 0.1 * m_num.feastol) {
                m_coefficient_buffer.addEntry(row, j, 0.0);
                if (lb != 0.0) {
                    m_statistics.changed_sides +=
                        (rf.test(RowFlag::kLhsInfinite) ? 0 : 1) + (rf.test(RowFlag::kRhsInfinite) ? 0 : 1);
                    m.shiftSides(row, -lb * a);
                }
                acc += w;
            }
        }
    }
}

// Sets up the rows to look at next. At step 0 these are the rows with a side that the bounds do
// not already guarantee: x + y >= 1 on [0, 1] has minimum activity 0 and is listed. Later it is
// the rows noted during the last round.
void ProblemUpdate::clearChangeInfo() {
    if (m_statistics.step == 0) {
        const ConstraintMatrix& m = m_problem.matrix;
        const double eps = m_num.epsilon;
        m_changed_activities.clear();
        for (int row = 0; row < m_problem.getNRows(); ++row) {
            const RowFlags f = m.rowFlagList[at(row)];
            if (f.test(RowFlag::kRedundantRow)) continue;
            const RowActivity& a = m_problem.activities[at(row)];
            const bool lhsOpen =
                !f.test(RowFlag::kLhsInfinite) && (a.minInfCount > 0 || a.minActivity < m.leftSides[at(row)] - eps);
            const bool rhsOpen =
                !f.test(RowFlag::kRhsInfinite) && (a.maxInfCount > 0 || a.maxActivity > m.rightSides[at(row)] + eps);
            if (lhsOpen || rhsOpen) m_changed_activities.push_back(row);
        }
    } else {
        m_changed_activities.swap(m_round_changed_activities);
    }
    m_round_changed_activities.clear();
    // Singleton columns from this position on count as new in the coming round.
    m_first_new_singleton_col = static_cast<int>(m_singleton_cols.size());
}

void ProblemUpdate::flushChangedCoeffs() {
    const VariableDomains& d = m_problem.domains;
    const int step = m_statistics.step;
    (void)step;
    // The callback runs per changed entry and brings the row's activity from the old coefficient
    // to the new one, so the activities need no full recomputation.
    m_problem.matrix.changeCoefficients(
        m_coefficient_buffer, m_singleton_rows, m_singleton_cols, m_empty_cols, m_problem.activities,
        [&](int row, int col, double oldValue, double newValue) {
            const SparseVectorView view = m_problem.matrix.getRowCoefficients(row);
            RowActivity& act = m_problem.activities[at(row)];
            update_activity_after_coeffchange(
                d, col, oldValue, newValue, act, view.length, view.indices, view.values, m_num,
                [&](ActivityChange change, RowActivity& a) { update_activity(change, row, a); });
        });
    // Left in place, the entries would be applied again by the next flush.
    m_coefficient_buffer.clear();
}

// Applies what the round has collected. Coefficients go first, since removing entries can alter
// row lengths; singleton rows and activity verdicts follow, as they may mark more rows and
// columns; then the marked ones are deleted. Success is reported as reduced.
PresolveStatus ProblemUpdate::flush(bool resetChangedActivities) {
    if (!m_coefficient_buffer.empty()) flushChangedCoeffs();
    for (std::size_t k = 0; k < m_singleton_rows.size(); ++k)
        if (removeSingletonRow(m_singleton_rows[k]) == PresolveStatus::infeasible) return PresolveStatus::infeasible;
    m_singleton_rows.clear();
    if (checkChangedActivities() == PresolveStatus::infeasible) return PresolveStatus::infeasible;
    if (resetChangedActivities) {
        const auto redundant = [&](int row) {
            return m_problem.matrix.rowFlagList[at(row)].test(RowFlag::kRedundantRow);
        };
        std::erase_if(m_changed_activities, redundant);
        std::erase_if(m_round_changed_activities, redundant);
    }
    removeFixedCols();
    m_problem.matrix.deleteRowsAndCols(m_deleted_rows, m_deleted_cols, m_problem.activities, m_singleton_rows,
                                       m_singleton_cols, m_empty_cols);
    // Filters the list in place and counts the losses among the old entries, so the boundary to
    // the new ones stays right. {4, 7, 9} with boundary 2 becomes {7, 9} with boundary 1 when
    // column 4 drops out.
    std::size_t kept = 0;
    int removedBefore = 0;
    for (std::size_t k = 0; k < m_singleton_cols.size(); ++k) {
        const int c = m_singleton_cols[k];
        if (m_problem.matrix.colLengths[at(c)] == 1)
            m_singleton_cols[kept++] = c;
        else if (static_cast<int>(k) < m_first_new_singleton_col)
            ++removedBefore;
    }
    m_singleton_cols.resize(kept);
    m_first_new_singleton_col -= removedBefore;
    // Comes after the deletion, because deleting rows can leave columns without entries.
    if (removeEmptyColumns() == PresolveStatus::unbounded_or_infeasible) return PresolveStatus::unbounded_or_infeasible;
    return PresolveStatus::reduced;
}

// Renumbers the problem and everything that holds row or column indices. An index list left out
// would point at wrong rows or columns afterwards. A partial call returns at once if nothing was
// deleted since the last compression.
void ProblemUpdate::compress(bool full) {
    if (!full && m_statistics.deleted_cols == m_deleted_cols_at_compress &&
        m_statistics.deleted_rows == m_deleted_rows_at_compress)
        return;
    const auto maps = m_problem.compress(full);
    const std::vector<int>& rowMap = maps.first;
    const std::vector<int>& colMap = maps.second;
    // The states are cut to the new size, not renumbered by the maps; trivialPresolve calls
    // reset_states before it compresses.
    m_row_state.resize(at(std::max(0, m_problem.getNRows())), kUntouched);
    m_col_state.resize(at(std::max(0, m_problem.getNCols())), kUntouched);
    const int singletonsBefore = static_cast<int>(m_singleton_cols.size());
    // The tasks share the maps for reading and each writes its own target, so they need no order
    // among themselves. The listeners are called one after another within a single task.
    tbb::parallel_invoke(
        [&] { map_list(m_random_row_perm, rowMap, full); }, [&] { map_list(m_changed_activities, rowMap, full); },
        [&] { map_list(m_round_changed_activities, rowMap, full); }, [&] { map_list(m_singleton_rows, rowMap, full); },
        [&] { map_list(m_random_col_perm, colMap, full); }, [&] { map_list(m_singleton_cols, colMap, full); },
        [&] { map_list(m_empty_cols, colMap, full); }, [&] { m_postsolve.compress(rowMap, colMap, full); },
        [&] { m_certificate->compress(rowMap, colMap, full); },
        [&] {
            for (CompressListener* listener : m_compress_listeners) listener->compress(rowMap, colMap);
        });
    // The boundary moves down by the number of singleton columns dropped: 5 columns with boundary
    // 3 and one dropped give 2.
    m_first_new_singleton_col =
        std::max(0, m_first_new_singleton_col + static_cast<int>(m_singleton_cols.size()) - singletonsBefore);
    m_deleted_cols_at_compress = m_statistics.deleted_cols;
    m_deleted_rows_at_compress = m_statistics.deleted_rows;
}

void ProblemUpdate::compress_if_sparse() {
    const double factor = plps_param::get_double(plps_param::compress_factor);
    if (factor == 0.0) return;
    const int n = m_problem.getNCols();
    const int m = m_problem.getNRows();
    // The right side is the number of columns left since the last compression. With factor 0.8 and
    // n = 200, 50 deletions leave 150 < 160 and compress, 30 leave 170 and do not. Dimensions up
    // to 100 do not trigger it, and factor 0 switches it off.
    const bool cols = n > 100 && factor * n > n + m_deleted_cols_at_compress - m_statistics.deleted_cols;
    const bool rows = m > 100 && factor * m > m + m_deleted_rows_at_compress - m_statistics.deleted_rows;
    if (cols || rows) compress(false);
}

}  // namespace plps
