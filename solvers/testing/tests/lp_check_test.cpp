// The LP/MIP test support on small hand-made models: the solution check
// flags each kind of violation, the same way whichever record the model
// comes from; the listings hold exactly the feasible points; the cut check
// fails on a cut that removes a feasible point or keeps the LP point.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "solvers/testing/linh_lp.h"
#include "solvers/testing/lp_builder.h"
#include "solvers/testing/lp_check.h"
#include "solvers/testing/mip_points.h"

namespace {

using zb::testing::check_solution;
using zb::testing::column_model;
using zb::testing::solution_check;
using zb::testing::violation_measure;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// min x + 2 y + 3 s.t. x + y >= 2, x + y <= 4, x in [1, 3] integer,
// y in [0, 2], in each record a model may come in.
std::vector<column_model> fixtureModels() {
    auto storage = zb::testing::make_lp_storage({{"x", 1, 3, true, 1}, {"y", 0, 2, false, 2}},
                                                {{{1, 1}, 2, inf}, {{1, 1}, -inf, 4}});
    storage->set_objective_offset(3);
    linh::testing::TinyMip mip;
    mip.cost = {1, 2};
    mip.lower = {1, 0};
    mip.upper = {3, 2};
    mip.type = {linh::HgVarType::kInteger, linh::HgVarType::kContinuous};
    mip.rows = {{1, 1}, {1, 1}};
    mip.rowLower = {2, -inf};
    mip.rowUpper = {inf, 4};
    mip.offset = 3;
    linh::HgLp colwise = linh::testing::tinyMip(mip);
    linh::HgLp rowwise = colwise;
    rowwise.a_matrix_.ensureRowwise();
    return {zb::testing::model_of(*storage), linh::testing::columnModel(colwise), linh::testing::columnModel(rowwise)};
}

TEST(lp_solution_check, flags_each_kind_of_violation_in_every_model_record) {
    const struct {
        const char* name;
        std::vector<double> x;
        violation_measure measure;
        double bound, integrality, row;
    } cases[] = {
        {"feasible", {1, 1}, violation_measure::absolute, 0, 0, 0},
        {"below a lower bound", {0, 2}, violation_measure::absolute, 1, 0, 0},
        {"above an upper bound", {1, 2.5}, violation_measure::absolute, 0.5, 0, 0},
        {"integer column between integers", {1.5, 1}, violation_measure::absolute, 0, 0.5, 0},
        {"below a row's lower side", {1, 0.25}, violation_measure::absolute, 0, 0, 0.75},
        {"above a row's upper side", {3, 1.5}, violation_measure::absolute, 0, 0, 0.5},
        {"a value that is not a number", {1, nan}, violation_measure::absolute, inf, 0, inf},
        {"bound excess relative to the bound", {1, 2.5}, violation_measure::relative_to_limit, 0.25, 0, 0},
        {"row excess relative to the side", {3, 1.5}, violation_measure::relative_to_limit, 0, 0, 0.125},
        {"excess over a limit of magnitude 1 as it is", {0, 2}, violation_measure::relative_to_limit, 1, 0, 0},
    };
    const std::vector<column_model> models = fixtureModels();
    for (const auto& c : cases) {
        for (std::size_t m = 0; m < models.size(); ++m) {
            SCOPED_TRACE(std::string(c.name) + ", model record " + std::to_string(m));
            const solution_check check = check_solution(models[m], c.x, c.measure);
            EXPECT_EQ(check.bound, c.bound);
            EXPECT_EQ(check.integrality, c.integrality);
            EXPECT_EQ(check.row, c.row);
            EXPECT_EQ(check.worst(), std::max({c.bound, c.integrality, c.row}));
            if (!std::isnan(c.x[1])) {
                EXPECT_EQ(check.objective, c.x[0] + 2 * c.x[1] + 3);
            }
        }
    }
}

TEST(lp_solution_check, refuses_a_point_of_another_length) {
    const column_model model = fixtureModels()[0];
    EXPECT_THROW(check_solution(model, {1}), std::invalid_argument);
    EXPECT_THROW(check_solution(model, {1, 1, 1}), std::invalid_argument);
}

// Semi-continuous columns: 0 or within the bounds; a semi-integer column
// at integers as well.
TEST(lp_solution_check, a_semi_continuous_column_may_be_zero_outside_its_bounds) {
    linh::HgLp lp = linh::testing::tinyMip(
        {{0, 0}, {2, 2}, {4, 4}, {linh::HgVarType::kSemiContinuous, linh::HgVarType::kSemiInteger}, {}, {}, {}});
    const column_model model = linh::testing::columnModel(lp);
    const struct {
        std::vector<double> x;
        double bound, integrality;
    } cases[] = {{{0, 0}, 0, 0}, {{2.5, 3}, 0, 0}, {{1, 0}, 1, 0}, {{0, 2.5}, 0, 0.5}, {{-1, 0}, 3, 0}};
    for (const auto& c : cases) {
        const solution_check check = check_solution(model, c.x);
        EXPECT_EQ(check.bound, c.bound) << c.x[0] << ", " << c.x[1];
        EXPECT_EQ(check.integrality, c.integrality) << c.x[0] << ", " << c.x[1];
    }
    // Each column at 0 or at an integer of [2, 4].
    std::vector<std::vector<double>> expected;
    for (const double x : {0, 2, 3, 4})
        for (const double y : {0, 2, 3, 4}) expected.push_back({x, y});
    EXPECT_EQ(zb::testing::integer_points(model), expected);
}

// x in [0, 2] integer, y in [0, 1] continuous, x + y <= 2.
column_model listingModel() {
    return linh::testing::columnModel(linh::testing::tinyMip(
        {{0, 0}, {0, 0}, {2, 1}, {linh::HgVarType::kInteger, linh::HgVarType::kContinuous}, {{1, 1}}, {-inf}, {2}}));
}

TEST(mip_points, listings_hold_exactly_the_feasible_points_in_order) {
    using points = std::vector<std::vector<double>>;
    EXPECT_EQ(zb::testing::integer_points(listingModel()), (points{{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}}));
    EXPECT_EQ(zb::testing::grid_points(listingModel(), 0.5),
              (points{{0, 0}, {0, 0.5}, {0, 1}, {1, 0}, {1, 0.5}, {1, 1}, {2, 0}}));
    // A fractional lower bound: integer columns start at the next integer,
    // grid columns at the bound.
    column_model shifted = listingModel();
    shifted.lower = {0.5, 0.25};
    EXPECT_EQ(zb::testing::grid_points(shifted, 0.5), (points{{1, 0.25}, {1, 0.75}}));
    // No row holds: nothing to list.
    column_model infeasible = listingModel();
    infeasible.row_lower = {5};
    infeasible.row_upper = {inf};
    EXPECT_TRUE(zb::testing::integer_points(infeasible).empty());
}

TEST(mip_points, models_whose_points_cannot_be_listed_are_refused) {
    column_model unbounded = listingModel();
    unbounded.upper[1] = inf;
    EXPECT_THROW(zb::testing::integer_points(unbounded), std::invalid_argument);
    column_model free_below = listingModel();
    free_below.lower[0] = -inf;
    EXPECT_THROW(zb::testing::grid_points(free_below, 0.5), std::invalid_argument);
    EXPECT_THROW(zb::testing::grid_points(listingModel(), 0.0), std::invalid_argument);
    EXPECT_THROW(zb::testing::grid_points(listingModel(), nan), std::invalid_argument);
    // Ten columns of ten values: 1e10 points, refused before any is listed.
    column_model wide;
    for (int j = 0; j < 10; ++j) {
        wide.cost.push_back(0);
        wide.lower.push_back(0);
        wide.upper.push_back(9);
        wide.integer.push_back(true);
        wide.semi.push_back(false);
    }
    EXPECT_THROW(zb::testing::integer_points(wide), std::invalid_argument);
}

TEST(mip_points, the_cut_check_finds_a_cut_that_removes_a_point_or_keeps_the_lp_point) {
    const std::vector<std::vector<double>> points = zb::testing::integer_points(listingModel());
    // x <= 2 holds at every point and cuts off (2.5, 0); x + 2 y <= 2.5
    // cuts off the point (1, 1); y <= 1 keeps (2.5, 0).
    const zb::testing::sparse_cut valid{0, {0}, {1}, 2};
    const zb::testing::sparse_cut removes{1, {0, 1}, {1, 2}, 2.5};
    const zb::testing::sparse_cut weak{2, {1}, {1}, 1};
    const std::vector<double> lp_point = {2.5, 0};
    EXPECT_TRUE(zb::testing::cut_faults({valid}, points, &lp_point, "cover").empty());
    using faults = std::vector<std::string>;
    EXPECT_EQ(zb::testing::cut_faults({valid, removes}, points, nullptr, "cover"),
              (faults{"cover cut 1 removes the point (1.000000, 1.000000): activity 3.000000 is greater than the "
                      "right-hand side 2.500000"}));
    EXPECT_EQ(zb::testing::cut_faults({weak}, points, &lp_point, "cover"),
              (faults{"cover cut 2 keeps the LP point (2.500000, 0.000000): activity 0.000000 is not greater than "
                      "the right-hand side 1.000000"}));
    // A cut that is not a number at a point is a fault, never a pass.
    const zb::testing::sparse_cut undefined{3, {0}, {nan}, 2};
    EXPECT_EQ(zb::testing::cut_faults({undefined}, {{1, 0}}, nullptr, "cover").size(), 1u);
}

}  // namespace
