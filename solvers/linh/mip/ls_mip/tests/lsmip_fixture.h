#pragma once
// Small MIPs for LS-MIP's tests; points are checked against the LP they came
// from by the LP/MIP test support (feasibleIn, objectiveOf).

#include <vector>

#include "solvers/linh/mip/ls_mip/Common.h"
#include "solvers/testing/linh_lp.h"

namespace linh::testing {

// Column kinds, short for the integrality lists of the tables.
inline constexpr HgVarType C = HgVarType::kContinuous;
inline constexpr HgVarType I = HgVarType::kInteger;

inline HgLp denseMip(const std::vector<double>& cost, const std::vector<double>& col_lower,
                     const std::vector<double>& col_upper, const std::vector<double>& row_lower,
                     const std::vector<double>& row_upper, const std::vector<std::vector<double>>& dense,
                     const std::vector<HgVarType>& integrality) {
    HgLp lp = denseLp(cost, col_lower, col_upper, row_lower, row_upper, dense);
    lp.integrality_ = integrality;
    return lp;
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
