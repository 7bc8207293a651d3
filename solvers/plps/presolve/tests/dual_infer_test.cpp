// Dual inference: dual bounds from the columns' dual constraints fix
// columns with a strictly signed reduced cost and make rows with a strictly
// signed dual equations; the relative threshold for improving a dual bound;
// contradictions; the switch; models postsolved to their optimum.

#include "solvers/plps/presolve/dual_infer.h"

#include <gtest/gtest.h>

#include "solvers/plps/presolve/tests/method_harness.h"
#include "solvers/plps/presolve/tests/plps_env.h"

namespace plps::testing {
namespace {

// min x subject to x + y >= 1, x in [xl, inf) with cost 1, y free.
TinyModel free_partner(double xl) { return {{1.0, 0.0}, {xl, -inf}, {inf, inf}, {}, {{1.0, 1.0}}, {1.0}, {inf}}; }

// min 10 x1 + c2 x2 + 9.95 x3 subject to x1 + x2 + x3 >= 1, x1, x2 >= 0,
// x3 in [0, 5]: x1 and x2 bound the row's dual by 10 and by c2.
TinyModel threshold(double c2) {
    return {{10.0, c2, 9.95}, {0.0, 0.0, 0.0}, {inf, inf, 5.0}, {}, {{1.0, 1.0, 1.0}}, {1.0}, {inf}};
}

// min x1 + 0.5 x2 subject to x1 + x2 >= 2, x1 in [0, 10], x2 in [0, 1]:
// x1's lower bound is implied, so the row's dual is at least 1.
TinyModel signed_dual() { return {{1.0, 0.5}, {0.0, 0.0}, {10.0, 1.0}, {}, {{1.0, 1.0}}, {2.0}, {inf}}; }

TEST(plps_dual_infer, fixes_columns_and_rows_by_the_signs_of_the_duals) {
    struct infer_case {
        const char* name;
        TinyModel model;
        PresolveStatus status;
        std::vector<Reduction> expected;
    };
    const infer_case cases[] = {
        {"a free partner fixes the dual at 0 and x at its lower bound",
         free_partner(0.0),
         PresolveStatus::reduced,
         {{0.0, kColBoundsLock, 0}, {0.0, kColFix, 0}}},
        {"a strictly positive reduced cost with an infinite lower bound",
         free_partner(-inf),
         PresolveStatus::unbounded_or_infeasible,
         {}},
        {"the dual bound 10 is lowered to 9.9",
         threshold(9.9),
         PresolveStatus::reduced,
         {{0.0, kColBoundsLock, 0}, {0.0, kColFix, 0}, {0.0, kColBoundsLock, 2}, {0.0, kColFix, 2}}},
        {"the dual bound 10 is not lowered to 9.995", threshold(9.995), PresolveStatus::unchanged, {}},
        {"a positive dual makes the row an equation at its lhs",
         signed_dual(),
         PresolveStatus::reduced,
         {{0.0, 0, kRowLock}, {2.0, 0, kRowRhs}, {0.0, kColBoundsLock, 1}, {1.0, kColFix, 1}}},
    };
    for (const infer_case& c : cases) {
        SCOPED_TRACE(c.name);
        plps_env env;
        DualInfer method;
        const Executed run = execute_method(c.model, method);
        EXPECT_EQ(run.status, c.status);
        if (c.status != PresolveStatus::unbounded_or_infeasible) {
            EXPECT_EQ(run.reductions.records(), c.expected);
        }
    }
}

TEST(plps_dual_infer, no_dual_reductions_disable_the_method) {
    plps_env env;
    env.set({{"plps.dual_reduct_mode", "0"}});
    DualInfer method;
    method.initialize(build(free_partner(0.0)));
    EXPECT_FALSE(method.isEnabled());
}

TEST(plps_dual_infer, reduced_models_postsolve_to_their_optimum) {
    struct roundtrip_case {
        const char* name;
        TinyModel model;
        std::vector<double> optimum;
    };
    const roundtrip_case cases[] = {
        {"fixed by a free partner", free_partner(0.0), {0.0, 1.0}},
        {"fixed by the lowered dual bound", threshold(9.9), {0.0, 1.0, 0.0}},
        {"row made an equation", signed_dual(), {1.0, 1.0}},
    };
    for (const roundtrip_case& c : cases) {
        SCOPED_TRACE(c.name);
        plps_env env;
        DualInfer method;
        apply_and_postsolve(c.model, method, c.optimum);
    }
}

}  // namespace
}  // namespace plps::testing
