// Sparse LU kernel: the stores, the calling protocol and the entry points.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "solvers/linh/ipt/sparselu_internal.h"

namespace linh {
namespace ipt {

namespace {

// Keeps the kernel's state between calls in two stores owned by the caller and provides the entry
// points that work on them. An entry point loads the stores into an lu_state, checks its arguments
// and the calling order, runs the kernel routine and saves the state together with the status.
// Factorization runs in stages and can be resumed after the caller has enlarged L, U or W. The
// file helpers manage lines of varying length that share one index and one value array and are
// linked in memory order.
constexpr int kMarkerLimit = 2147483644;

int as_int(double x) { return static_cast<int>(x); }

// Cuts both stores into arrays by position alone, so the same m always gives the same layout and
// only the store pointers need to be kept. The lengths here must agree with the store sizes that
// the caller allocates.
void lay_arrays(lu_state& s, int* is, double* rs) {
    const int m = s.m;
    int* p = is + kLuIntBase;
    s.colcount_prev = p, p += 2 * m + 2;
    s.colcount_next = p, p += 2 * m + 2;
    s.rowcount_prev = p, p += 2 * m + 2;
    s.rowcount_next = p, p += 2 * m + 2;
    s.file_begin = p, p += 2 * m + 1;
    s.file_end = p, p += 2 * m + 1;
    s.file_next = p, p += 2 * m + 1;
    s.file_prev = p, p += 2 * m + 1;
    s.rowpos = p, p += m;
    s.colpos = p, p += m;
    s.L_begin_pos = p, p += m + 1;
    s.U_begin = p, p += m + 1;
    s.marked = p;

    // From here on the names are second views of the same memory. Lists used during factorization
    // give way to the pivot sequence, etas and work space, so writing one view destroys the other.
    s.pivot_col = s.colcount_prev;
    s.pivot_row = s.colcount_next;
    s.R_begin = s.rowcount_prev;
    // The block has 2m + 2 entries. For m = 4, R_begin takes entries 0 to 4 and eta_row entries 5
    // to 9, which is why no more than m etas can be recorded.
    s.eta_row = s.rowcount_prev + m + 1;
    // Also 2m + 2 entries long, enough for the two halves of length m that the solves use.
    s.iwork = s.rowcount_next;
    // Of the 2m + 1 file entries, the first m + 1 serve the lines of W and their sentinel, and the
    // last m serve L.
    s.W_begin = s.file_begin;
    s.W_end = s.file_end;
    s.W_next = s.file_next;
    s.W_prev = s.file_prev;
    s.L_begin_row = s.file_begin + m + 1;
    s.Lt_begin_row = s.file_end + m + 1;
    s.Lt_begin_pos = s.file_next + m + 1;
    s.L_rows = s.file_prev + m + 1;
    s.pivotrow_of_col = s.rowpos;
    s.pivotcol_of_row = s.colpos;

    double* q = rs + kLuRealBase;
    s.work0 = q, q += m;
    s.work1 = q, q += m;
    s.col_pivot = q, q += m;
    s.row_pivot = q;
}

// The check value is written by sparselu_initialize, so stores that never went through it are
// refused before any other slot is used.
bool stores_valid(const int* is, const double* rs) {
    return is && rs && is[0] == kLuCheckValue && rs[0] == static_cast<double>(kLuCheckValue);
}

}  // namespace

// Rebuilds the working state on every call. Array pointers come from the arguments and are not
// kept in the stores, so the caller may reallocate L, U and W between calls as long as the
// capacity slots are updated.
bool lu_load(lu_state& s, int* is, double* rs, int* L_index, double* L_value, int* U_index, double* U_value,
             int* W_index, double* W_value) {
    if (!stores_valid(is, rs)) return false;
    s.m = as_int(rs[lu_slot_dim]);
    s.mem_L = as_int(rs[lu_slot_mem_L]);
    s.mem_U = as_int(rs[lu_slot_mem_U]);
    s.mem_W = as_int(rs[lu_slot_mem_W]);
    s.drop_tol = rs[lu_slot_drop_tol];
    s.abs_pivot_tol = rs[lu_slot_abs_pivot_tol];
    // The cap applies to the loaded copy only; lu_save writes no parameters back, so the slot
    // keeps the caller's value.
    s.rel_pivot_tol = std::min(rs[lu_slot_rel_pivot_tol], 1.0);
    s.singleton_order = as_int(rs[lu_slot_singleton_order]);
    s.search_limit = as_int(rs[lu_slot_search_limit]);
    s.line_pad = as_int(rs[lu_slot_line_pad]);
    s.line_growth = rs[lu_slot_line_growth];
    s.compress_limit = rs[lu_slot_compress_limit];
    s.sparse_limit = rs[lu_slot_sparse_limit];
    s.search_rows = rs[lu_slot_search_rows] != 0.0;

    s.status = sparselu_ok;
    // Cleared on each call, so that a shortfall that has already been met does not make the caller
    // grow an array again.
    s.more_L = s.more_U = s.more_W = 0;
    s.update_count = as_int(rs[lu_slot_update_count]);
    s.ft_updates = as_int(rs[lu_slot_ft_updates]);
    s.factorizations = as_int(rs[lu_slot_factorizations]);
    s.update_count_total = as_int(rs[lu_slot_update_count_total]);
    s.ft_updates_total = as_int(rs[lu_slot_ft_updates_total]);
    s.perm_updates_total = as_int(rs[lu_slot_perm_updates_total]);
    s.nz_L = as_int(rs[lu_slot_nz_L]);
    s.nz_U = as_int(rs[lu_slot_nz_U]);
    s.nz_R = as_int(rs[lu_slot_nz_R]);
    s.min_pivot = rs[lu_slot_min_pivot];
    s.max_pivot = rs[lu_slot_max_pivot];
    s.flops_L = rs[lu_slot_flops_L];
    s.flops_U = rs[lu_slot_flops_U];
    s.flops_R = rs[lu_slot_flops_R];
    s.condest_L = rs[lu_slot_condest_L];
    s.condest_U = rs[lu_slot_condest_U];
    s.max_eta = rs[lu_slot_max_eta];
    s.norm_L = rs[lu_slot_norm_L];
    s.norm_U = rs[lu_slot_norm_U];
    s.normest_Linv = rs[lu_slot_normest_Linv];
    s.normest_Uinv = rs[lu_slot_normest_Uinv];
    s.onenorm = rs[lu_slot_onenorm];
    s.infnorm = rs[lu_slot_infnorm];
    s.matrix_nz = as_int(rs[lu_slot_matrix_nz]);
    s.rank = as_int(rs[lu_slot_rank]);
    s.bump_size = as_int(rs[lu_slot_bump_size]);
    s.bump_nz = as_int(rs[lu_slot_bump_nz]);
    s.pivot_searches = rs[lu_slot_pivot_searches];
    s.line_moves = rs[lu_slot_line_moves];
    s.file_compressions = rs[lu_slot_file_compressions];
    s.factor_flops = rs[lu_slot_factor_flops];
    s.residual_test = rs[lu_slot_residual_test];
    s.pivot_error = rs[lu_slot_pivot_error];

    s.stage = as_int(rs[lu_slot_stage]);
    s.spike_ready = as_int(rs[lu_slot_spike_ready]);
    s.replace_col = as_int(rs[lu_slot_replace_col]);
    s.pending_row = as_int(rs[lu_slot_pending_row]);
    s.pending_col = as_int(rs[lu_slot_pending_col]);
    s.rank_deficit = as_int(rs[lu_slot_rank_deficit]);
    s.min_col_count = as_int(rs[lu_slot_min_col_count]);
    s.min_row_count = as_int(rs[lu_slot_min_row_count]);
    s.marker = as_int(rs[lu_slot_marker]);
    s.cost_numerator = rs[lu_slot_cost_numerator];
    s.cost_denominator = rs[lu_slot_cost_denominator];
    s.pivot_len = as_int(rs[lu_slot_pivot_len]);

    lay_arrays(s, is, rs);
    s.Li = L_index, s.Lx = L_value;
    s.Ui = U_index, s.Ux = U_value;
    s.Wi = W_index, s.Wx = W_value;

    // Searches compare marked entries with the current marker. Before the counter can overflow,
    // the entries and the marker go back to zero together; resetting only one would make old marks
    // look current. A solve takes several markers after this test, hence a limit slightly below
    // the int maximum.
    if (s.marker >= kMarkerLimit) {
        std::fill(s.marked, s.marked + s.m, 0);
        s.marker = 0;
    }
    // The sentinel of the file ends at the capacity of W.
    if (s.update_count < 0)
        s.file_end[2 * s.m] = s.mem_W;
    else
        s.W_end[s.m] = s.mem_W;
    return true;
}

// Writes back status, shortfalls, statistics and protocol state, but not the dimension, the
// parameters or the capacities, which belong to the caller. The status is returned so that entry
// points can end with this call.
int lu_save(const lu_state& s, int* /*is*/, double* rs) {
    rs[lu_slot_status] = s.status;
    rs[lu_slot_more_L] = s.more_L;
    rs[lu_slot_more_U] = s.more_U;
    rs[lu_slot_more_W] = s.more_W;
    rs[lu_slot_update_count] = s.update_count;
    rs[lu_slot_ft_updates] = s.ft_updates;
    rs[lu_slot_factorizations] = s.factorizations;
    rs[lu_slot_update_count_total] = s.update_count_total;
    rs[lu_slot_ft_updates_total] = s.ft_updates_total;
    rs[lu_slot_perm_updates_total] = s.perm_updates_total;
    rs[lu_slot_nz_L] = s.nz_L;
    rs[lu_slot_nz_U] = s.nz_U;
    rs[lu_slot_nz_R] = s.nz_R;
    rs[lu_slot_min_pivot] = s.min_pivot;
    rs[lu_slot_max_pivot] = s.max_pivot;
    // The denominator is never zero here: lu_reset sets it to 1, and a finished factorization
    // replaces any value that is not positive.
    rs[lu_slot_update_cost] = s.cost_numerator / s.cost_denominator;
    rs[lu_slot_flops_L] = s.flops_L;
    rs[lu_slot_flops_U] = s.flops_U;
    rs[lu_slot_flops_R] = s.flops_R;
    rs[lu_slot_condest_L] = s.condest_L;
    rs[lu_slot_condest_U] = s.condest_U;
    rs[lu_slot_max_eta] = s.max_eta;
    rs[lu_slot_norm_L] = s.norm_L;
    rs[lu_slot_norm_U] = s.norm_U;
    rs[lu_slot_normest_Linv] = s.normest_Linv;
    rs[lu_slot_normest_Uinv] = s.normest_Uinv;
    rs[lu_slot_onenorm] = s.onenorm;
    rs[lu_slot_infnorm] = s.infnorm;
    rs[lu_slot_matrix_nz] = s.matrix_nz;
    rs[lu_slot_rank] = s.rank;
    rs[lu_slot_bump_size] = s.bump_size;
    rs[lu_slot_bump_nz] = s.bump_nz;
    rs[lu_slot_pivot_searches] = s.pivot_searches;
    rs[lu_slot_line_moves] = s.line_moves;
    rs[lu_slot_file_compressions] = s.file_compressions;
    rs[lu_slot_factor_flops] = s.factor_flops;
    rs[lu_slot_residual_test] = s.residual_test;
    rs[lu_slot_pivot_error] = s.pivot_error;

    rs[lu_slot_stage] = s.stage;
    rs[lu_slot_spike_ready] = s.spike_ready;
    rs[lu_slot_replace_col] = s.replace_col;
    rs[lu_slot_pending_row] = s.pending_row;
    rs[lu_slot_pending_col] = s.pending_col;
    rs[lu_slot_rank_deficit] = s.rank_deficit;
    rs[lu_slot_min_col_count] = s.min_col_count;
    rs[lu_slot_min_row_count] = s.min_row_count;
    rs[lu_slot_marker] = s.marker;
    rs[lu_slot_cost_numerator] = s.cost_numerator;
    rs[lu_slot_cost_denominator] = s.cost_denominator;
    rs[lu_slot_pivot_len] = s.pivot_len;
    return s.status;
}

// Prepares for a new factorization. Parameters and capacities stay, as do the counters that run
// across factorizations.
void lu_reset(lu_state& s) {
    // A negative count means there is no finished factorization; lu_load also uses it to choose
    // where the sentinel goes.
    s.update_count = -1;
    s.ft_updates = s.nz_L = s.nz_U = s.nz_R = 0;
    s.min_pivot = s.max_pivot = s.max_eta = 0;
    s.cost_numerator = 0;
    s.cost_denominator = 1;
    s.flops_L = s.flops_U = s.flops_R = 0;
    s.condest_L = s.condest_U = s.norm_L = s.norm_U = s.normest_Linv = s.normest_Uinv = 0;
    s.onenorm = s.infnorm = 0;
    s.matrix_nz = s.rank = s.bump_size = s.bump_nz = 0;
    s.pivot_searches = s.line_moves = s.file_compressions = s.factor_flops = 0;
    s.residual_test = s.pivot_error = 0;
    s.stage = 0;
    s.spike_ready = s.replace_col = s.pending_row = s.pending_col = -1;
    s.marker = s.pivot_len = s.rank_deficit = 0;
    s.min_col_count = s.min_row_count = 1;
    // If factors existed, lu_load placed the capacity in W_end[m]. The factorization uses 2m
    // lines, so its sentinel has to be set here.
    s.file_end[2 * s.m] = s.mem_W;
    std::fill(s.marked, s.marked + s.m, 0);
    // A call that ended early may have left values behind, and later users of work0 count on
    // zeros.
    std::fill(s.work0, s.work0 + s.m, 0.0);
}

// Line number nlines is a sentinel: its begin is the start of the free space and its end the
// capacity. It also closes the ring, so all four arrays need nlines + 1 entries. For three lines,
// next becomes 1, 2, 3, 0.
void lu_file_empty(int nlines, int capacity, int* begin, int* end, int* next, int* prev) {
    for (int i = 0; i < nlines; ++i) {
        begin[i] = end[i] = 0;
        next[i] = i + 1;
        prev[i + 1] = i;
    }
    next[nlines] = 0;
    prev[0] = nlines;
    begin[nlines] = 0;
    end[nlines] = capacity;
}

// Moves a line to the free space at the end and leaves room for extra more entries behind it.
// Capacity is not tested here, so the caller must make sure that length plus extra fits. The old
// place becomes a gap until lu_file_compress closes it.
void lu_file_reappend(int line, int nlines, int* begin, int* end, int* next, int* prev, int* index, double* value,
                      int extra) {
    int put = begin[nlines];
    const int len = end[line] - begin[line];
    std::memmove(index + put, index + begin[line], sizeof(int) * static_cast<size_t>(len));
    std::memmove(value + put, value + begin[line], sizeof(double) * static_cast<size_t>(len));
    begin[line] = put;
    end[line] = put + len;
    // With free space starting at 20, a length of 3 and extra = 5, the line takes 20 to 22 and
    // free space now starts at 28.
    begin[nlines] = put + len + extra;
    // Unlink and relink just before the sentinel.
    next[prev[line]] = next[line];
    prev[next[line]] = prev[line];
    // Read only after the line has been unlinked, so moving the line that is already last works
    // too.
    const int last = prev[nlines];
    next[last] = line;
    prev[line] = last;
    next[line] = nlines;
    prev[nlines] = line;
}

// Closes gaps by moving lines towards the front and returns the number of entries kept. The links
// must follow memory order, since otherwise a move could overwrite a line not yet handled. Each
// line keeps some spare room in proportion to its length, plus a fixed pad.
int lu_file_compress(int nlines, int* begin, int* end, const int* next, int* index, double* value, double growth,
                     int pad) {
    int put = 0, gap = 0, nz = 0;
    for (int line = next[nlines]; line < nlines; line = next[line]) {
        const int len = end[line] - begin[line];
        // A line never moves up, even if the wanted gap is larger than the present one. With
        // growth 0.5 and pad 4, a line of 10 entries at 0 asks for a gap of 9, so a next line at
        // 30 moves to 19 while one at 12 stays.
        const int to = std::min(put + gap, begin[line]);
        if (to < begin[line]) {
            std::memmove(index + to, index + begin[line], sizeof(int) * static_cast<size_t>(len));
            std::memmove(value + to, value + begin[line], sizeof(double) * static_cast<size_t>(len));
        }
        begin[line] = to;
        end[line] = to + len;
        put = end[line];
        gap = static_cast<int>(growth * len + pad);
        nz += len;
    }
    // Free space starts after the gap of the last line, but never later than before.
    begin[nlines] = std::min(put + gap, begin[nlines]);
    return nz;
}

// ---- entry points ----

int sparselu_initialize(int m, int* is, double* rs) {
    if (!is || !rs) return sparselu_argument_missing;
    if (m <= 0) return sparselu_invalid_argument;
    std::fill(is, is + sparselu_int_store_size(m), 0);
    std::fill(rs, rs + sparselu_real_store_size(m), 0.0);
    is[0] = kLuCheckValue;
    rs[0] = kLuCheckValue;
    rs[lu_slot_dim] = m;
    // Default parameters. lu_load reads these slots on every call, so a value changed later takes
    // effect with the next one.
    rs[lu_slot_drop_tol] = 1e-20;
    rs[lu_slot_abs_pivot_tol] = 1e-14;
    rs[lu_slot_rel_pivot_tol] = 0.1;
    rs[lu_slot_singleton_order] = 1;
    rs[lu_slot_search_limit] = 3;
    rs[lu_slot_line_pad] = 4;
    rs[lu_slot_line_growth] = 0.3;
    rs[lu_slot_compress_limit] = 0.5;
    rs[lu_slot_sparse_limit] = 0.05;
    rs[lu_slot_search_rows] = 1;
    // Must be set before lu_load, which would otherwise take the zeroed slot for a finished
    // factorization.
    rs[lu_slot_update_count] = -1;
    lu_state s;
    // No factor arrays exist yet and the capacities are still zero; the caller enters them in the
    // mem slots before factorizing.
    lu_load(s, is, rs, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    // Also sets the cost denominator to 1, without which lu_save would divide by zero.
    lu_reset(s);
    s.status = sparselu_ok;
    return lu_save(s, is, rs);
}

// Runs four stages and records the one reached in the store. When a stage lacks memory, its number
// stays there, and a call with resume set continues with that stage. A call without resume
// discards earlier factors.
int sparselu_factorize(int* is, double* rs, int* Li, double* Lx, int* Ui, double* Ux, int* Wi, double* Wx,
                       const int* Bbegin, const int* Bend, const int* Bi, const double* Bx, int resume) {
    lu_state s;
    if (!lu_load(s, is, rs, Li, Lx, Ui, Ux, Wi, Wx)) return sparselu_uninitialized;
    if (!Li || !Lx || !Ui || !Ux || !Wi || !Wx || !Bbegin || !Bend || !Bi || !Bx) {
        s.status = sparselu_argument_missing;
        return lu_save(s, is, rs);
    }
    if (!resume) {
        lu_reset(s);
        s.stage = 1;
    } else if (s.stage < 1 || s.stage > 4) {
        // Outside stages 1 to 4 there is nothing to continue, for instance after a completed
        // factorization, which sets the stage to 0.
        s.status = sparselu_invalid_call;
        return lu_save(s, is, rs);
    }
    int status = sparselu_ok;
    // Each stage advances the counter only on success. If stage 3 returns sparselu_reallocate, the
    // resumed call skips stages 1 and 2 and enters stage 3 again.
    if (s.stage == 1) {
        status = lu_singletons(s, Bbegin, Bend, Bi, Bx);
        if (status == sparselu_ok) s.stage = 2;
    }
    if (status == sparselu_ok && s.stage == 2) {
        status = lu_setup_bump(s, Bbegin, Bend, Bi, Bx);
        if (status == sparselu_ok) s.stage = 3;
    }
    if (status == sparselu_ok && s.stage == 3) {
        status = lu_factorize_bump(s);
        if (status == sparselu_ok) s.stage = 4;
    }
    if (status == sparselu_ok && s.stage == 4) {
        status = lu_build_factors(s);
        if (status == sparselu_ok) {
            s.stage = 0;
            // From here the factors count as finished, and solves and updates are accepted.
            s.update_count = 0;
            s.spike_ready = s.replace_col = -1;
            s.factorizations += 1;
            lu_estimates(s, Bbegin, Bend, Bi, Bx);
            // Estimates the cost of factorizing from sizes and operation counts; the eta work of
            // later solves is measured against it.
            s.cost_denominator = 250.0 * (0.07 * s.matrix_nz + 0.04 * s.m + 0.2 * s.bump_nz + 0.2 * s.pivot_searches +
                                          0.008 * s.factor_flops);
            if (s.cost_denominator <= 0) s.cost_denominator = 1;
            // A singular matrix still has complete factors, so the state is that of a finished
            // factorization and only the status differs.
            status = s.rank < s.m ? sparselu_singular : sparselu_ok;
        }
    }
    s.status = status;
    return lu_save(s, is, rs);
}

// Copies out the permutations and both factors by column, in pivot positions. Each of the outputs
// is optional, and a factor is written only if all three of its arrays are given.
int sparselu_get_factors(int* is, double* rs, int* Li, double* Lx, int* Ui, double* Ux, int* Wi, double* Wx,
                         int* rowperm, int* colperm, int* Lbegin, int* Lindex, double* Lvalue, int* Ubegin, int* Uindex,
                         double* Uvalue) {
    lu_state s;
    if (!lu_load(s, is, rs, Li, Lx, Ui, Ux, Wi, Wx)) return sparselu_uninitialized;
    if (!Li || !Lx || !Ui || !Ux || !Wi || !Wx) {
        s.status = sparselu_argument_missing;
        return lu_save(s, is, rs);
    }
    // Only fresh factors can be exported: this refuses both a missing factorization (-1) and one
    // that has been updated since.
    if (s.update_count != 0) {
        s.status = sparselu_invalid_call;
        return lu_save(s, is, rs);
    }
    const int m = s.m;
    if (rowperm) std::copy(s.pivot_row, s.pivot_row + m, rowperm);
    if (colperm) std::copy(s.pivot_col, s.pivot_col + m, colperm);
    if (Lbegin && Lindex && Lvalue) {
        // Column k: its diagonal first, then the rows below in position
        // order (from the row-wise copy, walked by position).
        int* pos_of_row = s.iwork;
        for (int k = 0; k < m; ++k) pos_of_row[s.pivot_row[k]] = k;
        int put = 0;
        for (int k = 0; k < m; ++k) {
            Lbegin[k] = put;
            int len = 0;
            // Column lengths come from the column-wise copy. With 2 and 0 entries below the
            // diagonal, Lbegin starts 0, 3, 4.
            for (int p = s.L_begin_pos[k]; s.Li[p] >= 0; ++p) ++len;
            Lindex[put] = k;
            Lvalue[put] = 1.0;
            put += len + 1;
        }
        Lbegin[m] = put;
        int* fill = s.iwork + m;
        // Filling starts one past the diagonal, which already sits in the first place.
        for (int k = 0; k < m; ++k) fill[k] = Lbegin[k] + 1;
        // Going through the rows by rising position leaves the indices in each column sorted
        // without a separate sort.
        for (int i = 0; i < m; ++i) {
            for (int p = s.Lt_begin_pos[i]; s.Li[p] >= 0; ++p) {
                const int c = pos_of_row[s.Li[p]];
                Lindex[fill[c]] = i;
                Lvalue[fill[c]++] = s.Lx[p];
            }
        }
    }
    if (Ubegin && Uindex && Uvalue) {
        int* count = s.iwork;
        std::fill(count, count + m, 0);
        int* pos_of_col = s.iwork + m;
        for (int k = 0; k < m; ++k) pos_of_col[s.pivot_col[k]] = k;
        for (int k = 0; k < m; ++k) {
            const int j = s.pivot_col[k];
            // W lists the entries of U by row, so the column lengths have to be counted before
            // anything can be placed.
            for (int p = s.W_begin[j]; p < s.W_end[j]; ++p) count[pos_of_col[s.Wi[p]]]++;
        }
        int put = 0;
        for (int k = 0; k < m; ++k) {
            Ubegin[k] = put;
            put += count[k] + 1;
            // The diagonal goes last: a column starting at 4 with two other entries uses 4 and 5
            // for them and 6 for the diagonal.
            Uindex[put - 1] = k;
            Uvalue[put - 1] = s.col_pivot[s.pivot_col[k]];
            // The counter has served its purpose and now becomes the next free place in its
            // column.
            count[k] = Ubegin[k];
        }
        Ubegin[m] = put;
        for (int i = 0; i < m; ++i) {
            const int j = s.pivot_col[i];
            for (int p = s.W_begin[j]; p < s.W_end[j]; ++p) {
                const int c = pos_of_col[s.Wi[p]];
                Uindex[count[c]] = i;
                Uvalue[count[c]++] = s.Wx[p];
            }
        }
    }
    s.status = sparselu_ok;
    return lu_save(s, is, rs);
}

int sparselu_solve_dense(int* is, double* rs, int* Li, double* Lx, int* Ui, double* Ux, int* Wi, double* Wx,
                         const double* rhs, double* lhs, char trans) {
    lu_state s;
    if (!lu_load(s, is, rs, Li, Lx, Ui, Ux, Wi, Wx)) return sparselu_uninitialized;
    if (!Li || !Lx || !Ui || !Ux || !Wi || !Wx || !rhs || !lhs)
        s.status = sparselu_argument_missing;
    else if (!s.factorized())
        s.status = sparselu_invalid_call;
    else
        lu_solve_dense(s, rhs, lhs, trans);
    return lu_save(s, is, rs);
}

namespace {

// Checks count and range only. A repeated index passes, and the value given last is then used.
bool indices_valid(int m, int nz, const int* idx) {
    if (nz < 0 || nz > m) return false;
    for (int k = 0; k < nz; ++k)
        if (idx[k] < 0 || idx[k] >= m) return false;
    return true;
}

}  // namespace

// lhs must be zero on entry, since only the positions listed in ilhs are written.
int sparselu_solve_sparse(int* is, double* rs, int* Li, double* Lx, int* Ui, double* Ux, int* Wi, double* Wx, int nzrhs,
                          const int* irhs, const double* xrhs, int* p_nzlhs, int* ilhs, double* lhs, char trans) {
    lu_state s;
    if (!lu_load(s, is, rs, Li, Lx, Ui, Ux, Wi, Wx)) return sparselu_uninitialized;
    if (!Li || !Lx || !Ui || !Ux || !Wi || !Wx || !irhs || !xrhs || !p_nzlhs || !ilhs || !lhs)
        s.status = sparselu_argument_missing;
    else if (!s.factorized())
        s.status = sparselu_invalid_call;
    else if (!indices_valid(s.m, nzrhs, irhs))
        s.status = sparselu_invalid_argument;
    else
        lu_solve_sparse(s, nzrhs, irhs, xrhs, p_nzlhs, ilhs, lhs, trans);
    return lu_save(s, is, rs);
}

// Prepares one half of a column replacement, the spike or the row eta depending on trans. It can
// return sparselu_reallocate, after which the same call is repeated with larger arrays. Once m
// etas are stored it refuses further preparation.
int sparselu_solve_for_update(int* is, double* rs, int* Li, double* Lx, int* Ui, double* Ux, int* Wi, double* Wx,
                              int nzrhs, const int* irhs, const double* xrhs, int* p_nzlhs, int* ilhs, double* lhs,
                              char trans) {
    lu_state s;
    if (!lu_load(s, is, rs, Li, Lx, Ui, Ux, Wi, Wx)) return sparselu_uninitialized;
    // The transposed call needs just one column index, so xrhs may be null and nzrhs is not
    // checked.
    const bool transposed = trans == 'T' || trans == 't';
    if (!Li || !Lx || !Ui || !Ux || !Wi || !Wx || !irhs || (!transposed && !xrhs))
        s.status = sparselu_argument_missing;
    else if (!s.factorized())
        s.status = sparselu_invalid_call;
    else if (s.ft_updates >= s.m)
        s.status = sparselu_max_updates;
    else if (transposed ? !indices_valid(s.m, 1, irhs) : !indices_valid(s.m, nzrhs, irhs))
        s.status = sparselu_invalid_argument;
    else {
        // A solution is computed only if all three outputs are given; with fewer, the update data
        // is still prepared.
        const bool want = p_nzlhs && ilhs && lhs;
        s.status = lu_solve_for_update(s, nzrhs, irhs, xrhs, want ? p_nzlhs : nullptr, want ? ilhs : nullptr,
                                       want ? lhs : nullptr, trans);
    }
    return lu_save(s, is, rs);
}

// Requires that both solves for update have been made since the last reset of spike_ready and
// replace_col, in either order: the forward one sets the first, the transposed one the second.
int sparselu_update(int* is, double* rs, int* Li, double* Lx, int* Ui, double* Ux, int* Wi, double* Wx,
                    double pivot_in) {
    lu_state s;
    if (!lu_load(s, is, rs, Li, Lx, Ui, Ux, Wi, Wx)) return sparselu_uninitialized;
    if (!Li || !Lx || !Ui || !Ux || !Wi || !Wx)
        s.status = sparselu_argument_missing;
    else if (!s.factorized() || s.spike_ready < 0 || s.replace_col < 0)
        s.status = sparselu_invalid_call;
    else
        s.status = lu_update(s, pivot_in);
    return lu_save(s, is, rs);
}

}  // namespace ipt
}  // namespace linh
