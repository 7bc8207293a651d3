// The GLCS parameter table: every row checked by the shared sweep, and the
// readers' fallbacks when no manager holds the table.

#include "solvers/glcs/glcs_param.h"

#include <gtest/gtest.h>

#include "core/testing/param_table_sweep.h"
#include "core/testing/test_root.h"

namespace {

using glcs::glcs_param;

TEST(glcs_param, every_row_is_sound) { zb::testing::sweep_param_table(glcs_param::rows(), "glcs."); }

TEST(glcs_param, readers_fall_back_to_the_defaults_without_a_manager) {
    zb::testing::log_capture log;  // a root without a parameter manager
    EXPECT_FALSE(glcs_param::get_bool(glcs_param::algorithm_enable));
    EXPECT_TRUE(glcs_param::get_bool(glcs_param::univ_cnf_parser_use));
    EXPECT_EQ(glcs_param::get_int(glcs_param::rand_seed), 91648253);
    EXPECT_EQ(glcs_param::get_int(glcs_param::subsump_lim), 1000);
    EXPECT_DOUBLE_EQ(glcs_param::get_double(glcs_param::clause_decay), 0.999);
    EXPECT_DOUBLE_EQ(glcs_param::get_double(glcs_param::search_time_limit), 3600.0);
    EXPECT_TRUE(log.entries().empty());
}

}  // namespace
