#pragma once
// Constraint propagation: bounds that the rows whose activity changed imply
// for their columns. propagate_row derives the candidates of one row and is
// shared with the other methods that propagate (dual inference, probing);
// ConstraintPropagation filters the candidates and records them.

#include <cmath>
#include <vector>

#include "solvers/plps/presolve/presolve_method.h"
#include "solvers/plps/problem/activity.h"

namespace plps {

// rel(d): d itself with the absolute switch on, else d / max(|d|, 1).
inline double rel_value(const Num& num, double d) {
    return num.use_abs_feasibility ? d : d / std::max(std::fabs(d), 1.0);
}

// Calls callback(kind, column, value, row) for every bound that the row
// implies beyond the column's current bound: first from the right-hand side
// and the minimal activity, then from the left-hand side and the maximal
// activity. Candidates of integral columns are rounded inward unless the
// rounded value would violate the side by more than the tolerance. Changes
// nothing itself.
template <typename Callback>
void propagate_row(const Num& num, int row, const double* values, const int* columns, int length,
                   const RowActivity& activity, double lhs, double rhs, RowFlags rowFlags,
                   const std::vector<double>& lower, const std::vector<double>& upper,
                   const std::vector<ColFlags>& colFlags, Callback&& callback) {
    const double tau = num.feastol;
    const auto report = [&](bool isLower, int col, double v) {
        const ColFlags f = colFlags[at(col)];
        if (isLower) {
            if (f.test(ColFlag::kLowerInfinite) || v > lower[at(col)]) callback(BoundChange::kLowerBound, col, v, row);
        } else if (f.test(ColFlag::kUpperInfinite) || v < upper[at(col)]) {
            callback(BoundChange::kUpperBound, col, v, row);
        }
    };
    if (length <= 0) return;
    if (!rowFlags.test(RowFlag::kRhsInfinite) && activity.minInfCount <= 1 &&
        (activity.maxInfCount >= 1 || activity.maxActivity - rhs > num.epsilon)) {
        for (int k = 0; k < length; ++k) {
            const double a = values[k];
            const int j = columns[k];
            const ColFlags f = colFlags[at(j)];
            double residual = activity.minActivity;
            bool last = false;
            if (activity.minInfCount == 0) {
                residual -= a * (a < 0 ? upper[at(j)] : lower[at(j)]);
            } else {
                if (!(a < 0 ? f.test(ColFlag::kUpperUnbounded) : f.test(ColFlag::kLowerUnbounded))) continue;
                last = true;
            }
            double v = (rhs - residual) / a;
            const bool isLower = a < 0;
            if (f.test(ColFlag::kIntegerCol)) {
                const double r = isLower ? std::floor(v) : std::ceil(v);
                const bool violated = num.scaled_difference(rhs, a * r + residual) < -tau;
                v = violated ? (isLower ? r + 1 : r - 1) : r;
            }
            report(isLower, j, v);
            if (last) break;
        }
    }
    if (!rowFlags.test(RowFlag::kLhsInfinite) && activity.maxInfCount <= 1 &&
        (activity.minInfCount >= 1 || activity.minActivity - lhs < -num.epsilon)) {
        for (int k = 0; k < length; ++k) {
            const double a = values[k];
            const int j = columns[k];
            const ColFlags f = colFlags[at(j)];
            double residual = activity.maxActivity;
            bool last = false;
            if (activity.maxInfCount == 0) {
                residual -= a * (a < 0 ? lower[at(j)] : upper[at(j)]);
            } else {
                if (!(a < 0 ? f.test(ColFlag::kLowerUnbounded) : f.test(ColFlag::kUpperUnbounded))) continue;
                last = true;
            }
            double v = (lhs - residual) / a;
            const bool isLower = a > 0;
            if (f.test(ColFlag::kIntegerCol)) {
                const double r = isLower ? std::floor(v) : std::ceil(v);
                const bool violated = num.scaled_difference(lhs, a * r + residual) > tau;
                v = violated ? (isLower ? r + 1 : r - 1) : r;
            }
            report(isLower, j, v);
            if (last) break;
        }
    }
}

class ConstraintPropagation : public PresolveMethod {
public:
    ConstraintPropagation();
    PresolveStatus execute(const Problem& problem, const ProblemUpdate& update, const Num& num, Reductions& reductions,
                           const Timer& timer, int& cause) override;
};

}  // namespace plps
