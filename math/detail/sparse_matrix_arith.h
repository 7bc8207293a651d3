/*
 * Does whole-matrix arithmetic on the column storage and renders the matrix as text. Sums and
 * differences both go through add_with, which edits columns alone and rebuilds the row mesh as its
 * last step, so the mesh must not be read in between. The variants that return a new matrix copy
 * this one and run the in-place method on the copy. Cells that cancel are either erased at once or
 * held at 0 and swept later, as zero_count_threshold decides.
 */
#pragma once
// Sparse matrix: scaling, sums and differences of two matrices, identity,
// sums of all values, the integrality test and the text forms. Included
// only by math/sparse_matrix.cpp.

#include <algorithm>
#include <cmath>
#include <string>

#include "core/base/ssb.h"
#include "core/base/static_string.h"
#include "math/math_log.h"
#include "math/sparse_matrix.h"

namespace zb::math {

// A factor within the zero tolerance empties the matrix through clear(). Otherwise values change
// where they stand, so positions and the mesh stay valid; single products are not tested against
// the tolerance.
template <typename T>
void sparse_matrix_t<T>::mul_num(const T& factor) {
    if (is_zero_value(factor)) {
        clear();
        return;
    }
    for (block_type& column : columns)
        for (mcell_type& cell : column.cells) cell.value = factor * cell.value;
}

template <typename T>
sparse_matrix_t<T> sparse_matrix_t<T>::mul_num_new(const T& factor) const {
    sparse_matrix_t copy(*this);
    copy.mul_num(factor);
    return copy;
}

// Works on a stored cell only: an absent one returns false instead of being created. The product
// goes through set_cell_value rather than straight into the cell.
template <typename T>
bool sparse_matrix_t<T>::mul_cell_value(u64 row, u64 col, const T& factor) {
    if (!has_col(col) || !has_row(row)) return false;
    const u64 place = find_in_column(col, row);
    if (!cell_at(col, place, row)) return false;
    const T product = columns[col].cells[place].value * factor;
    return set_cell_value(row, col, product, true);
}

// The merge works on the columns only (cells of `other` found by binary
// search, new cells appended and merged in once per column); the mesh is
// rebuilt once at the end.
template <typename T>
bool sparse_matrix_t<T>::add_with(const sparse_matrix_t& other, bool subtract) {
    // Both sides must be in row order: the binary search relies on it here, and the cells taken
    // from `other` must arrive sorted for the merge of `pending`.
    sort_loaded_columns();
    other.sort_loaded_columns();
    // Adding a matrix to itself would change the cells being read, so a copy stands in for
    // `other`.
    if (&other == this) {
        const sparse_matrix_t copy(other);
        return add_with(copy, subtract);
    }
    // The dimensions are settled before the loop, which indexes `columns` by each column number of
    // `other`.
    update_column_count(other.get_cols());
    update_row_count(other.get_rows());
    // Drops held zeros from every column and restarts their count. Positions in the mesh go stale,
    // which the rebuild at the end makes good.
    const auto sweep_all = [this] {
        for (u64 c = 0; c < columns.size(); ++c) sweep_column(c, false);
        zero_cell_count = 0;
    };
    zb_vector<mcell_type> pending;
    for (u64 j = 0; j < other.get_cols(); ++j) {
        const auto& theirs = other.columns[j].cells;
        if (theirs.empty()) continue;
        pending.clear();
        for (const mcell_type& cell : theirs) {
            // Cells of `other` within the zero tolerance neither create a cell nor alter one.
            if (is_zero_value(cell.value)) continue;
            const T w = subtract ? -cell.value : cell.value;
            auto& cells = columns[j].cells;
            const u64 place = find_in_column(j, cell.row);
            // New cells wait in `pending`, so `cells` stays sorted for the next search and is not
            // shifted by an insertion for each one. They are counted now, as the merge below does
            // not touch cell_count.
            if (!cell_at(j, place, cell.row)) {
                pending.push_back(mcell_type(cell.row, w));
                ++cell_count;
                continue;
            }
            const T a = cells[place].value;
            const T s = a + w;
            if (is_zero_value(s) && zero_count_threshold == 0) {
                // Immediate removal by the counter rules of delete_cell_now.
                if (cell_count > 0)
                    --cell_count;
                else
                    ZB_MATH_LOG_ERROR("delete_cell_now", "Cell deletion: cell counter(%zd) is invalid! ", cell_count);
                if (is_zero_value(a)) {
                    if (zero_cell_count > 0)
                        --zero_cell_count;
                    else
                        ZB_MATH_LOG_ERROR("delete_cell_now", "Cell deletion: zero cell counter(%zd) is invalid!",
                                          zero_cell_count);
                }
                cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(place));
            } else if (is_zero_value(s)) {
                // With a nonzero threshold a cancelled cell stays in place at exactly 0. Starting
                // from a count of 0 and a threshold of 3, the third such cell triggers the sweep,
                // and counting begins again.
                if (!(a == T(0))) {
                    cells[place].value = T(0);
                    ++zero_cell_count;
                }
                if (zero_cell_count >= zero_count_threshold) sweep_all();
            } else {
                cells[place].value = s;
                if (a == T(0) && zero_cell_count > 0) --zero_cell_count;
            }
        }
        if (!pending.empty()) {
            auto& cells = columns[j].cells;
            const auto middle = static_cast<std::ptrdiff_t>(cells.size());
            cells.insert(cells.end(), pending.begin(), pending.end());
            // Both halves are already in row order: rows 1, 4 followed by pending rows 2, 7 merge
            // into 1, 2, 4, 7.
            std::inplace_merge(cells.begin(), cells.begin() + middle, cells.end(),
                               [](const mcell_type& x, const mcell_type& y) { return x.row < y.row; });
        }
    }
    // With a threshold of 0 this condition holds at any count, so the sweep always runs.
    if (zero_cell_count >= zero_count_threshold) sweep_all();
    return rebuild_mesh_from_column_data();
}

template <typename T>
sparse_matrix_t<T> sparse_matrix_t<T>::add_new(const sparse_matrix_t& other) const {
    sparse_matrix_t copy(*this);
    copy.add_with(other, false);
    return copy;
}

template <typename T>
sparse_matrix_t<T> sparse_matrix_t<T>::sub_new(const sparse_matrix_t& other) const {
    sparse_matrix_t copy(*this);
    copy.add_with(other, true);
    return copy;
}

// Each column receives a single cell, so row order holds without sorting. The mesh is built once,
// after all cells are loaded.
template <typename T>
bool sparse_matrix_t<T>::create_identity(u64 n) {
    if (!init(n, n, n)) return false;
    for (u64 i = 0; i < n; ++i) load_cell(i, i, one);
    return rebuild_mesh_from_column_data();
}

// Sorting first makes the additions run in row order within each column, so the rounding does not
// depend on the order in which cells were loaded. A matrix without cells gives 0.
template <typename T>
T sparse_matrix_t<T>::sum_items() const {
    sort_loaded_columns();
    T s = 0;
    for (const block_type& column : columns)
        for (const mcell_type& cell : column.cells) s = s + cell.value;
    return s;
}

template <typename T>
T sparse_matrix_t<T>::sum_items_sq() const {
    sort_loaded_columns();
    T s = 0;
    for (const block_type& column : columns)
        for (const mcell_type& cell : column.cells) s = s + cell.value * cell.value;
    return s;
}

// Order does not matter to this test, so no sorting is needed. It stops at the first fractional
// value, and a matrix without cells passes.
template <typename T>
bool sparse_matrix_t<T>::are_all_cells_integers() const {
    for (const block_type& column : columns)
        for (const mcell_type& cell : column.cells)
            if (!is_integral_value(cell.value)) return false;
    return true;
}

template <typename T>
const char* sparse_matrix_t<T>::to_string() const {
    sort_loaded_columns();
    const u64 common = get_common_cell_count();
    // The guard avoids 0/0 for a matrix without rows or columns. Six cells against a common count
    // of 12 give an occupancy of 0.5.
    const double occupancy = common == 0 ? 0.0 : static_cast<double>(cell_count) / static_cast<double>(common);
    return ssb("[rows=%zd; cols=%zd]; cells=%zd; {common=%zd; occupancy=%g}", get_rows(), get_cols(), cell_count,
               common, occupancy)
        .c_str();
}

namespace detail {

// One value of a matrix text: fractional values (NaN and infinities
// included) with `fraction_format`, whole values as integers; whole values
// beyond the signed 64-bit range are printed without decimals.
inline void append_matrix_value(std::string& out, double v, const char* fraction_format, const char* whole_format,
                                const char* wide_format) {
    static_string_t<194> piece;
    const double whole = std::trunc(v);
    // Infinity minus infinity is NaN, which compares unequal to 0, so infinities take the
    // fractional format and never reach the integer cast.
    if (v - whole != 0 || std::isnan(v))
        piece.combine(fraction_format, v);
    else if (fits_int64(v))
        piece.combine(whole_format, static_cast<long long>(whole));
    else
        piece.combine(wide_format, v);
    out += piece.c_str();
}

}  // namespace detail

// Appends one row as dense text, with absent cells shown as 0. `by_columns` picks the source:
// lookups through get(), or the row's mesh items. The two give the same line while mesh and
// columns agree.
template <typename T>
void sparse_matrix_t<T>::row_to_string(std::string& out, u64 row, bool by_columns) const {
    static_string_t<194> piece;
    piece.combine("[%2zd] ", static_cast<std::size_t>(row));
    out += piece.c_str();
    const u64 n = get_cols();
    std::vector<T> values(n, T(0));
    if (by_columns) {
        for (u64 j = 0; j < n; ++j) values[j] = get(row, j);
    } else if (row < get_rows()) {
        for (const mesh_item& item : row_mesh[row].items) {
            // Items ascend by column, so those after this one lie outside as well.
            if (item.column >= n) break;
            if (item.position < columns[item.column].cells.size())
                values[item.column] = columns[item.column].cells[item.position].value;
        }
    }
    for (const T& v : values) detail::append_matrix_value(out, static_cast<double>(v), "%8.3f  ", "%8lld  ", "%8.0f  ");
}

template <typename T>
void sparse_matrix_t<T>::storage_column_to_string(std::string& out) const {
    sort_loaded_columns();
    static_string_t<194> piece;
    out += "\n";
    u64 listed = 0;
    for (u64 j = 0; j < columns.size(); ++j) {
        const auto& cells = columns[j].cells;
        piece.combine("column %zd:  (size=%zd) \n", static_cast<std::size_t>(j), cells.size());
        out += piece.c_str();
        for (const mcell_type& cell : cells) {
            piece.combine("       [%2d, %2zd] = ", static_cast<int>(cell.row), static_cast<std::size_t>(j));
            out += piece.c_str();
            detail::append_matrix_value(out, static_cast<double>(cell.value), "%.3f", "%lld", "%.0f");
            out += " \n";
            ++listed;
        }
    }
    // Compares the cells actually walked with the running cell_count, so a counter that has
    // drifted from the storage shows up in the text.
    piece.combine("----------> %s \n", listed == cell_count ? "ok" : "invalid number of cells");
    out += piece.c_str();
}

}  // namespace zb::math
