#pragma once
// The facade's road to the MIP solver. The facade sits below the MIP layer,
// so it declares the entry, the MIP layer implements it and whoever builds
// a linh_solver hands it one (HgSolverEntries): `solve` runs one
// branch-and-cut solve on the request and hands back what the facade copies
// into its solution and information; `presolve` runs the MIP presolve only.
// A solver built without the entry refuses MIPs.
#include <cstdint>
#include <string>
#include <vector>

#include "solvers/linh/facade/HgSubSolverCallTime.h"
#include "solvers/linh/lp/HgCallback.h"
#include "solvers/linh/lp/HgLp.h"
#include "solvers/linh/lp/HgLpUtils.h"
#include "solvers/linh/lp/HgModelStatus.h"
#include "solvers/linh/lp/HgSolution.h"
#include "solvers/linh/presolve/HgPostsolveStack.h"
#include "solvers/linh/util/HgOptions.h"

namespace linh {

struct HgMipRequest {
    HgCallback* callback = nullptr;
    const HgOptions* options = nullptr;
    const HgLp* lp = nullptr;
    // The user's starting point (values valid when given).
    const HgSolution* solution = nullptr;
    std::string solver_name;
};

struct HgMipOutcome {
    HgModelStatus model_status = HgModelStatus::kNotset;
    std::vector<double> solution;
    double solution_objective = kHgInf;
    double bound_violation = 0;
    double integrality_violation = 0;
    double row_violation = 0;
    double dual_bound = -kHgInf;
    double primal_bound = kHgInf;
    double gap = kHgInf;
    int64_t node_count = 0;
    int64_t total_lp_iterations = 0;
    double primal_dual_integral = 0;
    std::vector<HgObjectiveSolution> saved_objective_and_solution;
    HgSubSolverCallTime sub_solver_call_time;
};

struct HgMipPresolveOutcome {
    HgModelStatus model_status = HgModelStatus::kNotset;
    HgPresolveStatus presolve_status = HgPresolveStatus::kNotPresolved;
    HgLp presolved_model;
    presolve::HgPostsolveStack postsolve_stack;
};

class HgMipEntry {
public:
    virtual ~HgMipEntry() = default;
    virtual HgMipOutcome solve(const HgMipRequest& request) const = 0;
    virtual HgMipPresolveOutcome presolve(const HgOptions& options, const HgLp& lp, int reduction_limit) const = 0;
};

}  // namespace linh
