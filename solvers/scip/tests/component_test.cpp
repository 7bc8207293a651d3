// The scip component as the runner drives it: loading the library, both
// ways of reading the run's file, the outcome in the LP model, the solution
// and statistics files, and the early answers without a usable input.

#include "solvers/scip/scip_algorithm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/stat/profiler.h"
#include "core/testing/test_root.h"
#include "model/lp_model.h"
#include "model/lp_storage.h"
#include "solvers/scip/scip_algorithm_impl.h"
#include "solvers/scip/scip_param.h"
#include "solvers/scip/scip_wrapper.h"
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

// The loader's own reason follows the load error, with where to point
// "scip.lib_scip_path" instead.
TEST(scip_component, a_library_that_cannot_be_loaded_stops_init_memory) {
    const struct {
        const char* name;
        const char* path;  // null: the default; "folder" and "text" are made in the scratch folder
        const char* reason;
    } cases[] = {
        {"default", nullptr, "libscip.dll: cannot open shared object file: No such file or directory"},
        {"empty", "", "the library path is empty"},
        {"missing", "/no/such/libscip.so",
         "/no/such/libscip.so: cannot open shared object file: No such file or directory"},
        {"folder", "folder", "Is a directory"},
        {"text file", "text", "invalid ELF header"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        component_env env;
        std::string path = c.path != nullptr ? c.path : "libscip.dll";
        if (path == "folder") {
            path = env.path("folder");
            std::filesystem::create_directories(path);
        } else if (path == "text") {
            path = env.file("libtext.so", std::string(300, 'x') + "\n");
        }
        if (c.path != nullptr) env.set({{"scip.lib_scip_path", path}});
        scip_algorithm_impl impl;
        EXPECT_FALSE(impl.init_memory());
        EXPECT_EQ(env.level_of("Dynamic library <" + path + "> loading error."), level_type::error);
        const std::vector<std::string> problems = env.problems();
        const auto reason = std::find_if(problems.begin(), problems.end(), [&](const std::string& text) {
            return text.find(c.reason) != std::string::npos &&
                   text.find(scipa::c_lib_scip_path_hint) != std::string::npos;
        });
        ASSERT_NE(reason, problems.end()) << c.reason;
        EXPECT_EQ(env.level_of(*reason), level_type::error);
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
    const std::vector<zb::refused_setting> expected = {
        {"scip_limits/nodes",
         "invalid value <-5> for parameter <scip_limits/nodes>: the SCIP library takes an integer within the "
         "parameter's bounds"},
        {"scip_limits/time",
         "invalid value <abc> for parameter <scip_limits/time>: the SCIP library takes a number within the "
         "parameter's bounds"},
        {"scip_x/y", "unknown parameter <scip_x/y>: the SCIP library has no parameter <x/y>"}};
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
        const char* file = "model.lp";
        bool storage = false;  // a storage handed in beside (or instead of) the file
    } cases[] = {
        {"infeasible, system reader", "true", scipa::testing::c_infeasible_lp, 20,
         "Failed to get solution from SCIP solver"},
        {"infeasible, library reader", "false", scipa::testing::c_infeasible_lp, 20,
         "Failed to get solution from SCIP solver"},
        {"contradictory bounds", "true", "Minimize\n obj: x\nSubject To\n c: x >= 0\nBounds\n 2 <= x <= 1\nEnd\n", 20,
         "is infeasible by its input data (contradictory bounds or borders): solving is not started."},
        {"no input file", "true", nullptr, 0, "{SCIP} Input LP file name is empty!"},
        // A storage this road cannot take is an error with its reason.
        {"a storage and no file", "true", nullptr, 101, scipa::c_model_files_only, "model.lp", true},
        {"unreadable for the library", "false", "this is not a model\n", 101, "SCIP model after loading is empty"},
        // The library has no reader for these: the run ends at the failed
        // read, nothing more is asked of the instance.
        {"a QPS file for the library", "false", "NAME q\nROWS\n N obj\nENDATA\n", 101,
         "SCIP has no reader for the file name extension of <", "model.qps"},
        {"an unknown extension for the library", "false", scipa::testing::c_small_mip, 101, "(error code = -11)",
         "model.xyz"},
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
        if (c.text != nullptr) run.impl.set_lp_file_name(env.file(c.file, c.text));
        if (c.storage) run.impl.set_lp_storage(std::make_shared<zb::lp::lp_storage>());
        EXPECT_EQ(run.impl.app_main(), c.expected);
        if (c.logged != nullptr) {
            EXPECT_TRUE(env.logged_part(c.logged)) << c.logged;
        }
        EXPECT_FALSE(env.logged_part("cannot call method"));
        EXPECT_FALSE(env.logged("Unable to get main LP model from SCIP wrapper"));
        if (c.expected != 22) {
            EXPECT_FALSE(env.logged_part("  full solution :"));
        }
    }
}

// SCIP's answer is judged by the one verdict on an answer, at SCIP's own
// feasibility tolerance. A semi-continuous column x in {0} or [2, 1e9] is
// given to SCIP with a switch s (x <= 1e9 s, x >= 2 s); with presolve and
// propagation off SCIP takes s = 1.5e-9 as integral and answers x = 1.5,
// which the model does not allow: an error naming the column. With them on,
// SCIP finds the optimum 0; the row of terms of 4.5e10 that leaves a
// round-off of 1.8e-6 is no fault.
TEST(scip_component, an_answer_that_fails_the_point_check_is_an_error) {
    SCIP_LIBRARY_OR_SKIP();
    const char* semi =
        "Maximize\n obj: x\nSubject To\n r: x <= 1.5\nBounds\n 2 <= x <= 1000000000\n"
        "semi-continuous\n x\nEnd\n";
    const char* big_terms =
        "Minimize\n obj: z\nSubject To\n def: 79134.6545 x0 + 15109.999999999998 x1 + 74800 x2 + 33340 x3 - z = 0\n"
        " floor: z >= 44869349101.5\nBounds\n 0 <= x0 <= 1000000\n 0 <= x1 <= 1000000\n 0 <= x2 <= 1000000\n"
        " 0 <= x3 <= 1000000\n z free\nGeneral\n x0 x1 x2 x3\nEnd\n";
    const std::map<std::string, std::string>& search_off = scipa::testing::search_off_keys();
    const struct {
        const char* name;
        const char* text;
        bool search_off;
        int expected;
        double objective;
    } cases[] = {
        {"semi-continuous, presolve and propagation off", semi, true, 101, 1.5},
        {"semi-continuous", semi, false, 30, 0.0},
        {"terms of 4.5e10", big_terms, false, 30, 44869349101.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        component_env env;
        if (c.search_off) env.set(search_off);
        ready_component run(env);
        ASSERT_TRUE(run.ready);
        run.impl.set_lp_file_name(env.file("model.lp", c.text));
        EXPECT_EQ(run.impl.app_main(), c.expected);
        const zb::lp::lp_model& model = *run.impl.get_lp_model();
        EXPECT_EQ(static_cast<int>(model.get_solution_info().result_status), c.expected);
        EXPECT_NEAR(model.get_solution().get_objective_value(), c.objective, 1e-6 * std::max(1.0, c.objective));
        EXPECT_EQ(env.logged_part("The MIP answer of model <model> fails the point check: column <x> (0) = 1.5 is "
                                  "neither 0 nor within its limits [2, 1000000000]"),
                  c.expected == 101);
    }
}

// A library point that breaks the row rule is no optimum: max 3 x + 2 y over
// integers with 2 x + 3 y <= 54000001 and 4 x + y <= 40000003 comes back at
// (6600001, 13600000), both rows 1 above their sides (within the library's
// 1e-6 of the sides). Solved again at a tighter tolerance it ends at the
// optimum 47000001, judged at the first solve's tolerance, and says so.
TEST(scip_component, a_point_that_breaks_the_row_rule_is_solved_again) {
    SCIP_LIBRARY_OR_SKIP();
    const char* text =
        "Maximize\n obj: 3 x + 2 y\nSubject To\n c1: 2 x + 3 y <= 54000001\n c2: 4 x + y <= 40000003\n"
        "General\n x y\nEnd\n";
    component_env env;
    ready_component run(env);
    ASSERT_TRUE(run.ready);
    run.impl.set_lp_file_name(env.file("model.lp", text));
    EXPECT_EQ(run.impl.app_main(), 30);
    const zb::lp::lp_model& model = *run.impl.get_lp_model();
    EXPECT_NEAR(model.get_solution().get_objective_value(), 47000001, 1e-6);
    EXPECT_TRUE(model.check_point(model.get_solution().get_full_x(), 1e-6, zb::lp::point_demands::mip).passed());
    EXPECT_TRUE(
        env.logged_part("The answer was solved again at numerics/feastol = 1e-09; its point is judged at 1e-06"));
    // The library's tolerance is the run's again for a later run.
    double feastol = 0;
    ASSERT_TRUE(run.impl.get_wrapper()->get_real_param("numerics/feastol", feastol));
    EXPECT_EQ(feastol, 1e-6);
}

// When the tighter solve does not mend the row, the integer columns are fixed
// at their printed values and the continuous rest is solved again. A switch
// of 1e12 with presolve and propagation off: the library takes y = 1e-10 as
// integral at either tolerance and answers x = 100, and with y printed as 0
// the row sw breaks by 100. Fixed at y = 0 the rest gives x = 0, z = 50, the
// optimum -50; it misses the first solve's dual bound (about 100), so it is
// FEASIBLE. Without z, the row lo cannot hold at y = 0: that solve has no
// point, and the answer is ERROR with the row named.
TEST(scip_component, a_point_the_tighter_solve_cannot_mend_is_solved_with_the_integers_fixed) {
    SCIP_LIBRARY_OR_SKIP();
    const std::map<std::string, std::string>& search_off = scipa::testing::search_off_keys();
    const struct {
        const char* name;
        const char* objective_row;
        const char* lo;
        int expected;
        double objective;
        const char* logged;
    } cases[] = {
        {"the fixed solve repairs the point", "obj: x - 1000 y - z", "lo: x + z + 1000000000000 y >= 50", 10, -50.0,
         "The repaired point has the objective -50"},
        {"the fixed solve has no point", "obj: x - 1000 y", "lo: x + 1000000000000 y >= 50", 101, 100.0,
         "fails the point check: row <sw> (0) has the activity 100, above its right side 0 by 100"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = std::string("Maximize\n ") + c.objective_row +
                                 "\nSubject To\n sw: x - 1000000000000 y <= 0\n " + c.lo +
                                 "\nBounds\n 0 <= x <= 100\n 0 <= z <= 100\nBinary\n y\nEnd\n";
        component_env env;
        env.set(search_off);
        ready_component run(env);
        ASSERT_TRUE(run.ready);
        run.impl.set_lp_file_name(env.file("model.lp", text));
        EXPECT_EQ(run.impl.app_main(), c.expected);
        EXPECT_TRUE(env.logged_part("solved again with the integer columns fixed at their printed values"));
        EXPECT_TRUE(env.logged_part(c.logged)) << c.logged;
        // The log names the repaired status as the LP answer prints it.
        if (c.expected == 10) {
            EXPECT_TRUE(env.logged_part("): result status FEASIBLE."));
        }
        const zb::lp::lp_model& model = *run.impl.get_lp_model();
        EXPECT_EQ(static_cast<int>(model.get_solution_info().result_status), c.expected);
        EXPECT_NEAR(model.get_solution().get_objective_value(), c.objective, 1e-6);
        EXPECT_EQ(model.check_point(model.get_solution().get_full_x(), 1e-6, zb::lp::point_demands::mip).passed(),
                  c.expected != 101);
    }
}

// Models with a quadratic objective and their optima (by hand, and by
// enumeration of the integer points for the integer one). The solution holds
// the model's columns only, and its objective is the model's own. The
// library stops within its own gap and feasibility tolerances (1e-4 and
// 1e-6), so a point may sit that far from the optimum.
TEST(scip_component, a_quadratic_objective_is_solved_exactly) {
    SCIP_LIBRARY_OR_SKIP();
    const struct {
        const char* name;
        const char* text;
        double objective;
        std::vector<double> x;
    } cases[] = {
        {"convex, bounded column",
         "Minimize\n obj: -2 x + [ 2 x ^ 2 ] / 2\nSubject To\n c: x <= 5\nBounds\n x <= 5\nEnd\n",
         -1.0,
         {1.0}},
        {"convex, free columns, constant",
         "Minimize\n obj: -2 x - 4 y + 3 + [ 2 x ^ 2 + 2 y ^ 2 ] / 2\nSubject To\n c: x + y <= 10\n"
         "Bounds\n x free\n y free\nEnd\n",
         -2.0,
         {1.0, 2.0}},
        {"portfolio, cross terms",
         "Minimize\n risk: [ 0.08 s ^ 2 + 0.024 s * b + 0.004 s * g + 0.02 b ^ 2 + 0.002 b * g + 0.06 g ^ 2 ] / 2\n"
         "Subject To\n budget: s + b + g = 1\n target: 0.12 s + 0.05 b + 0.07 g >= 0.08\nEnd\n",
         0.0104445018069,
         {0.348476995839, 0.371192489597, 0.280330514564}},
        {"concave, maximised", "Maximize\n obj: 4 x + [ -2 x ^ 2 ] / 2\nSubject To\n c: x <= 10\nEnd\n", 4.0, {2.0}},
        {"convex, maximised at a vertex",
         "Maximize\n obj: [ 2 x ^ 2 ] / 2\nSubject To\n c: x <= 2\nBounds\n -3 <= x\nEnd\n",
         9.0,
         {-3.0}},
        {"indefinite, minimised",
         "Minimize\n obj: -5 x0 - 8 x1 + [ 3 x0 ^ 2 + 12 x0 * x1 + 2 x1 ^ 2 ] / 2\nSubject To\n c: x0 + x1 <= 80\n"
         "Bounds\n -4 <= x0 <= 3\n -2 <= x1 <= 5\nEnd\n",
         -91.0,
         {-4.0, 5.0}},
        {"integer",
         "Minimize\n obj: -5.2 x + [ 2 x ^ 2 ] / 2\nSubject To\n c: x <= 10\nGeneral\n x\nEnd\n",
         -6.6,
         {3.0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        component_env env;
        ready_component run(env);
        ASSERT_TRUE(run.ready);
        run.impl.set_lp_file_name(env.file("model.lp", c.text));
        EXPECT_EQ(run.impl.app_main(), 30);
        const zb::lp::lp_solution& solution = run.impl.get_lp_model()->get_solution();
        ASSERT_EQ(solution.get_x_size(), c.x.size());
        for (std::size_t j = 0; j < c.x.size(); ++j) EXPECT_NEAR(solution.get_x(j), c.x[j], 1e-3) << j;
        EXPECT_NEAR(solution.get_objective_value(), c.objective, 1e-6 * std::max(1.0, std::fabs(c.objective)));
    }
}

// A QP whose first optimum holds by no certificate: min sum c_j x_j +
// 0.00025 x_j^2 (j >= 2) over a convex sequence x_1..x_20 of slopes within
// 0.012 (c_j = 0.01 ((7 j) mod 5 - 2)), its optimum -0.00237948. The
// library's first multipliers bound it only to 2e-5; solved again without
// its presolve and propagation at tighter tolerances, its multipliers prove
// it. With a presolve the user set, that solve keeps it and proves nothing:
// the answer is UNKNOWN. Either way the library's parameters are the run's
// again after that solve, those the user set too.
std::string convex_fit_qps() {
    const int n = 20;
    std::string rows = "ROWS\n N obj\n";
    std::map<int, std::vector<std::pair<std::string, int>>> cells;
    std::string sides = "RHS\n";
    std::string ranges = "RANGES\n";
    for (int i = 1; i < n; ++i) {
        const std::string name = "s" + std::to_string(i);
        rows += " L " + name + "\n";
        cells[i].push_back({name, -2000});
        cells[i + 1].push_back({name, 2000});
        sides += " rhs " + name + " 24\n";
        ranges += " rng " + name + " 48\n";
    }
    for (int i = 2; i < n; ++i) {
        const std::string name = "k" + std::to_string(i);
        rows += " L " + name + "\n";
        cells[i - 1].push_back({name, -2000});
        cells[i].push_back({name, 4000});
        cells[i + 1].push_back({name, -2000});
    }
    std::string columns = "COLUMNS\n";
    std::string bounds = "BOUNDS\n";
    std::string quadratic = "QUADOBJ\n";
    for (int j = 1; j <= n; ++j) {
        const std::string x = "x" + std::to_string(j);
        if (j >= 2) {
            char cost[32];
            std::snprintf(cost, sizeof cost, "%.2f", 0.01 * ((7 * j) % 5 - 2));
            columns += " " + x + " obj " + cost + "\n";
            quadratic += " " + x + " " + x + " 0.0005\n";
        }
        for (const auto& [row, value] : cells[j]) columns += " " + x + " " + row + " " + std::to_string(value) + "\n";
        bounds += " FR bnd " + x + "\n";
    }
    return "NAME fit\n" + rows + columns + sides + ranges + bounds + quadratic + "ENDATA\n";
}

TEST(scip_component, a_qp_optimum_without_a_certificate_is_solved_again_at_tighter_tolerances) {
    SCIP_LIBRARY_OR_SKIP();
    const struct {
        const char* name;
        std::map<std::string, std::string> keys;
        const char* how;
        int outcome;
        const char* end;
    } cases[] = {
        {"library defaults",
         {},
         "the QP is solved again without the library's presolve, propagation",
         30,
         "The QP's solve at the tighter tolerances proves its OPTIMUM."},
        {"user's tolerances and presolve",
         {{"scip_numerics/feastol", "2e-6"},
          {"scip_numerics/dualfeastol", "3e-7"},
          {"scip_limits/gap", "1e-9"},
          {"scip_presolving/maxrounds", "5"}},
         "the QP is solved again at numerics/feastol = 2e-08, numerics/dualfeastol = 3e-09 and no gap",
         0,
         "The QP's solve at the tighter tolerances proves no OPTIMUM either"},
    };
    const char* reals[] = {"numerics/feastol", "numerics/dualfeastol", "limits/gap", "limits/absgap"};
    const char* ints[] = {"presolving/maxrounds", "propagating/maxrounds", "propagating/maxroundsroot"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        component_env env;
        env.set(c.keys);
        ready_component run(env);
        ASSERT_TRUE(run.ready);
        run.impl.set_lp_file_name(env.file("fit.qps", convex_fit_qps()));
        const scipa::scip_wrapper& library = *run.impl.get_wrapper();
        std::map<std::string, double> before;
        for (const char* name : reals) ASSERT_TRUE(library.get_real_param(name, before[name])) << name;
        std::map<std::string, int> rounds;
        for (const char* name : ints) ASSERT_TRUE(library.get_int_param(name, rounds[name])) << name;
        // The user's keys reach the library when the run starts.
        for (const auto& [key, text] : c.keys) {
            const std::string name = key.substr(std::string("scip_").size());
            if (before.count(name) != 0) before[name] = std::stod(text);
            if (rounds.count(name) != 0) rounds[name] = std::stoi(text);
        }
        EXPECT_EQ(run.impl.app_main(), c.outcome);
        EXPECT_TRUE(env.logged_part(c.how));
        EXPECT_TRUE(env.logged_part(c.end));
        if (c.outcome == 30) {
            const double objective = run.impl.get_lp_model()->get_solution().get_objective_value();
            EXPECT_GE(objective, -0.00237948 - 1e-12);
            EXPECT_LE(objective, -0.00237948 + 1e-6 * 0.00237948);
        }
        for (const char* name : reals) {
            double value = 0;
            ASSERT_TRUE(library.get_real_param(name, value)) << name;
            EXPECT_EQ(value, before[name]) << name;
        }
        for (const char* name : ints) {
            int value = 0;
            ASSERT_TRUE(library.get_int_param(name, value)) << name;
            EXPECT_EQ(value, rounds[name]) << name;
        }
    }
}

// The dense least-squares QP min 1/2 |Mx|^2 + 1'Mx (M the 10 x 10 matrix of
// 0..99 row by row, free columns): P = M'M has rank 2 and q = M'1 lies in
// its range, so the objective 1/2 |Mx + 1|^2 - 5 is bounded below by -5.
// The library answers it UNBOUNDED; no direction of recession confirms that,
// and solved again with its objective as a sum of squares it reaches -5 (a
// stop at the run's node limit, or an optimum). Models that are unbounded
// along a direction that keeps the quadratic part constant, or along one of
// a column whose square falls, stay UNBOUNDED.
std::string least_squares_qps(int n) {
    // (M'M)_ij = sum_k M_ki M_kj, M_ki = k n + i.
    std::string text = "NAME LSQ\nROWS\n N obj\nCOLUMNS\n";
    const auto m = [n](int k, int i) { return static_cast<double>(k * n + i); };
    for (int i = 0; i < n; ++i) {
        double q = 0;
        for (int k = 0; k < n; ++k) q += m(k, i);
        text += " x" + std::to_string(i) + " obj " + std::to_string(static_cast<long long>(q)) + "\n";
    }
    text += "RHS\nBOUNDS\n";
    for (int i = 0; i < n; ++i) text += " FR bnd x" + std::to_string(i) + "\n";
    text += "QUADOBJ\n";
    for (int j = 0; j < n; ++j) {
        for (int i = j; i < n; ++i) {
            double p = 0;
            for (int k = 0; k < n; ++k) p += m(k, i) * m(k, j);
            text += " x" + std::to_string(i) + " x" + std::to_string(j) + " " +
                    std::to_string(static_cast<long long>(p)) + "\n";
        }
    }
    return text + "ENDATA\n";
}

TEST(scip_component, an_unbounded_claim_for_a_quadratic_objective_is_checked) {
    SCIP_LIBRARY_OR_SKIP();
    const std::string least_squares = least_squares_qps(10);
    const struct {
        const char* name;
        std::string text;
        const char* file;
        std::vector<int> expected;  // the statuses that may stand
        double objective;           // of the answer with a point
        const char* logged;
    } cases[] = {
        {"least squares, bounded",
         least_squares,
         "model.qps",
         {102, 30},
         -5.0,
         "The library answered UNBOUNDED, but the quadratic objective has no direction of recession along which "
         "the objective falls (the direction LP's best direction fails: the objective does not fall along the ray "
         "(slope"},
        {"-x + (y - z)^2, free columns",
         "Minimize\n obj: -x + [ 2 y ^ 2 - 4 y * z + 2 z ^ 2 ] / 2\nBounds\n x free\n y free\n z free\nEnd\n",
         "model.lp",
         {22},
         0.0,
         "a direction of recession keeps the quadratic objective constant and its linear part falls along it"},
        {"x + y^2 under a row",
         "Minimize\n obj: x + [ 2 y ^ 2 ] / 2\nSubject To\n r: x - y <= 4\nBounds\n x free\n y free\nEnd\n",
         "model.lp",
         {22},
         0.0,
         "a direction of recession keeps the quadratic objective constant and its linear part falls along it"},
        {"not convex, y - x^2",
         "Minimize\n obj: y + [ -2 x ^ 2 ] / 2\nBounds\n x free\nEnd\n",
         "model.lp",
         {22},
         0.0,
         "the quadratic objective falls without end along a direction of recession that moves column <x> alone"},
        {"maximised, x - y^2",
         "Maximize\n obj: x - [ 2 y ^ 2 ] / 2\nSubject To\n r: x + y >= -3\nBounds\n x free\n y free\nEnd\n",
         "model.lp",
         {22},
         0.0,
         "a direction of recession keeps the quadratic objective constant and its linear part falls along it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        component_env env;
        // A node limit ends the second solve of the least-squares model
        // (the library's first takes some 17000 nodes to claim UNBOUNDED,
        // the second finds -5 at its root), whatever the machine's speed.
        env.set({{"scip_limits/nodes", "30000"}});
        ready_component run(env);
        ASSERT_TRUE(run.ready);
        run.impl.set_lp_file_name(env.file(c.file, c.text.c_str()));
        const int status = run.impl.app_main();
        EXPECT_NE(std::find(c.expected.begin(), c.expected.end(), status), c.expected.end()) << status;
        EXPECT_TRUE(env.logged_part(c.logged)) << c.logged;
        const zb::lp::lp_model& model = *run.impl.get_lp_model();
        if (status != 22) {
            EXPECT_EQ(static_cast<int>(model.get_solution_info().result_status), status);
            ASSERT_TRUE(model.is_solution_valid());
            EXPECT_NEAR(model.get_solution().get_objective_value(), c.objective, 1e-5);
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
