/*
 * Turns an equation that one binary column decides into affine replacements for the other columns
 * of the row. execute visits the rows in sequence or through for_each_index_logged;
 * perform_simple_probing_step tests a row and searches it for a deciding binary, and
 * calculateReductionsForSimpleProbing then records the replacements. Problem data is only read,
 * and results go into the Reductions object passed down. The test takes the stored activities as
 * they are instead of summing the row again, so they must match the current domains.
 */
#include "solvers/plps/presolve/simple_probing.h"

#include <cmath>

#include "solvers/plps/presolve/parallel_log.h"
#include "solvers/plps/problem/plps_param.h"

namespace plps {

SimpleProbing::SimpleProbing() {
    setName("simpleprobing");
    setTiming(ComplexityClass::medium);
    setColumnRequirement(ColumnRequirement::integral);
}

// The caller must have shown that the binary decides the row and that the bounds are finite, since
// factor and offset are built from l and u. In 2b + x + y = 2 with x and y in [0, 1], b = 1 forces
// both to 0 and b = 0 forces both to 1, so each gets factor l - u = -1 and offset u = 1.
void SimpleProbing::calculateReductionsForSimpleProbing(const Num& num, Reductions& reductions,
                                                        const VariableDomains& domains, const double* values,
                                                        const int* columns, double h, int length, int binary) {
    for (int k = 0; k < length; ++k) {
        const int col = columns[k];
        if (col == binary) continue;
        const double l = domains.lower_bounds[at(col)];
        const double u = domains.upper_bounds[at(col)];
        // A column whose bounds coincide within the tolerance is skipped: its factor would be
        // close to zero.
        double width = std::fabs(l - u);
        if (!num.use_abs_feasibility) width /= std::max({std::fabs(l), std::fabs(u), 1.0});
        if (width <= num.feastol) continue;
        // With h > 0, binary = 1 takes the binary's whole share of the range,
        // so the others take the bound that minimises their contribution;
        // with h < 0 the roles of 0 and 1 swap.
        const double a = values[k];
        const bool towardsLower = (h > 0 && a > 0) || (h < 0 && a < 0);
        if (towardsLower)
            reductions.replaceCol(col, binary, l - u, u);
        else
            reductions.replaceCol(col, binary, u - l, l);
    }
}

bool SimpleProbing::perform_simple_probing_step(const Num& num, Reductions& reductions, const VariableDomains& domains,
                                                const std::vector<ColFlags>& colFlags,
                                                const std::vector<RowActivity>& activities,
                                                const ConstraintMatrix& matrix, const std::vector<double>& rhs,
                                                const std::vector<int>& rowSizes, const std::vector<RowFlags>& rowFlags,
                                                int row) {
    const RowActivity& activity = activities[at(row)];
    const double side = rhs[at(row)];
    // With an infinite contribution the activities would not be the true extremes of the row, and
    // the midpoint test would mean nothing.
    if (!rowFlags[at(row)].test(RowFlag::kEquality) || rowSizes[at(row)] <= 2 || activity.minInfCount != 0 ||
        activity.maxInfCount != 0 || std::fabs(activity.minActivity + activity.maxActivity - 2.0 * side) > num.epsilon)
        return false;
    // As side is the midpoint, d is minus half the activity range. In 2b + x + y = 2 the
    // activities are 0 and 4, so d = -2 and a binary needs a coefficient of magnitude 2.
    const double d = side - activity.maxActivity;
    const SparseVectorView entries = matrix.getRowCoefficients(row);
    bool found = false;
    for (int k = 0; k < entries.length; ++k) {
        const int col = entries.indices[k];
        const double h = entries.values[k];
        if (!colFlags[at(col)].test(ColFlag::kIntegerCol) || domains.lower_bounds[at(col)] != 0.0 ||
            domains.upper_bounds[at(col)] != 1.0 || std::fabs(std::fabs(h) + d) > num.epsilon)
            continue;
        calculateReductionsForSimpleProbing(num, reductions, domains, entries.values, entries.indices, h,
                                            entries.length, col);
        found = true;
    }
    return found;
}

PresolveStatus SimpleProbing::execute(const Problem& problem, const ProblemUpdate& /*update*/, const Num& num,
                                      Reductions& reductions, const Timer& /*timer*/, int& /*cause*/) {
    const bool parallel = plps_param::get_bool(plps_param::simple_probing_parall);
    const int threads = plps_param::get_int(plps_param::max_threads);
    const auto cap = static_cast<std::size_t>(plps_param::get_int(plps_param::max_reduction_seq));
    const ConstraintMatrix& matrix = problem.matrix;
    const auto probe = [&](int row, Reductions& log) {
        return perform_simple_probing_step(num, log, problem.domains, problem.domains.flags, problem.activities, matrix,
                                           matrix.rightSides, matrix.rowLengths, matrix.rowFlagList, row);
    };
    if (parallel && threads != 1) {
        const bool found = for_each_index_logged(problem.getNRows(), reductions,
                                                 [&](int row, Reductions& log) { return probe(row, log); });
        return found ? PresolveStatus::reduced : PresolveStatus::unchanged;
    }
    PresolveStatus result = PresolveStatus::unchanged;
    // The cap is checked between rows, so the last row probed may carry the list past it.
    for (int row = 0; row < problem.getNRows() && reductions.size() < cap; ++row)
        if (probe(row, reductions)) result = PresolveStatus::reduced;
    return result;
}

}  // namespace plps
