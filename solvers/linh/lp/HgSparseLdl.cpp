/*
 * Factors a sparse symmetric matrix as L D L' and solves with the result. The analysis finds the
 * elimination tree and the exact size of each column of L, the factor fills those columns one row
 * at a time, and the solve runs through L, D and L'. The factor relies on the analysed tree and
 * column starts, so it needs the same pattern, including which values are zero.
 */
#include "solvers/linh/lp/HgSparseLdl.h"

#include <cstddef>

namespace linh {

namespace {

// Two overloads, because row numbers are int while positions in L are int64_t.
size_t sz(int value) { return static_cast<size_t>(value); }
size_t sz(int64_t value) { return static_cast<size_t>(value); }

}  // namespace

bool HgSparseLdl::analyse(int n, const std::vector<int>& start, const std::vector<int>& index,
                          const std::vector<double>& value, int64_t max_nz) {
    // Reset first, so that after a refusal n_ is 0.
    n_ = 0;
    num_nz_ = 0;
    work_ = 0;
    parent_.assign(sz(n), -1);
    std::vector<int> ancestor(sz(n), -1);
    std::vector<int64_t> count(sz(n), 0);
    std::vector<int> mark(sz(n), -1);
    int64_t num_nz = 0;
    for (int k = 0; k < n; k++) {
        mark[sz(k)] = k;
        for (int el = start[sz(k)]; el < start[sz(k) + 1]; el++) {
            const int row = index[sz(el)];
            if (row >= k || value[sz(el)] == 0.0) continue;
            // The tree, with the ancestors compressed towards k.
            int i = row;
            // With entries (0,1) and (0,2), column 1 makes 1 the parent of 0. Column 2 then climbs
            // from 0 to 1 and makes 2 the parent of 1, which brings the fill-in entry (2,1).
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
                mark[sz(i)] = k;
                count[sz(i)]++;
                num_nz++;
            }
        }
        if (num_nz > max_nz) return false;
    }
    l_start_.assign(sz(n) + 1, 0);
    for (int i = 0; i < n; i++) {
        l_start_[sz(i) + 1] = l_start_[sz(i)] + count[sz(i)];
        // The c-th use of a column costs c multiply-adds, pivot update included, so 3 entries cost
        // 1 + 2 + 3 = 6.
        work_ += 0.5 * static_cast<double>(count[sz(i)]) * static_cast<double>(count[sz(i)] + 1);
    }
    n_ = n;
    num_nz_ = num_nz;
    return true;
}

bool HgSparseLdl::factor(const std::vector<int>& start, const std::vector<int>& index, const std::vector<double>& value,
                         const std::vector<double>& diagonal, const std::function<bool(int, double)>& accept) {
    const int n = n_;
    l_index_.assign(sz(num_nz_), 0);
    l_value_.assign(sz(num_nz_), 0.0);
    pivot_.assign(sz(n), 0.0);
    // The next free slot of each column of L. Rows arrive in increasing k, which keeps every
    // column sorted.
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
            if (i >= k || value[sz(el)] == 0.0) continue;
            work[sz(i)] += value[sz(el)];
            int length = 0;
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
            const double y = work[sz(i)];
            work[sz(i)] = 0.0;
            const double lki = y / pivot_[sz(i)];
            // A value that cancelled to zero needs no update but is still stored below, since the
            // analysis counted its slot.
            if (y != 0.0) {
                for (int64_t e = l_start_[sz(i)]; e < next[sz(i)]; e++)
                    work[sz(l_index_[sz(e)])] -= l_value_[sz(e)] * y;
                pivot -= lki * y;
            }
            l_index_[sz(next[sz(i)])] = k;
            l_value_[sz(next[sz(i)]++)] = lki;
        }
        // Later columns divide by this pivot, so accept has to refuse zero.
        if (!accept(k, pivot)) return false;
        pivot_[sz(k)] = pivot;
    }
    return true;
}

void HgSparseLdl::solve(std::vector<double>& x) const {
    for (int j = 0; j < n_; j++) {
        const double xj = x[sz(j)];
        if (xj == 0.0) continue;
        for (int64_t e = l_start_[sz(j)]; e < l_start_[sz(j) + 1]; e++) x[sz(l_index_[sz(e)])] -= l_value_[sz(e)] * xj;
    }
    for (int j = 0; j < n_; j++) x[sz(j)] /= pivot_[sz(j)];
    // Runs backwards, because each x[j] needs the final values of the rows below it.
    for (int j = n_ - 1; j >= 0; j--) {
        double sum = x[sz(j)];
        for (int64_t e = l_start_[sz(j)]; e < l_start_[sz(j) + 1]; e++) sum -= l_value_[sz(e)] * x[sz(l_index_[sz(e)])];
        x[sz(j)] = sum;
    }
}

}  // namespace linh
