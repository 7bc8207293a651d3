// The search tree and its nodes: node states and their containers, the
// order of the node sets, branching (column choice, split value, children),
// the objective cut, result intake, closing up and down the tree, the best
// node record and the initial build.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/testing/service_env.h"
#include "core/testing/test_root.h"
#include "core/threads/thread_manager.h"
#include "model/lp_model.h"
#include "model/lp_storage.h"
#include "solvers/linh/wrapper/linh_wrapper.h"
#include "solvers/linh/wrapper/linh_param.h"
#include "solvers/pmip/base_worker.h"
#include "solvers/pmip/root_worker.h"
#include "solvers/pmip/mip_node.h"
#include "solvers/pmip/mip_tree.h"
#include "solvers/pmip/pm_scheduler.h"
#include "solvers/pmip/tests/pmip_test_util.h"
#include "solvers/testing/lp_builder.h"

namespace zb::kova::testing {
namespace {

using pmip::c_no_node;
using pmip::node_status;
using zb::result_status;

// LINH model statuses the tree tells apart.
constexpr int status_optimal = 7, status_infeasible = 8, status_time_limit = 13, status_other = 10;

// Input of make_model for one column. The column gets cost 1 and a cell of value 1 per listed row,
// so the length of `rows` is its cell count, which the branching tests use to steer which column
// is split.
struct column_spec {
    std::string name;
    double lb;
    double ub;
    zb::lp::var_type kind;
    std::vector<std::uint64_t> rows;  // rows with a cell of this column
};

// min sum of the columns s.t. one row "<= 10" per row index used.
std::shared_ptr<zb::lp::lp_model> make_model(const std::vector<column_spec>& columns) {
    auto st = std::make_shared<zb::lp::lp_storage>();
    st->set_model_name("node");
    std::uint64_t row_count = 0;
    // Row indices are zero-based, so the highest index used plus one is the row count. An index
    // that no column names still gets its row: rows {0, 2} make three rows, r1 without cells.
    for (const auto& c : columns)
        for (auto r : c.rows) row_count = std::max(row_count, r + 1);
    for (std::uint64_t r = 0; r < row_count; ++r) {
        st->add_row_info(zb::lp::ineq_type::less_equal, zb::lp::name_string("r" + std::to_string(r)));
        // With all cells equal to 1, a row says that the sum of its columns is at most 10; there
        // is no lower side, so columns without a lower bound stay unbounded below.
        st->set_row_borders(r, -inf, 10);
    }
    st->update_objective_size(columns.size());
    for (std::uint64_t j = 0; j < columns.size(); ++j) {
        st->add_var(zb::lp::name_string(columns[j].name));
        st->col_info(j).set_var_type(columns[j].kind);
        st->set_var_bound_info(j, columns[j].lb, columns[j].ub);
        st->add_objective_item(j, 1);
        for (auto r : columns[j].rows) st->add_cell(r, j, 1);
    }
    st->validate_data();
    st->build_var_map();
    auto model = std::make_shared<zb::lp::lp_model>();
    // A failed conversion marks the test as failed but still returns the model, so the caller goes
    // on with whatever the model holds.
    EXPECT_TRUE(model->init_from_storage(st, false));
    return model;
}

// A worker without a solver or thread, giving the tree preset answers. A test sets `objective` and
// `gap` before it reports a result, and reads `end_calls` to see how often the tree told the
// worker to stop. The id is set directly, without the common init, so there is no scheduler behind
// it.
class fake_worker : public pmip::base_worker {
public:
    explicit fake_worker(std::uint32_t id, bool node_worker = true) : node(node_worker) { worker_id = id; }
    bool is_node_worker() const override { return node; }
    void end_running() override { ++end_calls; }
    double get_objective_value() const override { return objective; }
    zb::result_status get_rez_status() const override { return result_status::optimum; }
    double get_mip_gap() const override { return gap; }
    double get_mip_dual_bound() const override { return objective; }
    std::uint64_t get_simplex_total_iteration_count() const override { return 7; }

    bool node;
    std::atomic<int> end_calls{0};
    double objective = 5.0;
    double gap = 0.0;
};

// A scheduler with its tree set up for `threads` workers over `input`.
class tree_fixture : public ::testing::Test {
protected:
    // Sets up the scheduler in the order a test relies on: init makes the tree and its root node,
    // then the model and the clock follow. A root worker that never runs is marked busy, since the
    // tree hands out no nodes once the root worker is done. `workers` stays as it is; tests that
    // need node workers fill it themselves.
    void start(std::uint32_t threads, std::shared_ptr<zb::lp::lp_model> input, double limit = 600.0) {
        desc.thread_count = threads;
        desc.time_limit = limit;
        sched->init(desc);
        sched->set_model(input);
        sched->timer.start();
        ASSERT_TRUE(tree().root);  // made by the scheduler's init
        root_worker = std::make_shared<pmip::root_worker>();
        root_worker->busy = true;
        sched->root_worker = root_worker;
    }
    pmip::mip_tree& tree() { return sched->tree; }

    // A presolved and activated node made from `model`.
    std::shared_ptr<pmip::mip_node> ready_node(const zb::lp::lp_model& model, std::uint64_t parent = c_no_node) {
        // The tree's own root is used for the first parentless node, while it is still the sole
        // node. Passing parent 0 always makes a new node below the root, which lets a test build
        // many independent nodes from models of its choice.
        auto node = parent == c_no_node && sched->get_node_count() == 1 ? tree().root : sched->create_new_mip_node();
        node->init(parent, inf);
        EXPECT_TRUE(node->init_presolve(model));
        EXPECT_TRUE(node->compute_reduced_model());
        EXPECT_TRUE(node->activate());
        return node;
    }

    // The root split into two placed children; returns their ids.
    std::vector<std::uint64_t> split_root() {
        // The root goes through the waiting set because the selection for branching takes its node
        // from there. Afterwards the root has left that set and the two children are in it, so
        // callers start from a waiting count of 2.
        auto root = ready_node(*sched->get_input_model());
        tree().insert_waiting_nodes(root->id);
        EXPECT_EQ(tree().select_waiting_node_to_branch(), root->id);
        std::vector<std::uint64_t> children;
        EXPECT_TRUE(root->select_var_to_branch(children));
        for (auto id : children) {
            // The children have to be presolved and activated before they are placed: a node
            // without a key is closed on insertion instead of waiting.
            sched->get_node(id)->compute_reduced_model();
            sched->get_node(id)->activate();
            tree().insert_waiting_nodes(id);
        }
        return children;
    }

    // The nodes' presolve makes no reductions, so every node solves the
    // model it was made from.
    struct tree_env : zb::testing::service_env {
        tree_env() : zb::testing::service_env(linhg::linh_param::rows(), "velmar_pmip_tree") {
            params().set_values_from_str_map({{"linh.presolve_reduction_limit", "0"}, {"linh.pmip_threads", "2"}});
        }
    };
    // Declared before the scheduler, so the services and parameters exist when the scheduler is
    // built and outlive it when the fixture is destroyed.
    tree_env env;
    pmip::work_desc desc;
    std::shared_ptr<pmip::pm_scheduler> sched = std::make_shared<pmip::pm_scheduler>();
    std::shared_ptr<pmip::root_worker> root_worker;
};

// The usual input: x has two cells and y one, so with equal solved counts x is the column that is
// split. Its box [0, 4] is cut at 2, giving children with x in [0, 2] and x in [2, 4].
std::shared_ptr<zb::lp::lp_model> two_integer_columns() {
    return make_model({{"x", 0, 4, zb::lp::var_type::integer, {0, 1}}, {"y", 0, 9, zb::lp::var_type::integer, {0}}});
}

// ---- records

TEST(pmip_node_status, names_and_unknown_value) {
    EXPECT_STREQ(pmip::node_status_name(node_status::new_node), "new_node");
    EXPECT_STREQ(pmip::node_status_name(node_status::branched_running), "branched_running");
    EXPECT_STREQ(pmip::node_status_name(node_status::end), "end");
    // A value outside the named states must still give a printable text, since the name goes into
    // log messages.
    EXPECT_STREQ(pmip::node_status_name(static_cast<node_status>(6)), "unknown");
}

// Two keys and whether `a` comes before `b` in the waiting and in the running order. As the cases
// show, a key holds the id, cells, columns, rows and rate, in that order.
struct key_order_case {
    const char* id;
    pmip::set_key a, b;
    bool waiting_a_first, running_a_first;
};

// The waiting order compares cells, columns, rows and then the smaller id. The running order looks
// at the rate first: with 10 cells against 9 but rates 1.0 against 9.0, `a` leads among the
// waiting nodes and `b` among the running ones.
TEST(pmip_set_key, orders_of_the_waiting_and_running_sets) {
    const key_order_case cases[] = {
        {"more_cells_first", {5, 10, 1, 1, 1.0}, {1, 9, 9, 9, 9.0}, true, false},
        {"equal_cells_more_columns", {5, 10, 3, 1, 1.0}, {1, 10, 2, 9, 1.0}, true, true},
        {"equal_cells_columns_more_rows", {5, 10, 3, 4, 1.0}, {1, 10, 3, 2, 1.0}, true, true},
        {"all_equal_smaller_id", {1, 10, 3, 4, 1.0}, {5, 10, 3, 4, 1.0}, true, true},
        {"higher_rate_first_when_running", {5, 1, 1, 1, 8.0}, {1, 10, 9, 9, 2.0}, false, true},
        {"same_id_is_same_element", {3, 99, 1, 1, 1.0}, {3, 1, 1, 1, 9.0}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(pmip::mip_node_select_waiting()(c.a, c.b), c.waiting_a_first);
        EXPECT_EQ(pmip::mip_node_select_running()(c.a, c.b), c.running_a_first);
        // For different ids exactly one of the two directions may hold, or a set would lose or
        // misplace nodes. Keys with the same id are left out here because both directions are
        // false for them; that is what makes a set treat them as one element even when their cells
        // differ, as 99 and 1 do.
        if (c.a.id != c.b.id) {
            EXPECT_NE(pmip::mip_node_select_waiting()(c.b, c.a), c.waiting_a_first);
            EXPECT_NE(pmip::mip_node_select_running()(c.b, c.a), c.running_a_first);
        }
    }
}

// The limits belong to the smaller unit: 1000 us is still printed in microseconds and 180 s in
// seconds, while 1500 us becomes 1.5 ms and 200 s becomes 3.333 min.
TEST(pmip_duration, text_picks_the_unit) {
    const std::pair<std::uint64_t, const char*> cases[] = {
        {500, "500.000 (mks)"},     {1000, "1000.000 (mks)"},     {1500, "1.500 (ms)"},
        {2500000, "2.500 (sec)"},   {180000000, "180.000 (sec)"}, {240000000, "4.000 (min)"},
        {90000000, "90.000 (sec)"}, {200000000, "3.333 (min)"},   {500000, "500.000 (ms)"},
        {800, "800.000 (mks)"},
    };
    for (const auto& [us, text] : cases) EXPECT_EQ(pmip::format_duration_us(us), text) << us;
}

TEST(pmip_scheduler, branching_counts_never_go_below_zero) {
    pmip::pm_scheduler sched;
    // Updating a column that was never counted reports false and must not leave a count behind.
    EXPECT_FALSE(sched.update_var_branch_in_solved("x", 1));
    EXPECT_EQ(sched.get_var_branch_in_solved("x"), 0u);
    struct {
        int delta;
        std::uint64_t count;
        bool result;
    } const cases[] = {{-5, 0, false}, {-3, 0, true}, {1, 4, true}, {0, 3, true}};
    // The count is set back to 3 for each case, so the cases don't build on each other. A delta of
    // -5 would give -2: the count stops at 0 and the call returns false. A delta of -3 reaches 0
    // exactly and counts as a success.
    for (const auto& c : cases) {
        sched.set_var_branch_in_solved("x", 3);
        EXPECT_EQ(sched.update_var_branch_in_solved("x", c.delta), c.result) << c.delta;
        EXPECT_EQ(sched.get_var_branch_in_solved("x"), c.count) << c.delta;
    }
}

// ---- branching

TEST(pmip_branch, split_value_of_a_column) {
    const struct {
        double lb, ub, v;
    } cases[] = {{0, 1, 0.5},  {0, 4, 2},          {-3, 5, 0},     {1.5, 2.5, 2.0}, {0, inf, 10000},
                 {-inf, 5, 0}, {-inf, -2, -10002}, {-inf, inf, 0}, {2, 2, 2}};
    // The midpoint is used for a finite box on one side of zero: [0, 4] gives 2. A box with zero
    // inside is split at 0, so [-3, 5] gives 0 and not its midpoint 1. With one infinite bound the
    // value lies 10000 from the finite one, as -10002 for an upper bound of -2, unless zero is
    // inside.
    for (const auto& c : cases) EXPECT_EQ(pmip::branch_split_value(c.lb, c.ub), c.v) << c.lb << " " << c.ub;
}

// A column to split and the bounds it must have in the left and in the right child.
struct split_case {
    const char* id;
    column_spec column;
    double left_lb, left_ub, right_lb, right_ub;
};

// A binary column is fixed to 0 on the left and to 1 on the right, although its split value is
// 0.5. The other kinds use the split value as the left child's upper and the right child's lower
// bound, so [0, 4] becomes [0, 2] and [2, 4].
TEST_F(tree_fixture, split_gives_the_children_the_two_halves) {
    const split_case cases[] = {
        {"binary", {"b", 0, 1, zb::lp::var_type::binary, {0}}, 0, 0, 1, 1},
        {"integer_box", {"i", 0, 4, zb::lp::var_type::integer, {0}}, 0, 2, 2, 4},
        {"integer_both_signs", {"i", -3, 5, zb::lp::var_type::integer, {0}}, -3, 0, 0, 5},
        {"continuous", {"c", 1.5, 2.5, zb::lp::var_type::floating, {0}}, 1.5, 2.0, 2.0, 2.5},
        {"integer_lower_bound_only", {"i", 0, inf, zb::lp::var_type::integer, {0}}, 0, 10000, 10000, inf},
        {"integer_upper_bound_only", {"i", -inf, -2, zb::lp::var_type::integer, {0}}, -inf, -10002, -10002, -2},
    };
    start(3, make_model({{"z", 0, 1, zb::lp::var_type::binary, {0}}}));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // The column in two rows that companions keep from being redundant
        // (a redundant row is removed by every presolve); it has the most
        // cells, so it is the one split.
        column_spec split_column = c.column;
        // Two cells against one each for v and w make this column the choice whatever its kind, so
        // a case tests the split and not the selection.
        split_column.rows = {0, 1};
        auto model = make_model({split_column,
                                 {"v", 0, inf, zb::lp::var_type::floating, {0}},
                                 {"w", 0, inf, zb::lp::var_type::floating, {1}}});
        auto node = sched->create_new_mip_node();
        node->init(c_no_node, inf);
        node->init_presolve(*model);
        node->compute_reduced_model();
        ASSERT_TRUE(node->activate());
        std::vector<std::uint64_t> children;
        ASSERT_TRUE(node->select_var_to_branch(children));
        ASSERT_EQ(children.size(), 2u);
        auto left = sched->get_node(children[0]);
        auto right = sched->get_node(children[1]);
        EXPECT_EQ(left->parent_id, node->id);
        // A node without a parent has depth 1, so its children are at depth 2.
        EXPECT_EQ(left->depth, 2u);
        EXPECT_EQ(node->branch_var_name, c.column.name);
        // Index 0 is the split column, the first one given to make_model. Presolve removes nothing
        // in this fixture, and the child's main model is the copy made before its presolve, so the
        // index holds in both.
        EXPECT_EQ(left->presolve.get_main_model().get_lower_limit(0), c.left_lb);
        EXPECT_EQ(left->presolve.get_main_model().get_upper_limit(0), c.left_ub);
        EXPECT_EQ(right->presolve.get_main_model().get_lower_limit(0), c.right_lb);
        EXPECT_EQ(right->presolve.get_main_model().get_upper_limit(0), c.right_ub);
        // The node's own model keeps the column's bounds.
        EXPECT_EQ(node->model.get_lower_limit(0), c.column.lb);
        EXPECT_EQ(node->model.get_upper_limit(0), c.column.ub);
    }
}

// The solved count of a column decides first and its number of cells breaks a tie. The column
// `fixed` has four cells, the most of the three, yet is not chosen while a column with room to
// split exists.
TEST_F(tree_fixture, branching_prefers_the_solved_count_then_the_cells) {
    start(3, two_integer_columns());
    struct {
        const char* id;
        std::uint64_t count_a, count_b;
        const char* chosen;
    } const cases[] = {
        {"more_cells_wins_on_equal_counts", 0, 0, "a"},
        {"higher_count_beats_more_cells", 2, 3, "b"},
        {"equal_count_more_cells", 3, 3, "a"},
    };
    // Column a has 3 cells, column b one.
    auto model = make_model({{"a", 0, 4, zb::lp::var_type::integer, {0, 1, 2}},
                             {"b", 0, 4, zb::lp::var_type::integer, {0}},
                             {"fixed", 1, 1, zb::lp::var_type::integer, {0, 1, 2, 3}}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // Both counts are written for each case, because the scheduler keeps them by column name
        // and the value of the case before would otherwise decide. In the second case b's 3 beats
        // a's 2 in spite of its single cell.
        sched->set_var_branch_in_solved("a", c.count_a);
        sched->set_var_branch_in_solved("b", c.count_b);
        auto node = ready_node(*model, 0);
        std::vector<std::uint64_t> children;
        ASSERT_TRUE(node->select_var_to_branch(children));
        EXPECT_EQ(node->branch_var_name, c.chosen);
    }
}

TEST_F(tree_fixture, ties_are_broken_at_random) {
    start(3, two_integer_columns());
    auto model = make_model({{"a", 0, 9, zb::lp::var_type::integer, {0}}, {"b", 0, 9, zb::lp::var_type::integer, {0}}});
    std::set<std::string> chosen;
    // The two columns are alike in bounds, cells and counts, so chance alone decides. The loop
    // ends once both have been seen; at even odds, 64 tries would miss one of them with a
    // probability of 2^-63.
    for (int i = 0; i < 64 && chosen.size() < 2; ++i) {
        auto node = ready_node(*model, 0);
        std::vector<std::uint64_t> children;
        ASSERT_TRUE(node->select_var_to_branch(children));
        chosen.insert(node->branch_var_name);
    }
    EXPECT_EQ(chosen, (std::set<std::string>{"a", "b"}));
}

// Neither column qualifies at first, one being fixed and the other without bounds. The choice then
// falls back to such columns rather than failing, and `free` wins with two cells against one. It
// is split at 0, hence the left child's upper bound of 0 at index 1.
TEST_F(tree_fixture, second_pass_takes_unbounded_and_fixed_columns) {
    start(3, two_integer_columns());
    auto model = make_model(
        {{"fixed", 2, 2, zb::lp::var_type::integer, {0}}, {"free", -inf, inf, zb::lp::var_type::floating, {0, 1}}});
    auto node = ready_node(*model, 0);
    std::vector<std::uint64_t> children;
    ASSERT_TRUE(node->select_var_to_branch(children));
    EXPECT_EQ(node->branch_var_name, "free");
    EXPECT_EQ(sched->get_node(children[0])->presolve.get_main_model().get_upper_limit(1), 0.0);
}

TEST_F(tree_fixture, a_model_without_data_cannot_be_split) {
    start(3, two_integer_columns());
    auto node = sched->create_new_mip_node();
    // init alone gives the node its place in the tree but no model; the missing init_presolve is
    // what this test is about.
    node->init(c_no_node, inf);
    std::vector<std::uint64_t> children;
    EXPECT_FALSE(node->select_var_to_branch(children));
    EXPECT_TRUE(children.empty());
    EXPECT_TRUE(env.logged("Input LP model for MIP node[id=" + std::to_string(node->id) + "] is empty"));
}

TEST_F(tree_fixture, objective_cut_only_below_the_cutoff) {
    start(3, two_integer_columns());
    // The cut is added when the incumbent is strictly below the node's cutoff. With 7 against 7
    // the node already knows the bound, and without an incumbent both are infinite, so neither
    // case adds a row.
    struct {
        const char* id;
        double incumbent;
        double cutoff;
        bool cut;
    } const cases[] = {
        {"no_incumbent", inf, inf, false}, {"incumbent_equal_to_cutoff", 7, 7, false}, {"lower_incumbent", 4, 7, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        auto node = ready_node(*sched->get_input_model(), 0);
        node->cutoff = c.cutoff;
        sched->node_incumbent_obj = c.incumbent;
        // The count before the cut is also the index of the row the cut appends. For the incumbent
        // 4 that row reads x + y <= 4: the objective's coefficients as cells and the incumbent as
        // right border. The cutoff drops from 7 to 4, so the same incumbent does not cut twice.
        std::size_t rows = node->model.get_rows();
        EXPECT_EQ(node->obj_cut(), c.cut);
        EXPECT_EQ(node->model.get_rows(), rows + (c.cut ? 1 : 0));
        if (c.cut) {
            EXPECT_EQ(node->cutoff.load(), c.incumbent);
            EXPECT_EQ(node->model.get_right_border(rows), c.incumbent);
            EXPECT_EQ(node->model.get_cell_value(rows, 0), 1.0);
        }
    }
}

// ---- tree states

TEST_F(tree_fixture, status_changes_keep_every_node_in_one_container) {
    start(3, two_integer_columns());
    auto root = ready_node(*sched->get_input_model());
    EXPECT_EQ(root->id, 0u);
    EXPECT_EQ(root->depth, 1u);
    tree().insert_waiting_nodes(root->id);
    const node_status path[] = {node_status::waiting, node_status::running, node_status::branched_running,
                                node_status::end};
    for (auto s : path) {
        tree().change_node_status(root->id, s);
        EXPECT_EQ(root->status, s);
        // The status field and the containers must agree after each move: the node is found in the
        // container of its new status and in none of the other three.
        for (auto other_status : path) EXPECT_EQ(tree().holds(root->id, other_status), other_status == s);
    }
    EXPECT_TRUE(root->node_timer.start_us > 0);  // started when it turned running
    EXPECT_TRUE(env.problems().empty());
    tree().change_node_status(root->id, node_status::end);  // same status: nothing, no message
    EXPECT_TRUE(env.problems().empty());
    // Leaving the end state is reported but still carried out, so the node is back in the waiting
    // container afterwards.
    tree().change_node_status(root->id, node_status::waiting);
    EXPECT_TRUE(env.logged("During node[id=0] status update previous status is <end>!"));
    EXPECT_TRUE(tree().holds(root->id, node_status::waiting));
    tree().change_node_status(c_no_node, node_status::end);  // no node: nothing
    // An id that no node has must be accepted quietly too; coming back from the call is all that
    // is asked here.
    tree().change_node_status(99, node_status::end);
}

TEST_F(tree_fixture, a_node_without_a_key_is_closed_when_placed) {
    start(3, two_integer_columns());
    auto node = sched->create_new_mip_node();
    node->init(c_no_node, inf);
    EXPECT_FALSE(node->init_presolve(zb::lp::lp_model()));
    EXPECT_TRUE(env.logged("Input LP model for Presolving is empty!"));
    EXPECT_FALSE(node->compute_reduced_model());
    EXPECT_FALSE(node->activate());
    EXPECT_TRUE(env.logged("Unable to ger reduced model for MIP node."));
    // Checked before the placement to show that the failed presolve alone does not mark the tree;
    // closing the node on insertion does.
    EXPECT_FALSE(tree().abandoned.load());
    tree().insert_waiting_nodes(node->id);
    EXPECT_EQ(node->status, node_status::end);
    EXPECT_EQ(tree().waiting_count(), 0u);
    EXPECT_EQ(tree().select_waiting_node_to_branch(), c_no_node);
    // Closed without a verdict: a tree closed over it proves nothing.
    EXPECT_TRUE(tree().abandoned.load());
}

// The cases share one tree, so the refusals come first and must leave both children waiting. The
// last case then takes one of the two. A limit of 9.5 s is below the ten-second reserve even with
// almost no time used.
TEST_F(tree_fixture, hand_out_respects_the_reserve_and_the_root) {
    start(3, two_integer_columns());
    auto children = split_root();
    ASSERT_EQ(tree().waiting_count(), 2u);
    struct {
        const char* id;
        bool root_busy;
        double limit;
        bool gets_node;
    } const cases[] = {
        {"less_than_ten_seconds_left", true, 9.5, false},
        {"root_worker_done", false, 600, false},
        {"time_and_root_worker", true, 600, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        root_worker->busy = c.root_busy;
        tree().time_limit = c.limit;
        std::uint64_t id = tree().get_node_id_to_run();
        EXPECT_EQ(id != c_no_node, c.gets_node);
        if (c.gets_node) {
            EXPECT_EQ(sched->get_node(id)->status, node_status::running);
            EXPECT_EQ(tree().waiting_count(), 1u);
        }
    }
}

TEST_F(tree_fixture, initial_hand_out_gives_at_most_one_node_per_worker) {
    // Of the two threads one belongs to the root worker, so a single node worker is left for the
    // two waiting children and one of them has to stay behind.
    start(2, two_integer_columns());  // one node worker
    split_root();
    std::vector<std::uint64_t> ids;
    EXPECT_TRUE(tree().get_init_nodes_to_run(ids));
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(sched->get_node(ids[0])->status, node_status::running);
    EXPECT_EQ(tree().waiting_count(), 1u);
    EXPECT_TRUE(tree().init_nodes_taken);
}

// With three threads both children are handed out at once and nothing waits. From then on a node
// can only come from splitting a running one, which the tree does when a worker is free to take
// the result.
TEST_F(tree_fixture, dynamic_split_needs_an_idle_worker) {
    start(3, two_integer_columns());
    split_root();
    std::vector<std::uint64_t> ids;
    ASSERT_TRUE(tree().get_init_nodes_to_run(ids));
    ASSERT_EQ(tree().waiting_count(), 0u);
    auto busy = std::make_shared<fake_worker>(1);
    busy->busy = true;
    sched->workers = {busy};
    EXPECT_EQ(tree().get_node_id_to_run(), c_no_node);  // nothing selected: no loop
    EXPECT_EQ(tree().running_count(), 2u);

    auto idle = std::make_shared<fake_worker>(2);
    // The second worker is not marked busy, which allows the split. One of the two running nodes
    // becomes branched_running and one of its children is returned as running, which matches the
    // logged <1> partitioned and <1> remaining.
    sched->workers = {busy, idle};
    std::uint64_t id = tree().get_node_id_to_run();
    ASSERT_NE(id, c_no_node);
    auto node = sched->get_node(id);
    EXPECT_EQ(node->status, node_status::running);
    EXPECT_EQ(sched->get_node(node->parent_id)->status, node_status::branched_running);
    EXPECT_TRUE(env.logged_part("{Dynam split}    Partition <1> nodes, remaining <1> nodes in running"));
}

// Eight threads leave seven node workers, and half of that, rounded down, is 3: the root's split
// gives two nodes and splitting one of them gives the third. With two threads the root's split
// alone already gives two.
TEST_F(tree_fixture, initial_build_aims_at_half_the_node_workers) {
    struct {
        std::uint32_t threads;
        std::size_t waiting;
    } const cases[] = {{2, 2}, {8, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.threads);
        // A built tree cannot serve the next case, so each one gets a new scheduler. It must be in
        // place before start(), which sets up whatever `sched` points to.
        sched = std::make_shared<pmip::pm_scheduler>();
        auto model = make_model({{"a", 0, 9, zb::lp::var_type::integer, {0, 1}},
                                 {"b", 0, 9, zb::lp::var_type::integer, {0}},
                                 {"c", 0, 9, zb::lp::var_type::integer, {1}}});
        start(c.threads, model);
        ASSERT_TRUE(tree().build_init_nodes(sched->timer));
        EXPECT_TRUE(tree().init_nodes_built);
        EXPECT_EQ(tree().waiting_count(), c.waiting);
        EXPECT_TRUE(tree().tree_timer.running);
        EXPECT_TRUE(
            env.logged("~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~ "
                       "[MIP tree building finished]"));
    }
}

TEST_F(tree_fixture, split_and_presolve_run_on_named_threads) {
    zb::threads::thread_manager threads;
    ASSERT_TRUE(threads.init());
    zb::testing::capture_log_manager log;
    zb::service_table table;
    table.log_manager = &log;
    table.thread_manager = &threads;
    table.param_manager = &env.params();
    // Makes the table's services the current ones, so the messages of this test arrive in `log`
    // and are looked up there rather than in `env`. It is declared after the managers and
    // therefore goes away before them.
    zb::testing::test_root root(table);
    auto model = make_model({{"a", 0, 9, zb::lp::var_type::integer, {0, 1}},
                             {"b", 0, 9, zb::lp::var_type::integer, {0}},
                             {"c", 0, 9, zb::lp::var_type::integer, {1}}});
    start(8, model);
    ASSERT_TRUE(tree().build_init_nodes(sched->timer));
    EXPECT_EQ(tree().waiting_count(), 3u);
    std::vector<std::uint64_t> ids;
    ASSERT_TRUE(tree().get_init_nodes_to_run(ids));
    EXPECT_EQ(ids.size(), 3u);
    // Two idle workers: one running node is split on threads of its own.
    sched->workers = {std::make_shared<fake_worker>(1), std::make_shared<fake_worker>(2)};
    // All three nodes were handed out and none waits, so getting an id here means that a running
    // node was split.
    EXPECT_NE(tree().get_node_id_to_run(), c_no_node);
    EXPECT_TRUE(log.contains_part("{Dynam split}    Partition <1> nodes"));
    // Every thread of the passes was joined and unregistered.
    EXPECT_EQ(threads.get_thread_by_name("pmip_split_node_0", true), nullptr);
    EXPECT_EQ(threads.get_thread_by_name("pmip_activated_node_1", true), nullptr);
    threads.destroy();
}

// Two threads report falling objectives with overlapping ids, 0 to 1999 and 1000 to 2999, so equal
// values turn up as well. The smallest objective belongs to the largest id: 2999 with 1e6 - 2999
// must remain in whatever order the updates arrive.
TEST_F(tree_fixture, best_record_keeps_the_smallest_objective_under_concurrent_updates) {
    start(3, two_integer_columns());
    // Each record's node id tells its objective, so a torn copy shows.
    auto update_from = [this](std::uint64_t base) {
        for (std::uint64_t i = 0; i < 2000; ++i) {
            pmip::node_result_info info;
            info.node_id = base + i;
            info.obj_value = 1e6 - static_cast<double>(info.node_id);
            tree().update_best_node(info);
        }
    };
    std::thread a(update_from, 0), b(update_from, 1000);
    a.join();
    b.join();
    auto best = tree().get_best_info();
    EXPECT_EQ(best.node_id, 2999u);
    EXPECT_EQ(best.obj_value, 1e6 - 2999);
    pmip::node_result_info equal;
    equal.obj_value = best.obj_value;
    equal.node_id = 1;
    EXPECT_FALSE(tree().update_best_node(equal).first);  // equal is no improvement
}

TEST_F(tree_fixture, initial_build_of_an_empty_model_fails) {
    // The fixture still finds a root node, because the scheduler makes it before it gets a model;
    // the failure comes from the build itself.
    start(3, std::make_shared<zb::lp::lp_model>());
    EXPECT_FALSE(tree().build_init_nodes(sched->timer));
    EXPECT_TRUE(env.logged("Input LP model for building Root node is empty!"));
    EXPECT_TRUE(env.logged("Unable to build root node for MIP tree"));
    EXPECT_FALSE(tree().init_nodes_built);
}

TEST_F(tree_fixture, initial_build_stops_once_terminated) {
    start(8, two_integer_columns());
    sched->terminated = true;
    // A terminated scheduler is not an error, so the build returns true. The root is still split,
    // but the presolves of its two children are skipped; they have no key and are closed on
    // placement, which leaves nothing waiting.
    ASSERT_TRUE(tree().build_init_nodes(sched->timer));
    EXPECT_EQ(tree().waiting_count(), 0u);  // children not presolved: closed
    EXPECT_TRUE(env.logged("Activate nodes: scheduler is terminated, skip spawning <2> presolve tasks"));
}

// ---- results and closing

TEST_F(tree_fixture, both_children_ended_close_the_parent) {
    // The parent's verdict follows from its children: infeasible when both are, optimal when one
    // of them has an optimal solution and the other is infeasible.
    struct {
        const char* id;
        int left, right;
        result_status parent;
    } const cases[] = {
        {"both_infeasible", status_infeasible, status_infeasible, result_status::unsat},
        {"optimal_and_infeasible", status_optimal, status_infeasible, result_status::optimum},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        sched = std::make_shared<pmip::pm_scheduler>();
        start(3, two_integer_columns());
        auto children = split_root();
        auto root = tree().root;
        std::vector<std::uint64_t> ids;
        ASSERT_TRUE(tree().get_init_nodes_to_run(ids));
        fake_worker parent_worker(3);
        // Put into this state by hand, because the first child's result is expected to leave the
        // parent branched_running and the second one to end it.
        tree().change_node_status(root->id, node_status::branched_running);
        root->set_worker(&parent_worker);
        bool gap = false;
        zb::lp::lp_solution reduced;
        reduced.init(2);
        tree().inform_node_result(children[0], c.left, true, reduced, 5, gap);
        EXPECT_EQ(root->status, node_status::branched_running);
        EXPECT_FALSE(sched->tree_proved());
        tree().inform_node_result(children[1], c.right, false, reduced, inf, gap);
        EXPECT_EQ(root->status, node_status::end);
        EXPECT_TRUE(sched->tree_proved());
        EXPECT_EQ(root->result_status, c.parent);
        EXPECT_EQ(parent_worker.end_calls, 1);
        // Closing the parent raises the solved count of the column it was split on, once and not
        // per child. Later branchings prefer columns with a higher count.
        EXPECT_EQ(sched->get_var_branch_in_solved(root->branch_var_name), 1u);
        EXPECT_FALSE(tree().tree_timer.running);  // the root ended
        // Exhaustion is required in the infeasible case alone; with an optimal parent the
        // condition holds whatever the call returns.
        EXPECT_TRUE(tree().is_tree_exhausted() || c.parent != result_status::unsat);
    }
}

// A node solve that proves its node infeasible has no solution to report;
// the node closes all the same, and with its sibling the whole tree.
TEST_F(tree_fixture, a_node_solve_without_a_solution_closes_an_infeasible_node) {
    start(3, two_integer_columns());
    auto children = split_root();
    std::vector<std::uint64_t> ids;
    ASSERT_TRUE(tree().get_init_nodes_to_run(ids));
    // x >= 2 with x in [0, 1].
    auto impossible = zb::testing::make_lp_model({{"x", 0, 1, true, 1}}, {{{1}, 2, inf}});
    linhg::linh_wrapper wrapper;
    ASSERT_TRUE(wrapper.init(true));
    wrapper.set_thread_count(1);  // as the workers' solvers, which share LINH's executor
    wrapper.do_solve_ex(*impossible);
    ASSERT_EQ(wrapper.get_model_status(), status_infeasible);
    // The wrapper solved a separate model, and its infeasible verdict is reported for both
    // children in turn. node_result returns false since no better solution came in, yet the nodes
    // are closed and the verdict moves up to the root.
    for (std::uint64_t id : children) {
        EXPECT_FALSE(sched->node_result(id, wrapper, 1, false, false));
        EXPECT_EQ(sched->get_node(id)->status, node_status::end);
        EXPECT_EQ(sched->get_node(id)->result_status, result_status::unsat);
    }
    EXPECT_TRUE(tree().is_infeasible());
    EXPECT_TRUE(sched->tree_proved());
    EXPECT_TRUE(env.logged_part("is infeasible"));
}

TEST_F(tree_fixture, an_infeasible_node_closes_its_whole_subtree) {
    start(3, two_integer_columns());
    auto children = split_root();
    auto root = tree().root;
    std::vector<std::uint64_t> ids;
    ASSERT_TRUE(tree().get_init_nodes_to_run(ids));
    fake_worker w1(1), w2(2);
    sched->get_node(children[0])->set_worker(&w1);
    sched->get_node(children[1])->set_worker(&w2);
    // The root is set back to running so that it can take a result of its own while its children
    // are still being solved. Its infeasible verdict then covers the subtree: both children end as
    // unsat and their workers are told to stop once each.
    tree().change_node_status(root->id, node_status::running);
    bool gap = false;
    EXPECT_FALSE(tree().inform_node_result(root->id, status_infeasible, false, zb::lp::lp_solution(), inf, gap));
    for (auto id : children) {
        EXPECT_EQ(sched->get_node(id)->status, node_status::end);
        EXPECT_EQ(sched->get_node(id)->result_status, result_status::unsat);
    }
    EXPECT_EQ(w1.end_calls, 1);
    EXPECT_EQ(w2.end_calls, 1);
    EXPECT_TRUE(tree().is_infeasible());
    EXPECT_TRUE(tree().is_solved());
    EXPECT_TRUE(tree().is_tree_exhausted());
}

// One node receives a series of results, and each step builds on the best record left by the one
// before: 5, then 4, then 3. The return value tells whether the result improved that record.
TEST_F(tree_fixture, result_intake_by_model_status) {
    start(3, two_integer_columns());
    auto children = split_root();
    std::vector<std::uint64_t> ids;
    ASSERT_TRUE(tree().get_init_nodes_to_run(ids));
    auto left = sched->get_node(children[0]);
    fake_worker w(1);
    w.objective = 5.0;
    // The small gap is there from the start, but the flag stays false for the time-limit result
    // and is raised by the optimal one that improves the record.
    w.gap = 1e-7;
    left->set_worker(&w);
    zb::lp::lp_solution reduced;
    reduced.init(2);

    bool gap = false;
    // A time limit with a solution: feasible, the node stays open.
    EXPECT_TRUE(tree().inform_node_result(left->id, status_time_limit, true, reduced, 5, gap));
    EXPECT_EQ(left->status, node_status::running);
    EXPECT_EQ(left->result_status, result_status::sat);
    EXPECT_FALSE(gap);
    // Another status with a solution: a warning, still feasible; equal objective is no improvement.
    EXPECT_FALSE(tree().inform_node_result(left->id, status_other, true, reduced, 5, gap));
    EXPECT_TRUE(env.logged("MIP Tree has incumbent value but model status (10) is not <TimeLimit> or <Interrupt>."));
    // Without a solution nothing changes.
    EXPECT_FALSE(tree().inform_node_result(left->id, status_time_limit, false, reduced, inf, gap));
    EXPECT_EQ(left->status, node_status::running);
    // Optimal and better: best node, gap reached.
    w.objective = 4.0;
    EXPECT_TRUE(tree().inform_node_result(left->id, status_optimal, true, reduced, 4, gap));
    EXPECT_TRUE(gap);
    EXPECT_EQ(left->status, node_status::end);
    EXPECT_EQ(tree().get_best_info().obj_value, 4.0);
    EXPECT_EQ(tree().get_best_info().worker_id, 1);
    EXPECT_TRUE(tree().is_feasible());
    EXPECT_FALSE(tree().is_tree_exhausted());  // the other child still runs

    // Late results of the ended node count only when clearly better.
    struct {
        double objective;
        bool counts;
    } const late[] = {{4.0 - 5e-5, false}, {3.0, true}};
    // The ended node still passes on a solution. 4 - 5e-5 is too close to the recorded 4 to count
    // as progress, while 3 replaces it.
    for (const auto& c : late) {
        w.objective = c.objective;
        EXPECT_EQ(tree().inform_node_result(left->id, status_time_limit, true, reduced, c.objective, gap), c.counts)
            << c.objective;
    }
    EXPECT_EQ(tree().get_best_info().obj_value, 3.0);
}

TEST_F(tree_fixture, optimal_result_without_improvement_leaves_the_gap_flag) {
    start(3, two_integer_columns());
    auto children = split_root();
    std::vector<std::uint64_t> ids;
    ASSERT_TRUE(tree().get_init_nodes_to_run(ids));
    pmip::node_result_info better;
    // A better record is in place before the child reports, so its optimal 5 cannot improve on 1.
    better.obj_value = 1.0;
    better.node_id = 0;
    EXPECT_TRUE(tree().update_best_node(better).first);
    fake_worker w(1);
    w.objective = 5.0;
    sched->get_node(children[0])->set_worker(&w);
    zb::lp::lp_solution reduced;
    reduced.init(2);
    // Starts as true to show that a result without improvement does not clear a flag set earlier.
    bool gap = true;
    EXPECT_FALSE(tree().inform_node_result(children[0], status_optimal, true, reduced, 5, gap));
    EXPECT_TRUE(gap);
    EXPECT_EQ(tree().get_best_info().obj_value, 1.0);
}

TEST_F(tree_fixture, pruning_closes_a_node_and_its_subtree) {
    start(3, two_integer_columns());
    auto children = split_root();
    auto root = tree().root;
    tree().prune_node_by_bound(root->id);
    EXPECT_EQ(root->status, node_status::end);
    for (auto id : children) EXPECT_EQ(sched->get_node(id)->status, node_status::end);
    // Pruning closes a node without a verdict of its own, hence UNKNOWN in the message instead of
    // infeasible.
    EXPECT_TRUE(env.logged("{Prune}    Node[id=0] was closed by dual bound; result status = UNKNOWN"));
    EXPECT_TRUE(root->model.is_empty() || root->model.get_cells() == 0);
}

TEST_F(tree_fixture, exhaustion_waits_for_hand_out_and_results) {
    start(2, two_integer_columns());
    auto children = split_root();
    // Set by hand because split_root() places the nodes without build_init_nodes. It leaves the
    // missing hand-out as the reason why the tree is not exhausted yet.
    tree().init_nodes_built = true;
    EXPECT_FALSE(tree().is_tree_exhausted());  // not handed out yet
    std::vector<std::uint64_t> ids;
    ASSERT_TRUE(tree().get_init_nodes_to_run(ids));
    zb::lp::lp_solution none;
    bool gap = false;
    for (auto id : children) {
        // One node worker means that one child was handed out; this moves the other to running as
        // well and does nothing for the first, whose status is the same.
        tree().change_node_status(id, node_status::running);
        tree().inform_node_result(id, status_optimal, false, none, inf, gap);
    }
    EXPECT_EQ(tree().root->status, node_status::end);
    // Stands for a worker still delivering a result: with all nodes ended the tree must wait for
    // it, since it may yet change the best record.
    tree().results_in_progress = 1;
    EXPECT_FALSE(tree().is_tree_exhausted());
    tree().results_in_progress = 0;
    EXPECT_TRUE(tree().is_tree_exhausted());
    EXPECT_TRUE(tree().is_optimal());
}

TEST_F(tree_fixture, solution_goes_up_while_objectives_allow) {
    start(3, two_integer_columns());
    auto children = split_root();
    auto root = tree().root;
    auto left = sched->get_node(children[0]);
    zb::lp::lp_solution x;
    x.init(2);
    x.set_x(0, 1);
    x.set_x(1, 2);
    left->run_postsolve(x);
    // The objective is the sum of the columns, 1 + 2 = 3. With no reductions made, the reduced
    // solution and the node's own have the same two columns.
    EXPECT_EQ(left->result_info.obj_value, 3.0);
    zb::lp::lp_solution out;
    left->solution_propagation(out);
    EXPECT_EQ(root->result_info.obj_value, 3.0);
    EXPECT_EQ(root->result_status, result_status::sat);
    ASSERT_EQ(out.get_x_size(), 2u);
    EXPECT_EQ(out.get_x(1), 2.0);

    // A child worse than its parent's record stops at the child.
    root->result_info.obj_value = 1.0;
    auto right = sched->get_node(children[1]);
    right->run_postsolve(x);
    right->solution_propagation(out);
    EXPECT_EQ(root->result_info.obj_value, 1.0);
}

}  // namespace
}  // namespace zb::kova::testing
