/*
 * Keeps the state of a solver object consistent around its solves: model, solution, basis, info
 * record, options and the simplex kernel. Changes to the model or solver state first invalidate
 * what was derived from them, then pass through returnFromHg, which brings array sizes in line
 * with the LP, runs consistency checks and stops the run clock. Option setters end in
 * optionChangeAction instead. Infinite costs and crossed bounds are rewritten in the model itself,
 * with infinite costs recorded so that restoreInfCost can put them back after the solve.
 */
#include "solvers/linh/facade/linh_solver.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

#include "core/base/integer_bounds.h"
#include "solvers/linh/lp/HgKkt.h"
#include "solvers/linh/lp/HgLpSolverObject.h"
#include "solvers/linh/lp/HgSolutionDebug.h"
#include "solvers/linh/qcrash/QCrashX.h"
#include "solvers/linh/simplex/HgSpx.h"
#include "solvers/linh/util/HgIO.h"
#include "solvers/linh/util/HgTaskExecutor.h"

namespace linh {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

HgStatus fromOptionStatus(OptionStatus status) {
    return status == OptionStatus::kOk ? HgStatus::kOk : HgStatus::kError;
}

size_t sz(int value) { return static_cast<size_t>(value); }

}  // namespace

// Delegates with empty entries, so that the kernel is wired up in one place only.
linh_solver::linh_solver() : linh_solver(HgSolverEntries{}) {}

// The kernel receives the addresses of this object's own members, so they must stay where they are
// for as long as the kernel uses them. returnFromHg passes them again after clearing the kernel.
linh_solver::linh_solver(const HgSolverEntries& entries)
    : entries_(entries), callback_(this), kernel_(std::make_unique<SimplexDataK>()) {
    model_.hessian_.clear();
    presolved_model_.hessian_.clear();
    kernel_->setPointers(&callback_, &options_, &timer_);
}

linh_solver::~linh_solver() = default;

// ---- clearing and invalidation ----

void linh_solver::invalidateModelStatus() { model_status_ = HgModelStatus::kNotset; }

void linh_solver::invalidateInfo() { info_.invalidate(); }

// A count of -1 and infinite measures mean "not known", as distinct from 0, which would claim a
// feasible point. checkOptimality relies on this difference.
void linh_solver::invalidateSolution() {
    info_.primal_solution_status = 0;
    info_.dual_solution_status = 0;
    info_.num_primal_infeasibilities = -1;
    info_.max_primal_infeasibility = kInf;
    info_.sum_primal_infeasibilities = kInf;
    info_.num_dual_infeasibilities = -1;
    info_.max_dual_infeasibility = kInf;
    info_.sum_dual_infeasibilities = kInf;
    solution_.invalidate();
    qp_bound_proof_ = {};
}

void linh_solver::invalidateBasis() {
    info_.basis_validity = 0;
    basis_.invalidate();
}

void linh_solver::invalidateSpx() { kernel_->invalidate(); }

void linh_solver::clearStandardFormLp() {
    sf_valid_ = false;
    sf_offset_ = 0.0;
    sf_cost_.clear();
    sf_rhs_.clear();
    sf_matrix_.clear();
}

void linh_solver::clearPresolve() {
    presolve_status_ = HgPresolveStatus::kNotPresolved;
    presolved_model_.clear();
    clearPresolveComponent();
}

void linh_solver::invalidateModelStatusAndInfo() {
    invalidateModelStatus();
    invalidateInfo();
}

void linh_solver::invalidateModelStatusSolutionAndInfo() {
    invalidateModelStatusAndInfo();
    invalidateSolution();
}

// Leaves solution, basis and kernel alone, unlike invalidateSolverData, which drops them too.
void linh_solver::invalidateSolverDualData() {
    invalidateModelStatus();
    invalidateInfo();
}

// The five steps together leave nothing of an earlier solve to start from: status, info, solution,
// basis and kernel data all go.
void linh_solver::invalidateSolverData() {
    invalidateModelStatus();
    invalidateInfo();
    invalidateSolution();
    invalidateBasis();
    invalidateSpx();
}

// These results were computed from the model and would describe the wrong one after a change: the
// presolved model, the standard form, the IIS and the kernel's rays. Solution and basis are not
// touched here.
void linh_solver::clearDerivedModelProperties() {
    clearPresolve();
    clearStandardFormLp();
    iis_.clear();
    kernel_->clearRayRecords();
}

HgStatus linh_solver::clearSolverDualData() {
    clearDerivedModelProperties();
    invalidateSolverDualData();
    return returnFromHg(HgStatus::kOk);
}

// The model and the options survive. The stored point and ray go as well, since they belong to the
// earlier solve.
HgStatus linh_solver::clearSolver() {
    zero_objective_point_.clear();
    open_status_ray_.clear();
    clearDerivedModelProperties();
    invalidateSolverData();
    return returnFromHg(HgStatus::kOk);
}

// The model goes first, so that the return step inside clearSolver already sizes solution and
// basis for the empty LP.
HgStatus linh_solver::clearModel() {
    model_.clear();
    return clearSolver();
}

HgStatus linh_solver::resetOptions() {
    resetLocalOptions(options_.records);
    return optionChangeAction();
}

HgStatus linh_solver::clear() {
    resetOptions();
    return clearModel();
}

// Used when a status is known but no point supports it. The info record is marked valid so that
// its values can be read, although the infeasibilities now say "not known".
void linh_solver::setHgModelStatusAndClearSolutionAndBasis(HgModelStatus model_status) {
    model_status_ = model_status;
    invalidateSolution();
    invalidateBasis();
    info_.valid = true;
}

// ---- the common return step ----

void linh_solver::forceHgSolutionBasisSize() {
    const size_t num_col = sz(model_.lp_.num_col_);
    const size_t num_row = sz(model_.lp_.num_row_);
    // Arrays that are too short lose their validity, because resize fills the gap with zeros that
    // no solve produced. Arrays that are too long are only cut and stay valid.
    if (solution_.col_value.size() < num_col || solution_.row_value.size() < num_row) {
        solution_.value_valid = false;
        info_.primal_solution_status = 0;
    }
    solution_.col_value.resize(num_col);
    solution_.row_value.resize(num_row);
    if (solution_.col_dual.size() < num_col || solution_.row_dual.size() < num_row) {
        solution_.dual_valid = false;
        info_.dual_solution_status = 0;
    }
    solution_.col_dual.resize(num_col);
    solution_.row_dual.resize(num_row);
    // A basis is stricter than the solution: a mismatch in either direction makes it invalid,
    // since cutting entries can change the number of basic variables.
    if (basis_.col_status.size() != num_col || basis_.row_status.size() != num_row) {
        basis_.valid = false;
        basis_.useful = false;
        info_.basis_validity = 0;
    }
    // Added entries follow the slack basis, with columns nonbasic and rows basic. Entries already
    // there keep their status.
    basis_.col_status.resize(num_col, HgBasisStatus::kNonbasic);
    basis_.row_status.resize(num_row, HgBasisStatus::kBasic);
}

// The common last step of the public methods. Sizes are corrected first, so that the checks see
// arrays that fit the LP. A failed check overrides the caller's status with kError.
HgStatus linh_solver::returnFromHg(HgStatus return_status) {
    const HgLogOptions& log_options = options_.log_options;
    HgStatus status = return_status;
    forceHgSolutionBasisSize();
    if (debugHgBasisConsistent(options_, model_.lp_, basis_) == HgDebugStatus::kLogicalError) {
        hgLogUser(log_options, HgLogType::kError, "returnFromHg: Supposed to be a LINH basis, but not consistent\n");
        status = HgStatus::kError;
    }
    if (kernel_->debugRetainedDataOk(model_.lp_) == HgDebugStatus::kLogicalError) {
        hgLogUser(log_options, HgLogType::kError, "returnFromHg: Retained Spx data not OK\n");
        status = HgStatus::kError;
    }
    // Only a developer message; the returned status is not affected.
    if (!called_return_from_optimize_model_)
        hgLogDev(log_options, HgLogType::kError,
                 "linh_solver returnFromHg: called with called_return_from_optimize_model false");
    if (timer_.running(HgTimer::kRunClock)) timer_.stop(HgTimer::kRunClock);
    if (!lpDimensionsOk("returnFromHg", model_.lp_, log_options)) {
        hgLogDev(log_options, HgLogType::kError, "LP Dimension error in returnFromHg()\n");
        status = HgStatus::kError;
    }
    // Rows may have been added or deleted since the factorization. A factor of the wrong size
    // cannot be used again, so the kernel is cleared and wired up anew, while the status stays as
    // it is.
    if (kernel_->status_.has_invert && !kernel_->lpFactorRowCompatible(model_.lp_.num_row_)) {
        hgLogDev(log_options, HgLogType::kWarning,
                 "linh_solver::returnFromHg(): LP and HgFactor have inconsistent numbers of rows\n");
        kernel_->clear();
        kernel_->setPointers(&callback_, &options_, &timer_);
    }
    return status;
}

void linh_solver::logHeader() {
    // The flag is set only when the header is really written, so turning output on later still
    // produces it once.
    if (written_log_header_ || !options_.output_flag) return;
    hgLogUser(options_.log_options, HgLogType::kInfo, "         action : Linear solver <%s> has started",
              solver_name.c_str());
    written_log_header_ = true;
}

// ---- options and information ----

HgStatus linh_solver::setOptionValue(const std::string& name, bool value) {
    // A rejected value returns before optionChangeAction, so results that depend on the options
    // are reconsidered only after a real change.
    if (setLocalOptionValue(options_.log_options, name, options_.records, value) != OptionStatus::kOk)
        return HgStatus::kError;
    return optionChangeAction();
}

HgStatus linh_solver::setOptionValue(const std::string& name, int value) {
    if (setLocalOptionValue(options_.log_options, name, options_.records, value) != OptionStatus::kOk)
        return HgStatus::kError;
    return optionChangeAction();
}

HgStatus linh_solver::setOptionValue(const std::string& name, double value) {
    if (setLocalOptionValue(options_.log_options, name, options_.records, value) != OptionStatus::kOk)
        return HgStatus::kError;
    return optionChangeAction();
}

HgStatus linh_solver::setOptionValue(const std::string& name, const std::string& value) {
    // The messages go through the settings as they were: setting log_file
    // switches the live ones.
    const HgLogOptions report_log_options = options_.log_options;
    if (setLocalOptionValue(report_log_options, name, options_.log_options, options_.records, value) !=
        OptionStatus::kOk)
        return HgStatus::kError;
    return optionChangeAction();
}

// Without this overload a string literal would go to the bool version, as C++ prefers the built-in
// pointer conversion to building a std::string. The null test has to come before the string is
// constructed.
HgStatus linh_solver::setOptionValue(const std::string& name, const char* value) {
    if (value == nullptr) {
        hgLogUser(options_.log_options, HgLogType::kError, "Option \"%s\" given no value\n", name.c_str());
        return HgStatus::kError;
    }
    return setOptionValue(name, std::string(value));
}

// The receiving options' own log settings are used for the messages.
HgStatus linh_solver::passOptions(const HgOptions& options) {
    if (passLocalOptions(options_.log_options, options, options_) != OptionStatus::kOk) return HgStatus::kError;
    return optionChangeAction();
}

HgStatus linh_solver::setLogOptionsFromGlobal() {
    options_.setLogOptions();
    return HgStatus::kOk;
}

HgStatus linh_solver::getOptionName(int index, std::string* name) const {
    // An index outside the records is an error without a message, so a caller can count up from 0
    // until the call fails. `name` may be null.
    if (index < 0 || index >= static_cast<int>(options_.records.size())) return HgStatus::kError;
    if (name != nullptr) *name = options_.records[sz(index)]->name;
    return HgStatus::kOk;
}

HgStatus linh_solver::getOptionType(const std::string& name, HgOptionType* type) const {
    return fromOptionStatus(getLocalOptionType(options_.log_options, name, options_.records, type));
}

HgStatus linh_solver::getBoolOptionValues(const std::string& name, bool* current, bool* default_value) const {
    return fromOptionStatus(getLocalOptionValues(options_.log_options, name, options_.records, current, default_value));
}

HgStatus linh_solver::getIntOptionValues(const std::string& name, int* current, int* min, int* max,
                                         int* default_value) const {
    return fromOptionStatus(
        getLocalOptionValues(options_.log_options, name, options_.records, current, min, max, default_value));
}

HgStatus linh_solver::getDoubleOptionValues(const std::string& name, double* current, double* min, double* max,
                                            double* default_value) const {
    return fromOptionStatus(
        getLocalOptionValues(options_.log_options, name, options_.records, current, min, max, default_value));
}

HgStatus linh_solver::getStringOptionValues(const std::string& name, std::string* current,
                                            std::string* default_value) const {
    return fromOptionStatus(getLocalOptionValues(options_.log_options, name, options_.records, current, default_value));
}

namespace {

// A record that is not valid yet gives a warning, since the name was right and the value may come
// later. Other failures are errors.
HgStatus fromInfoStatus(InfoStatus status) {
    if (status == InfoStatus::kOk) return HgStatus::kOk;
    if (status == InfoStatus::kNotValid) return HgStatus::kWarning;
    return HgStatus::kError;
}

}  // namespace

HgStatus linh_solver::getInfoValue(const std::string& name, int& value) const {
    return fromInfoStatus(getLocalInfoValue(options_.log_options, name, info_.valid, info_.records, value));
}

HgStatus linh_solver::getInfoValue(const std::string& name, long long& value) const {
    // int64_t is `long` on some platforms and so a different type from `long long`. The value goes
    // through a local of the exact type, and the caller's variable is written only on success.
    int64_t value64 = 0;
    const HgStatus status =
        fromInfoStatus(getLocalInfoValue(options_.log_options, name, info_.valid, info_.records, value64));
    if (status == HgStatus::kOk) value = static_cast<long long>(value64);
    return status;
}

HgStatus linh_solver::getInfoValue(const std::string& name, double& value) const {
    return fromInfoStatus(getLocalInfoValue(options_.log_options, name, info_.valid, info_.records, value));
}

HgStatus linh_solver::getInfoType(const std::string& name, HgInfoType& type) const {
    // The type of an entry is known without a solve, so info_.valid plays no part here.
    return getLocalInfoType(options_.log_options, name, info_.records, type) == InfoStatus::kOk ? HgStatus::kOk
                                                                                                : HgStatus::kError;
}

// An empty name selects stdout and an unrecognised extension gives full text. The caller owns the
// returned file and has to close it unless it is stdout.
HgStatus linh_solver::openWriteFile(const std::string& filename, const std::string& method_name, FILE*& file,
                                    HgFileType& file_type) const {
    file_type = HgFileType::kFullText;
    if (filename.empty()) {
        file = stdout;
        return HgStatus::kOk;
    }
    file = std::fopen(filename.c_str(), "w");
    if (file == nullptr) {
        hgLogUser(options_.log_options, HgLogType::kError, "Cannot open writable file \"%s\" in %s\n", filename.c_str(),
                  method_name.c_str());
        return HgStatus::kError;
    }
    // A name that is only an extension (".lp", also after a directory) has
    // none.
    const size_t dot = filename.find_last_of('.');
    const size_t slash = filename.find_last_of('/');
    const size_t base = slash == std::string::npos ? 0 : slash + 1;
    // The dot must lie after the first character of the base name. In "out/a.lp" the base starts
    // at 4 and the dot is at 5, so the extension counts; in "out/.lp" both are 4 and it does not.
    // A dot in a directory name, as in "a.b/c", lies before the base and is ignored as well.
    if (dot == std::string::npos || dot <= base) return HgStatus::kOk;
    const std::string ext = filename.substr(dot + 1);
    // The comparison is case sensitive, so "MPS" is written as full text.
    if (ext == "mps") {
        file_type = HgFileType::kMps;
    } else if (ext == "lp") {
        file_type = HgFileType::kLp;
    } else if (ext == "md") {
        file_type = HgFileType::kMarkdown;
    }
    return HgStatus::kOk;
}

HgStatus linh_solver::writeInfo(const std::string& filename) const {
    FILE* file = nullptr;
    HgFileType file_type = HgFileType::kFullText;
    HgStatus return_status = interpretCallStatus(
        options_.log_options, openWriteFile(filename, "writeInfo", file, file_type), HgStatus::kOk, "openWriteFile");
    if (return_status == HgStatus::kError) return return_status;
    // With an empty name the values themselves go to stdout, so there is no file to announce.
    if (!filename.empty())
        hgLogUser(options_.log_options, HgLogType::kInfo, "Writing the info values to %s", filename.c_str());
    return_status = interpretCallStatus(options_.log_options, writeInfoToFile(file, info_.valid, info_, file_type),
                                        return_status, "writeInfoToFile");
    // stdout belongs to the process and must stay open for later output.
    if (file != stdout) std::fclose(file);
    return return_status;
}

// ---- small checks of the solve road ----

HgStatus linh_solver::checkOptimality(const std::string& solver_label) {
    // An unknown dual count of -1 passes, because a solver may deliver no duals. The primal count
    // must be exactly 0, so an unknown one of -1 fails.
    if (info_.num_primal_infeasibilities == 0 && info_.num_dual_infeasibilities <= 0) return HgStatus::kOk;
    // The status is changed as well as reported, so a claim of optimality that fails the check
    // does not remain in the solver.
    model_status_ = HgModelStatus::kSolveError;
    std::string text = hgFormatToString("%s solver claims optimality, but with primal {num = %d; max = %g; sum = %g}",
                                        solver_label.c_str(), info_.num_primal_infeasibilities,
                                        info_.max_primal_infeasibility, info_.sum_primal_infeasibilities);
    if (info_.num_dual_infeasibilities > 0)
        text += hgFormatToString("and dual {num = %d; max = %g; sum = %g}", info_.num_dual_infeasibilities,
                                 info_.max_dual_infeasibility, info_.sum_dual_infeasibilities);
    text += " infeasibilities";
    hgLogUser(options_.log_options, HgLogType::kError, "%s", text.c_str());
    hgLogUser(options_.log_options, HgLogType::kError, "Setting model status to %s\n",
              utilModelStatusToString(model_status_).c_str());
    return HgStatus::kError;
}

void linh_solver::callLpKktCheck(const HgLp& lp, const std::string& message) {
    lpKktCheck(model_status_, info_, lp, solution_, basis_, options_, message);
}

// Returns kError so that a method needing the basis inverse can report and leave in one statement.
HgStatus linh_solver::invertRequirementError(const std::string& method_name) const {
    hgLogUser(options_.log_options, HgLogType::kError, "No invertible representation for %s\n", method_name.c_str());
    return HgStatus::kError;
}

// Replaces an infinite cost by its effect: the column is fixed at the bound the cost drives it to,
// and the cost becomes 0. The old cost and the bounds are recorded in mods_ for restoreInfCost,
// which has to run after the solve.
HgStatus linh_solver::handleInfCost() {
    HgLp& lp = model_.lp_;
    if (!lp.has_infinite_cost_) return HgStatus::kOk;
    const double inf_cost = options_.infinite_cost;
    const bool minimize = lp.sense_ == ObjSense::kMinimize;
    const bool is_mip = lp.isMip();
    // A checking pass that changes nothing, then the changing pass: an
    // unbounded fix is refused before the LP is touched.
    for (int pass = 0; pass < 2; pass++) {
        for (int col = 0; col < lp.num_col_; col++) {
            const double cost = lp.col_cost_[sz(col)];
            if (cost > -inf_cost && cost < inf_cost) continue;
            double lower = lp.col_lower_[sz(col)];
            double upper = lp.col_upper_[sz(col)];
            // An integer column can only rest on an integral value, so its bounds are rounded
            // inward before one is chosen: [1.5, 4.2] becomes [2, 4].
            if (is_mip && lp.integrality_[sz(col)] == HgVarType::kInteger) {
                lower = std::ceil(lower);
                upper = std::floor(upper);
            }
            // True when the column is pushed down: a cost of +inf when minimizing or -inf when
            // maximizing. The two other combinations push it up.
            const bool to_lower = (cost >= inf_cost) == minimize;
            const double bound = to_lower ? lower : upper;
            // An infinite cost towards an infinite bound has no finite optimum to fix the column
            // at.
            if (std::isinf(bound)) {
                const char* text = minimize ? (to_lower ? "Cannot minimize with a cost on variable %d of %g and lower "
                                                          "bound of %g\n"
                                                        : "Cannot minimize with a cost on variable %d of %g and upper "
                                                          "bound of %g\n")
                                            : (to_lower ? "Cannot maximize with a cost on variable %d of %g and lower "
                                                          "bound of %g\n"
                                                        : "Cannot maximize with a cost on variable %d of %g and upper "
                                                          "bound of %g\n");
                hgLogUser(options_.log_options, HgLogType::kError, text, col, cost, bound);
                return HgStatus::kError;
            }
            if (pass == 0) continue;
            if (to_lower) {
                lp.col_upper_[sz(col)] = lower;
            } else {
                lp.col_lower_[sz(col)] = upper;
            }
            // The four lists run in parallel, one entry per changed column; restoreInfCost reads
            // them by the same position.
            lp.mods_.inf_cost_index.push_back(col);
            lp.mods_.inf_cost_value.push_back(cost);
            lp.mods_.inf_cost_lower.push_back(lower);
            lp.mods_.inf_cost_upper.push_back(upper);
            lp.col_cost_[sz(col)] = 0.0;
        }
    }
    // A further call returns at once until restoreInfCost sets the flag again.
    lp.has_infinite_cost_ = false;
    return HgStatus::kOk;
}

// Undoes handleInfCost and corrects the results for it: basis status, objective and, where needed,
// model status. The status goes through a reference because it may have to change with the model
// status.
void linh_solver::restoreInfCost(HgStatus& return_status) {
    HgLp& lp = model_.lp_;
    HgLpMods& mods = lp.mods_;
    if (mods.inf_cost_index.empty()) return;
    for (size_t k = 0; k < mods.inf_cost_index.size(); k++) {
        const size_t col = sz(mods.inf_cost_index[k]);
        const double cost = mods.inf_cost_value[k];
        const double lower = mods.inf_cost_lower[k];
        // Has to run before the bounds are restored below. A column fixed at its upper bound had
        // its lower bound overwritten, so a lower bound that still equals the recorded one means
        // the column rests on its lower bound.
        if (basis_.valid && col < basis_.col_status.size())
            basis_.col_status[col] = lp.col_lower_[col] == lower ? HgBasisStatus::kLower : HgBasisStatus::kUpper;
        if (solution_.value_valid && col < solution_.col_value.size()) {
            const double value = solution_.col_value[col];
            // The solve saw a zero cost, so the true term is added here. A value of 0 is skipped,
            // as 0 times infinity would turn the objective into NaN.
            if (value != 0.0) info_.objective_function_value += value * cost;
        }
        lp.col_cost_[col] = cost;
        lp.col_lower_[col] = lower;
        lp.col_upper_[col] = mods.inf_cost_upper[k];
    }
    lp.has_infinite_cost_ = true;
    // Infeasibility was found with columns fixed, which does not prove it for the model with its
    // full bounds. The answer is therefore weakened to kUnknown, and solution and basis are
    // dropped.
    if (model_status_ == HgModelStatus::kInfeasible) {
        setHgModelStatusAndClearSolutionAndBasis(HgModelStatus::kUnknown);
        return_status = hgStatusFromHgModelStatus(HgModelStatus::kUnknown);
    }
}

// There is no IIS record to bring in line with the options in this build.
HgStatus linh_solver::optionChangeAction() {
    // An IIS found under another strategy no longer answers.
    if (iis_.valid_ && options_.iis_strategy != iis_.strategy_) iis_.clear();
    return HgStatus::kOk;
}

bool linh_solver::aFormatOk(int num_nz, int format) {
    // An empty matrix has no entries to lay out, so its format is not judged. Otherwise 1 and 2
    // are accepted here, while qFormatOk takes 1 alone.
    if (num_nz == 0 || format == 1 || format == 2) return true;
    hgLogUser(options_.log_options, HgLogType::kError, "Non-empty Constraint matrix has illegal format = %d", format);
    return false;
}

bool linh_solver::qFormatOk(int num_nz, int format) {
    if (num_nz == 0 || format == 1) return true;
    hgLogUser(options_.log_options, HgLogType::kError, "Non-empty Hessian matrix has illegal format = %d\n", format);
    return false;
}

void linh_solver::clearZeroHessian() {
    HgHessian& hessian = model_.hessian_;
    // A Hessian with a dimension but no entries would still make the model count as a QP, for
    // instance in crossover, which tests only dim_.
    if (hessian.dim_ == 0 || hessian.numNz() > 0) return;
    hgLogUser(options_.log_options, HgLogType::kInfo, "Hessian has dimension %d but no nonzeros, so is ignored\n",
              hessian.dim_);
    hessian.clear();
}

// ---- model input ----

HgStatus linh_solver::passModel(HgLp&& lp) {
    // The LP is wrapped in a model with a default Hessian and handed on by move, so the caller's
    // object is left emptied.
    HgModel model;
    model.lp_ = std::move(lp);
    return passModel(std::move(model));
}

// ---- inconsistent bounds ----

namespace {

// Shared by the column and row loops of infeasibleBoundsOk, so the counts cover the whole model.
// The limit of 10 messages applies to small and to significant cases separately, while counting
// goes on.
struct BoundRepair {
    const HgLogOptions& log_options;
    double primal_feasibility_tolerance;
    int num_small = 0;
    int num_significant = 0;

    // Compares a value with its nearest integer exactly: 3.0 gives floor(3.5) = 3 and passes, 2.5
    // gives floor(3.0) = 3 and does not.
    static bool integral(double value) { return value == std::floor(value + 0.5); }

    // Accepts the pair, repaired when it crosses by a small amount; false
    // when it crosses by more than the tolerance.
    bool repair(const char* name, int index, double& lower, double& upper, bool rounded) {
        const double infeasibility = upper - lower;
        if (infeasibility >= 0) return true;
        if (infeasibility > -primal_feasibility_tolerance) {
            num_small++;
            const char* which = nullptr;
            double value = 0;
            // An integral bound is preferred, so that an integer column keeps a value it can take.
            // At a tolerance of 1e-7, [3, 2.99999999] becomes [3, 3]; if neither bound is
            // integral, both move to the midpoint.
            if (integral(lower)) {
                value = lower;
                which = "upper bound";
            } else if (integral(upper)) {
                value = upper;
                which = "lower bound";
            } else {
                value = (lower + upper) * 0.5;
                which = "both bounds";
            }
            if (num_small <= 10)
                hgLogUser(log_options, HgLogType::kInfo,
                          "%s %d bounds [%g, %g] have infeasibility = %g so set %s to %g\n", name, index, lower, upper,
                          infeasibility, which, value);
            // Both are set only after the message, which still shows the old pair.
            lower = value;
            upper = value;
            return true;
        }
        num_significant++;
        if (num_significant <= 10)
            hgLogUser(log_options, HgLogType::kInfo, "%s %d bounds [%g, %g] have excessive infeasibility = %g%s\n",
                      name, index, lower, upper, infeasibility, rounded ? " due to inward integer rounding" : "");
        return false;
    }
};

}  // namespace

// True when the model has no bounds crossing by the tolerance or more. Small crossings are
// repaired in the model on the way and do not count against it.
bool linh_solver::infeasibleBoundsOk() {
    HgLp& lp = model_.lp_;
    BoundRepair repair{options_.log_options, options_.primal_feasibility_tolerance};
    const bool has_types = !lp.integrality_.empty();
    const double epsilon = options_.mip_feasibility_tolerance;
    for (int col = 0; col < lp.num_col_; col++) {
        double lower = lp.col_lower_[sz(col)];
        double upper = lp.col_upper_[sz(col)];
        bool rounded = false;
        if (has_types) {
            const HgVarType type = lp.integrality_[sz(col)];
            // For these types the bounds apply only when the variable is not zero, so a crossed
            // pair does not make the model infeasible.
            if (type == HgVarType::kSemiContinuous || type == HgVarType::kSemiInteger) continue;
            if (type == HgVarType::kInteger && !options_.solve_relaxation) {
                // Rounds inward to see whether an integer fits between the bounds: [1.2, 1.8]
                // becomes [2, 1], crosses by 1 and is significant. `rounded` lets the message name
                // this cause.
                const double new_lower = zb::integer_lower_bound(lower, epsilon);
                const double new_upper = zb::integer_upper_bound(upper, epsilon);
                rounded = lower < new_lower || new_upper < upper;
                lower = new_lower;
                upper = new_upper;
            }
        }
        // Rounded bounds that do not cross are dropped here, so the model keeps the bounds it was
        // given.
        if (lower <= upper) continue;
        if (repair.repair("Column", col, lower, upper, rounded)) {
            lp.col_lower_[sz(col)] = lower;
            lp.col_upper_[sz(col)] = upper;
        }
    }
    for (int row = 0; row < lp.num_row_; row++) {
        if (lp.row_lower_[sz(row)] <= lp.row_upper_[sz(row)]) continue;
        // Rows are passed by reference and repaired in place. The result can be ignored because an
        // excessive crossing is counted in num_significant, which decides the return value.
        repair.repair("Row", row, lp.row_lower_[sz(row)], lp.row_upper_[sz(row)], false);
    }
    if (repair.num_small > 0)
        hgLogUser(options_.log_options, HgLogType::kInfo, "Model has %d small inconsistent bound(s): rectified\n",
                  repair.num_small);
    if (repair.num_significant > 0)
        hgLogUser(options_.log_options, HgLogType::kInfo,
                  "Model has %d significant inconsistent bound(s): infeasible\n", repair.num_significant);
    return repair.num_significant == 0;
}

// ---- crossover, log file, scheduler ----

HgStatus linh_solver::crossover(const HgSolution& solution) {
    // Crossover moves an LP point to a vertex with a basis. Integrality or a quadratic term would
    // make that the wrong problem, so both are refused before any state is cleared.
    if (model_.lp_.isMip()) {
        hgLogUser(options_.log_options, HgLogType::kError, "Cannot apply crossover to solve MIP");
        return returnFromHg(HgStatus::kError);
    }
    if (model_.hessian_.dim_ != 0) {
        hgLogUser(options_.log_options, HgLogType::kError, "Cannot apply crossover to solve QP");
        return returnFromHg(HgStatus::kError);
    }
    // Has to come before the copying, because it also invalidates solution_, which is about to
    // receive the given point.
    clearSolver();
    solution_.value_valid = solution.value_valid;
    solution_.dual_valid = solution.dual_valid;
    if (&solution != &solution_) {
        solution_.col_value = solution.col_value;
        solution_.col_dual = solution.col_dual;
        solution_.row_value = solution.row_value;
        solution_.row_dual = solution.row_dual;
    }
    const HgStatus call_status =
        callCrossover(options_, model_.lp_, basis_, solution_, model_status_, info_, callback_);
    if (call_status == HgStatus::kError) return HgStatus::kError;
    // Crossover may have moved the point, so the objective and the KKT measures are computed again
    // from solution_ before the common return step reads them.
    info_.objective_function_value = computeObjectiveValue(model_.lp_, solution_);
    getKktFailures(options_, false, model_.lp_, model_.lp_.col_cost_, solution_, info_, true);
    return returnFromOptimizeModel(call_status, false);
}

// Reports kOk whatever happens to the file, so the status says nothing about whether it could be
// opened.
HgStatus linh_solver::openLogFile(const std::string& log_file) {
    hgOpenLogFile(options_.log_options, options_.records, log_file);
    return HgStatus::kOk;
}

// The worker threads are stopped before the handle is disposed of, so that none is left running on
// an executor that is gone. Without an executor there is nothing to do; `blocking` is passed on to
// the stop call.
void linh_solver::resetGlobalScheduler(bool blocking) {
    HgTaskExecutor::ExecutorHandle& handle = HgTaskExecutor::globalExecutorHandle();
    if (handle.executor == nullptr) return;
    HgTaskExecutor::stopWorkerThreads(blocking);
    handle.dispose();
}

}  // namespace linh
