// Probing view: the domain-reduction thresholds of propagated bounds, the
// infeasibility tolerance, the reset to the problem's state, and what the
// comparison of the two branches of a probe yields.

#include "solvers/plps/presolve/probing_view.h"

#include <gtest/gtest.h>

#include <vector>

#include "solvers/plps/presolve/tests/method_harness.h"
#include "solvers/plps/presolve/tests/plps_env.h"

namespace plps::testing {
namespace {

// Both branches of probing binary column x; returns analyzeImplications.
bool probe(ProbingView& view, int x) {
    view.probingCol = x;
    view.probingValue = true;
    view.changeLb(x, 1.0);
    view.propagateDomains();
    view.storeImplications();
    view.reset();
    view.probingCol = x;
    view.probingValue = false;
    view.changeUb(x, 0.0);
    view.propagateDomains();
    const bool both = view.analyzeImplications();
    view.reset();
    return both;
}

// Column 0 is a binary x, column 1 a y in [0, yUpper]; one row per entry of
// `rows` given as (x coefficient, y coefficient, lhs, rhs).
TinyModel binary_and_y(double yUpper, const std::vector<std::vector<double>>& rows, bool yIntegral = false) {
    TinyModel m{{0.0, 0.0}, {0.0, 0.0}, {1.0, yUpper}, {true, yIntegral}, {}, {}, {}};
    for (const auto& r : rows) {
        m.rows.push_back({r[0], r[1]});
        m.lhs.push_back(r[2]);
        m.rhs.push_back(r[3]);
    }
    return m;
}

struct branch_case {
    const char* name;
    TinyModel model;
    bool impliedIntegral;  // flag y implied-integral in the problem
    bool infeasible;
    double yLower;
    double yUpper;
};

TEST(plps_probing_view, filters_the_bounds_of_the_branch_x_equal_one) {
    const double tau = 1e-6;
    const branch_case cases[] = {
        // (10 - 8) / 10 = 0.2 is below the continuous threshold 0.3.
        {"small_reduction_of_a_continuous_column_dropped", binary_and_y(10.0, {{2.0, 1.0, -inf, 10.0}}), false, false,
         0.0, 10.0},
        {"large_reduction_of_a_continuous_column_kept", binary_and_y(10.0, {{4.0, 1.0, -inf, 10.0}}), false, false, 0.0,
         6.0},
        // 9.5 rounds down to 9 and 1/10 passes the integral threshold.
        {"implied_integral_column_rounded", binary_and_y(10.0, {{0.5, 1.0, -inf, 10.0}}), true, false, 0.0, 9.0},
        // y >= x: the bound 1 exceeds y's upper bound by at most tau.
        {"lower_bound_within_tolerance_fixes_at_the_upper", binary_and_y(1.0 - tau / 2, {{-1.0, 1.0, 0.0, inf}}), false,
         false, 1.0 - tau / 2, 1.0 - tau / 2},
        {"lower_bound_beyond_tolerance_is_infeasible", binary_and_y(0.99, {{-1.0, 1.0, 0.0, inf}}), false, true, 0.0,
         0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        plps_env env;
        MethodRun run(c.model);
        if (c.impliedIntegral) run.problem.domains.flags[1].set(ColFlag::kImpliedIntegerCol);
        ProbingView view(run.problem, run.num);
        view.changeLb(0, 1.0);
        view.propagateDomains();
        EXPECT_EQ(view.isInfeasible(), c.infeasible);
        if (!c.infeasible) {
            EXPECT_DOUBLE_EQ(view.lowerBound(1), c.yLower);
            EXPECT_DOUBLE_EQ(view.upperBound(1), c.yUpper);
        }
        view.reset();
        EXPECT_FALSE(view.isInfeasible());
        EXPECT_EQ(view.upperBound(1), run.problem.domains.upper_bounds[1]);
    }
}

TEST(plps_probing_view, reset_restores_a_huge_bound_and_the_activities) {
    plps_env env;
    // y in [-1e9, 5]: its lower bound is huge; row x + y <= 10.
    MethodRun run(binary_and_y(5.0, {{1.0, 1.0, -inf, 10.0}}));
    run.problem.domains.lower_bounds[1] = -1e9;
    run.problem.domains.flags[1].set(ColFlag::kLowerHuge);
    run.problem.recomputeAllActivities();
    ProbingView view(run.problem, run.num);
    view.changeLb(1, 0.0);
    EXPECT_FALSE(view.flags(1).test(ColFlag::kLowerHuge));
    EXPECT_EQ(view.activity(0).minInfCount, run.problem.activities[0].minInfCount - 1);
    view.reset();
    EXPECT_EQ(view.flags(1), run.problem.domains.flags[1]);
    EXPECT_EQ(view.lowerBound(1), -1e9);
    EXPECT_EQ(view.activity(0), run.problem.activities[0]);
    EXPECT_EQ(view.work, 1 * 2);  // one row of two entries restored
}

TEST(plps_probing_view, compares_the_two_branches) {
    struct probe_case {
        const char* name;
        TinyModel model;
        bool bothInfeasible;
        std::vector<ProbingBoundChg> bounds;
        std::vector<ProbingSubstitution> substitutions;
    };
    const probe_case cases[] = {
        // x = 1 gives y <= 3, x = 0 gives y <= 5: y <= 5 with reason x.
        {"weaker_of_the_two_upper_bounds",
         binary_and_y(10.0, {{7.0, 1.0, -inf, 10.0}, {-5.0, 1.0, -inf, 5.0}}),
         false,
         {ProbingBoundChg(5.0, 1, true, 0)},
         {}},
        // x + y <= 1.5 with y in [1, 2]: x = 1 is infeasible; x = 0 holds,
        // with x's own bound among the results.
        {"first_branch_infeasible",
         [] {
             TinyModel m = binary_and_y(2.0, {{1.0, 1.0, -inf, 1.5}});
             m.lower[1] = 1.0;
             return m;
         }(),
         false,
         {ProbingBoundChg(0.0, 0, true, -1), ProbingBoundChg(1.5, 1, true, -1)},
         {}},
        {"both_branches_infeasible", binary_and_y(1.0, {{-1.0, 2.0, 1.5, inf}, {0.5, 1.0, -inf, 0.5}}), true, {}, {}},
        // y = x: each branch fixes y at the probed value.
        {"fixed_in_both_branches_becomes_a_substitution",
         binary_and_y(1.0, {{-1.0, 1.0, 0.0, 0.0}}),
         false,
         {},
         {{1.0, 0.0, 1, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        plps_env env;
        MethodRun run(c.model);
        ProbingView view(run.problem, run.num);
        EXPECT_EQ(probe(view, 0), c.bothInfeasible);
        EXPECT_EQ(view.probingBoundChanges, c.bounds);
        EXPECT_EQ(view.probingSubstitutions, c.substitutions);
    }
}

}  // namespace
}  // namespace plps::testing
