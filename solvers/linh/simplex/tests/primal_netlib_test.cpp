// Small netlib LPs of the benchmark corpus solved by the primal simplex on
// the simplex kernel, against the optimal objectives that the corpus
// manifest states. The files are gzip-compressed MPS, unpacked into a
// scratch folder.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "core/fs/file_system.h"
#include "core/store/param_manager.h"
#include "core/testing/file_fixtures.h"
#include "core/testing/gunzip.h"
#include "core/testing/test_root.h"
#include "solvers/linh/lp/HgCallback.h"
#include "solvers/linh/simplex/HgSpx.h"
#include "solvers/linh/simplex/tests/netlib_fixture.h"
#include "solvers/linh/util/HgTimer.h"

namespace linh {
namespace {

TEST(linh_primal_netlib, small_lps_reach_the_stated_optimum) {
    ZB_REQUIRE_CORPUS("lp");
    zb::fs::file_system files;
    zb::store::param_manager params;
    zb::service_table services;
    services.file_system = &files;
    services.param_manager = &params;
    zb::testing::test_root root(services);
    params.init();
    const std::map<std::string, double> objectives = testing::manifestObjectives();
    const std::filesystem::path folder = zb::testing::make_test_folder("velmar_linh_primal_netlib");
    for (const char* name : {"afiro", "sc50a", "sc50b", "sc105", "adlittle", "blend", "kb2", "share2b", "stocfor1"}) {
        // Devex and steepest edge, and steepest edge with the costly iterate
        // checks, whose logical errors (records, phase 1 costs, residuals)
        // would fail the solve.
        const struct {
            int edge_weight_strategy;
            int debug_level;
            const char* label;
        } configurations[] = {{-1, 0, " devex"}, {2, 0, " steepest edge"}, {2, 2, " steepest edge, checked"}};
        for (const auto& configuration : configurations) {
            const int edge_weight_strategy = configuration.edge_weight_strategy;
            SCOPED_TRACE(std::string(name) + configuration.label);
            const std::string relative = std::string("lp/netlib_") + name + ".mps.gz";
            const auto expected = objectives.find(relative);
            ASSERT_NE(expected, objectives.end());
            const std::string mps = (folder / (std::string(name) + ".mps")).string();
            ASSERT_TRUE(zb::testing::gunzip(zb::testing::corpus_path(relative), mps));
            HgOptions options;
            options.output_flag = false;
            options.time_limit = 60;
            options.simplex_strategy = kSimplexStrategyPrimal;
            options.simplex_primal_edge_weight_strategy = edge_weight_strategy;
            options.debug_level = configuration.debug_level;
            HgTimer timer;
            HgCallback callback;
            SimplexDataK kernel;
            kernel.setPointers(&callback, &options, &timer);
            kernel.lp_ = testing::readLp(mps);
            ASSERT_GT(kernel.lp_.num_row_, 0);
            EXPECT_EQ(kernel.solve(), HgStatus::kOk);
            EXPECT_EQ(kernel.model_status_, HgModelStatus::kOptimal);
            EXPECT_NEAR(kernel.info_.primal_objective_value, expected->second,
                        1e-6 * std::max(1.0, std::fabs(expected->second)));
        }
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace linh
