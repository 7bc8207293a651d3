#pragma once
// HgMipSolverData: the whole state of one branch-and-cut solve. The solver
// owns one per run; the domain, the pools, the clique table, the LP
// relaxation, the search, the heuristics and the separators reach the shared
// state through it. Objective values held here are in the presolved model's
// internal space: a minimisation without the objective offset.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/events/timer.h"
#include "solvers/linh/lp/HgBasis.h"
#include "solvers/linh/lp/HgLp.h"
#include "solvers/linh/lp/HgLpUtils.h"
#include "solvers/linh/lp/HgModelStatus.h"
#include "solvers/linh/mip/clique/HgCliqueTable.h"
#include "solvers/linh/mip/pools/HgConflictPool.h"
#include "solvers/linh/mip/pools/HgCutPool.h"
#include "solvers/linh/mip/domain/HgDomain.h"
#include "solvers/linh/mip/implications/HgImplications.h"
#include "solvers/linh/mip/lprelax/HgLpRelaxation.h"
#include "solvers/linh/mip/driver/HgMipSolver.h"
#include "solvers/linh/mip/search/HgNodeQueue.h"
#include "solvers/linh/mip/domain/HgObjectiveFunction.h"
#include "solvers/linh/mip/heuristics/HgPrimalHeuristics.h"
#include "solvers/linh/mip/search/HgPseudocost.h"
#include "solvers/linh/mip/pools/HgRedcostFixing.h"
#include "solvers/linh/mip/symmetry/HgSymmetry.h"
#include "solvers/linh/presolve/HgPostsolveStack.h"
#include "solvers/linh/util/HgCDouble.h"
#include "solvers/linh/util/HgParallel.h"

namespace linh {

class HgKnownPoint;
class HgSeparation;

// The method that produced a candidate point; the display line shows its
// letter. kSolutionSourceNone marks a periodic line, kSolutionSourceCleanup
// the final line of a solve.
enum HgMipSolutionSource : int {
    kSolutionSourceNone = -1,
    kSolutionSourceBranching = 0,
    kSolutionSourceCentralRounding = 1,
    kSolutionSourceFeasibilityPump = 2,
    kSolutionSourceHeuristic = 3,
    kSolutionSourceShifting = 4,
    kSolutionSourceFeasibilityJump = 5,
    kSolutionSourceSubMip = 6,
    kSolutionSourceEmptyMip = 7,
    kSolutionSourceRandomizedRounding = 8,
    kSolutionSourceLocalMip = 9,
    kSolutionSourceSolveLp = 10,
    kSolutionSourceEvaluateNode = 11,
    kSolutionSourceUnbounded = 12,
    kSolutionSourceUserSolution = 13,
    kSolutionSourceLinhSolution = 14,
    kSolutionSourceZiRound = 15,
    kSolutionSourceTrivialL = 16,
    kSolutionSourceTrivialP = 17,
    kSolutionSourceTrivialU = 18,
    kSolutionSourceTrivialZ = 19,
    kSolutionSourceCleanup = 20,
    kSolutionSourceCount = 21,
};

// Where a user-solution query happens: before the trivial heuristics, before
// each round of the node loop, and at the query points of the root node.
enum class ExternalMipSolutionQueryOrigin : int {
    kAfterSetup = 0,
    kBeforeDive = 1,
    kEvaluateRootNode0 = 2,
    kEvaluateRootNode1 = 3,
    kEvaluateRootNode2 = 4,
    kEvaluateRootNode3 = 5,
    kEvaluateRootNode4 = 6,
};

// The running integral over time of the relative gap.
struct HgPrimaDualIntegral {
    double value;
    double prevLowerBound;
    double prevUpperBound;
    double prevGap;
    double prevTime;
    void initialise();
};

// A point of the original model in the columns of the presolved model: the
// stack's linear transformations and column merges applied forwards, then
// the kept columns picked out. A point of the wrong length gives zeros.
std::vector<double> reducedPrimalSolution(presolve::HgPostsolveStack& stack, const std::vector<double>& originalPoint);

// Square root of a double-double: one Newton step from the double root.
HgCDouble sqrt(const HgCDouble& x);

class HgMipSolverData {
public:
    // What the symmetry-detection task works on during a root evaluation.
    struct SymmetryDetectionData {
        HgSymmetryDetection symDetection;
        HgSymmetries symmetries;
        double detectionTime = 0.0;
    };

    HgMipSolver& mipSolver;
    HgCutPool cutPool;
    HgConflictPool conflictPool;
    HgDomain domain;
    HgLpRelaxation lpRelaxation;
    HgPseudocost pseudocost;
    HgCliqueTable cliqueTable;
    HgImplications implications;
    HgPrimalHeuristics primalHeuristics;
    HgRedcostFixing redcostFixing;
    HgObjectiveFunction objectiveFunction;
    presolve::HgPostsolveStack postsolveStack;
    HgPresolveStatus presolveStatus;
    HgLp presolvedModel;
    // The first integer column of the solver's model with no integer value
    // within its bounds (-1: none), found when the model's integer bounds are
    // rounded inward on entry: the MIP is then infeasible.
    int integerColumnWithoutValue = -1;
    // The rows of an equation of the solver's model over integer (and fixed)
    // columns, or of a combination of its equations that cancels their
    // continuous columns, whose side no integer point meets (empty: none),
    // found on entry with the column above: the MIP is then infeasible.
    std::vector<int> equationRowsWithoutIntegerPoint;
    bool cliquesExtracted;
    bool rowMatrixBuilt;
    bool inMipPresolve;
    bool analyticCenterComputed;
    HgModelStatus analyticCenterStatus;
    bool symmetryDetectionEnabled;
    int numRestarts;
    int numRootRestarts;
    int numCliqueEntriesAfterPresolve;
    int numCliqueEntriesAfterFirstPresolve;
    std::vector<int> rowStart;
    std::vector<int> rowIndex;
    std::vector<double> rowValue;
    std::vector<double> maxAbsRowCoef;
    std::vector<uint8_t> rowIntegral;
    std::vector<int> upLocks;
    std::vector<int> downLocks;
    std::vector<int> integerCols;
    std::vector<int> impliedIntegerCols;
    std::vector<int> integralCols;
    std::vector<int> continuousCols;
    HgSymmetries symmetries;
    std::shared_ptr<const StabilizerOrbits> globalOrbits;
    double feasibilityTolerance;
    double zeroTolerance;
    double heuristicEffort;
    int64_t displayFrequency;
    std::vector<double> analyticCenter;
    std::vector<double> firstLpSolution;
    std::vector<double> rootLpSolution;
    double firstLpObjective;
    HgBasis firstRootBasis;
    double rootLpObjective;
    int numIntegerCols;
    int treeSizeLog2;
    HgCDouble prunedTreeWeight;
    double averageLpIterations;
    double displayTime;
    double lastDisplayTime;
    int64_t firstRootLpIterations;
    int64_t numNodes;
    int64_t numLeaves;
    int64_t numLeavesBeforeRun;
    int64_t numNodesBeforeRun;
    int64_t totalRepairLps;
    int64_t totalRepairLpsFeasible;
    int64_t totalRepairLpIterations;
    int64_t totalLpIterations;
    int64_t heuristicLpIterations;
    int64_t separationLpIterations;
    int64_t strongBranchLpIterations;
    int64_t totalLpIterationsBeforeRun;
    int64_t heuristicLpIterationsBeforeRun;
    int64_t separationLpIterationsBeforeRun;
    int64_t strongBranchLpIterationsBeforeRun;
    int64_t numDisplayLines;
    int numImprovingSolutions;
    double lowerBound;
    double upperBound;
    double cutoffBound;
    double optimalityBound;
    std::vector<double> incumbent;
    // Raised by every gap computation, also by the const ones.
    mutable double gapReference;
    HgNodeQueue nodeQueue;
    HgPrimaDualIntegral primalDualIntegral;
    std::vector<double> feasibilityJumpSolution;
    double feasibilityJumpObjective;
    std::vector<double> lsMipSolution;
    double lsMipObjective;
    // The known-point check (see HgKnownPoint.h); null unless the option
    // mip_known_point_file names a point, and always null in a sub-MIP.
    std::unique_ptr<HgKnownPoint> knownPoint;
    // The process's stop signal (the dispatcher's "global_timer": Ctrl-C or
    // the command's own limit), found when the data is made; null without one.
    std::shared_ptr<zb::events::timer> globalTimer;

    explicit HgMipSolverData(HgMipSolver& solver);
    ~HgMipSolverData();
    HgMipSolverData(const HgMipSolverData&) = delete;
    HgMipSolverData& operator=(const HgMipSolverData&) = delete;

    // ---- setup ----
    // Prepares a fresh solve; called once before the first presolve.
    void init();
    // Reads the known point the options name and checks it against the model.
    void setupKnownPoint();
    // Presolves the solver's model, recording the reductions.
    void runMipPresolve(int presolveReductionLimit);
    // Says which integer column left the MIP without a point.
    void reportIntegerColumnWithoutValue() const;
    void reportIntegerEquationWithoutPoint() const;
    // Builds every derived structure for the presolved model.
    void runSetup();
    // Rebuilds the row-wise copy, pseudocosts, row maxima and the domain.
    void setupDomainPropagation();
    void checkObjIntegrality();
    void updateLowerBound(double newLowerBound);
    const std::vector<double>& getSolution() const { return incumbent; }

    // The row-wise copy of the model matrix and the rows' largest |coefficient|.
    void buildRowMatrix();
    void computeMaxAbsRowCoef();
    // Steps of runSetup.
    void takeStartSolution();
    void computeLocksAndRowData();
    bool classifyColumns(int& numBinary, int& numDomainFixed);

    // ---- restarts and solution transformation ----
    void performRestart();
    double percentageInactiveIntegers() const;
    void removeFixedIndices();
    void basisTransfer();
    // Postsolves a point of the presolved model, repairs, reports and stores
    // it; its objective in the presolved space, +infinity when infeasible.
    double transformNewIntegerFeasibleSolution(const std::vector<double>& reducedPoint, bool possiblyStore = true);
    // The point's integer columns at their integers (within their bounds)
    // and the columns `model` fixes keep their values and move their terms
    // to the row sides; an LP over the other columns alone, in the scale of
    // what is left, completes the point. False (the point untouched) when a
    // row left without a column breaks or that LP has no feasible point.
    bool repairAtIntegers(const HgLp& model, std::vector<double>& point);

    // ---- display, solution sources and the primal-dual integral ----
    std::string solutionSourceToString(int solutionSource, bool code = true) const;
    void printSolutionSourceKey() const;
    void printDisplayLine(int solutionSource = kSolutionSourceNone);
    void updatePrimalDualIntegral(double fromLowerBound, double toLowerBound, double fromUpperBound,
                                  double toUpperBound, bool checkLowerBound = true, bool checkUpperBound = true);
    void saveReportMipSolution(double newUpperLimit);

    // ---- limits, termination and callbacks ----
    int terminatorConcurrency() const;
    int terminatorMyInstance() const;
    void terminatorTerminate() const;
    bool terminatorTerminated() const;
    void terminatorReport() const;
    // True when the solve must stop; the model status is then set.
    bool checkLimits(int64_t nodeOffset = 0) const;
    void setCallbackDataOut(double objectiveValue) const;
    bool interruptFromCallbackWithData(int callbackType, double objectiveValue, const char* message) const;
    void queryExternalSolution(double objectiveValue, ExternalMipSolutionQueryOrigin origin);

    // ---- root node (mip-search) ----
    // The tasks the root runs beside its LP (symmetry detection, the
    // analytic centre); inline when the thread has no task executor.
    class RootTasks {
    public:
        RootTasks();
        RootTasks(const RootTasks&) = delete;
        RootTasks& operator=(const RootTasks&) = delete;
        template <typename F>
        void spawn(F&& f) {
            if (group)
                group->spawn(std::forward<F>(f));
            else
                f();
        }
        // Runs or waits for the newest task of the group.
        void syncNewest();
        // Cancels what has not started and waits for the rest.
        void cancelAndWait();

    private:
        std::optional<linhg::parallel::TaskGroup> group;
    };

    // Processes the root: LP, separation rounds, root heuristics, and queues
    // the root node unless it closed the solve.
    void evaluateRootNode();
    // Propagates the global domain and re-solves the root LP until nothing
    // changes; kInfeasible when the root is closed.
    HgLpRelaxation::Status evaluateRootLp();
    // One separation round; true when the root became infeasible.
    bool rootSeparationRound(HgSeparation& separation, int& nCuts, HgLpRelaxation::Status& lpStatus);
    // With an integral objective the root proves the LP bound rounded up to
    // the objective's next value, and only the cutoff closes it: true when
    // the bound, rising at the rate of its last rounds (`recentGain` over
    // `window` rounds) for the `roundsLeft` rounds still allowed, would pass
    // neither the next objective value above `lpBound` nor the cutoff.
    // False without an integral objective, a positive window or a positive
    // gain (a bound that does not rise is the stall rule's case).
    bool separationCannotLiftBound(double lpBound, double recentGain, int window, int roundsLeft) const;
    void startAnalyticCenterComputation(RootTasks& tasks);
    void finishAnalyticCenterComputation(RootTasks& tasks);
    void startSymmetryDetection(RootTasks& tasks, std::unique_ptr<SymmetryDetectionData>& symData);
    void finishSymmetryDetection(RootTasks& tasks, std::unique_ptr<SymmetryDetectionData>& symData);
    // ---- end of root node ----

    // ---- incumbents and objective limits ----
    bool trySolution(const std::vector<double>& point, int solutionSource = kSolutionSourceNone);
    bool addIncumbent(const std::vector<double>& point, double objective, int solutionSource,
                      bool printDisplayLine = true, bool isUserSolution = false);
    bool checkSolution(const std::vector<double>& point) const;
    // The point within the bounds and integral on its integer columns, both
    // within the feasibility tolerance (the rows not judged).
    bool withinBoundsAndIntegral(const std::vector<double>& point) const;
    // A candidate of the search whose rows break once its integer columns
    // are at their integers, repaired on the model searched
    // (repairAtIntegers): true with the repaired point and its objective
    // when that point passes checkSolution. Only a candidate that may
    // improve the incumbent and whose rows hold in the scale of all their
    // terms (broken by a big settled term, not by its rest) gets the LP.
    bool repairCandidate(std::vector<double>& point, double& objective);
    // (row, side, violation): side +1 for a violated upper side, -1 lower.
    std::vector<std::tuple<int, int, double>> getInfeasibleRows(const std::vector<double>& point) const;
    bool solutionRowFeasible(const std::vector<double>& point) const;
    // How far a model row's activity at a point lies beyond its sides (above
    // the upper side when positive, below the lower one when negative), and
    // whether that breaks the row: more than the feasibility tolerance times
    // the row's size, the largest of the side, the largest term |a_ij x_j|
    // and 1, or the largest coefficient when that is below 1 (a row of terms
    // of 1e10 keeps a round-off of its decimals far above an absolute
    // tolerance; a row of coefficients of 1e-7 is judged in its own scale).
    // `size` is the sum of the row's |a_ij x_j|, settled terms included.
    struct RowExcess {
        double excess;
        bool broken;
        double size;
    };
    RowExcess rowExcess(std::size_t row, const std::vector<double>& point) const;
    // The point with every integer column at its nearest integer, in
    // `rounded`; false (and `rounded` untouched) when it already is.
    bool roundIntegerColumns(const std::vector<double>& point, std::vector<double>& rounded) const;
    // The integer columns of the model rows that break once the point's
    // integer columns are rounded (z = 5.9e-9 beside x = 5.9 in
    // x - 1e9 z <= 0) whose value that rounding moves: they are not
    // integral, however close they lie to an integer.
    void integerColumnsBreakingRows(const std::vector<double>& point, std::vector<int>& cols) const;
    double computeNewUpperLimit(double upperBound, double absGap, double relGap) const;
    double limitsToGap(double lowerBound, double upperBound, double& lowerOut, double& upperOut) const;
    void limitsToBounds(double& dualBound, double& primalBound, double& gap) const;
    bool moreHeuristicsAllowed() const;

    // ---- start heuristics ----
    HgModelStatus trivialHeuristics();
    // The data-level feasibility-jump run; infeasible when it proves so.
    HgModelStatus feasibilityJump();
};

}  // namespace linh
