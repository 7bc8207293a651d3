// The primal heuristics: the frame (column order, fixing rates, the
// neighbourhood measure, sub-MIP solves), the rounding and repair heuristics
// on tiny models built to show each rule, and whole solves with one
// heuristic switched on at a time whose every offered point is checked
// against the model.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cmath>
#include <functional>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

#include "solvers/linh/facade/linh_solver.h"
#include "solvers/linh/mip/driver/HgMipSolver.h"
#include "solvers/linh/mip/driver/HgMipSolverData.h"
#include "solvers/linh/mip/heuristics/HgPrimalHeuristics.h"
#include "solvers/linh/mip/lprelax/HgLpRelaxation.h"
#include "solvers/linh/mip/pools/HgCutPool.h"
#include "solvers/linh/mip/tests/mip_fixture.h"
#include "solvers/linh/util/tests/log_fixture.h"

namespace linh::testing {
namespace {

// Heuristic unit tests work on the model as given.
void noPresolve(HgOptions& options) { options.presolve = "false"; }

// min x0 + x1 + x2 over integers in [0, 4] with x0 + x1 + x2 >= 2 and
// x0 + x2 >= 1: column 2 sits in both rows, column 1 in one.
TinyMip threeIntegers() {
    return {{1, 1, 1}, {0, 0, 0}, {4, 4, 4}, {kInt, kInt, kInt}, {{1, 1, 1}, {1, 0, 1}}, {2, 1}, {kInf, kInf}};
}

TEST(heuristics_frame, the_target_fixing_rate_follows_the_observations) {
    const struct {
        const char* name;
        double infeas;
        int numInfeas;
        double success;
        int numSuccess;
        double low;
        double high;
    } cases[] = {
        {"no observations: exactly 0.6", 0, 0, 0, 0, 0.6, 0.6},
        {"one infeasible sub-MIP at 0.7", 0.7, 1, 0, 0, 0.6, 0.63},
        {"one success at 0.8 raises the top", 0, 0, 0.8, 1, 0.6, 0.88},
        {"a success at 0.5 lowers the bottom", 0, 0, 0.5, 1, 0.45, 0.6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MipFixture f(tinyMip(threeIntegers()), noPresolve);
        HgPrimalHeuristics& h = f.data().primalHeuristics;
        h.infeasObservations = c.infeas;
        h.numInfeasObservations = c.numInfeas;
        h.successObservations = c.success;
        h.numSuccessObservations = c.numSuccess;
        for (int draw = 0; draw < 20; ++draw) {
            const std::uint64_t before = h.randgen.state;
            const double rate = h.determineTargetFixingRate();
            EXPECT_NE(h.randgen.state, before) << "every call draws once";
            EXPECT_GE(rate, c.low - 1e-12);
            EXPECT_LE(rate, c.high + 1e-12);
        }
    }
}

TEST(heuristics_frame, integer_columns_come_most_locked_first) {
    MipFixture f(tinyMip(threeIntegers()), noPresolve);
    HgPrimalHeuristics& h = f.data().primalHeuristics;
    h.setupIntCols();
    ASSERT_EQ(h.intcols.size(), 3u);
    // Columns 0 and 2 have two down-locks, column 1 one; the tie between 0
    // and 2 is broken by the fixed hash order, the same on every run.
    EXPECT_EQ(h.intcols.back(), 1);
    std::vector<int> again = h.intcols;
    h.setupIntCols();
    EXPECT_EQ(h.intcols, again);
}

TEST(heuristics_frame, the_neighbourhood_counts_integral_columns_fixed_since_it_started) {
    MipFixture f(tinyMip(threeIntegers()), noPresolve);
    HgDomain local(f.domain());
    HeuristicNeighbourhood neighbourhood(f.mip(), local);
    EXPECT_EQ(neighbourhood.numTotal, 3);
    EXPECT_EQ(neighbourhood.getFixingRate(), 0.0);
    local.changeBound(HgBoundType::kUpper, 1, 0.0, HgDomain::Reason::branching());
    EXPECT_NEAR(neighbourhood.getFixingRate(), 1.0 / 3, 1e-12);
    // A bound change that fixes nothing counts nothing.
    local.changeBound(HgBoundType::kUpper, 0, 2.0, HgDomain::Reason::branching());
    EXPECT_NEAR(neighbourhood.getFixingRate(), 1.0 / 3, 1e-12);
    local.backtrack();
    local.backtrack();
    neighbourhood.backtracked();
    EXPECT_EQ(neighbourhood.getFixingRate(), 0.0);

    // Without integral columns the rate is 0.
    MipFixture continuous(tinyMip({{1}, {0}, {1}, {kCont}, {{1}}, {0}, {1}}), noPresolve);
    HgDomain other(continuous.domain());
    HeuristicNeighbourhood none(continuous.mip(), other);
    EXPECT_EQ(none.numTotal, 0);
    EXPECT_EQ(none.getFixingRate(), 0.0);
}

TEST(heuristics_frame, a_sub_mip_solves_the_restriction_and_learns_from_its_outcome) {
    const struct {
        const char* name;
        std::vector<double> lower;
        std::vector<double> upper;
        bool result;
        int successes;
        int infeasibles;
    } cases[] = {
        {"a feasible restriction gives the parent an incumbent", {1, 0, 1}, {1, 0, 1}, true, 1, 0},
        {"a restriction infeasible at the root", {0, 0, 0}, {0, 1, 0}, false, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MipFixture f(tinyMip(threeIntegers()), noPresolve);
        HgMipSolverData& d = f.data();
        HgPrimalHeuristics& h = d.primalHeuristics;
        const bool result = h.solveSubMip(*f.mip().model, d.firstRootBasis, 0.5, c.lower, c.upper, 500, 200, 12);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(h.numSuccessObservations, c.successes);
        EXPECT_EQ(h.numInfeasObservations, c.infeasibles);
        if (c.successes > 0) {
            ASSERT_EQ(d.incumbent.size(), 3u);
            EXPECT_NEAR(d.upperBound, 2.0, 1e-9);
            EXPECT_NEAR(h.successObservations, 0.5, 1e-12);
        } else {
            EXPECT_TRUE(d.incumbent.empty());
            EXPECT_NEAR(h.infeasObservations, 0.5, 1e-12);
        }
    }
}

TEST(heuristics_frame, a_kind_whose_sub_mips_find_nothing_backs_off_until_one_finds_a_point) {
    // Each step solves one RINS sub-MIP, then counts the calls the kind is
    // refused before it may run again. Failures in a row double the refusals;
    // a sub-MIP that improves the incumbent clears them, and a kind that has
    // found a point once backs off one step later. RENS keeps its own record.
    const std::vector<double> none = {0, 0, 0};
    const std::vector<double> noneUpper = {0, 1, 0};
    const std::vector<double> point = {1, 0, 1};
    const struct {
        const char* name;
        const std::vector<double>& lower;
        const std::vector<double>& upper;
        int refused;
    } steps[] = {
        {"a first failure", none, noneUpper, 1},
        {"a second failure in a row", none, noneUpper, 3},
        {"a third failure in a row", none, noneUpper, 7},
        {"an improving point", point, point, 0},
        {"the same point again, no better", point, point, 0},
        {"a second failure after the point", none, noneUpper, 1},
    };
    MipFixture f(tinyMip(threeIntegers()), noPresolve);
    HgMipSolverData& d = f.data();
    HgPrimalHeuristics& h = d.primalHeuristics;
    const auto refusals = [&h](HgSubMipKind kind) {
        int refused = 0;
        while (!h.subMipAllowed(kind) && refused < 100) ++refused;
        return refused;
    };
    std::int64_t skipped = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        h.solveSubMip(*f.mip().model, d.firstRootBasis, 0.5, step.lower, step.upper, 500, 200, 12, HgSubMipKind::kRins);
        EXPECT_EQ(refusals(HgSubMipKind::kRens), 0);
        EXPECT_EQ(refusals(HgSubMipKind::kRins), step.refused);
        skipped += step.refused;
    }
    const HgSubMipRecord& rins = h.subMipRecord(HgSubMipKind::kRins);
    EXPECT_EQ(rins.calls, 6);
    EXPECT_EQ(rins.improving, 1);
    // The point again is infeasible below the cutoff it set.
    EXPECT_EQ(rins.infeasible, 5);
    EXPECT_EQ(rins.skipped, skipped);
    EXPECT_EQ(h.subMipRecord(HgSubMipKind::kRens).calls, 0);
    EXPECT_NEAR(d.upperBound, 2.0, 1e-9);
}

TEST(heuristics_frame, the_root_reduced_cost_rate_leaves_a_bounded_share_of_a_wide_model_free) {
    // The budget of nonzeros left free is 50,000 or a tenth of the model's;
    // up to twice the budget half the columns are fixed, beyond it as many as
    // leave the budget free.
    const struct {
        const char* name;
        std::int64_t freeNonzeros;
        std::int64_t modelNonzeros;
        double rate;
    } cases[] = {
        {"nothing free", 0, 0, 0.5},
        {"exactly twice the budget", 100000, 100000, 0.5},
        {"one past twice the budget", 100001, 100001, 1.0 - 50000.0 / 100001.0},
        {"four times the budget", 200000, 200000, 0.75},
        {"a tenth just below the floor", 100001, 499999, 1.0 - 50000.0 / 100001.0},
        {"a tenth at the floor", 100001, 500000, 1.0 - 50000.0 / 100001.0},
        {"a tenth above the floor widens the half", 100001, 600000, 0.5},
        {"twice a dominating tenth", 200000, 1000000, 0.5},
        {"past twice a dominating tenth", 200001, 1000000, 1.0 - 100000.0 / 200001.0},
        {"ten times a dominating tenth", 1000000, 1000000, 0.9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(rootRedcostTargetRate(c.freeNonzeros, c.modelNonzeros), c.rate);
    }
}

TEST(heuristics_frame, the_root_reduced_cost_heuristic_passes_over_while_its_point_is_the_incumbent) {
    MipFixture f(tinyMip(threeIntegers()), noPresolve);
    HgMipSolverData& d = f.data();
    HgPrimalHeuristics& h = d.primalHeuristics;
    const HgSubMipRecord& record = h.subMipRecord(HgSubMipKind::kRootReducedCost);
    // Before any of its sub-MIPs found a point it runs.
    EXPECT_EQ(record.improvingMark, -1);
    h.rootReducedCost();
    EXPECT_EQ(record.skipped, 0);

    const std::vector<double> point = {1, 0, 1};
    ASSERT_TRUE(h.solveSubMip(*f.mip().model, d.firstRootBasis, 0.5, point, point, 500, 200, 12,
                              HgSubMipKind::kRootReducedCost));
    ASSERT_EQ(record.improving, 1);
    EXPECT_EQ(record.improvingMark, d.numImprovingSolutions);
    const std::int64_t calls = record.calls;
    // Its own point is the incumbent: passed over, every time.
    h.rootReducedCost();
    h.rootReducedCost();
    EXPECT_EQ(record.skipped, 2);
    EXPECT_EQ(record.calls, calls);

    // A failing sub-MIP of another kind leaves the mark as it is.
    const std::vector<double> none = {0, 0, 0};
    const std::vector<double> noneUpper = {0, 1, 0};
    h.solveSubMip(*f.mip().model, d.firstRootBasis, 0.5, none, noneUpper, 500, 200, 12, HgSubMipKind::kRins);
    h.rootReducedCost();
    EXPECT_EQ(record.skipped, 3);

    // Another improving point ends the pass-over.
    ++d.numImprovingSolutions;
    h.rootReducedCost();
    EXPECT_EQ(record.skipped, 3);
}

TEST(heuristics_frame, a_sub_mip_started_after_the_time_limit_gets_no_time) {
    // The parent's clock has run past its limit: the sub-MIP's remaining time
    // is 0, not the parent's whole limit. Its presolve still runs first, so a
    // restriction that presolve decides is solved; any other stops at its
    // time limit. Either way the sub-MIP's limit is its own: the parent's
    // status and termination status stay unset, and the termination record
    // the parent shares with another instance is not marked.
    const struct {
        const char* name;
        std::vector<double> lower;
        std::vector<double> upper;
        const char* end;
        bool incumbent;
    } cases[] = {
        {"a restriction left to the search stops at its time limit",
         {0, 0, 0},
         {4, 4, 4},
         "status = 13; nodes = 0",
         false},
        {"a restriction that presolve decides gives its point", {1, 0, 1}, {1, 0, 1}, "status = 7; nodes = 0", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        linh_log_root root;
        MipFixture f(tinyMip(threeIntegers()), [](HgOptions& options) {
            noPresolve(options);
            options.output_flag = true;
            options.log_to_console = true;
            options.log_dev_level = 1;
            options.time_limit = 1e-9;
        });
        HgMipSolverData& d = f.data();
        HgTerminationRecord record = HgMipSolver::initialiseTerminatorRecord(2);
        f.mip().initialiseTerminator(2, 0, record.data());
        while (f.mip().timer.read(HgTimer::kRunClock) <= 1e-9) {}
        const HgModelStatus parentStatus = f.mip().modelStatus;
        EXPECT_TRUE(
            d.primalHeuristics.solveSubMip(*f.mip().model, d.firstRootBasis, 0.5, c.lower, c.upper, 500, 200, 12));
        EXPECT_EQ(root.log().count(
                      "Sub-MIP heuristic START : parent = <>; level = 1; rows = 2; cols = 3; time_limit = 0.0 (sec)"),
                  1u);
        const std::vector<std::string> ends = root.log().lines_with("Sub-MIP heuristic END");
        ASSERT_EQ(ends.size(), 1u);
        EXPECT_NE(ends[0].find(c.end), std::string::npos) << ends[0];
        EXPECT_EQ(f.mip().terminationStatus, HgModelStatus::kNotset);
        for (const HgTerminationSlot& slot : record) EXPECT_EQ(slot.load(), HgModelStatus::kNotset);
        EXPECT_EQ(f.mip().modelStatus, parentStatus);
        EXPECT_EQ(d.incumbent.empty(), !c.incumbent);
        if (c.incumbent) {
            EXPECT_TRUE(testing::feasibleIn(tinyMip(threeIntegers()), d.incumbent, 1e-9));
        }
    }
}

TEST(heuristics_rounding, a_rounded_integral_point_of_a_pure_integer_model_is_offered_without_an_lp) {
    const struct {
        const char* name;
        std::vector<double> point;
        bool accepted;
        std::vector<double> incumbent;
    } cases[] = {
        {"values within the tolerance of integers", {1.0000000001, 0.9999999999, 0}, true, {1, 1, 0}},
        {"0.49999999999999994 rounds to 0", {2, 0.49999999999999994, 0}, true, {2, 0, 0}},
        {"-0.0 and values at the bounds", {-0.0, 0, 4}, true, {0, 0, 4}},
        {"an infeasible rounding is clipped by propagation", {0, 1, 0}, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MipFixture f(tinyMip(threeIntegers()), noPresolve);
        HgMipSolverData& d = f.data();
        EXPECT_EQ(d.primalHeuristics.tryRoundedPoint(c.point, kSolutionSourceShifting), c.accepted);
        if (!c.incumbent.empty()) {
            EXPECT_EQ(d.incumbent, c.incumbent);
        }
        // A column that propagation moved sits at its clipped value: the
        // point stays feasible and keeps the value that was possible.
        ASSERT_EQ(d.incumbent.size(), 3u);
        EXPECT_TRUE(d.checkSolution(d.incumbent));
        EXPECT_EQ(d.incumbent[1], std::round(c.point[1]));
    }
}

TEST(heuristics_rounding, a_fractional_column_is_left_to_the_lp_over_the_free_columns) {
    // x0 integer, x1 continuous: min x0 + x1, x0 + x1 >= 1.5, x0 <= 3.
    MipFixture f(tinyMip({{1, 1}, {0, 0}, {3, 10}, {kInt, kCont}, {{1, 1}}, {1.5}, {kInf}}), noPresolve);
    HgMipSolverData& d = f.data();
    EXPECT_TRUE(d.primalHeuristics.tryRoundedPoint({1, 0.5}, kSolutionSourceShifting));
    ASSERT_EQ(d.incumbent.size(), 2u);
    EXPECT_NEAR(d.incumbent[0], 1, 1e-9);
    EXPECT_NEAR(d.incumbent[1], 0.5, 1e-9);
    EXPECT_NEAR(d.upperBound, 1.5, 1e-9);
}

TEST(heuristics_rounding, randomized_rounding_keeps_to_its_thresholds) {
    // Both columns are locked both ways by the equality row, so only the
    // random threshold in [0.1, 0.9) decides.
    const struct {
        const char* name;
        std::vector<double> point;
        std::vector<double> rounded;
    } cases[] = {
        {"fractional part 0.05 goes down", {1.05, 1.95}, {1, 2}},
        {"fractional part 0.95 goes up", {2.95, 0.05}, {3, 0}},
    };
    for (const auto& c : cases) {
        for (int seed = 0; seed < 8; ++seed) {
            SCOPED_TRACE(std::string(c.name) + " seed " + std::to_string(seed));
            MipFixture f(tinyMip({{1, 1}, {0, 0}, {5, 5}, {kInt, kInt}, {{1, 1}}, {3}, {3}}), [seed](HgOptions& o) {
                noPresolve(o);
                o.random_seed = seed;
            });
            HgMipSolverData& d = f.data();
            d.primalHeuristics.setupIntCols();
            d.primalHeuristics.randomizedRounding(c.point);
            EXPECT_EQ(d.incumbent, c.rounded);
        }
    }
}

TEST(heuristics_rounding, zi_round_shifts_fractional_columns_within_their_slack) {
    // min x0 + x1 over integers in [0, 10] with x0 + x1 >= 3 and
    // x0 - x1 <= 1: at (1.5, 1.5) the first row has no slack downward, so
    // only upward moves reduce the fractionality.
    const TinyMip model{{1, 1}, {0, 0}, {10, 10}, {kInt, kInt}, {{1, 1}, {1, -1}}, {3, -kInf}, {kInf, 1}};
    {
        SCOPED_TRACE("a fractional point");
        MipFixture f(tinyMip(model), noPresolve);
        HgMipSolverData& d = f.data();
        d.primalHeuristics.setupIntCols();
        d.primalHeuristics.ziRound({1.5, 1.5});
        ASSERT_EQ(d.incumbent.size(), 2u);
        for (const double v : d.incumbent) EXPECT_EQ(v, std::round(v));
        EXPECT_TRUE(d.checkSolution(d.incumbent));
    }
    {
        SCOPED_TRACE("an integral point offers nothing");
        MipFixture f(tinyMip(model), noPresolve);
        HgMipSolverData& d = f.data();
        d.primalHeuristics.setupIntCols();
        d.primalHeuristics.ziRound({2, 1});
        EXPECT_TRUE(d.incumbent.empty());
    }
}

TEST(heuristics_shifting, shifting_repairs_points_by_the_rules_of_its_moves) {
    // x0 integer in [0, 5], x1 continuous in [0, ub]; min cost0 x0 + x1
    // with x0 + 2 x1 >= 7.
    const struct {
        const char* name;
        double cost0;
        double ub1;
        std::vector<double> point;
        std::vector<double> repaired;
    } cases[] = {
        {"a feasible integral point is offered as it is", 1, 10, {1, 3}, {1, 3}},
        {"the continuous column moves by the violation over its coefficient", 1, 10, {1, 0}, {1, 3}},
        {"a continuous column stops at its bound plus the tolerance", 1, 2, {1, 0}, {3, 2}},
        {"an integer column moves by one, then its history favours another", -5, 10, {1, 0}, {2, 2.5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MipFixture f(tinyMip({{c.cost0, 1}, {0, 0}, {5, c.ub1}, {kInt, kCont}, {{1, 2}}, {7}, {kInf}}), noPresolve);
        HgMipSolverData& d = f.data();
        d.primalHeuristics.setupIntCols();
        d.primalHeuristics.shifting(c.point);
        ASSERT_EQ(d.incumbent.size(), 2u);
        EXPECT_NEAR(d.incumbent[0], c.repaired[0], 1e-6);
        EXPECT_NEAR(d.incumbent[1], c.repaired[1], 1e-6);
        EXPECT_TRUE(d.checkSolution(d.incumbent));
    }
}

TEST(heuristics_shifting, the_pump_offers_an_integral_lp_solution_at_once) {
    // min x0 + x1, x0 + x1 >= 2 over integers: the LP optimum is integral.
    MipFixture f(tinyMip({{1, 2}, {0, 0}, {4, 4}, {kInt, kInt}, {{1, 1}}, {2}, {kInf}}), noPresolve);
    HgMipSolverData& d = f.data();
    d.lpRelaxation.loadModel();
    d.primalHeuristics.feasibilityPump();
    ASSERT_EQ(d.incumbent.size(), 2u);
    EXPECT_NEAR(d.upperBound, 2.0, 1e-9);
}

TEST(heuristics_shifting, rounded_values_saturate_when_they_become_integers) {
    const struct {
        double value;
        int image;
    } cases[] = {
        {3.0, 3}, {-7.0, -7}, {kInf, INT_MAX}, {-kInf, INT_MIN}, {1e300, INT_MAX}, {-1e300, INT_MIN}, {std::nan(""), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(heuristicIntImage(c.value), c.image);
    }
}

// max sum v_j x_j over 16 binaries under one knapsack row and a row that
// links the first and the last eight: the root LP is fractional in few
// columns, so a dive fixes most of them and leaves a sub-MIP.
TinyMip twoRowKnapsack() {
    TinyMip m;
    for (int j = 0; j < 16; ++j) {
        m.cost.push_back(10 + (j * 7) % 11);
        m.lower.push_back(0);
        m.upper.push_back(1);
        m.type.push_back(kInt);
    }
    std::vector<double> weights;
    std::vector<double> link;
    for (int j = 0; j < 16; ++j) {
        weights.push_back(5 + (j * 5) % 9);
        link.push_back(j < 8 ? 1 : -1);
    }
    m.rows = {weights, link};
    m.rowLower = {-kInf, -2};
    m.rowUpper = {47, 2};
    m.maximise = true;
    return m;
}

// Solves the root LP of the loaded relaxation and runs RENS from its
// solution, or RINS beside the incumbent 0 (an incumbent to agree with:
// nothing taken).
void runNeighbourhoodHeuristic(HgMipSolverData& d, bool rins) {
    ASSERT_NE(d.evaluateRootLp(), HgLpRelaxation::Status::kInfeasible);
    d.rootLpSolution = d.lpRelaxation.getSolution().col_value;
    if (rins) {
        ASSERT_TRUE(d.trySolution(std::vector<double>(d.rootLpSolution.size(), 0.0)));
        d.primalHeuristics.RINS(d.rootLpSolution);
    } else {
        d.primalHeuristics.RENS(d.rootLpSolution);
    }
    d.primalHeuristics.flushStatistics();
}

TEST(heuristics_neighbourhood, rens_and_rins_offer_only_points_of_the_model) {
    for (const bool rins : {false, true}) {
        SCOPED_TRACE(rins ? "RINS" : "RENS");
        const TinyMip model = twoRowKnapsack();
        MipFixture f(tinyMip(model), noPresolve);
        HgMipSolverData& d = f.data();
        d.lpRelaxation.loadModel();
        ASSERT_NO_FATAL_FAILURE(runNeighbourhoodHeuristic(d, rins));
        ASSERT_EQ(d.incumbent.size(), 16u);
        EXPECT_TRUE(testing::feasibleIn(tinyMip(model), d.incumbent, 1e-9));
        EXPECT_GE(f.mip().maxSubmipLevel, 1) << "the dive left a sub-MIP";
    }
}

TEST(heuristics_neighbourhood, a_sub_mip_of_a_sub_mip_starts_no_sub_mip_of_its_own) {
    // The solve and its direct sub-MIPs run RENS with its sub-MIP; a solver
    // at the level below them leaves the heuristic at once.
    for (const int level : {0, kMaxSubMipLevel - 1, kMaxSubMipLevel}) {
        SCOPED_TRACE(level);
        MipFixture f(tinyMip(twoRowKnapsack()), noPresolve);
        f.mip().submipLevel = level;
        HgMipSolverData& d = f.data();
        d.lpRelaxation.loadModel();
        ASSERT_NO_FATAL_FAILURE(runNeighbourhoodHeuristic(d, false));
        const bool allowed = level < kMaxSubMipLevel;
        EXPECT_EQ(f.mip().maxSubmipLevel >= 1, allowed);
        EXPECT_EQ(d.primalHeuristics.subMipRecord(HgSubMipKind::kRens).calls >= 1, allowed);
    }
}

TEST(heuristics_neighbourhood, the_dive_leaves_the_cuts_of_the_solvers_lp_to_it) {
    // RENS and RINS dive on a copy of the solver's relaxation and drop its
    // basic cut rows before the sub-MIP. The cut stays a row of the solver's
    // own LP: the pool must go on counting it there and never age it out, or
    // that LP row would read another cut's entries and the separators would
    // build cuts from a row the LP does not hold.
    for (const bool rins : {false, true}) {
        SCOPED_TRACE(rins ? "RINS" : "RENS");
        MipFixture f(tinyMip(twoRowKnapsack()), noPresolve);
        HgMipSolverData& d = f.data();
        d.lpRelaxation.loadModel();
        // The weights admit at most 9 of the 16 columns: the cut has slack at
        // every LP point, so its row stays basic.
        std::vector<int> cutInds(16);
        std::iota(cutInds.begin(), cutInds.end(), 0);
        std::vector<double> cutVals(16, 1.0);
        ASSERT_GE(d.cutPool.addCut(f.mip(), cutInds.data(), cutVals.data(), 16, 15, false, false, false, false), 0);
        HgCutSet cuts;
        d.cutPool.separateLpCutsAfterRestart(cuts);
        d.lpRelaxation.addCuts(cuts);
        ASSERT_NO_FATAL_FAILURE(runNeighbourhoodHeuristic(d, rins));
        ASSERT_GE(f.mip().maxSubmipLevel, 1) << "the dive reached its sub-MIP";
        ASSERT_EQ(d.lpRelaxation.numRows(), 3);
        EXPECT_EQ(d.cutPool.getNumLpCuts(), 1);
        for (int pass = 0; pass <= f.options.mip_pool_age_limit; ++pass) d.cutPool.performAging();
        int len = 0;
        const int* inds = nullptr;
        const double* vals = nullptr;
        d.lpRelaxation.getLpRow(2).get(f.mip(), len, inds, vals);
        EXPECT_EQ(len, 16);
    }
}

// A sub-MIP asks the user's interrupt as the solve itself does, so that a
// stop raised while a heuristic's search runs ends it at once; it hands the
// callback no figures, which would not be the solve's.
TEST(heuristics_frame, a_sub_mip_asks_the_user_interrupt_and_stops_on_it) {
    for (const bool interrupt : {false, true}) {
        SCOPED_TRACE(interrupt ? "interrupted" : "let run");
        const TinyMip model = twoRowKnapsack();
        MipFixture f(tinyMip(model), noPresolve);
        std::vector<int64_t> nodeCounts;
        f.callback.user_callback = [&](int type, const std::string&, const HgCallbackOutput* out, HgCallbackInput* in,
                                       void*) {
            if (type != kCallbackMipInterrupt) return;
            nodeCounts.push_back(out->mip_node_count);
            in->user_interrupt = interrupt;
        };
        f.callback.active[kCallbackMipInterrupt] = true;
        HgMipSolverData& d = f.data();
        d.primalHeuristics.solveSubMip(*f.mip().model, d.firstRootBasis, 0.5, model.lower, model.upper, 500, 200, 12);
        ASSERT_FALSE(nodeCounts.empty()) << "the sub-MIP asked";
        for (const int64_t count : nodeCounts) EXPECT_EQ(count, -1) << "no figures of the sub-MIP";
        if (interrupt) {
            EXPECT_EQ(nodeCounts.size(), 1u) << "it stopped where it was first told";
        }
        EXPECT_EQ(f.mip().modelStatus, HgModelStatus::kNotset) << "the parent's status is its own";
    }
}

TEST(heuristics_neighbourhood, rins_needs_a_full_relaxation_point_and_an_incumbent) {
    MipFixture f(tinyMip(twoRowKnapsack()), noPresolve);
    HgMipSolverData& d = f.data();
    d.lpRelaxation.loadModel();
    d.primalHeuristics.RINS(std::vector<double>(3, 0.0));
    d.primalHeuristics.RINS(std::vector<double>(16, 0.0));
    EXPECT_EQ(d.primalHeuristics.lpIterations, 0);
    EXPECT_TRUE(d.incumbent.empty());
}

// ---- whole solves, one heuristic at a time ----

struct Offered {
    std::vector<std::vector<double>> points;
};

TEST(heuristics_solve, each_heuristic_alone_offers_feasible_points_and_keeps_the_optimum) {
    const char* switches[] = {"mip_heuristic_run_rins", "mip_heuristic_run_rens", "mip_heuristic_run_root_reduced_cost",
                              "mip_heuristic_run_zi_round", "mip_heuristic_run_shifting"};
    const struct {
        const char* name;
        TinyMip model;
        double objective;
    } models[] = {
        {"binary knapsack", binaryKnapsack(), 9},
        {"general integers with a continuous column",
         {{-3, -2, -1}, {0, 0, 0}, {5, 5, 2.5}, {kInt, kInt, kCont}, {{2, 1, 1}, {1, 3, -1}}, {-kInf, -kInf}, {7.5, 9}},
         -11.5},
        {"covering with an offset",
         {{3, 2, 4, 1},
          {0, 0, 0, 0},
          {3, 3, 3, 3},
          {kInt, kInt, kInt, kInt},
          {{1, 1, 0, 1}, {0, 1, 1, 1}, {1, 0, 1, 0}},
          {2.5, 3.5, 1.5},
          {kInf, kInf, kInf},
          false,
          10},
         20},
    };
    for (const char* on : switches) {
        for (const auto& m : models) {
            SCOPED_TRACE(std::string(on) + " on " + m.name);
            linh_solver solver({.mip = &mipSolverEntry()});
            solver.setOptionValue("output_flag", false);
            solver.setOptionValue("time_limit", 30.0);
            for (const char* name : switches) solver.setOptionValue(name, std::string(name) == on);
            solver.setOptionValue("mip_heuristic_run_feasibility_jump", false);
            solver.setOptionValue("mip_heuristic_run_ls_mip", false);
            solver.setOptionValue("mip_heuristic_effort", 1.0);
            Offered offered;
            solver.setCallback([&](int type, const std::string&, const HgCallbackOutput* out, HgCallbackInput*, void*) {
                if (type == kCallbackMipImprovingSolution) offered.points.push_back(out->mip_solution);
            });
            solver.startCallback(kCallbackMipImprovingSolution);
            ASSERT_NE(solver.passModel(tinyMip(m.model)), HgStatus::kError);
            solver.run();
            EXPECT_EQ(solver.getModelStatus(), HgModelStatus::kOptimal);
            EXPECT_NEAR(solver.getInfo().objective_function_value, m.objective, 1e-9);
            EXPECT_FALSE(offered.points.empty());
            for (const auto& x : offered.points) EXPECT_TRUE(testing::feasibleIn(tinyMip(m.model), x, 1e-6));
        }
    }
}

}  // namespace
}  // namespace linh::testing
