// Dual infeasibility correction of the dual simplex: flips of boxed and
// fixed variables, cost shifts of the others, the free-variable count.
#include <gtest/gtest.h>

#include <string>

#include "solvers/linh/lp/HgCallback.h"
#include "solvers/linh/simplex/HgSpx.h"
#include "solvers/linh/simplex/HgSpxDual.h"
#include "solvers/linh/util/HgOptions.h"
#include "solvers/linh/util/HgTimer.h"
#include "solvers/testing/linh_lp.h"

namespace linh {
namespace {

using testing::kInf;
// The fixture sets no tolerance, so this must equal the default dual feasibility tolerance; the
// cases at 0.99e-7 and at exactly kTol depend on it.
constexpr double kTol = 1e-7;

// A kernel after solving min x0 + x1 s.t. x0 + x1 <= 10: both columns are
// nonbasic at zero, the row's logical basic. Column 0 is then given the
// bounds, move and dual of a case.
struct CorrectFixture {
    HgOptions options;
    HgTimer timer;
    HgCallback callback;
    // Declared last, so it is destroyed before the options, timer and callback whose addresses it
    // is given.
    SimplexDataK kernel;

    CorrectFixture() {
        options.output_flag = false;
        kernel.setPointers(&callback, &options, &timer);
        HgLp& lp = kernel.lp_;
        lp.num_col_ = 2;
        lp.num_row_ = 1;
        lp.col_cost_ = {1, 1};
        lp.col_lower_ = {0, 0};
        lp.col_upper_ = {kInf, kInf};
        lp.row_lower_ = {-kInf};
        lp.row_upper_ = {10};
        lp.a_matrix_.num_col_ = 2;
        lp.a_matrix_.num_row_ = 1;
        lp.a_matrix_.start_ = {0, 1, 2};
        lp.a_matrix_.index_ = {0, 0};
        lp.a_matrix_.value_ = {1, 1};
    }

    // Call it only after solve(), since it writes into work arrays that must already have an entry
    // 0. It leaves the LP and the basis flags alone, and the dual need not agree with the cost.
    void column0(double lower, double upper, int8_t move, double dual) {
        HgSimplexInfo& info = kernel.info_;
        info.workLower_[0] = lower;
        info.workUpper_[0] = upper;
        info.workRange_[0] = upper - lower;
        info.workValue_[0] = move == -1 ? upper : lower >= -kInf ? lower : 0;
        // A lower bound of -kInf still passes the test above, so a free variable is put at zero
        // here.
        if (lower == -kInf && upper == kInf) info.workValue_[0] = 0;
        info.workDual_[0] = dual;
        info.workCost_[0] = 1;
        kernel.basis_.nonbasicMove_[0] = move;
    }
};

struct CorrectCase {
    const char* name;
    double lower, upper;
    int8_t move;
    double dual;
    // Rules out the flip of a boxed variable, which then gets a cost shift; a fixed one flips all
    // the same.
    bool force_phase2;
    const char* expect;  // "flip", "shift", "none" or "free"
};

class linh_dual_correct : public ::testing::TestWithParam<CorrectCase> {};

TEST_P(linh_dual_correct, infeasible_duals_are_flipped_or_shifted) {
    const CorrectCase& c = GetParam();
    CorrectFixture f;
    ASSERT_EQ(f.kernel.solve(), HgStatus::kOk);
    // Column 0 must be nonbasic here, since the case is built by giving it a move and a dual.
    ASSERT_EQ(f.kernel.basis_.nonbasicFlag_[0], 1);
    HgSpxDual dual(f.kernel);
    f.column0(c.lower, c.upper, c.move, c.dual);
    dual.force_phase2 = c.force_phase2;
    int free_count = -1;
    dual.correctDualInfeasibilities(free_count);
    const HgSimplexInfo& info = f.kernel.info_;
    const std::string expect = c.expect;
    // The call clears the flag, also in the cases that set it.
    EXPECT_FALSE(dual.force_phase2);
    EXPECT_EQ(free_count, expect == "free" ? 1 : 0);
    if (expect == "flip") {
        EXPECT_EQ(f.kernel.basis_.nonbasicMove_[0], -c.move);
        EXPECT_EQ(info.workValue_[0], -c.move == 1 ? c.lower : c.upper);
        // The flip leaves the dual as it was: with dual -1e-6, turning move 1 into -1 makes move *
        // dual +1e-6, which is feasible.
        EXPECT_EQ(info.workDual_[0], c.dual);
    } else if (expect == "shift") {
        EXPECT_EQ(f.kernel.basis_.nonbasicMove_[0], c.move);
        // Strictly feasible by between the tolerance and twice it, and the
        // cost moved by exactly the change of the dual.
        const double slack = c.move * info.workDual_[0];
        // For one_sided_shifts the dual goes from -1e-6 to between 1e-7 and 2e-7, so the cost
        // rises by 1.1e-6 to 1.2e-6.
        EXPECT_GE(slack, kTol);
        EXPECT_LE(slack, 2 * kTol);
        EXPECT_NEAR(info.workCost_[0] - 1, info.workDual_[0] - c.dual, 1e-15);
        EXPECT_TRUE(info.costs_shifted);
    } else {
        // Covers both "none" and "free": a free variable is counted but not corrected, so it keeps
        // its dual of 1e-6 although that is ten times the tolerance.
        EXPECT_EQ(f.kernel.basis_.nonbasicMove_[0], c.move);
        EXPECT_EQ(info.workDual_[0], c.dual);
        EXPECT_EQ(info.workCost_[0], 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    cases, linh_dual_correct,
    ::testing::Values(CorrectCase{"boxed_flips", 0, 1, 1, -1e-6, false, "flip"},
                      CorrectCase{"boxed_at_upper_flips", 0, 1, -1, 1e-6, false, "flip"},
                      CorrectCase{"boxed_shifts_when_phase2_is_forced", 0, 1, 1, -1e-6, true, "shift"},
                      CorrectCase{"fixed_flips_even_when_forced", 2, 2, 1, -1e-6, true, "flip"},
                      CorrectCase{"one_sided_shifts", 0, kInf, 1, -1e-6, false, "shift"},
                      CorrectCase{"upper_only_shifts", -kInf, 0, -1, 1e-6, false, "shift"},
                      CorrectCase{"just_below_tolerance_is_left", 0, kInf, 1, -0.99e-7, false, "none"},
                      CorrectCase{"exactly_tolerance_is_corrected", 0, kInf, 1, -kTol, false, "shift"},
                      CorrectCase{"feasible_is_left", 0, 1, 1, 1e-3, false, "none"},
                      CorrectCase{"free_is_counted", -kInf, kInf, 0, 1e-6, false, "free"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace linh
