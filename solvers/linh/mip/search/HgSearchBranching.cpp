// Reliability branching: candidates with reliable pseudocosts in both
// directions are scored from them, unreliable ones are measured by strong
// branching from the node's saved simplex iterate, within an LP iteration
// budget. A measured child that is infeasible or cut off makes the search
// branch into the other direction at once.
#include <algorithm>
#include <cmath>

#include "solvers/linh/mip/lprelax/HgLpRelaxation.h"
#include "solvers/linh/mip/driver/HgMipSolver.h"
#include "solvers/linh/mip/driver/HgMipSolverData.h"
#include "solvers/linh/mip/search/HgPseudocost.h"
#include "solvers/linh/mip/search/HgSearch.h"
#include "solvers/linh/util/HgIO.h"

namespace linh {

namespace {

using Status = HgLpRelaxation::Status;

// The two bits are or-ed per column in strongBranchResults, so 3 means that both directions count
// as measured. selectBranchingCandidate then takes pseudocost estimates instead of solving those
// children again.
constexpr int kUpMeasured = 1;
constexpr int kDownMeasured = 2;

}  // namespace

// The vectors are indexed by a candidate's position in the LP's list of fractional integers, not
// by column, so that list must keep its order while the scores are in use. A score of kHgInf means
// that nothing is known yet about that direction.
struct HgSearch::CandidateScores {
    std::vector<double> upScore;
    std::vector<double> downScore;
    // A set flag means that the direction needs no further strong branching in this selection; its
    // score has been filled in by then.
    std::vector<std::uint8_t> upReliable;
    std::vector<std::uint8_t> downReliable;
    // The bounds start at the node's own bound and are replaced only by the larger of that bound
    // and what a child's duals prove, so they cannot fall below it.
    std::vector<double> upBound;
    std::vector<double> downBound;

    CandidateScores(std::size_t n, double nodeLowerBound)
        : upScore(n, kHgInf),
          downScore(n, kHgInf),
          upReliable(n, 0),
          downReliable(n, 0),
          upBound(n, nodeLowerBound),
          downBound(n, nodeLowerBound) {}
};

// Expects localDomain to be back at the node. With value 2.3 and the up child measured it branches
// down to 2; with the down child measured it branches up to 3.
void HgSearch::branchOtherDirection(int col, bool upMeasured, double value) {
    if (upMeasured)
        branchDownwards(col, std::floor(value), value);
    else
        branchUpwards(col, std::ceil(value), value);
    // The branch call has put the new child on top of nodeStack, so the parent is now the second
    // entry from the end.
    NodeData& parent = nodeStack[nodeStack.size() - 2];
    parent.skipDepthCount = 1;
    // The measured side is taken as settled here. strongBranch overwrites this count when that
    // side is only bounded and must still be searched.
    parent.openSubtrees = 0;
    depthOffset -= 1;
}

// Tries the change on top of the current localDomain, which during a measurement already holds the
// measured child, and tells whether x also respects what propagation derives from it. The trial is
// undone before returning.
bool HgSearch::impliedChildConsistent(const HgDomainChange& change, const std::vector<double>& x) {
    const double tol = data().feasibilityTolerance;
    const std::size_t stackSize = localDomain.changeStack.size();
    const int changedLength = static_cast<int>(localDomain.changedCols.size());
    localDomain.changeBound(change, HgDomain::Reason::branching());
    if (!localDomain.infeasible) localDomain.propagate();
    bool consistent = true;
    if (localDomain.infeasible) {
        // Conflict analysis needs the infeasible state, so it has to run before the backtrack
        // below.
        localDomain.conflictAnalysis(data().conflictPool);
        consistent = false;
    } else {
        // The entry at stackSize is the change itself, which the caller has already compared with
        // x, so the scan starts one further on. An implied lower bound of 1 on a column that has
        // 0.4 in x makes the result false.
        for (std::size_t p = stackSize + 1; p < localDomain.changeStack.size(); ++p) {
            const HgDomainChange& implied = localDomain.changeStack[p];
            const double value = x[static_cast<std::size_t>(implied.column)];
            if (implied.boundType == HgBoundType::kLower ? implied.boundValue > value + tol
                                                         : implied.boundValue < value - tol) {
                consistent = false;
                break;
            }
        }
    }
    localDomain.backtrack();
    restoreChangedCols(changedLength);
    return consistent;
}

// The child LP solution x of a strong-branching measurement also tells
// about the children of other candidates whose side x already lies on.
void HgSearch::recordImpliedMeasurements(int col, double gain, const std::vector<double>& x, CandidateScores& scores) {
    const double tol = data().feasibilityTolerance;
    const std::vector<std::pair<int, double>>& fractional = lp->getFractionalIntegers();
    // The list and the scores share their positions, so i addresses both. The measured column is
    // skipped because strongBranch has recorded it already.
    for (std::size_t i = 0; i < fractional.size(); ++i) {
        const int other = fractional[i].first;
        if (other == col) continue;
        const double w = fractional[i].second;
        const double otherDown = std::floor(w);
        const double otherUp = std::ceil(w);
        const double y = x[static_cast<std::size_t>(other)];
        // For w = 2.4, a y of 2.0 lies on the down side and 3.0 on the up side; 2.7 lies on
        // neither, and nothing is learned about that candidate.
        if (y <= otherDown + tol) {
            // If the domain already caps the column at otherDown, the down child adds no bound and
            // x needs no check. Otherwise x must also satisfy the implied bounds, or it says
            // nothing about that child.
            if (otherDown + tol < localDomain.colUpper[other] &&
                !impliedChildConsistent(HgDomainChange{otherDown, other, HgBoundType::kUpper}, x))
                continue;
            // Since x fits the other child too, gain is an upper limit on that child's cost, not
            // its exact value. Only a gain of about zero leaves no room below it, so only then is
            // it recorded as an observation.
            if (gain <= tol) {
                pseudocost.recordCost(other, otherDown - w, gain);
                strongBranchResults[other] |= kDownMeasured;
            }
            // The smallest limit seen is kept, but the direction is not marked reliable here; the
            // selection loop does that once the score is at or below its threshold.
            scores.downScore[i] = std::min(scores.downScore[i], gain);
        } else if (y >= otherUp - tol) {
            if (otherUp - tol > localDomain.colLower[other] &&
                !impliedChildConsistent(HgDomainChange{otherUp, other, HgBoundType::kLower}, x))
                continue;
            if (gain <= tol) {
                pseudocost.recordCost(other, otherUp - w, gain);
                strongBranchResults[other] |= kUpMeasured;
            }
            scores.upScore[i] = std::min(scores.upScore[i], gain);
        }
    }
}

// Measures one child of candidate k. True means that the search has already branched in the other
// direction and the caller must not pick a candidate; false means that localDomain is back at the
// node and the result is in scores.
bool HgSearch::strongBranch(int k, bool upward, CandidateScores& scores, HgLpRelaxation::Playground& playground) {
    HgMipSolverData& mipdata = data();
    const std::vector<std::pair<int, double>>& fractional = lp->getFractionalIntegers();
    const int col = fractional[static_cast<std::size_t>(k)].first;
    const double value = fractional[static_cast<std::size_t>(k)].second;
    const double down = std::floor(value);
    const double up = std::ceil(value);

    const std::shared_ptr<const StabilizerOrbits> orbits = nodeStack.back().stabilizerOrbits;
    // The node's orbits stay usable in the child if there are no orbit columns, if col is
    // stabilized, or if a binary is fixed to 0. In the other cases the orbitopes are propagated
    // instead.
    const bool useOrbits =
        orbits && (orbits->orbitColumns.empty() || orbits->isStabilized(col) || (!upward && isModelBinary(col)));
    const int stackBefore = static_cast<int>(localDomain.changeStack.size());
    localDomain.changeBound(
        upward ? HgDomainChange{up, col, HgBoundType::kLower} : HgDomainChange{down, col, HgBoundType::kUpper},
        HgDomain::Reason::branching());
    localDomain.propagate();
    if (!localDomain.infeasible) {
        if (useOrbits)
            orbits->orbitalFixing(localDomain);
        else
            mipdata.symmetries.propagateOrbitopes(localDomain);
    }
    // Propagation alone can refute the child without an LP solve. Its bounds have not been flushed
    // to the LP yet, so the change marks are simply cleared after the backtrack.
    if (localDomain.infeasible) {
        localDomain.conflictAnalysis(mipdata.conflictPool);
        pseudocost.recordCutoff(col, upward);
        localDomain.backtrack();
        localDomain.clearChangedCols();
        branchOtherDirection(col, upward, value);
        return true;
    }
    // The branching change itself is not an inference: a stack growing from 10 to 14 entries
    // counts as 3.
    pseudocost.recordInferences(col, upward, static_cast<int>(localDomain.changeStack.size()) - stackBefore - 1);

    const std::int64_t itersBefore = lp->getNumLpIterations();
    // The first measurement saves the iterate before the child's bounds reach the LP, so the saved
    // one belongs to the node. Later measurements flush their bounds and reload it, so they do not
    // start from the previous child's final iterate.
    if (playground.isActive()) {
        lp->flushDomain(localDomain);
        lp->getLpSolver().getIterate();
    } else {
        lp->getLpSolver().putIterate();
        lp->flushDomain(localDomain);
        playground.setActive(true);
    }
    const Status status = lp->run(false);
    const std::int64_t iters = lp->getNumLpIterations() - itersBefore;
    lpIterations += iters;
    strongBranchLpIterations += iters;

    // The backtrack must come before the flush, or the LP would keep the child's bounds. Whatever
    // reads the child's domain or LP has to be done before this is called.
    const auto leaveChild = [&]() {
        localDomain.backtrack();
        lp->flushDomain(localDomain);
    };

    if (HgLpRelaxation::scaledOptimal(status)) {
        lp->performAging(false);
        const std::vector<double>& x = lp->getSolution().col_value;
        bool integral = true;
        const double objective = checkSol(x, integral);
        // Clamping at zero and dropping tiny values keeps rounding noise out of the pseudocosts.
        double gain = std::max(objective - lp->getObjective(), 0.0);
        if (gain <= mipdata.zeroTolerance) gain = 0.0;

        const std::size_t kk = static_cast<std::size_t>(k);
        if (upward) {
            scores.upScore[kk] = gain;
            scores.upReliable[kk] = 1;
            strongBranchResults[col] |= kUpMeasured;
            // The distance is signed: value 2.3 gives +0.7 for the up child and -0.3 for the down
            // child.
            pseudocost.recordCost(col, up - value, gain);
        } else {
            scores.downScore[kk] = gain;
            scores.downReliable[kk] = 1;
            strongBranchResults[col] |= kDownMeasured;
            pseudocost.recordCost(col, down - value, gain);
        }

        // This must run before leaveChild, since its propagation trials build on the measured
        // child's domain.
        recordImpliedMeasurements(col, gain, x, scores);

        if (HgLpRelaxation::unscaledPrimalFeasible(status) && integral) {
            const double cutoffBefore = mipdata.cutoffBound;
            mipdata.addIncumbent(x, objective, inHeuristic ? kSolutionSourceHeuristic : kSolutionSourceBranching, true,
                                 false);
            // The new incumbent may have lowered the cutoff, and the tests below already use the
            // new value.
            if (mipdata.cutoffBound < cutoffBefore) lp->setObjectiveLimit(mipdata.cutoffBound);
        }

        if (!HgLpRelaxation::unscaledDualFeasible(status)) {
            // The objective is no valid bound here.
            if (objective <= mipdata.cutoffBound) {
                leaveChild();
                return false;
            }
            // The objective is above the cutoff but proves nothing by itself. The child counts as
            // cut off only if propagation with the added conflict makes the domain infeasible,
            // which has to be read before leaveChild undoes it.
            addBoundExceedingConflict();
            localDomain.propagate();
            const bool cutOff = localDomain.infeasible;
            leaveChild();
            if (!cutOff) return false;
            branchOtherDirection(col, upward, value);
            return true;
        }

        // The child's bound is what its duals prove, not its LP's objective.
        const double bound = std::max(nodeStack.back().lowerBound, lp->computeDualBound());
        (upward ? scores.upBound : scores.downBound)[kk] = bound;
        // Up to this limit the child remains an ordinary candidate side and its bound is only
        // stored. Above it, the search commits to the other direction now.
        if (bound <= mipdata.optimalityBound) {
            leaveChild();
            return false;
        }
        addBoundExceedingConflict();
        const double cutoff = mipdata.cutoffBound;
        leaveChild();
        branchOtherDirection(col, upward, value);
        // The measured child stays open while its bound is below the cutoff.
        NodeData& parent = nodeStack[nodeStack.size() - 2];
        // This replaces the 0 set by branchOtherDirection. With a cutoff of 100 and an optimality
        // bound of 99.5, a child bound of 99.8 leaves the measured child open, while 100.2 closes
        // it.
        parent.openSubtrees = bound <= cutoff ? 1 : 0;
        parent.otherChildLowerBound = bound;
        return true;
    }

    if (status == Status::kInfeasible) {
        addInfeasibleConflict();
        pseudocost.recordCutoff(col, upward);
        leaveChild();
        branchOtherDirection(col, upward, value);
        return true;
    }

    // The child LP failed: do not measure this candidate again in this dive.
    const std::size_t kk = static_cast<std::size_t>(k);
    // Zero scores rank the candidate low but leave it selectable if nothing scores better.
    scores.upScore[kk] = 0.0;
    scores.downScore[kk] = 0.0;
    scores.upReliable[kk] = 1;
    scores.downReliable[kk] = 1;
    strongBranchResults[col] |= kUpMeasured | kDownMeasured;
    leaveChild();
    return false;
}

// Returns a position in the list of fractional integers, not a column, or -1 if strongBranch has
// already branched; the two bounds are then left unwritten. The list must not be empty, since the
// fallback choice is position 0.
int HgSearch::selectBranchingCandidate(std::int64_t maxSbIterations, double& downNodeLb, double& upNodeLb) {
    HgMipSolverData& mipdata = data();
    const double tol = mipdata.feasibilityTolerance;
    const std::vector<std::pair<int, double>>& fractional = lp->getFractionalIntegers();
    const std::size_t n = fractional.size();
    CandidateScores scores(n, nodeStack.back().lowerBound);

    for (std::size_t k = 0; k < n; ++k) {
        const int col = fractional[k].first;
        const double value = fractional[k].second;
        const double lower = localDomain.colLower[col];
        const double upper = localDomain.colUpper[col];
        if (!(value - lower - tol > 0.0))
            hgLogUser(mipsolver.options->log_options, HgLogType::kError,
                      "Search: selectBranchingCandidate error of Fractional integers (%g) <= {%g = %g + %g} = "
                      "local_var_lower[col] + mip_solver_feas_tol: Residual = %g\n",
                      value, lower + tol, lower, tol, value - lower - tol);
        if (!(upper - value - tol > 0.0))
            hgLogUser(mipsolver.options->log_options, HgLogType::kError,
                      "Search: selectBranchingCandidate error of Fractional integers (%g) >= {%g = %g - %g} = "
                      "local_var_upper[col] - mip_solver_feas_tol: Residual = %g\n",
                      value, upper - tol, upper, tol, upper - value - tol);
        const double upFraction = std::ceil(value) - value;
        const double downFraction = value - std::floor(value);
        // The direction with fewer samples decides. For value 2.3 the up estimate is weighted with
        // 0.7 and the down estimate with 0.3.
        if (std::min(pseudocost.samplesUp[col], pseudocost.samplesDown[col]) >= pseudocost.getMinReliable()) {
            scores.upScore[k] = upFraction * pseudocost.upCostEstimate(col);
            scores.downScore[k] = downFraction * pseudocost.downCostEstimate(col);
            scores.upReliable[k] = 1;
            scores.downReliable[k] = 1;
            continue;
        }
        // A direction measured earlier has fed the pseudocosts, so its estimate stands in for a
        // new measurement even with few samples.
        const int* measured = strongBranchResults.find(col);
        if (measured == nullptr) continue;
        if (*measured & kUpMeasured) {
            scores.upScore[k] = upFraction * pseudocost.upCostEstimate(col);
            scores.upReliable[k] = 1;
        }
        if (*measured & kDownMeasured) {
            scores.downScore[k] = downFraction * pseudocost.downCostEstimate(col);
            scores.downReliable[k] = 1;
        }
    }

    HgLpRelaxation::Playground playground = lp->playground();
    double minScore = tol;
    const HgNodeQueue& nodeQueue = mipdata.nodeQueue;
    // A round either returns or measures one unreliable side of the best candidate. When
    // strongBranch returns false that side has become reliable, so at most 2n measurements are
    // made.
    for (;;) {
        const bool stopStrongBranching =
            mipdata.strongBranchLpIterations + strongBranchLpIterations >= maxSbIterations || mipdata.checkLimits(0);
        int best = -1;
        double bestScore = -1.0;
        double bestBalance = -1.0;
        std::int64_t bestCount = 0;
        double nextMinScore = minScore;
        for (std::size_t k = 0; k < n; ++k) {
            const int col = fractional[k].first;
            const double value = fractional[k].second;
            double& upScore = scores.upScore[k];
            double& downScore = scores.downScore[k];
            // A side with almost no gain needs no exact value, so even an implied upper limit is
            // enough to settle it.
            if (upScore <= minScore) scores.upReliable[k] = 1;
            if (downScore <= minScore) scores.downReliable[k] = 1;
            // The threshold rises with the best weaker side seen: reliable scores of 5 and 2 give
            // 0.002, and in the next round sides at or below that are settled unmeasured. An
            // unreliable side contributes 0.
            nextMinScore = std::max(nextMinScore, 0.001 * std::min(scores.upReliable[k] ? upScore : 0.0,
                                                                   scores.downReliable[k] ? downScore : 0.0));
            double score;
            // One negligible side caps both scores at the threshold, so a large gain on the other
            // side cannot lift the candidate. An unknown side ranks as infinite to get it measured
            // first, unless measuring has stopped and the estimates must do.
            if (upScore <= minScore || downScore <= minScore)
                score = pseudocost.getScore(col, std::min(upScore, minScore), std::min(downScore, minScore));
            else if (upScore == kHgInf || downScore == kHgInf)
                score = !stopStrongBranching
                            ? kHgInf
                            : pseudocost.getScore(col, (std::ceil(value) - value) * pseudocost.upCostEstimate(col),
                                                  (value - std::floor(value)) * pseudocost.downCostEstimate(col));
            else
                score = pseudocost.getScore(col, upScore, downScore);

            const std::int64_t numUp = nodeQueue.numNodesUp(col);
            const std::int64_t numDown = nodeQueue.numNodesDown(col);
            const std::int64_t count = numUp + numDown;
            // Near-equal scores are decided by how evenly open nodes lie on both sides: 2 up and 2
            // down give 0.25, 3 and 1 give 0.1875, and a one-sided split gives 0. Equal balance
            // goes to the larger count.
            const double balance = count == 0 ? 0.0
                                              : (static_cast<double>(numUp) / static_cast<double>(count)) *
                                                    (static_cast<double>(numDown) / static_cast<double>(count));
            if (score > bestScore ||
                (score > bestScore - tol && (balance > bestBalance || (balance == bestBalance && count > bestCount)))) {
                best = static_cast<int>(k);
                bestScore = score;
                bestBalance = balance;
                bestCount = count;
            }
        }
        if (best == -1) best = 0;
        const std::size_t b = static_cast<std::size_t>(best);
        if ((scores.upReliable[b] && scores.downReliable[b]) || stopStrongBranching) {
            downNodeLb = scores.downBound[b];
            upNodeLb = scores.upBound[b];
            playground.restore();
            return best;
        }

        lp->setObjectiveLimit(mipdata.cutoffBound);
        const int col = fractional[b].first;
        bool upward;
        // At least one side is unreliable here, so a reliable one leaves only the other to
        // measure. If both are open, the higher score goes first, as it is likelier to cut the
        // child off; equal scores, such as two unknown ones, fall back to the inference counts.
        if (scores.downReliable[b])
            upward = true;
        else if (scores.upReliable[b])
            upward = false;
        else if (scores.upScore[b] != scores.downScore[b])
            upward = scores.upScore[b] > scores.downScore[b];
        else
            upward = pseudocost.inferencesUp[col] > pseudocost.inferencesDown[col];
        if (strongBranch(best, upward, scores, playground)) {
            playground.restore();
            return -1;
        }
        // The raised threshold takes effect only now, so that all candidates of one pass were
        // judged by the same value.
        minScore = nextMinScore;
    }
}

}  // namespace linh
