// Models both ways between the system's LP types and the library's problem:
// variable kinds, infinite bounds, names, tiny costs, rows of other kinds,
// and the failures that must leave nothing half-passed.

#include "solvers/scip/sc_zb_converter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "formats/lp_parser_system.h"
#include "model/answer_verdict.h"
#include "model/lp_model.h"
#include "model/lp_solution.h"
#include "model/lp_storage.h"
#include "solvers/scip/sc_quadratic_matrix.h"
#include "solvers/scip/scip_wrapper.h"
#include "solvers/scip/tests/scip_test_support.h"

namespace {

using scipa::scip_var_type;
using scipa::scip_wrapper;
using scipa::testing::inf;
using scipa::testing::scip_env;
using zb::lp::var_type;

// A storage of four columns (one per kind the table names) and one row.
std::shared_ptr<zb::lp::lp_model> kinds_model() {
    auto storage = std::make_shared<zb::lp::lp_storage>();
    storage->set_model_name("kinds");
    const auto row = storage->add_row_info(zb::lp::ineq_type::less_equal, "cap");
    storage->set_row_borders(row, -inf, 3.0);
    const var_type kinds[] = {var_type::binary, var_type::integer, var_type::semi, var_type::floating};
    const char* names[] = {"b", "i", "s", "f"};
    for (std::size_t j = 0; j < 4; ++j) {
        storage->add_var(names[j]);
        storage->set_spec_var_type(j, kinds[j]);
        // An integer column on [0, 1] would be validated into a binary one.
        storage->set_var_bound_info(j, 0.0, j == 3 ? inf : (j == 1 ? 2.0 : 1.0));
        storage->add_objective_item(j, 1.0 + static_cast<double>(j));
        storage->add_cell(0, j, 1.0);
    }
    storage->set_objective_quad_item(0, 0, 2.0);
    storage->validate_data();
    auto model = std::make_shared<zb::lp::lp_model>();
    EXPECT_TRUE(model->init_from_storage(storage, true));
    return model;
}

TEST(sc_zb_converter, model_to_library_passes_kinds_infinite_bounds_and_the_objective) {
    SCIP_LIBRARY_OR_SKIP();
    scip_env env;
    scip_wrapper wrapper;
    ASSERT_TRUE(wrapper.init(env.loader));
    ASSERT_TRUE(wrapper.load_model(*kinds_model()));
    const scipa::scip_function_owner& f = *wrapper.functions();
    const scip_var_type expected[] = {scip_var_type::binary, scip_var_type::integer, scip_var_type::continuous,
                                      scip_var_type::continuous};
    ASSERT_EQ(wrapper.get_vars().size(), 4u);
    for (std::size_t j = 0; j < 4; ++j) {
        SCOPED_TRACE(j);
        EXPECT_EQ(scipa::SCIPvarGetType1(f, wrapper.get_vars()[j]), static_cast<int>(expected[j]));
        EXPECT_EQ(scipa::SCIPvarGetObj1(f, wrapper.get_vars()[j]), 1.0 + static_cast<double>(j));
    }
    EXPECT_GE(scipa::SCIPvarGetUbOriginal1(f, wrapper.get_vars()[3]), scipa::get_infinity_value(f, wrapper.instance()));
    // The quadratic term 2 b^2 travels in a variable of its own, beside the
    // columns: the library holds five, a solution shows four.
    ASSERT_EQ(wrapper.get_objective_vars().size(), 1u);
    EXPECT_EQ(wrapper.functions()->SCIPgetNOrigVars(wrapper.instance()), 5);
    // Minimising b + 2i + 3s + 4f + 2b^2: zero.
    EXPECT_EQ(wrapper.solve(), zb::result_status::optimum);
    EXPECT_NEAR(wrapper.get_primal_bound(), 0.0, 1e-6);
    zb::lp::lp_solution solution;
    ASSERT_TRUE(wrapper.get_solution(solution));
    EXPECT_EQ(solution.get_x_size(), 4u);
}

// One cell q x_r x_c of a quadratic objective (r >= c).
struct quad_cell {
    std::size_t row;
    std::size_t col;
    double value;
};

// Columns on [-10, 10] with the costs and quadratic cells given, and one
// loose row over all of them.
std::shared_ptr<zb::lp::lp_model> quadratic_model(const std::vector<double>& costs, const std::vector<quad_cell>& cells,
                                                  bool maximise) {
    auto storage = std::make_shared<zb::lp::lp_storage>();
    storage->set_model_name("quadratic");
    storage->set_maximization(maximise);
    const auto row = storage->add_row_info(zb::lp::ineq_type::less_equal, "loose");
    storage->set_row_borders(row, -inf, 1e4);
    for (std::size_t j = 0; j < costs.size(); ++j) {
        storage->add_var(("x" + std::to_string(j)).c_str());
        storage->set_var_bound_info(j, -10.0, 10.0);
        storage->add_objective_item(j, costs[j]);
        storage->add_cell(0, j, 1.0);
    }
    for (const quad_cell& cell : cells) EXPECT_TRUE(storage->set_objective_quad_item(cell.row, cell.col, cell.value));
    storage->validate_data();
    auto model = std::make_shared<zb::lp::lp_model>();
    EXPECT_TRUE(model->init_from_storage(storage, true));
    return model;
}

// The quadratic objective reaches the library in rows over parts of its
// matrix that share no column, each of a bounded number of columns (here 2).
// A block larger than four parts (here 8 columns) goes as a sum of squares
// of linear forms y = L'x where its matrix has a factor of few entries (each
// square a block of one column, each form a column and a row of its own),
// else it stays whole. Each case names the squares and rows it must take
// and the optimum the split form must keep, which the model's own point
// must meet too.
TEST(sc_zb_converter, a_quadratic_objective_travels_in_rows_of_bounded_parts_and_keeps_its_optimum) {
    SCIP_LIBRARY_OR_SKIP();
    struct quadratic_case {
        const char* name;
        std::vector<double> costs;
        std::vector<quad_cell> cells;
        bool maximise;
        std::size_t squares;
        std::size_t parts;
        double optimum;
        // The linear forms of the squares: "sparse" in the block's order,
        // "dense" by diagonal pivoting.
        const char* forms = "";
    };
    // x'Sx - 2a'Sx for the second difference S of 10 columns (diagonal 2,
    // next to it -1) and a = (1, ..., 10): Sa = (0, ..., 0, 11), the optimum
    // -a'Sa = -110 at a. Its factor is as sparse: ten squares, in five parts.
    std::vector<quad_cell> banded;
    for (std::size_t j = 0; j < 10; ++j) {
        banded.push_back({j, j, 2.0});
        if (j + 1 < 10) banded.push_back({j + 1, j, -2.0});
    }
    std::vector<quad_cell> negated = banded;
    for (quad_cell& cell : negated) cell.value = -cell.value;
    std::vector<double> banded_costs(10, 0.0);
    banded_costs[9] = -22.0;
    std::vector<double> negated_costs(10, 0.0);
    negated_costs[9] = 22.0;
    // (x0 + ... + x8)^2 - 6(x0 + ... + x8): one square, -9 where the sum is 3.
    std::vector<quad_cell> rank_one;
    for (std::size_t i = 0; i < 9; ++i)
        for (std::size_t j = 0; j <= i; ++j) rank_one.push_back({i, j, i == j ? 1.0 : 2.0});
    // (u'x)^2 + (v'x)^2 - 2u'x - 4v'x for u = 1 and v = (0, 1, ..., 9): -5
    // where u'x = 1 and v'x = 2. A block this dense is factored by diagonal
    // pivoting: two squares.
    std::vector<double> rank_two_costs;
    std::vector<quad_cell> rank_two;
    for (std::size_t i = 0; i < 10; ++i) {
        rank_two_costs.push_back(-2.0 - 4.0 * static_cast<double>(i));
        for (std::size_t j = 0; j <= i; ++j)
            rank_two.push_back({i, j, (i == j ? 1.0 : 2.0) * (1.0 + static_cast<double>(i * j))});
    }
    // 2 x1 (x0 + x2 + ... + x8) is not convex: it stays one row, whose global
    // minimum on the box is -1600 at x1 = 10 and the others at -10.
    std::vector<quad_cell> star = {{1, 0, 2.0}};
    for (std::size_t i = 2; i < 9; ++i) star.push_back({i, 1, 2.0});
    const quadratic_case cases[] = {
        // sum (x_j^2 - 2a_j x_j) at x = a = (1, 2, 3); x3 has no square:
        // parts {x0, x1} and {x2}.
        {"squares", {-2.0, -4.0, -6.0, 1.0}, {{0, 0, 1.0}, {1, 1, 1.0}, {2, 2, 1.0}}, false, 0, 2, -14.0 - 10.0},
        // x0^2 + x1^2 + x0 x1 - 3x0 - 3x1 at (1, 1): -3; 2x2^2 - 4x2 at 1: -2.
        {"two blocks", {-3.0, -3.0, -4.0}, {{0, 0, 1.0}, {1, 1, 1.0}, {1, 0, 1.0}, {2, 2, 2.0}}, false, 0, 2, -5.0},
        // A chain over four columns whose links arrive out of order stays
        // one block: sum x_j^2 + (x0x3 + x1x2 + x2x3)/2, minimised at
        // (1, 1, 1, 1).
        {"chain",
         {-2.5, -2.5, -3.0, -3.0},
         {{3, 0, 0.5}, {2, 1, 0.5}, {0, 0, 1.0}, {1, 1, 1.0}, {2, 2, 1.0}, {3, 3, 1.0}, {3, 2, 0.5}},
         false,
         0,
         1,
         -5.5},
        // Concave, maximised: -x0^2 + 2x0 at 1, -x1^2 + 4x1 at 2, -x2^2 at 0.
        {"maximised", {2.0, 4.0, 0.0}, {{0, 0, -1.0}, {1, 1, -1.0}, {2, 2, -1.0}}, true, 0, 2, 5.0},
        {"banded", banded_costs, banded, false, 10, 5, -110.0, "sparse"},
        {"banded, maximised", negated_costs, negated, true, 10, 5, 110.0, "sparse"},
        {"rank one", std::vector<double>(9, -6.0), rank_one, false, 1, 1, -9.0, "dense"},
        {"rank two", rank_two_costs, rank_two, false, 2, 1, -5.0, "dense"},
        {"not convex", std::vector<double>(9, 0.0), star, false, 0, 1, -1600.0},
    };
    for (const quadratic_case& c : cases) {
        SCOPED_TRACE(c.name);
        scip_env env;
        scip_wrapper wrapper;
        ASSERT_TRUE(wrapper.init(env.loader));
        wrapper.set_quadratic_part_columns(2);
        const auto model = quadratic_model(c.costs, c.cells, c.maximise);
        ASSERT_TRUE(wrapper.load_model(*model));
        EXPECT_EQ(wrapper.get_objective_vars().size(), c.parts);
        EXPECT_EQ(wrapper.functions()->SCIPgetNOrigVars(wrapper.instance()),
                  static_cast<int>(c.costs.size() + c.squares + c.parts));
        EXPECT_EQ(wrapper.functions()->SCIPgetNOrigConss(wrapper.instance()),
                  static_cast<int>(1 + c.squares + c.parts));
        EXPECT_EQ(env.logged_part("goes to SCIP as a sum of squares"), c.squares != 0);
        if (c.squares != 0) {
            EXPECT_TRUE(env.logged_part(std::to_string(c.squares) + " " + c.forms + " linear forms"));
        }
        EXPECT_EQ(wrapper.solve(), zb::result_status::optimum);
        EXPECT_NEAR(wrapper.get_primal_bound(), c.optimum, 1e-5);
        zb::lp::lp_solution solution;
        ASSERT_TRUE(wrapper.get_solution(solution));
        EXPECT_EQ(solution.get_x_size(), c.costs.size()) << "no column of the objective's parts or forms";
        EXPECT_NEAR(model->calc_objective_value(solution), c.optimum, 1e-5);
        EXPECT_NEAR(solution.get_objective_value(), model->calc_objective_value(solution),
                    1e-9 * (1.0 + std::fabs(c.optimum)))
            << "the objective given is the model's at the answer's point";
    }
    // At the default size: a model of up to that many columns keeps one
    // row, 300 squares take three.
    for (const auto& [columns, parts] : {std::pair<std::size_t, std::size_t>{scipa::c_quadratic_part_columns, 1},
                                         std::pair<std::size_t, std::size_t>{300, 3}}) {
        SCOPED_TRACE(columns);
        std::vector<quad_cell> squares;
        for (std::size_t j = 0; j < columns; ++j) squares.push_back({j, j, 1.0});
        scip_env env;
        scip_wrapper wrapper;
        ASSERT_TRUE(wrapper.init(env.loader));
        ASSERT_TRUE(wrapper.load_model(*quadratic_model(std::vector<double>(columns, -2.0), squares, false)));
        EXPECT_EQ(wrapper.get_objective_vars().size(), parts);
    }
}

// The cells of x'Sx for S = F F' + D over n columns, F of two factors and
// D on every other column, each cell written with six decimals (as a file
// of a covariance would hold it); `negative` takes 0.1 off S's first
// diagonal entry, `banded` gives S = exp(-|i - j|) instead, of full rank.
std::vector<quad_cell> factor_cells(std::size_t n, bool negative = false, bool banded = false) {
    std::vector<quad_cell> cells;
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j <= i; ++j) {
            const double fi[2] = {std::sin(1.0 + static_cast<double>(i)), 0.3 * std::cos(2.0 * static_cast<double>(i))};
            const double fj[2] = {std::sin(1.0 + static_cast<double>(j)), 0.3 * std::cos(2.0 * static_cast<double>(j))};
            double v = fi[0] * fj[0] + fi[1] * fj[1];
            if (banded) v = std::exp(-std::fabs(static_cast<double>(i) - static_cast<double>(j)));
            if (i == j && i % 2 == 0 && !banded) v += 0.05 + 0.01 * static_cast<double>(i);
            if (i == j && i == 0 && negative) v -= 0.1;
            const double written = std::round((i == j ? v : 2.0 * v) * 1e6) / 1e6;
            if (written != 0.0) cells.push_back({i, j, written});
        }
    }
    return cells;
}

// A dense matrix that is a diagonal plus a low rank only to the rounding of
// its written cells: its own factor has a pivot per column (and the exact
// form an eigenvalue below 0 to the library), its split two dense squares
// and one square per column of the diagonal; a matrix of full rank and one
// not semidefinite beyond the rounding have none.
TEST(sc_quadratic_matrix, a_diagonal_plus_a_low_rank_written_to_six_decimals_splits_into_few_squares) {
    constexpr std::size_t n = 40;
    struct split_case {
        const char* name;
        bool negative;
        bool banded;
        bool splits;
    };
    const split_case cases[] = {
        {"factors and a diagonal", false, false, true},
        {"not semidefinite", true, false, false},
        {"full rank", false, true, false},
    };
    for (const split_case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto model = quadratic_model(std::vector<double>(n, 0.0), factor_cells(n, c.negative, c.banded), false);
        std::vector<std::size_t> columns(n);
        for (std::size_t j = 0; j < n; ++j) columns[j] = j;
        const double written = scipa::written_rounding(*model, columns);
        EXPECT_DOUBLE_EQ(written, 5e-7);
        const scipa::block_matrix matrix = scipa::block_upper_matrix(*model, columns, 1.0);
        zb::math::pivoted_ldl_factor own;
        EXPECT_FALSE(zb::math::pivoted_ldl(matrix.n, matrix.start, matrix.index, matrix.value, matrix.diagonal,
                                           zb::math::c_ldl_semidefinite_share, 16, own)
                         .factored());
        scipa::low_rank_split split;
        ASSERT_EQ(scipa::split_low_rank(matrix, 4.0 * written, 16, std::vector<double>(n, 10.0), split), c.splits);
        if (!c.splits) continue;
        EXPECT_EQ(split.factor.rank(), 2);
        for (std::size_t j = 0; j < n; ++j) {
            const double d = j % 2 == 0 ? 0.05 + 0.01 * static_cast<double>(j) : 0.0;
            EXPECT_NEAR(split.diagonal[j], d, 1e-5) << j;
        }
        EXPECT_LE(split.largest_residual, 8.0 * written);
        EXPECT_LE(split.residual_bound, split.largest_residual * 100.0 * static_cast<double>(n * n));
    }
}

// The rounding of a block's cells as written: half a unit of the last
// decimal that writes them all (of the written value where the cells are
// halves of it, as "[ ... ] / 2" stores them), and none where every cell is
// whole: an integer written as 8.0 is exact, and a split that met it to
// its "last digit" solved another model.
TEST(sc_quadratic_matrix, cells_as_written_round_by_their_last_decimal_and_whole_cells_not_at_all) {
    struct rounding_case {
        const char* name;
        std::vector<quad_cell> cells;
        double rounding;
    };
    const rounding_case cases[] = {
        {"integers", {{0, 0, 2.0}, {0, 1, -8.0}, {1, 1, 3.0}}, 0.0},
        {"halves of integers", {{0, 0, 0.5}, {0, 1, -4.0}, {1, 1, 1.5}}, 0.0},
        {"one decimal", {{0, 0, 2.5}, {0, 1, -0.1}, {1, 1, 3.0}}, 0.05},
        {"halves of three decimals", {{0, 0, 0.0005}, {0, 1, 0.25}, {1, 1, 1.0}}, 0.00025},
        {"six decimals", {{0, 0, 0.123456}, {0, 1, -0.000001}, {1, 1, 1.0}}, 5e-7},
        {"beyond twelve decimals", {{0, 0, 1.0 / 3.0}, {1, 1, 1.0}}, 0.0},
    };
    for (const rounding_case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto model = quadratic_model({0.0, 0.0}, c.cells, false);
        EXPECT_DOUBLE_EQ(scipa::written_rounding(*model, {0, 1}), c.rounding);
    }
}

// Through the library: the block goes as its split, and the answer's dual
// bound gives way by what the split leaves out within the columns' bounds.
TEST(sc_zb_converter, a_block_that_splits_goes_as_its_squares_and_moves_the_dual_bound_by_its_residual) {
    SCIP_LIBRARY_OR_SKIP();
    constexpr std::size_t n = 40;
    std::vector<double> costs(n);
    for (std::size_t j = 0; j < n; ++j) costs[j] = std::cos(static_cast<double>(j));
    const auto model = quadratic_model(costs, factor_cells(n), false);
    scip_env env;
    scip_wrapper wrapper;
    ASSERT_TRUE(wrapper.init(env.loader));
    ASSERT_TRUE(wrapper.load_model(*model));
    // Two squares of the factors, and a square of each column whose
    // variance the split keeps (every other column, and a few of rounding's
    // size).
    EXPECT_TRUE(env.logged_part("a sum of squares of 2 dense linear forms and "));
    EXPECT_TRUE(env.logged_part("(a diagonal plus a matrix of rank 2, "));
    // The columns, two forms and their rows, and one part of the objective.
    EXPECT_EQ(wrapper.functions()->SCIPgetNOrigVars(wrapper.instance()), static_cast<int>(n + 2 + 1));
    EXPECT_EQ(wrapper.functions()->SCIPgetNOrigConss(wrapper.instance()), 1 + 2 + 1);
    // The library's optimum of the split is the model's only within the
    // residual's slack, beyond the optimality tolerance here.
    EXPECT_EQ(wrapper.solve(), zb::result_status::feasible);
    EXPECT_TRUE(env.logged_part("result status OPTIMUM becomes FEASIBLE"));
    zb::lp::lp_solution solution;
    ASSERT_TRUE(wrapper.get_solution(solution));
    const double objective = model->calc_objective_value(solution);
    EXPECT_LT(wrapper.get_dual_bound(), wrapper.get_primal_bound());
    EXPECT_LE(wrapper.get_dual_bound(), objective + 1e-6 * (1.0 + std::fabs(objective)));
}

// The library ranks its solutions by c'x + sum t_k, which undercuts q(x) by
// as much as each epigraph row is left violated within its tolerance; the
// answer is the one best by the model's own objective. On this QP the
// library's last LP point, 6e-7 under in t, displaced the NLP solver's exact
// one: 9 - 8x0 - 6x1 - 4x2 + 2x0^2 + 2x1^2 + x2^2 + 2x0x1 + 2x0x2 subject
// to x0 + x1 + 2x2 <= 3, x >= 0, has its optimum 1/9 at (4/3, 7/9, 4/9).
TEST(sc_zb_converter, the_answer_is_the_solution_best_by_the_models_own_objective) {
    SCIP_LIBRARY_OR_SKIP();
    auto storage = std::make_shared<zb::lp::lp_storage>();
    storage->set_model_name("small_qp");
    const auto row = storage->add_row_info(zb::lp::ineq_type::less_equal, "sum");
    storage->set_row_borders(row, -inf, 3.0);
    const double costs[] = {-8.0, -6.0, -4.0};
    const double weights[] = {1.0, 1.0, 2.0};
    for (std::size_t j = 0; j < 3; ++j) {
        storage->add_var(("x" + std::to_string(j)).c_str());
        storage->set_var_bound_info(j, 0.0, inf);
        storage->add_objective_item(j, costs[j]);
        storage->add_cell(0, j, weights[j]);
    }
    storage->set_objective_offset(9.0);
    for (const quad_cell& cell :
         std::vector<quad_cell>{{0, 0, 2.0}, {1, 0, 2.0}, {2, 0, 2.0}, {1, 1, 2.0}, {2, 2, 1.0}})
        ASSERT_TRUE(storage->set_objective_quad_item(cell.row, cell.col, cell.value));
    storage->validate_data();
    zb::lp::lp_model model;
    ASSERT_TRUE(model.init_from_storage(storage, true));
    // Which of the library's solutions hold is the verdict's to say: the
    // one on the model as read passes the better one; a judge that passes
    // none leaves the library's best, and it judges every candidate better
    // than that by the model's objective.
    const zb::lp::answer_claim claim{1e-6, 1e-6, false, zb::logs::module_type::scip};
    const auto verdict = [&](const std::vector<double>& x) {
        zb::lp::lp_model::vec_type point(static_cast<unsigned long long>(x.size()), 0.0);
        for (std::size_t j = 0; j < x.size(); ++j) point.set(static_cast<unsigned long long>(j), x[j]);
        return zb::lp::judge_answer(model, zb::result_status::feasible, point, claim).status ==
               zb::result_status::feasible;
    };
    const double optimum = 1.0 / 9.0;
    double refused_objective = 0;
    for (const bool passes : {true, false}) {
        SCOPED_TRACE(passes ? "the verdict" : "a judge that passes none");
        scip_env env;
        scip_wrapper wrapper;
        ASSERT_TRUE(wrapper.init(env.loader));
        int judged = 0;
        wrapper.set_point_judge([&](const std::vector<double>& x) {
            ++judged;
            EXPECT_EQ(x.size(), std::size_t{3}) << "one value per column of the model";
            return passes && verdict(x);
        });
        ASSERT_TRUE(wrapper.load_model(model));
        EXPECT_EQ(wrapper.solve(), zb::result_status::optimum);
        zb::lp::lp_solution solution;
        ASSERT_TRUE(wrapper.get_solution(solution));
        if (passes) {
            EXPECT_NEAR(model.calc_objective_value(solution), optimum, 1e-7 * optimum);
            EXPECT_NEAR(solution.get_objective_value(), optimum, 1e-7 * optimum)
                << "the objective of the answer's own point";
        } else {
            refused_objective = model.calc_objective_value(solution);
            EXPECT_GE(refused_objective, optimum - 1e-9) << "no candidate replaced the library's best";
        }
        if (judged == 0) {
            EXPECT_NEAR(model.calc_objective_value(solution), optimum, 1e-7 * optimum)
                << "without a better candidate the library's best is the optimum";
        }
    }
}

// For a model with a quadratic objective the library's NLP solver reads an
// options file the adapter writes, the library presolves no linear row and
// handles no symmetry (its computation takes no interrupt), unless the user
// set these; a following model without such an objective gets the
// library's defaults back, and the file is gone.
TEST(sc_zb_converter, a_quadratic_objective_sets_nlp_options_unscaled_rows_and_no_symmetry_unless_the_user_did) {
    SCIP_LIBRARY_OR_SKIP();
    const char* key = "nlpi/ipopt/optfile";
    const char* rounds_key = "constraints/linear/maxprerounds";
    const char* symmetry_key = "misc/usesymmetry";
    const char* line = "SCIP's NLP solver orders the pivots of its sparse factorization by minimum degree";
    const char* rounds_line = "SCIP presolves no linear row of a model with a quadratic objective";
    const std::vector<quad_cell> square = {{0, 0, 1.0}};
    for (const bool user_file : {false, true}) {
        SCOPED_TRACE(user_file ? "named by the user" : "left to the adapter");
        scip_env env;
        scip_wrapper wrapper;
        ASSERT_TRUE(wrapper.init(env.loader));
        const std::string own = env.file("own.opt", "print_level 0\n");
        int library_symmetry = 0;
        ASSERT_TRUE(wrapper.get_int_param(symmetry_key, library_symmetry));
        ASSERT_NE(library_symmetry, 0);
        if (user_file) {
            ASSERT_TRUE(wrapper.set_param(key, own));
            ASSERT_TRUE(wrapper.set_param(rounds_key, "3"));
            ASSERT_TRUE(wrapper.set_param(symmetry_key, "1"));
        }
        std::string path;
        int rounds = 0;
        int symmetry = -1;
        ASSERT_TRUE(wrapper.load_model(*quadratic_model({-2.0, 0.0}, square, false)));
        ASSERT_TRUE(wrapper.get_string_param(key, path));
        ASSERT_TRUE(wrapper.get_int_param(rounds_key, rounds));
        ASSERT_TRUE(wrapper.get_int_param(symmetry_key, symmetry));
        EXPECT_EQ(rounds, user_file ? 3 : 0);
        EXPECT_EQ(symmetry, user_file ? 1 : 0);
        EXPECT_EQ(env.logged_part("SCIP handles no symmetry of a model with a quadratic objective"), !user_file);
        EXPECT_EQ(env.logged_part(line), !user_file);
        EXPECT_EQ(env.logged_part(rounds_line), !user_file);
        if (user_file) {
            EXPECT_EQ(path, own);
        } else {
            std::ifstream in(path);
            std::string options((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_EQ(options, "mumps_pivot_order 0\nbound_relax_factor 1e-9\n");
        }
        EXPECT_EQ(wrapper.solve(), zb::result_status::optimum);
        EXPECT_NEAR(wrapper.get_primal_bound(), -1.0, 1e-6);
        const std::string written = path;
        ASSERT_TRUE(wrapper.load_model(*quadratic_model({-2.0, 1.0}, {}, false)));
        ASSERT_TRUE(wrapper.get_string_param(key, path));
        ASSERT_TRUE(wrapper.get_int_param(rounds_key, rounds));
        EXPECT_EQ(path, user_file ? own : std::string());
        EXPECT_EQ(rounds, user_file ? 3 : -1);
        ASSERT_TRUE(wrapper.get_int_param(symmetry_key, symmetry));
        EXPECT_EQ(symmetry, user_file ? 1 : library_symmetry);
        EXPECT_EQ(std::filesystem::exists(written), user_file) << "the adapter's file is removed";
    }
}

TEST(sc_zb_converter, model_to_library_refuses_bad_cells_and_short_objectives) {
    SCIP_LIBRARY_OR_SKIP();
    {
        scip_env env;
        scip_wrapper wrapper;
        ASSERT_TRUE(wrapper.init(env.loader));
        auto model = kinds_model();
        // A cell of a row the storage gained after the model was built.
        const auto late_row = model->get_storage()->add_row_info(zb::lp::ineq_type::less_equal, "late");
        ASSERT_TRUE(model->get_storage()->add_cell(late_row, 0, 1.0));
        EXPECT_FALSE(wrapper.load_model(*model));
        EXPECT_TRUE(env.logged("Error in row index of sparse matrix cell: {row <1>, col <0>, value <1.000000>}"));
        ASSERT_EQ(wrapper.get_conss().size(), 1u);
        EXPECT_EQ(wrapper.get_conss()[0], nullptr) << "no constraint at all";
    }
    {
        scip_env env;
        scip_wrapper wrapper;
        EXPECT_FALSE(wrapper.load_model(*kinds_model()));
        EXPECT_TRUE(env.logged("Unable to load LP model to SCIP wrapper: SCIP solver is not initialized."));
        EXPECT_FALSE(wrapper.load_model(zb::lp::lp_model()));
        EXPECT_TRUE(env.logged("Unable to load LP model to SCIP wrapper: LP storage is empty."));
    }
}

TEST(sc_zb_converter, library_to_model_maps_kinds_infinity_names_tiny_costs_and_other_rows) {
    SCIP_LIBRARY_OR_SKIP();
    scip_env env;
    scip_wrapper wrapper;
    ASSERT_TRUE(wrapper.init(env.loader));
    const std::string long_name(300, 'n');
    const std::string text = "Maximize\n obj: 1e-17 a + 2 bb + 3 i + " + long_name +
                             " + 3\nSubject To\n lin: a + bb + i + " + long_name +
                             " <= 10\n quad: [ a * a ] <= 4\nBounds\n a >= -1e+30\n bb <= 0\n i <= 7\n" + long_name +
                             " <= 2\nGeneral\n i\nBinary\n bb\nEnd\n";
    ASSERT_TRUE(wrapper.load_model_from_file(env.file("model.lp", text.c_str())));
    zb::lp::lp_model& model = wrapper.get_main_lp_model();
    const auto& storage = model.get_storage();
    ASSERT_TRUE(storage);
    EXPECT_TRUE(storage->get_maximization());
    EXPECT_EQ(storage->get_objective_offset(), 3.0);
    ASSERT_EQ(storage->get_col_count(), 4u);
    ASSERT_EQ(storage->get_row_count(), 2u);

    // The library orders its variables by kind (binary, integer,
    // continuous), each kind in the order the file first names them with a
    // non-zero coefficient.
    const std::string name_250 = long_name.substr(0, 250);
    const char* order[] = {"bb", "i", name_250.c_str(), "a"};
    for (std::size_t j = 0; j < 4; ++j) EXPECT_EQ(std::string(storage->get_var_name(j)), order[j]);
    EXPECT_EQ(storage->get_var_type(0), var_type::binary);
    EXPECT_EQ(storage->get_lower_var_bound(0), 0.0);
    EXPECT_EQ(storage->get_upper_var_bound(0), 1.0) << "a binary column arrives as [0, 1]";
    EXPECT_EQ(storage->get_objective_coef(0), 2.0);
    EXPECT_EQ(storage->get_var_type(1), var_type::integer);
    EXPECT_EQ(storage->get_upper_var_bound(1), 7.0);
    EXPECT_EQ(storage->get_var_type(3), var_type::floating);
    EXPECT_EQ(storage->get_lower_var_bound(3), -inf) << "the library's infinity becomes infinite";
    EXPECT_EQ(storage->get_objective_coef(3), 0.0) << "a cost of 1e-17 is zero";
    EXPECT_EQ(storage->get_upper_var_bound(2), 2.0);
    EXPECT_EQ(storage->get_objective_coef(2), 1.0);

    EXPECT_EQ(std::string(storage->get_row_name(0)), "lin");
    EXPECT_EQ(storage->get_row_left_border(0), -inf);
    EXPECT_EQ(storage->get_row_right_border(0), 10.0);
    EXPECT_EQ(std::string(storage->get_row_name(1)), "quad");
    EXPECT_EQ(storage->get_row_left_border(1), -inf);
    EXPECT_EQ(storage->get_row_right_border(1), inf);
    EXPECT_TRUE(env.logged_part("SCIP constraint <quad> has non-linear handler <"));
    EXPECT_EQ(model.get_cells(), 4u) << "only the linear row's cells";
    EXPECT_EQ(model.get_cell_value(0, 2), 1.0);
    EXPECT_EQ(model.get_cell_value(1, 3), 0.0);

    // Asked again, the model is not rebuilt.
    EXPECT_EQ(&wrapper.get_main_lp_model(), &model);
    EXPECT_EQ(model.get_storage(), storage);
}

TEST(sc_zb_converter, a_problem_without_constraints_is_not_converted) {
    SCIP_LIBRARY_OR_SKIP();
    scip_env env;
    scip_wrapper wrapper;
    ASSERT_TRUE(wrapper.init(env.loader));
    EXPECT_FALSE(wrapper.load_model_from_file(env.file("model.lp", "Minimize\n obj: x\nBounds\n x >= 1\nEnd\n")));
    EXPECT_TRUE(wrapper.get_main_lp_model().is_empty());
    EXPECT_TRUE(env.logged("SCIP model is empty (vars = 1, constraints = 0)."));
    EXPECT_TRUE(env.logged("Unable to get main LP model from SCIP wrapper"));
}

}  // namespace
