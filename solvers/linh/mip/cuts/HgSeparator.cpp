/*
 * Wraps a concrete separator's work with call counting, timing and a tally of cuts, so that
 * derived classes implement only the separation itself.
 */
#include "solvers/linh/mip/cuts/HgSeparator.h"

#include <string>

#include "solvers/linh/mip/pools/HgCutPool.h"
#include "solvers/linh/mip/driver/HgKnownPoint.h"
#include "solvers/linh/mip/driver/HgMipSolver.h"
#include "solvers/linh/mip/driver/HgMipSolverData.h"

namespace linh {

HgSeparator::HgSeparator(const HgMipSolver& solver, const char* name) : mipsolver(solver), name_(name) {
    if (solver.analysis.analyseMipTime) clockIndex = solver.analysis.getSepaClockIndex(name);
}

void HgSeparator::run(HgLpRelaxation& lpRelaxation, HgLpAggregator& lpAggregator, HgTransformedLp& transLp,
                      HgCutPool& cutpool) {
    ++callCount;
    // Taken before the separator runs, because its yield is measured as the difference in pool
    // size, not reported by the separator.
    const int numCutsBefore = cutpool.getNumCuts();
    mipsolver.analysis.mipTimerStart(clockIndex);
    const HgKnownPoint::Step step(mipsolver.mipData->knownPoint.get(), name_);
    separateLpSolution(lpRelaxation, lpAggregator, transLp, cutpool);
    mipsolver.analysis.mipTimerStop(clockIndex);
    cutsFound += cutpool.getNumCuts() - numCutsBefore;
}

}  // namespace linh
