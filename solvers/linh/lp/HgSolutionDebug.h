#pragma once
// Re-checks of a solution that a solver has just produced, when the option debug_level asks for them: sizes of
// the solution and basis, consistency of the basis, and an independent recomputation of the KKT measures
// compared with what the solver reported. They log and grade; they change nothing.
#include <string>

#include "solvers/linh/lp/HgBasis.h"
#include "solvers/linh/lp/HgInfo.h"
#include "solvers/linh/lp/HgKkt.h"
#include "solvers/linh/lp/HgLp.h"
#include "solvers/linh/lp/HgModelStatus.h"
#include "solvers/linh/lp/HgSolution.h"
#include "solvers/linh/util/HgDebug.h"
#include "solvers/linh/util/HgOptions.h"

namespace linh {

class HgLpSolverObject;

// The core check of an LP solution. With check_model_status_and_info the recomputed measures are compared with
// `info` and an Optimal status is held against them; without it the status is derived from them.
HgDebugStatus debugHgSolution(const std::string& message, const HgOptions& options, const HgLp& lp,
                              const HgSolution& solution, const HgBasis& basis, HgModelStatus model_status,
                              const HgInfo& info, bool check_model_status_and_info);
HgDebugStatus debugHgLpSolution(const std::string& message, const HgLpSolverObject& solver_object);
HgDebugStatus debugCompareHgInfo(const HgOptions& options, const HgInfo& info0, const HgInfo& info1);
HgDebugStatus debugCompareHgInfoObjective(const HgOptions& options, const HgInfo& info0, const HgInfo& info1);
HgDebugStatus debugCompareHgInfoStatus(const HgOptions& options, const HgInfo& info0, const HgInfo& info1);
HgDebugStatus debugCompareHgInfoInfeasibility(const HgOptions& options, const HgInfo& info0, const HgInfo& info1);
HgDebugStatus debugCompareHgInfoDouble(const std::string& name, const HgOptions& options, double v0, double v1);
HgDebugStatus debugCompareHgInfoInteger(const std::string& name, const HgOptions& options, int v0, int v1);
void debugReportHgSolution(const std::string& message, const HgLogOptions& log_options, const HgInfo& info,
                           HgModelStatus model_status);
HgDebugStatus debugAnalysePrimalDualErrors(const HgOptions& options, const HgPrimalDualErrors& errors);
HgDebugStatus debugHgBasisConsistent(const HgOptions& options, const HgLp& lp, const HgBasis& basis);
HgDebugStatus debugBasisRightSize(const HgOptions& options, const HgLp& lp, const HgBasis& basis);
HgDebugStatus debugPrimalSolutionRightSize(const HgOptions& options, const HgLp& lp, const HgSolution& solution);
HgDebugStatus debugDualSolutionRightSize(const HgOptions& options, const HgLp& lp, const HgSolution& solution);

}  // namespace linh
