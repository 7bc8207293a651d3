// check_point: a solver's answer against bounds, rows, integrality and
// semi-continuity, each judged by its difference; and the readers of a
// released constraint matrix.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "model/tests/lp_model_fixtures.h"

namespace {

using zb::lp::ineq_type;
using zb::lp::lp_model;
using zb::lp::lp_storage;
using zb::lp::point_check_result;
using zb::lp::point_demands;
using zb::lp::point_fault;
using zb::lp::released_matrix_error;
using zb::lp::var_type;
using zb::testing::inf;

// Columns n integer [0.3, 7.9], b binary, s semi-continuous [2, 10], t
// semi-integer [2, 10], y [0, 5]; rows r0: n + y <= 6, r1: s + t + y >= 1,
// r2: b + y = 1.5. The cells go in column by column, so the matrix can be
// released.
std::shared_ptr<lp_storage> make_mixed_storage() {
    auto st = std::make_shared<lp_storage>();
    for (const char* name : {"n", "b", "s", "t", "y"}) st->add_var(name);
    st->set_var_bound_info(0, 0.3, 7.9);
    st->set_var_as_integer(0);
    st->set_spec_var_type(1, var_type::binary);
    st->set_var_bound_info(2, 2.0, 10.0);
    st->set_var_as_semi(2);
    st->set_var_bound_info(3, 2.0, 10.0);
    st->set_var_as_semi_int(3);
    st->set_var_bound_info(4, 0.0, 5.0);
    st->add_row_info(ineq_type::less_equal, "r0");
    st->set_row_borders(0, -inf, 6.0);
    st->add_row_info(ineq_type::greater_equal, "r1");
    st->set_row_borders(1, 1.0, inf);
    st->add_row_info(ineq_type::equality, "r2");
    st->set_row_borders(2, 1.5, 1.5);
    st->add_cell(0, 0, 1.0);
    st->add_cell(2, 1, 1.0);
    st->add_cell(1, 2, 1.0);
    st->add_cell(1, 3, 1.0);
    st->add_cell(0, 4, 1.0);
    st->add_cell(1, 4, 1.0);
    st->add_cell(2, 4, 1.0);
    st->add_objective_item(0, 1.0);
    return st;
}

zb::math::vec_t<double> as_vec(const std::vector<double>& values) {
    zb::math::vec_t<double> x(values.size(), 0.0);
    for (std::size_t j = 0; j < values.size(); ++j) x.set(j, values[j]);
    return x;
}

TEST(lp_model_point_check, names_the_worst_fault_of_a_point_by_its_difference) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    struct point_case {
        const char* name;
        std::vector<double> x;
        point_demands demands;
        point_fault fault;
        bool row;
        std::size_t index;
        double excess;
        std::size_t faults;
        const char* text;
    };
    const point_case cases[] = {
        {"feasible", {1, 1, 2.5, 0, 0.5}, point_demands::mip, point_fault::none, false, 0, 0, 0, ""},
        {"integer within the tolerance",
         {1 + 5e-7, 1, 2.5, 0, 0.5},
         point_demands::mip,
         point_fault::none,
         false,
         0,
         0,
         0,
         ""},
        {"semi-continuous near 0", {1, 1, 2.5, 1e-7, 0.5}, point_demands::mip, point_fault::none, false, 0, 0, 0, ""},
        {"integer at its fractional lower bound",
         {0.3, 1, 2.5, 0, 0.5},
         point_demands::mip,
         point_fault::integrality,
         false,
         0,
         0.3,
         1,
         "column <n> (0) = 0.3 is not integral"},
        {"integer below its bound",
         {0.2, 1, 2.5, 0, 0.5},
         point_demands::mip,
         point_fault::lower_limit,
         false,
         0,
         0.1,
         1,
         "below its lower bound 0.3"},
        // The rows are judged with b at its nearest integer, 1: a row breaks there too.
        {"binary at one half",
         {1, 0.5, 2.5, 0, 1.0},
         point_demands::mip,
         point_fault::integrality,
         false,
         1,
         0.5,
         2,
         "column <b> (1)"},
        {"semi-continuous between 0 and its lower limit",
         {1, 1, 1.5, 0, 0.5},
         point_demands::mip,
         point_fault::semi_continuity,
         false,
         2,
         0.5,
         1,
         "neither 0 nor within its limits [2, 10]"},
        {"semi-integer fractional within its limits",
         {1, 1, 2.5, 2.5, 0.5},
         point_demands::mip,
         point_fault::integrality,
         false,
         3,
         0.5,
         1,
         "column <t> (3)"},
        {"semi-integer above its upper limit",
         {1, 1, 2.5, 11, 0.5},
         point_demands::mip,
         point_fault::semi_continuity,
         false,
         3,
         1.0,
         1,
         "column <t> (3) = 11"},
        {"bound and two rows: the largest difference",
         {1, 1, 2.5, 0, 5.5},
         point_demands::mip,
         point_fault::right_border,
         true,
         2,
         5.0,
         3,
         "row <r2> (2) has the activity 6.5, above its right side 1.5"},
        {"row r0 above its right side",
         {6, 1, 2.5, 0, 0.5},
         point_demands::mip,
         point_fault::right_border,
         true,
         0,
         0.5,
         1,
         "row <r0> (0)"},
        {"row r1 below its left side",
         {1, 1, 0, 0, 0.5},
         point_demands::mip,
         point_fault::left_border,
         true,
         1,
         0.5,
         1,
         "below its left side 1"},
        {"equality just beyond the tolerance",
         {1, 1, 2.5, 0, 0.500002},
         point_demands::mip,
         point_fault::right_border,
         true,
         2,
         2e-6,
         1,
         "row <r2> (2)"},
        {"a value that is no number",
         {1, 1, 2.5, 0, nan},
         point_demands::mip,
         point_fault::not_finite,
         false,
         4,
         inf,
         1,
         "column <y> (4)"},
        {"relaxation: integrality and semi-continuity ignored",
         {0.3, 0.5, 1.5, 2.5, 1.0},
         point_demands::relaxation,
         point_fault::none,
         false,
         0,
         0,
         0,
         ""},
        {"relaxation: a semi column below 0",
         {1, 1, -0.5, 2, 0.5},
         point_demands::relaxation,
         point_fault::lower_limit,
         false,
         2,
         0.5,
         1,
         "column <s> (2)"},
        {"relaxation: an upper bound",
         {1, 1, 2.5, 0, 5.5},
         point_demands::relaxation,
         point_fault::right_border,
         true,
         2,
         5.0,
         3,
         "row <r2> (2)"},
        {"too few values",
         {1, 1, 2.5, 0},
         point_demands::mip,
         point_fault::size,
         false,
         4,
         inf,
         1,
         "the point has 4 values for 5 columns"},
    };
    for (const point_case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool released : {false, true}) {
            SCOPED_TRACE(released ? "released matrix" : "held matrix");
            lp_model m;
            ASSERT_TRUE(m.init_from_storage(make_mixed_storage(), false));
            if (released) {
                ASSERT_TRUE(m.release_constraint_matrix());
            }
            const point_check_result r = m.check_point(as_vec(c.x), 1e-6, c.demands);
            EXPECT_EQ(r.fault, c.fault);
            EXPECT_EQ(r.passed(), c.fault == point_fault::none);
            EXPECT_EQ(r.faults, c.faults);
            if (c.fault == point_fault::none) {
                EXPECT_TRUE(r.text.empty()) << r.text;
                continue;
            }
            EXPECT_EQ(r.row, c.row);
            EXPECT_EQ(r.index, c.index);
            if (std::isinf(c.excess))
                EXPECT_TRUE(std::isinf(r.excess));
            else
                EXPECT_NEAR(r.excess, c.excess, 1e-12);
            EXPECT_NE(r.text.find(c.text), std::string::npos) << r.text;
            EXPECT_EQ(r.text.find('\n'), std::string::npos) << r.text;
        }
    }
}

// The tolerance is the caller's (its sign dropped); a difference equal to it
// passes.
TEST(lp_model_point_check, a_difference_up_to_the_tolerance_passes) {
    lp_model m;
    ASSERT_TRUE(m.init_from_storage(make_mixed_storage(), false));
    const auto x = as_vec({1.25, 1, 2.5, 0, 0.5});
    EXPECT_EQ(m.check_point(x, 1e-6, point_demands::mip).fault, point_fault::integrality);
    EXPECT_TRUE(m.check_point(x, 0.25, point_demands::mip).passed());
    EXPECT_TRUE(m.check_point(x, -0.25, point_demands::mip).passed());
    EXPECT_FALSE(m.check_point(x, 0.2499, point_demands::mip).passed());
}

// A point on the tolerance's edge as written in decimal passes: a side of
// -24 and an activity of -24 + 24e-6 (the tolerance times the row's size),
// a bound of 5 and a value of 5 + 1e-6, whose binary difference lies a
// little above 1e-6. One step further out fails.
TEST(lp_model_point_check, a_point_on_the_edge_of_the_tolerance_is_not_failed_by_rounding) {
    auto st = std::make_shared<lp_storage>();
    st->add_var("x");
    st->add_var("y");
    st->set_var_bound_info(0, -inf, inf);
    st->set_var_bound_info(1, 0.0, 5.0);
    st->add_row_info(ineq_type::less_equal, "r");
    st->set_row_borders(0, -inf, -24.0);
    st->add_cell(0, 0, -1.0);
    st->add_objective_item(0, 1.0);
    lp_model m;
    ASSERT_TRUE(m.init_from_storage(st, false));
    ASSERT_GT(5.000001 - 5.0, 1e-6);
    struct edge_case {
        std::vector<double> x;
        point_fault fault;
    };
    const edge_case cases[] = {
        {{23.999976, 5.000001}, point_fault::none},
        {{23.999975, 5.0}, point_fault::right_border},
        {{24.0, 5.000002}, point_fault::upper_limit},
    };
    for (const edge_case& c : cases) {
        SCOPED_TRACE(c.x[0]);
        EXPECT_EQ(m.check_point(as_vec(c.x), 1e-6, point_demands::mip).fault, c.fault);
    }
}

// One row a x + b y (+ c z) within [left, right], the columns free.
std::shared_ptr<lp_storage> make_row_storage(const std::vector<double>& coefficients, double left, double right) {
    auto st = std::make_shared<lp_storage>();
    for (std::size_t j = 0; j < coefficients.size(); ++j) {
        st->add_var(zb::name_string("x" + std::to_string(j)));
        st->set_var_bound_info(j, -inf, inf);
    }
    st->add_row_info(left == right ? ineq_type::equality : ineq_type::less_equal, "r");
    st->set_row_borders(0, left, right);
    for (std::size_t j = 0; j < coefficients.size(); ++j) st->add_cell(0, j, coefficients[j]);
    st->add_objective_item(0, 1.0);
    return st;
}

// A row's difference is judged against its size: the largest of 1, |side|
// and its largest term |a_ij x_j|. The round-off of terms of 1e10 summed to
// 0 passes; a break beyond the tolerance times the size fails, and a row of
// small terms keeps the tolerance itself.
TEST(lp_model_point_check, a_row_is_judged_against_the_size_of_its_terms) {
    struct size_case {
        const char* name;
        std::vector<double> coefficients;
        double left;
        double right;
        std::vector<double> x;
        point_fault fault;
    };
    // 79134.6545 * 567000 = 44869349101.5 (terms of 4.5e10); z a few
    // units in the last place of it away.
    const double big = 79134.6545 * 567000.0;
    const std::vector<double> big_row = {79134.6545, -1.0};
    const size_case cases[] = {
        {"terms of 4.5e10, round-off of 1.5e-5", big_row, 0.0, 0.0, {567000, big - 1.5e-5}, point_fault::none},
        {"terms of 4.5e10, off by 4e4 (within 1e-6 of the size)",
         big_row,
         0.0,
         0.0,
         {567000, big - 4e4},
         point_fault::none},
        {"terms of 4.5e10, off by 5e4", big_row, 0.0, 0.0, {567000, big - 5e4}, point_fault::right_border},
        {"terms of 4.5e10, off by 5e4 below", big_row, 0.0, 0.0, {567000, big + 5e4}, point_fault::left_border},
        {"side of 1e8, 50 above", {1.0}, -inf, 1e8, {1e8 + 50}, point_fault::none},
        {"side of 1e8, 200 above", {1.0}, -inf, 1e8, {1e8 + 200}, point_fault::right_border},
        {"small terms, 5e-7 above", {1e-3, 1e-3}, -inf, 0.0, {5e-4, 0}, point_fault::none},
        {"small terms, 2e-6 above", {1e-3, 1e-3}, -inf, 0.0, {1e-3, 1e-3}, point_fault::right_border},
        // The largest term, not their sum, is the size: ten terms of 1 at
        // a side of 0 hold the row to 1e-6 times 1.
        {"many unit terms, 2e-6 above",
         {1, 1, 1, 1, 1, -1, -1, -1, -1, -1},
         -inf,
         0.0,
         {1, 1, 1, 1, 1 + 2e-6, 1, 1, 1, 1, 1},
         point_fault::right_border},
    };
    for (const size_case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool released : {false, true}) {
            lp_model m;
            ASSERT_TRUE(m.init_from_storage(make_row_storage(c.coefficients, c.left, c.right), false));
            if (released) {
                ASSERT_TRUE(m.release_constraint_matrix());
            }
            for (const point_demands demands : {point_demands::mip, point_demands::relaxation})
                EXPECT_EQ(m.check_point(as_vec(c.x), 1e-6, demands).fault, c.fault);
        }
    }
}

// Every reader of a released matrix's cells throws instead of answering as
// if the matrix had none; the slack columns, the shape and the check stay.
TEST(lp_model_point_check, readers_of_a_released_matrix_throw) {
    lp_model m;
    ASSERT_TRUE(m.init_from_storage(make_mixed_storage(), false));
    EXPECT_EQ(m.get_constraint_matrix().get_cell_count(), 7u);
    ASSERT_TRUE(m.release_constraint_matrix());
    zb::math::vec_t<double> column;
    zb::math::sparse_vector_t<double> sparse_column;
    EXPECT_THROW(static_cast<void>(m.get_constraint_matrix()), released_matrix_error);
    EXPECT_THROW(static_cast<void>(m.get_cell_value(0, 0)), released_matrix_error);
    EXPECT_THROW(static_cast<void>(m.get_a_column_data(4, column)), released_matrix_error);
    EXPECT_THROW(static_cast<void>(m.get_a_column_sp_data(4, sparse_column)), released_matrix_error);
    EXPECT_THROW(static_cast<void>(m.get_nonzero_cell_count_in_col(4)), released_matrix_error);
    try {
        static_cast<void>(m.get_constraint_matrix());
    } catch (const released_matrix_error& e) {
        EXPECT_NE(std::string(e.what()).find("get_constraint_matrix"), std::string::npos) << e.what();
    }
    // The slack column of row 1 is no cell of the matrix.
    EXPECT_EQ(m.get_cell_value(1, 6), 1.0);
    EXPECT_TRUE(m.get_a_column_data(6, column));
    EXPECT_EQ(m.get_nonzero_cell_count_in_col(6), 1u);
    EXPECT_EQ(m.get_cells(), 7u);
    EXPECT_FALSE(m.is_empty());
    EXPECT_TRUE(m.check_point(as_vec({1, 1, 2.5, 0, 0.5}), 1e-6, point_demands::mip).passed());
}

}  // namespace

namespace {

struct settled_column {
    const char* name;
    double lower;
    double upper;
    bool integer;
};

struct settled_row {
    std::vector<double> coefficients;
    double left;
    double right;
};

std::shared_ptr<lp_storage> make_settled_storage(const std::vector<settled_column>& cols,
                                                 const std::vector<settled_row>& rows) {
    auto st = std::make_shared<lp_storage>();
    for (std::size_t j = 0; j < cols.size(); ++j) {
        st->add_var(cols[j].name);
        st->set_var_bound_info(j, cols[j].lower, cols[j].upper);
        if (cols[j].integer) st->set_var_as_integer(j);
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        st->add_row_info(ineq_type::less_equal, "r" + std::to_string(i));
        st->set_row_borders(i, rows[i].left, rows[i].right);
    }
    for (std::size_t j = 0; j < cols.size(); ++j)
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].coefficients[j] != 0.0) st->add_cell(i, j, rows[i].coefficients[j]);
    st->add_objective_item(0, 1.0);
    return st;
}

}  // namespace

// The row rule: an answer's integer columns at their integers and the
// columns fixed by their bounds move their terms to the side, and the rest
// is judged in its own scale. The printed points of the models users write
// (a big-M disjunction, a fixed column whose big term cancels the side, an
// equality over integers, integral rows with large sides) fail where the
// row misses its side; the right answers pass, also with terms of 1e11.
TEST(lp_model_point_check, settled_columns_move_their_terms_to_the_side) {
    const struct {
        const char* name;
        std::vector<settled_column> cols;
        std::vector<settled_row> rows;
        std::vector<double> x;
        point_fault fault;
    } cases[] = {
        {"big-M on, 27.9 off",
         {{"s0", 16.2, inf, false}, {"s2", 3.3, inf, false}, {"y", 0, 1, true}},
         {{{1, -1, 1e8}, -inf, 99999985}, {{-1, 1, -1e8}, -inf, -20.19}},
         {16.2, 3.3, 1},
         point_fault::right_border},
        {"big-M on, y 2.79e-7 off its integer",
         {{"s0", 16.2, inf, false}, {"s2", 3.3, inf, false}, {"y", 0, 1, true}},
         {{{1, -1, 1e8}, -inf, 99999985}, {{-1, 1, -1e8}, -inf, -20.19}},
         {16.2, 3.3, 1 - 2.79e-7},
         point_fault::right_border},
        {"big-M off, the right answer",
         {{"s0", 16.2, inf, false}, {"s2", 3.3, inf, false}, {"y", 0, 1, true}},
         {{{1, -1, 1e8}, -inf, 99999985}, {{-1, 1, -1e8}, -inf, -20.19}},
         {23.49, 3.3, 0},
         point_fault::none},
        {"switch at 0 beside a continuous column",
         {{"x", 0, inf, false}, {"y", 0, 1, true}},
         {{{1, -1e9}, -inf, 0}},
         {441.462, 0},
         point_fault::right_border},
        {"a fixed big term cancels the side",
         {{"w", 1, 1, true}, {"x", 0, 1000, false}, {"y", 0, 1, true}},
         {{{1e9, 1, -1e10}, -inf, 1e9}},
         {1, 1000, 0},
         point_fault::right_border},
        {"an equality over integers",
         {{"x", 0, 1e6, true}, {"y", 0, 1e6, true}},
         {{{2, -2}, 1, 1}},
         {1e6, 1e6},
         point_fault::left_border},
        {"integral rows with large sides, 1 off",
         {{"x", -inf, inf, true}, {"y", -inf, inf, true}},
         {{{2, 3}, -inf, 54000001}, {{4, 1}, -inf, 40000003}},
         {6600001, 13600000},
         point_fault::right_border},
        {"integral rows with large sides, on them",
         {{"x", -inf, inf, true}, {"y", -inf, inf, true}},
         {{{2, 3}, -inf, 54000001}, {{4, 1}, -inf, 40000003}},
         {6600001, 13599999},
         point_fault::none},
        {"exact integral terms of 1e11",
         {{"x", 0, 1e12, true}, {"y", 0, 1e12, true}, {"z", 0, 10, false}},
         {{{1e11, -1e11, 1}, 5, 5}},
         {7, 7, 5},
         point_fault::none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lp_model m;
        ASSERT_TRUE(m.init_from_storage(make_settled_storage(c.cols, c.rows), false));
        EXPECT_EQ(m.check_point(as_vec(c.x), 1e-6, point_demands::mip).fault, c.fault);
    }
}
