#pragma once
// Running one presolve method in the tests: once on a problem cleaned by
// trivial presolve (execute_method) or on a fresh one with its activities
// and locks (MethodRun), to read the records it makes; and through the
// round driver, to apply its reductions and map the original optimum of the
// model (given, or found by enumeration) through the reduced problem and
// back with postsolve.
//
//   MethodRun run(model);
//   DualFix method;
//   EXPECT_EQ(run.execute(method), PresolveStatus::reduced);
//   EXPECT_EQ(run.reductions.records(), (std::vector<Reduction>{...}));
//
//   expect_postsolved_optimum(model, std::make_unique<DualFix>());

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <optional>
#include <utility>
#include <vector>

#include "solvers/plps/presolve/postsolve.h"
#include "solvers/plps/presolve/presolve.h"
#include "solvers/plps/problem/tests/tiny_models.h"

namespace plps::testing {

// The records of one execute on `model` after trivial presolve.
struct Executed {
    PresolveStatus status = PresolveStatus::unchanged;
    Reductions reductions;
    Problem problem;  // the problem the method read
};

// With `firstRound` the lists are those of the first round (every row with
// an open side listed as changed, the singleton columns found by trivial
// presolve no longer new); without it every singleton column is new.
inline Executed execute_method(const TinyModel& model, PresolveMethod& method, bool firstRound = true,
                               bool dualPostsolve = false, const Num& num = Num{}) {
    Executed out;
    out.problem = build(model);
    PostsolveStorage postsolve(out.problem, num);
    if (dualPostsolve) postsolve.postsolve_type = PostsolveType::dual;
    Statistics statistics;
    ProblemUpdate update(out.problem, postsolve, statistics, num, nullptr);
    EXPECT_EQ(update.trivialPresolve(), PresolveStatus::unchanged);
    if (firstRound) update.clearChangeInfo();
    if (method.isEnabled()) method.initialize(out.problem);
    double seconds = 0.0;
    const Timer timer(seconds);
    int cause = -1;
    out.status = method.execute(out.problem, update, num, out.reductions, timer, cause);
    return out;
}

}  // namespace plps::testing

namespace plps {
// Readable records in failure messages.
inline void PrintTo(const Reduction& r, std::ostream* os) {
    *os << "(" << r.value << ", " << r.row << ", " << r.col << ")";
}
}  // namespace plps

namespace plps::testing {

// Checks that the reduced values in `reduced` postsolve through `storage`
// to a point feasible in the original with the objective of `optimum`.
inline void expect_postsolved_optimum(const PostsolveStorage& storage, const std::vector<double>& reduced,
                                      const std::vector<double>& optimum) {
    Solution original;
    EXPECT_EQ(Postsolve(storage.tolerances).undo(Solution(reduced), original, storage), 0);
    const Problem& source = storage.original_problem;
    double expected = source.offset;
    double got = source.offset;
    ASSERT_EQ(original.primal_values.size(), optimum.size());
    for (std::size_t j = 0; j < optimum.size(); ++j) {
        expected += source.objective[j] * optimum[j];
        got += source.objective[j] * original.primal_values[j];
    }
    EXPECT_NEAR(got, expected, 1e-6);
}

// The original optimum's values of the columns the reduced problem kept.
inline std::vector<double> kept_values(const Problem& reduced, const PostsolveStorage& storage,
                                       const std::vector<double>& optimum) {
    std::vector<double> values;
    for (int j = 0; j < reduced.getNCols(); ++j) values.push_back(optimum[at(storage.original_col_mapping[at(j)])]);
    return values;
}

// One execute of the method as in execute_method, its transactions applied
// by the problem update in order, the problem flushed and compressed, and
// the original optimum mapped through the reduced problem and back.
inline void apply_and_postsolve(const TinyModel& model, PresolveMethod& method, const std::vector<double>& optimum,
                                bool firstRound = true) {
    const Num num;
    Problem problem = build(model);
    PostsolveStorage postsolve(problem, num);
    Statistics statistics;
    {
        ProblemUpdate update(problem, postsolve, statistics, num, nullptr);
        ASSERT_EQ(update.trivialPresolve(), PresolveStatus::unchanged);
        if (firstRound) update.clearChangeInfo();
        if (method.isEnabled()) method.initialize(problem);
        double seconds = 0.0;
        const Timer timer(seconds);
        int cause = -1;
        Reductions reductions;
        ASSERT_EQ(method.execute(problem, update, num, reductions, timer, cause), PresolveStatus::reduced);
        const std::vector<Reduction>& records = reductions.records();
        std::size_t next = 0;
        for (const Reductions::Transaction& t : reductions.transactions()) {
            for (; next < at(t.start); ++next)
                EXPECT_EQ(update.applyTransaction(&records[next], &records[next] + 1, method.getArgumentType()),
                          TsxResult::kApplied);
            EXPECT_EQ(update.applyTransaction(&records[at(t.start)], &records[0] + t.end, method.getArgumentType()),
                      TsxResult::kApplied);
            next = at(t.end);
        }
        for (; next < records.size(); ++next)
            EXPECT_EQ(update.applyTransaction(&records[next], &records[next] + 1, method.getArgumentType()),
                      TsxResult::kApplied);
        update.flush(true);
        update.compress(true);
    }
    expect_postsolved_optimum(postsolve, kept_values(problem, postsolve, optimum), optimum);
}

// Presolves `model` with the one method, then gives the reduced problem the
// original optimum's values of the columns it kept (or `reducedValues` when
// the reduction changes what a kept column means), postsolves, and checks
// that the result is feasible in the original and has the optimal
// objective. Returns the reduced problem for the caller's checks.
inline Problem presolve_and_postsolve(const TinyModel& model, std::unique_ptr<PresolveMethod> method,
                                      const std::vector<double>& optimum,
                                      const std::function<std::vector<double>(const Problem&)>& reducedValues = {}) {
    Problem problem = build(model);
    Presolve presolve;
    presolve.addPresolveMethod(std::move(method));
    PresolveResult result = presolve.apply(problem, false);
    EXPECT_EQ(result.status, PresolveStatus::reduced);
    const PostsolveStorage& storage = result.postsolve;
    std::vector<double> reduced;
    if (reducedValues) {
        reduced = reducedValues(problem);
    } else {
        for (int j = 0; j < problem.getNCols(); ++j)
            reduced.push_back(optimum[at(storage.original_col_mapping[at(j)])]);
    }
    expect_postsolved_optimum(storage, reduced, optimum);
    return problem;
}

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
