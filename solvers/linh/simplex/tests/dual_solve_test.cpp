// The serial dual simplex on small LPs, run through the simplex kernel.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "solvers/linh/lp/HgCallback.h"
#include "solvers/linh/simplex/HgSpx.h"
#include "solvers/linh/simplex/HgSpxDual.h"
#include "solvers/linh/util/HgOptions.h"
#include "solvers/linh/util/HgTimer.h"
#include "solvers/testing/linh_lp.h"

namespace linh {
namespace {

using testing::DenseLp;
using testing::kInf;
using testing::makeLp;

// A kernel with its own options, timer and callback, solving one LP.
struct DualRun {
    HgOptions options;
    HgTimer timer;
    HgCallback callback;
    SimplexDataK kernel;

    DualRun() {
        options.output_flag = false;
        options.simplex_strategy = kSimplexStrategyDualPlain;
    }

    HgStatus solve(const DenseLp& d) {
        kernel.setPointers(&callback, &options, &timer);
        kernel.lp_ = makeLp(d);
        // The run clock runs during a solve, as the solver's driver keeps it.
        timer.start(HgTimer::kRunClock);
        return kernel.solve();
    }
    std::vector<double> columnValues() const {
        // Basic values sit in baseValue_ by row; nonbasic ones in workValue_.
        const int n = kernel.lp_.num_col_;
        std::vector<double> x(static_cast<size_t>(n));
        for (size_t j = 0; j < x.size(); j++) x[j] = kernel.info_.workValue_[j];
        for (size_t i = 0; i < kernel.basis_.basicIndex_.size(); i++) {
            const int v = kernel.basis_.basicIndex_[i];
            if (v < n) x[static_cast<size_t>(v)] = kernel.info_.baseValue_[i];
        }
        return x;
    }
    double objective() const {
        const std::vector<double> x = columnValues();
        double sum = kernel.lp_.offset_;
        for (size_t j = 0; j < x.size(); j++) sum += kernel.lp_.col_cost_[j] * x[j];
        return sum;
    }
};

struct SolveCase {
    const char* name;
    DenseLp lp;
    double objective;
    std::vector<double> solution;  // empty: not unique
};

class linh_dual_solve : public ::testing::TestWithParam<SolveCase> {};

TEST_P(linh_dual_solve, small_lp_solves_to_its_optimum) {
    const SolveCase& c = GetParam();
    DualRun run;
    EXPECT_EQ(run.solve(c.lp), HgStatus::kOk);
    EXPECT_EQ(run.kernel.model_status_, HgModelStatus::kOptimal);
    EXPECT_NEAR(run.objective(), c.objective, 1e-9);
    if (c.solution.empty()) return;
    const std::vector<double> x = run.columnValues();
    ASSERT_EQ(x.size(), c.solution.size());
    for (size_t j = 0; j < x.size(); j++) EXPECT_NEAR(x[j], c.solution[j], 1e-9) << "column " << j;
}

const double kQuarter = 0.25;

INSTANTIATE_TEST_SUITE_P(
    cases, linh_dual_solve,
    ::testing::Values(
        SolveCase{
            "two_rows", {{-1, -1}, {0, 0}, {kInf, kInf}, {{1, 2}, {3, 1}}, {-kInf, -kInf}, {4, 6}}, -2.8, {1.6, 1.2}},
        // The row's upper bound binds: y = 2 at its bound, x = 1.
        SolveCase{"ranged_row", {{-1, -2}, {0, 0}, {5, 2}, {{1, 1}}, {1}, {3}}, -5, {1, 2}},
        SolveCase{"boxed_columns", {{-1, -2}, {0, 0}, {1, 1}, {{1, 1}}, {-kInf}, {1.5}}, -2.5, {0.5, 1}},
        // Both columns free: x + y >= 1, x - y <= 3.
        SolveCase{"free_columns",
                  {{1, 2}, {-kInf, -kInf}, {kInf, kInf}, {{1, 1}, {1, -1}}, {1, -kInf}, {kInf, 3}},
                  0,
                  {2, -1}},
        // A classic LP on which naive pivoting rules cycle.
        SolveCase{"cycling",
                  {{-0.75, 150, -0.02, 6},
                   {0, 0, 0, 0},
                   {kInf, kInf, kInf, kInf},
                   {{kQuarter, -60, -0.04, 9}, {0.5, -90, -0.02, 3}, {0, 0, 1, 0}},
                   {-kInf, -kInf, -kInf},
                   {0, 0, 1}},
                  -0.05,
                  {0.04, 0, 1, 0}},
        SolveCase{"offset_and_fixed_column",
                  {{1, 1, 3}, {0, 0, 2}, {kInf, kInf, 2}, {{1, 1, 0}}, {2}, {kInf}, ObjSense::kMinimize, 10},
                  18,
                  {}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(linh_dual_solve_status, infeasible_lp_is_proved_infeasible) {
    DualRun run;
    const DenseLp lp{{1, 1}, {0, 0}, {kInf, kInf}, {{1, 1}, {1, 1}}, {-kInf, 2}, {1, kInf}};
    EXPECT_EQ(run.solve(lp), HgStatus::kOk);
    EXPECT_EQ(run.kernel.model_status_, HgModelStatus::kInfeasible);
}

TEST(linh_dual_solve_status, unbounded_lp_is_reported_dual_infeasible) {
    DualRun run;
    run.options.allow_unbounded_or_infeasible = true;
    const DenseLp lp{{-1, -1}, {0, 0}, {kInf, kInf}, {{1, -1}}, {-kInf}, {1}};
    EXPECT_EQ(run.solve(lp), HgStatus::kOk);
    EXPECT_EQ(run.kernel.model_status_, HgModelStatus::kUnboundedOrInfeasible);
}

TEST(linh_dual_solve_status, iteration_limit_zero_stops_before_moving) {
    DualRun run;
    run.options.simplex_iteration_limit = 0;
    const DenseLp lp{{-1, -1}, {0, 0}, {kInf, kInf}, {{1, 2}, {3, 1}}, {-kInf, -kInf}, {4, 6}};
    EXPECT_EQ(run.solve(lp), HgStatus::kWarning);
    EXPECT_EQ(run.kernel.model_status_, HgModelStatus::kIterationLimit);
    EXPECT_EQ(run.kernel.iteration_count_, 0);
}

TEST(linh_dual_solve_status, strategies_two_and_three_solve_without_a_task_executor) {
    for (const int strategy : {kSimplexStrategyDualTasks, kSimplexStrategyDualMulti}) {
        DualRun run;
        run.options.simplex_strategy = strategy;
        const DenseLp lp{{-1, -1}, {0, 0}, {kInf, kInf}, {{1, 2}, {3, 1}}, {-kInf, -kInf}, {4, 6}};
        EXPECT_EQ(run.solve(lp), HgStatus::kOk) << strategy;
        EXPECT_EQ(run.kernel.model_status_, HgModelStatus::kOptimal) << strategy;
        EXPECT_NEAR(run.objective(), -2.8, 1e-9) << strategy;
    }
}

TEST(linh_dual_solve_status, start_from_a_given_basis) {
    // x basic above its upper bound (x = 5 with the row at its upper bound).
    DualRun run;
    const DenseLp lp{{-1, 1}, {0, 0}, {1, kInf}, {{1, 1}}, {2}, {5}};
    run.kernel.setPointers(&run.callback, &run.options, &run.timer);
    run.kernel.lp_ = makeLp(lp);
    HgBasis basis;
    basis.valid = true;
    basis.col_status = {HgBasisStatus::kBasic, HgBasisStatus::kLower};
    basis.row_status = {HgBasisStatus::kUpper};
    ASSERT_EQ(run.kernel.setBasis(basis), HgStatus::kOk);
    EXPECT_EQ(run.kernel.solve(), HgStatus::kOk);
    EXPECT_EQ(run.kernel.model_status_, HgModelStatus::kOptimal);
    EXPECT_NEAR(run.objective(), 0, 1e-9);
}

const DenseLp kTwoRows{{-1, -1}, {0, 0}, {kInf, kInf}, {{1, 2}, {3, 1}}, {-kInf, -kInf}, {4, 6}};

struct BoundCase {
    const char* name;
    double objective_bound;
    HgStatus status;
    HgModelStatus model_status;
};

class linh_dual_objective_bound : public ::testing::TestWithParam<BoundCase> {};

// min x + y s.t. x + 2y >= 4, 3x + y >= 6: the logical basis is dual
// feasible, and the dual objective rises from 0 to the optimum 2.8. A bound
// below it is passed and stops the solve, one above it never is.
TEST_P(linh_dual_objective_bound, bound_passed_by_the_dual_objective_stops_the_solve) {
    const BoundCase& c = GetParam();
    DualRun run;
    run.options.objective_bound = c.objective_bound;
    const DenseLp cover{{1, 1}, {0, 0}, {kInf, kInf}, {{1, 2}, {3, 1}}, {4, 6}, {kInf, kInf}};
    EXPECT_EQ(run.solve(cover), c.status);
    EXPECT_EQ(run.kernel.model_status_, c.model_status);
}

INSTANTIATE_TEST_SUITE_P(cases, linh_dual_objective_bound,
                         ::testing::Values(BoundCase{"below_start", -1, HgStatus::kWarning,
                                                     HgModelStatus::kObjectiveBound},
                                           BoundCase{"above_optimum", 3, HgStatus::kOk, HgModelStatus::kOptimal},
                                           BoundCase{"none", kInf, HgStatus::kOk, HgModelStatus::kOptimal}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(linh_dual_solve_status, time_limit_zero_is_never_optimal) {
    DualRun run;
    run.options.time_limit = 0;
    EXPECT_EQ(run.solve(kTwoRows), HgStatus::kWarning);
    EXPECT_EQ(run.kernel.model_status_, HgModelStatus::kTimeLimit);
}

TEST(linh_dual_solve_status, cleanup_limit_reached_with_dual_infeasibilities_is_not_optimal) {
    // A huge cost perturbation leads the dual to a basis that is optimal
    // only for the perturbed costs. With no primal clean-up allowed the
    // outcome is unknown, not optimal.
    DualRun run;
    run.options.dual_simplex_cost_perturbation_multiplier = 1e7;
    run.options.max_dual_simplex_cleanup_level = 0;
    EXPECT_EQ(run.solve(kTwoRows), HgStatus::kOk);
    EXPECT_GT(run.kernel.info_.num_dual_infeasibilities, 0);
    EXPECT_EQ(run.kernel.model_status_, HgModelStatus::kUnknown);
}

TEST(linh_dual_choose_column, dropping_every_candidate_leaves_a_failed_ratio_test) {
    // After solving min -x - y s.t. x + y <= 4, y <= 3, price the row of the
    // basis inverse that holds y: its only nonzero is the logical of the
    // second row, a candidate. With every pivot below the growth tolerance
    // that candidate is dropped and no entering column is left: the column
    // choice must report a failed ratio test rather than leave the
    // iteration to pivot on no column.
    DualRun run;
    const DenseLp lp{{-1, -1}, {0, 0}, {kInf, kInf}, {{1, 1}, {0, 1}}, {-kInf, -kInf}, {4, 3}};
    ASSERT_EQ(run.solve(lp), HgStatus::kOk);
    const std::vector<int>& basic = run.kernel.basis_.basicIndex_;
    const int row = basic[0] == 1 ? 0 : 1;
    ASSERT_EQ(basic[static_cast<size_t>(row)], 1);
    run.options.dual_simplex_pivot_growth_tolerance = 1e9;
    run.kernel.info_.price_strategy = 1;  // row-wise PRICE: basic columns are not priced
    HgSpxDual dual(run.kernel);
    dual.row_out = row;
    dual.delta_primal = 1;
    run.kernel.unitBtran(row, dual.row_ep);
    dual.chooseColumn(&dual.row_ep);
    EXPECT_EQ(dual.variable_in, -1);
    EXPECT_EQ(dual.rebuild_reason, kRebuildReasonChooseColumnFail);
    EXPECT_EQ(run.kernel.analysis_.num_pivot_removed_from_pack, 1);
}

}  // namespace
}  // namespace linh
