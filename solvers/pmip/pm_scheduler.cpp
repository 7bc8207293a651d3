/*
 * Runs one parallel branch and bound: a root worker solves the whole model while node workers
 * solve nodes of the tree, and the calling thread polls until a result, a limit or a stop ends the
 * run. optimize makes the workers; solve starts their threads, hands out the first nodes, polls,
 * joins and has process_result judge the outcome. Workers report through node_result and
 * root_result, and improving points travel through offer_incumbent and take_incumbent.
 * results_mutex is the outer lock, with nodes_mutex and incumbent_mutex taken inside it. Once
 * finished is set under it, late reports are dropped.
 */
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
#include "solvers/linh/wrapper/linh_wrapper.h"
#include "solvers/pmip/base_worker.h"
#include "solvers/pmip/mip_node.h"
#include "solvers/pmip/node_worker.h"
#include "solvers/pmip/root_worker.h"
#include "solvers/pmip/pm_util.h"

namespace zb::kova::pmip {

namespace {
// The pause follows each start, the last one included, so eight workers take at least 40 ms to
// start.
constexpr auto c_thread_start_gap = std::chrono::milliseconds(5);
constexpr auto c_join_step = std::chrono::milliseconds(5);
// The tree must look exhausted in this many polls in a row before the node workers are released; a
// single poll that sees work again starts the count anew.
constexpr unsigned c_exhausted_polls = 3;
// The scheduler logs a progress line at least this often while the workers,
// whose own logs are quiet, search.
constexpr double c_progress_interval_sec = 5.0;
// This is only the base of the name: free_thread_name adds a suffix while an earlier thread still
// holds it.
constexpr const char* c_init_nodes_thread = "pmip_init_nodes_thread";

const char* yes_no(bool v) { return v ? "true" : "false"; }

// Gives null when there is no global root or it has no manager, so each caller tests the result
// before it uses it.
zb::threads::i_thread_manager* thread_manager() {
    zb::global_root* root = zb::current_root();
    return root != nullptr ? root->thread_manager() : nullptr;
}

// Serialises the choice of a free thread name with the creation of the
// thread, so that two runs never pick the same name.
std::mutex& thread_name_mutex() {
    // A function-local static is initialised once even when several threads arrive together, and
    // one mutex then serves all schedulers of the process.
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

// Starts a registered thread; false when the system refuses a new thread.
bool start_named_thread(zb::threads::i_thread_manager& manager, const std::string& name) {
    // The standard library reports a refused thread by throwing std::system_error. It is turned
    // into false here, so the run goes on with the threads it did get.
    try {
        return manager.start_thread(name);
    } catch (const std::system_error&) {
        return false;
    }
}

// Lowers `target` to `value` (atomic minimum); true when it changed.
bool lower_to(std::atomic<double>& target, double value) {
    double current = target.load();
    // A failed exchange reloads current, so the loop tests value against what another thread has
    // just stored. With the target at 10 and a value of 8, a rival that stores 7 first ends the
    // loop, and the result is false.
    while (value < current)
        if (target.compare_exchange_weak(current, value)) return true;
    return false;
}
}  // namespace

pm_scheduler::pm_scheduler() = default;

pm_scheduler::~pm_scheduler() = default;

// ---- run control

bool pm_scheduler::init(const work_desc& value) {
    // The settings are taken as they come: pm_controller::init has clamped them before this call,
    // and nothing is checked again here.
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
    // The search works in the minimisation sense throughout. Maximising 3x becomes minimising -3x,
    // and a value of -12 inside the run is logged as 12. The flag tells the logs which sign to
    // show and makes write_back turn the model back at the end.
    obj_inverted = input_model->get_maximization();
    if (obj_inverted) {
        input_model->invert_objective_function();
        ZB_LOG_TO(kova, info, "Objective function in LP model was inverted (-1). New obj_sense = %s", "min");
    }
    return true;
}

// Blocks the calling thread for the whole run. Without a model it returns unknown before any
// worker is made.
zb::result_status pm_scheduler::optimize() {
    if (!input_model) {
        ZB_LOG_TO(kova, error, "Original LP model for PMIP is empty!");
        return zb::result_status::unknown;
    }
    create_worker_list();
    return solve();
}

void pm_scheduler::create_worker_list() {
    // Infinity stands for "no solution yet": have_global_incumbent tests against it, and any
    // finite objective is lower, so the first one found is taken.
    root_incumbent_obj.store(c_inf);
    node_incumbent_obj.store(c_inf);
    global_best_obj.store(c_inf);
    root_record.reset();
    root_worker = std::make_shared<pmip::root_worker>();
    root_worker->init(0, this);
    // The root worker goes in first, so that a worker's index equals its id. prepare_node_to_run
    // looks workers up by id, and terminate_node_workers skips index 0 to spare the root.
    workers.push_back(root_worker);
    // Counting starts at 1 because the root worker is one of the threads: a thread_count of 8
    // gives the root and seven node workers.
    for (std::uint32_t i = 1; i < desc.thread_count; ++i) {
        auto worker = std::make_shared<node_worker>();
        worker->init(i, this);
        workers.push_back(worker);
    }
}

// Call it with thread_name_mutex held, and keep the lock until the thread is created, or another
// run may take the name in between. If "pmip_worker_1" is held, the next names tried are
// "pmip_worker_1_run2" and "pmip_worker_1_run3".
std::string pm_scheduler::free_thread_name(const std::string& base) {
    zb::threads::i_thread_manager* manager = thread_manager();
    if (manager == nullptr || manager->get_thread_by_name(base, true) == nullptr) return base;
    // A thread of an earlier run that was given up still holds the name.
    for (unsigned k = 2;; ++k) {
        std::string name = base + "_run" + std::to_string(k);
        if (manager->get_thread_by_name(name, true) == nullptr) return name;
    }
}

// Works in two passes: all worker threads are created under the name lock, then started one by one
// outside it. The thread that builds the tree's first nodes comes last. worker_thread_names ends
// up holding only the threads that really started, which are the ones to join.
void pm_scheduler::start_worker_threads() {
    zb::threads::i_thread_manager* manager = thread_manager();
    worker_thread_names.clear();
    if (manager == nullptr) {
        ZB_LOG_TO(kova, error, "PMIP scheduler: no thread manager, no worker can run");
        return;
    }
    // The lock of a weak pointer gives null where shared_from_this would throw. Each thread's hold
    // gets a copy, so the scheduler outlives a thread that is given up at the end of the run.
    std::shared_ptr<pm_scheduler> self = weak_from_this().lock();
    {
        std::lock_guard<std::mutex> lock(thread_name_mutex());
        for (std::size_t i = 0; i < workers.size(); ++i) {
            auto hold = std::make_shared<worker_hold>(worker_hold{self, workers[i]});
            std::string name = free_thread_name("pmip_worker_" + std::to_string(i));
            const bool is_root = workers[i] == root_worker;
            if (is_root) root_thread_name = name;
            auto body = [this, hold, is_root] {
                // Moving the pointers out of the shared hold leaves it empty, so the stored body
                // no longer keeps them alive. As locals they last until the body ends, which keeps
                // the scheduler there for the write to root_thread_live below.
                std::shared_ptr<base_worker> worker = std::move(hold->worker);
                std::shared_ptr<pm_scheduler> owner = std::move(hold->scheduler);
                if (worker) worker->run();
                if (is_root) root_thread_live.store(false);
            };
            // The root worker counts as solving from its thread's creation on,
            // so that a poll before its solve has begun does not take it for done.
            if (is_root) root_thread_live.store(true);
            // A thread that cannot be created costs only its worker. For the root the live flag is
            // taken back, or the polls would wait for a solve that never begins.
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
    // Set before the build thread exists, because the waiting loop reads false as "the build has
    // ended without a tree". The build overwrites it with its own result.
    tree_build_result.store(true);
    {
        std::lock_guard<std::mutex> lock(thread_name_mutex());
        init_nodes_thread_name = free_thread_name(c_init_nodes_thread);
        // The hold carries no worker: the build thread only has to keep the scheduler, and with it
        // the tree, alive.
        auto hold = std::make_shared<worker_hold>(worker_hold{self, nullptr});
        auto body = [this, hold] {
            std::shared_ptr<pm_scheduler> owner = std::move(hold->scheduler);
            tree_build_result.store(tree.build_init_nodes(timer));
        };
        if (manager->create_thread(init_nodes_thread_name, false, body) == nullptr ||
            !start_named_thread(*manager, init_nodes_thread_name)) {
            manager->waiting_thread_end(init_nodes_thread_name, true);
            init_nodes_thread_name.clear();
            // A build thread that never started counts as a failed build, so the waiting loop does
            // not sit until the time limit for nodes nobody makes.
            tree_build_result.store(false);
        }
    }
}

bool pm_scheduler::global_timer_expired() const { return global_timer && global_timer->is_expired(); }

// The exchange succeeds only from none, so the first cause stays. If the node limit is noted and
// the time limit passes in the same poll, the run still reports the node limit.
void pm_scheduler::note_stop(zb::lp::end_cause cause) {
    zb::lp::end_cause none = zb::lp::end_cause::none;
    stop_cause.compare_exchange_strong(none, cause);
}

bool pm_scheduler::tree_has_verdict() const {
    // An optimum counts with its solution on the tree's best record.
    return tree.is_root_branched() && ((tree.is_optimal() && tree.is_solved()) || tree.is_infeasible()) &&
           !tree.unresolved.load();
}

// Returns true once the first nodes exist. False has two meanings, told apart by terminated: when
// it is set the run is over, and when it is not the root worker solves on alone and solve enters
// main_loop with root_alone.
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
        // All four tests matter: time is left, the build failed, the root still solves, and the
        // tree has no verdict of its own. If the build failed because presolve settled the
        // problem, the block below ends the run instead.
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
            // The global timer takes precedence over the run's own limit: if both have passed, the
            // cause is interrupted.
            if (timer_r) note_stop(interrupted ? zb::lp::end_cause::interrupted : zb::lp::end_cause::time_limit);
            terminated.store(true);
            terminate_worker();
            return false;
        }
    }
    return true;
}

// Gives the i-th initial node to worker i + 1, as worker 0 is the root. With 4 threads and 2
// nodes, workers 1 and 2 get a node each, and the loop after it puts worker 3 into phase 2.
void pm_scheduler::dispatch_initial_nodes() {
    std::vector<std::uint64_t> ids;
    if (!tree.get_init_nodes_to_run(ids)) return;
    if (desc.thread_count >= 2 && !ids.empty()) {
        for (std::size_t i = 0;; ++i) {
            base_worker* worker = i + 1 < workers.size() ? workers[i + 1].get() : nullptr;
            // An id of c_no_node leaves its worker without a node, and the loop goes on with the
            // next pair.
            if (worker != nullptr && worker->is_node_worker() && ids[i] != c_no_node) {
                if (auto node = get_node(ids[i])) {
                    worker->set_node(ids[i]);
                    node->set_worker(worker);
                    // The worker is marked busy last, when it and the node already refer to each
                    // other. prepare_node_to_run keeps the same order.
                    worker->set_busy();
                }
            }
            if (!(i + 2 < desc.thread_count && i + 1 < ids.size())) break;
        }
    }
    for (std::size_t i = ids.size() + 1; i < desc.thread_count && i < workers.size(); ++i) workers[i]->set_phase2();
}

// Polls until a reason to stop appears. A hard stop ends all workers and leaves the loop; a soft
// stop ends only the node workers, when the tree has run dry without a proof, and the loop goes on
// for the root's result. With root_alone the soft stop counts as already done.
void pm_scheduler::main_loop(bool root_alone) {
    unsigned streak = 0;
    bool soft_done = root_alone;
    double next_progress = get_elapsed_sec() + c_progress_interval_sec;
    while (!terminated.load()) {
        poll_period([this] {
            return is_root_worker_done() || user_termination.load() || max_node_id.load() > desc.node_limit ||
                   get_elapsed_sec() >= desc.time_limit || global_timer_expired() || tree.is_closed();
        });
        // The next line is due five seconds after this one was written and not at a fixed beat, so
        // a long gap between polls is not followed by a burst of lines.
        if (const double now = get_elapsed_sec(); now >= next_progress) {
            next_progress = now + c_progress_interval_sec;
            ZB_LOG_TO(kova, info, "PMIP progress : global time %.3f sec; tree nodes = %zd; best objective = %g", now,
                      zd(max_node_id.load()), get_incumbent());
        }
        // An improving solution of a running node solve reaches the others
        // from here, so that no solve waits for its mapping.
        map_queued_point();
        bool term = false;
        const std::uint64_t max_id = max_node_id.load();
        // The node limit is tested first, then the user stop, then the global timer, and the run's
        // time limit only after them. As note_stop keeps the first cause, this order decides which
        // one is reported.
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
        // A tree that closed every node under the shared objective has proved
        // the answer: the root worker's solve is not waited for.
        const bool proved = tree_proved() && (have_global_incumbent() || tree.closed_infeasible());
        if (proved && !root_done)
            ZB_LOG_TO(kova, info, "PMIP tree closed every node (global time %.3f sec): the run ends on its proof",
                      elapsed);
        // With three polls required, the pattern exhausted, exhausted, not, exhausted leaves the
        // streak at 1 and stops nothing.
        streak = tree_exhausted ? streak + 1 : 0;
        const bool hard = term || timer_r || root_done || proved;
        // After a soft stop the streak no longer matters, so the node workers are released only
        // once and only a hard reason leaves the loop.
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
    // One deadline serves all the workers together. If the first uses up the grace period, the
    // others are joined only if they have already ended, so the teardown does not grow with the
    // number of threads.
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

// The order matters. The timer starts before the threads, because the tree build and the limits
// read it. It stops only after the joins, whose deadline is measured with it. The result is judged
// last, when the build thread has been waited for as well.
zb::result_status pm_scheduler::solve() {
    ZB_LOG_TO(kova, info,
              "---------------------------------------------------------- [PMIP solving start] ----- {threads = %d}",
              static_cast<int>(desc.thread_count));
    if (zb::global_root* root = zb::current_root(); root != nullptr && root->dispatcher() != nullptr)
        global_timer = root->dispatcher()->find_timer("global_timer");
    timer.start();
    start_worker_threads();
    const bool tree_built = wait_for_initial_nodes();
    // The first nodes go out only while the root still solves and more than time_reserve is left,
    // so that no node is begun that could not finish. Without them the main loop still runs.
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
    // process_result then runs with the lock still held. It must not call anything that takes
    // results_mutex again, since a std::mutex cannot be locked twice by the same thread.
    finished.store(true);
    return process_result();
}

// Takes in the root worker's solve and returns whether the tree now holds it as its best record.
// After the run has finished it returns false and changes nothing.
bool pm_scheduler::root_result(mip_node& root) {
    std::lock_guard<std::mutex> lock(results_mutex);
    if (finished.load() || !root_worker) return false;
    // Kept apart from the root node's own record, which the tree writes when
    // its presolve closes the root while this solve is still running.
    root_record = root.worker_record(*root_worker);
    root_record.info.solving_time = root_worker->solve_seconds();
    return tree.update_best_node(root_record).first;
}

// ---- the tree and its nodes

std::shared_ptr<mip_node> pm_scheduler::create_new_mip_node() {
    std::lock_guard<std::mutex> lock(nodes_mutex);
    // The id is the size of the list before the insertion, so it is also the node's index there.
    // Reading the size and appending under one lock keeps two threads from getting the same id.
    auto node = std::make_shared<mip_node>(nodes.size(), this);
    nodes.push_back(node);
    return node;
}

std::shared_ptr<mip_node> pm_scheduler::get_node(std::uint64_t id) {
    std::lock_guard<std::mutex> lock(nodes_mutex);
    // Hands out a shared pointer and not a reference, so the node stays valid after the lock is
    // released even if the list grows. An id beyond the list gives null.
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
    // The count stops at zero, and the return value tells that it would have gone below: a count
    // of 2 with a delta of -3 is stored as 0 and gives false. An unknown name gives false too and
    // is not added.
    it->second = v > 0 ? static_cast<std::uint64_t>(v) : 0;
    return v >= 0;
}

// ---- the workers

bool pm_scheduler::prepare_node_to_run(unsigned worker_id) {
    std::lock_guard<std::mutex> lock(results_mutex);
    // A finished run hands out nothing; the asking worker ends.
    if (finished.load()) return true;
    // node_result raises this counter before it waits for the lock, so a result still queued
    // behind this call is seen here. A node picked now would come from a tree that the result is
    // about to change.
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
    // Counted before the lock is taken, so that prepare_node_to_run also sees results that are
    // waiting for it.
    tree.results_in_progress.fetch_add(1);
    std::lock_guard<std::mutex> lock(results_mutex);
    // Locals are destroyed in reverse order, so the count drops before the lock is released. The
    // next holder of the lock then no longer sees this result as pending, whichever return was
    // taken.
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
        // Reaching the gap ends the run only when the settings ask for it; otherwise the result is
        // recorded like any other.
        if (!desc.gap_best_use) gap_reached = false;
        ZB_LOG_TO(kova, info, "Node result: node[id=%zd] is %s; solution objective value = %f", zd(node_id),
                  is_best ? "best" : "normal", solution.get_objective_value());
        if (has_incumbent) offer_node_solution(node_id, solution, worker_id);
    } else if (status == linhg::model_status_infeasible || status == linhg::model_status_infeasible_or_unbounded) {
        // No solution, and none is needed: the node holds none better than
        // the cut it was solved with, and closes.
        tree.inform_node_result(node_id, status, false, solution, objective, gap_reached);
        gap_reached = false;
        ZB_LOG_TO(kova, info, "Node result: node[id=%zd] is infeasible", zd(node_id));
    } else {
        ZB_LOG_TO(kova, info,
                  "   MIP <worker_%-2d> : processed node[id=%zd]; solution is not valid! Objective_value = %f",
                  static_cast<int>(worker_id), zd(node_id), solution.get_objective_value());
    }

    bool result = false;
    // An interrupted solve ends the run at once only if it gave the best node so far. Any other
    // interrupted solve does so only when the time limit is closer than time_reserve.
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
    // Done last, when the node's own result is already in the tree.
    if (cut_by_bound) tree.prune_node_by_bound(node_id);
    return result;
}

void pm_scheduler::update_best_obj_value_all_nodes(double value) {
    if (lower_to(global_best_obj, value))
        ZB_LOG_TO(kova, info, "Global objective function value = %f (%g) was updated", value, value);
}

bool pm_scheduler::have_global_incumbent() {
    // Once true, the answer is kept and the sources are not read again; init sets it back to false
    // for a new run.
    if (have_incumbent.load()) return true;
    have_incumbent.store(tree.is_feasible() || root_incumbent_obj.load() < c_inf || node_incumbent_obj.load() < c_inf ||
                         shared_objective.load() < c_inf);
    return have_incumbent.load();
}

// The lowest value known from the tree, the shared solution, the node solves and the root solve,
// in the run's minimisation sense.
double pm_scheduler::get_incumbent() const {
    double best = std::min(tree.get_best_info().obj_value, shared_objective.load());
    const double node_value = node_incumbent_obj.load();
    const double root_value = root_incumbent_obj.load();
    if (node_value < best) best = node_value;
    if (root_value < best) best = root_value;
    return best;
}

// ---- the shared solution

bool pm_scheduler::offer_incumbent(const std::vector<double>& values, double objective, unsigned from) {
    if (!(objective < shared_objective.load()) || !input_model || values.size() != input_model->get_cols())
        return false;
    zb::lp::lp_solution candidate;
    candidate.resize_x(values.size());
    for (std::size_t j = 0; j < values.size(); ++j) candidate.set_x(j, values[j]);
    if (!verified_in_input_space(candidate)) return false;
    // From here on the checked value counts and not the claimed one. With 10 shared, a point
    // claimed at 9.5 passes the first test, but if the check finds 10.2 it is refused under the
    // lock.
    const double value = candidate.get_objective_value();
    {
        std::lock_guard<std::mutex> lock(incumbent_mutex);
        // Tested again because another worker may have shared a better point while this one was
        // being checked.
        if (!(value < shared_objective.load())) return false;
        shared_solution.set(candidate);
        shared_from = from;
        // Solution, sender, objective and version change under one lock, so a reader holding it
        // sees them all from the same point.
        shared_objective.store(value);
        shared_version.fetch_add(1);
    }
    update_best_obj_value_all_nodes(value);
    ZB_LOG_TO(kova, info, "Shared solution of worker_%d: objective value = %.9f {%s}", static_cast<int>(from),
              (obj_inverted ? -1.0 : 1.0) * value, obj_inverted ? "max" : "min");
    return true;
}

bool pm_scheduler::take_incumbent(unsigned reader, double below, std::uint64_t& seen_version,
                                  std::vector<double>& values) const {
    // A cheap look without the lock, as a solve may ask often. When the shared value is not below
    // the caller's, seen_version stays as it was, and the same point can still be taken later.
    if (shared_version.load() == seen_version || !(shared_objective.load() < below)) return false;
    std::lock_guard<std::mutex> lock(incumbent_mutex);
    // The version is marked as seen even if the point is then refused, so a worker does not take
    // the lock again and again for a point it sent itself.
    seen_version = shared_version.load();
    const double value = shared_solution.get_objective_value();
    if (shared_from == reader || !(value < below)) return false;
    values.resize(shared_solution.get_x_size());
    for (std::size_t j = 0; j < values.size(); ++j) values[j] = shared_solution.get_x(j);
    return true;
}

// Keeps a single waiting point, the best one. With 8 waiting, a point of 9 is dropped and one of 7
// replaces it, so the polling thread has at most one point to map per poll. The calling solve only
// copies its values.
void pm_scheduler::queue_node_point(std::uint64_t node_id, unsigned worker_id, double objective,
                                    const std::vector<double>& values) {
    if (!(objective < shared_objective.load())) return;
    std::lock_guard<std::mutex> lock(queued_mutex);
    if (queued.node_id != c_no_node && !(objective < queued.objective)) return;
    queued.node_id = node_id;
    queued.worker_id = worker_id;
    queued.objective = objective;
    queued.values = values;
}

bool pm_scheduler::map_queued_point() {
    queued_point point;
    {
        std::lock_guard<std::mutex> lock(queued_mutex);
        if (queued.node_id == c_no_node) return false;
        // The point is moved out and the slot emptied under queued_mutex, which is released before
        // results_mutex is tried; the two are not held together here.
        point = std::move(queued);
        queued = queued_point();
    }
    if (!(point.objective < shared_objective.load())) return false;
    // A node result or a split being taken in holds the lock, maybe for
    // long: the point waits for the next poll rather than the poll for it.
    std::unique_lock<std::mutex> lock(results_mutex, std::try_to_lock);
    if (!lock.owns_lock()) {
        // Putting it back goes through the same comparison, so a better point queued in the
        // meantime is not overwritten.
        queue_node_point(point.node_id, point.worker_id, point.objective, point.values);
        return false;
    }
    if (finished.load()) return false;
    zb::lp::lp_solution reduced;
    reduced.resize_x(point.values.size());
    for (std::size_t j = 0; j < point.values.size(); ++j) reduced.set_x(j, point.values[j]);
    reduced.set_objective_value(point.objective);
    // The mark only repeats the solve's claim. The point is judged in offer_incumbent, after it
    // has been mapped.
    reduced.set_valid(true);
    return offer_node_solution(point.node_id, reduced, point.worker_id);
}

// Maps a point of a node's reduced model onto the input model and offers it to all workers. Both
// callers in this file hold results_mutex during the mapping.
bool pm_scheduler::offer_node_solution(std::uint64_t node_id, const zb::lp::lp_solution& solution, unsigned from) {
    if (!(solution.get_objective_value() < shared_objective.load())) return false;
    zb::lp::lp_solution mapped;
    if (!tree.map_to_input_space(node_id, solution, mapped)) return false;
    std::vector<double> values(mapped.get_x_size());
    for (std::size_t j = 0; j < values.size(); ++j) values[j] = mapped.get_x(j);
    // The lower of the two values only opens the first test, so a small loss in the mapping does
    // not drop the point early. With 10 shared, 9.9999 in the node and 10.0001 mapped, the point
    // is still checked, and its checked value decides.
    return offer_incumbent(values, std::min(solution.get_objective_value(), mapped.get_objective_value()), from);
}

bool pm_scheduler::tree_proved() const { return tree.is_closed() && !tree.unresolved.load() && !tree.abandoned.load(); }

bool pm_scheduler::is_root_worker_busy() const {
    // Either sign is enough: the live flag covers the time before the solve has begun, and it
    // falls only when the thread's body ends. Without a root worker the answer is "not busy",
    // which is_root_worker_done reads as done.
    return root_worker && (root_worker->is_busy() || root_thread_live.load());
}

bool pm_scheduler::is_root_worker_done() const { return !is_root_worker_busy(); }

std::uint64_t pm_scheduler::get_idle_worker_count() const {
    std::uint64_t idle = 0;
    for (const auto& w : workers)
        if (w && w->is_node_worker() && !w->is_busy()) ++idle;
    return idle;
}

// The pointer does not own the worker; the list keeps it alive. A bad index is logged and gives
// null, so the caller has to test it.
base_worker* pm_scheduler::get_worker(unsigned index) const {
    if (index >= workers.size()) {
        ZB_LOG_TO(kova, error, "Error in getting worker: worker number is invalid (%d)", static_cast<int>(index));
        return nullptr;
    }
    return workers[index].get();
}

// Asks every worker to end, the root included, and does not wait for them; join_worker_threads
// does the waiting.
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

// Converts the run timer's microseconds to seconds: 1500000 gives 1.5. The limits, the progress
// lines and the join deadline all read this one clock.
double pm_scheduler::get_elapsed_sec() const { return static_cast<double>(timer.elapsed_us()) / 1e6; }

}  // namespace zb::kova::pmip
