// Variables of an instance: import order, table growth, activation, fixing
// and elimination with their flags.

#include <gtest/gtest.h>

#include "core/testing/test_root.h"
#include "solvers/ksat/tests/ksat_test_util.h"

namespace kis {

// Reaches the variable tables of an instance for these tests.
struct variable_access {
    ksat_solver& s;
    lit_t lit(int elit) { return s.ksat_import_literal(elit); }
    std::uint32_t size() const { return s.m_size; }
    std::uint32_t vars() const { return s.m_vars; }
    std::uint32_t active() const { return s.m_active; }
    void enlarge(std::uint32_t n) { s.ksat_enlarge_variables(n); }
    std::uint8_t flags(int elit) { return s.m_flags[lit_idx(lit(elit))]; }
    import_t import_entry(std::size_t e) const { return s.m_imports[e]; }
    bool activate(int elit) { return s.activate_literal(lit(elit)); }
    void fix(int elit) { s.assign(lit(elit), INVALID_REF, false); }
    void eliminate(int elit) { s.ksat_mark_eliminated_variable(lit_idx(lit(elit))); }
    const std::vector<int>& units() const { return s.m_external_units; }
    std::size_t eliminated_values() const { return s.m_eliminated_values.size(); }
    bool queued(int elit) {
        const auto idx = static_cast<std::int32_t>(lit_idx(lit(elit)));
        for (std::int32_t i = s.m_queue_first; i >= 0; i = s.m_next[static_cast<std::uint32_t>(i)]) {
            if (i == idx) return true;
        }
        return false;
    }
};

}  // namespace kis

namespace {

using kis::variable_access;
namespace vf = kis::var_flag;

TEST(ksat_variables, import_order_follows_the_tumble_setting) {
    for (const bool tumble : {true, false}) {
        auto solver = ksat_test::make_solver({{"ksat.tumble_use", tumble ? "true" : "false"}});
        variable_access a{*solver};
        const kis::lit_t l7 = a.lit(7);
        const kis::lit_t l3 = a.lit(-3);
        if (tumble) {
            EXPECT_EQ(l7, 0u);
            EXPECT_EQ(l3, 3u);
            EXPECT_EQ(a.vars(), 2u);
        } else {
            EXPECT_EQ(l7, 12u);
            EXPECT_EQ(l3, 5u);
            EXPECT_EQ(a.vars(), 7u);
        }
        EXPECT_EQ(a.import_entry(0).word, 0u);
        EXPECT_TRUE(a.import_entry(7).imported());
        EXPECT_EQ(a.import_entry(7).lit(), l7);
    }
}

TEST(ksat_variables, tables_grow_by_doubling) {
    struct growth_case {
        std::uint32_t start, target, expected;
    };
    const growth_case cases[] = {{0, 1, 1}, {1, 2, 2}, {3, 4, 4}, {8, 9, 16}, {0, 5, 5}};
    for (const auto& c : cases) {
        auto solver = ksat_test::make_solver();
        variable_access a{*solver};
        if (c.start != 0) a.enlarge(c.start);
        ASSERT_EQ(a.size(), c.start);
        a.enlarge(c.target);
        EXPECT_EQ(a.size(), c.expected) << c.start << " -> " << c.target;
        EXPECT_EQ(a.vars(), c.target);
    }
}

TEST(ksat_variables, activation_fixing_and_elimination) {
    zb::testing::capture_log_manager log;
    zb::service_table services;
    services.log_manager = &log;
    zb::testing::test_root root(services);
    auto solver = ksat_test::make_solver();
    variable_access a{*solver};
    a.lit(1);
    a.lit(2);
    a.lit(3);
    EXPECT_EQ(a.active(), 3u);
    EXPECT_EQ(a.flags(1), vf::active | vf::eliminate | vf::subsume);
    EXPECT_TRUE(a.activate(1));  // already active: nothing changes
    EXPECT_EQ(a.active(), 3u);

    a.fix(-2);
    EXPECT_EQ(a.flags(2) & (vf::active | vf::fixed), vf::fixed);
    EXPECT_EQ(a.active(), 2u);
    EXPECT_FALSE(a.queued(2));
    EXPECT_EQ(a.units(), std::vector<int>{-2});
    EXPECT_EQ(solver->stats().value(kis::stat_id::units), 1u);

    a.eliminate(3);
    EXPECT_EQ(a.active(), 1u);
    EXPECT_EQ(a.eliminated_values(), 1u);
    EXPECT_EQ(a.lit(3), kis::INVALID_LIT);
    EXPECT_EQ(a.lit(-3), kis::INVALID_LIT);
    EXPECT_TRUE(a.import_entry(3).eliminated());
    EXPECT_FALSE(a.queued(3));
}

}  // namespace
