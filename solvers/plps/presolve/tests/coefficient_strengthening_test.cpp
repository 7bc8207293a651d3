// Coefficient strengthening: integral coefficients above the row's largest
// excess over its side are cut to it in <= and >= rows, other rows are left
// alone, both loops record the same, and the strengthened model postsolves
// to its optimum.

#include "solvers/plps/presolve/coefficient_strengthening.h"

#include <gtest/gtest.h>

#include "solvers/plps/presolve/tests/method_harness.h"
#include "solvers/plps/presolve/tests/plps_env.h"

namespace plps::testing {
namespace {

// min -x - y over lhs <= a x + b y <= rhs, x integral in [0, 1], y in [0, 1].
TinyModel knapsack(double a, double b, double lhs, double rhs) {
    return {{-1.0, -1.0}, {0.0, 0.0}, {1.0, 1.0}, {true, false}, {{a, b}}, {lhs}, {rhs}};
}

TEST(plps_coefficient_strengthening, cuts_integral_coefficients_to_the_rows_excess) {
    struct strengthen_case {
        const char* name;
        TinyModel model;
        std::vector<Reduction> expected;
    };
    const strengthen_case cases[] = {
        {"<= row: 5x + y <= 5.5 becomes 0.5x + y <= 1",
         knapsack(5.0, 1.0, -inf, 5.5),
         {{0.0, 0, kRowLock}, {0.5, 0, 0}, {1.0, 0, kRowRhs}}},
        {">= row: -5x - y >= -5.5 becomes -0.5x - y >= -1",
         knapsack(-5.0, -1.0, -5.5, inf),
         {{0.0, 0, kRowLock}, {-0.5, 0, 0}, {-1.0, 0, kRowLhs}}},
        {"an excess within the tolerance of an integer is rounded up",
         knapsack(5.0, 1.0, -inf, 3.0000001),
         {{0.0, 0, kRowLock}, {3.0, 0, 0}, {1.0000001, 0, kRowRhs}}},
        {"ranged rows are left alone", knapsack(5.0, 1.0, 1.0, 5.5), {}},
        {"only a continuous coefficient exceeds the excess", knapsack(0.25, 5.0, -inf, 5.0), {}},
    };
    for (const strengthen_case& c : cases) {
        for (const char* parallel : {"true", "false"}) {
            SCOPED_TRACE(std::string(c.name) + " parallel=" + parallel);
            plps_env env;
            env.set({{"plps.coef_strengthening_parall", parallel}});
            CoefficientStrengthening method;
            const Executed run = execute_method(c.model, method);
            EXPECT_EQ(run.status, c.expected.empty() ? PresolveStatus::unchanged : PresolveStatus::reduced);
            ASSERT_EQ(run.reductions.records().size(), c.expected.size());
            for (std::size_t k = 0; k < c.expected.size(); ++k) {
                EXPECT_NEAR(run.reductions.records()[k].value, c.expected[k].value, 1e-12);
                EXPECT_EQ(run.reductions.records()[k].row, c.expected[k].row);
                EXPECT_EQ(run.reductions.records()[k].col, c.expected[k].col);
            }
        }
    }
}

TEST(plps_coefficient_strengthening, a_strengthened_knapsack_postsolves_to_its_optimum) {
    plps_env env;
    presolve_and_postsolve(knapsack(5.0, 1.0, -inf, 5.5), std::make_unique<CoefficientStrengthening>(), {1.0, 0.5});
}

}  // namespace
}  // namespace plps::testing
