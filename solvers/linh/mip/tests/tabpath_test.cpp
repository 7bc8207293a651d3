// The tableau and path-aggregation separators on small MIPs with real solver
// data: every cut they add holds at every feasible point of the model and
// cuts off the LP point it was separated from.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "solvers/linh/mip/pools/HgCutPool.h"
#include "solvers/linh/mip/cuts/HgLpAggregator.h"
#include "solvers/linh/mip/lprelax/HgLpRelaxation.h"
#include "solvers/linh/mip/driver/HgMipSolver.h"
#include "solvers/linh/mip/driver/HgMipSolverData.h"
#include "solvers/linh/mip/tabpath/HgPathSeparator.h"
#include "solvers/linh/mip/cuts/HgSeparation.h"
#include "solvers/linh/mip/tabpath/HgTableauSeparator.h"
#include "solvers/linh/mip/cuts/HgTransformedLp.h"
#include "solvers/linh/mip/tests/cut_validity.h"
#include "solvers/linh/mip/tests/mip_fixture.h"
#include "solvers/linh/util/HgRandom.h"
#include "solvers/testing/linh_lp.h"

namespace linh {
namespace {

using testing::denseLp;
using testing::kInf;
using Status = HgLpRelaxation::Status;

using testing::kCont;
using testing::kInt;

enum class Kind { kTableau, kPath };

struct SeparatorCase {
    std::string name;
    Kind kind;
    HgLp lp;
    std::vector<HgVarType> types;
};

std::unique_ptr<HgSeparator> makeSeparator(Kind kind, const HgMipSolver& solver) {
    if (kind == Kind::kTableau) return std::make_unique<HgTableauSeparator>(solver);
    return std::make_unique<HgPathSeparator>(solver, 0);
}

// The feasible points a cut must keep: those better than the incumbent the
// LP solves may have found (the solver minimises; the models have no offset).
// They are points of the solver's model, the space cuts live in, which the
// MIP's presolve and scaling may have changed from the model handed in.
std::vector<std::vector<double>> pointsToKeep(testing::MipFixture& mip) {
    std::vector<std::vector<double>> keep;
    const std::vector<double>& cost = mip.solver->model->col_cost_;
    for (std::vector<double>& x : testing::gridPoints(*mip.solver->model)) {
        double objective = 0.0;
        for (size_t j = 0; j < x.size(); ++j) objective += cost[j] * x[j];
        if (objective < mip.data().upperBound - 1e-6) keep.push_back(std::move(x));
    }
    return keep;
}

// Loads the model into the relaxation and, unless told not to, solves it.
HgLpRelaxation& rootLp(testing::MipFixture& mip, bool solve = true) {
    HgLpRelaxation& lp = mip.data().lpRelaxation;
    lp.loadModel();
    if (solve) {
        EXPECT_EQ(lp.resolveLp(), Status::kOptimal);
    }
    return lp;
}

// Runs the separator once on the relaxation's current solution, into the
// MIP's cut pool; it must leave the aggregator empty.
void runOnce(testing::MipFixture& mip, HgSeparator& separator) {
    HgLpRelaxation& lp = mip.data().lpRelaxation;
    HgTransformedLp transLp(lp, mip.data().implications);
    HgLpAggregator aggregator(lp);
    separator.run(lp, aggregator, transLp, mip.data().cutPool);
    EXPECT_TRUE(aggregator.empty());
}

// Solves the root LP and runs one separator once into the empty cut pool.
// Returns the number of cuts it added; every one must be valid and cut off
// the LP point.
int runSeparator(testing::MipFixture& mip, Kind kind, const std::string& name) {
    const std::vector<double> x = rootLp(mip).getSolution().col_value;
    HgCutPool& pool = mip.data().cutPool;
    const int before = pool.getNumCuts();
    std::unique_ptr<HgSeparator> separator = makeSeparator(kind, *mip.solver);
    runOnce(mip, *separator);
    EXPECT_FALSE(mip.data().domain.infeasible) << name;
    testing::expectCutsValid(pool, 0, pointsToKeep(mip), &x, name);
    EXPECT_EQ(separator->getNumCalls(), 1) << name;
    EXPECT_EQ(separator->getNumCutsFound(), pool.getNumCuts() - before) << name;
    return pool.getNumCuts() - before;
}

// max 5x + 4y s.t. 6x + 4y <= 24, x + 2y <= 6; x in [0, 4], y in [0, 3]
// integer: the LP optimum (3, 1.5) has two tight rows.
HgLp twoRows() { return denseLp({-5, -4}, {0, 0}, {4, 3}, {-kInf, -kInf}, {24, 6}, {{6, 4}, {1, 2}}); }

// max 2x + 3y + z s.t. 3x + 5y + 2z <= 11, 2x - y + 3z <= 7; x, y in [0, 3], z in [0, 2].
HgLp threeColumns() {
    return denseLp({-2, -3, -1}, {0, 0, 0}, {3, 3, 2}, {-kInf, -kInf}, {11, 7}, {{3, 5, 2}, {2, -1, 3}});
}

// max 4x0 + 3x1 + y s.t. 3x0 + 2x1 - y <= 7.5, x0 + 2x1 + y <= 8; x in [0, 4] integer, y in [0, 3].
HgLp integersAndAContinuous() {
    return denseLp({-4, -3, -1}, {0, 0, 0}, {4, 4, 3}, {-kInf, -kInf}, {7.5, 8}, {{3, 2, -1}, {1, 2, 1}});
}

// Two capacities opened in integer steps of 3 carry a demand of 5:
// min 2 z1 + 3 z2 s.t. y1 <= 3 z1, y2 <= 3 z2, y1 + y2 >= 5; z in [0, 2]
// integer, y1 in [0, 4], y2 in [0, 4]. At the LP point y2 = 1 lies inside its
// bounds and links its capacity row to the demand row.
HgLp capacities() {
    return denseLp({2, 3, 0, 0}, {0, 0, 0, 0}, {2, 2, 4, 4}, {-kInf, -kInf, 5}, {0, 0, kInf},
                   {{-3, 0, 1, 0}, {0, -3, 0, 1}, {0, 0, 1, 1}});
}

// The same flow through an equality row: y1 + y2 - t = 0 defines the total t,
// which only that row holds, and t >= 5.
HgLp capacitiesWithATotal() {
    return denseLp({2, 3, 0, 0, 0}, {0, 0, 0, 0, 0}, {2, 2, 4, 4, 8}, {-kInf, -kInf, 0, 5}, {0, 0, 0, kInf},
                   {{-3, 0, 1, 0, 0}, {0, -3, 0, 1, 0}, {0, 0, 1, 1, -1}, {0, 0, 0, 0, 1}});
}

TEST(tabpath, separated_cuts_hold_for_every_feasible_point_and_cut_off_the_lp_point) {
    std::vector<SeparatorCase> cases{
        {"tableau_two_rows", Kind::kTableau, twoRows(), {kInt, kInt}},
        {"tableau_three_columns", Kind::kTableau, threeColumns(), {kInt, kInt, kInt}},
        {"tableau_integers_and_a_continuous", Kind::kTableau, integersAndAContinuous(), {kInt, kInt, kCont}},
        {"tableau_capacities", Kind::kTableau, capacities(), {kInt, kInt, kCont, kCont}},
        {"path_capacities", Kind::kPath, capacities(), {kInt, kInt, kCont, kCont}},
        {"path_capacities_with_a_total", Kind::kPath, capacitiesWithATotal(), {kInt, kInt, kCont, kCont, kCont}},
        {"path_integers_and_a_continuous", Kind::kPath, integersAndAContinuous(), {kInt, kInt, kCont}},
    };
    for (SeparatorCase& c : cases) {
        testing::MipFixture mip(testing::withTypes(c.lp, c.types));
        EXPECT_GT(runSeparator(mip, c.kind, c.name), 0) << c.name;
    }
}

struct RowsTriedCase {
    std::string name;
    HgLp lp;
    std::function<void(HgOptions&)> configure;
    bool solve;
    bool cutOutsideTheLp;
    std::int64_t rowsTried;
};

TEST(tabpath, the_tableau_separator_tries_only_fractional_basic_rows_and_only_with_a_basis_under_the_soft_limit) {
    auto none = [](HgOptions&) {};
    std::vector<RowsTriedCase> cases{
        // At (3, 1.5) both rows are tight and x, y are basic: only y is a
        // fractional basic integral variable.
        {"one_fractional_basic_column", twoRows(), none, true, false, 1},
        {"no_factored_basis", twoRows(), none, false, false, 0},
        // One cut waits outside the LP, above a soft limit of 0.
        {"over_the_pool_soft_limit", twoRows(), [](HgOptions& o) { o.mip_pool_soft_limit = 0; }, true, true, 0},
        // max x + y s.t. x + y <= 4, x, y in [0, 3]: an integral LP point.
        {"integral_lp_point", denseLp({-1, -1}, {0, 0}, {3, 3}, {-kInf}, {4}, {{1, 1}}), none, true, false, 0},
    };
    for (RowsTriedCase& c : cases) {
        testing::MipFixture mip(testing::withTypes(c.lp, {kInt, kInt}), c.configure);
        if (c.cutOutsideTheLp) {
            std::vector<int> inds{0, 1};
            std::vector<double> vals{1.0, 1.0};
            mip.data().cutPool.addCut(*mip.solver, inds.data(), vals.data(), 2, 7.0);
        }
        const int cutsBefore = mip.data().cutPool.getNumCuts();
        EXPECT_EQ(rootLp(mip, c.solve).getLpSolver().hasInvert(), c.solve) << c.name;
        HgTableauSeparator separator(*mip.solver);
        runOnce(mip, separator);
        EXPECT_EQ(separator.getRowsTried(), c.rowsTried) << c.name;
        if (c.rowsTried == 0) {
            EXPECT_EQ(mip.data().cutPool.getNumCuts(), cutsBefore) << c.name;
        }
    }
}

// min -x0 - 4 y0 - 2 y1 s.t. -3 x0 + 2 x1 - 4 y0 - y1 <= 5.5,
// 3 x0 - 3 x1 - 2 y0 >= 1.5, 2 x0 + 3 x1 - 4 y0 >= 1.5; x0 in [0, 3], x1 in
// [0, 2] integer, y0, y1 in [0, 4]. A path gives two aggregations
// whose combination cuts off the LP point.
HgLp liftedPath() {
    return denseLp({-1, 0, -4, -2}, {0, 0, 0, 0}, {3, 2, 4, 4}, {-kInf, 1.5, 1.5}, {5.5, kInf, kInf},
                   {{-3, 2, -4, -1}, {3, -3, -2, 0}, {2, 3, -4, 0}});
}

TEST(tabpath, path_lifting_adds_a_cut_that_keeps_every_feasible_point) {
    testing::MipFixture mip(testing::withTypes(liftedPath(), {kInt, kInt, kCont, kCont}));
    const std::vector<double> x = rootLp(mip).getSolution().col_value;
    HgPathSeparator separator(*mip.solver, 0);
    runOnce(mip, separator);
    EXPECT_EQ(separator.getNumLiftedCuts(), 1);
    testing::expectCutsValid(mip.data().cutPool, 0, pointsToKeep(mip), &x, "lifted_path");
}

// A random tiny model: one to two integer columns in [0, 2] or [0, 3], two
// to three continuous ones in [0, 3] (or integer ones, for a third of the
// models), two to four rows with coefficients in -4..4 and half-integral
// sides, each row <=, >= or =.
HgLp randomTinyModel(HgRandom& random) {
    const int numInt = 1 + static_cast<int>(random.integer(2));
    const int numOther = 2 + static_cast<int>(random.integer(2));
    const bool pureInteger = random.integer(3) == 0;
    const int numCol = numInt + numOther;
    const int numRow = 2 + static_cast<int>(random.integer(3));
    std::vector<double> cost, lower(static_cast<size_t>(numCol), 0.0), upper, rowLower, rowUpper;
    std::vector<HgVarType> types;
    auto coefficient = [&random] { return static_cast<double>(random.integer(9)) - 4.0; };
    for (int j = 0; j < numCol; ++j) {
        const bool integer = j < numInt || pureInteger;
        types.push_back(integer ? kInt : kCont);
        upper.push_back(j < numInt ? 2.0 + random.integer(2) : 3.0);
        cost.push_back(coefficient());
    }
    std::vector<std::vector<double>> rows(static_cast<size_t>(numRow));
    for (std::vector<double>& row : rows) {
        for (int j = 0; j < numCol; ++j) row.push_back(random.integer(3) == 0 ? 0.0 : coefficient());
        const double side = static_cast<double>(random.integer(13)) - 3.0 + 0.5 * random.integer(2);
        switch (random.integer(3)) {
            case 0: rowLower.push_back(-kInf), rowUpper.push_back(side); break;
            case 1: rowLower.push_back(side), rowUpper.push_back(kInf); break;
            default: rowLower.push_back(side), rowUpper.push_back(side); break;
        }
    }
    return testing::withTypes(denseLp(cost, lower, upper, rowLower, rowUpper, rows), types);
}

TEST(tabpath, a_separation_round_on_random_tiny_models_keeps_every_feasible_point_better_than_the_incumbent) {
    HgRandom random(2024);
    int modelsWithCuts = 0;
    for (int trial = 0; trial < 1000; ++trial) {
        testing::MipFixture mip(randomTinyModel(random));
        HgLpRelaxation& lp = mip.data().lpRelaxation;
        lp.loadModel();
        if (lp.resolveLp() != Status::kOptimal) continue;
        HgSeparation separation(*mip.solver);
        separation.setLpRelaxation(&lp);
        Status status = Status::kNotSet;
        separation.separationRound(mip.data().domain, status);
        if (mip.data().cutPool.getNumCuts() > 0) ++modelsWithCuts;
        testing::expectCutsValid(mip.data().cutPool, 0, pointsToKeep(mip), nullptr, "trial " + std::to_string(trial));
        if (::testing::Test::HasFailure()) break;
    }
    // The models must give the separators work.
    EXPECT_GT(modelsWithCuts, 20);
}

struct SelectionCase {
    std::string name;
    std::vector<double> fractionality;    // of basis positions 0, 1, ...
    std::vector<double> dualEdgeWeights;  // empty: none
    std::int64_t budget;
    std::vector<int> kept;  // basis positions, in the order kept when nothing is dropped
};

TEST(tabpath, the_tableau_separator_keeps_the_rows_with_the_best_fractionality_per_dual_edge_weight) {
    std::vector<SelectionCase> cases{
        {"within_the_budget_all_stay_in_basis_order", {0.1, 0.4, 0.2}, {}, 3, {0, 1, 2}},
        {"without_weights_the_most_fractional", {0.1, 0.4, 0.2, 0.3}, {}, 2, {1, 3}},
        // Keys 0.25 / 100, 0.24 / 1 and 0.09 / 1: the most fractional row has
        // the heaviest weight and goes.
        {"with_weights_fractionality_per_weight", {0.5, 0.4, 0.1}, {100, 1, 1}, 2, {1, 2}},
        {"with_unit_weights_the_most_fractional", {0.5, 0.4, 0.1}, {1, 1, 1}, 2, {0, 1}},
    };
    for (const SelectionCase& c : cases) {
        std::vector<HgTableauSeparator::FractionalInteger> candidates;
        for (size_t i = 0; i < c.fractionality.size(); ++i)
            candidates.emplace_back(c.fractionality[i], static_cast<int>(i));
        HgTableauSeparator::keepMostPromising(candidates, c.budget,
                                              c.dualEdgeWeights.empty() ? nullptr : c.dualEdgeWeights.data(), 0);
        std::vector<int> kept;
        for (const HgTableauSeparator::FractionalInteger& candidate : candidates) kept.push_back(candidate.basisIndex);
        if (c.kept.size() < c.fractionality.size()) std::sort(kept.begin(), kept.end());
        EXPECT_EQ(kept, c.kept) << c.name;
    }

    // Equal keys: which one stays moves with the seed (the rows tried so far).
    std::vector<int> keptCount(2, 0);
    for (std::int64_t seed = 0; seed < 32; ++seed) {
        std::vector<HgTableauSeparator::FractionalInteger> candidates{{0.5, 0}, {0.5, 1}};
        HgTableauSeparator::keepMostPromising(candidates, 1, nullptr, seed);
        ASSERT_EQ(candidates.size(), 1u);
        ++keptCount[static_cast<size_t>(candidates[0].basisIndex)];
    }
    EXPECT_GT(keptCount[0], 0);
    EXPECT_GT(keptCount[1], 0);
}

TEST(tabpath, the_lp_solver_gives_the_dual_edge_weights_of_its_basis_after_a_dual_simplex_solve) {
    testing::MipFixture mip(testing::withTypes(capacities(), {kInt, kInt, kCont, kCont}));
    HgLpRelaxation& lp = rootLp(mip, false);
    EXPECT_EQ(lp.getLpSolver().getDualEdgeWeights(), nullptr);
    ASSERT_EQ(lp.resolveLp(), Status::kOptimal);
    const double* weights = lp.getLpSolver().getDualEdgeWeights();
    ASSERT_NE(weights, nullptr);
    for (int i = 0; i < lp.numRows(); ++i) EXPECT_GT(weights[i], 0.0) << i;
}

TEST(tabpath, the_separation_round_runs_tableau_then_path_and_keeps_every_feasible_point) {
    for (SeparatorCase& c : std::vector<SeparatorCase>{
             {"capacities", Kind::kPath, capacities(), {kInt, kInt, kCont, kCont}},
             {"three_columns", Kind::kTableau, threeColumns(), {kInt, kInt, kInt}},
         }) {
        testing::MipFixture mip(testing::withTypes(c.lp, c.types));
        HgLpRelaxation& lp = rootLp(mip);
        HgSeparation separation(*mip.solver);
        separation.setLpRelaxation(&lp);
        const std::vector<std::unique_ptr<HgSeparator>>& separators = separation.getSeparators();
        ASSERT_GE(separators.size(), 2u);
        EXPECT_NE(dynamic_cast<HgTableauSeparator*>(separators[0].get()), nullptr);
        EXPECT_NE(dynamic_cast<HgPathSeparator*>(separators[1].get()), nullptr);

        Status status = Status::kNotSet;
        separation.separationRound(mip.data().domain, status);
        EXPECT_TRUE(HgLpRelaxation::scaledOptimal(status)) << c.name;
        EXPECT_EQ(separators[0]->getNumCalls(), 1) << c.name;
        EXPECT_EQ(separators[1]->getNumCalls(), 1) << c.name;
        testing::expectCutsValid(mip.data().cutPool, 0, pointsToKeep(mip), nullptr, c.name);
    }
}

}  // namespace
}  // namespace linh
