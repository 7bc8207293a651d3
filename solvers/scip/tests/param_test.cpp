// The scip parameter table: every row checked by the shared sweep, and the
// defaults the component relies on.

#include "solvers/scip/scip_param.h"

#include <gtest/gtest.h>

#include "core/testing/param_table_sweep.h"
#include "core/testing/test_root.h"

namespace {

using scipa::scip_param;

TEST(scip_param, every_row_is_sound) { zb::testing::sweep_param_table(scip_param::rows(), "scip."); }

TEST(scip_param, defaults_keep_the_component_off_and_name_the_default_library) {
    zb::testing::log_capture log;
    EXPECT_EQ(scip_param::rows().size(), 9u);
    EXPECT_FALSE(scip_param::get_bool(scip_param::algorithm_enable));
    EXPECT_TRUE(scip_param::get_bool(scip_param::use_zb_reader));
    EXPECT_EQ(scip_param::get_string(scip_param::lib_scip_path), "libscip.dll");
    EXPECT_EQ(scip_param::get_string(scip_param::write_solution_prefix), "solut");
    EXPECT_EQ(scip_param::get_string(scip_param::statistics_prefix), "stat");
    EXPECT_EQ(scip_param::get_string(scip_param::write_solution_dir), "");
}

}  // namespace
