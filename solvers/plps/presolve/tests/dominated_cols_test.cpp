// Dominated columns: the known fixings with and without a reason row, the
// columns never fixed, the refusal of the reverse pair of two identical
// columns, the switch by "plps.dual_reduct_mode", and a presolve with the
// method postsolved to the original optimum.

#include "solvers/plps/presolve/dominated_cols.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "solvers/plps/presolve/tests/method_harness.h"
#include "solvers/plps/presolve/tests/plps_env.h"

namespace plps::testing {
namespace {

struct domcol_case {
    const char* name;
    TinyModel model;
    std::vector<Reduction> records;
};

std::vector<Reduction> fixing(int better, int fixed, double value, int reason = -1) {
    std::vector<Reduction> r{col_rec(kColLock, better), col_rec(kColBoundsLock, better), col_rec(kColLock, fixed),
                             col_rec(kColBoundsLock, fixed)};
    if (reason >= 0) r.push_back(row_rec(kRowLock, reason));
    r.push_back(col_rec(kColDominating, fixed, better));
    if (reason >= 0) r.push_back(row_rec(kRowReason, reason));
    r.push_back(col_rec(kColFix, fixed, value));
    return r;
}

// x0 + x1 <= 10 and x0 + x1 <= 5, both in [0, 5]: the second row implies
// the upper bound of x0.
TinyModel implied_by_row(std::vector<double> cost) {
    return {cost, {0.0, 0.0}, {5.0, 5.0}, {}, {{1.0, 1.0}, {1.0, 1.0}}, {-inf, -inf}, {10.0, 5.0}};
}

TEST(plps_dominated_cols, records_the_known_fixings) {
    const domcol_case cases[] = {
        {"cheaper_column_with_infinite_bound_fixes_the_other",
         {{1.0, 2.0}, {0.0, 0.0}, {inf, 5.0}, {}, {{1.0, 1.0}}, {-inf}, {10.0}},
         fixing(0, 1, 0.0)},
        {"of_two_identical_columns_only_the_later_is_fixed",
         {{1.0, 1.0}, {0.0, 0.0}, {inf, inf}, {}, {{1.0, 1.0}}, {-inf}, {10.0}},
         fixing(0, 1, 0.0)},
        {"bound_implied_by_a_row_names_it_as_reason", implied_by_row({1.0, 2.0}), fixing(0, 1, 0.0, 1)},
        {"integral_column_never_fixes_a_continuous_one",
         {{1.0, 2.0}, {0.0, 0.0}, {inf, 5.0}, {true, false}, {{1.0, 1.0}}, {-inf}, {10.0}},
         {}},
        {"free_column_is_never_fixed", {{1.0, 2.0}, {0.0, -inf}, {inf, inf}, {}, {{1.0, 1.0}}, {-inf}, {10.0}}, {}},
        {"single_column", {{1.0}, {0.0}, {inf}, {}, {{1.0}}, {-inf}, {10.0}}, {}},
        // Candidates but no rows: the search still walks them, one per chunk.
        {"candidates_without_rows", {{1.0, 2.0}, {0.0, 0.0}, {inf, inf}, {}, {}, {}, {}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        plps_env env;
        MethodRun run(c.model);
        DominatedCols method;
        EXPECT_EQ(run.execute(method), c.records.empty() ? PresolveStatus::unchanged : PresolveStatus::reduced);
        EXPECT_EQ(run.reductions.records(), c.records);
    }
}

TEST(plps_dominated_cols, runs_only_with_all_dual_reductions) {
    for (const char* mode : {"0", "1", "2"}) {
        SCOPED_TRACE(mode);
        plps_env env;
        env.set({{"plps.dual_reduct_mode", mode}});
        DominatedCols method;
        method.initialize(build(implied_by_row({1.0, 2.0})));
        EXPECT_EQ(method.isEnabled(), mode[0] == '2');
    }
}

TEST(plps_dominated_cols, presolve_postsolves_to_the_original_optimum) {
    plps_env env;
    const Problem reduced = expect_postsolved_optimum(implied_by_row({-2.0, -1.0}), std::make_unique<DominatedCols>());
    EXPECT_LT(reduced.getNCols(), 2);
}

}  // namespace
}  // namespace plps::testing
