// Doubleton equations: which column is eliminated and the bounds it hands
// to the other one, the integral cases that prove infeasibility or leave
// the row, the coefficient-range guard, extended Euclid, and a presolve
// with the method postsolved to the original optimum.

#include "solvers/plps/presolve/doubleton_equations.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "solvers/plps/presolve/tests/method_harness.h"
#include "solvers/plps/presolve/tests/plps_env.h"

namespace plps::testing {
namespace {

TEST(plps_doubleton_equations, extended_euclid_gives_the_divisor_and_its_coefficients) {
    // The fields are the divisor, then the factors of the first and second argument: 5 * -1 + 3 *
    // 2 = 1. Swapping the arguments swaps the factors.
    EXPECT_EQ(extended_euclidean(5, 3), (EuclidResult{1, -1, 2}));
    EXPECT_EQ(extended_euclidean(3, 5), (EuclidResult{1, 2, -1}));
    EXPECT_EQ(extended_euclidean(12, 18), (EuclidResult{6, -1, 1}));
    // Equal arguments have many valid factor pairs, and this pins the one returned: 4 * 0 + 4 * 1
    // = 4.
    EXPECT_EQ(extended_euclidean(4, 4), (EuclidResult{4, 0, 1}));
}

TEST(plps_doubleton_equations, extended_euclid_logs_a_non_positive_argument) {
    plps_env env;
    // A zero second argument is logged, yet the call still returns, with the first argument as
    // divisor.
    EXPECT_EQ(extended_euclidean(7, 0).g, 7);
    EXPECT_TRUE(env.contains("extended_euclidean: arguments must be strictly positive (m = 7.000000, n = 0.000000)"));
}

struct doubleton_case {
    const char* name;
    TinyModel model;  // one equation over x0 and x1
    PresolveStatus status;
    // Compared in order, and ignored when the status is infeasible.
    std::vector<Reduction> records;
};

// Using rhs for both row sides makes the row an equation. By default both columns lie in [0, 10]
// and cost nothing, so a case spells out only what steers its outcome.
TinyModel equation(double a0, double a1, double rhs, std::vector<bool> integral, std::vector<double> lower = {0, 0},
                   std::vector<double> upper = {10, 10}, std::vector<double> cost = {0, 0}) {
    return {cost, lower, upper, integral, {{a0, a1}}, {rhs}, {rhs}};
}

TEST(plps_doubleton_equations, records_the_known_reduction_per_equation) {
    const Reduction lock_row = row_rec(kRowLock, 0);
    // The bound handed over comes from solving for the eliminated column. In the first case x1 =
    // (8 - 2 x0) / 4 >= 0 gives x0 <= 4, while x1 <= 10 gives only x0 >= -16, weaker than the
    // existing 0, so no lower bound is recorded. For 3 x0 + 5 x1 = 7 in [0, 10], x0 = 0, 1, 2
    // leave x1 fractional and larger x0 make it negative; lowering x0 to -10 admits x0 = -1, x1 =
    // 2. The coefficient 1e19 exceeds the signed 64-bit maximum of about 9.22e18.
    const doubleton_case cases[] = {
        {"larger_multiple_is_the_pivot",
         equation(2, 4, 8, {}),
         PresolveStatus::reduced,
         {lock_row, col_rec(kColBoundsLock, 1), col_rec(kColUpperBound, 0, 4.0), col_rec(kColAggregateFree, 1, 0.0)}},
        {"dwarfing_coefficient_is_the_pivot",
         equation(1, 150.5, 1, {}),
         PresolveStatus::reduced,
         {lock_row, col_rec(kColBoundsLock, 1), col_rec(kColUpperBound, 0, 1.0), col_rec(kColAggregateFree, 1, 0.0)}},
        {"continuous_column_is_eliminated",
         equation(2, 3, 6, {true, false}),
         PresolveStatus::reduced,
         {lock_row, col_rec(kColBoundsLock, 1), col_rec(kColUpperBound, 0, 3.0), col_rec(kColAggregateFree, 1, 0.0)}},
        // x1 has a cost, so x0 (no cost) is preferred; its upper bound 5 moves to x1.
        {"bounds_carried_over_with_opposite_signs",
         equation(1, -1, 0, {}, {0, 1}, {5, 10}, {0, 1}),
         PresolveStatus::reduced,
         {lock_row, col_rec(kColBoundsLock, 0), col_rec(kColUpperBound, 1, 5.0), col_rec(kColAggregateFree, 0, 0.0)}},
        {"integral_multiple_with_fractional_rhs_is_infeasible",
         equation(2, 4, 3, {true, true}),
         PresolveStatus::infeasible,
         {}},
        {"integral_pair_without_solution_in_bounds_is_infeasible",
         equation(3, 5, 7, {true, true}),
         PresolveStatus::infeasible,
         {}},
        {"integral_pair_with_a_solution_is_left",
         equation(3, 5, 7, {true, true}, {-10, 0}),
         PresolveStatus::unchanged,
         {}},
        {"integral_pair_with_infinite_bounds_is_left",
         equation(3, 5, 7, {true, true}, {-inf, -inf}, {inf, inf}),
         PresolveStatus::unchanged,
         {}},
        {"huge_pivot_is_left", equation(1, 1e9, 1, {}), PresolveStatus::unchanged, {}},
        {"integral_coefficients_beyond_64_bits_are_left",
         equation(3000001, 1e19, 7, {true, true}),
         PresolveStatus::unchanged,
         {}},
    };
    for (const auto& c : cases) {
        // Both modes must give the same status and the same records in the same order.
        for (const char* parallel : {"0", "1"}) {
            SCOPED_TRACE(std::string(c.name) + (parallel[0] == '1' ? " parallel" : " sequential"));
            plps_env env;
            env.set({{"plps.simple_substitut_parall", parallel}});
            MethodRun run(c.model);
            SimpleSubstitution method;
            EXPECT_EQ(run.execute(method), c.status);
            // An infeasible verdict makes the records irrelevant, so none are checked.
            if (c.status != PresolveStatus::infeasible) {
                EXPECT_EQ(run.reductions.records(), c.records);
            }
        }
    }
}

// With x0 = x1 the cost is -2 (x0 + x2), so the second row sets the optimum at -8. As x0 also
// appears in that row, its elimination must carry over there.
TEST(plps_doubleton_equations, presolve_postsolves_to_the_original_optimum) {
    plps_env env;
    // x0 - x1 = 0 and x0 + x2 <= 4: x0 is aggregated out through the equation.
    const TinyModel model{
        {-1.0, -1.0, -2.0}, {0.0, 1.0, 0.0}, {5.0, 10.0, 3.0}, {}, {{1.0, -1.0, 0.0}, {1.0, 0.0, 1.0}},
        {0.0, -inf},        {0.0, 4.0}};
    const Problem reduced = expect_postsolved_optimum(model, std::make_unique<SimpleSubstitution>());
    // Without this check a method that reduced nothing could still pass.
    EXPECT_LT(reduced.getNCols(), 3);
}

}  // namespace
}  // namespace plps::testing
