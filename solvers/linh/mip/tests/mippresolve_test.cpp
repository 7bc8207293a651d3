// The presolve rules of integer models that need nothing of the MIP solver
// (integer row reasoning, strengthened inequalities), the variable bounds a
// row hands to the implication store, and the MIP presolve step of a solve:
// each rule runs alone on tiny MIPs built to trigger it, and every integer
// point of the reduced model carries back to a feasible point of the
// original one, the best of them with the original optimum.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "solvers/linh/lp/HgCallback.h"
#include "solvers/linh/lp/HgLp.h"
#include "solvers/linh/lp/HgSolution.h"
#include "solvers/linh/mip/implications/HgImplications.h"
#include "solvers/linh/mip/driver/HgMipSolver.h"
#include "solvers/linh/mip/driver/HgMipSolverData.h"
#include "solvers/linh/mip/HgPresolveMip.h"
#include "solvers/linh/mip/tests/mip_fixture.h"
#include "solvers/linh/mip/tests/mip_presolve_fixture.h"
#include "solvers/linh/presolve/HgPresolve.h"

namespace linh {
namespace {

using presolve::HgPresolve;
using testing::MipPresolve;
using testing::TinyMip;
using Result = HgPresolve::Result;

using testing::kCont;
using testing::kInf;
using testing::kInt;

// The coefficients of row `row` of a column-wise model, one per column.
std::vector<double> denseRow(const HgLp& lp, int row) {
    std::vector<double> values(static_cast<std::size_t>(lp.num_col_), 0.0);
    for (int j = 0; j < lp.num_col_; ++j)
        for (int k = lp.a_matrix_.start_[static_cast<std::size_t>(j)];
             k < lp.a_matrix_.start_[static_cast<std::size_t>(j) + 1]; ++k)
            if (lp.a_matrix_.index_[static_cast<std::size_t>(k)] == row)
                values[static_cast<std::size_t>(j)] = lp.a_matrix_.value_[static_cast<std::size_t>(k)];
    return values;
}

// Every integer point of the reduced model (compacted once, by the caller)
// is feasible for the original model once carried back, and the best of them
// reaches the original optimum.
void expectRoundTrip(MipPresolve& p, const HgLp& reduced) {
    const std::vector<double> originalBest = testing::bestPoint(p.lp, testing::integerPoints(p.lp));
    const std::vector<std::vector<double>> points = testing::integerPoints(reduced);
    ASSERT_EQ(points.empty(), originalBest.empty());
    for (const std::vector<double>& point : points) EXPECT_TRUE(testing::feasibleIn(p.lp, p.postsolve(point)));
    if (originalBest.empty()) return;
    const std::vector<double> best = p.postsolve(testing::bestPoint(reduced, points));
    EXPECT_NEAR(testing::objectiveOf(p.lp, best), testing::objectiveOf(p.lp, originalBest), 1e-9);
}

TinyMip oneRow(std::vector<double> cost, std::vector<double> upper, std::vector<HgVarType> type,
               std::vector<double> row, double rowLower, double rowUpper) {
    const std::size_t n = cost.size();
    return {
        std::move(cost), std::vector<double>(n, 0.0), std::move(upper), std::move(type), {std::move(row)}, {rowLower},
        {rowUpper}};
}

// ---- integer row reasoning ----

struct IntegerRowCase {
    const char* name;
    TinyMip model;
    // Expected after the row's presolve: the reduced column count and, when
    // the row survives, its coefficients and sides.
    int numCol;
    std::vector<double> row;
    double rowLower;
    double rowUpper;
};

class integer_row_reasoning : public ::testing::TestWithParam<IntegerRowCase> {};

TEST_P(integer_row_reasoning, reduces_the_row_and_keeps_every_integer_point) {
    const IntegerRowCase& c = GetParam();
    MipPresolve p(c.model);
    ASSERT_TRUE(p.loaded);
    ASSERT_EQ(p.store.rowPresolve(p.stack(), 0), Result::kOk);
    const HgLp& reduced = p.reduce();
    EXPECT_EQ(reduced.num_col_, c.numCol);
    if (c.row.empty()) {
        EXPECT_EQ(reduced.num_row_, 0);
    } else {
        ASSERT_EQ(reduced.num_row_, 1);
        EXPECT_EQ(denseRow(reduced, 0), c.row);
        EXPECT_EQ(reduced.row_lower_[0], c.rowLower);
        EXPECT_EQ(reduced.row_upper_[0], c.rowUpper);
    }
    expectRoundTrip(p, reduced);
}

INSTANTIATE_TEST_SUITE_P(
    cases, integer_row_reasoning,
    ::testing::Values(
        // The side is rounded down to 5, then x's coefficient is cut to the
        // gap 1 and the side with it.
        IntegerRowCase{
            "rounded_and_tightened", oneRow({-2, -1}, {1, 1}, {kInt, kInt}, {5, 1}, -kInf, 5.5), 2, {1, 1}, -kInf, 1},
        // 2x + y + z = 2 sits in the middle of its range [0, 4]: y and z
        // follow the binary x (y = z = 1 - x) and the row goes.
        IntegerRowCase{
            "balanced_equation", oneRow({1, 2, 3}, {1, 1, 1}, {kInt, kInt, kInt}, {2, 1, 1}, 2, 2), 1, {}, 0, 0},
        // 2x + 4y + 3z = 7: 3z must be odd, so z = 1 in [0, 2]; the row
        // is then divided by 2.
        IntegerRowCase{
            "divisibility_fixes", oneRow({1, 1, 1}, {3, 3, 2}, {kInt, kInt, kInt}, {2, 4, 3}, 7, 7), 2, {1, 2}, 2, 2},
        // The same with z in [0, 5]: z = 2w + 1, w in [0, 2], and the row
        // over x, y, w is divided by 2.
        IntegerRowCase{"divisibility_transforms",
                       oneRow({1, 1, 1}, {3, 3, 5}, {kInt, kInt, kInt}, {2, 4, 3}, 7, 7),
                       3,
                       {1, 2, 3},
                       2,
                       2},
        // Coefficients without an integral scale: the knapsack row is
        // rewritten over its integer points as 2x + 2y <= 3, then rounded
        // and tightened to x + y <= 1.
        IntegerRowCase{"cover_strengthened",
                       oneRow({-1, -1}, {1, 1}, {kInt, kInt}, {std::sqrt(2.0), std::sqrt(3.0)}, -kInf, 2.5),
                       2,
                       {1, 1},
                       -kInf,
                       1}),
    [](const ::testing::TestParamInfo<IntegerRowCase>& param) { return std::string(param.param.name); });

TEST(integer_row_reasoning, an_equation_with_one_continuous_column_makes_it_implied_integer) {
    // 2x + 2y + 3z = 4 with z continuous: z = 2/3 w with w implied integer,
    // and the row becomes x + y + w = 2.
    MipPresolve p(oneRow({1, 1, 1}, {3, 3, 10}, {kInt, kInt, kCont}, {2, 2, 3}, 4, 4));
    ASSERT_TRUE(p.loaded);
    ASSERT_EQ(p.store.rowPresolve(p.stack(), 0), Result::kOk);
    const HgLp& reduced = p.reduce();
    ASSERT_EQ(reduced.num_col_, 3);
    EXPECT_EQ(reduced.integrality_[2], HgVarType::kImplicitInteger);
    EXPECT_EQ(denseRow(reduced, 0), (std::vector<double>{1, 1, 1}));
    EXPECT_EQ(reduced.row_upper_[0], 2);
    // w = 3 carries back to z = 2.
    const std::vector<double> x = p.postsolve({0, 0, 3});
    EXPECT_NEAR(x[2], 2.0, 1e-12);
}

TEST(integer_row_reasoning, an_equation_of_integers_with_a_fractional_side_is_infeasible) {
    MipPresolve p(oneRow({1, 1}, {3, 3}, {kInt, kInt}, {2, 4}, 3, 3));
    ASSERT_TRUE(p.loaded);
    EXPECT_EQ(p.store.rowPresolve(p.stack(), 0), Result::kPrimalInfeasible);
}

// ---- strengthened inequalities ----

struct StrengthenCase {
    const char* name;
    TinyMip model;
    int numStrengthened;
    std::vector<double> row;
    double rowLower;
    double rowUpper;
};

class strengthen_inequalities : public ::testing::TestWithParam<StrengthenCase> {};

TEST_P(strengthen_inequalities, lowers_the_coefficients_the_row_cannot_use) {
    const StrengthenCase& c = GetParam();
    MipPresolve p(c.model);
    ASSERT_TRUE(p.loaded);
    int numStrengthened = -1;
    ASSERT_EQ(p.store.strengthenInequalities(p.stack(), numStrengthened), Result::kOk);
    EXPECT_EQ(numStrengthened, c.numStrengthened);
    const HgLp& reduced = p.reduce();
    ASSERT_EQ(reduced.num_row_, 1);
    EXPECT_EQ(denseRow(reduced, 0), c.row);
    EXPECT_EQ(reduced.row_lower_[0], c.rowLower);
    EXPECT_EQ(reduced.row_upper_[0], c.rowUpper);
}

INSTANTIATE_TEST_SUITE_P(
    cases, strengthen_inequalities,
    ::testing::Values(
        // One cover round: cover {x, y}, step 2.
        StrengthenCase{"knapsack_cover", oneRow({-1, -1}, {1, 1}, {kInt, kInt}, {3, 3}, -kInf, 4), 2, {2, 2}, -kInf, 2},
        // The same row with a lower side.
        StrengthenCase{"lower_side", oneRow({1, 1}, {1, 1}, {kInt, kInt}, {-3, -3}, -4, kInf), 2, {-2, -2}, -2, kInf},
        // No cover round: x's weight 3 is cut to the violation 1.
        StrengthenCase{
            "continuous_rest", oneRow({-1, -1}, {1, 1}, {kInt, kCont}, {3, 10}, -kInf, 12), 1, {1, 10}, -kInf, 10},
        StrengthenCase{"free_column", oneRow({-1, -1}, {1, kInf}, {kInt, kInt}, {3, 3}, -kInf, 4), 0, {3, 3}, -kInf, 4},
        StrengthenCase{
            "continuous_only", oneRow({-1, -1}, {1, 1}, {kCont, kCont}, {3, 3}, -kInf, 4), 0, {3, 3}, -kInf, 4}),
    [](const ::testing::TestParamInfo<StrengthenCase>& param) { return std::string(param.param.name); });

TEST(strengthen_inequalities, keeps_every_integer_point_of_random_knapsacks) {
    for (int seed = 0; seed < 30; ++seed) {
        SCOPED_TRACE(seed);
        TinyMip m;
        std::vector<double> row;
        double sum = 0;
        for (int j = 0; j < 4; ++j) {
            const double weight = 1 + (seed * 7 + j * 13) % 9;
            row.push_back(weight);
            sum += weight * (1 + j % 2);
            m.cost.push_back(-weight - (seed + j) % 3);
            m.lower.push_back(0);
            m.upper.push_back(1 + j % 2);
            m.type.push_back(kInt);
        }
        m.rows = {row};
        m.rowLower = {-kInf};
        m.rowUpper = {std::floor(sum * 0.55) + 0.5 * (seed % 2)};
        MipPresolve p(m);
        ASSERT_TRUE(p.loaded);
        int numStrengthened = 0;
        ASSERT_EQ(p.store.strengthenInequalities(p.stack(), numStrengthened), Result::kOk);
        expectRoundTrip(p, p.reduce());
    }
}

// ---- variable bounds ----

struct VarBoundCase {
    const char* name;
    TinyMip model;
    // Expected variable upper bound of column 1 on column 0 (none when the
    // coefficient is 0).
    double coef;
    double constant;
};

class variable_bounds : public ::testing::TestWithParam<VarBoundCase> {};

TEST_P(variable_bounds, reach_the_implication_store) {
    const VarBoundCase& c = GetParam();
    MipPresolve p(c.model);
    ASSERT_TRUE(p.loaded);
    p.rules().extractVarBounds(p.store, 0);
    const HgImplications::VarBound* vub = p.data().implications.getVUBs(1).find(0);
    if (c.coef == 0.0) {
        EXPECT_EQ(p.data().implications.getNumVarBounds(), 0);
    } else {
        ASSERT_NE(vub, nullptr);
        EXPECT_EQ(vub->coef, c.coef);
        EXPECT_EQ(vub->constant, c.constant);
    }
}

INSTANTIATE_TEST_SUITE_P(
    cases, variable_bounds,
    ::testing::Values(
        // 5z - x >= 0: x <= 5z.
        VarBoundCase{"one_binary", oneRow({1, 1}, {1, 5}, {kInt, kCont}, {5, -1}, 0, kInf), 5, 0},
        VarBoundCase{"two_binaries", oneRow({1, 1, 1}, {1, 5, 1}, {kInt, kCont, kInt}, {5, -1, 1}, 0, kInf), 0, 0},
        VarBoundCase{"general_integer", oneRow({1, 1}, {3, 5}, {kInt, kCont}, {5, -1}, 0, kInf), 0, 0}),
    [](const ::testing::TestParamInfo<VarBoundCase>& param) { return std::string(param.param.name); });

// ---- variable bounds of a transformed column ----

// A binary column z (0) and a column x (1) with the rows x - vubCoef * z <=
// vubConstant and x - vlbCoef * z >= vlbConstant.
struct TransformedColumnCase {
    const char* name;
    double lower, upper;
    HgVarType type;
    double vubCoef, vubConstant, vlbCoef, vlbConstant;
    // Presolve replaces x by scale * x + constant.
    double scale, constant;

    TinyMip model() const {
        TinyMip m;
        m.cost = {1, 1};
        m.lower = {0, lower};
        m.upper = {1, upper};
        m.type = {kInt, type};
        m.rows = {{-vubCoef, 1}, {-vlbCoef, 1}};
        m.rowLower = {-kInf, vlbConstant};
        m.rowUpper = {vubConstant, kInf};
        return m;
    }
};

class transformed_column : public ::testing::TestWithParam<TransformedColumnCase> {};

// The variable bounds stored on x before presolve transforms it bound the
// new column afterwards: every feasible point of the model, carried into the
// new column, satisfies them.
TEST_P(transformed_column, keeps_its_variable_bounds_valid) {
    const TransformedColumnCase& c = GetParam();
    MipPresolve p(c.model());
    ASSERT_TRUE(p.loaded);
    HgImplications& implications = p.data().implications;
    implications.addVUB(1, 0, c.vubCoef, c.vubConstant);
    implications.addVLB(1, 0, c.vlbCoef, c.vlbConstant);
    ASSERT_EQ(implications.getNumVarBounds(), 2);
    const std::vector<std::vector<double>> points = testing::integerPoints(p.lp);
    ASSERT_FALSE(points.empty());

    ASSERT_EQ(p.store.transformColumn(p.stack(), 1, c.scale, c.constant), Result::kOk);

    int numChecked = 0;
    for (const std::vector<double>& point : points) {
        SCOPED_TRACE("z = " + std::to_string(point[0]) + ", x = " + std::to_string(point[1]));
        const double z = point[0];
        const double x = (point[1] - c.constant) / c.scale;
        implications.getVUBs(1).for_each([&](int y, const HgImplications::VarBound& vb) {
            EXPECT_EQ(y, 0);
            EXPECT_LE(x, vb.coef * z + vb.constant + 1e-9);
            ++numChecked;
        });
        implications.getVLBs(1).for_each([&](int y, const HgImplications::VarBound& vb) {
            EXPECT_EQ(y, 0);
            EXPECT_GE(x, vb.coef * z + vb.constant - 1e-9);
            ++numChecked;
        });
    }
    // Both bounds are kept (a negative scale swaps their kinds).
    EXPECT_EQ(numChecked, 2 * static_cast<int>(points.size()));
}

INSTANTIATE_TEST_SUITE_P(cases, transformed_column,
                         ::testing::Values(
                             // x in [1, 3], x <= 2z + 1, x >= z + 1; x becomes x - 1.
                             TransformedColumnCase{"shifted", 1, 3, kInt, 2, 1, 1, 1, 1.0, 1.0},
                             // x in [-3, -1], x <= -z - 1, x >= 2z - 3; x becomes -x - 1.
                             TransformedColumnCase{"mirrored", -3, -1, kInt, -1, -1, 2, -3, -1.0, -1.0},
                             // x in [0, 4] continuous, x <= 2z + 1, x >= z; x becomes x / 2.
                             TransformedColumnCase{"scaled", 0, 4, kCont, 2, 1, 1, 0, 2.0, 0.0}),
                         [](const ::testing::TestParamInfo<TransformedColumnCase>& param) {
                             return std::string(param.param.name);
                         });

// An equation over integer columns has an integer point only where its
// side, scaled with its coefficients to coprime integers, is an integer.
TEST(IntegerEquationWithoutPoint, theSideMustBeAMultipleOfTheCoefficientsDivisor) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        std::vector<double> row;
        double side;
        std::vector<HgVarType> type;
        std::vector<double> lower;
        std::vector<double> upper;
        std::vector<int> found;
    };
    const std::vector<Case> cases = {
        {"halves whose sum is no half", {0.5, 0.5}, -6.4, {testing::kInt, testing::kInt}, {-inf, 0}, {inf, inf}, {0}},
        {"even coefficients, odd side", {2, 4}, 7, {testing::kInt, testing::kInt}, {-inf, -inf}, {inf, inf}, {0}},
        {"even coefficients, even side", {2, 4}, 8, {testing::kInt, testing::kInt}, {-inf, -inf}, {inf, inf}, {}},
        {"a fixed column moves to the side", {2, 3}, 8, {testing::kInt, testing::kCont}, {-inf, 1}, {inf, 1}, {0}},
        {"a continuous column takes any side",
         {2, 3},
         7,
         {testing::kInt, testing::kCont},
         {-inf, -inf},
         {inf, inf},
         {}},
        {"thirds of a unit", {1.0 / 3, 2.0 / 3}, 0.5, {testing::kInt, testing::kInt}, {-10, -10}, {10, 10}, {0}},
        // The side in the coefficients' scale is formed exactly: fl(1/3)
        // times 30000000003 is 1.7e-7 off 10000000001 in double.
        {"a big side that is a multiple of 3", {3}, 30000000003, {testing::kInt}, {0}, {4e11}, {}},
        {"a big side that is none", {3}, 30000000004, {testing::kInt}, {0}, {4e11}, {0}},
        {"thirds with a big side on the lattice",
         {1.0 / 3, 4.0 / 3},
         30000000001.0 / 3,
         {testing::kInt, testing::kInt},
         {0, 0},
         {30, 4e11},
         {}},
        {"thirds with a big side off it",
         {1.0 / 3, 4.0 / 3},
         30000000001.5 / 3,
         {testing::kInt, testing::kInt},
         {0, 0},
         {30, 4e11},
         {0}},
        {"sevens with a big side", {7, 14}, 7e10 + 7, {testing::kInt, testing::kInt}, {0, 0}, {30, 4e11}, {}},
        {"sevens with a half off", {7, 14}, 7e10 + 3.5, {testing::kInt, testing::kInt}, {0, 0}, {30, 4e11}, {0}},
        // fl(0.3) is not 3 fl(0.1): on free columns the activities may come
        // anywhere near the side, and the test concludes nothing; bounded,
        // the spread is too small to matter.
        {"tenths off the lattice on free columns",
         {0.1, 0.3},
         0.05,
         {testing::kInt, testing::kInt},
         {-inf, -inf},
         {inf, inf},
         {}},
        {"tenths off the lattice on bounded columns",
         {0.1, 0.3},
         0.05,
         {testing::kInt, testing::kInt},
         {-10, -10},
         {10, 10},
         {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TinyMip m;
        m.cost.assign(c.row.size(), 0.0);
        m.lower = c.lower;
        m.upper = c.upper;
        m.type = c.type;
        m.rows = {c.row};
        m.rowLower = {c.side};
        m.rowUpper = {c.side};
        const HgLp lp = testing::tinyMip(m);
        EXPECT_EQ(presolve::integerEquationWithoutPoint(lp, 1e-6), c.found);
    }
}

// Equations whose combination cancels their continuous columns leave an
// equation over the integer columns, held to the same test; the rows named
// are the ones combined. Free columns unless a case fixes one.
TEST(IntegerEquationWithoutPoint, combinationsThatCancelTheContinuousColumns) {
    struct Case {
        const char* name;
        std::vector<HgVarType> type;
        std::vector<std::vector<double>> rows;
        std::vector<double> sides;
        std::vector<int> found;
        std::vector<double> fixed = {};  // per column: a value it is fixed at (NaN: free)
    };
    const HgVarType i = kInt;
    const HgVarType c = kCont;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The pair of a case file: v1 and v4 (continuous) cancel in the sum, which
    // leaves -2 v2 - 2 v5 + 2 v6 = 6.9 - 10.3 over integers.
    const std::vector<HgVarType> pairType = {c, i, c, i, i};
    const std::vector<std::vector<double>> pair = {{1, -2, 1, -1, 2}, {-1, 0, -1, -1, 0}};
    const std::vector<Case> cases = {
        {"the sum leaves v2 + v5 - v6 = 1.7", pairType, pair, {6.9, -10.3}, {0, 1}},
        {"the sum leaves v2 + v5 - v6 = 2", pairType, pair, {6.3, -10.3}, {}},
        {"a continuous column in one row only is left over",
         {c, i, c, i, i, c},
         {{1, -2, 1, -1, 2, 0}, {-1, 0, -1, -1, 0, 1}},
         {6.9, -10.3},
         {}},
        {"a fixed column's term goes to the side",
         {c, i, c, i, i, c},
         {{1, -2, 1, -1, 2, 0}, {-1, 0, -1, -1, 0, 1}},
         {6.9, -10.3},
         {0, 1},
         {nan, nan, nan, nan, nan, 0.25}},
        {"a fixed column's term makes the side an integer's",
         {c, i, c, i, i, c},
         {{1, -2, 1, -1, 2, 0}, {-1, 0, -1, -1, 0, 1}},
         {6.9, -10.3},
         {},
         {nan, nan, nan, nan, nan, 0.6}},
        // 3 (2x + y1) - 2 (3x + y2) = 3 y1 - 2 y2.
        {"multiples that cancel: 3 y1 - 2 y2 = 1.5", {c, i, i}, {{2, 1, 0}, {3, 0, 1}}, {0.5, 0}, {0, 1}},
        {"multiples that cancel: 3 y1 - 2 y2 = 3", {c, i, i}, {{2, 1, 0}, {3, 0, 1}}, {1, 0}, {}},
        {"halves of a continuous column", {c, i, i}, {{0.5, 1, 0}, {1.5, 0, 1}}, {0.25, 0.5}, {0, 1}},
        // x1 + y1 = 0.25, x1 - x2 + y2 = 0, x2 + y3 = 0.5: y1 - y2 - y3 = -0.25.
        {"a chain through two continuous columns",
         {c, c, i, i, i},
         {{1, 0, 1, 0, 0}, {1, -1, 0, 1, 0}, {0, 1, 0, 0, 1}},
         {0.25, 0, 0.5},
         {0, 1, 2}},
        {"a chain whose end meets an integer",
         {c, c, i, i, i},
         {{1, 0, 1, 0, 0}, {1, -1, 0, 1, 0}, {0, 1, 0, 0, 1}},
         {0.25, 0, 0.25},
         {}},
        // Three equations in one continuous column: two combinations, and
        // only the second has no integer point.
        {"one of two combinations fails",
         {c, i, i, i},
         {{1, 1, 0, 0}, {1, 0, 1, 0}, {1, 0, 0, 2}},
         {0, 3, 0.5},
         {0, 2}},
        // Off an integer by 1e-6, within the two rows' tolerances together
        // (a single row so far off would fail).
        {"within the rows' summed tolerance", {c, i, i}, {{1, 1, 0}, {1, 0, -1}}, {1e-6, 0}, {}},
        {"beyond the rows' summed tolerance", {c, i, i}, {{1, 1, 0}, {1, 0, -1}}, {3e-6, 0}, {0, 1}},
        {"every column cancels (the LP's to find)", {c, i}, {{1, 1}, {1, 1}}, {0.5, 0.7}, {}},
        // A continuous coefficient only near a common scale with the others
        // could move the combination by any amount: no conclusion.
        {"a coefficient only near a common scale", {c, i, i}, {{1 + 1e-10, 1, 0}, {1, 0, 1}}, {0.5, 0}, {}},
        {"a semi-continuous column counts as continuous",
         {HgVarType::kSemiContinuous, i, i},
         {{1, 1, 0}, {1, 0, 1}},
         {0.5, 0},
         {0, 1}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const std::size_t numCol = k.type.size();
        testing::TinyMip m;
        m.cost.assign(numCol, 0.0);
        m.lower.assign(numCol, -kInf);
        m.upper.assign(numCol, kInf);
        for (std::size_t j = 0; j < k.fixed.size(); ++j)
            if (!std::isnan(k.fixed[j])) m.lower[j] = m.upper[j] = k.fixed[j];
        m.type = k.type;
        m.rows = k.rows;
        m.rowLower = k.sides;
        m.rowUpper = k.sides;
        const HgLp lp = testing::tinyMip(m);
        EXPECT_EQ(presolve::integerEquationWithoutPoint(lp, 1e-6), k.found);
    }
}

// Equations built through a known point (integer columns at integers,
// continuous ones at eighths) never count as without an integer point,
// whatever combinations the elimination takes.
TEST(IntegerEquationWithoutPoint, equationsThroughAPointAreNeverRefuted) {
    std::mt19937 random(93);
    std::uniform_int_distribution<int> coefficient(-6, 6);
    std::uniform_int_distribution<int> value(-20, 20);
    std::uniform_int_distribution<int> numCols(2, 7);
    for (int model = 0; model < 300; ++model) {
        const auto numCol = static_cast<std::size_t>(numCols(random));
        const std::size_t numRow = 1 + static_cast<std::size_t>(numCols(random)) % 5;
        testing::TinyMip m;
        m.cost.assign(numCol, 0.0);
        m.lower.assign(numCol, -kInf);
        m.upper.assign(numCol, kInf);
        std::vector<double> point(numCol);
        for (std::size_t j = 0; j < numCol; ++j) {
            m.type.push_back(random() % 2 == 0 ? kInt : kCont);
            point[j] = m.type[j] == kInt ? value(random) : value(random) / 8.0;
        }
        for (std::size_t r = 0; r < numRow; ++r) {
            std::vector<double> row(numCol);
            double side = 0;
            // Halves and quarters too, so that the rows need scaling.
            const double unit = r % 3 == 0 ? 1.0 : (r % 3 == 1 ? 0.5 : 0.25);
            for (std::size_t j = 0; j < numCol; ++j) {
                row[j] = unit * coefficient(random);
                side += row[j] * point[j];
            }
            m.rows.push_back(row);
            m.rowLower.push_back(side);
            m.rowUpper.push_back(side);
        }
        SCOPED_TRACE("model " + std::to_string(model));
        EXPECT_EQ(presolve::integerEquationWithoutPoint(testing::tinyMip(m), 1e-6), std::vector<int>{});
    }
}

}  // namespace
}  // namespace linh
