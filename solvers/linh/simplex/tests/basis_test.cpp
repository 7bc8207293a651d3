/*
 * Checks the bookkeeping around a simplex basis on hand-built data of a few variables, without
 * running a solver. The infeasibility tests overwrite a few entries of a small fixture, call
 * assess() and read what it leaves in solver_info; the others call the function under test
 * directly. Vectors over variables hold the columns first and the row logicals after them, so the
 * logical of row i is variable num_col + i.
 */
#include <gtest/gtest.h>

#include "solvers/linh/simplex/HgSimplex.h"
#include "solvers/linh/util/tests/log_fixture.h"
#include "solvers/testing/linh_lp.h"

namespace linh {
namespace {

using testing::kInf;

// A simplex solution of 2 columns and 1 row (variables 0, 1 and the
// logical 2), with unit scaling unless a test sets factors.
struct unscaled_fixture {
    // This start point has no infeasibility: the duals are zero and the basic logical is
    // unbounded, so whatever a test counts comes from the entries it overwrites.
    unscaled_fixture() {
        options.primal_feasibility_tolerance = 1e-7;
        options.dual_feasibility_tolerance = 1e-7;
        scale.num_col = 2;
        scale.num_row = 1;
        scale.cost = 1;
        scale.col = {1, 1};
        scale.row = {1};
        basis.basicIndex_ = {2};
        basis.nonbasicFlag_ = {1, 1, 0};
        basis.nonbasicMove_ = {1, 1, 0};
        info.workLower_ = {0, 0, -kInf};
        info.workUpper_ = {kInf, kInf, kInf};
        info.workDual_ = {0, 0, 0};
        info.baseLower_ = {-kInf};
        info.baseUpper_ = {kInf};
        info.baseValue_ = {0};
    }
    void assess() { getUnscaledInfeasibilities(options, scale, basis, info, solver_info); }

    HgOptions options;
    HgScale scale;
    SimplexBasis basis;
    HgSimplexInfo info;
    HgInfo solver_info;
};

TEST(linh_simplex_basis, dual_infeasibilities_by_bound_type) {
    struct dual_case {
        const char* name;
        double lower;
        double upper;
        int8_t move;
        double dual;
        int count;
        double max;
    };
    // For a variable at a bound the infeasibility is -move * dual: move -1 with dual 0.5 gives
    // 0.5. A free variable counts |dual| instead, and a fixed one counts nothing, so its dual of
    // -3 passes.
    const dual_case cases[] = {
        {"at lower with negative dual", 0, kInf, 1, -0.5, 1, 0.5},
        {"at lower with positive dual", 0, kInf, 1, 0.5, 0, 0},
        {"at upper with positive dual", -kInf, 0, -1, 0.5, 1, 0.5},
        {"free either sign", -kInf, kInf, 0, 0.5, 1, 0.5},
        {"fixed whatever its dual", 2, 2, 0, -3, 0, 0},
        {"exactly the tolerance counts", 0, kInf, 1, -1e-7, 1, 1e-7},
        {"below the tolerance only in max", 0, kInf, 1, -5e-8, 0, 5e-8},
    };
    for (const dual_case& c : cases) {
        SCOPED_TRACE(c.name);
        unscaled_fixture f;
        f.info.workLower_[0] = c.lower;
        f.info.workUpper_[0] = c.upper;
        f.basis.nonbasicMove_[0] = c.move;
        f.info.workDual_[0] = c.dual;
        f.assess();
        EXPECT_EQ(f.solver_info.num_dual_infeasibilities, c.count);
        EXPECT_DOUBLE_EQ(f.solver_info.max_dual_infeasibility, c.max);
        // Only column 0 has a nonzero dual, so sum and maximum agree; both include the 5e-8 that
        // is too small to be counted.
        EXPECT_DOUBLE_EQ(f.solver_info.sum_dual_infeasibilities, c.max);
        EXPECT_EQ(f.solver_info.dual_solution_status,
                  c.count == 0 ? kSolutionStatusFeasible : kSolutionStatusInfeasible);
    }
}

TEST(linh_simplex_basis, primal_infeasibility_only_beyond_the_tolerance) {
    struct primal_case {
        const char* name;
        double value;
        int count;
    };
    // Unlike the dual count, this one leaves out a value exactly at the tolerance. In doubles (1 +
    // 1e-7) - 1 comes out slightly above 1e-7, so the first case passes when the value is compared
    // with upper + tolerance, but not when the difference is compared with the tolerance.
    for (const primal_case& c : {primal_case{"exactly the tolerance", 1 + 1e-7, 0},
                                 primal_case{"beyond it", 1 + 1e-6, 1}, primal_case{"below the lower bound", -1, 1}}) {
        SCOPED_TRACE(c.name);
        unscaled_fixture f;
        f.info.baseLower_ = {0};
        f.info.baseUpper_ = {1};
        f.info.baseValue_ = {c.value};
        f.assess();
        EXPECT_EQ(f.solver_info.num_primal_infeasibilities, c.count);
        EXPECT_EQ(f.solver_info.primal_solution_status,
                  c.count == 0 ? kSolutionStatusFeasible : kSolutionStatusInfeasible);
    }
}

TEST(linh_simplex_basis, infeasibilities_are_unscaled) {
    unscaled_fixture f;
    f.scale.cost = 2;
    f.scale.col = {4, 1};
    f.scale.row = {8};
    // Column 0 at its lower bound: dual factor cost / col = 0.5.
    f.info.workDual_[0] = -1;
    // The logical basic in row 0: primal factor 1 / row = 0.125.
    f.info.baseLower_ = {0};
    f.info.baseUpper_ = {kInf};
    f.info.baseValue_ = {-8};
    f.assess();
    EXPECT_DOUBLE_EQ(f.solver_info.max_dual_infeasibility, 0.5);
    EXPECT_DOUBLE_EQ(f.solver_info.max_primal_infeasibility, 1.0);
}

TEST(linh_simplex_basis, solution_status_from_counts) {
    HgInfo info;
    // A count of -1 stands for no count, so it gives no status; testing only for nonzero would
    // turn it into infeasible.
    for (const auto& [count, status] : {std::pair{-1, kSolutionStatusNone}, std::pair{0, kSolutionStatusFeasible},
                                        std::pair{3, kSolutionStatusInfeasible}}) {
        info.num_primal_infeasibilities = count;
        info.num_dual_infeasibilities = count;
        setSolutionStatus(info);
        EXPECT_EQ(info.primal_solution_status, status);
        EXPECT_EQ(info.dual_solution_status, status);
    }
}

TEST(linh_simplex_basis, appended_columns_are_nonbasic_and_logicals_move_behind_them) {
    HgLp lp;
    // Still the old column count, although the bounds already cover all six columns: the append
    // finds the first new column and the old place of the logicals from it.
    lp.num_col_ = 1;
    lp.num_row_ = 2;
    lp.col_lower_ = {0, 3, -kInf, -kInf, -2, 1};
    lp.col_upper_ = {1, 3, 5, kInf, 1, 4};
    SimplexBasis basis;
    basis.basicIndex_ = {2, 0};
    basis.nonbasicFlag_ = {0, 1, 0};
    basis.nonbasicMove_ = {0, -1, 0};
    appendNonbasicColsToBasis(lp, basis, 5);
    // Variable 2 was the logical of row 1 and becomes 2 + 5 = 7, while column 0 keeps its index.
    // The nonbasic logical of row 0 goes from index 1 to 6 and takes its move of -1 along.
    EXPECT_EQ(basis.basicIndex_, (std::vector<int>{7, 0}));
    EXPECT_EQ(basis.nonbasicFlag_, (std::vector<int8_t>{0, 1, 1, 1, 1, 1, 1, 0}));
    // fixed 0; upper only -1; free 0; |upper| < |lower| -1; |upper| > |lower| +1
    EXPECT_EQ(basis.nonbasicMove_, (std::vector<int8_t>{0, 0, -1, 0, -1, 1, -1, 0}));
    EXPECT_TRUE(isBasisRightSize(HgLp{}, SimplexBasis{}));
    // Raised only after the append; the size check then wants 6 + 2 = 8 flags, and the next new
    // logical gets index 8.
    lp.num_col_ = 6;
    EXPECT_TRUE(isBasisRightSize(lp, basis));

    appendBasicRowsToBasis(lp, basis, 1);
    EXPECT_EQ(basis.basicIndex_, (std::vector<int>{7, 0, 8}));
    EXPECT_EQ(basis.nonbasicFlag_.size(), 9u);
    EXPECT_EQ(basis.nonbasicFlag_[8], 0);
}

TEST(linh_simplex_basis, appended_columns_of_a_status_basis) {
    HgLp lp;
    lp.num_col_ = 0;
    lp.col_lower_ = {-kInf, -kInf, 0};
    lp.col_upper_ = {kInf, 2, kInf};
    HgBasis basis;
    basis.valid = true;
    appendNonbasicColsToBasis(lp, basis, 3);
    EXPECT_EQ(basis.col_status,
              (std::vector<HgBasisStatus>{HgBasisStatus::kZero, HgBasisStatus::kUpper, HgBasisStatus::kLower}));
}

TEST(linh_simplex_basis, nonbasic_flag_check) {
    testing::linh_log_root root;
    root.log_dev_level = 1;
    HgOptions options;
    options.log_options = root.options;
    HgLp lp;
    lp.num_col_ = 2;
    lp.num_row_ = 1;
    SimplexBasis basis;
    basis.nonbasicFlag_ = {1, 0, 0};
    // At level 0 the check gives no verdict, even though these flags are wrong: two zeros for one
    // row.
    options.debug_level = 0;
    EXPECT_EQ(debugNonbasicFlagConsistent(options, lp, basis), HgDebugStatus::kNotChecked);
    options.debug_level = 1;
    EXPECT_EQ(debugNonbasicFlagConsistent(options, lp, basis), HgDebugStatus::kLogicalError);
    EXPECT_EQ(root.log().count("nonbasicFlag has 2, not 1 basic variables"), 1u);
    // One zero is the right number of basic variables, so only the length can fail: 2 flags where
    // 2 + 1 = 3 are needed.
    basis.nonbasicFlag_ = {1, 0};
    EXPECT_EQ(debugNonbasicFlagConsistent(options, lp, basis), HgDebugStatus::kLogicalError);
    basis.nonbasicFlag_ = {1, 1, 0};
    EXPECT_EQ(debugNonbasicFlagConsistent(options, lp, basis), HgDebugStatus::kOk);
}

TEST(linh_simplex_basis, costs_scaled_by_a_power_of_two_outside_the_band) {
    struct cost_case {
        const char* name;
        std::vector<double> costs;
        double scale;
    };
    // The scale is a power of two near the largest |cost|: log2(100) = 6.64 rounds to 7, hence
    // 128, and log2(0.01) = -6.64 rounds to -7. For 1e9 the exponent would be 30, but the option
    // caps it at 20.
    for (const cost_case& c : {cost_case{"within the band", {3, -16}, 1}, cost_case{"large", {100, 1}, 128},
                               cost_case{"capped by the option", {1e9}, 1 << 20}, cost_case{"small", {0.01}, 1.0 / 128},
                               cost_case{"all zero", {0, 0}, 1}}) {
        SCOPED_TRACE(c.name);
        testing::linh_log_root root;
        HgOptions options;
        options.allowed_cost_scale_factor = 20;
        options.log_options = root.options;
        HgLp lp;
        lp.col_cost_ = c.costs;
        double cost_scale = 0;
        scaleSimplexCost(options, lp, cost_scale);
        EXPECT_EQ(cost_scale, c.scale);
        unscaleSimplexCost(lp, cost_scale);
        // Exact equality holds because scaling by a power of two changes only the exponent of
        // these values.
        EXPECT_EQ(lp.col_cost_, c.costs);
    }
}

}  // namespace
}  // namespace linh
