/*
 * Exercises cut and conflict storage, aging, separation and the bound propagation built on both,
 * each test on the same five-column model. A stored cut or conflict is handed to the domains
 * registered with its pool, which queue it. HgDomain::propagate() then turns it into bound changes
 * carrying a pool reason, and backtrack() undoes these together with the branching that led to
 * them. Tests that only store, age or separate mostly build a pool of their own. Propagation tests
 * use the pools in the fixture's solver data and copy the domain before adding anything, so that
 * the copy hears of each addition.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "solvers/linh/mip/pools/HgConflictPool.h"
#include "solvers/linh/mip/pools/HgCutPool.h"
#include "solvers/linh/mip/domain/HgDomain.h"
#include "solvers/linh/mip/tests/pools_support.h"

namespace linh {
namespace {

using namespace pools_testing;  // NOLINT: test names

// Four integer columns in [0, 5] and one continuous column in [0, 10], one
// loose row so that nothing is fixed or reduced by the setup.
HgLp fiveColumns() {
    // With all columns at their upper bounds the row reaches 4 * 5 + 10 = 30, far below its side
    // of 100. Its five entries are also the nonzero count behind the link budget tested further
    // down, so adding entries here shifts that test's numbers.
    return tinyMip(TinyMip{{1, 1, 1, 1, 1},
                           {0, 0, 0, 0, 0},
                           {5, 5, 5, 5, 10},
                           {kInt, kInt, kInt, kInt, kCont},
                           {{1, 1, 1, 1, 1}},
                           {-kInf},
                           {100}});
}

// Sets the limits through the solver options, for tests that need the pool inside the solver data
// rather than one constructed with explicit limits.
MipFixture fixtureWithPoolLimits(int ageLimit, int softLimit) {
    return MipFixture(fiveColumns(), [&](HgOptions& o) {
        o.mip_pool_age_limit = ageLimit;
        o.mip_pool_soft_limit = softLimit;
    });
}

// Takes the arrays by value because the pool sorts them in place, which also lets callers pass
// brace lists. Returns the index of the stored cut, or -1 when the pool refuses it as a duplicate.
int addCut(HgCutPool& pool, const HgMipSolver& mip, std::vector<int> index, std::vector<double> value, double rhs,
           bool propagate = true) {
    return pool.addCut(mip, index.data(), value.data(), static_cast<int>(index.size()), rhs, false, propagate, false,
                       false);
}

// ---------------------------------------------------------------- cut pool

TEST(linh_cut_pool, refuses_only_cuts_parallel_to_a_stored_one_with_the_same_columns) {
    MipFixture f(fiveColumns());
    HgCutPool pool(5, 30, 10000);
    // Stores x0 + 3 x2 <= 4 with its columns given in descending order; the cases below are
    // compared with this cut.
    ASSERT_EQ(addCut(pool, f.mip(), {2, 0}, {3.0, 1.0}, 4.0), 0);
    EXPECT_EQ(pool.getMatrix().getARindex()[0], 0);  // stored sorted by column

    struct Case {
        const char* name;
        std::vector<int> index;
        std::vector<double> value;
        double rhs;
        bool duplicate;
    };
    // Only the direction of the coefficients and the column set count, not the side: (2, 6) is
    // twice (1, 3) and is refused even though its side, 1 / 2 after scaling, is tighter than 4.
    // The negated copy points the opposite way, and (3, 1) against (1, 3) has a cosine of only 6 /
    // 10, so both are stored.
    const Case cases[] = {
        {"scaled copy with a tighter side", {0, 2}, {2.0, 6.0}, 1.0, true},
        {"same cut, columns given in another order", {2, 0}, {3.0, 1.0}, 4.0, true},
        {"negated copy", {0, 2}, {-1.0, -3.0}, -4.0, false},
        {"one column more", {0, 2, 3}, {1.0, 3.0, 1.0}, 4.0, false},
        {"one column less", {2}, {3.0}, 4.0, false},
        {"other direction", {0, 2}, {3.0, 1.0}, 4.0, false},
    };
    for (const Case& c : cases) {
        std::vector<int> index = c.index;
        std::vector<double> value = c.value;
        // Calls the pool directly instead of through addCut() because the sorted index array has
        // to be visible afterwards. The order is checked for refused cuts too.
        const int cut =
            pool.addCut(f.mip(), index.data(), value.data(), static_cast<int>(index.size()), c.rhs, false, true, false);
        EXPECT_EQ(cut == -1, c.duplicate) << c.name;
        EXPECT_TRUE(std::is_sorted(index.begin(), index.end())) << c.name;
    }
}

TEST(linh_cut_pool, new_cuts_start_five_agings_below_the_limit_and_die_when_never_violated) {
    struct Case {
        int ageLimit;
        int startAge;
        int separateRoundsToDelete;  // rounds of separate() without violation
    };
    // The start age is max(0, limit - 5), and the cut goes in the round that brings its age up to
    // the limit: with limit 6 it starts at 1 and is gone after 5 rounds, with limit 3 it starts at
    // 0 and lasts 3. Limit 0 still takes one round, since aging happens before the deletion.
    const Case cases[] = {{30, 25, 5}, {6, 1, 5}, {5, 0, 5}, {3, 0, 3}, {1, 0, 1}, {0, 0, 1}};
    for (const Case& c : cases) {
        MipFixture f(fiveColumns());
        HgCutPool pool(5, c.ageLimit, 10000);
        const int cut = addCut(pool, f.mip(), {0, 1}, {1.0, 1.0}, 8.0);
        EXPECT_EQ(pool.getCutAge(cut), c.startAge) << c.ageLimit;
        const std::vector<double> satisfied{1, 1, 0, 0, 0};
        int rounds = 0;
        // The cap of 100 rounds ends the loop with a failed comparison, rather than a hang, should
        // the cut never be deleted.
        while (pool.getNumCuts() == 1 && rounds < 100) {
            HgCutSet set;
            pool.separate(satisfied, f.domain(), set, 1e-6);
            EXPECT_TRUE(set.empty());
            ++rounds;
        }
        EXPECT_EQ(rounds, c.separateRoundsToDelete) << c.ageLimit;
    }
}

// An age limit of 0 is legal: a cut the LP drops comes back with age 1,
// which must have a counter, and the next aging step deletes it.
TEST(linh_cut_pool, age_limit_zero_counts_a_cut_back_from_the_lp_and_ages_it_out) {
    MipFixture f = fixtureWithPoolLimits(0, 10000);
    HgCutPool& pool = f.data().cutPool;
    const int cut = addCut(pool, f.mip(), {0, 1}, {1.0, 1.0}, 1.0);
    ASSERT_GE(cut, 0);
    HgCutSet set;
    // The activity is 1 + 1 = 2 against a side of 1, so the cut is violated and moves into the
    // set; from then on it counts as an LP cut instead of a waiting one.
    pool.separate({1, 1, 0, 0, 0}, f.domain(), set, 1e-6);
    ASSERT_EQ(set.numCuts(), 1);
    EXPECT_EQ(pool.getNumLpCuts(), 1);
    pool.lpCutRemoved(cut);
    EXPECT_EQ(pool.getCutAge(cut), 1);
    // Fatal on purpose: the next line reads the counter of age 1, which would be out of range if
    // the counters were sized by the limit of 0 alone.
    ASSERT_GE(pool.getAgeCount().size(), 2u);
    EXPECT_EQ(pool.getAgeCount()[1], 1);
    pool.performAging();
    EXPECT_EQ(pool.getNumCuts(), 0);
    EXPECT_EQ(pool.getAgeCount()[1], 0);
}

TEST(linh_cut_pool, separation_ranks_by_score_and_skips_cuts_parallel_to_a_chosen_one) {
    MipFixture f(fiveColumns());
    HgCutPool pool(5, 30, 10000);
    const std::vector<double> x{2, 2, 2, 2, 0};
    // scores 1.061, 1.025 and 1.009; b is almost parallel to a
    const int a = addCut(pool, f.mip(), {2, 3}, {1.0, 1.0}, 1.0);
    // Score is violation / (norm * 2) here: a gives 3 / (1.414 * 2) = 1.061, b gives (2 + 2.2 -
    // 1.2) / (1.487 * 2) = 1.009 and c gives 2.9 / (1.414 * 2) = 1.025. So c overtakes b although
    // it was added later.
    const int b = addCut(pool, f.mip(), {2, 3}, {1.0, 1.1}, 1.2);
    const int c = addCut(pool, f.mip(), {0, 1}, {1.0, 1.0}, 1.1);
    // x0 + x3 is exactly 4 at x, so the violation is 0 and the cut merely ages.
    const int satisfied = addCut(pool, f.mip(), {0, 3}, {1.0, 1.0}, 4.0);
    HgCutSet set;
    pool.separate(x, f.domain(), set, 1e-6);
    // a comes first by score. c shares no column with a and follows, while b has a cosine of about
    // 0.999 with a and is left out.
    EXPECT_EQ(set.cutIndices, (std::vector<int>{a, c}));
    EXPECT_EQ(set.rowStart, (std::vector<int>{0, 2, 4}));
    EXPECT_EQ(set.rowIndex, (std::vector<int>{2, 3, 0, 1}));
    EXPECT_EQ(set.rowValue, (std::vector<double>{1.0, 1.0, 1.0, 1.0}));
    EXPECT_EQ(set.rowUpper, (std::vector<double>{1.0, 1.1}));
    EXPECT_EQ(set.rowLower, (std::vector<double>{-kInf, -kInf}));
    // Age -1 marks a cut that is currently in the LP and so takes no part in aging.
    EXPECT_EQ(pool.getCutAge(a), -1);
    EXPECT_EQ(pool.getCutAge(c), -1);
    EXPECT_EQ(pool.getCutAge(b), 0);           // violated but parallel: back to age 0
    EXPECT_EQ(pool.getCutAge(satisfied), 26);  // one aging step
    EXPECT_EQ(pool.getNumLpCuts(), 2);
    EXPECT_NEAR(pool.getParallelism(a, b), 2.1 / (std::sqrt(2.0) * std::sqrt(2.21)), 1e-12);
    // The expected value is b's score over a's, 1.009 / 1.061, or about 0.951.
    EXPECT_NEAR(pool.getScoreFactor(), (3.0 / (std::sqrt(2.21) * 2.0)) / (3.0 / (std::sqrt(2.0) * 2.0)), 1e-12);

    // Taken into the LP and dropped again: the cut comes back with age 1.
    pool.lpCutRemoved(a);
    EXPECT_EQ(pool.getCutAge(a), 1);
    EXPECT_EQ(pool.getNumLpCuts(), 1);
}

TEST(linh_cut_pool, a_violated_cut_that_no_column_can_repair_ranks_first) {
    MipFixture f(fiveColumns());
    HgCutPool pool(5, 30, 10000);
    addCut(pool, f.mip(), {0, 1}, {1.0, 1.0}, 1.0);                     // violation 7, both columns can move
    // The violation is only 0.5, but x2 and x3 already sit at 0 and neither can lower the
    // activity, so the score is infinite. It beats the finite score of the first cut, which is not
    // taken in this round at all.
    const int stuck = addCut(pool, f.mip(), {2, 3}, {1.0, 1.0}, -0.5);  // columns at their lower bounds
    HgCutSet set;
    pool.separate({4, 4, 0, 0, 0}, f.domain(), set, 1e-6);
    EXPECT_EQ(set.cutIndices, (std::vector<int>{stuck}));
    EXPECT_EQ(pool.getBestScore(), kInf);
}

TEST(linh_cut_pool, linked_cuts_beyond_twice_the_model_nonzeros_lose_their_links_oldest_first) {
    MipFixture f(fiveColumns());  // 5 nonzeros: the budget is 10 linked entries
    HgCutPool pool(5, 30, 10000);
    const int a = addCut(pool, f.mip(), {0, 1, 2}, {1, 1, 1}, 9.0);
    const int b = addCut(pool, f.mip(), {1, 2, 3}, {1, 1, 1}, 9.0);
    // Moves a and b from age 25 to 26 while c and d will start at 25. Without this step all four
    // cuts would share one age and the test could not tell age from index order.
    pool.performAging();  // a and b now older than the next cuts
    const int c = addCut(pool, f.mip(), {0, 1, 3}, {1, 1, 1}, 9.0);
    EXPECT_EQ(pool.getPropagatingNnz(), 9);
    const int d = addCut(pool, f.mip(), {0, 2, 3}, {1, 1, 1}, 9.0);  // 12 > 10: b (oldest, higher index) unlinks
    EXPECT_FALSE(pool.getMatrix().columnsLinked(b));
    EXPECT_TRUE(pool.getMatrix().columnsLinked(a));
    EXPECT_TRUE(pool.getMatrix().columnsLinked(c));
    EXPECT_TRUE(pool.getMatrix().columnsLinked(d));
    // Four cuts of three entries make 12; unlinking b takes off its three. Losing the links only
    // stops propagation, the cut itself stays available for separation.
    EXPECT_EQ(pool.getPropagatingNnz(), 9);
    EXPECT_EQ(pool.getNumPropagatingCuts(), 3);
    EXPECT_EQ(pool.getNumCuts(), 4);  // still stored
}

TEST(linh_cut_pool, above_the_soft_limit_the_oldest_age_classes_count_as_over_age) {
    MipFixture f(fiveColumns());
    // The arguments are the number of columns, the age limit and the soft limit. New cuts start at
    // 10 - 5 = 5.
    HgCutPool pool(5, 10, 2);
    for (int k = 0; k < 4; ++k) addCut(pool, f.mip(), {k}, {1.0}, 5.0 + k, false);
    // ages 5, 5, 5, 5; four cuts over a soft limit of 2: the limit falls to 5,
    // so one aging step deletes them all
    pool.performAging();
    EXPECT_EQ(pool.getNumCuts(), 0);

    // The same four cuts under a soft limit they do not reach: the age limit stays 10, so reaching
    // age 6 deletes nothing.
    HgCutPool loose(5, 10, 10);
    for (int k = 0; k < 4; ++k) addCut(loose, f.mip(), {k}, {1.0}, 5.0 + k, false);
    loose.performAging();
    EXPECT_EQ(loose.getNumCuts(), 4);
}

// The waiting cuts' entries have a budget of their own: past it the oldest
// age classes count as over age although their number is far below the soft
// limit, and the younger cuts stay.
TEST(linh_cut_pool, past_the_entry_budget_the_oldest_age_classes_count_as_over_age) {
    MipFixture f(fiveColumns());  // 5 nonzeros: the budget is its floor
    const int len = 2000;
    // Chosen so that two batches hold just over kEntrySoftLimitMin entries, 2 * perBatch * len,
    // while one and a half batches stay below it. The number of cuts k also picks the column with
    // the coefficient 2, so two batches must never need more than len cuts.
    const int perBatch = static_cast<int>(HgCutPool::kEntrySoftLimitMin / len / 2) + 1;
    for (const bool overBudget : {true, false}) {
        HgCutPool pool(len, 30, 10000);
        auto addBatch = [&](int first, int count) {
            for (int k = first; k < first + count; ++k) {
                std::vector<int> index(static_cast<std::size_t>(len));
                for (int j = 0; j < len; ++j) index[static_cast<std::size_t>(j)] = j;
                std::vector<double> value(static_cast<std::size_t>(len), 1.0);
                // Two such cuts have a cosine of 2002 / 2003, about 0.9995, which the duplicate
                // check still accepts as different.
                value[static_cast<std::size_t>(k)] = 2.0;  // no two cuts parallel
                // Also pins that indices are handed out in order, which the age checks below rely
                // on. A failing ASSERT returns from the lambda, so the lambda has to return void.
                ASSERT_EQ(addCut(pool, f.mip(), index, value, 1.0), k);
            }
        };
        addBatch(0, perBatch);
        for (int step = 0; step < 3; ++step) pool.performAging();  // ages 25 to 28
        addBatch(perBatch, overBudget ? perBatch : perBatch / 2);  // ages 25
        pool.performAging();
        // The first batch would reach 28 + 1 = 29, still under the limit of 30, so only the entry
        // budget can explain its deletion. A deleted cut reports age -1 too; none of these cuts
        // was ever separated into an LP.
        for (int cut = 0; cut < perBatch; ++cut)
            EXPECT_EQ(pool.getCutAge(cut), overBudget ? -1 : 29) << overBudget << " " << cut;
        EXPECT_EQ(pool.getCutAge(perBatch), 26) << overBudget;
    }
}

// ------------------------------------------------------------- conflict pool

std::set<HgDomain::ConflictSet::LocalDomChg> frontierOf(std::vector<HgDomainChange> changes) {
    // The running position keeps the given order and makes equal changes distinct. Without it the
    // set would merge {x0, x0, x0} into one entry and the block sizes tested below would be wrong.
    std::set<HgDomain::ConflictSet::LocalDomChg> frontier;
    int pos = 0;
    for (const HgDomainChange& c : changes) frontier.insert({pos++, c});
    return frontier;
}

TEST(linh_conflict_pool, stores_loosened_continuous_entries_and_reuses_freed_blocks_by_best_fit) {
    MipFixture f(fiveColumns());
    HgConflictPool pool(30, 10000);
    const double feastol = f.domain().feastol();
    const HgDomainChange contLower{2.5, 4, HgBoundType::kLower};
    const HgDomainChange contUpper{7.5, 4, HgBoundType::kUpper};
    const HgDomainChange intLower{2.5, 0, HgBoundType::kLower};
    pool.addConflictCut(f.domain(), frontierOf({contLower, contUpper, intLower}));
    // Held as a reference so that entries[3] further down reads what a later call stores.
    const std::vector<HgDomainChange>& entries = pool.getConflictEntryVector();
    // On the continuous column the stored bound moves inwards by feastol, so the literal counts as
    // holding only once the bound is clearly passed. The integer column's 2.5 is stored untouched.
    EXPECT_EQ(entries[0].boundValue, 2.5 + feastol);
    EXPECT_EQ(entries[1].boundValue, 7.5 - feastol);
    EXPECT_EQ(entries[2].boundValue, 2.5);

    // A reconvergence conflict starts with the opposite of its change: x >= 3 on an integer column gives x <= 2.
    pool.addReconvergenceCut(f.domain(), frontierOf({intLower}), HgDomainChange{3.0, 1, HgBoundType::kLower});
    // Ranges are half open: the first conflict takes 0 to 3, and this one takes two places, the
    // flipped change followed by the single frontier entry.
    EXPECT_EQ(pool.getConflictRanges()[1], std::make_pair(3, 5));
    EXPECT_EQ(entries[3], (HgDomainChange{2.0, 1, HgBoundType::kUpper}));

    // Free a block of 5 at 5 .. 9 (after one of 3 at 10 .. 12 is added behind it), then store 3 in it.
    const HgDomainChange x0{1.0, 0, HgBoundType::kLower};
    pool.addConflictCut(f.domain(), frontierOf({x0, x0, x0, x0, x0}));
    pool.addConflictCut(f.domain(), frontierOf({x0, x0, x0}));
    EXPECT_EQ(pool.getConflictRanges()[2], std::make_pair(5, 10));
    pool.removeConflict(2);
    EXPECT_EQ(pool.getNumConflicts(), 3);
    pool.addConflictCut(f.domain(), frontierOf({x0, x0, x0}));
    // Both the conflict index 2 and the start of the freed block are used again.
    EXPECT_EQ(pool.getConflictRanges()[2], std::make_pair(5, 8));
    // Free blocks are kept as (length, start): of the five places at 5, three are taken and the
    // remaining two begin at 8.
    EXPECT_EQ(pool.getFreeBlocks(), (std::set<std::pair<int, int>>{{2, 8}}));
}

TEST(linh_conflict_pool, aging_removes_after_the_limit_and_the_soft_limit_never_cuts_below_age_five) {
    MipFixture f(fiveColumns());
    const HgDomainChange x0{1.0, 0, HgBoundType::kLower};
    {
        HgConflictPool pool(150, 10000);
        pool.addConflictCut(f.domain(), frontierOf({x0}));
        // A conflict starts at age 0 and is removed only when its age exceeds the limit, so it
        // survives at exactly 150 and goes on step 151.
        for (int k = 0; k < 150; ++k) pool.performAging();
        EXPECT_EQ(pool.getNumConflicts(), 1);
        pool.performAging();
        EXPECT_EQ(pool.getNumConflicts(), 0);
    }
    struct Case {
        int ageBeforeCall;
        int survivors;
    };
    // Three conflicts exceed the soft limit of 2, which pulls the age limit down to its floor of
    // 5. Ages 4 and 5 survive, age 6 does not, and since all three share one age they go together.
    for (const Case c : {Case{3, 3}, Case{4, 3}, Case{5, 0}}) {
        HgConflictPool pool(150, 2);
        // The same conflict is stored three times: unlike the cut pool, this pool does not refuse
        // duplicates.
        for (int k = 0; k < 3; ++k) pool.addConflictCut(f.domain(), frontierOf({x0}));
        for (int k = 0; k < c.ageBeforeCall; ++k) pool.performAging();
        pool.performAging();  // ages become ageBeforeCall + 1; the limit falls no lower than 5
        EXPECT_EQ(pool.getNumConflicts(), c.survivors) << c.ageBeforeCall;
    }
    HgConflictPool pool(150, 10000);
    pool.addConflictCut(f.domain(), frontierOf({x0}));
    pool.resetAge(0);
    EXPECT_EQ(pool.getAge(0), 0);
    pool.performAging();
    pool.resetAge(0);
    EXPECT_EQ(pool.getAge(0), 0);
    // Resetting an age has to move the conflict between counters. A count of 1 after a reset at
    // age 0 and another at age 1 shows it is counted once.
    EXPECT_EQ(pool.getAgeCount()[0], 1);
}

// ------------------------------------------------------- pool propagation

TEST(linh_pool_propagation, a_conflict_with_one_open_literal_fixes_its_opposite_and_backtracking_reopens_it) {
    MipFixture f(fiveColumns());
    HgDomain local(f.domain());
    HgConflictPool& pool = f.data().conflictPool;
    // conflict: x0 >= 2 and x1 >= 3 cannot hold together
    local.changeBound(HgDomainChange{2.0, 0, HgBoundType::kLower}, HgDomain::Reason::branching());
    // Added after the branching, so its first literal already holds in local when the conflict
    // arrives and x1 >= 3 is the only open one.
    pool.addConflictCut(local, frontierOf({{2.0, 0, HgBoundType::kLower}, {3.0, 1, HgBoundType::kLower}}));
    local.propagate();
    EXPECT_FALSE(local.infeasible);
    EXPECT_EQ(local.colUpper[1], 2.0);  // floor(3 - feastol)
    // Pool reasons number the cut pools first and the conflict pools after them, so the first
    // conflict pool's number equals the count of cut pools.
    const int conflictPoolNumber = static_cast<int>(local.cutpoolPropagation.size());
    EXPECT_EQ(local.changeReasons.back(), HgDomain::Reason::pool(conflictPoolNumber, 0));

    // Undoes everything back to and including the last branching change: the derived x1 <= 2 as
    // well as x0 >= 2.
    local.backtrack();
    EXPECT_EQ(local.colUpper[1], 5.0);
    EXPECT_EQ(local.colLower[0], 0.0);
    // both literals are open again
    EXPECT_EQ(local.conflictPoolPropagation[0].conflictFlags[0] & 3, 2);

    // all literals hold: the next propagation proves the domain infeasible
    local.changeBound(HgDomainChange{3.0, 1, HgBoundType::kLower}, HgDomain::Reason::branching());
    // Given no branching reason, so it belongs to the same level as the change before it.
    local.changeBound(HgDomainChange{2.0, 0, HgBoundType::kLower}, HgDomain::Reason::unspecified());
    local.propagate();
    EXPECT_TRUE(local.infeasible);
    EXPECT_EQ(local.infeasibleReason, HgDomain::Reason::pool(conflictPoolNumber, 0));
}

TEST(linh_pool_propagation, an_empty_conflict_makes_every_domain_infeasible) {
    MipFixture f(fiveColumns());
    HgDomain local(f.domain());
    // A conflict says that its literals cannot all hold. With no literals that is already broken,
    // whatever the bounds are; propagate() is where it is noticed.
    f.data().conflictPool.addConflictCut(local, {});
    local.propagate();
    EXPECT_TRUE(local.infeasible);
}

TEST(linh_pool_propagation, cut_activities_follow_bound_changes_and_backtracking_restores_them_exactly) {
    MipFixture f(fiveColumns());
    HgCutPool& pool = f.data().cutPool;
    HgDomain local(f.domain());
    // 0.1, 0.7 and 1/3 have no exact binary form, so activity updates that merely added and
    // subtracted rounded doubles could leave a residue after backtracking.
    const int cut = addCut(pool, f.mip(), {0, 1, 4}, {0.1, 0.7, 1.0 / 3.0}, 3.0);
    ASSERT_GE(cut, 0);
    EXPECT_EQ(local.getMinCutActivity(pool, cut), 0.0);
    // Copied in its extended form before any change, to be compared after the backtrack without a
    // tolerance.
    const HgCDouble before = local.cutpoolPropagation[0].activityCuts[cut];

    local.changeBound(HgDomainChange{3.0, 0, HgBoundType::kLower}, HgDomain::Reason::branching());
    local.changeBound(HgDomainChange{2.0, 4, HgBoundType::kLower}, HgDomain::Reason::unspecified());
    EXPECT_NEAR(local.getMinCutActivity(pool, cut), 0.3 + 2.0 / 3.0, 1e-15);
    local.propagate();  // 0.7 x1 <= 3 - 0.3 - 2/3 gives x1 <= 2
    // The slack is 3 - 0.967 = 2.033, and 2.033 / 0.7 = 2.90 rounds down to 2 on the integer
    // column.
    EXPECT_EQ(local.colUpper[1], 2.0);
    EXPECT_EQ(local.changeReasons.back(), HgDomain::Reason::pool(0, cut));

    local.backtrack();
    const HgCDouble after = local.cutpoolPropagation[0].activityCuts[cut];
    EXPECT_EQ(after.value(), before.value());
    EXPECT_EQ(local.colUpper[1], 5.0);

    // A cut whose minimal activity already exceeds its side is violated at once.
    local.changeBound(HgDomainChange{5.0, 1, HgBoundType::kLower}, HgDomain::Reason::branching());
    // 0.7 * 5 = 3.5 exceeds 3. The bound change itself detects this, with no call to propagate()
    // in between.
    EXPECT_TRUE(local.infeasible);
    EXPECT_EQ(local.infeasibleReason, HgDomain::Reason::pool(0, cut));
    local.backtrack();
    EXPECT_FALSE(local.infeasible);
    EXPECT_EQ(local.cutpoolPropagation[0].activityCuts[cut].value(), before.value());
}

// The cuts queued together are propagated in one batch: each lands its own
// bounds, and a cut deleted in this domain while queued implies nothing.
TEST(linh_pool_propagation, every_cut_of_one_batch_bounds_its_own_columns) {
    MipFixture f(fiveColumns());
    HgCutPool& pool = f.data().cutPool;
    HgDomain local(f.domain());
    const int a = addCut(pool, f.mip(), {0, 1}, {1.0, 2.0}, 4.0);          // x0 <= 4, x1 <= 2
    const int gone = addCut(pool, f.mip(), {2, 4}, {1.0, 1.0}, 1.0);       // x2 <= 1, x4 <= 1
    const int b = addCut(pool, f.mip(), {2, 3, 4}, {1.0, 3.0, 1.0}, 7.0);  // x3 <= 2, x4 <= 7
    ASSERT_EQ(local.cutpoolPropagation[0].propagateCutInds.size(), 3u);
    // Drops the cut from this domain's propagator only; the pool still stores it, and it is still
    // queued when propagate() runs.
    local.cutpoolPropagation[0].cutDeleted(gone, false);
    local.propagate();
    EXPECT_FALSE(local.infeasible);
    // Had the deleted cut acted, x2 and x4 would both be at 1. x2 keeps 5 because b only implies
    // x2 <= 7, and x3 gets floor(7 / 3) = 2.
    EXPECT_EQ(local.colUpper, (std::vector<double>{4, 2, 5, 2, 7}));
    std::set<int> reasons;
    for (const HgDomain::Reason& reason : local.changeReasons) {
        ASSERT_TRUE(reason.isPool());
        reasons.insert(reason.index);
    }
    EXPECT_EQ(reasons, (std::set<int>{a, b}));
}

TEST(linh_pool_propagation, unlinking_keeps_the_global_activity_and_deletes_the_cut_elsewhere) {
    MipFixture f(fiveColumns());
    HgCutPool& pool = f.data().cutPool;
    HgDomain local(f.domain());
    const int cut = addCut(pool, f.mip(), {0, 1}, {1.0, 1.0}, 9.0);
    // Tells both domains the same thing, with the flag that marks an unlinking instead of a full
    // deletion; only the global domain may go on using the activity.
    for (HgDomain* d : {&f.domain(), &local}) {
        for (HgDomain::CutpoolPropagation& p : d->cutpoolPropagation)
            if (p.cutPool == &pool) p.cutDeleted(cut, true);
    }
    EXPECT_EQ(f.domain().getMinCutActivity(pool, cut), 0.0);
    // Minus infinity is the answer when a domain tracks no activity for the cut. It bounds
    // nothing, so callers can use it as it stands, and a pool the domain never registered with
    // gives the same.
    EXPECT_EQ(local.getMinCutActivity(pool, cut), -kInf);
    HgCutPool other(5, 30, 10000);
    EXPECT_EQ(local.getMinCutActivity(other, 0), -kInf);
}

TEST(linh_pool_propagation, a_pool_and_a_domain_registered_on_it_may_go_in_either_order) {
    MipFixture f(fiveColumns());
    // Domain and pool refer to each other, so whichever goes first has to detach itself from the
    // other. The explicit resets set the order, which scope exit would otherwise fix as pools
    // first.
    for (const bool poolsFirst : {true, false}) {
        auto local = std::make_unique<HgDomain>(f.domain());
        auto cutPool = std::make_unique<HgCutPool>(5, 30, 10000);
        auto conflictPool = std::make_unique<HgConflictPool>(30, 10000);
        local->addCutpool(*cutPool);
        local->addConflictPool(*conflictPool);
        if (poolsFirst) {
            cutPool.reset();
            conflictPool.reset();
            const HgDomain copy(*local);  // a copy registers with no pool that is gone
            local.reset();
        } else {
            local.reset();
            // Adding a cut notifies the registered propagators, so this call would reach into the
            // destroyed domain had it not signed off.
            EXPECT_GE(addCut(*cutPool, f.mip(), {0, 1}, {1.0, 1.0}, 3.0), 0);  // no propagator left to tell
            conflictPool->addConflictCut(f.domain(), {});
            EXPECT_EQ(conflictPool->getNumConflicts(), 1);
        }
    }
}

}  // namespace
}  // namespace linh
