// Simplify inequalities: the common divisor of two coefficients (with
// values beyond 64-bit integers refused), the rows it simplifies and those
// it leaves, the record cap of the sequential loop, and a presolve with the
// method postsolved to the original optimum.

#include "solvers/plps/presolve/simplify_inequalities.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "solvers/plps/presolve/tests/method_harness.h"
#include "solvers/plps/presolve/tests/plps_env.h"

namespace plps::testing {
namespace {

TEST(plps_simplify_inequalities, common_divisor_of_two_coefficients) {
    struct gcd_case {
        double a, b, gcd;
    };
    const gcd_case cases[] = {
        {6, 4, 2},         {7.5, 2.5, 2.5},    {1.5, 2.5, 0.5},
        {0.1, 0.25, 0.05}, {0, 3, 0},          {2e19, 1e19, 1e19},  // by the ratio, never converting the values
        {1e19, 0.5, 0},                                             // 600a is beyond 2^63: no divisor, the row stays
        {0.5, 1e19, 0},    {1e19, 3e19, 1e19},                      // integral but beyond 2^63: never converted
    };
    const Num num;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + ", " + std::to_string(c.b));
        EXPECT_NEAR(SimplifyInequalities::computeGreatestCommonDivisor(c.a, c.b, num), c.gcd, 1e-12);
    }
}

struct simplify_case {
    const char* name;
    TinyModel model;  // one row
    std::vector<Reduction> records;
};

// One row over three columns in [0, 1]; `integral` says which are integral.
TinyModel one_row(std::vector<double> coefs, double lhs, double rhs, std::vector<bool> integral) {
    return {{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, {1.0, 1.0, 1.0}, integral, {coefs}, {lhs}, {rhs}};
}

TEST(plps_simplify_inequalities, records_the_known_simplification_per_row) {
    const simplify_case cases[] = {
        {"continuous_entry_dropped_and_rhs_rounded",
         one_row({6, 4, 0.5}, -inf, 9, {true, true, false}),
         {row_rec(kRowLock, 0), row_rec(kRowGcd, 0, 2.0), Reduction{0.0, 0, 2}, row_rec(kRowRhs, 0, 8.0)}},
        {"greater_equal_form_rounds_the_lhs_up",
         one_row({4, 2, 0}, 3, inf, {true, true, true}),
         {row_rec(kRowLock, 0), row_rec(kRowGcd, 0, 4.0), Reduction{0.0, 0, 1}, row_rec(kRowLhs, 0, 4.0)}},
        {"divisor_drops_to_one", one_row({3, 2, 0}, -inf, 4, {true, true, true}), {}},
        {"zero_rhs_keeps_its_side_but_drops_entries",
         one_row({-6, 4, -1}, -inf, 0, {true, true, true}),
         {row_rec(kRowLock, 0), row_rec(kRowGcd, 0, 2.0), Reduction{0.0, 0, 2}}},
        {"equations_are_left_alone", one_row({6, 4, 0.5}, 9, 9, {true, true, false}), {}},
        {"ranged_rows_are_left_alone", one_row({6, 4, 0.5}, 1, 9, {true, true, false}), {}},
        {"continuous_column_first_ends_the_row", one_row({6, 4, 0.5}, -inf, 9, {false, true, true}), {}},
    };
    for (const auto& c : cases) {
        for (const char* parallel : {"0", "1"}) {
            SCOPED_TRACE(std::string(c.name) + (parallel[0] == '1' ? " parallel" : " sequential"));
            plps_env env;
            env.set({{"plps.simplify_inequalit_parall", parallel}});
            MethodRun run(c.model);
            SimplifyInequalities method;
            EXPECT_EQ(run.execute(method), c.records.empty() ? PresolveStatus::unchanged : PresolveStatus::reduced);
            EXPECT_EQ(run.reductions.records(), c.records);
        }
    }
}

TEST(plps_simplify_inequalities, sequential_cap_stops_before_the_next_row) {
    plps_env env;
    env.set({{"plps.simplify_inequalit_parall", "0"}, {"plps.max_reduction_seq", "1"}});
    TinyModel model = one_row({6, 4, 0.5}, -inf, 9, {true, true, false});
    model.rows.push_back({6, 4, 0.5});
    model.lhs.push_back(-inf);
    model.rhs.push_back(9);
    MethodRun run(model);
    SimplifyInequalities method;
    EXPECT_EQ(run.execute(method), PresolveStatus::reduced);
    EXPECT_EQ(run.reductions.transactions().size(), 1U);
}

TEST(plps_simplify_inequalities, presolve_postsolves_to_the_original_optimum) {
    plps_env env;
    // max 6x + 4y + 0.5z under 6x + 4y + 0.5z <= 9: the optimum is 8.5 both
    // before and after the row loses z and gets rhs 8.
    expect_postsolved_optimum(
        {{-6.0, -4.0, -0.5}, {0.0, 0.0, 0.0}, {1.0, 1.0, 1.0}, {true, true, false}, {{6, 4, 0.5}}, {-inf}, {9}},
        std::make_unique<SimplifyInequalities>());
}

}  // namespace
}  // namespace plps::testing
