// The facade's presolve control: presolve on request, the postsolve of a
// caller's solution of the presolved model with and without a basis, the
// refusals, and a deleted row handed to the row presolve.

#include <gtest/gtest.h>

#include <utility>

#include "solvers/linh/facade/linh_solver.h"
#include "solvers/linh/facade/tests/presolve_round_trip.h"
#include "solvers/linh/util/tests/log_fixture.h"

namespace linh {
namespace {

using testing::denseLp;
using testing::kInf;

// min x + 2y + z + w over x + y + w >= 3, y + z >= 1 and x + z >= 2, with
// the column w fixed at 1, which presolve removes.
HgLp reducibleLp() {
    return denseLp({1, 2, 1, 1}, {0, 0, 0, 1}, {5, 5, 5, 1}, {3, 1, 2}, {kInf, kInf, kInf},
                   {{1, 1, 0, 1}, {0, 1, 1, 0}, {1, 0, 1, 0}});
}

// The presolved model solved by a second solver with presolve off.
testing::SimplexRun solvePresolved(const linh_solver& solver) {
    HgOptions options;
    options.output_flag = false;
    return testing::solveBySimplex(solver.getPresolvedModel().lp_, options);
}

TEST(presolve_control, a_callers_optimum_of_the_presolved_lp_postsolves_to_the_optimum) {
    linh::testing::linh_log_root root;
    for (const bool withBasis : {true, false}) {
        SCOPED_TRACE(withBasis ? "with basis" : "without basis");
        linh_solver solver;
        solver.setOptionValue("output_flag", false);
        ASSERT_EQ(solver.passModel(reducibleLp()), HgStatus::kOk);
        ASSERT_EQ(solver.presolve(), HgStatus::kOk);
        ASSERT_EQ(solver.getPresolveStatus(), HgPresolveStatus::kReduced);
        ASSERT_LT(solver.getPresolvedModel().lp_.num_col_, 4);
        const testing::SimplexRun reduced = solvePresolved(solver);
        ASSERT_EQ(reduced.status, HgModelStatus::kOptimal);
        HgSolution given = reduced.solution;
        if (!withBasis) {
            given.col_dual.clear();
            given.row_dual.clear();
            given.dual_valid = false;
        }
        const HgStatus status = withBasis ? solver.postsolve(given, reduced.basis) : solver.postsolve(given);
        EXPECT_NE(status, HgStatus::kError);
        EXPECT_EQ(solver.getModelStatus(), withBasis ? HgModelStatus::kOptimal : HgModelStatus::kUnknown);
        const HgLp lp = reducibleLp();
        HgOptions options;
        options.output_flag = false;
        const testing::SimplexRun direct = testing::solveBySimplex(lp, options);
        ASSERT_EQ(direct.status, HgModelStatus::kOptimal);
        EXPECT_NEAR(testing::objectiveOf(lp, solver.getSolution().col_value),
                    testing::objectiveOf(lp, direct.solution.col_value), 1e-9);
        EXPECT_EQ(solver.getBasis().valid, withBasis);
    }
}

HgLp maximising(HgLp lp) {
    lp.sense_ = ObjSense::kMaximize;
    return lp;
}

// Presolve minimises, so a maximising LP is reduced with negated costs; its
// postsolved duals must come back in its own sense. Without a basis (the
// interior point without crossover) no clean-up simplex repairs them, and the
// final optimality check would turn wrong signs into Unknown.
TEST(presolve_control, a_maximising_lp_postsolved_without_a_basis_keeps_its_optimum) {
    linh::testing::linh_log_root root;
    const struct {
        const char* name;
        HgLp lp;
        HgPresolveStatus presolved;
        double objective;
    } cases[] = {
        // max 3x1 + 5x2 over x1 <= 4, 2x2 <= 12, 3x1 + 2x2 <= 18: singleton
        // rows and fixed columns reduce it to nothing.
        {"reduced to empty",
         maximising(
             denseLp({3, 5}, {0, 0}, {kInf, kInf}, {-kInf, -kInf, -kInf}, {4, 12, 18}, {{1, 0}, {0, 2}, {3, 2}})),
         HgPresolveStatus::kReducedToEmpty, 36},
        // max -(x + 2y + z + w) over the reducible LP above.
        {"reduced",
         maximising(denseLp({-1, -2, -1, -1}, {0, 0, 0, 1}, {5, 5, 5, 1}, {3, 1, 2}, {kInf, kInf, kInf},
                            {{1, 1, 0, 1}, {0, 1, 1, 0}, {1, 0, 1, 0}})),
         HgPresolveStatus::kReduced, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HgOptions options;
        options.output_flag = false;
        const testing::SimplexRun direct = testing::solveBySimplex(c.lp, options);
        ASSERT_EQ(direct.status, HgModelStatus::kOptimal);
        linh_solver solver;
        solver.setOptionValue("output_flag", false);
        solver.setOptionValue("solver", "ipm");
        solver.setOptionValue("run_crossover", "false");
        HgLp lp = c.lp;
        ASSERT_EQ(solver.passModel(std::move(lp)), HgStatus::kOk);
        EXPECT_NE(solver.run(), HgStatus::kError);
        EXPECT_EQ(solver.getPresolveStatus(), c.presolved);
        EXPECT_EQ(solver.getModelStatus(), HgModelStatus::kOptimal);
        const double optimum = testing::objectiveOf(c.lp, direct.solution.col_value);
        if (c.objective != 0) {
            EXPECT_NEAR(optimum, c.objective, 1e-9);
        }
        EXPECT_NEAR(testing::objectiveOf(c.lp, solver.getSolution().col_value), optimum, 1e-6);
    }
}

TEST(presolve_control, postsolve_refuses_wrong_sizes_and_an_infeasible_presolve) {
    linh::testing::linh_log_root root;
    linh_solver solver;
    ASSERT_EQ(solver.passModel(reducibleLp()), HgStatus::kOk);
    ASSERT_EQ(solver.presolve(), HgStatus::kOk);
    const testing::SimplexRun reduced = solvePresolved(solver);
    HgSolution tooLong = reduced.solution;
    tooLong.col_value.push_back(0.0);
    EXPECT_EQ(solver.postsolve(tooLong), HgStatus::kError);
    EXPECT_TRUE(root.log().contains_part("Primal solution provided to postsolve is incorrect size"));
    HgSolution shortDuals = reduced.solution;
    shortDuals.row_dual.push_back(0.0);
    EXPECT_EQ(solver.postsolve(shortDuals), HgStatus::kError);
    EXPECT_TRUE(root.log().contains_part("Row dual solution provided to postsolve is of size"));

    linh_solver infeasible;
    ASSERT_EQ(infeasible.passModel(denseLp({1, 1}, {1, 1}, {5, 5}, {-kInf}, {1}, {{1, 1}})), HgStatus::kOk);
    EXPECT_EQ(infeasible.presolve(), HgStatus::kOk);
    EXPECT_EQ(infeasible.getPresolveStatus(), HgPresolveStatus::kInfeasible);
    EXPECT_EQ(infeasible.postsolve(HgSolution()), HgStatus::kWarning);
    EXPECT_TRUE(root.log().contains_part("Cannot run postsolve with presolve status: Infeasible"));
}

TEST(presolve_control, a_solver_built_without_a_mip_entry_refuses_to_presolve_a_mip) {
    linh::testing::linh_log_root root;
    linh_solver solver;
    HgLp mip = reducibleLp();
    mip.integrality_.assign(4, HgVarType::kInteger);
    ASSERT_EQ(solver.passModel(std::move(mip)), HgStatus::kOk);
    EXPECT_EQ(solver.presolve(), HgStatus::kError);
    EXPECT_EQ(solver.getPresolveStatus(), HgPresolveStatus::kNotPresolved);
    EXPECT_TRUE(root.log().contains_part("has integer columns: no MIP presolve in this build"));
}

TEST(presolve_control, a_deleted_row_is_left_alone_by_the_row_presolve) {
    linh::testing::linh_log_root root;
    // Row 0 is redundant: removed once, it must not be removed (or
    // recorded) a second time when handed to the row presolve again.
    HgLp lp = denseLp({1, 1}, {0, 0}, {5, 5}, {-kInf, -1}, {100, kInf}, {{1, 1}, {1, -1}});
    HgOptions options;
    HgTimer timer;
    presolve::HgPresolve presolver;
    presolve::HgPostsolveStack stack;
    stack.initializeIndexMaps(lp.num_row_, lp.num_col_);
    ASSERT_TRUE(presolver.okSetInput(lp, options, -1, &timer));
    presolver.removeRow(0);
    ASSERT_EQ(presolver.numDeletedRows(), 1);
    EXPECT_EQ(presolver.rowPresolve(stack, 0), presolve::HgPresolve::Result::kOk);
    EXPECT_EQ(presolver.numDeletedRows(), 1);
    EXPECT_EQ(stack.numReductions(), 0u);
}

TEST(presolve_debug, the_bisection_ends_and_leaves_the_lp_and_options_alone) {
    linh::testing::linh_log_root root;
    // One LP that presolve reduces, one it leaves as it is.
    for (const HgLp& lp : {reducibleLp(), denseLp({1, 1}, {0, 0}, {5, 5}, {1, -1}, {kInf, 3}, {{1, 2}, {3, 1}})}) {
        HgOptions options;
        options.output_flag = false;
        options.time_limit = 60;
        const HgLp copy = lp;
        presolve::HgPresolve::debug(lp, options);
        EXPECT_EQ(lp.col_lower_, copy.col_lower_);
        EXPECT_EQ(lp.a_matrix_.value_, copy.a_matrix_.value_);
        EXPECT_EQ(options.presolve, "auto");
        EXPECT_EQ(options.time_limit, 60);
    }
}

}  // namespace
}  // namespace linh
