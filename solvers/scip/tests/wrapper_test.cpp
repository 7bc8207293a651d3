// The wrapper against the real library: binding, life cycle, parameters,
// solving and the statuses it reports, the records read through the
// library's accessors, and the stop on an expired global timer.

#include "solvers/scip/scip_param.h"
#include "solvers/scip/scip_wrapper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>
#include <memory>
#include <string>

#include "core/events/dispatcher.h"
#include "core/testing/corpus.h"
#include "core/testing/test_root.h"
#include "formats/lp_parser_system.h"
#include "model/lp_model.h"
#include "model/lp_solution.h"
#include "model/lp_storage.h"
#include "solvers/scip/tests/scip_test_support.h"

namespace {

using scipa::scip_wrapper;
using scipa::testing::inf;
using scipa::testing::scip_env;
using zb::result_status;

// A stop by a limit or an interrupt is a timeout with its cause, as the
// time limit is: the best point found stands, unproven. The table holds the
// library's own numbers, so a named status that drifted from them fails.
TEST(scip_wrapper_status, library_statuses_map_by_their_meaning) {
    using zb::lp::end_cause;
    const struct {
        int status;
        result_status expected;
        end_cause cause;
        const char* meaning;
    } cases[] = {
        {0, result_status::unknown, end_cause::none, "unknown"},
        {1, result_status::optimum, end_cause::none, "optimal"},
        {2, result_status::infeasible, end_cause::none, "infeasible"},
        {3, result_status::unbounded, end_cause::none, "unbounded: never infeasible"},
        {4, result_status::unknown, end_cause::none, "infeasible or unbounded"},
        {10, result_status::timeout, end_cause::interrupted, "user interrupt"},
        {11, result_status::timeout, end_cause::interrupted, "terminated"},
        {15, result_status::unknown, end_cause::none, "between the groups"},
        {20, result_status::timeout, end_cause::node_limit, "node limit"},
        {21, result_status::timeout, end_cause::node_limit, "total node limit"},
        {22, result_status::timeout, end_cause::node_limit, "stall node limit"},
        {23, result_status::timeout, end_cause::time_limit, "time limit"},
        {24, result_status::timeout, end_cause::memory_limit, "memory limit"},
        {25, result_status::optimum, end_cause::gap_limit, "gap limit: the optimum within the gap asked"},
        {26, result_status::timeout, end_cause::solver_limit, "primal limit"},
        {27, result_status::timeout, end_cause::solver_limit, "dual limit"},
        {28, result_status::timeout, end_cause::solution_limit, "solution limit"},
        {29, result_status::timeout, end_cause::solution_limit, "best solution limit"},
        {30, result_status::timeout, end_cause::solver_limit, "restart limit"},
        {31, result_status::unknown, end_cause::none, "past the table"},
        {-1, result_status::unknown, end_cause::none, "negative"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.meaning);
        EXPECT_EQ(scip_wrapper::scip_status_to_result_status(c.status), c.expected);
        EXPECT_EQ(scip_wrapper::scip_status_to_end_cause(c.status), c.cause);
    }
}

TEST(scip_wrapper, without_a_loaded_library_nothing_is_bound_or_created) {
    zb::testing::service_env env;
    zb::library_loader empty;
    scip_wrapper wrapper;
    EXPECT_FALSE(wrapper.init(empty));
    EXPECT_EQ(env.level_of("SCIP dynamic library not initialized."), zb::logs::level_type::error);
    EXPECT_EQ(wrapper.instance(), nullptr);
    EXPECT_TRUE(wrapper.destroy_scip_objects());
    EXPECT_EQ(wrapper.solve(), result_status::unknown);
    EXPECT_TRUE(env.logged("Unable to solve SCIP model: SCIP solver is not initialized."));
    EXPECT_FALSE(wrapper.load_model_from_file("x.lp"));
    EXPECT_TRUE(env.logged("Unable to load model from file to SCIP: SCIP solver is not initialized."));
}

TEST(scip_wrapper, a_library_without_the_names_is_refused) {
    zb::testing::service_env env;
    zb::library_loader libm;
    ASSERT_TRUE(libm.load_dynamic_library("libm.so.6"));
    scip_wrapper wrapper;
    EXPECT_FALSE(wrapper.init(libm));
    EXPECT_EQ(env.level_of("Not all functions from SCIP dynamic library were found."), zb::logs::level_type::warning);
    EXPECT_EQ(env.level_of("Error loading function names!"), zb::logs::level_type::error);
    // The user learns which library it was and where to point instead.
    EXPECT_EQ(env.level_of(std::string("<libm.so.6> is not a SCIP 10 library. ") + scipa::c_lib_scip_path_hint),
              zb::logs::level_type::error);
    EXPECT_EQ(wrapper.instance(), nullptr);
}

TEST(scip_wrapper, init_and_release_run_twice_and_log_the_versions) {
    SCIP_LIBRARY_OR_SKIP();
    scip_env env;
    scip_wrapper wrapper;
    ASSERT_TRUE(wrapper.init(env.loader));
    EXPECT_TRUE(env.logged("SCIP wrapper link version   : 10.0.1(156)"));
    EXPECT_TRUE(env.logged_part("SCIP dynamic library version: 10.0."));
    ASSERT_TRUE(wrapper.init(env.loader));
    EXPECT_TRUE(env.logged("SCIP solver is already initialized. Previous SCIP solver and its data will be deleted."));
    EXPECT_TRUE(env.problems().size() == 1) << "only the re-init warning: names bind again without complaint";
    EXPECT_TRUE(wrapper.destroy_scip_objects());
    EXPECT_EQ(wrapper.instance(), nullptr);
    EXPECT_TRUE(wrapper.destroy_scip_objects());
    // The function table stays: the wrapper can start again.
    ASSERT_TRUE(wrapper.init(env.loader));
}

TEST(scip_wrapper, parameters_pass_by_their_type_in_key_order_and_stop_at_the_first_refusal) {
    SCIP_LIBRARY_OR_SKIP();
    scip_env env;
    scip_wrapper wrapper;
    ASSERT_TRUE(wrapper.init(env.loader));
    env.set({{"scip_limits/time", "7.5"},
             {"scip_limits/nodes", "5"},
             {"scip_misc/usesymmetry", "0"},
             {"scip_display/freq", "3"},
             {"scip_lp/pricing", "s"},
             {"scip_misc/catchctrlc", "false"},
             {"scip_visual/vbcfilename", "-"},
             {"scip.use_zb_reader", "false"}});
    ASSERT_TRUE(wrapper.set_scip_params());
    double time = 0.0;
    std::int64_t nodes = 0;
    int freq = 0;
    char pricing = 0;
    bool catch_ctrl_c = true;
    std::string vbc;
    EXPECT_TRUE(wrapper.get_real_param("limits/time", time));
    EXPECT_TRUE(wrapper.get_longint_param("limits/nodes", nodes));
    EXPECT_TRUE(wrapper.get_int_param("display/freq", freq));
    EXPECT_TRUE(wrapper.get_char_param("lp/pricing", pricing));
    EXPECT_TRUE(wrapper.get_bool_param("misc/catchctrlc", catch_ctrl_c));
    EXPECT_TRUE(wrapper.get_string_param("visual/vbcfilename", vbc));
    EXPECT_EQ(time, 7.5);
    EXPECT_EQ(nodes, 5);
    EXPECT_EQ(freq, 3);
    EXPECT_EQ(pricing, 's');
    EXPECT_FALSE(catch_ctrl_c);
    EXPECT_EQ(vbc, "-");
    EXPECT_EQ(env.problems(), std::vector<std::string>{});

    // "scip_limits/memory" sorts before "scip_limits/time": its refusal
    // stops the walk and the time limit stays as it was.
    env.set({{"scip_limits/memory", "plenty"}, {"scip_limits/time", "9"}});
    EXPECT_FALSE(wrapper.set_scip_params());
    EXPECT_EQ(env.level_of("Unable to set parameter <limits/memory> in SCIP solver! (error code = -14)"),
              zb::logs::level_type::warning);
    EXPECT_TRUE(wrapper.get_real_param("limits/time", time));
    EXPECT_EQ(time, 7.5);

    EXPECT_FALSE(wrapper.set_param("no/such/param", "1"));
    EXPECT_TRUE(env.logged("Unable to set parameter <no/such/param> for SCIP solver! (error code = -12)"));
    EXPECT_TRUE(wrapper.exist_param("limits/gap"));
    EXPECT_FALSE(wrapper.exist_param("limits/none"));
    EXPECT_TRUE(env.logged("Unable to get parameter <limits/none> of SCIP solver!"));
    int out = 42;
    EXPECT_FALSE(wrapper.get_int_param("limits/none", out));
    EXPECT_EQ(out, 0);
    EXPECT_TRUE(wrapper.set_real_param("limits/gap", 0.25));
    EXPECT_FALSE(wrapper.set_int_param("limits/gap", 1)) << "wrong type";
    EXPECT_TRUE(env.logged_part("Unable to set integer parameter for SCIP solver! (error code = "));
}

// Builds a model from LP text with the system's reader.
std::shared_ptr<zb::lp::lp_model> read_model(scip_env& env, const char* text, const char* name = "model.lp") {
    zb::kova::lp_parser_system readers;
    EXPECT_TRUE(readers.init());
    auto storage = readers.load_file_data(env.file(name, text));
    auto model = std::make_shared<zb::lp::lp_model>();
    EXPECT_TRUE(storage && model->init_from_storage(storage, true));
    return model;
}

TEST(scip_wrapper, solves_on_both_loads_and_reports_the_outcome) {
    SCIP_LIBRARY_OR_SKIP();
    const struct {
        const char* name;
        const char* text;
        result_status expected;
        int solution;  // 1 a solution, 0 none, -1 either
    } cases[] = {
        {"small MIP", scipa::testing::c_small_mip, result_status::optimum, 1},
        {"infeasible LP", scipa::testing::c_infeasible_lp, result_status::infeasible, 0},
        // The library may keep a feasible point of an unbounded problem.
        {"unbounded LP", scipa::testing::c_unbounded_lp, result_status::unbounded, -1},
    };
    for (const bool own_reader : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (own_reader ? " (system reader)" : " (library reader)"));
            scip_env env;
            scip_wrapper wrapper;
            ASSERT_TRUE(wrapper.init(env.loader));
            if (own_reader) {
                ASSERT_TRUE(wrapper.load_model(*read_model(env, c.text)));
            } else {
                ASSERT_TRUE(wrapper.load_model_from_file(env.file("model.lp", c.text)));
            }
            EXPECT_EQ(wrapper.solve(), c.expected);
            EXPECT_EQ(wrapper.get_result_status(), c.expected);
            zb::lp::lp_solution solution;
            const bool got = wrapper.get_solution(solution);
            if (c.solution >= 0) {
                EXPECT_EQ(got, c.solution == 1);
            }
            if (c.solution != 1) continue;
            ASSERT_EQ(solution.get_x_size(), 2u);
            EXPECT_NEAR(solution.get_x(0), 4.0, 1e-9);
            EXPECT_NEAR(solution.get_x(1), 0.0, 1e-9);
            EXPECT_NEAR(solution.get_objective_value(), 20.0, 1e-9);
            EXPECT_NEAR(wrapper.get_primal_bound(), 20.0, 1e-9);
            EXPECT_NEAR(wrapper.get_gap(), 0.0, 1e-12);
            EXPECT_GT(wrapper.get_solving_time(), 0.0);
        }
    }
}

// A row entry at or below the library's zero threshold whose term passes its
// tolerance within the column's bounds: the instance is given a threshold
// below it for that model, and a later model without one gets the library's
// back. One wrapper loads the models in turn.
TEST(scip_wrapper, an_entry_the_library_takes_for_zero_lowers_its_threshold_while_it_counts) {
    SCIP_LIBRARY_OR_SKIP();
    // 1e-9 u + x <= 73.59 with u of at least 1e12: x would have to be -926.41.
    const char* huge_bound =
        "Minimize\n obj: x\nSubject To\n tie: 1e-09 u + x <= 73.59\nBounds\n 0 <= x <= 100\n"
        " 1000000000000 <= u <= 2000000000000\nEnd\n";
    // The same entry on a column of [0, 1] moves the row by 1e-9 at most.
    const char* unit_bound =
        "Minimize\n obj: x\nSubject To\n tie: 1e-09 u + x <= 73.59\nBounds\n 0 <= x <= 100\n"
        " 0 <= u <= 1\nEnd\n";
    const char* free_column = "Minimize\n obj: x\nSubject To\n tie: 1e-12 u + x >= 1\nBounds\n u free\nEnd\n";
    const struct {
        const char* name;
        const char* text;
        double threshold;
        result_status status;
    } steps[] = {
        {"a term of 1000 to 2000", huge_bound, 1e-12, result_status::infeasible},
        {"a term of 1e-9 at most", unit_bound, 1e-9, result_status::optimum},
        {"the term again", huge_bound, 1e-12, result_status::infeasible},
        {"a model without tiny entries", scipa::testing::c_small_mip, 1e-9, result_status::optimum},
        {"a free column's term has no bound", free_column, 1e-15, result_status::optimum},
    };
    // The library's reader takes the entries for zero as it reads: it reads
    // at the lowest threshold, and the model read settles it.
    for (const bool own_reader : {true, false}) {
        SCOPED_TRACE(own_reader ? "system reader" : "library reader");
        scip_env env;
        scip_wrapper wrapper;
        ASSERT_TRUE(wrapper.init(env.loader));
        for (const auto& step : steps) {
            SCOPED_TRACE(step.name);
            if (own_reader) {
                ASSERT_TRUE(wrapper.load_model(*read_model(env, step.text)));
            } else {
                ASSERT_TRUE(wrapper.load_model_from_file(env.file("model.lp", step.text)));
            }
            double threshold = 0;
            ASSERT_TRUE(wrapper.get_real_param("numerics/epsilon", threshold));
            EXPECT_DOUBLE_EQ(threshold, step.threshold);
            EXPECT_EQ(wrapper.solve(), step.status);
        }
        EXPECT_TRUE(env.logged_part("The model has an entry of 1e-09 whose term passes the feasibility tolerance"));
    }
}

// The user's threshold stays whatever the model: the library drops the entry.
TEST(scip_wrapper, the_users_zero_threshold_stays) {
    SCIP_LIBRARY_OR_SKIP();
    scip_env env;
    env.set({{"scip_numerics/epsilon", "1e-9"}});
    scip_wrapper wrapper;
    ASSERT_TRUE(wrapper.init(env.loader));
    ASSERT_TRUE(wrapper.set_scip_params());
    const char* text =
        "Minimize\n obj: x\nSubject To\n tie: 1e-09 u + x <= 73.59\nBounds\n 0 <= x <= 100\n"
        " 1000000000000 <= u <= 2000000000000\nEnd\n";
    ASSERT_TRUE(wrapper.load_model(*read_model(env, text)));
    double threshold = 0;
    ASSERT_TRUE(wrapper.get_real_param("numerics/epsilon", threshold));
    EXPECT_EQ(threshold, 1e-9);
    EXPECT_EQ(wrapper.solve(), result_status::optimum);
}

// One wrapper, one model after another: each solve's point is read through
// the handles of its own model, whatever the model before it carried (a
// quadratic objective's terms and columns, a semi-continuous column's
// switch), and the same model loaded again answers as the first time.
TEST(scip_wrapper, models_loaded_one_after_another_give_their_own_solutions) {
    SCIP_LIBRARY_OR_SKIP();
    const char* quadratic =
        "Minimize\n obj: -2 x - 4 y + [ 2 x ^ 2 + 2 y ^ 2 ] / 2\nSubject To\n c: x + y <= 10\n"
        "Bounds\n x free\n y free\nEnd\n";
    const char* semi = "Minimize\n obj: x\nSubject To\n r: x >= 1\nBounds\n x <= 9\nSemi-continuous\n x\nEnd\n";
    const struct {
        const char* text;
        double objective;
        std::size_t columns;
    } models[] = {
        {quadratic, -5.0, 2}, {scipa::testing::c_small_mip, 20.0, 2}, {quadratic, -5.0, 2}, {quadratic, -5.0, 2},
        {semi, 1.0, 1},       {scipa::testing::c_small_mip, 20.0, 2},
    };
    scip_env env;
    scip_wrapper wrapper;
    ASSERT_TRUE(wrapper.init(env.loader));
    for (std::size_t k = 0; k < std::size(models); ++k) {
        SCOPED_TRACE(k);
        ASSERT_TRUE(wrapper.load_model(*read_model(env, models[k].text)));
        ASSERT_EQ(wrapper.solve(), result_status::optimum);
        zb::lp::lp_solution solution;
        ASSERT_TRUE(wrapper.get_solution(solution));
        EXPECT_EQ(solution.get_x_size(), models[k].columns);
        EXPECT_NEAR(solution.get_objective_value(), models[k].objective, 1e-5);
    }
}

TEST(scip_wrapper, library_text_reaches_the_log_line_by_line) {
    SCIP_LIBRARY_OR_SKIP();
    scip_env env;
    scip_wrapper wrapper;
    ASSERT_TRUE(wrapper.init(env.loader));
    ASSERT_TRUE(wrapper.load_model_from_file(env.file("model.lp", scipa::testing::c_small_mip)));
    ASSERT_EQ(wrapper.solve(), result_status::optimum);
    std::size_t lines = 0;
    for (const auto& e : env.log().entries()) {
        if (e.function != "print_scip_log") continue;
        ++lines;
        EXPECT_TRUE(e.text.empty() || (e.text.back() != '\n' && e.text.back() != '\r')) << e.text;
    }
    EXPECT_GT(lines, 5u);
    EXPECT_TRUE(env.logged_part("SCIP Status        : problem is solved [optimal solution found]"));
}

TEST(scip_wrapper, a_time_limit_from_the_configuration_stops_the_solve) {
    SCIP_LIBRARY_OR_SKIP();
    scip_env env;
    scip_wrapper wrapper;
    ASSERT_TRUE(wrapper.init(env.loader));
    env.set({{"scip_limits/time", "0"}});
    ASSERT_TRUE(wrapper.set_scip_params());
    ASSERT_TRUE(wrapper.load_model_from_file(env.file("model.lp", scipa::testing::c_small_mip)));
    EXPECT_EQ(wrapper.solve(), result_status::timeout);
    EXPECT_TRUE(env.logged_part("Solve status = 23"));
}

TEST(scip_wrapper, an_expired_global_timer_interrupts_the_solve) {
    SCIP_LIBRARY_OR_SKIP();
    ZB_REQUIRE_CORPUS("mip");
    const std::string slow = scipa::testing::slow_mip_path();
    scip_env env;
    zb::events::dispatcher events;
    zb::service_table table;
    table.log_manager = &env.log();
    table.param_manager = &env.params();
    table.file_system = &env.files();
    table.dispatcher = &events;
    zb::testing::test_root root(table);
    auto global = events.create_timer("global_timer");
    global->limit_us = 1;
    global->start();

    scip_wrapper wrapper;
    ASSERT_TRUE(wrapper.init(env.loader));
    ASSERT_TRUE(wrapper.load_model_from_file(slow));
    // Interrupted: reported neither as an optimum nor as infeasible, but as
    // a stop that keeps the best point, with its cause.
    EXPECT_EQ(wrapper.solve(), result_status::timeout);
    EXPECT_EQ(wrapper.get_stop_cause(), zb::lp::end_cause::interrupted);
    EXPECT_TRUE(env.logged_part("Solve status = 10"));
    EXPECT_TRUE(env.logged_part("solving was interrupted"));
    // A request the library refuses in a stage is made again only in the
    // next stage: a refusal at most once per stage, not every 10 ms.
    std::size_t refusals = 0;
    for (const std::string& text : env.problems())
        if (text.find("cannot call method") != std::string::npos) refusals++;
    EXPECT_LE(refusals, 14u);
    global->stop();
}

TEST(scip_wrapper, records_read_through_the_accessors_match_the_model) {
    SCIP_LIBRARY_OR_SKIP();
    scip_env env;
    scip_wrapper wrapper;
    ASSERT_TRUE(wrapper.init(env.loader));
    const char* text =
        "Minimize\n obj: 2 x - 3 y + 0.5 z\nSubject To\n row_one: x + y + z >= 1\n"
        "Bounds\n -4 <= x <= 6\n 0 <= y <= 1\n z free\nGeneral\n x\nBinary\n y\nEnd\n";
    ASSERT_TRUE(wrapper.load_model(*read_model(env, text)));
    const scipa::scip_function_owner& f = *wrapper.functions();
    EXPECT_EQ(scipa::get_infinity_value(f, wrapper.instance()), 1e20);
    const auto& vars = wrapper.get_vars();
    ASSERT_EQ(vars.size(), 3u);
    const struct {
        const char* name;
        double obj, lower, upper;
        scipa::scip_var_type type;
    } expected[] = {
        {"x", 2.0, -4.0, 6.0, scipa::scip_var_type::integer},
        {"y", -3.0, 0.0, 1.0, scipa::scip_var_type::binary},
        {"z", 0.5, -inf, inf, scipa::scip_var_type::continuous},
    };
    for (std::size_t j = 0; j < 3; ++j) {
        SCOPED_TRACE(expected[j].name);
        EXPECT_STREQ(scipa::SCIPvarGetName1(f, vars[j]), expected[j].name);
        EXPECT_EQ(scipa::SCIPvarGetObj1(f, vars[j]), expected[j].obj);
        EXPECT_EQ(scipa::SCIPvarGetLbOriginal1(f, vars[j]), expected[j].lower);
        EXPECT_EQ(scipa::SCIPvarGetUbOriginal1(f, vars[j]), expected[j].upper);
        EXPECT_EQ(scipa::SCIPvarGetType1(f, vars[j]), static_cast<int>(expected[j].type));
    }
    // The library keeps its variables sorted by kind: binary y first, then
    // integer x, then continuous z.
    EXPECT_EQ(scipa::SCIPvarGetProbindex1(f, vars[1]), 0);
    EXPECT_EQ(scipa::SCIPvarGetProbindex1(f, vars[0]), 1);
    EXPECT_EQ(scipa::SCIPvarGetProbindex1(f, vars[2]), 2);
    ASSERT_EQ(wrapper.get_conss().size(), 1u);
    EXPECT_STREQ(scipa::SCIPconsGetName1(f, wrapper.get_conss()[0]), "row_one");
    EXPECT_STREQ(f.SCIPconshdlrGetName(scipa::SCIPconsGetHdlr1(f, wrapper.get_conss()[0])), "linear");
    EXPECT_EQ(wrapper.solve(), result_status::optimum);
    EXPECT_EQ(scipa::SCIPgetStatus1(f, wrapper.instance()), 1);
    // The solution comes back in the model's column order, not the
    // library's: min 2x - 3y + z/2 gives x = -4, y = 1, z = 4.
    zb::lp::lp_solution solution;
    ASSERT_TRUE(wrapper.get_solution(solution));
    ASSERT_EQ(solution.get_x_size(), 3u);
    EXPECT_NEAR(solution.get_x(0), -4.0, 1e-9);
    EXPECT_NEAR(solution.get_x(1), 1.0, 1e-9);
    EXPECT_NEAR(solution.get_x(2), 4.0, 1e-9);
    EXPECT_NEAR(solution.get_objective_value(), -9.0, 1e-9);
}

TEST(scip_wrapper, no_library_error_reaches_a_released_wrapper) {
    SCIP_LIBRARY_OR_SKIP();
    scip_env env;
    auto wrapper = std::make_unique<scip_wrapper>();
    ASSERT_TRUE(wrapper->init(env.loader));
    const scipa::scip_function_owner functions = *wrapper->functions();
    wrapper.reset();
    // A fresh instance outside any wrapper provokes an error text of the
    // library; it must go to the library's own printing, not to the freed
    // wrapper's handler.
    scipa::Scip* raw = nullptr;
    ASSERT_EQ(functions.SCIPcreate(&raw), scipa::c_scip_okay);
    testing::internal::CaptureStderr();
    EXPECT_NE(functions.SCIPsetRealParam(raw, "no/such/param", 1.0), scipa::c_scip_okay);
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("no/such/param"), std::string::npos);
    EXPECT_FALSE(env.logged_part("no/such/param"));
    EXPECT_EQ(functions.SCIPfree(&raw), scipa::c_scip_okay);
}

}  // namespace

namespace {

TEST(scip_wrapper, a_library_of_another_release_is_refused_with_one_error) {
    zb::testing::service_env env;
    zb::library_loader stub;
    ASSERT_TRUE(stub.load_dynamic_library(VELMAR_SCIP_VERSION_STUB));
    scip_wrapper wrapper;
    EXPECT_FALSE(wrapper.init(stub));
    EXPECT_EQ(env.problems(), std::vector<std::string>{"SCIP dynamic library version 9.0.0 is not supported: the "
                                                       "adapter is made for version 10.0.1(156)."});
    EXPECT_EQ(wrapper.instance(), nullptr);
}

}  // namespace
