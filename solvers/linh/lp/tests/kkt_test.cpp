/*
 * Checks how a solution of an LP is measured against the optimality conditions and how the result
 * can change the model status. Tests build a small LP and a solution with chosen values and duals,
 * then call either a single measure or the full check, which fills the info set and may rewrite
 * the status passed in. Expected numbers follow from the bounds and duals by hand. The lower-level
 * measuring call is given an objective already stored in the info set, whereas the full check
 * fills it in itself.
 */
#include <gtest/gtest.h>

#include "solvers/linh/lp/HgKkt.h"
#include "solvers/linh/lp/HgLpUtils.h"
#include "solvers/linh/util/tests/log_fixture.h"
#include "solvers/testing/linh_lp.h"

namespace linh {
namespace {

using testing::denseLp;
using testing::kInf;
using testing::smallLp;

// Marks both values and duals as valid whatever the vectors hold, so a test for missing data
// clears one flag afterwards.
HgSolution solutionOf(std::vector<double> col_value, std::vector<double> col_dual, std::vector<double> row_value,
                      std::vector<double> row_dual) {
    HgSolution solution;
    solution.value_valid = true;
    solution.dual_valid = true;
    solution.col_value = std::move(col_value);
    solution.col_dual = std::move(col_dual);
    solution.row_value = std::move(row_value);
    solution.row_dual = std::move(row_dual);
    return solution;
}

// The optimum of smallLp with its duals (col_dual = c - A'y).
HgSolution smallLpOptimum() { return solutionOf({1.6, 1.2}, {0, 0}, {4, 6}, {-0.4, -0.2}); }

// Both columns lie strictly above their lower bound 0 and are basic; the rows are at their upper
// limits, as 1.6 + 2*1.2 = 4 and 3*1.6 + 1.2 = 6. That gives two basic variables for two rows.
HgBasis smallLpBasis() {
    HgBasis basis;
    basis.valid = true;
    basis.col_status = {HgBasisStatus::kBasic, HgBasisStatus::kBasic};
    basis.row_status = {HgBasisStatus::kUpper, HgBasisStatus::kUpper};
    return basis;
}

// Options start from their defaults in each test, so a changed tolerance or log level does not
// carry over to the next.
class linh_kkt : public ::testing::Test {
protected:
    testing::linh_log_root root;
    HgOptions options;
};

// With the common tolerance at its default, the separate options count: primal 1e-6 as set, dual
// still 1e-7. Once the common one is moved, it replaces all five, including the primal value set
// before.
TEST_F(linh_kkt, tolerance_rule_uses_kkt_tolerance_only_away_from_its_default) {
    options.primal_feasibility_tolerance = 1e-6;
    HgKktTolerances tol = kktTolerances(options);
    EXPECT_EQ(tol.primal_feasibility, 1e-6);
    EXPECT_EQ(tol.dual_feasibility, 1e-7);
    options.kkt_tolerance = 1e-6;
    tol = kktTolerances(options);
    for (double t :
         {tol.primal_feasibility, tol.dual_feasibility, tol.primal_residual, tol.dual_residual, tol.optimality})
        EXPECT_EQ(t, 1e-6);
}

TEST_F(linh_kkt, optimum_of_the_small_lp_is_clean) {
    HgLp lp = smallLp();
    HgInfo info;
    HgModelStatus status = HgModelStatus::kOptimal;
    lpKktCheck(status, info, lp, smallLpOptimum(), smallLpBasis(), options, "");
    EXPECT_EQ(status, HgModelStatus::kOptimal);
    // Primal objective: -1.6 - 1.2 = -2.8. Dual objective: 4*(-0.4) + 6*(-0.2) = -2.8. The gap
    // left is rounding, hence the tiny limit below.
    EXPECT_DOUBLE_EQ(info.objective_function_value, -2.8);
    EXPECT_EQ(info.num_primal_infeasibilities, 0);
    EXPECT_EQ(info.num_dual_infeasibilities, 0);
    EXPECT_EQ(info.num_complementarity_violations, 0);
    EXPECT_LT(info.primal_dual_objective_error, 1e-15);
    EXPECT_EQ(info.primal_solution_status, kSolutionStatusFeasible);
    EXPECT_EQ(info.dual_solution_status, kSolutionStatusFeasible);
    EXPECT_TRUE(root.log().problems().empty());
}

TEST_F(linh_kkt, empty_lp_and_missing_values) {
    HgLp empty;
    empty.offset_ = 3;
    HgInfo info;
    // With no columns or rows the dual objective is just the offset 3, so storing 3 here makes the
    // objective error exactly 0.
    info.objective_function_value = 3;
    getKktFailures(options, false, empty, {}, solutionOf({}, {}, {}, {}), info, true);
    EXPECT_EQ(info.num_primal_infeasibilities, 0);
    EXPECT_EQ(info.num_dual_residual_errors, 0);
    EXPECT_EQ(info.primal_solution_status, kSolutionStatusFeasible);
    EXPECT_EQ(info.dual_solution_status, kSolutionStatusFeasible);
    EXPECT_EQ(info.primal_dual_objective_error, 0);

    // The same info set is used again, so the zeros from the first call must be replaced by -1 and
    // infinity. Dual measures are still computed without primal values, but both solution statuses
    // fall back to none.
    HgSolution duals_only = smallLpOptimum();
    duals_only.value_valid = false;
    HgLp lp = smallLp();
    getKktFailures(options, false, lp, lp.col_cost_, duals_only, info, true);
    EXPECT_EQ(info.num_dual_infeasibilities, 0);
    EXPECT_EQ(info.max_relative_dual_infeasibility, 0);
    EXPECT_EQ(info.num_dual_residual_errors, 0);
    EXPECT_EQ(info.num_primal_infeasibilities, -1);
    EXPECT_EQ(info.max_primal_infeasibility, kInf);
    EXPECT_EQ(info.primal_solution_status, kSolutionStatusNone);
    EXPECT_EQ(info.dual_solution_status, kSolutionStatusNone);
}

// One variable with its bounds, value and dual, followed by the two infeasibilities expected for
// it.
struct variable_case {
    const char* name;
    double lower, upper, value, dual;
    HgVarType type;
    double primal_infeasibility, dual_infeasibility;
};

// The sign a dual may have depends on where the value lies: at the lower bound a negative dual is
// infeasible, at the upper bound a positive one, a free variable allows neither, and a fixed one
// allows both. A semi-continuous variable may be 0 or within its bounds, so 1 with lower bound 2
// misses by 1.
TEST_F(linh_kkt, per_variable_measures) {
    const variable_case cases[] = {
        {"semi_at_zero", 2, 5, 0, 0, HgVarType::kSemiContinuous, 0, 0},
        {"semi_in_gap", 2, 5, 1, 0, HgVarType::kSemiContinuous, 1, 0},
        {"free_with_dual", -kInf, kInf, 3, -0.5, HgVarType::kContinuous, 0, 0.5},
        {"at_lower_wrong_sign", 0, 10, 0, -2, HgVarType::kContinuous, 0, 2},
        {"at_upper_wrong_sign", 0, 10, 10, 2, HgVarType::kContinuous, 0, 2},
        {"fixed", 1, 1, 1, 5, HgVarType::kContinuous, 0, 0},
        {"above_upper", 0, 1, 1.5, 0, HgVarType::kContinuous, 0.5, 0},
    };
    for (const auto& c : cases) {
        // Starting at -1, which is no possible infeasibility, exposes an output the call did not
        // write.
        double p = -1;
        double d = -1;
        unsigned char at = 0;
        unsigned char mid = 0;
        getVariableKktFailures(1e-7, 1e-7, c.lower, c.upper, c.value, c.dual, c.type, p, d, at, mid);
        EXPECT_EQ(p, c.primal_infeasibility) << c.name;
        EXPECT_EQ(d, c.dual_infeasibility) << c.name;
    }
}

TEST_F(linh_kkt, relative_infeasibility_divides_by_the_bound_norm_near_a_bound) {
    // Columns 3e-4 and 4e-4 above the upper bound 10: the first counts as at its upper bound.
    for (const auto& [excess, divisor] : {std::pair{3e-4, 1 + 10.0}, std::pair{4e-4, 1 + 10.0}}) {
        // Both divisors are 11 for different reasons: the nearer column brings its bound into the
        // norm, giving 1 + 10, and the farther one is divided by 1 + |upper|. An excess of 3e-4
        // thus becomes about 2.7e-5.
        HgLp lp = denseLp({0}, {0}, {10}, {}, {}, {});
        HgInfo info;
        getKktFailures(options, false, lp, lp.col_cost_, solutionOf({10 + excess}, {0}, {}, {}), info, false);
        EXPECT_NEAR(info.max_relative_primal_infeasibility, excess / divisor, 1e-15) << excess;
    }
    // With a bound norm of 0 the at-upper column divides by 1, the off-bound one by 1 + |upper|.
    HgLp lp = denseLp({0}, {-20}, {1}, {}, {}, {});
    // The value 1.0004 is too far from the upper bound to count as at it, so the norm stays 0 and
    // the divisor is 1 + |1| = 2, giving 2e-4.
    HgInfo info;
    getKktFailures(options, false, lp, lp.col_cost_, solutionOf({1 + 4e-4}, {0}, {}, {}), info, false);
    EXPECT_NEAR(info.max_relative_primal_infeasibility, 4e-4 / 2, 1e-15);
}

// A free column has no bound to be complementary to, so the size of its dual is itself the
// violation: 1e-6 exceeds the tolerance 1e-7. The dual objective takes in the same amount although
// the column's value is 0.
TEST_F(linh_kkt, free_column_with_a_dual_is_a_complementarity_violation) {
    HgLp lp = denseLp({0}, {-kInf}, {kInf}, {}, {}, {});
    int num = 0;
    double max = 0;
    getComplementarityViolations(lp, solutionOf({0}, {1e-6}, {}, {}), 1e-7, num, max);
    EXPECT_EQ(num, 1);
    EXPECT_EQ(max, 1e-6);
    double dual_objective = 0;
    EXPECT_TRUE(computeDualObjectiveValue(nullptr, lp, solutionOf({0}, {1e-6}, {}, {}), dual_objective));
    EXPECT_EQ(dual_objective, 1e-6);
    HgSolution no_duals = solutionOf({0}, {1e-6}, {}, {});
    no_duals.dual_valid = false;
    // Without duals the outputs of the earlier calls must not survive: the count becomes -1, the
    // maximum infinity, and the dual objective returns to 0 along with a false result.
    getComplementarityViolations(lp, no_duals, 1e-7, num, max);
    EXPECT_EQ(num, -1);
    EXPECT_EQ(max, kInf);
    EXPECT_FALSE(computeDualObjectiveValue(nullptr, lp, no_duals, dual_objective));
    EXPECT_EQ(dual_objective, 0);
}

// A status before and after the check, with the primal status and part of the log line that go
// with it.
struct check_case {
    const char* name;
    double excess;  // relative primal infeasibility of the only column, bound norm 0
    HgModelStatus status_in;
    HgModelStatus status_out;
    int primal_status;
    const char* line;
};

// The violation is judged in multiples of the tolerance 1e-7. An excess of 5e-6 is 50 tolerances
// and keeps Optimal, even with a feasible primal status; 1.5e-5 is 150, beyond the limit of 100,
// and gives Unknown. The check also works upwards: Unknown with no violation becomes Optimal.
TEST_F(linh_kkt, optimality_check_thresholds_without_a_basis) {
    const check_case cases[] = {
        {"within_100_tolerances", 5e-6, HgModelStatus::kOptimal, HgModelStatus::kOptimal, kSolutionStatusFeasible,
         "Model status is \"Optimal\" since relative violation of tolerances is no more than       50"},
        {"beyond_100_tolerances", 1.5e-5, HgModelStatus::kOptimal, HgModelStatus::kUnknown, kSolutionStatusInfeasible,
         "Model status changed from \"Optimal\" to \"Unknown\" since relative violation of tolerances is      150"},
        {"unknown_within_tolerance", 0, HgModelStatus::kUnknown, HgModelStatus::kOptimal, kSolutionStatusFeasible,
         "Model status changed from \"Unknown\" to \"Optimal\""},
    };
    for (const auto& c : cases) {
        // Without the reset, a line logged by an earlier case could satisfy this one.
        root.log().reset();
        // Column [-1, 0] at value `excess`: at its upper bound 0, so the bound norm stays 0.
        HgLp lp = denseLp({0}, {-1}, {0}, {}, {}, {});
        HgInfo info;
        HgModelStatus status = c.status_in;
        lpNoBasisKktCheck(status, info, lp, solutionOf({c.excess}, {0}, {}, {}), options, "");
        EXPECT_EQ(status, c.status_out) << c.name;
        EXPECT_EQ(info.primal_solution_status, c.primal_status) << c.name;
        EXPECT_TRUE(root.log().contains_part(c.line)) << c.name;
    }
}

TEST_F(linh_kkt, optimality_check_with_a_basis) {
    HgLp lp = smallLp();
    HgInfo info;
    HgModelStatus status = HgModelStatus::kOptimal;
    HgSolution solution = smallLpOptimum();
    // A basic variable needs a zero dual, so here the size of the dual counts, not its sign.
    solution.col_dual = {-1e-4, 0};  // column 0 is basic: dual infeasible by 1000 tolerances
    lpKktCheck(status, info, lp, solution, smallLpBasis(), options, "");
    EXPECT_EQ(status, HgModelStatus::kUnknown);
    EXPECT_EQ(info.dual_solution_status, kSolutionStatusInfeasible);
    EXPECT_TRUE(root.log().contains_part("LP solver claims optimality, but with"));

    // The point is primal feasible, which rules out the infeasible half of the status and leaves
    // Unbounded.
    status = HgModelStatus::kUnboundedOrInfeasible;
    lpKktCheck(status, info, lp, smallLpOptimum(), smallLpBasis(), options, "");
    EXPECT_EQ(status, HgModelStatus::kUnbounded);

    HgSolution no_values = smallLpOptimum();
    no_values.value_valid = false;
    // The marker 123 shows that, without primal values, the check leaves the stored objective
    // alone as well as the status.
    info.objective_function_value = 123;
    status = HgModelStatus::kOptimal;
    lpKktCheck(status, info, lp, no_values, smallLpBasis(), options, "");
    EXPECT_EQ(info.objective_function_value, 123);
    EXPECT_EQ(status, HgModelStatus::kOptimal);
}

TEST_F(linh_kkt, report_is_silent_without_failure_and_developer_level) {
    HgLp lp = smallLp();
    HgInfo info;
    // The measuring call needs the objective in place for its comparison with the dual objective,
    // which is also -2.8.
    info.objective_function_value = -2.8;
    getKktFailures(options, false, lp, lp.col_cost_, smallLpOptimum(), info, true);
    EXPECT_FALSE(reportKktFailures(lp, options, info, "check"));
    EXPECT_TRUE(root.log().entries().empty());
    // The developer level adds the report's text but not a failure: the result stays false.
    options.log_dev_level = 1;
    EXPECT_FALSE(reportKktFailures(lp, options, info, "check"));
    EXPECT_TRUE(root.log().contains("Solution optimality conditions: check"));
}

TEST_F(linh_kkt, basis_errors_count_nonzero_basic_duals_and_off_bound_values) {
    HgLp lp = smallLp();
    HgSolution solution = smallLpOptimum();
    // Basic duals are counted without a tolerance, so even 1e-20 is one. The rows are exactly at 4
    // and 6, which leaves nothing off its bound.
    solution.col_dual[0] = 1e-20;
    HgPrimalDualErrors errors;
    getPrimalDualBasisErrors(options, lp, solution, smallLpBasis(), errors);
    EXPECT_EQ(errors.basic_dual_count, 1);
    EXPECT_EQ(errors.off_bound_count, 0);
    EXPECT_EQ(errors.off_bound_sum, 0);
}

TEST_F(linh_kkt, dual_objective_takes_each_active_bound) {
    // One free column with dual 0.5, offset 2; a column [0, 10] at its midpoint uses 10.
    HgLp lp = denseLp({0, 0}, {-kInf, 0}, {kInf, 10}, {-kInf, 1}, {4, kInf}, {{0, 0}, {0, 0}});
    lp.offset_ = 2;
    double dual_objective = 0;
    // Terms in order: offset 2; the free column adds its dual 0.5; the second column, halfway
    // between 0 and 10, takes the upper bound, 10*1; row 0 has just the finite bound 4 and row 1
    // just the finite bound 1, each with dual 1. The sum is 17.5.
    ASSERT_TRUE(computeDualObjectiveValue(nullptr, lp, solutionOf({0, 5}, {0.5, 1}, {0, 3}, {1, 1}), dual_objective));
    EXPECT_EQ(dual_objective, 2 + 0.5 + 10 + 4 + 1);
}

}  // namespace
}  // namespace linh
