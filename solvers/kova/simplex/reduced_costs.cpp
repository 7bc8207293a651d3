/*
 * Maintains the simplex cost data as a chain: basic costs feed a transposed solve for the dual
 * values, which give the reduced cost of each column as shifted cost minus its product with the
 * duals. Each link has its own invalid flag, and a read walks back to the first stale link. A
 * pivot updates the reduced costs directly and replaces one basic cost, so they stay valid while
 * the duals go stale. Call initialize first, and announce a pivot before the basis heading
 * changes. Drift found along the way ends in a request for refactorisation.
 */
#include "solvers/kova/simplex/reduced_costs.h"

#include <algorithm>
#include <cmath>

#include "core/services/log.h"
#include "solvers/kova/lu/basis_representation.h"
#include "solvers/kova/model/dual_model.h"
#include "solvers/kova/model/kova_param.h"
#include "solvers/kova/model/var_types.h"

namespace zb::kova {

// Column indices run over the structural columns first and then one logical per row, so the
// per-column vectors have cols + rows entries while basic costs and duals have one per row.
// Reading the settings again also undoes any raise of the dual tolerance made by an earlier solve.
void reduced_costs::initialize(std::shared_ptr<dual_model>& working_model, std::shared_ptr<variables_info>& variables,
                               BasisRepresentation* basis_representation) {
    if (!working_model) {
        ZB_LOG_TO(kova, error, "Dual model is empty.");
        return;
    }
    model = working_model;
    info = variables;
    basis = basis_representation;
    const u64 m = model->get_rows();
    const u64 total = model->get_cols() + m;
    cost_shifts.resize(total, 0.0);
    reduced_cost_values.resize(total, 0.0);
    basic_costs.resize(m, 0.0);
    dual_vector.resize(m, 0.0);
    dual_values_invalid = true;
    basic_costs_invalid = true;
    reduced_costs_invalid = true;
    precise = false;
    has_shifts = false;
    use_random = kova_param::get_bool(kova_param::use_random_generator);
    dual_feasibility_tolerance = kova_param::get_double(kova_param::dual_feasib_tolerance);
    relative_cost_perturbation = kova_param::get_double(kova_param::relat_cost_perturb);
    max_relative_cost_perturbation = kova_param::get_double(kova_param::relate_max_cost_perturb);
    shift_factor = kova_param::get_double(kova_param::degen_ministep_factor);
    recompute_threshold = kova_param::get_double(kova_param::recomp_reduc_costs_threshold);
    random.set_seed(kova_param::get_uint(kova_param::simplex_random_seed));
}

void reduced_costs::add_callback(const std::function<void()>& callback) { callbacks.push_back(callback); }

// Runs the listeners synchronously in the order they were added, so a listener that asks for
// reduced costs triggers the recomputation inside this call.
void reduced_costs::notify_callbacks() {
    for (const std::function<void()>& callback : callbacks) callback();
}

// A missing basis counts as not fresh, so without one the values are never marked precise.
bool reduced_costs::is_fresh_basis() const { return basis != nullptr && basis->update_count == 0; }

// The basic costs stay valid here: they are copied from the objective and shifts and do not depend
// on the factorisation. The flags are set before the listeners run, so a listener already sees the
// stale state.
void reduced_costs::invalidate_all_and_request() {
    refactorization_requested = true;
    dual_values_invalid = true;
    reduced_costs_invalid = true;
    notify_callbacks();
}

const reduced_costs::vec_type& reduced_costs::get_reduced_costs() {
    compute_reduced_costs();
    return reduced_cost_values;
}

void reduced_costs::compute_reduced_costs() {
    // This comes before the early return so that a pending request is dropped once the basis is
    // fresh, even when d needs no work.
    if (is_fresh_basis()) refactorization_requested = false;
    if (!reduced_costs_invalid || !model) return;
    if (dual_values_invalid) compute_dual_values();
    model->dot_vector(m_products, dual_vector);
    const vec_type& costs = model->get_objective_vector();
    // Taking the shortest length keeps the loop inside all four vectors if their sizes differ.
    const u64 count = std::min({costs.size(), cost_shifts.size(), m_products.size(), reduced_cost_values.size()});
    for (u64 j = 0; j < count; ++j)
        reduced_cost_values.set(j, (costs.get(j) + cost_shifts.get(j)) - m_products.get(j));
    // With exact arithmetic d is zero for a basic column, because y solves B^T y = c_B. Whatever
    // remains there is numerical error, and its largest magnitude measures how far d can be relied
    // on.
    double residual = 0.0;
    if (info) {
        const u64 limit = std::min<u64>(count, info->is_basic.size());
        for (u64 j = 0; j < limit; ++j)
            if (info->is_basic[j]) residual = std::max(residual, std::fabs(reduced_cost_values.get(j)));
    }
    reduced_costs_invalid = false;
    precise = is_fresh_basis();
    // Testing signs more finely than the error in d would chase noise, so the tolerance grows to
    // the residual, up to the cap. From 1e-7, a residual of 2e-6 gives 2e-6, and one of 3e-3 gives
    // 1e-4. Once at the cap the inner test fails and nothing more is logged. Nothing here lowers
    // the tolerance again.
    if (residual > dual_feasibility_tolerance) {
        const double value = std::min(c_largest_dual_feasibility_tolerance, residual);
        if (value > dual_feasibility_tolerance) {
            ZB_LOG_TO(kova, notice, "Changing dual feasibility tolerance to %g (residual = %g)", value, residual);
            dual_feasibility_tolerance = value;
        }
    }
}

const reduced_costs::vec_type& reduced_costs::dual_values() {
    if (dual_values_invalid) compute_dual_values();
    return dual_vector;
}

// The solve runs in place on a copy, which leaves basic_costs intact for pivot updates and the
// residual check. The flag is cleared last because compute_basic_objective raises it.
void reduced_costs::compute_dual_values() {
    if (!dual_values_invalid) return;
    if (basic_costs_invalid) compute_basic_objective();
    dual_vector.assign_from(basic_costs);
    if (basis != nullptr) basis->btran(dual_vector);
    dual_values_invalid = false;
}

void reduced_costs::compute_basic_objective() {
    if (!basic_costs_invalid || !model || basis == nullptr) return;
    const vec_type& costs = model->get_objective_vector();
    const zb::zb_vector<u64>& heading = basis->basis_heading;
    const u64 rows = std::min<u64>(heading.size(), basic_costs.size());
    for (u64 i = 0; i < rows; ++i) {
        const u64 j = heading[i];
        // Row i takes the cost of the column that is basic there: with heading[2] = 7, entry 2
        // becomes c_7 + s_7.
        basic_costs.set(i, costs.get(j) + cost_shifts.get(j));
    }
    basic_costs_invalid = false;
    dual_values_invalid = true;
}

// Must run while the heading still names the leaving column at this row. Both membership checks
// come before any change, so a false return leaves costs and flags as they were.
bool reduced_costs::update_before_basis_pivot(u64 entering, u64 row, const vec_type& alpha_q,
                                              const vec_type& alpha_r, const index_list* row_nonzeros) {
    const u64 leaving = basis->basis_heading[row];
    if (info->is_basic[entering]) {
        ZB_LOG_TO(kova, error, "Entering column should not be in basis! (entering_col = %zd)", static_cast<std::size_t>(entering));
        return false;
    }
    if (!info->is_basic[leaving]) {
        ZB_LOG_TO(kova, error, "Leaving column should be in basis! (leaving_col = %zd)", static_cast<std::size_t>(leaving));
        return false;
    }
    // A stale d is skipped, since the next read rebuilds it from the new basis anyway.
    if (!reduced_costs_invalid) update_reduced_costs(entering, leaving, alpha_q.get(row), alpha_r, row_nonzeros);
    update_basic_objective(entering, row);
    return true;
}

bool reduced_costs::update_reduced_costs(u64 entering, u64 leaving, double pivot, const vec_type& alpha_r,
                                         const index_list* row_nonzeros) {
    if (entering == leaving) {
        ZB_LOG_TO(kova, error, "Entering column (%d) must be different from leaving column!", static_cast<int>(entering));
        return false;
    }
    if (std::fabs(pivot) < 1e-14) {
        ZB_LOG_TO(kova, error, "Pivot (%g) mmustn't be zero!", pivot);
        return false;
    }
    if (reduced_costs_invalid) return true;
    // A reduced cost this close to zero would give a step made mostly of rounding error. The
    // values are dropped and a refactorisation requested instead, and the call still counts as
    // successful.
    if (std::fabs(reduced_cost_values.get(entering)) < 1e-14) {
        precise = false;
        invalidate_all_and_request();
        return true;
    }
    precise = false;
    // Theta is the multiple of the pivot row that cancels d of the entering column. With d_q = -6
    // and pivot 2, theta is 3: the entering entry becomes -6 + 3 * 2 = 0, and a column with d = 5
    // and row entry -1 becomes 2.
    const double theta = -reduced_cost_values.get(entering) / pivot;
    const u64 count = std::min<u64>(reduced_cost_values.size(), alpha_r.size());
    if (row_nonzeros != nullptr) {
        // Zero entries of the row leave their reduced costs as they are.
        for (u64 j : *row_nonzeros)
            if (j < count) reduced_cost_values.set(j, reduced_cost_values.get(j) + theta * alpha_r.get(j));
    } else {
        for (u64 j = 0; j < count; ++j)
            reduced_cost_values.set(j, reduced_cost_values.get(j) + theta * alpha_r.get(j));
    }
    // These two writes must follow the loop, which may already have touched both entries. The
    // leaving column had d = 0 and has a unit entry in its own row, so it ends at theta; the
    // entering one is set to an exact zero to remove rounding.
    reduced_cost_values.set(leaving, theta);
    reduced_cost_values.set(entering, 0.0);
    return true;
}

void reduced_costs::update_basic_objective(u64 entering, u64 row) {
    basic_costs.set(row, model->get_objective_vector().get(entering) + cost_shifts.get(entering));
    // Only y goes stale; d was already moved by the row update and keeps its own flag.
    dual_values_invalid = true;
}

// Uses d_q = c_q + s_q - c_B^T alpha_q, which needs neither y nor the other reduced costs. It
// relies on alpha_q being the entering column solved against the current basis.
double reduced_costs::get_precision_reduced_cost(u64 entering, const vec_type& alpha_q) {
    if (basic_costs_invalid) compute_basic_objective();
    const u64 count = std::min<u64>(basic_costs.size(), alpha_q.size());
    double sum = 0.0;
    for (u64 i = 0; i < count; ++i) sum = sum + basic_costs.get(i) * alpha_q.get(i);
    const double value = model->get_objective_vector().get(entering) + cost_shifts.get(entering) - sum;
    const double old = reduced_cost_values.get(entering);
    reduced_cost_values.set(entering, value);
    if (reduced_costs_invalid) return value;
    // The error is relative for large values and absolute below 1: old 9 against new 10 gives 0.1,
    // old 0.5 against 0.25 gives 0.25. If d is already precise, another factorisation would gain
    // nothing, so only the single entry is replaced.
    if (std::fabs(old - value) / std::max(std::fabs(value), 1.0) > recompute_threshold) {
        ZB_LOG_TO(kova, info, "Recomputing reduced costs, value = %f;  error = %f", value, old - value);
        if (!precise) invalidate_all_and_request();
    }
    return value;
}

void reduced_costs::make_precise() {
    if (precise) return;
    invalidate_all_and_request();
}

// Marks the whole chain stale, basic costs included, but requests no refactorisation: new costs
// leave the basis matrix unchanged.
void reduced_costs::reset_for_new_objective() {
    dual_values_invalid = true;
    basic_costs_invalid = true;
    reduced_costs_invalid = true;
    precise = false;
    notify_callbacks();
}

// Keeps y, so the next read repeats only the products and the subtraction.
void reduced_costs::set_recompute_reduced_costs() {
    reduced_costs_invalid = true;
    notify_callbacks();
}

void reduced_costs::recompute_reduced_costs() {
    reduced_costs_invalid = true;
    notify_callbacks();
    dual_values_invalid = true;
}

// Shifts push d toward its feasible sign: up for a column resting on its lower bound, down for one
// on its upper bound. A boxed column follows the sign of its cost.
void reduced_costs::perturb() {
    if (!model || !info) return;
    const u64 n = model->get_cols();
    const vec_type& costs = model->get_objective_vector();
    double largest = 0.0;
    for (u64 j = 0; j < n; ++j) largest = std::max(largest, std::fabs(costs.get(j)));
    // One factor is drawn for the whole pass, so columns differ only through their own cost. The
    // second term of v depends on the largest cost alone and therefore also moves zero-cost
    // columns; if all costs are zero, so are all shifts.
    const double factor = use_random ? 1.0 + random.generate_double() : 1.5;
    for (u64 j = 0; j < n; ++j) {
        const double c = costs.get(j);
        const double v =
            relative_cost_perturbation * factor * std::fabs(c) + max_relative_cost_perturbation * largest;
        double shift = 0.0;
        switch (info->bound_types.at(j)) {
            case variable_bound_type::lower_bounded: shift = v; break;
            case variable_bound_type::upper_bounded: shift = -v; break;
            case variable_bound_type::boxed: shift = c > 0.0 ? v : (c < 0.0 ? -v : 0.0); break;
            case variable_bound_type::free:
            case variable_bound_type::fixed: shift = 0.0; break;
        }
        cost_shifts.set(j, shift);
    }
}

// Changing the cost of a non-basic column moves only its own d, so both can be patched without
// touching y. With margin 1, d = 0.5 and negative set, the shift drops by 1.5 and d becomes -1.
void reduced_costs::shift_if_needed(bool negative, u64 entering) {
    const double margin = shift_factor * dual_feasibility_tolerance;
    const double d = reduced_cost_values.get(entering);
    if (negative && d > -margin) {
        cost_shifts.set(entering, cost_shifts.get(entering) - (d + margin));
        reduced_cost_values.set(entering, -margin);
        has_shifts = true;
    } else if (!negative && d < margin) {
        cost_shifts.set(entering, cost_shifts.get(entering) - (d - margin));
        reduced_cost_values.set(entering, margin);
        has_shifts = true;
    }
}

void reduced_costs::clear_and_remove_shifts() {
    has_shifts = false;
    // This wipes the perturbation as well, since both share one vector; the basic costs contain
    // shifts too and must be rebuilt.
    cost_shifts.fill_all_zeros();
    dual_values_invalid = true;
    basic_costs_invalid = true;
    reduced_costs_invalid = true;
    precise = false;
    notify_callbacks();
}

// Requires a non-basic j because a basic cost enters y and would change other columns. With d = 5
// and c = 3, d becomes 2; any shift on j stays in force.
bool reduced_costs::set_non_basic_variable_cost_to_zero(u64 j) {
    if (info->statuses[j] == variable_status::basic) {
        ZB_LOG_TO(kova, error, "Variable (%zd) should be non-basic!", static_cast<std::size_t>(j));
        return false;
    }
    vec_type& costs = model->objective_values();
    reduced_cost_values.set(j, reduced_cost_values.get(j) - costs.get(j));
    costs.set(j, 0.0);
    return true;
}

void reduced_costs::is_valid_primal_entering_candidate(zb::zb_vector<bool>& out, const index_list& list) {
    compute_reduced_costs();
    out.assign(list.size(), false);
    // Read after the recomputation, which may have just raised it.
    const double tolerance = dual_feasibility_tolerance;
    for (std::size_t k = 0; k < list.size(); ++k) {
        const u64 j = list[k];
        const double d = reduced_cost_values.get(j);
        // In a minimisation a negative d improves the objective when the variable grows, a
        // positive one when it shrinks. The result goes to position k of the list, not to column
        // j.
        if ((info->can_increase[j] && d < -tolerance) || (info->can_decrease[j] && d > tolerance)) out[k] = true;
    }
}

// Measures against zero rather than the tolerance. A d of 0.5 counts only if the column can
// decrease. Without relevant_only, boxed columns are left out, as moving them to the opposite
// bound repairs the sign.
double reduced_costs::compute_maximum_dual_infeasibility(bool relevant_only) {
    compute_reduced_costs();
    if (reduced_cost_values.is_empty()) return 0.0;
    double largest = 0.0;
    const u64 count = reduced_cost_values.size();
    for (u64 j = 0; j < count; ++j) {
        const bool considered =
            relevant_only ? bool(info->is_relevant.at(j)) : (!info->is_basic.at(j) && !info->is_non_basic_boxed.at(j));
        if (!considered) continue;
        const double d = reduced_cost_values.get(j);
        if ((info->can_increase[j] && d < 0.0) || (info->can_decrease[j] && d > 0.0))
            largest = std::max(largest, std::fabs(d));
    }
    return largest;
}

// Returns the largest entry of |c_B - B^T y|, which shows how accurate the transposed solve was.
double reduced_costs::compute_maximum_dual_residual() {
    if (!model || basis == nullptr) return 0.0;
    if (dual_values_invalid) compute_dual_values();
    const zb::zb_vector<u64>& heading = basis->basis_heading;
    if (heading.empty()) return 0.0;
    const u64 n = model->get_cols();
    const auto& columns = model->get_constraint_matrix().get_columns();
    double largest = 0.0;
    for (u64 i = 0; i < heading.size() && i < basic_costs.size(); ++i) {
        const u64 j = heading[i];
        double product = 0.0;
        if (j < n) {
            for (const auto& cell : columns[j].cells) product = product + cell.value * dual_vector.get(cell.row);
        } else {
            // A logical column is a unit vector, so its product is one dual value: with n = 5,
            // column 7 reads y[2].
            product = dual_vector.get(j - n);
        }
        largest = std::max(largest, std::fabs(basic_costs.get(i) - product));
    }
    return largest;
}

}  // namespace zb::kova
