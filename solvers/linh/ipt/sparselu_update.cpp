// Sparse LU kernel: column replacement by a Forrest-Tomlin row eta or, when
// the new column does not meet the eta, by a symmetric permutation of the
// pivot order; a new column without an entry in the replaced pivot row is
// absorbed by a cyclic permutation of pivots along a path in U.
#include <algorithm>
#include <cmath>

#include "solvers/linh/ipt/sparselu_internal.h"

namespace linh {
namespace ipt {

namespace {

int floor_int(double x) { return static_cast<int>(std::floor(x)); }

// Removes index idx from a row-file line (the last entry fills the hole).
void line_remove(lu_state& s, int line, int idx) {
    for (int p = s.W_begin[line]; p < s.W_end[line]; ++p)
        if (s.Wi[p] == idx) {
            --s.W_end[line];
            s.Wi[p] = s.Wi[s.W_end[line]];
            s.Wx[p] = s.Wx[s.W_end[line]];
            return;
        }
}

// Removes the pair of row `row` from the U column stored at `begin`.
bool column_remove(lu_state& s, int begin, int row) {
    if (begin == 0) return false;
    int last = begin;
    while (s.Ui[last] >= 0) ++last;
    --last;  // last pair
    for (int p = begin; p <= last; ++p)
        if (s.Ui[p] == row) {
            s.Ui[p] = s.Ui[last];
            s.Ux[p] = s.Ux[last];
            s.Ui[last] = -1;
            return true;
        }
    return false;
}

// Compacts U's column storage: columns keep their storage order.
void compact_U(lu_state& s) {
    const int m = s.m;
    int* rows = s.iwork;
    int n = 0;
    for (int i = 0; i < m; ++i) {
        if (s.U_begin[i] > 0 && s.Ui[s.U_begin[i]] < 0) s.U_begin[i] = 0;
        if (s.U_begin[i] > 0) rows[n++] = i;
    }
    std::sort(rows, rows + n, [&](int a, int b) { return s.U_begin[a] < s.U_begin[b]; });
    int put = 1;
    for (int t = 0; t < n; ++t) {
        const int i = rows[t];
        int p = s.U_begin[i];
        s.U_begin[i] = put;
        for (; s.Ui[p] >= 0; ++p) {
            s.Ui[put] = s.Ui[p];
            s.Ux[put++] = s.Ux[p];
        }
        s.Ui[put++] = -1;
    }
    s.U_begin[m] = put;
}

// Forrest-Tomlin: row i leaves U, the prepared eta keeps its nonzeros.
void forrest_tomlin(lu_state& s, int j, int i) {
    const int ft = s.ft_updates;
    for (int p = s.W_begin[j]; p < s.W_end[j]; ++p) {
        const int c = s.Wi[p];
        if (column_remove(s, s.U_begin[s.pivotrow_of_col[c]], i)) s.nz_U -= 1;
    }
    s.W_end[j] = s.W_begin[j];
    const int eb = s.R_begin[ft], ee = s.R_begin[ft + 1];
    int put = eb;
    double emax = 0;
    for (int p = eb; p < ee; ++p) {
        if (s.Lx[p] == 0) continue;
        s.Li[put] = s.Li[p];
        s.Lx[put++] = s.Lx[p];
        emax = std::max(emax, std::fabs(s.Lx[p]));
    }
    s.R_begin[ft + 1] = put;
    s.nz_R += put - eb;
    s.max_eta = std::max(s.max_eta, emax);
    s.ft_updates += 1;
    s.ft_updates_total += 1;
}

// Position of index idx in a row-file line, -1 when absent.
int line_find(const lu_state& s, int line, int idx) {
    for (int p = s.W_begin[line]; p < s.W_end[line]; ++p)
        if (s.Wi[p] == idx) return p;
    return -1;
}

// Position of the pair of row `row` in the U column stored at `begin`.
int column_find(const lu_state& s, int begin, int row) {
    if (begin == 0) return -1;
    for (int p = begin; s.Ui[p] >= 0; ++p)
        if (s.Ui[p] == row) return p;
    return -1;
}

bool tiny_pivot(const lu_state& s, double v) { return v == 0 || std::fabs(v) < s.abs_pivot_tol; }

// The replacement of column j (pivot row i), whose new column is already
// installed in U without an entry in row i, as a cyclic permutation of
// pivots: a path j = c0 -> c1 -> ... -> ck in the row graph of U (line c_t
// lists c_{t+1}, line ck lists j) lets c_{t+1} take the pivot row of c_t
// and j the pivot row of ck. Depth-first searches from the path's columns
// give an order of all columns that follow them in which the permuted U is
// triangular again; when no such order exists, or a new pivot would be
// zero, nothing is changed and false is returned. On success the columns
// of the new pivot order are iwork[*p_top..m).
bool cyclic_permute(lu_state& s, int j, int* p_top, int* p_len) {
    const int m = s.m;
    const int i = s.pivotrow_of_col[j];
    int* queue = s.iwork;
    int* pred = s.iwork + m;
    // The path is kept in work1 (free scratch) while the searches use iwork.
    double* path = s.work1;

    // Breadth-first search for the shortest path from line j to a line
    // that lists j.
    int marker = s.next_marker();
    s.marked[j] = marker;
    queue[0] = j;
    int head = 0, tail = 1, last = -1;
    while (head < tail && last < 0) {
        const int c = queue[head++];
        for (int p = s.W_begin[c]; p < s.W_end[c]; ++p) {
            const int next = s.Wi[p];
            if (s.marked[next] == marker) continue;
            s.marked[next] = marker;
            pred[next] = c;
            queue[tail++] = next;
            if (line_find(s, next, j) >= 0) {
                last = next;
                break;
            }
        }
    }
    if (last < 0) return false;
    int k = 0;
    for (int c = last; c != j; c = pred[c]) ++k;
    *p_len = k + 1;
    for (int c = last, t = k; t > 0; --t) {
        path[t] = c;
        c = pred[c];
    }
    path[0] = j;
    const auto at = [&](int t) { return static_cast<int>(path[t]); };

    // Depth-first searches sharing their marks and one output list: the
    // search from c_t runs with the edge to c_{t+1} hidden, and c_{t+1}
    // takes c_t's place in the list; j takes ck's place.
    marker = s.next_marker();
    int* xi = s.iwork;
    int* pstack = s.iwork + m;
    int top = m;
    for (int t = 0; t <= k; ++t) {
        const int c = at(t);
        const int succ = t < k ? at(t + 1) : j;
        const int hide = line_find(s, c, succ);
        if (tiny_pivot(s, s.Wx[hide])) return false;
        if (t < k) s.Wi[hide] = c;
        // The output list ends at top: each search places its columns
        // before those of the searches already run.
        top = lu_solve_symbolic(top, s.W_begin, s.W_end, s.Wi, 1, &c, xi, s.marked, marker, pstack);
        s.Wi[hide] = succ;
        xi[top] = succ;
        if (t < k && s.marked[succ] == marker) return false;
    }
    // Every other row of the new column must stay before j's place, the
    // front of the list.
    const int ck = at(k);
    for (int p = s.U_begin[i]; s.Ui[p] >= 0; ++p) {
        const int c = s.pivotcol_of_row[s.Ui[p]];
        if (c != ck && s.marked[c] == marker) return false;
    }

    // Values: in line c_t the entry of c_{t+1} becomes its pivot and its
    // slot takes c_t's old pivot (removed in the line of row i, whose old
    // pivot belonged to the replaced column); likewise in the columns.
    double old_pivot = 0;
    int old_row = i;
    for (int t = 0; t <= k; ++t) {
        const int c = at(t);
        const int succ = t < k ? at(t + 1) : j;
        const int pos = line_find(s, c, succ);
        const double v = s.Wx[pos];
        if (t == 0) {
            --s.W_end[c];
            s.Wi[pos] = s.Wi[s.W_end[c]];
            s.Wx[pos] = s.Wx[s.W_end[c]];
        } else {
            s.Wi[pos] = c;
            s.Wx[pos] = old_pivot;
        }
        if (t < k) {
            const int succ_row = s.pivotrow_of_col[succ];
            old_pivot = s.col_pivot[succ];
            const int q = column_find(s, s.U_begin[succ_row], old_row);
            s.Ui[q] = succ_row;
            s.Ux[q] = old_pivot;
            old_row = succ_row;
        } else {
            column_remove(s, s.U_begin[i], old_row);
        }
        s.col_pivot[succ] = v;
        s.min_pivot = std::min(s.min_pivot, std::fabs(v));
        s.max_pivot = std::max(s.max_pivot, std::fabs(v));
    }
    s.nz_U -= 1;

    // Maps and column storage: c_{t+1} takes the pivot row of c_t, j that
    // of ck; each column's storage follows its pivot row.
    const int u0 = s.U_begin[i];
    int prev_row = i;
    for (int t = 1; t <= k; ++t) {
        const int c = at(t);
        const int r = s.pivotrow_of_col[c];
        s.U_begin[prev_row] = s.U_begin[r];
        s.pivotrow_of_col[c] = prev_row;
        s.pivotcol_of_row[prev_row] = c;
        s.row_pivot[prev_row] = s.col_pivot[c];
        prev_row = r;
    }
    s.U_begin[prev_row] = u0;
    s.pivotrow_of_col[j] = prev_row;
    s.pivotcol_of_row[prev_row] = j;
    s.row_pivot[prev_row] = s.col_pivot[j];

    // Row file: line c_{t+1} takes over the storage and order position of
    // line c_t, line j those of line ck. The path's columns are marked
    // negative (-1 - t) while their links are renamed.
    int carry[4] = {s.W_begin[j], s.W_end[j], s.W_next[j], s.W_prev[j]};
    for (int t = 1; t <= k; ++t) {
        const int c = at(t);
        const int held[4] = {s.W_begin[c], s.W_end[c], s.W_next[c], s.W_prev[c]};
        s.W_begin[c] = carry[0], s.W_end[c] = carry[1], s.W_next[c] = carry[2], s.W_prev[c] = carry[3];
        std::copy(held, held + 4, carry);
    }
    s.W_begin[j] = carry[0], s.W_end[j] = carry[1], s.W_next[j] = carry[2], s.W_prev[j] = carry[3];
    for (int t = 0; t <= k; ++t) s.marked[at(t)] = -1 - t;
    const auto on_path = [&](int x) { return x < m && s.marked[x] < 0; };
    // The storage of line c_t now belongs to line c_{t+1} (ck's to j).
    const auto rename = [&](int x) { return on_path(x) ? at(-s.marked[x] % (k + 1)) : x; };
    for (int t = 0; t <= k; ++t) {
        const int c = at(t);
        s.W_next[c] = rename(s.W_next[c]);
        s.W_prev[c] = rename(s.W_prev[c]);
    }
    for (int t = 0; t <= k; ++t) {
        const int c = at(t);
        if (!on_path(s.W_prev[c])) s.W_next[s.W_prev[c]] = c;
        if (!on_path(s.W_next[c])) s.W_prev[s.W_next[c]] = c;
    }
    for (int t = 0; t <= k; ++t) s.marked[at(t)] = marker;
    *p_top = top;
    return true;
}

// The cyclic permutation; work1, which held the path, is left zero as the
// factorisation expects it.
bool cyclic_update(lu_state& s, int j, int* p_top) {
    int len = 0;
    const bool done = cyclic_permute(s, j, p_top, &len);
    std::fill(s.work1, s.work1 + len, 0.0);
    return done;
}

}  // namespace

int lu_update(lu_state& s, double pivot_in) {
    const int m = s.m;
    const int j = s.replace_col;
    const int i = s.pivotrow_of_col[j];
    const int ft = s.ft_updates;

    // 1. The spike's diagonal entry goes last.
    const int sp = s.U_begin[m];
    int send = sp;
    while (s.Ui[send] >= 0) ++send;
    double d = 0;
    bool has_diag = false;
    for (int p = sp; p < send; ++p)
        if (s.Ui[p] == i) {
            d = s.Ux[p];
            has_diag = true;
            for (int q = p; q + 1 < send; ++q) {
                s.Ui[q] = s.Ui[q + 1];
                s.Ux[q] = s.Ux[q + 1];
            }
            s.Ui[send - 1] = i;
            s.Ux[send - 1] = d;
            break;
        }
    const int nsp = has_diag ? send - sp - 1 : send - sp;

    // 2. The new pivot.
    const int marker = s.next_marker();
    const int eb = s.R_begin[ft], ee = s.R_begin[ft + 1];
    for (int p = eb; p < ee; ++p) {
        s.marked[s.Li[p]] = marker;
        s.work1[s.Li[p]] = s.Lx[p];
    }
    double piv = d;
    bool overlap = false;
    for (int p = sp; p < sp + nsp; ++p)
        if (s.marked[s.Ui[p]] == marker) {
            piv -= s.Ux[p] * s.work1[s.Ui[p]];
            overlap = true;
        }
    for (int p = eb; p < ee; ++p) s.work1[s.Li[p]] = 0;

    // 3. A zero pivot leaves the factorisation as it was.
    if (piv == 0 || std::fabs(piv) < s.abs_pivot_tol) return sparselu_singular_update;

    // 4. Room in the row file for the lines that must move.
    int need = 0;
    for (int p = sp; p < sp + nsp; ++p) {
        const int c = s.pivotcol_of_row[s.Ui[p]];
        if (s.W_end[c] == s.W_begin[s.W_next[c]]) {
            const int len = s.W_end[c] - s.W_begin[c];
            need = floor_int(need + (len + 1) + (len + 1) * s.line_growth + s.line_pad);
        }
    }
    const int free_end = s.W_end[m] - s.W_begin[m];
    if (free_end < need) {
        s.more_W = need - free_end;
        return sparselu_reallocate;
    }

    // 5. The old column leaves U.
    const double old_pivot = s.col_pivot[j];
    if (s.U_begin[i] > 0) {
        for (int p = s.U_begin[i]; s.Ui[p] >= 0; ++p) {
            line_remove(s, s.pivotcol_of_row[s.Ui[p]], j);
            s.nz_U -= 1;
            s.Ui[p] = -1;
        }
    }
    // 6. The spike becomes the new column.
    s.U_begin[i] = nsp > 0 ? sp : 0;
    s.Ui[sp + nsp] = -1;
    s.U_begin[m] = sp + nsp + 1;
    for (int p = sp; p < sp + nsp; ++p) {
        const int c = s.pivotcol_of_row[s.Ui[p]];
        if (s.W_end[c] == s.W_begin[s.W_next[c]]) {
            const int len = s.W_end[c] - s.W_begin[c];
            lu_file_reappend(c, m, s.W_begin, s.W_end, s.W_next, s.W_prev, s.Wi, s.Wx,
                             floor_int((len + 1) * s.line_growth + 1 + s.line_pad));
        }
        s.Wi[s.W_end[c]] = j;
        s.Wx[s.W_end[c]++] = s.Ux[p];
    }
    s.nz_U += nsp;
    // 7.
    s.col_pivot[j] = s.row_pivot[i] = piv;

    // 8. The kind of update and the pivot pairs to append.
    int* pairs_col = s.iwork;
    int* pairs_row = s.iwork + m;
    int npairs = 0;
    int top = m;
    if (!has_diag && cyclic_update(s, j, &top)) {
        // No eta: the moved columns in their new order, each with its new
        // pivot row.
        pairs_col = s.iwork + top;
        npairs = m - top;
        for (int t = 0; t < npairs; ++t) pairs_row[t] = s.pivotrow_of_col[pairs_col[t]];
    } else {
        s.min_pivot = std::min(s.min_pivot, std::fabs(piv));
        s.max_pivot = std::max(s.max_pivot, std::fabs(piv));
        pairs_col[npairs] = j;
        pairs_row[npairs++] = i;
        if (has_diag && !overlap) {
            for (int p = eb; p < ee; ++p) {
                const int r = s.Li[p];
                pairs_col[npairs] = s.pivotcol_of_row[r];
                pairs_row[npairs++] = r;
            }
            s.perm_updates_total += 1;
        } else {
            forrest_tomlin(s, j, i);
        }
    }
    // 9. The pivot sequence.
    if (s.pivot_len + npairs > 2 * m) lu_garbage_perm(s);
    for (int t = 0; t < npairs; ++t) {
        s.pivot_col[s.pivot_len] = pairs_col[t];
        s.pivot_row[s.pivot_len++] = pairs_row[t];
    }
    // 10, 11. Storage compaction.
    if (s.U_begin[m] - s.nz_U - m > s.compress_limit * s.U_begin[m]) compact_U(s);
    if (s.W_begin[m] - floor_int(s.line_pad * m + (1 + s.line_growth) * s.nz_U) > s.compress_limit * s.W_begin[m])
        lu_file_compress(m, s.W_begin, s.W_end, s.W_next, s.Wi, s.Wx, s.line_growth, s.line_pad);
    // 12.
    s.pivot_error = std::fabs(piv - pivot_in * old_pivot) / (1 + std::fabs(piv));
    s.spike_ready = s.replace_col = -1;
    s.cost_numerator += ee - eb;
    s.update_count += 1;
    s.update_count_total += 1;
    return sparselu_ok;
}

}  // namespace ipt
}  // namespace linh
