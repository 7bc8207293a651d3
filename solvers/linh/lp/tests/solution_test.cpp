#include <gtest/gtest.h>

#include "solvers/linh/lp/HgBasisRepair.h"
#include "solvers/linh/lp/HgLpUtils.h"
#include "solvers/linh/lp/HgSolutionDebug.h"
#include "solvers/linh/lp/tests/lp_fixture.h"
#include "solvers/linh/util/tests/log_fixture.h"

namespace linh {
namespace {

using testing::denseLp;
using testing::kInf;
using testing::smallLp;

// One row 1e16 x0 + x1 - 1e16 x2 at x = (1, 1, 1): a plain double sum loses the 1.
HgLp cancellingLp() { return denseLp({1, 1, 1}, {0, 0, 0}, {1, 1, 1}, {-kInf}, {kInf}, {{1e16, 1, -1e16}}); }

TEST(linh_solution_utils, row_values_and_column_duals_are_summed_without_cancellation) {
    const HgLp lp = cancellingLp();
    std::vector<double> row_value;
    ASSERT_EQ(calculateRowValuesQuad(lp, {1, 1, 1}, row_value), HgStatus::kOk);
    double plain = 0;
    for (double a : {1e16, 1.0, -1e16}) plain += a;
    EXPECT_EQ(plain, 0.0);
    EXPECT_EQ(row_value, (std::vector<double>{1.0}));

    // col_dual = cost + A'y with costs that cancel the large products.
    HgLp dual_lp = denseLp({-1e16, 1, 1e16}, {0, 0, 0}, {1, 1, 1}, {0, 0}, {1, 1}, {{1, 1, 0}, {0, 1, -1}});
    HgSolution solution;
    solution.row_dual = {1e16 + 2, 1e16};
    ASSERT_EQ(calculateColDualsQuad(dual_lp, solution), HgStatus::kOk);
    EXPECT_EQ(solution.col_dual[0], 2.0);
    EXPECT_EQ(solution.col_dual[1], 1 + (1e16 + 2) + 1e16);
    EXPECT_EQ(solution.col_dual[2], 0.0);

    EXPECT_EQ(calculateRowValuesQuad(lp, {1, 1}, row_value), HgStatus::kError);
    solution.row_dual = {1};
    EXPECT_EQ(calculateColDualsQuad(dual_lp, solution), HgStatus::kError);
}

TEST(linh_solution_utils, primal_assessment_counts_infeasibilities_and_residuals) {
    testing::linh_log_root root;
    HgOptions options;
    const HgLp lp = smallLp();
    HgSolution solution;
    bool valid = false;
    bool integral = false;
    bool feasible = false;
    EXPECT_EQ(assessLpPrimalSolution("", options, lp, solution, valid, integral, feasible), HgStatus::kError);
    solution.value_valid = true;
    solution.col_value = {1.6, 1.2};
    solution.row_value = {4, 6};
    EXPECT_EQ(assessLpPrimalSolution("", options, lp, solution, valid, integral, feasible), HgStatus::kOk);
    EXPECT_TRUE(valid && integral && feasible);
    solution.row_value = {4, 6.5};  // residual 0.5 and row infeasibility 0.5
    EXPECT_EQ(assessLpPrimalSolution("", options, lp, solution, valid, integral, feasible), HgStatus::kWarning);
    EXPECT_FALSE(valid);
    EXPECT_FALSE(feasible);
    EXPECT_TRUE(root.log().contains("Row     residuals            1  0.5000  0.5000"));
}

TEST(linh_solution_utils, semi_and_integer_columns) {
    HgOptions options;
    double col = 0;
    double integer = 0;
    assessColPrimalSolution(options, 0, 2, 5, HgVarType::kSemiContinuous, col, integer);
    EXPECT_EQ(col, 0);
    EXPECT_EQ(integer, 0);
    assessColPrimalSolution(options, 1, 2, 5, HgVarType::kSemiContinuous, col, integer);
    EXPECT_EQ(col, 1);
    EXPECT_EQ(integer, 1);
    assessColPrimalSolution(options, -2.5, -10, 10, HgVarType::kInteger, col, integer);
    EXPECT_EQ(integer, 0.5);
}

TEST(linh_solution_records, sizes_consistency_and_reset) {
    const HgLp lp = smallLp();
    HgBasis basis;
    basis.col_status = {HgBasisStatus::kBasic, HgBasisStatus::kBasic};
    basis.row_status = {HgBasisStatus::kUpper, HgBasisStatus::kUpper};
    EXPECT_TRUE(isBasisConsistent(lp, basis));
    basis.row_status[0] = HgBasisStatus::kBasic;
    EXPECT_FALSE(isBasisConsistent(lp, basis));
    basis.row_status.pop_back();
    EXPECT_FALSE(isBasisConsistent(lp, basis));
    EXPECT_TRUE(isBasisConsistent(HgLp(), HgBasis()));

    HgSolution solution;
    solution.col_value = {1, 2};
    solution.row_value = {3, 4};
    EXPECT_TRUE(isPrimalSolutionRightSize(lp, solution));
    EXPECT_FALSE(isSolutionRightSize(lp, solution));
    EXPECT_FALSE(solution.hasUndefined());
    solution.col_value[1] = -kInf;
    EXPECT_FALSE(solution.hasUndefined());
    solution.col_value[1] = kInf;
    EXPECT_TRUE(solution.hasUndefined());

    HgInfo info;
    info.basis_validity = kBasisValidityValid;
    info.objective_function_value = 5;
    HgModelStatus status = HgModelStatus::kOptimal;
    resetModelStatusAndHgInfo(status, info);
    EXPECT_EQ(status, HgModelStatus::kNotset);
    EXPECT_EQ(info.objective_function_value, 0);
    EXPECT_EQ(info.num_primal_infeasibilities, -1);
    EXPECT_EQ(info.basis_validity, kBasisValidityValid);
}

struct refine_case {
    const char* name;
    double lower, upper, value;
    bool value_valid;
    HgBasisStatus status;
};

TEST(linh_basis_repair, refine_chooses_a_side_from_bounds_and_value) {
    const refine_case cases[] = {
        {"free", -kInf, kInf, 0, true, HgBasisStatus::kZero},
        {"fixed", 2, 2, 0, true, HgBasisStatus::kLower},
        {"upper_only", -kInf, 3, 0, true, HgBasisStatus::kUpper},
        {"lower_only", 1, kInf, 9, true, HgBasisStatus::kLower},
        {"boxed_value_high", 0, 10, 6, true, HgBasisStatus::kUpper},
        {"boxed_no_value", 0, 10, 6, false, HgBasisStatus::kLower},
    };
    for (const auto& c : cases) {
        HgLp lp = denseLp({0}, {c.lower}, {c.upper}, {}, {}, {});
        HgSolution solution;
        solution.value_valid = c.value_valid;
        solution.col_value = {c.value};
        HgBasis basis;
        basis.col_status = {HgBasisStatus::kNonbasic};
        refineBasis(lp, solution, basis);
        EXPECT_EQ(basis.col_status[0], c.status) << c.name;
    }
}

int countBasic(const HgBasis& basis) {
    int count = 0;
    for (auto status : basis.col_status) count += status == HgBasisStatus::kBasic;
    for (auto status : basis.row_status) count += status == HgBasisStatus::kBasic;
    return count;
}

TEST(linh_basis_repair, alien_bases_end_with_num_row_basic_entries) {
    testing::linh_log_root root;
    HgOptions options;
    // Two rows, four columns all basic: two too many.
    HgLp lp = denseLp({0, 0, 0, 0}, {0, 0, 0, 0}, {1, 1, 1, 1}, {0, 0}, {1, 1}, {{1, 0, 1, 1}, {0, 1, 1, 2}});
    HgBasis basis;
    basis.col_status.assign(4, HgBasisStatus::kBasic);
    basis.row_status.assign(2, HgBasisStatus::kLower);
    accommodateAlienBasis(lp, options, basis);
    EXPECT_EQ(countBasic(basis), 2);
    for (auto status : basis.col_status) EXPECT_NE(status, HgBasisStatus::kLower);

    // No basic entry: every row becomes basic.
    basis.col_status.assign(4, HgBasisStatus::kLower);
    accommodateAlienBasis(lp, options, basis);
    EXPECT_EQ(basis.row_status, (std::vector<HgBasisStatus>(2, HgBasisStatus::kBasic)));

    // Two dependent columns: one is dropped and a row completes the basis.
    HgLp dependent = denseLp({0, 0}, {0, 0}, {1, 1}, {0, 0}, {1, 1}, {{1, 2}, {1, 2}});
    basis.col_status.assign(2, HgBasisStatus::kBasic);
    basis.row_status.assign(2, HgBasisStatus::kLower);
    accommodateAlienBasis(dependent, options, basis);
    EXPECT_EQ(countBasic(basis), 2);
    EXPECT_EQ(std::count(basis.row_status.begin(), basis.row_status.end(), HgBasisStatus::kBasic), 1);
}

TEST(linh_solution_debug, checks_grade_differences_and_sizes) {
    testing::linh_log_root root;
    HgOptions options;
    const HgLp lp = smallLp();
    HgSolution short_solution;
    short_solution.col_value = {1.6};
    HgInfo info;
    EXPECT_EQ(debugHgSolution("", options, lp, short_solution, HgBasis(), HgModelStatus::kOptimal, info, true),
              HgDebugStatus::kNotChecked);
    options.debug_level = 1;
    EXPECT_EQ(debugHgSolution("", options, lp, short_solution, HgBasis(), HgModelStatus::kOptimal, info, true),
              HgDebugStatus::kError);
    EXPECT_TRUE(root.log().contains_part("Solution cols (1) < LP cols (2)"));

    EXPECT_EQ(debugCompareHgInfoDouble("objective_function_value", options, 1.0, 1.0), HgDebugStatus::kOk);
    EXPECT_EQ(debugCompareHgInfoDouble("objective_function_value", options, 1.0, 1.0 + 1e-9), HgDebugStatus::kWarning);
    EXPECT_EQ(debugCompareHgInfoDouble("objective_function_value", options, 1.0, 1.0 + 1e-3), HgDebugStatus::kError);

    // A solution reported optimal whose recomputed measures show a primal infeasibility.
    HgSolution solution;
    solution.value_valid = true;
    solution.col_value = {2, 2};
    solution.row_value = {6, 8};
    HgInfo reported;
    reported.objective_function_value = -4;
    getKktFailures(options, false, lp, lp.col_cost_, solution, reported, true);
    EXPECT_EQ(debugHgSolution("", options, lp, solution, HgBasis(), HgModelStatus::kOptimal, reported, true),
              HgDebugStatus::kLogicalError);
}

}  // namespace
}  // namespace linh
