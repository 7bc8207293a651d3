/*
 * Exercises whole-line operations of the sparse matrix: reading, scaling, editing, appending,
 * clearing, deleting and swapping rows and columns. The usual path is to build a matrix from a
 * dense table, run one operation, compare the table read back with the expected one, and let
 * views_agree check that column storage and row mesh still match. The second check matters because
 * a stale mesh position or a wrong counter need not show in the values. Refusal tests look at the
 * return value, the captured log text and the contents that must not have changed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/testing/test_root.h"
#include "math/sparse_matrix.h"
#include "math/tests/sparse_check.h"

using math_test::dense;
using math_test::from_rows;
using math_test::items;
using math_test::to_rows;
using math_test::views_agree;
using zb::c_no_index;
using zb::math::sparse_matrix_t;
using zb::math::sparse_vector_t;
using zb::u64;
using zb::math::vec_t;
using zb::testing::log_capture;

using table = std::vector<std::vector<double>>;

namespace {

// Builds a sparse vector from index and value pairs. The full size is set before the cells, and
// the callers here list the pairs in increasing index order. An empty list gives a vector that has
// a size but no cells, which the append tests need as a refused input.
sparse_vector_t<double> sparse(u64 full_size, std::vector<std::pair<u64, double>> cells) {
    sparse_vector_t<double> v;
    v.set_full_size(full_size);
    for (const auto& [idx, value] : cells) v.set_cell(idx, value, false);
    return v;
}

// Six cells: rows 0 and 2 use columns 0 and 2, row 1 uses columns 1 and 3. Row 2's cells therefore
// sit at position 1 behind row 0's, so removing a cell of row 0 forces the mesh to renumber them.
const table sample_3_by_4 = {{1, 0, 2, 0}, {0, 3, 0, 4}, {5, 0, 6, 0}};

}  // namespace

// ---- access

TEST(sparse_matrix_access, counts_and_copies_refuse_lines_outside) {
    const sparse_matrix_t<double> m = from_rows(sample_3_by_4);
    EXPECT_EQ(m.get_nonzero_cell_count_in_row(1), 2u);
    // Row 3 and column 4 are one past the end. The counts answer 0 and the emptiness checks answer
    // true, so a caller cannot tell a line outside from an empty one by these.
    EXPECT_EQ(m.get_nonzero_cell_count_in_row(3), 0u);
    EXPECT_EQ(m.get_nonzero_cell_count_in_column(2), 2u);
    EXPECT_EQ(m.get_nonzero_cell_count_in_column(4), 0u);
    EXPECT_TRUE(m.is_row_empty(3));
    EXPECT_TRUE(m.is_column_empty(4));
    EXPECT_FALSE(m.is_column_empty(0));

    // The two nines are a marker: a refused read that resized or cleared its target would change
    // them.
    vec_t<double> v = dense<double>({9, 9});
    EXPECT_FALSE(m.get_column_data(4, v));
    EXPECT_FALSE(m.get_row_data(3, v));
    EXPECT_EQ(items(v), (std::vector<double>{9, 9}));
    // A successful read sets the size itself, here from 2 to 3 entries, and writes 0 where the
    // column has no cell.
    ASSERT_TRUE(m.get_column_data(2, v));
    EXPECT_EQ(items(v), (std::vector<double>{2, 0, 6}));
    ASSERT_TRUE(m.get_row_data(1, v));
    EXPECT_EQ(items(v), (std::vector<double>{0, 3, 0, 4}));

    // The target starts larger than the row and with cells at 7 and 9, so that anything left over
    // from its old content would show in the size or the index list.
    sparse_vector_t<double> s = sparse(10, {{7, 1}, {9, 2}});
    ASSERT_TRUE(m.get_row_sp_data(2, s));
    EXPECT_EQ(s.get_full_size(), 4u);
    EXPECT_EQ(s.get_nonzero_indexes(), (zb::zb_vector<u64>{0, 2}));
    EXPECT_EQ(s.get_nonzero_values(), (zb::zb_vector<double>{5, 6}));
    ASSERT_TRUE(m.get_column_sp_data(1, s));
    EXPECT_EQ(s.get_full_size(), 3u);
    EXPECT_EQ(s.get_nonzero_indexes(), (zb::zb_vector<u64>{1}));
    // The refused read leaves the vector from the previous call, so its full size is still the row
    // count 3.
    EXPECT_FALSE(m.get_column_sp_data(4, s));
    EXPECT_EQ(s.get_full_size(), 3u);
}

TEST(sparse_matrix_access, a_zero_cell_waiting_for_removal) {
    sparse_matrix_t<double> m = from_rows(sample_3_by_4);
    // With false as the last argument the zeroed cell stays in storage. The count in the next line
    // is therefore still 2: it counts stored cells, whatever their value.
    m.set_cell_value(1, 3, 0.0, false);
    EXPECT_EQ(m.get_nonzero_cell_count_in_row(1), 2u);
    vec_t<double> v;
    ASSERT_TRUE(m.get_row_data(1, v));
    EXPECT_EQ(items(v), (std::vector<double>{0, 3, 0, 0}));
    // The sparse copy filters by value, unlike the count above: of the two stored cells in row 1
    // only the 3 is copied.
    sparse_vector_t<double> s;
    ASSERT_TRUE(m.get_row_sp_data(1, s));
    EXPECT_EQ(s.get_cell_count(), 1u);
}

TEST(sparse_matrix_access, scaling_a_line_removes_cells_that_become_zero) {
    sparse_matrix_t<double> m = from_rows(sample_3_by_4);
    // Row 1 and column 2 share no stored cell, so each factor reaches its own cells only and no
    // value is scaled twice.
    m.mul_row_by_value(1, 2.0);
    m.mul_col_by_value(2, -1.0);
    EXPECT_EQ(to_rows(m), (table{{1, 0, -2, 0}, {0, 6, 0, 8}, {5, 0, -6, 0}}));
    // Both cells of row 0 go, which takes the count from 6 to 4 and moves row 2's cells in columns
    // 0 and 2 from position 1 to 0.
    m.mul_row_by_value(0, 0.0);
    EXPECT_EQ(m.get_nonzero_cell_count_in_row(0), 0u);
    EXPECT_EQ(m.get_cell_count(), 4u);
    EXPECT_TRUE(views_agree(m));
    // Only the 5 is left in column 0. It becomes 5e-17, which is not exactly 0 but counts as zero,
    // so the cell is removed as well.
    m.mul_col_by_value(0, 1e-17);
    EXPECT_EQ(m.get_nonzero_cell_count_in_column(0), 0u);
    EXPECT_TRUE(views_agree(m));
    m.mul_row_by_value(7, 2.0);  // outside: nothing
    m.mul_col_by_value(7, 2.0);
    EXPECT_EQ(to_rows(m), (table{{0, 0, 0, 0}, {0, 6, 0, 8}, {0, 0, -6, 0}}));
    EXPECT_TRUE(views_agree(m));
}

// One line edit and the whole matrix expected after it. The values may be fewer than the line has
// positions; the positions past their end must stay as they were.
struct line_case {
    const char* name;
    bool row;  // row 1 of the sample, else column 2
    int op;    // 0 set, 1 add, 2 sub, 3 mul, 4 div
    std::vector<double> values;
    table expected;
};

TEST(sparse_matrix_access, line_edits_with_a_dense_vector) {
    // Set skips zero entries, while add and sub create a cell where none stood: in "sub", 3 - 3
    // removes a cell and 0 - 1 stores -1. Mul and div touch stored cells only, so the nines in the
    // "mul" case meet nothing. In "div", 3 / 2 gives 1.5 and 4 / 8 gives 0.5.
    const std::vector<line_case> cases = {
        {"set skips zero entries", true, 0, {7, 0, 8}, {{1, 0, 2, 0}, {7, 3, 8, 4}, {5, 0, 6, 0}}},
        {"set with zeros only", true, 0, {0, 0, 0, 0}, sample_3_by_4},
        {"add touches the first n positions", true, 1, {1, 1}, {{1, 0, 2, 0}, {1, 4, 0, 4}, {5, 0, 6, 0}}},
        {"add minus the row empties it", true, 1, {0, -3, 0, -4}, {{1, 0, 2, 0}, {0, 0, 0, 0}, {5, 0, 6, 0}}},
        {"sub", true, 2, {0, 3, 1}, {{1, 0, 2, 0}, {0, 0, -1, 4}, {5, 0, 6, 0}}},
        {"mul changes stored cells only", true, 3, {9, 2, 9, 0.5}, {{1, 0, 2, 0}, {0, 6, 0, 2}, {5, 0, 6, 0}}},
        {"mul by zero removes", true, 3, {1, 0}, {{1, 0, 2, 0}, {0, 0, 0, 4}, {5, 0, 6, 0}}},
        {"div", true, 4, {1, 2, 1, 8}, {{1, 0, 2, 0}, {0, 1.5, 0, 0.5}, {5, 0, 6, 0}}},
        {"column set", false, 0, {0, 9}, {{1, 0, 2, 0}, {0, 3, 9, 4}, {5, 0, 6, 0}}},
        {"column add", false, 1, {-2, 0, 1}, {{1, 0, 0, 0}, {0, 3, 0, 4}, {5, 0, 7, 0}}},
        {"column sub", false, 2, {1, 1}, {{1, 0, 1, 0}, {0, 3, -1, 4}, {5, 0, 6, 0}}},
        {"column mul removes zeros", false, 3, {0, 5, 0.5}, {{1, 0, 0, 0}, {0, 3, 0, 4}, {5, 0, 3, 0}}},
        {"column div", false, 4, {4, 1}, {{1, 0, 0.5, 0}, {0, 3, 0, 4}, {5, 0, 6, 0}}},
    };
    // A fresh matrix for each case keeps one edit from feeding into the next expected table.
    for (const auto& c : cases) {
        sparse_matrix_t<double> m = from_rows(sample_3_by_4);
        vec_t<double> v;
        for (double x : c.values) v.expand(1, x);
        bool ok = false;
        // The chains end in division without testing for it, so an op other than 0 to 3 also
        // divides.
        if (c.row) {
            const u64 r = 1;
            ok = c.op == 0   ? m.set_values_row(r, v)
                 : c.op == 1 ? m.add_values_row(r, v)
                 : c.op == 2 ? m.sub_values_row(r, v)
                 : c.op == 3 ? m.mul_values_row(r, v)
                             : m.div_values_row(r, v);
        } else {
            const u64 col = 2;
            ok = c.op == 0   ? m.set_values_col(col, v)
                 : c.op == 1 ? m.add_values_col(col, v)
                 : c.op == 2 ? m.sub_values_col(col, v)
                 : c.op == 3 ? m.mul_values_col(col, v)
                             : m.div_values_col(col, v);
        }
        EXPECT_TRUE(ok) << c.name;
        EXPECT_EQ(to_rows(m), c.expected) << c.name;
        EXPECT_TRUE(views_agree(m)) << c.name;
        // No line edit leaves a stored cell that reads as zero.
        u64 stored_zeros = 0;
        // The table comparison cannot tell a stored zero from an absent cell, as both read as 0,
        // so the storage itself is scanned.
        for (const auto& column : m.get_columns())
            for (const auto& cell : column.cells) if (zb::math::is_zero_value(cell.value)) ++stored_zeros;
        EXPECT_EQ(stored_zeros, 0u) << c.name;
        EXPECT_EQ(m.get_zero_cell_count(), 0u) << c.name;
    }
}

TEST(sparse_matrix_access, line_edits_refuse_vectors_that_do_not_fit) {
    log_capture log;
    sparse_matrix_t<double> m = from_rows(sample_3_by_4);
    EXPECT_TRUE(m.add_values_row(0, dense<double>({1, 1, 1, 1})));
    EXPECT_FALSE(m.add_values_row(0, dense<double>({1, 1, 1, 1, 1})));
    EXPECT_TRUE(log.contains("Opration in row [0] is invalid: A-columns(4) != or < row-vector size(5)"));
    // The text comes from check_values, the size check behind the line edits, and the log entry
    // carries that function's name instead of the caller's.
    EXPECT_EQ(log.entries().back().function, "check_values");
    EXPECT_FALSE(m.mul_values_col(1, dense<double>({1, 1, 1, 1})));
    EXPECT_TRUE(log.contains("Operation in column [1] is invalid: A-rows(3) != or < column-vector size(4)"));
    // The next refusals are silent: a line outside the matrix, an empty vector and an empty matrix
    // return false without a log entry. The remembered count proves it.
    const std::size_t logged = log.entries().size();
    EXPECT_FALSE(m.set_values_row(3, dense<double>({1})));
    EXPECT_FALSE(m.set_values_col(4, dense<double>({1})));
    EXPECT_FALSE(m.div_values_row(0, vec_t<double>()));
    sparse_matrix_t<double> none;
    EXPECT_FALSE(none.add_values_row(0, dense<double>({1})));
    EXPECT_EQ(log.entries().size(), logged);
    // Only the first call changed anything: row 0 went from {1, 0, 2, 0} to {2, 1, 3, 1}.
    EXPECT_EQ(to_rows(m), (table{{2, 1, 3, 1}, {0, 3, 0, 4}, {5, 0, 6, 0}}));
}

TEST(sparse_matrix_access, division_by_a_zero_entry_stores_the_ieee_result) {
    sparse_matrix_t<double> m = from_rows(sample_3_by_4);
    // Column 0 holds 1 and 5 in rows 0 and 2, and both are divided by 0. The divisor 1 in the
    // middle meets no cell. The infinities remain ordinary stored cells.
    ASSERT_TRUE(m.div_values_col(0, dense<double>({0, 1, 0})));
    EXPECT_TRUE(std::isinf(m.get(0, 0)));
    EXPECT_TRUE(std::isinf(m.get(2, 0)));
    EXPECT_TRUE(views_agree(m));
}

// ---- editing

TEST(sparse_matrix_editing, append_rows_and_columns) {
    sparse_matrix_t<double> m = from_rows(sample_3_by_4);
    EXPECT_EQ(m.add_new_row(sparse(4, {{1, 7}, {3, 8}})), 3u);
    // This column has a cell in row 3, the row appended just before, so the order of the two calls
    // matters for the expected table.
    EXPECT_EQ(m.add_new_column(sparse(4, {{0, 9}, {3, 1}})), 4u);
    EXPECT_EQ(to_rows(m), (table{{1, 0, 2, 0, 9}, {0, 3, 0, 4, 0}, {5, 0, 6, 0, 0}, {0, 7, 0, 8, 1}}));
    EXPECT_TRUE(views_agree(m));
    // A column reaching past the last row grows the matrix.
    EXPECT_EQ(m.add_new_column(sparse(7, {{6, 2}})), 5u);
    // The cell in row 6 raises the row count from 4 to 7. Rows 4 and 5 come into being without
    // cells, and the mesh needs an entry for them too.
    EXPECT_EQ(m.get_rows(), 7u);
    EXPECT_EQ(m.get(6, 5), 2.0);
    EXPECT_TRUE(views_agree(m));
    // NaN does not count as zero, so a row with nothing but NaN is accepted where a row without
    // cells would be refused.
    sparse_vector_t<double> with_nan = sparse(6, {{0, std::numeric_limits<double>::quiet_NaN()}});
    EXPECT_EQ(m.add_new_row(with_nan), 7u);
    EXPECT_TRUE(std::isnan(m.get(7, 0)));
    EXPECT_TRUE(views_agree(m));
}

TEST(sparse_matrix_editing, refused_appends_leave_the_matrix_as_it_was) {
    sparse_matrix_t<double> m = from_rows(sample_3_by_4);
    const table before = to_rows(m);
    EXPECT_EQ(m.add_new_row(sparse(4, {})), c_no_index);
    EXPECT_EQ(m.add_new_column(sparse(4, {})), c_no_index);
    EXPECT_EQ(m.add_new_row(sparse_vector_t<double>()), c_no_index);
    // A cell beyond the last column refuses the whole row.
    EXPECT_EQ(m.add_new_row(sparse(9, {{0, 1}, {2, 2}, {8, 3}})), c_no_index);
    // So does a cell whose value is zero.
    sparse_vector_t<double> tiny = sparse(4, {{0, 1e-10}, {1, 5}});
    // The entries become 1e-20 and 5e-10. The first now counts as zero but is still a cell of the
    // vector, which is what makes the row unacceptable.
    tiny.mul_num(1e-10);
    EXPECT_EQ(m.add_new_row(tiny), c_no_index);
    // The row with the cell at 8 has two valid cells ahead of it, so an append that stored cells
    // before checking them all would leave traces here.
    EXPECT_EQ(m.get_rows(), 3u);
    EXPECT_EQ(m.get_cols(), 4u);
    EXPECT_EQ(to_rows(m), before);
    EXPECT_TRUE(views_agree(m));
    // A column stores no zero cell.
    EXPECT_EQ(m.add_new_column(tiny), 4u);
    EXPECT_EQ(m.get_nonzero_cell_count_in_column(4), 1u);
    EXPECT_TRUE(views_agree(m));
}

TEST(sparse_matrix_editing, set_column_data) {
    log_capture log;
    sparse_matrix_t<double> m = from_rows(sample_3_by_4);
    // The column is replaced, not merged: the old 1 and 5 disappear although the new entries there
    // are 0.
    EXPECT_TRUE(m.set_column_data(0, dense<double>({0, 4, 0})));
    EXPECT_EQ(to_rows(m), (table{{0, 0, 2, 0}, {4, 3, 0, 4}, {0, 0, 6, 0}}));
    EXPECT_TRUE(views_agree(m));
    // A vector of zeros is a valid input that empties the column, so the call still returns true.
    EXPECT_TRUE(m.set_column_data(2, dense<double>({0, 0, 0})));
    EXPECT_TRUE(m.is_column_empty(2));
    EXPECT_TRUE(views_agree(m));
    // The size must equal the row count exactly; unlike the line edits above, a shorter vector is
    // refused too.
    EXPECT_FALSE(m.set_column_data(1, dense<double>({1, 1, 1, 1})));
    EXPECT_TRUE(log.contains("Input column data size(4) != rows (3)"));
    EXPECT_FALSE(m.set_column_data(1, dense<double>({1, 1})));
    EXPECT_TRUE(log.contains("Input column data size(2) != rows (3)"));
    // The vector has the right size, so the column index is the only thing wrong and the refusal
    // comes from clear_column.
    EXPECT_FALSE(m.set_column_data(9, dense<double>({1, 1, 1})));
    EXPECT_TRUE(log.contains("Unable to clear column <9> because number of columns = 4"));
    EXPECT_EQ(log.entries().back().function, "clear_column");
    EXPECT_TRUE(m.set_column_data(3, dense<double>({std::numeric_limits<double>::quiet_NaN(), 0, 0})));
    EXPECT_TRUE(std::isnan(m.get(0, 3)));
    EXPECT_TRUE(views_agree(m));
}

TEST(sparse_matrix_editing, clear_and_delete_lines) {
    log_capture log;
    sparse_matrix_t<double> m = from_rows(sample_3_by_4);
    // Row 0's cells sit above others in their columns, whose positions move.
    EXPECT_TRUE(m.clear_row(0));
    EXPECT_EQ(m.get_rows(), 3u);
    EXPECT_EQ(m.get_cell_count(), m.calc_cell_count_by_columns());
    EXPECT_TRUE(views_agree(m));
    // Clearing keeps the line in place, so the column count stays 4; deletion, tested next, closes
    // the gap.
    EXPECT_TRUE(m.clear_column(1));
    EXPECT_EQ(m.get_cols(), 4u);
    EXPECT_EQ(to_rows(m), (table{{0, 0, 0, 0}, {0, 0, 0, 4}, {5, 0, 6, 0}}));
    EXPECT_TRUE(views_agree(m));

    m = from_rows(sample_3_by_4);
    // Rows 1 and 2 become rows 0 and 1, so the row number in each of their cells has to change
    // along with the mesh.
    EXPECT_TRUE(m.delete_row(0));
    EXPECT_EQ(to_rows(m), (table{{0, 3, 0, 4}, {5, 0, 6, 0}}));
    EXPECT_TRUE(views_agree(m));
    EXPECT_TRUE(m.delete_row(1));  // the last row: nothing renumbered
    EXPECT_EQ(to_rows(m), (table{{0, 3, 0, 4}}));
    // Columns 2 and 3 move down by one, so the mesh item of the 4 has to name column 2 afterwards.
    EXPECT_TRUE(m.delete_column(1));
    EXPECT_EQ(to_rows(m), (table{{0, 0, 4}}));
    EXPECT_TRUE(views_agree(m));

    // Deleting the only column leaves mesh rows behind, and these must hold no items.
    sparse_matrix_t<double> single = from_rows({{1}, {2}});
    EXPECT_TRUE(single.delete_column(0));
    EXPECT_EQ(single.get_cols(), 0u);
    EXPECT_EQ(single.calc_cell_count_by_rows(), 0u);
    EXPECT_TRUE(views_agree(single));

    // By now the matrix is 1 by 3, so row 1 and column 3 are the first indexes outside.
    EXPECT_FALSE(m.clear_row(1));
    EXPECT_TRUE(log.contains("Unable to clear row <1> because number of rows = 1"));
    EXPECT_FALSE(m.delete_row(5));
    EXPECT_TRUE(log.contains("Unable to delete row <5> because number of rows = 1"));
    EXPECT_FALSE(m.clear_column(3));
    EXPECT_TRUE(log.contains("Unable to clear column <3> because number of columns = 3"));
    EXPECT_FALSE(m.delete_column(3));
    EXPECT_TRUE(log.contains("Unable to delete column <3> because number of columns = 3"));
    EXPECT_EQ(to_rows(m), (table{{0, 0, 4}}));
}

TEST(sparse_matrix_editing, swap_rows) {
    log_capture log;
    // The rows cover the situations a swap can meet: rows 0 and 1 share column 2 only, row 3 is
    // empty and row 4 is full.
    const table start = {{1, 0, 2, 0}, {0, 3, 4, 0}, {5, 0, 0, 6}, {0, 0, 0, 0}, {7, 8, 9, 1}};
    for (u64 a = 0; a < start.size(); ++a) {
        for (u64 b = 0; b < start.size(); ++b) {
            sparse_matrix_t<double> m = from_rows(start);
            ASSERT_TRUE(m.swap_rows(a, b));
            table expected = start;
            std::swap(expected[a], expected[b]);
            EXPECT_EQ(to_rows(m), expected) << a << " <-> " << b;
            EXPECT_TRUE(views_agree(m)) << a << " <-> " << b;
        }
    }
    // Rows with cells in the same columns exchange values; no cell moves.
    sparse_matrix_t<double> same = from_rows({{1, 2}, {3, 4}});
    // This is a copy, not a reference, so it still shows the positions from before the swap.
    const auto before = same.get_row_mesh()[0].items;
    ASSERT_TRUE(same.swap_rows(0, 1));
    EXPECT_EQ(same.get_row_mesh()[0].items[1].position, before[1].position);
    EXPECT_EQ(to_rows(same), (table{{3, 4}, {1, 2}}));

    sparse_matrix_t<double> m = from_rows(start);
    EXPECT_FALSE(m.swap_rows(0, 5));
    EXPECT_TRUE(log.contains("Unable to swap rows: <0> and <5>"));
    // Equal indexes are no shortcut past the range check: swapping row 5 with itself is refused as
    // well.
    EXPECT_FALSE(m.swap_rows(5, 5));
    EXPECT_TRUE(log.contains("Unable to swap rows: <5> and <5>"));
    EXPECT_EQ(to_rows(m), start);
}

TEST(sparse_matrix_editing, swap_cols) {
    log_capture log;
    const table start = {{1, 0, 2, 0}, {0, 3, 4, 0}, {5, 0, 0, 6}, {0, 0, 0, 0}, {7, 8, 9, 1}};
    for (u64 a = 0; a < 4; ++a) {
        for (u64 b = 0; b < 4; ++b) {
            sparse_matrix_t<double> m = from_rows(start);
            ASSERT_TRUE(m.swap_cols(a, b));
            table expected = start;
            // The expected table is stored by rows, so a column swap exchanges two entries in each
            // of them.
            for (auto& row : expected) std::swap(row[a], row[b]);
            EXPECT_EQ(to_rows(m), expected) << a << " <-> " << b;
            EXPECT_TRUE(views_agree(m)) << a << " <-> " << b;
        }
    }
    sparse_matrix_t<double> m = from_rows(start);
    EXPECT_FALSE(m.swap_cols(4, 0));
    EXPECT_TRUE(log.contains("Unable to swap columns: <4> and <0>"));
    // The mesh half skips rows outside the matrix and refuses columns outside it.
    m.swap_cols_in_row_mesh(zb::zb_vector<u64>{99}, 0, 1);
    m.swap_cols_in_row_mesh(zb::zb_vector<u64>{0, 4}, 0, 9);
    // These calls work on the mesh alone, so a swap carried out by either of them would leave the
    // mesh disagreeing with the columns.
    EXPECT_TRUE(views_agree(m));
    EXPECT_EQ(to_rows(m), start);
}
