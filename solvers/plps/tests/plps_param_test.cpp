// The "plps." parameter table: every row checked by the shared sweep, the
// values right after registration, the manager's clamping of the cycle count,
// and a second registration.

#include <gtest/gtest.h>

#include <cstddef>
#include <limits>

#include "core/testing/param_table_sweep.h"
#include "solvers/plps/problem/plps_param.h"
#include "solvers/plps/presolve/tests/plps_env.h"

namespace plps::testing {
namespace {

TEST(plps_param, every_row_is_sound) { zb::testing::sweep_param_table(plps_param::rows(), "plps."); }

TEST(plps_param, registration_gives_the_defaults) {
    // The environment registers the table on construction, so the reads below see values no test
    // has set.
    plps_env env;
    // The row count is pinned here and again in the second-registration test; adding or removing a
    // row means changing both.
    EXPECT_EQ(plps_param::rows().size(), 59u);
    EXPECT_FALSE(plps_param::get_bool(plps_param::algorithm_enable));
    EXPECT_EQ(plps_param::get_int(plps_param::max_threads), 0);
    EXPECT_EQ(plps_param::get_int(plps_param::presolve_cycles), 1);
    EXPECT_DOUBLE_EQ(plps_param::get_double(plps_param::feasibility_tolerance), 1e-6);
    // Compared exactly, because EXPECT_DOUBLE_EQ tolerates 4 ULPs and would also accept the
    // largest finite double in place of infinity.
    EXPECT_EQ(plps_param::get_double(plps_param::time_limit), std::numeric_limits<double>::infinity());
    EXPECT_EQ(env.params().get_double(plps_param::bound_tightening_offset), 1e-4);
    // The descriptor holds its minimum as text, so the spelling of the number matters as well as
    // its value.
    EXPECT_EQ(env.params().get_param_desc(plps_param::bound_tightening_offset).min, "-1e+300");
    EXPECT_EQ(env.params().get_inverse_param("plps.max_consec_rounds_bound_chan"),
              plps_param::max_consec_rounds_bound_chan);
    EXPECT_EQ(env.params().get_inverse_param("plps.apply_res_immediat_sequent"),
              plps_param::apply_res_immediat_sequent);
}

TEST(plps_param, values_outside_the_range_are_clamped_by_the_manager) {
    plps_env env;
    // One value lies below its range and one above: 0 is raised to 1 and 300 is lowered to 256.
    env.set({{"plps.presolve_cycles", "0"}, {"plps.max_threads", "300"}});
    EXPECT_EQ(plps_param::get_int(plps_param::presolve_cycles), 1);
    EXPECT_EQ(plps_param::get_int(plps_param::max_threads), 256);
    EXPECT_TRUE(
        env.contains("Setting <int> parameter <plps.presolve_cycles>: value <0> is less than minimum <1>. "
                     "Value will be equal to minimum."));
}

TEST(plps_param, a_second_registration_keeps_the_values_and_warns_per_row) {
    plps_env env;
    // A changed value is what tells keeping from resetting: the check on 7 works only while the
    // default of max_rounds is different.
    env.set({{"plps.max_rounds", "7"}});
    // Emptied so that the count below covers the second registration alone.
    env.log().reset();
    plps_param::init_map(env.params());
    EXPECT_EQ(plps_param::get_int(plps_param::max_rounds), 7);
    EXPECT_EQ(env.lines_with("already exists in map").size(), static_cast<std::size_t>(59));
    EXPECT_TRUE(env.contains("Such key(6001) already exists in map. Value<plps.algorithm_enable> will not be added."));
}

}  // namespace
}  // namespace plps::testing
