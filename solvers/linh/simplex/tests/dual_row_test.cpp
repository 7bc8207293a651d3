// The dual ratio test with bound flipping on hand-made pivotal rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "solvers/linh/la/HgSparseMatrix.h"
#include "solvers/linh/simplex/HgSpxDualRow.h"
#include "solvers/testing/linh_lp.h"

namespace linh {
namespace {

using testing::kInf;

// Nonbasic variables of a small LP with the kernel arrays the row reads.
// Every variable is nonbasic; bounds give the moves and values.
struct RowFixture {
    int num_col;
    int num_row;
    HgSparseMatrix matrix;
    std::vector<int8_t> move, flag;
    std::vector<double> dual, value, lower, upper, range;
    std::vector<int> devex, permutation;
    int update_count = 0;
    double cost_scale = 1;
    double objective = 0;
    HgSpxDualRow row;

    RowFixture(int num_col_, int num_row_) : num_col(num_col_), num_row(num_row_) {
        const size_t n = static_cast<size_t>(num_col + num_row);
        matrix.num_col_ = num_col;
        matrix.num_row_ = num_row;
        matrix.start_.assign(static_cast<size_t>(num_col) + 1, 0);
        move.assign(n, 1);
        flag.assign(n, 1);
        dual.assign(n, 0);
        value.assign(n, 0);
        lower.assign(n, 0);
        upper.assign(n, kInf);
        range.assign(n, kInf);
        devex.assign(n, 0);
        permutation.resize(n);
        for (size_t j = 0; j < n; j++) permutation[j] = static_cast<int>(j);
    }

    // Column j's entries (rows, values).
    void column(size_t j, std::vector<int> rows, std::vector<double> values) {
        ASSERT_EQ(matrix.start_[j + 1], static_cast<int>(matrix.index_.size())) << "columns in order";
        matrix.index_.insert(matrix.index_.end(), rows.begin(), rows.end());
        matrix.value_.insert(matrix.value_.end(), values.begin(), values.end());
        for (size_t k = j + 1; k < matrix.start_.size(); k++) matrix.start_[k] = static_cast<int>(matrix.index_.size());
    }

    void box(size_t j, double lo, double up) {
        lower[j] = lo;
        upper[j] = up;
        range[j] = up - lo;
        move[j] = 1;
        value[j] = lo;
    }

    void setup() {
        HgSpxDualViews v;
        v.num_col = num_col;
        v.num_row = num_row;
        v.a_matrix = &matrix;
        v.nonbasic_move = &move;
        v.nonbasic_flag = &flag;
        v.work_dual = &dual;
        v.work_value = &value;
        v.work_lower = &lower;
        v.work_upper = &upper;
        v.work_range = &range;
        v.devex_index = &devex;
        v.variable_permutation = &permutation;
        v.update_count = &update_count;
        v.cost_scale = &cost_scale;
        v.updated_dual_objective_value = &objective;
        row.setup(v);
    }

    // Packs a pivotal row given densely over the structural columns and
    // selects its candidates.
    void price(const std::vector<double>& values, double leaving_delta) {
        HgVectorBase<double> vec;
        vec.setup(static_cast<int>(values.size()));
        vec.clear();
        for (size_t j = 0; j < values.size(); j++)
            if (values[j] != 0) {
                vec.index[static_cast<size_t>(vec.count++)] = static_cast<int>(j);
                vec.array[j] = values[j];
            }
        row.clear();
        row.leavingDelta = leaving_delta;
        row.chooseMakepack(&vec, 0);
        row.choosePossible();
    }

    std::vector<int> candidates() const {
        std::vector<int> out;
        for (size_t i = 0; i < static_cast<size_t>(row.workCount); i++) out.push_back(row.workData[i].first);
        return out;
    }
    std::vector<HgSpxDualRow::Candidate> flips() const {
        return {row.workData.data(), row.workData.data() + row.workCount};
    }
};

TEST(linh_dual_row, empty_row_has_no_candidates) {
    RowFixture f(3, 1);
    f.setup();
    f.price({0, 0, 0}, 1.0);
    EXPECT_EQ(f.row.workCount, 0);
    EXPECT_EQ(f.row.dualStep, kInf);
}

struct ToleranceCase {
    const char* name;
    int update_count;
    double tolerance;
};

class linh_dual_row_tolerance : public ::testing::TestWithParam<ToleranceCase> {};

TEST_P(linh_dual_row_tolerance, value_at_the_pivot_tolerance_is_no_candidate) {
    const ToleranceCase& c = GetParam();
    RowFixture f(2, 1);
    f.update_count = c.update_count;
    f.setup();
    f.price({c.tolerance, c.tolerance * 1.01}, 1.0);
    EXPECT_EQ(f.candidates(), std::vector<int>({1}));
}

INSTANTIATE_TEST_SUITE_P(cases, linh_dual_row_tolerance,
                         ::testing::Values(ToleranceCase{"fresh", 0, 1e-9}, ToleranceCase{"nine", 9, 1e-9},
                                           ToleranceCase{"ten", 10, 3e-8}, ToleranceCase{"nineteen", 19, 3e-8},
                                           ToleranceCase{"twenty", 20, 1e-6}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(linh_dual_row, direction_and_moves_decide_the_candidates) {
    // Variable 0 at its lower bound, 1 at its upper bound, 2 fixed or free.
    RowFixture f(3, 1);
    f.move = {1, -1, 0, 0};
    f.dual = {0.5, -0.25, 0, 0};
    f.setup();
    // Above the upper bound (direction +1): a positive entry at a lower
    // bound and a negative one at an upper bound are candidates.
    f.price({1, -2, 1}, 3.0);
    EXPECT_EQ(f.candidates(), std::vector<int>({0, 1}));
    EXPECT_DOUBLE_EQ(f.row.dualStep, (0.25 + 1e-7) / 2);
    // Below the lower bound the signs turn.
    f.price({-1, 2, 1}, -3.0);
    EXPECT_EQ(f.candidates(), std::vector<int>({0, 1}));
    f.price({1, -2, 1}, -3.0);
    EXPECT_TRUE(f.candidates().empty());
    EXPECT_EQ(f.row.dualStep, kInf);
}

struct FlipCase {
    const char* name;
    double leaving_delta;
    int entering;
    double dual_step;
    std::vector<HgSpxDualRow::Candidate> flips;
};

class linh_dual_row_flip : public ::testing::TestWithParam<FlipCase> {};

// Break points 0.1, 0.2 and 0.5; the first two variables are boxed with
// range 1, the third has no upper bound. Each unit of leaving infeasibility
// passes one more boxed variable, which then flips.
TEST_P(linh_dual_row_flip, infeasibility_decides_how_many_bounds_flip) {
    const FlipCase& c = GetParam();
    RowFixture f(3, 1);
    f.box(0, 0, 1);
    f.box(1, 0, 1);
    f.dual = {0.1, 0.2, 0.5, 0};
    f.setup();
    f.price({1, 1, 1}, c.leaving_delta);
    ASSERT_EQ(f.row.chooseFinal(), 0);
    EXPECT_EQ(f.row.enteringVariable, c.entering);
    EXPECT_DOUBLE_EQ(f.row.enteringAlpha, 1.0);
    EXPECT_DOUBLE_EQ(f.row.dualStep, c.dual_step);
    EXPECT_EQ(f.flips(), c.flips);
}

INSTANTIATE_TEST_SUITE_P(cases, linh_dual_row_flip,
                         ::testing::Values(FlipCase{"none", 0.5, 0, 0.1, {}}, FlipCase{"one", 1.5, 1, 0.2, {{0, 1.0}}},
                                           FlipCase{"two", 5.0, 2, 0.5, {{0, 1.0}, {1, 1.0}}},
                                           FlipCase{"zero_delta", 0.0, 0, 0.1, {}}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// Break points 0.1, 0.2 (boxed, range 1) and 0.5 (no upper bound): every
// group builder finds the same groups for each leaving infeasibility.
TEST(linh_dual_row, group_builders_agree) {
    struct Case {
        double leaving_delta;
        std::vector<int> groups;
    };
    for (const Case& c : {Case{0.5, {0, 1}}, Case{1.5, {0, 1, 2}}, Case{5.0, {0, 1, 2, 3}}}) {
        SCOPED_TRACE(c.leaving_delta);
        RowFixture f(3, 1);
        f.box(0, 0, 1);
        f.box(1, 0, 1);
        f.dual = {0.1, 0.2, 0.5, 0};
        f.setup();
        f.price({1, 1, 1}, c.leaving_delta);
        const std::vector<HgSpxDualRow::Candidate> candidates = f.flips();
        const int count = f.row.workCount;
        const double step = f.row.dualStep;
        ASSERT_TRUE(f.row.chooseFinalWorkGroupQuad());
        EXPECT_EQ(f.row.workGroup, c.groups);

        f.row.workCount = count;
        f.row.dualStep = step;
        std::copy(candidates.begin(), candidates.end(), f.row.workData.begin());
        ASSERT_TRUE(f.row.quadChooseFinalWorkGroupQuad());
        EXPECT_EQ(f.row.workGroup, c.groups);

        f.row.heapCount = count;
        f.row.heapInput = candidates;
        ASSERT_TRUE(f.row.chooseFinalWorkGroupHeap());
        EXPECT_EQ(f.row.heapGroup, c.groups);
        EXPECT_EQ(HgSpxDualRow::debugFindInWorkData(2, f.row.heapCount, f.row.heapData), c.groups.back() == 3 ? 2 : -1);
    }
}

TEST(linh_dual_row, heap_builder_without_break_points_fails) {
    RowFixture f(1, 1);
    f.dual = {2e18, 0};
    f.setup();
    f.row.heapCount = 1;
    f.row.heapInput = {{0, 1.0}};
    EXPECT_FALSE(f.row.chooseFinalWorkGroupHeap());
    EXPECT_EQ(f.row.heapGroup, std::vector<int>({0}));
    EXPECT_EQ(f.row.heapCount, 0);
}

TEST(linh_dual_row, small_pivot_in_the_last_group_gives_way_to_a_larger_one) {
    // Variable 1's break point (0.2) lies beyond variable 0's (0.1), but its
    // row entry is tiny: the pivot comes from the earlier group.
    RowFixture f(2, 1);
    f.box(0, 0, 1);
    f.dual = {0.1, 0.002, 0};
    f.setup();
    f.price({1, 0.01}, 5.0);
    ASSERT_EQ(f.row.chooseFinal(), 0);
    EXPECT_EQ(f.row.enteringVariable, 0);
    EXPECT_DOUBLE_EQ(f.row.dualStep, 0.1);
    EXPECT_TRUE(f.flips().empty());
}

TEST(linh_dual_row, equal_pivots_are_broken_by_the_permutation) {
    RowFixture f(3, 1);
    f.dual = {0.3, 0.3, 0.3, 0};
    f.permutation = {2, 1, 0, 3};
    f.setup();
    f.price({2, 2, 1}, 1.0);
    ASSERT_EQ(f.row.chooseFinal(), 0);
    EXPECT_EQ(f.row.enteringVariable, 1);
    f.permutation = {0, 1, 2, 3};
    f.price({2, 2, 1}, 1.0);
    ASSERT_EQ(f.row.chooseFinal(), 0);
    EXPECT_EQ(f.row.enteringVariable, 0);
}

TEST(linh_dual_row, entering_without_positive_slack_takes_no_step_and_flips_nothing) {
    RowFixture f(2, 1);
    f.box(0, 0, 1);
    f.dual = {-5e-8, 0.3, 0};
    f.setup();
    f.price({1, 0.05}, 5.0);
    ASSERT_EQ(f.row.chooseFinal(), 0);
    EXPECT_EQ(f.row.enteringVariable, 0);
    EXPECT_EQ(f.row.dualStep, 0.0);
    EXPECT_EQ(f.row.workCount, 0);
}

TEST(linh_dual_row, group_building_fails_without_a_finite_break_point) {
    RowFixture f(1, 1);
    f.setup();
    f.row.workCount = 1;
    f.row.workData[0] = {0, 1.0};
    f.row.dualStep = 1e18;
    f.row.leavingDelta = 1;
    EXPECT_FALSE(f.row.chooseFinalWorkGroupQuad());
    EXPECT_EQ(f.row.workGroup, std::vector<int>({0}));
    f.row.workCount = 1;
    f.row.workData[0] = {0, 1.0};
    f.dual[0] = 2e18;
    EXPECT_EQ(f.row.chooseFinal(), -1);
}

TEST(linh_dual_row, flips_move_the_bounds_and_collect_their_columns) {
    // Two boxed columns flip from lower to upper; the third enters.
    RowFixture f(3, 2);
    f.column(0, {0}, {2.0});
    f.column(1, {0, 1}, {1.0, -1.0});
    f.column(2, {1}, {1.0});
    f.box(0, 0, 1);
    f.box(1, -1, 2);
    f.dual = {0.1, 0.2, 0.5, 0, 0};
    f.cost_scale = 2;
    f.setup();
    f.price({1, 1, 1}, 10.0);
    ASSERT_EQ(f.row.chooseFinal(), 0);
    ASSERT_EQ(f.row.enteringVariable, 2);
    HgVectorBase<double> column;
    column.setup(2);
    f.row.updateFlip(&column);
    EXPECT_EQ(f.move[0], -1);
    EXPECT_EQ(f.move[1], -1);
    EXPECT_EQ(f.value[0], 1.0);
    EXPECT_EQ(f.value[1], 2.0);
    // Column 0 times 1 plus column 1 times 3.
    EXPECT_DOUBLE_EQ(column.array[0], 2.0 + 3.0);
    EXPECT_DOUBLE_EQ(column.array[1], -3.0);
    EXPECT_EQ(column.count, 2);
    EXPECT_DOUBLE_EQ(f.objective, 2 * (0.1 * 1 + 0.2 * 3));

    // With nothing to flip the column is cleared and the objective kept.
    f.row.workCount = 0;
    f.row.updateFlip(&column);
    EXPECT_EQ(column.count, 0);
    EXPECT_DOUBLE_EQ(f.objective, 2 * (0.1 * 1 + 0.2 * 3));
}

TEST(linh_dual_row, dual_update_moves_the_packed_duals_and_the_objective) {
    RowFixture f(3, 1);
    f.dual = {1, 2, 3, 0};
    f.value = {4, 0, 5, 0};
    f.flag = {1, 1, 0, 1};
    f.setup();
    f.price({1, 0, -2}, 1.0);
    f.row.updateDual(0.5);
    EXPECT_EQ(f.dual, std::vector<double>({0.5, 2, 4, 0}));
    // Only nonbasic variables (flag set) change the objective.
    EXPECT_DOUBLE_EQ(f.objective, -0.5 * 4);
}

TEST(linh_dual_row, free_variables_get_moves_only_while_a_row_is_priced) {
    // Columns 0 and 1 are free, column 2 is boxed; row 0's logical is free.
    RowFixture f(3, 2);
    f.column(0, {0, 1}, {1.0, 1.0});
    f.column(1, {0}, {1e-12});
    f.column(2, {1}, {1.0});
    for (size_t j : {size_t{0}, size_t{1}, size_t{3}}) {
        f.lower[j] = -kInf;
        f.upper[j] = kInf;
        f.move[j] = 0;
    }
    f.setup();
    f.row.createFreelist();
    EXPECT_EQ(f.row.freelist, std::set<int>({0, 1, 3}));

    HgVectorBase<double> row_ep;
    row_ep.setup(2);
    row_ep.array = {-1.0, 0.5};
    f.row.leavingDelta = 1;
    f.row.createFreemove(&row_ep);
    // Column 0: dot -0.5, so it may decrease; column 1's dot is below the
    // pivot tolerance; logical 3 (row 0) has dot -1.
    EXPECT_EQ(f.move[0], -1);
    EXPECT_EQ(f.move[1], 0);
    EXPECT_EQ(f.move[3], -1);
    f.row.leavingDelta = -1;
    f.row.createFreemove(&row_ep);
    EXPECT_EQ(f.move[0], 1);

    f.row.deleteFreemove();
    EXPECT_EQ(f.move[0], 0);
    EXPECT_EQ(f.move[3], 0);
    EXPECT_EQ(f.move[2], 1);
    f.row.deleteFreelist(1);
    f.row.deleteFreelist(2);
    EXPECT_EQ(f.row.freelist, std::set<int>({0, 3}));
}

TEST(linh_dual_row, devex_weight_sums_the_reference_framework) {
    RowFixture f(3, 1);
    f.devex = {1, 0, 1, 0};
    f.flag = {1, 1, 0, 1};
    f.setup();
    f.price({3, 5, 7}, 1.0);
    f.row.computeDevexWeight();
    // Variable 1 is outside the framework, variable 2 basic.
    EXPECT_DOUBLE_EQ(f.row.devexWeight, 9.0);
}

}  // namespace
}  // namespace linh
