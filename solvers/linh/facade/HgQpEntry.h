#pragma once
// The facade's entry to the active-set QP solver, which lives in a layer
// above it: the QP layer implements the entry and whoever builds a
// linh_solver hands it one (HgSolverEntries); a solver built without it
// refuses QPs. `solve` receives the model, the options and timer of the run
// and the facade's records to fill.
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

class HgQpEntry {
public:
    virtual ~HgQpEntry() = default;
    // 0 success, 1 warning (a limit or an interruption), 2 error.
    virtual int solve(HgQpRun& run) const = 0;
};

}  // namespace linh
