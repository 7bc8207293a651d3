// Cut generation, the transformed LP, the LP aggregator and the separation
// round over small MIPs with real solver data. Cuts and conflicts are checked
// against every integer point of models small enough to list them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "solvers/linh/mip/cuts/HgCutGeneration.h"
#include "solvers/linh/mip/pools/HgCutPool.h"
#include "solvers/linh/mip/domain/HgDomain.h"
#include "solvers/linh/mip/cuts/HgLpAggregator.h"
#include "solvers/linh/mip/lprelax/HgLpRelaxation.h"
#include "solvers/linh/mip/driver/HgMipSolver.h"
#include "solvers/linh/mip/driver/HgMipSolverData.h"
#include "solvers/linh/mip/cuts/HgSeparation.h"
#include "solvers/linh/mip/cuts/HgTransformedLp.h"
#include "solvers/linh/mip/tests/cut_validity.h"
#include "solvers/linh/mip/tests/mip_fixture.h"
#include "solvers/testing/linh_lp.h"

namespace linh {
namespace {

using testing::denseLp;
using testing::kInf;
using Status = HgLpRelaxation::Status;

using testing::kCont;
using testing::kInt;

// A MIP solver with its data set up (no search) over the given model.
struct Mip : testing::MipFixture {
    Mip(HgLp model, const std::vector<HgVarType>& types)
        : testing::MipFixture(testing::withTypes(std::move(model), types)) {
        relaxation().loadModel();
    }
    HgLpRelaxation& relaxation() { return data().lpRelaxation; }
    Status solveLp() { return relaxation().resolveLp(); }
};

double activityOf(const std::vector<int>& inds, const std::vector<double>& vals, const std::vector<double>& x) {
    double sum = 0.0;
    for (size_t i = 0; i < inds.size(); ++i) sum += vals[i] * x[static_cast<size_t>(inds[i])];
    return sum;
}

// max 6x1 + 4x2 + 3x3 + 7x4 s.t. 5x1 + 4x2 + 3x3 + 6x4 <= 8, binary: the LP
// optimum is fractional.
HgLp knapsack() { return denseLp({-6, -4, -3, -7}, {0, 0, 0, 0}, {1, 1, 1, 1}, {-kInf}, {8}, {{5, 4, 3, 6}}); }

// max 2x + 3y + z s.t. 3x + 5y + 2z <= 11, 2x - y + 3z <= 7, x, y in [0, 3], z in [0, 2], integer.
HgLp generalIntegers() {
    return denseLp({-2, -3, -1}, {0, 0, 0}, {3, 3, 2}, {-kInf, -kInf}, {11, 7}, {{3, 5, 2}, {2, -1, 3}});
}

struct ScaleCase {
    std::string name;
    double value;
    double factor;
};

TEST(cut_generation, scale_applies_a_power_of_two_capped_upwards) {
    Mip mip(knapsack(), {kInt, kInt, kInt, kInt});
    HgCutGeneration generator(mip.relaxation(), mip.data().cutPool);
    for (const ScaleCase& c : {ScaleCase{"three_quarters", 0.75, 1.0}, ScaleCase{"tenth", 0.1, 8.0},
                               ScaleCase{"tiny_is_capped", 1e-6, 1024.0}, ScaleCase{"large", 1000.0, 0x1p-10}}) {
        std::vector<int> inds{0};
        std::vector<double> vals{c.value};
        generator.loadRow(inds, vals, {1.0}, {0.0}, 3.0);
        EXPECT_EQ(generator.scale(c.value), c.factor) << c.name;
        EXPECT_EQ(vals[0], c.value * c.factor) << c.name;
        EXPECT_EQ(generator.getRhs(), 3.0 * c.factor) << c.name;
    }
}

TEST(cut_generation, lifted_knapsack_cover_of_a_binary_row) {
    Mip mip(knapsack(), {kInt, kInt, kInt, kInt});
    HgCutGeneration generator(mip.relaxation(), mip.data().cutPool);
    std::vector<int> inds{0, 1, 2, 3};
    std::vector<double> vals{5, 4, 3, 6};
    generator.loadRow(inds, vals, {1, 1, 1, 1}, {1, 1, 1, 0}, 8.0);
    bool unboundedInts = false;
    bool generalInts = false;
    bool continuous = false;
    ASSERT_TRUE(generator.preprocessBaseInequality(unboundedInts, generalInts, continuous));
    EXPECT_FALSE(unboundedInts || generalInts || continuous);
    // The entries at their upper bound form the cover; x4 at 0 is no candidate.
    ASSERT_TRUE(generator.determineCover(true));
    EXPECT_EQ(generator.getCover().size(), 3u);
    generator.separateLiftedKnapsackCover();
    EXPECT_EQ(vals, (std::vector<double>{1, 1, 1, 2}));
    EXPECT_EQ(generator.getRhs(), 2.0);
    EXPECT_TRUE(generator.cutHasIntegralSupport() && generator.cutHasIntegralCoefficients());
}

TEST(cut_generation, no_cover_when_the_row_cannot_be_violated) {
    Mip mip(knapsack(), {kInt, kInt, kInt, kInt});
    HgCutGeneration generator(mip.relaxation(), mip.data().cutPool);
    std::vector<int> inds{0, 1};
    std::vector<double> vals{5, 4};
    generator.loadRow(inds, vals, {1, 1}, {1, 1}, 9.0);
    bool unboundedInts = false;
    bool generalInts = false;
    bool continuous = false;
    EXPECT_FALSE(generator.preprocessBaseInequality(unboundedInts, generalInts, continuous));
}

TEST(cut_generation, cmir_rounds_small_fractions_down_and_drops_positive_continuous_entries) {
    // x0, x1 integer in [0, 3]; y, z continuous in [0, 4].
    Mip mip(denseLp({-1, -1, -1, -1}, {0, 0, 0, 0}, {3, 3, 4, 4}, {-kInf}, {10}, {{1, 1, 1, 1}}),
            {kInt, kInt, kCont, kCont});
    HgCutGeneration generator(mip.relaxation(), mip.data().cutPool);
    // x0 + x1/4 + y/2 - z <= 1.5 at x0 = 1.5, everything else 0.
    std::vector<int> inds{0, 1, 2, 3};
    std::vector<double> vals{1, 0.25, 0.5, -1};
    generator.loadRow(inds, vals, {3, 3, 4, 4}, {1.5, 0, 0, 0}, 1.5);
    bool unboundedInts = false;
    bool generalInts = false;
    bool continuous = false;
    ASSERT_TRUE(generator.preprocessBaseInequality(unboundedInts, generalInts, continuous));
    EXPECT_TRUE(continuous);
    ASSERT_EQ(generator.getRowLength(), 3);  // y with its positive coefficient is gone
    ASSERT_TRUE(generator.cmirCutGenerationHeuristic(0.0, true));
    std::vector<std::pair<int, double>> cut;
    for (int i = 0; i < generator.getRowLength(); ++i)
        cut.emplace_back(inds[static_cast<size_t>(i)], vals[static_cast<size_t>(i)] / generator.getRhs());
    std::sort(cut.begin(), cut.end());
    // With divisor 1 (f0 = 1/2, g = 2): x0 keeps 1, x1's 1/4 rounds down to 0 and z's -1 becomes -2:
    // x0 - 2z <= 1.
    EXPECT_EQ(cut, (std::vector<std::pair<int, double>>{{0, 1.0}, {1, 0.0}, {3, -2.0}}));
}

TEST(cut_generation, postprocessing_scales_integral_cuts_and_normalises_mixed_ones) {
    // Columns 0, 1 integer, 2 continuous.
    Mip mip(denseLp({-1, -1, -1}, {0, 0, 0}, {4, 4, 4}, {-kInf}, {10}, {{1, 1, 1}}), {kInt, kInt, kCont});
    HgCutGeneration generator(mip.relaxation(), mip.data().cutPool);

    std::vector<int> inds{0, 1};
    std::vector<double> vals{0.5, 0.25};
    generator.loadRow(inds, vals, {}, {}, 1.3);
    ASSERT_TRUE(generator.postprocessCut());
    EXPECT_EQ(vals, (std::vector<double>{2, 1}));
    EXPECT_EQ(generator.getRhs(), 5.0);
    EXPECT_TRUE(generator.cutHasIntegralCoefficients());

    std::vector<int> mixedInds{0, 2};
    std::vector<double> mixedVals{0.3, 0.6};
    generator.loadRow(mixedInds, mixedVals, {}, {}, 1.0);
    ASSERT_TRUE(generator.postprocessCut());
    EXPECT_DOUBLE_EQ(mixedVals[0], 0.6);
    EXPECT_DOUBLE_EQ(mixedVals[1], 1.2);
    EXPECT_DOUBLE_EQ(generator.getRhs(), 2.0);
    EXPECT_FALSE(generator.cutHasIntegralCoefficients());
}

// Solves the LP, aggregates the model rows with each set of weights and
// generates a cut from each aggregation; every cut added must cut off the LP
// point, and every cut of the pool must hold at every feasible point.
void expectValidCutsFromAggregations(Mip& mip, const std::vector<std::vector<double>>& weightSets,
                                     const std::string& name) {
    ASSERT_EQ(mip.solveLp(), Status::kOptimal) << name;
    const std::vector<double> x = mip.relaxation().getSolution().col_value;
    HgTransformedLp transLp(mip.relaxation(), mip.data().implications);
    HgLpAggregator aggregator(mip.relaxation());
    HgCutGeneration generator(mip.relaxation(), mip.data().cutPool);
    int numGenerated = 0;
    for (const std::vector<double>& weights : weightSets) {
        for (size_t row = 0; row < weights.size(); ++row)
            if (weights[row] != 0.0) aggregator.addRow(static_cast<int>(row), weights[row]);
        std::vector<int> inds;
        std::vector<double> vals;
        aggregator.getCurrentAggregation(inds, vals, false);
        aggregator.clear();
        double rhs = 0.0;
        if (!generator.generateCut(transLp, inds, vals, rhs)) continue;
        ++numGenerated;
        EXPECT_GT(activityOf(inds, vals, x), rhs + 1e-6) << name;
    }
    EXPECT_GT(numGenerated, 0) << name;
    EXPECT_EQ(mip.data().cutPool.getNumCuts(), numGenerated) << name;
    testing::expectCutsValid(mip.data().cutPool, 0, testing::gridPoints(*mip.solver->model), nullptr, "");
}

struct ModelCase {
    std::string name;
    HgLp lp;
    std::vector<HgVarType> types;
};

TEST(cut_generation, generated_cuts_cut_off_the_lp_point_and_keep_every_integer_point) {
    for (ModelCase& c : std::vector<ModelCase>{{"binary_knapsack", knapsack(), {kInt, kInt, kInt, kInt}},
                                               {"general_integers", generalIntegers(), {kInt, kInt, kInt}}}) {
        Mip mip(c.lp, c.types);
        std::vector<std::vector<double>> single;
        for (int row = 0; row < mip.lp.num_row_; ++row) {
            single.emplace_back(static_cast<size_t>(mip.lp.num_row_), 0.0);
            single.back()[static_cast<size_t>(row)] = 1.0;
        }
        expectValidCutsFromAggregations(mip, single, c.name);
    }
}

TEST(cut_generation, cuts_from_aggregated_rows_of_mixed_models_keep_every_feasible_point) {
    std::vector<ModelCase> cases{
        // max 5x0 + 4x1 + 3x2 - y/2 s.t. 4x0 + 3x1 + 3x2 - y <= 4, y + x0 <= 2; x binary, y in [0, 4].
        {"binaries_and_a_continuous",
         denseLp({-5, -4, -3, 0.5}, {0, 0, 0, 0}, {1, 1, 1, 4}, {-kInf, -kInf}, {4, 2}, {{4, 3, 3, -1}, {1, 0, 0, 1}}),
         {kInt, kInt, kInt, kCont}},
        // max 4x0 + 3x1 + y s.t. 3x0 + 2x1 - y <= 7.5, x0 + 2x1 + y <= 8; x in [0, 4] integer, y in [0, 3].
        {"general_integers_and_a_continuous",
         denseLp({-4, -3, -1}, {0, 0, 0}, {4, 4, 3}, {-kInf, -kInf}, {7.5, 8}, {{3, 2, -1}, {1, 2, 1}}),
         {kInt, kInt, kCont}},
    };
    for (ModelCase& c : cases) {
        Mip mip(c.lp, c.types);
        expectValidCutsFromAggregations(mip, {{1, 0}, {0, 1}, {1, 1}, {1, -1}, {2, 1}, {1, 3}}, c.name);
    }
}

TEST(cut_generation, conflicts_from_infeasible_local_domains_hold_for_every_feasible_point) {
    struct Case {
        std::string name;
        HgLp lp;
        std::vector<HgVarType> types;
        std::vector<HgDomainChange> fixings;
    };
    std::vector<Case> cases{
        {"binary_packing",
         denseLp({1, 1, 1}, {0, 0, 0}, {1, 1, 1}, {-kInf}, {1}, {{1, 1, 1}}),
         {kInt, kInt, kInt},
         {{1.0, 0, HgBoundType::kLower}, {1.0, 1, HgBoundType::kLower}}},
        {"general_integers",
         denseLp({1, 1}, {0, 0}, {3, 3}, {-kInf}, {4}, {{2, 3}}),
         {kInt, kInt},
         {{2.0, 0, HgBoundType::kLower}, {1.0, 1, HgBoundType::kLower}}},
        {"negative_coefficients",
         denseLp({1, 1, 1}, {0, 0, 0}, {2, 2, 1}, {-kInf}, {1}, {{2, -1, 3}}),
         {kInt, kInt, kInt},
         {{1.0, 0, HgBoundType::kLower}, {0.0, 1, HgBoundType::kUpper}}},
    };
    for (Case& c : cases) {
        Mip mip(c.lp, c.types);
        HgDomain local(mip.data().domain);
        for (const HgDomainChange& change : c.fixings) local.changeBound(change, HgDomain::Reason::branching());
        // The model's single row is the proof; the local bounds violate it.
        std::vector<int> inds;
        std::vector<double> vals;
        for (int j = 0; j < mip.lp.num_col_; ++j) {
            inds.push_back(j);
            vals.push_back(mip.lp.a_matrix_.value_[static_cast<size_t>(j)]);
        }
        double rhs = mip.lp.row_upper_[0];
        HgCutGeneration generator(mip.relaxation(), mip.data().cutPool);
        ASSERT_TRUE(generator.generateConflict(local, inds, vals, rhs)) << c.name;
        std::vector<double> localLower(static_cast<size_t>(mip.lp.num_col_));
        std::vector<double> localUpper(static_cast<size_t>(mip.lp.num_col_));
        double minActivity = 0.0;
        for (size_t i = 0; i < inds.size(); ++i) {
            const int col = inds[i];
            minActivity += vals[i] * (vals[i] > 0 ? local.colLower[col] : local.colUpper[col]);
        }
        EXPECT_GT(minActivity, rhs) << c.name << ": the conflict excludes the local domain";
        testing::expectCutsValid(mip.data().cutPool, 0, testing::gridPoints(*mip.solver->model), nullptr, "");
    }
}

// min -y1 s.t. y0 + x2 >= 1, y0 in [1, 5] and y1 in [0, 4] continuous, x2 in
// [0, 3] integer, x3 fixed at 2, f free and in no row: the LP puts y0 at its
// lower bound and y1 at its upper bound.
struct TransformFixture {
    Mip mip{denseLp({0, -1, 0, 0, 0}, {1, 0, 0, 2, -kInf}, {5, 4, 3, 2, kInf}, {1}, {kInf}, {{1, 0, 1, 0, 0}}),
            {kCont, kCont, kInt, kInt, kCont}};
    std::unique_ptr<HgTransformedLp> transLp;

    TransformFixture() {
        EXPECT_EQ(mip.solveLp(), Status::kOptimal);
        transLp = std::make_unique<HgTransformedLp>(mip.relaxation(), mip.data().implications);
    }
};

struct TransformCase {
    std::string name;
    std::vector<int> inds;
    std::vector<double> vals;
    double rhs;
    bool integersPositive;
    bool ok;
    std::vector<int> outInds;
    std::vector<double> outVals;
    double outRhs;
};

TEST(transformed_lp, transform_measures_entries_from_their_bounds) {
    TransformFixture f;
    const double y0 = f.mip.relaxation().getSolution().col_value[0];
    const double y1 = f.mip.relaxation().getSolution().col_value[1];
    ASSERT_EQ(y0, 1.0);
    ASSERT_EQ(y1, 4.0);
    const std::vector<TransformCase> cases{
        // y0 sits at its lower bound 1 with coefficient +2: it leaves, rhs - 2 * 1.
        {"continuous_at_lower_vanishes", {0, 2}, {2, 1}, 10, true, true, {2}, {1}, 8},
        // y1 sits at its upper bound 4 with coefficient -2: it leaves, rhs - (-2) * 4.
        {"continuous_at_upper_vanishes", {1, 2}, {-2, 1}, 10, true, true, {2}, {1}, 18},
        // x2 in [0, 3] with -3 is complemented at its upper bound: +3, rhs + 9.
        {"negative_integer_complemented", {2}, {-3}, 1, true, true, {2}, {3}, 10},
        // x3 is fixed at 2: it moves into the rhs; nothing is left and 1 - 2 < 0.
        {"fixed_entry_leaves_a_violated_empty_row", {3}, {1}, 1, true, true, {}, {}, -1},
        {"fixed_entry_leaves_a_satisfied_empty_row", {3}, {1}, 2, true, false, {}, {}, 0},
        {"free_column_fails", {4, 2}, {1, 1}, 5, true, false, {}, {}, 5},
    };
    for (const TransformCase& c : cases) {
        std::vector<int> inds = c.inds;
        std::vector<double> vals = c.vals;
        std::vector<double> upper;
        std::vector<double> solval;
        double rhs = c.rhs;
        bool integersPositive = c.integersPositive;
        ASSERT_EQ(f.transLp->transform(vals, upper, solval, inds, rhs, integersPositive), c.ok) << c.name;
        if (!c.ok) continue;
        EXPECT_EQ(inds, c.outInds) << c.name;
        EXPECT_EQ(vals, c.outVals) << c.name;
        EXPECT_DOUBLE_EQ(rhs, c.outRhs) << c.name;
        EXPECT_TRUE(integersPositive) << c.name;
    }
}

TEST(transformed_lp, untransform_maps_back_and_rounds_integral_cuts) {
    TransformFixture f;
    for (double rhsIn : {2.5, -2.5}) {
        std::vector<int> inds{2, 0};
        std::vector<double> vals{1, 2};
        std::vector<double> upper;
        std::vector<double> solval;
        double rhs = 10;
        bool integersPositive = true;
        // x2 is measured from its lower bound 0; y0 leaves the row.
        ASSERT_TRUE(f.transLp->transform(vals, upper, solval, inds, rhs, integersPositive));
        ASSERT_EQ(inds, std::vector<int>{2});
        vals = {0.4};
        rhs = rhsIn;
        ASSERT_TRUE(f.transLp->untransform(vals, inds, rhs, true));
        EXPECT_TRUE(inds.empty());
        EXPECT_EQ(rhs, rhsIn > 0 ? 3.0 : -3.0);
    }
    // A row slack expands into the row: the slack s of row 0 (y0 + x2 >= 1)
    // with -s <= 0 is measured from its lower side 1 and comes back as
    // -y0 - x2 <= 0.
    std::vector<int> inds{5};
    std::vector<double> vals{-1};
    std::vector<double> upper;
    std::vector<double> solval;
    double rhs = 0;
    bool integersPositive = false;
    ASSERT_TRUE(f.transLp->transform(vals, upper, solval, inds, rhs, integersPositive));
    ASSERT_TRUE(f.transLp->untransform(vals, inds, rhs, false));
    std::vector<std::pair<int, double>> entries;
    for (size_t i = 0; i < inds.size(); ++i) entries.emplace_back(inds[i], vals[i]);
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::pair<int, double>>{{0, -1.0}, {2, -1.0}}));
    EXPECT_EQ(rhs, 0.0);
}

TEST(lp_aggregator, sums_rows_with_their_slacks_and_drops_only_tiny_structural_entries) {
    // Row 1 differs from row 0 by about 1e-10 in column 0.
    Mip mip(denseLp({1, 1}, {0, 0}, {4, 4}, {-kInf, -kInf}, {3, 3}, {{1, 1}, {1 + 1e-10, 2}}), {kInt, kInt});
    HgLpAggregator aggregator(mip.relaxation());
    aggregator.addRow(0, 1.0);
    aggregator.addRow(1, -1.0);
    std::vector<int> inds;
    std::vector<double> vals;
    aggregator.getCurrentAggregation(inds, vals, true);
    std::vector<std::pair<int, double>> entries;
    for (size_t i = 0; i < inds.size(); ++i) entries.emplace_back(inds[i], vals[i]);
    std::sort(entries.begin(), entries.end());
    // Column 1: 1 - 2 = -1, negated 1; slacks 2 (row 0, weight 1) and 3 (row 1, weight -1).
    EXPECT_EQ(entries, (std::vector<std::pair<int, double>>{{1, 1.0}, {2, 1.0}, {3, -1.0}}));

    aggregator.clear();
    EXPECT_TRUE(aggregator.empty());
    aggregator.addRow(0, 1e-10);
    aggregator.getCurrentAggregation(inds, vals, false);
    // The structural entries of 1e-10 go, the slack entry of the same size stays.
    ASSERT_EQ(inds, std::vector<int>{2});
    EXPECT_EQ(vals[0], -1e-10);
}

TEST(separation, a_root_round_moves_violated_pool_cuts_into_the_lp) {
    Mip mip(knapsack(), {kInt, kInt, kInt, kInt});
    ASSERT_EQ(mip.solveLp(), Status::kOptimal);
    const double before = mip.relaxation().getObjective();
    {
        HgTransformedLp transLp(mip.relaxation(), mip.data().implications);
        HgLpAggregator aggregator(mip.relaxation());
        aggregator.addRow(0, 1.0);
        std::vector<int> inds;
        std::vector<double> vals;
        aggregator.getCurrentAggregation(inds, vals, false);
        double rhs = 0.0;
        HgCutGeneration generator(mip.relaxation(), mip.data().cutPool);
        ASSERT_TRUE(generator.generateCut(transLp, inds, vals, rhs));
    }
    HgSeparation separation(*mip.solver);
    separation.setLpRelaxation(&mip.relaxation());
    Status status = Status::kNotSet;
    EXPECT_GT(separation.separationRound(mip.data().domain, status), 0);
    EXPECT_TRUE(HgLpRelaxation::scaledOptimal(status));
    EXPECT_GE(mip.relaxation().numCuts(), 1);
    EXPECT_GT(mip.relaxation().getObjective(), before + 1e-6);
}

TEST(separation, a_round_on_an_infeasible_domain_reports_it_and_empties_the_changed_columns) {
    Mip mip(knapsack(), {kInt, kInt, kInt, kInt});
    ASSERT_EQ(mip.solveLp(), Status::kOptimal);
    HgDomain local(mip.data().domain);
    // 5 + 6 > 8: propagation finds the node infeasible.
    local.changeBound(HgBoundType::kLower, 0, 1.0, HgDomain::Reason::branching());
    local.changeBound(HgBoundType::kLower, 3, 1.0, HgDomain::Reason::branching());
    HgSeparation separation(*mip.solver);
    separation.setLpRelaxation(&mip.relaxation());
    Status status = Status::kNotSet;
    EXPECT_EQ(separation.separationRound(local, status), 0);
    EXPECT_EQ(status, Status::kInfeasible);
    EXPECT_TRUE(local.changedCols.empty());
}

TEST(separation, a_node_without_fractional_columns_only_ages_the_rows_and_the_pool) {
    Mip mip(knapsack(), {kInt, kInt, kInt, kInt});
    std::vector<int> inds{0, 1};
    std::vector<double> vals{1, 1};
    const int cut = mip.data().cutPool.addCut(*mip.solver, inds.data(), vals.data(), 2, 1.0);
    ASSERT_NE(cut, -1);
    const int age = mip.data().cutPool.getCutAge(cut);
    HgSeparation separation(*mip.solver);
    separation.setLpRelaxation(&mip.relaxation());
    // The LP has not been solved: its status is not usable.
    separation.separate(mip.data().domain);
    EXPECT_EQ(mip.relaxation().numCuts(), 0);
    EXPECT_EQ(mip.data().cutPool.getCutAge(cut), age + 1);
}

}  // namespace
}  // namespace linh
