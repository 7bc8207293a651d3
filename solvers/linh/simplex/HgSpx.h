#pragma once
// SimplexDataK: LINH's simplex kernel. It owns one LP in simplex form with
// its basis, the work arrays of the current iterate, the NLA layer that
// holds the basis factor, the dual edge weights and every record that
// survives between two simplex solves. The dual (HgSpxDual) and primal
// (PrimalSimplexK) solvers are built on a kernel for one solve and work
// directly on its members.
//
// Variables: v < num_col is structural column v; num_col + i is the logical
// of row i, with the unit column of row i and bounds [-row_upper,
// -row_lower]. Costs in workCost_ carry the objective sense, so the simplex
// always minimises.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/events/timer.h"
#include "solvers/linh/la/HgFactor.h"
#include "solvers/linh/la/HgSparseMatrix.h"
#include "solvers/linh/lp/HgBasis.h"
#include "solvers/linh/lp/HgCallback.h"
#include "solvers/linh/lp/HgLp.h"
#include "solvers/linh/lp/HgLpSolverObject.h"
#include "solvers/linh/lp/HgModelStatus.h"
#include "solvers/linh/lp/HgSolution.h"
#include "solvers/linh/simplex/HgSimplexAnalysis.h"
#include "solvers/linh/simplex/HgSimplexNla.h"
#include "solvers/linh/util/HgDebug.h"
#include "solvers/linh/util/HgHashTable.h"
#include "solvers/linh/util/HgIndexCollection.h"
#include "solvers/linh/util/HgOptions.h"
#include "solvers/linh/util/HgRandom.h"
#include "solvers/linh/util/HgSet.h"
#include "solvers/linh/util/HgStatus.h"
#include "solvers/linh/util/HgTimer.h"
#include "solvers/linh/util/HgVectorBase.h"

namespace linh {

class HgLpSolverObject;

// Which simplex solver: 1 primal, 2 dual.
enum SimplexAlgorithm : int { kSimplexAlgorithmPrimal = 1, kSimplexAlgorithmDual = 2 };

// Values of the simplex_strategy option and of info_.simplex_strategy.
enum SimplexStrategy : int {
    kSimplexStrategyChoose = 0,
    kSimplexStrategyDualPlain = 1,
    kSimplexStrategyDualTasks = 2,  // SIP
    kSimplexStrategyDualMulti = 3,  // PAMI
    kSimplexStrategyPrimal = 4,
};

// How the parallel dual strategies run. kMeasured (the default): their own
// iterations with the tasks on the executor's workers while the dual's timing
// shows that this pays, the serial dual's iterations otherwise (same optimum,
// less work on one thread). kWorkers: always their own iterations, the tasks
// on the workers whenever the executor has several (tests of the parallel
// paths on small LPs); the iterations are the same as with the tasks run one
// after the other on the calling thread. kAlternate: the strategy's own
// iterations with the tasks on the workers and the serial ones by turns, a
// few at a time (tests of the hand-over between the two).
enum class SimplexTaskMode { kMeasured, kWorkers, kAlternate };

// Why a solver rebuilds; texts by SimplexDataK::rebuildReason.
enum RebuildReason : int {
    kRebuildReasonCleanup = -1,
    kRebuildReasonNo = 0,
    kRebuildReasonUpdateLimitReached = 1,
    kRebuildReasonSyntheticClockSaysInvert = 2,
    kRebuildReasonPossiblyOptimal = 3,
    kRebuildReasonPossiblyPhase1Feasible = 4,
    kRebuildReasonPossiblyPrimalUnbounded = 5,
    kRebuildReasonPossiblyDualUnbounded = 6,
    kRebuildReasonPossiblySingularBasis = 7,
    kRebuildReasonPrimalInfeasibleInPrimalSimplex = 8,
    kRebuildReasonChooseColumnFail = 9,
};

// What changed in the user's model or basis (SimplexDataK::updateStatus).
enum LpAction : int {
    kLpActionDimensions = 0,
    kLpActionNewCosts = 1,
    kLpActionNewBounds = 2,
    kLpActionNewBasis = 3,
    kLpActionNewCols = 4,
    kLpActionNewMatrix = 5,
    kLpActionNewRows = 6,
    kLpActionDelCols = 7,
    kLpActionDelRows = 8,
    kLpActionDelRowsBasisOk = 9,
    kLpActionScaledCol = 10,
    kLpActionScaledRow = 11,
    kLpActionBacktracking = 12,
};

enum BadBasisChangeReason : int {
    kBadBasisChangeReasonAll = 0,
    kBadBasisChangeReasonSingular = 1,
    kBadBasisChangeReasonCycling = 2,
    kBadBasisChangeReasonFailedInfeasibilityProof = 3,
};

// A basis change that must not be made (again).
struct HgSimplexBadBasisChangeRecord {
    bool taboo = false;
    int row_out = -1;
    int variable_out = -1;
    int variable_in = -1;
    BadBasisChangeReason reason = kBadBasisChangeReasonAll;
    double save_value = 0;
};

// A stored unbounded ray: index -1 when none is held.
struct HgRayRecord {
    int index = -1;
    int sign = 0;
    std::vector<double> value;
    void clear();
    HgRayRecord getRayRecord() const;
    void setRayRecord(const HgRayRecord& from);
};

// Statistics of the last solve.
struct HgSimplexStats {
    bool valid = false;
    int iteration_count = 0;
    int num_invert = 0;
    int last_invert_num_el = 0;
    int last_factored_basis_num_el = 0;
    double col_aq_density = 0;
    double row_ep_density = 0;
    double row_ap_density = 0;
    double row_DSE_density = 0;
    void report(FILE* file, const std::string& message) const;
    void initialise(int iteration_count_ = 0);
};

// What is valid in the kernel; all false at construction.
struct HgSimplexStatus {
    bool initialised_for_new_lp = false;
    bool is_dualized = false;
    bool is_permuted = false;
    bool initialised_for_solve = false;
    bool has_basis = false;
    bool has_ar_matrix = false;
    bool has_nla = false;
    bool has_dual_steepest_edge_weights = false;
    bool has_invert = false;
    bool has_fresh_invert = false;
    bool has_fresh_rebuild = false;
    bool has_dual_objective_value = false;
    bool has_primal_objective_value = false;
};

// Work arrays and scalars of the current solve. Arrays by variable have
// num_tot entries; arrays by row position have num_row entries.
struct HgSimplexInfo {
    std::vector<double> workCost_;
    std::vector<double> workDual_;
    std::vector<double> workShift_;
    std::vector<double> workLower_;
    std::vector<double> workUpper_;
    std::vector<double> workRange_;
    std::vector<double> workValue_;
    std::vector<double> workLowerShift_;
    std::vector<double> workUpperShift_;
    std::vector<double> baseLower_;
    std::vector<double> baseUpper_;
    std::vector<double> baseValue_;
    std::vector<double> numTotRandomValue_;
    std::vector<int> numTotPermutation_;
    std::vector<int> numColPermutation_;
    std::vector<int> devex_index_;

    bool backtracking_ = false;
    bool valid_backtracking_basis_ = false;
    SimplexBasis backtracking_basis_;
    int backtracking_basis_costs_shifted_ = 0;
    int backtracking_basis_costs_perturbed_ = 0;
    int backtracking_basis_bounds_shifted_ = 0;
    int backtracking_basis_bounds_perturbed_ = 0;
    std::vector<double> backtracking_basis_workShift_;
    std::vector<double> backtracking_basis_edge_weight_;

    int simplex_strategy = 0;
    int dual_edge_weight_strategy = 0;
    int price_strategy = 0;
    double dual_simplex_cost_perturbation_multiplier = 1.0;
    double primal_simplex_phase1_cost_perturbation_multiplier = 1.0;
    double primal_simplex_bound_perturbation_multiplier = 1.0;
    double factor_pivot_threshold = 0;
    int update_limit = 0;

    int control_iteration_count0 = 0;
    double col_aq_density = 0;
    double row_ep_density = 0;
    double row_ap_density = 0;
    double row_DSE_density = 0;
    double col_steepest_edge_density = 0;
    double col_basic_feasibility_change_density = 0;
    double row_basic_feasibility_change_density = 0;
    double col_BFRT_density = 0;
    double primal_col_density = 0;
    double dual_col_density = 0;
    bool allow_dual_steepest_edge_to_devex_switch = false;
    double dual_steepest_edge_weight_log_error_threshold = 0;
    double costly_DSE_frequency = 0;
    int num_costly_DSE_iteration = 0;
    double costly_DSE_measure = 0;
    double average_log_low_DSE_weight_error = 0;
    double average_log_high_DSE_weight_error = 0;

    bool run_quiet = false;
    bool store_squared_primal_infeasibility = false;
    bool allow_cost_shifting = true;
    bool allow_cost_perturbation = true;
    bool allow_bound_perturbation = true;
    bool costs_shifted = false;
    bool costs_perturbed = false;
    bool bounds_shifted = false;
    bool bounds_perturbed = false;

    int num_primal_infeasibilities = -1;
    double max_primal_infeasibility = kHgInf;
    double sum_primal_infeasibilities = kHgInf;
    int num_dual_infeasibilities = -1;
    double max_dual_infeasibility = kHgInf;
    double sum_dual_infeasibilities = kHgInf;

    int dual_phase1_iteration_count = 0;
    int dual_phase2_iteration_count = 0;
    int primal_phase1_iteration_count = 0;
    int primal_phase2_iteration_count = 0;
    int primal_bound_swap = 0;
    int iteration_count0 = 0;
    int dual_phase1_iteration_count0 = 0;
    int dual_phase2_iteration_count0 = 0;
    int primal_phase1_iteration_count0 = 0;
    int primal_phase2_iteration_count0 = 0;
    int primal_bound_swap0 = 0;

    int min_concurrency = 1;
    int num_concurrency = 1;
    int max_concurrency = 8;

    int update_count = 0;
    double dual_objective_value = 0;
    double primal_objective_value = 0;
    double updated_dual_objective_value = 0;
    double updated_primal_objective_value = 0;
    int num_basic_logicals = 0;
};

// The factor's pivot sequence and moves after each fresh factorisation.
struct HgHotStart {
    bool valid = false;
    RefactorInfo refactor_info;
    std::vector<int8_t> nonbasicMove;
    void clear();
};

// Running maxima and saved duals of the kernel's consistency checks; one
// record per kernel, so that two kernels never see each other's state.
// Infeasibilities recounted by the iterate check: how many exceed the
// tolerance, the largest and their sum.
struct HgInfeasibilityRecount {
    int num = 0;
    double max = 0;
    double sum = 0;
    void add(double infeasibility, double tolerance);
};

struct HgKernelDebugState {
    double max_max_basic_dual = 0;
    double max_max_primal_residual = 0;
    double max_max_dual_residual = 0;
    std::vector<double> previous_dual;
};

// Basis changes beyond num_row that a factor may take before its U pivots
// outgrow what its work vectors can address; the kernel refactorises first.
inline constexpr int kMaxUpdatesBeyondNumRow = kFactorMaxUpdatePivots;

// The pivot threshold that numerical trouble raises a smaller one to first.
inline constexpr double kDefaultPivotThreshold = 0.1;

class SimplexDataK {
public:
    SimplexDataK();

    // Life cycle (clear and invalidate families).
    void clear();
    void clearSpxLp();
    void clearSpxDualize();
    void clearSpxDataInfo();
    void clearSpxData();
    void clearSpxDualEdgeWeightData();
    void clearSpxPointers();
    void clearSpxAllStatus();
    void clearNlaStatus();
    void clearSpxDataStatus();
    void clearNlaInvertStatus();
    void clearRayRecords();
    void clearSpxControlInfo();
    void clearSpxNlaInfo();
    void invalidate();
    void invalidateBasisMatrix();
    void invalidateBasis();
    void invalidateBasisArtifacts();
    void updateStatus(LpAction action);

    void moveLp(HgLpSolverObject& solver_object);
    void setPointers(HgCallback* callback, HgOptions* options, HgTimer* timer);
    void initialiseSpx();
    HgStatus setBasis();
    HgStatus setBasis(const HgBasis& basis);
    void addCols(const HgLp& lp, const HgSparseMatrix& scaled_a_matrix);
    void addRows(const HgLp& lp, const HgSparseMatrix& scaled_ar_matrix);
    void deleteCols(const HgIndexCollection& index_collection);
    void deleteRows(const HgIndexCollection& index_collection);

    void setNlaPointersForLpAndScale(const HgLp& lp);
    void setNlaPointersForTrans(const HgLp& lp);
    void setNlaRefactorInfo();
    HgSparseMatrix* getScaledAMatrixPointer();
    void btran(HgVectorBase<double>& rhs, double expected_density);
    void ftran(HgVectorBase<double>& rhs, double expected_density);

    // Solve driver.
    HgStatus solve(bool force_phase2 = false);
    void initialiseAnalysis();
    void initialiseForSolve();
    void chooseSimplexStrategyThreads(const HgOptions& options, HgSimplexInfo& info);
    std::string simplexStrategyToString(int simplex_strategy) const;
    HgStatus returnFromSpxSolve(HgStatus return_status);
    HgStatus returnFromSolve(HgStatus return_status);
    bool bailout();
    // Finds the dispatcher's "global_timer" (the process's stop signal);
    // bailout stops once it has expired. solve calls it at its start.
    void findGlobalTimer();
    HgStatus unpermute();

    // Dualization.
    HgStatus dualize();
    HgStatus undualize();

    // Solution, basis output, unscaling.
    HgSolution getSolution();
    HgBasis getHgBasis(HgLp& lp) const;
    void unscaleSimplex(const HgLp& lp);

    // Basis factor management.
    HgStatus initialiseSimplexLpBasisAndFactor(bool only_from_known_basis = false);
    int computeFactor();
    int handleRankDeficiency();
    void setNonbasicMove();
    void resetSyntheticClock();
    bool getNonsingularInverse(int solve_phase = 0);
    // The seconds the solve has left for a refactorisation; -1 without a limit.
    double factorTimeLeft() const;
    bool getBacktrackingBasis();
    void putBacktrackingBasis();
    void putBacktrackingBasis(const std::vector<int>& basicIndex_before_compute_factor);
    bool rebuildRefactor(int rebuild_reason);
    double factorSolveError();
    bool lpFactorRowCompatible() const;
    bool lpFactorRowCompatible(int expected_num_row) const;
    void pivotColumnFtran(int iCol, HgVectorBase<double>& col_aq);
    void unitBtran(int iRow, HgVectorBase<double>& row_ep);
    void fullBtran(HgVectorBase<double>& buffer);
    void transformForUpdate(HgVectorBase<double>* column, HgVectorBase<double>* row_ep, int variable_in, int* row_out);
    void flipBound(int iCol);
    void updateFactor(HgVectorBase<double>* column, HgVectorBase<double>* row_ep, int* iRow, int* hint);
    void updatePivots(int variable_in, int row_out, int move_out);
    bool reinvertOnNumericalTrouble(const std::string& method_name, double& numerical_trouble_measure,
                                    double alpha_from_col, double alpha_from_row, double numerical_trouble_tolerance);

    // Costs, bounds and perturbation.
    void setSimplexOptions();
    void updateSimplexOptions();
    bool isUnconstrainedLp();
    void initialiseSimplexLpRandomVectors();
    void allocateWorkAndBaseArrays();
    void initialisePartitionedRowwiseMatrix();
    void initialiseLpColCost();
    void initialiseLpRowCost();
    void initialiseCost(SimplexAlgorithm algorithm, int solve_phase, bool perturb = false);
    void initialiseLpColBound();
    void initialiseLpRowBound();
    void initialiseBound(SimplexAlgorithm algorithm, int solve_phase, bool perturb = false);
    void initialiseNonbasicValueAndMove();

    // Edge weights, pricing and density control.
    void initialiseControl();
    void updateOperationResultDensity(double local_density, double& density) const;
    void choosePriceTechnique(int price_strategy, double row_ep_density, bool& use_col_price,
                              bool& use_row_price_w_switch) const;
    void tableauRowPrice(bool quad_precision, const HgVectorBase<double>& row_ep, HgVectorBase<double>& row_ap,
                         int debug_report = -3);
    void fullPrice(const HgVectorBase<double>& full_col, HgVectorBase<double>& full_row);
    double computeDualForTableauColumn(int iVar, const HgVectorBase<double>& tableau_column) const;
    void computeDualSteepestEdgeWeights(bool initial = false);
    double computeDualSteepestEdgeWeight(int iRow, HgVectorBase<double>& row_ep);
    void updateDualSteepestEdgeWeights(int row_out, int variable_in, const HgVectorBase<double>* column,
                                       double new_pivotal_edge_weight, double dse_multiplier,
                                       const double* dual_steepest_edge_array);
    void updateDualDevexWeights(const HgVectorBase<double>* column, double new_pivotal_edge_weight);
    void assessDSEWeightError(double computed_edge_weight, double updated_edge_weight);
    bool switchToDevex();

    // Primal and dual values and objective.
    void computePrimal();
    void computeDual();
    void zeroBasicDuals();
    void computeSimplexInfeasible();
    void computeDualObjectiveValue(int phase = 2);
    void computePrimalObjectiveValue();

    // Bad basis changes, taboo and visited bases.
    bool isBadBasisChange(SimplexAlgorithm algorithm, int variable_in, int row_out, int rebuild_reason);
    int addBadBasisChange(int row_out, int variable_out, int variable_in, BadBasisChangeReason reason,
                          bool taboo = false);
    void clearBadBasisChange(BadBasisChangeReason reason = kBadBasisChangeReasonAll);
    void updateBadBasisChange(const HgVectorBase<double>& column, double theta);
    void clearBadBasisChangeTabooFlag();
    bool tabooBadBasisChange() const;
    void applyTabooRowOut(std::vector<double>& values, double overwrite_with);
    void unapplyTabooRowOut(std::vector<double>& values);
    void applyTabooVariableIn(std::vector<double>& values, double overwrite_with);
    void unapplyTabooVariableIn(std::vector<double>& values);

    // Infeasibility records and proof of primal infeasibility.
    void computeInfeasibilitiesForReporting(SimplexAlgorithm algorithm, int solve_phase = 2);
    void computeSimplexPrimalInfeasible();
    void computeSimplexDualInfeasible();
    void computeSimplexLpDualInfeasible();
    void invalidatePrimalMaxSumInfeasibilityRecord();
    void invalidatePrimalInfeasibilityRecord();
    void invalidateDualMaxSumInfeasibilityRecord();
    void invalidateDualInfeasibilityRecord();
    bool logicalBasis() const;
    void updateMatrix(int variable_in, int variable_out);
    double getMaxAbsRowValue(int row);
    double getValueScale(int count, const std::vector<double>& values) const;
    bool proofOfPrimalInfeasibility();
    bool proofOfPrimalInfeasibility(HgVectorBase<double>& row_ep, int move_out);
    void unitBtranResidual(int row_out, const HgVectorBase<double>& row_ep, HgVectorBase<double>& residual,
                           double& residual_norm);
    void unitBtranIterativeRefinement(int row_out, HgVectorBase<double>& row_ep);

    // Iterate store, basis condition, statistics.
    double computeBasisCondition(const HgLp& lp, bool exact = false, bool report = false) const;
    std::string rebuildReason(int rebuild_reason) const;
    void putIterate();
    HgStatus getIterate();

    // Consistency checks and developer reports.
    void debugInitialise();
    void debugReporting(int mode, int log_dev_level = 3);
    void timeReporting(int mode);
    HgDebugStatus debugNonbasicFlagConsistent() const;
    HgDebugStatus debugBasisConsistent() const;
    HgDebugStatus debugNonbasicMove(const HgLp* lp = nullptr) const;
    HgDebugStatus debugBasisCorrect(const HgLp* lp = nullptr) const;
    HgDebugStatus debugRetainedDataOk(const HgLp& lp) const;
    HgDebugStatus debugNlaCheckInvert(const std::string& message, int alt_debug_level = -1) const;
    bool debugNlaScalingOk(const HgLp& lp) const;
    HgDebugStatus debugOkForSolve(SimplexAlgorithm algorithm, int phase) const;
    bool debugWorkArraysOk(SimplexAlgorithm algorithm, int phase) const;
    bool debugOneNonbasicMoveVsWorkArraysOk(int variable) const;
    HgDebugStatus debugSimplex(const std::string& message, SimplexAlgorithm algorithm, int phase,
                               bool initialise = false);
    void debugReportReinvertOnNumericalTrouble(const std::string& method_name, double numerical_trouble_measure,
                                               double alpha_from_col, double alpha_from_row,
                                               double numerical_trouble_tolerance, bool reinvert) const;
    HgDebugStatus debugUpdatedDual(double updated_dual, double computed_dual) const;
    HgDebugStatus devDebugDualSteepestEdgeWeights(const std::string& message = "");
    HgDebugStatus debugDualSteepestEdgeWeights(int alt_debug_level = -1);
    HgDebugStatus debugComputeDual(bool initialise = false);
    HgDebugStatus debugSimplexDualInfeasible(const std::string& message, bool force_report = false);
    bool debugNoShiftsOrPerturbations() const;
    HgDebugStatus debugNonbasicFreeColumnSet(int num_free_col, HgSet nonbasic_free_col_set) const;
    void debugReportInitialBasis();

    // Members, in this order; the first three are the caller's.
    HgCallback* callback_ = nullptr;
    HgOptions* options_ = nullptr;
    HgTimer* timer_ = nullptr;
    HgSimplexAnalysis analysis_;

    HgLp lp_;
    std::string lp_name_ = "";
    HgSimplexStatus status_;
    HgSimplexInfo info_;
    HgModelStatus model_status_ = HgModelStatus::kNotset;
    SimplexBasis basis_;
    HgHashTable<uint64_t, void> visited_basis_{128};
    mutable HgRandom random_;
    std::vector<double> dual_edge_weight_;
    std::vector<double> scattered_dual_edge_weight_;

    bool simplex_in_scaled_space_ = false;
    HgSparseMatrix ar_matrix_;
    HgSparseMatrix scaled_a_matrix_;
    HgSimplexNla simplex_nla_;
    HgHotStart hot_start_;

    double cost_scale_ = 1.0;
    double cost_perturbation_base_ = 0;
    double cost_perturbation_max_abs_cost_ = 0;
    int iteration_count_ = 0;
    int dual_simplex_cleanup_level_ = 0;
    int dual_simplex_phase1_cleanup_level_ = 0;

    int previous_iteration_cycling_detected_ = 0;

    bool solve_bailout_ = false;
    bool called_return_from_solve_ = false;
    SimplexAlgorithm exit_algorithm_ = static_cast<SimplexAlgorithm>(0);
    int return_primal_solution_status_ = kSolutionStatusNone;
    int return_dual_solution_status_ = kSolutionStatusNone;

    std::vector<int> proof_index_;
    std::vector<double> proof_value_;

    HgRayRecord dual_ray_record_;
    HgRayRecord primal_ray_record_;

    // Set by the caller; kept by clear().
    SimplexTaskMode task_mode_ = SimplexTaskMode::kMeasured;

    // The primal LP while its dual is held.
    int primal_num_col_ = 0;
    int primal_num_row_ = 0;
    int primal_num_nz_ = 0;
    double primal_offset_ = 0;
    int primal_sense_ = 1;
    std::vector<double> primal_col_cost_;
    std::vector<double> primal_col_lower_;
    std::vector<double> primal_col_upper_;
    std::vector<double> primal_row_lower_;
    std::vector<double> primal_row_upper_;
    std::vector<int> upper_bound_col_;
    std::vector<int> upper_bound_row_;

    double edge_weight_error_ = 0;

    double build_synthetic_tick_ = 0;
    double total_synthetic_tick_ = 0;

    int debug_solve_call_num_ = 0;
    bool time_report_ = false;
    int debug_initial_build_synthetic_tick_ = 0;
    bool debug_solve_report_ = false;
    bool debug_iteration_report_ = false;
    bool debug_basis_report_ = false;
    bool debug_dual_feasible_ = false;
    double debug_max_relative_dual_steepest_edge_weight_error_ = 0;

    std::vector<HgSimplexBadBasisChangeRecord> bad_basis_change_;
    std::vector<double> primal_phase1_dual_;
    HgSimplexStats simplex_stats_;
    int bailout_point_ = 0;

    // Dual infeasibilities judged against the LP's own bounds (dual phase 1).
    struct {
        int num = 0;
        double max = 0;
        double sum = 0;
    } lp_dual_infeasibility_;

    // State of the consistency checks, per kernel.
    HgKernelDebugState debug_state_;

private:
    // Saved settings of the developer report switches.
    struct SavedReportSettings {
        bool output_flag = false;
        int log_dev_level = 0;
        int debug_level = 0;
        int analysis_level = 0;
        bool analyse_simplex_runtime_data = false;
        bool analyse_simplex_time = false;
    };
    SavedReportSettings saved_report_;
    int saved_time_analysis_level_ = 0;
    bool saved_time_analyse_simplex_time_ = false;

    // The dispatcher's "global_timer" (the process's stop signal), found at
    // the start of each solve.
    std::shared_ptr<zb::events::timer> global_timer_;
    bool globalTimerExpired() const;

    void simplexTimerStart(int clock);
    void simplexTimerStop(int clock);
    HgTimerClock* serialFactorClock();
    // A kernel solve with its operation record and running density.
    void recordedSolve(int operation, HgVectorBase<double>& rhs, double& density, bool transposed);
    // The dual's extra columns (one per boxed primal column, then one per
    // boxed primal row) with their costs and bounds appended to lp_.
    void appendDualExtraColumns(const HgSparseMatrix& primal, HgSparseMatrix& extra);
    // Classes the largest basic dual and reports it when it more than
    // doubles the largest reported so far.
    HgDebugStatus debugReportMaxBasicDual(const std::string& message, double max_basic_dual);
    // Classes the largest measure of one kind (basic dual, primal or dual
    // residual) as excessive, large or OK and reports it when it more than
    // doubles the running maximum, which then takes the new value.
    HgDebugStatus debugReportMaxMeasure(const std::string& message, const char* measure, double max_measure,
                                        double excessive, double& running_max) const;
    // The largest primal residual |A x + x_logical| over the rows and dual
    // residual |c + A^T y - d| over the columns of the current iterate.
    HgDebugStatus debugSimplexResiduals(const std::string& message);
    // The steps of the iterate check: the nonbasic variables (flags, values
    // at their bounds, moves; recounts the dual infeasibilities), the basic
    // ones (flags, moves, bounds, primal phase 1 costs; recounts the primal
    // infeasibilities and the largest basic dual), and the recorded
    // infeasibilities of one kind against the recount. Each logs the first
    // fault it finds and returns false.
    bool debugSimplexNonbasic(const char* text, HgInfeasibilityRecount& dual_recount) const;
    bool debugSimplexBasic(const char* text, SimplexAlgorithm algorithm, int phase,
                           HgInfeasibilityRecount& primal_recount, double& max_basic_dual) const;
    bool debugSimplexRecords(const char* text, const char* kind, int recorded_num, double recorded_max,
                             double recorded_sum, const HgInfeasibilityRecount& recount) const;
    // Gives an undualized basis exactly num_row basic variables.
    void repairUndualizedBasis();
    // The logical of row i has bounds [-row_upper, -row_lower].
    void variableBounds(int variable, double& lower, double& upper) const;
};

}  // namespace linh
