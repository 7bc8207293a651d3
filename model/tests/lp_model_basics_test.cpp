// lp_model as a container: construction, copies, clearing, the slack
// columns, the objective and the column and row accessors.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "model/tests/lp_model_fixtures.h"

namespace {

using zb::lp::lp_model;
using zb::lp::var_scope_type;
using zb::testing::inf;

// A 3 x 4 model with cells (0,0)=1, (2,0)=5, (1,3)=-2 and no storage.
lp_model make_matrix_model() {
    lp_model m;
    // EXPECT_TRUE and not ASSERT_TRUE, because a fatal gtest assertion returns without a value and
    // does not compile in a function that returns lp_model. The last argument false keeps the
    // column arrays at four entries, without entries for the slack columns.
    EXPECT_TRUE(m.init_memory(3, 4, false));
    m.load_cell_to_constraint_matrix(0, 0, 1.0);
    m.load_cell_to_constraint_matrix(2, 0, 5.0);
    m.load_cell_to_constraint_matrix(1, 3, -2.0);
    // The loads put cells into the columns only; the row mesh refers to them by position, so it is
    // built once the last cell is in.
    m.rebuild_constraint_matrix_mesh();
    return m;
}

// Pins the state other tests start from: sizes are zero, the sense is minimisation, and an
// infinite objective value stands for "none yet".
TEST(lp_model_basics, default_model_is_empty_and_unsolved) {
    lp_model m;
    EXPECT_TRUE(m.is_empty());
    EXPECT_EQ(m.get_rows(), 0u);
    EXPECT_EQ(m.get_cols(), 0u);
    EXPECT_EQ(m.get_cells(), 0u);
    EXPECT_STREQ(m.get_objective_sense_str(), "min");
    EXPECT_EQ(m.get_result_status(), zb::result_status::unknown);
    EXPECT_EQ(m.get_objective_value(), inf);
    EXPECT_FALSE(m.is_solution_valid());
    EXPECT_EQ(m.get_storage(), nullptr);
    // Without a storage the storage-backed readers give neutral answers.
    EXPECT_EQ(m.get_model_name(), "");
    EXPECT_EQ(m.get_inequality_type(0), zb::lp::ineq_type::unknown);
    EXPECT_EQ(m.get_var_type(0), zb::lp::var_type::floating);
    EXPECT_FALSE(m.is_inverted_objective_function());
    EXPECT_TRUE(m.check_inequality_counters());
}

// Contrasts three readings of the same limits: find_var_scope_type picks one scope from them, the
// is_var_* predicates each test one property and may overlap, and get_var_scope_type returns what
// was stored earlier.
TEST(lp_model_basics, scope_types_and_limit_predicates_follow_the_limits) {
    struct scope_case {
        double lower, upper;
        var_scope_type scope;
        bool free, positive, negative, fixed, boxed;
    };
    // Positive is also the fallback scope: (-inf, 5), (2, inf) and the crossed pair (3, 1) get it,
    // yet is_var_positive holds only for (0, inf). The pair (0, 1e-16) is fixed within a tolerance
    // and still counts as boxed, since both limits are finite. The crossed pair is not boxed
    // although its limits are finite too.
    const scope_case cases[] = {
        {-inf, 5.0, var_scope_type::positive, false, false, false, false, false},
        {-inf, 0.0, var_scope_type::negative, false, false, true, false, false},
        {-inf, inf, var_scope_type::free, true, false, false, false, false},
        {0.0, 1e-16, var_scope_type::fixed, false, false, false, true, true},
        {0.0, 10.0, var_scope_type::boxed, false, false, false, false, true},
        {2.0, inf, var_scope_type::positive, false, false, false, false, false},
        {0.0, inf, var_scope_type::positive, false, true, false, false, false},
        {3.0, 1.0, var_scope_type::positive, false, false, false, false, false},
    };
    lp_model m;
    // One row is enough, as the limits belong to columns; each case gets the column with its own
    // index.
    ASSERT_TRUE(m.init_memory(1, std::size(cases), false));
    for (std::size_t j = 0; j < std::size(cases); ++j) {
        const scope_case& c = cases[j];
        m.set_lower_limit(j, c.lower);
        m.set_upper_limit(j, c.upper);
        SCOPED_TRACE("column " + std::to_string(j));
        EXPECT_EQ(m.find_var_scope_type(j), c.scope);
        EXPECT_EQ(m.is_var_free(j), c.free);
        EXPECT_EQ(m.is_var_positive(j), c.positive);
        EXPECT_EQ(m.is_var_negative(j), c.negative);
        EXPECT_EQ(m.is_var_fixed(j), c.fixed);
        EXPECT_EQ(m.is_var_boxed(j), c.boxed);
        // The stored scope type is not recomputed by the limit setters.
        EXPECT_EQ(m.get_var_scope_type(j), var_scope_type::positive);
    }
    // The count works on the stored scopes, so the columns still count as positive, the scope
    // init_memory gave them, whatever limits were set above.
    EXPECT_EQ(m.calc_var_scope_type_count(var_scope_type::positive), std::size(cases));
}

// Columns are addressed in one index range: 0 to 3 are structural, and cols + i is the slack of
// row i with a single 1 in row i. Index cols + 3 is the first one past the end and must read as
// empty or be refused.
TEST(lp_model_basics, slack_columns_are_unit_columns_after_the_structural_ones) {
    lp_model m = make_matrix_model();
    const std::size_t cols = m.get_cols();
    // Four structural columns plus one slack for each of the three rows.
    EXPECT_EQ(m.get_fucols(), 7u);
    EXPECT_DOUBLE_EQ(m.get_cell_value(2, 0), 5.0);
    EXPECT_DOUBLE_EQ(m.get_cell_value(1, 0), 0.0);
    EXPECT_DOUBLE_EQ(m.get_cell_value(2, cols + 2), 1.0);
    EXPECT_DOUBLE_EQ(m.get_cell_value(1, cols + 2), 0.0);
    EXPECT_DOUBLE_EQ(m.get_cell_value(2, cols + 3), 0.0);

    // Column 0 has cells in rows 0 and 2. A slack column reports one cell although none was loaded
    // for it.
    EXPECT_EQ(m.get_nonzero_cell_count_in_col(0), 2u);
    EXPECT_EQ(m.get_nonzero_cell_count_in_col(cols), 1u);
    EXPECT_EQ(m.get_nonzero_cell_count_in_col(cols + 3), 0u);

    // The same vector is passed to the calls below, so the second read also shows that the cell of
    // the slack column is replaced: two cells remain, not three.
    zb::math::sparse_vector_t<double> sp;
    ASSERT_TRUE(m.get_a_column_sp_data(cols + 2, sp));
    EXPECT_EQ(sp.get_full_size(), 3u);
    ASSERT_EQ(sp.get_cell_count(), 1u);
    EXPECT_EQ(sp.get_cells()[0].idx, 2u);
    EXPECT_DOUBLE_EQ(sp.get_cells()[0].value, 1.0);
    ASSERT_TRUE(m.get_a_column_sp_data(0, sp));
    EXPECT_EQ(sp.get_full_size(), 3u);
    EXPECT_EQ(sp.get_cell_count(), 2u);
    EXPECT_FALSE(m.get_a_column_sp_data(cols + 3, sp));

    // Starts with the wrong length and a value of 9 to show that the call resizes the vector to
    // the row count and writes the zeros too, such as the one in row 1.
    zb::math::vec_t<double> dense(1, 9.0);
    ASSERT_TRUE(m.get_a_column_data(0, dense));
    ASSERT_EQ(dense.size(), 3u);
    EXPECT_DOUBLE_EQ(dense.get(0), 1.0);
    EXPECT_DOUBLE_EQ(dense.get(1), 0.0);
    EXPECT_DOUBLE_EQ(dense.get(2), 5.0);
    // The vector still holds (1, 0, 5) from column 0; the slack of row 1 must overwrite it with
    // the unit vector.
    ASSERT_TRUE(m.get_a_column_data(cols + 1, dense));
    EXPECT_DOUBLE_EQ(dense.get(0), 0.0);
    EXPECT_DOUBLE_EQ(dense.get(1), 1.0);
    // Beyond the slack columns the caller's vector stays as it was.
    EXPECT_FALSE(m.get_a_column_data(cols + 3, dense));
    EXPECT_DOUBLE_EQ(dense.get(1), 1.0);
}

TEST(lp_model_basics, quadratic_items_are_symmetric_and_kept_in_the_lower_triangle) {
    lp_model m = make_matrix_model();
    // Written above the diagonal at (2, 3) but stored at (3, 2), which is why the matrix grows to
    // four rows.
    m.set_objective_quad_item(2, 3, 4.5);
    EXPECT_EQ(m.get_objective_quad().get_rows(), 4u);
    EXPECT_DOUBLE_EQ(m.get_objective_quad().get(3, 2), 4.5);
    EXPECT_DOUBLE_EQ(m.get_objective_quad_item(3, 2), 4.5);
    EXPECT_DOUBLE_EQ(m.get_objective_quad_item(2, 3), 4.5);
    // The mirrored index addresses the same item, so the value is replaced and the count stays at
    // 1.
    m.set_objective_quad_item(3, 2, 1.5);
    EXPECT_EQ(m.get_objective_quad_count(), 1u);
    EXPECT_DOUBLE_EQ(m.get_objective_quad_item(2, 3), 1.5);

    // Columns outside the constraint matrix are ignored; a zero outside the
    // quadratic matrix does not grow it.
    lp_model n = make_matrix_model();
    // The item (1, 0) makes the matrix two rows high. The next one names column 4 of a model whose
    // last column is 3, and the zero at (3, 3) would need four rows; neither changes the size. The
    // reported dimension is 1 while the row count is 2, so the two are not interchangeable.
    n.set_objective_quad_item(1, 0, 2.0);
    n.set_objective_quad_item(4, 0, 2.0);
    n.set_objective_quad_item(3, 3, 0.0);
    EXPECT_EQ(n.get_objective_quad_dim(), 1u);
    EXPECT_EQ(n.get_objective_quad().get_rows(), 2u);
    EXPECT_EQ(n.get_objective_quad_count(), 1u);
    EXPECT_DOUBLE_EQ(n.get_objective_quad_item(3, 3), 0.0);
}

// Inversion negates the linear coefficients, the offset and the quadratic items together and flips
// the sense. Leaving one of them out would change the problem, and the second call could not bring
// back the first state. The scale factor is not touched.
TEST(lp_model_basics, inverting_the_objective_twice_restores_it) {
    zb::testing::log_capture log;
    lp_model m;
    ASSERT_TRUE(m.init_from_storage(zb::testing::make_small_storage(), false));
    // Set as (1, 0) and read below as (0, 1), so the sign change is also seen through the
    // symmetric access.
    m.set_objective_quad_item(1, 0, 3.0);
    m.invert_objective_function();
    EXPECT_TRUE(m.is_inverted_objective_function());
    EXPECT_TRUE(m.get_maximization());
    EXPECT_DOUBLE_EQ(m.get_objective_coef(0), -1.0);
    EXPECT_DOUBLE_EQ(m.get_objective_coef(2), 2.0);
    EXPECT_DOUBLE_EQ(m.get_objective_offset(), -5.0);
    EXPECT_DOUBLE_EQ(m.get_objective_quad_item(0, 1), -3.0);
    EXPECT_DOUBLE_EQ(m.get_objective_scale_factor(), 1.0);
    m.invert_objective_function();
    EXPECT_FALSE(m.is_inverted_objective_function());
    EXPECT_DOUBLE_EQ(m.get_objective_coef(0), 1.0);
    EXPECT_DOUBLE_EQ(m.get_objective_offset(), 5.0);
    EXPECT_DOUBLE_EQ(m.get_objective_quad_item(0, 1), 3.0);
}

// The value is computed from the entries of the solution passed in. The objective value of 0
// stored in those solutions is not what comes back.
TEST(lp_model_basics, objective_value_sums_the_common_prefix_with_offset_and_quadratic_part) {
    zb::testing::log_capture log;
    lp_model m;
    ASSERT_TRUE(m.init_from_storage(zb::testing::make_small_storage(), false));
    // Drops what loading may have logged, so the later check for an empty log covers the two
    // evaluations alone, including the one with the short solution.
    log.log().reset();
    // x0 - 2 x2 + 5 at (4, 7, 1) = 7.
    EXPECT_DOUBLE_EQ(m.calc_objective_value(zb::testing::make_solution({4, 7, 1}, 0, true)), 7.0);
    // A shorter solution only reaches its own entries: 4 + 5.
    EXPECT_DOUBLE_EQ(m.calc_objective_value(zb::testing::make_solution({4}, 0, true)), 9.0);
    EXPECT_TRUE(log.entries().empty());
    // The quadratic part 3 x1 x0 = 84 joins it.
    m.set_objective_quad_item(1, 0, 3.0);
    // The product is counted once, although the item can be read from both sides of the diagonal:
    // 7 + 3 * 7 * 4 = 91.
    EXPECT_DOUBLE_EQ(m.calc_objective_value(zb::testing::make_solution({4, 7, 1}, 0, true)), 91.0);
}

TEST(lp_model_basics, clear_data_keeps_the_matrix_dimensions_only) {
    lp_model m = make_matrix_model();
    // Three row factors and four column factors, set so that clearing has a scaling to remove.
    m.set_scaling(zb::math::vec_t<double>(3, 2.0), zb::math::vec_t<double>(4, 2.0));
    m.clear_data();
    EXPECT_EQ(m.get_rows(), 3u);
    EXPECT_EQ(m.get_cols(), 4u);
    EXPECT_EQ(m.get_cells(), 0u);
    // The model counts as empty although it still has 3 rows and 4 columns: emptiness is not a
    // question of dimensions.
    EXPECT_TRUE(m.is_empty());
    EXPECT_TRUE(m.get_row_scale().is_empty());
    EXPECT_TRUE(m.get_objective_vector().is_empty());
    EXPECT_TRUE(m.get_left_border_values().is_empty());
    EXPECT_EQ(m.get_solution().get_x_size(), 0u);
    EXPECT_DOUBLE_EQ(m.get_cell_value(2, 0), 0.0);
}

// Each array is decided on its own: it is overwritten from the front if it is at least as long as
// the source array, and otherwise left alone. No array is resized, while the matrix and the sense
// are taken over in full.
TEST(lp_model_basics, fill_data_from_overwrites_only_arrays_that_can_hold_the_source) {
    lp_model longer;
    ASSERT_TRUE(longer.init_memory(2, 5, false));
    longer.set_lower_limit(0, -7.0);
    longer.set_left_border(0, 1.0);
    longer.set_maximization(true);

    lp_model target;
    ASSERT_TRUE(target.init_memory(2, 3, false));
    target.set_lower_limit(0, 4.0);
    target.set_objective_coef(2, 8.0);
    // After this call the target has a matrix of five columns but limits for three, so code that
    // follows a fill must not take the array length from get_cols.
    ASSERT_TRUE(target.fill_data_from(longer));
    // Limits of five columns do not fit three: they stay; borders fit.
    EXPECT_DOUBLE_EQ(target.get_lower_limit(0), 4.0);
    EXPECT_EQ(target.get_lower_limits().size(), 3u);
    EXPECT_DOUBLE_EQ(target.get_left_border(0), 1.0);
    EXPECT_TRUE(target.get_maximization());
    EXPECT_EQ(target.get_cols(), 5u);  // the matrix is copied whole

    // The opposite direction: two source limits go into four entries. Entry 1 is overwritten,
    // while entry 3 keeps its 9 and the length stays at 4.
    lp_model shorter;
    ASSERT_TRUE(shorter.init_memory(1, 2, false));
    shorter.set_lower_limit(1, -3.0);
    lp_model wide;
    ASSERT_TRUE(wide.init_memory(1, 4, false));
    wide.set_lower_limit(3, 9.0);
    ASSERT_TRUE(wide.fill_data_from(shorter));
    EXPECT_DOUBLE_EQ(wide.get_lower_limit(1), -3.0);
    EXPECT_DOUBLE_EQ(wide.get_lower_limit(3), 9.0);
    EXPECT_EQ(wide.get_lower_limits().size(), 4u);
}

// Both ways of copying, the constructor and assign_from, must leave the original untouched when a
// limit or border of the copy changes. Only the storage pointer is common to the three models.
TEST(lp_model_basics, copies_share_the_storage_and_own_the_rest) {
    zb::testing::log_capture log;
    lp_model m;
    ASSERT_TRUE(m.init_from_storage(zb::testing::make_small_storage(), false));
    lp_model copy(m);
    lp_model assigned;
    ASSERT_TRUE(assigned.assign_from(m));
    EXPECT_EQ(copy.get_storage(), m.get_storage());
    EXPECT_EQ(assigned.get_storage(), m.get_storage());
    copy.set_upper_limit(0, 1.0);
    assigned.set_right_border(0, 2.0);
    EXPECT_EQ(m.get_upper_limit(0), inf);
    EXPECT_DOUBLE_EQ(m.get_right_border(0), 10.0);
    EXPECT_EQ(assigned.get_cells(), m.get_cells());
}

TEST(lp_model_basics, border_and_objective_counters_skip_zeros_and_open_sides) {
    lp_model m;
    ASSERT_TRUE(m.init_memory(4, 3, false));
    // A side is skipped only when it is open in its own direction: -inf on the left, +inf on the
    // right. The opposite infinity is counted, so each list gives two: {2, inf} here and {-inf, 4}
    // on the right, where 1e-17 passes as zero.
    const double lefts[] = {-inf, 0.0, 2.0, inf};
    const double rights[] = {inf, 1e-17, -inf, 4.0};
    for (std::size_t i = 0; i < 4; ++i) {
        m.set_left_border(i, lefts[i]);
        m.set_right_border(i, rights[i]);
    }
    EXPECT_EQ(m.get_non_zero_inf_left_borders(), 2u);
    EXPECT_EQ(m.get_non_zero_inf_right_borders(), 2u);
    m.set_objective_vector(zb::math::vec_t<double>(3, 0.0));
    // The zero tolerance lies between these two values: 1e-16 is not counted, while -1e-15 is,
    // with its sign ignored.
    m.set_objective_coef(1, 1e-16);
    m.set_objective_coef(2, -1e-15);
    EXPECT_EQ(m.calc_non_zero_objective_cell_count(), 1u);
    m.set_to_zero_objective_vector();
    EXPECT_EQ(m.calc_non_zero_objective_cell_count(), 0u);
    // Zeroing keeps one entry per column; it does not empty the vector.
    EXPECT_EQ(m.get_objective_vector().size(), 3u);
}

TEST(lp_model_basics, indexes_past_the_arrays_read_neutral_values_and_write_nothing) {
    lp_model m;
    ASSERT_TRUE(m.init_memory(2, 3, false));
    // The writes below use the first index past the end as well as distant ones. If one of them
    // grew an array, check_sizes or the reads further down would show it.
    m.set_lower_limit(3, 5.0);
    m.set_upper_limit(30, 5.0);
    m.set_left_border(2, 5.0);
    m.set_right_border(7, 5.0);
    m.set_objective_coef(3, 5.0);
    m.set_solution_x(3, 5.0);
    m.add_solution_x(3, 5.0);
    m.set_var_scope_type(3, var_scope_type::free);
    // Neutral means open for limits and borders and zero for coefficients and solution entries, so
    // a stray index reads as "no restriction".
    EXPECT_EQ(m.get_lower_limit(3), -inf);
    EXPECT_EQ(m.get_upper_limit(3), inf);
    EXPECT_EQ(m.get_left_border(2), -inf);
    EXPECT_EQ(m.get_right_border(2), inf);
    EXPECT_DOUBLE_EQ(m.get_objective_coef(3), 0.0);
    EXPECT_DOUBLE_EQ(m.get_solution_x(3), 0.0);
    EXPECT_FALSE(m.is_var_fixed(3));
    EXPECT_TRUE(m.check_sizes());
    EXPECT_EQ(m.get_solution().get_x_size(), 3u);
}

// Size and validity are separate questions: init_memory already gives the solution its two
// entries, but it is not valid until a result exists.
TEST(lp_model_basics, solution_accessors_work_on_one_entry_per_column) {
    lp_model m;
    ASSERT_TRUE(m.init_memory(1, 2, false));
    EXPECT_TRUE(m.check_solution_size());
    EXPECT_FALSE(m.is_solution_valid());
    m.set_solution_x(1, 2.0);
    m.add_solution_x(1, 3.0);
    EXPECT_DOUBLE_EQ(m.get_solution_x(1), 5.0);
    zb::lp::lp_solution_info info;
    info.result_status = zb::result_status::optimum;
    info.total_iterations = 12;
    m.set_solution_info(info);
    EXPECT_EQ(m.get_result_status(), zb::result_status::optimum);
    // This accessor hands out a reference to the model's own record, so the change is visible
    // through the const getter without another set call.
    m.solution_info().total_iterations = 13;
    EXPECT_EQ(m.get_solution_info().total_iterations, 13u);
    // Resetting returns the objective value to infinity, the same "none yet" state as in a new
    // model.
    m.reset_solution();
    EXPECT_DOUBLE_EQ(m.get_solution_x(1), 0.0);
    EXPECT_EQ(m.get_objective_value(), inf);
}

}  // namespace
