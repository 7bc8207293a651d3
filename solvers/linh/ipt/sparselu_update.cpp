// Sparse LU kernel: column replacement by a Forrest-Tomlin row eta or, when
// the new column does not meet the eta, by a permutation of the pivot order.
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
    s.min_pivot = std::min(s.min_pivot, std::fabs(piv));
    s.max_pivot = std::max(s.max_pivot, std::fabs(piv));

    // 8. The kind of update and the pivot pairs to append.
    int* pairs_col = s.iwork;
    int* pairs_row = s.iwork + m;
    int npairs = 0;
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
        // Forrest-Tomlin: row i leaves U, the eta keeps its nonzeros.
        for (int p = s.W_begin[j]; p < s.W_end[j]; ++p) {
            const int c = s.Wi[p];
            if (column_remove(s, s.U_begin[s.pivotrow_of_col[c]], i)) s.nz_U -= 1;
        }
        s.W_end[j] = s.W_begin[j];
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
