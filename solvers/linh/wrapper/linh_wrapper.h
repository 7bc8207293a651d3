#pragma once
// linhg::linh_wrapper: one LINH solver instance with what the linh
// component needs: options from the "linh." parameters, an lp_model
// loaded into the solver, the solve, the mapping of LINH's model status to
// zb::result_status, and the result written into an lp_model.
//
//   linh_wrapper wrapper;
//   wrapper.init(false);                         // passes the options
//   wrapper.set_model_from_lp_model(model);
//   if (wrapper.do_solve()) wrapper.fill_lp_solution(model);
//   zb::result_status status = wrapper.get_result_status_from_model();
//
// One thread at a time uses a wrapper.

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/services/algorithm_types.h"
#include "core/services/types.h"
#include "model/lp_model.h"
#include "solvers/linh/facade/linh_solver.h"

namespace linhg {

// Counts of the last simplex run; a negative count of the solver is 0.
struct simplex_result_info {
    std::uint64_t total_iterations = 0;
    std::uint64_t primal_phase1_iterations = 0;
    std::uint64_t primal_phase2_iterations = 0;
    std::uint64_t dual_phase1_iterations = 0;
    std::uint64_t dual_phase2_iterations = 0;
};

// The data of one node-interrupt callback, owned by the one who solves a
// node (a parallel-MIP worker or a node presolve unit) and handed to its
// wrapper's init_callback_node. The callback reads the limits, updates the
// counters and best values, and asks interrupt_query whether LINH must stop.
struct callback_pack {
    std::function<bool(bool forced)> interrupt_query;
    std::function<void(double objective)> improving_solution_notify;
    std::function<void(double objective)> objective_notify;
    // Optional. Told each improving MIP solution with its values, in the
    // columns of the model being solved.
    std::function<void(double objective, const std::vector<double>& values)> improving_point_notify;
    // Optional. Asked, where LINH's MIP looks for a solution from outside,
    // for one to offer: `primal_bound` is the solve's best objective so far
    // (+inf without one); an answer of true offers `values`, which the
    // callee sizes and fills with one value per column of the model being
    // solved. Without it the solve is offered nothing.
    std::function<bool(double primal_bound, std::vector<double>& values)> solution_offer_query;
    std::uint32_t worker_id = 0;
    std::uint64_t node_id = ~std::uint64_t{0};                       // all bits: no node, no best-value tracking
    double time_deadline = std::numeric_limits<double>::infinity();  // zb::get_system_time_sec clock
    std::uint64_t iteration_limit = 0;                               // 0: off
    std::uint64_t total_iter_limit = 0;                              // carried for the owner
    std::uint64_t mip_log_iter_limit = 0;                            // 0: off
    double gap_threshold = 0.0;  // within 1e-6 of 0: the stall counters always advance
    std::uint64_t last_iteration_count = 0;
    std::uint64_t local_iterations = 0;
    std::uint64_t log_call_count = 0;
    double last_gap = 0.0;
    double best_objective = std::numeric_limits<double>::infinity();
    double best_bound = -std::numeric_limits<double>::infinity();
    bool use_interrupt_cb = true;
    bool check_global_obj_val = false;

    // Keeps a finite objective below the best (telling objective_notify) and
    // a finite bound above the best; true when the bound improved.
    bool update_solution(double objective, double bound);
    // "worker_<id>^node[id=<node>]" (a node of all bits prints as -1).
    std::string tag() const;
};

// The node-interrupt callback that init_callback_node installs; `data` is
// the callback_pack. Its poll path allocates and logs nothing.
void node_interrupt_callback(int kind, const std::string& message, const linh::HgCallbackOutput* output,
                             linh::HgCallbackInput* input, void* data);

// The result stored with a solution for a LINH model status; model
// statuses 9 (infeasible or unbounded) and 11 (bound on objective) prove
// neither outcome and map to unknown.
zb::result_status result_status_from_model_status(linh::HgModelStatus status, bool has_values);
// What ended a solve without a proven answer, by its model status; the
// options tell the limit on improving solutions from the node limits.
zb::lp::end_cause end_cause_from_model_status(linh::HgModelStatus status, const linh::HgOptions& options);
// Whether a solution is taken for the model status.
bool model_status_takes_solution(linh::HgModelStatus status, bool has_values);
// The result a tree node reads: optimal gives optimum, a feasible primal
// solution gives feasible, else errors, infeasible and timeouts by status.
zb::result_status node_status_from_model_status(linh::HgModelStatus status, bool primal_feasible);

// LINH's model statuses as the numbers get_model_status() returns, for
// callers that hold a status as an int.
inline constexpr int model_status_notset = static_cast<int>(linh::HgModelStatus::kNotset);
inline constexpr int model_status_optimal = static_cast<int>(linh::HgModelStatus::kOptimal);
inline constexpr int model_status_infeasible = static_cast<int>(linh::HgModelStatus::kInfeasible);
inline constexpr int model_status_infeasible_or_unbounded =
    static_cast<int>(linh::HgModelStatus::kUnboundedOrInfeasible);
inline constexpr int model_status_unbounded = static_cast<int>(linh::HgModelStatus::kUnbounded);
inline constexpr int model_status_time_limit = static_cast<int>(linh::HgModelStatus::kTimeLimit);
inline constexpr int model_status_interrupted = static_cast<int>(linh::HgModelStatus::kInterrupt);

// One solver option as the "linh." parameters set it: the option's name,
// the key it comes from and the value in the kind of the key's row.
struct passed_option {
    zb::store::param id = 0;
    std::string key;
    std::string name;
    zb::store::value_type type = zb::store::value_type::string_type;
    bool bool_value = false;
    int int_value = 0;
    double double_value = 0.0;
    std::string text_value;
};

// The options the parameters pass to every solver instance, in id order:
// each option row (5019 on) whose value differs from its registered default
// (text rows by linh_param::text_option_passes).
std::vector<passed_option> passed_options();

// One per passed option whose value LINH's own option table would refuse:
// the key of its option row and one line naming the key, the value and what
// LINH takes there (a range narrower than the row's, a word outside the
// option's vocabulary, a text row of an integer option that is no integer,
// or a key that names no option of LINH). The adapter's own file naming
// keys (5150 to 5153) are the adapter's and not checked. Empty when LINH
// takes every value.
struct refused_option {
    std::string key;
    std::string reason;
};
std::vector<refused_option> refused_options();

// The entries every linh_solver the wrapper builds is given: LINH's MIP
// and QP solvers, so that it solves models with integer columns and models
// with a Hessian.
linh::HgSolverEntries solver_entries();

class linh_wrapper {
public:
    linh_wrapper();
    ~linh_wrapper();
    linh_wrapper(const linh_wrapper&) = delete;
    linh_wrapper& operator=(const linh_wrapper&) = delete;

    // Sets the parallel-MIP mode and passes every solver option of the
    // "linh." block whose value differs from its registered default. False
    // only without a solver.
    bool init(bool pmip_mode);
    void set_solver_name(const std::string& name);
    void set_thread_count(unsigned count);
    void set_parallel(const std::string& mode);
    void set_presolve(const std::string& mode);
    void set_time_limit(double seconds);
    void set_gaps(double absolute_gap, double relative_gap);
    void set_primal_feasibility_tolerance(double value);
    void set_mip_feasibility_tolerance(double value);
    void clear_solver_model();
    bool is_pmip_mode() const { return pmip_mode; }

    bool load_model_from_file(const std::string& path);
    bool set_model_from_lp_model(const zb::lp::lp_model& model);
    // Hands the solver a starting solution; false when it cannot be
    // converted or the solver refuses it.
    bool set_preliminary_solution(const zb::lp::lp_solution& solution);
    // Loads `model` and runs LINH's presolve; the presolved model is read
    // with get_presolved_lp_model.
    bool do_presolve(const zb::lp::lp_model& model);
    // Runs the loaded model; false when there is none or the run fails.
    // The result is read with fill_lp_solution.
    bool run_loaded_model();
    // Solves the loaded model and takes its solution into the main model;
    // false when there is no model, the run fails or no solution is taken.
    bool do_solve();
    // Loads `model`, seeds its input solution when "linh.use_warm_start"
    // asks for it, and solves.
    bool do_solve_ex(const zb::lp::lp_model& model);
    // Maps a solution of the presolved model back onto the loaded model.
    bool do_postsolve(const zb::lp::lp_solution& solution);
    // The solver's result into the main model: the result status always,
    // the solution when the status takes one.
    bool fill_lp_solution();
    // Stores the result status in `model`'s solution information and, when
    // the status takes a solution, the solver's column values as its
    // solution; false when no solution was stored.
    bool fill_lp_solution(zb::lp::lp_model& model) const;
    bool write_solution(const std::string& path) const;

    // The loaded (presolved) model in the portfolio's form, converted once.
    const zb::lp::lp_model& get_main_lp_model() const;
    const zb::lp::lp_model& get_presolved_lp_model() const;
    int get_model_status() const;
    std::string get_model_status_str() const;
    zb::result_status get_rez_status() const;
    zb::result_status get_result_status_from_model() const;
    bool is_optimal_incumbent() const;
    bool is_feasible_incumbent() const;
    bool is_infeasible_incumbent() const;
    // Presolve found the model infeasible, or infeasible or unbounded.
    bool check_presolve_infeasible() const;
    // Presolve found it infeasible or unbounded without telling which.
    bool check_presolve_unbounded_or_infeasible() const;
    bool check_presolve_optimal() const;
    double get_objective_value() const;
    double get_mip_gap() const;
    double get_mip_dual_bound() const;
    bool is_mip_model() const;
    std::uint64_t get_simplex_total_iteration_count() const;
    simplex_result_info get_simplex_result_info() const;
    double get_run_time() const;

    // Installs node_interrupt_callback with `pack` (which must outlive the
    // solves) for the simplex, interior-point, presolve and MIP checks, the
    // MIP's improving solutions and, when the pack has a
    // solution_offer_query, the MIP's asking for a solution from outside.
    void init_callback_node(callback_pack* pack);

    std::shared_ptr<linh::linh_solver> solver;

private:
    // The solution into `model` with the MIP gap, bound and iterations, and
    // the objective compared with LINH's.
    void store_solution(zb::lp::lp_model& model, const zb::lp::lp_solution& solution) const;

    mutable zb::lp::lp_model presolved_model;
    mutable zb::lp::lp_model main_model;
    bool pmip_mode = false;
};

}  // namespace linhg
