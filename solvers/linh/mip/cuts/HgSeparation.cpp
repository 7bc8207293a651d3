/*
 * Drives cutting-plane separation on an LP relaxation. A node call loops over rounds; each round
 * fills the shared cut pool from several sources and lets propagation and LP re-solves run in
 * between, so later separators see a solution that reflects earlier bound changes. Only then does
 * it move violated pool cuts into the LP. The LP status is passed by reference through the steps
 * and tells the caller whether the node is still usable. The LP relaxation pointer must be set
 * before a round runs, since it is dereferenced without a test.
 */
#include "solvers/linh/mip/cuts/HgSeparation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "solvers/linh/mip/domain/HgDomain.h"
#include "solvers/linh/mip/cuts/HgLpAggregator.h"
#include "solvers/linh/mip/driver/HgKnownPoint.h"
#include "solvers/linh/mip/driver/HgMipSolver.h"
#include "solvers/linh/mip/driver/HgMipSolverData.h"
#include "solvers/linh/mip/modk/HgModkSeparator.h"
#include "solvers/linh/mip/tabpath/HgPathSeparator.h"
#include "solvers/linh/mip/tabpath/HgTableauSeparator.h"
#include "solvers/linh/mip/cuts/HgTransformedLp.h"

namespace linh {

HgSeparation::HgSeparation(const HgMipSolver& mipsolver) {
    // Without MIP timing both clock indices keep their initial -1.
    if (mipsolver.analysis.analyseMipTime) {
        impliedBoundClockIndex = mipsolver.analysis.getSepaClockIndex(kImplboundSepaString);
        cliqueClockIndex = mipsolver.analysis.getSepaClockIndex(kCliqueSepaString);
    }
    // The round runs the tableau, path-aggregation and mod-k separators in
    // this order.
    separatorList.push_back(std::make_unique<HgTableauSeparator>(mipsolver));
    separatorList.push_back(
        std::make_unique<HgPathSeparator>(mipsolver, static_cast<std::uint64_t>(mipsolver.options->random_seed)));
    separatorList.push_back(std::make_unique<HgModkSeparator>(mipsolver));
}

HgSeparation::~HgSeparation() = default;

// Acts only when the domain is the global one, compared by address, because reduced costs of a
// local node's LP prove nothing for the whole tree. The status must also be dual feasible in the
// unscaled LP.
void HgSeparation::rootRedcostFixing(HgDomain& domain, HgLpRelaxation::Status status) {
    const HgMipSolver& mipsolver = lpRelaxation->getMipSolver();
    HgMipSolverData& mipdata = *mipsolver.mipData;
    if (&domain != &mipdata.domain || !HgLpRelaxation::unscaledDualFeasible(status)) return;
    // Thresholds measured from the bound the duals prove, not the LP's objective.
    const double proven = lpRelaxation->computeDualBound();
    // An infinite or NaN bound would give meaningless thresholds, so nothing is stored.
    if (!std::isfinite(proven)) return;
    mipdata.redcostFixing.addRootRedcost(mipsolver, lpRelaxation->getSolution().col_dual, proven);
    // Fixing by reduced cost compares against a cutoff, so it waits until a finite one exists; the
    // thresholds stored above stay available for later.
    if (mipdata.cutoffBound < kHgInf) mipdata.redcostFixing.propagateRootRedcost(mipsolver);
}

// Both domains matter here: the passed one is propagated, while the clique cleanup works on the
// global one. Infeasibility of either ends the step with -1, which the round turns into a return
// value of 0.
int HgSeparation::propagateAndResolve(HgDomain& domain, HgLpRelaxation::Status& status) {
    HgMipSolverData& mipdata = *lpRelaxation->getMipSolver().mipData;
    auto infeasible = [&] {
        status = HgLpRelaxation::Status::kInfeasible;
        domain.clearChangedCols();
        return -1;
    };
    if (domain.infeasible || mipdata.domain.infeasible) return infeasible();
    domain.propagate();
    if (domain.infeasible) return infeasible();
    mipdata.cliqueTable.cleanupFixed(mipdata.domain);
    if (mipdata.domain.infeasible) return infeasible();

    // Counted before the loop, so columns changed later by a re-solve or by root reduced cost
    // fixing are not part of the result.
    const int numChanges = static_cast<int>(domain.changedCols.size());
    // Fixing after a solve can change columns of the global domain again, hence a loop and not a
    // single solve. It ends once a pass leaves no changed column; with none at the start the LP is
    // not solved and the status stays as it was.
    while (!domain.changedCols.empty()) {
        lpRelaxation->setObjectiveLimit(mipdata.cutoffBound);
        status = lpRelaxation->resolveLp(&domain);
        if (!HgLpRelaxation::scaledOptimal(status)) return -1;
        rootRedcostFixing(domain, status);
    }
    return numChanges;
}

// Limits are checked between the steps, and a round stopped that way returns what it has counted
// so far. An infeasible node or unusable LP gives 0 instead, so callers must read the status to
// tell this from a round that found nothing.
int HgSeparation::separationRound(HgDomain& domain, HgLpRelaxation::Status& status) {
    const HgMipSolver& mipsolver = lpRelaxation->getMipSolver();
    HgMipSolverData& mipdata = *mipsolver.mipData;
    const double feastol = mipdata.feasibilityTolerance;

    if (mipdata.checkLimits()) return 0;

    mipsolver.analysis.mipTimerStart(impliedBoundClockIndex);
    {
        const HgKnownPoint::Step step(mipdata.knownPoint.get(), kImplboundSepaString);
        mipdata.implications.separateImpliedBounds(*lpRelaxation, lpRelaxation->getSolution().col_value,
                                                   mipdata.cutPool, feastol);
    }
    mipsolver.analysis.mipTimerStop(impliedBoundClockIndex);

    if (mipdata.checkLimits()) return 0;
    const int firstCount = propagateAndResolve(domain, status);
    if (firstCount == -1) return 0;
    if (mipdata.checkLimits()) return firstCount;

    mipsolver.analysis.mipTimerStart(cliqueClockIndex);
    {
        const HgKnownPoint::Step cliqueStep(mipdata.knownPoint.get(), kCliqueSepaString);
        mipdata.cliqueTable.separateCliques(mipsolver, lpRelaxation->getSolution().col_value, mipdata.cutPool, feastol);
    }
    mipsolver.analysis.mipTimerStop(cliqueClockIndex);

    if (mipdata.checkLimits()) return firstCount;
    const int secondCount = propagateAndResolve(domain, status);
    if (secondCount == -1) return 0;

    if (&domain != &mipdata.domain) lpRelaxation->computeBasicDegenerateDuals(feastol, &domain);

    // Both live for the rest of the round only.
    HgTransformedLp transLp(*lpRelaxation, mipdata.implications);
    // Building the transformed LP cleans variable bounds and can prove the global domain
    // infeasible. Its distance tables are then incomplete, so no separator may run on them.
    if (mipdata.domain.infeasible) {
        status = HgLpRelaxation::Status::kInfeasible;
        return 0;
    }
    HgLpAggregator lpAggregator(*lpRelaxation);

    int total = firstCount + secondCount;
    for (const std::unique_ptr<HgSeparator>& separator : separatorList) {
        if (mipdata.checkLimits()) return total;
        separator->run(*lpRelaxation, lpAggregator, transLp, mipdata.cutPool);
        if (mipdata.domain.infeasible) {
            status = HgLpRelaxation::Status::kInfeasible;
            return 0;
        }
    }

    if (mipdata.checkLimits()) return total;
    // Separators may have tightened bounds, so the LP is brought up to date before the pool is
    // searched; violation is then measured at the current solution.
    const int thirdCount = propagateAndResolve(domain, status);
    if (thirdCount == -1) return 0;
    total += thirdCount;
    if (mipdata.checkLimits()) return total;

    mipdata.cutPool.separate(lpRelaxation->getSolution().col_value, domain, poolCutSet, feastol);
    if (poolCutSet.empty()) return total;
    // Read before the set is handed to the LP, so the total does not depend on what addCuts leaves
    // in it.
    const int numPoolCuts = poolCutSet.numCuts();
    lpRelaxation->addCuts(poolCutSet);
    total += numPoolCuts;
    if (mipdata.checkLimits()) return total;

    status = lpRelaxation->resolveLp(&domain);
    if (mipdata.checkLimits()) return total;

    lpRelaxation->performAging(true);
    rootRedcostFixing(domain, status);
    return total;
}

// Runs rounds only for an optimal LP that still has fractional integers. Otherwise there is
// nothing to cut off, and just the LP's cut rows and the pool are aged.
void HgSeparation::separate(HgDomain& localdom) {
    HgMipSolverData& mipdata = *lpRelaxation->getMipSolver().mipData;
    HgLpRelaxation::Status status = lpRelaxation->getStatus();
    if (!HgLpRelaxation::scaledOptimal(status) || lpRelaxation->getFractionalIntegers().empty()) {
        lpRelaxation->performAging(true);
        mipdata.cutPool.performAging();
        return;
    }

    const double firstObjective = mipdata.rootLpObjective;
    while (lpRelaxation->getObjective() < mipdata.optimalityBound) {
        const double lastObjective = lpRelaxation->getObjective();
        const std::int64_t iterationsBefore = lpRelaxation->getNumLpIterations();
        const int numFound = separationRound(localdom, status);
        const std::int64_t iterations = lpRelaxation->getNumLpIterations() - iterationsBefore;
        mipdata.separationLpIterations += iterations;
        mipdata.totalLpIterations += iterations;
        if (numFound == 0 || !HgLpRelaxation::scaledOptimal(status) || lpRelaxation->getFractionalIntegers().empty())
            break;
        // Go on only while the gain over the root keeps growing by more than 1%.
        const double gain = lpRelaxation->getObjective() - firstObjective;
        // With a root objective of 100 and 110 before the round, the gain must exceed 1.01 * 10 =
        // 10.1: reaching 110.05 stops, 110.2 goes on. The tolerance replaces a previous gain that
        // is zero or negative.
        if (gain <= 1.01 * std::max(lastObjective - firstObjective, mipdata.feasibilityTolerance)) break;
    }
}

}  // namespace linh
