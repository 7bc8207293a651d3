#pragma once
// zb::kova::simplex_solver: the KOVA simplex LP solver.
//
//   simplex_solver solver;
//   solver.init();                       // models created, settings read
//   solver.load_from_storage(storage);   // the LP as given
//   zb::result_status s = solver.solve();
//   solver.input_model->get_solution();  // the answer, in the model's sense
//
// The solver owns every piece of solve state: the loaded model, the working
// model (structural columns plus one logical per row, always minimised),
// the variable bookkeeping, the basis with its factors, the primal values,
// the reduced costs, the edge norms and the pricing objects. A solve
// prepares the working model (scaling, crash basis, factorisation), runs a
// feasibility phase (dual phase one on artificial bounds, or primal phase
// one on the sum of infeasibilities) and an optimisation phase with
// re-optimisation checks, then unscales the answer into the loaded model.
// Every column is treated as continuous; only the linear objective counts.
//
// Iterations work on flat arrays: the pivot row and column are kept dense
// with the list of their non-zero positions, so pricing updates, ratio tests
// and weight updates touch only what a pivot changed, and nothing is
// allocated per iteration once the work arrays have their sizes.
//
// Single-threaded: a solve runs on the calling thread and locks nothing.

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "core/base/basic_types.h"
#include "core/base/random.h"
#include "core/base/static_string.h"
#include "core/base/zb_vector.h"
#include "core/services/algorithm_types.h"
#include "core/events/timer.h"
#include "math/vec.h"
#include "model/answer_verdict.h"
#include "solvers/kova/lu/basis_representation.h"
#include "solvers/kova/model/dual_model.h"
#include "solvers/kova/simplex/edge_norms.h"
#include "solvers/kova/simplex/pricing.h"
#include "solvers/kova/simplex/reduced_costs.h"
#include "solvers/kova/model/var_types.h"
#include "solvers/kova/lu/var_values.h"

namespace zb::lp {
class lp_model;
class lp_storage;
}  // namespace zb::lp

namespace zb::kova {

// The solve's own status; problem_status_name gives its printed name.
enum class problem_status_type : std::uint8_t {
    abnormal = 0,
    optimal = 1,
    primal_infeasible = 2,
    dual_infeasible = 3,
    infeasible_or_unbounded = 4,
    primal_unbounded = 5,
    dual_unbounded = 6,
    init = 7,
    primal_feasible = 8,
    dual_feasible = 9,
    invalid_problem = 10,
};
const char* problem_status_name(problem_status_type status);

// Why a loop refactorises, as its progress line shows it.
enum class refactor_reason : std::uint8_t {
    none = 0,  // "default"
    small_pivot = 1,
    imprecise_pivot = 2,
    norm = 3,
    reduced_costs = 4,
    var_values = 5,
    check = 6,
};
const char* refactor_reason_text(refactor_reason reason);

// Leaving row of the dual simplex: row (all ones for none), delta = the
// signed distance bound - x of its basic variable, bound = where it goes.
struct dual_leaving_choice {
    u64 row = c_no_index;
    double delta = 0.0;
    double bound = 0.0;
};

// Candidate of the dual ratio tests.
struct col_with_ratio_entry {
    unsigned long long column = 0;
    double ratio = 0.0;
    double pivot = 0.0;
};

// Candidate of the primal ratio tests.
struct row_with_ratio_entry {
    unsigned long long row = 0;
    double ratio = 0.0;
    double pivot = 0.0;
    double bound = 0.0;
};

// Result of the primal ratio tests: row all ones when the entering variable
// is blocked only by its own bound; refactor asks to refactorise and retry.
struct primal_leaving_choice {
    u64 row = c_no_index;
    double step = 0.0;
    double bound = 0.0;
    bool refactor = false;
};

// zb::duration_text as a C string from the formatting ring, for log arguments.
const char* duration_text(std::uint64_t microseconds);

class simplex_solver {
public:
    // The proof of `outcome` on the input model's own rows and columns, for
    // the verdict: the row duals of an OPTIMUM, the ray and point of an
    // UNBOUNDED, the Farkas multipliers of an INFEASIBLE (empty where the
    // solve left none). The row duals are refined on the model as read
    // (refined_row_duals).
    zb::lp::answer_certificate certificate(zb::result_status outcome) const;
    // The correction of the row duals y + y_low (the input model's, a
    // certificate's, in double length) toward the final basis's exact ones,
    // to add to their low part: dy of B'dy = c_B - B'(y + y_low) solved with
    // the final basis's factors, `reduced` the reduced costs c - A'(y +
    // y_low) summed on the model as read in compensated arithmetic (so that
    // the residual keeps the digits below y's last place). Empty where the
    // final basis has no factors to solve with.
    std::vector<double> dual_low_part(const std::vector<double>& y, const std::vector<double>& y_low,
                                      const std::vector<double>& reduced) const;

    using vec_type = zb::math::vec_t<double>;
    using index_list = zb::zb_vector<unsigned long long>;

    simplex_solver() = default;
    simplex_solver(const simplex_solver&) = delete;
    simplex_solver& operator=(const simplex_solver&) = delete;

    // ---- driver
    bool init();
    bool load_from_storage(std::shared_ptr<zb::lp::lp_storage>& storage);
    // Solves within the time limit less `spent_us`, the time an earlier
    // solve of the same run already used (a second solve of a claim whose
    // certificate failed shares the run's limit).
    zb::result_status solve(std::uint64_t spent_us = 0);
    zb::result_status do_solve();
    // Marks the point written back to the input model as no answer.
    void withdraw_solution();

    // ---- model preparation
    bool initialize_model(std::shared_ptr<zb::lp::lp_model>& model);
    void set_non_basic_variables_status_and_derive_value(const index_list& indices, variable_status status);

    // ---- reports
    void section(const char* text) const;
    void show_result() const;
    void log_basic_variable_statistics() const;
    void show_deviations();

    // ---- dual simplex
    zb::result_status dual_minimize();
    void reset_small_pivot_run();
    void note_small_pivot_refactorization();
    double effective_dual_small_pivot_threshold() const;
    double effective_primal_small_pivot_threshold() const;
    double effective_refactor_threshold() const;
    dual_leaving_choice dual_choose_leaving_variable_row();
    // row := rho^T [A I] over the relevant variables, small entries dropped;
    // the positions of its non-zero entries land in update_row_nonzeros.
    bool compute_update_row(vec_type& row, const vec_type& rho);
    bool update_and_pivot(u64 entering, u64 leaving_row, double bound, const vec_type& update_row,
                          const vec_type& column);
    void make_boxed_variable_dual_feasibility(const index_list& candidates, bool incremental);
    // Puts every non-basic boxed variable at its dual-feasible bound, then
    // recomputes the basic values and the dual prices.
    void make_all_boxed_dual_feasible();
    void reconcile_repaired_basis(const index_list& removed, const index_list& added);

    // ---- primal simplex
    zb::result_status primal_minimize();
    bool update_objective_for_primal_one_phase(const index_list& rows);
    void correct_errors_on_variable_values();
    double compute_step_to_move_basic_variable_to_bound(u64 row, double bound, const vec_type& column) const;

    // ---- ratio tests; `nonzeros`, when given, lists (in increasing order)
    // every position of the vector whose entry may be non-zero.
    u64 dual_choose_entering_column2(bool precise, const vec_type& update_row, double delta, index_list& flips,
                                     const zb::zb_vector<bool>& excluded, const index_list* nonzeros = nullptr);
    u64 dual_choose_entering_column1(bool precise, const vec_type& update_row, double delta, index_list& flips,
                                     const zb::zb_vector<bool>& excluded, const index_list* nonzeros = nullptr);
    primal_leaving_choice primal_one_phase_choose_leaving_variable_row(u64 entering, double reduced_cost,
                                                                       const vec_type& column,
                                                                       const index_list* nonzeros = nullptr);
    primal_leaving_choice primal_two_phase_choose_leaving_variable_row(u64 entering, double reduced_cost,
                                                                       const vec_type& column,
                                                                       const index_list* nonzeros = nullptr);

    // ---- progress table
    void print_iteration(unsigned char loop, u64 leaving, u64 entering, const char* reason, bool header_only);
    zb::static_string_t<250> get_variable_name(u64 j) const;

    // ---- redundant rows (not part of the solve sequence)
    u64 detect_and_free_redundant_rows();
    u64 rank_revealing_redundant_rows(index_list& rows) const;

    // ---- stopwatch and time limit
    void set_time_limit(double seconds);
    void start_stopwatch();
    void stop_stopwatch();
    // True when the stopwatch runs and either a limit is set and the time is
    // up or the dispatcher's "global_timer" (the process's stop signal: a
    // global time-out or an interrupt) has run out.
    bool is_time_up() const;
    // Time check of the loops: stops the stopwatch when the time is up.
    bool check_time_limit();

    // scale factor x (offset + c.x + quadratic part) of the working model.
    double compute_objective_value() const;

    std::shared_ptr<zb::lp::lp_model> input_model;
    std::shared_ptr<dual_model> working_model;
    std::uint64_t start_time = 0;
    std::uint64_t stop_time = 0;
    std::uint64_t accumulated_time = 0;
    std::uint64_t time_limit_us = 0;
    bool running = false;
    // The dispatcher's "global_timer" when one exists, found at each start.
    std::shared_ptr<zb::events::timer> global_timer;
    zb::random_generator random;
    double dual_objective_limit = 0.0;
    double primal_objective_limit = 0.0;
    double primal_feasib_tolerance = 0.0;
    double dual_feasib_tolerance = 0.0;
    double drop_tolerance = 0.0;
    double harris_tolerance_ratio = 1.0;
    double degen_ministep_factor = 1.0;
    double min_acceptable_pivot = 0.0;
    double primal_small_pivot_threshold = 0.0;
    double dual_small_pivot_threshold = 0.0;
    double ratio_test_zero_threshold = 0.0;
    double refactor_threshold = 0.0;
    // Small-pivot refactorisations of the dual loop that follow each other
    // within a few pivots: after enough of them the loop takes small pivots
    // on the factors it has (see note_small_pivot_refactorization).
    u64 m_last_small_pivot_iteration = 0;
    u64 m_small_pivot_streak = 0;
    bool m_small_pivot_seen = false;
    bool m_tolerant_pivots = false;
    double time_limit = std::numeric_limits<double>::infinity();
    bool use_dual_simplex = true;
    bool objective_limit_reached = false;
    bool solution_verify = false;
    bool use_random_generator = true;
    bool use_scaling = false;
    bool show_solution_progress = true;
    std::uint8_t phase = 1;
    problem_status_type problem_status = problem_status_type::abnormal;
    std::shared_ptr<variables_info> variables;
    BasisRepresentation basis;
    variable_values values;
    reduced_costs costs;
    primal_edge_norms primal_norms;
    dual_edge_norms dual_norms;
    primal_prices primal_pricing;
    dual_prices dual_pricing;
    zb::zb_vector<double> final_dual_values;
    zb::zb_vector<double> final_reduced_costs;
    zb::zb_vector<double> primal_ray;
    zb::zb_vector<double> dual_ray;
    zb::zb_vector<bool> freed_redundant_rows;
    u64 iteration_count = 0;
    u64 log_line_count = 0;
    u64 phase_one_iterations = 0;
    u64 phase_two_iterations = 0;
    u64 iter_display_frequency = 100;
    u64 iteration_limit = ~0ull;
    u64 reoptimization_limit = 64;

    // Set by a loop that stopped because it reached iteration_limit.
    bool iteration_limit_reached = false;
    // Called after each pass of the optimisation phase, just before the
    // refactorisation of the final basis; empty in a solve. Tests use it to
    // reach the repair of a final basis that does not factorise.
    std::function<void()> before_final_refactorization;
    // Outcome of the final status.
    zb::result_status outcome_of_status() const;
    // Positions of the non-zero entries of the last update row, ascending.
    index_list update_row_nonzeros;

private:
    // The all-ones index as a loop argument.
    static constexpr u64 none = c_no_index;

    // Dense column of variable j into `out` (m entries, zero elsewhere).
    void load_column(u64 j, vec_type& out) const;
    // Positions of the non-zero entries of `v`, ascending.
    static void collect_nonzeros(const vec_type& v, index_list& out);
    // Refactorises; on failure repairs the basis with logical columns and
    // marks costs and weights for recomputation. False when neither works.
    bool refactorize_or_repair(const char* loop_name);
    bool repair_after_failed_refactorization(const char* loop_name);
    // The start of a solve from the crash basis: repaired where singular;
    // where that fails or its factors do not solve (starting_basis_solves),
    // the rows' logical columns; false, the reason logged as an error, when
    // no start can be solved with.
    bool start_from_a_basis_that_factorises(double condition_threshold);
    // Whether the fresh factors of the starting basis can be solved with:
    // the bound of its condition number (in `condition`) is within the
    // threshold and a solve with them is accurate.
    bool starting_basis_solves(double condition_threshold, double& condition) const;
    // Refactorises (or repairs) a basis that has updates.
    bool ensure_fresh_basis(const char* loop_name);
    // After a basis update that failed: fresh factors of the new heading,
    // or a repaired basis. False when neither works.
    bool recover_failed_update(const char* loop_name);
    // The dual ratio test; with second_chance the search for a larger pivot
    // among the candidates near the chosen ratio.
    u64 dual_entering_column(bool precise, const vec_type& update_row, double delta, index_list& flips,
                             const zb::zb_vector<bool>& excluded, const index_list* nonzeros, bool second_chance);
    // The row duals of the final basis on the input model's own rows and
    // columns, for the certificate of an OPTIMUM: the simplex's duals, then
    // one step of iterative refinement whose residual is summed on the
    // model as read. The simplex's own duals and decisions stay as they are.
    std::vector<double> refined_row_duals() const;
    // The same refinement of the working-model duals `working`.
    std::vector<double> refined_row_duals_of(std::vector<double> working) const;
    // At a fresh basis: the reduced costs of every variable of the working
    // model (structural columns, then the rows' logicals), in its units,
    // from the current duals refined in double length on the model as
    // read and summed in compensated arithmetic, with the bound of each
    // one's error that the duals' last correction leaves. False where the
    // factors cannot solve for them.
    bool accurate_reduced_costs(std::vector<double>& reduced, std::vector<double>& error);
    // Whether the duals y + y_low leave every basic variable's reduced cost
    // (`reduced`, on the model as read) exactly zero.
    bool cancels_basic_costs(const std::vector<double>& y, const std::vector<double>& y_low,
                             const std::vector<double>& reduced) const;
    // Working-model duals in the input model's units and sense, and the
    // factor (objective scale, sense) between the two.
    std::vector<double> model_row_duals(const std::vector<double>& working) const;
    double dual_factor() const;
    // The scale of the working model's column `j` and row `i` where scaling
    // was applied (1 where it was not, or past the scale vectors).
    double applied_col_scale(u64 j) const;
    double applied_row_scale(u64 i) const;
    // c_B - B'y for the input model's duals `y`, by basis position in the
    // working model's units; `largest` its largest entry.
    std::vector<double> basic_dual_residual(const std::vector<double>& y, double& largest) const;
    // Largest primal residual of the final point relative to the size of
    // its row's terms; above the tolerance the basic values first get up
    // to a few correction steps.
    double refined_primal_residual(double tolerance);
    // The scaling steps of the model preparation: the full scaling when it is
    // on, else the rows and columns of tiny entries; then tiny costs.
    void scale_working_model();
    // True when the ray of the last infeasible outcome (the dual simplex's
    // leaving row, or the phase-one duals of the primal simplex) proves on
    // the input model's own rows and bounds that it has no point.
    bool infeasibility_confirmed() const;
    // At an optimal basis: the non-basic variables whose reduced costs lie
    // within the dual tolerance but, read on duals in double length (their
    // sign beyond the error bound), move the objective over the range each
    // acts on (the distance to its other bound) by more than the round-off
    // of its sum. Zero when none do; else the dual tolerance under which
    // they all are candidates to enter.
    double range_loss_tolerance();
    // At a basis the phases call optimal: the simplex that goes on when the
    // point or the reduced costs fail their tolerances (or their ranges),
    // set in problem_status; unchanged when the optimum stands.
    void choose_reoptimization(int& range_passes);
    // An INFEASIBLE outcome without a confirming ray: solved again by the
    // other roads (scaling flipped, the other simplex) until one confirms
    // it or answers otherwise; else UNKNOWN.
    zb::result_status settle_infeasibility(zb::result_status outcome);
    // An optimum or feasible point of a model with such a column is the
    // start of an unbounded ray: UNBOUNDED, with the ray along it.
    zb::result_status settle_free_columns(zb::result_status outcome);
    // Final copies of duals and reduced costs, the hand-back of the point.
    zb::result_status finish_solve(zb::result_status outcome);
    // After a dual phase one that ended dual infeasible: the optimisation
    // phase goes on, and its final checks decide between an optimum,
    // unboundedness (primal simplex) and infeasibility (dual simplex).
    void resolve_dual_infeasible();
    // Phase one of the primal simplex on the current basis.
    zb::result_status run_primal_phase_one(vec_type& saved_costs);
    void write_back_solution(bool valid);

    // The constraint matrix by rows in flat arrays (row i: entries
    // [m_row_start[i], m_row_start[i + 1]), columns ascending), built once per
    // solve for the products rho^T A.
    zb::zb_vector<u64> m_row_start;
    zb::zb_vector<u64> m_row_column;
    zb::zb_vector<double> m_row_value;
    // The same matrix by columns in flat arrays (column j: entries
    // [m_col_start[j], m_col_start[j + 1]), rows ascending), for the dense
    // form of the same products.
    zb::zb_vector<u64> m_col_start;
    zb::zb_vector<std::uint32_t> m_col_row;
    zb::zb_vector<double> m_col_value;
    void build_row_copy();
    // Entries n + i of the update row: rho_i for the relevant logicals.
    void append_logical_entries(vec_type& row, const vec_type& rho);
    // rho with the entries at or below drop_tolerance set to 0.
    zb::zb_vector<double> m_rho_kept;

    // Work arrays of the loops, sized once per solve.
    vec_type m_rho;
    vec_type m_update_row;
    vec_type m_column;
    index_list m_column_nonzeros;
    index_list m_flips;
    index_list m_changed;
    index_list m_one;
    index_list m_rows;
    index_list m_removed;
    index_list m_added;
    zb::zb_vector<bool> m_excluded;
    zb::zb_vector<col_with_ratio_entry> m_col_heap;
    zb::zb_vector<col_with_ratio_entry> m_col_copy;
    zb::zb_vector<row_with_ratio_entry> m_row_heap;
    index_list m_ties;
    zb::zb_vector<u64> m_row_marks;
    u64 m_row_stamp = 0;
    const vec_type* m_update_row_owner = nullptr;
    bool m_scaling_applied = false;
    bool m_solution_unscaled = false;
    bool m_solution_written = false;
};

}  // namespace zb::kova
