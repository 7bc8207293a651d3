#pragma once
// Test helpers for the sparse matrix: a check that the column storage and
// the row mesh describe the same cells, and builders from dense tables.

#include <gtest/gtest.h>

#include <vector>

#include "core/base/basic_types.h"
#include "math/sparse_matrix.h"
#include "math/tests/vec_check.h"

namespace math_test {

using zb::math::sparse_matrix_t;
using zb::u64;

// Columns sorted by row and inside the matrix; every mesh item names a cell
// of its own row; mesh rows sorted by column; both views and the counter
// hold the same number of cells. Together these make the mesh a one-to-one
// index of the columns.
template <typename T>
::testing::AssertionResult views_agree(const sparse_matrix_t<T>& m) {
    const auto& columns = m.get_columns();
    const auto& mesh = m.get_row_mesh();
    u64 cells = 0;
    for (u64 c = 0; c < columns.size(); ++c) {
        const auto& list = columns[c].cells;
        for (u64 p = 0; p < list.size(); ++p) {
            if (list[p].row >= mesh.size())
                return ::testing::AssertionFailure() << "column " << c << " holds row " << list[p].row;
            if (p > 0 && list[p - 1].row >= list[p].row)
                return ::testing::AssertionFailure() << "column " << c << " unsorted at " << p;
            ++cells;
        }
    }
    u64 items = 0;
    for (u64 r = 0; r < mesh.size(); ++r) {
        const auto& list = mesh[r].items;
        for (u64 k = 0; k < list.size(); ++k) {
            const auto& item = list[k];
            if (k > 0 && list[k - 1].column >= item.column)
                return ::testing::AssertionFailure() << "mesh row " << r << " unsorted at " << k;
            if (item.column >= columns.size() || item.position >= columns[item.column].cells.size())
                return ::testing::AssertionFailure() << "mesh row " << r << " points outside: (" << item.column << ", "
                                                     << item.position << ")";
            if (columns[item.column].cells[item.position].row != r)
                return ::testing::AssertionFailure() << "mesh item (" << item.column << ", " << item.position
                                                     << ") of row " << r << " names a cell of row "
                                                     << columns[item.column].cells[item.position].row;
            ++items;
        }
    }
    if (cells != items) return ::testing::AssertionFailure() << cells << " cells but " << items << " mesh items";
    if (cells != m.get_cell_count())
        return ::testing::AssertionFailure() << cells << " cells but cell_count " << m.get_cell_count();
    return ::testing::AssertionSuccess();
}

// A matrix with the non-zero entries of a row-major table, built in bulk.
template <typename T = double>
sparse_matrix_t<T> from_rows(const std::vector<std::vector<double>>& rows) {
    sparse_matrix_t<T> m;
    const u64 cols = rows.empty() ? 0 : rows.front().size();
    m.init(0, rows.size(), cols);
    for (u64 r = 0; r < rows.size(); ++r)
        for (u64 c = 0; c < cols; ++c)
            if (rows[r][c] != 0) m.load_cell(r, c, static_cast<T>(rows[r][c]));
    m.rebuild_mesh_from_column_data();
    m.set_initial_cell_count(m.get_cell_count());
    return m;
}

// The matrix read back as a row-major table through get().
template <typename T>
std::vector<std::vector<double>> to_rows(const sparse_matrix_t<T>& m) {
    std::vector<std::vector<double>> out(m.get_rows(), std::vector<double>(m.get_cols(), 0.0));
    for (u64 r = 0; r < m.get_rows(); ++r)
        for (u64 c = 0; c < m.get_cols(); ++c) out[r][c] = static_cast<double>(m.get(r, c));
    return out;
}

}  // namespace math_test
