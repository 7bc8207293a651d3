// Small netlib LPs of the benchmark corpus solved by the serial dual simplex
// on the simplex kernel, against the optimal objectives that the corpus
// manifest states. The files are gzip-compressed MPS, unpacked into a
// scratch folder and read with the tree's MPS reader.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "core/testing/corpus.h"
#include "solvers/linh/lp/HgCallback.h"
#include "solvers/linh/simplex/tests/kernel_fixture.h"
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

// The decision counts of one solve stage as the summary prints them.
struct StageTally {
    int decisions = 0;
    int wrong_original_sparse = 0;
    int wrong_original_hyper = 0;
    int wrong_new_sparse = 0;
    int wrong_new_hyper = 0;
};

std::vector<StageTally> printedStageTallies(testing::linh_log_root& root) {
    std::vector<StageTally> tallies;
    for (const auto& entry : root.log().entries()) {
        StageTally t;
        if (std::sscanf(entry.text.c_str(),
                        "Of %d Sps/Hyper decisions made using regression:\n"
                        "   %d wrong sparseTRAN; %d wrong hyperTRAN: using original logic\n"
                        "   %d wrong sparseTRAN; %d wrong hyperTRAN: using new      logic\n",
                        &t.decisions, &t.wrong_original_sparse, &t.wrong_original_hyper, &t.wrong_new_sparse,
                        &t.wrong_new_hyper) == 5)
            tallies.push_back(t);
    }
    return tallies;
}

// An analysed solve, serial or with multiple pricing on two workers, feeds
// every stage of its FTRANs and BTRANs to the density regression of that
// stage and reports, per stage, how many of its choices between the
// ordinary and the hyper-sparse form each logic got wrong. Without analysis
// nothing is fed.
TEST(linh_dual_netlib, analysed_solve_tallies_the_form_decisions_of_every_solve_stage) {
    ZB_REQUIRE_CORPUS("lp");
    HgLp lp;
    testing::forEachNetlibLp({"share2b"}, "velmar_linh_dual_netlib_stages",
                             [&](const char*, const std::string&, const HgLp& read) { lp = read; });
    ASSERT_GT(lp.num_row_, 0);
    struct Case {
        int strategy;
        int threads;
        int analysis_level;
    };
    for (const Case c : {Case{kSimplexStrategyDualPlain, 1, 0}, Case{kSimplexStrategyDualPlain, 1, kAnalyseSummaryData},
                         Case{kSimplexStrategyDualMulti, 2, kAnalyseSummaryData}}) {
        SCOPED_TRACE(::testing::Message() << "strategy " << c.strategy << " level " << c.analysis_level);
        testing::executor_scope executor(c.threads);
        testing::KernelEnv env;
        env.options.simplex_strategy = c.strategy;
        env.options.analysis_level = c.analysis_level;
        env.options.time_limit = 60;
        env.load(lp);
        SimplexDataK& kernel = env.kernel;
        ASSERT_EQ(kernel.solve(), HgStatus::kOk);
        EXPECT_EQ(kernel.model_status_, HgModelStatus::kOptimal);
        const std::vector<TranStageAnalysis>& stages = kernel.analysis_.tran_stages;
        ASSERT_EQ(stages.size(), static_cast<std::size_t>(kNumTranStage));
        const std::vector<StageTally> printed = printedStageTallies(env.root);
        if (c.analysis_level == 0) {
            EXPECT_TRUE(printed.empty());
            for (const TranStageAnalysis& stage : stages) EXPECT_EQ(stage.density_scatter.num_point_, 0) << stage.name;
            continue;
        }
        // With Forrest-Tomlin updates every stage runs in every solve, so
        // each has decisions and the report reaches the last stage.
        ASSERT_EQ(printed.size(), static_cast<std::size_t>(kNumTranStage));
        for (int k = 0; k < kNumTranStage; ++k) {
            const StageTally& t = printed[static_cast<std::size_t>(k)];
            const TranStageAnalysis& stage = stages[static_cast<std::size_t>(k)];
            SCOPED_TRACE(stage.name);
            EXPECT_EQ(t.decisions, stage.num_decision);
            EXPECT_GT(t.decisions, 0);
            EXPECT_LE(t.wrong_original_sparse + t.wrong_original_hyper, t.decisions);
            EXPECT_LE(t.wrong_new_sparse + t.wrong_new_hyper, t.decisions);
            // The regression predicts only from its points, and at least
            // kMinRegressionPoints came before the first decision.
            EXPECT_GE(stage.density_scatter.num_point_, kMinRegressionPoints);
            EXPECT_TRUE(env.root.log().contains_part(stage.name + " scatter data regression"));
        }
        // The update records have no hyper-sparse form: their stages never
        // chose it.
        EXPECT_EQ(printed[kTranStageFtranUpperFt].wrong_original_hyper, 0);
        EXPECT_EQ(printed[kTranStageBtranUpperFt].wrong_original_hyper, 0);
    }
}

}  // namespace
}  // namespace linh
