#include "solvers/pmip/pm_scheduler.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <string>
#include <system_error>
#include <thread>

#include "core/base/time.h"
#include "core/services/global_root.h"
#include "core/services/i_dispatcher.h"
#include "core/services/i_thread_manager.h"
#include "core/services/log.h"
#include "core/threads/qthread.h"
#include "model/lp_model.h"
#include "model/lp_storage.h"
#include "solvers/linh/wrapper/linh_param.h"
#include "solvers/linh/wrapper/linh_wrapper.h"
#include "solvers/linh/wrapper/open_verdict.h"
#include "solvers/pmip/base_worker.h"
#include "solvers/pmip/mip_node.h"
#include "solvers/pmip/node_worker.h"
#include "solvers/pmip/root_worker.h"

namespace zb::kova::pmip {

namespace {
constexpr double c_inf = std::numeric_limits<double>::infinity();
constexpr auto c_poll_period = std::chrono::milliseconds(100);
constexpr auto c_thread_start_gap = std::chrono::milliseconds(5);
constexpr auto c_join_step = std::chrono::milliseconds(5);
constexpr unsigned c_exhausted_polls = 3;
constexpr const char* c_init_nodes_thread = "pmip_init_nodes_thread";

std::ptrdiff_t zd(std::uint64_t v) { return static_cast<std::ptrdiff_t>(v); }
const char* yes_no(bool v) { return v ? "true" : "false"; }

zb::threads::i_thread_manager* thread_manager() {
    return zb::global_root::s_instance != nullptr ? zb::global_root::s_instance->thread_manager() : nullptr;
}

// Serialises the choice of a free thread name with the creation of the
// thread, so that two runs never pick the same name.
std::mutex& thread_name_mutex() {
    static std::mutex m;
    return m;
}

// What a worker thread keeps alive until it ends: its worker (with the LINH
// instance inside) and the scheduler it reports to. The thread drops both
// when its body returns, so a joined thread holds nothing.
struct worker_hold {
    std::shared_ptr<pm_scheduler> scheduler;
    std::shared_ptr<base_worker> worker;
};

double seconds_between(std::uint64_t start_us, std::uint64_t stop_us) {
    return stop_us > start_us ? static_cast<double>(stop_us - start_us) / 1e6 : 0.0;
}

// One poll period of the calling thread: sleeps 100 ms in short steps and
// wakes early once `done` holds, so that a run whose end is already decided
// is not held back by the rest of the period.
template <typename Done>
void poll_period(Done done) {
    const auto end = std::chrono::steady_clock::now() + c_poll_period;
    while (!done()) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= end) return;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(c_join_step, end - now));
    }
}

// Starts a registered thread; false when the system refuses a new thread.
bool start_named_thread(zb::threads::i_thread_manager& manager, const std::string& name) {
    try {
        return manager.start_thread(name);
    } catch (const std::system_error&) {
        return false;
    }
}

// Lowers `target` to `value` (atomic minimum); true when it changed.
bool lower_to(std::atomic<double>& target, double value) {
    double current = target.load();
    while (value < current)
        if (target.compare_exchange_weak(current, value)) return true;
    return false;
}
}  // namespace

pm_scheduler::pm_scheduler() = default;

pm_scheduler::~pm_scheduler() = default;

// ---- run control

bool pm_scheduler::init(const work_desc& value) {
    desc = value;
    tree.init(this, desc);
    terminated.store(false);
    root_worker.reset();
    have_incumbent.store(false);
    timer.reset();
    ZB_LOG_TO(kova, notice, " PMIP scheduler : %s",
              zb::ssb("Parallel MIP thread count = %d; common time limit = %.3f (sec); MIP node limit = %zd; simplex "
                      "iteration limit = %zd; rel_gap = %g; abs_gap = %g, gap_threshold = %f",
                      static_cast<int>(desc.thread_count), desc.time_limit, zd(desc.node_limit),
                      zd(desc.iteration_limit), desc.mip_rel_gap, desc.mip_abs_gap, desc.gap_threshold)
                  .c_str());
    return true;
}

bool pm_scheduler::set_model(const std::shared_ptr<zb::lp::lp_model>& value) {
    if (!value) {
        ZB_LOG_TO(kova, error, "Original LP model for PMIP is empty!");
        return false;
    }
    // A model handed over twice must not keep the inversion of the first time.
    if (input_model && obj_inverted) input_model->invert_objective_function();
    input_model = value;
    obj_inverted = input_model->get_maximization();
    if (obj_inverted) {
        input_model->invert_objective_function();
        ZB_LOG_TO(kova, info, "Objective function in LP model was inverted (-1). New obj_sense = %s", "min");
    }
    return true;
}

zb::result_status pm_scheduler::optimize() {
    if (!input_model) {
        ZB_LOG_TO(kova, error, "Original LP model for PMIP is empty!");
        return zb::result_status::unknown;
    }
    create_worker_list();
    return solve();
}

void pm_scheduler::create_worker_list() {
    root_incumbent_obj.store(c_inf);
    node_incumbent_obj.store(c_inf);
    global_best_obj.store(c_inf);
    root_record.reset();
    root_worker = std::make_shared<pmip::root_worker>();
    root_worker->init(0, this);
    workers.push_back(root_worker);
    for (std::uint32_t i = 1; i < desc.thread_count; ++i) {
        auto worker = std::make_shared<node_worker>();
        worker->init(i, this);
        workers.push_back(worker);
    }
}

std::string pm_scheduler::free_thread_name(const std::string& base) {
    zb::threads::i_thread_manager* manager = thread_manager();
    if (manager == nullptr || manager->get_thread_by_name(base, true) == nullptr) return base;
    // A thread of an earlier run that was given up still holds the name.
    for (unsigned k = 2;; ++k) {
        std::string name = base + "_run" + std::to_string(k);
        if (manager->get_thread_by_name(name, true) == nullptr) return name;
    }
}

void pm_scheduler::start_worker_threads() {
    zb::threads::i_thread_manager* manager = thread_manager();
    worker_thread_names.clear();
    if (manager == nullptr) {
        ZB_LOG_TO(kova, error, "PMIP scheduler: no thread manager, no worker can run");
        return;
    }
    std::shared_ptr<pm_scheduler> self = weak_from_this().lock();
    {
        std::lock_guard<std::mutex> lock(thread_name_mutex());
        for (std::size_t i = 0; i < workers.size(); ++i) {
            auto hold = std::make_shared<worker_hold>(worker_hold{self, workers[i]});
            std::string name = free_thread_name("pmip_worker_" + std::to_string(i));
            const bool is_root = workers[i] == root_worker;
            if (is_root) root_thread_name = name;
            auto body = [this, hold, is_root] {
                std::shared_ptr<base_worker> worker = std::move(hold->worker);
                std::shared_ptr<pm_scheduler> owner = std::move(hold->scheduler);
                if (worker) worker->run();
                if (is_root) root_thread_live.store(false);
            };
            // The root worker counts as solving from its thread's creation on,
            // so that a poll before its solve has begun does not take it for done.
            if (is_root) root_thread_live.store(true);
            if (manager->create_thread(name, false, body) == nullptr) {
                if (is_root) root_thread_live.store(false);
                continue;
            }
            worker_thread_names.push_back(name);
        }
    }
    std::vector<std::string> started;
    for (const auto& name : worker_thread_names) {
        if (start_named_thread(*manager, name)) {
            started.push_back(name);
        } else {
            // A worker whose thread the system refuses never runs.
            manager->waiting_thread_end(name, true);
            if (name == root_thread_name) root_thread_live.store(false);
        }
        std::this_thread::sleep_for(c_thread_start_gap);
    }
    worker_thread_names.swap(started);
    tree_build_result.store(true);
    {
        std::lock_guard<std::mutex> lock(thread_name_mutex());
        init_nodes_thread_name = free_thread_name(c_init_nodes_thread);
        auto hold = std::make_shared<worker_hold>(worker_hold{self, nullptr});
        auto body = [this, hold] {
            std::shared_ptr<pm_scheduler> owner = std::move(hold->scheduler);
            tree_build_result.store(tree.build_init_nodes(timer));
        };
        if (manager->create_thread(init_nodes_thread_name, false, body) == nullptr ||
            !start_named_thread(*manager, init_nodes_thread_name)) {
            manager->waiting_thread_end(init_nodes_thread_name, true);
            init_nodes_thread_name.clear();
            tree_build_result.store(false);
        }
    }
}

bool pm_scheduler::global_timer_expired() const { return global_timer && global_timer->is_expired(); }

void pm_scheduler::note_stop(zb::lp::end_cause cause) {
    zb::lp::end_cause none = zb::lp::end_cause::none;
    stop_cause.compare_exchange_strong(none, cause);
}

bool pm_scheduler::tree_has_verdict() const {
    // An optimum counts with its solution on the tree's best record.
    return tree.is_root_branched() && ((tree.is_optimal() && tree.is_solved()) || tree.is_infeasible()) &&
           !tree.unresolved.load();
}

bool pm_scheduler::wait_for_initial_nodes() {
    while (!tree.init_nodes_built.load()) {
        poll_period([this] {
            return tree.init_nodes_built.load() || !tree_build_result.load() || is_root_worker_done() ||
                   get_elapsed_sec() >= desc.time_limit || global_timer_expired();
        });
        const double elapsed = get_elapsed_sec();
        // The reserve only gates handing out nodes; the wait itself runs to
        // the time limit.
        const bool interrupted = global_timer_expired();
        const bool timer_r = elapsed >= desc.time_limit || interrupted;
        const bool build_ok = tree_build_result.load();
        const bool root_done = is_root_worker_done();
        if (!timer_r && !build_ok && !root_done && !tree_has_verdict()) {
            // No tree and no verdict of its own: that is no reason to stop
            // the root worker, which solves the whole model.
            ZB_LOG_TO(kova, info,
                      "PMIP tree was not built (global time %.3f sec): node workers are released, the root worker "
                      "solves on alone",
                      elapsed);
            terminate_node_workers();
            return false;
        }
        if (timer_r || !build_ok || root_done) {
            ZB_LOG_TO(kova, info,
                      "PMIP terminate (init loop at building tree): global time (%.3f sec) more than time_limit (%.3f "
                      "sec); timer_r = %s, tree build result = %s; root done = %s",
                      elapsed, desc.time_limit, yes_no(timer_r), yes_no(build_ok), yes_no(root_done));
            if (!build_ok && !timer_r && !root_done)
                ZB_LOG_TO(kova, info, "PMIP tree: presolve closed the root node with result <%s>; the run ends on it",
                          zb::get_result_status_name(tree.is_optimal() ? zb::result_status::optimum
                                                                       : zb::result_status::unsat));
            if (timer_r) note_stop(interrupted ? zb::lp::end_cause::interrupted : zb::lp::end_cause::time_limit);
            terminated.store(true);
            terminate_worker();
            return false;
        }
    }
    return true;
}

void pm_scheduler::dispatch_initial_nodes() {
    std::vector<std::uint64_t> ids;
    if (!tree.get_init_nodes_to_run(ids)) return;
    if (desc.thread_count >= 2 && !ids.empty()) {
        for (std::size_t i = 0;; ++i) {
            base_worker* worker = i + 1 < workers.size() ? workers[i + 1].get() : nullptr;
            if (worker != nullptr && worker->is_node_worker() && ids[i] != c_no_node) {
                if (auto node = get_node(ids[i])) {
                    worker->set_node(ids[i]);
                    node->set_worker(worker);
                    worker->set_busy();
                }
            }
            if (!(i + 2 < desc.thread_count && i + 1 < ids.size())) break;
        }
    }
    for (std::size_t i = ids.size() + 1; i < desc.thread_count && i < workers.size(); ++i) workers[i]->set_phase2();
}

void pm_scheduler::main_loop(bool root_alone) {
    unsigned streak = 0;
    bool soft_done = root_alone;
    while (!terminated.load()) {
        poll_period([this] {
            return is_root_worker_done() || user_termination.load() || max_node_id.load() > desc.node_limit ||
                   get_elapsed_sec() >= desc.time_limit || global_timer_expired();
        });
        bool term = false;
        const std::uint64_t max_id = max_node_id.load();
        if (max_id > desc.node_limit) {
            ZB_LOG_TO(kova, info,
                      "Completed MIP node (%zd) is greater than MIP node limit (%zd): scheduler will be terminated.",
                      zd(max_id), zd(desc.node_limit));
            term = true;
            note_stop(zb::lp::end_cause::node_limit);
        } else if (user_termination.load()) {
            ZB_LOG_TO(kova, info, "Completed MIP tree (node count = %zd) by user: scheduler will be terminated.",
                      zd(max_id));
            term = true;
        } else if (global_timer_expired()) {
            ZB_LOG_TO(kova, info, "Global timer has expired: scheduler will be terminated.");
            term = true;
            note_stop(zb::lp::end_cause::interrupted);
        }
        const double elapsed = get_elapsed_sec();
        const bool timer_r = elapsed >= desc.time_limit;
        if (timer_r) note_stop(zb::lp::end_cause::time_limit);
        const bool root_branched = tree.is_root_branched();
        const bool tree_exhausted = tree.is_tree_exhausted();
        const bool root_done = is_root_worker_done();
        streak = tree_exhausted ? streak + 1 : 0;
        const bool hard = term || timer_r || root_done;
        if (!hard && (soft_done || streak < c_exhausted_polls)) continue;
        ZB_LOG_TO(kova, info,
                  "PMIP terminate: { global time (%.3f sec) >= time limit (%.3f sec) }; timer_r = %s; root_branched = "
                  "%s; tree_exhausted = %s (streak = %d); tree_solved = %s; root_done = %s; term = %s; user_term=%s, "
                  "max node_id = %zd; stop mode = <%s>",
                  elapsed, desc.time_limit, yes_no(timer_r), yes_no(root_branched), yes_no(tree_exhausted),
                  static_cast<int>(streak), yes_no(tree.is_solved()), yes_no(root_done), yes_no(term),
                  yes_no(user_termination.load()), zd(max_node_id.load()), hard ? "hard" : "soft (keep root)");
        if (hard) {
            terminated.store(true);
            terminate_worker();
            return;
        }
        soft_done = true;
        terminate_node_workers();
    }
}

void pm_scheduler::join_worker_threads() {
    zb::threads::i_thread_manager* manager = thread_manager();
    if (manager == nullptr) return;
    const double deadline = get_elapsed_sec() + c_teardown_grace_sec;
    for (const auto& name : worker_thread_names) {
        zb::threads::qthread* thread = manager->get_thread_by_name(name, true);
        if (thread == nullptr) {
            manager->waiting_thread_end(name, true);
            continue;
        }
        // Short steps: a worker that ends at once is joined at once, and the
        // grace period is kept all the same.
        while (thread->is_running() && get_elapsed_sec() < deadline) std::this_thread::sleep_for(c_join_step);
        if (!thread->is_running()) {
            manager->waiting_thread_end(name, true);
            continue;
        }
        // The thread keeps its worker and this scheduler alive until it ends
        // and reports nothing more into this run; it stays registered, so the
        // thread manager joins it at the latest when the process ends, and
        // the next run takes other names.
        ZB_LOG_TO(kova, warning,
                  "PMIP worker <%s> did not stop within %.1fs after the time limit (wedged in engine) --> detaching to "
                  "keep the time limit hard. See BUG_REPORT_pmip_cdma_hang.md.",
                  name.c_str(), c_teardown_grace_sec);
    }
}

zb::result_status pm_scheduler::solve() {
    ZB_LOG_TO(kova, info,
              "---------------------------------------------------------- [PMIP solving start] ----- {threads = %d}",
              static_cast<int>(desc.thread_count));
    if (auto* root = zb::global_root::s_instance; root != nullptr && root->dispatcher() != nullptr)
        global_timer = root->dispatcher()->find_timer("global_timer");
    timer.start();
    start_worker_threads();
    const bool tree_built = wait_for_initial_nodes();
    if (tree_built && is_root_worker_busy() && !terminated.load() && get_elapsed_sec() + time_reserve < desc.time_limit)
        dispatch_initial_nodes();
    if (!terminated.load()) main_loop(!tree_built);

    join_worker_threads();
    worker_thread_names.clear();
    ZB_LOG_TO(kova, info,
              "---------------------------------------------------------------------------- [PMIP solving finished]");
    if (zb::threads::i_thread_manager* manager = thread_manager();
        manager != nullptr && !init_nodes_thread_name.empty())
        manager->waiting_thread_end(init_nodes_thread_name, true);
    init_nodes_thread_name.clear();
    if (timer.running) timer.stop();
    return finish_run();
}

zb::result_status pm_scheduler::finish_run() {
    // From here on a worker thread that was given up reports nothing more.
    std::lock_guard<std::mutex> lock(results_mutex);
    finished.store(true);
    return process_result();
}

bool pm_scheduler::root_result(mip_node& root) {
    std::lock_guard<std::mutex> lock(results_mutex);
    if (finished.load() || !root_worker) return false;
    // Kept apart from the root node's own record, which the tree writes when
    // its presolve closes the root while this solve is still running.
    root_record = root.worker_record(*root_worker);
    return tree.update_best_node(root_record).first;
}

// ---- the tree and its nodes

std::shared_ptr<mip_node> pm_scheduler::create_new_mip_node() {
    std::lock_guard<std::mutex> lock(nodes_mutex);
    auto node = std::make_shared<mip_node>(nodes.size(), this);
    nodes.push_back(node);
    return node;
}

std::shared_ptr<mip_node> pm_scheduler::get_node(std::uint64_t id) {
    std::lock_guard<std::mutex> lock(nodes_mutex);
    return id < nodes.size() ? nodes[id] : nullptr;
}

std::uint64_t pm_scheduler::get_node_count() {
    std::lock_guard<std::mutex> lock(nodes_mutex);
    return nodes.size();
}

std::uint64_t pm_scheduler::get_var_branch_in_solved(const std::string& name) const {
    auto it = var_branch_in_solved.find(name);
    return it == var_branch_in_solved.end() ? 0 : it->second;
}

void pm_scheduler::set_var_branch_in_solved(const std::string& name, std::uint64_t count) {
    var_branch_in_solved[name] = count;
}

bool pm_scheduler::update_var_branch_in_solved(const std::string& name, int delta) {
    auto it = var_branch_in_solved.find(name);
    if (it == var_branch_in_solved.end()) return false;
    // Signed arithmetic: a count is far below 2^63.
    long long v = static_cast<long long>(it->second) + delta;
    it->second = v > 0 ? static_cast<std::uint64_t>(v) : 0;
    return v >= 0;
}

// ---- the workers

bool pm_scheduler::prepare_node_to_run(unsigned worker_id) {
    std::lock_guard<std::mutex> lock(results_mutex);
    // A finished run hands out nothing; the asking worker ends.
    if (finished.load()) return true;
    if (tree.results_in_progress.load() != 0) return false;
    if (!tree.is_root_branched() && is_root_worker_busy() && desc.time_limit > get_elapsed_sec() + time_reserve) {
        const std::uint64_t id = tree.get_node_id_to_run();
        base_worker* worker = worker_id < workers.size() ? workers[worker_id].get() : nullptr;
        if (id != c_no_node && worker != nullptr && worker->is_node_worker()) {
            if (auto node = get_node(id)) {
                worker->set_node(id);
                node->set_worker(worker);
                worker->set_busy();
            }
        }
    }
    return true;
}

bool pm_scheduler::node_result(std::uint64_t node_id, const linhg::linh_wrapper& wrapper, unsigned worker_id,
                               bool interrupted, bool cut_by_bound) {
    tree.results_in_progress.fetch_add(1);
    std::lock_guard<std::mutex> lock(results_mutex);
    struct in_progress_release {
        std::atomic<std::uint64_t>& count;
        ~in_progress_release() { count.fetch_sub(1); }
    } release{tree.results_in_progress};

    // A worker given up at the end of a run reports nothing into it.
    if (finished.load()) return true;
    std::shared_ptr<mip_node> node = node_id == c_no_node ? nullptr : get_node(node_id);
    if (!node) return false;

    const int status = wrapper.get_model_status();
    const bool has_incumbent = wrapper.is_feasible_incumbent();
    const zb::lp::lp_model& solved = wrapper.get_main_lp_model();
    const zb::lp::lp_solution& solution = solved.get_solution();
    const double objective = wrapper.get_objective_value();
    const double sign = obj_inverted ? -1.0 : 1.0;
    if (node->node_timer.running) node->node_timer.stop();
    ZB_LOG_TO(kova, notice,
              "   MIP <worker_%-2d> : processed node[id=%zd]:  model status = %s(%d);  solution size = %zd;  objective "
              "value = %.9f {%s};  node solving time = %.3f (sec)",
              static_cast<int>(worker_id), zd(node_id), wrapper.get_model_status_str().c_str(), status,
              zd(solution.get_x_size()), sign * objective, obj_inverted ? "max" : "min",
              seconds_between(node->node_timer.start_us, node->node_timer.stop_us));

    bool is_best = false;
    bool gap_reached = false;
    if (solution.is_valid() && solution.get_x_size() > 0 && solution.get_objective_value() < c_inf) {
        is_best = tree.inform_node_result(node_id, status, has_incumbent, solution, objective, gap_reached);
        if (!desc.gap_best_use) gap_reached = false;
        ZB_LOG_TO(kova, info, "Node result: node[id=%zd] is %s; solution objective value = %f", zd(node_id),
                  is_best ? "best" : "normal", solution.get_objective_value());
    } else {
        ZB_LOG_TO(kova, info,
                  "   MIP <worker_%-2d> : processed node[id=%zd]; solution is not valid! Objective_value = %f",
                  static_cast<int>(worker_id), zd(node_id), solution.get_objective_value());
    }

    bool result = false;
    if ((is_best && interrupted) || gap_reached) {
        user_termination.store(true);
        ZB_LOG_TO(kova, notice,
                  "Best node[id=%zd] was terminated by user conditions and started killing other nodes (best = %s; "
                  "interrupt = %s; gap_best = %s)",
                  zd(node_id), yes_no(is_best), yes_no(interrupted), yes_no(gap_reached));
        result = true;
    } else if (interrupted && get_elapsed_sec() + time_reserve >= desc.time_limit) {
        user_termination.store(true);
        note_stop(zb::lp::end_cause::time_limit);
        ZB_LOG_TO(kova, notice,
                  "Node[id=%zd] solution was interrupted at global timeout (%.3f sec); Time limit = %.3f sec ---> "
                  "triggering termination of all workers",
                  zd(node_id), get_elapsed_sec(), desc.time_limit);
        result = true;
    }
    if (cut_by_bound) tree.prune_node_by_bound(node_id);
    return result;
}

void pm_scheduler::update_best_obj_value_all_nodes(double value) {
    if (lower_to(global_best_obj, value))
        ZB_LOG_TO(kova, info, "Global objective function value = %f (%g) was updated", value, value);
}

bool pm_scheduler::have_global_incumbent() {
    if (have_incumbent.load()) return true;
    have_incumbent.store(tree.is_feasible() || root_incumbent_obj.load() < c_inf || node_incumbent_obj.load() < c_inf);
    return have_incumbent.load();
}

double pm_scheduler::get_incumbent() const {
    double best = tree.get_best_info().obj_value;
    const double node_value = node_incumbent_obj.load();
    const double root_value = root_incumbent_obj.load();
    if (node_value < best) best = node_value;
    if (root_value < best) best = root_value;
    return best;
}

bool pm_scheduler::is_root_worker_busy() const {
    return root_worker && (root_worker->is_busy() || root_thread_live.load());
}

bool pm_scheduler::is_root_worker_done() const { return !is_root_worker_busy(); }

std::uint64_t pm_scheduler::get_idle_worker_count() const {
    std::uint64_t idle = 0;
    for (const auto& w : workers)
        if (w && w->is_node_worker() && !w->is_busy()) ++idle;
    return idle;
}

base_worker* pm_scheduler::get_worker(unsigned index) const {
    if (index >= workers.size()) {
        ZB_LOG_TO(kova, error, "Error in getting worker: worker number is invalid (%d)", static_cast<int>(index));
        return nullptr;
    }
    return workers[index].get();
}

void pm_scheduler::terminate_worker() {
    for (const auto& w : workers)
        if (w) w->do_terminate();
    ZB_LOG_TO(kova, info, "All PMIP workers (count = %zd) are finished --> PMIP Scheduler was terminated",
              zd(workers.size()));
}

void pm_scheduler::terminate_node_workers() {
    std::size_t count = 0;
    for (std::size_t i = 1; i < workers.size(); ++i) {
        if (!workers[i]) continue;
        workers[i]->do_terminate();
        ++count;
    }
    ZB_LOG_TO(kova, info, "Node-worker termination dispatched (count = %zd; root_worker kept alive)", zd(count));
}

double pm_scheduler::get_elapsed_sec() const { return static_cast<double>(timer.elapsed_us()) / 1e6; }

// ---- results

double pm_scheduler::calc_final_best_obj_value() const {
    double value = node_incumbent_obj.load();
    if (root_worker && root_worker->has_feasible_incumbent()) {
        const double root_value = root_worker->get_final_solution().get_objective_value();
        if (root_value < value) value = root_value;
    }
    const double root_value = root_incumbent_obj.load();
    if (root_value < value) value = root_value;
    if (tree.is_feasible()) {
        const double tree_value = tree.get_best_info().obj_value;
        if (tree_value < value) value = tree_value;
    }
    return value;
}

bool pm_scheduler::verified_in_input_space(zb::lp::lp_solution& candidate) const {
    if (!input_model || candidate.get_x_size() == 0 || candidate.get_x_size() != input_model->get_cols()) return false;
    zb::lp::lp_model scratch(*input_model);
    if (!scratch.set_solution(candidate, true)) return false;
    const double tolerance = linhg::linh_param::get_double(linhg::linh_param::constraint_check_tolerance);
    if (!scratch.solution_verification(false, tolerance)) return false;
    candidate.set(scratch.get_solution());
    return true;
}

zb::result_status pm_scheduler::process_result() {
    using zb::result_status;
    const std::uint64_t root_node_id = root_worker ? root_worker->node_id : c_no_node;
    const bool root_feasible = root_worker && root_worker->has_feasible_incumbent();
    const bool root_optimal = root_worker && root_worker->has_optimal_incumbent();
    const bool root_infeasible = root_worker && root_worker->has_infeasible_incumbent();
    const int root_status = root_worker ? root_worker->get_model_status() : linhg::model_status_notset;
    const bool root_stopped =
        root_status == linhg::model_status_time_limit || root_status == linhg::model_status_interrupted;

    // 1. The best record and its solution, in the input model's space.
    const node_result_info tree_best = tree.get_best_info();
    if (auto node = get_node(tree_best.node_id)) {
        best_info = tree_best;
        // The root node's record is the root worker's solve, or the tree's
        // presolve when that closed the root; each has its own solution.
        if (tree_best.node_id == root_node_id && root_worker && tree_best.worker_id == root_worker->get_worker_id())
            best_solution.set(root_worker->get_final_solution());
        else
            node->solution_propagation(best_solution);
    }

    // 2.
    tree.inform_about_end();
    if (root_worker) root_worker->print_result();

    // 3. What the tree alone says.
    result_status status = result_status::unknown;
    if (tree.is_solved()) {
        if (tree.is_optimal())
            status = result_status::optimum;
        else
            status = have_global_incumbent() && tree.is_feasible() ? result_status::feasible : result_status::unsat;
    } else {
        status = tree.is_feasible() ? result_status::feasible : result_status::unknown;
    }
    ZB_LOG_TO(kova, info, "MIP tree solut. result = %s (%d)", zb::get_result_status_name(status),
              static_cast<int>(status));

    // 4. Times.
    have_global_incumbent();
    const double tree_sec = seconds_between(tree.tree_timer.start_us, tree.tree_timer.stop_us);
    std::shared_ptr<mip_node> root_node = get_node(root_node_id);
    const double root_sec =
        root_node ? seconds_between(root_node->node_timer.start_us, root_node->node_timer.stop_us) : 2.0 * tree_sec;

    // 5. The final status.
    bool guard = true;
    if (!root_feasible && !root_infeasible && tree.is_unknown()) {
        status = result_status::unknown;
    } else if (root_optimal || root_infeasible || tree.is_solved()) {
        if (have_global_incumbent() && tree.is_infeasible()) {
            status = result_status::optimum;
        } else if (root_optimal) {
            status = result_status::optimum;
            const double root_value = root_worker->get_final_solution().get_objective_value();
            if ((best_info.node_id == c_no_node || !(best_solution.get_objective_value() < root_value)) && root_node) {
                best_info = root_record;
                ZB_LOG_TO(kova, notice, "Root result - node info: %s", best_info.to_string().c_str());
                best_solution.set(root_worker->get_final_solution());
            }
        } else if (tree.is_optimal() && tree.is_solved()) {
            status = result_status::optimum;
        } else if (root_infeasible || tree.is_infeasible()) {
            status = result_status::unsat;
            guard = false;
        }
    } else if (root_stopped && status != result_status::feasible) {
        status = result_status::timeout;
        guard = false;
    }
    if (guard && status == result_status::optimum && best_info.node_id == c_no_node && !have_global_incumbent()) {
        status = root_stopped ? result_status::timeout : result_status::unknown;
        ZB_LOG_TO(kova, warning,
                  "PMIP <false-optimum> guard: out status was <OPTIMUM> but <no best leaf> or <no incumbent> or <root> "
                  "model status = %d. Downgrading status to <%s>",
                  root_status, zb::get_result_status_name(status));
    }

    // Only a solution that maps onto the input model and passes its check is
    // written back; an optimum or a feasible answer needs one. The best
    // node's solution comes first, then the root worker's.
    bool have_solution = verified_in_input_space(best_solution);
    if (!have_solution && root_feasible) {
        zb::lp::lp_solution root_solution;
        root_solution.set(root_worker->get_final_solution());
        if (verified_in_input_space(root_solution)) {
            have_solution = true;
            // In place of a better solution that could not be used, the
            // root's proves nothing more than feasibility.
            const double best = calc_final_best_obj_value();
            const double slack = std::max(desc.mip_abs_gap, std::fabs(best) * std::fabs(desc.mip_rel_gap)) + 1e-9;
            if (status == result_status::optimum && !root_optimal && root_solution.get_objective_value() > best + slack)
                status = result_status::feasible;
            best_solution.set(root_solution);
            if (root_node) best_info = root_record;
        }
    }
    // "Infeasible or unbounded" proves neither: the root solve's verdict, or
    // a tree verdict that rests on nodes closed with it (those are proofs
    // only when the relaxation is bounded), is settled by a proof of one.
    bool open = false;
    const bool root_open = root_status == linhg::model_status_infeasible_or_unbounded;
    const bool tree_open = tree.unresolved.load() && !root_optimal && !root_infeasible &&
                           (status == result_status::optimum || status == result_status::unsat);
    if (root_status == linhg::model_status_unbounded) {
        status = result_status::unbounded;
    } else if (input_model && (root_open || tree_open) && (root_open || !linhg::relaxation_is_bounded(*input_model))) {
        // A point is searched for only in time the run still has.
        const double left = stop_cause.load() == zb::lp::end_cause::none ? desc.time_limit - get_elapsed_sec() : 0.0;
        const linhg::open_verdict verdict =
            linhg::settle_open_verdict(*input_model, have_solution ? &best_solution : nullptr, left);
        if (verdict.status != result_status::unknown) {
            status = verdict.status;
        } else {
            ZB_LOG_TO(kova, warning, "PMIP result: the model is infeasible or unbounded, and neither was proven: %s",
                      verdict.reason);
            status = result_status::unknown;
            open = true;
        }
    }
    // A run that a limit or a stop request ended, and that proved nothing,
    // answers TIMEOUT (with its best point when it has one), as a single
    // LINH solve stopped the same way does.
    zb::lp::end_cause cause = stop_cause.load();
    // The root solve's own limits (time, iterations, nodes) end the run too;
    // an interrupt of it is the scheduler's doing, whose cause is above.
    if (cause == zb::lp::end_cause::none && root_status != linhg::model_status_interrupted && root_worker &&
        root_worker->wrapper.solver)
        cause = linhg::end_cause_from_model_status(static_cast<linh::HgModelStatus>(root_status),
                                                   root_worker->wrapper.solver->getOptions());
    if (cause == zb::lp::end_cause::infeasible_or_unbounded) cause = zb::lp::end_cause::none;
    if (cause != zb::lp::end_cause::none && !open &&
        (status == result_status::feasible || status == result_status::unknown))
        status = result_status::timeout;
    if (!have_solution && (status == result_status::optimum || status == result_status::feasible)) {
        const bool limit = cause != zb::lp::end_cause::none || root_stopped;
        const result_status downgraded = limit ? result_status::timeout : result_status::unknown;
        ZB_LOG_TO(kova, warning,
                  "PMIP result: no solution of the run maps onto the input model and passes its check; status <%s> "
                  "becomes <%s>",
                  zb::get_result_status_name(status), zb::get_result_status_name(downgraded));
        status = downgraded;
    }

    // An optimum reports the gap and bound of its proof: the root solve's
    // own, or the tree's closure, whose bound is the optimum itself.
    double final_gap = best_info.info.solve_gap;
    double final_bound = best_info.info.dual_bound;
    if (status == result_status::optimum) {
        if (root_optimal && root_record.node_id != c_no_node) {
            final_gap = root_record.info.solve_gap;
            final_bound = root_record.info.dual_bound;
        } else {
            final_gap = 0.0;
            final_bound = have_solution ? best_solution.get_objective_value() : calc_final_best_obj_value();
        }
    }

    // 6. Report.
    const double sign = obj_inverted ? -1.0 : 1.0;
    const std::uint64_t run_us = timer.stop_us > timer.start_us ? timer.stop_us - timer.start_us : 0;
    ZB_LOG_TO(kova, info, "    root worker result = %s", zb::get_result_status_name(status));
    ZB_LOG_TO(kova, info, "----------> Result of parallel MIP scheduler:");
    ZB_LOG_TO(kova, info, "     created MIP nodes = %zd", zd(get_node_count()));
    ZB_LOG_TO(kova, info, "      best MIP node id = %zd     {node[id=%zd]}", zd(best_info.node_id),
              zd(best_info.node_id));
    ZB_LOG_TO(kova, info, "  parallel MIP threads = %d (workers)", static_cast<int>(desc.thread_count));
    if (root_feasible || tree.is_feasible() || have_global_incumbent())
        ZB_LOG_TO(kova, info, " final objective value = %.12f   {obj_sense = %s}   (final gap = %f %%)",
                  sign * calc_final_best_obj_value(), obj_inverted ? "max" : "min", final_gap * 100.0);
    ZB_LOG_TO(kova, info, "  total solution timer = %s  {%.3f sec}; (tree = %.3f sec; root = %.3f sec)",
              format_duration_us(run_us).c_str(), static_cast<double>(run_us) / 1e6, tree_sec, root_sec);

    // 7. Write back in the model's own sense.
    if (input_model) {
        if (obj_inverted) {
            input_model->invert_objective_function();
            best_info.info.dual_bound = -best_info.info.dual_bound;
            best_info.obj_value = -best_info.obj_value;
            final_bound = -final_bound;
            obj_inverted = false;
        }
        // A proof of infeasibility or unboundedness comes without a point.
        if (have_solution && status != result_status::unsat && status != result_status::unbounded)
            input_model->set_solution(best_solution, true);
        zb::lp::lp_solution_info& info = input_model->solution_info();
        info.result_status = status;
        info.solving_time = static_cast<double>(run_us) / 1e6;
        info.solve_gap = final_gap;
        info.dual_bound = final_bound;
        info.total_iterations = best_info.info.total_iterations;
        info.cause = status == result_status::timeout ? cause
                     : open                           ? zb::lp::end_cause::infeasible_or_unbounded
                                                      : zb::lp::end_cause::none;
    }

    // 8.
    ZB_LOG_TO(kova, info, "        best node info : %s", best_info.to_string().c_str());
    ZB_LOG_TO(kova, info, "%s", std::string(100, '-').c_str());
    return status;
}

bool pm_scheduler::build_full_solution(zb::lp::lp_solution& out, const std::shared_ptr<mip_node>& node) {
    const std::shared_ptr<zb::lp::lp_storage> input_storage = input_model ? input_model->get_storage() : nullptr;
    if (!input_model || input_model->get_cols() == 0 || !input_storage) {
        ZB_LOG_TO(kova, warning, "Input model of PMIP scheduler is empty.");
        return false;
    }
    const std::uint64_t id = node ? node->id : c_no_node;
    // The model the node was presolved from, holding its postsolved solution.
    const zb::lp::lp_model* solved = node ? &node->presolve.get_main_model() : nullptr;
    const std::shared_ptr<zb::lp::lp_storage> node_storage = solved != nullptr ? solved->get_storage() : nullptr;
    if (solved == nullptr || solved->get_cols() == 0 || !node_storage) {
        ZB_LOG_TO(kova, warning, "Model in node[id=%zd] is empty.", zd(id));
        return false;
    }
    const zb::lp::lp_solution& solution = solved->get_solution();
    if (!solution.is_valid() || solution.get_x_size() == 0 || !(solution.get_objective_value() < c_inf)) {
        ZB_LOG_TO(kova, warning, "Post solution in node[id=%zd] is invalid.", zd(id));
        return false;
    }
    if (solution.get_x_size() != node_storage->get_col_count()) {
        ZB_LOG_TO(kova, warning,
                  "Size(%zd) of post solution in node[id=%zd] is not equal to columns number(%zd) in node storage.",
                  zd(solution.get_x_size()), zd(id), zd(node_storage->get_col_count()));
        return false;
    }
    out.clear();
    out.resize_x(input_storage->get_col_count());
    const auto& names = input_storage->get_var_map();
    for (std::uint64_t i = 0; i < node_storage->get_col_count(); ++i) {
        auto it = names.find(node_storage->get_col_info(i).name);
        if (it != names.end() && it->second < out.get_x_size()) out.set_x(it->second, solution.get_x(i));
    }
    out.set_objective_value(input_model->calc_objective_value(out));
    out.set_valid(false);
    ZB_LOG_TO(kova, notice, "Full solution (size = %zd) was built from node[id=%zd].   Objective value = %.9f {%s}",
              zd(out.get_x_size()), zd(id), (obj_inverted ? -1.0 : 1.0) * out.get_objective_value(),
              obj_inverted ? "max" : "min");
    return true;
}

}  // namespace zb::kova::pmip
