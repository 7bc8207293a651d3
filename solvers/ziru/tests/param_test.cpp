// The MaxSAT parameter table: every row checked by the shared sweep, values
// clamped to their bounds, a second registration keeping the first.

#include <gtest/gtest.h>

#include "core/testing/param_table_sweep.h"
#include "solvers/ziru/tests/ziru_test_util.h"

namespace {

using omsat::ziru_param;

TEST(ziru_param, every_row_is_sound) {
    // Pins the table size, so adding or removing a row fails here until the count is changed too.
    EXPECT_EQ(ziru_param::rows().size(), 42u);
    zb::testing::sweep_param_table(ziru_param::rows(), "ziru.");
}

TEST(ziru_param, values_are_clamped_and_a_second_registration_keeps_them) {
    // The overrides must be in place before the reads below: one under its lower bound, one over
    // its upper, one negative yet in range, and a flag.
    omsat::testing::ziru_env env({{"ziru.weight_scale_level", "0"},
                                  {"ziru.global_time_limit", "1000000"},
                                  {"ziru.core_g_phase_limit", "-1"},
                                  {"ziru.quiet_mode", "true"}});
    // 0 is raised to the lower bound 1.
    EXPECT_EQ(ziru_param::get_int(ziru_param::weight_scale_level), 1);
    // 1000000 is cut to the upper bound 864000.
    EXPECT_DOUBLE_EQ(ziru_param::get_double(ziru_param::global_time_limit), 864000.0);
    // -1 comes back unchanged, so negative values are legal for this row.
    EXPECT_DOUBLE_EQ(ziru_param::get_double(ziru_param::core_g_phase_limit), -1.0);
    // Not overridden above, so this reads the default.
    EXPECT_EQ(ziru_param::get_string(ziru_param::preprocess_techniques), "[u]#[uvsrgVGc]");
    // Registers again on the same params; the two reads after it must still see the earlier
    // values, the clamped 1 included.
    ziru_param::init_map(env.params());
    EXPECT_TRUE(ziru_param::get_bool(ziru_param::quiet_mode));
    EXPECT_EQ(ziru_param::get_int(ziru_param::weight_scale_level), 1);
}

}  // namespace
