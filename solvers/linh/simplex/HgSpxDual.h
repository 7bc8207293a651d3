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
// Strategies 2 and 3 run the serial iteration.

#include <string>

#include "solvers/linh/simplex/HgSpxDualRHS.h"
#include "solvers/linh/simplex/HgSpxDualRow.h"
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
    bool isBadBasisChange();
    void updateFtranBFRT();
    void updateFtran();
    void updateFtranDSE(HgVectorBase<double>* vector);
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

private:
    void startClock(int clock);
    void stopClock(int clock);
    // Objective bound and rebuild reasons that end a phase.
    void failOnExcessiveValues(const char* phase_not_solved);
};

}  // namespace linh
