/*
 * Takes the command line from argument list to report and checks what a user would be shown: exit
 * code, answer lines, reason and details. The usual path is that make_manager() gives a fresh
 * manager, plan() sets the status and the witness or model a solver will answer with, the input
 * comes from a file or straight as a storage, and run_command() does the rest. Tables keep the
 * inputs beside the expected texts, so a changed wording in the command has to be changed here
 * too. Other tests plan no solver and let the real ones work on small files.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

#include "core/base/stru.h"
#include "model/lp_storage.h"
#include "module/command_line.h"

#include "model/cnf_storage.h"
#include "model/lp_model.h"
#include "model/wcnf_storage.h"
#include "module/tests/manager_fixture.h"
#include "solvers/cdst/param/cdst_param.h"
#include "solvers/glcs/glcs_param.h"
#include "solvers/ksat/param/ksat_param.h"
#include "solvers/ziru/param/ziru_param.h"

namespace {

using zb::algorithm_type;
using zb::result_status;
using namespace zb::cli;
using command = zb::testing::manager_fixture;

// The two-column LP with `integer_columns` of its columns integral (the
// first integer, the second binary).
std::shared_ptr<zb::lp::lp_storage> two_column_lp_with_integers(int integer_columns) {
    auto storage = zb::testing::make_two_column_lp();
    // The two conditions add up: 1 makes column 0 integer, 2 makes column 1 binary as well, and 0
    // leaves a plain LP.
    if (integer_columns > 0) storage->set_var_as_integer(0);
    if (integer_columns > 1) storage->set_var_as_binary(1);
    return storage;
}

// A model of `storage` holding the point (1, 0) with objective 1, or null
// when the model or its solution is refused.
std::shared_ptr<zb::lp::lp_model> model_with_a_point(const std::shared_ptr<zb::lp::lp_storage>& storage) {
    zb::lp::lp_solution solution;
    // Sized for two columns, so it fits the storages made by the two-column helpers alone. Column
    // 1 is not set and shows up in the reports as a value of 0.
    solution.init(2);
    solution.set_x(0, 1.0);
    solution.set_objective_value(1.0);
    solution.set_valid(true);
    auto model = std::make_shared<zb::lp::lp_model>();
    // The ASSERT macros need a function that returns void, so a refusal comes back as null and is
    // left for the caller to check.
    if (!model->init_from_storage(storage, false) || !model->set_solution(solution, false)) return nullptr;
    return model;
}

// A token after a key becomes its value unless it starts with a dash itself. So "-neg" "-5" gives
// two keys, neg with an empty value and 5 with the value "alone"; a negative number has to be
// written as -key=-5. One leading dash is taken off, which leaves "-flag" of "--flag". Of the two
// values of x the first one stays in the map.
TEST(command_line, arguments_become_the_key_map_of_the_command_line_parser) {
    const std::vector<std::string> args = {"velmar", "-cnf=model.cnf", "-glcs.algorithm_enable", "true",
                                           "-x=1",   "-x=2",           "--flag",                 "-neg",
                                           "-5",     "alone",          "-c",                     "my.cfg"};
    const std::map<std::string, std::string> expected = {
        {"arg0", "velmar"}, {"cnf", "model.cnf"}, {"glcs.algorithm_enable", "true"},
        {"x", "1"},         {"-flag", ""},        {"neg", ""},
        {"5", "alone"},     {"c", "my.cfg"}};
    EXPECT_EQ(parse_arguments(args), expected);
}

TEST_F(command, bad_arguments_are_refused_before_the_manager_starts) {
    // Both files can be read, so the case that names two models is refused for the repeated option
    // and not for a missing file.
    zb::testing::write_bytes(path("model.cnf"), "p cnf 1 1\n1 0\n");
    zb::testing::write_bytes(path("other.cnf"), "p cnf 1 1\n-1 0\n");
    struct usage_case {
        const char* name;
        std::vector<std::string> args;
        std::string reason;
    };
    // A repeated option is refused in each spelling, as "-key=value" or as "-key value", and also
    // when both values agree. The key map could not show this, as it keeps one value for a key, so
    // the check needs the argument list itself. The expected reasons contain paths of the
    // temporary folder, which is why they are built at run time.
    const usage_case cases[] = {
        {"cnf without a name", {"velmar", "-cnf"}, "option -cnf needs a file name (-cnf=FILE)"},
        {"lp with an empty name", {"velmar", "-lp="}, "option -lp needs a file name (-lp=FILE)"},
        {"configuration without a name",
         {"velmar", "-cnf=" + path("model.cnf"), "-c"},
         "option -c needs a file name (-c=FILE)"},
        {"missing model file",
         {"velmar", "-lp=" + path("missing.lp")},
         "cannot read the model file <" + path("missing.lp") + ">"},
        {"a folder is no model file",
         {"velmar", "-cnf=" + m_folder.string()},
         "cannot read the model file <" + m_folder.string() + ">"},
        {"no program name", {}, "no program name in the argument list"},
        {"model file twice",
         {"velmar", "-cnf=" + path("model.cnf"), "-cnf=" + path("other.cnf")},
         "option -cnf is given more than once: give it once"},
        {"parameter twice, the second as key and value",
         {"velmar", "-cnf=" + path("model.cnf"), "-glcs.algorithm_enable=true", "-glcs.algorithm_enable", "false"},
         "option -glcs.algorithm_enable is given more than once: give it once"},
        {"the same value twice",
         {"velmar", "-cnf=" + path("model.cnf"), "-c=(no)", "-c=(no)"},
         "option -c is given more than once: give it once"},
        {"missing configuration file",
         {"velmar", "-cnf=" + path("model.cnf"), "-c=" + path("missing.cfg")},
         "cannot read the configuration file <" + path("missing.cfg") + ">"},
        {"a folder is no configuration file",
         {"velmar", "-cnf=" + path("model.cnf"), "-c=" + m_folder.string()},
         "cannot read the configuration file <" + m_folder.string() + ">"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new manager for each row, so that what one argument list left behind cannot decide the
        // next.
        make_manager();
        const command_report report = run_command(*m_manager, c.args);
        EXPECT_EQ(report.exit_code, c_exit_usage);
        EXPECT_EQ(report.reason, c.reason);
        EXPECT_TRUE(report.lines.empty());
        // This is what tells an early refusal from a failed start: the manager has not been
        // initialised at all.
        EXPECT_FALSE(m_manager->is_initialised());
    }
}

TEST_F(command, the_outcome_decides_the_exit_code) {
    struct outcome_case {
        const char* name;
        result_status status;
        bool enabled;
        int exit_code;
        const char* outcome_line;
        const char* reason;
    };
    // A proven negative counts as an answer: UNSAT and UNBOUNDED leave with c_exit_answer and no
    // reason. UNKNOWN, TIMEOUT and ABORT give c_exit_no_answer, ERROR gives c_exit_error. The
    // first two rows have the same status, outcome line and exit code and differ in the enabled
    // flag, so the reason has to tell "nothing was switched on" from "nothing was found".
    const outcome_case cases[] = {
        {"nothing enabled", result_status::unknown, false, c_exit_no_answer, "outcome: UNKNOWN (0)",
         "no solver is enabled: enable one with -<solver>.algorithm_enable=true"},
        {"no answer", result_status::unknown, true, c_exit_no_answer, "outcome: UNKNOWN (0)",
         "no solver gave an answer (see the log)"},
        {"unsat", result_status::unsat, true, c_exit_answer, "outcome: INFEASIBLE (20)", ""},
        {"unbounded", result_status::unbounded, true, c_exit_answer, "outcome: UNBOUNDED (22)", ""},
        {"timeout", result_status::timeout, true, c_exit_no_answer, "outcome: TIMEOUT (102)",
         "the solver ran out of time"},
        {"abort", result_status::abort, true, c_exit_no_answer, "outcome: ABORT (103)", "the run was aborted"},
        {"error", result_status::error, true, c_exit_error, "outcome: ERROR (101)",
         "a solver reported an error"},
    };
    zb::testing::write_bytes(path("model.cnf"), "p cnf 1 1\n1 0\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        make_manager();
        // Planned after make_manager, because a plan belongs to the components of the current
        // manager.
        plan(algorithm_type::glcs, c.status, c.enabled);
        const command_report report =
            run_command(*m_manager, {"velmar", "-cnf=" + path("model.cnf"), "-c=(no)", "-log_console_enable=false",
                                     "-log_file_folder=" + path("logs")});
        EXPECT_EQ(report.exit_code, c.exit_code);
        EXPECT_EQ(report.reason, c.reason);
        // Asserted, since the next line reads the first element. One line also means that neither
        // values nor a witness line follow these outcomes.
        ASSERT_EQ(report.lines.size(), 1u);
        EXPECT_EQ(report.lines[0], c.outcome_line);
    }
}

TEST_F(command, a_solved_model_shows_the_winners_objective_and_values) {
    // SAT side: the witness of the winner (GLCS beats a later MaxSAT answer).
    auto glcs = plan(algorithm_type::glcs, result_status::sat);
    glcs->witness = {1, -2, 3};
    // The second answer differs in its first and third values, so the printed line shows whose
    // witness was taken.
    plan(algorithm_type::ziru, result_status::optimum)->witness = {-1, -2, -3};
    // Neither a -cnf option nor a storage is given, so the command has no clauses to hold the
    // witness against and says so instead of claiming a check.
    command_report report =
        run_command(*m_manager, {"velmar", "-c=(no)", "-log_console_enable=false", "-log_file_folder=" + path("logs")});
    EXPECT_EQ(report.exit_code, c_exit_answer);
    EXPECT_EQ(report.lines, (std::vector<std::string>{"outcome: FEASIBLE (10)", "solver: glcs", "values: 1 -2 3",
                                                      "witness: not checked (the model's clauses are not available)"}));

    // A witness that falsifies a clause of the input is an error, not an answer.
    make_manager();
    // Traced by hand: 1 satisfies the clause (1 or 2), but the clause (-1 or -3) needs variable 1
    // or 3 to be false and both are true. Clauses are counted from 1, hence "clause 2" in the
    // reason.
    plan(algorithm_type::glcs, result_status::sat)->witness = {1, -2, 3};
    auto clauses = std::make_shared<zb::sat::cnf_storage>();
    clauses->add_clause({1, 2});
    clauses->add_clause({-1, -3});
    m_manager->set_input_cnf_storage(clauses);
    report =
        run_command(*m_manager, {"velmar", "-c=(no)", "-log_console_enable=false", "-log_file_folder=" + path("logs")});
    EXPECT_EQ(report.exit_code, c_exit_error);
    EXPECT_EQ(report.reason, "the witness does not satisfy clause 2");

    // LP side: the objective and each column's value by name.
    make_manager();
    auto storage = zb::testing::make_two_column_lp();
    auto model = std::make_shared<zb::lp::lp_model>();
    ASSERT_TRUE(model->init_from_storage(storage, false));
    zb::lp::lp_solution solution;
    solution.init(2);
    solution.set_x(0, 0.5);
    solution.set_x(1, 1.75);
    solution.set_objective_value(4.0);
    solution.set_valid(true);
    ASSERT_TRUE(model->set_solution(solution, false));
    // The model is both the solver's answer and the holder of its point; the storage set next is
    // the input, from which the column names are taken for the expected lines.
    plan(algorithm_type::kova, result_status::optimum)->model = model;
    m_manager->set_input_lp_storage(storage);
    report =
        run_command(*m_manager, {"velmar", "-c=(no)", "-log_console_enable=false", "-log_file_folder=" + path("logs")});
    EXPECT_EQ(report.exit_code, c_exit_answer);
    // With one solver in the run no "solver:" line appears, and as neither column is 0 there is no
    // closing line about left-out zeros.
    const std::vector<std::string> expected = {"outcome: OPTIMUM (30)", "objective: 4",
                                               std::string(storage->get_var_name(0)) + " = 0.5",
                                               std::string(storage->get_var_name(1)) + " = 1.75"};
    EXPECT_EQ(report.lines, expected);
}

// For an optimisation model the command prints the best answer of the run,
// whatever the manager's winner rule puts first, and names its solver.
// An answer to an OPB file (here without the header line, with a "<=" row;
// a file that is no DIMACS text) is checked against the file's rows: one
// that breaks a row is an error that names it.
TEST_F(command, an_opb_answer_is_checked_against_the_rows_of_its_file) {
    const std::string file = path("model.opb");
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // command reads it. Row 1 is 2 x1 + 2 x2 <= 3, row 2 is x1 + x2 >= 1.
    std::ofstream(file) << "min: +1 x1 +1 x2;\n+2 x1 +2 x2 <= 3 ;\n+1 x1 +1 x2 >= 1 ;\n";
    // The point (1, 0) gives 2 <= 3 in row 1, 1 >= 1 in row 2 and an objective of 1, so it passes.
    // The point (1, 1) gives 2 + 2 = 4 in row 1, which is 1 above the bound of 3. Its objective of
    // 2 is stated correctly, so the row alone makes it an error.
    const struct {
        std::vector<int> witness;
        std::int64_t objective;
        int exit_code;
        std::vector<std::string> lines;
        const char* reason;
    } cases[] = {
        {{1, -2},
         1,
         c_exit_answer,
         {"outcome: OPTIMUM (30)", "objective: 1", "values: 1 -2", "order: value N is the file's variable xN",
          "witness: verified against 2 rows and the objective"},
         ""},
        {{1, 2},
         2,
         c_exit_error,
         {"outcome: ERROR (101)"},
         "the witness does not satisfy row 1: its sum 4 is 1 above its upper bound 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        make_manager();
        auto ziru = plan(algorithm_type::ziru, result_status::optimum);
        ziru->witness = c.witness;
        // The objective is planned apart from the witness, because the check compares the value
        // the solver claims with the one the witness yields.
        ziru->objective = c.objective;
        // The OPB file is passed by -cnf too; there is no separate option for it here.
        const command_report report = run_command(*m_manager, {"velmar", "-c=(no)", "-log_console_enable=false",
                                                               "-log_file_folder=" + path("logs"), "-cnf=" + file});
        EXPECT_EQ(report.exit_code, c.exit_code);
        EXPECT_EQ(report.lines, c.lines);
        EXPECT_EQ(report.reason, c.reason);
    }
}

// An answer to a file in a form that a solver's own DIMACS reader takes and
// the system's reader refuses is checked against the clauses that reader
// made of it: a point that breaks one is an error that names it.
TEST_F(command, an_answer_to_a_file_read_by_a_solvers_own_reader_is_checked) {
    // The three texts hold the same two clauses, (1) and (-2), so 1 -2 is their one satisfying
    // point: 1 2 breaks clause 2 and -1 -2 breaks clause 1. In the third text the comment follows
    // the literal without a blank, and the 0 that ends the clause stands on the next line.
    const char* const comment_after_a_clause = "p cnf 2 2\n1 0\n-2 0 c trailing\n";
    const char* const second_header = "p cnf 2 2\n1 0\np cnf 2 2\n-2 0\n";
    const char* const comment_after_a_literal = "p cnf 2 2\n1 0\n-2c note\n0\n";
    // The field own switches a solver between its own reader and the system's one. In the WCNF row
    // the top weight is 10, so "3 -1 0" is a soft clause and "10 1 0" a hard one. The witness -1
    // breaks the hard clause, which is reported as clause 1 although it comes second in the file:
    // the soft clause is not counted.
    const struct {
        algorithm_type type;
        const char* own;
        const char* text;
        std::vector<int> witness;
        const char* outcome;  // the last line, or the error's reason
    } cases[] = {
        {algorithm_type::glcs,
         "-glcs.univ_cnf_parser_use=false",
         comment_after_a_clause,
         {1, -2},
         "witness: verified against 2 clauses"},
        {algorithm_type::cdst,
         "-cdst.univ_cnf_parser_use=false",
         comment_after_a_clause,
         {1, 2},
         "the witness does not satisfy clause 2"},
        {algorithm_type::ksat,
         "-ksat.univ_cnf_parser_use=false",
         comment_after_a_clause,
         {-1, -2},
         "the witness does not satisfy clause 1"},
        {algorithm_type::ziru,
         "-ziru.univ_wcnf_parser_use=false",
         comment_after_a_clause,
         {1, 2},
         "the witness does not satisfy clause 2"},
        {algorithm_type::glcs,
         "-glcs.univ_cnf_parser_use=false",
         second_header,
         {1, 2},
         "the witness does not satisfy clause 2"},
        {algorithm_type::ziru,
         "-ziru.univ_wcnf_parser_use=false",
         second_header,
         {1, -2},
         "witness: verified against 2 clauses"},
        {algorithm_type::cdst,
         "-cdst.univ_cnf_parser_use=false",
         comment_after_a_literal,
         {1, -2},
         "witness: verified against 2 clauses"},
        {algorithm_type::ksat,
         "-ksat.univ_cnf_parser_use=false",
         comment_after_a_literal,
         {1, 2},
         "the witness does not satisfy clause 2"},
        {algorithm_type::glcs,
         "-glcs.univ_cnf_parser_use=false",
         comment_after_a_literal,
         {1, 2},
         "the witness does not satisfy clause 2"},
        {algorithm_type::ziru,
         "-ziru.univ_wcnf_parser_use=false",
         "p wcnf 1 2 10\n3 -1 0 10 1 0\n",
         {-1},
         "the witness does not satisfy clause 1"},
        // The system's reader refuses these forms for its own users: an
        // answer to a file the check cannot read as its solver did is no
        // answer (one of the two readers is wrong).
        {algorithm_type::glcs,
         "-glcs.univ_cnf_parser_use=true",
         comment_after_a_clause,
         {1, 2},
         "<glcs>'s model file reading read the model file <"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.own) + " " + c.text);
        // The ending follows the header of the text, so the weighted row is stored as a .wcnf file
        // and the others as .cnf files.
        const std::string file = path(std::strncmp(c.text, "p wcnf", 6) == 0 ? "model.wcnf" : "model.cnf");
        zb::testing::write_bytes(file, c.text);
        make_manager();
        // The solvers' tables, which their real components register.
        glcs::glcs_param::init_map(params());
        cdst::cdst_param::init_map(params());
        kis::ksat_param::init_map(params());
        omsat::ziru_param::init_map(params());
        plan(c.type, result_status::sat)->witness = c.witness;
        const command_report report =
            run_command(*m_manager, {"velmar", "-c=(no)", "-log_console_enable=false",
                                     "-log_file_folder=" + path("logs"), "-cnf=" + file, c.own});
        const std::string outcome = c.outcome;
        // The first characters of the expected text choose the check: "<" is the start of a reason
        // about reading the file, "the witness" is a whole reason, and anything else is the start
        // of the last line of a good answer.
        if (outcome.rfind("<", 0) == 0) {
            EXPECT_EQ(report.exit_code, c_exit_error);
            // Compared as a beginning, because the file's path and the readers' own messages
            // follow.
            EXPECT_EQ(report.reason.rfind(outcome, 0), 0u) << report.reason;
            EXPECT_NE(report.reason.find("but the check reads it neither as DIMACS ("), std::string::npos)
                << report.reason;
            EXPECT_EQ(m_manager->get_last_outcome().status, result_status::error);
            continue;
        }
        if (outcome.rfind("the witness", 0) == 0) {
            EXPECT_EQ(report.exit_code, c_exit_error);
            EXPECT_EQ(report.reason, outcome);
            // The manager's own answer, as its callers in Python see it.
            EXPECT_EQ(m_manager->get_last_outcome().status, result_status::error);
            // The failure is kept in the manager in the same words as in the report, so a caller
            // that does not go through the command gets the same verdict.
            EXPECT_EQ(m_manager->get_witness_failure(), outcome);
            continue;
        }
        EXPECT_EQ(report.exit_code, c_exit_answer) << report.reason;
        // Asserted, because back() of an empty vector is undefined.
        ASSERT_FALSE(report.lines.empty());
        EXPECT_EQ(report.lines.back().substr(0, outcome.size()), outcome);
    }
}

TEST_F(command, the_best_answer_of_a_weighted_model_is_printed) {
    // Soft clauses: -1 (weight 5), -2 (weight 3), -3 (weight 1); hard: 1 or 2.
    auto model = std::make_shared<zb::sat::wcnf_storage>();
    model->add_hard_clause({1, 2});
    model->add_soft_clause({-1}, 5.0);
    model->add_soft_clause({-2}, 3.0);
    model->add_soft_clause({-3}, 1.0);
    struct contender {
        algorithm_type type;
        result_status status;
        std::vector<int> witness;
    };
    struct best_case {
        const char* name;
        std::vector<contender> run;
        bool weighted;
        std::vector<std::string> lines;
    };
    // A broken soft clause costs its weight. The point 1 2 3 breaks all three and costs 5 + 3 + 1
    // = 9, the point 1 -2 -3 costs 5, and -1 2 -3 costs 3. So in the second row the answer that
    // comes second wins. "Verified against 1 clauses" counts the hard clause; the soft ones appear
    // in the cost line.
    const best_case cases[] = {
        {"an optimum beats an earlier feasible answer",
         {{algorithm_type::cdst, result_status::feasible, {1, 2, 3}},
          {algorithm_type::ziru, result_status::optimum, {-1, 2, -3}}},
         true,
         {"outcome: OPTIMUM (30)", "solver: ziru", "values: -1 2 -3", "witness: verified against 1 clauses",
          "cost: 3 recomputed from the witness over 3 soft clauses"}},
        {"the cheaper of two feasible answers",
         {{algorithm_type::cdst, result_status::feasible, {1, 2, 3}},
          {algorithm_type::glcs, result_status::feasible, {-1, 2, -3}},
          {algorithm_type::ksat, result_status::feasible, {1, -2, -3}}},
         true,
         {"outcome: FEASIBLE (10)", "solver: glcs", "values: -1 2 -3", "witness: verified against 1 clauses",
          "cost: 3 recomputed from the witness over 3 soft clauses"}},
        {"equal costs keep the lower type",
         {{algorithm_type::cdst, result_status::feasible, {-1, 2, -3}},
          {algorithm_type::glcs, result_status::feasible, {-1, 2, -3}}},
         true,
         {"outcome: FEASIBLE (10)", "solver: cdst", "values: -1 2 -3", "witness: verified against 1 clauses",
          "cost: 3 recomputed from the witness over 3 soft clauses"}},
        {"a model without soft clauses keeps the winner",
         {{algorithm_type::cdst, result_status::feasible, {1, 2, 3}},
          {algorithm_type::ziru, result_status::optimum, {-1, 2, -3}}},
         false,
         {"outcome: FEASIBLE (10)", "solver: cdst", "values: 1 2 3", "witness: verified against 1 clauses"}},
        {"one solver is not named",
         {{algorithm_type::ziru, result_status::optimum, {-1, 2, -3}}},
         true,
         {"outcome: OPTIMUM (30)", "values: -1 2 -3", "witness: verified against 1 clauses",
          "cost: 3 recomputed from the witness over 3 soft clauses"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        make_manager();
        // The plans are made in the order of the row, and a row may hold one, two or three
        // solvers.
        for (const contender& one : c.run) plan(one.type, one.status)->witness = one.witness;
        if (c.weighted) {
            m_manager->set_input_cnf_storage(model);
        } else {
            // The same hard clause without any weights. There is no cost to compare, so the first
            // feasible answer stays in front of the later optimum, and the report has no cost
            // line.
            auto hard = std::make_shared<zb::sat::cnf_storage>();
            hard->add_clause({1, 2});
            m_manager->set_input_cnf_storage(hard);
        }
        const command_report report = run_command(
            *m_manager, {"velmar", "-c=(no)", "-log_console_enable=false", "-log_file_folder=" + path("logs")});
        EXPECT_EQ(report.exit_code, c_exit_answer) << report.reason;
        EXPECT_EQ(report.lines, c.lines);
    }
}

TEST_F(command, an_lp_optimum_beats_a_feasible_point) {
    auto storage = zb::testing::make_two_column_lp();
    // Puts the whole objective on column 1: an objective of 4 gives x1 = 2, one of 2 gives x1 = 1.
    // The lambda returns a value, so it uses EXPECT where a test body would use ASSERT.
    const auto model_with = [&](double objective) {
        auto model = std::make_shared<zb::lp::lp_model>();
        EXPECT_TRUE(model->init_from_storage(storage, false));
        zb::lp::lp_solution solution;
        solution.init(2);
        solution.set_x(1, objective / 2.0);
        solution.set_objective_value(objective);
        solution.set_valid(true);
        EXPECT_TRUE(model->set_solution(solution, false));
        return model;
    };
    // The two answers differ in status and in objective, so the printed objective tells which one
    // was chosen. The status decides: the optimum of 2 is shown, not the feasible point of 4.
    plan(algorithm_type::plps, result_status::feasible)->model = model_with(4.0);
    plan(algorithm_type::linh, result_status::optimum)->model = model_with(2.0);
    m_manager->set_input_lp_storage(storage);
    const command_report report =
        run_command(*m_manager, {"velmar", "-c=(no)", "-log_console_enable=false", "-log_file_folder=" + path("logs")});
    EXPECT_EQ(report.exit_code, c_exit_answer);
    // Column 0 was left at 0, so it is counted in the closing line instead of being listed.
    const std::vector<std::string> expected = {"outcome: OPTIMUM (30)", "solver: linh", "objective: 2",
                                               std::string(storage->get_var_name(1)) + " = 1",
                                               "(1 more values are 0; -all_values=true lists them)"};
    EXPECT_EQ(report.lines, expected);
    EXPECT_EQ(m_manager->get_last_outcome().type, algorithm_type::linh) << "the command prints the manager's choice";
}

// The values of an answer are shown within its solver's integrality
// tolerance; a solver without such a parameter takes the default, and the
// log warns of no parameter it lacks.
TEST_F(command, an_answer_of_a_solver_without_an_integrality_tolerance_warns_of_nothing) {
    for (const algorithm_type type : {algorithm_type::plps, algorithm_type::scip}) {
        SCOPED_TRACE(zb::get_algorithm_type_name(type));
        make_manager();
        // One integer column is needed here, because without one there would be no value to round
        // and no tolerance to look up.
        auto storage = two_column_lp_with_integers(1);
        plan(type, result_status::optimum)->model = model_with_a_point(storage);
        m_manager->set_input_lp_storage(storage);
        const command_report report = run_command(
            *m_manager, {"velmar", "-c=(no)", "-log_console_enable=false", "-log_file_folder=" + path("logs")});
        EXPECT_EQ(report.exit_code, c_exit_answer) << report.reason;
        EXPECT_EQ(report.lines.front(), "outcome: OPTIMUM (30)");
        // Asking the parameter store for a key it does not know logs this text, so a lookup of a
        // tolerance the solver lacks would be found here.
        EXPECT_TRUE(m_log.lines_with("Unregistered parameter").empty());
    }
}

TEST_F(command, a_model_file_must_be_utf8_text) {
    // A character of two bytes cut by the reader's 64 KiB chunks.
    const std::string long_text = "c " + std::string(65533, 'x') + "\xc3\xa9\np cnf 1 1\n1 0\n";
    // "c " and 65533 letters make 65535 bytes, so the first byte of the character is the last one
    // of a chunk of 65536 and its second byte opens the next chunk. A reader that judged each
    // chunk by itself would refuse this valid text.
    ASSERT_EQ(long_text.compare(65535, 2, "\xc3\xa9"), 0) << "the character straddles the chunks";
    zb::testing::write_bytes(path("long.cnf"), long_text);
    // The length is given because the bytes contain zeros, at the first of which a plain literal
    // would end.
    zb::testing::write_bytes(path("model.gz"), std::string("\x1f\x8b\x08\x00\x00\x00", 6));
    // The expected position counts from 0: "max" and its line end take bytes 0 to 3, " obj: "
    // takes 4 to 9, "caf" takes 10 to 12, and the byte that is no UTF-8 stands at 13.
    zb::testing::write_bytes(path("latin1.lp"), "max\n obj: caf\xe9\nsubject to\n c: caf\xe9 <= 1\nend\n");
    // The last character needs three bytes and the file ends after two. The position reported is
    // that of its first byte: 10 bytes of header, 4 of the clause and 2 of "c " put it at 16.
    zb::testing::write_bytes(path("cut.cnf"), "p cnf 1 1\n1 0\nc \xe2\x82");
    struct text_case {
        const char* name;
        std::string option;
        int exit_code;
        std::string reason;
    };
    // The first row passes when the command gets as far as finding no solver enabled, which means
    // that the text was accepted. The other three stop with c_exit_error and not with
    // c_exit_usage: the option was good, the content of the file was not.
    const text_case cases[] = {
        {"UTF-8 across chunks", "-cnf=" + path("long.cnf"), c_exit_no_answer,
         "no solver is enabled: enable one with -<solver>.algorithm_enable=true"},
        {"gzip", "-cnf=" + path("model.gz"), c_exit_error,
         "the model file <" + path("model.gz") + "> is compressed (gzip): decompress it first"},
        {"latin-1", "-lp=" + path("latin1.lp"), c_exit_error,
         "the model file <" + path("latin1.lp") + "> is not UTF-8 text (byte 13): give it in UTF-8"},
        {"cut at the end", "-cnf=" + path("cut.cnf"), c_exit_error,
         "the model file <" + path("cut.cnf") + "> is not UTF-8 text (byte 16): give it in UTF-8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        make_manager();
        const command_report report = run_command(
            *m_manager,
            {"velmar", c.option, "-c=(no)", "-log_console_enable=false", "-log_file_folder=" + path("logs")});
        EXPECT_EQ(report.exit_code, c.exit_code);
        EXPECT_EQ(report.reason, c.reason);
    }
}

TEST_F(command, keys_of_the_command_line_reach_the_parameters) {
    // The real components: enabling GLCS by "-key value" makes it solve the
    // model, and the witness is checked against the file's clauses.
    zb::testing::write_bytes(path("model.cnf"), "p cnf 2 2\n1 0\n-1 -2 0\n");
    const command_report report =
        run_command(*m_manager, {"velmar", "-cnf=" + path("model.cnf"), "-glcs.algorithm_enable", "true", "-c=(no)",
                                 "-log_console_enable=false", "-log_file_folder=" + path("logs")});
    EXPECT_EQ(report.exit_code, c_exit_answer);
    // Clause 1 forces variable 1 to be true, and clause 2 then forces variable 2 to be false. The
    // model has no other solution, so the exact values can be expected of a real solver.
    const std::vector<std::string> expected = {"outcome: FEASIBLE (10)", "values: 1 -2",
                                               "witness: verified against 2 clauses"};
    EXPECT_EQ(report.lines, expected);
    EXPECT_EQ(m_manager->get_arg_app_path(), "velmar");
}

TEST_F(command, an_unsatisfiable_model_is_a_definite_answer_without_values) {
    // The clauses (1) and (-1) contradict each other, so no assignment can satisfy both.
    zb::testing::write_bytes(path("model.cnf"), "p cnf 1 2\n1 0\n-1 0\n");
    const command_report report =
        run_command(*m_manager, {"velmar", "-cnf=" + path("model.cnf"), "-glcs.algorithm_enable=true", "-c=(no)",
                                 "-log_console_enable=false", "-log_file_folder=" + path("logs")});
    EXPECT_EQ(report.exit_code, c_exit_answer);
    // The comparison covers the whole report: after the outcome there is neither a values line nor
    // a witness line, as there is no point to show.
    EXPECT_EQ(report.lines, std::vector<std::string>{"outcome: INFEASIBLE (20)"});
}

// A parameter value that does not read as its type, lies outside its range
// or is one a solver would refuse, and a key of the command line or of the
// configuration file that names no parameter, are usage errors: the command
// stops before anything runs, naming what was wrong.
TEST_F(command, bad_parameter_values_and_unknown_keys_stop_the_command) {
    zb::testing::write_bytes(path("model.lp"), "max\n obj: x\nsubject to\n c: x <= 1\nend\n");
    zb::testing::write_bytes(path("typo.cfg"), "kova.timelimit = 5\n");
    // The comment line at the top of this file must be skipped by the reader, as the reason
    // expected below speaks of the value in the line after it.
    zb::testing::write_bytes(path("range.cfg"), "# the run's settings\nkova.verbose_level = 9\n");
    struct parameter_case {
        const char* name;
        std::vector<std::string> arguments;
        std::string reason;
    };
    // Each row has one wrong item, and its reason repeats the value or key as it was typed. A
    // value is first read as its type: 2.5 is refused for an integer rather than cut to 2, and a
    // number of 20 digits does not fit into 64 bits. After that comes the range, whose ends the
    // message names, so 5e-11 fails against a lower end of 1e-10. A key one underscore away from a
    // registered one brings a suggestion, while foo.bar is close to nothing and brings none.
    const parameter_case cases[] = {
        {"word for a double",
         {"-kova.time_limit=abc"},
         "invalid value <abc> for parameter <kova.time_limit> of type <double>"},
        {"nan for a double",
         {"-kova.time_limit=nan"},
         "invalid value <nan> for parameter <kova.time_limit> of type <double>"},
        {"word for a bool",
         {"-glcs.algorithm_enable=maybe"},
         "invalid value <maybe> for parameter <glcs.algorithm_enable> of type <boolean>"},
        {"fraction for an integer",
         {"-kova.iteration_limit=2.5"},
         "invalid value <2.5> for parameter <kova.iteration_limit> of type <integer>"},
        {"integer beyond 64 bits",
         {"-kova.iteration_limit=99999999999999999999"},
         "invalid value <99999999999999999999> for parameter <kova.iteration_limit> of type <integer>"},
        {"misspelt key",
         {"-kova.timelimit=5"},
         "unknown parameter <kova.timelimit>; the closest registered one is <kova.time_limit>"},
        {"key close to none", {"-foo.bar=1"}, "unknown parameter <foo.bar>"},
        {"misspelt key of the configuration file",
         {"-c=" + path("typo.cfg")},
         "unknown parameter <kova.timelimit> in the configuration file <" + path("typo.cfg") +
             ">; the closest registered one is <kova.time_limit>"},
        // The parameter store would clamp these: the run would not be the one asked for.
        {"integer above its range",
         {"-kova.verbose_level=9"},
         "invalid value <9> for parameter <kova.verbose_level>: it takes an integer from 0 to 3"},
        {"integer of the configuration file above its range",
         {"-c=" + path("range.cfg")},
         "invalid value <9> for parameter <kova.verbose_level>: it takes an integer from 0 to 3"},
        {"negative time limit",
         {"-linh.time_limit=-5"},
         "invalid value <-5> for parameter <linh.time_limit>: it takes a number from 0 to inf"},
        {"negative gap",
         {"-linh.mip_rel_gap=-1"},
         "invalid value <-1> for parameter <linh.mip_rel_gap>: it takes a number from 0 to inf"},
        {"negative thread count",
         {"-linh.pmip_threads=-3"},
         "invalid value <-3> for parameter <linh.pmip_threads>: it takes an integer from 0 to 256"},
        {"strategy above its range",
         {"-linh.simplex_strategy=99"},
         "invalid value <99> for parameter <linh.simplex_strategy>: it takes an integer from 0 to 4"},
        // LINH would drop these and solve with its own default.
        {"solver LINH does not have",
         {"-linh.solver=foo"},
         "invalid value <foo> for parameter <linh.solver>: LINH takes one of auto, simplex, ipm, ipm2, pdlp, qpasm, "
         "duzero"},
        {"presolve word LINH does not take",
         {"-linh.presolve=maybe"},
         "invalid value <maybe> for parameter <linh.presolve>: LINH takes one of false, auto, true, mip"},
        // The adapter's own switch would read any other word as false.
        {"parallel MIP switch word",
         {"-linh.pmip_use=maybe"},
         "invalid value <maybe> for parameter <linh.pmip_use>: it takes one of auto, true, false"},
        {"parallel MIP switch, a yes that would mean false",
         {"-linh.pmip_use=yes"},
         "invalid value <yes> for parameter <linh.pmip_use>: it takes one of auto, true, false"},
        // A key takes the range of LINH's option: just outside it, the key
        // itself refuses the value.
        {"scaling strategy beyond LINH's",
         {"-linh.simplex_scale_strategy=5"},
         "invalid value <5> for parameter <linh.simplex_scale_strategy>: it takes an integer from 0 to 4"},
        {"development log level beyond LINH's",
         {"-linh.log_dev_level=4"},
         "invalid value <4> for parameter <linh.log_dev_level>: it takes an integer from 0 to 3"},
        {"local MIP speed bound beyond LINH's",
         {"-linh.mip_heuristic_ls_mip_speed_lb=100.5"},
         "invalid value <100.5> for parameter <linh.mip_heuristic_ls_mip_speed_lb>: it takes a number from 0 to "
         "100"},
        {"first-order tolerance below LINH's",
         {"-linh.pdlp_optimality_tolerance=5e-11"},
         "invalid value <5e-11> for parameter <linh.pdlp_optimality_tolerance>: it takes a number from 1e-10 to "
         "1"},
        {"crossover tolerance beyond LINH's",
         {"-linh.start_crossover_tolerance=2"},
         "invalid value <2> for parameter <linh.start_crossover_tolerance>: it takes a number from 1e-12 to 1"},
        // Without it the run would go on unchecked, and say nothing of it.
        {"solution file to check that is missing",
         {"-input_solut_file=" + path("nofile.txt")},
         "cannot read the solution file <" + path("nofile.txt") + "> of -input_solut_file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        make_manager();
        // A solver is enabled and the model can be read, so a row that was wrongly accepted would
        // really run and be noticed below.
        std::vector<std::string> args = {"velmar", "-lp=" + path("model.lp"), "-kova.algorithm_enable=true",
                                         "-log_console_enable=false", "-log_file_folder=" + path("logs")};
        args.insert(args.end(), c.arguments.begin(), c.arguments.end());
        // Added only when the row brings no configuration file of its own, because a second -c
        // would be refused as a repeated option and hide the reason under test. The call of
        // front() needs rows with at least one argument.
        if (c.arguments.front().rfind("-c=", 0) != 0) args.push_back("-c=(no)");
        const command_report report = run_command(*m_manager, args);
        EXPECT_EQ(report.exit_code, c_exit_usage);
        EXPECT_EQ(report.reason, c.reason);
        EXPECT_TRUE(report.lines.empty());
        // No solver has left an answer with the manager, which shows that the command stopped
        // before the run and not after it.
        EXPECT_EQ(m_manager->get_last_contenders().size(), 0u) << "nothing ran";
    }
}

// An output the parameters ask for that cannot be written is an error after
// the answer, which stays on standard output: a log, solution or statistics
// folder below a regular file.
TEST_F(command, an_output_that_cannot_be_written_is_an_error_after_the_answer) {
    zb::testing::write_bytes(path("model.lp"), "max\n obj: x\nsubject to\n c: x <= 1\nend\n");
    zb::testing::write_bytes(path("plain"), "not a folder");
    // A folder cannot be made below a regular file, whatever rights the user has. Taking away
    // write permission would not do for this, as it does not stop an administrator's account.
    const std::string blocked = path("plain") + "/below";
    struct output_case {
        const char* name;
        std::vector<std::string> arguments;
        std::string reason;
    };
    // The first row blocks the log, the other two a file of LINH itself while the log goes to a
    // usable folder. Each reason names the option that leads to the blocked folder, so the user
    // knows what to change.
    const output_case cases[] = {
        {"log folder",
         {"-kova.algorithm_enable=true", "-log_file_folder=" + blocked},
         "the log file could not be written in <" + blocked +
             ">: name a writable folder with -log_file_folder=DIR or switch the file off with -log_file_enable=false"},
        {"solution folder",
         {"-linh.algorithm_enable=true", "-linh.write_solution_dir=" + blocked, "-log_file_folder=" + path("logs")},
         "LINH could not write its solution file in <" + blocked + "> (-linh.write_solution_dir)"},
        {"statistics folder",
         {"-linh.algorithm_enable=true", "-linh.saving_statistics=true", "-linh.statistics_dir=" + blocked,
          "-log_file_folder=" + path("logs")},
         "LINH could not write its statistics file in <" + blocked + "> (-linh.statistics_dir)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        make_manager();
        // The log folder is left to the rows, since giving it here as well would repeat the
        // option.
        std::vector<std::string> args = {"velmar", "-lp=" + path("model.lp"), "-c=(no)", "-log_console_enable=false"};
        args.insert(args.end(), c.arguments.begin(), c.arguments.end());
        const command_report report = run_command(*m_manager, args);
        EXPECT_EQ(report.exit_code, c_exit_error);
        EXPECT_EQ(report.reason, c.reason);
        ASSERT_FALSE(report.lines.empty());
        // The exit code reports the failed output, yet the solved outcome is still in the lines:
        // the answer is not thrown away with the file.
        EXPECT_EQ(report.lines[0], "outcome: OPTIMUM (30)");
    }
    // Written where it can be, the same run ends well.
    make_manager();
    const command_report report =
        run_command(*m_manager, {"velmar", "-lp=" + path("model.lp"), "-c=(no)", "-log_console_enable=false",
                                 "-linh.algorithm_enable=true", "-linh.write_solution_dir=" + path("solutions"),
                                 "-log_file_folder=" + path("logs")});
    EXPECT_EQ(report.exit_code, c_exit_answer) << report.reason;
    // The file takes its name from the model: model.lp gives solut_model.sol. The test does not
    // create the solutions folder, so the run has to.
    EXPECT_TRUE(std::filesystem::exists(path("solutions/solut_model.sol")));
}

TEST_F(command, a_manager_that_cannot_initialise_is_an_error) {
    // With this switch the manager makes no algorithms, and its initialisation fails for that
    // reason.
    m_manager->make_nothing = true;
    const command_report report = run_command(*m_manager, {"velmar", "-c=(no)", "-log_console_enable=false",
                                                           "-log_file_folder=" + path("logs")});
    EXPECT_EQ(report.exit_code, c_exit_error);
    EXPECT_EQ(report.reason, "the manager could not be initialised");
    // The reason stays general; the cause is what the manager logged, and it reaches the user
    // through the details. It is searched for, as other lines may stand beside it.
    EXPECT_NE(std::find(report.details.begin(), report.details.end(), "error: No algorithm has been created!"),
              report.details.end());
}

// ---- what users see of a run ----------------------------------------------

// Solvers that had no model of the kind they read: the reason names the
// model they need, unless one of the solvers that ran had its model (or was
// PLPS, which reads no model file at all).
TEST_F(command, a_run_without_the_kind_of_model_its_solvers_read_names_the_missing_model) {
    zb::testing::write_bytes(path("model.cnf"), "p cnf 1 1\n1 0\n");
    zb::testing::write_bytes(path("model.lp"), "Minimize\n obj: x\nSubject To\n c1: x >= 1\nEnd\n");
    const std::string cnf = "-cnf=" + path("model.cnf");
    const std::string lp = "-lp=" + path("model.lp");
    struct missing_case {
        const char* name;
        std::vector<algorithm_type> solvers;
        result_status status;
        std::vector<std::string> models;
        const char* reason;
    };
    // With two LP solvers on a CNF model the reason names the first, KOVA. The last three rows
    // fall back on the general reason: in one the LP came in by its parameter, in one GLCS had its
    // CNF model, and in one PLPS ran, which needs no file. The expected reason does not depend on
    // whether the solver said ERROR or UNKNOWN.
    const missing_case cases[] = {
        {"LP solver, no model", {algorithm_type::linh}, result_status::error, {}, "no model: name one with -lp=FILE"},
        {"LP solver, CNF model",
         {algorithm_type::linh},
         result_status::error,
         {cnf},
         "LINH reads LP/MPS/QPS models, not -cnf"},
        {"LP solvers, CNF model",
         {algorithm_type::kova, algorithm_type::scip},
         result_status::unknown,
         {cnf},
         "KOVA reads LP/MPS/QPS models, not -cnf"},
        {"SAT solver, no model", {algorithm_type::cdst}, result_status::error, {}, "no model: name one with -cnf=FILE"},
        {"SAT solver, LP model", {algorithm_type::glcs}, result_status::error, {lp}, "GLCS reads CNF models, not -lp"},
        {"MaxSAT solver, LP model",
         {algorithm_type::ziru},
         result_status::unknown,
         {lp},
         "ZIRU reads CNF/WCNF models, not -lp"},
        {"LP model named by its parameter",
         {algorithm_type::linh},
         result_status::error,
         {"-input_lp_file=" + path("model.lp")},
         "a solver reported an error"},
        {"one solver had its model",
         {algorithm_type::glcs, algorithm_type::linh},
         result_status::error,
         {cnf},
         "a solver reported an error"},
        {"the presolver reads no model file",
         {algorithm_type::plps},
         result_status::error,
         {cnf},
         "a solver reported an error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        make_manager();
        // The solvers of a row get the same status, so the row's one status is also that of the
        // run.
        for (const algorithm_type type : c.solvers) plan(type, c.status);
        std::vector<std::string> args = {"velmar", "-c=(no)", "-log_console_enable=false",
                                         "-log_file_folder=" + path("logs")};
        args.insert(args.end(), c.models.begin(), c.models.end());
        const command_report report = run_command(*m_manager, args);
        // The better reason does not change the exit code, which still follows the status: ERROR
        // gives c_exit_error, UNKNOWN gives c_exit_no_answer.
        EXPECT_EQ(report.exit_code, c.status == result_status::error ? c_exit_error : c_exit_no_answer);
        EXPECT_EQ(report.reason, c.reason);
    }
}

TEST_F(command, a_failed_run_gives_its_first_and_latest_errors_and_the_log_file) {
    // More errors than the details hold: the first one, which most often
    // names the cause, then how many are left out and the latest ones,
    // oldest first.
    auto glcs = plan(algorithm_type::glcs, result_status::error);
    // Seven problems against a limit of five. Problem 1 and the latest four, 4 to 7, are kept,
    // which leaves out 2 and 3.
    for (int i = 1; i <= 7; ++i) glcs->errors.push_back("problem " + std::to_string(i));
    // Errors logged before the command belong to none of its runs.
    zb::base_factory::logl("an earlier error", zb::logs::level_type::error);
    zb::testing::write_bytes(path("model.cnf"), "p cnf 1 1\n1 0\n");
    const command_report report =
        run_command(*m_manager, {"velmar", "-cnf=" + path("model.cnf"), "-c=(no)", "-log_console_enable=false",
                                 "-log_file_folder=" + path("logs")});
    EXPECT_EQ(report.exit_code, c_exit_error);
    EXPECT_EQ(report.reason, "a solver reported an error");
    // The five errors are joined by the line that counts the missing ones and by the line with the
    // log file, which makes seven entries. The indexes below follow from that: problem 4 stands at
    // 2 and problem 7 at the limit itself.
    ASSERT_EQ(report.details.size(), c_error_detail_limit + 2);
    EXPECT_EQ(report.details[0], "error: problem 1");
    EXPECT_EQ(report.details[1], "(2 more errors not shown)");
    EXPECT_EQ(report.details[2], "error: problem 4");
    EXPECT_EQ(report.details[c_error_detail_limit], "error: problem 7");
    // The file of the manager's log (its lines reach the test's capture
    // here, so the file itself may stay empty).
    EXPECT_EQ(report.details.back().rfind("log file: " + path("logs") + "/", 0), 0u) << report.details.back();
}

TEST_F(command, lp_values_leave_out_zeros_unless_all_are_asked_for_and_never_print_minus_zero) {
    auto storage = zb::testing::make_two_column_lp();
    auto model = std::make_shared<zb::lp::lp_model>();
    ASSERT_TRUE(model->init_from_storage(storage, false));
    zb::lp::lp_solution solution;
    solution.init(2);
    // A negative zero equals 0 in a comparison but would print with its sign, so both this value
    // and the objective have to be cleaned before they are written.
    solution.set_x(0, -0.0);
    solution.set_x(1, 2.5);
    solution.set_objective_value(-0.0);
    solution.set_valid(true);
    ASSERT_TRUE(model->set_solution(solution, false));
    const std::string x0(storage->get_var_name(0));
    const std::string x1(storage->get_var_name(1));
    struct values_case {
        const char* name;
        bool all_values;
        std::vector<std::string> lines;
    };
    // The first row leaves the zero column out and counts it, the second lists it as 0 without a
    // sign. The objective is written in both, even though it is 0.
    const values_case cases[] = {
        {"non-zero", false,
         {"outcome: OPTIMUM (30)", "objective: 0", x1 + " = 2.5",
          "(1 more values are 0; -all_values=true lists them)"}},
        {"all", true, {"outcome: OPTIMUM (30)", "objective: 0", x0 + " = 0", x1 + " = 2.5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        make_manager();
        plan(algorithm_type::kova, result_status::optimum)->model = model;
        m_manager->set_input_lp_storage(storage);
        // The choice of values is handed over beside the argument list, in the options of the
        // call, and not as one of the arguments.
        command_options options;
        options.all_values = c.all_values;
        const command_report report =
            run_command(*m_manager, {"velmar", "-c=(no)", "-log_console_enable=false", "-log_file_folder=" + path("logs")},
                        options);
        EXPECT_EQ(report.exit_code, c_exit_answer);
        EXPECT_EQ(report.lines, c.lines);
    }
}

TEST_F(command, an_answer_of_a_solver_that_ignores_integrality_is_called_a_relaxation) {
    struct relaxation_case {
        const char* name;
        algorithm_type winner;
        result_status status;
        int integer_columns;
        std::string outcome;
    };
    // The label needs two things together: a solver that ignores integrality and at least one
    // integer column. KOVA on a plain LP and LINH on a MIP therefore print the usual line with its
    // number. The label is put on negative and unfinished outcomes too, as an unbounded relaxation
    // does not settle the MIP, but not on ERROR, which says nothing about the model.
    const relaxation_case cases[] = {
        {"kova on a MIP", algorithm_type::kova, result_status::optimum, 2,
         "outcome: OPTIMUM of the LP relaxation: integrality ignored (2 integer columns)"},
        {"kova unbounded on a MIP", algorithm_type::kova, result_status::unbounded, 2,
         "outcome: UNBOUNDED of the LP relaxation: integrality ignored (2 integer columns)"},
        {"kova infeasible on a MIP", algorithm_type::kova, result_status::infeasible, 1,
         "outcome: INFEASIBLE of the LP relaxation: integrality ignored (1 integer columns)"},
        {"kova stopped on a MIP", algorithm_type::kova, result_status::timeout, 2,
         "outcome: TIMEOUT of the LP relaxation: integrality ignored (2 integer columns)"},
        {"kova failing on a MIP", algorithm_type::kova, result_status::error, 2, "outcome: ERROR (101)"},
        {"kova on an LP", algorithm_type::kova, result_status::optimum, 0, "outcome: OPTIMUM (30)"},
        {"kova unbounded on an LP", algorithm_type::kova, result_status::unbounded, 0, "outcome: UNBOUNDED (22)"},
        {"another LP solver on a MIP", algorithm_type::linh, result_status::optimum, 2, "outcome: OPTIMUM (30)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        make_manager();
        const auto storage = two_column_lp_with_integers(c.integer_columns);
        const auto model = model_with_a_point(storage);
        // The helper returns null when the model or its point is refused, and the run below would
        // then test something else.
        ASSERT_NE(model, nullptr);
        plan(c.winner, c.status)->model = model;
        m_manager->set_input_lp_storage(storage);
        const command_report report = run_command(
            *m_manager, {"velmar", "-c=(no)", "-log_console_enable=false", "-log_file_folder=" + path("logs")});
        // The exit code is looked at for the optimum rows alone; for the others the table holds no
        // code to compare with.
        if (c.status == result_status::optimum) {
            EXPECT_EQ(report.exit_code, c_exit_answer);
        }
        ASSERT_FALSE(report.lines.empty());
        EXPECT_EQ(report.lines[0], c.outcome);
    }
}

// With KOVA and LINH both at OPTIMUM on a model with integer columns, the
// command prints LINH's answer, which honours integrality, and LINH's
// incumbent of a stopped search beats KOVA's optimum of the relaxation.
TEST_F(command, among_solvers_tied_on_the_status_one_that_honours_integrality_answers) {
    struct tie_case {
        const char* name;
        result_status linh;
        int integer_columns;
        std::vector<std::string> head;
    };
    // The first two rows differ in the integer columns alone: with them the tie goes to LINH,
    // without them KOVA's optimum is as good and stays in front. In the third row LINH's TIMEOUT
    // is put before KOVA's OPTIMUM, against the usual order of the two statuses.
    const tie_case cases[] = {
        {"tied on a MIP", result_status::optimum, 2, {"outcome: OPTIMUM (30)", "solver: linh"}},
        {"tied on an LP", result_status::optimum, 0, {"outcome: OPTIMUM (30)", "solver: kova"}},
        // LINH's incumbent is a point of the model, KOVA's optimum one of
        // its relaxation.
        {"not tied on a MIP", result_status::timeout, 2, {"outcome: TIMEOUT (102)", "solver: linh"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        make_manager();
        const auto storage = two_column_lp_with_integers(c.integer_columns);
        for (const algorithm_type type : {algorithm_type::kova, algorithm_type::linh}) {
            // Each solver gets a model of its own, since the mark set below belongs to one answer;
            // with a shared model LINH's answer would count as a relaxation too.
            const auto model = model_with_a_point(storage);
            ASSERT_NE(model, nullptr);
            // As KOVA's verdict marks its answer of a model with integer columns.
            model->solution_info().relaxation_answer = type == algorithm_type::kova && c.integer_columns > 0;
            // KOVA is at OPTIMUM in each row, so LINH's status and the number of integer columns
            // are what changes.
            plan(type, type == algorithm_type::kova ? result_status::optimum : c.linh)->model = model;
        }
        m_manager->set_input_lp_storage(storage);
        const command_report report = run_command(
            *m_manager, {"velmar", "-c=(no)", "-log_console_enable=false", "-log_file_folder=" + path("logs")});
        // Checked first, because the range below reaches two elements past the beginning. Values
        // and gaps after those two lines are left to other tests.
        ASSERT_GE(report.lines.size(), 2u);
        EXPECT_EQ(std::vector<std::string>(report.lines.begin(), report.lines.begin() + 2), c.head);
    }
}

// A search that a limit stopped shows the best point it has and names the
// limit; a solver that found the model infeasible or unbounded says so.
TEST_F(command, a_stopped_search_shows_its_best_point_and_names_the_limit) {
    using zb::lp::end_cause;
    const auto storage = zb::testing::make_two_column_lp();
    const std::string x0(storage->get_var_name(0));
    // Shared by the rows that hold a point, since the limit changes the reason and not the lines.
    const std::vector<std::string> point = {"outcome: TIMEOUT (102)", "objective: 1", x0 + " = 1",
                                            "(1 more values are 0; -all_values=true lists them)"};
    struct stop_case {
        const char* name;
        result_status status;
        end_cause cause;
        bool with_point;
        std::vector<std::string> lines;
        std::string reason;
    };
    // The status alone cannot name a limit, so the reason comes from the cause stored with the
    // solution. When that is none, the general text about time is used. Without a point the
    // wording changes to "before it found a solution", and the report ends after the outcome line.
    // An infeasible or unbounded finding is reported as UNKNOWN, because neither of the two was
    // proven.
    const stop_case cases[] = {
        {"time limit", result_status::timeout, end_cause::time_limit, true, point,
         "the time limit stopped the search: the values are the best found, not a proven optimum"},
        {"node limit", result_status::timeout, end_cause::node_limit, true, point,
         "the node limit stopped the search: the values are the best found, not a proven optimum"},
        {"time limit before a point",
         result_status::timeout,
         end_cause::time_limit,
         false,
         {"outcome: TIMEOUT (102)"},
         "the time limit stopped the search before it found a solution"},
        {"no limit named", result_status::timeout, end_cause::none, true, point, "the solver ran out of time"},
        {"infeasible or unbounded",
         result_status::unknown,
         end_cause::infeasible_or_unbounded,
         false,
         {"outcome: UNKNOWN (0)"},
         "linh found the model infeasible or unbounded and could prove neither (see the log)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        make_manager();
        // Without a point the model still gets its storage below, but no solution, like a search
        // that ended before its first incumbent.
        auto model = c.with_point ? model_with_a_point(storage) : std::make_shared<zb::lp::lp_model>();
        ASSERT_NE(model, nullptr);
        if (!c.with_point) {
            ASSERT_TRUE(model->init_from_storage(storage, false));
        }
        model->solution_info().cause = c.cause;
        plan(algorithm_type::linh, c.status)->model = model;
        m_manager->set_input_lp_storage(storage);
        const command_report report = run_command(
            *m_manager, {"velmar", "-c=(no)", "-log_console_enable=false", "-log_file_folder=" + path("logs")});
        // A point found before the limit does not turn the result into an answer: the exit code is
        // the same with and without one.
        EXPECT_EQ(report.exit_code, c_exit_no_answer);
        EXPECT_EQ(report.lines, c.lines);
        EXPECT_EQ(report.reason, c.reason);
    }
}

// An answer whose gap is not 0 (a MIP stopped by its gap tolerance, or by a
// limit) shows the bound its solver proved and the gap under the objective,
// relative and in the model's units; a proven optimum, and a solve that has
// no bound, show neither. An optimum the gap asked for stopped says so.
TEST_F(command, an_answer_with_a_gap_shows_its_bound_and_gap) {
    const auto storage = zb::testing::make_two_column_lp();
    const std::string x0(storage->get_var_name(0));
    // Stands for a missing bound: the gap is then infinite and the bound minus infinity, and the
    // report must not print either of them.
    const double inf = std::numeric_limits<double>::infinity();
    const std::string at_gap =
        "the search stopped at the gap asked for: the objective is within that gap of the proven bound";
    struct gap_case {
        const char* name;
        result_status status;
        zb::lp::end_cause cause;
        double gap;
        double bound;
        std::vector<std::string> lines;
        bool stopped_at_gap;
    };
    // The point has objective 1. With a bound of 0.75 the absolute gap is 1 - 0.75 = 0.25, and the
    // stored relative gap of 0.25 is shown as 25 %. A bound of 0.5 gives 0.5 and 50 % in the same
    // way. The stopped search shows the gap lines as well but not the sentence about the gap asked
    // for, which belongs to the cause gap_limit.
    const gap_case cases[] = {
        {"optimum within the gap tolerance",
         result_status::optimum,
         zb::lp::end_cause::gap_limit,
         0.25,
         0.75,
         {"outcome: OPTIMUM (30)", "objective: 1", "bound: 0.75", "gap: 25 %", "absolute gap: 0.25", x0 + " = 1"},
         true},
        {"proven optimum",
         result_status::optimum,
         zb::lp::end_cause::none,
         0.0,
         1.0,
         {"outcome: OPTIMUM (30)", "objective: 1", x0 + " = 1"},
         false},
        {"stopped search",
         result_status::timeout,
         zb::lp::end_cause::time_limit,
         0.5,
         0.5,
         {"outcome: TIMEOUT (102)", "objective: 1", "bound: 0.5", "gap: 50 %", "absolute gap: 0.5", x0 + " = 1"},
         false},
        {"no bound",
         result_status::timeout,
         zb::lp::end_cause::time_limit,
         inf,
         -inf,
         {"outcome: TIMEOUT (102)", "objective: 1", x0 + " = 1"},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        make_manager();
        auto model = model_with_a_point(storage);
        ASSERT_NE(model, nullptr);
        model->solution_info().solve_gap = c.gap;
        model->solution_info().dual_bound = c.bound;
        model->solution_info().cause = c.cause;
        plan(algorithm_type::linh, c.status)->model = model;
        m_manager->set_input_lp_storage(storage);
        const command_report report = run_command(
            *m_manager, {"velmar", "-c=(no)", "-log_console_enable=false", "-log_file_folder=" + path("logs")});
        ASSERT_GE(report.lines.size(), 1u);
        // The last line, which counts the column at 0, is left out of the comparison. The size
        // check above keeps end() - 1 valid.
        EXPECT_EQ(std::vector<std::string>(report.lines.begin(), report.lines.end() - 1), c.lines);
        // The sentence stands among the details and not in the lines. Counting it shows that it
        // comes once where it belongs and is absent elsewhere.
        EXPECT_EQ(std::count(report.details.begin(), report.details.end(), at_gap), c.stopped_at_gap ? 1 : 0);
    }
}

// Integer columns show the whole numbers they are within the integrality
// tolerance, and a value that rounds to 0 counts among the zeros; a
// solver that answers the relaxation shows its values as they are.
TEST_F(command, integer_columns_show_whole_numbers) {
    const auto storage = two_column_lp_with_integers(2);
    const std::string x0(storage->get_var_name(0));
    const std::string x1(storage->get_var_name(1));
    struct value_case {
        const char* name;
        algorithm_type type;
        std::vector<double> x;
        std::vector<std::string> values;
    };
    // 2.9999999999 is 1e-10 away from 3 and is shown as 3, and 2.1e-14 becomes 0 and joins the
    // left-out zeros. 2.99 is 0.01 away, too far to be rounded, so the user sees that the value is
    // not whole. KOVA's answer keeps its digits, because a rounded value would look like a point
    // of the integer model.
    const value_case cases[] = {
        {"within the tolerance",
         algorithm_type::linh,
         {2.9999999999, 2.11497486191e-14},
         {x0 + " = 3", "(1 more values are 0; -all_values=true lists them)"}},
        {"beyond the tolerance", algorithm_type::linh, {2.99, 1.0}, {x0 + " = 2.99", x1 + " = 1"}},
        {"relaxation answer",
         algorithm_type::kova,
         {2.9999999999, 0.0},
         {x0 + " = 2.9999999999", "(1 more values are 0; -all_values=true lists them)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        make_manager();
        zb::lp::lp_solution solution;
        solution.init(2);
        for (std::size_t j = 0; j < 2; ++j) solution.set_x(j, c.x[j]);
        // The same for each row and not compared, as the objective line is skipped below.
        solution.set_objective_value(1.0);
        solution.set_valid(true);
        auto model = std::make_shared<zb::lp::lp_model>();
        ASSERT_TRUE(model->init_from_storage(storage, false));
        ASSERT_TRUE(model->set_solution(solution, false));
        plan(c.type, result_status::optimum)->model = model;
        m_manager->set_input_lp_storage(storage);
        const command_report report = run_command(
            *m_manager, {"velmar", "-c=(no)", "-log_console_enable=false", "-log_file_folder=" + path("logs")});
        ASSERT_GE(report.lines.size(), 2u);
        // Skips the outcome and the objective, which take the first two lines, and compares the
        // rest to the end, so an extra value line would be noticed.
        EXPECT_EQ(std::vector<std::string>(report.lines.begin() + 2, report.lines.end()), c.values);
    }
}

TEST_F(command, show_parameters_lists_them_instead_of_running) {
    auto glcs = plan(algorithm_type::glcs, result_status::sat);
    const command_report report =
        run_command(*m_manager, {"velmar", "-c=(no)", "-log_console_enable=false", "-log_file_folder=" + path("logs"),
                                 "-show_parameters=true", "-log_time=false"});
    EXPECT_EQ(report.exit_code, c_exit_answer);
    // The value comes from the argument list of this call, so the listing shows the parameters
    // after the command line has been applied.
    EXPECT_NE(std::find(report.lines.begin(), report.lines.end(), "log_time = false"), report.lines.end());
    // GLCS was planned with an answer and could have run; the count of 0 shows that listing takes
    // the place of solving.
    EXPECT_EQ(m_manager->component(algorithm_type::glcs)->impl()->runs, 0);
}

TEST_F(command, an_interrupt_stops_the_run_and_gives_exit_code_130) {
    auto glcs = plan(algorithm_type::glcs, result_status::sat);
    glcs->witness = {1};
    // The request is made before the command starts, so the test needs no second thread and no
    // timing. It also requires that starting a run does not drop a request that is already
    // waiting.
    zb::base_factory::request_interrupt();
    const command_report report = run_command(
        *m_manager, {"velmar", "-c=(no)", "-log_console_enable=false", "-log_file_folder=" + path("logs")});
    EXPECT_EQ(report.exit_code, c_exit_interrupted);
    EXPECT_EQ(report.reason, "interrupted: the solvers stopped");
    // GLCS was planned to answer SAT with a witness, yet nothing of it is shown once the run is
    // interrupted.
    EXPECT_EQ(report.lines, std::vector<std::string>{"outcome: UNKNOWN (0)"});
    // The request is shared by the process and must be used up by the run it stopped;
    // was_interrupted() keeps the fact for the manager's caller.
    EXPECT_FALSE(zb::base_factory::is_interrupt_requested()) << "the run answered the request";
    EXPECT_TRUE(m_manager->was_interrupted());

    // The next run is not interrupted.
    const command_report next = run_command(*m_manager, {"velmar"});
    // The same manager and the same plan are used again, so a request or a mark left over from the
    // first run would show here.
    EXPECT_EQ(next.exit_code, c_exit_answer);
    EXPECT_FALSE(m_manager->was_interrupted());
}

}  // namespace
