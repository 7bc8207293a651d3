// The KOVA parameter table: every row checked by the shared sweep, the
// readers' fallbacks without a manager, and the settings' conversions (time
// limit, choice texts).

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/store/param_manager.h"
#include "core/testing/param_table_sweep.h"
#include "core/testing/test_root.h"
#include "solvers/kova/simplex/edge_norms.h"
#include "solvers/kova/kova_algorithm.h"
#include "solvers/kova/model/kova_param.h"
#include "solvers/kova/simplex/tests/simplex_test_support.h"
#include "solvers/kova/tests/component_support.h"

namespace zb::kova::testing {
namespace {

using zb::store::value_type;

TEST(simplex_param, every_row_is_sound) { zb::testing::sweep_param_table(kova_param::rows(), "kova."); }

// Walks the id block inclusively at both ends and compares what the manager registered with what
// the static lookups return, so a row whose key or default text differs between the two fails
// under its own id.
TEST(simplex_param, table_spans_its_id_block_and_names_each_key) {
    kova_env env;
    for (zb::store::param id = kova_param::first_id; id <= kova_param::last_id; ++id) {
        const zb::store::param_desc& desc = env.params().get_param_desc(id);
        EXPECT_EQ(desc.name, kova_param::key(id)) << id;
        EXPECT_EQ(desc.default_value, kova_param::default_text(id)) << id;
    }
    // One id past either end must give an empty string rather than a null pointer, because
    // EXPECT_STREQ treats the two as different.
    EXPECT_STREQ(kova_param::key(kova_param::last_id + 1), "");
    EXPECT_STREQ(kova_param::default_text(kova_param::first_id - 1), "");
}

TEST(simplex_param, second_registration_keeps_the_values_and_warns_per_id) {
    kova_env env;
    // Both values differ from what the table would register, so a second registration that
    // overwrote them would show up below.
    env.set({{"kova.iteration_limit", "77"}, {"kova.feasibility_rule", "devex"}});
    // Drops whatever was logged during set-up, so the count below covers the second init_map
    // alone.
    env.log().reset();
    kova_param::init_map(env.params());
    EXPECT_EQ(env.params().get_int(kova_param::iteration_limit), 77);
    EXPECT_EQ(env.params().get_string(kova_param::feasibility_rule), "devex");
    // Both ends of the id block count, hence the + 1: one warning is due for each id.
    EXPECT_EQ(env.lines_with("already exists in map").size(),
              static_cast<std::size_t>(kova_param::last_id - kova_param::first_id + 1));
    EXPECT_TRUE(env.contains("Such key(301) already exists in map. Value<kova.algorithm_enable> will not be added."));
}

// The same component object reports the change after the setting is made, so the switch must be
// read when asked and not stored at construction.
TEST(simplex_param, component_is_disabled_until_enabled) {
    kova_env env;
    kova_algorithm component(inert_pmip_controllers());
    EXPECT_FALSE(component.is_enabled());
    EXPECT_EQ(component.get_name(), "KOVA");
    env.set({{"kova.algorithm_enable", "true"}});
    EXPECT_TRUE(component.is_enabled());
    EXPECT_TRUE(component.is_enable());
}

TEST(simplex_param, readers_fall_back_to_the_defaults_without_a_manager) {
    zb::testing::log_capture log;  // a root without a parameter manager
    EXPECT_FALSE(kova_param::get_bool(kova_param::algorithm_enable));
    EXPECT_TRUE(kova_param::get_bool(kova_param::use_dual_simplex));
    EXPECT_EQ(kova_param::get_uint(kova_param::simplex_random_seed), 25u);
    EXPECT_EQ(kova_param::get_int(kova_param::iter_display_frequency), 1000);
    EXPECT_DOUBLE_EQ(kova_param::get_double(kova_param::harris_tolerance_ratio), 0.5);
    EXPECT_TRUE(std::isinf(kova_param::get_double(kova_param::time_limit)));
    EXPECT_EQ(kova_param::get_string(kova_param::update_basis_rule), "product_form");
    EXPECT_EQ(kova_param::get_string(kova_param::write_solution_dir), "");
}

// Values outside a row's range move to the nearest bound instead of being rejected: the two zeros
// rise to 1 and the ratio 3 drops to 1.0.
TEST(simplex_param, out_of_range_values_are_clamped_by_the_manager) {
    kova_env env;
    env.set({{"kova.iter_display_frequency", "0"}, {"kova.reoptimization_limit", "0"}, {"kova.harris_tolerance_ratio", "3"}});
    EXPECT_EQ(env.params().get_int(kova_param::iter_display_frequency), 1);
    EXPECT_EQ(env.params().get_int(kova_param::reoptimization_limit), 1);
    EXPECT_DOUBLE_EQ(env.params().get_double(kova_param::harris_tolerance_ratio), 1.0);
}

// Seconds are scaled by a million, so 2.5 becomes 2500000, and huge limits end at 2^63. The case
// 1e300 is finite even after scaling, so a test for infinity alone would not catch it, and
// converting such a double to a 64-bit integer is undefined in C++.
TEST(simplex_param, time_limit_in_microseconds) {
    kova_env env;
    struct limit_case {
        double seconds;
        std::uint64_t microseconds;
    };
    const limit_case cases[] = {
        {2.5, 2500000u},
        {0.0, 0u},  // no limit
        {0.25, 250000u},
        {std::numeric_limits<double>::infinity(), 1ull << 63},  // never expires
        {1e300, 1ull << 63},
    };
    for (const limit_case& c : cases) {
        SCOPED_TRACE(c.seconds);
        simplex_solver solver;
        solver.set_time_limit(c.seconds);
        EXPECT_EQ(solver.time_limit_us, c.microseconds);
    }
    // A limit of 0 never stops anything; a running stopwatch under a tiny
    // limit is up at once.
    simplex_solver solver;
    solver.set_time_limit(0.0);
    // The stopwatch has to run here, so that the false below comes from the zero limit and not
    // from a stopped clock.
    solver.start_stopwatch();
    EXPECT_FALSE(solver.is_time_up());
    // Set directly in microseconds, the unit of the field, without going through the conversion
    // from seconds.
    solver.time_limit_us = 1;
    solver.start_time = 0;  // started at the process start: the time is up
    // The check that finds the time up also stops the stopwatch, and is_time_up is false once it
    // is stopped. A caller must therefore act on this return value, as asking again afterwards no
    // longer reports the expiry.
    EXPECT_TRUE(solver.check_time_limit());
    EXPECT_FALSE(solver.running);
    EXPECT_FALSE(solver.is_time_up());
}

// Text that matches no rule, the empty string included, gives steepest_edge without an error. The
// whole text must match: "dantzig-rule" begins with a valid name and still falls back.
TEST(simplex_param, pricing_rule_texts_ignore_letter_case) {
    struct rule_case {
        const char* text;
        pricing_rule rule;
    };
    const rule_case cases[] = {
        {"dantzig", pricing_rule::dantzig}, {"DEVEX", pricing_rule::devex},
        {"Steepest_Edge", pricing_rule::steepest_edge}, {"", pricing_rule::steepest_edge},
        {"devex ", pricing_rule::steepest_edge},  // the text is not trimmed
        {"dantzig-rule", pricing_rule::steepest_edge},
    };
    for (const rule_case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(get_pricing_rule(c.text), c.rule);
    }
}

}  // namespace
}  // namespace zb::kova::testing
