// Small netlib LPs of the benchmark corpus solved by the primal simplex on
// the simplex kernel, against the optimal objectives that the corpus
// manifest states. The files are gzip-compressed MPS, unpacked into a
// scratch folder.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/testing/corpus.h"
#include "solvers/linh/lp/HgCallback.h"
#include "solvers/linh/simplex/HgSpx.h"
#include "solvers/linh/simplex/tests/netlib_fixture.h"
#include "solvers/linh/util/HgTimer.h"

namespace linh {
namespace {

TEST(linh_primal_netlib, small_lps_reach_the_stated_optimum) {
    ZB_REQUIRE_CORPUS("lp");
    const std::map<std::string, double> objectives = testing::manifestObjectives();
    const std::vector<const char*> names = {"afiro", "sc50a", "sc50b",   "sc105",   "adlittle",
                                            "blend", "kb2",   "share2b", "stocfor1"};
    testing::forEachNetlibLp(
        names, "velmar_linh_primal_netlib", [&](const char* name, const std::string& relative, const HgLp& lp) {
            const auto expected = objectives.find(relative);
            ASSERT_NE(expected, objectives.end()) << name;
            // Devex and steepest edge, and steepest edge with the costly iterate
            // checks, whose logical errors (records, phase 1 costs, residuals)
            // would fail the solve.
            const struct {
                int edge_weight_strategy;
                int debug_level;
                const char* label;
            } configurations[] = {{-1, 0, " devex"}, {2, 0, " steepest edge"}, {2, 2, " steepest edge, checked"}};
            for (const auto& configuration : configurations) {
                SCOPED_TRACE(std::string(name) + configuration.label);
                HgOptions options;
                options.output_flag = false;
                options.time_limit = 60;
                options.simplex_strategy = kSimplexStrategyPrimal;
                options.simplex_primal_edge_weight_strategy = configuration.edge_weight_strategy;
                options.debug_level = configuration.debug_level;
                HgTimer timer;
                HgCallback callback;
                SimplexDataK kernel;
                kernel.setPointers(&callback, &options, &timer);
                kernel.lp_ = lp;
                EXPECT_EQ(kernel.solve(), HgStatus::kOk);
                EXPECT_EQ(kernel.model_status_, HgModelStatus::kOptimal);
                EXPECT_NEAR(kernel.info_.primal_objective_value, expected->second,
                            1e-6 * std::max(1.0, std::fabs(expected->second)));
            }
        });
}

}  // namespace
}  // namespace linh
