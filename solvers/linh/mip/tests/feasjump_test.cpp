// Feasibility jump: jump values, constraint construction, searches on small
// feasibility problems with known feasible points, the run on the MIP
// solver's data, and the driver's choice between the feasibility-jump and the
// LS-MIP point.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "solvers/linh/mip/feasjump/HgFeasibilityJump.h"
#include "solvers/linh/mip/driver/HgMipSolver.h"
#include "solvers/linh/mip/driver/HgMipSolverData.h"
#include "solvers/linh/facade/linh_solver.h"
#include "solvers/linh/mip/tests/mip_fixture.h"
#include "solvers/linh/util/tests/log_fixture.h"

namespace linh::testing {
namespace {

namespace fj = external_feasibilityjump;

struct Row {
    fj::RowType sense;
    double rhs;
    std::vector<int> idx;
    std::vector<double> coeff;
};

// Whether `x` satisfies every row to within `tol`.
bool satisfies(const std::vector<Row>& rows, const double* x, double tol) {
    for (const Row& r : rows) {
        double lhs = 0;
        for (std::size_t k = 0; k < r.idx.size(); ++k) lhs += r.coeff[k] * x[r.idx[k]];
        if (r.sense != fj::RowType::kGte && lhs > r.rhs + tol) return false;
        if (r.sense != fj::RowType::kLte && lhs < r.rhs - tol) return false;
    }
    return true;
}

TEST(feasibility_jump, the_jump_value_minimises_the_weighted_violation_of_the_variable_s_rows) {
    struct Case {
        const char* name;
        fj::VarType type;
        double lb, ub, start;
        std::vector<Row> rows;  // over variable 0 alone
        double jump;
    };
    const Case cases[] = {
        {"integer rounds up into an at-least row",
         fj::VarType::kInteger,
         0,
         10,
         0,
         {{fj::RowType::kGte, 2.5, {0}, {1}}},
         3},
        {"continuous lands on the row side",
         fj::VarType::kContinuous,
         0,
         10,
         0,
         {{fj::RowType::kGte, 2.5, {0}, {1}}},
         2.5},
        {"a negative coefficient swaps the range",
         fj::VarType::kInteger,
         -10,
         10,
         0,
         {{fj::RowType::kLte, 4, {0}, {-2}}},
         -2},
        {"the bound caps the jump", fj::VarType::kInteger, 0, 2, 0, {{fj::RowType::kGte, 7, {0}, {1}}}, 2},
        // 2 x = 3 has no integer solution: the exact range is empty, the two
        // one-sided ranges tie at 1 and 2, and the first is taken.
        {"an equality without an integer solution",
         fj::VarType::kInteger,
         0,
         5,
         0,
         {{fj::RowType::kEqual, 3, {0}, {2}}},
         1},
        // Two at-most rows outweigh one at-least row: 1 and 2 both leave a
        // weighted violation of 7, 8 one of 13; the first minimum is taken.
        {"the heavier side wins",
         fj::VarType::kInteger,
         0,
         10,
         5,
         {{fj::RowType::kLte, 1, {0}, {1}}, {fj::RowType::kLte, 2, {0}, {1}}, {fj::RowType::kGte, 8, {0}, {1}}},
         1},
        {"no row and infinite bounds keep the value", fj::VarType::kContinuous, -kInf, kInf, 4, {}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fj::Problem problem(1e-6, 1e-9);
        problem.addVar(c.type, c.lb, c.ub, 0);
        for (const Row& r : c.rows)
            problem.addConstraint(r.sense, r.rhs, static_cast<int>(r.idx.size()), r.idx.data(), r.coeff.data(), 0);
        const double start[] = {c.start};
        problem.resetIncumbent(start);
        fj::JumpMove jump(1e-9);
        jump.moves.resize(1);
        jump.updateValue(problem, 0);
        EXPECT_EQ(jump.moves[0].value, c.jump);
    }
}

TEST(feasibility_jump, rows_are_stored_or_relaxed_as_asked) {
    fj::Problem problem(1e-6, 1e-9);
    problem.addVar(fj::VarType::kInteger, 0, 5, 0);
    problem.addVar(fj::VarType::kContinuous, 1, 4, 0);
    const int both[] = {0, 1};
    const int cont[] = {1};
    const double ones[] = {1, 1};
    // Relaxed: the continuous column leaves an at-most row at its lower bound
    // (x <= 6 - 1), an at-least row at its upper bound (x >= 2 - 4).
    EXPECT_EQ(problem.addConstraint(fj::RowType::kLte, 6, 2, both, ones, 1), 0);
    EXPECT_EQ(problem.constraints[0].rhs, 5);
    // An equality with a continuous column becomes an at-least and an at-most row.
    EXPECT_EQ(problem.addConstraint(fj::RowType::kEqual, 3, 2, both, ones, 1), 2);
    EXPECT_EQ(problem.constraints[1].sense, fj::RowType::kGte);
    EXPECT_EQ(problem.constraints[1].rhs, -1);
    EXPECT_EQ(problem.constraints[2].sense, fj::RowType::kLte);
    EXPECT_EQ(problem.constraints[2].rhs, 2);
    // A row relaxed to nothing is not stored; the result tells whether 0 satisfies it.
    EXPECT_EQ(problem.addConstraint(fj::RowType::kLte, 5, 1, cont, ones, 1), std::numeric_limits<int>::max());
    EXPECT_EQ(problem.addConstraint(fj::RowType::kGte, 5, 1, cont, ones, 1), std::numeric_limits<int>::min());
    EXPECT_EQ(problem.constraints.size(), 3u);
    // Not relaxed: the row keeps both columns, and each column lists the row.
    EXPECT_EQ(problem.addConstraint(fj::RowType::kLte, 6, 2, both, ones, 0), 3);
    EXPECT_EQ(problem.constraints[3].coeffs.size(), 2u);
    EXPECT_EQ(problem.vars[1].coeffs.size(), 1u);
    EXPECT_EQ(problem.num_nonzeros, 5u);
    EXPECT_TRUE(problem.used_relax_continuous);
}

// Runs the solver on the variables and rows until the effort limit, keeping
// every reported point.
struct FjRun {
    std::vector<std::vector<double>> points;
    std::vector<double> objectives;
    int callbacks = 0;
};

struct FjModel {
    std::vector<fj::VarType> types;
    std::vector<double> lb, ub, cost;
    std::vector<Row> rows;
};

FjRun runSolver(const FjModel& m, const std::vector<double>& start, uint64_t effortLimit, uint64_t* effort = nullptr) {
    HgLogOptions log;
    fj::FeasibilityJumpSolver solver(log, 7, 0, 1.0, 1e-9, 1e-6, 1e-9);
    for (std::size_t j = 0; j < m.types.size(); ++j) solver.addVar(m.types[j], m.lb[j], m.ub[j], m.cost[j]);
    for (const Row& r : m.rows)
        solver.addConstraint(r.sense, r.rhs, static_cast<int>(r.idx.size()), r.idx.data(), r.coeff.data(), 0);
    FjRun run;
    solver.solve(start.empty() ? nullptr : start.data(), [&](fj::FJStatus s) {
        ++run.callbacks;
        if (s.solution != nullptr) {
            run.points.emplace_back(s.solution, s.solution + s.num_vars);
            run.objectives.push_back(s.objective_value);
        }
        return s.total_effort < effortLimit ? fj::CallbackControlFlow::kContinue : fj::CallbackControlFlow::kStop;
    });
    if (effort != nullptr) *effort = solver.totalEffort();
    return run;
}

TEST(feasibility_jump, small_feasibility_problems_get_feasible_improving_points) {
    using fj::RowType;
    constexpr fj::VarType I = fj::VarType::kInteger;
    constexpr fj::VarType C = fj::VarType::kContinuous;
    struct Case {
        const char* name;
        FjModel model;
        double bestObjective;  // of a known feasible point; the search must reach it
    };
    const Case cases[] = {
        // Assignment of 3 jobs to 3 machines: x_ij binary, each job once, each machine once.
        {"assignment",
         {{I, I, I, I, I, I, I, I, I},
          std::vector<double>(9, 0),
          std::vector<double>(9, 1),
          {4, 1, 3, 2, 0, 5, 3, 2, 2},
          {{RowType::kEqual, 1, {0, 1, 2}, {1, 1, 1}},
           {RowType::kEqual, 1, {3, 4, 5}, {1, 1, 1}},
           {RowType::kEqual, 1, {6, 7, 8}, {1, 1, 1}},
           {RowType::kEqual, 1, {0, 3, 6}, {1, 1, 1}},
           {RowType::kEqual, 1, {1, 4, 7}, {1, 1, 1}},
           {RowType::kEqual, 1, {2, 5, 8}, {1, 1, 1}}}},
         5},
        // Cover with general integers and a continuous slack: 3 a + 5 b >= 17, a + b + s = 6.
        {"mixed cover",
         {{I, I, C},
          {0, 0, 0},
          {10, 10, 10},
          {2, 3, 0},
          {{RowType::kGte, 17, {0, 1}, {3, 5}}, {RowType::kEqual, 6, {0, 1, 2}, {1, 1, 1}}}},
         11},
        // Ranged knapsack: 4 <= 2 x + 3 y + z <= 5, x + y <= 1, binaries, maximise 3x + 4y + z.
        {"ranged knapsack",
         {{I, I, I},
          {0, 0, 0},
          {1, 1, 1},
          {-3, -4, -1},
          {{RowType::kGte, 4, {0, 1, 2}, {2, 3, 1}},
           {RowType::kLte, 5, {0, 1, 2}, {2, 3, 1}},
           {RowType::kLte, 1, {0, 1}, {1, 1}}}},
         -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FjRun run = runSolver(c.model, {}, 2000000);
        ASSERT_FALSE(run.points.empty());
        for (std::size_t p = 0; p < run.points.size(); ++p) {
            const std::vector<double>& x = run.points[p];
            EXPECT_TRUE(satisfies(c.model.rows, x.data(), 1e-6));
            double objective = 0;
            for (std::size_t j = 0; j < x.size(); ++j) {
                EXPECT_GE(x[j], c.model.lb[j]);
                EXPECT_LE(x[j], c.model.ub[j]);
                if (c.model.types[j] == fj::VarType::kInteger) {
                    EXPECT_EQ(x[j], std::round(x[j]));
                }
                objective += c.model.cost[j] * x[j];
            }
            EXPECT_NEAR(run.objectives[p], objective, 1e-9);
            if (p > 0) {
                EXPECT_LT(run.objectives[p], run.objectives[p - 1]);
            }
        }
        EXPECT_NEAR(run.objectives.back(), c.bestObjective, 1e-9);
    }
}

TEST(feasibility_jump, reports_and_stops_at_the_edges) {
    constexpr fj::VarType I = fj::VarType::kInteger;
    // No variables: the search stops at once without a callback.
    EXPECT_EQ(runSolver({}, {}, 1000).callbacks, 0);
    // A feasible start point is reported at step 0, before any move.
    const FjModel cover{{I, I}, {0, 0}, {5, 5}, {0, 0}, {{fj::RowType::kGte, 3, {0, 1}, {1, 1}}}};
    const FjRun fromStart = runSolver(cover, {2, 4}, 0);
    ASSERT_EQ(fromStart.points.size(), 1u);
    EXPECT_EQ(fromStart.points[0], (std::vector<double>{2, 4}));
    // A feasible point that improves by a relative 1e-4 or less is not
    // reported: the start point costs -9999, the only better one -10000.
    const FjModel tiny{{I}, {9999}, {10000}, {-1}, {}};
    const FjRun noGain = runSolver(tiny, {9999}, 1);
    ASSERT_EQ(noGain.points.size(), 1u);
    EXPECT_EQ(noGain.objectives[0], -9999);
}

// A row whose activity overflows leaves every score NaN: at a local minimum
// the chosen row then has no variable to move, and the search must skip the
// step rather than move a variable that does not exist.
TEST(feasibility_jump, a_step_without_a_selectable_variable_is_skipped) {
    constexpr fj::VarType I = fj::VarType::kInteger;
    constexpr fj::VarType C = fj::VarType::kContinuous;
    const FjModel overflow{{C, I}, {1e308, 0}, {1e308, 1}, {0, 0}, {{fj::RowType::kLte, 0, {0, 1}, {10, 1}}}};
    uint64_t effort = 0;
    const FjRun run = runSolver(overflow, {}, 1000000, &effort);
    EXPECT_TRUE(run.points.empty());
    EXPECT_GE(effort, 1000000u);
}

// ---- the run on the MIP solver's data ----

// The budget grows with the nonzeros up to its cap; a sub-MIP's run gets a
// quarter of what the same model would get at the top.
TEST(feasibility_jump_data, the_effort_budget_scales_with_the_nonzeros_and_shrinks_in_a_sub_mip) {
    struct Case {
        uint64_t nnz;
        bool submip;
        uint64_t stall, total;
    };
    // A million nonzeros reach the cap at the top.
    const Case cases[] = {{1000, false, 256000, 1024000},
                          {1000, true, 64000, 256000},
                          {1000000, false, 25000000, 100000000},
                          {1000000, true, 6250000, 25000000},
                          {0, true, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.nnz << (c.submip ? " in a sub-MIP" : " at the top"));
        const fj::EffortLimits limits = fj::effortLimits(c.nnz, c.submip);
        EXPECT_EQ(limits.stall, c.stall);
        EXPECT_EQ(limits.total, c.total);
    }
}

// max 5 x1 + 4 x2 + 3 x3 + offset over binaries under three knapsack rows:
// 9 + offset at (1, 1, 0).
TinyMip binaryKnapsackWithOffset(double offset) {
    return {
        {5, 4, 3},  {0, 0, 0}, {1, 1, 1}, {kInt, kInt, kInt}, {{2, 3, 1}, {4, 1, 2}, {3, 4, 2}}, {-kInf, -kInf, -kInf},
        {5, 11, 8}, true,      offset};
}

// The tests read the stored point in the columns of the model they built.
void withoutPresolve(HgOptions& options) { options.presolve = "false"; }

TEST(feasibility_jump_data, contradictory_rounded_bounds_prove_the_model_infeasible) {
    MipFixture fx(tinyMip({{1, 1}, {0, 0.3}, {4, 0.7}, {kInt, kInt}, {{1, 1}}, {-kInf}, {5}}));
    fx.data().feasibilityJumpSolution.clear();
    EXPECT_EQ(fx.data().feasibilityJump(), HgModelStatus::kInfeasible);
    EXPECT_TRUE(fx.data().feasibilityJumpSolution.empty());
}

TEST(feasibility_jump_data, the_stored_point_is_feasible_and_carries_the_model_s_objective) {
    struct Case {
        const char* name;
        TinyMip model;
        double objective;  // the optimum in the solver's space, which feasibility jump finds on these
    };
    const Case cases[] = {
        // The knapsack's 9 + 2 is minimised as -11.
        {"maximise with an offset", binaryKnapsackWithOffset(2), -11},
        // min 2 x + y with x + y = 3 (an equality gives both sides) and y <= 1
        // over a free continuous y: 5 at (2, 1).
        {"equality row over a free continuous column",
         {{2, 1}, {0, -kInf}, {5, kInf}, {kInt, kCont}, {{1, 1}, {0, 1}}, {3, -kInf}, {3, 1}},
         5},
        // 2 <= x - y <= 4 ranged, min x + y.
        {"ranged row", {{1, 1}, {0, 0}, {9, 9}, {kInt, kInt}, {{1, -1}}, {2}, {4}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MipFixture fx(tinyMip(c.model), withoutPresolve);
        HgMipSolverData& d = fx.data();
        EXPECT_EQ(d.feasibilityJump(), HgModelStatus::kNotset);
        ASSERT_EQ(d.feasibilityJumpSolution.size(), c.model.cost.size());
        EXPECT_TRUE(d.checkSolution(d.feasibilityJumpSolution));
        // The solver works on a minimisation: a maximised objective and its
        // offset arrive negated.
        const HgLp& solved = *fx.mip().model;
        double objective = solved.offset_;
        for (std::size_t j = 0; j < c.model.cost.size(); ++j)
            objective += solved.col_cost_[j] * d.feasibilityJumpSolution[j];
        EXPECT_NEAR(d.feasibilityJumpObjective, objective, 1e-9);
        EXPECT_NEAR(d.feasibilityJumpObjective, c.objective, 1e-9);
    }
}

// With a zero objective the first feasible point is the only one reported:
// a feasible incumbent, clamped into the bounds, is that point.
TEST(feasibility_jump_data, the_run_starts_from_the_incumbent_clamped_into_the_bounds) {
    struct Case {
        const char* name;
        std::vector<double> incumbent;
        std::vector<double> point;
    };
    const Case cases[] = {
        {"inside the bounds", {1, 2}, {1, 2}},
        {"above the upper bound", {1, 7}, {1, 4}},
        {"not finite", {std::numeric_limits<double>::quiet_NaN(), 4}, {0, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MipFixture fx(tinyMip({{0, 0}, {0, 0}, {4, 4}, {kInt, kInt}, {{1, 1}}, {3}, {kInf}}), withoutPresolve);
        HgMipSolverData& d = fx.data();
        d.incumbent = c.incumbent;
        EXPECT_EQ(d.feasibilityJump(), HgModelStatus::kNotset);
        EXPECT_EQ(d.feasibilityJumpSolution, c.point);
    }
}

// ---- the driver's choice between the two local-search points ----

// min x + y + 100 with x + y >= 2 over integers in [0, 5], both local searches on.
void bothSearches(HgOptions& options) {
    options.presolve = "false";
    options.output_flag = true;
    options.log_to_console = true;
    options.mip_heuristic_run_feasibility_jump = true;
    options.mip_heuristic_run_ls_mip = true;
}

TEST(feasibility_jump_driver, both_points_are_tried_and_their_objectives_share_the_offset) {
    struct Case {
        const char* name;
        std::vector<double> fj;
        double fjObjective;  // with the offset
        std::vector<double> lm;
        double lmObjective;  // without it
        double upperBound;   // of the incumbent, without the offset
        const char* line;
    };
    const Case cases[] = {
        // LS-MIP's point claims the lower objective but breaks the row: the
        // feasibility-jump point is still tried.
        {"an infeasible point of lower objective",
         {1, 1},
         102,
         {0, 0},
         0,
         2,
         "LM found better solution fj_obj_value = 102.000000, lm_obj_value = 100.000000"},
        // Measured with the offset on both sides, 102 beats 104.
        {"the offset is added to the LS-MIP objective",
         {1, 1},
         102,
         {2, 2},
         4,
         2,
         "FJ found better solution fj_obj_value = 102.000000, lm_obj_value = 104.000000"},
        {"LS-MIP found nothing", {2, 1}, 103, {}, 0, 3, "Different solution sizes lm_sol.size = 0, fj_sol.size = 2"},
        {"feasibility jump found nothing",
         {},
         0,
         {1, 2},
         3,
         3,
         "Different solution sizes lm_sol.size = 2, fj_sol.size = 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        linh_log_root root;
        MipFixture fx(tinyMip({{1, 1}, {0, 0}, {5, 5}, {kInt, kInt}, {{1, 1}}, {2}, {kInf}, false, 100}), bothSearches);
        HgMipSolverData& d = fx.data();
        d.feasibilityJumpSolution = c.fj;
        d.feasibilityJumpObjective = c.fjObjective;
        d.lsMipSolution = c.lm;
        d.lsMipObjective = c.lmObjective;
        fx.mip().chooseLmFj();
        EXPECT_EQ(d.upperBound, c.upperBound);
        EXPECT_EQ(root.log().lines_with(c.line).size(), 1u) << c.line;
        EXPECT_TRUE(d.feasibilityJumpSolution.empty());
        EXPECT_TRUE(d.lsMipSolution.empty());
    }
}

// min -x - y + 7 with 2 <= x + y <= 3 over integers in [0, 5]: a point that
// ignored the ranged row's upper side would reach (5, 5).
TEST(feasibility_jump_driver, ls_mip_runs_within_its_repeat_limit_and_leaves_the_log_switch_alone) {
    MipFixture fx(tinyMip({{-1, -1}, {0, 0}, {5, 5}, {kInt, kInt}, {{1, 1}}, {2}, {3}, false, 7}),
                  [](HgOptions& options) {
                      options.presolve = "false";
                      options.mip_heuristic_run_ls_mip = true;
                      options.mip_heuristic_ls_mip_repeat = 1;
                      options.mip_heuristic_ls_mip_rel_timeout = 0.05;
                  });
    HgMipSolverData& d = fx.data();
    fx.mip().lsMIP();
    ASSERT_EQ(d.lsMipSolution.size(), 2u);
    EXPECT_TRUE(d.checkSolution(d.lsMipSolution));
    EXPECT_EQ(d.lsMipObjective, -3);
    d.lsMipSolution.clear();
    fx.mip().lsMIP();
    EXPECT_EQ(fx.mip().lsMipCount, 1);
    EXPECT_TRUE(d.lsMipSolution.empty());
    EXPECT_FALSE(fx.options.output_flag);
}

// Whole solves with feasibility jump alone, LS-MIP alone, both and neither
// end at the same optimum.
TEST(feasibility_jump_driver, the_local_searches_leave_the_optimum_unchanged) {
    struct Model {
        const char* name;
        TinyMip model;
        double optimum;
    };
    const Model models[] = {
        {"binary knapsack", binaryKnapsackWithOffset(0), 9},
        // min x + 2 y + z + 3, 5 <= x + y + z <= 7, 1 <= 2 x - y <= 3: 8 at (1, 0, 4).
        {"ranged rows with a continuous column",
         {{1, 2, 1}, {0, 0, 0}, {6, 6, 4}, {kInt, kInt, kCont}, {{1, 1, 1}, {2, -1, 0}}, {5, 1}, {7, 3}, false, 3},
         8},
    };
    for (const Model& m : models) {
        for (const bool fj : {false, true}) {
            for (const bool lm : {false, true}) {
                SCOPED_TRACE(std::string(m.name) + (fj ? " fj" : "") + (lm ? " lm" : ""));
                linh_solver solver({.mip = &mipSolverEntry()});
                solver.setOptionValue("output_flag", false);
                solver.setOptionValue("time_limit", 60.0);
                solver.setOptionValue("mip_heuristic_run_feasibility_jump", fj);
                solver.setOptionValue("mip_heuristic_run_ls_mip", lm);
                solver.setOptionValue("mip_heuristic_ls_mip_rel_timeout", 0.05);
                ASSERT_NE(solver.passModel(tinyMip(m.model)), HgStatus::kError);
                EXPECT_NE(solver.run(), HgStatus::kError);
                EXPECT_EQ(solver.getModelStatus(), HgModelStatus::kOptimal);
                EXPECT_NEAR(solver.getInfo().objective_function_value, m.optimum, 1e-9);
            }
        }
    }
}

}  // namespace
}  // namespace linh::testing
