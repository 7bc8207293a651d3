// Clique merging: the clique-row test, three pairwise conflicts merged into
// one clique, the limit on start rows, the switch-off after the configured
// number of calls, and a presolve with the method (switched on by hand, as
// the driver never does) postsolved to the original optimum.

#include "solvers/plps/presolve/clique_merging.h"

#include <oneapi/tbb/task_arena.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "solvers/plps/presolve/tests/method_harness.h"
#include "solvers/plps/presolve/tests/plps_env.h"

namespace plps::testing {
namespace {

// Binaries x0, x1 (x1 as given) under one row.
TinyModel binary_row(std::vector<double> coefs, double lhs, double rhs, double upper1 = 1.0, bool integral1 = true) {
    return {{0.0, 0.0}, {0.0, 0.0}, {1.0, upper1}, {true, integral1}, {coefs}, {lhs}, {rhs}};
}

TEST(plps_clique_merging, recognises_clique_rows) {
    struct clique_case {
        const char* name;
        TinyModel model;
        bool clique;
    };
    const clique_case cases[] = {
        {"weights_any_two_exceed", binary_row({2, 3}, -inf, 4), true},
        {"two_together_fit", binary_row({2, 2}, -inf, 4), false},
        {"greater_equal_form", binary_row({-1, -1}, -1, inf), true},
        {"mixed_signs", binary_row({1, -1}, -inf, 1), false},
        {"equation_with_positive_lhs", binary_row({1, 1}, 1, 1), false},
        {"upper_bound_not_one", binary_row({1, 1}, -inf, 1, 2.0), false},
        {"continuous_column", binary_row({1, 1}, -inf, 1, 1.0, false), false},
    };
    const Num num;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Problem problem = build(c.model);
        EXPECT_EQ(CliqueMerging::is_clique(problem, 0, num), c.clique);
    }
}

// x0 + x1 <= 1, x1 + x2 <= 1, x0 + x2 <= 1 over binaries.
TinyModel triangle() {
    return {{-1.0, -1.0, -1.0}, {0.0, 0.0, 0.0}, {1.0, 1.0, 1.0}, {true, true, true}, {{1, 1, 0}, {0, 1, 1}, {1, 0, 1}},
            {-inf, -inf, -inf}, {1, 1, 1}};
}

TEST(plps_clique_merging, merges_three_conflicts_into_one_clique_and_switches_off) {
    plps_env env;
    MethodRun run(triangle());
    CliqueMerging method;
    method.initialize(run.problem);
    tbb::task_arena arena(1);
    PresolveStatus status = PresolveStatus::unchanged;
    arena.execute([&] { status = run.execute(method); });
    EXPECT_EQ(status, PresolveStatus::reduced);
    const std::vector<Reduction> expected{
        col_rec(kColLock, 0), col_rec(kColBoundsLock, 0), col_rec(kColLock, 1),      col_rec(kColBoundsLock, 1),
        col_rec(kColLock, 2), col_rec(kColBoundsLock, 2), row_rec(kRowLock, 1),      row_rec(kRowLock, 2),
        row_rec(kRowLock, 0), Reduction{1.0, 0, 2},       row_rec(kRowRedundant, 1), row_rec(kRowRedundant, 2)};
    EXPECT_EQ(run.reductions.records(), expected);
    ASSERT_EQ(run.reductions.transactions().size(), 1U);
    // One call by default, after which the method is off.
    EXPECT_FALSE(method.isEnabled());
}

TEST(plps_clique_merging, grows_only_the_first_start_rows) {
    // Two separate triangles; with at most start position 0 only the first merges.
    TinyModel model = triangle();
    for (auto& row : model.rows) row.resize(6, 0.0);
    for (int k = 0; k < 3; ++k) {
        model.objective.push_back(-1.0);
        model.lower.push_back(0.0);
        model.upper.push_back(1.0);
        model.integral.push_back(true);
    }
    for (const auto& r : std::vector<std::vector<double>>{{0, 0, 0, 1, 1, 0}, {0, 0, 0, 0, 1, 1}, {0, 0, 0, 1, 0, 1}}) {
        model.rows.push_back(r);
        model.lhs.push_back(-inf);
        model.rhs.push_back(1);
    }
    for (const char* greedy : {"0", "10000"}) {
        SCOPED_TRACE(greedy);
        plps_env env;
        env.set({{"plps.clique_max_greedy_calls", greedy}});
        MethodRun run(model);
        CliqueMerging method;
        method.initialize(run.problem);
        tbb::task_arena arena(1);
        arena.execute([&] { run.execute(method); });
        EXPECT_EQ(run.reductions.transactions().size(), greedy[0] == '0' ? 1U : 2U);
    }
}

TEST(plps_clique_merging, presolve_postsolves_to_the_original_optimum) {
    plps_env env;
    env.set({{"plps.clique_merging_enabled", "1"}});
    auto method = std::make_unique<CliqueMerging>();
    method->setEnabled(true);
    expect_postsolved_optimum(triangle(), std::move(method));
}

}  // namespace
}  // namespace plps::testing
