#pragma once
// Small MIPs for LS-MIP's tests and a check of a point against the LP it came
// from.

#include <cmath>
#include <vector>

#include "solvers/linh/lp/tests/lp_fixture.h"
#include "solvers/linh/mip/ls_mip/Common.h"

namespace linh::testing {

inline HgLp denseMip(const std::vector<double>& cost, const std::vector<double>& col_lower,
                     const std::vector<double>& col_upper, const std::vector<double>& row_lower,
                     const std::vector<double>& row_upper, const std::vector<std::vector<double>>& dense,
                     const std::vector<HgVarType>& integrality) {
    HgLp lp = denseLp(cost, col_lower, col_upper, row_lower, row_upper, dense);
    lp.integrality_ = integrality;
    return lp;
}

// Bounds, integrality and rows hold within `tol`.
inline bool feasibleFor(const HgLp& lp, const std::vector<double>& x, double tol = 1e-6) {
    if (x.size() != static_cast<std::size_t>(lp.num_col_)) return false;
    for (int j = 0; j < lp.num_col_; ++j) {
        const auto jj = static_cast<std::size_t>(j);
        if (x[jj] < lp.col_lower_[jj] - tol || x[jj] > lp.col_upper_[jj] + tol) return false;
        const bool integral = jj < lp.integrality_.size() && lp.integrality_[jj] == HgVarType::kInteger;
        if (integral && std::fabs(x[jj] - std::round(x[jj])) > tol) return false;
    }
    std::vector<double> activity(static_cast<std::size_t>(lp.num_row_), 0.0);
    for (int j = 0; j < lp.num_col_; ++j)
        for (int k = lp.a_matrix_.start_[static_cast<std::size_t>(j)];
             k < lp.a_matrix_.start_[static_cast<std::size_t>(j) + 1]; ++k)
            activity[static_cast<std::size_t>(lp.a_matrix_.index_[static_cast<std::size_t>(k)])] +=
                lp.a_matrix_.value_[static_cast<std::size_t>(k)] * x[static_cast<std::size_t>(j)];
    for (std::size_t i = 0; i < activity.size(); ++i)
        if (activity[i] < lp.row_lower_[i] - tol || activity[i] > lp.row_upper_[i] + tol) return false;
    return true;
}

inline double costOf(const HgLp& lp, const std::vector<double>& x) {
    double sum = 0.0;
    for (std::size_t j = 0; j < x.size(); ++j) sum += lp.col_cost_[j] * x[j];
    return sum;
}

// Short cut-offs: a test search ends a few hundredths of a second after its
// last improvement.
inline common_settings quickSettings() {
    common_settings settings;
    settings.relative_cutoff = 0.05;
    settings.absolute_cutoff = 5.0;
    return settings;
}

}  // namespace linh::testing
