// The MIP solve itself: presolve, setup, the start heuristics, the root
// node and the branch-and-bound loop with its plunges and node selection.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "solvers/linh/mip/driver/HgKnownPoint.h"
#include "solvers/linh/mip/driver/HgMipSolver.h"
#include "solvers/linh/mip/driver/HgMipSolverData.h"
#include "solvers/linh/mip/search/HgSearch.h"
#include "solvers/linh/mip/cuts/HgSeparation.h"
#include "solvers/linh/util/HgIO.h"

namespace linh {

namespace {

// The LP iteration limit of one dive.
int diveIterationLimit(const HgMipSolverData& data) {
    // Takes the larger of the relaxation's own average and the solve-wide one, so a low value in
    // either of them does not shrink the limit.
    const double average = std::max(data.lpRelaxation.getAvgSolveIters(), data.averageLpIterations);
    // The limit is the largest of three terms, so it never falls below 10000 iterations. With an
    // average of 1500 and 8000 first root iterations the terms are 10000, 15000 and 12000, which
    // gives 15000.
    const int64_t limit =
        std::max<int64_t>({10000, static_cast<int64_t>(10 * average), (3 * data.firstRootLpIterations) / 2});
    // The terms are computed in 64 bits and capped here, because the result is returned as an int
    // for the solver option.
    return static_cast<int>(std::min<int64_t>(limit, std::numeric_limits<int>::max()));
}

}  // namespace

// Runs init() and presolve on fresh data without any search. The three getters below read mipData
// without a check, so this method or run() has to come first.
void HgMipSolver::runMipPresolve(int presolveReductionLimit) {
    mipData = std::make_unique<HgMipSolverData>(*this);
    mipData->init();
    mipData->runMipPresolve(presolveReductionLimit);
}

// The reference points into the data held by mipData. Another call of run() or runMipPresolve()
// replaces that data, so the reference must not be kept across such a call.
const HgLp& HgMipSolver::getPresolvedModel() const { return mipData->presolvedModel; }

HgPresolveStatus HgMipSolver::getPresolveStatus() const { return mipData->presolveStatus; }

// Returns by value, so the caller's stack outlives the solver, unlike the reference from
// getPresolvedModel().
presolve::HgPostsolveStack HgMipSolver::getPostsolveStack() const { return mipData->postsolveStack; }

// Every phase reports its end through modelStatus, which starts as kNotset; any other value means
// that the result is decided. Leaving the restart loop by break leads to the cleanupSolve() at the
// bottom, while the return after runSearch() relies on a cleanup done further down.
void HgMipSolver::run() {
    modelStatus = HgModelStatus::kNotset;
    hgLogDev(options->log_options, HgLogType::kDetailed, "Mip solver run  : <%zu> call (global restart)\n",
             static_cast<std::size_t>(runCallCount));
    ++runCallCount;
    // A sub-MIP switches its clocks off; the top-level solve binds the analysis to its own timer
    // before setup() is called.
    if (submip) {
        analysis.analyseMipTime = false;
        analysis.analyseLpSolveTime = false;
    } else {
        analysis.timer = &timer;
        analysis.subSolverCallTime = &subSolverCallTime;
        analysis.setup(*origModel, *options);
    }
    // The caller may have started the run clock already, and its time then counts towards the time
    // limit.
    if (!timer.running(HgTimer::kRunClock)) timer.start(HgTimer::kRunClock);

    // The pointer stays null for a sub-MIP and for an empty option. Mode "w" truncates an existing
    // file, so each top-level run starts it anew.
    improvingSolutionFile = nullptr;
    if (!submip && !options->mip_improving_solution_file.empty())
        improvingSolutionFile = std::fopen(options->mip_improving_solution_file.c_str(), "w");

    mipData = std::make_unique<HgMipSolverData>(*this);
    HgMipSolverData& data = *mipData;
    analysis.mipTimerStart(kMipClockPresolve);
    analysis.mipTimerStart(kMipClockInit);
    data.init();
    analysis.mipTimerStop(kMipClockInit);
    analysis.mipTimerStart(kMipClockRunPresolve);
    // A faulted known point skips presolve altogether; the error status then takes the early exit
    // below like any status that presolve sets.
    if (data.knownPoint != nullptr && data.knownPoint->faulted())
        modelStatus = HgModelStatus::kSolveError;
    else
        data.runMipPresolve(options->presolve_reduction_limit);
    analysis.mipTimerStop(kMipClockRunPresolve);
    analysis.mipTimerStop(kMipClockPresolve);

    // The clock is compared only when presolve left no status, so a result it has already proved
    // is not replaced by a time limit.
    if (modelStatus == HgModelStatus::kNotset && options->time_limit < kHgInf &&
        timer.read(HgTimer::kRunClock) >= options->time_limit)
        modelStatus = HgModelStatus::kTimeLimit;
    if (modelStatus != HgModelStatus::kNotset) {
        hgLogUser(options->log_options, HgLogType::kInfo, "Presolve: %s\n",
                  utilModelStatusToString(modelStatus).c_str());
        // When presolve alone proves optimality there is no search to supply bounds or a point.
        // Both bounds are set to 0 and the point handed over is an empty vector, before the
        // solution is reported.
        if (modelStatus == HgModelStatus::kOptimal) {
            data.lowerBound = 0;
            data.upperBound = 0;
            data.transformNewIntegerFeasibleSolution(std::vector<double>(), true);
            data.saveReportMipSolution(-kHgInf);
        }
        cleanupSolve();
        return;
    }

    analysis.mipTimerStart(kMipClockSolve);
    analysis.mipTimerStart(kMipClockRunSetup);
    data.runSetup();
    analysis.mipTimerStop(kMipClockRunSetup);

    // One pass covers the heuristics, the root node and the tree search; a further pass starts
    // only after performRestart().
    for (int64_t restarts = 0;; ++restarts) {
        if (restarts > 0)
            hgLogUser(options->log_options, HgLogType::kInfo, "MIP solver run  : local restarts = %zd\n",
                      static_cast<std::ptrdiff_t>(restarts));
        // runSetup() or performRestart() comes just before this test, so a status set by either
        // one ends the loop before a heuristic runs.
        if (modelStatus != HgModelStatus::kNotset) break;
        if (data.checkLimits()) break;
        if (!submip) data.queryExternalSolution(solutionObjective, ExternalMipSolutionQueryOrigin::kAfterSetup);

        analysis.mipTimerStart(kMipClockTrivialHeuristics);
        const HgModelStatus trivial = data.trivialHeuristics();
        analysis.mipTimerStop(kMipClockTrivialHeuristics);
        // The verdict of the heuristic is taken only while modelStatus is still open, so that a
        // status set in the meantime is kept.
        if (trivial == HgModelStatus::kInfeasible && modelStatus == HgModelStatus::kNotset) {
            modelStatus = HgModelStatus::kInfeasible;
            break;
        }
        if (data.checkLimits()) break;
        if (options->mip_heuristic_run_ls_mip) lsMIP();
        if (data.checkLimits()) break;
        if (options->mip_heuristic_run_feasibility_jump) {
            feasibilityJump();
            if (modelStatus == HgModelStatus::kInfeasible) return;
        }
        if (data.checkLimits()) break;
        chooseLmFj();
        if (data.checkLimits()) break;
        if (options->mip_heuristic_run_feasibility_jump) {
            analysis.mipTimerStart(kMipClockFeasibilityJump);
            const HgModelStatus jump = data.feasibilityJump();
            analysis.mipTimerStop(kMipClockFeasibilityJump);
            if (jump == HgModelStatus::kInfeasible && modelStatus == HgModelStatus::kNotset) {
                modelStatus = HgModelStatus::kInfeasible;
                break;
            }
        }

        analysis.mipTimerStart(kMipClockEvaluateRootNode);
        data.evaluateRootNode();
        analysis.mipTimerStop(kMipClockEvaluateRootNode);
        // The root evaluation reports an early end through terminationStatus, which has to be
        // copied because callers read modelStatus.
        if (terminationStatus != HgModelStatus::kNotset) {
            modelStatus = terminationStatus;
            break;
        }
        analysis.mipTimerStart(kMipClockPerformAging0);
        // Five rounds of aging are applied to the cut pool between the root node and the search.
        for (int k = 0; k < 5; ++k) data.cutPool.performAging();
        analysis.mipTimerStop(kMipClockPerformAging0);
        // An empty queue after the root means there is nothing to branch on. It also guards
        // runSearch(), which pops a node at once.
        if (data.nodeQueue.activeNodeCount() == 0 || data.checkLimits()) break;

        // False means that the search is over and cleaned up, so returning here avoids a second
        // cleanupSolve().
        if (!runSearch()) return;
        // runSearch returns true only when the tree asks for a restart.
        hgLogDev(options->log_options, HgLogType::kInfo, "Restarting search from the root node\n");
        data.performRestart();
    }
    cleanupSolve();
}

namespace {

// The branch-and-bound loop after the root: plunges from the installed node,
// the global bookkeeping between plunges, the restart test and the choice of
// the next node from the queue.
class NodeLoop {
public:
    // The starting counts and bounds become the reference values of restartTest(). As nextCheck
    // starts at the current node count, the first test is due right after the first plunge.
    NodeLoop(HgMipSolver& solver, HgSearch& nodeSearch, HgSeparation& nodeSeparation)
        : mip(solver),
          data(*solver.mipData),
          options(*solver.options),
          search(nodeSearch),
          separation(nodeSeparation),
          nextCheck(data.numNodes),
          nodesLastCheck(data.numNodes),
          cutoffLastCheck(data.cutoffBound),
          lowerBoundLastCheck(data.lowerBound) {}

    // kSolved also covers a reached limit: it tells runSearch() to clean up. kStopped means that
    // plunge() has done so already, and kRestart leaves the data in place for the next pass.
    enum class End { kSolved, kStopped, kRestart };

    // Each pass begins with a node installed: plunge from it, move the open nodes to the queue,
    // propagate globally, then install the next one. When selectNode() leaves no node installed,
    // the loop condition ends the search.
    End run() {
        while (search.hasNode()) {
            if (!mip.submip)
                data.queryExternalSolution(mip.solutionObjective, ExternalMipSolutionQueryOrigin::kBeforeDive);
            data.conflictPool.performAging();
            // Set anew for each pass, because the averages behind the limit change as more LPs are
            // solved.
            data.lpRelaxation.getLpSolver().setOptionValue("simplex_iteration_limit", diveIterationLimit(data));
            if (!plunge()) return End::kStopped;
            // Infinity is neutral in the minimum below, so this value matters only if
            // openNodesToQueue() sets it to the bound of something left out of the queue.
            double leftLowerBound = kHgInf;
            if (!search.openNodesToQueue(data.nodeQueue, leftLowerBound)) limitReached = true;
            search.flushStatistics();
            if (limitReached) {
                // The bound must hold for all that is still open. With 12 in the queue, 10.5 left
                // over and an upper bound of 15, it becomes 10.5.
                data.updateLowerBound(std::min({data.nodeQueue.getBestLowerBound(), leftLowerBound, data.upperBound}));
                data.printDisplayLine();
                return End::kSolved;
            }
            if (!propagateGlobal()) {
                data.printDisplayLine();
                return End::kSolved;
            }
            data.updateLowerBound(std::min(data.nodeQueue.getBestLowerBound(), data.upperBound));
            data.printDisplayLine();
            if (data.nodeQueue.activeNodeCount() == 0) return End::kSolved;
            // Has to run before the next node is installed, since it resets the local domain of
            // the search.
            applyGlobalChanges();
            // restartTest() changes its own counters, so it is called only when due, and never in
            // a sub-MIP.
            if (!mip.submip && data.numNodes >= nextCheck && restartTest()) return End::kRestart;
            selectNode();
            if (limitReached) return End::kSolved;
        }
        return End::kSolved;
    }

private:
    // Heuristics at the installed node, then dives and backtracks of at most
    // 100 nodes; false when another instance stopped the solve.
    bool plunge() {
        const int64_t plungeStart = data.numNodes;
        if (data.moreHeuristicsAllowed()) {
            // The node is evaluated first because the heuristics below work from the LP solution.
            // On kSuboptimal the plunge ends without a failure, and run() moves the open nodes to
            // the queue.
            if (search.evaluateNode() == HgSearch::NodeOutcome::kSuboptimal) return true;
            if (search.currentNodePruned()) {
                ++data.numLeaves;
                search.flushStatistics();
            } else {
                const std::vector<double>& lpValues = data.lpRelaxation.getSolution().col_value;
                if (data.incumbent.empty()) data.primalHeuristics.randomizedRounding(lpValues);
                // The incumbent is tested again because the rounding may just have found one. RENS
                // is for the case without an incumbent, RINS for the case with one.
                if (data.incumbent.empty()) {
                    if (options.mip_heuristic_run_rens) data.primalHeuristics.RENS(lpValues);
                } else if (options.mip_heuristic_run_rins) {
                    data.primalHeuristics.RINS(lpValues);
                }
                data.primalHeuristics.flushStatistics();
            }
            if (data.terminatorTerminated()) {
                mip.cleanupSolve();
                return false;
            }
        }
        for (;;) {
            if (data.domain.infeasible) break;
            if (!search.currentNodePruned()) {
                if (search.dive() == HgSearch::NodeOutcome::kSuboptimal) break;
                ++data.numLeaves;
                search.flushStatistics();
            }
            if (data.checkLimits()) {
                limitReached = true;
                break;
            }
            // A plunge that began at node count 250 ends once the count reaches 350; the test
            // comes after a dive, so a long dive can overshoot.
            if (static_cast<int>(data.numNodes) - static_cast<int>(plungeStart) >= 100) break;
            if (!search.backtrackPlunge(data.nodeQueue)) break;
            if (data.conflictPool.getNumConflicts() > options.mip_pool_soft_limit) data.conflictPool.performAging();
            search.flushStatistics();
            data.printDisplayLine();
        }
        return true;
    }

    // Propagates the global domain, prunes the queue by it and closes the
    // tree when the domain became infeasible; false then.
    bool propagateGlobal() {
        data.domain.propagate();
        // prunedTreeWeight is the share of the tree already dealt with; the weight of the pruned
        // nodes is added to it, and a closed tree has weight 1.0.
        data.prunedTreeWeight += data.nodeQueue.pruneInfeasibleNodes(data.domain, data.feasibilityTolerance);
        if (!data.domain.infeasible) return true;
        data.nodeQueue.clear();
        data.prunedTreeWeight = 1.0;
        data.updateLowerBound(data.upperBound);
        return false;
    }

    // Global bound changes reach the clique table, the variable bounds and
    // the search's local domain.
    void applyGlobalChanges() {
        // The early return relies on clearChangedCols() below, which in turn must come after the
        // loop that hands each changed column to cleanupVarbounds().
        if (data.domain.changedCols.empty()) return;
        hgLogDev(options.log_options, HgLogType::kInfo, "added %d global bound changes\n",
                 static_cast<int>(data.domain.changedCols.size()));
        data.cliqueTable.cleanupFixed(data.domain);
        for (const int col : data.domain.changedCols) data.implications.cleanupVarbounds(col);
        data.domain.setDomainChangeStack(std::vector<HgDomainChange>());
        search.resetLocalDomain();
        data.domain.clearChangedCols();
        data.removeFixedIndices();
    }

    // The tree-size estimate: true when the tree grows so large that the
    // solve should restart from the root.
    bool restartTest() {
        // With 20 percent of the integers inactive the base is 0.8 and the ratio 0.64. A smaller
        // ratio lowers both the tree size that counts as huge and the number of huge verdicts
        // needed.
        const double ratioBase = 1.0 - data.percentageInactiveIntegers() / 100.0;
        const double ratio = ratioBase * ratioBase;
        HgCDouble remaining = 1.0;
        remaining -= data.prunedTreeWeight;
        HgCDouble progress = data.prunedTreeWeight;
        progress -= treeweightLastCheck;
        // Extrapolates from the nodes spent per tree weight since the last reference. With 1000
        // nodes before it, 500 since, 0.9 of the weight remaining and 0.01 gained, the estimate is
        // 1000 + 500 * 0.9 / 0.01 = 46000. The tolerance keeps the divisor above zero when no
        // weight was gained.
        const double nodeEstimate = static_cast<double>(nodesLastCheck - data.numNodesBeforeRun) +
                                    static_cast<double>(data.numNodes - nodesLastCheck) *
                                        static_cast<double>(remaining) /
                                        std::max(data.zeroTolerance, static_cast<double>(progress));
        // Old gap over new gap: a gap that shrank from 10 to 8 gives 1.25. Without a cutoff there
        // is no gap to compare, and 1.0 stands for no progress.
        const double gapReduction =
            data.cutoffBound == kHgInf ? 1.0
                                       : (cutoffLastCheck - lowerBoundLastCheck) / (data.cutoffBound - data.lowerBound);
        if (gapReduction < 1.0 + 0.05 / ratio &&
            nodeEstimate >= ratio * 20 * static_cast<double>(data.numNodes - data.numNodesBeforeRun)) {
            // The reference values are kept on a huge verdict, so the next test, 100 nodes later,
            // looks at a longer stretch of the search.
            nextCheck = data.numNodes + 100;
            ++hugeTreeCount;
        } else {
            // Good progress breaks the series and moves the reference. nextCheck is not advanced,
            // so the test is due again after the next plunge.
            hugeTreeCount = 0;
            treeweightLastCheck = data.prunedTreeWeight;
            nodesLastCheck = data.numNodes;
            cutoffLastCheck = data.cutoffBound;
            lowerBoundLastCheck = data.lowerBound;
        }
        // A restart presolves the model with the cuts of the relaxation as
        // rows, which presolve takes back to the cut pool: without presolve
        // they would stay rows of the model, and cuts derived from them
        // later remove integer points (as the root's restart rule says).
        if (!options.mip_allow_restart || options.presolve == "false") return false;
        const int treeRestarts = data.numRestarts - data.numRootRestarts;
        // At ratio 0.64 with 5000 leaves in this run, 0.64 * 15 = 9.6 rounds to 10 verdicts. One
        // earlier tree restart multiplies by 1.5, giving 14.4 and so 14, which makes repeated
        // restarts harder.
        const double minHuge =
            std::round(ratio * static_cast<double>(10 + (data.numLeaves - data.numLeavesBeforeRun) / 1000) *
                       std::pow(1.5, treeRestarts));
        return static_cast<double>(hugeTreeCount) >= minHuge;
    }

    // Installs the next node: best estimate, with a best-bound node every 10
    // leaves; evaluates it, closes it when pruned and tries the next, else
    // separates there and stores a basis for the dive.
    void selectNode() {
        while (data.nodeQueue.activeNodeCount() > 0) {
            if (queueLeaves - lastBestBoundLeaf >= 10) {
                search.installNode(data.nodeQueue.popBestBoundNode());
                lastBestBoundLeaf = queueLeaves;
            } else {
                // Both values describe the best-bound node and must be read before popBestNode()
                // changes the queue.
                const int bestStackSize = data.nodeQueue.getBestBoundDomchgStackSize();
                const double bestLowerBound = data.nodeQueue.getBestLowerBound();
                HgNodeQueue::OpenNode node = data.nodeQueue.popBestNode();
                // The node chosen by estimate matches the best-bound node in bound and stack size,
                // so it counts as one and the next forced best-bound pick is put off.
                if (node.lowerBound == bestLowerBound && static_cast<int>(node.boundChanges.size()) == bestStackSize)
                    lastBestBoundLeaf = queueLeaves;
                search.installNode(std::move(node));
            }
            ++queueLeaves;
            if (search.getCurrentEstimate() >= data.cutoffBound) {
                // Counts nodes in a row whose estimate is no better than the cutoff; one better
                // node sets the count back to 0. The option value 2147483647 switches the limit
                // off.
                ++stallNodes;
                if (options.mip_max_stall_nodes != 2147483647 && stallNodes >= options.mip_max_stall_nodes) {
                    mip.modelStatus = HgModelStatus::kSolutionLimit;
                    limitReached = true;
                    return;
                }
            } else {
                stallNodes = 0;
            }
            if (search.evaluateNode() == HgSearch::NodeOutcome::kSuboptimal) search.currentNodeToQueue(data.nodeQueue);
            if (search.currentNodePruned()) {
                // The node was closed without a dive, so node and leaf are counted here rather
                // than in plunge().
                search.backtrack(true);
                ++data.numNodes;
                ++data.numLeaves;
                search.flushStatistics();
                if (!propagateGlobal()) return;
                if (data.checkLimits()) {
                    limitReached = true;
                    return;
                }
                data.updateLowerBound(std::min(data.nodeQueue.getBestLowerBound(), data.upperBound));
                data.printDisplayLine();
                applyGlobalChanges();
                continue;
            }
            if (options.mip_allow_cut_separation_at_nodes)
                separation.separate(search.getLocalDomain());
            else
                data.cutPool.performAging();
            // This is the global domain, so its infeasibility closes the whole tree and not just
            // the node at hand.
            if (data.domain.infeasible) {
                search.cutoffNode();
                // The tree is closed: whatever the path held is dropped all the same.
                double leftLowerBound = kHgInf;
                search.openNodesToQueue(data.nodeQueue, leftLowerBound);
                // Must follow openNodesToQueue(), which may have put nodes into the queue again.
                data.nodeQueue.clear();
                data.prunedTreeWeight = 1.0;
                data.updateLowerBound(data.upperBound);
                return;
            }
            storeDiveBasis();
            return;
        }
    }

    // The basis the dive starts from: the LP's, else the first root basis
    // with the cut rows basic.
    void storeDiveBasis() {
        HgLpRelaxation& relaxation = data.lpRelaxation;
        if (relaxation.getStatus() != HgLpRelaxation::Status::kNotSet &&
            relaxation.getStatus() != HgLpRelaxation::Status::kError)
            relaxation.storeBasis();
        const std::shared_ptr<const HgBasis> basis = relaxation.getStoredBasis();
        // The stored basis may not fit the current rows of the LP; only a consistent one is kept
        // for the dive.
        if (basis && isBasisConsistent(relaxation.getLpSolver().getLp(), *basis)) return;
        // Works on a copy, because the first root basis has to serve later fallbacks unchanged.
        // With 100 root rows and 130 rows now, the 30 added ones become basic.
        auto fromRoot = std::make_shared<HgBasis>(data.firstRootBasis);
        fromRoot->row_status.resize(static_cast<std::size_t>(relaxation.numRows()), HgBasisStatus::kBasic);
        relaxation.setStoredBasis(std::move(fromRoot));
    }

    // The loop owns none of these objects; runSearch() keeps them alive for as long as the loop
    // exists.
    HgMipSolver& mip;
    HgMipSolverData& data;
    const HgOptions& options;
    HgSearch& search;
    HgSeparation& separation;
    int64_t nextCheck;
    int64_t nodesLastCheck;
    HgCDouble treeweightLastCheck = 0.0;
    double cutoffLastCheck;
    double lowerBoundLastCheck;
    int64_t hugeTreeCount = 0;
    int64_t queueLeaves = 0;
    int64_t lastBestBoundLeaf = 0;
    int64_t stallNodes = 0;
    // Once set it is not cleared; run() turns it into kSolved, so that the normal cleanup follows.
    bool limitReached = false;
};

}  // namespace

bool HgMipSolver::runSearch() {
    HgMipSolverData& data = *mipData;
    HgSearch search(*this, data.pseudocost);
    search.setLpRelaxation(&data.lpRelaxation);
    HgSeparation separation(*this);
    separation.setLpRelaxation(&data.lpRelaxation);

    data.updateLowerBound(data.nodeQueue.getBestLowerBound());
    data.printDisplayLine();
    // The queue must not be empty here, which run() has checked. NodeLoop expects a node to be
    // installed before its first pass.
    search.installNode(data.nodeQueue.popBestBoundNode());
    analysis.mipTimerStart(kMipClockSearch);
    NodeLoop loop(*this, search, separation);
    const NodeLoop::End end = loop.run();
    analysis.mipTimerStop(kMipClockSearch);
    // No cleanup on a restart: the solve goes on with the same data in performRestart().
    if (end == NodeLoop::End::kRestart) return true;
    // A solve stopped by another instance is cleaned up already.
    if (end == NodeLoop::End::kSolved) cleanupSolve();
    return false;
}

}  // namespace linh
