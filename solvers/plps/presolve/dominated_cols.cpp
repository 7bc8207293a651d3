/*
 * Fixes a column at one of its bounds when another column can take over its role at no extra cost
 * and without hurting any row. column_info() first finds, in parallel, which bounds of each column
 * are implied or infinite and builds row signatures; columns with such a bound become candidates.
 * Search::partners() then looks for columns each candidate dominates, in parallel batches that
 * only read the shared state. Between batches, execute() accepts results serially, refusing
 * cycles, and at the end writes the fixings so that a column is fixed only after those that rely
 * on it.
 */
#include "solvers/plps/presolve/dominated_cols.h"

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/partitioner.h>
#include <oneapi/tbb/task_arena.h>

#include <algorithm>
#include <cmath>

#include "solvers/plps/presolve/implied_bounds.h"
#include "solvers/plps/problem/plps_param.h"

namespace plps {

DominatedCols::DominatedCols() {
    setName("domcol");
    setTiming(ComplexityClass::exhaustive);
}

// Dominance keeps an optimal solution but may cut off others that are equally good, so the method
// is switched off for modes up to 1. Nothing here switches it on again.
bool DominatedCols::initialize(const Problem& /*problem*/) {
    if (plps_param::get_int(plps_param::dual_reduct_mode) <= 1) setEnabled(false);
    return false;
}

namespace {

// The bit of a row in the 32-bit signatures: the top 5 bits of a
// multiplicative hash.
std::uint32_t row_bit(int row) {
    // The unsigned product wraps, and the shift leaves 0 to 31, a valid bit index. Row 1 gives bit
    // 19 and row 2 gives bit 7; different rows may share a bit.
    const std::uint32_t hash = static_cast<std::uint32_t>(row) * 2654435769U;
    return 1U << (hash >> 27);
}

bool lhs_infinite(RowFlags f) { return f.test(RowFlag::kLhsInfinite); }
bool rhs_infinite_only(RowFlags f) { return f.test(RowFlag::kRhsInfinite) && !f.test(RowFlag::kLhsInfinite); }

}  // namespace

// Sets lbFree and ubFree to 0 when the bound is needed, -1 when it is infinite, and k + 1 when the
// column's k-th entry is in a row that already implies it. The offset keeps entry 0 apart from
// "none". The signatures collect rows where raising the column uses up the finite side (consume)
// or moves away from it (relax).
DominatedCols::ColInfo DominatedCols::column_info(const Num& num, const Problem& problem, int col) {
    ColInfo info;
    const ColFlags cflags = problem.domains.flags[at(col)];
    const double lb = problem.domains.lower_bounds[at(col)];
    const double ub = problem.domains.upper_bounds[at(col)];
    if (cflags.test(ColFlag::kLowerInfinite)) info.lbFree = -1;
    if (cflags.test(ColFlag::kUpperInfinite)) info.ubFree = -1;
    const ConstraintMatrix& matrix = problem.matrix;
    const SparseVectorView column = matrix.getColumnCoefficients(col);
    for (int k = 0; k < column.length; ++k) {
        const int row = column.indices[k];
        const double a = column.values[k];
        const RowFlags rflags = matrix.rowFlagList[at(row)];
        const RowActivity& act = problem.activities[at(row)];
        const double lhs = matrix.leftSides[at(row)];
        const double rhs = matrix.rightSides[at(row)];
        const bool lowerOpen = cflags.test(ColFlag::kLowerUnbounded);
        const bool upperOpen = cflags.test(ColFlag::kUpperUnbounded);
        // The side that bounds the column from above (rhs for a > 0) and
        // the one that bounds it from below.
        const bool aboveInf = a > 0.0 ? rflags.test(RowFlag::kRhsInfinite) : rflags.test(RowFlag::kLhsInfinite);
        const bool belowInf = a > 0.0 ? rflags.test(RowFlag::kLhsInfinite) : rflags.test(RowFlag::kRhsInfinite);
        // Stops at the first row that implies the bound, and an infinite bound (-1) needs none.
        // With y >= 0, x + y <= 4 implies x <= 4, so an upper bound of 4 or 5 on x counts as free.
        if (info.ubFree == 0 && !aboveInf) {
            const auto U = implied_column_bound(true, a, a > 0.0 ? rhs : lhs, act, lb, ub, lowerOpen, upperOpen);
            if (U && num.scaled_difference(*U, ub) <= num.feastol) info.ubFree = k + 1;
        }
        if (info.lbFree == 0 && !belowInf) {
            const auto L = implied_column_bound(false, a, a > 0.0 ? lhs : rhs, act, lb, ub, lowerOpen, upperOpen);
            if (L && num.scaled_difference(*L, lb) >= -num.feastol) info.lbFree = k + 1;
        }
        const std::uint32_t bit = row_bit(row);
        const bool bothFinite = !rflags.test(RowFlag::kLhsInfinite, RowFlag::kRhsInfinite);
        // A row with two finite sides sets both signatures, since a move in either direction
        // approaches one of its sides.
        if ((a >= 0.0 && lhs_infinite(rflags)) || (a < 0.0 && rhs_infinite_only(rflags)) || bothFinite)
            info.consumeSignature |= bit;
        if ((a < 0.0 && lhs_infinite(rflags)) || (a >= 0.0 && rhs_infinite_only(rflags)) || bothFinite)
            info.relaxSignature |= bit;
    }
    return info;
}

namespace {

struct Search {
    const Num& num;
    const Problem& problem;
    const std::vector<DominatedCols::ColInfo>& info;
    const std::vector<int>& state;

    // Whether o*b dominates s*c in every row (signatures first).
    bool dominates(int b, int c, int o, int s) const {
        const DominatedCols::ColInfo& ib = info[at(b)];
        const DominatedCols::ColInfo& ic = info[at(c)];
        // Negating a column swaps its two signatures.
        const std::uint32_t relaxC = s > 0 ? ic.relaxSignature : ic.consumeSignature;
        const std::uint32_t relaxB = o > 0 ? ib.relaxSignature : ib.consumeSignature;
        const std::uint32_t consumeB = o > 0 ? ib.consumeSignature : ib.relaxSignature;
        const std::uint32_t consumeC = s > 0 ? ic.consumeSignature : ic.relaxSignature;
        // Where c relaxes a row b must relax it too, and where b consumes c must consume too. Rows
        // that share a bit can only hide a mismatch, which the walk over the entries then finds.
        if ((relaxC & ~relaxB) != 0 || (consumeB & ~consumeC) != 0) return false;

        const ConstraintMatrix& matrix = problem.matrix;
        const SparseVectorView cb = matrix.getColumnCoefficients(b);
        const SparseVectorView cc = matrix.getColumnCoefficients(c);
        int i = 0;
        int j = 0;
        // Merges the two columns by row index, which needs the indices in ascending order. A row
        // found in just one column counts as a zero in the other.
        while (i < cb.length || j < cc.length) {
            int row = 0;
            double d = 0.0;
            bool both = false;
            if (j == cc.length || (i < cb.length && cb.indices[i] < cc.indices[j])) {
                row = cb.indices[i];
                d = o * cb.values[i++];
            } else if (i == cb.length || cc.indices[j] < cb.indices[i]) {
                row = cc.indices[j];
                d = -s * cc.values[j++];
            } else {
                row = cb.indices[i];
                d = o * cb.values[i++] - s * cc.values[j++];
                both = true;
            }
            const RowFlags f = matrix.rowFlagList[at(row)];
            if (lhs_infinite(f)) {
                if (d > num.epsilon) return false;
            } else if (rhs_infinite_only(f)) {
                // In a <= or >= row an entry in one column alone can still pass, if its sign
                // helps.
                if (d < -num.epsilon) return false;
            } else if (!both || std::abs(d) > num.epsilon) {
                return false;
            }
        }
        return true;
    }

    // The partners candidate b dominates, searched in its shortest usable row.
    void partners(int b, std::vector<DominatedCols::DomcolReduction>& out) const {
        const ConstraintMatrix& matrix = problem.matrix;
        const DominatedCols::ColInfo& ib = info[at(b)];
        const SparseVectorView column = matrix.getColumnCoefficients(b);
        // These are the rows that imply b's bounds. The value -1 means an infinite bound or one
        // that is not free; upPossible and downPossible tell the two apart.
        const int e = ib.ubFree > 0 ? column.indices[ib.ubFree - 1] : -1;
        const int d = ib.lbFree > 0 ? column.indices[ib.lbFree - 1] : -1;
        const bool upPossible = ib.ubFree != 0;
        const bool downPossible = ib.lbFree != 0;

        int pivot = -1;
        int pivotK = -1;
        int pivotO = 0;
        int pivotReason = -1;
        for (int k = 0; k < column.length; ++k) {
            const int r = column.indices[k];
            const double a = column.values[k];
            const RowFlags f = matrix.rowFlagList[at(r)];
            const bool lhsInf = f.test(RowFlag::kLhsInfinite);
            const bool rhsInf = f.test(RowFlag::kRhsInfinite);
            const bool blocksUp = a >= 0.0 ? !rhsInf : !lhsInf;
            const bool blocksDown = a >= 0.0 ? !lhsInf : !rhsInf;
            int o = 0;
            int reason = -1;
            if (upPossible) {
                // When both directions are open, the one with the smaller reason is tried first,
                // so an infinite bound (-1) goes before one that rests on a row. The other
                // direction is used if the row does not block the first.
                if (!downPossible || (blocksUp && e <= d)) {
                    if (blocksUp) {
                        o = 1;
                        reason = e;
                    }
                } else if (blocksDown) {
                    o = -1;
                    reason = d;
                } else if (blocksUp) {
                    o = 1;
                    reason = e;
                }
            } else if (blocksDown) {
                o = -1;
                reason = d;
            }
            if (o == 0) continue;
            const int len = matrix.rowLengths[at(r)];
            // Equal lengths go to the smaller reason, which again prefers -1.
            if (pivot < 0 || len < matrix.rowLengths[at(pivot)] ||
                (len == matrix.rowLengths[at(pivot)] && reason < pivotReason)) {
                // This row holds b alone, so no other column can have the entry a partner needs.
                if (len == 1) return;
                pivot = r;
                pivotK = k;
                pivotO = o;
                pivotReason = reason;
            }
        }
        if (pivot < 0) return;

        const auto& flags = problem.domains.flags;
        const auto& obj = problem.objective;
        const double v = pivotO * column.values[pivotK];
        const double F = pivotO * obj[at(b)];
        const RowFlags pf = matrix.rowFlagList[at(pivot)];
        const bool bIntegral = flags[at(b)].test(ColFlag::kIntegerCol);
        // Applies the pivot row's part of the dominance test to o*b - s*c, so most columns can be
        // dropped before their full columns are compared.
        const auto pivot_test = [&](double diff) {
            if (lhs_infinite(pf)) return diff <= num.epsilon;
            if (rhs_infinite_only(pf)) return diff >= -num.epsilon;
            return std::abs(diff) <= num.epsilon;
        };
        const SparseVectorView line = matrix.getRowCoefficients(pivot);
        for (int k = line.length - 1; k >= 0; --k) {
            const int c = line.indices[k];
            const double g = line.values[k];
            // Leaves out columns already fixed in an earlier batch and those infinite on both
            // sides, which have no bound to be fixed at. An integer b accepts only integer
            // partners, because shifting a fractional amount from c to b would make b fractional.
            if (c == b || state[at(c)] != -1 || (bIntegral && !flags[at(c)].test(ColFlag::kIntegerCol))) continue;
            // Shifting c down to its lower bound and b by the same amount in direction pivotO must
            // not raise the objective. For example, with costs 2 for b and 3 for c, F - obj is -1
            // and passes.
            if (!flags[at(c)].test(ColFlag::kLowerInfinite) && pivot_test(v - g) && F - obj[at(c)] <= num.epsilon &&
                dominates(b, c, pivotO, 1)) {
                out.push_back({b, c, pivotReason, 1});
                continue;
            }
            // The same exchange with c moving up to its upper bound, so c enters negated and both
            // differences become sums.
            if (!flags[at(c)].test(ColFlag::kUpperInfinite) && pivot_test(g + v) && F + obj[at(c)] <= num.epsilon &&
                dominates(b, c, pivotO, -1))
                out.push_back({b, c, pivotReason, 0});
        }
    }
};

void write_reduction(Reductions& reductions, const Problem& problem, const DominatedCols::DomcolReduction& red) {
    const int b = red.candidateCol;
    const int c = red.fixedCol;
    reductions.startTransaction();
    reductions.lockCol(b);
    reductions.lockColBounds(b);
    reductions.lockCol(c);
    reductions.lockColBounds(c);
    // The fixing relies on this row to keep b within its bound; a reason of -1 means that bound is
    // infinite and no row is involved.
    if (red.reasonRow >= 0) reductions.lockRow(red.reasonRow);
    // The proof log's pair: (dominating, dominated).
    if (red.fixAtLower == 1)
        reductions.add(b, kColDominating, c);
    else
        reductions.add(c, kColDominating, b);
    const double value =
        red.fixAtLower == 1 ? problem.domains.lower_bounds[at(c)] : problem.domains.upper_bounds[at(c)];
    reductions.fixCol(c, value, red.reasonRow);
    reductions.closeTransaction();
}

}  // namespace

PresolveStatus DominatedCols::execute(const Problem& problem, const ProblemUpdate& /*update*/, const Num& num,
                                      Reductions& reductions, const Timer& timer, int& /*cause*/) {
    // Each call makes the method wait longer before its next one.
    addSkipRounds(getNCalls());
    const int ncols = problem.getNCols();
    const int nrows = problem.getNRows();
    if (ncols < 2) return PresolveStatus::unchanged;

    std::vector<ColInfo> info(at(ncols));
    tbb::parallel_for(tbb::blocked_range<int>(0, ncols, 1), [&](const tbb::blocked_range<int>& range) {
        for (int j = range.begin(); j != range.end(); ++j) info[at(j)] = column_info(num, problem, j);
    });

    std::vector<int> candidates;
    // state is -1 for an undecided column, -2 for one infinite on both sides, and otherwise the
    // index in accepted of the fixing that removes the column.
    std::vector<int> state(at(ncols), -1);
    int nfree = 0;
    for (int j = 0; j < ncols; ++j) {
        if (info[at(j)].lbFree != 0 || info[at(j)].ubFree != 0) candidates.push_back(j);
        if (problem.domains.flags[at(j)].test(ColFlag::kLowerInfinite) &&
            problem.domains.flags[at(j)].test(ColFlag::kUpperInfinite)) {
            state[at(j)] = -2;
            ++nfree;
        }
    }
    // Columns infinite on both sides cannot be fixed here, and if there are none, one column still
    // has to remain as the dominating one.
    const std::size_t limit = static_cast<std::size_t>(ncols - std::max(nfree, 1));
    if (limit == 0 || candidates.empty()) return PresolveStatus::unchanged;

    const Search search{num, problem, info, state};
    std::vector<DomcolReduction> accepted;
    std::vector<std::vector<DomcolReduction>> results(candidates.size());
    // A positive cnt is the number of unwritten fixings in which the column is the better one. For
    // a fixed column with none of these, cnt is its slot in order, negated.
    std::vector<int> cnt(at(ncols), 0);
    std::vector<int> order;
    // A problem without rows still walks its candidates one at a time.
    const std::size_t chunk = static_cast<std::size_t>(std::max(nrows, 1));
    std::size_t p = 0;
    tbb::task_group_context context(tbb::task_group_context::isolated);

    // Follows a fixed column to the one that dominates it until it reaches a column that is not
    // fixed.
    const auto root_of = [&](int x) {
        while (state[at(x)] >= 0) x = accepted[at(state[at(x)])].candidateCol;
        return x;
    };
    const auto accept = [&](const DomcolReduction& red) {
        const int b = red.candidateCol;
        const int c = red.fixedCol;
        // Results of one batch were found against the same state, so c may have been fixed since.
        // The root test stops cycles: once 1 dominates 2, a result in which 2 dominates 1 leads
        // back to 1 and is refused.
        if (state[at(c)] != -1 || root_of(b) == c) return;
        state[at(c)] = static_cast<int>(accepted.size());
        accepted.push_back(red);
        // A fixing is written only after those in which its column is the
        // better one: c takes b's place in the order when b is fixed itself.
        if (state[at(b)] >= 0 && cnt[at(b)] <= 0) {
            if (cnt[at(c)] == 0) {
                cnt[at(c)] = cnt[at(b)];
                order[at(-cnt[at(b)])] = c;
            }
            cnt[at(b)] = 1;
        } else {
            if (cnt[at(c)] == 0) {
                cnt[at(c)] = -static_cast<int>(order.size());
                order.push_back(c);
            }
            ++cnt[at(b)];
        }
    };

    while (accepted.size() < limit && p < candidates.size()) {
        // Time is checked between batches only, and the fixings accepted until then are still
        // written.
        if (presolve_time_is_up(timer)) break;
        const std::size_t p0 = p;
        std::size_t pending = 0;
        // Gathers chunks until the accepted and newly found results together could cover all
        // columns. Each task writes only the results entry of its own candidate, so no lock is
        // needed.
        do {
            const std::size_t end = std::min(p + chunk, candidates.size());
            tbb::parallel_for(
                tbb::blocked_range<std::size_t>(p, end, 1),
                [&](const tbb::blocked_range<std::size_t>& range) {
                    for (std::size_t i = range.begin(); i != range.end(); ++i)
                        search.partners(candidates[i], results[i]);
                },
                tbb::auto_partitioner(), context);
            for (std::size_t i = p; i < end; ++i) pending += results[i].size();
            p = end;
        } while (accepted.size() + pending < static_cast<std::size_t>(ncols) && p < candidates.size());

        // Results whose better column has an infinite free bound go first.
        for (int pass = 0; pass < 2; ++pass) {
            for (std::size_t i = p0; i < p; ++i) {
                auto& found = results[i];
                // All results of a candidate carry the same reason row, so the first one speaks
                // for the rest. Clearing a list once handled keeps the second pass from offering
                // it again.
                if (found.empty() || (pass == 0 && found.front().reasonRow != -1)) continue;
                for (const DomcolReduction& red : found) accept(red);
                found.clear();
            }
        }
    }
    if (accepted.empty()) return PresolveStatus::unchanged;

    for (std::size_t slot = 0; slot < order.size(); ++slot) {
        int x = order[slot];
        // Starts at columns no unwritten fixing relies on and climbs to the dominating column once
        // its own count reaches 0. If 1 dominates 2 and 3 dominates 1, column 2 is fixed first,
        // then 1, and the climb ends at the unfixed column 3.
        while (cnt[at(x)] <= 0 && state[at(x)] >= 0) {
            const int k = state[at(x)];
            // Marks the fixing as written, so another slot that still names this column stops at
            // once.
            state[at(x)] = -1;
            const int y = accepted[at(k)].candidateCol;
            order[slot] = y;
            --cnt[at(y)];
            write_reduction(reductions, problem, accepted[at(k)]);
            x = y;
        }
    }
    return PresolveStatus::reduced;
}

}  // namespace plps
