// Whole parallel-MIP runs on real worker threads: a small MIP solved and
// written back in its own sense, runs one after another in one process, a
// worker-thread name still held by an earlier run, an expired "global_timer",
// and a time limit shorter than the reserve.

#include <gtest/gtest.h>

#include <atomic>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "core/events/dispatcher.h"
#include "core/fs/file_system.h"
#include "core/store/core_params.h"
#include "core/store/param_manager.h"
#include "core/store/param_table.h"
#include "core/testing/test_root.h"
#include "core/threads/thread_manager.h"
#include "model/lp_model.h"
#include "solvers/linh/wrapper/linh_param.h"
#include "solvers/linh/wrapper/linh_wrapper.h"
#include "solvers/pmip/pm_controller.h"
#include "solvers/pmip/pm_scheduler.h"
#include "solvers/pmip/root_worker.h"
#include "solvers/pmip/tests/pmip_test_util.h"
#include "solvers/testing/lp_builder.h"

namespace zb::kova::testing {
namespace {

using zb::result_status;

using column = zb::testing::lp_column;
using row = zb::testing::lp_row;

std::shared_ptr<zb::lp::lp_model> make_model(const std::vector<column>& cols, const std::vector<row>& rows,
                                             bool maximise) {
    auto model = zb::testing::make_lp_model(cols, rows, maximise, "run");
    EXPECT_NE(model, nullptr);
    return model;
}

// max 5 x + 4 y  s.t.  6 x + 4 y <= 24,  x + 2 y <= 6,  x, y >= 0 integer: 20 at (4, 0).
std::shared_ptr<zb::lp::lp_model> small_mip() {
    return make_model({{"x", 0, inf, true, 5}, {"y", 0, inf, true, 4}}, {{{6, 4}, -inf, 24}, {{1, 2}, -inf, 6}}, true);
}

// A market-split model: `m` equality rows of pseudo-random coefficients in
// [0, 99] over `n` binary columns, each row's right-hand side half its
// coefficient sum, with one slack pair per row whose sum is minimised.
// Branch and bound needs many nodes for it; n sets how many.
std::shared_ptr<zb::lp::lp_model> market_split(int m, int n, std::uint32_t seed) {
    std::vector<column> cols;
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(n + 2 * m));
    for (int j = 0; j < n; ++j) names.push_back("x" + std::to_string(j));
    for (int i = 0; i < m; ++i) {
        names.push_back("sp" + std::to_string(i));
        names.push_back("sm" + std::to_string(i));
    }
    for (int j = 0; j < n; ++j) cols.push_back({names[static_cast<std::size_t>(j)].c_str(), 0, 1, true, 0});
    for (int i = 0; i < 2 * m; ++i) cols.push_back({names[static_cast<std::size_t>(n + i)].c_str(), 0, inf, false, 1});
    std::vector<row> rows;
    std::uint32_t state = seed;
    for (int i = 0; i < m; ++i) {
        row r;
        r.a.assign(cols.size(), 0.0);
        double sum = 0;
        for (int j = 0; j < n; ++j) {
            state = state * 1664525u + 1013904223u;
            r.a[static_cast<std::size_t>(j)] = static_cast<double>((state >> 8) % 100);
            sum += r.a[static_cast<std::size_t>(j)];
        }
        r.a[static_cast<std::size_t>(n + 2 * i)] = 1;
        r.a[static_cast<std::size_t>(n + 2 * i + 1)] = -1;
        r.lo = r.hi = static_cast<double>(static_cast<long long>(sum / 2));
        rows.push_back(r);
    }
    return make_model(cols, rows, false);
}

// A thread manager that can refuse to start one named thread, as a system
// out of threads does.
class refusing_threads : public zb::threads::thread_manager {
public:
    bool start_thread(const std::string& name) override {
        if (name == refused) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        return thread_manager::start_thread(name);
    }
    std::string refused;
};

// The services a run reaches through the process-wide root: a capturing
// log, parameters with the linh table, a thread manager and a dispatcher.
class run_fixture : public ::testing::Test {
protected:
    run_fixture() {
        params.init();
        zb::core_param::init_map(params);
        zb::store::register_rows(params, linhg::linh_param::rows());
        EXPECT_TRUE(threads.init());
        zb::service_table table;
        table.log_manager = &log;
        table.param_manager = &params;
        table.file_system = &files;
        table.thread_manager = &threads;
        table.dispatcher = &events;
        root = std::make_unique<zb::testing::test_root>(table);
    }
    ~run_fixture() override {
        root.reset();
        events.stop();
    }

    // One run of a new controller over `model`.
    result_status run(const std::shared_ptr<zb::lp::lp_model>& model, std::uint32_t threads_count = 2,
                      double time_limit = 60.0) {
        pmip::pm_controller controller;
        pmip::work_desc desc;
        desc.thread_count = threads_count;
        desc.time_limit = time_limit;
        EXPECT_TRUE(controller.init(desc));
        EXPECT_TRUE(controller.set_model(model));
        return controller.optimize();
    }
    // No thread of any run is left registered.
    bool no_run_threads_left() {
        for (const char* name :
             {"pmip_worker_0", "pmip_worker_1", "pmip_worker_2", "pmip_worker_3", "pmip_init_nodes_thread"})
            if (threads.get_thread_by_name(name, true) != nullptr) return false;
        return true;
    }

    zb::testing::capture_log_manager log;
    zb::store::param_manager params;
    zb::fs::file_system files;
    refusing_threads threads;
    zb::events::dispatcher events;
    std::unique_ptr<zb::testing::test_root> root;
};

TEST_F(run_fixture, a_small_mip_is_solved_on_two_threads_and_written_back_as_a_maximisation) {
    auto model = small_mip();
    const double cost = model->get_objective_coef(0);
    EXPECT_EQ(run(model), result_status::optimum);
    EXPECT_TRUE(log.contains(
        "---------------------------------------------------------- [PMIP solving start] ----- {threads = 2}"));
    EXPECT_TRUE(log.contains("MIP <worker_0 > : has started"));
    EXPECT_TRUE(log.contains("MIP <worker_1 > : has started"));
    EXPECT_TRUE(model->get_maximization());
    EXPECT_EQ(model->get_objective_coef(0), cost);
    ASSERT_EQ(model->get_solution().get_x_size(), 2u);
    EXPECT_NEAR(model->get_solution().get_x(0), 4.0, 1e-9);
    EXPECT_NEAR(model->get_solution().get_x(1), 0.0, 1e-9);
    EXPECT_NEAR(model->get_solution().get_objective_value(), 20.0, 1e-9);
    EXPECT_EQ(model->get_result_status(), result_status::optimum);
    EXPECT_TRUE(no_run_threads_left());
}

TEST_F(run_fixture, runs_one_after_another_each_start_their_workers) {
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        log.reset();
        auto model = small_mip();
        EXPECT_EQ(run(model, 3), result_status::optimum);
        EXPECT_TRUE(log.contains("MIP <worker_2 > : has started"));
        EXPECT_NEAR(model->get_solution().get_objective_value(), 20.0, 1e-9);
        EXPECT_TRUE(no_run_threads_left());
    }
}

// The tree's presolve solves this knapsack alone, closing the root node,
// while the root worker solves it too: whichever ends first, the run
// answers its optimum (no limit, so never a timeout).
TEST_F(run_fixture, a_model_that_presolve_solves_is_answered_whichever_side_ends_first) {
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        log.reset();
        // max 10 a + 13 b + 7 c  s.t.  5 a + 8 b + 4 c <= 10,  binary: 17 at (1, 0, 1).
        auto model = make_model({{"a", 0, 1, true, 10}, {"b", 0, 1, true, 13}, {"c", 0, 1, true, 7}},
                                {{{5, 8, 4}, -inf, 10}}, true);
        EXPECT_EQ(run(model, 8, inf), result_status::optimum);
        EXPECT_NEAR(model->get_solution().get_objective_value(), 17.0, 1e-9);
        EXPECT_TRUE(no_run_threads_left());
    }
}

// A feasible MIP whose objective is unbounded: the tree's presolve and the
// root solve both find it "infeasible or unbounded", which is no proof of
// infeasibility; the run shows it unbounded.
TEST_F(run_fixture, a_feasible_mip_with_an_unbounded_objective_is_unbounded) {
    // min -p  s.t.  3 p - 2 q >= 1,  q <= 4,  p, q >= 0 integer.
    auto model = make_model({{"p", 0, inf, true, -1}, {"q", 0, 4, true, 0}}, {{{3, -2}, 1, inf}}, false);
    EXPECT_EQ(run(model), result_status::unbounded);
    EXPECT_EQ(model->get_result_status(), result_status::unbounded);
    EXPECT_TRUE(no_run_threads_left());
}

// A worker thread of an earlier run that is still registered keeps its
// name; the next run's workers start under names of their own.
TEST_F(run_fixture, a_worker_name_still_held_does_not_stop_the_next_run) {
    std::atomic<bool> release{false};
    ASSERT_NE(threads.create_thread("pmip_worker_1", true,
                                    [&release] {
                                        while (!release.load())
                                            std::this_thread::sleep_for(std::chrono::milliseconds(5));
                                    }),
              nullptr);
    auto model = small_mip();
    EXPECT_EQ(run(model), result_status::optimum);
    EXPECT_TRUE(log.contains("MIP <worker_1 > : has started"));
    EXPECT_NEAR(model->get_solution().get_objective_value(), 20.0, 1e-9);
    release.store(true);
    threads.waiting_thread_end("pmip_worker_1", true);
}

// A worker whose thread the system refuses is left out; the run goes on
// with the others, and without a root it ends at the first poll.
TEST_F(run_fixture, a_refused_worker_thread_is_left_out) {
    const struct {
        const char* refused;
        result_status status;
    } cases[] = {
        {"pmip_worker_1", result_status::optimum},
        {"pmip_worker_0", result_status::unknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refused);
        log.reset();
        threads.refused = c.refused;
        auto model = small_mip();
        EXPECT_EQ(run(model, 2, 600.0), c.status);
        if (c.status == result_status::unknown) {
            EXPECT_TRUE(log.contains_part("timer_r = false, tree build result = true; root done = true"));
        }
        EXPECT_TRUE(no_run_threads_left());
    }
    threads.refused.clear();
}

// An expired "global_timer" (as an interrupt leaves it) ends the run at
// the next poll; every worker thread is joined before the run returns.
TEST_F(run_fixture, an_expired_global_timer_ends_the_run_with_every_worker_joined) {
    std::shared_ptr<zb::events::timer> global = events.find_timer("global_timer");
    if (!global) global = events.create_timer("global_timer");
    global->start();
    global->limit_us = 1;
    auto model = market_split(4, 40, 7);
    const result_status status = run(model, 3);
    // Nothing was found in the time the run had.
    EXPECT_NE(status, result_status::optimum);
    EXPECT_NE(status, result_status::unsat);
    EXPECT_TRUE(log.contains("Global timer has expired: scheduler will be terminated.") ||
                log.contains_part("PMIP terminate (init loop at building tree)"));
    EXPECT_FALSE(log.contains_part("did not stop within"));
    EXPECT_TRUE(no_run_threads_left());
    global->reset();
}

// A root worker whose solve never ends by itself, as a long one would not
// within the test: it holds on until the run stops it.
class endless_root : public pmip::root_worker {
public:
    void run() override {
        set_busy();
        while (!stop.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        stopped.store(true);
        set_idle();
    }
    std::atomic<bool> stopped{false};
};

// The node workers close every node of the tree while the root worker still
// solves: the closed tree proves the optimum, and the run ends on it with
// the root stopped.
TEST_F(run_fixture, a_closed_tree_ends_the_run_while_the_root_still_solves) {
    auto model = market_split(2, 12, 3);
    linhg::linh_wrapper serial;
    ASSERT_TRUE(serial.init(false));
    serial.set_thread_count(1);  // as the workers' solvers, which share LINH's executor
    ASSERT_TRUE(serial.do_solve_ex(*model));
    ASSERT_EQ(serial.get_rez_status(), result_status::optimum);
    const double optimum = serial.get_objective_value();

    auto scheduler = std::make_shared<pmip::pm_scheduler>();
    pmip::work_desc desc;
    desc.thread_count = 3;
    desc.time_limit = 600.0;
    scheduler->init(desc);
    ASSERT_TRUE(scheduler->set_model(model));
    scheduler->create_worker_list();
    auto solver = std::make_shared<endless_root>();
    solver->init(0, scheduler.get());
    scheduler->root_worker = solver;
    scheduler->workers[0] = solver;
    EXPECT_EQ(scheduler->solve(), result_status::optimum);
    EXPECT_TRUE(solver->stopped.load());
    EXPECT_TRUE(log.contains_part("the run ends on its proof"));
    EXPECT_EQ(model->get_result_status(), result_status::optimum);
    // Within the relative tolerance the corpus checks answers with: the
    // tree's solution comes through the node presolves' postsolve.
    EXPECT_NEAR(model->get_solution().get_objective_value(), optimum, 1e-6 * std::max(1.0, std::fabs(optimum)));
    EXPECT_TRUE(no_run_threads_left());
}

// Sanitizer builds run LINH many times slower.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool c_sanitized = true;
#else
constexpr bool c_sanitized = false;
#endif

// The run time at which the run decided to end: the global time of its last
// "PMIP terminate" message (from the initial wait or the main loop); -1
// without one.
double ended_at_sec(const zb::testing::capture_log_manager& log) {
    const std::vector<std::string> lines = log.lines_with("PMIP terminate");
    if (lines.empty()) return -1.0;
    const std::string& line = lines.back();
    const std::string key = "global time (";
    const std::size_t at = line.find(key);
    return at == std::string::npos ? -1.0 : std::strtod(line.c_str() + at + key.size(), nullptr);
}

// A time limit inside the 10 s reserve only stops handing out nodes: the
// initial wait and the root solve run to the limit itself. A root that needs
// about a second proves the optimum; one that needs far longer runs until
// the limit stops it (by LINH's own limit or the scheduler's poll at the
// limit, whichever comes first), not until the first poll.
TEST_F(run_fixture, a_time_limit_below_the_reserve_leaves_the_root_its_solve) {
    constexpr double time_limit = 5.0;
    const struct {
        const char* name;
        int columns;
        bool solved;
        double objective;
    } cases[] = {
        {"solved_in_about_a_second", 18, true, 14.0},
        {"stopped_by_its_own_limit", 40, false, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.solved && c_sanitized) continue;  // about a second only when optimised
        log.reset();
        auto model = market_split(4, c.columns, 7);
        const result_status status = run(model, 2, time_limit);
        if (c.solved) {
            EXPECT_EQ(status, result_status::optimum);
            EXPECT_NEAR(model->get_solution().get_objective_value(), c.objective, 1e-6);
            EXPECT_FALSE(log.contains_part("timer_r = true, tree build result"));
        } else {
            EXPECT_TRUE(status == result_status::timeout || status == result_status::feasible)
                << static_cast<int>(status);
            // The run ended once the limit itself had passed.
            EXPECT_GE(ended_at_sec(log), time_limit);
            // The root was stopped at that limit rather than ending otherwise.
            const std::vector<std::string> root_status = log.lines_with("Root solver mod status = ");
            ASSERT_EQ(root_status.size(), 1u);
            EXPECT_TRUE(root_status[0].find("Time_limit(13)") != std::string::npos ||
                        root_status[0].find("Interrupted_by_callback(17)") != std::string::npos)
                << root_status[0];
        }
        EXPECT_TRUE(no_run_threads_left());
    }
}

}  // namespace
}  // namespace zb::kova::testing
