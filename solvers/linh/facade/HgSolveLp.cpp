/*
 * Solves one LP with the method the options ask for and leaves model status, info, solution and
 * basis in the solver object. solveLp clears the old status first, sends an LP without rows or
 * without nonzeros to a direct column by column solution, and gives the others to the interior
 * point, first-order or simplex path. The interior point path receives runSimplex as a callback,
 * so its simplex calls pass the same checks as the plain simplex path. An error ends the call at
 * once; otherwise a debug check of the solution comes last.
 */
#include "solvers/linh/facade/HgSolveLp.h"

#include <cmath>
#include <exception>

#include "solvers/linh/facade/HgSolveLpIpt.h"
#include "solvers/linh/facade/HgSolveLpSimplex.h"
#include "solvers/linh/facade/HgSubSolverCallTime.h"
#include "solvers/linh/lp/HgBasisRepair.h"
#include "solvers/linh/lp/HgLpUtils.h"
#include "solvers/linh/lp/HgSolutionDebug.h"
#include "solvers/linh/pdlp/DuZeroWrapper.h"
#include "solvers/linh/pdlp/FolpWrapper.h"
#include "solvers/linh/simplex/HgSimplex.h"
#include "solvers/linh/util/HgIO.h"
#include "solvers/linh/util/HgOptionAccess.h"
#include "solvers/linh/util/HgOptions.h"

namespace linh {

namespace {

bool isError(HgStatus status) { return status == HgStatus::kError; }

// The simplex call shared by the simplex path and the clean-up: a warning
// collected before it is dropped.
HgStatus runSimplex(HgLpSolverObject& solver_object) {
    const HgLogOptions& log_options = solver_object.options.log_options;
    HgStatus return_status = HgStatus::kOk;
    return_status = interpretCallStatus(log_options, solveLpSimplex(solver_object), return_status, "solveLpSimplex");
    if (isError(return_status)) return return_status;
    // A call that did not fail can still leave vectors that do not fit the LP's dimensions; that
    // is turned into an error here.
    if (!isSolutionRightSize(solver_object.lp, solver_object.solution)) {
        hgLogUser(log_options, HgLogType::kError, "Inconsistent solution returned from solver\n");
        return HgStatus::kError;
    }
    return return_status;
}

// A first-order solve, counted and timed as "PDLP"; an exception from the
// solver ends it as an error.
HgStatus solveLpByFirstOrder(HgLpSolverObject& solver_object, HgStatus return_status) {
    const HgLogOptions& log_options = solver_object.options.log_options;
    // Selects both the wrapper and the name in the log. Any solver string other than kPdlpString
    // goes to solveLpDuZero, so the caller must have checked the option.
    const bool folp = solver_object.options.solver == kPdlpString;
    HgSubSolverCallTime& call_time = solver_object.sub_solver_call_time;
    ++call_time.calls(HgSubSolverKind::kPdlp);
    // The clock is subtracted before the solve and added after it, which leaves the elapsed time:
    // 2.0 before and 5.0 after add 3.0. A caught exception still reaches the second reading.
    call_time.time(HgSubSolverKind::kPdlp) -= solver_object.timer.read(HgTimer::kRunClock);
    HgStatus call_status;
    try {
        call_status = folp ? solveLpFolp(solver_object) : solveLpDuZero(solver_object);
    } catch (const std::exception& e) {
        hgLogDev(log_options, HgLogType::kError, "Exception %s in %s\n", e.what(),
                 folp ? "solveLpFolp" : "solveLpDuZero");
        call_status = HgStatus::kError;
    }
    call_time.time(HgSubSolverKind::kPdlp) += solver_object.timer.read(HgTimer::kRunClock);
    return interpretCallStatus(log_options, call_status, return_status, "solveLp-Pdlp");
}

}  // namespace

HgStatus solveLp(HgLpSolverObject& solver_object, const std::string message) {
    HgOptions& options = solver_object.options;
    const HgLogOptions& log_options = options.log_options;
    HgStatus return_status = HgStatus::kOk;
    resetModelStatusAndHgInfo(solver_object);
    hgLogDev(log_options, HgLogType::kDetailed, "%s", message.c_str());

    if (options.debug_level > 0) {
        return_status =
            interpretCallStatus(log_options, assessLp(solver_object.lp, options), return_status, "assessLp");
        if (isError(return_status)) return return_status;
    }
    // A centring run takes the interior point path even when the solver option names another
    // method.
    const bool use_ipm = useIpm(options.solver) || options.run_centring;
    const HgLp& lp = solver_object.lp;
    // Tested before the solver choice, so an LP without matrix entries never reaches an iterative
    // solver, whatever the options say.
    if (lp.num_row_ == 0 || lp.a_matrix_.numNz() == 0) {
        return_status = interpretCallStatus(log_options, solveUnconstrainedLp(solver_object), return_status,
                                            "solveUnconstrainedLp");
        if (isError(return_status)) return return_status;
    } else if (use_ipm) {
        return_status = solveLpByIpm(solver_object, return_status, runSimplex);
        if (isError(return_status)) return return_status;
    } else if (options.solver == kPdlpString || options.solver == kDuZeroString) {
        return_status = solveLpByFirstOrder(solver_object, return_status);
        if (isError(return_status)) return return_status;
    } else {
        return_status = runSimplex(solver_object);
        if (isError(return_status)) return return_status;
    }
    // A logical error found by the debug check overrides the status of a solve that had succeeded.
    if (debugHgLpSolution(message, solver_object) == HgDebugStatus::kLogicalError) return HgStatus::kError;
    return return_status;
}

HgStatus solveUnconstrainedLp(HgLpSolverObject& solver_object) {
    return solveUnconstrainedLp(solver_object.options, solver_object.lp, solver_object.model_status, solver_object.info,
                                solver_object.solution, solver_object.basis);
}

// Without matrix entries the columns are independent, so each goes to the bound its cost prefers
// and the rows have activity 0. The infeasibilities collected on the way decide the model status,
// and info, solution and basis are filled even when the LP is infeasible or unbounded.
HgStatus solveUnconstrainedLp(const HgOptions& options, const HgLp& lp, HgModelStatus& model_status, HgInfo& info,
                              HgSolution& solution, HgBasis& basis) {
    resetModelStatusAndHgInfo(model_status, info);
    // Refuses an LP with real constraints; model status and info have already been reset by then,
    // while solution and basis are untouched.
    if (lp.num_row_ > 0 && lp.a_matrix_.numNz() > 0) return HgStatus::kError;
    hgLogUser(options.log_options, HgLogType::kInfo, "Solving an unconstrained LP with %d columns\n", lp.num_col_);

    const double p = options.primal_feasibility_tolerance;
    const double d = options.dual_feasibility_tolerance;
    const double sense = static_cast<double>(static_cast<int>(lp.sense_));
    const std::size_t num_col = static_cast<std::size_t>(lp.num_col_);
    solution.col_value.assign(num_col, 0.0);
    solution.col_dual.assign(num_col, 0.0);
    basis.col_status.assign(num_col, HgBasisStatus::kLower);
    solution.row_value.clear();
    solution.row_dual.clear();
    basis.row_status.clear();

    info.num_primal_infeasibilities = 0;
    info.max_primal_infeasibility = 0;
    info.sum_primal_infeasibilities = 0;
    info.num_dual_infeasibilities = 0;
    info.max_dual_infeasibility = 0;
    info.sum_dual_infeasibilities = 0;
    // Only a violation above the tolerance is counted, but sum and maximum take in smaller ones
    // too: with tolerance 1e-7 a residual of 1e-8 adds to the sum and leaves the count at 0. The
    // dual version below does the same.
    auto primal_infeasibility = [&](double r) {
        if (r > p) ++info.num_primal_infeasibilities;
        info.sum_primal_infeasibilities += r;
        info.max_primal_infeasibility = std::max(info.max_primal_infeasibility, r);
    };
    auto dual_infeasibility = [&](double t) {
        if (t > d) ++info.num_dual_infeasibilities;
        info.sum_dual_infeasibilities += t;
        info.max_dual_infeasibility = std::max(info.max_dual_infeasibility, t);
    };

    for (int i = 0; i < lp.num_row_; ++i) {
        const double lower = lp.row_lower_[static_cast<std::size_t>(i)];
        const double upper = lp.row_upper_[static_cast<std::size_t>(i)];
        double r = 0;
        // The activity is 0, so a lower bound of 2 is missed by 2 and an upper bound of -3 by 3.
        if (lower > p)
            r = lower;
        else if (upper < -p)
            r = -upper;
        solution.row_value.push_back(0);
        solution.row_dual.push_back(0);
        // Every row is basic and every column nonbasic, which gives the basis one basic variable
        // per row.
        basis.row_status.push_back(HgBasisStatus::kBasic);
        primal_infeasibility(r);
    }

    double objective = lp.offset_;
    for (std::size_t j = 0; j < num_col; ++j) {
        const double cost = lp.col_cost_[j];
        const double o = sense * cost;
        const double l = lp.col_lower_[j];
        const double u = lp.col_upper_[j];
        const bool l_inf = l >= kHgInf;
        const bool u_minus_inf = u <= -kHgInf;
        const bool l_minus_inf = l <= -kHgInf;
        const bool u_inf = u >= kHgInf;
        double v = 0;
        double r = 0;
        double t = 0;
        HgBasisStatus status = HgBasisStatus::kLower;
        if (l > u) {
            // Crossed bounds are infeasible by l - u at whichever bound is finite, the lower one
            // first: bounds 5 and 3 give value 5 and residual 2. With neither bound usable the
            // value is 0 and the residual infinite.
            if (!l_inf) {
                v = l, status = HgBasisStatus::kLower, r = l - u, t = std::max(0.0, -o);
            } else if (u_minus_inf) {
                v = 0, status = HgBasisStatus::kZero, r = kHgInf, t = std::fabs(o);
            } else {
                v = u, status = HgBasisStatus::kUpper, r = l - u, t = std::max(0.0, o);
            }
        } else if (l_minus_inf && u_inf) {
            // A free column has an optimum only at zero cost, so the whole cost counts as dual
            // infeasibility.
            v = 0, status = HgBasisStatus::kZero, t = std::fabs(o);
        } else if (o >= d) {
            // A positive cost wants the lower bound. If that is infinite the column stays at its
            // upper bound and the cost becomes the dual infeasibility: cost 3 with upper bound 8
            // gives value 8 and t = 3. A cost equal to the tolerance is not counted, as the count
            // needs more than d.
            if (l_minus_inf)
                v = u, status = HgBasisStatus::kUpper, t = o;
            else
                v = l, status = HgBasisStatus::kLower;
        } else if (o <= -d) {
            // The mirror case: a negative cost wants the upper bound, and without one it is dual
            // infeasible at the lower bound.
            if (u_inf)
                v = l, status = HgBasisStatus::kLower, t = -o;
            else
                v = u, status = HgBasisStatus::kUpper;
        } else if (l_minus_inf) {
            // The cost is within the tolerance, so any finite bound will do. The upper one is
            // finite here because free columns were handled above.
            v = u, status = HgBasisStatus::kUpper, t = std::fabs(o);
        } else {
            v = l, status = HgBasisStatus::kLower, t = std::fabs(o);
        }
        solution.col_value[j] = v;
        // The sense is applied a second time to bring the dual back from minimisation form to the
        // sense of the LP.
        solution.col_dual[j] = o * sense;
        basis.col_status[j] = status;
        primal_infeasibility(r);
        dual_infeasibility(t);
        objective += v * cost;
    }
    info.objective_function_value = objective;
    solution.value_valid = true;
    solution.dual_valid = true;
    basis.valid = true;
    basis.useful = true;
    info.basis_validity = kBasisValidityValid;
    setSolutionStatus(info);
    // Infeasibility is tested first: with a violated bound or row, a column that could improve
    // without limit does not make the LP unbounded.
    if (info.num_primal_infeasibilities > 0)
        model_status = HgModelStatus::kInfeasible;
    else if (info.num_dual_infeasibilities > 0)
        model_status = HgModelStatus::kUnbounded;
    else
        model_status = HgModelStatus::kOptimal;
    return HgStatus::kOk;
}

}  // namespace linh
