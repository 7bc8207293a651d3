#pragma once
// Cell records of the sparse containers (T = float or double):
// - sparse_cell_t: one stored (value, position) of a sparse vector;
// - sparse_mcell_t: one stored (value, row) of a sparse matrix column;
// - sparse_block_t: the cells of one column, sorted by row;
// - mesh_item / indexed_mesh_row: the row index of a sparse matrix, one
//   item (column, position in that column's cells) per cell of a row,
//   sorted by column;
// - matrix_cell_t: a free-standing (row, column, value) triple.

#include <cstdint>

#include "core/base/static_string.h"
#include "core/base/zb_vector.h"
#include "math/numeric.h"

namespace zb::math {

template <typename T>
struct sparse_cell_t {
    T value = 0;
    u64 idx = 0;

    sparse_cell_t() = default;
    sparse_cell_t(u64 a_idx, const T& a_value) : value(a_value), idx(a_idx) {}

    static_string_t<42> value_to_str() const { return value_text(static_cast<double>(value)); }
};

template <typename T>
struct sparse_mcell_t {
    T value = 0;
    u64 row = 0;

    sparse_mcell_t() = default;
    sparse_mcell_t(u64 a_row, const T& a_value) : value(a_value), row(a_row) {}
    explicit sparse_mcell_t(const sparse_cell_t<T>& cell) : value(cell.value), row(cell.idx) {}

    static_string_t<42> value_to_str() const { return value_text(static_cast<double>(value)); }
};

template <typename T>
struct sparse_block_t {
    zb_vector<sparse_mcell_t<T>> cells;
};

struct mesh_item {
    std::uint32_t column = 0;
    std::uint32_t position = 0;
};

struct indexed_mesh_row {
    zb_vector<mesh_item> items;
};

template <typename T>
struct matrix_cell_t {
    u64 row = c_no_index;
    u64 col = c_no_index;
    T value = 0;

    matrix_cell_t() = default;
    matrix_cell_t(u64 a_row, u64 a_col, const T& a_value) : row(a_row), col(a_col), value(a_value) {}

    // Marks the record as holding no cell.
    void reset() {
        row = c_no_index;
        col = c_no_index;
        value = 0;
    }
    static_string_t<42> value_to_str() const { return value_text(static_cast<double>(value)); }
};

}  // namespace zb::math
