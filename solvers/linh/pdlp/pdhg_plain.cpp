// The operations of DuZERO's plain PDHG scheme: fixed and adaptive steps,
// iterate averaging, the step-size ratio, reduced costs, duality gap and
// movement measures.
#include <cmath>
#include <limits>

#include "solvers/linh/pdlp/linalg.h"
#include "solvers/linh/pdlp/pdhg.h"

namespace linh::duzero {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
std::size_t sz(int n) { return static_cast<std::size_t>(n); }

}  // namespace

// Gradient step on the primal, then projection onto the column bounds. With x = 1, step 0.5, cost
// 3 and ATy 1 the raw value is 1 - 0.5 * 2 = 0; a lower bound of 0.5 lifts it to 0.5.
std::vector<double> PDLPSolver::updateX(const std::vector<double>& x, const std::vector<double>& ATy, double step) {
    std::vector<double> result(sz(lp_.num_col_));
    for (std::size_t j = 0; j < result.size(); ++j)
        result[j] = linalg::projectBox(x[j] - step * (lp_.col_cost_[j] - ATy[j]), lp_.col_lower_[j], lp_.col_upper_[j]);
    return result;
}

// Dual step on the residual of row_lower_, which therefore has to be finite for every row,
// equations included.
std::vector<double> PDLPSolver::updateY(const std::vector<double>& y, const std::vector<double>& Ax,
                                        const std::vector<double>& Ax_new, double step) {
    std::vector<double> result(sz(lp_.num_row_));
    for (std::size_t i = 0; i < result.size(); ++i) {
        // The extrapolated product 2 * Ax_new - Ax stands in for Ax at the point 2 * x_new - x,
        // saving a matrix product. With y = 0, step 0.5, bound 4, Ax 1 and Ax_new 2 this gives 0.5
        // * (4 - 3) = 0.5.
        const double value = y[i] + step * (lp_.row_lower_[i] - (2.0 * Ax_new[i] - Ax[i]));
        // Equal bounds mark an equation, whose multiplier may take either sign; other rows are
        // treated as >= rows and need a nonnegative one.
        result[i] = lp_.row_lower_[i] != lp_.row_upper_[i] ? linalg::projectNonNegative(value) : value;
    }
    return result;
}

// Any strategy other than these two leaves the next vectors as they were.
void PDLPSolver::performPdhgStep() {
    if (params_.step_size_strategy == FIXED)
        updateIteratesFixed();
    else if (params_.step_size_strategy == ADAPTIVE)
        updateIteratesAdaptive();
}

// The order matters: updateY needs the product of the new x, and ATy_next_ needs the new y. Thanks
// to the caches, a step costs one product with A and one with its transpose.
void PDLPSolver::updateIteratesFixed() {
    x_next_ = updateX(x_current_, ATy_cache_, primal_step_);
    Ax_next_.resize(sz(lp_.num_row_));
    linalg::ax(lp_, x_next_, Ax_next_);
    y_next_ = updateY(y_current_, Ax_cache_, Ax_next_, dual_step_);
    ATy_next_.resize(sz(lp_.num_col_));
    linalg::aTy(lp_, y_next_, ATy_next_);
}

// Line search on eta: each trial starts again from the same current point, and its movement and
// interaction decide whether it is kept. The members for the next point and the step sizes are
// written on acceptance alone.
void PDLPSolver::updateIteratesAdaptive() {
    const std::vector<double> x = x_current_;
    const std::vector<double> y = y_current_;
    const std::vector<double> Ax = Ax_cache_;
    const std::vector<double> ATy = ATy_cache_;
    double eta = std::sqrt(primal_step_ * dual_step_);
    std::vector<double> Ax_new(sz(lp_.num_row_));
    std::vector<double> ATy_new(sz(lp_.num_col_));
    const AdaptiveLinesearchParams& rule = params_.adaptive_linesearch;
    for (;;) {
        ++adaptive_step_count_;
        const double omega = std::sqrt(beta_);
        std::vector<double> x_new = updateX(x, ATy, eta / omega);
        linalg::ax(lp_, x_new, Ax_new);
        std::vector<double> y_new = updateY(y, Ax, Ax_new, eta * omega);
        linalg::aTy(lp_, y_new, ATy_new);
        const std::vector<double> dx = linalg::vectorSubtract(x_new, x);
        const std::vector<double> dy = linalg::vectorSubtract(y_new, y);
        const std::vector<double> dATy = linalg::vectorSubtract(ATy_new, ATy);
        const double interaction = linalg::dot(dx, dATy);
        const double movement =
            0.5 * omega * linalg::vectorNormSquared(dx) + (0.5 / omega) * linalg::vectorNormSquared(dy);
        // Largest eta this trial justifies. With omega 1 and both squared norms 4, movement is 4;
        // an interaction of 8 gives a limit of 0.5. No interaction, as when the point does not
        // move, means no limit, so such a trial is accepted.
        const double limit = interaction != 0.0 ? movement / std::fabs(interaction) : kInf;
        // The counter was already raised, so k is at least 2; k = 1 would make the reduction
        // factor below zero out the step.
        const double k = static_cast<double>(adaptive_step_count_) + 1.0;
        const double first = std::isfinite(limit) ? (1.0 - std::pow(k, -rule.reduction_exponent)) * limit : limit;
        // The next eta may grow by a factor that shrinks towards 1 with positive growth_exponent,
        // but is held just under the limit when that is finite.
        const double eta_next = std::min((1.0 + std::pow(k, -rule.growth_exponent)) * eta, first);
        if (eta <= limit) {
            x_next_ = std::move(x_new);
            y_next_ = std::move(y_new);
            Ax_next_ = Ax_new;
            ATy_next_ = ATy_new;
            current_eta_ = eta_next;
            // The new eta is split by the same beta_, so the step ratio survives a change of
            // length.
            primal_step_ = eta_next / std::sqrt(beta_);
            dual_step_ = eta_next * std::sqrt(beta_);
            return;
        }
        // Rejected: eta exceeded the limit, and with a positive reduction_exponent the retry
        // starts strictly below it.
        eta = eta_next;
    }
}

bool PDLPSolver::updateIteratesMalitskyPock(bool) { return true; }

// Under Halpern restarts prepareNextIteration does not advance the current point, so that point is
// averaged itself; otherwise the freshly computed one is.
void PDLPSolver::accumulateAverages(std::size_t) {
    if (params_.use_halpern_restart)
        updateAverageIterates(x_current_, y_current_, 0);
    else
        updateAverageIterates(x_next_, y_next_, 0);
}

// Weights the point by eta, recovered from the product of the two steps. Points 2 and 5 with
// weights 0.5 and 1 give a sum of 6 over a weight of 1.5, hence an average of 4 once divided.
void PDLPSolver::updateAverageIterates(const std::vector<double>& x, const std::vector<double>& y, int) {
    const double w = std::sqrt(primal_step_ * dual_step_);
    for (std::size_t j = 0; j < x_sum_.size(); ++j) x_sum_[j] += w * x[j];
    for (std::size_t i = 0; i < y_sum_.size(); ++i) y_sum_[i] += w * y[i];
    sum_weights_ += w;
}

// The products move along with the points so that the caches stay valid. Copying, not swapping,
// leaves the next vectors readable afterwards.
void PDLPSolver::prepareNextIteration() {
    if (params_.use_halpern_restart) return;
    x_current_ = x_next_;
    y_current_ = y_next_;
    Ax_cache_ = Ax_next_;
    ATy_cache_ = ATy_next_;
}

// Shifts effort between primal and dual while eta stays the same, then passes the new weight to
// params and the restart scheme so that they agree with beta_.
void PDLPSolver::computeStepSizeRatio(PrimalDualParams& params) {
    const double dx = linalg::diffTwoNorm(x_prev_, x_current_);
    const double dy = linalg::diffTwoNorm(y_prev_, y_current_);
    // The new omega is the geometric mean of the old omega and dy / dx. From beta_ 4 (omega 2) and
    // a ratio of 8, omega becomes 4 and beta_ 16. If either distance is tiny the ratio is
    // meaningless or its logarithm unbounded, so beta_ is kept.
    if (std::min(dx, dy) > 1e-10) beta_ = std::exp(2.0 * (0.5 * std::log(std::sqrt(beta_)) + 0.5 * std::log(dy / dx)));
    const double eta = std::sqrt(primal_step_ * dual_step_);
    const double omega = std::sqrt(beta_);
    primal_step_ = eta / omega;
    dual_step_ = beta_ * primal_step_;
    params.eta = std::sqrt(dual_step_ * primal_step_);
    params.omega = omega;
    restart_scheme_.beta_ = beta_;
    if (restart_scheme_.params_ != nullptr) restart_scheme_.params_->omega = omega;
}

// Reduced costs c - A^T y, cut down to the part that a finite bound can support.
std::vector<double> PDLPSolver::computeLambda(const std::vector<double>&, const std::vector<double>& ATy) {
    std::vector<double> lambda(sz(lp_.num_col_));
    for (std::size_t j = 0; j < lambda.size(); ++j) {
        const double d = lp_.col_cost_[j] - ATy[j];
        const bool has_lower = lp_.col_lower_[j] != -kInf;
        const bool has_upper = lp_.col_upper_[j] != kInf;
        // A positive value needs a lower bound and a negative one an upper bound. For d = -3, a
        // column with both bounds keeps -3, while one with just a lower bound, or none, gets 0.
        lambda[j] = has_lower && has_upper ? d : has_lower ? std::max(d, 0.0) : has_upper ? std::min(d, 0.0) : 0.0;
    }
    return lambda;
}

// Both objectives omit the constant offset, which would cancel in the difference. Terms 10, 2, 1
// and 9 for b, lower, upper and c give a gap of |10 + 2 - 1 - 9| = 2.
DualityGapParts PDLPSolver::computeDualityGap(const std::vector<double>& x, const std::vector<double>& y,
                                              const std::vector<double>& lambda) {
    DualityGapParts parts;
    for (std::size_t i = 0; i < sz(lp_.num_row_); ++i) {
        const double b = lp_.row_lower_[i] == -kInf ? lp_.row_upper_[i] : lp_.row_lower_[i];
        parts.b_term += b * y[i];
    }
    for (std::size_t j = 0; j < sz(lp_.num_col_); ++j) {
        // Infinite bounds are skipped, since infinity times a zero multiplier would turn the sum
        // into NaN.
        if (lp_.col_lower_[j] != -kInf) parts.lower_term += lp_.col_lower_[j] * std::max(lambda[j], 0.0);
        if (lp_.col_upper_[j] != kInf) parts.upper_term += lp_.col_upper_[j] * std::max(-lambda[j], 0.0);
    }
    parts.c_term = linalg::dot(lp_.col_cost_, x);
    parts.gap = std::fabs(parts.b_term + parts.lower_term - parts.upper_term - parts.c_term);
    return parts;
}

// Unlike the gap, this includes the offset. It uses row_lower_ directly, so each row needs a
// finite lower bound, and slack_neg is expected as a nonnegative magnitude because it is
// subtracted.
double PDLPSolver::computeDualObjective(const std::vector<double>& y, const std::vector<double>& slack_pos,
                                        const std::vector<double>& slack_neg) {
    double dual = lp_.offset_;
    for (std::size_t i = 0; i < sz(lp_.num_row_); ++i) dual += lp_.row_lower_[i] * y[i];
    for (std::size_t j = 0; j < sz(lp_.num_col_); ++j)
        if (lp_.col_lower_[j] != -kInf) dual += lp_.col_lower_[j] * slack_pos[j];
    for (std::size_t j = 0; j < sz(lp_.num_col_); ++j)
        if (lp_.col_upper_[j] != kInf) dual -= lp_.col_upper_[j] * slack_neg[j];
    return dual;
}

// The same weighted measure the adaptive rule computes inline. With beta_ 4, squared norms 3 and 8
// give 0.5 * 2 * 3 + 0.25 * 8 = 5.
double PDLPSolver::computeMovement(const std::vector<double>& dx, const std::vector<double>& dy) {
    const double omega = std::sqrt(beta_);
    return 0.5 * omega * linalg::vectorNormSquared(dx) + (0.5 / omega) * linalg::vectorNormSquared(dy);
}

// Signed value; the adaptive rule takes the magnitude of this same product before dividing by it.
double PDLPSolver::computeNonlinearity(const std::vector<double>& dx, const std::vector<double>& dATy) {
    return linalg::dot(dx, dATy);
}

// Reports the trouble by returning false and logging; stopping is left to the caller. Zero
// movement also occurs when the iteration has reached a fixed point.
bool PDLPSolver::checkNumericalStability(const std::vector<double>& dx, const std::vector<double>& dy) {
    const double movement = computeMovement(dx, dy);
    if (movement == 0.0) {
        hgLogUser(stability_log_options_, HgLogType::kInfo,
                  "Warning: Zero movement detected - numerical termination\n");
        return false;
    }
    if (movement > 1e10) {
        hgLogUser(stability_log_options_, HgLogType::kInfo, "Warning: Divergent movement detected: %g\n", movement);
        return false;
    }
    return true;
}

}  // namespace linh::duzero
