// What the duals of the dual simplex may be: counting and correcting dual
// infeasibilities, and stopping phase 2 at the objective bound.
#include <algorithm>
#include <cmath>

#include "solvers/linh/simplex/HgSpx.h"
#include "solvers/linh/simplex/HgSpxDual.h"
#include "solvers/linh/util/HgCDouble.h"

namespace linh {

namespace {
// Both bounds must be infinite. With one finite bound the sign of the dual matters and
// nonbasicMove_ gives the feasible direction; a free nonbasic variable has no such direction, so
// its dual has to be zero.
bool isFree(double lower, double upper) { return lower <= -kHgInf && upper >= kHgInf; }

// A random fraction in (0, 1] with 52 random bits.
double randomFraction(HgRandom& random) {
    // The two draws are separate statements so that their order, and with it the random sequence,
    // is fixed; inside one expression C++ would leave the order open.
    const double high = random.drawUniform(1u << 26, 26);
    const double low = random.drawUniform(1u << 26, 26);
    // The sum is an integer scaled by 2^-52. With draws from 0 to 2^26 - 1, two zeros give 2^-52
    // and two maxima give 2^52 * 2^-52 = 1. The added 1 keeps zero out, so a shifted dual lies
    // strictly beyond the tolerance.
    return (high * 67108864.0 + low + 1) * 0x1p-52;
}
}  // namespace

// Scans the nonbasic variables, rows included, and overwrites the three dual infeasibility figures
// in info_. It changes no bound, move or dual.
void HgSpxDual::computeDualInfeasibilitiesWithFixedVariableFlips() {
    HgSimplexInfo& info = kernel.info_;
    const double tolerance = kernel.options_->dual_feasibility_tolerance;
    const int8_t* flag = kernel.basis_.nonbasicFlag_.data();
    const int8_t* move = kernel.basis_.nonbasicMove_.data();
    const double* dual = info.workDual_.data();
    const double* lower = info.workLower_.data();
    const double* upper = info.workUpper_.data();
    int num = 0;
    double max = 0;
    double sum = 0;
    for (int j = 0; j < solver_num_tot; j++) {
        if (!flag[j]) continue;
        // For a variable with a finite bound the move signs the dual: move 1 with dual -0.5 gives
        // infeasibility 0.5, move -1 with the same dual gives -0.5, which is feasible. A move of 0
        // yields zero, so such a variable does not count.
        const double infeasibility = isFree(lower[j], upper[j]) ? std::fabs(dual[j]) : -move[j] * dual[j];
        if (infeasibility > 0) {
            // Violations below the tolerance are not counted but still enter max and sum. At
            // tolerance 1e-7 a violation of 3e-8 leaves num at 0 with a nonzero max and sum.
            if (infeasibility >= tolerance) num++;
            max = std::max(max, infeasibility);
            sum += infeasibility;
        }
    }
    info.num_dual_infeasibilities = num;
    info.max_dual_infeasibility = max;
    info.sum_dual_infeasibilities = sum;
}

// Makes one pass over the nonbasic variables and repairs each dual infeasibility of at least the
// tolerance by a bound flip or a cost shift. Free variables can be repaired by neither here, so
// they are only counted, and that count is the one result the caller receives.
void HgSpxDual::correctDualInfeasibilities(int& free_infeasibility_count) {
    HgSimplexInfo& info = kernel.info_;
    const HgLogOptions& log_options = kernel.options_->log_options;
    const double tolerance = kernel.options_->dual_feasibility_tolerance;
    const int8_t* flag = kernel.basis_.nonbasicFlag_.data();
    const int8_t* move = kernel.basis_.nonbasicMove_.data();
    double* dual = info.workDual_.data();
    double* cost = info.workCost_.data();
    const double* lower = info.workLower_.data();
    const double* upper = info.workUpper_.data();
    const double* value = info.workValue_.data();
    const double cost_scale = kernel.cost_scale_;

    free_infeasibility_count = 0;
    int num_flip = 0;
    double max_flip = 0;
    double sum_flip = 0;
    double flip_objective_change = 0;
    int num_flip_infeasibility = 0;
    double min_flip_infeasibility = kHgInf;
    double max_flip_infeasibility = 0;
    double sum_flip_infeasibility = 0;
    int num_shift = 0;
    double max_shift = 0;
    double sum_shift = 0;
    int num_shift_infeasibility = 0;
    double max_shift_infeasibility = 0;
    double sum_shift_infeasibility = 0;
    double shift_objective_change = 0;

    for (int j = 0; j < solver_num_tot; j++) {
        if (!flag[j]) continue;
        const double d = dual[j];
        const double l = lower[j];
        const double u = upper[j];
        if (isFree(l, u)) {
            if (std::fabs(d) >= tolerance) free_infeasibility_count++;
            continue;
        }
        // The move is copied before anything changes because the flip below alters the variable's
        // nonbasic state, while the objective change needs the direction it had before.
        const int8_t old_move = move[j];
        const double infeasibility = -old_move * d;
        if (infeasibility < tolerance) continue;
        const bool boxed = l > -kHgInf && u < kHgInf;
        // A flip needs a finite opposite bound. Under force_phase2 boxed variables keep their
        // bound and get a cost shift instead, so their primal values stay put; fixed variables may
        // still flip, as that moves them by zero.
        if (l == u || (boxed && !force_phase2)) {
            // Moving to the other bound makes the dual feasible at no cost to
            // the duals.
            kernel.flipBound(j);
            const double range = std::fabs(u - l);
            num_flip++;
            // A flip moves the value by old_move * (u - l). From lower 0 to upper 4 with dual -3
            // the objective changes by -3 * 1 * 4 = -12 before scaling.
            flip_objective_change += d * old_move * (u - l) * cost_scale;
            max_flip = std::max(max_flip, range);
            sum_flip += range;
            // Fixed variables count as flips of range zero but stay out of the infeasibility
            // statistics.
            if (l != u) {
                num_flip_infeasibility++;
                min_flip_infeasibility = std::min(min_flip_infeasibility, infeasibility);
                max_flip_infeasibility = std::max(max_flip_infeasibility, infeasibility);
                sum_flip_infeasibility += infeasibility;
            }
        } else {
            // Shift the cost so that the dual lies strictly on its feasible
            // side, by a random amount between the tolerance and twice it.
            info.costs_shifted = true;
            const double random = randomFraction(kernel.random_);
            double new_dual = (1 + random) * tolerance;
            // The infeasibility test has ruled out a zero move for a positive tolerance, so
            // anything other than 1 is a variable that moves down and needs a negative dual.
            if (old_move != 1) new_dual = -new_dual;
            dual[j] = new_dual;
            // Cost and dual must change by the same amount, as the dual of a nonbasic variable is
            // its cost less a term that does not depend on that cost. With tolerance 1e-7, move 1,
            // dual -3e-7 and random 0.5 the new dual is 1.5e-7 and the shift 4.5e-7.
            const double shift = new_dual - d;
            cost[j] += shift;
            const double objective_change = value[j] * shift * cost_scale;
            shift_objective_change += objective_change;
            hgLogDev(log_options, HgLogType::kVerbose, "Move %s: cost shift = %g; objective change = %g\n",
                     old_move == 1 ? "  up" : "down", shift, objective_change);
            num_shift++;
            max_shift = std::max(max_shift, std::fabs(shift));
            sum_shift += std::fabs(shift);
            num_shift_infeasibility++;
            max_shift_infeasibility = std::max(max_shift_infeasibility, infeasibility);
            sum_shift_infeasibility += infeasibility;
        }
    }

    HgSimplexAnalysis& analysis = kernel.analysis_;
    // Counts accumulate over calls while the extremes are merged. When no boxed variable flipped,
    // min_flip_infeasibility is still kHgInf and leaves the recorded minimum unchanged.
    analysis.num_correct_dual_primal_flip += num_flip;
    analysis.min_correct_dual_primal_flip_dual_infeasibility =
        std::min(analysis.min_correct_dual_primal_flip_dual_infeasibility, min_flip_infeasibility);
    analysis.max_correct_dual_primal_flip = std::max(analysis.max_correct_dual_primal_flip, max_flip);
    analysis.num_correct_dual_cost_shift += num_shift;
    analysis.max_correct_dual_cost_shift_dual_infeasibility =
        std::max(analysis.max_correct_dual_cost_shift_dual_infeasibility, max_shift_infeasibility);
    analysis.max_correct_dual_cost_shift = std::max(analysis.max_correct_dual_cost_shift, max_shift);

    if (num_flip && force_phase2)
        hgLogDev(log_options, HgLogType::kDetailed,
                 "Performed num / max / sum = %d / %g / %g flip(s) for num / min / max / sum dual infeasibility of "
                 "%d / %g / %g / %g; objective change = %g\n",
                 num_flip, max_flip, sum_flip, num_flip_infeasibility, min_flip_infeasibility, max_flip_infeasibility,
                 sum_flip_infeasibility, flip_objective_change);
    if (num_shift)
        hgLogDev(log_options, HgLogType::kDetailed,
                 "Performed num / max / sum = %d / %g / %g shift(s) for num / max / sum dual infeasibility of %d / "
                 "%g / %g; objective change = %g\n",
                 num_shift, max_shift, sum_shift, num_shift_infeasibility, max_shift_infeasibility,
                 sum_shift_infeasibility, shift_objective_change);
    // The request holds for one correction only; later calls may flip boxed variables again until
    // the flag is set anew.
    force_phase2 = false;
}

// Tells the caller whether to stop. An earlier bailout is passed on at once. Otherwise the updated
// objective, which may include perturbations, serves as a cheap filter, and only the exact value
// can set solve_bailout_. The bound applies to minimisation in phase 2.
bool HgSpxDual::bailoutOnDualObjective() {
    if (kernel.solve_bailout_) return true;
    if (kernel.lp_.sense_ == ObjSense::kMinimize && solve_phase == kSolvePhase2 &&
        kernel.info_.updated_dual_objective_value > kernel.options_->objective_bound) {
        kernel.solve_bailout_ = reachedExactObjectiveBound();
        return kernel.solve_bailout_;
    }
    return false;
}

// Confirms the bound with unperturbed costs. On success it also leaves duals that match those
// costs and sets the model status; on failure the costs and duals are left for the iterations to
// go on with.
bool HgSpxDual::reachedExactObjectiveBound() {
    HgSimplexInfo& info = kernel.info_;
    const HgOptions& options = *kernel.options_;
    const HgLogOptions& log_options = options.log_options;
    // The exact objective costs a BTRAN and a PRICE, so it is computed only
    // on every k-th update, k growing as the rows get sparser.
    const double density = std::min(std::max(info.row_ap_density, 0.01), 1.0);
    // The clamp keeps the frequency between 1 and 100: density 0.3 gives 3, and anything at or
    // below 0.01 gives 100. An update count of 0 always passes the test below.
    const int frequency = static_cast<int>(1.0 / density);
    if (info.update_count % frequency != 0) return false;

    HgVectorBase<double> row_duals;
    HgVectorBase<double> column_products;
    const double exact = computeExactDualObjectiveValue(row_duals, column_products);
    const double bound = options.objective_bound;
    const bool reached = exact > bound;
    const char* action = "No   DualUB bailout";
    if (reached) {
        hgLogDev(log_options, HgLogType::kDetailed, "HgSpxDual::solvePhase2: %12g = Objective > ObjectiveUB = %12g\n",
                 info.updated_dual_objective_value, bound);
        action = "Have DualUB bailout";
        if (info.costs_perturbed || info.costs_shifted)
            kernel.initialiseCost(kSimplexAlgorithmDual, kSolvePhase2, false);
        double* dual = info.workDual_.data();
        const double* cost = info.workCost_.data();
        const double* products = column_products.array.data();
        const double* row_dual = row_duals.array.data();
        // Duals are rebuilt from the reset costs, reusing the products and row duals of the exact
        // computation instead of another BTRAN and PRICE. The dual of a row's variable is the
        // negated row dual, since that variable has the opposite sign to the row activity.
        for (int j = 0; j < solver_num_col; j++) dual[j] = cost[j] - products[j];
        for (int i = 0; i < solver_num_row; i++) dual[solver_num_col + i] = -row_dual[i];
        // Cleared first so that the correction may flip boxed variables rather than shift the
        // costs just reset.
        force_phase2 = false;
        correctDualInfeasibilities(dual_infeasibility_count);
        kernel.model_status_ = HgModelStatus::kObjectiveBound;
    }
    hgLogDev(log_options, HgLogType::kInfo,
             "%s on iteration %d: Density %11.4g; Frequency %d: Residual(Perturbed = %g; Exact = %g)\n", action,
             kernel.iteration_count_, density, frequency, info.updated_dual_objective_value - bound, exact - bound);
    return reached;
}

// Computes the dual objective from the LP's own costs: BTRAN turns the basic costs into row duals,
// PRICE gives their products with the columns, and each nonbasic dual is multiplied by the bound
// its sign selects. Both vectors are set up here and handed back for the caller to reuse.
double HgSpxDual::computeExactDualObjectiveValue(HgVectorBase<double>& row_duals,
                                                 HgVectorBase<double>& column_products) {
    const HgLp& lp = kernel.lp_;
    HgSimplexInfo& info = kernel.info_;
    const HgOptions& options = *kernel.options_;
    const HgLogOptions& log_options = options.log_options;
    const int* basic_index = kernel.basis_.basicIndex_.data();
    const int8_t* flag = kernel.basis_.nonbasicFlag_.data();
    const double* col_cost = lp.col_cost_.data();

    row_duals.setup(solver_num_row);
    row_duals.clear();
    for (int i = 0; i < solver_num_row; i++) {
        const int j = basic_index[i];
        // Rows carry no cost, so only basic columns contribute. The entry's position is its row in
        // the basis, not the variable's index, as BTRAN expects.
        if (j < solver_num_col && col_cost[j] != 0) {
            row_duals.array[static_cast<size_t>(i)] = col_cost[j];
            row_duals.index[static_cast<size_t>(row_duals.count++)] = i;
        }
    }
    column_products.setup(solver_num_col);
    column_products.clear();
    // With no basic cost both vectors are zero, which clearing has already achieved, so the solve
    // and the product are skipped.
    if (row_duals.count) {
        kernel.simplex_nla_.btran(row_duals, 1.0);
        lp.a_matrix_.priceByColumn(false, column_products, row_duals);
    }
    kernel.computeSimplexDualInfeasible();
    if (info.num_dual_infeasibilities > 0)
        hgLogDev(log_options, HgLogType::kInfo,
                 "When computing exact dual objective, the unperturbed costs yield num / max / sum dual "
                 "infeasibilities = %d / %g / %g\n",
                 info.num_dual_infeasibilities, info.max_dual_infeasibility, info.sum_dual_infeasibilities);

    const double small = options.small_matrix_value;
    const double* work_dual = info.workDual_.data();
    const double* work_value = info.workValue_.data();
    const double* products = column_products.array.data();
    const double* row_dual = row_duals.array.data();
    HgCDouble objective = lp.offset_;
    double norm_dual = 0;
    double norm_delta_dual = 0;
    for (int j = 0; j < solver_num_col; j++) {
        // Basic variables have a zero reduced cost and add nothing.
        if (!flag[j]) continue;
        const size_t k = static_cast<size_t>(j);
        const double exact_dual = col_cost[j] - products[j];
        // A positive dual takes the lower bound, a negative one the upper. Cost 5 and product 3
        // give dual 2, so lower bound 1 adds 2. Within the small tolerance the sign is noise and
        // the current value is used, which avoids picking an infinite bound by accident.
        const double active = exact_dual > small    ? lp.col_lower_[k]
                              : exact_dual < -small ? lp.col_upper_[k]
                                                    : work_value[j];
        // A dual that needs a missing bound makes the dual objective minus infinity, so the
        // comparison with the objective bound cannot succeed.
        if (std::isinf(active)) return -kHgInf;
        const double residual = std::fabs(exact_dual - work_dual[j]);
        norm_dual += std::fabs(exact_dual);
        norm_delta_dual += residual;
        if (residual > 1e10)
            hgLogDev(log_options, HgLogType::kWarning,
                     "Col %4d: ExactDual = %11.4g; WorkDual = %11.4g; Residual = %11.4g\n", j, exact_dual, work_dual[j],
                     residual);
        objective += active * exact_dual;
    }
    for (int i = 0; i < solver_num_row; i++) {
        const int j = solver_num_col + i;
        if (!flag[j]) continue;
        const size_t k = static_cast<size_t>(i);
        const double exact_dual = row_dual[i];
        // The row's working value and dual are negated against the LP's, hence the minus here and
        // the plus in the residual. Row dual 2 with row lower bound 4 adds 8, while the working
        // dual should be near -2.
        const double active = exact_dual > small    ? lp.row_lower_[k]
                              : exact_dual < -small ? lp.row_upper_[k]
                                                    : -work_value[j];
        if (std::isinf(active)) return -kHgInf;
        const double residual = std::fabs(exact_dual + work_dual[j]);
        norm_dual += std::fabs(exact_dual);
        norm_delta_dual += residual;
        if (residual > 1e10)
            hgLogDev(log_options, HgLogType::kWarning,
                     "Row %4d: ExactDual = %11.4g; WorkDual = %11.4g; Residual = %11.4g\n", i, exact_dual, work_dual[j],
                     residual);
        objective += active * exact_dual;
    }
    // The floor of 1 avoids dividing by zero when the duals vanish. A total dual of 500 with a
    // total deviation of 1 gives 0.002 and a warning; the objective is returned either way.
    const double relative = norm_delta_dual / std::max(1.0, norm_dual);
    if (relative > 1e-3)
        hgLogDev(log_options, HgLogType::kWarning,
                 "||exact dual vector|| = %g; ||delta dual vector|| = %g: ratio = %g\n", norm_dual, norm_delta_dual,
                 relative);
    return objective.value();
}

}  // namespace linh
