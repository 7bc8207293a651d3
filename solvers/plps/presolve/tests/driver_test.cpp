// The round driver with a scripted method: its reductions are applied and
// written for postsolve, the classes are walked and the run stops on the
// round limit and the time limit; the method base's skipping and counters;
// the statuses, delegators and phase deltas.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/events/timer.h"
#include "solvers/plps/presolve/parallel_cols.h"
#include "solvers/plps/presolve/postsolve.h"
#include "solvers/plps/presolve/presolve.h"
#include "solvers/plps/presolve/simplify_inequalities.h"
#include "solvers/plps/presolve/tests/plps_env.h"
#include "solvers/plps/problem/tests/tiny_models.h"

namespace plps::testing {
namespace {

// A method whose work is a script: it records what the script records and
// returns what the script returns, once per call.
class ScriptedMethod : public PresolveMethod {
public:
    using Script = std::function<PresolveStatus(const Problem&, Reductions&, int call)>;
    ScriptedMethod(std::string name, ComplexityClass timing, Script script) : m_script(std::move(script)) {
        setName(std::move(name));
        setTiming(timing);
    }
    PresolveStatus execute(const Problem& problem, const ProblemUpdate&, const Num&, Reductions& reductions,
                           const Timer&, int&) override {
        return m_script(problem, reductions, m_calls++);
    }
    int calls() const { return m_calls; }

private:
    Script m_script;
    int m_calls = 0;
};

// Tightens the upper bound of column 0 from 4 to 3 on its first call.
ScriptedMethod::Script tighten_once() {
    return [](const Problem&, Reductions& reductions, int call) {
        if (call > 0) return PresolveStatus::unchanged;
        reductions.changeColUB(0, 3.0);
        return PresolveStatus::reduced;
    };
}

ScriptedMethod* add_method(Presolve& presolve, std::string name, ComplexityClass timing,
                           ScriptedMethod::Script script) {
    auto method = std::make_unique<ScriptedMethod>(std::move(name), timing, std::move(script));
    ScriptedMethod* raw = method.get();
    presolve.addPresolveMethod(std::move(method));
    return raw;
}

TEST(plps_driver, applies_a_methods_reductions_and_keeps_them_for_postsolve) {
    for (const char* threads : {"1", "2"}) {
        SCOPED_TRACE(threads);
        plps_env env;
        env.set({{"plps.max_threads", threads}});
        Problem problem = build(three_row_lp());
        Presolve presolve;
        ScriptedMethod* method = add_method(presolve, "tighten", ComplexityClass::fast, tighten_once());
        const PresolveResult result = presolve.apply(problem, false);
        EXPECT_EQ(result.status, PresolveStatus::reduced);
        EXPECT_FALSE(problem.domains.flags[0].test(ColFlag::kUpperInfinite));
        EXPECT_DOUBLE_EQ(problem.domains.upper_bounds[0], 3.0);
        EXPECT_GE(presolve.getStatistics().changed_bounds, 1);
        EXPECT_GE(method->calls(), 1);
        EXPECT_EQ(presolve.getMethodTsxCounts()[0].first, 1);
        EXPECT_TRUE(env.contains_part("|------|------------|"));
        EXPECT_TRUE(env.contains_part("Starting presolve of problem <> with dual-postsolve de-activated:"));
    }
}

TEST(plps_driver, records_outside_transactions_count_one_transaction_each) {
    plps_env env;
    Problem problem = build(three_row_lp());
    Presolve presolve;
    add_method(presolve, "three", ComplexityClass::fast, [](const Problem&, Reductions& r, int call) {
        if (call > 0) return PresolveStatus::unchanged;
        r.changeColUB(0, 3.5);
        r.changeColUB(1, 3.5);
        r.startTransaction();
        r.changeColLB(0, 0.5);
        r.changeColLB(1, 0.5);
        r.closeTransaction();
        return PresolveStatus::reduced;
    });
    presolve.apply(problem, false);
    EXPECT_EQ(presolve.getMethodTsxCounts()[0].first, 3);
    EXPECT_EQ(presolve.getMethodTsxCounts()[0].second, 3);
    EXPECT_DOUBLE_EQ(problem.domains.lower_bounds[1], 0.5);
}

TEST(plps_driver, without_methods_walks_the_classes_and_stops_unchanged) {
    plps_env env;
    Problem problem = build(three_row_lp());
    Presolve presolve;
    const PresolveResult result = presolve.apply(problem, false);
    EXPECT_EQ(result.status, PresolveStatus::unchanged);
    EXPECT_EQ(presolve.getStatistics().step, 1);
    EXPECT_TRUE(env.contains_part("Trivial"));
    EXPECT_EQ(problem.getNRows(), 3);
    EXPECT_EQ(result.postsolve.original_problem.getNCols(), 2);
}

TEST(plps_driver, stops_on_the_round_limit_and_on_the_time_limit) {
    struct stop_case {
        const char* name;
        std::map<std::string, std::string> keys;
        const char* message;
    };
    const stop_case cases[] = {
        {"round limit 0", {{"plps.max_rounds", "0"}}, "Maximum round <0> reached. Finishing."},
        {"time limit 0", {{"plps.time_limit", "0"}}, nullptr},
    };
    for (const stop_case& c : cases) {
        SCOPED_TRACE(c.name);
        plps_env env;
        env.set(c.keys);
        Problem problem = build(three_row_lp());
        Presolve presolve;
        ScriptedMethod* method = add_method(presolve, "tighten", ComplexityClass::fast, tighten_once());
        presolve.apply(problem, false);
        EXPECT_EQ(method->calls(), 0) << "no phase runs";
        EXPECT_DOUBLE_EQ(problem.domains.upper_bounds[0], 4.0);
        if (c.message != nullptr) {
            EXPECT_TRUE(env.contains(c.message));
        }
    }
}

// The run's stop timer runs out on the run's limit and at once on Ctrl-C.
TEST(plps_driver, stops_when_the_runs_global_timer_has_run_out) {
    plps_env env;
    std::shared_ptr<zb::events::timer> global = env.dispatcher().create_timer("global_timer");
    ASSERT_TRUE(global);
    global->start();
    global->limit_us = 1;
    while (!global->is_expired()) {}
    Problem problem = build(three_row_lp());
    Presolve presolve;
    ScriptedMethod* method = add_method(presolve, "tighten", ComplexityClass::fast, tighten_once());
    presolve.apply(problem, false);
    EXPECT_EQ(method->calls(), 0);
    EXPECT_DOUBLE_EQ(problem.domains.upper_bounds[0], 4.0);
}

TEST(plps_driver, an_infeasible_method_ends_presolve_with_its_status) {
    plps_env env;
    Problem problem = build(three_row_lp());
    Presolve presolve;
    add_method(presolve, "proof", ComplexityClass::medium,
               [](const Problem&, Reductions&, int) { return PresolveStatus::infeasible; });
    EXPECT_EQ(presolve.apply(problem, false).status, PresolveStatus::infeasible);
}

// Trivial presolve alone solves this model: the postsolve of the empty
// solution gives the full one, which the check accepts, and the report names
// its objective value.
TEST(plps_driver, a_model_trivial_presolve_solves_is_postsolved_to_a_valid_solution) {
    plps_env env;
    Problem problem = build(fixings_lp());
    Presolve presolve;
    presolve.addDefaultPresolvers();
    const PresolveResult result = presolve.apply(problem, false);
    EXPECT_EQ(result.status, PresolveStatus::reduced);
    EXPECT_EQ(problem.getNCols(), 0);
    Solution full;
    EXPECT_EQ(Postsolve(result.postsolve.tolerances).undo(Solution(), full, result.postsolve), 0);
    EXPECT_EQ(full.primal_values, (std::vector<double>{2.0, 1.0, 3.0}));
    // 3 * 2 + 1 * 1 - 1 * 3
    EXPECT_TRUE(
        env.contains("problem is solved [optimal solution found] [objective value = 4.000000000 (double "
                     "precision)]"));
    EXPECT_TRUE(env.contains_part("     columns    :         3 |        -3 |                0 |   0.0 %"));
}

// Binary x1 = 2 x0 column by column; min x0 + 2 x1 + 3 x2 with
// 2 <= x0 + 2 x1 + 4 x2 <= 5 has its optimum 2 at x1 = 1, x2 = 0. In one
// round the columns merge into x0 + 2 x1 in [0, 3] and the gcd rounding of
// the >= row, found on the unmerged row, drops x0's entry: applied after the
// merge it would force x2 = 1.
TEST(plps_driver, a_rounding_found_before_a_parallel_column_merge_keeps_the_optimum) {
    plps_env env;
    env.set({{"plps.max_threads", "2"}});
    const TinyModel m{
        {1.0, 2.0, 3.0}, {0.0, 0.0, 0.0}, {1.0, 1.0, 1.0}, {true, true, true}, {{1.0, 2.0, 4.0}, {-1.0, -2.0, -4.0}},
        {-inf, -inf},    {5.0, -2.0},
    };
    Problem problem = build(m);
    Presolve presolve;
    presolve.addPresolveMethod(std::make_unique<ParallelColDetection>());
    presolve.addPresolveMethod(std::make_unique<SimplifyInequalities>());
    const PresolveResult result = presolve.apply(problem, false);
    // x2 stays free to take 0, beside the merged column.
    const std::vector<int>& original = result.postsolve.original_col_mapping;
    ASSERT_EQ(original, (std::vector<int>{0, 2})) << "columns left";
    EXPECT_EQ(problem.domains.lower_bounds[1], 0.0);
    // The original optimum in the reduced columns, the merged column at 2 and
    // x2 at 0, satisfies every row left.
    const std::vector<double> point{2.0, 0.0};
    for (int r = 0; r < problem.getNRows(); ++r) {
        if (problem.matrix.rowFlagList[at(r)].test(RowFlag::kRedundantRow)) continue;
        const SparseVectorView row = problem.matrix.getRowCoefficients(r);
        double activity = 0.0;
        for (int k = 0; k < row.length; ++k) activity += row.values[k] * point[at(row.indices[k])];
        if (!problem.matrix.rowFlagList[at(r)].test(RowFlag::kLhsInfinite)) {
            EXPECT_GE(activity, problem.matrix.leftSides[at(r)]) << "row " << r;
        }
        if (!problem.matrix.rowFlagList[at(r)].test(RowFlag::kRhsInfinite)) {
            EXPECT_LE(activity, problem.matrix.rightSides[at(r)]) << "row " << r;
        }
    }
}

TEST(plps_driver, the_method_table_is_logged_only_with_show_stat) {
    for (const char* show : {"false", "true"}) {
        SCOPED_TRACE(show);
        plps_env env;
        env.set({{"plps.show_stat", show}});
        Problem problem = build(three_row_lp());
        Presolve presolve;
        add_method(presolve, "tighten", ComplexityClass::fast, tighten_once());
        presolve.apply(problem, false);
        const bool shown = std::string(show) == "true";
        EXPECT_EQ(env.contains_part("Presolver     |     nb calls |"), shown);
        EXPECT_EQ(env.contains_part("      tighten |            "), shown);
        EXPECT_EQ(env.contains_part("Final"), shown);
    }
}

TEST(plps_method, is_skipped_after_failures_by_its_class_and_counts_its_calls) {
    plps_env env;
    const Problem problem = build(three_row_lp());
    struct skip_case {
        const char* name;
        ComplexityClass timing;
        // Whether execute runs on each of eight consecutive runs.
        std::vector<int> runs;
    };
    // A failing medium method is passed over 1, then 2, then 3 more runs.
    const skip_case cases[] = {
        {"fast runs every time", ComplexityClass::fast, {1, 1, 1, 1, 1, 1, 1, 1}},
        {"medium backs off", ComplexityClass::medium, {1, 0, 1, 0, 0, 1, 0, 0}},
    };
    for (const skip_case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedMethod method("m", c.timing,
                              [](const Problem&, Reductions&, int) { return PresolveStatus::unchanged; });
        Statistics statistics;
        PostsolveStorage storage(problem, Num{});
        Problem copy = problem;
        ProblemUpdate update(copy, storage, statistics, Num{}, std::make_unique<EmptyCertificate>());
        double seconds = 0.0;
        const Timer timer(seconds);
        Reductions reductions;
        int cause = -1;
        for (std::size_t k = 0; k < c.runs.size(); ++k) {
            const int before = method.calls();
            method.run(problem, update, Num{}, reductions, timer, cause);
            EXPECT_EQ(method.calls() - before, c.runs[k]) << k;
        }
        EXPECT_EQ(method.getNCalls(), method.calls());
        EXPECT_EQ(method.getNSuccessCalls(), 0);
    }
}

TEST(plps_method, a_disabled_delayed_or_unsuitable_method_is_not_called) {
    plps_env env;
    const Problem continuous = build(three_row_lp());
    struct gate_case {
        const char* name;
        std::function<void(ScriptedMethod&)> set;
    };
    const gate_case cases[] = {
        {"disabled", [](ScriptedMethod& m) { m.setEnabled(false); }},
        {"delayed", [](ScriptedMethod& m) { m.setDelayed(true); }},
    };
    for (const gate_case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedMethod method("m", ComplexityClass::fast,
                              [](const Problem&, Reductions&, int) { return PresolveStatus::reduced; });
        c.set(method);
        Statistics statistics;
        Problem copy = continuous;
        PostsolveStorage storage(copy, Num{});
        ProblemUpdate update(copy, storage, statistics, Num{}, std::make_unique<EmptyCertificate>());
        double seconds = 0.0;
        const Timer timer(seconds);
        Reductions reductions;
        int cause = -1;
        EXPECT_EQ(method.run(continuous, update, Num{}, reductions, timer, cause), PresolveStatus::unchanged);
        EXPECT_EQ(method.getNCalls(), 0);
    }
}

TEST(plps_status, names_delegators_statuses_and_successors) {
    EXPECT_STREQ(delegator_name(5), "Trivial");
    EXPECT_STREQ(delegator_name(4), "Final");
    for (int undefined : {0, 6, -1}) EXPECT_STREQ(delegator_name(undefined), "Undefined");
    EXPECT_EQ(successor(Delegator::fast), Delegator::medium);
    EXPECT_EQ(successor(Delegator::medium), Delegator::exhaustive);
    EXPECT_EQ(successor(Delegator::exhaustive), Delegator::exceeded);
    EXPECT_EQ(successor(Delegator::stop), Delegator::exceeded);
    EXPECT_STREQ(presolve_status_text(PresolveStatus::unbounded_or_infeasible),
                 "detected unbounded or infeasible problem");
    EXPECT_EQ(max_status({PresolveStatus::reduced, PresolveStatus::infeasible}), PresolveStatus::infeasible);
    EXPECT_EQ(max_status({}), PresolveStatus::unchanged);
}

// "plps.dual_reduct_mode" switches off, at initialisation, exactly the
// methods that rest on dual arguments: all four in mode 0, the two that may
// cut off optima in mode 1, none in mode 2 (clique merging is off by
// construction whatever the mode).
struct DualModeCase {
    const char* mode;
    std::vector<std::string> switchedOff;
};

class DualReductMode : public ::testing::TestWithParam<DualModeCase> {};

TEST_P(DualReductMode, SwitchesOffExactlyItsMethods) {
    plps_env env;
    env.set({{"plps.dual_reduct_mode", GetParam().mode}});
    // A mixed problem: an integral column, so that no method is off for
    // the kind of problem.
    TinyModel model = three_row_lp();
    model.integral = {true, false};
    const Problem problem = build(model);
    Presolve presolve;
    presolve.addDefaultPresolvers();
    ASSERT_EQ(presolve.getMethods().size(), 18u);
    std::vector<std::string> off;
    for (const auto& method : presolve.getMethods()) {
        if (method->getName() == "cliquemerging") {
            EXPECT_FALSE(method->isEnabled());
            continue;
        }
        EXPECT_TRUE(method->isEnabled()) << method->getName();
        method->initialize(problem);
        if (!method->isEnabled()) off.push_back(method->getName());
    }
    EXPECT_EQ(off, GetParam().switchedOff);
}

INSTANTIATE_TEST_SUITE_P(Modes, DualReductMode,
                         ::testing::Values(DualModeCase{"0", {"parallelcols", "dualfix", "domcol", "dualinfer"}},
                                           DualModeCase{"1", {"parallelcols", "domcol"}}, DualModeCase{"2", {}}),
                         [](const ::testing::TestParamInfo<DualModeCase>& param) {
                             return std::string("mode") + param.param.mode;
                         });

}  // namespace
}  // namespace plps::testing
