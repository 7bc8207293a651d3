// The dual simplex's leaving-row choice: infeasibilities, the cut-off list,
// the dense fallback and the updates of basic values.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

#include "solvers/linh/simplex/HgSpxDualRHS.h"
#include "solvers/linh/util/HgRandom.h"

namespace linh {
namespace {

// Basic variables of m rows, all with bounds [0, 1] and value 0.5 (feasible).
struct RhsFixture {
    int m;
    std::vector<double> value, lower, upper, weight, scratch;
    bool squared = true;
    HgRandom random;
    HgSpxDualRHS rhs;

    explicit RhsFixture(int m_)
        : m(m_),
          value(static_cast<size_t>(m_), 0.5),
          lower(static_cast<size_t>(m_), 0),
          upper(static_cast<size_t>(m_), 1),
          weight(static_cast<size_t>(m_), 1),
          scratch(static_cast<size_t>(m_)) {}

    void setup() {
        HgSpxDualViews v;
        v.num_row = m;
        v.base_value = &value;
        v.base_lower = &lower;
        v.base_upper = &upper;
        v.dual_edge_weight = &weight;
        v.scattered_dual_edge_weight = &scratch;
        v.store_squared_primal_infeasibility = &squared;
        v.random = &random;
        rhs.setup(v);
    }
    // Row i lies above its upper bound by `by`.
    void above(int i, double by) { value[static_cast<size_t>(i)] = 1 + by; }
    void build(double density = 0) {
        rhs.createArrayOfPrimalInfeasibilities();
        rhs.createInfeasList(density);
    }
    int choose() {
        int row = -2;
        rhs.chooseNormal(&row);
        return row;
    }
};

TEST(linh_dual_rhs, infeasibility_is_measured_from_the_bound_beyond_the_tolerance) {
    RhsFixture f(4);
    f.value = {-0.5, 1 + 5e-8, 3, 0.5};
    f.setup();
    f.rhs.createArrayOfPrimalInfeasibilities();
    EXPECT_EQ(f.rhs.workInfeasibility, std::vector<double>({0.25, 0, 4, 0}));
    f.squared = false;
    f.rhs.createArrayOfPrimalInfeasibilities();
    EXPECT_EQ(f.rhs.workInfeasibility, std::vector<double>({0.5, 0, 2, 0}));
}

TEST(linh_dual_rhs, choice_weighs_infeasibility_against_the_edge_weight) {
    RhsFixture f(20);
    f.above(3, 2);   // merit 4 / 8
    f.above(7, 1);   // merit 1 / 1
    f.above(12, 3);  // merit 9 / 100
    f.weight[3] = 8;
    f.weight[12] = 100;
    f.setup();
    f.build();
    EXPECT_EQ(f.rhs.workCount, 3);
    EXPECT_EQ(f.rhs.workCutoff, 0);
    EXPECT_EQ(f.choose(), 7);
    f.squared = false;
    f.build();
    // Absolute measures: 2/8, 1, 3/100.
    EXPECT_EQ(f.choose(), 7);
    f.weight[7] = 5;
    EXPECT_EQ(f.choose(), 3);
}

TEST(linh_dual_rhs, no_infeasible_row_chooses_none) {
    RhsFixture f(5);
    f.setup();
    f.build();
    EXPECT_EQ(f.rhs.workCount, 0);
    EXPECT_EQ(f.choose(), -1);
}

TEST(linh_dual_rhs, many_infeasible_rows_make_the_choice_dense) {
    RhsFixture f(10);
    for (int i = 0; i < 3; i++) f.above(i, i + 1);
    f.setup();
    f.build();
    EXPECT_EQ(f.rhs.workCount, -10);
    EXPECT_EQ(f.choose(), 2);
    // A dense choice ignores list updates.
    HgVectorBase<double> column;
    column.setup(10);
    column.index[static_cast<size_t>(column.count++)] = 9;
    f.rhs.updateInfeasList(&column);
    EXPECT_EQ(f.rhs.workCount, -10);
}

// 1500 infeasible rows of 100000 with merits 1..1500.
RhsFixture& manyRows(RhsFixture& f) {
    for (int k = 0; k < 1500; k++) f.above(50 * k, std::sqrt(k + 1.0));
    f.setup();
    return f;
}

TEST(linh_dual_rhs, sparse_iterations_keep_only_the_best_rows_listed) {
    RhsFixture f(100000);
    manyRows(f);
    // Dense FTRANs keep every infeasible row.
    f.build(0.05);
    EXPECT_EQ(f.rhs.workCount, 1500);
    EXPECT_EQ(f.rhs.workCutoff, 0);
    // Sparse ones keep the 500 of largest merit (above the 501st).
    f.build(0.01);
    EXPECT_EQ(f.rhs.workCount, 500);
    EXPECT_NEAR(f.rhs.workCutoff, 1000 * 1.00001, 1e-6);
    for (size_t k = 0; k < 500; k++) EXPECT_GE(f.rhs.workIndex[k], 50 * 1000);
    EXPECT_EQ(f.choose(), 50 * 1499);
}

TEST(linh_dual_rhs, decayed_list_is_rebuilt_before_choosing) {
    RhsFixture f(100000);
    manyRows(f);
    f.build(0.01);
    // The listed rows become feasible: no listed row qualifies under the
    // cut-off, so the list is rebuilt (all 1000 rows left) before choosing.
    for (int k = 1000; k < 1500; k++) f.rhs.updatePivots(50 * k, 0.5);
    EXPECT_EQ(f.choose(), 50 * 999);
    EXPECT_EQ(f.rhs.workCount, 1000);
    EXPECT_EQ(f.rhs.workCutoff, 0);
}

TEST(linh_dual_rhs, list_decayed_below_its_cutoff_is_rebuilt_before_choosing) {
    RhsFixture f(100000);
    manyRows(f);
    f.build(0.01);
    // The listed rows keep 98% of the cut-off merit: still infeasible, but
    // row 50 * 999 (merit 1000, unlisted) is now the best.
    const double merit = 0.98 * f.rhs.workCutoff;
    for (int k = 1000; k < 1500; k++) f.rhs.updatePivots(50 * k, 1 + std::sqrt(merit));
    EXPECT_EQ(f.choose(), 50 * 999);
}

TEST(linh_dual_rhs, list_gains_rows_that_became_infeasible) {
    RhsFixture f(100000);
    manyRows(f);
    f.build(0.01);
    HgVectorBase<double> column;
    column.setup(f.m);
    // Row 1 becomes infeasible with the largest merit, row 2 with a merit
    // below the cut-off; row 3 stays feasible.
    for (int i : {1, 2, 3}) column.index[static_cast<size_t>(column.count++)] = i;
    column.array[1] = -100;
    column.array[2] = -10;
    column.array[3] = 0.1;
    ASSERT_TRUE(f.rhs.updatePrimal(&column, 1.0));
    EXPECT_DOUBLE_EQ(f.value[1], 100.5);
    f.rhs.updateInfeasList(&column);
    EXPECT_EQ(f.rhs.workCount, 501);
    EXPECT_EQ(f.rhs.workIndex[500], 1);
    EXPECT_EQ(f.choose(), 1);
}

TEST(linh_dual_rhs, excessive_basic_value_is_reported) {
    for (const int count : {1, 5}) {  // sparse and dense passes
        RhsFixture f(5);
        f.setup();
        f.build();
        HgVectorBase<double> column;
        column.setup(5);
        for (int i = 0; i < count; i++) {
            column.index[static_cast<size_t>(column.count++)] = i;
            column.array[static_cast<size_t>(i)] = 1;
        }
        column.array[0] = -1e26;
        EXPECT_FALSE(f.rhs.updatePrimal(&column, 1.0)) << count;
        EXPECT_GT(f.rhs.workInfeasibility[0], 0) << count;
    }
}

TEST(linh_dual_rhs, several_rows_come_best_first_with_ties_by_row) {
    RhsFixture f(30);
    f.squared = false;
    f.above(4, 1);
    f.above(9, 3);
    f.above(2, 1);
    f.above(20, 2);
    f.above(25, 0.5);
    f.setup();
    f.build();
    int rows[3];
    int count = 0;
    f.rhs.chooseMultiGlobal(rows, &count, 3);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(std::vector<int>(rows, rows + 3), std::vector<int>({9, 20, 2}));
    int more[8];
    f.rhs.chooseMultiGlobal(more, &count, 8);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(std::vector<int>(more, more + 8), std::vector<int>({9, 20, 2, 4, 25, -1, -1, -1}));
}

}  // namespace
}  // namespace linh
