#pragma once

// LINH's entry to FOLP-C: the LP in LINH's form is turned into FOLP-C's
// solver form (equalities first, then >= rows; two-sided and free rows get
// a slack column), LINH's options into FOLP-C's parameters, and the answer
// back into LINH's solution and model status.

#include <vector>

#include "solvers/linh/lp/HgLp.h"
#include "solvers/linh/lp/HgLpSolverObject.h"
#include "solvers/linh/util/HgOptions.h"
#include "solvers/linh/util/HgStatus.h"

namespace linh {

HgStatus solveLpFolp(HgLpSolverObject& solver_object);
HgStatus solveLpFolp(const HgOptions& options, HgTimer& timer, const HgLp& lp, HgBasis& basis, HgSolution& solution,
                     HgModelStatus& model_status, HgInfo& info, HgCallback& callback);

namespace folp {

// The LP in solver form.
struct FolpFormulation {
    int nRows = 0;
    int nCols = 0;
    int nnz = 0;
    int nEqs = 0;
    int nCols_origin = 0;
    std::vector<double> cost, rhs, lower, upper;
    std::vector<int> csc_beg, csc_idx;
    std::vector<double> csc_val;
    double offset = 0.0;
    double sense = 1.0;
    std::vector<int> constraint_new_idx;
    std::vector<int> constraint_type;
};

void formulateLP_hg(const HgLp& lp, FolpFormulation& form);
int getFolpLogLevel(const HgOptions& options);
void getUserParamsFromOptions(const HgOptions& options, bool* ifChangeIntParam, int* intParam, bool* ifChangeFloatParam,
                              double* floatParam);

// A report of a first-order solution to LINH's log: the values and duals,
// then per column and row its bounds, value, primal residual, dual and
// their complementarity, and the counts, sums and maxima of the primal and
// dual infeasibilities.
void analysePdlpSolution(const HgOptions& options, const HgLp& lp, const HgSolution& solution);

// FOLP-C on LINH's LP with the given files: a one-line JSON statistics
// record at stats_path and a JSON solution at solution_path (either may be
// null).
HgStatus solveLpFolpWithFiles(const HgOptions& options, const HgLp& lp, HgBasis& basis, HgSolution& solution,
                              HgModelStatus& model_status, HgInfo& info, const char* stats_path,
                              const char* solution_path);

}  // namespace folp

}  // namespace linh
