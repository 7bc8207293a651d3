#pragma once
// HgMipSolver: one branch-and-cut solve of a mixed-integer model. The facade
// creates one per MIP solve (through the MIP entry it declares), the sub-MIP
// heuristics create nested ones. `run` presolves, sets up the solver data,
// evaluates the root node, searches the tree and ends with the solving report;
// afterwards the caller reads the status, the solution, the bounds and the
// counters below.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "solvers/linh/facade/HgSubSolverCallTime.h"
#include "solvers/linh/lp/HgBasis.h"
#include "solvers/linh/lp/HgCallback.h"
#include "solvers/linh/lp/HgLp.h"
#include "solvers/linh/lp/HgLpUtils.h"
#include "solvers/linh/lp/HgModelStatus.h"
#include "solvers/linh/lp/HgSolution.h"
#include "solvers/linh/mip/driver/HgMipAnalysis.h"
#include "solvers/linh/presolve/HgPostsolveStack.h"
#include "solvers/linh/util/HgCDouble.h"
#include "solvers/linh/util/HgOptions.h"
#include "solvers/linh/util/HgTimer.h"

namespace linh {

class HgMipEntry;
class HgMipSolverData;
class HgCliqueTable;
class HgImplications;
class HgPseudocostInitialization;

// One slot per solver instance that shares a termination record. Each
// instance writes only its own slot and reads all of them; every access is
// one atomic load or store.
using HgTerminationSlot = std::atomic<HgModelStatus>;
using HgTerminationRecord = std::vector<HgTerminationSlot>;

// The link of a solver to the termination record of concurrent instances.
class HgTerminator {
public:
    int numInstances = 0;
    int myInstance = -1;
    HgTerminationSlot* record = nullptr;

    void clear();
    void initialise(int num_instances, int my_instance, HgTerminationSlot* termination_record);
    // Marks this instance as stopped by another one.
    void terminate();
    // The first set slot in index order, or not set.
    HgModelStatus terminationStatus() const;
    int concurrency() const { return numInstances; }
    void report(const HgLogOptions& log_options) const;
};

class HgMipSolver {
public:
    // An objective or bound (offset included, in the model's own sense) in the user's units, as the log prints it.
    double userObjective(double value) const { return callback != nullptr ? callback->userObjective(value) : value; }

    HgCallback* callback;
    const HgOptions* options;
    const HgLp* model;
    const HgLp* origModel;
    HgModelStatus modelStatus;
    std::vector<double> solution;
    double solutionObjective;
    double boundViolation;
    double integralityViolation;
    double rowViolation;
    double dualBound;
    double primalBound;
    double gap;
    int64_t nodeCount;
    int64_t totalLpIterations;
    double primalDualIntegral;
    FILE* improvingSolutionFile;
    std::vector<HgObjectiveSolution> savedObjectiveAndSolution;
    bool submip;
    int submipLevel;
    int maxSubmipLevel;
    const HgBasis* rootBasis;
    const HgPseudocostInitialization* pscostInit;
    const HgCliqueTable* cliqueTableInit;
    const HgImplications* implicationsInit;
    std::unique_ptr<HgMipSolverData> mipData;
    HgMipAnalysis analysis;
    std::string solverName;
    uint64_t runCallCount;
    int64_t feasibilityJumpCount;
    int64_t lsMipCount;
    HgModelStatus terminationStatus;
    HgTerminator terminator;
    HgTimer timer;
    HgSubSolverCallTime subSolverCallTime;

    HgMipSolver(HgCallback& callback, const HgOptions& options, const HgLp& lp, const HgSolution& solution,
                bool submip = false, int submipLevel = 0);
    ~HgMipSolver();
    HgMipSolver(const HgMipSolver&) = delete;
    HgMipSolver& operator=(const HgMipSolver&) = delete;

    void setSolverName(const std::string& name) { solverName = name; }

    // The whole solve.
    void run();
    // Presolve only: afterwards the presolved model, status and stack are read.
    void runMipPresolve(int presolveReductionLimit);
    const HgLp& getPresolvedModel() const;
    HgPresolveStatus getPresolveStatus() const;
    presolve::HgPostsolveStack getPostsolveStack() const;

    // Whether x is feasible within mip_feasibility_tolerance in lp, its rows
    // judged by the row rule (its integer columns at their integers), with
    // the violations and the objective (offset included).
    bool solutionFeasible(const HgLp* lp, const std::vector<double>& x, double& boundViolation, double& rowViolation,
                          double& integralityViolation, HgCDouble& objective) const;
    // Ends a solve: final bounds, status and the solving report.
    void cleanupSolve();
    // Hands the LP relaxation's cut rows to the user's cut-pool callback.
    void callbackGetCutPool() const;

    void initialiseTerminator(int numInstances = 0, int myInstance = -1, HgTerminationSlot* record = nullptr);
    void initialiseTerminator(const HgMipSolver& parent);
    static HgTerminationRecord initialiseTerminatorRecord(int n);

    // The driver-level local-search runs (feasibility jump, LS-MIP) and the
    // choice between their points.
    void feasibilityJump();
    void lsMIP();
    void chooseLmFj();

    // Text of the gap for the report, at most 127 characters.
    static std::string getGapString(double gap, double primalBound, const HgOptions* options);
    void clockOff(HgMipAnalysis& mipAnalysis) const {}

private:
    // The branch-and-bound loop after the root; true when the tree asks for
    // a restart, false when the solve has been cleaned up.
    bool runSearch();
};

// The MIP solver as the facade's MIP entry: the entry a linh_solver that
// solves MIPs is built with (it holds no state and lives as long as the
// program).
const HgMipEntry& mipSolverEntry();

}  // namespace linh
