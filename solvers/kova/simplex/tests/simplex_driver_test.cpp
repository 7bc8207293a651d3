// The solve driver: outcomes of the final statuses, the time and iteration
// limits, the feasibility phases, the final checks, and the model
// preparation's refusals.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "core/base/ssb.h"
#include "core/events/dispatcher.h"
#include "core/testing/test_root.h"
#include "solvers/kova/simplex/tests/simplex_test_support.h"

namespace zb::kova::testing {
namespace {

// A feasible, bounded LP large enough to need many pivots.
tiny_lp dense_lp(unsigned rows, unsigned cols) {
    zb::random_generator g;
    g.set_seed(3);
    tiny_lp lp;
    for (unsigned j = 0; j < cols; ++j) lp.columns.push_back({0.0, inf, -1.0 - g.generate_double()});
    for (unsigned i = 0; i < rows; ++i) {
        lp_row row;
        for (unsigned j = 0; j < cols; ++j)
            if (g.generate_double() < 0.5) row.cells.push_back({j, 0.1 + g.generate_double()});
        row.right = 10.0 + g.generate_double();
        lp.rows.push_back(row);
    }
    for (unsigned j = 0; j < cols; ++j) lp.rows[j % rows].cells.push_back({j, 0.05});
    return lp;
}

// Final statuses and the outcome the component reports: only proven ones
// give an answer; a dual infeasible end without a decision (3), an
// infeasible-or-unbounded end that was not split (4) and a dual-feasible
// point that is not a solution (9) give 0, as do an abnormal end and the
// initial status.
TEST(simplex_driver, final_statuses_map_to_outcomes) {
    kova_env env;
    simplex_solver solver;
    using ps = problem_status_type;
    using rs = zb::result_status;
    struct row {
        ps status;
        bool iteration_limit;
        rs outcome;
    };
    const row rows[] = {
        {ps::abnormal, false, rs::unknown},
        {ps::optimal, false, rs::optimum},
        {ps::primal_infeasible, false, rs::infeasible},
        {ps::dual_infeasible, false, rs::unknown},
        {ps::infeasible_or_unbounded, false, rs::unknown},
        {ps::primal_unbounded, false, rs::unbounded},
        {ps::dual_unbounded, false, rs::infeasible},
        {ps::init, false, rs::unknown},
        {ps::primal_feasible, false, rs::feasible},
        {ps::dual_feasible, false, rs::unknown},
        {ps::invalid_problem, false, rs::error},
        // At the iteration limit a feasible or dual-feasible point proves nothing.
        {ps::primal_feasible, true, rs::unknown},
        {ps::dual_feasible, true, rs::unknown},
        {ps::optimal, true, rs::optimum},
    };
    for (const row& r : rows) {
        solver.problem_status = r.status;
        solver.iteration_limit_reached = r.iteration_limit;
        EXPECT_EQ(solver.outcome_of_status(), r.outcome) << problem_status_name(r.status) << (r.iteration_limit ? " at the limit" : "");
    }
}

// The final basis of the optimisation phase does not factorise: a hook puts
// x2, whose column duplicates the basic x0's, into the place of the basic
// x1. The driver repairs the basis with a logical column, recomputes the
// point and solves on to the optimum of the unchanged LP, in both simplex
// variants.
TEST(simplex_driver, a_final_basis_that_does_not_factorise_is_repaired_and_solved_on) {
    using status_index_list = zb::zb_vector<unsigned long long>;
    kova_env env;
    BasisRepresentation::s_singular_dumped = true;  // no diagnostics files
    // max x0 + x1 + 0.5 x2; x0 + 2 x1 + x2 <= 4, 3 x0 + x1 + 3 x2 <= 6.
    const tiny_lp lp{true,
                     {{0, inf, 1}, {0, inf, 1}, {0, inf, 0.5}},
                     {{-inf, 4, {{0, 1}, {1, 2}, {2, 1}}}, {-inf, 6, {{0, 3}, {1, 1}, {2, 3}}}}};
    const solve_result reference = solve_lp(lp);
    ASSERT_EQ(reference.outcome, zb::result_status::optimum);
    ASSERT_NEAR(reference.objective, 2.8, 1e-9);
    std::size_t repairs = 0;
    for (const char* dual : {"true", "false"}) {
        SCOPED_TRACE(dual);
        env.set({{"kova.use_dual_simplex", dual}});
        simplex_solver solver;
        int calls = 0;
        bool corrupted = false;
        solver.before_final_refactorization = [&]() {
            if (calls++ != 0) return;
            auto& heading = solver.basis.basis_heading;
            const auto x1 = std::find(heading.begin(), heading.end(), 1u);
            if (x1 == heading.end() || std::find(heading.begin(), heading.end(), 0u) == heading.end()) return;
            *x1 = 2;
            solver.variables->update_to_non_basic_status(status_index_list{1}, variable_status::at_lower_bound);
            solver.variables->update_to_basis_status(status_index_list{2});
            solver.basis.update_count = -1;
            corrupted = true;
        };
        const solve_result r = solve_lp(lp, &solver);
        ASSERT_TRUE(corrupted) << "x0 and x1 are basic at the optimum";
        EXPECT_GE(calls, 2);
        EXPECT_TRUE(env.contains("Post-phase-II basis refactorization failed; repairing the basis."));
        EXPECT_EQ(env.lines_with("Post-phase-II: repaired singular basis at iteration").size(), ++repairs);
        EXPECT_EQ(r.outcome, zb::result_status::optimum);
        EXPECT_NEAR(r.objective, reference.objective, 1e-9);
        ASSERT_EQ(r.x.size(), 3u);
        for (std::size_t j = 0; j < 3; ++j) EXPECT_NEAR(r.x[j], reference.x[j], 1e-9) << j;
        EXPECT_TRUE(r.valid);
    }
}

TEST(simplex_driver, time_out_hands_back_the_current_point_as_invalid) {
    kova_env env;
    env.set({{"kova.time_limit", "0.00001"}});  // 10 microseconds
    simplex_solver solver;
    const solve_result r = solve_lp(dense_lp(60, 80), &solver);
    EXPECT_EQ(r.outcome, zb::result_status::timeout);
    EXPECT_TRUE(env.contains_part("Simplex solver search was interrupted due to timeout: "));
    EXPECT_TRUE(env.contains_part("(limit = 10.000 (mks))"));
    EXPECT_EQ(r.x.size(), 80u);
    EXPECT_FALSE(r.valid);
    EXPECT_FALSE(solver.running);
}

// A second solve of the same run (after a claim fails its certificate)
// counts the time the first one spent against the one limit: nothing left
// ends it at once, without an answer.
TEST(simplex_driver, a_solve_counts_the_time_already_spent_against_its_limit) {
    struct spent_case {
        const char* limit;
        std::uint64_t spent_us;
        zb::result_status outcome;
    };
    const spent_case cases[] = {
        {"20", 0, zb::result_status::optimum},        {"20", 19000000, zb::result_status::optimum},
        {"20", 20000000, zb::result_status::timeout}, {"20", 60000000, zb::result_status::timeout},
        {"0", 60000000, zb::result_status::optimum},  // no limit of its own
    };
    for (const spent_case& c : cases) {
        SCOPED_TRACE(ssb("limit %s s, spent %llu us", c.limit, static_cast<unsigned long long>(c.spent_us)).c_str());
        kova_env env;
        env.set({{"kova.time_limit", c.limit}});
        simplex_solver solver;
        ASSERT_TRUE(solver.init());
        auto storage = dense_lp(20, 30).storage();
        ASSERT_TRUE(solver.load_from_storage(storage));
        EXPECT_EQ(solver.solve(c.spent_us), c.outcome);
        EXPECT_GE(solver.accumulated_time, c.spent_us);
        EXPECT_FALSE(solver.running);
    }
}

TEST(simplex_driver, an_expired_global_timer_stops_the_solve_like_its_own_limit) {
    kova_env env;
    env.set({{"kova.time_limit", "0"}});  // no limit of its own
    // A root over the same services plus a dispatcher whose "global_timer"
    // has run out, as after an interrupt.
    zb::events::dispatcher events;
    zb::service_table table;
    table.log_manager = &env.log();
    table.param_manager = &env.params();
    table.profiler = &env.profiler();
    table.dispatcher = &events;
    zb::testing::test_root root(table);
    auto global = events.create_timer("global_timer");
    global->limit_us = 1;
    global->start();
    simplex_solver solver;
    const solve_result r = solve_lp(dense_lp(60, 80), &solver);
    EXPECT_EQ(r.outcome, zb::result_status::timeout);
    EXPECT_FALSE(r.valid);
    EXPECT_TRUE(env.contains_part("Simplex solver search was interrupted due to timeout: "));

    // A global timer that has not run out changes nothing.
    global->limit_us = 0;
    simplex_solver unlimited;
    EXPECT_EQ(solve_lp(dense_lp(60, 80), &unlimited).outcome, zb::result_status::optimum);
}

TEST(simplex_driver, iteration_limit_ends_the_solve_without_a_claim) {
    kova_env env;
    for (const char* dual : {"true", "false"}) {
        SCOPED_TRACE(dual);
        // No time limit: the solve must still come to an end.
        env.set({{"kova.time_limit", "0"}, {"kova.iteration_limit", "2"}, {"kova.use_dual_simplex", dual}});
        simplex_solver solver;
        const solve_result r = solve_lp(dense_lp(30, 40), &solver);
        EXPECT_EQ(r.outcome, zb::result_status::unknown);
        EXPECT_FALSE(r.valid);
        EXPECT_TRUE(solver.iteration_limit_reached);
        EXPECT_LE(solver.phase_two_iterations, 2u);
    }
}

TEST(simplex_driver, dual_feasible_start_runs_no_phase_one) {
    kova_env env;
    // Positive costs on lower-bounded columns: the slack basis is dual feasible.
    simplex_solver solver;
    const solve_result r = solve_lp(tiny_lp{false, {{0, inf, 1}, {0, inf, 2}}, {{1, inf, {{0, 1}, {1, 1}}}}}, &solver);
    EXPECT_EQ(r.outcome, zb::result_status::optimum);
    EXPECT_NEAR(r.objective, 1.0, 1e-12);
    EXPECT_EQ(solver.phase_one_iterations, 0u);
    EXPECT_GT(solver.phase_two_iterations, 0u);
}

TEST(simplex_driver, unbounded_problems_report_unbounded_with_a_ray) {
    kova_env env;
    // max x + y, x - y <= 1.
    const tiny_lp lp{true, {{0, inf, 1}, {0, inf, 1}}, {{-inf, 1, {{0, 1}, {1, -1}}}}};
    for (const char* dual : {"true", "false"}) {
        SCOPED_TRACE(dual);
        env.set({{"kova.use_dual_simplex", dual}});
        simplex_solver solver;
        const solve_result r = solve_lp(lp, &solver);
        EXPECT_EQ(r.outcome, zb::result_status::unbounded);
        EXPECT_EQ(solver.problem_status, problem_status_type::primal_unbounded);
        ASSERT_EQ(solver.primal_ray.size(), 3u);
        // Along the ray the (minimised, negated) objective falls and the row stays satisfied.
        const double slope = -solver.primal_ray[0] - solver.primal_ray[1];
        EXPECT_LT(slope, 0.0);
        EXPECT_LE(solver.primal_ray[0] - solver.primal_ray[1], 1e-12);
        EXPECT_FALSE(r.valid);
    }
}

TEST(simplex_driver, infeasible_problems_report_infeasible) {
    kova_env env;
    const tiny_lp lp{false, {{0, inf, 1}, {0, inf, 1}}, {{5, inf, {{0, 1}, {1, 1}}}, {-inf, 3, {{0, 1}, {1, 1}}}}};
    env.set({{"kova.use_dual_simplex", "true"}});
    simplex_solver dual_solver;
    EXPECT_EQ(solve_lp(lp, &dual_solver).outcome, zb::result_status::infeasible);
    EXPECT_EQ(dual_solver.problem_status, problem_status_type::dual_unbounded);  // dual unbounded
    EXPECT_EQ(dual_solver.dual_ray.size(), 2u);

    env.set({{"kova.use_dual_simplex", "false"}});
    simplex_solver primal_solver;
    const solve_result r = solve_lp(lp, &primal_solver);
    EXPECT_EQ(r.outcome, zb::result_status::infeasible);
    EXPECT_EQ(primal_solver.problem_status, problem_status_type::primal_infeasible);
    EXPECT_TRUE(env.contains_part("Infeasible problem! infeasibility = "));
    // The phase-one costs stay in the working model; the loaded model's
    // objective value still comes from its own costs.
    EXPECT_NEAR(primal_solver.input_model->get_objective_value(), r.x[0] + r.x[1], 1e-12);
}

TEST(simplex_driver, residuals_above_the_tolerance_are_never_reported_optimal) {
    kova_env env;
    // Coefficients that binary floating point cannot hold exactly, and a
    // final tolerance that no computed residual meets.
    env.set({{"kova.solut_feasib_tolerance", "1e-20"}});
    const tiny_lp lp{false,
                     {{0, inf, -1}, {0, inf, -1}, {0, inf, -1}},
                     {{-inf, 0.7, {{0, 0.1}, {1, 0.3}, {2, 1.0 / 3.0}}}, {-inf, 0.9, {{0, 0.7}, {1, 0.2}, {2, 0.3}}}}};
    simplex_solver solver;
    const solve_result r = solve_lp(lp, &solver);
    EXPECT_TRUE(env.contains_part("OPTIMAL reported, yet residuals above tolerance"));
    EXPECT_EQ(r.outcome, zb::result_status::error);
    EXPECT_FALSE(r.valid);
    env.set({{"kova.solut_feasib_tolerance", "1e-6"}});
    EXPECT_EQ(solve_lp(lp).outcome, zb::result_status::optimum);
}

TEST(simplex_driver, final_residual_above_the_tolerance_is_refined_before_it_is_judged) {
    kova_env env;
    // The final residual is judged by the row rule: beyond a round-off of
    // four units in the last place of the row's terms, in the row's scale.
    // One solve with the final factors leaves the first LP within that
    // round-off (an optimum, nothing to refine); the second beyond it, and
    // correction steps do not bring it below the tolerance: still refused.
    struct refinement_case {
        unsigned rows, cols;
        zb::result_status outcome;
        std::size_t refined;
    };
    for (const refinement_case& c : {refinement_case{10, 15, zb::result_status::optimum, 0},
                                     refinement_case{20, 27, zb::result_status::error, 1}}) {
        SCOPED_TRACE(c.rows);
        env.set({{"kova.solut_feasib_tolerance", "5e-16"}});
        const std::size_t before = env.lines_with("Final primal residual refined from").size();
        simplex_solver solver;
        const solve_result r = solve_lp(dense_lp(c.rows, c.cols), &solver);
        EXPECT_EQ(env.lines_with("Final primal residual refined from").size(), before + c.refined);
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.valid, c.outcome == zb::result_status::optimum);
        if (c.outcome == zb::result_status::optimum) {
            EXPECT_LE(solver.values.compute_maximum_relative_primal_residual(), 2e-16);
        }
    }
}

TEST(simplex_driver, model_preparation_refuses_an_empty_model) {
    kova_env env;
    simplex_solver solver;
    ASSERT_TRUE(solver.init());
    // Rows and columns, but no cell.
    ASSERT_TRUE(solver.input_model->init_memory(2, 2, false));
    solver.input_model->set_objective_coef(0, 1.0);
    EXPECT_EQ(solver.solve(), zb::result_status::error);
    EXPECT_TRUE(env.contains("Initial dual model is empty!"));
}

TEST(simplex_driver, solve_without_a_loaded_model_is_an_error) {
    kova_env env;
    simplex_solver solver;  // init never called
    EXPECT_EQ(solver.solve(), zb::result_status::error);
    EXPECT_TRUE(env.contains("Input model has not been created (solve)"));
    auto storage = tiny_lp{}.storage();
    EXPECT_FALSE(solver.load_from_storage(storage));
    EXPECT_TRUE(env.contains("Input model has not been created."));
}

TEST(simplex_driver, maximisation_is_solved_on_the_negated_working_model) {
    kova_env env;
    simplex_solver solver;
    const solve_result r =
        solve_lp(tiny_lp{true, {{0, 3, 3}, {0, inf, 2}}, {{-inf, 4, {{0, 1}, {1, 1}}}, {-inf, 6, {{0, 1}, {1, 3}}}}}, &solver);
    EXPECT_EQ(r.outcome, zb::result_status::optimum);
    EXPECT_NEAR(r.objective, 11.0, 1e-12);
    EXPECT_FALSE(solver.working_model->get_maximization());
    EXPECT_EQ(solver.working_model->get_objective_coef(0), -3.0);
    EXPECT_TRUE(solver.input_model->get_maximization());
    EXPECT_EQ(solver.input_model->get_objective_coef(0), 3.0);
    EXPECT_EQ(solver.final_dual_values.size(), 2u);
    EXPECT_EQ(solver.final_reduced_costs.size(), 4u);
}

TEST(simplex_driver, problem_status_names) {
    const char* names[] = {"abnormal",       "optimal",          "primal infeasible", "dual infeasible",
                           "infeasible or unbounded", "primal unbounded", "dual unbounded", "init",
                           "primal feasible", "dual feasible",   "invalid problem"};
    for (int s = 0; s <= 10; ++s)
        EXPECT_STREQ(problem_status_name(static_cast<problem_status_type>(s)), names[s]);
    EXPECT_STREQ(problem_status_name(static_cast<problem_status_type>(11)), "unknown");
}

TEST(simplex_driver, singleton_columns_start_at_their_cheaper_bound_on_the_primal_path) {
    // Column 0 has one entry, a negative cost and a finite upper bound;
    // column 1 has two entries.
    const tiny_lp lp{false, {{0, 3, -1}, {0, 5, -1}}, {{-inf, 10, {{0, 1}, {1, 1}}}, {-inf, 10, {{1, 1}}}}};
    struct placement_case {
        const char* dual;
        const char* rule;
        variable_status status;
    };
    const placement_case cases[] = {
        {"false", "triangular", variable_status::at_upper_bound},
        {"false", "MaRoS", variable_status::at_lower_bound},  // "maros" in any case suppresses it
        {"true", "triangular", variable_status::at_lower_bound},  // never on the dual path
    };
    for (const placement_case& c : cases) {
        SCOPED_TRACE(std::string(c.dual) + " " + c.rule);
        kova_env env;
        env.set({{"kova.use_dual_simplex", c.dual}, {"kova.initial_basis_rule", c.rule}});
        simplex_solver solver;
        ASSERT_TRUE(prepare(solver, lp));
        EXPECT_EQ(solver.variables->statuses[0], c.status);
        EXPECT_EQ(solver.variables->statuses[1], variable_status::at_lower_bound);
    }
}

// A crash basis above the condition threshold makes way for the crash
// within its rows' pivots where that one passes, else for the logical basis.
TEST(simplex_driver, starting_basis_above_the_condition_threshold_makes_way_for_the_logical_one) {
    struct start_case {
        const char* name;
        tiny_lp lp;
        std::vector<u64> heading;  // the start at a threshold just below the crash's bound
        const char* line;
        double objective;
    };
    const start_case cases[] = {
        // Equality rows with zero costs: the crash puts structural columns
        // in; x1's 4 in the row x0 covers is refused within the pivots.
        {"the crash within the pivots passes",
         tiny_lp{false, {{0, inf, 0}, {0, inf, 0}, {0, inf, 1}}, {{2, 2, {{0, 1}, {1, 4}}}, {1, 1, {{1, 1}, {2, 1}}}}},
         {0, 4},
         "the solve starts from the crash whose columns grow by at most 1 per row",
         0.5},
        // The one crash column stays within its pivots: both crashes fail alike.
        {"both crashes fail: the logical basis",
         tiny_lp{false, {{0, inf, 0}, {0, inf, 1}}, {{1, 1, {{0, 1}}}, {-inf, 5, {{0, 0.5}, {1, 1}}}}},
         {2, 3},
         "the solve starts from the basis of the rows' logical columns instead",
         0.0},
    };
    for (const start_case& c : cases) {
        SCOPED_TRACE(c.name);
        kova_env env;
        simplex_solver probe;
        ASSERT_TRUE(prepare(probe, c.lp));
        const double condition = probe.basis.compute_upper_bound_condition_number();
        ASSERT_GT(condition, 1.0);
        // A threshold equal to the bound passes; one just below it fails.
        env.set({{"kova.initial_condition_thresholds", zb::ssb("%.17g", condition).c_str()}});
        simplex_solver equal;
        EXPECT_TRUE(prepare(equal, c.lp));
        EXPECT_FALSE(env.contains_part("does not factorise"));
        env.set({{"kova.initial_condition_thresholds", zb::ssb("%.17g", std::nextafter(condition, 0.0)).c_str()}});
        simplex_solver below;
        ASSERT_TRUE(prepare(below, c.lp));
        EXPECT_TRUE(env.contains_part("The crash basis does not factorise to factors that solve with it"));
        EXPECT_TRUE(env.contains_part(c.line)) << c.line;
        EXPECT_EQ(std::vector<u64>(below.basis.basis_heading.begin(), below.basis.basis_heading.end()), c.heading);
        // The solve goes on from there to the optimum.
        const solve_result solved = solve_lp(c.lp);
        EXPECT_EQ(solved.outcome, zb::result_status::optimum);
        EXPECT_NEAR(solved.objective, c.objective, 1e-12);
    }
}

}  // namespace
}  // namespace zb::kova::testing
