// Building an LP storage: rows, columns, blocks, cells, objective, the
// quadratic objective, the start solution and the summaries.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/testing/test_root.h"
#include "model/linear_expression.h"
#include "model/lp_for_solver.h"
#include "model/lp_storage.h"
#include "model/quad_expression.h"
#include "model/tests/special_values.h"

namespace {

using zb::lp::c_infinity;
using zb::lp::ineq_type;
using zb::lp::linear_expression;
using zb::lp::lp_storage;
using zb::lp::name_string;
using zb::lp::quad_expression;
using zb::lp::var_type;
using zb::testing::inf;
using zb::testing::nan_value;

// A storage with `rows` free rows and `cols` default-named columns c0, c1, ...
lp_storage make_blank_storage(unsigned rows, unsigned cols) {
    // The columns come from add_var, which fills neither the name map nor the objective vector.
    // Tests that need either one must build it themselves.
    lp_storage storage;
    for (unsigned i = 0; i < rows; ++i) storage.add_row_info(ineq_type::less_equal, name_string("r" + std::to_string(i)));
    for (unsigned j = 0; j < cols; ++j) storage.add_var(name_string("c" + std::to_string(j)));
    return storage;
}

// An expression over `vars` variables with the given terms.
linear_expression make_expr(unsigned long long vars, ineq_type kind, double left, double right,
                            const std::vector<std::pair<unsigned long long, double>>& terms, double constant = 0.0) {
    // The variable count is passed separately from the terms, so a test can build an expression
    // whose count does not match the storage while its terms look harmless.
    linear_expression e("", kind, left, right);
    e.set_var_count(vars);
    for (const auto& [i, v] : terms) e.set_var(i, v);
    e.set_constant(constant);
    return e;
}

TEST(lp_storage_cells, add_cell_checks_indexes_and_zero_and_never_merges) {
    struct cell_case {
        const char* label;
        unsigned long long row, col;
        double value;
        bool added;
    };
    // The zero test works on the magnitude: 1e-16 is dropped while -1e-15 is kept. With two rows
    // and three columns, row 2 and column 3 are the first indexes outside.
    const cell_case cases[] = {
        {"tiny value is zero", 0, 0, 1e-16, false},
        {"small negative value is stored", 0, 0, -1e-15, true},
        {"row past the rows", 2, 0, 1.0, false},
        {"column past the columns", 0, 3, 1.0, false},
        {"NaN is not zero", 1, 2, nan_value, true},
    };
    for (const auto& c : cases) {
        // Each case gets a new storage, so the cell count can only be 0 or 1 and shows directly
        // whether a refused cell left a trace.
        lp_storage storage = make_blank_storage(2, 3);
        EXPECT_EQ(storage.add_cell(c.row, c.col, c.value), c.added) << c.label;
        EXPECT_EQ(storage.get_cell_count(), c.added ? 1u : 0u) << c.label;
    }

    // The same position is filled twice, through both adding methods. The count of 2 shows that
    // duplicates stay as separate cells and are neither summed nor replaced.
    lp_storage storage = make_blank_storage(1, 1);
    EXPECT_TRUE(storage.add_cell(0, 0, 1.0));
    EXPECT_TRUE(storage.add_mat_cell(zb::math::matrix_cell_t<double>(0, 0, 1.0)));
    EXPECT_EQ(storage.get_cell_count(), 2u);

    // Index 5 lies past the two stored cells. The answer is a placeholder with no row, no column
    // and the value 0, so a caller can recognise it by its indexes.
    const auto& missing = storage.get_cell(5);
    EXPECT_EQ(missing.row, zb::c_no_index);
    EXPECT_EQ(missing.col, zb::c_no_index);
    EXPECT_EQ(missing.value, 0.0);
}

TEST(lp_storage_cells, value_range_follows_stored_coefficients_only) {
    lp_storage storage = make_blank_storage(2, 3);
    storage.add_cell(0, 0, -2.5);
    storage.add_cell(1, 1, 7.0);
    storage.add_cell(1, 2, 1e-17);  // refused: no effect on the range
    // Borders, bounds and the offset are far larger than the coefficients on purpose: if any of
    // them entered the range, the results -2.5 and 7 would change.
    storage.set_row_borders(0, -100.0, 100.0);
    storage.set_var_bound_info(0, -50.0, 50.0);
    storage.set_objective_offset(1000.0);
    EXPECT_EQ(storage.get_variable_min(), -2.5);
    EXPECT_EQ(storage.get_variable_max(), 7.0);
    // Linear and quadratic objective coefficients do widen the range: 9 replaces 7 as the maximum
    // and -4 replaces -2.5 as the minimum.
    storage.add_objective_item(2, 9.0);
    storage.set_objective_quad_item(0, 1, -4.0);
    EXPECT_EQ(storage.get_variable_min(), -4.0);
    EXPECT_EQ(storage.get_variable_max(), 9.0);
}

TEST(lp_storage_cells, clearing_releases_cell_memory) {
    lp_storage storage = make_blank_storage(1, 1);
    // The reservation makes the capacity large, so the final check proves that the memory is given
    // back and not merely that the list is emptied.
    storage.reserve_cells_memory(1000);
    storage.add_cell(0, 0, 1.0);
    storage.check_cleaning_cells();
    EXPECT_EQ(storage.get_cell_count(), 0u);
    EXPECT_EQ(storage.get_cells().capacity(), 0u);
}

TEST(lp_storage_rows, add_row_from_expression_moves_constant_and_copies_cells) {
    zb::testing::log_capture logs;
    lp_storage storage = make_blank_storage(0, 2);
    // 2x + 3y + 4 <= 10
    const linear_expression e = make_expr(2, ineq_type::less_equal, -c_infinity, 10.0, {{0, 2.0}, {1, 3.0}}, 4.0);
    // The return value is the index of the new row, 0 here, while a refusal gives -1. A caller
    // must therefore test for a negative number and not for zero.
    EXPECT_EQ(storage.add_row_from_expression(e, name_string()), 0);
    const auto& row = storage.get_row_info(0);
    EXPECT_STREQ(row.name.c_str(), "row_0");
    EXPECT_EQ(row.ineq_type, ineq_type::less_equal);
    EXPECT_EQ(row.left_border, -c_infinity);
    // The constant moves to the other side: 10 - 4 = 6. The infinite left border stays infinite
    // under the same shift.
    EXPECT_EQ(row.right_border, 6.0);
    ASSERT_EQ(storage.get_cell_count(), 2u);
    EXPECT_EQ(storage.get_cell(0).row, 0u);
    EXPECT_EQ(storage.get_cell(0).col, 0u);
    EXPECT_EQ(storage.get_cell(0).value, 2.0);
    EXPECT_EQ(storage.get_cell(1).col, 1u);
    EXPECT_EQ(storage.get_cell(1).value, 3.0);

    // Generated names follow the row count; a given name is kept.
    const linear_expression eq = make_expr(2, ineq_type::equality, 1.0, 1.0, {{1, 1.0}}, -1.0);
    // Four more rows bring the count to five, so the next row gets index 5 and the generated name
    // row_5.
    for (int k = 0; k < 4; ++k) storage.add_row_info(ineq_type::greater_equal, name_string("g"));
    EXPECT_EQ(storage.add_row_from_expression(eq, name_string()), 5);
    EXPECT_STREQ(storage.get_row_name(5), "row_5");
    // The expression is y - 1 = 1, so both borders become 1 - (-1) = 2 and the row stays an
    // equality.
    EXPECT_EQ(storage.get_row_left_border(5), 2.0);
    EXPECT_EQ(storage.get_row_right_border(5), 2.0);
    EXPECT_EQ(storage.add_row_from_expression(eq, name_string("balance")), 6);
    EXPECT_STREQ(storage.get_row_name(6), "balance");
    // Successful additions are silent, so any entry here would mean a false warning.
    EXPECT_TRUE(logs.entries().empty());
}

TEST(lp_storage_rows, refused_expression_leaves_no_row_and_says_why) {
    struct refusal {
        const char* label;
        ineq_type kind;
        unsigned long long vars;
        const char* message;
    };
    // Two reasons for refusal are covered: a kind that cannot be a row, and a variable count that
    // differs from the two columns of the storage.
    const refusal cases[] = {
        {"objective kind", ineq_type::objective, 2,
         "Add row from expression: <linear_expression> has invalid equality type: <N> (3)!"},
        {"unknown kind", ineq_type::unknown, 2,
         "Add row from expression: <linear_expression> has invalid equality type: <> (4)!"},
        {"variable count differs", ineq_type::less_equal, 3,
         "Add row from expression: <linear_expression> variable count (3) != storage variable count (2)"},
    };
    for (const auto& c : cases) {
        zb::testing::log_capture logs;
        // The storage starts with one row and no cells, so the counts 1 and 0 after the call show
        // that a refusal adds neither.
        lp_storage storage = make_blank_storage(1, 2);
        const linear_expression e = make_expr(c.vars, c.kind, -c_infinity, 1.0, {{0, 1.0}});
        EXPECT_EQ(storage.add_row_from_expression(e, name_string("x")), -1) << c.label;
        EXPECT_EQ(storage.get_row_count(), 1u) << c.label;
        EXPECT_EQ(storage.get_cell_count(), 0u) << c.label;
        EXPECT_TRUE(logs.contains(c.message)) << c.label;
        // A refused expression is reported as a warning and not as an error; the return value -1
        // carries the failure to the caller.
        EXPECT_EQ(logs.log().level_of(c.message), zb::logs::level_type::warning) << c.label;
    }
}

TEST(lp_storage_rows, add_rows_from_expressions_is_all_or_nothing) {
    const linear_expression good = make_expr(2, ineq_type::greater_equal, 1.0, c_infinity, {{0, 1.0}});
    // Five variables against the two columns of the storage make this expression one that has to
    // be refused.
    const linear_expression wide = make_expr(5, ineq_type::greater_equal, 1.0, c_infinity, {{0, 1.0}});
    struct list_case {
        const char* label;
        std::vector<linear_expression> expressions;
        std::vector<std::string> names;
        bool result;
        std::vector<std::string> row_names;
        const char* message;
    };
    // The name list may be empty, and then every name is generated; otherwise its length must
    // match. An empty string inside the list asks for a generated name in that place, so {"a", ""}
    // gives a and row_1. In the last case the first expression is fine by itself, but its row must
    // be gone again after the second one fails.
    const list_case cases[] = {
        {"empty list", {}, {}, false, {}, "Add rows from expressions: list of <linear_expression> is empty."},
        {"name count differs", {good, good}, {"a"}, false, {},
         "Add rows from expressions: linear expression count (2) != row name count (1)"},
        {"generated names", {good, good}, {}, true, {"row_0", "row_1"}, nullptr},
        {"given names", {good, good}, {"a", ""}, true, {"a", "row_1"}, nullptr},
        {"one refused expression", {good, wide, good}, {}, false, {},
         "Add row from expression: <linear_expression> variable count (5) != storage variable count (2)"},
    };
    for (const auto& c : cases) {
        zb::testing::log_capture logs;
        lp_storage storage = make_blank_storage(0, 2);
        EXPECT_EQ(storage.add_rows_from_expressions(c.expressions, c.names), c.result) << c.label;
        // Must hold before the names are read by index in the loop below.
        ASSERT_EQ(storage.get_row_count(), c.row_names.size()) << c.label;
        for (std::size_t k = 0; k < c.row_names.size(); ++k)
            EXPECT_EQ(storage.get_row_name(k), c.row_names[k]) << c.label;
        // Each good expression has exactly one term, so cells and rows match in number. After a
        // rollback both must be 0, which also catches cells left behind without their row.
        EXPECT_EQ(storage.get_cell_count(), c.row_names.size()) << c.label;
        if (c.message != nullptr) {
            EXPECT_TRUE(logs.contains(c.message)) << c.label;
        }
    }
}

TEST(lp_storage_rows, set_row_rhs_and_range_follow_the_kind) {
    struct border_case {
        const char* label;
        ineq_type kind;
        double left, right;
        bool use_range;  // set_row_range, else set_row_rhs
        double value;
        bool result;
        double new_left, new_right;
    };
    // A right-hand side sets both borders of an equality, and for an inequality it sets one border
    // and frees the other, so the old 1 or 2 disappears. A range then widens the row. For an
    // equality the sign picks the side: 3 with -2 gives [1, 3], and with 2 gives [3, 5]. For
    // inequalities the magnitude counts: an upper border 4 with -3 gives [1, 4].
    const border_case cases[] = {
        {"rhs equality", ineq_type::equality, 0, 0, false, 4, true, 4, 4},
        {"rhs less_equal", ineq_type::less_equal, 1, 2, false, 4, true, -inf, 4},
        {"rhs greater_equal", ineq_type::greater_equal, 1, 2, false, 4, true, 4, inf},
        {"rhs objective", ineq_type::objective, 1, 2, false, 5, true, -inf, inf},
        {"rhs unknown", ineq_type::unknown, 1, 2, false, 5, false, 1, 2},
        {"range equality negative", ineq_type::equality, 3, 3, true, -2, true, 1, 3},
        {"range equality positive", ineq_type::equality, 3, 3, true, 2, true, 3, 5},
        {"range equality zero", ineq_type::equality, 3, 3, true, 0, true, 3, 3},
        {"range less_equal", ineq_type::less_equal, -inf, 4, true, -3, true, 1, 4},
        {"range greater_equal", ineq_type::greater_equal, 2, inf, true, 3, true, 2, 5},
        {"range objective", ineq_type::objective, -inf, inf, true, 3, false, -inf, inf},
    };
    for (const auto& c : cases) {
        zb::testing::log_capture logs;
        lp_storage storage;
        storage.add_row_info(c.kind, name_string("r"));
        // The starting borders are set explicitly, so that a refused call can be seen to leave
        // them alone and an accepted one to overwrite them.
        storage.set_row_borders(0, c.left, c.right);
        const bool result = c.use_range ? storage.set_row_range(0, c.value) : storage.set_row_rhs(0, c.value);
        EXPECT_EQ(result, c.result) << c.label;
        EXPECT_EQ(storage.get_row_left_border(0), c.new_left) << c.label;
        EXPECT_EQ(storage.get_row_right_border(0), c.new_right) << c.label;
        // Neither setter may change the kind of the row; only the borders move.
        EXPECT_EQ(storage.get_ineq_type(0), c.kind) << c.label;
        // Bad indexes change nothing.
        EXPECT_FALSE(storage.set_row_rhs(1, 1.0)) << c.label;
        EXPECT_FALSE(storage.set_row_range(1, 1.0)) << c.label;
    }

    // A right-hand side on an objective row is moved across as a constant, so 5 becomes the
    // objective offset -5.
    lp_storage storage;
    storage.add_row_info(ineq_type::objective, name_string("obj"));
    storage.set_row_rhs(0, 5.0);
    EXPECT_EQ(storage.get_objective_offset(), -5.0);

    zb::testing::log_capture logs;
    // A range has no meaning for an objective row, so the call is refused and logged.
    storage.set_row_range(0, 1.0);
    EXPECT_TRUE(logs.contains("Row info has invalid equality type: <N> (3)!"));
}

TEST(lp_storage_rows, create_ineq_type_by_borders) {
    struct kind_case {
        double left, right;
        ineq_type before, after;
    };
    // Borders that differ by only 1e-16 count as equal and make an equality. Two different finite
    // borders become less_equal, and one finite border gives the kind for its side, even over an
    // earlier wrong kind. A row without finite borders gives no hint, so the objective kind is
    // kept.
    const kind_case cases[] = {
        {5.0, 5.0 + 1e-16, ineq_type::unknown, ineq_type::equality},
        {1.0, 3.0, ineq_type::unknown, ineq_type::less_equal},
        {-inf, 3.0, ineq_type::greater_equal, ineq_type::less_equal},
        {1.0, inf, ineq_type::unknown, ineq_type::greater_equal},
        {-inf, inf, ineq_type::objective, ineq_type::objective},
    };
    // All cases share one storage, because the method converts every row in a single call and
    // reports one result for all of them.
    lp_storage storage;
    for (const auto& c : cases) {
        const auto i = storage.add_row_info(c.before, name_string("r"));
        storage.set_row_borders(i, c.left, c.right);
    }
    EXPECT_TRUE(storage.create_ineq_type_by_borders());
    for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(storage.get_ineq_type(i), cases[i].after) << i;

    // A free row of unknown kind cannot be settled from its borders, and this one row is enough to
    // turn the result to false.
    storage.add_row_info(ineq_type::unknown, name_string("free"));
    EXPECT_FALSE(storage.create_ineq_type_by_borders());
    // With no rows there is nothing left unsettled, so an empty storage succeeds.
    EXPECT_TRUE(lp_storage().create_ineq_type_by_borders());
}

TEST(lp_storage_rows, checked_readers_answer_bad_indexes_with_defaults) {
    // The storage has no rows and no columns, so even index 0 is outside. Readers answer with
    // neutral values, and the setters below report false.
    lp_storage storage;
    EXPECT_STREQ(storage.get_row_name(0), "");
    EXPECT_EQ(storage.get_row_left_border(3), -c_infinity);
    EXPECT_EQ(storage.get_row_right_border(3), c_infinity);
    EXPECT_EQ(storage.get_ineq_type(3), ineq_type::unknown);
    EXPECT_EQ(storage.get_row_range(3), 0.0);
    EXPECT_FALSE(storage.is_row_border_fixed(0));
    // A missing column answers with a placeholder text while a missing row answers with an empty
    // one, so code that tests names must treat the two differently.
    EXPECT_STREQ(storage.get_var_name(0), "invalid_column_name");
    EXPECT_EQ(storage.get_lower_var_bound(0), 0.0);
    EXPECT_EQ(storage.get_upper_var_bound(0), c_infinity);
    EXPECT_EQ(storage.get_var_type(0), var_type::floating);
    EXPECT_FALSE(storage.set_row_borders(0, 1, 2));
    EXPECT_FALSE(storage.set_var_bound_info(0, 1, 2));
    EXPECT_FALSE(storage.set_spec_var_type(0, var_type::binary));
    EXPECT_FALSE(storage.set_row_info_by_index(0, ineq_type::equality, name_string("r")));

    storage.add_row_info(ineq_type::less_equal, name_string("c1"));
    storage.set_row_borders(0, 2.0, 2.0);
    EXPECT_FALSE(storage.is_row_border_fixed(0));  // equal borders, but not an equality row
    // An existing row answers with the name it already has. An index without a row, such as 7,
    // gives a generated name, and the same holds for columns.
    EXPECT_STREQ(storage.get_new_row_name(0).c_str(), "c1");
    EXPECT_STREQ(storage.get_new_row_name(7).c_str(), "row_7");
    EXPECT_STREQ(storage.get_new_var_name(2).c_str(), "var_2");
}

TEST(lp_storage_rows, border_counts_skip_zero_and_infinite_borders) {
    lp_storage storage;
    // On the left, 3 and NaN are counted; on the right, -2 and NaN. Zero and infinite borders drop
    // out, which gives 2 on each side. NaN is neither zero nor infinite, so it counts.
    const double borders[][2] = {{0.0, 0.0}, {-inf, inf}, {3.0, inf}, {-inf, -2.0}, {nan_value, nan_value}};
    for (const auto& b : borders) {
        const auto i = storage.add_row_info(ineq_type::equality, name_string("r"));
        storage.set_row_borders(i, b[0], b[1]);
    }
    EXPECT_EQ(storage.calc_non_zero_inf_left_border_count(), 2u);
    EXPECT_EQ(storage.calc_non_zero_inf_right_border_count(), 2u);
}

TEST(lp_storage_columns, types_bounds_and_counts) {
    lp_storage storage = make_blank_storage(0, 5);
    storage.set_var_bound_info(0, -5.0, 5.0);
    // Marking a column as binary changes only its type and keeps the bounds [-5, 5]. The general
    // type setter used next also moves the bounds to [0, 1].
    storage.set_var_as_binary(0);
    EXPECT_EQ(storage.get_lower_var_bound(0), -5.0);
    EXPECT_EQ(storage.get_upper_var_bound(0), 5.0);
    storage.set_spec_var_type(0, var_type::binary);
    EXPECT_EQ(storage.get_lower_var_bound(0), 0.0);
    EXPECT_EQ(storage.get_upper_var_bound(0), 1.0);

    storage.set_var_as_free(1);
    storage.set_var_as_negative(2);
    storage.set_var_as_fixed(3, 2.5);
    storage.set_var_as_positive(4);
    // Counted are column 0 with [0, 1], column 1 as free, column 2 as negative and column 3 as
    // fixed.
    EXPECT_EQ(storage.calc_var_bound_count(), 4u);  // all but the [0, +inf) column

    // After these three calls no column is a plain integer, and semi and semi_int columns alone do
    // not make the model a mixed-integer one. Setting column 3 to integer does.
    storage.set_var_as_double(0);
    storage.set_var_as_semi(1);
    storage.set_var_as_semi_int(2);
    EXPECT_FALSE(storage.is_mip());
    storage.set_var_as_integer(3);
    EXPECT_TRUE(storage.is_mip());
    EXPECT_EQ(storage.calc_vars_by_type_count(var_type::semi), 1u);
    // Column 0 was set back to double and column 4 was left floating, which makes two.
    EXPECT_EQ(storage.calc_vars_by_type_count(var_type::floating), 2u);
    EXPECT_TRUE(storage.check_column_infos());

    lp_storage resized;
    // Resizing creates columns that still carry the placeholder name, and the column check rejects
    // such a storage until they are filled in.
    resized.resize_col_infos_memory(3);
    EXPECT_EQ(resized.get_col_count(), 3u);
    EXPECT_STREQ(resized.get_var_name(2), "invalid_column_name");
    EXPECT_FALSE(resized.check_column_infos());
}

TEST(lp_storage_columns, add_var_does_not_touch_name_map_or_objective) {
    lp_storage storage;
    EXPECT_EQ(storage.add_var(name_string("x")), 0u);
    // A column added by itself belongs to no block, which is marked by a special block index.
    EXPECT_EQ(storage.get_col_info(0).var_block_index, zb::lp::c_unknown_var_block);
    // The look-up goes through the name map, which add_var leaves empty, so an existing column is
    // not found by name until the map is built.
    EXPECT_EQ(storage.get_var_index_by_full_name(name_string("x")), zb::c_no_index);
    EXPECT_EQ(storage.get_objective_count(), 0u);
    EXPECT_TRUE(storage.set_col_name_by_index(0, name_string("y")));
    EXPECT_STREQ(storage.get_var_name(0), "y");
    EXPECT_FALSE(storage.set_col_name_by_index(1, name_string("z")));
    // Block names and column names are separate: a column called y does not make a block y exist.
    EXPECT_FALSE(storage.exist_block_name(name_string("y")));

    // A name holds at most 250 characters; the rest of the 300 is cut without refusing the column.
    const std::string long_name(300, 'n');
    storage.add_var(name_string(long_name));
    EXPECT_EQ(std::string(storage.get_var_name(1)), long_name.substr(0, 250));
}

TEST(lp_storage_blocks, create_variable_block_names_and_maps_its_columns) {
    zb::testing::log_capture logs;
    // Four existing columns make the block start at index 4, so a mix-up between a position in the
    // block and a column index would show.
    lp_storage storage = make_blank_storage(0, 4);
    // The given bounds -5 and 7 are replaced by 0 and 1 because the type is binary. The integer
    // block further down keeps its own bounds.
    EXPECT_EQ(storage.create_variable_block(name_string("x"), {2, 3}, var_type::binary, -5.0, 7.0), 0);
    ASSERT_EQ(storage.get_col_count(), 10u);
    // The last index runs fastest: position 3 of a 2 by 3 block is [1,0], which is column 4 + 3 =
    // 7.
    const char* names[] = {"x[0,0]", "x[0,1]", "x[0,2]", "x[1,0]", "x[1,1]", "x[1,2]"};
    for (unsigned k = 0; k < 6; ++k) {
        const auto& column = storage.get_col_info(4 + k);
        EXPECT_STREQ(column.name.c_str(), names[k]);
        EXPECT_EQ(column.lower_var_bound, 0.0);
        EXPECT_EQ(column.upper_var_bound, 1.0);
        EXPECT_EQ(column.var_type, var_type::binary);
        EXPECT_EQ(column.var_block_index, 0u);
        // Creating a block also enters its columns in the name map, so no separate build is needed
        // here, unlike after add_var.
        EXPECT_EQ(storage.get_var_index_by_full_name(name_string(names[k])), 4u + k);
    }
    const auto& block = storage.get_var_block_info(0);
    EXPECT_EQ(block.initial_shift, 4u);
    EXPECT_EQ(block.get_item_count(), 6u);
    // The position is counted inside the block: start 4 plus position 5 is column 9.
    EXPECT_EQ(block.get_var_index_by_pos(5), 9u);
    EXPECT_TRUE(storage.exist_block_name(name_string("x")));
    EXPECT_TRUE(logs.entries().empty());

    // A second block of the same name adds nothing and answers the old one.
    EXPECT_EQ(storage.create_variable_block(name_string("x"), {7}, var_type::floating, 0.0, 1.0), 0);
    EXPECT_EQ(storage.get_col_count(), 10u);
    EXPECT_TRUE(logs.contains("Variable block with name <x> already exists! No new variable will be added. Will be "
                              "returned old block."));

    // The refused duplicate took no index, so this block gets 1 and starts at column 10; its
    // element 2 is column 12.
    EXPECT_EQ(storage.create_variable_block(name_string("y"), {3}, var_type::integer, -1.0, 4.0), 1);
    EXPECT_STREQ(storage.get_var_name(12), "y[2]");
    EXPECT_EQ(storage.get_lower_var_bound(12), -1.0);
    EXPECT_EQ(storage.get_upper_var_bound(12), 4.0);
    EXPECT_EQ(storage.get_var_block_by_name(name_string("y")).initial_shift, 10u);
}

TEST(lp_storage_blocks, block_column_names_are_the_element_indexes_cut_to_the_name_capacity) {
    struct block_case {
        const char* label;
        std::string name;
        zb::zb_vector<int> dims;
    };
    // The blocks have 3 * 1 * 12 = 36, 2 * 2 * 2 * 3 = 24 and 2 * 11 = 22 elements. An extent of 1
    // still shows up in the name as an index 0, and 12 or 11 forces the step from one digit to
    // two.
    const block_case cases[] = {
        {"indexes of several digits and an inner extent 1", "y", {3, 1, 12}},
        {"nine dimensions", "z", {2, 1, 2, 1, 1, 2, 1, 1, 3}},
        {"a long block name, the names cut", std::string(244, 'b'), {2, 11}},
    };
    for (const auto& c : cases) {
        lp_storage storage;
        ASSERT_EQ(storage.create_variable_block(name_string(c.name), c.dims, var_type::floating, 0, 1), 0) << c.label;
        const auto& shape = storage.get_var_block_info(0).get_shape();
        // The storage holds nothing but this block, so element k and column k are the same, which
        // the loop relies on.
        ASSERT_EQ(storage.get_col_count(), shape.get_item_count()) << c.label;
        for (zb::u64 k = 0; k < shape.get_item_count(); ++k) {
            // The expected text is built from the shape itself, independently of how the storage
            // put the column name together.
            const std::string expected = (c.name + shape.get_indexes_str(k, ",")).substr(0, 250);
            EXPECT_EQ(std::string(storage.get_var_name(k)), expected) << c.label << " element " << k;
            // Cut names may repeat: the map answers the last column of a name.
            zb::u64 last = k;
            for (zb::u64 j = k + 1; j < shape.get_item_count(); ++j)
                if (std::string(storage.get_var_name(j)) == expected) last = j;
            EXPECT_EQ(storage.get_var_index_by_full_name(name_string(expected)), last) << c.label << " element " << k;
        }
    }
}

TEST(lp_storage_var_map, names_longer_than_the_capacity_are_found_by_their_first_characters) {
    lp_storage storage;
    const std::string long_name(300, 'q');
    storage.add_var(name_string("short"));
    storage.add_var(name_string(long_name));
    // One character shorter than the cut name, so it must remain a separate entry and not match by
    // prefix.
    storage.add_var(name_string(std::string(249, 'q')));
    // The columns came from add_var, so the map has to be built before any look-up by name.
    ASSERT_TRUE(storage.build_var_map());
    EXPECT_EQ(storage.get_var_map().size(), 3u);
    // The key is the cut name of 250 characters, not the 300 that were passed in.
    EXPECT_EQ(storage.get_var_map().at(long_name.substr(0, 250)), 1u);
    // A look-up cuts its text the same way.
    EXPECT_EQ(storage.get_var_index_by_full_name(name_string(long_name)), 1u);
    EXPECT_EQ(storage.get_var_index_by_full_name(name_string(std::string(249, 'q'))), 2u);
    // The text is cut to 250 letters r, which no column has, so cutting must not turn a miss into
    // a hit.
    EXPECT_EQ(storage.get_var_index_by_full_name(name_string(std::string(251, 'r'))), zb::c_no_index);
    EXPECT_EQ(storage.get_var_index_by_full_name(name_string("short")), 0u);
}

TEST(lp_storage_blocks, refused_blocks_add_nothing) {
    struct block_case {
        const char* label;
        const char* name;
        zb::zb_vector<int> dims;
        const char* message;
    };
    // A single zero among the dimensions is enough to refuse the block, since the product of the
    // dimensions would be 0. The message then lists the whole shape.
    const block_case cases[] = {
        {"empty name", "", {2}, "Variable block name or dimension is empty! No new variable will be added."},
        {"empty shape", "b", {}, "Variable block name or dimension is empty! No new variable will be added."},
        {"zero dimension", "b", {2, 0, 3},
         "Variable block dimension has zero! No new variable will be added. Block dimension: { 2 0 3}"},
    };
    for (const auto& c : cases) {
        zb::testing::log_capture logs;
        lp_storage storage;
        // A refusal gives -1, because 0 is the valid index of the first block.
        EXPECT_EQ(storage.create_variable_block(name_string(c.name), c.dims, var_type::floating, 0, 1), -1)
            << c.label;
        EXPECT_EQ(storage.get_col_count(), 0u) << c.label;
        EXPECT_EQ(storage.get_var_block_info_count(), 0u) << c.label;
        EXPECT_TRUE(logs.contains(c.message)) << c.label;
    }

    lp_storage storage;
    // An unknown name returns a placeholder block and not an error. Its item count is 1 although
    // no column stands behind it, so a caller must check the block index before using the count or
    // the start.
    const auto missing = storage.get_var_block_by_name(name_string("nope"));
    EXPECT_EQ(static_cast<long long>(missing.var_block_index), -1);
    EXPECT_STREQ(missing.name.c_str(), "invalid_column_name");
    EXPECT_EQ(missing.initial_shift, 0u);
    EXPECT_EQ(missing.get_item_count(), 1u);
}

TEST(lp_storage_objective, items_are_set_not_added_and_may_grow_the_vector) {
    lp_storage storage = make_blank_storage(0, 5);
    // A zero coefficient is reported as not stored, but the vector has already grown to reach
    // index 4.
    EXPECT_FALSE(storage.add_objective_item(4, 0.0));
    EXPECT_EQ(storage.get_objective_count(), 5u);  // the growth stays
    EXPECT_EQ(storage.calc_non_zero_objective_cell_count(), 0u);
    EXPECT_TRUE(storage.add_objective_item(1, 2.0));
    // The second call replaces 2 with 3; a sum would give 5.
    EXPECT_TRUE(storage.add_objective_item(1, 3.0));
    EXPECT_EQ(storage.get_objective_coef(1), 3.0);
    // Five columns allow indexes 0 to 4, so index 5 is refused although the vector itself could
    // grow.
    EXPECT_FALSE(storage.add_objective_item(5, 1.0));
    EXPECT_EQ(storage.get_objective_coef(9), 0.0);

    lp_storage short_objective = make_blank_storage(0, 5);
    // The vector grows only as far as index 1, so it is shorter than the five columns. Readers
    // have to treat the missing tail as zeros.
    short_objective.add_objective_item(1, 1.0);
    EXPECT_EQ(short_objective.get_objective_coef(3), 0.0);  // past the vector's length
    short_objective.update_objective_size(4);
    short_objective.update_objective_size(2);  // never shrinks
    EXPECT_EQ(short_objective.get_objective_count(), 4u);
}

TEST(lp_storage_objective, clearing_coefficients_keeps_length_offset_and_quadratic_part) {
    lp_storage storage = make_blank_storage(0, 3);
    storage.add_objective_item(0, 2.0);
    storage.add_objective_item(2, -1.0);
    storage.set_objective_offset(4.0);
    storage.set_objective_quad_item(1, 0, 3.0);
    // Sets the linear coefficients to zero in place. The length stays 3, so code that relies on a
    // full vector keeps working, and the offset and the quadratic term are untouched.
    storage.clear_objective_coefficients();
    EXPECT_EQ(storage.get_objective_count(), 3u);
    EXPECT_EQ(storage.calc_non_zero_objective_cell_count(), 0u);
    EXPECT_EQ(storage.get_objective_offset(), 4.0);
    EXPECT_EQ(storage.get_objective_quad_item(1, 0), 3.0);
}

TEST(lp_storage_objective, from_expression_keeps_unmentioned_coefficients) {
    zb::testing::log_capture logs;
    lp_storage storage = make_blank_storage(0, 3);
    // An empty name ends up as the default name target, and the constant 7 of the expression
    // becomes the objective offset.
    EXPECT_TRUE(storage.add_objective_from_expression(
        make_expr(3, ineq_type::objective, -c_infinity, c_infinity, {{0, 1.0}, {2, 2.0}}, 7.0), ""));
    EXPECT_EQ(storage.get_objective_name(), "target");
    EXPECT_EQ(storage.get_objective_offset(), 7.0);
    // Only the term for column 2 is written, so column 0 keeps its 1 from the first call. The
    // offset is replaced even though this expression gives no constant, and falls back to 0. Clear
    // the coefficients first if a completely new objective is wanted.
    EXPECT_TRUE(storage.add_objective_from_expression(
        make_expr(3, ineq_type::objective, -c_infinity, c_infinity, {{2, 5.0}}), "cost"));
    EXPECT_EQ(storage.get_objective_coef(0), 1.0);
    EXPECT_EQ(storage.get_objective_coef(2), 5.0);
    EXPECT_EQ(storage.get_objective_offset(), 0.0);
    EXPECT_EQ(storage.get_objective_name(), "cost");

    // The name is settled before the count check refuses the expression.
    EXPECT_FALSE(storage.add_objective_from_expression(
        make_expr(4, ineq_type::objective, -c_infinity, c_infinity, {{0, 9.0}}), "other"));
    EXPECT_EQ(storage.get_objective_name(), "other");
    EXPECT_EQ(storage.get_objective_coef(0), 1.0);
    EXPECT_TRUE(logs.contains(
        "Add objective from expression: <linear_expression> variable count (4) != storage variable count (3)"));
}

TEST(lp_storage_objective, quadratic_items_use_the_lower_triangle) {
    lp_storage storage = make_blank_storage(0, 3);
    // The pair (2, 1) already lies in the lower triangle. Reading with the indexes in either order
    // reaches the same entry.
    EXPECT_TRUE(storage.set_objective_quad_item(2, 1, 4.0));
    EXPECT_EQ(storage.get_objective_quad_item(1, 2), 4.0);
    EXPECT_EQ(storage.get_objective_quad_item(2, 1), 4.0);
    EXPECT_EQ(storage.get_objective_quad().get(2, 1), 4.0);
    EXPECT_EQ(storage.get_objective_quad().get_rows(), 3u);  // grown as a square
    EXPECT_EQ(storage.get_objective_quad().get_cols(), 3u);
    // The indexes are swapped to (2, 1) before storing, so this overwrites the 4 and the count
    // stays 1. Without the swap there would be two entries for one product.
    EXPECT_TRUE(storage.set_objective_quad_item(1, 2, 6.0));  // replaces
    EXPECT_EQ(storage.get_objective_quad_count(), 1u);
    EXPECT_EQ(storage.get_objective_quad_item(2, 1), 6.0);
    EXPECT_TRUE(storage.is_objective_quadratic());
    // With three columns, index 3 is outside and is refused. A value as small as 1e-17 is refused
    // as zero, as it is for matrix cells.
    EXPECT_FALSE(storage.set_objective_quad_item(3, 0, 1.0));
    EXPECT_FALSE(storage.set_objective_quad_item(0, 0, 1e-17));
    EXPECT_EQ(storage.get_objective_quad_item(0, 3), 0.0);

    // Clearing removes the entries but keeps the 3 by 3 size of the matrix.
    storage.clear_objective_quad();
    EXPECT_FALSE(storage.is_objective_quadratic());
    EXPECT_EQ(storage.get_objective_quad().get_cols(), 3u);

    zb::testing::log_capture logs;
    EXPECT_FALSE(storage.init_objective_quad(0));
    // The size comes from the argument and may exceed the three columns of the storage; only zero
    // is refused here.
    EXPECT_TRUE(storage.init_objective_quad(4));
    EXPECT_EQ(storage.get_objective_quad().get_rows(), 4u);
}

TEST(lp_storage_objective, from_quad_expression) {
    quad_expression q("q", ineq_type::objective);
    q.set_var_count(3);
    q.set_var(0, 1.0);
    q.set_constant(2.0);
    // Given in the upper triangle, so the storage must find it under (2, 0) afterwards.
    q.set_quad_item(0, 2, 3.0);
    q.set_quad_item(1, 1, -1.0);

    lp_storage storage = make_blank_storage(0, 3);
    // An old entry at a position the expression does not mention shows that the quadratic part is
    // replaced as a whole, whereas linear coefficients are merged.
    storage.set_objective_quad_item(0, 0, 9.0);  // replaced by the expression's part
    EXPECT_TRUE(storage.add_objective_from_quad_expression(q, "quad"));
    EXPECT_EQ(storage.get_objective_coef(0), 1.0);
    EXPECT_EQ(storage.get_objective_offset(), 2.0);
    EXPECT_EQ(storage.get_objective_quad_count(), 2u);
    EXPECT_EQ(storage.get_objective_quad_item(2, 0), 3.0);
    EXPECT_EQ(storage.get_objective_quad_item(1, 1), -1.0);
    EXPECT_EQ(storage.get_objective_quad_item(0, 0), 0.0);

    // Without quadratic terms: the linear part stays, the matrix is emptied.
    zb::testing::log_capture logs;
    quad_expression linear_only("l", ineq_type::objective);
    linear_only.set_var_count(3);
    linear_only.set_var(1, 4.0);
    // The result is false although the linear part has been written and the old quadratic entries
    // are gone. A caller must not read false as "nothing changed".
    EXPECT_FALSE(storage.add_objective_from_quad_expression(linear_only, ""));
    EXPECT_EQ(storage.get_objective_coef(1), 4.0);
    EXPECT_EQ(storage.get_objective_quad_count(), 0u);
    EXPECT_EQ(storage.get_objective_quad().get_cols(), 3u);
    EXPECT_TRUE(logs.contains(
        "Sparse matrix of quadratic coefficients of objective function is not square: rows = 3, cols = 3"));

    // A refused linear part stops before the quadratic part.
    quad_expression wrong("w", ineq_type::objective);
    // Two variables against three columns make the linear step fail.
    wrong.set_var_count(2);
    wrong.set_quad_item(0, 0, 1.0);
    EXPECT_FALSE(storage.add_objective_from_quad_expression(wrong, ""));
    EXPECT_TRUE(logs.contains("Addition of objective coef from expression failed"));
}

TEST(lp_storage_summaries, to_string_texts) {
    lp_storage empty;
    // A range of inf to -inf means that no coefficient has been seen yet, and the occupancy of a
    // storage without rows or columns is given as 0.
    EXPECT_STREQ(empty.to_string(),
                 "<>[rows=0; cols=0]; cells=0; non-zero objs=0 {obj_sense=min}; (min_v=inf; max_v=-inf); {common=0; "
                 "occupancy=0}");
    EXPECT_TRUE(empty.is_empty());

    lp_storage storage = make_blank_storage(2, 2);
    storage.set_model_name("m");
    storage.set_maximization(true);
    storage.add_cell(0, 0, 1.0);
    storage.add_cell(1, 1, -2.0);
    storage.add_objective_item(0, 3.0);
    storage.set_var_as_integer(0);
    storage.set_spec_var_type(1, var_type::binary);
    storage.set_row_borders(0, 1.0, 4.0);
    storage.set_objective_quad_item(1, 0, 0.5);
    // The common count is 2 cells + 1 linear + 1 quadratic coefficient = 4. The occupancy covers
    // the matrix only: 2 cells in 2 * 2 places is 0.5.
    EXPECT_STREQ(storage.to_string(),
                 "<m>[rows=2; cols=2]; cells=2; non-zero objs=1 {obj_sense=max}; (min_v=-2.0; max_v=3.0); "
                 "{common=4; occupancy=0.5}");
    // The one bounded column is the binary one with [0, 1]; the integer column keeps the default
    // bounds. Row 0 with [1, 4] supplies the single non-zero border on each side.
    EXPECT_STREQ(storage.to_string_ex(),
                 "<m>[rows=2; cols=2]; cells=2; non-zero objs=1 (quad_obj=1) {obj_sense=max}; (min_v=-2.0; "
                 "max_v=3.0); {common=4; occupancy=0.5; var bounds=1; non-zero LHS=1, non-zero RHS=1} (int vars=1, "
                 "bin vars=1)");
    EXPECT_FALSE(storage.is_empty());
}

TEST(lp_storage_summaries, is_empty_needs_rows_columns_cells_and_objective) {
    lp_storage storage = make_blank_storage(1, 1);
    storage.add_cell(0, 0, 1.0);
    // Rows, columns and a cell are present, but the objective vector still has length 0, and that
    // alone keeps the storage empty.
    EXPECT_TRUE(storage.is_empty());
    storage.update_objective_size(1);  // even a zero coefficient counts
    EXPECT_FALSE(storage.is_empty());
}

TEST(lp_storage_summaries, check_counters_compares_cells_and_objective) {
    lp_storage storage = make_blank_storage(2, 2);
    std::string text;
    // A match leaves the text untouched, so the text is of use only after a false result.
    EXPECT_TRUE(storage.check_counters(0, text));
    EXPECT_EQ(text, "");
    storage.add_cell(0, 0, 1.0);
    storage.add_cell(1, 1, 1.0);
    storage.add_objective_item(0, 1.0);
    // The number to pass in covers matrix cells and objective coefficients together: 2 + 1 = 3.
    EXPECT_TRUE(storage.check_counters(3, text));
    // The difference in the message is the count given minus the count stored: 5 - 3 = 2.
    EXPECT_FALSE(storage.check_counters(5, text));
    EXPECT_EQ(text,
              "wrong number of non-zero cells: read cells from lines(5) != common cell count{ all(3) = mat(2) + "
              "objs(1) } _ Difference = 2.");
}

TEST(lp_storage_lifecycle, reset_keeps_names_sense_and_start_solution) {
    lp_storage storage = make_blank_storage(2, 2);
    storage.set_model_name("m");
    storage.set_file_name("dir/m.lp");
    storage.set_objective_name("obj");
    storage.set_maximization(true);
    storage.set_file_size(77);
    storage.add_cell(0, 1, 2.0);
    storage.add_objective_item(1, 1.0);
    storage.set_objective_offset(3.0);
    storage.set_objective_scale_factor(2.0);
    storage.set_objective_quad_item(1, 1, 1.0);
    // Adds two columns to the two that exist, which is why the start solution below has four
    // values.
    storage.create_variable_block(name_string("x"), {2}, var_type::floating, 0, 1);
    storage.set_input_solutionv(zb::math::vec_t<double>(4, 1.0), 8.0);
    // The lower bound 2 lies above the upper bound 1, so validation marks the input as infeasible.
    storage.set_var_bound_info(0, 2.0, 1.0);
    storage.validate_data();
    // Makes sure the flag is really set, since otherwise the check after the reset would prove
    // nothing.
    ASSERT_TRUE(storage.input_infeasible);

    // Clears the model data but keeps what describes the model as a whole. A start solution from
    // before the reset therefore stays, and it may no longer fit the columns that are loaded next.
    storage.reset_data();
    EXPECT_EQ(storage.get_model_name(), "m");
    EXPECT_EQ(storage.get_file_name(), "dir/m.lp");
    EXPECT_EQ(storage.get_objective_name(), "obj");
    EXPECT_TRUE(storage.get_maximization());
    EXPECT_EQ(storage.get_file_size(), 77u);
    EXPECT_EQ(storage.get_input_solution().x.size(), 4u);
    // The counts are unsigned, so adding them up and comparing with 0 checks all three at once.
    EXPECT_EQ(storage.get_row_count() + storage.get_col_count() + storage.get_cell_count(), 0u);
    EXPECT_EQ(storage.get_var_block_info_count(), 0u);
    EXPECT_TRUE(storage.get_var_map().empty());
    EXPECT_EQ(storage.get_objective_count(), 0u);
    EXPECT_EQ(storage.get_objective_offset(), 0.0);
    EXPECT_EQ(storage.get_objective_scale_factor(), 1.0);
    EXPECT_EQ(storage.get_objective_quad_count(), 0u);
    EXPECT_EQ(storage.get_objective_quad().get_cols(), 4u);  // as validation fitted it
    // The range goes back to an inverted pair of infinities, so the first new coefficient sets
    // both ends.
    EXPECT_EQ(storage.get_variable_min(), c_infinity);
    EXPECT_EQ(storage.get_variable_max(), -c_infinity);
    EXPECT_FALSE(storage.input_infeasible);
}

TEST(lp_storage_lifecycle, copies_are_deep) {
    // No columns at first, so the block x takes columns 0 and 1, and the cell below lies in x[1].
    lp_storage original = make_blank_storage(1, 0);
    original.create_variable_block(name_string("x"), {2}, var_type::floating, 0, 1);
    original.add_cell(0, 1, 5.0);
    lp_storage copy(original);
    // The original is changed in three ways after the copy: a new block, a new cell and a new
    // column name. The checks below look for each of them in the copy.
    original.create_variable_block(name_string("y"), {1}, var_type::floating, 0, 1);
    original.add_cell(0, 0, 1.0);
    original.set_col_name_by_index(0, name_string("renamed"));
    EXPECT_EQ(copy.get_col_count(), 2u);
    EXPECT_EQ(copy.get_cell_count(), 1u);
    EXPECT_STREQ(copy.get_var_name(0), "x[0]");
    EXPECT_EQ(copy.get_var_index_by_full_name(name_string("y[0]")), zb::c_no_index);
    // The name map is copied along with the columns, so look-ups in the copy work without a
    // rebuild.
    EXPECT_EQ(copy.get_var_index_by_full_name(name_string("x[1]")), 1u);
}

TEST(lp_storage_lifecycle, start_solution) {
    lp_storage storage;
    EXPECT_FALSE(storage.get_input_solution().valid);
    zb::lp::lp_solution solution;
    solution.x = zb::math::vec_t<double>(3, 2.0);
    solution.objective_value = 6.0;
    // The flag is copied as given: values and an objective are present, yet the stored solution
    // must stay marked as not valid.
    solution.valid = false;
    storage.set_input_solution(solution);
    EXPECT_EQ(storage.input_solution.size(), 3u);
    EXPECT_EQ(storage.input_objective_value, 6.0);
    EXPECT_FALSE(storage.input_solution_valid);
    // This form takes no flag and marks the solution valid by itself.
    storage.set_input_solutionv(zb::math::vec_t<double>(2, 1.0), 4.0);
    EXPECT_TRUE(storage.get_input_solution().is_valid());
    // Clearing sets the objective to infinity, the mark for a missing value, and not to 0, which
    // would be a real objective.
    storage.clear_input_solution();
    EXPECT_TRUE(storage.input_solution.is_empty());
    EXPECT_EQ(storage.input_objective_value, c_infinity);
    EXPECT_FALSE(storage.input_solution_valid);
}

}  // namespace

// The solvers' view of a storage: a row-less model, or one whose rows have no
// matrix entry at all, gets one more free row; a model whose objective was
// never set (or set for fewer columns) gets zeros; the caller's storage stays
// as it was, and a storage that needs neither is handed back itself.
TEST(lp_storage_for_solver, adds_a_free_row_and_fills_the_objective_only_where_needed) {
    struct case_t {
        const char* name;
        unsigned rows, cols, objective_items;
        bool copied;
        bool cell = true;  // the cell (0, 0) of a storage with rows
    };
    // The flag says whether a changed copy is expected. A storage without columns is handed back
    // as it is even though it has no row either, and rows without entries need the extra row just
    // as a missing row does.
    const case_t cases[] = {
        {"rows and a full objective", 1, 2, 2, false},
        {"no row", 0, 2, 2, true},
        {"no objective", 1, 2, 0, true},
        {"objective shorter than the columns", 1, 3, 1, true},
        {"no row and no objective", 0, 2, 0, true},
        {"no column", 0, 0, 0, false},
        {"rows without a single entry", 2, 2, 2, true, false},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        auto storage = std::make_shared<lp_storage>(make_blank_storage(c.rows, c.cols));
        // Items are set from column 0 upwards, so the vector length equals the number of items and
        // stays short of the columns when fewer are given.
        for (unsigned j = 0; j < c.objective_items; ++j) storage->add_objective_item(j, 1.0 + j);
        // Row i gets the left border 1 + i, a different value for each row, so lost or reordered
        // rows would show up in the view.
        for (unsigned i = 0; i < c.rows; ++i) storage->set_row_borders(i, 1.0 + i, c_infinity);
        if (c.rows > 0 && c.cell) storage->add_cell(0, 0, 2.0);
        const auto view = zb::lp::for_solver(storage);
        // Compares the pointers and not the contents: equal pointers mean that the caller's own
        // storage came back and nothing was copied.
        EXPECT_EQ(view != storage, c.copied);
        EXPECT_EQ(storage->get_row_count(), c.rows);
        EXPECT_EQ(storage->get_objective_count(), c.objective_items);
        // Without columns there is no row or objective to fill in, so the checks below would not
        // apply.
        if (c.cols == 0) continue;
        ASSERT_GE(view->get_row_count(), 1u);
        EXPECT_EQ(view->get_objective_count(), c.cols);
        // Coefficients that were set keep their values 1, 2 and so on, and the rest must be zeros.
        // With one item and three columns that is 1, 0, 0.
        for (unsigned j = 0; j < c.cols; ++j)
            EXPECT_EQ(view->get_objective_coef(j), j < c.objective_items ? 1.0 + j : 0.0);
        EXPECT_FALSE(view->is_empty());
        if (c.rows == 0 || !c.cell) {
            // The rows keep their sides (an empty row `0 >= 1` stays infeasible).
            ASSERT_EQ(view->get_row_count(), c.rows + 1u);
            for (unsigned i = 0; i < c.rows; ++i) EXPECT_EQ(view->get_row_left_border(i), 1.0 + i);
            // The added row comes last, so existing row indexes stay valid, and with both borders
            // infinite it cannot restrict the model.
            EXPECT_EQ(view->get_row_left_border(c.rows), -c_infinity);
            EXPECT_EQ(view->get_row_right_border(c.rows), c_infinity);
        }
    }
}
