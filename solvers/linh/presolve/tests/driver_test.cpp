/*
 * Runs whole presolves on small models and checks status, reduced model, log and postsolve,
 * including early stops by reduction limit, time limit and stop signal. The store tests load a
 * model into the fixture, run it and inspect what is left. The component tests go through init,
 * run and clear as a caller would. Other tests call single walks or measures directly, after
 * setting up the store's state by hand.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>
#include <thread>

#include "core/events/dispatcher.h"
#include "core/testing/test_root.h"

#include "solvers/linh/presolve/PresolveComponent.h"
#include "solvers/linh/presolve/tests/presolve_fixture.h"
#include "solvers/linh/util/tests/stop_signal_fixture.h"

namespace linh::presolve {
namespace {

using testing::denseLp;
using testing::kInf;

// Loads the model and runs presolve in one step. The solver name is set because the start message
// prints it. A reduction limit of -1 lets presolve go on without a limit.
class presolve_driver : public presolve_store {
protected:
    HgModelStatus run(HgLp model, int reductionLimit = -1) {
        load(std::move(model), reductionLimit);
        store->setSolverName("LINH^pre");
        return store->run(stack);
    }
};

// min x + y s.t. x + y >= 2 with x, y in [0, 1]: the row forces both
// columns to 1 and nothing is left.
HgLp forcedLp() { return denseLp({1, 1}, {0, 0}, {1, 1}, {2}, {kInf}, {{1, 1}}); }

TEST_F(presolve_driver, an_lp_reduced_to_empty_postsolves_to_an_optimal_point) {
    // A copy is passed to run, since presolve rewrites the model it has loaded.
    const HgLp original = forcedLp();
    EXPECT_EQ(run(original), HgModelStatus::kOptimal);
    EXPECT_EQ(store->getPresolveStatus(), HgPresolveStatus::kReducedToEmpty);
    EXPECT_EQ(lp.num_col_, 0);
    EXPECT_EQ(lp.num_row_, 0);
    EXPECT_TRUE(root.log().contains_part("Presolvng model : started. Solver <LINH^pre>"));

    // The reduced problem has no rows or columns, so empty vectors marked valid are its complete
    // solution and basis. undo fills them up to the original size.
    HgSolution solution;
    solution.value_valid = true;
    solution.dual_valid = true;
    HgBasis basis;
    basis.valid = true;
    stack.undo(options, solution, basis);
    EXPECT_EQ(solution.col_value, (std::vector<double>{1, 1}));
    // Dual feasible: z = c - A^T w with w >= 0 for a row at its lower side,
    // z >= 0 at lower bounds and z <= 0 at upper bounds (here both at upper).
    ASSERT_EQ(solution.row_dual.size(), 1u);
    // More than one dual solution is correct here, so the test checks conditions and no fixed
    // values. A basic column needs a zero dual, which means w = 1; a column at its upper bound
    // needs w >= 1.
    const double w = solution.row_dual[0];
    EXPECT_GE(w, 0.0);
    for (std::size_t j = 0; j < 2; ++j) {
        EXPECT_DOUBLE_EQ(solution.col_dual[j], 1.0 - w);
        if (basis.col_status[j] == HgBasisStatus::kUpper) {
            EXPECT_LE(solution.col_dual[j], 1e-9);
        } else {
            EXPECT_EQ(basis.col_status[j], HgBasisStatus::kBasic);
            EXPECT_EQ(solution.col_dual[j], 0.0);
        }
    }
    int basic = 0;
    for (const HgBasisStatus s : basis.col_status) basic += s == HgBasisStatus::kBasic;
    for (const HgBasisStatus s : basis.row_status) basic += s == HgBasisStatus::kBasic;
    EXPECT_EQ(basic, 1);  // one basic variable per row
}

// Even with presolve off, the model is turned into a minimisation: maximising x + y + 3 becomes
// minimising -x - y - 3, so costs and offset change sign.
TEST_F(presolve_driver, switched_off_it_reduces_nothing_but_minimises) {
    options.presolve = "false";
    HgLp model = forcedLp();
    model.sense_ = ObjSense::kMaximize;
    model.offset_ = 3;
    EXPECT_EQ(run(model), HgModelStatus::kNotset);
    EXPECT_EQ(store->getPresolveStatus(), HgPresolveStatus::kNotReduced);
    EXPECT_TRUE(root.log().contains_part("Presolve is switched off"));
    EXPECT_FALSE(root.log().contains_part("permitted reductions"));
    EXPECT_EQ(stack.numReductions(), 0u);
    EXPECT_EQ(lp.sense_, ObjSense::kMinimize);
    EXPECT_EQ(lp.col_cost_, (std::vector<double>{-1, -1}));
    EXPECT_EQ(lp.offset_, -3.0);
}

TEST_F(presolve_driver, a_reduction_limit_of_zero_stops_after_the_first_reduction) {
    // An empty row first: its removal is one reduction.
    HgLp model = denseLp({1, 1}, {0, 0}, {1, 1}, {0, 2}, {1, kInf}, {{0, 0}, {1, 1}});
    // The limit is noticed after a reduction has been recorded, so a limit of 0 still lets one
    // through and the log says 1 of 0.
    EXPECT_EQ(run(model, 0), HgModelStatus::kNotset);
    EXPECT_EQ(stack.numReductions(), 1u);
    EXPECT_EQ(store->getPresolveStatus(), HgPresolveStatus::kReduced);
    EXPECT_TRUE(root.log().contains_part("Presolve performed 1 of 0 permitted reductions"));
}

TEST_F(presolve_driver, a_used_up_time_limit_stops_before_the_loop) {
    // The clock has to be running, so that the elapsed time reaches the limit of 0.
    options.time_limit = 0;
    timer.start(HgTimer::kRunClock);
    // max x + y s.t. x + 2y <= 4, 3x + y <= 6: nothing to reduce.
    HgLp model = denseLp({-1, -1}, {0, 0}, {kInf, kInf}, {-kInf, -kInf}, {4, 6}, {{1, 2}, {3, 1}});
    EXPECT_EQ(run(model), HgModelStatus::kNotset);
    EXPECT_EQ(store->getPresolveStatus(), HgPresolveStatus::kNotReduced);
    EXPECT_EQ(lp.num_col_, 2);
    EXPECT_EQ(lp.num_row_, 2);
}

TEST_F(presolve_driver, the_process_stop_signal_stops_presolve_as_its_time_limit) {
    // The signal stays raised as long as this object lives, so it must outlast both the run and
    // the direct check below.
    const linh::testing::expired_global_timer stop(root);
    HgLp model = denseLp({-1, -1}, {0, 0}, {kInf, kInf}, {-kInf, -kInf}, {4, 6}, {{1, 2}, {3, 1}});
    EXPECT_EQ(run(model), HgModelStatus::kNotset);
    EXPECT_EQ(store->getPresolveStatus(), HgPresolveStatus::kNotReduced);
    EXPECT_EQ(store->checkTimeLimit(), HgPresolve::Result::kStopped);
}

// n rows x_i + x_{i+1} + x_{i+2} <= 2 over columns in [0, 1] of cost -1:
// no row is redundant, forcing or short, so a walk over them reduces
// nothing and only its own reading of the clock can stop it.
HgLp irreducibleChain(std::size_t n) {
    std::vector<std::vector<double>> rows(n, std::vector<double>(n + 2, 0.0));
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t k = 0; k < 3; ++k) rows[i][i + k] = 1;
    // The largest activity of a row is 3, above its side of 2, so the row is not redundant. The
    // smallest is 0, so it forces nothing.
    return denseLp(std::vector<double>(n + 2, -1), std::vector<double>(n + 2, 0), std::vector<double>(n + 2, 1),
                   std::vector<double>(n, -kInf), std::vector<double>(n, 2), rows);
}

// A name for the test and a walk to run. The walks are captureless lambdas, which convert to plain
// function pointers.
struct WalkCase {
    const char* name;
    HgPresolve::Result (*walk)(HgPresolve&, HgPresolveInspect, HgPostsolveStack&);
};

class presolve_walks_at_a_used_up_limit : public presolve_driver, public ::testing::WithParamInterface<WalkCase> {};

// The limit is set after loading, so it is the walk itself that meets it. Returning kStopped shows
// that the walk read the clock before its single pass was over.
TEST_P(presolve_walks_at_a_used_up_limit, stop_within_one_pass) {
    load(irreducibleChain(600));
    options.time_limit = 0;
    timer.start(HgTimer::kRunClock);
    EXPECT_EQ(GetParam().walk(*store, inspect(), stack), HgPresolve::Result::kStopped);
}

INSTANTIATE_TEST_SUITE_P(cases, presolve_walks_at_a_used_up_limit,
                         ::testing::Values(WalkCase{"initial_rows_and_columns",
                                                    [](HgPresolve& p, HgPresolveInspect, HgPostsolveStack& s) {
                                                        return p.initialRowAndColPresolve(s);
                                                    }},
                                           WalkCase{"changed_rows",
                                                    [](HgPresolve& p, HgPresolveInspect in, HgPostsolveStack& s) {
                                                        // This walk takes its work from the list of changed
                                                        // rows, so each row is put there by hand.
                                                        for (int row = 0; row < in.model().num_row_; ++row)
                                                            in.changedRows().push_back(row);
                                                        return p.presolveChangedRows(s);
                                                    }},
                                           WalkCase{"changed_columns",
                                                    [](HgPresolve& p, HgPresolveInspect in, HgPostsolveStack& s) {
                                                        // The same for the list of changed columns.
                                                        for (int col = 0; col < in.model().num_col_; ++col)
                                                            in.changedCols().push_back(col);
                                                        return p.presolveChangedCols(s);
                                                    }},
                                           WalkCase{"fast_loop",
                                                    [](HgPresolve& p, HgPresolveInspect, HgPostsolveStack& s) {
                                                        return p.fastPresolveLoop(s);
                                                    }}),
                         [](const ::testing::TestParamInfo<WalkCase>& param) { return std::string(param.param.name); });

// A row deleted while its entry stayed in the set of equations (its sides
// once turned NaN, equal to nothing, so the deletion kept the entry): the
// doubleton walk went back to the front for it without end. It drops the
// entry and ends.
TEST_F(presolve_driver, the_doubleton_walk_ends_past_a_deleted_row_left_among_the_equations) {
    // x + y = 1 and x - y = 0 over [0, 1]: two doubleton equations.
    load(denseLp({1, 1}, {0, 0}, {1, 1}, {1, 0}, {1, 0}, {{1, 1}, {1, -1}}));
    ASSERT_EQ(inspect().equationsBySize().size(), 2u);
    // The flags are set directly, bypassing the store's own deletion, so both entries stay in the
    // set of equations.
    inspect().rowDeleted()[0] = 1;
    inspect().rowDeleted()[1] = 1;
    EXPECT_EQ(store->removeDoubletonEquations(stack), HgPresolve::Result::kOk);
    EXPECT_TRUE(inspect().equationsBySize().empty());
}

// A model without columns: empty rows that presolve removes one by one.
struct EmptyColumnsCase {
    const char* name;
    const char* presolve;
    int limit;
    std::vector<double> rowLower;
    HgPresolveStatus status;
    HgModelStatus modelStatus;
};

class presolve_without_columns : public presolve_driver, public ::testing::WithParamInterface<EmptyColumnsCase> {};

// Without columns, a row's activity is 0, so a remaining row is feasible exactly when 0 lies
// between its sides.
TEST_P(presolve_without_columns, rows_left_are_judged_at_zero_activity) {
    const EmptyColumnsCase& c = GetParam();
    options.presolve = c.presolve;
    const std::vector<double> upper(c.rowLower.size(), 5.0);
    const std::vector<std::vector<double>> dense(c.rowLower.size());
    EXPECT_EQ(run(denseLp({}, {}, {}, c.rowLower, upper, dense), c.limit), c.modelStatus);
    EXPECT_EQ(store->getPresolveStatus(), c.status);
}

// With a limit of 0, presolve stops after removing the first row. The second is then judged by its
// sides: [0, 5] contains 0 and gives optimal, [1, 5] does not and gives infeasible. Both count as
// reduced to empty, although a row was left. Switched off, the same feasible rows are not judged
// at all.
INSTANTIATE_TEST_SUITE_P(
    cases, presolve_without_columns,
    ::testing::Values(
        EmptyColumnsCase{
            "all_rows_removed", "auto", -1, {-1, 0}, HgPresolveStatus::kReducedToEmpty, HgModelStatus::kOptimal},
        EmptyColumnsCase{"switched_off", "false", -1, {-1, 0}, HgPresolveStatus::kNotPresolved, HgModelStatus::kNotset},
        EmptyColumnsCase{"limit_reached_feasible_rows",
                         "auto",
                         0,
                         {-1, 0},
                         HgPresolveStatus::kReducedToEmpty,
                         HgModelStatus::kOptimal},
        EmptyColumnsCase{"limit_reached_infeasible_row",
                         "auto",
                         0,
                         {-1, 1},
                         HgPresolveStatus::kReducedToEmpty,
                         HgModelStatus::kInfeasible}),
    [](const ::testing::TestParamInfo<EmptyColumnsCase>& caseInfo) { return std::string(caseInfo.param.name); });

// Two of four rows and then one of two columns are deleted, which is 50 percent each time. The
// dimension that had nothing at the snapshot must not enter the measure, since a share of zero has
// no value.
TEST_F(presolve_driver, the_size_measure_ignores_a_dimension_with_an_empty_snapshot) {
    load(denseLp({}, {}, {}, {0, 0, 0, 0}, {1, 1, 1, 1}, std::vector<std::vector<double>>(4)));
    store->storeCurrentProblemSize();
    store->markRowDeleted(0);
    store->markRowDeleted(1);
    EXPECT_EQ(store->problemSizeReduction(), 50.0);
    load(denseLp({1, 1}, {0, 0}, {1, 1}, {}, {}, {}));
    store->storeCurrentProblemSize();
    store->markColDeleted(0);
    EXPECT_EQ(store->problemSizeReduction(), 50.0);
}

// ---- the component ----

// A caller that drops an unreduced model may leave its matrix unwritten: a
// row-wise input then stays row-wise, while a model that was reduced still
// gets its reduced matrix column-wise.
TEST_F(presolve_driver, the_matrix_is_written_back_unless_nothing_was_reduced_and_the_caller_declines) {
    // Two sources and three sinks, which presolve does not reduce.
    const HgLp transport =
        denseLp({6.86, 1.65, 5.82, 4.29, 1.52, 5.57}, std::vector<double>(6, 0.0), std::vector<double>(6, kInf),
                {-kInf, -kInf, 37.1, 37.1, 37.1}, {66.2, 57.5, kInf, kInf, kInf},
                {{1, 1, 1, 0, 0, 0}, {0, 0, 0, 1, 1, 1}, {1, 0, 0, 1, 0, 0}, {0, 1, 0, 0, 1, 0}, {0, 0, 1, 0, 0, 1}});
    // exported is what the caller asks for an unreduced model, and colwise the expected
    // orientation of the matrix afterwards. Starting row-wise makes a write-back visible.
    const struct {
        const char* name;
        HgLp model;
        bool exported;
        HgPresolveStatus status;
        bool colwise;
    } cases[] = {
        {"unreduced, written back", transport, true, HgPresolveStatus::kNotReduced, true},
        {"unreduced, declined", transport, false, HgPresolveStatus::kNotReduced, false},
        {"reduced, declined", forcedLp(), false, HgPresolveStatus::kReducedToEmpty, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HgLp model = c.model;
        model.a_matrix_.ensureRowwise();
        // A new stack for each case keeps reductions and index maps of the case before out of this
        // one.
        stack = HgPostsolveStack();
        load(std::move(model));
        store->setSolverName("LINH^pre");
        store->setExportUnreduced(c.exported);
        store->run(stack);
        EXPECT_EQ(store->getPresolveStatus(), c.status);
        EXPECT_EQ(lp.a_matrix_.isColwise(), c.colwise);
    }
}

// The component holds a pointer to the options, so a test can still change them after
// construction.
class presolve_component : public ::testing::Test {
protected:
    presolve_component() {
        options.log_dev_level = 0;
        component.options = &options;
        component.solverName = "LINH^pre";
    }
    testing::linh_log_root root;
    HgOptions options;
    HgTimer timer;
    PresolveComponent component;
};

TEST_F(presolve_component, runs_on_its_copy_and_keeps_the_log_over_a_clear) {
    options.presolve_rule_logging = true;
    const HgLp original = forcedLp();
    ASSERT_EQ(component.init(original, timer), HgStatus::kOk);
    EXPECT_EQ(component.run(), HgPresolveStatus::kReducedToEmpty);
    EXPECT_EQ(component.presolveStatus, HgPresolveStatus::kReducedToEmpty);
    // The caller's model keeps its two columns; the reduction shows in the component's copy.
    EXPECT_EQ(original.num_col_, 2);
    EXPECT_EQ(component.data.reducedLp.num_col_, 0);
    EXPECT_GT(component.data.postsolveStack.numReductions(), 0u);
    ASSERT_EQ(component.data.presolveLog.rule.size(), 20u);
    int colsRemoved = 0;
    for (const auto& rule : component.data.presolveLog.rule) colsRemoved += rule.colsRemoved;
    // Summed over the rules, the log accounts for both columns that were removed.
    EXPECT_EQ(colsRemoved, 2);

    // clear empties the stack, whose original column count goes back to -1, while the rule log and
    // the status of the last run stay readable.
    component.clear();
    EXPECT_EQ(component.data.postsolveStack.numReductions(), 0u);
    EXPECT_EQ(component.data.postsolveStack.getOrigNumCol(), -1);
    EXPECT_EQ(component.data.presolveLog.rule.size(), 20u);
    EXPECT_EQ(component.presolveStatus, HgPresolveStatus::kReducedToEmpty);
}

TEST_F(presolve_component, a_matrix_with_a_repeated_entry_is_left_unpresolved) {
    HgLp model = forcedLp();
    // Column 0 now has two entries, both in row 0, and column 1 has one. The component declines
    // such a matrix without running presolve.
    model.a_matrix_.start_ = {0, 2, 3};
    model.a_matrix_.index_ = {0, 0, 0};
    model.a_matrix_.value_ = {1, 1, 1};
    ASSERT_EQ(component.init(model, timer), HgStatus::kOk);
    EXPECT_EQ(component.run(), HgPresolveStatus::kNotPresolved);
}

// Two sources and three sinks: nothing is reduced, so the copy is freed and
// only its dimensions stay for a later postsolve.
TEST_F(presolve_component, a_copy_that_is_not_reduced_keeps_only_its_dimensions) {
    const HgLp transport =
        denseLp({6.86, 1.65, 5.82, 4.29, 1.52, 5.57}, std::vector<double>(6, 0.0), std::vector<double>(6, kInf),
                {-kInf, -kInf, 37.1, 37.1, 37.1}, {66.2, 57.5, kInf, kInf, kInf},
                {{1, 1, 1, 0, 0, 0}, {0, 0, 0, 1, 1, 1}, {1, 0, 0, 1, 0, 0}, {0, 1, 0, 0, 1, 0}, {0, 0, 1, 0, 0, 1}});
    ASSERT_EQ(component.init(transport, timer), HgStatus::kOk);
    EXPECT_EQ(component.run(), HgPresolveStatus::kNotReduced);
    const HgLp& copy = component.data.reducedLp;
    EXPECT_EQ(copy.num_col_, 6);
    EXPECT_EQ(copy.num_row_, 5);
    // Costs and matrix entries are empty while the dimensions above are still those of the model.
    EXPECT_TRUE(copy.col_cost_.empty());
    EXPECT_TRUE(copy.a_matrix_.value_.empty());
    EXPECT_EQ(component.data.postsolveStack.numReductions(), 0u);
}

TEST_F(presolve_component, negating_column_duals_of_an_empty_reduced_lp_changes_nothing) {
    component.data.postsolveSolution.col_dual = {1, -2};
    // The loop is bounded by the reduced column count as well as by the vector's length. With a
    // count of 0 the duals keep their signs; with a count of 2 both are flipped.
    component.negateReducedLpColDuals();
    EXPECT_EQ(component.data.postsolveSolution.col_dual, (std::vector<double>{1, -2}));
    component.data.reducedLp.num_col_ = 2;
    component.negateReducedLpColDuals();
    EXPECT_EQ(component.data.postsolveSolution.col_dual, (std::vector<double>{-1, 2}));
}

}  // namespace
}  // namespace linh::presolve
