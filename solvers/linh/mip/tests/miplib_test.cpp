// Quick MIPLIB 3 files of the benchmark corpus, read by LINH's MPS reader and
// solved by its branch and cut: the optimum stated in the corpus manifest is
// reached (1e-6 relative), and the solution is checked against the model as
// read (bounds, integrality, rows), apart from the solver's own checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/testing/corpus.h"
#include "core/testing/file_fixtures.h"
#include "core/testing/gunzip.h"
#include "solvers/linh/facade/linh_solver.h"
#include "solvers/linh/mip/driver/HgMipSolver.h"
#include "solvers/linh/simplex/tests/netlib_fixture.h"

namespace linh {
namespace {

// The largest violation of the point in the model: bounds, integrality, rows.
double maxViolation(const HgLp& lp, const std::vector<double>& x) {
    double violation = 0;
    for (std::size_t j = 0; j < static_cast<std::size_t>(lp.num_col_); ++j) {
        violation = std::max({violation, lp.col_lower_[j] - x[j], x[j] - lp.col_upper_[j]});
        if (!lp.integrality_.empty() && lp.integrality_[j] == HgVarType::kInteger)
            violation = std::max(violation, std::fabs(x[j] - std::round(x[j])));
    }
    std::vector<double> activity(static_cast<std::size_t>(lp.num_row_), 0.0);
    for (std::size_t j = 0; j < static_cast<std::size_t>(lp.num_col_); ++j)
        for (auto k = static_cast<std::size_t>(lp.a_matrix_.start_[j]);
             k < static_cast<std::size_t>(lp.a_matrix_.start_[j + 1]); ++k)
            activity[static_cast<std::size_t>(lp.a_matrix_.index_[k])] += lp.a_matrix_.value_[k] * x[j];
    for (std::size_t i = 0; i < activity.size(); ++i)
        violation = std::max({violation, lp.row_lower_[i] - activity[i], activity[i] - lp.row_upper_[i]});
    return violation;
}

double objectiveOf(const HgLp& lp, const std::vector<double>& x) {
    double objective = lp.offset_;
    for (std::size_t j = 0; j < x.size(); ++j) objective += lp.col_cost_[j] * x[j];
    return objective;
}

// Solves corpus file mip/miplib3_<name>.mps.gz with the options set by
// configure and checks the solution and its objective against the manifest.
void expectStatedOptimum(const zb::testing::temp_dir& folder, const std::map<std::string, double>& optima,
                         const std::string& name, const std::function<void(linh_solver&)>& configure) {
    const std::string file = "mip/miplib3_" + name + ".mps.gz";
    ASSERT_EQ(optima.count(file), 1u);
    const std::string mps = folder / (name + ".mps");
    ASSERT_TRUE(zb::testing::gunzip(zb::testing::corpus_path(file), mps));
    linh_solver solver({.mip = &mipSolverEntry()});
    solver.setOptionValue("output_flag", false);
    // Generous: a sanitizer build runs many times slower than the release build.
    solver.setOptionValue("time_limit", 300.0);
    // The stated optimum is compared at 1e-6: the gap is closed.
    solver.setOptionValue("mip_rel_gap", 0.0);
    configure(solver);
    ASSERT_NE(solver.readModel(mps), HgStatus::kError);
    const HgLp model = solver.getLp();
    ASSERT_TRUE(model.isMip());
    solver.run();
    ASSERT_EQ(solver.getModelStatus(), HgModelStatus::kOptimal);
    const std::vector<double>& x = solver.getSolution().col_value;
    ASSERT_EQ(x.size(), static_cast<std::size_t>(model.num_col_));
    EXPECT_LE(maxViolation(model, x), 1e-6);
    const double expected = optima.at(file);
    const double tolerance = 1e-6 * std::max(1.0, std::fabs(expected));
    EXPECT_NEAR(objectiveOf(model, x), expected, tolerance);
    EXPECT_NEAR(solver.getInfo().objective_function_value, expected, tolerance);
}

TEST(linh_miplib, quick_files_reach_the_stated_optimum_with_a_feasible_solution) {
    ZB_REQUIRE_CORPUS("mip");
    const zb::testing::temp_dir folder("velmar_linh_miplib");
    const std::map<std::string, double> optima = testing::manifestObjectives("mip");
    // Restarts from the root on a re-presolved model change the path, never
    // the optimum.
    for (const bool restarts : {true, false})
        for (const char* name : {"p0033", "stein27", "flugpl", "lseu", "egout", "mod008", "p0201", "enigma"}) {
            SCOPED_TRACE(std::string(name) + (restarts ? " with restarts" : " without restarts"));
            expectStatedOptimum(folder, optima, name,
                                [&](linh_solver& solver) { solver.setOptionValue("mip_allow_restart", restarts); });
        }
}

// Lifting for probing strengthens rows of these files and adds entries to
// some of them; the optimum stays.
TEST(linh_miplib, lifting_for_probing_keeps_the_stated_optimum) {
    ZB_REQUIRE_CORPUS("mip");
    const zb::testing::temp_dir folder("velmar_linh_miplib_lifting");
    const std::map<std::string, double> optima = testing::manifestObjectives("mip");
    for (const char* name : {"bell5", "dcmulti", "gesa2", "vpm1", "fixnet6"}) {
        SCOPED_TRACE(name);
        expectStatedOptimum(folder, optima, name,
                            [](linh_solver& solver) { solver.setOptionValue("mip_lifting_for_probing", 1); });
    }
}

}  // namespace
}  // namespace linh
