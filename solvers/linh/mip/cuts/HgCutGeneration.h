#pragma once
// HgCutGeneration: turns one base inequality (sum vals * x <= rhs) into a
// cutting plane and adds it to a cut pool: lifted knapsack and mixed cover
// cuts, the c-MIR heuristic, cut post-processing (tiny coefficients relaxed
// away, integral scaling or power-of-two scaling) and conflict cuts from proof
// rows of a local domain. One generator serves one separator call; its
// scratch vectors are reused across the calls it gets.
//
// Row entries are positions into parallel arrays (vals, inds, upper, solval,
// complementation, integralEntry); removing an entry moves the last one into
// its place. Column indices at or above the LP column count stand for the
// slack of LP row (index - column count).

#include <cstdint>
#include <vector>

#include "solvers/linh/util/HgCDouble.h"
#include "solvers/linh/util/HgRandom.h"

namespace linh {

class HgLpRelaxation;
class HgCutPool;
class HgDomain;
class HgTransformedLp;

class HgCutGeneration {
public:
    HgCutGeneration(const HgLpRelaxation& lpRelaxation, HgCutPool& cutPool);

    // Transforms the aggregated row, separates it and, when the cut is violated
    // by more than 10 * feastol at the LP solution, adds it to the pool. On
    // success inds/vals/rhs hold the cut added.
    bool generateCut(HgTransformedLp& transLp, std::vector<int>& inds, std::vector<double>& vals, double& rhs,
                     bool onlyInitialCMIRScale = false);

    // Post-processes a cut over model columns and adds it when violated.
    bool finalizeAndAddCut(std::vector<int>& inds, std::vector<double>& vals, double& rhs);

    // Derives a conflict cut from a proof row that the bounds of `localdom`
    // violate and adds it to the pool (marked as conflict, not tested for
    // violation).
    bool generateConflict(HgDomain& localdom, std::vector<int>& inds, std::vector<double>& vals, double& rhs);

    // Row pieces, exposed for the separators and for tests.
    double scale(double val);
    bool postprocessCut();
    bool preprocessBaseInequality(bool& hasUnboundedInts, bool& hasGeneralInts, bool& hasContinuous);
    bool determineCover(bool lpSol = true);
    void separateLiftedKnapsackCover();
    bool separateLiftedMixedBinaryCover();
    bool separateLiftedMixedIntegerCover();
    bool cmirCutGenerationHeuristic(double minEfficacy, bool onlyInitialCMIRScale = false);
    bool tryGenerateCut(std::vector<int>& inds, std::vector<double>& vals, bool hasUnboundedInts, bool hasGeneralInts,
                        bool hasContinuous, double minEfficacy, bool onlyInitialCMIRScale = false,
                        bool allowRejectCut = true, bool lpSol = true);

    // Loads a transformed row directly (positions with lower bound 0, range
    // `upper`, point `solval`) so that the pieces above can run on it.
    void loadRow(std::vector<int>& inds, std::vector<double>& vals, const std::vector<double>& upper,
                 const std::vector<double>& solval, double rhs);

    int getRowLength() const { return rowLength; }
    double getRhs() const { return rhs.value(); }
    bool cutHasIntegralSupport() const { return integralSupport; }
    bool cutHasIntegralCoefficients() const { return integralCoefficients; }
    const std::vector<int>& getCover() const { return cover; }
    double getLambda() const { return lambda.value(); }

private:
    bool isIntegralColumn(int col) const;
    void flipComplementation(int index);
    void removeComplementation();
    void updateViolationAndNorm(int index, double aj, double& violation, double& norm) const;
    double cutEfficacy() const;
    void removeZeros();
    // Points the row arrays at the vectors and takes the rhs.
    void attachRow(std::vector<int>& rowInds, std::vector<double>& rowVals, double rowRhs);
    // Post-processes the cut in the row arrays, copies it into the vectors
    // and adds it to the pool; a cut that is no conflict must be violated by
    // more than 10 * feastol at the LP solution.
    bool finishCut(std::vector<int>& rowInds, std::vector<double>& rowVals, double& rowRhs, bool isConflict);
    // A continuous entry of a lifted cover cut: a negative coefficient stays
    // (and the cut loses its integral support), a positive one is dropped.
    void liftContinuousEntry(int index);

    const HgLpRelaxation& lpRelaxation;
    HgCutPool& cutPool;
    HgRandom randomGenerator;
    std::vector<int> cover;
    HgCDouble coverWeight;
    HgCDouble lambda;
    std::vector<double> upper;
    std::vector<double> solval;
    std::vector<std::uint8_t> complementation;
    std::vector<std::uint8_t> integralEntry;
    double feastol = 1e-6;
    double epsilon = 1e-9;
    double* vals = nullptr;
    int* inds = nullptr;
    HgCDouble rhs;
    bool integralSupport = false;
    bool integralCoefficients = false;
    int rowLength = 0;
    double initialScale = 1.0;
    std::vector<int> integerIndices;
    // The integer entries a c-MIR scale's efficacy depends on: all but those
    // at zero with a nonnegative coefficient, whose image is nonnegative and
    // adds neither violation nor norm.
    std::vector<int> scoredIndices;
    std::vector<double> deltas;
    // Copies of the base row kept while the cover cut is tried.
    std::vector<int> savedInds;
    std::vector<double> savedVals;
    std::vector<std::uint8_t> savedComplementation;
    std::vector<double> savedSolval;

    double evaluateDelta(double delta, double contAct, double contNorm) const;
    bool coverCompareLp(int a, int b, std::uint32_t r) const;
    bool coverCompareConflict(int a, int b, std::uint32_t r) const;
};

}  // namespace linh
