// Sparsify: the scale that cancels the most entries of a row sharing the
// columns of an equation, the candidates allowed with integral columns, the
// scale limit, a recording order independent of the thread count, and a
// presolve with the method that postsolves to the original optimum.

#include "solvers/plps/presolve/sparsify.h"

#include <gtest/gtest.h>
#include <oneapi/tbb/task_arena.h>

#include <string>
#include <vector>

#include "solvers/plps/presolve/tests/method_harness.h"
#include "solvers/plps/presolve/tests/plps_env.h"

namespace plps::testing {
namespace {

// Equation row 0 over the first columns, row 1 the row to sparsify; every
// column in [0, 1] and continuous unless `integral` says otherwise.
TinyModel pair_model(std::vector<double> equation, std::vector<double> row, double rhs,
                     std::vector<bool> integral = {}) {
    const std::size_t n = equation.size();
    return {std::vector<double>(n, 1.0),
            std::vector<double>(n, 0.0),
            std::vector<double>(n, 1.0),
            std::move(integral),
            {std::move(equation), std::move(row)},
            {1.0, -inf},
            {1.0, rhs}};
}

struct sparsify_case {
    const char* name;
    TinyModel model;
    std::vector<Reduction> records;  // empty: unchanged
};

std::vector<Reduction> one_target(int equation, int row, double scale) {
    return {row_rec(kRowLock, equation), row_rec(kRowSparsify, equation, 1.0), row_rec(kRowPayload, row, scale)};
}

TEST(plps_sparsify, records_the_best_scale_per_case) {
    // Columns x, y, z, w (and u, v where used).
    const sparsify_case cases[] = {
        {"all_columns_shared_cancel_three", pair_model({1, 1, 1, 0}, {2, 2, 2, 1}, 5.0), one_target(0, 1, -2.0)},
        {"one_column_missing_gains_nothing", pair_model({1, 1, 1, 0}, {2, 2, 0, 1}, 5.0), {}},
        {"scale_beyond_the_limit", pair_model({1, 1, 1, 0}, {2000, 2000, 2000, 1}, 7.0), {}},
        {"single_entry_equation_unused", pair_model({1, 0}, {2, 1}, 5.0), {}},
        {"mixed_scales_take_the_most_frequent", pair_model({1, 1, 1, 1, 0}, {2, 2, 2, 3, 1}, 9.0),
         one_target(0, 1, -2.0)},
        {"missing_column_with_fillin_one", pair_model({1, 1, 1, 1, 0}, {2, 2, 2, 0, 1}, 9.0), one_target(0, 1, -2.0)},
        // A general integral column n in the equation must be in the row.
        {"general_integral_column_missing_from_row",
         pair_model({1, 1, 1, 0}, {2, 2, 0, 1}, 5.0, {false, false, true, false}),
         {}},
        {"general_integral_column_in_the_row", pair_model({1, 1, 1, 0}, {2, 2, 2, 1}, 9.0, {false, false, true, false}),
         one_target(0, 1, -2.0)},
        // Continuous equation in a problem with integral columns: a row that
        // lacks one of its columns may not hold an integral column...
        {"row_missing_a_column_with_an_integral_column",
         pair_model({1, 1, 1, 1, 0}, {2, 2, 2, 0, 1}, 9.0, {false, false, false, false, true}),
         {}},
        // ...while the integral column elsewhere does not stop it.
        {"row_missing_a_column_integral_column_elsewhere",
         pair_model({1, 1, 1, 1, 0, 0}, {2, 2, 2, 0, 1, 0}, 9.0, {false, false, false, false, false, true}),
         one_target(0, 1, -2.0)},
        {"row_with_every_column_and_an_integral_column",
         pair_model({1, 1, 1, 0}, {2, 2, 2, 1}, 9.0, {false, false, false, true}), one_target(0, 1, -2.0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        plps_env env;
        MethodRun run(c.model);
        Sparsify method;
        EXPECT_EQ(run.execute(method), c.records.empty() ? PresolveStatus::unchanged : PresolveStatus::reduced);
        EXPECT_EQ(run.reductions.records(), c.records);
    }
}

TEST(plps_sparsify, skips_a_redundant_equation) {
    plps_env env;
    MethodRun run(pair_model({1, 1, 1, 0}, {2, 2, 2, 1}, 5.0));
    run.problem.matrix.rowFlagList[0].set(RowFlag::kRedundantRow);
    Sparsify method;
    EXPECT_EQ(run.execute(method), PresolveStatus::unchanged);
}

// Twelve equations x_k + y_k = 1, each with its own row 2 x_k + 2 y_k + w_k <= 3.
TinyModel twelve_pairs() {
    const int pairs = 12;
    TinyModel m;
    const int cols = 3 * pairs;
    m.objective.assign(at(cols), 1.0);
    m.lower.assign(at(cols), 0.0);
    m.upper.assign(at(cols), 1.0);
    for (int k = 0; k < pairs; ++k) {
        std::vector<double> e(at(cols), 0.0);
        std::vector<double> r(at(cols), 0.0);
        e[at(3 * k)] = e[at(3 * k + 1)] = 1.0;
        r[at(3 * k)] = r[at(3 * k + 1)] = 2.0;
        r[at(3 * k + 2)] = 1.0;
        m.rows.push_back(e);
        m.lhs.push_back(1.0);
        m.rhs.push_back(1.0);
        m.rows.push_back(r);
        m.lhs.push_back(-inf);
        m.rhs.push_back(3.0);
    }
    return m;
}

TEST(plps_sparsify, equal_equations_follow_the_random_row_order_for_any_thread_count) {
    std::vector<std::vector<Reduction>> logs;
    for (int threads : {1, 4}) {
        plps_env env;
        MethodRun run(twelve_pairs());
        Sparsify method;
        tbb::task_arena arena(threads);
        arena.execute([&] { EXPECT_EQ(run.execute(method), PresolveStatus::reduced); });
        const auto& records = run.reductions.records();
        ASSERT_EQ(records.size(), 36U);
        const auto& perm = run.update.random_row_permutation();
        for (std::size_t t = 1; t < 12; ++t) EXPECT_LT(perm[at(records[3 * t - 3].row)], perm[at(records[3 * t].row)]);
        logs.push_back(records);
    }
    EXPECT_EQ(logs[0], logs[1]);
}

TEST(plps_sparsify, calls_are_spaced_out_as_the_method_is_called_more) {
    plps_env env;
    MethodRun run(pair_model({1, 1, 1, 0}, {2, 2, 2, 1}, 5.0));
    Sparsify method;
    method.setDelayed(false);
    double elapsed = 0.0;
    Timer timer(elapsed);
    int cause = -1;
    std::vector<bool> ran;
    for (int k = 0; k < 6; ++k) {
        const int calls = method.getNCalls();
        run.reductions.clear();
        method.run(run.problem, run.update, run.num, run.reductions, timer, cause);
        ran.push_back(method.getNCalls() != calls);
    }
    // Call 1, skip 1, call 2, skip 2, call 3.
    EXPECT_EQ(ran, (std::vector<bool>{true, false, true, false, false, true}));
}

TEST(plps_sparsify, presolve_postsolves_to_the_original_optimum) {
    plps_env env;
    // x + y + z = 1 cancels x, y and z of 2x + 2y + 2z + w <= 2.5; costs push w up.
    TinyModel model = pair_model({1, 1, 1, 0}, {2, 2, 2, 1}, 2.5);
    model.objective = {1.0, 2.0, 3.0, -1.0};
    expect_postsolved_optimum(model, std::make_unique<Sparsify>());
}

}  // namespace
}  // namespace plps::testing
