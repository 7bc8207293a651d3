/*
 * Keeps the values of the structural and logical variables in step with the equation A x + s = 0,
 * the bounds and the current basis. Non-basic values are read off their statuses, and basic ones
 * follow by solving with the basis matrix, either from scratch, as a correction or as a pivot
 * step. The values themselves live in the model; variable j below the column count n is a
 * structural, and n + i is the logical of row i. A caller sets up the object, places the non-basic
 * variables and then recomputes the basic ones, which needs a freshly factorized basis. The
 * measuring methods at the end report how far the values are from meeting the rows and the bounds.
 */
#include "solvers/kova/lu/var_values.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "core/services/log.h"
#include "math/row_rule.h"
#include "solvers/kova/lu/basis_representation.h"
#include "solvers/kova/model/dual_model.h"
#include "solvers/kova/model/var_types.h"
#include "solvers/kova/model/vec_access.h"

namespace zb::kova {


namespace {
constexpr double infinity = std::numeric_limits<double>::infinity();
}  // namespace

// Binds the object to a model and zeroes its values, marking the solution record as not computed.
// The basis is held as a raw pointer, so the caller must keep it alive. Without a model nothing
// changes, and an earlier binding stays in force.
void variable_values::init(std::shared_ptr<dual_model>& a_model, std::shared_ptr<variables_info>& a_info,
                           BasisRepresentation* a_basis) {
    if (!a_model) return;
    model = a_model;
    zb::lp::lp_solution& record = model->solution_record();
    record.x.clear(false);
    record.x.assign(model->get_cols(), 0.0);
    record.objective_value = infinity;
    record.valid = false;
    model->logical_values.clear(false);
    model->logical_values.assign(model->get_rows(), 0.0);
    info = a_info;
    basis = a_basis;
}

double variable_values::get_value(u64 j) const {
    const u64 n = model->get_cols();
    return j < n ? model->solution_x().get(j) : model->logical_values.get(j - n);
}

void variable_values::set_value(u64 j, double value) {
    const u64 n = model->get_cols();
    if (j < n)
        model->solution_x().set(j, value);
    else
        model->logical_values.set(j - n, value);
}

// Gives the value that a status stands for. Free and basic variables have no bound to sit on and
// yield 0.
double variable_values::status_value(u64 j) const {
    switch (info->statuses[j]) {
        case variable_status::fixed_value:
        case variable_status::at_lower_bound:
            return info->lower_bounds[j];
        case variable_status::at_upper_bound:
            return info->upper_bounds[j];
        default:
            return 0.0;
    }
}

// Places the variables by status and overwrites the basic ones with 0 as a placeholder; they are
// meaningless until recompute_for_basic_variables runs. Free variables take free_value here,
// whereas a later update through status_value puts them at 0.
void variable_values::reset_for_non_basic_variables(double free_value) {
    if (!model || !info) return;
    const u64 n = model->get_cols();
    const u64 m = model->get_rows();
    zb::lp::lp_solution& record = model->solution_record();
    record.x.clear(false);
    record.x.assign(n, 0.0);
    record.objective_value = infinity;
    record.valid = false;
    model->logical_values.clear(false);
    model->logical_values.assign(m, 0.0);
    double* x = raw_data(record.x);
    double* s = raw_data(model->logical_values);
    for (u64 j = 0; j < n + m && j < info->size(); ++j) {
        double value = 0.0;
        switch (info->statuses[j]) {
            case variable_status::fixed_value:
            case variable_status::at_lower_bound:
                value = info->lower_bounds[j];
                break;
            case variable_status::at_upper_bound:
                value = info->upper_bounds[j];
                break;
            case variable_status::free:
                value = free_value;
                break;
            case variable_status::basic:
                value = 0.0;
                break;
        }
        if (j < n)
            x[j] = value;
        else
            s[j - n] = value;
    }
}

// Adds factor times column k of the extended matrix [A | I] to work, which must already have one
// entry per row. A logical is a unit column, so it touches the single entry k - n.
void variable_values::add_column(vec_type& work, u64 k, double factor) const {
    const u64 n = model->get_cols();
    double* w = raw_data(work);
    if (k < n) {
        for (const auto& cell : model->get_constraint_matrix().get_columns()[k].cells)
            w[cell.row] = w[cell.row] + cell.value * factor;
    } else {
        w[k - n] = w[k - n] + factor;
    }
}

// Solves B x_B = -N x_N: the non-basic columns are summed up with their values, the sum is negated
// and ftran solves for the basic part.
bool variable_values::recompute_for_basic_variables() {
    if (!model || !info || basis == nullptr) return false;
    // The factors must belong to the current basis without pending updates; refusing here leaves
    // the values untouched.
    if (basis->update_count != 0) {
        ZB_LOG_TO(kova, error, "Basis should be refactorized!");
        return false;
    }
    const u64 n = model->get_cols();
    const u64 m = model->get_rows();
    m_work.assign(m, 0.0);
    const double* x = model->solution_x().get_data();
    const double* s = model->logical_values.get_data();
    for (u64 j = 0; j < n + m; ++j) {
        // Old basic values must stay out of the right-hand side, as they are what is being solved
        // for. is_basic therefore has to agree with basis_heading.
        if (info->is_basic[j]) continue;
        const double v = j < n ? x[j] : s[j - n];
        if (is_zero_value(v)) continue;
        add_column(m_work, j, v);
    }
    double* r = raw_data(m_work);
    for (u64 i = 0; i < m; ++i) r[i] = -r[i];
    if (!basis->ftran(m_work)) return false;
    const double* result = m_work.get_data();
    const auto& heading = basis->basis_heading;
    // Component k of the solution belongs to the variable in position k of the heading, not to row
    // k or variable k.
    for (u64 k = 0; k < heading.size() && k < m_work.size(); ++k) set_value(heading[k], result[k]);
    return true;
}

// Corrects the basic values in place of computing them anew: with the residual r = -(A x + s),
// solving B d = r and adding d to the basic variables brings the rows back to zero. Non-basic
// values stay as they are.
bool variable_values::refine_basic_values() {
    if (!model || !info || basis == nullptr) return false;
    if (basis->update_count != 0) {
        ZB_LOG_TO(kova, error, "Basis should be refactorized!");
        return false;
    }
    vec_type correction;
    // The empty list asks for the residual over the full set of variables, not for none.
    if (!compute_primal_residuals(correction, index_list())) return false;
    if (!basis->ftran(correction)) return false;
    const double* delta = correction.get_data();
    const auto& heading = basis->basis_heading;
    for (u64 k = 0; k < heading.size() && k < correction.size(); ++k) {
        if (delta[k] == 0.0) continue;
        set_value(heading[k], get_value(heading[k]) + delta[k]);
    }
    return true;
}

// Moves along a pivot direction: when the entering variable grows by step, basic variable k
// changes by -step * alpha[k], where column holds alpha, the entering column solved with the
// basis. With a step of 2 and alpha 1, a basic value of -7 becomes -9. The heading must still be
// the one that alpha was solved with.
bool variable_values::update_on_pivoting(const vec_type& column, u64 entering, double step) {
    if (!model || basis == nullptr) return false;
    // Checked before any write, because an infinite or NaN step would spread into the basic
    // values.
    if (!std::isfinite(step)) {
        ZB_LOG_TO(kova, error, "Primal step should be finite!");
        return false;
    }
    const u64 n = model->get_cols();
    double* x = raw_data(model->solution_x());
    double* s = raw_data(model->logical_values);
    const double* alpha = column.get_data();
    const auto& heading = basis->basis_heading;
    const u64 count = std::min<u64>(heading.size(), column.size());
    for (u64 k = 0; k < count; ++k) {
        if (alpha[k] == 0.0) continue;
        const u64 b = heading[k];
        double& value = b < n ? x[b] : s[b - n];
        value = value - step * alpha[k];
    }
    set_value(entering, get_value(entering) + step);
    return true;
}

bool variable_values::set_non_basic_var_values_from_status(const index_list& variables) {
    if (variables.empty()) return true;
    if (!model || !info) return false;
    // A separate checking pass, so that one basic variable in the list leaves the values of the
    // others unchanged too.
    for (const u64 j : variables) {
        const variable_status status = info->statuses[j];
        if (status == variable_status::basic) {
            ZB_LOG_TO(kova, error, "This operation can be performed only for non-basic variables! (status = %d)",
                       static_cast<int>(status));
            return false;
        }
    }
    for (const u64 j : variables) set_value(j, status_value(j));
    return true;
}

void variable_values::update_using_non_basic_variables(const index_list& variables, bool incremental) {
    if (!model || !info) return;
    if (!incremental) {
        set_non_basic_var_values_from_status(variables);
        return;
    }
    // The old values must be saved before the statuses overwrite them, as the difference drives
    // the correction. An index listed twice would add its difference twice, so the list has to be
    // free of repeats.
    m_old_values.assign(variables.size(), 0.0);
    double* old_values = raw_data(m_old_values);
    for (u64 k = 0; k < variables.size(); ++k) old_values[k] = get_value(variables[k]);
    if (!set_non_basic_var_values_from_status(variables)) return;
    if (basis == nullptr) return;
    const u64 m = model->get_rows();
    m_work.assign(m, 0.0);
    for (u64 k = 0; k < variables.size(); ++k) {
        const double delta = get_value(variables[k]) - old_values[k];
        if (delta == 0.0) continue;
        add_column(m_work, variables[k], delta);
    }
    if (!basis->ftran(m_work)) return;
    const double* result = m_work.get_data();
    const auto& heading = basis->basis_heading;
    for (u64 k = 0; k < heading.size() && k < m_work.size(); ++k) {
        if (result[k] == 0.0) continue;
        // Keeps A x + s = 0: the non-basic change adds its columns to the row sums, and the basic
        // variables take off the solved equivalent. A variable going from 3 to 5 with column (1,
        // 0, 1) and logicals as basis lowers logicals 0 and 2 by 2.
        set_value(heading[k], get_value(heading[k]) - result[k]);
    }
}

bool variable_values::unique_indices(const index_list& list) const {
    if (list.size() < 2) return true;
    // One stamp per call marks the indices seen, without sorting a copy.
    ++m_stamp;
    // Marks left by earlier calls hold older stamps and do not match, so the array needs no
    // clearing. The method is const yet writes these scratch members, so one object must not be
    // shared by concurrent calls.
    for (const u64 j : list) {
        if (j >= m_seen.size()) m_seen.resize(j + 1, 0);
        if (m_seen[j] == m_stamp) return false;
        m_seen[j] = m_stamp;
    }
    return true;
}

// A positive result is the amount by which a bound is broken; a negative one is the distance to
// the nearer bound, and minus infinity stands for a variable without bounds. An empty list covers
// the whole extended set, otherwise out follows the order of the list.
bool variable_values::compute_infeasibilities(vec_type& out, const index_list& variables) const {
    if (!model || !info) return false;
    const auto violation = [this](u64 j) {
        const double x = get_value(j);
        return std::max(x - info->upper_bounds[j], info->lower_bounds[j] - x);
    };
    if (variables.empty()) {
        const u64 count = model->get_cols() + model->get_rows();
        out.assign(count, 0.0);
        double* result = raw_data(out);
        for (u64 j = 0; j < count; ++j) result[j] = violation(j);
        return true;
    }
    if (!unique_indices(variables)) {
        ZB_LOG_TO(kova, error, "All rows should be unique!");
        return false;
    }
    out.assign(variables.size(), 0.0);
    double* result = raw_data(out);
    for (u64 k = 0; k < variables.size(); ++k) result[k] = violation(variables[k]);
    return true;
}

// With a list, out is the negated sum of those columns alone, so it is a true residual only if the
// variables left out contribute nothing. The empty list gives the full residual of every row.
bool variable_values::compute_primal_residuals(vec_type& out, const index_list& variables) const {
    if (!model) return false;
    const u64 m = model->get_rows();
    if (m == 0) {
        out.clear(false);
        return true;
    }
    if (variables.empty()) {
        out.assign(m, 0.0);
        double* result = raw_data(out);
        const auto& matrix = model->get_constraint_matrix();
        const auto& columns = matrix.get_columns();
        // The row mesh stores where an entry sits, as a column and a position in its cells, so the
        // coefficient itself is read from the column storage.
        const auto& mesh = matrix.get_row_mesh();
        const double* x = model->solution_x().get_data();
        const double* s = model->logical_values.get_data();
        for (u64 i = 0; i < m; ++i) {
            double sum = 0.0;
            for (const auto& item : mesh[i].items)
                sum = sum + columns[item.column].cells[item.position].value * x[item.column];
            result[i] = -(sum + s[i]);
        }
        return true;
    }
    if (!unique_indices(variables)) {
        ZB_LOG_TO(kova, error, "All column indexes should be unique!");
        return false;
    }
    m_work.assign(m, 0.0);
    for (const u64 k : variables) add_column(m_work, k, get_value(k));
    out.assign(m, 0.0);
    double* result = raw_data(out);
    const double* sums = m_work.get_data();
    for (u64 i = 0; i < m; ++i) result[i] = -sums[i];
    return true;
}

// Returns -DBL_MAX, not 0, when there is no row to measure or the residuals could not be computed.
double variable_values::compute_maximum_primal_residual() const {
    vec_type residuals;
    compute_primal_residuals(residuals, index_list());
    double largest = -DBL_MAX;
    for (u64 i = 0; i < residuals.size(); ++i) largest = std::max(largest, std::fabs(residuals.get(i)));
    return largest;
}

double variable_values::compute_maximum_relative_primal_residual() const {
    if (!model) return -DBL_MAX;
    const u64 m = model->get_rows();
    const auto& matrix = model->get_constraint_matrix();
    const auto& columns = matrix.get_columns();
    const auto& mesh = matrix.get_row_mesh();
    const double* x = model->solution_x().get_data();
    const double* s = model->logical_values.get_data();
    double largest = -DBL_MAX;
    for (u64 i = 0; i < m; ++i) {
        // The row rule (math/row_rule.h) on A x = -s: the residual beyond its
        // round-off, in the scale of the row's side and terms.
        zb::math::row_sum sum;
        for (const auto& item : mesh[i].items)
            sum.add(columns[item.column].cells[item.position].value, x[item.column], false);
        // The same value -s[i] is passed as both sides, which makes the row an equation.
        largest = std::max(largest, zb::math::judge_row(sum, -s[i], -s[i], 0.0).relative_excess());
    }
    return largest;
}

// Can be negative: then the variables keep their bounds with room to spare. The starting value
// -DBL_MAX remains when nothing could be measured or no variable has a finite bound.
double variable_values::compute_maximum_primal_infeasibility() const {
    vec_type violations;
    compute_infeasibilities(violations, index_list());
    double largest = -DBL_MAX;
    for (u64 j = 0; j < violations.size(); ++j) largest = std::max(largest, violations.get(j));
    return largest;
}

// Negative entries are skipped, since slack in one variable must not cancel a violation in
// another.
double variable_values::compute_sum_of_primal_infeasibilities() const {
    vec_type violations;
    compute_infeasibilities(violations, index_list());
    double sum = 0.0;
    for (u64 j = 0; j < violations.size(); ++j)
        if (violations.get(j) > 0.0) sum = sum + violations.get(j);
    return sum;
}

// Returns the negated product of costs and values over structurals and logicals. Costs (1, -2,
// 0.5) at x = (1, 3, 2) give -4 and so a result of 4, provided the logicals cost 0.
double variable_values::compute_sum_of_dual_infeasibilities() const {
    if (!model) return 0.0;
    const vec_type full = model->get_extend_full_x();
    const vec_type& costs = model->get_objective_vector();
    const u64 count = std::min<u64>(full.size(), costs.size());
    double sum = 0.0;
    for (u64 j = 0; j < count; ++j) sum = sum + costs.get(j) * full.get(j);
    return -sum;
}

}  // namespace zb::kova
