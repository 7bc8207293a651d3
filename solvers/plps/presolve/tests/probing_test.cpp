// Probing: fixings from an infeasible branch, the weaker of two bounds with
// its probing reason, substitutions of a column that follows the probed
// one, the infeasible verdict with its column, the time limit, and a
// presolve with the method that postsolves to the original optimum.

#include "solvers/plps/presolve/probing.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "solvers/plps/presolve/tests/method_harness.h"
#include "solvers/plps/presolve/tests/plps_env.h"

namespace plps::testing {
namespace {

// Column 0 a binary x, column 1 a continuous y in [yLower, yUpper]; rows
// given as (x coefficient, y coefficient, lhs, rhs).
TinyModel x_and_y(double yLower, double yUpper, const std::vector<std::vector<double>>& rows, bool yIntegral = false) {
    TinyModel m{{1.0, 1.0}, {0.0, yLower}, {1.0, yUpper}, {true, yIntegral}, {}, {}, {}};
    for (const auto& r : rows) {
        m.rows.push_back({r[0], r[1]});
        m.lhs.push_back(r[2]);
        m.rhs.push_back(r[3]);
    }
    return m;
}

struct probing_case {
    const char* name;
    TinyModel model;
    std::map<std::string, std::string> params;
    PresolveStatus status;
    std::vector<Reduction> records;
};

TEST(plps_probing, records_what_the_branches_imply_per_case) {
    const probing_case cases[] = {
        {"no_integral_column", {{1.0}, {0.0}, {1.0}, {}, {{1.0}}, {-inf}, {0.5}}, {}, PresolveStatus::unchanged, {}},
        {"no_binary_column", {{1.0}, {0.0}, {2.0}, {true}, {{1.0}}, {-inf}, {1.5}}, {}, PresolveStatus::unchanged, {}},
        // x + y <= 1.5 with y in [1, 2]: x = 1 is infeasible; x = 0 gives y <= 1.5.
        {"up_branch_infeasible",
         x_and_y(1.0, 2.0, {{1.0, 1.0, -inf, 1.5}}),
         {{"plps.verify_veripb", "1"}},
         PresolveStatus::reduced,
         {col_rec(kColUpperBound, 0, 0.0), col_rec(kColUpperBound, 1, 1.5)}},
        // x + y >= 1.5 with y in [0, 1]: x = 0 is infeasible; x = 1 gives y >= 0.5.
        {"down_branch_infeasible",
         x_and_y(0.0, 1.0, {{1.0, 1.0, 1.5, inf}}),
         {},
         PresolveStatus::reduced,
         {col_rec(kColLowerBound, 0, 1.0), col_rec(kColLowerBound, 1, 0.5)}},
        // x = 1 gives y <= 3, x = 0 gives y <= 5.
        {"weaker_bound_without_reason",
         x_and_y(0.0, 10.0, {{7.0, 1.0, -inf, 10.0}, {-5.0, 1.0, -inf, 5.0}}),
         {},
         PresolveStatus::reduced,
         {col_rec(kColUpperBound, 1, 5.0)}},
        {"weaker_bound_with_its_probing_reason",
         x_and_y(0.0, 10.0, {{7.0, 1.0, -inf, 10.0}, {-5.0, 1.0, -inf, 5.0}}),
         {{"plps.verify_veripb", "1"}},
         PresolveStatus::reduced,
         {col_rec(kColProbingUpperReason, 0, 1.0), col_rec(kColUpperBound, 1, 5.0)}},
        // y = x with both binary: the higher index follows the lower.
        {"binary_following_the_probed_column",
         x_and_y(0.0, 1.0, {{-1.0, 1.0, 0.0, 0.0}}, true),
         {},
         PresolveStatus::reduced,
         {col_rec(kColReplace, 1, 1.0), col_rec(kColPayload, 0, 0.0)}},
        {"time_limit_reached_records_nothing",
         x_and_y(1.0, 2.0, {{1.0, 1.0, -inf, 1.5}}),
         {{"plps.time_limit", "0"}},
         PresolveStatus::unchanged,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        plps_env env;
        env.set(c.params);
        MethodRun run(c.model);
        Probing method;
        method.initialize(run.problem);
        EXPECT_EQ(run.execute(method), c.status);
        EXPECT_EQ(run.reductions.records(), c.records);
    }
}

TEST(plps_probing, both_branches_infeasible_name_the_column) {
    plps_env env;
    // x = 1 needs y >= 1.25 and x = 0 needs y in [0.75, 0.5]; y in [0, 1].
    MethodRun run(x_and_y(0.0, 1.0, {{-1.0, 2.0, 1.5, inf}, {0.5, 1.0, -inf, 0.5}}));
    Probing method;
    method.initialize(run.problem);
    int cause = -1;
    double elapsed = 0.0;
    Timer timer(elapsed);
    EXPECT_EQ(method.execute(run.problem, run.update, run.num, run.reductions, timer, cause),
              PresolveStatus::infeasible);
    EXPECT_EQ(cause, 0);
    EXPECT_TRUE(run.reductions.records().empty());
}

TEST(plps_probing, presolve_postsolves_to_the_original_optimum) {
    plps_env env;
    const TinyModel cases[] = {
        x_and_y(1.0, 2.0, {{1.0, 1.0, -inf, 1.5}}),
        x_and_y(0.0, 1.0, {{-1.0, 1.0, 0.0, 0.0}}, true),
    };
    for (TinyModel model : cases) {
        model.objective = {-1.0, -2.0};
        expect_postsolved_optimum(model, std::make_unique<Probing>());
    }
}

}  // namespace
}  // namespace plps::testing
