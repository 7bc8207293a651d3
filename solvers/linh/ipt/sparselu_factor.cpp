// Sparse LU kernel: singleton passes, the bump in the file, Markowitz
// elimination with threshold pivoting and the assembly of the factors.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "solvers/linh/ipt/sparselu_internal.h"

namespace linh {
namespace ipt {

namespace {

// ---- count lists: nodes 0..m-1, heads m+c for c = 0..m+1 ----

void list_add(int node, int head, int* next, int* prev) {
    // Inserted right after the head; walking prev from the head visits the
    // oldest first.
    const int after = next[head];
    next[head] = node;
    prev[node] = head;
    next[node] = after;
    prev[after] = node;
}

void list_remove(int node, int* next, int* prev) {
    next[prev[node]] = next[node];
    prev[next[node]] = prev[node];
    next[node] = prev[node] = node;
}

void list_move(int node, int head, int* next, int* prev) {
    list_remove(node, next, prev);
    list_add(node, head, next, prev);
}

int floor_int(double x) { return static_cast<int>(std::floor(x)); }

}  // namespace

// ---- stage 1 ----

int lu_singletons(lu_state& s, const int* Bbegin, const int* Bend, const int* Bi, const double* Bx) {
    const int m = s.m;
    long nzl = 0;
    for (int j = 0; j < m; ++j) {
        if (Bend[j] < Bbegin[j]) return sparselu_invalid_argument;
        nzl += Bend[j] - Bbegin[j];
    }
    // The file needs a multiple of the entries; beyond this it overflows.
    if (nzl > 2147483647L / 4) return sparselu_invalid_argument;
    const int nz = static_cast<int>(nzl);
    if (s.mem_L < nz) s.more_L = nz - s.mem_L;
    if (s.mem_U < nz) s.more_U = nz - s.mem_U;
    if (s.mem_W < nz) s.more_W = nz - s.mem_W;
    if (s.more_L || s.more_U || s.more_W) return sparselu_reallocate;

    // Row-wise copy of B in W, columns increasing within each row; the row
    // starts live in file_begin (m+1 entries), the fill pointers in file_end.
    int* rbeg = s.file_begin;
    int* rput = s.file_end;
    std::fill(rbeg, rbeg + m + 1, 0);
    for (int j = 0; j < m; ++j)
        for (int p = Bbegin[j]; p < Bend[j]; ++p) {
            const int i = Bi[p];
            if (i < 0 || i >= m || !std::isfinite(Bx[p])) return sparselu_invalid_argument;
            rbeg[i + 1]++;
        }
    for (int i = 0; i < m; ++i) rbeg[i + 1] += rbeg[i];
    std::copy(rbeg, rbeg + m, rput);
    for (int j = 0; j < m; ++j)
        for (int p = Bbegin[j]; p < Bend[j]; ++p) {
            const int i = Bi[p];
            if (rput[i] > rbeg[i] && s.Wi[rput[i] - 1] == j) return sparselu_invalid_argument;
            s.Wi[rput[i]] = j;
            s.Wx[rput[i]++] = Bx[p];
        }

    std::fill(s.rowpos, s.rowpos + m, -1);
    std::fill(s.colpos, s.colpos + m, -1);
    s.L_begin_pos[0] = s.U_begin[0] = 0;
    int rank = 0;
    int* count = s.colcount_prev;  // per column (column pass) or row (row pass)
    int* xorv = s.rowcount_prev;
    int* queue = s.colcount_next;

    auto column_pass = [&]() {
        int qhead = 0, qtail = 0;
        for (int j = 0; j < m; ++j) {
            if (s.colpos[j] >= 0) continue;
            int c = 0, x = 0;
            for (int p = Bbegin[j]; p < Bend[j]; ++p)
                if (s.rowpos[Bi[p]] < 0) ++c, x ^= Bi[p];
            count[j] = c;
            xorv[j] = x;
            if (c == 1) queue[qtail++] = j;
        }
        while (qhead < qtail) {
            const int j = queue[qhead++];
            if (s.colpos[j] >= 0 || count[j] != 1) continue;
            const int i = xorv[j];
            double piv = 0;
            for (int p = rbeg[i]; p < rbeg[i + 1]; ++p)
                if (s.Wi[p] == j) piv = s.Wx[p];
            if (piv == 0 || std::fabs(piv) < s.abs_pivot_tol) continue;
            s.rowpos[i] = s.colpos[j] = rank;
            int put = s.U_begin[rank];
            for (int p = rbeg[i]; p < rbeg[i + 1]; ++p) {
                const int c = s.Wi[p];
                if (s.colpos[c] >= 0) continue;
                s.Ui[put] = c;
                s.Ux[put++] = s.Wx[p];
                xorv[c] ^= i;
                if (--count[c] == 1) queue[qtail++] = c;
            }
            s.U_begin[rank + 1] = put;
            s.col_pivot[j] = piv;
            s.Li[s.L_begin_pos[rank]] = -1;
            s.L_begin_pos[rank + 1] = s.L_begin_pos[rank] + 1;
            ++rank;
        }
    };
    auto row_pass = [&]() {
        int qhead = 0, qtail = 0;
        for (int i = 0; i < m; ++i) {
            if (s.rowpos[i] >= 0) continue;
            int c = 0, x = 0;
            for (int p = rbeg[i]; p < rbeg[i + 1]; ++p)
                if (s.colpos[s.Wi[p]] < 0) ++c, x ^= s.Wi[p];
            count[i] = c;
            xorv[i] = x;
            if (c == 1) queue[qtail++] = i;
        }
        while (qhead < qtail) {
            const int i = queue[qhead++];
            if (s.rowpos[i] >= 0 || count[i] != 1) continue;
            const int j = xorv[i];
            double piv = 0;
            for (int p = Bbegin[j]; p < Bend[j]; ++p)
                if (Bi[p] == i) piv = Bx[p];
            if (piv == 0 || std::fabs(piv) < s.abs_pivot_tol) continue;
            s.rowpos[i] = s.colpos[j] = rank;
            int put = s.L_begin_pos[rank];
            for (int p = Bbegin[j]; p < Bend[j]; ++p) {
                const int r = Bi[p];
                if (s.rowpos[r] >= 0) continue;
                s.Li[put] = r;
                s.Lx[put++] = Bx[p] / piv;
                xorv[r] ^= j;
                if (--count[r] == 1) queue[qtail++] = r;
            }
            s.Li[put] = -1;
            s.L_begin_pos[rank + 1] = put + 1;
            s.U_begin[rank + 1] = s.U_begin[rank];
            s.col_pivot[j] = piv;
            ++rank;
        }
    };
    if (s.singleton_order >= 0) {
        column_pass();
        row_pass();
    } else {
        row_pass();
        column_pass();
    }
    s.matrix_nz = nz;
    s.rank = rank;
    return sparselu_ok;
}

// ---- stage 2 ----

int lu_setup_bump(lu_state& s, const int* Bbegin, const int* Bend, const int* Bi, const double* Bx) {
    const int m = s.m;
    const int rank = s.rank;
    int bnz = s.matrix_nz - s.L_begin_pos[rank] - s.U_begin[rank];
    const int need = 2 * floor_int(s.line_pad * (m - rank) + (1 + s.line_growth) * bnz);
    if (s.mem_W < need) {
        s.more_W = need - s.mem_W;
        return sparselu_reallocate;
    }
    const int N = 2 * m;
    lu_file_empty(N, s.mem_W, s.file_begin, s.file_end, s.file_next, s.file_prev);
    for (int k = 0; k < 2 * m + 2; ++k) {
        s.colcount_next[k] = s.colcount_prev[k] = k;
        s.rowcount_next[k] = s.rowcount_prev[k] = k;
    }
    s.min_col_count = s.min_row_count = m + 2;
    std::fill(s.marked, s.marked + m, 0);

    auto to_order_end = [&](int line) {
        int* next = s.file_next;
        int* prev = s.file_prev;
        next[prev[line]] = next[line];
        prev[next[line]] = prev[line];
        const int last = prev[N];
        next[last] = line;
        prev[line] = last;
        next[line] = N;
        prev[N] = line;
    };

    int F = 0;
    for (int j = 0; j < m; ++j) {
        if (s.colpos[j] >= 0) continue;
        int c = 0;
        double cmax = 0;
        for (int p = Bbegin[j]; p < Bend[j]; ++p)
            if (s.rowpos[Bi[p]] < 0) ++c, cmax = std::max(cmax, std::fabs(Bx[p]));
        if (c == 0 || cmax == 0 || cmax < s.abs_pivot_tol) {
            s.col_pivot[j] = 0;
            bnz -= c;
            list_add(j, m + 0, s.colcount_next, s.colcount_prev);
            continue;
        }
        s.col_pivot[j] = cmax;
        list_add(j, m + c, s.colcount_next, s.colcount_prev);
        s.file_begin[j] = F;
        for (int p = Bbegin[j]; p < Bend[j]; ++p) {
            const int r = Bi[p];
            if (s.rowpos[r] >= 0) continue;
            s.Wi[F] = r;
            s.Wx[F++] = Bx[p];
            s.marked[r]++;
        }
        s.file_end[j] = F;
        to_order_end(j);
        s.min_col_count = std::min(s.min_col_count, c);
        F = floor_int(F + s.line_growth * c + s.line_pad);
    }
    for (int i = 0; i < m; ++i) {
        if (s.rowpos[i] >= 0) continue;
        const int c = s.marked[i];
        s.marked[i] = 0;
        list_add(i, m + c, s.rowcount_next, s.rowcount_prev);
        s.file_begin[m + i] = s.file_end[m + i] = F;
        to_order_end(m + i);
        if (c >= 1) s.min_row_count = std::min(s.min_row_count, c);
        F = floor_int(F + c + (s.line_growth * c + s.line_pad));
    }
    for (int j = 0; j < m; ++j) {
        if (s.colpos[j] >= 0 || s.col_pivot[j] == 0) continue;
        for (int p = s.file_begin[j]; p < s.file_end[j]; ++p) {
            const int r = s.Wi[p];
            s.Wi[s.file_end[m + r]++] = j;
        }
    }
    s.file_begin[N] = F;
    s.bump_nz = bnz;
    s.bump_size = m - rank;
    s.pending_row = s.pending_col = -1;
    s.rank_deficit = 0;
    return sparselu_ok;
}

// ---- stage 3 ----

namespace {

struct bump_view {
    lu_state& s;
    int m;
    int N;
    int* beg;
    int* end;

    explicit bump_view(lu_state& st) : s(st), m(st.m), N(2 * st.m), beg(st.file_begin), end(st.file_end) {}

    int col_count(int j) const { return end[j] - beg[j]; }
    int row_count(int i) const { return end[m + i] - beg[m + i]; }

    void relink_col(int j) {
        const int c = col_count(j);
        list_move(j, m + c, s.colcount_next, s.colcount_prev);
        if (c >= 1 && c < s.min_col_count) s.min_col_count = c;
    }
    void relink_row(int i) {
        const int c = row_count(i);
        list_move(i, m + c, s.rowcount_next, s.rowcount_prev);
        if (c >= 1 && c < s.min_row_count) s.min_row_count = c;
    }
    int room_after(int line) const { return beg[s.file_next[line]] - end[line]; }
    // Moves a line to the end of the file with `extra` free entries after it.
    void move_to_end(int line, int extra) {
        lu_file_reappend(line, N, beg, end, s.file_next, s.file_prev, s.Wi, s.Wx, extra);
        s.line_moves += 1;
    }
    // Removes the entry with index `idx` from a line (the last fills the hole).
    bool remove(int line, int idx) {
        for (int p = beg[line]; p < end[line]; ++p)
            if (s.Wi[p] == idx) {
                --end[line];
                s.Wi[p] = s.Wi[end[line]];
                s.Wx[p] = s.Wx[end[line]];
                return true;
            }
        return false;
    }
    double col_max(int j) const {
        double x = 0;
        for (int p = beg[j]; p < end[j]; ++p) x = std::max(x, std::fabs(s.Wx[p]));
        return x;
    }
    // Takes an active column out as dependent.
    void drop_column(int j) {
        for (int p = beg[j]; p < end[j]; ++p) {
            const int r = s.Wi[p];
            remove(m + r, j);
            relink_row(r);
        }
        end[j] = beg[j];
        s.col_pivot[j] = 0;
        list_move(j, m + 0, s.colcount_next, s.colcount_prev);
    }
    bool col_too_small(int j) const { return s.col_pivot[j] == 0 || s.col_pivot[j] < s.abs_pivot_tol; }
};

// Markowitz search. Returns false when nothing was found; a column with
// row -1 is a dependent column.
bool lu_markowitz(bump_view& b, int& prow, int& pcol) {
    lu_state& s = b.s;
    const int m = b.m;
    int* cnext = s.colcount_next;
    int* cprev = s.colcount_prev;
    int* rprev = s.rowcount_prev;
    prow = pcol = -1;
    if (cnext[m] != m) {
        pcol = cprev[m];
        return true;
    }
    int jmin = s.min_col_count;
    if (s.search_rows) jmin = std::min(jmin, s.min_row_count);
    if (jmin > m) return false;
    double best = static_cast<double>(m) * m;
    int examined = 0;
    int first_col = -1, first_row = -1;
    bool stop = false;
    for (int j = std::max(jmin, 1); j <= m && !stop; ++j) {
        for (int col = cprev[m + j]; col != m + j && !stop; col = cprev[col]) {
            if (first_col < 0) first_col = j;
            if (b.col_too_small(col)) continue;
            const double thresh = std::max(s.rel_pivot_tol * s.col_pivot[col], s.abs_pivot_tol);
            for (int p = b.beg[col]; p < b.end[col]; ++p) {
                const double v = std::fabs(s.Wx[p]);
                if (v == 0 || v < thresh) continue;
                const int r = s.Wi[p];
                const double cost = static_cast<double>(j - 1) * (b.row_count(r) - 1);
                if (cost < best) {
                    best = cost;
                    prow = r;
                    pcol = col;
                    if (s.search_rows && cost <= static_cast<double>(j - 1) * (j - 1)) {
                        stop = true;
                        break;
                    }
                }
            }
            if (stop) break;
            if (++examined >= s.search_limit && prow >= 0) stop = true;
        }
        if (stop || !s.search_rows) continue;
        for (int row = rprev[m + j]; row != m + j && !stop;) {
            const int prev_row = rprev[row];
            if (first_row < 0) first_row = j;
            bool cheap = false, accepted = false;
            for (int p = b.beg[m + row]; p < b.end[m + row]; ++p) {
                const int c = s.Wi[p];
                const double cost = static_cast<double>(b.col_count(c) - 1) * (j - 1);
                if (!(cost < best)) continue;
                cheap = true;
                if (b.col_too_small(c)) continue;
                double v = 0;
                for (int q = b.beg[c]; q < b.end[c]; ++q)
                    if (s.Wi[q] == row) v = std::fabs(s.Wx[q]);
                if (v >= s.abs_pivot_tol && v >= s.rel_pivot_tol * s.col_pivot[c] && v != 0) {
                    accepted = true;
                    best = cost;
                    prow = row;
                    pcol = c;
                    if (cost <= static_cast<double>(j) * (j - 1)) {
                        stop = true;
                        break;
                    }
                }
            }
            if (stop) break;
            if (cheap && !accepted) {
                // Never acceptable at this count: parked until it changes.
                list_move(row, 2 * m + 1, s.rowcount_next, s.rowcount_prev);
            } else if (++examined >= s.search_limit && prow >= 0) {
                stop = true;
            }
            row = prev_row;
        }
    }
    s.pivot_searches += examined;
    if (first_col > 0) s.min_col_count = first_col;
    if (first_row > 0) s.min_row_count = first_row;
    return prow >= 0;
}

// Room in the file for the pivot's fill: each line that may grow gets room
// for all of it. Compresses once when the free space at the end is short;
// returns false (with more_W set) when even that is not enough.
bool ensure_file_room(bump_view& b, int need) {
    lu_state& s = b.s;
    if (b.end[b.N] - b.beg[b.N] >= need) return true;
    lu_file_compress(b.N, b.beg, b.end, s.file_next, s.Wi, s.Wx, s.line_growth, s.line_pad);
    s.file_compressions += 1;
    if (b.end[b.N] - b.beg[b.N] >= need) return true;
    s.more_W = need - (b.end[b.N] - b.beg[b.N]);
    return false;
}

// Swaps the entry with index idx to the front of a line.
void to_front(bump_view& b, int line, int idx) {
    lu_state& s = b.s;
    const int front = b.beg[line];
    for (int p = front; p < b.end[line]; ++p)
        if (s.Wi[p] == idx) {
            std::swap(s.Wi[p], s.Wi[front]);
            std::swap(s.Wx[p], s.Wx[front]);
            return;
        }
}

// The cancellation mask of a column, kept in the bits of its row_pivot slot
// while the bump is eliminated (row_pivot is written only when the factors
// are assembled).
std::uint64_t get_mask(const lu_state& s, int c) {
    std::uint64_t mask;
    std::memcpy(&mask, &s.row_pivot[c], sizeof mask);
    return mask;
}
void set_mask(lu_state& s, int c, std::uint64_t mask) { std::memcpy(&s.row_pivot[c], &mask, sizeof mask); }

// Pivot (i, j) where row i has no other entry: the L column is the rest of
// column j, which leaves the lines of its rows.
void pivot_row_singleton(bump_view& b, int i, int j, double piv, int& Lput) {
    lu_state& s = b.s;
    const int m = b.m;
    for (int p = b.beg[j]; p < b.end[j]; ++p) {
        const int r = s.Wi[p];
        if (r == i) continue;
        const double l = s.Wx[p] / piv;
        if (std::fabs(l) > s.drop_tol) {
            s.Li[Lput] = r;
            s.Lx[Lput++] = l;
        }
        b.remove(m + r, j);
        b.relink_row(r);
    }
}

// Pivot (i, j) where column j has no other entry: row i's entries leave
// their columns and form the U row.
void pivot_col_singleton(bump_view& b, int i, int j, int& Uput) {
    lu_state& s = b.s;
    const int m = b.m;
    for (int p = b.beg[m + i]; p < b.end[m + i]; ++p) {
        const int c = s.Wi[p];
        if (c == j) continue;
        double v = 0;
        for (int q = b.beg[c]; q < b.end[c]; ++q)
            if (s.Wi[q] == i) {
                v = s.Wx[q];
                --b.end[c];
                s.Wi[q] = s.Wi[b.end[c]];
                s.Wx[q] = s.Wx[b.end[c]];
                break;
            }
        s.col_pivot[c] = b.col_max(c);
        if (std::fabs(v) > s.drop_tol) {
            s.Ui[Uput] = c;
            s.Ux[Uput++] = v;
        }
        b.relink_col(c);
    }
}

// Pivot (i, j) where column j has one other entry (k, a): row k takes
// row i times l = a/piv away. A column of row i without an entry in row k
// reuses row i's slot for its fill, so no column line grows; only row k's
// line receives the fill columns.
int pivot_doubleton(bump_view& b, int i, int j, double piv, int& Lput, int& Uput) {
    lu_state& s = b.s;
    const int m = b.m;
    const int ri = b.row_count(i);
    int k = -1;
    double a = 0;
    for (int p = b.beg[j]; p < b.end[j]; ++p)
        if (s.Wi[p] != i) k = s.Wi[p], a = s.Wx[p];
    if (!ensure_file_room(b, floor_int((1 + s.line_growth) * (ri - 1 + b.row_count(k)) + s.line_pad)))
        return sparselu_reallocate;
    const double l = a / piv;
    // Marks on the columns of row i: 1 for a cancellation in row k, 2 for a
    // fill entry that row k's line must receive.
    int nfill = 0;
    int cancellations = 0;
    for (int p = b.beg[m + i]; p < b.end[m + i]; ++p) {
        const int c = s.Wi[p];
        if (c == j) continue;
        int at_i = -1, at_k = -1;
        double cmax = 0;
        for (int q = b.beg[c]; q < b.end[c]; ++q) {
            const int r = s.Wi[q];
            if (r == i)
                at_i = q;
            else if (r == k)
                at_k = q;
            else
                cmax = std::max(cmax, std::fabs(s.Wx[q]));
        }
        const double v = s.Wx[at_i];
        if (std::fabs(v) > s.drop_tol) {
            s.Ui[Uput] = c;
            s.Ux[Uput++] = v;
        }
        auto erase = [&](int q) {
            --b.end[c];
            s.Wi[q] = s.Wi[b.end[c]];
            s.Wx[q] = s.Wx[b.end[c]];
        };
        if (at_k < 0) {
            const double f = -v * l;
            if (std::fabs(f) > s.drop_tol) {
                s.Wi[at_i] = k;
                s.Wx[at_i] = f;
                cmax = std::max(cmax, std::fabs(f));
                s.marked[c] = 2;
                ++nfill;
            } else {
                erase(at_i);
            }
        } else {
            const double w = s.Wx[at_k] - v * l;
            if (std::fabs(w) > s.drop_tol) {
                s.Wx[at_k] = w;
                cmax = std::max(cmax, std::fabs(w));
                erase(at_i);
            } else {
                // Remove the higher position first so the lower stays valid.
                erase(std::max(at_i, at_k));
                erase(std::min(at_i, at_k));
                s.marked[c] = 1;
                ++cancellations;
            }
        }
        s.col_pivot[c] = cmax;
        b.relink_col(c);
    }
    // Row k's line loses column j and the cancelled columns.
    if (cancellations > 0) {
        s.marked[j] = 1;
        int put = b.beg[m + k];
        for (int p = b.beg[m + k]; p < b.end[m + k]; ++p) {
            const int c = s.Wi[p];
            if (s.marked[c] == 1) {
                s.marked[c] = 0;
                continue;
            }
            s.Wi[put++] = c;
        }
        b.end[m + k] = put;
    } else {
        b.remove(m + k, j);
    }
    if (nfill > 0) {
        if (b.room_after(m + k) < nfill) {
            const int len = b.row_count(k) + nfill;
            b.move_to_end(m + k, floor_int(s.line_growth * len + nfill + s.line_pad));
        }
        // The fill columns, in the order of row i's line.
        for (int p = b.beg[m + i]; p < b.end[m + i]; ++p) {
            const int c = s.Wi[p];
            if (s.marked[c] != 2) continue;
            s.marked[c] = 0;
            s.Wi[b.end[m + k]++] = c;
        }
    }
    b.relink_row(k);
    if (std::fabs(l) > s.drop_tol) {
        s.Li[Lput] = k;
        s.Lx[Lput++] = l;
    }
    return sparselu_ok;
}

// General pivot (i, j), column j with cj >= 3 entries and row i with
// ri >= 2. The rows of column j are numbered by their place t = 1..cj-1;
// each other column c of row i gathers its entries in those rows into work0
// by place, adds the multiple of the pivot column there and appends the
// results. For pivot columns of at most 65 entries, a result at or below the
// drop tolerance is dropped and its place recorded in c's 64-bit mask, so
// the rows' lines are rebuilt in one pass without searching for the
// cancelled entries.
int pivot_general(bump_view& b, int i, int j, double piv, int& Lput, int& Uput) {
    lu_state& s = b.s;
    const int m = b.m;
    const int cj = b.col_count(j), ri = b.row_count(i);
    to_front(b, j, i);
    to_front(b, m + i, j);
    int need = 0;
    for (int p = b.beg[j] + 1; p < b.end[j]; ++p)
        need += floor_int((1 + s.line_growth) * (ri - 1 + b.row_count(s.Wi[p])) + s.line_pad);
    for (int p = b.beg[m + i] + 1; p < b.end[m + i]; ++p)
        need += floor_int((1 + s.line_growth) * (cj - 1 + b.col_count(s.Wi[p])) + s.line_pad);
    if (!ensure_file_room(b, need)) return sparselu_reallocate;

    const bool masked = cj <= 65;
    const int pj = b.beg[j];  // the pivot column's line (pivot first)
    for (int t = 1; t < cj; ++t) s.marked[s.Wi[pj + t]] = t;

    for (int p = b.beg[m + i] + 1; p < b.end[m + i]; ++p) {
        const int c = s.Wi[p];
        double u = 0;
        double cmax = 0;
        int put = b.beg[c];
        int at_i = -1;
        for (int q = b.beg[c]; q < b.end[c]; ++q) {
            const int r = s.Wi[q];
            const double v = s.Wx[q];
            const int t = s.marked[r];
            if (t > 0) {
                s.work0[t] = v;
                continue;
            }
            if (r == i) {
                u = v;
                at_i = put;
            } else {
                cmax = std::max(cmax, std::fabs(v));
            }
            s.Wi[put] = r;
            s.Wx[put++] = v;
        }
        b.end[c] = put;
        if (at_i > b.beg[c]) {
            std::swap(s.Wi[at_i], s.Wi[b.beg[c]]);
            std::swap(s.Wx[at_i], s.Wx[b.beg[c]]);
        }
        if (b.room_after(c) < cj - 1)
            b.move_to_end(c, floor_int((cj - 1 + b.col_count(c)) * s.line_growth + cj - 1 + s.line_pad));
        const double mult = -u / piv;
        std::uint64_t mask = 0;
        const int pjn = b.beg[j];
        for (int t = 1; t < cj; ++t) {
            const double x = s.work0[t] + mult * s.Wx[pjn + t];
            s.work0[t] = 0;
            if (masked && std::fabs(x) <= s.drop_tol) {
                mask |= std::uint64_t{1} << (t - 1);
                continue;
            }
            s.Wi[b.end[c]] = s.Wi[pjn + t];
            s.Wx[b.end[c]++] = x;
            cmax = std::max(cmax, std::fabs(x));
        }
        if (masked) set_mask(s, c, mask);
        s.col_pivot[c] = cmax;
        if (std::fabs(u) > s.drop_tol) {
            s.Ui[Uput] = c;
            s.Ux[Uput++] = u;
        }
        // Row i's entry leaves the column from the front.
        b.beg[c] += 1;
        b.relink_col(c);
    }

    for (int t = 1; t < cj; ++t) s.marked[s.Wi[b.beg[j] + t]] = 0;
    for (int p = b.beg[m + i]; p < b.end[m + i]; ++p) s.marked[s.Wi[p]] = 1;

    for (int t = 1; t < cj; ++t) {
        const int r = s.Wi[b.beg[j] + t];
        int put = b.beg[m + r];
        for (int p = b.beg[m + r]; p < b.end[m + r]; ++p)
            if (!s.marked[s.Wi[p]]) s.Wi[put++] = s.Wi[p];
        b.end[m + r] = put;
        if (b.room_after(m + r) < ri - 1)
            b.move_to_end(m + r, floor_int((ri - 1 + b.row_count(r)) * s.line_growth + ri - 1 + s.line_pad));
        const std::uint64_t bit = masked ? std::uint64_t{1} << (t - 1) : 0;
        for (int p = b.beg[m + i] + 1; p < b.end[m + i]; ++p) {
            const int c = s.Wi[p];
            if (get_mask(s, c) & bit) continue;
            s.Wi[b.end[m + r]++] = c;
        }
        b.relink_row(r);
    }
    for (int p = b.beg[m + i]; p < b.end[m + i]; ++p) s.marked[s.Wi[p]] = 0;

    for (int t = 1; t < cj; ++t) {
        const int q = b.beg[j] + t;
        const double l = s.Wx[q] / piv;
        if (std::fabs(l) > s.drop_tol) {
            s.Li[Lput] = s.Wi[q];
            s.Lx[Lput++] = l;
        }
    }
    return sparselu_ok;
}

// Eliminates the pending pivot. Returns 1 (room) before changing anything.
int lu_pivot(bump_view& b) {
    lu_state& s = b.s;
    const int m = b.m;
    const int i = s.pending_row, j = s.pending_col;
    const int cj = b.col_count(j), ri = b.row_count(i);
    const int rank = s.rank;
    if (s.mem_L - s.L_begin_pos[rank] < cj) s.more_L = cj - (s.mem_L - s.L_begin_pos[rank]);
    if (s.mem_U - s.U_begin[rank] < ri - 1) s.more_U = ri - 1 - (s.mem_U - s.U_begin[rank]);
    if (s.more_L || s.more_U) return sparselu_reallocate;
    double piv = 0;
    for (int p = b.beg[j]; p < b.end[j]; ++p)
        if (s.Wi[p] == i) piv = s.Wx[p];

    int Lput = s.L_begin_pos[rank];
    int Uput = s.U_begin[rank];
    if (ri == 1) {
        pivot_row_singleton(b, i, j, piv, Lput);
    } else if (cj == 1) {
        pivot_col_singleton(b, i, j, Uput);
    } else if (cj == 2) {
        const int status = pivot_doubleton(b, i, j, piv, Lput, Uput);
        if (status != sparselu_ok) return status;
    } else {
        const int status = pivot_general(b, i, j, piv, Lput, Uput);
        if (status != sparselu_ok) return status;
    }
    s.Li[Lput] = -1;

    s.col_pivot[j] = piv;
    s.U_begin[rank + 1] = Uput;
    s.L_begin_pos[rank + 1] = Lput + 1;
    b.end[j] = b.beg[j];
    b.end[m + i] = b.beg[m + i];
    list_remove(j, s.colcount_next, s.colcount_prev);
    list_remove(i, s.rowcount_next, s.rowcount_prev);
    s.rowpos[i] = s.colpos[j] = rank;
    // Columns whose remaining entries are all too small become dependent.
    for (int p = s.U_begin[rank]; p < Uput; ++p) {
        const int c = s.Ui[p];
        if (b.col_count(c) > 0 && b.col_too_small(c)) b.drop_column(c);
    }
    s.factor_flops += static_cast<double>(cj - 1) * (ri - 1);
    return sparselu_ok;
}

}  // namespace

namespace {

thread_local sparselu_stop_hook t_stop_hook;

}  // namespace

sparselu_stop_hook sparselu_set_stop_hook(sparselu_stop_hook hook) {
    const sparselu_stop_hook previous = t_stop_hook;
    t_stop_hook = hook;
    return previous;
}

int lu_factorize_bump(lu_state& s) {
    bump_view b(s);
    const int m = s.m;
    // Pivots between two stop checks: a check reads the clock, a pivot of a
    // dense bump costs far more.
    constexpr int pivots_per_check = 16;
    int until_check = pivots_per_check;
    while (s.rank + s.rank_deficit < m) {
        if (t_stop_hook.check != nullptr && --until_check == 0) {
            until_check = pivots_per_check;
            if (t_stop_hook.check(t_stop_hook.context)) return sparselu_interrupted;
        }
        if (s.pending_col < 0) {
            int r, c;
            if (!lu_markowitz(b, r, c)) {
                // Nothing pivotable is left: the remaining columns are dependent.
                for (int j = 0; j < m; ++j)
                    if (s.colpos[j] < 0 && s.colcount_next[j] != j) {
                        list_remove(j, s.colcount_next, s.colcount_prev);
                        b.end[j] = b.beg[j];
                    }
                s.rank_deficit = m - s.rank;
                break;
            }
            if (r < 0) {
                list_remove(c, s.colcount_next, s.colcount_prev);
                b.end[c] = b.beg[c];
                s.rank_deficit += 1;
                continue;
            }
            s.pending_row = r;
            s.pending_col = c;
        }
        const int status = lu_pivot(b);
        if (status != sparselu_ok) return status;
        s.pending_row = s.pending_col = -1;
        s.rank += 1;
    }
    return sparselu_ok;
}

// ---- stage 4 ----

int lu_build_factors(lu_state& s) {
    const int m = s.m;
    const int rank = s.rank;
    const int nzL = s.L_begin_pos[rank] - rank;
    int nzU = s.U_begin[rank];
    const int needL = 2 * (m + nzL);
    const int needU = m + nzU + 1;
    const int needW = floor_int(m * s.line_pad + (1 + s.line_growth) * nzU);
    if (s.mem_L < needL) s.more_L = needL - s.mem_L;
    if (s.mem_U < needU) s.more_U = needU - s.mem_U;
    if (s.mem_W < needW) s.more_W = needW - s.mem_W;
    if (s.more_L || s.more_U || s.more_W) return sparselu_reallocate;

    // Complete the permutations.
    int* pcol = s.pivot_col;
    int* prow = s.pivot_row;
    {
        int k = rank;
        for (int i = 0; i < m; ++i)
            if (s.rowpos[i] < 0) s.rowpos[i] = k++;
        k = rank;
        for (int j = 0; j < m; ++j)
            if (s.colpos[j] < 0) s.colpos[j] = k++;
        for (int i = 0; i < m; ++i) prow[s.rowpos[i]] = i;
        for (int j = 0; j < m; ++j) pcol[s.colpos[j]] = j;
    }
    for (int k = rank; k < m; ++k) {
        s.col_pivot[pcol[k]] = 1.0;
        s.Li[s.L_begin_pos[k]] = -1;
        s.L_begin_pos[k + 1] = s.L_begin_pos[k] + 1;
    }
    // Row-wise copy of L after the column-wise one.
    int* cnt = s.iwork;  // 2m+2 ints
    std::fill(cnt, cnt + m, 0);
    for (int k = 0; k < m; ++k)
        for (int p = s.L_begin_pos[k]; s.Li[p] >= 0; ++p) cnt[s.Li[p]]++;
    int put = s.L_begin_pos[m];
    for (int k = 0; k < m; ++k) {
        const int i = prow[k];
        s.L_begin_row[i] = s.L_begin_pos[k];
        s.Lt_begin_pos[k] = put;
        s.Lt_begin_row[i] = put;
        put += cnt[i] + 1;
        s.Li[put - 1] = -1;
        cnt[i] = s.Lt_begin_row[i];
    }
    for (int k = 0; k < m; ++k)
        for (int p = s.L_begin_pos[k]; s.Li[p] >= 0; ++p) {
            const int r = s.Li[p];
            s.Li[cnt[r]] = prow[k];
            s.Lx[cnt[r]++] = s.Lx[p];
        }
    s.R_begin[0] = put;

    // Row file of U: line pivot_col[k] holds U row k.
    lu_file_empty(m, s.mem_W, s.W_begin, s.W_end, s.W_next, s.W_prev);
    {
        int* next = s.W_next;
        int* prev = s.W_prev;
        int F = 0;
        nzU = 0;
        for (int k = 0; k < m; ++k) {
            const int j = pcol[k];
            s.W_begin[j] = F;
            if (k < rank) {
                for (int p = s.U_begin[k]; p < s.U_begin[k + 1]; ++p) {
                    const int c = s.Ui[p];
                    if (s.colpos[c] >= rank) continue;  // dependent column
                    s.Wi[F] = c;
                    s.Wx[F++] = s.Ux[p];
                }
            }
            s.W_end[j] = F;
            const int len = F - s.W_begin[j];
            nzU += len;
            next[prev[j]] = next[j];
            prev[next[j]] = prev[j];
            const int last = prev[m];
            next[last] = j;
            prev[j] = last;
            next[j] = m;
            prev[m] = j;
            F = floor_int(F + len * s.line_growth + s.line_pad);
        }
        s.W_begin[m] = F;
    }
    // Column storage of U by pivot row.
    std::fill(cnt, cnt + m, 0);
    for (int j = 0; j < m; ++j)
        for (int p = s.W_begin[j]; p < s.W_end[j]; ++p) cnt[s.Wi[p]]++;
    int* next_slot = s.iwork + m;
    s.Ui[0] = -1;
    put = 1;
    for (int k = 0; k < m; ++k) {
        const int j = pcol[k];
        const int i = prow[k];
        if (cnt[j] == 0) {
            s.U_begin[i] = 0;
            next_slot[j] = 0;
            continue;
        }
        s.U_begin[i] = put;
        next_slot[j] = put;
        put += cnt[j] + 1;
        s.Ui[put - 1] = -1;
    }
    s.U_begin[m] = put;
    for (int k = 0; k < m; ++k) {
        const int j = pcol[k];
        for (int p = s.W_begin[j]; p < s.W_end[j]; ++p) {
            const int c = s.Wi[p];
            s.Ui[next_slot[c]] = prow[k];
            s.Ux[next_slot[c]++] = s.Wx[p];
        }
    }
    // Maps and pivots.
    for (int k = 0; k < m; ++k) {
        s.pivotrow_of_col[pcol[k]] = prow[k];
        s.pivotcol_of_row[prow[k]] = pcol[k];
    }
    s.min_pivot = INFINITY;
    s.max_pivot = 0;
    for (int i = 0; i < m; ++i) {
        const double p = s.col_pivot[s.pivotcol_of_row[i]];
        s.row_pivot[i] = p;
        const double a = std::fabs(p);
        if (a < s.min_pivot) s.min_pivot = a;
        if (a > s.max_pivot) s.max_pivot = a;
    }
    if (s.min_pivot == INFINITY) s.min_pivot = 0;
    std::copy(prow, prow + m, s.L_rows);
    s.pivot_len = m;
    s.nz_L = nzL;
    s.nz_U = nzU;
    s.nz_R = 0;
    return sparselu_ok;
}

// ---- estimates ----

namespace {

// 1-norm and infinity-norm of the factorised matrix (unit columns at the
// dependent positions).
void lu_matrix_norm(lu_state& s, const int* Bbegin, const int* Bend, const int* Bi, const double* Bx) {
    const int m = s.m;
    const int* pcol = s.pivot_col;
    const int* prow = s.pivot_row;
    double* w0 = s.work0;
    s.onenorm = 0;
    std::fill(w0, w0 + m, 0.0);
    for (int k = 0; k < m; ++k) {
        const int j = pcol[k];
        double sum = 0;
        if (k < s.rank) {
            for (int p = Bbegin[j]; p < Bend[j]; ++p) {
                sum += std::fabs(Bx[p]);
                w0[Bi[p]] += std::fabs(Bx[p]);
            }
        } else {
            sum = 1;
            w0[prow[k]] += 1;
        }
        s.onenorm = std::max(s.onenorm, sum);
    }
    s.infnorm = 0;
    for (int i = 0; i < m; ++i) s.infnorm = std::max(s.infnorm, w0[i]);
    std::fill(w0, w0 + m, 0.0);
}

// Norms of L and U and estimates of the norms of their inverses: one solve
// with signs chosen to make the solution grow, then one with the result.
void lu_condest(lu_state& s) {
    const int m = s.m;
    const int* pcol = s.pivot_col;
    const int* prow = s.pivot_row;
    const int* pc_of_row = s.pivotcol_of_row;
    double* w1 = s.work1;
    // Norms of the factors and estimates of their inverses: one solve with
    // signs chosen to make the solution grow, then one with the result.
    s.norm_L = 1;
    for (int k = 0; k < m; ++k) {
        double sum = 1;
        for (int p = s.L_begin_pos[k]; s.Li[p] >= 0; ++p) sum += std::fabs(s.Lx[p]);
        s.norm_L = std::max(s.norm_L, sum);
    }
    s.norm_U = 0;
    for (int i = 0; i < m; ++i) {
        double sum = std::fabs(s.row_pivot[i]);
        for (int p = s.U_begin[i]; s.Ui[p] >= 0; ++p) sum += std::fabs(s.Ux[p]);
        s.norm_U = std::max(s.norm_U, sum);
    }
    {
        // L: transposed solve by position from last to first (indexed by row).
        for (int k = m - 1; k >= 0; --k) {
            const int i = prow[k];
            double t = 0;
            for (int p = s.L_begin_pos[k]; s.Li[p] >= 0; ++p) t -= s.Lx[p] * w1[s.Li[p]];
            w1[i] = t >= 0 ? t + 1 : t - 1;
        }
        double xn1 = 0, xninf = 0;
        for (int i = 0; i < m; ++i) xn1 += std::fabs(w1[i]), xninf = std::max(xninf, std::fabs(w1[i]));
        for (int k = 0; k < m; ++k) {
            const double x = w1[prow[k]];
            if (x != 0)
                for (int p = s.L_begin_pos[k]; s.Li[p] >= 0; ++p) w1[s.Li[p]] -= s.Lx[p] * x;
        }
        double yn1 = 0;
        for (int i = 0; i < m; ++i) yn1 += std::fabs(w1[i]);
        const double q = yn1 / xn1;
        s.normest_Linv = std::isnan(q) ? xninf : std::max(q, xninf);
        std::fill(w1, w1 + m, 0.0);
    }
    {
        // U: transposed solve in pivot order (indexed by column), then U solve.
        for (int k = 0; k < m; ++k) {
            const int j = pcol[k];
            const double t = w1[j];
            double x = t >= 0 ? t + 1 : t - 1;
            x /= s.col_pivot[j];
            w1[j] = x;
            for (int p = s.W_begin[j]; p < s.W_end[j]; ++p) w1[s.Wi[p]] -= s.Wx[p] * x;
        }
        double xn1 = 0, xninf = 0;
        for (int j = 0; j < m; ++j) xn1 += std::fabs(w1[j]), xninf = std::max(xninf, std::fabs(w1[j]));
        // U solve: rhs by row i = value at column pivotcol(i).
        for (int k = m - 1; k >= 0; --k) {
            const int j = pcol[k], i = prow[k];
            const double x = w1[j] / s.row_pivot[i];
            w1[j] = x;
            if (x != 0)
                for (int p = s.U_begin[i]; s.Ui[p] >= 0; ++p) w1[pc_of_row[s.Ui[p]]] -= s.Ux[p] * x;
        }
        double yn1 = 0;
        for (int j = 0; j < m; ++j) yn1 += std::fabs(w1[j]);
        const double q = yn1 / xn1;
        s.normest_Uinv = std::isnan(q) ? xninf : std::max(q, xninf);
        std::fill(w1, w1 + m, 0.0);
    }
    s.condest_L = s.norm_L * s.normest_Linv;
    s.condest_U = s.norm_U * s.normest_Uinv;
}

// Relative residuals of L U x = b and (L U)' y = c for sign-chosen b, c.
void lu_residual_test(lu_state& s, const int* Bbegin, const int* Bend, const int* Bi, const double* Bx) {
    const int m = s.m;
    const int* pcol = s.pivot_col;
    const int* prow = s.pivot_row;
    const int* pc_of_row = s.pivotcol_of_row;
    double* w0 = s.work0;
    double* w1 = s.work1;
    // Forward: L U x = b with b chosen as the solve goes;
    // sums are kept at the column of each row's pivot.
    double r1 = 0, x1 = 0;
    for (int k = 0; k < m; ++k) {
        const int i = prow[k];
        const double sum = w1[pc_of_row[i]];
        const double bi = sum <= 0 ? 1.0 : -1.0;
        w0[i] = bi;
        const double x = sum + bi;
        w1[pc_of_row[i]] = x;
        for (int p = s.L_begin_pos[k]; s.Li[p] >= 0; ++p) w1[pc_of_row[s.Li[p]]] -= s.Lx[p] * x;
    }
    for (int k = m - 1; k >= 0; --k) {
        const int j = pcol[k], i = prow[k];
        const double x = w1[j] / s.row_pivot[i];
        w1[j] = x;
        for (int p = s.U_begin[i]; s.Ui[p] >= 0; ++p) w1[pc_of_row[s.Ui[p]]] -= s.Ux[p] * x;
    }
    for (int k = 0; k < m; ++k) {
        const int j = pcol[k];
        const double x = w1[j];
        x1 += std::fabs(x);
        if (k < s.rank) {
            for (int p = Bbegin[j]; p < Bend[j]; ++p) w0[Bi[p]] -= Bx[p] * x;
        } else {
            w0[prow[k]] -= x;
        }
    }
    for (int i = 0; i < m; ++i) r1 += std::fabs(w0[i]), w0[i] = 0;
    std::fill(w1, w1 + m, 0.0);
    // Transposed: (L U)' y = c, signs chosen during the solve with U'.
    double r2 = 0, y1 = 0;
    for (int k = 0; k < m; ++k) {
        const int j = pcol[k];
        const double sum = w1[j];
        const double cj = sum <= 0 ? 1.0 : -1.0;
        w0[j] = cj;
        const double x = (sum + cj) / s.col_pivot[j];
        w1[j] = x;
        for (int p = s.W_begin[j]; p < s.W_end[j]; ++p) w1[s.Wi[p]] -= s.Wx[p] * x;
    }
    for (int k = m - 1; k >= 0; --k) {
        const int i = s.L_rows[k];
        double t = w1[pc_of_row[i]];
        for (int p = s.L_begin_pos[k]; s.Li[p] >= 0; ++p) t -= s.Lx[p] * w1[pc_of_row[s.Li[p]]];
        w1[pc_of_row[i]] = t;
    }
    for (int k = 0; k < m; ++k) {
        const int j = pcol[k];
        double r = w0[j];
        if (k < s.rank) {
            for (int p = Bbegin[j]; p < Bend[j]; ++p) r -= Bx[p] * w1[pc_of_row[Bi[p]]];
        } else {
            r -= w1[j];
        }
        r2 += std::fabs(r);
        y1 += std::fabs(w1[j]);
    }
    std::fill(w0, w0 + m, 0.0);
    std::fill(w1, w1 + m, 0.0);
    const double e1 = r1 / (x1 * s.onenorm + m);
    const double e2 = r2 / (y1 * s.infnorm + m);
    s.residual_test = std::max(e1, e2);
}

}  // namespace

void lu_estimates(lu_state& s, const int* Bbegin, const int* Bend, const int* Bi, const double* Bx) {
    lu_matrix_norm(s, Bbegin, Bend, Bi, Bx);
    lu_condest(s);
    lu_residual_test(s, Bbegin, Bend, Bi, Bx);
}

}  // namespace ipt
}  // namespace linh
