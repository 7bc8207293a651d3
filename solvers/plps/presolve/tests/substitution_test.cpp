// Substitution: the implied-free column chosen for an equation, with the
// rows that imply its bounds; the integral rules, the Markowitz test, the
// binary switch and the coefficient check; a presolve with the method that
// postsolves to the original optimum.

#include "solvers/plps/presolve/substitution.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "solvers/plps/presolve/tests/method_harness.h"
#include "solvers/plps/presolve/tests/plps_env.h"

namespace plps::testing {
namespace {

struct substitution_case {
    const char* name;
    TinyModel model;
    std::map<std::string, std::string> params;
    std::vector<Reduction> records;  // empty: unchanged
};

// Records of substituting `col` through equation `row` with the reason rows.
std::vector<Reduction> substituted(int col, int row, int lowerRow = -1, int upperRow = -1) {
    std::vector<Reduction> out{row_rec(kRowLock, row)};
    if (lowerRow != -1) out.push_back(row_rec(kRowLock, lowerRow));
    if (upperRow != -1) out.push_back(row_rec(kRowLock, upperRow));
    out.push_back(col_rec(kColBoundsLock, col));
    if (lowerRow != -1) out.push_back(row_rec(kRowImpliedBounds, lowerRow, 1.0));
    if (upperRow != -1) out.push_back(row_rec(kRowImpliedBounds, upperRow, 0.0));
    out.push_back(col_rec(kColAggregateFree, col, row));
    return out;
}

// x + y = 5 with x in [0, 10] (no cost, so tried first) and y in [0, yUpper];
// `lowerRow` adds x - z >= 0 with z in [0, 1].
TinyModel pair_equation(double yUpper, bool lowerRow) {
    TinyModel m{{0.0, 1.0, 1.0}, {0.0, 0.0, 0.0}, {10.0, yUpper, 1.0}, {}, {{1.0, 1.0, 0.0}}, {5.0}, {5.0}};
    if (lowerRow) {
        m.rows.push_back({1.0, 0.0, -1.0});
        m.lhs.push_back(0.0);
        m.rhs.push_back(inf);
    }
    return m;
}

// b + n = 1 with b binary (no cost) and n integral in [0, 2]; b - z >= 0
// implies b >= 0 and n + z <= 100 gives n as many entries as b.
TinyModel binary_and_integer() {
    return {{0.0, 1.0, 1.0},
            {0.0, 0.0, 0.0},
            {1.0, 2.0, 1.0},
            {true, true, false},
            {{1.0, 1.0, 0.0}, {1.0, 0.0, -1.0}, {0.0, 1.0, 1.0}},
            {1.0, 0.0, -inf},
            {1.0, inf, 100.0}};
}

// 3x + 1000y = 10 with x and y free, y integral (so only x is a
// candidate), and x with coefficient `other` in a second row.
TinyModel markowitz_row(double other) {
    return {{1.0, 1.0},   {-inf, -inf}, {inf, inf}, {false, true}, {{3.0, 1000.0}, {other, 0.0}},
            {10.0, -inf}, {10.0, 1e6}};
}

TEST(plps_substitution, records_the_chosen_column_per_case) {
    const substitution_case cases[] = {
        {"free_column_needs_no_reason_row",
         {{0.0, 1.0}, {-inf, 0.0}, {inf, 5.0}, {}, {{1.0, 1.0}}, {5.0}, {5.0}},
         {},
         substituted(0, 0)},
        {"bounds_implied_by_the_equation", pair_equation(5.0, false), {}, substituted(0, 0)},
        {"lower_bound_from_another_row", pair_equation(6.0, true), {}, substituted(0, 0, 1)},
        {"no_row_implies_the_lower_bound", pair_equation(6.0, false), {}, {}},
        // 4y + 2x = 6 over free integers: only x has the smallest coefficient.
        {"integral_row_offers_the_smallest_coefficient",
         {{1.0, 1.0}, {-inf, -inf}, {inf, inf}, {true, true}, {{4.0, 2.0}}, {6.0}, {6.0}},
         {},
         substituted(1, 0)},
        {"integral_row_with_coefficients_not_multiples",
         {{1.0, 1.0}, {-inf, -inf}, {inf, inf}, {true, true}, {{2.0, 3.0}}, {6.0}, {6.0}},
         {},
         {}},
        {"markowitz_refuses_a_small_pivot", markowitz_row(400.0), {}, {}},
        {"markowitz_accepts_below_the_column_limit", markowitz_row(200.0), {}, substituted(0, 0)},
        {"binary_substituted_with_general_integers_allowed", binary_and_integer(), {}, substituted(0, 0, 1)},
        {"binary_kept_beside_a_general_integer",
         binary_and_integer(),
         {{"plps.substitut_bin_ints", "0"}},
         substituted(1, 0)},
        // x + 1e4 y = 1 where x also has 1e5 elsewhere: 1e5 * 1e4 is huge.
        {"huge_coefficient_ends_the_call",
         {{1.0, 1.0}, {-inf, 0.0}, {inf, 1.0}, {}, {{1.0, 1e4}, {1e5, 0.0}}, {1.0, -inf}, {1.0, 1e6}},
         {{"plps.markowitz_tolerance", "0"}},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        plps_env env;
        env.set(c.params);
        MethodRun run(c.model);
        Substitution method;
        method.initialize(run.problem);
        EXPECT_EQ(run.execute(method), c.records.empty() ? PresolveStatus::unchanged : PresolveStatus::reduced);
        EXPECT_EQ(run.reductions.records(), c.records);
    }
}

TEST(plps_substitution, used_equations_are_tried_after_fresh_ones) {
    plps_env env;
    // Two equal free-column equations and one reduction per call: the one
    // used first goes last in the next call, whatever the random order.
    env.set({{"plps.max_reduction_seq", "1"}});
    const TinyModel model{{0.0, 0.0, 0.0, 0.0},
                          {-inf, 0.0, -inf, 0.0},
                          {inf, 5.0, inf, 5.0},
                          {},
                          {{1, 1, 0, 0}, {0, 0, 1, 1}},
                          {5.0, 5.0},
                          {5.0, 5.0}};
    MethodRun run(model);
    Substitution method;
    method.initialize(run.problem);
    ASSERT_EQ(run.execute(method), PresolveStatus::reduced);
    const int first = run.reductions.records().front().row;
    ASSERT_EQ(run.execute(method), PresolveStatus::reduced);
    EXPECT_NE(run.reductions.records().front().row, first);
}

TEST(plps_substitution, presolve_postsolves_to_the_original_optimum) {
    plps_env env;
    // x + y = 5 and x - z >= 0 with costs that pull y down and z up.
    TinyModel model = pair_equation(6.0, true);
    model.objective = {0.0, 1.0, -2.0};
    expect_postsolved_optimum(model, std::make_unique<Substitution>());
}

}  // namespace
}  // namespace plps::testing
