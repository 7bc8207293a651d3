// Pieces of the simplex loops on prepared states: the basis exchange, the
// lazy bound flips, the repair bookkeeping, the update row, the leaving-row
// choice, the phase-one costs and the loops' first passes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "solvers/kova/simplex/tests/simplex_test_support.h"

namespace zb::kova::testing {
namespace {

using index_list = zb::zb_vector<unsigned long long>;
using vec = zb::math::vec_t<double>;

// Three columns (one boxed, one fixed), two rows; all-logical start.
tiny_lp base_lp() {
    return tiny_lp{false,
                   {{0, 2, 1}, {1, 1, -1}, {0, inf, 2}},
                   {{-inf, 4, {{0, 1}, {1, 1}, {2, 1}}}, {1, 5, {{0, 2}, {2, -1}}}}};
}

struct prepared {
    kova_env env;
    simplex_solver solver;
    bool ok = false;
    prepared() {
        env.set({{"kova.initial_basis_rule", "none"}});
        ok = prepare(solver, base_lp());
    }
};

TEST(simplex_iteration, basis_exchange_refactorises_when_the_pivots_disagree) {
    struct exchange_case {
        const char* name;
        double update_row_pivot;
        double column_pivot;
        std::int64_t update_count;
    };
    const exchange_case cases[] = {
        {"pivots agree within the threshold", 1e-7, 1e-7 + 2e-16, 1},
        {"pivots disagree: forced refactorisation", 1e-7, 1e-7 + 2e-9, 0},
    };
    for (const exchange_case& c : cases) {
        SCOPED_TRACE(c.name);
        prepared p;
        ASSERT_TRUE(p.ok);
        simplex_solver& s = p.solver;
        // Column 0 enters at row 0; its real transformed column is a_0 = (1, 2).
        vec row(5, 0.0);
        row.set(0, c.update_row_pivot);
        vec column(2, 0.0);
        column.set(0, c.column_pivot);
        column.set(1, 2.0);
        const unsigned long long leaving = s.basis.basis_heading[0];
        EXPECT_TRUE(s.update_and_pivot(0, 0, s.variables->lower_bounds[leaving], row, column));
        EXPECT_EQ(s.basis.update_count, c.update_count);
        EXPECT_EQ(s.basis.basis_heading[0], 0u);
        EXPECT_EQ(s.variables->statuses[0], variable_status::basic);
        EXPECT_EQ(s.variables->statuses[leaving], variable_status::at_lower_bound);
        // A pivot below the acceptable size is reported, the exchange still made.
        EXPECT_TRUE(p.env.contains_part("Pivot leaves row uncovered"));
    }
}

TEST(simplex_iteration, leaving_variable_with_equal_bounds_becomes_fixed) {
    prepared p;
    ASSERT_TRUE(p.ok);
    simplex_solver& s = p.solver;
    // Make column 1 (fixed at 1) basic at row 1, then let it leave.
    vec column(2, 0.0);
    column.set(0, 1.0);
    vec row(5, 0.0);
    row.set(1, 1.0);
    s.basis.update_with_force_refactorization(1, 0);
    index_list one{1};
    s.variables->update_to_basis_status(one);
    one = {3};
    s.variables->update_to_non_basic_status(one, variable_status::at_lower_bound);
    row.set(3, 1.0);
    column.set(0, 1.0);
    ASSERT_TRUE(s.update_and_pivot(3, 0, 0.0, row, column));
    EXPECT_EQ(s.variables->statuses[1], variable_status::fixed_value);
}

TEST(simplex_iteration, bound_flips_follow_the_sign_of_the_reduced_cost) {
    prepared p;
    ASSERT_TRUE(p.ok);
    simplex_solver& s = p.solver;
    reduced_costs& costs = s.costs;
    costs.get_reduced_costs();
    const double tolerance = costs.dual_feasibility_tolerance;
    index_list upper{0};
    s.variables->update_to_non_basic_status(upper, variable_status::at_upper_bound);
    s.values.set_non_basic_var_values_from_status(upper);
    struct flip_case {
        double reduced_cost;
        variable_status status;
    };
    const flip_case cases[] = {
        {tolerance, variable_status::at_upper_bound},  // exactly the tolerance: stays
        {2 * tolerance, variable_status::at_lower_bound},
        {-tolerance, variable_status::at_lower_bound},
        {-2 * tolerance, variable_status::at_upper_bound},
    };
    for (const flip_case& c : cases) {
        costs.reduced_cost_values.set(0, c.reduced_cost);
        s.make_boxed_variable_dual_feasibility(upper, false);
        EXPECT_EQ(s.variables->statuses[0], c.status) << c.reduced_cost;
        EXPECT_EQ(s.values.get_value(0), c.status == variable_status::at_upper_bound ? 2.0 : 0.0);
    }
}

TEST(simplex_iteration, repaired_basis_bookkeeping) {
    prepared p;
    ASSERT_TRUE(p.ok);
    simplex_solver& s = p.solver;
    // Column 0 and column 2 pretend to leave a repaired basis; the logical of
    // row 1 (freed as redundant) and of row 0 come in.
    index_list basic{0, 2};
    s.variables->update_to_basis_status(basic);
    index_list logicals{3, 4};
    s.variables->update_to_non_basic_status(logicals, variable_status::at_lower_bound);
    s.freed_redundant_rows.assign(2, false);
    s.freed_redundant_rows[1] = true;
    s.reconcile_repaired_basis(index_list{0, 2}, index_list{3, 4});
    EXPECT_EQ(s.variables->statuses[0], variable_status::at_lower_bound);
    EXPECT_EQ(s.variables->statuses[2], variable_status::at_lower_bound);
    EXPECT_EQ(s.variables->statuses[3], variable_status::basic);
    EXPECT_EQ(s.variables->statuses[4], variable_status::basic);
    EXPECT_TRUE(std::isinf(s.variables->lower_bounds[4]) && s.variables->lower_bounds[4] < 0);
    EXPECT_TRUE(std::isinf(s.variables->upper_bounds[4]));
    EXPECT_EQ(s.variables->bound_types[4], variable_bound_type::free);
    EXPECT_EQ(s.variables->lower_bounds[3], -4.0);
}

TEST(simplex_iteration, update_row_and_leaving_row) {
    prepared p;
    ASSERT_TRUE(p.ok);
    simplex_solver& s = p.solver;
    vec row;
    EXPECT_FALSE(s.compute_update_row(row, vec(3, 1.0)));
    EXPECT_TRUE(p.env.contains("Compute update row: input row-vector size(3) != rows(2)"));
    vec rho(2, 0.0);
    rho.set(1, 1.0);  // row 1 of the identity basis
    ASSERT_TRUE(s.compute_update_row(row, rho));
    // Row 1 of [A I]: (2, 0, -1 | 0, 1), with the fixed column and the
    // basic logicals left out.
    const double expected[] = {2.0, 0.0, -1.0, 0.0, 0.0};
    for (unsigned j = 0; j < 5; ++j) EXPECT_EQ(row.get(j), expected[j]) << j;
    EXPECT_EQ(s.update_row_nonzeros, (index_list{0, 2}));

    // The logical of row 1 (1 <= 2 x0 - x2 <= 5) has the bounds [-5, -1]; at
    // 0.5 it lies above them and must fall to -1.
    s.values.set_value(4, 0.5);
    const dual_leaving_choice choice = s.dual_choose_leaving_variable_row();
    EXPECT_EQ(choice.row, 1u);
    EXPECT_EQ(choice.bound, -1.0);
    EXPECT_EQ(choice.delta, -1.5);
}

// Twelve rows of three cells over ten columns, with coefficients whose sums
// depend on the order of addition.
tiny_lp wide_lp() {
    tiny_lp lp;
    for (unsigned j = 0; j < 10; ++j) lp.columns.push_back(lp_column{0.0, j == 3 ? 0.0 : 10.0, 1.0});
    for (unsigned i = 0; i < 12; ++i) {
        lp_row row{-inf, 100.0, {}};
        for (unsigned k = 0; k < 3; ++k)
            row.cells.push_back({(i * 3 + k * 7) % 10, (1.0 + i + k) / (3.0 + 7 * k + i)});
        std::sort(row.cells.begin(), row.cells.end());
        row.cells.erase(std::unique(row.cells.begin(), row.cells.end(),
                                    [](const auto& a, const auto& b) { return a.first == b.first; }),
                        row.cells.end());
        lp.rows.push_back(row);
    }
    return lp;
}

TEST(simplex_iteration, update_row_is_the_same_for_sparse_and_dense_rho) {
    kova_env env;
    env.set({{"kova.initial_basis_rule", "none"}});
    simplex_solver s;
    ASSERT_TRUE(prepare(s, wide_lp()));
    const u64 n = s.working_model->get_cols();
    const u64 m = s.working_model->get_rows();
    const auto& columns = s.working_model->get_constraint_matrix().get_columns();
    // rho^T [A I] entry by entry: rows in increasing order, rows at or below
    // the drop tolerance left out, small results dropped.
    const auto expected_row = [&](const vec& rho, vec& expected, index_list& nonzeros) {
        expected.assign(n + m, 0.0);
        nonzeros.clear();
        for (u64 j = 0; j < n; ++j) {
            double sum = 0.0;
            for (const auto& cell : columns[j].cells)
                if (std::fabs(rho.get(cell.row)) > s.drop_tolerance) sum = sum + cell.value * rho.get(cell.row);
            if (s.variables->is_relevant[j] && std::fabs(sum) > s.drop_tolerance) {
                expected.set(j, sum);
                nonzeros.push_back(j);
            }
        }
        for (u64 i = 0; i < m; ++i)
            if (s.variables->is_relevant[n + i] && std::fabs(rho.get(i)) > s.drop_tolerance) {
                expected.set(n + i, rho.get(i));
                nonzeros.push_back(n + i);
            }
    };
    vec dense(m, 0.0);
    for (u64 i = 0; i < m; ++i) dense.set(i, (i % 3 == 1 ? -1.0 : 1.0) / (1.0 + 0.37 * static_cast<double>(i)));
    dense.set(4, 1e-15);  // below the drop tolerance
    vec sparse(m, 0.0);
    sparse.set(5, 0.7);
    const vec* cases[] = {&dense, &sparse, &dense};
    vec row;
    for (const vec* rho : cases) {
        vec expected;
        index_list nonzeros;
        expected_row(*rho, expected, nonzeros);
        ASSERT_TRUE(s.compute_update_row(row, *rho));
        ASSERT_EQ(row.size(), n + m);
        for (u64 j = 0; j < n + m; ++j) EXPECT_EQ(row.get(j), expected.get(j)) << j;
        EXPECT_EQ(s.update_row_nonzeros, nonzeros);
    }
}

TEST(simplex_iteration, phase_one_costs_of_basic_variables) {
    prepared p;
    ASSERT_TRUE(p.ok);
    simplex_solver& s = p.solver;
    const double tolerance = s.primal_feasib_tolerance;
    struct cost_case {
        double lower;
        double upper;
        double value;
        double cost;
    };
    const cost_case cases[] = {
        {-inf, 1.0, 2.0, 1.0},
        {-inf, 1.0, 1.0 + 0.5 * tolerance, 0.0},
        {0.0, inf, -1.0, -1.0},
        {0.0, inf, 3.0, 0.0},
    };
    for (const cost_case& c : cases) {
        const unsigned long long j = s.basis.basis_heading[0];
        s.variables->lower_bounds[j] = c.lower;
        s.variables->upper_bounds[j] = c.upper;
        s.values.set_value(j, c.value);
        s.working_model->objective_values().set(j, 7.0);
        EXPECT_TRUE(s.update_objective_for_primal_one_phase(index_list{0}));
        EXPECT_EQ(s.working_model->get_objective_coef(j), c.cost) << c.value;
        EXPECT_FALSE(s.update_objective_for_primal_one_phase(index_list{0}));  // unchanged now
    }
    EXPECT_FALSE(s.update_objective_for_primal_one_phase(index_list{}));
}

TEST(simplex_iteration, loops_with_a_zero_iteration_limit_only_print_the_header) {
    prepared p;
    ASSERT_TRUE(p.ok);
    simplex_solver& s = p.solver;
    s.iteration_limit = 0;
    s.phase = 2;
    p.env.log().reset();
    EXPECT_EQ(s.dual_minimize(), zb::result_status::feasible);
    EXPECT_EQ(p.env.lines_with("| iteration |").size(), 1u);
    EXPECT_EQ(s.iteration_count, 0u);
    EXPECT_EQ(s.primal_minimize(), zb::result_status::feasible);
    EXPECT_EQ(s.iteration_count, 0u);
}

TEST(simplex_iteration, primal_phase_one_on_a_feasible_start_ends_at_once) {
    kova_env env;
    env.set({{"kova.initial_basis_rule", "none"}});
    simplex_solver s;
    // x0 + x1 <= 4 at x = 0: the slack basis is feasible.
    ASSERT_TRUE(prepare(s, tiny_lp{false, {{0, inf, -1}, {0, inf, -1}}, {{-inf, 4, {{0, 1}, {1, 1}}}}}));
    s.phase = 1;
    s.working_model->objective_values().fill_all_zeros();
    s.costs.reset_for_new_objective();
    EXPECT_EQ(s.primal_minimize(), zb::result_status::feasible);
    EXPECT_EQ(s.problem_status, problem_status_type::primal_feasible);
    EXPECT_EQ(s.iteration_count, 0u);
}

TEST(simplex_iteration, primal_bound_flip_without_a_basis_change) {
    kova_env env;
    // No singleton placement: column 0 starts at its lower bound.
    env.set({{"kova.initial_basis_rule", "none"}, {"kova.use_dual_simplex", "false"},
             {"kova.singleton_col_init_basis", "false"}, {"kova.iter_display_frequency", "1"}});
    simplex_solver s;
    // min -x0 with 0 <= x0 <= 1 and a row that never blocks it.
    ASSERT_TRUE(prepare(s, tiny_lp{false, {{0, 1, -1}, {0, inf, 1}}, {{-inf, 10, {{0, 1}, {1, 1}}}}}));
    s.phase = 2;
    env.log().reset();
    EXPECT_EQ(s.primal_minimize(), zb::result_status::optimum);
    EXPECT_EQ(s.iteration_count, 1u);
    EXPECT_EQ(s.variables->statuses[0], variable_status::at_upper_bound);
    EXPECT_EQ(s.values.get_value(0), 1.0);
    EXPECT_EQ(s.basis.basis_heading[0], 2u);  // the logical stays basic
    const auto lines = env.lines_with("prim-2 | ");
    bool flip_line = false;
    for (const std::string& line : lines)
        flip_line = flip_line || line.find("           -1             0    prim-2") != std::string::npos;
    EXPECT_TRUE(flip_line);
}

TEST(simplex_iteration, drift_correction_recomputes_spoiled_values) {
    prepared p;
    ASSERT_TRUE(p.ok);
    simplex_solver& s = p.solver;
    // Spoil a basic value; the drift correction puts it back.
    const unsigned long long j = s.basis.basis_heading[0];
    const double exact = s.values.get_value(j);
    s.values.set_value(j, exact + 1.0);
    p.env.log().reset();
    s.correct_errors_on_variable_values();
    EXPECT_EQ(s.values.get_value(j), exact);
    EXPECT_TRUE(p.env.contains_part("Primal infeasibility = "));
    // A residual below the threshold leaves the values alone.
    p.env.log().reset();
    s.correct_errors_on_variable_values();
    EXPECT_FALSE(p.env.contains_part("Primal infeasibility = "));
}

}  // namespace
}  // namespace zb::kova::testing
