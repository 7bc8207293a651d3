/*
 * Checks how a solver component reports its run and how choose_run_outcome picks one answer among
 * several components. The first tests drive a scripted component through init_memory, init,
 * app_main and destroy, then compare the captured log, the journal and what the facade's getters
 * return. The later ones plant finished answers through impl(), without a run, and hand the map of
 * components to choose_run_outcome. LP answers also carry a small model, so that a point, a
 * certificate and a bound can weigh in beside the status. A component writes to its journal even
 * while being destroyed, so each test declares the journal before its components.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/algorithm_base.h"
#include "app/run_outcome.h"
#include "app/tests/test_component.h"
#include "core/testing/test_root.h"
#include "formats/cnf_parser.h"
#include "model/lp_model.h"
#include "model/lp_storage.h"
#include "model/wcnf_storage.h"

namespace {

using zb::algorithm_type;
using zb::result_status;
using zb::logs::level_type;
using zb::testing::component_script;
using zb::testing::test_component;

// Compared as a whole string, so a frame line of 79 or 81 tildes fails the test.
const std::string tilde_line(80, '~');

// Keeps the text of the captured entries in the order they were logged, so that one vector
// comparison checks wording, order and count together. Level and module are dropped here and need
// checks of their own.
std::vector<std::string> texts_of(const zb::testing::log_capture& capture) {
    std::vector<std::string> texts;
    for (const auto& entry : capture.entries()) texts.push_back(entry.text);
    return texts;
}

TEST(algorithm_base, a_run_is_framed_by_the_start_lines_and_the_status_line) {
    // The start lines come before the implementation's own init, also when
    // that init fails.
    for (const bool init_ok : {true, false}) {
        // Both passes run the same checks, so a failure message needs this to tell which of them
        // failed.
        SCOPED_TRACE(init_ok ? "init succeeds" : "init fails");
        zb::testing::log_capture capture;
        std::vector<std::string> journal;
        component_script script;
        script.init_ok = init_ok;
        script.status = result_status::optimum;
        test_component component("alpha", script, journal);

        EXPECT_TRUE(component.init_memory());
        // An EXPECT and not an ASSERT: in the second pass init returns false, and the test must
        // still go on to app_main to see the status line.
        EXPECT_EQ(component.init(), init_ok);
        EXPECT_EQ(component.app_main(), 7);

        // This is the entire log, so a surplus line fails as well as a missing one. The
        // component's own init line must stand third, after both start lines, and a failed init
        // must not cost the run its status line.
        const std::vector<std::string> expected = {tilde_line, "   alpha version : 1.2.3", "alpha own init",
                                                   "alpha result cod : 30 (OPTIMUM)"};
        EXPECT_EQ(texts_of(capture), expected);
        // Levels are looked up by the exact text of an entry. The tildes go out at info, the
        // version and the result at notice, so a log cut at notice still tells what ran and how it
        // ended.
        EXPECT_EQ(capture.log().level_of(tilde_line), level_type::info);
        EXPECT_EQ(capture.log().level_of("   alpha version : 1.2.3"), level_type::notice);
        EXPECT_EQ(capture.log().level_of("alpha result cod : 30 (OPTIMUM)"), level_type::notice);
        for (const auto& entry : capture.entries()) EXPECT_EQ(entry.module, zb::logs::module_type::core);
        EXPECT_EQ(component.get_result_status(), result_status::optimum);
    }
}

TEST(algorithm_base, the_status_line_names_every_status_and_flags_unknown_values) {
    // Pairs a status number with the name the log must print. The numbers 11, 42, 104 and 255 have
    // no name and must still be shown: 42 gives "beta result cod : 42 (wrong_status)".
    const std::map<int, std::string> names = {
        {0, "UNKNOWN"},    {10, "FEASIBLE"},   {20, "INFEASIBLE"}, {21, "UNSAT_CORE"},   {22, "UNBOUNDED"},
        {30, "OPTIMUM"},   {101, "ERROR"},     {102, "TIMEOUT"},   {103, "ABORT"},       {11, "wrong_status"},
        {42, "wrong_status"}, {104, "wrong_status"}, {255, "wrong_status"},
    };
    for (const auto& [value, name] : names) {
        // A new capture for each value keeps the search below from matching a line logged for an
        // earlier one.
        zb::testing::log_capture capture;
        std::vector<std::string> journal;
        test_component component("beta", component_script{}, journal);
        // Status and status line are driven directly, because a run starts from unknown and would
        // lose the planted value. The cast lets a number without a name reach the printing code.
        component.impl()->set_status(static_cast<result_status>(value));
        component.impl()->show_finish_info();
        EXPECT_TRUE(capture.contains("beta result cod : " + std::to_string(value) + " (" + name + ")")) << value;
    }
}

// After destroy the facade is still a valid object with nothing behind it: strings come back empty
// or as no_name, pointers null, bool calls false and app_main -1. The component really runs first,
// so these values cannot be those of one that never started.
TEST(algorithm_base, a_released_facade_answers_with_neutral_values) {
    zb::testing::log_capture capture;
    std::vector<std::string> journal;
    component_script script;
    script.status = result_status::sat;
    test_component component("gamma", script, journal);
    ASSERT_TRUE(component.init());
    component.app_main();
    // The status has to be sat here, or the unknown read after destroy would not show that the
    // result went away with the implementation.
    ASSERT_EQ(component.get_result_status(), result_status::sat);

    component.destroy();
    EXPECT_EQ(journal.back(), "gamma destroy");
    // Log and journal are emptied after the release, so the checks at the end see only what later
    // calls write. Without this the start lines and the first destroy entry would fail them.
    capture.log().reset();
    journal.clear();

    EXPECT_EQ(component.get_algorithm_name(), "no_name");
    EXPECT_FALSE(component.init_memory());
    EXPECT_FALSE(component.init());
    EXPECT_EQ(component.app_main(), -1);
    EXPECT_EQ(component.get_result_status(), result_status::unknown);
    EXPECT_EQ(component.get_witness_data(), nullptr);
    EXPECT_EQ(component.get_lp_storage(), nullptr);
    EXPECT_EQ(component.get_lp_model(), nullptr);
    EXPECT_EQ(component.get_full_name(), "");
    EXPECT_EQ(component.get_lib_version(), "");
    EXPECT_EQ(component.get_copyright(), "");
    // These calls return nothing to compare. They must get through without an implementation, and
    // the second destroy must not add another journal entry.
    component.set_cnf_file_name("x.cnf");
    component.set_lp_storage(std::make_shared<zb::lp::lp_storage>());
    component.destroy();

    EXPECT_TRUE(capture.entries().empty()) << "no banner or status line without an implementation";
    EXPECT_TRUE(journal.empty()) << "the released implementation is not reached again";
}

// The inner block ends the component's life without a call to destroy, so the entry must come from
// its destructor. Comparing the complete journal also rules out a second entry for the same
// release.
TEST(algorithm_base, destroying_the_facade_destroys_its_implementation) {
    std::vector<std::string> journal;
    {
        test_component component("delta", component_script{}, journal);
        EXPECT_EQ(component.get_full_name(), "delta full");
        EXPECT_EQ(component.get_copyright(), "(c) test");
    }
    EXPECT_EQ(journal, std::vector<std::string>{"delta destroy"});
}

TEST(algorithm_base, init_memory_replaces_the_reader_with_a_fresh_one) {
    std::vector<std::string> journal;
    test_component component("eps", component_script{}, journal);
    // There is no reader until init_memory makes one, so code that asks earlier gets null.
    EXPECT_EQ(component.impl()->get_cnf_reader(), nullptr);
    ASSERT_TRUE(component.init_memory());
    // This copy keeps the first reader alive across the second init_memory. Were it freed, the new
    // reader might get the same address, and comparing the pointers would prove nothing.
    const std::shared_ptr<zb::sat::cnf_parser> first = component.impl()->get_cnf_reader();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(component.init_memory());
    EXPECT_NE(component.impl()->get_cnf_reader(), nullptr);
    EXPECT_NE(component.impl()->get_cnf_reader(), first);
    // The one owner is the local copy above; a count of 2 would mean that the old reader is still
    // held somewhere.
    EXPECT_EQ(first.use_count(), 1) << "the implementation let go of the previous reader";
}

TEST(algorithm_base, storages_are_shared_with_the_implementation_not_copied) {
    std::vector<std::string> journal;
    test_component component("zeta", component_script{}, journal);
    auto weighted = std::make_shared<zb::sat::wcnf_storage>();
    auto lp = std::make_shared<zb::lp::lp_storage>();
    component.set_cnf_storage(weighted);
    component.set_lp_storage(lp);
    component.set_cnf_file_name("a.cnf");
    component.set_lp_file_name("b.lp");
    // Addresses are compared, not content: a copy of an empty storage would look equal and hide
    // that later changes to the original no longer reach the solver.
    EXPECT_EQ(component.impl()->get_cnf_storage().get(), weighted.get());
    EXPECT_EQ(component.get_lp_storage(), lp);
    EXPECT_EQ(component.impl()->get_cnf_file_name(), "a.cnf");
    EXPECT_EQ(component.impl()->get_lp_file_name(), "b.lp");
}

// Drives the implementation itself, with no facade in between. The flag is false before init and
// false again after destroy, so it marks the time in which the component may be used.
TEST(algorithm_general, running_is_set_by_init_and_cleared_by_destroy) {
    std::vector<std::string> journal;
    zb::testing::test_component_impl impl("eta", component_script{}, journal);
    EXPECT_FALSE(impl.is_running());
    impl.init();
    EXPECT_TRUE(impl.is_running());
    // Plants a stale result. The script sets no status here, so if app_main kept the old one,
    // timeout would be read below instead of unknown.
    impl.set_status(result_status::timeout);
    impl.app_main();
    EXPECT_EQ(impl.get_result_status(), result_status::unknown) << "a run starts from unknown";
    impl.destroy();
    EXPECT_FALSE(impl.is_running());
}

// Statuses by algorithm type; a type that is absent has no component.
struct outcome_case {
    const char* name;
    // Raw numbers, cast to result_status when they are planted. The map sorts by type, so the
    // order in which a case lists its entries has no effect.
    std::map<algorithm_type, int> statuses;
    // A planted 10 is expected as sat in one case and as feasible in another, which holds only
    // because both names stand for the same value.
    result_status status;
    algorithm_type type;
};

// These components get no LP model, so number and type alone decide. Of ksat 21 and scip 20 the 20
// wins; linh and glcs both at 30 tie, and glcs is the lower type. A 0 is skipped, not taken as the
// smallest: with cdst 0, kova 101 and scip 0 the error is the run's answer.
TEST(run_outcome, the_smallest_non_zero_status_wins_and_ties_go_to_the_lower_type) {
    const outcome_case cases[] = {
        {"no components", {}, result_status::unknown, algorithm_type::cdst},
        {"nobody reported", {{algorithm_type::glcs, 0}, {algorithm_type::linh, 0}}, result_status::unknown,
         algorithm_type::cdst},
        {"tie on optimum", {{algorithm_type::linh, 30}, {algorithm_type::glcs, 30}}, result_status::optimum,
         algorithm_type::glcs},
        {"sat beats optimum", {{algorithm_type::cdst, 30}, {algorithm_type::ksat, 10}}, result_status::sat,
         algorithm_type::ksat},
        {"presolved beats optimum", {{algorithm_type::plps, 10}, {algorithm_type::linh, 30}}, result_status::feasible,
         algorithm_type::plps},
        {"error beats nothing", {{algorithm_type::cdst, 0}, {algorithm_type::kova, 101}, {algorithm_type::scip, 0}},
         result_status::error, algorithm_type::kova},
        {"unknown never wins", {{algorithm_type::cdst, 0}, {algorithm_type::ziru, 103}}, result_status::abort,
         algorithm_type::ziru},
        {"unsat before unsat core", {{algorithm_type::ksat, 21}, {algorithm_type::scip, 20}},
         result_status::unsat, algorithm_type::scip},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> journal;
        std::map<algorithm_type, std::shared_ptr<zb::algorithm_base>> algorithms;
        for (const auto& [type, status] : c.statuses) {
            auto component = std::make_shared<test_component>("c", component_script{}, journal);
            component->impl()->set_status(static_cast<result_status>(status));
            algorithms[type] = component;
        }
        // The cost function stays at its empty default, so sat 10 beats optimum 30 by its number.
        // With the costs of a weighted model the same two statuses would go the other way.
        const zb::run_outcome outcome = zb::choose_run_outcome(algorithms);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.type, c.type);
    }
}

// Covers both ways a map entry can have nothing to say: a component whose implementation was
// released, and a null pointer.
TEST(run_outcome, released_and_missing_components_count_as_reporting_nothing) {
    std::vector<std::string> journal;
    std::map<algorithm_type, std::shared_ptr<zb::algorithm_base>> algorithms;
    auto released = std::make_shared<test_component>("released", component_script{}, journal);
    // 10 is smaller than the 30 of the reporting component, so sat would win if the status
    // outlived the release.
    released->impl()->set_status(result_status::sat);
    released->destroy();
    auto reporting = std::make_shared<test_component>("reporting", component_script{}, journal);
    reporting->impl()->set_status(result_status::optimum);
    algorithms[algorithm_type::cdst] = released;
    // A null entry is legal in the map and must be stepped over, not dereferenced.
    algorithms[algorithm_type::glcs] = nullptr;
    algorithms[algorithm_type::linh] = reporting;

    const zb::run_outcome outcome = zb::choose_run_outcome(algorithms);
    EXPECT_EQ(outcome.status, result_status::optimum);
    EXPECT_EQ(outcome.type, algorithm_type::linh);
}

}  // namespace

namespace {

// An LP component's planted answer: its status and, for a point, the
// objective of a one-column model min x (max x when `maximize`).
struct planted_answer {
    // The key in the component map, and what settles two answers that no rule tells apart: the
    // lower type wins.
    algorithm_type type;
    result_status status;
    // Whether planted_model stores a solution. When false the objective is not read, and the cases
    // write 0 there.
    bool point;
    double objective;
    // Stands for the proof that fits the status: a dual bound that held for an OPTIMUM, a ray for
    // an UNBOUNDED, a Farkas ray for an INFEASIBLE.
    bool certified;
    // A point of the relaxation need not be integral, so it cannot show that the model itself has
    // a solution.
    bool relaxation;
    // The bound the solver proved on the objective (none: -inf).
    double bound = -std::numeric_limits<double>::infinity();
};

// Builds the smallest model that can carry a chosen objective. The cost of x is 1, so the point x
// = v has the objective v: to plant -12, x is set to -12.
std::shared_ptr<zb::lp::lp_model> planted_model(const planted_answer& a, bool maximize) {
    auto storage = std::make_shared<zb::lp::lp_storage>();
    storage->add_var("x");
    // Wide enough for every value the cases plant, the largest being 5332200, so neither the
    // column nor the row below, which has the same range, cuts a planted point off.
    storage->set_var_bound_info(0, -1e9, 1e9);
    storage->add_row_info(zb::lp::ineq_type::less_equal, "r");
    storage->set_row_borders(0, -1e9, 1e9);
    storage->add_cell(0, 0, 1.0);
    storage->add_objective_item(0, 1.0);
    // Only the sense changes, the cost of x stays 1: 4 beats 3 when maximising and loses to it
    // when minimising.
    storage->set_maximization(maximize);
    auto model = std::make_shared<zb::lp::lp_model>();
    EXPECT_TRUE(model->init_from_storage(storage, true));
    if (a.point) {
        zb::lp::lp_solution s;
        s.init(1);
        s.set_x(0, a.objective);
        // Has to equal the x set above, as the model's objective at that point is x.
        s.set_objective_value(a.objective);
        s.set_valid(true);
        EXPECT_TRUE(model->set_solution(s, false));
    }
    // Written after set_solution, so the planted status and flags stand whatever that call left in
    // them.
    model->solution_info().result_status = a.status;
    model->solution_info().certified = a.certified;
    model->solution_info().relaxation_answer = a.relaxation;
    model->solution_info().dual_bound = a.bound;
    return model;
}

// Gives each answer a component of its own. Two answers of the same type would leave only the
// later one in the map. The components go on using the journal, so it must outlive the returned
// map.
std::map<algorithm_type, std::shared_ptr<zb::algorithm_base>> planted_components(
    const std::vector<planted_answer>& answers, bool maximize, std::vector<std::string>& journal) {
    std::map<algorithm_type, std::shared_ptr<zb::algorithm_base>> algorithms;
    for (const planted_answer& a : answers) {
        auto component = std::make_shared<test_component>("c", component_script{}, journal);
        // The same status goes into the model's solution info in planted_model; the two must
        // agree, or a case would test a component that contradicts itself.
        component->impl()->set_status(a.status);
        component->impl()->set_lp_model(planted_model(a, maximize));
        algorithms[a.type] = component;
    }
    return algorithms;
}

// The pairs show one rule at a time, the cases of three how rules combine. With kova INFEASIBLE,
// linh UNBOUNDED and scip OPTIMUM 9, kova's 20 would beat linh's 22 by number. But scip's point
// first removes the infeasibility, and then the unbounded claim stands against an optimum without
// a proof, so linh wins.
TEST(run_outcome, lp_answers_are_weighed_by_what_proves_them) {
    using at = algorithm_type;
    using rs = result_status;
    struct weigh_case {
        const char* name;
        // An answer in the rows below reads: type, status, has a point, objective, certified, of
        // the relaxation.
        std::vector<planted_answer> answers;
        bool maximize;
        result_status status;
        algorithm_type type;
        const char* note;  // a part of a disagreement line (null: none)
        // Looked at only when a note is expected. One line is due for each answer that disagrees
        // with the run's, so three solvers that all differ give 2.
        std::size_t note_count = 1;
    };
    // What a certificate changes shows best in neighbouring cases. A point beats an INFEASIBLE
    // without a Farkas ray and loses to one that has it. UNBOUNDED against OPTIMUM -12 wins when
    // neither is certified and when both are, and loses when only the optimum is.
    const weigh_case cases[] = {
        {"a verified point disproves an uncertified infeasibility",
         {{at::kova, rs::infeasible, false, 0, false, false}, {at::linh, rs::optimum, true, 5, false, false}},
         false,
         rs::optimum,
         at::linh,
         "disproves the infeasibility"},
        {"a Farkas ray keeps the infeasibility",
         {{at::kova, rs::infeasible, false, 0, true, false}, {at::linh, rs::optimum, true, 5, false, false}},
         false,
         rs::infeasible,
         at::kova,
         "the run answers <kova>'s"},
        {"a feasible point does not disprove unboundedness",
         {{at::kova, rs::unbounded, false, 0, false, false}, {at::linh, rs::optimum, true, -12, false, false}},
         false,
         rs::unbounded,
         at::kova,
         "<linh> answers OPTIMUM -12"},
        {"a certified ray stands against a certified optimum",
         {{at::kova, rs::unbounded, false, 0, true, false}, {at::linh, rs::optimum, true, -12, true, false}},
         false,
         rs::unbounded,
         at::kova,
         "the run answers <kova>'s"},
        {"a certified optimum stands against an unbounded claim without its ray",
         {{at::kova, rs::unbounded, false, 0, false, false}, {at::linh, rs::optimum, true, -12, true, false}},
         false,
         rs::optimum,
         at::linh,
         "the optimum's dual bound holds"},
        {"of two verified optima the lower when minimising",
         {{at::kova, rs::optimum, true, 20.5, true, false}, {at::linh, rs::optimum, true, 10.5, true, false}},
         false,
         rs::optimum,
         at::linh,
         "<kova> answers OPTIMUM 20.5 with its certificate, <linh> answers OPTIMUM 10.5"},
        {"of two verified optima the higher when maximising",
         {{at::linh, rs::optimum, true, 3, false, false}, {at::scip, rs::optimum, true, 4, false, false}},
         true,
         rs::optimum,
         at::scip,
         "the better objective"},
        {"equal optima agree",
         {{at::kova, rs::optimum, true, 7, true, false}, {at::linh, rs::optimum, true, 7, true, false}},
         false,
         rs::optimum,
         at::kova,
         nullptr},
        {"a certified optimum before a better one without its certificate",
         {{at::linh, rs::optimum, true, 5332200, true, false}, {at::scip, rs::optimum, true, 4540120, false, false}},
         false,
         rs::optimum,
         at::linh,
         "the run answers <linh>'s"},
        {"an integral incumbent beats the relaxation's optimum",
         {{at::kova, rs::optimum, true, 10482.8, true, true}, {at::linh, rs::timeout, true, 11877.7, false, false}},
         false,
         rs::timeout,
         at::linh,
         "the optimum one of the LP relaxation"},
        {"a MIP's optimum beats the relaxation's",
         {{at::kova, rs::optimum, true, 1721000, true, true}, {at::linh, rs::optimum, true, 5332200, false, false}},
         false,
         rs::optimum,
         at::linh,
         "the optimum one of the LP relaxation"},
        // A proved claim of the model beats a smaller status without a proof.
        {"a certified optimum beats a feasible point",
         {{at::kova, rs::feasible, true, 3, false, false}, {at::linh, rs::optimum, true, 1, true, false}},
         false,
         rs::optimum,
         at::linh,
         "<linh> answers OPTIMUM 1 with its certificate, <kova> answers FEASIBLE 3; the run answers <linh>'s: only "
         "its OPTIMUM holds by its certificate"},
        {"a certified ray beats a feasible point",
         {{at::kova, rs::feasible, true, 3, false, false}, {at::linh, rs::unbounded, false, 0, true, false}},
         false,
         rs::unbounded,
         at::linh,
         "only its UNBOUNDED holds by its certificate"},
        {"a Farkas ray beats a feasible point",
         {{at::kova, rs::feasible, true, 3, false, false}, {at::linh, rs::infeasible, false, 0, true, false}},
         false,
         rs::infeasible,
         at::linh,
         "<linh> answers INFEASIBLE with its certificate, <kova> answers FEASIBLE 3"},
        {"a certified ray disproves an uncertified infeasibility",
         {{at::kova, rs::infeasible, false, 0, false, false}, {at::linh, rs::unbounded, false, 0, true, false}},
         false,
         rs::unbounded,
         at::linh,
         "<linh> answers UNBOUNDED with its certificate, <kova> answers INFEASIBLE; the run answers <linh>'s: a "
         "point that passed the check against the model disproves the infeasibility"},
        {"an integral incumbent disproves an uncertified infeasibility",
         {{at::kova, rs::infeasible, false, 0, false, false}, {at::scip, rs::timeout, true, 8, false, false}},
         false,
         rs::timeout,
         at::scip,
         "disproves the infeasibility"},
        {"a certified ray before an unbounded claim without one",
         {{at::kova, rs::unbounded, false, 0, false, false}, {at::linh, rs::unbounded, false, 0, true, false}},
         false,
         rs::unbounded,
         at::linh,
         nullptr},
        {"a Farkas ray before an infeasibility without one",
         {{at::kova, rs::infeasible, false, 0, false, false}, {at::linh, rs::infeasible, false, 0, true, false}},
         false,
         rs::infeasible,
         at::linh,
         nullptr},
        // What proves nothing of the model disproves nothing.
        {"an unbounded claim without its ray does not disprove an infeasibility",
         {{at::kova, rs::infeasible, false, 0, false, false}, {at::linh, rs::unbounded, true, -4, false, false}},
         false,
         rs::infeasible,
         at::kova,
         "the run answers <kova>'s."},
        {"a point that failed its check does not disprove an infeasibility",
         {{at::kova, rs::infeasible, false, 0, false, false}, {at::linh, rs::error, true, 2, false, false}},
         false,
         rs::infeasible,
         at::kova,
         nullptr},
        {"a point of the relaxation does not disprove an infeasibility",
         {{at::kova, rs::infeasible, false, 0, false, false}, {at::linh, rs::optimum, true, 2, true, true}},
         false,
         rs::infeasible,
         at::kova,
         "the run answers <kova>'s."},
        {"a relaxation's certified optimum does not beat a feasible point",
         {{at::kova, rs::optimum, true, 2, true, true}, {at::linh, rs::feasible, true, 6, false, false}},
         false,
         rs::feasible,
         at::linh,
         "the run answers <linh>'s: its point is an answer of the model with its integrality"},
        // The disproved infeasibility drops out before the pick: the
        // unbounded claim then stands against the optimum without a proof.
        {"an infeasibility disproved by a third answer does not decide the order",
         {{at::kova, rs::infeasible, false, 0, false, false},
          {at::linh, rs::unbounded, false, 0, false, false},
          {at::scip, rs::optimum, true, 9, false, false}},
         false,
         rs::unbounded,
         at::linh,
         "<linh> answers UNBOUNDED, <kova> answers INFEASIBLE; the run answers <linh>'s: a point that passed",
         2},
        // Two stopped searches' incumbents: the lower cost, whichever
        // solver holds it and whichever order the rules meet them in.
        {"of two incumbents the lower cost (the later type)",
         {{at::linh, rs::timeout, true, 12813.86, false, false}, {at::scip, rs::timeout, true, 12715.89, false, false}},
         false,
         rs::timeout,
         at::scip,
         "<linh> answers TIMEOUT 12813.86, <scip> answers TIMEOUT 12715.89; the run answers <scip>'s: of two points"},
        {"of two incumbents the lower cost (the earlier type)",
         {{at::linh, rs::timeout, true, 12715.89, false, false}, {at::scip, rs::timeout, true, 12813.86, false, false}},
         false,
         rs::timeout,
         at::linh,
         "the run answers <linh>'s: of two points"},
        {"of two interrupted searches' points the higher when maximising",
         {{at::linh, rs::abort, true, 3, false, false}, {at::scip, rs::abort, true, 4, false, false}},
         true,
         rs::abort,
         at::scip,
         "its objective is the better"},
        {"an optimum before a feasible point no better",
         {{at::plps, rs::feasible, true, 4, false, false}, {at::linh, rs::optimum, true, 2, false, false}},
         false,
         rs::optimum,
         at::linh,
         "<plps> answers FEASIBLE 4, <linh> answers OPTIMUM 2; the run answers <linh>'s: an optimum of the model"},
        {"a better feasible point disproves the optimum",
         {{at::plps, rs::feasible, true, 1, false, false}, {at::linh, rs::optimum, true, 2, false, false}},
         false,
         rs::feasible,
         at::plps,
         "the run answers <plps>'s"},
        {"of two feasible points the lower cost",
         {{at::kova, rs::feasible, true, -1, false, false}, {at::linh, rs::feasible, true, -2, false, false}},
         false,
         rs::feasible,
         at::linh,
         "its objective is the better"},
        {"of two stopped searches the one that holds a point",
         {{at::kova, rs::timeout, false, 0, false, false}, {at::linh, rs::timeout, true, 5, false, false}},
         false,
         rs::timeout,
         at::linh,
         nullptr},
        // Every solver is weighed against the run's answer, one line each.
        {"the relaxation's optimum and two incumbents",
         {{at::kova, rs::optimum, true, 10482.8, true, true},
          {at::linh, rs::timeout, true, 12813.86, false, false},
          {at::scip, rs::timeout, true, 12715.89, false, false}},
         false,
         rs::timeout,
         at::scip,
         "<kova> answers OPTIMUM 10482.8 (of the LP relaxation) with its certificate, <scip> answers TIMEOUT "
         "12715.89; the run answers <scip>'s",
         2},
        {"a point of the model beats the relaxation's optimum whatever its status",
         {{at::kova, rs::optimum, true, -1.5, true, true}, {at::linh, rs::feasible, true, -1, false, false}},
         false,
         rs::feasible,
         at::linh,
         "<kova> answers OPTIMUM -1.5 (of the LP relaxation) with its certificate, <linh> answers FEASIBLE -1"},
        {"an answer of the model before the relaxation's of the same status",
         {{at::kova, rs::unbounded, false, 0, false, true}, {at::linh, rs::unbounded, false, 0, false, false}},
         false,
         rs::unbounded,
         at::linh,
         nullptr},
        {"a relaxation's optimum stands beside a search without a point",
         {{at::kova, rs::optimum, true, 10482.8, true, true}, {at::linh, rs::timeout, false, 0, false, false}},
         false,
         rs::optimum,
         at::kova,
         nullptr},
    };
    // The winner can turn on the objective alone: minimising, OPTIMUM 2 beats FEASIBLE 4, but
    // FEASIBLE 1 beats OPTIMUM 2, since a better point shows that 2 is not the least.
    for (const weigh_case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> journal;
        // The map of components is a temporary and is gone after this statement. The outcome can
        // still be read because it holds plain values and strings of its own.
        const zb::run_outcome outcome = zb::choose_run_outcome(planted_components(c.answers, c.maximize, journal));
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.type, c.type);
        // No note does not mean equal answers. A ray that lifts linh's UNBOUNDED over kova's
        // leaves none, nor does a relaxation's optimum beside a TIMEOUT without a point, where
        // nothing contradicts.
        if (c.note == nullptr) {
            EXPECT_TRUE(outcome.notes.empty());
            continue;
        }
        EXPECT_EQ(outcome.notes.size(), c.note_count);
        // The size check above has already recorded the failure; this keeps front() below from
        // being called on an empty vector.
        if (outcome.notes.empty()) continue;
        // A part of one line is enough, so neither the order of the notes nor the wording around
        // that part is fixed here.
        const bool found = std::any_of(outcome.notes.begin(), outcome.notes.end(), [&c](const std::string& note) {
            return note.find(c.note) != std::string::npos;
        });
        EXPECT_TRUE(found) << outcome.notes.front();
    }
}

// When minimising, a proved bound is a floor under the optimum. Several floors hold at once, so
// the highest says the most; when maximising they are ceilings and the lowest does.
TEST(run_outcome, the_bound_is_the_best_any_solver_proved) {
    using at = algorithm_type;
    using rs = result_status;
    // The same value as the default of planted_answer::bound, written out so that the last case
    // shows what it is about.
    constexpr double none = -std::numeric_limits<double>::infinity();
    struct bound_case {
        const char* name;
        std::vector<planted_answer> answers;
        bool maximize;
        // Empty when nothing was proved, which is not the same as a bound of minus infinity: the
        // last case plants the latter and expects the former.
        std::optional<double> bound;
    };
    // The seventh value of an answer is its bound. Of 10618.46 and 10661.59 the second is kept,
    // and of 8 and 6 when maximising the 6. In the case with 10700 kova has no bound planted; its
    // certified optimum serves as one and beats linh's 9000.
    const bound_case cases[] = {
        {"the higher of two searches' bounds",
         {{at::linh, rs::timeout, true, 12813.86, false, false, 10618.46},
          {at::scip, rs::timeout, true, 12715.89, false, false, 10661.59}},
         false,
         10661.59},
        {"a certified relaxation optimum beside a weaker search bound",
         {{at::kova, rs::optimum, true, 10700, true, true},
          {at::linh, rs::timeout, true, 12813.86, false, false, 9000}},
         false,
         10700},
        {"the lower when maximising",
         {{at::linh, rs::feasible, true, 3, false, false, 8}, {at::scip, rs::feasible, true, 4, false, false, 6}},
         true,
         6},
        // A relaxation's optimum without its certificate, and the bound of a
        // failed or unknown answer, prove nothing.
        {"nothing proved",
         {{at::kova, rs::optimum, true, 10700, false, true},
          {at::linh, rs::error, true, 12813.86, false, false, 12000}},
         false,
         std::nullopt},
        {"a search without a bound", {{at::linh, rs::timeout, true, 5, false, false, none}}, false, std::nullopt},
    };
    for (const bound_case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> journal;
        const zb::run_outcome outcome = zb::choose_run_outcome(planted_components(c.answers, c.maximize, journal));
        // Exact comparison of doubles: the bound must be passed on as it was planted, with no
        // rounding or arithmetic on the way.
        EXPECT_EQ(outcome.bound, c.bound);
    }
}

// The flag speaks of the answer that was chosen, not of whether a relaxation took part in the run.
TEST(run_outcome, the_relaxation_is_told_apart) {
    using at = algorithm_type;
    using rs = result_status;
    std::vector<std::string> journal;
    // The relaxation's optimum is the only answer here, so it wins for want of an answer of the
    // model, and the flag must say so.
    const zb::run_outcome relaxed =
        zb::choose_run_outcome(planted_components({{at::kova, rs::optimum, true, 18.625, true, true}}, true, journal));
    EXPECT_TRUE(relaxed.relaxation);
    // Now the model has an optimum of its own. When maximising, 16 is worse than 18.625 and has no
    // certificate, yet it wins, because 18.625 belongs to the relaxation.
    const zb::run_outcome integral = zb::choose_run_outcome(planted_components(
        {{at::kova, rs::optimum, true, 18.625, true, true}, {at::linh, rs::optimum, true, 16, false, false}}, true,
        journal));
    EXPECT_EQ(integral.type, at::linh);
    EXPECT_FALSE(integral.relaxation);
}

// The SAT-side solvers of a weighted model: an OPTIMUM before a FEASIBLE
// answer, else the FEASIBLE answer of the lowest cost; a plain CNF (no
// cost) keeps the smallest status.
TEST(run_outcome, a_weighted_model_s_answers_are_weighed_by_their_cost) {
    using at = algorithm_type;
    using rs = result_status;
    struct sat_case {
        const char* name;
        // Types without an entry have no component, and the map's order by type is the order in
        // which they are met.
        std::map<at, rs> statuses;
        std::map<at, double> costs;  // empty: the model has no soft clauses
        rs status;
        at type;
    };
    // In the second case the costs are 9, 7 and 8 at equal status, so glcs wins with 7, neither
    // first nor last in the map. The first and third plant the same statuses, and only the costs
    // turn the winner from cdst to ziru.
    const sat_case cases[] = {
        {"an optimum before a feasible answer",
         {{at::cdst, rs::feasible}, {at::ziru, rs::optimum}},
         {{at::cdst, 9}, {at::ziru, 4}},
         rs::optimum,
         at::ziru},
        {"the feasible answer of the lowest cost",
         {{at::cdst, rs::feasible}, {at::glcs, rs::feasible}, {at::ziru, rs::feasible}},
         {{at::cdst, 9}, {at::glcs, 7}, {at::ziru, 8}},
         rs::feasible,
         at::glcs},
        {"a plain CNF keeps the smallest status",
         {{at::cdst, rs::feasible}, {at::ziru, rs::optimum}},
         {},
         rs::feasible,
         at::cdst},
    };
    for (const sat_case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> journal;
        std::map<at, std::shared_ptr<zb::algorithm_base>> algorithms;
        for (const auto& [type, status] : c.statuses) {
            auto component = std::make_shared<test_component>("c", component_script{}, journal);
            component->impl()->set_status(status);
            algorithms[type] = component;
        }
        // Gives no value, rather than 0, for a type without a cost: 0 would be the best cost there
        // is and not an unknown one. It refers to the current case, so it must not be kept past
        // this pass of the loop.
        const auto cost = [&c](at type) -> std::optional<double> {
            auto it = c.costs.find(type);
            if (it == c.costs.end()) return std::nullopt;
            return it->second;
        };
        // The function is passed for the plain CNF too. There it has no value for either type, and
        // that alone must bring the choice back to the smallest status, as if no function had been
        // given.
        const zb::run_outcome outcome = zb::choose_run_outcome(algorithms, cost);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.type, c.type);
    }
}

}  // namespace
