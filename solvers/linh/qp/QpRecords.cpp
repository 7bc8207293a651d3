/*
 * Turns solver statuses into text, evaluates the quadratic objective at a point, and measures how
 * far a point is from feasible. The feasibility check walks the columns once, testing variable
 * bounds and accumulating Ax, then walks the rows to test their bounds and compare the given row
 * values with that sum. Both walks feed the same tally of count, maximum and sum. Nothing here
 * changes the instance.
 */
#include "solvers/linh/qp/QpRecords.h"

#include <algorithm>
#include <cmath>

#include "solvers/linh/util/HgCDouble.h"

namespace linh::qp {

namespace {

size_t sz(int value) { return static_cast<size_t>(value); }

// The infeasibility of a value against its bounds: the full distance to the
// bound once it lies beyond the tolerance, else 0.
double infeasibility(double value, double lower, double upper, double tolerance) {
    // The tolerance decides only whether there is a violation, not its size: with lower 0 and
    // tolerance 1e-7, a value of -3e-7 yields 3e-7, while -5e-8 yields 0.
    if (value < lower - tolerance) return lower - value;
    if (value > upper + tolerance) return value - upper;
    return 0.0;
}

// Counts a violation (beyond the tolerance), its maximum and its sum.
void account(double violation, double tolerance, int& count, double& max, double& sum) {
    // Written negated so that a NaN also returns here and stays out of the sum.
    if (!(violation > 0)) return;
    if (violation > tolerance) count++;
    max = std::max(violation, max);
    sum += violation;
}

}  // namespace

const char* qpModelStatusToString(QpModelStatus status) {
    switch (status) {
        case QpModelStatus::kNotSet: return "Not set";
        case QpModelStatus::kUndetermined: return "Undetermined";
        case QpModelStatus::kOptimal: return "Optimal";
        case QpModelStatus::kUnbounded: return "Unbounded";
        case QpModelStatus::kInfeasible: return "Infeasible";
        case QpModelStatus::kIterationLimit: return "Iteration limit";
        case QpModelStatus::kTimeLimit: return "Time ;limit";
        case QpModelStatus::kLargeNullspace: return "Large nullspace";
        case QpModelStatus::kError: return "Error";
        case QpModelStatus::kInterrupted: break;
    }
    // Reached by kInterrupted and by integers outside the enumeration.
    return "Unidentified QP model status";
}

const char* qpBasisStatusToString(BasisStatus status) {
    switch (status) {
        case BasisStatus::kInactive: return "Inactive";
        case BasisStatus::kActiveAtLower: return "Active at lower bound";
        case BasisStatus::kActiveAtUpper: return "Active at upper bound";
        case BasisStatus::kInactiveInBasis: return "Inactive in basis";
    }
    return "Unidentified QP basis status";
}

double Instance::objval(const QpVector& x) const {
    // Q holds both triangles, so an off-diagonal pair enters x'Qx twice and the factor 0.5 applies
    // to the whole product.
    const QpVector qx = hessian.mat.vec_mat(x);
    return costs.dot(x) + 0.5 * qx.dot(x) + objective_offset;
}

QpPrimalFeasibility assessQpPrimalFeasibility(const Instance& instance, double tolerance,
                                              const std::vector<double>& col_value,
                                              const std::vector<double>& row_value) {
    QpPrimalFeasibility result;
    std::vector<HgCDouble> activity(sz(instance.con_count), HgCDouble(0.0));
    const MatrixBase& a = instance.constraint_matrix.mat;
    for (int col = 0; col < instance.var_count; col++) {
        const double x = col_value[sz(col)];
        account(infeasibility(x, instance.var_lower[sz(col)], instance.var_upper[sz(col)], tolerance), tolerance,
                result.num_var_infeasibilities, result.max_var_infeasibility, result.sum_var_infeasibilities);
        // Without column starts there are no entries to read, yet the variable's bounds have
        // already been checked above.
        if (a.start.empty()) continue;
        for (int el = a.start[sz(col)]; el < a.start[sz(col) + 1]; el++)
            activity[sz(a.index[sz(el)])] += a.value[sz(el)] * x;
    }
    for (int row = 0; row < instance.con_count; row++) {
        const double r = row_value[sz(row)];
        // The bounds are tested on the row value passed in, not on the recomputed activity; a
        // disagreement between the two shows up only in the residual.
        account(infeasibility(r, instance.con_lower[sz(row)], instance.con_upper[sz(row)], tolerance), tolerance,
                result.num_con_infeasibilities, result.max_con_infeasibility, result.sum_con_infeasibilities);
        // Needs the finished column loop, since any column may add to this row. No tolerance
        // applies: 5 given against 4.5 computed adds 0.5.
        const double residual = std::fabs(r - static_cast<double>(activity[sz(row)]));
        result.max_con_residual = std::max(residual, result.max_con_residual);
        result.sum_con_residuals += residual;
    }
    return result;
}

}  // namespace linh::qp
