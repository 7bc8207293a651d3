// Leaving nodes: walking back up the path to the deepest node with an open
// child, deciding whether to plunge into that child or to hand it to the
// node queue, and moving the open nodes of the path into the queue.
#include <algorithm>
#include <cmath>

#include "solvers/linh/mip/lprelax/HgLpRelaxation.h"
#include "solvers/linh/mip/driver/HgMipSolver.h"
#include "solvers/linh/mip/driver/HgMipSolverData.h"
#include "solvers/linh/mip/search/HgPseudocost.h"
#include "solvers/linh/mip/search/HgSearch.h"

namespace linh {

void HgSearch::restoreChangedCols(int length) { localDomain.clearChangedCols(length); }

// Turns the current node's decision into the decision of its other child
// and applies it. The node has no open child afterwards.
bool HgSearch::flipCurrentNode(bool& passOrbits, int& stackPosition) {
    NodeData& node = nodeStack.back();
    node.openSubtrees = 0;
    const HgDomainChange old = node.branchingDecision;
    HgDomainChange flipped = old;
    // The other child starts at the next whole number, computed exactly: a
    // step of 0.5 rounds to even above 2^52 and would give both children
    // the same bound.
    if (old.boundType == HgBoundType::kUpper) {
        flipped.boundType = HgBoundType::kLower;
        flipped.boundValue = std::floor(old.boundValue) + 1.0;
    } else {
        flipped.boundType = HgBoundType::kUpper;
        flipped.boundValue = std::ceil(old.boundValue) - 1.0;
    }
    if (old.boundValue == node.branchingPoint) node.branchingPoint = flipped.boundValue;
    node.branchingDecision = flipped;
    stackPosition = static_cast<int>(localDomain.changeStack.size());
    passOrbits = orbitsValidInChildNode(flipped);
    localDomain.changeBound(flipped, HgDomain::Reason::branching());
    return flipped.boundType == HgBoundType::kLower;
}

void HgSearch::popNode() {
    countTreeWeight = true;
    depthOffset += nodeStack.back().skipDepthCount;
    nodeStack.pop_back();
    localDomain.backtrack();
}

// Global bounds may have tightened since the record was left: propagate
// again. An infeasible record loses its open child.
bool HgSearch::reviveCurrentNode() {
    NodeData& node = nodeStack.back();
    countTreeWeight = node.skipDepthCount == 0;
    const std::size_t stackSize = localDomain.changeStack.size();
    const int changedLength = static_cast<int>(localDomain.changedCols.size());
    localDomain.propagate();
    if (!localDomain.infeasible && localDomain.changeStack.size() > stackSize) {
        if (node.stabilizerOrbits)
            node.stabilizerOrbits->orbitalFixing(localDomain);
        else
            data().symmetries.propagateOrbitopes(localDomain);
    }
    if (!localDomain.infeasible) return true;
    restoreChangedCols(changedLength);
    if (countTreeWeight) treeWeight += std::ldexp(1.0, -getCurrentDepth());
    node.openSubtrees = 0;
    return false;
}

bool HgSearch::backtrackImpl(bool recoverBasis, HgNodeQueue* nodeQueue) {
    if (nodeStack.empty()) return false;
    HgMipSolverData& mipdata = data();
    for (;;) {
        NodeData& node = nodeStack.back();
        if (node.openSubtrees == 0) {
            if (nodeStack.size() == 1) {
                if (recoverBasis && node.nodeBasis) lp->setStoredBasis(std::move(node.nodeBasis));
                nodeStack.pop_back();
                localDomain.backtrackToGlobal();
                lp->flushDomain(localDomain);
                if (recoverBasis) lp->recoverBasis();
                return false;
            }
            popNode();
            if (nodeStack.back().openSubtrees != 0) reviveCurrentNode();
            continue;
        }

        // Score of the child about to be created, for the plunge test.
        double childScore = 0.0;
        if (nodeQueue != nullptr) {
            const HgDomainChange& decision = node.branchingDecision;
            const double point = decision.boundValue == node.branchingPoint ? 0.5 : node.branchingPoint;
            childScore = decision.boundType == HgBoundType::kUpper ? pseudocost.getScoreUp(decision.column, point)
                                                                   : pseudocost.getScoreDown(decision.column, point);
        }
        const int changedLength = static_cast<int>(localDomain.changedCols.size());
        bool passOrbits = false;
        int stackPosition = 0;
        flipCurrentNode(passOrbits, stackPosition);
        const double childBound = std::max(node.otherChildLowerBound, node.lowerBound);
        bool usable = false;
        if (childBound <= getCutoffBound() && !localDomain.infeasible) {
            localDomain.propagate();
            if (localDomain.infeasible) {
                localDomain.conflictAnalysis(mipdata.conflictPool);
            } else {
                mipdata.symmetries.propagateOrbitopes(localDomain);
                if (passOrbits && node.stabilizerOrbits) node.stabilizerOrbits->orbitalFixing(localDomain);
                usable = !localDomain.infeasible;
            }
        }
        if (!usable) {
            localDomain.backtrack();
            restoreChangedCols(changedLength);
            if (countTreeWeight) treeWeight += std::ldexp(1.0, -getCurrentDepth());
            continue;
        }

        double lowerBound = childBound;
        if (nodeQueue != nullptr) {
            lowerBound = std::max(localDomain.getObjectiveLowerBound(), childBound);
            bool toQueue = true;
            if (lowerBound <= mipdata.optimalityBound) {
                // Plunge unless the nearest open sibling up the path looks
                // clearly better than the child here.
                toQueue = false;
                for (std::size_t i = nodeStack.size() - 1; i-- > 0;) {
                    const NodeData& ancestor = nodeStack[i];
                    if (ancestor.openSubtrees == 0) continue;
                    const HgDomainChange& decision = ancestor.branchingDecision;
                    const double point = decision.boundValue == ancestor.branchingPoint ? 0.5 : ancestor.branchingPoint;
                    const double downScore = pseudocost.getScoreDown(decision.column, point);
                    const double upScore = pseudocost.getScoreUp(decision.column, point);
                    const bool downExplored = decision.boundType == HgBoundType::kUpper;
                    const double openScore = downExplored ? upScore : downScore;
                    const double exploredScore = downExplored ? downScore : upScore;
                    toQueue = openScore - exploredScore > childScore + mipdata.feasibilityTolerance;
                    break;
                }
            }
            if (toQueue) {
                std::vector<int> branchPositions;
                std::vector<HgDomainChange> changes = localDomain.getReducedDomainChangeStack(branchPositions);
                const double weight = nodeQueue->emplaceNode(std::move(changes), std::move(branchPositions), lowerBound,
                                                             node.estimate, getCurrentDepth() + 1);
                if (countTreeWeight) treeWeight += weight;
                localDomain.backtrack();
                restoreChangedCols(changedLength);
                continue;
            }
        }

        pushChild(lowerBound, passOrbits, stackPosition);
        lp->flushDomain(localDomain);
        const std::shared_ptr<const HgBasis>& basis = nodeStack.back().nodeBasis;
        if (recoverBasis && basis) {
            lp->setStoredBasis(basis);
            lp->recoverBasis();
        }
        return true;
    }
}

bool HgSearch::backtrack(bool recoverBasis) { return backtrackImpl(recoverBasis, nullptr); }

bool HgSearch::backtrackPlunge(HgNodeQueue& nodeQueue) { return backtrackImpl(true, &nodeQueue); }

bool HgSearch::backtrackUntilDepth(int targetDepth) {
    if (nodeStack.empty()) return false;
    if (getCurrentDepth() >= targetDepth) nodeStack.back().openSubtrees = 0;
    while (getCurrentDepth() >= targetDepth || nodeStack.back().openSubtrees == 0) {
        depthOffset += nodeStack.back().skipDepthCount;
        nodeStack.pop_back();
        localDomain.backtrack();
        if (nodeStack.empty()) {
            lp->flushDomain(localDomain);
            return false;
        }
        if (getCurrentDepth() >= targetDepth) nodeStack.back().openSubtrees = 0;
    }
    bool passOrbits = false;
    int stackPosition = 0;
    flipCurrentNode(passOrbits, stackPosition);
    pushChild(nodeStack.back().lowerBound, passOrbits, stackPosition);
    lp->flushDomain(localDomain);
    const std::shared_ptr<const HgBasis>& basis = nodeStack.back().nodeBasis;
    if (basis && static_cast<int>(basis->row_status.size()) == lp->numRows()) lp->setStoredBasis(basis);
    lp->recoverBasis();
    return true;
}

void HgSearch::handNodeToQueue(HgNodeQueue& nodeQueue) {
    NodeData& node = nodeStack.back();
    const int depth = getCurrentDepth();
    if (node.lowerBound > getCutoffBound()) {
        if (countTreeWeight) treeWeight += nodeWeight(depth);
    } else {
        const int changedLength = static_cast<int>(localDomain.changedCols.size());
        localDomain.propagate();
        restoreChangedCols(changedLength);
        if (!localDomain.infeasible) {
            std::vector<int> branchPositions;
            std::vector<HgDomainChange> changes = localDomain.getReducedDomainChangeStack(branchPositions);
            const double weight = nodeQueue.emplaceNode(std::move(changes), std::move(branchPositions),
                                                        std::max(localDomain.getObjectiveLowerBound(), node.lowerBound),
                                                        node.estimate, depth);
            if (countTreeWeight) treeWeight += weight;
        } else {
            localDomain.conflictAnalysis(data().conflictPool);
            if (countTreeWeight) treeWeight += nodeWeight(depth);
        }
    }
    node.openSubtrees = 0;
}

void HgSearch::currentNodeToQueue(HgNodeQueue& nodeQueue) { handNodeToQueue(nodeQueue); }

bool HgSearch::openNodesToQueue(HgNodeQueue& nodeQueue, double& leftLowerBound) {
    leftLowerBound = kHgInf;
    if (nodeStack.empty()) return true;
    std::shared_ptr<const HgBasis> basis;
    for (NodeData& node : nodeStack) {
        if (node.nodeBasis) {
            basis = std::move(node.nodeBasis);
            break;
        }
    }
    if (nodeStack.back().openSubtrees == 0) backtrack(false);
    bool handedAll = true;
    while (!nodeStack.empty()) {
        if (data().checkLimits()) {
            // A node's bound is at most those of the nodes below it on the path: the lowest bound of the path
            // bounds every node left open there.
            for (const NodeData& node : nodeStack) leftLowerBound = std::min(leftLowerBound, node.lowerBound);
            nodeStack.clear();
            // The stop leaves the path at once: the local domain becomes the
            // global one instead of undoing the path's changes one by one
            // (on a path of 50,000 nodes each undo updated every conflict
            // on its column, and took longer than the search itself).
            resetLocalDomain();
            handedAll = false;
            break;
        }
        handNodeToQueue(nodeQueue);
        backtrack(false);
    }
    lp->flushDomain(localDomain);
    if (basis) {
        if (static_cast<int>(basis->row_status.size()) == lp->numRows()) lp->setStoredBasis(std::move(basis));
        lp->recoverBasis();
    }
    return handedAll;
}

}  // namespace linh
