/*
 * Implements the termination record that solver instances share, the construction of a MIP solver
 * and the check of a point against an LP. Each instance writes its own slot of the record and
 * reads the others', so one that stops can be seen by the rest. The constructor starts with open
 * bounds and runs a fitting start point through the same check, which fills the violation fields
 * and the objective.
 */
#include "solvers/linh/mip/HgMipSolver.h"

#include <algorithm>
#include <cmath>

#include "solvers/linh/mip/HgMipSolverData.h"

namespace linh {

// In this state terminate() does nothing and terminationStatus() gives kNotset.
void HgTerminator::clear() {
    numInstances = 0;
    myInstance = -1;
    record = nullptr;
}

// Only the pointer is kept: the record must hold num_instances slots and outlive its use here.
void HgTerminator::initialise(int num_instances, int my_instance, HgTerminationSlot* termination_record) {
    numInstances = num_instances;
    myInstance = my_instance;
    record = termination_record;
}

void HgTerminator::terminate() {
    if (record == nullptr || myInstance < 0) return;
    // Relaxed order is enough for a lone flag; a reader must not infer from it that other data
    // written by this instance is visible.
    record[myInstance].store(HgModelStatus::kInterruptedBySolver, std::memory_order_relaxed);
}

// The lowest-numbered slot that is set wins, whichever instance stopped first in time.
HgModelStatus HgTerminator::terminationStatus() const {
    if (numInstances <= 0 || record == nullptr) return HgModelStatus::kNotset;
    for (int i = 0; i < numInstances; ++i) {
        const HgModelStatus status = record[i].load(std::memory_order_relaxed);
        if (status != HgModelStatus::kNotset) return status;
    }
    return HgModelStatus::kNotset;
}

void HgTerminator::report(const HgLogOptions& log_options) const {
    hgLogUser(log_options, HgLogType::kInfo, "Terminator:        \n");
    for (int i = 0; i < numInstances; ++i)
        hgLogUser(log_options, HgLogType::kInfo, " %20d\n",
                  static_cast<int>(record[i].load(std::memory_order_relaxed)));
}

// Callback, options and model are held by pointer, not copied, so the caller must keep them alive
// as long as the solver.
HgMipSolver::HgMipSolver(HgCallback& user_callback, const HgOptions& solver_options, const HgLp& lp,
                         const HgSolution& start, bool is_submip, int level)
    : callback(&user_callback),
      options(&solver_options),
      model(&lp),
      origModel(&lp),
      modelStatus(HgModelStatus::kNotset),
      solutionObjective(kHgInf),
      boundViolation(0),
      integralityViolation(0),
      rowViolation(0),
      dualBound(-kHgInf),
      primalBound(kHgInf),
      gap(kHgInf),
      nodeCount(0),
      totalLpIterations(0),
      primalDualIntegral(0),
      improvingSolutionFile(nullptr),
      submip(is_submip),
      submipLevel(level),
      maxSubmipLevel(0),
      rootBasis(nullptr),
      pscostInit(nullptr),
      cliqueTableInit(nullptr),
      implicationsInit(nullptr),
      runCallCount(0),
      feasibilityJumpCount(0),
      lsMipCount(0),
      terminationStatus(HgModelStatus::kNotset) {
    timer.report_clocks = options->output_flag && options->log_to_console;
    terminator.clear();
    terminator.initialise(0, -1, nullptr);
    // A start whose length differs from the column count is ignored, which leaves the objective at
    // infinity.
    if (start.value_valid && start.col_value.size() == static_cast<std::size_t>(lp.num_col_)) {
        HgCDouble objective = 0;
        const std::vector<double>* row_values =
            start.row_value.size() == static_cast<std::size_t>(lp.num_row_) ? &start.row_value : nullptr;
        // The result of the check is not used: an infeasible start is kept as well, with its
        // violations recorded beside it.
        solutionFeasible(origModel, start.col_value, row_values, boundViolation, rowViolation, integralityViolation,
                         objective);
        solutionObjective = static_cast<double>(objective);
        solution = start.col_value;
    }
}

// Bound and row violations are recorded in full but only beyond the tolerance: with tolerance 1e-6
// and upper bound 1, a value of 1.0000005 counts as 0 and 1.5 as 0.5. Integrality distances are
// recorded at whatever size and compared at the end. The objective is filled in for infeasible
// points too.
bool HgMipSolver::solutionFeasible(const HgLp* lp, const std::vector<double>& x, const std::vector<double>* rowValues,
                                   double& boundViolation_, double& rowViolation_, double& integralityViolation_,
                                   HgCDouble& objective) const {
    const double tol = options->mip_feasibility_tolerance;
    boundViolation_ = 0;
    rowViolation_ = 0;
    integralityViolation_ = 0;
    objective = lp->offset_;
    const bool has_integrality = !lp->integrality_.empty();
    for (int col = 0; col < lp->num_col_; ++col) {
        const auto j = static_cast<std::size_t>(col);
        const double value = x[j];
        objective += lp->col_cost_[j] * value;
        if (has_integrality && lp->integrality_[j] == HgVarType::kInteger)
            integralityViolation_ = std::max(std::fabs(value - std::round(value)), integralityViolation_);
        const double lower = lp->col_lower_[j];
        const double upper = lp->col_upper_[j];
        if (value < lower - tol)
            boundViolation_ = std::max(lower - value, boundViolation_);
        else if (value > upper + tol)
            boundViolation_ = std::max(value - upper, boundViolation_);
    }
    // Declared outside the branch because rowValues may point to it through the row loop.
    std::vector<double> computed;
    if (rowValues == nullptr) {
        calculateRowValuesQuad(*lp, x, computed);
        rowValues = &computed;
    }
    for (int row = 0; row < lp->num_row_; ++row) {
        const auto i = static_cast<std::size_t>(row);
        const double activity = (*rowValues)[i];
        const double lower = lp->row_lower_[i];
        const double upper = lp->row_upper_[i];
        if (activity < lower - tol)
            rowViolation_ = std::max(lower - activity, rowViolation_);
        else if (activity > upper + tol)
            rowViolation_ = std::max(activity - upper, rowViolation_);
    }
    return tol >= boundViolation_ && tol >= integralityViolation_ && tol >= rowViolation_;
}

HgMipSolver::~HgMipSolver() {
    // The solver closes the file it holds, so no one else may close it.
    if (improvingSolutionFile != nullptr) std::fclose(improvingSolutionFile);
}

}  // namespace linh
