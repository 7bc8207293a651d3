// The primal simplex loop. Phase 1 minimises the sum of the bound
// violations of the basic variables (costs +1, -1 or 0 on them, rebuilt as
// values change); phase 2 minimises the working model's own objective.

#include <algorithm>
#include <cmath>

#include "core/services/log.h"
#include "solvers/kova/simplex/simplex_solver.h"

namespace zb::kova {

// Gives the basic variable of each listed row the slope of its own violation: with bounds 0 and
// 10, value 12 costs 1, value -2 costs -1 and value 5 costs 0. The result tells the caller whether
// a cost differs from before, since only then must the reduced costs be reset.
bool simplex_solver::update_objective_for_primal_one_phase(const index_list& rows) {
    const double tolerance = primal_feasib_tolerance;
    vec_type& c = working_model->objective_values();
    bool changed = false;
    for (u64 i : rows) {
        const u64 j = basis.basis_heading[i];
        const double x = values.get_value(j);
        double cost = 0.0;
        if (x - variables->upper_bounds[j] > tolerance)
            cost = 1.0;
        else if (variables->lower_bounds[j] - x > tolerance)
            cost = -1.0;
        if (c.get(j) != cost) changed = true;
        c.set(j, cost);
    }
    return changed;
}

// Meant for a basis without updates since its factorization; otherwise it logs an error and still
// goes on. The basic values are recomputed only when the residual reaches the Harris share of the
// feasibility tolerance.
void simplex_solver::correct_errors_on_variable_values() {
    if (basis.update_count != 0) ZB_LOG_TO(kova, error, "Basis should be refactorized!");
    if (values.compute_maximum_primal_residual() >= harris_tolerance_ratio * primal_feasib_tolerance) {
        values.recompute_for_basic_variables();
        ZB_LOG_TO(kova, info, "Primal infeasibility = %.9f, Primal residual = %.9f", values.compute_maximum_primal_infeasibility(),
                        values.compute_maximum_primal_residual());
    }
}

// Each pass refactorizes if asked, refreshes the phase-one costs, picks an entering column, runs
// the ratio test and then flips a bound or pivots. Conclusions about the problem are drawn only
// from a fresh basis. The status feasible has several causes, so callers must also read
// problem_status and the two limit flags.
zb::result_status simplex_solver::primal_minimize() {
    print_iteration(1, none, none, "", true);
    iteration_count = 0;
    iteration_limit_reached = false;
    // The agreement test of a pivot is the strict one here, whatever the
    // dual loop before this one ended with.
    reset_small_pivot_run();
    const u64 n = working_model->get_cols();
    const u64 m = working_model->get_rows();
    // Emptied because phase one reads the column of the previous pass to find changed rows;
    // entries of an earlier call must not show up there.
    m_column.assign(m, 0.0);
    m_column_nonzeros.clear();
    bool request = false;
    refactor_reason reason = refactor_reason::none;
    primal_pricing.recompute();
    m_rho.assign(m, 0.0);

    for (;;) {
        if (iteration_count >= iteration_limit) {
            iteration_limit_reached = true;
            return zb::result_status::feasible;
        }
        // Every pass reads the clock, also one that ends without a pivot (a
        // refactorisation, a column re-selected, a check), which could
        // otherwise repeat without end.
        if (check_time_limit()) return zb::result_status::timeout;
        if (request || costs.refactorization_requested || primal_norms.needs_basis_refactorization()) {
            if (!basis.refactorization()) {
                if (!repair_after_failed_refactorization("Primal")) return zb::result_status::error;
                // After a repair the request stays set until a pass finds a basis without updates.
                request = true;
                reason = refactor_reason::check;
            } else if (!request) {
                if (costs.refactorization_requested)
                    reason = refactor_reason::reduced_costs;
                else if (primal_norms.needs_basis_refactorization())
                    reason = refactor_reason::norm;
            }
        }
        const bool fresh = basis.update_count == 0;
        // A step along the last column changes only basic values in rows where that column is
        // non-zero, so only those rows can need a new cost. The pivot row is among them, with the
        // entering variable now basic there.
        if (!fresh && phase == 1) {
            m_rows.clear();
            for (u64 i : m_column_nonzeros)
                if (!is_zero_value(m_column.get(i))) m_rows.push_back(i);
            if (update_objective_for_primal_one_phase(m_rows)) costs.reset_for_new_objective();
        }
        if (fresh) {
            // Must come first: the phase-one costs and the phase-two objective test below should
            // see the corrected values.
            correct_errors_on_variable_values();
            print_iteration(1, none, none, refactor_reason_text(reason), false);
            if (phase == 1) {
                m_rows.fill_range(m, 0);
                // After a refactorization any basic value may have changed, so the costs of all
                // rows are checked, not just those of the last column.
                if (update_objective_for_primal_one_phase(m_rows)) costs.reset_for_new_objective();
            }
            if (phase == 2 && primal_objective_limit > compute_objective_value()) {
                ZB_LOG_TO(kova, info, "Stopping primal simplex: objective limit reached.");
                problem_status = problem_status_type::primal_feasible;
                objective_limit_reached = true;
                return zb::result_status::feasible;
            }
            reason = refactor_reason::none;
            request = false;
        }

        const u64 q = primal_pricing.get_best_entering_column();
        if (q == none) {
            // The lack of a candidate counts as proof only with precise costs on a fresh basis.
            // Otherwise the costs are made precise, a refactorization is requested and the choice
            // is repeated.
            if (costs.precise && fresh) {
                if (phase == 2) {
                    problem_status = problem_status_type::optimal;
                    return zb::result_status::optimum;
                }
                // No column can lower the sum of violations any further, so what remains decides:
                // below the tolerance the point is feasible, otherwise the problem has no feasible
                // point.
                const double infeasibility = values.compute_maximum_primal_infeasibility();
                if (infeasibility < primal_feasib_tolerance) {
                    problem_status = problem_status_type::primal_feasible;
                    return zb::result_status::feasible;
                }
                ZB_LOG_TO(kova, info, "Infeasible problem! infeasibility = %f", infeasibility);
                problem_status = problem_status_type::primal_infeasible;
                // The duals of the phase-one objective are the Farkas ray.
                const vec_type& y = costs.dual_values();
                dual_ray.assign(y.get_data(), y.get_data() + y.size());
                return zb::result_status::infeasible;
            }
            ZB_LOG_TO(kova, info, "Primal optimal reached, double checking.");
            costs.make_precise();
            reason = refactor_reason::check;
            request = true;
            continue;
        }

        load_column(q, m_column);
        // Turns the entering column into the rates at which the basic variables change: when q
        // moves by theta, the basic variable of row i moves by -m_column[i] * theta.
        basis.ftran(m_column);
        collect_nonzeros(m_column, m_column_nonzeros);
        // On a failed test only q is priced again and the pass starts over, without counting an
        // iteration.
        if (!primal_norms.test_precision(q, m_column)) {
            m_one.assign(1, q);
            primal_pricing.recompute_at(m_one);
            continue;
        }
        // The price of q depends on its reduced cost, so it is rebuilt after this call. The pass
        // carries on with q even if its new price is 0.
        const double reduced_cost = costs.get_precision_reduced_cost(q, m_column);
        m_one.assign(1, q);
        primal_pricing.recompute_at(m_one);

        const primal_leaving_choice choice =
            phase == 1 ? primal_one_phase_choose_leaving_variable_row(q, reduced_cost, m_column, &m_column_nonzeros)
                       : primal_two_phase_choose_leaving_variable_row(q, reduced_cost, m_column, &m_column_nonzeros);
        // Checked before row, step and bound are used, since a choice that asks for a
        // refactorization may leave the bound unset.
        if (choice.refactor) {
            reason = refactor_reason::small_pivot;
            request = true;
            continue;
        }
        // The phase-two test returns this on a fresh basis when it finds no usable row, so another
        // refactorization would not help. It is caught before the step enters any value.
        if (std::isnan(choice.step)) {
            ZB_LOG_TO(kova, error, "Primal: no leaving row for a bounded step at iteration <%zd>",
                            static_cast<std::size_t>(iteration_count));
            return zb::result_status::error;
        }
        if (std::isinf(choice.step)) {
            if (choice.step < 0.0) ZB_LOG_TO(kova, error, "Step_length (%f) cannot be negative!", choice.step);
            if (!fresh || !costs.precise) {
                ZB_LOG_TO(kova, info, "Infinite step length, double checking...");
                reason = refactor_reason::check;
                costs.make_precise();
                request = true;
                continue;
            }
            // A sum of violations cannot fall below 0, so an unbounded step in phase one points to
            // numerical trouble and not to a property of the problem.
            if (phase == 1) {
                ZB_LOG_TO(kova, warning, "Unbounded feasibility problem!?");
                problem_status = problem_status_type::abnormal;
                return zb::result_status::feasible;
            }
            problem_status = problem_status_type::primal_unbounded;
            primal_ray.assign(n + m, 0.0);
            // The ray describes q growing by 1: a column entry of 2 makes its basic variable fall
            // by 2. With a positive reduced cost q has to decrease instead, so all signs are
            // turned, giving 2 and -1.
            for (u64 i = 0; i < m; ++i) primal_ray[basis.basis_heading[i]] = -m_column.get(i);
            primal_ray[q] = 1.0;
            if (reduced_cost > 0.0)
                for (double& v : primal_ray) v = -v;
            return zb::result_status::feasible;
        }

        const u64 r = choice.row;
        double theta;
        // theta is the signed change of the entering variable, negative when its reduced cost is
        // positive. Phase-one ratios include the feasibility tolerance, so there the step is
        // worked out again to the bound itself: value 5, bound 3 and entry 4 give theta = 0.5, and
        // the variable moves by -4 * 0.5 to 3.
        if (r == none || phase == 2)
            theta = reduced_cost > 0.0 ? -choice.step : choice.step;
        else
            theta = (values.get_value(basis.basis_heading[r]) - choice.bound) / m_column.get(r);

        u64 leaving = none;
        if (r == none) {
            // The entering variable moves to its other bound; the basis stays.
            values.update_on_pivoting(m_column, q, theta);
            if (theta != 0.0) {
                m_one.assign(1, q);
                variables->update_to_non_basic_status(
                    m_one, theta > 0.0 ? variable_status::at_upper_bound : variable_status::at_lower_bound);
                values.set_non_basic_var_values_from_status(m_one);
            }
            m_one.assign(1, q);
            primal_pricing.recompute_at(m_one);
        } else {
            const u64 p = basis.basis_heading[r];
            leaving = p;
            const double x_p = values.get_value(p);
            const double change = -m_column.get(r) * theta;
            // True when p does not move, or is already at or past its bound in the direction of
            // its move; p is then not put on the bound by hand below. It needs the value from
            // before the step, hence its place ahead of the update.
            const bool stands = change == 0.0 || (change > 0.0 && x_p >= choice.bound) ||
                                (change < 0.0 && x_p <= choice.bound);
            values.update_on_pivoting(m_column, q, theta);
            m_rho.fill_all_zeros();
            // The unit vector of row r, solved with the transposed basis, gives row r of the basis
            // inverse, from which the pivot row over the columns is formed.
            m_rho.set(r, 1.0);
            basis.btran(m_rho);
            compute_update_row(m_update_row, m_rho);
            // Norms and reduced costs are updated while p is still basic in row r, so both calls
            // must precede update_and_pivot.
            primal_norms.update_before_basis_pivot(r, p, q, m_update_row, m_column, &update_row_nonzeros);
            costs.update_before_basis_pivot(q, r, m_column, m_update_row, &update_row_nonzeros);
            if (is_zero_value(m_update_row.get(q))) m_update_row.set(q, 0.0);
            m_rows.clear();
            for (u64 j : update_row_nonzeros)
                if (!is_zero_value(m_update_row.get(j))) m_rows.push_back(j);
            // A pivot changes the reduced costs only where the pivot row is non-zero, so pricing
            // these columns again is enough.
            primal_pricing.recompute_at(m_rows);
            // Replaces the stepped value by the exact bound, so that rounding in theta does not
            // stay in p once it is non-basic.
            if (!stands) values.set_value(p, choice.bound);
            if (!update_and_pivot(q, r, choice.bound, m_update_row, m_column)) {
                if (!recover_failed_update("Primal")) return zb::result_status::error;
                request = true;
                reason = refactor_reason::check;
            }
            // Having left the basis for a bound, p no longer adds to the sum of violations and
            // must not keep a cost of 1 or -1. It is priced last, because its price follows from
            // the new cost.
            if (phase == 1) {
                m_one.assign(1, p);
                values.set_non_basic_var_values_from_status(m_one);
                costs.set_non_basic_variable_cost_to_zero(p);
                primal_pricing.recompute_at(m_one);
            }
        }
        print_iteration(1, leaving, q, "", false);
        // Counts bound flips as well as pivots; passes that restart early do not get here.
        ++iteration_count;
    }
}

}  // namespace zb::kova

