/*
 * Keeps a basis matrix as the product F H V and solves with it and with its transpose. F is the
 * unit lower factor of the last factorisation, H collects row etas from updates, and V is an upper
 * triangular factor seen through row and column permutations, its diagonal held apart in vr_piv.
 * After init or a create function, ftran applies the inverses of F, H and V in that order, and
 * btran the transposed inverses in reverse. An update replaces one column of V and may append to
 * H. Solves and updates share work vectors, so calls on one object must not overlap.
 */
#include "solvers/kova/lu/fts_basis.h"

#include <algorithm>
#include <string>

#include "core/services/log.h"
#include "solvers/kova/model/vec_access.h"

namespace zb::kova {


fts_basis::fts_basis() = default;

void fts_basis::reset_matrix(zb::math::reorder_sparse_matrix_t<double>& matrix, u64 rows, u64 cols) {
    // A matrix of the same shape keeps its storage for the next factors.
    if (matrix.get_rows() == rows && matrix.get_cols() == cols) {
        matrix.clear();
        matrix.set_default_zero_count_threshold();
        return;
    }
    matrix.destroy();
    matrix.update_row_count(rows);
    matrix.update_column_count(cols);
}

// F and H are addressed by plain row and column numbers, so a permutation left from earlier use is
// dropped.
void fts_basis::reset_plain_matrix(zb::math::reorder_sparse_matrix_t<double>& matrix, u64 rows, u64 cols) {
    reset_matrix(matrix, rows, cols);
    matrix.is_reordered = false;
    matrix.init_col_row_indexes();
}

// capacity is the number of row etas H can take. V may keep the order of the previous factors when
// the size is unchanged, which set_v_permutation copes with. The zero pivots make v_solve and
// vt_solve fail until the diagonal is filled.
bool fts_basis::init(u64 m, u64 capacity) {
    nfs = 0;
    nfs_limit = capacity;
    reset_plain_matrix(f_factor, m, m);
    pivot_order.fill_range(m, 0);
    reset_matrix(v_factor, m, m);
    // Maps of another size cannot describe this basis.
    if (v_factor.is_reordered && (v_factor.row_perm.size() != m || v_factor.col_perm.size() != m)) {
        v_factor.is_reordered = false;
        v_factor.init_col_row_indexes();
    }
    vr_piv.assign(m, zero);
    reset_plain_matrix(h_factor, m, capacity);
    h_pivot_rows.assign(capacity, 0);
    fts_work.assign(m, zero);
    return true;
}

bool fts_basis::create_identity(u64 m, u64 capacity) {
    init(m, capacity);
    vr_piv.assign(m, one);
    return true;
}

// The incoming factors are numbered by pivot step, F and V by basis row and column. With
// pivot_rows = {2, 0, 1}, the lower cell at row 1, column 0 goes to row 0, column 2 of F, and
// f_solve starts with row 2. The lower factor must come without its unit diagonal.
bool fts_basis::create_from_lu(u64 capacity, const lu_factors& factors) {
    const u64 n = factors.diagonal.size();
    init(n, capacity);
    for (u64 k = 0; k < n; ++k) pivot_order[k] = factors.pivot_rows[k];
    // Each source column lands whole in one target column: copy it with its
    // rows renumbered and sort, as loading the cells one by one would order
    // them.
    const auto renumbered = [](zb::math::reorder_sparse_matrix_t<double>& target, u64 column,
                               const zb::zb_vector<cell_type>& cells, const auto& row_of) {
        auto& out = target.column_storage(column);
        out.clear();
        for (const auto& cell : cells)
            if (!zb::math::is_zero_value(cell.value)) out.push_back(cell_type(row_of(cell.row), cell.value));
        std::sort(out.begin(), out.end(), [](const cell_type& a, const cell_type& b) { return a.row < b.row; });
    };
    const auto& lower_columns = factors.lower.get_columns();
    for (u64 c = 0; c < lower_columns.size() && c < n; ++c)
        renumbered(f_factor, factors.pivot_rows[c], lower_columns[c].cells,
                   [&factors](u64 r) { return factors.pivot_rows[r]; });
    // The columns were written straight into storage, so the row links that ft_solve follows have
    // to be rebuilt.
    f_factor.rebuild_mesh_from_columns();
    // The order must stand before the upper columns are loaded, because qq_ind and pp_inv
    // translate their step numbers into V numbers.
    set_v_permutation(factors.v_rows, factors.v_cols);
    const auto& upper_columns = factors.upper.get_columns();
    for (u64 c = 0; c < upper_columns.size() && c < n; ++c)
        renumbered(v_factor, qq_ind(c), upper_columns[c].cells, [this](u64 r) { return pp_inv(r); });
    v_factor.rebuild_mesh_from_columns();
    for (u64 k = 0; k < n; ++k) vr_piv[factors.v_rows[k]] = factors.diagonal[k];
    return true;
}

// Takes the matrices without renumbering: F must be solvable in the pivot order set by init, and
// diagonal is indexed by V-row, not by pivot step.
bool fts_basis::create_from_lu(u64 capacity, const zb::math::sparse_matrix_t<double>& f_matrix,
                               const zb::math::sparse_matrix_t<double>& v_matrix,
                               const zb::zb_vector<double>& diagonal) {
    init(diagonal.size(), capacity);
    f_factor.assign_matrix(f_matrix);
    v_factor.assign_matrix(v_matrix);
    vr_piv.assign(diagonal.begin(), diagonal.end());
    return true;
}

// After step i position i holds rows[i], and later swaps touch only higher positions. From {0, 1,
// 2} with target {2, 0, 1}, step 0 gives {2, 1, 0} and step 1 gives {2, 0, 1}. The lists must name
// each index once, or a settled position would move again.
void fts_basis::set_v_permutation(const zb::zb_vector<u64>& rows, const zb::zb_vector<u64>& cols) {
    const u64 count = rows.size();
    for (u64 i = 0; i < count; ++i) {
        const u64 j = v_factor.row_position(rows[i]);
        if (j != i) v_factor.swap_rows(i, j);
    }
    for (u64 i = 0; i < count && i < cols.size(); ++i) {
        const u64 j = v_factor.col_position(cols[i]);
        if (j != i) v_factor.swap_cols(i, j);
    }
}

// Forward substitution in place. When step k reads its entry, the earlier pivots have already been
// subtracted, so the value is final; a zero changes nothing further and its column is skipped.
bool fts_basis::f_solve(vec_type& x) const {
    double* values = raw_data(x);
    const u64 m = pivot_order.size();
    for (u64 k = 0; k < m; ++k) {
        const u64 p = pivot_order[k];
        const double xp = values[p];
        if (is_zero_value(xp)) continue;
        for (const auto& cell : f_factor.column_cells(p)) values[cell.row] = values[cell.row] - cell.value * xp;
    }
    return true;
}

// Etas run oldest first, since each was computed on top of the earlier ones. An eta with pivot row
// 3 and a cell 0.5 in row 1 turns x1 = 4, x3 = 10 into x3 = 10 - 0.5 * 4 = 8.
bool fts_basis::h_solve(vec_type& x) const {
    double* values = raw_data(x);
    for (u64 k = 0; k < nfs; ++k) {
        const u64 r = h_pivot_rows[k];
        double sum = 0.0;
        for (const auto& cell : h_factor.column_cells(k)) sum = sum + cell.value * values[cell.row];
        values[r] = values[r] - sum;
    }
    return true;
}

// The transpose takes the newest eta first and spreads the pivot entry over the rows of the cells
// instead of gathering from them.
bool fts_basis::ht_solve(vec_type& x) const {
    double* values = raw_data(x);
    for (u64 k = nfs; k-- > 0;) {
        const u64 r = h_pivot_rows[k];
        const double xr = values[r];
        if (is_zero_value(xr)) continue;
        for (const auto& cell : h_factor.column_cells(k)) values[cell.row] = values[cell.row] - cell.value * xr;
    }
    return true;
}

// Walks the pivots backwards along rows of F, because in the transposed system an entry depends on
// the pivots after it.
bool fts_basis::ft_solve(vec_type& x) const {
    double* values = raw_data(x);
    const u64 m = pivot_order.size();
    for (u64 k = m; k-- > 0;) {
        const u64 p = pivot_order[k];
        const double xp = values[p];
        if (is_zero_value(xp)) continue;
        for (const auto& item : f_factor.row_items(p))
            values[item.column] = values[item.column] - f_factor.item_value(item) * xp;
    }
    return true;
}

// Back substitution from the last pivot. rhs is indexed by V-row and used up, out by V-column, so
// they must be different vectors. A zero pivot stops the solve with out only partly written.
bool fts_basis::v_solve(vec_type& rhs, vec_type& out) const {
    double* in = raw_data(rhs);
    double* result = raw_data(out);
    const u64 m = vr_piv.size();
    for (u64 i = m; i-- > 0;) {
        const u64 pr = pp_inv(i);
        const u64 pc = qq_ind(i);
        const double d = vr_piv[pr];
        if (is_zero_value(d)) {
            ZB_LOG_TO(kova, error, "fts_basis: zero pivot at V-row [%zd] (singular basis).", pr);
            return false;
        }
        result[pc] = in[pr] / d;
        const double value = result[pc];
        if (is_zero_value(value)) continue;
        for (const auto& cell : v_factor.column_cells(pc)) in[cell.row] = in[cell.row] - cell.value * value;
    }
    return true;
}

// The transposed system is lower triangular in pivot order, so it runs forward; here the input is
// indexed by V-column and the output by V-row.
bool fts_basis::vt_solve(vec_type& in, vec_type& out) const {
    double* values = raw_data(in);
    double* result = raw_data(out);
    const u64 m = vr_piv.size();
    for (u64 i = 0; i < m; ++i) {
        const u64 pr = pp_inv(i);
        const u64 pc = qq_ind(i);
        const double d = vr_piv[pr];
        if (is_zero_value(d)) {
            ZB_LOG_TO(kova, error, "fts_basis: zero pivot at V-row [%zd] (singular basis).", pr);
            return false;
        }
        result[pr] = values[pc] / d;
        const double value = result[pr];
        if (is_zero_value(value)) continue;
        for (const auto& item : v_factor.row_items(pr))
            values[item.column] = values[item.column] - v_factor.item_value(item) * value;
    }
    return true;
}

// A short vector is padded with zeros. x receives the work vector even when v_solve fails, so it
// holds a solution only if the call returns true.
bool fts_basis::ftran(vec_type& x) {
    const u64 m = vr_piv.size();
    if (x.size() < m) x.resize(m, zero);
    f_solve(x);
    h_solve(x);
    fts_work.assign(m, zero);
    const bool ok = v_solve(x, fts_work);
    x.assign_from(fts_work);
    return ok;
}

// V goes first and turns V-column numbering into V-row numbering, in which the H and F steps then
// work in place.
bool fts_basis::btran(vec_type& y) {
    const u64 m = vr_piv.size();
    if (y.size() < m) y.resize(m, zero);
    fts_work.assign(m, zero);
    const bool ok = vt_solve(y, fts_work);
    ht_solve(fts_work);
    ft_solve(fts_work);
    y.assign_from(fts_work);
    return ok;
}

// Records a row operation: h_solve will subtract the weighted sum of the cells' rows from
// pivot_row. With H full nothing is stored.
bool fts_basis::add_eta_factor(u64 pivot_row, const zb::zb_vector<cell_type>& cells) {
    if (nfs >= nfs_limit) {
        ZB_LOG_TO(kova, warning,
                        "fts_basis: cannot add eta factor, capacity reached (nfs = %zd, nfs_limit = %zd); refactorization "
                        "required.",
                        nfs, nfs_limit);
        return false;
    }
    m_column.assign(cells.begin(), cells.end());
    std::sort(m_column.begin(), m_column.end(),
              [](const cell_type& a, const cell_type& b) { return a.row < b.row; });
    h_pivot_rows[nfs] = pivot_row;
    h_factor.set_column_block_with_mesh(nfs, m_column);
    ++nfs;
    return true;
}

// The entry at pivot_row must be zero, since an eta's unit diagonal is implied; otherwise h_solve
// and h_mult would not undo each other.
bool fts_basis::add_eta_factor(u64 pivot_row, const vec_type& dense) {
    zb::zb_vector<cell_type> cells;
    const u64 m = std::min<u64>(dense.size(), vr_piv.size());
    for (u64 i = 0; i < m; ++i)
        if (!is_zero_value(dense.get(i))) cells.push_back(cell_type(i, dense.get(i)));
    return add_eta_factor(pivot_row, cells);
}

void fts_basis::read_v_row(u64 row, zb::math::sparse_vector_t<double>& out) const { v_factor.get_row_sp_data(row, out); }

// Replaces basis column q by a, which is the plain matrix column because the F and H solves are
// done here. The solved column is a spike in V; moving its pivot to the spike's lowest position
// leaves a single row to eliminate, recorded as one eta. After status_singular or status_capacity
// the factors must be rebuilt before further solves.
std::uint8_t fts_basis::update(u64 q, const vec_type& a) {
    const u64 m = vr_piv.size();
    spike.assign(m, zero);
    for (u64 i = 0; i < m && i < a.size(); ++i) spike.set(i, a.get(i));
    f_solve(spike);
    h_solve(spike);
    const double* w = spike.get_data();

    // t is the pivot position of column q and pr the V-row pivoting there. g, the spike's diagonal
    // entry, stays out of spike_cells because V stores no diagonal.
    const u64 t = v_factor.col_position(q);
    const u64 pr = pp_inv(t);
    const double g = w[pr];

    spike_cells.clear();
    bool has_cells = false;
    u64 last = 0;
    for (u64 j = 0; j < m; ++j) {
        if (j == pr || is_zero_value(w[j])) continue;
        spike_cells.push_back(cell_type(j, w[j]));
        const u64 position = v_factor.row_position(j);
        if (!has_cells || position > last) last = position;
        has_cells = true;
    }
    v_factor.set_column_block_with_mesh(qq_ind(t), spike_cells);
    if (!is_zero_value(g)) {
        if (!has_cells || t > last) last = t;
        has_cells = true;
    }
    // With g zero and no cell below position t, the new column depends on those before it and
    // offers no pivot.
    if (!has_cells || last < t) {
        vr_piv[pr] = g;
        return status_singular;
    }
    // The spike ends on the diagonal, so V is still triangular and needs neither a new order nor
    // an eta.
    if (last == t) {
        vr_piv[pr] = g;
        return status_updated;
    }

    // Moves the pivot from t to last and keeps the order of the others: with t = 1 and last = 3,
    // {a, b, c, d} becomes {a, c, d, b}. The spike then fits the upper triangle, and only row pr
    // can have cells left of its diagonal.
    for (u64 k = t; k < last; ++k) {
        v_factor.swap_rows(k, k + 1);
        v_factor.swap_cols(k, k + 1);
    }

    fts_work.assign(m, zero);
    double* work = raw_data(fts_work);
    read_v_row(pr, row_scratch);
    for (const auto& cell : row_scratch.get_cells()) work[cell.idx] = cell.value;
    v_factor.clear_row(pr);
    // The cells read from row pr lack the diagonal, so g is put in by hand; the elimination turns
    // it into the new pivot.
    work[q] = g;
    eta_cells.clear();

    // Ascending order is needed, as each subtracted row can fill columns further right. With
    // work[pc] = 6 and pivot 3, u = 2 goes into the eta, and a cell 5 of row ri takes 10 off its
    // column. A zero pivot here returns with row pr already cleared from V.
    for (u64 i = t; i < last; ++i) {
        const u64 pc = qq_ind(i);
        const u64 ri = pp_inv(i);
        double u = work[pc];
        if (is_zero_value(u)) continue;
        const double d = vr_piv[ri];
        if (is_zero_value(d)) return status_singular;
        u = u / d;
        eta_cells.push_back(cell_type(ri, u));
        read_v_row(ri, elim_row_scratch);
        for (const auto& cell : elim_row_scratch.get_cells()) work[cell.idx] = work[cell.idx] - u * cell.value;
        work[pc] = work[pc] - u * d;
    }

    std::uint8_t status = status_updated;
    // Without multipliers H needs no new eta. With H full the eta is lost although V has changed,
    // which is why the caller has to refactorise.
    if (!eta_cells.empty()) {
        if (nfs < nfs_limit)
            add_eta_factor(pr, eta_cells);
        else
            status = status_capacity;
    }
    vr_piv[pr] = work[q];
    // Positions before last are eliminated and last is the pivot, so only entries to its right go
    // back into V.
    for (u64 k = last + 1; k < m; ++k) {
        const u64 c = qq_ind(k);
        if (!is_zero_value(work[c])) v_factor.set_cell_value(pr, c, work[c], false);
    }
    return status;
}

// Undoes f_solve. The sums go into a copy because each contribution needs the unmodified entry of
// x.
void fts_basis::f_mult(vec_type& x) const {
    const u64 m = pivot_order.size();
    vec_type result;
    result.assign_from(x);
    double* y = raw_data(result);
    const double* in = x.get_data();
    for (u64 c = 0; c < m && c < f_factor.get_cols(); ++c) {
        if (is_zero_value(in[c])) continue;
        for (const auto& cell : f_factor.column_cells(c)) y[cell.row] = y[cell.row] + cell.value * in[c];
    }
    x.assign_from(result);
}

void fts_basis::ft_mult(vec_type& x) const {
    const u64 m = pivot_order.size();
    vec_type result;
    result.assign_from(x);
    double* y = raw_data(result);
    const double* in = x.get_data();
    for (u64 c = 0; c < m && c < f_factor.get_cols(); ++c)
        for (const auto& cell : f_factor.column_cells(c))
            if (!is_zero_value(in[cell.row])) y[c] = y[c] + cell.value * in[cell.row];
    x.assign_from(result);
}

// Undoes h_solve, so the etas run newest first and are added.
void fts_basis::h_mult(vec_type& x) const {
    double* values = raw_data(x);
    for (u64 k = nfs; k-- > 0;) {
        double sum = 0.0;
        for (const auto& cell : h_factor.column_cells(k)) sum = sum + cell.value * values[cell.row];
        values[h_pivot_rows[k]] = values[h_pivot_rows[k]] + sum;
    }
}

// Undoes ht_solve, hence oldest eta first.
void fts_basis::ht_mult(vec_type& x) const {
    double* values = raw_data(x);
    for (u64 k = 0; k < nfs; ++k) {
        const double xr = values[h_pivot_rows[k]];
        if (is_zero_value(xr)) continue;
        for (const auto& cell : h_factor.column_cells(k)) values[cell.row] = values[cell.row] + cell.value * xr;
    }
}

// x is indexed by V-column and y by V-row; y is cleared at the start and must not be x. Calling
// v_mult, h_mult and f_mult in this order multiplies by the basis.
void fts_basis::v_mult(const vec_type& x, vec_type& y) const {
    const u64 m = vr_piv.size();
    y.assign(m, zero);
    double* out = raw_data(y);
    const double* in = x.get_data();
    for (u64 i = 0; i < m; ++i) {
        const u64 pr = pp_inv(i);
        const u64 pc = qq_ind(i);
        double sum = vr_piv[pr] * in[pc];
        for (const auto& item : v_factor.row_items(pr)) sum = sum + v_factor.item_value(item) * in[item.column];
        out[pr] = sum;
    }
}

// Takes V-row numbering and returns V-column numbering. The transposed basis product is ft_mult,
// ht_mult, then vt_mult.
void fts_basis::vt_mult(const vec_type& x, vec_type& y) const {
    const u64 m = vr_piv.size();
    y.assign(m, zero);
    double* out = raw_data(y);
    const double* in = x.get_data();
    for (u64 i = 0; i < m; ++i) {
        const u64 pr = pp_inv(i);
        const u64 pc = qq_ind(i);
        double sum = vr_piv[pr] * in[pr];
        for (const auto& cell : v_factor.column_cells(pc)) sum = sum + cell.value * in[cell.row];
        out[pc] = sum;
    }
}

// Prints V in pivot order, where cells left of the diagonal should be zero. It looks up and logs
// about m * m values, so the output grows fast with the basis.
void fts_basis::print_state(const std::string& title) const {
    const u64 m = vr_piv.size();
    const u64 etas = nfs;
    ZB_LOG_TO(kova, info, "fts_basis state [%s]: rows = %zd; nfs = %zd", title, m, etas);
    std::string text;
    for (u64 i = 0; i < m; ++i) text += zb::ssb(" %zd,", pp_inv(i)).c_str();
    ZB_LOG_TO(kova, info, "  pp_inv (U-row -> V-row):%s", text);
    text.clear();
    for (u64 i = 0; i < m; ++i) text += zb::ssb(" %zd,", qq_ind(i)).c_str();
    ZB_LOG_TO(kova, info, "  qq_ind (U-col -> V-col):%s", text);
    text.clear();
    for (u64 i = 0; i < m; ++i) text += zb::ssb(" %.6f,", vr_piv[i]).c_str();
    ZB_LOG_TO(kova, info, "  vr_piv (by V-row):%s", text);
    for (u64 i = 0; i < m; ++i) {
        const u64 pr = pp_inv(i);
        text.clear();
        for (u64 j = 0; j < m; ++j) {
            const double value = j == i ? vr_piv[pr] : v_factor.get(pr, qq_ind(j));
            text += zb::ssb(" %.6f,", value).c_str();
        }
        ZB_LOG_TO(kova, info, "  U-row %zd (V-row %zd):%s", i, pr, text);
    }
    for (u64 k = 0; k < nfs; ++k) {
        text.clear();
        for (const auto& cell : h_factor.column_cells(k))
            text += zb::ssb(" (V-row[%zd] = %f)", cell.row, cell.value).c_str();
        const u64 pivot = h_pivot_rows[k];
        ZB_LOG_TO(kova, info, "  H[%zd] pivot V-row %zd:%s", k, pivot, text);
    }
}

}  // namespace zb::kova
