// Scaling of an lp_model, storing solutions in it and verifying them
// against limits, variable types and row borders.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "model/tests/lp_model_fixtures.h"

namespace {

using zb::lp::ineq_type;
using zb::lp::lp_model;
using zb::lp::lp_solution;
using zb::lp::lp_storage;
using zb::testing::inf;
using zb::testing::log_capture;
using zb::testing::make_small_storage;
using zb::testing::make_solution;

// The model shares the storage with the caller, so tests can look at or change it through their
// own pointer after loading. EXPECT is used because a function that returns a value cannot hold a
// fatal gtest assertion.
lp_model load(const std::shared_ptr<lp_storage>& st) {
    lp_model m;
    EXPECT_TRUE(m.init_from_storage(st, false));
    return m;
}

// One row, one column: 8 x0 <= 16, objective 12 x0, x0 in [1, 9].
lp_model make_scaling_model() {
    // With a row factor of 2 and a column factor of 4 these numbers all divide exactly: the cell 8
    // / (2 * 4) = 1, the border 16 / 2 = 8 and the objective 12 / 4 = 3.
    auto st = std::make_shared<lp_storage>();
    st->add_var("x0");
    st->set_var_bound_info(0, 1.0, 9.0);
    st->add_row_info(ineq_type::less_equal, "r0");
    st->set_row_borders(0, -inf, 16.0);
    st->add_cell(0, 0, 8.0);
    st->add_objective_item(0, 12.0);
    return load(st);
}

TEST(lp_model_scaling, divides_cells_borders_and_objective_by_the_factors) {
    log_capture log;
    lp_model m = make_scaling_model();
    // set_scaling only stores the factors, rows first and columns second; the model's numbers
    // change in apply_scaling.
    m.set_scaling(zb::math::vec_t<double>(1, 2.0), zb::math::vec_t<double>(1, 4.0));
    ASSERT_TRUE(m.apply_scaling());
    EXPECT_DOUBLE_EQ(m.get_cell_value(0, 0), 1.0);
    // Dividing must leave an infinite border infinite, or the row would gain a limit it never had.
    EXPECT_EQ(m.get_left_border(0), -inf);
    EXPECT_DOUBLE_EQ(m.get_right_border(0), 8.0);
    EXPECT_DOUBLE_EQ(m.get_objective_coef(0), 3.0);
    // The variable limits keep their values 1 and 9: the column factor 4 is applied to cells and
    // objective but not to them.
    EXPECT_DOUBLE_EQ(m.get_lower_limit(0), 1.0);
    EXPECT_DOUBLE_EQ(m.get_upper_limit(0), 9.0);
    // The row view of the matrix follows the columns.
    zb::math::vec_t<double> row;
    ASSERT_TRUE(m.get_constraint_matrix().get_row_data(0, row));
    EXPECT_DOUBLE_EQ(row.get(0), 1.0);
    EXPECT_TRUE(log.entries().empty());
}

// With no factors at all the refusal is silent, as there is nothing to apply. Factors of the wrong
// length are reported with both sizes, and one wrong vector is enough, whether it is too short or
// too long.
TEST(lp_model_scaling, refuses_missing_or_misfit_factors_without_a_change) {
    struct refusal_case {
        const char* name;
        std::size_t row_factors, col_factors;
        const char* text;  // nullptr: no message
    };
    const refusal_case cases[] = {
        {"no factors", 0, 0, nullptr},
        {"row factors too short", 0, 1,
         "Row or column scale has invalid size (row scale size = 0 (rows = 1); column scale size = 1 (cols = 1))"},
        {"column factors too long", 1, 2,
         "Row or column scale has invalid size (row scale size = 1 (rows = 1); column scale size = 2 (cols = 1))"},
    };
    for (const refusal_case& c : cases) {
        SCOPED_TRACE(c.name);
        log_capture log;
        lp_model m = make_scaling_model();
        m.set_scaling(zb::math::vec_t<double>(c.row_factors, 2.0), zb::math::vec_t<double>(c.col_factors, 4.0));
        EXPECT_FALSE(m.apply_scaling());
        // The model must be untouched after a refusal; a half-applied scaling would leave cells
        // and objective in different units.
        EXPECT_DOUBLE_EQ(m.get_cell_value(0, 0), 8.0);
        EXPECT_DOUBLE_EQ(m.get_objective_coef(0), 12.0);
        if (c.text != nullptr) {
            EXPECT_TRUE(log.contains(c.text));
        } else {
            EXPECT_TRUE(log.entries().empty());
        }
    }
    log_capture log;
    // This model has no factors either, yet it logs a message, so the check for an empty matrix
    // comes before the silent return for missing factors.
    lp_model empty;
    EXPECT_FALSE(empty.apply_scaling());
    EXPECT_TRUE(log.contains("A-matrix is empty (rows = 0; cols = 0)"));
}

TEST(lp_model_scaling, restoring_divides_the_solution_by_the_column_factors) {
    log_capture log;
    auto st = make_small_storage();
    lp_model m = load(st);
    // The three values differ so that each result can be traced to its column: 7 is kept, 2 / 4 =
    // 0.5 and 3 / 4 = 0.75.
    ASSERT_TRUE(m.set_solution(make_solution({7, 2, 3}, 0, true), false));
    zb::math::vec_t<double> col_factors(3, 4.0);
    // The zero factor covers the case where a division would give infinity.
    col_factors.set(0, 0.0);
    m.set_scaling(zb::math::vec_t<double>(2, 1.0), col_factors);
    ASSERT_TRUE(m.restore_solution_after_scaling());
    EXPECT_DOUBLE_EQ(m.get_solution_x(0), 7.0);  // a zero factor keeps x
    EXPECT_DOUBLE_EQ(m.get_solution_x(1), 0.5);
    EXPECT_DOUBLE_EQ(m.get_solution_x(2), 0.75);

    // Two column factors do not fit three columns. The refusal must come before any division,
    // which is why x1 is still 0.5 afterwards and not 0.125.
    m.set_scaling(zb::math::vec_t<double>(2, 1.0), zb::math::vec_t<double>(2, 4.0));
    EXPECT_FALSE(m.restore_solution_after_scaling());
    EXPECT_TRUE(log.contains("Column_scale is invalid after model scaling. Valid cols = 3"));
    EXPECT_DOUBLE_EQ(m.get_solution_x(1), 0.5);

    m.reset_scaling();
    EXPECT_TRUE(m.get_col_scale().is_empty());
    // After the reset the factors are gone, so scaling is refused as it is for a model that never
    // had any.
    EXPECT_FALSE(m.apply_scaling());
}

// There are two ways to store a solution. With recalculation the given objective value and valid
// flag do not matter; without it both have to be usable. The number of values is checked in either
// mode.
TEST(lp_model_solutions, set_solution_needs_one_value_per_column_and_a_usable_solution) {
    struct store_case {
        const char* name;
        lp_solution s;
        bool recalc;
        bool stored;
        double objective_after;  // of the model's solution
        const char* text;        // nullptr: no message
    };
    // Objective x0 - 2 x2 + 5.
    const store_case cases[] = {
        {"recomputed", make_solution({1, 2, 1}, 99, false), true, true, 4.0, nullptr},
        {"usable as given", make_solution({1, 2, 1}, 99, true), false, true, 99.0, nullptr},
        {"no objective value", make_solution({1, 2, 0}, inf, true), false, false, inf,
         "LP solution is invalid: obj_value = +inf; {all X count = 3; non-zero X count = 2}; valid = false"},
        {"wrong size", make_solution({1, 2}, 3, true), false, false, inf, "LP solution X count (2) != model vars (3)"},
        {"wrong size recomputed", make_solution({1, 2, 3, 4}, 3, true), true, false, inf,
         "LP solution X count (4) != model vars (3)"},
    };
    for (const store_case& c : cases) {
        SCOPED_TRACE(c.name);
        log_capture log;
        // Each case starts from a model without a solution, so the infinite objective value
        // expected after a refusal is the initial one.
        lp_model m = load(make_small_storage());
        EXPECT_EQ(m.set_solution(c.s, c.recalc), c.stored);
        EXPECT_EQ(m.is_solution_valid(), c.stored);
        EXPECT_EQ(m.get_objective_value(), c.objective_after);
        if (c.stored) {
            EXPECT_DOUBLE_EQ(m.get_solution_x(1), 2.0);
        }
        if (c.text != nullptr) {
            EXPECT_TRUE(log.contains(c.text));
            EXPECT_EQ(log.log().level_of(c.text), zb::logs::level_type::error);
        }
    }
}

TEST(lp_model_solutions, fill_solution_computes_the_objective_value) {
    log_capture log;
    lp_model m = load(make_small_storage());
    zb::math::vec_t<double> x(3, 1.0);
    // With 1 in each column the objective is 1 - 2 + 5 = 4, and filling also marks the solution as
    // valid.
    ASSERT_TRUE(m.fill_solution(x));
    EXPECT_TRUE(m.is_solution_valid());
    EXPECT_DOUBLE_EQ(m.get_objective_value(), 4.0);
    EXPECT_DOUBLE_EQ(m.calc_own_objective_value(), 4.0);
    EXPECT_FALSE(m.fill_solution(zb::math::vec_t<double>(2, 1.0)));
    EXPECT_TRUE(log.contains("LP solution X count (2) != model vars (3) during filling of solution."));
    // The refused vector must not disturb the solution stored before, so the value 4 is still
    // there.
    EXPECT_DOUBLE_EQ(m.get_objective_value(), 4.0);
}

// The start solution is kept in two places, the model and the storage it was loaded from. Both
// copies are checked, because code that holds only the storage reads the second one.
TEST(lp_model_solutions, start_solution_goes_to_the_model_and_its_storage) {
    log_capture log;
    auto st = make_small_storage();
    lp_model m = load(st);
    ASSERT_TRUE(m.set_input_solution(make_solution({1, 2, 1}, 4, true)));
    EXPECT_TRUE(m.get_input_solution().is_valid());
    EXPECT_TRUE(st->input_solution_valid);
    EXPECT_DOUBLE_EQ(st->input_objective_value, 4.0);
    ASSERT_EQ(st->input_solution.size(), 3u);
    EXPECT_DOUBLE_EQ(st->input_solution.get(1), 2.0);

    // One value does not fit three columns. The earlier start solution stays in the model, as its
    // size of 3 shows.
    EXPECT_FALSE(m.set_input_solution(make_solution({1}, 1, true)));
    EXPECT_TRUE(log.contains("Input LP solution X count (1) != model vars (3)"));
    EXPECT_EQ(m.get_input_solution().get_x_size(), 3u);
}

// A cell contributes its value times the two x values, with no factor of one half on the diagonal
// and no doubling off it: 3 * 2 * 5 = 30 and 3 * 2 * 2 = 12.
TEST(lp_model_solutions, quadratic_part_counts_each_stored_lower_triangle_cell_once) {
    struct quad_case {
        const char* name;
        std::vector<std::pair<std::size_t, std::size_t>> cells;  // (i, j), value 3 each
        double expected;
    };
    // x = (2, 5, -1)
    const quad_case cases[] = {
        {"off-diagonal", {{1, 0}}, 30.0},
        {"off-diagonal given upper", {{0, 1}}, 30.0},
        {"diagonal", {{0, 0}}, 12.0},
        {"both", {{0, 0}, {2, 1}}, -3.0},
        {"none", {}, 0.0},
    };
    for (const quad_case& c : cases) {
        SCOPED_TRACE(c.name);
        log_capture log;
        lp_model m = load(make_small_storage());
        for (const auto& [i, j] : c.cells) m.set_objective_quad_item(i, j, 3.0);
        EXPECT_DOUBLE_EQ(m.calc_objective_quad_part(make_solution({2, 5, -1}, 0, true)), c.expected);
        EXPECT_TRUE(log.entries().empty());
    }
    log_capture log;
    lp_model m = load(make_small_storage());
    m.set_objective_quad_item(0, 0, 3.0);
    // A solution of the wrong size yields 0 with a message. The value alone cannot tell this from
    // an empty quadratic part, so the log is checked as well.
    EXPECT_DOUBLE_EQ(m.calc_objective_quad_part(make_solution({2, 5}, 0, true)), 0.0);
    EXPECT_TRUE(log.contains("LP solution X count (2) != model vars (3) (for quad part of objective function)"));
}

// The small model: c0: x0 + 2 x1 <= 10, c1: x1 + x2 = 3, x0 >= 0,
// x1 integer in [0, 5], x2 binary.
TEST(lp_model_verification, checks_limits_and_rows_and_reports_types_only) {
    // Limits and rows decide the result; a broken integer or binary type is only logged. An entry
    // in texts must appear in the log, and an empty list means that no line may be marked as
    // failed.
    struct verify_case {
        const char* name;
        std::vector<double> x;
        double eps;
        bool ok;
        std::vector<std::string> texts;
    };
    // The value 2.9999995 is 5e-7 away from 3, inside eps for the integer check and for row c1; a
    // negative eps works by its magnitude. In "above upper limit and row" c0 sums to 2 * 6 = 12,
    // above 10, while c1 still holds with 6 - 3 = 3, hence one invalid row. A missed equality row
    // is reported on both sides, though 2 lies only below 3.
    const verify_case cases[] = {
        {"feasible", {0, 2, 1}, 1e-6, true,
         {"solution verify : successful. Variable limits = 3 (columns); equation bounds = 2 (rows)"}},
        {"near integer", {0, 2.9999995, 0}, 1e-6, true, {}},
        {"negative eps", {0, 2.9999995, 0}, -1e-6, true, {}},
        {"fractional integer and binary", {0, 2.5, 0.5}, 1e-6, true,
         {"var   1: x (         2.5 = 2.500000000000) is not integer (integral) variable; eps = 0.000001 \t <--- "
          "failed",
          "var   2: x (         0.5) is not binary (boolean) variable \t <--- failed"}},
        {"below lower limit", {-1, 2, 1}, 1e-6, false,
         {"var   0: lower (           0) <= x (          -1) \t <--- failed",
          "Verification of variable limits failed: invalid vars = 1"}},
        {"above upper limit and row", {0, 6, -3}, 1e-6, false,
         {"var   1: x (           6) <= upper (           5) \t <--- failed",
          "var   2: lower (           0) <= x (          -3) \t <--- failed",
          "Verification of variable limits failed: invalid vars = 2",
          "row   0: left (        -inf) <= row_res (          12) <= right (          10) \t <--- boundaries "
          "violation:  right;\t row_name <c0>",
          "Verification of equation bounds failed: invalid rows = 1"}},
        {"equality missed", {0, 2, 0}, 1e-6, false,
         {"row   1: left (           3) <= row_res (           2) <= right (           3) \t <--- boundaries "
          "violation: left right;\t row_name <c1>"}},
        {"nan value", {std::nan(""), 2, 1}, 1e-6, false,
         {"Verification of variable limits failed: invalid vars = 1"}},
    };
    for (const verify_case& c : cases) {
        SCOPED_TRACE(c.name);
        log_capture log;
        lp_model m = load(make_small_storage());
        zb::math::vec_t<double> x(c.x.size(), 0.0);
        for (std::size_t j = 0; j < c.x.size(); ++j) x.set(j, c.x[j]);
        // Filling accepts values outside the limits and even one that is not a number. Judging
        // them is left to the verification, which has to count a comparison with such a value as
        // failed.
        ASSERT_TRUE(m.fill_solution(x));
        EXPECT_EQ(m.solution_verification(false, c.eps), c.ok);
        for (const std::string& text : c.texts) EXPECT_TRUE(log.contains(text)) << text;
        // The line about success must be there exactly when the result is true, also when type
        // messages were logged before it.
        EXPECT_EQ(log.contains_part("solution verify : successful."), c.ok);
        if (c.texts.empty()) {
            EXPECT_FALSE(log.contains_part("<--- failed"));
        }
    }
}

// A semi-continuous column z in [2, 5] and a semi-integer column w in
// [3, 6], with the row z + w >= 0: each takes 0 or a value within its limits
// (w an integer one).
TEST(lp_model_verification, semi_columns_take_zero_or_a_value_within_their_limits) {
    struct semi_case {
        const char* name;
        double z, w;
        bool ok;
        const char* text;
    };
    // Zero is tested with the same eps as the limits, so 1e-7 passes as zero. The value 1 lies
    // between zero and the lower limit 2 and fails. For the semi-integer column 3.5 is inside [3,
    // 6], so only its type is reported and the result stays true.
    const semi_case cases[] = {
        {"both zero", 0, 0, true, nullptr},
        {"near zero", 1e-7, -1e-7, true, nullptr},
        {"within the limits", 2.5, 4, true, nullptr},
        {"at the limits", 5, 3, true, nullptr},
        {"between zero and the lower limit", 1, 0, false,
         "var   0: lower (           2) <= x (           1) \t <--- failed"},
        {"above the upper limit", 0, 7, false, "var   1: x (           7) <= upper (           6) \t <--- failed"},
        {"below zero", -1, 0, false, "var   0: lower (           2) <= x (          -1) \t <--- failed"},
        {"fractional semi-integer", 0, 3.5, true,
         "var   1: x (         3.5 = 3.500000000000) is not integer (integral) variable; eps = 0.000001 \t <--- "
         "failed"},
    };
    for (const semi_case& c : cases) {
        SCOPED_TRACE(c.name);
        auto st = std::make_shared<lp_storage>();
        st->add_var("z");
        st->add_var("w");
        st->set_var_bound_info(0, 2.0, 5.0);
        st->set_var_bound_info(1, 3.0, 6.0);
        st->set_var_as_semi(0);
        st->set_var_as_semi_int(1);
        // This row is broken only in "below zero", where the sum is -1. In the other cases the
        // result rests on the columns alone.
        st->add_row_info(ineq_type::greater_equal, "r0");
        st->set_row_borders(0, 0.0, inf);
        st->add_cell(0, 0, 1.0);
        st->add_cell(0, 1, 1.0);
        st->add_objective_item(0, 1.0);
        log_capture log;
        lp_model m = load(st);
        zb::math::vec_t<double> x(2, 0.0);
        x.set(0, c.z);
        x.set(1, c.w);
        ASSERT_TRUE(m.fill_solution(x));
        EXPECT_EQ(m.solution_verification(false, 1e-6), c.ok);
        if (c.text != nullptr) {
            EXPECT_TRUE(log.contains(c.text)) << c.text;
        }
    }
}

// With crossed limits no value can satisfy both sides. The two sides are checked and logged
// separately, but the column is counted once among the invalid ones.
TEST(lp_model_verification, column_with_crossed_limits_fails_both_sides_once) {
    log_capture log;
    lp_model m = load(make_small_storage());
    m.set_lower_limit(0, 5.0);
    m.set_upper_limit(0, 1.0);
    ASSERT_TRUE(m.fill_solution(zb::math::vec_t<double>(3, 1.0)));
    // x1 + x2 = 2 also misses row c1.
    EXPECT_FALSE(m.solution_verification(false, 1e-6));
    // The value 1 is below the lower limit 5 but equal to the upper limit 1, so only the lower
    // side is logged at first.
    EXPECT_TRUE(log.contains("var   0: lower (           5) <= x (           1) \t <--- failed"));
    EXPECT_TRUE(log.contains("var   0: x (           1) <= upper (           1) \t <--- failed") == false);
    m.set_upper_limit(0, 0.5);
    // The lower-side message is the same in both runs. Clearing the log makes sure that the next
    // check sees the one from the second run.
    log.log().reset();
    EXPECT_FALSE(m.solution_verification(false, 1e-6));
    EXPECT_TRUE(log.contains("var   0: lower (           5) <= x (           1) \t <--- failed"));
    EXPECT_TRUE(log.contains("var   0: x (           1) <= upper (         0.5) \t <--- failed"));
    EXPECT_TRUE(log.contains("Verification of variable limits failed: invalid vars = 1"));
}

// Two free columns: r0: y0 <= 10 (less_equal), r1: y1 = 3 (equality),
// r2: y0 + y1 of kind objective.
std::shared_ptr<lp_storage> make_tolerance_storage() {
    auto st = std::make_shared<lp_storage>();
    st->set_model_name("tolerance");
    st->add_var("y0");
    st->add_var("y1");
    // Free columns have no limits that could fail, so the row tolerances alone decide the results
    // of the tests built on this storage.
    st->set_var_as_free(0);
    st->set_var_as_free(1);
    st->add_row_info(ineq_type::less_equal, "r0");
    st->set_row_borders(0, -inf, 10.0);
    st->add_row_info(ineq_type::equality, "r1");
    st->set_row_borders(1, 3.0, 3.0);
    st->add_cell(0, 0, 1.0);
    st->add_cell(1, 1, 1.0);
    st->add_objective_item(0, 1.0);
    return st;
}

TEST(lp_model_verification, inequality_rows_get_a_tolerance_relative_to_the_objective_value) {
    struct tolerance_case {
        const char* name;
        double y0, y1, objective;
        bool ok;
    };
    // eps 1e-6: inequality rows pass within eps * 0.01 * max(1, |objective|)
    // (1e-5 for an objective of 1000, 1e-8 for one of 1 or less, 0 too),
    // equality rows within eps.
    const tolerance_case cases[] = {
        {"inequality inside the relative tolerance", 10 + 9e-6, 3, 1000, true},
        {"inequality beyond it", 10 + 2e-5, 3, 1000, false},
        {"inequality with a zero objective", 10 + 9e-6, 3, 0, false},
        {"inequality within eps / 100 for a zero objective", 10 + 9e-9, 3, 0, true},
        // An optimum of 0 reached with round-off: the row's own round-off
        // passes, as it does at 0.
        {"inequality within eps / 100 for an objective of 7e-15", 10 + 9e-9, 3, 7e-15, true},
        {"inequality within eps / 100 for an objective of -0.5", 10 + 9e-9, 3, -0.5, true},
        {"inequality beyond eps / 100 for an objective of 0.5", 10 + 2e-8, 3, 0.5, false},
        {"equality within eps", 10, 3 + 9e-7, 1000, true},
        {"equality beyond eps", 10, 3 + 2e-6, 1000, false},
    };
    for (const tolerance_case& c : cases) {
        SCOPED_TRACE(c.name);
        log_capture log;
        lp_model m = load(make_tolerance_storage());
        lp_solution s = make_solution({c.y0, c.y1}, c.objective, true);
        // The objective value is stored as given, not recomputed. This lets a case combine y0 near
        // 10 with an objective of 1000 or 0, so the tolerance varies while the row stays the same.
        ASSERT_TRUE(m.set_solution(s, false));
        EXPECT_EQ(m.solution_verification(false, 1e-6), c.ok);
    }
}

TEST(lp_model_verification, row_sums_add_their_terms_by_rising_column) {
    // e: 1e16 x0 + x1 - 1e16 x2 = b at x = (1, 1, 1), the cells stored in
    // another order. By rising column 1e16 + 1 rounds back to 1e16, so the
    // row sums to 0, not 1.
    struct sum_case {
        const char* name;
        double border;
        bool ok;
    };
    // Doubles near 1e16 are 2 apart, so 1e16 + 1 falls back to 1e16 and the rising order ends at
    // 0. In the order the cells are stored, -1e16 + 1e16 + 1 would give 1 and swap the two
    // expected results.
    const sum_case cases[] = {
        {"border at the rounded sum", 0.0, true},
        {"border at the exact sum", 1.0, false},
    };
    for (const sum_case& c : cases) {
        SCOPED_TRACE(c.name);
        log_capture log;
        auto st = std::make_shared<lp_storage>();
        for (const char* name : {"x0", "x1", "x2"}) st->add_var(name);
        st->add_row_info(ineq_type::equality, "e");
        st->set_row_borders(0, c.border, c.border);
        st->add_cell(0, 2, -1e16);
        st->add_cell(0, 0, 1e16);
        st->add_cell(0, 1, 1.0);
        st->add_objective_item(0, 1.0);
        lp_model m = load(st);
        ASSERT_TRUE(m.set_solution(make_solution({1, 1, 1}, 1, true), false));
        EXPECT_EQ(m.solution_verification(false, 1e-6), c.ok);
        // The row sum is printed only for a failed row. It shows up with the border 1, and its
        // value 0 confirms the order of the additions.
        EXPECT_EQ(log.contains_part("row_res (           0)"), !c.ok);
    }
}

// One row x of the given kind and borders: a ranged equality row (an MPS
// range on an E row) holds on its whole range, an infinite side is never
// violated, and a row without a kind (as read back from LINH's model, whose
// free rows have no kind) is checked by its borders.
TEST(lp_model_verification, rows_hold_between_their_borders_and_infinite_sides_never_fail) {
    struct row_case {
        const char* name;
        ineq_type kind;
        double left, right, x;
        bool ok;
    };
    // In an MPS file an E row with right-hand side 4 and range 3 covers [4, 7], and one with range
    // -3 covers [1, 4]. The case "E row at +inf" marks the edge of the rule for infinite sides: a
    // left border of +inf is not an open side, so 5 fails there.
    const row_case cases[] = {
        {"ranged E row at its rhs", ineq_type::equality, 4, 7, 4, true},
        {"ranged E row inside", ineq_type::equality, 4, 7, 5.5, true},
        {"ranged E row at rhs + R", ineq_type::equality, 4, 7, 7, true},
        {"ranged E row below", ineq_type::equality, 4, 7, 3.9, false},
        {"ranged E row above", ineq_type::equality, 4, 7, 7.1, false},
        {"negative range", ineq_type::equality, 1, 4, 1, true},
        {"E row missed", ineq_type::equality, 4, 4, 5, false},
        {"E row at +inf", ineq_type::equality, inf, inf, 5, false},
        {"L row with right +inf", ineq_type::less_equal, -inf, inf, 24, true},
        {"G row with left -inf", ineq_type::greater_equal, -inf, inf, -24, true},
        {"free row without kind", ineq_type::unknown, -inf, inf, 24, true},
        {"row without kind inside", ineq_type::unknown, 1, 5, 3, true},
        {"row without kind beyond", ineq_type::unknown, 1, 5, 6, false},
    };
    for (const row_case& c : cases) {
        SCOPED_TRACE(c.name);
        log_capture log;
        auto st = std::make_shared<lp_storage>();
        st->add_var("x");
        st->set_var_as_free(0);
        st->add_row_info(c.kind, "r");
        st->set_row_borders(0, c.left, c.right);
        st->add_cell(0, 0, 1.0);
        st->add_objective_item(0, 1.0);
        lp_model m = load(st);
        // The smallest miss in the table is 0.1, far beyond the tolerances used for inequality and
        // equality rows, so the given objective value of 0 has no influence on the results.
        ASSERT_TRUE(m.set_solution(make_solution({c.x}, 0, true), false));
        EXPECT_EQ(m.solution_verification(false, 1e-6), c.ok);
        EXPECT_EQ(log.contains_part("boundaries violation"), !c.ok);
    }
}

TEST(lp_model_verification, rows_of_objective_kind_fail_on_both_sides) {
    log_capture log;
    auto st = make_tolerance_storage();
    // The third row is added here on top of the two from make_tolerance_storage and gets no
    // borders. It is reported as violated on both sides although 1 lies between -inf and inf: for
    // this kind of row the failure does not depend on the sum.
    st->add_row_info(ineq_type::objective, "obj_row");
    st->add_cell(2, 0, 1.0);
    lp_model m = load(st);
    // The point keeps r0 (1 <= 10) and r1 (3 = 3), so the single invalid row counted below is the
    // added one.
    ASSERT_TRUE(m.set_solution(make_solution({1, 3}, 1, true), false));
    EXPECT_FALSE(m.solution_verification(false, 1e-6));
    EXPECT_TRUE(log.contains("row   2: left (        -inf) <= row_res (           1) <= right (         inf) \t <--- "
                             "boundaries violation: left right;\t row_name <obj_row>"));
    EXPECT_TRUE(log.contains("Verification of equation bounds failed: invalid rows = 1"));
}

TEST(lp_model_verification, refuses_without_storage_or_usable_solution) {
    struct refusal_case {
        const char* name;
        bool with_storage;
        lp_solution s;
        const char* text;
    };
    const refusal_case cases[] = {
        {"no storage", false, make_solution({1, 2, 1}, 4, true), "LP storage for solution verification is null."},
        {"not valid", true, make_solution({1, 2, 1}, 4, false),
         "LP solution is invalid during verification. Model name = <small>; objective value = +inf"},
    };
    for (const refusal_case& c : cases) {
        SCOPED_TRACE(c.name);
        log_capture log;
        lp_model m;
        if (c.with_storage) {
            m = load(make_small_storage());
            // A solution that was never stored as valid.
            m.set_solution(c.s, false);
        } else {
            // The model has the shape of the small one but no storage. Its solution is stored and
            // valid, so only the missing storage can cause the refusal.
            ASSERT_TRUE(m.init_memory(2, 3, false));
            ASSERT_TRUE(m.set_solution(c.s, false));
        }
        EXPECT_FALSE(m.solution_verification(true));
        EXPECT_TRUE(log.contains(c.text));
        EXPECT_EQ(log.log().level_of(c.text), zb::logs::level_type::warning);
    }
}

// Rows c0: x0 + 2 x1 <= 10, c1: x1 + x2 = 2 and r2: 0.1 x0 + 0.2 x1 + 0.3 x2
// = s, where s is that sum at x = 1 added by rising column (one bit above
// 0.6; added the other way round it is 0.6), the cells added column by
// column, the order of the matrix's own cells.
std::shared_ptr<lp_storage> make_column_ordered_storage() {
    auto st = std::make_shared<lp_storage>();
    for (const char* name : {"x0", "x1", "x2"}) st->add_var(name);
    st->set_var_bound_info(1, 0.0, 5.0);
    st->add_row_info(ineq_type::less_equal, "c0");
    st->set_row_borders(0, -inf, 10.0);
    st->add_row_info(ineq_type::equality, "c1");
    st->set_row_borders(1, 2.0, 2.0);
    // The additions are written out from 0.0 in rising column order, to get the same rounding as
    // the check. A literal 0.6 would differ in the last bit and break the case with eps 0.
    const double sum = ((0.0 + 0.1) + 0.2) + 0.3;
    st->add_row_info(ineq_type::equality, "r2");
    st->set_row_borders(2, sum, sum);
    // The cells run through column 0, then 1, then 2, with rising rows inside a column. This order
    // is what allows the release; the refusal test below stores the same seven cells by rows and
    // is turned down.
    st->add_cell(0, 0, 1.0);
    st->add_cell(2, 0, 0.1);
    st->add_cell(0, 1, 2.0);
    st->add_cell(1, 1, 1.0);
    st->add_cell(2, 1, 0.2);
    st->add_cell(1, 2, 1.0);
    st->add_cell(2, 2, 0.3);
    st->add_objective_item(0, 1.0);
    return st;
}

// A released matrix keeps the model's shape, and the check reads the
// storage's cells: every point passes or fails, with the same messages, as
// with the matrix (with eps 0 the equality r2 holds only for the sum added
// by rising column).
TEST(lp_model_release, check_of_a_released_matrix_reads_the_storage_cells_to_the_same_sums) {
    struct point_case {
        const char* name;
        std::vector<double> x;
        double eps;
        bool ok;
    };
    // At (1, 1, 1) the rows give 3 <= 10, 1 + 1 = 2 and the stored sum. The point (9, 1, 1) breaks
    // c0 with 9 + 2 = 11 and also r2, while c1 still holds. The last point exceeds the upper limit
    // 5 of x1 and misses all three rows.
    const point_case cases[] = {
        {"feasible", {1, 1, 1}, 1e-6, true},
        {"feasible at the exact sum", {1, 1, 1}, 0.0, true},
        {"row c0 broken", {9, 1, 1}, 1e-6, false},
        {"limit and rows broken", {0, 6, -3}, 1e-6, false},
    };
    for (const point_case& c : cases) {
        SCOPED_TRACE(c.name);
        zb::math::vec_t<double> x(c.x.size(), 0.0);
        for (std::size_t j = 0; j < c.x.size(); ++j) x.set(j, c.x[j]);
        std::string texts[2];
        bool results[2] = {};
        // Pass 0 checks with the matrix and pass 1 after its release. Each pass builds its own
        // model and log, so the two sets of messages can be compared without remains of the other.
        for (int released = 0; released < 2; ++released) {
            log_capture log;
            lp_model m = load(make_column_ordered_storage());
            if (released == 1) {
                ASSERT_TRUE(m.release_constraint_matrix());
                EXPECT_TRUE(m.is_constraint_matrix_released());
                // The shape and the number of cells must still be answered after the release; only
                // access to the matrix itself throws.
                EXPECT_EQ(m.get_rows(), 3u);
                EXPECT_EQ(m.get_cols(), 3u);
                EXPECT_EQ(m.get_cells(), 7u);
                EXPECT_FALSE(m.is_empty());
                EXPECT_THROW(static_cast<void>(m.get_constraint_matrix()), zb::lp::released_matrix_error);
            }
            // The solution is filled after the release, which shows that storing it and computing
            // its objective value work without the matrix.
            ASSERT_TRUE(m.fill_solution(x));
            results[released] = m.solution_verification(false, c.eps);
            // The messages are joined in the order they were logged, so a missing, additional or
            // reordered one makes the two texts differ.
            for (const auto& entry : log.entries()) texts[released] += entry.text + "\n";
        }
        EXPECT_EQ(results[0], c.ok);
        EXPECT_EQ(results[1], c.ok);
        EXPECT_EQ(texts[1], texts[0]);
    }
}

// The storage's cells must be the matrix's, in its order; otherwise the
// matrix stays, and a released one refuses edits and scaling.
TEST(lp_model_release, matrix_stays_unless_the_storage_cells_are_its_own_in_order) {
    // A change gets both the storage and the loaded model, because a mismatch can arise on either
    // side and also by reloading one from the other.
    struct refusal_case {
        const char* name;
        std::function<void(lp_storage&, lp_model&)> change;
    };
    const refusal_case cases[] = {
        {"cells by rows",
         [](lp_storage& st, lp_model& m) {
             // The same seven cells are stored again row by row and then reloaded. The values are
             // equal to the matrix's, so the order alone makes the release fail.
             st.cells.clear();
             for (auto [i, j, v] :
                  {std::tuple{0u, 0u, 1.0}, std::tuple{0u, 1u, 2.0}, std::tuple{1u, 1u, 1.0}, std::tuple{1u, 2u, 1.0},
                   std::tuple{2u, 0u, 0.1}, std::tuple{2u, 1u, 0.2}, std::tuple{2u, 2u, 0.3}})
                 st.add_cell(i, j, v);
             ASSERT_TRUE(m.load_data_from_storage(false));
         }},
        {"a duplicate cell",
         [](lp_storage& st, lp_model& m) {
             // The place (2, 2) now has two storage cells, 0.3 and 0.4. The release has to refuse
             // even though the model was just reloaded from this very list.
             st.add_cell(2, 2, 0.4);
             ASSERT_TRUE(m.load_data_from_storage(false));
         }},
        {"a matrix scaled after loading",
         [](lp_storage&, lp_model& m) {
             // The row factors of 2 halve the cells of the matrix while the storage keeps the
             // unscaled ones. After a release the check would work with the wrong values.
             m.set_scaling(zb::math::vec_t<double>(3, 2.0), zb::math::vec_t<double>(3, 1.0));
             ASSERT_TRUE(m.apply_scaling());
         }},
        {"a cell added to the storage after loading", [](lp_storage& st, lp_model&) { st.add_cell(0, 2, 1.0); }},
    };
    for (const refusal_case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto st = make_column_ordered_storage();
        lp_model m = load(st);
        c.change(*st, m);
        // The count is taken after the change, so the check below compares with the matrix as the
        // case left it.
        const std::size_t cells = m.get_cells();
        EXPECT_FALSE(m.release_constraint_matrix());
        EXPECT_FALSE(m.is_constraint_matrix_released());
        // The matrix can still be read without an exception, and it has lost no cells in the
        // refused attempt.
        EXPECT_EQ(m.get_constraint_matrix().get_cell_count(), cells);
    }
    log_capture log;
    lp_model m = load(make_column_ordered_storage());
    ASSERT_TRUE(m.release_constraint_matrix());
    zb::math::sparse_vector_t<double> line;
    // The length 3 fits a row as well as a column of this 3 by 3 model, so both calls are refused
    // because of the release and not because of the size.
    line.set_full_size(3);
    line.set_cell(0, 1.0, true);
    EXPECT_FALSE(m.add_row_to_constraint_matrix(line, 0.0, 1.0));
    EXPECT_FALSE(m.add_column_to_constraint_matrix(line, 0.0, 1.0));
    // The factors fit the model too. Scaling cannot go ahead because the cells are gone from the
    // model, and dividing only borders and objective would put them at odds with the storage's
    // cells.
    m.set_scaling(zb::math::vec_t<double>(3, 2.0), zb::math::vec_t<double>(3, 1.0));
    EXPECT_FALSE(m.apply_scaling());
    EXPECT_EQ(m.get_rows(), 3u);
    EXPECT_EQ(m.get_cols(), 3u);
    // The border is still 10 and not 10 / 2 = 5, so the refused scaling changed nothing on the
    // way.
    EXPECT_EQ(m.get_right_border(0), 10.0);
    zb::math::vec_t<double> column;
    // Reading a single cell or column throws, as access to the whole matrix does; a returned zero
    // could be mistaken for a real coefficient.
    EXPECT_THROW(static_cast<void>(m.get_cell_value(0, 0)), zb::lp::released_matrix_error);
    EXPECT_THROW(static_cast<void>(m.get_a_column_data(0, column)), zb::lp::released_matrix_error);
}

}  // namespace
