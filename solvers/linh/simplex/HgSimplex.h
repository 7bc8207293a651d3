#pragma once
// Helpers on a simplex basis and on the costs of a simplex LP that the
// simplex solvers and the LP solve share: the unscaled infeasibilities of a
// simplex solution with the solution statuses derived from them, extending
// a basis for appended columns or rows, size and flag checks, cost scaling
// by a power of two, and the reports of a failed dual ratio test.

#include <utility>
#include <vector>

#include "solvers/linh/lp/HgBasis.h"
#include "solvers/linh/lp/HgInfo.h"
#include "solvers/linh/lp/HgLp.h"
#include "solvers/linh/simplex/HgSpx.h"
#include "solvers/linh/util/HgDebug.h"
#include "solvers/linh/util/HgOptions.h"

namespace linh {

// Fills the six infeasibility fields and the two solution statuses of
// `solver_info` from the kernel's scaled working arrays, unscaled by `scale`.
void getUnscaledInfeasibilities(const HgOptions& options, const HgScale& scale, const SimplexBasis& basis,
                                const HgSimplexInfo& info, HgInfo& solver_info);
// Primal and dual solution statuses from the infeasibility counts: none
// when a count is unknown (negative), feasible at 0, infeasible above.
void setSolutionStatus(HgInfo& solver_info);

// Extend a basis for columns or rows already appended behind the LP's
// current num_col_ / num_row_: new columns nonbasic, new rows' logicals basic.
void appendNonbasicColsToBasis(HgLp& lp, HgBasis& basis, int num_new_col);
void appendNonbasicColsToBasis(HgLp& lp, SimplexBasis& basis, int num_new_col);
void appendBasicRowsToBasis(HgLp& lp, HgBasis& basis, int num_new_row);
void appendBasicRowsToBasis(HgLp& lp, SimplexBasis& basis, int num_new_row);

bool isBasisRightSize(const HgLp& lp, const SimplexBasis& basis);
HgDebugStatus debugNonbasicFlagConsistent(const HgOptions& options, const HgLp& lp, const SimplexBasis& basis);

// Divides the costs by a power of two when the largest lies outside
// [1/16, 16]; unscaleSimplexCost multiplies them back.
void scaleSimplexCost(const HgOptions& options, HgLp& lp, double& cost_scale);
void unscaleSimplexCost(HgLp& lp, double cost_scale);

// Developer reports of a dual ratio test whose group search failed.
HgDebugStatus debugDualChuzcFailHeap(const HgOptions& options, int work_count,
                                     const std::vector<std::pair<int, double>>& work_data, int num_var,
                                     const double* work_dual, double select_theta, bool force);
HgDebugStatus debugDualChuzcFailQuad0(const HgOptions& options, int work_count,
                                      const std::vector<std::pair<int, double>>& work_data, int num_var,
                                      const double* work_dual, double select_theta, double remain_theta, bool force);
HgDebugStatus debugDualChuzcFailQuad1(const HgOptions& options, int work_count,
                                      const std::vector<std::pair<int, double>>& work_data, int num_var,
                                      const double* work_dual, double select_theta, bool force);

}  // namespace linh
