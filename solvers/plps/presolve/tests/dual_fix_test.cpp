// Dual fixing: fixings at a finite bound and at infinity, the unbounded
// verdict, bound tightening from the rows that block a column, the LP mode
// that only moves infinite bounds, and the same records from the parallel
// loop; a presolve with the method postsolves to the original optimum.

#include "solvers/plps/presolve/dual_fix.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "solvers/plps/presolve/tests/method_harness.h"
#include "solvers/plps/presolve/tests/plps_env.h"

namespace plps::testing {
namespace {

struct dual_fix_case {
    const char* name;
    TinyModel model;
    std::map<std::string, std::string> params;
    PresolveStatus status;
    std::vector<Reduction> records;
};

// x + y >= 1 with x in [0, 10] (cost 2) and y in [0, 0.5] (cost 1).
TinyModel blocked_pair() { return {{2.0, 1.0}, {0.0, 0.0}, {10.0, 0.5}, {}, {{1.0, 1.0}}, {1.0}, {inf}}; }

// x in row x - y >= 0 only gives a down-lock; y in [0, 1] with cost -1 is
// blocked both ways and keeps its bounds.
TinyModel up_free(double cost, double upper) {
    return {{cost, -1.0}, {0.0, 0.0}, {upper, 1.0}, {}, {{1.0, -1.0}}, {0.0}, {inf}};
}

TEST(plps_dual_fix, records_the_known_reduction_per_case) {
    const dual_fix_case cases[] = {
        {"upper_bound_from_the_blocking_row",
         blocked_pair(),
         {{"plps.calculate_basis_for_dual", "0"}},
         PresolveStatus::reduced,
         {col_rec(kColLock, 0), col_rec(kColBoundsLock, 0), row_rec(kRowReason, 0), col_rec(kColUpperBound, 0, 1.0)}},
        {"zero_cost_free_column_at_its_lower_bound",
         {{0.0}, {1.0}, {5.0}, {}, {}, {}, {}},
         {},
         PresolveStatus::reduced,
         {col_rec(kColLock, 0), col_rec(kColFix, 0, 1.0)}},
        {"upper_bound_fixing_locks_the_rows",
         {{-1.0, 1.0}, {0.0, 0.0}, {3.0, 1.0}, {}, {{1.0, -1.0}}, {0.0}, {inf}},
         {{"plps.calculate_basis_for_dual", "0"}},
         PresolveStatus::reduced,
         {col_rec(kColLock, 0), row_rec(kRowLock, 0), col_rec(kColFix, 0, 3.0), col_rec(kColLock, 1),
          col_rec(kColFix, 1, 0.0)}},
        {"improving_direction_without_limit_is_unbounded",
         up_free(-1.0, inf),
         {},
         PresolveStatus::unbounded_or_infeasible,
         {}},
        {"zero_cost_fixed_at_plus_infinity",
         up_free(0.0, inf),
         {{"plps.calculate_basis_for_dual", "0"}},
         PresolveStatus::reduced,
         {col_rec(kColLock, 0), row_rec(kRowLock, 0), row_rec(kRowRedundant, 0), col_rec(kColFixInfinite, 0, 1.0)}},
        {"fixing_at_infinity_switched_off",
         up_free(0.0, inf),
         {{"plps.dual_fix_infinity_allowed", "0"}, {"plps.calculate_basis_for_dual", "0"}},
         PresolveStatus::unchanged,
         {}},
        {"mode_one_leaves_zero_cost_columns",
         up_free(0.0, inf),
         {{"plps.dual_reduct_mode", "1"}},
         PresolveStatus::unchanged,
         {}},
        // LP mode: the finite upper bound of x is kept.
        {"lp_mode_keeps_finite_bounds", blocked_pair(), {}, PresolveStatus::unchanged, {}},
        // LP mode: an infinite upper bound becomes 1 + 1e-4.
        {"lp_mode_moves_infinite_bounds_with_the_offset",
         {{2.0, 1.0}, {0.0, 0.0}, {inf, 0.5}, {}, {{1.0, 1.0}}, {1.0}, {inf}},
         {},
         PresolveStatus::reduced,
         {col_rec(kColLock, 0), col_rec(kColBoundsLock, 0), row_rec(kRowReason, 0),
          col_rec(kColUpperBound, 0, 1.0 + 1e-4)}},
    };
    for (const auto& c : cases) {
        for (const char* parallel : {"0", "1"}) {
            SCOPED_TRACE(std::string(c.name) + (parallel[0] == '1' ? " parallel" : " sequential"));
            plps_env env;
            env.set(c.params);
            env.set({{"plps.dual_fix_parall", parallel}});
            MethodRun run(c.model);
            DualFix method;
            EXPECT_EQ(run.execute(method), c.status);
            if (c.status != PresolveStatus::unbounded_or_infeasible) {
                EXPECT_EQ(run.reductions.records(), c.records);
            }
        }
    }
}

TEST(plps_dual_fix, parallel_loop_keeps_the_column_order_and_transactions) {
    // Ten independent zero-cost columns, each fixed at its lower bound j.
    TinyModel model;
    for (int j = 0; j < 10; ++j) {
        model.objective.push_back(0.0);
        model.lower.push_back(j);
        model.upper.push_back(20.0);
    }
    std::vector<Reductions> logs;
    for (const char* threads : {"1", "4"}) {
        plps_env env;
        env.set({{"plps.dual_fix_parall", "1"}, {"plps.max_threads", threads}});
        MethodRun run(model);
        DualFix method;
        EXPECT_EQ(run.execute(method), PresolveStatus::reduced);
        logs.push_back(run.reductions);
    }
    EXPECT_EQ(logs[0].records(), logs[1].records());
    EXPECT_EQ(logs[0].transactions(), logs[1].transactions());
    ASSERT_EQ(logs[1].transactions().size(), 10U);
    EXPECT_EQ(logs[1].records()[19], col_rec(kColFix, 9, 9.0));
}

TEST(plps_dual_fix, is_switched_off_without_dual_reductions) {
    plps_env env;
    env.set({{"plps.dual_reduct_mode", "0"}});
    DualFix method;
    method.initialize(build(blocked_pair()));
    EXPECT_FALSE(method.isEnabled());
}

TEST(plps_dual_fix, presolve_postsolves_to_the_original_optimum) {
    plps_env env;
    env.set({{"plps.calculate_basis_for_dual", "0"}});
    // x0 pushed up by cost -1 and free to do so; x1 tightened to 1.
    const TinyModel model{
        {-1.0, 2.0, 1.0}, {0.0, 0.0, 0.0}, {3.0, 10.0, 0.5}, {false, true, false}, {{1.0, 0.0, -1.0}, {0.0, 1.0, 1.0}},
        {-inf, 1.0},      {2.5, inf}};
    expect_postsolved_optimum(model, std::make_unique<DualFix>());
}

}  // namespace
}  // namespace plps::testing
