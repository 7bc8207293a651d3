/*
 * Supplies the numeric steps of a crash on an LP: a start vector with zero multipliers, one-column
 * updates, and the residuals of the rows. All state lives in the caller's objects: column values,
 * row activities, residual and running linear objective. A column update reads the residual and
 * then changes all four together, so activities and residual must already agree with the column
 * values when it is called. The QP step works with absolute residuals and the Ica step with signed
 * ones, and each has a residual function of the same kind.
 */
#include "solvers/linh/qcrash/QCrashUtil.h"

#include <cmath>
#include <sstream>

#include "solvers/linh/util/HgUtils.h"

namespace linh {

// Fills the column values and multipliers but computes no row activities or residual; those must
// be set before a column step is taken. On false, the columns before the failing one are already
// written and lambda is untouched.
bool initialize(const HgLp& lp, HgSolution& point, std::vector<double>& lambda) {
    point.clear();
    point.col_value.resize(static_cast<std::size_t>(lp.num_col_));
    for (int j = 0; j < lp.num_col_; ++j) {
        const auto jj = static_cast<std::size_t>(j);
        const double lower = lp.col_lower_[jj];
        const double upper = lp.col_upper_[jj];
        if (lower <= 0 && upper >= 0) {
            point.col_value[jj] = 0;
        } else if (lower > 0) {
            point.col_value[jj] = lower;
        } else if (upper < 0) {
            point.col_value[jj] = upper;
        } else {
            // Reached when no comparison above held, for example a NaN lower bound with upper 3.
            hgLogLine(inner_log_e, hgFormatToString("QCrash error: setting initial value for column %d\n", j).c_str());
            return false;
        }
    }
    lambda.assign(static_cast<std::size_t>(lp.num_row_), 0.0);
    return true;
}

// Flips the costs but leaves sense_ as it is, so a second call on the same maximisation LP would
// flip them back.
void convertToMinimization(HgLp& lp) {
    if (lp.sense_ == ObjSense::kMinimize) return;
    for (double& cost : lp.col_cost_) cost = -cost;
}

// Compares the bounds exactly, without a tolerance. An LP without rows counts as an equality
// problem.
bool isEqualityProblem(const HgLp& lp) {
    for (int i = 0; i < lp.num_row_; ++i)
        if (lp.row_lower_[static_cast<std::size_t>(i)] != lp.row_upper_[static_cast<std::size_t>(i)]) return false;
    return true;
}

// The length of a sets the range, so b must have at least as many entries.
double vectorProduct(const std::vector<double>& a, const std::vector<double>& b) {
    double sum = 0;
    for (std::size_t k = 0; k < a.size(); ++k) sum += a[k] * b[k];
    return sum;
}

// The matrix is read by columns: entry j of the result is the product of column j with v, which
// needs one value per row. The result is cleared first, so it must not be the same vector as v.
void muptiplyByTranspose(const HgLp& lp, const std::vector<double>& v, std::vector<double>& result) {
    result.assign(static_cast<std::size_t>(lp.num_col_), 0.0);
    const HgSparseMatrix& a = lp.a_matrix_;
    for (int j = 0; j < lp.num_col_; ++j)
        for (int k = a.start_[static_cast<std::size_t>(j)]; k < a.start_[static_cast<std::size_t>(j) + 1]; ++k)
            result[static_cast<std::size_t>(j)] += a.value_[static_cast<std::size_t>(k)] *
                                                   v[static_cast<std::size_t>(a.index_[static_cast<std::size_t>(k)])];
}

void printMinorIterationDetails(double iteration, double col, double old_value, double update, double ctx,
                                const std::vector<double>& r, double quadratic_objective,
                                const HgLogOptions& log_options) {
    std::ostringstream text;
    text << "iter " << iteration << ", col " << col << ", update " << update << ", old_value " << old_value
         << ", new_value " << old_value + update << ", ctx " << ctx << ", r " << getNorm2(r) << ", quadratic_objective "
         << quadratic_objective << std::endl;
    hgLogUser(log_options, HgLogType::kInfo, "%s", text.str().c_str());
}

namespace {

// The shared coordinate step: theta is the minimiser of the column's
// one-dimensional quadratic model (the penalty of the rows it touches, with
// shift() adding a row's multiplier, plus half its cost), kept within the
// bound on its side; the step then moves the activities, and step()
// updates the residual of each touched row.
template <typename Shift, typename Step>
void minimizeComponent(int col, double mu, const HgLp& lp, double& objective, std::vector<double>& residual,
                       HgSolution& point, Shift shift, Step step) {
    const HgSparseMatrix& m = lp.a_matrix_;
    const auto jj = static_cast<std::size_t>(col);
    const int begin = m.start_[jj];
    const int end = m.start_[jj + 1];
    const double x = point.col_value[jj];
    const double cost = lp.col_cost_[jj];
    double a = 0;
    double b = 0;
    // Collects the row terms of the model: a is the squared length of the column, and b holds its
    // slope at a column value of 0, which is why the column's present share v * x is taken out.
    for (int k = begin; k < end; ++k) {
        const double v = m.value_[static_cast<std::size_t>(k)];
        const auto row = static_cast<std::size_t>(m.index_[static_cast<std::size_t>(k)]);
        a += v * v;
        b += v * (-v * x - residual[row] + shift(row));
    }
    // This equals -(b + mu * cost) / a. With one entry 2, x = 0, residual 4, cost 1, mu 1 and no
    // shift: a = 4, b = -8, theta = 1.75. A column without nonzero entries would make a zero, so
    // it must not be passed in; mu must be nonzero too.
    const double theta = -((0.5 / mu) * b + 0.5 * cost) / ((0.5 / mu) * a);
    double value;
    if (theta > 0)
        value = theta <= lp.col_upper_[jj] ? theta : lp.col_upper_[jj];
    else
        value = theta >= lp.col_lower_[jj] ? theta : lp.col_lower_[jj];
    // Activities, objective and residual all move by this clipped difference, not by theta. In the
    // example above an upper bound of 1 gives delta 1, and the activity rises by 2.
    const double delta = value - x;
    point.col_value[jj] = x + delta;
    objective += cost * delta;
    for (int k = begin; k < end; ++k) {
        const double v = m.value_[static_cast<std::size_t>(k)];
        const auto row = static_cast<std::size_t>(m.index_[static_cast<std::size_t>(k)]);
        // The activity has to change before step() runs, because the QP step recomputes the
        // residual from it.
        point.row_value[row] += v * delta;
        step(row, v * delta);
    }
}

}  // namespace

// Penalty step without multipliers; the residual of a touched row is taken afresh as an absolute
// value.
void minimizeComponentQP(int col, double mu, const HgLp& lp, double& objective, std::vector<double>& residual,
                         HgSolution& point) {
    minimizeComponent(
        col, mu, lp, objective, residual, point, [](std::size_t) { return 0.0; },
        [&](std::size_t row, double) { residual[row] = std::fabs(lp.row_upper_[row] - point.row_value[row]); });
}

// Step with multipliers. It subtracts the move from the residual, so the residual must hold upper
// minus activity, with its sign, on entry.
void minimizeComponentIca(int col, double mu, const std::vector<double>& lambda, const HgLp& lp, double& objective,
                          std::vector<double>& residual, HgSolution& point) {
    minimizeComponent(
        col, mu, lp, objective, residual, point, [&](std::size_t row) { return lambda[row]; },
        [&](std::size_t row, double move) { residual[row] -= move; });
}

void updateResidual(bool piecewise, const HgLp& lp, const HgSolution& point, std::vector<double>& residual) {
    // Sizes the vector for both branches; the zeros also stand as the result for rows within their
    // bounds in the piecewise branch.
    residual.assign(static_cast<std::size_t>(lp.num_row_), 0.0);
    if (!piecewise) {
        updateResidualFast(lp, point, residual);
        return;
    }
    for (std::size_t i = 0; i < residual.size(); ++i) {
        const double activity = point.row_value[i];
        if (activity < lp.row_lower_[i])
            residual[i] = lp.row_lower_[i] - activity;
        else if (activity > lp.row_upper_[i])
            residual[i] = activity - lp.row_upper_[i];
    }
}

// Writes in place, so residual must already have one entry per row.
void updateResidualFast(const HgLp& lp, const HgSolution& point, std::vector<double>& residual) {
    for (std::size_t i = 0; i < static_cast<std::size_t>(lp.num_row_); ++i)
        residual[i] = std::fabs(lp.row_upper_[i] - point.row_value[i]);
}

// Keeps the sign, unlike the fast form: upper 3 and activity 5 give -2 here and 2 there. The
// vector must be sized beforehand.
void updateResidualIca(const HgLp& lp, const HgSolution& point, std::vector<double>& residual) {
    for (std::size_t i = 0; i < static_cast<std::size_t>(lp.num_row_); ++i)
        residual[i] = lp.row_upper_[i] - point.row_value[i];
}

}  // namespace linh
