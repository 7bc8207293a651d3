/*
 * Runs the launcher on small integer problems, through run and through run_parallel. The outputs
 * start with marker values, so a test can tell whether the launcher wrote them. run tells a failed
 * load and a missing point apart by its status, while run_parallel returns kSuccess in these cases
 * too and just leaves the outputs alone. The parallel tests need a thread manager in the service
 * table, which their fixture sets up.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "core/testing/test_root.h"
#include "core/threads/thread_manager.h"
#include "solvers/linh/mip/ls_mip/LsMipSolverLauncher.h"
#include "solvers/linh/mip/ls_mip/tests/lsmip_fixture.h"
#include "solvers/linh/util/tests/log_fixture.h"

namespace linh {
namespace {

using testing::denseMip;
using testing::I;
using testing::kInf;

// min 3a + 2b + 4c + d + 2e covering four rows with binaries (optimum 4: b, d, e).
HgLp coverLp() {
    // The rows ask for a + b, b + c, c + d + e and a + e to be at least 1.
    return denseMip({3, 2, 4, 1, 2}, {0, 0, 0, 0, 0}, {1, 1, 1, 1, 1}, {1, 1, 1, 1}, {kInf, kInf, kInf, kInf},
                    {{1, 1, 0, 0, 0}, {0, 1, 1, 0, 0}, {0, 0, 1, 1, 1}, {1, 0, 0, 0, 1}}, {I, I, I, I, I});
}

struct status_case {
    const char* id;
    HgLp lp;
    int status;
    const char* message;  // logged on the way, or null
};

class ls_mip_launcher_run : public ::testing::TestWithParam<status_case> {};

TEST_P(ls_mip_launcher_run, reports_its_status_and_fills_the_outputs_only_on_success) {
    testing::linh_log_root root;
    const status_case& param = GetParam();
    ls_mip_solver_launcher launcher(param.lp, testing::quickSettings());
    double objective = -1.0;
    std::vector<double> solution;
    EXPECT_EQ(launcher.run(objective, solution), param.status);
    if (param.status == ls_mip_status::kSuccess) {
        EXPECT_TRUE(testing::feasibleIn(param.lp, solution, 1e-6));
        // The objective is recomputed from the LP's own costs, so a value assigned to the wrong
        // column or a wrong sign would show here.
        EXPECT_DOUBLE_EQ(objective, testing::objectiveOf(param.lp, solution));
    } else {
        // The costs and columns of the failing cases are non-negative, so -1 cannot be a real
        // objective and shows that nothing was written.
        EXPECT_EQ(objective, -1.0);
        EXPECT_TRUE(solution.empty());
    }
    if (param.message != nullptr) {
        EXPECT_TRUE(root.log().contains(param.message)) << param.message;
    }
}

// The row of not_loadable is infinite on both sides. In no_point two binaries would have to sum to
// 3 but reach at most 2.
INSTANTIATE_TEST_SUITE_P(
    statuses, ls_mip_launcher_run,
    ::testing::Values(status_case{"found", coverLp(), ls_mip_status::kSuccess, "LM: LsMIP found feasible solution: "},
                      status_case{"not_loadable", denseMip({1}, {0}, {1}, {-kInf}, {kInf}, {{1}}, {I}),
                                  ls_mip_status::kLoadFailed, "LM: Failed to load model for LsMIP heuristics"},
                      status_case{"no_point", denseMip({1, 1}, {0, 0}, {1, 1}, {3}, {kInf}, {{1, 1}}, {I, I}),
                                  ls_mip_status::kNotFound, nullptr}),
    [](const auto& param_info) { return std::string(param_info.param.id); });

// A root with a capturing log and a real thread manager.
class ls_mip_parallel : public ::testing::Test {
protected:
    // The table stores the addresses of log and threads, so both are declared before root: they
    // exist when make_table runs and are destroyed after root. The threads start once root is in
    // place and stop before any member goes away.
    ls_mip_parallel() : root(make_table()) { threads.init(); }
    ~ls_mip_parallel() override { threads.destroy(); }

    zb::testing::capture_log_manager log;
    zb::threads::thread_manager threads;

private:
    zb::service_table make_table() {
        zb::service_table table;
        table.log_manager = &log;
        table.thread_manager = &threads;
        return table;
    }
    zb::testing::test_root root;
};

TEST_F(ls_mip_parallel, one_search_per_seed_on_named_threads_keeps_the_best_result) {
    const HgLp lp = coverLp();
    ls_mip_solver_launcher launcher(lp, testing::quickSettings());
    double objective = -1.0;
    std::vector<double> solution;
    EXPECT_EQ(launcher.run_parallel(objective, solution, {5, 7, 9}), ls_mip_status::kSuccess);
    EXPECT_TRUE(testing::feasibleIn(lp, solution, 1e-6));
    EXPECT_DOUBLE_EQ(objective, testing::objectiveOf(lp, solution));
    // Every seed ran on its own thread and reported; the chosen one is the least.
    for (std::size_t i = 0; i < 3; ++i) {
        const auto lines = log.lines_with("LM #" + std::to_string(i) + ": Found solution in parallel mode");
        EXPECT_EQ(lines.size(), 1u) << i;
        // Once run_parallel has returned, no thread is found under its name.
        EXPECT_EQ(threads.get_thread_by_name("lm_node_" + std::to_string(i), true), nullptr) << i;
    }
    // Three seeds give three result lines, and the choice among them is logged once.
    EXPECT_EQ(log.lines_with(" i, obj_value = ").size(), 3u);
    EXPECT_EQ(log.lines_with("Parallel LM: #").size(), 1u);
}

TEST_F(ls_mip_parallel, no_seeds_or_no_point_leaves_the_outputs_untouched) {
    struct untouched_case {
        const char* id;
        HgLp lp;
        std::vector<std::size_t> seeds;
    };
    // The list lives as long as the loop, so c.lp stays valid while the launcher uses it.
    for (const untouched_case& c :
         {untouched_case{"no_seeds", coverLp(), {}},
          untouched_case{"no_point", denseMip({1, 1}, {0, 0}, {1, 1}, {3}, {kInf}, {{1, 1}}, {I, I}), {1, 2}},
          untouched_case{"not_loadable", denseMip({1}, {0}, {1}, {-kInf}, {kInf}, {{1}}, {I}), {1}}}) {
        ls_mip_solver_launcher launcher(c.lp, testing::quickSettings());
        double objective = -1.0;
        // The solution starts non-empty, so clearing it would be noticed as well as filling it.
        std::vector<double> solution = {7.0};
        // The status is kSuccess even without a point, so the untouched outputs are what tells the
        // cases apart from a found solution.
        EXPECT_EQ(launcher.run_parallel(objective, solution, c.seeds), ls_mip_status::kSuccess) << c.id;
        EXPECT_EQ(objective, -1.0) << c.id;
        EXPECT_EQ(solution, std::vector<double>{7.0}) << c.id;
    }
    // The log gathers the lines of the whole loop. Just the last case fails to load, and its
    // single seed is task #0.
    EXPECT_TRUE(log.contains("LM: Failed to load model for LsMIP heuristics, task #0"));
}

}  // namespace
}  // namespace linh
