// Singleton columns: elimination from equations (implied free, slack,
// integral), dual fixing and elimination in inequalities, the settings that
// switch parts off, the scaled and unscaled remaining row, and eliminated
// models postsolved to their optimum.

#include "solvers/plps/presolve/singleton_cols.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "solvers/plps/presolve/singleton_stuffing.h"
#include "solvers/plps/presolve/tests/method_harness.h"
#include "solvers/plps/presolve/tests/plps_env.h"

namespace plps::testing {
namespace {

// Column 0 is the singleton x (cost c, bounds [xl, xu], coefficient a in row
// 0, whose sides are given); z (column 1) in [0, 3] and w (column 2) in
// [0, 10] keep two more rows z + w <= 5 and z - w >= -5 so that only x is a
// singleton column.
TinyModel singleton(double c, double xl, double xu, double a, double lhs, double rhs, bool integral = false) {
    return {{c, 0.0, -1.0},
            {xl, 0.0, 0.0},
            {xu, 3.0, 10.0},
            {integral, false, false},
            {{a, 1.0, 0.0}, {0.0, 1.0, 1.0}, {0.0, 1.0, -1.0}},
            {lhs, -inf, -5.0},
            {rhs, 5.0, inf}};
}

const Reduction lock_x{0.0, kColBoundsLock, 0};
const Reduction row_lock{0.0, 0, kRowLock};
const Reduction substitute_x{0.0, kColObjectiveSubstitution, 0};
const Reduction row_redundant{0.0, 0, kRowRedundant};
const Reduction drop_x{0.0, 0, 0};

struct singleton_case {
    const char* name;
    TinyModel model;
    std::map<std::string, std::string> params;
    bool dualPostsolve;
    PresolveStatus status;
    std::vector<Reduction> expected;
};

TEST(plps_singleton_cols, records_the_elimination_or_fixing_of_each_case) {
    const singleton_case cases[] = {
        {"implied free in an equation: the row goes",
         singleton(1.0, 0.0, 10.0, 1.0, 4.0, 4.0),
         {},
         false,
         PresolveStatus::reduced,
         {lock_x, row_lock, substitute_x, row_redundant}},
        {"slack in an equation: the row becomes 1 <= z <= 2",
         singleton(0.0, 2.0, 3.0, 1.0, 4.0, 4.0),
         {},
         false,
         PresolveStatus::reduced,
         {lock_x, row_lock, substitute_x, drop_x, {1.0, 0, kRowLhs}, {2.0, 0, kRowRhs}}},
        {"a slack with a cost stays",
         singleton(1.0, 2.0, 3.0, 1.0, 4.0, 4.0),
         {},
         false,
         PresolveStatus::unchanged,
         {}},
        {"no slack removal leaves the slack",
         singleton(0.0, 2.0, 3.0, 1.0, 4.0, 4.0),
         {{"plps.remove_slack_vars", "false"}},
         false,
         PresolveStatus::unchanged,
         {}},
        {"scaled row: 2x + z = 4 with x in [1, 1.5] leaves 0.5 <= 0.5 z <= 1",
         singleton(0.0, 1.0, 1.5, 2.0, 4.0, 4.0),
         {},
         false,
         PresolveStatus::reduced,
         {lock_x, row_lock, substitute_x, drop_x, {0.5, 0, kRowLhs}, {1.0, 0, kRowRhs}, {0.5, 0, 1}}},
        {"dual postsolve keeps the coefficients: 1 <= z <= 2",
         singleton(0.0, 1.0, 1.5, 2.0, 4.0, 4.0),
         {},
         true,
         PresolveStatus::reduced,
         {lock_x, row_lock, substitute_x, drop_x, {1.0, 0, kRowLhs}, {2.0, 0, kRowRhs}}},
        {"an integral column with a continuous partner stays",
         singleton(1.0, 0.0, 10.0, 1.0, 4.0, 4.0, true),
         {},
         false,
         PresolveStatus::unchanged,
         {}},
        {"inequality x + z >= 1 with both bounds implied becomes an equation and goes",
         singleton(2.0, -5.0, inf, 1.0, 1.0, inf),
         {},
         false,
         PresolveStatus::reduced,
         {lock_x, row_lock, {1.0, 0, kRowRhs}, substitute_x, row_redundant}},
        {"only the upper bound implied and the cost pushing down: skipped",
         singleton(2.0, 0.0, inf, 1.0, 1.0, inf),
         {},
         false,
         PresolveStatus::unchanged,
         {}},
        {"dual reductions off leave the inequality",
         singleton(2.0, -5.0, inf, 1.0, 1.0, inf),
         {{"plps.dual_reduct_mode", "0"}},
         false,
         PresolveStatus::unchanged,
         {}},
        // A cost within epsilon of 0 that trivial presolve's dual fixing,
        // which reads the sign exactly, leaves alone.
        {"only an up-lock and a cost within epsilon: fixed at the lower bound",
         singleton(-1e-10, -2.0, 10.0, 1.0, -inf, 4.0),
         {},
         false,
         PresolveStatus::reduced,
         {{0.0, kColLock, 0}, {-2.0, kColFix, 0}}},
        {"only a down-lock and a cost within epsilon: fixed at the upper bound",
         singleton(1e-10, -2.0, 10.0, 1.0, 1.0, inf),
         {},
         false,
         PresolveStatus::reduced,
         {{0.0, kColLock, 0}, {10.0, kColFix, 0}}},
        {"the bound to fix at is infinite: skipped",
         singleton(-1e-10, -inf, 10.0, 1.0, -inf, 4.0),
         {},
         false,
         PresolveStatus::unchanged,
         {}},
    };
    for (const singleton_case& c : cases) {
        SCOPED_TRACE(c.name);
        plps_env env;
        env.set(c.params);
        SingletonCols method;
        const Executed run = execute_method(c.model, method, false, c.dualPostsolve);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.reductions.records(), c.expected);
    }
}

// Removing a slack moves its cost onto every other column of its row; a
// penalty slack so removed leaves an LP's objective a sum of large terms that
// cancel at the optimum. On an LP (no integral column) a slack with a cost
// stays, in both singleton passes; with an integral column elsewhere in the
// problem it goes as before.
TEST(plps_singleton_cols, a_slack_with_a_cost_stays_in_an_lp_only) {
    struct slack_case {
        const char* name;
        TinyModel model;
        std::vector<Reduction> lp;   // the records on the LP
        std::vector<Reduction> mip;  // the records once w is integral
    };
    const Reduction lhs_infinite{0.0, 0, kRowLhsInfinite};
    const Reduction rhs_infinite{0.0, 0, kRowRhsInfinite};
    const slack_case cases[] = {
        // x + z = 4 with x in [2, inf): the row implies x <= 4 - 0 only.
        {"equation, the lower bound not implied",
         singleton(1.0, 2.0, inf, 1.0, 4.0, 4.0),
         {},
         {lock_x, row_lock, substitute_x, drop_x, lhs_infinite, {2.0, 0, kRowRhs}}},
        // x + z >= 1 with x in [-5, 0.5] and a cost pushing x down: the row
        // is tight, x >= 1 - 3 is implied, x <= 1 - 0 is not.
        {"inequality, the upper bound not implied",
         singleton(2.0, -5.0, 0.5, 1.0, 1.0, inf),
         {lock_x, row_lock, {1.0, 0, kRowRhs}},
         {lock_x, row_lock, {1.0, 0, kRowRhs}, substitute_x, drop_x, rhs_infinite, {0.5, 0, kRowLhs}}},
    };
    const auto methods = {+[]() -> std::unique_ptr<PresolveMethod> { return std::make_unique<SingletonCols>(); },
                          +[]() -> std::unique_ptr<PresolveMethod> { return std::make_unique<SingletonStuffing>(); }};
    for (const slack_case& c : cases) {
        for (const bool mip : {false, true}) {
            for (const auto& make : methods) {
                const std::unique_ptr<PresolveMethod> method = make();
                SCOPED_TRACE(std::string(c.name) + (mip ? ", MIP, " : ", LP, ") + method->getName());
                plps_env env;
                TinyModel model = c.model;
                model.integral = {false, false, mip};
                const std::vector<Reduction>& expected = mip ? c.mip : c.lp;
                const Executed run = execute_method(model, *method, false);
                EXPECT_EQ(run.status, expected.empty() ? PresolveStatus::unchanged : PresolveStatus::reduced);
                EXPECT_EQ(run.reductions.records(), expected);
            }
        }
    }
}

TEST(plps_singleton_cols, eliminated_models_postsolve_to_their_optimum) {
    struct roundtrip_case {
        const char* name;
        TinyModel model;
        std::vector<double> optimum;
    };
    // min c x - w: w = 5 - z at best, x from the row.
    const roundtrip_case cases[] = {
        {"implied free column in an equation", singleton(1.0, 0.0, 10.0, 1.0, 4.0, 4.0), {1.0, 3.0, 2.0}},
        {"slack in an equation", singleton(0.0, 2.0, 3.0, 1.0, 4.0, 4.0), {2.0, 2.0, 3.0}},
        {"inequality made an equation", singleton(2.0, -5.0, inf, 1.0, 1.0, inf), {-2.0, 3.0, 2.0}},
    };
    for (const roundtrip_case& c : cases) {
        SCOPED_TRACE(c.name);
        plps_env env;
        SingletonCols method;
        apply_and_postsolve(c.model, method, c.optimum, false);
    }
}

}  // namespace
}  // namespace plps::testing
