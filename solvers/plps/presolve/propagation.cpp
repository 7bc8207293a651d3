#include "solvers/plps/presolve/propagation.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "solvers/plps/presolve/parallel_log.h"
#include "solvers/plps/problem/plps_param.h"

namespace plps {

namespace {

// What one execute reads once: the bound weakening of LPs, the relaxed mode
// (an LP whose basis is wanted keeps its finite bounds and moves infinite
// ones outward by the offset) and that offset.
struct PropagationSettings {
    double weaken = 0.0;
    bool relaxed = false;
    double offset = 0.0;
};

double largest_abs_coefficient(const ConstraintMatrix& matrix, int col) {
    const SparseVectorView column = matrix.getColumnCoefficients(col);
    double largest = 0.0;
    for (int k = 0; k < column.length; ++k) largest = std::max(largest, std::fabs(column.values[k]));
    return largest;
}

// Filters one candidate and records it; `outcome` becomes reduced on a
// record and infeasible on a contradiction, and infeasible stays.
void record_candidate(const Problem& problem, const Num& num, const PropagationSettings& settings, BoundChange kind,
                      int col, double v, int row, Reductions& reductions, PresolveStatus& outcome) {
    const VariableDomains& domains = problem.domains;
    const ColFlags f = domains.flags[at(col)];
    const double l = domains.lower_bounds[at(col)];
    const double u = domains.upper_bounds[at(col)];
    const double tau = num.feastol;
    const auto reduced = [&] {
        if (outcome != PresolveStatus::infeasible) outcome = PresolveStatus::reduced;
    };
    if (std::fabs(v) >= num.hugeval) return;
    const bool upperKind = kind == BoundChange::kUpperBound;
    if (f.test(ColFlag::kIntegerCol, ColFlag::kImpliedIntegerCol))
        v = upperKind ? std::floor(v + tau) : std::ceil(v - tau);
    // A candidate that meets the opposite bound fixes the column there, one
    // that crosses it by more than the tolerance proves infeasibility.
    const bool oppositeFinite = upperKind ? !f.test(ColFlag::kLowerInfinite) : !f.test(ColFlag::kUpperInfinite);
    if (oppositeFinite) {
        const double bound = upperKind ? l : u;
        const double d = upperKind ? v - l : u - v;
        if (rel_value(num, d) < -tau) {
            outcome = PresolveStatus::infeasible;
            return;
        }
        if (d <= 0 ||
            (d <= num.epsilon && rel_value(num, std::fabs(d * largest_abs_coefficient(problem.matrix, col))) <= tau)) {
            reductions.fixCol(col, bound, row);
            reduced();
            return;
        }
    }
    const double c = settings.offset;
    // A relaxed bound lies beyond what the row implies: no point of the
    // problem reaches it, so the row is kept as its reason only where the
    // bound is the implied one.
    const int reason = settings.relaxed ? -1 : row;
    if (upperKind) {
        v += settings.weaken;
        if (!f.test(ColFlag::kUpperInfinite)) {
            if (settings.relaxed || !(rel_value(num, (v - u) / 1000.0) < -tau)) return;
            reductions.changeColUB(col, v, row);
        } else {
            reductions.changeColUB(col, settings.relaxed ? v + std::max(c, c * std::fabs(v)) : v, reason);
        }
    } else {
        v -= settings.weaken;
        if (!f.test(ColFlag::kLowerInfinite)) {
            if (settings.relaxed || !(rel_value(num, (v - l) / 1000.0) > tau)) return;
            reductions.changeColLB(col, v, row);
        } else {
            reductions.changeColLB(col, settings.relaxed ? v - std::max(c, c * std::fabs(v)) : v, reason);
        }
    }
    reduced();
}

// Propagates one row into `reductions`; an empty row whose sides exclude
// zero is infeasible, one that admits zero is marked redundant (which does
// not count as a reduction).
PresolveStatus propagate_one(const Problem& problem, const Num& num, const PropagationSettings& settings, int row,
                             Reductions& reductions) {
    const ConstraintMatrix& matrix = problem.matrix;
    const SparseVectorView entries = matrix.getRowCoefficients(row);
    const RowFlags flags = matrix.rowFlagList[at(row)];
    const double lhs = matrix.leftSides[at(row)];
    const double rhs = matrix.rightSides[at(row)];
    if (entries.length == 1) return PresolveStatus::unchanged;
    if (entries.length == 0) {
        if ((!flags.test(RowFlag::kLhsInfinite) && rel_value(num, lhs) > num.feastol) ||
            (!flags.test(RowFlag::kRhsInfinite) && rel_value(num, rhs) < -num.feastol))
            return PresolveStatus::infeasible;
        reductions.markRowRedundant(row);
        return PresolveStatus::unchanged;
    }
    PresolveStatus outcome = PresolveStatus::unchanged;
    propagate_row(num, row, entries.values, entries.indices, entries.length, problem.activities[at(row)], lhs, rhs,
                  flags, problem.domains.lower_bounds, problem.domains.upper_bounds, problem.domains.flags,
                  [&](BoundChange kind, int col, double v, int r) {
                      record_candidate(problem, num, settings, kind, col, v, r, reductions, outcome);
                  });
    return outcome;
}

}  // namespace

ConstraintPropagation::ConstraintPropagation() {
    setName("propagation");
    setTiming(ComplexityClass::fast);
    setArgumentType(ArgumentType::kPropagation);
}

PresolveStatus ConstraintPropagation::execute(const Problem& problem, const ProblemUpdate& update, const Num& num,
                                              Reductions& reductions, const Timer& /*timer*/, int& /*cause*/) {
    const bool lp = problem.integer_count == 0;
    PropagationSettings settings;
    settings.weaken = lp ? plps_param::get_int(plps_param::weaken_lp_var_bounds) * num.feastol : 0.0;
    settings.relaxed = lp && plps_param::get_bool(plps_param::calculate_basis_for_dual);
    const double offset = plps_param::get_double(plps_param::bound_tightening_offset);
    const double feastol = plps_param::get_double(plps_param::feasibility_tolerance);
    settings.offset = feastol < offset ? offset : 10.0 * feastol;

    const std::vector<int>& rows = update.changed_activity_rows();
    if (rows.empty()) return PresolveStatus::unchanged;
    const bool parallel = plps_param::get_bool(plps_param::constraint_propagat_parall) &&
                          plps_param::get_int(plps_param::max_threads) != 1;
    if (parallel) {
        // An infeasible row stops the loop; nothing is then appended.
        std::atomic<bool> infeasible{false};
        const bool changed = for_each_index_logged(
            static_cast<int>(rows.size()), reductions,
            [&](int i, Reductions& log) {
                const PresolveStatus status = propagate_one(problem, num, settings, rows[at(i)], log);
                if (status == PresolveStatus::infeasible) infeasible.store(true, std::memory_order_relaxed);
                return status == PresolveStatus::reduced;
            },
            &infeasible);
        if (infeasible.load()) return PresolveStatus::infeasible;
        return changed ? PresolveStatus::reduced : PresolveStatus::unchanged;
    }
    const auto cap = static_cast<std::size_t>(plps_param::get_int(plps_param::max_reduction_seq));
    PresolveStatus result = PresolveStatus::unchanged;
    for (const int row : rows) {
        if (reductions.size() >= cap) break;
        if (problem.matrix.rowFlagList[at(row)].test(RowFlag::kRedundantRow)) continue;
        const PresolveStatus status = propagate_one(problem, num, settings, row, reductions);
        if (status == PresolveStatus::infeasible) return status;
        if (status == PresolveStatus::reduced) result = status;
    }
    return result;
}

}  // namespace plps
