#pragma once
// HgPseudocost: what the search has learnt about branching on each column:
// average objective gain per unit of bound change in each direction, average
// number of inferred bound changes, cutoff counts and decaying conflict
// scores. Branching scores and reliability-weighted cost estimates are
// computed from them. HgPseudocostInitialization is the condensed form that a
// sub-MIP or the solve after a restart starts from.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "solvers/linh/presolve/HgIntVector.h"

namespace linh {

class HgMipSolver;
class HgPseudocost;
namespace presolve {
class HgPostsolveStack;
}

class HgPseudocostInitialization {
public:
    std::vector<double> pseudocostUp;
    std::vector<double> pseudocostDown;
    std::vector<int> samplesUp;
    std::vector<int> samplesDown;
    std::vector<double> inferencesUp;
    std::vector<double> inferencesDown;
    std::vector<int> inferenceSamplesUp;
    std::vector<int> inferenceSamplesDown;
    std::vector<double> conflictScoreUp;
    std::vector<double> conflictScoreDown;
    double averageCost = 0.0;
    double averageInferences = 0.0;
    double conflictScoreAverage = 0.0;
    std::int64_t totalSamples = 0;
    std::int64_t totalInferenceSamples = 0;

    HgPseudocostInitialization() = default;
    // For a sub-MIP over the same columns: sample counts capped at maxCount.
    HgPseudocostInitialization(const HgPseudocost& pscost, int maxCount);
    // For the solve after a restart: indexed by the columns before presolve.
    HgPseudocostInitialization(const HgPseudocost& pscost, int maxCount,
                               const presolve::HgPostsolveStack& postsolveStack);
};

class HgPseudocost {
public:
    HgPseudocost() = default;
    // Empty statistics for numCol columns.
    HgPseudocost(int numColumns, int minReliability);
    // Statistics for the solver's model, taken from its pseudocost
    // initialization when it carries one.
    explicit HgPseudocost(const HgMipSolver& mipsolver);

    // Statistics of column i of this solve from entry originalCol[i] of init
    // (the identity when originalCol is empty).
    void initialize(const HgPseudocostInitialization& init, const std::vector<int>& originalCol);

    int numCol() const { return static_cast<int>(pseudocostUp.size()); }

    double getScore(int col, double upCost, double downCost) const;
    double getScoreUp(int col, double value) const;
    double getScoreDown(int col, double value) const;

    // delta: the new bound minus the value branched at (positive upwards).
    void recordCost(int col, double delta, double gain);
    void recordInferences(int col, bool upward, int count);
    void recordCutoff(int col, bool upward);
    void bumpConflictWeight();
    // boundType 0 (a lower-bound change) counts upwards, else downwards.
    void bumpConflictScore(int col, int boundType);

    double upCostEstimate(int col) const { return samplesUp[col] > 0 ? pseudocostUp[col] : averageCost; }
    double downCostEstimate(int col) const { return samplesDown[col] > 0 ? pseudocostDown[col] : averageCost; }
    double weightedUpCost(int col) const { return weightedCost(pseudocostUp[col], samplesUp[col]); }
    double weightedDownCost(int col) const { return weightedCost(pseudocostDown[col], samplesDown[col]); }

    int getMinReliable() const { return minReliable; }
    void setMinReliable(int value) { minReliable = value; }
    double getDegeneracyFactor() const { return degeneracyFactor; }
    void setDegeneracyFactor(double value) { degeneracyFactor = value; }
    bool isReliable(int col) const { return std::min(samplesUp[col], samplesDown[col]) >= minReliable; }
    double getAverageCost() const { return averageCost; }

    // m(x) = 1 - 1 / (x + 1), the saturating map of all score terms.
    static double saturate(double x) { return 1.0 - 1.0 / (x + 1.0); }
    double cutoffRateUp(int col) const;
    double cutoffRateDown(int col) const;
    double averageCutoffRate() const;

    template <typename T>
    using IntVector = presolve::HgIntVector<T>;

    IntVector<double> pseudocostUp;
    IntVector<double> pseudocostDown;
    IntVector<int> samplesUp;
    IntVector<int> samplesDown;
    IntVector<double> inferencesUp;
    IntVector<double> inferencesDown;
    IntVector<int> inferenceSamplesUp;
    IntVector<int> inferenceSamplesDown;
    IntVector<int> cutoffsUp;
    IntVector<int> cutoffsDown;
    IntVector<double> conflictScoreUp;
    IntVector<double> conflictScoreDown;
    double conflictWeight = 1.0;
    double conflictScoreTotal = 0.0;
    double averageCost = 0.0;
    double averageInferences = 0.0;
    std::int64_t totalSamples = 0;
    std::int64_t totalInferenceSamples = 0;
    std::int64_t totalCutoffs = 0;
    int minReliable = 8;
    double degeneracyFactor = 1.0;

private:
    double weightedCost(double cost, int samples) const;
};

}  // namespace linh
