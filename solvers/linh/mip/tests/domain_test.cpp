/*
 * Checks how the MIP search keeps column bounds: an accepted change goes on a stack with its
 * reason, row activities and the objective bound move with it, and backtracking has to take all of
 * this back. A test typically builds a tiny model, copies the root domain, changes the copy and
 * compares stack, bounds and activities with values worked out by hand. The root domain leaves the
 * fixture already propagated, so some expected bounds are there before a test changes anything.
 * The objective cutoff lives in the solver data, not in the domain, and has to be written there
 * before the propagation that should use it. A random enumeration at the end holds propagation
 * against a full list of integer points.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "solvers/linh/mip/clique/HgCliqueTable.h"
#include "solvers/linh/mip/domain/HgDomain.h"
#include "solvers/linh/mip/driver/HgMipSolver.h"
#include "solvers/linh/mip/driver/HgMipSolverData.h"
#include "solvers/linh/mip/domain/HgObjectiveFunction.h"
#include "solvers/linh/mip/tests/mip_fixture.h"

namespace linh {
namespace {

using testing::kInf;
using Reason = HgDomain::Reason;

// The struct stores the value before the column; these helpers take the column first, so that a
// case reads like the inequality it states.
HgDomainChange lower(int col, double v) { return {v, col, HgBoundType::kLower}; }
HgDomainChange upper(int col, double v) { return {v, col, HgBoundType::kUpper}; }

using testing::kCont;
using testing::kInt;
using testing::TinyMip;
using testing::tinyMip;

// The activity data of a domain, recomputed from scratch, must equal the incrementally kept data.
void expectActivitiesMatchRecomputation(const HgDomain& dom, const char* where) {
    const HgMipSolverData& data = *dom.mipsolver->mipData;
    for (int r = 0; r < dom.numModelRows(); ++r) {
        const auto s = static_cast<std::size_t>(r);
        int minInf, maxInf;
        HgCDouble minAct, maxAct;
        dom.computeMinActivity(data.rowStart[s], data.rowStart[s + 1], data.rowIndex.data(), data.rowValue.data(),
                               minInf, minAct);
        dom.computeMaxActivity(data.rowStart[s], data.rowStart[s + 1], data.rowIndex.data(), data.rowValue.data(),
                               maxInf, maxAct);
        // Infinite contributions are counted apart from the finite sum, so the counts must agree
        // exactly. The finite sums get 1e-12 of room, because adding and removing terms step by
        // step may round differently from one fresh sum.
        EXPECT_EQ(dom.activityMinInf[r], minInf) << where << " row " << r;
        EXPECT_EQ(dom.activityMaxInf[r], maxInf) << where << " row " << r;
        EXPECT_NEAR(dom.activityMin[r].value(), minAct.value(), 1e-12) << where << " row " << r;
        EXPECT_NEAR(dom.activityMax[r].value(), maxAct.value(), 1e-12) << where << " row " << r;
    }
}

// x0 in [0, 10] integer, x1 in [0, 10] continuous, x2 in [-inf, inf] continuous; one row x0 + x1 <= 10.
TinyMip twoColumnRow() {
    // The fields are cost, lower, upper, type, rows, row lower and row upper. The free column x2
    // has coefficient 0, so it adds no infinite term to the row until a test gives it a nonzero
    // one.
    return {{0, 0, 0}, {0, 0, -kInf}, {10, 10, kInf}, {kInt, kCont, kCont}, {{1, 1, 0}}, {-kInf}, {10}};
}

class hg_domain : public ::testing::Test {
protected:
    // May be called again within a test. The earlier fixture is then destroyed, so references
    // taken from solver(), data() or global(), and domain copies that point to its solver, must
    // not be used afterwards.
    void build(const TinyMip& spec) {
        lp = tinyMip(spec);
        fixture = std::make_unique<testing::MipFixture>(lp);
    }
    HgMipSolver& solver() { return fixture->mip(); }
    HgMipSolverData& data() { return fixture->data(); }
    HgDomain& global() { return data().domain; }

    HgLp lp;
    std::unique_ptr<testing::MipFixture> fixture;
};

TEST_F(hg_domain, change_bound_records_tightenings_and_reports_crossing_bounds) {
    struct Case {
        const char* name;
        HgDomainChange change;
        Reason reason;
        bool recorded;
        double recordedValue;
        bool infeasible;
    };
    // Only a branching may be recorded without tightening, and it is then stored at the bound in
    // force: x0 >= -1 goes on the stack as x0 >= 0. A lower bound of 10.0000005 passes the upper
    // bound by 5e-7 and is pulled back to 10, while 11 is stored as given and marks the domain
    // infeasible.
    const Case cases[] = {
        {"looser_lower_bound_is_dropped", lower(0, 0.0), Reason::unspecified(), false, 0, false},
        {"branching_on_current_bound_is_recorded", lower(0, -1.0), Reason::branching(), true, 0.0, false},
        {"tightening_is_recorded", lower(0, 4.0), Reason::unspecified(), true, 4.0, false},
        {"crossing_within_tolerance_snaps_to_upper", lower(0, 10.0000005), Reason::unspecified(), true, 10.0, false},
        {"crossing_beyond_tolerance_makes_infeasible", lower(0, 11.0), Reason::unspecified(), true, 11.0, true},
        {"upper_below_lower_beyond_tolerance", upper(1, -1.0), Reason::unspecified(), true, -1.0, true},
    };
    build(twoColumnRow());
    for (const Case& c : cases) {
        // Each case starts from its own copy of the root domain, so the change under test is
        // always at stack position 0, which the expected boundConflict(0) relies on.
        HgDomain dom = global();
        const HgDomain before = dom;
        dom.changeBound(c.change, c.reason);
        // This has to be an ASSERT, since the lines below read entry 0 of the stack.
        ASSERT_EQ(dom.changeStack.size(), c.recorded ? 1u : 0u) << c.name;
        EXPECT_EQ(dom.infeasible, c.infeasible) << c.name;
        if (!c.recorded) continue;
        EXPECT_EQ(dom.changeStack[0].boundValue, c.recordedValue) << c.name;
        EXPECT_EQ(dom.branchPos.size(), c.reason.type == Reason::kBranching ? 1u : 0u) << c.name;
        if (c.infeasible) {
            EXPECT_EQ(dom.infeasiblePos, 0) << c.name;
            EXPECT_EQ(dom.infeasibleReason, Reason::boundConflict(0)) << c.name;
        }
        expectActivitiesMatchRecomputation(dom, c.name);
        // Undoing restores the bounds and the activities and leaves the domain feasible.
        dom.backtrackToGlobal();
        EXPECT_FALSE(dom.infeasible) << c.name;
        EXPECT_EQ(dom.colLower, before.colLower) << c.name;
        EXPECT_EQ(dom.colUpper, before.colUpper) << c.name;
        expectActivitiesMatchRecomputation(dom, c.name);
    }
}

TEST_F(hg_domain, fixing_an_already_fixed_column_within_tolerance_records_nothing) {
    build(twoColumnRow());
    HgDomain dom = global();
    // Fixes x0 at 10. The next two changes cross the opposite bound by only 5e-7, so they snap to
    // 10, the value already in force, and nothing is left to record.
    dom.changeBound(lower(0, 10.0), Reason::unspecified());
    ASSERT_EQ(dom.changeStack.size(), 1u);
    dom.changeBound(lower(0, 10.0000005), Reason::unspecified());
    dom.changeBound(upper(0, 9.9999995), Reason::unspecified());
    EXPECT_EQ(dom.changeStack.size(), 1u);
    EXPECT_FALSE(dom.infeasible);
}

TEST_F(hg_domain, bound_as_of_a_stack_position_follows_the_chain_of_previous_bounds) {
    build(twoColumnRow());
    HgDomain dom = global();
    dom.changeBound(lower(0, 2.0), Reason::branching());    // 0
    dom.changeBound(upper(1, 8.0), Reason::unspecified());  // 1
    dom.changeBound(lower(0, 5.0), Reason::branching());    // 2
    dom.changeBound(lower(0, 5.0), Reason::branching());    // 3: re-sets the same value
    int pos;
    // The query returns the bound in force once the given stack position has been applied, and
    // writes to pos the entry that set it. Position -1 means the base bounds below the stack. At
    // position 1 the answer comes from entry 0, because entry 1 concerns another column.
    EXPECT_EQ(dom.getColLowerPos(0, -1, pos), 0.0);
    EXPECT_EQ(pos, -1);
    EXPECT_EQ(dom.getColLowerPos(0, 1, pos), 2.0);
    EXPECT_EQ(pos, 0);
    // Entry 3 repeats the value 5, so the position goes back to entry 2, which first reached it.
    // The returned position is thus the earliest one that explains the bound.
    EXPECT_EQ(dom.getColLowerPos(0, 3, pos), 5.0);
    EXPECT_EQ(pos, 2);
    EXPECT_EQ(dom.getColUpperPos(1, 0, pos), 10.0);
    EXPECT_EQ(pos, -1);
}

TEST_F(hg_domain, backtrack_undoes_down_to_the_newest_branching_and_returns_it) {
    build(twoColumnRow());
    HgDomain dom = global();
    dom.changeBound(upper(1, 8.0), Reason::unspecified());
    dom.changeBound(lower(0, 3.0), Reason::branching());
    dom.changeBound(upper(1, 7.0), Reason::rowUpper(0));
    // Entries 2 and 1 go, entry 0 stays. The upper bound of x1 therefore returns to 8, not to the
    // model's 10, and its position has to point to entry 0 again.
    const HgDomainChange branching = dom.backtrack();
    EXPECT_EQ(branching, lower(0, 3.0));
    EXPECT_EQ(dom.changeStack.size(), 1u);
    EXPECT_TRUE(dom.branchPos.empty());
    EXPECT_EQ(dom.colLower[0], 0.0);
    EXPECT_EQ(dom.colUpper[1], 8.0);
    EXPECT_EQ(dom.colLowerPos[0], -1);
    EXPECT_EQ(dom.colUpperPos[1], 0);
    expectActivitiesMatchRecomputation(dom, "after backtrack");
    // Without a branching entry everything is undone.
    const HgDomainChange none = dom.backtrack();
    // Column -1 tells the caller that no branching was found; the stack has still been emptied.
    EXPECT_EQ(none.column, -1);
    EXPECT_TRUE(dom.changeStack.empty());
    EXPECT_EQ(dom.colUpper[1], 10.0);
}

TEST_F(hg_domain, empty_change_stack_makes_current_bounds_the_base) {
    build(twoColumnRow());
    HgDomain dom = global();
    dom.changeBound(lower(0, 3.0), Reason::branching());
    // An empty replacement stack does not undo the changes made so far: x0 >= 3 stays in force,
    // but as a base bound with position -1, so a later backtrack has no entry from which to take
    // it back.
    dom.setDomainChangeStack({});
    EXPECT_TRUE(dom.changeStack.empty());
    EXPECT_TRUE(dom.branchPos.empty());
    EXPECT_FALSE(dom.infeasible);
    EXPECT_EQ(dom.colLower[0], 3.0);
    EXPECT_EQ(dom.colLowerPos[0], -1);
}

TEST_F(hg_domain, replaying_a_node_marks_its_branchings_and_records_a_branching_on_the_starting_bound) {
    build(twoColumnRow());
    HgDomain dom = global();
    // The second list holds the positions of the branchings within the first. The first change
    // equals the starting bound and would be dropped as a plain change; as a branching it is kept,
    // so that positions 0 and 2 still refer to the right entries after the replay.
    dom.setDomainChangeStack({lower(0, 0.0), upper(1, 6.0), lower(0, 2.0)}, {0, 2});
    ASSERT_EQ(dom.changeStack.size(), 3u);
    EXPECT_EQ(dom.changeReasons[0], Reason::branching());
    EXPECT_EQ(dom.changeReasons[1], Reason::unspecified());
    EXPECT_EQ(dom.changeReasons[2], Reason::branching());
    EXPECT_EQ(dom.branchPos.size(), 2u);
    EXPECT_EQ(dom.colLower[0], 2.0);
}

TEST_F(hg_domain, reduced_change_stack_keeps_the_changes_in_force_and_flags_branching_chains) {
    build(twoColumnRow());
    HgDomain dom = global();
    dom.changeBound(lower(0, 2.0), Reason::branching());    // superseded by 2
    dom.changeBound(upper(1, 8.0), Reason::unspecified());  // in force, no branching in its chain
    dom.changeBound(lower(0, 4.0), Reason::rowLower(0));    // in force; chain reaches the branching at 0
    dom.changeBound(upper(0, 9.0), Reason::branching());    // in force, branching
    std::vector<int> branchPositions;
    const std::vector<HgDomainChange> reduced = dom.getReducedDomainChangeStack(branchPositions);
    ASSERT_EQ(reduced.size(), 3u);
    EXPECT_EQ(reduced[0], upper(1, 8.0));
    EXPECT_EQ(reduced[1], lower(0, 4.0));
    EXPECT_EQ(reduced[2], upper(0, 9.0));
    // The positions count within the reduced list, not the original stack: entries 1, 2 and 3
    // became 0, 1 and 2. The change x0 >= 4 was derived from a row, yet it is flagged because it
    // replaces the dropped branching x0 >= 2, which would otherwise leave no trace.
    EXPECT_EQ(branchPositions, (std::vector<int>{1, 2}));
}

TEST_F(hg_domain, derived_bounds_are_rounded_and_accepted_only_when_they_tighten_enough) {
    struct Case {
        const char* name;
        HgBoundType type;
        int col;
        double value;
        double bound;
        bool accept;
    };
    // On x1 with range [0, 10], an upper bound of 7.5 removes 25 percent and is refused, while 6.5
    // removes 35 percent and is taken. For the integer x0, 2.9999999 rounds to 3 and not down to
    // 2, as it misses 3 by only 1e-7.
    const Case cases[] = {
        {"integral_upper_rounds_down_after_tolerance", HgBoundType::kUpper, 0, 2.9999999, 3.0, true},
        {"integral_upper_near_integer_rounds_to_it", HgBoundType::kUpper, 0, 3.0000004, 3.0, true},
        {"integral_lower_rounds_up", HgBoundType::kLower, 0, 2.2, 3.0, true},
        {"integral_upper_at_current_bound", HgBoundType::kUpper, 0, 10.3, 10.0, false},
        {"continuous_upper_shrinking_under_30_percent", HgBoundType::kUpper, 1, 7.5, 7.5, false},
        {"continuous_upper_shrinking_over_30_percent", HgBoundType::kUpper, 1, 6.5, 6.5, true},
        {"continuous_lower_near_upper_snaps", HgBoundType::kLower, 1, 10.0 - 1e-10, 10.0, true},
        {"free_column_upper_always_accepted", HgBoundType::kUpper, 2, 1e6, 1e6, true},
    };
    build(twoColumnRow());
    const HgDomain& dom = global();
    for (const Case& c : cases) {
        bool accept;
        // The adjusted bound comes back even when it is refused, as with 7.5 and 10 here, so a
        // caller has to look at accept before using it.
        const double bound = c.type == HgBoundType::kUpper ? dom.adjustedUb(c.col, c.value, accept)
                                                           : dom.adjustedLb(c.col, c.value, accept);
        EXPECT_EQ(bound, c.bound) << c.name;
        EXPECT_EQ(accept, c.accept) << c.name;
    }
    HgDomain copy = global();
    // The same free column that took an upper bound of 1e6 above refuses 1e9, and the refusal must
    // leave the stack untouched.
    EXPECT_FALSE(copy.checkChangeBound(HgBoundType::kUpper, 2, HgCDouble(1e9), Reason::unspecified()));
    EXPECT_TRUE(copy.changeStack.empty());
}

TEST_F(hg_domain, row_violation_beyond_tolerance_makes_infeasible_and_keeps_activities_at_the_old_bounds) {
    // x0 + x1 <= 10 with x1 raised to 10 (no propagation): raising x0's lower bound to 5e-7 stays feasible,
    // to 1e-5 does not.
    TinyMip spec = twoColumnRow();
    // The lower bounds of 5e-7 and 1e-5 used below are fractional, so x0 has to be continuous for
    // them to be valid.
    spec.type[0] = kCont;
    build(spec);
    HgDomain dom = global();
    // Puts the row's minimum activity exactly at its side of 10, so each later raise of x0 is
    // itself the amount of the violation. Propagating here would derive x0 <= 0 and turn the row
    // violation into a clash of bounds.
    dom.changeBound(lower(1, 10.0), Reason::branching());
    dom.changeBound(lower(0, 5e-7), Reason::branching());
    EXPECT_FALSE(dom.infeasible);
    const HgCDouble before = dom.activityMin[0];
    dom.changeBound(lower(0, 1e-5), Reason::branching());
    ASSERT_TRUE(dom.infeasible);
    EXPECT_EQ(dom.infeasibleReason, Reason::rowUpper(0));
    // The offending change stays on the stack as entry 2, although the activities do not include
    // it. Undoing has to know this position, or it would subtract a term that was never added.
    EXPECT_EQ(dom.infeasiblePos, 2);
    EXPECT_EQ(dom.activityMin[0].value(), before.value());
    // The bounds now hold x0 >= 1e-5 but the activity still has 5e-7. The two agree within 1e-12
    // only because the recomputation also takes the bound from before the change at infeasiblePos.
    expectActivitiesMatchRecomputation(dom, "infeasible");
    dom.backtrack();
    EXPECT_FALSE(dom.infeasible);
    EXPECT_EQ(dom.colLower[0], 5e-7);
    expectActivitiesMatchRecomputation(dom, "backtracked");
}

TEST_F(hg_domain, assigning_an_infeasible_domain_carries_its_infeasibility_position) {
    // The source turns infeasible at stack position 1, after a change the activities include; the target is a
    // fresh copy whose position is 0. Undoing everything on the target must restore exact activity data.
    TinyMip spec = twoColumnRow();
    spec.type[0] = kCont;
    build(spec);
    HgDomain source = global();
    source.changeBound(lower(1, 10.0), Reason::branching());
    source.changeBound(lower(0, 1e-5), Reason::branching());
    ASSERT_TRUE(source.infeasible);
    ASSERT_EQ(source.infeasiblePos, 1);
    HgDomain target = global();
    // The target is declared first and assigned afterwards so that operator= runs; initialising it
    // from source would call the copy constructor instead.
    target = source;
    // With position 0 left in place, undoing would take the raise of x1 for the change missing
    // from the activities, and its contribution of 10 would remain in the row's minimum.
    EXPECT_EQ(target.infeasiblePos, 1);
    target.backtrackToGlobal();
    EXPECT_FALSE(target.infeasible);
    EXPECT_EQ(target.colLower[1], 0.0);
    expectActivitiesMatchRecomputation(target, "assigned and undone");
}

TEST_F(hg_domain, row_with_one_infinite_contribution_bounds_only_that_column) {
    // x0 + x1 + x2 <= 10 with x2 free: nothing from the upper side while x2 is free, x2 <= 10 once x2 is the
    // only unbounded term (x0, x1 >= 0), computed from the finite part alone.
    TinyMip spec = twoColumnRow();
    spec.rows = {{1, 1, 1}};
    build(spec);
    // The -inf lower bound of x2 is the one infinite term. Seen from x2, the rest of the row is
    // finite with minimum 0, which gives x2 <= 10; seen from x0, the rest still contains x2, so x0
    // merely keeps its own upper bound of 10.
    EXPECT_EQ(global().activityMinInf[0], 1);
    EXPECT_EQ(global().colUpper[2], 10.0);
    EXPECT_EQ(global().colUpper[0], 10.0);
    // With two infinite contributions nothing is derived.
    spec.lower[1] = -kInf;
    build(spec);
    // With x1 also unbounded below, the rest of the row is infinite whichever column is left out,
    // so x2 stays unbounded above.
    EXPECT_EQ(global().activityMinInf[0], 2);
    EXPECT_EQ(global().colUpper[2], kInf);
}

TEST_F(hg_domain, bounds_from_terms_of_1e10_keep_the_integers_their_exact_bounds_keep) {
    // (11/7) k + l >= 164183528381/7 in doubles (a cut's form of 11 k + 7 l =
    // 164183528381): with k <= 14925775301 the exact bound is l >= 10, which
    // the doubles' round-off of 2e-6 lifts to 10.0000016; rounded with the
    // tolerance alone, l >= 11 cut off the optimum (14925775301, 10). A bound
    // clearly past an integer still rounds: k <= 14925775300 leaves l >= 81/7.
    const struct {
        const char* name;
        double kUpper;
        double lLower;
    } cases[] = {{"the optimum's node", 14925775301.0, 10.0}, {"one step below it", 14925775300.0, 12.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        build({{-1, 0}, {0, 0}, {4e10, 2e10}, {kInt, kInt}, {{11.0 / 7.0, 1.0}}, {164183528381.0 / 7.0}, {kInf}});
        HgDomain dom = global();
        // Capping k fixes the least l the row allows: 164183528381 - 11 * 14925775301 = 70 and
        // 70/7 = 10. With k one lower it is 81/7, about 11.57, which rounds up to 12.
        dom.changeBound(upper(0, c.kUpper), Reason::branching());
        dom.propagate();
        ASSERT_FALSE(dom.infeasible);
        EXPECT_EQ(dom.colLower[1], c.lLower);
    }
}

TEST_F(hg_domain, propagation_then_backtracking_restores_the_activities) {
    // 3 x0 + 2 x1 - x2 <= 7 and x0 - x1 + x2 >= 1, x integer in [0, 5].
    build({{0, 0, 0}, {0, 0, 0}, {5, 5, 5}, {kInt, kInt, kInt}, {{3, 2, -1}, {1, -1, 1}}, {-kInf, 1}, {7, kInf}});
    HgDomain dom = global();
    const HgDomain start = dom;
    dom.changeBound(lower(0, 2.0), Reason::branching());
    dom.propagate();
    ASSERT_FALSE(dom.infeasible);
    // This bound holds without the branching, taking x1 = 0 and x2 = 5. The bound x1 <= 3 below
    // needs the branching x0 >= 2, which puts 6 on the left-hand side.
    EXPECT_EQ(dom.colUpper[0], 4.0);  // 3 x0 <= 7 + 5
    EXPECT_EQ(dom.colUpper[1], 3.0);  // 6 + 2 x1 - 5 <= 7
    expectActivitiesMatchRecomputation(dom, "propagated");
    dom.backtrack();
    // The reference is the copy taken before the branching, not the model's bounds of 5, since the
    // root domain may already hold tighter ones.
    EXPECT_EQ(dom.colLower, start.colLower);
    EXPECT_EQ(dom.colUpper, start.colUpper);
    for (int r = 0; r < 2; ++r) {
        // Compared without a tolerance: coefficients and bounds are small integers, so every sum
        // is exact in doubles and undoing must return the identical value.
        EXPECT_EQ(dom.activityMin[r].value(), start.activityMin[r].value());
        EXPECT_EQ(dom.activityMax[r].value(), start.activityMax[r].value());
        EXPECT_EQ(dom.activityMinInf[r], start.activityMinInf[r]);
        EXPECT_EQ(dom.activityMaxInf[r], start.activityMaxInf[r]);
    }
}

TEST_F(hg_domain, redundant_rows_are_tracked_for_one_sided_rows_only) {
    // Row 0: x0 + x1 >= 3 (one side), row 1: 1 <= x0 + x1 <= 20 (two sides).
    build({{0, 0}, {0, 0}, {10, 10}, {kInt, kInt}, {{1, 1}, {1, 1}}, {3, 1}, {kInf, 20}});
    HgDomain dom = global();
    // Has to be switched on before the bound change, because the row is noted while the change is
    // applied; the test never calls propagate().
    dom.trackRedundantRows = true;
    dom.changeBound(lower(0, 3.0), Reason::branching());
    // With x0 >= 3 the least activity of both rows is 3. Row 1 is then redundant too, as its
    // activity lies in [3, 20], but having two finite sides it is not tracked.
    EXPECT_TRUE(dom.redundantRows.contains(0));
    EXPECT_FALSE(dom.redundantRows.contains(1));
}

TEST_F(hg_domain, propagate_without_work_does_nothing) {
    build(twoColumnRow());
    HgDomain dom = global();
    ASSERT_TRUE(dom.propagateRows.empty());
    dom.propagate();
    EXPECT_TRUE(dom.changeStack.empty());
}

// Every integer point of a tiny model is listed; after random branchings and propagation no point inside the
// branched box that satisfies the rows and the objective cutoff may be cut off, and an infeasible domain must
// have no such point. The incremental activities must match a recomputation at every step.
TEST(hg_domain_enumeration, propagation_never_cuts_off_a_feasible_point) {
    // The fixed seed gives the same models and dives on each run with a given standard library, so
    // the trial number in a failure message is enough to find the case again.
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> coef(-3, 3);
    std::uniform_int_distribution<int> bit(0, 1);
    const std::size_t numCol = 3;
    const std::size_t numRow = 2;
    const double colUb = 3.0;
    for (int trial = 0; trial < 60; ++trial) {
        TinyMip spec;
        spec.cost.resize(numCol);
        spec.lower.assign(numCol, 0.0);
        spec.upper.assign(numCol, colUb);
        spec.type.assign(numCol, kInt);
        for (double& c : spec.cost) c = coef(rng);
        for (std::size_t r = 0; r < numRow; ++r) {
            std::vector<double> row(numCol);
            for (double& a : row) a = coef(rng);
            // Replaces a row of zeros by x0 alone, so that no row is empty.
            if (std::all_of(row.begin(), row.end(), [](double a) { return a == 0.0; })) row[0] = 1;
            spec.rows.push_back(row);
            const int rhs = std::uniform_int_distribution<int>(-3, 6)(rng);
            spec.rowLower.push_back(bit(rng) ? rhs - 4.0 : -kInf);
            spec.rowUpper.push_back(rhs);
        }
        const HgLp lp = tinyMip(spec);
        std::vector<std::vector<double>> feasible;
        for (int p = 0; p < 64; ++p) {
            // Reads p as three digits in base 4, so 0 to 63 covers each point of [0, 3]^3 once: p
            // = 27 gives (3, 2, 1).
            const std::vector<double> x = {double(p % 4), double((p / 4) % 4), double(p / 16)};
            bool ok = true;
            for (std::size_t r = 0; r < numRow && ok; ++r) {
                double act = 0;
                for (std::size_t c = 0; c < numCol; ++c) act += spec.rows[r][c] * x[c];
                // No tolerance is needed, since coefficients, points and sides are all small
                // integers.
                ok = act >= spec.rowLower[r] && act <= spec.rowUpper[r];
            }
            if (ok) feasible.push_back(x);
        }
        testing::MipFixture fixture(lp);
        HgMipSolverData& data = fixture.data();
        auto objective = [&](const std::vector<double>& x) {
            double v = 0;
            for (std::size_t c = 0; c < numCol; ++c) v += spec.cost[c] * x[c];
            return v;
        };
        // A cutoff that keeps some points: just above the objective of the first feasible point.
        if (!feasible.empty()) data.cutoffBound = objective(feasible[0]) + 0.5;
        for (int dive = 0; dive < 5; ++dive) {
            HgDomain dom = data.domain;
            std::vector<double> boxLower(numCol, 0.0), boxUpper(numCol, colUb);
            // The box holds the branchings alone, without derived bounds, so a point that
            // propagation cut off wrongly still counts as inside and is caught. A failing ASSERT
            // leaves only this lambda, not the test, so the dive goes on after a failure.
            auto checkBox = [&]() {
                for (const auto& x : feasible) {
                    bool inBox = objective(x) <= data.cutoffBound;
                    for (std::size_t c = 0; c < numCol; ++c)
                        inBox = inBox && x[c] >= boxLower[c] && x[c] <= boxUpper[c];
                    if (!inBox) continue;
                    ASSERT_FALSE(dom.infeasible) << "trial " << trial << " cut off every point of the box";
                    for (std::size_t c = 0; c < numCol; ++c) {
                        ASSERT_GE(x[c], dom.colLower[c]) << "trial " << trial << " col " << c;
                        ASSERT_LE(x[c], dom.colUpper[c]) << "trial " << trial << " col " << c;
                    }
                }
            };
            dom.propagate();
            checkBox();
            for (int depth = 0; depth < 4 && !dom.infeasible; ++depth) {
                const std::size_t col = std::uniform_int_distribution<std::size_t>(0, numCol - 1)(rng);
                const double v = std::uniform_int_distribution<int>(0, 3)(rng);
                if (bit(rng)) {
                    // The random value may be looser than an earlier branching on this column; the
                    // box then keeps the tighter one. After x >= 2, a draw of x >= 1 leaves the
                    // box at 2.
                    boxLower[col] = std::max(boxLower[col], v);
                    dom.changeBound(lower(static_cast<int>(col), v), Reason::branching());
                } else {
                    boxUpper[col] = std::min(boxUpper[col], v);
                    dom.changeBound(upper(static_cast<int>(col), v), Reason::branching());
                }
                dom.propagate();
                if (!dom.infeasible) expectActivitiesMatchRecomputation(dom, "dive");
                // Runs for an infeasible domain too: that verdict is right only if no listed point
                // within the cutoff lies in the box. If the branchings cross, the box is empty and
                // there is nothing to check.
                checkBox();
            }
            while (!dom.changeStack.empty()) dom.backtrack();
            // The stack is empty by now, including what the first propagation put below the
            // branchings. Propagating again checks that the activities stay right when the domain
            // is used further after a complete undo.
            dom.propagate();
            expectActivitiesMatchRecomputation(dom, "backtracked");
        }
    }
}

TEST_F(hg_domain, objective_with_one_unbounded_column_bounds_it_by_the_slack) {
    // min 2 x0 + x1 with x0 free below, x1 in [0, 4]: cutoff 10 gives x0 <= 10 / 2.
    build({{2, 1}, {-kInf, 0}, {kInf, 4}, {kCont, kCont}, {}, {}, {}});
    HgDomain dom = global();
    ASSERT_TRUE(dom.objProp.isActive());
    // The infinite term is x0 with cost 2 and no lower bound. Being the only one, it can still be
    // bounded from the finite rest, where x1 contributes 0.
    EXPECT_EQ(dom.objProp.numInfContrib, 1);
    data().cutoffBound = 10.0;
    // The cutoff was written straight into the solver data, so the flag is cleared by hand to have
    // propagate() look at the objective again.
    dom.objProp.propagated = false;
    dom.propagate();
    EXPECT_EQ(dom.colUpper[0], 5.0);
    EXPECT_EQ(dom.changeReasons.back(), Reason::objectiveBound());
    // Without clique partitions the propagation row is the cost row with the cutoff.
    const double* values;
    const int* indices;
    int length;
    double rhs;
    dom.objProp.getPropagationConstraint(0, values, indices, length, rhs);
    ASSERT_EQ(length, 2);
    // Values are matched through their column indices, so the check does not depend on the order
    // of the entries.
    for (int k = 0; k < length; ++k) EXPECT_EQ(values[k], solver().model->col_cost_.data()[indices[k]]) << k;
    EXPECT_EQ(rhs, 10.0);
}

TEST_F(hg_domain, objective_above_cutoff_makes_infeasible_and_leaves_the_bound_unchanged) {
    // min x0 + x1 integer in [0, 5], cutoff 3: x0 >= 4 exceeds it.
    build({{1, 1}, {0, 0}, {5, 5}, {kInt, kInt}, {}, {}, {}});
    data().cutoffBound = 3.0;
    HgDomain dom = global();
    dom.changeBound(lower(0, 4.0), Reason::branching());
    ASSERT_TRUE(dom.infeasible);
    EXPECT_EQ(dom.infeasibleReason, Reason::objectiveBound());
    // As with row activities, the change that breaks the cutoff stays out of the objective bound:
    // it remains 0 and does not become 4.
    EXPECT_EQ(dom.objProp.objLowerBound.value(), 0.0);
    dom.backtrack();
    dom.changeBound(lower(0, 2.0), Reason::branching());
    dom.propagate();
    EXPECT_FALSE(dom.infeasible);
    // With x0 >= 2 the cutoff of 3 leaves a slack of 1 for x1.
    EXPECT_EQ(dom.colUpper[1], 1.0);
}

TEST_F(hg_domain, clique_partition_of_the_objective_excludes_literals_beyond_the_slack) {
    // Binaries with costs -5, -3, -2 forming one clique: the objective bound is -5. With slack 2.5 the literal of
    // cost -2 is excluded (5 - 2 > 2.5), the others stay.
    build({{-5, -3, -2}, {0, 0, 0}, {1, 1, 1}, {kInt, kInt, kInt}, {}, {}, {}});
    HgCliqueTable::CliqueVar clique[] = {{0, 1}, {1, 1}, {2, 1}};
    data().cliqueTable.addClique(solver(), clique, 3, false, 2147483647);
    // The order matters: the partition is built from cliques already in the table, and a domain
    // takes it up only when setupObjectivePropagation() runs, which is why the copy below calls
    // it.
    data().objectiveFunction.setupCliquePartition(global(), data().cliqueTable);
    ASSERT_EQ(data().objectiveFunction.getNumPartitions(), 1);
    HgDomain dom = global();
    dom.setupObjectivePropagation();
    // Without the clique the bound would be -5 - 3 - 2 = -10. As at most one of the three columns
    // can be 1, only the best cost counts.
    EXPECT_EQ(dom.getObjectiveLowerBound(), -5.0);
    data().cutoffBound = -2.5;
    dom.propagate();
    EXPECT_FALSE(dom.infeasible);
    // Taking x2 = 1 rules out the other two and gives -2, above the cutoff of -2.5. Taking x1 = 1
    // gives -3, which still fits.
    EXPECT_EQ(dom.colUpper[2], 0.0);
    EXPECT_EQ(dom.colUpper[0], 1.0);
    EXPECT_EQ(dom.colUpper[1], 1.0);
    // The cutoff row plus 5 times the clique x0 + x1 + x2 <= 1 (5: the best literal still possible): every
    // coefficient shrinks by 5; leaving column 0 out, by the best of the others (3).
    const double* values;
    const int* indices;
    int length;
    double rhs;
    const int last = static_cast<int>(dom.changeStack.size()) - 1;
    dom.objProp.getPropagationConstraint(last, values, indices, length, rhs);
    ASSERT_EQ(length, 3);
    // The costs -5, -3 and -2 become 0, 2 and 3, and the side becomes -2.5 + 5 = 2.5.
    for (int k = 0; k < length; ++k) EXPECT_EQ(values[k], solver().model->col_cost_.data()[indices[k]] + 5.0) << k;
    EXPECT_EQ(rhs, 2.5);
    dom.objProp.getPropagationConstraint(last, values, indices, length, rhs, 0);
    for (int k = 0; k < length; ++k) EXPECT_EQ(values[k], solver().model->col_cost_.data()[indices[k]] + 3.0) << k;
    // Without column 0 the clique is added only 3 times, so the side is -2.5 + 3 = 0.5.
    EXPECT_EQ(rhs, 0.5);
    // Fixing the best literal's column to 0 raises the bound to -3 and keeps it consistent.
    dom.changeBound(upper(0, 0.0), Reason::branching());
    // The best remaining literal is x1 with cost -3, still below the cutoff, so the domain stays
    // feasible. The backtrack then removes this branching alone; the derived x2 <= 0 lies beneath
    // it on the stack and stays.
    EXPECT_EQ(dom.getObjectiveLowerBound(), -3.0);
    dom.backtrack();
    EXPECT_EQ(dom.getObjectiveLowerBound(), -5.0);
}

TEST_F(hg_domain, objective_integrality_scale) {
    struct Case {
        const char* name;
        TinyMip spec;
        double scale;
    };
    // A scale of 0 means that the objective has no integral multiple to rely on, as when a
    // continuous column has a cost. With no costs at all the continuous column does not matter and
    // the scale is 1. The costs 0.5 and 1.5 need a factor of 2.
    const Case cases[] = {
        {"no_costs", {{0, 0}, {0, 0}, {1, 1}, {kInt, kCont}, {}, {}, {}}, 1.0},
        {"continuous_cost_column", {{1, 1}, {0, 0}, {1, 1}, {kInt, kCont}, {}, {}, {}}, 0.0},
        {"halves_on_integers", {{0.5, 1.5}, {0, 0}, {3, 3}, {kInt, kInt}, {}, {}, {}}, 2.0},
    };
    for (const Case& c : cases) {
        build(c.spec);
        HgObjectiveFunction obj(solver());
        obj.checkIntegrality(1e-9);
        EXPECT_EQ(obj.getCostScale(), c.scale) << c.name;
    }
}

TEST(hg_domain_reason, fixed_kinds_are_not_pools_and_every_other_type_is) {
    struct Case {
        int type;
        bool pool;
    };
    // The values -7 and -8 test both sides of the border between the fixed kinds and the pools;
    // -100 shows that a negative number alone does not make a type a fixed kind.
    const Case cases[] = {{-1, false}, {-2, false}, {-7, false}, {-8, true}, {0, true}, {1, true}, {-100, true}};
    for (const Case& c : cases) {
        // The parentheses around the braced list keep its comma from splitting the macro's
        // arguments.
        EXPECT_EQ(HgDomain::Reason({c.type, 0}).isPool(), c.pool) << c.type;
    }
}

}  // namespace
}  // namespace linh
