/*
 * Recomputes the measures of a solution, compares them with the reported ones, grades the
 * differences and logs the outcome. The central check tests the sizes, fills local records with
 * KKT failures and primal-dual errors, compares them with the reported info if asked, and ends
 * with a report and a graded analysis of the errors. Partial verdicts are merged through
 * debugWorseStatus. The checks of basis and vector sizes at the end stand alone and can be called
 * in any order. The checks that read debug_level as a switch return kNotChecked when it is zero or
 * lower.
 */
#include "solvers/linh/lp/HgSolutionDebug.h"

#include <algorithm>
#include <cmath>

#include "core/base/ssb.h"
#include "solvers/linh/lp/HgLpSolverObject.h"
#include "solvers/linh/lp/HgLpUtils.h"
#include "solvers/linh/util/HgUtils.h"

namespace linh {

namespace {
// Relative differences and residuals above these are excessive; above the small ones, large.
constexpr double kExcessiveRelativeDifference = 1e-6;
constexpr double kLargeRelativeDifference = 1e-12;
constexpr double kExcessiveResidual = 1e-6;
constexpr double kLargeResidual = 1e-12;

// One verdict in the three forms a caller needs: the word for the log line, the level to log it at
// and the status to return.
struct Grade {
    const char* word;
    HgLogType log_type;
    HgDebugStatus status;
};

// Both limits are exclusive. With limits of 1e-6 and 1e-12, a value of 3e-6 is Excessive, 3e-9 is
// Large, and exactly 1e-12 still gets ok_word. The excessive test has to come first, because such
// a value would pass the large test too.
Grade gradeDifference(double value, double excessive, double large, const char* ok_word) {
    if (value > excessive) return {"Excessive", HgLogType::kError, HgDebugStatus::kError};
    if (value > large) return {"Large", HgLogType::kDetailed, HgDebugStatus::kWarning};
    return {ok_word, HgLogType::kVerbose, HgDebugStatus::kOk};
}

// A count has no tolerance: a single occurrence is already a logical error. Callers sort out
// negative counts before they come here.
Grade gradeCount(int count) {
    if (count > 0) return {"Error", HgLogType::kError, HgDebugStatus::kLogicalError};
    return {"", HgLogType::kVerbose, HgDebugStatus::kOk};
}
}  // namespace

// Returns at the first stage that fails: sizes, comparison with info, then the optimality claim.
// Only a solution that passes these is reported and has its primal-dual errors graded.
HgDebugStatus debugHgSolution(const std::string& message, const HgOptions& options, const HgLp& lp,
                              const HgSolution& solution, const HgBasis& basis, HgModelStatus model_status,
                              const HgInfo& info, bool check_model_status_and_info) {
    if (options.debug_level <= 0) return HgDebugStatus::kNotChecked;
    // Only vectors that are too short are refused; longer ones pass. The test comes before the
    // objective and the KKT measures, which are computed from these values. The dual vectors are
    // not measured here.
    if (static_cast<int>(solution.col_value.size()) < lp.num_col_ ||
        static_cast<int>(solution.row_value.size()) < lp.num_row_) {
        hgLogLine(inner_log_w, zb::ssb("Solution cols (%zd) < LP cols (%d) or solution rows (%zd) < LP rows (%d); "
                                       "valid = %d",
                                       solution.col_value.size(), lp.num_col_, solution.row_value.size(), lp.num_row_,
                                       solution.value_valid ? 1 : 0)
                                   .c_str());
        return HgDebugStatus::kError;
    }
    // The recomputed measures go into a local record, so that the reported info stays intact for
    // the comparison.
    HgInfo check_info;
    // The objective is needed for the comparison only, as the report below does not print it.
    // Without valid primal values it is taken as 0.
    if (check_model_status_and_info)
        check_info.objective_function_value = solution.value_valid ? lp.objectiveValue(solution.col_value) : 0;
    // The gradient of a linear objective is its cost vector, whatever the point.
    const std::vector<double>& gradient = lp.col_cost_;
    getKktFailures(options, false, lp, gradient, solution, check_info, true);
    HgPrimalDualErrors errors;
    getPrimalDualBasisErrors(options, lp, solution, basis, errors);
    getPrimalDualGlpsolErrors(options, lp, gradient, solution, errors);
    if (check_model_status_and_info) {
        const HgDebugStatus compare = debugCompareHgInfo(options, info, check_info);
        // Any difference ends the check here, even one graded as a warning. A relative difference
        // of 1e-9 in the objective, for example, returns kWarning, and neither the report nor the
        // error analysis is reached.
        if (compare != HgDebugStatus::kOk) return compare;
        // Only an Optimal status is held against the counts, since other statuses make no claim
        // that the point is feasible on both sides.
        if (model_status == HgModelStatus::kOptimal) {
            const std::string optimal = utilModelStatusToString(HgModelStatus::kOptimal);
            // The flag delays the return, so that primal and dual contradictions are both logged.
            bool failed = false;
            if (check_info.num_primal_infeasibilities > 0) {
                hgLogDev(options.log_options, HgLogType::kError,
                         "debugHgLpSolution: %d primal infeasibilities but model status is %s\n",
                         check_info.num_primal_infeasibilities, optimal.c_str());
                failed = true;
            }
            if (check_info.num_dual_infeasibilities > 0) {
                hgLogDev(options.log_options, HgLogType::kError,
                         "debugHgLpSolution: %d dual infeasibilities but model status is %s\n",
                         check_info.num_dual_infeasibilities, optimal.c_str());
                failed = true;
            }
            if (failed) return HgDebugStatus::kLogicalError;
        }
    } else {
        // Optimal needs both counts to be exactly zero. With 0 primal and 2 dual infeasibilities
        // the status becomes kNotset, and so it does with a negative count.
        model_status = check_info.num_primal_infeasibilities == 0 && check_info.num_dual_infeasibilities == 0
                           ? HgModelStatus::kOptimal
                           : HgModelStatus::kNotset;
    }
    // From here on the verdict depends on the errors alone: the comparison either gave kOk or was
    // not asked for.
    debugReportHgSolution(message, options.log_options, check_info, model_status);
    return debugAnalysePrimalDualErrors(options, errors);
}

// Takes all inputs from the solver object and always compares with its reported status and info.
HgDebugStatus debugHgLpSolution(const std::string& message, const HgLpSolverObject& solver_object) {
    return debugHgSolution(message, solver_object.options, solver_object.lp, solver_object.solution,
                           solver_object.basis, solver_object.model_status, solver_object.info, true);
}

// The objective, status and infeasibility groups all run, even after a difference, so that the log
// shows every one of them. The central check passes the reported info first and the recomputed one
// second.
HgDebugStatus debugCompareHgInfo(const HgOptions& options, const HgInfo& info0, const HgInfo& info1) {
    HgDebugStatus status = debugCompareHgInfoObjective(options, info0, info1);
    status = debugWorseStatus(status, debugCompareHgInfoStatus(options, info0, info1));
    return debugWorseStatus(status, debugCompareHgInfoInfeasibility(options, info0, info1));
}

HgDebugStatus debugCompareHgInfoObjective(const HgOptions& options, const HgInfo& info0, const HgInfo& info1) {
    return debugCompareHgInfoDouble("objective_function_value", options, info0.objective_function_value,
                                    info1.objective_function_value);
}

// Solution statuses are compared as integers, so any mismatch is a logical error and never just a
// warning.
HgDebugStatus debugCompareHgInfoStatus(const HgOptions& options, const HgInfo& info0, const HgInfo& info1) {
    HgDebugStatus status =
        debugCompareHgInfoInteger("primal_status", options, info0.primal_solution_status, info1.primal_solution_status);
    return debugWorseStatus(status, debugCompareHgInfoInteger("dual_status", options, info0.dual_solution_status,
                                                              info1.dual_solution_status));
}

// Counts must agree exactly, while sums and maxima are graded by relative difference. The order of
// the calls sets the order of the log lines.
HgDebugStatus debugCompareHgInfoInfeasibility(const HgOptions& options, const HgInfo& info0, const HgInfo& info1) {
    HgDebugStatus status = debugCompareHgInfoInteger(
        "num_primal_infeasibility", options, info0.num_primal_infeasibilities, info1.num_primal_infeasibilities);
    status = debugWorseStatus(
        status, debugCompareHgInfoDouble("sum_primal_infeasibility", options, info0.sum_primal_infeasibilities,
                                         info1.sum_primal_infeasibilities));
    status = debugWorseStatus(
        status, debugCompareHgInfoDouble("max_primal_infeasibility", options, info0.max_primal_infeasibility,
                                         info1.max_primal_infeasibility));
    status = debugWorseStatus(
        status, debugCompareHgInfoInteger("num_dual_infeasibility", options, info0.num_dual_infeasibilities,
                                          info1.num_dual_infeasibilities));
    status = debugWorseStatus(
        status, debugCompareHgInfoDouble("sum_dual_infeasibility", options, info0.sum_dual_infeasibilities,
                                         info1.sum_dual_infeasibilities));
    return debugWorseStatus(status,
                            debugCompareHgInfoDouble("max_dual_infeasibility", options, info0.max_dual_infeasibility,
                                                     info1.max_dual_infeasibility));
}

// Equal values return at once and log nothing. This also covers two equal infinities, whose
// difference would be NaN. Otherwise a line is logged at the level of its grade: a relative
// difference of 3e-9 is Large, goes out as kDetailed and returns kWarning.
HgDebugStatus debugCompareHgInfoDouble(const std::string& name, const HgOptions& options, double v0, double v1) {
    if (v0 == v1) return HgDebugStatus::kOk;
    const double difference = hgRelativeDifference(v0, v1);
    const Grade grade = gradeDifference(difference, kExcessiveRelativeDifference, kLargeRelativeDifference, "OK");
    hgLogDev(options.log_options, grade.log_type, "SolutionPar:  %-9s relative difference of %9.4g for %s\n",
             grade.word, difference, name.c_str());
    return grade.status;
}

// The logged difference is signed, second minus first: 2 against 5 logs 3, and 5 against 2 logs
// -3.
HgDebugStatus debugCompareHgInfoInteger(const std::string& name, const HgOptions& options, int v0, int v1) {
    if (v0 == v1) return HgDebugStatus::kOk;
    hgLogDev(options.log_options, HgLogType::kError, "SolutionPar:  difference of %d for %s\n", v1 - v0, name.c_str());
    return HgDebugStatus::kLogicalError;
}

// The report is put together from several log calls, so their order is the order of the text. A
// negative count leaves out its own part, and two negative counts leave out the infeasibilities
// altogether.
void debugReportHgSolution(const std::string& message, const HgLogOptions& log_options, const HgInfo& info,
                           HgModelStatus model_status) {
    hgLogDev(log_options, HgLogType::kInfo, "LINH Solver solution: %s", message.c_str());
    if (info.num_primal_infeasibilities >= 0 || info.num_dual_infeasibilities >= 0) {
        hgLogDev(log_options, HgLogType::kInfo, "Infeasibilities: ");
        if (info.num_primal_infeasibilities >= 0)
            hgLogDev(log_options, HgLogType::kInfo, "Prim = %d (max = %.6g; sum = %.6g); ",
                     info.num_primal_infeasibilities, info.max_primal_infeasibility, info.sum_primal_infeasibilities);
        if (info.num_dual_infeasibilities >= 0)
            hgLogDev(log_options, HgLogType::kInfo, "Dual = %d (max = %.6g; sum = %.6g); ",
                     info.num_dual_infeasibilities, info.max_dual_infeasibility, info.sum_dual_infeasibilities);
    }
    hgLogDev(log_options, HgLogType::kInfo, "Status = %s", utilModelStatusToString(model_status).c_str());
}

// Goes through up to four measures, logs each with its grade and merges the grades into one
// status, starting from kOk. A measure with a negative count is skipped and has no influence on
// the result.
HgDebugStatus debugAnalysePrimalDualErrors(const HgOptions& options, const HgPrimalDualErrors& errors) {
    const bool force_report = options.debug_level >= 2;
    const HgLogOptions& log = options.log_options;
    HgDebugStatus result = HgDebugStatus::kOk;
    // At debug level 2 and above every line goes out as kInfo, whatever its grade. Only the log
    // level changes; the status that is merged stays that of the grade.
    auto type = [force_report](const Grade& grade) { return force_report ? HgLogType::kInfo : grade.log_type; };
    if (errors.basic_dual_count >= 0) {
        const Grade grade = gradeCount(errors.basic_dual_count);
        hgLogDev(log, type(grade),
                 "Prim-Dual errors : %-9s Nonzero basic duals:       num = %7d; max = %9.4g; sum = %9.4g\n", grade.word,
                 errors.basic_dual_count, errors.basic_dual_max, errors.basic_dual_sum);
        result = debugWorseStatus(result, grade.status);
    }
    if (errors.off_bound_count >= 0) {
        const Grade grade = gradeCount(errors.off_bound_count);
        hgLogDev(log, type(grade),
                 "Prim-Dual errors : %-9s Off-bound nonbasic values: num = %7d; max = %9.4g; sum = %9.4g\n", grade.word,
                 errors.off_bound_count, errors.off_bound_max, errors.off_bound_sum);
        result = debugWorseStatus(result, grade.status);
    }
    // Residuals are judged by their largest absolute value, and the count is only printed. Forty
    // residuals of at most 1e-13 pass, while a single one of 1e-5 is an error.
    if (errors.glpsol_primal_residual_count >= 0) {
        const double max_residual = errors.glpsol_primal_residual.absolute_value;
        const Grade grade = gradeDifference(max_residual, kExcessiveResidual, kLargeResidual, "");
        hgLogDev(log, type(grade), "Prim-Dual errors : %-9s Primal residual:           num = %7d; max = %9.4g\n",
                 grade.word, errors.glpsol_primal_residual_count, max_residual);
        result = debugWorseStatus(result, grade.status);
    }
    if (errors.glpsol_dual_residual_count >= 0) {
        const double max_residual = errors.glpsol_dual_residual.absolute_value;
        const Grade grade = gradeDifference(max_residual, kExcessiveResidual, kLargeResidual, "");
        hgLogDev(log, type(grade), "Prim-Dual errors : %-9s Dual residual:             num = %7d; max = %9.4g\n",
                 grade.word, errors.glpsol_dual_residual_count, max_residual);
        result = debugWorseStatus(result, grade.status);
    }
    return result;
}

// A basis that is not marked valid passes as kOk, and its contents are not examined.
HgDebugStatus debugHgBasisConsistent(const HgOptions& options, const HgLp& lp, const HgBasis& basis) {
    if (options.debug_level < 1) return HgDebugStatus::kNotChecked;
    if (!basis.valid || isBasisConsistent(lp, basis)) return HgDebugStatus::kOk;
    hgLogUser(options.log_options, HgLogType::kError, "LINH Solver basis inconsistency");
    return HgDebugStatus::kLogicalError;
}

// The valid flag plays no part here, so a basis of the wrong size is reported even when it is
// marked invalid.
HgDebugStatus debugBasisRightSize(const HgOptions& options, const HgLp& lp, const HgBasis& basis) {
    if (options.debug_level <= 0) return HgDebugStatus::kNotChecked;
    if (isBasisRightSize(lp, basis)) return HgDebugStatus::kOk;
    hgLogUser(options.log_options, HgLogType::kError, "LINH Solver basis size error\n");
    return HgDebugStatus::kLogicalError;
}

// Tests the sizes only; value_valid is not read.
HgDebugStatus debugPrimalSolutionRightSize(const HgOptions& options, const HgLp& lp, const HgSolution& solution) {
    if (options.debug_level <= 0) return HgDebugStatus::kNotChecked;
    if (isPrimalSolutionRightSize(lp, solution)) return HgDebugStatus::kOk;
    hgLogUser(options.log_options, HgLogType::kError, "LINH primal solution size error\n");
    return HgDebugStatus::kLogicalError;
}

// The dual counterpart, which likewise does not read dual_valid.
HgDebugStatus debugDualSolutionRightSize(const HgOptions& options, const HgLp& lp, const HgSolution& solution) {
    if (options.debug_level <= 0) return HgDebugStatus::kNotChecked;
    if (isDualSolutionRightSize(lp, solution)) return HgDebugStatus::kOk;
    hgLogUser(options.log_options, HgLogType::kError, "LINH dual solution size error\n");
    return HgDebugStatus::kLogicalError;
}

}  // namespace linh
