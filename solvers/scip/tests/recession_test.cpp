// The check of an "unbounded" answer for a quadratic objective: the LP of
// the directions of recession built from a model, and the confirmation of a
// direction against the model's own data.

#include "solvers/scip/scip_recession.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "formats/lp_parser_system.h"
#include "model/lp_model.h"
#include "model/lp_storage.h"
#include "solvers/scip/tests/scip_test_support.h"

namespace {

using scipa::testing::inf;
using scipa::testing::scip_env;

std::shared_ptr<zb::lp::lp_model> read_model(scip_env& env, const std::string& text) {
    zb::kova::lp_parser_system readers;
    EXPECT_TRUE(readers.init());
    auto storage = readers.load_file_data(env.file("model.lp", text.c_str()));
    auto model = std::make_shared<zb::lp::lp_model>();
    EXPECT_TRUE(storage && model->init_from_storage(storage, true));
    return model;
}

zb::lp::lp_model::vec_type direction(const std::vector<double>& d) {
    zb::lp::lp_model::vec_type v(d.size());
    for (std::size_t j = 0; j < d.size(); ++j) v.set(j, d[j]);
    return v;
}

// Directions of min -x + (y - z)^2 + w^2 and its kin: along (1, t, t, 0) the
// square stays 0 and -x falls. The reasons name what breaks.
TEST(scip_recession, a_direction_is_confirmed_only_where_it_holds_on_the_model) {
    const std::string square = " + [ 2 y ^ 2 - 4 y * z + 2 z ^ 2 + 2 w ^ 2 ] / 2";
    const std::string free_columns = "Bounds\n x free\n y free\n z free\n w free\nEnd\n";
    const struct {
        const char* name;
        std::string text;
        std::vector<double> d;
        bool confirmed;
        const char* reason;
    } cases[] = {
        {"falls with the square constant",
         "Minimize\n obj: -x" + square + "\n" + free_columns,
         {1, 0.5, 0.5, 0},
         true,
         ""},
        {"the square grows along it",
         "Minimize\n obj: -x" + square + "\n" + free_columns,
         {1, 0.5, 0.25, 0},
         false,
         "(Sd)_1 = "},
        {"a square of its own grows along it",
         "Minimize\n obj: -x" + square + "\n" + free_columns,
         {1, 0, 0, 1e-3},
         false,
         "(Sd)_3 = "},
        // Columns w, y, z, x here.
        {"flat: no linear cost along it",
         "Minimize\n obj: -w" + square + "\n" + free_columns,
         {0, 1, 1, 1},
         false,
         "the objective does not fall along the ray (slope 0)"},
        {"rising",
         "Minimize\n obj: x" + square + "\n" + free_columns,
         {1, 0, 0, 0},
         false,
         "the objective does not fall along the ray (slope 1)"},
        // Maximising -(...) is minimising (...): x rises without end.
        {"maximised",
         "Maximize\n obj: x - [ 2 y ^ 2 - 4 y * z + 2 z ^ 2 + 2 w ^ 2 ] / 2\n" + free_columns,
         {1, 0, 0, 0},
         true,
         ""},
        // A row whose finite side blocks the direction, and one whose
        // infinite side lets it pass.
        {"a row's lower side blocks it",
         "Minimize\n obj: -x" + square + "\nSubject To\n r: y - x >= -5\n" + free_columns,
         {1, 0, 0, 0},
         false,
         "row <r> (0) moves by -1 along the ray towards its finite side"},
        {"a row's upper side lets it pass",
         "Minimize\n obj: -x" + square + "\nSubject To\n r: y - x <= 5\n" + free_columns,
         {1, 0, 0, 0},
         true,
         ""},
        // A finite bound: the entry is moved onto the cone (0), and then
        // nothing falls.
        {"a finite upper bound",
         "Minimize\n obj: -x" + square + "\nBounds\n x <= 3\n y free\n z free\n w free\nEnd\n",
         {1, 0, 0, 0},
         false,
         "the objective does not fall along the ray (slope 0)"},
        {"a short direction",
         "Minimize\n obj: -x" + square + "\n" + free_columns,
         {1, 0, 0},
         false,
         "the direction has no entry for every column"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scip_env env;
        const auto model = read_model(env, c.text);
        const scipa::recession_check check = scipa::check_recession_direction(*model, direction(c.d));
        EXPECT_EQ(check.confirmed, c.confirmed);
        EXPECT_NE(check.text.find(c.reason), std::string::npos) << check.text;
    }
}

// The direction LP of min -x + v + 3 (y - z)^2 s.t. r: x + v >= 1,
// s: x <= 4 z, t: y + z = 5, x, y, z free, v >= 0: the curvature rows of S scaled by their
// largest entry, the cone rows with their finite sides at 0, the columns in
// [-1, 1] cut to the cone's side, the costs (negated when maximising).
TEST(scip_recession, the_direction_lp_holds_the_cone_and_the_curvature) {
    scip_env env;
    const auto model = read_model(env,
                                  "Minimize\n obj: -x + v + [ 6 y ^ 2 - 12 y * z + 6 z ^ 2 ] / 2\nSubject To\n"
                                  " r: x + v >= 1\n s: x - 4 z <= 0\n t: y + z = 5\n"
                                  "Bounds\n x free\n y free\n z free\nEnd\n");
    const std::shared_ptr<zb::lp::lp_storage> lp = scipa::recession_direction_storage(*model);
    ASSERT_TRUE(lp);
    ASSERT_EQ(lp->get_col_count(), 4u);
    // Columns in the model's order x, v, y, z.
    const std::vector<std::string> names = {
        model->get_storage()->get_var_name(0), model->get_storage()->get_var_name(1),
        model->get_storage()->get_var_name(2), model->get_storage()->get_var_name(3)};
    ASSERT_EQ(names, (std::vector<std::string>{"x", "v", "y", "z"}));
    EXPECT_EQ(lp->get_lower_var_bound(0), -1.0);
    EXPECT_EQ(lp->get_upper_var_bound(0), 1.0);
    EXPECT_EQ(lp->get_lower_var_bound(1), 0.0);
    EXPECT_EQ(lp->get_upper_var_bound(1), 1.0);
    EXPECT_EQ(lp->get_objective_coef(0), -1.0);
    EXPECT_EQ(lp->get_objective_coef(1), 1.0);
    EXPECT_EQ(lp->get_objective_coef(2), 0.0);
    // Two curvature rows (y, z), then the three cone rows.
    ASSERT_EQ(lp->get_row_count(), 5u);
    const struct { double left, right; } sides[] = {{0, 0}, {0, 0}, {0, inf}, {-inf, 0}, {0, 0}};
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lp->get_row_left_border(i), sides[i].left);
        EXPECT_EQ(lp->get_row_right_border(i), sides[i].right);
    }
    // Row y of S is (3, -3) scaled by 3.
    std::vector<double> curvature_y(4, 0.0);
    for (const auto& cell : lp->get_cells())
        if (cell.row == 0) curvature_y[cell.col] += cell.value;
    EXPECT_EQ(curvature_y, (std::vector<double>{0, 0, 1, -1}));
    EXPECT_EQ(lp->get_objective_quad_count(), 0u);
    EXPECT_FALSE(lp->get_maximization());

    // A model without a quadratic objective has no such LP.
    const auto linear = read_model(env, "Minimize\n obj: x\nSubject To\n r: x >= 1\nEnd\n");
    EXPECT_FALSE(scipa::recession_direction_storage(*linear));
}

// Where q is not convex, a column or a pair of columns that q couples, moved
// within the cone, along which q falls: the model is unbounded whatever its
// linear part. Bounds and rows that stop every such move leave it bounded.
TEST(scip_recession, a_direction_of_negative_curvature_is_sought_among_columns_and_pairs) {
    const struct {
        const char* name;
        const char* text;
        const char* found;  // null: none
    } cases[] = {
        {"-x^2, x free", "Minimize\n obj: y + [ -2 x ^ 2 ] / 2\nBounds\n x free\nEnd\n", "column <x> alone"},
        {"-x^2, x >= 0", "Minimize\n obj: y + [ -2 x ^ 2 ] / 2\nEnd\n", "column <x> alone"},
        {"-x^2, x in [0, 3]", "Minimize\n obj: y + [ -2 x ^ 2 ] / 2\nBounds\n x <= 3\nEnd\n", nullptr},
        {"-x^2 under rows that stop x both ways",
         "Minimize\n obj: y + [ -2 x ^ 2 ] / 2\nSubject To\n a: x + y <= 4\n b: x - z >= -4\n"
         "Bounds\n x free\nEnd\n",
         nullptr},
        {"-x^2 under a row that lets x fall",
         "Minimize\n obj: y + [ -2 x ^ 2 ] / 2\nSubject To\n a: x + y <= 4\nBounds\n x free\nEnd\n",
         "column <x> alone"},
        {"x y, both free", "Minimize\n obj: [ 2 x * y ] / 2\nBounds\n x free\n y free\nEnd\n", "columns <x> and <y>"},
        {"x y, both >= 0", "Minimize\n obj: [ 2 x * y ] / 2\nEnd\n", nullptr},
        {"maximised x^2", "Maximize\n obj: [ 2 x ^ 2 ] / 2\nSubject To\n r: x <= 4\nBounds\n x free\nEnd\n",
         "column <x> alone"},
        {"maximised -x^2", "Maximize\n obj: [ -2 x ^ 2 ] / 2\nBounds\n x free\nEnd\n", nullptr},
        {"convex", "Minimize\n obj: [ 2 x ^ 2 + 2 x * y + 2 y ^ 2 ] / 2\nBounds\n x free\n y free\nEnd\n", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scip_env env;
        const auto model = read_model(env, c.text);
        const scipa::recession_check check = scipa::negative_curvature_direction(*model);
        EXPECT_EQ(check.confirmed, c.found != nullptr);
        if (c.found != nullptr) {
            EXPECT_EQ(check.text, c.found);
        }
    }
}

}  // namespace
