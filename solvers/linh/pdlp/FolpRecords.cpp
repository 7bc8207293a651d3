/*
 * Builds, configures and frees the records the solver works on, and supplies its clock and its
 * timed matrix products. A problem is created and filled first, then the solver is created around
 * it and given its own records by PDHG_Alloc; only after that can user parameters be applied.
 * Parameters travel as pairs of arrays, a flag and a value per index, from the command line into
 * the records that hold them. The solver owns its records but only borrows the problem and the
 * scaling.
 */
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "core/events/dispatcher.h"
#include "core/events/timer.h"
#include "core/services/global_root.h"
#include "solvers/linh/pdlp/FolpRecords.h"

namespace linh::folp {

namespace {

// A negative count is taken as zero, since converting it to size_t would ask for an enormous
// vector.
template <typename T>
std::vector<T> filled(int n, T v) {
    return std::vector<T>(static_cast<std::size_t>(std::max(n, 0)), v);
}

void infoLine(const char* text) { logc_i(text); }

}  // namespace

// Fills a problem made by problem_create. Cost, right-hand side and bounds are copied, so those
// arrays need not outlive the call. Returns 1 if the matrix cannot be built; the sizes are set by
// then but the vectors are not. Both time pointers may be null.
int problem_alloc(FOLP_PROBLEM* problem, int nRows, int nCols, int nEqs, const double* cost, double offset,
                  double sense, const void* matrix, FOLP_MATRIX_FORMAT source_format, FOLP_MATRIX_FORMAT target_format,
                  const double* rhs, const double* lower, const double* upper, double* build_time, double* copy_time) {
    problem->nRows = nRows;
    problem->nCols = nCols;
    problem->nEqs = nEqs;
    problem->dOffset = offset;
    problem->dSense = sense;
    double start = getTimeStamp();
    problem->data = std::make_unique<FOLP_DATA>();
    if (data_alloc(problem->data.get(), nRows, nCols, matrix, source_format, target_format) != 0) return 1;
    if (build_time != nullptr) *build_time = getTimeStamp() - start;
    // PDHG_Init_Step_Sizes divides by this largest magnitude for its first adaptive step. It is
    // only known when the column form was built.
    if (problem->data->csc) {
        double largest = 0.0;
        for (int k = 0; k < problem->data->csc->nMatElem; ++k)
            largest = std::max(largest, std::fabs(problem->data->csc->value[static_cast<std::size_t>(k)]));
        problem->data->csc->dMaxAbs = largest;
    }
    // The clock starts again so that copy_time leaves out the building of the matrix.
    start = getTimeStamp();
    const auto cols = static_cast<std::size_t>(nCols);
    problem->cost.assign(cost, cost + cols);
    problem->rhs.assign(rhs, rhs + static_cast<std::size_t>(nRows));
    problem->lower.assign(lower, lower + cols);
    problem->upper.assign(upper, upper + cols);
    if (copy_time != nullptr) *copy_time = getTimeStamp() - start;
    problem->hasLower.resize(cols);
    problem->hasUpper.resize(cols);
    // The flags are derived from the copied bounds and later multiply the dual slacks, so that a
    // missing bound contributes nothing.
    folp_haslb(problem->hasLower.data(), problem->lower.data(), -folp_infinity, nCols);
    folp_hasub(problem->hasUpper.data(), problem->upper.data(), folp_infinity, nCols);
    return 0;
}

// Reports a failed allocation of the record by returning 1 and leaving a null pointer.
int problem_create(FOLP_PROBLEM** out) {
    *out = new (std::nothrow) FOLP_PROBLEM();
    return *out == nullptr ? 1 : 0;
}

void problem_clear(FOLP_PROBLEM* problem) { delete problem; }

// Stores the two pointers without taking ownership, so both records must outlive the solver. Its
// own records do not exist until PDHG_Alloc has run.
int PDHG_Create(FOLP_SOLVER** out, FOLP_PROBLEM* problem, FOLP_SCALING* scaling) {
    *out = new (std::nothrow) FOLP_SOLVER();
    if (*out == nullptr) return 1;
    (*out)->problem = problem;
    (*out)->scaling = scaling;
    return 0;
}

// A record already held is released when the new one takes its place, so its settings are lost.
int settings_Alloc(std::unique_ptr<FOLP_SETTINGS>& settings) {
    settings.reset(new (std::nothrow) FOLP_SETTINGS());
    return settings ? 0 : 1;
}

int stepsize_Alloc(std::unique_ptr<FOLP_STEPSIZE>& stepsize) {
    stepsize.reset(new (std::nothrow) FOLP_STEPSIZE());
    return stepsize ? 0 : 1;
}

int timers_Alloc(std::unique_ptr<FOLP_TIMERS>& timers) {
    timers.reset(new (std::nothrow) FOLP_TIMERS());
    return timers ? 0 : 1;
}

// Old contents are replaced by zeros. The return value is always 0, as a failed allocation throws
// instead.
int vec_Alloc(FOLP_VEC* vec, int n) {
    vec->len = n;
    vec->data = filled(n, 0.0);
    return 0;
}

// Sizes the work vectors by what they index: dual residuals and slacks by column, primal residuals
// and row multipliers by row. The problem must already hold its bounds.
int resobj_Alloc(FOLP_RESOBJ* r, const FOLP_PROBLEM* problem, int nCols, int nRows) {
    for (auto* v :
         {&r->dualResidual, &r->dSlackPos, &r->dSlackNeg, &r->dSlackPosAverage, &r->dSlackNegAverage, &r->infeasX,
          &r->infeasBound, &r->infeasSlackPos, &r->infeasSlackNeg, &r->infeasAty, &r->dualResidualAverage})
        *v = filled(nCols, 0.0);
    for (auto* v : {&r->primalResidual, &r->infeasAx, &r->infeasY, &r->primalResidualAverage}) *v = filled(nRows, 0.0);
    r->dLowerFiltered = filled(nCols, 0.0);
    r->dUpperFiltered = filled(nCols, 0.0);
    // These are snapshots of the bounds with the infinite ones filtered out, ready to be
    // multiplied by slacks. A later change to the problem's bounds does not reach them.
    folp_filterlb(r->dLowerFiltered.data(), problem->lower.data(), nCols, -folp_infinity);
    folp_filterub(r->dUpperFiltered.data(), problem->upper.data(), nCols, folp_infinity);
    return 0;
}

// Gives every iterate and its product two slots, which the solver uses in turn, plus one set for
// the average. x and aty have column length, y and ax row length.
int iterates_Alloc(FOLP_ITERATES* it, int nCols, int nRows) {
    it->nRows = nRows;
    it->nCols = nCols;
    it->xSum = filled(nCols, 0.0);
    it->xLastRestart = filled(nCols, 0.0);
    it->ySum = filled(nRows, 0.0);
    it->yLastRestart = filled(nRows, 0.0);
    for (int s = 0; s < 2; ++s) {
        vec_Alloc(&it->x[s], nCols);
        vec_Alloc(&it->aty[s], nCols);
        vec_Alloc(&it->y[s], nRows);
        vec_Alloc(&it->ax[s], nRows);
    }
    vec_Alloc(&it->xAverage, nCols);
    vec_Alloc(&it->atyAverage, nCols);
    vec_Alloc(&it->yAverage, nRows);
    vec_Alloc(&it->axAverage, nRows);
    return 0;
}

// The vectors are std::vectors: a failed allocation throws std::bad_alloc,
// which the solve entries catch and report as their error code.
int PDHG_Alloc(FOLP_SOLVER* solver) {
    const FOLP_PROBLEM& p = *solver->problem;
    const int nRows = p.nRows;
    const int nCols = p.nCols;
    // The global timer is optional. Without a root, a dispatcher or a timer of that name,
    // PDHG_Time_Is_Up relies on the solver's own limit.
    if (zb::global_root* root = zb::current_root(); root != nullptr && root->dispatcher() != nullptr)
        solver->global_timer = root->dispatcher()->find_timer("global_timer");
    // On failure the records made so far stay with the solver and are freed by PDHG_Clear.
    if (settings_Alloc(solver->settings) != 0 || timers_Alloc(solver->timers) != 0 ||
        stepsize_Alloc(solver->stepsize) != 0)
        return 1;
    solver->vecQ = std::make_unique<FOLP_VEC>();
    vec_Alloc(solver->vecQ.get(), nRows);
    // The buffers hold differences of row length and of column length in turn, so they need the
    // larger of the two.
    const int buffer_size = std::max({nRows, nCols, folp_min_buffer});
    solver->buffer = filled(buffer_size, 0.0);
    solver->buffer2 = filled(buffer_size, 0.0);
    solver->colScale = filled(nCols, 0.0);
    solver->rowScale = filled(nRows, 0.0);
    solver->resobj = std::make_unique<FOLP_RESOBJ>();
    resobj_Alloc(solver->resobj.get(), &p, nCols, nRows);
    solver->iterates = std::make_unique<FOLP_ITERATES>();
    iterates_Alloc(solver->iterates.get(), nCols, nRows);
    return 0;
}

void settings_clear(std::unique_ptr<FOLP_SETTINGS>& settings) { settings.reset(); }
void stepsize_clear(std::unique_ptr<FOLP_STEPSIZE>& stepsize) { stepsize.reset(); }
void timers_clear(std::unique_ptr<FOLP_TIMERS>& timers) { timers.reset(); }
void vec_clear(std::unique_ptr<FOLP_VEC>& vec) { vec.reset(); }
void resobj_clear(std::unique_ptr<FOLP_RESOBJ>& resobj) { resobj.reset(); }
void iterates_clear(std::unique_ptr<FOLP_ITERATES>& iterates) { iterates.reset(); }
// Separate from PDHG_Clear because the solver never frees the scaling; the caller does so once and
// must not use the pointer again.
void scaling_clear(FOLP_SCALING* scaling) { delete scaling; }

// The problem and the scaling record belong to the caller.
void PDHG_Clear(FOLP_SOLVER* solver) { delete solver; }

// Accepts a null argument and an already cleared pointer. Resetting the caller's pointer makes a
// second call harmless.
void PDHG_Destroy(FOLP_SOLVER** solver) {
    if (solver == nullptr || *solver == nullptr) return;
    PDHG_Clear(*solver);
    *solver = nullptr;
}

// Nothing to prepare: the records are filled when they are allocated.
void PDHG_Init_Data(FOLP_SOLVER* /*solver*/) {}

// Seconds on a steady clock, which does not jump when the system time is set. Only differences
// between two stamps have a meaning.
double getTimeStamp() {
    using clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(clock::now().time_since_epoch()).count();
}

double my_clock() { return getTimeStamp(); }

// dSolvingBeg must have been taken with getTimeStamp, since the two clocks have to agree.
void PDHG_Compute_SolvingTime(FOLP_SOLVER* solver) {
    solver->timers->dSolvingTime = getTimeStamp() - solver->timers->dSolvingBeg;
}

// Also refreshes dSolvingTime, so callers find the elapsed time current afterwards.
bool PDHG_Time_Is_Up(FOLP_SOLVER* solver) {
    PDHG_Compute_SolvingTime(solver);
    // This limit is tested first and leaves interrupted alone, so that flag is set only when the
    // global timer ended the solve within the solver's own limit.
    if (solver->timers->dSolvingTime > solver->settings->dTimeLim) return true;
    if (solver->global_timer && solver->global_timer->is_expired()) {
        solver->interrupted = true;
        return true;
    }
    return false;
}

// Wraps the product with its timing and call count. The output vector must already have one value
// per row, as only its raw data pointer is handed on.
void Ax(FOLP_SOLVER* solver, FOLP_VEC* ax, const FOLP_VEC* x) {
    const double start = getTimeStamp();
    AxCPU(solver, ax->data.data(), x->data.data());
    solver->timers->dAxTime += getTimeStamp() - start;
    ++solver->timers->nAxCalls;
}

// The counterpart for the transposed product, with one output value per column and one input value
// per row.
void ATy(FOLP_SOLVER* solver, FOLP_VEC* aty, const FOLP_VEC* y) {
    const double start = getTimeStamp();
    ATyCPU(solver, aty->data.data(), y->data.data());
    solver->timers->dAtyTime += getTimeStamp() - start;
    ++solver->timers->nAtyCalls;
}

namespace {

// A value is read only when its flag is set, so unset places in the value array may hold anything.
// The field keeps its previous content then.
template <typename Field>
void setInt(const bool* flags, const int* values, int index, Field& field) {
    if (flags[index]) field = values[index];
}

void setDouble(const bool* flags, const double* values, int index, double& field) {
    if (flags[index]) field = values[index];
}

}  // namespace

// Copies the flagged values into the settings and leaves the others at their present state. Apart
// from the log interval no range is checked here.
int settings_SetUserParam(FOLP_SETTINGS* s, const bool* ifChangeIntParam, const int* intParam,
                          const bool* ifChangeFloatParam, const double* floatParam) {
    setInt(ifChangeIntParam, intParam, N_ITER_LIM, s->nIterLim);
    setInt(ifChangeIntParam, intParam, IF_SCALING, s->ifScaling);
    setInt(ifChangeIntParam, intParam, I_SCALING_METHOD, s->iScalingMethod);
    setInt(ifChangeIntParam, intParam, E_RESTART_METHOD, s->eRestartMethod);
    setInt(ifChangeIntParam, intParam, N_LOG_LEVEL, s->nLogLevel);
    setInt(ifChangeIntParam, intParam, N_LOG_INTERVAL, s->nLogInterval);
    setDouble(ifChangeFloatParam, floatParam, D_SCALING_LIMIT, s->dScalingLimit);
    setDouble(ifChangeFloatParam, floatParam, D_PRIMAL_TOL, s->dPrimalTol);
    setDouble(ifChangeFloatParam, floatParam, D_DUAL_TOL, s->dDualTol);
    setDouble(ifChangeFloatParam, floatParam, D_GAP_TOL, s->dGapTol);
    setDouble(ifChangeFloatParam, floatParam, D_TIME_LIM, s->dTimeLim);
    // A log interval that is not positive would make every check point
    // divide by zero; it keeps the default.
    if (s->nLogInterval < 1) s->nLogInterval = 100;
    return 0;
}

// The feasibility tolerance is kept with the residuals, where the infeasibility tests read it, and
// not with the other tolerances in the settings.
int resobj_SetUserParam(FOLP_RESOBJ* resobj, const bool* /*ifChangeIntParam*/, const int* /*intParam*/,
                        const bool* ifChangeFloatParam, const double* floatParam) {
    setDouble(ifChangeFloatParam, floatParam, D_FEAS_TOL, resobj->dFeasTol);
    return 0;
}

// The line search method belongs to the step size record because PDHG_Update_Iterate and
// PDHG_Init_Step_Sizes choose their path by it. It must be set before the first steps are
// computed.
int stepsize_SetUserParam(FOLP_STEPSIZE* stepsize, const bool* ifChangeIntParam, const int* intParam,
                          const bool* /*ifChangeFloatParam*/, const double* /*floatParam*/) {
    setInt(ifChangeIntParam, intParam, E_LINE_SEARCH_METHOD, stepsize->eLineSearchMethod);
    return 0;
}

int scaling_SetUserParam(FOLP_SCALING* scaling, const bool* ifChangeIntParam, const int* intParam,
                         const bool* /*ifChangeFloatParam*/, const double* /*floatParam*/) {
    setInt(ifChangeIntParam, intParam, IF_RUIZ_SCALING, scaling->ifRuizScaling);
    setInt(ifChangeIntParam, intParam, IF_L2_SCALING, scaling->ifL2Scaling);
    setInt(ifChangeIntParam, intParam, IF_PC_SCALING, scaling->ifPcScaling);
    return 0;
}

// No parameter is stored in this record; the signature merely follows the other setters.
int iterates_SetUserParam(FOLP_ITERATES* /*iterates*/, const bool* /*ifChangeIntParam*/, const int* /*intParam*/,
                          const bool* /*ifChangeFloatParam*/, const double* /*floatParam*/) {
    return 0;
}

int timers_SetUserParam(FOLP_TIMERS* /*timers*/, const bool* /*ifChangeIntParam*/, const int* /*intParam*/,
                        const bool* /*ifChangeFloatParam*/, const double* /*floatParam*/) {
    return 0;
}

// Hands the same arrays to each record's setter, which picks out its own indices. PDHG_Alloc must
// have run, as the records are used without a check; only the scaling may be null.
int PDHG_SetUserParam(FOLP_SOLVER* solver, const bool* ifChangeIntParam, const int* intParam,
                      const bool* ifChangeFloatParam, const double* floatParam) {
    settings_SetUserParam(solver->settings.get(), ifChangeIntParam, intParam, ifChangeFloatParam, floatParam);
    stepsize_SetUserParam(solver->stepsize.get(), ifChangeIntParam, intParam, ifChangeFloatParam, floatParam);
    if (solver->scaling != nullptr)
        scaling_SetUserParam(solver->scaling, ifChangeIntParam, intParam, ifChangeFloatParam, floatParam);
    resobj_SetUserParam(solver->resobj.get(), ifChangeIntParam, intParam, ifChangeFloatParam, floatParam);
    // Printed last, so that the listing shows the values in force and not merely those the user
    // gave.
    PDHG_PrintPDHGParam(solver);
    return 0;
}

namespace {

// Links an option word to its place in one of the two parameter arrays; is_int tells which array
// the index belongs to.
struct CommandOption {
    const char* name;
    bool is_int;
    int index;
};
// The words are matched exactly, including case. A new option needs a row here and also a setter
// that copies its index into a record, otherwise the value stays in the array.
constexpr CommandOption kCommandOptions[] = {
    {"-nIterLim", true, N_ITER_LIM},
    {"-ifScaling", true, IF_SCALING},
    {"-iScalingMethod", true, I_SCALING_METHOD},
    {"-eLineSearchMethod", true, E_LINE_SEARCH_METHOD},
    {"-eRestartMethod", true, E_RESTART_METHOD},
    {"-ifRuizScaling", true, IF_RUIZ_SCALING},
    {"-ifL2Scaling", true, IF_L2_SCALING},
    {"-ifPcScaling", true, IF_PC_SCALING},
    {"-nLogLevel", true, N_LOG_LEVEL},
    {"-nLogInt", true, N_LOG_INTERVAL},
    {"-ifPre", true, IF_PRESOLVE},
    {"-dScalingLimit", false, D_SCALING_LIMIT},
    {"-dPrimalTol", false, D_PRIMAL_TOL},
    {"-dDualTol", false, D_DUAL_TOL},
    {"-dGapTol", false, D_GAP_TOL},
    {"-dFeasTol", false, D_FEAS_TOL},
    {"-dTimeLim", false, D_TIME_LIM},
};

}  // namespace

// Translates option words into the flag and value arrays, which must have N_INT_USER_PARAM and
// N_FLOAT_USER_PARAM places. Returns 1 after printing the help and 0 otherwise. Only the flags are
// cleared at the start, so values without a flag are meaningless.
int getUserParam(int argc, const char* const* argv, bool* ifChangeIntParam, int* intParam, bool* ifChangeFloatParam,
                 double* floatParam) {
    std::fill(ifChangeIntParam, ifChangeIntParam + N_INT_USER_PARAM, false);
    std::fill(ifChangeFloatParam, ifChangeFloatParam + N_FLOAT_USER_PARAM, false);
    if (argc < 2) return 0;
    // Stopping one short of the end guarantees that argv[i + 1] exists for the value of an option.
    // Unknown words are passed over, and if an option is repeated the last one wins.
    for (int i = 0; i < argc - 1; ++i) {
        if (std::strcmp(argv[i], "-h") == 0) {
            PDHG_PrintUserParamHelper();
            return 1;
        }
        for (const CommandOption& option : kCommandOptions) {
            if (std::strcmp(argv[i], option.name) != 0) continue;
            if (option.is_int) {
                ifChangeIntParam[option.index] = true;
                // Text that is not a number becomes 0 and still sets the flag, so it overrides the
                // default.
                intParam[option.index] = std::atoi(argv[i + 1]);
            } else {
                ifChangeFloatParam[option.index] = true;
                floatParam[option.index] = std::atof(argv[i + 1]);
            }
        }
    }
    return 0;
}

// Lists the effective parameters from log level 2 on. The settings, step size and residual records
// must exist, while the scaling may be null.
void PDHG_PrintPDHGParam(const FOLP_SOLVER* solver) {
    const FOLP_SETTINGS& s = *solver->settings;
    if (s.nLogLevel < 2) return;
    char line[folp_line];
    const std::string rule(50, '-');
    infoLine(rule.c_str());
    infoLine("CUPDHG Parameters:");
    infoLine(rule.c_str());
    const FOLP_SCALING* sc = solver->scaling;
    // Both helpers share one line buffer, which works because each line is logged before the next
    // is formatted. The format must hold one conversion that fits the value.
    auto int_line = [&](const char* format, int value) {
        std::snprintf(line, sizeof line, format, value);
        infoLine(line);
    };
    auto double_line = [&](const char* format, double value) {
        std::snprintf(line, sizeof line, format, value);
        infoLine(line);
    };
    int_line("    nIterLim:          %d", s.nIterLim);
    double_line("    dTimeLim (sec):    %.2f", s.dTimeLim);
    int_line("    ifScaling:         %d", s.ifScaling);
    // Without a scaling record the line shows 1, the default that the help text gives; the next
    // two do likewise with 0 and 1.
    int_line("    ifRuizScaling:     %d", sc != nullptr ? sc->ifRuizScaling : 1);
    int_line("    ifL2Scaling:       %d", sc != nullptr ? sc->ifL2Scaling : 0);
    int_line("    ifPcScaling:       %d", sc != nullptr ? sc->ifPcScaling : 1);
    int_line("    eLineSearchMethod: %d", solver->stepsize->eLineSearchMethod);
    double_line("    dPrimalTol:        %.4e", s.dPrimalTol);
    double_line("    dDualTol:          %.4e", s.dDualTol);
    double_line("    dGapTol:           %.4e", s.dGapTol);
    double_line("    dFeasTol:          %.4e", solver->resobj->dFeasTol);
    int_line("    eRestartMethod:    %d", s.eRestartMethod);
    int_line("    nLogLevel:       %d", s.nLogLevel);
    int_line("    nLogInterval:    %d", s.nLogInterval);
    infoLine(rule.c_str());
}

void PDHG_PrintUserParamHelper() {
    // One help entry. second continues the description on a line of its own and is null when the
    // first line suffices.
    struct Help {
        const char* first;
        const char* second;
        const char* type;
        const char* value;
        const char* range;
    };
    // The defaults here are plain text, not read from the records, so a changed default has to be
    // entered in this table as well.
    static constexpr Help kHelp[] = {
        {"    -nIterLim:  maximum iteration number", nullptr, "int", "INT_MAX", ">= 0"},
        {"    -ifScaling: whether to use scaling", nullptr, "bool", "true", "true or false"},
        {"    -eLineSearchMethod: which line search method to use",
         "                        0-Fixed, 1-Malitsky (not support), 2-Adaptive", "int", "2", "0 to 2"},
        {"    -dPrimalTol: primal tolerance", nullptr, "double", "1e-4", ">= 0"},
        {"    -dDualTol: dual tolerance", nullptr, "double", "1e-4", ">= 0"},
        {"    -dGapTol: gap tolerance", nullptr, "double", "1e-4", ">= 0"},
        {"    -dFeasTol: feasibility tolerance", nullptr, "double", "1e-8", ">= 0"},
        {"    -dTimeLim: time limit (in seconds)", nullptr, "double", "3600", ">= 0"},
        {"    -eRestartMethod: which restart method to use", "                     0-None, 1-KKTversion", "int", "1",
         "0 to 1"},
        {"    -ifRuizScaling: whether to use Ruiz scaling", nullptr, "bool", "true", "true or false"},
        {"    -ifL2Scaling: whether to use L2 scaling", nullptr, "bool", "false", "true or false"},
        {"    -ifPcScaling: whether to use Pock-Chambolle scaling", nullptr, "bool", "true", "true or false"},
    };
    infoLine("CUPDHG User Parameters:");
    infoLine("    -h: print this helper");
    char line[folp_line];
    for (const Help& h : kHelp) {
        infoLine(h.first);
        if (h.second != nullptr) infoLine(h.second);
        // An empty string printed with width 16 yields the indentation, so type, default and range
        // line up under the description.
        std::snprintf(line, sizeof line, "%16stype:    %s", "", h.type);
        infoLine(line);
        std::snprintf(line, sizeof line, "%16sdefault: %s", "", h.value);
        infoLine(line);
        std::snprintf(line, sizeof line, "%16srange:   %s", "", h.range);
        infoLine(line);
    }
}

// The banner of the command-line program; the library prints none.
void PDHG_PrintHugeCUPDHG() {}

}  // namespace linh::folp
