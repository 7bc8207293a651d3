// Small netlib LPs of the benchmark corpus solved by the parallel dual
// simplex (sliced and multiple pricing) on 1, 2 and 4 threads, with its own
// iterations throughout and switching between those and the serial ones:
// each gives the serial dual's model status and objective.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "core/testing/corpus.h"
#include "solvers/linh/lp/HgCallback.h"
#include "solvers/linh/simplex/HgSpx.h"
#include "solvers/linh/simplex/tests/kernel_fixture.h"
#include "solvers/linh/simplex/tests/netlib_fixture.h"
#include "solvers/linh/util/HgOptions.h"
#include "solvers/linh/util/HgTimer.h"

namespace linh {
namespace {

struct Outcome {
    HgModelStatus status = HgModelStatus::kNotset;
    double objective = 0;
};

Outcome solveWith(const HgLp& lp, int strategy, SimplexTaskMode task_mode = SimplexTaskMode::kWorkers) {
    HgOptions options;
    options.output_flag = false;
    options.time_limit = 120;
    options.simplex_strategy = strategy;
    HgTimer timer;
    HgCallback callback;
    SimplexDataK kernel;
    kernel.setPointers(&callback, &options, &timer);
    kernel.lp_ = lp;
    // By default the parallel strategies run their own iterations, the tasks
    // on the workers whenever there are several, however small the LP.
    kernel.task_mode_ = task_mode;
    timer.start(HgTimer::kRunClock);
    kernel.solve();
    return {kernel.model_status_, kernel.info_.primal_objective_value};
}

TEST(linh_parallel_netlib, strategies_and_threads_give_the_serial_result) {
    ZB_REQUIRE_CORPUS("lp");
    testing::forEachNetlibLp(
        testing::smallNetlibLps(), "velmar_linh_parallel_netlib",
        [](const char* name, const std::string&, const HgLp& lp) {
            for (const int threads : {1, 2, 4}) {
                testing::executor_scope executor(threads);
                const Outcome serial = solveWith(lp, kSimplexStrategyDualPlain);
                ASSERT_EQ(serial.status, HgModelStatus::kOptimal) << name;
                for (const int strategy : {kSimplexStrategyDualTasks, kSimplexStrategyDualMulti})
                    for (const SimplexTaskMode mode : {SimplexTaskMode::kWorkers, SimplexTaskMode::kAlternate}) {
                        SCOPED_TRACE(std::string(name) + " strategy " + std::to_string(strategy) + " threads " +
                                     std::to_string(threads) +
                                     (mode == SimplexTaskMode::kAlternate ? " alternating" : ""));
                        const Outcome parallel = solveWith(lp, strategy, mode);
                        EXPECT_EQ(parallel.status, serial.status);
                        EXPECT_NEAR(parallel.objective, serial.objective,
                                    1e-6 * std::max(1.0, std::fabs(serial.objective)));
                    }
            }
        });
}

}  // namespace
}  // namespace linh
