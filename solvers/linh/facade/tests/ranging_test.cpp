// Ranging of optimal simplex solves, checked against re-solves: every finite
// limit of a cost or of an active bound keeps the optimal basis just inside
// and changes it just outside, and its objective is the optimum at the limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "solvers/linh/facade/linh_solver.h"
#include "solvers/linh/facade/tests/solve_fixture.h"
#include "solvers/linh/util/tests/log_fixture.h"
#include "solvers/testing/linh_lp.h"

namespace linh {
namespace {

using testing::denseLp;
using testing::kInf;

// Solves small LPs, asks the solver for ranging and tests the reported limits by solving changed
// copies of the same LP from scratch. The parameterized fixture keeps the untouched LP, the solver
// that produced the ranging and a separate fresh solve whose basis is the reference for
// comparisons. Its tests walk over costs and active bounds and hand each limit to one shared
// check, which counts the finite limits it got through. The remaining tests cover an infinite
// limit, refusal without an optimum, and the text written to solution files. Ranging is requested
// only after a run, since it describes that run's optimal basis.
struct RangingLp {
    const char* name;
    std::function<HgLp()> make;
};

// Each LP has a unique, non-degenerate optimal basis.
const RangingLp kRangingLps[] = {
    // Both columns basic, both rows at their upper bounds.
    {"min_two_basic", [] { return testing::smallLp(); }},
    // x at its upper bound, y and z basic, both rows at their upper bounds.
    {"max_column_at_upper",
     [] {
         // The optimum is x = 4, y = 11/3, z = 1/3 with objective 19.5. The reduced cost of x is 3
         // - 0.5 - 0.5 = 2, which holds it at its upper bound when maximising.
         HgLp lp = denseLp({3, 2, 0.5}, {0, 0, 0}, {4, kInf, kInf}, {-kInf, -kInf}, {8, 15}, {{1, 1, 1}, {1, 3, 0}});
         lp.sense_ = ObjSense::kMaximize;
         return lp;
     }},
    // An equality row and a row at its lower bound; x at its upper bound.
    {"min_equality_row",
     [] {
         // The optimum is x = 3, y = 5, z = 2 with objective 29: x stops at its bound, the second
         // row then limits y to 5, and z fills the equality.
         return denseLp({2, 3, 4}, {0, 0, 0}, {3, kInf, kInf}, {10, -2}, {10, kInf}, {{1, 1, 1}, {1, -1, 0}});
     }},
    // w nonbasic at its lower bound of a minimisation.
    {"min_column_at_lower",
     [] {
         // The optimum is x = 1.5, y = 0.5, w = 0 with objective 2.5. The row duals are 1.5 and
         // -0.5, so w has reduced cost 3 - 1.5 = 1.5.
         return denseLp({1, 2, 3}, {0, 0, 0}, {kInf, kInf, kInf}, {2, -kInf}, {kInf, 1}, {{1, 1, 1}, {1, -1, 0}});
     }},
};

// Two solves match only if both are optimal, so a changed LP that becomes infeasible counts as a
// changed basis. The statuses also tell a lower bound from an upper one, not just basic from
// nonbasic.
bool sameBasis(const testing::FreshSolve& a, const testing::FreshSolve& b) {
    return a.optimal() && b.optimal() && a.col_status == b.col_status && a.row_status == b.row_status;
}

class linh_ranging : public ::testing::TestWithParam<RangingLp> {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so the tests may rely on an
    // optimal run and a valid ranging.
    void SetUp() override {
        lp = GetParam().make();
        solver.setOptionValue("output_flag", false);
        // The solver gets a copy because the tests still need the original LP to derive their
        // changed versions.
        HgLp copy = lp;
        ASSERT_EQ(solver.passModel(std::move(copy)), HgStatus::kOk);
        ASSERT_NE(solver.run(), HgStatus::kError);
        ASSERT_EQ(solver.getModelStatus(), HgModelStatus::kOptimal);
        // The reference basis comes from the same fresh solve routine as the changed LPs, so like
        // is compared with like.
        base = testing::solveFresh(lp);
        ASSERT_TRUE(base.optimal());
        ASSERT_EQ(solver.getRanging(ranging), HgStatus::kOk);
        ASSERT_TRUE(ranging.valid);
    }

    // Checks one finite limit `value` of a quantity at `current`: set by
    // `apply`, inside keeps the basis, outside changes it, and the optimum at
    // the limit is the reported objective.
    void checkLimit(const std::string& what, double current, double value, double objective,
                    const std::function<void(HgLp&, double)>& apply) {
        SCOPED_TRACE(what + " limit " + std::to_string(value));
        // An infinite limit has no outside to probe; it returns here without being counted.
        if (!std::isfinite(value)) return;
        // The step grows with the limit but never drops below 1e-4, so a limit at or near 0 still
        // gets distinct points on both sides.
        const double step = 1e-4 * std::max(1.0, std::fabs(value));
        // This points from the current value towards the limit. For a cost of 3 with limit 1.5 it
        // is -1 and the step is 0.00015, so the inside point is 1.50015 and the outside point
        // 1.49985.
        const double toward = value > current ? 1.0 : -1.0;
        HgLp inside = lp, outside = lp, at_limit = lp;
        apply(inside, value - toward * step);
        apply(outside, value + toward * step);
        apply(at_limit, value);
        EXPECT_TRUE(sameBasis(base, testing::solveFresh(inside))) << "just inside keeps the basis";
        // An outside LP without an optimum satisfies this too, as when moving a bound leaves no
        // feasible point.
        EXPECT_FALSE(sameBasis(base, testing::solveFresh(outside))) << "just outside changes the basis";
        const testing::FreshSolve limit = testing::solveFresh(at_limit);
        // A failure here leaves only this check, so the caller goes on to its other limits.
        ASSERT_TRUE(limit.optimal());
        // At the limit itself several bases can be optimal, so only the objective is compared,
        // relative to its size once that exceeds 1.
        EXPECT_NEAR(limit.objective, objective, 1e-7 * std::max(1.0, std::fabs(objective)));
        checked++;
    }

    HgLp lp;
    linh_solver solver;
    testing::FreshSolve base;
    HgRanging ranging;
    // Tests require this to be positive at the end; otherwise a ranging with nothing but infinite
    // limits would pass without a single re-solve.
    int checked = 0;
};

TEST_P(linh_ranging, every_finite_cost_limit_is_where_the_basis_changes) {
    for (int col = 0; col < lp.num_col_; col++) {
        const auto j = static_cast<std::size_t>(col);
        auto set_cost = [col](HgLp& changed, double cost) { changed.col_cost_[static_cast<std::size_t>(col)] = cost; };
        const double cost = lp.col_cost_[j];
        // The current cost must lie between its two limits. Infinite limits are covered here as
        // well, although checkLimit skips them.
        EXPECT_LE(ranging.cost_down.value[j], cost);
        EXPECT_GE(ranging.cost_up.value[j], cost);
        checkLimit("cost up of column " + std::to_string(col), cost, ranging.cost_up.value[j],
                   ranging.cost_up.objective[j], set_cost);
        checkLimit("cost down of column " + std::to_string(col), cost, ranging.cost_down.value[j],
                   ranging.cost_down.objective[j], set_cost);
    }
    EXPECT_GT(checked, 0);
}

// The active bound of a nonbasic column or row moves with the limit (both
// bounds of an equality row).
TEST_P(linh_ranging, every_finite_bound_limit_of_a_nonbasic_entry_is_where_the_basis_changes) {
    const HgBasis& basis = solver.getBasis();
    for (int col = 0; col < lp.num_col_; col++) {
        const auto j = static_cast<std::size_t>(col);
        const HgBasisStatus status = basis.col_status[j];
        // A basic column does not rest on a bound, so it has no active bound to move.
        if (status == HgBasisStatus::kBasic) continue;
        const bool at_lower = status == HgBasisStatus::kLower;
        const double current = at_lower ? lp.col_lower_[j] : lp.col_upper_[j];
        auto set_bound = [j, at_lower](HgLp& changed, double bound) {
            (at_lower ? changed.col_lower_ : changed.col_upper_)[j] = bound;
        };
        // In the LP with x at its upper bound 4, z = 3 - 2x/3 reaches 0 at x = 4.5. Up to there
        // the objective rises by 2 per unit, from 19.5 to 20.5.
        checkLimit("bound up of column " + std::to_string(col), current, ranging.col_bound_up.value[j],
                   ranging.col_bound_up.objective[j], set_bound);
        checkLimit("bound down of column " + std::to_string(col), current, ranging.col_bound_down.value[j],
                   ranging.col_bound_down.objective[j], set_bound);
    }
    for (int row = 0; row < lp.num_row_; row++) {
        const auto i = static_cast<std::size_t>(row);
        const HgBasisStatus status = basis.row_status[i];
        if (status == HgBasisStatus::kBasic) continue;
        const bool equality = lp.row_lower_[i] == lp.row_upper_[i];
        const bool at_lower = status == HgBasisStatus::kLower;
        const double current = at_lower ? lp.row_lower_[i] : lp.row_upper_[i];
        auto set_bound = [i, at_lower, equality](HgLp& changed, double bound) {
            // An equality must move both sides together: raising only the lower side would cross
            // the upper one, and lowering only it would leave the old upper side binding. With the
            // right-hand side 10 lowered to 8, z falls from 2 to 0 and the objective from 29 to
            // 21.
            if (equality || at_lower) changed.row_lower_[i] = bound;
            if (equality || !at_lower) changed.row_upper_[i] = bound;
        };
        checkLimit("bound up of row " + std::to_string(row), current, ranging.row_bound_up.value[i],
                   ranging.row_bound_up.objective[i], set_bound);
        checkLimit("bound down of row " + std::to_string(row), current, ranging.row_bound_down.value[i],
                   ranging.row_bound_down.objective[i], set_bound);
    }
    EXPECT_GT(checked, 0);
}

TEST_P(linh_ranging, the_record_is_sized_to_the_model_and_leaves_the_solution_alone) {
    const std::size_t num_col = static_cast<std::size_t>(lp.num_col_);
    const std::size_t num_row = static_cast<std::size_t>(lp.num_row_);
    // Cost records have entries for rows as well as columns, whereas the bound records below cover
    // just one of the two.
    for (const HgRangingRecord* record : {&ranging.cost_up, &ranging.cost_down})
        EXPECT_EQ(record->value.size(), num_col + num_row);
    for (const HgRangingRecord* record : {&ranging.col_bound_up, &ranging.col_bound_down})
        EXPECT_EQ(record->entering.size(), num_col);
    for (const HgRangingRecord* record : {&ranging.row_bound_up, &ranging.row_bound_down})
        EXPECT_EQ(record->leaving.size(), num_row);
    // Ranging has already run in SetUp, so this compares the solver's basis after it with that of
    // an independent solve.
    EXPECT_EQ(solver.getBasis().col_status, base.col_status);
    EXPECT_EQ(solver.getModelStatus(), HgModelStatus::kOptimal);
    // A second computation gives the same record (the first one unscaled the
    // kernel's data only once).
    HgRanging again;
    ASSERT_EQ(solver.getRanging(again), HgStatus::kOk);
    // Exact comparison suits a repeated computation and also handles infinite limits, whose
    // difference would be NaN in a tolerance check.
    EXPECT_EQ(again.cost_up.value, ranging.cost_up.value);
    EXPECT_EQ(again.row_bound_down.value, ranging.row_bound_down.value);
}

INSTANTIATE_TEST_SUITE_P(tiny, linh_ranging, ::testing::ValuesIn(kRangingLps),
                         [](const ::testing::TestParamInfo<RangingLp>& param_info) { return param_info.param.name; });

TEST(linh_ranging_edges, a_nonbasic_column_at_its_lower_bound_has_no_upper_cost_limit) {
    linh_solver solver;
    solver.setOptionValue("output_flag", false);
    // The index selects the LP with w nonbasic at its lower bound, so this test depends on the
    // order of the table.
    ASSERT_EQ(solver.passModel(kRangingLps[3].make()), HgStatus::kOk);
    ASSERT_NE(solver.run(), HgStatus::kError);
    ASSERT_EQ(solver.getBasis().col_status[2], HgBasisStatus::kLower);
    HgRanging ranging;
    ASSERT_EQ(solver.getRanging(ranging), HgStatus::kOk);
    // Raising the cost of a minimised column at its lower bound only makes it less attractive, so
    // the basis never changes and no entering or leaving index exists.
    EXPECT_EQ(ranging.cost_up.value[2], kInf);
    EXPECT_EQ(ranging.cost_up.entering[2], -1);
    EXPECT_EQ(ranging.cost_up.leaving[2], -1);
    // Its cost minus its reduced cost (3 - 1.5), with itself entering.
    EXPECT_NEAR(ranging.cost_down.value[2], 1.5, 1e-9);
    // Below a cost of 1.5 the reduced cost of w turns negative, so w itself is what enters the
    // basis.
    EXPECT_EQ(ranging.cost_down.entering[2], 2);
}

TEST(linh_ranging_edges, without_an_optimal_solution_ranging_is_refused_and_left_cleared) {
    testing::linh_log_root root;
    linh_solver solver;
    // Output stays on here because the test reads the refusal message back from the log.
    solver.setOptionValue("output_flag", true);
    // x >= 2 and x <= 1.
    ASSERT_EQ(solver.passModel(denseLp({1}, {0}, {kInf}, {2, -kInf}, {kInf, 1}, {{1}, {1}})), HgStatus::kOk);
    solver.run();
    ASSERT_EQ(solver.getModelStatus(), HgModelStatus::kInfeasible);
    HgRanging ranging;
    // The record is filled with stale data first, so the checks below show that a refused call
    // clears it rather than leaving it untouched.
    ranging.valid = true;
    ranging.cost_up.value = {1, 2};
    EXPECT_EQ(solver.getRanging(ranging), HgStatus::kError);
    EXPECT_FALSE(ranging.valid);
    EXPECT_TRUE(ranging.cost_up.value.empty());
    EXPECT_EQ(root.log().lines_with("Cannot get ranging without an optimal solution").size(), 1u);
}

// A file that cannot be opened yields an empty string, not an error.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(linh_ranging_edges, solution_files_carry_the_ranging_section_when_asked) {
    // The process id in the name keeps test processes running at the same time out of each other's
    // files.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("linh_ranging_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    struct Case {
        int style;
        const char* ranging;
        bool has_section;
        bool has_basis;
    };
    // The section needs both the option and a style that supports it: style 4 omits it even when
    // asked, and style 1 omits it when the option is false.
    for (const Case& c : {Case{1, "true", true, false}, Case{0, "true", true, true}, Case{4, "true", false, false},
                          Case{1, "false", false, false}}) {
        SCOPED_TRACE(std::to_string(c.style) + " " + c.ranging);
        linh_solver solver;
        solver.setOptionValue("output_flag", false);
        ASSERT_EQ(solver.passModel(testing::smallLp()), HgStatus::kOk);
        ASSERT_NE(solver.run(), HgStatus::kError);
        // The option is set after the run, so it is the writing step that has to pick it up.
        solver.setOptionValue("ranging", c.ranging);
        const std::filesystem::path file = dir / "solution.sol";
        EXPECT_NE(solver.writeSolution(file.string(), c.style), HgStatus::kError);
        const std::string text = readFile(file);
        // The text ends inside the objective line, so further digits after -2.8 are accepted.
        EXPECT_EQ(text.find("# Ranging\nValid\nObjective -2.8") != std::string::npos, c.has_section);
        EXPECT_EQ(text.find("# Basis") != std::string::npos, c.has_basis);
        if (c.has_section) {
            EXPECT_NE(text.find(c.style == 1 ? "Cost ranging" : "# Cost ranging"), std::string::npos);
        }
    }
    std::filesystem::remove_all(dir);
}

TEST(linh_ranging_edges, an_invalid_record_is_written_as_none) {
    HgRanging ranging;
    char* buffer = nullptr;
    std::size_t size = 0;
    // The stream allocates the buffer itself and updates the pointer and size only on a flush or
    // close, so both are read after fclose, and the caller must free the buffer.
    FILE* file = open_memstream(&buffer, &size);
    ASSERT_NE(file, nullptr);
    HgLogOptions log_options;
    writeRangingFile(file, log_options, testing::smallLp(), 0, HgBasis(), HgSolution(), ranging, 1);
    std::fclose(file);
    EXPECT_EQ(std::string(buffer, size), "None\n");
    std::free(buffer);
}

}  // namespace
}  // namespace linh
