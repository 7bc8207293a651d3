// Small netlib LPs of the benchmark corpus solved by the serial dual simplex
// on the simplex kernel, against the optimal objectives that the corpus
// manifest states. The files are gzip-compressed MPS, unpacked into a
// scratch folder and read with the tree's MPS reader.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "core/testing/corpus.h"
#include "solvers/linh/lp/HgCallback.h"
#include "solvers/linh/simplex/tests/netlib_fixture.h"
#include "solvers/linh/simplex/HgSpx.h"
#include "solvers/linh/util/HgOptions.h"
#include "solvers/linh/util/HgTimer.h"

namespace linh {
namespace {

using testing::manifestObjectives;
using testing::readLp;

// Solves each named corpus LP with the serial dual simplex at the given
// debug level and checks the stated optimum; `inspect` sees each kernel
// after its solve.
template <typename Inspect>
void solveCorpusLps(const std::vector<const char*>& names, int debug_level, Inspect inspect) {
    const std::map<std::string, double> objectives = manifestObjectives();
    testing::forEachNetlibLp(
        names, "velmar_linh_dual_netlib", [&](const char* name, const std::string& relative, const HgLp& lp) {
            SCOPED_TRACE(name);
            const auto expected = objectives.find(relative);
            ASSERT_NE(expected, objectives.end());
            HgOptions options;
            options.output_flag = false;
            options.time_limit = 60;
            options.debug_level = debug_level;
            HgTimer timer;
            HgCallback callback;
            SimplexDataK kernel;
            kernel.setPointers(&callback, &options, &timer);
            kernel.lp_ = lp;
            EXPECT_EQ(kernel.solve(), HgStatus::kOk);
            EXPECT_EQ(kernel.model_status_, HgModelStatus::kOptimal);
            const double objective = kernel.info_.primal_objective_value;
            EXPECT_NEAR(objective, expected->second, 1e-6 * std::max(1.0, std::fabs(expected->second)));
            inspect(kernel);
        });
}

TEST(linh_dual_netlib, small_lps_reach_the_stated_optimum) {
    ZB_REQUIRE_CORPUS("lp");
    solveCorpusLps(testing::smallNetlibLps(), 0, [](const SimplexDataK&) {});
}

// With the costly checks on, every iterate of a real solve is checked
// against its recorded infeasibilities and its residuals: none may be
// reported as a logical error, and the residuals stay at rounding level
// (updated values drift between rebuilds, to about 1e-5 on share2b, whose
// entries run to the thousands; a wrong sign or a missed term gives O(1)).
TEST(linh_dual_netlib, iterate_checks_hold_over_real_solves) {
    ZB_REQUIRE_CORPUS("lp");
    double largest_residual = 0;
    solveCorpusLps({"afiro", "sc50a", "adlittle", "blend", "share2b"}, 2, [&](const SimplexDataK& kernel) {
        EXPECT_LE(kernel.debug_state_.max_max_primal_residual, 1e-4);
        EXPECT_LE(kernel.debug_state_.max_max_dual_residual, 1e-4);
        largest_residual = std::max(
            {largest_residual, kernel.debug_state_.max_max_primal_residual, kernel.debug_state_.max_max_dual_residual});
    });
    EXPECT_GT(largest_residual, 0);  // the residuals were measured
}

}  // namespace
}  // namespace linh
