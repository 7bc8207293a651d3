// Fix continuous: continuous columns with nearly equal bounds are fixed at
// an integer inside the interval when there is one, else at the midpoint;
// wide, integral and unbounded columns are left alone.

#include "solvers/plps/presolve/fix_continuous.h"

#include <gtest/gtest.h>

#include "solvers/plps/presolve/tests/method_harness.h"
#include "solvers/plps/presolve/tests/plps_env.h"

namespace plps::testing {
namespace {

// x (column 0, bounds given) and y in [0, 10]: 2x + y = 10 and x - y <= 5.
TinyModel narrow(double lower, double upper, bool integral = false) {
    return {{0.0, 1.0},   {lower, 0.0}, {upper, 10.0}, {integral, false}, {{2.0, 1.0}, {1.0, -1.0}},
            {10.0, -inf}, {10.0, 5.0}};
}

TEST(plps_fix_continuous, fixes_narrow_continuous_columns_at_the_preferred_value) {
    struct fix_case {
        const char* name;
        TinyModel model;
        Num num;
        std::vector<Reduction> expected;
    };
    Num tight;
    tight.feastol = 1e-9;
    Num exact;
    exact.epsilon = 0.0;
    const fix_case cases[] = {
        {"floor of the upper bound is the lower bound",
         narrow(3.0, 3.0 + 1e-12),
         Num{},
         {{0.0, kColBoundsLock, 0}, {3.0, kColFix, 0}}},
        {"no integer inside: the midpoint",
         narrow(2.5 - 1e-12, 2.5),
         Num{},
         {{0.0, kColBoundsLock, 0}, {2.5 - 0.5e-12, kColFix, 0}}},
        {"ceiling of the lower bound is the upper bound",
         narrow(0.9999999999999, 1.0),
         Num{},
         {{0.0, kColBoundsLock, 0}, {1.0, kColFix, 0}}},
        {"domain wider than the feasibility tolerance", narrow(0.0, 1e-7), tight, {}},
        {"epsilon 0 examines nothing", narrow(3.0, 3.0 + 1e-12), exact, {}},
        {"integral columns are left alone", narrow(3.0, 3.0 + 1e-12, true), Num{}, {}},
    };
    for (const fix_case& c : cases) {
        SCOPED_TRACE(c.name);
        plps_env env;
        FixContinuous method;
        const Executed run = execute_method(c.model, method, true, false, c.num);
        EXPECT_EQ(run.status, c.expected.empty() ? PresolveStatus::unchanged : PresolveStatus::reduced);
        EXPECT_EQ(run.reductions.records(), c.expected);
    }
}

TEST(plps_fix_continuous, a_fixed_model_postsolves_to_its_optimum) {
    plps_env env;
    presolve_and_postsolve(narrow(3.0, 3.0 + 1e-12), std::make_unique<FixContinuous>(), {3.0, 4.0});
}

}  // namespace
}  // namespace plps::testing
