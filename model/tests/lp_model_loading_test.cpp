// Loading an lp_model from a storage, growing it by rows and columns, and
// its consistency report.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "model/tests/lp_model_fixtures.h"

namespace {

using zb::lp::ineq_type;
using zb::lp::lp_model;
using zb::lp::lp_storage;
using zb::lp::var_scope_type;
using zb::lp::var_type;
using zb::testing::inf;
using zb::testing::log_capture;
using zb::testing::make_small_storage;
using zb::testing::make_storage;

// The complete message, since log.contains is given whole texts here and contains_part fragments.
// The name inside it comes from make_small_storage, so the constant only fits models loaded from
// that storage.
const char* const c_infeasible_text =
    "Model <small> is infeasible by its input data (contradictory bounds or borders).";

// Follows one known storage through the load and checks each target it feeds: matrix, borders,
// limits, types, objective and solution size.
TEST(lp_model_loading, small_storage_loads_rows_columns_borders_and_objective) {
    log_capture log;
    lp_model m;
    auto st = make_small_storage();
    // The second argument asks for the consistency check after the load. With false nothing is
    // logged for sound input, which the last line of this test relies on.
    ASSERT_TRUE(m.init_from_storage(st, false));
    // The model holds the same storage object, not a copy of it; names and row and column types
    // are later read from there.
    EXPECT_EQ(m.get_storage(), st);
    EXPECT_EQ(m.get_rows(), 2u);
    EXPECT_EQ(m.get_cols(), 3u);
    EXPECT_EQ(m.get_cells(), 4u);
    EXPECT_TRUE(m.check_sizes());
    EXPECT_FALSE(m.is_empty());
    EXPECT_DOUBLE_EQ(m.get_cell_value(0, 1), 2.0);
    EXPECT_DOUBLE_EQ(m.get_cell_value(1, 2), 1.0);
    // The row mesh is built: the matrix reads the same by rows.
    EXPECT_EQ(m.get_constraint_matrix().get_nonzero_cell_count_in_row(0), 2u);

    // Row 0 is open to the left; the equality row has the same value on both sides.
    EXPECT_EQ(m.get_left_border(0), -inf);
    EXPECT_DOUBLE_EQ(m.get_right_border(0), 10.0);
    EXPECT_DOUBLE_EQ(m.get_left_border(1), 3.0);
    EXPECT_DOUBLE_EQ(m.get_right_border(1), 3.0);
    EXPECT_EQ(m.get_inequality_type(1), ineq_type::equality);
    EXPECT_EQ(m.calc_equality_count(), 1u);
    EXPECT_EQ(m.calc_less_inequality_count(), 1u);

    EXPECT_DOUBLE_EQ(m.get_upper_limit(1), 5.0);
    // Derived from the bounds (0, 5) while loading, because both are finite.
    EXPECT_EQ(m.get_var_scope_type(1), var_scope_type::boxed);
    EXPECT_EQ(m.get_var_type(2), var_type::binary);
    EXPECT_DOUBLE_EQ(m.get_objective_coef(0), 1.0);
    // The storage has no objective item for x1, so its coefficient is filled in as zero.
    EXPECT_DOUBLE_EQ(m.get_objective_coef(1), 0.0);
    EXPECT_DOUBLE_EQ(m.get_objective_coef(2), -2.0);
    EXPECT_DOUBLE_EQ(m.get_objective_offset(), 5.0);
    EXPECT_EQ(m.get_model_name(), "small");
    EXPECT_EQ(m.get_result_status(), zb::result_status::unknown);
    EXPECT_EQ(m.get_solution().get_x_size(), 3u);
    EXPECT_TRUE(log.entries().empty());
}

// Loading does not turn a maximisation into a minimisation: signs and scale factor arrive as
// stored, and only an explicit invert_objective_function call marks the model as inverted.
TEST(lp_model_loading, maximisation_keeps_its_coefficients_and_sense) {
    log_capture log;
    auto st = make_small_storage();
    st->set_maximization(true);
    st->set_objective_scale_factor(2.0);
    lp_model m;
    ASSERT_TRUE(m.init_from_storage(st, false));
    EXPECT_TRUE(m.get_maximization());
    EXPECT_STREQ(m.get_objective_sense_str(), "max");
    EXPECT_FALSE(m.is_inverted_objective_function());
    EXPECT_DOUBLE_EQ(m.get_objective_coef(2), -2.0);
    EXPECT_DOUBLE_EQ(m.get_objective_scale_factor(), 2.0);
}

TEST(lp_model_loading, empty_storages_are_refused_and_the_model_keeps_its_data) {
    struct refusal_case {
        const char* name;
        std::shared_ptr<lp_storage> storage;
    };
    // This storage and the next each lack exactly one part, cells or objective, to show that
    // either gap alone is enough for a refusal.
    auto no_cells = std::make_shared<lp_storage>();
    no_cells->add_var("x");
    no_cells->add_row_info(ineq_type::less_equal, "r");
    no_cells->add_objective_item(0, 1.0);
    auto no_objective = std::make_shared<lp_storage>();
    no_objective->add_var("x");
    no_objective->add_row_info(ineq_type::less_equal, "r");
    no_objective->add_cell(0, 0, 1.0);
    const refusal_case cases[] = {
        {"no storage", nullptr},
        {"new storage", std::make_shared<lp_storage>()},
        {"no cells", no_cells},
        {"no objective", no_objective},
    };
    for (const refusal_case& c : cases) {
        SCOPED_TRACE(c.name);
        log_capture log;
        lp_model m;
        auto first = make_small_storage();
        // A good load comes first, so that the refused one has something to damage. Storage
        // pointer and column count must still be those of the first load.
        ASSERT_TRUE(m.init_from_storage(first, false));
        EXPECT_FALSE(m.init_from_storage(c.storage, false));
        EXPECT_TRUE(log.contains("LP storage is empty for model initialization."));
        EXPECT_EQ(m.get_storage(), first);
        EXPECT_EQ(m.get_cols(), 3u);
    }
    log_capture log;
    lp_model fresh;
    // Loading directly on a model that has no storage takes another path, with its own shorter
    // message.
    EXPECT_FALSE(fresh.load_data_from_storage(false));
    EXPECT_TRUE(log.contains("LP storage is empty."));
    EXPECT_EQ(fresh.get_storage(), nullptr);
}

TEST(lp_model_loading, unnamed_columns_are_refused) {
    log_capture log;
    auto st = make_small_storage();
    // Raises the column count from three to four without naming the new one. A column without a
    // name makes the column infos invalid, and the model must stay at zero columns.
    st->resize_col_infos_memory(4);
    lp_model m;
    EXPECT_FALSE(m.init_from_storage(st, false));
    EXPECT_TRUE(log.contains("Invalid column infos in LP storage."));
    EXPECT_EQ(m.get_cols(), 0u);
}

// Two derivations exist side by side. The load compares the limits exactly, while
// find_var_scope_type allows a tolerance, so (0, 1e-16) is stored as boxed but found as fixed. The
// other cases agree in both.
TEST(lp_model_loading, scope_types_are_derived_with_exact_equality_for_fixed_columns) {
    struct bound_case {
        double lower, upper;
        var_scope_type loaded, found;
    };
    const bound_case cases[] = {
        {-inf, 7.0, var_scope_type::positive, var_scope_type::positive},
        {-inf, 0.0, var_scope_type::negative, var_scope_type::negative},
        {4.0, 4.0, var_scope_type::fixed, var_scope_type::fixed},
        {0.0, 1e-16, var_scope_type::boxed, var_scope_type::fixed},
        {-inf, inf, var_scope_type::free, var_scope_type::free},
        {-1.0, 3.0, var_scope_type::boxed, var_scope_type::boxed},
        {0.0, inf, var_scope_type::positive, var_scope_type::positive},
    };
    log_capture log;
    auto st = make_storage(1, std::size(cases));
    // The bounds replace the defaults of the columns before the load, because the scopes are
    // derived during it.
    for (std::size_t j = 0; j < std::size(cases); ++j) st->set_var_bound_info(j, cases[j].lower, cases[j].upper);
    lp_model m;
    // The check is on here, so the seven stored scopes must also add up to the column count for
    // the load to succeed.
    ASSERT_TRUE(m.init_from_storage(st, true));
    for (std::size_t j = 0; j < std::size(cases); ++j) {
        SCOPED_TRACE("column " + std::to_string(j));
        EXPECT_EQ(m.get_var_scope_type(j), cases[j].loaded);
        EXPECT_EQ(m.find_var_scope_type(j), cases[j].found);
        EXPECT_EQ(m.get_lower_limit(j), cases[j].lower);
        EXPECT_EQ(m.get_upper_limit(j), cases[j].upper);
    }
}

// A row with no cell and no finite border restricts nothing, but dropping it would shift the row
// indexes against those of the storage.
TEST(lp_model_loading, free_and_empty_rows_are_kept) {
    log_capture log;
    auto st = make_small_storage();
    st->add_row_info(ineq_type::less_equal, "free_row");  // borders -inf, +inf, no cell
    lp_model m;
    ASSERT_TRUE(m.init_from_storage(st, false));
    EXPECT_EQ(m.get_rows(), 3u);
    EXPECT_EQ(m.get_left_border(2), -inf);
    EXPECT_EQ(m.get_right_border(2), inf);
    EXPECT_EQ(m.get_constraint_matrix().get_nonzero_cell_count_in_row(2), 0u);
}

// Whatever the length of the storage's objective, the model must end up with one coefficient per
// column, as check_sizes expects it.
TEST(lp_model_loading, objective_vector_gets_one_entry_per_column) {
    struct objective_case {
        const char* name;
        std::size_t storage_columns;  // columns left after the objective was set
        std::size_t objective_length;
        bool warned;
    };
    // The storage objective is shorter than the columns (padded with zeros),
    // exactly as long, or longer after columns were dropped (cut, reported).
    const objective_case cases[] = {
        {"shorter", 5, 1, false},
        {"equal", 3, 3, false},
        {"longer", 2, 3, true},
    };
    for (const objective_case& c : cases) {
        SCOPED_TRACE(c.name);
        log_capture log;
        auto st = make_storage(2, 3);
        // The highest index written fixes the length of the storage's objective: an item for
        // column 2 makes it three long.
        st->add_objective_item(c.objective_length - 1, 4.0);
        if (c.storage_columns > 3) {
            // Columns added after the objective leave its length alone, which produces the case
            // that needs padding.
            for (std::size_t j = 3; j < c.storage_columns; ++j) st->add_var(zb::name_string("y" + std::to_string(j)));
        } else {
            // Removing columns does not shorten the objective either. With two columns left, the
            // coefficient 4 of column 2 has no column any more.
            st->resize_col_infos_memory(c.storage_columns);
        }
        ASSERT_EQ(st->get_objective_count(), c.objective_length);
        lp_model m;
        ASSERT_TRUE(m.init_from_storage(st, false));
        ASSERT_EQ(m.get_objective_vector().size(), c.storage_columns);
        EXPECT_TRUE(m.check_sizes());
        // The 4 sits in the last column only when both lengths agree. In the shorter case column 4
        // reads a padded zero, and in the longer case column 1 reads its own zero because the 4
        // was cut off.
        EXPECT_DOUBLE_EQ(m.get_objective_coef(c.storage_columns - 1),
                         c.objective_length == c.storage_columns ? 4.0 : 0.0);
        EXPECT_EQ(log.contains_part("beyond the column count"), c.warned);
    }
}

// Resizing the row or column infos does not remove cells from the storage, so the load has to
// filter them. Skipping is not a failure: the load succeeds and reports the number and the first
// position.
TEST(lp_model_loading, cells_outside_a_resized_storage_are_skipped_with_a_message) {
    struct resize_case {
        const char* name;
        std::size_t rows, cols;
        std::size_t cells_left;
        const char* text;
    };
    // With cells on the diagonal of a 4 x 4 storage, cutting either dimension to 2 leaves (0, 0)
    // and (1, 1) and puts (2, 2) and (3, 3) outside. Both cases therefore name cell[2, 2] as the
    // first.
    const resize_case cases[] = {
        {"rows dropped", 2, 4, 2,
         "LP storage has 2 cells outside the model [rows = 2, cols = 4]: they are skipped (first: cell[2, 2])."},
        {"columns dropped", 4, 2, 2,
         "LP storage has 2 cells outside the model [rows = 4, cols = 2]: they are skipped (first: cell[2, 2])."},
    };
    for (const resize_case& c : cases) {
        SCOPED_TRACE(c.name);
        log_capture log;
        auto st = make_storage(4, 4);  // cells (i, i)
        st->resize_row_infos_memory(c.rows);
        st->resize_col_infos_memory(c.cols);
        lp_model m;
        ASSERT_TRUE(m.init_from_storage(st, true));
        EXPECT_EQ(m.get_rows(), c.rows);
        EXPECT_EQ(m.get_cols(), c.cols);
        EXPECT_EQ(m.get_cells(), c.cells_left);
        // Counted through the row mesh as well, so a skipped cell must not leave an item behind
        // there.
        EXPECT_EQ(m.get_constraint_matrix().calc_cell_count_by_rows(), c.cells_left);
        EXPECT_TRUE(log.contains(c.text));
    }
}

TEST(lp_model_loading, quadratic_objective_is_copied_and_cells_beyond_the_columns_are_skipped) {
    log_capture log;
    auto st = make_storage(2, 4);
    // One item lies within the first two columns and one beyond them, so the resize below
    // separates them.
    st->set_objective_quad_item(1, 0, 3.0);
    st->set_objective_quad_item(3, 3, 2.0);
    lp_model inside;
    ASSERT_TRUE(inside.init_from_storage(st, false));
    EXPECT_EQ(inside.get_objective_quad_count(), 2u);
    EXPECT_DOUBLE_EQ(inside.get_objective_quad_item(0, 1), 3.0);
    EXPECT_DOUBLE_EQ(inside.get_objective_quad_item(3, 3), 2.0);
    EXPECT_TRUE(log.entries().empty());

    // Only columns 0 and 1 remain. The item (3, 3) now refers to a dropped column and is skipped,
    // while (1, 0) survives.
    st->resize_col_infos_memory(2);
    lp_model cut;
    ASSERT_TRUE(cut.init_from_storage(st, false));
    EXPECT_EQ(cut.get_objective_quad_count(), 1u);
    EXPECT_DOUBLE_EQ(cut.get_objective_quad_item(1, 0), 3.0);
    EXPECT_TRUE(log.contains_part("1 cells outside are skipped"));
    // The objective value only reads existing columns: 3 x1 x0 + x0.
    EXPECT_DOUBLE_EQ(cut.calc_objective_value(zb::testing::make_solution({2, 5}, 0, true)), 32.0);
}

// The last cell added for a position wins, and "last" means the order of the add_cell calls. A
// load that sorts or groups the cells must therefore keep that order among equal positions.
TEST(lp_model_loading, duplicate_cells_keep_the_later_value_whatever_the_cell_order) {
    struct order_case {
        const char* name;
        bool shuffled;
        bool duplicate_last;  // else right after the cell it repeats
    };
    // The duplicate comes either directly after its original or after the whole list, and the
    // cells come in row order or mixed, so the result cannot depend on duplicates being
    // neighbours.
    const order_case cases[] = {
        {"row by row", false, false},
        {"row by row, duplicate last", false, true},
        {"shuffled", true, true},
    };
    const std::size_t rows = 30;
    const std::size_t cols = 20;
    for (const order_case& c : cases) {
        SCOPED_TRACE(c.name);
        log_capture log;
        auto st = std::make_shared<lp_storage>();
        for (std::size_t j = 0; j < cols; ++j) st->add_var(zb::name_string("x" + std::to_string(j)));
        for (std::size_t i = 0; i < rows; ++i)
            st->add_row_info(ineq_type::less_equal, zb::name_string("c" + std::to_string(i)));
        st->add_objective_item(0, 1.0);
        std::vector<std::pair<std::size_t, std::size_t>> positions;
        for (std::size_t i = 0; i < rows; ++i)
            for (std::size_t j = 0; j < cols; ++j)
                if ((i * 7 + j * 3) % 4 == 0) positions.emplace_back(i, j);
        // The fixed seed gives the same order on each run with the same standard library, so a
        // failure can be repeated.
        if (c.shuffled) std::shuffle(positions.begin(), positions.end(), std::mt19937(17));
        const std::size_t repeated = positions.size() / 2;
        for (std::size_t k = 0; k < positions.size(); ++k) {
            const auto [i, j] = positions[k];
            // The value encodes the position: with 20 columns, i * 100 + j + 1 differs for each
            // cell and is positive. A misplaced cell shows up, and none can be confused with the
            // -1 of the duplicate.
            st->add_cell(i, j, static_cast<double>(i * 100 + j + 1));
            if (k == repeated && !c.duplicate_last) st->add_cell(i, j, -1.0);
        }
        if (c.duplicate_last) st->add_cell(positions[repeated].first, positions[repeated].second, -1.0);
        lp_model m;
        ASSERT_TRUE(m.init_from_storage(st, false));
        // The storage received 151 cells for 150 positions; the repeated one must not be stored
        // twice, neither in the columns nor in the mesh.
        EXPECT_EQ(m.get_cells(), positions.size());
        EXPECT_EQ(m.get_constraint_matrix().calc_cell_count_by_columns(), positions.size());
        EXPECT_EQ(m.get_constraint_matrix().calc_cell_count_by_rows(), positions.size());
        for (std::size_t k = 0; k < positions.size(); ++k) {
            const auto [i, j] = positions[k];
            ASSERT_DOUBLE_EQ(m.get_cell_value(i, j), k == repeated ? -1.0 : static_cast<double>(i * 100 + j + 1));
        }
        EXPECT_TRUE(log.contains_part("is duplicated"));
        // Rows read through the mesh agree with the columns.
        zb::math::vec_t<double> row;
        for (std::size_t i = 0; i < rows; ++i) {
            ASSERT_TRUE(m.get_constraint_matrix().get_row_data(i, row));
            for (std::size_t j = 0; j < cols; ++j) ASSERT_DOUBLE_EQ(row.get(j), m.get_cell_value(i, j));
        }
    }
}

// Checks the internal layout of the matrix and not only its readable values: the order of cells
// inside a column, and the positions through which the row mesh refers to them.
TEST(lp_model_loading, matrix_holds_the_last_value_of_every_cell_in_both_views_whatever_the_order) {
    // Rows 0-5 and columns 0-4; row 2 and column 3 get no cell.
    struct cell {
        std::size_t row, col;
        double value;
    };
    struct order_case {
        const char* name;
        std::vector<cell> cells;
    };
    // The cases describe the same eight final cells in different orders. In the mixed case (0, 0)
    // goes from 9 to 1 and (3, 2) from -5 to 5. In the last case (5, 1) is given three times as 7,
    // -7, 7, so taking the second value or adding them up would be noticed or not depending on the
    // cell: (0, 4) with -2 and 2 settles it.
    const order_case cases[] = {
        {"row by row", {{0, 0, 1}, {0, 4, 2}, {1, 1, 3}, {3, 0, 4}, {3, 2, 5}, {4, 4, 6}, {5, 1, 7}, {5, 2, 8}}},
        {"column by column", {{0, 0, 1}, {3, 0, 4}, {1, 1, 3}, {5, 1, 7}, {3, 2, 5}, {5, 2, 8}, {0, 4, 2}, {4, 4, 6}}},
        {"rows falling in each column",
         {{3, 0, 4}, {0, 0, 1}, {5, 1, 7}, {1, 1, 3}, {5, 2, 8}, {3, 2, 5}, {4, 4, 6}, {0, 4, 2}}},
        {"mixed order with repeated cells",
         {{5, 2, 8},
          {0, 0, 9},
          {1, 1, 3},
          {3, 2, -5},
          {4, 4, 6},
          {0, 4, 2},
          {3, 0, 4},
          {5, 1, 7},
          {0, 0, 1},
          {3, 2, 5}}},
        {"repeats in row order",
         {{0, 0, 1},
          {0, 4, -2},
          {0, 4, 2},
          {1, 1, 3},
          {3, 0, 4},
          {3, 2, 5},
          {4, 4, 6},
          {5, 1, 7},
          {5, 1, -7},
          {5, 1, 7},
          {5, 2, 8}}},
    };
    // The cells every case leaves, by column then row.
    const std::vector<cell> expected = {{0, 0, 1}, {3, 0, 4}, {1, 1, 3}, {5, 1, 7},
                                        {3, 2, 5}, {5, 2, 8}, {0, 4, 2}, {4, 4, 6}};
    for (const order_case& c : cases) {
        SCOPED_TRACE(c.name);
        log_capture log;
        auto st = std::make_shared<lp_storage>();
        for (std::size_t j = 0; j < 5; ++j) st->add_var(zb::name_string("x" + std::to_string(j)));
        for (std::size_t i = 0; i < 6; ++i)
            st->add_row_info(ineq_type::less_equal, zb::name_string("c" + std::to_string(i)));
        st->add_objective_item(0, 1.0);
        // The storage accepts a repeated position as a further cell; resolving it is left to the
        // load.
        for (const cell& e : c.cells) ASSERT_TRUE(st->add_cell(e.row, e.col, e.value));
        lp_model m;
        ASSERT_TRUE(m.init_from_storage(st, false));
        const auto& matrix = m.get_constraint_matrix();
        ASSERT_EQ(matrix.get_rows(), 6u);
        ASSERT_EQ(matrix.get_cols(), 5u);
        EXPECT_EQ(m.get_cells(), expected.size());

        // Reads the columns out in their stored order without sorting, so the comparison below
        // also requires rising rows inside each column.
        std::vector<cell> by_columns;
        const auto& columns = matrix.get_columns();
        for (std::size_t j = 0; j < columns.size(); ++j)
            for (const auto& stored : columns[j].cells) by_columns.push_back({stored.row, j, stored.value});
        // Fatal, because the loop below indexes both lists with the same k.
        ASSERT_EQ(by_columns.size(), expected.size());
        for (std::size_t k = 0; k < expected.size(); ++k) {
            EXPECT_EQ(by_columns[k].row, expected[k].row) << k;
            EXPECT_EQ(by_columns[k].col, expected[k].col) << k;
            // Exact comparison is right here: the values are small whole numbers that are copied,
            // not computed.
            EXPECT_EQ(by_columns[k].value, expected[k].value) << k;
        }

        // Every mesh item points at a cell of its own row, by rising column,
        // and the mesh holds each cell once.
        std::size_t mesh_items = 0;
        const auto& mesh = matrix.get_row_mesh();
        for (std::size_t i = 0; i < mesh.size(); ++i) {
            std::size_t last_column = 0;
            for (std::size_t k = 0; k < mesh[i].items.size(); ++k) {
                const auto& item = mesh[i].items[k];
                // These two checks are fatal because the next line uses both numbers as indexes.
                // The position counts within the cells of the column, so it goes stale if that
                // column is reordered after the mesh is built.
                ASSERT_LT(item.column, columns.size());
                ASSERT_LT(item.position, columns[item.column].cells.size());
                EXPECT_EQ(columns[item.column].cells[item.position].row, i);
                // The first item has no predecessor, and column 0 is a legal start that would fail
                // a strict comparison with the initial 0.
                if (k > 0) {
                    EXPECT_GT(item.column, last_column);
                }
                last_column = item.column;
                ++mesh_items;
            }
        }
        EXPECT_EQ(mesh_items, expected.size());
        EXPECT_TRUE(matrix.is_row_empty(2));
        EXPECT_TRUE(matrix.is_column_empty(3));
        // The message is expected only in the two cases that add more than eight cells.
        EXPECT_EQ(log.contains_part("is duplicated"), c.cells.size() > expected.size());
    }
}

// A start solution needs three things at once: one value per column, a finite objective value and
// the valid flag. Each refused case breaks just one of them.
TEST(lp_model_loading, start_solution_is_taken_over_only_when_complete) {
    struct start_case {
        const char* name;
        std::size_t length;
        double objective;
        bool valid;
        bool taken;
    };
    const start_case cases[] = {
        {"complete", 3, 4.5, true, true},
        {"short", 2, 4.5, true, false},
        {"no objective value", 3, inf, true, false},
        {"not valid", 3, 4.5, false, false},
    };
    for (const start_case& c : cases) {
        SCOPED_TRACE(c.name);
        log_capture log;
        auto st = make_small_storage();
        st->set_input_solutionv(zb::math::vec_t<double>(c.length, 1.0), c.objective);
        // Set after the values, so that the flag of the case holds whatever the call before left
        // in it.
        st->input_solution_valid = c.valid;
        lp_model m;
        ASSERT_TRUE(m.init_from_storage(st, false));
        EXPECT_EQ(m.get_input_solution().is_valid(), c.taken);
        // A refused start leaves nothing behind: the two values of the short one are not taken
        // over in part.
        EXPECT_EQ(m.get_input_solution().get_x_size(), c.taken ? 3u : 0u);
        if (c.taken) {
            EXPECT_DOUBLE_EQ(m.get_input_solution().get_objective_value(), 4.5);
        }
    }
}

// Contradictory bounds are a property of the problem and not a load error. init_from_storage
// returns true, the status carries the verdict, and a message names the cause.
TEST(lp_model_loading, contradictory_input_sets_the_infeasible_status_and_loading_goes_on) {
    struct contradiction_case {
        const char* name;
        std::size_t column;
        var_type type;
        double lower, upper;
        bool infeasible;
        // Only the integrality leaves no point: the relaxation has one.
        bool relaxation_feasible = false;
    };
    // The type decides which points count. An integer column in [0.2, 0.8] has none, but without
    // integrality it has, so only this case sets relaxation_feasible. A binary column must reach 0
    // or 1: [1, 5] still contains 1, while [-1, -0.5] misses the whole range from 0 to 1. A NaN
    // bound counts as a contradiction.
    const contradiction_case cases[] = {
        {"integer [1, 0]", 1, var_type::integer, 1.0, 0.0, true},
        {"binary [2, 3]", 2, var_type::binary, 2.0, 3.0, true},
        {"binary [-1, -0.5]", 2, var_type::binary, -1.0, -0.5, true},
        {"integer [0.2, 0.8]", 1, var_type::integer, 0.2, 0.8, true, true},
        {"floating [5, 1]", 0, var_type::floating, 5.0, 1.0, true},
        {"floating [nan, 1]", 0, var_type::floating, std::nan(""), 1.0, true},
        {"binary [0, 1]", 2, var_type::binary, 0.0, 1.0, false},
        {"binary [1, 5]", 2, var_type::binary, 1.0, 5.0, false},
        {"integer [0.5, 1.5]", 1, var_type::integer, 0.5, 1.5, false},
        {"integer [-inf, 0.5]", 1, var_type::integer, -inf, 0.5, false},
        {"floating [0.2, 0.8]", 0, var_type::floating, 0.2, 0.8, false},
    };
    for (const contradiction_case& c : cases) {
        SCOPED_TRACE(c.name);
        log_capture log;
        auto st = make_small_storage();
        // The type is written before the bounds, so the bounds of the case are the last thing set
        // on the column.
        st->col_info(c.column).var_type = c.type;
        st->set_var_bound_info(c.column, c.lower, c.upper);
        lp_model m;
        ASSERT_TRUE(m.init_from_storage(st, false));
        EXPECT_EQ(m.get_result_status(),
                  c.infeasible ? zb::result_status::infeasible : zb::result_status::unknown);
        EXPECT_EQ(log.contains(c_infeasible_text), c.infeasible);
        EXPECT_EQ(log.contains_part("variable has contradictory bounds for its type"), c.infeasible);
        // True only when the bounds fail without looking at integrality. The two queries below
        // split the infeasible cases between them.
        EXPECT_EQ(m.has_contradictory_relaxation(), c.infeasible && !c.relaxation_feasible);
        // Names the column whose bounds hold points but no integer. In the other cases, the
        // infeasible ones with crossed bounds included, it is c_no_index.
        EXPECT_EQ(m.get_integer_column_without_value(), c.relaxation_feasible ? c.column : zb::c_no_index);
        EXPECT_EQ(m.get_cols(), 3u);
    }
}

TEST(lp_model_loading, contradictory_borders_and_the_storage_flag_set_the_infeasible_status) {
    {
        log_capture log;
        auto st = make_small_storage();
        // Row 1 is the equality row; its left border 3 now lies above the right border 1.
        st->set_row_borders(1, 3.0, 1.0);
        lp_model m;
        ASSERT_TRUE(m.init_from_storage(st, false));
        EXPECT_EQ(m.get_result_status(), zb::result_status::infeasible);
        EXPECT_TRUE(log.contains_part("Model <small>: row has contradictory borders [left > right]"));
        // The contradictory border is kept as given, not swapped or adjusted.
        EXPECT_DOUBLE_EQ(m.get_left_border(1), 3.0);
    }
    {
        log_capture log;
        auto st = make_small_storage();
        // The flag is enough by itself: bounds and borders of this storage are consistent, yet the
        // status and the message are the same.
        st->input_infeasible = true;
        lp_model m;
        ASSERT_TRUE(m.init_from_storage(st, false));
        EXPECT_EQ(m.get_result_status(), zb::result_status::infeasible);
        EXPECT_TRUE(log.contains(c_infeasible_text));
        EXPECT_EQ(log.log().level_of(c_infeasible_text), zb::logs::level_type::warning);
        // A later load of a sound storage starts from a fresh status.
        ASSERT_TRUE(m.init_from_storage(make_small_storage(), false));
        EXPECT_EQ(m.get_result_status(), zb::result_status::unknown);
    }
}

// With full columns the objective and the limits get cols + rows entries, here 3 + 5 = 8. Borders
// stay at one per row, and the solution covers the structural columns only.
TEST(lp_model_loading, init_memory_sizes_full_columns_and_refuses_zero_sizes) {
    log_capture log;
    lp_model m;
    ASSERT_TRUE(m.init_memory(5, 3, true));
    EXPECT_EQ(m.get_objective_vector().size(), 8u);
    EXPECT_EQ(m.get_lower_limits().size(), 8u);
    EXPECT_EQ(m.get_upper_limits().size(), 8u);
    EXPECT_EQ(m.get_left_border_values().size(), 5u);
    EXPECT_EQ(m.get_right_border_values().size(), 5u);
    EXPECT_EQ(m.get_rows(), 5u);
    EXPECT_EQ(m.get_cols(), 3u);
    EXPECT_EQ(m.get_solution().get_x_size(), 3u);
    // Index 7 is the slack of the last row, which starts without an upper limit like the other
    // columns.
    EXPECT_EQ(m.get_upper_limit(7), inf);
    EXPECT_EQ(m.get_left_border(4), -inf);
    EXPECT_TRUE(m.check_sizes());

    // A refused call must return before it resizes, so the sizes of the 5 x 3 model are checked
    // again afterwards.
    EXPECT_FALSE(m.init_memory(0, 3, false));
    EXPECT_TRUE(log.contains(
        "Invalid number of rows (0) or columns (3) in LP model for <memory initialization>."));
    EXPECT_EQ(m.get_rows(), 5u);
    EXPECT_EQ(m.get_objective_vector().size(), 8u);
}

// Builds a vector of the given full size from index and value pairs. An empty list gives a vector
// with a size but no cells, which the append tests use as input to be refused.
zb::math::sparse_vector_t<double> sparse(std::size_t size,
                                         std::initializer_list<std::pair<std::size_t, double>> cells) {
    zb::math::sparse_vector_t<double> v;
    v.set_full_size(size);
    for (const auto& [i, value] : cells) v.set_cell(i, value, true);
    return v;
}

TEST(lp_model_loading, rows_are_appended_with_their_borders) {
    log_capture log;
    lp_model m;
    ASSERT_TRUE(m.init_memory(2, 3, false));
    // The new row takes the next free index, 2, and brings both borders with it, so the border
    // arrays keep one entry per row.
    ASSERT_TRUE(m.add_row_to_constraint_matrix(sparse(3, {{0, 1.0}, {2, 4.0}}), 1.0, 6.0));
    EXPECT_EQ(m.get_rows(), 3u);
    EXPECT_DOUBLE_EQ(m.get_left_border(2), 1.0);
    EXPECT_DOUBLE_EQ(m.get_right_border(2), 6.0);
    EXPECT_DOUBLE_EQ(m.get_cell_value(2, 2), 4.0);
    EXPECT_TRUE(m.check_sizes());

    // An empty row and a row reaching past the columns are refused whole.
    EXPECT_FALSE(m.add_row_to_constraint_matrix(sparse(3, {}), 0.0, 1.0));
    EXPECT_TRUE(log.contains(
        "Unable to add new row to constraint matrix. Old matrix size: [rows = 3, cols = 3]"));
    // Index 4 lies past the last column, 2. Accepting the row would widen the matrix without
    // limits or coefficients for the new columns.
    EXPECT_FALSE(m.add_row_to_constraint_matrix(sparse(5, {{4, 1.0}}), 0.0, 1.0));
    EXPECT_EQ(m.get_rows(), 3u);
    // Still only the two cells of the accepted row, so neither refused call stored a part of its
    // input.
    EXPECT_EQ(m.get_cells(), 2u);

    lp_model full;
    ASSERT_TRUE(full.init_memory(1, 2, true));
    // A new row also means a new slack column. The arrays grow from 2 + 1 to 2 + 2 entries, and
    // index 3 is the slack of row 1, open above and with its 1 in that row.
    ASSERT_TRUE(full.add_row_to_constraint_matrix(sparse(2, {{1, 2.0}}), -inf, 3.0));
    EXPECT_EQ(full.get_objective_vector().size(), 4u);
    EXPECT_EQ(full.get_upper_limits().size(), 4u);
    EXPECT_EQ(full.get_upper_limit(3), inf);
    EXPECT_TRUE(full.check_sizes());
    EXPECT_DOUBLE_EQ(full.get_cell_value(1, 3), 1.0);
}

// Appending a column has to extend several arrays in step: limits, scope, objective and solution.
// check_sizes after each step shows that none is left behind.
TEST(lp_model_loading, columns_are_appended_with_their_limits_and_scope) {
    struct column_case {
        double lower, upper;
        var_scope_type scope;
    };
    // In double precision 1.0 + 1e-16 rounds to 1.0, so the limits of the third case are equal.
    const column_case cases[] = {
        {0.0, inf, var_scope_type::positive},
        {-inf, inf, var_scope_type::free},
        {1.0, 1.0 + 1e-16, var_scope_type::fixed},
        {-2.0, 2.0, var_scope_type::boxed},
    };
    log_capture log;
    lp_model m;
    ASSERT_TRUE(m.init_memory(2, 1, false));
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        ASSERT_TRUE(m.add_column_to_constraint_matrix(sparse(2, {{1, 3.0}}), cases[k].lower, cases[k].upper));
        // Column 0 already exists from init_memory, so case k becomes column k + 1.
        const std::size_t j = k + 1;
        SCOPED_TRACE("column " + std::to_string(j));
        EXPECT_EQ(m.get_var_scope_type(j), cases[k].scope);
        EXPECT_EQ(m.get_lower_limit(j), cases[k].lower);
        // The call takes no objective coefficient; the new column starts with zero until one is
        // set.
        EXPECT_DOUBLE_EQ(m.get_objective_coef(j), 0.0);
        EXPECT_EQ(m.get_solution().get_x_size(), j + 1);
        EXPECT_TRUE(m.check_sizes());
    }
    EXPECT_DOUBLE_EQ(m.get_cell_value(1, 4), 3.0);

    // A column reaching below the last row would add rows without borders.
    EXPECT_FALSE(m.add_column_to_constraint_matrix(sparse(4, {{3, 1.0}}), 0.0, 1.0));
    // A column without cells is refused just like an empty row, and the old size in the message
    // already includes the four columns added above.
    EXPECT_FALSE(m.add_column_to_constraint_matrix(sparse(2, {}), 0.0, 1.0));
    EXPECT_TRUE(log.contains(
        "Unable to add new column to constraint matrix. Old matrix size: [rows = 2, cols = 5]"));
    EXPECT_EQ(m.get_rows(), 2u);
    EXPECT_EQ(m.get_cols(), 5u);
    EXPECT_TRUE(m.check_sizes());

    // With slack entries the new column goes in front of them.
    lp_model full;
    ASSERT_TRUE(full.init_memory(2, 1, true));
    // With one structural column, index 1 belongs to the first slack. The value 11 marks it so
    // that its move can be followed.
    full.set_upper_limit(1, 11.0);  // slack of row 0
    ASSERT_TRUE(full.add_column_to_constraint_matrix(sparse(2, {{0, 1.0}}), -1.0, 1.0));
    EXPECT_EQ(full.get_upper_limits().size(), 4u);
    // Index 1 is now the new column with its limit 1, and the marked slack has moved to index 2.
    // An index of a slack column kept from before the call is no longer right.
    EXPECT_DOUBLE_EQ(full.get_upper_limit(1), 1.0);
    EXPECT_DOUBLE_EQ(full.get_upper_limit(2), 11.0);
    EXPECT_TRUE(full.check_sizes());
}

// Compares the report with counts that can be worked out from the small storage. The texts must
// match to the letter, leading blanks and the spelling "inequalty" included.
TEST(lp_model_loading, check_passes_a_sound_model_with_three_info_lines) {
    log_capture log;
    lp_model m;
    ASSERT_TRUE(m.init_from_storage(make_small_storage(), true));
    // Of the objective, x0 and x2 are non-zero. On the left only the 3 of the equality row counts,
    // as row 0 is open there; on the right both 10 and 3 count.
    EXPECT_TRUE(log.contains(
        "    input model : [rows=2, cols=3]; obj_coefs=3 (non-zero=2); LHS=2 (nz left=1), RHS=2 (nz right=2); "
        "cells=4; {obj_sense=min}"));
    EXPECT_TRUE(log.contains("inequalty types : E(1) + L(1) + G(0) = rows(2)"));
    // x0 has the default bounds and is positive; x1 with (0, 5) and the binary x2 are boxed.
    EXPECT_TRUE(log.contains("var scope types : pos(1) + neg(0) + free(0) + fixed(0) + boxed(2) = cols(3)"));
    EXPECT_TRUE(log.contains(" variable types : float(1) + int(1) + bin(1) + semi(0) + semi_int(0) = cols(3)"));
    // Also shows that the load itself writes nothing for this storage: the entries come from the
    // check alone.
    for (const auto& entry : log.entries()) EXPECT_EQ(entry.function, "check_model_data");
}

TEST(lp_model_loading, check_reports_rows_of_objective_type_and_fails_the_load) {
    log_capture log;
    auto st = make_small_storage();
    // A row of type objective belongs to none of the counted kinds, so the sum is 1 + 0 + 0
    // against two rows.
    st->set_row_info_by_index(0, ineq_type::objective, "c0");
    lp_model m;
    EXPECT_FALSE(m.init_from_storage(st, true));
    EXPECT_TRUE(log.contains("Error checking number of inequalitie types: E(1) + L(0) + G(0) != rows(2)"));
    // The other two checks still run.
    EXPECT_TRUE(log.contains_part("var scope types : pos(1)"));
    EXPECT_TRUE(log.contains_part(" variable types : float(1)"));
    // Unlike a refused storage, this one was loaded before the check failed: init_from_storage
    // returns false, but the model holds the new data.
    EXPECT_EQ(m.get_rows(), 2u);
}

TEST(lp_model_loading, check_reports_an_empty_model_or_a_missing_storage) {
    struct empty_case {
        const char* name;
        std::size_t rows, cols;
        bool with_cell;
        const char* text;
    };
    // The number behind "cells" is rows times columns, 3 * 4 = 12 and 2 * 2 = 4, not the number of
    // stored cells. In the second case the matrix has a cell, so the missing storage alone makes
    // the check fail.
    const empty_case cases[] = {
        {"no cells", 3, 4, false,
         "Model is empty: objective(ok), low_limit(ok), upper_limit(ok), RHS(ok), cells(12), storage(no!)"},
        {"no storage", 2, 2, true,
         "Model is empty: objective(ok), low_limit(ok), upper_limit(ok), RHS(ok), cells(4), storage(no!)"},
    };
    for (const empty_case& c : cases) {
        SCOPED_TRACE(c.name);
        log_capture log;
        lp_model m;
        ASSERT_TRUE(m.init_memory(c.rows, c.cols, false));
        if (c.with_cell) {
            m.load_cell_to_constraint_matrix(0, 0, 1.0);
            m.rebuild_constraint_matrix_mesh();
        }
        EXPECT_FALSE(m.check_model_data());
        EXPECT_TRUE(log.contains(c.text));
    }
    log_capture log;
    lp_model cleared;
    ASSERT_TRUE(cleared.init_from_storage(make_small_storage(), false));
    // Clearing empties the arrays and lets go of the storage but keeps the dimensions, hence
    // cells(6) for 2 x 3 in the message.
    cleared.clear_data();
    EXPECT_FALSE(cleared.check_model_data());
    EXPECT_TRUE(log.contains(
        "Model is empty: objective(empty), low_limit(empty), upper_limit(empty), RHS(empty), cells(6), storage(no!)"));
}

TEST(lp_model_loading, check_counts_rows_past_the_storage_as_unknown) {
    log_capture log;
    lp_model m;
    ASSERT_TRUE(m.init_from_storage(make_small_storage(), false));
    // The row is added to the model only. The type counters ask the storage, which knows two rows,
    // so the sum stays at 1 + 1 and no longer matches the three rows of the matrix.
    ASSERT_TRUE(m.add_row_to_constraint_matrix(sparse(3, {{0, 1.0}}), 0.0, 1.0));
    // The storage has two rows: the third reads as unknown.
    EXPECT_FALSE(m.check_model_data());
    EXPECT_TRUE(log.contains("Error checking number of inequalitie types: E(1) + L(1) + G(0) != rows(3)"));
}

}  // namespace
