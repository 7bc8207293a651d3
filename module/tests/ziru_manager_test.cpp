// The MaxSAT component through the real manager and the command: WCNF files
// and storages answered with the optimum and a witness, refusals with 101,
// the result file, and the command's check of the witness's cost.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>
#include <memory>
#include <string>
#include <vector>

#include "core/testing/file_fixtures.h"
#include "model/wcnf_storage.h"
#include "model/witness_data.h"
#include "module/command_line.h"
#include "module/tests/manager_fixture.h"

namespace zb::testing {
namespace {

// 2^53 + 1 cannot be a double: it would be solved as 2^53, and the witness
// (x1 false) would look optimal.
const char* const c_above_2_53 = "p wcnf 2 3\n9007199254740993 1 0\n9007199254740992 -1 0\n1 2 0\n";
// The last header field is the top weight, and a clause whose weight reaches it is hard. With 0
// the weights 10, 3 and 5 would all be hard, and the three clauses contradict each other.
const char* const c_top_zero = "p wcnf 2 3 0\n10 1 2 0\n3 -1 0\n5 -2 0\n";
// A soft clause of weight 0, headerless as users write it.
const char* const c_weight_zero = "h 1 2 0\n5 -1 0\n3 -2 0\n0 1 0\n";

// run_file builds its own manager, whereas run_command_on uses the current one; a test that runs
// the command repeatedly calls make_manager in between. The witness helper reads the result of the
// latest run of whichever manager is current.
class ziru_manager_test : public manager_fixture {
protected:
    result_status run_file(const std::string& text, const key_map& extra) {
        const std::string file = path("model.wcnf");
        write_bytes(file, text);
        make_manager();
        key_map k = {{"ziru.algorithm_enable", "true"}};
        // Insertion keeps keys that are already there, so extra can add settings but cannot switch
        // the component off again.
        k.insert(extra.begin(), extra.end());
        EXPECT_TRUE(m_manager->init(keys(k)));
        // The input file is set after init and before run; the code run returns is read as a
        // result_status, which the tests compare directly.
        m_manager->set_cnf_file(file);
        return static_cast<result_status>(m_manager->run());
    }
    // The command on `file` with ZIRU enabled, no configuration file and a
    // quiet log, plus `extra` arguments.
    cli::command_report run_command_on(const std::string& file, const std::vector<std::string>& extra) {
        std::vector<std::string> args = {"velmar",
                                         "-cnf=" + file,
                                         "-ziru.algorithm_enable=true",
                                         "-c=(no)",
                                         "-log_console_enable=false",
                                         "-log_file_folder=" + path("logs")};
        args.insert(args.end(), extra.begin(), extra.end());
        return cli::run_command(*m_manager, args);
    }
    std::vector<int> witness() const {
        auto data = m_manager->get_witness_data(algorithm_type::ziru);
        // Missing data and an empty witness look alike to the caller. Tests that need to tell them
        // apart fetch the data themselves and assert it first.
        if (!data) return {};
        return std::vector<int>(data->get_witness().begin(), data->get_witness().end());
    }
};

TEST_F(ziru_manager_test, files_are_answered_with_the_optimum_and_a_witness) {
    struct file_case {
        const char* name;
        const char* text;
        key_map keys;
        result_status status;
        std::int64_t optimum;
    };
    // The chain forbids x1 with x2 and x2 with x3, so giving up x2 alone costs 1. In the weight
    // strategy case x1 and x2 exclude each other, and dropping the cheaper one costs 20 rather
    // than 30. The empty soft clause adds its 7 to the smaller of 3 and 1, which makes 8. A plain
    // CNF has no soft clause to pay for, hence 0, and a hard conflict has no optimum, which is
    // reported as -1.
    const file_case cases[] = {
        {"chain, cdst", "p wcnf 3 5 9\n9 -1 -2 0\n9 -2 -3 0\n1 1 0\n1 2 0\n1 3 0\n", {}, result_status::optimum, 1},
        {"chain, glcs, own reader",
         "p wcnf 3 5 9\n9 -1 -2 0\n9 -2 -3 0\n1 1 0\n1 2 0\n1 3 0\n",
         {{"ziru.use_c_solver", "false"}, {"ziru.univ_wcnf_parser_use", "false"}},
         result_status::optimum,
         1},
        {"softs only", "p wcnf 1 2 9\n5 -1 0\n1 1 0\n", {}, result_status::optimum, 1},
        {"hard conflict", "p wcnf 1 2 9\n9 1 0\n9 -1 0\n", {}, result_status::unsat, -1},
        {"plain CNF", "p cnf 2 2\n1 2 0\n-1 0\n", {}, result_status::optimum, 0},
        {"weight strategy",
         "p wcnf 3 4 99\n99 -1 -2 0\n30 1 0\n20 2 0\n3 3 0\n",
         {{"ziru.core_g_linear_strategy", "0"}},
         result_status::optimum,
         20},
        {"chain, preprocessed",
         "p wcnf 3 5 9\n9 -1 -2 0\n9 -2 -3 0\n1 1 0\n1 2 0\n1 3 0\n",
         {{"ziru.preprocess_use", "true"}},
         result_status::optimum,
         1},
        {"hard conflict, preprocessed",
         "p wcnf 1 2 9\n9 1 0\n9 -1 0\n",
         {{"ziru.preprocess_use", "true"}},
         result_status::unsat,
         -1},
        // Every assignment pays a soft clause without literals.
        {"empty soft clause", "p wcnf 2 3 10\n7 0\n3 1 0\n1 -1 0\n", {}, result_status::optimum, 8},
        {"empty soft clause, preprocessed",
         "p wcnf 2 3 10\n7 0\n3 1 0\n1 -1 0\n",
         {{"ziru.preprocess_use", "true"}},
         result_status::optimum,
         8},
        {"the empty formula", "p wcnf 2 0 10\n", {}, result_status::optimum, 0},
    };
    for (const file_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run_file(c.text, c.keys), c.status);
        auto data = m_manager->get_witness_data(algorithm_type::ziru);
        // Data is required for the unsatisfiable cases too, since their -1 is read from it; only
        // an optimum must come with a witness.
        ASSERT_TRUE(data);
        EXPECT_EQ(data->get_optimum_value(), c.optimum);
        if (c.status == result_status::optimum) {
            EXPECT_FALSE(witness().empty());
        }
    }
}

TEST_F(ziru_manager_test, refusals_answer_101_with_a_message) {
    struct refusal {
        const char* name;
        const char* text;
        key_map keys;
        const char* message;
    };
    // Several cases sit just past a limit. Two weights of 2^62 each fit a signed 64-bit integer,
    // but their sum is 2^63, one more than its largest value. The declared count of 2000000000
    // variables stands against a single variable in use. The cardinality case asks for two of
    // three literals, which no single clause can express. Inputs that appear twice run once with
    // the default reader and once with ziru.univ_wcnf_parser_use off, as the two may word the same
    // refusal differently.
    const refusal cases[] = {
        {"linear search on the cdst unit",
         "p wcnf 1 1 9\n1 1 0\n",
         {{"ziru.ziru_algorithm_type", "2"}},
         "rebuild solver: Invalid solver (cdst_solver = true)"},
        {"msu3 on weighted input",
         "p wcnf 2 2 9\n2 1 0\n3 2 0\n",
         {{"ziru.ziru_algorithm_type", "3"}, {"ziru.use_c_solver", "false"}},
         "Error: Currently algorithm MSU3 does not support weighted Max SAT instances."},
        {"oll_iter without the totalizer",
         "p wcnf 1 1 9\n1 1 0\n",
         {{"ziru.ziru_algorithm_type", "6"}, {"ziru.cardinality_encoding", "2"}},
         "only supports the totalizer encoding (1)."},
        {"opb type on a storage-free file that is no OPB",
         "p wcnf 1 1 9\n1 1 0\n",
         {{"ziru.wbo_formula_type", "1"}},
         "ParserPB cannot read file"},
        {"opb cardinality constraint",
         "min: +1 x1 +1 x2 +1 x3 ;\n+1 x1 +1 x2 +1 x3 >= 2 ;\n",
         {{"ziru.wbo_formula_type", "1"}},
         "CBLIN cannot solve pseudo-Boolean or cardinality constraints"},
        {"huge declared count", "p cnf 2000000000 1\n1 0\n", {}, "is beyond what the formula uses"},
        {"weight sum",
         "p wcnf 1 2\n4611686018427387904 1 0\n4611686018427387904 -1 0\n",
         {{"ziru.univ_wcnf_parser_use", "false"}},
         "reaches 2^63"},
        {"weight beyond 64 bits",
         "p wcnf 1 1\n99999999999999999999 1 0\n",
         {{"ziru.univ_wcnf_parser_use", "false"}},
         "Weight beyond 64 bits"},
        // Both readers refuse what they cannot read exactly, with the reason.
        {"soft weight above 2^53",
         c_above_2_53,
         {},
         "Weight <9007199254740993> is above 2^53 and cannot be held exactly"},
        {"soft weight above 2^53, own reader",
         c_above_2_53,
         {{"ziru.univ_wcnf_parser_use", "false"}},
         "Weight above 2^53 cannot be held exactly"},
        {"top weight 0", c_top_zero, {}, "Top weight <0> is not above zero"},
        {"top weight 0, own reader",
         c_top_zero,
         {{"ziru.univ_wcnf_parser_use", "false"}},
         "The top weight is not above zero"},
        {"soft weight 0", c_weight_zero, {}, "Weight <0> is not above zero"},
        {"soft weight 0, own reader",
         c_weight_zero,
         {{"ziru.univ_wcnf_parser_use", "false"}},
         "Weight <0> is not above zero"},
        {"fractional weight", "p wcnf 2 2\n3 1 0\n2.5 -1 0\n", {}, "Fractional soft clause weights are not supported"},
        {"fractional top weight",
         "p wcnf 2 2 3.5\n4 1 0\n2 -1 0\n",
         {},
         "Fractional top weight (3.5) is not supported"},
        {"two clauses on one line", "p wcnf 2 2 10\n3 -1 0 -2 0\n", {}, "Text after the closing 0 of the clause"},
        {"last clause without its 0", "p wcnf 2 2 10\n3 -1 0\n3 -2", {}, "Clause without its closing 0"},
        {"count mismatch", "p wcnf 2 3 10\n3 -1 0\n3 -2 0\n", {}, "wrong number of clauses"},
        {"empty opb file", "", {{"ziru.wbo_formula_type", "1"}}, "The OPB file holds no objective and no constraint"},
        {"opb product term",
         "min: +1 x1 x2 ;\n+1 x1 +1 x2 >= 1 ;\n",
         {{"ziru.wbo_formula_type", "1"}},
         "Error: term without a coefficient at <x2 ;>"},
        {"opb text after a row's semicolon that is no row",
         "min: +1 x1 ;\n+1 x1 >= 1 ; two\n",
         {{"ziru.wbo_formula_type", "1"}},
         "Error: term without a coefficient at <two>"},
        {"opb fractional coefficient",
         "+1.5 x1 +1 x2 >= 1 ;\n",
         {{"ziru.wbo_formula_type", "1"}},
         "Error: fractional number <1.5> (coefficients and right-hand sides are whole numbers)"},
        {"opb constraint without its number",
         "min: +1 x1 ;\n+1 x1 >= ;\n",
         {{"ziru.wbo_formula_type", "1"}},
         "Error: constraint without a right-hand side number"},
    };
    for (const refusal& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run_file(c.text, c.keys), result_status::error);
        // Only a part of the message is compared, because some of these texts are fragments of a
        // longer line; the expected part is printed when it is missing.
        EXPECT_TRUE(m_log.contains_part(c.message)) << c.message;
    }
}

TEST_F(ziru_manager_test, every_algorithm_type_answers_through_the_manager) {
    // Hard ¬2 ∨ ¬3 with softs 1, ¬1, 2, 3: the optimum is 2.
    const char* text = "p wcnf 3 5 9\n9 -2 -3 0\n1 1 0\n1 -1 0\n1 2 0\n1 3 0\n";
    // One of the softs 1 and ¬1 is always broken, and the hard clause breaks one of 2 and 3, which
    // gives 1 + 1 = 2. The input keeps to weight 1 because type 3 refuses weighted input, and
    // ziru.use_c_solver is off because type 2 refuses the cdst unit.
    for (int type = 0; type <= 6; ++type) {
        SCOPED_TRACE(type);
        EXPECT_EQ(run_file(text, {{"ziru.ziru_algorithm_type", std::to_string(type)}, {"ziru.use_c_solver", "false"}}),
                  result_status::optimum);
        auto data = m_manager->get_witness_data(algorithm_type::ziru);
        ASSERT_TRUE(data);
        EXPECT_EQ(data->get_optimum_value(), 2);
        // The witness must have an entry for each of the three variables, whichever type found it.
        EXPECT_EQ(witness().size(), 3u);
    }
}

// One manager runs two MaxSAT searches and then the SAT solver: the global
// timer each MaxSAT run restarts never stops the later runs.
TEST_F(ziru_manager_test, one_manager_runs_two_maxsat_types_then_the_sat_solver) {
    const std::string wcnf = path("model.wcnf");
    write_bytes(wcnf, "p wcnf 3 5 9\n9 -1 -2 0\n9 -2 -3 0\n1 1 0\n1 2 0\n1 3 0\n");
    const std::string cnf = path("model.cnf");
    write_bytes(cnf, "p cnf 3 3\n1 2 0\n-1 3 0\n-2 -3 0\n");
    for (const char* type : {"1", "6"}) {
        // The same manager is initialised again for each type, and the input file is set anew
        // after each init. Both runs have a limit of one second.
        ASSERT_TRUE(m_manager->init(keys({{"ziru.algorithm_enable", "true"},
                                          {"ziru.ziru_algorithm_type", type},
                                          {"ziru.global_time_limit", "1"}})));
        m_manager->set_cnf_file(wcnf);
        EXPECT_EQ(m_manager->run(), static_cast<int>(result_status::optimum)) << type;
    }
    // Past the MaxSAT runs' one-second limit; the SAT solver alone runs next.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    m_manager->stop();
    // ZIRU is switched off explicitly, so the code run returns comes from GLCS. The formula is
    // satisfiable, for example with x1 and x3 true and x2 false, so a run cut short would not
    // answer sat.
    ASSERT_TRUE(m_manager->init(keys({{"ziru.algorithm_enable", "false"}, {"glcs.algorithm_enable", "true"}})));
    m_manager->set_cnf_file(cnf);
    EXPECT_EQ(m_manager->run(), static_cast<int>(result_status::sat));
}

TEST_F(ziru_manager_test, opb_files_with_clause_constraints_are_solved) {
    struct opb_case {
        const char* name;
        const char* text;
        result_status status;
        std::int64_t objective;
        std::vector<int> witness;
    };
    // In the first case x1 would force x3 and cost 3, so x2 alone is cheaper at 1. In the third,
    // variables are numbered in order of appearance: y2 is 1, x0 is 2 and the long name is 3,
    // whatever digits the names hold. Without an objective the answer is sat instead of optimum,
    // and the value is -1.
    const opb_case cases[] = {
        {"two of three",
         "* two of three\nmin: +1 x1 +1 x2 +2 x3 ;\n+1 x1 +1 x2 >= 1 ;\n+1 ~x1 +1 x3 >= 1 ;\n",
         result_status::optimum,
         1,
         {-1, 2, -3}},
        // 2 x1 - x2 + 3 x3 with x2 forced false and x2 or x3: 3.
        {"negative coefficient",
         "min: +2 x1 -1 x2 +3 x3 ;\n+1 x2 +1 x3 >= 1 ;\n+1 ~x2 >= 1 ;\n",
         result_status::optimum,
         3,
         {-1, -2, 3}},
        {"names of any form",
         "min: +1 y2 +2 x0 ;\n+1 y2 +1 x0 >= 1 ;\n+1 x99999999999 >= 1 ;\n",
         result_status::optimum,
         1,
         {1, -2, 3}},
        {"no objective", "+1 x1 +1 x2 >= 1 ;\n+1 ~x1 >= 1 ;\n", result_status::sat, -1, {-1, 2}},
    };
    for (const opb_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run_file(c.text, {{"ziru.wbo_formula_type", "1"}}), c.status);
        auto data = m_manager->get_witness_data(algorithm_type::ziru);
        ASSERT_TRUE(data);
        EXPECT_EQ(data->get_optimum_value(), c.objective);
        // The whole witness can be compared because each of these inputs has exactly one best
        // assignment; a new case with a tie would make this check depend on the search.
        EXPECT_EQ(witness(), c.witness);
    }
    make_manager();
    ASSERT_TRUE(m_manager->init(keys({{"ziru.algorithm_enable", "true"}, {"ziru.wbo_formula_type", "1"}})));
    // The OPB setting applies to files only: the same component given a storage must answer with
    // an error and say why.
    auto storage = std::make_shared<sat::wcnf_storage>();
    storage->add_soft_clause({1}, 1.0);
    m_manager->set_input_cnf_storage(storage);
    EXPECT_EQ(m_manager->run(), static_cast<int>(result_status::error));
    EXPECT_TRUE(m_log.contains_part("needs a file, not a storage"));
}

TEST_F(ziru_manager_test, a_storage_and_the_result_file) {
    make_manager();
    ASSERT_TRUE(m_manager->init(keys({{"ziru.algorithm_enable", "true"}, {"ziru.witness_in_result_file", "true"}})));
    auto storage = std::make_shared<sat::wcnf_storage>();
    storage->set_variable_count(2);
    // The hard clause lets only one of x1 and x2 be true. Keeping x1 saves weight 2 and gives up
    // weight 1, hence the witness 1, -2.
    storage->add_hard_clause({-1, -2});
    storage->add_soft_clause({1}, 2.0);
    storage->add_soft_clause({2}, 1.0);
    storage->set_model_name("tiny");
    m_manager->set_input_cnf_storage(storage);
    EXPECT_EQ(m_manager->run(), static_cast<int>(result_status::optimum));
    EXPECT_EQ(witness(), (std::vector<int>{1, -2}));
    // The values are written as one digit per variable, 1 for x1 and 0 for x2. The bytes are
    // compared whole, so even a newline at the end would fail the test, and the model name "tiny"
    // appears neither in the file name nor in the text.
    EXPECT_EQ(read_bytes(path("ziru_result.w")), "s OPTIMUM_FOUND\nv 10");
}

TEST_F(ziru_manager_test, the_command_recomputes_the_cost_of_a_wcnf_answer) {
    const std::string file = path("model.wcnf");
    write_bytes(file, "p wcnf 3 5 9\n9 -1 -2 0\n9 -2 -3 0\n1 1 0\n1 2 0\n1 3 0\n");
    cli::command_report report = run_command_on(file, {});
    EXPECT_EQ(report.exit_code, cli::c_exit_answer) << report.reason;
    // The size is asserted before lines are indexed; with at least four lines, the cost line at
    // the end is also a different one from the outcome and objective lines.
    ASSERT_GE(report.lines.size(), 4u);
    EXPECT_EQ(report.lines[0], "outcome: OPTIMUM (30)");
    EXPECT_EQ(report.lines[1], "objective: 1");
    // Only the three clauses of weight 1 count as soft; the two of weight 9 reach the top weight
    // and are hard.
    EXPECT_EQ(report.lines.back(), "cost: 1 recomputed from the witness over 3 soft clauses");
}

// Weights up to 2^53 and their sums are exact from the file to the
// command's own check: 2^53 + 1 is the cost, not 2^53.
TEST_F(ziru_manager_test, the_command_reports_and_checks_large_weights_exactly) {
    const std::string file = path("model.wcnf");
    // The first clause has the top weight 2^53 + 2, so it is hard and forces x1 false. Both softs
    // want x1 true and are broken, which costs 2^53 + 1. Added up as doubles, that sum would round
    // back to 2^53.
    write_bytes(file, "p wcnf 1 3 9007199254740994\n9007199254740994 -1 0\n9007199254740992 1 0\n1 1 0\n");
    for (const char* own : {"false", "true"}) {
        SCOPED_TRACE(own);
        // run_command_on does not build a manager, so each reader gets a new one here.
        make_manager();
        cli::command_report report = run_command_on(file, {std::string("-ziru.univ_wcnf_parser_use=") + own});
        EXPECT_EQ(report.exit_code, cli::c_exit_answer) << report.reason;
        ASSERT_GE(report.lines.size(), 4u);
        EXPECT_EQ(report.lines[1], "objective: 9007199254740993");
        // The hard clause is left out of the count, so two soft clauses remain out of three.
        EXPECT_EQ(report.lines.back(), "cost: 9007199254740993 recomputed from the witness over 2 soft clauses");
    }
}

// A storage from a caller: a fractional weight is refused as from a file.
TEST_F(ziru_manager_test, a_storage_with_a_fractional_weight_is_refused) {
    make_manager();
    ASSERT_TRUE(m_manager->init(keys({{"ziru.algorithm_enable", "true"}})));
    auto storage = std::make_shared<sat::wcnf_storage>();
    storage->set_variable_count(1);
    // The whole weight 3 comes first and 2.5 second, so one fractional weight among whole ones
    // must be enough for the refusal.
    storage->add_soft_clause({1}, 3.0);
    storage->add_soft_clause({-1}, 2.5);
    m_manager->set_input_cnf_storage(storage);
    EXPECT_EQ(m_manager->run(), static_cast<int>(result_status::error));
    EXPECT_TRUE(m_log.contains_part("Fractional soft clause weights are not supported"));
}

// The command on OPB input: the objective of the model found, the model, and
// the reader's reason for a file it cannot read.
TEST_F(ziru_manager_test, the_command_answers_opb_input_with_its_objective) {
    const std::string file = path("model.opb");
    write_bytes(file, "min: +2 x1 -1 x2 +3 x3 ;\n+1 x2 +1 x3 >= 1 ;\n+1 ~x2 >= 1 ;\n");
    // The file is passed with -cnf like any other input; ziru.wbo_formula_type=1 is what has it
    // read as OPB.
    cli::command_report report = run_command_on(file, {"-ziru.wbo_formula_type=1"});
    EXPECT_EQ(report.exit_code, cli::c_exit_answer) << report.reason;
    ASSERT_GE(report.lines.size(), 3u);
    EXPECT_EQ(report.lines[0], "outcome: OPTIMUM (30)");
    EXPECT_EQ(report.lines[1], "objective: 3");
    // x2 is forced false, so x3 must be true and costs 3, and x1 stays false because it would add
    // 2.
    EXPECT_EQ(report.lines[2], "values: -1 -2 3");

    // An objective below zero is printed as well.
    write_bytes(file, "min: -2 x1 +1 x2 ;\n+1 x1 +1 x2 >= 1 ;\n");
    make_manager();
    report = run_command_on(file, {"-ziru.wbo_formula_type=1"});
    EXPECT_EQ(report.exit_code, cli::c_exit_answer) << report.reason;
    ASSERT_GE(report.lines.size(), 3u);
    EXPECT_EQ(report.lines[0], "outcome: OPTIMUM (30)");
    EXPECT_EQ(report.lines[1], "objective: -2");
    // Setting x1 satisfies the constraint and earns -2, while adding x2 would only cost 1 more. A
    // value of -1 or below must therefore not be mistaken for a missing objective.
    EXPECT_EQ(report.lines[2], "values: 1 -2");

    // x2 follows x1 without a coefficient of its own, so the reader stops at it and the command
    // answers with the error outcome.
    write_bytes(file, "min: +1 x1 x2 ;\n");
    make_manager();
    report = run_command_on(file, {"-ziru.wbo_formula_type=1"});
    EXPECT_EQ(report.exit_code, cli::c_exit_error);
    ASSERT_FALSE(report.lines.empty());
    EXPECT_EQ(report.lines[0], "outcome: ERROR (101)");
    bool reason_shown = false;
    // The reason is expected among the details, not the lines, and its position there is not
    // fixed, so each entry is searched for the fragment.
    for (const std::string& line : report.details)
        reason_shown = reason_shown || line.find("term without a coefficient") != std::string::npos;
    EXPECT_TRUE(reason_shown);
}

TEST_F(ziru_manager_test, the_command_maps_a_preprocessed_answer_onto_the_input) {
    // x4 only feeds x1 and is eliminated; x5 is fixed by a unit; the
    // witness must still cover and satisfy the input's five variables.
    const std::string file = path("model.wcnf");
    // Clauses of weight 20 are hard. x1 and x3 are kept for 3 each and x2 is given up for 2. The
    // clause "4 or not 1" then needs x4 true, so a witness that lost the eliminated x4, or gave it
    // the wrong value, would break a hard clause of the input.
    write_bytes(file, "p wcnf 5 8 20\n20 -1 -2 0\n20 -2 -3 0\n20 4 -1 0\n20 -4 1 5 0\n20 5 0\n"
                      "3 1 0\n2 2 0\n3 3 0\n");
    cli::command_report report = run_command_on(file, {"-ziru.preprocess_use=true"});
    EXPECT_EQ(report.exit_code, cli::c_exit_answer) << report.reason;
    ASSERT_GE(report.lines.size(), 4u);
    EXPECT_EQ(report.lines[0], "outcome: OPTIMUM (30)");
    EXPECT_EQ(report.lines[1], "objective: 2");
    // The cost is recomputed over the three softs of the input file, so it agrees with the
    // objective only if the preprocessed answer was mapped back correctly.
    EXPECT_EQ(report.lines.back(), "cost: 2 recomputed from the witness over 3 soft clauses");
}

}  // namespace
}  // namespace zb::testing
