// The interior point road of the LP dispatch: the LP in the solver's input
// form (row classes, slack columns, sense), the parameters taken from the
// options, and whole solves with their model status, solution and basis.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "solvers/linh/facade/HgSolveLpIpt.h"
#include "solvers/linh/lp/HgIptConvert.h"
#include "solvers/linh/facade/linh_solver.h"
#include "solvers/linh/lp/HgCallback.h"
#include "solvers/linh/lp/HgInfo.h"
#include "solvers/linh/util/HgOptions.h"
#include "solvers/linh/util/HgTimer.h"
#include "solvers/linh/util/tests/log_fixture.h"

namespace {

using linh::HgModelStatus;
using linh::kHgInf;

// Columns given as (row, value) lists.
linh::HgLp MakeLp(std::vector<double> cost, std::vector<double> col_lower, std::vector<double> col_upper,
                  std::vector<double> row_lower, std::vector<double> row_upper,
                  const std::vector<std::vector<std::pair<int, double>>>& columns) {
    linh::HgLp lp;
    lp.num_col_ = static_cast<int>(cost.size());
    lp.num_row_ = static_cast<int>(row_lower.size());
    lp.col_cost_ = std::move(cost);
    lp.col_lower_ = std::move(col_lower);
    lp.col_upper_ = std::move(col_upper);
    lp.row_lower_ = std::move(row_lower);
    lp.row_upper_ = std::move(row_upper);
    lp.a_matrix_.num_col_ = lp.num_col_;
    lp.a_matrix_.num_row_ = lp.num_row_;
    // start_ begins with 0 and gains the running entry count after each column, so it ends with
    // num_col_ + 1 values. Entries of column j lie in [start_[j], start_[j + 1]).
    lp.a_matrix_.start_ = {0};
    for (const auto& column : columns) {
        for (const auto& [row, value] : column) {
            lp.a_matrix_.index_.push_back(row);
            lp.a_matrix_.value_.push_back(value);
        }
        // The end is pushed even for a column with an empty list, which gives two equal starts.
        // Skipping it would shift each later column by one.
        lp.a_matrix_.start_.push_back(static_cast<int>(lp.a_matrix_.index_.size()));
    }
    return lp;
}

// Owns the output arrays of one fillInIptData call. The members exist, with zero counts and empty
// vectors, before the constructor body passes them by reference, so a test can hold the finished
// result as a const object.
struct IptData {
    int num_col = 0, num_row = 0;
    double offset = 0;
    std::vector<double> obj, col_lb, col_ub, Ax, rhs;
    std::vector<int> Ap, Ai;
    std::vector<char> type;
    explicit IptData(const linh::HgLp& lp) {
        linh::fillInIptData(lp, num_col, num_row, offset, obj, col_lb, col_ub, Ap, Ai, Ax, rhs, type);
    }
};

// The entries in the free row are dropped along with it, and the later rows move up by one:
// original rows 1, 2, 3 and 4 become 0, 1, 2 and 3. The expected indexes below are in this new
// numbering.
TEST(fill_in_ipt_data, free_rows_are_left_out_and_ranged_rows_get_a_slack_in_their_kept_position) {
    // rows: 0 free, 1 ranged [1, 3], 2 equation 2, 3 lower only >= 0, 4 upper only <= 5
    linh::HgLp lp =
        MakeLp({1.0, -2.0}, {0, 0}, {10, kHgInf}, {-kHgInf, 1.0, 2.0, 0.0, -kHgInf}, {kHgInf, 3.0, 2.0, kHgInf, 5.0},
               {{{0, 1.0}, {1, 1.0}, {2, 1.0}}, {{0, 4.0}, {3, 1.0}, {4, 2.0}}});
    lp.sense_ = linh::ObjSense::kMaximize;
    lp.offset_ = 7.0;
    const IptData d(lp);
    EXPECT_EQ(d.num_row, 4);
    EXPECT_EQ(d.num_col, 3);
    // The ranged row 1 <= r <= 3 is written as r - s = 0 with the slack s in [1, 3]. That is why
    // its right side is 0 and its type is '='; the one-sided rows keep their finite bound as right
    // side.
    EXPECT_EQ(d.rhs, (std::vector<double>{0.0, 2.0, 0.0, 5.0}));
    EXPECT_EQ(d.type, (std::vector<char>{'=', '=', '>', '<'}));
    // Each structural column had one entry in the free row, so both shrink from 3 entries to 2.
    // The slack adds a single entry, which gives the starts 0, 2, 4, 5.
    EXPECT_EQ(d.Ap, (std::vector<int>{0, 2, 4, 5}));
    EXPECT_EQ(d.Ai, (std::vector<int>{0, 1, 2, 3, 0}));
    // The last value, -1, is the slack's coefficient. It belongs to index 0 at the end of Ai, the
    // new position of the ranged row.
    EXPECT_EQ(d.Ax, (std::vector<double>{1.0, 1.0, 1.0, 2.0, -1.0}));
    EXPECT_EQ(d.col_lb, (std::vector<double>{0, 0, 1.0}));
    EXPECT_EQ(d.col_ub, (std::vector<double>{10, kHgInf, 3.0}));
    // maximisation: costs and offset change sign, the slack costs nothing
    EXPECT_EQ(d.obj, (std::vector<double>{-1.0, 2.0, 0.0}));
    EXPECT_EQ(d.offset, -7.0);
}

// The crossed bounds 3 and 1 are finite and differ, so the conversion takes the row as ranged and
// hands both bounds to the slack unchanged. The contradiction is reported later, by LoadModel, as
// slack bounds that cross.
TEST(fill_in_ipt_data, a_row_with_lower_above_upper_is_ranged_and_refused_as_an_invalid_vector) {
    // row 0 has lower 3 above upper 1; row 1 is an ordinary equation after it
    const linh::HgLp lp = MakeLp({1.0}, {0}, {kHgInf}, {3.0, 1.0}, {1.0, 1.0}, {{{0, 1.0}, {1, 1.0}}});
    const IptData d(lp);
    ASSERT_EQ(d.num_row, 2);
    // Fatal on purpose: the slack is column 1, and the reads of col_lb[1] and col_ub[1] below need
    // it to exist.
    ASSERT_EQ(d.num_col, 2);
    EXPECT_EQ(d.rhs.size(), 2u);
    EXPECT_EQ(d.type, (std::vector<char>{'=', '='}));
    EXPECT_EQ(d.Ai.back(), 0);  // the slack sits in row 0's kept position
    EXPECT_EQ(d.col_lb[1], 3.0);
    EXPECT_EQ(d.col_ub[1], 1.0);
    linh::ipt::LpSolver solver;
    EXPECT_EQ(solver.LoadModel(d.num_col, d.offset, d.obj.data(), d.col_lb.data(), d.col_ub.data(), d.num_row,
                               d.Ap.data(), d.Ai.data(), d.Ax.data(), d.rhs.data(), d.type.data()),
              linh::ipt::IPT_ERROR_invalid_vector);
}

TEST(ipt_parameters, come_from_the_options) {
    linh::HgOptions options;
    options.kkt_tolerance = 1e-7;
    options.primal_feasibility_tolerance = 1e-7;
    options.dual_feasibility_tolerance = 1e-8;
    options.ipm_optimality_tolerance = 1e-9;
    options.start_crossover_tolerance = 1e-9;
    options.run_crossover = "true";
    options.ipm_iteration_limit = 100;
    // With kkt_tolerance at 1e-7 the separate tolerances count, and feasibility is the smaller of
    // 1e-7 (primal) and 1e-8 (dual). A kkt_tolerance of 1e-6 replaces them: feasibility becomes
    // 1e-6 and the other two a tenth of it, 1e-7. With crossover off, the start tolerance is
    // passed as -1. The dualize strategies 2, 1, -1 and 3 turn into -1, 1, 0 and -2.
    const struct {
        const char* name;
        double kkt_tolerance;
        const char* run_crossover;
        int dualize_strategy;
        double feasibility, optimality, start_crossover;
        int run_crossover_param;
        int dualize;
    } cases[] = {
        {"defaults", 1e-7, "true", 2, 1e-8, 1e-9, 1e-9, 1, -1},
        {"own kkt tolerance", 1e-6, "true", 1, 1e-6, 1e-7, 1e-7, 1, 1},
        {"crossover off", 1e-7, "false", -1, 1e-8, 1e-9, -1, 0, 0},
        {"crossover auto", 1e-7, "auto", 3, 1e-8, 1e-9, 1e-9, -1, -2},
    };
    // The same options object serves every case, so each field that varies between the cases has
    // to be set anew in each pass.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        options.kkt_tolerance = c.kkt_tolerance;
        options.run_crossover = c.run_crossover;
        options.ipt_dualize_strategy = c.dualize_strategy;
        linh::HgInfo info;
        // The limit covers the whole record, not a single call: with 30 iterations already
        // counted, a limit of 100 leaves 70.
        info.ipm_iteration_count = 30;
        const linh::ipt::Parameters p = linh::iptParametersFromOptions(options, info);
        EXPECT_DOUBLE_EQ(p.ipm_feasibility_tolerance, c.feasibility);
        EXPECT_DOUBLE_EQ(p.ipm_optimality_tolerance, c.optimality);
        EXPECT_DOUBLE_EQ(p.start_crossover_tolerance, c.start_crossover);
        EXPECT_EQ(p.run_crossover, c.run_crossover_param);
        EXPECT_EQ(p.dualize, c.dualize);
        EXPECT_EQ(p.ipm_iteration_limit, 70);
        EXPECT_TRUE(p.linh_logging);
    }
    // an invalidated record (-1 iterations) leaves the whole limit
    linh::HgInfo invalid;
    invalid.invalidate();
    // The largest int makes the edge case visible: subtracting the count of -1 from it would
    // overflow, so a negative count has to be taken as no iterations.
    options.ipm_iteration_limit = std::numeric_limits<int>::max();
    EXPECT_EQ(linh::iptParametersFromOptions(options, invalid).ipm_iteration_limit, std::numeric_limits<int>::max());
}

// One outcome of solveLpIpt. basis_valid is separate from model_status because an interior point
// solution can be optimal without any basis when crossover does not run.
struct solve_case {
    const char* name;
    const char* run_crossover;
    double time_limit;
    HgModelStatus model_status;
    linh::HgStatus status;
    bool basis_valid;
};

TEST(solve_lp_ipt, model_status_solution_and_basis_follow_the_outcome) {
    linh::testing::linh_log_root root;
    // max x + y s.t. 2x + y <= 4, y <= 1, a free row and a ranged row
    // 0 <= x - y <= 10: optimum 2.5 at (1.5, 1)
    linh::HgLp lp =
        MakeLp({1.0, 1.0}, {0, 0}, {kHgInf, kHgInf}, {-kHgInf, -kHgInf, -kHgInf, 0.0}, {4.0, 1.0, kHgInf, 10.0},
               {{{0, 2.0}, {2, 1.0}, {3, 1.0}}, {{0, 1.0}, {1, 1.0}, {2, 1.0}, {3, -1.0}}});
    lp.sense_ = linh::ObjSense::kMaximize;
    const solve_case cases[] = {
        {"crossover", "true", kHgInf, HgModelStatus::kOptimal, linh::HgStatus::kOk, true},
        {"interior point kept", "false", kHgInf, HgModelStatus::kOptimal, linh::HgStatus::kOk, false},
        {"time limit", "true", 0.0, HgModelStatus::kTimeLimit, linh::HgStatus::kWarning, false},
    };
    // Basis, solution, info and timer are made anew for each case, so a valid basis left by the
    // crossover case cannot reach the cases that expect none.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        linh::HgOptions options;
        options.log_options = root.options;
        options.run_crossover = c.run_crossover;
        // A limit of 0 is used up at once, so the solve stops with a warning and kTimeLimit. The
        // other cases have no limit.
        options.time_limit = c.time_limit;
        options.kkt_tolerance = 1e-7;
        options.primal_feasibility_tolerance = 1e-7;
        options.dual_feasibility_tolerance = 1e-7;
        options.ipm_optimality_tolerance = 1e-8;
        options.start_crossover_tolerance = 1e-8;
        options.ipm_iteration_limit = std::numeric_limits<int>::max();
        options.ipt_dualize_strategy = 2;
        linh::HgTimer timer;
        linh::HgBasis basis;
        linh::HgSolution solution;
        HgModelStatus model_status = HgModelStatus::kNotset;
        linh::HgInfo info;
        linh::HgCallback callback;
        EXPECT_EQ(linh::solveLpIpt(options, timer, lp, basis, solution, model_status, info, callback), c.status);
        EXPECT_EQ(model_status, c.model_status);
        EXPECT_EQ(basis.valid, c.basis_valid);
        // The time limit case promises no point, so the checks on values and iteration counts
        // apply to the optimal cases alone.
        if (c.model_status != HgModelStatus::kOptimal) continue;
        ASSERT_EQ(solution.col_value.size(), 2u);
        EXPECT_NEAR(solution.col_value[0] + solution.col_value[1], 2.5, 1e-6);
        // The solver's input form lacks the free row 2 and has a slack column, yet the solution
        // comes back in the model's own shape: 2 columns and 4 rows, with the ranged row at index
        // 3 again.
        ASSERT_EQ(solution.row_value.size(), 4u);
        EXPECT_NEAR(solution.row_value[3], solution.col_value[0] - solution.col_value[1], 1e-6);
        EXPECT_GT(info.ipm_iteration_count, 0);
        EXPECT_EQ(info.crossover_iteration_count >= 0, true);
    }
}

// The crossover basis is optimal for the simplex: solving again from it
// takes no simplex iteration and gives the same objective.
TEST(solve_lp_ipt, the_crossover_basis_needs_no_simplex_iteration) {
    linh::testing::linh_log_root root;
    // min 2x + 3y + z s.t. x + y + z >= 2, x - y <= 1, y + 2z >= 1, x, y, z in [0, 5]
    linh::HgLp lp = MakeLp({2.0, 3.0, 1.0}, {0, 0, 0}, {5, 5, 5}, {2.0, -kHgInf, 1.0}, {kHgInf, 1.0, kHgInf},
                           {{{0, 1.0}, {1, 1.0}}, {{0, 1.0}, {1, -1.0}, {2, 1.0}}, {{0, 1.0}, {2, 2.0}}});
    linh::linh_solver solver;
    ASSERT_EQ(solver.setOptionValue("output_flag", false), linh::HgStatus::kOk);
    ASSERT_EQ(solver.setOptionValue("solver", "ipm"), linh::HgStatus::kOk);
    ASSERT_EQ(solver.passModel(std::move(lp)), linh::HgStatus::kOk);
    ASSERT_EQ(solver.run(), linh::HgStatus::kOk);
    ASSERT_EQ(solver.getModelStatus(), HgModelStatus::kOptimal);
    ASSERT_TRUE(solver.getBasis().valid);
    // Shows that the interior point solver really ran. The status and the objective alone would
    // look the same if the simplex had solved the LP.
    EXPECT_EQ(solver.getSubSolverCallTime().num_call[static_cast<std::size_t>(linh::HgSubSolverKind::kIpm)], 1);
    const std::vector<double>& x = solver.getSolution().col_value;
    ASSERT_EQ(x.size(), 3u);
    // The costs are written out because lp has been moved into the solver. The optimum is z = 2
    // with x = y = 0: the first row holds at equality and the cost is 2.
    const double ipm_objective = 2.0 * x[0] + 3.0 * x[1] + x[2];
    EXPECT_NEAR(ipm_objective, 2.0, 1e-9);
    // the simplex counts on from the count it finds in the record
    const int iterations_before = solver.getInfo().simplex_iteration_count;

    // The model is not passed again, so the basis found by crossover is still in the solver when
    // the simplex starts.
    ASSERT_EQ(solver.setOptionValue("solver", "simplex"), linh::HgStatus::kOk);
    ASSERT_EQ(solver.run(), linh::HgStatus::kOk);
    EXPECT_EQ(solver.getModelStatus(), HgModelStatus::kOptimal);
    EXPECT_EQ(solver.getInfo().simplex_iteration_count, iterations_before);
    // One call counted under kSimplexDualBasis confirms that the simplex did run and began from a
    // basis. An unchanged iteration count alone would not show that.
    EXPECT_EQ(
        solver.getSubSolverCallTime().num_call[static_cast<std::size_t>(linh::HgSubSolverKind::kSimplexDualBasis)], 1);
    EXPECT_NEAR(solver.getInfo().objective_function_value, ipm_objective, 1e-9);
}

}  // namespace
