#pragma once
// Running one presolve method in the presolve methods' tests: its records
// on a fresh problem, and a whole presolve with that method alone, solved
// by enumeration and postsolved back to the original problem.
//
//   MethodRun run(model);
//   DualFix method;
//   EXPECT_EQ(run.execute(method), PresolveStatus::reduced);
//   EXPECT_EQ(run.reductions.records(), (std::vector<Reduction>{...}));
//
//   expect_postsolved_optimum(model, std::make_unique<DualFix>());

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "solvers/plps/presolve/postsolve.h"
#include "solvers/plps/presolve/presolve.h"
#include "solvers/plps/problem/tests/tiny_models.h"

namespace plps::testing {

// A problem with its postsolve storage, statistics and update, activities
// and locks as a presolve computes them at its start.
struct MethodRun {
    Problem problem;
    Num num;
    PostsolveStorage postsolve;
    Statistics stats;
    ProblemUpdate update;
    Reductions reductions;

    explicit MethodRun(const TinyModel& m)
        : problem(build(m)),
          postsolve(problem, num),
          update(problem, postsolve, stats, num, std::make_unique<EmptyCertificate>()) {
        problem.recomputeAllActivities();
        problem.recomputeLocks();
    }
    PresolveStatus execute(PresolveMethod& method) {
        double elapsed = 0.0;
        Timer timer(elapsed);
        int cause = -1;
        reductions.clear();
        return method.execute(problem, update, num, reductions, timer, cause);
    }
};

// Record shorthands: a column record and a row record.
inline Reduction col_rec(ColumnCode code, int col, double value = 0.0) { return {value, code, col}; }
inline Reduction row_rec(RowCode code, int row, double value = 0.0) { return {value, row, code}; }

// Objective of x in the problem (with its offset); nullopt when x violates
// a bound or a row by more than 1e-9.
inline std::optional<double> evaluate(const Problem& p, const std::vector<double>& x) {
    const double tol = 1e-9;
    for (int j = 0; j < p.getNCols(); ++j) {
        const ColFlags f = p.domains.flags[at(j)];
        if (!f.test(ColFlag::kLowerInfinite) && x[at(j)] < p.domains.lower_bounds[at(j)] - tol) return std::nullopt;
        if (!f.test(ColFlag::kUpperInfinite) && x[at(j)] > p.domains.upper_bounds[at(j)] + tol) return std::nullopt;
        if (f.test(ColFlag::kIntegerCol) && std::abs(x[at(j)] - std::round(x[at(j)])) > tol) return std::nullopt;
    }
    for (int i = 0; i < p.getNRows(); ++i) {
        const RowFlags f = p.matrix.rowFlagList[at(i)];
        if (f.test(RowFlag::kRedundantRow)) continue;
        const SparseVectorView row = p.matrix.getRowCoefficients(i);
        double act = 0.0;
        for (int k = 0; k < row.length; ++k) act += row.values[k] * x[at(row.indices[k])];
        if (!f.test(RowFlag::kLhsInfinite) && act < p.matrix.leftSides[at(i)] - tol) return std::nullopt;
        if (!f.test(RowFlag::kRhsInfinite) && act > p.matrix.rightSides[at(i)] + tol) return std::nullopt;
    }
    double obj = p.offset;
    for (int j = 0; j < p.getNCols(); ++j) obj += p.objective[at(j)] * x[at(j)];
    return obj;
}

// The best point of a grid over the columns' finite bounds (step 1 for
// integral columns, 0.5 otherwise; an infinite bound is cut at +-20).
inline std::optional<std::pair<double, std::vector<double>>> enumerate_optimum(const Problem& p) {
    const int n = p.getNCols();
    std::vector<double> lo(at(n));
    std::vector<double> step(at(n));
    std::vector<int> steps(at(n));
    for (int j = 0; j < n; ++j) {
        const ColFlags f = p.domains.flags[at(j)];
        const double l = f.test(ColFlag::kLowerInfinite) ? -20.0 : p.domains.lower_bounds[at(j)];
        const double u = f.test(ColFlag::kUpperInfinite) ? 20.0 : p.domains.upper_bounds[at(j)];
        step[at(j)] = f.test(ColFlag::kIntegerCol) ? 1.0 : 0.5;
        lo[at(j)] = f.test(ColFlag::kIntegerCol) ? std::ceil(l) : l;
        steps[at(j)] = static_cast<int>(std::floor((u - lo[at(j)]) / step[at(j)] + 1e-9));
    }
    std::vector<int> pos(at(n), 0);
    std::vector<double> x(at(n));
    std::optional<std::pair<double, std::vector<double>>> best;
    while (true) {
        for (int j = 0; j < n; ++j) x[at(j)] = lo[at(j)] + step[at(j)] * pos[at(j)];
        if (auto obj = evaluate(p, x); obj && (!best || *obj < best->first - 1e-12)) best = {{*obj, x}};
        int j = 0;
        while (j < n && pos[at(j)] == steps[at(j)]) pos[at(j++)] = 0;
        if (j == n) break;
        ++pos[at(j)];
    }
    return best;
}

// Presolves `model` with `method` alone, solves the reduced problem by
// enumeration, postsolves its optimum and expects a point feasible in the
// original problem with the original optimum. Returns the reduced problem.
inline Problem expect_postsolved_optimum(const TinyModel& model, std::unique_ptr<PresolveMethod> method) {
    Problem problem = build(model);
    const auto original = enumerate_optimum(problem);
    Presolve presolve;
    presolve.addPresolveMethod(std::move(method));
    const PresolveResult result = presolve.apply(problem, false);
    EXPECT_LE(static_cast<int>(result.status), static_cast<int>(PresolveStatus::reduced));
    const auto reduced = enumerate_optimum(problem);
    EXPECT_EQ(original.has_value(), reduced.has_value());
    if (!original || !reduced) return problem;
    Solution full;
    Postsolve(result.postsolve.tolerances).undo(Solution(reduced->second), full, result.postsolve);
    const auto value = evaluate(result.postsolve.original_problem, full.primal_values);
    EXPECT_TRUE(value.has_value()) << "postsolved point infeasible";
    if (value) {
        EXPECT_NEAR(*value, original->first, 1e-6);
    }
    return problem;
}

}  // namespace plps::testing
