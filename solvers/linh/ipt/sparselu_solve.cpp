// Sparse LU kernel: dense and sparse solves and the solves that prepare a
// column replacement.
#include <algorithm>
#include <climits>
#include <cmath>

#include "solvers/linh/ipt/sparselu_internal.h"

namespace linh {
namespace ipt {

// Solves with L, the row etas and U, forward or transposed, for dense and sparse right-hand sides.
// The sparse path first searches depth-first for the entries that can become nonzero, then
// computes only those in topological order; when the pattern grows too dense, it sweeps all pivots
// instead. work0 must be zero on entry and is zero again on return, marked tells visited entries
// by a fresh marker per search, and iwork holds the order in its lower half and the search stack
// in its upper half. The solves for an update also leave the spike behind U or a new row eta
// behind L, and report a shortfall if there is no room.
int lu_solve_symbolic(int m, const int* begin, const int* end, const int* index, int nrhs, const int* irhs, int* xi,
                      int* marked, int marker, int* pstack) {
    // The stack grows from the front of xi and the finished order from its back. A node is on only
    // one of them at a time, so m entries are enough for both.
    int top = m;
    for (int t = 0; t < nrhs; ++t) {
        const int start = irhs[t];
        if (marked[start] == marker) continue;
        int head = 0;
        xi[0] = start;
        while (head >= 0) {
            const int j = xi[head];
            if (marked[j] != marker) {
                marked[j] = marker;
                // Set on the first visit only. When the search returns to j from a child, it
                // continues at the saved position instead of scanning the list again.
                pstack[head] = begin[j];
            }
            bool done = true;
            // Without end pointers a list is closed by a negative index, so the position limit is
            // switched off.
            const int pend = end ? end[j] : INT_MAX;
            for (int p = pstack[head]; p < pend; ++p) {
                const int i = index[p];
                if (i < 0) break;
                if (marked[i] == marker) continue;
                pstack[head] = p + 1;
                xi[++head] = i;
                done = false;
                break;
            }
            if (done) {
                // The stack slot is given up before the order is extended, which keeps the two
                // apart even when all m nodes are reached. A node finishes after everything it
                // leads to and is placed in front of it: for 0 -> 1 -> 2 started at 0, nodes
                // finish as 2, 1, 0 and are read from top as 0, 1, 2.
                --head;
                xi[--top] = j;
            }
        }
    }
    return top;
}

namespace {

// Numeric solve over a topological order; lists by begin/end or closed by
// -1 (end null). Appends kept nodes to out; returns the operation count.
double lu_solve_triangular(int nz, const int* order, const int* begin, const int* end, const int* index,
                           const double* value, const double* diag, double drop_tol, double* x, int* out, int* nout) {
    double flops = 0;
    for (int t = 0; t < nz; ++t) {
        const int i = order[t];
        // The search ignores values, so an entry it reached can still be exactly zero; it has no
        // effect and is left out of the result.
        if (x[i] == 0) continue;
        if (diag) {
            x[i] /= diag[i];
            flops += 1;
        }
        // The topological order guarantees that x[i] has received all its contributions by now.
        const double xi = x[i];
        const int pend = end ? end[i] : INT_MAX;
        for (int p = begin[i]; p < pend && index[p] >= 0; ++p) {
            x[index[p]] -= xi * value[p];
            flops += 1;
        }
        // A small entry has already been passed on to the others at this point; dropping only
        // removes it from the result and zeroes its slot.
        if (std::fabs(xi) > drop_tol)
            out[(*nout)++] = i;
        else
            x[i] = 0;
    }
    return flops;
}

// Forward steps with L and the row etas: b scattered into work0, the
// pattern (rows) in `pat`, its length returned. Pattern rows carry the
// current marker.
int forward_L_R(lu_state& s, int nzrhs, const int* irhs, const double* xrhs, int* pat) {
    const int m = s.m;
    int* xi = s.iwork;
    int* pstack = s.iwork + m;
    const int marker = s.next_marker();
    const int top = lu_solve_symbolic(m, s.L_begin_row, nullptr, s.Li, nzrhs, irhs, xi, s.marked, marker, pstack);
    // Plain assignment, so if an index occurs twice in irhs the last value counts.
    for (int t = 0; t < nzrhs; ++t) s.work0[irhs[t]] = xrhs[t];
    int np = 0;
    s.flops_L += lu_solve_triangular(m - top, xi + top, s.L_begin_row, nullptr, s.Li, s.Lx, nullptr, s.drop_tol,
                                     s.work0, pat, &np);
    // Marks are taken off the whole reach and put back on the kept rows only. A row that was
    // dropped can then be appended again if an eta below makes it nonzero.
    for (int t = top; t < m; ++t) s.marked[xi[t]] = 0;
    for (int t = 0; t < np; ++t) s.marked[pat[t]] = marker;
    double rflops = 0;
    for (int k = 0; k < s.ft_updates; ++k) {
        double sum = 0;
        // Etas are applied oldest first. Each one changes a single row, by the product of its
        // entries with the current vector.
        for (int p = s.R_begin[k]; p < s.R_begin[k + 1]; ++p) sum += s.Lx[p] * s.work0[s.Li[p]];
        rflops += s.R_begin[k + 1] - s.R_begin[k];
        const int r = s.eta_row[k];
        s.work0[r] -= sum;
        if (sum != 0 && s.marked[r] != marker) {
            s.marked[r] = marker;
            pat[np++] = r;
        }
    }
    s.flops_R += rflops;
    // Work spent on etas is summed up here, and lu_save reports it relative to cost_denominator.
    s.cost_numerator += rflops;
    return np;
}

// Forward step with U from the pattern (rows, held in ilhs) in work0 into
// lhs by column; the result pattern replaces it in ilhs.
void forward_U(lu_state& s, int np, int* p_nzlhs, int* ilhs, double* lhs) {
    const int m = s.m;
    int nout = 0;
    // With m = 1000 and a limit of 0.05, a pattern of 51 rows takes the full sweep over the
    // pivots, one of 50 the search.
    if (np > m * s.sparse_limit) {
        double flops = 0;
        // The pivot sequence may be longer than m because it can hold outdated pairs, of which the
        // last one counts. Going backwards meets that one first and zeroes work0[i], so an earlier
        // pair for the same row is skipped.
        for (int k = s.pivot_len - 1; k >= 0; --k) {
            const int i = s.pivot_row[k];
            if (s.work0[i] == 0) continue;
            const int j = s.pivot_col[k];
            const double x = s.work0[i] / s.row_pivot[i];
            s.work0[i] = 0;
            for (int p = s.U_begin[i]; s.Ui[p] >= 0; ++p) s.work0[s.Ui[p]] -= s.Ux[p] * x, flops += 1;
            if (std::fabs(x) > s.drop_tol) {
                lhs[j] = x;
                ilhs[nout++] = j;
            }
        }
        s.flops_U += flops;
    } else {
        int* xi = s.iwork;
        int* pstack = s.iwork + m;
        const int marker = s.next_marker();
        // ilhs supplies the start rows here and receives the result in the next call; this works
        // because the search is over by then.
        const int top = lu_solve_symbolic(m, s.U_begin, nullptr, s.Ui, np, ilhs, xi, s.marked, marker, pstack);
        s.flops_U += lu_solve_triangular(m - top, xi + top, s.U_begin, nullptr, s.Ui, s.Ux, s.row_pivot, s.drop_tol,
                                         s.work0, ilhs, &nout);
        // Results are indexed by pivot row in work0 but by column in lhs, so each index is
        // translated in place while work0 is cleared.
        for (int t = 0; t < nout; ++t) {
            const int i = ilhs[t];
            const int j = s.pivotcol_of_row[i];
            lhs[j] = s.work0[i];
            s.work0[i] = 0;
            ilhs[t] = j;
        }
    }
    *p_nzlhs = nout;
}

// Transposed steps with the older row etas (newest first) and L', on lhs
// with its pattern of marked rows.
void transposed_R_L(lu_state& s, int marker, int* p_nzlhs, int* ilhs, double* lhs) {
    const int m = s.m;
    int np = *p_nzlhs;
    double rflops = 0;
    // The reverse of the order in forward_L_R, as the transposed product requires. Here one value
    // is spread over the eta's rows, so several rows can become nonzero.
    for (int k = s.ft_updates - 1; k >= 0; --k) {
        const double x = lhs[s.eta_row[k]];
        if (x == 0) continue;
        for (int p = s.R_begin[k]; p < s.R_begin[k + 1]; ++p) {
            const int r = s.Li[p];
            lhs[r] -= s.Lx[p] * x;
            if (s.marked[r] != marker) {
                s.marked[r] = marker;
                ilhs[np++] = r;
            }
        }
        rflops += s.R_begin[k + 1] - s.R_begin[k];
    }
    s.flops_R += rflops;
    s.cost_numerator += rflops;
    if (np > m * s.sparse_limit) {
        double flops = 0;
        // The sweep rebuilds the pattern from nothing, so the old list can be overwritten.
        np = 0;
        for (int k = m - 1; k >= 0; --k) {
            const int i = s.L_rows[k];
            const double x = lhs[i];
            if (x == 0) continue;
            for (int p = s.Lt_begin_pos[k]; s.Li[p] >= 0; ++p) lhs[s.Li[p]] -= s.Lx[p] * x, flops += 1;
            if (std::fabs(x) > s.drop_tol)
                ilhs[np++] = i;
            else
                lhs[i] = 0;
        }
        s.flops_L += flops;
    } else {
        int* xi = s.iwork;
        int* pstack = s.iwork + m;
        // The pattern rows still carry the caller's marker; searching with it would take them for
        // already visited.
        const int mk = s.next_marker();
        const int top = lu_solve_symbolic(m, s.Lt_begin_row, nullptr, s.Li, np, ilhs, xi, s.marked, mk, pstack);
        np = 0;
        s.flops_L += lu_solve_triangular(m - top, xi + top, s.Lt_begin_row, nullptr, s.Li, s.Lx, nullptr, s.drop_tol,
                                         lhs, ilhs, &np);
    }
    *p_nzlhs = np;
}

}  // namespace

// Drops outdated pivot pairs by keeping the last occurrence of each column. With m = 3, columns 0,
// 1, 2, 1 become 0, 2, 1. The survivors are collected at the tail and then moved to the front.
void lu_garbage_perm(lu_state& s) {
    if (s.pivot_len <= s.m) return;
    const int marker = s.next_marker();
    int put = s.pivot_len;
    for (int k = s.pivot_len - 1; k >= 0; --k) {
        const int j = s.pivot_col[k];
        if (s.marked[j] == marker) continue;
        s.marked[j] = marker;
        --put;
        s.pivot_col[put] = j;
        s.pivot_row[put] = s.pivot_row[k];
    }
    const int n = s.pivot_len - put;
    // Source and destination may overlap; copying forwards is fine because the destination starts
    // first.
    std::copy(s.pivot_col + put, s.pivot_col + put + n, s.pivot_col);
    std::copy(s.pivot_row + put, s.pivot_row + put + n, s.pivot_row);
    s.pivot_len = n;
}

void lu_solve_dense(lu_state& s, const double* rhs, double* lhs, char trans) {
    const int m = s.m;
    // The loops below run over exactly m pivots, so outdated pairs have to go first.
    lu_garbage_perm(s);
    double* w = s.work1;
    // Working on a copy leaves rhs unchanged and lets rhs and lhs be the same array.
    std::copy(rhs, rhs + m, w);
    if (trans == 'T' || trans == 't') {
        // The transposed system takes the factors in the opposite order: U first, then the etas
        // from the newest, then L from its last position. No division is needed for L, as its
        // diagonal is one.
        for (int k = 0; k < m; ++k) {
            const int j = s.pivot_col[k], i = s.pivot_row[k];
            const double x = w[j] / s.col_pivot[j];
            for (int p = s.W_begin[j]; p < s.W_end[j]; ++p) w[s.Wi[p]] -= s.Wx[p] * x;
            lhs[i] = x;
        }
        for (int k = s.ft_updates - 1; k >= 0; --k) {
            const double x = lhs[s.eta_row[k]];
            for (int p = s.R_begin[k]; p < s.R_begin[k + 1]; ++p) lhs[s.Li[p]] -= s.Lx[p] * x;
        }
        for (int k = m - 1; k >= 0; --k) {
            double x = lhs[s.L_rows[k]];
            for (int p = s.L_begin_pos[k]; s.Li[p] >= 0; ++p) x -= s.Lx[p] * lhs[s.Li[p]];
            lhs[s.L_rows[k]] = x;
        }
    } else {
        // L is applied through its row-wise copy, one dot product per position, before the etas
        // and the backward sweep with U.
        for (int k = 0; k < m; ++k) {
            double x = w[s.L_rows[k]];
            for (int p = s.Lt_begin_pos[k]; s.Li[p] >= 0; ++p) x -= s.Lx[p] * w[s.Li[p]];
            w[s.L_rows[k]] = x;
        }
        for (int k = 0; k < s.ft_updates; ++k) {
            double sum = 0;
            for (int p = s.R_begin[k]; p < s.R_begin[k + 1]; ++p) sum += s.Lx[p] * w[s.Li[p]];
            w[s.eta_row[k]] -= sum;
        }
        for (int k = m - 1; k >= 0; --k) {
            const int j = s.pivot_col[k], i = s.pivot_row[k];
            const double x = w[i] / s.row_pivot[i];
            for (int p = s.U_begin[i]; s.Ui[p] >= 0; ++p) w[s.Ui[p]] -= s.Ux[p] * x;
            lhs[j] = x;
        }
    }
}

void lu_solve_sparse(lu_state& s, int nzrhs, const int* irhs, const double* xrhs, int* p_nzlhs, int* ilhs, double* lhs,
                     char trans) {
    const int m = s.m;
    if (trans == 'T' || trans == 't') {
        int* xi = s.iwork;
        int* pstack = s.iwork + m;
        int marker = s.next_marker();
        // The nodes of this search are columns, and the lists in W have explicit ends, unlike
        // those of L and U.
        const int top = lu_solve_symbolic(m, s.W_begin, s.W_end, s.Wi, nzrhs, irhs, xi, s.marked, marker, pstack);
        for (int t = 0; t < nzrhs; ++t) s.work0[irhs[t]] = xrhs[t];
        int nres = 0;
        // The kept columns go to the tail of ilhs's scratch: reuse pstack.
        s.flops_U += lu_solve_triangular(m - top, xi + top, s.W_begin, s.W_end, s.Wi, s.Wx, s.col_pivot, s.drop_tol,
                                         s.work0, pstack, &nres);
        // The marks set so far refer to columns, while from here on the same array marks rows.
        marker = s.next_marker();
        int np = 0;
        for (int t = 0; t < nres; ++t) {
            const int c = pstack[t];
            const int i = s.pivotrow_of_col[c];
            lhs[i] = s.work0[c];
            s.work0[c] = 0;
            s.marked[i] = marker;
            ilhs[np++] = i;
        }
        *p_nzlhs = np;
        transposed_R_L(s, marker, p_nzlhs, ilhs, lhs);
    } else {
        // ilhs first carries the row pattern between the two steps and ends up holding the columns
        // of the solution.
        const int np = forward_L_R(s, nzrhs, irhs, xrhs, ilhs);
        forward_U(s, np, p_nzlhs, ilhs, lhs);
    }
}

int lu_solve_for_update(lu_state& s, int nzrhs, const int* irhs, const double* xrhs, int* p_nzlhs, int* ilhs,
                        double* lhs, char trans) {
    const int m = s.m;
    if (trans == 'T' || trans == 't') {
        // Only the first index is used, the column to be replaced; nzrhs and xrhs play no part in
        // this direction.
        const int j = irhs[0];
        const int i = s.pivotrow_of_col[j];
        int* xi = s.iwork;
        int* pstack = s.iwork + m;
        const int marker = s.next_marker();
        const int nstart = s.W_end[j] - s.W_begin[j];
        // The search starts from the entries stored in W for column j, not from j itself. Solving
        // with them gives the new row eta.
        const int top =
            lu_solve_symbolic(m, s.W_begin, s.W_end, s.Wi, nstart, s.Wi + s.W_begin[j], xi, s.marked, marker, pstack);
        const int reach = m - top;
        // Etas lie one after another in the arrays of L, and this is the first free position.
        const int at = s.R_begin[s.ft_updates];
        // Tested before work0 is touched, so the call can simply be repeated. With a capacity of
        // 100, at = 95 and a reach of 8, the shortfall is 3.
        if (s.mem_L - at < reach) {
            s.more_L = reach - (s.mem_L - at);
            return sparselu_reallocate;
        }
        for (int p = s.W_begin[j]; p < s.W_end[j]; ++p) s.work0[s.Wi[p]] = s.Wx[p];
        int nres = 0;
        // The tolerance is zero here so that the eta keeps every nonzero; drop_tol is applied only
        // to the solution below.
        s.flops_U += lu_solve_triangular(reach, xi + top, s.W_begin, s.W_end, s.Wi, s.Wx, s.col_pivot, 0.0, s.work0,
                                         pstack, &nres);
        int put = at;
        // The whole reach is stored, zeros included, which matches the room checked above. Columns
        // are translated to pivot rows because etas act on rows.
        for (int t = top; t < m; ++t) {
            const int c = xi[t];
            s.Li[put] = s.pivotrow_of_col[c];
            s.Lx[put++] = s.work0[c];
            s.work0[c] = 0;
        }
        // ft_updates is not raised here, so the eta is only prepared: solves do not apply it yet,
        // and repeating this call overwrites it.
        s.R_begin[s.ft_updates + 1] = put;
        s.eta_row[s.ft_updates] = i;
        s.replace_col = j;
        if (p_nzlhs) {
            const int mk = s.next_marker();
            const double piv = s.col_pivot[j];
            int np = 0;
            // The solution with U transposed follows from the eta without another solve: 1 / piv
            // in the pivot row and the negated eta entries divided by piv elsewhere.
            lhs[i] = 1.0 / piv;
            s.marked[i] = mk;
            ilhs[np++] = i;
            for (int p = at; p < put; ++p) {
                // Compares the quotient with the tolerance without dividing. Written as a
                // negation, it also skips NaN.
                if (!(std::fabs(s.Lx[p]) > std::fabs(piv) * s.drop_tol)) continue;
                const int r = s.Li[p];
                lhs[r] = -s.Lx[p] / piv;
                s.marked[r] = mk;
                ilhs[np++] = r;
            }
            *p_nzlhs = np;
            transposed_R_L(s, mk, p_nzlhs, ilhs, lhs);
        }
        return sparselu_ok;
    }
    // The pattern lives in ilhs when a solution is wanted, else in the
    // upper half of the work area (free once the reach is computed).
    int* pat = p_nzlhs ? ilhs : s.iwork + m;
    const int np = forward_L_R(s, nzrhs, irhs, xrhs, pat);
    const int start = s.U_begin[m];
    // One place beyond the np entries is needed for the closing -1. With mem_U = 50, start = 45
    // and np = 5, the shortfall is 1.
    if (np >= s.mem_U - start) {
        // The retry scatters the right-hand side again and needs work0 to be zero.
        for (int t = 0; t < np; ++t) s.work0[pat[t]] = 0;
        s.more_U = np + start - s.mem_U + 1;
        return sparselu_reallocate;
    }
    int put = start;
    for (int t = 0; t < np; ++t) {
        const int r = pat[t];
        s.Ui[put] = r;
        s.Ux[put++] = s.work0[r];
        // If a solution is wanted, the values stay in work0 for forward_U, which clears them
        // itself.
        if (!p_nzlhs) s.work0[r] = 0;
    }
    s.Ui[put] = -1;
    // Together with replace_col from the transposed call, this lets sparselu_update go ahead.
    s.spike_ready = 0;
    // Must come after the spike has been stored, because it consumes work0 and overwrites the
    // pattern in ilhs.
    if (p_nzlhs) forward_U(s, np, p_nzlhs, ilhs, lhs);
    return sparselu_ok;
}

}  // namespace ipt
}  // namespace linh
