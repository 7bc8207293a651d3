/*
 * Solves small LPs with known answers on the primal simplex kernel and checks the model status
 * and, at an optimum, the objective and column values. Each test builds a primal_run, whose
 * constructor does the whole solve, then reads the results from its public members. A
 * parameterised suite runs five LPs under three edge weight strategies; the other tests cover
 * limits, analysis logging, and unbounded and infeasible models.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "solvers/linh/simplex/HgSpx.h"
#include "solvers/linh/util/tests/log_fixture.h"
#include "solvers/testing/linh_lp.h"

namespace linh {
namespace {

using testing::DenseLp;
using testing::kInf;
using testing::makeLp;

// One primal solve from the logical basis on a kernel of its own.
class primal_run {
public:
    explicit primal_run(const DenseLp& data, int edge_weight_strategy = -1,
                        const std::function<void(HgOptions&)>& adjust = {}) {
        options.simplex_strategy = kSimplexStrategyPrimal;
        options.simplex_primal_edge_weight_strategy = edge_weight_strategy;
        options.log_options = root.options;
        options.output_flag = true;
        // Runs after the defaults above, so a test can override any of them, and before the kernel
        // is set up with the options.
        if (adjust) adjust(options);
        timer.start(HgTimer::kRunClock);
        kernel.lp_ = makeLp(data);
        kernel.setPointers(&callback, &options, &timer);
        kernel.initialiseSpx();
        // A failure here is recorded but the solve still runs: ASSERT macros cannot be used in a
        // constructor.
        EXPECT_EQ(kernel.initialiseSimplexLpBasisAndFactor(), HgStatus::kOk);
        status = kernel.solve();
    }

    // Column values from the final basis.
    std::vector<double> colValues() const {
        const int n = kernel.lp_.num_col_;
        std::vector<double> x(static_cast<std::size_t>(n));
        for (int j = 0; j < n; ++j)
            x[static_cast<std::size_t>(j)] = kernel.info_.workValue_[static_cast<std::size_t>(j)];
        // Basic columns take their value from baseValue_, which is indexed by basis position, not
        // by column; it replaces the workValue_ entry copied above. An index of n or more is a
        // row's logical and has no place in x.
        for (std::size_t i = 0; i < kernel.basis_.basicIndex_.size(); ++i) {
            const int j = kernel.basis_.basicIndex_[i];
            if (j < n) x[static_cast<std::size_t>(j)] = kernel.info_.baseValue_[i];
        }
        return x;
    }

    // Sums the costs as stored, whatever the sense, so the maximisation case expects 1 * 1.6 + 1 *
    // 1.2 = +2.8.
    double objective() const {
        const std::vector<double> x = colValues();
        double value = 0;
        for (std::size_t j = 0; j < x.size(); ++j) value += kernel.lp_.col_cost_[j] * x[j];
        return value;
    }

    testing::linh_log_root root;
    // The kernel is given pointers to options, timer and callback, so they are declared before it
    // and destroyed after it.
    HgOptions options;
    HgTimer timer;
    HgCallback callback;
    SimplexDataK kernel;
    HgStatus status = HgStatus::kError;
};

struct optimum_case {
    const char* name;
    DenseLp lp;
    double objective;
    // Expected leading column values, at most one per column. Columns whose optimal value is not
    // unique are left off the end: in ranged_boxed_free the third column costs nothing and may be
    // any value from 4 up.
    std::vector<double> x;
};

class linh_primal_optimum : public ::testing::TestWithParam<std::tuple<optimum_case, int>> {};

const optimum_case kOptimumCases[] = {
    {"two_rows", {{-1, -1}, {0, 0}, {kInf, kInf}, {{1, 2}, {3, 1}}, {-kInf, -kInf}, {4, 6}}, -2.8, {1.6, 1.2}},
    {"maximisation",
     {{1, 1}, {0, 0}, {kInf, kInf}, {{1, 2}, {3, 1}}, {-kInf, -kInf}, {4, 6}, ObjSense::kMaximize},
     2.8,
     {1.6, 1.2}},
    // A ranged row, a boxed column and a free column.
    {"ranged_boxed_free",
     {{-1, 1, 0}, {0, -kInf, 0}, {3, kInf, kInf}, {{1, 1, 0}, {0, 1, 1}}, {1, 2}, {2, kInf}},
     -5,
     {3, -2}},
    // Beale's LP, on which textbook pivoting cycles.
    {"beale",
     {{-0.75, 150, -0.02, 6},
      {0, 0, 0, 0},
      {kInf, kInf, kInf, kInf},
      {{0.25, -60, -0.04, 9}, {0.5, -90, -0.02, 3}, {0, 0, 1, 0}},
      {-kInf, -kInf, -kInf},
      {0, 0, 1}},
     -0.05,
     {0.04, 0, 1, 0}},
    // Logical basis already optimal: no iteration.
    {"logical_optimal", {{1, 2}, {0, 0}, {kInf, kInf}, {{1, 1}}, {-kInf}, {5}}, 0, {0, 0}},
};

TEST_P(linh_primal_optimum, reaches_the_optimum) {
    const auto& [c, strategy] = GetParam();
    primal_run run(c.lp, strategy);
    EXPECT_EQ(run.status, HgStatus::kOk);
    // Stops the test here, because the values compared below mean something only at an optimum.
    ASSERT_EQ(run.kernel.model_status_, HgModelStatus::kOptimal);
    EXPECT_NEAR(run.objective(), c.objective, 1e-9);
    const std::vector<double> x = run.colValues();
    for (std::size_t j = 0; j < c.x.size(); ++j) EXPECT_NEAR(x[j], c.x[j], 1e-9) << "column " << j;
}

INSTANTIATE_TEST_SUITE_P(cases, linh_primal_optimum,
                         ::testing::Combine(::testing::ValuesIn(kOptimumCases), ::testing::Values(-1, 0, 2)),
                         [](const auto& param_info) {
                             const int strategy = std::get<1>(param_info.param);
                             // Test names must be unique and made of letters, digits and
                             // underscores, giving for example two_rows_dantzig for strategy 0.
                             return std::string(std::get<0>(param_info.param).name) + "_" +
                                    (strategy == -1  ? "devex"
                                     : strategy == 0 ? "dantzig"
                                                     : "steepest_edge");
                         });

// The two-row LP of the first case, which needs two iterations.
const DenseLp kTwoRowLp = {{-1, -1}, {0, 0}, {kInf, kInf}, {{1, 2}, {3, 1}}, {-kInf, -kInf}, {4, 6}};

TEST(linh_primal, limits_stop_the_solve_with_a_warning) {
    struct limit_case {
        const char* name;
        std::function<void(HgOptions&)> adjust;
        HgModelStatus model_status;
    };
    // The LP needs two iterations, so a limit of 1 stops it after a step has been taken and a
    // limit of 0 before the first.
    const limit_case cases[] = {
        {"iteration limit 0", [](HgOptions& o) { o.simplex_iteration_limit = 0; }, HgModelStatus::kIterationLimit},
        {"iteration limit 1", [](HgOptions& o) { o.simplex_iteration_limit = 1; }, HgModelStatus::kIterationLimit},
        {"time limit 0", [](HgOptions& o) { o.time_limit = 0; }, HgModelStatus::kTimeLimit},
    };
    for (const limit_case& c : cases) {
        SCOPED_TRACE(c.name);
        primal_run run(kTwoRowLp, -1, c.adjust);
        EXPECT_EQ(run.status, HgStatus::kWarning);
        EXPECT_EQ(run.kernel.model_status_, c.model_status);
    }
}

// With costs 1 and 2 and row activity 0 <= 5, x = 0 is feasible and optimal at the start.
// Optimality must therefore win over the limit, unlike the limit 0 case above, where a step is
// still needed.
TEST(linh_primal, iteration_limit_zero_still_finds_an_optimal_logical_basis) {
    primal_run run({{1, 2}, {0, 0}, {kInf, kInf}, {{1, 1}}, {-kInf}, {5}}, -1,
                   [](HgOptions& o) { o.simplex_iteration_limit = 0; });
    EXPECT_EQ(run.status, HgStatus::kOk);
    EXPECT_EQ(run.kernel.model_status_, HgModelStatus::kOptimal);
}

TEST(linh_primal, analysis_of_a_solve_reaches_the_log) {
    // Summary data, report details, simplex and factor clocks, invert form.
    const int all_analysis =
        kAnalyseSummaryData | kAnalyseReportDetails | kAnalyseSimplexTime | kAnalyseInvertForm | kAnalyseFactorTime;
    for (const int strategy : {-1, 2}) {
        SCOPED_TRACE(strategy);
        primal_run run(kTwoRowLp, strategy, [&](HgOptions& o) { o.analysis_level = all_analysis; });
        EXPECT_EQ(run.kernel.model_status_, HgModelStatus::kOptimal);
        // The exact text ties the test to both strategies taking two iterations on this LP.
        EXPECT_TRUE(run.root.log().contains_part("Analysis of 2 iterations (1 to 2)"));
        EXPECT_TRUE(run.root.log().contains_part("grep_kernel,"));
        EXPECT_GT(run.kernel.analysis_.simplexTimerNumCall(ChuzcPrimalClock), 0);
    }
}

// Along x = t, y = t - 1 the row stays at 1 while the objective -t falls without end. The ray
// check asks only that some index was recorded, not which one.
TEST(linh_primal, unbounded_lp_keeps_a_ray_of_the_entering_column) {
    // min -x  s.t.  x - y <= 1,  x, y >= 0
    primal_run run({{-1, 0}, {0, 0}, {kInf, kInf}, {{1, -1}}, {-kInf}, {1}});
    EXPECT_EQ(run.kernel.model_status_, HgModelStatus::kUnbounded);
    EXPECT_GE(run.kernel.primal_ray_record_.index, 0);
}

// The start x = y = 0 already breaks the first row, and the second lets the sum rise only to 1,
// still 2 short.
TEST(linh_primal, infeasible_lp) {
    // x + y >= 3 and x + y <= 1
    primal_run run({{1, 1}, {0, 0}, {kInf, kInf}, {{1, 1}, {1, 1}}, {3, -kInf}, {kInf, 1}});
    EXPECT_EQ(run.kernel.model_status_, HgModelStatus::kInfeasible);
}

}  // namespace
}  // namespace linh
