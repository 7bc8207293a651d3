/*
 * Drives a primal-dual hybrid gradient solve of an LP from user parameters to reported solution.
 * LP_SolvePDHG sets the parameters, loads a warm start through PDHG_PreSolve, iterates in
 * PDHG_Solve, maps the result back to the caller's rows and columns in PDHG_PostSolve and then
 * writes the requested files. The steps communicate through the one FOLP_SOLVER, whose nIter both
 * counts iterations and selects the current iterate. PDHG_PreSolve and PDHG_PostSolve mirror each
 * other in row order, signs and scaling, so a change to one needs the matching change in the
 * other.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "solvers/linh/pdlp/FolpRecords.h"

namespace linh::folp {

namespace {

// Iterates live in two slots chosen by the parity of nIter: at iteration 7 the current one is slot
// 1. Raising nIter therefore also switches slots, and a reader must not change it before it is
// done with the current iterate.
int cur(const FOLP_SOLVER* s) { return s->timers->nIter % 2; }
bool scaled(const FOLP_SOLVER* s) { return s->scaling != nullptr && s->scaling->ifScaled == 1; }

void timeText(const FOLP_SOLVER* solver, char* out, std::size_t size) {
    const double t = solver->timers->dSolvingTime;
    if (t < 100.0)
        std::snprintf(out, size, "%6.2fs", t);
    else
        std::snprintf(out, size, "%6ds", static_cast<int>(t));
}

}  // namespace

// The widths match PDHG_Print_Iter. The third space before "Gap" makes up for the sign there,
// since %+8.2e yields nine characters, as in +1.23e-04.
void PDHG_Print_Header() {
    char line[folp_iter_line];
    std::snprintf(line, sizeof line, "%9s  %15s  %15s   %8s  %10s  %8s %7s", "Iter", "Primal.Obj", "Dual.Obj", "Gap",
                  "Primal.Inf", "Dual.Inf", "Time");
    logc_i(line);
}

// Infeasibilities are shown relative to the norms of the right-hand side and the cost: 0.5 with a
// norm of 99 prints as 5.00e-03. The [L] marks the last iterate, as opposed to the average.
void PDHG_Print_Iter(const FOLP_SOLVER* solver) {
    const FOLP_RESOBJ& r = *solver->resobj;
    char time[32];
    timeText(solver, time, sizeof time);
    char line[folp_iter_line];
    std::snprintf(line, sizeof line, "%9d  %+15.8e  %+15.8e  %+8.2e  %10.2e  %8.2e %7s [L]", solver->timers->nIter,
                  r.dPrimalObj, r.dDualObj, r.dRelDualityGap, r.dPrimalFeas / (1.0 + solver->scaling->dNormRhs),
                  r.dDualFeas / (1.0 + solver->scaling->dNormCost), time);
    logc_i(line);
}

void PDHG_Print_Iter_Average(const FOLP_SOLVER* solver) {
    const FOLP_RESOBJ& r = *solver->resobj;
    char line[folp_iter_line];
    std::snprintf(line, sizeof line, "%9d  %+15.8e  %+15.8e  %+8.2e  %10.2e  %8.2e [A]\n", solver->timers->nIter,
                  r.dPrimalObjAverage, r.dDualObjAverage, r.dRelDualityGapAverage,
                  r.dPrimalFeasAverage / (1.0 + solver->scaling->dNormRhs),
                  r.dDualFeasAverage / (1.0 + solver->scaling->dNormCost));
}

namespace {

void printSummary(const FOLP_SOLVER* solver, bool time_up) {
    const FOLP_RESOBJ& r = *solver->resobj;
    const FOLP_SETTINGS& s = *solver->settings;
    const FOLP_TIMERS& t = *solver->timers;
    char line[folp_line];
    logc_i("Solving information:");
    switch (r.terminationCode) {
        // Both limits share one termination code, so time_up tells them apart and takes
        // precedence. The iteration test uses nIterLim - 1 because PDHG_Solve leaves its loop
        // there without the final increment: a limit of 100 ends with nIter at 99.
        case TIMELIMIT_OR_ITERLIMIT:
            if (time_up)
                logc_i("Time limit reached.");
            else if (t.nIter >= s.nIterLim - 1)
                logc_i("Iteration limit reached.");
            break;
        case INFEASIBLE_OR_UNBOUNDED: {
            const char* which = r.primalCode == INFEASIBLE && r.dualCode == FEASIBLE
                                    ? "Infeasible or unbounded: primal infeasible."
                                : r.primalCode == FEASIBLE && r.dualCode == INFEASIBLE
                                    ? "Infeasible or unbounded: dual infeasible."
                                    : "Infeasible or unbounded: both primal and dual infeasible.";
            std::snprintf(line, sizeof line, "%s%s", which,
                          r.terminationInfeasIterate == LAST_ITERATE ? " [L]" : " [A]");
            logc_i(line);
            break;
        }
        case OPTIMAL:
            logc_i(r.terminationIterate == AVERAGE_ITERATE ? "Optimal average solution." : "Optimal current solution.");
            break;
        default: logc_i("Unexpected.");
    }
    // When the average iterate was accepted, PDHG_Solve copies its vectors into the current slot
    // but leaves its objectives, residuals and gaps in the Average fields, so the figures must be
    // read from there. Every other outcome reports the last iterate.
    const bool average = r.terminationCode == OPTIMAL && r.terminationIterate == AVERAGE_ITERATE;
    const double pobj = average ? r.dPrimalObjAverage : r.dPrimalObj;
    const double dobj = average ? r.dDualObjAverage : r.dDualObj;
    const double pf = average ? r.dPrimalFeasAverage : r.dPrimalFeas;
    const double df = average ? r.dDualFeasAverage : r.dDualFeas;
    const double gap = average ? r.dDualityGapAverage : r.dDualityGap;
    const double rgap = average ? r.dRelDualityGapAverage : r.dRelDualityGap;
    std::snprintf(line, sizeof line, "%27s %+15.8e", "Primal objective:", pobj);
    logc_i(line);
    std::snprintf(line, sizeof line, "%27s %+15.8e", "Dual objective:", dobj);
    logc_i(line);
    std::snprintf(line, sizeof line, "%27s abs = %8.2e;   rel = %8.2e", "Primal infeas :", pf,
                  pf / (1.0 + solver->scaling->dNormRhs));
    logc_i(line);
    std::snprintf(line, sizeof line, "%27s abs = %8.2e;   rel = %8.2e", "Dual infeas   :", df,
                  df / (1.0 + solver->scaling->dNormCost));
    logc_i(line);
    // The absolute gap is stored with a sign, hence the fabs.
    std::snprintf(line, sizeof line, "%27s abs = %8.2e;   rel = %8.2e", "Duality gap   :", std::fabs(gap), rgap);
    logc_i(line);
    std::snprintf(line, sizeof line, "%27s %d", "Number of iterations:", t.nIter);
    logc_i(line);
    if (s.nLogLevel < 2) return;
    logc_i("Timing information:");
    std::snprintf(line, sizeof line, "%21s %e in %d iterations", "Total solver time",
                  t.dSolvingTime + t.dScalingTime + t.dPresolveTime, t.nIter);
    logc_i(line);
    std::snprintf(line, sizeof line, "%21s %e in %d iterations", "Solve time", t.dSolvingTime, t.nIter);
    logc_i(line);
    std::snprintf(line, sizeof line, "%21s %e ", "Iters per sec", t.nIter / t.dSolvingTime);
    logc_i(line);
    std::snprintf(line, sizeof line, "%21s %e", "Scaling time", t.dScalingTime);
    logc_i(line);
    std::snprintf(line, sizeof line, "%21s %e", "Presolve time", t.dPresolveTime);
    logc_i(line);
    const struct {
        const char* name;
        double time;
        int calls;
    } counts[] = {{"Ax", t.dAxTime, t.nAxCalls},
                  {"Aty", t.dAtyTime, t.nAtyCalls},
                  {"ComputeResiduals", t.dComputeResidualsTime, t.nComputeResidualsCalls},
                  {"UpdateIterates", t.dUpdateIteratesTime, t.nUpdateIteratesCalls}};
    for (const auto& c : counts) {
        std::snprintf(line, sizeof line, "%21s %e in %d calls", c.name, c.time, c.calls);
        logc_i(line);
    }
}

// Does not resize: dst must already hold at least as many elements as src.
void copyInto(FOLP_VEC& dst, const FOLP_VEC& src) { std::copy(src.data.begin(), src.data.end(), dst.data.begin()); }

}  // namespace

// Returns 1 only if the step sizes cannot be set up. Optimality, infeasibility and both limits
// return 0, and the caller tells them apart by terminationCode.
int PDHG_Solve(const int* warm_start, FOLP_SOLVER* solver) {
    FOLP_TIMERS& t = *solver->timers;
    FOLP_SETTINGS& s = *solver->settings;
    FOLP_RESOBJ& r = *solver->resobj;
    FOLP_ITERATES& it = *solver->iterates;
    // Zero makes slot 0 current, which is where PDHG_PreSolve puts the warm start.
    t.nIter = 0;
    t.dSolvingBeg = getTimeStamp();
    if (PDHG_Init_Step_Sizes(solver) != 0) return 1;
    PDHG_Init_Variables(warm_start, solver);
    // Starting at 50 makes the first printed check write the header.
    int header_count = 50;
    bool time_up = false;
    while (t.nIter < s.nIterLim) {
        time_up = PDHG_Time_Is_Up(solver);
        const int n = t.nIter;
        const bool last = n == s.nIterLim - 1;
        // Checks are costly next to a step, so they run at iterations 0 to 9, then at multiples of
        // 40, and whenever the solve is about to stop. The last permitted iteration is always
        // checked and leaves the loop below, so with a positive limit the while condition itself
        // never ends the solve.
        const bool check = n < 10 || last || n % 40 == 0 || time_up;
        if (check) {
            // Fewer checks are printed than made: with nLogInterval 5, iterations 0, 200, 400 and
            // so on are logged, besides the last one and a timeout.
            const bool printed = n % (40 * s.nLogInterval) == 0 || last || time_up;
            PDHG_Compute_Average_Iterate(solver);
            PDHG_Compute_Residuals(solver);
            PDHG_Compute_Infeas_Residuals(solver);
            if (s.nLogLevel > 0 && printed) {
                if (s.nLogLevel >= 2 || header_count == 50) {
                    PDHG_Print_Header();
                    if (header_count == 50) header_count = 0;
                }
                if (s.nLogLevel >= 2 || n == 0) PDHG_Print_Iter(solver);
                ++header_count;
            }
            const int log = s.nLogLevel >= 2 && printed ? 1 : 0;
            // The last iterate is tested before the average, so it is the one returned when both
            // pass.
            if (PDHG_Check_Termination(solver, log) != 0) {
                r.terminationCode = OPTIMAL;
                r.terminationIterate = LAST_ITERATE;
                break;
            }
            if (PDHG_Check_Termination_Average(solver, log) != 0) {
                const int c = cur(solver);
                // PDHG_PostSolve reads only the current slot and dSlackPos and dSlackNeg. The
                // average's points, its products and its slacks must all move there together, or
                // the reported primal, row and dual values would come from different iterates.
                copyInto(it.x[c], it.xAverage);
                copyInto(it.y[c], it.yAverage);
                copyInto(it.ax[c], it.axAverage);
                copyInto(it.aty[c], it.atyAverage);
                r.dSlackPos = r.dSlackPosAverage;
                r.dSlackNeg = r.dSlackNegAverage;
                r.terminationCode = OPTIMAL;
                r.terminationIterate = AVERAGE_ITERATE;
                break;
            }
            // Reached only when neither iterate is optimal, so optimality takes precedence over an
            // infeasibility verdict.
            if (PDHG_Check_Infeasibility(solver, 0) == INFEASIBLE_OR_UNBOUNDED) {
                r.terminationCode = INFEASIBLE_OR_UNBOUNDED;
                break;
            }
            // Comes after the tests above, so a solution found on the last iteration or at the
            // time limit still counts as optimal.
            if (time_up || n >= s.nIterLim - 1) {
                r.terminationCode = TIMELIMIT_OR_ITERLIMIT;
                break;
            }
            // Restarts are considered only at checked iterations that did not end the solve.
            PDHG_Restart_Iterate(solver);
        }
        // Leaving here skips the increment, so the slot that was current before this step remains
        // the one reported.
        if (PDHG_Update_Iterate(solver) == 1) {
            time_up = true;
            r.terminationCode = TIMELIMIT_OR_ITERLIMIT;
            break;
        }
        ++t.nIter;
    }
    // A solve that ends in iteration 0 has already had its line printed inside the loop.
    if (s.nLogLevel > 0 && t.nIter > 0) {
        if (s.nLogLevel >= 2) {
            PDHG_Print_Header();
            PDHG_Print_Iter(solver);
        } else if (r.terminationIterate == LAST_ITERATE) {
            PDHG_Print_Iter(solver);
        }
    }
    if (s.nLogLevel > 0) printSummary(solver, time_up);
    return 0;
}

// Turns the caller's solution into a starting point in slot 0. Both the primal and the dual part
// are needed; if either is flagged invalid nothing is written and the call still succeeds. The
// model's columns are the caller's nCols_origin columns followed by one slack per BOUND row, in
// the caller's row order.
int PDHG_PreSolve(FOLP_SOLVER* solver, int nCols_origin, const int* constraint_new_idx, const int* constraint_type,
                  const double* col_value, const double* row_value, const double* row_dual, int value_valid,
                  int dual_valid) {
    if (value_valid == 0 || dual_valid == 0) return 0;
    const FOLP_PROBLEM& p = *solver->problem;
    FOLP_ITERATES& it = *solver->iterates;
    double* x = it.x[0].data.data();
    double* y = it.y[0].data.data();
    std::copy(col_value, col_value + nCols_origin, x);
    int slack = nCols_origin;
    for (int i = 0; i < p.nRows; ++i) {
        // The slack of a BOUND row stands for the row's activity. With 3 original columns and
        // BOUND rows 1 and 4, x[3] takes row_value[1] and x[4] takes row_value[4].
        if (constraint_type[i] == BOUND) x[slack++] = row_value[i];
        const double dual = p.dSense * row_dual[i];
        // LEQ rows are held negated, so their duals change sign: with dSense 1, a row_dual of -2
        // on an LEQ row becomes 2. constraint_new_idx gives the row's place in the solver's order.
        y[constraint_new_idx[i]] = constraint_type[i] == LEQ ? -dual : dual;
    }
    // Done last so that the slack columns are scaled too. PDHG_PostSolve divides by the same
    // factors.
    if (scaled(solver)) {
        folp_edot(x, solver->colScale.data(), p.nCols);
        folp_edot(y, solver->rowScale.data(), p.nRows);
    }
    return 0;
}

// Maps the current iterate back to the caller's model. Unscaling is done in place on the solver's
// vectors, so this must run once per solve: a second call would apply the factors again. Null
// output arrays are skipped, and a part is flagged valid only if both of its arrays were given.
int PDHG_PostSolve(FOLP_SOLVER* solver, int nCols_origin, const int* constraint_new_idx, const int* constraint_type,
                   double* col_value, double* col_dual, double* row_value, double* row_dual, int* value_valid,
                   int* dual_valid) {
    const FOLP_PROBLEM& p = *solver->problem;
    FOLP_ITERATES& it = *solver->iterates;
    FOLP_RESOBJ& r = *solver->resobj;
    const int c = cur(solver);
    double* x = it.x[c].data.data();
    double* y = it.y[c].data.data();
    double* ax = it.ax[c].data.data();
    if (scaled(solver)) {
        // Points and products scale in opposite directions: x and y are divided by their factors,
        // while the row activities, the products with the transpose and the slacks are multiplied.
        folp_ediv(x, solver->colScale.data(), p.nCols);
        folp_ediv(y, solver->rowScale.data(), p.nRows);
        folp_edot(ax, solver->rowScale.data(), p.nRows);
        folp_edot(it.aty[c].data.data(), solver->colScale.data(), p.nCols);
        folp_edot(r.dSlackPos.data(), solver->colScale.data(), p.nCols);
        folp_edot(r.dSlackNeg.data(), solver->colScale.data(), p.nCols);
    }
    // Copies the caller's columns only; the slacks behind them are used for the row values below.
    if (col_value != nullptr) std::copy(x, x + nCols_origin, col_value);
    if (row_value != nullptr) {
        int slack = nCols_origin;
        for (int i = 0; i < p.nRows; ++i) {
            // A null constraint_new_idx means the rows kept their order.
            double v = ax[constraint_new_idx != nullptr ? constraint_new_idx[i] : i];
            if (constraint_type != nullptr) {
                // A BOUND row is held as activity minus slack, so adding the slack restores the
                // activity: a stored 0 with slack 5 gives 5. It relies on x being unscaled already
                // and on the slacks being met in the same row order as in PDHG_PreSolve.
                if (constraint_type[i] == BOUND) v += x[slack++];
                if (constraint_type[i] == LEQ) v = -v;
            }
            row_value[i] = v;
        }
    }
    if (col_dual != nullptr)
        for (int j = 0; j < nCols_origin; ++j)
            col_dual[j] =
                (r.dSlackPos[static_cast<std::size_t>(j)] - r.dSlackNeg[static_cast<std::size_t>(j)]) * p.dSense;
    if (row_dual != nullptr) {
        for (int i = 0; i < p.nRows; ++i) {
            const double dual = y[constraint_new_idx != nullptr ? constraint_new_idx[i] : i] * p.dSense;
            // Undoes the sign change PDHG_PreSolve makes for LEQ rows.
            row_dual[i] = constraint_type != nullptr && constraint_type[i] == LEQ ? -dual : dual;
        }
    }
    *value_valid = col_value != nullptr && row_value != nullptr ? 1 : 0;
    *dual_valid = col_dual != nullptr && row_dual != nullptr ? 1 : 0;
    return 0;
}

// The solution arrays and the two validity flags work both ways: on entry they offer a warm start,
// on return they hold the result. Returns 0 when the solve ran, whatever its outcome, with the
// outcome in termination_code, and 1 on a failed step or when memory ran out.
int LP_SolvePDHG(FOLP_SOLVER* solver, const bool* ifChangeIntParam, const int* intParam, const bool* ifChangeFloatParam,
                 const double* floatParam, const char* fp, int nCols_origin, double* col_value, double* col_dual,
                 double* row_value, double* row_dual, int* value_valid, int* dual_valid, int ifSaveSol,
                 const char* fp_sol, const int* constraint_new_idx, const int* constraint_type, int* termination_code,
                 int* iterations) {
    try {
        // Must precede the solve, which reads its limits and log level from the settings.
        PDHG_SetUserParam(solver, ifChangeIntParam, intParam, ifChangeFloatParam, floatParam);
        if (PDHG_PreSolve(solver, nCols_origin, constraint_new_idx, constraint_type, col_value, row_value, row_dual,
                          *value_valid, *dual_valid) != 0)
            return 1;
        const int warm_start = *value_valid + *dual_valid != 0 ? 1 : 0;
        if (warm_start != 0 && solver->settings->nLogLevel > 0)
            logc_d("Hot starting with given column primal values and row dual values");
        if (PDHG_Solve(&warm_start, solver) != 0) return 1;
        *termination_code = solver->resobj->terminationCode;
        *iterations = solver->timers->nIter;
        if (PDHG_PostSolve(solver, nCols_origin, constraint_new_idx, constraint_type, col_value, col_dual, row_value,
                           row_dual, value_valid, dual_valid) != 0)
            return 1;
    } catch (const std::bad_alloc&) {
        logc_e("FOLP-C: out of memory");
        return 1;
    }
    // Written after PDHG_PostSolve, so the solution file gets values in the caller's rows and
    // columns.
    if (fp != nullptr) writeJson(fp, solver);
    if (fp_sol != nullptr && ifSaveSol != 0) {
        // Saving the solution to the path just used for the JSON output would replace it, so the
        // solution is dropped and the call still returns 0. The paths are compared as text.
        if (fp != nullptr && std::strcmp(fp, fp_sol) == 0) {
            if (solver->settings->nLogLevel > 0) logc_w("Warning: fp and fp_sol are the same, stop saving solution.");
        } else {
            writeSol(fp_sol, nCols_origin, solver->problem->nRows, col_value, col_dual, row_value, row_dual);
        }
    }
    return 0;
}

}  // namespace linh::folp
