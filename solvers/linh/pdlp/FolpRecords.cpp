#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/events/dispatcher.h"
#include "core/events/timer.h"
#include "core/services/global_root.h"
#include "solvers/linh/pdlp/FolpRecords.h"

namespace linh::folp {

namespace {

template <typename T>
std::vector<T> filled(int n, T v) {
    return std::vector<T>(static_cast<std::size_t>(std::max(n, 0)), v);
}

void infoLine(const char* text) { logc_i(text); }

}  // namespace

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
    if (problem->data->csc) {
        double largest = 0.0;
        for (int k = 0; k < problem->data->csc->nMatElem; ++k)
            largest = std::max(largest, std::fabs(problem->data->csc->value[static_cast<std::size_t>(k)]));
        problem->data->csc->dMaxAbs = largest;
    }
    start = getTimeStamp();
    const auto cols = static_cast<std::size_t>(nCols);
    problem->cost.assign(cost, cost + cols);
    problem->rhs.assign(rhs, rhs + static_cast<std::size_t>(nRows));
    problem->lower.assign(lower, lower + cols);
    problem->upper.assign(upper, upper + cols);
    if (copy_time != nullptr) *copy_time = getTimeStamp() - start;
    problem->hasLower.resize(cols);
    problem->hasUpper.resize(cols);
    for (std::size_t j = 0; j < cols; ++j) {
        problem->hasLower[j] = problem->lower[j] > -folp_infinity ? 1.0 : 0.0;
        problem->hasUpper[j] = problem->upper[j] < folp_infinity ? 1.0 : 0.0;
    }
    return 0;
}

int PDHG_Alloc(FOLP_SOLVER* solver) {
    const FOLP_PROBLEM& p = *solver->problem;
    const int nRows = p.nRows;
    const int nCols = p.nCols;
    if (zb::global_root* root = zb::current_root(); root != nullptr && root->dispatcher() != nullptr)
        solver->global_timer = root->dispatcher()->find_timer("global_timer");
    solver->settings = std::make_unique<FOLP_SETTINGS>();
    solver->timers = std::make_unique<FOLP_TIMERS>();
    solver->stepsize = std::make_unique<FOLP_STEPSIZE>();
    solver->vecQ = std::make_unique<FOLP_VEC>();
    solver->vecQ->len = nRows;
    solver->vecQ->data = filled(nRows, 0.0);
    const int buffer_size = std::max({nRows, nCols, folp_min_buffer});
    solver->buffer = filled(buffer_size, 0.0);
    solver->buffer2 = filled(buffer_size, 0.0);
    solver->colScale = filled(nCols, 0.0);
    solver->rowScale = filled(nRows, 0.0);

    auto r = std::make_unique<FOLP_RESOBJ>();
    for (auto* v :
         {&r->dualResidual, &r->dSlackPos, &r->dSlackNeg, &r->dSlackPosAverage, &r->dSlackNegAverage, &r->infeasX,
          &r->infeasBound, &r->infeasSlackPos, &r->infeasSlackNeg, &r->infeasAty, &r->dualResidualAverage})
        *v = filled(nCols, 0.0);
    for (auto* v : {&r->primalResidual, &r->infeasAx, &r->infeasY, &r->primalResidualAverage}) *v = filled(nRows, 0.0);
    r->dLowerFiltered = filled(nCols, 0.0);
    r->dUpperFiltered = filled(nCols, 0.0);
    folp_filterlb(r->dLowerFiltered.data(), p.lower.data(), nCols, -folp_infinity);
    folp_filterub(r->dUpperFiltered.data(), p.upper.data(), nCols, folp_infinity);
    solver->resobj = std::move(r);

    auto it = std::make_unique<FOLP_ITERATES>();
    it->nRows = nRows;
    it->nCols = nCols;
    it->xSum = filled(nCols, 0.0);
    it->xLastRestart = filled(nCols, 0.0);
    it->ySum = filled(nRows, 0.0);
    it->yLastRestart = filled(nRows, 0.0);
    auto vec = [](FOLP_VEC& v, int n) {
        v.len = n;
        v.data = filled(n, 0.0);
    };
    for (int s = 0; s < 2; ++s) {
        vec(it->x[s], nCols);
        vec(it->aty[s], nCols);
        vec(it->y[s], nRows);
        vec(it->ax[s], nRows);
    }
    vec(it->xAverage, nCols);
    vec(it->atyAverage, nCols);
    vec(it->yAverage, nRows);
    vec(it->axAverage, nRows);
    solver->iterates = std::move(it);
    return 0;
}

void PDHG_Destroy(FOLP_SOLVER** solver) {
    if (solver == nullptr || *solver == nullptr) return;
    delete *solver;
    *solver = nullptr;
}

double getTimeStamp() {
    using clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(clock::now().time_since_epoch()).count();
}

void PDHG_Compute_SolvingTime(FOLP_SOLVER* solver) {
    solver->timers->dSolvingTime = getTimeStamp() - solver->timers->dSolvingBeg;
}

bool PDHG_Time_Is_Up(FOLP_SOLVER* solver) {
    PDHG_Compute_SolvingTime(solver);
    if (solver->timers->dSolvingTime > solver->settings->dTimeLim) return true;
    if (solver->global_timer && solver->global_timer->is_expired()) {
        solver->interrupted = true;
        return true;
    }
    return false;
}

void Ax(FOLP_SOLVER* solver, FOLP_VEC* ax, const FOLP_VEC* x) {
    const double start = getTimeStamp();
    AxCPU(solver, ax->data.data(), x->data.data());
    solver->timers->dAxTime += getTimeStamp() - start;
    ++solver->timers->nAxCalls;
}

void ATy(FOLP_SOLVER* solver, FOLP_VEC* aty, const FOLP_VEC* y) {
    const double start = getTimeStamp();
    ATyCPU(solver, aty->data.data(), y->data.data());
    solver->timers->dAtyTime += getTimeStamp() - start;
    ++solver->timers->nAtyCalls;
}

int PDHG_SetUserParam(FOLP_SOLVER* solver, const bool* ifChangeIntParam, const int* intParam,
                      const bool* ifChangeFloatParam, const double* floatParam) {
    FOLP_SETTINGS& s = *solver->settings;
    auto set_int = [&](int index, auto& field) {
        if (ifChangeIntParam[index]) field = intParam[index];
    };
    set_int(N_ITER_LIM, s.nIterLim);
    set_int(IF_SCALING, s.ifScaling);
    set_int(I_SCALING_METHOD, s.iScalingMethod);
    set_int(E_LINE_SEARCH_METHOD, solver->stepsize->eLineSearchMethod);
    set_int(E_RESTART_METHOD, s.eRestartMethod);
    if (solver->scaling != nullptr) {
        set_int(IF_RUIZ_SCALING, solver->scaling->ifRuizScaling);
        set_int(IF_L2_SCALING, solver->scaling->ifL2Scaling);
        set_int(IF_PC_SCALING, solver->scaling->ifPcScaling);
    }
    set_int(N_LOG_LEVEL, s.nLogLevel);
    set_int(N_LOG_INTERVAL, s.nLogInterval);
    auto set_double = [&](int index, double& field) {
        if (ifChangeFloatParam[index]) field = floatParam[index];
    };
    set_double(D_SCALING_LIMIT, s.dScalingLimit);
    set_double(D_PRIMAL_TOL, s.dPrimalTol);
    set_double(D_DUAL_TOL, s.dDualTol);
    set_double(D_GAP_TOL, s.dGapTol);
    set_double(D_FEAS_TOL, solver->resobj->dFeasTol);
    set_double(D_TIME_LIM, s.dTimeLim);
    // A log interval that is not positive would make every check point
    // divide by zero; it keeps the default.
    if (s.nLogInterval < 1) s.nLogInterval = 100;
    PDHG_PrintPDHGParam(solver);
    return 0;
}

namespace {

struct CommandOption {
    const char* name;
    bool is_int;
    int index;
};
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

int getUserParam(int argc, const char* const* argv, bool* ifChangeIntParam, int* intParam, bool* ifChangeFloatParam,
                 double* floatParam) {
    std::fill(ifChangeIntParam, ifChangeIntParam + N_INT_USER_PARAM, false);
    std::fill(ifChangeFloatParam, ifChangeFloatParam + N_FLOAT_USER_PARAM, false);
    if (argc < 2) return 0;
    for (int i = 0; i < argc - 1; ++i) {
        if (std::strcmp(argv[i], "-h") == 0) {
            PDHG_PrintUserParamHelper();
            return 1;
        }
        for (const CommandOption& option : kCommandOptions) {
            if (std::strcmp(argv[i], option.name) != 0) continue;
            if (option.is_int) {
                ifChangeIntParam[option.index] = true;
                intParam[option.index] = std::atoi(argv[i + 1]);
            } else {
                ifChangeFloatParam[option.index] = true;
                floatParam[option.index] = std::atof(argv[i + 1]);
            }
        }
    }
    return 0;
}

void PDHG_PrintPDHGParam(const FOLP_SOLVER* solver) {
    const FOLP_SETTINGS& s = *solver->settings;
    if (s.nLogLevel < 2) return;
    char line[folp_line];
    const std::string rule(50, '-');
    infoLine(rule.c_str());
    infoLine("CUPDHG Parameters:");
    infoLine(rule.c_str());
    const FOLP_SCALING* sc = solver->scaling;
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
    struct Help {
        const char* first;
        const char* second;
        const char* type;
        const char* value;
        const char* range;
    };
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
        std::snprintf(line, sizeof line, "%16stype:    %s", "", h.type);
        infoLine(line);
        std::snprintf(line, sizeof line, "%16sdefault: %s", "", h.value);
        infoLine(line);
        std::snprintf(line, sizeof line, "%16srange:   %s", "", h.range);
        infoLine(line);
    }
}

}  // namespace linh::folp
