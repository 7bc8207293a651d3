/*
 * Checks the solver manager over its whole life: what init creates, where parameters and inputs
 * come from, whose answer wins a run, how that answer is held against the model and what is left
 * after a stop. Fixture tests without a plan() get the real solver components; plan() puts a
 * scripted one in their place, laid down before init creates the components and adjustable through
 * the returned entry afterwards. Tables of cases call make_manager() per row where state must not
 * carry over, and judge the result by return value, getters and log. The last tests use the
 * manager class directly, to run several managers side by side.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/store/core_params.h"
#include "model/cnf_storage.h"
#include "model/lp_storage.h"
#include "model/var_mapping.h"
#include "model/wcnf_storage.h"
#include "model/witness_interpreter.h"
#include "module/base_factory.h"
#include "module/tests/manager_fixture.h"

namespace {

using zb::algorithm_type;
using zb::result_status;
using zb::logs::level_type;
using zb::logs::module_type;
using manager = zb::testing::manager_fixture;

// A two-column LP (x[0] + x[1] <= 4, minimise x[0] + 2 x[1]) and a model of
// it holding the solution x = (1, 0) with objective 1.
struct lp_fixture {
    lp_fixture() {
        // The storage comes first because the model is built from it. Tests hand both out as
        // shared pointers and compare the manager's answers with the known solution.
        storage = zb::testing::make_two_column_lp();
        model = zb::testing::make_two_column_lp_model(storage);
    }
    std::shared_ptr<zb::lp::lp_storage> storage;
    std::shared_ptr<zb::lp::lp_model> model;
};

// ---- the real components -------------------------------------------------

TEST_F(manager, init_creates_eight_disabled_components_with_their_enabling_keys) {
    // No plan() call comes before init, so the manager creates its real components; keys() without
    // arguments enables none of them.
    ASSERT_TRUE(m_manager->init(keys()));
    struct component_case {
        algorithm_type type;
        const char* name;
        zb::store::param id;
        const char* key;
    };
    // Ties each enabling key to its parameter number. Later tests read 2001 and 3001 directly as
    // the switches of KSAT and GLCS, so a change of number here has to be followed there.
    const component_case cases[] = {
        {algorithm_type::cdst, "CDST", 1001, "cdst.algorithm_enable"},
        {algorithm_type::glcs, "GLCS", 3001, "glcs.algorithm_enable"},
        {algorithm_type::ksat, "KSAT", 2001, "ksat.algorithm_enable"},
        {algorithm_type::ziru, "ZIRU", 4001, "ziru.algorithm_enable"},
        {algorithm_type::kova, "KOVA", 301, "kova.algorithm_enable"},
        {algorithm_type::plps, "PLPS", 6001, "plps.algorithm_enable"},
        {algorithm_type::linh, "LINH", 5001, "linh.algorithm_enable"},
        {algorithm_type::scip, "SCIP", 10001, "scip.algorithm_enable"},
    };
    // Together with the lookup of eight different types below, the count shows that exactly these
    // components exist and no other.
    ASSERT_EQ(m_manager->get_algorithms().size(), 8u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto& component = m_manager->get_algorithms().at(c.type);
        EXPECT_EQ(component->get_algorithm_name(), c.name);
        EXPECT_EQ(params().get_inverse_param(c.key), c.id);
        EXPECT_FALSE(component->is_enabled());
    }
    // The LP file readers' settings come with KOVA's table.
    EXPECT_EQ(params().get_inverse_param("kova.linear_parser_verbose_mode"), 304u);
    EXPECT_EQ(params().get_inverse_param("kova.mpsc_out_mps_file_saving"), 305u);
    EXPECT_TRUE(params().get_bool(306));

    // Nothing is enabled, so nothing runs and the outcome stays unknown, which is 0.
    EXPECT_EQ(m_manager->run(), 0);
    EXPECT_FALSE(m_log.contains_part("not available in this build"));
}

TEST_F(manager, an_enabled_lp_solver_without_an_lp_input_says_so_and_reports_an_error) {
    ASSERT_TRUE(m_manager->init(keys({{"linh.algorithm_enable", "true"}})));
    // 101 is the number of result_status::error. The component only warns about its empty input,
    // but the run as a whole ends as an error.
    EXPECT_EQ(m_manager->run(), 101);
    EXPECT_EQ(m_log.level_of("{LINH} Input LP file name is empty!"), level_type::warning);
}

TEST_F(manager, the_module_name_switches_on_python_module_mode) {
    ASSERT_TRUE(m_manager->init(keys()));
    // The name a new manager has without any set_app_name call; it is this default that turns the
    // module mode on.
    EXPECT_EQ(m_manager->get_app_name(), "brisel");
    EXPECT_TRUE(params().get_bool(zb::core_param::py_module_mode));

    make_manager();
    // Set before init, which derives the mode from the name. A fresh manager is needed because a
    // second init on the first one would apply nothing.
    m_manager->set_app_name("host");
    ASSERT_TRUE(m_manager->init(keys()));
    EXPECT_FALSE(params().get_bool(zb::core_param::py_module_mode));
}

// ---- life cycle ----------------------------------------------------------

TEST_F(manager, a_second_init_changes_nothing) {
    ASSERT_TRUE(m_manager->init(keys()));
    // Kept to compare identity: after the second init the map must still hold this very component,
    // not a new one of the same kind.
    const auto first = m_manager->get_algorithms().at(algorithm_type::glcs);
    // The second init returns true although it applied nothing, so the return value does not tell
    // a caller that the keys were ignored.
    EXPECT_TRUE(m_manager->init(keys({{"glcs.algorithm_enable", "true"}})));
    EXPECT_EQ(m_manager->get_algorithms().at(algorithm_type::glcs), first);
    EXPECT_FALSE(params().get_bool(3001)) << "the second key map is not applied";
}

TEST_F(manager, stop_drops_everything_and_the_next_init_makes_new_components) {
    // Stops with and without a run between them: the application's own stop
    // does nothing the second time, the manager is uninitialised all the same.
    struct cycle_case {
        const char* name;
        bool run_between;
    };
    // Each row goes init, stop, init, stop, init. With run_between false no run separates the
    // first two stops, which is the case where the application's own stop has nothing left to do.
    for (const cycle_case c : {cycle_case{"stop after a run", true}, cycle_case{"stop after stop", false}}) {
        SCOPED_TRACE(c.name);
        make_manager();
        ASSERT_TRUE(m_manager->init(keys()));
        m_manager->stop();
        ASSERT_TRUE(m_manager->init(keys()));
        if (c.run_between) m_manager->run();
        const auto before = m_manager->get_algorithms().at(algorithm_type::kova);
        m_manager->set_witness_interpreter(std::make_shared<zb::wit::witness_interpreter>());

        // After a stop the getters answer with an empty map or null instead of failing, even for a
        // type that existed a moment before.
        m_manager->stop();
        EXPECT_FALSE(m_manager->is_initialised());
        EXPECT_TRUE(m_manager->get_algorithms().empty());
        EXPECT_EQ(m_manager->get_witness_interpreter(), nullptr);
        EXPECT_EQ(m_manager->get_witness_data(algorithm_type::kova), nullptr);

        // The manager is reusable: the same object takes another init and gets its eight
        // components again, with a KOVA component other than the one kept in before.
        ASSERT_TRUE(m_manager->init(keys()));
        ASSERT_EQ(m_manager->get_algorithms().size(), 8u);
        EXPECT_NE(m_manager->get_algorithms().at(algorithm_type::kova), before);
    }
}

TEST_F(manager, init_failures_are_logged_and_a_later_init_tries_again) {
    struct failure_case {
        const char* name;
        bool creation_ok;
        bool make_nothing;
        const char* message;
    };
    // Two ways to end without components: the creation step reports failure, or it reports success
    // and leaves the list empty. init refuses both, each with its own message.
    const failure_case cases[] = {
        {"creation fails", false, false, "Unable to create algorithms!"},
        {"nothing created", true, true, "No algorithm has been created!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        make_manager();
        plan(algorithm_type::glcs, result_status::sat);
        m_manager->creation_ok = c.creation_ok;
        m_manager->make_nothing = c.make_nothing;
        EXPECT_FALSE(m_manager->init(keys()));
        EXPECT_FALSE(m_manager->is_initialised());
        bool found = false;
        // The entries are walked by hand because level, module and function are all checked. The
        // found flag keeps the test from passing when no entry has the text.
        for (const auto& entry : m_log.entries()) {
            if (entry.text != c.message) continue;
            found = true;
            EXPECT_EQ(entry.level, level_type::error);
            EXPECT_EQ(entry.module, module_type::fctr);
            EXPECT_EQ(entry.function, "init");
        }
        EXPECT_TRUE(found);

        // With both switches back to normal the same manager initialises; it holds one component
        // because only GLCS was planned.
        m_manager->creation_ok = true;
        m_manager->make_nothing = false;
        EXPECT_TRUE(m_manager->init(keys()));
        EXPECT_EQ(m_manager->get_algorithms().size(), 1u);
    }
}

TEST_F(manager, the_input_file_keys_yield_to_names_set_before_init) {
    struct input_case {
        const char* name;
        const char* preset;  // set_cnf_file before init, or null
        const char* expected;
        bool key_offered_as_parameter;
    };
    // In the first row the key cnf is taken as the input file name. In the second a name is
    // already set, so the key is not used up, goes on to the parameter table and is logged there
    // as unregistered.
    const input_case cases[] = {
        {"key taken", nullptr, "from_key.cnf", false},
        {"name set before", "preset.cnf", "preset.cnf", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        make_manager();
        plan(algorithm_type::glcs, result_status::sat);
        if (c.preset != nullptr) m_manager->set_cnf_file(c.preset);
        ASSERT_TRUE(m_manager->init(keys({{"cnf", "from_key.cnf"}})));
        m_manager->run();
        // The scripted component writes down the inputs it was handed as one line of text, so a
        // single comparison covers file names and storages alike.
        EXPECT_EQ(m_manager->component(algorithm_type::glcs)->impl()->inputs,
                  std::string("cnf_file=<") + c.expected + "> lp_file=<> cnf_storage=no lp_storage=no");
        EXPECT_EQ(m_log.contains("Unregistered parameter: cnf"), c.key_offered_as_parameter);
    }
}

// ---- parameters ------------------------------------------------------------

TEST_F(manager, parameters_set_before_init_are_lost_and_after_init_take_effect) {
    // The call returns true although init discards the value, as the two checks after init show.
    EXPECT_TRUE(m_manager->set_params({{"glcs.algorithm_enable", "true"}}));
    m_manager->use_witness_interpreter(true);
    ASSERT_TRUE(m_manager->init(keys()));
    EXPECT_FALSE(params().get_bool(3001));
    EXPECT_FALSE(params().get_bool(zb::core_param::witness_interpreter_use));

    // One unknown key beside a known one does not make the call fail: the known key is applied and
    // the result is still true.
    EXPECT_TRUE(m_manager->set_params({{"glcs.algorithm_enable", "true"}, {"no.such_key", "1"}}));
    m_manager->use_witness_interpreter(true);
    EXPECT_TRUE(params().get_bool(3001));
    EXPECT_TRUE(params().get_bool(zb::core_param::witness_interpreter_use));
}

TEST_F(manager, json_parameters_need_a_text_that_sets_something) {
    ASSERT_TRUE(m_manager->init(keys()));
    struct json_case {
        const char* name;
        const char* text;
        bool result;
        bool enabled_after;
    };
    // The rows share one manager, so the enabling row stands last: once it has set the switch,
    // enabled_after would be true for any row that followed. A text whose only key is unknown sets
    // nothing and counts as a failure.
    const json_case cases[] = {
        {"empty text", "", false, false},
        {"unknown key only", R"({"no.such_key": true})", false, false},
        {"enabling key", R"({"ksat.algorithm_enable": true})", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(m_manager->set_params_from_json(c.text), c.result);
        EXPECT_EQ(params().get_bool(2001), c.enabled_after);
    }
    EXPECT_EQ(m_log.level_of("JSON message for <change configuration> is empty."), level_type::error);
}

TEST_F(manager, the_configuration_file_carries_help_texts_only_on_request) {
    ASSERT_TRUE(m_manager->init(keys()));
    ASSERT_TRUE(m_manager->save_config_file(path("plain.cfg"), false));
    ASSERT_TRUE(m_manager->save_config_file(path("help.cfg"), true));
    const std::string plain = zb::testing::read_bytes(path("plain.cfg"));
    const std::string help = zb::testing::read_bytes(path("help.cfg"));
    // rfind with position 0 can only match at the start, so this tests that the file begins with
    // the heading.
    EXPECT_EQ(plain.rfind("# configuration parameters", 0), 0u);
    EXPECT_NE(plain.find("glcs.algorithm_enable"), std::string::npos);
    EXPECT_EQ(plain.find("Enable/disable Glcs algorithm"), std::string::npos);
    // The same help text is looked for in both files; finding it here shows that its absence from
    // the plain file comes from the flag and not from a changed wording.
    EXPECT_NE(help.find("Enable/disable Glcs algorithm"), std::string::npos);
}

TEST_F(manager, formula_encoders_are_made_and_kept_by_name) {
    ASSERT_TRUE(m_manager->init(keys()));
    auto first = m_manager->create_formula_encoder("enc");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->get_model_name(), "enc");
    EXPECT_EQ(m_manager->get_formula_encoder("enc"), first);
    // A second encoder under a taken name is a new object, and the name leads to it from then on;
    // the first stays usable through the pointer its caller holds. A name not used yet gives null.
    auto second = m_manager->create_formula_encoder("enc");
    EXPECT_NE(second, first);
    EXPECT_EQ(m_manager->get_formula_encoder("enc"), second);
    EXPECT_EQ(m_manager->get_formula_encoder("other"), nullptr);
}

// ---- the run and the winner ---------------------------------------------

TEST_F(manager, the_smallest_non_zero_status_wins_and_ties_go_to_the_lower_type) {
    struct winner_case {
        const char* name;
        std::vector<std::pair<algorithm_type, result_status>> reports;
        result_status status;
        algorithm_type winner;
    };
    // Sat is 10, optimum 30 and error 101, so sat beats optimum as the smaller number. Unknown is
    // 0 and would be smaller still, but it does not compete: in the "error beats nothing" row 101
    // wins. With two equal statuses KOVA (4) wins over LINH (6), although LINH is planned first.
    // When nobody reports, the winner's type stays at CDST, type 0.
    const winner_case cases[] = {
        {"nothing reported", {{algorithm_type::glcs, result_status::unknown}}, result_status::unknown,
         algorithm_type::cdst},
        {"two optimum",
         {{algorithm_type::linh, result_status::optimum}, {algorithm_type::kova, result_status::optimum}},
         result_status::optimum, algorithm_type::kova},
        {"sat beats optimum",
         {{algorithm_type::glcs, result_status::optimum}, {algorithm_type::plps, result_status::sat}},
         result_status::sat, algorithm_type::plps},
        {"unsat beats unbounded",
         {{algorithm_type::cdst, result_status::unbounded}, {algorithm_type::ksat, result_status::unsat}},
         result_status::unsat, algorithm_type::ksat},
        {"error beats nothing",
         {{algorithm_type::cdst, result_status::unknown}, {algorithm_type::scip, result_status::error}},
         result_status::error, algorithm_type::scip},
        {"optimum beats timeout",
         {{algorithm_type::cdst, result_status::timeout}, {algorithm_type::linh, result_status::optimum}},
         result_status::optimum, algorithm_type::linh},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        make_manager();
        // The plans have to be laid on the fresh manager before init, which turns them into
        // components.
        for (const auto& [type, status] : c.reports) plan(type, status);
        ASSERT_TRUE(m_manager->init(keys()));
        EXPECT_EQ(m_manager->run(), static_cast<int>(c.status));
        EXPECT_EQ(m_manager->get_last_outcome().type, c.winner);
    }
}

TEST_F(manager, only_components_that_ran_now_compete) {
    // The returned entry keeps steering the component after init: the flags changed below take
    // effect at the next run without another init.
    auto glcs = plan(algorithm_type::glcs, result_status::sat);
    auto kova = plan(algorithm_type::kova, result_status::optimum);
    ASSERT_TRUE(m_manager->init(keys()));
    // The first run gives GLCS a sat (10) that beats KOVA's optimum (30). The later runs check
    // that this old status is not picked up again.
    ASSERT_EQ(m_manager->run(), 10);

    // Disabled now: its earlier sat must not win again.
    glcs->enabled = false;
    // 30 is KOVA's optimum, now the only answer of this run; the run counter of GLCS stays at 1.
    EXPECT_EQ(m_manager->run(), 30);
    EXPECT_EQ(m_manager->component(algorithm_type::glcs)->impl()->runs, 1);

    // Enabled but its set-up fails: the same.
    glcs->enabled = true;
    glcs->init_ok = false;
    // A component whose set-up fails drops out with an error in the log, and the run goes on with
    // the others.
    EXPECT_EQ(m_manager->run(), 30);
    EXPECT_EQ(m_log.level_of("glcs algorithm cannot be initialized"), level_type::error);

    glcs->init_ok = true;
    // The third way to drop out: the set-up itself succeeds, but the memory step fails.
    glcs->memory_ok = false;
    EXPECT_EQ(m_manager->run(), 30);

    // Nothing runs: the outcome is unknown, not an old status.
    kova->enabled = false;
    EXPECT_EQ(m_manager->run(), 0);
}

TEST_F(manager, each_enabled_component_gets_the_storages_or_else_the_file_names) {
    struct input_case {
        const char* name;
        bool cnf_storage;
        bool lp_storage;
        const char* cnf_file;
        const char* lp_key;  // core parameter input_lp_file
        const char* expected;
    };
    // A storage replaces the file name of its own kind only: in the "storages" row a.cnf is gone,
    // while in "mixed" the CNF storage stands beside the LP file b.lp. The LP name arrives through
    // a parameter key, the CNF name through the setter.
    const input_case cases[] = {
        {"storages", true, true, "a.cnf", "", "cnf_file=<> lp_file=<> cnf_storage=yes lp_storage=yes"},
        {"file names", false, false, "a.cnf", "", "cnf_file=<a.cnf> lp_file=<> cnf_storage=no lp_storage=no"},
        {"core parameter", false, false, "", "b.lp", "cnf_file=<> lp_file=<b.lp> cnf_storage=no lp_storage=no"},
        {"mixed", true, false, "", "b.lp", "cnf_file=<> lp_file=<b.lp> cnf_storage=yes lp_storage=no"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        make_manager();
        plan(algorithm_type::cdst, result_status::sat);
        plan(algorithm_type::linh, result_status::optimum);
        ASSERT_TRUE(m_manager->init(keys({{"input_lp_file", c.lp_key}})));
        // Set before the storages: a name set after a storage replaces it.
        m_manager->set_cnf_file(c.cnf_file);
        if (c.cnf_storage) m_manager->set_input_cnf_storage(std::make_shared<zb::sat::cnf_storage>());
        if (c.lp_storage) m_manager->set_input_lp_storage(std::make_shared<zb::lp::lp_storage>());
        m_manager->run();
        // Both components must report the same line: the inputs are not filtered by the kind of
        // solver, so the SAT solver hears of the LP file and the LP solver of the CNF one.
        EXPECT_EQ(m_manager->component(algorithm_type::cdst)->impl()->inputs, c.expected);
        EXPECT_EQ(m_manager->component(algorithm_type::linh)->impl()->inputs, c.expected);
    }
}

TEST_F(manager, a_run_without_init_runs_nothing) {
    // The plain run ends quietly with 0 and even logs its closing line. run_checked, tested
    // further down, answers the same state with an error.
    EXPECT_EQ(m_manager->run(), 0);
    EXPECT_TRUE(m_manager->get_algorithms().empty());
    EXPECT_TRUE(m_log.contains_part("solving finished"));
}

// ---- result application --------------------------------------------------

TEST_F(manager, the_witness_interpreter_is_offered_the_winners_answer) {
    struct apply_case {
        const char* name;
        algorithm_type type;
        result_status status;
        bool interpreter;
        std::vector<int> witness;
        bool model;          // the component holds the LP model with a solution
        bool input_storage;  // the manager holds the input LP storage
        const char* message;
        level_type level;
    };
    // Most rows leave out one piece to find the message for it: the interpreter, the witness, the
    // mapping, the input storage or the solution. The first row lacks interpreter and witness and
    // reports the interpreter, so that is looked at first. KOVA, LINH and SCIP lead to the LP
    // messages, the others to the SAT ones. The last row has all pieces: x = (1, 0) gives 1 * 1 +
    // 2 * 0 = 1, the objective in its text.
    const apply_case cases[] = {
        {"nothing ran, no interpreter", algorithm_type::cdst, result_status::unknown, false, {}, false, false,
         "Witness interpreter not specified (apply SAT).", level_type::warning},
        {"nothing ran", algorithm_type::cdst, result_status::unknown, true, {}, false, false,
         "Witness data of algorithm <cdst>(0) is empty.", level_type::warning},
        {"error without witness", algorithm_type::ziru, result_status::error, true, {}, false, false,
         "Witness data of algorithm <ziru>(3) is empty.", level_type::warning},
        {"SAT without mapping", algorithm_type::glcs, result_status::sat, true, {1, -2}, false, false,
         "Global witness interpreter uses SAT witness data (vars = 2; result = 10) from <glcs>(1) algorithm (fail).",
         level_type::info},
        {"LP without interpreter", algorithm_type::kova, result_status::optimum, false, {}, true, true,
         "Witness interpreter not specified (apply LP).", level_type::warning},
        {"LP from a file", algorithm_type::kova, result_status::optimum, true, {}, true, false,
         "Input LP storage is empty.", level_type::warning},
        {"LP without solution", algorithm_type::linh, result_status::optimum, true, {}, false, true,
         "LP solution of algorithm <linh>(6) is empty or invalid.", level_type::warning},
        {"LP applied", algorithm_type::scip, result_status::optimum, true, {}, true, true,
         "Global witness interpreter uses LP solution data (vars = 2; obj_value = 1.000000; result = 30) from "
         "algorithm <scip>(7) ---> OK",
         level_type::info},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        make_manager();
        lp_fixture lp;
        auto entry = plan(c.type, c.status);
        entry->witness = c.witness;
        if (c.model) entry->model = lp.model;
        // The switch travels in the key map because a value set before init would be lost; the
        // interpreter object itself is handed over after init.
        ASSERT_TRUE(m_manager->init(keys({{"witness_interpreter_use", "true"}})));
        if (c.interpreter) m_manager->set_witness_interpreter(std::make_shared<zb::wit::witness_interpreter>());
        if (c.input_storage) m_manager->set_input_lp_storage(lp.storage);
        // The status is the solver's own in every row: an answer that cannot be applied is logged
        // and does not change what the run returns.
        EXPECT_EQ(m_manager->run(), static_cast<int>(c.status));
        EXPECT_EQ(m_log.level_of(c.message), c.level) << c.message;
    }
}

TEST_F(manager, a_mapped_sat_witness_gives_the_users_values) {
    // The sign of a literal is its variable's value: 1 is true and 2 is false, so with the mapping
    // below x[0] is true and x[1] is false.
    plan(algorithm_type::glcs, result_status::sat)->witness = {1, -2};
    ASSERT_TRUE(m_manager->init(keys()));
    m_manager->use_witness_interpreter(true);
    auto mapping = std::make_shared<zb::var_mapping>();
    mapping->add_var("x[0]", 1);
    mapping->add_var("x[1]", 2);
    auto interpreter = std::make_shared<zb::wit::witness_interpreter>();
    interpreter->set_var_mapping(mapping);
    // The tables are built from the mapping, so this follows set_var_mapping, and the names have
    // to be in the mapping by then.
    ASSERT_TRUE(interpreter->build_mapping_tables());
    m_manager->set_witness_interpreter(interpreter);

    EXPECT_EQ(m_manager->run(), 10);
    EXPECT_TRUE(m_log.contains(
        "Global witness interpreter uses SAT witness data (vars = 2; result = 10) from <glcs>(1) algorithm (OK)."));
    // Values are fetched by base name: x[0] and x[1] come back together under "x" as two items.
    const auto values = interpreter->get_sat_var_values("x");
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(values->get_item_count(), 2u);
}

TEST_F(manager, without_the_switch_no_result_is_applied) {
    plan(algorithm_type::glcs, result_status::sat)->witness = {1};
    ASSERT_TRUE(m_manager->init(keys()));
    // An interpreter is present but use_witness_interpreter is not called, so neither an applied
    // result nor a warning about witness data may show up.
    m_manager->set_witness_interpreter(std::make_shared<zb::wit::witness_interpreter>());
    EXPECT_EQ(m_manager->run(), 10);
    EXPECT_FALSE(m_log.contains_part("Global witness interpreter"));
    EXPECT_FALSE(m_log.contains_part("Witness data of algorithm"));
}

// Every SAT-side answer is checked against the model's clauses before it goes
// out: one that breaks a hard clause (or a soft one at the weight limit) is
// an ERROR that names the clause, on every road that runs the manager.
TEST_F(manager, a_sat_side_answer_that_breaks_a_clause_is_an_error) {
    // Witness (1, 2) breaks ¬1 ∨ ¬2 in the plain model. In the weighted one it breaks the soft ¬2,
    // whose weight 10 equals the limit and therefore counts as hard. Witness (1, -2) breaks only
    // the soft ¬1 of weight 1, which is a cost and no error.
    const struct {
        const char* name;
        algorithm_type type;
        result_status status;
        std::vector<int> witness;
        bool weighted;
        result_status expected;
        const char* message;  // "" when the answer passes
    } cases[] = {
        {"satisfying", algorithm_type::glcs, result_status::sat, {1, -2}, false, result_status::sat, ""},
        {"breaks clause 2",
         algorithm_type::cdst,
         result_status::sat,
         {1, 2},
         false,
         result_status::error,
         "The answer of <cdst> fails the witness check: the witness does not satisfy clause 2; result status 10 "
         "becomes ERROR (101)."},
        {"optimum that breaks a hard clause",
         algorithm_type::ziru,
         result_status::optimum,
         {-1, -2},
         true,
         result_status::error,
         "The answer of <ziru> fails the witness check: the witness does not satisfy clause 1; result status 30 "
         "becomes ERROR (101)."},
        {"optimum that breaks a soft clause at the limit",
         algorithm_type::ziru,
         result_status::optimum,
         {1, 2},
         true,
         result_status::error,
         "The answer of <ziru> fails the witness check: the witness does not satisfy the hard weighted clause 2; "
         "result status 30 becomes ERROR (101)."},
        {"optimum paying a soft clause",
         algorithm_type::ziru,
         result_status::optimum,
         {1, -2},
         true,
         result_status::optimum,
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        make_manager();
        plan(c.type, c.status)->witness = c.witness;
        ASSERT_TRUE(m_manager->init(keys()));
        // Clauses 1 ∨ 2 and ¬1 ∨ ¬2; weighted: a soft ¬1 (weight 1) and a
        // soft ¬2 at the weight limit 10.
        std::shared_ptr<zb::sat::cnf_storage> storage;
        if (c.weighted) {
            auto w = std::make_shared<zb::sat::wcnf_storage>();
            w->set_weight_limit(10);
            // The message counts weighted clauses by themselves: this is number 1, and the one at
            // the limit below is number 2.
            w->add_soft_clause({-1}, 1);
            w->add_soft_clause({-2}, 10);
            storage = w;
        } else {
            storage = std::make_shared<zb::sat::cnf_storage>();
        }
        storage->add_clause({1, 2});
        // Left out of the weighted model: there the witness (1, 2) would break this plain hard
        // clause as well, and the row is about the soft clause at the limit.
        if (!c.weighted) storage->add_clause({-1, -2});
        storage->set_variable_count(2);
        m_manager->set_input_cnf_storage(storage);
        EXPECT_EQ(m_manager->run(), static_cast<int>(c.expected));
        // The error replaces the solver's status in the stored outcome too, not just in the return
        // value.
        EXPECT_EQ(m_manager->get_last_outcome().status, c.expected);
        if (*c.message != '\0') {
            EXPECT_EQ(m_log.level_of(c.message), level_type::error) << c.message;
        } else {
            EXPECT_FALSE(m_log.contains_part("fails the witness check"));
        }
    }
}

// An answer to an OPB model is checked against the model's rows, read from
// its file again, and against the objective it reports: one that breaks a
// row or misreports its objective is an ERROR naming the row and by how much.
TEST_F(manager, a_pb_answer_that_breaks_a_row_is_an_error) {
    // Objective 2 x1 - x2 + 3 ~x3 over the rows x1 + x2 >= 1 and x1 + x3 = 1.
    const char* const small =
        "* #variable= 3 #constraint= 2\nmin: +2 x1 -1 x2 +3 ~x3 ;\n+1 x1 +1 x2 >= 1 ;\n+1 x1 +1 x3 = 1 ;\n";
    // Its sum at x1 = x2 = 1 needs 65 bits.
    const char* const wide = "* #variable= 2 #constraint= 1\n+9223372036854775807 x1 +9223372036854775807 x2 = 1 ;\n";
    // Without the header line, with a "<=" row and ';' right after a term.
    const char* const loose = "min: +1 x1 +1 x2;\n+2 x1 +2 x2 <= 3 ;\n+1 x1 +1 x2 >= 1; * at least one\n";
    // No terms means an objective of 0 for any values, so a reported 0 passes and a reported 1 is
    // refused.
    const char* const no_terms = "min: ;\n+1 x1 >= 1 ;\n";
    // Numbers too far apart to pad: the values follow the order in which
    // the file names its variables (x9000, then x1).
    const char* const sparse = "min: +1 x9000 ;\n+1 x9000 +1 x1 >= 1 ;\n+1 x1 <= 0 ;\n";
    // So do they for names of another form.
    const char* const named = "min: +1 y +1 z ;\n+1 y +1 z >= 1 ;\n+1 z <= 0 ;\n";
    // In the first row x1 = 0 and x2 = x3 = 1, so the objective is 0 - 1 + 0 = -1, because ~x3 is
    // 0. With x3 = 0 instead it is -1 + 3 = 2: that row reports the right objective and fails on
    // row 2 alone. In the wide model both values are 1 and the sum is 2 * (2^63 - 1) =
    // 18446744073709551614, which must be printed in full.
    const struct {
        const char* name;
        const char* model;
        result_status status;
        std::vector<int> witness;
        // Without a value the rows are still checked, but there is no reported objective to
        // compare with.
        std::optional<std::int64_t> objective;
        result_status expected;
        const char* message;  // "" when the answer passes
    } cases[] = {
        {"optimum", small, result_status::optimum, {-1, 2, 3}, -1, result_status::optimum, ""},
        {"feasible without an objective", small, result_status::sat, {-1, 2, 3}, std::nullopt, result_status::sat, ""},
        {"short of a lower bound",
         small,
         result_status::optimum,
         {-1, -2, 3},
         0,
         result_status::error,
         "the witness does not satisfy row 1: its sum 0 is 1 below its lower bound 1"},
        {"over an equality",
         small,
         result_status::sat,
         {1, -2, 3},
         std::nullopt,
         result_status::error,
         "the witness does not satisfy row 2: its sum 2 is 1 above its upper bound 1"},
        {"under an equality",
         small,
         result_status::optimum,
         {-1, 2, -3},
         2,
         result_status::error,
         "the witness does not satisfy row 2: its sum 0 is 1 below its lower bound 1"},
        {"a wrong objective",
         small,
         result_status::optimum,
         {-1, 2, 3},
         0,
         result_status::error,
         "the witness's objective is -1, not the reported 0"},
        {"a sum beyond 64 bits",
         wide,
         result_status::sat,
         {1, 2},
         std::nullopt,
         result_status::error,
         "the witness does not satisfy row 1: its sum 18446744073709551614 is 18446744073709551613 above its upper "
         "bound 1"},
        {"a less-or-equal row without the header",
         loose,
         result_status::optimum,
         {1, -2},
         1,
         result_status::optimum,
         ""},
        {"over a less-or-equal row",
         loose,
         result_status::optimum,
         {1, 2},
         2,
         result_status::error,
         "the witness does not satisfy row 1: its sum 4 is 1 above its upper bound 3"},
        {"an objective without terms", no_terms, result_status::optimum, {1}, 0, result_status::optimum, ""},
        {"an objective without terms reported as 1",
         no_terms,
         result_status::optimum,
         {1},
         1,
         result_status::error,
         "the witness's objective is 0, not the reported 1"},
        {"values in the order of the names", sparse, result_status::optimum, {1, -2}, 1, result_status::optimum, ""},
        {"names of another form", named, result_status::optimum, {1, -2}, 1, result_status::optimum, ""},
        {"names of another form, one row broken",
         named,
         result_status::optimum,
         {-1, 2},
         1,
         result_status::error,
         "the witness does not satisfy row 2: its sum 1 is 1 above its upper bound 0"},
        {"values in the order of the names, one row broken",
         sparse,
         result_status::optimum,
         {-1, -2},
         0,
         result_status::error,
         "the witness does not satisfy row 1: its sum 0 is 1 below its lower bound 1"},
    };
    const std::filesystem::path folder = zb::testing::make_test_folder("velmar_pb_answer_check");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = (folder / "model.opb").string();
        // The unnamed stream is closed at the end of the statement, so the text is completely on
        // disk before the manager opens the file. Each case overwrites the file of the one before.
        std::ofstream(file) << c.model;
        make_manager();
        auto entry = plan(algorithm_type::ziru, c.status);
        entry->witness = c.witness;
        entry->objective = c.objective;
        ASSERT_TRUE(m_manager->init(keys()));
        // An OPB model goes in through the same setter as a CNF file; there is no separate one for
        // it in these tests.
        m_manager->set_cnf_file(file);
        EXPECT_EQ(m_manager->run(), static_cast<int>(c.expected));
        EXPECT_EQ(m_manager->get_witness_failure(), c.message);
        ASSERT_NE(m_manager->get_checked_rows(), nullptr) << "the rows read are kept for the report";
        if (*c.message != '\0') {
            // The log line wraps the failure text that get_witness_failure returns, adding the
            // solver's name and the status it had claimed.
            const std::string line = std::string("The answer of <ziru> fails the witness check: ") + c.message +
                                     "; result status " + std::to_string(static_cast<int>(c.status)) +
                                     " becomes ERROR (101).";
            EXPECT_EQ(m_log.level_of(line), level_type::error) << line;
        }
    }
    std::filesystem::remove_all(folder);
}

// A MaxSAT answer is held to the cost it reports on every road (the manager
// run as Python runs it), not only on the command's.
TEST_F(manager, a_maxsat_answer_is_held_to_its_reported_cost) {
    const std::filesystem::path folder = zb::testing::make_test_folder("velmar_maxsat_cost_check");
    const std::string file = (folder / "model.wcnf").string();
    // Hard 1 or 2; soft -1 (weight 5), -2 (weight 3): x2 alone costs 3.
    std::ofstream(file) << "p wcnf 2 3 10\n10 1 2 0\n5 -1 0\n3 -2 0\n";
    // The witness makes x1 false and x2 true: the hard clause holds, -1 holds, and -2 is broken at
    // weight 3. So 3 is accepted, and 2 is refused although the witness itself breaks no hard
    // clause.
    const struct {
        std::int64_t reported;
        result_status expected;
        const char* failure;
    } cases[] = {
        {3, result_status::optimum, ""},
        {2, result_status::error, "the witness costs 3, not the reported objective 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reported);
        make_manager();
        auto entry = plan(algorithm_type::ziru, result_status::optimum);
        entry->witness = {-1, 2};
        // The claimed cost is set apart from the witness, which lets the second row lie about the
        // cost while giving the same values.
        entry->objective = c.reported;
        ASSERT_TRUE(m_manager->init(keys()));
        m_manager->set_cnf_file(file);
        EXPECT_EQ(m_manager->run(), static_cast<int>(c.expected));
        EXPECT_EQ(m_manager->get_witness_failure(), c.failure);
    }
    std::filesystem::remove_all(folder);
}

// A file the check cannot read as OPB (here a product of variables) that
// the solver's reader read: one of the two readers is wrong, so the answer
// is no answer. The failure names both readings.
TEST_F(manager, a_pb_answer_the_check_cannot_read_is_an_error_naming_both_readings) {
    const std::filesystem::path folder = zb::testing::make_test_folder("velmar_pb_answer_unchecked");
    const std::string file = (folder / "model.opb").string();
    // In the second row x1 takes the coefficient +1, and x2 then stands where the next coefficient
    // is expected. That is the error the last check looks for, with its line number 2.
    std::ofstream(file) << "min: +1 x1 ;\n+1 x1 x2 >= 1 ;\n";
    auto entry = plan(algorithm_type::ziru, result_status::optimum);
    entry->witness = {-1};
    entry->objective = 0;
    ASSERT_TRUE(m_manager->init(keys()));
    m_manager->set_cnf_file(file);
    EXPECT_EQ(m_manager->run(), static_cast<int>(result_status::error));
    // Nothing could be read as rows, so there are none to keep; in the test of readable models
    // above the pointer is set even when the answer fails.
    EXPECT_EQ(m_manager->get_checked_rows(), nullptr);
    const std::string& failure = m_manager->get_witness_failure();
    // Only the beginning and, below, the end of the message are pinned. The DIMACS reader's own
    // error text stands between them and may change without breaking this test.
    EXPECT_EQ(failure.rfind("<ziru>'s model file reading read the model file <" + file +
                                ">, but the check reads it "
                                "neither as DIMACS (",
                            0),
              0u)
        << failure;
    EXPECT_NE(failure.find(") nor as OPB (c error: line 2: a term without a coefficient)"), std::string::npos)
        << failure;
    std::filesystem::remove_all(folder);
}

// ---- getters ---------------------------------------------------------------

TEST_F(manager, getters_answer_for_the_type_asked_and_solutions_are_copies) {
    lp_fixture lp;
    plan(algorithm_type::kova, result_status::optimum)->model = lp.model;
    plan(algorithm_type::glcs, result_status::sat)->witness = {1};
    ASSERT_TRUE(m_manager->init(keys()));
    m_manager->run();

    // Taken before the model is changed, so that the same object can be read again afterwards.
    const auto solution = m_manager->get_lp_solution(algorithm_type::kova);
    ASSERT_NE(solution, nullptr);
    EXPECT_EQ(solution->get_x(0), 1.0);
    // Changes the model behind the component. The solution fetched earlier keeps x[0] = 1, while a
    // newly fetched one shows 5, so each call copies the state of that moment.
    lp.model->set_solution_x(0, 5.0);
    EXPECT_EQ(solution->get_x(0), 1.0) << "a copy does not follow the model";
    EXPECT_EQ(m_manager->get_lp_solution(algorithm_type::kova)->get_x(0), 5.0);

    // Asking for the other kind of answer gives null: a SAT component has no LP solution, and KOVA
    // has no witness.
    EXPECT_EQ(m_manager->get_lp_solution(algorithm_type::glcs), nullptr);
    EXPECT_NE(m_manager->get_witness_data(algorithm_type::glcs), nullptr);
    EXPECT_EQ(m_manager->get_witness_data(algorithm_type::kova), nullptr);
    // 0 and 5 are real types that were not planned here, 8 is one past the last type (7), and 255
    // is far outside. All of them must give null without an error.
    for (unsigned value : {0u, 5u, 8u, 255u}) {
        SCOPED_TRACE(value);
        const auto type = static_cast<algorithm_type>(value);
        EXPECT_EQ(m_manager->get_lp_solution(type), nullptr);
        EXPECT_EQ(m_manager->get_lp_storage(type), nullptr);
        EXPECT_EQ(m_manager->get_witness_data(type), nullptr);
    }
}

// stop() on another thread while a run works: the run is asked to end as an
// interrupt asks it, stop waits for it and tears down, and the answers of the
// stopped run stay readable until the next init; the next run is not stopped.
TEST_F(manager, stop_on_another_thread_ends_the_run_and_keeps_its_answers) {
    lp_fixture lp;
    const auto searching = plan(algorithm_type::kova, result_status::timeout);
    searching->model = lp.model;
    // Keeps the KOVA component working until it is asked to stop, so the stop below is sure to
    // meet a run in progress.
    searching->until_stopped = true;
    plan(algorithm_type::glcs, result_status::sat)->witness = {1, -2};
    ASSERT_TRUE(m_manager->init(keys()));
    std::atomic<int> status{-1};
    std::thread runner([&] { status = m_manager->run(); });
    // Polls for at most 6000 * 10 ms, about a minute. Calling stop() before KOVA works would test
    // a stop without a run instead.
    for (int step = 0; step < 6000 && !searching->working.load(); ++step)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(searching->working.load());
    m_manager->stop();
    EXPECT_FALSE(searching->working.load()) << "stop returns once the run has ended";
    // Joined before status is read: stop() returns when the solvers have ended, but the runner may
    // still have to store run()'s return value.
    runner.join();
    // GLCS (type 1) ran before KOVA (type 4): its SAT answer wins.
    EXPECT_EQ(status.load(), static_cast<int>(result_status::sat));
    EXPECT_TRUE(m_manager->was_interrupted());
    EXPECT_TRUE(m_manager->was_stopped());
    EXPECT_FALSE(m_manager->is_initialised());
    // The components are gone, yet the getters below still answer: the stopped run's results are
    // kept apart from them.
    EXPECT_TRUE(m_manager->get_algorithms().empty());
    EXPECT_TRUE(m_log.contains("Stop requested: the solvers are asked to stop."));
    const auto solution = m_manager->get_lp_solution(algorithm_type::kova);
    ASSERT_NE(solution, nullptr);
    EXPECT_EQ(solution->get_objective_value(), 1.0);
    EXPECT_NE(m_manager->get_witness_data(algorithm_type::glcs), nullptr);

    // A stop without a run keeps nothing; the next run is not stopped.
    searching->until_stopped = false;
    ASSERT_TRUE(m_manager->init(keys()));
    EXPECT_EQ(m_manager->get_lp_solution(algorithm_type::kova), nullptr) << "the next init drops them";
    EXPECT_EQ(m_manager->run(), static_cast<int>(result_status::sat));
    // The flag belongs to the last run and does not stick from the stopped one.
    EXPECT_FALSE(m_manager->was_interrupted());
    // This run had ended by itself, so the stop has no interrupted run whose answers it would
    // keep.
    m_manager->stop();
    EXPECT_EQ(m_manager->get_lp_solution(algorithm_type::kova), nullptr);
}

// ---- log functions -----------------------------------------------------------

TEST_F(manager, the_log_functions_write_under_their_modules) {
    struct log_case {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing. Each fixes
        // the level, so that all rows can be called with the text alone.
        void (*write)(const std::string&);
        level_type level;
        module_type module;
        const char* function;
    };
    const log_case cases[] = {
        {"log", [](const std::string& text) { zb::base_factory::log(text); }, level_type::info, module_type::pyth,
         "log"},
        {"logl", [](const std::string& text) { zb::base_factory::logl(text, level_type::debug); }, level_type::debug,
         module_type::pyth, "logl"},
        {"log_py_encoder",
         [](const std::string& text) { zb::base_factory::log_py_encoder(text, level_type::alert); },
         level_type::alert, module_type::penc, "log_py_encoder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops what the fixture and the row before have logged; otherwise the count of exactly
        // one entry could not hold.
        m_log.reset();
        // A percent sign is text, not a format.
        c.write(std::string("100% ") + c.name);
        const auto entries = m_log.entries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].text, std::string("100% ") + c.name);
        EXPECT_EQ(entries[0].level, c.level);
        EXPECT_EQ(entries[0].module, c.module);
        // The entry carries the name of the log function that was called, not that of its caller.
        EXPECT_EQ(entries[0].function, c.function);
    }
}

TEST(base_factory, log_functions_need_no_live_manager) {
    // A plain TEST instead of the fixture, which would hold a manager of its own. No earlier test
    // may leave a root behind, or the first call would not show what it is meant to.
    ASSERT_EQ(zb::current_root(), nullptr);
    zb::base_factory::log("before any manager");
    {
        // Constructing the manager is enough to set a current root; no init is needed for it.
        zb::base_factory factory;
        EXPECT_NE(zb::current_root(), nullptr);
    }
    EXPECT_EQ(zb::current_root(), nullptr) << "a freed manager's root is not left behind";
    // With the root gone again, these three calls pass by simply returning: each must cope with
    // there being no root to log to.
    zb::base_factory::log("after the manager");
    zb::base_factory::logl("after the manager", level_type::error);
    zb::base_factory::log_py_encoder("after the manager", level_type::error);
}

TEST(base_factory, algorithm_types_print_as_their_log_modules) {
    // Numbers past the last type give a single space, neither null nor an empty text, so the
    // result can be put straight into a message.
    const std::pair<unsigned, const char*> cases[] = {{0, "cdst"}, {1, "glcs"}, {2, "ksat"}, {3, "ziru"},
                                                      {4, "kova"}, {5, "plps"}, {6, "linh"}, {7, "scip"},
                                                      {8, " "},    {255, " "}};
    for (const auto& [value, name] : cases) {
        EXPECT_STREQ(zb::get_algorithm_type_name(static_cast<algorithm_type>(value)), name) << value;
    }
}

}  // namespace

namespace {

TEST_F(manager, a_second_init_applies_nothing_and_says_so) {
    ASSERT_TRUE(m_manager->init(keys()));
    ASSERT_TRUE(m_manager->init(keys({{"glcs.algorithm_enable", "true"}})));
    // The counterpart to the true that init returns: this line in the log is how the ignored keys
    // show.
    EXPECT_TRUE(m_log.contains_part("The manager is already initialised: nothing of this init was applied"));
    EXPECT_FALSE(params().get_bool(3001));
}

TEST_F(manager, a_run_with_nothing_to_do_is_refused_by_the_checked_run) {
    auto glcs = plan(algorithm_type::glcs, result_status::sat);
    // Refused before init; the plain run() returns 0 in the same state. The refusal after init
    // then concerns the model, so the two conditions are reported one at a time.
    EXPECT_EQ(m_manager->run_checked(), static_cast<int>(result_status::error));
    EXPECT_TRUE(m_log.contains_part("The manager is not initialised: call init() before run()."));
    ASSERT_TRUE(m_manager->init(keys()));
    EXPECT_EQ(m_manager->run_checked(), static_cast<int>(result_status::error));
    EXPECT_TRUE(m_log.contains_part("The manager has no model: set a CNF or LP file or storage before run()."));
    // The refusals come before any solver starts, so the component has not run yet.
    EXPECT_EQ(m_manager->component(algorithm_type::glcs)->impl()->runs, 0);
    m_manager->set_input_lp_storage(zb::testing::make_two_column_lp());
    EXPECT_EQ(m_manager->run_checked(), static_cast<int>(result_status::sat));
    // A CNF storage without clauses is a model: the empty formula.
    m_manager->set_input_lp_storage(nullptr);
    m_manager->set_input_cnf_storage(std::make_shared<zb::sat::cnf_storage>());
    EXPECT_EQ(m_manager->run_checked(), static_cast<int>(result_status::sat));
    // Four calls, two refused and two run: the counter shows that the refused ones did not reach
    // the component.
    EXPECT_EQ(m_manager->component(algorithm_type::glcs)->impl()->runs, 2);
}

// Models without a hard part are models all the same: soft clauses only, or
// columns with bounds and an objective but no row.
TEST_F(manager, models_without_hard_parts_are_run) {
    struct model_case {
        const char* name;
        // Called after init, on a manager that has no model yet, so that the storage given here
        // alone decides whether the run may start.
        std::function<void(zb::base_factory&)> give;
        bool runs;
    };
    const model_case cases[] = {
        {"soft clauses only",
         [](zb::base_factory& m) {
             auto storage = std::make_shared<zb::sat::wcnf_storage>();
             storage->add_soft_clause({1, 2}, 3.0);
             m.set_input_cnf_storage(storage);
         },
         true},
        // A storage without clauses is the empty formula: a model all the same.
        {"weighted storage without clauses",
         [](zb::base_factory& m) { m.set_input_cnf_storage(std::make_shared<zb::sat::wcnf_storage>()); }, true},
        {"columns without rows",
         [](zb::base_factory& m) {
             auto storage = std::make_shared<zb::lp::lp_storage>();
             // Two columns between 0 and 4 and no row. The columns make it a model, whereas the LP
             // storage without columns in the last row is refused.
             storage->create_variable_block("x", zb::zb_vector<int>{2}, zb::lp::var_type::floating, 0.0, 4.0);
             m.set_input_lp_storage(storage);
         },
         true},
        {"LP storage without columns",
         [](zb::base_factory& m) { m.set_input_lp_storage(std::make_shared<zb::lp::lp_storage>()); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        make_manager();
        plan(algorithm_type::glcs, result_status::sat);
        ASSERT_TRUE(m_manager->init(keys()));
        c.give(*m_manager);
        // The blocker is the reason that stands against a run, empty when there is none. It has to
        // agree with run_checked, which turns a reason into the error status.
        EXPECT_EQ(m_manager->get_run_blocker().empty(), c.runs);
        const int expected = static_cast<int>(c.runs ? result_status::sat : result_status::error);
        EXPECT_EQ(m_manager->run_checked(), expected);
    }
}

TEST(managers, each_runs_with_its_own_parameter_values) {
    const std::filesystem::path folder = zb::testing::make_test_folder("velmar_two_managers");
    // Both managers log into the same folder and differ only in the solver they enable.
    const auto keys = [&](const char* enabled) {
        return zb::testing::quiet_keys((folder / "logs").string(), {{enabled, "true"}});
    };
    {
        zb::base_factory first;
        // Being made last, it holds the current root when the runs begin, so the first manager's
        // run has to bring its own root back.
        zb::base_factory second;  // the newest root
        ASSERT_TRUE(first.init(keys("glcs.algorithm_enable")));
        ASSERT_TRUE(second.init(keys("kova.algorithm_enable")));
        // Neither file exists, and none is needed: an enabled component that tries to read one
        // leaves the unknown status, while a disabled one keeps it. That difference shows whose
        // parameters were in force.
        first.set_cnf_file((folder / "missing.cnf").string());
        second.set_lp_file((folder / "missing.lp").string());
        // The second round lets the first manager run after the second one, which checks the
        // switch back as well.
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            first.run();
            EXPECT_EQ(zb::current_root(), first.get_root());
            EXPECT_NE(first.get_algorithms().at(algorithm_type::glcs)->get_result_status(), result_status::unknown);
            EXPECT_EQ(first.get_algorithms().at(algorithm_type::kova)->get_result_status(), result_status::unknown);
            second.run();
            EXPECT_EQ(zb::current_root(), second.get_root());
            EXPECT_EQ(second.get_algorithms().at(algorithm_type::glcs)->get_result_status(), result_status::unknown);
            EXPECT_NE(second.get_algorithms().at(algorithm_type::kova)->get_result_status(), result_status::unknown);
        }
    }
    std::filesystem::remove_all(folder);
}

// Managers on threads of their own, made, initialised, run and freed while
// the others run: each answers its own model every time.
TEST(managers, on_threads_of_their_own_each_answers_its_own_model) {
    const std::filesystem::path folder = zb::testing::make_test_folder("velmar_threaded_managers");
    const std::string cnf = (folder / "sat.cnf").string();
    const std::string lp = (folder / "plan.lp").string();
    // Satisfiable by 1, ¬2 and 3: the first clause holds by 1, the second by 3 and the third by
    // ¬2.
    zb::testing::write_bytes(cnf, "p cnf 3 3\n1 2 0\n-1 3 0\n-3 -2 0\n");
    // The optimum is x = 2, y = 6: c2 gives y <= 6, c3 gives 3 * 2 + 2 * 6 = 18, and the objective
    // is 3 * 2 + 5 * 6 = 36, the value checked below.
    zb::testing::write_bytes(lp,
                             "Maximize\n obj: 3 x + 5 y\nSubject To\n c1: x <= 4\n c2: 2 y <= 12\n"
                             " c3: 3 x + 2 y <= 18\nEnd\n");
    constexpr int c_threads = 6;
    constexpr int c_runs = 12;
    // Counts wrong or skipped runs over all threads. It is atomic because the threads raise it at
    // the same time, and the test judges it once, after they are joined.
    std::atomic<int> lost{0};
    const auto work = [&](int index) {
        // Even threads solve the CNF file and odd ones the LP, three of each, so that an answer
        // from another thread's manager would show.
        const bool sat = index % 2 == 0;
        std::unique_ptr<zb::base_factory> own;
        for (int run = 0; run < c_runs; ++run) {
            // A new manager at runs 0, 4 and 8: creation and teardown on one thread keep meeting
            // runs on the others.
            if (run % 4 == 0) {
                if (own) own->stop();
                // The new manager is built before the assignment frees the old one, so for a
                // moment this thread owns two; the old one has been stopped by then.
                own = std::make_unique<zb::base_factory>();
                const char* enabled = sat ? "glcs.algorithm_enable" : "kova.algorithm_enable";
                if (!own->init(zb::testing::quiet_keys((folder / "logs").string(), {{enabled, "true"}}))) {
                    // A failed init loses the rest of the thread's runs: at run 4 that adds 12 - 4
                    // = 8.
                    lost += c_runs - run;
                    return;
                }
            }
            if (sat) {
                own->set_cnf_file(cnf);
                // A right status is not enough: the witness has to be readable from this manager
                // too.
                if (own->run() != static_cast<int>(result_status::sat) || !own->get_witness_data(algorithm_type::glcs))
                    ++lost;
            } else {
                own->set_lp_file(lp);
                const int status = own->run();
                const auto solution = own->get_lp_solution(algorithm_type::kova);
                if (status != static_cast<int>(result_status::optimum) || !solution ||
                    std::fabs(solution->get_objective_value() - 36.0) > 1e-9)
                    ++lost;
            }
        }
        // own is set here, because run 0 makes a manager and a failed init leaves the function
        // earlier.
        own->stop();
    };
    std::vector<std::thread> threads;
    // Each thread gets its own copy of the lambda, but that copy refers to the folder, the paths
    // and the counter of this function, so all threads are joined before these go out of scope.
    for (int index = 0; index < c_threads; ++index) threads.emplace_back(work, index);
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(lost.load(), 0);
    std::filesystem::remove_all(folder);
}

}  // namespace
