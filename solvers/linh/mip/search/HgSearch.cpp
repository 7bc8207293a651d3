/*
 * Explores a branch-and-bound subtree depth first. nodeStack holds the path of open nodes, and
 * localDomain holds the bound changes that lead to the top one, so both must move together. A dive
 * alternates evaluateNode, which propagates, solves the LP and closes the top node or leaves it
 * open, with branch, which picks a column and a side and pushes a child. A node's openSubtrees
 * falls from 2 (not branched) to 1 (child pushed) to 0 (closed). The LP pointer starts out null
 * and must be set before evaluation. Counters stay local until flushStatistics adds them to the
 * solver's data.
 */
#include "solvers/linh/mip/search/HgSearch.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "solvers/linh/mip/cuts/HgCutGeneration.h"
#include "solvers/linh/mip/lprelax/HgLpRelaxation.h"
#include "solvers/linh/mip/driver/HgKnownPoint.h"
#include "solvers/linh/mip/driver/HgMipSolver.h"
#include "solvers/linh/mip/driver/HgMipSolverData.h"
#include "solvers/linh/mip/search/HgPseudocost.h"
#include "solvers/linh/mip/pools/HgRedcostFixing.h"
#include "solvers/linh/util/HgIO.h"

namespace linh {

namespace {

using Status = HgLpRelaxation::Status;

// The shift-and-xor generator in chooseUpwards maps 0 to 0, so its state must start nonzero. A
// fixed start makes runs repeatable.
constexpr std::uint64_t kRandomSeedState = 0x9eefcacfa6167af6ull;

}  // namespace

// An lpObjective of minus infinity means that the node's LP has not been solved yet, and column -1
// that no branching was chosen. Later code tests both marks before using the node's data.
HgSearch::NodeData::NodeData(double parentLb, double parentEstimate, std::shared_ptr<const HgBasis> parentBasis,
                             std::shared_ptr<const StabilizerOrbits> parentOrbits)
    : lowerBound(parentLb),
      estimate(parentEstimate),
      branchingPoint(0.0),
      lpObjective(-kHgInf),
      otherChildLowerBound(parentLb),
      nodeBasis(std::move(parentBasis)),
      stabilizerOrbits(std::move(parentOrbits)),
      branchingDecision{0.0, -1, HgBoundType::kLower},
      domainChangeStackPosition(-1),
      skipDepthCount(0),
      openSubtrees(2) {}

HgSearch::HgSearch(HgMipSolver& solver, HgPseudocost& pscost)
    : mipsolver(solver),
      lp(nullptr),
      localDomain(solver.mipData->domain),
      pseudocost(pscost),
      nodeCount(0),
      lpIterations(0),
      strongBranchLpIterations(0),
      treeWeight(0.0),
      depthOffset(0),
      inHeuristic(false),
      countTreeWeight(true),
      childSelectionRule(solver.submip ? ChildSelectionRule::kHybridInferenceCost : ChildSelectionRule::kRootSol) {
    random.state = kRandomSeedState;
    // Starts the copied domain on an empty change stack, since nodes refer to their bound changes
    // by index into it.
    localDomain.setDomainChangeStack(std::vector<HgDomainChange>());
}

HgSearch::~HgSearch() = default;

HgMipSolverData& HgSearch::data() const { return *mipsolver.mipData; }

// Tests the model's bounds, not those of localDomain, so a general integer column that the search
// has narrowed to [0, 1] does not count.
bool HgSearch::isModelBinary(int col) const {
    const HgLp& model = *mipsolver.model;
    const std::size_t c = static_cast<std::size_t>(col);
    return model.integrality_[c] == HgVarType::kInteger && model.col_lower_[c] == 0.0 && model.col_upper_[c] == 1.0;
}

bool HgSearch::isModelInteger(int col) const {
    return mipsolver.model->integrality_[static_cast<std::size_t>(col)] == HgVarType::kInteger;
}

// Share of the whole tree below a node at this depth: 1 at depth 1, 0.25 at depth 3. Two children
// add up to their parent, so the closed nodes of a finished tree sum to 1.
double HgSearch::nodeWeight(int depth) { return std::ldexp(1.0, 1 - depth); }

// ---- node set-up ----

void HgSearch::installNode(HgNodeQueue::OpenNode&& node) {
    localDomain.setDomainChangeStack(node.boundChanges, node.branchPositions);
    std::shared_ptr<const StabilizerOrbits> orbits = data().globalOrbits;
    if (orbits) {
        const HgDomain& globalDomain = data().domain;
        // The global orbits hold for this node only if each branching on a column with a symmetry
        // position set a binary to 0. An upward branching or one on a general integer column drops
        // them, and evaluateNode then computes new ones.
        for (const int pos : localDomain.branchPos) {
            const HgDomainChange& change = localDomain.changeStack[pos];
            if (data().symmetries.getPosition(change.column) == -1) continue;
            const bool globalBinary = isModelInteger(change.column) && globalDomain.colLower[change.column] == 0.0 &&
                                      globalDomain.colUpper[change.column] == 1.0;
            if (globalBinary && !(change.boundType == HgBoundType::kLower && change.boundValue == 1.0)) continue;
            orbits = nullptr;
            break;
        }
    }
    nodeStack.emplace_back(node.lowerBound, node.estimate, nullptr, std::move(orbits));
    // Emptied so that chooseUpwards takes a new reference solution from this subtree.
    subrootSolution.clear();
    // Levels above the installed node, which are not on the stack: a node at depth 7 gives 6.
    depthOffset = node.depth - 1;
}

void HgSearch::createNewNode() {
    nodeStack.emplace_back();
    nodeStack.back().domainChangeStackPosition = static_cast<int>(localDomain.changeStack.size());
}

// Marks the node closed without closeNode's tree weight and known-point check.
void HgSearch::cutoffNode() { nodeStack.back().openSubtrees = 0; }

void HgSearch::resetLocalDomain() {
    // The LP and localDomain go back to the global bounds together, so that neither keeps bounds
    // of the path just left.
    lp->resetToGlobalDomain();
    localDomain = data().domain;
}

void HgSearch::setMinReliable(int minReliable) { pseudocost.setMinReliable(minReliable); }

// ---- node evaluation ----

void HgSearch::closeNode(NodeData& node) {
    // Outside heuristics, a node whose domain still contains the known point is handed to that
    // point's check, with the bound that justified the pruning, before it is closed.
    if (HgKnownPoint* known = data().knownPoint.get();
        known != nullptr && !inHeuristic && known->checking() && localDomain.holdsKnownPoint(*known))
        known->checkPrunedNode(localDomain, node.lowerBound, "pruning a node");
    // Needs the node still on the stack, since the weight follows from the current depth.
    treeWeight += nodeWeight(getCurrentDepth());
    node.openSubtrees = 0;
}

// Credits the cutoff of the top node to the branching in its parent. Parents without a solved LP
// are skipped, and so are those whose branching point equals the new bound, as
// branchOnUnfixedColumn sets it.
void HgSearch::recordCutoffObservation() {
    if (nodeStack.size() < 2) return;
    const NodeData& parent = nodeStack[nodeStack.size() - 2];
    if (parent.lpObjective > -kHgInf && parent.branchingPoint != parent.branchingDecision.boundValue)
        pseudocost.recordCutoff(parent.branchingDecision.column,
                                parent.branchingDecision.boundType == HgBoundType::kLower);
}

// Each pass propagates, solves the LP and tries to prune. A further pass follows only if reduced
// costs or degenerate duals tightened bounds after the LP was solved. kOpen leaves the node ready
// for branch; kSuboptimal leaves it unclosed too, with a bound above optimalityBound.
HgSearch::NodeOutcome HgSearch::evaluateNode() {
    HgMipSolverData& mipdata = data();
    for (;;) {
        NodeData& node = nodeStack.back();
        const NodeData* parent = nodeStack.size() > 1 ? &nodeStack[nodeStack.size() - 2] : nullptr;
        if (!inHeuristic && node.lowerBound > mipdata.optimalityBound) return NodeOutcome::kSuboptimal;

        localDomain.propagate();
        if (!inHeuristic && !localDomain.infeasible) {
            // Orbits are computed here if the node received none. When the parent's orbit set is
            // empty, no new ones are computed.
            if (mipdata.symmetries.numKeptGenerators > 0 && !node.stabilizerOrbits &&
                (parent == nullptr || !parent->stabilizerOrbits || !parent->stabilizerOrbits->orbitColumns.empty()))
                node.stabilizerOrbits = mipdata.symmetries.computeStabilizerOrbits(localDomain, orbitWorkspace);
            if (node.stabilizerOrbits)
                node.stabilizerOrbits->orbitalFixing(localDomain);
            else
                mipdata.symmetries.propagateOrbitopes(localDomain);
        }
        if (parent != nullptr) {
            const HgDomainChange& decision = parent->branchingDecision;
            // Counts the changes that followed the branching and leaves out the branching itself.
            // With the child's position at 10 and 14 changes on the stack, 3 were inferred.
            const int inferences =
                static_cast<int>(localDomain.changeStack.size()) - node.domainChangeStackPosition - 1;
            pseudocost.recordInferences(decision.column, decision.boundType == HgBoundType::kLower, inferences);
        }
        if (localDomain.infeasible) return closeInfeasibleNode(node);

        // The LP must receive the propagated bounds and the current cutoff before it is solved,
        // since the cutoff may have dropped since the last solve.
        lp->flushDomain(localDomain);
        lp->setObjectiveLimit(mipdata.cutoffBound);
        const std::int64_t itersBefore = lp->getNumLpIterations();
        const Status status = lp->resolveLp(&localDomain);
        lpIterations += lp->getNumLpIterations() - itersBefore;
        // The bound is only ever raised, so what the parent or an earlier pass proved is kept.
        node.lowerBound = std::max(node.lowerBound, localDomain.getObjectiveLowerBound());
        if (localDomain.infeasible) return closeInfeasibleNode(node);

        if (status == Status::kInfeasible) {
            // The infeasible status also covers an LP that stopped at the objective limit. The
            // model status tells the two apart and is read before addInfeasibleConflict works on
            // the LP.
            const NodeOutcome result = lp->getLpSolver().getModelStatus() == HgModelStatus::kObjectiveBound
                                           ? NodeOutcome::kPrunedByBound
                                           : NodeOutcome::kLpInfeasible;
            addInfeasibleConflict();
            recordCutoffObservation();
            closeNode(node);
            return result;
        }

        if (HgLpRelaxation::scaledOptimal(status)) {
            lp->storeBasis();
            lp->performAging(false);
            // Basis, estimate and objective are kept in the node because its child needs them
            // later: pushChild passes on the first two, and the child's evaluation compares its
            // objective with this one.
            node.nodeBasis = lp->getStoredBasis();
            node.estimate = lp->computeBestEstimate(pseudocost);
            node.lpObjective = lp->getObjective();

            if (parent != nullptr && parent->lpObjective > -kHgInf &&
                parent->branchingPoint != parent->branchingDecision.boundValue) {
                // The sign carries the direction: branching 2.3 up to 3 gives 0.7, down to 2 gives
                // -0.3. The condition above rules out 0, by which recordCost would divide. A
                // slight drop of the objective counts as no gain.
                const double delta = parent->branchingDecision.boundValue - parent->branchingPoint;
                const double gain = std::max(node.lpObjective - parent->lpObjective, 0.0);
                pseudocost.recordCost(parent->branchingDecision.column, delta, gain);
            }

            // The node's bound is what the LP's duals prove over its bounds,
            // not the LP's objective: that is the objective of a point, which
            // a column held off its bound within the tolerance times a big M
            // may lift, and of 1e10 its tolerance alone is 1e4. It is
            // computed once, when first asked for.
            double proven = std::numeric_limits<double>::quiet_NaN();
            // The cached value lives inside the loop body, so a repeated pass computes a new bound
            // for its new LP.
            const auto provenBound = [&]() {
                if (std::isnan(proven)) proven = lp->computeDualBound();
                return proven;
            };
            // An LP solution without fractional integers is a candidate incumbent. The old cutoff
            // is saved because accepting the point may lower it, and the LP's objective limit must
            // then follow.
            if (HgLpRelaxation::unscaledPrimalFeasible(status) && lp->getFractionalIntegers().empty()) {
                const double cutoffBefore = mipdata.cutoffBound;
                mipdata.addIncumbent(lp->getSolution().col_value, lp->getObjective(),
                                     inHeuristic ? kSolutionSourceHeuristic : kSolutionSourceEvaluateNode, true, false);
                // Repairing the point is worth trying only while the node's bound does not already
                // exceed the cutoff.
                if (status == Status::kOptimal && !(provenBound() > mipdata.cutoffBound)) {
                    // The point's continuous columns are off the optimum of
                    // its integers: the LP over them alone gives that optimum.
                    std::vector<double> point = lp->getSolution().col_value;
                    std::vector<double> rounded;
                    if (mipdata.roundIntegerColumns(point, rounded)) point = std::move(rounded);
                    if (mipdata.repairAtIntegers(*mipsolver.model, point))
                        mipdata.trySolution(point,
                                            inHeuristic ? kSolutionSourceHeuristic : kSolutionSourceEvaluateNode);
                }
                if (mipdata.cutoffBound < cutoffBefore) lp->setObjectiveLimit(mipdata.cutoffBound);
                // Compares with the cutoff after the new incumbent was offered, so a node can be
                // pruned by the solution it has just produced.
                if (status == Status::kOptimal && provenBound() > mipdata.cutoffBound) {
                    node.lowerBound = std::max(node.lowerBound, provenBound());
                    addBoundExceedingConflict();
                    closeNode(node);
                    return NodeOutcome::kPrunedByBound;
                }
            }

            // Only a dual feasible LP lets its proven bound prune the node and fix columns by
            // reduced cost. The bound is tested first, so the tightening below runs only on nodes
            // that survive.
            if (HgLpRelaxation::unscaledDualFeasible(status)) {
                node.lowerBound = std::max(node.lowerBound, provenBound());
                if (node.lowerBound > mipdata.cutoffBound) {
                    addBoundExceedingConflict();
                    closeNode(node);
                    return NodeOutcome::kPrunedByBound;
                }
                const double cutoff = mipdata.cutoffBound;
                bool propagated = true;
                if (cutoff < kHgInf) {
                    if (!inHeuristic) {
                        // The threshold lies slightly above the gap to allow for tolerances: with
                        // gap 5 and a feasibility tolerance of 1e-6 it is about 5.00001.
                        const double gap = cutoff - lp->getObjective();
                        lp->computeBasicDegenerateDuals(
                            gap + std::max(10.0 * mipdata.feasibilityTolerance, gap * mipdata.zeroTolerance),
                            &localDomain);
                    }
                    // Uses the proven bound instead of the LP's objective, because fixing a column
                    // with too high a bound could remove a better solution.
                    HgRedcostFixing::propagateRedCost(mipsolver, localDomain, *lp, provenBound());
                    localDomain.propagate();
                } else if (!inHeuristic) {
                    lp->computeBasicDegenerateDuals(kHgInf, &localDomain);
                    localDomain.propagate();
                } else {
                    // Without a cutoff a heuristic has tightened nothing here, so there is nothing
                    // to check again.
                    propagated = false;
                }
                if (propagated) {
                    if (localDomain.infeasible) return closeInfeasibleNode(node);
                    // Tightened bounds that the LP has not seen: evaluate anew.
                    if (!localDomain.changedCols.empty()) continue;
                }
            } else if (lp->getObjective() > mipdata.cutoffBound) {
                // Without dual feasibility the objective proves nothing by itself. The node is
                // closed only if the learnt conflict makes propagation find the domain infeasible.
                addBoundExceedingConflict();
                localDomain.propagate();
                if (localDomain.infeasible) {
                    closeNode(node);
                    return NodeOutcome::kPrunedByBound;
                }
            }
        }

        // Open, or suboptimal by its bound.
        if (inHeuristic || node.lowerBound <= mipdata.optimalityBound) return NodeOutcome::kOpen;
        addBoundExceedingConflict();
        return NodeOutcome::kSuboptimal;
    }
}

// The pending column changes are dropped because no LP will be solved for them. Conflict analysis
// needs the domain while it is still infeasible, so it runs before the caller can backtrack.
HgSearch::NodeOutcome HgSearch::closeInfeasibleNode(NodeData& node) {
    localDomain.clearChangedCols();
    recordCutoffObservation();
    localDomain.conflictAnalysis(data().conflictPool);
    closeNode(node);
    return NodeOutcome::kDomainInfeasible;
}

// ---- branching ----

void HgSearch::pushChild(double lowerBound, bool passOrbits, int stackPosition) {
    // The reference points into the stack that emplace_back grows, so the fields that the child
    // inherits are copied out first.
    const NodeData& parent = nodeStack.back();
    const double estimate = parent.estimate;
    std::shared_ptr<const HgBasis> basis = parent.nodeBasis;
    std::shared_ptr<const StabilizerOrbits> orbits = passOrbits ? parent.stabilizerOrbits : nullptr;
    nodeStack.emplace_back(lowerBound, estimate, std::move(basis), std::move(orbits));
    nodeStack.back().domainChangeStackPosition = stackPosition;
}

// Applies the decision stored in the current node and pushes its child.
void HgSearch::createChild(double lowerBound) {
    // The stack position is taken before the bound is changed, so it is the index of the branching
    // change itself. Whether the orbits pass on is also decided first, while the parent is still
    // on top.
    const HgDomainChange decision = nodeStack.back().branchingDecision;
    const int stackPosition = static_cast<int>(localDomain.changeStack.size());
    const bool passOrbits = orbitsValidInChildNode(decision);
    localDomain.changeBound(decision, HgDomain::Reason::branching());
    pushChild(lowerBound, passOrbits, stackPosition);
}

// Also true when there are no orbits, because then there is nothing to invalidate. Otherwise the
// branching column must be stabilized, or a model binary must be branched down to 0, the same case
// that installNode accepts.
bool HgSearch::orbitsValidInChildNode(const HgDomainChange& branchChg) const {
    const NodeData& node = nodeStack.back();
    if (!node.stabilizerOrbits || node.stabilizerOrbits->orbitColumns.empty() ||
        node.stabilizerOrbits->isStabilized(branchChg.column))
        return true;
    return branchChg.boundType == HgBoundType::kUpper && isModelBinary(branchChg.column);
}

void HgSearch::branchWith(const HgDomainChange& decision, double branchPoint) {
    // The fields are written before createChild, because its push grows the stack that this
    // reference points into.
    NodeData& node = nodeStack.back();
    node.openSubtrees = 1;
    node.branchingPoint = branchPoint;
    node.branchingDecision = decision;
    createChild(node.lowerBound);
}

void HgSearch::branchUpwards(int col, double newLb, double branchPoint) {
    branchWith(HgDomainChange{newLb, col, HgBoundType::kLower}, branchPoint);
}

void HgSearch::branchDownwards(int col, double newUb, double branchPoint) {
    branchWith(HgDomainChange{newUb, col, HgBoundType::kUpper}, branchPoint);
}

// Returns true if the up child is to be explored first. The value should be fractional, since the
// hybrid rule divides by its distance to both neighbours.
bool HgSearch::chooseUpwards(int col, double value, const NodeData& node, ChildSelectionRule rule) {
    const HgMipSolverData& mipdata = data();
    const double down = std::floor(value);
    const double up = std::ceil(value);
    const double eps = mipdata.zeroTolerance;
    const double tol = mipdata.feasibilityTolerance;
    const std::size_t c = static_cast<std::size_t>(col);
    switch (rule) {
        case ChildSelectionRule::kUp: return true;
        case ChildSelectionRule::kDown: return false;
        case ChildSelectionRule::kRootSol: {
            double downScore = eps + pseudocost.inferencesDown[col];
            double upScore = eps + pseudocost.inferencesUp[col];
            const std::vector<double>* reference = &subrootSolution;
            // The first call in a subtree compares with the root LP solution and keeps the current
            // one as reference for later calls.
            if (subrootSolution.empty()) {
                if (node.lpObjective > -kHgInf) subrootSolution = lp->getSolution().col_value;
                reference = &mipdata.rootLpSolution;
            }
            if (!reference->empty()) {
                // Favours the direction in which the value has moved away from the reference. With
                // value 2.7 and reference 2, the up score is multiplied by 1.7 and the down score
                // by 0.3. Clamping keeps both factors within 0 to 2.
                const double r = std::clamp((*reference)[c], down, up);
                downScore *= r - value + 1.0;
                upScore *= value - r + 1.0;
            }
            // Scores within eps of each other go up.
            return !(upScore + eps < downScore);
        }
        case ChildSelectionRule::kObj: return mipsolver.model->col_cost_[c] >= 0.0;
        case ChildSelectionRule::kRandom: {
            std::uint64_t x = random.state;
            x ^= x >> 12;
            x ^= x << 25;
            x ^= x >> 27;
            random.state = x;
            // The top bit of the product of the two offset halves serves as the coin. Unsigned
            // arithmetic wraps, so overflow is well defined.
            const std::uint64_t p = ((x & 0xffffffffull) + 0xc8497d2a400d9551ull) * ((x >> 32) + 0x80c8963be3e4c2f3ull);
            return (p >> 63) != 0;
        }
        case ChildSelectionRule::kBestCost: {
            const double upCost = (pseudocost.weightedUpCost(col) + tol) * (up - value);
            // The side with the smaller estimated loss wins. The tolerance keeps the distance
            // relevant when the learnt cost is 0.
            const double downCost = (pseudocost.weightedDownCost(col) + tol) * (value - down);
            return upCost <= downCost;
        }
        case ChildSelectionRule::kWorstCost: {
            const double upCost = (up - value) * pseudocost.upCostEstimate(col);
            const double downCost = (value - down) * pseudocost.downCostEstimate(col);
            return upCost >= downCost;
        }
        case ChildSelectionRule::kDisjunction: {
            // Follows the side with more open nodes in the queue for this column; a tie falls back
            // on the objective coefficient.
            const std::int64_t numUp = mipdata.nodeQueue.numNodesUp(col);
            const std::int64_t numDown = mipdata.nodeQueue.numNodesDown(col);
            if (numUp != numDown) return numUp > numDown;
            return chooseUpwards(col, value, node, ChildSelectionRule::kObj);
        }
        case ChildSelectionRule::kHybridInferenceCost: {
            // Inferences gained per unit of expected cost. At value 2.3 with unit costs of 1, 6
            // inferences up give 7 / 0.7 = 10 and 5 down give 6 / 0.3 = 20, so the search goes
            // down.
            const double upScore =
                (pseudocost.inferencesUp[col] + 1.0) / ((pseudocost.weightedUpCost(col) + tol) * (up - value));
            const double downScore =
                (pseudocost.inferencesDown[col] + 1.0) / ((pseudocost.weightedDownCost(col) + tol) * (value - down));
            return upScore >= downScore;
        }
    }
    return true;
}

// Picks a fractional column through selectBranchingCandidate, failing that an unfixed integer
// column, and failing that solves the node with its integers fixed. The reliability threshold and
// degeneracy factor are changed along the way and must be restored before returning.
HgSearch::NodeOutcome HgSearch::branch() {
    HgMipSolverData& mipdata = data();
    nodeStack.back().branchingDecision.column = -1;
    const int minReliableBefore = pseudocost.getMinReliable();
    NodeOutcome result = NodeOutcome::kOpen;
    double childLowerBound = 0.0;

    while (result != NodeOutcome::kSuboptimal && nodeStack.back().openSubtrees == 2) {
        // Without a usable LP solution or a fractional column there is no candidate, and the
        // fallbacks after the loop take over.
        if (!HgLpRelaxation::scaledOptimal(lp->getStatus()) || lp->getFractionalIntegers().empty()) break;

        std::int64_t maxSbIterations = 0;
        if (minReliableBefore >= 1) {
            const std::int64_t sbIterations = mipdata.strongBranchLpIterations + strongBranchLpIterations;
            const std::int64_t treeIterations =
                (mipdata.totalLpIterations + lpIterations) - (mipdata.heuristicLpIterations + sbIterations);
            // Strong branching may use half of the remaining tree iterations plus 100000, so
            // 300000 tree iterations allow 250000. Beyond that the threshold drops to 0, at which
            // isReliable holds for any column.
            maxSbIterations = (treeIterations >> 1) + 100000;
            if (sbIterations > maxSbIterations) {
                pseudocost.setMinReliable(0);
            } else {
                const std::int64_t half = maxSbIterations >> 1;
                if (sbIterations > half) {
                    const double share =
                        static_cast<double>(sbIterations - half) / static_cast<double>(maxSbIterations - half);
                    // Falls linearly from the full threshold at half the budget to 1 at its end.
                    // With a budget of 250000, 187500 iterations used give share 0.5, and a
                    // threshold of 8 becomes 4.5, cut to 4.
                    const double lowered = minReliableBefore - share * (minReliableBefore - 1);
                    pseudocost.setMinReliable(std::min(minReliableBefore, static_cast<int>(lowered)));
                }
            }
        }

        const double degeneracy = lp->computeLPDegneracy(localDomain);
        pseudocost.setDegeneracyFactor(degeneracy);
        if (degeneracy >= 10.0) pseudocost.setMinReliable(0);

        double downNodeLb = nodeStack.back().lowerBound;
        double upNodeLb = downNodeLb;
        const int candidate = selectBranchingCandidate(maxSbIterations, downNodeLb, upNodeLb);
        if (candidate == -1) {
            // Strong branching created a child already: evaluate it, and go on
            // branching there while it is fresh.
            result = evaluateNode();
            continue;
        }

        NodeData& node = nodeStack.back();
        const auto [col, value] = lp->getFractionalIntegers()[static_cast<std::size_t>(candidate)];
        node.branchingPoint = value;
        // The side not taken keeps its bound in otherChildLowerBound for a later visit. For 2.3
        // going up, the child gets x >= 3 and the stored bound belongs to x <= 2.
        if (chooseUpwards(col, value, node, childSelectionRule)) {
            node.branchingDecision = HgDomainChange{std::ceil(value), col, HgBoundType::kLower};
            node.otherChildLowerBound = downNodeLb;
            childLowerBound = upNodeLb;
        } else {
            node.branchingDecision = HgDomainChange{std::floor(value), col, HgBoundType::kUpper};
            node.otherChildLowerBound = upNodeLb;
            childLowerBound = downNodeLb;
        }
        result = NodeOutcome::kBranched;
        break;
    }

    pseudocost.setMinReliable(minReliableBefore);
    pseudocost.setDegeneracyFactor(1.0);
    // Fetched again because the loop may have put another node on top. If that node is already
    // closed, the result of its evaluation is final.
    NodeData& node = nodeStack.back();
    if (result == NodeOutcome::kSuboptimal || node.openSubtrees != 2) return result;
    if (node.branchingDecision.column != -1) {
        createChild(std::max(node.lowerBound, childLowerBound));
        // The child is on top now, so the branched node is one below. It is reached by index
        // because the push may have left the earlier reference stale.
        nodeStack[nodeStack.size() - 2].openSubtrees = 1;
        return NodeOutcome::kBranched;
    }
    if (branchOnUnfixedColumn()) return NodeOutcome::kBranched;
    return evaluateWithFixedIntegers();
}

// No fractional candidate: branch at the half-integral point of the best
// scoring integer column that is not fixed.
bool HgSearch::branchOnUnfixedColumn() {
    const HgMipSolverData& mipdata = data();
    const double tol = mipdata.feasibilityTolerance;
    // Such a large factor divides the cost term down to at most 1e-6, so conflicts, inferences and
    // cutoffs decide the score.
    pseudocost.setDegeneracyFactor(1e6);
    int bestCol = -1;
    double bestScore = -1.0;
    double bestDown = 0.0;
    bool bestUp = true;
    const bool lpDualFeasible = HgLpRelaxation::unscaledDualFeasible(lp->getStatus());
    for (const int col : mipdata.integralCols) {
        const double lower = localDomain.colLower[col];
        const double upper = localDomain.colUpper[col];
        // Skips fixed columns. The margin of 0.5 tolerates small errors in integer bounds.
        if (upper - lower < 0.5) continue;
        // The split between two whole numbers next to a bound: the down
        // child keeps x <= down, the up child x >= down + 1, both exact
        // (a half step past a bound is no number above 2^52); beyond 2^53
        // doubles hold no two consecutive integers and the column stays.
        const double down = lower > -kHgInf ? std::floor(lower) : (upper == kHgInf ? 0.0 : std::ceil(upper) - 1.0);
        // Bounds [3, 9] split into x <= 3 and x >= 4. With only the upper bound 9 the split is 8
        // and 9, and a free column splits at 0 and 1.
        if (!(down + 1.0 > down)) continue;
        const double score =
            pseudocost.getScore(col, 0.5 * pseudocost.upCostEstimate(col), 0.5 * pseudocost.downCostEstimate(col));
        if (!(score > bestScore)) continue;
        bestCol = col;
        bestScore = score;
        bestDown = down;
        const std::size_t c = static_cast<std::size_t>(col);
        // The reduced cost is meaningful only if the LP is dual feasible; otherwise the objective
        // coefficient stands in. With a finite cutoff, a positive value sends the search up.
        const double r = lpDualFeasible ? lp->getSolution().col_dual[c] : mipsolver.model->col_cost_[c];
        if (std::fabs(r) > tol && mipdata.cutoffBound < kHgInf) {
            bestUp = r > 0.0;
        } else if (pseudocost.inferencesUp[col] > pseudocost.inferencesDown[col] + tol) {
            bestUp = true;
        } else if (pseudocost.inferencesDown[col] - tol > pseudocost.inferencesUp[col]) {
            bestUp = false;
        } else {
            // Last tie-break: if the lower bound was changed more recently than the upper one, the
            // down child goes first. Equal positions lead up.
            const int stackSize = static_cast<int>(localDomain.changeStack.size());
            int lowerPos = -1;
            int upperPos = -1;
            localDomain.getColLowerPos(col, stackSize, lowerPos);
            localDomain.getColUpperPos(col, stackSize, upperPos);
            bestUp = !(lowerPos > upperPos);
        }
    }
    pseudocost.setDegeneracyFactor(1.0);
    if (bestCol == -1) return false;
    NodeData& node = nodeStack.back();
    node.branchingDecision = bestUp ? HgDomainChange{bestDown + 1.0, bestCol, HgBoundType::kLower}
                                    : HgDomainChange{bestDown, bestCol, HgBoundType::kUpper};
    // Equal to the new bound on purpose: evaluateNode and recordCutoffObservation then skip the
    // cost and cutoff statistics, as no LP value was branched at.
    node.branchingPoint = node.branchingDecision.boundValue;
    createChild(node.lowerBound);
    nodeStack[nodeStack.size() - 2].openSubtrees = 1;
    return true;
}

// Every integer column is fixed but the LP gave no usable answer: solve the
// node's LP afresh, by dual simplex with presolve, then primal simplex, then
// interior point.
HgSearch::NodeOutcome HgSearch::evaluateWithFixedIntegers() {
    // An optimal LP with nothing left to branch on would only give the same answer again, so the
    // node is closed here.
    if (lp->getStatus() == Status::kOptimal) {
        nodeStack.back().openSubtrees = 0;
        return NodeOutcome::kLpInfeasible;
    }
    lp->getLpSolver().setOptionValue("simplex_iteration_limit", 2147483647);
    HgLpRelaxation fixedLp(mipsolver);
    fixedLp.loadModel();
    fixedLp.getLpSolver().changeColsBounds(0, mipsolver.model->num_col_ - 1, localDomain.colLower.data(),
                                           localDomain.colUpper.data());
    // evaluateNode works on whatever lp points to. The fresh LP is local to this function, so the
    // pointer must be put back before returning or it would dangle.
    HgLpRelaxation* nodeLp = lp;
    lp = &fixedLp;
    linh_solver& solver = fixedLp.getLpSolver();
    solver.setOptionValue("presolve", "true");
    NodeOutcome result = evaluateNode();
    if (result == NodeOutcome::kOpen) {
        // Discards the state of the failed attempt, so the next method starts without it.
        solver.clearSolver();
        solver.setOptionValue("simplex_strategy", 4);
        result = evaluateNode();
        solver.setOptionValue("simplex_strategy", 1);
    }
    if (result == NodeOutcome::kOpen) {
        solver.clearSolver();
        solver.setOptionValue("solver", "ipm");
        result = evaluateNode();
    }
    if (result == NodeOutcome::kOpen) {
        hgLogUser(mipsolver.options->log_options, HgLogType::kWarning,
                  "Failed to solve node with all integer columns fixed. Declaring node infeasible.\n");
        nodeStack.back().openSubtrees = 0;
        result = NodeOutcome::kLpInfeasible;
    }
    lp = nodeLp;
    return result;
}

// ---- conflicts ----

void HgSearch::learnConflictFromProof(double rhs) {
    // The proof lies in the shared buffers proofIndices and proofValues, which the two callers
    // below fill just before. It serves twice: for conflict analysis on localDomain and as input
    // for a cut.
    HgMipSolverData& mipdata = data();
    localDomain.conflictAnalysis(proofIndices.data(), proofValues.data(), static_cast<int>(proofIndices.size()), rhs,
                                 mipdata.conflictPool);
    HgCutGeneration cutGeneration(*lp, mipdata.cutPool);
    cutGeneration.generateConflict(localDomain, proofIndices, proofValues, rhs);
}

void HgSearch::addBoundExceedingConflict() {
    HgMipSolverData& mipdata = data();
    if (!(mipdata.cutoffBound < kHgInf)) return;
    double rhs = 0.0;
    // The proof is built over the global domain, so it does not depend on this node's bounds. The
    // infeasibility test comes second in order to catch a global domain that has become infeasible
    // meanwhile.
    if (lp->computeDualProof(mipdata.domain, mipdata.cutoffBound, proofIndices, proofValues, rhs, true) &&
        !mipdata.domain.infeasible)
        learnConflictFromProof(rhs);
}

void HgSearch::addInfeasibleConflict() {
    HgMipSolverData& mipdata = data();
    // An LP stopped at the objective limit skips the aging in evaluateNode's optimal branch, so it
    // happens here.
    if (lp->getLpSolver().getModelStatus() == HgModelStatus::kObjectiveBound) lp->performAging(false);
    double rhs = 0.0;
    if (lp->computeDualInfProof(mipdata.domain, proofIndices, proofValues, rhs) && !mipdata.domain.infeasible)
        learnConflictFromProof(rhs);
}

// ---- diving ----

void HgSearch::clearStrongBranchResults() {
    if (strongBranchResults.size() != 0) strongBranchResults.clear();
}

HgSearch::NodeOutcome HgSearch::diveFromCurrentNode() {
    NodeOutcome result;
    for (;;) {
        ++nodeCount;
        result = evaluateNode();
        // One dive may walk tens of thousands of nodes: its counts reach the
        // solver's, whose log line is printed once its interval has passed.
        if (!inHeuristic) {
            flushStatistics();
            data().printDisplayLine();
        }
        // Outside heuristics the count has just been flushed and is 0 here, as the solver's total
        // already contains it. In a heuristic the unflushed count is passed along so that the
        // limits see it.
        if (data().checkLimits(nodeCount) || result != NodeOutcome::kOpen) break;
        result = branch();
        if (result != NodeOutcome::kBranched) break;
    }
    return result;
}

HgSearch::NodeOutcome HgSearch::dive() {
    clearStrongBranchResults();
    return diveFromCurrentNode();
}

// Each round is one dive followed by one backtrack. It stops early if a dive ends with its node
// still open, as when a limit is reached, or if no node is left to return to.
void HgSearch::solveDepthFirst(std::int64_t maxBacktracks) {
    for (std::int64_t i = 0; i < maxBacktracks; ++i) {
        clearStrongBranchResults();
        if (diveFromCurrentNode() == NodeOutcome::kOpen) break;
        if (!backtrack(true)) break;
    }
}

// ---- neighbourhoods of the large-neighbourhood heuristics ----

void HgSearch::setRINSNeighbourhood(const std::vector<double>& solution, const std::vector<double>& relaxation) {
    const HgLp& model = *mipsolver.model;
    const double tol = data().feasibilityTolerance;
    for (int col = 0; col < model.num_col_; ++col) {
        const std::size_t c = static_cast<std::size_t>(col);
        if (model.integrality_[c] != HgVarType::kInteger) continue;
        if (localDomain.colLower[col] == localDomain.colUpper[col]) continue;
        // Fixes the columns on which solution and relaxation agree. A rounded value of 3 is fixed
        // if the relaxation lies within the tolerance of 3, while 2.6 leaves the column free.
        const double target = std::floor(solution[c] + 0.5);
        if (!(std::fabs(relaxation[c] - target) < tol)) continue;
        // Clamping to the opposite bound keeps the domain from crossing: target 5 with upper bound
        // 4 fixes the column at 4.
        if (localDomain.colLower[col] < target)
            localDomain.changeBound(HgBoundType::kLower, col, std::min(localDomain.colUpper[col], target),
                                    HgDomain::Reason::unspecified());
        if (localDomain.colUpper[col] > target)
            localDomain.changeBound(HgBoundType::kUpper, col, std::max(localDomain.colLower[col], target),
                                    HgDomain::Reason::unspecified());
    }
}

void HgSearch::setRENSNeighbourhood(const std::vector<double>& lpSolution) {
    const HgLp& model = *mipsolver.model;
    const double tol = data().feasibilityTolerance;
    for (int col = 0; col < model.num_col_; ++col) {
        const std::size_t c = static_cast<std::size_t>(col);
        if (model.integrality_[c] != HgVarType::kInteger) continue;
        if (localDomain.colLower[col] == localDomain.colUpper[col]) continue;
        const double x = lpSolution[c];
        // Narrows the column to the integers around the LP value: 2.4 gives [2, 3]. The tolerance
        // makes nearly integral values fix the column: with 1e-6, 2.9999999 gives 3 for both
        // bounds.
        const double down = std::floor(x + tol);
        if (localDomain.colLower[col] < down) {
            localDomain.changeBound(HgBoundType::kLower, col, std::min(localDomain.colUpper[col], down),
                                    HgDomain::Reason::unspecified());
            if (localDomain.infeasible) break;
        }
        const double up = std::ceil(x - tol);
        if (localDomain.colUpper[col] > up) {
            localDomain.changeBound(HgBoundType::kUpper, col, std::max(localDomain.colLower[col], up),
                                    HgDomain::Reason::unspecified());
            if (localDomain.infeasible) break;
        }
    }
}

// ---- accessors and statistics ----

double HgSearch::checkSol(const std::vector<double>& x, bool& integerFeasible) const {
    const HgLp& model = *mipsolver.model;
    const double tol = data().feasibilityTolerance;
    HgCDouble objective = 0.0;
    integerFeasible = true;
    for (std::size_t c = 0; c < static_cast<std::size_t>(model.num_col_); ++c) {
        // Summed over all columns even after integrality has failed, because the objective is
        // returned in either case.
        objective += model.col_cost_[c] * x[c];
        if (integerFeasible && model.integrality_[c] == HgVarType::kInteger && std::fabs(x[c] - std::round(x[c])) > tol)
            integerFeasible = false;
    }
    // Integral within the tolerance is not enough when a row breaks at the
    // integers themselves.
    if (integerFeasible) {
        std::vector<int> breaking;
        data().integerColumnsBreakingRows(x, breaking);
        integerFeasible = breaking.empty();
    }
    return static_cast<double>(objective);
}

double HgSearch::getCutoffBound() const { return data().cutoffBound; }
// Adds the counts not yet flushed, so the result is the same before and after flushStatistics.
std::int64_t HgSearch::getTotalLpIterations() const { return data().totalLpIterations + lpIterations; }
std::int64_t HgSearch::getHeuristicLpIterations() const { return data().heuristicLpIterations; }
std::int64_t HgSearch::getStrongBranchingLpIterations() const {
    return data().strongBranchLpIterations + strongBranchLpIterations;
}
double HgSearch::getFeasTol() const { return data().feasibilityTolerance; }
double HgSearch::getEpsilon() const { return data().zeroTolerance; }
const std::vector<double>& HgSearch::getRootLpSol() const { return data().rootLpSolution; }
const std::vector<int>& HgSearch::getIntegralCols() const { return data().integralCols; }
HgNodeQueue& HgSearch::getNodeQueue() const { return data().nodeQueue; }
const HgSymmetries& HgSearch::getSymmetries() const { return data().symmetries; }
// Null for the first node on the stack, even if that node lies deep in the whole tree.
const HgSearch::NodeData* HgSearch::getParentNodeData() const {
    return nodeStack.size() < 2 ? nullptr : &nodeStack[nodeStack.size() - 2];
}

// Each counter is set to 0 right after it is added, so repeated calls, such as one per node in a
// dive, count nothing twice.
void HgSearch::flushStatistics() {
    HgMipSolverData& mipdata = data();
    mipdata.numNodes += nodeCount;
    nodeCount = 0;
    mipdata.prunedTreeWeight += treeWeight;
    treeWeight = 0.0;
    mipdata.totalLpIterations += lpIterations;
    lpIterations = 0;
    mipdata.strongBranchLpIterations += strongBranchLpIterations;
    strongBranchLpIterations = 0;
}

}  // namespace linh
