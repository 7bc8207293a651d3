/*
 * Checks the branching statistics held by HgPseudocost: averaged unit gains, inferences, cutoffs
 * and conflict scores, and the scores built from them. The early tests feed observations through
 * the record and bump calls, or set the public fields directly, and compare the results with
 * hand-computed values. The last two share one observed object and pass it through
 * HgPseudocostInitialization into a fresh HgPseudocost, first with matching columns and then by
 * way of original column indices.
 */
#include <gtest/gtest.h>

#include <vector>

#include "solvers/linh/mip/search/HgPseudocost.h"
#include "solvers/linh/presolve/HgPostsolveStack.h"

namespace linh {
namespace {

TEST(linh_pseudocost, without_statistics_every_column_scores_the_same_small_value) {
    const HgPseudocost pscost(3, 8);
    for (int col = 0; col < 3; ++col) {
        // The tolerance is about five orders of magnitude below the expected value, so a score of
        // exactly 0 would fail here.
        EXPECT_NEAR(pscost.getScore(col, 0.0, 0.0), 1.0102e-6, 1e-11);
        // the single-child scores saturate to 0 without any information
        EXPECT_EQ(pscost.getScoreUp(col, 0.5), 0.0);
        EXPECT_EQ(pscost.getScoreDown(col, 0.5), 0.0);
    }
}

TEST(linh_pseudocost, cost_observations_average_per_direction_and_overall) {
    HgPseudocost pscost(2, 8);
    struct Observation {
        int col;
        double delta, gain;
    };
    // up: unit gains 4 and 2; down: unit gain 3 from a negative delta; then
    // a zero gain pulls the down cost towards 0 and still counts
    const Observation observations[] = {{0, 0.5, 2.0}, {0, 0.25, 0.5}, {0, -0.5, 1.5}, {0, -1.0, 0.0}};
    // Each gain is divided by the absolute delta before averaging: 2.0/0.5 = 4 and 0.5/0.25 = 2
    // give 3 upwards, 1.5/0.5 = 3 and 0 give 1.5 downwards, and all four give 9/4.
    for (const Observation& o : observations) pscost.recordCost(o.col, o.delta, o.gain);
    EXPECT_EQ(pscost.samplesUp[0], 2);
    EXPECT_EQ(pscost.samplesDown[0], 2);
    EXPECT_DOUBLE_EQ(pscost.pseudocostUp[0], 3.0);
    EXPECT_DOUBLE_EQ(pscost.pseudocostDown[0], 1.5);
    EXPECT_DOUBLE_EQ(pscost.averageCost, 9.0 / 4.0);
    EXPECT_EQ(pscost.totalSamples, 4);
    // estimates fall back to the average for a column without samples
    EXPECT_DOUBLE_EQ(pscost.upCostEstimate(1), 9.0 / 4.0);
    EXPECT_DOUBLE_EQ(pscost.weightedDownCost(1), 9.0 / 4.0);
}

TEST(linh_pseudocost, weighted_costs_move_from_the_average_to_the_own_cost_with_reliability) {
    HgPseudocost pscost(2, 8);
    // Fields are set directly, so the average stays at 1.0 while the sample count varies.
    pscost.averageCost = 1.0;
    pscost.pseudocostUp[0] = 5.0;
    struct Case {
        int samples;
        double expected;
    };
    // Below 8 samples the own cost has weight 0.9 + 0.1 * n / 8 and the average gets the rest. One
    // sample already jumps from 1.0 to 0.9125 * 5 + 0.0875 = 4.65; from 8 on the average no longer
    // counts.
    const Case cases[] = {{0, 1.0},
                          {1, (0.9 + 0.1 / 8) * 5.0 + (0.1 - 0.1 / 8)},
                          {7, (0.9 + 0.7 / 8) * 5.0 + (0.1 - 0.7 / 8)},
                          {8, 5.0},
                          {20, 5.0}};
    for (const Case& c : cases) {
        pscost.samplesUp[0] = c.samples;
        EXPECT_DOUBLE_EQ(pscost.weightedUpCost(0), c.expected) << c.samples;
        if (c.samples > 0 && c.samples < 8) {
            EXPECT_GE(pscost.weightedUpCost(0), 0.9 * 5.0);
            EXPECT_LT(pscost.weightedUpCost(0), 5.0);
        }
    }
}

TEST(linh_pseudocost, conflict_weight_rescales_without_changing_relative_scores) {
    HgPseudocost pscost(3, 8);
    pscost.bumpConflictScore(0, 0);
    pscost.bumpConflictScore(1, 1);
    int bumps = 0;
    double share = 0.0;
    // The weight starts at 1.0, so the bumps == 0 test lets the first pass in; the loop ends when
    // a rescale puts the weight back to exactly 1.0.
    while (pscost.conflictWeight != 1.0 || bumps == 0) {
        pscost.bumpConflictWeight();
        ++bumps;
        // Skipped on the rescaling pass, so share keeps the value from just before the rescale and
        // column 2 gets no further bump.
        if (pscost.conflictWeight > 1.0) {
            pscost.bumpConflictScore(2, 0);
            share = pscost.conflictScoreUp[2] / pscost.conflictScoreTotal;
        }
        // Stops the loop if the weight never returns to 1.0.
        ASSERT_LE(bumps, 400);
    }
    EXPECT_EQ(bumps, 349);
    // the relative score of a column survives the rescale
    EXPECT_NEAR(pscost.conflictScoreUp[2] / pscost.conflictScoreTotal, share, 1e-12);
    EXPECT_LT(pscost.conflictScoreUp[0], 0.001);
}

TEST(linh_pseudocost, inference_and_cutoff_observations) {
    HgPseudocost pscost(3, 8);
    pscost.recordInferences(0, true, 4);
    pscost.recordInferences(0, true, 2);
    pscost.recordInferences(2, false, 6);
    EXPECT_DOUBLE_EQ(pscost.inferencesUp[0], 3.0);
    EXPECT_DOUBLE_EQ(pscost.inferencesDown[2], 6.0);
    // The mean is over the three observations: (4 + 2 + 6) / 3.
    EXPECT_DOUBLE_EQ(pscost.averageInferences, 4.0);
    EXPECT_EQ(pscost.inferenceSamplesUp[0], 2);
    pscost.recordCutoff(1, true);
    pscost.recordCost(1, 0.5, 1.0);
    // One cutoff against one cost sample gives 1 / (1 + 1); the inferences recorded above do not
    // enter the average rate either.
    EXPECT_DOUBLE_EQ(pscost.cutoffRateUp(1), 0.5);
    EXPECT_DOUBLE_EQ(pscost.averageCutoffRate(), 0.5);
    // equal cost estimates: the direction with the inferences scores higher
    EXPECT_GT(pscost.getScoreUp(0, 0.5), pscost.getScoreDown(0, 0.5));
    // and a cut-off direction scores higher than one never cut off
    EXPECT_GT(pscost.getScoreUp(1, 0.5) - pscost.getScoreDown(1, 0.5), 0.0);
}

// Column 0 gets up gains 2, 4, 6, 8, 10 per unit and column 1 a down gain of 4. The conflict
// weight is bumped before the score, so the raw score of column 1 differs from 1.0.
HgPseudocost observedPseudocost() {
    HgPseudocost pscost(3, 8);
    for (int k = 0; k < 5; ++k) pscost.recordCost(0, 0.5, 1.0 + k);
    pscost.recordCost(1, -0.5, 2.0);
    pscost.recordInferences(2, true, 3);
    pscost.recordInferences(2, true, 5);
    pscost.recordCutoff(2, false);
    pscost.bumpConflictWeight();
    pscost.bumpConflictScore(1, 1);
    return pscost;
}

TEST(linh_pseudocost, sub_mip_initialization_caps_counts_and_carries_the_statistics) {
    const HgPseudocost parent = observedPseudocost();
    // A cap of 1 cuts the five cost samples and two inference samples to one each, while the
    // averages stay as they were.
    const HgPseudocostInitialization init(parent, 1);
    EXPECT_EQ(init.samplesUp[0], 1);
    EXPECT_EQ(init.inferenceSamplesUp[2], 1);
    // Scores are divided by the parent's conflict weight, which lets the child start again at
    // weight 1.0.
    EXPECT_DOUBLE_EQ(init.conflictScoreDown[1], 1.0);
    EXPECT_DOUBLE_EQ(init.conflictScoreAverage, 1.0 / 3.0);

    HgPseudocost child(3, 8);
    // With an empty column map, child columns take the entry of the same index.
    child.initialize(init, {});
    EXPECT_DOUBLE_EQ(child.pseudocostUp[0], parent.pseudocostUp[0]);
    EXPECT_DOUBLE_EQ(child.pseudocostDown[1], parent.pseudocostDown[1]);
    EXPECT_DOUBLE_EQ(child.inferencesUp[2], 4.0);
    EXPECT_DOUBLE_EQ(child.averageCost, parent.averageCost);
    // The cap applies to the counts per column, not to this total, which stays at 6.
    EXPECT_EQ(child.totalSamples, parent.totalSamples);
    EXPECT_EQ(child.cutoffsDown[2], 0);  // cutoffs are not carried over
    EXPECT_EQ(child.conflictWeight, 1.0);
    EXPECT_DOUBLE_EQ(child.conflictScoreTotal, 1.0);
    // the conflict share of column 1 is kept
    EXPECT_DOUBLE_EQ(child.conflictScoreDown[1] / child.conflictScoreTotal,
                     parent.conflictScoreDown[1] / parent.conflictScoreTotal);
}

TEST(linh_pseudocost, restart_initialization_goes_through_the_original_columns) {
    const HgPseudocost current = observedPseudocost();
    // four original columns; presolve removed original column 2, so current
    // columns 0, 1, 2 are original 0, 1, 3
    presolve::HgPostsolveStack stack;
    stack.initializeIndexMaps(0, 4);
    // Entries give the new index of each old column, with -1 for a removed one.
    stack.compressIndexMaps({}, {0, 1, -1, 2});
    const HgPseudocostInitialization init(current, 8, stack);
    ASSERT_EQ(init.pseudocostUp.size(), 4u);
    EXPECT_EQ(init.samplesUp[0], 5);
    EXPECT_EQ(init.samplesUp[2], 0);
    EXPECT_EQ(init.inferenceSamplesUp[2], 0);    // the removed column
    EXPECT_EQ(init.inferenceSamplesDown[0], 1);  // every carried column gets one
    EXPECT_DOUBLE_EQ(init.inferencesUp[3], 4.0);

    // the next run maps its columns back: here original 0 and 3 survive
    HgPseudocost next(2, 8);
    // Entry i names the original column behind new column i, so new column 1 reads original 3.
    next.initialize(init, {0, 3});
    EXPECT_DOUBLE_EQ(next.pseudocostUp[0], current.pseudocostUp[0]);
    EXPECT_DOUBLE_EQ(next.inferencesUp[1], 4.0);
    EXPECT_EQ(next.inferenceSamplesUp[1], 1);
    // Neither surviving column had a conflict of its own, yet the total is the average times the
    // two columns.
    EXPECT_DOUBLE_EQ(next.conflictScoreTotal, 2.0 * init.conflictScoreAverage);
}

}  // namespace
}  // namespace linh
