/*
 * Brings a set of column and row statuses to a point from which the simplex can start.
 * accommodateAlienBasis settles which entries are basic, by factorising the candidates and keeping
 * what the factor accepts, while refineBasis picks a bound for entries marked kNonbasic. Former
 * basic entries that are turned away come out as kNonbasic, so a caller that needs definite bounds
 * runs refineBasis after the repair. Both change the statuses in place and leave the valid and
 * alien flags untouched.
 */
#include "solvers/linh/lp/HgBasisRepair.h"

#include <algorithm>
#include <cmath>

#include "solvers/linh/la/HgFactor.h"
#include "solvers/linh/lp/HgLpSolverObject.h"
#include "solvers/linh/util/HgUtils.h"

namespace linh {

namespace {
// A factorisation that finds no pivot in at most this ratio of the column keeps the column out of the basis.
constexpr double kAlienPivotThreshold = 0.1;
constexpr double kAlienPivotTolerance = 1e-10;

// Tests run from the most forced case to the freest: equal bounds, then an infinite side, then a
// real choice between two finite bounds. A value on the midpoint goes up: 5 in [0, 10] gives
// kUpper. With no value the bound nearer zero wins, so [-3, 2] gives kUpper.
HgBasisStatus boundStatus(double lower, double upper, double value, bool value_valid) {
    if (lower == upper) return HgBasisStatus::kLower;
    if (hg_isInfinity(-lower)) return hg_isInfinity(upper) ? HgBasisStatus::kZero : HgBasisStatus::kUpper;
    if (hg_isInfinity(upper)) return HgBasisStatus::kLower;
    if (value_valid) return value >= (lower + upper) / 2 ? HgBasisStatus::kUpper : HgBasisStatus::kLower;
    return std::fabs(upper) <= std::fabs(lower) ? HgBasisStatus::kUpper : HgBasisStatus::kLower;
}
}  // namespace

void refineBasis(const HgLp& lp, const HgSolution& solution, HgBasis& basis) {
    const bool value_valid = solution.value_valid;
    for (int col = 0; col < lp.num_col_; col++) {
        const auto ucol = static_cast<std::size_t>(col);
        if (basis.col_status[ucol] != HgBasisStatus::kNonbasic) continue;
        basis.col_status[ucol] = boundStatus(lp.col_lower_[ucol], lp.col_upper_[ucol],
                                             value_valid ? solution.col_value[ucol] : 0, value_valid);
    }
    for (int row = 0; row < lp.num_row_; row++) {
        const auto urow = static_cast<std::size_t>(row);
        if (basis.row_status[urow] != HgBasisStatus::kNonbasic) continue;
        basis.row_status[urow] = boundStatus(lp.row_lower_[urow], lp.row_upper_[urow],
                                             value_valid ? solution.row_value[urow] : 0, value_valid);
    }
}

void accommodateAlienBasis(const HgLp& lp, const HgOptions& options, HgBasis& basis) {
    const int num_col = lp.num_col_;
    const int num_row = lp.num_row_;
    std::vector<int> basic_index;
    for (int col = 0; col < num_col; col++)
        if (basis.col_status[static_cast<std::size_t>(col)] == HgBasisStatus::kBasic) basic_index.push_back(col);
    // Columns and rows share one numbering: row i is variable num_col + i, which setStatus undoes.
    for (int row = 0; row < num_row; row++)
        if (basis.row_status[static_cast<std::size_t>(row)] == HgBasisStatus::kBasic)
            basic_index.push_back(num_col + row);
    const int num_basic = static_cast<int>(basic_index.size());
    auto setStatus = [&](int var, HgBasisStatus status) {
        if (var < num_col)
            basis.col_status[static_cast<std::size_t>(var)] = status;
        else
            basis.row_status[static_cast<std::size_t>(var - num_col)] = status;
    };
    for (int var : basic_index) setStatus(var, HgBasisStatus::kNonbasic);
    // With no candidates there is nothing to factorise, and the rows alone form an identity basis.
    if (num_basic == 0) {
        std::fill(basis.row_status.begin(), basis.row_status.end(), HgBasisStatus::kBasic);
        return;
    }
    HgFactor factor;
    factor.setupGeneral(&lp.a_matrix_, num_basic, basic_index.data(), kAlienPivotThreshold, kAlienPivotTolerance, 0,
                        &options.log_options);
    const int rank_deficiency = std::max(0, factor.build());
    const int num_kept = std::min(num_row, num_basic);
    // basic_index is read after build, so the order in which the factor leaves it decides which
    // num_kept entries become basic again.
    for (int k = 0; k < num_kept; k++) setStatus(basic_index[static_cast<std::size_t>(k)], HgBasisStatus::kBasic);
    // Rows without a pivot complete a short basis, from the first one beyond the rank deficiency on.
    for (int k = 0; k < num_row - num_kept; k++) {
        // With 5 rows, 3 candidates and a deficiency of 1, two rows are wanted and come from
        // positions 1 and 2.
        const auto position = static_cast<std::size_t>(rank_deficiency + k);
        if (position >= factor.row_with_no_pivot.size()) break;
        basis.row_status[static_cast<std::size_t>(factor.row_with_no_pivot[position])] = HgBasisStatus::kBasic;
    }
}

void accommodateAlienBasis(HgLpSolverObject& solver_object) {
    accommodateAlienBasis(solver_object.lp, solver_object.options, solver_object.basis);
}

}  // namespace linh
