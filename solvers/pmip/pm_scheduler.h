#pragma once
// zb::kova::pmip::pm_scheduler: one parallel branch and bound. It owns the
// search tree, the list of all tree nodes and the workers (one root worker
// solving the whole model, node workers solving the tree's nodes), starts
// their threads, hands nodes to idle workers, takes in every node result,
// shares the best objective among all solves, decides when the run ends and
// writes its outcome back into the caller's model.
//
// Locks, in the order in which they may be nested: results_mutex, the
// tree's mutex, the tree's status-container mutex, nodes_mutex;
// incumbent_mutex and queued_mutex are taken last and alone. Run flags,
// incumbent objectives and the largest reported node id are atomics read
// without locks. Every objective inside a run is in the minimisation sense.
//
// The solves share their solutions both ways: the root worker's improving
// solutions, in the input model's columns, become the run's shared solution
// at once; a node solve's, in its node's reduced columns, are mapped up
// through the node presolves first (a finished node's in node_result, a
// running one's by the scheduler's thread at its next poll). Every solve
// takes the shared solution as its objective cut and bound, and the root's
// and the nodes' LINH are offered it where their MIP asks for a solution
// from outside. A tree whose every node is closed under it ends the run.

#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/events/timer.h"
#include "core/services/algorithm_types.h"
#include "model/lp_solution.h"
#include "solvers/pmip/mip_tree.h"
#include "solvers/pmip/mip_types.h"
#include "solvers/pmip/pm_controller.h"

namespace zb::lp {
class lp_model;
}

namespace linhg {
class linh_wrapper;
}

namespace zb::kova::pmip {

class mip_node;
class base_worker;
class root_worker;

// Seconds before the time limit from which no more work is handed out.
inline constexpr double c_time_reserve_sec = 10.0;
// Seconds a worker thread gets to end after the run has stopped.
inline constexpr double c_teardown_grace_sec = 20.0;

class pm_scheduler : public std::enable_shared_from_this<pm_scheduler> {
public:
    pm_scheduler();
    ~pm_scheduler();
    pm_scheduler(const pm_scheduler&) = delete;
    pm_scheduler& operator=(const pm_scheduler&) = delete;

    // ---- run control (the caller's thread)

    // Takes the settings, sets the tree up and clears the run flags; true.
    bool init(const work_desc& desc);
    // Shares the model; a maximisation objective is negated for the run.
    // False for an empty pointer.
    bool set_model(const std::shared_ptr<zb::lp::lp_model>& model);
    // create_worker_list, then solve.
    zb::result_status optimize();
    // One root worker and thread_count - 1 node workers, initialised.
    void create_worker_list();
    // Runs the workers to the end of the run, then process_result.
    zb::result_status solve();

    // ---- results (the caller's thread, after the workers have ended)

    // Fixes the best record and solution, decides the status, reports and
    // writes the answer back into the input model in its own sense.
    zb::result_status process_result();
    // The final objective of the run, minimisation sense.
    double calc_final_best_obj_value() const;
    // The solution of `node`'s model mapped onto the input model by column name.
    bool build_full_solution(zb::lp::lp_solution& out, const std::shared_ptr<mip_node>& node);

    // ---- the tree and its nodes

    // A node with the next id (the length of the node list), appended.
    std::shared_ptr<mip_node> create_new_mip_node();
    // The node of `id`; none for c_no_node or an id past the list.
    std::shared_ptr<mip_node> get_node(std::uint64_t id);
    std::uint64_t get_node_count();
    void change_node_status(std::uint64_t id, node_status s) { tree.change_node_status(id, s); }

    // Branching counts per column name.
    void set_var_branch_in_solved(const std::string& name, std::uint64_t value);
    std::uint64_t get_var_branch_in_solved(const std::string& name) const;
    // False for an unknown name; else count := max(count + delta, 0) and
    // the result is count + delta >= 0.
    bool update_var_branch_in_solved(const std::string& name, int delta);

    // ---- the workers (their own threads)

    // Hands the calling node worker its next node when one is due; false
    // while node results are being taken in.
    bool prepare_node_to_run(unsigned worker_id);
    // Takes in the result of one node solve; true asks the worker to end.
    bool node_result(std::uint64_t node_id, const linhg::linh_wrapper& wrapper, unsigned worker_id, bool interrupted,
                     bool cut_by_bound);
    // Lowers global_best_obj to `value` (atomic minimum).
    void update_best_obj_value_all_nodes(double value);
    void set_user_termination() { user_termination.store(true); }
    // Keeps the first limit or stop request that ended the run.
    void note_stop(zb::lp::end_cause cause);
    zb::lp::end_cause get_stop_cause() const { return stop_cause.load(); }
    // Latches have_incumbent from the tree and the incumbent objectives.
    bool have_global_incumbent();
    // The smallest of the node, root, shared and tree-best objectives.
    double get_incumbent() const;

    // ---- the run's best solution, shared by all solves (any thread)

    // Keeps `values` (one per input column) as the run's shared solution
    // when its objective lies below the one kept and it passes the input
    // model's check; `objective` is the finder's figure for it, which
    // rejects a solution that is no better without checking it. `from` is
    // the finder's worker id. True when kept.
    bool offer_incumbent(const std::vector<double>& values, double objective, unsigned from);
    // Copies the shared solution into `values` (one per input column) when it is newer than
    // `seen_version`, was not found by worker `reader` and its objective
    // lies below `below`; `seen_version` then moves to it and the answer is
    // true. Cheap when there is nothing new.
    bool take_incumbent(unsigned reader, double below, std::uint64_t& seen_version, std::vector<double>& values) const;
    // The shared solution's objective (+inf without one).
    double get_shared_objective() const { return shared_objective.load(); }
    // An improving solution of node `node_id`'s running solve, in the
    // node's reduced columns: kept until the scheduler's thread maps it
    // onto the input model at its next poll and offers it (map_queued_point).
    void queue_node_point(std::uint64_t node_id, unsigned worker_id, double objective,
                          const std::vector<double>& values);
    // Maps the queued node solution, when it is still an improvement, onto
    // the input model and offers it; true when it was kept.
    bool map_queued_point();
    // Maps `solution` of node `node_id`'s reduced model up through the
    // presolves of the node and its ancestors onto the input model and
    // offers it. Called with results_mutex held.
    bool offer_node_solution(std::uint64_t node_id, const zb::lp::lp_solution& solution, unsigned from);
    // The tree has closed every node under the shared objective: its root
    // node has ended, and no node was closed unsolved or as infeasible or
    // unbounded.
    bool tree_proved() const;
    // The root worker is solving, or its thread has not yet ended.
    bool is_root_worker_busy() const;
    bool is_root_worker_done() const;
    // Node workers that are not busy.
    std::uint64_t get_idle_worker_count() const;
    // Element `index` of the worker list; null (with an error) past its end.
    base_worker* get_worker(unsigned index) const;
    // do_terminate on every worker, root included.
    void terminate_worker();
    // do_terminate on the node workers; the root worker keeps solving.
    void terminate_node_workers();

    // ---- read by the tree, the nodes and the workers

    const work_desc& get_desc() const { return desc; }
    const std::shared_ptr<zb::lp::lp_model>& get_input_model() const { return input_model; }
    const zb::lp::lp_solution& get_best_solution() const { return best_solution; }
    const node_result_info& get_best_info() const { return best_info; }
    // Seconds on the run timer: now while it runs, else its stop, minus its start.
    double get_elapsed_sec() const;
    // Whether the run has been handed to process_result: from then on no
    // worker reports into it and nothing more is handed out.
    bool is_finished() const { return finished.load(); }
    // Marks the run finished and reads its result, both under results_mutex,
    // so nothing reports into the run once its result is being read.
    zb::result_status finish_run();
    // The root's result enters the tree's best record unless the run has
    // finished (a released root thread that ends late); true when the root
    // node became the best node.
    bool root_result(mip_node& root);

    std::shared_ptr<zb::lp::lp_model> input_model;
    mip_tree tree;
    std::vector<std::shared_ptr<mip_node>> nodes;  // guarded by nodes_mutex; index = node id
    std::shared_ptr<pmip::root_worker> root_worker;
    std::vector<std::shared_ptr<base_worker>> workers;  // 0: root worker; i: node worker i
    work_desc desc;
    double time_reserve = c_time_reserve_sec;
    node_result_info best_info;
    // The root worker's record of its solve, set when that solve ends.
    node_result_info root_record;
    zb::lp::lp_solution best_solution;
    zb::events::timer timer;
    std::unordered_map<std::string, std::uint64_t> var_branch_in_solved;
    std::mutex results_mutex;
    std::mutex nodes_mutex;
    std::atomic<bool> terminated{false};
    std::atomic<bool> have_incumbent{false};
    std::atomic<double> root_incumbent_obj{std::numeric_limits<double>::infinity()};
    std::atomic<double> node_incumbent_obj{std::numeric_limits<double>::infinity()};
    std::atomic<double> global_best_obj{std::numeric_limits<double>::infinity()};
    std::atomic<std::uint64_t> max_node_id{0};
    std::atomic<bool> user_termination{false};
    bool obj_inverted = false;

private:
    // A thread name not yet registered with the thread manager: `base`, or
    // `base` with a suffix when a thread of an earlier run still holds it.
    static std::string free_thread_name(const std::string& base);
    // Starts the worker threads; keeps the names of those created.
    void start_worker_threads();
    // Waits for the initial nodes. False without them: the run has ended
    // (a limit, the root's end, or the tree's own verdict), or, when the
    // tree could not be built, goes on with the root worker alone.
    bool wait_for_initial_nodes();
    void dispatch_initial_nodes();
    // Polls until the run ends; with `root_alone` only the root worker's
    // end or a limit ends it.
    void main_loop(bool root_alone);
    // Presolve closed the tree's root with a proven result.
    bool tree_has_verdict() const;
    // Joins the worker threads, each within the grace period; a thread still
    // running after it is left to end on its own and is joined at exit.
    void join_worker_threads();
    // The dispatcher's "global_timer" has run out (an interrupt or the
    // process's own limit).
    bool global_timer_expired() const;
    // Whether `candidate` has one value per input column and passes the
    // verdict on an answer of the input model; its objective is then
    // recomputed. One of the right length that fails is copied into
    // `rejected` when given.
    bool verified_in_input_space(zb::lp::lp_solution& candidate, zb::lp::lp_solution* rejected = nullptr) const;

    // The steps of process_result.
    struct root_facts {
        std::uint64_t node_id = c_no_node;
        bool feasible = false;
        bool optimal = false;
        bool infeasible = false;
        int status = 0;        // LINH's model status of the root solve
        bool stopped = false;  // by its time limit or its callback
    };
    struct run_answer {
        zb::result_status status = zb::result_status::unknown;
        bool have_solution = false;  // best_solution passed the input model's check
        // The first candidate of the answer that failed the check (none: empty).
        zb::lp::lp_solution rejected;
        bool open = false;           // infeasible or unbounded, neither proven
        // UNBOUNDED held by its point and ray on the input model: the
        // caller takes the claim as settled.
        bool certified = false;
        zb::lp::end_cause cause = zb::lp::end_cause::none;
        double gap = 0.0;
        double bound = 0.0;
    };
    root_facts read_root_facts() const;
    // The tree's best record and its solution in the input model's space.
    void take_best_record(const root_facts& root);
    // What the tree alone says.
    zb::result_status tree_verdict();
    // The tree's verdict combined with the root solve's, and the guard
    // against an optimum without any solution.
    zb::result_status run_verdict(zb::result_status status, const root_facts& root);
    // The solution written back: the best checked one of the tree's best
    // node, the root worker and the shared solution.
    void take_answer_solution(run_answer& answer, const root_facts& root);
    void settle_open_verdict(run_answer& answer, const root_facts& root);
    // A limit that ended a run without a proof, a status without a solution,
    // and the gap and bound reported.
    void settle_limits(run_answer& answer, const root_facts& root);
    void report_result(const run_answer& answer, const root_facts& root, std::uint64_t run_us);
    void write_back(run_answer& answer, std::uint64_t run_us);

    std::atomic<bool> tree_build_result{true};
    // The root worker's thread has been created and its body has not ended.
    std::atomic<bool> root_thread_live{false};
    std::atomic<bool> finished{false};
    // The first limit (time, nodes) or stop request that ended the run.
    std::atomic<zb::lp::end_cause> stop_cause{zb::lp::end_cause::none};
    std::vector<std::string> worker_thread_names;
    std::string root_thread_name;
    std::string init_nodes_thread_name;
    std::shared_ptr<const zb::events::timer> global_timer;

    // The shared solution (input model space, checked, objective recomputed),
    // the worker that found it and its version, under incumbent_mutex; the
    // two atomics mirror its objective and version for cheap reads.
    mutable std::mutex incumbent_mutex;
    zb::lp::lp_solution shared_solution;
    unsigned shared_from = 0;
    std::atomic<double> shared_objective{std::numeric_limits<double>::infinity()};
    std::atomic<std::uint64_t> shared_version{0};
    // The last improving solution of a running node solve, not yet mapped.
    struct queued_point {
        std::uint64_t node_id = c_no_node;
        unsigned worker_id = 0;
        double objective = std::numeric_limits<double>::infinity();
        std::vector<double> values;
    };
    std::mutex queued_mutex;
    queued_point queued;
};

}  // namespace zb::kova::pmip
