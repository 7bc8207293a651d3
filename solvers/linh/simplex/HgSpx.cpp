// SimplexDataK: life cycle, the solve driver, the limit checks and the
// records of the last solve.
#include "solvers/linh/simplex/HgSpx.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/base/time.h"
#include "core/events/dispatcher.h"
#include "core/services/global_root.h"
#include "solvers/linh/lp/HgLpSolverObject.h"
#include "solvers/linh/simplex/HgSpxDual.h"
#include "solvers/linh/simplex/HgSpxPrimal.h"
#include "solvers/linh/util/HgHashHelpers.h"
#include "solvers/linh/util/HgIO.h"
#include "solvers/linh/util/HgSplitDeque.h"
#include "solvers/linh/util/HgTaskExecutor.h"
#include "solvers/linh/util/HgUtils.h"

namespace linh {

// An index of -1 with sign 0 is the empty record, meaning that no ray is known.
void HgRayRecord::clear() {
    index = -1;
    sign = 0;
    value.clear();
}

HgRayRecord HgRayRecord::getRayRecord() const { return *this; }

void HgRayRecord::setRayRecord(const HgRayRecord& from) {
    index = from.index;
    sign = from.sign;
    if (&from != this) value = from.value;
}

void HgSimplexStats::report(FILE* file, const std::string& message) const {
    if (!file) return;
    std::fprintf(file, "\nSimplex stats: %s\n", message.c_str());
    std::fprintf(file, "   valid                      = %d\n", valid ? 1 : 0);
    std::fprintf(file, "   iteration_count            = %d\n", iteration_count);
    std::fprintf(file, "   num_invert                 = %d\n", num_invert);
    std::fprintf(file, "   last_invert_num_el         = %d\n", last_invert_num_el);
    std::fprintf(file, "   last_factored_basis_num_el = %d\n", last_factored_basis_num_el);
    std::fprintf(file, "   col_aq_density             = %g\n", col_aq_density);
    std::fprintf(file, "   row_ep_density             = %g\n", row_ep_density);
    std::fprintf(file, "   row_ap_density             = %g\n", row_ap_density);
    std::fprintf(file, "   row_DSE_density            = %g\n", row_DSE_density);
}

// The starting count is stored negated so that adding the final count in returnFromSpxSolve()
// leaves the difference: starting at 100 stores -100, and finishing at 250 gives 150. Until that
// addition the field is not a count, which is why valid is false.
void HgSimplexStats::initialise(int iteration_count_) {
    valid = false;
    iteration_count = -iteration_count_;
    num_invert = 0;
    last_invert_num_el = 0;
    last_factored_basis_num_el = 0;
    col_aq_density = 0;
    row_ep_density = 0;
    row_ap_density = 0;
    row_DSE_density = 0;
}

void HgHotStart::clear() {
    valid = false;
    refactor_info.clear();
    nonbasicMove.clear();
}

SimplexDataK::SimplexDataK() { clear(); }

// Empties the LP, the basis, the factor data and the status flags, and sets the option, timer and
// callback pointers to null. Methods that use options_ or timer_ therefore need setPointers()
// again, which moveLp() calls. The hot start, the solve statistics and the analysis object are not
// touched here.
void SimplexDataK::clear() {
    clearSpxLp();
    clearSpxDualize();
    clearSpxData();
    clearSpxDualEdgeWeightData();
    clearSpxPointers();
    basis_.clear();
    simplex_nla_.clear();
    clearSpxAllStatus();
    clearRayRecords();
}

void SimplexDataK::clearSpxLp() {
    lp_.clear();
    lp_name_ = "";
}

void SimplexDataK::clearSpxDualize() {
    primal_col_cost_.clear();
    primal_col_lower_.clear();
    primal_col_upper_.clear();
    primal_row_lower_.clear();
    primal_row_upper_.clear();
    upper_bound_col_.clear();
    upper_bound_row_.clear();
}

void SimplexDataK::clearSpxDataInfo() {
    HgSimplexInfo& info = info_;
    info.workCost_.clear();
    info.workDual_.clear();
    info.workShift_.clear();
    info.workLower_.clear();
    info.workUpper_.clear();
    info.workRange_.clear();
    info.workValue_.clear();
    info.workLowerShift_.clear();
    info.workUpperShift_.clear();
    info.baseLower_.clear();
    info.baseUpper_.clear();
    info.baseValue_.clear();
    info.numTotRandomValue_.clear();
    info.numTotPermutation_.clear();
    info.numColPermutation_.clear();
    info.devex_index_.clear();
    info.backtracking_basis_workShift_.clear();
    info.backtracking_basis_edge_weight_.clear();
    info.backtracking_basis_.clear();
    info.backtracking_ = false;
    info.valid_backtracking_basis_ = false;
    info.backtracking_basis_costs_shifted_ = 0;
    info.backtracking_basis_costs_perturbed_ = 0;
    info.backtracking_basis_bounds_shifted_ = 0;
    info.backtracking_basis_bounds_perturbed_ = 0;
    info.simplex_strategy = 0;
    info.dual_edge_weight_strategy = 0;
    info.price_strategy = 0;
    info.dual_simplex_cost_perturbation_multiplier = 1.0;
    info.primal_simplex_phase1_cost_perturbation_multiplier = 1.0;
    info.primal_simplex_bound_perturbation_multiplier = 1.0;
    info.allow_dual_steepest_edge_to_devex_switch = false;
    info.dual_steepest_edge_weight_log_error_threshold = 0;
    info.run_quiet = false;
    info.store_squared_primal_infeasibility = false;
    info.allow_cost_perturbation = true;
    info.allow_cost_shifting = true;
    info.allow_bound_perturbation = true;
    info.costs_shifted = false;
    info.costs_perturbed = false;
    info.bounds_shifted = false;
    info.bounds_perturbed = false;
    // A count of -1 with infinite maximum and sum marks infeasibilities that have not been
    // computed, which differs from a count of 0 for a feasible point. Tests for feasibility
    // compare with 0 exactly, so the unknown state does not pass as feasible there.
    info.num_primal_infeasibilities = -1;
    info.max_primal_infeasibility = kHgInf;
    info.sum_primal_infeasibilities = kHgInf;
    info.num_dual_infeasibilities = -1;
    info.max_dual_infeasibility = kHgInf;
    info.sum_dual_infeasibilities = kHgInf;
    info.dual_phase1_iteration_count = 0;
    info.dual_phase2_iteration_count = 0;
    info.primal_phase1_iteration_count = 0;
    info.primal_phase2_iteration_count = 0;
    info.primal_bound_swap = 0;
    info.min_concurrency = 1;
    info.num_concurrency = 1;
    info.max_concurrency = 8;
    info.update_count = 0;
    info.dual_objective_value = 0;
    info.primal_objective_value = 0;
    info.updated_dual_objective_value = 0;
    info.updated_primal_objective_value = 0;
    info.num_basic_logicals = 0;
}

void SimplexDataK::clearSpxData() {
    clearSpxDataInfo();
    model_status_ = HgModelStatus::kNotset;
    simplex_in_scaled_space_ = false;
    ar_matrix_.clear();
    scaled_a_matrix_.clear();
    cost_scale_ = 1.0;
    iteration_count_ = 0;
    dual_simplex_cleanup_level_ = 0;
    dual_simplex_phase1_cleanup_level_ = 0;
    previous_iteration_cycling_detected_ = 0;
    solve_bailout_ = false;
    called_return_from_solve_ = false;
    exit_algorithm_ = static_cast<SimplexAlgorithm>(0);
    return_primal_solution_status_ = kSolutionStatusNone;
    return_dual_solution_status_ = kSolutionStatusNone;
    proof_index_.clear();
    proof_value_.clear();
    dual_ray_record_.clear();
    primal_ray_record_.clear();
    build_synthetic_tick_ = 0;
    total_synthetic_tick_ = 0;
    debug_solve_call_num_ = 0;
    time_report_ = false;
    debug_initial_build_synthetic_tick_ = 0;
    debug_solve_report_ = false;
    debug_iteration_report_ = false;
    debug_basis_report_ = false;
    debug_dual_feasible_ = false;
    debug_max_relative_dual_steepest_edge_weight_error_ = 0;
    bad_basis_change_.clear();
    primal_phase1_dual_.clear();
}

void SimplexDataK::clearSpxDualEdgeWeightData() {
    dual_edge_weight_.clear();
    scattered_dual_edge_weight_.clear();
}

void SimplexDataK::clearSpxPointers() {
    callback_ = nullptr;
    options_ = nullptr;
    timer_ = nullptr;
}

// These flags say which stored data may be reused; the data itself stays in place. Clearing
// initialised_for_new_lp also makes the next initialiseSpx() do its full set-up again.
void SimplexDataK::clearSpxAllStatus() {
    HgSimplexStatus& status = status_;
    status.initialised_for_new_lp = false;
    status.initialised_for_solve = false;
    status.has_basis = false;
    status.has_ar_matrix = false;
    status.has_nla = false;
    status.has_dual_steepest_edge_weights = false;
    status.has_invert = false;
    status.has_fresh_invert = false;
    status.has_fresh_rebuild = false;
    status.has_dual_objective_value = false;
    status.has_primal_objective_value = false;
}

void SimplexDataK::clearNlaStatus() {
    status_.has_basis = false;
    status_.has_nla = false;
    status_.has_invert = false;
    status_.has_fresh_invert = false;
}

void SimplexDataK::clearSpxDataStatus() {
    status_.has_ar_matrix = false;
    status_.has_dual_steepest_edge_weights = false;
    status_.has_fresh_rebuild = false;
    status_.has_dual_objective_value = false;
    status_.has_primal_objective_value = false;
}

void SimplexDataK::clearNlaInvertStatus() {
    status_.has_invert = false;
    status_.has_fresh_invert = false;
}

void SimplexDataK::clearRayRecords() {
    dual_ray_record_.clear();
    primal_ray_record_.clear();
}

void SimplexDataK::clearSpxControlInfo() {
    HgSimplexInfo& info = info_;
    info.control_iteration_count0 = 0;
    info.col_aq_density = 0;
    info.row_ep_density = 0;
    info.row_ap_density = 0;
    info.row_DSE_density = 0;
    info.col_steepest_edge_density = 0;
    info.col_basic_feasibility_change_density = 0;
    info.row_basic_feasibility_change_density = 0;
    info.col_BFRT_density = 0;
    info.primal_col_density = 0;
    info.dual_col_density = 0;
    info.costly_DSE_frequency = 0;
    info.num_costly_DSE_iteration = 0;
    info.costly_DSE_measure = 0;
    info.average_log_low_DSE_weight_error = 0;
    info.average_log_high_DSE_weight_error = 0;
}

void SimplexDataK::clearSpxNlaInfo() {
    info_.factor_pivot_threshold = 0;
    info_.update_limit = 0;
}

// Marks the derived data as unusable while keeping the LP and the pointers, unlike clear(). The
// rays are emptied rather than flagged, since their records carry their own empty state.
void SimplexDataK::invalidate() {
    clearSpxAllStatus();
    clearRayRecords();
    simplex_stats_.initialise(0);
}

// The three invalidate methods form a chain: the matrix takes the basis with it, and the basis
// takes the factor, row-wise matrix, edge weights, objective values and rays computed from it.
// Enter the chain at the first thing that changed.
void SimplexDataK::invalidateBasisMatrix() {
    status_.has_nla = false;
    invalidateBasis();
}

void SimplexDataK::invalidateBasis() {
    status_.has_basis = false;
    invalidateBasisArtifacts();
}

void SimplexDataK::invalidateBasisArtifacts() {
    status_.has_ar_matrix = false;
    status_.has_dual_steepest_edge_weights = false;
    status_.has_invert = false;
    status_.has_fresh_invert = false;
    status_.has_fresh_rebuild = false;
    status_.has_dual_objective_value = false;
    status_.has_primal_objective_value = false;
    clearRayRecords();
}

// Maps a change of the model to the least that has to be computed again. An action not listed
// leaves the flags as they are.
void SimplexDataK::updateStatus(LpAction action) {
    switch (action) {
        case kLpActionDimensions:
        case kLpActionScaledCol:
        case kLpActionScaledRow: invalidateBasisMatrix(); break;
        // The basis matrix does not depend on costs or bounds, so the basis, its factor and the
        // edge weights stay valid. Only the rebuild and the objective values are out of date.
        case kLpActionNewCosts:
        case kLpActionNewBounds:
            status_.has_fresh_rebuild = false;
            status_.has_dual_objective_value = false;
            status_.has_primal_objective_value = false;
            break;
        case kLpActionNewBasis: invalidateBasis(); break;
        // These cases wipe the whole object, including its LP and pointers, so the model has to be
        // handed over again with moveLp() before another solve.
        case kLpActionNewCols:
        case kLpActionNewMatrix:
        case kLpActionNewRows:
        case kLpActionDelCols:
        case kLpActionDelRows: clear(); break;
        // The nonbasic set has changed, so the row-wise matrix goes, but the flags of the basis,
        // the factor and the edge weights are left standing.
        case kLpActionBacktracking:
            status_.has_ar_matrix = false;
            status_.has_fresh_rebuild = false;
            status_.has_dual_objective_value = false;
            status_.has_primal_objective_value = false;
            break;
        default: break;
    }
}

// Takes over the caller's LP without copying it. The callback, options and timer are held as plain
// pointers into solver_object, which therefore has to outlive their use here.
void SimplexDataK::moveLp(HgLpSolverObject& solver_object) {
    HgLp& lp = solver_object.lp;
    lp_ = std::move(lp);
    // Set after the move, so that the mark stays on the emptied source and is not carried into
    // lp_.
    lp.is_moved_ = true;
    status_.has_ar_matrix = false;
    simplex_in_scaled_space_ = lp_.is_scaled_;
    setPointers(&solver_object.callback, &solver_object.options, &solver_object.timer);
    initialiseSpx();
}

void SimplexDataK::setPointers(HgCallback* callback, HgOptions* options, HgTimer* timer) {
    callback_ = callback;
    options_ = options;
    timer_ = timer;
    analysis_.timer = timer;
}

// Does its work once per LP. Later calls return at once until clear() or invalidate() resets the
// flag, so the random vectors, the factor object and the list of bad basis changes survive between
// solves of the same model.
void SimplexDataK::initialiseSpx() {
    if (status_.initialised_for_new_lp) return;
    setSimplexOptions();
    initialiseControl();
    initialiseSimplexLpRandomVectors();
    simplex_nla_.clear();
    bad_basis_change_.clear();
    status_.initialised_for_new_lp = true;
}

// Columns come first, then one logical per row at num_col + row. A logical stands for the negated
// row activity, so its bounds are the row's, negated and swapped: a row between 2 and 5 gives a
// logical between -5 and -2.
void SimplexDataK::variableBounds(int variable, double& lower, double& upper) const {
    const int num_col = lp_.num_col_;
    if (variable < num_col) {
        lower = lp_.col_lower_[static_cast<size_t>(variable)];
        upper = lp_.col_upper_[static_cast<size_t>(variable)];
    } else {
        lower = -lp_.row_upper_[static_cast<size_t>(variable - num_col)];
        upper = -lp_.row_lower_[static_cast<size_t>(variable - num_col)];
    }
}

// Builds the starting basis in which each row's logical is basic and each column is nonbasic. A
// move of 1 means the column rests at its lower bound and may increase, -1 that it rests at its
// upper bound and may decrease, and 0 that it is fixed or free.
HgStatus SimplexDataK::setBasis() {
    const int num_col = lp_.num_col_;
    const int num_row = lp_.num_row_;
    basis_.setup(num_col, num_row);
    basis_.debug_origin_name = "SimplexDataK::setBasis - logical";
    for (int iCol = 0; iCol < num_col; iCol++) {
        const size_t j = static_cast<size_t>(iCol);
        basis_.nonbasicFlag_[j] = 1;
        const double lower = lp_.col_lower_[j];
        const double upper = lp_.col_upper_[j];
        int8_t move;
        if (lower == upper) {
            move = 0;
        } else if (hg_isInfinity(-lower)) {
            // With no lower bound the column can rest only at a finite upper bound. Without that
            // either it is free and has no direction.
            move = hg_isInfinity(upper) ? 0 : -1;
        } else if (hg_isInfinity(upper)) {
            move = 1;
        } else {
            // A boxed column rests at the bound of smaller magnitude, at
            // its upper bound on a tie.
            move = std::fabs(upper) > std::fabs(lower) ? 1 : -1;
        }
        basis_.nonbasicMove_[j] = move;
    }
    for (int iRow = 0; iRow < num_row; iRow++) {
        const int variable = num_col + iRow;
        basis_.nonbasicFlag_[static_cast<size_t>(variable)] = 0;
        basis_.nonbasicMove_[static_cast<size_t>(variable)] = 0;
        basis_.basicIndex_[static_cast<size_t>(iRow)] = variable;
        // Only basic variables enter the hash, so it identifies the basis. initialiseForSolve()
        // records it in visited_basis_.
        HgHashHelpers::sparse_combine(basis_.hash, variable);
    }
    info_.num_basic_logicals = num_row;
    status_.has_basis = true;
    return HgStatus::kOk;
}

// Translates a basis given by statuses into the index form used here. Sizes and the basic count
// are checked before basis_ is touched, so a rejected basis leaves the current one in place.
HgStatus SimplexDataK::setBasis(const HgBasis& basis) {
    const int num_col = lp_.num_col_;
    const int num_row = lp_.num_row_;
    // A basis must have exactly num_row basic variables: basicIndex_ has
    // room for num_row of them, and any other count leaves it wrong. This
    // holds whatever the debug level.
    bool consistent =
        static_cast<int>(basis.col_status.size()) == num_col && static_cast<int>(basis.row_status.size()) == num_row;
    if (consistent) {
        int num_basic = 0;
        for (const HgBasisStatus status : basis.col_status)
            if (status == HgBasisStatus::kBasic) num_basic++;
        for (const HgBasisStatus status : basis.row_status)
            if (status == HgBasisStatus::kBasic) num_basic++;
        consistent = num_basic == num_row;
    }
    if (!consistent) {
        hgLogDev(options_->log_options, HgLogType::kError, "Supposed to be a linh_solver basis, but not valid\n");
        return HgStatus::kError;
    }
    basis_.setup(num_col, num_row);
    basis_.debug_id = basis.debug_id;
    basis_.debug_update_count = basis.debug_update_count;
    basis_.debug_origin_name = basis.debug_origin_name;
    // Shared by the calls below through the lambda's capture. Columns are passed before rows, so
    // basicIndex_ lists the basic columns first and then the basic logicals, each in index order.
    size_t num_basic = 0;
    auto set_variable = [&](int variable, HgBasisStatus status, bool is_column) {
        const size_t v = static_cast<size_t>(variable);
        if (status == HgBasisStatus::kBasic) {
            basis_.nonbasicFlag_[v] = 0;
            basis_.nonbasicMove_[v] = 0;
            basis_.basicIndex_[num_basic++] = variable;
            HgHashHelpers::sparse_combine(basis_.hash, variable);
            return;
        }
        basis_.nonbasicFlag_[v] = 1;
        double lower, upper;
        variableBounds(variable, lower, upper);
        int8_t move = 0;
        // A fixed variable cannot move, and a nonbasic status other than lower or upper gives no
        // direction; both keep a move of 0. For a row between 2 and 5 at its lower bound, the
        // logical is at -2, its own upper bound, so the move is -1.
        if (lower != upper) {
            // A row's logical has the negated row bounds: its moves are the
            // reverse of a column's.
            const int8_t at_lower = is_column ? 1 : -1;
            if (status == HgBasisStatus::kLower)
                move = at_lower;
            else if (status == HgBasisStatus::kUpper)
                move = static_cast<int8_t>(-at_lower);
        }
        basis_.nonbasicMove_[v] = move;
    };
    for (int iCol = 0; iCol < num_col; iCol++) set_variable(iCol, basis.col_status[static_cast<size_t>(iCol)], true);
    for (int iRow = 0; iRow < num_row; iRow++)
        set_variable(num_col + iRow, basis.row_status[static_cast<size_t>(iRow)], false);
    status_.has_basis = true;
    return HgStatus::kOk;
}

// A change of dimensions is not worked into the existing data: the arguments go unused and the
// object is emptied, as updateStatus() does for the same changes.
void SimplexDataK::addCols(const HgLp& lp, const HgSparseMatrix& scaled_a_matrix) { clear(); }
void SimplexDataK::addRows(const HgLp& lp, const HgSparseMatrix& scaled_ar_matrix) { clear(); }
void SimplexDataK::deleteCols(const HgIndexCollection& index_collection) { clear(); }
void SimplexDataK::deleteRows(const HgIndexCollection& index_collection) { clear(); }

void SimplexDataK::setNlaPointersForLpAndScale(const HgLp& lp) { simplex_nla_.setLpAndScalePointers(&lp); }

// The factor code reads the basic variables through a raw pointer into basis_.basicIndex_. It has
// to be set again whenever that vector may have been reallocated.
void SimplexDataK::setNlaPointersForTrans(const HgLp& lp) {
    setNlaPointersForLpAndScale(lp);
    simplex_nla_.basic_index_ = basis_.basicIndex_.data();
}

// The copy overwrites the use flag along with the rest, so the flag is set after it.
void SimplexDataK::setNlaRefactorInfo() {
    simplex_nla_.factor_.refactor_info = hot_start_.refactor_info;
    simplex_nla_.factor_.refactor_info.use = true;
}

// Gives the matrix in scaled space. If the LP has scale factors that are not applied, a scaled
// copy is made again on each call; otherwise the result points at the LP's own matrix, so writing
// through it would change the model.
HgSparseMatrix* SimplexDataK::getScaledAMatrixPointer() {
    if (lp_.scale_.has_scaling && !lp_.is_scaled_) {
        scaled_a_matrix_ = lp_.a_matrix_;
        scaled_a_matrix_.applyScale(lp_.scale_);
        return &scaled_a_matrix_;
    }
    return &lp_.a_matrix_;
}

void SimplexDataK::btran(HgVectorBase<double>& rhs, double expected_density) {
    simplex_nla_.btran(rhs, expected_density);
}

void SimplexDataK::ftran(HgVectorBase<double>& rhs, double expected_density) {
    simplex_nla_.ftran(rhs, expected_density);
}

void SimplexDataK::simplexTimerStart(int clock) { analysis_.simplexTimerStart(clock, 0); }
void SimplexDataK::simplexTimerStop(int clock) { analysis_.simplexTimerStop(clock, 0); }
HgTimerClock* SimplexDataK::serialFactorClock() { return analysis_.serial_factor_clocks; }

// ---------------------------------------------------------------------------
// Solve driver

HgStatus SimplexDataK::solve(bool force_phase2) {
    // Runs one solve from start to finish: set up the data at the current basis, choose a
    // strategy, run the dual or the primal, then report. The exits go through
    // returnFromSpxSolve(), which stops the clock started here and releases the global timer.
    debugInitialise();
    initialiseAnalysis();
    initialiseControl();
    if (analysis_.analyse_simplex_time) simplexTimerStart(SimplexTotalClock);
    dual_simplex_cleanup_level_ = 0;
    dual_simplex_phase1_cleanup_level_ = 0;
    // A very large negative number, so that no iteration of this solve looks close to an earlier
    // detection of cycling.
    previous_iteration_cycling_detected_ = -std::numeric_limits<int>::max();
    // The process's stop signal, found again for each solve.
    findGlobalTimer();

    // Has to come before the choice of strategy, which reads the primal infeasibility count
    // computed here. It also sets model_status_, tested below.
    initialiseForSolve();
    const HgLogOptions& log_options = options_->log_options;
    if (simplex_nla_.debugCheckData("Before SimplexDataK::solve()") != HgDebugStatus::kOk) {
        hgLogUser(log_options, HgLogType::kError, "Error in simplex NLA data\n");
        return returnFromSpxSolve(HgStatus::kError);
    }
    // The starting basis is already primal and dual feasible, so no algorithm is run. This
    // happens, for example, when an optimal basis is solved again without changes.
    if (model_status_ == HgModelStatus::kOptimal) return returnFromSpxSolve(HgStatus::kOk);

    clearRayRecords();
    // The permissions are granted again for each solve, so a value left over from an earlier one
    // has no effect.
    info_.allow_cost_perturbation = true;
    info_.allow_cost_shifting = true;
    info_.allow_bound_perturbation = true;
    chooseSimplexStrategyThreads(*options_, info_);

    HgStatus return_status = HgStatus::kOk;
    std::string algorithm_name;
    if (info_.simplex_strategy == kSimplexStrategyPrimal) {
        algorithm_name = "primal";
        reportSimplexPhaseIterations(log_options, iteration_count_, info_, true);
        hgLogUser(log_options, HgLogType::kInfo, "Using %s\n", simplexStrategyToString(kSimplexStrategyPrimal).c_str());
        PrimalSimplexK primal_solver(*this);
        const HgStatus call_status = primal_solver.solve(force_phase2);
        return_status = interpretCallStatus(log_options, call_status, return_status, "PrimalSimplexK::solve");
    } else {
        algorithm_name = "dual";
        reportSimplexPhaseIterations(log_options, iteration_count_, info_, true);
        if (info_.simplex_strategy == kSimplexStrategyDualMulti ||
            info_.simplex_strategy == kSimplexStrategyDualTasks) {
            hgLogUser(log_options, HgLogType::kInfo, "Using %s with concurrency of %d\n",
                      simplexStrategyToString(info_.simplex_strategy).c_str(), info_.num_concurrency);
        } else {
            hgLogUser(log_options, HgLogType::kInfo, "Using %s\n",
                      simplexStrategyToString(kSimplexStrategyDualPlain).c_str());
        }
        HgSpxDual dual_solver(*this);
        const HgStatus call_status = dual_solver.solve(force_phase2);
        return_status = interpretCallStatus(log_options, call_status, return_status, "HgSpxDual::solve");
        // The dual alone cannot tell the two outcomes apart. Unless the caller accepts the joint
        // answer, the primal continues on the same object, and its status is merged with the
        // dual's.
        if (model_status_ == HgModelStatus::kUnboundedOrInfeasible && !options_->allow_unbounded_or_infeasible) {
            // Tell infeasibility from unboundedness with the primal.
            PrimalSimplexK primal_solver(*this);
            const HgStatus primal_status = primal_solver.solve(false);
            return_status = interpretCallStatus(log_options, primal_status, return_status, "PrimalSimplexK::solve");
        }
    }
    // Closes the pair opened before the algorithm. If the primal ran after the dual, its
    // iterations are in the same differences, because the counters were stored once.
    reportSimplexPhaseIterations(log_options, iteration_count_, info_, false);
    if (return_status != HgStatus::kError) {
        hgLogDev(log_options, HgLogType::kInfo,
                 "%s simplex solver returns %d primal and %d dual infeasibilities: Status %s\n", algorithm_name.c_str(),
                 info_.num_primal_infeasibilities, info_.num_dual_infeasibilities,
                 utilModelStatusToString(model_status_).c_str());
        if (analysis_.analyse_summary_data) {
            analysis_.summaryReport();
            analysis_.summaryReportFactor();
        }
        if (analysis_.analyse_invert_form) analysis_.reportInvertFormData();
        if (analysis_.analyse_factor_time) analysis_.reportFactorTimer();
    }
    return returnFromSpxSolve(return_status);
}

// Besides the set-up, this passes on the units and the sense with which the progress lines turn
// the solver's objective into the user's.
void SimplexDataK::initialiseAnalysis() {
    analysis_.setup(lp_name_, lp_, *options_, iteration_count_);
    analysis_.objective_units = callback_;
    analysis_.objective_sense = static_cast<double>(static_cast<int>(lp_.sense_));
}

// Evaluates the problem at the current basis before an algorithm is chosen. The order matters: a
// basis with its factor first, then costs and bounds, then nonbasic values, then the basic values
// and duals derived from them, and last the infeasibilities and objectives.
void SimplexDataK::initialiseForSolve() {
    initialiseSimplexLpBasisAndFactor(false);
    updateSimplexOptions();
    initialiseSimplexLpRandomVectors();
    initialisePartitionedRowwiseMatrix();
    allocateWorkAndBaseArrays();
    initialiseCost(kSimplexAlgorithmPrimal, 2, false);
    initialiseBound(kSimplexAlgorithmPrimal, 2, false);
    // Basic values follow from the nonbasic ones, so these have to be placed at their bounds
    // before computePrimal().
    initialiseNonbasicValueAndMove();
    computePrimal();
    computeDual();
    computeSimplexPrimalInfeasible();
    computeSimplexDualInfeasible();
    computeDualObjectiveValue(2);
    computePrimalObjectiveValue();
    status_.initialised_for_solve = true;

    // Each solve starts with an empty record of visited bases. A table that has grown is replaced
    // by one of capacity 128 instead of being cleared, which gives its memory back. The starting
    // basis is then entered as the first one visited.
    if (visited_basis_.size() > 0) {
        if (visited_basis_.capacity() == 128)
            visited_basis_.clear();
        else
            visited_basis_ = HgHashTable<uint64_t, void>(128);
    }
    visited_basis_.insert(basis_.hash);

    const bool primal_feasible = info_.num_primal_infeasibilities == 0;
    const bool dual_feasible = info_.num_dual_infeasibilities == 0;
    model_status_ = (primal_feasible && dual_feasible) ? HgModelStatus::kOptimal : HgModelStatus::kNotset;
}

// Settles the strategy first and then the concurrency, since the permitted range depends on the
// strategy. The result goes into info; the options are not changed.
void SimplexDataK::chooseSimplexStrategyThreads(const HgOptions& options, HgSimplexInfo& info) {
    info.simplex_strategy = options.simplex_strategy;
    // With the choice left open, a point without primal infeasibilities goes to the primal and one
    // with them to the dual. A count of -1, meaning not computed, also selects the primal.
    if (info.simplex_strategy == kSimplexStrategyChoose)
        info.simplex_strategy =
            info.num_primal_infeasibilities <= 0 ? kSimplexStrategyPrimal : kSimplexStrategyDualPlain;
    info.min_concurrency = 1;
    info.max_concurrency = 1;
    const HgSplitDeque* deque = HgTaskExecutor::threadLocalWorkerDequePtr();
    const int available = deque ? deque->getWorkerCount() : 1;
    // Only the plain dual is promoted, so an open choice that fell on the primal stays serial.
    // Outside a worker thread there is no deque, and one available thread is assumed.
    if (options.parallel == "true" && info.simplex_strategy == kSimplexStrategyDualPlain && available > 0)
        info.simplex_strategy = kSimplexStrategyDualMulti;
    if (info.simplex_strategy == kSimplexStrategyDualTasks) {
        // The task variant needs at least 3, whatever the options say: a minimum of 1 and a
        // maximum of 8 give the range 3 to 8. The maximum is raised to the minimum if it lies
        // below.
        info.min_concurrency = options.simplex_min_concurrency >= 4 ? options.simplex_min_concurrency : 3;
        info.max_concurrency = std::max(info.min_concurrency, options.simplex_max_concurrency);
    } else if (info.simplex_strategy == kSimplexStrategyDualMulti) {
        info.min_concurrency = options.simplex_min_concurrency >= 2 ? options.simplex_min_concurrency : 1;
        info.max_concurrency = std::max(info.min_concurrency, options.simplex_max_concurrency);
    }
    info.num_concurrency = info.max_concurrency;
    const HgLogOptions& log_options = options.log_options;
    // This can happen only with a serial strategy, whose concurrency is 1; the parallel branches
    // above start from at least the requested minimum.
    if (info.num_concurrency < options.simplex_min_concurrency)
        hgLogUser(log_options, HgLogType::kWarning,
                  "Using concurrency of %d for parallel strategy rather than minimum number (%d) specified in "
                  "options\n",
                  info.num_concurrency, options.simplex_min_concurrency);
    // Happens when the range was raised above the requested maximum: the task variant with a
    // maximum of 2 still runs with 3.
    if (info.num_concurrency > options.simplex_max_concurrency)
        hgLogUser(log_options, HgLogType::kWarning,
                  "Using concurrency of %d for parallel strategy rather than maximum number (%d) specified in "
                  "options\n",
                  info.num_concurrency, options.simplex_max_concurrency);
    // A warning only: the concurrency is not reduced to the threads available.
    if (available < info.num_concurrency)
        hgLogUser(log_options, HgLogType::kWarning,
                  "Number of threads available = %d < %d = Simplex concurrency to be used: Parallel performance may "
                  "be less than anticipated\n",
                  available, info.num_concurrency);
}

std::string SimplexDataK::simplexStrategyToString(int simplex_strategy) const {
    switch (simplex_strategy) {
        case kSimplexStrategyChoose: return "choose simplex solver";
        case kSimplexStrategyDualPlain: return "dual simplex solver";
        case kSimplexStrategyDualTasks: return "parallel dual simplex solver - SIP";
        case kSimplexStrategyDualMulti: return "parallel dual simplex solver - PAMI";
        case kSimplexStrategyPrimal: return "primal simplex solver";
        default: return "Unknown";
    }
}

// Common exit of solve(), used for failures and for the early optimal return too. It passes the
// status through unchanged, so the statistics are marked valid even after an error.
HgStatus SimplexDataK::returnFromSpxSolve(HgStatus return_status) {
    if (analysis_.analyse_simplex_time) simplexTimerStop(SimplexTotalClock);
    if (debug_solve_report_) debugReporting(1, 2);
    if (time_report_) timeReporting(1);
    if (analysis_.analyse_simplex_time) analysis_.reportSimplexTimer();
    simplex_stats_.valid = true;
    // Adds to the negated starting count stored by HgSimplexStats::initialise(), which turns the
    // field into a number of iterations.
    simplex_stats_.iteration_count += iteration_count_;
    simplex_stats_.last_invert_num_el = simplex_nla_.factor_.invert_num_el;
    simplex_stats_.last_factored_basis_num_el = simplex_nla_.factor_.basis_matrix_num_el;
    simplex_stats_.col_aq_density = analysis_.col_aq_density;
    simplex_stats_.row_ep_density = analysis_.row_ep_density;
    simplex_stats_.row_ap_density = analysis_.row_ap_density;
    simplex_stats_.row_DSE_density = analysis_.row_DSE_density;
    // The timer is held for the length of one solve; solve() looks it up again at its start.
    global_timer_.reset();
    return return_status;
}

// Brings the final point into a state fit to report: true infeasibilities, duals of basic
// variables at zero, solution statuses and the objective. Which values must be computed again
// depends on how the algorithm ended. On an error both solution statuses stay at none.
HgStatus SimplexDataK::returnFromSolve(HgStatus return_status) {
    called_return_from_solve_ = true;
    info_.valid_backtracking_basis_ = false;
    return_primal_solution_status_ = kSolutionStatusNone;
    return_dual_solution_status_ = kSolutionStatusNone;
    if (return_status == HgStatus::kError) return return_status;

    if (model_status_ == HgModelStatus::kOptimal &&
        dual_simplex_cleanup_level_ > options_->max_dual_simplex_cleanup_level) {
        // The dual gave up cleaning up: optimal only when no dual
        // infeasibility is left, else the outcome is unknown.
        computeSimplexDualInfeasible();
        if (info_.num_dual_infeasibilities != 0) model_status_ = HgModelStatus::kUnknown;
    }
    // The stored infeasibility figures may belong to modified costs or bounds, so they are
    // discarded first and each handled case computes them again.
    if (model_status_ != HgModelStatus::kOptimal) {
        invalidatePrimalInfeasibilityRecord();
        invalidateDualInfeasibilityRecord();
        switch (model_status_) {
            case HgModelStatus::kInfeasible:
                // After the primal, the costs in place need not be the model's. They are restored
                // and the duals computed from them before the infeasibilities are counted.
                if (exit_algorithm_ == kSimplexAlgorithmPrimal) {
                    initialiseCost(kSimplexAlgorithmPrimal, 2, false);
                    computeDual();
                }
                computeSimplexPrimalInfeasible();
                computeSimplexDualInfeasible();
                break;
            case HgModelStatus::kUnbounded:
                computeSimplexPrimalInfeasible();
                computeSimplexDualInfeasible();
                break;
            case HgModelStatus::kUnboundedOrInfeasible:
                initialiseBound(kSimplexAlgorithmPrimal, 2, false);
                computePrimal();
                computeSimplexPrimalInfeasible();
                computeSimplexDualInfeasible();
                break;
            case HgModelStatus::kObjectiveBound:
            case HgModelStatus::kObjectiveTarget:
            case HgModelStatus::kTimeLimit:
            case HgModelStatus::kIterationLimit:
            case HgModelStatus::kUnknown:
            case HgModelStatus::kInterrupt:
                // A refactorisation abandoned at the time limit leaves no
                // factor to evaluate the basis with: the solve has no point.
                if (!status_.has_invert) return return_status;
                // Evaluate the unperturbed, unshifted problem at the final
                // basis, with its true infeasibilities.
                initialiseBound(kSimplexAlgorithmPrimal, 2, false);
                initialiseNonbasicValueAndMove();
                computePrimal();
                initialiseCost(kSimplexAlgorithmPrimal, 2, false);
                computeDual();
                computeSimplexPrimalInfeasible();
                computeSimplexDualInfeasible();
                break;
            default:
                hgLogDev(options_->log_options, HgLogType::kError, "%s simplex solver returns status %s\n",
                         exit_algorithm_ == kSimplexAlgorithmPrimal ? "primal" : "dual",
                         utilModelStatusToString(model_status_).c_str());
                return HgStatus::kError;
        }
    }
    // Runs before the statuses and the objective are set, for optimal and non-optimal outcomes
    // alike; the early returns above skip it.
    zeroBasicDuals();
    return_primal_solution_status_ =
        info_.num_primal_infeasibilities == 0 ? kSolutionStatusFeasible : kSolutionStatusInfeasible;
    return_dual_solution_status_ =
        info_.num_dual_infeasibilities == 0 ? kSolutionStatusFeasible : kSolutionStatusInfeasible;
    computePrimalObjectiveValue();
    // Forced, so that the final state appears in the user log even if the last line was printed
    // less than an interval ago.
    if (options_->log_dev_level == 0) analysis_.userInvertReport(true);
    return return_status;
}

// The old handle is dropped first, so a process without a root, a dispatcher or a timer of that
// name ends up with none, and globalTimerExpired() then answers false.
void SimplexDataK::findGlobalTimer() {
    global_timer_.reset();
    if (zb::global_root* root = zb::current_root(); root != nullptr && root->dispatcher() != nullptr)
        global_timer_ = root->dispatcher()->find_timer("global_timer");
}

// True when the time already accumulated plus the time since the start reaches the limit. With a
// total of 2, a limit of 5 and a start at 10, it becomes true at 13. A limit of 0 or a stopped
// timer does not expire. Comparing sums avoids an unsigned difference that would wrap if the clock
// read earlier than the start.
bool SimplexDataK::globalTimerExpired() const {
    const zb::events::timer* g = global_timer_.get();
    if (g == nullptr || g->limit_us == 0 || !g->running) return false;
    const std::uint64_t now = zb::get_system_time();
    return now + g->total_us >= g->start_us + g->limit_us;
}

// Once set, solve_bailout_ answers later calls at once and keeps the first reason in
// model_status_. The limits are tested in a fixed order, so if several are reached together, time
// wins over iterations and iterations over the callback.
bool SimplexDataK::bailout() {
    if (solve_bailout_) return true;
    const double time_limit = options_->time_limit;
    // An infinite limit skips reading the clock. Time has to exceed its limit, whereas the
    // iteration count stops on reaching it, so an iteration limit of 0 stops at the first check.
    if ((time_limit < kHgInf && timer_->read(HgTimer::kRunClock) > time_limit) || globalTimerExpired()) {
        // The process's stop signal ends the solve as its own time limit.
        model_status_ = HgModelStatus::kTimeLimit;
        solve_bailout_ = true;
    } else if (iteration_count_ >= options_->simplex_iteration_limit) {
        model_status_ = HgModelStatus::kIterationLimit;
        solve_bailout_ = true;
    } else if (callback_ && callback_->user_callback && callback_->active[kCallbackSimplexInterrupt]) {
        // Output left by an earlier callback is cleared before the one field that matters here is
        // filled in.
        callback_->clearHgCallbackOutput();
        callback_->data_out.simplex_iteration_count = iteration_count_;
        if (callback_->callbackAction(kCallbackSimplexInterrupt, "Simplex interrupt")) {
            hgLogDev(options_->log_options, HgLogType::kInfo, "External interrupt\n");
            model_status_ = HgModelStatus::kInterrupt;
            solve_bailout_ = true;
        }
    }
    return solve_bailout_;
}

HgStatus SimplexDataK::unpermute() { return status_.is_permuted ? HgStatus::kError : HgStatus::kOk; }

// ---------------------------------------------------------------------------
// Iterate store, basis condition, rebuild reasons

std::string SimplexDataK::rebuildReason(int rebuild_reason) const {
    switch (rebuild_reason) {
        case kRebuildReasonCleanup: return "Perturbation cleanup";
        case kRebuildReasonNo: return "No reason";
        case kRebuildReasonUpdateLimitReached: return "Update limit reached";
        case kRebuildReasonSyntheticClockSaysInvert: return "Synthetic clock";
        case kRebuildReasonPossiblyOptimal: return "Possibly optimal";
        case kRebuildReasonPossiblyPhase1Feasible: return "Possibly phase 1 feasible";
        case kRebuildReasonPossiblyPrimalUnbounded: return "Possibly primal unbounded";
        case kRebuildReasonPossiblyDualUnbounded: return "Possibly dual unbounded";
        case kRebuildReasonPossiblySingularBasis: return "Possibly singular basis";
        case kRebuildReasonPrimalInfeasibleInPrimalSimplex: return "Primal infeasible in primal simplex";
        case kRebuildReasonChooseColumnFail: return "Choose column failure";
        default: return "Unidentified";
    }
}

// Saves the factor, the basis and the edge weights together, so that getIterate() can return to a
// matching set. An empty weight vector records that no valid weights were held.
void SimplexDataK::putIterate() {
    simplex_nla_.putInvert();
    SimplexIterate& iterate = simplex_nla_.simplex_iterate_;
    iterate.basis_ = basis_;
    if (status_.has_dual_steepest_edge_weights)
        iterate.dual_edge_weight_ = dual_edge_weight_;
    else
        iterate.dual_edge_weight_.clear();
}

// Restores what putIterate() saved. Without a valid saved iterate it fails before changing
// anything. Only the factor, basis and weights come back; values and duals have to be computed
// again by the caller.
HgStatus SimplexDataK::getIterate() {
    SimplexIterate& iterate = simplex_nla_.simplex_iterate_;
    if (!iterate.valid_) return HgStatus::kError;
    simplex_nla_.getInvert();
    basis_ = iterate.basis_;
    if (iterate.dual_edge_weight_.empty())
        status_.has_dual_steepest_edge_weights = false;
    else
        dual_edge_weight_ = iterate.dual_edge_weight_;
    status_.has_invert = true;
    return HgStatus::kOk;
}

// Computes the 1-norm condition number of the basis matrix, as the norm of B times the norm of its
// inverse. The inverse comes from the current factor and B from lp, so the two have to describe
// the same matrix, scaled or not. A model without rows gives 0.
double SimplexDataK::computeBasisCondition(const HgLp& lp, bool exact, bool report) const {
    const int num_row = lp.num_row_;
    const int num_col = lp.num_col_;
    HgVectorBase<double> work;
    work.setup(num_row);
    // Exact 1-norm of the inverse: largest column sum of B^-1.
    double exact_inverse_norm = 0;
    // Solving with each unit vector gives the columns of the inverse one by one. That costs one
    // ftran per row, so it is done only on request.
    if (exact && num_row >= 1) {
        for (int j = 0; j < num_row; j++) {
            work.clear();
            work.count = 1;
            work.index[0] = j;
            work.array[static_cast<size_t>(j)] = 1.0;
            simplex_nla_.ftran(work, 0.1);
            double column_sum = 0;
            for (int k = 0; k < work.count; k++)
                column_sum += std::fabs(work.array[static_cast<size_t>(work.index[static_cast<size_t>(k)])]);
            exact_inverse_norm = std::max(exact_inverse_norm, column_sum);
        }
    }
    // Estimate of the 1-norm of the inverse, at most five steps.
    double estimate = 0;
    if (num_row >= 1) {
        // Each x used has a 1-norm of 1, so the norm of w, the inverse times x, cannot exceed that
        // of the inverse: in exact arithmetic the estimate is a lower bound. The start spreads the
        // weight evenly over the rows.
        std::vector<double> x(static_cast<size_t>(num_row), 1.0 / num_row);
        std::vector<double> w(static_cast<size_t>(num_row));
        for (int step = 1; step <= 5; step++) {
            work.clear();
            for (int i = 0; i < num_row; i++) {
                if (x[static_cast<size_t>(i)] == 0) continue;
                work.array[static_cast<size_t>(i)] = x[static_cast<size_t>(i)];
                work.index[static_cast<size_t>(work.count++)] = i;
            }
            simplex_nla_.ftran(work, 1.0);
            for (int i = 0; i < num_row; i++) w[static_cast<size_t>(i)] = work.array[static_cast<size_t>(i)];
            work.clear();
            for (int i = 0; i < num_row; i++) {
                const double value = w[static_cast<size_t>(i)];
                const double sign = value > 0 ? 1.0 : (value < 0 ? -1.0 : 0.0);
                // Zeros, and NaN values, which fail both comparisons, are left out of the sparse
                // right-hand side; the cleared array already holds zero for them.
                if (sign == 0) continue;
                work.array[static_cast<size_t>(i)] = sign;
                work.index[static_cast<size_t>(work.count++)] = i;
            }
            simplex_nla_.btran(work, 1.0);
            estimate = 0;
            double zmax = -1;
            int kmax = -1;
            double ztx = 0;
            // One pass gathers the norm of w, the largest entry of z and the product of z and x.
            // If that entry exceeds the product, the unit vector at its position promises a larger
            // norm and becomes the next x.
            for (int i = 0; i < num_row; i++) {
                estimate += std::fabs(w[static_cast<size_t>(i)]);
                const double z = work.array[static_cast<size_t>(i)];
                if (std::fabs(z) > zmax) {
                    zmax = std::fabs(z);
                    kmax = i;
                }
                ztx += z * x[static_cast<size_t>(i)];
            }
            // No comparable value (all NaN): stop with the estimate so far.
            if (kmax < 0 || ztx >= zmax) break;
            // For an inverse with diagonal 1 and 4, the even start gives the estimate 2.5, with z
            // = (1, 4) and a product of 2.5. Since 4 is larger, x becomes the second unit vector;
            // the next step gives 4 and stops, which is the exact norm.
            std::fill(x.begin(), x.end(), 0.0);
            x[static_cast<size_t>(kmax)] = 1.0;
        }
    }
    double basis_norm = 0;
    for (int i = 0; i < num_row; i++) {
        const int variable = basis_.basicIndex_[static_cast<size_t>(i)];
        // A logical's column is a unit vector, so its norm is 1 without a look at the matrix.
        double column_norm = 1.0;
        if (variable < num_col) {
            column_norm = 0;
            for (int iEl = lp.a_matrix_.start_[static_cast<size_t>(variable)];
                 iEl < lp.a_matrix_.start_[static_cast<size_t>(variable) + 1]; iEl++)
                column_norm += std::fabs(lp.a_matrix_.value_[static_cast<size_t>(iEl)]);
        }
        basis_norm = std::max(basis_norm, column_norm);
    }
    const double kappa = exact_inverse_norm * basis_norm;
    const double approx_kappa = estimate * basis_norm;
    if (exact && report)
        hgLogUser(options_->log_options, HgLogType::kInfo,
                  "SimplexDataK::computeBasisCondition: grep_kappa model,||B||_1,approx "
                  "||B^{-1}||_1,approx_kappa,||B^{-1}||_1,kappa = ,%s,%g,%g,%g,%g,%g\n",
                  lp.model_name_.c_str(), basis_norm, estimate, approx_kappa, exact_inverse_norm, kappa);
    // Without exact, kappa is 0, because the inverse norm was not computed, so the estimate has to
    // be returned instead.
    return exact ? kappa : approx_kappa;
}

}  // namespace linh
