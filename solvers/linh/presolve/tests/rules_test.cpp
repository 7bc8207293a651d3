// The reduction rules on the store directly, on the small cases where their
// decisions are easy to get wrong: which column an equation keeps, where an
// empty column goes, which singleton columns stuffing fixes, how parallel
// rows and columns meet, which slacks are removed, and the hash that finds
// parallel vectors.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "solvers/linh/presolve/tests/presolve_fixture.h"
#include "solvers/linh/util/HgHashHelpers.h"

namespace linh::presolve {
namespace {

using Reduction = HgPostsolveStack::ReductionType;
using testing::denseLp;
using testing::kInf;

class presolve_rules : public presolve_store {
protected:
    // Loads the LP with every rule allowed and rule logging off.
    void loadAll(HgLp model) {
        load(std::move(model));
        store->getAnalysis().setup(&lp, &options, inspect().deletedRowCount(), inspect().deletedColCount(), true);
    }
    std::vector<Reduction> records() const {
        std::vector<Reduction> types;
        for (const auto& entry : stack.getReductions()) types.push_back(entry.type);
        return types;
    }
    // Column values after undoing every record on a zero point of the
    // unreduced space.
    std::vector<double> postsolvedValues() {
        HgSolution solution;
        solution.value_valid = true;
        solution.col_value.assign(static_cast<std::size_t>(lp.num_col_), 0.0);
        solution.row_value.assign(static_cast<std::size_t>(lp.num_row_), 0.0);
        HgBasis basis;
        stack.undo(options, solution, basis);
        return solution.col_value;
    }
};

TEST_F(presolve_rules, an_empty_column_goes_to_its_bound_of_smaller_magnitude_or_zero) {
    const struct {
        const char* name;
        double cost, lower, upper;
        HgPresolve::Result result;
        double value;
    } cases[] = {
        {"lower is smaller", 0, -3, 10, HgPresolve::Result::kOk, -3},
        {"upper is smaller", 0, -10, 3, HgPresolve::Result::kOk, 3},
        {"a tie takes the lower", 0, -5, 5, HgPresolve::Result::kOk, -5},
        {"free at zero", 0, -kInf, kInf, HgPresolve::Result::kOk, 0},
        // However small, a cost towards an infinite bound makes a feasible
        // model unbounded.
        {"a tiny cost towards an infinite bound", 1e-9, -kInf, kInf, HgPresolve::Result::kDualInfeasible, 0},
        {"a tiny cost towards a finite bound", -1e-12, -kInf, 4, HgPresolve::Result::kOk, 4},
        {"a cost towards an infinite bound", 1, -kInf, kInf, HgPresolve::Result::kDualInfeasible, 0},
        {"a cost towards a finite bound", -2, 0, 7, HgPresolve::Result::kOk, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stack = HgPostsolveStack();
        loadAll(denseLp({1, c.cost}, {0, c.lower}, {5, c.upper}, {1}, {kInf}, {{1, 0}}));
        ASSERT_EQ(store->colPresolve(stack, 1), c.result);
        if (c.result != HgPresolve::Result::kOk) continue;
        EXPECT_TRUE(inspect().colDeleted()[1]);
        EXPECT_EQ(postsolvedValues()[1], c.value);
    }
}

TEST_F(presolve_rules, a_singleton_row_becomes_a_bound_of_its_column) {
    // 2x <= 4 with x in [0, 10], and x in a second row.
    loadAll(denseLp({-1, 1}, {0, 0}, {10, 10}, {-kInf, 1}, {4, kInf}, {{2, 0}, {1, 1}}));
    ASSERT_EQ(store->rowPresolve(stack, 0), HgPresolve::Result::kOk);
    EXPECT_TRUE(inspect().rowDeleted()[0]);
    EXPECT_EQ(lp.col_upper_[0], 2.0);
    EXPECT_EQ(lp.col_lower_[0], 0.0);
    EXPECT_EQ(records(), std::vector<Reduction>{Reduction::kSingletonRow});
}

TEST_F(presolve_rules, a_doubleton_equation_substitutes_the_column_with_the_larger_coefficient) {
    // 10x + y = 5, both columns in two more rows: x goes, y stays.
    loadAll(denseLp({1, 1}, {0, 0}, {1, 10}, {5, -kInf, -kInf}, {5, 8, 9}, {{10, 1}, {1, 1}, {1, 2}}));
    ASSERT_EQ(store->rowPresolve(stack, 0), HgPresolve::Result::kOk);
    EXPECT_TRUE(inspect().colDeleted()[0]);
    EXPECT_FALSE(inspect().colDeleted()[1]);
    ASSERT_FALSE(records().empty());
    EXPECT_EQ(records().front(), Reduction::kDoubletonEquation);
}

TEST_F(presolve_rules, stuffing_fixes_the_best_singleton_column_that_fits_whatever_the_others_do) {
    // x1 + x2 + y <= 10: x1 in [0, 4] with cost -3 and x2 in [0, 8] with
    // cost -1 are singletons, y in [0, 2] is in a second row.
    loadAll(
        denseLp({-3, -1, 0.5, 1}, {0, 0, 0, 0}, {4, 8, 2, 5}, {-kInf, 1}, {10, kInf}, {{1, 1, 1, 0}, {0, 0, 1, 1}}));
    ASSERT_EQ(store->singletonColStuffing(stack, 0), HgPresolve::Result::kOk);
    EXPECT_TRUE(inspect().colDeleted()[0]);
    EXPECT_FALSE(inspect().colDeleted()[1]);
    EXPECT_EQ(records(), std::vector<Reduction>{Reduction::kFixedCol});
    EXPECT_EQ(postsolvedValues()[0], 4.0);

    // With cost 0, x1 is no candidate and counts at 0, which leaves room for
    // all of x2.
    stack = HgPostsolveStack();
    loadAll(denseLp({0, -1, 0.5, 1}, {0, 0, 0, 0}, {4, 8, 2, 5}, {-kInf, 1}, {10, kInf}, {{1, 1, 1, 0}, {0, 0, 1, 1}}));
    ASSERT_EQ(store->singletonColStuffing(stack, 0), HgPresolve::Result::kOk);
    EXPECT_FALSE(inspect().colDeleted()[0]);
    EXPECT_TRUE(inspect().colDeleted()[1]);
    EXPECT_EQ(postsolvedValues()[1], 8.0);
}

TEST_F(presolve_rules, parallel_rows_keep_the_intersection_of_their_sides_or_prove_infeasibility) {
    // x + y <= 4 and -2x - 2y >= -6: the kept row becomes x + y <= 3.
    loadAll(denseLp({-1, -2, 1}, {0, 0, 0}, {10, 10, 1}, {-kInf, -6, 2}, {4, kInf, kInf},
                    {{1, 1, 0}, {-2, -2, 0}, {1, 3, 1}}));
    ASSERT_EQ(store->detectParallelRowsAndCols(stack), HgPresolve::Result::kOk);
    EXPECT_TRUE(inspect().rowDeleted()[1]);
    EXPECT_EQ(lp.row_upper_[0], 3.0);
    EXPECT_EQ(lp.row_lower_[0], -kInf);

    // x + y <= 1 and 2x + 2y >= 4 cannot both hold.
    stack = HgPostsolveStack();
    loadAll(
        denseLp({1, 1, 1}, {0, 0, 0}, {10, 10, 1}, {-kInf, 4, 2}, {1, kInf, kInf}, {{1, 1, 0}, {2, 2, 0}, {1, 3, 1}}));
    EXPECT_EQ(store->detectParallelRowsAndCols(stack), HgPresolve::Result::kPrimalInfeasible);
}

TEST_F(presolve_rules, identical_columns_of_equal_cost_merge_into_one_with_summed_bounds) {
    loadAll(denseLp({1, 1, 1}, {0, 1, 0}, {3, 4, 5}, {2, 1}, {kInf, kInf}, {{1, 1, 1}, {2, 2, -1}}));
    ASSERT_EQ(store->detectParallelRowsAndCols(stack), HgPresolve::Result::kOk);
    EXPECT_TRUE(inspect().colDeleted()[1]);
    EXPECT_FALSE(inspect().colDeleted()[0]);
    EXPECT_EQ(lp.col_lower_[0], 1.0);
    EXPECT_EQ(lp.col_upper_[0], 7.0);
    EXPECT_EQ(records(), std::vector<Reduction>{Reduction::kDuplicateColumn});
}

// Vectors whose entries all lie below the tie tolerance of the parallel scan
// (1e-9): each still has a largest entry of its own, and two of them are
// parallel only at their own ratio, judged in their own scale. A maximum of
// 0 once gave a ratio of 0/0 that passed every comparison: two columns of
// other ratios merged into one with bounds of NaN.
struct TinyParallelCase {
    const char* name;
    std::vector<std::vector<double>> rows;  // over columns x, y, z
    bool columnsMerge;                      // x and y
    bool rowDeleted;                        // the second row
};

class presolve_tiny_parallels : public presolve_rules, public ::testing::WithParamInterface<TinyParallelCase> {};

TEST_P(presolve_tiny_parallels, merge_only_vectors_parallel_in_their_own_scale) {
    const TinyParallelCase& c = GetParam();
    // Rows at least 2 and 1; x in [0, 3], y in [1, 4], z in [0, 5], costs 1.
    loadAll(denseLp({1, 1, 1}, {0, 1, 0}, {3, 4, 5}, {2, 1}, {kInf, kInf}, c.rows));
    ASSERT_EQ(store->detectParallelRowsAndCols(stack), HgPresolve::Result::kOk);
    const bool merged = inspect().colDeleted()[0] || inspect().colDeleted()[1];
    EXPECT_EQ(merged, c.columnsMerge);
    EXPECT_EQ(static_cast<bool>(inspect().rowDeleted()[1]), c.rowDeleted);
    for (std::size_t j = 0; j < 3; ++j) EXPECT_FALSE(std::isnan(lp.col_lower_[j]) || std::isnan(lp.col_upper_[j])) << j;
    for (std::size_t i = 0; i < 2; ++i) EXPECT_FALSE(std::isnan(lp.row_lower_[i]) || std::isnan(lp.row_upper_[i])) << i;
}

INSTANTIATE_TEST_SUITE_P(
    cases, presolve_tiny_parallels,
    ::testing::Values(
        TinyParallelCase{"columns_of_other_ratios", {{4e-10, 2e-10, 1}, {3e-10, 6e-10, -1}}, false, false},
        TinyParallelCase{"equal_columns", {{1e-10, 1e-10, 1}, {2e-10, 2e-10, -1}}, true, false},
        TinyParallelCase{"rows_of_other_ratios", {{4e-10, 2e-10, 3e-10}, {2e-10, 6e-10, 1e-10}}, false, false}),
    [](const ::testing::TestParamInfo<TinyParallelCase>& param) { return std::string(param.param.name); });

// Models whose rows and columns all differ in their first or last index
// take the step's short road; the others, whose spans coincide, the full
// comparison. Either way the step removes what it must and nothing else.
TEST_F(presolve_rules, the_parallel_step_by_the_spans_of_its_rows_and_columns) {
    const struct {
        const char* name;
        HgLp model;
        std::vector<int> deletedCols, deletedRows;
        std::vector<Reduction> records;
    } cases[] = {
        // x0 + x1 <= 4 and x0 >= 1 with x2 in no row: all spans differ, and
        // the step still removes the empty column and the singleton row.
        {"distinct spans",
         denseLp({1, 1, 1}, {0, 0, 0}, {10, 10, 10}, {-kInf, 1}, {4, kInf}, {{1, 1, 0}, {1, 0, 0}}),
         {2},
         {1},
         {Reduction::kFixedCol, Reduction::kSingletonRow}},
        // x1 and x2 are singleton columns of row 0 with one span: they merge
        // (and the row walk removes the singleton row 2 x0 >= 1).
        {"singleton columns of one row",
         denseLp({1, 1, 1}, {0, 0, 0}, {3, 4, 5}, {2, 1}, {kInf, kInf}, {{1, 1, 1}, {2, 0, 0}}),
         {2},
         {1},
         {Reduction::kDuplicateColumn, Reduction::kSingletonRow}},
        // Rows 0 and 1 share their span but not their columns: kept.
        {"one span, other columns",
         denseLp({1, 1, 1}, {0, 0, 0}, {10, 10, 10}, {-kInf, -kInf, 1}, {4, 6, kInf},
                 {{1, 1, 1}, {1, 0, 2}, {1, 1, 0}}),
         {},
         {},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stack = HgPostsolveStack();
        loadAll(c.model);
        ASSERT_EQ(store->detectParallelRowsAndCols(stack), HgPresolve::Result::kOk);
        std::vector<int> deletedCols, deletedRows;
        for (int col = 0; col < lp.num_col_; ++col)
            if (inspect().colDeleted()[col]) deletedCols.push_back(col);
        for (int row = 0; row < lp.num_row_; ++row)
            if (inspect().rowDeleted()[row]) deletedRows.push_back(row);
        EXPECT_EQ(deletedCols, c.deletedCols);
        EXPECT_EQ(deletedRows, c.deletedRows);
        EXPECT_EQ(records(), c.records);
    }
}

TEST_F(presolve_rules, only_slacks_of_zero_cost_are_removed) {
    const struct {
        const char* name;
        double cost, coefficient;
        bool removed;
        double lower, upper;
    } cases[] = {
        {"unit coefficient", 0, -1, true, 4, 5},
        {"coefficient 2", 0, 2, true, 2, 4},
        {"a cost", 3, -1, false, 4, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stack = HgPostsolveStack();
        // x + y + a s = 4 with s in [0, 1] a singleton: 4 - a s bounds x + y.
        loadAll(denseLp({1, 2, c.cost}, {0, 0, 0}, {5, 5, 1}, {4, 1}, {4, 3}, {{1, 1, c.coefficient}, {1, -1, 0}}));
        ASSERT_EQ(store->removeSlacks(stack), HgPresolve::Result::kOk);
        EXPECT_EQ(inspect().colDeleted()[2] != 0, c.removed);
        EXPECT_EQ(lp.row_lower_[0], c.lower);
        EXPECT_EQ(lp.row_upper_[0], c.upper);
    }
}

TEST_F(presolve_rules, the_rule_test_runs_stuffing_alone_and_other_values_reduce_nothing) {
    const HgLp model =
        denseLp({-3, -1, 0.5, 1}, {0, 0, 0, 0}, {4, 8, 2, 5}, {-kInf, 1}, {10, kInf}, {{1, 1, 1, 0}, {0, 0, 1, 1}});
    options.presolve_rule_test = 18;
    load(model);
    store->setSolverName("test");
    store->run(stack);
    EXPECT_TRUE(root.log().contains_part("HgPresolve::presolveRuleTestColStuffing"));
    EXPECT_TRUE(
        root.log().contains_part("HgPresolve::presolveRuleTestColStuffing: Stuffing removed 0 rows and 1 columns"));
    for (const Reduction type : records()) EXPECT_EQ(type, Reduction::kFixedCol);

    options.presolve_rule_test = 5;
    stack = HgPostsolveStack();
    load(model);
    store->setSolverName("test");
    store->run(stack);
    EXPECT_EQ(stack.numReductions(), 0u);
    EXPECT_EQ(store->getPresolveStatus(), HgPresolveStatus::kNotReduced);
}

TEST_F(presolve_rules, an_intermediate_matrix_flags_what_survives_the_first_reductions) {
    // The first row is a singleton row, the second forces both columns.
    const HgLp model =
        denseLp({1, 1, 1}, {0, 0, 0}, {5, 1, 1}, {-kInf, 2, 0}, {4, kInf, 9}, {{1, 0, 0}, {0, 1, 1}, {1, 1, 1}});
    for (const std::size_t limit : {std::size_t{0}, std::size_t{1000}}) {
        SCOPED_TRACE(limit);
        stack = HgPostsolveStack();
        load(model);
        std::vector<int> rowFlags(3, -1);
        std::vector<int> colFlags(3, -1);
        std::size_t reductions = limit;
        store->computeIntermediateMatrix(rowFlags, colFlags, reductions);
        EXPECT_LE(reductions, limit == 0 ? std::size_t{1} : limit);
        int liveRows = 0;
        for (int row = 0; row < 3; ++row) {
            EXPECT_EQ(rowFlags[static_cast<std::size_t>(row)], inspect().rowDeleted()[row] ? 0 : 1);
            liveRows += rowFlags[static_cast<std::size_t>(row)];
        }
        for (int col = 0; col < 3; ++col)
            EXPECT_EQ(colFlags[static_cast<std::size_t>(col)], inspect().colDeleted()[col] ? 0 : 1);
        // Without compaction the model keeps its size.
        EXPECT_EQ(lp.num_row_, 3);
        EXPECT_EQ(lp.num_col_, 3);
        if (limit != 0) {
            EXPECT_LT(liveRows, 3);
        }
    }
}

TEST(presolve_dependent_equations, the_search_gets_one_percent_of_the_time_limit_within_1_to_1000_seconds) {
    const struct { double timeLimit, searchLimit; } cases[] = {{10, 1}, {500, 5}, {1e6, 1000}, {kInf, 1000}};
    for (const auto& c : cases) EXPECT_EQ(HgPresolve::dependentEquationsTimeLimit(c.timeLimit), c.searchLimit);
}

TEST(presolve_hash, a_sparse_vector_hash_ignores_entry_order_but_not_values) {
    auto hashOf = [](const std::vector<std::pair<int, uint64_t>>& entries) {
        uint64_t hash = 0;
        for (const auto& [index, value] : entries) HgHashHelpers::sparse_combine(hash, index, value);
        return hash;
    };
    const uint64_t forward = hashOf({{3, 7}, {70, 9}, {200, 11}});
    EXPECT_EQ(forward, hashOf({{200, 11}, {3, 7}, {70, 9}}));
    EXPECT_NE(forward, hashOf({{3, 9}, {70, 7}, {200, 11}}));
    EXPECT_LT(forward, HgHashHelpers::kM61);
}

}  // namespace
}  // namespace linh::presolve
