// A user's partial assignment of a MIP's discrete columns: completed by a
// nested solve with those columns fixed, the model's bounds and integrality
// restored afterwards, and the outer solve still reaching the optimum.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "solvers/linh/facade/linh_solver.h"
#include "solvers/linh/mip/driver/HgMipSolver.h"
#include "solvers/linh/mip/tests/mip_fixture.h"
#include "solvers/linh/util/tests/log_fixture.h"

namespace linh::testing {
namespace {

// max x0 + 2 x1 + 1.5 y with x binary, y continuous in [0, 1.5] and
// x0 + x1 + y <= 2: 3.5 at (0, 1, 1) — a model with a continuous column.
TinyMip mixed() { return {{1, 2, 1.5}, {0, 0, 0}, {1, 1, 1.5}, {kInt, kInt, kCont}, {{1, 1, 1}}, {-kInf}, {2}, true}; }

// 20 binaries, max sum x_j under sum x_j <= 7.5: 7.
TinyMip twentyBinaries() {
    // The columns are interchangeable, so any seven at 1 are optimal. The side 7.5 keeps the LP
    // relaxation at 7.5, half a unit above the integer optimum 7.
    TinyMip m;
    m.cost.assign(20, 1.0);
    m.lower.assign(20, 0.0);
    m.upper.assign(20, 1.0);
    m.type.assign(20, kInt);
    m.rows = {std::vector<double>(20, 1.0)};
    m.rowLower = {-kInf};
    m.rowUpper = {7.5};
    m.maximise = true;
    return m;
}

// Each case runs one whole solve from a start that names only some columns, or names values that
// cannot all hold. In four of the five cases the fixed values agree with an optimal point (x0 = 1
// with 9 at (1, 1, 0), for example), so the objective alone would not show a fixing left behind;
// the comparison of bounds and integrality does. In the infeasible case (1, 1, 1) breaks the first
// row, 2 + 3 + 1 = 6 > 5, and the solve must still reach 9.
TEST(mip_start, a_partial_assignment_is_completed_and_the_model_restored) {
    const struct {
        const char* name;
        TinyMip model;
        std::vector<int> index;
        std::vector<double> value;
        const char* line;  // the log line the completion writes
        // The optimum of the model without the user's values imposed, in the model's own sense
        // (maximisation).
        double optimum;
    } cases[] = {
        {"one of three fixed: a sub-MIP",
         binaryKnapsack(),
         {0},
         {1},
         "Attempting to find feasible solution by solving MIP for user-supplied values of 1 / 3 discrete variables",
         9},
        {"every discrete column fixed, one continuous: an LP",
         mixed(),
         {0, 1},
         {0, 1},
         "Attempting to find feasible solution by solving LP for user-supplied values of discrete variables",
         3.5},
        {"every column discrete and the point infeasible: no solve",
         binaryKnapsack(),
         {0, 1, 2},
         {1, 1, 1},
         "User-supplied values of discrete variables cannot yield feasible solution",
         9},
        {"one of twenty fixed: an expensive completion",
         twentyBinaries(),
         {3},
         {1},
         "User-supplied values fix only 1 / 20 discrete variables, so attempt to complete a feasible solution may be "
         "expensive",
         7},
        {"a fractional value leaves its column unfixed",
         binaryKnapsack(),
         {0, 1},
         {1, 0.5},
         "Attempting to find feasible solution by solving MIP for user-supplied values of 1 / 3 discrete variables",
         9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new log for every case, so that the count below sees the lines of this solve alone.
        linh_log_root root;
        linh_solver solver({.mip = &mipSolverEntry()});
        // The case is told apart by a log line, so output has to be on.
        solver.setOptionValue("output_flag", true);
        solver.setOptionValue("time_limit", 60.0);
        // The solver gets a copy; this one stays untouched as the reference for the comparisons
        // after the run.
        const HgLp lp = tinyMip(c.model);
        ASSERT_NE(solver.passModel(HgLp(lp)), HgStatus::kError);
        // The start is sparse: index[k] takes value[k], and columns not listed have no value.
        ASSERT_EQ(solver.setSolution(static_cast<int>(c.index.size()), c.index.data(), c.value.data()), HgStatus::kOk);
        EXPECT_NE(solver.run(), HgStatus::kError);
        EXPECT_EQ(solver.getModelStatus(), HgModelStatus::kOptimal);
        EXPECT_NEAR(solver.getInfo().objective_function_value, c.optimum, 1e-9);
        EXPECT_EQ(root.log().count(c.line), 1u) << c.line;
        // The fixings of the completion are gone again.
        EXPECT_EQ(solver.getLp().col_lower_, lp.col_lower_);
        EXPECT_EQ(solver.getLp().col_upper_, lp.col_upper_);
        EXPECT_EQ(solver.getLp().integrality_, lp.integrality_);
    }
}

// The point (1, 0, 0) satisfies all three rows (2 <= 5, 4 <= 11, 3 <= 8) but is worth only 5, so
// the search still has to improve it to 9.
TEST(mip_start, a_feasible_complete_point_is_kept_without_a_nested_solve) {
    linh_log_root root;
    linh_solver solver({.mip = &mipSolverEntry()});
    solver.setOptionValue("output_flag", true);
    ASSERT_NE(solver.passModel(tinyMip(binaryKnapsack())), HgStatus::kError);
    const std::vector<int> index = {0, 1, 2};
    const std::vector<double> value = {1, 0, 0};
    ASSERT_EQ(solver.setSolution(3, index.data(), value.data()), HgStatus::kOk);
    EXPECT_NE(solver.run(), HgStatus::kError);
    EXPECT_EQ(solver.getModelStatus(), HgModelStatus::kOptimal);
    EXPECT_NEAR(solver.getInfo().objective_function_value, 9, 1e-9);
    // This prefix is shared by the MIP and the LP completion messages, so a count of zero rules
    // out both.
    EXPECT_EQ(root.log().count("Attempting to find feasible solution"), 0u);
    EXPECT_EQ(solver.getSubSolverCallTime().num_call[static_cast<std::size_t>(HgSubSolverKind::kSubMip)], 0);
}

}  // namespace
}  // namespace linh::testing
