#pragma once
// HgSearch: the depth-first branch-and-bound engine of one MIP solve. It
// keeps a local copy of the global domain and a stack of node records along
// the path from a sub-root to the node being worked on; it evaluates nodes
// (propagation, symmetry, LP, pruning, pseudocost observations, incumbents),
// branches by reliability pseudocosts with strong branching, dives, plunges
// and hands open nodes to the node queue. All values are in the presolved
// model's internal minimisation space. One search is used by one thread.

#include <cstdint>
#include <memory>
#include <vector>

#include "solvers/linh/lp/HgBasis.h"
#include "solvers/linh/mip/domain/HgDomain.h"
#include "solvers/linh/mip/lprelax/HgLpRelaxation.h"
#include "solvers/linh/mip/search/HgNodeQueue.h"
#include "solvers/linh/mip/symmetry/HgSymmetry.h"
#include "solvers/linh/util/HgCDouble.h"
#include "solvers/linh/util/HgHashTable.h"
#include "solvers/linh/util/HgOptions.h"
#include "solvers/linh/util/HgRandom.h"

namespace linh {

class HgMipSolver;
class HgMipSolverData;
class HgPseudocost;

class HgSearch {
public:
    enum class NodeOutcome : std::int32_t {
        kPrunedByBound = 0,
        kDomainInfeasible = 1,
        kLpInfeasible = 2,
        kBranched = 3,
        kSuboptimal = 4,
        kOpen = 5,
    };

    // Which child of a branching is explored first.
    enum class ChildSelectionRule : std::int32_t {
        kUp = 0,
        kDown = 1,
        kRootSol = 2,  // inference averages weighted by a reference LP point
        kObj = 3,      // by the sign of the objective coefficient
        kRandom = 4,
        kBestCost = 5,             // smaller reliability-weighted pseudocost estimate
        kWorstCost = 6,            // larger pseudocost estimate
        kDisjunction = 7,          // balance of the open queue nodes on the column
        kHybridInferenceCost = 8,  // inferences per weighted pseudocost estimate
    };

    struct NodeData {
        double lowerBound;
        double estimate;
        double branchingPoint;
        double lpObjective;
        double otherChildLowerBound;
        std::shared_ptr<const HgBasis> nodeBasis;
        std::shared_ptr<const StabilizerOrbits> stabilizerOrbits;
        HgDomainChange branchingDecision;
        int domainChangeStackPosition;
        std::uint8_t skipDepthCount;
        std::uint8_t openSubtrees;

        NodeData(double parentLb = -kHgInf, double parentEstimate = -kHgInf,
                 std::shared_ptr<const HgBasis> parentBasis = nullptr,
                 std::shared_ptr<const StabilizerOrbits> parentOrbits = nullptr);
    };

    HgSearch(HgMipSolver& mipsolver, HgPseudocost& pseudocost);
    ~HgSearch();
    HgSearch(const HgSearch&) = delete;
    HgSearch& operator=(const HgSearch&) = delete;

    void setLpRelaxation(HgLpRelaxation* lpRelaxation) { lp = lpRelaxation; }
    HgLpRelaxation* getLpRelaxation() const { return lp; }

    // Node set-up.
    void installNode(HgNodeQueue::OpenNode&& node);
    void createNewNode();
    void cutoffNode();
    void resetLocalDomain();
    void setMinReliable(int minReliable);
    void setInHeuristic(bool value) { inHeuristic = value; }
    void setChildSelectionRule(ChildSelectionRule rule) { childSelectionRule = rule; }

    // Node work.
    NodeOutcome evaluateNode();
    NodeOutcome branch();
    NodeOutcome dive();
    void solveDepthFirst(std::int64_t maxBacktracks = 1);
    void branchUpwards(int col, double newLb, double branchPoint);
    void branchDownwards(int col, double newUb, double branchPoint);
    void addBoundExceedingConflict();
    void addInfeasibleConflict();
    int selectBranchingCandidate(std::int64_t maxSbIterations, double& downNodeLb, double& upNodeLb);

    // Leaving nodes.
    bool backtrack(bool recoverBasis = true);
    bool backtrackPlunge(HgNodeQueue& nodeQueue);
    bool backtrackUntilDepth(int targetDepth);
    void currentNodeToQueue(HgNodeQueue& nodeQueue);
    // Hands the open nodes of the path to the queue. Each costs a propagation and a copy of the path's changes,
    // so a deep path takes long: the limits are polled on the way, and once one is reached the rest of the path
    // is dropped instead. False then, with leftLowerBound the lowest lower bound of the nodes dropped.
    bool openNodesToQueue(HgNodeQueue& nodeQueue, double& leftLowerBound);
    void flushStatistics();

    // Neighbourhoods of the large-neighbourhood heuristics.
    void setRINSNeighbourhood(const std::vector<double>& solution, const std::vector<double>& relaxation);
    void setRENSNeighbourhood(const std::vector<double>& lpSolution);

    double checkSol(const std::vector<double>& x, bool& integerFeasible) const;
    bool orbitsValidInChildNode(const HgDomainChange& branchChg) const;

    double getCutoffBound() const;
    std::int64_t getLocalNodes() const { return nodeCount; }
    std::int64_t getLocalLpIterations() const { return lpIterations; }
    std::int64_t getTotalLpIterations() const;
    std::int64_t getHeuristicLpIterations() const;
    std::int64_t getStrongBranchingLpIterations() const;
    double getFeasTol() const;
    double getEpsilon() const;
    const std::vector<double>& getRootLpSol() const;
    const std::vector<int>& getIntegralCols() const;
    const HgDomain& getDomain() const { return localDomain; }
    HgDomain& getLocalDomain() { return localDomain; }
    HgNodeQueue& getNodeQueue() const;
    const HgSymmetries& getSymmetries() const;
    const NodeData* getParentNodeData() const;
    bool hasNode() const { return !nodeStack.empty(); }
    // The current node has no open child left (closed or fully branched).
    bool currentNodePruned() const { return nodeStack.back().openSubtrees == 0; }
    int getCurrentDepth() const { return depthOffset + static_cast<int>(nodeStack.size()); }
    double getCurrentLowerBound() const { return nodeStack.back().lowerBound; }
    double getCurrentEstimate() const { return nodeStack.back().estimate; }
    const std::vector<NodeData>& getNodeStack() const { return nodeStack; }
    double getTreeWeight() const { return static_cast<double>(treeWeight); }

private:
    struct CandidateScores;

    HgMipSolverData& data() const;
    bool isModelBinary(int col) const;
    bool isModelInteger(int col) const;
    static double nodeWeight(int depth);

    // Node evaluation and branching.
    void closeNode(NodeData& node);
    NodeOutcome closeInfeasibleNode(NodeData& node);
    void recordCutoffObservation();
    void pushChild(double lowerBound, bool passOrbits, int stackPosition);
    void createChild(double lowerBound);
    // Stores the decision in the current node and pushes its child.
    void branchWith(const HgDomainChange& decision, double branchPoint);
    bool chooseUpwards(int col, double value, const NodeData& node, ChildSelectionRule rule);
    bool branchOnUnfixedColumn();
    NodeOutcome evaluateWithFixedIntegers();
    void learnConflictFromProof(double rhs);
    void clearStrongBranchResults();
    NodeOutcome diveFromCurrentNode();

    // Strong branching of one direction of candidate k; true when the search
    // has branched already.
    bool strongBranch(int k, bool upward, CandidateScores& scores, HgLpRelaxation::Playground& playground);
    // Tentatively moves the bound of a column the child LP solution already
    // satisfies; false when the move is infeasible or contradicts x.
    bool impliedChildConsistent(const HgDomainChange& change, const std::vector<double>& x);
    void recordImpliedMeasurements(int col, double gain, const std::vector<double>& x, CandidateScores& scores);
    void branchOtherDirection(int col, bool upMeasured, double value);

    // Leaving nodes.
    void restoreChangedCols(int length);
    bool flipCurrentNode(bool& passOrbits, int& stackPosition);
    void popNode();
    bool reviveCurrentNode();
    bool backtrackImpl(bool recoverBasis, HgNodeQueue* nodeQueue);
    void handNodeToQueue(HgNodeQueue& nodeQueue);

    HgMipSolver& mipsolver;
    HgLpRelaxation* lp;
    HgDomain localDomain;
    HgPseudocost& pseudocost;
    HgRandom random;
    std::int64_t nodeCount;
    std::int64_t lpIterations;
    std::int64_t strongBranchLpIterations;
    HgCDouble treeWeight;
    std::vector<int> proofIndices;
    std::vector<double> proofValues;
    int depthOffset;
    bool inHeuristic;
    bool countTreeWeight;
    ChildSelectionRule childSelectionRule;
    std::vector<double> subrootSolution;
    std::vector<NodeData> nodeStack;
    StabilizerOrbitWorkspace orbitWorkspace;
    HgHashTable<int, int> strongBranchResults;
};

}  // namespace linh
