/*
 * Writes solver results and debugging traces as text. writeJson and writeSol each log the target
 * path, open the file themselves, write one JSON object and close it; if the file cannot be opened
 * they return with nothing written. The debug log functions instead print to a stream the caller
 * opened and still owns, and a null stream turns them into no-ops. The two text lookups turn
 * integer codes into the names that writeJson prints.
 */
#include <cstdio>
#include <string>

#include "solvers/linh/pdlp/FolpRecords.h"

namespace linh::folp {

// A code without its own case reads as FEASIBLE, so a newly added code prints that until it gets a
// case here. The results are string literals, so callers must not free them.
const char* folp_termination_text(int code) {
    switch (code) {
        case OPTIMAL: return "OPTIMAL";
        case INFEASIBLE: return "INFEASIBLE";
        case UNBOUNDED: return "UNBOUNDED";
        case INFEASIBLE_OR_UNBOUNDED: return "INFEASIBLE_OR_UNBOUNDED";
        case TIMELIMIT_OR_ITERLIMIT: return "TIMELIMIT_OR_ITERLIMIT";
        default: return "FEASIBLE";
    }
}

// Every value other than AVERAGE_ITERATE gives LAST_ITERATE.
const char* folp_iterate_text(int kind) { return kind == AVERAGE_ITERATE ? "AVERAGE_ITERATE" : "LAST_ITERATE"; }

namespace {

// format must hold exactly one %s, since path is the single argument handed to snprintf.
void savingLine(const char* format, const char* path) {
    logc_i(std::string(32, '-').c_str());
    // snprintf cuts an overlong path to fit this buffer and still terminates it. Only the log line
    // is shortened, because the callers open the file with the full path.
    char line[folp_line];
    std::snprintf(line, sizeof line, format, path);
    logc_i(line);
}

}  // namespace

// Needs non-null timers and resobj, while scaling may be null. Absolute values are written for
// both the last and the average iterate; the relative ones are written once, for the iterate named
// by terminationIterate. Objectives and feasibilities use 14 fixed decimals, so a magnitude below
// 5e-15 prints as zero.
void writeJson(const char* fout, const FOLP_SOLVER* solver) {
    savingLine("--- saving to %s", fout);
    FILE* f = std::fopen(fout, "w");
    if (f == nullptr) return;
    const FOLP_TIMERS& t = *solver->timers;
    const FOLP_RESOBJ& r = *solver->resobj;
    const bool average = r.terminationIterate == AVERAGE_ITERATE;
    // Without scaling data the norms count as 0, so the divisors below become 1 and the relative
    // feasibilities equal the absolute ones.
    const double norm_rhs = solver->scaling != nullptr ? solver->scaling->dNormRhs : 0.0;
    const double norm_cost = solver->scaling != nullptr ? solver->scaling->dNormCost : 0.0;
    std::fprintf(f, "{");
    std::fprintf(f, "\"solver\":\"%s\",", "FOLP-C");
    std::fprintf(f, "\"nIter\":%d,", t.nIter);
    std::fprintf(f, "\"nAtyCalls\":%d,", t.nAtyCalls);
    std::fprintf(f, "\"nAxCalls\":%d,", t.nAxCalls);
    std::fprintf(f, "\"dSolvingBeg\":%f,", t.dSolvingBeg);
    std::fprintf(f, "\"dSolvingTime\":%f,", t.dSolvingTime);
    std::fprintf(f, "\"dPresolveTime\":%f,", t.dPresolveTime);
    std::fprintf(f, "\"dScalingTime\":%f,", t.dScalingTime);
    std::fprintf(f, "\"dPrimalObj\":%.14f,", r.dPrimalObj);
    std::fprintf(f, "\"dDualObj\":%.14f,", r.dDualObj);
    std::fprintf(f, "\"dPrimalFeas\":%.14f,", r.dPrimalFeas);
    std::fprintf(f, "\"dDualFeas\":%.14f,", r.dDualFeas);
    std::fprintf(f, "\"dPrimalObjAverage\":%.14f,", r.dPrimalObjAverage);
    std::fprintf(f, "\"dDualObjAverage\":%.14f,", r.dDualObjAverage);
    std::fprintf(f, "\"dPrimalFeasAverage\":%.14f,", r.dPrimalFeasAverage);
    std::fprintf(f, "\"dDualFeasAverage\":%.14f,", r.dDualFeasAverage);
    std::fprintf(f, "\"dDualityGap\":%.14f,", r.dDualityGap);
    std::fprintf(f, "\"dDualityGapAverage\":%.14f,", r.dDualityGapAverage);
    // Adding 1 keeps the divisor away from zero when the norm is 0. A feasibility of 0.5 with a
    // norm of 4 gives 0.5 / 5 = 0.1.
    std::fprintf(f, "\"dRelPrimalFeas\":%.14f,", (average ? r.dPrimalFeasAverage : r.dPrimalFeas) / (1.0 + norm_rhs));
    std::fprintf(f, "\"dRelDualFeas\":%.14f,", (average ? r.dDualFeasAverage : r.dDualFeas) / (1.0 + norm_cost));
    // resobj already holds this gap in relative form, so it is picked by iterate but not divided.
    std::fprintf(f, "\"dRelDualityGap\":%.14f,", average ? r.dRelDualityGapAverage : r.dRelDualityGap);
    std::fprintf(f, "\"terminationCode\":\"%s\",", folp_termination_text(r.terminationCode));
    std::fprintf(f, "\"terminationIterate\":\"%s\",", folp_iterate_text(r.terminationIterate));
    std::fprintf(f, "\"primalCode\":\"%s\",", folp_termination_text(r.primalCode));
    std::fprintf(f, "\"dualCode\":\"%s\",", folp_termination_text(r.dualCode));
    // Last field, hence no trailing comma; new fields belong above it to keep the JSON valid.
    std::fprintf(f, "\"terminationInfeasIterate\":\"%s\"", folp_iterate_text(r.terminationInfeasIterate));
    std::fprintf(f, "}");
    std::fclose(f);
}

// Unless null, the column arrays need nCols entries and the row arrays nRows.
void writeSol(const char* fout, int nCols, int nRows, const double* col_value, const double* col_dual,
              const double* row_value, const double* row_dual) {
    savingLine("--- saving sol to %s", fout);
    FILE* f = std::fopen(fout, "w");
    if (f == nullptr) return;
    std::fprintf(f, "{\n");
    std::fprintf(f, "\"nCols\": %d", nCols);
    std::fprintf(f, ",\n");
    std::fprintf(f, "\"nRows\": %d", nRows);
    std::fprintf(f, ",\n");
    const struct {
        const char* opening;
        const double* values;
        int count;
    } lists[] = {{"\"col_value\": [", col_value, nCols},
                 {"\"col_dual\": [", col_dual, nCols},
                 {"\"row_value\": [", row_value, nRows},
                 {"\"row_dual\": [", row_dual, nRows}};
    // The 4 here and the 3 in the separator test below follow the size of lists, so a new entry
    // means changing both.
    for (std::size_t l = 0; l < 4; ++l) {
        std::fprintf(f, "%s", lists[l].opening);
        // A null array still gets its brackets, so the key is present with an empty list. Inside,
        // a comma follows each value but the last: with three values, k = 0 and k = 1 get one and
        // k = 2 does not.
        if (lists[l].values != nullptr) {
            for (int k = 0; k < lists[l].count; ++k)
                std::fprintf(f, k + 1 < lists[l].count ? "%.14f," : "%.14f", lists[l].values[k]);
        }
        std::fprintf(f, "]");
        if (l < 3) std::fprintf(f, ",\n");
    }
    std::fprintf(f, "\n}");
    std::fclose(f);
}

void debugPdlpRestartLog(FILE* file, int iteration, double current_score, double average_score) {
    if (file == nullptr) return;
    std::fprintf(file, "Restart at iter %6d: Current Score = %.6g, Average Score = %.6g\n", iteration, current_score,
                 average_score);
}

// Assigning a fresh value replaces the whole record, so fields added to the struct later are reset
// without a change here.
void debugPdlpDataInitialise(DebugPdlpData* data) { *data = DebugPdlpData{}; }

void debugPdlpIterHeaderLog(FILE* file) {
    if (file == nullptr) return;
    std::fprintf(file,
                 "  Iter      ||Ax||     ||Aty||  ||Ax_Avg|| ||Aty_Avg|| ||x_avg||   beta    PrimalStep   DualStep \n");
}

// The nine values follow the column order of debugPdlpIterHeaderLog, so change both together.
// norms is read only after the stream check and may be null when file is.
void debugPdlpIterLog(FILE* file, int iteration, const DebugPdlpData* norms, double beta, double primal_step,
                      double dual_step) {
    if (file == nullptr) return;
    std::fprintf(file, "%6d %16.12g %16.12g %16.12g %16.12g %16.12g %16.12g %16.12g %16.12g\n", iteration,
                 norms->ax_norm, norms->aty_norm, norms->ax_average_norm, norms->aty_average_norm,
                 norms->x_average_norm, beta, primal_step, dual_step);
}

void debugPdlpFeasOptLog(FILE* file, int iteration, const char* label, double primal_obj, double dual_obj, double gap,
                         double primal_feas, double dual_feas) {
    if (file == nullptr) return;
    std::fprintf(file,
                 "%6d Feasibility-optimality %s\n  primal_obj  = %16.12g\n  dual_obj    = %16.12g\n  gap         = "
                 "%16.12g\n  primal_feas = %16.12g\n  dual_feas   = %16.12g\n",
                 iteration, label, primal_obj, dual_obj, gap, primal_feas, dual_feas);
}

// The weight is printed as received, so the caller must square it first.
void debugPdlpRestarScoretLog(FILE* file, double weight_squared, double primal_feas, double dual_feas, double gap) {
    if (file == nullptr) return;
    std::fprintf(file, "Restart Score: Weight^2 = %.6g, Primal Feas = %.6g, Dual Feas = %.6g, Obj Gap = %.6g\n",
                 weight_squared, primal_feas, dual_feas, gap);
}

// Writes one line per element. %g rounds to six significant digits, so the listing suits reading
// rather than restoring exact values. A length of zero leaves just the heading.
void debugPdlpFinalSolutionLog(FILE* file, const double* x, int nx, const double* y, int ny) {
    if (file == nullptr) return;
    std::fprintf(file, "Primal solution (x):\n");
    for (int i = 0; i < nx; ++i) std::fprintf(file, "x[%d]=%g\n", i, x[i]);
    std::fprintf(file, "Dual solution (y):\n");
    for (int i = 0; i < ny; ++i) std::fprintf(file, "y[%d]=%g\n", i, y[i]);
}

}  // namespace linh::folp
