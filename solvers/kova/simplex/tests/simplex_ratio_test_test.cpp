// Ratio tests on hand-set states: the dual bound-flipping test (flips, the
// Harris bound, ties, the second chance for a larger pivot) and the two
// primal tests (breakpoints of phase one, Harris two-pass of phase two).

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "solvers/kova/simplex/tests/simplex_test_support.h"

namespace zb::kova::testing {
namespace {

using index_list = zb::zb_vector<unsigned long long>;
using vec = zb::math::vec_t<double>;

// A solver prepared on `cols` free-standing columns and `rows` rows, whose
// non-basic columns the tests then give bounds, statuses and reduced costs.
struct ratio_fixture {
    kova_env env;
    simplex_solver solver;
    unsigned n;
    unsigned m;

    ratio_fixture(unsigned cols, unsigned rows) : n(cols), m(rows) {
        env.set({{"kova.initial_basis_rule", "none"}, {"kova.use_random_generator", "false"}});
        tiny_lp lp;
        for (unsigned j = 0; j < cols; ++j) lp.columns.push_back({0, inf, 1});
        for (unsigned i = 0; i < rows; ++i) {
            lp_row row;
            for (unsigned j = 0; j < cols; ++j) row.cells.push_back({j, 1.0 + i + j});
            row.right = 10;
            lp.rows.push_back(row);
        }
        prepared = prepare(solver, lp);
        solver.costs.get_reduced_costs();
    }
    bool prepared = false;

    // Column j gets bounds [l, u], status and reduced cost d.
    void set_column(unsigned j, double l, double u, variable_status status, double d) {
        variables_info& info = *solver.variables;
        info.lower_bounds[j] = l;
        info.upper_bounds[j] = u;
        index_list one{j};
        info.compute_variable_types(one);
        info.update_to_non_basic_status(one, status);
        solver.values.set_non_basic_var_values_from_status(one);
        solver.costs.reduced_cost_values.set(j, d);
    }
    // Row i's basic (logical) variable gets bounds [l, u] and value x.
    void set_basic(unsigned i, double l, double u, double x) {
        const unsigned long long j = solver.basis.basis_heading[i];
        solver.variables->lower_bounds[j] = l;
        solver.variables->upper_bounds[j] = u;
        solver.values.set_value(j, x);
    }
};

TEST(simplex_ratio_test, dual_test_passes_boxed_candidates_whose_flips_the_slope_pays) {
    ratio_fixture f(3, 1);
    ASSERT_TRUE(f.prepared);
    // Two boxed columns of width 0.1 with ratios 0.1 and 0.2, a free column
    // with ratio 0.3; all pivots of magnitude 1, leaving variable rising by 1.
    f.set_column(0, 0, 0.1, variable_status::at_lower_bound, 0.1);
    f.set_column(1, 0, 0.1, variable_status::at_lower_bound, 0.2);
    f.set_column(2, -inf, inf, variable_status::free, 0.3);
    vec row(4, 0.0);
    row.set(0, -1.0);
    row.set(1, -1.0);
    row.set(2, -1.0);
    index_list flips{99};
    const zb::zb_vector<bool> excluded;
    EXPECT_EQ(f.solver.dual_choose_entering_column2(true, row, 1.0, flips, excluded), 2u);
    EXPECT_EQ(flips, (index_list{0, 1}));
    // The sparse walk over the listed positions gives the same answer.
    index_list nonzeros{0, 1, 2};
    EXPECT_EQ(f.solver.dual_choose_entering_column2(true, row, 1.0, flips, excluded, &nonzeros), 2u);
    EXPECT_EQ(flips, (index_list{0, 1}));
    // An excluded column is never chosen.
    zb::zb_vector<bool> skip(4, false);
    skip[2] = true;
    EXPECT_NE(f.solver.dual_choose_entering_column2(true, row, 1.0, flips, skip), 2u);
}

TEST(simplex_ratio_test, dual_test_keeps_a_boxed_candidate_the_slope_cannot_pay) {
    ratio_fixture f(1, 1);
    ASSERT_TRUE(f.prepared);
    f.set_column(0, 0, 10, variable_status::at_lower_bound, 0.2);
    vec row(2, 0.0);
    row.set(0, -1.0);
    index_list flips;
    EXPECT_EQ(f.solver.dual_choose_entering_column2(true, row, 0.5, flips, {}), 0u);
    EXPECT_TRUE(flips.empty());
    // No eligible entry: no entering column.
    row.set(0, 1.0);  // wrong sign for a variable that may only increase
    EXPECT_EQ(f.solver.dual_choose_entering_column2(true, row, 0.5, flips, {}), ~0ull);
    EXPECT_EQ(f.solver.dual_choose_entering_column2(true, vec(), 0.5, flips, {}), ~0ull);
}

TEST(simplex_ratio_test, dual_ties_go_to_the_lower_index_or_to_the_draw) {
    ratio_fixture f(3, 1);
    ASSERT_TRUE(f.prepared);
    f.set_column(0, 0, inf, variable_status::at_lower_bound, 0.5);
    f.set_column(1, 0, inf, variable_status::at_lower_bound, 0.5);
    f.set_column(2, 0, inf, variable_status::at_lower_bound, 0.5);
    vec row(4, 0.0);
    row.set(1, -1.0);
    row.set(2, -1.0);
    index_list flips;
    EXPECT_EQ(f.solver.dual_choose_entering_column2(true, row, 1.0, flips, {}), 1u);
    f.solver.use_random_generator = true;
    std::vector<unsigned long long> seen;
    for (int k = 0; k < 20; ++k) seen.push_back(f.solver.dual_choose_entering_column2(true, row, 1.0, flips, {}));
    for (unsigned long long q : seen) EXPECT_TRUE(q == 1 || q == 2);
    EXPECT_NE(std::count(seen.begin(), seen.end(), 1ull), 20);
}

TEST(simplex_ratio_test, dual_second_chance_prefers_a_larger_pivot_near_the_ratio) {
    ratio_fixture f(2, 1);
    ASSERT_TRUE(f.prepared);
    // Column 1: pivot 5e-5 at ratio 1; column 0: pivot 1e-3 at ratio 1.01,
    // beyond the Harris bound of the small pivot but within 5 % of it.
    f.set_column(0, 0, inf, variable_status::at_lower_bound, 1.01e-3);
    f.set_column(1, 0, inf, variable_status::at_lower_bound, 5e-5);
    vec row(3, 0.0);
    row.set(0, -1e-3);
    row.set(1, -5e-5);
    index_list flips;
    EXPECT_EQ(f.solver.dual_choose_entering_column2(false, row, 1.0, flips, {}), 0u);
    // Without the second chance the small pivot stays.
    EXPECT_EQ(f.solver.dual_choose_entering_column1(false, row, 1.0, flips, {}), 1u);
}

TEST(simplex_ratio_test, phase_one_leaves_at_the_largest_pivot_among_passed_breakpoints) {
    ratio_fixture f(1, 3);
    ASSERT_TRUE(f.prepared);
    // Entering column 0 decreases (d_q > 0) from 5 over [0, 5]: a step t moves
    // basic variable i by alpha_i t. Breakpoints at 0.1 (pivot 1), 0.3
    // (pivot 0.2) and 0.5 (pivot 2): the slope 1.5 falls to 0.5, 0.3, -1.7.
    f.set_column(0, 0, 5, variable_status::at_upper_bound, 1.5);
    f.set_basic(0, -inf, 1.0, 0.9);
    f.set_basic(1, -inf, 1.0, 0.94);
    f.set_basic(2, -inf, 1.0, 0.0);
    vec column(3, 0.0);
    column.set(0, 1.0);
    column.set(1, 0.2);
    column.set(2, 2.0);
    primal_leaving_choice c = f.solver.primal_one_phase_choose_leaving_variable_row(0, 1.5, column);
    EXPECT_EQ(c.row, 2u);
    EXPECT_NEAR(c.step, 0.5, 1e-7);  // the breakpoint lies the tolerance beyond the bound
    EXPECT_EQ(c.bound, 1.0);
    EXPECT_FALSE(c.refactor);
    // No breakpoint: the entering variable flips to its other bound.
    f.set_basic(0, -inf, inf, 0.0);
    f.set_basic(1, -inf, inf, 0.0);
    f.set_basic(2, -inf, inf, 0.0);
    c = f.solver.primal_one_phase_choose_leaving_variable_row(0, 1.5, column);
    EXPECT_EQ(c.row, ~0ull);
    EXPECT_EQ(c.step, 5.0);
    EXPECT_FALSE(c.refactor);
    // The same on a basis with updates asks for fresh factors first.
    f.solver.basis.update_count = 1;
    c = f.solver.primal_one_phase_choose_leaving_variable_row(0, 1.5, column);
    EXPECT_TRUE(c.refactor);
    f.solver.basis.update_count = 0;
}

TEST(simplex_ratio_test, phase_two_harris_test) {
    ratio_fixture f(1, 2);
    ASSERT_TRUE(f.prepared);
    // Entering column 0 increases (d_q < 0) from 0 over [0, 4].
    f.set_column(0, 0, 4, variable_status::at_lower_bound, -1.0);
    vec column(2, 0.0);
    column.set(0, 1.0);
    column.set(1, 1.0);
    // Every ratio beyond the entering variable's own room: a bound flip.
    f.set_basic(0, 0, inf, 10.0);
    f.set_basic(1, 0, inf, 12.0);
    primal_leaving_choice c = f.solver.primal_two_phase_choose_leaving_variable_row(0, -1.0, column);
    EXPECT_EQ(c.row, ~0ull);
    EXPECT_EQ(c.step, 4.0);
    // The smallest ratio limits the step: the row of ratio 0.2 leaves at its lower bound.
    f.set_basic(0, 0, inf, 0.3);
    f.set_basic(1, 0, inf, 0.2);
    c = f.solver.primal_two_phase_choose_leaving_variable_row(0, -1.0, column);
    EXPECT_EQ(c.row, 1u);
    EXPECT_NEAR(c.step, 0.2, 1e-15);
    EXPECT_EQ(c.bound, 0.0);
    // Equal pivots within the Harris margin: the smaller non-negative ratio wins.
    f.set_basic(0, 0, inf, 2e-9);
    f.set_basic(1, 0, inf, 1e-9);
    c = f.solver.primal_two_phase_choose_leaving_variable_row(0, -1.0, column);
    EXPECT_EQ(c.row, 1u);
    EXPECT_NEAR(c.step, 1e-9, 1e-22);
    // A degenerate best ratio gives the small positive step ministep / pivot.
    column.set(0, 0.5);
    column.set(1, 0.0);
    f.set_basic(0, 0, inf, -1e-9);  // ratio -2e-9
    c = f.solver.primal_two_phase_choose_leaving_variable_row(0, -1.0, column);
    EXPECT_EQ(c.row, 0u);
    EXPECT_NEAR(c.step, 1e-10 / 0.5, 1e-24);
}

}  // namespace
}  // namespace zb::kova::testing
