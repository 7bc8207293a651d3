/*
 * Factorises a square basis matrix B and solves linear systems with B and with its transpose. A
 * successful initialize must come first: it runs the elimination and copies the result into the
 * diagonal, permutation and compressed row and column arrays that the solves read. A solve gathers
 * its vector into pivot order, sweeps through both triangles (L then U, or U^T then L^T) and
 * scatters the result back to matrix indices. When use_sparse accepts the nonzero count,
 * sparse_solve visits just the reachable positions instead. The solves share scratch members, so
 * two of them must not run on one object at the same time.
 */
#include "solvers/kova/lu/lu_factorization.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "core/services/log.h"
#include "solvers/kova/model/dual_model.h"
#include "solvers/kova/model/kova_param.h"
#include "solvers/kova/model/vec_access.h"

namespace zb::kova {


namespace {

// Logged under the name of the public solve that failed.
void log_zero_diagonal(const char* function, unsigned long long row) {
    zb::logs::log_print(zb::logs::level_type::error, zb::logs::module_type::kova, 0, function, __LINE__,
                        [&]() -> const char* { return zb::ssb("Zero diagonal element in U at row = %zd", row).c_str(); });
}

}  // namespace

LU_factorization_matrix::LU_factorization_matrix() = default;

// The values are read by compute_lu, so a change takes effect at the next initialize; factors
// already built stay as they are.
void LU_factorization_matrix::init_param() {
    const double singular = kova_param::get_double(kova_param::lu_fact_singular_threshold);
    const double pivot = kova_param::get_double(kova_param::lu_fact_pivot_threshold);
    const std::uint32_t zlatev = kova_param::get_uint(kova_param::lu_fact_markow_zlatev_param);
    const std::uint32_t zero_limit = kova_param::get_uint(kova_param::sp_mat_zero_count_limit);
    const int zlatev_text = static_cast<int>(zlatev);
    const int zero_limit_text = static_cast<int>(zero_limit);
    ZB_LOG_TO(kova, info,
                    "LU decomposition parameters: singularity threshold = %g; pivot threshold = %g; Markowitz-Zlatev "
                    "parameter = %d; sparse mat zero count limit = %d",
                    singular, pivot, zlatev_text, zero_limit_text);
    decomposition.singular_threshold = singular;
    decomposition.pivot_threshold = pivot;
    decomposition.markowitz_zlatev_param = zlatev;
    decomposition.zero_count_limit = zero_limit;
    decomposition.clear_work_arrays();
}

// On success everything the solves need is rebuilt from factor_data, and from then on indices
// inside the factors are pivot positions, not rows or columns of the basis matrix. False is
// returned for a null model or when compute_lu finds fewer than n pivots.
bool LU_factorization_matrix::initialize(std::shared_ptr<dual_model>& model) {
    if (!model) {
        ZB_LOG_TO(kova, error, "LU decomposition: dual model is empty.");
        return false;
    }
    factor_data.assign_from(model->basis_matrix);
    if (!decomposition.compute_lu(factor_data)) {
        ZB_LOG_TO(kova, error, "LU decomposition failed: the basis matrix may be singular.");
        return false;
    }
    const u64 n = factor_data.get_rows();
    work.assign(n, 0.0);
    u_diagonal.assign(n, 0.0);
    u_reciprocal.assign(n, 0.0);
    // A zero on the diagonal gives an infinite reciprocal here without stopping; m_zero_diagonal,
    // set below, keeps ftran and btran from using it on their sparse path.
    for (u64 i = 0; i < n; ++i) {
        u_diagonal[i] = factor_data.get(i, i);
        u_reciprocal[i] = 1.0 / u_diagonal[i];
    }
    solve_row_order.assign_from(factor_data.row_order);
    solve_col_order.assign_from(factor_data.col_order);
    // The inverses map a matrix index to its pivot position. With solve_col_order = [2, 0, 1],
    // column 2 sits at position 0, so the inverse is [1, 2, 0]. The fill value n is no valid
    // position and is overwritten throughout, because the order is a permutation.
    solve_col_inverse.assign(n, n);
    for (u64 j = 0; j < n; ++j) solve_col_inverse[solve_col_order[j]] = j;
    solve_row_inverse.assign(n, n);
    for (u64 i = 0; i < n; ++i) solve_row_inverse[solve_row_order[i]] = i;
    m_zero_diagonal = false;
    for (u64 i = 0; i < n; ++i)
        if (is_zero_value(u_diagonal[i])) m_zero_diagonal = true;
    // sparse_solve relies on this array being all zero on entry and restores that state before it
    // returns. The marks start at 0 with the stamp, and extend_reach raises the stamp before its
    // first use, so no position begins as marked.
    m_sparse_work.assign(n, 0.0);
    m_mark.assign(n, 0);
    m_stamp = 0;
    build_flat_factors();
    initialized = true;
    return true;
}

// Stores the parts strictly below and strictly above the diagonal twice: by column for the plain
// solves and by row for the transposed ones. The diagonal cells are left out because L has a unit
// diagonal and that of U is kept in u_diagonal.
void LU_factorization_matrix::build_flat_factors() {
    const u64 n = factor_data.get_rows();
    l_col_start.assign(n + 1, 0);
    u_col_start.assign(n + 1, 0);
    l_col_index.clear();
    l_col_value.clear();
    u_col_index.clear();
    u_col_value.clear();
    // These are second names for the row start arrays: the same storage first holds counts and
    // then, after the running sum, the starts.
    zb::zb_vector<u64>& l_row_count = l_row_start;
    zb::zb_vector<u64>& u_row_count = u_row_start;
    l_row_count.assign(n + 1, 0);
    u_row_count.assign(n + 1, 0);
    for (u64 c = 0; c < n && c < factor_data.get_cols(); ++c) {
        for (const auto& cell : factor_data.column_cells(c)) {
            if (cell.row > c) {
                l_col_index.push_back(static_cast<std::uint32_t>(cell.row));
                l_col_value.push_back(cell.value);
                // Counting one slot further on turns the running sum straight into start offsets.
                // For n = 3 with one L entry in row 1 and two in row 2, the counts are [0, 0, 1,
                // 2] and the sums [0, 0, 1, 3], so row 1 owns place 0 and row 2 places 1 and 2.
                ++l_row_count[cell.row + 1];
            } else if (cell.row < c) {
                u_col_index.push_back(static_cast<std::uint32_t>(cell.row));
                u_col_value.push_back(cell.value);
                ++u_row_count[cell.row + 1];
            }
        }
        l_col_start[c + 1] = l_col_index.size();
        u_col_start[c + 1] = u_col_index.size();
    }
    for (u64 i = 0; i < n; ++i) {
        l_row_start[i + 1] += l_row_start[i];
        u_row_start[i + 1] += u_row_start[i];
    }
    l_row_index.resize(l_col_index.size());
    l_row_value.resize(l_col_index.size());
    u_row_index.resize(u_col_index.size());
    u_row_value.resize(u_col_index.size());
    // Columns are visited in ascending order, so every row receives its
    // entries in ascending column order.
    zb::zb_vector<u64> l_next(l_row_start.begin(), l_row_start.end() - 1);
    // The cursors are copies because each placed entry advances one, while the start arrays must
    // stay intact for the solves.
    zb::zb_vector<u64> u_next(u_row_start.begin(), u_row_start.end() - 1);
    for (u64 c = 0; c < n; ++c) {
        for (u64 t = l_col_start[c]; t < l_col_start[c + 1]; ++t) {
            const u64 place = l_next[l_col_index[t]]++;
            l_row_index[place] = static_cast<std::uint32_t>(c);
            l_row_value[place] = l_col_value[t];
        }
        for (u64 t = u_col_start[c]; t < u_col_start[c + 1]; ++t) {
            const u64 place = u_next[u_col_index[t]]++;
            u_row_index[place] = static_cast<std::uint32_t>(c);
            u_row_value[place] = u_col_value[t];
        }
    }
}

// Position i of work receives x[order[i]]: with order [2, 0, 1], x = [5, 6, 7] becomes [7, 5, 6].
// A vector shorter than n is read as if padded with zeros, and entries from n onwards are ignored.
void LU_factorization_matrix::gather(const vec_type& x, const zb::zb_vector<u64>& order) {
    const u64 n = u_diagonal.size();
    if (work.size() != n) work.resize(n);
    double* w = work.data();
    const double* in = x.get_data();
    const u64 length = x.size();
    for (u64 i = 0; i < n; ++i) {
        const u64 source = order[i];
        w[i] = source < length ? in[source] : 0.0;
    }
}

// Reverses the gather for a given order: work = [7, 5, 6] with order [2, 0, 1] is written out as
// [5, 6, 7]. x grows to n entries if it is shorter; a longer x keeps its length and gets zeros in
// its tail.
void LU_factorization_matrix::scatter(vec_type& x, const zb::zb_vector<u64>& order) {
    const u64 n = u_diagonal.size();
    if (x.size() < n) x.resize(n, 0.0);
    double* out = raw_data(x);
    // The order is a permutation of 0..n-1: every entry below n is written.
    for (u64 i = n; i < x.size(); ++i) out[i] = 0.0;
    const double* w = work.data();
    for (u64 i = 0; i < n; ++i) out[order[i]] = w[i];
}

// Hands the result over in pivot order, without a permutation, and sets the length of x to n. The
// matching second half solve expects exactly this form.
void LU_factorization_matrix::copy_work_to(vec_type& x) {
    const u64 n = u_diagonal.size();
    x.assign(n, 0.0);
    double* out = raw_data(x);
    for (u64 i = 0; i < n; ++i) out[i] = work[i];
}

// Column-wise forward substitution with the unit lower factor: the entries
// of each row are subtracted in ascending column order, as a row-wise sweep
// would, and columns whose value is zero are skipped.
void LU_factorization_matrix::lower_solve() {
    const u64 n = u_diagonal.size();
    double* w = work.data();
    // The last column has nothing below its diagonal. Writing the test as c + 1 < n also keeps n =
    // 0 from wrapping around, which n - 1 would do in unsigned arithmetic.
    for (u64 c = 0; c + 1 < n; ++c) {
        const double value = w[c];
        if (value == 0.0) continue;
        for (u64 t = l_col_start[c]; t < l_col_start[c + 1]; ++t)
            w[l_col_index[t]] = w[l_col_index[t]] - l_col_value[t] * value;
    }
}

// Column-wise back substitution with U: row i receives its entries in
// descending column order, then the reciprocal of its diagonal.
bool LU_factorization_matrix::upper_solve(const char* function) {
    const u64 n = u_diagonal.size();
    double* w = work.data();
    // With U = [[2, 1], [0, 4]] and w = [5, 8], position 1 becomes 0.25 * 8 = 2, position 0 drops
    // to 5 - 1 * 2 = 3 and ends as 0.5 * 3 = 1.5. The decrement inside the test lets the unsigned
    // index reach 0 and stop.
    for (u64 i = n; i-- > 0;) {
        const double d = u_diagonal[i];
        // The diagonal is tested before the value, so a zero diagonal fails the solve even where
        // the right-hand side is zero. The callers scatter only after success, so their vector is
        // still unchanged then.
        if (is_zero_value(d)) {
            log_zero_diagonal(function, i);
            return false;
        }
        w[i] = u_reciprocal[i] * w[i];
        const double value = w[i];
        if (value == 0.0) continue;
        for (u64 t = u_col_start[i]; t < u_col_start[i + 1]; ++t)
            w[u_col_index[t]] = w[u_col_index[t]] - u_col_value[t] * value;
    }
    return true;
}

// Forward substitution with U^T, whose column j is row j of U; hence the row-wise copy. With U =
// [[2, 1], [0, 4]] and w = [6, 11], position 0 becomes 3, position 1 drops to 11 - 1 * 3 = 8 and
// ends as 2.
bool LU_factorization_matrix::upper_transposed_solve(const char* function) {
    const u64 n = u_diagonal.size();
    double* w = work.data();
    for (u64 j = 0; j < n; ++j) {
        const double d = u_diagonal[j];
        if (is_zero_value(d)) {
            log_zero_diagonal(function, j);
            return false;
        }
        if (w[j] == 0.0) {
            // 0 / d and 0 * (1 / d) are the same signed zero; no division.
            w[j] = w[j] * u_reciprocal[j];
            continue;
        }
        // This divides, while upper_solve multiplies by the reciprocal, and the two can round
        // differently. The sparse versions of each sweep use the same form, so a change here must
        // be made there too if the paths are to agree.
        w[j] = w[j] / d;
        const double value = w[j];
        if (value == 0.0) continue;
        for (u64 t = u_row_start[j]; t < u_row_start[j + 1]; ++t)
            w[u_row_index[t]] = w[u_row_index[t]] - u_row_value[t] * value;
    }
    return true;
}

// Back substitution with L^T, reading the rows of L as its columns. It needs no division because
// the diagonal is one, and therefore cannot fail.
void LU_factorization_matrix::lower_transposed_solve() {
    const u64 n = u_diagonal.size();
    double* w = work.data();
    for (u64 i = n; i-- > 0;) {
        const double value = w[i];
        if (value == 0.0) continue;
        for (u64 t = l_row_start[i]; t < l_row_start[i + 1]; ++t)
            w[l_row_index[t]] = w[l_row_index[t]] - l_row_value[t] * value;
    }
}

// ---- sparse sweeps
//
// The full sweeps skip every position whose value is exactly zero when its
// turn comes. A position the right-hand side cannot reach through the
// factor's edges is zero at its turn, so visiting only the reached
// positions, sorted into the sweep's order, performs the same operations in
// the same order: the results are the same values (a zero may differ in
// its sign only).

void LU_factorization_matrix::lower_solve_on(double* w) {
    const u64 n = u_diagonal.size();
    for (u64 c = 0; c + 1 < n; ++c) {
        const double value = w[c];
        if (value == 0.0) continue;
        for (u64 t = l_col_start[c]; t < l_col_start[c + 1]; ++t)
            w[l_col_index[t]] = w[l_col_index[t]] - l_col_value[t] * value;
    }
}

// Unlike upper_solve this has no test of the diagonal and no failure result; ftran consults
// m_zero_diagonal before it enters the sparse path.
void LU_factorization_matrix::upper_solve_on(double* w) {
    const u64 n = u_diagonal.size();
    for (u64 i = n; i-- > 0;) {
        w[i] = u_reciprocal[i] * w[i];
        const double value = w[i];
        if (value == 0.0) continue;
        for (u64 t = u_col_start[i]; t < u_col_start[i + 1]; ++t)
            w[u_col_index[t]] = w[u_col_index[t]] - u_col_value[t] * value;
    }
}

void LU_factorization_matrix::upper_transposed_solve_on(double* w) {
    const u64 n = u_diagonal.size();
    for (u64 j = 0; j < n; ++j) {
        if (w[j] == 0.0) {
            w[j] = w[j] * u_reciprocal[j];
            continue;
        }
        w[j] = w[j] / u_diagonal[j];
        const double value = w[j];
        if (value == 0.0) continue;
        for (u64 t = u_row_start[j]; t < u_row_start[j + 1]; ++t)
            w[u_row_index[t]] = w[u_row_index[t]] - u_row_value[t] * value;
    }
}

void LU_factorization_matrix::lower_transposed_solve_on(double* w) {
    const u64 n = u_diagonal.size();
    for (u64 i = n; i-- > 0;) {
        const double value = w[i];
        if (value == 0.0) continue;
        for (u64 t = l_row_start[i]; t < l_row_start[i + 1]; ++t)
            w[l_row_index[t]] = w[l_row_index[t]] - l_row_value[t] * value;
    }
}

// Grows the first `seeds` entries of m_reach into the set of positions that can become nonzero in
// a sweep through the factor given by start and index. Returns false once the set exceeds limit;
// m_reach is then incomplete and must not drive a sweep. The order of the result is that of
// discovery, so the caller has to sort it.
bool LU_factorization_matrix::extend_reach(u64 seeds, const zb::zb_vector<u64>& start,
                                           const zb::zb_vector<std::uint32_t>& index, u64 limit) {
    // A fresh stamp invalidates the old marks without clearing the array. When the counter wraps
    // to 0, marks left from earlier rounds could match new stamps, so they are wiped and counting
    // restarts at 1.
    if (++m_stamp == 0) {
        std::fill(m_mark.begin(), m_mark.end(), 0u);
        m_stamp = 1;
    }
    // Seeds first (deduplicated), then a worklist over the reach itself.
    u64 kept = 0;
    for (u64 k = 0; k < seeds; ++k) {
        const u64 p = m_reach[k];
        if (m_mark[p] == m_stamp) continue;
        m_mark[p] = m_stamp;
        m_reach[kept++] = p;
    }
    m_reach.resize(kept);
    // The list is its own queue: positions appended in the body are visited later by the same
    // loop, so the size must be read again at each turn.
    for (u64 k = 0; k < m_reach.size(); ++k) {
        if (m_reach.size() > limit) return false;
        const u64 p = m_reach[k];
        for (u64 t = start[p]; t < start[p + 1]; ++t) {
            const u64 q = index[t];
            if (m_mark[q] == m_stamp) continue;
            m_mark[q] = m_stamp;
            m_reach.push_back(q);
        }
    }
    return m_reach.size() <= limit;
}

// Solves with B, or with B^T when transposed is set, starting from the entries listed in `in`.
// That list must cover all nonzeros of x: an unlisted one does not enter the solve and may remain
// in x as a stale value. `in` is read completely before `out` is cleared, so both may be the same
// vector.
bool LU_factorization_matrix::sparse_solve(vec_type& x, const zb::zb_vector<u64>& in, zb::zb_vector<u64>* out,
                                           bool transposed) {
    const u64 n = u_diagonal.size();
    if (m_sparse_work.size() != n) m_sparse_work.assign(n, 0.0);
    if (m_mark.size() != n) m_mark.assign(n, 0);
    double* w = m_sparse_work.data();
    double* values = raw_data(x);
    const u64 length = x.size();
    // The input and output sides use different orders. A plain solve takes rows of B in and gives
    // columns out; a transposed one takes columns in and gives rows out.
    const zb::zb_vector<u64>& to_position = transposed ? solve_col_inverse : solve_row_inverse;
    const zb::zb_vector<u64>& to_index = transposed ? solve_row_order : solve_col_order;
    // Beyond a quarter of the positions the reach is abandoned for a full sweep. For n = 100 the
    // limit is 25, so the 26th position triggers the switch; for n below 4 the limit is 0 and a
    // single nonzero does.
    const u64 limit = n / 4;

    // Gather the listed entries; the input entries are cleared in x.
    m_reach.clear();
    for (const u64 r : in) {
        if (r >= length) continue;
        const double v = values[r];
        // Clearing at once also handles repeated indices: the second time the value read is 0 and
        // the entry is skipped, so no position is seeded twice. Indices from n up to the length of
        // x are cleared but take no part in the solve.
        values[r] = 0.0;
        if (r >= n || v == 0.0) continue;
        const u64 p = to_position[r];
        w[p] = v;
        m_reach.push_back(p);
    }

    // First triangle: L (ascending columns) or U^T (ascending rows).
    const auto& first_start = transposed ? u_row_start : l_col_start;
    const auto& first_index = transposed ? u_row_index : l_col_index;
    bool dense = !extend_reach(m_reach.size(), first_start, first_index, limit);
    if (dense) {
        if (transposed)
            upper_transposed_solve_on(w);
        else
            lower_solve_on(w);
    } else {
        // Discovery order need not respect dependencies. Ascending order ensures that a position
        // has received all its updates before its own value is used.
        std::sort(m_reach.begin(), m_reach.end());
        for (const u64 c : m_reach) {
            if (transposed) {
                if (w[c] == 0.0) {
                    w[c] = w[c] * u_reciprocal[c];
                    continue;
                }
                w[c] = w[c] / u_diagonal[c];
                const double value = w[c];
                if (value == 0.0) continue;
                for (u64 t = u_row_start[c]; t < u_row_start[c + 1]; ++t)
                    w[u_row_index[t]] = w[u_row_index[t]] - u_row_value[t] * value;
            } else {
                const double value = w[c];
                if (value == 0.0) continue;
                for (u64 t = l_col_start[c]; t < l_col_start[c + 1]; ++t)
                    w[l_col_index[t]] = w[l_col_index[t]] - l_col_value[t] * value;
            }
        }
    }

    // Second triangle: U (descending columns) or L^T (descending rows).
    const auto& second_start = transposed ? l_row_start : u_col_start;
    const auto& second_index = transposed ? l_row_index : u_col_index;
    // The reach of the first triangle seeds the second, since it contains every position that may
    // now be nonzero. After a full first sweep that reach is incomplete, so the second sweep has
    // to be full as well. If only this extension fails, w already holds the finished first half
    // and the full sweep continues from it.
    if (!dense) dense = !extend_reach(m_reach.size(), second_start, second_index, limit);
    if (dense) {
        if (transposed)
            lower_transposed_solve_on(w);
        else
            upper_solve_on(w);
    } else {
        // Both second triangles are solved from the last position to the first, hence the
        // descending order.
        std::sort(m_reach.begin(), m_reach.end(), [](u64 a, u64 b) { return a > b; });
        for (const u64 c : m_reach) {
            if (!transposed) w[c] = u_reciprocal[c] * w[c];
            const double value = w[c];
            if (value == 0.0) continue;
            if (transposed) {
                for (u64 t = l_row_start[c]; t < l_row_start[c + 1]; ++t)
                    w[l_row_index[t]] = w[l_row_index[t]] - l_row_value[t] * value;
            } else {
                for (u64 t = u_col_start[c]; t < u_col_start[c + 1]; ++t)
                    w[u_col_index[t]] = w[u_col_index[t]] - u_col_value[t] * value;
            }
        }
    }

    // Scatter, leaving the work array all zero again.
    if (x.size() < n) x.resize(n, 0.0);
    // The resize may have moved the storage, so the pointer is fetched again.
    values = raw_data(x);
    if (out != nullptr) out->clear();
    // After a full sweep any position may be nonzero, so all n are written and reset, and the
    // output list comes from a scan of the values.
    if (dense) {
        for (u64 p = 0; p < n; ++p) {
            values[to_index[p]] = w[p];
            w[p] = 0.0;
        }
        if (out != nullptr) {
            for (u64 r = 0; r < n; ++r)
                if (values[r] != 0.0) out->push_back(r);
        }
        return true;
    }
    // Outside the reach w is still zero, so resetting these positions restores the whole array.
    // The listed indices are those that could become nonzero; one whose value cancelled to 0 is
    // listed too, unlike in the full branch.
    for (const u64 p : m_reach) {
        const u64 r = to_index[p];
        values[r] = w[p];
        w[p] = 0.0;
        if (out != nullptr) out->push_back(r);
    }
    if (out != nullptr) std::sort(out->begin(), out->end());
    return true;
}

// On the full path `in` serves only for its size, as ftran scans x itself, and `out` is rebuilt
// from the nonzeros of the result. Either way `out` ends in ascending order; if the solve fails it
// is left untouched.
bool LU_factorization_matrix::ftran_sparse(vec_type& x, const zb::zb_vector<u64>& in, zb::zb_vector<u64>& out) {
    if (use_sparse(in.size())) return sparse_solve(x, in, &out, false);
    if (!ftran(x)) return false;
    out.clear();
    for (u64 r = 0; r < x.size(); ++r)
        if (x.get(r) != 0.0) out.push_back(r);
    return true;
}

bool LU_factorization_matrix::btran_sparse(vec_type& y, const zb::zb_vector<u64>& in, zb::zb_vector<u64>& out) {
    if (use_sparse(in.size())) return sparse_solve(y, in, &out, true);
    if (!btran(y)) return false;
    out.clear();
    for (u64 r = 0; r < y.size(); ++r)
        if (y.get(r) != 0.0) out.push_back(r);
    return true;
}

// Solves B x = b in place: b is indexed by rows of B on entry and x by its columns on return.
bool LU_factorization_matrix::ftran(vec_type& x) {
    // With a zero on the diagonal the sparse path is bypassed, so that upper_solve meets the zero,
    // logs its row and makes the call return false.
    if (!m_zero_diagonal) {
        m_nonzeros.clear();
        const double* values = x.get_data();
        for (u64 r = 0; r < x.size(); ++r)
            if (values[r] != 0.0) m_nonzeros.push_back(r);
        if (use_sparse(m_nonzeros.size())) return sparse_solve(x, m_nonzeros, nullptr, false);
    }
    gather(x, solve_row_order);
    lower_solve();
    if (!upper_solve("ftran")) return false;
    scatter(x, solve_col_order);
    return true;
}

// First half of ftran: the result is L^-1 applied to the permuted input, left in pivot order.
// Passing it to ftran_for_upper completes the solve.
bool LU_factorization_matrix::ftran_for_lower(vec_type& x) {
    gather(x, solve_row_order);
    lower_solve();
    copy_work_to(x);
    return true;
}

// Second half of ftran. Its input is already in pivot order, so it is copied without a gather, and
// only the result is permuted to column indices.
bool LU_factorization_matrix::ftran_for_upper(vec_type& x) {
    const u64 n = u_diagonal.size();
    // Sized for the longer of the two, so that the copy fits and a short input is padded with
    // zeros. The sweep and the scatter use the first n entries; the next gather trims the array
    // back to n.
    work.assign(std::max<u64>(x.size(), n), 0.0);
    std::copy(x.get_data(), x.get_data() + x.size(), work.begin());
    if (!upper_solve("ftran_for_upper")) return false;
    scatter(x, solve_col_order);
    return true;
}

// Solves B^T y = c in place. As B^T contains U^T L^T, the sweeps run in the opposite order to
// ftran and the roles of the two permutations are exchanged: c is indexed by columns of B, y by
// its rows.
bool LU_factorization_matrix::btran(vec_type& y) {
    if (!m_zero_diagonal) {
        m_nonzeros.clear();
        const double* values = y.get_data();
        for (u64 r = 0; r < y.size(); ++r)
            if (values[r] != 0.0) m_nonzeros.push_back(r);
        if (use_sparse(m_nonzeros.size())) return sparse_solve(y, m_nonzeros, nullptr, true);
    }
    gather(y, solve_col_order);
    if (!upper_transposed_solve("btran")) return false;
    lower_transposed_solve();
    scatter(y, solve_row_order);
    return true;
}

// First half of btran, with the result left in pivot order for btran_for_lower. This is the half
// that can fail, since it divides by the diagonal of U.
bool LU_factorization_matrix::btran_for_upper(vec_type& y) {
    gather(y, solve_col_order);
    if (!upper_transposed_solve("btran_for_upper")) return false;
    copy_work_to(y);
    return true;
}

// Second half of btran: takes the pivot-order vector as it stands and permutes only the result, to
// row indices.
bool LU_factorization_matrix::btran_for_lower(vec_type& y) {
    const u64 n = u_diagonal.size();
    work.assign(std::max<u64>(y.size(), n), 0.0);
    std::copy(y.get_data(), y.get_data() + y.size(), work.begin());
    lower_transposed_solve();
    scatter(y, solve_row_order);
    return true;
}

// Both arguments are pivot positions. The lookup goes to the combined factor matrix, so i > j
// yields a multiplier of L rather than zero.
double LU_factorization_matrix::upper_entry(u64 i, u64 j) const { return factor_data.get(i, j); }

bool LU_factorization_matrix::get_upper_mat(zb::math::mat_t<double>& m) const {
    const u64 n = u_diagonal.size();
    m.init(n, n);
    for (u64 j = 0; j < n; ++j)
        for (const auto& cell : factor_data.column_cells(j))
            if (cell.row <= j) m.set(cell.row, j, cell.value);
    return true;
}

double LU_factorization_matrix::compute_upper_bound_inverse_infinity_norm() const {
    const u64 n = factor_data.get_rows();
    zb::zb_vector<double> y(n, 1.0);
    for (u64 i = 1; i < n; ++i) {
        double s = 0.0;
        for (const auto& item : factor_data.row_items(i)) {
            // Stopping at the first column on or past the diagonal relies on the row items being
            // in ascending column order.
            if (item.column >= i) break;
            s = s + std::fabs(factor_data.item_value(item)) * y[item.column];
        }
        y[i] = y[i] - s;
    }
    zb::zb_vector<double> z(n, 1.0);
    for (u64 i = n; i-- > 0;) {
        const double d = std::fabs(factor_data.get(i, i));
        if (is_zero_value(d)) {
            ZB_LOG_TO(kova, error, "Zero diagonal element in |U| at row = %zd", i);
            // Infinity tells the caller that no finite estimate exists, without a separate failure
            // flag.
            return std::numeric_limits<double>::infinity();
        }
        double s = 0.0;
        // A failed factorisation may leave a non-square copy behind.
        for (const auto& item : factor_data.row_items(i))
            if (item.column > i && item.column < n) s = s + std::fabs(factor_data.item_value(item)) * z[item.column];
        z[i] = (z[i] - s) / d;
    }
    double y_max = -DBL_MAX;
    double z_max = -DBL_MAX;
    for (u64 i = 0; i < n; ++i) y_max = std::max(y_max, std::fabs(y[i]));
    for (u64 j = 0; j < n; ++j) z_max = std::max(z_max, std::fabs(z[j]));
    return std::fabs(y_max * z_max);
}

}  // namespace zb::kova
