#pragma once
// PrimalSimplexK: LINH's primal simplex. It works on a simplex kernel, which
// owns every lasting piece of state; one object is made per solve, `solve`
// is called once and the object is destroyed.
//
// The method is a bound-shifting primal simplex with a composite phase 1
// (minimising the sum of the basic variables' infeasibilities), Devex,
// Dantzig or steepest-edge pricing, and a two-pass ratio test. In phase 2 a
// basic value that would leave its bounds moves the bound instead; the
// shifts and any starting perturbation are removed at the end, and what
// infeasibility remains is cleaned up by the dual simplex.

#include <utility>
#include <vector>

#include "solvers/linh/util/HgRandom.h"
#include "solvers/linh/util/HgSet.h"
#include "solvers/linh/util/HgStatus.h"
#include "solvers/linh/util/HgVectorBase.h"

namespace linh {

class SimplexDataK;
class HgSimplexAnalysis;

// Solve phases of the primal simplex.
enum PrimalSolvePhase : int {
    kPrimalPhaseError = -3,
    kPrimalPhaseExit = -2,
    kPrimalPhaseUnknown = -1,
    kPrimalPhaseOptimal = 0,
    kPrimalPhase1 = 1,
    kPrimalPhase2 = 2,
    kPrimalPhaseOptimalCleanup = 4,
    kPrimalPhaseTabooBasis = 5,
};

// Primal edge weight modes.
enum PrimalEdgeWeightMode : int {
    kPrimalEdgeWeightDantzig = 0,
    kPrimalEdgeWeightDevex = 1,
    kPrimalEdgeWeightSteepestEdge = 2,
};

class PrimalSimplexK {
public:
    explicit PrimalSimplexK(SimplexDataK& kernel);
    // Runs the primal simplex on the kernel's LP from its current basis;
    // `force_phase2` starts in phase 2 whatever the primal infeasibilities.
    HgStatus solve(bool force_phase2 = false);

private:
    void initialiseInstance();
    void initialiseSolve();
    void solvePhase1();
    void solvePhase2();
    void rebuild();
    void cleanup();
    void reportRebuild(int reason);
    void getNonbasicFreeColumnSet();
    void getBasicPrimalInfeasibility();
    void phase1ComputeDual();
    void savePrimalRay();
    int debugPrimalSimplex(const char* message, bool initialise = false);
    // True when the phase has settled: fresh data, no flip since and no
    // refactorisation needed.
    bool phaseSettled();
    // Rebuilds and iterates until the phase settles or becomes
    // `other_phase`; false when the phase routine must return at once
    // (backtracking, error, bailout or a taboo basis). `stage` is the
    // solve-stage marker written after each rebuild, when not negative.
    bool rebuildAndIterate(int other_phase, int stage);
    HgStatus dualCleanup();

    // Iteration.
    void iterate();
    bool useVariableIn();
    void phase1ChooseRow();
    void chooseRow();
    void considerBoundSwap();
    void assessPivot();
    void updateVerify();
    void update();
    void adjustPerturbedEquationOut();
    void phase1UpdatePrimal();
    void basicFeasibilityChangeUpdateDual();
    void basicFeasibilityChangeBtran();
    void basicFeasibilityChangePrice();
    void considerInfeasibleValueIn();
    void updateDual();
    void removeNonbasicFreeColumn();
    void iterationAnalysis();
    void iterationAnalysisData();
    double pivotTolerance() const;
    // -1, +1 or 0 by the side on which `value` violates [lower, upper] by
    // more than the primal tolerance; the phase 1 cost of a basic variable.
    int infeasibilitySide(double value, double lower, double upper) const;
    double phase1Cost(int side, int random_index) const;

    // Pricing and edge weights.
    void chuzc();
    void chooseColumn(bool hyper_sparse);
    void initialiseDevexFramework();
    void computePrimalSteepestEdgeWeights();
    double exactSteepestEdgeWeight(int variable, HgVectorBase<double>& column);
    void updateDevex();
    void updatePrimalSteepestEdgeWeights();
    void updateBtranPSE(HgVectorBase<double>& column);
    void updateDualSteepestEdgeWeights();
    void updateFtranDSE(HgVectorBase<double>& column);
    int debugPrimalSteepestEdgeWeights(int level);
    bool correctPrimal(bool initialise);
    void phase2UpdatePrimal(bool initialise);
    // Shifts the violated bound (side -1 lower, +1 upper) of the basic
    // variable of `row` and records the shift; returns it.
    double shiftBasicBound(std::size_t row, int side);
    void shiftBound(bool lower, int variable, double value, double random_value, double& bound, double& shift);

    SimplexDataK& kernel;
    HgSimplexAnalysis* analysis = nullptr;
    int num_col = 0;
    int num_row = 0;
    int num_tot = 0;
    int solve_phase = 0;
    int edge_weight_mode = kPrimalEdgeWeightDevex;
    double primal_feasibility_tolerance = 0;
    double dual_feasibility_tolerance = 0;
    int rebuild_reason = 0;
    int variable_in = 0;
    int move_in = 0;
    int row_out = 0;
    int variable_out = 0;
    int move_out = 0;
    double theta_dual = 0;
    double theta_primal = 0;
    double value_in = 0;
    double alpha_col = 0;
    double alpha_row = 0;
    double numerical_trouble = 0;
    int num_flip_since_rebuild = 0;
    std::vector<std::pair<double, int>> relaxed_break_points;
    std::vector<std::pair<double, int>> tight_break_points;
    std::vector<double> edge_weight;
    int num_devex_iterations = 0;
    int num_bad_devex_weight = 0;
    std::vector<int> devex_reference;
    int num_free_col = 0;
    HgSet nonbasic_free_col_set;
    HgVectorBase<double> row_ep;
    HgVectorBase<double> row_ap;
    HgVectorBase<double> col_aq;
    HgVectorBase<double> col_feasibility_change;
    HgVectorBase<double> row_feasibility_change;
    HgVectorBase<double> col_steepest_edge;
    HgRandom random;
    double max_primal_correction_reported = 0;
    double max_pse_relative_error_reported = 0;
};

}  // namespace linh
