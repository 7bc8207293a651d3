#pragma once

// FOLP-C's records: the constraint matrix in its storage forms, the problem
// in solver form (min c'x + offset, A x = b on the first nEqs rows, A x >= b
// on the others, l <= x <= u), the solver record with everything the PDHG
// iteration keeps between iterations, the scaling record, and the kernels
// and products every part of the method calls. Arrays are std::vectors, so
// a failed allocation throws std::bad_alloc; the solve entries catch it and
// report the failure as their error code.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "solvers/linh/pdlp/glbopts.h"

namespace zb::events {
class timer;
}

namespace linh::folp {

struct FOLP_DENSE_MATRIX {
    std::int32_t nRows = 0;
    std::int32_t nCols = 0;
    std::vector<double> data;  // row by row
};

struct FOLP_CSR_MATRIX {
    std::int32_t nRows = 0;
    std::int32_t nCols = 0;
    std::int32_t nMatElem = 0;
    std::vector<std::int32_t> rowStart;
    std::vector<std::int32_t> colIndex;
    std::vector<double> value;
};

struct FOLP_CSC_MATRIX {
    std::int32_t nRows = 0;
    std::int32_t nCols = 0;
    std::int32_t nMatElem = 0;
    std::vector<std::int32_t> colStart;
    std::vector<std::int32_t> rowIndex;
    std::vector<double> value;
    double dMaxAbs = 0.0;
};

struct FOLP_DATA {
    std::int32_t nRows = 0;
    std::int32_t nCols = 0;
    FOLP_MATRIX_FORMAT eFormat = CSC;
    std::unique_ptr<FOLP_DENSE_MATRIX> dense;
    std::unique_ptr<FOLP_CSR_MATRIX> csr;
    std::unique_ptr<FOLP_CSC_MATRIX> csc;
    std::int32_t eDevice = 0;
};

// A compressed (nz == -1) or triplet (nz >= 0) sparse matrix.
struct FOLP_CS {
    std::int32_t nzmax = 1;
    std::int32_t m = 0;
    std::int32_t n = 0;
    std::vector<std::int32_t> p;
    std::vector<std::int32_t> i;
    std::vector<double> x;  // empty for a pattern-only matrix
    std::int32_t nz = -1;
};

struct FOLP_PROBLEM {
    std::unique_ptr<FOLP_DATA> data;
    std::vector<double> lower, upper, cost, rhs;
    std::int32_t nRows = 0, nCols = 0, nEqs = 0;
    std::vector<double> hasLower, hasUpper;
    double dOffset = 0.0;
    double dSense = 1.0;
};

struct FOLP_SETTINGS {
    std::int32_t ifScaling = 1;
    std::int32_t iScalingMethod = 3;
    double dScalingLimit = 5.0;
    double dPrimalTol = 1e-4;
    double dDualTol = 1e-4;
    double dGapTol = 1e-4;
    std::int32_t nIterLim = 2147483647;
    double dTimeLim = 3600.0;
    std::int32_t nLogLevel = 2;
    std::int32_t nLogInterval = 100;
    std::int32_t eRestartMethod = 1;
};

struct FOLP_RESOBJ {
    double dFeasTol = 1e-8;
    double dPrimalObj = 0, dDualObj = 0, dDualityGap = 0;
    double dPrimalFeas = 0, dDualFeas = 0, dRelDualityGap = 0;
    std::vector<double> primalResidual, dualResidual;
    std::vector<double> dSlackPos, dSlackNeg, dSlackPosAverage, dSlackNegAverage;
    std::vector<double> dLowerFiltered, dUpperFiltered;
    std::int32_t primalCode = FEASIBLE, dualCode = FEASIBLE;
    std::int32_t terminationInfeasIterate = LAST_ITERATE;
    double dPrimalInfeasObj = 0, dDualInfeasObj = 0;
    double dPrimalInfeasRes = 1.0, dDualInfeasRes = 1.0;
    double dPrimalInfeasObjAverage = 0, dDualInfeasObjAverage = 0;
    double dPrimalInfeasResAverage = 1.0, dDualInfeasResAverage = 1.0;
    std::vector<double> infeasX, infeasAx, infeasBound;
    std::vector<double> infeasY, infeasSlackPos, infeasSlackNeg, infeasAty;
    double dPrimalObjAverage = 0, dDualObjAverage = 0, dDualityGapAverage = 0;
    double dPrimalFeasAverage = 0, dDualFeasAverage = 0, dRelDualityGapAverage = 0;
    std::vector<double> primalResidualAverage, dualResidualAverage;
    double dPrimalFeasLastRestart = 0, dDualFeasLastRestart = 0, dDualityGapLastRestart = 0;
    double dPrimalFeasLastCandidate = 0, dDualFeasLastCandidate = 0, dDualityGapLastCandidate = 0;
    std::int32_t terminationCode = TIMELIMIT_OR_ITERLIMIT;
    std::int32_t terminationIterate = LAST_ITERATE;
};

struct FOLP_VEC {
    std::int32_t len = 0;
    std::vector<double> data;
};

struct FOLP_ITERATES {
    std::int32_t nRows = 0, nCols = 0;
    std::int32_t iLastRestartIter = 0;
    std::vector<double> xSum, ySum, xLastRestart, yLastRestart;
    // Two slots each: slot nIter % 2 is the current iterate.
    FOLP_VEC x[2], y[2], ax[2], aty[2];
    FOLP_VEC xAverage, yAverage, axAverage, atyAverage;
};

struct FOLP_STEPSIZE {
    std::int32_t eLineSearchMethod = LINE_SEARCH_ADAPTIVE;
    double dPrimalStep = 0, dDualStep = 0;
    double dSumPrimalStep = 0, dSumDualStep = 0;
    double dWeightSquared = 0, dRatio = 0;
    std::int32_t nStepTrials = 0;
};

struct FOLP_TIMERS {
    std::int32_t nIter = 0;
    double dSolvingTime = 0, dSolvingBeg = 0, dScalingTime = 0, dPresolveTime = 0;
    double dAtyTime = 0, dAxTime = 0, dComputeResidualsTime = 0, dUpdateIteratesTime = 0;
    std::int32_t nAtyCalls = 0, nAxCalls = 0, nComputeResidualsCalls = 0, nUpdateIteratesCalls = 0;
};

struct FOLP_SCALING {
    std::int32_t ifScaled = 0;
    std::vector<double> rowScale, colScale;
    std::int32_t ifRuizScaling = 1;
    std::int32_t ifL2Scaling = 0;
    std::int32_t ifPcScaling = 1;
    std::int32_t nRuizTimes = 10;
    double dRuizNorm = folp_infinity;
    double dPcAlpha = 1.0;
    double dNormCost = 0.0;
    double dNormRhs = 0.0;
};

struct FOLP_SOLVER {
    FOLP_PROBLEM* problem = nullptr;  // not owned
    std::unique_ptr<FOLP_SETTINGS> settings;
    std::unique_ptr<FOLP_RESOBJ> resobj;
    std::unique_ptr<FOLP_ITERATES> iterates;
    std::unique_ptr<FOLP_STEPSIZE> stepsize;
    FOLP_SCALING* scaling = nullptr;  // not owned
    std::unique_ptr<FOLP_TIMERS> timers;
    std::unique_ptr<FOLP_VEC> vecQ;
    std::vector<double> buffer, buffer2;
    std::vector<double> rowScale, colScale;
    // The process's stop signal (Ctrl-C), which ends the solve like its time
    // limit; interrupted is set when it did.
    std::shared_ptr<zb::events::timer> global_timer;
    bool interrupted = false;
};

// ---- matrix forms ----
int data_alloc(FOLP_DATA* data, int nRows, int nCols, const void* source, FOLP_MATRIX_FORMAT source_format,
               FOLP_MATRIX_FORMAT target_format);
int csc_alloc_matrix(FOLP_CSC_MATRIX* dst, int nRows, int nCols, const void* src, FOLP_MATRIX_FORMAT source_format);
int csr_alloc_matrix(FOLP_CSR_MATRIX* dst, int nRows, int nCols, const void* src, FOLP_MATRIX_FORMAT source_format);
int dense_alloc_matrix(FOLP_DENSE_MATRIX* dst, int nRows, int nCols, const void* src, FOLP_MATRIX_FORMAT source_format);
int csc2csr(FOLP_CSR_MATRIX* dst, const FOLP_CSC_MATRIX* src);
int csr2csc(FOLP_CSC_MATRIX* dst, const FOLP_CSR_MATRIX* src);

// ---- compressed-sparse toolkit ----
std::unique_ptr<FOLP_CS> folp_dcs_spalloc(int m, int n, int nzmax, bool values, bool triplet);
// The compressed transpose; each column of the result lists its entries in
// ascending column order of A. Null when A is not compressed.
std::unique_ptr<FOLP_CS> folp_dcs_transpose(const FOLP_CS* A, bool values);

// ---- vector kernels (index order, one accumulator) ----
void folp_axpy(FOLP_SOLVER* solver, int n, const double* alpha, const double* x, double* y);
void folp_dot(FOLP_SOLVER* solver, int n, const double* x, const double* y, double* out);
void folp_twoNorm(FOLP_SOLVER* solver, int n, const double* x, double* out);
void folp_twoNormSquared(FOLP_SOLVER* solver, int n, const double* x, double* out);
void folp_scaleVector(FOLP_SOLVER* solver, double* x, int n, double alpha);
void folp_infNormIndex(FOLP_SOLVER* solver, int n, const double* x, int* index);
void folp_diffTwoNorm(FOLP_SOLVER* solver, const double* x, const double* y, int n, double* out);
void folp_edot(double* x, const double* y, int n);
void folp_ediv(double* x, const double* y, int n);
void folp_cdot(double* x, const double* y, int n);
void folp_cdiv(double* x, const double* y, int n);
void folp_projlb(double* x, const double* lb, int n);
void folp_projub(double* x, const double* ub, int n);
void folp_projPos(double* x, int n);
void folp_projNeg(double* x, int n);
void folp_filterlb(double* out, const double* lb, int n, double b);
void folp_filterub(double* out, const double* ub, int n, double b);
void folp_initvec(double* x, int n, double v);
double twoNorm(const double* x, int n);
double twoNormSquared(const double* x, int n);
double infNorm(const double* x, int n);
double GenNorm(const double* x, int n, double p);
double Dotprod(const double* x, const double* y, int n);
void ScaleVector(double* x, int n, double alpha);
void AxCPU(FOLP_SOLVER* solver, double* ax, const double* x);
void ATyCPU(FOLP_SOLVER* solver, double* aty, const double* y);

// ---- problem, solver and parameters ----
int problem_alloc(FOLP_PROBLEM* problem, int nRows, int nCols, int nEqs, const double* cost, double offset,
                  double sense, const void* matrix, FOLP_MATRIX_FORMAT source_format, FOLP_MATRIX_FORMAT target_format,
                  const double* rhs, const double* lower, const double* upper, double* build_time, double* copy_time);
int PDHG_Alloc(FOLP_SOLVER* solver);
void PDHG_Destroy(FOLP_SOLVER** solver);
// Seconds on a steady clock (not calendar time), so every timing and time
// limit of FOLP-C moves smoothly.
double getTimeStamp();
void PDHG_Compute_SolvingTime(FOLP_SOLVER* solver);
// True when the time limit has passed or the process's stop signal has
// been given; refreshes dSolvingTime.
bool PDHG_Time_Is_Up(FOLP_SOLVER* solver);
void Ax(FOLP_SOLVER* solver, FOLP_VEC* ax, const FOLP_VEC* x);
void ATy(FOLP_SOLVER* solver, FOLP_VEC* aty, const FOLP_VEC* y);
int PDHG_SetUserParam(FOLP_SOLVER* solver, const bool* ifChangeIntParam, const int* intParam,
                      const bool* ifChangeFloatParam, const double* floatParam);
int getUserParam(int argc, const char* const* argv, bool* ifChangeIntParam, int* intParam, bool* ifChangeFloatParam,
                 double* floatParam);
void PDHG_PrintPDHGParam(const FOLP_SOLVER* solver);
void PDHG_PrintUserParamHelper();

// ---- scaling ----
int Init_Scaling(int log_level, FOLP_SCALING* scaling, int nCols, int nRows, const double* cost, const double* rhs);
int PDHG_Scale_Data(int log_level, FOLP_CSC_MATRIX* matrix, int ifScaling, FOLP_SCALING* scaling, double* cost,
                    double* lower, double* upper, double* rhs);

// ---- iteration, residuals, restarts ----
void PDHG_Init_Variables(const int* warm_start, FOLP_SOLVER* solver);
int PDHG_Init_Step_Sizes(FOLP_SOLVER* solver);
void PDHG_Power_Method(FOLP_SOLVER* solver, double* lambda);
int PDHG_Update_Iterate(FOLP_SOLVER* solver);
void folp_compute_interaction_and_movement(FOLP_SOLVER* solver, double* movement, double* interaction);
void PDHG_Compute_Average_Iterate(FOLP_SOLVER* solver);
void PDHG_Compute_Step_Size_Ratio(FOLP_SOLVER* solver);
void PDHG_Compute_Residuals(FOLP_SOLVER* solver);
void PDHG_Compute_Infeas_Residuals(FOLP_SOLVER* solver);
int PDHG_Check_Termination(FOLP_SOLVER* solver, int log);
int PDHG_Check_Termination_Average(FOLP_SOLVER* solver, int log);
int PDHG_Check_Infeasibility(FOLP_SOLVER* solver, int log);
double PDHG_Restart_Score_GPU(double weight_squared, double primal_feas, double dual_feas, double gap);
int PDHG_Check_Restart_GPU(FOLP_SOLVER* solver);
void PDHG_Restart_Iterate(FOLP_SOLVER* solver);

// ---- driver ----
int PDHG_Solve(const int* warm_start, FOLP_SOLVER* solver);
int LP_SolvePDHG(FOLP_SOLVER* solver, const bool* ifChangeIntParam, const int* intParam, const bool* ifChangeFloatParam,
                 const double* floatParam, const char* fp, int nCols_origin, double* col_value, double* col_dual,
                 double* row_value, double* row_dual, int* value_valid, int* dual_valid, int ifSaveSol,
                 const char* fp_sol, const int* constraint_new_idx, const int* constraint_type, int* termination_code,
                 int* iterations);

// ---- result files and the restart debug line ----
void writeJson(const char* fout, const FOLP_SOLVER* solver);
void writeSol(const char* fout, int nCols, int nRows, const double* col_value, const double* col_dual,
              const double* row_value, const double* row_dual);
const char* folp_termination_text(int code);
const char* folp_iterate_text(int kind);
void debugPdlpRestartLog(FILE* file, int iteration, double current_score, double average_score);

}  // namespace linh::folp
