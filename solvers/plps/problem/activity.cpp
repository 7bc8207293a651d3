#include "solvers/plps/problem/activity.h"

#include <algorithm>
#include <cmath>

#include "solvers/plps/problem/variable_domains.h"

namespace plps {

RowActivity compute_row_activity(const double* values, const int* indices, int length, const VariableDomains& d) {
    RowActivity a;
    for (int k = 0; k < length; ++k) {
        const double v = values[k];
        const auto j = at(indices[k]);
        const ColFlags f = d.flags[j];
        if (f.test(ColFlag::kUpperInfinite, ColFlag::kUpperHuge)) {
            ++(v >= 0 ? a.maxInfCount : a.minInfCount);
        } else {
            (v >= 0 ? a.maxActivity : a.minActivity) += v * d.upper_bounds[j];
        }
        if (f.test(ColFlag::kLowerInfinite, ColFlag::kLowerHuge)) {
            ++(v >= 0 ? a.minInfCount : a.maxInfCount);
        } else {
            (v >= 0 ? a.minActivity : a.maxActivity) += v * d.lower_bounds[j];
        }
    }
    a.lastRound = -1;
    return a;
}

RowActivityStatus RowActivity::checkStatus(const Num& num, RowFlags flags, double lhs, double rhs) const {
    constexpr double c_relative_limit = 2.2737367544323206e-13;
    const auto relative = [](double x, double y) { return (x - y) / std::max({std::fabs(x), std::fabs(y), 1.0}); };
    RowActivityStatus ifRhsRedundant = RowActivityStatus::kActRedundant;
    RowActivityStatus otherwise = RowActivityStatus::kActUndecided;
    const bool lhsInf = flags.test(RowFlag::kLhsInfinite);
    bool lhsImplied = lhsInf;
    if (!lhsInf) {
        if (maxInfCount == 0 && num.scaled_difference(maxActivity, lhs) < -num.feastol &&
            relative(maxActivity, lhs) < -c_relative_limit)
            return RowActivityStatus::kActInfeasible;
        if (minInfCount == 0 && num.scaled_difference(minActivity, lhs) >= -num.feastol) {
            otherwise = RowActivityStatus::kActLhsRedundant;
            lhsImplied = true;
        } else {
            ifRhsRedundant = RowActivityStatus::kActRhsRedundant;
        }
    }
    if (flags.test(RowFlag::kRhsInfinite))
        return lhsImplied ? RowActivityStatus::kActRedundant : RowActivityStatus::kActUndecided;
    if (minInfCount == 0 && num.scaled_difference(minActivity, rhs) > num.feastol &&
        relative(minActivity, rhs) > c_relative_limit)
        return RowActivityStatus::kActInfeasible;
    if (maxInfCount != 0) return otherwise;
    return num.scaled_difference(maxActivity, rhs) <= num.feastol ? ifRhsRedundant : otherwise;
}

void update_activity_after_coeffchange(const VariableDomains&, int, double, double, RowActivity&, int, const int*,
                                       const double*, const Num&, const ActivityCallback&) {}

}  // namespace plps
