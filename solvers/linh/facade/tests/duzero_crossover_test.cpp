// DuZERO through linh_solver's run, and the crossover from a caller's point
// to a basic solution.
#include <gtest/gtest.h>

#include <limits>
#include <tuple>
#include <utility>
#include <vector>

#include "solvers/linh/facade/linh_solver.h"
#include "solvers/linh/facade/tests/solve_fixture.h"
#include "solvers/testing/linh_lp.h"

namespace linh {
namespace {

using testing::kInf;
using testing::twoRowLp;

// min x + 2y s.t. 1 <= x + y <= 2, x - y <= 0.5, x, y in [0, 5]: optimum
// (0.75, 0.25), 1.25, with the ranged row at its lower bound.
HgLp rangedLp() { return testing::denseLp({1, 2}, {0, 0}, {5, 5}, {1, -kInf}, {2, 0.5}, {{1, 1}, {1, -1}}); }

void quiet(linh_solver& solver) {
    solver.setOptionValue("output_flag", false);
    solver.setOptionValue("time_limit", 60.0);
}

TEST(duzero_run, the_solver_option_runs_duzero_to_the_optimum) {
    linh_solver solver;
    quiet(solver);
    solver.setOptionValue("solver", "duzero");
    ASSERT_EQ(solver.passModel(twoRowLp()), HgStatus::kOk);
    solver.run();
    EXPECT_EQ(solver.getModelStatus(), HgModelStatus::kOptimal);
    EXPECT_NEAR(solver.getSolution().col_value[0], 0.8, 1e-4);
    EXPECT_NEAR(solver.getSolution().col_value[1], 0.6, 1e-4);
    EXPECT_NEAR(solver.getInfo().objective_function_value, 1.4, 1e-4);
    EXPECT_GT(solver.getInfo().pdlp_iteration_count, 0);
}

TEST(duzero_run, an_infeasible_lp_ends_at_the_iteration_limit) {
    linh_solver solver;
    quiet(solver);
    solver.setOptionValue("solver", "duzero");
    solver.setOptionValue("presolve", "false");
    solver.setOptionValue("pdlp_iteration_limit", 4000);
    ASSERT_EQ(solver.passModel(testing::denseLp({1, 1}, {0, 0}, {kInf, kInf}, {-kInf, 2}, {1, kInf}, {{1, 1}, {1, 1}})),
              HgStatus::kOk);
    solver.run();
    EXPECT_EQ(solver.getModelStatus(), HgModelStatus::kIterationLimit);
    EXPECT_EQ(solver.getInfo().pdlp_iteration_count, 4000);
}

TEST(crossover_from_a_point, a_first_order_point_becomes_the_simplex_optimum) {
    // FOLP-C runs at LINH's default tolerance 1e-7.
    for (const auto& [name, lp, method, kkt_tolerance] :
         {std::tuple{"two >= rows", twoRowLp(), "duzero", 1e-4}, std::tuple{"ranged row", rangedLp(), "duzero", 1e-4},
          std::tuple{"two >= rows by FOLP-C", twoRowLp(), "pdlp", 1e-7}}) {
        SCOPED_TRACE(name);
        const testing::FreshSolve simplex = testing::solveFresh(lp);
        ASSERT_TRUE(simplex.optimal());
        linh_solver first_order;
        quiet(first_order);
        first_order.setOptionValue("solver", method);
        first_order.setOptionValue("kkt_tolerance", kkt_tolerance);
        ASSERT_EQ(first_order.passModel(HgLp(lp)), HgStatus::kOk);
        first_order.run();
        HgSolution point = first_order.getSolution();
        ASSERT_TRUE(point.value_valid);
        // The first-order duals are not complementary to the point; the
        // crossover starts from the column values alone. In the ranged case
        // the row's slack column must start at the row's activity.
        point.dual_valid = false;

        linh_solver solver;
        quiet(solver);
        ASSERT_EQ(solver.passModel(HgLp(lp)), HgStatus::kOk);
        EXPECT_EQ(solver.crossover(point), HgStatus::kOk);
        EXPECT_EQ(solver.getModelStatus(), HgModelStatus::kOptimal);
        EXPECT_TRUE(solver.getBasis().valid);
        EXPECT_EQ(solver.getInfo().basis_validity, 1);
        EXPECT_NEAR(solver.getInfo().objective_function_value, simplex.objective, 1e-9);
    }
}

// From a point, the crossover builds its first basis from the point's
// position against the bounds and from the rows' column singletons (the
// slacks) that weigh at least half the row's heaviest column, then pushes
// nonbasic values to bounds; from primal values alone no dual is pushed.
// At the optimal vertex (0.75, 0.25) of the ranged LP the slacks take both
// basis positions, both columns are pushed to bounds, and the crossover
// ends imprecise at the feasible vertex (0, 1): a warning, status Unknown,
// a valid basis, never a claim of optimality.
TEST(crossover_from_a_point, from_primal_values_alone_a_non_optimal_basis_is_reported_as_unknown) {
    HgSolution point;
    point.value_valid = true;
    point.col_value = {0.75, 0.25};
    linh_solver solver;
    quiet(solver);
    ASSERT_EQ(solver.passModel(rangedLp()), HgStatus::kOk);
    EXPECT_EQ(solver.crossover(point), HgStatus::kWarning);
    EXPECT_EQ(solver.getModelStatus(), HgModelStatus::kUnknown);
    EXPECT_TRUE(solver.getBasis().valid);
    EXPECT_NEAR(solver.getInfo().objective_function_value, 2.0, 1e-9);
    EXPECT_LE(solver.getInfo().max_primal_infeasibility, 1e-9);
}

// QCrash before the LP solve: crossed over to a basis, the solve then ends
// at the simplex optimum; an LP with a row without a finite upper bound is
// solved without QCrash.
TEST(qcrash_run, the_lp_solve_follows_qcrash_and_its_crossover) {
    // x + y = 2, x - y = 0.5 with x, y in [0, 5]: the one point (1.25, 0.75).
    const HgLp equalities = testing::denseLp({1, 2}, {0, 0}, {5, 5}, {2, 0.5}, {2, 0.5}, {{1, 1}, {1, -1}});
    for (const auto& [name, lp] : {std::pair{"equalities", equalities}, std::pair{"ranged row", rangedLp()},
                                   std::pair{"row without upper bound", twoRowLp()}}) {
        SCOPED_TRACE(name);
        const testing::FreshSolve simplex = testing::solveFresh(lp);
        ASSERT_TRUE(simplex.optimal());
        linh_solver solver;
        quiet(solver);
        solver.setOptionValue("qcrash", true);
        ASSERT_EQ(solver.passModel(HgLp(lp)), HgStatus::kOk);
        EXPECT_EQ(solver.run(), HgStatus::kOk);
        EXPECT_EQ(solver.getModelStatus(), HgModelStatus::kOptimal);
        EXPECT_NEAR(solver.getInfo().objective_function_value, simplex.objective, 1e-9);
    }
}

TEST(qcrash_run, an_unknown_strategy_ends_the_run_with_an_error) {
    linh_solver solver;
    quiet(solver);
    solver.setOptionValue("qcrash", true);
    solver.setOptionValue("qcrash_strategy", "anything");
    ASSERT_EQ(solver.passModel(rangedLp()), HgStatus::kOk);
    EXPECT_EQ(solver.run(), HgStatus::kError);
}

}  // namespace
}  // namespace linh
