// Pricing: the choice of the largest price with its ties, the primal and
// dual price formulas, partial re-pricing, and the weights behind them.

#include <gtest/gtest.h>

#include <vector>

#include "solvers/kova/simplex/pricing.h"
#include "solvers/kova/simplex/tests/simplex_test_support.h"

namespace zb::kova::testing {
namespace {

// Two rows, three columns; the third column has no entry.
tiny_lp two_row_lp() {
    return tiny_lp{false,
                   {{0, inf, -1}, {0, inf, -2}, {0, inf, -3}},
                   {{-inf, 4, {{0, 1}, {1, 2}}}, {-inf, 6, {{0, 3}, {1, 1}}}}};
}

TEST(simplex_pricing, largest_price_wins_and_ties_go_to_the_lowest_index) {
    struct choice_case {
        const char* name;
        std::vector<std::pair<unsigned, double>> prices;  // index, price; 10 prices in all
        unsigned long long expected;
    };
    const choice_case cases[] = {
        {"all zero", {}, ~0ull},
        {"difference below 2^-51 is a tie", {{7, 0.1}, {3, 0.1 + 1e-16}}, 3},
        {"difference above 2^-51 is not", {{1, 0.1}, {3, 0.1 + 1e-15}}, 3},
        // A candidate's price may be tiny (a small reduced cost over a large
        // weight): it is still a candidate, and zero prices never tie with it.
        {"tiny price", {{5, 1e-20}}, 5},
    };
    for (const choice_case& c : cases) {
        SCOPED_TRACE(c.name);
        primal_prices pricing;
        pricing.use_random = false;
        pricing.recompute_pending = false;
        pricing.prices.assign(10, 0.0);
        for (const auto& [i, v] : c.prices) pricing.prices.set(i, v);
        EXPECT_EQ(pricing.get_best_entering_column(), c.expected);
    }
    primal_prices empty;
    empty.recompute_pending = false;
    EXPECT_EQ(empty.get_best_entering_column(), ~0ull);
}

TEST(simplex_pricing, random_ties_repeat_for_one_seed) {
    std::vector<unsigned long long> picks[2];
    for (int run = 0; run < 2; ++run) {
        dual_prices pricing;
        pricing.recompute_pending = false;
        pricing.random.set_seed(25);
        pricing.prices.assign(6, 2.0);
        for (int k = 0; k < 20; ++k) picks[run].push_back(pricing.get_best_leaving_row());
    }
    EXPECT_EQ(picks[0], picks[1]);
    bool varied = false;
    for (unsigned long long p : picks[0]) varied = varied || p != picks[0][0];
    EXPECT_TRUE(varied);
}

TEST(simplex_pricing, elements_unique) {
    using list = zb::zb_vector<unsigned long long>;
    EXPECT_TRUE(are_elements_unique(list{}));
    EXPECT_TRUE(are_elements_unique(list{4}));
    EXPECT_TRUE(are_elements_unique(list{5, 1, 3}));
    EXPECT_FALSE(are_elements_unique(list{3, 1, 3}));
}

TEST(simplex_pricing, primal_prices_follow_reduced_costs_and_weights) {
    kova_env env;
    env.set({{"kova.initial_basis_rule", "none"}, {"kova.use_random_generator", "false"}});
    simplex_solver solver;
    ASSERT_TRUE(prepare(solver, two_row_lp()));
    solver.primal_norms.set_pricing_rule(pricing_rule::dantzig);
    // All-logical basis: d = c, column norms 10, 5 and 0.
    EXPECT_EQ(solver.primal_pricing.get_best_entering_column(), 2u);
    EXPECT_NEAR(solver.primal_pricing.prices.get(0), 1.0 / 10.0, 1e-15);
    EXPECT_NEAR(solver.primal_pricing.prices.get(1), 4.0 / 5.0, 1e-15);
    // The empty column has weight 0: it is priced by its reduced cost
    // alone instead of being dropped with an error.
    EXPECT_NEAR(solver.primal_pricing.prices.get(2), 9.0, 1e-15);
    EXPECT_FALSE(env.contains_part("All squared norms should be non-zero!"));
    // Basic and non-candidate variables carry no price.
    EXPECT_EQ(solver.primal_pricing.prices.get(3), 0.0);
    EXPECT_EQ(solver.primal_pricing.prices.get(4), 0.0);
    // A listed column that is not a candidate (now basic) ends at 0.
    zb::zb_vector<unsigned long long> one{2};
    solver.variables->update_to_basis_status(one);
    solver.primal_pricing.recompute_at(one);
    EXPECT_EQ(solver.primal_pricing.prices.get(2), 0.0);
}

TEST(simplex_pricing, dual_prices_follow_infeasibility_and_weights) {
    kova_env env;
    env.set({{"kova.initial_basis_rule", "none"}});
    simplex_solver solver;
    ASSERT_TRUE(prepare(solver, two_row_lp()));
    dual_prices& pricing = solver.dual_pricing;
    dual_edge_norms& norms = solver.dual_norms;
    norms.set_pricing_rule(pricing_rule::steepest_edge);
    pricing.recompute_prices();
    ASSERT_FALSE(norms.edge_norms_invalid);
    norms.edge_squared_norms.set(0, 2.0);
    // The logical of row 0 has bounds [-4, +inf): a value of -8 violates by 4.
    const unsigned long long logical = solver.basis.basis_heading[0];
    ASSERT_EQ(logical, 3u);
    solver.values.set_value(logical, -8.0);
    zb::zb_vector<unsigned long long> rows{0};
    ASSERT_TRUE(pricing.recompute_at(rows));
    EXPECT_DOUBLE_EQ(pricing.prices.get(0), 8.0);  // 4^2 / 2
    pricing.prior_norm = true;
    ASSERT_TRUE(pricing.recompute_at(rows));
    EXPECT_DOUBLE_EQ(pricing.prices.get(0), 2.0);  // 4 / 2
    // A violation equal to the tolerance is no violation.
    solver.values.set_value(logical, -4.0 - pricing.infeasibility_tolerance);
    ASSERT_TRUE(pricing.recompute_at(rows));
    EXPECT_EQ(pricing.prices.get(0), 0.0);
    // A repeated row is refused; a pending full recomputation makes partial
    // re-pricing a no-op.
    zb::zb_vector<unsigned long long> twice{0, 1, 0};
    EXPECT_FALSE(pricing.recompute_at(twice));
    EXPECT_TRUE(env.contains("All row indexes (size = 3) should be unique!"));
    pricing.recompute();
    EXPECT_TRUE(pricing.recompute_at(twice));
    // Under the dantzig rule every dual weight is 1.
    norms.set_pricing_rule(pricing_rule::dantzig);
    solver.values.set_value(logical, -7.0);
    pricing.prior_norm = false;
    pricing.recompute_prices();
    EXPECT_DOUBLE_EQ(pricing.prices.get(0), 9.0);
}

TEST(simplex_pricing, dual_devex_prices_rows_with_unit_weights) {
    kova_env env;
    env.set({{"kova.initial_basis_rule", "none"}});
    simplex_solver solver;
    ASSERT_TRUE(prepare(solver, two_row_lp()));
    solver.dual_norms.set_pricing_rule(pricing_rule::devex);
    EXPECT_TRUE(solver.dual_norms.squared_norms().is_empty());
    EXPECT_TRUE(env.contains("get_devex_weights not implemented for dual_edge_norms"));
    solver.values.set_value(solver.basis.basis_heading[1], -9.0);  // bounds [-6, +inf)
    EXPECT_EQ(solver.dual_pricing.get_best_leaving_row(), 1u);
    EXPECT_DOUBLE_EQ(solver.dual_pricing.prices.get(1), 9.0);
}

}  // namespace
}  // namespace zb::kova::testing
