#pragma once
// Running one presolve method in the tests: once on a problem cleaned by
// trivial presolve, to read the records it makes, and through the round
// driver, to apply its reductions and map the original optimum of the
// model through the reduced problem and back with postsolve.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <memory>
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
    Solution original;
    EXPECT_EQ(Postsolve(storage.tolerances).undo(Solution(reduced), original, storage), 0);
    const Problem& source = storage.original_problem;
    double expected = source.offset;
    double got = source.offset;
    for (std::size_t j = 0; j < optimum.size(); ++j) {
        expected += source.objective[j] * optimum[j];
        got += source.objective[j] * original.primal_values.at(j);
    }
    EXPECT_NEAR(got, expected, 1e-6);
    return problem;
}

}  // namespace plps::testing
