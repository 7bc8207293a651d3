#pragma once

// FOLP-C's records: the constraint matrix in its storage forms, the problem
// in solver form (min c'x + offset, A x = b on the first nEqs rows, A x >= b
// on the others, l <= x <= u), the solver record with everything the PDHG
// iteration keeps between iterations, the scaling record, and the kernels
// and products every part of the method calls. Arrays are std::vectors, so
// a failed allocation throws std::bad_alloc; the solve entries catch it and
// report the failure as their error code.

#include <cstddef>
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
// One record at a time: 0 on success, 1 when an allocation fails. A record
// made by *_create is released by its *_clear (null is ignored).
int dense_create(FOLP_DENSE_MATRIX** out);
int csr_create(FOLP_CSR_MATRIX** out);
int csc_create(FOLP_CSC_MATRIX** out);
int dense_alloc(FOLP_DENSE_MATRIX* dst, int nRows, int nCols, const double* data);
int csr_alloc(FOLP_CSR_MATRIX* dst, int nRows, int nCols, int nnz, const int* rowStart, const int* colIndex,
              const double* value);
int csc_alloc(FOLP_CSC_MATRIX* dst, int nRows, int nCols, int nnz, const int* colStart, const int* rowIndex,
              const double* value);
int dense_copy(FOLP_DENSE_MATRIX* dst, const FOLP_DENSE_MATRIX* src);
int csr_copy(FOLP_CSR_MATRIX* dst, const FOLP_CSR_MATRIX* src);
int csc_copy(FOLP_CSC_MATRIX* dst, const FOLP_CSC_MATRIX* src);
// Dense and compressed forms into each other; an entry of a dense matrix
// is stored unless it equals 0 (NaN is stored).
int dense2csr(FOLP_CSR_MATRIX* dst, const FOLP_DENSE_MATRIX* src);
int dense2csc(FOLP_CSC_MATRIX* dst, const FOLP_DENSE_MATRIX* src);
int csr2dense(FOLP_DENSE_MATRIX* dst, const FOLP_CSR_MATRIX* src);
int csc2dense(FOLP_DENSE_MATRIX* dst, const FOLP_CSC_MATRIX* src);
void dense_clear(FOLP_DENSE_MATRIX* matrix);
void csr_clear(FOLP_CSR_MATRIX* matrix);
void csc_clear(FOLP_CSC_MATRIX* matrix);
void csc_clear_host(FOLP_CSC_MATRIX* matrix);
void data_clear(FOLP_DATA* data);

// ---- compressed-sparse toolkit ----
std::unique_ptr<FOLP_CS> folp_dcs_spalloc(int m, int n, int nzmax, bool values, bool triplet);
// The compressed transpose; each column of the result lists its entries in
// ascending column order of A. Null when A is not compressed.
std::unique_ptr<FOLP_CS> folp_dcs_transpose(const FOLP_CS* A, bool values);
// Raw blocks of max(n, 1) elements of `size` bytes; free returns null;
// realloc keeps the old block (and sets *ok to 0) when it cannot grow it.
void* folp_dcs_malloc(int n, std::size_t size);
void* folp_dcs_calloc(int n, std::size_t size);
void* folp_dcs_free(void* p);
void* folp_dcs_realloc(void* p, int n, std::size_t size, int* ok);
// Capacity nzmax (<= 0: the entries in use); 1 on success.
int folp_dcs_sprealloc(FOLP_CS* A, int nzmax);
// Appends a triplet, doubling the capacity when full; 0 for a negative
// index or a compressed matrix.
int folp_dcs_entry(FOLP_CS* T, int row, int col, double value);
// Triplets to compressed columns; duplicates stay separate entries.
std::unique_ptr<FOLP_CS> folp_dcs_compress(const FOLP_CS* T);
// p[k] = c[0] + ... + c[k-1] and c[k] = p[k] for k < n, p[n] the total,
// which is returned (-1 for a null array).
double folp_dcs_cumsum(std::int32_t* p, std::int32_t* c, int n);
// The largest column sum of magnitudes; -1 without values or compression.
double folp_dcs_norm(const FOLP_CS* A);
std::unique_ptr<FOLP_CS> folp_dcs_done(std::unique_ptr<FOLP_CS> C, void* w, void* x, bool ok);
std::unique_ptr<FOLP_CS> folp_dcs_spfree(std::unique_ptr<FOLP_CS> A);
// The matrix through the info hook (brief: up to the 22nd entry); 0 and
// "(null)" to the warning hook for a null matrix.
int folp_dcs_print(const FOLP_CS* A, bool brief);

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
void folp_diffTwoNormSquared(FOLP_SOLVER* solver, const double* x, const double* y, int n, double* out);
void folp_diffDotDiff(FOLP_SOLVER* solver, const double* x1, const double* x2, const double* y1, const double* y2,
                      int n, double* out);
void folp_projLowerBound(double* x, const double* lb, int n);
void folp_projUpperBound(double* x, const double* ub, int n);
void folp_projSamelb(double* x, int n, double b);
void folp_projSameub(double* x, int n, double b);
void folp_projSameLowerBound(double* x, int n, double b);
void folp_projSameUpperBound(double* x, int n, double b);
void folp_projPositive(double* x, int n);
void folp_projNegative(double* x, int n);
// out_i = 1 where values_i lies above (haslb, hasLower) or below (hasub,
// hasUpper) the bound, else 0.
void folp_haslb(double* out, const double* values, double bound, int n);
void folp_hasub(double* out, const double* values, double bound, int n);
void folp_hasLower(double* out, const double* values, double bound, int n);
void folp_hasUpper(double* out, const double* values, double bound, int n);
// Strides are accepted and not used: every vector is contiguous.
double nrm2(int n, const double* x, int stride);
double nrminf(int n, const double* x, int stride);
double dot(int n, const double* x, int incx, const double* y, int incy);
double Dotprod_Neumaier(const double* x, const double* y, int n);
void AddToVector(double* x, const double* y, int n, double alpha);
// x += alpha times column j (row i) of the problem's matrix.
void ScatterCol(FOLP_SOLVER* solver, int j, double* x, double alpha);
void ScatterRow(FOLP_SOLVER* solver, int i, double* x, double alpha);
void AxCPU(FOLP_SOLVER* solver, double* ax, const double* x);
void ATyCPU(FOLP_SOLVER* solver, double* aty, const double* y);

// ---- problem, solver and parameters ----
int problem_alloc(FOLP_PROBLEM* problem, int nRows, int nCols, int nEqs, const double* cost, double offset,
                  double sense, const void* matrix, FOLP_MATRIX_FORMAT source_format, FOLP_MATRIX_FORMAT target_format,
                  const double* rhs, const double* lower, const double* upper, double* build_time, double* copy_time);
// Records one by one: 0 on success, 1 when an allocation fails.
int problem_create(FOLP_PROBLEM** out);
void problem_clear(FOLP_PROBLEM* problem);
int PDHG_Create(FOLP_SOLVER** out, FOLP_PROBLEM* problem, FOLP_SCALING* scaling);
int settings_Alloc(std::unique_ptr<FOLP_SETTINGS>& settings);
int stepsize_Alloc(std::unique_ptr<FOLP_STEPSIZE>& stepsize);
int timers_Alloc(std::unique_ptr<FOLP_TIMERS>& timers);
int vec_Alloc(FOLP_VEC* vec, int n);
int resobj_Alloc(FOLP_RESOBJ* resobj, const FOLP_PROBLEM* problem, int nCols, int nRows);
int iterates_Alloc(FOLP_ITERATES* iterates, int nCols, int nRows);
// Completes a solver whose problem and scaling the caller has set.
int PDHG_Alloc(FOLP_SOLVER* solver);
void settings_clear(std::unique_ptr<FOLP_SETTINGS>& settings);
void stepsize_clear(std::unique_ptr<FOLP_STEPSIZE>& stepsize);
void timers_clear(std::unique_ptr<FOLP_TIMERS>& timers);
void vec_clear(std::unique_ptr<FOLP_VEC>& vec);
void resobj_clear(std::unique_ptr<FOLP_RESOBJ>& resobj);
void iterates_clear(std::unique_ptr<FOLP_ITERATES>& iterates);
void scaling_clear(FOLP_SCALING* scaling);
// Releases the solver and everything it owns (not the problem nor the
// scaling record); null is ignored.
void PDHG_Clear(FOLP_SOLVER* solver);
void PDHG_Destroy(FOLP_SOLVER** solver);
void PDHG_Init_Data(FOLP_SOLVER* solver);
// Seconds on a steady clock (not calendar time), so every timing and time
// limit of FOLP-C moves smoothly.
double getTimeStamp();
double my_clock();
void PDHG_Compute_SolvingTime(FOLP_SOLVER* solver);
// True when the time limit has passed or the process's stop signal has
// been given; refreshes dSolvingTime.
bool PDHG_Time_Is_Up(FOLP_SOLVER* solver);
void Ax(FOLP_SOLVER* solver, FOLP_VEC* ax, const FOLP_VEC* x);
void ATy(FOLP_SOLVER* solver, FOLP_VEC* aty, const FOLP_VEC* y);
int PDHG_SetUserParam(FOLP_SOLVER* solver, const bool* ifChangeIntParam, const int* intParam,
                      const bool* ifChangeFloatParam, const double* floatParam);
// The parameters of one record each (the entries of the table that belong
// to it).
int settings_SetUserParam(FOLP_SETTINGS* settings, const bool* ifChangeIntParam, const int* intParam,
                          const bool* ifChangeFloatParam, const double* floatParam);
int resobj_SetUserParam(FOLP_RESOBJ* resobj, const bool* ifChangeIntParam, const int* intParam,
                        const bool* ifChangeFloatParam, const double* floatParam);
int stepsize_SetUserParam(FOLP_STEPSIZE* stepsize, const bool* ifChangeIntParam, const int* intParam,
                          const bool* ifChangeFloatParam, const double* floatParam);
int scaling_SetUserParam(FOLP_SCALING* scaling, const bool* ifChangeIntParam, const int* intParam,
                         const bool* ifChangeFloatParam, const double* floatParam);
int iterates_SetUserParam(FOLP_ITERATES* iterates, const bool* ifChangeIntParam, const int* intParam,
                          const bool* ifChangeFloatParam, const double* floatParam);
int timers_SetUserParam(FOLP_TIMERS* timers, const bool* ifChangeIntParam, const int* intParam,
                        const bool* ifChangeFloatParam, const double* floatParam);
int getUserParam(int argc, const char* const* argv, bool* ifChangeIntParam, int* intParam, bool* ifChangeFloatParam,
                 double* floatParam);
void PDHG_PrintPDHGParam(const FOLP_SOLVER* solver);
void PDHG_PrintUserParamHelper();
void PDHG_PrintHugeCUPDHG();

// ---- scaling ----
int Init_Scaling(int log_level, FOLP_SCALING* scaling, int nCols, int nRows, const double* cost, const double* rhs);
int PDHG_Scale_Data(int log_level, FOLP_CSC_MATRIX* matrix, int ifScaling, FOLP_SCALING* scaling, double* cost,
                    double* lower, double* upper, double* rhs);

// ---- iteration, residuals, restarts ----
void PDHG_Init_Variables(const int* warm_start, FOLP_SOLVER* solver);
// x := max(min(x, u), l): the lower bound wins where the bounds cross.
void PDHG_Project_Bounds(FOLP_SOLVER* solver, double* x);
// The two half-steps of one iteration: xN from x and A'y, yN from y, Ax and
// A xN (the rows beyond the equations kept non-negative).
void PDHG_primalGradientStep(FOLP_SOLVER* solver, double* xN, const double* x, const double* aty, double tau);
void PDHG_dualGradientStep(FOLP_SOLVER* solver, double* yN, const double* y, const double* ax, const double* axN,
                           double sigma);
// The step rules: fixed steps; adaptive steps (1 when the time limit
// stopped the search); the Malitsky-Pock rule, which is not provided.
void PDHG_Update_Iterate_Constant_Step_Size(FOLP_SOLVER* solver);
int PDHG_Update_Iterate_Adaptive_Step_Size(FOLP_SOLVER* solver);
void PDHG_Update_Iterate_Malitsky_Pock();
// Adds the next iterate to the weighted sums of the averages.
void PDHG_Update_Average(FOLP_SOLVER* solver);
int PDHG_Init_Step_Sizes(FOLP_SOLVER* solver);
void PDHG_Power_Method(FOLP_SOLVER* solver, double* lambda);
int PDHG_Update_Iterate(FOLP_SOLVER* solver);
void folp_compute_interaction_and_movement(FOLP_SOLVER* solver, double* movement, double* interaction);
void PDHG_Compute_Average_Iterate(FOLP_SOLVER* solver);
void PDHG_Compute_Step_Size_Ratio(FOLP_SOLVER* solver);
// Objectives and residual norms of one iterate in the unscaled problem's
// units; x and spare are not read by the dual measure.
void PDHG_Compute_Primal_Feasibility(FOLP_SOLVER* solver, double* residual, const double* ax, const double* x,
                                     double* feas, double* obj);
void PDHG_Compute_Dual_Feasibility(FOLP_SOLVER* solver, double* residual, const double* aty, const double* x,
                                   const double* y, double* feas, double* obj, double* spare, double* slack_pos,
                                   double* slack_neg);
// The infeasibility certificates of one iterate.
void PDHG_Compute_Primal_Infeasibility(FOLP_SOLVER* solver, const double* y, const double* slack_pos,
                                       const double* slack_neg, const double* aty, double dual_obj, double* obj_out,
                                       double* res_out);
void PDHG_Compute_Dual_Infeasibility(FOLP_SOLVER* solver, const double* x, const double* ax, double* obj_out,
                                     double* res_out, double primal_obj);
void PDHG_Compute_Residuals(FOLP_SOLVER* solver);
void PDHG_Compute_Infeas_Residuals(FOLP_SOLVER* solver);
int PDHG_Check_Termination(FOLP_SOLVER* solver, int log);
int PDHG_Check_Termination_Average(FOLP_SOLVER* solver, int log);
// INFEASIBLE when the certificate holds, else FEASIBLE.
int PDHG_Check_Primal_Infeasibility(FOLP_SOLVER* solver, double objective, double residual);
int PDHG_Check_Dual_Infeasibility(FOLP_SOLVER* solver, double objective, double residual);
int PDHG_Check_Infeasibility(FOLP_SOLVER* solver, int log);
double PDHG_Restart_Score_GPU(double weight_squared, double primal_feas, double dual_feas, double gap);
int PDHG_Check_Restart_GPU(FOLP_SOLVER* solver);
void PDHG_Restart_Iterate(FOLP_SOLVER* solver);
// Restarts when the check asks for it.
void PDHG_Restart_Iterate_GPU(FOLP_SOLVER* solver);
// 1 when the current gap and primal residual are both more than twice the
// average's (a restart test the driver does not use).
int PDHG_Check_Restart_Merit_Function(FOLP_SOLVER* solver);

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

// The norms of one line of the iteration debug log, in the order written.
struct DebugPdlpData {
    double ax_norm = 0.0;
    double aty_norm = 0.0;
    double ax_average_norm = 0.0;
    double aty_average_norm = 0.0;
    double x_average_norm = 0.0;
};
void debugPdlpDataInitialise(DebugPdlpData* data);
// Writers of the debug log file; each does nothing for a null file.
void debugPdlpIterHeaderLog(FILE* file);
void debugPdlpIterLog(FILE* file, int iteration, const DebugPdlpData* norms, double beta, double primal_step,
                      double dual_step);
void debugPdlpFeasOptLog(FILE* file, int iteration, const char* label, double primal_obj, double dual_obj, double gap,
                         double primal_feas, double dual_feas);
void debugPdlpRestarScoretLog(FILE* file, double weight_squared, double primal_feas, double dual_feas, double gap);
void debugPdlpFinalSolutionLog(FILE* file, const double* x, int nx, const double* y, int ny);

// ---- diagnostic printers (info hook unless said otherwise) ----
void PDHG_Print_Header();
void PDHG_Print_Iter(const FOLP_SOLVER* solver);
// Composes the average iterate's row; nothing is written.
void PDHG_Print_Iter_Average(const FOLP_SOLVER* solver);
// Counts the kinds of columns and rows and warns of free columns and
// singleton rows.
void PDHG_Check_Data(const FOLP_SOLVER* solver);
// The step sizes to the debug hook.
void PDHG_Dump_Stats(const FOLP_SOLVER* solver);
void vecPrint(const char* name, const double* values, int n);
void vecIntPrint(const char* name, const int* values, int n);
void csrPrintDense(const char* name, const FOLP_CSR_MATRIX* matrix);
void cscPrintDense(const char* name, const FOLP_CSC_MATRIX* matrix);

}  // namespace linh::folp
