// The worker threads: node hand-over, the interrupts of root and node
// solves, the objective cut, the node solve settings, the root's own solve
// and result queries, and the node worker's loop when it holds no node.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <future>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/base/time.h"
#include "core/testing/service_env.h"
#include "model/lp_model.h"
#include "model/lp_storage.h"
#include "solvers/linh/wrapper/linh_wrapper.h"
#include "solvers/linh/wrapper/linh_param.h"
#include "solvers/pmip/mip_node.h"
#include "solvers/pmip/node_worker.h"
#include "solvers/pmip/pm_scheduler.h"
#include "solvers/pmip/root_worker.h"
#include "solvers/pmip/tests/pmip_test_util.h"

namespace zb::kova::testing {
namespace {

using pmip::c_no_node;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// max (or min) 5x + 4y s.t. 6x + 4y <= 24, x + 2y <= 6, x, y >= 0 integer,
// with an objective offset.
std::shared_ptr<zb::lp::lp_model> textbook_mip(bool maximise, double offset = 0.0) {
    auto st = std::make_shared<zb::lp::lp_storage>();
    st->set_model_name("textbook");
    st->update_objective_size(2);
    const double costs[] = {5, 4};
    for (std::size_t j = 0; j < 2; ++j) {
        st->add_var(zb::lp::name_string(j == 0 ? "x" : "y"));
        st->col_info(j).set_var_type(zb::lp::var_type::integer);
        st->set_var_bound_info(j, 0, inf);
        st->add_objective_item(j, costs[j]);
    }
    st->add_row_info(zb::lp::ineq_type::less_equal, zb::lp::name_string("r0"));
    st->set_row_borders(0, -inf, 24);
    st->add_cell(0, 0, 6);
    st->add_cell(0, 1, 4);
    st->add_row_info(zb::lp::ineq_type::less_equal, zb::lp::name_string("r1"));
    st->set_row_borders(1, -inf, 6);
    st->add_cell(1, 0, 1);
    st->add_cell(1, 1, 2);
    st->set_maximization(maximise);
    st->set_objective_offset(offset);
    st->validate_data();
    st->build_var_map();
    auto model = std::make_shared<zb::lp::lp_model>();
    EXPECT_TRUE(model->init_from_storage(st, false));
    return model;
}

// Market split: binaries x with a[r] x + s+ - s- = b[r] (b half the row sum)
// for each row, minimising the slacks; branch and bound needs seconds on it.
std::shared_ptr<zb::lp::lp_model> market_split(std::size_t binaries, std::size_t rows) {
    auto st = std::make_shared<zb::lp::lp_storage>();
    st->set_model_name("market_split");
    const std::size_t columns = binaries + 2 * rows;
    st->update_objective_size(columns);
    for (std::size_t j = 0; j < columns; ++j) {
        st->add_var(zb::lp::name_string("c" + std::to_string(j)));
        const bool binary = j < binaries;
        if (binary) st->col_info(j).set_var_type(zb::lp::var_type::binary);
        st->set_var_bound_info(j, 0, binary ? 1 : inf);
        st->add_objective_item(j, binary ? 0.0 : 1.0);
    }
    std::uint32_t seed = 12345;
    for (std::size_t r = 0; r < rows; ++r) {
        st->add_row_info(zb::lp::ineq_type::equality, zb::lp::name_string("r" + std::to_string(r)));
        double sum = 0;
        for (std::size_t j = 0; j < binaries; ++j) {
            seed = seed * 1103515245u + 12345u;
            const double a = static_cast<double>((seed >> 16) % 100);
            sum += a;
            if (a != 0) st->add_cell(r, j, a);
        }
        st->set_row_borders(r, std::floor(sum / 2), std::floor(sum / 2));
        st->add_cell(r, binaries + 2 * r, 1);
        st->add_cell(r, binaries + 2 * r + 1, -1);
    }
    st->validate_data();
    st->build_var_map();
    auto model = std::make_shared<zb::lp::lp_model>();
    EXPECT_TRUE(model->init_from_storage(st, false));
    return model;
}

// Polls `done` every 10 ms for up to `seconds`.
template <typename F>
bool eventually(F done, int seconds = 60) {
    for (int i = 0; i < seconds * 100; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

// A scheduler over `model` with its tree (and so the root node) set up, as
// the run has it when the workers are made.
struct worker_env : zb::testing::service_env {
    worker_env() : zb::testing::service_env(linhg::linh_param::rows(), "velmar_pmip_worker") {
        params().set_values_from_str_map({{"linh.pmip_threads", "2"}});
    }

    std::shared_ptr<pmip::pm_scheduler> scheduler(const std::shared_ptr<zb::lp::lp_model>& model,
                                                  double time_limit = 60.0) {
        auto s = std::make_shared<pmip::pm_scheduler>();
        pmip::work_desc desc;
        desc.thread_count = 2;
        desc.time_limit = time_limit;
        desc.mip_abs_gap = 0.25;
        s->init(desc);
        s->set_model(model);
        s->timer.start();
        EXPECT_TRUE(s->tree.init(s.get(), s->desc));
        return s;
    }
};

TEST(pmip_worker, node_hand_over_to_node_and_root_workers) {
    worker_env env;
    auto sched = env.scheduler(textbook_mip(false));
    pmip::node_worker worker;
    ASSERT_TRUE(worker.init(3, sched.get()));
    const std::string name = worker.wrapper.solver->solver_name;

    worker.set_node(c_no_node);  // nothing changes, not even the name
    EXPECT_EQ(worker.node_id, c_no_node);
    EXPECT_EQ(worker.pack.node_id, c_no_node);
    EXPECT_EQ(worker.wrapper.solver->solver_name, name);

    worker.set_node(7);
    EXPECT_EQ(worker.node_id, 7u);
    EXPECT_EQ(worker.pack.node_id, 7u);
    EXPECT_EQ(worker.wrapper.solver->solver_name, "worker_3^node[id=7]");
    EXPECT_FALSE(env.logged_part("wrong node_id"));

    worker.set_node(0);  // taken all the same
    EXPECT_EQ(worker.node_id, 0u);
    EXPECT_TRUE(env.logged("Worker_3: wrong node_id, only root should have node_id = 0. "));

    pmip::root_worker root;
    ASSERT_TRUE(root.init(0, sched.get()));
    EXPECT_EQ(root.wrapper.solver->solver_name, "worker_0^node[id=0]_root");
    root.set_node(5);
    EXPECT_TRUE(env.logged("Worker_0: wrong node_id, root should have node_id = 0. "));
    EXPECT_EQ(root.node_id, 0u);
    EXPECT_EQ(sched->get_node(0)->get_worker(), nullptr);
    root.set_node(0);
    EXPECT_EQ(sched->get_node(0)->get_worker(), &root);
}

TEST(pmip_worker, initialisation_sets_one_thread_limits_and_deadlines) {
    const struct {
        const char* id;
        double time_limit;
        double root_linh_limit;
        double node_linh_limit;
    } cases[] = {
        {"long", 60.0, 60.0, 60.0},
        // A root limit under 0.5 s gives 0.5 s; a node gets at least 1 s.
        {"tiny", 0.2, 0.5, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        worker_env env;
        auto sched = env.scheduler(textbook_mip(false), c.time_limit);
        sched->desc.iteration_limit = 1234;
        sched->desc.mip_log_iter_limit = 56;
        sched->desc.gap_threshold = 0.125;

        const double before = zb::get_system_time_sec();
        pmip::root_worker root;
        ASSERT_TRUE(root.init(0, sched.get()));
        pmip::node_worker worker;
        ASSERT_TRUE(worker.init(1, sched.get()));
        const double after = zb::get_system_time_sec();

        const linh::HgOptions& root_options = root.wrapper.solver->getOptions();
        EXPECT_EQ(root_options.time_limit, c.root_linh_limit);
        EXPECT_EQ(root_options.threads, 1);
        EXPECT_EQ(root_options.parallel, "false");
        EXPECT_EQ(root.model.get_cols(), 2u);  // a copy of the input model
        EXPECT_GE(root.pack.time_deadline, before + 5 * c.time_limit);
        EXPECT_LE(root.pack.time_deadline, after + 5 * c.time_limit);
        EXPECT_EQ(root.pack.node_id, 0u);

        EXPECT_EQ(worker.pack.worker_id, 1u);
        EXPECT_EQ(worker.pack.node_id, c_no_node);
        EXPECT_GE(worker.pack.time_deadline, before + c.time_limit + 10);
        EXPECT_LE(worker.pack.time_deadline, after + c.time_limit + 10);
        for (const linhg::callback_pack* p : {&root.pack, &worker.pack}) {
            EXPECT_EQ(p->iteration_limit, 1234u);
            EXPECT_EQ(p->mip_log_iter_limit, 56u);
            EXPECT_EQ(p->gap_threshold, 0.125);
            EXPECT_TRUE(p->interrupt_query && p->improving_solution_notify && p->objective_notify);
        }
        worker.setup_parameter();
        const linh::HgOptions& node_options = worker.wrapper.solver->getOptions();
        EXPECT_EQ(node_options.threads, 1);
        EXPECT_EQ(node_options.parallel, "false");
        EXPECT_LE(node_options.time_limit, c.node_linh_limit);
        EXPECT_GE(node_options.time_limit, c.node_linh_limit - 1.0);
        if (c.node_linh_limit == 1.0) {
            EXPECT_EQ(node_options.time_limit, 1.0);
        }
    }
}

TEST(pmip_worker, a_root_worker_needs_an_input_model) {
    worker_env env;
    pmip::pm_scheduler sched;  // no model handed over
    pmip::root_worker root;
    EXPECT_FALSE(root.init(0, &sched));
    EXPECT_TRUE(env.logged("Unable to initialize Root worker - scheduler input model is empty!"));
    EXPECT_TRUE(root.model.is_empty());
}

TEST(pmip_worker, the_node_interrupt_stops_on_request_or_a_bound_above_the_best) {
    const struct {
        const char* id;
        bool forced;
        bool stop;
        double best_bound;
        double global;
        bool first;   // the answer of the first poll
        bool second;  // the answer of the next poll
        bool cut;
    } cases[] = {
        {"quiet", false, false, 1.0, 5.0, false, false, false},
        {"bound_equal", false, false, 5.0, 5.0, false, false, false},
        {"bound_above", false, false, 5.5, 5.0, false, true, true},
        {"stop_requested", false, true, 5.5, 5.0, true, true, false},
        {"forced", true, false, 1.0, 5.0, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        worker_env env;
        auto sched = env.scheduler(textbook_mip(false));
        pmip::node_worker worker;
        ASSERT_TRUE(worker.init(2, sched.get()));
        worker.set_node(4);
        worker.pack.check_global_obj_val = true;
        worker.pack.best_bound = c.best_bound;
        sched->global_best_obj = c.global;
        worker.stop = c.stop;
        EXPECT_EQ(worker.pack.interrupt_query(c.forced), c.first);
        EXPECT_EQ(worker.forced_stop.load(), c.forced);
        EXPECT_EQ(worker.pack.interrupt_query(false), c.second);
        EXPECT_EQ(worker.cut_by_bound.load(), c.cut);
        EXPECT_EQ(env.logged("worker_2^node[id=4] terminated the node solving because dual bound (5.500000) of "
                             "current node exceeded global objective function value (5.000000)"),
                  c.cut);
    }
}

TEST(pmip_worker, the_bound_test_is_off_without_the_global_objective_check) {
    worker_env env;
    auto sched = env.scheduler(textbook_mip(false));
    pmip::node_worker worker;
    ASSERT_TRUE(worker.init(1, sched.get()));
    worker.pack.check_global_obj_val = false;
    worker.pack.best_bound = 10.0;
    sched->global_best_obj = 1.0;
    EXPECT_FALSE(worker.pack.interrupt_query(false));
    EXPECT_FALSE(worker.pack.interrupt_query(false));
    EXPECT_FALSE(worker.stop.load());
}

TEST(pmip_worker, the_root_interrupt_ends_the_run_on_a_forced_stop) {
    const struct {
        const char* id;
        bool forced;
        bool stop;
        bool answer;
    } cases[] = {{"quiet", false, false, false}, {"stop", false, true, true}, {"forced", true, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        worker_env env;
        auto sched = env.scheduler(textbook_mip(false));
        pmip::root_worker root;
        ASSERT_TRUE(root.init(0, sched.get()));
        root.stop = c.stop;
        EXPECT_EQ(root.pack.interrupt_query(c.forced), c.answer);
        EXPECT_EQ(sched->user_termination.load(), c.forced);
    }
}

TEST(pmip_worker, incumbents_reach_the_scheduler) {
    worker_env env;
    auto sched = env.scheduler(textbook_mip(false));
    pmip::root_worker root;
    ASSERT_TRUE(root.init(0, sched.get()));
    pmip::node_worker worker;
    ASSERT_TRUE(worker.init(1, sched.get()));
    // The root solves the input model itself: it stores every value.
    root.pack.improving_solution_notify(-3.0);
    root.pack.improving_solution_notify(-1.0);
    EXPECT_EQ(sched->root_incumbent_obj.load(), -1.0);
    root.pack.objective_notify(-2.0);
    EXPECT_EQ(sched->global_best_obj.load(), -2.0);
    // A node solve's figures are of its reduced model, unchecked on the
    // input model: they neither become an incumbent nor prune (concurrent
    // ones neither); only its mapped and checked point does.
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&worker, t] {
            for (int i = 0; i < 200; ++i) {
                worker.pack.improving_solution_notify(-8.0 - t * 200 - i);
                worker.pack.objective_notify(-8.0 - t * 200 - i);
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(sched->node_incumbent_obj.load(), inf);
    EXPECT_EQ(sched->global_best_obj.load(), -2.0);
    EXPECT_EQ(sched->get_incumbent(), -1.0);
}

// min -sum v_j x_j over 14 binaries under two weight rows: LINH's presolve
// leaves it to the search, which takes a moment.
std::shared_ptr<zb::lp::lp_model> two_row_knapsack() {
    auto st = std::make_shared<zb::lp::lp_storage>();
    st->set_model_name("knapsack");
    st->update_objective_size(14);
    for (std::size_t r = 0; r < 2; ++r) {
        st->add_row_info(zb::lp::ineq_type::less_equal, zb::lp::name_string("r" + std::to_string(r)));
        st->set_row_borders(r, -inf, r == 0 ? 40 : 37);
    }
    for (std::size_t j = 0; j < 14; ++j) {
        st->add_var(zb::lp::name_string("c" + std::to_string(j)));
        st->col_info(j).set_var_type(zb::lp::var_type::binary);
        st->set_var_bound_info(j, 0, 1);
        st->add_objective_item(j, -static_cast<double>(7 + (j * 5) % 11));
        st->add_cell(0, j, static_cast<double>(3 + (j * 7) % 9));
        st->add_cell(1, j, static_cast<double>(2 + (j * 4) % 10));
    }
    st->validate_data();
    st->build_var_map();
    auto model = std::make_shared<zb::lp::lp_model>();
    EXPECT_TRUE(model->init_from_storage(st, false));
    return model;
}

std::vector<double> values_of(const zb::lp::lp_solution& x) {
    std::vector<double> values(x.get_x_size());
    for (std::size_t j = 0; j < values.size(); ++j) values[j] = x.get_x(j);
    return values;
}

// The shared solution keeps only checked improvements, and nobody is
// offered his own.
TEST(pmip_worker, the_shared_solution_takes_only_checked_improvements) {
    worker_env env;
    auto sched = env.scheduler(textbook_mip(true));  // min -5x - 4y in the run
    const struct {
        const char* id;
        std::vector<double> values;
        double claimed;
        bool kept;
        double shared;  // the shared objective afterwards
    } cases[] = {
        {"first", {2, 2}, -18, true, -18},
        {"worse", {1, 1}, -9, false, -18},
        {"infeasible_though_claimed_better", {5, 0}, -25, false, -18},
        {"wrong_size", {4}, -20, false, -18},
        {"better", {4, 0}, -20, true, -20},
        // The finder's figure is only a filter: the kept objective is the model's own.
        {"equal", {4, 0}, -21, false, -20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(sched->offer_incumbent(c.values, c.claimed, 0), c.kept);
        EXPECT_EQ(sched->get_shared_objective(), c.shared);
    }
    EXPECT_EQ(sched->global_best_obj.load(), -20.0);
    std::uint64_t seen = 0;
    std::vector<double> values(2, 0.0);
    EXPECT_FALSE(sched->take_incumbent(0, inf, seen, values)) << "found by worker 0 itself";
    seen = 0;
    EXPECT_FALSE(sched->take_incumbent(1, -20.0, seen, values)) << "not below the reader's own";
    seen = 0;
    EXPECT_TRUE(sched->take_incumbent(1, -19.0, seen, values));
    EXPECT_EQ(values, (std::vector<double>{4, 0}));
    EXPECT_FALSE(sched->take_incumbent(1, -19.0, seen, values)) << "nothing new since";
}

// max x + 4z + w s.t. r0: x + 4z <= side, x integer in [0, 5], z in [0, 2]
// and w in [0, w_upper] continuous: the input model of a run and the model
// of one of its nodes (a side or a bound the node's presolve changed).
std::shared_ptr<zb::lp::lp_model> edge_model(double side, double w_upper) {
    auto st = std::make_shared<zb::lp::lp_storage>();
    st->set_model_name("mixed_edge");
    st->update_objective_size(3);
    const double costs[] = {1, 4, 1};
    const double uppers[] = {5, 2, w_upper};
    for (std::size_t j = 0; j < 3; ++j) {
        st->add_var(zb::lp::name_string(std::string(1, "xzw"[j])));
        st->col_info(j).set_var_type(j == 0 ? zb::lp::var_type::integer : zb::lp::var_type::floating);
        st->set_var_bound_info(j, 0, uppers[j]);
        st->add_objective_item(j, costs[j]);
    }
    st->add_row_info(zb::lp::ineq_type::less_equal, zb::lp::name_string("r0"));
    st->set_row_borders(0, -inf, side);
    st->add_cell(0, 0, 1);
    st->add_cell(0, 1, 4);
    st->set_maximization(true);
    st->validate_data();
    st->build_var_map();
    auto model = std::make_shared<zb::lp::lp_model>();
    EXPECT_TRUE(model->init_from_storage(st, false));
    return model;
}

// max x + 4z + w s.t. x + 4z <= 6, x integer in [0, 5], z in [0, 2] and
// w in [0, 1] continuous: the optimum 7 at (2, 1, 1) among others.
std::shared_ptr<zb::lp::lp_model> mixed_edge_mip() { return edge_model(6, 1); }

// A worker's point, mapped onto the input model, is judged there with the
// MIP's feasibility tolerance before it becomes the run's solution: a point
// a node's LINH took within the tolerance in its reduced model may lie
// further out in the input model, beat the optimum by that much and then
// prune it. The row r0 (side 6) is held to the tolerance times its size 6.
TEST(pmip_worker, the_shared_solution_keeps_the_mips_feasibility_tolerance) {
    worker_env env;
    auto sched = env.scheduler(mixed_edge_mip());  // min -x - 4z - w in the run
    ASSERT_EQ(linhg::linh_param::get_double(linhg::linh_param::mip_feasibility_tolerance), 1e-6);
    const struct {
        const char* id;
        std::vector<double> values;
        bool kept;
        double shared;  // the shared objective afterwards
    } cases[] = {
        {"optimum", {2, 1, 1}, true, -7},
        {"row_1e-5_outside", {2, 1.0000025, 1}, false, -7},
        {"bound_2.5e-6_outside", {2, 1, 1.0000025}, false, -7},
        {"integrality_2.5e-6_off", {1.9999975, 1.00000075, 1}, false, -7},
        {"row_5e-7_outside_is_within", {2, 1.000000125, 1}, true, -7.0000005},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const double claimed = -(c.values[0] + 4 * c.values[1] + c.values[2]);
        EXPECT_EQ(sched->offer_incumbent(c.values, claimed, 1), c.kept);
        EXPECT_NEAR(sched->get_shared_objective(), c.shared, 1e-12);
    }
    // Only the kept objective prunes the others' nodes.
    EXPECT_NEAR(sched->global_best_obj.load(), -7.0000005, 1e-12);
}

// The run's shared solution (checked on the input model) is offered to a
// node's solve only where it is a point of the node's model, judged as the
// verdict judges a MIP's answer: a fixed 1e-6 on the bounds alone offered a
// point that breaks a row of the node, and refused one within a bound of
// 1e10 by the round-off of its last digits.
TEST(pmip_worker, a_shared_solution_is_offered_to_a_node_only_where_the_verdict_takes_it) {
    ASSERT_EQ(std::nextafter(1e10, inf) - 1e10, 0x1p-19);  // 1.9e-6: the spacing of the doubles at 1e10
    const struct {
        const char* id;
        double node_side;     // r0's side in the node (6 in the input model)
        double node_w_upper;  // w's upper bound in the node (2e10 in the input model)
        std::vector<double> shared;
        bool offered;
    } cases[] = {
        {"a_point_of_the_node", 6, 2e10, {2, 1, 1}, true},
        // The bounds and integrality hold; r0 of the node (side 5) is broken by 1.
        {"breaks_a_row_of_the_node", 5, 2e10, {2, 1, 1}, false},
        // 2 ulp above 1e10 (3.8e-6): beyond 1e-6, within its round-off.
        {"within_a_bound_of_1e10_by_its_round_off", 6, 1e10, {2, 1, 1e10 + 0x1p-18}, true},
        {"beyond_a_bound_of_1e10", 6, 1e10, {2, 1, 1e10 + 0x1p-16}, false},
        {"outside_a_bound_of_the_node", 6, 1, {2, 1, 1.5}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        worker_env env;
        auto sched = env.scheduler(edge_model(6, 2e10));
        const double claimed = -(c.shared[0] + 4 * c.shared[1] + c.shared[2]);
        ASSERT_TRUE(sched->offer_incumbent(c.shared, claimed, 0)) << "a point of the input model";
        auto node_model = edge_model(c.node_side, c.node_w_upper);
        pmip::node_worker worker;
        ASSERT_TRUE(worker.init(1, sched.get()));
        worker.start_solve(*node_model);
        std::vector<double> values;
        EXPECT_EQ(worker.offer_shared_solution(inf, values), c.offered);
        if (c.offered) {
            EXPECT_EQ(values, c.shared);
        }
    }
}

// A node's solution, mapped up through the presolves of its node and the
// root node, reaches the root worker's LINH, which takes it as its
// incumbent; the root's own solution becomes the node workers' cut.
TEST(pmip_worker, incumbents_flow_between_the_root_and_the_nodes) {
    worker_env env;
    auto input = two_row_knapsack();
    auto sched = env.scheduler(input);
    std::shared_ptr<pmip::mip_node> root_node = sched->get_node(0);
    ASSERT_TRUE(root_node);
    ASSERT_TRUE(root_node->init_presolve(*input));
    ASSERT_TRUE(root_node->compute_reduced_model());
    ASSERT_TRUE(root_node->activate());
    std::vector<std::uint64_t> children;
    ASSERT_TRUE(root_node->select_var_to_branch(children));
    std::shared_ptr<pmip::mip_node> child;
    for (std::uint64_t id : children) {
        auto node = sched->get_node(id);
        if (node->compute_reduced_model() && node->activate()) child = node;
    }
    ASSERT_TRUE(child) << "a child with a reduced model to solve";

    // A node worker's improving solution of the child, in its reduced columns.
    linhg::linh_wrapper node_solver;
    ASSERT_TRUE(node_solver.init(true));
    node_solver.set_thread_count(1);  // as the workers' solvers, which share LINH's executor
    ASSERT_TRUE(node_solver.do_solve_ex(child->presolve.get_presolved_model()));
    const zb::lp::lp_solution& reduced = node_solver.get_main_lp_model().get_solution();
    pmip::node_worker worker;
    ASSERT_TRUE(worker.init(1, sched.get()));
    worker.set_node(child->id);
    worker.pack.improving_point_notify(reduced.get_objective_value(), values_of(reduced));
    EXPECT_EQ(sched->get_shared_objective(), inf) << "mapped by the scheduler's thread, not the solve's";
    ASSERT_TRUE(sched->map_queued_point());
    const double node_value = sched->get_shared_objective();
    EXPECT_NEAR(node_value, reduced.get_objective_value(), 1e-9);

    auto root = std::make_shared<pmip::root_worker>();
    sched->root_worker = root;
    ASSERT_TRUE(root->init(0, sched.get()));
    std::vector<std::string> events;
    const auto offer = root->pack.solution_offer_query;
    root->pack.solution_offer_query = [&](double bound, std::vector<double>& values) {
        const bool offered = offer(bound, values);
        if (offered) events.push_back("offer");
        return offered;
    };
    const auto improving = root->pack.improving_point_notify;
    root->pack.improving_point_notify = [&](double value, const std::vector<double>& values) {
        events.push_back("improving " + std::to_string(value));
        improving(value, values);
    };
    root->run();
    ASSERT_TRUE(root->has_optimal_incumbent());
    // The solve is offered the node's solution once and takes it as its
    // incumbent (its progress line shows a user solution): all it finds
    // afterwards improves on it.
    auto offered = std::find(events.begin(), events.end(), "offer");
    ASSERT_NE(offered, events.end());
    EXPECT_EQ(std::count(events.begin(), events.end(), "offer"), 1);
    EXPECT_TRUE(env.logged_part("| X "));
    for (auto it = offered + 1; it != events.end(); ++it) EXPECT_LT(std::stod(it->substr(10)), node_value) << *it;

    // The root's optimum, at least as good, is the run's shared solution,
    // and a node worker cuts its node with it.
    const double root_value = root->get_final_obj();
    EXPECT_LE(root_value, node_value + 1e-9);
    EXPECT_NEAR(sched->get_shared_objective(), root_value, 1e-9);
    EXPECT_EQ(sched->global_best_obj.load(), sched->get_shared_objective());
    auto other = sched->create_new_mip_node();
    other->cutoff = inf;
    pmip::node_worker cutter;
    ASSERT_TRUE(cutter.init(2, sched.get()));
    cutter.set_node(other->id);
    ASSERT_TRUE(cutter.object_cut(*other, *input));
    EXPECT_NEAR(cutter.model.get_right_border(input->get_rows()), root_value + 0.5 * sched->desc.mip_abs_gap, 1e-9);
}

TEST(pmip_worker, the_objective_cut_needs_an_incumbent_strictly_below_the_cutoff) {
    const struct {
        const char* id;
        double incumbent;  // +inf: none
        double cutoff;
        bool cut;
    } cases[] = {
        {"no_incumbent", inf, inf, false},
        {"equal", -10.0, -10.0, false},
        {"above", -5.0, -10.0, false},
        {"below", -12.0, -10.0, true},
        {"below_infinite_cutoff", -12.0, inf, true},
        {"nan_cutoff", -12.0, nan, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        worker_env env;
        auto input = textbook_mip(false, 3.0);
        auto sched = env.scheduler(input);
        sched->root_incumbent_obj = c.incumbent;
        auto node = sched->create_new_mip_node();
        node->cutoff = c.cutoff;
        pmip::node_worker worker;
        ASSERT_TRUE(worker.init(1, sched.get()));
        worker.set_node(node->id);
        const zb::lp::lp_model& presolved = *input;
        EXPECT_EQ(worker.object_cut(*node, presolved), c.cut);
        EXPECT_EQ(presolved.get_rows(), 2u);  // the shared model is never changed
        if (!c.cut) continue;
        ASSERT_EQ(worker.model.get_rows(), 3u);
        // The objective row, bounded by the incumbent less the offset plus half the absolute gap.
        EXPECT_EQ(worker.model.get_right_border(2), c.incumbent - 3.0 + 0.5 * 0.25);
        EXPECT_EQ(worker.model.get_left_border(2), -inf);
        EXPECT_EQ(worker.model.get_cell_value(2, 0), 5.0);
        EXPECT_EQ(worker.model.get_cell_value(2, 1), 4.0);
        // The node's cutoff stays.
        if (std::isnan(c.cutoff)) {
            EXPECT_TRUE(std::isnan(node->cutoff.load()));
        } else {
            EXPECT_EQ(node->cutoff.load(), c.cutoff);
        }
    }
}

// A split lowers a running node's cutoff while the node's worker reads it
// for its own cut; under ThreadSanitizer this shows an unguarded cutoff.
TEST(pmip_worker, a_split_lowers_the_cutoff_while_the_worker_reads_it) {
    worker_env env;
    auto input = textbook_mip(false);
    auto sched = env.scheduler(input);
    auto node = sched->create_new_mip_node();
    ASSERT_TRUE(node->init(c_no_node, inf));
    node->model.assign_from(*input);
    pmip::node_worker worker;
    ASSERT_TRUE(worker.init(1, sched.get()));
    worker.set_node(node->id);
    constexpr int rounds = 200;
    auto split = std::async(std::launch::async, [&] {
        for (int i = 1; i <= rounds; ++i) {
            sched->node_incumbent_obj = -static_cast<double>(i);
            EXPECT_TRUE(node->obj_cut());
        }
    });
    do {
        worker.object_cut(*node, *input);
    } while (split.wait_for(std::chrono::seconds(0)) != std::future_status::ready);
    split.get();
    EXPECT_EQ(node->cutoff.load(), -static_cast<double>(rounds));
    EXPECT_EQ(node->model.get_rows(), 2u + rounds);
    // The incumbent no longer lies below the cutoff.
    EXPECT_FALSE(worker.object_cut(*node, *input));
}

TEST(pmip_worker, a_worker_without_a_node_only_sleeps_until_terminated) {
    const struct {
        const char* id;
        bool terminate_first;
    } cases[] = {{"terminated_before_run", true}, {"terminated_while_idle", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        worker_env env;
        auto sched = env.scheduler(textbook_mip(false));
        auto worker = std::make_shared<pmip::node_worker>();
        ASSERT_TRUE(worker->init(1, sched.get()));
        if (c.terminate_first) worker->do_terminate();
        auto done = std::async(std::launch::async, [worker] { worker->run(); });
        if (!c.terminate_first) {
            EXPECT_EQ(done.wait_for(std::chrono::milliseconds(350)), std::future_status::timeout);
            worker->do_terminate();
        }
        ASSERT_EQ(done.wait_for(std::chrono::seconds(30)), std::future_status::ready);
        EXPECT_TRUE(env.logged("MIP <worker_1 > : has started"));
        EXPECT_TRUE(env.logged("MIP <worker_1 > was terminated: stop = true"));
        EXPECT_TRUE(env.logged("   MIP <worker_1 > : completed. Last node[id=-1]"));
        EXPECT_FALSE(env.logged_part("Presolve")) << "nothing was solved";
        EXPECT_EQ(worker->wrapper.solver->getModelStatus(), linh::HgModelStatus::kNotset);
    }
}

TEST(pmip_worker, withdrawing_a_node_stops_a_solve_only_while_busy) {
    worker_env env;
    auto sched = env.scheduler(textbook_mip(false));
    pmip::node_worker worker;
    ASSERT_TRUE(worker.init(1, sched.get()));
    worker.end_running();
    EXPECT_TRUE(worker.running_end.load());
    EXPECT_FALSE(worker.stop.load());
    worker.running_end = false;
    worker.set_node(1);
    worker.set_busy();
    worker.end_running();
    EXPECT_TRUE(worker.running_end.load());
    EXPECT_TRUE(worker.stop.load());
    // The pack reset before a solve clears the stop and the bound flag.
    worker.cut_by_bound = true;
    worker.pack.best_bound = 3.0;
    worker.pack.local_iterations = 9;
    worker.setup_callback();
    EXPECT_FALSE(worker.stop.load());
    EXPECT_FALSE(worker.cut_by_bound.load());
    EXPECT_EQ(worker.pack.best_bound, -inf);
    EXPECT_EQ(worker.pack.local_iterations, 0u);
    EXPECT_EQ(worker.pack.last_gap, inf);
}

TEST(pmip_worker, the_root_solves_the_whole_model_and_reports_in_its_own_sense) {
    const struct {
        const char* id;
        bool maximise;
        double objective;  // in the model's own sense
        const char* sense;
    } cases[] = {{"max", true, 20.0, "max"}, {"min", false, 0.0, "min"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        worker_env env;
        auto sched = env.scheduler(textbook_mip(c.maximise));
        auto root = std::make_shared<pmip::root_worker>();
        sched->root_worker = root;
        ASSERT_TRUE(root->init(0, sched.get()));
        EXPECT_TRUE(std::isinf(root->get_final_obj())) << "nothing solved yet";
        auto done = std::async(std::launch::async, [root] { root->run(); });
        ASSERT_EQ(done.wait_for(std::chrono::seconds(60)), std::future_status::ready);
        EXPECT_FALSE(root->is_busy());
        EXPECT_TRUE(root->is_end());
        EXPECT_FALSE(root->is_unknown());
        EXPECT_NEAR(root->get_final_obj(), -c.objective, 1e-9);  // the run's minimisation sense
        const zb::lp::lp_solution& x = root->get_final_solution();
        ASSERT_EQ(x.get_x_size(), 2u);
        if (c.maximise) {
            EXPECT_NEAR(x.get_x(0), 4.0, 1e-9);
            EXPECT_NEAR(x.get_x(1), 0.0, 1e-9);
        }
        const std::string value = c.maximise ? "20.000000000" : "0.000000000";
        EXPECT_TRUE(env.logged_part("Root worker(solver) is finished - root node is best;  Objective value = " + value +
                                    " {" + c.sense + "};  Solving duration = "));
        EXPECT_TRUE(env.logged("   MIP <worker_0 > : completed. Last node[id=0]"));
        EXPECT_FALSE(sched->get_node(0)->node_timer.running);
        root->print_result();
        EXPECT_TRUE(env.logged("Root solver mod status = Optimal(7); [solution size = 2]  Root worker is optimal"));
        EXPECT_TRUE(env.logged_part("Root solver objc value = " + value));
        EXPECT_FALSE(env.logged_part("Root worker has no feasible solution"));
    }
}

// A root thread that ends after its run has finished (it was released at
// the end of the run) solves but leaves the finished run's best record alone.
TEST(pmip_worker, a_root_ending_after_its_run_finished_reports_nothing_into_it) {
    worker_env env;
    auto sched = env.scheduler(textbook_mip(true));
    auto root = std::make_shared<pmip::root_worker>();
    sched->root_worker = root;
    ASSERT_TRUE(root->init(0, sched.get()));
    sched->finish_run();
    ASSERT_TRUE(sched->is_finished());
    auto done = std::async(std::launch::async, [root] { root->run(); });
    ASSERT_EQ(done.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_TRUE(root->is_end()) << "the released root still solves";
    const pmip::node_result_info best = sched->tree.get_best_info();
    EXPECT_EQ(best.node_id, c_no_node);
    EXPECT_EQ(best.obj_value, inf);
    EXPECT_FALSE(env.logged_part("root node is best"));
    EXPECT_TRUE(env.logged_part("Root worker(solver) is finished;  Objective value = "));
}

TEST(pmip_worker, a_root_without_a_solution_answers_infinity_and_warns) {
    worker_env env;
    auto sched = env.scheduler(textbook_mip(false));
    pmip::root_worker root;
    ASSERT_TRUE(root.init(0, sched.get()));
    EXPECT_TRUE(root.is_unknown());
    EXPECT_FALSE(root.is_end());
    EXPECT_EQ(root.get_final_obj(), inf);
    root.get_final_solution();
    EXPECT_TRUE(env.logged("Root worker has no feasible solution - returning invalid solution!"));
    root.print_result();
    EXPECT_TRUE(env.logged_part("Root worker is unknown"));
}

TEST(pmip_worker, a_node_withdrawn_during_its_solve_is_still_reported) {
    worker_env env;
    auto input = market_split(30, 3);
    auto sched = env.scheduler(input);
    auto node = sched->create_new_mip_node();
    ASSERT_TRUE(node->init(c_no_node, inf));
    ASSERT_TRUE(node->init_presolve(*input));
    ASSERT_TRUE(node->compute_reduced_model());
    ASSERT_FALSE(node->presolve.get_presolved_model().is_empty());
    const std::string id = std::to_string(node->id);

    auto worker = std::make_shared<pmip::node_worker>();
    sched->workers = {nullptr, worker};
    ASSERT_TRUE(worker->init(1, sched.get()));
    worker->set_node(node->id);
    node->set_worker(worker.get());
    worker->set_busy();
    auto done = std::async(std::launch::async, [worker] { worker->run(); });
    // The solve has begun: withdraw the node.
    ASSERT_TRUE(eventually([&] { return env.logged_part("- worker_1^node[id=" + id + "]"); }));
    worker->end_running();
    EXPECT_TRUE(worker->stop.load());
    // The solve stops at its next poll and its result is reported all the same.
    EXPECT_TRUE(eventually([&] { return !worker->is_busy(); }));
    EXPECT_TRUE(env.logged_part("MIP <worker_1 > : processed node[id=" + id + "]"));
    worker->do_terminate();
    ASSERT_EQ(done.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_TRUE(env.logged("   MIP <worker_1 > : completed. Last node[id=" + id + "]"));
    EXPECT_FALSE(worker->running_end.load()) << "cleared once the node was left";
    // The shared reduced model was solved as it is: no incumbent, no cut.
    EXPECT_TRUE(worker->model.is_empty());
}

}  // namespace
}  // namespace zb::kova::testing
