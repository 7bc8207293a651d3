/*
 * Resets parameters to fixed values and decides when to restart, and from which point.
 * initialize() copies strategy, interval and weight, so later parameter changes have no effect
 * until it runs again. check() scores the current and the average iterate and compares them with
 * measures kept from the last restart and the last check. It leaves last_restart_iteration_ alone,
 * so the caller has to move it on after a restart.
 */
#include "solvers/linh/pdlp/restart.h"

#include <algorithm>
#include <cmath>

namespace linh::duzero {

void MalitskyPockParams::initialise() {
    step_size_interpolation = 0.5;
    step_size_downscaling_factor = 0.7;
    linesearch_contraction_factor = 0.99;
}

void AdaptiveLinesearchParams::initialise() {
    reduction_exponent = 0.3;
    growth_exponent = 0.6;
}

void PrimalDualParams::initialise() {
    eta = 0.0;
    omega = 0.0;
    tolerance = 0.0;
    max_iterations = 0;
    time_limit = std::numeric_limits<double>::infinity();
    restart_strategy = NO_RESTART;
    fixed_restart_interval = 0;
    use_halpern_restart = false;
    reflection_coefficient = 1.0;
    use_ruiz_scaling = false;
    use_pc_scaling = false;
    use_l2_scaling = false;
    ruiz_iterations = 10;
    ruiz_norm = std::numeric_limits<double>::infinity();
    pc_alpha = 1.0;
    step_size_strategy = FIXED;
    pid_kp = 0.99;
    pid_ki = 0.01;
    pid_kd = 0.0;
    malitsky_pock.initialise();
    adaptive_linesearch.initialise();
    log_options.clear();
}

void RestartScheme::initialize(const SolverResults&) {
    strategy_ = params_->restart_strategy;
    fixed_interval_ = params_->fixed_restart_interval;
    last_restart_iteration_ = 0;
    // score() divides by beta_, so omega must be set to a non-zero value first; initialise()
    // leaves it at 0.
    beta_ = params_->omega * params_->omega;
}

double RestartScheme::score(double primal_feasibility, double dual_feasibility, double gap) const {
    // With beta_ = 4, primal 3, dual 4 and gap 3 this is sqrt(36 + 4 + 9) = 7.
    return std::sqrt(beta_ * primal_feasibility * primal_feasibility + dual_feasibility * dual_feasibility / beta_ +
                     gap * gap);
}

std::pair<bool, bool> RestartScheme::check(int iteration, const SolverResults& current, const SolverResults& average) {
    if (strategy_ == FIXED_RESTART) {
        const bool restart = iteration - last_restart_iteration_ >= fixed_interval_;
        return {restart, restart};
    }
    if (strategy_ != ADAPTIVE_RESTART) return {false, false};
    // At the restart point itself the measures only become the baseline for later checks.
    if (iteration == last_restart_iteration_) {
        last_restart_primal_feasibility_ = last_candidate_primal_feasibility_ = current.primal_feasibility;
        last_restart_dual_feasibility_ = last_candidate_dual_feasibility_ = current.dual_feasibility;
        last_restart_gap_ = last_candidate_gap_ = current.duality_gap;
        return {false, false};
    }
    const double s_cur = score(current.primal_feasibility, current.dual_feasibility, current.duality_gap);
    const double s_avg = score(average.primal_feasibility, average.dual_feasibility, average.duality_gap);
    if (debug_file_ != nullptr)
        std::fprintf(debug_file_, "Restart at iter %6d: Current Score = %.6g, Average Score = %.6g\n", iteration, s_cur,
                     s_avg);
    bool restart = false;
    // After a restart at 60, iteration 100 gives 40 >= 36 and restarts whatever the scores; with
    // the last restart at 0, any positive iteration does.
    if (static_cast<double>(iteration - last_restart_iteration_) >= beta_artificial_ * iteration) {
        restart = true;
    } else {
        const double candidate = std::min(s_cur, s_avg);
        const double s_rst = score(last_restart_primal_feasibility_, last_restart_dual_feasibility_, last_restart_gap_);
        const double s_prev =
            score(last_candidate_primal_feasibility_, last_candidate_dual_feasibility_, last_candidate_gap_);
        // For s_rst = 1, a candidate of 0.1 restarts at once, while 0.5 restarts only if the
        // previous candidate was lower, say 0.4.
        restart = beta_sufficient_ * s_rst > candidate || (s_prev < candidate && candidate < beta_necessary_ * s_rst);
    }
    const bool to_average = s_avg <= s_cur;
    const SolverResults& chosen = to_average ? average : current;
    // Kept even without a restart, so that the next check can tell whether the score has grown.
    last_candidate_primal_feasibility_ = chosen.primal_feasibility;
    last_candidate_dual_feasibility_ = chosen.dual_feasibility;
    last_candidate_gap_ = chosen.duality_gap;
    return {restart, to_average};
}

}  // namespace linh::duzero
