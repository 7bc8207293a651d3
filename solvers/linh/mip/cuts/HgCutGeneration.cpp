/*
 * Takes a base row sum a*x <= rhs, with entries shifted to run from 0 to a range, and derives a
 * cutting plane from it. The row is transformed, scaled and cleaned, then a lifted cover and the
 * c-MIR heuristic compete, and the winner is mapped back to model columns and finished. The steps
 * share raw pointers into the caller's vectors and member arrays aligned by position, so a row
 * must be attached before they run. Complementation has to be undone before zeros are compacted,
 * because that compaction moves indices and coefficients alone.
 */
#include "solvers/linh/mip/cuts/HgCutGeneration.h"

#include <algorithm>
#include <cmath>

#include "solvers/linh/mip/pools/HgCutPool.h"
#include "solvers/linh/mip/domain/HgDomain.h"
#include "solvers/linh/mip/lprelax/HgLpRelaxation.h"
#include "solvers/linh/mip/driver/HgMipSolver.h"
#include "solvers/linh/mip/driver/HgMipSolverData.h"
#include "solvers/linh/mip/cuts/HgTransformedLp.h"

namespace linh {

HgCutGeneration::HgCutGeneration(const HgLpRelaxation& lp, HgCutPool& pool) : lpRelaxation(lp), cutPool(pool) {
    const HgMipSolver& mipsolver = lp.getMipSolver();
    // The seed depends on solver state rather than on time, so an identical run repeats its
    // tie-breaking while later calls in a solve get other seeds.
    const std::uint32_t seed = static_cast<std::uint32_t>(mipsolver.options->random_seed) +
                               static_cast<std::uint32_t>(lp.getNumLpIterations()) +
                               static_cast<std::uint32_t>(pool.getNumCuts());
    randomGenerator.initialise(seed);
    feastol = mipsolver.mipData->feasibilityTolerance;
    epsilon = mipsolver.mipData->zeroTolerance;
}

bool HgCutGeneration::isIntegralColumn(int col) const {
    const int numCol = lpRelaxation.numCols();
    if (col < numCol) return lpRelaxation.isColIntegral(col);
    // A slack counts as integral when its row is. With 10 columns, index 12 asks about row 2.
    return lpRelaxation.getLpRow(col - numCol).isIntegral(lpRelaxation.getMipSolver());
}

// Substitutes x = upper - x' in the row. For 3x <= 5 with upper 2 and x = 1.5 this gives -3x' <=
// -1 and x' = 0.5. The upper bound must be finite. A second flip restores the entry, which the
// c-MIR search uses to take back a trial.
void HgCutGeneration::flipComplementation(int index) {
    const size_t i = static_cast<size_t>(index);
    complementation[i] = static_cast<std::uint8_t>(1 - complementation[i]);
    solval[i] = upper[i] - solval[i];
    rhs -= HgCDouble(upper[i]) * vals[index];
    vals[index] = -vals[index];
}

void HgCutGeneration::removeComplementation() {
    if (complementation.empty()) return;
    for (int i = 0; i < rowLength; ++i)
        if (complementation[static_cast<size_t>(i)]) flipComplementation(i);
}

// Multiplies the row by the power of two that brings val into [0.5, 1), so the scaling itself adds
// no rounding. A val of 12 is 0.75 * 2^4 and gives the factor 1/16. Upscaling stops at 2^10, so a
// tiny val may stay below 0.5.
double HgCutGeneration::scale(double val) {
    int e = 0;
    std::frexp(val, &e);
    const int s = std::min(-e, 10);
    rhs.hi = std::ldexp(rhs.hi, s);
    rhs.lo = std::ldexp(rhs.lo, s);
    for (int i = 0; i < rowLength; ++i) vals[i] = std::ldexp(vals[i], s);
    return std::ldexp(1.0, s);
}

void HgCutGeneration::updateViolationAndNorm(int index, double aj, double& violation, double& norm) const {
    const size_t i = static_cast<size_t>(index);
    violation += solval[i] * aj;
    // An entry sitting at the bound its coefficient makes irrelevant adds no norm.
    if ((aj > 0 && solval[i] <= feastol) || (aj < 0 && solval[i] >= upper[i] - feastol)) return;
    norm += aj * aj;
}

// Distance by which the point violates the row, measured with the reduced norm. For x + y <= 1 at
// (0.75, 0.75) it is 0.5 / sqrt(2), about 0.354.
double HgCutGeneration::cutEfficacy() const {
    double violation = -rhs.value();
    double norm = 0.0;
    for (int i = 0; i < rowLength; ++i) updateViolationAndNorm(i, vals[i], violation, norm);
    return violation / std::sqrt(norm);
}

void HgCutGeneration::removeZeros() {
    // Going backwards means the entry moved into the gap has already been checked. The bounds,
    // point and complementation arrays are not moved along, so their positions no longer match
    // afterwards.
    for (int i = rowLength - 1; i >= 0; --i) {
        if (vals[i] != 0.0) continue;
        --rowLength;
        vals[i] = vals[rowLength];
        inds[i] = inds[rowLength];
    }
}

// Stores pointers, not copies: later steps edit the caller's vectors in place, and a reallocation
// of those vectors requires attaching again.
void HgCutGeneration::attachRow(std::vector<int>& rowInds, std::vector<double>& rowVals, double rowRhs) {
    rowLength = static_cast<int>(rowInds.size());
    inds = rowInds.data();
    vals = rowVals.data();
    rhs = rowRhs;
}

void HgCutGeneration::loadRow(std::vector<int>& rowInds, std::vector<double>& rowVals, const std::vector<double>& ub,
                              const std::vector<double>& point, double rowRhs) {
    attachRow(rowInds, rowVals, rowRhs);
    upper = ub;
    solval = point;
    complementation.clear();
    integralSupport = false;
    integralCoefficients = false;
}

bool HgCutGeneration::preprocessBaseInequality(bool& hasUnboundedInts, bool& hasGeneralInts, bool& hasContinuous) {
    hasUnboundedInts = false;
    hasGeneralInts = false;
    hasContinuous = false;

    double maxAbs = 0.0;
    for (int i = 0; i < rowLength; ++i) maxAbs = std::max(maxAbs, std::abs(vals[i]));
    // Brings the largest coefficient near 1 so that the fixed tolerances below mean the same for
    // each row. The factor is kept because c-MIR later tries it as a divisor.
    initialScale = scale(maxAbs);

    integralEntry.resize(static_cast<size_t>(rowLength));
    // Starting at -feastol makes the final test demand that the row can exceed its right-hand side
    // by more than the tolerance.
    HgCDouble maxActivity = -feastol;
    int numZeros = 0;
    for (int i = 0; i < rowLength; ++i) {
        const size_t k = static_cast<size_t>(i);
        // An integer column with a tiny coefficient is handled as continuous, so it can be relaxed
        // away instead of steering the rounding.
        integralEntry[k] = isIntegralColumn(inds[i]) && std::abs(vals[i]) > 10 * feastol;
        if (integralEntry[k]) {
            if (upper[k] == kHgInf) {
                hasUnboundedInts = true;
                hasGeneralInts = true;
            } else {
                if (upper[k] != 1.0) hasGeneralInts = true;
                if (vals[i] > 0) maxActivity += HgCDouble(vals[i]) * upper[k];
            }
            continue;
        }
        // Measures a continuous entry from its nearer bound. An infinite range fails this test and
        // is left as it is.
        if (upper[k] < 2 * solval[k]) {
            if (complementation.empty()) complementation.resize(static_cast<size_t>(rowLength), 0);
            flipComplementation(i);
        }
        const double a = vals[i];
        const double effect = std::abs(a) * upper[k];
        // 0 * infinity is not small: such an entry stays.
        const bool negligible = !std::isnan(effect) && effect <= 10 * feastol;
        if (a <= 0 && !negligible) {
            hasContinuous = true;
            continue;
        }
        // Dropping a positive term from a <= row is valid because the variable is at least 0. A
        // negligible negative term is replaced by its minimum: -1e-6 with range 5 raises the
        // right-hand side by 5e-6.
        if (a < 0) rhs -= HgCDouble(a) * upper[k];
        vals[i] = 0.0;
        ++numZeros;
    }

    // Long rows keep at most 15% of the columns plus 100 entries.
    const int maxLen = static_cast<int>(0.15 * lpRelaxation.numCols()) + 100;
    // With 1000 columns the limit is 250 entries.
    if (rowLength - numZeros > maxLen) {
        const int numToRemove = rowLength - numZeros - maxLen;
        std::vector<int> candidates;
        for (int i = 0; i < rowLength; ++i) {
            const size_t k = static_cast<size_t>(i);
            if (vals[i] == 0.0) continue;
            // These entries cost no violation when relaxed: the point already sits at the bound
            // they are replaced with.
            if ((vals[i] > 0 && solval[k] <= feastol) || (vals[i] < 0 && upper[k] - solval[k] <= feastol))
                candidates.push_back(i);
        }
        if (static_cast<int>(candidates.size()) < numToRemove) return false;
        if (static_cast<int>(candidates.size()) > numToRemove)
            std::nth_element(candidates.begin(), candidates.begin() + numToRemove, candidates.end(),
                             [&](int a, int b) { return std::abs(vals[a]) < std::abs(vals[b]); });
        for (int j = 0; j < numToRemove; ++j) {
            const int i = candidates[static_cast<size_t>(j)];
            const size_t k = static_cast<size_t>(i);
            // Removing an entry changes either the right-hand side or the maximal activity, and
            // both must follow for the closing test to hold.
            if (vals[i] < 0)
                rhs -= HgCDouble(vals[i]) * upper[k];
            else if (integralEntry[k] && upper[k] < kHgInf)
                maxActivity -= HgCDouble(vals[i]) * upper[k];
            vals[i] = 0.0;
        }
        numZeros += numToRemove;
    }

    if (numZeros > 0) {
        const bool complemented = !complementation.empty();
        for (int i = rowLength - 1; i >= 0 && numZeros > 0; --i) {
            if (vals[i] != 0.0) continue;
            --rowLength;
            --numZeros;
            const size_t k = static_cast<size_t>(i);
            const size_t last = static_cast<size_t>(rowLength);
            inds[i] = inds[rowLength];
            vals[i] = vals[rowLength];
            upper[k] = upper[last];
            solval[k] = solval[last];
            integralEntry[k] = integralEntry[last];
            if (complemented) complementation[k] = complementation[last];
        }
    }

    // A row that its own bounds can never violate is redundant and yields no cut.
    return maxActivity.value() > rhs.value();
}

bool HgCutGeneration::tryGenerateCut(std::vector<int>& rowInds, std::vector<double>& rowVals, bool hasUnboundedInts,
                                     bool hasGeneralInts, bool hasContinuous, double minEfficacy,
                                     bool onlyInitialCMIRScale, bool allowRejectCut, bool lpSol) {
    // An integer entry without a finite range rules out the cover route, so c-MIR is the sole
    // attempt.
    if (hasUnboundedInts) return cmirCutGenerationHeuristic(minEfficacy, onlyInitialCMIRScale);

    savedInds.assign(inds, inds + rowLength);
    savedVals.assign(vals, vals + rowLength);
    savedComplementation = complementation;
    savedSolval = solval;
    const HgCDouble savedRhs = rhs;
    const int savedLength = rowLength;

    bool coverCut = false;
    HgCDouble coverRhs;
    bool coverIntegralSupport = false;
    bool coverIntegralCoefficients = false;
    if (determineCover(lpSol)) {
        bool lifted = true;
        if (hasGeneralInts)
            lifted = separateLiftedMixedIntegerCover();
        else if (hasContinuous)
            lifted = separateLiftedMixedBinaryCover();
        else
            separateLiftedKnapsackCover();
        if (lifted) {
            const double efficacy = cutEfficacy();
            coverIntegralSupport = integralSupport;
            coverIntegralCoefficients = integralCoefficients;
            if (allowRejectCut && efficacy <= minEfficacy) {
                rhs = savedRhs;
            } else {
                coverCut = true;
                // A c-MIR cut has to beat the cover cut's efficacy too.
                minEfficacy += efficacy;
                coverRhs = rhs;
                rhs = savedRhs;
            }
        }
    }

    // The c-MIR heuristic works on the base row as it was before the cover.
    inds = savedInds.data();
    vals = savedVals.data();
    rowLength = savedLength;
    if (cmirCutGenerationHeuristic(minEfficacy, onlyInitialCMIRScale)) {
        // Swapping exchanges the buffers, so inds and vals, set to the saved copies above, now
        // point into the caller's vectors.
        rowInds.swap(savedInds);
        rowVals.swap(savedVals);
        return true;
    }

    if (!coverCut) return false;
    // The c-MIR attempt has changed the right-hand side, point, complementation and flags, so the
    // cover's state is put back; its coefficients still sit untouched in the caller's vectors.
    rhs = coverRhs;
    complementation = savedComplementation;
    solval = savedSolval;
    inds = rowInds.data();
    vals = rowVals.data();
    integralSupport = coverIntegralSupport;
    integralCoefficients = coverIntegralCoefficients;
    return true;
}

bool HgCutGeneration::generateCut(HgTransformedLp& transLp, std::vector<int>& rowInds, std::vector<double>& rowVals,
                                  double& rowRhs, bool onlyInitialCMIRScale) {
    bool integralPositive = true;
    if (!transLp.transform(rowVals, upper, solval, rowInds, rowRhs, integralPositive, false)) return false;

    attachRow(rowInds, rowVals, rowRhs);
    complementation.clear();

    bool hasUnboundedInts = false;
    bool hasGeneralInts = false;
    bool hasContinuous = false;
    if (!preprocessBaseInequality(hasUnboundedInts, hasGeneralInts, hasContinuous)) return false;

    // Makes the integer coefficients positive for the cover. Flipping needs finite ranges, hence
    // the test for unbounded integers; resize keeps flags that preprocessing already set.
    if (!hasUnboundedInts && !integralPositive) {
        complementation.resize(static_cast<size_t>(rowLength), 0);
        for (int i = 0; i < rowLength; ++i)
            if (integralEntry[static_cast<size_t>(i)] && vals[i] <= 0) flipComplementation(i);
    }

    if (!tryGenerateCut(rowInds, rowVals, hasUnboundedInts, hasGeneralInts, hasContinuous, 10 * feastol,
                        onlyInitialCMIRScale, true, true))
        return false;

    removeComplementation();
    removeZeros();

    rowRhs = rhs.value();
    rowInds.resize(static_cast<size_t>(rowLength));
    rowVals.resize(static_cast<size_t>(rowLength));
    if (!transLp.untransform(rowVals, rowInds, rowRhs, false)) return false;

    // The mapping back works on the vectors themselves, so the pointers and length are taken
    // again.
    attachRow(rowInds, rowVals, rowRhs);
    return finishCut(rowInds, rowVals, rowRhs, false);
}

}  // namespace linh
