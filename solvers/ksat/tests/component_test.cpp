// The KSAT component through a real application: the portfolio's answers,
// witnesses, a second run, the all-ended rule and the input errors.

#include <gtest/gtest.h>

#include <fstream>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/application.h"
#include "core/events/timer.h"
#include "core/services/i_dispatcher.h"
#include "solvers/testing/component_fixture.h"
#include "core/testing/file_fixtures.h"
#include "core/testing/test_root.h"
#include "model/cnf_storage.h"
#include "model/witness_data.h"
#include "solvers/ksat/component/ksat_algorithm.h"
#include "solvers/ksat/component/ksat_algorithm_impl.h"
#include "solvers/ksat/tests/ksat_test_util.h"

namespace {

using key_map = std::map<std::string, std::string>;
using zb::result_status;

class ksat_component_test : public zb::testing::sat::component_fixture<kis::ksat_algorithm> {
protected:
    ksat_component_test() : component_fixture("velmar_ksat", "ksat_test") {}

    // The component on, with a search time limit, then `extra`.
    void apply(const key_map& extra = {}) {
        key_map keys = {{"ksat.algorithm_enable", "true"}, {"ksat.search_time_limit", "60"}};
        for (const auto& [k, v] : extra) keys[k] = v;
        component_fixture::apply(keys);
    }
    static std::shared_ptr<zb::sat::cnf_storage> storage(const ksat_test::clauses& cnf) {
        std::vector<int> lits;
        for (const auto& c : cnf) {
            lits.insert(lits.end(), c.begin(), c.end());
            lits.push_back(0);
        }
        return component_fixture::storage(static_cast<std::uint64_t>(ksat_test::max_var(cnf)), cnf.size(), lits);
    }
    result_status run(const ksat_test::clauses& cnf) { return run_storage(storage(cnf)); }
    kis::ksat_algorithm_impl& impl() { return m_alg->implementation(); }
    // Runs on a DIMACS file with this text.
    result_status run_text(const std::string& text) { return run_file(write_file("input.cnf", text)); }
    // The witness values satisfy the formula.
    bool witness_satisfies(const ksat_test::clauses& cnf) {
        const auto& w = m_alg->get_witness_data();
        if (!w) return false;
        const auto& values = w->get_witness();
        for (const auto& c : cnf) {
            bool sat = false;
            for (int l : c) {
                const int v = values.at(static_cast<std::size_t>(std::abs(l) - 1));
                sat = sat || v == l;
            }
            if (!sat) return false;
        }
        return true;
    }
};

const ksat_test::clauses c_sat = {{1, 2}, {-1, 3}, {-3, -2}, {2, 4}};
const ksat_test::clauses c_unsat = {{1, 2}, {1, -2}, {-1, 2}, {-1, -2}};

ksat_test::clauses pigeons(int holes) { return zb::testing::sat::pigeonhole(holes + 1, holes); }

TEST_F(ksat_component_test, answers_and_witness_lines) {
    apply({{"ksat.witness_output", "true"}});
    EXPECT_TRUE(m_alg->is_enabled());
    EXPECT_EQ(run(c_sat), result_status::sat);
    ASSERT_TRUE(m_alg->get_witness_data());
    EXPECT_EQ(m_alg->get_witness_data()->get_witness().size(), 4u);
    EXPECT_EQ(m_alg->get_witness_data()->get_algorithm_name(), "ksat");
    EXPECT_TRUE(witness_satisfies(c_sat));
    EXPECT_TRUE(m_log.contains("s SATISFIABLE"));
    EXPECT_TRUE(m_log.contains_part("Solver (id = 1) finished first with result = 10"));

    // A second run on the same component answers for its own input.
    EXPECT_EQ(run(c_unsat), result_status::unsat);
    // No answer: an empty witness, the shape every SAT solver gives.
    ASSERT_TRUE(m_alg->get_witness_data());
    EXPECT_TRUE(m_alg->get_witness_data()->is_empty());
    EXPECT_EQ(impl().instances().size(), 1u);
}

TEST_F(ksat_component_test, statistics_report_at_the_end_of_a_run) {
    apply({{"ksat.statistics_use", "true"}, {"ksat.statistics_show_type", "counter"}});
    EXPECT_EQ(run(pigeons(4)), result_status::unsat);
    EXPECT_TRUE(m_log.contains_part("[section = statistics]"));
    EXPECT_TRUE(m_log.contains_part("conflicts               : "));
    EXPECT_FALSE(m_log.contains_part("clauses_deleted"));  // a metric: not asked for
    EXPECT_TRUE(m_log.contains_part("Solver (id = 1) exit code = 20 (UNSAT)"));
    EXPECT_TRUE(m_log.contains_part("[section = resources]"));
    EXPECT_TRUE(m_log.contains_part("run time of the instance : "));
    EXPECT_TRUE(m_log.contains("phase [    search_1] : initializing <focus> search after <0> conflicts"));

    EXPECT_FALSE(m_log.contains_part("[section = profiling]"));  // profiling is off

    // With profiling on, the time of each timed phase and its share of the total.
    m_log.reset();
    apply({{"ksat.profile_level", "2"}});
    EXPECT_EQ(run(pigeons(4)), result_status::unsat);
    EXPECT_TRUE(m_log.contains_part("[section = profiling]"));
    EXPECT_TRUE(m_log.contains_part(" % search"));
    EXPECT_TRUE(m_log.contains_part("100.00 % total"));

    // Quiet: no phase messages, no statistics.
    m_log.reset();
    apply({{"ksat.quiet_mode_use", "true"}, {"ksat.statistics_use", "true"}, {"ksat.statistics_show_type", "counter"}});
    EXPECT_EQ(run(pigeons(4)), result_status::unsat);
    EXPECT_FALSE(m_log.contains_part("phase ["));
    EXPECT_FALSE(m_log.contains_part("conflicts               : "));
    EXPECT_TRUE(m_log.contains("Cannot use <quiet_mode_use = true> and <statistics_use = true> at the same time!"));
}

TEST_F(ksat_component_test, portfolio_of_preset_instances) {
    const std::string pcs = path("ksat.pcs");
    zb::testing::write_bytes(pcs, "restart_interval {1,2,50} [1]\n");
    apply({{"ksat.one_plus_one_use", "true"}, {"ksat.instance", "5"}, {"input_pcs_file", pcs}});
    const ksat_test::clauses hard = pigeons(5);
    EXPECT_EQ(run(hard), result_status::unsat);
    // Instances 4 and 5 run the two generated sets (restart interval 2 and 50).
    ASSERT_EQ(impl().instances().size(), 5u);
    const std::uint8_t modes[] = {1, 4, 5, 6, 6};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(impl().instances()[i]->solver().configuration_mode, modes[i]);
        EXPECT_EQ(impl().instances()[i]->id(), i + 1);
    }
    EXPECT_EQ(impl().instances()[3]->solver().user_params.size(), 1u);
    // Asking for more sets than the region has: the generator stops at its bound.
    m_log.reset();
    ASSERT_TRUE(m_app->get_root()->param_manager()->set_int64(kis::ksat_param::raw(kis::param_id::instance), 8));
    EXPECT_EQ(run(hard), result_status::unsat);
    EXPECT_EQ(impl().instances().size(), 5u);
    EXPECT_TRUE(m_log.contains_part("{1+1} generate: only 2 distinct sets"));
    EXPECT_EQ(run(c_sat), result_status::sat);  // every instance loaded before the clauses were dropped
    EXPECT_TRUE(witness_satisfies(c_sat));
}

// A portfolio asked for whose PCS file gives nothing runs one instance and
// says so in a note for the user; a PCS file that names a KSAT parameter
// gives the portfolio.
TEST_F(ksat_component_test, a_portfolio_without_usable_pcs_file_says_it_runs_one_instance) {
    struct pcs_case {
        const char* name;
        const char* text;  // nullptr: no file
        std::size_t instances;
        const char* note;  // part of the note, or empty for none
    };
    const pcs_case cases[] = {
        {"missing", nullptr, 1, "is missing or empty (input_pcs_file)"},
        {"empty", "", 1, "is missing or empty (input_pcs_file)"},
        {"foreign", "cdst.restart_interval {1,2,50} [1]\nsomething else\n", 1, "names no KSAT parameter"},
        {"usable", "restart_interval {1,2,50} [1]\n", 5, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_log.reset();
        const std::string pcs = path(std::string(c.name) + ".pcs");
        if (c.text != nullptr) zb::testing::write_bytes(pcs, c.text);
        apply({{"ksat.one_plus_one_use", "true"}, {"ksat.instance", "8"}, {"input_pcs_file", pcs}});
        EXPECT_EQ(run(c_sat), result_status::sat);
        EXPECT_EQ(impl().instances().size(), c.instances);
        const std::vector<std::string>& notes = impl().get_user_notes();
        if (*c.note == '\0') {
            EXPECT_TRUE(notes.empty());
            continue;
        }
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_EQ(notes[0], "KSAT runs one instance, not 8: the PCS file <" + pcs + "> " + c.note);
        EXPECT_TRUE(m_log.contains(notes[0]));
    }
}

// Proofs on without a path to write them to: the run goes on without a
// proof and says so once per run.
TEST_F(ksat_component_test, proofs_on_without_a_path_warn_once) {
    const std::string warning = "ksat.proof_use is on but no proof path is given: no proof is written.";
    apply();
    EXPECT_EQ(run(pigeons(3)), result_status::unsat);
    EXPECT_EQ(m_log.count(warning), 0u);
    ASSERT_TRUE(m_app->get_root()->param_manager()->set_bool(kis::ksat_param::raw(kis::param_id::proof_use), true));
    EXPECT_EQ(run(pigeons(3)), result_status::unsat);
    EXPECT_EQ(m_log.count(warning), 1u);
}

TEST_F(ksat_component_test, an_instance_stopped_on_its_time_limit_answers_timeout) {
    apply({{"ksat.search_time_limit", "1"}});
    EXPECT_EQ(run(pigeons(11)), result_status::timeout);
    ASSERT_TRUE(m_alg->get_witness_data());
    EXPECT_TRUE(m_alg->get_witness_data()->is_empty());
    EXPECT_TRUE(m_log.contains_part("Running time of algorithm has exceeded limited time"));
}

// The manager's "global_timer" runs out on the run's limit and at once on an
// interrupt (Ctrl-C): every instance stops, and the run answers 102.
TEST_F(ksat_component_test, an_expired_global_timer_stops_every_instance) {
    const std::string pcs = path("ksat.pcs");
    zb::testing::write_bytes(pcs, "restart_interval {1,2,50} [1]\n");
    struct timer_case {
        const char* name;
        key_map keys;
        std::size_t instances;
    };
    const timer_case cases[] = {
        {"one instance", {}, 1},
        {"portfolio", {{"ksat.one_plus_one_use", "true"}, {"ksat.instance", "5"}, {"input_pcs_file", pcs}}, 5},
    };
    zb::events::i_dispatcher* dispatcher = m_app->get_root()->dispatcher();
    ASSERT_NE(dispatcher, nullptr);
    std::shared_ptr<zb::events::timer> global = dispatcher->find_timer("global_timer");
    if (!global) global = dispatcher->create_timer("global_timer");
    ASSERT_TRUE(global);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_log.reset();
        // Expired as an interrupt leaves it: started now with a limit of 1 us.
        global->start();
        global->limit_us = 1;
        key_map keys = c.keys;
        keys["ksat.search_time_limit"] = "20";
        apply(keys);
        EXPECT_EQ(run(pigeons(11)), result_status::timeout);
        EXPECT_EQ(impl().instances().size(), c.instances);
        EXPECT_TRUE(m_log.contains_part("Search stopped: the run's global timer has run out."));
        EXPECT_FALSE(m_log.contains_part("Running time of algorithm has exceeded limited time"));
    }
    global->reset();
}

// A formula without clauses is satisfiable, one with an empty clause is not,
// whichever reader reads the file; a text without header is no formula.
TEST_F(ksat_component_test, empty_formulas_and_empty_clauses) {
    struct empty_case {
        const char* name;
        const char* text;
        result_status expected;
    };
    const empty_case cases[] = {
        {"no variables, no clauses", "p cnf 0 0\n", result_status::sat},
        {"variables, no clauses", "p cnf 5 0\n", result_status::sat},
        {"only a tautology", "p cnf 2 1\n1 -1 0\n", result_status::sat},
        {"only the empty clause", "p cnf 3 1\n0\n", result_status::unsat},
        {"tautology and empty clause", "p cnf 2 2\n1 -2 0 0\n", result_status::unsat},
        {"clauses without header", "1 2 0\n", result_status::error},
    };
    for (const char* universal : {"true", "false"}) {
        apply({{"ksat.univ_cnf_parser_use", universal}});
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", universal reader " + universal);
            EXPECT_EQ(run_text(c.text), c.expected);
        }
    }
    // The same through storages: a blank one is the empty formula.
    EXPECT_EQ(run({}), result_status::sat);
    EXPECT_EQ(run({{}}), result_status::unsat);
    EXPECT_EQ(run({{1, -1}}), result_status::sat);
}

TEST_F(ksat_component_test, input_errors) {
    apply();
    // Tables follow the variables received, not the header.
    auto huge = storage({{1, -2}, {2}});
    huge->set_variable_count(3000000000ULL);
    m_app->set_input_cnf_storage(huge);
    m_app->run_algorithm_solvers(*m_alg);
    EXPECT_EQ(m_alg->get_result_status(), result_status::sat);
    ASSERT_TRUE(m_alg->get_witness_data());
    EXPECT_EQ(m_alg->get_witness_data()->get_witness().size(), 2u);

    // A variable of 2^29 or more cannot be represented: the run reports 101.
    m_log.reset();
    EXPECT_EQ(run({{1, 536870912}}), result_status::error);
    EXPECT_TRUE(m_log.contains_part("is too large"));
}

TEST_F(ksat_component_test, own_reader) {
    apply({{"ksat.univ_cnf_parser_use", "false"}});
    const struct {
        const char* name;
        const char* text;
        result_status expected;
        const char* message;  // part of a logged text, or empty
    } cases[] = {
        {"plain", "p cnf 3 2\n1 -2 0\n2 3 0\n", result_status::sat, ""},
        {"no final new-line", "c note\n\np cnf 3 2\n1 -2 0\n2 3 0", result_status::sat, ""},
        {"unsatisfiable", "p cnf 1 2\n1 0\n-1 0\n", result_status::unsat, ""},
        {"empty formula line without new-line", "p cnf 0 0", result_status::error,
         "unexpected end-of-file while parsing number of clauses"},
        {"missing zero", "p cnf 3 2\n1 -2 0\n2 3\n", result_status::error, "the last clause has no closing 0"},
        // The header's count met by the clauses before: refused all the same.
        {"missing zero, count met", "p cnf 3 2\n1 0\n2 0\n-1 -2", result_status::error,
         "the last clause has no closing 0"},
        {"comments only", "c a\nc b\n", result_status::error, "end-of-file before header"},
        // Any run of blanks and TABs separates the header's words.
        {"tab after maximum variable", "p cnf 1\t1\n1 0\n", result_status::sat, ""},
        {"runs of blanks and TABs in the header", "p \t cnf  \t2  2\n1 0\n-2 0\n", result_status::sat, ""},
        {"no blank after maximum variable", "p cnf 3-1\n1 0\n", result_status::error,
         "expected space after maximum variable"},
        {"variable above header", "p cnf 3 1\n4 0\n", result_status::error, "maximum variable index exceeded"},
        {"too many clauses", "p cnf 3 2\n1 0\n2 0\n3 0\n", result_status::error, "too many clauses"},
        {"fewer variables than declared", "p cnf 5 1\n1 -3 0\n", result_status::sat,
         "wrong number of variables: vars from header(5) != received variable count(3)."},
        {"literal above INT_MAX", "p cnf 3 1\n4294967295 0\n", result_status::error, "maximum variable index exceeded"},
        {"header above INT_MAX", "p cnf 4294967295 1\n1 0\n", result_status::error, "maximum variable too large"},
        {"no header", "c note\n1 2 0\n", result_status::error, "expected <p cnf> header"},
        {"minus at the end of a line", "p cnf 3 1\n1 -\n2 0\n", result_status::error, "unexpected new-line after <->"},
        {"comment after a literal", "p cnf 3 1\n1 2c note\n-3 0\n", result_status::sat, ""},
    };
    for (const auto& c : cases) {
        m_log.reset();
        EXPECT_EQ(run_text(c.text), c.expected) << c.name;
        if (*c.message != '\0') {
            EXPECT_TRUE(m_log.contains_part(c.message)) << c.name;
        }
        EXPECT_TRUE(m_log.contains_part("Parsing is finished. Parsing duration = ")) << c.name;
    }
}

}  // namespace

namespace {

TEST_F(ksat_component_test, usage_texts_follow_the_proof_and_quiet_settings) {
    struct usage_case {
        const char* proof;
        const char* quiet;
        bool force_line, quiet_lines;
    };
    const usage_case cases[] = {{"true", "false", true, true}, {"false", "true", false, false}};
    for (const auto& c : cases) {
        apply({{"ksat.proof_use", c.proof}, {"ksat.quiet_mode_use", c.quiet}});
        impl().parse_options();
        const std::string usage = impl().print_common_usage();
        EXPECT_EQ(usage.find("usage: ksat [ <option> ... ] [ <dimacs> [ <proof> ] ]\n"), 0u);
        EXPECT_EQ(usage.find("  -f      force writing proofs") != std::string::npos, c.force_line) << c.proof;
        EXPECT_EQ(usage.find("  -q      suppress all messages\n") != std::string::npos, c.quiet_lines) << c.quiet;
        const std::string complete = impl().print_complete_dimacs_and_proof_usage();
        EXPECT_EQ(complete.find("The solver was built without proof support.") == std::string::npos, c.force_line);
        // Only with proofs on does a path look like an existing CNF file.
        const std::string cnf = path("x.cnf");
        std::ofstream(cnf) << "p cnf 1 1\n1 0\n";
        EXPECT_EQ(impl().most_likely_existing_cnf_file(cnf), c.force_line);
        EXPECT_FALSE(impl().most_likely_existing_cnf_file(path("missing.cnf")));
        EXPECT_FALSE(impl().most_likely_existing_cnf_file(path("logs")));
    }
    EXPECT_EQ(impl().ksat_configuration_usage(),
              "  --basic    basic CDCL solving ('--plain' but no restarts, minimize, reduce)\n"
              "  --default  default configuration\n"
              "  --plain    plain CDCL solving without advanced techniques\n"
              "  --sat      target satisfiable instances ('--target=2 --restartint=50')\n"
              "  --unsat    target unsatisfiable instances ('--stable=0')\n");
    EXPECT_TRUE(impl().parsed_one_option_and_return_zero_exit_code("-h"));
    EXPECT_TRUE(impl().parsed_one_option_and_return_zero_exit_code("--version"));
    EXPECT_FALSE(impl().parsed_one_option_and_return_zero_exit_code("-x"));
}

}  // namespace
