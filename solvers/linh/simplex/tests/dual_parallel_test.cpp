// The parallel dual simplex: sliced pricing and multiple pricing give the
// serial dual's status and objective on every thread count, and the same
// path whether their tasks run on the workers or on the calling thread; a
// small LP runs the serial dual's iterations, and switching between those
// and the parallel ones keeps the result; the gate keeps small LPs off the
// workers and keeps the faster way; the column partition covers every
// column once, and a rolled-back major iteration leaves the basis, its hash
// and the iteration count of its start.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "solvers/linh/simplex/HgSpx.h"
#include "solvers/linh/simplex/HgSpxDual.h"
#include "solvers/linh/simplex/tests/kernel_fixture.h"
#include "solvers/linh/util/HgHashHelpers.h"

namespace linh {
namespace {

using testing::executor_scope;
using testing::KernelEnv;
using testing::lpFromRows;

constexpr double kInfinity = kHgInf;

// A feasible, bounded LP of the given size with a deterministic pattern:
// min -sum x s.t. A x <= b, 0 <= x <= 10, with nonnegative A of about a
// third nonzeros, so that pivotal rows are dense enough to be sliced.
HgLp patternLp(int num_row, int num_col) {
    std::vector<std::vector<double>> rows(static_cast<size_t>(num_row),
                                          std::vector<double>(static_cast<size_t>(num_col), 0.0));
    uint32_t state = 12345;
    for (auto& row : rows)
        for (double& a : row) {
            state = state * 1664525u + 1013904223u;
            if ((state >> 16) % 3 == 0) a = 1 + static_cast<double>((state >> 8) % 9);
        }
    std::vector<double> cost(static_cast<size_t>(num_col));
    for (size_t j = 0; j < cost.size(); j++) cost[j] = -1.0 - static_cast<double>(j % 4);
    return lpFromRows(cost, std::vector<double>(cost.size(), 0.0), std::vector<double>(cost.size(), 10.0), rows,
                      std::vector<double>(static_cast<size_t>(num_row), -kInfinity),
                      std::vector<double>(static_cast<size_t>(num_row), 50.0));
}

struct KernelSolve {
    HgModelStatus status = HgModelStatus::kNotset;
    double objective = 0;
    int iterations = 0;
};

// Solves lp on a fresh kernel with the given strategy; by default the
// parallel strategies run their tasks on the workers whenever there are
// several. "parallel" is the option of that name.
KernelSolve solveWith(const HgLp& lp, int strategy, SimplexTaskMode task_mode = SimplexTaskMode::kWorkers,
                      const char* parallel = "false") {
    KernelEnv env;
    env.options.output_flag = false;
    env.options.simplex_strategy = strategy;
    env.options.parallel = parallel;
    env.options.time_limit = 60;
    env.kernel.setPointers(&env.callback, &env.options, &env.timer);
    env.kernel.lp_ = lp;
    env.kernel.task_mode_ = task_mode;
    env.kernel.solve();
    return {env.kernel.model_status_, env.kernel.info_.primal_objective_value, env.kernel.iteration_count_};
}

struct LpCase {
    const char* name;
    HgLp (*make)();
};

const LpCase kLpCases[] = {
    // Optimum (1.6, 1.2), -2.8.
    {"two_by_two", [] { return testing::twoByTwoLp(); }},
    // Boxed columns and a ranged row: bound flips in the ratio test.
    {"boxed_ranged",
     [] {
         return lpFromRows({-1, -2, -3}, {0, 0, 0}, {1, 1, 1}, {{1, 1, 1}}, {1}, {2});
     }},
    // Rows that start infeasible from the logical basis.
    {"covering",
     [] {
         return lpFromRows({1, 1}, {0, 0}, {kInfinity, kInfinity}, {{1, 2}, {3, 1}}, {4, 6}, {kInfinity, kInfinity});
     }},
    {"infeasible",
     [] {
         return lpFromRows({1, 1}, {0, 0}, {1, 1}, {{1, 1}}, {5}, {kInfinity});
     }},
    {"pattern_30x40", [] { return patternLp(30, 40); }},
    {"covering_40x25",
     [] {
         HgLp lp = patternLp(40, 25);
         // Turn every row into a covering row: sum a x >= 20 with cost +1.
         for (double& c : lp.col_cost_) c = 1;
         lp.row_lower_.assign(static_cast<size_t>(lp.num_row_), 20.0);
         lp.row_upper_.assign(static_cast<size_t>(lp.num_row_), kInfinity);
         return lp;
     }},
};

struct ParallelCase {
    int strategy;
    int threads;
};

class linh_dual_parallel : public ::testing::TestWithParam<ParallelCase> {};

TEST_P(linh_dual_parallel, small_lps_give_the_serial_status_and_objective) {
    const ParallelCase& c = GetParam();
    executor_scope executor(c.threads);
    for (const LpCase& lp_case : kLpCases) {
        SCOPED_TRACE(lp_case.name);
        const HgLp lp = lp_case.make();
        const KernelSolve serial = solveWith(lp, kSimplexStrategyDualPlain);
        const KernelSolve parallel = solveWith(lp, c.strategy);
        EXPECT_EQ(parallel.status, serial.status);
        if (serial.status == HgModelStatus::kOptimal) {
            EXPECT_NEAR(parallel.objective, serial.objective, 1e-6 * std::max(1.0, std::fabs(serial.objective)));
        }
    }
}

// The tasks write disjoint vectors, so running them on four workers or one
// after the other on the calling thread must give the very same iterations.
TEST(linh_dual_parallel_path, workers_and_calling_thread_give_the_same_iterations) {
    std::vector<LpCase> cases(std::begin(kLpCases), std::end(kLpCases));
    cases.push_back({"pattern_90x140", [] { return patternLp(90, 140); }});
    for (const int strategy : {kSimplexStrategyDualTasks, kSimplexStrategyDualMulti}) {
        for (const LpCase& lp_case : cases) {
            SCOPED_TRACE(std::string(lp_case.name) + " strategy " + std::to_string(strategy));
            const HgLp lp = lp_case.make();
            KernelSolve inline_solve;
            {
                executor_scope executor(1);
                inline_solve = solveWith(lp, strategy);
            }
            executor_scope executor(4);
            for (int round = 0; round < 3; round++) {
                const KernelSolve on_workers = solveWith(lp, strategy);
                EXPECT_EQ(on_workers.status, inline_solve.status);
                EXPECT_EQ(on_workers.iterations, inline_solve.iterations);
                EXPECT_EQ(on_workers.objective, inline_solve.objective);
            }
        }
    }
}

struct RequestCase {
    const char* name;
    int strategy;
    const char* parallel;
};

const RequestCase kParallelRequests[] = {
    {"sliced", kSimplexStrategyDualTasks, "false"},
    {"multi", kSimplexStrategyDualMulti, "false"},
    {"parallel_option", kSimplexStrategyDualPlain, "true"},
};

// An LP too small for the workers to pay runs the serial dual, whichever
// parallel strategy was asked for: the very iterations of strategy 1.
TEST(linh_dual_parallel_path, small_lps_run_the_serial_iterations) {
    executor_scope executor(4);
    std::vector<LpCase> cases(std::begin(kLpCases), std::end(kLpCases));
    cases.push_back({"pattern_90x140", [] { return patternLp(90, 140); }});
    for (const LpCase& lp_case : cases) {
        const HgLp lp = lp_case.make();
        ASSERT_LT(lp.a_matrix_.numNz(), SpxParallelGate::kMinParallelNonzeros) << lp_case.name;
        const KernelSolve serial = solveWith(lp, kSimplexStrategyDualPlain, SimplexTaskMode::kMeasured);
        for (const RequestCase& request : kParallelRequests) {
            SCOPED_TRACE(std::string(lp_case.name) + " " + request.name);
            const KernelSolve asked = solveWith(lp, request.strategy, SimplexTaskMode::kMeasured, request.parallel);
            EXPECT_EQ(asked.status, serial.status);
            EXPECT_EQ(asked.iterations, serial.iterations);
            EXPECT_EQ(asked.objective, serial.objective);
        }
    }
}

// A solve that goes back and forth between the serial iterations and the
// strategy's own on the workers (as the timing gate may make it) reaches the
// serial dual's status and optimum.
TEST(linh_dual_parallel_path, switching_between_serial_and_parallel_iterations_keeps_the_result) {
    executor_scope executor(4);
    std::vector<LpCase> cases(std::begin(kLpCases), std::end(kLpCases));
    cases.push_back({"pattern_90x140", [] { return patternLp(90, 140); }});
    for (const LpCase& lp_case : cases) {
        const HgLp lp = lp_case.make();
        const KernelSolve serial = solveWith(lp, kSimplexStrategyDualPlain);
        for (const int strategy : {kSimplexStrategyDualTasks, kSimplexStrategyDualMulti}) {
            SCOPED_TRACE(std::string(lp_case.name) + " strategy " + std::to_string(strategy));
            const KernelSolve switching = solveWith(lp, strategy, SimplexTaskMode::kAlternate);
            EXPECT_EQ(switching.status, serial.status);
            if (serial.status == HgModelStatus::kOptimal) {
                EXPECT_NEAR(switching.objective, serial.objective, 1e-9 * std::max(1.0, std::fabs(serial.objective)));
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    cases, linh_dual_parallel,
    ::testing::Values(ParallelCase{kSimplexStrategyDualTasks, 1}, ParallelCase{kSimplexStrategyDualTasks, 2},
                      ParallelCase{kSimplexStrategyDualTasks, 4}, ParallelCase{kSimplexStrategyDualMulti, 1},
                      ParallelCase{kSimplexStrategyDualMulti, 2}, ParallelCase{kSimplexStrategyDualMulti, 4}),
    [](const ::testing::TestParamInfo<ParallelCase>& param) {
        return std::string(param.param.strategy == kSimplexStrategyDualTasks ? "sliced" : "multi") + "_threads_" +
               std::to_string(param.param.threads);
    });

// The kernel's LP prepared for a dual built with the given strategy and
// concurrency.
struct PreparedDual {
    KernelEnv env;
    explicit PreparedDual(const HgLp& lp, int strategy, int concurrency,
                          SimplexTaskMode task_mode = SimplexTaskMode::kMeasured) {
        env.options.output_flag = false;
        env.prepare(lp);
        env.kernel.info_.simplex_strategy = strategy;
        env.kernel.info_.num_concurrency = concurrency;
        env.kernel.task_mode_ = task_mode;
    }
};

// Starts phase 2 of the dual by hand from the kernel's logical basis, with
// Dantzig weights; the basis must be dual feasible.
void startPhase2ByHand(HgSpxDual& dual, SimplexDataK& kernel) {
    dual.initialiseSolve();
    kernel.dual_edge_weight_.assign(static_cast<size_t>(kernel.lp_.num_row_), 1.0);
    kernel.scattered_dual_edge_weight_.resize(static_cast<size_t>(kernel.lp_.num_col_ + kernel.lp_.num_row_));
    dual.edge_weight_mode = kEdgeWeightModeDantzig;
    dual.solve_phase = kSolvePhase2;
    dual.rebuild();
}

struct GateCase {
    const char* name;
    int threads;
    int num_row;
    SimplexTaskMode task_mode;
    bool eligible;
    bool parallel_at_start;
};

class linh_dual_gate : public ::testing::TestWithParam<GateCase> {};

// A small LP or a single worker never reaches the workers; a large LP starts
// on the calling thread and times both ways before it uses the workers.
TEST_P(linh_dual_gate, small_lps_and_single_workers_stay_on_the_calling_thread) {
    const GateCase& c = GetParam();
    executor_scope executor(c.threads);
    const HgLp lp = patternLp(c.num_row, c.num_row + 20);
    ASSERT_EQ(lp.a_matrix_.numNz() >= SpxParallelGate::kMinParallelNonzeros, c.num_row > 100);
    for (const int strategy : {kSimplexStrategyDualTasks, kSimplexStrategyDualMulti}) {
        PreparedDual prepared(lp, strategy, 8, c.task_mode);
        HgSpxDual dual(prepared.env.kernel);
        EXPECT_EQ(dual.parallel_gate.eligible(), c.eligible) << strategy;
        EXPECT_EQ(dual.parallel_gate.parallel(), c.parallel_at_start) << strategy;
    }
}

INSTANTIATE_TEST_SUITE_P(
    cases, linh_dual_gate,
    ::testing::Values(GateCase{"small_lp", 4, 20, SimplexTaskMode::kMeasured, false, false},
                      GateCase{"large_lp", 4, 130, SimplexTaskMode::kMeasured, true, false},
                      GateCase{"large_lp_one_worker", 1, 130, SimplexTaskMode::kMeasured, false, false},
                      GateCase{"small_lp_workers_asked_for", 4, 20, SimplexTaskMode::kWorkers, true, true},
                      GateCase{"workers_asked_for_one_worker", 1, 20, SimplexTaskMode::kWorkers, false, false}),
    [](const ::testing::TestParamInfo<GateCase>& param) { return std::string(param.param.name); });

SpxParallelGate::Clock::duration ms(double value) {
    return std::chrono::duration_cast<SpxParallelGate::Clock::duration>(
        std::chrono::duration<double, std::milli>(value));
}

// Runs `count` iterations through a gate, each the way the gate asks for,
// taking `cost(i, on_workers)` ms; returns how many ran on the workers.
template <typename Cost>
int runGate(SpxParallelGate& gate, int count, Cost cost, int first = 0) {
    int on_workers = 0;
    for (int i = first; i < first + count; i++) {
        const bool parallel = gate.parallel();
        gate.recordIteration(ms(cost(i, parallel)), parallel);
        on_workers += parallel ? 1 : 0;
    }
    return on_workers;
}

SpxParallelGate measuredGate() {
    SpxParallelGate gate;
    gate.setup(4, SpxParallelGate::kMinParallelNonzeros, false);
    return gate;
}

struct GatePolicyCase {
    const char* name;
    // Time of an iteration on the calling thread and on the workers (ms).
    double on_thread;
    double on_workers;
    // Share of 20000 iterations that may run on the workers.
    double min_share;
    double max_share;
};

class linh_dual_gate_policy : public ::testing::TestWithParam<GatePolicyCase> {};

// The gate settles on the faster way, and what it spends on the slower one
// to find out stays small.
TEST_P(linh_dual_gate_policy, keeps_the_faster_way) {
    const GatePolicyCase& c = GetParam();
    SpxParallelGate gate = measuredGate();
    EXPECT_FALSE(gate.parallel());
    const int count = 20000;
    const int on_workers =
        runGate(gate, count, [&c](int, bool parallel) { return parallel ? c.on_workers : c.on_thread; });
    EXPECT_GE(on_workers, c.min_share * count);
    EXPECT_LE(on_workers, c.max_share * count);
}

INSTANTIATE_TEST_SUITE_P(cases, linh_dual_gate_policy,
                         ::testing::Values(GatePolicyCase{"workers_twice_as_fast", 1.0, 0.5, 0.95, 1.0},
                                           GatePolicyCase{"workers_three_times_slower", 1.0, 3.0, 0.0, 0.01},
                                           // At a tie the calling thread alone uses less of the
                                           // machine.
                                           GatePolicyCase{"tie", 1.0, 0.99, 0.0, 0.15},
                                           // Iterations of a few microseconds never go to the
                                           // workers.
                                           GatePolicyCase{"short_iterations", 0.02, 0.001, 0.0, 0.0}),
                         [](const ::testing::TestParamInfo<GatePolicyCase>& param) {
                             return std::string(param.param.name);
                         });

// Iterations grow dearer as updates pile up on the factor and drop back at
// each refactorisation; the ways take turns within a measurement, so such a
// cycle favours neither: workers 20 % faster throughout are kept, workers
// 20 % slower are not.
TEST(linh_dual_gate_cycles, a_cycle_of_iteration_costs_does_not_decide) {
    for (const double factor : {0.8, 1.25}) {
        SCOPED_TRACE(factor);
        SpxParallelGate gate = measuredGate();
        const int count = 20000;
        const int on_workers = runGate(gate, count, [factor](int i, bool parallel) {
            const double cost = 0.2 * (1 + (i % 60) / 20.0);
            return parallel ? factor * cost : cost;
        });
        if (factor < 1)
            EXPECT_GE(on_workers, 0.9 * count);
        else
            EXPECT_LE(on_workers, 0.05 * count);
    }
}

TEST(linh_dual_gate_changes, a_slower_machine_or_a_clear_loser_are_caught_soon) {
    // Runs on the calling thread longer than one measurement's.
    constexpr int kStretch = 20;
    // Workers twice as fast, until the load rises and they take three times
    // the calling thread's time: the gate measures again at once, long
    // before the workers' time is up, and goes back to the calling thread.
    SpxParallelGate gate = measuredGate();
    runGate(gate, 2000, [](int, bool parallel) { return parallel ? 0.5 : 1.0; });
    ASSERT_TRUE(gate.parallel());
    int iterations = 0;
    while (gate.parallel() && iterations < 1000) {
        gate.recordIteration(ms(3.0), true);
        iterations++;
    }
    EXPECT_LE(iterations, 40);
    EXPECT_LE(runGate(gate, 1000, [](int, bool parallel) { return parallel ? 3.0 : 1.0; }), 10);
    EXPECT_FALSE(gate.parallel());

    // A clearly slower way is measured less and less often: the stretches
    // on the calling thread between two measurements grow.
    SpxParallelGate slower = measuredGate();
    std::vector<int> stretches;
    int run = 0;
    for (int i = 0; i < 20000 && stretches.size() < 3; i++) {
        const bool parallel = slower.parallel();
        if (parallel && run > 0) {
            if (run > kStretch) stretches.push_back(run);
            run = 0;
        }
        if (!parallel) run++;
        slower.recordIteration(ms(parallel ? 3.0 : 1.0), parallel);
    }
    ASSERT_EQ(stretches.size(), 3u);
    EXPECT_GT(stretches[1], stretches[0]);
    EXPECT_GT(stretches[2], stretches[1]);
}

struct SliceCase {
    const char* name;
    int strategy;
    int concurrency;
    // Nonzeros of each column.
    std::vector<int> column_counts;
    int expected_slices;
};

class linh_dual_slices : public ::testing::TestWithParam<SliceCase> {};

TEST_P(linh_dual_slices, partition_covers_every_column_once) {
    const SliceCase& c = GetParam();
    const int num_row = *std::max_element(c.column_counts.begin(), c.column_counts.end());
    std::vector<std::vector<double>> rows(static_cast<size_t>(num_row),
                                          std::vector<double>(c.column_counts.size(), 0.0));
    for (size_t j = 0; j < c.column_counts.size(); j++)
        for (int i = 0; i < c.column_counts[j]; i++) rows[static_cast<size_t>(i)][j] = 1;
    const size_t n = c.column_counts.size();
    const HgLp lp = lpFromRows(std::vector<double>(n, 1.0), std::vector<double>(n, 0.0), std::vector<double>(n, 1.0),
                               rows, std::vector<double>(static_cast<size_t>(num_row), -kInfinity),
                               std::vector<double>(static_cast<size_t>(num_row), 1e3));
    PreparedDual prepared(lp, c.strategy, c.concurrency);
    HgSpxDual dual(prepared.env.kernel);
    EXPECT_EQ(dual.slice_num, c.expected_slices);
    ASSERT_GE(dual.slice_num, 1);
    EXPECT_EQ(dual.slice_start[0], 0);
    EXPECT_EQ(dual.slice_start[static_cast<size_t>(dual.slice_num)], static_cast<int>(n));
    int nonzeros = 0;
    for (int k = 0; k < dual.slice_num; k++) {
        const size_t s = static_cast<size_t>(k);
        EXPECT_LT(dual.slice_start[s], dual.slice_start[s + 1]) << "slice " << k << " is empty";
        EXPECT_EQ(dual.slice_a_matrix[s].num_col_, dual.slice_start[s + 1] - dual.slice_start[s]);
        nonzeros += dual.slice_a_matrix[s].numNz();
    }
    EXPECT_EQ(nonzeros, lp.a_matrix_.numNz());
}

INSTANTIATE_TEST_SUITE_P(
    cases, linh_dual_slices,
    ::testing::Values(
        SliceCase{"sliced_concurrency_8_gives_6", kSimplexStrategyDualTasks, 8, std::vector<int>(24, 2), 6},
        SliceCase{"multi_concurrency_8_gives_7", kSimplexStrategyDualMulti, 8, std::vector<int>(21, 2), 7},
        SliceCase{"multi_concurrency_1_gives_1", kSimplexStrategyDualMulti, 1, std::vector<int>(5, 1), 1},
        // Sparse first columns and one dense last column: the
        // quotas are passed early, so fewer slices remain.
        SliceCase{"dense_last_column_gives_fewer", kSimplexStrategyDualTasks, 8, {4, 4, 4, 4, 40}, 2},
        SliceCase{"more_slices_than_columns", kSimplexStrategyDualTasks, 8, {3, 3}, 2}),
    [](const ::testing::TestParamInfo<SliceCase>& param) { return std::string(param.param.name); });

TEST(linh_dual_slices_limit, more_than_eight_slices_are_cut_to_eight) {
    PreparedDual prepared(testing::twoByTwoLp(), kSimplexStrategyDualTasks, 8);
    HgSpxDual dual(prepared.env.kernel);
    dual.initSlice(12);
    // Two columns: at most two slices, however many are asked for.
    EXPECT_LE(dual.slice_num, 2);
    EXPECT_EQ(dual.slice_start[static_cast<size_t>(dual.slice_num)], 2);
    const std::vector<std::vector<double>> ones(4, std::vector<double>(40, 1.0));
    const HgLp wide_lp =
        lpFromRows(std::vector<double>(40, 1.0), std::vector<double>(40, 0.0), std::vector<double>(40, 1.0), ones,
                   std::vector<double>(4, -kInfinity), std::vector<double>(4, 1e3));
    PreparedDual wide(wide_lp, kSimplexStrategyDualTasks, 8);
    HgSpxDual wide_dual(wide.env.kernel);
    wide_dual.initSlice(12);
    EXPECT_EQ(wide_dual.slice_num, kHgSlicedLimit);
}

// Serial iterations that follow parallel ones update the duals by the
// serial pivotal row alone: the slices' rows of an earlier sliced iteration
// are stale by then. Driven by hand from a logical basis that is dual
// feasible, with the ways taking turns, the updated duals stay those the
// basis gives.
TEST(linh_dual_parallel_path, serial_iterations_after_parallel_ones_keep_the_duals_exact) {
    executor_scope executor(4);
    HgLp lp = patternLp(60, 80);
    for (double& c : lp.col_cost_) c = 1;
    lp.row_lower_.assign(static_cast<size_t>(lp.num_row_), 20.0);
    lp.row_upper_.assign(static_cast<size_t>(lp.num_row_), kInfinity);
    for (const int strategy : {kSimplexStrategyDualTasks, kSimplexStrategyDualMulti}) {
        SCOPED_TRACE("strategy " + std::to_string(strategy));
        PreparedDual prepared(lp, strategy, 4, SimplexTaskMode::kAlternate);
        SimplexDataK& kernel = prepared.env.kernel;
        HgSpxDual dual(kernel);
        startPhase2ByHand(dual, kernel);
        ASSERT_EQ(dual.rebuild_reason, kRebuildReasonNo);
        // Serial, parallel, then serial iterations again.
        const int wanted = 13;
        while (kernel.iteration_count_ < wanted && dual.rebuild_reason == kRebuildReasonNo)
            dual.iterateParallelStrategy();
        ASSERT_GE(kernel.iteration_count_, wanted);
        ASSERT_FALSE(dual.multi_major_pending);

        const std::vector<double> updated = kernel.info_.workDual_;
        kernel.computeDual();
        for (size_t j = 0; j < updated.size(); j++) {
            if (!kernel.basis_.nonbasicFlag_[j]) continue;
            const double computed = kernel.info_.workDual_[j];
            EXPECT_NEAR(updated[j], computed, 1e-9 * std::max(1.0, std::fabs(computed))) << "variable " << j;
        }
    }
}

uint64_t hashOfBasis(const std::vector<int>& basic_index) {
    uint64_t hash = 0;
    for (const int variable : basic_index) HgHashHelpers::sparse_combine(hash, variable);
    return hash;
}

TEST(linh_dual_multi_rollback, restores_basis_hash_and_iteration_count) {
    // min x + y s.t. x + 2y >= 4, 3x + y >= 6 from the logical basis: both
    // rows are infeasible and chosen together; one minor iteration pivots,
    // then the major iteration is rolled back.
    const HgLp lp =
        lpFromRows({1, 1}, {0, 0}, {kInfinity, kInfinity}, {{1, 2}, {3, 1}}, {4, 6}, {kInfinity, kInfinity});
    PreparedDual prepared(lp, kSimplexStrategyDualMulti, 2);
    SimplexDataK& kernel = prepared.env.kernel;
    HgSpxDual dual(kernel);
    startPhase2ByHand(dual, kernel);
    ASSERT_EQ(dual.rebuild_reason, kRebuildReasonNo);

    const SimplexBasis start = kernel.basis_;
    const int start_iterations = kernel.iteration_count_;
    ASSERT_EQ(start.hash, hashOfBasis(start.basicIndex_));

    dual.majorChooseRow();
    ASSERT_EQ(dual.multi_nChosen, 2);
    dual.minorChooseRow();
    ASSERT_GE(dual.row_out, 0);
    dual.chooseColumn(dual.multi_pivot[0].row_ep);
    ASSERT_EQ(dual.rebuild_reason, kRebuildReasonNo);
    dual.minorUpdate();
    ASSERT_EQ(dual.multi_nFinish, 1);
    ASSERT_NE(kernel.basis_.basicIndex_, start.basicIndex_);
    ASSERT_NE(kernel.basis_.hash, start.hash);

    dual.majorRollback();
    EXPECT_EQ(kernel.basis_.basicIndex_, start.basicIndex_);
    EXPECT_EQ(kernel.basis_.nonbasicFlag_, start.nonbasicFlag_);
    EXPECT_EQ(kernel.basis_.nonbasicMove_, start.nonbasicMove_);
    EXPECT_EQ(kernel.basis_.hash, hashOfBasis(kernel.basis_.basicIndex_));
    EXPECT_EQ(kernel.basis_.hash, start.hash);
    EXPECT_EQ(kernel.iteration_count_, start_iterations);
}

}  // namespace
}  // namespace linh
