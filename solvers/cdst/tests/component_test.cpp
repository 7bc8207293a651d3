/*
 * Runs the CDST component from its parameters to its answer: keys are applied, a clause storage or
 * a DIMACS file is handed over, and the status, the log and the witness are compared with what the
 * case expects. Tests that go through the fixture share its algorithm and log across their cases,
 * so they apply the keys before a run and reset the log where messages must belong to one case.
 * Two tests drive the implementation object directly, in the order init_memory, init,
 * set_cnf_storage, app_main. The one that exhausts memory does so in a child process, because its
 * address space limit would otherwise hit the remaining tests.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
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
#include "model/linear_expression.h"
#include "model/witness_data.h"
#include "solvers/cdst/component/cdst_algorithm.h"
#include "solvers/cdst/component/cdst_algorithm_impl.h"
#include "solvers/cdst/facade/cd_solver.h"
#include "solvers/cdst/param/cdst_param.h"
#include "solvers/glcs/tests/glcs_test_util.h"
#include "core/testing/param_table_sweep.h"

namespace {

using key_map = std::map<std::string, std::string>;
using zb::result_status;
using zb::logs::level_type;

class cdst_component_test : public zb::testing::sat::component_fixture<cdst::cdst_algorithm> {
protected:
    cdst_component_test() : component_fixture("velmar_cdst", "cdst_test") {}
};

// Works from the parameter table itself: the first loop compares each registered description with
// its row and collects, for integer rows, one value just below the minimum and one just above the
// maximum. Applying each collection must then read back as the exact limits. The limits need room
// for one step in long long, or computing the outside value would overflow.
TEST_F(cdst_component_test, registers_every_key_with_its_default_and_clamps_values_to_its_range) {
    apply();
    // Without keys the component is off, which is why the solving tests set cdst.algorithm_enable.
    EXPECT_FALSE(m_alg->is_enabled());
    EXPECT_STREQ(cdst::cdst_algorithm::get_name(), "CDST");
    key_map below;
    key_map above;
    for (const cdst::param_row& row : cdst::param_table) {
        SCOPED_TRACE(row.key);
        const auto id = cdst::cdst_param::raw(row.id);
        ASSERT_EQ(params().get_inverse_param(row.key), id);
        const zb::store::param_desc& desc = params().get_param_desc(id);
        EXPECT_EQ(desc.default_value, row.default_value);
        EXPECT_EQ(desc.min, row.min);
        EXPECT_EQ(desc.max, row.max);
        EXPECT_EQ(desc.type, row.type);
        EXPECT_EQ(desc.description, row.help);
        if (row.type == zb::store::value_type::int_type) {
            below[row.key] = std::to_string(std::stoll(row.min) - 1);
            above[row.key] = std::to_string(std::stoll(row.max) + 1);
        }
    }
    // Pins the size of the table, so adding or removing a row means changing this number as well.
    EXPECT_EQ(cdst::param_table.size(), 186u);
    // 1186 is the raw id of cdst.search_time_limit. Being a floating-point parameter, it is
    // skipped by the integer loops and checked by hand: 0.5 is raised to 1 and 1e9 lowered to
    // 864000.
    EXPECT_DOUBLE_EQ(params().get_double(1186), 86400.0);

    below["cdst.search_time_limit"] = "0.5";
    apply(below);
    above["cdst.search_time_limit"] = "1e9";
    for (const cdst::param_row& row : cdst::param_table) {
        if (row.type != zb::store::value_type::int_type) continue;
        SCOPED_TRACE(row.key);
        EXPECT_EQ(params().get_int64(cdst::cdst_param::raw(row.id)), std::stoll(row.min));
    }
    EXPECT_DOUBLE_EQ(params().get_double(1186), 1.0);
    apply(above);
    for (const cdst::param_row& row : cdst::param_table) {
        if (row.type != zb::store::value_type::int_type) continue;
        SCOPED_TRACE(row.key);
        EXPECT_EQ(params().get_int64(cdst::cdst_param::raw(row.id)), std::stoll(row.max));
    }
    EXPECT_DOUBLE_EQ(params().get_double(1186), 864000.0);
}

TEST_F(cdst_component_test, solves_storages_and_files_and_reports_errors) {
    const std::string sat_file = write_file("good.cnf", "c example\np cnf 3 2\n1 -2 0\n2 3 0\n");
    const std::string unsat_file = write_file("unsat.cnf", "p cnf 1 2\n1 0\n-1 0\n");
    // 2147483648 is one more than the largest 32-bit int, so the literal itself cannot be
    // represented.
    const std::string large_file = write_file("large.cnf", "p cnf 3 1\n1 2147483648 0\n");
    // Here the literal fits an int, but its variable is far above the solver's limit of 33554432,
    // so the refusal comes from a different check than for the file above.
    const std::string beyond_file = write_file("beyond.cnf", "p cnf 2147483647 1\n-2147483647 0\n");
    struct storage_case {
        const char* name;
        std::shared_ptr<zb::sat::cnf_storage> storage;
        std::string file;
        result_status expected;
        std::string message;
        bool no_values = false;  // no variable in use: the witness is empty
    };
    // A case with a storage ignores its file field. Tautologies are dropped before solving, hence
    // the message with 0 clauses although two were declared, while a lone 0 is an empty clause and
    // makes the formula unsatisfiable. In the double zero file the first 0 ends {1, -2} and the
    // second ends an empty clause.
    const storage_case cases[] = {
        {"satisfiable storage", storage(3, 3, {1, 2, 0, -1, 0, -2, 3, 0}), "", result_status::sat, ""},
        {"unsatisfiable storage", storage(2, 4, {1, 2, 0, 1, -2, 0, -1, 2, 0, -1, -2, 0}), "", result_status::unsat,
         ""},
        {"empty storage", storage(0, 0, {}), "", result_status::sat,
         "No clause to satisfy: the formula is satisfiable. (vars = 0, clauses = 0)", true},
        {"tautologies only", storage(2, 2, {1, -1, 0, 2, -2, 0}), "", result_status::sat,
         "No clause to satisfy: the formula is satisfiable. (vars = 2, clauses = 0)"},
        {"only the empty clause", storage(3, 1, {0}), "", result_status::unsat, ""},
        {"tautology and empty clause", storage(2, 2, {1, -2, 0, 0}), "", result_status::unsat, ""},
        // The declared variables are free: the witness covers them.
        {"variables without clauses file", nullptr, write_file("vars.cnf", "p cnf 5 0\n"), result_status::sat, ""},
        {"no variables file", nullptr, write_file("none.cnf", "p cnf 0 0\n"), result_status::sat, "", true},
        {"empty clause file", nullptr, write_file("empty.cnf", "p cnf 3 1\n0\n"), result_status::unsat, ""},
        {"double zero file", nullptr, write_file("double.cnf", "p cnf 2 2\n1 -2 0 0\n"), result_status::unsat, ""},
        {"satisfiable file", nullptr, sat_file, result_status::sat, ""},
        {"unsatisfiable file", nullptr, unsat_file, result_status::unsat, ""},
        {"missing file", nullptr, path("absent.cnf"), result_status::error,
         "DIMACS input file <" + path("absent.cnf") + "> does not exist. (101)"},
        {"variable beyond the limit", storage(2147483647u, 1, {2147483647, 0}), "", result_status::error,
         "Variable of literal <2147483647> is too large (limit 33554432)"},
        {"literal too large", nullptr, large_file, result_status::error,
         "Failed to parse input CNF file <" + large_file + ">. (101)"},
    };
    // Every case runs with both settings of the reader switch against the same expectations, so
    // the two readers must agree on status and message.
    for (const char* shared : {"true", "false"}) {
        apply({{"cdst.algorithm_enable", "true"}, {"cdst.univ_cnf_parser_use", shared}});
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", shared reader " + shared);
            m_log.reset();
            const result_status got = c.storage ? run_storage(c.storage) : run_file(c.file);
            EXPECT_EQ(got, c.expected);
            if (!c.message.empty()) {
            EXPECT_TRUE(m_log.contains(c.message)) << c.message;
        }
            // Only a satisfiable answer has a model to examine; the other cases end here.
            if (got != result_status::sat) continue;
            const auto witness = m_alg->get_witness_data();
            ASSERT_TRUE(witness != nullptr);
            EXPECT_EQ(witness->res_status, result_status::sat);
            EXPECT_EQ(witness->algorithm_name, "cdst");
            if (c.no_values) {
                EXPECT_TRUE(witness->witness.empty());
            } else {
                EXPECT_TRUE(witness->check_witness());
            }
        }
        if (std::string(shared) == "false") {
            EXPECT_TRUE(m_log.contains_part("{2} - literal too large (214748364)") ||
                        m_log.contains_part("literal too large"));
        }
        // Either reader refuses a variable beyond the limit.
        m_log.reset();
        EXPECT_EQ(run_file(beyond_file), result_status::error);
        EXPECT_TRUE(m_log.contains_part("Variable of literal <-2147483647> is too large (limit 33554432)"));
    }
}

// Rows attached to the storage join the search when the propagator is
// switched on; without rows, or switched off, the clauses alone are solved.
TEST_F(cdst_component_test, propagator_data_rows_join_the_search) {
    // Builds x1 + x2 + x3 with right side 1 and the given kind. Passing the objective kind keeps
    // the same terms but yields a row the propagator refuses.
    auto at_most_one = [](zb::lp::ineq_type kind) {
        zb::lp::linear_expression e("amo", kind);
        for (unsigned long long v = 1; v <= 3; ++v) e.set_var(v, 1.0);
        e.set_right_border(1);
        return e;
    };
    auto with_rows = [&](const std::vector<int>& lits, std::vector<zb::lp::linear_expression> rows) {
        auto s = storage(3, 3, lits);
        for (const auto& e : rows) s->get_propagator_data()->add_linear_expression(e);
        return s;
    };
    // The clauses (1 or 2), (1 or 3) and (2 or 3) need at least two true variables: if 1 is false,
    // both 2 and 3 must hold. They are satisfiable alone and contradict the at-most-one row, so
    // the answer shows whether the row took part.
    const std::vector<int> pairs = {1, 2, 0, 1, 3, 0, 2, 3, 0};
    struct pb_case {
        const char* name;
        const char* use;
        std::shared_ptr<zb::sat::cnf_storage> storage;
        result_status expected;
        const char* message;
    };
    const pb_case cases[] = {
        {"row refutes the pairs", "true", with_rows(pairs, {at_most_one(zb::lp::ineq_type::less_equal)}),
         result_status::unsat, ""},
        {"propagator switched off", "false", with_rows(pairs, {at_most_one(zb::lp::ineq_type::less_equal)}),
         result_status::sat, ""},
        {"no rows", "true", with_rows(pairs, {}), result_status::sat, ""},
        {"unsupported row", "true", with_rows(pairs, {at_most_one(zb::lp::ineq_type::objective)}),
         result_status::error, "Failed to initialize external propagator"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        apply({{"cdst.algorithm_enable", "true"}, {"cdst.extern_propagator_use", c.use}});
        m_log.reset();
        EXPECT_EQ(run_storage(c.storage), c.expected);
        if (*c.message != 0) {
            EXPECT_TRUE(m_log.contains(c.message));
        }
    }
}

// Relies on a formula that cannot be finished within the limit of one second; a smaller one could
// be answered as unsatisfiable before the time runs out.
TEST_F(cdst_component_test, the_search_time_limit_parameter_times_a_run_out) {
    apply({{"cdst.algorithm_enable", "true"}, {"cdst.search_time_limit", "1"}});
    const auto php = zb::testing::sat::pigeonhole(12, 11);
    std::vector<int> lits;
    for (const auto& clause : php) {
        lits.insert(lits.end(), clause.begin(), clause.end());
        lits.push_back(0);
    }
    // 12 pigeons times 11 holes gives the 132 variables declared here.
    EXPECT_EQ(run_storage(storage(132, php.size(), lits)), result_status::timeout);
    EXPECT_TRUE(m_log.contains_part("CDST search aborted after <local search> timeout: "));
}

TEST_F(cdst_component_test, a_solution_file_is_checked_instead_of_solving) {
    const std::string cnf = write_file("f.cnf", "p cnf 3 2\n1 -2 0\n2 3 0\n");
    const std::string good = write_file("good.sol", "s SATISFIABLE\nv 1 -2 3 0\n");
    const std::string bad = write_file("bad.sol", "s SATISFIABLE\nv -1 2 -3 0\n");
    const std::string broken = write_file("broken.sol", "s SATISFIABLE\nv 1 1 0\n");
    struct solution_case {
        std::string file;
        bool check;
        result_status expected;
        std::string message;
    };
    // The formula is (1 or -2) and (2 or 3). The good file makes both clauses true; the bad one
    // sets 1 false and 2 true, which falsifies the first. The broken file lists variable 1 twice.
    // The last case reuses the bad file with checking off, and the formula is then solved as if no
    // solution file had been given.
    const solution_case cases[] = {
        {good, true, result_status::sat, "After checking solution in <2> clauses result is satisfactory (SAT)."},
        // A failed check is an input error, not a claim about the formula.
        {bad, true, result_status::error, "After checking solution in <1> clauses result is unsatisfactory (UNSAT)."},
        {broken, true, result_status::error, "Reading solution error."},
        {path("none.sol"), true, result_status::error, "Solution file <" + path("none.sol") + "> does not exist."},
        {bad, false, result_status::sat, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        apply({{"cdst.algorithm_enable", "true"}, {"cdst.check_internal", c.check ? "true" : "false"},
               {"input_solut_file", c.file}});
        m_log.reset();
        EXPECT_EQ(run_file(cnf), c.expected);
        if (!c.message.empty()) {
            EXPECT_TRUE(m_log.contains(c.message)) << c.message;
        }
        if (c.expected == result_status::sat) {
            const auto witness = m_alg->get_witness_data();
            ASSERT_TRUE(witness != nullptr);
            EXPECT_TRUE(witness->check_witness());
            EXPECT_EQ(witness->res_status, result_status::sat);
        }
    }
    const auto witness = m_alg->get_witness_data();
    // The last case above solved the formula, so the check is run again with the good file.
    apply({{"cdst.algorithm_enable", "true"}, {"cdst.check_internal", "true"}, {"input_solut_file", good}});
    run_file(cnf);
    // The witness must hold the values from the file, not just some model: 1, 2, 3 would satisfy
    // the clauses as well.
    EXPECT_EQ(std::vector<int>(m_alg->get_witness_data()->witness.begin(), m_alg->get_witness_data()->witness.end()),
              (std::vector<int>{1, -2, 3}));
}

TEST_F(cdst_component_test, a_header_claiming_a_huge_formula_reserves_nothing_for_it) {
    apply({{"cdst.algorithm_enable", "true"}});
    // The storage claims two billion variables and clauses but carries five integers, including
    // the two terminating zeros. Sizing tables by the claim would exhaust memory; the literal list
    // gives the usable bound, hence the 5 below.
    EXPECT_EQ(run_storage(storage(2000000000u, 2000000000u, {1, 2, 0, -1, 0})), result_status::sat);
    EXPECT_LE(m_alg->get_witness_data()->witness.size(), 5u) << "no more variables than the literal list backs";
}

TEST_F(cdst_component_test, the_implementation_without_its_solver_reports_errors) {
    apply();
    cdst::cdst_algorithm_impl impl;
    ASSERT_TRUE(impl.init_memory());
    // A second call is allowed: it replaces the solver and leaves a notice, so pointers taken from
    // the first one must not be kept.
    ASSERT_TRUE(impl.init_memory());
    EXPECT_EQ(m_log.level_of("Previous <cd_solver> will be destroyed."), level_type::notice);
    EXPECT_EQ(impl.get_solver()->solver_name, "CDST_algorithm");
    EXPECT_EQ(impl.get_solver()->input, impl.get_cnf_reader());
    EXPECT_TRUE(impl.init());
    EXPECT_TRUE(impl.is_running());
    impl.set_cnf_storage(storage(1, 1, {1, 0}));
    // 10 is the customary exit code of SAT solvers for a satisfiable formula.
    EXPECT_EQ(impl.app_main(), 10);
    impl.destroy();
    EXPECT_FALSE(impl.is_running());
    // After destroy there is no solver to run, and app_main answers with the error code 101
    // instead of touching it.
    EXPECT_EQ(impl.app_main(), 101);
}

#if !defined(__SANITIZE_ADDRESS__)
// Caps the process's address space at its current size plus `headroom`.
bool cap_address_space(rlim_t headroom) {
    // The first field of statm is the total virtual size in pages, the same quantity RLIMIT_AS
    // limits. If it cannot be read, pages stays 0 and the function fails without setting a limit.
    long pages = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
        std::fclose(f);
    }
    if (pages <= 0) return false;
    const rlim_t used = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE));
    rlimit cap{};
    cap.rlim_cur = used + headroom;
    // The hard limit is lowered too, and an unprivileged process cannot raise it again, so this
    // belongs only in a process about to exit.
    cap.rlim_max = used + headroom;
    return ::setrlimit(RLIMIT_AS, &cap) == 0;
}
#endif

// Running out of memory while solving ends the run with an error status. The
// child process caps its address space, then gets a formula whose variable
// tables cannot fit.
TEST_F(cdst_component_test, running_out_of_memory_while_solving_gives_an_error) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves address space of its own";
#else
    apply();
    // 33554432 is the highest variable the solver accepts, so the formula passes the range check
    // and fails only on memory. One table with 4 bytes per variable already takes 128 MiB, the
    // entire headroom granted below. The storage is created before the cap and does not count
    // against it.
    const auto huge = storage(33554432u, 1, {33554432, 0});
    // The child reports through its exit code: 2 when setup fails, 3 when the cap cannot be set, 1
    // for a wrong status or a missing message, and 0 for the expected error. The log has to be
    // examined inside the child, since the parent never sees the child's copy of it.
    EXPECT_EXIT(
        {
            cdst::cdst_algorithm_impl impl;
            if (!impl.init_memory() || !impl.init()) std::_Exit(2);
            impl.set_cnf_storage(huge);
            if (!cap_address_space(rlim_t{128} << 20)) std::_Exit(3);
            const bool error = impl.app_main() == static_cast<int>(result_status::error);
            std::_Exit(error && m_log.contains_part("Memory allocation error while solving.") ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
#endif
}

// Hands the whole row table to the shared sweep, so a new row is covered without changing this
// test.
TEST(cdst_param, every_row_is_sound) { zb::testing::sweep_param_table(cdst::cdst_param::rows(), "cdst."); }

}  // namespace
