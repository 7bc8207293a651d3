// Edge norms and reduced costs: exact weights, devex resets, precision
// tests, the updates before a basis exchange (checked against exact values
// after the exchange, and the sparse forms against the full formulas), the
// dual feasibility tolerance, shifts and perturbation.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "solvers/kova/simplex/tests/simplex_test_support.h"

namespace zb::kova::testing {
namespace {

using index_list = zb::zb_vector<unsigned long long>;
using vec = zb::math::vec_t<double>;

// The columns are lower-bounded, boxed, free and lower-bounded, in that order, and the tests below
// rely on these kinds by index. Structurals are 0 to 3 and the logical of row i is 4 + i, giving
// the seven variables the loops run over.
tiny_lp three_row_lp() {
    return tiny_lp{false,
                   {{0, inf, -1}, {0, 5, -2}, {-inf, inf, 1}, {0, inf, -1.5}},
                   {{-inf, 4, {{0, 1}, {1, 2}, {3, 0.5}}},
                    {-inf, 6, {{0, 3}, {1, 1}, {2, 1}}},
                    {-2, 8, {{1, 0.25}, {2, -1}, {3, 4}}}}};
}

TEST(simplex_norms, column_norms_and_exact_weights_on_the_logical_basis) {
    kova_env env;
    env.set({{"kova.initial_basis_rule", "none"}});
    simplex_solver solver;
    ASSERT_TRUE(prepare(solver, three_row_lp()));
    primal_edge_norms& norms = solver.primal_norms;
    const vec& columns = norms.get_matrix_column_norms();
    // Squared lengths of the columns of [A I]: column 0 is 1 + 9 = 10, column 1 is 4 + 1 + 0.0625
    // = 5.0625, column 3 is 0.25 + 16 = 16.25, and a logical's unit column gives 1.
    const double expected_columns[] = {10.0, 5.0625, 2.0, 16.25, 1.0, 1.0, 1.0};
    for (unsigned j = 0; j < 7; ++j) EXPECT_DOUBLE_EQ(columns.get(j), expected_columns[j]) << j;
    ASSERT_TRUE(norms.compute_edge_squared_norms());
    // The basis is the identity here, so B^-1 a_j is a_j itself and the exact weight is 1 +
    // |a_j|^2, for example 11 for column 0.
    for (unsigned j = 0; j < 4; ++j) EXPECT_DOUBLE_EQ(norms.edge_squared_norms.get(j), 1.0 + expected_columns[j]) << j;
    for (unsigned j = 4; j < 7; ++j) EXPECT_EQ(norms.edge_squared_norms.get(j), 0.0) << j;  // basic
    solver.dual_norms.set_pricing_rule(pricing_rule::steepest_edge);
    ASSERT_TRUE(solver.dual_norms.compute_edge_squared_norms());
    // A dual weight is the squared length of a row of B^-1; rows of the identity have length 1.
    for (unsigned i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(solver.dual_norms.edge_squared_norms.get(i), 1.0);
    solver.dual_norms.set_pricing_rule(pricing_rule::dantzig);
    EXPECT_EQ(solver.dual_norms.squared_norms().size(), 3u);
    // Exact weights need fresh factors.
    solver.basis.update_count = 1;
    // Set beforehand to show that a refused computation leaves the weights marked invalid instead
    // of passing old ones off as exact.
    norms.edge_norms_invalid = true;
    EXPECT_FALSE(norms.compute_edge_squared_norms());
    EXPECT_TRUE(env.contains("Basis should be refactorized!"));
    EXPECT_TRUE(norms.edge_norms_invalid);
    solver.basis.update_count = 0;
}

TEST(simplex_norms, devex_weights_reset_after_their_period) {
    kova_env env;
    env.set({{"kova.initial_basis_rule", "none"}, {"kova.devex_weight_reset_period", "2"}});
    simplex_solver solver;
    ASSERT_TRUE(prepare(
        solver, tiny_lp{false, {{0, inf, -1}, {0, inf, -1}}, {{-inf, 4, {{0, 1}, {1, 2}}}, {-inf, 6, {{0, 3}, {1, 1}}}}}));
    primal_edge_norms& norms = solver.primal_norms;
    norms.set_pricing_rule(pricing_rule::devex);
    // A copy, because the updates overwrite the weights and the later reset is compared with these
    // starting values.
    const vec initial = norms.squared_norms();  // column norms: 10, 5, 1, 1
    EXPECT_DOUBLE_EQ(initial.get(0), 10.0);
    vec alpha_q(2, 0.0);
    alpha_q.set(0, 3.0);
    alpha_q.set(1, 4.0);
    vec alpha_r(4, 0.0);
    alpha_r.set(1, 4.0);  // (|4| * 5/3)^2 > 5
    // The arguments are the leaving row, the leaving variable and the entering variable. alpha_q =
    // (3, 4) has length 5 and its pivot, in row 0, is 3, which gives e = 5/3. Column 1 then moves
    // from 5 to (4 * 5/3)^2, about 44.4.
    ASSERT_TRUE(norms.update_before_basis_pivot(0, 2, 0, alpha_r, alpha_q));
    EXPECT_DOUBLE_EQ(norms.devex_weights.get(2), 5.0 / 3.0);  // the leaving variable: e itself
    EXPECT_DOUBLE_EQ(norms.devex_weights.get(1), (4.0 * 5.0 / 3.0) * (4.0 * 5.0 / 3.0));
    ASSERT_TRUE(norms.update_before_basis_pivot(0, 2, 0, alpha_r, alpha_q));
    const vec before = norms.devex_weights;
    // The third update exceeds the period: nothing changes, a reset is pending.
    alpha_r.set(0, 100.0);
    // The call still returns true: reaching the period is not a failure. The entry of 100 set for
    // column 0 would raise its weight far above 10 if this update were applied, so equality with
    // the copy shows it was skipped.
    ASSERT_TRUE(norms.update_before_basis_pivot(0, 3, 1, alpha_r, alpha_q));
    EXPECT_TRUE(norms.devex_reset_pending);
    for (unsigned j = 0; j < 4; ++j) EXPECT_EQ(norms.devex_weights.get(j), before.get(j));
    // The pending reset is carried out when the weights are next asked for. It restores the column
    // norms and starts the count again from 0, so a new period begins.
    const vec& reset = norms.squared_norms();
    for (unsigned j = 0; j < 4; ++j) EXPECT_EQ(reset.get(j), initial.get(j));
    EXPECT_EQ(norms.devex_update_count, 0u);
    // Without column norms the reset weights are all 1.
    norms.init_devex_with_column_norms = false;
    norms.reset_devex_weights();
    for (unsigned j = 0; j < 4; ++j) EXPECT_EQ(norms.devex_weights.get(j), 1.0);
    // Same variable leaving and entering is refused.
    EXPECT_FALSE(norms.update_before_basis_pivot(0, 1, 1, alpha_r, alpha_q));
}

TEST(simplex_norms, precision_tests_replace_the_weight_and_judge_it) {
    kova_env env;
    env.set({{"kova.initial_basis_rule", "none"}});
    simplex_solver solver;
    ASSERT_TRUE(prepare(solver, three_row_lp()));
    primal_edge_norms& norms = solver.primal_norms;
    norms.edge_norms_invalid = false;
    vec alpha_q(3, 0.0);
    alpha_q.set(0, 2.0);  // exact weight 1 + 4 = 5
    struct precision_case {
        double old_weight;
        bool result;
    };
    // The old weight has to exceed a quarter of the exact one, 5 / 4 = 1.25: 1.0 fails and 2.0
    // passes. In both cases the exact value replaces it, so a failed test still leaves the weight
    // corrected.
    for (const precision_case& c : {precision_case{1.0, false}, precision_case{2.0, true}}) {
        norms.edge_squared_norms.set(0, c.old_weight);
        EXPECT_EQ(norms.test_precision(0, alpha_q), c.result);
        EXPECT_EQ(norms.edge_squared_norms.get(0), 5.0);
    }
    EXPECT_FALSE(norms.edge_norms_invalid);
    // Only a weight off by more than the threshold (100) invalidates the
    // weights and tells the primal pricing.
    solver.primal_pricing.recompute_pending = false;
    // The old weight is too large by a factor of 102 in length, 10404 when squared, so it passes
    // the quarter test above and yet is far enough off to invalidate the weights.
    norms.edge_squared_norms.set(0, 5.0 * 102.0 * 102.0);
    norms.test_precision(0, alpha_q);
    EXPECT_TRUE(norms.edge_norms_invalid);
    EXPECT_TRUE(solver.primal_pricing.recompute_pending);

    dual_edge_norms& dual = solver.dual_norms;
    dual.edge_norms_invalid = false;
    // The dual weight is the plain squared length of rho, 2^2 = 4, without the 1 that the primal
    // weight adds. A quarter of it is 1, which 1.5 exceeds; the 1.0 tried afterwards only equals
    // it and fails.
    dual.edge_squared_norms.set(1, 1.5);
    vec rho(3, 0.0);
    rho.set(1, 2.0);  // exact 4
    EXPECT_TRUE(dual.test_precision(1, rho));
    EXPECT_EQ(dual.edge_squared_norms.get(1), 4.0);
    dual.edge_squared_norms.set(1, 1.0);  // not above a quarter of the exact value
    EXPECT_FALSE(dual.test_precision(1, rho));
}

// Runs the dual simplex for a few pivots (the basis then has updates).
void run_pivots(simplex_solver& solver, unsigned pivots) {
    // The limit ends the loop. The outcome of dual_minimize is not returned, so a caller has to
    // check iteration_count to know that the pivots took place.
    solver.iteration_limit = pivots;
    solver.phase = 2;
    // Precise costs and fresh factors come before the loop, so whatever updates the basis carries
    // afterwards stem from these pivots.
    solver.costs.make_precise();
    solver.basis.refactorization();
    solver.dual_minimize();
}

TEST(simplex_norms, updated_weights_match_the_exact_ones_after_pivots) {
    kova_env env;
    // A period far above the five pivots keeps the loop from refactorising on schedule; otherwise
    // the update count checked below could be back at 0.
    env.set({{"kova.basis_refactor_period", "100"}});
    for (const char* update : {"product_form", "middle_product_form", "forrest_tomlin"}) {
        SCOPED_TRACE(update);
        env.set({{"kova.update_basis_rule", update}});
        simplex_solver solver;
        tiny_lp lp;
        zb::random_generator g;
        // Seeded inside the loop, so the three update rules solve the same problem and differ only
        // in how the factors are updated.
        g.set_seed(5);
        // Positive costs and rows the slack basis violates: the dual
        // simplex pivots from the first pass on.
        for (unsigned j = 0; j < 12; ++j) lp.columns.push_back({0, inf, 1.0 + g.generate_double()});
        for (unsigned i = 0; i < 8; ++i) {
            lp_row row;
            // The diagonal test comes first, so each of the eight rows has at least one cell and
            // no random number is drawn for that choice. Values lie between 0.5 and 1.5.
            for (unsigned j = 0; j < 12; ++j)
                if (j == i || g.generate_double() < 0.5) row.cells.push_back({j, 0.5 + g.generate_double()});
            // At x = 0 the row activity is 0, below this side, so each row is violated and offers
            // the dual simplex a leaving candidate.
            row.left = 1.0;
            row.right = 3.0;
            lp.rows.push_back(row);
        }
        ASSERT_TRUE(prepare(solver, lp));
        solver.dual_norms.set_pricing_rule(pricing_rule::steepest_edge);
        solver.dual_norms.refresh();
        run_pivots(solver, 5);
        ASSERT_EQ(solver.iteration_count, 5u);
        ASSERT_GT(solver.basis.update_count, 0);
        // Copied before the exact computation below, which writes into the same vector; a
        // reference would compare the weights with themselves.
        const vec updated = solver.dual_norms.edge_squared_norms;
        solver.basis.update_count = -1;
        // The reference weights come from new factors, so they owe nothing to the update form
        // under test.
        ASSERT_TRUE(solver.basis.refactorization());
        ASSERT_TRUE(solver.dual_norms.compute_edge_squared_norms());
        for (unsigned i = 0; i < 8; ++i) {
            const double exact = solver.dual_norms.edge_squared_norms.get(i);
            if (exact > 1e-4) {
                // The bound is relative for weights above 1 and absolute below: an exact weight of
                // 50 allows 5e-8, one of 0.01 allows 1e-9. Weights up to 1e-4 are left out.
                EXPECT_NEAR(updated.get(i), exact, 1e-9 * std::max(1.0, exact)) << i;
            }
        }
    }
}

TEST(simplex_norms, sparse_updates_equal_the_full_formulas) {
    kova_env env;
    simplex_solver solver;
    ASSERT_TRUE(prepare(solver, three_row_lp()));
    solver.dual_norms.set_pricing_rule(pricing_rule::steepest_edge);
    solver.dual_norms.refresh();
    solver.primal_norms.set_pricing_rule(pricing_rule::steepest_edge);
    ASSERT_TRUE(solver.primal_norms.compute_edge_squared_norms());
    // A pivot: leaving row 0, entering the first non-basic structural.
    const unsigned long long r = 0;
    unsigned long long q = 0;
    while (solver.variables->is_basic[q]) ++q;
    // Solving with the unit vector of row r turns rho into row r of B^-1, the row that both the
    // update row and the dual weights are built from.
    vec rho(3, 0.0);
    rho.set(r, 1.0);
    solver.basis.btran(rho);
    vec row;
    ASSERT_TRUE(solver.compute_update_row(row, rho));
    // compute_update_row leaves the positions of the nonzeros in the solver as a side result. The
    // copy must be taken after the call and is what the sparse forms walk over.
    const index_list row_nonzeros = solver.update_row_nonzeros;
    vec column(3, 0.0);
    for (const auto& cell : solver.working_model->get_constraint_matrix().get_columns()[q].cells)
        column.set(cell.row, cell.value);
    // After this solve the column holds B^-1 a_q, the entering column in terms of the basis. Its
    // nonzeros are therefore collected afterwards, not from the cells of the matrix.
    solver.basis.ftran(column);
    index_list column_nonzeros;
    for (unsigned long long i = 0; i < 3; ++i)
        if (column.get(i) != 0.0) column_nonzeros.push_back(i);
    const unsigned long long p = solver.basis.basis_heading[r];

    // The first update after an exact computation bounds every weight; the
    // second one shows the sparse form.
    dual_edge_norms dual_sparse = solver.dual_norms;
    // Two copies of one state take the same updates, one with the list of nonzeros and one with
    // nullptr for the full loop. The solver's own weights stay as they were for the checks further
    // down.
    dual_edge_norms dual_full = solver.dual_norms;
    for (int k = 0; k < 2; ++k) {
        dual_sparse.update_before_basis_pivot(r, column, rho, 1e-4, &column_nonzeros);
        dual_full.update_before_basis_pivot(r, column, rho, 1e-4, nullptr);
    }
    // Equality without a tolerance: the sparse form may skip zeros, but it must reach the same
    // values as the full loop.
    for (unsigned i = 0; i < 3; ++i) EXPECT_EQ(dual_sparse.edge_squared_norms.get(i), dual_full.edge_squared_norms.get(i));

    primal_edge_norms primal_sparse = solver.primal_norms;
    primal_edge_norms primal_full = solver.primal_norms;
    primal_sparse.update_before_basis_pivot(r, p, q, row, column, &row_nonzeros);
    primal_full.update_before_basis_pivot(r, p, q, row, column, nullptr);
    for (unsigned j = 0; j < 7; ++j)
        if (!solver.variables->is_basic[j]) {  // basic weights are never read
            EXPECT_EQ(primal_sparse.edge_squared_norms.get(j), primal_full.edge_squared_norms.get(j)) << j;
        }

    reduced_costs costs_sparse = solver.costs;
    reduced_costs costs_full = solver.costs;
    // The reduced costs are brought up to date while the callbacks are still in place. The lists
    // are then emptied, so the updates of the copies call nothing that was registered with the
    // solver's own object.
    costs_sparse.get_reduced_costs();
    costs_full.get_reduced_costs();
    costs_sparse.callbacks.clear();
    costs_full.callbacks.clear();
    // The argument order differs from that of the norms: entering variable first, then the leaving
    // row. Since both are plain integers, a swap would compile.
    ASSERT_TRUE(costs_sparse.update_before_basis_pivot(q, r, column, row, &row_nonzeros));
    ASSERT_TRUE(costs_full.update_before_basis_pivot(q, r, column, row, nullptr));
    for (unsigned j = 0; j < 7; ++j)
        EXPECT_EQ(costs_sparse.reduced_cost_values.get(j), costs_full.reduced_cost_values.get(j)) << j;

    // The update row equals rho^T [A I] through the matrix's own product.
    vec reference;
    ASSERT_TRUE(solver.working_model->get_constraint_matrix().btran_ex1(reference, rho, solver.drop_tolerance));
    for (unsigned j = 0; j < 7; ++j) {
        // The matrix product covers the four structurals only. A logical's column is a unit
        // vector, so its entry is taken straight from rho: index 5 reads rho at 1.
        double expected = j < 4 ? reference.get(j) : rho.get(j - 4);
        // The update row holds 0 for variables that are not relevant and for entries no larger
        // than the drop tolerance, so the reference is cut in the same way.
        if (!solver.variables->is_relevant[j] || std::fabs(expected) <= solver.drop_tolerance) expected = 0.0;
        EXPECT_EQ(row.get(j), expected) << j;
    }
}

TEST(simplex_costs, dual_feasibility_tolerance_grows_with_the_basic_residual) {
    kova_env env;
    struct residual_case {
        double residual;
        double tolerance;
        bool notice;
    };
    // The tolerance becomes the residual, kept between 1e-8 and 1e-4: 3e-6 is taken as it is, 0.5
    // is cut to 1e-4, and 5e-9 leaves 1e-8 in place and so logs no change.
    const residual_case cases[] = {{3e-6, 3e-6, true}, {0.5, 1e-4, true}, {5e-9, 1e-8, false}};
    for (const residual_case& c : cases) {
        SCOPED_TRACE(c.residual);
        env.log().reset();
        simplex_solver solver;
        ASSERT_TRUE(prepare(solver, three_row_lp()));
        reduced_costs& costs = solver.costs;
        // Fills basic_costs from the current basis; it has to run before the entry is altered, or
        // there would be nothing meaningful to disturb.
        costs.compute_basic_objective();
        // A basic cost off by the residual leaves that residual in d_B.
        costs.basic_costs.set(0, costs.basic_costs.get(0) - c.residual);
        // Both results are marked stale, so the dual values are solved again from the altered
        // basic costs before the reduced costs are formed.
        costs.dual_values_invalid = true;
        costs.reduced_costs_invalid = true;
        costs.compute_reduced_costs();
        EXPECT_DOUBLE_EQ(costs.dual_feasibility_tolerance, c.tolerance);
        EXPECT_EQ(env.contains_part("Changing dual feasibility tolerance to"), c.notice);
        EXPECT_TRUE(costs.precise);
    }
}

TEST(simplex_costs, pivot_update_shifts_and_perturbation) {
    kova_env env;
    env.set({{"kova.use_random_generator", "false"}});
    simplex_solver solver;
    ASSERT_TRUE(prepare(solver, three_row_lp()));
    reduced_costs& costs = solver.costs;
    // Brings the reduced costs up to date before single values are read or set by hand.
    costs.get_reduced_costs();
    // Update after a pivot: d_p = -d_q / pivot, d_q = 0.
    vec alpha_r(7, 0.0);
    alpha_r.set(1, 0.5);
    const double d_q = costs.reduced_cost_values.get(0);
    // Entering 0, leaving 4, pivot 2. Afterwards the reduced costs are updated rather than
    // computed afresh, which is why precise drops to false.
    ASSERT_TRUE(costs.update_reduced_costs(0, 4, 2.0, alpha_r));
    EXPECT_EQ(costs.reduced_cost_values.get(4), -d_q / 2.0);
    EXPECT_EQ(costs.reduced_cost_values.get(0), 0.0);
    EXPECT_FALSE(costs.precise);
    // A vanishing entering reduced cost asks for a refactorisation instead.
    costs.reduced_cost_values.set(1, 1e-15);
    ASSERT_TRUE(costs.update_reduced_costs(1, 5, 2.0, alpha_r));
    // The call returned true without applying the pivot, so true does not mean that d is current:
    // the two flags carry the outcome. False is kept for refused input, as below with equal
    // variables or a pivot of 1e-15.
    EXPECT_TRUE(costs.refactorization_requested);
    EXPECT_TRUE(costs.reduced_costs_invalid);
    EXPECT_FALSE(costs.update_reduced_costs(1, 1, 2.0, alpha_r));
    EXPECT_FALSE(costs.update_reduced_costs(1, 5, 1e-15, alpha_r));

    // Shifts: margin t = shift_factor * tolerance.
    costs.get_reduced_costs();
    costs.shift_factor = 0.01;
    costs.dual_feasibility_tolerance = 1e-8;
    costs.reduced_cost_values.set(3, 3e-10);
    const double before = costs.cost_shifts.get(3);
    // The margin is 0.01 * 1e-8 = 1e-10. Going upwards, d = 3e-10 has the wrong sign and is moved
    // to -1e-10, so the cost shift changes by -4e-10. A value of -5e-10 is already past the margin
    // and stays.
    costs.shift_if_needed(true, 3);
    EXPECT_DOUBLE_EQ(costs.reduced_cost_values.get(3), -1e-10);
    EXPECT_NEAR(costs.cost_shifts.get(3) - before, -4e-10, 1e-24);
    EXPECT_TRUE(costs.has_shifts);
    costs.reduced_cost_values.set(3, -5e-10);
    costs.shift_if_needed(true, 3);
    EXPECT_DOUBLE_EQ(costs.reduced_cost_values.get(3), -5e-10);
    costs.clear_and_remove_shifts();
    EXPECT_FALSE(costs.has_shifts);
    EXPECT_EQ(costs.cost_shifts.get(3), 0.0);

    // Perturbation: costs (-1, -2, 1, -1.5) on a lower-bounded, a boxed, a
    // free and a lower-bounded column; largest cost 2; factor 1.5 without
    // the random generator.
    costs.relative_cost_perturbation = 1e-5;
    costs.max_relative_cost_perturbation = 1e-7;
    costs.perturb();
    // This is 1.5e-5 + 2e-7 = 1.52e-5. At a lower bound the shift is upwards, which raises d and
    // keeps it on the feasible side; the boxed column with its negative cost is shifted down by
    // 3.02e-5.
    EXPECT_DOUBLE_EQ(costs.cost_shifts.get(0), 1e-5 * 1.5 * 1.0 + 1e-7 * 2.0);
    EXPECT_DOUBLE_EQ(costs.cost_shifts.get(1), -(1e-5 * 1.5 * 2.0 + 1e-7 * 2.0));
    // A free column needs a reduced cost of 0, so a shift in either direction would disturb it.
    EXPECT_EQ(costs.cost_shifts.get(2), 0.0);
    EXPECT_DOUBLE_EQ(costs.cost_shifts.get(3), 1e-5 * 1.5 * 1.5 + 1e-7 * 2.0);
    EXPECT_EQ(costs.cost_shifts.get(4), 0.0);  // logicals untouched
}

TEST(simplex_costs, exact_reduced_cost_and_zeroing_a_cost) {
    kova_env env;
    simplex_solver solver;
    ASSERT_TRUE(prepare(solver, three_row_lp()));
    reduced_costs& costs = solver.costs;
    // While d is invalid the exact value is only stored.
    costs.reduced_costs_invalid = true;
    vec column(3, 0.0);
    unsigned long long q = 0;
    while (solver.variables->is_basic[q]) ++q;
    for (const auto& cell : solver.working_model->get_constraint_matrix().get_columns()[q].cells)
        column.set(cell.row, cell.value);
    solver.basis.ftran(column);
    const double exact = costs.get_precision_reduced_cost(q, column);
    // With d invalid there is no old value to judge the exact one against, so it is stored and no
    // refactorisation is requested. The full computation that follows must agree with it.
    EXPECT_EQ(costs.reduced_cost_values.get(q), exact);
    EXPECT_FALSE(costs.refactorization_requested);
    EXPECT_NEAR(costs.get_reduced_costs().get(q), exact, 1e-12);
    // A basic variable keeps its cost; a non-basic one loses it.
    unsigned long long basic = solver.basis.basis_heading[0];
    const double kept = solver.working_model->get_objective_coef(basic);
    // A basic cost enters the dual values and through them other reduced costs, so the request is
    // refused and the cost kept. A non-basic cost enters its own reduced cost alone, which drops
    // by exactly c_q.
    EXPECT_FALSE(costs.set_non_basic_variable_cost_to_zero(basic));
    EXPECT_EQ(solver.working_model->get_objective_coef(basic), kept);
    const double d_before = costs.reduced_cost_values.get(q);
    const double c_q = solver.working_model->get_objective_coef(q);
    EXPECT_TRUE(costs.set_non_basic_variable_cost_to_zero(q));
    EXPECT_EQ(solver.working_model->get_objective_coef(q), 0.0);
    EXPECT_EQ(costs.reduced_cost_values.get(q), d_before - c_q);
}

TEST(simplex_costs, maximum_dual_infeasibility_counts_free_variables_at_any_sign) {
    kova_env env;
    env.set({{"kova.initial_basis_rule", "none"}});
    simplex_solver solver;
    ASSERT_TRUE(prepare(solver, three_row_lp()));
    reduced_costs& costs = solver.costs;
    costs.get_reduced_costs();
    // With the structurals at 0 and the logicals basic, the maximum can only come from the values
    // set below.
    for (unsigned j = 0; j < 4; ++j) costs.reduced_cost_values.set(j, 0.0);
    // Far below any feasibility tolerance used in these tests, yet reported: the maximum is taken
    // over raw values, not over those beyond a tolerance.
    costs.reduced_cost_values.set(2, 1e-12);  // column 2 is free and non-basic
    EXPECT_EQ(costs.compute_maximum_dual_infeasibility(true), 1e-12);
    costs.reduced_cost_values.set(0, -0.25);  // at its lower bound, may increase
    EXPECT_EQ(costs.compute_maximum_dual_infeasibility(true), 0.25);
    // At a lower bound a positive reduced cost is feasible, so the maximum falls back to the free
    // column's 1e-12.
    costs.reduced_cost_values.set(0, 0.25);
    EXPECT_EQ(costs.compute_maximum_dual_infeasibility(true), 1e-12);
}

}  // namespace
}  // namespace zb::kova::testing
