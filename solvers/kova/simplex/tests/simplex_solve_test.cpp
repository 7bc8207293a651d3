// End-to-end solves of small LPs with known answers, over every path of
// the solver: dual and primal feasibility phase, the three basis update
// rules, with and without scaling, and the three pricing rules. Every
// combination must reach the same outcome and objective.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "solvers/kova/simplex/tests/simplex_test_support.h"
#include "solvers/testing/lp_check.h"

namespace zb::kova::testing {
namespace {

struct known_lp {
    const char* name;
    tiny_lp lp;
    zb::result_status outcome;
    double objective;  // compared for an optimum only
};

std::vector<known_lp> known_lps() {
    std::vector<known_lp> cases;
    // max 3x + 2y, x + y <= 4, x + 3y <= 6, x <= 3: x = 3, y = 1.
    cases.push_back({"maximisation",
                     {true, {{0, 3, 3}, {0, inf, 2}}, {{-inf, 4, {{0, 1}, {1, 1}}}, {-inf, 6, {{0, 1}, {1, 3}}}}},
                     zb::result_status::optimum,
                     11.0});
    // min x + y + z, x + y = 2, y + z = 3: y = 2, z = 1.
    cases.push_back({"equality rows",
                     {false, {{0, inf, 1}, {0, inf, 1}, {0, inf, 1}}, {{2, 2, {{0, 1}, {1, 1}}}, {3, 3, {{1, 1}, {2, 1}}}}},
                     zb::result_status::optimum,
                     3.0});
    // min -x - y, 1 <= x + 2y <= 4, x <= 3: x = 3, y = 0.5.
    cases.push_back({"ranged row", {false, {{0, 3, -1}, {0, inf, -1}}, {{1, 4, {{0, 1}, {1, 2}}}}}, zb::result_status::optimum, -3.5});
    // min x + 2y, x free, -1 <= y <= 5, x + y >= 1, x - y <= 3: (2, -1).
    cases.push_back({"free and boxed columns",
                     {false, {{-inf, inf, 1}, {-1, 5, 2}}, {{1, inf, {{0, 1}, {1, 1}}}, {-inf, 3, {{0, 1}, {1, -1}}}}},
                     zb::result_status::optimum,
                     0.0});
    // min -x + y, x <= 4 without a lower bound, x + y >= 1.
    cases.push_back({"upper-bounded column", {false, {{-inf, 4, -1}, {0, inf, 1}}, {{1, inf, {{0, 1}, {1, 1}}}}}, zb::result_status::optimum, -4.0});
    // min x + y with x fixed at 2 and x + y >= 3.
    cases.push_back({"fixed column", {false, {{2, 2, 1}, {0, inf, 1}}, {{3, inf, {{0, 1}, {1, 1}}}}}, zb::result_status::optimum, 3.0});
    // Four constraints active at the optimum (1, 1).
    cases.push_back({"degenerate vertex",
                     {false,
                      {{0, inf, -1}, {0, inf, -1}},
                      {{-inf, 1, {{0, 1}}}, {-inf, 1, {{1, 1}}}, {-inf, 2, {{0, 1}, {1, 1}}}, {-inf, 3, {{0, 1}, {1, 2}}}}},
                     zb::result_status::optimum,
                     -2.0});
    // Beale's example, on which textbook pivoting cycles.
    cases.push_back({"cycling-prone",
                     {true,
                      {{0, inf, 0.75}, {0, inf, -150}, {0, inf, 0.02}, {0, inf, -6}},
                      {{-inf, 0, {{0, 0.25}, {1, -60}, {2, -0.04}, {3, 9}}},
                       {-inf, 0, {{0, 0.5}, {1, -90}, {2, -0.02}, {3, 3}}},
                       {-inf, 1, {{2, 1}}}}},
                     zb::result_status::optimum,
                     0.05});
    // x + y >= 5 and x + y <= 3 in two rows.
    cases.push_back({"infeasible",
                     {false, {{0, inf, 1}, {0, inf, 1}}, {{5, inf, {{0, 1}, {1, 1}}}, {-inf, 3, {{0, 1}, {1, 1}}}}},
                     zb::result_status::infeasible,
                     0.0});
    // max x + y with only x - y <= 1: the ray (1, 1).
    cases.push_back({"unbounded", {true, {{0, inf, 1}, {0, inf, 1}}, {{-inf, 1, {{0, 1}, {1, -1}}}}}, zb::result_status::unbounded, 0.0});
    // Infeasible rows in y and an unbounded direction in x: infeasible.
    cases.push_back({"infeasible and dual infeasible",
                     {false,
                      {{0, inf, -1}, {0, inf, 0}, {0, inf, 0}},
                      {{1, inf, {{1, 1}}}, {-inf, 0.5, {{1, 1}}}, {0, inf, {{0, 1}, {2, -1}}}}},
                     zb::result_status::infeasible,
                     0.0});
    return cases;
}

struct solver_path {
    const char* dual;
    const char* update;
    const char* scaling;
    const char* rule;
};

std::vector<solver_path> all_paths() {
    std::vector<solver_path> paths;
    for (const char* dual : {"true", "false"})
        for (const char* update : {"product_form", "middle_product_form", "forrest_tomlin"})
            for (const char* scaling : {"false", "true"})
                for (const char* rule : {"steepest_edge", "dantzig", "devex"})
                    paths.push_back({dual, update, scaling, rule});
    return paths;
}

std::string describe(const solver_path& p) {
    return std::string("dual=") + p.dual + " update=" + p.update + " scaling=" + p.scaling + " rule=" + p.rule;
}

TEST(simplex_solve, known_lps_give_the_same_answer_on_every_path) {
    kova_env env;
    for (const known_lp& c : known_lps()) {
        for (const solver_path& p : all_paths()) {
            SCOPED_TRACE(std::string(c.name) + ": " + describe(p));
            env.set({{"kova.use_dual_simplex", p.dual},
                     {"kova.update_basis_rule", p.update},
                     {"kova.use_scaling", p.scaling},
                     {"kova.feasibility_rule", p.rule},
                     {"kova.optimization_rule", p.rule}});
            const solve_result r = solve_lp(c.lp);
            ASSERT_EQ(static_cast<int>(r.outcome), static_cast<int>(c.outcome));
            if (c.outcome == zb::result_status::optimum) {
                EXPECT_NEAR(r.objective, c.objective, 1e-7);
                EXPECT_TRUE(r.valid);
            } else {
                EXPECT_FALSE(r.valid);
            }
        }
    }
}

TEST(simplex_solve, optimal_point_satisfies_rows_and_bounds_in_the_input_space) {
    kova_env env;
    // Rows with large and small coefficients, so that scaling changes the
    // working values: the unscaled answer must fit the original model.
    tiny_lp lp{false,
               {{0, 40, -2}, {0, 1e3, -1}, {1, 5, 3}},
               {{-inf, 100, {{0, 2}, {1, 0.1}, {2, 3}}}, {-50, 200, {{0, 1e-2}, {1, 0.5}, {2, -4}}}}};
    for (const char* scaling : {"false", "true"}) {
        SCOPED_TRACE(scaling);
        env.set({{"kova.use_scaling", scaling}});
        const solve_result r = solve_lp(lp);
        ASSERT_EQ(r.outcome, zb::result_status::optimum);
        ASSERT_EQ(r.x.size(), 3u);
        const zb::testing::solution_check check =
            zb::testing::check_solution(zb::testing::model_of(*lp.storage()), r.x);
        EXPECT_LE(check.bound, 1e-9);
        EXPECT_LE(check.row, 1e-7);
        EXPECT_NEAR(check.objective, r.objective, 1e-9);
    }
}

TEST(simplex_solve, integer_columns_are_solved_as_their_relaxation) {
    kova_env env;
    // min -x, 2x <= 3, x integer: the relaxation stops at 1.5.
    tiny_lp lp{false, {{0, 10, -1, true}}, {{-inf, 3, {{0, 2}}}}};
    const solve_result r = solve_lp(lp);
    EXPECT_EQ(r.outcome, zb::result_status::optimum);
    EXPECT_NEAR(r.objective, -1.5, 1e-9);
    ASSERT_EQ(r.x.size(), 1u);
    EXPECT_NEAR(r.x[0], 1.5, 1e-9);
}

// A feasible, bounded LP with many columns and rows, built from a seed.
tiny_lp random_lp(unsigned seed, unsigned rows, unsigned cols) {
    zb::random_generator g;
    g.set_seed(seed);
    tiny_lp lp;
    for (unsigned j = 0; j < cols; ++j) lp.columns.push_back({0.0, 1.0 + 9.0 * g.generate_double(), -1.0 - 5.0 * g.generate_double()});
    for (unsigned i = 0; i < rows; ++i) {
        lp_row row;
        double sum = 0.0;
        for (unsigned j = 0; j < cols; ++j) {
            if (g.generate_double() < 0.3) {
                const double v = 0.5 + 4.0 * g.generate_double();
                row.cells.push_back({j, v});
                sum += v;
            }
        }
        row.right = 0.4 * sum + 1.0;
        lp.rows.push_back(row);
    }
    return lp;
}

TEST(simplex_solve, iteration_table_repeats_itself_for_one_seed) {
    const tiny_lp lp = random_lp(7, 30, 40);
    std::vector<std::string> tables[2];
    double objectives[2] = {0.0, 0.0};
    for (int run = 0; run < 2; ++run) {
        kova_env env;
        env.set({{"kova.iter_display_frequency", "1"}, {"kova.simplex_random_seed", "11"}});
        const solve_result r = solve_lp(lp);
        ASSERT_EQ(r.outcome, zb::result_status::optimum);
        objectives[run] = r.objective;
        tables[run] = env.lines_with("dual-");
    }
    ASSERT_FALSE(tables[0].empty());
    EXPECT_EQ(tables[0], tables[1]);
    EXPECT_EQ(objectives[0], objectives[1]);
}

TEST(simplex_solve, random_lps_agree_between_dual_and_primal_paths) {
    kova_env env;
    for (unsigned seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        const tiny_lp lp = random_lp(seed, 25, 35);
        env.set({{"kova.use_dual_simplex", "true"}});
        const solve_result dual = solve_lp(lp);
        env.set({{"kova.use_dual_simplex", "false"}});
        const solve_result primal = solve_lp(lp);
        ASSERT_EQ(dual.outcome, zb::result_status::optimum);
        ASSERT_EQ(primal.outcome, zb::result_status::optimum);
        EXPECT_NEAR(dual.objective, primal.objective, 1e-7 * std::max(1.0, std::fabs(dual.objective)));
    }
}

}  // namespace
}  // namespace zb::kova::testing
