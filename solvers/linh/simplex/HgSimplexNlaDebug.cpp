// Checks of the simplex NLA layer: the factor's matrix against the LP's,
// and the accuracy of the factor's solves against the unscaled basis matrix.
#include <algorithm>
#include <cmath>

#include "solvers/linh/lp/HgLp.h"
#include "solvers/linh/simplex/HgSimplexNla.h"
#include "solvers/linh/util/HgIO.h"
#include "solvers/linh/util/HgOptions.h"
#include "solvers/linh/util/HgRandom.h"

namespace linh {

namespace {
// Solve and residual errors above this are large (below it small).
constexpr double kLargeSolveError = 1e-8;
// From this debug level on, the invert check is run.
constexpr int kCostlyDebugLevel = 2;
}  // namespace

// Tests the factor in two independent ways. One compares the matrix it reads with the LP's, scaled
// on a copy where needed; the other solves systems whose answers are known. debugCheckInvert
// builds right-hand sides from basis columns taken from the LP, runs ftran and btran, and measures
// both the distance to the known answer and the residual left in the original equations.
// addBasisColumn and basisColumnDot supply products with B and its transpose without using the
// factor, which keeps the residuals independent of it. Both norms end in one reporting routine
// that grades them.
HgDebugStatus HgSimplexNla::debugCheckData(const std::string& message) const {
    const std::string scale_status = scale_ ? "non-NULL" : "NULL";
    // A copy, because applyScale below changes the matrix and the real LP must stay unscaled.
    HgLp check_lp = *lp_;
    const HgLogOptions& log_options = options_->log_options;
    const int* factor_a_start = factor_.aStart();
    const int* factor_a_index = factor_.aIndex();
    const double* factor_a_value = factor_.aValue();
    if (scale_) {
        // With scaling the factor reads a separate, scaled matrix, so its addresses cannot match
        // the LP's. The copy is scaled instead and compared entry by entry.
        check_lp.applyScale();
    } else {
        // Without scaling the factor should read the LP's own arrays. Equal contents at another
        // address still fail here, since such a copy would not follow later changes to the LP.
        const bool start_error = factor_a_start != lp_->a_matrix_.start_.data();
        const bool index_error = factor_a_index != lp_->a_matrix_.index_.data();
        const bool value_error = factor_a_value != lp_->a_matrix_.value_.data();
        if (start_error || index_error || value_error) {
            hgLogUser(log_options, HgLogType::kError,
                      "CheckNlaData: (%s) scale_ is %s lp_ - factor_ matrix pointer errors\n", message.c_str(),
                      scale_status.c_str());
            if (start_error)
                hgLogUser(log_options, HgLogType::kError, "a_matrix_.start_ pointer error: %p vs %p\n",
                          static_cast<const void*>(factor_a_start),
                          static_cast<const void*>(lp_->a_matrix_.start_.data()));
            if (index_error) hgLogUser(log_options, HgLogType::kError, "a_matrix_.index pointer error\n");
            if (value_error) hgLogUser(log_options, HgLogType::kError, "a_matrix_.value pointer error\n");
            return HgDebugStatus::kLogicalError;
        }
    }
    // The scaled route has not looked at these pointers yet, and the loops below read through
    // them.
    if (!factor_a_start || !factor_a_index || !factor_a_value) return HgDebugStatus::kLogicalError;
    const HgSparseMatrix& check_matrix = check_lp.a_matrix_;
    // Runs up to and including num_col_, as the start array has one closing entry more than there
    // are columns. Once that last entry agrees, both matrices have the same number of nonzeros,
    // which bounds the two loops that follow.
    for (int iCol = 0; iCol <= check_lp.num_col_; iCol++) {
        if (check_matrix.start_[static_cast<size_t>(iCol)] != factor_a_start[iCol]) {
            hgLogUser(log_options, HgLogType::kError,
                      "CheckNlaData: (%s) scale_ is %s check_lp.a_matrix_.start_ != factor_Astart for col %d (%d != "
                      "%d)\n",
                      message.c_str(), scale_status.c_str(), iCol, check_matrix.start_[static_cast<size_t>(iCol)],
                      factor_a_start[iCol]);
            return HgDebugStatus::kLogicalError;
        }
    }
    const int num_nz = check_matrix.numNz();
    for (int iEl = 0; iEl < num_nz; iEl++) {
        if (check_matrix.index_[static_cast<size_t>(iEl)] != factor_a_index[iEl]) {
            hgLogUser(log_options, HgLogType::kError,
                      "CheckNlaData: (%s) scale_ is %s check_lp.a_matrix_.index_ != factor_Aindex for el %d (%d != "
                      "%d)\n",
                      message.c_str(), scale_status.c_str(), iEl, check_matrix.index_[static_cast<size_t>(iEl)],
                      factor_a_index[iEl]);
            return HgDebugStatus::kLogicalError;
        }
    }
    for (int iEl = 0; iEl < num_nz; iEl++) {
        // Asks for exact equality, with no tolerance. Written as a negated ==, the test also
        // reports a NaN, which equals nothing, not even another NaN.
        if (!(check_matrix.value_[static_cast<size_t>(iEl)] == factor_a_value[iEl])) {
            hgLogUser(log_options, HgLogType::kError,
                      "CheckNlaData: (%s) scale_ is %s check_lp.a_matrix_.value_ != factor_Avalue for el %d (%g != "
                      "%g)\n",
                      message.c_str(), scale_status.c_str(), iEl, check_matrix.value_[static_cast<size_t>(iEl)],
                      factor_a_value[iEl]);
            return HgDebugStatus::kLogicalError;
        }
    }
    return HgDebugStatus::kOk;
}

// A structural variable takes its column from the LP matrix; a slack stands for a unit column.
// With num_col 10 and variable 12, the multiplier is added to row 2 alone. The matrix is the one
// lp_ holds, matching the space in which ftran and btran solve.
void HgSimplexNla::addBasisColumn(int r, double multiplier, HgVectorBase<double>& vector) const {
    const int num_col = lp_->num_col_;
    const int variable = basic_index_[r];
    if (variable < num_col) {
        const HgSparseMatrix& a = lp_->a_matrix_;
        for (int iEl = a.start_[static_cast<size_t>(variable)]; iEl < a.start_[static_cast<size_t>(variable) + 1];
             iEl++)
            vector.array[static_cast<size_t>(a.index_[static_cast<size_t>(iEl)])] +=
                multiplier * a.value_[static_cast<size_t>(iEl)];
    } else {
        vector.array[static_cast<size_t>(variable - num_col)] += multiplier;
    }
}

// One entry of B^T times the vector. For a slack the unit column just picks out the vector's entry
// in its row; otherwise the sum runs over the stored nonzeros of the column. The vector's dense
// values are read, so its index list does not matter.
double HgSimplexNla::basisColumnDot(int r, const HgVectorBase<double>& vector) const {
    const int num_col = lp_->num_col_;
    const int variable = basic_index_[r];
    if (variable >= num_col) return vector.array[static_cast<size_t>(variable - num_col)];
    const HgSparseMatrix& a = lp_->a_matrix_;
    double value = 0;
    for (int iEl = a.start_[static_cast<size_t>(variable)]; iEl < a.start_[static_cast<size_t>(variable) + 1]; iEl++)
        value +=
            vector.array[static_cast<size_t>(a.index_[static_cast<size_t>(iEl)])] * a.value_[static_cast<size_t>(iEl)];
    return value;
}

// Needs a built factor for the current basis. A non-negative alt_debug_level replaces the option's
// level, for this call only; below the costly level nothing is solved and kNotChecked comes back.
HgDebugStatus HgSimplexNla::debugCheckInvert(const std::string& message, int alt_debug_level) const {
    const int use_debug_level = alt_debug_level >= 0 ? alt_debug_level : options_->debug_level;
    if (use_debug_level < kCostlyDebugLevel) return HgDebugStatus::kNotChecked;
    const HgLogOptions& log_options = options_->log_options;
    // True when the caller asked for more checking than the options do. With an option level of 0
    // and an alternative of 2 the check runs, but its findings are logged as information rather
    // than as warnings or errors.
    const bool force = options_->debug_level < alt_debug_level;
    if (force) hgLogDev(log_options, HgLogType::kInfo, "CheckNlaINVERT:   Forcing debug\n");
    hgLogDev(log_options, HgLogType::kInfo, "CheckINVERT: %s\n", message.c_str());

    const int num_row = lp_->num_row_;
    HgVectorBase<double> solution;
    HgVectorBase<double> rhs;
    solution.setup(num_row);
    rhs.setup(num_row);
    solution.clear();
    rhs.clear();
    // Marks the vector as having no index list, since only its dense values are filled below.
    solution.count = -1;
    // The basis is listed only for fewer than 20 rows, which keeps the log line short.
    if (options_->log_dev_level >= 2 && num_row < 20) {
        std::string basis_text = "Basis:";
        for (int r = 0; r < num_row; r++) basis_text += hgFormatToString(" %1d", basic_index_[r]);
        hgLogDev(log_options, HgLogType::kInfo, "%s\n", basis_text.c_str());
    }

    // A random solution x: FTRAN of B x must give x back.
    HgRandom random;
    // Builds b = B x as a sum of columns, each weighted by its random entry of x. addBasisColumn
    // may write to any row and records no indices, so every row is entered in the index list to
    // cover them all.
    for (int r = 0; r < num_row; r++) {
        rhs.index[static_cast<size_t>(rhs.count++)] = r;
        const double value = random.fraction();
        solution.array[static_cast<size_t>(r)] = value;
        addBasisColumn(r, value, rhs);
    }
    // The copy must be taken before the solve, which overwrites rhs with the computed x. It still
    // holds b and becomes b - B x in the residual check.
    HgVectorBase<double> residual = rhs;
    ftran(rhs, 1.0);
    HgDebugStatus return_status = debugReportInvertSolutionError(false, solution, rhs, residual, force);

    // BTRAN of B^T x must give x back.
    rhs.clear();
    for (int r = 0; r < num_row; r++) {
        rhs.index[static_cast<size_t>(rhs.count++)] = r;
        rhs.array[static_cast<size_t>(r)] = basisColumnDot(r, solution);
    }
    residual = rhs;
    btran(rhs, 1.0);
    return_status = debugReportInvertSolutionError(true, solution, rhs, residual, force);
    // The costly level itself stops here, after two solves. Higher levels go on with one solve per
    // column and one per row, 2 * num_row more in all.
    if (use_debug_level == kCostlyDebugLevel) return return_status;

    // The inverse itself, column by column and row by row.
    double max_solve_error = 0;
    double max_residual_error = 0;
    // Solving with column r of B as right-hand side must give unit vector r, because B^-1 B = I.
    // Only the worst errors over all columns are kept, so the sweep logs one summary instead of a
    // line per column.
    for (int r = 0; r < num_row; r++) {
        solution.clear();
        solution.packFlag = true;
        addBasisColumn(r, 1.0, solution);
        // addBasisColumn leaves the index list empty, so the nonzeros are collected here; the
        // solve would otherwise start from a vector that claims no entries.
        for (int i = 0; i < num_row; i++)
            if (solution.array[static_cast<size_t>(i)] != 0) solution.index[static_cast<size_t>(solution.count++)] = i;
        // Keeps the right-hand side for the residual, since ftran works in place.
        HgVectorBase<double> column_residual(solution);
        ftran(solution, 0.0);
        double solve_error = 0;
        for (int i = 0; i < num_row; i++)
            solve_error =
                std::max(solve_error, std::fabs(solution.array[static_cast<size_t>(i)] - (i == r ? 1.0 : 0.0)));
        max_solve_error = std::max(max_solve_error, solve_error);
        max_residual_error = std::max(max_residual_error, debugInvertResidualError(false, solution, column_residual));
    }
    debugReportInvertSolutionError("inverse", false, max_solve_error, max_residual_error, force);

    max_solve_error = 0;
    max_residual_error = 0;
    HgVectorBase<double> unit;
    unit.setup(num_row);
    // The transposed counterpart: row i of B solved with B^T must give unit vector i.
    for (int i = 0; i < num_row; i++) {
        solution.clear();
        solution.packFlag = true;
        // Row i of B: entry j is column j of B in row i.
        unit.clear();
        unit.array[static_cast<size_t>(i)] = 1.0;
        // The LP matrix is stored by columns, so a row is gathered by a dot product of every basis
        // column with unit vector i. That is num_row products for each row, one reason why this
        // part needs a higher debug level.
        for (int j = 0; j < num_row; j++) {
            const double value = basisColumnDot(j, unit);
            if (value != 0) {
                solution.array[static_cast<size_t>(j)] = value;
                solution.index[static_cast<size_t>(solution.count++)] = j;
            }
        }
        HgVectorBase<double> row_residual(solution);
        btran(solution, 0.0);
        double solve_error = 0;
        for (int j = 0; j < num_row; j++)
            solve_error =
                std::max(solve_error, std::fabs(solution.array[static_cast<size_t>(j)] - (j == i ? 1.0 : 0.0)));
        max_solve_error = std::max(max_solve_error, solve_error);
        max_residual_error = std::max(max_residual_error, debugInvertResidualError(true, solution, row_residual));
    }
    return debugReportInvertSolutionError("inverse", true, max_solve_error, max_residual_error, force);
}

// The solve error is the largest absolute difference between computed and true entries. On entry
// residual must hold the right-hand side as it was before the solve; on return it holds what the
// solution fails to explain.
HgDebugStatus HgSimplexNla::debugReportInvertSolutionError(bool transposed, const HgVectorBase<double>& true_solution,
                                                           const HgVectorBase<double>& solution,
                                                           HgVectorBase<double>& residual, bool force) const {
    const int num_row = lp_->num_row_;
    double solve_error_norm = 0;
    for (int i = 0; i < num_row; i++)
        solve_error_norm = std::max(solve_error_norm, std::fabs(solution.array[static_cast<size_t>(i)] -
                                                                true_solution.array[static_cast<size_t>(i)]));
    const double residual_error_norm = debugInvertResidualError(transposed, solution, residual);
    return debugReportInvertSolutionError("random solution", transposed, solve_error_norm, residual_error_norm, force);
}

// Subtracts B x, or B^T x when transposed, from the right-hand side in residual and returns the
// largest absolute entry left. The vector is used up: a second call would subtract the product
// again.
double HgSimplexNla::debugInvertResidualError(bool transposed, const HgVectorBase<double>& solution,
                                              HgVectorBase<double>& residual) const {
    const int num_row = lp_->num_row_;
    if (transposed) {
        // The transposed product comes entry by entry, one dot product per basis column, whereas
        // the plain product below is built up column by column.
        for (int r = 0; r < num_row; r++) residual.array[static_cast<size_t>(r)] -= basisColumnDot(r, solution);
    } else {
        for (int r = 0; r < num_row; r++) {
            const double value = solution.array[static_cast<size_t>(r)];
            // Skipping zeros saves most of the work in the inverse sweep, where the solution is
            // close to a unit vector.
            if (value != 0) addBasisColumn(r, -value, residual);
        }
    }
    double residual_error_norm = 0;
    for (int i = 0; i < num_row; i++)
        residual_error_norm = std::max(residual_error_norm, std::fabs(residual.array[static_cast<size_t>(i)]));
    return residual_error_norm;
}

// Logs both norms, but the returned status rests on the residual alone. An ill-conditioned basis
// can give a large solve error although the equations are met well: a solve error of 1e-3 with a
// residual of 1e-10 is logged as excessive, yet the result is kOk.
HgDebugStatus HgSimplexNla::debugReportInvertSolutionError(const std::string& source, bool transposed,
                                                           double solve_error_norm, double residual_error_norm,
                                                           bool force) const {
    const HgLogOptions& log_options = options_->log_options;
    const std::string type = transposed ? "transposed " : "";
    if (solve_error_norm != 0) {
        std::string value_adjective;
        HgLogType report_level;
        // The limits are strict, so an error of exactly 1e-4 still counts as large, and one of
        // exactly 1e-8 as small. An error of zero is not logged.
        if (solve_error_norm > kSolveExcessiveError) {
            value_adjective = "Excessive";
            report_level = HgLogType::kError;
        } else if (solve_error_norm > kLargeSolveError) {
            value_adjective = "Large";
            report_level = HgLogType::kWarning;
        } else {
            value_adjective = "Small";
            report_level = HgLogType::kInfo;
        }
        if (force) report_level = HgLogType::kInfo;
        hgLogDev(log_options, report_level, "CheckINVERT:   %-9s (%9.4g) norm for %s%s solve error\n",
                 value_adjective.c_str(), solve_error_norm, type.c_str(), source.c_str());
    }
    // An exact residual of zero needs no line in the log and ends the report here.
    if (residual_error_norm == 0) return HgDebugStatus::kOk;
    std::string value_adjective;
    HgLogType report_level;
    HgDebugStatus return_status;
    if (residual_error_norm > kResidualExcessiveError) {
        value_adjective = "Excessive";
        report_level = HgLogType::kError;
        return_status = HgDebugStatus::kError;
    } else if (residual_error_norm > kLargeSolveError) {
        value_adjective = "Large";
        report_level = HgLogType::kWarning;
        return_status = HgDebugStatus::kWarning;
    } else {
        value_adjective = "Small";
        report_level = HgLogType::kInfo;
        return_status = HgDebugStatus::kOk;
    }
    // Forcing softens only the log level; the status chosen above is returned unchanged.
    if (force) report_level = HgLogType::kInfo;
    hgLogDev(log_options, report_level, "CheckINVERT:   %-9s (%9.4g) norm for %s%s residual error\n",
             value_adjective.c_str(), residual_error_norm, type.c_str(), source.c_str());
    return return_status;
}

}  // namespace linh
