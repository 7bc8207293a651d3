/*
 * Sets the starting state of the MIP search data and supplies a square root for HgCDouble values.
 */
#include "solvers/linh/mip/HgMipSolverData.h"

#include <cmath>

namespace linh {

void HgPrimaDualIntegral::initialise() { value = -kHgInf; }

// The double root s is refined by one Newton step, (x / s + s) / 2, carried out in HgCDouble. If s
// is off by e, the result is off by only about e * e / (2 * s). The early return for zero avoids
// dividing by it.
HgCDouble sqrt(const HgCDouble& x) {
    const double s = std::sqrt(static_cast<double>(x));
    if (s == 0.0) return HgCDouble(0.0);
    HgCDouble result = x;
    result /= s;
    result += s;
    return result * 0.5;
}

// The solver's model must be set before this runs, because building the implications reads it. The
// lower bound starts at minus infinity and the upper, cutoff and optimality bounds at infinity, so
// nothing can be pruned against them before a real bound arrives. Counters and tolerances start at
// zero.
HgMipSolverData::HgMipSolverData(HgMipSolver& solver)
    : mipSolver(solver),
      implications(solver),
      primalHeuristics(solver),
      presolveStatus(HgPresolveStatus::kNotSet),
      cliquesExtracted(false),
      rowMatrixBuilt(false),
      inMipPresolve(false),
      analyticCenterComputed(false),
      analyticCenterStatus(HgModelStatus::kNotset),
      symmetryDetectionEnabled(false),
      numRestarts(0),
      numRootRestarts(0),
      numCliqueEntriesAfterPresolve(0),
      numCliqueEntriesAfterFirstPresolve(0),
      feasibilityTolerance(0),
      zeroTolerance(0),
      heuristicEffort(0),
      displayFrequency(0),
      firstLpObjective(-kHgInf),
      rootLpObjective(-kHgInf),
      numIntegerCols(0),
      treeSizeLog2(0),
      prunedTreeWeight(0),
      averageLpIterations(0),
      displayTime(0),
      lastDisplayTime(0),
      firstRootLpIterations(0),
      numNodes(0),
      numLeaves(0),
      numLeavesBeforeRun(0),
      numNodesBeforeRun(0),
      totalRepairLps(0),
      totalRepairLpsFeasible(0),
      totalRepairLpIterations(0),
      totalLpIterations(0),
      heuristicLpIterations(0),
      separationLpIterations(0),
      strongBranchLpIterations(0),
      totalLpIterationsBeforeRun(0),
      heuristicLpIterationsBeforeRun(0),
      separationLpIterationsBeforeRun(0),
      strongBranchLpIterationsBeforeRun(0),
      numDisplayLines(0),
      numImprovingSolutions(0),
      lowerBound(-kHgInf),
      upperBound(kHgInf),
      cutoffBound(kHgInf),
      optimalityBound(kHgInf),
      gapReference(0.0001),
      primalDualIntegral{-kHgInf, -kHgInf, kHgInf, kHgInf, 0.0},
      feasibilityJumpObjective(0),
      lsMipObjective(0) {}

HgMipSolverData::~HgMipSolverData() = default;

}  // namespace linh
