// The data-level feasibility-jump run: the solved model's columns become the
// heuristic's variables, every finite row side one constraint; the run starts
// from the incumbent (or the bounds), is bounded by an effort budget that
// grows with the nonzero count up to a cap (a quarter of it in a sub-MIP) and
// by the MIP limits, and leaves its best point for the driver.
#include <algorithm>
#include <cmath>
#include <limits>

#include "solvers/linh/mip/feasjump/HgFeasibilityJump.h"
#include "solvers/linh/mip/driver/HgMipSolverData.h"
#include "solvers/linh/util/HgIO.h"
#include "solvers/linh/util/HgUtils.h"

namespace external_feasibilityjump {

EffortLimits effortLimits(uint64_t nnz, bool submip) {
    // The effort grows with the nonzeros up to a cap of about a second's
    // work, which only models of more than about 100,000 nonzeros reach. In a
    // sub-MIP a point counts only when it beats the parent's cutoff, which
    // this search does not aim at and rarely reaches: there it gets a quarter
    // of that effort.
    constexpr uint64_t kMaxTotalEffort = 100000000;
    constexpr uint64_t kSubMipEffortDivisor = 4;
    const uint64_t divisor = submip ? kSubMipEffortDivisor : 1;
    return {std::min<uint64_t>(256 * nnz, kMaxTotalEffort / 4) / divisor,
            std::min<uint64_t>(1024 * nnz, kMaxTotalEffort) / divisor};
}

}  // namespace external_feasibilityjump

namespace linh {

namespace fj = external_feasibilityjump;

HgModelStatus HgMipSolverData::feasibilityJump() {
    const HgLp& model = *mipSolver.model;
    const HgOptions& options = *mipSolver.options;
    const auto numCol = static_cast<std::size_t>(model.num_col_);
    const double sense = static_cast<double>(model.sense_);
    const bool hasIntegrality = !model.integrality_.empty();
    constexpr double kInf = std::numeric_limits<double>::infinity();

    std::vector<double> point(numCol, 0.0);
    fj::FeasibilityJumpSolver solver(options.log_options, options.random_seed,
                                     mipSolver.submip ? 0 : options.log_dev_level, 1.0, zeroTolerance,
                                     feasibilityTolerance, zeroTolerance);
    const bool fromIncumbent = incumbent.size() == numCol;
    for (std::size_t j = 0; j < numCol; ++j) {
        double lb = model.col_lower_[j];
        double ub = model.col_upper_[j];
        const bool integral = hasIntegrality && model.integrality_[j] != HgVarType::kContinuous;
        if (integral) {
            lb = std::ceil(lb - feasibilityTolerance);
            ub = std::floor(ub + feasibilityTolerance);
        }
        if (ub == -kInf || lb == kInf || !(lb <= ub)) {
            hgLogUser(options.log_options, HgLogType::kInfo,
                      "HgMipSolverData feasibilityJump has detected infeasible/illegal bounds [%g, %g] for column "
                      "%d: MIP is infeasible\n",
                      lb, ub, static_cast<int>(j));
            return HgModelStatus::kInfeasible;
        }
        solver.addVar(integral ? fj::VarType::kInteger : fj::VarType::kContinuous, lb, ub, model.col_cost_[j] * sense);
        if (!fromIncumbent || !std::isfinite(incumbent[j]))
            point[j] = std::isfinite(lb) ? lb : (std::isfinite(ub) ? ub : 0.0);
        else
            point[j] = std::max(std::min(incumbent[j], ub), lb);
    }

    std::vector<int> start;
    std::vector<int> index;
    std::vector<double> value;
    hgSparseTranspose(model.num_row_, model.num_col_, model.a_matrix_.start_, model.a_matrix_.index_,
                      model.a_matrix_.value_, start, index, value);
    for (std::size_t i = 0; i < static_cast<std::size_t>(model.num_row_); ++i) {
        const int first = start[i];
        const int count = start[i + 1] - first;
        const int* entries = index.data() + first;
        const double* coefficients = value.data() + first;
        if (std::isfinite(model.row_lower_[i]))
            solver.addConstraint(fj::RowType::kGte, model.row_lower_[i], count, entries, coefficients, 0);
        if (std::isfinite(model.row_upper_[i]))
            solver.addConstraint(fj::RowType::kLte, model.row_upper_[i], count, entries, coefficients, 0);
    }

    const auto nnz = static_cast<uint64_t>(start.empty() ? 0 : start.back());
    const fj::EffortLimits limits = fj::effortLimits(nnz, mipSolver.submip);
    bool found = false;
    double objective = 0.0;
    const HgLogOptions logOptions = options.log_options;
    solver.solve(point.data(), [&](fj::FJStatus status) {
        if (status.solution != nullptr) {
            found = true;
            std::copy(status.solution, status.solution + status.num_vars, point.begin());
            objective = status.objective_value * sense + model.offset_;
            // The search model minimises: a maximisation's objective is negated.
            const double userSense = mipSolver.origModel->sense_ == ObjSense::kMaximize ? -1.0 : 1.0;
            hgLogUser(logOptions, HgLogType::kInfo, "Feasibilty Jump : result obj value = %.12g\n",
                      mipSolver.userObjective(userSense * objective));
        }
        const bool go_on =
            !checkLimits() && status.effort_since_improvement <= limits.stall && status.total_effort <= limits.total;
        return go_on ? fj::CallbackControlFlow::kContinue : fj::CallbackControlFlow::kStop;
    });
    if (found) {
        feasibilityJumpSolution = point;
        feasibilityJumpObjective = objective;
    }
    return HgModelStatus::kNotset;
}

}  // namespace linh
