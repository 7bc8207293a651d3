// Parallel rows and columns: groups found through support and coefficient
// hash, kept rows with the tightest sides, contradicting equations, merged
// continuous and integral columns, the symmetry mode, and merged models
// postsolved to their optimum.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "solvers/plps/presolve/parallel_cols.h"
#include "solvers/plps/presolve/parallel_rows.h"
#include "solvers/plps/presolve/tests/method_harness.h"
#include "solvers/plps/presolve/tests/plps_env.h"

namespace plps::testing {
namespace {

// min -x - y over two rows of x and y in [0, 10].
TinyModel two_rows(std::vector<double> r0, double l0, double u0, std::vector<double> r1, double l1, double u1) {
    return {{-1.0, -1.0}, {0.0, 0.0}, {10.0, 10.0}, {}, {std::move(r0), std::move(r1)}, {l0, l1}, {u0, u1}};
}

TEST(plps_parallel_rows, keeps_one_row_with_the_tightest_sides) {
    struct rows_case {
        const char* name;
        TinyModel model;
        PresolveStatus status;
        std::vector<Reduction> expected;
    };
    // x + 2y <= 4 and -2x - 4y <= -2: the row with the larger leading
    // coefficient stays and takes the other's side as its lhs.
    const std::vector<Reduction> kept_second = {{0.0, 1, kRowLock},
                                                {0.0, 0, kRowLock},
                                                {0.0, 1, kRowParallelRemaining},
                                                {1.0, 0, kRowBoundChangeCause},
                                                {-8.0, 1, kRowLhsParallel},
                                                {0.0, 0, kRowRedundant}};
    const rows_case cases[] = {
        {"x + 2y <= 4 first", two_rows({1, 2}, -inf, 4, {-2, -4}, -inf, -2), PresolveStatus::reduced, kept_second},
        {"-2x - 4y <= -2 first",
         two_rows({-2, -4}, -inf, -2, {1, 2}, -inf, 4),
         PresolveStatus::reduced,
         {{0.0, 0, kRowLock},
          {0.0, 1, kRowLock},
          {0.0, 0, kRowParallelRemaining},
          {0.0, 1, kRowBoundChangeCause},
          {-8.0, 0, kRowLhsParallel},
          {0.0, 1, kRowRedundant}}},
        {"x + y = 1 and 2x + 2y = 3 contradict", two_rows({1, 1}, 1, 1, {2, 2}, 3, 3), PresolveStatus::infeasible, {}},
        {"ratios that differ by more than epsilon",
         two_rows({1, 1.00001}, -inf, 1, {1, 1}, -inf, 2),
         PresolveStatus::unchanged,
         {}},
    };
    for (const rows_case& c : cases) {
        SCOPED_TRACE(c.name);
        plps_env env;
        ParallelRowDetection method;
        const Executed run = execute_method(c.model, method);
        EXPECT_EQ(run.status, c.status);
        if (c.status != PresolveStatus::infeasible) {
            EXPECT_EQ(run.reductions.records(), c.expected);
        }
    }
}

TEST(plps_parallel_rows, a_merged_pair_postsolves_to_its_optimum) {
    plps_env env;
    ParallelRowDetection method;
    apply_and_postsolve(two_rows({1, 2}, -inf, 4, {-2, -4}, -inf, -2), method, {4.0, 0.0});
}

// Columns 0 and 1 under test (costs, bounds, integrality given) with
// entries (a, 2a) and (b, 2b) in rows 0 and 1, and column 2 in [0, 10]
// keeping both rows open: min c0 x0 + c1 x1 + x2, x0 + 2x1 ... rows
// a x0 + b x1 + x2 >= 1 and 2a x0 + 2b x1 - x2 <= 8.
TinyModel two_columns(double a, double b, double c0, double c1, double u0, double u1, bool integral) {
    return {{c0, c1, 1.0},
            {0.0, 0.0, 0.0},
            {u0, u1, 10.0},
            {integral, integral, false},
            {{a, b, 1.0}, {2 * a, 2 * b, -1.0}},
            {1.0, -inf},
            {inf, 8.0}};
}

TEST(plps_parallel_cols, merges_columns_that_are_multiples_of_each_other) {
    struct cols_case {
        const char* name;
        TinyModel model;
        std::vector<Reduction> expected;
    };
    const std::vector<Reduction> merge_1_into_0 = {{0.0, kColLock, 1}, {0.0, kColLock, 0}, {0.0, kColParallel, 1}};
    const cols_case cases[] = {
        {"continuous: the cheaper column stays", two_columns(1, 2, 1, 2, 10, 10, false), merge_1_into_0},
        {"integral with ratio 2 and a range wide enough", two_columns(1, 2, 1, 2, 3, 5, true), merge_1_into_0},
        {"integral with ratio 3 and x in [0, 1]: too narrow", two_columns(1, 3, 1, 3, 1, 5, true), {}},
        {"objectives not in the ratio", two_columns(1, 2, 1, 3, 10, 10, false), {}},
    };
    for (const cols_case& c : cases) {
        SCOPED_TRACE(c.name);
        plps_env env;
        ParallelColDetection method;
        const Executed run = execute_method(c.model, method);
        EXPECT_EQ(run.status, c.expected.empty() ? PresolveStatus::unchanged : PresolveStatus::reduced);
        EXPECT_EQ(run.reductions.records(), c.expected);
    }
}

TEST(plps_parallel_cols, dual_reductions_below_2_disable_the_method) {
    for (const char* mode : {"0", "1"}) {
        plps_env env;
        env.set({{"plps.dual_reduct_mode", mode}});
        ParallelColDetection method;
        method.initialize(build(two_columns(1, 2, 1, 2, 10, 10, false)));
        EXPECT_FALSE(method.isEnabled());
    }
}

TEST(plps_parallel_cols, symmetry_mode_runs_the_search_only_with_merging_off) {
    struct symmetry_case {
        const char* name;
        bool mode;
        bool enabled;
        bool records;
        bool warns;
    };
    const symmetry_case cases[] = {
        {"mode off", false, false, false, false},
        {"mode on, merging on: warned", true, true, false, true},
        {"mode on, merging off: searched", true, false, true, false},
    };
    for (const symmetry_case& c : cases) {
        SCOPED_TRACE(c.name);
        plps_env env;
        env.set({{"plps.parall_cols_symmetry_mode", c.mode ? "true" : "false"}});
        Problem problem = build(two_columns(1, 2, 1, 2, 10, 10, false));
        const Num num;
        PostsolveStorage postsolve(problem, num);
        Statistics statistics;
        ProblemUpdate update(problem, postsolve, statistics, num, nullptr);
        ASSERT_EQ(update.trivialPresolve(), PresolveStatus::unchanged);
        ParallelColDetection method;
        method.setEnabled(c.enabled);
        Reductions reductions;
        double seconds = 0.0;
        const Timer timer(seconds);
        EXPECT_EQ(method.execute_symmetries(problem, update, num, reductions, timer),
                  c.records ? PresolveStatus::reduced : PresolveStatus::unchanged);
        EXPECT_EQ(reductions.size() > 0, c.records);
        EXPECT_EQ(env.contains("For Symmetries parallel columns need to be disabled!"), c.warns);
    }
}

TEST(plps_parallel_cols, merged_columns_postsolve_to_the_optimum) {
    // min x0 + 2 x1 + x2 with x0 + 2x1 + x2 >= 1: x0 = 1 is the optimum; the
    // merged column carries x0 + 2 x1.
    plps_env env;
    ParallelColDetection method;
    apply_and_postsolve(two_columns(1, 2, 1, 2, 10, 10, false), method, {1.0, 0.0, 0.0});
}

}  // namespace
}  // namespace plps::testing
