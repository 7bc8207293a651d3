/*
 * Solves a linear program with a reflected Halpern form of the primal-dual hybrid gradient method.
 * preprocessLp rewrites the caller's LP as equalities followed by >= rows, scaleProblem scales it,
 * solve iterates, unscaleSolution undoes the scaling and postprocess maps the point back to the
 * caller's rows, columns and signs. The calls belong in that order, as they hand over lp_, the
 * iterates and the dual slacks through members. solve works in blocks of forty steps, each
 * followed by a convergence check and a restart test.
 */
#include "solvers/linh/pdlp/pdhg.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <utility>

#include "core/events/timer.h"
#include "solvers/linh/pdlp/linalg.h"

namespace linh::duzero {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
std::size_t sz(int n) { return static_cast<std::size_t>(n); }

// snprintf cuts the text at 63 characters, so a very large value loses its tail but the buffer is
// never overrun.
std::string fixed6(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%f", value);
    return buffer;
}

// Sorts a pair of bounds by which of them are infinite; it serves rows and, in boundCounts,
// columns as well. The equality test is exact: [3, 3] is EQ, [1, 3] is BOUND, and [-inf, 3] is
// LEQ.
ConstraintType rowKind(double lower, double upper) {
    const bool has_lower = lower != -kInf;
    const bool has_upper = upper != kInf;
    if (has_lower && has_upper) return lower == upper ? EQ : BOUND;
    if (has_lower) return GEQ;
    if (has_upper) return LEQ;
    return FREE;
}

// Counts of columns by their bounds: fixed, boxed, lower only, upper only, free.
std::array<int, 5> boundCounts(const HgLp& lp, int num_col) {
    std::array<int, 5> counts{};
    for (std::size_t j = 0; j < sz(num_col); ++j) {
        const ConstraintType kind = rowKind(lp.col_lower_[j], lp.col_upper_[j]);
        const int slot = kind == EQ ? 0 : kind == BOUND ? 1 : kind == GEQ ? 2 : kind == LEQ ? 3 : 4;
        ++counts[static_cast<std::size_t>(slot)];
    }
    return counts;
}

}  // namespace

// ---- problem preparation ----

void PDLPSolver::preprocessLp() {
    const HgLp& in = *input_lp_;
    logger_.detailed("Preprocessing LP using folp formulation (slack variables for bounds)...");
    if (in.a_matrix_.isRowwise()) logger_.info("Original LP matrix must be in column-wise format,");
    lp_.offset_ = in.offset_;
    // The solver form is always a minimisation. For a maximisation the costs are multiplied by -1
    // here, and postprocess uses the same factor to turn the duals back.
    obj_sense_ = in.sense_ == ObjSense::kMinimize ? 1 : -1;
    const int n_in = in.num_col_;
    const int m = in.num_row_;
    constraint_types_.assign(sz(m), EQ);
    int num_eq = 0;
    int num_slack = 0;
    for (std::size_t i = 0; i < sz(m); ++i) {
        const ConstraintType kind = rowKind(in.row_lower_[i], in.row_upper_[i]);
        constraint_types_[i] = kind;
        // A two-sided or free row a'x in [l, u] becomes the equation a'x - s = 0 with a new column
        // s bounded by l and u. Such rows therefore count both as equations and as rows that need
        // a slack.
        if (kind == EQ || kind == BOUND || kind == FREE) ++num_eq;
        if (kind == BOUND || kind == FREE) ++num_slack;
    }
    const int n = n_in + num_slack;
    lp_.num_col_ = n;
    lp_.num_row_ = m;
    input_num_col_ = n_in;
    lp_.col_cost_.assign(sz(n), 0.0);
    lp_.col_lower_.assign(sz(n), 0.0);
    lp_.col_upper_.assign(sz(n), 0.0);
    lp_.row_lower_.assign(sz(m), 0.0);
    lp_.row_upper_.assign(sz(m), 0.0);
    constraint_new_idx_.assign(sz(m), 0);
    is_equality_row_.assign(sz(m), false);
    int next_eq = 0;
    // Equations are numbered from 0 and inequalities from num_eq, each group in the caller's
    // order. Rows of kinds <=, =, two-sided, >= give num_eq = 2 and the new indices 2, 0, 1, 3.
    // Other methods rely on the split, for example when only duals from num_eq_rows_ on are held
    // non-negative.
    int next_ineq = num_eq;
    for (std::size_t i = 0; i < sz(m); ++i) {
        const ConstraintType kind = constraint_types_[i];
        const bool equation = kind == EQ || kind == BOUND || kind == FREE;
        const int row = equation ? next_eq++ : next_ineq++;
        constraint_new_idx_[i] = row;
        is_equality_row_[sz(row)] = equation;
    }
    for (std::size_t j = 0; j < sz(n_in); ++j) {
        lp_.col_cost_[j] = in.col_cost_[j] * obj_sense_;
        lp_.col_lower_[j] = in.col_lower_[j];
        lp_.col_upper_[j] = in.col_upper_[j];
    }
    std::size_t slack = sz(n_in);
    for (std::size_t i = 0; i < sz(m); ++i) {
        const ConstraintType kind = constraint_types_[i];
        const std::size_t row = sz(constraint_new_idx_[i]);
        switch (kind) {
            case EQ:
                lp_.row_lower_[row] = in.row_lower_[i];
                lp_.row_upper_[row] = in.row_upper_[i];
                break;
            case LEQ:
                // A row a'x <= u is stored as -a'x >= -u. The matrix loop below flips its
                // coefficients to match, and postprocess flips its dual.
                lp_.row_lower_[row] = -in.row_upper_[i];
                lp_.row_upper_[row] = kInf;
                break;
            case GEQ:
                lp_.row_lower_[row] = in.row_lower_[i];
                lp_.row_upper_[row] = kInf;
                break;
            case BOUND:
            case FREE:
                // The row's own bounds move to the slack column, while the row keeps the
                // right-hand side 0 from the assign above. Its slack cost stays 0 too, so the
                // objective is unchanged.
                lp_.col_lower_[slack] = in.row_lower_[i];
                lp_.col_upper_[slack] = in.row_upper_[i];
                ++slack;
                break;
        }
    }
    // The matrix is copied because ensureColwise may rearrange it and the caller's LP must stay as
    // it was.
    HgSparseMatrix a = in.a_matrix_;
    a.ensureColwise();
    HgSparseMatrix& w = lp_.a_matrix_;
    w.clear();
    w.format_ = MatrixFormat::kColwise;
    w.num_col_ = n;
    w.num_row_ = m;
    w.start_.assign(sz(n) + 1, 0);
    w.index_.clear();
    w.value_.clear();
    const std::size_t nnz = sz(a.numNz()) + sz(num_slack);
    w.index_.reserve(nnz);
    w.value_.reserve(nnz);
    std::vector<std::pair<int, double>> entries;
    for (std::size_t j = 0; j < sz(n_in); ++j) {
        entries.clear();
        for (int k = a.start_[j]; k < a.start_[j + 1]; ++k) {
            const std::size_t i = sz(a.index_[sz(k)]);
            const double value = constraint_types_[i] == LEQ ? -a.value_[sz(k)] : a.value_[sz(k)];
            entries.emplace_back(constraint_new_idx_[i], value);
        }
        // Renumbering the rows can break their order within a column, so the entries are sorted by
        // new row index before they are stored.
        std::sort(entries.begin(), entries.end());
        for (const auto& [row, value] : entries) {
            w.index_.push_back(row);
            w.value_.push_back(value);
        }
        w.start_[j + 1] = static_cast<int>(w.index_.size());
    }
    // Appends one entry of -1 for each slack column. This loop must visit the rows in the same
    // order as the loop that set the slack bounds, or a slack would get the bounds of another row.
    // The pre-increment writes the end of the column just added; its start is already in place
    // from the column before.
    std::size_t col = sz(n_in);
    for (std::size_t i = 0; i < sz(m); ++i) {
        if (constraint_types_[i] != BOUND && constraint_types_[i] != FREE) continue;
        w.index_.push_back(constraint_new_idx_[i]);
        w.value_.push_back(-1.0);
        w.start_[++col] = static_cast<int>(w.index_.size());
    }
    num_eq_rows_ = num_eq;
    scaling_.lp_ = &lp_;
    // Both norms are taken before any scaling, because checkConvergence uses them to set its
    // limits for residuals in the unscaled measure. row_lower_ serves as the right-hand side,
    // since after the rewriting each row has its value there.
    unscaled_c_norm_ = linalg::vectorNorm(lp_.col_cost_, 2.0);
    unscaled_rhs_norm_ = linalg::vectorNorm(lp_.row_lower_, 2.0);
    logger_.detailed("Preprocessing complete. New dimensions: " + std::to_string(m) + " rows, " + std::to_string(n) +
                     " cols.");
    logger_.detailed("Unscaled norms: ||c|| = " + fixed6(unscaled_c_norm_) + ", ||b|| = " + fixed6(unscaled_rhs_norm_));
    printConstraintInfo();
}

// Counts the row and column kinds before and after the rewriting. Each two-sided row adds one
// boxed column and each free row one free column, so the two column tables differ by exactly those
// counts.
void PDLPSolver::printConstraintInfo() {
    if (input_lp_ == nullptr || logger_.level() < kDetailed) return;
    const HgLp& in = *input_lp_;
    const int n_in = in.num_col_;
    const int m = in.num_row_;
    const int n = lp_.num_col_;
    std::array<int, 5> kinds{};
    // The enum value is used directly as an index, so the five row kinds must keep values from 0
    // to 4.
    for (const ConstraintType kind : constraint_types_) ++kinds[sz(kind)];
    auto line = [this](const std::string& text) { logger_.detailed(text); };
    auto num = [](int value) { return std::to_string(value); };
    line("=== BEFORE PREPROCESSING ===");
    line("Rows: " + num(m) + ", Cols: " + num(n_in));
    line("\nConstraint types:");
    line("  Equality constraints (=): " + num(kinds[EQ]));
    line("  One-sided inequality (>=): " + num(kinds[GEQ]));
    line("  One-sided inequality (<=): " + num(kinds[LEQ]));
    line("  Two-sided inequality: " + num(kinds[BOUND]));
    line("  Free constraints: " + num(kinds[FREE]));
    const std::array<int, 5> before = boundCounts(in, n_in);
    line("\nVariable bound types:");
    line("  Fixed variables (l = u): " + num(before[0]));
    line("  Boxed variables (l <= x <= u): " + num(before[1]));
    line("  Lower bounded only (l <= x): " + num(before[2]));
    line("  Upper bounded only (x <= u): " + num(before[3]));
    line("  Free variables: " + num(before[4]));
    line("\n=== AFTER PREPROCESSING ===");
    line("Rows: " + num(m) + ", Cols: " + num(n));
    line("Equality rows (first " + num(num_eq_rows_) + " rows)");
    line("Inequality rows (remaining " + num(m - num_eq_rows_) + " rows)");
    line("Slack variables added: " + num(n - n_in));
    const std::array<int, 5> after = boundCounts(lp_, n);
    line("\nProcessed variable bound types:");
    line("  Fixed variables: " + num(after[0]));
    line("  Boxed variables: " + num(after[1]));
    line("  Lower bounded only: " + num(after[2]));
    line("  Upper bounded only: " + num(after[3]));
    line("  Free variables: " + num(after[4]));
}

// Has to follow preprocessLp, which builds lp_ and records the unscaled norms.
void PDLPSolver::scaleProblem() {
    scaling_.lp_ = &lp_;
    scaling_.params_ = &params_;
    scaling_.initialize(lp_);
    scaling_.scaleProblem();
}

// Besides unscaling the caller's vectors it stores them as the current iterates, which is where
// postprocess reads them. The dual slacks are multiplied by the column scale in place, so a second
// call would scale them twice.
void PDLPSolver::unscaleSolution(std::vector<double>& x, std::vector<double>& y) {
    scaling_.unscaleSolution(x, y);
    x_current_ = x;
    y_current_ = y;
    if (!dSlackPos_.empty() && dSlackPos_.size() == scaling_.col_scale_.size()) {
        for (std::size_t j = 0; j < dSlackPos_.size(); ++j) {
            dSlackPos_[j] *= scaling_.col_scale_[j];
            dSlackNeg_[j] *= scaling_.col_scale_[j];
        }
    }
}

// Returns 0 on success, 1 if there are no iterates, 3 if the input LP is absent or the sizes
// disagree, and 4 for a non-finite column value. On 4 the solution vectors have already been
// resized and partly filled, but the valid flags are not set.
int PDLPSolver::postprocess(HgSolution& solution) {
    logger_.detailed("Post-solving the solution...");
    if (input_lp_ == nullptr) return 3;
    if (x_current_.empty() || y_current_.empty()) return 1;
    const HgLp& in = *input_lp_;
    const int n = lp_.num_col_;
    const int m = lp_.num_row_;
    if (x_current_.size() != sz(n) || y_current_.size() != sz(m)) {
        logger_.info("Solution dimension mismatch: x_current size=" + std::to_string(x_current_.size()) +
                     " vs expected=" + std::to_string(n) + ", y_current size=" + std::to_string(y_current_.size()) +
                     " vs expected=" + std::to_string(m));
        return 3;
    }
    // Limiting the loops to the caller's column count drops the slack columns, which sit behind
    // the original ones.
    const std::size_t n_in = sz(in.num_col_);
    solution.col_value.assign(n_in, 0.0);
    solution.col_dual.assign(n_in, 0.0);
    solution.row_value.assign(sz(m), 0.0);
    solution.row_dual.assign(sz(m), 0.0);
    for (std::size_t j = 0; j < n_in; ++j) {
        const double value = x_current_[j];
        if (!std::isfinite(value)) {
            logger_.info("Non-finite primal variable value at index " + std::to_string(j) + ": " + fixed6(value));
            return 4;
        }
        solution.col_value[j] = value;
    }
    // Uses the caller's costs and offset, so this objective is in the caller's sense and replaces
    // the one from the convergence check.
    double objective = in.offset_;
    for (std::size_t j = 0; j < n_in; ++j) objective += in.col_cost_[j] * solution.col_value[j];
    results_.primal_obj = objective;
    for (std::size_t i = 0; i < sz(m); ++i) {
        // Looks up the dual at the row's new position, then undoes the two sign changes of
        // preprocessLp. For a <= row in a maximisation, an internal dual of 2 becomes -2 through
        // obj_sense_ and 2 again through the row flip.
        double dual = obj_sense_ * y_current_[sz(constraint_new_idx_[i])];
        if (constraint_types_[i] == LEQ) dual = -dual;
        solution.row_dual[i] = dual;
    }
    // Row values are recomputed from the caller's matrix and the final column values, so they
    // agree with col_value and need no undoing of row order or sign.
    HgSparseMatrix a = in.a_matrix_;
    a.ensureColwise();
    for (std::size_t j = 0; j < n_in; ++j)
        for (int k = a.start_[j]; k < a.start_[j + 1]; ++k)
            solution.row_value[sz(a.index_[sz(k)])] += a.value_[sz(k)] * solution.col_value[j];
    for (std::size_t j = 0; j < n_in; ++j) solution.col_dual[j] = obj_sense_ * (dSlackPos_[j] - dSlackNeg_[j]);
    solution.value_valid = true;
    solution.dual_valid = true;
    logger_.detailed("Post-solve complete.");
    return 0;
}

// ---- convergence check ----

void PDLPSolver::computeAverageIterate(std::vector<double>& Ax_out, std::vector<double>& ATy_out) {
    // The weight total is guarded against division by a value close to zero; the sums are then
    // used as they stand.
    const double w = sum_weights_ > 1e-10 ? 1.0 / sum_weights_ : 1.0;
    for (std::size_t j = 0; j < x_avg_.size(); ++j) x_avg_[j] = w * x_sum_[j];
    for (std::size_t i = 0; i < y_avg_.size(); ++i) y_avg_[i] = w * y_sum_[i];
    // The Halpern iterates that feed the sums may leave the bounds (a
    // reflected point is averaged with the anchor), so the average is brought
    // back into the column bounds and its >= row duals to non-negative values.
    linalg::projectBounds(lp_, x_avg_);
    for (std::size_t i = sz(num_eq_rows_); i < y_avg_.size(); ++i) y_avg_[i] = linalg::projectNonNegative(y_avg_[i]);
    // The products are computed afresh because the projection above is not linear: averaging
    // stored products would not match the clipped points.
    linalg::ax(lp_, x_avg_, Ax_out);
    linalg::aTy(lp_, y_avg_, ATy_out);
}

// Tests up to two candidates, the current point and the average, and on success copies the chosen
// one to x_out and y_out. If both pass, the average is taken. On failure results_ keeps the
// current point's figures, which updatePrimalWeightAtRestart reads later.
bool PDLPSolver::runConvergenceCheck(std::size_t iteration, std::vector<double>& x_out, std::vector<double>& y_out,
                                     TerminationStatus& status) {
    // The average exists once a step has added to the sums; before that it
    // would be the zero point, which is no candidate.
    const bool have_average = sum_weights_ > 0.0;
    if (have_average) computeAverageIterate(Ax_avg_, ATy_avg_);
    SolverResults current;
    SolverResults average;
    const double tolerance = params_.tolerance;
    bool current_passed = false;
    // After a block of steps the candidate is x_next_, y_next_, the projected point of the last
    // step. x_current_ has been mixed with the anchor by then and may lie outside the bounds. At
    // iteration 0 no step has been taken, so the starting point and its cached products are used.
    const bool use_next = iteration != 0 && params_.use_halpern_restart;
    if (use_next) {
        std::vector<double> Ax(sz(lp_.num_row_));
        std::vector<double> ATy(sz(lp_.num_col_));
        linalg::ax(lp_, x_next_, Ax);
        linalg::aTy(lp_, y_next_, ATy);
        current_passed =
            checkConvergence(0, x_next_, y_next_, Ax, ATy, tolerance, current, "current", dSlackPos_, dSlackNeg_);
    } else {
        current_passed = checkConvergence(0, x_current_, y_current_, Ax_cache_, ATy_cache_, tolerance, current,
                                          "current", dSlackPos_, dSlackNeg_);
    }
    const bool average_passed = have_average && checkConvergence(0, x_avg_, y_avg_, Ax_avg_, ATy_avg_, tolerance,
                                                                 average, "average", dSlackPosAvg_, dSlackNegAvg_);
    if (!current_passed && !average_passed) {
        logger_.printIterationStats(static_cast<std::int32_t>(iteration), current, primal_weight_, false);
        results_ = current;
        return false;
    }
    if (average_passed) {
        x_out = x_avg_;
        y_out = y_avg_;
        // The slacks must belong to the point handed back, because unscaleSolution and postprocess
        // build the column duals from dSlackPos_ and dSlackNeg_.
        dSlackPos_ = dSlackPosAvg_;
        dSlackNeg_ = dSlackNegAvg_;
        results_ = average;
    } else {
        x_out = use_next ? x_next_ : x_current_;
        y_out = use_next ? y_next_ : y_current_;
        results_ = current;
    }
    iteration_ = static_cast<std::int32_t>(iteration);
    logger_.printIterationStats(iteration_, results_, primal_weight_, true);
    logger_.info(std::string(average_passed ? "Average" : "Current") + " solution converged");
    status = OPTIMAL;
    return true;
}

bool PDLPSolver::checkConvergence(int, const std::vector<double>& x, const std::vector<double>& y,
                                  const std::vector<double>& Ax, const std::vector<double>& ATy, double tolerance,
                                  SolverResults& results, const char*, std::vector<double>& slack_pos,
                                  std::vector<double>& slack_neg) {
    results.primal_feasibility = computePrimalFeasibility(Ax);
    // This call fills the two slack vectors that computeDualObjective reads below, so it has to
    // come first.
    results.dual_feasibility = computeDualFeasibility(ATy, slack_pos, slack_neg);
    double primal_obj = lp_.offset_;
    for (std::size_t j = 0; j < sz(lp_.num_col_); ++j) primal_obj += lp_.col_cost_[j] * x[j];
    results.primal_obj = primal_obj;
    results.dual_obj = computeDualObjective(y, slack_pos, slack_neg);
    results.duality_gap = std::fabs(results.primal_obj - results.dual_obj);
    results.relative_obj_gap =
        results.duality_gap / (std::fabs(results.dual_obj) + std::fabs(results.primal_obj) + 1.0);
    // The residual limits grow with the size of the data: with tolerance 1e-4 and a right-hand
    // side norm of 9, the primal residual must be below 1e-3. The gap is relative: objectives of
    // 100 and 99 give 1 / 200 = 0.005. A NaN in any of the three fails its comparison and counts
    // as not converged.
    return results.primal_feasibility < tolerance * (1.0 + unscaled_rhs_norm_) &&
           results.dual_feasibility < tolerance * (1.0 + unscaled_c_norm_) && results.relative_obj_gap < tolerance;
}

double PDLPSolver::computePrimalFeasibility(const std::vector<double>& Ax) {
    std::vector<double> r(sz(lp_.num_row_));
    for (std::size_t i = 0; i < r.size(); ++i) {
        double residual = Ax[i] - lp_.row_lower_[i];
        // A >= row counts only when it falls short. With a right-hand side of 5, an activity of 7
        // gives 0 and an activity of 4 gives -1; an equation would give 2 and -1.
        if (!is_equality_row_[i]) residual = std::min(residual, 0.0);
        if (scaling_.is_scaled_) residual *= scaling_.row_scale_[i];
        r[i] = residual;
    }
    return linalg::vectorNorm(r, 2.0);
}

double PDLPSolver::computeDualFeasibility(const std::vector<double>& ATy, std::vector<double>& slack_pos,
                                          std::vector<double>& slack_neg) {
    std::vector<double> d = linalg::vectorSubtract(lp_.col_cost_, ATy);
    computeDualSlacks(d, slack_pos, slack_neg);
    for (std::size_t j = 0; j < d.size(); ++j) {
        // Removes the part of the reduced cost that the slacks account for. When computeDualSlacks
        // derives them from this residual, a column with only a lower bound and d = 2 leaves 0,
        // whereas d = -2 has no upper bound to lean on and stays -2.
        double e = d[j] - slack_pos[j] + slack_neg[j];
        if (scaling_.is_scaled_) e *= scaling_.col_scale_[j];
        d[j] = e;
    }
    return linalg::vectorNorm(d, 2.0);
}

void PDLPSolver::computeDualSlacks(const std::vector<double>& dual_residual, std::vector<double>& slack_pos,
                                   std::vector<double>& slack_neg) {
    const std::size_t n = sz(lp_.num_col_);
    slack_pos.resize(n);
    slack_neg.resize(n);
    // The stored Halpern slack belongs to the current point, so the addresses of the output
    // vectors are compared to tell that call from the one for the average. The average, and the
    // check before the first step, take the slacks from the reduced cost, split by sign and only
    // against bounds that exist.
    const bool halpern = params_.use_halpern_restart && &slack_pos == &dSlackPos_ && &slack_neg == &dSlackNeg_ &&
                         halpern_slack_valid_ && halpern_dual_slack_.size() == n;
    for (std::size_t j = 0; j < n; ++j) {
        if (halpern) {
            const double h = halpern_dual_slack_[j];
            slack_pos[j] = std::max(h, 0.0);
            slack_neg[j] = std::max(-h, 0.0);
        } else {
            const double d = dual_residual[j];
            slack_pos[j] = lp_.col_lower_[j] != -kInf ? std::max(d, 0.0) : 0.0;
            slack_neg[j] = lp_.col_upper_[j] != kInf ? std::max(-d, 0.0) : 0.0;
        }
    }
}

// ---- Halpern iteration ----

bool PDLPSolver::timeIsUp() const {
    // Either clock can end the run, and a null timer simply sets no limit of its own.
    if (run_timer_ != nullptr && run_timer_->read(HgTimer::kRunClock) > params_.time_limit) return true;
    return global_timer_ != nullptr && global_timer_->is_expired();
}

void PDLPSolver::handBackCurrent(std::vector<double>& x, std::vector<double>& y) const {
    const bool use_next = iteration_ > 0 && params_.use_halpern_restart;
    x = use_next ? x_next_ : x_current_;
    y = use_next ? y_next_ : y_current_;
}

// Takes the starting point in x and y and overwrites both with the result on each way out; the
// outcome is left in results_.status. The iteration and time limits are tested between blocks of
// forty steps, so a limit of 100 iterations ends the run at 120 unless another exit comes first.
void PDLPSolver::solve(std::vector<double>& x, std::vector<double>& y) {
    // Step sizes come first because best_primal_weight_ starts from the weight set there.
    // initialize must precede the products below, as ax and aTy do not resize their output.
    initializeStepSizes();
    initialize();
    best_primal_weight_ = primal_weight_;
    best_log_ratio_ = kInf;
    restart_scheme_.params_ = &params_;
    restart_scheme_.initialize(results_);
    x_current_ = x;
    y_current_ = y;
    if (params_.use_halpern_restart) {
        x_anchor_ = x_current_;
        y_anchor_ = y_current_;
        inner_iteration_ = 0;
    }
    linalg::projectBounds(lp_, x_current_);
    linalg::ax(lp_, x_current_, Ax_cache_);
    linalg::aTy(lp_, y_current_, ATy_cache_);
    TerminationStatus status = NOT_SET;
    iteration_ = 0;
    if (runConvergenceCheck(0, x, y, status)) return solveReturn(OPTIMAL);
    bool restarted = false;
    double last_error = kInf;
    while (iteration_ < params_.max_iterations) {
        if (timeIsUp()) {
            logger_.info("Time limit reached.");
            handBackCurrent(x, y);
            return solveReturn(TIMEOUT);
        }
        // The first and last steps of a block are major ones: they also store the projected point
        // in x_next_ and y_next_. The last supplies the candidate for the convergence check, and
        // both make computeFixedPointError possible.
        performHalpernPdhgStep(true, 1);
        accumulateAverages(0);
        // Right after a restart, the error of the first step becomes the reference against which
        // the whole new cycle is measured.
        if (restarted) fixed_point_error_ = initial_fixed_point_error_ = computeFixedPointError();
        for (int k = 2; k <= 39; ++k) {
            performHalpernPdhgStep(false, k);
            accumulateAverages(0);
        }
        performHalpernPdhgStep(true, 40);
        accumulateAverages(0);
        fixed_point_error_ = computeFixedPointError();
        // Raised only after the block, because the step adds its own k to this count: the second
        // block of a cycle runs from 41 to 80.
        inner_iteration_ += 40;
        iteration_ += 40;
        if (runConvergenceCheck(sz(iteration_), x, y, status)) return solveReturn(OPTIMAL);
        if (checkRestartCriteria(fixed_point_error_, initial_fixed_point_error_, last_error, inner_iteration_,
                                 iteration_)) {
            // The weight update measures how far the point moved from the anchor, so it must run
            // before the anchor is replaced.
            if (params_.step_size_strategy == PID) updatePrimalWeightAtRestart(results_);
            x_anchor_ = x_current_ = x_next_;
            y_anchor_ = y_current_ = y_next_;
            // The next step reads ATy_cache_ before computing anything, so the cached products
            // must be renewed for the new current point.
            linalg::ax(lp_, x_current_, Ax_cache_);
            linalg::aTy(lp_, y_current_, ATy_cache_);
            inner_iteration_ = 0;
            // The average starts again with the new cycle.
            std::fill(x_sum_.begin(), x_sum_.end(), 0.0);
            std::fill(y_sum_.begin(), y_sum_.end(), 0.0);
            sum_weights_ = 0.0;
            // With an infinite last error, the test for a rising error cannot succeed in the first
            // block of the new cycle.
            last_error = kInf;
            restarted = true;
        } else {
            restarted = false;
            last_error = fixed_point_error_;
        }
    }
    logger_.info("Iteration limit reached without convergence");
    handBackCurrent(x, y);
    solveReturn(MAXITER);
}

void PDLPSolver::initializeStepSizes() {
    const double c2 = linalg::vectorNormSquared(lp_.col_cost_);
    const double b2 = linalg::vectorNormSquared(lp_.row_lower_);
    beta_ = std::min(c2, b2) > 1e-6 ? c2 / b2 : 1.0;
    // The starting weight balances the size of the costs against that of the right-hand sides:
    // norms of 9 and 4 give 10 / 5 = 2. Adding 1 keeps it finite and positive when a norm is zero.
    const double omega = (unscaled_c_norm_ + 1.0) / (1.0 + unscaled_rhs_norm_);
    params_.omega = primal_weight_ = omega;
    if (params_.step_size_strategy != FIXED && params_.step_size_strategy != PID) {
        logger_.info("DuZERO only supports fixed/PID step size; falling back to fixed.");
        params_.step_size_strategy = FIXED;
    }
    double lambda = powerMethod();
    // A matrix without entries has no singular value to bound the steps;
    // it is taken as 1 so that the steps stay finite.
    if (!(lambda > 0.0)) lambda = 1.0;
    power_method_lambda_ = lambda;
    // The method needs the product of the two steps times the squared matrix norm to stay below 1;
    // lambda estimates that squared norm and 0.998 leaves a small margin. With lambda = 4 and
    // omega = 2, eta is 0.499, the primal step 0.2495 and the dual step 0.998.
    params_.eta = 0.998 / std::sqrt(lambda);
    primal_step_ = params_.eta / omega;
    dual_step_ = params_.eta * omega;
    hgLogDev(params_.log_options, HgLogType::kInfo,
             "Initial step sizes from power method lambda = %g: primal step= %g; dual step = %g, eta = %g, omega = "
             "%g\n",
             lambda, primal_step_, dual_step_, params_.eta, omega);
}

// Estimates the largest eigenvalue of AA' by twenty rounds of multiplying and normalising,
// starting from all ones. As w has unit length after normalising, the squared length of A'w is the
// estimate. A matrix of zeros gives 0, which the caller replaces by 1.
double PDLPSolver::powerMethod() {
    const int n = lp_.num_col_;
    const int m = lp_.num_row_;
    if (n == 0 || m == 0) return 1.0;
    hgLogDev(params_.log_options, HgLogType::kInfo, "Power method: %s\n", "Folp-C");
    const bool report = logger_.level() >= kVerbose;
    if (report) hgLogUser(params_.log_options, HgLogType::kInfo, "It       lambda   dl_lambda\n");
    std::vector<double> v(sz(m), 1.0);
    std::vector<double> z(sz(n));
    std::vector<double> w(sz(m));
    double lambda = 0.0;
    double previous = 0.0;
    for (int pass = 0; pass < 20; ++pass) {
        linalg::aTy(lp_, v, z);
        linalg::ax(lp_, z, w);
        linalg::normalize(w);
        linalg::aTy(lp_, w, z);
        lambda = linalg::dot(z, z);
        v = w;
        if (report)
            hgLogUser(params_.log_options, HgLogType::kInfo, "%2d %12.6g %11.4g\n", pass, lambda,
                      std::fabs(lambda - previous));
        previous = lambda;
    }
    return lambda;
}

void PDLPSolver::initialize() {
    const std::size_t n = sz(lp_.num_col_);
    const std::size_t m = sz(lp_.num_row_);
    // Column-sized and row-sized vectors are listed separately; a new member must go into the list
    // that matches its length.
    for (std::vector<double>* v :
         {&x_current_, &x_next_, &x_sum_, &x_avg_, &x_reflected_, &x_anchor_, &ATy_cache_, &ATy_next_, &ATy_avg_,
          &dSlackPos_, &dSlackNeg_, &dSlackPosAvg_, &dSlackNegAvg_, &halpern_dual_slack_})
        v->resize(n, 0.0);
    for (std::vector<double>* v :
         {&y_current_, &y_next_, &y_sum_, &y_avg_, &y_reflected_, &y_anchor_, &Ax_cache_, &Ax_next_, &Ax_avg_})
        v->resize(m, 0.0);
    x_prev_ = x_current_;
    y_prev_ = y_current_;
    sum_weights_ = 0.0;
    inner_iteration_ = 0;
    halpern_slack_valid_ = false;
}

// One step: a projected primal move, a dual move against the reflected primal point, then a
// weighted mean with the anchor. It expects ATy_cache_ to belong to y_current_ and leaves it so. k
// is the step's position in the block, counted from 1.
void PDLPSolver::performHalpernPdhgStep(bool major, int k) {
    const std::size_t n = sz(lp_.num_col_);
    const std::size_t m = sz(lp_.num_row_);
    const double tau = primal_step_;
    const double sigma = dual_step_;
    const double rho = params_.reflection_coefficient;
    if (major) {
        halpern_dual_slack_.resize(n, 0.0);
        halpern_slack_valid_ = true;
    }
    for (std::size_t j = 0; j < n; ++j) {
        const double xj = x_current_[j];
        const double v = xj - tau * (lp_.col_cost_[j] - ATy_cache_[j]);
        const double projected = linalg::projectBox(v, lp_.col_lower_[j], lp_.col_upper_[j]);
        if (major) {
            x_next_[j] = projected;
            // What the projection added, divided by the step, is the multiplier of the bound that
            // was hit. With x = 1, tau = 0.5 and a reduced cost of 4, v is -1; a lower bound of 0
            // gives the projected value 0 and a slack of 2. A column not moved by the projection
            // gets 0.
            halpern_dual_slack_[j] = (projected - v) / tau;
        }
        x_reflected_[j] = 2.0 * projected - xj;
    }
    linalg::ax(lp_, x_reflected_, Ax_next_);
    for (std::size_t i = 0; i < m; ++i) {
        const double yi = y_current_[i];
        const double q = yi / sigma - Ax_next_[i];
        // For an equation with right-hand side b, p is -b and the result is y + sigma * (b - Ax).
        // For a >= row the infinite upper side drops out and the result is the same value cut at
        // 0. With y = 1, sigma = 0.5, Ax = 3 and b = 2, q is -1, p is -2 and the new dual is 0.5.
        const double p = std::max(std::min(-lp_.row_lower_[i], q), -lp_.row_upper_[i]);
        const double projected = sigma * (q - p);
        if (major) y_next_[i] = projected;
        y_reflected_[i] = 2.0 * projected - yi;
    }
    const double t = static_cast<double>(k + inner_iteration_);
    // The pull towards the anchor fades as the cycle grows: w is 1/2 at the first step and 40/41
    // at the fortieth. Restarting sets inner_iteration_ to 0 and so makes the anchor strong again.
    const double w = t / (1.0 + t);
    for (std::size_t j = 0; j < n; ++j)
        x_current_[j] = w * ((1.0 - rho) * x_current_[j] + rho * x_reflected_[j]) + (1.0 - w) * x_anchor_[j];
    for (std::size_t i = 0; i < m; ++i)
        y_current_[i] = w * ((1.0 - rho) * y_current_[i] + rho * y_reflected_[i]) + (1.0 - w) * y_anchor_[i];
    linalg::aTy(lp_, y_current_, ATy_cache_);
}

double PDLPSolver::computeFixedPointError() {
    // The reflected point is twice the projected one minus the old one, so this difference equals
    // the old point minus the projected one. It holds only straight after a major step, when
    // x_next_ and x_reflected_ come from the same step.
    const std::vector<double> dx = linalg::vectorSubtract(x_next_, x_reflected_);
    const std::vector<double> dy = linalg::vectorSubtract(y_next_, y_reflected_);
    std::vector<double> ATdy(sz(lp_.num_col_));
    linalg::aTy(lp_, dy, ATdy);
    const double s = linalg::dot(dx, ATdy);
    const double omega = params_.omega;
    const double e =
        omega * linalg::vectorNormSquared(dx) + linalg::vectorNormSquared(dy) / omega + 2.0 * params_.eta * s;
    // Rounding can push a tiny sum below zero, and the square root would then be NaN.
    return std::sqrt(std::max(e, 0.0));
}

bool PDLPSolver::checkRestartCriteria(double error, double initial, double last, int inner, int iterations) {
    // The first block always ends in a restart. That also means the reference error, which solve
    // sets after a restart, is not consulted before it exists.
    if (iterations == 40) return true;
    if (iterations < 40) return false;
    // Later restarts follow a large enough drop in the error, a smaller drop once the error has
    // begun to rise, or a cycle that has grown long relative to all iterations so far.
    if (error <= restart_scheme_.beta_sufficient_ * initial) return true;
    if (error > last && error <= restart_scheme_.beta_necessary_ * initial) return true;
    return static_cast<double>(inner) >= restart_scheme_.beta_artificial_ * static_cast<double>(iterations);
}

void PDLPSolver::updatePrimalWeightAtRestart(const SolverResults& results) {
    const double omega0 = primal_weight_;
    const double dx = linalg::diffTwoNorm(x_next_, x_anchor_);
    const double dy = linalg::diffTwoNorm(y_next_, y_anchor_);
    const double rp = results.primal_feasibility / (1.0 + unscaled_rhs_norm_);
    const double rd = results.dual_feasibility / (1.0 + unscaled_c_norm_);
    // A primal residual of zero gives a ratio far outside the accepted range below, so the update
    // then falls back to the best weight seen.
    const double ratio = rp > 0.0 ? rd / rp : 1e300;
    double omega = best_primal_weight_;
    if (dx > 1e-16 && dx < 1e12 && dy > 1e-16 && dy < 1e12 && ratio > 1e-8 && ratio < 1e8) {
        // This is log(dy / (dx * omega0)), zero when the dual and primal movements already stand
        // in the ratio of the weight. With omega0 = 1, dy = 2 and dx = 1 it is 0.693; a
        // proportional gain of 0.5 alone would give a new weight of about 1.414.
        const double error = std::log(dy) - std::log(dx) - std::log(omega0);
        pid_integral_ = params_.pid_integral_decay * pid_integral_ + error;
        omega = omega0 * std::exp(params_.pid_kp * error + params_.pid_ki * pid_integral_ +
                                  params_.pid_kd * (error - pid_previous_error_));
        pid_previous_error_ = error;
    } else {
        // Clearing the controller's memory keeps old errors from acting on the weight after the
        // fallback.
        pid_integral_ = pid_previous_error_ = 0.0;
    }
    primal_weight_ = omega;
    if (rp > 0.0 && rd > 0.0) {
        // Zero means equally large relative residuals. The weight with the value closest to that
        // is remembered as the fallback.
        const double log_ratio = std::fabs(std::log10(rd / rp));
        if (log_ratio < best_log_ratio_) {
            best_log_ratio_ = log_ratio;
            best_primal_weight_ = omega;
        }
    }
    // The geometric mean of the old steps recovers eta, so changing the weight shifts length
    // between the two steps but keeps their product and with it the step size condition.
    const double eta = std::sqrt(primal_step_ * dual_step_);
    primal_step_ = eta / omega;
    dual_step_ = eta * omega;
    beta_ = omega * omega;
    params_.omega = omega;
    restart_scheme_.beta_ = omega * omega;
}

void PDLPSolver::solveReturn(TerminationStatus status) { results_.status = status; }

}  // namespace linh::duzero
