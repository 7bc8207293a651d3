/*
 * Takes a node through its life: presolve gives it a reduced model and a key, a split turns it
 * into two children, and the outcome of its solve closes it and whatever in the tree depends on
 * it. The solve outcomes share one order: the solution is mapped back first, the node gets its
 * status and verdict, and only then are ancestors and descendants updated from them. Status
 * changes go through the scheduler, so that the tree's sets follow. A closed node drops its model
 * but keeps its presolve, because later solutions may still have to pass through it.
 */
#include "solvers/pmip/mip_node.h"

#include <cmath>
#include <cstddef>
#include <cstdio>

#include "core/base/time.h"
#include "core/services/log.h"
#include "model/lp_storage.h"
#include "solvers/pmip/base_worker.h"
#include "solvers/pmip/pm_scheduler.h"
#include "solvers/pmip/pm_util.h"

namespace zb::kova::pmip {

namespace {
// Distance from a one-sided bound to the split value.
constexpr double c_one_sided_step = 10000.0;
// How much a late result must improve the best objective to count.
constexpr double c_late_improvement = 1e-4;
// Tolerance of the objective comparison when a solution is passed upwards.
constexpr double c_propagation_tolerance = 1e-6;

// The model's own part of lp_model::is_empty.
bool matrix_has_data(const zb::lp::lp_model& m) {
    return m.get_objective_vector().size() != 0 && m.get_cells() != 0 && m.get_cols() != 0 && m.get_rows() != 0;
}
}  // namespace

// The test for zero comes first, so a range that spans zero is split there even when a side is
// infinite. Otherwise [2, 9] gives 5.5, a lower bound of 5 with no upper bound gives 10005, and an
// upper bound of -5 with no lower bound gives -10005.
double branch_split_value(double lb, double ub) {
    bool lb_finite = lb > -c_inf;
    bool ub_finite = ub < c_inf;
    if (lb < 0.0 && 0.0 < ub) return 0.0;
    if (lb_finite && ub_finite) return (lb + ub) * 0.5;
    if (lb_finite) return lb + c_one_sided_step;
    if (ub_finite) return ub - c_one_sided_step;
    return 0.0;
}

// With cutoff at -c_inf no incumbent can be lower, so obj_cut adds no row until init has stored a
// real cutoff.
mip_node::mip_node(std::uint64_t node_id, pm_scheduler* owner) : id(node_id), scheduler(owner), cutoff(-c_inf) {}

// The node list is being destroyed when a node is: only its own data goes.
mip_node::~mip_node() {
    clear_model();
    column_cells.clear();
    ties.clear();
}

// Null stands for "no such node" in the callers; the walks up and down the tree end on it.
std::shared_ptr<mip_node> mip_node::lookup(std::uint64_t node_id) const {
    return scheduler != nullptr ? scheduler->get_node(node_id) : nullptr;
}

// The id has to be put back after a reset, because the tree takes a best record without a node id
// to mean that no solution was found.
void mip_node::reset_result_info() {
    result_info.reset();
    result_info.node_id = id;
}

// The root, which has no parent, gets depth 1 and a child gets its parent's depth plus 1. The
// cutoff is inherited, so a child repeats the objective cut only for an incumbent better than the
// one its parent already used.
bool mip_node::init(std::uint64_t parent, double cut) {
    parent_id = parent;
    if (scheduler == nullptr) {
        ZB_LOG_TO(kova, error, "PMIP scheduler is empty!");
        return false;
    }
    if (parent == c_no_node) {
        depth = 1;
    } else if (auto p = lookup(parent)) {
        depth = p->depth + 1;
    }
    cutoff.store(cut);
    reset_result_info();
    return true;
}

bool mip_node::init_presolve(const zb::lp::lp_model& from) {
    char name[96];
    std::snprintf(name, sizeof(name), "pre_node[id=%zd]^(depth=%zd)", static_cast<std::ptrdiff_t>(id),
                  static_cast<std::ptrdiff_t>(depth));
    if (scheduler == nullptr) {
        ZB_LOG_TO(kova, error, "PMIP scheduler for Presolving is empty! Solver = <%s>", name);
        return false;
    }
    // Presolve gets only what is left of the run's time: with a limit of 600 s and 450 s elapsed
    // it may use 150 s. A remainder of exactly 0 still goes through; a negative one is refused.
    double limit = scheduler->get_desc().time_limit;
    double elapsed = scheduler->get_elapsed_sec();
    double remaining = limit - elapsed;
    if (remaining >= 0.0) return presolve.init_pre_model(from, name, remaining, scheduler);
    ZB_LOG_TO(kova, warning,
              "No pre-initialization will be performed for solver <%s>: common time limit (%.3f) - elapsed time "
              "(%.3f) = remaining time (%.3f sec); scheduler terminated = %s",
              name, limit, elapsed, remaining, scheduler->terminated.load() ? "true" : "false");
    return false;
}

bool mip_node::compute_reduced_model() { return presolve.run_presolve(); }

void mip_node::close() {
    // The tree erases the node from its set by key, and clear_model leaves the key untouched.
    if (scheduler != nullptr) scheduler->change_node_status(id, node_status::end);
    clear_model();
}

bool mip_node::check_presolve_infeasible() {
    if (!presolve.is_presolve_infeasible()) return false;
    // This verdict does not prove that there is no solution. The node is still closed as unsat,
    // but the flag records for the whole tree that its infeasibility is not certain.
    if (presolve.is_presolve_unbounded_or_infeasible()) scheduler->tree.unresolved = true;
    close();
    result_status = zb::result_status::unsat;
    // Both the end status and the verdict must be in place here, since up_propagation reads them
    // from the parent's children, this node among them.
    up_propagation();
    return true;
}

// Needs compute_reduced_model to have run. The two presolve verdicts are tested first because
// either one closes the node, which then needs neither a model nor a key.
bool mip_node::activate() {
    if (check_presolve_infeasible()) return false;
    if (check_presolve_optimal()) return false;
    return init_model();
}

bool mip_node::check_presolve_optimal() {
    if (!presolve.is_presolve_optimal()) return false;
    double objective = c_inf;
    const bool mapped = presolve.run_postsolve(presolve.get_own_solution(), objective);
    // The record is the presolve's own: no worker solved the node (the root
    // node's worker may still be solving the whole model at this moment).
    reset_result_info();
    result_info.obj_value = objective;
    result_info.info.result_status = zb::result_status::optimum;
    result_info.info.solve_gap = 0.0;
    result_info.info.dual_bound = objective;
    close();
    result_status = zb::result_status::optimum;
    up_propagation();
    // The node is closed as optimal in any case, but its record competes for the best only if
    // postsolve succeeded and gave a finite objective. There is no down_propagation because a node
    // is activated before it is split.
    const bool best = mapped && objective < c_inf && scheduler->tree.update_best_node(result_info).first;
    ZB_LOG_TO(kova, info, "{End}    Node[id=%zd]: Presolve optimal (%s).", static_cast<std::ptrdiff_t>(id),
              best ? "best node" : "-");
    return true;
}

// Fills in the key by which the tree orders and finds the node. On failure the key keeps no id,
// and insert_waiting_nodes closes such a node. The key must not change while the node is in a set,
// so the row that obj_cut adds later is not counted in it.
bool mip_node::init_model() {
    const zb::lp::lp_model& reduced = presolve.get_presolved_model();
    if (reduced.is_empty()) {
        ZB_LOG_TO(kova, error, "Unable to ger reduced model for MIP node.");
        return false;
    }
    model.assign_from(reduced);
    column_cells.assign(model.get_cols(), 0);
    for (std::size_t j = 0; j < column_cells.size(); ++j) column_cells[j] = model.get_nonzero_cell_count_in_col(j);
    key.id = id;
    key.cells = model.get_cells();
    key.columns = model.get_cols();
    key.rows = model.get_rows();
    // A timer that has not been stopped has stop equal to start and gives 0 here, not a wrapped
    // unsigned difference; the rate then falls back to 1. Otherwise 50000 cells in 2000000 us give
    // 25000 cells per second.
    std::uint64_t solve_us = node_timer.stop_us > node_timer.start_us ? node_timer.stop_us - node_timer.start_us : 0;
    key.rate = solve_us > 0 ? static_cast<double>(key.cells) / (static_cast<double>(solve_us) / 1e6) : 1.0;
    return true;
}

// Compares the solved count first and the cell count second. Against a candidate with 2 solved and
// 10 cells, a column with 2 and 14 takes over, another with 2 and 14 then joins the ties, and one
// with 1 and 500 is passed over. As the candidate starts at 0 and 0, a column with neither count
// cannot win.
bool mip_node::select_one_var(std::uint64_t column) {
    const auto& info = model.get_storage()->get_col_info(column);
    std::uint64_t solved = scheduler->get_var_branch_in_solved(info.get_name().c_str());
    std::uint64_t cells = column < column_cells.size() ? column_cells[column] : 0;
    if (solved > candidate.solved || (solved == candidate.solved && cells > candidate.cells)) {
        candidate = {column, solved, cells};
        ties.clear();
        return true;
    }
    if (solved == candidate.solved && cells == candidate.cells) ties.push_back(column);
    return false;
}

bool mip_node::select_var_to_branch(std::vector<std::uint64_t>& children) {
    if (!matrix_has_data(model)) {
        ZB_LOG_TO(kova, error, "Input LP model for MIP node[id=%zd] is empty", static_cast<std::ptrdiff_t>(id));
        return false;
    }
    const auto& storage = model.get_storage();
    if (!storage) {
        candidate = branch_candidate();
        ties.clear();
        return false;
    }
    if (storage->is_empty()) {
        ZB_LOG_TO(kova, error, "Input LP model for MIP node[id=%zd] is empty", static_cast<std::ptrdiff_t>(id));
        return false;
    }
    candidate = branch_candidate();
    ties.clear();
    std::uint64_t col_count = storage->get_col_count();
    for (std::uint64_t j = 0; j < col_count; ++j) {
        const auto& info = storage->get_col_info(j);
        double lb = info.get_lower_var_bound();
        double ub = info.get_upper_var_bound();
        // The first pass takes columns bounded on both sides and at least 0.5 wide: a binary
        // column at [0, 1] qualifies, one already fixed at [1, 1] does not.
        if (ub < c_inf && lb > -c_inf && ub >= lb + 0.5) select_one_var(j);
    }
    // When no bounded column won, all columns compete, including those with an infinite bound,
    // which branch_split_value can also split.
    if (candidate.index == c_no_node)
        for (std::uint64_t j = 0; j < col_count; ++j) select_one_var(j);
    if (candidate.index == c_no_node) {
        ZB_LOG_TO(kova, error, "<Best index == no_index> during variable selection! (var count = %zd)",
                  static_cast<std::ptrdiff_t>(col_count));
        return false;
    }
    // The winner is not in its own tie list, so it is added before the random draw.
    ties.push_back(candidate.index);
    std::uint64_t p = ties[rng.pick_vector_index(ties.size())];

    const auto& info = storage->get_col_info(p);
    branch_var_name = info.get_name().c_str();
    double lb = info.get_lower_var_bound();
    double ub = info.get_upper_var_bound();
    double v = branch_split_value(lb, ub);
    // The draw may have picked another column than the candidate, so the candidate is rewritten to
    // match the column that is really split.
    candidate = {p, scheduler->get_var_branch_in_solved(branch_var_name),
                 p < column_cells.size() ? column_cells[p] : 0};
    children.clear();

    // Must come before the children are set up: they are presolved from this model and inherit
    // this cutoff, so both get the new row and neither adds it again.
    obj_cut();

    auto left = scheduler->create_new_mip_node();
    auto right = left ? scheduler->create_new_mip_node() : nullptr;
    if (!left || !right) {
        ZB_LOG_TO(kova, error, "Unable to create new left child node or right child node from existing node[id=%zd]",
                  static_cast<std::ptrdiff_t>(id));
        return false;
    }
    // The ids are stored only when both children exist; until then up_propagation sees no complete
    // pair and leaves this node open.
    left_id = left->id;
    right_id = right->id;
    auto kind = info.get_var_type();
    bool integral = kind == zb::lp::var_type::integer || kind == zb::lp::var_type::binary;

    // The halves are made by changing the bounds of this model in turn, so the left presolve must
    // be set up before the bounds move on. An integer column at [2, 9] splits at 5.5 into [2, 5]
    // and [6, 9]; a continuous one has 5.5 in both halves.
    model.set_lower_limit(p, lb);
    model.set_upper_limit(p, integral ? std::floor(v) : v);
    left->init(id, cutoff.load());
    left->init_presolve(model);
    children.push_back(left_id);

    // The upper bound goes back up first. Raising the lower bound of a binary column while its
    // upper bound is still 0 would give the empty range [1, 0].
    model.set_upper_limit(p, ub);
    model.set_lower_limit(p, integral ? std::ceil(v) : v);
    right->init(id, cutoff.load());
    right->init_presolve(model);
    children.push_back(right_id);

    model.set_lower_limit(p, lb);
    model.set_upper_limit(p, ub);
    ZB_LOG_TO(kova, info, "{Partition}    Splitting node[id=%zd] into left node[id=%zd] and right node[id=%zd]",
              static_cast<std::ptrdiff_t>(id), static_cast<std::ptrdiff_t>(left_id),
              static_cast<std::ptrdiff_t>(right_id));
    return true;
}

// Adds the row "objective <= incumbent" when the incumbent is below the cutoff, so successive cuts
// only get tighter. The offset is not part of the row and moves to the right side: incumbent 120
// with offset 20 gives a limit of 100.
bool mip_node::obj_cut() {
    if (!scheduler->have_global_incumbent()) return false;
    double incumbent = scheduler->get_incumbent();
    if (!(incumbent < cutoff.load())) return false;
    cutoff.store(incumbent);
    zb::lp::lp_model::sp_vec_type row;
    row.set_data(model.get_objective_vector());
    model.add_row_to_constraint_matrix(row, -c_inf, incumbent - model.get_objective_offset());
    return true;
}

// A split costs its column one point, and increase_var_branch_in_solved gives one back when both
// children have ended. Columns whose splits get closed therefore rank higher in select_one_var.
std::uint64_t mip_node::update_var_msg() {
    scheduler->update_var_branch_in_solved(branch_var_name, -1);
    return scheduler->get_var_branch_in_solved(branch_var_name);
}

std::uint64_t mip_node::increase_var_branch_in_solved() {
    // If there is no count to raise, it is started at 1.
    if (!scheduler->update_var_branch_in_solved(branch_var_name, 1))
        scheduler->set_var_branch_in_solved(branch_var_name, 1);
    return scheduler->get_var_branch_in_solved(branch_var_name);
}

// The worker is not owned. Passing null drops the pointer but leaves the last worker's id in the
// record.
void mip_node::set_worker(base_worker* w) {
    worker = w;
    if (w != nullptr) result_info.worker_id = w->get_worker_id();
}

void mip_node::worker_running_end() {
    if (worker != nullptr) worker->end_running();
}

// A solution of the wrong length is refused and the recorded objective stays as it was. The mapped
// solution is left in the presolve's main model, where the propagation methods pick it up.
bool mip_node::run_postsolve(const zb::lp::lp_solution& reduced) {
    std::uint64_t n = presolve.get_presolved_model().get_cols();
    if (reduced.get_x_size() != n) {
        ZB_LOG_TO(kova, warning,
                  "Node[id=%zd]: reduced solution size (%zd) != node reduced columns (%zd); skip postsolve.",
                  static_cast<std::ptrdiff_t>(id), static_cast<std::ptrdiff_t>(reduced.get_x_size()),
                  static_cast<std::ptrdiff_t>(n));
        return false;
    }
    double objective = c_inf;
    bool ok = presolve.run_postsolve(reduced, objective);
    result_info.obj_value = objective;
    return ok;
}

std::pair<bool, double> mip_node::run_postsolve_ex() {
    double objective = c_inf;
    bool ok = presolve.run_postsolve(presolve.get_own_solution(), objective);
    result_info.obj_value = objective;
    return {ok, objective};
}

node_result_info mip_node::worker_record(const base_worker& solver) const {
    // Made afresh: the root worker asks for its record while the tree may
    // write the root node's own.
    node_result_info record;
    record.node_id = id;
    record.worker_id = solver.get_worker_id();
    record.obj_value = solver.get_objective_value();
    record.info.result_status = solver.get_rez_status();
    std::uint64_t solve_us = node_timer.stop_us > node_timer.start_us ? node_timer.stop_us - node_timer.start_us : 0;
    record.info.solving_time = static_cast<double>(solve_us) / 1e6;
    record.info.solve_gap = solver.get_mip_gap();
    record.info.dual_bound = solver.get_mip_dual_bound();
    record.info.total_iterations = solver.get_simplex_total_iteration_count();
    return record;
}

// Replaces the whole record, including the objective that run_postsolve stored, with the values of
// the worker's last solve. Without a worker the 0.0 returned is not an objective.
std::pair<bool, double> mip_node::check_me_for_best_node() {
    if (worker == nullptr) return {false, 0.0};
    result_info = worker_record(*worker);
    return scheduler->tree.update_best_node(result_info);
}

// The subtree is closed too, since an optimum for this node settles any children split off while
// it was still running. The node is closed even if its objective does not become the best.
bool mip_node::deal_optimal(const zb::lp::lp_solution& solution) {
    run_postsolve(solution);
    close();
    result_status = zb::result_status::optimum;
    up_propagation();
    down_propagation();
    return check_me_for_best_node().first;
}

void mip_node::deal_infeasible() {
    close();
    result_status = zb::result_status::unsat;
    up_propagation();
    down_propagation();
}

// The node stays open, because a feasible solution does not settle it.
bool mip_node::deal_feasible(const zb::lp::lp_solution& solution) {
    run_postsolve(solution);
    result_status = zb::result_status::sat;
    return check_me_for_best_node().first;
}

// For a result that arrives after the node was closed, so nothing is propagated. With a best of
// 50, an objective of 49.99995 is ignored and 49.999 is taken.
bool mip_node::deal_end_feasible(const zb::lp::lp_solution& solution, double objective) {
    double best = scheduler->tree.get_best_info().obj_value;
    if (!(objective < best - c_late_improvement)) return false;
    ZB_LOG_TO(kova, info, "End feasible: Node[id=%zd] _ prev obj = %f; new obj = %f; best obj = %f",
              static_cast<std::ptrdiff_t>(id), result_info.obj_value, objective, best);
    run_postsolve(solution);
    return check_me_for_best_node().first;
}

// The verdict is left as it was: pruning does not show infeasibility, so the parent of a pruned
// node is not closed as unsat on its account.
void mip_node::deal_bound_exceeded() {
    close();
    ZB_LOG_TO(kova, info, "{Prune}    Node[id=%zd] was closed by dual bound; result status = %s",
              static_cast<std::ptrdiff_t>(id), zb::get_result_status_name(static_cast<int>(result_status.load())));
    up_propagation();
    down_propagation();
}

// Climbs until an ancestor has a child that is still open. One unsat and one optimal child make
// the parent optimal; only two unsat children make it unsat.
void mip_node::up_propagation() {
    auto a = lookup(parent_id);
    while (a) {
        auto left = lookup(a->left_id);
        auto right = lookup(a->right_id);
        if (!left || !right || left->status != node_status::end || right->status != node_status::end) break;
        // The children have settled this ancestor, so its own solve is stopped. The test must come
        // before the status becomes end.
        if (a->status == node_status::branched_running) a->worker_running_end();
        scheduler->change_node_status(a->id, node_status::end);
        a->increase_var_branch_in_solved();
        bool both_infeasible =
            left->result_status == zb::result_status::unsat && right->result_status == zb::result_status::unsat;
        a->result_status = both_infeasible ? zb::result_status::unsat : zb::result_status::optimum;
        a = lookup(a->parent_id);
    }
}

void mip_node::down_propagation() {
    for (std::uint64_t child_id : {left_id, right_id}) {
        auto child = lookup(child_id);
        if (!child) continue;
        if (child->status == node_status::running || child->status == node_status::branched_running)
            child->worker_running_end();
        scheduler->change_node_status(child->id, node_status::end);
        // The verdict of this node overwrites the child's own, also for a child that ended
        // earlier.
        child->result_status = result_status.load();
        child->down_propagation();
    }
}

void mip_node::solution_propagation(zb::lp::lp_solution& out) {
    mip_node* c = this;
    auto p = lookup(parent_id);
    std::shared_ptr<mip_node> keep;  // holds c alive once it is an ancestor
    while (p) {
        // A child at 10 replaces a parent's 10.0000005 or worse, but the climb stops at a parent
        // with 9.5.
        if (c->result_info.obj_value > p->result_info.obj_value + c_propagation_tolerance) break;
        if (p->result_status != zb::result_status::optimum) p->result_status = zb::result_status::sat;
        p->result_info.obj_value = c->result_info.obj_value;
        // The child was presolved from this parent's reduced model, so its mapped solution has the
        // length that the parent's postsolve expects.
        p->run_postsolve(c->presolve.get_main_model().get_solution());
        keep = p;
        c = keep.get();
        p = lookup(c->parent_id);
    }
    out.set(c->presolve.get_main_model().get_solution());
}

// Unlike solution_propagation it compares no objectives and must get past the root to succeed; on
// failure `out` is not written.
bool mip_node::map_to_input_space(const zb::lp::lp_solution& reduced, zb::lp::lp_solution& out) {
    zb::lp::lp_solution current;
    current.set(reduced);
    mip_node* c = this;
    std::shared_ptr<mip_node> keep;  // holds c alive once it is an ancestor
    while (c != nullptr) {
        double objective = c_inf;
        if (current.get_x_size() == 0 || !c->presolve.run_postsolve(current, objective)) return false;
        current.set(c->presolve.get_main_model().get_solution());
        // The parent is looked up before `keep` is replaced, as that may release the node `c`
        // points to.
        std::shared_ptr<mip_node> parent = lookup(c->parent_id);
        keep = std::move(parent);
        c = keep.get();
    }
    out.set(current);
    return true;
}

void mip_node::clear_model() { model = zb::lp::lp_model(); }

// Frees the data of the whole subtree but leaves ids, status and keys, so the tree's structure
// stays readable.
void mip_node::clear_node() {
    clear_model();
    column_cells.clear();
    ties.clear();
    result_info.reset();
    for (std::uint64_t child_id : {left_id, right_id})
        if (auto child = lookup(child_id)) child->clear_node();
}

}  // namespace zb::kova::pmip
