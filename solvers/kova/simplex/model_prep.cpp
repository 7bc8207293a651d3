// Model preparation: from the loaded model to the state the simplex phases
// start from (working copy, checks, scaling, minimisation, statuses, crash
// basis and factorisation, condition check, costs, weights and prices).

#include <cmath>
#include <limits>
#include <new>

#include "core/services/log.h"
#include "model/lp_model.h"
#include "model/lp_storage.h"
#include "model/lp_types.h"
#include "solvers/kova/model/kova_param.h"
#include "solvers/kova/model/scaling.h"
#include "solvers/kova/simplex/simplex_solver.h"

namespace zb::kova {

namespace {

bool equals_ignoring_case(const std::string& text, const char* word) {
    std::size_t i = 0;
    for (; i < text.size() && word[i] != 0; ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != word[i]) return false;
    }
    return i == text.size() && word[i] == 0;
}

// The dual tolerance the shared cost rule measures the costs against: that
// of LINH's simplex, so that both solvers scale a model's costs alike.
constexpr double c_objective_scale_tolerance = 1e-7;

bool has_non_zero_cell(const zb::math::sparse_matrix_t<double>& matrix) {
    for (const auto& column : matrix.get_columns())
        for (const auto& cell : column.cells)
            if (!is_zero_value(cell.value)) return true;
    return false;
}

}  // namespace

void simplex_solver::set_non_basic_variables_status_and_derive_value(const index_list& indices,
                                                                      variable_status status) {
    variables->update_to_non_basic_status(indices, status);
    values.set_non_basic_var_values_from_status(indices);
}

void simplex_solver::scale_working_model() {
    if (use_scaling && curtis_reid_scale(*working_model, 1e-10, 100)) {
        double smallest = std::numeric_limits<double>::max();
        double largest = -std::numeric_limits<double>::max();
        const vec_type& column_scale = working_model->get_col_scale();
        for (u64 j = 0; j < column_scale.size(); ++j) {
            smallest = std::min(smallest, column_scale.get(j));
            largest = std::max(largest, column_scale.get(j));
        }
        if (working_model->apply_scaling()) {
            m_scaling_applied = true;
            ZB_LOG_TO(
                kova, info,
                "Curtis-Reid scaling applied (coefficient equilibration). {column min val = %s, column max val = %s}",
                zb::lp::number_text(smallest, "%g").c_str(), zb::lp::number_text(largest, "%g").c_str());
        }
    }

    // Without the full scaling, a row or column whose entries all lie below
    // the smallest accepted pivot is brought to unit size: the pivot and
    // feasibility tolerances are absolute, and in such a row no pivot could
    // be taken (a row 1e-7 x <= 5e-7 would hold the model infeasible).
    if (!m_scaling_applied) {
        const tiny_line_counts tiny = scale_tiny_lines(*working_model, min_acceptable_pivot);
        if ((tiny.rows > 0 || tiny.cols > 0) && working_model->apply_scaling()) {
            m_scaling_applied = true;
            ZB_LOG_TO(kova, info,
                      "Rows and columns whose entries all lie below the smallest accepted pivot (%g) "
                      "scaled to unit size: %zd rows, %zd columns",
                      min_acceptable_pivot, static_cast<std::size_t>(tiny.rows), static_cast<std::size_t>(tiny.cols));
        }
    }

    // Tiny costs would look dual feasible before they are optimal, and costs
    // of 1e9 and more leave dual values whose round-off fails the absolute
    // residual checks of the final basis: the objective is scaled by the
    // power of two of the rule LINH and the SCIP adapter share, which the
    // objective scale factor undoes in every objective value.
    const double cost_factor = scale_objective(*working_model, c_objective_scale_tolerance);
    if (cost_factor != 1.0)
        ZB_LOG_TO(kova, info, "Objective scaled by %g: its costs lie outside the range the dual tolerances work in",
                  cost_factor);
}

bool simplex_solver::initialize_model(std::shared_ptr<zb::lp::lp_model>& model) {
    if (!model || !working_model) {
        ZB_LOG_TO(kova, error, "Initial dual model is empty!");
        return false;
    }
    working_model->assign_from(*model);
    m_scaling_applied = false;
    m_solution_unscaled = false;

    if (working_model->is_empty() || !has_non_zero_cell(working_model->get_constraint_matrix())) {
        ZB_LOG_TO(kova, error, "Initial dual model is empty!");
        return false;
    }
    if (!working_model->check_sizes()) {
        const zb::lp::lp_storage* storage = working_model->get_storage().get();
        ZB_LOG_TO(kova, error, "Initial dual model has invalid sizes! LP model: %s",
                  storage != nullptr ? storage->to_string() : "");
        return false;
    }
    const u64 n = working_model->get_cols();
    const u64 m = working_model->get_rows();

    scale_working_model();

    const bool maros_rule = equals_ignoring_case(kova_param::get_string(kova_param::initial_basis_rule), "maros");
    const bool singleton_placement = kova_param::get_bool(kova_param::singleton_col_init_basis);
    const double condition_threshold = kova_param::get_double(kova_param::initial_condition_thresholds);

    const double scale_factor = working_model->get_objective_scale_factor();
    const double offset = working_model->get_objective_offset();
    if (working_model->get_maximization()) working_model->invert_objective_function();
    const double infinity = std::numeric_limits<double>::infinity();
    dual_objective_limit = (scale_factor >= 0.0 ? infinity : -infinity) / scale_factor - offset;
    primal_objective_limit = (scale_factor >= 0.0 ? -infinity : infinity) / scale_factor - offset;

    try {
        variables = std::make_shared<variables_info>();
    } catch (const std::bad_alloc&) {
        variables.reset();
    }
    if (!variables) return false;
    variables->initialize_bounds(working_model);
    if (m_scaling_applied) {
        // The structural variables are now x_j * column_scale_j.
        const vec_type& column_scale = working_model->get_col_scale();
        for (u64 j = 0; j < n && j < column_scale.size(); ++j) {
            variables->lower_bounds[j] = variables->lower_bounds[j] * column_scale.get(j);
            variables->upper_bounds[j] = variables->upper_bounds[j] * column_scale.get(j);
        }
    }
    variables->initialize_to_default_status();
    values.init(working_model, variables, &basis);
    values.reset_for_non_basic_variables(0.0);

    if (!use_dual_simplex && !maros_rule && singleton_placement) {
        // Put cheap singleton columns and logicals at the bound their cost
        // prefers, so that the crash starts closer to dual feasibility.
        const vec_type& c = working_model->get_objective_vector();
        const auto& columns = working_model->get_constraint_matrix().get_columns();
        index_list lower_list;
        index_list upper_list;
        for (u64 j = 0; j < n + m; ++j) {
            if (j < n && columns[j].cells.size() != 1) continue;
            const double cost = c.get(j);
            const variable_status status = variables->statuses[j];
            if (cost > 0.0 && std::isfinite(variables->lower_bounds[j]) && status == variable_status::at_upper_bound)
                lower_list.push_back(j);
            else if (cost < 0.0 && std::isfinite(variables->upper_bounds[j]) &&
                     status == variable_status::at_lower_bound)
                upper_list.push_back(j);
        }
        if (!lower_list.empty()) set_non_basic_variables_status_and_derive_value(lower_list, variable_status::at_lower_bound);
        if (!upper_list.empty()) set_non_basic_variables_status_and_derive_value(upper_list, variable_status::at_upper_bound);
    }

    basis.init(working_model, variables, use_dual_simplex);
    if (!start_from_a_basis_that_factorises(condition_threshold)) return false;
    variables->update_to_basis_status(basis.basis_heading);
    values.recompute_for_basic_variables();
    const double residual = values.compute_maximum_primal_residual();
    if (residual > primal_feasib_tolerance)
        ZB_LOG_TO(kova, warning, "Primal residual of initial basis above tolerance: %.6f vs. %.6f", residual, primal_feasib_tolerance);

    costs.initialize(working_model, variables, &basis);
    primal_norms.initialize(working_model, variables, &basis);
    dual_norms.initialize(&basis);
    primal_pricing.initialize(variables, costs, primal_norms);
    dual_pricing.initialize(basis, values, dual_norms);

    // Work arrays of the loops, sized once so that no pivot allocates.
    build_row_copy();
    m_rho.assign(m, 0.0);
    m_update_row.assign(n + m, 0.0);
    update_row_nonzeros.clear();
    update_row_nonzeros.reserve(n + m);
    m_update_row_owner = &m_update_row;
    m_column.assign(m, 0.0);
    m_column_nonzeros.clear();
    m_column_nonzeros.reserve(m);
    m_row_marks.assign(n, 0);
    m_row_stamp = 0;
    m_flips.reserve(n + m);
    m_col_heap.reserve(n + m);
    m_col_copy.reserve(n + m);
    m_row_heap.reserve(m);
    m_rows.reserve(m);
    m_ties.reserve(n + m);
    return true;
}

namespace {

// The largest error of a solve with the starting basis's factors that lets
// the solve start from it.
constexpr double c_start_solve_error = 1e-6;
// The largest ratio of a crash column's cell in a covered row to that row's
// pivot, where the first crash does not solve.
constexpr double c_crash_growth_limit = 1.0;

}  // namespace

bool simplex_solver::starting_basis_solves(double condition_threshold, double& condition) const {
    condition = basis.compute_upper_bound_condition_number();
    return condition <= condition_threshold && basis.solve_error_of_ones() <= c_start_solve_error;
}

bool simplex_solver::start_from_a_basis_that_factorises(double condition_threshold) {
    bool repaired = true;
    if (!basis.lu.factor_data.unpivoted_cols.empty() && basis.update_count == 0) {
        // The crash basis is singular: logical columns take the place of the
        // columns that got no pivot before anything is computed on it.
        repaired = repair_after_failed_refactorization("Initial");
    }
    double condition = 0.0;
    if (repaired && starting_basis_solves(condition_threshold, condition)) return true;
    // A crash basis whose factors do not solve with it grew too fast along
    // its triangle: the crash again, each column kept only where its cells
    // in covered rows stay within the rows' pivots, goes first; failing
    // that, the rows' logical columns, the identity, which always
    // factorises. The statuses follow the heading after this check: the
    // crash's columns keep the nonbasic statuses they started with.
    const double first_condition = condition;
    if (basis.start_from_bounded_crash(c_crash_growth_limit)) {
        if (!basis.lu.factor_data.unpivoted_cols.empty()) repair_after_failed_refactorization("Initial");
        if (starting_basis_solves(condition_threshold, condition)) {
            ZB_LOG_TO(kova, warning,
                      "The crash basis does not factorise to factors that solve with it (condition number bound %g): "
                      "the solve starts from the crash whose columns grow by at most %g per row (bound %g).",
                      first_condition, c_crash_growth_limit, condition);
            return true;
        }
    }
    ZB_LOG_TO(kova, warning,
              "The crash basis does not factorise to factors that solve with it (condition number bound %g): the "
              "solve starts from the basis of the rows' logical columns instead.",
              first_condition);
    if (!basis.start_from_logical_basis()) {
        ZB_LOG_TO(kova, error, "The basis of the rows' logical columns does not factorise: no start for the solve.");
        return false;
    }
    if (starting_basis_solves(condition_threshold, condition)) return true;
    ZB_LOG_TO(kova, error,
              "The starting basis cannot be solved with: the bound of its condition number (%g) is above "
              "kova.initial_condition_thresholds (%g).",
              condition, condition_threshold);
    return false;
}

}  // namespace zb::kova
