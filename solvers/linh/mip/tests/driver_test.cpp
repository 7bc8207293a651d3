// The MIP solver's data on tiny models: setup (row rounding, column lists,
// infeasible fixings), the cutoff derived from an incumbent, gaps, limits,
// the termination record, the trivial heuristics and the incumbent checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "solvers/linh/mip/driver/HgMipSolver.h"
#include "solvers/linh/mip/driver/HgMipSolverData.h"
#include "solvers/linh/mip/tests/mip_fixture.h"

namespace linh::testing {
namespace {

constexpr HgVarType kImpl = HgVarType::kImplicitInteger;

// min c x s.t. 2 x + 4 y <= 7.5 over two columns of the given types.
HgLp roundingModel(HgVarType second, std::vector<double> cost = {1, 1}) {
    return tinyMip({std::move(cost), {0, 0}, {10, 10}, {kInt, second}, {{2, 4}}, {-kInf}, {7.5}});
}

TEST(mip_setup, integral_rows_get_rounded_sides_and_the_columns_are_classified) {
    struct Case {
        const char* name;
        HgVarType second;
        double upper;
        std::vector<int> integer, implied, continuous;
    };
    const Case cases[] = {
        {"all integer", kInt, 7.0, {0, 1}, {}, {}},
        {"implied integer", kImpl, 7.0, {0}, {1}, {}},
        // The row is scaled by 1/4 for its continuous coefficient 4 and
        // its side is not rounded.
        {"continuous column keeps the side", kCont, 1.875, {0}, {}, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MipFixture fx(roundingModel(c.second));
        EXPECT_EQ(fx.mip().modelStatus, HgModelStatus::kNotset);
        EXPECT_EQ(fx.data().presolvedModel.row_upper_[0], c.upper);
        EXPECT_EQ(fx.data().rowIntegral[0], c.second == kCont ? 0 : 1);
        EXPECT_EQ(fx.data().integerCols, c.integer);
        EXPECT_EQ(fx.data().impliedIntegerCols, c.implied);
        EXPECT_EQ(fx.data().continuousCols, c.continuous);
        // The model the solver was given is never changed.
        EXPECT_EQ(fx.lp.row_upper_[0], 7.5);
    }
}

TEST(mip_setup, a_fractionally_fixed_integer_column_makes_the_model_infeasible) {
    MipFixture fx(tinyMip({{1, 1}, {2.5, 0}, {2.5, 3}, {kInt, kInt}, {{1, 1}}, {-kInf}, {10}}));
    EXPECT_EQ(fx.mip().modelStatus, HgModelStatus::kInfeasible);
    EXPECT_EQ(fx.data().lowerBound, kInf);
    EXPECT_EQ(static_cast<double>(fx.data().prunedTreeWeight), 1.0);
}

TEST(mip_setup, the_report_level_sets_the_display_frequency) {
    for (const auto& [level, frequency] : {std::pair{0, 0}, {1, 2000}, {2, 100}}) {
        MipFixture fx(roundingModel(kInt), [level = level](HgOptions& o) { o.mip_report_level = level; });
        EXPECT_EQ(fx.data().displayFrequency, frequency) << level;
    }
}

TEST(mip_incumbent, the_cutoff_and_the_optimality_bound_follow_the_objective_scale) {
    struct Case {
        const char* name;
        std::vector<double> cost;
        double incumbent, relGap, expected;
    };
    // Integral costs give scale 1: floor(10 - 0.5) + feastol; fractional
    // ones have none: the value less feastol.
    const Case cases[] = {
        {"integral scale, cutoff", {1, 1}, 10, 0, 9 + 1e-6},
        {"no scale, cutoff", {1.5, std::sqrt(2.0)}, 10, 0, 10 - 1e-6},
        {"no scale, relative gap", {1.5, std::sqrt(2.0)}, 200, 0.01, 198},
        {"integral scale, relative gap", {1, 1}, 200, 0.01, 198.000001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MipFixture fx(roundingModel(kInt, c.cost));
        EXPECT_NEAR(fx.data().computeNewUpperLimit(c.incumbent, 0, c.relGap), c.expected, 1e-12);
    }
}

TEST(mip_incumbent, a_new_incumbent_lowers_the_bounds_and_a_worse_one_changes_nothing) {
    // max x + y s.t. 2x + 4y <= 7.5 (minimised as -x - y).
    MipFixture fx(roundingModel(kInt, {-1, -1}));
    HgMipSolverData& d = fx.data();
    ASSERT_TRUE(d.trySolution({1, 1}, kSolutionSourceHeuristic));
    EXPECT_EQ(d.upperBound, -2);
    EXPECT_NEAR(d.cutoffBound, -3 + 1e-6, 1e-12);
    EXPECT_EQ(d.numImprovingSolutions, 1);
    EXPECT_EQ(fx.mip().solutionObjective, -2);
    ASSERT_TRUE(d.trySolution({0, 1}, kSolutionSourceHeuristic));
    EXPECT_EQ(d.upperBound, -2);
    EXPECT_EQ(d.numImprovingSolutions, 1);
    EXPECT_EQ(d.incumbent, (std::vector<double>{1, 1}));
}

TEST(mip_incumbent, points_are_checked_against_length_bounds_integrality_and_rows) {
    MipFixture fx(roundingModel(kImpl));
    HgMipSolverData& d = fx.data();
    const struct {
        const char* name;
        std::vector<double> point;
        bool accepted;
    } cases[] = {
        {"wrong length", {1}, false},
        {"fractional integer column", {0.5, 1}, false},
        {"fractional implied-integer column passes", {1, 0.5}, true},
        {"row violated", {3, 1}, false},
        {"bound violated", {-1, 0}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(d.trySolution(c.point, kSolutionSourceNone), c.accepted) << c.name;
}

// A point off a row side or a bound is judged as the answer's final check
// judges it: a bound by the difference against the tolerance, a row by the
// difference against the tolerance times the row's size (here its side,
// 24). Tested as `value >= lower - tol`, the rounding of 3 - 1e-6 let a
// bound 1.00000000014e-6 outside pass, so an incumbent beat the optimum and
// the solve then ended in an error. Model: x integer in [0, 10], y in
// [0, 100], z in [3, 100], -y <= -24.
TEST(mip_incumbent, a_point_at_the_tolerance_edge_is_judged_by_its_difference) {
    MipFixture fx(tinyMip({{1, 1, 1}, {0, 0, 3}, {10, 100, 100}, {kInt, kCont, kCont}, {{0, -1, 0}}, {-kInf}, {-24}}));
    const double tol = fx.options.mip_feasibility_tolerance;
    ASSERT_EQ(tol, 1e-6);
    const struct {
        const char* name;
        double y, z;
        bool feasible;
    } cases[] = {
        {"inside", 30, 5, true},
        {"row beyond the tolerance times its size", 24 - 2.5e-5, 5, false},
        {"row within the tolerance times its size", 24 - 2.3e-5, 5, true},
        {"row within the tolerance", 24 - 5e-7, 5, true},
        // 3 - fl(3 - tol) = 1.00000000014e-6.
        {"bound at the rounded edge", 30, 3.0 - 1e-6, false},
        {"bound within the tolerance", 30, 3 - 5e-7, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        double bound = 0, row = 0, integrality = 0;
        HgCDouble objective = 0;
        EXPECT_EQ(fx.solver->solutionFeasible(&fx.lp, {0, c.y, c.z}, bound, row, integrality, objective), c.feasible);
        EXPECT_EQ(std::max(bound, row) > tol, !c.feasible);
    }
}

// The end-of-run check of a point in the model as written judges it by the
// row rule and repairs one that fails: the integer columns at their integers
// move their terms to the sides and an LP over the continuous columns alone
// completes it. Model: min 4.9 s0 + 8.3 s2 with s0 - s2 + 1e8 y <= 99999985,
// s2 - s0 - 1e8 y <= -20.19, s0 >= 16.2, s2 >= 3.3, y binary. At y = 1 - 2.79e-7
// (within the integrality tolerance) the point s0 = 16.2, s2 = 3.3 holds the
// rows with y as it is, and breaks row a by 27.9 with y at 1; the repair makes
// it s0 = 16.2, s2 = 31.2 (s0 - s2 <= -15), objective 338.34.
TEST(mip_incumbent, a_point_the_row_rule_breaks_is_repaired_over_the_continuous_columns) {
    MipFixture fx(tinyMip({{4.9, 8.3, 0},
                           {16.2, 3.3, 0},
                           {kInf, kInf, 1},
                           {kCont, kCont, kInt},
                           {{1, -1, 1e8}, {-1, 1, -1e8}},
                           {-kInf, -kInf},
                           {99999985, -20.19}}));
    HgMipSolverData& d = fx.data();
    double bound = 0, row = 0, integrality = 0;
    HgCDouble objective = 0;
    const std::vector<double> point = {16.2, 3.3, 1 - 2.79e-7};
    EXPECT_FALSE(fx.solver->solutionFeasible(&fx.lp, point, bound, row, integrality, objective));
    EXPECT_NEAR(row, 27.9, 1e-6);
    const double value = d.transformNewIntegerFeasibleSolution(point, true);
    EXPECT_NEAR(value, 4.9 * 16.2 + 8.3 * 31.2, 1e-9);
    EXPECT_EQ(d.totalRepairLpsFeasible, 1);
    ASSERT_EQ(fx.solver->solution.size(), 3u);
    EXPECT_EQ(fx.solver->solution[2], 1.0);
    EXPECT_NEAR(fx.solver->solution[1] - fx.solver->solution[0], 15.0, 1e-9);
    EXPECT_TRUE(fx.solver->solutionFeasible(&fx.lp, fx.solver->solution, bound, row, integrality, objective));
    // A point whose integer row cannot hold at its integers is not repaired:
    // 2 x - 2 y = 1 over integers.
    MipFixture parity(tinyMip({{1, 1}, {0, 0}, {10, 10}, {kInt, kInt}, {{2, -2}}, {1}, {1}}));
    EXPECT_EQ(parity.data().transformNewIntegerFeasibleSolution({3 + 2.5e-7, 2.5 + 2.5e-7}, true), kHgInf);
}

// The search's candidates get the same repair: one whose rows break at its
// integers by a big settled term is completed over its continuous columns and
// offered with its own objective. Same model: the repaired y = 1 point costs
// 338.34, the optimum (y = 0, s0 = 23.49) 142.491.
TEST(mip_incumbent, a_candidate_the_row_rule_breaks_is_repaired_before_it_is_offered) {
    const HgLp model = tinyMip({{4.9, 8.3, 0},
                                {16.2, 3.3, 0},
                                {kInf, kInf, 1},
                                {kCont, kCont, kInt},
                                {{1, -1, 1e8}, {-1, 1, -1e8}},
                                {-kInf, -kInf},
                                {99999985, -20.19}});
    const double repaired = 4.9 * 16.2 + 8.3 * 31.2;
    struct Case {
        const char* name;
        std::vector<double> point;
        bool viaAddIncumbent;
        bool accepted;
        int repairLps;
    };
    const Case cases[] = {
        {"integral candidate, row a broken by 27.9", {16.2, 3.3, 1}, false, true, 1},
        {"LP point within the integrality tolerance", {16.2, 3.3, 1 - 2.79e-7}, true, true, 1},
        // Integral already (a rounded LP point): its rows are held all the same.
        {"integral point offered as the LP's", {16.2, 3.3, 1}, true, true, 1},
        // Row b at y = 0 is broken by 7.29 of its own terms of 16: no LP.
        {"broken by the continuous rest", {16.2, 3.3, 0}, false, false, 0},
        {"broken by the continuous rest, offered as the LP's", {16.2, 3.3, 0}, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MipFixture fx(model);
        HgMipSolverData& d = fx.data();
        const double objective = 4.9 * c.point[0] + 8.3 * c.point[1];
        const bool accepted = c.viaAddIncumbent ? d.addIncumbent(c.point, objective, kSolutionSourceSolveLp)
                                                : d.trySolution(c.point, kSolutionSourceHeuristic);
        EXPECT_EQ(accepted, c.accepted);
        EXPECT_EQ(d.totalRepairLps, c.repairLps);
        if (!c.accepted) {
            EXPECT_TRUE(d.incumbent.empty());
            continue;
        }
        EXPECT_NEAR(d.upperBound, repaired, 1e-9);
        ASSERT_EQ(d.incumbent.size(), 3u);
        EXPECT_EQ(d.incumbent[2], 1.0);
        EXPECT_NEAR(d.incumbent[1] - d.incumbent[0], 15.0, 1e-9);
        EXPECT_TRUE(d.checkSolution(d.incumbent));
        EXPECT_NEAR(fx.mip().solutionObjective, repaired, 1e-9);
    }
    // A candidate that cannot improve the incumbent gets no LP.
    MipFixture fx(model);
    HgMipSolverData& d = fx.data();
    ASSERT_TRUE(d.trySolution({23.49, 3.3, 0}, kSolutionSourceHeuristic));
    EXPECT_FALSE(d.trySolution({16.2, 10, 1}, kSolutionSourceHeuristic));
    EXPECT_EQ(d.totalRepairLps, 0);
    EXPECT_NEAR(d.upperBound, 4.9 * 23.49 + 8.3 * 3.3, 1e-9);
}

TEST(mip_gap, gaps_use_the_reference_when_the_lower_bound_is_zero) {
    MipFixture fx(roundingModel(kInt));
    HgMipSolverData& d = fx.data();
    double lower = 0;
    double upper = 0;
    EXPECT_EQ(d.limitsToGap(0, 5, lower, upper), 1.0);
    d.gapReference = 10;
    EXPECT_EQ(d.limitsToGap(0, 5, lower, upper), 0.5);
    EXPECT_EQ(d.limitsToGap(-1, 0, lower, upper), kInf);
    EXPECT_EQ(d.limitsToGap(0, 0, lower, upper), 0.0);
    EXPECT_EQ(d.limitsToGap(1, kInf, lower, upper), kInf);
}

TEST(mip_gap, the_report_text_names_the_tolerance) {
    HgOptions options;
    options.mip_rel_gap = 0;
    options.mip_abs_gap = 0;
    EXPECT_EQ(HgMipSolver::getGapString(kInf, 1, &options), "inf");
    EXPECT_EQ(HgMipSolver::getGapString(0.5, 1, &options), "50 %");
    options.mip_abs_gap = 1;
    EXPECT_EQ(HgMipSolver::getGapString(0.5, 0, &options), "50 % (tolerance: inf)");
}

TEST(mip_limits, the_node_limit_stops_once_and_keeps_its_status) {
    MipFixture unlimited(roundingModel(kInt));
    EXPECT_FALSE(unlimited.data().checkLimits());
    MipFixture fx(roundingModel(kInt), [](HgOptions& o) { o.mip_max_nodes = 0; });
    EXPECT_TRUE(fx.data().checkLimits());
    EXPECT_EQ(fx.mip().modelStatus, HgModelStatus::kSolutionLimit);
    fx.data().numNodes = 5;
    fx.options.time_limit = 0;
    EXPECT_TRUE(fx.data().checkLimits());
    EXPECT_EQ(fx.mip().modelStatus, HgModelStatus::kSolutionLimit);
}

TEST(mip_limits, another_instance_in_the_termination_record_stops_the_solve) {
    MipFixture fx(roundingModel(kInt));
    HgTerminationRecord record = HgMipSolver::initialiseTerminatorRecord(2);
    fx.mip().initialiseTerminator(2, 0, record.data());
    EXPECT_FALSE(fx.data().checkLimits());
    record[1].store(HgModelStatus::kOptimal);
    EXPECT_TRUE(fx.data().checkLimits());
    EXPECT_EQ(fx.mip().terminationStatus, HgModelStatus::kOptimal);
    EXPECT_EQ(fx.mip().modelStatus, HgModelStatus::kNotset);
    fx.mip().cleanupSolve();
    EXPECT_EQ(fx.mip().modelStatus, HgModelStatus::kInterruptedBySolver);
}

TEST(mip_trivial, contradictory_rounded_bounds_make_the_model_infeasible) {
    MipFixture fx(tinyMip({{1}, {0.5}, {0.7}, {kInt}, {{1}}, {-kInf}, {5}}));
    EXPECT_EQ(fx.data().trivialHeuristics(), HgModelStatus::kInfeasible);
}

TEST(mip_trivial, the_trivial_points_offer_what_fits_the_rows) {
    struct Case {
        const char* name;
        TinyMip model;
        double upperBound;
    };
    const Case cases[] = {
        // Zero fits: objective 0.
        {"zero point", {{1, 1}, {0, 0}, {3, 3}, {kInt, kInt}, {{1, 1}}, {-kInf}, {4}}, 0},
        // min -x - y with x + y <= 6 over [1, 3]: lower (2) and upper (6) fit, upper is better.
        {"upper point", {{-1, -1}, {1, 1}, {3, 3}, {kInt, kInt}, {{1, 1}}, {-kInf}, {6}}, -6},
        // x + y = 5 and x = y: no trial point fits (the lock point is (0, 3)).
        {"nothing fits", {{1, 1}, {0, 0}, {3, 3}, {kInt, kInt}, {{1, 1}, {1, -1}}, {5, 0}, {5, 0}}, kInf},
        // Columns the rows fix, with an open model bound: the trial points
        // take the fixed values (x1 = 2, x1 = -4.1), not the model bounds.
        {"an integer column fixed by a row", {{1, 1}, {-kInf, 0}, {5, 3}, {kInt, kInt}, {{1, 0}}, {2}, {2}}, 2},
        {"a continuous column fixed by a row",
         {{1, 1}, {0, -kInf}, {3, 7.2}, {kInt, kCont}, {{0, 3}, {1, 1}}, {-12.3, -5}, {-12.3, kInf}},
         -4.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MipFixture fx(tinyMip(c.model));
        EXPECT_EQ(fx.data().trivialHeuristics(), HgModelStatus::kNotset);
        if (c.upperBound == kInf) {
            EXPECT_EQ(fx.data().upperBound, kInf);
        } else {
            EXPECT_NEAR(fx.data().upperBound, c.upperBound, 1e-12);
            EXPECT_NEAR(fx.mip().solutionObjective, c.upperBound, 1e-12);
        }
    }
}

TEST(mip_trivial, a_continuous_column_runs_no_trial) {
    MipFixture fx(tinyMip({{1, 1}, {0, 0}, {3, 3}, {kInt, kCont}, {{1, 1}}, {-kInf}, {4}}));
    EXPECT_EQ(fx.data().trivialHeuristics(), HgModelStatus::kNotset);
    EXPECT_EQ(fx.data().upperBound, kInf);
}

TEST(mip_root, separation_stops_when_its_recent_gain_cannot_lift_the_proven_bound) {
    struct Case {
        const char* name;
        std::vector<double> cost;
        bool withIncumbent;
        double bound, gain;
        int window, roundsLeft;
        bool expected;
    };
    // Integral costs: the bound proves its value rounded up, so only passing
    // the next value (or the cutoff, 1 + 1e-6 with the incumbent of value 2)
    // proves more. Fractional costs have no next value: never stop.
    const Case cases[] = {
        {"slow gain stays below the next value", {1, 1}, false, 156.6, 0.02, 5, 40, true},
        {"faster gain passes the next value", {1, 1}, false, 156.6, 0.1, 5, 40, false},
        {"few rounds left are enough near the next value", {1, 1}, false, 156.99, 0.05, 5, 2, false},
        {"a bound within the tolerance of a value aims at the one above", {1, 1}, false, 157 - 1e-7, 0.5, 5, 5, true},
        {"a bound that does not rise is left to the stall rule", {1, 1}, false, 156.6, 0.0, 5, 40, false},
        {"nor does a falling one", {1, 1}, false, 156.6, -0.3, 5, 40, false},
        {"no rounds left", {1, 1}, false, 156.6, 0.3, 5, -1, true},
        {"the cutoff closer than the next value", {1, 1}, true, 1 - 1e-7, 2e-5, 5, 10, false},
        {"below the cutoff with a tiny gain", {1, 1}, true, 1 - 1e-7, 1e-7, 5, 10, true},
        {"no window", {1, 1}, false, 156.6, 0.01, 0, 40, false},
        {"fractional costs", {1.5, std::sqrt(2.0)}, false, 156.6, 0.01, 5, 40, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MipFixture fx(roundingModel(kInt, c.cost));
        HgMipSolverData& d = fx.data();
        if (c.withIncumbent) {
            ASSERT_TRUE(d.trySolution({1, 1}, kSolutionSourceHeuristic));
            ASSERT_NEAR(d.cutoffBound, 1 + 1e-6, 1e-12);
        }
        EXPECT_EQ(d.separationCannotLiftBound(c.bound, c.gain, c.window, c.roundsLeft), c.expected);
    }
}

}  // namespace
}  // namespace linh::testing
