/*
 * Runs the GLCS component end to end and checks what a caller can observe: the result status, the
 * witness and the log. The tests first call apply() with a map of parameter keys to text, then
 * feed a formula through run_storage or run_file, and read the outcome from m_alg and m_log.
 * Literals travel as a flat list of signed integers in which 0 ends a clause. The log is reset
 * between steps so that a message found later cannot stem from an earlier run. The last test goes
 * below the facade and drives the implementation object by hand.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/application.h"
#include "solvers/testing/component_fixture.h"
#include "core/store/param_desc.h"
#include "core/testing/file_fixtures.h"
#include "core/testing/test_root.h"
#include "model/cnf_storage.h"
#include "model/witness_data.h"
#include "solvers/glcs/glcs_algorithm.h"
#include "solvers/glcs/glcs_algorithm_impl.h"
#include "solvers/glcs/glcs_param.h"
#include "solvers/glcs/gs_solver.h"
#include "solvers/glcs/tests/glcs_test_util.h"

namespace {

using key_map = std::map<std::string, std::string>;
using glcs::glcs_param;
using zb::result_status;
using zb::logs::level_type;

// Binds the shared component fixture to glcs_algorithm, so m_alg and the apply and run helpers
// used below work on the GLCS facade.
class glcs_component_test : public zb::testing::sat::component_fixture<glcs::glcs_algorithm> {
protected:
    glcs_component_test() : component_fixture("velmar_glcs", "glcs_test") {}
};

TEST_F(glcs_component_test, registers_its_table_and_reads_values_by_key_with_clamping) {
    apply();
    // apply() was given no keys, so the values up to the description check are the registered
    // defaults. Changing a default in the parameter table means changing it here too.
    EXPECT_FALSE(params().get_bool(glcs_param::algorithm_enable));
    EXPECT_TRUE(params().get_bool(glcs_param::univ_cnf_parser_use));
    EXPECT_EQ(params().get_int(glcs_param::rand_seed), 91648253);
    EXPECT_DOUBLE_EQ(params().get_double(glcs_param::search_time_limit), 3600.0);
    EXPECT_DOUBLE_EQ(params().get_double(glcs_param::clause_decay), 0.999);
    // Looks the numeric id up from the textual key. The ids are pinned as numbers because they
    // also show up in log text, as 3056 does at the end of this test.
    EXPECT_EQ(params().get_inverse_param("glcs.ccmin_mode"), 3025u);
    EXPECT_EQ(params().get_inverse_param("glcs.var_decay"), 3056u);
    EXPECT_EQ(params().get_param_desc(glcs_param::lcm).description, "Use inprocessing vivify");
    EXPECT_FALSE(m_alg->is_enabled());
    EXPECT_FALSE(glcs::glcs_algorithm::is_enable());
    EXPECT_STREQ(glcs::glcs_algorithm::get_name(), "GLCS");

    struct key_case {
        const char* key;
        const char* text;
        double expected;
    };
    // Values outside a parameter's range are pulled to the nearest bound instead of being refused:
    // 5 becomes 2, 0.5 becomes 1.0, 100 becomes 48 and 0.2 becomes 1.0. The two -1 entries, the 8
    // and the 1 are within range and must come back unchanged.
    const key_case cases[] = {
        {"glcs.verbose_level", "5", 2},      {"glcs.search_time_limit", "0.5", 1.0}, {"glcs.max_solvers", "100", 48},
        {"glcs.clause_lim", "-1", -1},       {"glcs.subsump_lim", "-1", -1},         {"glcs.r_restart", "0.2", 1.0},
        {"glcs.solver_multithreads", "8", 8}, {"glcs.ccmin_mode", "1", 1},
    };
    key_map keys;
    for (const auto& c : cases) keys[c.key] = c.text;
    keys["glcs.algorithm_enable"] = "true";
    keys["glcs.use_elim"] = "true";
    apply(keys);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const zb::store::param id = params().get_inverse_param(c.key);
        // The getter has to match the declared type. The conditional below turns an int result
        // into a double, so one comparison serves both kinds.
        const bool is_double = params().get_param_desc(id).type == zb::store::value_type::double_type;
        EXPECT_DOUBLE_EQ(is_double ? params().get_double(id) : params().get_int(id), c.expected);
    }
    EXPECT_TRUE(params().get_bool(glcs_param::use_elim));
    EXPECT_TRUE(m_alg->is_enabled());
    EXPECT_TRUE(glcs::glcs_algorithm::is_enable());

    // A second facade registers nothing new and keeps the values set since.
    m_log.reset();
    // Constructing the facade runs the registration again, and the log was reset just before, so
    // the "already exists" messages must come from this constructor. The values 2 and true from
    // the apply above have to survive it.
    glcs::glcs_algorithm second;
    EXPECT_EQ(params().get_int(glcs_param::verbose_level), 2);
    EXPECT_TRUE(params().get_bool(glcs_param::algorithm_enable));
    EXPECT_TRUE(m_log.contains_part("Such key(3001) already exists in map."));
    EXPECT_TRUE(m_log.contains_part("Such key(3056) already exists in map."));
}

TEST_F(glcs_component_test, a_disabled_component_does_not_run) {
    apply();
    // The return value 0 alone does not tell that nothing ran, so the status is checked as well:
    // it must stay unknown.
    EXPECT_EQ(m_app->run_algorithm_solvers(*m_alg), 0);
    EXPECT_EQ(m_alg->get_result_status(), result_status::unknown);
}

TEST_F(glcs_component_test, solves_storages_and_reports_a_witness) {
    // One formula with its expected outcome. An empty warning or an empty witness means that this
    // check is skipped, not that the run must produce none.
    struct storage_case {
        const char* name;
        unsigned vars;
        unsigned clauses;
        std::vector<int> lits;
        result_status expected;
        std::vector<int> witness;  // checked when not empty
        std::string warning;
    };
    // Expected witnesses are unique or rest on free variables coming out false. In the first case
    // -1 forces 2, and 2 forces 3 through the clause (-2 3), giving {-1, 2, 3}. In the case with
    // literal 5, 1 forces 5 while 2, 3 and 4 are free and are expected negative.
    const storage_case cases[] = {
        {"satisfiable", 3, 3, {1, 2, 0, -1, 0, -2, 3, 0}, result_status::sat, {-1, 2, 3}, ""},
        {"unsatisfiable", 2, 4, {1, 2, 0, 1, -2, 0, -1, 2, 0, -1, -2, 0}, result_status::unsat, {}, ""},
        {"two zeros make an empty clause",
         2,
         2,
         {1, 2, 0, 0, -1, 0},
         result_status::unsat,
         {},
         "Input CNF storage contents two zeros!"},
        {"a leading zero is an empty clause",
         2,
         1,
         {0, 1, 2, 0},
         result_status::unsat,
         {},
         "Input CNF storage contents two zeros!"},
        {"literals after the last zero are dropped", 3, 1, {1, 2, 0, -1, -2}, result_status::sat, {}, ""},
        {"a literal beyond the declared count brings its variable",
         2,
         2,
         {1, 0, -1, 5, 0},
         result_status::sat,
         {1, -2, -3, -4, 5},
         ""},
        {"no clause is the empty formula", 0, 0, {}, result_status::sat, {}, ""},
        // The declared variables are free: the witness covers them.
        {"declared variables without clauses", 3, 0, {}, result_status::sat, {-1, -2, -3}, ""},
        {"only a tautology", 1, 1, {1, -1, 0}, result_status::sat, {}, ""},
    };
    apply({{"glcs.algorithm_enable", "true"}, {"glcs.witness_output", "true"}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_log.reset();
        // The same facade object solves all the cases in turn, so a result or witness left over
        // from the previous formula would show up as a failure here.
        EXPECT_EQ(run_storage(storage(c.vars, c.clauses, c.lits)), c.expected);
        // An empty clause inside a storage is legal input: it is reported as a warning and makes
        // the formula unsatisfiable, rather than ending in an error status.
        if (!c.warning.empty()) { EXPECT_EQ(m_log.level_of(c.warning), level_type::warning); }
        const auto witness = m_alg->get_witness_data();
        if (c.expected != result_status::sat) continue;
        ASSERT_TRUE(witness != nullptr);
        EXPECT_EQ(witness->res_status, result_status::sat);
        EXPECT_EQ(witness->algorithm_name, "glcs");
        EXPECT_EQ(witness->input_file_name, "tiny");
        // A value for every declared variable; none without one.
        if (c.vars != 0) {
            EXPECT_TRUE(witness->check_witness());
        } else {
            EXPECT_TRUE(witness->witness.empty());
        }
        if (!c.witness.empty()) {
            // Compares the order too: the witness lists one signed number per variable, in
            // ascending order of variable.
            EXPECT_EQ(std::vector<int>(witness->witness.begin(), witness->witness.end()), c.witness);
        }
        EXPECT_TRUE(m_log.contains_part("GLCS solving total time = "));
        EXPECT_TRUE(m_log.contains_part("Memory used           : "));
    }
}

TEST_F(glcs_component_test, refuses_missing_and_empty_input) {
    apply({{"glcs.algorithm_enable", "true"}});
    // An empty name and a name without a file behind it both end in error, but through different
    // messages, which is why the two are checked apart.
    EXPECT_EQ(run_file(""), result_status::error);
    EXPECT_EQ(m_log.level_of("CNF file name is empty"), level_type::error);
    EXPECT_EQ(m_log.level_of("CNF storage is empty. (101)"), level_type::error);

    m_log.reset();
    EXPECT_EQ(run_file(path("absent.cnf")), result_status::error);
    EXPECT_TRUE(m_log.contains("Parsing DIMACS file failed: <" + path("absent.cnf") + ">"));
}

TEST_F(glcs_component_test, both_readers_accept_a_correct_header_and_refuse_a_wrong_one) {
    const std::string good = write_file("good.cnf", "c example\np cnf 3 2\n1 -2 0\n2 3 0\n");
    // The header's variable count is the largest index allowed: more is
    // valid, fewer is not.
    const std::string more_vars = write_file("more.cnf", "p cnf 5 2\n1 -2 0\n2 3 0\n");
    // Variable 3 exceeds the declared 2, which is an error in a file. A storage is treated more
    // leniently: there a literal above the declared count brings its variable along, as the
    // storage cases above show.
    const std::string wrong = write_file("wrong.cnf", "p cnf 2 2\n1 -2 0\n2 3 0\n");
    // Zero clauses under a valid header form the empty formula, which is satisfiable. The single
    // empty clause in the next input makes its formula unsatisfiable, and the comment-only input
    // is an error because it has no header.
    const std::string no_clause = write_file("none.cnf", "p cnf 0 0\n");
    const std::string only_empty = write_file("only_empty.cnf", "p cnf 2 1\n0\n");
    const std::string comments = write_file("comments.cnf", "c nothing\n");
    const std::string headless = write_file("headless.cnf", "1 -2 0\n2 3 0\n");
    const std::string weighted = write_file("weighted.cnf", "p wcnf 3 2\n1 -2 0\n2 3 0\n");
    const std::string unsat = write_file("unsat.cnf", "p cnf 1 2\n1 0\n-1 0\n");
    const std::string empty_clause = write_file("empty.cnf", "p cnf 2 2\n1 2 0\n0\n");
    // Runs the same inputs through both readers, since switching univ_cnf_parser_use must not
    // change the verdict on them. The weighted header is the exception and is checked for one
    // reader.
    for (const char* shared : {"true", "false"}) {
        SCOPED_TRACE(std::string("shared reader ") + shared);
        apply({{"glcs.algorithm_enable", "true"}, {"glcs.univ_cnf_parser_use", shared}});
        EXPECT_EQ(run_file(good), result_status::sat);
        EXPECT_TRUE(m_alg->get_witness_data()->check_witness());
        EXPECT_EQ(run_file(unsat), result_status::unsat);
        EXPECT_EQ(run_file(more_vars), result_status::sat);
        EXPECT_EQ(run_file(wrong), result_status::error);
        EXPECT_EQ(run_file(headless), result_status::error);
        EXPECT_EQ(run_file(no_clause), result_status::sat);
        EXPECT_EQ(run_file(only_empty), result_status::unsat);
        EXPECT_EQ(run_file(comments), result_status::error);
        if (std::string(shared) == "false") {
            // The own reader knows only "p cnf".
            m_log.reset();
            EXPECT_EQ(run_file(weighted), result_status::error);
            EXPECT_TRUE(m_log.contains("Failed to parse input CNF file <" + weighted + ">. (101)"));
            // The reader expects "cnf" after "p " and stops at the first letter of "wcnf".
            EXPECT_TRUE(m_log.contains_part("there is unexpected char <w>"));
        }
        // A line holding only 0 is an empty clause: no model can exist.
        EXPECT_EQ(run_file(empty_clause), result_status::unsat);
    }
}

// Input that must not be read as something else: numbers past the signed
// 32-bit range (which would wrap) are refused by both readers, and a
// declared variable count far above the variables in use is bounded by them
// instead of being reserved.
TEST_F(glcs_component_test, out_of_range_numbers_and_inflated_counts) {
    struct file_case {
        const char* name;
        std::string text;
        std::string message;  // logged by the own reader
    };
    // Each number is chosen so that wrapping to 32 bits would give plausible input. 4294967297 is
    // 2^32 + 1 and would become 1, both as a literal and as a header count that fits the clause
    // (1). -2147483649 lies one below the smallest value and would become 2147483647.
    const file_case files[] = {
        {"literal 2^32 + 1", "p cnf 1 1\n4294967297 0\n", "Literal out of the signed 32-bit range: 4294967297"},
        {"negative literal past the range", "p cnf 1 1\n-2147483649 0\n",
         "Literal out of the signed 32-bit range: -2147483649"},
        {"header count past the range", "p cnf 4294967297 1\n1 0\n",
         "Header value out of the signed 32-bit range: 4294967297"},
    };
    for (const file_case& f : files) {
        const std::string file = write_file("range.cnf", f.text);
        for (const char* shared : {"true", "false"}) {
            SCOPED_TRACE(std::string(f.name) + ", shared reader " + shared);
            apply({{"glcs.algorithm_enable", "true"}, {"glcs.univ_cnf_parser_use", shared}});
            m_log.reset();
            EXPECT_EQ(run_file(file), result_status::error);
            // The message text is pinned for the own reader. For the shared reader the error
            // status is enough.
            if (std::string(shared) == "false") { EXPECT_TRUE(m_log.contains_part(f.message)) << f.message; }
        }
    }
    // Limits at the edge of the range are still read.
    const std::string edge = write_file("edge.cnf", "p cnf 2147483647 1\n2147483647 0\n");
    apply({{"glcs.algorithm_enable", "true"}, {"glcs.univ_cnf_parser_use", "false"}});
    m_log.reset();
    // The returned status is ignored on purpose: 2147483647 is the largest signed 32-bit value,
    // and what counts is that it is not reported as out of range.
    run_file(edge);
    EXPECT_FALSE(m_log.contains_part("out of the signed 32-bit range"));

    // A storage declaring 10^9 variables whose clauses use two.
    apply({{"glcs.algorithm_enable", "true"}, {"glcs.witness_output", "true"}});
    m_log.reset();
    // The clauses (1 2) and (-1) use variables 1 and 2, so the count drops from 10^9 to 2. The
    // witness then has two entries, -1 and the 2 it forces, not a billion.
    EXPECT_EQ(run_storage(storage(1000000000u, 2, {1, 2, 0, -1, 0})), result_status::sat);
    EXPECT_EQ(m_log.level_of("Input CNF storage declares 1000000000 variables but its clauses use 2: the solver "
                             "takes 2."),
              level_type::warning);
    ASSERT_TRUE(m_alg->get_witness_data() != nullptr);
    EXPECT_EQ(std::vector<int>(m_alg->get_witness_data()->witness.begin(), m_alg->get_witness_data()->witness.end()),
              (std::vector<int>{-1, 2}));
}

TEST_F(glcs_component_test, a_huge_luby_increase_saturates_the_restart_limit) {
    // Luby terms counted from index 0 run 1, 1, 2, 1, 1, 2, 4 and so on, as powers of the first
    // argument, scaled by the last. Index 0 gives 1 * 100, index 2 gives 2 * 100. With base
    // 2000000000, index 2 reaches 2 * 10^11, beyond int, so the result must stop at the maximum;
    // converting such a double to int directly is undefined behaviour.
    EXPECT_EQ(glcs::luby_restart_limit(2.0, 0, 100), 100);
    EXPECT_EQ(glcs::luby_restart_limit(2.0, 2, 100), 200);
    EXPECT_EQ(glcs::luby_restart_limit(2000000000.0, 2, 100), std::numeric_limits<int>::max());
    EXPECT_EQ(glcs::luby_restart_limit(2000000000.0, 14, 2000000000), std::numeric_limits<int>::max());
    // A run with the largest settings still answers (pigeons 4 into 3 holes: unsatisfiable).
    std::vector<int> lits;
    // Numbers the pairs from 1, because 0 ends a clause: pigeon 0 in hole 0 is 1, pigeon 3 in hole
    // 2 is 3 * 3 + 2 + 1 = 12.
    auto var = [](int pigeon, int hole) { return pigeon * 3 + hole + 1; };
    // One clause per pigeon: it sits in at least one of the three holes.
    for (int p = 0; p < 4; ++p) {
        for (int h = 0; h < 3; ++h) lits.push_back(var(p, h));
        lits.push_back(0);
    }
    // No two pigeons share a hole. Three holes times six pairs make 18 clauses, and with the 4
    // above that is the 22 declared to storage().
    for (int h = 0; h < 3; ++h)
        for (int p = 0; p < 4; ++p)
            for (int q = p + 1; q < 4; ++q) {
                lits.push_back(-var(p, h));
                lits.push_back(-var(q, h));
                lits.push_back(0);
            }
    // Both values still fit a signed 32-bit int, so they get through as parameters; it is their
    // product that would overflow.
    apply({{"glcs.algorithm_enable", "true"}, {"glcs.luby_restart", "true"}, {"glcs.restart_inc", "2000000000"},
           {"glcs.luby_restart_factor", "2000000000"}});
    EXPECT_EQ(run_storage(storage(12, 22, lits)), result_status::unsat);
}

TEST_F(glcs_component_test, the_search_time_limit_parameter_times_a_run_out) {
    // One second is the lowest limit the parameter accepts: the first test shows 0.5 being raised
    // to 1.0.
    apply({{"glcs.algorithm_enable", "true"}, {"glcs.search_time_limit", "1"}});
    std::vector<int> lits;
    // Pigeonhole formulas need exponentially long resolution proofs, so 12 pigeons in 11 holes
    // should outlast the limit. A smaller instance could be solved in time and return unsat
    // instead of timeout. The 132 variables passed below are 12 * 11.
    for (const auto& clause : zb::testing::sat::pigeonhole(12, 11)) {
        lits.insert(lits.end(), clause.begin(), clause.end());
        lits.push_back(0);
    }
    const auto clauses = static_cast<unsigned>(zb::testing::sat::pigeonhole(12, 11).size());
    EXPECT_EQ(run_storage(storage(132, clauses, lits)), result_status::timeout);
    // Either message is accepted, because the point at which the run notices the expired time is
    // not fixed.
    EXPECT_TRUE(m_log.contains_part("GLCS search aborted after <local search> timeout: ") ||
                m_log.contains_part("GLCS solution aborted after <local> timeout: "));
}

TEST_F(glcs_component_test, the_implementation_without_its_solver_reports_errors) {
    apply();
    glcs::glcs_algorithm_impl impl;
    // init() depends on the solver that init_memory() creates, so before that call it must return
    // false and log an error.
    EXPECT_FALSE(impl.init());
    EXPECT_EQ(m_log.level_of("gs_solver is not initialized"), level_type::error);
    ASSERT_TRUE(impl.init_memory());
    // The repeated call is deliberate: it replaces the existing solver, still succeeds and leaves
    // a notice. ASSERT is used because the lines below dereference get_solver().
    ASSERT_TRUE(impl.init_memory());
    EXPECT_EQ(m_log.level_of("Previous <gs_solver> will be destroyed."), level_type::notice);
    EXPECT_EQ(impl.get_solver()->get_sat_name(), "GLCS_algorithm");
    EXPECT_EQ(impl.get_solver()->get_cnf_reader(), impl.get_cnf_reader());
    EXPECT_TRUE(impl.init());
    EXPECT_TRUE(impl.is_running());
    impl.set_cnf_storage(storage(1, 1, {1, 0}));
    // 10 is the customary SAT solver exit code for satisfiable, which the single clause (1) is.
    EXPECT_EQ(impl.app_main(), 10);
    impl.destroy();
    EXPECT_FALSE(impl.is_running());
    // After destroy() the call must come back with the error code 101 and a log entry instead of
    // using the solver that is gone.
    EXPECT_EQ(impl.app_main(), 101);
    EXPECT_EQ(m_log.level_of("gs_solver is missing!"), level_type::error);
    std::shared_ptr<zb::sat::cnf_storage> none;
    // The solver is gone at this point as well, yet the log has to name the null storage.
    EXPECT_FALSE(impl.add_clauses_to_solver(none));
    EXPECT_TRUE(m_log.contains("CNF storage is missing!"));
}

}  // namespace
