// Completion of a user's partial assignment of a MIP's discrete columns into
// a full starting solution, by a short nested solve with those columns fixed.

#include <cstddef>
#include <vector>

#include "solvers/linh/facade/linh_solver.h"
#include "solvers/linh/lp/HgLpUtils.h"

namespace linh {

// Turns a start that gives only some discrete columns into a full one by solving the run's own
// model, in place, with those columns held at their given values. Bounds and types are saved
// first, the loop narrows the columns it can use, and the nested solve runs under the node limit
// for starts. Bounds, types and that limit are put back before the return, also after a failed
// solve. A start of the wrong length is left untouched.
HgStatus linh_solver::completeSolutionFromDiscreteAssignment() {
    const HgLogOptions& log_options = options_.log_options;
    HgLp& lp = model_.lp_;
    if (solution_.col_value.size() != static_cast<std::size_t>(lp.num_col_)) return HgStatus::kOk;
    // A complete point that is already feasible (integrality included) is
    // kept as it is.
    if (!solution_.hasUndefined()) {
        bool valid = false;
        bool integral = false;
        bool feasible = false;
        assessLpPrimalSolution("", options_, lp, solution_, valid, integral, feasible);
        if (valid && integral && feasible) return HgStatus::kOk;
    }
    const std::vector<double> save_col_lower = lp.col_lower_;
    const std::vector<double> save_col_upper = lp.col_upper_;
    const std::vector<HgVarType> save_integrality = lp.integrality_;
    const bool has_integrality = !lp.integrality_.empty();
    int num_fixed = 0;
    int num_unfixed = 0;
    for (int col = 0; col < lp.num_col_; ++col) {
        const auto j = static_cast<std::size_t>(col);
        const double value = solution_.col_value[j];
        // The entry is overwritten for continuous columns too, so the given value has to be read
        // first; from here on a usable value lives only in the column's bounds.
        solution_.col_value[j] = lp.col_lower_[j];
        if (!has_integrality || lp.integrality_[j] == HgVarType::kContinuous) continue;
        // Infinity marks an open entry: the column keeps its bounds and type, and the nested solve
        // chooses its value.
        if (value == kHgInf) {
            ++num_unfixed;
            continue;
        }
        double col_infeasibility = 0;
        double integer_infeasibility = 0;
        assessColPrimalSolution(options_, value, lp.col_lower_[j], lp.col_upper_[j], lp.integrality_[j],
                                col_infeasibility, integer_infeasibility);
        if (integer_infeasibility > options_.mip_feasibility_tolerance) {
            ++num_unfixed;
            continue;
        }
        ++num_fixed;
        // The value goes in unrounded: at a tolerance of 1e-6, 2.9999999 passes the test above and
        // becomes both bounds. The column turns continuous because its bounds leave nothing to
        // branch on.
        lp.col_lower_[j] = value;
        lp.col_upper_[j] = value;
        lp.integrality_[j] = HgVarType::kContinuous;
    }
    const int num_discrete = num_fixed + num_unfixed;
    bool solve = true;
    if (num_unfixed > 0) {
        // Fewer than a tenth fixed draws the warning: 3 of 40 gives 30 < 40, while 4 of 40 gives
        // 40 < 40 and the info line.
        if (10 * num_fixed < num_discrete)
            hgLogUser(log_options, HgLogType::kWarning,
                      "User-supplied values fix only %d / %d discrete variables, so attempt to complete a feasible "
                      "solution may be expensive\n",
                      num_fixed, num_discrete);
        else
            hgLogUser(log_options, HgLogType::kInfo,
                      "Attempting to find feasible solution by solving MIP for user-supplied values of %d / %d "
                      "discrete variables\n",
                      num_fixed, num_discrete);
    } else if (num_discrete == lp.num_col_) {
        // With each column discrete and fixed, the point was complete and has already failed the
        // check at the top; a solve would have no freedom left to repair it.
        hgLogUser(log_options, HgLogType::kInfo,
                  "User-supplied values of discrete variables cannot yield feasible solution\n");
        solve = false;
    } else {
        lp.integrality_.clear();
        hgLogUser(log_options, HgLogType::kInfo,
                  "Attempting to find feasible solution by solving LP for user-supplied values of discrete "
                  "variables\n");
    }
    solution_.clear();
    HgStatus status = HgStatus::kOk;
    if (solve) {
        const int mip_max_nodes = options_.mip_max_nodes;
        options_.mip_max_nodes = options_.mip_max_start_nodes;
        basis_.clear();
        const HgSubSolverCallTime outer_call_time = sub_solver_call_time_;
        const double outer_mip_time = sub_solver_call_time_.time(HgSubSolverKind::kMip);
        if (!options_.use_warm_start) clearSolver();
        sub_solver_call_time_.initialise();
        status = calledOptimizeModel();
        if (options_.log_dev_level > 0) reportSubSolverCallTime(log_options, sub_solver_call_time_);
        if (lp.isMip()) {
            const double nested_mip_time = sub_solver_call_time_.time(HgSubSolverKind::kMip);
            sub_solver_call_time_ = outer_call_time;
            sub_solver_call_time_.calls(HgSubSolverKind::kSubMip)++;
            sub_solver_call_time_.time(HgSubSolverKind::kSubMip) += nested_mip_time - outer_mip_time;
        }
        options_.mip_max_nodes = mip_max_nodes;
    }
    lp.col_lower_ = save_col_lower;
    lp.col_upper_ = save_col_upper;
    lp.integrality_ = save_integrality;
    // Only an error is passed on, so kOk does not say that a full start was found.
    if (status == HgStatus::kError) {
        hgLogUser(log_options, HgLogType::kError,
                  "linh_solver::optimizeModel() error trying to find feasible solution\n");
        return HgStatus::kError;
    }
    return HgStatus::kOk;
}

}  // namespace linh
