/*
 * Grows the search tree, hands its open nodes to the workers and takes back their results. A first
 * phase splits waiting nodes until there are enough for the first batch; later requests take a
 * waiting node or, when there is none, split nodes that are still being solved. Each status change
 * moves a node between the sets, and these decide what can be handed out and when the tree is
 * exhausted. tree_mutex keeps building, handing out and reporting apart; the locks for the sets,
 * the new children and the best record are taken inside it for short steps.
 */
#include "solvers/pmip/mip_tree.h"

#include <chrono>
#include <cmath>
#include <cstddef>
#include <functional>
#include <string>
#include <thread>

#include "core/base/time.h"
#include "core/services/global_root.h"
#include "core/services/i_thread_manager.h"
#include "core/services/log.h"
#include "model/lp_model.h"
#include "model/lp_storage.h"
#include "solvers/linh/wrapper/linh_wrapper.h"
#include "solvers/pmip/mip_node.h"
#include "solvers/pmip/pm_scheduler.h"
#include "solvers/pmip/pm_util.h"

namespace zb::kova::pmip {

namespace {
// Time kept back at the end of a run: no node is handed out or built in it.
constexpr double c_reserve_sec = 10.0;
// Pause between the starts of the threads of one split or presolve pass.
constexpr auto c_thread_start_gap = std::chrono::milliseconds(5);
// More node workers than this build a quarter of their number of initial nodes.
constexpr std::uint32_t c_many_workers = 127;

// Stop equals start, so a timer that is read before it is stopped shows a duration of zero.
void start_timer(zb::events::timer& t) {
    t.start_us = t.stop_us = zb::get_system_time();
    t.total_us = 0;
    t.running = true;
}

// Runs body(id) for every id on a thread of its own named prefix + id, through
// the process's thread manager: all are created, then started 5 ms apart,
// then joined in order. Without a thread manager the bodies run here.
void run_named_threads(const char* prefix, const std::vector<std::uint64_t>& ids,
                       const std::function<void(std::uint64_t)>& body) {
    zb::global_root* root = zb::current_root();
    zb::threads::i_thread_manager* manager = root != nullptr ? root->thread_manager() : nullptr;
    if (manager == nullptr) {
        for (std::uint64_t id : ids) body(id);
        return;
    }
    std::vector<std::string> names;
    names.reserve(ids.size());
    for (std::uint64_t id : ids) {
        std::string name = prefix + std::to_string(id);
        // The threads borrow `body` by reference but hold their own copy of the id. Only threads
        // that were really created are started and waited for.
        if (manager->create_thread(name, false, [&body, id] { body(id); }) != nullptr) names.push_back(name);
    }
    for (const auto& name : names) {
        manager->start_thread(name);
        std::this_thread::sleep_for(c_thread_start_gap);
    }
    // The wait must finish before the function returns, because the threads still use the caller's
    // `body`.
    for (const auto& name : names) manager->waiting_thread_end(name, true);
}
}  // namespace

std::string format_duration_us(std::uint64_t us) { return zb::duration_text(us); }

mip_tree::mip_tree() = default;

std::shared_ptr<mip_node> mip_tree::lookup(std::uint64_t id) const {
    return scheduler != nullptr ? scheduler->get_node(id) : nullptr;
}

bool mip_tree::init(pm_scheduler* owner, const work_desc& desc) {
    scheduler = owner;
    // One thread goes to the root worker: 8 threads leave 7 node workers, and 0 gives 0, not a
    // value below zero.
    worker_count = desc.thread_count > 0 ? desc.thread_count - 1 : 0;
    time_limit = desc.time_limit;
    init_nodes_built = false;
    unresolved = false;
    abandoned = false;
    root_closed = false;
    tree_timer.reset();
    results_in_progress = 0;
    root = scheduler != nullptr ? scheduler->create_new_mip_node() : nullptr;
    if (!root) {
        ZB_LOG_TO(kova, error, "Unable to create root MIP node!");
        return false;
    }
    // With an infinite cutoff the first finite incumbent already leads to an objective cut.
    root->init(c_no_node, c_inf);
    ZB_LOG_TO(kova, info, "MIP root worker : was created <-- node[id=%zd]", zd(root->id));
    // The sign is dropped because inform_node_result uses the limit as a distance on both sides of
    // zero.
    gap_limit = std::fabs(desc.mip_rel_gap);
    return true;
}

// Waiting and running nodes are stored by key and have to be searched for the id; the other sets
// hold plain ids. A new node is in no set, so asking for that status gives false.
bool mip_tree::holds(std::uint64_t id, node_status s) const {
    std::lock_guard<std::mutex> lock(sets_mutex);
    auto in_keys = [id](const auto& keys) {
        for (const auto& k : keys)
            if (k.id == id) return true;
        return false;
    };
    switch (s) {
        case node_status::waiting: return in_keys(waiting);
        case node_status::running: return in_keys(running);
        case node_status::branched_waiting: return branched_waiting.count(id) != 0;
        case node_status::branched_running: return branched_running.count(id) != 0;
        case node_status::end: return ended.count(id) != 0;
        case node_status::new_node: break;
    }
    return false;
}

// Takes the node out of the set of its old status and puts it into that of the new one. A repeated
// status does nothing, which lets the propagation methods close nodes that have already ended. It
// locks sets_mutex itself, so a caller must not hold that lock.
void mip_tree::change_node_status(std::uint64_t id, node_status s) {
    auto node = lookup(id);
    if (!node || node->status == s) return;
    const set_key& key = node->get_skey();
    {
        std::lock_guard<std::mutex> lock(sets_mutex);
        switch (node->status) {
            case node_status::waiting:
                if (waiting.erase(key) == 0)
                    ZB_LOG_TO(kova, warning, "Unable to remove node[id=%zd] from waiting nodes of MIP tree.", zd(id));
                break;
            case node_status::running:
                if (running.erase(key) == 0)
                    ZB_LOG_TO(kova, warning, "Unable to remove node[id=%zd] from running nodes of MIP tree.", zd(id));
                break;
            case node_status::branched_waiting: branched_waiting.erase(id); break;
            case node_status::branched_running: branched_running.erase(id); break;
            case node_status::end:
                ZB_LOG_TO(kova, warning, "During node[id=%zd] status update previous status is <end>!", zd(id));
                break;
            case node_status::new_node: break;
        }
    }
    node->status = s;
    {
        std::lock_guard<std::mutex> lock(sets_mutex);
        switch (s) {
            case node_status::waiting: waiting.insert(key); break;
            case node_status::running:
                running.insert(key);
                // Entering the running set starts the clock from which the node's solve time is
                // taken.
                start_timer(node->node_timer);
                break;
            case node_status::branched_waiting: branched_waiting.insert(id); break;
            case node_status::branched_running: branched_running.insert(id); break;
            case node_status::end: ended.insert(id); break;
            case node_status::new_node:
                ZB_LOG_TO(kova, warning, "During node[id=%zd] status update new status is <new_node>!", zd(id));
                break;
        }
    }
    if (s == node_status::end && node == root) {
        if (tree_timer.running) tree_timer.stop();
        // Raised as soon as the root has ended, which can be before the root's verdict is written;
        // closed_infeasible allows for that.
        root_closed.store(true);
    }
}

void mip_tree::insert_waiting_nodes(std::uint64_t id) {
    auto node = lookup(id);
    if (!node) return;
    // Presolve may have closed the node during activation; it is then only noted as ended and not
    // offered to a worker.
    if (node->status == node_status::end) {
        std::lock_guard<std::mutex> lock(sets_mutex);
        ended.insert(id);
        return;
    }
    // Without a key (its reduced model could not be taken) the node could
    // never be selected again: it is closed instead of blocking the set.
    if (node->get_skey().id == c_no_node) {
        // Records that part of the tree was given up without being solved.
        abandoned.store(true);
        change_node_status(id, node_status::end);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(sets_mutex);
        waiting.insert(node->get_skey());
    }
    change_node_status(id, node_status::waiting);
}

std::uint64_t mip_tree::take_first(node_status from, node_status to) {
    std::uint64_t id = c_no_node;
    {
        std::lock_guard<std::mutex> lock(sets_mutex);
        if (from == node_status::waiting) {
            if (waiting.empty()) return c_no_node;
            id = waiting.begin()->id;
        } else {
            if (running.empty()) return c_no_node;
            id = running.begin()->id;
        }
        auto node = lookup(id);
        if (node && node->status != from)
            ZB_LOG_TO(kova, warning, "MIP tree: node[id=%zd] has status <%s>(%d), it is not <%s>(%d)", zd(id),
                      node_status_name(node->status), static_cast<int>(node->status.load()), node_status_name(from),
                      static_cast<int>(from));
    }
    // Done after the block has released sets_mutex, since change_node_status locks it again and a
    // second lock by the same thread would hang.
    change_node_status(id, to);
    return id;
}

std::uint64_t mip_tree::select_waiting_node_to_branch() {
    return take_first(node_status::waiting, node_status::branched_waiting);
}

// The node's worker goes on solving it while its children are searched. Whichever settles the node
// first ends the other: deal_optimal closes the children, up_propagation stops the worker.
std::uint64_t mip_tree::select_running_node_to_branch() {
    return take_first(node_status::running, node_status::branched_running);
}

bool mip_tree::build_root_node() {
    const auto& input = scheduler != nullptr ? scheduler->get_input_model() : nullptr;
    if (!input || input->is_empty()) {
        ZB_LOG_TO(kova, error, "Input LP model for building Root node is empty!");
        return false;
    }
    if (!root) {
        ZB_LOG_TO(kova, error, "Root MIP node is empty!");
        return false;
    }
    root->init_presolve(*input);
    root->compute_reduced_model();
    // The result is not needed here, because insert_waiting_nodes sees from the status and the key
    // whether the node can be used.
    root->activate();
    insert_waiting_nodes(root->id);
    // An empty set means that the root was closed, so there is nothing to split.
    if (waiting.empty()) return false;
    std::uint64_t id = select_waiting_node_to_branch();
    auto node = lookup(id);
    if (!node) return false;
    std::vector<std::uint64_t> children;
    if (!node->select_var_to_branch(children)) return false;
    node->update_var_msg();
    // Returns only when the presolve threads have ended, so the children's verdicts are ready for
    // activate below.
    activate_nodes(children);
    for (std::uint64_t child_id : children) {
        if (auto child = lookup(child_id)) {
            child->activate();
            insert_waiting_nodes(child_id);
        }
    }
    return true;
}

double mip_tree::run_elapsed_sec(const zb::events::timer& run_timer) const {
    return static_cast<double>(run_timer.elapsed_us()) / 1e6;
}

// Runs on the calling thread after the split threads have ended. Activation can close ancestors
// and change the sets, so it is done one node at a time. The list is swapped out first so that
// children_mutex is not held during that work.
void mip_tree::place_new_children() {
    std::vector<std::uint64_t> ids;
    {
        std::lock_guard<std::mutex> lock(children_mutex);
        ids.swap(new_children);
    }
    for (std::uint64_t id : ids) {
        if (auto node = lookup(id)) {
            node->activate();
            insert_waiting_nodes(id);
        }
    }
}

// Holds the tree's lock for the whole build, so no node is handed out before it is finished. It
// returns true even if the time limit or the root worker cuts the growth short.
bool mip_tree::build_init_nodes(const zb::events::timer& run_timer) {
    std::lock_guard<std::mutex> tree_lock(tree_mutex);
    start_timer(tree_timer);
    if (!build_root_node() || !root) {
        // A root node that its presolve closed (optimal or infeasible) is the
        // tree's verdict, not a failure: the scheduler ends the run on it.
        if (root && root->status == node_status::end)
            ZB_LOG_TO(kova, info, "PMIP tree: the presolve of the root node closed it; no tree is built");
        else
            ZB_LOG_TO(kova, error, "Unable to build root node for MIP tree");
        init_nodes_built = false;
        return false;
    }
    // Half the node workers, or a quarter above 127: 64 workers aim for 32 nodes, 200 workers for
    // 50.
    std::uint64_t target = worker_count > c_many_workers ? worker_count / 4 : worker_count >> 1;
    while (!scheduler->is_root_worker_done() && !scheduler->terminated.load()) {
        // With a limit of 600 s no new pass starts from 590 s on.
        if (!(time_limit > run_elapsed_sec(run_timer) + c_reserve_sec)) break;
        std::uint64_t n = waiting.size();
        if (n == 0 || n >= target) break;
        std::vector<std::uint64_t> selected;
        // A split takes one waiting node and gives at most two, so n + 2 * selected is the count
        // to expect after the pass. With target 8, 16 workers and 4 waiting nodes, the sums 4, 5,
        // 6 and 7 select all four nodes and the pass can reach 8. The second condition keeps the
        // number of presolve threads, two for each split, near the number of workers.
        while (n + 2 * selected.size() < target && 2 * selected.size() < worker_count) {
            std::uint64_t id = select_waiting_node_to_branch();
            if (!lookup(id)) break;
            selected.push_back(id);
            n = waiting.size();
            if (n == 0) break;
        }
        // A pass that selects nothing would repeat unchanged.
        if (selected.empty()) break;
        {
            std::lock_guard<std::mutex> lock(children_mutex);
            new_children.clear();
        }
        partition_nodes(selected);
        place_new_children();
    }
    // If the root has ended, change_node_status has already stopped the timer, and stopping it
    // again would lose that moment.
    if (tree_timer.running) tree_timer.stop();
    ZB_LOG_TO(kova, notice, "PMIP build tree : total nodes = %d;  duration = %s  %s", static_cast<int>(target),
              format_duration_us(tree_timer.stop_us - tree_timer.start_us).c_str(),
              root->status == node_status::end ? "{root is end}" : "");
    ZB_LOG_TO(kova, notice,
              "~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~ [MIP tree building finished]");
    init_nodes_built = true;
    // From here the timer measures the search, no longer the build.
    start_timer(tree_timer);
    return true;
}

// Runs on a thread of its own beside the splits of other nodes, so only the shared list of
// children needs a lock. The children are presolved before they are listed; place_new_children
// puts them into the sets later.
bool mip_tree::split_step(std::uint64_t id) {
    if (scheduler->terminated.load()) {
        ZB_LOG_TO(kova, info, "partition_nodes thread: scheduler is terminated, skip branching for node[id=%zd]",
                  zd(id));
        return false;
    }
    auto node = lookup(id);
    std::vector<std::uint64_t> children;
    if (!node || !node->select_var_to_branch(children)) return false;
    activate_nodes(children);
    std::lock_guard<std::mutex> lock(children_mutex);
    new_children.insert(new_children.end(), children.begin(), children.end());
    return true;
}

void mip_tree::partition_nodes(const std::vector<std::uint64_t>& ids) {
    if (ids.empty()) return;
    // The counts are lowered only after all threads have ended, so no split of this pass ranks its
    // columns by another's change.
    run_named_threads("pmip_split_node_", ids, [this](std::uint64_t id) { split_step(id); });
    for (std::uint64_t id : ids)
        if (auto node = lookup(id)) node->update_var_msg();
}

// Only computes the reduced models, each on its own thread; the callers call activate afterwards.
// Termination is tested again inside the thread because it can come while the others are being
// started.
void mip_tree::activate_nodes(const std::vector<std::uint64_t>& ids) {
    if (scheduler->terminated.load()) {
        ZB_LOG_TO(kova, info, "Activate nodes: scheduler is terminated, skip spawning <%zd> presolve tasks",
                  zd(ids.size()));
        return;
    }
    run_named_threads("pmip_activated_node_", ids, [this](std::uint64_t id) {
        if (scheduler->terminated.load()) {
            ZB_LOG_TO(kova, info, "Activate nodes thread: scheduler is terminated, skip presolve for node[id=%zd]",
                      zd(id));
            return;
        }
        if (auto node = lookup(id)) node->compute_reduced_model();
    });
}

bool mip_tree::get_init_nodes_to_run(std::vector<std::uint64_t>& ids) {
    std::lock_guard<std::mutex> tree_lock(tree_mutex);
    ids.clear();
    {
        std::lock_guard<std::mutex> lock(sets_mutex);
        for (auto it = waiting.begin(); it != waiting.end() && ids.size() < worker_count; ++it) ids.push_back(it->id);
    }
    if (ids.empty()) return false;
    // The ids were copied first because a status change erases the node from `waiting`, which
    // would break a loop over that set, and takes sets_mutex itself.
    for (std::uint64_t id : ids) change_node_status(id, node_status::running);
    // Until this is set, empty sets do not count as an exhausted tree.
    init_nodes_taken = true;
    return true;
}

// Returns c_no_node when the root has ended, the root worker is done, the reserve has begun or
// nothing can be split. The splits run with the tree's lock held, so other requests and results
// wait for them.
std::uint64_t mip_tree::get_node_id_to_run() {
    std::lock_guard<std::mutex> tree_lock(tree_mutex);
    if (!root || root->status == node_status::end || scheduler->is_root_worker_done()) return c_no_node;
    if (scheduler->get_elapsed_sec() + c_reserve_sec > time_limit) return c_no_node;
    // Repeats when presolve closed all children of a pass. It cannot go on for ever, since each
    // pass moves at least one node out of `running`.
    while (waiting.empty()) {
        if (running.empty() || scheduler->terminated.load()) return c_no_node;
        std::uint64_t idle = scheduler->get_idle_worker_count();
        std::vector<std::uint64_t> selected;
        // Two children come from each split, so 4 idle workers lead to 2 splits and 5 to 3. With
        // no idle worker nothing is selected and the caller gets no node.
        while (!running.empty() && 2 * selected.size() < idle) {
            std::uint64_t id = select_running_node_to_branch();
            if (!lookup(id)) break;
            selected.push_back(id);
        }
        ZB_LOG_TO(kova, info,
                  "{Dynam split}    Partition <%zd> nodes, remaining <%zd> nodes in running;  inform workers = %zd;  "
                  "idle workers = %zd",
                  zd(selected.size()), zd(running.size()), zd(results_in_progress.load()), zd(idle));
        // A pass that selects nothing would repeat unchanged.
        if (selected.empty()) return c_no_node;
        {
            std::lock_guard<std::mutex> lock(children_mutex);
            new_children.clear();
        }
        partition_nodes(selected);
        place_new_children();
    }
    std::uint64_t id = c_no_node;
    {
        std::lock_guard<std::mutex> lock(sets_mutex);
        if (waiting.empty()) return c_no_node;
        id = waiting.begin()->id;
    }
    // The change is made outside the block because it needs sets_mutex, while tree_mutex still
    // keeps other requests from taking the same node.
    change_node_status(id, node_status::running);
    return id;
}

// Settles the node by the model status; a solve with neither a verdict nor a solution leaves it
// open. `gap_reached` is written only when an optimal node becomes the best, so the caller must
// set it beforehand.
bool mip_tree::inform_node_result(std::uint64_t id, int model_status, bool has_solution,
                                  const zb::lp::lp_solution& solution, double objective, bool& gap_reached) {
    auto node = lookup(id);
    if (!node) return false;
    std::lock_guard<std::mutex> tree_lock(tree_mutex);
    // Tested under the lock, because another result may have closed the node while this one was
    // waiting. A late solution can still improve the best record.
    if (node->status == node_status::end) {
        node->clear_model();
        return has_solution ? node->deal_end_feasible(solution, objective) : false;
    }
    if (model_status == linhg::model_status_optimal) {
        bool best = node->deal_optimal(solution);
        if (best) {
            double g = node->result_info.info.solve_gap;
            // The same as |g| <= gap_limit: with a limit of 0.0001, a gap of 0.00005 ends the
            // search and 0.0002 does not.
            gap_reached = g - gap_limit <= 0.0 && g + gap_limit >= 0.0;
        }
        return best;
    }
    if (model_status == linhg::model_status_infeasible || model_status == linhg::model_status_infeasible_or_unbounded) {
        // The node is treated as infeasible, but the flag keeps the doubt for the final verdict.
        if (model_status == linhg::model_status_infeasible_or_unbounded) unresolved = true;
        node->deal_infeasible();
        return false;
    }
    if (!has_solution) return false;
    if (model_status != linhg::model_status_time_limit && model_status != linhg::model_status_interrupted)
        ZB_LOG_TO(kova, warning,
                  "MIP Tree has incumbent value but model status (%d) is not <TimeLimit> or <Interrupt>.",
                  model_status);
    return node->deal_feasible(solution);
}

// Ends the node and its subtree; a node that has already ended is left alone.
void mip_tree::prune_node_by_bound(std::uint64_t id) {
    auto node = lookup(id);
    if (!node || node->status == node_status::end) return;
    std::lock_guard<std::mutex> tree_lock(tree_mutex);
    node->deal_bound_exceeded();
}

// Has a lock of its own because nodes call it while tree_mutex is already held. Equal objectives
// keep the earlier record, and the value returned is the one offered, not the best.
std::pair<bool, double> mip_tree::update_best_node(const node_result_info& info) {
    std::lock_guard<std::mutex> lock(best_mutex);
    bool improved = info.obj_value < best_info.obj_value;
    if (improved) best_info = info;
    return {improved, info.obj_value};
}

bool mip_tree::map_to_input_space(std::uint64_t id, const zb::lp::lp_solution& solution, zb::lp::lp_solution& out) {
    auto node = lookup(id);
    if (!node) return false;
    // Postsolves of the nodes' units run one at a time, under the tree's lock.
    std::lock_guard<std::mutex> tree_lock(tree_mutex);
    return node->map_to_input_space(solution, out);
}

bool mip_tree::closed_infeasible() {
    if (!root_closed.load()) return false;
    // up_propagation ends the root before it writes the verdict, so the verdict is read only when
    // no update is under way. The lock is only tried, since a split may hold it for long; a
    // refusal gives false, and the caller can ask again.
    std::unique_lock<std::mutex> tree_lock(tree_mutex, std::try_to_lock);
    return tree_lock.owns_lock() && root_result_is(zb::result_status::unsat);
}

node_result_info mip_tree::get_best_info() const {
    std::lock_guard<std::mutex> lock(best_mutex);
    return best_info;
}

void mip_tree::inform_about_end() {
    if (tree_timer.running) tree_timer.stop();
}

bool mip_tree::root_result_is(zb::result_status s) const { return root && root->result_status == s; }

// True once the root has ended, whether through its presolve, a solve or its children.
bool mip_tree::is_root_branched() const { return root && root->status == node_status::end; }

// Either infeasibility or a recorded solution counts, so this can be true while nodes are still
// open.
bool mip_tree::is_solved() const {
    return root && (root->result_status == zb::result_status::unsat || get_best_info().node_id != c_no_node);
}

bool mip_tree::is_feasible() const {
    return root && (root->result_status == zb::result_status::sat ||
                    root->result_status == zb::result_status::optimum || get_best_info().node_id != c_no_node);
}

bool mip_tree::is_optimal() const { return root_result_is(zb::result_status::optimum); }
bool mip_tree::is_infeasible() const { return root_result_is(zb::result_status::unsat); }
bool mip_tree::is_unknown() const { return root_result_is(zb::result_status::unknown); }

// An unsat root is enough by itself. Otherwise the first batch must have been handed out and no
// result may be in progress, since a result can still change the tree.
bool mip_tree::is_tree_exhausted() const {
    if (root && root->result_status == zb::result_status::unsat) return true;
    if (!init_nodes_built || !init_nodes_taken || results_in_progress.load() != 0) return false;
    std::lock_guard<std::mutex> lock(sets_mutex);
    // All four sets are read under one lock, so that a set operation cannot fall between the
    // tests.
    return waiting.empty() && running.empty() && branched_waiting.empty() && branched_running.empty();
}

}  // namespace zb::kova::pmip
