// SimplexDataK: the basis factor. Setting up the basis and its factor,
// refactorisation with repair and backtracking, the kernel's solves with B
// and the bookkeeping of each basis change.
#include <algorithm>
#include <cmath>

#include "solvers/linh/simplex/HgSpx.h"
#include "solvers/linh/util/HgHashHelpers.h"
#include "solvers/linh/util/HgIO.h"
#include "solvers/linh/util/HgUtils.h"

namespace linh {

namespace {
// From this many updates on, an expired synthetic clock asks for a refactor.
constexpr int kSyntheticTickUpdateCountThreshold = 50;
}  // namespace

// Sets up whichever of the basis, the solver and the factor its status flag says is lacking. A
// singular basis is an error when only_from_known_basis is true; otherwise logicals replace the
// columns without a pivot and the repaired basis is kept.
HgStatus SimplexDataK::initialiseSimplexLpBasisAndFactor(bool only_from_known_basis) {
    if (!status_.has_basis) setBasis();
    HgSparseMatrix* factor_a_matrix = getScaledAMatrixPointer();
    // An existing solver only needs fresh pointers, which keeps the factor it already holds; a
    // full setup is done once, guarded by has_nla.
    if (status_.has_nla) {
        simplex_nla_.setPointers(&lp_, factor_a_matrix, basis_.basicIndex_.data(), options_, timer_, &analysis_);
    } else {
        simplex_nla_.setup(&lp_, basis_.basicIndex_.data(), options_, timer_, &analysis_, factor_a_matrix,
                           info_.factor_pivot_threshold);
        status_.has_nla = true;
    }
    if (status_.has_invert) return HgStatus::kOk;
    const int rank_deficiency = computeFactor();
    if (rank_deficiency) {
        hgLogDev(options_->log_options, HgLogType::kInfo,
                 "SimplexDataK::initialiseSimplexLpBasisAndFactor (%s) Rank_deficiency %d: Id = %d; UpdateCount = "
                 "%d\n",
                 basis_.debug_origin_name.c_str(), rank_deficiency, basis_.debug_id, basis_.debug_update_count);
        if (only_from_known_basis) {
            hgLogDev(options_->log_options, HgLogType::kError, "Supposed to be a full-rank basis, but incorrect\n");
            return HgStatus::kError;
        }
        // The order matters: the repair changes nonbasicFlag_, and setNonbasicMove reads those
        // flags. The status flags below are raised after updateStatus, so that its handling of a
        // new basis cannot undo them.
        handleRankDeficiency();
        updateStatus(kLpActionNewBasis);
        setNonbasicMove();
        status_.has_basis = true;
        // The factor just computed already represents the repaired basis.
        status_.has_invert = true;
        status_.has_fresh_invert = true;
    }
    resetSyntheticClock();
    return HgStatus::kOk;
}

// Factorises the current basis. Returns 0 for a full-rank basis or one with a fresh factor, a
// positive count of missing pivots for a singular one, and a negative value when the factorisation
// was abandoned.
int SimplexDataK::computeFactor() {
    if (status_.has_fresh_invert) return 0;
    clearBadBasisChange();
    hgAssert(lpFactorRowCompatible(), "SimplexDataK::computeFactor: lpFactorRowCompatible");
    analysis_.simplexTimerStart(InvertClock);
    const int rank_deficiency = simplex_nla_.invert();
    analysis_.simplexTimerStop(InvertClock);
    if (rank_deficiency < 0) {
        // Abandoned at its time limit: neither a factor nor pivots to replay.
        simplex_nla_.factor_.refactor_info.clear();
        hot_start_.valid = false;
        status_.has_invert = false;
        status_.has_fresh_invert = false;
        return rank_deficiency;
    }
    // Kept for a later hot start: the pivot record together with the nonbasic moves that belong to
    // the same basis. This is done for a singular basis too.
    hot_start_.refactor_info = simplex_nla_.factor_.refactor_info;
    hot_start_.nonbasicMove = basis_.nonbasicMove_;
    hot_start_.valid = true;
    if (analysis_.analyse_invert_form) analysis_.updateInvertFormData(simplex_nla_.factor_);
    debugNlaCheckInvert("SimplexDataK::computeFactor - original", rank_deficiency > 0 ? 2 : -1);
    // A singular basis leaves both flags down, so a caller that repairs the basis, as
    // initialiseSimplexLpBasisAndFactor does, has to raise them itself.
    status_.has_invert = rank_deficiency == 0;
    status_.has_fresh_invert = rank_deficiency == 0;
    // The count is of basis changes since this factorisation; rebuildRefactor and the numerical
    // checks treat 0 as nothing to gain from refactoring.
    info_.update_count = 0;
    simplex_stats_.num_invert++;
    return rank_deficiency;
}

// Swaps flags for each missing pivot: the logical of the row without a pivot becomes basic and the
// variable without a pivot becomes nonbasic. Needs the factor's lists from the singular
// factorisation just made, and returns the number of swaps.
int SimplexDataK::handleRankDeficiency() {
    const int num_col = lp_.num_col_;
    const HgFactor& factor = simplex_nla_.factor_;
    const int rank_deficiency = factor.rank_deficiency;
    for (int k = 0; k < rank_deficiency; k++) {
        const int row = factor.row_with_no_pivot[static_cast<size_t>(k)];
        // Logicals are numbered after the columns: with 5 columns, the logical of row 2 is
        // variable 7.
        const int variable_in = num_col + row;
        const int variable_out = factor.var_with_no_pivot[static_cast<size_t>(k)];
        basis_.nonbasicFlag_[static_cast<size_t>(variable_in)] = 0;
        basis_.nonbasicFlag_[static_cast<size_t>(variable_out)] = 1;
        const bool out_is_column = variable_out < num_col;
        hgLogDev(options_->log_options, HgLogType::kInfo,
                 "SimplexDataK::handleRankDeficiency: %4d: Basic row of leaving variable (%4d is %s %4d) is %4d; "
                 "Entering logical = %4d is variable %d)\n",
                 k, variable_out, out_is_column ? " column" : "logical",
                 out_is_column ? variable_out : variable_out - num_col, row, row, variable_in);
        // Bringing the replaced variable back in that row would undo the repair.
        addBadBasisChange(row, variable_in, variable_out, kBadBasisChangeReasonSingular, true);
    }
    // The row-wise copy is split into nonbasic and basic parts, so changed flags make that split
    // stale and it must be built again.
    status_.has_ar_matrix = false;
    return rank_deficiency;
}

// Derives the direction in which each nonbasic variable may move from its bounds: 1 up from the
// lower bound, -1 down from the upper bound, 0 for basic, fixed and free variables.
void SimplexDataK::setNonbasicMove() {
    const int num_tot = lp_.num_col_ + lp_.num_row_;
    basis_.nonbasicMove_.resize(static_cast<size_t>(num_tot));
    for (int variable = 0; variable < num_tot; variable++) {
        const size_t v = static_cast<size_t>(variable);
        double lower, upper;
        variableBounds(variable, lower, upper);
        int8_t move = 0;
        if (basis_.nonbasicFlag_[v] && lower != upper) {
            if (hg_isInfinity(-lower)) {
                move = hg_isInfinity(upper) ? 0 : -1;
            } else if (hg_isInfinity(upper)) {
                move = 1;
            } else {
                // A boxed variable starts at the bound of smaller magnitude: [-1, 10] gives 1, so
                // it sits at -1, while [-10, 2] gives -1, so it sits at 2. A tie such as [-3, 3]
                // gives -1.
                move = std::fabs(upper) > std::fabs(lower) ? 1 : -1;
            }
        }
        basis_.nonbasicMove_[v] = move;
    }
}

// Restarts the comparison made in updateFactor: the cost of building the present factor against
// the cost of the solves since then.
void SimplexDataK::resetSyntheticClock() {
    build_synthetic_tick_ = simplex_nla_.build_synthetic_tick_;
    total_synthetic_tick_ = 0;
}

// Refactorises and, if the basis proves singular, falls back to the last saved basis that had a
// factor. Returns false when the time ran out or no usable basis was found; on success the dual
// edge weights match the order of basicIndex_ again.
bool SimplexDataK::getNonsingularInverse(int solve_phase) {
    // Taken before the factorisation, so that the basis saved for backtracking has its row order
    // from before the factorisation.
    const std::vector<int> basicIndex_before_compute_factor = basis_.basicIndex_;
    const int simplex_update_count = info_.update_count;
    const int num_row = lp_.num_row_;
    // The weights are held by row, so they are parked by variable while the factorisation may
    // reorder basicIndex_, and gathered back by row at the end.
    analysis_.simplexTimerStart(PermWtClock);
    for (int i = 0; i < num_row; i++)
        scattered_dual_edge_weight_[static_cast<size_t>(basis_.basicIndex_[static_cast<size_t>(i)])] =
            dual_edge_weight_[static_cast<size_t>(i)];
    analysis_.simplexTimerStop(PermWtClock);
    // A refactorisation of a large basis can take longer than the time the
    // solve has left: its kernel reads the clock against that time and is
    // abandoned once the time is up (not on a projection, which would stop
    // the solve early on a guess). The solve then stops at its time
    // limit with no factor, so no point is evaluated at its basis.
    HgFactor& factor = simplex_nla_.factor_;
    factor.setTimeLimit(factorTimeLeft(), false);
    const int rank_deficiency = computeFactor();
    // Lifts the limit again, so it covers this one factorisation and not the one made after
    // backtracking.
    factor.setTimeLimit(-1);
    if (rank_deficiency < 0) {
        hgLogDev(options_->log_options, HgLogType::kInfo,
                 "SimplexDataK::getNonsingularInverse: refactorisation abandoned at the time limit (Iteration %d)\n",
                 iteration_count_);
        model_status_ = HgModelStatus::kTimeLimit;
        solve_bailout_ = true;
        return false;
    }
    if (rank_deficiency) {
        hgLogDev(options_->log_options, HgLogType::kInfo,
                 "SimplexDataK::getNonsingularInverse Rank_deficiency: solve %d (Iteration %d)\n",
                 debug_solve_call_num_, iteration_count_);
        // Read before getBacktrackingBasis overwrites basis_, since the singular basis must still
        // be marked as visited below.
        const uint64_t deficient_hash = basis_.hash;
        if (!getBacktrackingBasis()) return false;
        info_.backtracking_ = true;
        // The history restarts from the restored basis, with the singular one added so that the
        // path leading back to it can be recognised.
        visited_basis_.clear();
        visited_basis_.insert(basis_.hash);
        visited_basis_.insert(deficient_hash);
        updateStatus(kLpActionBacktracking);
        // Halving the update limit needs at least two updates: 1 / 2 would give a limit of 0.
        if (computeFactor() != 0 || simplex_update_count < 2) return false;
        // The singular basis appeared after this many updates, so the next factorisation is asked
        // for sooner: 40 updates give a limit of 20.
        const int new_update_limit = simplex_update_count / 2;
        hgLogDev(options_->log_options, HgLogType::kWarning,
                 "Rank deficiency of %d after %d simplex updates, so backtracking: max updates reduced from %d to "
                 "%d\n",
                 rank_deficiency, simplex_update_count, info_.update_limit, new_update_limit);
        info_.update_limit = new_update_limit;
    } else {
        // A full-rank basis becomes the new point to fall back to, and the update limit returns to
        // its option value after an earlier reduction.
        putBacktrackingBasis(basicIndex_before_compute_factor);
        info_.backtracking_ = false;
        info_.update_limit = options_->simplex_update_limit;
    }
    // After backtracking, getBacktrackingBasis has replaced the parked weights with the saved
    // ones, so this gathers weights that fit the restored basis.
    analysis_.simplexTimerStart(PermWtClock);
    for (int i = 0; i < num_row; i++)
        dual_edge_weight_[static_cast<size_t>(i)] =
            scattered_dual_edge_weight_[static_cast<size_t>(basis_.basicIndex_[static_cast<size_t>(i)])];
    analysis_.simplexTimerStop(PermWtClock);
    return true;
}

// Seconds left for a factorisation, or -1 for no limit when the time limit is infinite or there is
// no timer.
double SimplexDataK::factorTimeLeft() const {
    const double time_limit = options_->time_limit;
    if (!(time_limit < kHgInf) || timer_ == nullptr) return -1;
    // Clamped at 0, because a negative result would be read as no limit: a limit of 60 read at 61
    // gives 0, not -1.
    return std::max(0.0, time_limit - timer_->read(HgTimer::kRunClock));
}

// Restores the saved basis with its cost and bound flags, shifts and edge weights. The weights go
// into the vector held by variable, not into dual_edge_weight_, so the caller must gather them by
// row. Returns false and changes nothing if no basis was saved.
bool SimplexDataK::getBacktrackingBasis() {
    if (!info_.valid_backtracking_basis_) return false;
    basis_ = info_.backtracking_basis_;
    info_.costs_shifted = info_.backtracking_basis_costs_shifted_ != 0;
    info_.costs_perturbed = info_.backtracking_basis_costs_perturbed_ != 0;
    info_.bounds_shifted = info_.backtracking_basis_bounds_shifted_ != 0;
    info_.bounds_perturbed = info_.backtracking_basis_bounds_perturbed_ != 0;
    info_.workShift_ = info_.backtracking_basis_workShift_;
    const size_t num_tot = static_cast<size_t>(lp_.num_col_ + lp_.num_row_);
    scattered_dual_edge_weight_.resize(std::max(scattered_dual_edge_weight_.size(), num_tot));
    std::copy_n(info_.backtracking_basis_edge_weight_.begin(),
                std::min(num_tot, info_.backtracking_basis_edge_weight_.size()), scattered_dual_edge_weight_.begin());
    return true;
}

// Saves the current basis as it stands. The weights are first spread by variable, because the
// overload called below copies them from that vector.
void SimplexDataK::putBacktrackingBasis() {
    const int num_row = lp_.num_row_;
    analysis_.simplexTimerStart(PermWtClock);
    for (int i = 0; i < num_row; i++)
        scattered_dual_edge_weight_[static_cast<size_t>(basis_.basicIndex_[static_cast<size_t>(i)])] =
            dual_edge_weight_[static_cast<size_t>(i)];
    analysis_.simplexTimerStop(PermWtClock);
    putBacktrackingBasis(basis_.basicIndex_);
}

// Expects scattered_dual_edge_weight_ to be up to date; only the row order comes from the
// argument, the rest of the basis from basis_.
void SimplexDataK::putBacktrackingBasis(const std::vector<int>& basicIndex_before_compute_factor) {
    info_.valid_backtracking_basis_ = true;
    info_.backtracking_basis_ = basis_;
    info_.backtracking_basis_.basicIndex_ = basicIndex_before_compute_factor;
    info_.backtracking_basis_costs_shifted_ = info_.costs_shifted ? 1 : 0;
    info_.backtracking_basis_costs_perturbed_ = info_.costs_perturbed ? 1 : 0;
    info_.backtracking_basis_bounds_shifted_ = info_.bounds_shifted ? 1 : 0;
    info_.backtracking_basis_bounds_perturbed_ = info_.bounds_perturbed ? 1 : 0;
    info_.backtracking_basis_workShift_ = info_.workShift_;
    const size_t num_tot = static_cast<size_t>(lp_.num_col_ + lp_.num_row_);
    info_.backtracking_basis_edge_weight_.assign(
        scattered_dual_edge_weight_.begin(),
        scattered_dual_edge_weight_.begin() +
            static_cast<std::ptrdiff_t>(std::min(num_tot, scattered_dual_edge_weight_.size())));
}

// Decides whether a rebuild needs a new factor. Without updates the factor already belongs to the
// basis; for the reasons listed, a measured solve error can show that the updated factor is still
// good enough.
bool SimplexDataK::rebuildRefactor(int rebuild_reason) {
    if (info_.update_count == 0) return false;
    if (!options_->no_unnecessary_rebuild_refactor) return true;
    switch (rebuild_reason) {
        case kRebuildReasonNo:
        case kRebuildReasonPossiblyOptimal:
        case kRebuildReasonPossiblyPhase1Feasible:
        case kRebuildReasonPossiblyPrimalUnbounded:
        case kRebuildReasonPossiblyDualUnbounded:
        case kRebuildReasonPrimalInfeasibleInPrimalSimplex: {
            const double tolerance = options_->rebuild_refactor_solution_error_tolerance;
            // A tolerance of 0 or less switches the measurement off, and the updated factor is
            // then kept for these reasons.
            return tolerance > 0 && factorSolveError() > tolerance;
        }
        default: return true;
    }
}

// Estimates the factor's error by solving two systems with a known sparse solution x, one with B
// and one with its transpose, and returning the largest deviation at the sampled rows. Needs the
// partitioned row-wise copy.
double SimplexDataK::factorSolveError() {
    const int num_col = lp_.num_col_;
    const int num_row = lp_.num_row_;
    const int num_tot = num_col + num_row;
    HgVectorBase<double> ftran_rhs;
    HgVectorBase<double> btran_rhs;
    ftran_rhs.setup(num_row);
    btran_rhs.setup(num_row);
    ftran_rhs.clear();
    HgRandom random(1);
    // Half the rows, rounded up, but at most 50: 7 rows give 4 samples and 200 rows give 50. The
    // number never exceeds the number of rows, so the loop below can find enough distinct ones.
    const int num_sample = std::min(50, (num_row + 1) / 2);
    std::vector<int> sample_row;
    std::vector<double> sample_value;
    std::vector<char> sampled(static_cast<size_t>(num_row), 0);
    while (static_cast<int>(sample_row.size()) < num_sample) {
        const int row = num_row < 2 ? 0 : static_cast<int>(random.integer(static_cast<unsigned>(num_row)));
        if (sampled[static_cast<size_t>(row)]) continue;
        const double value = random.fraction();
        sample_row.push_back(row);
        sample_value.push_back(value);
        sampled[static_cast<size_t>(row)] = 1;
        // Adds value times the basic column at this position, so the right-hand side becomes B x
        // and the solve should return value there.
        lp_.a_matrix_.collectAj(ftran_rhs, basis_.basicIndex_[static_cast<size_t>(row)], value);
    }
    // B^T x from the basic part of each sampled row of the row-wise copy.
    btran_rhs.clear();
    std::vector<double> scatter(static_cast<size_t>(num_tot), 0.0);
    for (size_t k = 0; k < sample_row.size(); k++) {
        const int row = sample_row[k];
        const double value = sample_value[k];
        for (int iEl = ar_matrix_.p_end_[static_cast<size_t>(row)];
             iEl < ar_matrix_.start_[static_cast<size_t>(row) + 1]; iEl++)
            scatter[static_cast<size_t>(ar_matrix_.index_[static_cast<size_t>(iEl)])] +=
                value * ar_matrix_.value_[static_cast<size_t>(iEl)];
        // Logicals are not stored in the row-wise copy, so the unit entry of a basic logical is
        // added by hand.
        const int logical = num_col + row;
        if (!basis_.nonbasicFlag_[static_cast<size_t>(logical)]) scatter[static_cast<size_t>(logical)] = value;
    }
    // Gathers the products, held by variable, into basis positions, which is the order the
    // transposed solve takes its right-hand side in.
    for (int i = 0; i < num_row; i++) {
        const double value = scatter[static_cast<size_t>(basis_.basicIndex_[static_cast<size_t>(i)])];
        if (value == 0) continue;
        btran_rhs.array[static_cast<size_t>(i)] = value;
        btran_rhs.index[static_cast<size_t>(btran_rhs.count++)] = i;
    }
    const double expected_density = num_sample * info_.col_aq_density;
    simplex_nla_.ftran(ftran_rhs, expected_density);
    simplex_nla_.btran(btran_rhs, expected_density);
    double ftran_error = 0;
    double btran_error = 0;
    for (size_t k = 0; k < sample_row.size(); k++) {
        const size_t row = static_cast<size_t>(sample_row[k]);
        ftran_error = std::max(ftran_error, std::fabs(ftran_rhs.array[row] - sample_value[k]));
        btran_error = std::max(btran_error, std::fabs(btran_rhs.array[row] - sample_value[k]));
    }
    return std::max(ftran_error, btran_error);
}

bool SimplexDataK::lpFactorRowCompatible() const { return lpFactorRowCompatible(lp_.num_row_); }

// The factor must have as many rows as the LP, or its solves would index vectors of another
// length. A mismatch is logged and reported as false.
bool SimplexDataK::lpFactorRowCompatible(int expected_num_row) const {
    const int factor_num_row = simplex_nla_.factor_.num_row;
    if (factor_num_row == expected_num_row) return true;
    hgLogDev(options_->log_options, HgLogType::kError,
             "SimplexDataK::initialiseSimplexLpBasisAndFactor: LP(%6d, %6d) has factor_num_row = %d\n", lp_.num_col_,
             expected_num_row, factor_num_row);
    return false;
}

// Shared path of the kernel's solves. The density passed in predicts the fill of the result and is
// then updated with the fill observed, so the next solve of the same kind starts from a better
// estimate.
void SimplexDataK::recordedSolve(int operation, HgVectorBase<double>& rhs, double& density, bool transposed) {
    // Recorded before the solve, which overwrites rhs with its result.
    if (analysis_.analyse_summary_data) analysis_.operationRecordBefore(operation, rhs, density);
    if (transposed)
        simplex_nla_.btran(rhs, density, serialFactorClock());
    else
        simplex_nla_.ftran(rhs, density, serialFactorClock());
    if (analysis_.analyse_summary_data) analysis_.operationRecordAfter(operation, rhs);
    const int num_row = lp_.num_row_;
    if (num_row > 0) updateOperationResultDensity(static_cast<double>(rhs.count) / num_row, density);
}

// Computes the tableau column of variable iCol by solving with B, so col_aq holds how the basic
// variables respond to it.
void SimplexDataK::pivotColumnFtran(int iCol, HgVectorBase<double>& col_aq) {
    analysis_.simplexTimerStart(FtranClock);
    col_aq.clear();
    col_aq.packFlag = true;
    lp_.a_matrix_.collectAj(col_aq, iCol, 1.0);
    recordedSolve(kSimplexNlaFtran, col_aq, info_.col_aq_density, false);
    analysis_.simplexTimerStop(FtranClock);
}

// Computes row iRow of the basis inverse from a unit vector; pricing it with the matrix gives the
// tableau row.
void SimplexDataK::unitBtran(int iRow, HgVectorBase<double>& row_ep) {
    analysis_.simplexTimerStart(BtranClock);
    row_ep.clear();
    row_ep.count = 1;
    row_ep.index[0] = iRow;
    row_ep.array[static_cast<size_t>(iRow)] = 1;
    row_ep.packFlag = true;
    recordedSolve(kSimplexNlaBtranEp, row_ep, info_.row_ep_density, true);
    analysis_.simplexTimerStop(BtranClock);
}

void SimplexDataK::fullBtran(HgVectorBase<double>& buffer) {
    analysis_.simplexTimerStart(BtranFullClock);
    recordedSolve(kSimplexNlaBtranFull, buffer, info_.dual_col_density, true);
    analysis_.simplexTimerStop(BtranFullClock);
}

void SimplexDataK::transformForUpdate(HgVectorBase<double>* column, HgVectorBase<double>* row_ep, int variable_in,
                                      int* row_out) {
    simplex_nla_.transformForUpdate(column, row_ep, variable_in, *row_out);
}

// Moves a nonbasic boxed variable to its other bound: move 1 at the lower bound becomes -1 with
// the value at the upper bound. The primal values of the basic variables are not adjusted here.
void SimplexDataK::flipBound(int iCol) {
    const size_t j = static_cast<size_t>(iCol);
    const int8_t move = static_cast<int8_t>(-basis_.nonbasicMove_[j]);
    basis_.nonbasicMove_[j] = move;
    info_.workValue_[j] = move == 1 ? info_.workLower_[j] : info_.workUpper_[j];
}

// Updates the factor for one basis change and leaves in hint a reason to refactorise, if there is
// one. The tests run in order and a later one overwrites the reason of an earlier one.
void SimplexDataK::updateFactor(HgVectorBase<double>* column, HgVectorBase<double>* row_ep, int* iRow, int* hint) {
    analysis_.simplexTimerStart(UpdateFactorClock);
    simplex_nla_.update(column, row_ep, iRow, hint);
    // updatePivots has cleared this flag for the new basis; the update makes the factor valid for
    // it, though not fresh.
    status_.has_invert = true;
    if (info_.update_count >= info_.update_limit) *hint = kRebuildReasonUpdateLimitReached;
    // Each update adds a U pivot beyond num_row, and the factor's work
    // vectors can mark only so many of them: refactorise before they run
    // out, whatever the update limit says.
    if (simplex_nla_.factor_.numUPivots() >= lp_.num_row_ + kMaxUpdatesBeyondNumRow)
        *hint = kRebuildReasonUpdateLimitReached;
    // Once the solves since the last factorisation have cost as much as building it, a new factor
    // pays off, but not before 50 updates.
    if (total_synthetic_tick_ >= build_synthetic_tick_ && info_.update_count >= kSyntheticTickUpdateCountThreshold)
        *hint = kRebuildReasonSyntheticClockSaysInvert;
    analysis_.simplexTimerStop(UpdateFactorClock);
    if (debugNlaCheckInvert("SimplexDataK::updateFactor", options_->debug_level - 1) == HgDebugStatus::kError)
        *hint = kRebuildReasonPossiblySingularBasis;
}

// Records the exchange of variable_in and the variable basic in row_out: hash, flags, moves,
// bounds and values. The entering variable's primal value in baseValue_ is left to the caller.
void SimplexDataK::updatePivots(int variable_in, int row_out, int move_out) {
    analysis_.simplexTimerStart(UpdatePivotsClock);
    const size_t r = static_cast<size_t>(row_out);
    const size_t in = static_cast<size_t>(variable_in);
    const int variable_out = basis_.basicIndex_[r];
    const size_t out = static_cast<size_t>(variable_out);
    // The hash is changed for the two variables involved instead of being computed from the whole
    // basis, and the new basis then counts as visited.
    HgHashHelpers::sparse_inverse_combine(basis_.hash, variable_out);
    HgHashHelpers::sparse_combine(basis_.hash, variable_in);
    visited_basis_.insert(basis_.hash);

    basis_.basicIndex_[r] = variable_in;
    basis_.nonbasicFlag_[in] = 0;
    basis_.nonbasicMove_[in] = 0;
    // The row now belongs to the entering variable, so bounds shifted for it in the work arrays
    // take effect here.
    info_.baseLower_[r] = info_.workLower_[in];
    info_.baseUpper_[r] = info_.workUpper_[in];

    basis_.nonbasicFlag_[out] = 1;
    // A fixed variable has no direction to move in, so this case must come before the test of
    // move_out.
    if (info_.workLower_[out] == info_.workUpper_[out]) {
        info_.workValue_[out] = info_.workLower_[out];
        basis_.nonbasicMove_[out] = 0;
    } else if (move_out == -1) {
        // The leaving variable went down to its lower bound.
        info_.workValue_[out] = info_.workLower_[out];
        basis_.nonbasicMove_[out] = 1;
    } else {
        info_.workValue_[out] = info_.workUpper_[out];
        basis_.nonbasicMove_[out] = -1;
    }
    info_.updated_dual_objective_value += info_.workValue_[out] * info_.workDual_[out];
    info_.update_count++;
    const int num_col = lp_.num_col_;
    // A leaving column means one more logical in the basis, unless the entering variable is a
    // column too, when the two changes cancel.
    if (variable_out < num_col) info_.num_basic_logicals++;
    if (variable_in < num_col) info_.num_basic_logicals--;
    status_.has_invert = false;
    status_.has_fresh_invert = false;
    status_.has_fresh_rebuild = false;
    analysis_.simplexTimerStop(UpdatePivotsClock);
}

// Compares the pivot computed from the column with the one from the row, which agree in exact
// arithmetic. Pivots of 2.0 and 1.9 give a measure of 0.1 / 1.9, about 0.053. Returns true only if
// updates have been made, as a fresh factor cannot be improved by repeating it.
bool SimplexDataK::reinvertOnNumericalTrouble(const std::string& method_name, double& numerical_trouble_measure,
                                              double alpha_from_col, double alpha_from_row,
                                              double numerical_trouble_tolerance) {
    const double abs_alpha_from_col = std::fabs(alpha_from_col);
    const double abs_alpha_from_row = std::fabs(alpha_from_row);
    const double min_abs_alpha = std::min(abs_alpha_from_col, abs_alpha_from_row);
    numerical_trouble_measure = std::fabs(abs_alpha_from_col - abs_alpha_from_row) / min_abs_alpha;
    const bool reinvert = info_.update_count > 0 && numerical_trouble_measure > numerical_trouble_tolerance;
    debugReportReinvertOnNumericalTrouble(method_name, numerical_trouble_measure, alpha_from_col, alpha_from_row,
                                          numerical_trouble_tolerance, reinvert);
    if (reinvert) {
        const double threshold = info_.factor_pivot_threshold;
        double new_threshold = 0;
        // Below the default, the threshold rises fivefold up to the default. From there on it
        // rises towards the maximum only when trouble came within 10 updates, a sign that the
        // factor itself, not the chain of updates, is weak.
        if (threshold < kDefaultPivotThreshold)
            new_threshold = std::min(5 * threshold, kDefaultPivotThreshold);
        else if (threshold < kMaxPivotThreshold && info_.update_count < 10)
            new_threshold = std::min(5 * threshold, kMaxPivotThreshold);
        if (new_threshold != 0) {
            hgLogUser(options_->log_options, HgLogType::kWarning, "   Increasing Markowitz threshold to %g\n",
                      new_threshold);
            info_.factor_pivot_threshold = new_threshold;
            simplex_nla_.setPivotThreshold(new_threshold);
        }
    }
    return reinvert;
}

}  // namespace linh
