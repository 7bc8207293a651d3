// Singleton stuffing: a row holding two continuous singleton columns that
// pull against it gets the columns it accommodates fixed at their preferred
// bound; rows with an unbounded other column are abandoned; mode 1 runs
// the singleton pass alone; a presolve with the method postsolves to the
// original optimum.

#include "solvers/plps/presolve/singleton_stuffing.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "solvers/plps/presolve/tests/method_harness.h"
#include "solvers/plps/presolve/tests/plps_env.h"

namespace plps::testing {
namespace {

// x0 + x1 + x2 <= rhs with x0, x1 continuous singletons in [0, 8] (costs c0
// and c1) and x2 integral in [0, zUpper], also in the row -x2 + x3 <= 0.5
// (x3 in [0, 1] with cost -1, a singleton the pass remembers alone).
TinyModel stuffing_row(double rhs, double zUpper = 1.0, double c0 = -1.0, double c1 = -3.0) {
    return {{c0, c1, 0.0, -1.0},
            {0.0, 0.0, 0.0, 0.0},
            {8.0, 8.0, zUpper, 1.0},
            {false, false, true, false},
            {{1.0, 1.0, 1.0, 0.0}, {0.0, 0.0, -1.0, 1.0}},
            {-inf, -inf},
            {rhs, 0.5}};
}

Reductions run_stuffing(const TinyModel& model, const std::map<std::string, std::string>& params,
                        PresolveStatus expected) {
    plps_env env;
    env.set(params);
    MethodRun run(model);
    // Trivial presolve lists the singleton columns.
    EXPECT_EQ(run.update.trivialPresolve(), PresolveStatus::unchanged);
    EXPECT_GE(run.update.singleton_columns().size(), 2U);
    SingletonStuffing method;
    EXPECT_EQ(run.execute(method), expected);
    return run.reductions;
}

std::vector<Reduction> stuffed(int col, double value, int row) {
    return {col_rec(kColBoundsLock, col), row_rec(kRowReason, row), col_rec(kColFix, col, value)};
}

TEST(plps_singleton_stuffing, fixes_the_columns_the_row_accommodates) {
    struct stuffing_case {
        const char* name;
        TinyModel model;
        std::map<std::string, std::string> params;
        std::vector<Reduction> records;
    };
    const stuffing_case cases[] = {
        // s = 10 - 8 - 8 - 1 = -7; moving x0 to 0 gives 1, so x1 is fixed at 8.
        {"more_profitable_column_fixed", stuffing_row(10.0), {}, stuffed(1, 8.0, 0)},
        // The less profitable column per unit (now x1) moves first.
        {"order_follows_the_objective_per_unit", stuffing_row(10.0, 1.0, -3.0, -1.0), {}, stuffed(0, 8.0, 0)},
        {"unbounded_other_column_abandons_the_row", stuffing_row(10.0, inf), {}, {}},
        {"mode_one_runs_the_singleton_pass_only", stuffing_row(10.0), {{"plps.dual_reduct_mode", "1"}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Reductions log =
            run_stuffing(c.model, c.params, c.records.empty() ? PresolveStatus::unchanged : PresolveStatus::reduced);
        EXPECT_EQ(log.records(), c.records);
    }
}

TEST(plps_singleton_stuffing, presolve_postsolves_to_the_original_optimum) {
    plps_env env;
    expect_postsolved_optimum(stuffing_row(10.0), std::make_unique<SingletonStuffing>());
}

}  // namespace
}  // namespace plps::testing
