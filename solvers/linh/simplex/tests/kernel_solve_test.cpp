#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "solvers/linh/simplex/tests/kernel_fixture.h"

namespace linh {
namespace {

using testing::KernelEnv;
using testing::kInf;
using testing::lpFromRows;

struct KernelSolveCase {
    const char* name;
    HgLp lp;
    double objective;
    std::vector<double> x;  // empty: not unique
};

// Beale's LP, on which a plain textbook simplex cycles.
HgLp bealeLp() {
    return lpFromRows({-0.75, 150, -0.02, 6}, {0, 0, 0, 0}, {kInf, kInf, kInf, kInf},
                      {{0.25, -60, -0.04, 9}, {0.5, -90, -0.02, 3}, {0, 0, 1, 0}}, {-kInf, -kInf, -kInf}, {0, 0, 1});
}

std::vector<KernelSolveCase> solveCases() {
    return {
        {"min", testing::twoByTwoLp(), -2.8, {1.6, 1.2}},
        {"max", testing::twoByTwoLp(ObjSense::kMaximize), 2.8, {1.6, 1.2}},
        // min x - y s.t. 1 <= x + y <= 3, y - x <= 2, x in [0, 2], y free.
        {"ranged_boxed_free",
         lpFromRows({1, -1}, {0, -kInf}, {2, kInf}, {{1, 1}, {-1, 1}}, {1, -kInf}, {3, 2}),
         -2,
         {}},
        // A fixed column and an equality row: min x + 2y, x = 1, x + y = 3.
        {"fixed_equality", lpFromRows({1, 2}, {1, 0}, {1, kInf}, {{1, 1}}, {3}, {3}), 5, {1, 2}},
        {"beale", bealeLp(), -0.05, {0.04, 0, 1, 0}},
    };
}

struct Mode {
    int strategy;
    bool dualize;
};
const Mode kModes[] = {{kSimplexStrategyDualPlain, false},
                       {kSimplexStrategyPrimal, false},
                       {kSimplexStrategyDualPlain, true},
                       {kSimplexStrategyPrimal, true}};

std::string modeName(const Mode& mode) {
    return std::string(mode.strategy == kSimplexStrategyPrimal ? "primal" : "dual") + (mode.dualize ? " dualized" : "");
}

// moveLp-like load, optional dualize, solve, undualize; returns the status.
HgStatus solveKernel(KernelEnv& env, const HgLp& lp, const Mode& mode) {
    env.options.simplex_strategy = mode.strategy;
    env.load(lp);
    SimplexDataK& k = env.kernel;
    if (mode.dualize) k.dualize();
    HgStatus status = k.solve();
    if (status == HgStatus::kError) return status;
    if (mode.dualize) status = k.undualize();
    return status;
}

TEST(simplex_kernel_solve, small_lps_reach_their_optimum_with_each_strategy_dualized_or_not) {
    for (const Mode& mode : kModes) {
        for (const KernelSolveCase& c : solveCases()) {
            SCOPED_TRACE(modeName(mode) + " " + c.name);
            KernelEnv env;
            env.options.time_limit = 60;
            const HgStatus status = solveKernel(env, c.lp, mode);
            EXPECT_NE(status, HgStatus::kError);
            SimplexDataK& k = env.kernel;
            EXPECT_FALSE(k.status_.is_dualized);
            ASSERT_EQ(k.model_status_, HgModelStatus::kOptimal);
            EXPECT_NEAR(k.info_.primal_objective_value, c.objective, 1e-9);
            const HgSolution solution = k.getSolution();
            for (size_t j = 0; j < c.x.size(); j++) EXPECT_NEAR(solution.col_value[j], c.x[j], 1e-9) << j;
            EXPECT_EQ(k.info_.num_primal_infeasibilities, 0);
            EXPECT_EQ(k.info_.num_dual_infeasibilities, 0);
            // The basis handed back has exactly num_row basic variables.
            const HgBasis basis = k.getHgBasis(k.lp_);
            int num_basic = 0;
            for (const HgBasisStatus s : basis.col_status) num_basic += s == HgBasisStatus::kBasic;
            for (const HgBasisStatus s : basis.row_status) num_basic += s == HgBasisStatus::kBasic;
            EXPECT_EQ(num_basic, k.lp_.num_row_);
        }
    }
}

TEST(simplex_kernel_solve, dualized_solve_logs_the_dual_and_the_primal_iterations) {
    KernelEnv env;
    solveKernel(env, testing::twoByTwoLp(ObjSense::kMaximize), {kSimplexStrategyDualPlain, true});
    EXPECT_EQ(env.kernel.model_status_, HgModelStatus::kOptimal);
    EXPECT_TRUE(env.root.log().contains_part("Solving dual LP with 2 columns"));
    EXPECT_TRUE(env.root.log().contains_part(" and 2 rows"));
    EXPECT_TRUE(env.root.log().contains_part("using the optimal basis of its dual required"));
}

TEST(simplex_kernel_solve, infeasible_and_unbounded_lps) {
    // x + y <= 1 and x + y >= 2; min -x with x - y <= 1.
    const HgLp infeasible = lpFromRows({1, 1}, {0, 0}, {kInf, kInf}, {{1, 1}, {1, 1}}, {-kInf, 2}, {1, kInf});
    const HgLp unbounded = lpFromRows({-1, 0}, {0, 0}, {kInf, kInf}, {{1, -1}}, {-kInf}, {1});
    for (const int strategy : {kSimplexStrategyDualPlain, kSimplexStrategyPrimal}) {
        SCOPED_TRACE(strategy);
        KernelEnv a;
        EXPECT_NE(solveKernel(a, infeasible, {strategy, false}), HgStatus::kError);
        EXPECT_EQ(a.kernel.model_status_, HgModelStatus::kInfeasible);
        KernelEnv b;
        EXPECT_NE(solveKernel(b, unbounded, {strategy, false}), HgStatus::kError);
        EXPECT_EQ(b.kernel.model_status_, HgModelStatus::kUnbounded);
    }
}

TEST(simplex_kernel_solve, limits_of_zero) {
    for (const int strategy : {kSimplexStrategyDualPlain, kSimplexStrategyPrimal}) {
        SCOPED_TRACE(strategy);
        // Iteration limit 0: stops before moving, unless the logical basis
        // is already optimal.
        KernelEnv a;
        a.options.simplex_iteration_limit = 0;
        EXPECT_NE(solveKernel(a, testing::twoByTwoLp(), {strategy, false}), HgStatus::kError);
        EXPECT_EQ(a.kernel.model_status_, HgModelStatus::kIterationLimit);
        EXPECT_EQ(a.kernel.iteration_count_, 0);
        KernelEnv b;
        b.options.simplex_iteration_limit = 0;
        solveKernel(b, lpFromRows({1, 1}, {0, 0}, {kInf, kInf}, {{1, 1}}, {-kInf}, {4}), {strategy, false});
        EXPECT_EQ(b.kernel.model_status_, HgModelStatus::kOptimal);
        // Time limit 0 on an LP that needs iterations.
        KernelEnv c;
        c.options.time_limit = 0;
        EXPECT_NE(solveKernel(c, testing::twoByTwoLp(), {strategy, false}), HgStatus::kError);
        EXPECT_EQ(c.kernel.model_status_, HgModelStatus::kTimeLimit);
    }
}

TEST(simplex_kernel_solve, after_a_limit_the_iterate_is_unperturbed) {
    KernelEnv env;
    env.options.simplex_iteration_limit = 1;
    solveKernel(env, bealeLp(), {kSimplexStrategyDualPlain, false});
    const SimplexDataK& k = env.kernel;
    EXPECT_EQ(k.model_status_, HgModelStatus::kIterationLimit);
    EXPECT_FALSE(k.info_.costs_perturbed);
    EXPECT_FALSE(k.info_.bounds_perturbed);
    EXPECT_GE(k.info_.num_primal_infeasibilities, 0);
    EXPECT_GE(k.info_.num_dual_infeasibilities, 0);
}

}  // namespace
}  // namespace linh

namespace linh {
namespace {

TEST(simplex_kernel_solve, undualizing_a_basic_boxed_pair_keeps_num_row_basic_variables) {
    // min -x s.t. x + y <= 3, x in [0, 2], y >= 0. Its dual has columns
    // (row 0, the extra column of the boxed x) and the logicals of dual
    // rows x and y.
    testing::KernelEnv env;
    env.options.simplex_strategy = kSimplexStrategyDualPlain;
    env.load(testing::lpFromRows({-1, 0}, {0, 0}, {2, testing::kInf}, {{1, 1}}, {-testing::kInf}, {3}));
    SimplexDataK& k = env.kernel;
    k.dualize();
    ASSERT_EQ(k.lp_.num_col_, 2);
    k.setBasis();
    // Both members of x's pair basic: the extra column and dual row x's
    // logical. Mapped as it stands, y and the row's logical would both be
    // basic for the primal's single row.
    k.basis_.nonbasicFlag_ = {1, 0, 0, 1};
    k.basis_.basicIndex_ = {1, 2};
    ASSERT_NE(k.undualize(), HgStatus::kError);
    EXPECT_EQ(k.basis_.basicIndex_.size(), 1u);
    EXPECT_EQ(k.model_status_, HgModelStatus::kOptimal);
    EXPECT_NEAR(k.info_.primal_objective_value, -2, 1e-9);
}

}  // namespace
}  // namespace linh
