/*
 * Reads single rows and columns of a sparse matrix and edits their values in place. Cells live in
 * the columns in row order, and each mesh item names a column and a position in it, so removing a
 * cell also means correcting the positions of the cells behind it. Dense edits run through
 * values_row and values_col, with a small functor supplying the arithmetic: set, add and sub can
 * create cells, while mul and div touch stored ones. zero_cell_count follows cells held at exactly
 * 0, so an edit that overwrites or drops one lowers it.
 */
#pragma once
// Sparse matrix: reading one row or column, and changing the values of one
// row or column in place. Rows are reached through the row mesh, columns
// through the column storage. A line edit whose result is zero (within the
// tolerance) removes the cell, so no edit leaves a zero cell behind.
// Included only by math/sparse_matrix.cpp.

#include <algorithm>

#include "math/sparse_matrix.h"

namespace zb::math {

template <typename T>
u64 sparse_matrix_t<T>::get_nonzero_cell_count_in_column(u64 col) const {
    return has_col(col) ? columns[col].cells.size() : 0;
}

// Counts stored cells, so a cell held at value 0 until the next sweep is counted too. A row
// outside the matrix gives 0.
template <typename T>
u64 sparse_matrix_t<T>::get_nonzero_cell_count_in_row(u64 row) const {
    return has_row(row) ? row_mesh[row].items.size() : 0;
}

// A column outside the matrix counts as empty, so true does not prove that the index is valid.
template <typename T>
bool sparse_matrix_t<T>::is_column_empty(u64 col) const {
    return !has_col(col) || columns[col].cells.empty();
}

template <typename T>
bool sparse_matrix_t<T>::is_row_empty(u64 row) const {
    return !has_row(row) || row_mesh[row].items.empty();
}

// Fills `out` with zeros, then lays the stored cells over it: with 4 rows and cells 5 at row 1 and
// 2 at row 3, `out` becomes 0, 5, 0, 2. An unknown column returns false and leaves `out`
// untouched.
template <typename T>
bool sparse_matrix_t<T>::get_column_data(u64 col, vec_t<T>& out) const {
    sort_loaded_columns();
    if (!has_col(col)) return false;
    out.assign(get_rows(), zero);
    for (const mcell_type& cell : columns[col].cells) out.set(cell.row, cell.value);
    return true;
}

template <typename T>
bool sparse_matrix_t<T>::get_column_sp_data(u64 col, sparse_vector_t<T>& out) const {
    sort_loaded_columns();
    if (!has_col(col)) return false;
    const auto& cells = columns[col].cells;
    out.clear(false);
    out.set_full_size(get_rows());
    out.reserve_cells(cells.size());
    for (const mcell_type& cell : cells) out.set_cell(cell.row, cell.value, true);
    return true;
}

template <typename T>
bool sparse_matrix_t<T>::get_row_data(u64 row, vec_t<T>& out) const {
    if (!has_row(row)) return false;
    out.assign(get_cols(), zero);
    for (const mesh_item& item : row_mesh[row].items) {
        // A mesh item that points outside the column storage ends the read. `out` has been resized
        // by then and may hold part of the row, so a caller must not use it after false.
        if (item.column >= columns.size() || item.position >= columns[item.column].cells.size()) return false;
        out.set(item.column, columns[item.column].cells[item.position].value);
    }
    return true;
}

template <typename T>
bool sparse_matrix_t<T>::get_row_sp_data(u64 row, sparse_vector_t<T>& out) const {
    if (!has_row(row)) return false;
    const auto& items = row_mesh[row].items;
    out.clear(false);
    out.set_full_size(get_cols());
    out.reserve_cells(items.size());
    for (const mesh_item& item : items) {
        if (item.column >= columns.size() || item.position >= columns[item.column].cells.size()) return false;
        out.set_cell(item.column, columns[item.column].cells[item.position].value, true);
    }
    return true;
}

// Multiplies the stored cells of one row, found through its mesh items; absent cells stay absent.
template <typename T>
void sparse_matrix_t<T>::mul_row_by_value(u64 row, const T& factor) {
    if (!has_row(row)) return;
    auto& items = row_mesh[row].items;
    for (u64 k = 0; k < items.size();) {
        mcell_type& cell = columns[items[k].column].cells[items[k].position];
        const T old_value = cell.value;
        const T result = factor * old_value;
        // The old value is about to be overwritten or erased, so a held zero leaves the count on
        // both paths.
        if (old_value == T(0) && zero_cell_count > 0) --zero_cell_count;
        if (is_zero_value(result)) {
            // The next item slides into place k, so k must not advance here or that item would be
            // skipped.
            erase_cell(items[k].column, items[k].position);  // also drops items[k]
            continue;
        }
        cell.value = result;
        ++k;
    }
}

template <typename T>
void sparse_matrix_t<T>::mul_col_by_value(u64 col, const T& factor) {
    sort_loaded_columns();
    if (!has_col(col)) return;
    for (mcell_type& cell : columns[col].cells) {
        if (cell.value == T(0) && zero_cell_count > 0) --zero_cell_count;
        const T result = factor * cell.value;
        // Zero results are only marked here. The sweep after the loop takes them out together, so
        // the loop never erases from the vector it walks.
        cell.value = is_zero_value(result) ? T(0) : result;
    }
    sweep_column(col, true);
}

// Stores one computed result at (row, col). A nonzero result is written whether or not the cell
// exists, a zero result erases an existing cell, and a zero result for an absent cell changes
// nothing.
template <typename T>
void sparse_matrix_t<T>::write_line_result(u64 row, u64 col, const T& result) {
    const u64 place = find_in_column(col, row);
    // The search yields a place even when the row has no cell in this column, so cell_at must
    // confirm the match before columns[col].cells[place] is read.
    const bool present = cell_at(col, place, row);
    if (!is_zero_value(result)) {
        set_cell_value(row, col, result, false);
        return;
    }
    if (!present) return;
    if (columns[col].cells[place].value == T(0) && zero_cell_count > 0) --zero_cell_count;
    erase_cell(col, place);
}

// Line edits with a dense vector. `stored_only` edits (mul, div) visit the
// stored cells of the line below the vector's length and overwrite them;
// the others visit every line position below it and write through
// write_line_result. op(old, v, result) returns false to skip a position.
template <typename T>
template <typename Op>
bool sparse_matrix_t<T>::values_row(u64 row, const vec_t<T>& values, bool stored_only, Op op) {
    if (!check_values(true, row, 0, values, false)) return false;
    const u64 n = values.size();
    T result = 0;
    if (!stored_only) {
        // Absent cells take part here: adding 3 where nothing is stored creates a cell, and
        // subtracting 5 from a stored 5 removes one.
        for (u64 i = 0; i < n; ++i)
            if (op(get(row, i), values.get(i), result)) write_line_result(row, i, result);
        return true;
    }
    auto& items = row_mesh[row].items;
    // Items are in ascending column order, so the walk can stop at the first column past the
    // vector. With cells in columns 1, 4 and 9 and n = 5, columns 1 and 4 are edited and 9 keeps
    // its value.
    for (u64 k = 0; k < items.size() && items[k].column < n;) {
        mcell_type& cell = columns[items[k].column].cells[items[k].position];
        const T old_value = cell.value;
        op(old_value, values.get(items[k].column), result);
        if (old_value == T(0) && zero_cell_count > 0) --zero_cell_count;
        if (is_zero_value(result)) {
            erase_cell(items[k].column, items[k].position);
            continue;
        }
        cell.value = result;
        ++k;
    }
    return true;
}

template <typename T>
template <typename Op>
bool sparse_matrix_t<T>::values_col(u64 col, const vec_t<T>& values, bool stored_only, Op op) {
    sort_loaded_columns();
    if (!check_values(false, 0, col, values, false)) return false;
    const u64 n = values.size();
    T result = 0;
    if (!stored_only) {
        for (u64 i = 0; i < n; ++i)
            if (op(get(i, col), values.get(i), result)) write_line_result(i, col, result);
        return true;
    }
    // Rewrite the visited head of the column in one pass, dropping zero
    // results and moving the kept cells (and their mesh positions) forward.
    auto& cells = columns[col].cells;
    // `kept` is the next free place and never runs ahead of i, so moving a cell forward cannot
    // overwrite one still to be read.
    u64 kept = 0;
    for (u64 i = 0; i < cells.size(); ++i) {
        const bool visited = cells[i].row < n;
        if (visited) {
            const T old_value = cells[i].value;
            op(old_value, values.get(cells[i].row), result);
            if (old_value == T(0) && zero_cell_count > 0) --zero_cell_count;
            if (is_zero_value(result)) {
                // The mesh item goes while the cell still holds its row number, which is needed to
                // find it.
                mesh_item* item = mesh_item_of(cells[i].row, col);
                if (item != nullptr) {
                    auto& items = row_mesh[cells[i].row].items;
                    items.erase(items.begin() + (item - items.data()));
                }
                if (cell_count > 0) --cell_count;
                continue;
            }
            cells[i].value = result;
        }
        // Cells past the vector's length are not edited but still close the gaps. With cells at
        // rows 0, 2 and 5 and a zero result at row 2, the cell of row 5 moves from position 2 to
        // 1, and its mesh item must follow.
        if (kept != i) {
            cells[kept] = cells[i];
            mesh_item* item = mesh_item_of(cells[kept].row, col);
            if (item != nullptr) item->position = static_cast<std::uint32_t>(kept);
        }
        ++kept;
    }
    cells.resize(kept);
    return true;
}

namespace detail {

// A zero entry is skipped rather than written, so setting 0, 7 over a row 1, 2, 3 gives 1, 7, 3.
// Clearing cells needs another call.
template <typename T>
struct line_set {
    bool operator()(const T&, const T& v, T& r) const {
        if (is_zero_value(v)) return false;
        r = v;
        return true;
    }
};
template <typename T>
struct line_add {
    bool operator()(const T& old, const T& v, T& r) const {
        r = old + v;
        return true;
    }
};
template <typename T>
struct line_sub {
    bool operator()(const T& old, const T& v, T& r) const {
        r = old - v;
        return true;
    }
};
template <typename T>
struct line_mul {
    bool operator()(const T& old, const T& v, T& r) const {
        r = v * old;
        return true;
    }
};
// Runs on stored cells only, so an absent cell is never divided, whatever the divisor at its
// position.
template <typename T>
struct line_div {
    bool operator()(const T& old, const T& v, T& r) const {
        r = old / v;
        return true;
    }
};

}  // namespace detail

template <typename T>
bool sparse_matrix_t<T>::set_values_row(u64 row, const vec_t<T>& values) {
    return values_row(row, values, false, detail::line_set<T>{});
}
template <typename T>
bool sparse_matrix_t<T>::add_values_row(u64 row, const vec_t<T>& values) {
    return values_row(row, values, false, detail::line_add<T>{});
}
template <typename T>
bool sparse_matrix_t<T>::sub_values_row(u64 row, const vec_t<T>& values) {
    return values_row(row, values, false, detail::line_sub<T>{});
}
// Passing true for `stored_only` is enough for a product, since an absent cell times a finite
// factor stays zero.
template <typename T>
bool sparse_matrix_t<T>::mul_values_row(u64 row, const vec_t<T>& values) {
    return values_row(row, values, true, detail::line_mul<T>{});
}
template <typename T>
bool sparse_matrix_t<T>::div_values_row(u64 row, const vec_t<T>& values) {
    return values_row(row, values, true, detail::line_div<T>{});
}
template <typename T>
bool sparse_matrix_t<T>::set_values_col(u64 col, const vec_t<T>& values) {
    return values_col(col, values, false, detail::line_set<T>{});
}
template <typename T>
bool sparse_matrix_t<T>::add_values_col(u64 col, const vec_t<T>& values) {
    return values_col(col, values, false, detail::line_add<T>{});
}
template <typename T>
bool sparse_matrix_t<T>::sub_values_col(u64 col, const vec_t<T>& values) {
    return values_col(col, values, false, detail::line_sub<T>{});
}
template <typename T>
bool sparse_matrix_t<T>::mul_values_col(u64 col, const vec_t<T>& values) {
    return values_col(col, values, true, detail::line_mul<T>{});
}
template <typename T>
bool sparse_matrix_t<T>::div_values_col(u64 col, const vec_t<T>& values) {
    return values_col(col, values, true, detail::line_div<T>{});
}

}  // namespace zb::math
