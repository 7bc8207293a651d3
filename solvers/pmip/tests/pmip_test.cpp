// The parallel-MIP controller and scheduler: settings clamped on a copy, the
// model handed over and back, and the outcome of a run decided from the
// states the root worker and the tree leave behind.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/base/ssb.h"
#include "core/testing/service_env.h"
#include "model/lp_model.h"
#include "model/lp_storage.h"
#include "solvers/linh/wrapper/linh_param.h"
#include "solvers/linh/wrapper/linh_wrapper.h"
#include "solvers/pmip/mip_node.h"
#include "solvers/pmip/pm_controller.h"
#include "solvers/pmip/pm_scheduler.h"
#include "solvers/pmip/root_worker.h"
#include "solvers/pmip/tests/pmip_test_util.h"
#include "solvers/testing/lp_builder.h"

namespace zb::kova::testing {
namespace {

using pmip::c_no_node;
using zb::result_status;

// LINH model statuses of a root solve.
constexpr int st_optimal = linhg::model_status_optimal, st_infeasible = linhg::model_status_infeasible,
              st_open = linhg::model_status_infeasible_or_unbounded, st_unbounded = linhg::model_status_unbounded,
              st_time_limit = linhg::model_status_time_limit, st_interrupted = linhg::model_status_interrupted,
              st_unknown = linhg::model_status_notset;

// max 3 x0 + 2 x1  s.t.  x0 + x1 <= 4,  x0 + 3 x1 <= 6,  0 <= x0 <= 3,  x1 >= 0.
std::shared_ptr<zb::lp::lp_storage> small_max_lp() {
    auto st = std::make_shared<zb::lp::lp_storage>();
    st->set_model_name("tiny");
    st->add_var(zb::lp::name_string("x0"));
    st->set_var_bound_info(0, 0, 3);
    st->add_var(zb::lp::name_string("x1"));
    st->set_var_bound_info(1, 0, inf);
    st->update_objective_size(2);
    st->add_objective_item(0, 3);
    st->add_objective_item(1, 2);
    st->add_row_info(zb::lp::ineq_type::less_equal, zb::lp::name_string("r0"));
    st->set_row_borders(0, -inf, 4);
    st->add_cell(0, 0, 1);
    st->add_cell(0, 1, 1);
    st->add_row_info(zb::lp::ineq_type::less_equal, zb::lp::name_string("r1"));
    st->set_row_borders(1, -inf, 6);
    st->add_cell(1, 0, 1);
    st->add_cell(1, 1, 3);
    st->set_maximization(true);
    st->validate_data();
    st->build_var_map();
    return st;
}

// max 10 a + 13 b + 7 c  s.t.  5 a + 8 b + 4 c <= 10,  a, b, c binary:
// 17 at (1, 0, 1). LINH's presolve solves it alone.
std::shared_ptr<zb::lp::lp_storage> knapsack() {
    auto st = std::make_shared<zb::lp::lp_storage>();
    st->set_model_name("knapsack");
    const double value[] = {10, 13, 7};
    const double weight[] = {5, 8, 4};
    st->add_row_info(zb::lp::ineq_type::less_equal, zb::lp::name_string("capacity"));
    st->set_row_borders(0, -inf, 10);
    st->update_objective_size(3);
    for (std::size_t j = 0; j < 3; ++j) {
        st->add_var(zb::lp::name_string("take" + std::to_string(j + 1)));
        st->set_var_bound_info(j, 0, 1);
        st->set_var_as_binary(j);
        st->add_objective_item(j, value[j]);
        st->add_cell(0, j, weight[j]);
    }
    st->set_maximization(true);
    st->validate_data();
    st->build_var_map();
    return st;
}

// min -p  s.t.  3 p - 2 q >= 1,  0 <= q <= 4,  p, q >= 0 integer: feasible
// (p = 1, q = 0) and unbounded along p.
std::shared_ptr<zb::lp::lp_storage> unbounded_mip() {
    return zb::testing::make_lp_storage({{"p", 0, inf, true, -1}, {"q", 0, 4, true, 0}}, {{{3, -2}, 1, inf}});
}

// min y  s.t.  2 y = 1,  0 <= y <= 5 integer: infeasible, its relaxation bounded.
std::shared_ptr<zb::lp::lp_storage> odd_half() {
    return zb::testing::make_lp_storage({{"y", 0, 5, true, 1}}, {{{2}, 1, 1}});
}

std::shared_ptr<zb::lp::lp_model> model_of(const std::shared_ptr<zb::lp::lp_storage>& st) {
    auto model = std::make_shared<zb::lp::lp_model>();
    EXPECT_TRUE(model->init_from_storage(st, false));
    return model;
}

zb::lp::lp_solution solution_of(std::vector<double> x, double objective) {
    zb::lp::lp_solution s;
    s.init(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) s.set_x(i, x[i]);
    s.set_objective_value(objective);
    s.set_valid(true);
    return s;
}

// ---- run settings

TEST(pmip_controller, verify_limits_clamps_each_setting) {
    struct clamp_case {
        const char* name;
        void (*set)(pmip::work_desc&);
        bool (*check)(const pmip::work_desc&);
        const char* message;  // null: nothing but the closing gap line
    };
    const clamp_case cases[] = {
        {"one_thread", [](pmip::work_desc& d) { d.thread_count = 1; },
         [](const pmip::work_desc& d) { return d.thread_count == 2; },
         "Number of MIP threads (currently 1) will be set to 2 (it is minimum)"},
        {"two_threads_stay", [](pmip::work_desc& d) { d.thread_count = 2; },
         [](const pmip::work_desc& d) { return d.thread_count == 2; }, nullptr},
        {"256_threads_stay", [](pmip::work_desc& d) { d.thread_count = 256; },
         [](const pmip::work_desc& d) { return d.thread_count == 256; }, nullptr},
        {"257_threads", [](pmip::work_desc& d) { d.thread_count = 257; },
         [](const pmip::work_desc& d) { return d.thread_count == 256; },
         "Number of MIP threads (currently 257) will be set to 256 (it is maximum)"},
        {"half_second", [](pmip::work_desc& d) { d.time_limit = 0.5; },
         [](const pmip::work_desc& d) { return d.time_limit == 1.0; },
         "Node time limit (currently 0.500) cannot be less than 1 sec."},
        {"one_second_stays", [](pmip::work_desc& d) { d.time_limit = 1.0; },
         [](const pmip::work_desc& d) { return d.time_limit == 1.0; }, nullptr},
        {"node_limit_0", [](pmip::work_desc& d) { d.node_limit = 0; },
         [](const pmip::work_desc& d) { return d.node_limit == 3; }, "Node limit (currently 0) cannot be less than 3."},
        {"node_limit_2", [](pmip::work_desc& d) { d.node_limit = 2; },
         [](const pmip::work_desc& d) { return d.node_limit == 3; }, "Node limit (currently 2) cannot be less than 3."},
        {"node_limit_3_stays", [](pmip::work_desc& d) { d.node_limit = 3; },
         [](const pmip::work_desc& d) { return d.node_limit == 3; }, nullptr},
        {"iteration_limits_0",
         [](pmip::work_desc& d) {
             d.iteration_limit = 0;
             d.total_iter_limit = 4;
         },
         [](const pmip::work_desc& d) { return d.iteration_limit == 5 && d.total_iter_limit == 5; }, nullptr},
        {"iteration_limit_5_stays", [](pmip::work_desc& d) { d.iteration_limit = 5; },
         [](const pmip::work_desc& d) { return d.iteration_limit == 5; }, nullptr},
        {"gap_threshold_below", [](pmip::work_desc& d) { d.gap_threshold = -0.5; },
         [](const pmip::work_desc& d) { return d.gap_threshold == 0.0; }, nullptr},
        {"gap_threshold_above", [](pmip::work_desc& d) { d.gap_threshold = 2.0; },
         [](const pmip::work_desc& d) { return d.gap_threshold == 1.0; }, nullptr},
        {"mip_log_limit_and_gap_use_as_given",
         [](pmip::work_desc& d) {
             d.mip_log_iter_limit = 0;
             d.gap_best_use = true;
         },
         [](const pmip::work_desc& d) { return d.mip_log_iter_limit == 0 && d.gap_best_use; }, nullptr},
    };
    for (const clamp_case& c : cases) {
        SCOPED_TRACE(c.name);
        zb::testing::service_env env({}, "velmar_pmip");
        pmip::work_desc d;
        c.set(d);
        pmip::pm_controller::verify_limits(d);
        EXPECT_TRUE(c.check(d));
        // Every other field keeps its default.
        pmip::work_desc expected;
        c.set(expected);
        EXPECT_EQ(d.mip_rel_gap, expected.mip_rel_gap);
        EXPECT_EQ(d.mip_abs_gap, expected.mip_abs_gap);
        const std::size_t other_lines = c.message != nullptr ? 1 : 0;
        if (c.message != nullptr) {
            EXPECT_TRUE(env.logged(c.message));
        }
        // The closing line is written every time.
        EXPECT_TRUE(env.logged_part("  gap threshold : "));
        EXPECT_EQ(env.log().entries().size(), other_lines + 1);
    }
}

TEST(pmip_controller, init_clamps_a_copy_and_construction_is_silent) {
    zb::testing::service_env env({}, "velmar_pmip");
    pmip::pm_controller controller;
    EXPECT_TRUE(env.log().entries().empty());
    pmip::work_desc desc;
    desc.thread_count = 1;
    desc.node_limit = 2;
    desc.time_limit = 0.5;
    desc.iteration_limit = 4;
    desc.total_iter_limit = 0;
    EXPECT_TRUE(controller.init(desc));
    EXPECT_EQ(desc.thread_count, 1u);
    EXPECT_EQ(desc.node_limit, 2u);
    EXPECT_EQ(controller.get_scheduler()->desc.thread_count, 2u);
    EXPECT_EQ(controller.get_scheduler()->desc.node_limit, 3u);
    EXPECT_TRUE(env.logged_part(" PMIP scheduler : Parallel MIP thread count = 2;"));
    // What the user asked for and what the run uses instead.
    const std::vector<std::string> notes = {"the parallel MIP thread count is 2, not 1 (its minimum)",
                                            "the parallel MIP time limit is 1 s, not 0.5 s (its minimum)",
                                            "the parallel MIP node limit is 3, not 2 (its minimum)",
                                            "the parallel MIP LP iteration limit is 5, not 4 (its minimum)",
                                            "the parallel MIP total LP iteration limit is 5, not 0 (its minimum)"};
    EXPECT_EQ(controller.get_adjustments(), notes);
    desc = pmip::work_desc();
    desc.thread_count = 2;
    EXPECT_TRUE(controller.init(desc));
    EXPECT_TRUE(controller.get_adjustments().empty());
}

TEST(pmip_controller, a_run_without_workers_hands_the_model_back_as_it_was) {
    zb::testing::service_env env(linhg::linh_param::rows(), "velmar_pmip");
    auto model = model_of(small_max_lp());
    const double cost = model->get_objective_coef(0);
    pmip::pm_controller controller;
    EXPECT_FALSE(controller.set_model(nullptr));
    EXPECT_TRUE(env.logged("Original LP model for PMIP is empty!"));
    controller.init(pmip::work_desc{});
    ASSERT_TRUE(controller.set_model(model));
    EXPECT_FALSE(model->get_maximization());  // minimised while the run lasts
    EXPECT_EQ(model->get_objective_coef(0), -cost);
    EXPECT_TRUE(env.logged("Objective function in LP model was inverted (-1). New obj_sense = min"));
    // No thread manager here: no worker runs and nothing is found.
    EXPECT_EQ(controller.optimize(), result_status::unknown);
    EXPECT_TRUE(model->get_maximization());
    EXPECT_EQ(model->get_objective_coef(0), cost);
    EXPECT_EQ(controller.get_input_model(), model);
    EXPECT_EQ(controller.get_best_mip_node_id(), c_no_node);
}

TEST(pmip_controller, a_run_without_a_model_ends_at_once) {
    zb::testing::service_env env({}, "velmar_pmip");
    pmip::pm_controller controller;
    controller.init(pmip::work_desc{});
    EXPECT_EQ(controller.optimize(), result_status::unknown);
    EXPECT_TRUE(env.logged("Original LP model for PMIP is empty!"));
    EXPECT_TRUE(controller.get_scheduler()->workers.empty());
}

// ---- scheduler operations

TEST(pmip_scheduler, global_objective_only_goes_down) {
    zb::testing::service_env env({}, "velmar_pmip");
    pmip::pm_scheduler sched;
    sched.update_best_obj_value_all_nodes(5.0);
    EXPECT_EQ(sched.global_best_obj.load(), 5.0);
    EXPECT_TRUE(env.logged("Global objective function value = 5.000000 (5) was updated"));
    sched.update_best_obj_value_all_nodes(5.0);
    sched.update_best_obj_value_all_nodes(7.0);
    EXPECT_EQ(sched.global_best_obj.load(), 5.0);
    EXPECT_EQ(env.log().entries().size(), 1u);
}

TEST(pmip_scheduler, incumbent_latch_and_worker_lookup) {
    zb::testing::service_env env({}, "velmar_pmip");
    auto sched = std::make_shared<pmip::pm_scheduler>();
    sched->init(pmip::work_desc{});
    EXPECT_FALSE(sched->have_global_incumbent());
    sched->node_incumbent_obj.store(-3.0);
    sched->root_incumbent_obj.store(-2.0);
    EXPECT_TRUE(sched->have_global_incumbent());
    EXPECT_EQ(sched->get_incumbent(), -3.0);
    sched->node_incumbent_obj.store(inf);
    EXPECT_TRUE(sched->have_global_incumbent());  // a latch

    sched->workers.push_back(std::make_shared<pmip::root_worker>());
    EXPECT_EQ(sched->get_worker(0), sched->workers[0].get());
    EXPECT_EQ(sched->get_worker(1), nullptr);
    EXPECT_TRUE(env.logged("Error in getting worker: worker number is invalid (1)"));
}

// A node result read from a wrapper that solved nothing: no usable
// solution, so the tree is not told; an interrupted solve inside the time
// reserve ends the run.
TEST(pmip_scheduler, node_result_without_a_solution) {
    struct result_case {
        const char* name;
        std::uint64_t node_id;
        bool interrupted;
        double time_limit;
        bool result;
        bool user_termination;
    };
    const result_case cases[] = {
        {"unknown_node", 7, true, 9.0, false, false},
        {"no_node", c_no_node, true, 9.0, false, false},
        {"interrupted_inside_reserve", 0, true, 9.0, true, true},
        {"interrupted_before_reserve", 0, true, 600.0, false, false},
        {"not_interrupted", 0, false, 9.0, false, false},
    };
    for (const result_case& c : cases) {
        SCOPED_TRACE(c.name);
        zb::testing::service_env env(linhg::linh_param::rows(), "velmar_pmip");
        auto sched = std::make_shared<pmip::pm_scheduler>();
        pmip::work_desc desc;
        desc.time_limit = c.time_limit;
        sched->init(desc);
        sched->set_model(model_of(small_max_lp()));
        sched->timer.start();
        linhg::linh_wrapper wrapper;
        wrapper.init(true);
        EXPECT_EQ(sched->node_result(c.node_id, wrapper, 1, c.interrupted, false), c.result);
        EXPECT_EQ(sched->user_termination.load(), c.user_termination);
        EXPECT_EQ(sched->tree.results_in_progress.load(), 0u);
        if (c.node_id == 0) {
            EXPECT_TRUE(env.logged_part("processed node[id=0]; solution is not valid!"));
        }
        if (c.user_termination) {
            EXPECT_TRUE(env.logged_part("Node[id=0] solution was interrupted at global timeout"));
        }
    }
}

// ---- result processing

// A root worker whose verdicts a test sets.
class fake_root : public pmip::root_worker {
public:
    bool has_feasible_incumbent() const override { return feasible; }
    bool has_optimal_incumbent() const override { return optimal_; }
    bool has_infeasible_incumbent() const override { return infeasible_; }
    double get_final_obj() const override { return feasible ? final_solution.get_objective_value() : inf; }
    const zb::lp::lp_solution& get_final_solution() const override { return final_solution; }
    int get_model_status() const override { return status; }
    void print_result() override {}

    bool feasible = false;
    bool optimal_ = false;
    bool infeasible_ = false;
    int status = st_unknown;
    zb::lp::lp_solution final_solution;
};

struct result_fixture {
    explicit result_fixture(std::shared_ptr<zb::lp::lp_storage> st = small_max_lp())
        : env(linhg::linh_param::rows(), "velmar_pmip"), model(model_of(st)) {
        sched->init(pmip::work_desc{});
        sched->set_model(model);
        root = std::make_shared<fake_root>();
        root->node_id = 0;
        sched->root_worker = root;
        sched->workers.push_back(root);
        // The root worker reports its solve before it counts as done.
        sched->root_record.node_id = 0;
        sched->root_record.worker_id = 0;
    }
    pmip::mip_node& root_node() { return *sched->get_node(0); }

    zb::testing::service_env env;
    std::shared_ptr<zb::lp::lp_model> model;
    std::shared_ptr<pmip::pm_scheduler> sched = std::make_shared<pmip::pm_scheduler>();
    std::shared_ptr<fake_root> root;
};

// The outcome of a run over the states the root worker and the tree leave
// behind. Objectives are in the run's minimisation sense: the model is
// max 3 x0 + 2 x1, whose optimum (3, 1) is -11 here.
TEST(pmip_result, status_over_root_and_tree_states) {
    enum class root_kind { none, optimal, feasible, infeasible, stopped_feasible, stopped_empty };
    enum class tree_kind { unknown, best_root_record, infeasible, feasible_root };
    struct result_case {
        const char* name;
        root_kind root;
        int root_status;
        tree_kind tree;
        double root_incumbent;
        bool root_node_known;  // the root worker's node id is in the node list
        result_status expected;
        bool solution_written;
        const char* message;  // a message the case must log (null: none)
    };
    const result_case cases[] = {
        {"nothing_found", root_kind::none, st_unknown, tree_kind::unknown, inf, true, result_status::unknown, false,
         nullptr},
        {"root_proved_optimal", root_kind::optimal, st_optimal, tree_kind::unknown, inf, true, result_status::optimum,
         true, "Root result - node info: "},
        {"root_best_record_in_tree", root_kind::optimal, st_optimal, tree_kind::best_root_record, inf, true,
         result_status::optimum, true, nullptr},
        {"root_proved_infeasible", root_kind::infeasible, st_infeasible, tree_kind::unknown, inf, true,
         result_status::unsat, false, nullptr},
        {"tree_infeasible_with_incumbent", root_kind::feasible, st_unknown, tree_kind::infeasible, -11.0, true,
         result_status::optimum, true, nullptr},
        {"root_stopped_with_solution", root_kind::stopped_feasible, st_time_limit, tree_kind::unknown, inf, true,
         result_status::timeout, true, nullptr},
        {"root_interrupted_empty", root_kind::stopped_empty, st_interrupted, tree_kind::unknown, inf, true,
         result_status::unknown, false, nullptr},
        // The root's time limit ended the run: TIMEOUT with the best point.
        {"root_stopped_tree_feasible", root_kind::stopped_feasible, st_time_limit, tree_kind::feasible_root, inf, true,
         result_status::timeout, true, nullptr},
        // An optimum with neither a best leaf nor an incumbent is false.
        {"false_optimum_guard", root_kind::optimal, st_optimal, tree_kind::unknown, inf, false, result_status::unknown,
         true,
         "PMIP <false-optimum> guard: out status was <OPTIMUM> but <no best leaf> or <no incumbent> or <root> "
         "model status = 7. Downgrading status to <UNKNOWN>"},
        {"false_optimum_guard_on_time_limit", root_kind::optimal, st_time_limit, tree_kind::unknown, inf, false,
         result_status::timeout, true, "Downgrading status to <TIMEOUT>"},
    };
    for (const result_case& c : cases) {
        SCOPED_TRACE(c.name);
        result_fixture f;
        const zb::lp::lp_solution optimum = solution_of({3, 1}, -11.0);
        switch (c.root) {
            case root_kind::none: break;
            case root_kind::optimal:
                f.root->feasible = f.root->optimal_ = true;
                f.root->final_solution = optimum;
                break;
            case root_kind::feasible:
                f.root->feasible = true;
                f.root->final_solution = optimum;
                break;
            case root_kind::stopped_feasible:
                f.root->feasible = true;
                f.root->final_solution = solution_of({2, 0}, -6.0);
                break;
            case root_kind::infeasible: f.root->infeasible_ = true; break;
            case root_kind::stopped_empty: break;
        }
        f.root->status = c.root_status;
        if (!c.root_node_known) f.root->node_id = 99;
        f.sched->root_incumbent_obj.store(c.root_incumbent);
        pmip::node_result_info record;
        record.node_id = 0;
        record.worker_id = 0;
        record.obj_value = f.root->final_solution.get_objective_value();
        f.sched->root_record = record;
        switch (c.tree) {
            case tree_kind::unknown: break;
            case tree_kind::best_root_record: f.sched->tree.update_best_node(record); break;
            case tree_kind::infeasible: f.root_node().result_status = result_status::unsat; break;
            case tree_kind::feasible_root: f.root_node().result_status = result_status::sat; break;
        }
        const zb::lp::lp_solution before = f.model->get_solution();

        EXPECT_EQ(f.sched->process_result(), c.expected);
        EXPECT_EQ(f.model->get_result_status(), c.expected);
        EXPECT_TRUE(f.model->get_maximization());
        if (c.message != nullptr) {
            EXPECT_TRUE(f.env.logged_part(c.message));
        }
        const zb::lp::lp_solution& written = f.model->get_solution();
        if (c.solution_written) {
            ASSERT_EQ(written.get_x_size(), 2u);
            EXPECT_EQ(written.get_x(0), f.root->final_solution.get_x(0));
            EXPECT_EQ(written.get_x(1), f.root->final_solution.get_x(1));
            // Recomputed in the model's own (maximisation) sense.
            EXPECT_DOUBLE_EQ(written.get_objective_value(), -f.root->final_solution.get_objective_value());
        } else {
            EXPECT_EQ(written.get_x_size(), before.get_x_size());
            EXPECT_EQ(written.is_valid(), before.is_valid());
            EXPECT_FALSE(f.env.logged_part(" final objective value = "));
        }
    }
}

// The tree's presolve may close the root node (solving the whole model)
// while the root worker is still solving: the run then has the presolve's
// optimum and solution, not a record read from the unfinished root solve.
TEST(pmip_result, a_root_closed_by_presolve_answers_while_the_root_worker_still_solves) {
    result_fixture f(knapsack());
    f.root->scheduler = f.sched.get();
    f.root->set_node(0);  // the root node is bound to the root worker ...
    f.root->set_busy();   // ... whose solve has not ended
    f.sched->timer.start();
    EXPECT_FALSE(f.sched->tree.build_init_nodes(f.sched->timer)) << "nothing is left to split";
    EXPECT_TRUE(f.env.logged_part("Node[id=0]: Presolve optimal (best node)."));
    const pmip::node_result_info best = f.sched->tree.get_best_info();
    EXPECT_EQ(best.node_id, 0u);
    EXPECT_DOUBLE_EQ(best.obj_value, -17.0);

    EXPECT_EQ(f.sched->process_result(), result_status::optimum);
    const zb::lp::lp_solution& written = f.model->get_solution();
    ASSERT_EQ(written.get_x_size(), 3u);
    EXPECT_NEAR(written.get_x(0), 1.0, 1e-9);
    EXPECT_NEAR(written.get_x(1), 0.0, 1e-9);
    EXPECT_NEAR(written.get_x(2), 1.0, 1e-9);
    EXPECT_NEAR(written.get_objective_value(), 17.0, 1e-9);
}

// "Infeasible or unbounded", from the root solve or from tree nodes closed
// with it, proves neither: UNBOUNDED where a point and an integral ray show
// it, the tree's verdict where the relaxation is bounded, else UNKNOWN with
// the reason; never INFEASIBLE on its own. The root solve's UNBOUNDED needs
// the same point and ray.
TEST(pmip_result, infeasible_or_unbounded_is_settled_or_left_open) {
    using zb::lp::end_cause;
    struct open_case {
        const char* name;
        std::shared_ptr<zb::lp::lp_storage> (*storage)();
        int root_status;
        bool tree_open;  // the tree's root was closed as infeasible on "infeasible or unbounded"
        bool time_left;  // false: the time limit has already stopped the run
        result_status expected;
        end_cause cause;
    };
    const open_case cases[] = {
        {"root_solve_unbounded", unbounded_mip, st_unbounded, false, true, result_status::unbounded, end_cause::none},
        {"root_open_shown_unbounded", unbounded_mip, st_open, true, true, result_status::unbounded, end_cause::none},
        {"tree_open_shown_unbounded", unbounded_mip, st_unknown, true, true, result_status::unbounded, end_cause::none},
        {"no_time_to_find_a_point", unbounded_mip, st_open, true, false, result_status::unknown,
         end_cause::infeasible_or_unbounded},
        {"bounded_relaxation_keeps_the_tree_verdict", odd_half, st_unknown, true, true, result_status::unsat,
         end_cause::none},
        // The root solve's UNBOUNDED is a claim the verdict holds to a point
        // and a ray: without either it is not taken.
        {"root_unbounded_without_a_point", unbounded_mip, st_unbounded, false, false, result_status::unknown,
         end_cause::infeasible_or_unbounded},
        {"root_unbounded_on_a_model_without_a_point", odd_half, st_unbounded, false, true, result_status::unknown,
         end_cause::infeasible_or_unbounded},
    };
    for (const open_case& c : cases) {
        SCOPED_TRACE(c.name);
        result_fixture f(c.storage());
        f.root->status = c.root_status;
        if (c.tree_open) {
            f.root_node().result_status = result_status::unsat;
            f.sched->tree.unresolved = true;
        }
        if (!c.time_left) f.sched->note_stop(end_cause::time_limit);
        EXPECT_EQ(f.sched->process_result(), c.expected);
        EXPECT_EQ(f.model->get_solution_info().cause, c.cause);
        EXPECT_FALSE(f.model->get_solution().is_valid()) << "no point goes with these answers";
        // An UNBOUNDED goes out held by its certificate, for the caller to
        // take as it is.
        EXPECT_EQ(f.model->get_solution_info().certified, c.expected == result_status::unbounded);
        if (c.expected == result_status::unknown) {
            EXPECT_TRUE(f.env.logged_part(c.root_status == st_unbounded
                                              ? "UNBOUNDED claim of <"
                                              : "the model is infeasible or unbounded, and neither was proven"));
        }
    }
}

// A limit or a stop request that ends a run which proved nothing gives
// TIMEOUT with the best point and names what stopped it; a proof stands,
// and a run ended otherwise keeps its FEASIBLE answer.
TEST(pmip_result, a_run_stopped_by_a_limit_answers_timeout_with_its_best_point) {
    using zb::lp::end_cause;
    struct stop_case {
        const char* name;
        end_cause noted;  // what the scheduler saw end the run
        int root_status;
        bool tree_optimal;
        result_status expected;
        end_cause cause;
    };
    const stop_case cases[] = {
        {"time_limit", end_cause::time_limit, st_interrupted, false, result_status::timeout, end_cause::time_limit},
        {"node_limit", end_cause::node_limit, st_interrupted, false, result_status::timeout, end_cause::node_limit},
        {"interrupted", end_cause::interrupted, st_interrupted, false, result_status::timeout, end_cause::interrupted},
        {"root_time_limit", end_cause::none, st_time_limit, false, result_status::timeout, end_cause::time_limit},
        {"proof_before_the_limit", end_cause::time_limit, st_interrupted, true, result_status::optimum,
         end_cause::none},
        {"ended_without_a_limit", end_cause::none, st_interrupted, false, result_status::feasible, end_cause::none},
    };
    for (const stop_case& c : cases) {
        SCOPED_TRACE(c.name);
        result_fixture f;
        f.root->feasible = true;
        f.root->status = c.root_status;
        f.root->final_solution = solution_of({2, 0}, -6.0);
        pmip::node_result_info record;
        record.node_id = 0;
        record.worker_id = 0;
        record.obj_value = -6.0;
        f.sched->tree.update_best_node(record);
        f.root_node().result_status = c.tree_optimal ? result_status::optimum : result_status::sat;
        if (c.noted != end_cause::none) f.sched->note_stop(c.noted);
        EXPECT_EQ(f.sched->process_result(), c.expected);
        EXPECT_EQ(f.model->get_solution_info().cause, c.cause);
        ASSERT_TRUE(f.model->get_solution().is_valid());
        EXPECT_DOUBLE_EQ(f.model->get_solution().get_objective_value(), 6.0);
    }
}

// An optimum reports the gap and the bound of its proof, whatever the gap
// of the node whose solution it is: the root solve's own figures when it
// proved the optimum, else 0 and the optimum itself (the tree's closure).
TEST(pmip_result, an_optimum_reports_the_gap_and_bound_of_its_proof) {
    struct proof_case {
        const char* name;
        bool root_proved;
        double gap;
        double bound;  // in the model's (maximisation) sense
    };
    const proof_case cases[] = {
        {"root_solve", true, 1e-7, 11.0000011},
        {"tree_closure", false, 0.0, 11.0},
    };
    for (const proof_case& c : cases) {
        SCOPED_TRACE(c.name);
        result_fixture f;
        f.root->feasible = true;
        f.root->optimal_ = c.root_proved;
        f.root->status = c.root_proved ? st_optimal : st_interrupted;
        f.root->final_solution = solution_of({3, 1}, -11.0);
        f.sched->root_record.obj_value = -11.0;
        f.sched->root_record.info.solve_gap = 1e-7;
        f.sched->root_record.info.dual_bound = -11.0000011;
        // The best node is a stopped node solve with a wide gap of its own.
        pmip::node_result_info node_record;
        node_record.node_id = 0;
        node_record.worker_id = 0;
        node_record.obj_value = -11.0;
        node_record.info.solve_gap = 0.025;
        node_record.info.dual_bound = -11.3;
        f.sched->tree.update_best_node(node_record);
        f.root_node().result_status = result_status::optimum;
        EXPECT_EQ(f.sched->process_result(), result_status::optimum);
        EXPECT_EQ(f.model->get_solution_info().solve_gap, c.gap);
        EXPECT_DOUBLE_EQ(f.model->get_solution_info().dual_bound, c.bound);
        EXPECT_TRUE(f.env.logged_part(zb::ssb("(final gap = %f %%)", c.gap * 100.0).c_str()));
    }
}

// An optimum is reported only with a solution that maps onto the input
// model and passes the verdict on an answer: a claimed one that fails it is
// an error naming the fault (the point written back with it), one that
// does not map is none, and a run stopped early keeps no failing point.
TEST(pmip_result, an_answer_needs_a_solution_that_passes_the_model_check) {
    struct check_case {
        const char* name;
        std::vector<double> root_x;
        int root_status;
        result_status expected;
        const char* message;
        bool written;
    };
    const check_case cases[] = {
        {"feasible_solution", {3, 1}, st_optimal, result_status::optimum, nullptr, true},
        {"row_violated",
         {3, 3},
         st_optimal,
         result_status::error,
         "The LP answer of model <tiny> fails the point check: row <r1> (1)",
         true},
        {"column_bound_violated",
         {4, 0},
         st_optimal,
         result_status::error,
         "fails the point check: column <x0> (0) = 4 is above its upper bound 3",
         true},
        {"row_violated_after_time_limit",
         {3, 3},
         st_time_limit,
         result_status::timeout,
         "PMIP result: no solution of the run maps onto the input model",
         false},
        {"wrong_length",
         {3},
         st_optimal,
         result_status::unknown,
         "PMIP result: no solution of the run maps onto the input model",
         false},
    };
    for (const check_case& c : cases) {
        SCOPED_TRACE(c.name);
        result_fixture f;
        f.root->feasible = f.root->optimal_ = true;
        f.root->status = c.root_status;
        f.root->final_solution = solution_of(c.root_x, -11.0);
        EXPECT_EQ(f.sched->process_result(), c.expected);
        EXPECT_EQ(f.model->get_solution().is_valid(), c.written);
        if (c.message != nullptr) {
            EXPECT_TRUE(f.env.logged_part(c.message)) << c.message;
        }
    }
}

// A maximisation: the report prints the objective in its own sense and the
// model gets back its coefficients, sense, objective and dual bound.
TEST(pmip_result, a_maximisation_is_written_back_in_its_own_sense) {
    result_fixture f;
    const double cost0 = -f.model->get_objective_coef(0);  // negated for the run
    f.root->feasible = f.root->optimal_ = true;
    f.root->status = st_optimal;
    f.root->final_solution = solution_of({3, 1}, -11.0);
    pmip::node_result_info record;
    record.node_id = 0;
    record.worker_id = 0;
    record.obj_value = -11.0;
    record.info.dual_bound = -11.5;
    record.info.solve_gap = 0.0;
    f.sched->root_record = record;
    f.sched->tree.update_best_node(record);

    EXPECT_EQ(f.sched->process_result(), result_status::optimum);
    EXPECT_TRUE(f.model->get_maximization());
    EXPECT_EQ(f.model->get_objective_coef(0), cost0);
    EXPECT_DOUBLE_EQ(f.model->get_solution().get_objective_value(), 11.0);
    EXPECT_DOUBLE_EQ(f.model->get_solution_info().dual_bound, 11.5);
    EXPECT_TRUE(f.env.logged_part(" final objective value = 11.000000000000   {obj_sense = max}"));
    EXPECT_FALSE(f.sched->obj_inverted);
    // The controller's copy stays in the run's sense.
    EXPECT_DOUBLE_EQ(f.sched->get_best_solution().get_objective_value(), -11.0);
}

TEST(pmip_result, final_objective_is_the_smallest_known) {
    result_fixture f;
    f.sched->node_incumbent_obj.store(-5.0);
    EXPECT_EQ(f.sched->calc_final_best_obj_value(), -5.0);
    f.sched->root_incumbent_obj.store(-7.0);
    EXPECT_EQ(f.sched->calc_final_best_obj_value(), -7.0);
    f.root->feasible = true;
    f.root->final_solution = solution_of({3, 1}, -11.0);
    EXPECT_EQ(f.sched->calc_final_best_obj_value(), -11.0);
}

// build_full_solution maps a node's solution onto the input columns by name.
TEST(pmip_result, build_full_solution_maps_by_column_name) {
    result_fixture f;
    // A node over x1 alone (2 x1 <= 3, x1 integer in [0, 5]), presolved and
    // solved by its presolve.
    auto st = std::make_shared<zb::lp::lp_storage>();
    st->add_var(zb::lp::name_string("x1"));
    st->col_info(0).set_var_type(zb::lp::var_type::integer);
    st->set_var_bound_info(0, 0, 5);
    st->update_objective_size(1);
    st->add_objective_item(0, -2);
    st->add_row_info(zb::lp::ineq_type::less_equal, zb::lp::name_string("r"));
    st->set_row_borders(0, -inf, 3);
    st->add_cell(0, 0, 2);
    st->validate_data();
    st->build_var_map();
    auto node = f.sched->create_new_mip_node();
    ASSERT_TRUE(node->presolve.init_pre_model(*model_of(st), "node", 60.0, nullptr));
    ASSERT_TRUE(node->presolve.run_presolve());
    double objective = inf;
    if (node->presolve.is_presolve_optimal()) {
        ASSERT_TRUE(node->presolve.run_postsolve(node->presolve.get_own_solution(), objective));
    } else {
        linhg::linh_wrapper solver;
        solver.init(true);
        ASSERT_TRUE(solver.do_solve_ex(node->presolve.get_presolved_model()));
        ASSERT_TRUE(node->presolve.run_postsolve(solver.get_main_lp_model().get_solution(), objective));
    }

    zb::lp::lp_solution out = solution_of({7, 7}, 2.0);
    ASSERT_TRUE(f.sched->build_full_solution(out, node));
    ASSERT_EQ(out.get_x_size(), 2u);
    EXPECT_EQ(out.get_x(0), 0.0);  // not in the node: 0
    EXPECT_NEAR(out.get_x(1), 1.0, 1e-9);
    EXPECT_NEAR(out.get_objective_value(), -2.0, 1e-9);  // the input model's (run) objective
    EXPECT_FALSE(out.is_valid());
    EXPECT_TRUE(f.env.logged_part("Full solution (size = 2) was built from node[id=1]."));
}

TEST(pmip_result, build_full_solution_refusals) {
    result_fixture f;
    zb::lp::lp_solution out = solution_of({1, 1}, 2.0);
    // A node that was never presolved has no model.
    EXPECT_FALSE(f.sched->build_full_solution(out, f.sched->get_node(0)));
    EXPECT_TRUE(f.env.logged("Model in node[id=0] is empty."));
    EXPECT_EQ(out.get_x(0), 1.0);  // untouched

    pmip::pm_scheduler empty;
    EXPECT_FALSE(empty.build_full_solution(out, nullptr));
    EXPECT_TRUE(f.env.logged("Input model of PMIP scheduler is empty."));
}

}  // namespace
}  // namespace zb::kova::testing
