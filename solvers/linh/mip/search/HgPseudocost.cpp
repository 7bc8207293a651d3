/*
 * Learns what branching on a column brings and turns it into branching scores. The record
 * functions fold one observation at a time into a column's running mean and into the global mean,
 * while cutoffs and conflict scores are plain sums. The score functions divide a column's figures
 * by the global averages and pass each ratio through saturate, so the terms share one scale.
 * Conflict scores are stored multiplied by conflictWeight, so readers must divide by it.
 * HgPseudocostInitialization takes a condensed copy with that weight removed and sample counts
 * capped, which initialize loads again; cutoff counts are not carried over.
 */
#include "solvers/linh/mip/search/HgPseudocost.h"

#include <cmath>

#include "solvers/linh/mip/driver/HgMipSolver.h"
#include "solvers/linh/mip/driver/HgMipSolverData.h"
#include "solvers/linh/presolve/HgPostsolveStack.h"

namespace linh {

namespace {

// Floor for factors and denominators. It avoids division by zero and keeps one zero factor from
// wiping out a product: costs 0 and 5 give 5e-6, which still ranks above costs 0 and 2.
constexpr double kMinRatio = 1e-6;

}  // namespace

HgPseudocost::HgPseudocost(int numColumns, int minReliability)
    : pseudocostUp(static_cast<std::size_t>(numColumns)),
      pseudocostDown(static_cast<std::size_t>(numColumns)),
      samplesUp(static_cast<std::size_t>(numColumns)),
      samplesDown(static_cast<std::size_t>(numColumns)),
      inferencesUp(static_cast<std::size_t>(numColumns)),
      inferencesDown(static_cast<std::size_t>(numColumns)),
      inferenceSamplesUp(static_cast<std::size_t>(numColumns)),
      inferenceSamplesDown(static_cast<std::size_t>(numColumns)),
      cutoffsUp(static_cast<std::size_t>(numColumns)),
      cutoffsDown(static_cast<std::size_t>(numColumns)),
      conflictScoreUp(static_cast<std::size_t>(numColumns)),
      conflictScoreDown(static_cast<std::size_t>(numColumns)),
      minReliable(minReliability) {}

HgPseudocost::HgPseudocost(const HgMipSolver& mipsolver)
    : HgPseudocost(mipsolver.model->num_col_, mipsolver.options->mip_pscost_minreliable) {
    if (mipsolver.pscostInit == nullptr) return;
    // The initialization is indexed by the columns before this solve's
    // presolve.
    const std::vector<int>& originalCol = mipsolver.mipData->postsolveStack.getOrigColsIndex();
    // The column map is used only if it has one entry per column of this model. Otherwise the
    // empty map makes initialize read entry i for column i.
    initialize(*mipsolver.pscostInit,
               static_cast<int>(originalCol.size()) == numCol() ? originalCol : std::vector<int>());
}

// The arrays must already have their size, because numCol() sets the loop range. Each entry of
// originalCol must be a valid index into the arrays of init.
void HgPseudocost::initialize(const HgPseudocostInitialization& init, const std::vector<int>& originalCol) {
    const int n = numCol();
    averageCost = init.averageCost;
    averageInferences = init.averageInferences;
    totalSamples = init.totalSamples;
    totalInferenceSamples = init.totalInferenceSamples;
    // Reverses the averaging in condenseScalars, with the weight back at 1. A total of 30 over 10
    // columns at weight 1.5 is stored as average 2, and a model of 4 columns then starts with a
    // total of 8.
    conflictScoreTotal = n * init.conflictScoreAverage;
    conflictWeight = 1.0;
    for (int i = 0; i < n; ++i) {
        const std::size_t c = static_cast<std::size_t>(i);
        const std::size_t o = originalCol.empty() ? c : static_cast<std::size_t>(originalCol[c]);
        pseudocostUp[c] = init.pseudocostUp[o];
        pseudocostDown[c] = init.pseudocostDown[o];
        samplesUp[c] = init.samplesUp[o];
        samplesDown[c] = init.samplesDown[o];
        inferencesUp[c] = init.inferencesUp[o];
        inferencesDown[c] = init.inferencesDown[o];
        inferenceSamplesUp[c] = init.inferenceSamplesUp[o];
        inferenceSamplesDown[c] = init.inferenceSamplesDown[o];
        conflictScoreUp[c] = init.conflictScoreUp[o];
        conflictScoreDown[c] = init.conflictScoreDown[o];
    }
}

// Share of upward branchings that ended in a cutoff: 3 cutoffs beside 9 cost samples give 3 / 12 =
// 0.25. The lower limit of 1 on the denominator yields 0 for a column without observations.
double HgPseudocost::cutoffRateUp(int col) const {
    const std::size_t c = static_cast<std::size_t>(col);
    return cutoffsUp[c] / std::max(static_cast<double>(samplesUp[c]) + cutoffsUp[c], 1.0);
}

double HgPseudocost::cutoffRateDown(int col) const {
    const std::size_t c = static_cast<std::size_t>(col);
    return cutoffsDown[c] / std::max(static_cast<double>(samplesDown[c]) + cutoffsDown[c], 1.0);
}

double HgPseudocost::averageCutoffRate() const {
    return static_cast<double>(totalCutoffs) /
           std::max(static_cast<double>(totalSamples) + static_cast<double>(totalCutoffs), 1.0);
}

// Multiplies the two directions within each ratio, so a column scores high when both children gain
// something. With averageCost 2, costs 4 and 1 give the ratio 4 / 4 = 1, which saturate maps to
// the neutral 0.5.
double HgPseudocost::getScore(int col, double upCost, double downCost) const {
    const std::size_t c = static_cast<std::size_t>(col);
    const double costRatio =
        std::max(upCost, kMinRatio) * std::max(downCost, kMinRatio) / std::max(averageCost * averageCost, kMinRatio);
    const double inferenceRatio = std::max(inferencesUp[c], kMinRatio) * std::max(inferencesDown[c], kMinRatio) /
                                  std::max(averageInferences * averageInferences, kMinRatio);
    const double averageRate = averageCutoffRate();
    const double cutoffRatio = std::max(cutoffRateUp(col), kMinRatio) * std::max(cutoffRateDown(col), kMinRatio) /
                               std::max(averageRate * averageRate, kMinRatio);
    // The total carries the same weight as the single scores, so it is divided out here as well
    // before the two are compared.
    const double averageConflict = conflictScoreTotal / (numCol() * conflictWeight);
    const double conflictRatio = std::max(conflictScoreUp[c] / conflictWeight, kMinRatio) *
                                 std::max(conflictScoreDown[c] / conflictWeight, kMinRatio) /
                                 std::max(averageConflict * averageConflict, kMinRatio);
    // A larger degeneracyFactor moves the emphasis from cost to the other terms. At 1 the conflict
    // term counts at most 0.01 against 1 for cost; at 10 both count at most 0.1. The factor must
    // not be 0.
    return degeneracyFactor *
               (0.01 * saturate(conflictRatio) + 0.0001 * (saturate(inferenceRatio) + saturate(cutoffRatio))) +
           saturate(costRatio) / degeneracyFactor;
}

// Scores one direction alone, so the numerators need no floor. The cost is the distance to the
// next integer times the unit cost: a value of 2.3 counts 0.7 of the upward estimate. The
// degeneracy factor plays no part here.
double HgPseudocost::getScoreUp(int col, double value) const {
    const std::size_t c = static_cast<std::size_t>(col);
    const double costRatio = (std::ceil(value) - value) * upCostEstimate(col) / std::max(averageCost, kMinRatio);
    const double inferenceRatio = inferencesUp[c] / std::max(averageInferences, kMinRatio);
    const double cutoffRatio = cutoffRateUp(col) / std::max(averageCutoffRate(), kMinRatio);
    const double conflictRatio =
        (conflictScoreUp[c] / conflictWeight) / std::max(conflictScoreTotal / (numCol() * conflictWeight), kMinRatio);
    return 0.01 * saturate(conflictRatio) + 0.0001 * (saturate(inferenceRatio) + saturate(cutoffRatio)) +
           saturate(costRatio);
}

double HgPseudocost::getScoreDown(int col, double value) const {
    const std::size_t c = static_cast<std::size_t>(col);
    // The downward distance is the fractional part, so 2.3 counts 0.3 of the downward estimate.
    const double costRatio = (value - std::floor(value)) * downCostEstimate(col) / std::max(averageCost, kMinRatio);
    const double inferenceRatio = inferencesDown[c] / std::max(averageInferences, kMinRatio);
    const double cutoffRatio = cutoffRateDown(col) / std::max(averageCutoffRate(), kMinRatio);
    const double conflictRatio =
        (conflictScoreDown[c] / conflictWeight) / std::max(conflictScoreTotal / (numCol() * conflictWeight), kMinRatio);
    return 0.01 * saturate(conflictRatio) + 0.0001 * (saturate(inferenceRatio) + saturate(cutoffRatio)) +
           saturate(costRatio);
}

// The sign of delta picks the direction, and delta must not be 0 because the gain is divided by
// it. The count is raised before the mean is updated: a mean of 2 over 3 samples that receives
// gain 3 for delta 0.5 becomes 2 + (6 - 2) / 4 = 3.
void HgPseudocost::recordCost(int col, double delta, double gain) {
    const std::size_t c = static_cast<std::size_t>(col);
    double unitGain;
    if (delta > 0.0) {
        unitGain = gain / delta;
        samplesUp[c] += 1;
        pseudocostUp[c] += (unitGain - pseudocostUp[c]) / samplesUp[c];
    } else {
        // The minus sign makes the unit gain positive for a negative delta: gain 3 at delta -0.25
        // gives 12.
        unitGain = -gain / delta;
        samplesDown[c] += 1;
        pseudocostDown[c] += (unitGain - pseudocostDown[c]) / samplesDown[c];
    }
    totalSamples += 1;
    averageCost += (unitGain - averageCost) / static_cast<double>(totalSamples);
}

void HgPseudocost::recordInferences(int col, bool upward, int count) {
    const std::size_t c = static_cast<std::size_t>(col);
    totalInferenceSamples += 1;
    averageInferences += (count - averageInferences) / static_cast<double>(totalInferenceSamples);
    if (upward) {
        inferenceSamplesUp[c] += 1;
        inferencesUp[c] += (count - inferencesUp[c]) / inferenceSamplesUp[c];
    } else {
        inferenceSamplesDown[c] += 1;
        inferencesDown[c] += (count - inferencesDown[c]) / inferenceSamplesDown[c];
    }
}

void HgPseudocost::recordCutoff(int col, bool upward) {
    totalCutoffs += 1;
    if (upward)
        cutoffsUp[static_cast<std::size_t>(col)] += 1;
    else
        cutoffsDown[static_cast<std::size_t>(col)] += 1;
}

// Raising the weight of future bumps makes old scores fade without touching them. After about 35
// calls the weight has doubled, so an earlier bump counts half as much as a new one once readers
// divide by the weight.
void HgPseudocost::bumpConflictWeight() {
    conflictWeight *= 1.02;
    // Rescales before the numbers grow too large. Scores, total and weight shrink by the same
    // factor, so the quotients that readers form stay the same.
    if (conflictWeight > 1000.0) {
        const double scale = 1.0 / conflictWeight;
        conflictWeight = 1.0;
        conflictScoreTotal *= scale;
        for (double& score : conflictScoreUp) score *= scale;
        for (double& score : conflictScoreDown) score *= scale;
    }
}

void HgPseudocost::bumpConflictScore(int col, int boundType) {
    if (boundType == 0)
        conflictScoreUp[static_cast<std::size_t>(col)] += conflictWeight;
    else
        conflictScoreDown[static_cast<std::size_t>(col)] += conflictWeight;
    conflictScoreTotal += conflictWeight;
}

// Blends a column's own mean with the global one until it has minReliable samples. With
// minReliable 8 and 4 samples the weight is 0.95, so cost 10 and average 2 give 9.6. The two early
// returns also keep a minReliable of 0 away from the division.
double HgPseudocost::weightedCost(double cost, int samples) const {
    if (samples == 0) return averageCost;
    if (samples >= minReliable) return cost;
    const double weight = 0.9 + 0.1 * samples / minReliable;
    return weight * cost + (1.0 - weight) * averageCost;
}

// ---- condensed statistics for a sub-MIP or a restart ----

namespace {

void condenseScalars(const HgPseudocost& pscost, HgPseudocostInitialization& init) {
    init.averageCost = pscost.averageCost;
    init.averageInferences = pscost.averageInferences;
    init.conflictScoreAverage =
        pscost.numCol() == 0
            ? 0.0
            : pscost.conflictScoreTotal / (static_cast<double>(pscost.numCol()) * pscost.conflictWeight);
    // At least 1, so that the inherited average counts as an observation. The first new gain then
    // moves it halfway, whereas a count of 0 would let that gain replace it.
    init.totalSamples = std::max<std::int64_t>(pscost.totalSamples, 1);
    init.totalInferenceSamples = std::max<std::int64_t>(pscost.totalInferenceSamples, 1);
}

// With the restart form, entries of columns that presolve removed keep these zeros. Zero samples
// make the cost estimates fall back to the global average.
void resizeArrays(HgPseudocostInitialization& init, std::size_t n) {
    init.pseudocostUp.assign(n, 0.0);
    init.pseudocostDown.assign(n, 0.0);
    init.samplesUp.assign(n, 0);
    init.samplesDown.assign(n, 0);
    init.inferencesUp.assign(n, 0.0);
    init.inferencesDown.assign(n, 0.0);
    init.inferenceSamplesUp.assign(n, 0);
    init.inferenceSamplesDown.assign(n, 0);
    init.conflictScoreUp.assign(n, 0.0);
    init.conflictScoreDown.assign(n, 0.0);
}

// Copies column i of pscost into entry o, capping the sample counts; the
// inference sample counts become min(count, 1) or, with forceOne, 1.
void condenseColumn(const HgPseudocost& pscost, std::size_t i, std::size_t o, int maxCount, bool forceOne,
                    HgPseudocostInitialization& init) {
    init.pseudocostUp[o] = pscost.pseudocostUp[i];
    init.pseudocostDown[o] = pscost.pseudocostDown[i];
    // The cap lets new observations take over sooner. A mean over 50 samples capped at 5 moves by
    // a sixth of the difference at the next sample instead of a fifty-first.
    init.samplesUp[o] = std::min(pscost.samplesUp[i], maxCount);
    init.samplesDown[o] = std::min(pscost.samplesDown[i], maxCount);
    init.inferencesUp[o] = pscost.inferencesUp[i];
    init.inferencesDown[o] = pscost.inferencesDown[i];
    init.inferenceSamplesUp[o] = forceOne ? 1 : std::min(pscost.inferenceSamplesUp[i], 1);
    init.inferenceSamplesDown[o] = forceOne ? 1 : std::min(pscost.inferenceSamplesDown[i], 1);
    // Stored without the weight, because initialize starts again with conflictWeight 1.
    init.conflictScoreUp[o] = pscost.conflictScoreUp[i] / pscost.conflictWeight;
    init.conflictScoreDown[o] = pscost.conflictScoreDown[i] / pscost.conflictWeight;
}

}  // namespace

HgPseudocostInitialization::HgPseudocostInitialization(const HgPseudocost& pscost, int maxCount) {
    const std::size_t n = static_cast<std::size_t>(pscost.numCol());
    resizeArrays(*this, n);
    for (std::size_t i = 0; i < n; ++i) condenseColumn(pscost, i, i, maxCount, false, *this);
    condenseScalars(pscost, *this);
}

HgPseudocostInitialization::HgPseudocostInitialization(const HgPseudocost& pscost, int maxCount,
                                                       const presolve::HgPostsolveStack& postsolveStack) {
    // Sized by the columns before presolve, since originalCol scatters the reduced columns over
    // that index range.
    resizeArrays(*this, static_cast<std::size_t>(postsolveStack.getOrigNumCol()));
    const std::size_t n = static_cast<std::size_t>(pscost.numCol());
    for (std::size_t i = 0; i < n; ++i)
        condenseColumn(pscost, i, static_cast<std::size_t>(postsolveStack.originalCol(static_cast<int>(i))), maxCount,
                       true, *this);
    condenseScalars(pscost, *this);
}

}  // namespace linh
