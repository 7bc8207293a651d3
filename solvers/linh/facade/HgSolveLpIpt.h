#pragma once
// The bridge from LINH's LP dispatch to the interior point solver: options
// into the solver's parameters, the LP into its input form, and its result
// back into LINH's model status, solution, basis and counters.

#include <functional>
#include <string>
#include <vector>

#include "solvers/linh/ipt/info.h"
#include "solvers/linh/ipt/lp_solver.h"
#include "solvers/linh/lp/HgLpSolverObject.h"
#include "solvers/linh/util/HgStatus.h"

namespace linh {

// The dispatcher's interior point road: the solve, counted and timed as an
// "IPM" call, then the simplex clean-up (by `simplex`) of an unwelcome
// status unless crossover is off.
HgStatus solveLpByIpm(HgLpSolverObject& solver_object, HgStatus return_status,
                      const std::function<HgStatus(HgLpSolverObject&)>& simplex);

HgStatus solveLpIpt(HgLpSolverObject& solver_object);
HgStatus solveLpIpt(const HgOptions& options, HgTimer& timer, const HgLp& lp, HgBasis& basis, HgSolution& solution,
                    HgModelStatus& model_status, HgInfo& info, HgCallback& callback);

// The solver's parameters from LINH's options (the iteration count used so
// far comes off the iteration limit).
ipt::Parameters iptParametersFromOptions(const HgOptions& options, const HgInfo& info);

void getHgNonVertexSolution(const HgOptions& options, const HgLp& lp, int num_col, int num_row,
                            const std::vector<double>& rhs, const std::vector<char>& constraint_type,
                            const ipt::LpSolver& solver, HgModelStatus status, HgSolution& solution);

void reportSolveData(const HgLogOptions& log_options, const ipt::Info& info);
int reportIptSolveStatus(const HgOptions& options, int solve_status, int errflag);
int reportIptIpmCrossoverStatus(const HgOptions& options, int status, bool ipm);
void reportIpmNoProgress(const HgOptions& options, const ipt::Info& info);
bool iptStatusError(bool is_error, const HgOptions& options, const std::string& solver, const std::string& message,
                    int value = -1);
bool illegalIptSolvedStatus(const ipt::Info& info, const HgOptions& options);
bool illegalIptStoppedIpmStatus(const ipt::Info& info, const HgOptions& options);
bool illegalIptStoppedCrossoverStatus(const ipt::Info& info, const HgOptions& options);

}  // namespace linh
