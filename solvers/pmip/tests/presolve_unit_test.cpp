// The node presolve unit: preparation of its LINH instance, the interrupt,
// presolve verdicts, and the mapping of reduced solutions back onto the
// node's model.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/base/time.h"
#include "core/testing/service_env.h"
#include "model/lp_model.h"
#include "model/lp_storage.h"
#include "solvers/linh/wrapper/linh_param.h"
#include "solvers/linh/wrapper/linh_wrapper.h"
#include "solvers/pmip/pm_scheduler.h"
#include "solvers/pmip/presolve_unit.h"
#include "solvers/pmip/tests/pmip_test_util.h"

namespace zb::kova::testing {
namespace {

// Drives a presolve unit by hand through preparation, presolve and postsolve, on small MIPs whose
// optima can be worked out on paper. init_pre_model has to succeed before run_presolve can; the
// two verdicts then choose the path. An infeasible node ends there, a solved one goes straight to
// run_postsolve, and otherwise a separate LINH instance solves the reduced model and its solution
// is handed to run_postsolve. The mapped result is read back from the unit's main model.
// Table-driven tests build a new environment and unit for each case, so that neither log lines nor
// presolve state carry over.
struct row_spec {
    std::vector<double> coefficients;
    // An open side is given as -inf here or inf in `right`; x0 + x1 >= 3 is {{1, 1}, 3, inf}.
    double left;
    double right;
};

// min c'x s.t. the rows, over columns of the given bounds and kind.
std::shared_ptr<zb::lp::lp_model> make_mip(const std::vector<double>& costs, const std::vector<row_spec>& rows,
                                           double lb, double ub, zb::lp::var_type kind) {
    auto st = std::make_shared<zb::lp::lp_storage>();
    st->set_model_name("unit");
    st->update_objective_size(costs.size());
    for (std::size_t j = 0; j < costs.size(); ++j) {
        // The column is added first because its kind, bounds and cost are then set through its
        // index j.
        st->add_var(zb::lp::name_string("x" + std::to_string(j)));
        st->col_info(j).set_var_type(kind);
        st->set_var_bound_info(j, lb, ub);
        st->add_objective_item(j, costs[j]);
    }
    for (std::size_t r = 0; r < rows.size(); ++r) {
        st->add_row_info(zb::lp::ineq_type::less_equal, zb::lp::name_string("r" + std::to_string(r)));
        st->set_row_borders(r, rows[r].left, rows[r].right);
        // Zero coefficients get no cell, so the row {1, 0} stores a single one, for x0.
        for (std::size_t j = 0; j < rows[r].coefficients.size(); ++j)
            if (rows[r].coefficients[j] != 0.0) st->add_cell(r, j, rows[r].coefficients[j]);
    }
    // Rows were all added as less_equal, which does not fit one with borders 3 and inf, so the
    // types are derived from the borders once these are set.
    st->create_ineq_type_by_borders();
    st->validate_data();
    st->build_var_map();
    auto model = std::make_shared<zb::lp::lp_model>();
    // An ASSERT cannot be used in a function that returns a value; after a failure here the model
    // is still returned and the test goes on.
    EXPECT_TRUE(model->init_from_storage(st, false));
    return model;
}

// min -5x - 4y s.t. 6x + 4y <= 24, x + 2y <= 6, x, y >= 0 integer: -20 at (4, 0).
std::shared_ptr<zb::lp::lp_model> textbook_mip() {
    // The relaxation reaches -21 at (3, 1.5), so integrality costs 1 and a result of -21 would
    // mean that it was lost.
    return make_mip({-5, -4}, {{{6, 4}, -inf, 24}, {{1, 2}, -inf, 6}}, 0, inf, zb::lp::var_type::integer);
}

// A knapsack with a fractional relaxation, which LINH's presolve keeps.
std::shared_ptr<zb::lp::lp_model> fractional_knapsack() {
    // The optimum is -21: items 1, 2 and 3 weigh 7 + 4 + 3 = 14 and fill both rows exactly. The
    // relaxation takes items 0 and 1 and half of item 2, for -22.
    return make_mip({-8, -11, -6, -4, -7, -9}, {{{5, 7, 4, 3, 6, 8}, -inf, 14}, {{1, 1, 1, 1, 1, 1}, -inf, 3}}, 0, 1,
                    zb::lp::var_type::binary);
}

struct unit_env : zb::testing::service_env {
    unit_env() : zb::testing::service_env(linhg::linh_param::rows(), "velmar_pmip_presolve") {}
};

// Solves `model` with a LINH instance of its own, as a worker would.
zb::lp::lp_solution solve(const zb::lp::lp_model& model) {
    linhg::linh_wrapper wrapper;
    wrapper.init(true);
    wrapper.set_thread_count(1);
    wrapper.set_parallel("false");
    wrapper.do_solve_ex(model);
    // Returned by value, since the wrapper and the model that holds the solution are destroyed
    // here. The solve's outcome is not checked, so the caller has to test the size before using
    // it.
    return wrapper.get_main_lp_model().get_solution();
}

TEST(pmip_presolve_unit, an_empty_model_is_refused_and_nothing_is_presolved) {
    unit_env env;
    pmip::presolve_unit unit;
    EXPECT_FALSE(unit.init_pre_model(zb::lp::lp_model(), "pre_node[id=1]^(depth=1)", 10, nullptr));
    EXPECT_TRUE(env.logged("Input LP model for Presolving is empty!"));
    // The refusal comes before the name is stored, so the unit still looks unprepared.
    EXPECT_TRUE(unit.solver_name.empty());
    EXPECT_FALSE(unit.run_presolve());
    EXPECT_TRUE(env.logged("Input LP model for presolve setup is empty"));
    // A failed run leaves both verdicts false, the same as a node that still needs solving; only
    // run_presolve's return value tells the two apart.
    EXPECT_FALSE(unit.is_presolve_infeasible());
    EXPECT_FALSE(unit.is_presolve_optimal());
    EXPECT_TRUE(unit.get_presolved_model().is_empty());
    double objective = 0;
    EXPECT_FALSE(unit.run_postsolve(unit.solution, objective));
}

TEST(pmip_presolve_unit, preparation_sets_one_thread_and_a_time_limit_of_at_least_one_second) {
    const struct {
        const char* id;
        double limit;
        double expected;
    } cases[] = {{"short", 0.2, 1.0}, {"negative", -3.0, 1.0}, {"long", 42.5, 42.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        unit_env env;
        pmip::presolve_unit unit;
        const double before = zb::get_system_time_sec();
        // The model is a temporary that this test does not keep, so the unit has to hold its own
        // copy for get_main_model() to be valid below.
        ASSERT_TRUE(unit.init_pre_model(*textbook_mip(), "pre_node[id=4]^(depth=3)", c.limit, nullptr));
        const double after = zb::get_system_time_sec();
        const linh::HgOptions& options = unit.wrapper.solver->getOptions();
        EXPECT_EQ(options.time_limit, c.expected);
        EXPECT_EQ(options.threads, 1);
        EXPECT_EQ(options.parallel, "false");
        EXPECT_EQ(options.presolve, "true");
        EXPECT_EQ(options.mip_rel_gap, 0.0);
        EXPECT_EQ(options.mip_abs_gap, 0.0);
        EXPECT_EQ(unit.wrapper.solver->solver_name, "pre_node[id=4]^(depth=3)");
        // The deadline is a point in system time, counted from the raised limit: with 0.2 it is
        // one second after the call, not 0.2. The clock readings on either side of the call
        // bracket it without a tolerance.
        EXPECT_GE(unit.pack.time_deadline, before + c.expected);
        EXPECT_LE(unit.pack.time_deadline, after + c.expected);
        // The id inside the solver name is text only; it does not reach the pack.
        EXPECT_EQ(unit.pack.node_id, pmip::c_no_node);
        EXPECT_TRUE(unit.pack.interrupt_query && unit.pack.improving_solution_notify && unit.pack.objective_notify);
        // The copy is the unit's own.
        EXPECT_EQ(unit.get_main_model().get_cols(), 2u);
    }
}

TEST(pmip_presolve_unit, a_fresh_pack_starts_with_no_limits_reached) {
    pmip::presolve_unit unit;
    const linhg::callback_pack& p = unit.pack;
    EXPECT_FALSE(p.interrupt_query);
    EXPECT_EQ(p.worker_id, 0u);
    EXPECT_EQ(p.node_id, pmip::c_no_node);
    EXPECT_EQ(p.time_deadline, inf);
    // This is above 4294967295, so the counters compared with it need 64 bits.
    EXPECT_EQ(p.iteration_limit, 100000000000ULL);
    EXPECT_EQ(p.total_iter_limit, 100000000000ULL);
    EXPECT_EQ(p.mip_log_iter_limit, 0u);
    EXPECT_EQ(p.last_gap, inf);
    // Neutral starting values for a minimisation: any finite objective lies below inf, and any
    // finite bound lies above -inf.
    EXPECT_EQ(p.best_objective, inf);
    EXPECT_EQ(p.best_bound, -inf);
    EXPECT_TRUE(p.use_interrupt_cb);
    EXPECT_TRUE(p.check_global_obj_val);
}

TEST(pmip_presolve_unit, the_interrupt_fires_on_a_forced_stop_or_a_terminated_scheduler) {
    const struct {
        const char* id;
        bool with_scheduler;
        bool terminated;
        bool forced;
        bool expected;
        // The expected line names both causes separately, so a stop by one cannot pass for the
        // other; nullptr means that nothing may be logged.
        const char* line;
    } cases[] = {
        {"quiet", true, false, false, false, nullptr},
        {"forced", true, false, true, true, "status = <true>; sched_term = <false>"},
        {"terminated", true, true, false, true, "status = <false>; sched_term = <true>"},
        {"both", true, true, true, true, "status = <true>; sched_term = <true>"},
        {"no_scheduler", false, false, false, false, nullptr},
        {"no_scheduler_forced", false, false, true, true, "status = <true>; sched_term = <false>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        unit_env env;
        // Declared before the unit so that it is destroyed after it: the unit's interrupt callback
        // reads the scheduler's flag.
        pmip::pm_scheduler scheduler;
        scheduler.terminated = c.terminated;
        pmip::presolve_unit unit;
        ASSERT_TRUE(unit.init_pre_model(*textbook_mip(), "pre_node[id=2]^(depth=2)", 30,
                                        c.with_scheduler ? &scheduler : nullptr));
        // The callback is called directly, with no solve running. It answers forced || terminated,
        // and without a scheduler the second part counts as false.
        EXPECT_EQ(unit.pack.interrupt_query(c.forced), c.expected);
        if (c.line != nullptr)
            EXPECT_TRUE(env.logged(std::string("Presolve unit interrupt function fired: ") + c.line));
        else
            EXPECT_FALSE(env.logged_part("Presolve unit interrupt function fired"));
    }
}

TEST(pmip_presolve_unit, a_reduced_solution_maps_back_to_the_node_model_optimum) {
    const struct {
        const char* id;
        std::shared_ptr<zb::lp::lp_model> model;
        double optimum;
    } cases[] = {{"textbook", textbook_mip(), -20.0}, {"knapsack", fractional_knapsack(), -21.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        unit_env env;
        pmip::presolve_unit unit;
        ASSERT_TRUE(unit.init_pre_model(*c.model, "pre_node[id=0]^(depth=1)", 30, nullptr));
        ASSERT_TRUE(unit.run_presolve());
        EXPECT_TRUE(env.logged("  Presolve unit : started. Solver <pre_node[id=0]^(depth=1)>"));
        EXPECT_TRUE(
            env.logged_part("  Presolve unit : finished. Solver <pre_node[id=0]^(depth=1)>; result = ok; "
                            "presolve duration = "));
        ASSERT_FALSE(unit.is_presolve_infeasible());
        // Starts at inf so that a run_postsolve that returned true without writing the objective
        // would fail the comparison with the optimum.
        double objective = inf;
        // LINH may solve the node in presolve alone, in which case there is no reduced model to
        // hand to a solver, so both outcomes are accepted.
        if (unit.is_presolve_optimal()) {
            EXPECT_TRUE(unit.run_postsolve(unit.solution, objective));
        } else {
            const zb::lp::lp_model& reduced = unit.get_presolved_model();
            ASSERT_FALSE(reduced.is_empty());
            // The same object every time: converted once, shared read-only.
            EXPECT_EQ(&reduced, &unit.get_presolved_model());
            const zb::lp::lp_solution x = solve(reduced);
            // The solution is in the reduced model's columns, and run_postsolve expects exactly
            // that many values; the node's own column count applies only after the mapping.
            ASSERT_EQ(x.get_x_size(), reduced.get_cols());
            EXPECT_TRUE(unit.run_postsolve(x, objective));
        }
        EXPECT_NEAR(objective, c.optimum, 1e-6);
        const zb::lp::lp_model& node_model = unit.get_main_model();
        ASSERT_EQ(node_model.get_solution().get_x_size(), c.model->get_cols());
        EXPECT_NEAR(node_model.get_solution().get_objective_value(), c.optimum, 1e-6);
        // The mapped-back solution satisfies the node's own model.
        zb::lp::lp_model check;
        // A separate copy of the input is used, so the check does not rest on the model that the
        // unit itself has written to.
        check.assign_from(*c.model);
        ASSERT_TRUE(check.set_solution(node_model.get_solution(), true));
        EXPECT_TRUE(check.solution_verification(false, 1e-6));
        // A solution of the wrong size is not mapped.
        zb::lp::lp_solution wrong;
        // One value more than the reduced model has columns.
        wrong.set_full_x(zb::math::vec_t<double>(unit.get_presolved_model().get_cols() + 1));
        EXPECT_FALSE(unit.run_postsolve(wrong, objective));
    }
}

TEST(pmip_presolve_unit, presolve_tells_infeasible_and_solved_nodes) {
    const struct {
        const char* id;
        std::shared_ptr<zb::lp::lp_model> model;
        // With both flags false a reduced model would be left to solve; no case here is of that
        // kind. The first is infeasible because two binaries sum to at most 2, below the 3
        // required.
        bool infeasible;
        bool optimal;
        double optimum;
    } cases[] = {
        // x0 + x1 >= 3 over binaries.
        {"infeasible", make_mip({1, 1}, {{{1, 1}, 3, inf}}, 0, 1, zb::lp::var_type::binary), true, false, 0},
        // min x0 + x1 s.t. x0 + x1 <= 1: both at 0.
        {"solved", make_mip({1, 1}, {{{1, 1}, -inf, 1}}, 0, 1, zb::lp::var_type::binary), false, true, 0},
        // min -x0 - x1 s.t. x0 + x1 <= 1.5 over integers in [0, 1]: -1.
        {"solved_at_bound",
         make_mip({-1, -1}, {{{1, 1}, -inf, 1.5}, {{1, 0}, -inf, 1}}, 0, 1, zb::lp::var_type::integer), false, true,
         -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        unit_env env;
        pmip::presolve_unit unit;
        ASSERT_TRUE(unit.init_pre_model(*c.model, "pre_node[id=7]^(depth=4)", 30, nullptr));
        // True means that presolve ran to a verdict, not that the node is feasible: the infeasible
        // case returns true as well.
        ASSERT_TRUE(unit.run_presolve());
        EXPECT_EQ(unit.is_presolve_infeasible(), c.infeasible);
        EXPECT_EQ(unit.is_presolve_optimal(), c.optimal);
        // Either verdict leaves no reduced model, so callers have to ask for the verdicts before
        // they try to solve one.
        EXPECT_TRUE(unit.get_presolved_model().is_empty());
        double objective = inf;
        // A solved node is mapped back from the unit's own solution, while an infeasible one has
        // nothing to map and is refused; the objective is therefore read only in the optimal case.
        EXPECT_EQ(unit.run_postsolve(unit.solution, objective), c.optimal);
        if (c.optimal) {
            EXPECT_NEAR(objective, c.optimum, 1e-9);
            EXPECT_NEAR(unit.get_main_model().get_solution().get_objective_value(), c.optimum, 1e-9);
        }
    }
}

}  // namespace
}  // namespace zb::kova::testing
