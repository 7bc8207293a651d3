// The parallel MIP through the real manager and the command: a small MIP on
// two threads, its settings clamped with their messages, a maximisation
// written back in its own sense, two runs in a row, and quick MIPLIB files
// on 2 and 4 threads against the benchmark manifest, each solution checked
// against the model as read from its file.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/testing/corpus.h"
#include "core/testing/file_fixtures.h"
#include "core/testing/gunzip.h"
#include "formats/lp_parser_system.h"
#include "model/lp_model.h"
#include "model/lp_solution.h"
#include "model/lp_storage.h"
#include "module/command_line.h"
#include "module/tests/manager_fixture.h"

namespace zb::testing {
namespace {

// max 5 x + 4 y  s.t.  6 x + 4 y <= 24,  x + 2 y <= 6,  x, y integer: 20 at (4, 0).
constexpr const char* c_small_mip =
    "Maximize\n obj: 5 x + 4 y\nSubject To\n c1: 6 x + 4 y <= 24\n c2: x + 2 y <= 6\nGeneral\n x y\nEnd\n";

// The solve helpers build a manager per call, while status, values and objective read whatever the
// current m_manager last produced. Call them after the run they ask about and before the next
// solve.
class pmip_manager_test : public manager_fixture {
protected:
    // The manager on the storage read from `file`, LINH on the parallel path.
    int solve_storage_of(const std::string& file, const key_map& extra = {}) {
        // The file is parsed here and handed over as a storage, so no "lp" key is set. The checks
        // are EXPECT, not ASSERT, because a fatal gtest assertion returns without a value and does
        // not compile in a function returning int.
        kova::lp_parser_system readers;
        EXPECT_TRUE(readers.init());
        const std::shared_ptr<lp::lp_storage> storage = readers.load_file_data(file);
        EXPECT_TRUE(storage);
        make_manager();
        key_map k = {{"linh.algorithm_enable", "true"},
                     {"linh.time_limit", "60"},
                     {"linh.pmip_use", "true"},
                     {"linh.pmip_threads", "2"}};
        // Assignment replaces a default of the same name, which insertion would not do:
        // {"linh.pmip_threads", "4"} turns the two threads above into four.
        for (const auto& [key, value] : extra) k[key] = value;
        EXPECT_TRUE(m_manager->init(keys(k)));
        if (storage) m_manager->set_input_lp_storage(storage);
        // The code returned by run is dropped; callers compare the component's own result status
        // instead.
        m_manager->run();
        return status();
    }
    int solve_text(const std::string& text, const key_map& extra = {}) {
        const std::string file = path("model.lp");
        write_bytes(file, text);
        return solve_storage_of(file, extra);
    }
    int status() const {
        return static_cast<int>(m_manager->get_algorithms().at(algorithm_type::linh)->get_result_status());
    }
    // Without a solution the result is empty, so a test must assert the size before it indexes.
    std::vector<double> values() const {
        std::vector<double> out;
        const std::shared_ptr<lp::lp_solution> solution = m_manager->get_lp_solution(algorithm_type::linh);
        if (!solution) return out;
        for (unsigned long long j = 0; j < solution->get_x_size(); ++j) out.push_back(solution->get_x(j));
        return out;
    }
    double objective() const {
        const std::shared_ptr<lp::lp_solution> solution = m_manager->get_lp_solution(algorithm_type::linh);
        // NaN makes a missing solution fail EXPECT_NEAR, since no comparison with NaN holds; a
        // value such as 0 could match an expected objective.
        return solution ? solution->get_objective_value() : std::nan("");
    }
    static bool has_line(const std::vector<std::string>& lines, const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

TEST_F(pmip_manager_test, a_small_mip_is_solved_on_two_threads) {
    // Integrality decides the answer: the relaxation peaks at x = 3, y = 1.5 with 21, while (4, 0)
    // fills c1 with 24 and gives 20. No other integer point reaches 20, so the values can be
    // checked as well as the objective.
    EXPECT_EQ(solve_text(c_small_mip), 30);
    EXPECT_NEAR(objective(), 20.0, 1e-9);
    const std::vector<double> x = values();
    ASSERT_EQ(x.size(), 2u);
    EXPECT_NEAR(x[0], 4.0, 1e-9);
    EXPECT_NEAR(x[1], 0.0, 1e-9);
    EXPECT_TRUE(m_log.contains(
        "---------------------------------------------------------- [PMIP solving start] ----- {threads = 2}"));
    // The model the portfolio reads is a maximisation again.
    const auto model = m_manager->get_algorithms().at(algorithm_type::linh)->get_lp_model();
    ASSERT_TRUE(model);
    EXPECT_TRUE(model->get_maximization());
    // The flag alone would not prove the sense is restored: maximising with a negated coefficient
    // of -5 for x would be a different problem.
    EXPECT_GT(model->get_objective_coef(0), 0.0);
}

TEST_F(pmip_manager_test, the_command_solves_a_small_mip_on_two_threads) {
    const std::string file = path("model.lp");
    write_bytes(file, c_small_mip);
    make_manager();
    const cli::command_report report =
        cli::run_command(*m_manager, {"velmar", "-lp=" + file, "-linh.algorithm_enable=true", "-linh.pmip_use=true",
                                      "-linh.pmip_threads=2", "-linh.time_limit=60", "-c=(no)",
                                      "-log_console_enable=false", "-log_file_folder=" + path("logs")});
    // These lines are compared whole, so the text must match exactly; on a mismatch the complete
    // report is printed to show what came instead.
    EXPECT_TRUE(has_line(report.lines, "outcome: OPTIMUM (30)")) << ::testing::PrintToString(report.lines);
    EXPECT_TRUE(has_line(report.lines, "objective: 20"));
    EXPECT_TRUE(has_line(report.lines, "x = 4"));
    EXPECT_TRUE(m_log.contains_part("[PMIP solving start] ----- {threads = 2}"));
}

// Settings below their minimum are raised with a message; the run solves.
TEST_F(pmip_manager_test, settings_below_their_minimum_are_raised) {
    // Each case checks two log texts: the message about the raised setting, and a later line that
    // shows the raised value in use, 2 threads instead of 1 or a node limit of 3 instead of 2.
    const struct {
        const char* name;
        key_map keys;
        const char* message;
        const char* start_line;
    } cases[] = {
        {"one thread",
         {{"linh.pmip_threads", "1"}},
         "Number of MIP threads (currently 1) will be set to 2 (it is minimum)",
         "[PMIP solving start] ----- {threads = 2}"},
        {"node limit 2",
         {{"linh.pmip_node_limit", "2"}},
         "Node limit (currently 2) cannot be less than 3.",
         "MIP node limit = 3;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(solve_text(c_small_mip, c.keys), 30);
        EXPECT_NEAR(objective(), 20.0, 1e-9);
        EXPECT_TRUE(m_log.contains(c.message));
        EXPECT_TRUE(m_log.contains_part(c.start_line));
    }
}

// Two runs in a row in one process, each on its own manager and on one.
TEST_F(pmip_manager_test, two_runs_in_a_row_both_solve) {
    // Each round gets a new manager through solve_text. Three threads are asked for, so that a
    // worker numbered 2 has to report its start.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(solve_text(c_small_mip, {{"linh.pmip_threads", "3"}}), 30);
        EXPECT_NEAR(objective(), 20.0, 1e-9);
        EXPECT_TRUE(m_log.contains("MIP <worker_2 > : has started"));
    }
    const std::string file = path("again.lp");
    write_bytes(file, c_small_mip);
    // No make_manager here: the manager of the second round is initialised again and solves a
    // third time. Its input now comes from the "lp" key, not from a new storage.
    ASSERT_TRUE(m_manager->init(keys({{"linh.algorithm_enable", "true"},
                                      {"linh.time_limit", "60"},
                                      {"lp", file},
                                      {"linh.pmip_use", "true"},
                                      {"linh.pmip_threads", "2"}})));
    m_manager->run();
    EXPECT_EQ(status(), 30);
    EXPECT_NEAR(objective(), 20.0, 1e-9);
}

// Quick MIPLIB files on 2 and 4 threads reach their stated optima; each
// solution is checked against the model read afresh from its file.
TEST_F(pmip_manager_test, quick_miplib_files_reach_their_stated_optima) {
    ZB_REQUIRE_CORPUS("mip");
    const std::set<std::string> quick = {"mip/miplib3_p0033.mps.gz", "mip/miplib3_flugpl.mps.gz",
                                         "mip/miplib3_egout.mps.gz", "mip/miplib3_lseu.mps.gz",
                                         "mip/miplib3_vpm1.mps.gz"};
    const std::map<std::string, double> optima = manifest_optima("mip");
    int solved = 0;
    for (const std::string& file : quick) {
        const auto it = optima.find(file);
        // A file without a stated optimum ends the test here, before the iterator is dereferenced
        // below.
        ASSERT_NE(it, optima.end()) << file;
        const std::string mps = path("model.mps");
        // The unpacked model goes to the same path for each file and overwrites the previous one,
        // so both thread counts must be done with it before the loop moves on.
        ASSERT_TRUE(gunzip(corpus_path(file), mps));
        for (const char* threads : {"2", "4"}) {
            SCOPED_TRACE(file + ", threads " + threads);
            ASSERT_EQ(solve_storage_of(mps, {{"linh.pmip_threads", threads}}), 30);
            const double expected = it->second;
            // The tolerance is relative with a floor: an optimum of 3000 allows 0.003, while one
            // of 0.5 still allows 1e-6.
            EXPECT_NEAR(objective(), expected, 1e-6 * std::max(1.0, std::fabs(expected)));

            // The solution against the model as its file states it.
            kova::lp_parser_system readers;
            ASSERT_TRUE(readers.init());
            // The storage used for solving was handed to the manager, so a second one is read for
            // the check; a change made to the first while solving cannot then hide a wrong
            // solution.
            const std::shared_ptr<lp::lp_storage> storage = readers.load_file_data(mps);
            ASSERT_TRUE(storage);
            lp::lp_model original;
            ASSERT_TRUE(original.init_from_storage(storage, false));
            const std::shared_ptr<lp::lp_solution> solution = m_manager->get_lp_solution(algorithm_type::linh);
            ASSERT_TRUE(solution);
            ASSERT_TRUE(original.set_solution(*solution, true));
            EXPECT_TRUE(original.solution_verification(false, 1e-6));
            for (std::size_t j = 0; j < original.get_cols(); ++j) {
                const lp::var_type t = storage->get_var_type(j);
                if (t == lp::var_type::integer || t == lp::var_type::binary) {
                    // Integer columns are tested one by one against the nearest whole number:
                    // 2.9999995 passes, 2.9999 does not.
                    const double v = solution->get_x(j);
                    EXPECT_NEAR(v, std::round(v), 1e-6) << storage->get_var_name(j);
                }
            }
            EXPECT_NEAR(original.get_solution().get_objective_value(), expected,
                        1e-6 * std::max(1.0, std::fabs(expected)));
            ++solved;
        }
    }
    // Five files on two thread counts make ten solves; a pass that skipped some of them would show
    // here.
    EXPECT_EQ(solved, 2 * static_cast<int>(quick.size()));
}

}  // namespace
}  // namespace zb::testing
