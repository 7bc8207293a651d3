// The solve driver of the simplex solver: initialisation, loading, the time
// limit, the feasibility phase (dual phase one or primal phase one), the
// optimisation phase with its re-optimisation checks and the hand-back of
// the solution with the outcome.

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

#include "core/base/time.h"
#include "core/services/log.h"
#include "core/services/global_root.h"
#include "math/certificate.h"
#include "model/lp_certificate.h"
#include "model/lp_model.h"
#include "model/lp_storage.h"
#include "solvers/kova/model/kova_param.h"
#include "solvers/kova/model/redundant_rows.h"
#include "solvers/kova/simplex/infeasibility_proof.h"
#include "solvers/kova/simplex/simplex_solver.h"

namespace zb::kova {

namespace {

// The loaded model. Its own class only so that the solver can withdraw the
// validity of a partial point written after a time-out.
class loaded_model : public zb::lp::lp_model {
public:
    void set_solution_validity(bool valid) { solution.valid = valid; }
};

using zb::result_status;
// Correction steps for the basic values of a final point whose residual
// exceeds the solution tolerance.
constexpr int c_refinement_steps = 3;
// Passes of the primal simplex at a lowered dual tolerance for reduced
// costs that move the objective over the ranges they act on.
constexpr int c_range_passes = 3;
constexpr double c_unit_round_off = 0x1p-53;

const char* const c_phase_separator =
    "|============================================================================|============";

bool is_critical(result_status r) { return r == result_status::error || r == result_status::abort; }

}  // namespace

// ---- initialisation and loading

bool simplex_solver::init() {
    ZB_LOG_TO(kova, notice, "   dual simplex : algorithm is started");
    try {
        input_model = std::make_shared<loaded_model>();
    } catch (const std::bad_alloc&) {
        input_model.reset();
    }
    if (!input_model) {
        ZB_LOG_TO(kova, error, "Input model cannot be created.");
        return false;
    }
    try {
        working_model = std::make_shared<dual_model>();
    } catch (const std::bad_alloc&) {
        working_model.reset();
    }
    if (!working_model) {
        ZB_LOG_TO(kova, error, "Dual simplex model cannot be created.");
        return false;
    }
    use_dual_simplex = kova_param::get_bool(kova_param::use_dual_simplex);
    solution_verify = kova_param::get_bool(kova_param::solution_verify);
    use_random_generator = kova_param::get_bool(kova_param::use_random_generator);
    use_scaling = kova_param::get_bool(kova_param::use_scaling);
    show_solution_progress = kova_param::get_bool(kova_param::show_solution_progress);
    iter_display_frequency = static_cast<u64>(static_cast<std::int64_t>(kova_param::get_int(kova_param::iter_display_frequency)));
    iteration_limit = kova_param::get_uint(kova_param::iteration_limit);
    reoptimization_limit = kova_param::get_uint(kova_param::reoptimization_limit);
    primal_feasib_tolerance = kova_param::get_double(kova_param::primal_feasib_tolerance);
    dual_feasib_tolerance = kova_param::get_double(kova_param::dual_feasib_tolerance);
    drop_tolerance = kova_param::get_double(kova_param::drop_tolerance);
    harris_tolerance_ratio = kova_param::get_double(kova_param::harris_tolerance_ratio);
    degen_ministep_factor = kova_param::get_double(kova_param::degen_ministep_factor);
    min_acceptable_pivot = kova_param::get_double(kova_param::min_acceptable_pivot);
    primal_small_pivot_threshold = kova_param::get_double(kova_param::primal_small_pivot_threshold);
    dual_small_pivot_threshold = kova_param::get_double(kova_param::dual_small_pivot_threshold);
    ratio_test_zero_threshold = kova_param::get_double(kova_param::ratio_test_zero_threshold);
    refactor_threshold = kova_param::get_double(kova_param::refactor_threshold);
    random.set_seed(kova_param::get_uint(kova_param::simplex_random_seed));
    ZB_LOG_TO(kova, info,
                    "  simplex param : solution progress show = %s; iteration display frequency = %zd; simplex solver "
                    "iteration limit = %zd; solution reoptimization limit = %zd; min acceptable pivot = %g",
                    show_solution_progress ? "true" : "false", static_cast<std::ptrdiff_t>(iter_display_frequency),
                    static_cast<std::ptrdiff_t>(iteration_limit), static_cast<std::ptrdiff_t>(reoptimization_limit),
                    min_acceptable_pivot);
    log_line_count = 0;
    return true;
}

bool simplex_solver::load_from_storage(std::shared_ptr<zb::lp::lp_storage>& storage) {
    if (!input_model) {
        ZB_LOG_TO(kova, error, "Input model has not been created.");
        return false;
    }
    const bool show = kova_param::get_bool(kova_param::show_input_data);
    const bool ok = input_model->init_from_storage(storage, true);
    if (ok && show) {
        input_model->show_data(false);
        input_model->calc_average_cell_count();
    }
    return ok;
}

// ---- stopwatch

void simplex_solver::set_time_limit(double seconds) {
    time_limit = seconds;
    const double microseconds = seconds * 1000000.0;
    if (!(microseconds > 0.0))
        time_limit_us = 0;
    else if (microseconds >= 18446744073709551616.0)
        time_limit_us = 1ull << 63;  // beyond the count: never expires
    else
        time_limit_us = static_cast<std::uint64_t>(microseconds);
}

void simplex_solver::start_stopwatch() {
    start_time = zb::get_system_time();
    stop_time = start_time;
    accumulated_time = 0;
    running = true;
    global_timer.reset();
    if (zb::global_root* root = zb::current_root(); root != nullptr && root->dispatcher() != nullptr)
        global_timer = root->dispatcher()->find_timer("global_timer");
}

void simplex_solver::stop_stopwatch() {
    if (!running) return;
    const std::uint64_t now = zb::get_system_time();
    stop_time = now;
    accumulated_time += now >= start_time ? now - start_time : 0;
    running = false;
}

bool simplex_solver::is_time_up() const {
    if (!running) return false;
    const std::uint64_t now = zb::get_system_time();
    if (const zb::events::timer* g = global_timer.get();
        g != nullptr && g->limit_us != 0 && g->running && now + g->total_us >= g->start_us + g->limit_us)
        return true;
    if (time_limit_us == 0) return false;
    const std::uint64_t elapsed = accumulated_time + (now >= start_time ? now - start_time : 0);
    return elapsed >= time_limit_us;
}

bool simplex_solver::check_time_limit() {
    if (!is_time_up()) return false;
    stop_stopwatch();
    return true;
}

double simplex_solver::compute_objective_value() const {
    if (!working_model) return 0.0;
    const vec_type& c = working_model->get_objective_vector();
    const vec_type& x = working_model->solution_x();
    const u64 n = std::min<u64>({working_model->get_cols(), c.size(), x.size()});
    double sum = 0.0;
    for (u64 j = 0; j < n; ++j) sum = sum + c.get(j) * x.get(j);
    const double quadratic = working_model->get_objective_quad_count() != 0
                                 ? working_model->calc_objective_quad_part(working_model->get_solution())
                                 : 0.0;
    return working_model->get_objective_scale_factor() * (working_model->get_objective_offset() + sum + quadratic);
}

// ---- solve

result_status simplex_solver::solve(std::uint64_t spent_us) {
    set_time_limit(kova_param::get_double(kova_param::time_limit));
    start_stopwatch();
    accumulated_time = spent_us;
    section("solving");
    m_solution_written = false;
    result_status outcome = settle_infeasibility(do_solve());
    if (outcome == result_status::optimum || outcome == result_status::feasible) outcome = settle_free_columns(outcome);
    const bool timed_out = !running || check_time_limit();
    if (timed_out) {
        ZB_LOG_TO(kova, warning, "Simplex solver search was interrupted due to timeout: %s (limit = %s)",
                        duration_text(stop_time - start_time), duration_text(time_limit_us));
        // A finished solve has written its answer already; an interrupted one
        // hands back its current point, which is not a valid solution.
        if (!m_solution_written && working_model && input_model) write_back_solution(false);
        outcome = result_status::timeout;
    } else if (iteration_limit_reached && outcome == result_status::unknown) {
        ZB_LOG_TO(kova, warning, "Simplex solver stopped at its iteration limit (%zd) without an answer",
                  static_cast<std::ptrdiff_t>(iteration_limit));
    }
    stop_stopwatch();
    return outcome;
}

result_status simplex_solver::settle_infeasibility(result_status outcome) {
    if (outcome != result_status::infeasible || infeasibility_confirmed()) return outcome;
    // A claim the model's own data does not confirm is no answer: the model
    // is solved again, with the scaling the other way, then by the other
    // simplex (whose ray comes from its phase-one duals) both ways, until a
    // ray confirms it or another answer is found.
    const bool scaling = use_scaling;
    const bool dual = use_dual_simplex;
    const bool roads[][2] = {{!scaling, dual}, {scaling, !dual}, {!scaling, !dual}};
    for (const auto& road : roads) {
        if (!running) break;
        ZB_LOG_TO(kova, warning,
                  "Infeasibility is not confirmed by a Farkas ray on the model's own rows: solving again with "
                  "scaling %s by the %s simplex.",
                  road[0] ? "on" : "off", road[1] ? "dual" : "primal");
        use_scaling = road[0];
        use_dual_simplex = road[1];
        m_solution_written = false;
        outcome = do_solve();
        use_scaling = scaling;
        use_dual_simplex = dual;
        if (outcome != result_status::infeasible || infeasibility_confirmed()) return outcome;
    }
    if (outcome == result_status::infeasible) {
        ZB_LOG_TO(kova, warning,
                  "Infeasibility is not confirmed by a Farkas ray on the model's own rows: the answer is unknown.");
        outcome = result_status::unknown;
    }
    return outcome;
}

result_status simplex_solver::settle_free_columns(result_status outcome) {
    // A column in no row whose cost improves the objective toward an
    // infinite bound makes every feasible point the start of an unbounded
    // ray, however small its cost: no tolerance of the reduced costs may
    // hide it (the cost scale can put it below the dual tolerance).
    if (!input_model) return outcome;
    const std::int64_t column = zb::math::improving_column_in_no_row(zb::lp::certificate_data(*input_model).view());
    if (column < 0) return outcome;
    const auto j = static_cast<u64>(column);
    const double direction =
        zb::math::improving_direction(input_model->get_objective_coef(j), input_model->get_maximization());
    primal_ray.assign(working_model ? working_model->get_cols() + working_model->get_rows() : input_model->get_cols(),
                      0.0);
    if (j < primal_ray.size()) primal_ray[j] = direction;
    ZB_LOG_TO(kova, notice,
              "Column %zd is in no row, has cost %g and no bound in its improving direction: the model is unbounded.",
              static_cast<std::size_t>(j), input_model->get_objective_coef(j));
    problem_status = problem_status_type::primal_unbounded;
    if (input_model->is_solution_valid()) {
        if (auto* model = dynamic_cast<loaded_model*>(input_model.get())) model->set_solution_validity(false);
    }
    return result_status::unbounded;
}

void simplex_solver::withdraw_solution() {
    if (auto* model = dynamic_cast<loaded_model*>(input_model.get())) model->set_solution_validity(false);
}

void simplex_solver::write_back_solution(bool valid) {
    if (m_scaling_applied && !m_solution_unscaled) {
        working_model->restore_solution_after_scaling();
        m_solution_unscaled = true;
    }
    if (input_model->set_solution(working_model->get_solution(), true) && !valid) {
        if (auto* model = dynamic_cast<loaded_model*>(input_model.get())) model->set_solution_validity(false);
    }
    m_solution_written = true;
}

result_status simplex_solver::outcome_of_status() const {
    // An iteration limit proves nothing about the point it stops at.
    if (iteration_limit_reached && (problem_status == problem_status_type::primal_feasible ||
                                    problem_status == problem_status_type::dual_feasible))
        return result_status::unknown;
    switch (problem_status) {
        case problem_status_type::optimal: return result_status::optimum;
        case problem_status_type::primal_infeasible: return result_status::infeasible;
        case problem_status_type::primal_unbounded: return result_status::unbounded;
        case problem_status_type::dual_unbounded: return result_status::infeasible;
        case problem_status_type::primal_feasible: return result_status::feasible;
        case problem_status_type::invalid_problem: return result_status::error;
        // Not proven: dual infeasible without knowing whether the problem is
        // infeasible or unbounded, a dual-feasible point (not a solution),
        // abnormal ends and the initial status.
        default: return result_status::unknown;
    }
}

bool simplex_solver::ensure_fresh_basis(const char* loop_name) {
    if (basis.update_count == 0) return true;
    return refactorize_or_repair(loop_name);
}

bool simplex_solver::refactorize_or_repair(const char* loop_name) {
    if (basis.refactorization()) return true;
    return repair_after_failed_refactorization(loop_name);
}

bool simplex_solver::repair_after_failed_refactorization(const char* loop_name) {
    m_removed.clear();
    m_added.clear();
    if (!basis.repair_singular_basis(m_removed, m_added)) {
        ZB_LOG_TO(kova, error, "%s: basis refactorization failed at iteration <%zd>", loop_name,
                        static_cast<std::size_t>(iteration_count));
        return false;
    }
    reconcile_repaired_basis(m_removed, m_added);
    // The heading changed: basic costs, duals and weights belong to the old basis.
    costs.reset_for_new_objective();
    primal_norms.set_recompute_edge_squared_norms();
    dual_norms.set_recompute_edge_squared_norms();
    ZB_LOG_TO(kova, warning, "%s: repaired singular basis at iteration <%zd> (substituted %zd logical column(s)).", loop_name,
                    static_cast<std::size_t>(iteration_count), m_added.size());
    return true;
}

result_status simplex_solver::run_primal_phase_one(vec_type& saved_costs) {
    vec_type& objective = working_model->objective_values();
    saved_costs.assign_from(objective);
    objective.fill_all_zeros();
    m_rows.fill_range(working_model->get_rows(), 0);
    if (update_objective_for_primal_one_phase(m_rows)) costs.reset_for_new_objective();
    const result_status r = primal_minimize();
    ZB_LOG_TO(kova, notice, "%s", c_phase_separator);
    if (is_critical(r)) {
        ZB_LOG_TO(kova, error, "A critical error occurred during {phase 1} of primal simplex");
        return result_status::error;
    }
    if (r == result_status::timeout) return result_status::timeout;
    phase_one_iterations += iteration_count;
    if (problem_status != problem_status_type::primal_infeasible) {
        objective.assign_from(saved_costs);
        costs.reset_for_new_objective();
    }
    return r;
}

void simplex_solver::resolve_dual_infeasible() {
    // The dual phase one left reduced costs of the wrong sign: the problem
    // is infeasible, unbounded, or (with a small violation) just not solved
    // to the tolerance yet. The dual simplex goes on with shifted costs; a
    // row it cannot repair proves infeasibility, and the final checks hand a
    // remaining dual infeasibility to the primal simplex, which finds the
    // optimum or the unbounded ray.
    ZB_LOG_TO(kova, info, "Dual infeasible after phase one: the optimisation phase continues with shifted costs.");
    problem_status = problem_status_type::dual_feasible;
}

result_status simplex_solver::do_solve() {
    if (!input_model) {
        ZB_LOG_TO(kova, error, "Input model has not been created (solve)");
        return result_status::error;
    }
    dual_ray.clear();
    primal_ray.clear();
    if (!initialize_model(input_model)) return result_status::error;
    const zb::lp::lp_storage* storage = working_model->get_storage().get();
    ZB_LOG_TO(kova, info, "Initialization of problem from LP model was successful: %s",
                    storage != nullptr ? storage->to_string_ex() : "");

    const bool perturb_costs = kova_param::get_bool(kova_param::perturb_costs_in_dual);
    const pricing_rule feasibility_rule = get_pricing_rule(kova_param::get_string(kova_param::feasibility_rule));
    const pricing_rule optimization_rule = get_pricing_rule(kova_param::get_string(kova_param::optimization_rule));
    const double solution_tolerance = kova_param::get_double(kova_param::solut_feasib_tolerance);

    log_basic_variable_statistics();
    phase_one_iterations = 0;
    phase_two_iterations = 0;
    phase = 1;
    problem_status = problem_status_type::init;
    objective_limit_reached = false;
    iteration_limit_reached = false;
    primal_norms.set_pricing_rule(feasibility_rule);
    dual_norms.set_pricing_rule(feasibility_rule);

    if (use_dual_simplex) {
        if (perturb_costs) costs.perturb();
        costs.make_precise();
        if (costs.refactorization_requested && !basis.refactorization()) {
            ZB_LOG_TO(kova, error, "Initial basis refactorization failed");
            return result_status::error;
        }
        if (costs.dual_feasibility_tolerance > costs.compute_maximum_dual_infeasibility(false)) {
            make_all_boxed_dual_feasible();
            problem_status = problem_status_type::dual_feasible;
        } else {
            variables->transform_to_dual_phase_one_problem(costs.dual_feasibility_tolerance, costs.get_reduced_costs());
            values.reset_for_non_basic_variables(0.0);
            values.recompute_for_basic_variables();
            dual_pricing.recompute();
            show_deviations();
            const result_status r = dual_minimize();
            ZB_LOG_TO(kova, notice, "%s", c_phase_separator);
            if (is_critical(r)) {
                ZB_LOG_TO(kova, error, "A critical error occurred during phase I");
                return result_status::error;
            }
            if (r == result_status::timeout) return result_status::timeout;
            phase_one_iterations += iteration_count;
            variables->transform_to_original_problem(costs.dual_feasibility_tolerance, costs.get_reduced_costs());
            if (!ensure_fresh_basis("Dual")) return result_status::error;
            values.reset_for_non_basic_variables(0.0);
            values.recompute_for_basic_variables();
            dual_pricing.recompute();
            if (problem_status == problem_status_type::optimal) {
                if (costs.dual_feasibility_tolerance + 1e-6 > costs.compute_maximum_dual_infeasibility(true)) {
                    problem_status = problem_status_type::dual_feasible;
                } else {
                    ZB_LOG_TO(kova, warning, "Infeasible after first phase.");
                    problem_status = problem_status_type::dual_infeasible;
                }
            }
            if (problem_status == problem_status_type::dual_infeasible) resolve_dual_infeasible();
        }
    } else {
        vec_type saved;
        const result_status r = run_primal_phase_one(saved);
        if (r == result_status::error || r == result_status::timeout) return r;
    }

    show_deviations();
    if (problem_status != problem_status_type::primal_feasible && problem_status != problem_status_type::dual_feasible)
        ZB_LOG_TO(kova, error, "Problem should be feasible after {phase 1}");
    phase = 2;
    primal_norms.set_pricing_rule(optimization_rule);
    dual_norms.set_pricing_rule(optimization_rule);

    u64 cycle = 0;
    int range_passes = 0;
    if (reoptimization_limit != 0) {
        while (cycle < reoptimization_limit) {
            if (objective_limit_reached || (problem_status != problem_status_type::primal_feasible &&
                                            problem_status != problem_status_type::dual_feasible))
                break;
            const result_status r =
                problem_status == problem_status_type::primal_feasible ? primal_minimize() : dual_minimize();
            ZB_LOG_TO(kova, notice, "%s", c_phase_separator);
            if (is_critical(r)) {
                ZB_LOG_TO(kova, error, "A critical error occurred during {phase 2} of %s simplex",
                                problem_status == problem_status_type::primal_feasible ? "primal" : "dual");
                return result_status::error;
            }
            if (r == result_status::timeout) return result_status::timeout;
            phase_two_iterations += iteration_count;

            values.reset_for_non_basic_variables(0.0);
            if (before_final_refactorization) before_final_refactorization();
            if (!basis.refactorization()) {
                // The final basis must be sound before any answer is given.
                ZB_LOG_TO(kova, warning, "Post-phase-II basis refactorization failed; repairing the basis.");
                if (!repair_after_failed_refactorization("Post-phase-II")) return result_status::error;
                values.reset_for_non_basic_variables(0.0);
                values.recompute_for_basic_variables();
                problem_status = problem_status_type::dual_feasible;
                if (values.compute_maximum_primal_infeasibility() < primal_feasib_tolerance)
                    problem_status = problem_status_type::primal_feasible;
                else if (costs.compute_maximum_dual_infeasibility(true) > costs.dual_feasibility_tolerance)
                    problem_status = problem_status_type::abnormal;
                continue;
            }
            values.recompute_for_basic_variables();
            dual_pricing.recompute();
            costs.clear_and_remove_shifts();
            show_deviations();
            if (iteration_limit_reached) break;

            if (problem_status == problem_status_type::optimal) {
                const double primal_residual = refined_primal_residual(solution_tolerance);
                const double dual_residual = costs.compute_maximum_dual_residual();
                if (primal_residual > solution_tolerance || dual_residual > solution_tolerance) {
                    ZB_LOG_TO(kova, warning,
                                    "OPTIMAL reported, yet residuals above tolerance after shift removal: primal residual (%f) "
                                    "or dual_residual(%f) more than solution_feasibility_tolerance (%f)",
                                    primal_residual, dual_residual, solution_tolerance);
                    // The factors of the final basis do not reproduce it: no optimum is claimed on it.
                    ZB_LOG_TO(kova, error, "Final basis fails its residual checks: the solution is not reported optimal.");
                    return result_status::error;
                }
                choose_reoptimization(range_passes);
                ++cycle;
            }
            if (check_time_limit()) return result_status::timeout;
        }
    }
    return finish_solve(outcome_of_status());
}

double simplex_solver::range_loss_tolerance() {
    const u64 n = working_model->get_cols();
    const u64 m = working_model->get_rows();
    const vec_type& d = costs.get_reduced_costs();
    const vec_type& c = working_model->get_objective_vector();
    // The objective's own scale: the round-off bound of the sum of its terms
    // (a change below it is no change of the objective in doubles).
    double terms = 0.0;
    double count = 2.0;
    for (u64 j = 0; j < n; ++j) {
        const double term = std::fabs(c.get(j) * values.get_value(j));
        terms += term;
        if (term != 0.0) count += 1.0;
    }
    const double allowed = count * c_unit_round_off * terms;
    // The working reduced costs carry the round-off of the duals in doubles,
    // which can hide a reduced cost of the model entirely (a cost of 1e-9 in
    // rows whose duals come from costs of 1e12): the candidates are read on
    // the duals in double length, whose error bound decides their sign.
    std::vector<double> exact;
    std::vector<double> error;
    if (!accurate_reduced_costs(exact, error) || exact.size() < n + m) return 0.0;
    double loss = 0.0;
    double smallest = std::numeric_limits<double>::infinity();
    for (u64 j = 0; j < n + m && j < d.size(); ++j) {
        if (variables->is_basic[j]) continue;
        const double dj = exact[j];
        if (!(std::fabs(dj) > 2.0 * error[j])) continue;
        const bool up = variables->can_increase[j] && dj < 0.0;
        const bool down = variables->can_decrease[j] && dj > 0.0;
        if (!up && !down) continue;
        // The iterations price by their own reduced cost: it must point the
        // same way for the primal simplex to take the column.
        const double working = d.get(j);
        if (working == 0.0 || (working < 0.0) != (dj < 0.0)) continue;
        // The range the cost acts on: the distance to the other bound. The
        // step the basic variables allow is no measure: at a degenerate
        // vertex it is zero although the objective improves after a few
        // pivots.
        const double x = values.get_value(j);
        const double range = up ? variables->upper_bounds[j] - x : x - variables->lower_bounds[j];
        const double change = std::fabs(dj) * range;
        if (!(change > c_unit_round_off * terms)) continue;
        loss += change;
        smallest = std::min(smallest, std::fabs(working));
    }
    if (!(loss > allowed) || !std::isfinite(smallest)) return 0.0;
    return 0.5 * smallest;
}

void simplex_solver::choose_reoptimization(int& range_passes) {
    // The feasibility tests below take the absolute residual, as
    // the values they compare with are absolute.
    const double absolute_residual = values.compute_maximum_primal_residual();
    const double primal_infeasibility = values.compute_maximum_primal_infeasibility();
    const double dual_infeasibility = costs.compute_maximum_dual_infeasibility(true);
    const bool primal_fails = std::max(primal_feasib_tolerance, absolute_residual) < primal_infeasibility;
    // The tolerance the iterations work with: the reduced costs
    // may have raised it, and a basis the primal simplex accepts
    // under it would otherwise be sent back to it without end.
    const double dual_tolerance = std::max(dual_feasib_tolerance, costs.dual_feasibility_tolerance);
    const bool dual_fails = std::max(dual_tolerance, absolute_residual) < dual_infeasibility;
    if (primal_fails && dual_fails) {
        ZB_LOG_TO(kova, warning, "OPTIMAL reported, yet both infeasibilities above tolerance.");
        // Neither feasible: re-optimised by the dual simplex rather than reported optimal.
        problem_status = problem_status_type::dual_feasible;
    } else if (primal_fails) {
        ZB_LOG_TO(kova, info, "Re-optimizing with dual simplex ...");
        problem_status = problem_status_type::dual_feasible;
    } else if (dual_fails) {
        ZB_LOG_TO(kova, info, "Re-optimizing with primal simplex ...");
        problem_status = problem_status_type::primal_feasible;
    } else if (range_passes < c_range_passes) {
        // Reduced costs within the tolerance may still move the
        // objective by much over the ranges they act on.
        const double lowered = range_loss_tolerance();
        if (lowered > 0.0) {
            ++range_passes;
            ZB_LOG_TO(kova, info,
                      "Reduced costs within the dual tolerance change the objective over their ranges: "
                      "re-optimizing with primal simplex at dual tolerance %g ...",
                      lowered);
            costs.dual_feasibility_tolerance = lowered;
            problem_status = problem_status_type::primal_feasible;
        }
    }
}

bool simplex_solver::infeasibility_confirmed() const {
    // Crossed bounds or a row without entries that leaves out 0 need no ray.
    if (input_model && exactly_infeasible(*input_model, std::max(primal_feasib_tolerance, 1e-9))) return true;
    if (!input_model || !working_model || dual_ray.empty()) return false;
    std::vector<double> y(dual_ray.begin(), dual_ray.end());
    if (m_scaling_applied) y = unscaled_row_multipliers(y, working_model->get_row_scale());
    if (farkas_ray_confirms_infeasibility(*input_model, y)) return true;
    // The round-off of the solves leaves entries many digits below the
    // ray's largest, where the exact ray has zeros; on a row or column with
    // an infinite side they alone defeat the check. The ray without them is
    // checked as strictly.
    double largest = 0.0;
    for (double v : y) largest = std::max(largest, std::fabs(v));
    for (const double relative : {1e-14, 1e-12, 1e-10}) {
        std::vector<double> cleaned(y);
        bool changed = false;
        for (double& v : cleaned) {
            if (v == 0.0 || std::fabs(v) > relative * largest) continue;
            v = 0.0;
            changed = true;
        }
        if (changed && farkas_ray_confirms_infeasibility(*input_model, cleaned)) return true;
    }
    return false;
}

zb::lp::answer_certificate simplex_solver::certificate(result_status outcome) const {
    zb::lp::answer_certificate proof;
    if (!input_model || !working_model) return proof;
    const u64 n = input_model->get_cols();
    const vec_type& row_scale = working_model->get_row_scale();
    const vec_type& col_scale = working_model->get_col_scale();
    if (outcome == result_status::infeasible && !dual_ray.empty()) {
        proof.farkas.assign(dual_ray.begin(), dual_ray.end());
        if (m_scaling_applied) proof.farkas = unscaled_row_multipliers(proof.farkas, row_scale);
    } else if (outcome == result_status::optimum && !final_dual_values.empty()) {
        proof.row_duals = refined_row_duals();
    } else if (outcome == result_status::unbounded && primal_ray.size() >= n) {
        proof.ray.assign(primal_ray.begin(), primal_ray.begin() + static_cast<std::ptrdiff_t>(n));
        // The point the ray starts from: the last one, handed back unscaled.
        const vec_type& x = input_model->get_solution().get_full_x();
        proof.point.assign(x.get_data(), x.get_data() + x.size());
        if (m_scaling_applied && col_scale.size() >= n)
            for (u64 j = 0; j < n; ++j)
                if (col_scale.get(j) != 0.0) proof.ray[j] /= col_scale.get(j);
    }
    return proof;
}

std::vector<double> simplex_solver::model_row_duals(const std::vector<double>& working) const {
    // The working model minimises the costs times its scale, negated for a
    // maximisation: its duals come back divided by both.
    std::vector<double> y = working;
    if (m_scaling_applied) y = unscaled_row_multipliers(y, working_model->get_row_scale());
    for (double& v : y) v *= dual_factor();
    return y;
}

double simplex_solver::dual_factor() const {
    return working_model->get_objective_scale_factor() * (input_model->get_maximization() ? -1.0 : 1.0) /
           input_model->get_objective_scale_factor();
}

double simplex_solver::applied_col_scale(u64 j) const {
    const vec_type& col_scale = working_model->get_col_scale();
    return m_scaling_applied && j < col_scale.size() ? col_scale.get(j) : 1.0;
}

double simplex_solver::applied_row_scale(u64 i) const {
    const vec_type& row_scale = working_model->get_row_scale();
    return m_scaling_applied && i < row_scale.size() ? row_scale.get(i) : 1.0;
}

std::vector<double> simplex_solver::basic_dual_residual(const std::vector<double>& y, double& largest) const {
    // Position p of the basis: c_j - a_j'y of its structural column j, summed
    // in long double on the model as read, or -y_i of the logical of row i
    // (whose cost is 0); each in the working model's units.
    const u64 n = input_model->get_cols();
    const auto& columns = input_model->get_constraint_matrix().get_columns();
    const double factor = dual_factor();
    const zb::zb_vector<u64>& heading = basis.basis_heading;
    std::vector<double> residual(heading.size(), 0.0);
    largest = 0.0;
    for (std::size_t p = 0; p < heading.size(); ++p) {
        const u64 j = heading[p];
        double r = 0.0;
        if (j < n) {
            long double sum = input_model->get_objective_coef(j);
            for (const auto& cell : columns[j].cells)
                sum -= static_cast<long double>(cell.value) * static_cast<long double>(y[cell.row]);
            // c_w - A_w'y_w = (c - A'y) / (factor * column scale).
            const double scale = applied_col_scale(j);
            r = static_cast<double>(sum) / (factor * scale);
        } else if (j - n < y.size()) {
            const double scale = applied_row_scale(j - n);
            r = -y[j - n] * scale / factor;
        }
        residual[p] = r;
        largest = std::max(largest, std::fabs(r));
    }
    return residual;
}

std::vector<double> simplex_solver::refined_row_duals() const {
    return refined_row_duals_of(std::vector<double>(final_dual_values.begin(), final_dual_values.end()));
}

std::vector<double> simplex_solver::refined_row_duals_of(std::vector<double> working) const {
    std::vector<double> y = model_row_duals(working);
    const u64 m = working_model->get_rows();
    const double factor = dual_factor();
    if (working.size() != m || basis.basis_heading.size() != m || !std::isfinite(factor) || factor == 0.0) return y;
    // One step of iterative refinement: B'dy = c_B - B'y solved with the
    // final basis's factors, the residual taken on the model as read, so
    // that a multiplier many digits below the largest (1e-11 beside 1e5)
    // keeps its own digits. The refined duals replace the first ones only
    // where their residual is smaller.
    double before = 0.0;
    const std::vector<double> residual = basic_dual_residual(y, before);
    if (!(before > 0.0)) return y;
    vec_type step(m, 0.0);
    for (u64 p = 0; p < m; ++p) step.set(p, residual[p]);
    if (!basis.btran(step)) return y;
    for (u64 i = 0; i < m; ++i) working[i] += step.get(i);
    std::vector<double> refined = model_row_duals(working);
    double after = 0.0;
    basic_dual_residual(refined, after);
    return after < before ? refined : y;
}

std::vector<double> simplex_solver::dual_low_part(const std::vector<double>& y, const std::vector<double>& y_low,
                                                  const std::vector<double>& reduced) const {
    if (!input_model || !working_model) return {};
    const u64 m = working_model->get_rows();
    const u64 n = input_model->get_cols();
    const double factor = dual_factor();
    const zb::zb_vector<u64>& heading = basis.basis_heading;
    if (y.size() != m || y_low.size() != m || reduced.size() != n || heading.size() != m || !std::isfinite(factor) ||
        factor == 0.0)
        return {};
    // The residual by basis position in the working model's units, as
    // basic_dual_residual takes it: the reduced cost of a structural column,
    // -(y_i + y_low_i) of the logical of row i.
    vec_type step(m, 0.0);
    bool any = false;
    for (u64 p = 0; p < m; ++p) {
        const u64 j = heading[p];
        double r = 0.0;
        if (j < n) {
            const double scale = applied_col_scale(j);
            r = reduced[j] / (factor * scale);
        } else if (j - n < m) {
            const double scale = applied_row_scale(j - n);
            r = -(y[j - n] + y_low[j - n]) * scale / factor;
        }
        if (!std::isfinite(r)) return {};
        any = any || r != 0.0;
        step.set(p, r);
    }
    if (!any || !basis.btran(step)) return {};
    std::vector<double> working(m, 0.0);
    for (u64 i = 0; i < m; ++i) working[i] = step.get(i);
    return model_row_duals(working);
}

double simplex_solver::refined_primal_residual(double tolerance) {
    double residual = values.compute_maximum_relative_primal_residual();
    if (!(residual > tolerance)) return residual;
    // On an ill-conditioned basis one solve with the fresh factors leaves the
    // basic values a few digits short of A x + s = 0. Correction steps with
    // the same factors recover them; the point is judged on what they reach.
    const double first = residual;
    for (int step = 0; step < c_refinement_steps && residual > tolerance; ++step) {
        if (!values.refine_basic_values()) break;
        const double refined = values.compute_maximum_relative_primal_residual();
        const bool improved = refined < residual;
        residual = refined;
        if (!improved) break;
    }
    if (residual != first) {
        dual_pricing.recompute();
        ZB_LOG_TO(kova, info, "Final primal residual refined from %e to %e.", first, residual);
    }
    return residual;
}

result_status simplex_solver::finish_solve(result_status outcome) {
    final_dual_values.assign(costs.dual_values().get_data(), costs.dual_values().get_data() + costs.dual_values().size());
    const vec_type& d = costs.get_reduced_costs();
    final_reduced_costs.assign(d.get_data(), d.get_data() + d.size());
    // Only an optimum or a primal feasible point is handed back as a solution.
    write_back_solution(outcome == result_status::optimum || outcome == result_status::feasible);
    return outcome;
}

}  // namespace zb::kova

namespace zb::kova {

// ---- redundant rows

zb::u64 simplex_solver::rank_revealing_redundant_rows(index_list& rows) const {
    rows.clear();
    if (!working_model) return 0;
    return zb::kova::rank_revealing_redundant_rows(working_model->get_constraint_matrix(), rows);
}

zb::u64 simplex_solver::detect_and_free_redundant_rows() {
    if (!working_model || !variables) return 0;
    return zb::kova::detect_and_free_redundant_rows(working_model->get_constraint_matrix(), *variables,
                                                    freed_redundant_rows);
}

}  // namespace zb::kova
