/*
 * Carries out the basic changes to a Problem: tightening bounds, fixing columns, marking rows
 * redundant and merging parallel columns. A bound change adjusts the row activities first, then
 * goes to the postsolve storage and the certificate, and is written into the domains last, because
 * the earlier steps need the old value. Rows whose activity moved and columns whose state changed
 * are collected in lists, each guarded by a marker against repeated entries. Fixed and merged
 * columns and redundant rows are flagged and queued here, while their matrix entries stay in
 * place.
 */
#include "solvers/plps/problem/problem_update.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "core/base/integer_bounds.h"
#include "solvers/plps/problem/plps_param.h"

namespace plps {
namespace {

// Fisher-Yates shuffle: position j, from the last down to 1, swaps with a drawn position in 0..j,
// which may be j itself. For n of 0 or 1 nothing is drawn.
void fill_permutation(std::vector<int>& perm, int n, std::ranlux24& gen) {
    perm.resize(at(n));
    for (int i = 0; i < n; ++i) perm[at(i)] = i;
    for (int j = n - 1; j >= 1; --j) {
        std::uniform_int_distribution<int> draw(0, j);
        std::swap(perm[static_cast<std::size_t>(draw(gen))], perm[at(j)]);
    }
}

}  // namespace

// The problem, postsolve storage, statistics and tolerances are held by reference and must outlive
// this object.
ProblemUpdate::ProblemUpdate(Problem& problem, PostsolveStorage& postsolve, Statistics& statistics, const Num& num,
                             std::unique_ptr<CertificateInterface> certificate)
    : m_problem(problem),
      m_postsolve(postsolve),
      m_statistics(statistics),
      m_num(num),
      m_certificate(std::move(certificate)) {
    // With a null certificate replaced by an empty one, the methods below can call it without a
    // test.
    if (!m_certificate) m_certificate = std::make_unique<EmptyCertificate>();
    m_row_state.assign(static_cast<std::size_t>(std::max(0, problem.getNRows())), kUntouched);
    m_col_state.assign(static_cast<std::size_t>(std::max(0, problem.getNCols())), kUntouched);
    const int seed = plps_param::get_int(plps_param::random_seed);
    // Seed 0 selects the generator's default seed, so it too gives a repeatable sequence. Columns
    // and rows draw from the same generator, which makes the row order depend on the number of
    // columns; swapping the two calls would change both permutations.
    std::ranlux24 gen = seed == 0 ? std::ranlux24() : std::ranlux24(static_cast<std::ranlux24::result_type>(seed));
    fill_permutation(m_random_col_perm, std::max(0, problem.getNCols()), gen);
    fill_permutation(m_random_row_perm, std::max(0, problem.getNRows()), gen);
}

// Walks the change lists instead of the whole state arrays, so the cost follows the number of
// changes. This works because setRowState and setColState list an index when they first mark it.
void ProblemUpdate::reset_states() {
    for (int r : m_changed_rows) m_row_state[at(r)] = kUntouched;
    for (int c : m_changed_cols) m_col_state[at(c)] = kUntouched;
    m_changed_rows.clear();
    m_changed_cols.clear();
}

// A row enters the list on its first mark only. kChanged followed by kBoundsChanged leaves state 2
// | 4 = 6 and one list entry. The state passed must be non-zero, or the next call would list the
// row again.
void ProblemUpdate::setRowState(int row, State state) {
    std::uint8_t& s = m_row_state[at(row)];
    if (s == kUntouched) m_changed_rows.push_back(row);
    s = static_cast<std::uint8_t>(s | state);
}

void ProblemUpdate::setColState(int col, State state) {
    std::uint8_t& s = m_col_state[at(col)];
    if (s == kUntouched) m_changed_cols.push_back(col);
    s = static_cast<std::uint8_t>(s | state);
}

namespace {

// Which activity side a bound of a column with coefficient a feeds.
bool feeds_min(BoundChange kind, double a) { return (kind == BoundChange::kLowerBound) == (a >= 0); }

}  // namespace

// Registers a row at most once per step, and not while the side has two or more infinite
// contributions or the row is redundant. In step 5, a row last registered in step 3 enters both
// lists, one from step 4 enters only m_round_changed_activities, and one from step 5 is skipped.
void ProblemUpdate::update_activity(ActivityChange change, int row, RowActivity& activity) {
    const int step = m_statistics.step;
    const int count = change == ActivityChange::kMinActivity ? activity.minInfCount : activity.maxInfCount;
    if (activity.lastRound == step || count > 1 || m_problem.matrix.rowFlagList[at(row)].test(RowFlag::kRedundantRow))
        return;
    if (activity.lastRound != step - 1) m_changed_activities.push_back(row);
    activity.lastRound = step;
    m_round_changed_activities.push_back(row);
}

// Moves the activities from oldBound to newBound, which must be finite and below the huge value.
// Bounds and flags are not read here; the caller passes the old state in.
void ProblemUpdate::update_activities_after_boundchange(int col, BoundChange kind, double oldBound, double newBound,
                                                        bool oldInfinite, bool watchAll) {
    const SparseVectorView column = m_problem.matrix.getColumnCoefficients(col);
    const double d = newBound - oldBound;
    for (int k = 0; k < column.length; ++k) {
        const double a = column.values[k];
        const int row = column.indices[k];
        RowActivity& act = m_problem.activities[at(row)];
        // A lower bound feeds the minimum for a >= 0 and the maximum for a < 0; an upper bound
        // does the reverse. With a = -2, raising a lower bound from 0 to 3 changes the maximum by
        // -2 * 3 = -6.
        const bool toMin = feeds_min(kind, a);
        double& sum = toMin ? act.minActivity : act.maxActivity;
        int& count = toMin ? act.minInfCount : act.maxInfCount;
        // An infinite bound was held in the count and not in the sum, so the full a * newBound is
        // added instead of the difference. With a = 2 and a new bound of 3, the count drops by one
        // and the sum grows by 6.
        if (oldInfinite) {
            --count;
            sum += a * newBound;
        } else {
            sum += a * d;
        }
        if (count == 0 || watchAll)
            update_activity(toMin ? ActivityChange::kMinActivity : ActivityChange::kMaxActivity, row, act);
    }
}

// A finite bound at or beyond the huge value counts as infinite in the
// activities: the old finite contribution leaves them and the side's count
// grows, so that flags and activities agree.
void ProblemUpdate::make_bound_huge(int col, BoundChange kind) {
    ColFlags& f = m_problem.domains.flags[at(col)];
    const bool lower = kind == BoundChange::kLowerBound;
    // A bound already infinite or huge is in the count already; adding it again would leave the
    // count one too high. The old value is read from the domains, so the caller must store the new
    // one after this call.
    const bool usable = !(lower ? f.test(ColFlag::kLowerInfinite, ColFlag::kLowerHuge)
                                : f.test(ColFlag::kUpperInfinite, ColFlag::kUpperHuge));
    if (usable && !m_problem.activities.empty()) {
        const double old = lower ? m_problem.domains.lower_bounds[at(col)] : m_problem.domains.upper_bounds[at(col)];
        const SparseVectorView column = m_problem.matrix.getColumnCoefficients(col);
        for (int k = 0; k < column.length; ++k) {
            const double a = column.values[k];
            RowActivity& act = m_problem.activities[at(column.indices[k])];
            if (feeds_min(kind, a)) {
                act.minActivity -= a * old;
                ++act.minInfCount;
            } else {
                act.maxActivity -= a * old;
                ++act.maxInfCount;
            }
        }
    }
    // Huge and infinite exclude each other: a huge bound has a real stored value but is treated as
    // infinite in the activities.
    if (lower) {
        f.unset(ColFlag::kLowerInfinite);
        f.set(ColFlag::kLowerHuge);
    } else {
        f.unset(ColFlag::kUpperInfinite);
        f.set(ColFlag::kUpperHuge);
    }
}

// Tightens one bound; a looser or equal value changes nothing. Both directions share this code,
// with `bound` as the side being changed and `other` as the opposite one.
PresolveStatus ProblemUpdate::change_bound(int col, double value, ArgumentType type, BoundChange kind) {
    VariableDomains& d = m_problem.domains;
    ColFlags& f = d.flags[at(col)];
    if (f.test(ColFlag::kSubstitutedCol)) return PresolveStatus::unchanged;
    const bool lower = kind == BoundChange::kLowerBound;
    // Rounding comes first so that the comparisons below see the value that would be stored.
    if (f.test(ColFlag::kIntegerCol, ColFlag::kImpliedIntegerCol))
        value = lower ? zb::integer_lower_bound(value, m_num.feastol) : zb::integer_upper_bound(value, m_num.feastol);
    double& bound = lower ? d.lower_bounds[at(col)] : d.upper_bounds[at(col)];
    const double& other = lower ? d.upper_bounds[at(col)] : d.lower_bounds[at(col)];
    const bool boundInf = f.test(lower ? ColFlag::kLowerInfinite : ColFlag::kUpperInfinite);
    const bool otherInf = f.test(lower ? ColFlag::kUpperInfinite : ColFlag::kLowerInfinite);
    // The flag is tested first because the number stored for an infinite bound is not a real
    // limit.
    if (!boundInf && (lower ? bound >= value : bound <= value)) return PresolveStatus::unchanged;
    // Counted before the crossing test, so the counter covers calls that end below as infeasible
    // or unchanged.
    ++m_statistics.changed_bounds;
    // A new bound past the opposite one is infeasible beyond feastol. Within it, the value snaps
    // to the opposite bound, so both become exactly equal and the column is fixed further down.
    if (!otherInf && (lower ? value > other : value < other)) {
        const double diff = m_num.scaled_difference(value, other);
        if (lower ? diff > m_num.feastol : diff < -m_num.feastol) return PresolveStatus::infeasible;
        value = other;
        // The column is already fixed at this value. Going on would call markColFixed a second
        // time, queueing the column twice and lowering the column counts twice.
        if (!boundInf && bound == other) return PresolveStatus::unchanged;
    }
    // The activities count infinite and huge bounds alike, so both flags matter here, whereas the
    // postsolve record below gets the infinite flag alone.
    const bool oldUnbounded = f.test(lower ? ColFlag::kLowerInfinite : ColFlag::kUpperInfinite,
                                     lower ? ColFlag::kLowerHuge : ColFlag::kUpperHuge);
    // A copy, since `bound` is a reference that is overwritten before the end.
    const double oldBound = bound;
    if (std::fabs(value) < m_num.hugeval) {
        if (!m_problem.activities.empty())
            update_activities_after_boundchange(col, kind, oldBound, value, oldUnbounded, false);
        f.unset(lower ? ColFlag::kLowerInfinite : ColFlag::kUpperInfinite,
                lower ? ColFlag::kLowerHuge : ColFlag::kUpperHuge);
    } else {
        make_bound_huge(col, kind);
    }
    // Both calls come before the new value is stored, so the certificate still finds the old bound
    // in m_problem.
    m_postsolve.storeVarBoundChange(lower, col, oldBound, boundInf, value);
    if (lower)
        m_certificate->change_lower_bound(value, col, m_problem, m_postsolve.original_col_mapping, m_coefficient_buffer,
                                          type);
    else
        m_certificate->change_upper_bound(value, col, m_problem, m_postsolve.original_col_mapping, m_coefficient_buffer,
                                          type);
    bound = value;
    if (!otherInf && other == value) markColFixed(col);
    setColState(col, kBoundsChanged);
    return PresolveStatus::reduced;
}

PresolveStatus ProblemUpdate::changeLB(int col, double value, ArgumentType type) {
    return change_bound(col, value, type, BoundChange::kLowerBound);
}

PresolveStatus ProblemUpdate::changeUB(int col, double value, ArgumentType type) {
    return change_bound(col, value, type, BoundChange::kUpperBound);
}

// Sets both bounds to `value`. For a column in [0, 10] fixed at 4 with coefficient 2, the minimum
// gains 2 * 4 = 8 and the maximum changes by 2 * (4 - 10) = -12, so both sides end with the same
// contribution of 8.
PresolveStatus ProblemUpdate::fixCol(int col, double value, ArgumentType type) {
    VariableDomains& d = m_problem.domains;
    ColFlags& f = d.flags[at(col)];
    if (f.test(ColFlag::kSubstitutedCol)) return PresolveStatus::unchanged;
    const bool lbInf = f.test(ColFlag::kLowerInfinite);
    const bool ubInf = f.test(ColFlag::kUpperInfinite);
    double& lb = d.lower_bounds[at(col)];
    double& ub = d.upper_bounds[at(col)];
    const bool lbChanges = lbInf || lb != value;
    const bool ubChanges = ubInf || ub != value;
    if (!lbChanges && !ubChanges) return PresolveStatus::unchanged;
    m_statistics.changed_bounds += (lbChanges ? 1 : 0) + (ubChanges ? 1 : 0);
    // A value outside the bounds by no more than feastol is accepted, and both bounds then take it
    // as given.
    if ((!lbInf && m_num.scaled_difference(value, lb) < -m_num.feastol) ||
        (!ubInf && m_num.scaled_difference(value, ub) > m_num.feastol))
        return PresolveStatus::infeasible;
    // The value is not rounded, unlike in change_bound: 2.7 is measured against floor(3.2) = 3 and
    // rejected if the scaled difference exceeds feastol.
    if (f.test(ColFlag::kIntegerCol) &&
        std::fabs(m_num.scaled_difference(value, std::floor(value + 0.5))) > m_num.feastol)
        return PresolveStatus::infeasible;
    // Placed after the feasibility tests, so fixing an already fixed column at a clearly different
    // value is still reported as infeasible.
    if (f.test(ColFlag::kFixedCol)) return PresolveStatus::unchanged;
    const bool haveActivities = !m_problem.activities.empty();
    if (lbChanges) {
        // Read before the flags are cleared below; the activity update needs to know whether the
        // old bound was in the count or in the sum.
        const bool unbounded = f.test(ColFlag::kLowerInfinite, ColFlag::kLowerHuge);
        if (haveActivities)
            update_activities_after_boundchange(col, BoundChange::kLowerBound, lb, value, unbounded, false);
        m_postsolve.storeVarBoundChange(true, col, lb, lbInf, value);
        m_certificate->change_lower_bound(value, col, m_problem, m_postsolve.original_col_mapping, m_coefficient_buffer,
                                          type);
        lb = value;
        f.unset(ColFlag::kLowerInfinite, ColFlag::kLowerHuge);
    }
    if (ubChanges) {
        const bool unbounded = f.test(ColFlag::kUpperInfinite, ColFlag::kUpperHuge);
        if (haveActivities)
            update_activities_after_boundchange(col, BoundChange::kUpperBound, ub, value, unbounded, false);
        m_postsolve.storeVarBoundChange(false, col, ub, ubInf, value);
        m_certificate->change_upper_bound(value, col, m_problem, m_postsolve.original_col_mapping, m_coefficient_buffer,
                                          type);
        ub = value;
        f.unset(ColFlag::kUpperInfinite, ColFlag::kUpperHuge);
    }
    markColFixed(col);
    setColState(col, kBoundsChanged);
    return PresolveStatus::reduced;
}

// Returns 1 if the column was fixed, 0 for an inactive column or direction 0. Bounds and
// activities stay unchanged. The postsolve record gets the bound opposite to the direction: the
// upper one for a negative direction, the lower one for a positive.
int ProblemUpdate::fixColInfinity(int col, int direction) {
    const ColFlags f = m_problem.domains.flags[at(col)];
    if (f.test(ColFlag::kInactive) || direction == 0) return 0;
    markColFixed(col);
    setColState(col, kBoundsChanged);
    const VariableDomains& d = m_problem.domains;
    if (direction < 0)
        m_postsolve.storeFixedInfCol(col, -1.0, d.upper_bounds[at(col)], f.test(ColFlag::kUpperInfinite), m_problem);
    else
        m_postsolve.storeFixedInfCol(col, 1.0, d.lower_bounds[at(col)], f.test(ColFlag::kLowerInfinite), m_problem);
    return 1;
}

// Does not check whether the column is fixed already, so callers must rule that out: a second call
// would queue it again and lower its type's count again. getNActiveCols also depends on
// deleted_cols being raised once per column.
void ProblemUpdate::markColFixed(int col) {
    ColFlags& f = m_problem.domains.flags[at(col)];
    f.set(ColFlag::kFixedCol);
    m_deleted_cols.push_back(col);
    ++m_statistics.deleted_cols;
    if (f.test(ColFlag::kIntegerCol))
        --m_problem.integer_count;
    else
        --m_problem.continuous_count;
}

// The flag keeps a row from being queued and counted twice, which getNActiveRows relies on. The
// postsolve storage and the certificate are told on each call, even for a row already flagged.
void ProblemUpdate::markRowRedundant(int row, ArgumentType type) {
    RowFlags& f = m_problem.matrix.rowFlagList[at(row)];
    if (!f.test(RowFlag::kRedundantRow)) {
        m_deleted_rows.push_back(row);
        ++m_statistics.deleted_rows;
        f.set(RowFlag::kRedundantRow);
    }
    m_postsolve.storeRedundantRow(row);
    m_certificate->mark_row_redundant(row, m_problem, type);
}

// Merges column c into k, where c's coefficients are s times k's, so that k stands for x_k + s *
// x_c. s must not be 0. With s = -2, c in [1, 3] and k in [0, 5], the new bounds are 0 - 2 * 3 =
// -6 and 5 - 2 * 1 = 3.
std::pair<double, double> ProblemUpdate::merge_parallel_columns(int c, int k, double s) {
    VariableDomains& d = m_problem.domains;
    ColFlags& fc = d.flags[at(c)];
    ColFlags& fk = d.flags[at(k)];
    double& lc = d.lower_bounds[at(c)];
    double& uc = d.upper_bounds[at(c)];
    double& lk = d.lower_bounds[at(k)];
    double& uk = d.upper_bounds[at(k)];
    // Recorded first, because the bounds and flags of both columns are overwritten below.
    m_postsolve.storeParallelCols(c, fc.test(ColFlag::kIntegerCol), fc.test(ColFlag::kLowerInfinite), lc,
                                  fc.test(ColFlag::kUpperInfinite), uc, k, fk.test(ColFlag::kIntegerCol),
                                  fk.test(ColFlag::kLowerInfinite), lk, fk.test(ColFlag::kUpperInfinite), uk, s);
    const bool cIntegral = fc.test(ColFlag::kIntegerCol);
    // Two integral columns leave one integral column, and a continuous c with an integral k leaves
    // a continuous one; the integer count drops by one in both cases.
    if (cIntegral || fk.test(ColFlag::kIntegerCol))
        --m_problem.integer_count;
    else
        --m_problem.continuous_count;

    // "Unbounded" covers infinite and huge bounds, as the activities do; "inf" means that there is
    // no stored value to compute with.
    const auto unbounded_lower = [](ColFlags f) { return f.test(ColFlag::kLowerInfinite, ColFlag::kLowerHuge); };
    const auto unbounded_upper = [](ColFlags f) { return f.test(ColFlag::kUpperInfinite, ColFlag::kUpperHuge); };
    const auto inf_lower = [](ColFlags f) { return f.test(ColFlag::kLowerInfinite); };
    const auto inf_upper = [](ColFlags f) { return f.test(ColFlag::kUpperInfinite); };
    // c's bound that joins k's lower bound, and the one that joins its upper.
    const bool cLowFromUpper = s < 0;
    const double cForLower = cLowFromUpper ? uc : lc;
    const double cForUpper = cLowFromUpper ? lc : uc;
    const bool cForLowerInf = cLowFromUpper ? inf_upper(fc) : inf_lower(fc);
    const bool cForUpperInf = cLowFromUpper ? inf_lower(fc) : inf_upper(fc);
    const bool cForLowerUnb = cLowFromUpper ? unbounded_upper(fc) : unbounded_lower(fc);
    const bool cForUpperUnb = cLowFromUpper ? unbounded_lower(fc) : unbounded_upper(fc);

    ColFlags nf;
    if (cIntegral) nf.set(ColFlag::kIntegerCol);
    double newLower = 0.0;
    double newUpper = 0.0;
    bool lowerUnbounded = true;
    bool upperUnbounded = true;
    // Huge bounds still have values, so the sum is formed and flagged huge if either part was huge
    // or the result reaches hugeval. If either part is infinite, the bound stays 0.0 with the
    // infinite flag and lowerUnbounded keeps its initial true.
    if (!cForLowerInf && !inf_lower(fk)) {
        newLower = s * cForLower + lk;
        lowerUnbounded = std::fabs(newLower) >= m_num.hugeval || cForLowerUnb || unbounded_lower(fk);
        nf.set(lowerUnbounded ? ColFlag::kLowerHuge : ColFlag::kNone);
    } else {
        nf.set(ColFlag::kLowerInfinite);
    }
    if (!cForUpperInf && !inf_upper(fk)) {
        newUpper = s * cForUpper + uk;
        upperUnbounded = std::fabs(newUpper) >= m_num.hugeval || cForUpperUnb || unbounded_upper(fk);
        nf.set(upperUnbounded ? ColFlag::kUpperHuge : ColFlag::kNone);
    } else {
        nf.set(ColFlag::kUpperInfinite);
    }

    // Activities: where k's new bound counts as infinite, exactly one
    // infinite contribution must remain on each side it feeds.
    if (!m_problem.activities.empty()) {
        // The loop below pairs entries by position, so both columns must list the same rows in the
        // same order.
        const SparseVectorView colK = m_problem.matrix.getColumnCoefficients(k);
        const SparseVectorView colC = m_problem.matrix.getColumnCoefficients(c);
        // k's old contribution leaves when it was finite; otherwise k's
        // infinite one stays and c's contribution (infinite or finite) leaves.
        const auto adjust = [&](BoundChange kind, bool kOldUsable, double kOld, bool cUnb, double cBound, bool notify) {
            // A negative s swaps the bound kinds. As c's coefficient changes sign with it, c's
            // bound and k's bound feed the same activity side of a row.
            const BoundChange cKind =
                (kind == BoundChange::kLowerBound) == (s > 0) ? BoundChange::kLowerBound : BoundChange::kUpperBound;
            for (int e = 0; e < colK.length; ++e) {
                const int row = colK.indices[e];
                const double ak = colK.values[e];
                const double ac = colC.values[e];
                RowActivity& act = m_problem.activities[at(row)];
                // If k was finite and c unbounded, k's term leaves the sum and c's infinite
                // contribution now stands for the merged column. If both were unbounded, the count
                // falls from two to one for this pair. If only k was, c's finite term leaves.
                if (kOldUsable) {
                    if (kOld == 0.0) continue;
                    const bool toMin = feeds_min(kind, ak);
                    (toMin ? act.minActivity : act.maxActivity) -= ak * kOld;
                    if (notify && (toMin ? act.minInfCount : act.maxInfCount) == 0)
                        update_activity(toMin ? ActivityChange::kMinActivity : ActivityChange::kMaxActivity, row, act);
                } else if (cUnb) {
                    --(feeds_min(cKind, ac) ? act.minInfCount : act.maxInfCount);
                } else if (cBound != 0.0) {
                    (feeds_min(cKind, ac) ? act.minActivity : act.maxActivity) -= ac * cBound;
                }
            }
        };
        // A finite merged bound needs no adjustment: with s = 2, coefficients 3 and 6, and lower
        // bounds 1 for k and 2 for c, the old share 3 * 1 + 6 * 2 = 15 equals the new 3 * (1 + 2 *
        // 2) = 15. These calls must precede the rewrites below, since they read k's old bounds and
        // flags.
        if (lowerUnbounded) adjust(BoundChange::kLowerBound, !unbounded_lower(fk), lk, cForLowerUnb, cForLower, false);
        if (upperUnbounded) adjust(BoundChange::kUpperBound, !unbounded_upper(fk), uk, cForUpperUnb, cForUpper, true);
    }

    lc = 0.0;
    uc = 0.0;
    const ColFlags keep = fc;
    // c loses its bound flags but keeps its type and fixed flags. kSubstitutedCol makes later
    // calls of changeLB, changeUB and fixCol on c return unchanged.
    fc = ColFlags{};
    if (keep.test(ColFlag::kIntegerCol)) fc.set(ColFlag::kIntegerCol);
    if (keep.test(ColFlag::kFixedCol)) fc.set(ColFlag::kFixedCol);
    if (keep.test(ColFlag::kImpliedIntegerCol)) fc.set(ColFlag::kImpliedIntegerCol);
    fc.set(ColFlag::kSubstitutedCol);
    setColState(c, kChanged);
    m_deleted_cols.push_back(c);
    lk = newLower;
    uk = newUpper;
    // k's earlier flags are dropped as a whole: it is integral from here on only if c was.
    fk = nf;
    // An infinite side is returned as 0.0, so a caller must read k's flags to tell it from a real
    // bound of 0.
    return {newLower, newUpper};
}

}  // namespace plps
