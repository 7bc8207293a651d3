// SimplexDataK: bad basis changes and taboo candidates, cycling detection
// through the visited-basis set, the infeasibility records and the proof
// of primal infeasibility from a dual ray.
#include <algorithm>
#include <cmath>

#include "solvers/linh/simplex/HgSpx.h"
#include "solvers/linh/util/HgCDouble.h"
#include "solvers/linh/util/HgHashHelpers.h"
#include "solvers/linh/util/HgIO.h"
#include "solvers/linh/util/HgUtils.h"

namespace linh {

// Tells whether a proposed swap should be refused, without making it. With a nonzero
// rebuild_reason, or with -1 for the row or the entering variable, there is no swap to judge and
// no record is touched. A true result always leaves a matching record with its taboo flag set,
// which the apply methods below rely on.
bool SimplexDataK::isBadBasisChange(SimplexAlgorithm algorithm, int variable_in, int row_out, int rebuild_reason) {
    if (rebuild_reason) return false;
    if (variable_in == -1 || row_out == -1) return false;
    const int variable_out = basis_.basicIndex_[static_cast<size_t>(row_out)];
    // Works on a copy, as the swap is only a candidate: taking out the leaving variable and
    // putting in the entering one gives the hash of the new basis without hashing the whole of it,
    // and basis_.hash keeps describing the current one.
    uint64_t new_hash = basis_.hash;
    HgHashHelpers::sparse_inverse_combine(new_hash, variable_out);
    HgHashHelpers::sparse_combine(new_hash, variable_in);
    if (visited_basis_.find(new_hash)) {
        // One return to a visited basis is let through and only noted; the next in line is
        // refused. With a hit at iteration 41, the stored value becomes 41, and a hit at iteration
        // 42 equals 41 + 1 and counts as cycling. A hit at 43 instead would only move the stored
        // value to 43.
        if (iteration_count_ == previous_iteration_cycling_detected_ + 1) {
            // A visited basis in two successive iterations: cycling.
            if (algorithm == kSimplexAlgorithmDual)
                analysis_.num_dual_cycling_detection++;
            else
                analysis_.num_primal_cycling_detection++;
            hgLogDev(options_->log_options, HgLogType::kWarning, " basis change (%d out; %d in) is bad\n", variable_out,
                     variable_in);
            addBadBasisChange(row_out, variable_out, variable_in, kBadBasisChangeReasonCycling, true);
            return true;
        }
        previous_iteration_cycling_detected_ = iteration_count_;
    }
    for (HgSimplexBadBasisChangeRecord& record : bad_basis_change_) {
        // The reason is not compared, so a swap recorded for any reason is refused again, and its
        // flag is switched back on if it had been cleared.
        if (record.variable_out == variable_out && record.variable_in == variable_in && record.row_out == row_out) {
            record.taboo = true;
            return true;
        }
    }
    return false;
}

// Keeps at most one record for each combination of row, variables and reason: a repeated call only
// resets the taboo flag and leaves save_value alone. The returned position holds only until
// records are erased, since erasing shifts the later ones.
int SimplexDataK::addBadBasisChange(int row_out, int variable_out, int variable_in, BadBasisChangeReason reason,
                                    bool taboo) {
    for (size_t k = 0; k < bad_basis_change_.size(); k++) {
        HgSimplexBadBasisChangeRecord& record = bad_basis_change_[k];
        if (record.row_out == row_out && record.variable_out == variable_out && record.variable_in == variable_in &&
            record.reason == reason) {
            record.taboo = taboo;
            return static_cast<int>(k);
        }
    }
    HgSimplexBadBasisChangeRecord record;
    record.taboo = taboo;
    record.row_out = row_out;
    record.variable_out = variable_out;
    record.variable_in = variable_in;
    record.reason = reason;
    record.save_value = 0;
    bad_basis_change_.push_back(record);
    return static_cast<int>(bad_basis_change_.size()) - 1;
}

void SimplexDataK::clearBadBasisChange(BadBasisChangeReason reason) {
    if (reason == kBadBasisChangeReasonAll) {
        bad_basis_change_.clear();
        return;
    }
    bad_basis_change_.erase(std::remove_if(bad_basis_change_.begin(), bad_basis_change_.end(),
                                           [reason](const auto& record) { return record.reason == reason; }),
                            bad_basis_change_.end());
}

// Forgets records that the latest step has made stale. The step changes the value in a record's
// row by the column entry times theta; once that reaches the primal tolerance, the refused swap
// may deserve another try. With entry 0.5, theta 1e-6 and tolerance 1e-7, the change is 5e-7 and
// the record goes; with theta 1e-8 it stays.
void SimplexDataK::updateBadBasisChange(const HgVectorBase<double>& column, double theta) {
    const double tolerance = options_->primal_feasibility_tolerance;
    bad_basis_change_.erase(
        std::remove_if(bad_basis_change_.begin(), bad_basis_change_.end(),
                       [&](const auto& record) {
                           return std::fabs(column.array[static_cast<size_t>(record.row_out)] * theta) >= tolerance;
                       }),
        bad_basis_change_.end());
}

// Lifts the ban but keeps the records, so isBadBasisChange can still recognise the same swaps and
// ban them again.
void SimplexDataK::clearBadBasisChangeTabooFlag() {
    for (HgSimplexBadBasisChangeRecord& record : bad_basis_change_) record.taboo = false;
}

bool SimplexDataK::tabooBadBasisChange() const {
    return std::any_of(bad_basis_change_.begin(), bad_basis_change_.end(),
                       [](const auto& record) { return record.taboo; });
}

// Hides taboo rows from a choice made on values, which is indexed by row. Each call must be paired
// with unapplyTabooRowOut before records are added, erased or change their flag, or the wrong
// entries would be restored. The variable_in pair uses the same save_value field, so the two pairs
// must not overlap on the same records.
void SimplexDataK::applyTabooRowOut(std::vector<double>& values, double overwrite_with) {
    for (HgSimplexBadBasisChangeRecord& record : bad_basis_change_) {
        if (!record.taboo) continue;
        double& value = values[static_cast<size_t>(record.row_out)];
        // Two records may share a row. If its value is 7 and the overwrite is 0, the first record
        // saves 7 and the second saves 0; undoing them in reverse writes 0 and then 7.
        record.save_value = value;
        value = overwrite_with;
    }
}

void SimplexDataK::unapplyTabooRowOut(std::vector<double>& values) {
    // Last to first, so that shared entries get their first saved value.
    for (auto it = bad_basis_change_.rbegin(); it != bad_basis_change_.rend(); ++it)
        if (it->taboo) values[static_cast<size_t>(it->row_out)] = it->save_value;
}

// Same scheme as applyTabooRowOut, but values is indexed by variable, so it must reach the largest
// entering variable on record, logicals included.
void SimplexDataK::applyTabooVariableIn(std::vector<double>& values, double overwrite_with) {
    for (HgSimplexBadBasisChangeRecord& record : bad_basis_change_) {
        if (!record.taboo) continue;
        double& value = values[static_cast<size_t>(record.variable_in)];
        record.save_value = value;
        value = overwrite_with;
    }
}

// Runs backwards for the same reason as unapplyTabooRowOut: several taboo records can name one
// entering variable with different rows.
void SimplexDataK::unapplyTabooVariableIn(std::vector<double>& values) {
    for (auto it = bad_basis_change_.rbegin(); it != bad_basis_change_.rend(); ++it)
        if (it->taboo) values[static_cast<size_t>(it->variable_in)] = it->save_value;
}

// ---------------------------------------------------------------------------
// Infeasibility records

void SimplexDataK::computeInfeasibilitiesForReporting(SimplexAlgorithm algorithm, int solve_phase) {
    computeSimplexPrimalInfeasible();
    // In dual phase 1 the duals are judged by the LP's own bounds instead of the working ones.
    // That result goes to lp_dual_infeasibility_, so the dual fields of info_ keep their former
    // values on this path.
    if (algorithm == kSimplexAlgorithmDual && solve_phase == 1)
        computeSimplexLpDualInfeasible();
    else
        computeSimplexDualInfeasible();
}

void SimplexDataK::computeSimplexPrimalInfeasible() {
    analysis_.simplexTimerStart(ComputePrIfsClock);
    const double tolerance = options_->primal_feasibility_tolerance;
    int num = 0;
    double max_infeasibility = 0;
    double sum_infeasibility = 0;
    // A violation within the tolerance adds nothing, but a larger one is measured from the bound
    // itself. With lower bound 0, tolerance 1e-7 and value -3e-7, the amount is 3e-7, not 2e-7.
    auto record = [&](double value, double lower, double upper) {
        double infeasibility = 0;
        if (value < lower - tolerance)
            infeasibility = lower - value;
        else if (value > upper + tolerance)
            infeasibility = value - upper;
        else
            return;
        if (infeasibility > 0) {
            // Not implied by the tests above: value < lower - tolerance and lower - value >
            // tolerance can differ through rounding.
            if (infeasibility > tolerance) num++;
            max_infeasibility = std::max(max_infeasibility, infeasibility);
            sum_infeasibility += infeasibility;
        }
    };
    const int num_tot = lp_.num_col_ + lp_.num_row_;
    for (int variable = 0; variable < num_tot; variable++) {
        const size_t v = static_cast<size_t>(variable);
        // Basic variables are skipped here because their values are held by row in baseValue_ and
        // are checked in the next loop; together the loops see each variable once.
        if (basis_.nonbasicFlag_[v]) record(info_.workValue_[v], info_.workLower_[v], info_.workUpper_[v]);
    }
    for (int iRow = 0; iRow < lp_.num_row_; iRow++) {
        const size_t i = static_cast<size_t>(iRow);
        record(info_.baseValue_[i], info_.baseLower_[i], info_.baseUpper_[i]);
    }
    info_.num_primal_infeasibilities = num;
    info_.max_primal_infeasibility = max_infeasibility;
    info_.sum_primal_infeasibilities = sum_infeasibility;
    analysis_.simplexTimerStop(ComputePrIfsClock);
}

void SimplexDataK::computeSimplexDualInfeasible() {
    analysis_.simplexTimerStart(ComputeDuIfsClock);
    const double tolerance = options_->dual_feasibility_tolerance;
    int num = 0;
    double max_infeasibility = 0;
    double sum_infeasibility = 0;
    const int num_tot = lp_.num_col_ + lp_.num_row_;
    for (int variable = 0; variable < num_tot; variable++) {
        const size_t v = static_cast<size_t>(variable);
        if (!basis_.nonbasicFlag_[v]) continue;
        const double dual = info_.workDual_[v];
        const bool free = hg_isInfinity(-info_.workLower_[v]) && hg_isInfinity(info_.workUpper_[v]);
        // A free variable has no bound to rest at, so a dual of either sign is a violation.
        // Otherwise the move gives the sign: with move 1 and dual -0.2 the result is 0.2, with
        // dual 0.2 it is -0.2 and is ignored. A move of 0 gives 0 whatever the dual.
        const double infeasibility = free ? std::fabs(dual) : -basis_.nonbasicMove_[v] * dual;
        if (infeasibility > 0) {
            // The tolerance governs only the count; smaller positive amounts still enter the
            // maximum and the sum, unlike in the primal case. So the sum can be positive while the
            // count is 0.
            if (infeasibility >= tolerance) num++;
            max_infeasibility = std::max(max_infeasibility, infeasibility);
            sum_infeasibility += infeasibility;
        }
    }
    info_.num_dual_infeasibilities = num;
    info_.max_dual_infeasibility = max_infeasibility;
    info_.sum_dual_infeasibilities = sum_infeasibility;
    analysis_.simplexTimerStop(ComputeDuIfsClock);
}

void SimplexDataK::computeSimplexLpDualInfeasible() {
    const double tolerance = options_->dual_feasibility_tolerance;
    int num = 0;
    double max_infeasibility = 0;
    double sum_infeasibility = 0;
    auto record = [&](double infeasibility) {
        if (infeasibility <= 0) return;
        if (infeasibility >= tolerance) num++;
        max_infeasibility = std::max(max_infeasibility, infeasibility);
        sum_infeasibility += infeasibility;
    };
    // Judged against the LP's own bounds: the sign a dual must have
    // follows from which bound is finite.
    auto infeasibility_of = [](double dual, double lower, double upper) {
        const bool lower_finite = !hg_isInfinity(-lower);
        const bool upper_finite = !hg_isInfinity(upper);
        if (lower_finite && !upper_finite) return -dual;
        if (!lower_finite && upper_finite) return dual;
        if (!lower_finite && !upper_finite) return std::fabs(dual);
        // With both bounds finite, either sign of the dual can be met by resting at the suitable
        // bound, so there is nothing to report.
        return 0.0;
    };
    const int num_col = lp_.num_col_;
    for (int iCol = 0; iCol < num_col; iCol++) {
        const size_t j = static_cast<size_t>(iCol);
        if (!basis_.nonbasicFlag_[j]) continue;
        record(infeasibility_of(info_.workDual_[j], lp_.col_lower_[j], lp_.col_upper_[j]));
    }
    for (int iRow = 0; iRow < lp_.num_row_; iRow++) {
        const size_t v = static_cast<size_t>(num_col + iRow);
        // Example for the bounds passed below: a row with lower bound 2 and no upper bound gives
        // its logical the range from minus infinity to -2. Only the upper bound is finite, so a
        // positive dual is the infeasibility.
        if (!basis_.nonbasicFlag_[v]) continue;
        // The logical has the negated row bounds.
        record(infeasibility_of(info_.workDual_[v], -lp_.row_upper_[static_cast<size_t>(iRow)],
                                -lp_.row_lower_[static_cast<size_t>(iRow)]));
    }
    lp_dual_infeasibility_.num = num;
    lp_dual_infeasibility_.max = max_infeasibility;
    lp_dual_infeasibility_.sum = sum_infeasibility;
}

// Leaves the count as it is, for use when the number is still known but the sizes are not.
void SimplexDataK::invalidatePrimalMaxSumInfeasibilityRecord() {
    info_.max_primal_infeasibility = kHgInf;
    info_.sum_primal_infeasibilities = kHgInf;
}

void SimplexDataK::invalidatePrimalInfeasibilityRecord() {
    // A real count cannot be negative, so -1 marks it as unknown; infinity does the same for the
    // maximum and the sum.
    info_.num_primal_infeasibilities = -1;
    invalidatePrimalMaxSumInfeasibilityRecord();
}

void SimplexDataK::invalidateDualMaxSumInfeasibilityRecord() {
    info_.max_dual_infeasibility = kHgInf;
    info_.sum_dual_infeasibilities = kHgInf;
}

void SimplexDataK::invalidateDualInfeasibilityRecord() {
    info_.num_dual_infeasibilities = -1;
    invalidateDualMaxSumInfeasibilityRecord();
}

// Logicals are numbered from num_col_ upwards, so a single smaller index in the basis settles the
// answer. With no rows the result is true.
bool SimplexDataK::logicalBasis() const {
    const int num_col = lp_.num_col_;
    for (int iRow = 0; iRow < lp_.num_row_; iRow++)
        if (basis_.basicIndex_[static_cast<size_t>(iRow)] < num_col) return false;
    return true;
}

void SimplexDataK::updateMatrix(int variable_in, int variable_out) {
    analysis_.simplexTimerStart(UpdateMatrixClock);
    ar_matrix_.update(variable_in, variable_out, lp_.a_matrix_);
    analysis_.simplexTimerStop(UpdateMatrixClock);
}

// May build the row-wise matrix as a side effect, which is why it is not const. A row without
// entries gives -1, so callers must not take the result to be nonnegative.
double SimplexDataK::getMaxAbsRowValue(int row) {
    if (!status_.has_ar_matrix) initialisePartitionedRowwiseMatrix();
    double max_value = -1;
    for (int iEl = ar_matrix_.start_[static_cast<size_t>(row)]; iEl < ar_matrix_.start_[static_cast<size_t>(row) + 1];
         iEl++)
        max_value = std::max(max_value, std::fabs(ar_matrix_.value_[static_cast<size_t>(iEl)]));
    return max_value;
}

// Looks only at the first count entries of values, which must hold at least that many. An empty
// range gives the neutral scale 1.
double SimplexDataK::getValueScale(int count, const std::vector<double>& values) const {
    if (count <= 0) return 1.0;
    double max_abs_value = 0;
    for (int k = 0; k < count; k++) max_abs_value = std::max(max_abs_value, std::fabs(values[static_cast<size_t>(k)]));
    return nearestPowerOfTwoScale(max_abs_value);
}

// Rebuilds the ray as a row of the basis inverse, from the recorded row index and sign, and hands
// it to the overload below. The record must hold a valid row of the current basis.
bool SimplexDataK::proofOfPrimalInfeasibility() {
    HgVectorBase<double> row_ep;
    row_ep.setup(lp_.num_row_);
    unitBtran(dual_ray_record_.index, row_ep);
    return proofOfPrimalInfeasibility(row_ep, dual_ray_record_.sign);
}

// Uses the ray entries as row multipliers. The row bounds then give a lower limit on the combined
// row, and the column bounds an upper limit on it; if the lower exceeds the upper, no point
// satisfies both. For x + y >= 5 with x and y in [0, 2] and multiplier 1, the limits are 5 and 4,
// so the gap is 1 and the proof holds. The caller's row_ep is changed: its sign is applied and
// some entries become zero.
bool SimplexDataK::proofOfPrimalInfeasibility(HgVectorBase<double>& row_ep, int move_out) {
    // Read before the loop because getMaxAbsRowValue may build the row-wise matrix; the product
    // below goes by the state on entry.
    const bool use_row_wise_matrix = status_.has_ar_matrix;
    const double small_matrix_value = options_->small_matrix_value;
    HgCDouble proof_lower = 0.0;
    for (int k = 0; k < row_ep.count; k++) {
        const int iRow = row_ep.index[static_cast<size_t>(k)];
        double& value = row_ep.array[static_cast<size_t>(iRow)];
        const double max_abs_row_value = getMaxAbsRowValue(iRow);
        // Drops a multiplier too small to matter even against the largest entry of its row. Any
        // choice of multipliers gives a valid inequality, so dropping one can weaken the proof but
        // not falsify it, provided it happens before the product is formed.
        if (std::fabs(value * max_abs_row_value) <= small_matrix_value) {
            value = 0;
            continue;
        }
        value *= move_out;
        if (value > 0) {
            const double lower = lp_.row_lower_[static_cast<size_t>(iRow)];
            // A positive multiplier needs the row's lower bound. Without one the row would push
            // the lower limit to minus infinity, so it is left out instead.
            if (hg_isInfinity(-lower)) {
                value = 0;
                continue;
            }
            proof_lower += value * lower;
        } else {
            const double upper = lp_.row_upper_[static_cast<size_t>(iRow)];
            if (hg_isInfinity(upper)) {
                value = 0;
                continue;
            }
            // A negative multiplier turns the inequality round: with -2 and a row that is at most
            // 3, the scaled row is at least -6.
            proof_lower += value * upper;
        }
    }
    // The combined row is kept in members, so it remains after the call; clearing removes the
    // result of an earlier proof.
    proof_index_.clear();
    proof_value_.clear();
    if (use_row_wise_matrix)
        ar_matrix_.productTransposeQuad(proof_value_, proof_index_, row_ep, -2);
    else
        lp_.a_matrix_.productTransposeQuad(proof_value_, proof_index_, row_ep, -2);

    HgCDouble implied_upper = 0.0;
    HgCDouble infinite_part = 0.0;
    const size_t proof_num_nz = proof_index_.size();
    for (size_t k = 0; k < proof_num_nz; k++) {
        const size_t iCol = static_cast<size_t>(proof_index_[k]);
        const double value = proof_value_[k];
        if (value > 0) {
            if (hg_isInfinity(lp_.col_upper_[iCol])) {
                infinite_part += value;
                // Coefficients on missing bounds are summed and tolerated up to small_matrix_value
                // in total. Past that the upper limit is infinite, so the loop can stop: the
                // partly built implied_upper no longer matters, because finite_implied_upper will
                // be false.
                if (infinite_part.value() > small_matrix_value) break;
            } else {
                implied_upper += value * lp_.col_upper_[iCol];
            }
        } else {
            if (hg_isInfinity(-lp_.col_lower_[iCol])) {
                infinite_part += -value;
                if (infinite_part.value() > small_matrix_value) break;
            } else {
                // The largest value of a term with a negative coefficient comes from the column's
                // lower bound: coefficient -2 with lower bound 1 adds -2.
                implied_upper += value * lp_.col_lower_[iCol];
            }
        }
    }
    const bool finite_implied_upper = infinite_part.value() <= small_matrix_value;
    const double gap = (proof_lower - implied_upper).value();
    return finite_implied_upper && gap > options_->primal_feasibility_tolerance;
}

// Measures how far row_ep is from solving the transposed basis system whose right-hand side is the
// unit vector of row_out. Starting that entry at -1 and adding the product gives product minus
// right-hand side, summed in HgCDouble because near a solution the terms almost cancel. It reads
// row_ep.array directly, so entries missing from the index list still count.
void SimplexDataK::unitBtranResidual(int row_out, const HgVectorBase<double>& row_ep, HgVectorBase<double>& residual,
                                     double& residual_norm) {
    const int num_row = lp_.num_row_;
    const int num_col = lp_.num_col_;
    std::vector<HgCDouble> quad_residual(static_cast<size_t>(num_row), HgCDouble(0.0));
    quad_residual[static_cast<size_t>(row_out)] = -1.0;
    for (int iRow = 0; iRow < num_row; iRow++) {
        const int variable = basis_.basicIndex_[static_cast<size_t>(iRow)];
        HgCDouble& value = quad_residual[static_cast<size_t>(iRow)];
        if (variable < num_col) {
            for (int iEl = lp_.a_matrix_.start_[static_cast<size_t>(variable)];
                 iEl < lp_.a_matrix_.start_[static_cast<size_t>(variable) + 1]; iEl++)
                value += row_ep.array[static_cast<size_t>(lp_.a_matrix_.index_[static_cast<size_t>(iEl)])] *
                         lp_.a_matrix_.value_[static_cast<size_t>(iEl)];
        } else {
            // The column of a logical is a unit vector, so its product with row_ep is just the
            // entry of that row.
            value += row_ep.array[static_cast<size_t>(variable - num_col)];
        }
    }
    // The loop below writes only nonzero entries and appends at count, so old contents must go
    // first.
    residual.clear();
    residual.packFlag = false;
    residual_norm = 0;
    for (int iRow = 0; iRow < num_row; iRow++) {
        const double value = quad_residual[static_cast<size_t>(iRow)].value();
        if (value == 0) continue;
        residual.array[static_cast<size_t>(iRow)] = value;
        residual.index[static_cast<size_t>(residual.count++)] = iRow;
        residual_norm = std::max(residual_norm, std::fabs(value));
    }
}

// Does one refinement step: with residual r, solving the transposed system for r gives the error
// of row_ep, which is then subtracted. row_ep must already hold an approximate solution for
// row_out.
void SimplexDataK::unitBtranIterativeRefinement(int row_out, HgVectorBase<double>& row_ep) {
    const int num_row = lp_.num_row_;
    HgVectorBase<double> residual;
    residual.setup(num_row);
    double residual_norm = 0;
    unitBtranResidual(row_out, row_ep, residual, residual_norm);
    // An exact solution needs no correction and is left untouched, index list included; this also
    // keeps a zero norm away from the scaling.
    if (residual_norm == 0) return;
    const double scale = nearestPowerOfTwoScale(residual_norm);
    for (int k = 0; k < residual.count; k++)
        residual.array[static_cast<size_t>(residual.index[static_cast<size_t>(k)])] *= scale;
    simplex_nla_.btran(residual, 1.0);
    // The correction can create new nonzeros and cancel old ones, so the index list is rebuilt
    // over all rows rather than patched.
    row_ep.count = 0;
    for (int iRow = 0; iRow < num_row; iRow++) {
        const size_t i = static_cast<size_t>(iRow);
        const double correction = residual.array[i];
        // The solve is linear, so dividing by scale undoes the scaling of the residual made before
        // it.
        if (correction != 0) row_ep.array[i] -= correction / scale;
        // Tiny leftovers become exact zeros and stay out of the index list, so that array and list
        // agree.
        if (std::fabs(row_ep.array[i]) < kHgTiny) {
            row_ep.array[i] = 0;
        } else {
            row_ep.index[static_cast<size_t>(row_ep.count++)] = iRow;
        }
    }
}

}  // namespace linh
