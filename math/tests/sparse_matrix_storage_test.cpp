/*
 * Checks how a sparse matrix keeps its cells: sizes and counters, delayed removal of zeros, bulk
 * loading, refused indexes, copies and the text of single values. Many tests build a small matrix
 * from a table of rows, edit it, then compare to_rows with the expected table and call views_agree
 * on the row and column views. Writes such as set keep both views current, whereas load_cell fills
 * only the columns and needs rebuild_mesh_from_column_data afterwards. A zeroed cell stays stored
 * until the number of such cells reaches a threshold, so stored counts and visible values are
 * tested separately.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/testing/test_root.h"
#include "math/sparse_matrix.h"
#include "math/tests/sparse_check.h"

using math_test::from_rows;
using math_test::to_rows;
using math_test::views_agree;
using zb::math::matrix_cell_t;
using zb::math::sparse_matrix_t;
using zb::math::sparse_mcell_t;
using zb::u64;
using zb::testing::log_capture;

using table = std::vector<std::vector<double>>;

TEST(sparse_matrix_storage, default_and_init) {
    log_capture log;
    sparse_matrix_t<double> m;
    EXPECT_EQ(m.get_rows(), 0u);
    EXPECT_EQ(m.get_cols(), 0u);
    EXPECT_EQ(m.get_zero_count_threshold(), 1000u);
    EXPECT_TRUE(m.is_empty(true));
    EXPECT_TRUE(m.is_empty(false));

    m = from_rows({{1, 0, 2}, {0, 3, 0}});
    m.set_zero_count_threshold(7);
    // A zero size is refused without touching the matrix: the old cells and the threshold of 7,
    // chosen to differ from the default, must survive.
    EXPECT_FALSE(m.init(10, 0, 5));
    EXPECT_TRUE(log.contains("Amount of rows (0) or columns (5) is zero."));
    EXPECT_EQ(log.entries().back().function, "init");
    EXPECT_EQ(to_rows(m), (table{{1, 0, 2}, {0, 3, 0}}));
    EXPECT_EQ(m.get_zero_count_threshold(), 7u);

    // A successful init drops the old cells and puts the threshold back to 1000. The common cell
    // count is rows times columns, 3 * 4 = 12, whether or not a cell is stored.
    ASSERT_TRUE(m.init(0, 3, 4));
    EXPECT_EQ(m.get_rows(), 3u);
    EXPECT_EQ(m.get_cols(), 4u);
    EXPECT_EQ(m.get_common_cell_count(), 12u);
    EXPECT_EQ(m.get_cell_count(), 0u);
    EXPECT_EQ(m.get_initial_cell_count(), 0u);
    EXPECT_EQ(m.get_zero_count_threshold(), 1000u);
    EXPECT_TRUE(m.is_empty(true));
    EXPECT_TRUE(m.is_empty(false));
    EXPECT_TRUE(views_agree(m));
    m.set(1, 1, 5.0);
    EXPECT_FALSE(m.is_empty(true));
    EXPECT_FALSE(m.is_empty(false));
}

TEST(sparse_matrix_storage, growing_write_of_zero_stores_nothing) {
    sparse_matrix_t<double> m;
    m.set(5, 7, 0.0);
    EXPECT_EQ(m.get_rows(), 6u);
    EXPECT_EQ(m.get_cols(), 8u);
    EXPECT_EQ(m.get_cell_count(), 0u);
    EXPECT_TRUE(m.is_empty(true));
}

TEST(sparse_matrix_storage, zeroing_a_cell_defers_its_removal) {
    sparse_matrix_t<double> m = from_rows({{1, 2}, {3, 4}});
    // False is no refusal here: it is the result when a stored cell ends up as zero. The cell
    // stays stored, so the count remains 4 and only the zero counter rises.
    EXPECT_FALSE(m.set_cell_value(0, 1, 0.0, false));
    EXPECT_EQ(m.get_cell_count(), 4u);
    EXPECT_EQ(m.get_zero_cell_count(), 1u);
    EXPECT_EQ(m.get(0, 1), 0.0);
    EXPECT_EQ(m.get_nonzero_cell_count_in_row(0), 2u);  // the zero cell is still stored
    EXPECT_FALSE(m.set_cell_value(0, 1, 0.0, false));    // already zero: not counted twice
    EXPECT_EQ(m.get_zero_cell_count(), 1u);
    // A new value revives the stored zero cell, so the zero counter has to fall back to 0.
    EXPECT_TRUE(m.set_cell_value(0, 1, 2.0, false));
    EXPECT_EQ(m.get_zero_cell_count(), 0u);
    EXPECT_EQ(m.get(0, 1), 2.0);
    EXPECT_TRUE(m.set_cell_value(1, 1, 0.0, false) == false);
    EXPECT_TRUE(views_agree(m));
    EXPECT_TRUE(m.set_cell_value(0, 0, 1e-17, false) == false);  // within the tolerance
    EXPECT_EQ(m.get_zero_cell_count(), 2u);
    EXPECT_TRUE(m.set_cell_value(1, 1, 0.0, true) == false);
    EXPECT_TRUE(from_rows({{0, 1}}).set_cell_value(0, 0, 0.0, false));  // nothing stored there
}

TEST(sparse_matrix_storage, threshold_zero_removes_at_once) {
    sparse_matrix_t<double> m = from_rows({{1, 2, 0}, {3, 4, 5}});
    m.set_zero_count_threshold(0);
    EXPECT_FALSE(m.set_cell_value(1, 0, 0.0, false));
    EXPECT_EQ(m.get_cell_count(), 4u);
    // The removal must happen in both views, hence 5 - 1 = 4 counted by rows and by columns.
    EXPECT_EQ(m.calc_cell_count_by_rows(), 4u);
    EXPECT_EQ(m.calc_cell_count_by_columns(), 4u);
    EXPECT_TRUE(views_agree(m));
    EXPECT_TRUE(m.delete_cell(0, 1));
    EXPECT_FALSE(m.delete_cell(0, 1));
    EXPECT_EQ(to_rows(m), (table{{1, 0, 0}, {0, 4, 5}}));
    EXPECT_TRUE(views_agree(m));
}

TEST(sparse_matrix_storage, reaching_the_threshold_sweeps_every_zero_cell) {
    sparse_matrix_t<double> m = from_rows({{1, 2, 3}, {4, 5, 6}});
    // Zeros from set_cell_value and from delete_cell share one counter: it goes 1, 2, and the
    // third reaches the threshold, which removes all three and leaves 6 - 3 = 3 cells.
    m.set_zero_count_threshold(3);
    m.set_cell_value(0, 0, 0.0, false);
    EXPECT_TRUE(m.delete_cell(1, 2));
    EXPECT_EQ(m.get_cell_count(), 6u);
    EXPECT_EQ(m.get_zero_cell_count(), 2u);
    m.set_cell_value(1, 1, 0.0, false);
    EXPECT_EQ(m.get_zero_cell_count(), 0u);
    EXPECT_EQ(m.get_cell_count(), 3u);
    EXPECT_EQ(to_rows(m), (table{{0, 2, 3}, {4, 0, 0}}));
    EXPECT_TRUE(views_agree(m));

    m.set_cell_value(0, 1, 0.0, false);
    EXPECT_FALSE(m.check_for_excess_zeros());
    // Lowering the threshold does not sweep by itself; check_for_excess_zeros does, and it returns
    // true when it removed cells.
    m.set_zero_count_threshold(1);
    EXPECT_TRUE(m.check_for_excess_zeros());
    EXPECT_EQ(m.get_cell_count(), 2u);
    EXPECT_TRUE(views_agree(m));
}

TEST(sparse_matrix_storage, inserting_and_removing_keep_mesh_positions) {
    sparse_matrix_t<double> m;
    m.init(0, 5, 3);
    // This row order puts new cells before and between those already in column 1, so the mesh
    // positions of the cells after them have to shift.
    for (u64 r : {4u, 1u, 3u, 0u, 2u}) {
        m.set(r, 1, 10.0 + static_cast<double>(r));
        // The columns are 2, 2, 1, 1, 0 for rows 4, 1, 3, 0, 2, so rows 3 and 0 overwrite their
        // own first value: cell (3, 1) goes from 13 to 23.
        m.set(r, (r + 1) % 3, 20.0 + static_cast<double>(r));
        ASSERT_TRUE(views_agree(m));
    }
    EXPECT_TRUE(m.delete_cell_now(1, 1));
    EXPECT_TRUE(views_agree(m));
    EXPECT_FALSE(m.delete_cell_now(1, 1));
    // Takes out the first cell of column 1, which moves each cell below it up by one position.
    EXPECT_TRUE(m.delete_cell_now(0, 1));
    EXPECT_TRUE(views_agree(m));
    EXPECT_EQ(to_rows(m), (table{{0, 0, 0}, {0, 0, 21}, {22, 12, 0}, {0, 23, 0}, {0, 14, 24}}));
    m.set(0, 1, 7.0);
    EXPECT_TRUE(views_agree(m));
    // Row walks find every value.
    zb::math::vec_t<double> row;
    ASSERT_TRUE(m.get_row_data(2, row));
    EXPECT_EQ(math_test::items(row), (std::vector<double>{22, 12, 0}));
}

TEST(sparse_matrix_storage, bulk_loading) {
    log_capture log;
    sparse_matrix_t<double> m;
    // Announces 2 cells; the number is compared later by check_cell_counters and does not limit
    // loading.
    m.init(2, 4, 2);
    EXPECT_TRUE(m.load_cell(3, 0, 4.0));
    EXPECT_TRUE(m.load_cell(1, 0, 2.0));
    EXPECT_TRUE(m.load_cell(2, 0, 3.0));
    // A zero is skipped without a message, unlike a duplicate, which returns false too but is
    // logged and replaces the value.
    EXPECT_FALSE(m.load_cell(0, 1, 0.0));
    EXPECT_TRUE(log.entries().empty());
    EXPECT_FALSE(m.load_cell(1, 0, 3.5));
    EXPECT_TRUE(log.contains("Loading: cell[1, 0] is duplicated: value 2 is replaced by 3.5"));
    EXPECT_EQ(log.entries().back().function, "load_cell");
    EXPECT_EQ(m.get(1, 0), 3.5);
    EXPECT_EQ(m.get_cell_count(), 3u);
    const auto& column = m.get_columns()[0].cells;
    ASSERT_EQ(column.size(), 3u);
    EXPECT_EQ(column[0].row, 1u);
    EXPECT_EQ(column[2].row, 3u);

    EXPECT_EQ(m.calc_cell_count_by_rows(), 0u);
    EXPECT_FALSE(m.check_cell_counters());
    EXPECT_TRUE(m.rebuild_mesh_from_column_data());
    EXPECT_TRUE(views_agree(m));
    EXPECT_FALSE(m.check_cell_counters());  // 2 announced, 3 loaded
    m.set_initial_cell_count(3);
    EXPECT_TRUE(m.check_cell_counters());
    EXPECT_FALSE(sparse_matrix_t<double>().rebuild_mesh_from_column_data());
}

// Loading in any order gives the storage of an in-order load: sorted
// columns, the same counters, the same duplicate verdicts and messages, and
// readers in the middle of the load see sorted columns.
TEST(sparse_matrix_storage, loading_order_does_not_change_the_storage) {
    struct load {
        u64 row;
        u64 col;
        double value;
    };
    struct order_case {
        const char* name;
        std::vector<load> cells;
    };
    // Cells of a 5 x 3 matrix; the last entry of each list repeats a cell.
    const std::vector<order_case> cases = {
        {"rising", {{0, 0, 1}, {2, 0, 2}, {4, 0, 3}, {1, 1, 4}, {3, 1, 5}, {0, 2, 6}, {4, 2, 7}, {2, 0, 9}}},
        {"falling", {{4, 2, 7}, {0, 2, 6}, {3, 1, 5}, {1, 1, 4}, {4, 0, 3}, {2, 0, 2}, {0, 0, 1}, {2, 0, 9}}},
        {"interleaved", {{2, 0, 2}, {4, 2, 7}, {0, 0, 1}, {3, 1, 5}, {4, 0, 3}, {1, 1, 4}, {0, 2, 6}, {2, 0, 9}}},
    };
    // The table after the repeated cell has replaced the 2 at (2, 0) with 9, but without the cells
    // added later in the loop.
    const table expected = {{1, 0, 6}, {0, 4, 0}, {9, 0, 0}, {0, 5, 0}, {3, 0, 7}};
    for (const order_case& c : cases) {
        SCOPED_TRACE(c.name);
        log_capture log;
        sparse_matrix_t<double> m;
        ASSERT_TRUE(m.init(7, 5, 3));
        for (std::size_t k = 0; k + 1 < c.cells.size(); ++k)
            EXPECT_TRUE(m.load_cell(c.cells[k].row, c.cells[k].col, c.cells[k].value));
        EXPECT_TRUE(log.entries().empty());
        const load& again = c.cells.back();
        EXPECT_FALSE(m.load_cell(again.row, again.col, again.value));
        EXPECT_TRUE(log.contains("Loading: cell[2, 0] is duplicated: value 2 is replaced by 9"));
        EXPECT_EQ(m.get_cell_count(), 7u);
        // A read in the middle of the load, then more cells out of order.
        EXPECT_EQ(m.get(2, 0), 9.0);
        // Row 1 goes between rows 0 and 2 after get has already read the column, so loading must
        // still keep the order after a read.
        EXPECT_TRUE(m.load_cell(1, 0, 8.0));
        EXPECT_FALSE(m.load_cell(1, 0, 0.5));
        EXPECT_TRUE(m.load_cell(3, 2, -1.0));
        // A zero for a loaded cell is ignored rather than treated as a duplicate: the table below
        // still expects -1.
        EXPECT_FALSE(m.load_cell(3, 2, 0.0));
        const auto& column = m.get_columns()[0].cells;
        ASSERT_EQ(column.size(), 4u);
        EXPECT_EQ(column[1].row, 1u);
        EXPECT_EQ(column[1].value, 0.5);
        // 7 cells from the list and 2 added since, (1, 0) and (3, 2).
        m.set_initial_cell_count(9);
        ASSERT_TRUE(m.rebuild_mesh_from_column_data());
        EXPECT_TRUE(views_agree(m));
        EXPECT_TRUE(m.check_cell_counters());
        table with_extra = expected;
        with_extra[1][0] = 0.5;
        with_extra[3][2] = -1.0;
        EXPECT_EQ(to_rows(m), with_extra);
        for (u64 col = 0; col < m.get_cols(); ++col) {
            const auto& cells = m.get_columns()[col].cells;
            // Strictly rising rows rule out duplicates as well as disorder.
            for (std::size_t p = 1; p < cells.size(); ++p) EXPECT_LT(cells[p - 1].row, cells[p].row);
        }
        // A fresh load after init forgets the columns loaded out of order.
        ASSERT_TRUE(m.init(2, 5, 3));
        EXPECT_TRUE(m.load_cell(4, 0, 1.0));
        EXPECT_TRUE(m.load_cell(2, 0, 1.0));
        EXPECT_TRUE(m.load_cell(0, 0, 1.0));
        EXPECT_EQ(m.get_cell_count(), 3u);
        EXPECT_EQ(m.get(2, 0), 1.0);
    }
}

TEST(sparse_matrix_storage, indexes_outside_the_matrix_are_refused) {
    sparse_matrix_t<double> m = from_rows({{1, 0}, {0, 2}});
    // Starts at 9 so that the 0 written by the refused add_cell can be seen.
    u64 position = 9;
    EXPECT_EQ(m.get(0, 5), 0.0);
    EXPECT_EQ(m.get(5, 0), 0.0);
    EXPECT_FALSE(m.set_cell_value(5, 0, 1.0, false));
    EXPECT_FALSE(m.set_cell_value(0, 5, 1.0, false));
    EXPECT_FALSE(m.add_cell(2, 0, 1.0, position));
    EXPECT_EQ(position, 0u);
    EXPECT_FALSE(m.delete_cell(0, 2));
    EXPECT_FALSE(m.delete_cell_now(2, 0));
    EXPECT_FALSE(m.load_cell(2, 0, 1.0));
    EXPECT_FALSE(m.load_cell(0, 2, 1.0));
    EXPECT_FALSE(m.mul_cell_value(0, 9, 2.0));
    EXPECT_TRUE(m.rebuild_mesh_from_column_data());
    EXPECT_EQ(to_rows(m), (table{{1, 0}, {0, 2}}));
    EXPECT_TRUE(views_agree(m));
    // Growth past the 32-bit column numbers of the mesh is refused.
    EXPECT_FALSE(m.set_cell_value(0, 0x1'0000'0000ull, 1.0, true));
    // A refused growth must not resize the matrix part of the way, so both sizes stay 2.
    EXPECT_EQ(m.get_cols(), 2u);
    // The last row number cannot be grown to (one past it wraps to 0).
    EXPECT_FALSE(m.set_cell_value(~0ull, 0, 1.0, true));
    EXPECT_EQ(m.get_rows(), 2u);
    EXPECT_TRUE(views_agree(m));
}

TEST(sparse_matrix_storage, delete_cell_now_reports_counters_it_cannot_lower) {
    log_capture log;
    // The first cell becomes 1e-20, which counts as zero though mul_num did not raise the zero
    // counter. Deleting it would lower a counter of 0, so a message is logged and the counter
    // stays 0, while the cell itself is still removed.
    sparse_matrix_t<double> m = from_rows({{1e-10, 2}});
    m.mul_num(1e-10);  // leaves an uncounted tiny cell
    EXPECT_TRUE(m.delete_cell_now(0, 0));
    EXPECT_TRUE(log.contains("Cell deletion: zero cell counter(0) is invalid!"));
    EXPECT_EQ(log.entries().back().function, "delete_cell_now");
    EXPECT_EQ(m.get_cell_count(), 1u);
    EXPECT_EQ(m.get_zero_cell_count(), 0u);
    EXPECT_TRUE(views_agree(m));
}

TEST(sparse_matrix_storage, clear_destroy_and_sizing) {
    sparse_matrix_t<float> m = from_rows<float>({{1, 0}, {0, 2}});
    m.set_zero_count_threshold(5);
    // clear drops the cells but keeps sizes and threshold; destroy below resets all of them.
    m.clear();
    EXPECT_EQ(m.get_rows(), 2u);
    EXPECT_EQ(m.get_cols(), 2u);
    EXPECT_EQ(m.get_cell_count(), 0u);
    EXPECT_EQ(m.get_zero_count_threshold(), 5u);
    EXPECT_TRUE(views_agree(m));
    // These calls only enlarge: 4 columns replace 2, while a request for 1 row leaves 2.
    m.update_column_count(4);
    m.update_row_count(1);
    EXPECT_EQ(m.get_cols(), 4u);
    EXPECT_EQ(m.get_rows(), 2u);
    m.destroy();
    EXPECT_EQ(m.get_rows(), 0u);
    EXPECT_EQ(m.get_cols(), 0u);
    EXPECT_EQ(m.get_zero_count_threshold(), 1000u);
    m.set_zero_count_threshold(3);
    m.set_default_zero_count_threshold();
    EXPECT_EQ(m.get_zero_count_threshold(), 1000u);
}

TEST(sparse_matrix_storage, copies_are_independent) {
    sparse_matrix_t<double> a = from_rows({{1, 0, 2}, {0, 3, 0}});
    a.set_zero_count_threshold(9);
    // Leaves a stored zero in a, so the copy must take over the zero counter as well as the cells.
    a.set_cell_value(0, 0, 0.0, false);
    sparse_matrix_t<double> b(a);
    EXPECT_EQ(b.get_zero_count_threshold(), 9u);
    EXPECT_EQ(b.get_zero_cell_count(), 1u);
    EXPECT_EQ(b.get_cell_count(), 3u);
    EXPECT_EQ(b.get_initial_cell_count(), 3u);
    b.set(1, 2, 8.0);
    a.set(1, 0, 6.0);
    EXPECT_EQ(to_rows(a), (table{{0, 0, 2}, {6, 3, 0}}));
    EXPECT_EQ(to_rows(b), (table{{0, 0, 2}, {0, 3, 8}}));
    sparse_matrix_t<double> c;
    c.assign_from(b);
    EXPECT_EQ(to_rows(c), to_rows(b));
    EXPECT_TRUE(views_agree(a));
    EXPECT_TRUE(views_agree(b));
    EXPECT_TRUE(views_agree(c));
}

// A value and the text that both cell types must give for it.
struct cell_text_case {
    double value;
    const char* text;
};

TEST(sparse_matrix_storage, cell_records_and_texts) {
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<cell_text_case> cases = {{3.0, "3"},      {-2.0, "-2"},  {2.5, "2.5"},
                                               {1e20, "1e+20"}, {inf, "+inf"}, {-inf, "-inf"},
                                               {std::numeric_limits<double>::quiet_NaN(), "nan"}};
    for (const auto& c : cases) {
        EXPECT_STREQ(sparse_mcell_t<double>(0, c.value).value_to_str().c_str(), c.text);
        EXPECT_STREQ(matrix_cell_t<double>(0, 0, c.value).value_to_str().c_str(), c.text);
    }
    matrix_cell_t<float> cell(2, 3, 1.5f);
    // Sets both indexes to 2^64 - 1, the largest u64, and the value to 0.
    cell.reset();
    EXPECT_EQ(cell.row, 18446744073709551615ull);
    EXPECT_EQ(cell.col, 18446744073709551615ull);
    EXPECT_EQ(cell.value, 0.0f);
    // A vector cell has one index, which becomes the row.
    const sparse_mcell_t<double> from_vector(zb::math::sparse_cell_t<double>(4, 2.5));
    EXPECT_EQ(from_vector.row, 4u);
    EXPECT_EQ(from_vector.value, 2.5);
}
