// Quick MIPLIB 3 files of the benchmark corpus, read by LINH's MPS reader and
// solved by its branch and cut: the optimum stated in the corpus manifest is
// reached (1e-6 relative), and the solution is checked against the model as
// read (bounds, integrality, rows), apart from the solver's own checks.
// Without restarts, the steps of the search are checked against the
// optimum found with them (the known-point check).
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
#include "solvers/linh/mip/tests/known_point_fixture.h"
#include "solvers/linh/simplex/tests/netlib_fixture.h"
#include "solvers/linh/util/tests/log_fixture.h"
#include "solvers/testing/linh_lp.h"
#include "solvers/testing/lp_check.h"

namespace linh {
namespace {

// Solves corpus file mip/miplib3_<name>.mps.gz with the options set by
// configure and checks the solution and its objective against the manifest;
// with a path in `pointFile`, writes the solution there as a known point.
void expectStatedOptimum(const zb::testing::temp_dir& folder, const std::map<std::string, double>& optima,
                         const std::string& name, const std::function<void(linh_solver&)>& configure,
                         const std::string& pointFile = "") {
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
    const zb::testing::solution_check check = zb::testing::check_solution(testing::columnModel(model), x);
    EXPECT_LE(check.worst(), 1e-6);
    const double expected = optima.at(file);
    const double tolerance = 1e-6 * std::max(1.0, std::fabs(expected));
    EXPECT_NEAR(check.objective, expected, tolerance);
    EXPECT_NEAR(solver.getInfo().objective_function_value, expected, tolerance);
    if (!pointFile.empty()) testing::writeKnownPoint(pointFile, model, x);
}

TEST(linh_miplib, quick_files_reach_the_stated_optimum_with_a_feasible_solution) {
    ZB_REQUIRE_CORPUS("mip");
    const zb::testing::temp_dir folder("velmar_linh_miplib");
    const std::map<std::string, double> optima = testing::manifestObjectives("mip");
    // Restarts from the root on a re-presolved model change the path, never
    // the optimum. Each restart logs the size of the model presolved again:
    // with restarts allowed some of these files restart, without none does.
    // The optimum found with restarts is the known point of the run without:
    // no step of it may remove that point before its incumbent is as good.
    for (const bool restarts : {true, false}) {
        std::string restarted;
        for (const char* name : {"p0033", "stein27", "flugpl", "lseu", "egout", "mod008", "p0201", "enigma"}) {
            SCOPED_TRACE(std::string(name) + (restarts ? " with restarts" : " without restarts"));
            testing::linh_log_root root;
            const std::string point = folder / (std::string(name) + ".sol");
            expectStatedOptimum(
                folder, optima, name,
                [&](linh_solver& solver) {
                    solver.setOptionValue("mip_allow_restart", restarts);
                    solver.setOptionValue("output_flag", true);
                    if (!restarts) solver.setOptionValue("mip_known_point_file", point);
                },
                restarts ? point : "");
            if (!root.log().lines_with("After restart   : MIP model has").empty()) restarted += std::string(" ") + name;
        }
        if (restarts)
            EXPECT_FALSE(restarted.empty()) << "no quick file restarted";
        else
            EXPECT_TRUE(restarted.empty()) << "restarted without restarts allowed:" << restarted;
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
