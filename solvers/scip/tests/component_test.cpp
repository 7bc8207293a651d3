// The scip component as the runner drives it: loading the library, both
// ways of reading the run's file, the outcome in the LP model, the solution
// and statistics files, and the early answers without a usable input.

#include "solvers/scip/scip_algorithm.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/stat/profiler.h"
#include "core/testing/test_root.h"
#include "model/lp_model.h"
#include "model/lp_storage.h"
#include "solvers/scip/scip_algorithm_impl.h"
#include "solvers/scip/scip_param.h"
#include "solvers/scip/tests/scip_test_support.h"

namespace {

using scipa::scip_algorithm_impl;
using scipa::testing::scip_env;
using zb::logs::level_type;

// scip_env plus a profiler, so statistics can be recorded and written.
struct component_env : scip_env {
    component_env() : root(table()) {}
    zb::service_table table() {
        zb::service_table t;
        t.log_manager = &log();
        t.param_manager = &params();
        t.file_system = &files();
        t.profiler = &profiler;
        return t;
    }
    zb::stat::profiler profiler;
    zb::testing::test_root root;
};

bool folder_has_file_starting(const std::string& folder, const std::string& prefix) {
    if (!std::filesystem::exists(folder)) return false;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().rfind(prefix, 0) == 0) return true;
    return false;
}

TEST(scip_component, facade_registers_the_table_and_is_off_by_default) {
    component_env env;
    scipa::scip_algorithm facade;
    EXPECT_FALSE(facade.is_enabled());
    EXPECT_EQ(scipa::scip_algorithm::get_name(), "SCIP");
    env.set({{"scip.algorithm_enable", "true"}});
    EXPECT_TRUE(facade.is_enabled());
}

TEST(scip_component, a_library_that_cannot_be_loaded_stops_init_memory) {
    const struct {
        const char* path;
        const char* error;
    } cases[] = {
        {nullptr, "Dynamic library <libscip.dll> loading error."},
        {"", "Dynamic library <> loading error."},
        {"/no/such/libscip.so", "Dynamic library </no/such/libscip.so> loading error."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        component_env env;
        if (c.path != nullptr) env.set({{"scip.lib_scip_path", c.path}});
        scip_algorithm_impl impl;
        EXPECT_FALSE(impl.init_memory());
        EXPECT_EQ(env.level_of(c.error), level_type::error);
        EXPECT_EQ(env.level_of("Failed to load SCIP library!"), level_type::warning);
    }
}

// One prepared component over the real library.
struct ready_component {
    explicit ready_component(component_env& env) {
        env.set({{"scip.lib_scip_path", scipa::testing::scip_library_path()}});
        ready = impl.init_memory() && impl.init();
    }
    scip_algorithm_impl impl;
    bool ready = false;
};

TEST(scip_component, solves_the_run_file_on_both_roads_and_writes_its_files) {
    SCIP_LIBRARY_OR_SKIP();
    for (const char* own_reader : {"true", "false"}) {
        SCOPED_TRACE(own_reader);
        component_env env;
        env.set({{"scip.use_zb_reader", own_reader},
                 {"scip.write_solution_dir", env.path("solutions")},
                 {"scip.saving_statistics", "true"},
                 {"scip.statistics_dir", env.path("stats")}});
        std::filesystem::create_directories(env.path("solutions"));
        std::filesystem::create_directories(env.path("stats"));
        ready_component run(env);
        ASSERT_TRUE(run.ready);
        run.impl.set_lp_file_name(env.file("small.lp", scipa::testing::c_small_mip));
        EXPECT_EQ(run.impl.app_main(), 30);
        EXPECT_EQ(run.impl.get_result_status(), zb::result_status::optimum);
        const zb::lp::lp_model& model = *run.impl.get_lp_model();
        const zb::lp::lp_solution& solution = model.get_solution();
        ASSERT_EQ(solution.get_x_size(), 2u);
        EXPECT_NEAR(solution.get_x(0), 4.0, 1e-9);
        EXPECT_NEAR(solution.get_x(1), 0.0, 1e-9);
        EXPECT_NEAR(solution.get_objective_value(), 20.0, 1e-9);
        EXPECT_EQ(model.get_solution_info().result_status, zb::result_status::optimum);
        EXPECT_TRUE(
            env.logged_part("  full solution : has 2 values; model objective value = 20.000000000000 {obj_sense=max}"));
        EXPECT_TRUE(folder_has_file_starting(env.path("solutions"), "solut"));
        EXPECT_TRUE(folder_has_file_starting(env.path("stats"), "stat"));
        EXPECT_TRUE(env.logged("statistics data : for <SCIP> algorithm has been successfully filled in."));
        run.impl.destroy();
        EXPECT_FALSE(run.impl.is_running());
    }
}

// The library's own parameters, given as "scip_" keys, are asked of a
// library loaded for the purpose before a run: unknown names and values the
// library refuses are named. Nothing is asked while the component is off.
TEST(scip_component, library_keys_it_refuses_are_named_before_a_run) {
    SCIP_LIBRARY_OR_SKIP();
    component_env env;
    env.set({{"scip_limits/time", "abc"}, {"scip_x/y", "1"}, {"scip_limits/nodes", "-5"}, {"scip_limits/gap", "0.01"}});
    scip_algorithm_impl impl;
    EXPECT_TRUE(impl.check_settings().empty()) << "the component is off";
    env.set({{"scip.algorithm_enable", "true"}, {"scip.lib_scip_path", "/no/such/libscip.so"}});
    EXPECT_TRUE(impl.check_settings().empty()) << "without a library the run says why";
    env.set({{"scip.lib_scip_path", scipa::testing::scip_library_path()}});
    const std::vector<std::string> expected = {
        "invalid value <-5> for parameter <scip_limits/nodes>: the SCIP library takes an integer within the "
        "parameter's bounds",
        "invalid value <abc> for parameter <scip_limits/time>: the SCIP library takes a number within the parameter's "
        "bounds",
        "unknown parameter <scip_x/y>: the SCIP library has no parameter <x/y>"};
    EXPECT_EQ(impl.check_settings(), expected);
}

TEST(scip_component, outcomes_without_a_solution) {
    SCIP_LIBRARY_OR_SKIP();
    const struct {
        const char* name;
        const char* own_reader;
        const char* text;  // null: no input file name
        int expected;
        const char* logged;
    } cases[] = {
        {"infeasible, system reader", "true", scipa::testing::c_infeasible_lp, 20,
         "Failed to get solution from SCIP solver"},
        {"infeasible, library reader", "false", scipa::testing::c_infeasible_lp, 20,
         "Failed to get solution from SCIP solver"},
        {"contradictory bounds", "true", "Minimize\n obj: x\nSubject To\n c: x >= 0\nBounds\n 2 <= x <= 1\nEnd\n", 20,
         "is infeasible by its input data (contradictory bounds or borders): solving is not started."},
        {"no input file", "true", nullptr, 0, "{SCIP} Input LP file name is empty!"},
        {"unreadable for the library", "false", "this is not a model\n", 101, nullptr},
        // Never reported as infeasible or optimal; the library may keep a
        // feasible point of it.
        {"unbounded", "true", scipa::testing::c_unbounded_lp, 22, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        component_env env;
        env.set({{"scip.use_zb_reader", c.own_reader}});
        ready_component run(env);
        ASSERT_TRUE(run.ready);
        if (c.text != nullptr) run.impl.set_lp_file_name(env.file("model.lp", c.text));
        EXPECT_EQ(run.impl.app_main(), c.expected);
        if (c.logged != nullptr) {
            EXPECT_TRUE(env.logged_part(c.logged)) << c.logged;
        }
        if (c.expected != 22) {
            EXPECT_FALSE(env.logged_part("  full solution :"));
        }
    }
}

TEST(scip_component, a_second_preparation_replaces_the_wrapper) {
    SCIP_LIBRARY_OR_SKIP();
    component_env env;
    ready_component run(env);
    ASSERT_TRUE(run.ready);
    const auto first = run.impl.get_wrapper();
    ASSERT_TRUE(run.impl.init_memory());
    EXPECT_EQ(env.level_of("Previous <scip_wrapper> will be destroyed."), level_type::notice);
    EXPECT_NE(run.impl.get_wrapper(), first);
    ASSERT_TRUE(run.impl.init());
    run.impl.set_lp_file_name(env.file("small.lp", scipa::testing::c_small_mip));
    EXPECT_EQ(run.impl.app_main(), 30);
}

}  // namespace
