// The (1+1) parameter generator: weights, mutations, repeatability and
// its round bound.

#include <gtest/gtest.h>

#include <memory>

#include "core/testing/test_root.h"
#include "solvers/ksat/component/one_plus_one.h"

namespace {

std::shared_ptr<zb::region_data> region(const std::vector<zb::region_unit>& units) {
    auto r = std::make_shared<zb::region_data>();
    r->units = units;
    return r;
}

zb::region_unit unit(std::uint32_t id, std::int64_t value, std::vector<std::int64_t> values) {
    zb::region_unit u;
    u.param_id = id;
    u.default_value = value;
    u.values = std::move(values);
    return u;
}

TEST(one_plus_one, weights_halve_with_distance) {
    zb::opo::one_plus_one_generator g;
    std::vector<double> w;
    ASSERT_TRUE(g.calc_weights(w, 2, 5));
    EXPECT_EQ(w, (std::vector<double>{1, 2, 0, 2, 1}));
    // A list longer than 32 values keeps finite, exact powers of two.
    ASSERT_TRUE(g.calc_weights(w, 0, 40));
    EXPECT_EQ(w[1], std::ldexp(1.0, 38));
    EXPECT_EQ(w[39], 1.0);
    EXPECT_FALSE(g.calc_weights(w, 5, 5));
}

TEST(one_plus_one, mutations_and_repeatability) {
    zb::testing::capture_log_manager log;
    zb::service_table services;
    services.log_manager = &log;
    zb::testing::test_root root(services);
    zb::opo::one_plus_one_generator g;
    EXPECT_FALSE(g.init(region({})));
    EXPECT_TRUE(log.contains("{1+1} Vector of input parameters(region data) is empty."));

    // One bool parameter at 1: the only mutation is 0, so one set exists.
    ASSERT_TRUE(g.init(region({unit(2101, 1, {0, 1})})));
    std::vector<zb::opo::result_set> sets;
    EXPECT_TRUE(g.generate(sets, 3));
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0][0].value, 0);
    EXPECT_TRUE(log.contains_part("{1+1} generate: only 1 distinct sets"));

    // Same region, same count: the same sets in the same order.
    ASSERT_TRUE(g.init(region({unit(2075, 1, {1, 2, 50}), unit(2076, 10, {0, 5, 10, 25}), unit(2100, 6, {2, 6, 9})})));
    std::vector<zb::opo::result_set> first, second;
    ASSERT_TRUE(g.generate(first, 5));
    ASSERT_TRUE(g.generate(second, 5));
    ASSERT_EQ(first.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(first[i][k].value, second[i][k].value);
    }
    EXPECT_FALSE(g.generate(first, 0));

    // A value outside its list mutates to 0.
    EXPECT_EQ(g.calc_new_param_value(unit(2075, 7, {1, 2, 50})), 0);
}

}  // namespace
