// SimplexDataK: work costs and bounds with their perturbations, the random
// vectors behind them, and the primal and dual values and objectives
// computed from scratch with the current invert.
#include <algorithm>
#include <cmath>

#include "solvers/linh/simplex/HgSpx.h"
#include "solvers/linh/util/HgIO.h"
#include "solvers/linh/util/HgUtils.h"

namespace linh {

namespace {
// Base of the dual simplex's cost perturbation, per unit of cost scale.
constexpr double kCostPerturbationBase = 5e-7;
// Row costs are zero before perturbation, so this base is used as an absolute size. It is far
// below the column base, so rows are barely disturbed.
constexpr double kRowCostPerturbationBase = 1e-12;
// Used by initialiseBound as a relative change for bounds of magnitude 1 or more and as an
// absolute change for bounds between -1 and 1.
constexpr double kBoundPerturbationBase = 5e-7;
}  // namespace

// Copies the options into info_, from which initialiseCost and initialiseBound read their
// multipliers. A later change to options_ therefore has no effect on them until this method or
// updateSimplexOptions runs again.
void SimplexDataK::setSimplexOptions() {
    const HgOptions& options = *options_;
    info_.dual_edge_weight_strategy = options.simplex_dual_edge_weight_strategy;
    info_.price_strategy = options.simplex_price_strategy;
    info_.dual_simplex_cost_perturbation_multiplier = options.dual_simplex_cost_perturbation_multiplier;
    info_.primal_simplex_bound_perturbation_multiplier = options.primal_simplex_bound_perturbation_multiplier;
    info_.factor_pivot_threshold = options.factor_pivot_threshold;
    info_.update_limit = options.simplex_update_limit;
    // Seeding restarts the random sequence. The permutations and perturbations that follow depend
    // on the seed and on how many numbers have been drawn since this call.
    random_.initialise(static_cast<uint64_t>(options.random_seed));
    info_.store_squared_primal_infeasibility = true;
}

// Refreshes just the two perturbation multipliers. The strategies, the update limit and the state
// of random_ stay as they were, whereas calling setSimplexOptions here would restart the random
// sequence.
void SimplexDataK::updateSimplexOptions() {
    info_.dual_simplex_cost_perturbation_multiplier = options_->dual_simplex_cost_perturbation_multiplier;
    info_.primal_simplex_bound_perturbation_multiplier = options_->primal_simplex_bound_perturbation_multiplier;
}

// Tells the caller that the LP has no rows, and so no basic variables to iterate on. It logs and
// returns true; acting on that is left to the caller.
bool SimplexDataK::isUnconstrainedLp() {
    if (lp_.num_row_ > 0) return false;
    hgLogDev(options_->log_options, HgLogType::kError,
             "HgSpxDual::solve called for LP with non-positive (%d) number of constraints\n", lp_.num_row_);
    return true;
}

// Draws come in a fixed order: the column shuffle, the shuffle of all variables, then one value
// per variable. Changing that order, or adding a draw, changes the perturbations obtained from a
// given seed. Without columns, numColPermutation_ is left as it was.
void SimplexDataK::initialiseSimplexLpRandomVectors() {
    const int num_col = lp_.num_col_;
    const int num_tot = num_col + lp_.num_row_;
    if (num_tot == 0) return;
    // Shuffle k from n down to 2: swap entry k-1 with a uniform one below k.
    auto shuffle = [this](std::vector<int>& permutation) {
        // For three entries, k = 3 swaps entry 2 with one of 0 to 2, then k = 2 swaps entry 1 with
        // one of 0 to 1. Entry 0 needs no step of its own, and vectors of size 0 or 1 draw
        // nothing.
        for (int k = static_cast<int>(permutation.size()); k >= 2; k--) {
            const int j = static_cast<int>(random_.integer(static_cast<unsigned>(k)));
            std::swap(permutation[static_cast<size_t>(j)], permutation[static_cast<size_t>(k - 1)]);
        }
    };
    if (num_col > 0) {
        info_.numColPermutation_.resize(static_cast<size_t>(num_col));
        for (int i = 0; i < num_col; i++) info_.numColPermutation_[static_cast<size_t>(i)] = i;
        shuffle(info_.numColPermutation_);
    }
    info_.numTotPermutation_.resize(static_cast<size_t>(num_tot));
    for (int i = 0; i < num_tot; i++) info_.numTotPermutation_[static_cast<size_t>(i)] = i;
    shuffle(info_.numTotPermutation_);
    info_.numTotRandomValue_.resize(static_cast<size_t>(num_tot));
    // These values are kept, not redrawn per use: initialiseCost and initialiseBound scale them,
    // and debugSimplexBasic rebuilds the primal phase 1 costs from them. Redrawing them in between
    // would make that check fail.
    for (int i = 0; i < num_tot; i++) info_.numTotRandomValue_[static_cast<size_t>(i)] = random_.fraction();
}

// The work arrays are indexed by variable, columns first, so row iRow is variable num_col + iRow.
// The base arrays are indexed by position in basicIndex_. Since resize keeps old entries when the
// size does not grow, values must still be set by the initialise methods.
void SimplexDataK::allocateWorkAndBaseArrays() {
    const size_t num_tot = static_cast<size_t>(lp_.num_col_ + lp_.num_row_);
    const size_t num_row = static_cast<size_t>(lp_.num_row_);
    info_.workCost_.resize(num_tot);
    info_.workDual_.resize(num_tot);
    info_.workShift_.resize(num_tot);
    info_.workLower_.resize(num_tot);
    info_.workUpper_.resize(num_tot);
    info_.workRange_.resize(num_tot);
    info_.workValue_.resize(num_tot);
    info_.workLowerShift_.resize(num_tot);
    info_.workUpperShift_.resize(num_tot);
    info_.devex_index_.resize(num_tot);
    info_.baseLower_.resize(num_row);
    info_.baseUpper_.resize(num_row);
    info_.baseValue_.resize(num_row);
}

// The row-wise copy is partitioned by nonbasicFlag_, so the flags must be set first. While
// has_ar_matrix is true the call does nothing, even if the flags have changed since the copy was
// built.
void SimplexDataK::initialisePartitionedRowwiseMatrix() {
    if (status_.has_ar_matrix) return;
    analysis_.simplexTimerStart(matrixSetupClock);
    ar_matrix_.createRowwisePartitioned(lp_.a_matrix_, basis_.nonbasicFlag_.data());
    analysis_.simplexTimerStop(matrixSetupClock);
    status_.has_ar_matrix = true;
}

// Turns the LP costs into work costs by applying the sense and a power of two, and drops earlier
// shifts. An option value of 3 multiplies by 8 and 0 leaves the size alone; powers of two cause no
// rounding in the normal range.
void SimplexDataK::initialiseLpColCost() {
    const double cost_scale_factor = std::ldexp(1.0, options_->cost_scale_factor);
    const double factor = static_cast<int>(lp_.sense_) * cost_scale_factor;
    for (int iCol = 0; iCol < lp_.num_col_; iCol++) {
        const size_t j = static_cast<size_t>(iCol);
        info_.workCost_[j] = factor * lp_.col_cost_[j];
        info_.workShift_[j] = 0;
    }
}

// Row variables carry no cost in the LP. Writing zeros also removes what an earlier perturbation
// added to them.
void SimplexDataK::initialiseLpRowCost() {
    const int num_col = lp_.num_col_;
    for (int iRow = 0; iRow < lp_.num_row_; iRow++) {
        const size_t v = static_cast<size_t>(num_col + iRow);
        info_.workCost_[v] = 0;
        info_.workShift_[v] = 0;
    }
}

// Starts from the plain LP costs each time, so perturbations do not pile up over repeated calls.
// The perturbing part reads workRange_ and numTotRandomValue_, so initialiseBound and
// initialiseSimplexLpRandomVectors must have run before it.
void SimplexDataK::initialiseCost(SimplexAlgorithm algorithm, int solve_phase, bool perturb) {
    initialiseLpColCost();
    initialiseLpRowCost();
    info_.costs_shifted = false;
    info_.costs_perturbed = false;
    analysis_.num_single_cost_shift = 0;
    if (algorithm == kSimplexAlgorithmPrimal || !perturb || info_.dual_simplex_cost_perturbation_multiplier == 0)
        return;

    const int num_col = lp_.num_col_;
    const int num_tot = num_col + lp_.num_row_;
    const HgLogOptions& log_options = options_->log_options;
    const bool report = options_->output_flag;
    if (report) hgLogDev(log_options, HgLogType::kInfo, "Cost perturbation for %s\n", lp_.model_name_.c_str());
    int num_nonzero_cost = 0;
    double min_abs_cost = kHgInf;
    double sum_abs_cost = 0;
    double max_abs_cost = 0;
    for (int iCol = 0; iCol < num_col; iCol++) {
        const double abs_cost = std::fabs(info_.workCost_[static_cast<size_t>(iCol)]);
        if (abs_cost == 0) continue;
        num_nonzero_cost++;
        min_abs_cost = std::min(min_abs_cost, abs_cost);
        sum_abs_cost += abs_cost;
        max_abs_cost = std::max(max_abs_cost, abs_cost);
    }
    if (report) {
        const int percent = num_col > 0 ? num_nonzero_cost * 100 / num_col : 0;
        std::string line = hgFormatToString("   Initially have %d nonzero costs (%3d%%)", num_nonzero_cost, percent);
        if (num_nonzero_cost)
            line += hgFormatToString(" with min = %g; average = %g; max = %g", min_abs_cost,
                                     sum_abs_cost / num_nonzero_cost, max_abs_cost);
        else
            line += " but perturb as if max cost was 1\n";
        hgLogDev(log_options, HgLogType::kInfo, "%s", line.c_str());
    }
    // With a zero maximum the base below would be zero and no column cost would move, so an LP
    // without costs is treated as if its largest cost were 1.
    if (num_nonzero_cost == 0) max_abs_cost = 1;
    // Damps large costs so that the perturbation does not grow in step with them: a maximum of
    // 10000 becomes 10, while exactly 100 is kept.
    if (max_abs_cost > 100) {
        max_abs_cost = std::sqrt(std::sqrt(max_abs_cost));
        if (report)
            hgLogDev(log_options, HgLogType::kInfo, "   Large so set max_abs_cost = sqrt(sqrt(max_abs_cost)) = %g\n",
                     max_abs_cost);
    }
    // Fixed variables count as boxed too, since their range is 0.
    int num_boxed = 0;
    for (int v = 0; v < num_tot; v++)
        if (info_.workRange_[static_cast<size_t>(v)] < 1e30) num_boxed++;
    const double boxed_rate = static_cast<double>(num_boxed) / num_tot;
    // When fewer than 1 in 100 variables have a finite range, the scale is held to 1 at most: 5
    // out of 1000 gives 0.005 and triggers it. With no variables the rate is NaN and the test is
    // false.
    if (boxed_rate < 0.01) {
        max_abs_cost = std::min(max_abs_cost, 1.0);
        if (report)
            hgLogDev(log_options, HgLogType::kInfo,
                     "   Small boxedRate (%g) so set max_abs_cost = min(max_abs_cost, 1.0) = %g\n", boxed_rate,
                     max_abs_cost);
    }
    cost_perturbation_max_abs_cost_ = max_abs_cost;
    // With a scale of 10 and a multiplier of 1 the base is 5e-6.
    cost_perturbation_base_ = kCostPerturbationBase * max_abs_cost * info_.dual_simplex_cost_perturbation_multiplier;
    if (report) hgLogDev(log_options, HgLogType::kInfo, "   Perturbation column base = %g\n", cost_perturbation_base_);

    for (int iCol = 0; iCol < num_col; iCol++) {
        const size_t j = static_cast<size_t>(iCol);
        const double lower = lp_.col_lower_[j];
        const double upper = lp_.col_upper_[j];
        const double cost = info_.workCost_[j];
        // Grows with the cost and varies at random, so that equal costs become different and ties
        // are broken. With base 5e-7, cost 3 and random value 0.5 it is 5e-7 * 4 * 1.5 = 3e-6.
        const double perturbation = cost_perturbation_base_ * (1 + std::fabs(cost)) * (1 + info_.numTotRandomValue_[j]);
        const bool lower_infinite = hg_isInfinity(-lower);
        const bool upper_infinite = hg_isInfinity(upper);
        if (lower_infinite && upper_infinite) continue;  // free: unchanged
        // A nonbasic variable at its lower bound needs a nonnegative dual, so its cost is raised;
        // one at its upper bound needs a nonpositive dual, so its cost is lowered. The opposite
        // direction could destroy dual feasibility.
        if (upper_infinite) {
            info_.workCost_[j] = cost + perturbation;
        } else if (lower_infinite) {
            info_.workCost_[j] = cost - perturbation;
        } else if (lower != upper) {
            // A boxed variable can sit at either bound, so its cost is simply pushed away from
            // zero. A fixed variable is left alone because its dual may have either sign.
            info_.workCost_[j] = cost >= 0 ? cost + perturbation : cost - perturbation;
        }
    }
    const double row_base = kRowCostPerturbationBase * info_.dual_simplex_cost_perturbation_multiplier;
    if (report) hgLogDev(log_options, HgLogType::kInfo, "   Perturbation row    base = %g\n", row_base);
    // Added to the zeros from initialiseLpRowCost. A random value of 0.25 gives +0.25 * row_base
    // and 0.75 gives -0.25 * row_base, so rows move both ways.
    for (int v = num_col; v < num_tot; v++)
        info_.workCost_[static_cast<size_t>(v)] += (0.5 - info_.numTotRandomValue_[static_cast<size_t>(v)]) * row_base;
    // Tells debugWorkArraysOk that the work costs differ from the LP costs on purpose.
    info_.costs_perturbed = true;
}

void SimplexDataK::initialiseLpColBound() {
    for (int iCol = 0; iCol < lp_.num_col_; iCol++) {
        const size_t j = static_cast<size_t>(iCol);
        info_.workLower_[j] = lp_.col_lower_[j];
        info_.workUpper_[j] = lp_.col_upper_[j];
        info_.workRange_[j] = info_.workUpper_[j] - info_.workLower_[j];
        info_.workLowerShift_[j] = 0;
        info_.workUpperShift_[j] = 0;
    }
}

// A row variable is minus the row's activity, so that A x plus the row variables is zero. The
// bounds are therefore negated and swapped: a row in [2, 5] gives a variable in [-5, -2].
void SimplexDataK::initialiseLpRowBound() {
    const int num_col = lp_.num_col_;
    for (int iRow = 0; iRow < lp_.num_row_; iRow++) {
        const size_t i = static_cast<size_t>(iRow);
        const size_t v = static_cast<size_t>(num_col + iRow);
        info_.workLower_[v] = -lp_.row_upper_[i];
        info_.workUpper_[v] = -lp_.row_lower_[i];
        info_.workRange_[v] = info_.workUpper_[v] - info_.workLower_[v];
        info_.workLowerShift_[v] = 0;
        info_.workUpperShift_[v] = 0;
    }
}

// Restores the LP bounds, then either replaces them by the boxes of dual phase 1 or perturbs them
// for the primal simplex. The perturbing part also needs a basis and the random values.
void SimplexDataK::initialiseBound(SimplexAlgorithm algorithm, int solve_phase, bool perturb) {
    initialiseLpColBound();
    initialiseLpRowBound();
    info_.bounds_shifted = false;
    info_.bounds_perturbed = false;
    const int num_tot = lp_.num_col_ + lp_.num_row_;
    if (algorithm != kSimplexAlgorithmPrimal) {
        // Phase 2 of the dual works on the true bounds. Other phase numbers, 0 included, get the
        // boxes below.
        if (solve_phase == 2) return;
        // Dual phase 1: boxes that depend only on which bounds are finite.
        for (int variable = 0; variable < num_tot; variable++) {
            const size_t v = static_cast<size_t>(variable);
            const bool lower_infinite = hg_isInfinity(-info_.workLower_[v]);
            const bool upper_infinite = hg_isInfinity(info_.workUpper_[v]);
            // The box turns the dual objective into a measure of dual infeasibility. A dual of -2
            // at the upper end 1 contributes -2, while a nonnegative dual at 0 contributes
            // nothing.
            if (!lower_infinite && upper_infinite) {
                info_.workLower_[v] = 0;
                info_.workUpper_[v] = 1;
            } else if (!lower_infinite) {
                // Boxed and fixed variables can be made dual feasible by choosing the bound, so a
                // zero box keeps them out of the phase 1 objective.
                info_.workLower_[v] = 0;
                info_.workUpper_[v] = 0;
            } else if (upper_infinite) {
                // A free variable is infeasible for a nonzero dual of either sign, so its box is
                // open both ways, and its width weights that infeasibility by 1000.
                info_.workLower_[v] = -1000;
                info_.workUpper_[v] = 1000;
            } else {
                info_.workLower_[v] = -1;
                info_.workUpper_[v] = 0;
            }
            // The range still holds the LP's value here and has to follow the new box.
            info_.workRange_[v] = info_.workUpper_[v] - info_.workLower_[v];
        }
        return;
    }
    if (!perturb || info_.primal_simplex_bound_perturbation_multiplier == 0) return;
    const double base = info_.primal_simplex_bound_perturbation_multiplier * kBoundPerturbationBase;
    for (int variable = 0; variable < num_tot; variable++) {
        const size_t v = static_cast<size_t>(variable);
        double lower = info_.workLower_[v];
        double upper = info_.workUpper_[v];
        const bool nonbasic = basis_.nonbasicFlag_[v] != 0;
        // A nonbasic fixed variable keeps its exact value. A basic one goes on and has its two
        // equal bounds moved apart.
        if (nonbasic && lower == upper) continue;
        const double perturbation = info_.numTotRandomValue_[v] * base;
        // Bounds move outwards, so a point inside them stays inside. With perturbation p, a lower
        // bound of -10 becomes -10(1 + p), 0 becomes -p, and 10 becomes 10(1 - p).
        if (!hg_isInfinity(-lower)) {
            if (lower < -1)
                lower *= 1 + perturbation;
            else if (lower < 1)
                lower -= perturbation;
            else
                lower *= 1 - perturbation;
            info_.workLower_[v] = lower;
        }
        if (!hg_isInfinity(upper)) {
            if (upper < -1)
                upper *= 1 - perturbation;
            else if (upper < 1)
                upper += perturbation;
            else
                upper *= 1 + perturbation;
            info_.workUpper_[v] = upper;
        }
        info_.workRange_[v] = upper - lower;
        // A nonbasic variable sits exactly on a bound and must follow it. Basic values are not
        // recomputed here, so computePrimal has to run afterwards.
        if (nonbasic) {
            if (basis_.nonbasicMove_[v] > 0)
                info_.workValue_[v] = lower;
            else if (basis_.nonbasicMove_[v] < 0)
                info_.workValue_[v] = upper;
        }
    }
    // The base bounds are copies by row position; debugSimplexBasic requires them to equal the
    // work bounds exactly.
    for (int iRow = 0; iRow < lp_.num_row_; iRow++) {
        const size_t i = static_cast<size_t>(iRow);
        const size_t variable = static_cast<size_t>(basis_.basicIndex_[i]);
        info_.baseLower_[i] = info_.workLower_[variable];
        info_.baseUpper_[i] = info_.workUpper_[variable];
    }
    info_.bounds_perturbed = true;
}

// Places nonbasic variables on the current work bounds, so initialiseBound must come first. The
// old move matters just for boxed variables, where it selects the side.
void SimplexDataK::initialiseNonbasicValueAndMove() {
    const int num_tot = lp_.num_col_ + lp_.num_row_;
    for (int variable = 0; variable < num_tot; variable++) {
        const size_t v = static_cast<size_t>(variable);
        if (!basis_.nonbasicFlag_[v]) {
            basis_.nonbasicMove_[v] = 0;
            continue;
        }
        const double lower = info_.workLower_[v];
        const double upper = info_.workUpper_[v];
        const int8_t move = basis_.nonbasicMove_[v];
        double value;
        int8_t new_move;
        if (lower == upper) {
            value = lower;
            new_move = 0;
        } else if (!hg_isInfinity(-lower)) {
            // For bounds [0, 4] a move of -1 keeps the variable at 4. A move of 1, or a 0 left
            // from being basic, puts it at 0 with move 1.
            if (!hg_isInfinity(upper) && move == -1) {
                value = upper;
                new_move = -1;
            } else {
                value = lower;
                new_move = 1;
            }
        } else if (!hg_isInfinity(upper)) {
            value = upper;
            new_move = -1;
        } else {
            value = 0;
            new_move = 0;
        }
        info_.workValue_[v] = value;
        basis_.nonbasicMove_[v] = new_move;
    }
}

// ---------------------------------------------------------------------------
// Primal and dual values and objective

void SimplexDataK::computePrimal() {
    // Solves B x_B = -N x_N: the nonbasic columns times their values are summed, ftran applies the
    // current invert, and the sign is changed on storing. The invert must belong to the present
    // basicIndex_.
    analysis_.simplexTimerStart(ComputePrimalClock);
    const int num_row = lp_.num_row_;
    const int num_tot = lp_.num_col_ + num_row;
    HgVectorBase<double> primal_col;
    primal_col.setup(num_row);
    primal_col.clear();
    for (int variable = 0; variable < num_tot; variable++) {
        const size_t v = static_cast<size_t>(variable);
        if (basis_.nonbasicFlag_[v] && info_.workValue_[v] != 0)
            lp_.a_matrix_.collectAj(primal_col, variable, info_.workValue_[v]);
    }
    // A zero right-hand side has a zero solution, so the solve is skipped and the density estimate
    // is not fed with it.
    if (primal_col.count) {
        simplex_nla_.ftran(primal_col, info_.primal_col_density, serialFactorClock());
        updateOperationResultDensity(static_cast<double>(primal_col.count) / num_row, info_.primal_col_density);
    }
    for (int iRow = 0; iRow < num_row; iRow++) {
        const size_t i = static_cast<size_t>(iRow);
        const size_t variable = static_cast<size_t>(basis_.basicIndex_[i]);
        info_.baseValue_[i] = -primal_col.array[i];
        info_.baseLower_[i] = info_.workLower_[variable];
        info_.baseUpper_[i] = info_.workUpper_[variable];
    }
    // The recorded infeasibilities belong to the values just overwritten.
    invalidatePrimalInfeasibilityRecord();
    analysis_.simplexTimerStop(ComputePrimalClock);
}

// Solves B'y = c_B with the shifted costs, then sets each dual to cost minus y times the
// variable's column. As in computePrimal, the invert must match basicIndex_.
void SimplexDataK::computeDual() {
    analysis_.simplexTimerStart(ComputeDualClock);
    const int num_col = lp_.num_col_;
    const int num_row = lp_.num_row_;
    const int num_tot = num_col + num_row;
    HgVectorBase<double> dual_col;
    dual_col.setup(num_row);
    dual_col.clear();
    for (int iRow = 0; iRow < num_row; iRow++) {
        const size_t variable = static_cast<size_t>(basis_.basicIndex_[static_cast<size_t>(iRow)]);
        const double value = info_.workCost_[variable] + info_.workShift_[variable];
        if (value == 0) continue;
        dual_col.array[static_cast<size_t>(iRow)] = value;
        dual_col.index[static_cast<size_t>(dual_col.count++)] = iRow;
    }
    for (int variable = 0; variable < num_tot; variable++) {
        const size_t v = static_cast<size_t>(variable);
        // If the basic costs are all zero then y is zero, and these are already the final duals.
        info_.workDual_[v] = info_.workCost_[v] + info_.workShift_[v];
    }
    if (dual_col.count) {
        fullBtran(dual_col);
        HgVectorBase<double> dual_row;
        dual_row.setup(num_col);
        fullPrice(dual_col, dual_row);
        for (int iCol = 0; iCol < num_col; iCol++)
            info_.workDual_[static_cast<size_t>(iCol)] -= dual_row.array[static_cast<size_t>(iCol)];
        // A row variable has a unit column, so y itself is subtracted and no pricing is needed.
        for (int iRow = 0; iRow < num_row; iRow++)
            info_.workDual_[static_cast<size_t>(num_col + iRow)] -= dual_col.array[static_cast<size_t>(iRow)];
    }
    invalidateDualInfeasibilityRecord();
    analysis_.simplexTimerStop(ComputeDualClock);
}

// Basic duals are zero in exact arithmetic; this removes the rounding residue computeDual leaves
// in them.
void SimplexDataK::zeroBasicDuals() {
    for (int iRow = 0; iRow < lp_.num_row_; iRow++)
        info_.workDual_[static_cast<size_t>(basis_.basicIndex_[static_cast<size_t>(iRow)])] = 0;
}

void SimplexDataK::computeSimplexInfeasible() {
    computeSimplexPrimalInfeasible();
    computeSimplexDualInfeasible();
}

// Sums value times dual over the nonbasic variables. Basic ones are left out because their duals
// are zero, and no right-hand side term appears because the rows are written as A x plus row
// variables equal to zero.
void SimplexDataK::computeDualObjectiveValue(int phase) {
    analysis_.simplexTimerStart(ComputeDuObjClock);
    const int num_tot = lp_.num_col_ + lp_.num_row_;
    double value = 0;
    for (int variable = 0; variable < num_tot; variable++) {
        const size_t v = static_cast<size_t>(variable);
        if (basis_.nonbasicFlag_[v]) value += info_.workValue_[v] * info_.workDual_[v];
    }
    value *= cost_scale_;
    // The work costs carry the sense, so the offset takes it too; phase 1
    // has no offset.
    if (phase != 1) value += static_cast<int>(lp_.sense_) * lp_.offset_;
    info_.dual_objective_value = value;
    status_.has_dual_objective_value = true;
    analysis_.simplexTimerStop(ComputeDuObjClock);
}

// Uses the LP's own costs, not the work costs, so shifts, perturbations and the sense do not enter
// and the offset is added unsigned. Row variables are skipped since they cost nothing.
void SimplexDataK::computePrimalObjectiveValue() {
    analysis_.simplexTimerStart(ComputePrObjClock);
    const int num_col = lp_.num_col_;
    double value = 0;
    for (int iRow = 0; iRow < lp_.num_row_; iRow++) {
        const int variable = basis_.basicIndex_[static_cast<size_t>(iRow)];
        if (variable < num_col)
            value += info_.baseValue_[static_cast<size_t>(iRow)] * lp_.col_cost_[static_cast<size_t>(variable)];
    }
    for (int iCol = 0; iCol < num_col; iCol++) {
        const size_t j = static_cast<size_t>(iCol);
        if (basis_.nonbasicFlag_[j]) value += info_.workValue_[j] * lp_.col_cost_[j];
    }
    info_.primal_objective_value = value * cost_scale_ + lp_.offset_;
    status_.has_primal_objective_value = true;
    analysis_.simplexTimerStop(ComputePrObjClock);
}

}  // namespace linh
