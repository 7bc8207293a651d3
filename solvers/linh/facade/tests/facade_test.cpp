// The LP solve path's own units: the sub-solver call record and its report,
// the first-order clean-up test, and the direct solve of an LP without
// constraints.

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "solvers/linh/facade/HgSolveLp.h"
#include "solvers/linh/facade/HgSubSolverCallTime.h"
#include "solvers/linh/lp/HgInfo.h"
#include "solvers/linh/util/HgOptions.h"
#include "solvers/linh/util/tests/log_fixture.h"

namespace {

using linh::HgBasisStatus;
using linh::HgModelStatus;
using linh::HgSubSolverKind;
using linh::kHgInf;

// Passing true to add books the part's kIpm calls and time under kIpmAc, so runs made for an
// analytic centre do not inflate the interior point figures. Other kinds stay where they are: the
// 3 simplex calls arrive as 3. Adding the same part again with false then puts its single call
// under kIpm.
TEST(sub_solver_call_time, interior_point_runs_of_an_analytic_centre_are_added_apart) {
    linh::HgSubSolverCallTime total;
    linh::HgSubSolverCallTime part;
    part.calls(HgSubSolverKind::kIpm) = 1;
    part.time(HgSubSolverKind::kIpm) = 2.0;
    part.calls(HgSubSolverKind::kSimplexDualNoBasis) = 3;
    total.add(part, true);
    EXPECT_EQ(total.calls(HgSubSolverKind::kIpm), 0);
    EXPECT_EQ(total.calls(HgSubSolverKind::kIpmAc), 1);
    EXPECT_EQ(total.time(HgSubSolverKind::kIpmAc), 2.0);
    EXPECT_EQ(total.calls(HgSubSolverKind::kSimplexDualNoBasis), 3);
    total.add(part, false);
    EXPECT_EQ(total.calls(HgSubSolverKind::kIpm), 1);
    EXPECT_EQ(total.name[2], "Dual simplex (no basis)");
}

// Without MIP time there is nothing to divide by, so the first report has to leave out the
// percentage column, while the time per call is still shown. The second report gets 4 seconds of
// MIP time and shows the shares.
TEST(sub_solver_call_time, the_report_shows_shares_of_the_mip_time_only_with_one) {
    linh::testing::linh_log_root root;
    linh::HgSubSolverCallTime record;
    record.calls(HgSubSolverKind::kSimplexDualBasis) = 2;
    record.time(HgSubSolverKind::kSimplexDualBasis) = 1.0;
    linh::reportSubSolverCallTime(root.options, record);
    EXPECT_TRUE(root.log().contains_part("Time/call"));
    EXPECT_FALSE(root.log().contains_part("MIP %"));
    EXPECT_FALSE(root.log().contains_part("Total (excluding AC)"));

    // Both reports go to the same log, so it is emptied here to leave the second report alone in
    // it.
    root.log().reset();
    record.calls(HgSubSolverKind::kMip) = 1;
    record.time(HgSubSolverKind::kMip) = 4.0;
    // This run takes the same 1 second as the simplex calls. Were it counted in the total, the
    // line would read 2 of 4 seconds, 50 %, and the check below would fail.
    record.calls(HgSubSolverKind::kIpmAc) = 1;
    record.time(HgSubSolverKind::kIpmAc) = 1.0;
    linh::reportSubSolverCallTime(root.options, record);
    EXPECT_TRUE(root.log().contains_part("   MIP %"));
    // The analytic-centre run stays out of the total: 1 of 4 seconds.
    EXPECT_TRUE(root.log().contains_part("Total (excluding AC)                   1.00000e+00                 25.0 %"));
}

// The decision compares error divided by tolerance with a limit that lies somewhere between 50
// (allowed) and 101 (refused). The iteration allowance follows the first-order iterations already
// spent: 250000 give a tenth, 25000; 50000 would give 5000 but are raised to 10000; and 0 give
// 1000.
TEST(try_pdlp_cleanup, kkt_errors_within_the_margin_allow_a_clean_up_sized_by_the_iterations) {
    linh::testing::linh_log_root root;
    linh::HgOptions options;
    options.primal_feasibility_tolerance = 1e-6;
    options.dual_feasibility_tolerance = 1e-6;
    options.primal_residual_tolerance = 1e-6;
    options.dual_residual_tolerance = 1e-6;
    options.optimality_tolerance = 1e-6;
    const struct {
        const char* name;
        // At 1e-7 the separate tolerances of 1e-6 stay in force: 5e-5 / 1e-6 is 50 and passes,
        // whereas dividing by 1e-7 would give 500. At 1e-8 this value replaces them, so the
        // smaller error 5e-6 gives 500 and is refused.
        double kkt_tolerance;
        double primal_infeasibility;
        double objective_error;
        int iterations;
        bool allowed;
        int allowance;
    } cases[] = {
        {"ratio 50 of its own tolerance", 1e-7, 5e-5, 0, 0, true, 1000},
        {"many iterations", 1e-7, 0, 0, 250000, true, 25000},
        {"some iterations", 1e-7, 0, 0, 50000, true, 10000},
        {"a set kkt tolerance divides every measure", 1e-8, 5e-6, 0, 0, false, -1},
        {"objective error 101 times its tolerance", 1e-7, 0, 1.01e-4, 0, false, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        options.kkt_tolerance = c.kkt_tolerance;
        linh::HgInfo solver_info;
        solver_info.max_relative_primal_infeasibility = c.primal_infeasibility;
        solver_info.primal_dual_objective_error = c.objective_error;
        linh::HgInfo info;
        // The iteration count is read from the last argument, while the errors come from
        // solver_info, so the two records must not be swapped in the call.
        info.pdlp_iteration_count = c.iterations;
        // The start value -1 shows that a refusal leaves the allowance untouched.
        int allowance = -1;
        EXPECT_EQ(linh::tryPdlpCleanup(options, solver_info, allowance, info), c.allowed);
        EXPECT_EQ(allowance, c.allowance);
    }
}

// One column, with at most one empty row, and the result expected from solving it directly.
struct unconstrained_case {
    const char* name;
    // Cast to ObjSense: 1 minimises and -1 maximises.
    int sense;
    double cost;
    double lower;
    double upper;
    double row_lower;  // one row without nonzeros when finite
    double row_upper;
    double value;
    HgBasisStatus status;
    HgModelStatus model_status;
    int num_dual_infeasibilities;
    // May be above zero while the count is 0, because a violation within the tolerance is summed
    // but not counted.
    double sum_dual_infeasibilities;
    int num_primal_infeasibilities;
    double sum_primal_infeasibilities;
};

// With no nonzeros the columns are independent, so cost sign, sense and bounds settle each one. If
// the preferred bound is infinite, the column sits at the finite one and its cost becomes the dual
// infeasibility: cost 1 on (-inf, 5] stays at 5 with a sum of 1. An empty row has activity 0, so
// [2, 3] is missed by 2. Crossed bounds [3, 1] are missed by 3 - 1 = 2.
TEST(solve_unconstrained_lp, each_column_goes_to_the_bound_its_cost_prefers) {
    linh::testing::linh_log_root root;
    const unconstrained_case cases[] = {
        {"cost 1 with no lower bound is unbounded", 1, 1.0, -kHgInf, 5.0, kHgInf, kHgInf, 5.0, HgBasisStatus::kUpper,
         HgModelStatus::kUnbounded, 1, 1.0, 0, 0.0},
        {"cost 1 at its lower bound", 1, 1.0, 2.0, 5.0, kHgInf, kHgInf, 2.0, HgBasisStatus::kLower,
         HgModelStatus::kOptimal, 0, 0.0, 0, 0.0},
        {"maximised cost goes up", -1, 1.0, 2.0, 5.0, kHgInf, kHgInf, 5.0, HgBasisStatus::kUpper,
         HgModelStatus::kOptimal, 0, 0.0, 0, 0.0},
        {"a tiny cost counts towards the sum only", 1, 1e-8, 0.0, 1.0, kHgInf, kHgInf, 0.0, HgBasisStatus::kLower,
         HgModelStatus::kOptimal, 0, 1e-8, 0, 0.0},
        {"a free column sits at zero", 1, 0.0, -kHgInf, kHgInf, kHgInf, kHgInf, 0.0, HgBasisStatus::kZero,
         HgModelStatus::kOptimal, 0, 0.0, 0, 0.0},
        {"a row [2, 3] without nonzeros is infeasible", 1, 1.0, 0.0, 1.0, 2.0, 3.0, 0.0, HgBasisStatus::kLower,
         HgModelStatus::kInfeasible, 0, 0.0, 1, 2.0},
        {"crossed bounds", 1, 1.0, 3.0, 1.0, kHgInf, kHgInf, 3.0, HgBasisStatus::kLower, HgModelStatus::kInfeasible, 0,
         0.0, 1, 2.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        linh::HgOptions options;
        linh::HgLp lp;
        lp.num_col_ = 1;
        lp.sense_ = static_cast<linh::ObjSense>(c.sense);
        lp.offset_ = 0.5;
        lp.col_cost_ = {c.cost};
        lp.col_lower_ = {c.lower};
        lp.col_upper_ = {c.upper};
        // An infinite row_lower marks a case without a row; the row arrays then stay empty to
        // match num_row_ 0.
        if (c.row_lower != kHgInf) {
            lp.num_row_ = 1;
            lp.row_lower_ = {c.row_lower};
            lp.row_upper_ = {c.row_upper};
        }
        lp.a_matrix_.num_col_ = 1;
        lp.a_matrix_.num_row_ = lp.num_row_;
        // One start per column plus the closing end, both 0, since the matrix has no nonzeros even
        // when a row exists.
        lp.a_matrix_.start_ = {0, 0};
        HgModelStatus model_status = HgModelStatus::kNotset;
        linh::HgInfo info;
        linh::HgSolution solution;
        linh::HgBasis basis;
        // Infeasible and unbounded are results, not failures, so kOk is expected for them too. The
        // assertion is fatal because the checks below index vectors that the solve has to fill.
        ASSERT_EQ(linh::solveUnconstrainedLp(options, lp, model_status, info, solution, basis), linh::HgStatus::kOk);
        EXPECT_EQ(model_status, c.model_status);
        EXPECT_EQ(solution.col_value[0], c.value);
        // Without matrix entries no row can contribute to the dual, so it equals the cost. Its
        // sign is not flipped when maximising.
        EXPECT_EQ(solution.col_dual[0], c.cost);
        EXPECT_EQ(basis.col_status[0], c.status);
        EXPECT_EQ(info.num_dual_infeasibilities, c.num_dual_infeasibilities);
        EXPECT_DOUBLE_EQ(info.sum_dual_infeasibilities, c.sum_dual_infeasibilities);
        EXPECT_EQ(info.num_primal_infeasibilities, c.num_primal_infeasibilities);
        EXPECT_DOUBLE_EQ(info.sum_primal_infeasibilities, c.sum_primal_infeasibilities);
        // The offset of 0.5 must be part of the objective: the column at its lower bound 2 with
        // cost 1 gives 2.5.
        EXPECT_DOUBLE_EQ(info.objective_function_value, 0.5 + c.value * c.cost);
        EXPECT_TRUE(solution.value_valid && solution.dual_valid && basis.valid);
    }
}

// It is the nonzero that matters here, not the row: the previous test has an LP with one empty row
// solved.
TEST(solve_unconstrained_lp, an_lp_with_constraints_is_refused) {
    linh::testing::linh_log_root root;
    linh::HgOptions options;
    linh::HgLp lp;
    lp.num_col_ = 1;
    lp.num_row_ = 1;
    lp.col_cost_ = {1};
    lp.col_lower_ = {0};
    lp.col_upper_ = {1};
    lp.row_lower_ = {0};
    lp.row_upper_ = {1};
    lp.a_matrix_.num_col_ = 1;
    lp.a_matrix_.num_row_ = 1;
    lp.a_matrix_.start_ = {0, 1};
    lp.a_matrix_.index_ = {0};
    lp.a_matrix_.value_ = {1.0};
    // Starts at a status the call must not leave behind, so the check for kNotset proves that a
    // refusal resets it.
    HgModelStatus model_status = HgModelStatus::kOptimal;
    linh::HgInfo info;
    linh::HgSolution solution;
    linh::HgBasis basis;
    EXPECT_EQ(linh::solveUnconstrainedLp(options, lp, model_status, info, solution, basis), linh::HgStatus::kError);
    EXPECT_EQ(model_status, HgModelStatus::kNotset);
}

}  // namespace
