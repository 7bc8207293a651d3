/*
 * Computes L D L' of a symmetric matrix in two ways, sparse in the given order or dense with
 * diagonal pivoting. On the sparse path `analyse` lays out the columns of L in `l_start_` and the
 * tree in `parent_`, `factor` fills them row by row, and `solve` reads the result, so the calls
 * must come in that order. Both factorizations first refuse input that is not finite, then measure
 * rounding against the largest original diagonal. The dense path shares those checks but keeps no
 * state between calls.
 */
#include "math/ldl_factor.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace zb::math {

namespace {

// Neither overload checks the sign, and -1 would become a huge index, so the tree walks test for
// -1 before they convert.
std::size_t sz(int value) { return static_cast<std::size_t>(value); }
std::size_t sz(int64_t value) { return static_cast<std::size_t>(value); }

// The entries of column k that the factors read: strictly above the
// diagonal and not zero.
bool read_entry(int row, int k, double value) { return row < k && value != 0.0; }

// The first value read that is not finite, as a refusal; factored where
// every one is finite.
ldl_outcome finite_values(int n, std::span<const int> start, std::span<const int> index, std::span<const double> value,
                          std::span<const double> diagonal) {
    // Starts out as factored, and the scan stops at the first bad column. A NaN on or below the
    // diagonal of a full matrix is ignored, because the factors take the diagonal from its own
    // vector.
    ldl_outcome outcome;
    for (int k = 0; k < n; k++) {
        bool finite = std::isfinite(diagonal[sz(k)]);
        for (int el = start[sz(k)]; finite && el < start[sz(k) + 1]; el++)
            finite = !read_entry(index[sz(el)], k, value[sz(el)]) || std::isfinite(value[sz(el)]);
        if (finite) continue;
        outcome.status = ldl_status::not_finite;
        outcome.column = k;
        return outcome;
    }
    return outcome;
}

// Relies on finite input: `std::max` with a NaN second argument keeps the first, so a NaN would
// pass unnoticed, and an infinity would make every threshold derived from it infinite.
double largest_diagonal(int n, std::span<const double> diagonal) {
    double largest = 0.0;
    for (int k = 0; k < n; k++) largest = std::max(largest, std::fabs(diagonal[sz(k)]));
    return largest;
}

ldl_outcome refused(int column, double pivot, int reached = -1) {
    ldl_outcome outcome;
    outcome.status = ldl_status::refused;
    outcome.column = column;
    outcome.pivot = pivot;
    outcome.reached = reached;
    return outcome;
}

}  // namespace

// The pattern depends on the values, since zeros are skipped. The matrix later given to `factor`
// must have its non-zeros in the same places, or the columns of L would not match the room counted
// here.
bool sparse_ldl::analyse(int n, std::span<const int> start, std::span<const int> index, std::span<const double> value,
                         int64_t max_below) {
    n_ = 0;
    entries_below_ = 0;
    work_ = 0.0;
    parent_.assign(sz(n), -1);
    std::vector<int> ancestor(sz(n), -1);
    std::vector<int64_t> count(sz(n), 0);
    std::vector<int> mark(sz(n), -1);
    int64_t entries = 0;
    for (int k = 0; k < n; k++) {
        mark[sz(k)] = k;
        for (int el = start[sz(k)]; el < start[sz(k) + 1]; el++) {
            const int row = index[sz(el)];
            if (!read_entry(row, k, value[sz(el)])) continue;
            // The tree, with the ancestors compressed towards k.
            int i = row;
            // Each node passed is pointed straight at k, which keeps later climbs short. A node
            // without an ancestor is a root so far, and k becomes its parent.
            while (i != -1 && i < k) {
                const int next = ancestor[sz(i)];
                ancestor[sz(i)] = k;
                if (next == -1) {
                    parent_[sz(i)] = k;
                    break;
                }
                i = next;
            }
            // Row k of L: the path from the entry up to a node already met.
            for (i = row; i != -1 && mark[sz(i)] != k; i = parent_[sz(i)]) {
                // Marking makes each node count once per row. With entries (0,1) and (0,2), column
                // 1 makes 1 the parent of 0; column 2 then walks 0, 1 and counts both, so L gets
                // the fill entry (2,1) that the matrix lacks.
                mark[sz(i)] = k;
                count[sz(i)]++;
                entries++;
            }
        }
        if (entries > max_below) return false;
    }
    l_start_.assign(sz(n) + 1, 0);
    for (int i = 0; i < n; i++) {
        l_start_[sz(i) + 1] = l_start_[sz(i)] + count[sz(i)];
        // The c-th entry put into a column costs c multiply-adds: one for the pivot and one for
        // each entry before it. A column of 3 entries takes 1 + 2 + 3 = 6, which is 0.5 * 3 * 4.
        work_ += 0.5 * static_cast<double>(count[sz(i)]) * static_cast<double>(count[sz(i)] + 1);
    }
    n_ = n;
    entries_below_ = entries;
    return true;
}

ldl_outcome sparse_ldl::factor(std::span<const int> start, std::span<const int> index, std::span<const double> value,
                               std::span<const double> diagonal, const ldl_pivot_rule& rule) {
    const int n = n_;
    const ldl_outcome finite = finite_values(n, start, index, value, diagonal);
    if (!finite.factored()) return finite;
    const bool semidefinite = rule.kind == ldl_pivot_kind::semidefinite;
    const double rounding = semidefinite ? rule.share * largest_diagonal(n, diagonal) : 0.0;
    l_index_.assign(sz(entries_below_), 0);
    l_value_.assign(sz(entries_below_), 0.0);
    pivot_.assign(sz(n), 0.0);
    // The next free slot of each column of L. Rows are appended as k rises, which is what keeps
    // the rows of a column sorted.
    std::vector<int64_t> next(l_start_.begin(), l_start_.end() - 1);
    std::vector<double> work(sz(n), 0.0);
    std::vector<int> mark(sz(n), -1);
    std::vector<int> stack(sz(n));
    std::vector<int> path(sz(n));
    for (int k = 0; k < n; k++) {
        // The reach of column k in the tree, in an order where every node
        // comes before its ancestors.
        int top = n;
        mark[sz(k)] = k;
        for (int el = start[sz(k)]; el < start[sz(k) + 1]; el++) {
            int i = index[sz(el)];
            if (!read_entry(i, k, value[sz(el)])) continue;
            // Adds rather than assigns, so repeated entries of one position are summed. This needs
            // `work` to be zero at the start of each column.
            work[sz(i)] += value[sz(el)];
            int length = 0;
            // Collects the path upwards from the entry until a node already on the stack, or k
            // itself. It is then put in front of what the stack holds, so the ancestors it ran
            // into still come later.
            for (; i != -1 && mark[sz(i)] != k; i = parent_[sz(i)]) {
                path[sz(length++)] = i;
                mark[sz(i)] = k;
            }
            while (length > 0) stack[sz(--top)] = path[sz(--length)];
        }
        // Solve L D l = a over the reach; l_k' D l_k comes off the diagonal.
        double pivot = diagonal[sz(k)];
        for (int p = top; p < n; p++) {
            const int i = stack[sz(p)];
            // Final by now: every node of the reach that updates i stands before it on the stack.
            // Clearing the slot leaves `work` all zero for the next column.
            const double y = work[sz(i)];
            work[sz(i)] = 0.0;
            double lki = 0.0;
            if (semidefinite && pivot_[sz(i)] == 0.0) {
                // A column of zero pivot spans nothing of A: no later row may
                // reach it beyond rounding.
                if (std::fabs(y) > rounding) return refused(k, y, i);
            } else {
                lki = y / pivot_[sz(i)];
                if (y != 0.0) {
                    // Only the rows stored so far, all less than k, are updated. They are
                    // ancestors of i within the reach, so each is read and cleared later in this
                    // same loop.
                    for (int64_t e = l_start_[sz(i)]; e < next[sz(i)]; e++)
                        work[sz(l_index_[sz(e)])] -= l_value_[sz(e)] * y;
                    pivot -= lki * y;
                }
            }
            // Stored even when the multiplier is 0, because `analyse` counted a slot for it.
            l_index_[sz(next[sz(i)])] = k;
            l_value_[sz(next[sz(i)]++)] = lki;
        }
        if (semidefinite) {
            if (!std::isfinite(pivot) || pivot < -rounding) return refused(k, pivot);
            // Stored as exactly 0 because later rows and `solve` recognise such a column by
            // comparing with 0. With a share of 1e-11 and a largest diagonal of 100, t is 1e-9: a
            // pivot of 3e-10 becomes 0, one of -2e-9 is refused.
            pivot_[sz(k)] = pivot > rounding ? pivot : 0.0;
        } else {
            // The negated comparison also refuses a NaN pivot; the finite test is there for plus
            // infinity. The share is taken of the original diagonal, not of what the updates left.
            if (!(pivot > rule.floor + rule.share * std::fabs(diagonal[sz(k)])) || !std::isfinite(pivot))
                return refused(k, pivot);
            pivot_[sz(k)] = pivot;
        }
    }
    return {};
}

void sparse_ldl::solve(std::span<double> x) const {
    // Forward pass with L: x[j] is final once the columns before j have been subtracted, and the
    // unit diagonal needs no division.
    for (int j = 0; j < n_; j++) {
        const double xj = x[sz(j)];
        if (xj == 0.0) continue;
        for (int64_t e = l_start_[sz(j)]; e < l_start_[sz(j) + 1]; e++) x[sz(l_index_[sz(e)])] -= l_value_[sz(e)] * xj;
    }
    for (int j = 0; j < n_; j++) x[sz(j)] = pivot_[sz(j)] == 0.0 ? 0.0 : x[sz(j)] / pivot_[sz(j)];
    // Backward pass with L', whose row j is column j of L. A column of zero pivot has only zero
    // multipliers, so its component stays 0.
    for (int j = n_ - 1; j >= 0; j--) {
        double sum = x[sz(j)];
        for (int64_t e = l_start_[sz(j)]; e < l_start_[sz(j) + 1]; e++) sum -= l_value_[sz(e)] * x[sz(l_index_[sz(e)])];
        x[sz(j)] = sum;
    }
}

// A view into the factor's own storage, which the next call of `factor` refills; j must be below
// `size()`.
std::span<const int> sparse_ldl::column_rows(int j) const {
    const std::size_t begin = sz(l_start_[sz(j)]);
    return {l_index_.data() + begin, sz(l_start_[sz(j) + 1]) - begin};
}

std::span<const double> sparse_ldl::column_values(int j) const {
    const std::size_t begin = sz(l_start_[sz(j)]);
    return {l_value_.data() + begin, sz(l_start_[sz(j) + 1]) - begin};
}

ldl_outcome pivoted_ldl(int n, std::span<const int> start, std::span<const int> index, std::span<const double> value,
                        std::span<const double> diagonal, double share, int max_rank, pivoted_ldl_factor& factor) {
    // Emptied first and assigned only at the very end, so every early return leaves it empty.
    factor = pivoted_ldl_factor();
    const ldl_outcome finite = finite_values(n, start, index, value, diagonal);
    if (!finite.factored()) return finite;
    const double rounding = share * largest_diagonal(n, diagonal);
    // The Schur complement left by the pivots so far, dense and by columns
    // (both triangles kept, so that a column is read in one sweep).
    const std::size_t size = sz(n);
    std::vector<double> s(size * size, 0.0);
    for (int k = 0; k < n; k++) {
        s[sz(k) * size + sz(k)] = diagonal[sz(k)];
        for (int el = start[sz(k)]; el < start[sz(k) + 1]; el++) {
            const int row = index[sz(el)];
            if (!read_entry(row, k, value[sz(el)])) continue;
            s[sz(k) * size + sz(row)] += value[sz(el)];
            s[sz(row) * size + sz(k)] += value[sz(el)];
        }
    }
    std::vector<int> remaining(size);
    for (int k = 0; k < n; k++) remaining[sz(k)] = k;
    pivoted_ldl_factor out;
    out.n = n;
    std::vector<double> column(size, 0.0);
    while (!remaining.empty()) {
        // The largest remaining diagonal (the first of equal ones).
        std::size_t best = 0;
        for (std::size_t p = 1; p < remaining.size(); p++)
            if (s[sz(remaining[p]) * size + sz(remaining[p])] > s[sz(remaining[best]) * size + sz(remaining[best])])
                best = p;
        const int j = remaining[best];
        const double d = s[sz(j) * size + sz(j)];
        // A NaN diagonal also ends the loop here and is then refused by the check of the remaining
        // entries.
        if (!(d > rounding)) break;
        if (!std::isfinite(d)) return refused(j, d);
        // Tested only when another pivot is needed, so a matrix of rank exactly `max_rank` still
        // factors.
        if (out.rank() == max_rank) {
            ldl_outcome outcome;
            outcome.status = ldl_status::too_much_fill;
            return outcome;
        }
        remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(best));
        // l = S(:, j) / d over the remaining columns; S -= d l l' there.
        std::fill(column.begin(), column.end(), 0.0);
        column[sz(j)] = 1.0;
        const double* sj = s.data() + sz(j) * size;
        for (const int i : remaining) column[sz(i)] = sj[sz(i)] / d;
        for (const int b : remaining) {
            // For the matrix with rows (4, 2) and (2, 1), d = 4 and l = (1, 0.5), so scaled is 2
            // and the last diagonal becomes 1 - 0.5 * 2 = 0: rank 1.
            const double scaled = d * column[sz(b)];
            if (scaled == 0.0) continue;
            double* sb = s.data() + sz(b) * size;
            for (const int a : remaining) sb[sz(a)] -= column[sz(a)] * scaled;
        }
        out.order.push_back(j);
        out.pivots.push_back(d);
        // All n values are appended, zeros included, because `column(k)` finds its values at
        // offset k * n.
        out.l.insert(out.l.end(), column.begin(), column.end());
    }
    // What is left must be rounding: a diagonal below -t, or an entry
    // beyond t, is a direction the pivots did not take.
    for (const int b : remaining) {
        for (const int a : remaining) {
            // Both triangles hold the same values, so one is enough. With a zero diagonal and an
            // off-diagonal 1, no pivot is taken, t is 0, and the entry 1 is refused here with
            // column 0 and reached 1.
            if (a > b) continue;
            const double entry = s[sz(b) * size + sz(a)];
            if (!std::isfinite(entry) || std::fabs(entry) > rounding) return refused(a, entry, b);
        }
    }
    factor = std::move(out);
    return {};
}

}  // namespace zb::math
