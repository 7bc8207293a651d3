// The parallel-MIP controller: settings clamped on a copy, and a run that
// hands a pure LP back as it was.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>

#include "core/testing/service_env.h"
#include "model/lp_model.h"
#include "model/lp_storage.h"
#include "solvers/pmip/pm_controller.h"

namespace zb::kova::testing {
namespace {

// max 3 x0 + 2 x1  s.t.  x0 + x1 <= 4,  x0 + 3 x1 <= 6,  0 <= x0 <= 3,  x1 >= 0.
std::shared_ptr<zb::lp::lp_storage> small_max_lp() {
    auto st = std::make_shared<zb::lp::lp_storage>();
    st->set_model_name("tiny");
    const double inf = std::numeric_limits<double>::infinity();
    st->add_var(zb::lp::name_string("x0"));
    st->set_var_bound_info(0, 0, 3);
    st->add_var(zb::lp::name_string("x1"));
    st->set_var_bound_info(1, 0, inf);
    st->update_objective_size(2);
    st->add_objective_item(0, 3);
    st->add_objective_item(1, 2);
    st->add_row_info(zb::lp::ineq_type::less_equal, zb::lp::name_string("r0"));
    st->set_row_borders(0, -inf, 4);
    st->add_cell(0, 0, 1);
    st->add_cell(0, 1, 1);
    st->add_row_info(zb::lp::ineq_type::less_equal, zb::lp::name_string("r1"));
    st->set_row_borders(1, -inf, 6);
    st->add_cell(1, 0, 1);
    st->add_cell(1, 1, 3);
    st->set_maximization(true);
    st->validate_data();
    st->build_var_map();
    return st;
}

TEST(pmip_controller, clamps_a_copy_of_its_settings) {
    zb::testing::service_env env({}, "velmar_pmip");
    pmip::pm_controller controller;
    EXPECT_TRUE(env.log().entries().empty());  // construction logs nothing
    pmip::work_desc desc;
    desc.thread_count = 1;
    desc.time_limit = 0.5;
    desc.node_limit = 2;
    desc.iteration_limit = 0;
    desc.gap_threshold = -0.5;
    EXPECT_TRUE(controller.init(desc));
    EXPECT_EQ(desc.thread_count, 1u);  // the caller's record is unchanged
    EXPECT_TRUE(env.logged("Number of MIP threads (currently 1) will be set to 2 (it is minimum)"));
    EXPECT_TRUE(env.logged("Node time limit (currently 0.500) cannot be less than 1 sec."));
    EXPECT_TRUE(env.logged("Node limit (currently 2) cannot be less than 3."));
    EXPECT_TRUE(env.logged_part("  gap threshold : 0.000000"));

    struct clamp_case {
        std::uint32_t threads;
        std::uint32_t expected;
    };
    for (const clamp_case& c : {clamp_case{256, 256}, clamp_case{257, 256}, clamp_case{2, 2}}) {
        pmip::work_desc d;
        d.thread_count = c.threads;
        d.gap_threshold = 2.0;
        pmip::pm_controller::verify_limits(d);
        EXPECT_EQ(d.thread_count, c.expected);
        EXPECT_EQ(d.gap_threshold, 1.0);
        EXPECT_EQ(d.iteration_limit, 1000000000u);
    }
}

TEST(pmip_controller, a_run_leaves_a_pure_lp_untouched) {
    zb::testing::service_env env({}, "velmar_pmip");
    auto model = std::make_shared<zb::lp::lp_model>();
    ASSERT_TRUE(model->init_from_storage(small_max_lp(), false));
    const double cost = model->get_objective_coef(0);
    pmip::pm_controller controller;
    EXPECT_FALSE(controller.set_model(nullptr));
    EXPECT_TRUE(env.logged("Original LP model for PMIP is empty!"));
    ASSERT_TRUE(controller.set_model(model));
    EXPECT_FALSE(model->get_maximization());  // minimised while the run lasts
    EXPECT_EQ(controller.optimize(), zb::result_status::unknown);
    EXPECT_TRUE(model->get_maximization());
    EXPECT_EQ(model->get_objective_coef(0), cost);
    EXPECT_EQ(controller.get_input_model(), model);
    EXPECT_EQ(controller.get_mip_node_count(), 0u);
    EXPECT_EQ(controller.get_best_mip_node_id(), ~0ull);
}

}  // namespace
}  // namespace zb::kova::testing
