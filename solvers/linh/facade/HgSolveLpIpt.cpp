/*
 * Solves an LP with the interior-point solver and brings its outcome back into the facade's own
 * status, info, solution and basis. The solveLpByIpm wrapper times and counts the call, turns
 * exceptions into an error, and passes an unsettled result on to the simplex function it was
 * given. In between, solveLpIpt translates the options, builds and loads the solver's form of the
 * model, solves it, and sorts the returned pair of IPM and crossover statuses into a model status.
 * The solution comes from the interior point when the solve stopped early, ended infeasible or had
 * no crossover, and otherwise from the basic solution, which also gives a basis. The reporting
 * helpers log what they see and return -1 or true when the solve must be abandoned.
 */
#include "solvers/linh/facade/HgSolveLpIpt.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <initializer_list>
#include <limits>
#include <utility>

#include "solvers/linh/facade/HgSubSolverCallTime.h"
#include "solvers/linh/lp/HgIptConvert.h"
#include "solvers/linh/lp/HgModelStatus.h"
#include "solvers/linh/lp/HgLpUtils.h"
#include "solvers/linh/util/HgIO.h"
#include "solvers/linh/util/HgOptions.h"

namespace linh {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
// A kkt_tolerance equal to this value counts as not set, and the separate tolerance options then
// apply.
constexpr double kDefaultKktTolerance = 1e-7;

// A status outside the list gives an empty string, not null, so the result can be appended to a
// message without a check.
const char* iptStatusName(int status) {
    switch (status) {
        case ipt::IPT_STATUS_not_run: return "IPT_STATUS_not_run";
        case ipt::IPT_STATUS_optimal: return "IPT_STATUS_optimal";
        case ipt::IPT_STATUS_imprecise: return "IPT_STATUS_imprecise";
        case ipt::IPT_STATUS_primal_infeas: return "IPT_STATUS_primal_infeas";
        case ipt::IPT_STATUS_dual_infeas: return "IPT_STATUS_dual_infeas";
        case ipt::IPT_STATUS_user_interrupt: return "IPT_STATUS_user_interrupt";
        case ipt::IPT_STATUS_time_limit: return "IPT_STATUS_time_limit";
        case ipt::IPT_STATUS_iter_limit: return "IPT_STATUS_iter_limit";
        case ipt::IPT_STATUS_no_progress: return "IPT_STATUS_no_progress";
        case ipt::IPT_STATUS_failed: return "IPT_STATUS_failed";
        case ipt::IPT_STATUS_debug: return "IPT_STATUS_debug";
        default: return "";
    }
}

// The first status of `forbidden` that `status` matches is logged; true then.
bool illegalStatus(const HgOptions& options, int status, std::initializer_list<int> forbidden, const char* message) {
    for (int value : forbidden)
        if (status == value)
            return iptStatusError(true, options, "Ipm solver", std::string(message) + iptStatusName(value));
    return false;
}

}  // namespace

// Builds the solver's parameters from the options. The info record is needed only for the
// iteration limit, which is passed on as what is left of it: a limit of 100 with 30 iterations
// already counted gives 70.
ipt::Parameters iptParametersFromOptions(const HgOptions& options, const HgInfo& info) {
    ipt::Parameters p;
    // Level 1 becomes 2 and level 3 becomes 4; other levels, 2 included, leave solver debugging at
    // 0.
    p.debug_level = options.log_dev_level == 1 ? 2 : (options.log_dev_level == 3 ? 4 : 0);
    // The option and the solver number their choices differently, so the value can't be passed
    // straight through: -1 becomes 0, 0 becomes -1 and 3 becomes -2. Only 1 keeps its number, and
    // values not listed are treated like 0.
    switch (options.ipt_dualize_strategy) {
        case -1: p.dualize = 0; break;
        case 0: p.dualize = -1; break;
        case 1: p.dualize = 1; break;
        case 3: p.dualize = -2; break;
        default: p.dualize = -1; break;
    }
    // An exact comparison with the default decides whether one tolerance governs everything. With
    // kkt_tolerance 1e-6 the feasibility tolerance is 1e-6, and the optimality and start-crossover
    // tolerances are a tenth of it, 1e-7. At the default, the stricter of the primal and dual
    // feasibility options is used, and the other two come from their own options.
    const bool own_kkt_tolerance = options.kkt_tolerance != kDefaultKktTolerance;
    p.ipm_feasibility_tolerance =
        own_kkt_tolerance ? options.kkt_tolerance
                          : std::min(options.primal_feasibility_tolerance, options.dual_feasibility_tolerance);
    p.ipm_optimality_tolerance = own_kkt_tolerance ? 0.1 * options.kkt_tolerance : options.ipm_optimality_tolerance;
    // With crossover switched off, or ruled out by centring, there is no crossover to start, so -1
    // is passed in place of a tolerance.
    if (options.run_crossover == "false" || options.run_centring)
        p.start_crossover_tolerance = -1;
    else
        p.start_crossover_tolerance =
            own_kkt_tolerance ? 0.1 * options.kkt_tolerance : options.start_crossover_tolerance;
    p.timeless_log = options.timeless_log;
    p.time_limit = options.time_limit;
    // The analysis level is a set of bits: 18, for example, is 16 + 2 and asks both for this and
    // for the solve data report in solveLpIpt.
    p.report_basis_data = (options.analysis_level & 16) != 0;
    // An invalidated record counts -1 iterations: none were made.
    p.ipm_iteration_limit = options.ipm_iteration_limit - std::max(info.ipm_iteration_count, 0);
    p.run_centring = options.run_centring ? 1 : 0;
    p.max_centring_steps = options.max_centring_steps;
    p.centring_ratio_tolerance = options.centring_ratio_tolerance;
    // The option is a string with three outcomes: "true" gives 1, "false" gives 0, and any other
    // text gives -1.
    p.run_crossover = options.run_crossover == "true" ? 1 : (options.run_crossover == "false" ? 0 : -1);
    // Centring overrides the crossover option, so this must stay after the assignment above. The
    // tests in solveLpByIpm and for the start tolerance follow the same rule.
    if (options.run_centring) p.run_crossover = 0;
    p.linh_logging = true;
    // This points into the caller's options, so they must outlive the returned parameters and a
    // solver that uses them.
    p.log_options = &options.log_options;
    return p;
}

// Runs solveLpIpt and decides whether its result can stand. The incoming return_status is combined
// with that of the call, and an error ends the method at once, without trying simplex. The simplex
// function is called only for an unwelcome status when crossover was not ruled out.
HgStatus solveLpByIpm(HgLpSolverObject& solver_object, HgStatus return_status,
                      const std::function<HgStatus(HgLpSolverObject&)>& simplex) {
    const HgOptions& options = solver_object.options;
    const HgLogOptions& log_options = options.log_options;
    HgSubSolverCallTime& call_time = solver_object.sub_solver_call_time;
    ++call_time.calls(HgSubSolverKind::kIpm);
    // Subtracting the clock now and adding it after the call accumulates the elapsed time: a start
    // at 2.0 and an end at 5.0 add 3.0 to the total. Both halves must run for the total to make
    // sense.
    call_time.time(HgSubSolverKind::kIpm) -= solver_object.timer.read(HgTimer::kRunClock);
    HgStatus call_status;
    // Catching the exception here, rather than letting it leave the method, lets the timing below
    // be completed and the failure be handled like an ordinary kError.
    try {
        call_status = solveLpIpt(solver_object);
    } catch (const std::exception& e) {
        hgLogDev(log_options, HgLogType::kError, "Exception %s in solveLpIpt\n", e.what());
        call_status = HgStatus::kError;
    }
    call_time.time(HgSubSolverKind::kIpm) += solver_object.timer.read(HgTimer::kRunClock);
    return_status = interpretCallStatus(log_options, call_status, return_status, "solveLpIpt");
    if (return_status == HgStatus::kError) return return_status;

    const HgModelStatus status = solver_object.model_status;
    // kUnknown is what solveLpIpt sets for an imprecise result or one without progress.
    // kUnboundedOrInfeasible comes from dual infeasibility and is unwelcome only if the options
    // don't accept that undecided answer.
    const bool unwelcome = status == HgModelStatus::kUnknown ||
                           (status == HgModelStatus::kUnboundedOrInfeasible && !options.allow_unbounded_or_infeasible);
    if (!unwelcome) return return_status;
    // The crossover setting is logged as "false" under centring, because that is what the solver
    // was actually given, whatever the option says.
    hgLogUser(log_options, HgLogType::kWarning,
              "Unwelcome IPM status of %s: basis is %svalid; solution is %svalid; run_crossover is <%s>",
              utilModelStatusToString(status).c_str(), solver_object.basis.valid ? "" : "not ",
              solver_object.solution.value_valid ? "" : "not ",
              options.run_centring ? "false" : options.run_crossover.c_str());
    // Without crossover the interior result is returned as it is, with its unwelcome status and
    // only the warning above.
    if (options.run_crossover == "false" || options.run_centring) return return_status;
    hgLogUser(log_options, HgLogType::kWarning, "IPM solution is imprecise, so clean up with simplex\n");
    // The simplex status replaces return_status: a kWarning from an imprecise interior solve
    // doesn't survive if simplex returns kOk.
    return simplex(solver_object);
}

HgStatus solveLpIpt(HgLpSolverObject& solver_object) {
    return solveLpIpt(solver_object.options, solver_object.timer, solver_object.lp, solver_object.basis,
                      solver_object.solution, solver_object.model_status, solver_object.info, solver_object.callback);
}

// Returns kOk for an optimal LP and also for one found infeasible, since that is a settled answer.
// It returns kWarning when the solver stopped early or was imprecise, with model_status giving the
// reason, and kError when loading, solving or converting fails or the statuses contradict each
// other.
HgStatus solveLpIpt(const HgOptions& options, HgTimer& timer, const HgLp& lp, HgBasis& basis, HgSolution& solution,
                    HgModelStatus& model_status, HgInfo& info, HgCallback& callback) {
    const HgLogOptions& log_options = options.log_options;
    // Results are marked invalid before anything can fail, so an early error return can't leave
    // those of a previous solve looking current. The basis becomes valid again only through the
    // conversion of a basic solution at the end.
    basis.valid = false;
    solution.value_valid = false;
    solution.dual_valid = false;
    resetModelStatusAndHgInfo(model_status, info);
    // The reset marks the counts unknown (-1); this solve counts from 0.
    info.ipm_iteration_count = std::max(info.ipm_iteration_count, 0);
    info.crossover_iteration_count = std::max(info.crossover_iteration_count, 0);

    ipt::LpSolver solver;
    // The time limit is passed to the solver unreduced, so the time already on the run clock is
    // given to it separately, as an offset.
    solver.SetTimerOffset(timer.read(HgTimer::kRunClock));
    solver.SetParameters(iptParametersFromOptions(options, info));
    solver.SetCallback(&callback);

    // The solver indexes with 32-bit ints: the matrix with the slack entries
    // of the ranged rows must stay below 2^31 entries.
    long long solver_entries = lp.a_matrix_.start_.empty() ? 0 : lp.a_matrix_.start_.back();
    // Each ranged row adds one slack entry: 5 nonzeros and 2 ranged rows make 7. The sum is kept
    // in 64 bits so that it can't itself overflow before the test below.
    for (int row = 0; row < lp.num_row_; row++) solver_entries += rowClass(lp, row) == IptRowClass::kRanged;
    // This must come before fillInIptData, which stores the column starts as int. A total of
    // exactly 2^31 - 1 is still accepted.
    if (solver_entries > std::numeric_limits<int>::max()) {
        hgLogUser(log_options, HgLogType::kError,
                  "IPM model has %lld nonzeros: the interior point solver takes at most %d\n", solver_entries,
                  std::numeric_limits<int>::max());
        model_status = HgModelStatus::kSolveError;
        return HgStatus::kError;
    }

    // These describe the model as the solver sees it, so num_col and num_row need not equal the
    // LP's own dimensions. They are kept together with rhs and constraint_type until the end,
    // because translating the solution back needs them.
    int num_col = 0, num_row = 0;
    double offset = 0;
    std::vector<double> obj, col_lb, col_ub, Ax, rhs;
    std::vector<int> Ap, Ai;
    std::vector<char> constraint_type;
    fillInIptData(lp, num_col, num_row, offset, obj, col_lb, col_ub, Ap, Ai, Ax, rhs, constraint_type);
    // The last column start, Ap[num_col], is the number of entries in the matrix.
    hgLogUser(log_options, HgLogType::kInfo, "IPM model has %d rows, %d columns and %d nonzeros\n", num_row, num_col,
              Ap[static_cast<std::size_t>(num_col)]);

    const int load_status = solver.LoadModel(num_col, offset, obj.data(), col_lb.data(), col_ub.data(), num_row,
                                             Ap.data(), Ai.data(), Ax.data(), rhs.data(), constraint_type.data());
    if (load_status != 0) {
        model_status = HgModelStatus::kSolveError;
        return HgStatus::kError;
    }
    const int solve_status = solver.Solve();
    const ipt::Info ipt_info = solver.GetInfo();
    if (options.analysis_level & 2) reportSolveData(log_options, ipt_info);
    // The counts are added before the statuses are examined, so the work of a solve that then ends
    // in an error is still recorded. Basis updates during crossover count as crossover iterations.
    info.ipm_iteration_count += ipt_info.iter;
    info.crossover_iteration_count += ipt_info.updates_crossover;

    // A solved status skips the report altogether. A stopped one is reported but returns 1, so it
    // continues to its own branch below; the remaining statuses return -1 and end here.
    if (solve_status != ipt::IPT_STATUS_solved && reportIptSolveStatus(options, solve_status, ipt_info.errflag) == -1) {
        model_status = HgModelStatus::kSolveError;
        return HgStatus::kError;
    }
    // Only -1 is fatal; warnings go on to be sorted below. If the IPM status is fatal, the
    // crossover status is not reported.
    if (reportIptIpmCrossoverStatus(options, ipt_info.status_ipm, true) == -1 ||
        reportIptIpmCrossoverStatus(options, ipt_info.status_crossover, false) == -1) {
        model_status = HgModelStatus::kSolveError;
        return HgStatus::kError;
    }
    // With the present return values of reportIptSolveStatus only solved and stopped get this far.
    // The check keeps the code below, which assumes one of the two, from running if that changes.
    if (solve_status != ipt::IPT_STATUS_solved && solve_status != ipt::IPT_STATUS_stopped) {
        iptStatusError(true, options, "Ipm solver", "solve_status should be solved or stopped here but value is",
                       solve_status);
        return HgStatus::kError;
    }
    if (solve_status == ipt::IPT_STATUS_stopped) {
        // The interior values are fetched before the statuses are judged, so the caller gets the
        // point reached even when the solve ran out of time or iterations.
        getHgNonVertexSolution(options, lp, num_col, num_row, rhs, constraint_type, solver, model_status, solution);
        if (illegalIptStoppedCrossoverStatus(ipt_info, options)) return HgStatus::kError;
        // This must come before the IPM check. When the time runs out during crossover, the IPM
        // itself may have ended optimal, which illegalIptStoppedIpmStatus would reject as an
        // error.
        if (ipt_info.status_crossover == ipt::IPT_STATUS_time_limit) {
            model_status = HgModelStatus::kTimeLimit;
            return HgStatus::kWarning;
        }
        if (illegalIptStoppedIpmStatus(ipt_info, options)) return HgStatus::kError;
        switch (ipt_info.status_ipm) {
            case ipt::IPT_STATUS_iter_limit: model_status = HgModelStatus::kIterationLimit; break;
            case ipt::IPT_STATUS_time_limit: model_status = HgModelStatus::kTimeLimit; break;
            case ipt::IPT_STATUS_user_interrupt: model_status = HgModelStatus::kInterrupt; break;
            // After the check above, what remains here is no progress or not run. The resulting
            // kUnknown lets solveLpByIpm turn to simplex.
            default:
                reportIpmNoProgress(options, ipt_info);
                model_status = HgModelStatus::kUnknown;
                break;
        }
        return HgStatus::kWarning;
    }

    if (illegalIptSolvedStatus(ipt_info, options)) return HgStatus::kError;
    // Dual infeasibility alone doesn't show that a primal feasible point exists, so the LP may be
    // unbounded or infeasible. No basis is produced in either case.
    if (ipt_info.status_ipm == ipt::IPT_STATUS_primal_infeas || ipt_info.status_ipm == ipt::IPT_STATUS_dual_infeas) {
        model_status = ipt_info.status_ipm == ipt::IPT_STATUS_primal_infeas ? HgModelStatus::kInfeasible
                                                                            : HgModelStatus::kUnboundedOrInfeasible;
        getHgNonVertexSolution(options, lp, num_col, num_row, rhs, constraint_type, solver, model_status, solution);
        return HgStatus::kOk;
    }
    // Of the statuses that illegalIptSolvedStatus lets through, this stops not run and user
    // interrupt; from here on the IPM is optimal or imprecise.
    if (ipt_info.status_ipm != ipt::IPT_STATUS_optimal && ipt_info.status_ipm != ipt::IPT_STATUS_imprecise) {
        iptStatusError(true, options, "Ipm solver", "ipm status should be not run, optimal or imprecise but value is",
                       ipt_info.status_ipm);
        return HgStatus::kError;
    }
    // The comparison relies on the numbering of the status constants: not run, optimal and
    // imprecise must not be greater than imprecise.
    if (ipt_info.status_crossover > ipt::IPT_STATUS_imprecise) {
        iptStatusError(true, options, "Ipm solver",
                       "crossover status should be not run, optimal or imprecise but value is",
                       ipt_info.status_crossover);
        return HgStatus::kError;
    }
    // One imprecise stage is enough: an optimal IPM followed by an imprecise crossover counts as
    // imprecise.
    const bool imprecise =
        ipt_info.status_crossover == ipt::IPT_STATUS_imprecise || ipt_info.status_ipm == ipt::IPT_STATUS_imprecise;
    // Without crossover there is only an interior point, so the basis stays invalid and is
    // recorded so below.
    if (ipt_info.status_crossover == ipt::IPT_STATUS_not_run) {
        getHgNonVertexSolution(options, lp, num_col, num_row, rhs, constraint_type, solver, model_status, solution);
    } else {
        IptSolution ipt_solution;
        const auto ncol = static_cast<std::size_t>(num_col), nrow = static_cast<std::size_t>(num_row);
        ipt_solution.ipt_num_col = num_col;
        ipt_solution.ipt_num_row = num_row;
        // The solver writes through raw pointers, so the vectors need their full size, in the
        // solver's dimensions, before the call.
        ipt_solution.ipt_x.resize(ncol);
        ipt_solution.ipt_slack.resize(nrow);
        ipt_solution.ipt_y.resize(nrow);
        ipt_solution.ipt_z.resize(ncol);
        ipt_solution.ipt_col_status.resize(ncol);
        ipt_solution.ipt_row_status.resize(nrow);
        // The row statuses are passed before the column statuses, the reverse of the order in
        // which they are sized above.
        const int flag = solver.GetBasicSolution(
            ipt_solution.ipt_x.data(), ipt_solution.ipt_slack.data(), ipt_solution.ipt_y.data(),
            ipt_solution.ipt_z.data(), ipt_solution.ipt_row_status.data(), ipt_solution.ipt_col_status.data());
        if (flag != 0) {
            hgLogUser(log_options, HgLogType::kError, "IPM big crossover getting basic solution: flag = %d\n", flag);
            return HgStatus::kError;
        }
        if (iptBasicSolutionToHgBasicSolution(log_options, lp, rhs, constraint_type, ipt_solution, basis, solution) !=
            HgStatus::kOk) {
            hgLogUser(log_options, HgLogType::kError,
                      "Failed to convert IPM basic solution to LINH solver basic solution\n");
            return HgStatus::kError;
        }
    }
    info.basis_validity = basis.valid ? kBasisValidityValid : kBasisValidityInvalid;
    model_status = imprecise ? HgModelStatus::kUnknown : HgModelStatus::kOptimal;
    return imprecise ? HgStatus::kWarning : HgStatus::kOk;
}

// Fetches the interior point in the solver's dimensions and converts it to the LP's. It needs the
// same rhs and constraint_type that fillInIptData produced for this model. The model status
// argument has no effect.
void getHgNonVertexSolution(const HgOptions& options, const HgLp& lp, int num_col, int num_row,
                            const std::vector<double>& rhs, const std::vector<char>& constraint_type,
                            const ipt::LpSolver& solver, HgModelStatus /*status*/, HgSolution& solution) {
    const auto ncol = static_cast<std::size_t>(num_col), nrow = static_cast<std::size_t>(num_row);
    std::vector<double> x(ncol), xl(ncol), xu(ncol), zl(ncol), zu(ncol), slack(nrow), y(nrow);
    // xl and xu are filled because the call delivers them, but the conversion doesn't use them.
    // The bound duals zl and zu are passed on separately.
    solver.GetInteriorSolution(x.data(), xl.data(), xu.data(), slack.data(), y.data(), zl.data(), zu.data());
    iptSolutionToHgSolution(options, lp, rhs, constraint_type, num_col, num_row, x, slack, y, zl, zu, solution);
}

// Returns 0 for solved, 1 for stopped and -1 for everything else, unknown codes included. The
// errflag matters only for an internal error or a missing model, where it picks the detail that is
// logged.
int reportIptSolveStatus(const HgOptions& options, int solve_status, int errflag) {
    const HgLogOptions& log = options.log_options;
    switch (solve_status) {
        case ipt::IPT_STATUS_solved: hgLogUser(log, HgLogType::kInfo, "Ipm: Solved\n"); return 0;
        case ipt::IPT_STATUS_out_of_memory: hgLogUser(log, HgLogType::kError, "Ipm: Out of memory\n"); return -1;
        case ipt::IPT_STATUS_internal_error:
            hgLogUser(log, HgLogType::kError, "Ipm: Internal error %d\n", errflag);
            return -1;
        case ipt::IPT_STATUS_stopped: hgLogUser(log, HgLogType::kWarning, "Ipm: Stopped\n"); return 1;
        case ipt::IPT_STATUS_no_model: {
            const char* text = "Ipm: Invalid input - unrecognised error\n";
            switch (errflag) {
                case ipt::IPT_ERROR_argument_null: text = "Ipm: Invalid input - argument_null\n"; break;
                case ipt::IPT_ERROR_invalid_dimension: text = "Ipm: Invalid input - invalid dimension\n"; break;
                case ipt::IPT_ERROR_invalid_matrix: text = "Ipm: Invalid input - invalid matrix\n"; break;
                case ipt::IPT_ERROR_invalid_vector: text = "Ipm: Invalid input - invalid vector\n"; break;
                case ipt::IPT_ERROR_invalid_basis: text = "Ipm: Invalid input - invalid basis\n"; break;
                default: break;
            }
            hgLogUser(log, HgLogType::kError, "%s", text);
            return -1;
        }
        default: hgLogUser(log, HgLogType::kError, "Ipm: unrecognised solve status = %d\n", solve_status); return -1;
    }
}

// Serves both stages, with ipm choosing which one is named. It returns 0 or 1 when the caller may
// go on and -1 for failed, debug or unrecognised statuses.
int reportIptIpmCrossoverStatus(const HgOptions& options, int status, bool ipm) {
    const HgLogOptions& log = options.log_options;
    // "IPM" is padded to the nine characters of "Crossover" so that the log lines align.
    const char* name = ipm ? "IPM      " : "Crossover";
    switch (status) {
        case ipt::IPT_STATUS_not_run:
            // An IPM that didn't run always earns a warning. For crossover it does so only if the
            // option is "true"; otherwise its absence passes silently.
            if (ipm || options.run_crossover == "true") {
                hgLogUser(log, HgLogType::kWarning, "Ipm solver: %s not run\n", name);
                return 1;
            }
            return 0;
        case ipt::IPT_STATUS_optimal: hgLogUser(log, HgLogType::kInfo, "Ipm: %s optimal\n", name); return 0;
        case ipt::IPT_STATUS_imprecise: hgLogUser(log, HgLogType::kWarning, "Ipm: %s imprecise\n", name); return 1;
        case ipt::IPT_STATUS_primal_infeas:
            hgLogUser(log, HgLogType::kWarning, "Ipm: %s primal infeasible\n", name);
            return 1;
        case ipt::IPT_STATUS_dual_infeas:
            hgLogUser(log, HgLogType::kWarning, "Ipm: %s dual infeasible\n", name);
            return 1;
        case ipt::IPT_STATUS_user_interrupt:
            hgLogUser(log, HgLogType::kWarning, "Ipm: %s user interrupt\n", name);
            return 0;
        case ipt::IPT_STATUS_time_limit:
            hgLogUser(log, HgLogType::kWarning, "Ipm: %s reached time limit\n", name);
            return 1;
        case ipt::IPT_STATUS_iter_limit:
            hgLogUser(log, HgLogType::kWarning, "Ipm: %s reached iteration limit\n", name);
            return 1;
        case ipt::IPT_STATUS_no_progress: hgLogUser(log, HgLogType::kWarning, "Ipm: %s no progress\n", name); return 1;
        case ipt::IPT_STATUS_failed: hgLogUser(log, HgLogType::kError, "Ipm: %s failed\n", name); return -1;
        case ipt::IPT_STATUS_debug: hgLogUser(log, HgLogType::kError, "Ipm: %s debug\n", name); return -1;
        default: hgLogUser(log, HgLogType::kError, "Ipm: %s unrecognised status\n", name); return -1;
    }
}

void reportIpmNoProgress(const HgOptions& options, const ipt::Info& info) {
    const HgLogOptions& log = options.log_options;
    hgLogUser(log, HgLogType::kWarning, "No progress: primal objective value       = %11.4g\n", info.pobjval);
    hgLogUser(log, HgLogType::kWarning, "No progress: max absolute primal residual = %11.4g\n", info.abs_presidual);
    hgLogUser(log, HgLogType::kWarning, "No progress: max absolute   dual residual = %11.4g\n", info.abs_dresidual);
}

// Returns is_error unchanged after logging, so it can be used directly as a condition or return
// value. A negative value is left out of the message, so only codes from 0 up can be shown.
bool iptStatusError(bool is_error, const HgOptions& options, const std::string& solver, const std::string& message,
                    int value) {
    if (!is_error) return false;
    if (value >= 0)
        hgLogUser(options.log_options, HgLogType::kError, "%s: %s %d\n", solver.c_str(), message.c_str(), value);
    else
        hgLogUser(options.log_options, HgLogType::kError, "%s: %s\n", solver.c_str(), message.c_str());
    return true;
}

// A solved run may have found the LP infeasible in the IPM, but crossover may not report that. The
// IPM is checked first, and only the first mismatch is logged.
bool illegalIptSolvedStatus(const ipt::Info& info, const HgOptions& options) {
    using namespace ipt;
    return illegalStatus(options, info.status_ipm,
                         {IPT_STATUS_time_limit, IPT_STATUS_iter_limit, IPT_STATUS_no_progress, IPT_STATUS_failed,
                          IPT_STATUS_debug},
                         "solved  status_ipm should not be ") ||
           illegalStatus(options, info.status_crossover,
                         {IPT_STATUS_primal_infeas, IPT_STATUS_dual_infeas, IPT_STATUS_time_limit,
                          IPT_STATUS_iter_limit, IPT_STATUS_no_progress, IPT_STATUS_failed, IPT_STATUS_debug},
                         "solved  status_crossover should not be ");
}

// A stopped run must not have an IPM status that means it finished or failed. That holds only once
// solveLpIpt has dealt with a time limit in crossover.
bool illegalIptStoppedIpmStatus(const ipt::Info& info, const HgOptions& options) {
    using namespace ipt;
    return illegalStatus(options, info.status_ipm,
                         {IPT_STATUS_optimal, IPT_STATUS_imprecise, IPT_STATUS_primal_infeas, IPT_STATUS_dual_infeas,
                          IPT_STATUS_failed, IPT_STATUS_debug},
                         "stopped status_ipm should not be ");
}

// In a stopped run crossover may be not run, interrupted by the user or out of time; the other
// listed outcomes contradict the stop.
bool illegalIptStoppedCrossoverStatus(const ipt::Info& info, const HgOptions& options) {
    using namespace ipt;
    return illegalStatus(options, info.status_crossover,
                         {IPT_STATUS_optimal, IPT_STATUS_imprecise, IPT_STATUS_primal_infeas, IPT_STATUS_dual_infeas,
                          IPT_STATUS_iter_limit, IPT_STATUS_no_progress, IPT_STATUS_failed, IPT_STATUS_debug},
                         "stopped status_crossover should not be ");
}

// Writes the solver's record to the developer log. The three lambdas fix the format by kind: d for
// integers, g for four significant digits and f for two decimals.
void reportSolveData(const HgLogOptions& log_options, const ipt::Info& info) {
    auto d = [&](const char* label, int value) { hgLogDev(log_options, HgLogType::kInfo, "%s%d\n", label, value); };
    auto g = [&](const char* label, double value) {
        hgLogDev(log_options, HgLogType::kInfo, "%s%11.4g\n", label, value);
    };
    auto f = [&](const char* label, double value) {
        hgLogDev(log_options, HgLogType::kInfo, "%s%8.2f\n", label, value);
    };
    hgLogDev(log_options, HgLogType::kInfo, "IPM Solve data\n");
    hgLogDev(log_options, HgLogType::kInfo, "    IPM-A     status = %4d\n", info.status);
    hgLogDev(log_options, HgLogType::kInfo, "    IPM       status = %4d\n", info.status_ipm);
    hgLogDev(log_options, HgLogType::kInfo, "    Crossover status = %4d\n", info.status_crossover);
    hgLogDev(log_options, HgLogType::kInfo, "    IPM errflag      = %4d\n", info.errflag);
    hgLogDev(log_options, HgLogType::kInfo, "    LP variables   = %8d\n", info.num_var);
    hgLogDev(log_options, HgLogType::kInfo, "    LP constraints = %8d\n", info.num_constr);
    hgLogDev(log_options, HgLogType::kInfo, "    LP entries     = %8d\n", info.num_entries);
    hgLogDev(log_options, HgLogType::kInfo, "    Solver columns = %8d\n", info.num_cols_solver);
    hgLogDev(log_options, HgLogType::kInfo, "    Solver rows    = %8d\n", info.num_rows_solver);
    hgLogDev(log_options, HgLogType::kInfo, "    Solver entries = %8d\n", info.num_entries_solver);
    d("    Dualized = ", info.dualized);
    d("    Number of dense columns detected = ", info.dense_cols);
    d("    Dependent rows    = ", info.dependent_rows);
    d("    Dependent cols    = ", info.dependent_cols);
    d("    Inconsistent rows = ", info.rows_inconsistent);
    d("    Inconsistent cols = ", info.cols_inconsistent);
    d("    Primal dropped    = ", info.primal_dropped);
    d("    Dual   dropped    = ", info.dual_dropped);
    g("    |Absolute primal residual| = ", info.abs_presidual);
    g("    |Absolute   dual residual| = ", info.abs_dresidual);
    g("    |Relative primal residual| = ", info.rel_presidual);
    g("    |Relative   dual residual| = ", info.rel_dresidual);
    g("    Primal objective value     = ", info.pobjval);
    g("    Dual   objective value     = ", info.dobjval);
    g("    Relative objective gap     = ", info.rel_objgap);
    g("    Complementarity            = ", info.complementarity);
    g("    |x| = ", info.normx);
    g("    |y| = ", info.normy);
    g("    |z| = ", info.normz);
    g("    Objective value       = ", info.objval);
    g("    Primal infeasibility = ", info.primal_infeas);
    g("    Dual infeasibility   = ", info.dual_infeas);
    d("    IPM iter   = ", info.iter);
    d("    KKT iter 1 = ", info.kktiter1);
    d("    KKT iter 2 = ", info.kktiter2);
    d("    Basis repairs = ", info.basis_repairs);
    d("    Updates start     = ", info.updates_start);
    d("    Updates ipm       = ", info.updates_ipm);
    d("    Updates crossover = ", info.updates_crossover);
    f("    Time total          = ", info.time_total);
    f("    Time IPM 1          = ", info.time_ipm1);
    f("    Time IPM 2          = ", info.time_ipm2);
    f("    Time starting basis = ", info.time_starting_basis);
    f("    Time crossover      = ", info.time_crossover);
    f("    Sum                 = ", info.time_ipm1 + info.time_ipm2 + info.time_starting_basis);
    f("    Time kkt_factorize  = ", info.time_kkt_factorize);
    f("    Time kkt_solve      = ", info.time_kkt_solve);
    // The sums are computed here from parts printed nearby, so they can be compared with the
    // totals the solver measured itself.
    f("    Sum                 = ", info.time_kkt_factorize + info.time_kkt_solve);
    f("    Time maxvol         = ", info.time_maxvol);
    f("    Time cr1            = ", info.time_cr1);
    f("    Time cr2            = ", info.time_cr2);
    f("    Sum                 = ", info.time_maxvol + info.time_cr1 + info.time_cr2);
    f("    Time cr1_AAt        = ", info.time_cr1_AAt);
    f("    Time cr1_pre        = ", info.time_cr1_pre);
    f("    Sum  cr1            = ", info.time_cr1_AAt + info.time_cr1_pre);
    f("    Time cr2_NNt        = ", info.time_cr2_NNt);
    f("    Time cr2_B          = ", info.time_cr2_B);
    f("    Time cr2_Bt         = ", info.time_cr2_Bt);
    f("    Sum  cr2            = ", info.time_cr2_NNt + info.time_cr2_B + info.time_cr2_Bt);
    // FTRAN and BTRAN are the solves with the basis matrix and with its transpose.
    g("    Proportion of sparse FTRAN = ", info.ftran_sparse);
    g("    Proportion of sparse BTRAN = ", info.btran_sparse);
    f("    Time FTRAN       = ", info.time_ftran);
    f("    Time BTRAN       = ", info.time_btran);
    f("    Time LU INVERT   = ", info.time_lu_invert);
    f("    Time LU UPDATE   = ", info.time_lu_update);
    g("    Mean fill-in     = ", info.mean_fill);
    g("    Max fill-in      = ", info.max_fill);
    g("    Time symb INVERT = ", info.time_symb_invert);
    d("    Maxvol updates       = ", info.maxvol_updates);
    d("    Maxvol skipped       = ", info.maxvol_skipped);
    d("    Maxvol passes        = ", info.maxvol_passes);
    d("    Tableau num nonzeros = ", info.tbl_nnz);
    g("    Tbl max?             = ", info.tbl_max);
    g("    Frobnorm squared     = ", info.frobnorm_squared);
    g("    Lambda max           = ", info.lambdamax);
    g("    Volume increase      = ", info.volume_increase);
}

}  // namespace linh
