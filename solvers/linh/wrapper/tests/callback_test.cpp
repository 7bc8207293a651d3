// The node-interrupt callback: which kinds query, the stall counters and
// their gap rule, the deadline, the tag and the messages of a fired limit,
// the best values, the invalid pack; and the callback stopping a real solve.

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/base/time.h"
#include "core/testing/service_env.h"
#include "model/lp_storage.h"
#include "solvers/linh/wrapper/linh_param.h"
#include "solvers/linh/wrapper/linh_wrapper.h"
#include "solvers/testing/lp_builder.h"

namespace {

using linhg::callback_pack;
using linhg::linh_param;
using zb::lp::c_infinity;

// The all-ones value, which the log tag prints as node[id=-1]. The best-value cases use it for a
// pack that belongs to no node, where nothing may be tracked.
constexpr std::uint64_t c_no_node = ~std::uint64_t{0};

// Starts the services with LINH's parameter rows and collects what is logged. Looped tests that
// check messages build a new one for each case: the iteration-limit cases expect no message right
// after a case that logged it, so a shared one would let an earlier message answer for a later
// case.
struct callback_env : zb::testing::service_env {
    callback_env() : zb::testing::service_env(linh_param::rows()) {}
};

// A pack whose callables record what they were told; the query answers
// `answer` unless it is forced.
struct recording_pack {
    callback_pack pack;
    std::vector<bool> queries;
    std::vector<double> objectives;
    std::vector<double> improving;
    bool answer = false;

    // The callables capture `this`, so a recording_pack must stay where it was built: a copy would
    // go on recording into the first object. The tests keep it as a local and hand out the address
    // of its pack.
    recording_pack() {
        pack.interrupt_query = [this](bool forced) {
            queries.push_back(forced);
            // A forced query is answered true whatever `answer` says, so a fired limit interrupts
            // even in tests that leave `answer` false.
            return forced || answer;
        };
        pack.objective_notify = [this](double value) { objectives.push_back(value); };
        pack.improving_solution_notify = [this](double value) { improving.push_back(value); };
    }
    // One callback of `kind` with the given MIP figures; the interrupt flag.
    bool call(int kind, std::int64_t lp_iterations = 0, double gap = -1.0, double objective = -c_infinity,
              double bound = 0.0) {
        linh::HgCallbackOutput output;
        output.mip_total_lp_iterations = lp_iterations;
        output.mip_gap = gap;
        // One value feeds both the objective and the primal bound, so a test going through this
        // helper cannot tell which of them the callback reads. The test of the primal bound fills
        // the output by hand for that reason.
        output.objective_function_value = objective;
        output.mip_primal_bound = objective;
        output.mip_dual_bound = bound;
        // A new input for each call starts with a clear flag, so an interrupt reported here was
        // raised by this call and not left over from an earlier one.
        linh::HgCallbackInput input;
        linhg::node_interrupt_callback(kind, "message", &output, &input, &pack);
        return input.user_interrupt;
    }
};

// Runs each kind with both answers. With `answer` true a kind that does not poll must still go on,
// which separates "did not ask" from "asked and was told no".
TEST(node_interrupt_callback, the_polling_kinds_ask_the_query_and_take_its_answer) {
    callback_env env;
    const struct {
        int kind;
        bool queried;
    } cases[] = {{linh::kCallbackLogging, false},
                 {linh::kCallbackSimplexInterrupt, true},
                 {linh::kCallbackIpmInterrupt, true},
                 {linh::kCallbackMipFeasibleSolution, false},
                 {linh::kCallbackMipImprovingSolution, false},
                 {linh::kCallbackMipLogging, true},
                 {linh::kCallbackMipInterrupt, true},
                 {linh::kCallbackMipCutPool, false},
                 {linh::kCallbackMipUserSolution, false},
                 {linh::kCallbackPresolveInterrupt, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        for (const bool answer : {false, true}) {
            recording_pack r;
            r.answer = answer;
            EXPECT_EQ(r.call(c.kind), c.queried && answer);
            // A polling kind asks exactly once and unforced, since no limit has fired; the forced
            // query is kept for a fired limit.
            EXPECT_EQ(r.queries, c.queried ? std::vector<bool>{false} : std::vector<bool>{});
        }
    }
}

TEST(node_interrupt_callback, a_switched_off_pack_neither_queries_nor_interrupts_past_its_deadline) {
    callback_env env;
    recording_pack r;
    r.pack.use_interrupt_cb = false;
    // Lies before the present time, so a pack with its interrupts switched on would force the
    // query here. The query would also answer true, which leaves the switch as the one thing
    // holding the interrupt back.
    r.pack.time_deadline = 0.0;
    r.answer = true;
    EXPECT_FALSE(r.call(linh::kCallbackSimplexInterrupt));
    EXPECT_FALSE(r.call(linh::kCallbackMipInterrupt, 100, 0.1));
    EXPECT_TRUE(r.queries.empty());
}

// Takes out one callable at a time. The kind used is the logging one, which never polls in the
// table above, so the interrupt can only come from the check of the pack itself, made for that
// kind too.
TEST(node_interrupt_callback, a_pack_without_all_three_callables_stops_the_solve) {
    for (const int missing : {0, 1, 2}) {
        SCOPED_TRACE(missing);
        callback_env env;
        recording_pack r;
        if (missing == 0) r.pack.interrupt_query = nullptr;
        if (missing == 1) r.pack.objective_notify = nullptr;
        if (missing == 2) r.pack.improving_solution_notify = nullptr;
        // Set to values that differ from the tag of an untouched pack (worker_0, node -1), so the
        // message proves that the ids come from this pack.
        r.pack.worker_id = 3;
        r.pack.node_id = 7;
        EXPECT_TRUE(r.call(linh::kCallbackLogging));
        EXPECT_TRUE(
            env.logged_part("Init callback node error for worker_3^node[id=7]: callback pack is invalid! "
                            "Message: <message>"));
    }
}

// A passed deadline does not replace the ordinary query. The callback asks unforced first, gets
// false, and then asks again with the forced flag because the time is up, hence the recorded order
// false, true.
TEST(node_interrupt_callback, the_deadline_forces_the_query_and_names_the_node) {
    callback_env env;
    recording_pack r;
    r.pack.worker_id = 2;
    r.pack.node_id = c_no_node;
    r.pack.time_deadline = zb::get_system_time_sec() - 1.0;
    // Counter and gap start away from zero so that the checks at the end can see the fired limit
    // clear them; a pack used again then begins a new count.
    r.pack.local_iterations = 5;
    r.pack.last_gap = 0.5;
    EXPECT_TRUE(r.call(linh::kCallbackSimplexInterrupt));
    EXPECT_EQ(r.queries, (std::vector<bool>{false, true}));
    EXPECT_TRUE(env.logged_part("Interrupt by callback for worker_2^node[id=-1]: <time limit>   : "));
    EXPECT_TRUE(env.logged_part(" (sec)"));
    EXPECT_EQ(r.pack.local_iterations, 0u);
    EXPECT_EQ(r.pack.last_gap, 0.0);
}

// The LP-iteration stall count over a sequence of MIP checks (kind 6):
// each step is (total LP iterations, gap), with the counter after it and
// whether the limit fired.
TEST(node_interrupt_callback, lp_iterations_count_while_the_gap_stands_still) {
    struct step {
        std::int64_t iterations;
        double gap;
        std::uint64_t counter;
        bool fired;
    };
    // With threshold 0 the gap plays no part: 40, 40, 90 repeat the totals, and 150 exceeds the
    // limit. In the case of the moving gap the 40 iterations of the step to 0.3 are dropped, and
    // the next step counts only 200 - 120 = 80. A gap of 0.8 above the threshold, or of 0.0,
    // freezes the counter at 40 instead of clearing it. A negative total adds nothing.
    const struct {
        const char* name;
        double threshold;
        std::vector<step> steps;
    } cases[] = {
        {"threshold 0 counts every new iteration",
         0.0,
         {{40, 0.9, 40, false}, {40, 0.9, 40, false}, {90, 0.9, 90, false}, {150, 0.9, 0, true}}},
        {"a gap above the threshold keeps the counter",
         0.5,
         {{40, 0.2, 0, false}, {80, 0.2, 40, false}, {120, 0.8, 40, false}, {130, 0.0, 40, false}}},
        {"a gap that moves restarts the counter",
         0.5,
         {{40, 0.2, 0, false}, {80, 0.2, 40, false}, {120, 0.3, 0, false}, {200, 0.3, 80, false}}},
        {"a stalled gap fires the limit", 0.5, {{40, 0.2, 0, false}, {100, 0.2, 60, false}, {160, 0.2000001, 0, true}}},
        {"no iterations, no count", 0.0, {{0, 0.1, 0, false}, {-5, 0.1, 0, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        callback_env env;
        // One pack lives through the steps of a case, since the counter and the last gap are
        // carried from call to call; a new pack per step would never reach the limit.
        recording_pack r;
        r.pack.iteration_limit = 100;
        r.pack.gap_threshold = c.threshold;
        for (const step& s : c.steps) {
            SCOPED_TRACE(s.iterations);
            EXPECT_EQ(r.call(linh::kCallbackMipInterrupt, s.iterations, s.gap), s.fired);
            EXPECT_EQ(r.pack.local_iterations, s.counter);
        }
        // Only the last step of a case may fire, so its flag also tells whether the message has to
        // be in the log. The tag is that of a pack whose ids were never set.
        EXPECT_EQ(env.logged_part("Interrupt by callback for worker_0^node[id=-1]:   <iteration limit> : 100 < "),
                  c.steps.back().fired);
    }
}

// The limit is the number of progress lines allowed, not the one that stops the solve: with 2, the
// first two pass and the third fires as 2 < 3. The limit check made before them must leave the
// count at 0, or the solve would stop one line early.
TEST(node_interrupt_callback, mip_log_events_count_on_the_progress_line_only) {
    callback_env env;
    recording_pack r;
    r.pack.mip_log_iter_limit = 2;
    EXPECT_FALSE(r.call(linh::kCallbackMipInterrupt));
    EXPECT_EQ(r.pack.log_call_count, 0u);
    EXPECT_FALSE(r.call(linh::kCallbackMipLogging));
    EXPECT_FALSE(r.call(linh::kCallbackMipLogging));
    EXPECT_TRUE(r.call(linh::kCallbackMipLogging));
    EXPECT_TRUE(env.logged_part(":    <log iteration limit>: 2 < 3"));
    // Firing clears the count, as it does for the iteration counter.
    EXPECT_EQ(r.pack.log_call_count, 0u);
}

// Best values follow the sense of a minimisation: a lower objective and a higher bound are better.
// After 12 and 3, the pair 15 and 2 improves neither, and infinite figures are ignored, so the
// objective is told once.
TEST(node_interrupt_callback, best_values_are_kept_for_a_node_on_the_mip_checks) {
    const struct {
        const char* name;
        std::uint64_t node;
        int kind;
        bool tracked;
    } cases[] = {
        {"progress line of a node", 4, linh::kCallbackMipLogging, true},
        {"limit check of a node", 4, linh::kCallbackMipInterrupt, true},
        {"no node", c_no_node, linh::kCallbackMipInterrupt, false},
        {"simplex poll", 4, linh::kCallbackSimplexInterrupt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        callback_env env;
        recording_pack r;
        r.pack.node_id = c.node;
        r.call(c.kind, 0, -1.0, 12.0, 3.0);
        r.call(c.kind, 0, -1.0, 15.0, 2.0);     // worse on both
        r.call(c.kind, 0, -1.0, c_infinity, c_infinity);  // not finite
        EXPECT_EQ(r.objectives, c.tracked ? std::vector<double>{12.0} : std::vector<double>{});
        // Where nothing is tracked the pack keeps its starting values, +inf for the objective and
        // -inf for the bound, which a first finite figure can improve on.
        EXPECT_EQ(r.pack.best_objective, c.tracked ? 12.0 : c_infinity);
        EXPECT_EQ(r.pack.best_bound, c.tracked ? 3.0 : -c_infinity);
    }
}

// Before the MIP holds a solution its objective value may be a starting
// point's; the best objective is the primal bound, +inf until then.
TEST(node_interrupt_callback, the_best_objective_is_the_primal_bound) {
    callback_env env;
    recording_pack r;
    r.pack.node_id = 4;
    linh::HgCallbackOutput output;
    // A finite objective beside an infinite primal bound is the state before any solution is held.
    // Reading the wrong field would report 0 as the best objective, and the later 9 would then
    // never count as better.
    output.objective_function_value = 0.0;
    output.mip_primal_bound = c_infinity;
    linh::HgCallbackInput input;
    linhg::node_interrupt_callback(linh::kCallbackMipInterrupt, "message", &output, &input, &r.pack);
    EXPECT_TRUE(r.objectives.empty());
    EXPECT_EQ(r.pack.best_objective, c_infinity);
    // Only the bound changes; the objective stays at 0, so the 9 that is reported can have come
    // from nowhere else.
    output.mip_primal_bound = 9.0;
    linhg::node_interrupt_callback(linh::kCallbackMipInterrupt, "message", &output, &input, &r.pack);
    EXPECT_EQ(r.objectives, std::vector<double>{9.0});
}

// The value is handed on without a poll: this kind tells the pack something and leaves the
// decision to stop to the polling kinds.
TEST(node_interrupt_callback, an_improving_solution_is_passed_on) {
    callback_env env;
    recording_pack r;
    r.call(linh::kCallbackMipImprovingSolution, 0, -1.0, 8.5);
    EXPECT_EQ(r.improving, std::vector<double>{8.5});
    EXPECT_TRUE(r.queries.empty());
}

// Both callables are optional, unlike the three whose absence makes a pack invalid: without them
// the value of an improving solution is still told, no offer is made, and the solve is not
// interrupted.
TEST(node_interrupt_callback, improving_points_and_offers_go_through_the_optional_callables) {
    callback_env env;
    for (const bool installed : {false, true}) {
        SCOPED_TRACE(installed ? "installed" : "absent");
        recording_pack r;
        std::vector<std::vector<double>> points;
        std::vector<double> bounds;
        bool answer = false;
        if (installed) {
            r.pack.improving_point_notify = [&](double, const std::vector<double>& x) { points.push_back(x); };
            // Captures `answer` by reference, so the loop below can change the reply between two
            // calls of the same pack.
            r.pack.solution_offer_query = [&](double primal_bound, std::vector<double>& values) {
                bounds.push_back(primal_bound);
                // Writes the values even when it is about to answer false, so the flag, not the
                // content of the vector, has to decide whether there is an offer.
                values.assign(values.size(), 1.0);
                return answer;
            };
        }
        linh::HgCallbackOutput output;
        output.objective_function_value = 8.5;
        output.mip_primal_bound = 8.5;
        output.mip_solution = {1.0, 0.0, 2.0};
        linh::HgCallbackInput input;
        // One entry per column, as in the three-entry solution above; the query fills the length
        // it is given.
        input.user_solution.assign(3, c_infinity);
        linhg::node_interrupt_callback(linh::kCallbackMipImprovingSolution, "message", &output, &input, &r.pack);
        EXPECT_EQ(r.improving, std::vector<double>{8.5});
        const std::vector<std::vector<double>> told = {{1.0, 0.0, 2.0}};
        EXPECT_EQ(points, installed ? told : std::vector<std::vector<double>>{});
        // An offer counts only when the query answers true.
        for (const bool offered : {false, true}) {
            answer = offered;
            // Cleared by hand because the input is used again; a flag left from an earlier call
            // would look like a new offer.
            input.user_has_solution = false;
            linhg::node_interrupt_callback(linh::kCallbackMipUserSolution, "message", &output, &input, &r.pack);
            EXPECT_EQ(input.user_has_solution, installed && offered);
            EXPECT_FALSE(input.user_interrupt);
        }
        EXPECT_EQ(bounds, installed ? (std::vector<double>{8.5, 8.5}) : std::vector<double>{});
        EXPECT_TRUE(r.queries.empty());
    }
}

// The result speaks of the bound alone. Going from 10 to 9 at an unchanged bound of 1 stores and
// reports the better objective but answers false, while 11 with bound 2 answers true although its
// objective is worse and is not reported.
TEST(callback_pack, update_solution_answers_whether_the_bound_improved) {
    recording_pack r;
    EXPECT_TRUE(r.pack.update_solution(10.0, 1.0));
    EXPECT_FALSE(r.pack.update_solution(9.0, 1.0));
    EXPECT_FALSE(r.pack.update_solution(c_infinity, -c_infinity));
    EXPECT_TRUE(r.pack.update_solution(11.0, 2.0));
    EXPECT_EQ(r.objectives, (std::vector<double>{10.0, 9.0}));
    EXPECT_EQ(r.pack.best_bound, 2.0);
}

// max 5 x + 4 y s.t. 6 x + 4 y <= 24, x + 2 y <= 6, integers.
std::shared_ptr<zb::lp::lp_model> small_mip() {
    auto st = std::make_shared<zb::lp::lp_storage>();
    st->set_model_name("mip");
    st->add_var("x");
    st->add_var("y");
    for (std::uint64_t j = 0; j < 2; ++j) {
        st->set_var_bound_info(j, 0.0, c_infinity);
        st->col_info(j).set_var_type(zb::lp::var_type::integer);
    }
    st->set_maximization(true);
    st->update_objective_size(2);
    st->add_objective_item(0, 5.0);
    st->add_objective_item(1, 4.0);
    st->add_row_info(zb::lp::ineq_type::less_equal, "c1");
    st->set_row_borders(0, -c_infinity, 24.0);
    st->add_row_info(zb::lp::ineq_type::less_equal, "c2");
    st->set_row_borders(1, -c_infinity, 6.0);
    st->add_cell(0, 0, 6.0);
    st->add_cell(0, 1, 4.0);
    st->add_cell(1, 0, 1.0);
    st->add_cell(1, 1, 2.0);
    st->validate_data();
    auto model = std::make_shared<zb::lp::lp_model>();
    // EXPECT rather than ASSERT, since a fatal assertion returns without a value and cannot stand
    // in a function that returns one.
    EXPECT_TRUE(model->init_from_storage(st, true));
    return model;
}

// Solves the same model with an infinite deadline and with one already passed, so the different
// outcomes come from the deadline and not from the model. A new wrapper and pack in each pass keep
// the state of one solve out of the other.
TEST(linh_wrapper, an_installed_callback_stops_a_solve_at_its_deadline) {
    callback_env env;
    const auto model = small_mip();
    for (const bool expired : {false, true}) {
        SCOPED_TRACE(expired ? "expired" : "open");
        linhg::linh_wrapper wrapper;
        ASSERT_TRUE(wrapper.init(true));
        recording_pack r;
        r.pack.time_deadline = expired ? zb::get_system_time_sec() - 1.0 : c_infinity;
        // The wrapper is given the address of the pack, which therefore has to live until the
        // solve returns.
        wrapper.init_callback_node(&r.pack);
        const bool solved = wrapper.do_solve_ex(*model);
        if (expired) {
            EXPECT_EQ(wrapper.get_model_status(), static_cast<int>(linh::HgModelStatus::kInterrupt));
            // Shows that the interrupt went through the installed pack, as the model status alone
            // would not.
            EXPECT_FALSE(r.queries.empty());
        } else {
            ASSERT_TRUE(solved);
            EXPECT_EQ(wrapper.get_rez_status(), zb::result_status::optimum);
            EXPECT_DOUBLE_EQ(wrapper.get_main_lp_model().get_solution().get_objective_value(), 20.0);
        }
    }
    linhg::linh_wrapper wrapper;
    // A null pack is reported in the log instead of being installed.
    wrapper.init_callback_node(nullptr);
    EXPECT_TRUE(env.logged_part("Interrupt callback pack is invalid!"));
}

// min -sum v_j x_j over 14 binaries under two weight rows: too much for
// LINH's presolve alone, a moment for its search.
std::shared_ptr<zb::lp::lp_model> two_row_knapsack() {
    std::vector<zb::testing::lp_column> cols;
    static const char* names[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n"};
    zb::testing::lp_row weight{{}, -c_infinity, 40};
    zb::testing::lp_row volume{{}, -c_infinity, 37};
    for (int j = 0; j < 14; ++j) {
        cols.push_back({names[j], 0, 1, true, -static_cast<double>(7 + (j * 5) % 11)});
        weight.a.push_back(static_cast<double>(3 + (j * 7) % 9));
        volume.a.push_back(static_cast<double>(2 + (j * 4) % 10));
    }
    return zb::testing::make_lp_model(cols, {weight, volume}, false, "knapsack");
}

// Solves once to learn the optimum, then again with a pack that offers it. The events keep offers
// and improving points in one list, because the order between them is what is tested.
TEST(linh_wrapper, a_pack_that_offers_a_solution_hands_it_to_the_mip_solve) {
    callback_env env;
    const auto model = two_row_knapsack();
    linhg::linh_wrapper first;
    ASSERT_TRUE(first.init(true));
    ASSERT_TRUE(first.do_solve_ex(*model));
    ASSERT_EQ(first.get_rez_status(), zb::result_status::optimum);
    // A reference into the first wrapper's model, read later by the offer callable, so `first` has
    // to outlive the second solve.
    const zb::lp::lp_solution& best = first.get_main_lp_model().get_solution();
    const double optimum = best.get_objective_value();

    // The second solve is offered the optimum where it first asks for a
    // solution from outside.
    linhg::linh_wrapper wrapper;
    ASSERT_TRUE(wrapper.init(true));
    recording_pack r;
    std::vector<std::string> events;
    r.pack.improving_point_notify = [&](double value, const std::vector<double>&) {
        events.push_back("improving " + std::to_string(value));
    };
    r.pack.solution_offer_query = [&](double primal_bound, std::vector<double>& values) {
        // Offers only while the optimum is strictly below the solve's primal bound. Once the offer
        // is taken the two are equal and later questions get false, which is why a single offer is
        // expected.
        if (!(optimum < primal_bound)) return false;
        values.resize(best.get_x_size());
        for (std::size_t j = 0; j < values.size(); ++j) values[j] = best.get_x(j);
        events.push_back("offer");
        return true;
    };
    wrapper.init_callback_node(&r.pack);
    ASSERT_TRUE(wrapper.do_solve_ex(*model));
    EXPECT_EQ(wrapper.get_rez_status(), zb::result_status::optimum);
    EXPECT_DOUBLE_EQ(wrapper.get_objective_value(), optimum);
    // Whatever the solve found before it asked, it takes the optimum it is
    // offered (its progress line shows a user solution), and finds nothing
    // of its own after it.
    auto offer = std::find(events.begin(), events.end(), "offer");
    // Guards the range built next and shows that the solve asked at all; without an offer the
    // comparison would have nothing to start from.
    ASSERT_NE(offer, events.end());
    EXPECT_EQ(std::vector<std::string>(offer, events.end()), std::vector<std::string>{"offer"});
    EXPECT_TRUE(env.logged_part("| X "));
}

// Loads the model, sets the start and solves in separate steps, since the start has to go in
// between; do_solve_ex takes the model and solves in one call.
TEST(linh_wrapper, a_preliminary_solution_of_the_wrong_length_is_refused_and_the_solve_goes_on) {
    callback_env env;
    const auto model = small_mip();
    linhg::linh_wrapper wrapper;
    ASSERT_TRUE(wrapper.init(false));
    ASSERT_TRUE(wrapper.set_model_from_lp_model(*model));
    zb::lp::lp_solution start;
    // One value for a model of two columns. The objective and the valid flag are set as for a good
    // start, so the length is what gets it refused.
    start.x = zb::math::vec_t<double>(1, 4.0);
    start.set_objective_value(20.0);
    start.set_valid(true);
    EXPECT_FALSE(wrapper.set_preliminary_solution(start));
    EXPECT_TRUE(env.logged("LINH set preliminary solution failed: status = Error (-1)"));
    // The same wrapper then takes the full point (4, 0), the optimum of value 20: a refused start
    // leaves the loaded model usable.
    start.x = zb::math::vec_t<double>(2, 0.0);
    start.x.set(0, 4.0);
    EXPECT_TRUE(wrapper.set_preliminary_solution(start));
    ASSERT_TRUE(wrapper.do_solve());
    EXPECT_EQ(wrapper.get_result_status_from_model(), zb::result_status::optimum);
    EXPECT_DOUBLE_EQ(wrapper.get_main_lp_model().get_solution().get_objective_value(), 20.0);
}

}  // namespace
