// The KOVA component: the runner's calls (init_memory, init, app_main,
// destroy) with handed-over storages, missing and unreadable input,
// infeasible input data, statuses no tolerance may decide, the report
// lines of a solved run, the solution file and statistics switches, the
// duration texts, and the parallel-MIP controller the component holds.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "core/stat/profiler.h"
#include "model/lp_model.h"
#include "model/lp_storage.h"
#include "solvers/kova/kova_algorithm.h"
#include "solvers/kova/kova_algorithm_impl.h"
#include "solvers/kova/simplex/tests/simplex_test_support.h"
#include "solvers/kova/tests/component_support.h"

namespace zb::kova::testing {
namespace {

// max 3x + 2y, x + y <= 4, x + 3y <= 6, x <= 3: 11.
tiny_lp small_max_lp() {
    return tiny_lp{true, {{0, 3, 3}, {0, inf, 2}}, {{-inf, 4, {{0, 1}, {1, 1}}}, {-inf, 6, {{0, 1}, {1, 3}}}}};
}

struct component_run {
    kova_algorithm_impl impl{inert_pmip_controllers()};
    bool ready = false;
    explicit component_run() { ready = impl.init_memory() && impl.init(); }
};

TEST(simplex_component, handed_storage_is_solved_and_becomes_the_lp_model) {
    kova_env env;
    component_run run;
    ASSERT_TRUE(run.ready);
    EXPECT_TRUE(run.impl.is_running());
    run.impl.set_lp_storage(small_max_lp().storage());
    EXPECT_EQ(run.impl.app_main(), 30);
    EXPECT_EQ(run.impl.get_result_status(), zb::result_status::optimum);
    const std::shared_ptr<zb::lp::lp_model> model = run.impl.get_lp_model();
    ASSERT_TRUE(model);
    EXPECT_EQ(model, run.impl.get_solver()->input_model);
    EXPECT_NEAR(model->get_objective_value(), 11.0, 1e-9);
    EXPECT_TRUE(model->get_maximization());
    const zb::lp::lp_solution_info& info = model->get_solution_info();
    EXPECT_EQ(info.result_status, zb::result_status::optimum);
    EXPECT_EQ(info.total_iterations,
              run.impl.get_solver()->phase_one_iterations + run.impl.get_solver()->phase_two_iterations);
    EXPECT_GE(info.solving_time, 0.0);
    EXPECT_TRUE(env.contains("objective value : 11.000000"));
    EXPECT_TRUE(env.contains_part("  full solution : has 2 values; model objective value = 11.000000000000 {obj_sense=max}"));
    EXPECT_TRUE(env.contains_part("KOVA solve time : "));
    EXPECT_TRUE(env.contains("----- ------------------------------ [SECTION = result] -----------------------------------"));
    // No solution folder and no statistics by default.
    EXPECT_FALSE(env.contains_part("LP solution file"));
    EXPECT_FALSE(env.contains_part("statistics data"));
    run.impl.destroy();
    EXPECT_FALSE(run.impl.is_running());
    EXPECT_FALSE(run.impl.get_solver());
    EXPECT_FALSE(run.impl.get_lp_readers());
}

TEST(simplex_component, unusable_input_ends_with_an_error) {
    kova_env env;
    struct input_case {
        const char* name;
        std::shared_ptr<zb::lp::lp_storage> storage;
        std::string file;
        const char* message;
    };
    auto no_columns = std::make_shared<zb::lp::lp_storage>();
    const input_case cases[] = {
        {"no storage, no file", nullptr, "", "Input LP file name is empty."},
        {"storage without columns, no file", no_columns, "", "Input LP file name is empty."},
        {"unreadable file", nullptr, "/nonexistent/folder/model.mps", "Parsing LP file failed: <"},
    };
    for (const input_case& c : cases) {
        SCOPED_TRACE(c.name);
        env.log().reset();
        component_run run;
        ASSERT_TRUE(run.ready);
        run.impl.set_lp_storage(c.storage);
        run.impl.set_lp_file_name(c.file);
        EXPECT_EQ(run.impl.app_main(), 101);
        EXPECT_EQ(run.impl.get_result_status(), zb::result_status::error);
        EXPECT_TRUE(env.contains_part(c.message));
        EXPECT_TRUE(env.contains("Error parsing input data from LP storage. Returned (101)"));
        EXPECT_FALSE(run.impl.get_lp_model());
        // The early exits skip the closing lines.
        EXPECT_FALSE(env.contains_part("solve time"));
    }
}

// Bounds and an objective without any row are a model: solved on a copy with
// a free row, the caller's storage unchanged.
TEST(simplex_component, a_model_without_rows_is_solved) {
    kova_env env;
    struct row_less_case {
        const char* name;
        tiny_lp lp;
        int status;
        double objective;
        std::vector<double> x;
    };
    const row_less_case cases[] = {
        {"minimum at the bounds", tiny_lp{false, {{1, 4, 2}, {-2, 3, -1}}, {}}, 30, -1.0, {1.0, 3.0}},
        {"maximum at the bounds", tiny_lp{true, {{1, 4, 2}, {-2, 3, -1}}, {}}, 30, 10.0, {4.0, -2.0}},
        {"no bound in the objective's direction", tiny_lp{true, {{0, inf, 1}}, {}}, 22, 0.0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        component_run run;
        ASSERT_TRUE(run.ready);
        const std::shared_ptr<zb::lp::lp_storage> storage = c.lp.storage();
        run.impl.set_lp_storage(storage);
        EXPECT_EQ(run.impl.app_main(), c.status);
        EXPECT_EQ(storage->get_row_count(), 0u) << "the caller's storage stays as it was";
        if (c.status != 30) continue;
        const std::shared_ptr<zb::lp::lp_model> model = run.impl.get_lp_model();
        ASSERT_TRUE(model);
        EXPECT_NEAR(model->get_objective_value(), c.objective, 1e-9);
        const zb::lp::lp_solution& solution = model->get_solution();
        ASSERT_EQ(solution.get_x_size(), c.x.size());
        for (std::size_t j = 0; j < c.x.size(); ++j) EXPECT_NEAR(solution.get_x(j), c.x[j], 1e-9) << j;
    }
}

TEST(simplex_component, infeasible_input_data_is_not_solved) {
    kova_env env;
    env.set({{"kova.saving_statistics", "true"}});
    component_run run;
    ASSERT_TRUE(run.ready);
    tiny_lp lp = small_max_lp();
    lp.rows[0].left = 5;  // 5 <= x + y <= 4
    lp.rows[0].right = 4;
    auto storage = lp.storage();
    ASSERT_TRUE(storage->input_infeasible);
    run.impl.set_lp_storage(storage);
    EXPECT_EQ(run.impl.app_main(), 20);
    EXPECT_EQ(run.impl.get_result_status(), zb::result_status::infeasible);
    EXPECT_TRUE(env.contains("Model <tiny> is infeasible by its input data (contradictory bounds or borders): solving "
                             "is not started."));
    // The claim went through the verdict, which proved it by the crossed borders.
    ASSERT_TRUE(run.impl.get_solver()->input_model);
    EXPECT_TRUE(run.impl.get_solver()->input_model->get_solution_info().certified);
    EXPECT_FALSE(run.impl.get_lp_model());
    EXPECT_FALSE(env.contains_part("statistics data"));
}

// Input the simplex cannot answer for: numbers that are not finite where a
// finite one is needed and a quadratic objective end with 101 and a message
// naming the place; contradictory borders in a storage that was never
// validated (as one built by a caller) answer 20 as a file's would.
TEST(simplex_component, unusable_numbers_and_model_kinds_are_refused) {
    kova_env env;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct input_case {
        const char* name;
        std::function<void(zb::lp::lp_storage&)> spoil;
        int outcome;
        const char* message;
    };
    const input_case cases[] = {
        {"NaN objective coefficient", [&](zb::lp::lp_storage& s) { s.add_objective_item(1, nan); }, 101,
         "Objective coefficient of column <x1> (1) is not a finite number (nan). (101)"},
        {"infinite objective coefficient", [](zb::lp::lp_storage& s) { s.add_objective_item(0, -inf); }, 101,
         "Objective coefficient of column <x0> (0) is not a finite number (-inf). (101)"},
        {"NaN matrix cell", [&](zb::lp::lp_storage& s) { s.add_cell(1, 0, nan); }, 101,
         "Matrix cell of row <r1> (1) and column <x0> (0) is not a finite number (nan). (101)"},
        {"infinite matrix cell", [](zb::lp::lp_storage& s) { s.add_cell(0, 1, inf); }, 101,
         "Matrix cell of row <r0> (0) and column <x1> (1) is not a finite number (inf). (101)"},
        {"NaN row border", [&](zb::lp::lp_storage& s) { s.set_row_borders(1, -inf, nan); }, 101,
         "Row <r1> (1) has a border that is not a usable number: [-inf, nan]. (101)"},
        {"left border +inf", [](zb::lp::lp_storage& s) { s.set_row_borders(0, inf, inf); }, 101,
         "Row <r0> (0) has a border that is not a usable number: [inf, inf]. (101)"},
        // Bounds and borders of 1e20 or more mean infinity, as in the files.
        {"left border 1e300", [](zb::lp::lp_storage& s) { s.set_row_borders(1, 1e300, inf); }, 101,
         "Row <r1> (1) has a border that is not a usable number: [inf, inf]. (101)"},
        {"right border -1e300", [](zb::lp::lp_storage& s) { s.set_row_borders(0, -inf, -1e300); }, 101,
         "Row <r0> (0) has a border that is not a usable number: [-inf, -inf]. (101)"},
        {"lower bound 1e300", [](zb::lp::lp_storage& s) { s.set_var_bound_info(1, 1e300, inf); }, 101,
         "Column <x1> (1) has a bound that is not a usable number: [inf, inf]. (101)"},
        {"upper bound -1e300", [](zb::lp::lp_storage& s) { s.set_var_bound_info(1, -inf, -1e300); }, 101,
         "Column <x1> (1) has a bound that is not a usable number: [-inf, -inf]. (101)"},
        {"lower bound 1e300 above the upper bound", [](zb::lp::lp_storage& s) { s.set_var_bound_info(0, 1e300, 4); },
         20,
         "Model <tiny> is infeasible by its input data (contradictory bounds or borders): solving is not "
         "started."},
        {"quadratic objective", [](zb::lp::lp_storage& s) { s.set_objective_quad_item(0, 0, 1.0); }, 101,
         "Model <tiny> has a quadratic objective part (1 cells): KOVA solves linear models only. (101)"},
        {"contradictory borders, not validated", [](zb::lp::lp_storage& s) { s.set_row_borders(0, 4, 2); }, 20,
         "Model <tiny> is infeasible by its input data (contradictory bounds or borders): solving is not "
         "started."},
    };
    for (const input_case& c : cases) {
        SCOPED_TRACE(c.name);
        env.log().reset();
        component_run run;
        ASSERT_TRUE(run.ready);
        auto storage = small_max_lp().storage();
        c.spoil(*storage);
        ASSERT_FALSE(storage->input_infeasible);
        run.impl.set_lp_storage(storage);
        EXPECT_EQ(run.impl.app_main(), c.outcome);
        EXPECT_EQ(run.impl.get_result_status(),
                  c.outcome == 20 ? zb::result_status::infeasible : zb::result_status::error);
        EXPECT_TRUE(env.contains(c.message)) << c.message;
        if (c.outcome == 20) {
            EXPECT_TRUE(run.impl.get_solver()->input_model->get_solution_info().certified);
        }
        // Nothing was solved: no model, no solve lines.
        EXPECT_FALSE(run.impl.get_lp_model());
        EXPECT_FALSE(env.contains_part("solve time"));
    }
}

// Bounds and borders of 1e20 or more are read as infinite: the model is
// solved as the one without them.
TEST(simplex_component, large_bounds_and_borders_are_read_as_infinite) {
    kova_env env;
    tiny_lp lp = small_max_lp();
    lp.columns[0].upper = 1e300;  // x <= 3 dropped: max 3x + 2y is 12 at (4, 0)
    lp.rows[0].left = -1e25;
    lp.rows[1].right = 1e20;  // x + 3y <= 6 dropped as well
    tiny_lp reference = small_max_lp();
    reference.columns[0].upper = inf;
    reference.rows[1].right = inf;
    for (const tiny_lp& model : {lp, reference}) {
        component_run run;
        ASSERT_TRUE(run.ready);
        run.impl.set_lp_storage(model.storage());
        EXPECT_EQ(run.impl.app_main(), 30);
        ASSERT_TRUE(run.impl.get_lp_model());
        EXPECT_NEAR(run.impl.get_lp_model()->get_objective_value(), 12.0, 1e-9);
    }
}

// Solves `lp` through the component with "kova.use_scaling" `scaling` and
// expects `outcome`; for an optimum (30) also its objective within
// `allowed`, held by its first certificate or the second solve's.
void expect_answer(const tiny_lp& lp, const char* scaling, int outcome, double objective, double allowed) {
    kova_env env;
    env.set({{"kova.use_scaling", scaling}});
    component_run run;
    ASSERT_TRUE(run.ready);
    run.impl.set_lp_storage(lp.storage());
    EXPECT_EQ(run.impl.app_main(), outcome);
    if (outcome != 30) return;
    ASSERT_TRUE(run.impl.get_lp_model());
    EXPECT_NEAR(run.impl.get_lp_model()->get_objective_value(), objective, allowed);
    EXPECT_FALSE(env.contains_part("becomes UNKNOWN"));
}

// Statuses a tolerance of the solver once decided, scaled and unscaled: a
// column in no row whose cost of 3.6e-8 improves toward no bound
// (UNBOUNDED, not the optimum -12 of the others), a reduced cost of 1e-9
// over a range of 1e10 (10.5, not 20.5), a row in the millions (14; without
// scaling its logical's column was read as an unbounded step). Costs of
// 1e-12 .. 1e-4 beside ones of 1e5 .. 1e11: a free column whose reduced
// cost lies below the round-off of the largest cost is left out of the
// first optimal basis, whose multipliers prove nothing; the second solve
// takes it in (0, and UNBOUNDED along x3 with its gain of 5.2e-12). A
// multiplier 1e-15 of the largest (2.2e-5 beside 7.5e10) is no round-off.
TEST(simplex_component, no_tolerance_decides_the_status) {
    struct status_case {
        const char* name;
        tiny_lp lp;
        int outcome;
        double objective;
        // What the round-off of the point moves the objective by: a value
        // of 4.5e-16 for 0 on a column of cost 1.6e7 is 7e-9.
        double point_round_off = 0.0;
    };
    const status_case cases[] = {
        {"column in no row",
         tiny_lp{false,
                 {{-inf, inf, 3.598823e-8}, {-inf, 10, 14870113}, {-inf, 10, 2.5}, {-inf, 10, -1.2}},
                 {{1, inf, {{1, 1}, {2, 1}, {3, 1}}}, {-inf, 4, {{2, 1}, {3, -1}}}}},
         22, 0.0},
        {"wide range", tiny_lp{false, {{1e10, 2e10, 1}, {1e10, 2e10, -0.999999999}}, {{0.5, 0.5, {{0, 1}, {1, -1}}}}},
         30, 10.5},
        {"row in the millions",
         tiny_lp{false, {{0, inf, 7}, {0, inf, 2}}, {{1.4e7, inf, {{0, 1e6}, {1, 3e6}}}, {7, inf, {{0, 1}, {1, 1}}}}},
         30, 14.0},
        {"free column of cost -1.2e-11 beside 120000",
         tiny_lp{false, {{0, 2, 120000}, {-inf, inf, -1.2e-11}}, {{0, inf, {{0, 3}, {1, -2}}}}}, 30, 0.0},
        {"free column of cost 6.5e-5 beside 7.5e10",
         tiny_lp{true,
                 {{5, inf, 7.5e10}, {-inf, inf, 6.5e-5}, {3, inf, 2300}},
                 {{9, 13, {{0, 1}, {2, 2}}}, {-inf, -20, {{0, -1}, {1, 3}, {2, -2}}}}},
         30, 315000004139999909.0 / 600000},
        {"gain of 5.2e-12 beside 9.4e7",
         tiny_lp{true,
                 {{-inf, -3, 9.4e7}, {-4, inf, -24000}, {-4, inf, -340000}, {-3, inf, 5.2e-12}},
                 {{-1, inf, {{0, -2}, {1, -1}, {2, 3}, {3, 3}}}}},
         22, 0.0},
        // Costs far below the largest on columns of ranges of 1e9 or more:
        // a cost of its own (no dual reaches its rows) left at the wrong
        // bound; duals that cancel a cost of 1.6e7 only when short; and a
        // basic column's reduced cost the binding rows cannot cancel, taken
        // up by a row that does not bind.
        {"cost of -3e-9 in no row beside 6.9e6",
         tiny_lp{false, {{-2, 0, 6900000}, {-999999998, 1000000002, -3e-9}}, {{-inf, 0, {{0, 2}}}, {-1, 4, {{0, 1}}}}},
         30, -6900003.000000006},
        {"short duals over a range of 2e9",
         tiny_lp{false,
                 {{-inf, -1, -9.4e-9}, {-1e9, 1e9, 1.6e7}},
                 {{-4000002, inf, {{0, 1e6}}}, {-12, -12, {{0, 3}, {1, -1}}}, {-1.2e7, -1.2e7, {{0, 3e6}, {1, 3e6}}}}},
         30, 3.76e-8, 1e-8},
        {"a reduced cost of 3.4e-11 over 2e9 taken up by a row that does not bind",
         tiny_lp{false,
                 {{-inf, inf, -8200000}, {-1000000002, 999999998, -3.4e-11}, {-inf, 6, -5000}},
                 {{2, inf, {{0, -2}, {1, 2}}},
                  {-inf, 8, {{0, -2}, {1, 2}}},
                  {-7, inf, {{0, -2}, {1, 3}, {2, -1}}},
                  {-inf, -3, {{0, -2}, {1, 3}, {2, -1}}}}},
         30, -30000.000000000034},
        {"a reduced cost of 2.5e-11 over 2e9 taken up by a row that does not bind, maximised",
         tiny_lp{true,
                 {{-1000000001, 999999999, 0.00046}, {-3, 4, 6400000}},
                 {{-7, inf, {{0, 2}, {1, 1}}},
                  {-inf, 0, {{0, 2}, {1, 1}}},
                  {-4e6, -4e6, {{0, 3e6}, {1, 1e6}}},
                  {1, inf, {{0, -3}, {1, 1}}},
                  {-inf, 4, {{0, -3}, {1, 1}}}}},
         30, -0.0006133333333333334, 4e-9},
        // Every row binds, with duals of 1.65e9 and 9.9e3: the basic
        // column x1 ranging over 2e9 keeps a reduced cost at their
        // round-off that no duals in doubles cancel; in double length they
        // do.
        {"every row binds with a large dual over a range of 2e9",
         tiny_lp{
             false,
             {{-inf, -3, 8e-12}, {-999999997, 1000000003, 0.036}, {-1000000001, 999999999, -9.9e9}, {-1, -1, 3.5e-9}},
             {{-9000004, inf, {{0, 1e6}, {1, -1e6}, {2, -1e6}, {3, 2e6}}}, {11, inf, {{1, 3}, {2, -3}, {3, 1}}}}},
         30, -4949963999982881.0 / 250000000000},
    };
    for (const char* scaling : {"true", "false"}) {
        for (const status_case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", kova.use_scaling " + scaling);
            expect_answer(c.lp, scaling, c.outcome, c.objective,
                          1e-9 * std::max(1.0, std::fabs(c.objective)) + c.point_round_off);
        }
    }
}

// Reduced costs that lie below every tolerance of the iterations and below
// the round-off of duals in doubles, but move the objective by more than the
// round-off of its own sum: the optimum is reached to that round-off (not to
// 1e-9 of the objective), and a gain of 2e-10 per unit along a ray of two
// free columns, beside terms of 3e5, is UNBOUNDED.
TEST(simplex_component, reduced_costs_beyond_the_round_off_of_the_objective_are_taken) {
    struct tiny_gain_case {
        const char* name;
        tiny_lp lp;
        int outcome;
        double objective;
    };
    const tiny_gain_case cases[] = {
        // x3 at 1e10 + 4 gains 16 beside 3.1e13; its row does not bind there.
        {"cost of 1.6e-9 over 1e10 beside 5.2e12",
         tiny_lp{true,
                 {{3, 6, 5.2e12}, {0, 3, -1.9e-11}, {0, 7, 7.4e8}, {4, 10000000004, 1.6e-9}},
                 {{-inf, -12, {{1, -3}, {2, 1}, {3, -2}}}}},
         30, 31205180000016.0},
        // x0 in no row gains 3e-5 at its upper bound beside 1.5e10.
        {"cost of -1e-5 in no row beside 2.5e9",
         tiny_lp{false,
                 {{-1, 3, -1e-5}, {-2, inf, 0}, {1, inf, 1e7}, {3, 6, -2.5e9}, {0, 1e9, 0.003}},
                 {{20, 20, {{1, 4}, {2, 6}, {3, -2}}}}},
         30, -14990000000.00003},
        {"gain of 2e-10 per unit along two free columns beside 3e5",
         tiny_lp{true,
                 {{2, 8, -960000}, {-inf, inf, -6.4e-11}, {-8, 0, 4.2e11}, {-inf, inf, -8.7e-12}},
                 {{-6000002, -5999998, {{1, -1e6}, {3, 3e6}}},
                  {5, inf, {{0, 1}, {2, -1}, {3, -1}}},
                  {-17, -15, {{0, -3}, {1, -1}, {3, 3}}}}},
         22, 0.0},
    };
    for (const char* scaling : {"true", "false"}) {
        for (const tiny_gain_case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", kova.use_scaling " + scaling);
            // A few units of round-off of the objective's terms (3.1e13 and
            // 1.5e10), far below the gains of 16 and 4e-5.
            expect_answer(c.lp, scaling, c.outcome, c.objective, 32.0 * 0x1p-53 * std::fabs(c.objective));
        }
    }
}

// The row duals of the certificate are those of the final basis refined on
// the model as read: the first solve's optimum holds by them, with no second
// solve, also where the simplex's own duals once had to stand in.
// Scaled, the simplex's own duals of min -920 x0 - 0.0072 x1, 3e6 x0 - 2e6
// x1 = -3e6, 2e6 x0 + 2e6 x1 <= -2e6 (boxes 1e10 wide) leave x1 a reduced
// cost of round-off that its range of 1e10 makes larger than the
// objective's tolerance. Unscaled, the refined duals of max -8.4e-11 x0 +
// 9.9e8 x1 + 51000 x2 show the reduced cost the dual tolerance left on x0
// (its range 1e9: 16 in the objective), which the simplex's own hold at 0.
TEST(simplex_component, the_first_solve_s_optimum_holds_by_its_refined_or_its_own_duals) {
    struct duals_case {
        const char* name;
        const char* scaling;
        tiny_lp lp;
        double objective;
    };
    const duals_case cases[] = {
        {"refined, scaled", "true",
         tiny_lp{false,
                 {{-10000000001.0, 9999999999.0, -920}, {0, 1e10, -0.0072}},
                 {{-3e6, -3e6, {{0, 3e6}, {1, -2e6}}}, {-inf, -2e6, {{0, 2e6}, {1, 2e6}}}}},
         920.0},
        {"own, unscaled", "false",
         tiny_lp{true,
                 {{0, 1e9, -8.4e-11}, {-5, 3, 990000000}, {-inf, 2, 51000}},
                 {{-inf, 3, {{0, 2}, {1, 1}, {2, 2}}},
                  {-3, -3, {{0, -3}, {1, 3}, {2, -1}}},
                  {0, inf, {{0, -3}, {1, -2}, {2, 3}}},
                  {-inf, 5, {{0, -3}, {1, -2}, {2, 3}}}}},
         38249.999999999935},
    };
    for (const duals_case& c : cases) {
        SCOPED_TRACE(c.name);
        kova_env env;
        env.set({{"kova.use_scaling", c.scaling}});
        component_run run;
        ASSERT_TRUE(run.ready);
        run.impl.set_lp_storage(c.lp.storage());
        EXPECT_EQ(run.impl.app_main(), 30);
        ASSERT_TRUE(run.impl.get_lp_model());
        EXPECT_NEAR(run.impl.get_lp_model()->get_objective_value(), c.objective, 1e-9 * c.objective);
        EXPECT_FALSE(env.contains_part("fails its certificate"));
    }
}

TEST(simplex_component, outcomes_other_than_optimum_skip_the_solution_lines) {
    kova_env env;
    component_run run;
    ASSERT_TRUE(run.ready);
    // x + y >= 5 and x + y <= 3 in two rows: infeasible after solving.
    run.impl.set_lp_storage(
        tiny_lp{false, {{0, inf, 1}, {0, inf, 1}}, {{5, inf, {{0, 1}, {1, 1}}}, {-inf, 3, {{0, 1}, {1, 1}}}}}.storage());
    EXPECT_EQ(run.impl.app_main(), 20);
    ASSERT_TRUE(run.impl.get_lp_model());
    EXPECT_EQ(run.impl.get_lp_model()->get_solution_info().result_status, zb::result_status::infeasible);
    EXPECT_FALSE(run.impl.get_lp_model()->get_solution().is_valid());
    EXPECT_FALSE(env.contains_part("objective value :"));
    EXPECT_FALSE(env.contains_part("full solution"));
    EXPECT_TRUE(env.contains_part("KOVA solve time : "));
}

TEST(simplex_component, integer_columns_are_verified_and_stay_optimal) {
    kova_env env;
    component_run run;
    ASSERT_TRUE(run.ready);
    run.impl.set_lp_storage(tiny_lp{false, {{0, 10, -1, true}}, {{-inf, 3, {{0, 2}}}}}.storage());
    EXPECT_EQ(run.impl.app_main(), 30);
    EXPECT_NEAR(run.impl.get_lp_model()->get_objective_value(), -1.5, 1e-9);
    EXPECT_TRUE(env.contains_part("is not integer"));
}

// KOVA's answer (of an LP, or of the LP relaxation of a MIP) is judged by
// the one verdict on an answer at "kova.solut_feasib_tolerance", by each
// row's size. With "kova.primal_feasib_tolerance" at 0.5 the simplex takes
// x = y = 0 for min x + y, x + 2y >= 0.3, 2x + y >= 0.3 (0.3 short of each
// row): an error naming the row, on the LP and on the relaxation alike. At
// a check tolerance of 0.5 the same point passes.
TEST(simplex_component, an_answer_that_fails_the_point_check_is_an_error) {
    const auto model = [](bool integer) {
        return tiny_lp{
            false, {{0, inf, 1, integer}, {0, inf, 1}}, {{0.3, inf, {{0, 1}, {1, 2}}}, {0.3, inf, {{0, 2}, {1, 1}}}}};
    };
    struct check_case {
        const char* name;
        bool integer;
        const char* check_tolerance;
        int expected;
        const char* line;
    };
    const check_case cases[] = {
        {"LP", false, "1e-6", 101,
         "The LP answer of model <tiny> fails the point check: row <r0> (0) has the activity 0, below its left side "
         "0.3 by 0.3 (tolerance 1e-06; 2 faults in all); result status OPTIMUM (30) becomes ERROR (101)."},
        {"LP relaxation of a MIP", true, "1e-6", 101,
         "The answer of the LP relaxation of model <tiny> fails the point check: row <r0> (0)"},
        {"LP within a check tolerance of 0.5", false, "0.5", 30, nullptr},
    };
    for (const check_case& c : cases) {
        SCOPED_TRACE(c.name);
        kova_env env;
        env.set({{"kova.primal_feasib_tolerance", "0.5"}, {"kova.solut_feasib_tolerance", c.check_tolerance}});
        component_run run;
        ASSERT_TRUE(run.ready);
        run.impl.set_lp_storage(model(c.integer).storage());
        EXPECT_EQ(run.impl.app_main(), c.expected);
        EXPECT_EQ(static_cast<int>(run.impl.get_lp_model()->get_solution_info().result_status), c.expected);
        const std::vector<std::string> lines = env.lines_with("fails the point check");
        if (c.line == nullptr) {
            EXPECT_TRUE(lines.empty());
            continue;
        }
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines.front().find(c.line), std::string::npos) << lines.front();
    }
}

TEST(simplex_component, solution_file_and_statistics_follow_their_settings) {
    kova_env env;
    // A folder is named but the root has no file system: the failed write
    // shows that the solution file was attempted.
    env.set({{"kova.write_solution_dir", "/tmp/kova_component_test"},
             {"kova.saving_statistics", "true"},
             {"kova.statistics_dir", ""}});
    component_run run;
    ASSERT_TRUE(run.ready);
    auto storage = small_max_lp().storage();
    storage->set_file_name("small.lp");
    run.impl.set_lp_storage(storage);
    EXPECT_EQ(run.impl.app_main(), 30);
    EXPECT_TRUE(env.contains_part("Failed to open LP solution file"));
    EXPECT_TRUE(env.contains("statistics data : for <KOVA> algorithm has been successfully filled in."));
    const zb::stat::statistical_unit& unit = env.profiler().get_stat("KOVA");
    ASSERT_TRUE(unit.valid);
    EXPECT_EQ(unit.int_values.at(zb::stat::ist::prim_ph1_iters), 0);
    EXPECT_EQ(unit.int_values.at(zb::stat::ist::dual_ph2_iters),
              static_cast<std::int64_t>(run.impl.get_solver()->phase_two_iterations));
}

TEST(simplex_component, init_needs_init_memory_and_a_second_init_memory_replaces_the_solver) {
    kova_env env;
    kova_algorithm_impl impl(inert_pmip_controllers());
    EXPECT_FALSE(impl.init());
    EXPECT_TRUE(env.contains("Parser system is not initialized"));
    ASSERT_TRUE(impl.init_memory());
    const auto first = impl.get_solver();
    ASSERT_TRUE(impl.init_memory());
    EXPECT_TRUE(env.contains("Previous <simplex_solver> will be destroyed."));
    EXPECT_NE(impl.get_solver(), first);
    EXPECT_EQ(impl.get_name(), "KOVA");
    EXPECT_EQ(impl.get_lib_version(), "0.3.1");
}

// The controller is only held: each init_memory makes a new one and lets the
// previous one go, destroy keeps the last, the component's end releases it.
TEST(simplex_component, every_init_memory_holds_a_new_controller_until_the_next_or_the_end) {
    kova_env env;
    std::vector<std::weak_ptr<zb::parallel_mip_controller>> made;
    const zb::parallel_mip_factory counting = [&made] {
        auto controller = std::make_shared<inert_pmip_controller>();
        made.push_back(controller);
        return controller;
    };
    {
        kova_algorithm_impl impl(counting);
        EXPECT_TRUE(made.empty());
        ASSERT_TRUE(impl.init_memory());
        ASSERT_EQ(made.size(), 1u);
        EXPECT_FALSE(made[0].expired());
        ASSERT_TRUE(impl.init_memory());
        ASSERT_EQ(made.size(), 2u);
        EXPECT_TRUE(made[0].expired());
        ASSERT_TRUE(impl.init());
        impl.set_lp_storage(small_max_lp().storage());
        EXPECT_EQ(impl.app_main(), 30);
        impl.destroy();
        EXPECT_EQ(made.size(), 2u);
        EXPECT_FALSE(made[1].expired());
    }
    EXPECT_TRUE(made[1].expired());
}

TEST(simplex_component, init_memory_fails_without_a_controller) {
    struct factory_case {
        const char* name;
        zb::parallel_mip_factory factory;
    };
    const factory_case cases[] = {
        {"no factory", {}},
        {"factory gives none", [] { return std::shared_ptr<zb::parallel_mip_controller>(); }},
        {"factory out of memory", []() -> std::shared_ptr<zb::parallel_mip_controller> { throw std::bad_alloc(); }},
    };
    for (const factory_case& c : cases) {
        SCOPED_TRACE(c.name);
        kova_env env;
        kova_algorithm_impl impl(c.factory);
        EXPECT_FALSE(impl.init_memory());
        EXPECT_TRUE(env.contains("Memory allocation error for <PMIP controller>!"));
        EXPECT_FALSE(impl.init());
        EXPECT_TRUE(env.contains("Simplex solver is not initialized"));
    }
}

TEST(simplex_component, facade_drives_a_run_through_the_base) {
    kova_env env;
    env.set({{"kova.algorithm_enable", "true"}});
    kova_algorithm component(inert_pmip_controllers());
    ASSERT_TRUE(component.is_enabled());
    ASSERT_TRUE(component.init_memory());
    ASSERT_TRUE(component.init());
    component.set_lp_storage(small_max_lp().storage());
    EXPECT_EQ(component.app_main(), 30);
    EXPECT_EQ(component.get_result_status(), zb::result_status::optimum);
    ASSERT_TRUE(component.get_lp_model());
    EXPECT_NEAR(component.get_lp_model()->get_objective_value(), 11.0, 1e-9);
}

TEST(simplex_component, duration_texts_pick_their_unit_with_strict_comparisons) {
    struct duration_case {
        std::uint64_t microseconds;
        const char* text;
    };
    const duration_case cases[] = {
        {1000, "1000.000 (mks)"},      {1500, "1.500 (ms)"},          {1000000, "1000.000 (ms)"},
        {180000000, "180.000 (sec)"},  {181000000, "3.017 (min)"},    {0, "0.000 (mks)"},
    };
    for (const duration_case& c : cases) EXPECT_STREQ(duration_text(c.microseconds), c.text) << c.microseconds;
}

}  // namespace
}  // namespace zb::kova::testing
