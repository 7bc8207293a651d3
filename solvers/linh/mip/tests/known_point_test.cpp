// The known-point check: point files it refuses, whole solves that keep a
// known optimum to the end without a fault, and the steps that remove the
// point, each named by the check.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/testing/file_fixtures.h"
#include "solvers/linh/facade/linh_solver.h"
#include "solvers/linh/mip/driver/HgKnownPoint.h"
#include "solvers/linh/mip/search/HgSearch.h"
#include "solvers/linh/mip/tests/known_point_fixture.h"
#include "solvers/linh/mip/tests/mip_fixture.h"
#include "solvers/linh/mip/tests/mip_presolve_fixture.h"
#include "solvers/linh/util/tests/log_fixture.h"

namespace linh::testing {
namespace {

struct Checked {
    HgModelStatus status = HgModelStatus::kNotset;
    double objective = 0.0;
};

// A solve with the check on; the check's messages reach the log of a
// linh_log_root when `log` is set.
Checked solveChecked(const HgLp& lp, const std::string& pointFile, bool restarts = true, bool log = false) {
    linh_solver solver({.mip = &mipSolverEntry()});
    solver.setOptionValue("output_flag", log || std::getenv("MIP_TEST_LOG") != nullptr);
    solver.setOptionValue("time_limit", 60.0);
    solver.setOptionValue("mip_allow_restart", restarts);
    solver.setOptionValue("mip_known_point_file", pointFile);
    Checked checked;
    if (solver.passModel(HgLp(lp)) == HgStatus::kError) return checked;
    solver.run();
    checked.status = solver.getModelStatus();
    checked.objective = solver.getInfo().objective_function_value;
    return checked;
}

// min x0 + 2 x1 + 3 x2 + x3 - 1.5 y over binaries x and y in [0, 1] with
// x0 + x1 + x2 >= 1, x1 + x2 + x3 >= 1, y <= x0 + x3: the optimum 0.5 at
// (1, 0, 0, 1, 1).
TinyMip coverWithBonus() {
    return {{1, 2, 3, 1, -1.5},
            {0, 0, 0, 0, 0},
            {1, 1, 1, 1, 1},
            {kInt, kInt, kInt, kInt, kCont},
            {{1, 1, 1, 0, 0}, {0, 1, 1, 1, 0}, {-1, 0, 0, -1, 1}},
            {1, 1, -kInf},
            {kInf, kInf, 0}};
}

TEST(mip_known_point, a_point_file_that_cannot_serve_stops_the_solve_with_its_reason) {
    const struct {
        const char* name;
        const char* text;  // null: no file
        const char* message;
    } cases[] = {
        {"missing file", nullptr, "cannot read the known point file"},
        {"unknown column", "c0 1\nz 1\n", "line 2: the model has no column z"},
        {"no value", "c0 one\n", "line 1: expected a column name and a finite value"},
        {"extra field", "c0 1 2\n", "line 1: expected a column name and a finite value"},
        {"infeasible point", "c0 1\nc1 1\nc2 1\n", "is not feasible for the model"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        zb::testing::temp_dir dir("known_point");
        const std::string path = dir / "point.sol";
        if (c.text != nullptr) zb::testing::write_bytes(path, c.text);
        linh_log_root root;
        const Checked checked = solveChecked(tinyMip(binaryKnapsack()), path, true, true);
        EXPECT_EQ(checked.status, HgModelStatus::kSolveError);
        bool named = false;
        for (const std::string& line : root.log().problems())
            named = named || line.find(c.message) != std::string::npos;
        EXPECT_TRUE(named) << c.message;
    }
}

TEST(mip_known_point, solves_that_keep_the_best_point_end_optimal_with_no_fault) {
    const struct {
        const char* name;
        TinyMip model;
    } cases[] = {
        {"general integers", {{-5, -4}, {0, 0}, {6, 6}, {kInt, kInt}, {{6, 4}, {1, 2}}, {-kInf, -kInf}, {24, 6}}},
        {"cover rows",
         {{3, 2, 4, 1, 2},
          {0, 0, 0, 0, 0},
          {1, 1, 1, 1, 1},
          {kInt, kInt, kInt, kInt, kInt},
          {{1, 1, 0, 0, 1}, {0, 1, 1, 1, 0}, {1, 0, 1, 0, 1}, {1, 1, 1, 1, 1}},
          {1, 1, 1, -kInf},
          {kInf, kInf, kInf, 3}}},
        {"equality with general integers",
         {{2, 3, -1}, {0, 0, 0}, {5, 5, 3}, {kInt, kInt, kInt}, {{3, 5, 1}, {1, -1, 2}}, {13, -kInf}, {13, 4}}},
        // The root restarts and the restart's presolve finishes the solve,
        // with an objective offset unlike the one of the presolve before.
        {"a restart whose presolve ends the solve",
         {{5, 7, 6, -6, 4, -8, 7, 9, -4},
          {-2, 1, -1, -1, -1, -1, -2, 0, 1},
          {2, 6, 0, 2, 0, 3, 1, 3, 4},
          {kInt, kInt, kInt, kInt, kInt, kInt, kInt, kInt, kInt},
          {{0, 5, 3, -4, -3, 3, 0, 0, 0},
           {5, 2, -3, -5, 0, -1, 1, 5, 4},
           {-1, -1, -1, 2, 1, 0, -4, -5, 2},
           {0, 5, 0, -3, 0, -3, 0, -5, 0},
           {-1, 4, -2, 0, 5, 0, 0, -4, 0},
           {0, -2, -1, -3, 4, 0, 5, 0, 0}},
          {17, 34, -kInf, 10, 5, -kInf},
          {kInf, kInf, 1, 10, kInf, -16}}},
    };
    for (const auto& c : cases) {
        for (const bool restarts : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (restarts ? "" : ", restarts off"));
            const HgLp lp = tinyMip(c.model);
            const std::vector<double> best = bestPoint(lp, zb::testing::integer_points(columnModel(lp)));
            ASSERT_FALSE(best.empty());
            zb::testing::temp_dir dir("known_point");
            const Checked checked = solveChecked(lp, writeKnownPoint(dir / "best.sol", lp, best), restarts);
            EXPECT_EQ(checked.status, HgModelStatus::kOptimal);
            EXPECT_NEAR(checked.objective, objectiveOf(lp, best), 1e-9);
        }
    }
}

TEST(mip_known_point, a_continuous_column_and_a_maximisation_keep_their_point) {
    zb::testing::temp_dir dir("known_point");
    const HgLp cover = tinyMip(coverWithBonus());
    linh_log_root root;
    const Checked covered = solveChecked(cover, writeKnownPoint(dir / "cover.sol", cover, {1, 0, 0, 1, 1}), true, true);
    for (const std::string& line : root.log().problems()) ADD_FAILURE() << line;
    EXPECT_EQ(covered.status, HgModelStatus::kOptimal);
    EXPECT_NEAR(covered.objective, 0.5, 1e-9);
    const HgLp knapsack = tinyMip(binaryKnapsack());
    const Checked packed = solveChecked(knapsack, writeKnownPoint(dir / "knapsack.sol", knapsack, {1, 1, 0}));
    EXPECT_EQ(packed.status, HgModelStatus::kOptimal);
    EXPECT_NEAR(packed.objective, 9.0, 1e-9);
}

TEST(mip_known_point, a_presolve_reduction_that_removes_a_point_is_named) {
    // min x0 + 2 x1 s.t. x0 + x1 >= 1 over binaries: x1 is dominated by x0,
    // and presolve fixes it to 0, which forces x0 to 1: the feasible point
    // (0, 1), which no incumbent beats while presolve runs, is gone.
    const HgLp lp = tinyMip({{1, 2}, {0, 0}, {1, 1}, {kInt, kInt}, {{1, 1}}, {1}, {kInf}});
    zb::testing::temp_dir dir("known_point");
    linh_log_root root;
    const Checked checked = solveChecked(lp, writeKnownPoint(dir / "worse.sol", lp, {0, 1}), true, true);
    EXPECT_EQ(checked.status, HgModelStatus::kSolveError);
    const std::vector<std::string> lines = root.log().lines_with("Known point check: presolve reduction 1");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("(fixed column) removes the known point: column c0 bounded to [1, 1], the point has 0"),
              std::string::npos)
        << lines[0];
}

// Adds x0 + x1 <= rhs to the fixture's cut pool.
void addPairCut(MipFixture& f, double rhs) {
    int index[] = {0, 1};
    double value[] = {1, 1};
    f.data().cutPool.addCut(f.mip(), index, value, 2, rhs);
}

// Adds the conflict {c0 >= 1, c<second> >= 1} to the fixture's conflict pool.
void addPairConflict(MipFixture& f, int second) {
    HgDomain::ConflictSet::Frontier frontier;
    frontier.insert({0, {1.0, 0, HgBoundType::kLower}});
    frontier.insert({1, {1.0, second, HgBoundType::kLower}});
    f.data().conflictPool.addConflictCut(f.domain(), frontier);
}

// The steps on the data of a set-up solver (presolve off, so the columns are
// the model's): the point (1, 1, 0) of the binary knapsack, whose internal
// objective is -9.
TEST(mip_known_point, each_step_that_removes_the_point_is_named) {
    using Reason = HgDomain::Reason;
    const struct {
        const char* name;
        void (*step)(MipFixture&);
        const char* fault;  // empty: no fault
    } cases[] = {
        {"a cut that removes it", [](MipFixture& f) { addPairCut(f, 1.0); },
         "a cut added to the cut pool removes the known point: 1 c0[1] + 1 c1[1] <= 1, the point's activity is 2"},
        {"a cut it satisfies", [](MipFixture& f) { addPairCut(f, 2.0); }, ""},
        {"a cut once the incumbent is better",
         [](MipFixture& f) {
             f.data().cutoffBound = -9.5;
             f.data().optimalityBound = -9.5;
             addPairCut(f, 1.0);
         },
         ""},
        {"a conflict the point meets", [](MipFixture& f) { addPairConflict(f, 1); },
         "a conflict added to the conflict pool removes the known point: the point satisfies every bound of the "
         "conflict {c0 >= 1, c1 >= 1}"},
        {"a conflict the point escapes", [](MipFixture& f) { addPairConflict(f, 2); }, ""},
        {"a global bound change",
         [](MipFixture& f) { f.domain().changeBound(HgBoundType::kUpper, 1, 0.0, Reason::rowUpper(2)); },
         "global bound change by propagation of the upper side of row r2 removes the known point: c1 <= 0, the "
         "point has 1"},
        {"a node bound change below a decision the point meets",
         [](MipFixture& f) {
             HgDomain node(f.domain());
             node.changeBound(HgBoundType::kLower, 0, 1.0, Reason::branching());
             node.changeBound(HgBoundType::kUpper, 1, 0.0, Reason::objectiveBound());
         },
         "node bound change by objective propagation against the cutoff removes the known point: c1 <= 0"},
        {"a node bound change below a decision that left the point",
         [](MipFixture& f) {
             HgDomain node(f.domain());
             node.changeBound(HgBoundType::kUpper, 0, 0.0, Reason::branching());
             node.changeBound(HgBoundType::kUpper, 1, 0.0, Reason::rowUpper(0));
         },
         ""},
        {"reduced-cost fixing in a node",
         [](MipFixture& f) {
             HgDomain node(f.domain());
             const HgKnownPoint::Step step(f.data().knownPoint.get(), "reduced-cost fixing");
             node.changeBound(HgBoundType::kUpper, 0, 0.0, Reason::unspecified());
         },
         "node bound change by reduced-cost fixing removes the known point: c0 <= 0"},
        {"a heuristic's fixing in a domain of its own",
         [](MipFixture& f) {
             HgDomain node(f.domain());
             node.changeBound(HgBoundType::kUpper, 0, 0.0, Reason::unspecified());
         },
         ""},
        // Steps that no check above sees, checked when nodes close and when
        // the solve ends: a node of the queue whose bound is wrong, a node
        // whose LP relaxation is wrong, a final verdict that is wrong
        // ((0, 1, 1) has the internal objective -7).
        {"an open node pruned by bound",
         [](MipFixture& f) {
             // The node x0 >= 1 holds the point, but its bound says -7.5;
             // the incumbent of -7 prunes it (cutoff -8).
             f.data().nodeQueue.emplaceNode({HgDomainChange{1.0, 0, HgBoundType::kLower}}, {0}, -7.5, -7.5, 1);
             f.data().addIncumbent({0, 1, 1}, -7, kSolutionSourceNone, false);
         },
         "pruning an open node by bound removes the known point: the node with 1 bound changes holds the point"},
        {"a node pruned after its LP",
         [](MipFixture& f) {
             // The LP relaxation loses x0 (the domain keeps it): its optimum
             // (0, 1, 1) is integral, becomes the incumbent of -7 and closes
             // the node, which holds the point.
             HgMipSolverData& data = f.data();
             data.lpRelaxation.loadModel();
             data.lpRelaxation.getLpSolver().changeColBounds(0, 0.0, 0.0);
             HgSearch search(f.mip(), data.pseudocost);
             search.setLpRelaxation(&data.lpRelaxation);
             search.createNewNode();
             search.evaluateNode();
         },
         "pruning a node removes the known point: the node at depth 0 holds the point"},
        {"an infeasible verdict",
         [](MipFixture& f) {
             f.mip().solutionObjective = kHgInf;
             f.mip().cleanupSolve();
             EXPECT_EQ(f.mip().modelStatus, HgModelStatus::kSolveError);
         },
         "the solve removes the known point: it ends infeasible"},
        {"an optimal verdict at a worse point",
         [](MipFixture& f) {
             f.data().upperBound = -7;
             f.mip().solutionObjective = 7;
             f.mip().solution = {0, 1, 1};
             f.mip().cleanupSolve();
             EXPECT_EQ(f.mip().modelStatus, HgModelStatus::kSolveError);
         },
         "the solve removes the known point: it ends optimal at -7 while the point has -9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        zb::testing::temp_dir dir("known_point");
        const HgLp lp = tinyMip(binaryKnapsack());
        const std::string path = writeKnownPoint(dir / "point.sol", lp, {1, 1, 0});
        MipFixture f(lp, [&](HgOptions& options) { options.mip_known_point_file = path; });
        ASSERT_NE(f.data().knownPoint, nullptr);
        ASSERT_TRUE(f.data().knownPoint->checking()) << f.data().knownPoint->fault();
        c.step(f);
        EXPECT_EQ(f.data().knownPoint->fault().substr(0, std::string(c.fault).size()), c.fault);
        EXPECT_EQ(f.data().knownPoint->faulted(), c.fault[0] != '\0');
        // A fault stops the solve at its next look at the limits.
        EXPECT_EQ(f.data().checkLimits(), c.fault[0] != '\0');
    }
}

TEST(mip_known_point, a_run_without_the_option_holds_no_check) {
    MipFixture plain(tinyMip(binaryKnapsack()));
    EXPECT_EQ(plain.data().knownPoint, nullptr);
}

}  // namespace
}  // namespace linh::testing
