#pragma once
// The facade's entry to the active-set QP solver, which lives in a layer
// above it: the QP layer installs its solve function (installQpSolver());
// until then the facade refuses QPs. The function receives the model, the
// options and timer of the run and the facade's records to fill.
#include <atomic>

#include "solvers/linh/lp/HgBasis.h"
#include "solvers/linh/lp/HgHessian.h"
#include "solvers/linh/lp/HgModelStatus.h"
#include "solvers/linh/lp/HgSolution.h"
#include "solvers/linh/util/HgOptions.h"
#include "solvers/linh/util/HgTimer.h"

namespace linh {

struct HgQpRun {
    const HgModel& model;
    const HgOptions& options;
    HgTimer& timer;
    HgModelStatus& model_status;
    // Read as a possible hot start; overwritten unless the result is 2.
    HgBasis& basis;
    HgSolution& solution;
    int phase1_iterations = 0;
    int qp_iterations = 0;
};

// 0 success, 1 warning (a limit or an interruption), 2 error.
using HgQpSolveFunction = int (*)(HgQpRun& run);

void setQpSolveFunction(HgQpSolveFunction function);
HgQpSolveFunction qpSolveFunction();

}  // namespace linh
