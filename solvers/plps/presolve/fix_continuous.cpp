/*
 * Scans the continuous columns with two finite bounds and fixes those whose interval is too short
 * to matter, given the largest coefficient and the cost. Each fixing is one transaction, and the
 * scan ends early when the reduction log reaches its cap.
 */
#include "solvers/plps/presolve/fix_continuous.h"

#include <algorithm>
#include <cmath>

#include "solvers/plps/problem/plps_param.h"

namespace plps {

FixContinuous::FixContinuous() {
    setName("fixcontinuous");
    setTiming(ComplexityClass::medium);
    setColumnRequirement(ColumnRequirement::continuous);
}

PresolveStatus FixContinuous::execute(const Problem& problem, const ProblemUpdate& /*update*/, const Num& num,
                                      Reductions& reductions, const Timer& /*timer*/, int& /*cause*/) {
    const auto cap = static_cast<std::size_t>(plps_param::get_int(plps_param::max_reduction_seq));
    // With an epsilon of zero no interval of positive width could pass the test below.
    if (num.epsilon == 0.0 || problem.getNCols() == 0) return PresolveStatus::unchanged;
    const VariableDomains& domains = problem.domains;
    PresolveStatus result = PresolveStatus::unchanged;
    for (int j = 0; j < problem.getNCols() && reductions.size() < cap; ++j) {
        if (domains.flags[at(j)].test(ColFlag::kLowerInfinite, ColFlag::kUpperInfinite, ColFlag::kIntegerCol,
                                      ColFlag::kFixedCol, ColFlag::kSubstitutedCol))
            continue;
        const double l = domains.lower_bounds[at(j)];
        const double u = domains.upper_bounds[at(j)];
        // Cheap filter on the width alone, made before the column's entries are scanned.
        if (num.scaled_difference(l, u) < -num.feastol) continue;
        const SparseVectorView column = problem.matrix.getColumnCoefficients(j);
        double largest = 0.0;
        for (int k = 0; k < column.length; ++k) largest = std::max(largest, std::fabs(column.values[k]));
        // With epsilon 1e-9, cost 5 and largest coefficient 100, a width of 1e-12 gives 1e-10 and
        // passes, while 1e-10 gives 1e-8 and does not.
        if (!(num.epsilon >= std::max(std::fabs(problem.objective[at(j)]), largest) * (u - l))) continue;
        // An integer inside the interval is the preferred value.
        const double value = l == std::floor(u) ? l : (u == std::ceil(l) ? u : (l + u) / 2.0);
        reductions.startTransaction();
        reductions.lockColBounds(j);
        reductions.fixCol(j, value);
        reductions.closeTransaction();
        result = PresolveStatus::reduced;
    }
    return result;
}

}  // namespace plps
