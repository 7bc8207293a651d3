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
#include <memory>
#include <string>

#include "core/services/algorithm_types.h"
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

// The result stored with a solution for a LINH model status; model
// statuses 9 (infeasible or unbounded) and 11 (bound on objective) prove
// neither outcome and map to unknown.
zb::result_status result_status_from_model_status(linh::HgModelStatus status, bool has_values);
// Whether a solution is taken for the model status.
bool model_status_takes_solution(linh::HgModelStatus status, bool has_values);

class linh_wrapper {
public:
    linh_wrapper();
    ~linh_wrapper();
    linh_wrapper(const linh_wrapper&) = delete;
    linh_wrapper& operator=(const linh_wrapper&) = delete;

    // Passes every solver option of the "linh." block whose value differs
    // from its registered default. False only without a solver.
    bool init(bool pmip_mode);
    void set_solver_name(const std::string& name);
    void set_time_limit(double seconds);
    void clear_solver_model();

    bool set_model_from_lp_model(const zb::lp::lp_model& model);
    // Solves the loaded model; false when there is none or the solve fails.
    bool do_solve();
    // Stores the result status in `model`'s solution information and, when
    // the status takes a solution, the solver's column values as its
    // solution; false when no solution was stored.
    bool fill_lp_solution(zb::lp::lp_model& model) const;

    int get_model_status() const;
    std::string get_model_status_str() const;
    zb::result_status get_result_status_from_model() const;
    bool is_optimal_incumbent() const;
    double get_objective_value() const;
    bool is_mip_model() const;
    std::uint64_t get_simplex_total_iteration_count() const;
    simplex_result_info get_simplex_result_info() const;
    double get_run_time() const;

    std::shared_ptr<linh::linh_solver> solver;
};

}  // namespace linhg
