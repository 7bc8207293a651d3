// DuZERO: its vector kernels, scaling, the working LP it builds from LINH's
// LP, the Halpern iteration's restart test and whole solves with their model
// status, solution and limits.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "solvers/linh/lp/HgBasis.h"
#include "solvers/linh/lp/HgCallback.h"
#include "solvers/linh/lp/HgInfo.h"
#include "solvers/linh/lp/HgSolution.h"
#include "solvers/linh/pdlp/DuZeroWrapper.h"
#include "solvers/linh/pdlp/linalg.h"
#include "solvers/linh/pdlp/pdhg.h"
#include "solvers/linh/util/HgOptions.h"
#include "solvers/linh/util/HgTimer.h"
#include "solvers/testing/linh_lp.h"

namespace linh::duzero {
namespace {

using testing::kInf;
using testing::twoRowLp;

// The iteration and time limits are generous for these tiny LPs, yet still end a solve that fails
// to converge.
HgOptions quietOptions() {
    HgOptions options;
    options.output_flag = false;
    options.time_limit = 60;
    options.pdlp_iteration_limit = 200000;
    return options;
}

// The statuses start at failing values, so a solve that sets neither cannot pass for a success.
struct DuZeroRun {
    HgStatus status = HgStatus::kError;
    HgModelStatus model_status = HgModelStatus::kNotset;
    HgSolution solution;
    HgBasis basis;
    HgInfo info;
};

DuZeroRun solve(const HgLp& lp, const HgOptions& options) {
    DuZeroRun run;
    // Starts out valid on purpose, so that the optimum test can see the solver clear it.
    run.basis.valid = true;
    HgTimer timer;
    timer.start(HgTimer::kRunClock);
    HgCallback callback;
    run.status = solveLpDuZero(options, timer, lp, run.basis, run.solution, run.model_status, run.info, callback);
    return run;
}

TEST(duzero_linalg, projections_norms_and_size_checks) {
    EXPECT_EQ(linalg::projectBox(5, 0, 3), 3);
    // For the crossed bounds [2, 1] the lower one wins, and NaN also lands on the lower bound, so
    // a box projection here does not pass NaN on.
    EXPECT_EQ(linalg::projectBox(-7, 2, 1), 2);
    EXPECT_EQ(linalg::projectBox(std::nan(""), 2, 4), 2);
    EXPECT_EQ(linalg::projectNonNegative(std::nan("")), 0);
    const std::vector<double> v{3, -4};
    const struct {
        const char* name;
        double p;
        double expected;
    } norms[] = {{"p = 1", 1, 7}, {"p = 2", 2, 5}, {"p = +inf", kInf, 4}, {"p = -inf", -kInf, 4}};
    for (const auto& c : norms) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(linalg::vectorNorm(v, c.p), c.expected);
    }
    // A vector this short is left as it is; dividing by its norm would have given {1, 0}.
    std::vector<double> tiny{1e-10, 0};
    linalg::normalize(tiny);
    EXPECT_EQ(tiny, (std::vector<double>{1e-10, 0}));
    std::vector<double> unit{3, 4};
    linalg::normalize(unit);
    EXPECT_DOUBLE_EQ(unit[0], 0.6);
    EXPECT_DOUBLE_EQ(unit[1], 0.8);
    EXPECT_EQ(linalg::dot({}, {}), 0);
    // Caught by hand because the message text is checked too, which EXPECT_THROW alone would not
    // do.
    try {
        linalg::dot({1, 2}, {1, 2, 3});
        FAIL() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Vectors must be of the same size for Dot product.");
    }
    EXPECT_THROW(linalg::diffTwoNorm({1}, {}), std::invalid_argument);
    EXPECT_THROW(linalg::vectorSubtract({1}, {}), std::invalid_argument);
    // One free row and two rows with finite lower bounds 3 and -4. Infinite sides must be left out
    // of the right-hand-side norm: sqrt(9 + 16) = 5, and 4 for the infinity norm. The single
    // non-zero entry 2 makes its row and column norms 2 at any order.
    HgLp lp = testing::denseLp({0, 0}, {2, 2}, {1, 1}, {-kInf, 3, -4}, {kInf, kInf, kInf}, {{0, 0}, {2, 0}, {0, 0}});
    EXPECT_DOUBLE_EQ(linalg::computeRhsNorm(lp, 2), 5);
    EXPECT_DOUBLE_EQ(linalg::computeRhsNorm(lp, kInf), 4);
    EXPECT_EQ(linalg::computeColumnNorms(lp, 2), (std::vector<double>{2, 0}));
    EXPECT_EQ(linalg::computeRowNorms(lp, 3), (std::vector<double>{0, 2, 0}));
    // The first value is clipped from 7 to its upper bound 2. NaN stays NaN here, unlike in
    // projectBox.
    std::vector<double> x{7, std::nan("")};
    linalg::projectBounds(lp, x);
    EXPECT_EQ(x[0], 2);
    EXPECT_TRUE(std::isnan(x[1]));
}

TEST(duzero_scaling, ruiz_on_one_entry_and_the_round_trip_of_a_solution) {
    // Cost 6, x >= 1 and 4x <= 6. The first pass finds d = e = 2, which gives entry 1, cost 3,
    // lower bound 2 and row bound 3. The remaining passes see an entry of 1 and change nothing, so
    // the products stay at 2.
    HgLp lp = testing::denseLp({6}, {1}, {kInf}, {-kInf}, {6}, {{4}});
    PrimalDualParams params;
    params.use_ruiz_scaling = true;
    Scaling scaling;
    // Scaling keeps plain pointers to the LP and the parameters, so both must outlive it, and the
    // checks below read the LP it changed.
    scaling.lp_ = &lp;
    scaling.params_ = &params;
    scaling.initialize(lp);
    scaling.scaleProblem();
    EXPECT_TRUE(scaling.is_scaled_);
    EXPECT_DOUBLE_EQ(lp.a_matrix_.value_[0], 1.0);
    EXPECT_DOUBLE_EQ(lp.col_cost_[0], 3.0);
    EXPECT_DOUBLE_EQ(lp.col_lower_[0], 2.0);
    EXPECT_EQ(lp.col_upper_[0], kInf);
    EXPECT_DOUBLE_EQ(lp.row_upper_[0], 3.0);
    EXPECT_EQ(lp.row_lower_[0], -kInf);
    EXPECT_DOUBLE_EQ(scaling.col_scale_[0], 2.0);
    EXPECT_DOUBLE_EQ(scaling.row_scale_[0], 2.0);
    // Dividing by the products gives 4 / 2 = 2 and 6 / 2 = 3.
    std::vector<double> x{4};
    std::vector<double> y{6};
    scaling.unscaleSolution(x, y);
    EXPECT_EQ(x, (std::vector<double>{2}));
    EXPECT_EQ(y, (std::vector<double>{3}));

    // L2 on a column with entries 3 and 4 gives the factor sqrt(5).
    HgLp l2 = testing::denseLp({0}, {0}, {1}, {0, 0}, {0, 0}, {{3}, {4}});
    PrimalDualParams l2_params;
    l2_params.use_l2_scaling = true;
    Scaling l2_scaling;
    l2_scaling.lp_ = &l2;
    l2_scaling.params_ = &l2_params;
    l2_scaling.initialize(l2);
    l2_scaling.scaleProblem();
    EXPECT_DOUBLE_EQ(l2_scaling.col_scale_[0], std::sqrt(5.0));
}

TEST(duzero_preprocess, equations_first_then_greater_equal_rows_with_slacks_for_ranged_and_free_rows) {
    // Rows: x <= 5 (LEQ), 1 <= x + y <= 2 (BOUND), x = 1 (EQ), y >= 0 (GEQ), free.
    HgLp lp = testing::denseLp({1, 2}, {0, 0}, {kInf, kInf}, {-kInf, 1, 1, 0, -kInf}, {5, 2, 1, kInf, kInf},
                               {{1, 0}, {1, 1}, {1, 0}, {0, 1}, {1, 1}});
    // Maximising makes the working LP a minimisation with negated costs, hence the expected -1 and
    // -2.
    lp.sense_ = ObjSense::kMaximize;
    PDLPSolver solver;
    HgTimer timer;
    solver.setup(quietOptions(), timer);
    solver.input_lp_ = &lp;
    solver.preprocessLp();
    // The types are listed in the caller's row order, not in the working order.
    EXPECT_EQ(solver.constraint_types_, (std::vector<ConstraintType>{LEQ, BOUND, EQ, GEQ, FREE}));
    // Entry i is the working position of the caller's row i. The ranged, equality and free rows
    // take 0, 1 and 2 in their original order; the LEQ and GEQ rows follow as 3 and 4.
    EXPECT_EQ(solver.constraint_new_idx_, (std::vector<std::int32_t>{3, 0, 1, 4, 2}));
    EXPECT_EQ(solver.num_eq_rows_, 3);
    const HgLp& w = solver.lp_;
    // Two columns of the caller plus one slack each for the ranged and the free row. The ranged
    // row becomes x + y - s = 0 with s in [1, 2]; the slack of the free row has no bounds.
    EXPECT_EQ(w.num_col_, 4);
    EXPECT_EQ(w.col_cost_, (std::vector<double>{-1, -2, 0, 0}));
    EXPECT_EQ(w.col_lower_, (std::vector<double>{0, 0, 1, -kInf}));
    EXPECT_EQ(w.col_upper_, (std::vector<double>{kInf, kInf, 2, kInf}));
    // The row x <= 5 is negated to -x >= -5, which explains the -5 here and the -1 at row 3 of the
    // first column. Equations carry equal bounds on both sides.
    EXPECT_EQ(w.row_lower_, (std::vector<double>{0, 1, 0, -5, 0}));
    EXPECT_EQ(w.row_upper_, (std::vector<double>{0, 1, 0, kInf, kInf}));
    // The columns hold 4, 3, 1 and 1 entries. Row indices rise within each column even though the
    // rows were reordered.
    EXPECT_EQ(w.a_matrix_.start_, (std::vector<int>{0, 4, 7, 8, 9}));
    EXPECT_EQ(w.a_matrix_.index_, (std::vector<int>{0, 1, 2, 3, 0, 2, 4, 0, 2}));
    EXPECT_EQ(w.a_matrix_.value_, (std::vector<double>{1, 1, 1, -1, 1, 1, 1, -1, -1}));
}

TEST(duzero_restart, the_first_block_always_restarts_then_the_error_decides) {
    PDLPSolver solver;
    // In the first case the error 9 lies far above the initial 1, so only the block position can
    // cause the restart. The two necessary-decay cases differ in the last error alone: 0.7 has
    // grown from 0.5 but fallen from 0.9. In the artificial case the error has hardly dropped, but
    // 160 of 400 iterations were spent since the last restart.
    const struct {
        const char* name;
        double error, initial, last;
        int inner, iterations;
        bool restart;
    } cases[] = {
        {"first block", 9, 1, 0, 40, 40, true},
        {"sufficient decay", 0.2, 1, 0.1, 40, 400, true},
        {"necessary decay and growth", 0.7, 1, 0.5, 40, 400, true},
        {"necessary decay without growth", 0.7, 1, 0.9, 40, 400, false},
        {"artificial", 0.9, 1, 1, 160, 400, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(solver.checkRestartCriteria(c.error, c.initial, c.last, c.inner, c.iterations), c.restart);
    }
}

TEST(duzero_solve, finds_the_optimum_of_small_lps) {
    // In the last case the equation gives x = 1 + y, so x + 2y <= 4 leaves y <= 1, and minimising
    // -x - y ends at (2, 1) with -3. The second case states the first one as a maximisation, so
    // the point is the same and the objective changes sign.
    const struct {
        const char* name;
        HgLp lp;
        std::vector<double> x;
        double objective;
    } cases[] = {
        {"min x + y over >= rows", twoRowLp(), {0.8, 0.6}, 1.4},
        {"max -x - y, same rows",
         [] {
             HgLp lp = twoRowLp();
             lp.col_cost_ = {-1, -1};
             lp.sense_ = ObjSense::kMaximize;
             return lp;
         }(),
         {0.8, 0.6},
         -1.4},
        {"<= rows and an equation",
         testing::denseLp({-1, -1}, {0, 0}, {kInf, kInf}, {-kInf, 1}, {4, 1}, {{1, 2}, {1, -1}}),
         {2, 1},
         -3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DuZeroRun run = solve(c.lp, quietOptions());
        ASSERT_EQ(run.status, HgStatus::kOk);
        EXPECT_EQ(run.model_status, HgModelStatus::kOptimal);
        // solve() passed the basis in as valid, so this shows that the solver withdrew it.
        EXPECT_FALSE(run.basis.valid);
        EXPECT_TRUE(run.solution.value_valid);
        // Has to stop the test on a mismatch, since the loop below indexes both vectors by the
        // expected size.
        ASSERT_EQ(run.solution.col_value.size(), c.x.size());
        // Recomputed from the caller's own costs and offset, so a sign flip or scale factor left
        // in the returned point would show up.
        double objective = c.lp.offset_;
        for (std::size_t j = 0; j < c.x.size(); ++j) {
            EXPECT_NEAR(run.solution.col_value[j], c.x[j], 1e-4);
            objective += c.lp.col_cost_[j] * run.solution.col_value[j];
        }
        EXPECT_NEAR(objective, c.objective, 1e-4);
        EXPECT_GT(run.info.pdlp_iteration_count, 0);
    }
}

TEST(duzero_solve, row_duals_carry_the_sign_of_the_callers_rows) {
    // max x s.t. x <= 3: the row dual of the caller's sense is +1.
    HgLp lp = testing::denseLp({1}, {0}, {kInf}, {-kInf}, {3}, {{1}});
    lp.sense_ = ObjSense::kMaximize;
    // Both the sense and the row are flipped for the working LP, which minimises -x over -x >= -3.
    // The returned dual must undo this: raising the bound 3 by one raises the maximum by one,
    // hence +1.
    const DuZeroRun run = solve(lp, quietOptions());
    ASSERT_EQ(run.model_status, HgModelStatus::kOptimal);
    EXPECT_NEAR(run.solution.col_value[0], 3, 1e-4);
    EXPECT_NEAR(run.solution.row_value[0], 3, 1e-4);
    EXPECT_NEAR(run.solution.row_dual[0], 1, 1e-4);
}

TEST(duzero_solve, a_ranged_row_without_cost_ends_inside_its_range) {
    // min 0 s.t. 1 <= x + y <= 2, x, y in [0, 5]: the zero point satisfies
    // the working LP's equation and has no gap, but its slack is outside
    // [1, 2]; it must never count as converged.
    const HgLp lp = testing::denseLp({0, 0}, {0, 0}, {5, 5}, {1}, {2}, {{1, 1}});
    const DuZeroRun run = solve(lp, quietOptions());
    ASSERT_EQ(run.status, HgStatus::kOk);
    EXPECT_EQ(run.model_status, HgModelStatus::kOptimal);
    // With zero costs any point in the range is optimal, so the test checks the row activity and
    // not a particular point.
    const double activity = run.solution.col_value[0] + run.solution.col_value[1];
    EXPECT_GE(activity, 1 - 1e-6);
    EXPECT_LE(activity, 2 + 1e-6);
    // Much tighter than the range check, because the row value must belong to the returned columns
    // and not to the solver's slack.
    EXPECT_NEAR(run.solution.row_value[0], activity, 1e-12);
}

TEST(duzero_solve, limits_stop_a_solve_that_cannot_converge) {
    // x + y <= 1 and x + y >= 2 have no solution; DuZERO has no
    // infeasibility test, so only its limits end the solve.
    const HgLp lp = testing::denseLp({1, 1}, {0, 0}, {kInf, kInf}, {-kInf, 2}, {1, kInf}, {{1, 1}, {1, 1}});
    // Iterations run in blocks of 40 and the limit only takes effect between blocks, so 100 ends
    // at 120 while 4000 is met exactly. A limit of 0, for iterations or for time, stops the solve
    // before its first block.
    const struct {
        const char* name;
        int iteration_limit;
        double time_limit;
        HgModelStatus expected;
        int iterations;
    } cases[] = {
        {"iteration limit 4000", 4000, 60, HgModelStatus::kIterationLimit, 4000},
        {"iteration limit 100, whole blocks of 40", 100, 60, HgModelStatus::kIterationLimit, 120},
        {"iteration limit 0", 0, 60, HgModelStatus::kIterationLimit, 0},
        {"time limit 0", 1000000, 0, HgModelStatus::kTimeLimit, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HgOptions options = quietOptions();
        options.pdlp_iteration_limit = c.iteration_limit;
        options.time_limit = c.time_limit;
        const DuZeroRun run = solve(lp, options);
        // Reaching a limit is a regular outcome: the call reports kOk, and only the model status
        // tells that no optimum was found.
        ASSERT_EQ(run.status, HgStatus::kOk);
        EXPECT_EQ(run.model_status, c.expected);
        EXPECT_EQ(run.info.pdlp_iteration_count, c.iterations);
        EXPECT_TRUE(run.solution.value_valid);
        // The iterates of an infeasible LP need not settle, but the point handed back must still
        // hold usable numbers.
        for (const double v : run.solution.col_value) EXPECT_TRUE(std::isfinite(v));
    }
}

TEST(duzero_solve, a_matrix_of_explicit_zeros_keeps_the_iterates_finite) {
    // Rows and columns but only zero entries: the power method finds no
    // singular value; the step sizes must stay finite.
    // min -x, x in [0, 1], with the row 0 x >= 0: optimum x = 1.
    HgLp lp = testing::denseLp({-1}, {0}, {1}, {0}, {kInf}, {{1}});
    // Overwritten after construction, so that the entry stays stored in the matrix with the value
    // zero.
    lp.a_matrix_.value_[0] = 0.0;
    HgOptions options = quietOptions();
    // Keeps the run to ten blocks of 40, so the optimum must be reached quickly and not merely
    // before the generous default limit.
    options.pdlp_iteration_limit = 400;
    const DuZeroRun run = solve(lp, options);
    ASSERT_EQ(run.status, HgStatus::kOk);
    EXPECT_EQ(run.model_status, HgModelStatus::kOptimal);
    EXPECT_NEAR(run.solution.col_value[0], 1, 1e-6);
    // A step size derived from a zero singular value would show up here as an infinite or NaN
    // dual.
    for (const double dual : run.solution.row_dual) EXPECT_TRUE(std::isfinite(dual));
}

TEST(duzero_solve, options_reach_the_parameters) {
    HgOptions options = quietOptions();
    options.kkt_tolerance = 1e-6;
    options.pdlp_scaling_mode = 2;
    // The option has its own numbering: 2 selects PID, whose enumerator is 3, so the value cannot
    // simply be cast to StepSizeStrategy.
    options.pdlp_step_size_strategy = 2;
    PDLPSolver solver;
    HgTimer timer;
    solver.setup(options, timer);
    EXPECT_EQ(solver.params_.tolerance, 1e-6);
    EXPECT_TRUE(solver.params_.use_l2_scaling);
    EXPECT_FALSE(solver.params_.use_ruiz_scaling);
    EXPECT_FALSE(solver.params_.use_pc_scaling);
    EXPECT_EQ(solver.params_.step_size_strategy, PID);
    EXPECT_TRUE(solver.params_.use_halpern_restart);
    // The scaling mode still asks for L2, so its absence below comes from this switch alone.
    // Step-size option 0 maps to FIXED.
    options.pdlp_features_off = 1;
    options.pdlp_step_size_strategy = 0;
    // A fresh solver, so that nothing set by the first setup can carry over into these checks.
    PDLPSolver plain;
    plain.setup(options, timer);
    EXPECT_FALSE(plain.params_.use_l2_scaling);
    EXPECT_EQ(plain.params_.step_size_strategy, FIXED);
}

}  // namespace
}  // namespace linh::duzero
