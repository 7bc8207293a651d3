#pragma once
// Conversion of the interior-point solver's results back to the LP's own terms. Its model has no free rows and
// one extra column per boxed row carrying that row's activity, and its duals follow its own sign convention.
#include <string>
#include <vector>

#include "solvers/linh/lp/HgBasis.h"
#include "solvers/linh/lp/HgLp.h"
#include "solvers/linh/lp/HgSolution.h"
#include "solvers/linh/util/HgOptions.h"
#include "solvers/linh/util/HgStatus.h"

namespace linh {

// Basis codes of the interior-point model's columns; a row code of 0 means its slack is basic.
inline constexpr int kIptBasic = 0;
inline constexpr int kIptNonbasicLower = -1;
inline constexpr int kIptNonbasicUpper = -2;
inline constexpr int kIptNonbasicFree = -3;

struct IptSolution {
    int ipt_num_col = 0;
    int ipt_num_row = 0;
    std::vector<double> ipt_x;
    std::vector<double> ipt_slack;
    std::vector<double> ipt_z;
    std::vector<double> ipt_y;
    std::vector<int> ipt_col_status;
    std::vector<int> ipt_row_status;
};

HgStatus iptSolutionToHgSolution(const HgOptions& options, const HgLp& lp, const std::vector<double>& rhs,
                                 const std::vector<char>& constraint_type, int ipt_num_col, int ipt_num_row,
                                 const std::vector<double>& ipt_x, const std::vector<double>& ipt_slack,
                                 const std::vector<double>& ipt_y, const std::vector<double>& ipt_zl,
                                 const std::vector<double>& ipt_zu, HgSolution& solution);
HgStatus iptBasicSolutionToHgBasicSolution(const HgLogOptions& log_options, const HgLp& lp,
                                           const std::vector<double>& rhs, const std::vector<char>& constraint_type,
                                           const IptSolution& ipt_solution, HgBasis& basis, HgSolution& solution);

// One class per LP row, used alike by the rhs, the types, the row map and
// the slack columns so that they never disagree.
enum class IptRowClass { kFree, kLowerOnly, kUpperOnly, kEquation, kRanged };
IptRowClass rowClass(const HgLp& lp, int row);

// The LP in the solver's input form: free rows left out, ranged rows as
// equations with a slack column carrying the row bounds.
void fillInIptData(const HgLp& lp, int& num_col, int& num_row, double& offset, std::vector<double>& obj,
                   std::vector<double>& col_lb, std::vector<double>& col_ub, std::vector<int>& Ap, std::vector<int>& Ai,
                   std::vector<double>& Ax, std::vector<double>& rhs, std::vector<char>& constraint_type);
void fillInRhsAndConstraints(const HgLp& lp, std::vector<double>& rhs, std::vector<char>& constraint_type);

}  // namespace linh
