// linh_solver: user solutions and bases, the kernel's saved iterate, the user callback, queries and solves with
// the basis matrix, and dual and primal rays.
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "solvers/linh/facade/HgSolveLpSimplex.h"
#include "solvers/linh/facade/linh_solver.h"
#include "solvers/linh/lp/HgLpSolverObject.h"
#include "solvers/linh/simplex/HgSpx.h"
#include "solvers/linh/util/HgUtils.h"

namespace linh {

namespace {

// Takes solutions, bases and callbacks from the user and answers questions about the kernel's
// basis matrix. New input is checked and copied before solver state is replaced. The public
// inverse, solve and reduced row or column queries validate their arguments, require an existing
// factor and, where a linear system has to be solved, end in basisSolveInterface. The ray queries
// use the kernel's ray records; the dense ones may run an auxiliary solve under changed options,
// which they put back afterwards, and store the computed ray in its record for the next call.
std::size_t at(int index) { return static_cast<std::size_t>(index); }

// Magnitudes of tableau entries at or below this are written as zero.
constexpr double kTableauZero = 1e-14;

}  // namespace

// ---- solutions ----

HgStatus linh_solver::setSolution(const HgSolution& solution) {
    const HgLogOptions& log_options = options_.log_options;
    const HgLp& lp = model_.lp_;
    const int num_col = lp.num_col_;
    const int num_row = lp.num_row_;
    // Either part is enough for acceptance. A vector that is too short is ignored as long as the
    // other one fits, and a part with no columns or no rows in the model does not count.
    const bool new_primal = num_col > 0 && static_cast<int>(solution.col_value.size()) >= num_col;
    const bool new_dual = num_row > 0 && static_cast<int>(solution.row_dual.size()) >= num_row;
    if (!new_primal && !new_dual) {
        hgLogUser(log_options, HgLogType::kError,
                  "setSolution: User solution is rejected due to mismatch between size of col_value and row_dual "
                  "vectors (%d, %d) and number of columns and rows in the model (%d, %d)\n",
                  static_cast<int>(solution.col_value.size()), static_cast<int>(solution.row_dual.size()), num_col,
                  num_row);
        return returnFromHg(HgStatus::kError);
    }
    // Longer vectors are cut to the model's size here, before anything is dropped: the computations below
    // take exactly one value per column and one dual per row.
    std::vector<double> col_value;
    std::vector<double> row_dual;
    if (new_primal) col_value.assign(solution.col_value.begin(), solution.col_value.begin() + num_col);
    if (new_dual) row_dual.assign(solution.row_dual.begin(), solution.row_dual.begin() + num_row);
    // The argument is not read after this point, so it may be the solver's own solution_.
    invalidateSolverData();
    HgStatus return_status = HgStatus::kOk;
    if (new_primal) {
        solution_.col_value = std::move(col_value);
        if (num_row > 0) {
            // The caller's row_value is not used. Row activities are recomputed from the column
            // values, so the two cannot disagree.
            solution_.row_value.resize(at(num_row));
            model_.lp_.a_matrix_.ensureColwise();
            return_status = interpretCallStatus(
                log_options, calculateRowValuesQuad(model_.lp_, solution_.col_value, solution_.row_value),
                return_status, "calculateRowValuesQuad");
            if (return_status == HgStatus::kError) return return_status;
        }
        // Set after the activities have been computed, so a failed product does not leave a
        // solution marked valid.
        solution_.value_valid = true;
    }
    if (new_dual) {
        solution_.row_dual = std::move(row_dual);
        if (num_col > 0) {
            // As on the primal side, the column duals are recomputed from the costs and row duals,
            // and a col_dual passed by the caller is ignored.
            solution_.col_dual.resize(at(num_col));
            model_.lp_.a_matrix_.ensureColwise();
            return_status = interpretCallStatus(log_options, calculateColDualsQuad(model_.lp_, solution_),
                                                return_status, "calculateColDuals");
            if (return_status == HgStatus::kError) return return_status;
        }
        solution_.dual_valid = true;
    }
    return returnFromHg(return_status);
}

HgStatus linh_solver::setSolution(int num_entries, const int* index, const double* value) {
    const HgLogOptions& log_options = options_.log_options;
    const HgLp& lp = model_.lp_;
    const int num_col = lp.num_col_;
    // A model without columns has nothing to set, so this succeeds before the arrays are looked
    // at.
    if (num_col == 0) return HgStatus::kOk;
    if (num_entries > 0 && (index == nullptr || value == nullptr)) {
        hgLogUser(log_options, HgLogType::kError, "setSolution: User solution index or value array is NULL\n");
        return HgStatus::kError;
    }
    const double tolerance = options_.primal_feasibility_tolerance;
    // Marks the columns already given. The loop changes no solver state, so a bad index or value
    // refuses the whole call and the current solution survives.
    std::vector<char> seen(at(num_col), 0);
    int num_duplicates = 0;
    for (int k = 0; k < num_entries; k++) {
        const int col = index[k];
        if (col < 0 || col >= num_col) {
            hgLogUser(log_options, HgLogType::kError,
                      "setSolution: User solution index %d has value %d out of range [0, %d)\n", k, col, num_col);
            return HgStatus::kError;
        }
        const double lower = lp.col_lower_[at(col)];
        const double upper = lp.col_upper_[at(col)];
        // The negated test also refuses NaN.
        if (!(value[k] >= lower - tolerance && value[k] <= upper + tolerance)) {
            hgLogUser(log_options, HgLogType::kError,
                      "setSolution: User solution value %d of %g is infeasible for bounds [%g, %g]\n", k, value[k],
                      lower, upper);
            return HgStatus::kError;
        }
        if (seen[at(col)]) num_duplicates++;
        seen[at(col)] = 1;
    }
    HgStatus return_status = HgStatus::kOk;
    if (num_duplicates > 0) {
        hgLogUser(log_options, HgLogType::kWarning,
                  "setSolution: User set of indices has %d duplicate%s: last value used\n", num_duplicates,
                  num_duplicates > 1 ? "s" : "");
        // Duplicates do not stop the call, but the warning is carried into the final status
        // through interpretCallStatus below.
        return_status = HgStatus::kWarning;
    }
    HgSolution partial;
    // Columns the caller did not list hold kHgInf instead of 0, so a missing entry does not look
    // like a chosen value of zero.
    partial.col_value.assign(at(num_col), kHgInf);
    // Entries are written in the caller's order, so the last duplicate wins: indices 2, 2 with
    // values 1, 3 leave column 2 at 3.
    for (int k = 0; k < num_entries; k++) partial.col_value[at(index[k])] = value[k];
    return interpretCallStatus(log_options, setSolution(partial), return_status, "setSolution");
}

// ---- bases ----

HgStatus linh_solver::setBasis(const HgBasis& basis, const std::string& origin) {
    const HgLogOptions& log_options = options_.log_options;
    HgLp& lp = model_.lp_;
    // There are three ways in. A basis not marked alien must be consistent as it stands; an alien
    // one for a model with rows needs only the right size and is repaired through a factorisation;
    // without rows the column statuses are adjusted directly.
    if (!basis.alien) {
        if (!isBasisConsistent(lp, basis)) {
            hgLogUser(log_options, HgLogType::kError, "setBasis: invalid basis\n");
            return HgStatus::kError;
        }
        // The solver may pass its own basis_, in which case there is nothing to copy.
        if (&basis != &basis_) basis_ = basis;
    } else if (lp.num_row_ > 0) {
        if (!isBasisRightSize(lp, basis)) {
            hgLogUser(log_options, HgLogType::kError,
                      "setBasis: User basis is rejected due to mismatch between size of column and row status "
                      "vectors (%d, %d) and number of columns and rows in the model (%d, %d)\n",
                      static_cast<int>(basis.col_status.size()), static_cast<int>(basis.row_status.size()), lp.num_col_,
                      lp.num_row_);
            return HgStatus::kError;
        }
        // The factorisation works on a copy, so if it fails basis_ keeps its earlier contents. Any
        // result other than kOk, a warning included, counts as failure here.
        HgBasis modifiable = basis;
        modifiable.was_alien = true;
        HgLpSolverObject solver_object(lp, modifiable, solution_, info_, *kernel_, callback_, options_, timer_,
                                       sub_solver_call_time_);
        if (formSimplexLpBasisAndFactor(solver_object, false) != HgStatus::kOk) return HgStatus::kError;
        basis_ = std::move(modifiable);
    } else {
        if (static_cast<int>(basis.col_status.size()) < lp.num_col_) {
            hgLogUser(log_options, HgLogType::kError,
                      "setBasis: User basis is rejected due to mismatch between size of column and row status "
                      "vectors (%d, %d) and number of columns and rows in the model (%d, %d)\n",
                      static_cast<int>(basis.col_status.size()), static_cast<int>(basis.row_status.size()), lp.num_col_,
                      lp.num_row_);
            return HgStatus::kError;
        }
        // Without rows nothing can be basic.
        std::vector<HgBasisStatus> col_status(basis.col_status.begin(), basis.col_status.begin() + lp.num_col_);
        // A basis has as many basic variables as the model has rows, here none, so columns marked
        // basic are turned nonbasic.
        for (HgBasisStatus& status : col_status)
            if (status == HgBasisStatus::kBasic) status = HgBasisStatus::kNonbasic;
        basis_.col_status = std::move(col_status);
        basis_.row_status.clear();
        basis_.alien = false;
    }
    // Reached after one of the three branches has succeeded; the refusals above return before the
    // flags are set.
    basis_.valid = true;
    basis_.useful = true;
    if (!origin.empty()) basis_.debug_origin_name = origin;
    if (basis_.was_alien) {
        hgLogDev(log_options, HgLogType::kInfo,
                 "linh_solver::setBasis Was alien = %-5s; Id = %9d; UpdateCount = %4d; Origin (%s)\n", "true",
                 basis_.debug_id, basis_.debug_update_count, basis_.debug_origin_name.c_str());
    }
    // The kernel may still hold data for the previous basis, so it has to be told about the new
    // one.
    kernel_->updateStatus(kLpActionNewBasis);
    return HgStatus::kOk;
}

// Called without a basis, this drops the current one and tells the kernel, so the next solve does
// not start from it.
HgStatus linh_solver::setBasis() {
    invalidateBasis();
    kernel_->updateStatus(kLpActionNewBasis);
    return HgStatus::kOk;
}

HgStatus linh_solver::putIterate() {
    // An iterate is worth saving when a factor goes with it, so without one the call is refused.
    if (!kernel_->status_.has_invert) {
        hgLogUser(options_.log_options, HgLogType::kError, "putIterate: no simplex iterate to put\n");
        return HgStatus::kError;
    }
    kernel_->putIterate();
    return returnFromHg(HgStatus::kOk);
}

HgStatus linh_solver::getIterate() {
    if (!kernel_->status_.initialised_for_new_lp) {
        hgLogUser(options_.log_options, HgLogType::kError, "getIterate: no simplex iterate to get\n");
        return HgStatus::kError;
    }
    const HgStatus status = kernel_->getIterate();
    if (status != HgStatus::kOk) return status;
    // The restored iterate may differ from the last solve's result. The basis is therefore read
    // back from the kernel, and the model status, solution and info of that solve are dropped.
    basis_ = kernel_->getHgBasis(model_.lp_);
    invalidateModelStatusSolutionAndInfo();
    return returnFromHg(HgStatus::kOk);
}

// ---- callbacks ----

HgStatus linh_solver::setCallback(HgUserCallback user_callback, void* user_callback_data) {
    callback_.clear();
    // Copied here and moved into the log options below. This order matters, since the function
    // object is spent after the move.
    callback_.user_callback = user_callback;
    callback_.user_callback_data = user_callback_data;
    options_.log_options.user_callback = std::move(user_callback);
    options_.log_options.user_callback_data = user_callback_data;
    // Message callbacks stay off until startCallback is called for the logging type.
    options_.log_options.user_callback_active = false;
    return HgStatus::kOk;
}

HgStatus linh_solver::setCallbackSolution(HgCallbackInput* input, int num_entries, const double* values) {
    // The input must be this solver's own record, compared by address. A record from another
    // solver or one built by the caller is refused.
    if (input != &callback_.data_in) return HgStatus::kError;
    // The callback checks the user's values against this solver's model.
    callback_.model.lp = &model_.lp_;
    callback_.model.options = &options_;
    return callback_.setSolution(num_entries, values);
}

HgStatus linh_solver::setCallbackSolution(HgCallbackInput* input, int num_entries, const int* index,
                                          const double* values) {
    if (input != &callback_.data_in) return HgStatus::kError;
    // The model and options are set on each call, as in the overload above, so the check uses this
    // solver's current LP and options.
    callback_.model.lp = &model_.lp_;
    callback_.model.options = &options_;
    return callback_.setSolution(num_entries, index, values);
}

// Wraps a C function in the C++ callback type. The adapter converts the records to their C form
// before the call, copies the input back after it, and is then registered like a C++ callback.
HgStatus linh_solver::setCallback(HgCCallbackType c_callback, void* user_callback_data) {
    HgUserCallback adapter = [c_callback](int type, const std::string& message, const HgCallbackOutput* output,
                                          HgCallbackInput* input, void* data) {
        // The C form reads the output record only; its pointer field is not const.
        HgCallbackDataOut data_out;
        if (output != nullptr) data_out = toDataOut(*const_cast<HgCallbackOutput*>(output));
        if (input != nullptr) {
            HgCallbackDataIn data_in = toDataIn(*input);
            c_callback(type, message.c_str(), &data_out, &data_in, data);
            // What the C function wrote into its copy takes effect through this copy back.
            fromDataIn(*input, data_in);
        } else {
            // The C function gets a pointer to a zeroed record even when there is no input, so it
            // need not test for null. What it writes there is discarded.
            HgCallbackDataIn data_in{};
            c_callback(type, message.c_str(), &data_out, &data_in, data);
        }
    };
    return setCallback(std::move(adapter), user_callback_data);
}

HgStatus linh_solver::startCallback(int callback_type) { return switchCallback(callback_type, true); }

HgStatus linh_solver::startCallback(HgCallbackType callback_type) {
    return switchCallback(static_cast<int>(callback_type), true);
}

HgStatus linh_solver::stopCallback(int callback_type) { return switchCallback(callback_type, false); }

HgStatus linh_solver::stopCallback(HgCallbackType callback_type) {
    return switchCallback(static_cast<int>(callback_type), false);
}

HgStatus linh_solver::switchCallback(int callback_type, bool start) {
    // The type indexes callback_.active below, so the range has to be checked first.
    if (callback_type < kCallbackMin || callback_type > kCallbackMax) return HgStatus::kError;
    if (!callback_.user_callback) {
        // Stopping what never started is only a warning.
        hgLogUser(options_.log_options, start ? HgLogType::kError : HgLogType::kWarning,
                  "Cannot %s callback when user_callback not defined\n", start ? "start" : "stop");
        return start ? HgStatus::kError : HgStatus::kWarning;
    }
    callback_.active[at(callback_type)] = start;
    // Logging is switched in two places because the log functions are given the log options and
    // not callback_.
    if (callback_type == kCallbackLogging) options_.log_options.user_callback_active = start;
    return HgStatus::kOk;
}

// ---- basis queries and solves ----

bool linh_solver::hasInvert() const { return kernel_->status_.has_invert; }

// Gives direct access to the kernel's array, without a copy or a check. Entries use the kernel's
// numbering, columns first and then num_col + row, unlike getBasicVariables, which writes rows as
// negative numbers.
const int* linh_solver::getBasicVariablesArray() const { return kernel_->basis_.basicIndex_.data(); }

// Returns null unless the kernel marks its weights as present and their number matches the basis,
// so a caller has to test the pointer.
const double* linh_solver::getDualEdgeWeights() const {
    const std::vector<double>& weights = kernel_->dual_edge_weight_;
    if (!kernel_->status_.has_dual_steepest_edge_weights || weights.empty() ||
        weights.size() != kernel_->basis_.basicIndex_.size())
        return nullptr;
    return weights.data();
}

HgStatus linh_solver::getBasicVariables(int* basic_variables) {
    if (basic_variables == nullptr) {
        hgLogUser(options_.log_options, HgLogType::kError, "getBasicVariables: basic_variables is NULL\n");
        return HgStatus::kError;
    }
    return getBasicVariablesInterface(basic_variables);
}

HgStatus linh_solver::getBasicVariablesInterface(int* basic_variables) {
    HgLp& lp = model_.lp_;
    const int num_row = lp.num_row_;
    const int num_col = lp.num_col_;
    if (num_row == 0) return HgStatus::kOk;
    // A basis is required, but a factor is not: if it is missing it is computed from basis_ before
    // the list is read.
    if (!basis_.valid) {
        hgLogUser(options_.log_options, HgLogType::kError, "getBasicVariables called without a LINH basis\n");
        return HgStatus::kError;
    }
    if (!kernel_->status_.has_invert) {
        HgLpSolverObject solver_object(lp, basis_, solution_, info_, *kernel_, callback_, options_, timer_,
                                       sub_solver_call_time_);
        const HgStatus status =
            interpretCallStatus(options_.log_options, formSimplexLpBasisAndFactor(solver_object, true), HgStatus::kOk,
                                "formSimplexLpBasisAndFactor");
        if (status != HgStatus::kOk) return status;
    }
    for (int k = 0; k < num_row; k++) {
        const int variable = kernel_->basis_.basicIndex_[at(k)];
        // Columns are written as their index and row r as -(1 + r), so that row 0 stays distinct
        // from column 0. With 5 columns, variable 7 is row 2 and is written as -3.
        basic_variables[k] = variable < num_col ? variable : -(1 + variable - num_col);
    }
    return HgStatus::kOk;
}

// Solves with the transposed basis matrix for a unit vector and leaves the result in sparse form.
// Nothing is checked here: row has to be in range, row_ep has to be set up for the number of rows,
// and the kernel needs a factor.
HgStatus linh_solver::getBasisInverseRowSparse(int row, HgVectorBase<double>& row_ep) {
    kernel_->setNlaPointersForLpAndScale(model_.lp_);
    row_ep.clear();
    row_ep.count = 1;
    row_ep.index[0] = row;
    row_ep.array[at(row)] = 1.0;
    row_ep.packFlag = true;
    // The running density estimate for such rows is passed along, while basisSolveInterface passes
    // 1.0 for its general right-hand sides.
    kernel_->btran(row_ep, kernel_->info_.row_ep_density);
    return HgStatus::kOk;
}

namespace {

// The unit right-hand side of position `position`.
std::vector<double> unitVector(int dimension, int position, double value = 1.0) {
    std::vector<double> rhs(at(dimension), 0.0);
    rhs[at(position)] = value;
    return rhs;
}

}  // namespace

// Row i of the inverse is the solution y of B'y = e_i, hence the transposed solve.
HgStatus linh_solver::getBasisInverseRow(int row, double* row_vector, int* row_num_nz, int* row_indices) {
    return unitBasisSolve(row, row_vector, row_num_nz, row_indices, true);
}

// Column i of the inverse is the solution x of Bx = e_i, so the solve is not transposed.
HgStatus linh_solver::getBasisInverseCol(int col, double* col_vector, int* col_num_nz, int* col_indices) {
    return unitBasisSolve(col, col_vector, col_num_nz, col_indices, false);
}

// Does the work for both inverse queries. The flag picks the kind of solve and the names used in
// messages; arguments are checked before the factor is asked for. Without rows no index is in
// range, so the call is refused.
HgStatus linh_solver::unitBasisSolve(int index, double* solution_vector, int* solution_num_nz, int* solution_indices,
                                     bool transpose) {
    const HgLogOptions& log_options = options_.log_options;
    const int num_row = model_.lp_.num_row_;
    const char* method = transpose ? "getBasisInverseRow" : "getBasisInverseCol";
    if (solution_vector == nullptr) {
        hgLogUser(log_options, HgLogType::kError, "%s: %s is NULL\n", method, transpose ? "row_vector" : "col_vector");
        return HgStatus::kError;
    }
    if (index < 0 || index >= num_row) {
        hgLogUser(log_options, HgLogType::kError, "%s index %d out of range [0, %d] in %s\n",
                  transpose ? "Row" : "Column", index, num_row - 1, method);
        return HgStatus::kError;
    }
    if (!hasInvert()) return invertRequirementError(method);
    return basisSolveInterface(unitVector(num_row, index), solution_vector, solution_num_nz, solution_indices,
                               transpose);
}

// Solves Bx = rhs. Entry k of the result belongs to the variable that is basic in position k.
HgStatus linh_solver::getBasisSolve(const double* rhs, double* solution_vector, int* solution_num_nz,
                                    int* solution_indices) {
    return checkedBasisSolve(rhs, solution_vector, solution_num_nz, solution_indices, false);
}

// Solves B'x = rhs. Here the right-hand side is ordered by basic position and the result by row.
HgStatus linh_solver::getBasisTransposeSolve(const double* rhs, double* solution_vector, int* solution_num_nz,
                                             int* solution_indices) {
    return checkedBasisSolve(rhs, solution_vector, solution_num_nz, solution_indices, true);
}

HgStatus linh_solver::checkedBasisSolve(const double* rhs, double* solution_vector, int* solution_num_nz,
                                        int* solution_indices, bool transpose) {
    const HgLogOptions& log_options = options_.log_options;
    const char* method = transpose ? "getBasisTransposeSolve" : "getBasisSolve";
    if (rhs == nullptr) {
        hgLogUser(log_options, HgLogType::kError, "%s: Xrhs is NULL\n", method);
        return HgStatus::kError;
    }
    if (solution_vector == nullptr) {
        hgLogUser(log_options, HgLogType::kError, "%s: solution_vector is NULL\n", method);
        return HgStatus::kError;
    }
    if (!hasInvert()) return invertRequirementError(method);
    // Reads one value per row of the model, so the caller's array has to be at least that long.
    const std::vector<double> local_rhs(rhs, rhs + model_.lp_.num_row_);
    return basisSolveInterface(local_rhs, solution_vector, solution_num_nz, solution_indices, transpose);
}

// Computes a row of the tableau, that is, row `row` of the inverse times the constraint matrix.
// The caller may pass that inverse row, which saves the solve, but a factor is required even then.
HgStatus linh_solver::getReducedRow(int row, double* row_vector, int* row_num_nz, int* row_indices,
                                    const double* pass_basis_inverse_row_vector) {
    const HgLogOptions& log_options = options_.log_options;
    HgLp& lp = model_.lp_;
    lp.a_matrix_.ensureColwise();
    const int num_row = lp.num_row_;
    if (row_vector == nullptr) {
        hgLogUser(log_options, HgLogType::kError, "getReducedRow: row_vector is NULL\n");
        return HgStatus::kError;
    }
    if (row < 0 || row >= num_row) {
        hgLogUser(log_options, HgLogType::kError, "Row index %d out of range [0, %d] in getReducedRow\n", row,
                  num_row - 1);
        return HgStatus::kError;
    }
    if (!hasInvert()) return invertRequirementError("getReducedRow");
    std::vector<double> basis_inverse_row;
    const double* inverse_row = pass_basis_inverse_row_vector;
    if (inverse_row == nullptr) {
        // Just the dense values are needed, so count and index list are passed as null.
        basis_inverse_row.resize(at(num_row));
        basisSolveInterface(unitVector(num_row, row), basis_inverse_row.data(), nullptr, nullptr, true);
        inverse_row = basis_inverse_row.data();
    }
    const HgSparseMatrix& matrix = lp.a_matrix_;
    if (row_num_nz != nullptr) *row_num_nz = 0;
    // Takes the inner product of the inverse row with one matrix column at a time. Basic columns
    // are included, so row_vector needs num_col entries.
    for (int col = 0; col < lp.num_col_; col++) {
        double value = 0;
        for (int el = matrix.start_[at(col)]; el < matrix.start_[at(col + 1)]; el++)
            value += matrix.value_[at(el)] * inverse_row[matrix.index_[at(el)]];
        // Products that should cancel leave rounding residue; what is at or below the threshold is
        // stored as exact zero and left out of the index list.
        const bool nonzero = std::fabs(value) > kTableauZero;
        row_vector[col] = nonzero ? value : 0;
        // The count decides whether the list is written, so a caller passing row_num_nz has to
        // pass row_indices too.
        if (nonzero && row_num_nz != nullptr) row_indices[(*row_num_nz)++] = col;
    }
    return HgStatus::kOk;
}

// Computes a column of the tableau by solving Bx = a_col. The result has one entry per row of the
// model and, unlike getReducedRow, is not cleaned of tiny values.
HgStatus linh_solver::getReducedColumn(int col, double* col_vector, int* col_num_nz, int* col_indices) {
    const HgLogOptions& log_options = options_.log_options;
    HgLp& lp = model_.lp_;
    lp.a_matrix_.ensureColwise();
    if (col_vector == nullptr) {
        hgLogUser(log_options, HgLogType::kError, "getReducedColumn: col_vector is NULL\n");
        return HgStatus::kError;
    }
    if (col < 0 || col >= lp.num_col_) {
        hgLogUser(log_options, HgLogType::kError, "Column index %d out of range [0, %d] in getReducedColumn\n", col,
                  lp.num_col_ - 1);
        return HgStatus::kError;
    }
    if (!hasInvert()) return invertRequirementError("getReducedColumn");
    // Scatters the sparse matrix column into a dense vector, the form basisSolveInterface takes.
    std::vector<double> rhs(at(lp.num_row_), 0.0);
    const HgSparseMatrix& matrix = lp.a_matrix_;
    for (int el = matrix.start_[at(col)]; el < matrix.start_[at(col + 1)]; el++)
        rhs[at(matrix.index_[at(el)])] = matrix.value_[at(el)];
    return basisSolveInterface(rhs, col_vector, col_num_nz, col_indices, false);
}

// Needs a factor like the other queries; kappa is left untouched if there is none.
HgStatus linh_solver::getKappa(double& kappa, bool exact, bool report) const {
    if (!hasInvert()) return invertRequirementError("getKappa");
    kappa = kernel_->computeBasisCondition(model_.lp_, exact, report);
    return HgStatus::kOk;
}

// Shared by the dense solves with the basis matrix. It packs the right-hand side into a work
// vector, solves with B or its transpose, and unpacks the result. Callers make sure that a factor
// exists and that solution_vector has one entry per row; count and index list may be null.
HgStatus linh_solver::basisSolveInterface(const std::vector<double>& rhs, double* solution_vector, int* solution_num_nz,
                                          int* solution_indices, bool transpose) {
    const HgLp& lp = model_.lp_;
    const int num_row = lp.num_row_;
    if (num_row == 0) return HgStatus::kOk;
    kernel_->setNlaPointersForLpAndScale(lp);
    HgVectorBase<double> work;
    work.setup(num_row);
    work.clear();
    int count = 0;
    for (int row = 0; row < num_row; row++) {
        const double value = rhs[at(row)];
        // A NaN counts as nonzero.
        if (value == 0) continue;
        // Indices are packed at the front while values stay at their row. For the right-hand side
        // (0, 7, 0, 2), index starts with 1, 3, array keeps 7 and 2 at those rows, and count is 2.
        work.index[at(count++)] = row;
        work.array[at(row)] = value;
    }
    work.count = count;
    if (transpose) {
        kernel_->btran(work, 1.0);
    } else {
        kernel_->ftran(work, 1.0);
    }
    // A count outside 0 to num_row means the solve did not keep an index list. The result then has
    // to be read from the dense array.
    const bool listed = work.count >= 0 && work.count <= num_row;
    if (listed) {
        // Cleared first, because the loop below writes just the listed rows. Indices come out in
        // the order of the solve and need not be ascending.
        for (int row = 0; row < num_row; row++) solution_vector[row] = 0;
        for (int k = 0; k < work.count; k++) {
            const int row = work.index[at(k)];
            solution_vector[row] = work.array[at(row)];
            if (solution_indices != nullptr) solution_indices[k] = row;
        }
        if (solution_num_nz != nullptr) *solution_num_nz = work.count;
        return HgStatus::kOk;
    }
    if (solution_indices == nullptr) {
        for (int row = 0; row < num_row; row++) solution_vector[row] = work.array[at(row)];
        return HgStatus::kOk;
    }
    int num_nz = 0;
    // The list is rebuilt by scanning the dense result, so here the indices ascend.
    for (int row = 0; row < num_row; row++) {
        solution_vector[row] = work.array[at(row)];
        if (work.array[at(row)] != 0) solution_indices[num_nz++] = row;
    }
    if (solution_num_nz != nullptr) *solution_num_nz = num_nz;
    return HgStatus::kOk;
}

// Guesses a basis from the current solution: what sits at a bound becomes nonbasic there and the
// rest basic. The number of basic variables need not equal the number of rows, as the log line
// below shows, and acceptance is left to setBasis.
HgStatus linh_solver::basisForSolution() {
    invalidateBasis();
    const HgLp& lp = model_.lp_;
    const double tolerance = options_.primal_feasibility_tolerance;
    HgBasis basis;
    // The lower bound is tested first, so a fixed variable at its value is kLower. With bounds [0,
    // 10], 0 gives kLower, 10 gives kUpper and 4 gives kBasic. An infinite bound does not match a
    // finite value, so a free variable comes out basic.
    auto statusOf = [tolerance](double lower, double upper, double value) {
        if (std::fabs(lower - value) <= tolerance) return HgBasisStatus::kLower;
        if (std::fabs(upper - value) <= tolerance) return HgBasisStatus::kUpper;
        return HgBasisStatus::kBasic;
    };
    int num_basic_col = 0;
    int num_basic_row = 0;
    for (int col = 0; col < lp.num_col_; col++) {
        // Values absent from the solution count as 0, so a short or empty vector does not cause a
        // read past its end.
        const double value = at(col) < solution_.col_value.size() ? solution_.col_value[at(col)] : 0;
        const HgBasisStatus status = statusOf(lp.col_lower_[at(col)], lp.col_upper_[at(col)], value);
        if (status == HgBasisStatus::kBasic) num_basic_col++;
        basis.col_status.push_back(status);
    }
    for (int row = 0; row < lp.num_row_; row++) {
        const double value = at(row) < solution_.row_value.size() ? solution_.row_value[at(row)] : 0;
        const HgBasisStatus status = statusOf(lp.row_lower_[at(row)], lp.row_upper_[at(row)], value);
        if (status == HgBasisStatus::kBasic) num_basic_row++;
        basis.row_status.push_back(status);
    }
    hgLogDev(options_.log_options, HgLogType::kInfo,
             "LP has %d rows and solution yields %d possible basic variables (%d / %d; %d / %d)\n", lp.num_row_,
             num_basic_col + num_basic_row, num_basic_col, lp.num_col_, num_basic_row, lp.num_row_);
    return setBasis(basis, "");
}

// ---- rays ----

HgStatus linh_solver::getDualRay(bool& has_dual_ray, double* dual_ray_value) {
    // Cleared here because getDualRayInterface returns for a model without rows before it sets the
    // flag.
    has_dual_ray = false;
    return getDualRayInterface(has_dual_ray, dual_ray_value);
}

HgStatus linh_solver::getPrimalRay(bool& has_primal_ray, double* primal_ray_value) {
    // Cleared for the same reason: the call below can return before it touches the flag.
    has_primal_ray = false;
    return getPrimalRayInterface(has_primal_ray, primal_ray_value);
}

// Gives the ray in sparse form if the last solve left one. Unlike getDualRay it starts no solve
// and does not store the result, and row_ep has to be set up by the caller.
HgStatus linh_solver::getDualRaySparse(bool& has_dual_ray, HgVectorBase<double>& row_ep) {
    const HgRayRecord& record = kernel_->dual_ray_record_;
    // An index of -1 marks a record without a ray. Otherwise it is the basis position whose
    // inverse row, times the sign, is the ray.
    has_dual_ray = record.index != -1;
    if (!has_dual_ray) return HgStatus::kOk;
    kernel_->setNlaPointersForLpAndScale(model_.lp_);
    row_ep.clear();
    row_ep.count = 1;
    row_ep.index[0] = record.index;
    row_ep.array[at(record.index)] = static_cast<double>(record.sign);
    row_ep.packFlag = true;
    kernel_->btran(row_ep, kernel_->info_.row_ep_density);
    return HgStatus::kOk;
}

HgStatus linh_solver::getDualUnboundednessDirection(bool& has_dual_unboundedness_direction,
                                                    double* dual_unboundedness_direction_value) {
    if (dual_unboundedness_direction_value == nullptr) {
        // Without an array the caller just asks whether a direction is at hand, which is the same
        // question as for the dual ray.
        has_dual_unboundedness_direction = false;
        return getDualRayInterface(has_dual_unboundedness_direction, nullptr);
    }
    const HgLp& lp = model_.lp_;
    std::vector<double> dual_ray(at(lp.num_row_), 0.0);
    has_dual_unboundedness_direction = false;
    const HgStatus status = getDualRayInterface(has_dual_unboundedness_direction, dual_ray.data());
    // A missing ray is an error here, whereas getDualRay reports it through the flag with kOk.
    if (status != HgStatus::kOk || !has_dual_unboundedness_direction) return HgStatus::kError;
    model_.lp_.a_matrix_.ensureColwise();
    std::vector<double> direction;
    // The direction is the transposed constraint matrix times the dual ray, giving one value per
    // column.
    model_.lp_.a_matrix_.productTransposeQuad(direction, dual_ray);
    for (int col = 0; col < lp.num_col_; col++) dual_unboundedness_direction_value[col] = direction[at(col)];
    return HgStatus::kOk;
}

// Delivers the ray from its record, by one linear solve, or after an auxiliary solve, whichever is
// the first that suffices. The auxiliary solve changes costs, Hessian and options of the live
// model, so once it has started the code must run through to the restore block at the end.
HgStatus linh_solver::getDualRayInterface(bool& has_dual_ray, double* dual_ray_value) {
    const HgLogOptions& log_options = options_.log_options;
    HgLp& lp = model_.lp_;
    const int num_row = lp.num_row_;
    if (num_row == 0) return HgStatus::kOk;
    has_dual_ray = kernel_->dual_ray_record_.index != -1;
    bool has_invert = kernel_->status_.has_invert;
    // With a null array the call just reports whether a ray is recorded and starts no solve.
    if (dual_ray_value == nullptr) return HgStatus::kOk;
    HgStatus status = HgStatus::kOk;
    bool solved = false;
    std::vector<double> saved_cost;
    HgHessian saved_hessian;
    std::string saved_presolve;
    bool saved_solve_relaxation = false;
    int saved_strategy = kSimplexStrategyChoose;
    if (!(has_invert && has_dual_ray)) {
        // An optimal model is feasible and has no dual ray. This return comes before anything is
        // changed, so nothing has to be put back.
        if (model_status_ == HgModelStatus::kOptimal) {
            hgLogUser(log_options, HgLogType::kInfo, "Model status is optimal, so no dual ray is available\n");
            return HgStatus::kOk;
        }
        hgLogUser(log_options, HgLogType::kInfo, "Solving LP to try to compute dual ray\n");
        solved = true;
        saved_cost = lp.col_cost_;
        if (model_.hessian_.dim_ != 0) saved_hessian = model_.hessian_;
        saved_presolve = options_.presolve;
        saved_solve_relaxation = options_.solve_relaxation;
        saved_strategy = options_.simplex_strategy;
        // Zero costs make any feasible point optimal, so the solve proves infeasibility or finds none.
        const HgRayRecord saved_primal_ray = kernel_->primal_ray_record_;
        const std::vector<double> zero_cost(at(lp.num_col_), 0.0);
        if (lp.num_col_ > 0) changeColsCost(0, lp.num_col_ - 1, zero_cost.data());
        kernel_->primal_ray_record_ = saved_primal_ray;
        // Without the Hessian the auxiliary problem is an LP, which the simplex solver can take.
        if (saved_hessian.dim_ != 0) model_.hessian_.clear();
        // With presolve off the solve works on the model itself, so the recorded index and the
        // factor refer to its own rows.
        setOptionValue("presolve", "false");
        setOptionValue("solve_relaxation", true);
        // The dual simplex ends in the ray; the primal one reaches it only by a
        // dual clean-up after a search of its own (netlib gosh: 6 s against 0.3 s).
        if (saved_strategy == kSimplexStrategyPrimal) setOptionValue("simplex_strategy", kSimplexStrategyDualPlain);
        // The solve alone: no option, solution or basis file is read or written.
        status = optimizeHg();
        // Both facts are read again, since the solve may have produced a ray, a factor, both or
        // neither.
        has_dual_ray = kernel_->dual_ray_record_.index != -1;
        has_invert = kernel_->status_.has_invert;
    }
    if (has_dual_ray) {
        HgRayRecord& record = kernel_->dual_ray_record_;
        if (record.value.empty()) {
            if (has_invert) {
                hgLogUser(log_options, HgLogType::kInfo, "Solving linear system to compute dual ray\n");
                // Solves B'y = sign * e_index, so the ray is the recorded inverse row with its
                // sign applied.
                basisSolveInterface(unitVector(num_row, record.index, static_cast<double>(record.sign)), dual_ray_value,
                                    nullptr, nullptr, true);
                // Kept in the record, so a repeated request is answered by the copy below without
                // a solve.
                record.value.assign(dual_ray_value, dual_ray_value + num_row);
            } else {
                hgLogUser(log_options, HgLogType::kError, "No LP invertible representation to compute dual ray\n");
                status = HgStatus::kError;
            }
        } else {
            hgLogUser(log_options, HgLogType::kInfo, "Copying known dual ray\n");
            for (int row = 0; row < num_row; row++) dual_ray_value[row] = record.value[at(row)];
        }
    } else {
        hgLogUser(log_options, HgLogType::kInfo, "No dual ray found\n");
        // Finding no ray is a normal answer, given through the flag, and replaces the status of
        // the auxiliary solve.
        status = HgStatus::kOk;
    }
    if (solved) {
        // The costs are written back directly and not through changeColsCost, so the kernel has to
        // be told by the call that follows.
        lp.col_cost_ = saved_cost;
        // The kernel keeps its basis and factor, but its costs are those of the auxiliary solve.
        kernel_->updateStatus(kLpActionNewCosts);
        if (saved_hessian.dim_ != 0) model_.hessian_ = saved_hessian;
        setOptionValue("presolve", saved_presolve);
        setOptionValue("solve_relaxation", saved_solve_relaxation);
        setOptionValue("simplex_strategy", saved_strategy);
        // These figures belong to the problem with zero costs and do not describe the user's
        // model.
        info_.primal_solution_status = kSolutionStatusNone;
        info_.dual_solution_status = kSolutionStatusNone;
        info_.objective_function_value = 0;
        info_.invalidateDualKkt();
        // With a ray the infeasible status stands, because feasibility does not depend on the
        // costs. Without one the status speaks for the zero-cost problem, where optimal would say
        // nothing about the user's objective, so it is reset.
        if (!has_dual_ray) {
            info_.invalidatePrimalKkt();
            model_status_ = HgModelStatus::kNotset;
        }
    }
    return status;
}

// The primal counterpart of getDualRayInterface. Unboundedness depends on the costs, so they stay
// in place and only options are changed for the auxiliary solve; a QP is refused.
HgStatus linh_solver::getPrimalRayInterface(bool& has_primal_ray, double* primal_ray_value) {
    const HgLogOptions& log_options = options_.log_options;
    HgLp& lp = model_.lp_;
    const int num_row = lp.num_row_;
    const int num_col = lp.num_col_;
    if (num_row == 0) return HgStatus::kOk;
    if (model_.hessian_.dim_ != 0) {
        hgLogUser(log_options, HgLogType::kInfo, "Cannot find primal ray for unbounded QP\n");
        return HgStatus::kError;
    }
    has_primal_ray = kernel_->primal_ray_record_.index != -1;
    bool has_invert = kernel_->status_.has_invert;
    if (primal_ray_value == nullptr) return HgStatus::kOk;
    HgStatus status = HgStatus::kOk;
    bool solved = false;
    const std::string saved_presolve = options_.presolve;
    const bool saved_solve_relaxation = options_.solve_relaxation;
    const bool saved_allow_unbounded_or_infeasible = options_.allow_unbounded_or_infeasible;
    bool compute = true;
    if (!(has_invert && has_primal_ray)) {
        // The optimum rules out a ray, and the return happens before an option is changed.
        if (model_status_ == HgModelStatus::kOptimal) {
            hgLogUser(log_options, HgLogType::kInfo, "Model status is optimal, so no primal ray is available\n");
            return HgStatus::kOk;
        }
        hgLogUser(log_options, HgLogType::kInfo, "Solving LP to try to compute primal ray\n");
        solved = true;
        setOptionValue("presolve", "false");
        setOptionValue("solve_relaxation", true);
        // The solve must tell unbounded from infeasible, because only an unbounded LP yields a
        // ray.
        setOptionValue("allow_unbounded_or_infeasible", false);
        // The solve alone: no option, solution or basis file is read or written.
        status = optimizeHg();
        has_primal_ray = kernel_->primal_ray_record_.index != -1;
        has_invert = kernel_->status_.has_invert;
        if (!has_primal_ray) {
            // As in the dual case, the absence of a ray is reported by the flag and not as an
            // error.
            status = HgStatus::kOk;
            hgLogUser(log_options, HgLogType::kInfo, "No primal ray found\n");
            compute = false;
        }
    }
    if (compute && has_primal_ray) {
        HgRayRecord& record = kernel_->primal_ray_record_;
        if (!record.value.empty()) {
            hgLogUser(log_options, HgLogType::kInfo, "Copying known primal ray\n");
            for (int col = 0; col < num_col; col++) primal_ray_value[col] = record.value[at(col)];
        } else if (has_invert) {
            hgLogUser(log_options, HgLogType::kInfo, "Solving linear system to compute primal ray\n");
            lp.a_matrix_.ensureColwise();
            const int index = record.index;
            const double sign = static_cast<double>(record.sign);
            std::vector<double> rhs(at(num_row), 0.0);
            // The recorded index is a column if below num_col and otherwise row index - num_col.
            // The right-hand side is the signed matrix column in the first case and a signed unit
            // vector in the second.
            if (index < num_col) {
                const HgSparseMatrix& matrix = lp.a_matrix_;
                for (int el = matrix.start_[at(index)]; el < matrix.start_[at(index + 1)]; el++)
                    rhs[at(matrix.index_[at(el)])] = sign * matrix.value_[at(el)];
            } else {
                rhs[at(index - num_col)] = sign;
            }
            std::vector<double> direction(at(num_row), 0.0);
            basisSolveInterface(rhs, direction.data(), nullptr, nullptr, false);
            for (int col = 0; col < num_col; col++) primal_ray_value[col] = 0;
            // The solve returns values by basic position, so they are scattered to the variables
            // basic there. Basic rows have no place in the ray, and columns that are neither basic
            // nor the recorded one stay at 0.
            for (int k = 0; k < num_row; k++) {
                const int variable = kernel_->basis_.basicIndex_[at(k)];
                if (variable < num_col) primal_ray_value[variable] = direction[at(k)];
            }
            // The recorded column moves against the right-hand side, so the row activities cancel.
            // With sign 1, a recorded column entry 4 and a basic column entry 2, the solve gives
            // 2, and 2 * 2 + 4 * (-1) = 0.
            if (index < num_col) primal_ray_value[index] = -sign;
            record.value.assign(primal_ray_value, primal_ray_value + num_col);
        }
    }
    if (solved) {
        // The auxiliary solve was that of the relaxation, so its dual information does not apply
        // to the MIP.
        if (lp.isMip()) {
            info_.dual_solution_status = kSolutionStatusNone;
            info_.invalidateDualKkt();
        }
        setOptionValue("presolve", saved_presolve);
        setOptionValue("solve_relaxation", saved_solve_relaxation);
        setOptionValue("allow_unbounded_or_infeasible", saved_allow_unbounded_or_infeasible);
    }
    return status;
}

}  // namespace linh
