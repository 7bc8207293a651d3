/*
 * Gathers the caller's LP, basis, solution, info, solver data and services as plain references, so
 * that a solver changes those objects in place.
 */
#pragma once
// HgLpSolverObject: the bundle of references with which every LP solver of LINH works for one call.
#include "solvers/linh/lp/HgBasis.h"
#include "solvers/linh/lp/HgCallback.h"
#include "solvers/linh/lp/HgInfo.h"
#include "solvers/linh/lp/HgLp.h"
#include "solvers/linh/lp/HgModelStatus.h"
#include "solvers/linh/lp/HgSolution.h"
#include "solvers/linh/util/HgOptions.h"
#include "solvers/linh/util/HgTimer.h"

namespace linh {

// Forward declarations suffice, because only references to these types are stored.
class SimplexDataK;
struct HgSubSolverCallTime;

class HgLpSolverObject {
public:
    HgLpSolverObject(HgLp& lp_, HgBasis& basis_, HgSolution& solution_, HgInfo& info_, SimplexDataK& simplex_data_,
                     HgCallback& callback_, HgOptions& options_, HgTimer& timer_,
                     HgSubSolverCallTime& sub_solver_call_time_)
        : lp(lp_),
          basis(basis_),
          solution(solution_),
          info(info_),
          simplex_data(simplex_data_),
          callback(callback_),
          options(options_),
          timer(timer_),
          sub_solver_call_time(sub_solver_call_time_) {}

    // Bound once by the constructor and not rebindable, so each object must outlive this bundle.
    HgLp& lp;
    HgBasis& basis;
    HgSolution& solution;
    HgInfo& info;
    SimplexDataK& simplex_data;
    HgCallback& callback;
    HgOptions& options;
    HgTimer& timer;
    HgSubSolverCallTime& sub_solver_call_time;
    // Held by value, so the caller has to read the outcome from this object.
    HgModelStatus model_status = HgModelStatus::kNotset;
};

}  // namespace linh
