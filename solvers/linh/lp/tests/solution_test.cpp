/*
 * Checks the code that evaluates, repairs, converts and reports LP solutions and bases. Small
 * dense LPs with hand-computed answers go through calls that fill HgSolution, HgBasis and HgInfo
 * records, and the tests compare those records, the returned status and the captured log. The
 * later groups rewrite the LP itself, by replacing semi-continuous columns or folding rows into
 * bounds, cut column subsets out of a matrix, and map interior-point results back to the original
 * rows. Where a test calls a function repeatedly with the same records, later steps start from
 * what the earlier ones left.
 */
#include <gtest/gtest.h>

#include "solvers/linh/lp/HgBasisRepair.h"
#include "solvers/linh/lp/HgIptConvert.h"
#include "solvers/linh/lp/HgLpUtils.h"
#include "solvers/linh/lp/HgSolutionDebug.h"
#include "solvers/linh/util/tests/log_fixture.h"
#include "solvers/testing/linh_lp.h"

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
    // Doubles near 1e16 are 2 apart, so 1e16 + 1 rounds back to 1e16 and the plain sum ends at 0.
    // This confirms that the data does need the more precise summation.
    double plain = 0;
    for (double a : {1e16, 1.0, -1e16}) plain += a;
    EXPECT_EQ(plain, 0.0);
    EXPECT_EQ(row_value, (std::vector<double>{1.0}));

    // col_dual = cost + A'y with costs that cancel the large products.
    HgLp dual_lp = denseLp({-1e16, 1, 1e16}, {0, 0, 0}, {1, 1, 1}, {0, 0}, {1, 1}, {{1, 1, 0}, {0, 1, -1}});
    HgSolution solution;
    // 1e16 + 2 is exactly representable, so column 0 must give -1e16 + (1e16 + 2) = 2 and column 2
    // must give 1e16 - 1e16 = 0.
    solution.row_dual = {1e16 + 2, 1e16};
    ASSERT_EQ(calculateColDualsQuad(dual_lp, solution), HgStatus::kOk);
    EXPECT_EQ(solution.col_dual[0], 2.0);
    // The exact sum is 2e16 + 3. Doubles are 4 apart there, so it rounds to 2e16 + 4, which the
    // step-by-step sum on the right also reaches.
    EXPECT_EQ(solution.col_dual[1], 1 + (1e16 + 2) + 1e16);
    EXPECT_EQ(solution.col_dual[2], 0.0);

    // Input of the wrong length is refused: two values for three columns here, one dual for two
    // rows below.
    EXPECT_EQ(calculateRowValuesQuad(lp, {1, 1}, row_value), HgStatus::kError);
    solution.row_dual = {1};
    EXPECT_EQ(calculateColDualsQuad(dual_lp, solution), HgStatus::kError);
}

// A MIP point's rows are judged by the row rule: the integer column at its
// integer moves its term to the side, the continuous rest is held within the
// tolerance times its own scale (1, the remaining side, its largest term):
// terms of 4.5e10 summed to a round-off of 1.5e-5 hold, a break beyond the
// tolerance times the size does not; a row of integers alone is held to its
// side; a semi-continuous column at 0 meets its limits.
TEST(linh_solution_utils, mip_primal_infeasibilities_judge_a_row_by_the_row_rule) {
    const std::vector<HgVarType> types = {HgVarType::kInteger, HgVarType::kContinuous};
    struct rule_case {
        const char* name;
        std::vector<double> row;
        double lower, upper;
        std::vector<double> x;
        int infeasibilities;
    };
    // About 4.487e10, so a tolerance of 1e-6 allows the row roughly 4.487e4: 1.5e-5 off passes and
    // 5e4 off fails.
    const double big = 79134.6545 * 567000.0;
    // The allowed excess is 1e-6 times the scale. Small terms use the scale 1, so 5e-7 passes and
    // 2e-6 fails; a continuous term at 1e8 may be 100 over, so 50 passes and 200 fails. In the
    // last case the integer term moves over, leaving the side 99999985 - 1e8 = -15. The scale is
    // then 15 and not 1e8, so s = 12.9 is a break of 27.9 that the big coefficient cannot hide.
    const rule_case cases[] = {
        {"terms of 4.5e10, round-off of 1.5e-5", {79134.6545, -1}, 0, 0, {567000, big - 1.5e-5}, 0},
        {"terms of 4.5e10, 5e4 off", {79134.6545, -1}, 0, 0, {567000, big - 5e4}, 1},
        {"small terms, 5e-7 off", {1e-3, 1e-3}, -kInf, 0, {0, 5e-4}, 0},
        {"small terms, 2e-6 off", {1e-3, 1e-3}, -kInf, 0, {0, 2e-3}, 1},
        {"continuous at 1e8, 50 above", {0, 1}, -kInf, 1e8, {0, 1e8 + 50}, 0},
        {"continuous at 1e8, 200 above", {0, 1}, -kInf, 1e8, {0, 1e8 + 200}, 1},
        {"integer at 1e8, 1 above", {1, 0}, -kInf, 1e8, {1e8 + 1, 0}, 1},
        // The integer column at 1 + 1e-7 counts as 1: 1e8 y + s <= 99999985 holds s to -15.
        {"big-M switch 2.79e-7 off its integer, s at -15", {1e8, 1}, -kInf, 99999985, {1 - 2.79e-7, -15}, 0},
        {"big-M term at the integer, 27.9 off", {1e8, 1}, -kInf, 99999985, {1, -15 + 27.9}, 1},
    };
    for (const rule_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both columns are free, so an infeasibility counted here can come from the row alone.
        HgLp lp = denseLp({0, 0}, {-kInf, -kInf}, {kInf, kInf}, {c.lower}, {c.upper}, {c.row});
        lp.integrality_ = types;
        std::vector<zb::math::row_sum> sums;
        calculateRowSums(lp, c.x, sums);
        // One sum per row is expected, and this LP has a single row.
        ASSERT_EQ(sums.size(), 1u);
        HgInfo info;
        countMipPrimalInfeasibilities(lp, c.x, 1e-6, info);
        EXPECT_EQ(info.num_primal_infeasibilities, c.infeasibilities);
        EXPECT_EQ(info.primal_solution_status,
                  c.infeasibilities == 0 ? kSolutionStatusFeasible : kSolutionStatusInfeasible);
    }
    // A semi-continuous column in [2, 5] at 0, and one at 1.
    HgLp semi = denseLp({0}, {2}, {5}, {-kInf}, {kInf}, {{1}});
    semi.integrality_ = {HgVarType::kSemiContinuous};
    HgInfo info;
    countMipPrimalInfeasibilities(semi, {0}, 1e-6, info);
    EXPECT_EQ(info.num_primal_infeasibilities, 0);
    // 1 lies in the gap between 0 and the lower limit 2, at distance 1 from both, which gives the
    // maximum of 1.0 below. The row is free and adds nothing.
    countMipPrimalInfeasibilities(semi, {1}, 1e-6, info);
    EXPECT_EQ(info.num_primal_infeasibilities, 1);
    EXPECT_DOUBLE_EQ(info.max_primal_infeasibility, 1.0);
}

TEST(linh_solution_utils, primal_assessment_counts_infeasibilities_and_residuals) {
    testing::linh_log_root root;
    HgOptions options;
    const HgLp lp = smallLp();
    HgSolution solution;
    bool valid = false;
    bool integral = false;
    bool feasible = false;
    // value_valid is still false here, so the call refuses the solution before any values count.
    EXPECT_EQ(assessLpPrimalSolution("", options, lp, solution, valid, integral, feasible), HgStatus::kError);
    solution.value_valid = true;
    solution.col_value = {1.6, 1.2};
    solution.row_value = {4, 6};
    EXPECT_EQ(assessLpPrimalSolution("", options, lp, solution, valid, integral, feasible), HgStatus::kOk);
    EXPECT_TRUE(valid && integral && feasible);
    solution.row_value = {4, 6.5};  // residual 0.5 and row infeasibility 0.5
    // A bad point is a warning, not an error: 6.5 differs from the 6 computed from the columns,
    // which makes valid false, and exceeds the row limit of 6, which makes feasible false.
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
    // A semi-continuous value may be 0 or lie in [2, 5]; 1 is one away from either, and both
    // measures report that distance.
    assessColPrimalSolution(options, 1, 2, 5, HgVarType::kSemiContinuous, col, integer);
    EXPECT_EQ(col, 1);
    EXPECT_EQ(integer, 1);
    assessColPrimalSolution(options, -2.5, -10, 10, HgVarType::kInteger, col, integer);
    // -2.5 lies halfway between -3 and -2, the largest distance from an integer that a value can
    // have.
    EXPECT_EQ(integer, 0.5);
}

TEST(linh_solution_records, sizes_consistency_and_reset) {
    const HgLp lp = smallLp();
    HgBasis basis;
    basis.col_status = {HgBasisStatus::kBasic, HgBasisStatus::kBasic};
    basis.row_status = {HgBasisStatus::kUpper, HgBasisStatus::kUpper};
    // Consistent means matching lengths and as many basic entries as rows. Two basic columns fit
    // two rows; making a row basic gives three, and dropping a row status breaks the length. An
    // empty LP with an empty basis passes with zero of each.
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
    // The dual vectors are still empty, so the primal size check passes while the full one fails.
    EXPECT_FALSE(isSolutionRightSize(lp, solution));
    EXPECT_FALSE(solution.hasUndefined());
    solution.col_value[1] = -kInf;
    // Only +kInf marks a value as undefined; -kInf counts as an ordinary value here.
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
    // -1 stands for an unknown count, so a reset record cannot be mistaken for a feasible one with
    // 0 infeasibilities. The basis validity survives the reset.
    EXPECT_EQ(info.num_primal_infeasibilities, -1);
    EXPECT_EQ(info.basis_validity, kBasisValidityValid);
}

struct refine_case {
    const char* name;
    double lower, upper, value;
    // When false, the stored value must be ignored: 6 in [0, 10] is nearer 10 and gives kUpper,
    // but without a valid value the same column goes to kLower.
    bool value_valid;
    HgBasisStatus status;
};

// kNonbasic says that a column is out of the basis but not at which bound; refineBasis replaces it
// with a definite side. A free column has no bound to sit at and becomes kZero, and equal bounds
// give kLower whatever the value.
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
    // The comparison adds 1 or 0, so columns and rows go into one total, which a usable basis
    // keeps equal to the number of rows.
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
    // No column may come out as kLower: those removed from the basis must not be reported as
    // placed at that bound.
    for (auto status : basis.col_status) EXPECT_NE(status, HgBasisStatus::kLower);

    // No basic entry: every row becomes basic.
    basis.col_status.assign(4, HgBasisStatus::kLower);
    // Only the column statuses were reset; the row statuses are those left by the previous call.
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
    // With debug_level at its default the call returns before it looks at sizes, so even a
    // solution that is too short yields kNotChecked. Raising the level to 1 turns the same input
    // into an error.
    EXPECT_EQ(debugHgSolution("", options, lp, short_solution, HgBasis(), HgModelStatus::kOptimal, info, true),
              HgDebugStatus::kNotChecked);
    options.debug_level = 1;
    EXPECT_EQ(debugHgSolution("", options, lp, short_solution, HgBasis(), HgModelStatus::kOptimal, info, true),
              HgDebugStatus::kError);
    EXPECT_TRUE(root.log().contains_part("Solution cols (1) < LP cols (2)"));

    EXPECT_EQ(debugCompareHgInfoDouble("objective_function_value", options, 1.0, 1.0), HgDebugStatus::kOk);
    // Differences are graded by size: 1e-9 is only a warning, while 1e-3 is an error. Both sides
    // are near 1, so this does not tell relative from absolute comparison.
    EXPECT_EQ(debugCompareHgInfoDouble("objective_function_value", options, 1.0, 1.0 + 1e-9), HgDebugStatus::kWarning);
    EXPECT_EQ(debugCompareHgInfoDouble("objective_function_value", options, 1.0, 1.0 + 1e-3), HgDebugStatus::kError);

    // A solution reported optimal whose recomputed measures show a primal infeasibility.
    HgSolution solution;
    solution.value_valid = true;
    solution.col_value = {2, 2};
    solution.row_value = {6, 8};
    HgInfo reported;
    reported.objective_function_value = -4;
    // Fills reported with the measured failures of this very point, so the record agrees with the
    // solution. What remains wrong is the claim of optimality, since the row value 8 is above its
    // limit of 6, and that contradiction gives kLogicalError.
    getKktFailures(options, false, lp, lp.col_cost_, solution, reported, true);
    EXPECT_EQ(debugHgSolution("", options, lp, solution, HgBasis(), HgModelStatus::kOptimal, reported, true),
              HgDebugStatus::kLogicalError);
}

}  // namespace
}  // namespace linh

namespace linh {
namespace {

TEST(linh_lp_transform, semi_columns_become_ordinary_columns_with_a_binary) {
    // min x0 + x1 s.t. x0 + x1 >= 1, x1 semi-continuous in [2, 5] at value 3.
    HgLp lp = testing::denseLp({1, 1}, {0, 2}, {10, 5}, {1}, {testing::kInf}, {{1, 1}});
    lp.integrality_ = {HgVarType::kContinuous, HgVarType::kSemiContinuous};
    HgSolution solution;
    solution.value_valid = true;
    solution.col_value = {0, 3};
    solution.row_value = {3};
    // The semi-continuous x1 becomes a column in [0, 5] with a binary b and two new rows, x1 - 2b
    // >= 0 and x1 - 5b <= 0. With b = 0 they force x1 to 0; with b = 1 they restore [2, 5]. The
    // solution is extended in place along with the LP.
    const HgLp reformed = withoutSemiVariables(lp, solution, 1e-7, 1e-6);
    EXPECT_EQ(reformed.num_col_, 3);
    EXPECT_EQ(reformed.num_row_, 3);
    EXPECT_EQ(reformed.integrality_,
              (std::vector<HgVarType>{HgVarType::kContinuous, HgVarType::kContinuous, HgVarType::kInteger}));
    EXPECT_EQ(reformed.col_lower_, (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(reformed.a_matrix_.start_, (std::vector<int>{0, 1, 4, 6}));
    EXPECT_EQ(reformed.a_matrix_.index_, (std::vector<int>{0, 0, 1, 2, 1, 2}));
    // Stored by column: x0 has its old entry, x1 has the old one plus a 1 in each new row, and b
    // has -2 and -5.
    EXPECT_EQ(reformed.a_matrix_.value_, (std::vector<double>{1, 1, 1, 1, -2, -5}));
    // x1 = 3 is nonzero, so b is set to 1 and the new rows evaluate to 3 - 2 = 1 and 3 - 5 = -2.
    EXPECT_EQ(solution.col_value, (std::vector<double>{0, 3, 1}));
    EXPECT_EQ(solution.row_value, (std::vector<double>{3, 1, -2}));
    std::vector<double> row_value;
    // Recomputes the row values from the extended columns, which proves that the added entries fit
    // the new matrix and were not just appended.
    ASSERT_EQ(calculateRowValuesQuad(reformed, solution.col_value, row_value), HgStatus::kOk);
    EXPECT_EQ(row_value, solution.row_value);
}

TEST(linh_lp_transform, semi_integer_limits_round_as_integer_bounds_do) {
    // s semi-integer with limits near integers, and with limits that hold no
    // integer (only s = 0 is left): the rows' coefficients are the rounded
    // limits, the column's upper bound too.
    struct limits_case {
        double lower, upper;
        double rounded_lower, rounded_upper;
    };
    // Plain rounding inward would turn 3.0000001 into 4 and 5.9999999 into 5; being 1e-7 off
    // counts as integral, so 3 and 6 survive. 2.5 and 7.5 round inward to 3 and 7. For [3.2, 3.8]
    // the limits cross at 4 and 3, so the binary cannot be 1 and s must be 0.
    const limits_case cases[] = {{3.0000001, 5.9999999, 3, 6}, {2.5, 7.5, 3, 7}, {3.2, 3.8, 4, 3}};
    for (const limits_case& c : cases) {
        SCOPED_TRACE(c.lower);
        HgLp lp = testing::denseLp({1}, {c.lower}, {c.upper}, {1}, {testing::kInf}, {{1}});
        lp.integrality_ = {HgVarType::kSemiInteger};
        // Left empty: the LP can be rewritten without a solution to carry along.
        HgSolution solution;
        const HgLp reformed = withoutSemiVariables(lp, solution, 1e-7, 1e-6);
        EXPECT_EQ(reformed.a_matrix_.value_, (std::vector<double>{1, 1, 1, -c.rounded_lower, -c.rounded_upper}));
        EXPECT_EQ(reformed.col_upper_, (std::vector<double>{c.rounded_upper, 1}));
        EXPECT_EQ(reformed.integrality_, (std::vector<HgVarType>{HgVarType::kInteger, HgVarType::kInteger}));
    }
}

TEST(linh_lp_transform, rows_of_one_entry_fold_into_bounds) {
    testing::linh_log_root root;
    HgOptions options;
    // 2 x0 <= 8 and -x1 <= -1 fold into bounds; x0 + x1 <= 4 stays.
    HgLp lp = testing::denseLp({0, 0}, {0, 0}, {10, 10}, {-testing::kInf, -testing::kInf, -testing::kInf}, {8, -1, 4},
                               {{2, 0}, {0, -1}, {1, 1}});
    removeRowsOfCountOne(options.log_options, lp);
    EXPECT_EQ(lp.num_row_, 1);
    // 2 x0 <= 8 gives x0 <= 4, tighter than the old bound of 10.
    EXPECT_EQ(lp.col_upper_[0], 4);
    // Dividing -x1 <= -1 by the negative coefficient turns the row's upper limit into a lower
    // bound on x1.
    EXPECT_EQ(lp.col_lower_[1], 1);
    EXPECT_EQ(lp.a_matrix_.start_, (std::vector<int>{0, 1, 2}));
    // The surviving row was the third and is renumbered to 0, so both columns now point to row 0.
    EXPECT_EQ(lp.a_matrix_.index_, (std::vector<int>{0, 0}));
    EXPECT_TRUE(root.log().contains("Removed 2 rows of count 1"));
}

TEST(linh_lp_transform, presolve_reduction_report) {
    testing::linh_log_root root;
    HgOptions options;
    const HgLp lp = testing::smallLp();
    reportPresolveReductions(options.log_options, HgPresolveStatus::kReducedToEmpty, lp, HgLp(), "LINH");
    EXPECT_TRUE(root.log().contains_part("compression - Reduced to empty  { LINH }"));
    EXPECT_TRUE(root.log().contains("     rows       :          2 |        -2 |                0 |   0.0 %"));
    // Clears the first report; otherwise the check for an empty log below would see its lines. An
    // infeasible result has no reduced LP to compare, so nothing is printed for it.
    root.log().reset();
    reportPresolveReductions(options.log_options, HgPresolveStatus::kInfeasible, lp, HgLp(), "LINH");
    EXPECT_TRUE(root.log().entries().empty());
}

}  // namespace
}  // namespace linh

namespace linh {
namespace {

// Output buffers handed over as raw pointers, which the callee cannot grow, so they hold the
// largest possible result: 4 columns and 4 * 3 = 12 entries. They start zeroed, which lets the
// test compare whole vectors, unwritten tails included.
struct sub_matrix {
    int num_vector = 0;
    int num_nz = 0;
    std::vector<double> cost = std::vector<double>(4);
    std::vector<int> start = std::vector<int>(4);
    std::vector<int> index = std::vector<int>(12);
    std::vector<double> value = std::vector<double>(12);
};

// Extracts columns 1 and 2 twice, from the column-wise matrix and from its row-wise copy. The
// second way meets the entries row by row and has to regroup them by column, yet must give the
// same arrays.
TEST(linh_lp_sub_vectors, columns_along_and_across_the_matrix_agree) {
    const HgLp lp = testing::denseLp({10, 11, 12, 13}, {0, 0, 0, 0}, {1, 1, 1, 1}, {0, 0, 0}, {1, 1, 1},
                                     {{1, 0, 2, 0}, {0, 3, 4, 0}, {5, 0, 0, 6}});
    HgSparseMatrix row_wise;
    row_wise.createRowwise(lp.a_matrix_);
    const int set[] = {1, 2};
    // One flag per column, where the set lists indices; both describe columns 1 and 2. create
    // returns 0 on success.
    const int mask[] = {0, 1, 1, 0};
    HgIndexCollection by_set;
    HgIndexCollection by_mask;
    ASSERT_EQ(create(by_set, 2, set, 4), 0);
    ASSERT_EQ(create(by_mask, mask, 4), 0);
    for (const HgIndexCollection* selection : {&by_set, &by_mask}) {
        sub_matrix along;
        // The null pointers leave out the lower and upper bounds, which this test does not
        // request.
        getSubVectors(*selection, 4, lp.col_cost_.data(), nullptr, nullptr, lp.a_matrix_, along.num_vector,
                      along.cost.data(), nullptr, nullptr, along.num_nz, along.start.data(), along.index.data(),
                      along.value.data());
        sub_matrix across;
        getSubVectorsTranspose(*selection, 4, lp.col_cost_.data(), nullptr, nullptr, row_wise, across.num_vector,
                               across.cost.data(), nullptr, nullptr, across.num_nz, across.start.data(),
                               across.index.data(), across.value.data());
        EXPECT_EQ(along.num_vector, 2);
        EXPECT_EQ(along.num_nz, 3);
        EXPECT_EQ((std::vector<double>(along.cost.begin(), along.cost.begin() + 2)), (std::vector<double>{11, 12}));
        // Column 1 holds only the 3 in row 1, and column 2 holds 2 and 4 in rows 0 and 1, so the
        // columns start at 0 and 1. No closing entry is checked; the last column ends at num_nz =
        // 3.
        EXPECT_EQ((std::vector<int>(along.start.begin(), along.start.begin() + 2)), (std::vector<int>{0, 1}));
        EXPECT_EQ((std::vector<int>(along.index.begin(), along.index.begin() + 3)), (std::vector<int>{1, 0, 1}));
        EXPECT_EQ((std::vector<double>(along.value.begin(), along.value.begin() + 3)), (std::vector<double>{3, 2, 4}));
        EXPECT_EQ(across.num_vector, along.num_vector);
        EXPECT_EQ(across.num_nz, along.num_nz);
        EXPECT_EQ(across.cost, along.cost);
        EXPECT_EQ(across.start, along.start);
        EXPECT_EQ(across.index, along.index);
        EXPECT_EQ(across.value, along.value);
    }
}

}  // namespace
}  // namespace linh

namespace linh {
namespace {

// Two columns; rows: free, ranged [1, 3], equality = 2.
HgLp iptLp() {
    return testing::denseLp({1, 1}, {0, 0}, {10, 10}, {-testing::kInf, 1, 2}, {testing::kInf, 3, 2},
                            {{1, 1}, {1, 0}, {0, 1}});
}

TEST(linh_ipt_convert, interior_solution_restores_free_and_ranged_rows) {
    HgLp lp = iptLp();
    // Interior-point rows: the ranged row (carried by the extra column) and the equality row.
    const std::vector<double> rhs = {0, 2};
    const std::vector<char> type = {'>', '='};
    HgSolution solution;
    // Columns x = (1.5, 2), extra column of the ranged row = 1.5.
    ASSERT_EQ(iptSolutionToHgSolution(HgOptions(), lp, rhs, type, 3, 2, {1.5, 2, 1.5}, {0, 0}, {0, 0.5},
                                      {0.25, 0, 0.75}, {0, 0.125, 0}, solution),
              HgStatus::kOk);
    // The free row is absent from the input, so its value comes from the columns: 1.5 + 2 = 3.5.
    EXPECT_EQ(solution.row_value, (std::vector<double>{3.5, 1.5, 2}));
    // A free row gets the dual 0. The ranged row takes 0.75 from the bound duals of its extra
    // column, since its own row dual is 0, and the equality row takes its row dual 0.5.
    EXPECT_EQ(solution.row_dual, (std::vector<double>{0, 0.75, 0.5}));
    // Lower bound dual minus upper bound dual: 0.25 - 0 and 0 - 0.125.
    EXPECT_EQ(solution.col_dual, (std::vector<double>{0.25, -0.125}));
    // Maximizing flips the sign of the duals while the interior-point input stays the same.
    lp.sense_ = ObjSense::kMaximize;
    ASSERT_EQ(iptSolutionToHgSolution(HgOptions(), lp, rhs, type, 3, 2, {1.5, 2, 1.5}, {0, 0}, {0, 0.5},
                                      {0.25, 0, 0.75}, {0, 0.125, 0}, solution),
              HgStatus::kOk);
    EXPECT_EQ(solution.row_dual, (std::vector<double>{0, -0.75, -0.5}));
}

TEST(linh_ipt_convert, basic_solution_statuses_and_refusals) {
    testing::linh_log_root root;
    HgOptions options;
    const HgLp lp = iptLp();
    IptSolution ipt;
    ipt.ipt_num_col = 3;
    ipt.ipt_num_row = 2;
    ipt.ipt_x = {1, 2, 1};
    ipt.ipt_slack = {0, 0};
    ipt.ipt_z = {0, 0, 1};
    ipt.ipt_y = {0, -2};
    // The third status belongs to the ranged row's extra column. At its lower limit of 1 it makes
    // that row kLower, while the free row becomes basic; with the two basic columns this gives the
    // three basic entries that three rows need.
    ipt.ipt_col_status = {kIptBasic, kIptBasic, kIptNonbasicLower};
    ipt.ipt_row_status = {-1, -1};
    HgBasis basis;
    HgSolution solution;
    ASSERT_EQ(iptBasicSolutionToHgBasicSolution(options.log_options, lp, {0, 2}, {'>', '='}, ipt, basis, solution),
              HgStatus::kOk);
    EXPECT_EQ(basis.row_status,
              (std::vector<HgBasisStatus>{HgBasisStatus::kBasic, HgBasisStatus::kLower, HgBasisStatus::kUpper}));
    EXPECT_TRUE(basis.valid && basis.useful);
    // An equality row has equal limits, so the sign of its dual picks the side: -2 gave kUpper
    // above, and 2 gives kLower.
    ipt.ipt_y = {0, 2};
    ASSERT_EQ(iptBasicSolutionToHgBasicSolution(options.log_options, lp, {0, 2}, {'>', '='}, ipt, basis, solution),
              HgStatus::kOk);
    EXPECT_EQ(basis.row_status[2], HgBasisStatus::kLower);

    // A ranged row has two finite limits, so a free status on its extra column matches no row
    // status and the conversion is refused.
    ipt.ipt_col_status[2] = kIptNonbasicFree;
    // New records, so that the valid flags set by the earlier successful calls cannot hide what a
    // refusal leaves behind.
    HgBasis refused;
    HgSolution unconverted;
    EXPECT_EQ(iptBasicSolutionToHgBasicSolution(options.log_options, lp, {0, 2}, {'>', '='}, ipt, refused, unconverted),
              HgStatus::kError);
    EXPECT_TRUE(root.log().contains("Unrecognised ipt_row_status value from IPM2"));
    EXPECT_FALSE(unconverted.value_valid);
}

}  // namespace
}  // namespace linh
