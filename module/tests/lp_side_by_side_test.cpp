// The manager's LP components side by side, with scripted components: the
// first certified answer stops the others and is the run's answer (the
// stop is no interrupt), answers that end on their own are weighed by the
// winner rule, and Ctrl-C stops every component of the run.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/events/timer.h"
#include "core/services/i_dispatcher.h"
#include "model/lp_model.h"
#include "module/base_factory.h"
#include "module/command_line.h"
#include "module/tests/manager_fixture.h"

namespace {

using zb::algorithm_type;
using zb::result_status;
using side_by_side = zb::testing::manager_fixture;

// The two-column LP's model holding the point x = (1, 0), objective 1, with
// the verdict's marks: certified, and an answer of the LP relaxation.
std::shared_ptr<zb::lp::lp_model> answered_model(bool certified, bool relaxation) {
    auto model = zb::testing::make_two_column_lp_model(zb::testing::make_two_column_lp());
    model->solution_info().certified = certified;
    model->solution_info().relaxation_answer = relaxation;
    return model;
}

// Waits (at most 60 s) until the scripted search is under way.
bool wait_until_working(const zb::testing::script& plan) {
    for (int step = 0; step < 6000 && !plan.working.load(); ++step)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return plan.working.load();
}

// KOVA searches until the stop timer runs out (it would take its whole
// limit); LINH, beside it, answers at once with a certified answer. The
// certificate stops KOVA, the run is not interrupted, and whatever KOVA
// answers where the stop found it does not beat the certified answer.
TEST_F(side_by_side, a_certified_answer_stops_the_other_lp_solvers_and_is_the_runs_answer) {
    struct stopped_case {
        const char* name;
        result_status certified;
        result_status stopped;  // what KOVA answers once stopped
        bool stopped_point;     // KOVA holds a verified point then
    };
    const stopped_case cases[] = {
        {"timeout without a point", result_status::optimum, result_status::timeout, false},
        {"abort", result_status::optimum, result_status::abort, false},
        {"a feasible point", result_status::optimum, result_status::feasible, true},
        {"nothing", result_status::infeasible, result_status::unknown, false},
        {"an unproven infeasibility", result_status::unbounded, result_status::infeasible, false},
    };
    for (const stopped_case& c : cases) {
        SCOPED_TRACE(c.name);
        make_manager();
        const auto slow = plan(algorithm_type::kova, c.stopped);
        slow->until_stopped = true;
        slow->model = c.stopped_point ? answered_model(false, false) : nullptr;
        plan(algorithm_type::linh, c.certified)->model = answered_model(true, false);
        ASSERT_TRUE(m_manager->init(keys()));
        EXPECT_EQ(m_manager->run(), static_cast<int>(c.certified));
        EXPECT_EQ(m_manager->get_last_outcome().type, algorithm_type::linh);
        EXPECT_EQ(m_manager->component(algorithm_type::kova)->impl()->runs, 1) << "KOVA ran beside LINH";
        EXPECT_FALSE(slow->working.load());
        EXPECT_TRUE(m_manager->was_ended_by_certificate());
        EXPECT_FALSE(m_manager->was_interrupted()) << "a certificate's stop is no interrupt";
        EXPECT_FALSE(zb::base_factory::is_interrupt_requested());
        EXPECT_EQ(m_manager->get_last_contenders(),
                  (std::vector<algorithm_type>{algorithm_type::kova, algorithm_type::linh}));
        EXPECT_TRUE(m_log.contains("<linh> answers " + std::string(zb::get_lp_result_status_name(c.certified)) +
                                   " with its certificate: the other solvers are stopped."));
        // Its point stays readable all the same.
        if (c.stopped_point) {
            EXPECT_NE(m_manager->get_lp_solution(algorithm_type::kova), nullptr);
        }
        m_manager->stop();
    }
}

// A "global_timer" the run found (not its own) comes back as it was: the
// certificate's stop must not leave the next run stopped before it starts.
TEST_F(side_by_side, a_stop_timer_the_run_did_not_make_is_given_back_unexpired) {
    const auto slow = plan(algorithm_type::kova, result_status::timeout);
    slow->until_stopped = true;
    plan(algorithm_type::linh, result_status::optimum)->model = answered_model(true, false);
    ASSERT_TRUE(m_manager->init(keys()));
    zb::events::i_dispatcher* dispatcher = m_manager->get_root()->dispatcher();
    ASSERT_NE(dispatcher, nullptr);
    const std::shared_ptr<zb::events::timer> found = dispatcher->create_timer("global_timer");
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        EXPECT_EQ(m_manager->run(), static_cast<int>(result_status::optimum));
        EXPECT_TRUE(m_manager->was_ended_by_certificate());
        EXPECT_FALSE(found->is_expired());
        EXPECT_EQ(dispatcher->find_timer("global_timer"), found);
    }
    dispatcher->delete_timer("global_timer");
}

// Answers that the certificate's stop did not cut short are weighed by the
// winner rule, not by the order they came in: two certified optima tie to
// the lower type, and a relaxation's certified optimum stops nobody.
TEST_F(side_by_side, lp_solvers_that_end_on_their_own_compete_by_the_winner_rule) {
    plan(algorithm_type::kova, result_status::optimum)->model = answered_model(true, false);
    plan(algorithm_type::linh, result_status::optimum)->model = answered_model(true, false);
    ASSERT_TRUE(m_manager->init(keys()));
    EXPECT_EQ(m_manager->run(), static_cast<int>(result_status::optimum));
    EXPECT_EQ(m_manager->get_last_outcome().type, algorithm_type::kova);
    m_manager->stop();

    make_manager();
    plan(algorithm_type::kova, result_status::optimum)->model = answered_model(true, true);
    const auto searching = plan(algorithm_type::linh, result_status::timeout);
    searching->model = answered_model(false, false);
    searching->until_stopped = true;
    ASSERT_TRUE(m_manager->init(keys()));
    std::atomic<int> status{-1};
    std::thread runner([&] { status = m_manager->run(); });
    ASSERT_TRUE(wait_until_working(*searching)) << "the relaxation's optimum did not stop the MIP search";
    zb::base_factory::request_interrupt();
    runner.join();
    // Ctrl-C stops the search; its integral incumbent beats the relaxation.
    EXPECT_EQ(status.load(), static_cast<int>(result_status::timeout));
    EXPECT_EQ(m_manager->get_last_outcome().type, algorithm_type::linh);
    EXPECT_TRUE(m_manager->was_interrupted());
    EXPECT_FALSE(m_manager->was_ended_by_certificate());
    EXPECT_FALSE(zb::base_factory::is_interrupt_requested()) << "the run answered the request";
    EXPECT_TRUE(m_log.contains("Interrupted: the solvers are asked to stop."));
}

// Ctrl-C while two LP components search side by side stops both; the run is
// interrupted, and the next run is not.
TEST_F(side_by_side, an_interrupt_stops_every_lp_solver_of_the_run) {
    const auto kova = plan(algorithm_type::kova, result_status::timeout);
    const auto linh = plan(algorithm_type::linh, result_status::timeout);
    kova->until_stopped = true;
    linh->until_stopped = true;
    linh->model = answered_model(false, false);
    ASSERT_TRUE(m_manager->init(keys()));
    std::atomic<int> status{-1};
    std::thread runner([&] { status = m_manager->run(); });
    ASSERT_TRUE(wait_until_working(*kova));
    ASSERT_TRUE(wait_until_working(*linh)) << "both search at once";
    zb::base_factory::request_interrupt();
    runner.join();
    EXPECT_FALSE(kova->working.load());
    EXPECT_FALSE(linh->working.load());
    EXPECT_EQ(status.load(), static_cast<int>(result_status::timeout));
    EXPECT_TRUE(m_manager->was_interrupted());
    EXPECT_FALSE(m_manager->was_ended_by_certificate());
    EXPECT_EQ(m_manager->get_last_contenders(),
              (std::vector<algorithm_type>{algorithm_type::kova, algorithm_type::linh}));

    kova->until_stopped = false;
    linh->until_stopped = false;
    EXPECT_EQ(m_manager->run(), static_cast<int>(result_status::timeout));
    EXPECT_FALSE(m_manager->was_interrupted());
}

// Ctrl-C stops two LP searches before either has a point: the command
// prints the outcome and names no solver, for no solver has an answer to
// show; with a point, the solver that holds it is named.
TEST_F(side_by_side, an_interrupted_run_names_only_a_solver_with_an_answer) {
    const std::string file = path("model.lp");
    std::ofstream(file) << "Minimize\n obj: x\nSubject To\n c: x >= 1\nEnd\n";
    for (const bool with_point : {false, true}) {
        SCOPED_TRACE(with_point ? "LINH holds a point" : "no point");
        make_manager();
        const auto kova = plan(algorithm_type::kova, result_status::timeout);
        const auto linh = plan(algorithm_type::linh, result_status::timeout);
        kova->until_stopped = true;
        linh->until_stopped = true;
        if (with_point) linh->model = answered_model(false, false);
        zb::cli::command_report report;
        std::thread runner([&] {
            report = zb::cli::run_command(*m_manager, {"velmar", "-lp=" + file, "-c=(no)", "-log_console_enable=false",
                                                       "-log_file_folder=" + path("logs")});
        });
        ASSERT_TRUE(wait_until_working(*kova));
        ASSERT_TRUE(wait_until_working(*linh));
        zb::base_factory::request_interrupt();
        runner.join();
        EXPECT_EQ(report.exit_code, zb::cli::c_exit_interrupted);
        ASSERT_FALSE(report.lines.empty());
        EXPECT_EQ(report.lines.front(), "outcome: TIMEOUT (102)");
        if (with_point) {
            ASSERT_GE(report.lines.size(), 3u);
            EXPECT_EQ(report.lines[1], "solver: linh");
            EXPECT_EQ(report.lines[2], "objective: 1");
        } else {
            EXPECT_EQ(report.lines.size(), 1u) << report.lines.back();
        }
    }
}

// A component that throws ends the run with its exception, and the run
// cleans up all the same: the control thread joined, the manager not
// running, the stop timer it made deleted (one it found given back
// unexpired, though the failure stopped the others). The next run then
// works as any.
TEST_F(side_by_side, a_component_that_throws_leaves_the_next_run_working) {
    struct throw_case {
        const char* name;
        algorithm_type thrower;
        bool beside;       // a certified LINH answer runs beside it
        bool found_timer;  // a "global_timer" is there before the run
    };
    const throw_case cases[] = {
        {"an LP component beside another", algorithm_type::kova, true, false},
        {"an LP component beside another, with a timer found", algorithm_type::kova, true, true},
        {"the one LP component", algorithm_type::linh, false, false},
        {"a SAT-side component before the LP one", algorithm_type::glcs, true, true},
    };
    for (const throw_case& c : cases) {
        SCOPED_TRACE(c.name);
        make_manager();
        // The SAT-side component reports nothing when it does not throw.
        const result_status own = c.thrower == algorithm_type::glcs ? result_status::unknown : result_status::optimum;
        const auto failing = plan(c.thrower, own);
        if (c.beside) plan(algorithm_type::linh, result_status::optimum)->model = answered_model(true, false);
        ASSERT_TRUE(m_manager->init(keys()));
        zb::events::i_dispatcher* dispatcher = m_manager->get_root()->dispatcher();
        ASSERT_NE(dispatcher, nullptr);
        const std::shared_ptr<zb::events::timer> found =
            c.found_timer ? dispatcher->create_timer("global_timer") : nullptr;
        // A run before it, whose answer the failed run must not report as its own.
        ASSERT_EQ(m_manager->run(), static_cast<int>(result_status::optimum));

        failing->throws = true;
        EXPECT_THROW(m_manager->run(), std::runtime_error);
        EXPECT_FALSE(m_manager->is_running());
        EXPECT_EQ(
            m_manager->get_root()->thread_manager()->get_thread_by_name(m_manager->get_control_thread_name(), true),
            nullptr)
            << "the control thread was joined";
        EXPECT_EQ(dispatcher->find_timer("global_timer"), found);
        if (found) {
            EXPECT_FALSE(found->is_expired());
        }
        EXPECT_EQ(m_manager->get_last_outcome().status, result_status::unknown) << "the failed run answers nothing";

        failing->throws = false;
        EXPECT_EQ(m_manager->run(), static_cast<int>(result_status::optimum));
        EXPECT_FALSE(m_manager->was_interrupted());
        EXPECT_EQ(m_manager->get_last_outcome().status, result_status::optimum);
        EXPECT_EQ(dispatcher->find_timer("global_timer"), found);
        if (found) dispatcher->delete_timer("global_timer");
        m_manager->stop();
    }
}

}  // namespace
