#pragma once
// zb::math::reorder_sparse_matrix_t<T>: a sparse matrix with row and column
// permutations applied lazily. A position is an index in the current
// permuted order, a stored row or column an index into the storage;
// col_perm / row_perm map positions to stored indices and the inverse
// arrays map back. Exchanging two rows or columns only swaps permutation
// entries; materialize_reordering moves the data once.
//
// While is_reordered is false, positions are stored indices and the four
// arrays are not consulted. The first effective exchange initialises them
// to the identity and sets the flag.
//
// set_column_block_with_mesh replaces the cells of one column and keeps the
// row mesh consistent, touching only the mesh rows that change; the LU
// elimination and the Forrest-Tomlin update use it.

#include "core/base/zb_vector.h"
#include "math/sparse_cells.h"
#include "math/sparse_matrix.h"

namespace zb::math {

template <typename T>
class reorder_sparse_matrix_t : public sparse_matrix_t<T> {
public:
    using base_type = sparse_matrix_t<T>;
    using mcell_type = sparse_mcell_t<T>;

    reorder_sparse_matrix_t() = default;

    // The four permutation arrays become the identity of the current sizes;
    // is_reordered is not changed.
    void init_col_row_indexes();
    // A copy of the stored matrix, the flag and the permutations.
    void assign_from(const reorder_sparse_matrix_t& other);
    // The stored matrix becomes a copy of `matrix` (counters, cells, mesh);
    // the flag is cleared and the permutations reset to the identity.
    void assign_matrix(const base_type& matrix);
    // Exchange two row (column) positions; false (logged, module core) for a
    // position at or beyond the row (column) count.
    bool swap_rows(u64 a, u64 b);
    bool swap_cols(u64 a, u64 b);
    // Physically permutes the matrix so that stored index = position; the
    // zero-cell count becomes 0 and the zero-cell limit 1000.
    void materialize_reordering();
    // Column `col` (stored index) becomes `cells`, sorted by stored row, all
    // rows existing mesh rows; the mesh follows.
    void set_column_block_with_mesh(u64 col, const zb::zb_vector<mcell_type>& cells);

    // Position of a stored row / column and stored index of a position.
    u64 row_position(u64 stored_row) const { return is_reordered ? row_inv_perm[stored_row] : stored_row; }
    u64 col_position(u64 stored_col) const { return is_reordered ? col_inv_perm[stored_col] : stored_col; }
    u64 stored_row(u64 position) const { return is_reordered ? row_perm[position] : position; }
    u64 stored_col(u64 position) const { return is_reordered ? col_perm[position] : position; }

    // Cells of a stored column and mesh items of a stored row.
    const zb::zb_vector<mcell_type>& column_cells(u64 col) const { return this->columns[col].cells; }
    const zb::zb_vector<mesh_item>& row_items(u64 row) const { return this->row_mesh[row].items; }
    // Value a mesh item of stored row `row` points at.
    const T& item_value(const mesh_item& item) const { return this->columns[item.column].cells[item.position].value; }

    // Bulk editing of the column storage alone (the LU elimination): the
    // caller keeps the cells sorted by stored row, then restores the row mesh
    // and the cell count with rebuild_mesh_from_columns.
    zb::zb_vector<mcell_type>& column_storage(u64 col) { return this->columns[col].cells; }
    void rebuild_mesh_from_columns();
    // The same without moving the column storage: the cell count and the row
    // mesh follow the columns, the mesh rows keep their capacity.
    void rebuild_mesh_in_place();
    // After the caller wrote the cells in position order: the counters, the
    // zero-cell limit (1000), the flag and the permutations as
    // materialize_reordering leaves them.
    void set_materialized_state();

    zb::zb_vector<u64> col_perm;
    zb::zb_vector<u64> row_perm;
    zb::zb_vector<u64> col_inv_perm;
    zb::zb_vector<u64> row_inv_perm;
    bool is_reordered = false;
};

extern template class reorder_sparse_matrix_t<double>;

}  // namespace zb::math
