#pragma once
// HgSpxDual: LINH's dual simplex solver. The kernel builds one on itself for
// each dual solve, calls solve() once and destroys it; all lasting simplex
// state (basis, factor, work arrays, edge weights, perturbations, clean-up
// levels) stays in the kernel.
//
// A solve runs dual phase 1 (on the kernel's artificial box bounds) until
// the basis is dual feasible, then phase 2 until no basic variable is
// primal infeasible. Each phase rebuilds (factor, duals, primals, the
// infeasibility list) and iterates: leaving row by dual steepest edge or
// Devex pricing, BTRAN, PRICE, entering column by the bound-flipping ratio
// test, FTRANs and updates. Costs are perturbed unless the start is near
// optimal; perturbations and shifts are removed at the end, and a primal
// simplex cleans up any dual infeasibility that this leaves.
//
// Strategy 2 (sliced pricing) prices the pivotal row by column slices in
// parallel and overlaps the extra FTRANs with the column choice; strategy 3
// (multiple pricing) chooses several rows per major iteration, pivots them
// one by one on their rows only and defers the FTRANs, primal, weight and
// factor updates to one major update. Both run their tasks on the calling
// thread's task executor: every task writes its own vectors or row ranges and
// every task group is joined before the iteration goes on. Where the tasks do
// not pay on the workers (a small LP, short iterations, a busy machine) the
// serial iteration runs instead: same optimum, less work.

#include <string>
#include <vector>

#include "solvers/linh/la/HgSparseMatrix.h"

#include "solvers/linh/simplex/HgSpxDualRHS.h"
#include "solvers/linh/simplex/HgSpxDualRow.h"
#include "solvers/linh/simplex/HgSpxDualTasks.h"
#include "solvers/linh/util/HgDebug.h"
#include "solvers/linh/util/HgStatus.h"
#include "solvers/linh/util/HgVectorBase.h"

namespace linh {

class SimplexDataK;
class HgLp;

// Phases of a dual solve.
enum HgDualSolvePhase : int {
    kSolvePhaseError = -3,
    kSolvePhaseExit = -2,
    kSolvePhaseUnknown = -1,
    kSolvePhaseOptimal = 0,
    kSolvePhase1 = 1,
    kSolvePhase2 = 2,
    kSolvePhasePrimalInfeasibleCleanup = 4,
    kSolvePhaseTabooBasis = 5,
};

// Rebuild reason of the dual only: an updated primal value became excessive.
inline constexpr int kRebuildReasonExcessivePrimalValue = 11;

// Most column slices (sliced pricing) and candidate rows (multiple pricing)
// of one iteration.
inline constexpr int kHgSlicedLimit = 8;

class HgSpxDual {
public:
    explicit HgSpxDual(SimplexDataK& kernel_);

    // Solves the kernel's LP from its current basis; force_phase2 starts in
    // phase 2 (the primal clean-up asks for it).
    HgStatus solve(bool force_phase2 = false);

    // Driver steps.
    void initialiseInstance();
    void initialiseSolve();
    void interpretDualEdgeWeightStrategy(int strategy);
    bool dualInfoOk(const HgLp& lp) const;
    void possiblyUseLiDualSteepestEdge();
    // The rebuild and iteration loops of a phase; false when the phase
    // must end at once (backtracking, an error or a taboo basis).
    bool rebuildAndIterate();
    void solvePhase1();
    void solvePhase2();
    void rebuild();
    void reportRebuild(int reason);
    void cleanup();
    void assessPhase1Optimality();
    void assessPhase1OptimalityUnperturbed();
    void exitPhase1ResetDuals();
    void reportOnPossibleLpDualInfeasibility();
    void assessPossiblyDualUnbounded();
    bool proofOfPrimalInfeasibility();
    void saveDualRay();
    HgDebugStatus debugDualSimplex(const std::string& message, bool initialise = false);
    // Phase 4: the primal simplex removes the dual infeasibilities left by
    // the clean-up; false when it failed and solve must return status.
    bool primalCleanup(HgStatus& status);

    // One iteration and its steps.
    void iterate();
    void chooseRow();
    void chooseColumn(HgVectorBase<double>* row_ep_);
    void improveChooseColumnRow(HgVectorBase<double>* row_ep_);
    // Takes the ratio test's choice (variable_in, alpha_row, theta_dual) and
    // the Devex weight of the row, summed over the first num_slice_rows
    // slice rows as well; rebuild reason 9 when there is none.
    void takeChosenColumn(int num_slice_rows);
    bool isBadBasisChange();
    void updateFtranBFRT();
    void updateFtran();
    void updateFtranDSE(HgVectorBase<double>* vector);
    // The DSE FTRAN without the rebuild test (a task may not read
    // rebuild_reason while the column choice can set it).
    void ftranDSE(HgVectorBase<double>* vector);
    void updateVerify();
    void updateDual();
    void updatePrimal(HgVectorBase<double>* dse_vector);
    void updatePivots();
    void shiftCost(int variable, double amount);
    void shiftBack(int variable);
    void initialiseDevexFramework();
    bool newDevexFramework(double updated_edge_weight) const;
    bool acceptDualSteepestEdgeWeight(double updated_edge_weight);
    void iterationAnalysis();
    void iterationAnalysisData();

    // One iteration under strategy 2 or 3: the strategy's own while its
    // tasks run on the workers, else the serial one.
    void iterateParallelStrategy();

    // Sliced pricing: set-up, partition, one iteration and the sliced
    // column choice.
    void initialiseInstanceParallel(SimplexDataK& kernel_);
    void initSlice(int initial_num_slice);
    void iterateTasks();
    void chooseColumnSlice(HgVectorBase<double>* row_ep_);

    // Multiple pricing: one minor iteration (and the major update when due).
    void iterateMulti();
    void majorChooseRow();
    void majorChooseRowBtran();
    void minorChooseRow();
    void minorUpdate();
    void minorUpdateDual();
    void minorUpdatePrimal();
    void minorUpdatePivots();
    void minorUpdateRows();
    void minorInitialiseDevexFramework();
    void majorUpdate();
    void majorUpdateFtranPrepare();
    void majorUpdateFtranParallel();
    void majorUpdateFtranFinal();
    void majorRollback();
    void majorUpdatePrimal();
    void majorUpdateFactor();
    bool checkNonUnitWeightError(const std::string& message) const;

    // Dual infeasibilities and the objective bound.
    void computeDualInfeasibilitiesWithFixedVariableFlips();
    void correctDualInfeasibilities(int& free_infeasibility_count);
    bool bailoutOnDualObjective();
    bool reachedExactObjectiveBound();
    double computeExactDualObjectiveValue(HgVectorBase<double>& row_duals, HgVectorBase<double>& column_products);

    int algorithm = 2;
    int num_devex_iterations = 0;
    bool new_devex_framework = false;
    bool minor_new_devex_framework = false;
    SimplexDataK& kernel;

    int solver_num_row = 0;
    int solver_num_col = 0;
    int solver_num_tot = 0;
    double inverse_num_row = 0;

    int edge_weight_mode = 2;
    bool force_phase2 = false;
    int solve_phase = kSolvePhaseUnknown;
    int rebuild_reason = 0;

    HgVectorBase<double> row_ep;
    HgVectorBase<double> row_ap;
    HgVectorBase<double> col_aq;
    HgVectorBase<double> col_BFRT;
    HgVectorBase<double> col_DSE;

    HgSpxDualViews views;
    HgSpxDualRow dualRow;
    int dual_infeasibility_count = 0;
    HgSpxDualRHS dualRHS;

    int row_out = -1;
    int variable_out = -1;
    int move_out = 0;
    int variable_in = -1;
    double delta_primal = 0;
    double theta_dual = 0;
    double theta_primal = 0;
    double alpha_col = 0;
    double alpha_row = 0;
    double numerical_trouble = 0;
    double computed_edge_weight = 0;

    // Whether the parallel variants run, with their tasks on the workers.
    SpxParallelGate parallel_gate;
    // The running iteration's tasks go to the workers.
    bool tasks_on_workers = false;

    // Column slices of sliced pricing.
    int slice_num = 0;
    bool slice_price = false;
    std::vector<int> slice_start;
    std::vector<HgSparseMatrix> slice_a_matrix;
    std::vector<HgSparseMatrix> slice_ar_matrix;
    std::vector<HgVectorBase<double>> slice_row_ap;
    std::vector<HgSpxDualRow> slice_dual_row;

    // One candidate row of multiple pricing.
    struct MChoice {
        int row_out = -1;
        double value = 0;
        double lower = 0;
        double upper = 0;
        double infeasibility = 0;
        double edgeWeight = 0;
        double infeasibilityLimit = 0;
        HgVectorBase<double> row_ep;
        HgVectorBase<double> col_aq;
        HgVectorBase<double> col_BFRT;
    };
    // One finished minor iteration of multiple pricing.
    struct MPivot {
        int8_t enteringMove = 0;
        double leavingShift = 0;
        std::vector<int> flips;
        int row_out = -1;
        int variable_out = -1;
        int variable_in = -1;
        double alpha_row = 0;
        double theta_primal = 0;
        double leavingBound = 0;
        double enteringValue = 0;
        double edgeWeight = 0;
        HgVectorBase<double>* row_ep = nullptr;
        HgVectorBase<double>* col_aq = nullptr;
        HgVectorBase<double>* col_BFRT = nullptr;
    };
    int multi_num = 0;
    int multi_nChosen = 0;
    int multi_current = -1;
    int multi_nFinish = 0;
    int multi_iteration = 0;
    int multi_choose_again = 1;
    // Minor iterations have pivoted since the last major update.
    bool multi_major_pending = false;
    MChoice multi_candidate[kHgSlicedLimit];
    MPivot multi_pivot[kHgSlicedLimit];

private:
    void startClock(int clock);
    void stopClock(int clock);
    // Objective bound and rebuild reasons that end a phase.
    void failOnExcessiveValues(const char* phase_not_solved);
};

}  // namespace linh
