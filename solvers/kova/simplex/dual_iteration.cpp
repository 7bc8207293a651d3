// The dual simplex loop and the basis exchange it shares with the primal
// loop: leaving row from the dual pricing, update row rho^T [A I], entering
// column from the bound-flipping ratio test, weight and cost updates, and
// refactorisation on request of the reduced costs, the weights or the pivot
// checks.

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/services/log.h"
#include "solvers/kova/simplex/simplex_solver.h"

namespace zb::kova {

void simplex_solver::load_column(u64 j, vec_type& out) const {
    const u64 n = working_model->get_cols();
    const u64 m = working_model->get_rows();
    if (out.size() != m)
        out.assign(m, 0.0);
    else
        out.fill_all_zeros();
    if (j < n) {
        for (const auto& cell : working_model->get_constraint_matrix().get_columns()[j].cells)
            out.set(cell.row, cell.value);
    } else {
        out.set(j - n, 1.0);
    }
}

void simplex_solver::collect_nonzeros(const vec_type& v, index_list& out) {
    out.clear();
    const double* data = v.get_data();
    for (u64 i = 0; i < v.size(); ++i)
        if (data[i] != 0.0) out.push_back(i);
}

dual_leaving_choice simplex_solver::dual_choose_leaving_variable_row() {
    dual_leaving_choice choice;
    const u64 row = dual_pricing.get_best_leaving_row();
    if (row == none) return choice;
    const u64 p = basis.basis_heading[row];
    const double x = values.get_value(p);
    const double lower = variables->lower_bounds[p];
    choice.row = row;
    choice.bound = x < lower ? lower : variables->upper_bounds[p];
    choice.delta = choice.bound - x;
    return choice;
}

void simplex_solver::build_row_copy() {
    const auto& matrix = working_model->get_constraint_matrix();
    const auto& mesh = matrix.get_row_mesh();
    const auto& columns = matrix.get_columns();
    const u64 m = mesh.size();
    m_row_start.assign(m + 1, 0);
    m_row_column.clear();
    m_row_value.clear();
    m_row_column.reserve(matrix.get_cell_count());
    m_row_value.reserve(matrix.get_cell_count());
    for (u64 i = 0; i < m; ++i) {
        for (const auto& item : mesh[i].items) {
            m_row_column.push_back(item.column);
            m_row_value.push_back(columns[item.column].cells[item.position].value);
        }
        m_row_start[i + 1] = m_row_column.size();
    }
    const u64 n = columns.size();
    m_col_start.assign(n + 1, 0);
    m_col_row.clear();
    m_col_value.clear();
    m_col_row.reserve(matrix.get_cell_count());
    m_col_value.reserve(matrix.get_cell_count());
    for (u64 j = 0; j < n; ++j) {
        for (const auto& cell : columns[j].cells) {
            m_col_row.push_back(static_cast<std::uint32_t>(cell.row));
            m_col_value.push_back(cell.value);
        }
        m_col_start[j + 1] = m_col_row.size();
    }
}

bool simplex_solver::compute_update_row(vec_type& row, const vec_type& rho) {
    const u64 n = working_model->get_cols();
    const u64 m = working_model->get_rows();
    if (rho.size() != m) {
        ZB_LOG_TO(kova, error, "Compute update row: input row-vector size(%zd) != rows(%zd)", static_cast<std::size_t>(rho.size()),
                        static_cast<std::size_t>(m));
        return false;
    }
    // Only the entries listed by the previous call can be non-zero in the
    // row this object filled last; any other vector is cleared in full.
    if (&row == m_update_row_owner && row.size() == n + m) {
        for (u64 j : update_row_nonzeros) row.set(j, 0.0);
    } else {
        row.assign(n + m, 0.0);
        m_update_row_owner = &row;
    }
    update_row_nonzeros.clear();
    if (m_row_marks.size() != n) m_row_marks.assign(n, 0);
    if (++m_row_stamp == 0) {
        m_row_marks.assign(n, 0);
        m_row_stamp = 1;
    }

    // rho^T A. Every entry is the sum of a_ij * rho_i over the rows i with
    // |rho_i| > drop_tolerance, added from 0 in increasing i. A sparse rho is
    // spread by rows of A; a dense one is gathered by the columns of the
    // relevant variables only (the others end at 0 anyway). Both walks add
    // the same products in the same order, so they give the same row.
    if (m_row_start.size() != m + 1 || m_col_start.size() != n + 1) build_row_copy();
    double* out = const_cast<double*>(row.get_data());
    const double* r = rho.get_data();
    const u64* starts = m_row_start.data();
    const zb::zb_vector<bool>& relevant = variables->is_relevant;
    u64 row_work = 0;
    for (u64 i = 0; i < m; ++i)
        if (std::fabs(r[i]) > drop_tolerance) row_work += starts[i + 1] - starts[i];
    if (row_work * 4 > m_row_column.size()) {
        if (m_rho_kept.size() != m) m_rho_kept.assign(m, 0.0);
        double* kept_rho = m_rho_kept.data();
        // A skipped row adds a zero product, which leaves every partial sum
        // as it is (the sums start at +0 and stay finite).
        for (u64 i = 0; i < m; ++i) kept_rho[i] = std::fabs(r[i]) > drop_tolerance ? r[i] : 0.0;
        const u64* col_start = m_col_start.data();
        const std::uint32_t* col_row = m_col_row.data();
        const double* col_value = m_col_value.data();
        for (u64 j = 0; j < n; ++j) {
            if (!relevant[j]) continue;
            double sum = 0.0;
            const u64 end = col_start[j + 1];
            for (u64 k = col_start[j]; k < end; ++k) sum = sum + col_value[k] * kept_rho[col_row[k]];
            if (std::fabs(sum) > drop_tolerance) {
                out[j] = sum;
                update_row_nonzeros.push_back(j);
            }
        }
        append_logical_entries(row, rho);
        return true;
    }
    const u64* row_columns = m_row_column.data();
    const double* row_values = m_row_value.data();
    u64* marks = m_row_marks.data();
    const u64 stamp = m_row_stamp;
    for (u64 i = 0; i < m; ++i) {
        const double factor = r[i];
        if (!(std::fabs(factor) > drop_tolerance)) continue;
        for (u64 k = starts[i]; k < starts[i + 1]; ++k) {
            const u64 j = row_columns[k];
            out[j] = out[j] + row_values[k] * factor;
            if (marks[j] != stamp) {
                marks[j] = stamp;
                update_row_nonzeros.push_back(j);
            }
        }
    }
    // Keep the relevant, significant structural entries, in increasing order:
    // a short list is sorted, a long one is read back from the marks.
    if (update_row_nonzeros.size() * 16 < n) {
        std::sort(update_row_nonzeros.begin(), update_row_nonzeros.end());
    } else {
        update_row_nonzeros.clear();
        for (u64 j = 0; j < n; ++j)
            if (m_row_marks[j] == m_row_stamp) update_row_nonzeros.push_back(j);
    }
    u64 kept = 0;
    for (u64 j : update_row_nonzeros) {
        if (!relevant[j] || std::fabs(out[j]) <= drop_tolerance) {
            out[j] = 0.0;
            continue;
        }
        update_row_nonzeros[kept++] = j;
    }
    update_row_nonzeros.resize(kept);
    append_logical_entries(row, rho);
    return true;
}

void simplex_solver::append_logical_entries(vec_type& row, const vec_type& rho) {
    const u64 n = working_model->get_cols();
    const u64 m = working_model->get_rows();
    double* out = const_cast<double*>(row.get_data());
    const double* r = rho.get_data();
    const zb::zb_vector<bool>& relevant = variables->is_relevant;
    for (u64 i = 0; i < m; ++i) {
        const u64 j = n + i;
        if (std::fabs(r[i]) > drop_tolerance && relevant[j]) {
            out[j] = r[i];
            update_row_nonzeros.push_back(j);
        }
    }
}

bool simplex_solver::update_and_pivot(u64 entering, u64 leaving_row, double bound, const vec_type& update_row,
                                      const vec_type& column) {
    const u64 leaving = basis.basis_heading[leaving_row];
    const double lower = variables->lower_bounds[leaving];
    const double upper = variables->upper_bounds[leaving];
    variable_status status = variable_status::at_upper_bound;
    if (lower == upper)
        status = variable_status::fixed_value;
    else if (bound == lower)
        status = variable_status::at_lower_bound;
    m_one.assign(1, leaving);
    variables->update_to_non_basic_status(m_one, status);

    const double f = update_row.get(entering);
    const double g = column.get(leaving_row);
    if (std::fabs(g) < min_acceptable_pivot)
        ZB_LOG_TO(kova, error,
                        "Pivot leaves row uncovered: iter = %zd; leaving_row = %zd; leaving_col = %zd; entering_col = %zd; "
                        "true_pivot(direction) = %g; update_row_pivot = %g (min acceptable = %g).",
                        static_cast<std::size_t>(iteration_count), static_cast<std::size_t>(leaving_row),
                        static_cast<std::size_t>(leaving), static_cast<std::size_t>(entering), g, f, min_acceptable_pivot);
    bool result;
    if (std::fabs(f - g) > (std::min(std::fabs(f), std::fabs(g)) + 1.0) * effective_refactor_threshold())
        result = basis.update_with_force_refactorization(entering, leaving_row);
    else
        result = basis.update(entering, leaving_row, column);
    m_one.assign(1, entering);
    variables->update_to_basis_status(m_one);
    return result;
}

void simplex_solver::make_all_boxed_dual_feasible() {
    m_rows.clear();
    for (u64 j = 0; j < variables->is_non_basic_boxed.size(); ++j)
        if (variables->is_non_basic_boxed[j]) m_rows.push_back(j);
    make_boxed_variable_dual_feasibility(m_rows, false);
    values.recompute_for_basic_variables();
    dual_pricing.recompute();
}

void simplex_solver::make_boxed_variable_dual_feasibility(const index_list& candidates, bool incremental) {
    const double tolerance = costs.dual_feasibility_tolerance;
    const vec_type& d = costs.get_reduced_costs();
    m_changed.clear();
    for (u64 j : candidates) {
        const variable_status status = variables->statuses[j];
        variable_status target;
        if (d.get(j) > tolerance && status == variable_status::at_upper_bound)
            target = variable_status::at_lower_bound;
        else if (d.get(j) < -tolerance && status == variable_status::at_lower_bound)
            target = variable_status::at_upper_bound;
        else
            continue;
        m_one.assign(1, j);
        variables->update_to_non_basic_status(m_one, target);
        m_changed.push_back(j);
    }
    if (m_changed.empty()) return;
    values.update_using_non_basic_variables(m_changed, incremental);
    if (incremental) dual_pricing.recompute();
}

void simplex_solver::reconcile_repaired_basis(const index_list& removed, const index_list& added) {
    const u64 n = working_model->get_cols();
    for (u64 j : removed) {
        const double lower = variables->lower_bounds[j];
        const double upper = variables->upper_bounds[j];
        variable_status status;
        if (lower == upper)
            status = variable_status::fixed_value;
        else if (std::isfinite(lower))
            status = variable_status::at_lower_bound;
        else if (!std::isfinite(upper))
            status = variable_status::free;
        else
            status = variable_status::at_upper_bound;
        m_one.assign(1, j);
        variables->update_to_non_basic_status(m_one, status);
        values.update_using_non_basic_variables(m_one, false);
    }
    const double infinity = std::numeric_limits<double>::infinity();
    for (u64 k : added) {
        if (k < n) continue;
        const u64 row = k - n;
        if (row >= freed_redundant_rows.size() || !freed_redundant_rows[row]) continue;
        variables->lower_bounds[k] = -infinity;
        variables->upper_bounds[k] = infinity;
        if (k < variables->saved_lower_bounds.size()) variables->saved_lower_bounds[k] = -infinity;
        if (k < variables->saved_upper_bounds.size()) variables->saved_upper_bounds[k] = infinity;
        variables->bound_types[k] = variable_bound_type::free;
    }
    variables->update_to_basis_status(added);
}

zb::result_status simplex_solver::dual_minimize() {
    print_iteration(2, none, none, "", true);
    iteration_count = 0;
    iteration_limit_reached = false;
    m_flips.clear();
    m_column.assign(working_model->get_rows(), 0.0);
    m_column_nonzeros.clear();
    bool request = false;
    refactor_reason reason = refactor_reason::none;
    if (iteration_limit == 0) {
        iteration_limit_reached = true;
        return zb::result_status::feasible;
    }
    const u64 m = working_model->get_rows();
    m_rho.assign(m, 0.0);
    reset_small_pivot_run();

    for (;;) {
        if (iteration_count >= iteration_limit) {
            iteration_limit_reached = true;
            return zb::result_status::feasible;
        }
        // Every pass reads the clock, also one that ends without a pivot (a
        // refactorisation, a column re-selected, a check), which could
        // otherwise repeat without end.
        if (check_time_limit()) return zb::result_status::timeout;
        // Refactorisation on request.
        if (request || costs.refactorization_requested || dual_norms.needs_basis_refactorization()) {
            if (!basis.refactorization()) {
                if (!repair_after_failed_refactorization("Dual")) return zb::result_status::error;
                request = true;
                reason = refactor_reason::check;
            } else if (!request) {
                if (costs.refactorization_requested)
                    reason = refactor_reason::reduced_costs;
                else if (dual_norms.needs_basis_refactorization())
                    reason = refactor_reason::norm;
            }
        }
        const bool fresh = basis.update_count == 0;
        if (!fresh) {
            // Incremental pass: pending bound flips, re-pricing of the rows
            // the last pivot touched.
            make_boxed_variable_dual_feasibility(m_flips, true);
            m_flips.clear();
            m_rows.clear();
            for (u64 i : m_column_nonzeros)
                if (!is_zero_value(m_column.get(i))) m_rows.push_back(i);
            dual_pricing.recompute_at(m_rows);
        } else {
            // Refresh pass on fresh factors.
            if (request) costs.make_precise();
            make_all_boxed_dual_feasible();
            if (phase == 2 && std::isfinite(dual_objective_limit) && compute_objective_value() > dual_objective_limit) {
                ZB_LOG_TO(kova, info, "Stopping dual simplex: objective limit reached.");
                problem_status = problem_status_type::dual_feasible;
                objective_limit_reached = true;
                return zb::result_status::optimum;
            }
            print_iteration(2, none, none, refactor_reason_text(reason), false);
            reason = refactor_reason::none;
            request = false;
        }

        const dual_leaving_choice choice = dual_choose_leaving_variable_row();
        if (choice.row == none) {
            if (fresh && !costs.has_shifts) {
                problem_status = problem_status_type::optimal;
                return zb::result_status::optimum;
            }
            ZB_LOG_TO(kova, info, "Dual optimal reached, double checking.");
            costs.clear_and_remove_shifts();
            reason = refactor_reason::check;
            request = true;
            continue;
        }
        const u64 r = choice.row;
        m_rho.fill_all_zeros();
        m_rho.set(r, 1.0);
        basis.btran(m_rho);
        if (!dual_norms.test_precision(r, m_rho)) {
            m_one.assign(1, r);
            dual_pricing.recompute_at(m_one);
        }
        if (!compute_update_row(m_update_row, m_rho)) {
            ZB_LOG_TO(kova, warning, "Unable to get update_row");
            continue;
        }

        // Entering column, with columns of unsafe pivots excluded on a fresh basis.
        m_excluded.clear();
        bool any_excluded = false;
        u64 q = none;
        double a = 0.0;
        bool restart = false;
        for (;;) {
            const bool precise = costs.precise;
            q = dual_choose_entering_column2(precise, m_update_row, choice.delta, m_flips, m_excluded,
                                             &update_row_nonzeros);
            if (q == none) {
                if (!precise) {
                    reason = refactor_reason::check;
                    request = true;
                    restart = true;
                    break;
                }
                if (any_excluded) {
                    ZB_LOG_TO(kova, error,
                                    "Dual: no numerically safe pivot for the chosen leaving variable at iteration <%zd> (all "
                                    "candidates < %e).",
                                    static_cast<std::size_t>(iteration_count), min_acceptable_pivot);
                    return zb::result_status::error;
                }
                if (!fresh) ZB_LOG_TO(kova, error, "Basis should be refactorized!");
                problem_status = problem_status_type::dual_unbounded;
                dual_ray.assign(m_rho.get_data(), m_rho.get_data() + m_rho.size());
                return zb::result_status::infeasible;
            }
            a = m_update_row.get(q);
            if (std::fabs(a) < effective_dual_small_pivot_threshold() && !precise) {
                note_small_pivot_refactorization();
                reason = refactor_reason::small_pivot;
                request = true;
                restart = true;
                break;
            }
            load_column(q, m_column);
            basis.ftran(m_column);
            collect_nonzeros(m_column, m_column_nonzeros);
            double largest = 0.0;
            for (u64 i : m_column_nonzeros) largest = std::max(largest, std::fabs(m_column.get(i)));
            const double pivot = m_column.get(r);
            if (largest * effective_primal_small_pivot_threshold() > std::fabs(pivot) && !precise) {
                note_small_pivot_refactorization();
                reason = refactor_reason::small_pivot;
                request = true;
                restart = true;
                break;
            }
            if (fresh) {
                if (std::fabs(pivot) < min_acceptable_pivot) {
                    if (m_excluded.size() != m_update_row.size()) m_excluded.assign(m_update_row.size(), false);
                    m_excluded[q] = true;
                    any_excluded = true;
                    ZB_LOG_TO(kova, info, "Dual: excluding unsafe entering col %zd (|alpha| = %e < %e); re-selecting.",
                                    static_cast<std::size_t>(q), std::fabs(pivot), min_acceptable_pivot);
                    continue;
                }
            } else {
                const double rel = std::fabs(a - pivot) / std::max({1.0, std::fabs(pivot), std::fabs(a)});
                if (rel > 1e-6) {
                    ZB_LOG_TO(kova, info, "Dual: pivot estimates disagree (btran %e vs ftran %e, rel %e); refactorizing.", a,
                                    pivot, rel);
                    reason = refactor_reason::check;
                    request = true;
                    restart = true;
                    break;
                }
                if (std::fabs(pivot) < min_acceptable_pivot) {
                    note_small_pivot_refactorization();
                    reason = refactor_reason::small_pivot;
                    request = true;
                    restart = true;
                    break;
                }
            }
            break;
        }
        if (restart) continue;

        // Pivot.
        costs.shift_if_needed((a > 0.0) == (choice.delta > 0.0), q);
        costs.update_before_basis_pivot(q, r, m_column, m_update_row, &update_row_nonzeros);
        dual_norms.update_before_basis_pivot(r, m_column, m_rho, 1e-4, &m_column_nonzeros);
        const u64 p = basis.basis_heading[r];
        const double theta = (values.get_value(p) - choice.bound) / m_column.get(r);
        values.update_on_pivoting(m_column, q, theta);
        if (!update_and_pivot(q, r, choice.bound, m_update_row, m_column)) {
            if (!recover_failed_update("Dual")) return zb::result_status::error;
            request = true;
            reason = refactor_reason::check;
        }
        m_one.assign(1, p);
        values.update_using_non_basic_variables(m_one, false);
        print_iteration(2, p, q, "", false);
        ++iteration_count;
    }
}

namespace {

// A small-pivot refactorisation within c_small_pivot_run pivots of the last
// one extends the streak; c_tolerant_streak of them in a row show that fresh
// factors give the same small pivots again (each refactorisation then costs
// a factorisation and gains nothing). From there the loop keeps its factors
// for pivots down to the bounds below, and forces a refactorisation after a
// pivot only when its two estimates differ by c_tolerant_refactor_threshold.
constexpr zb::u64 c_small_pivot_run = 8;
constexpr zb::u64 c_tolerant_streak = 16;
constexpr double c_tolerant_dual_small_pivot = 1e-7;
constexpr double c_tolerant_primal_small_pivot = 1e-9;
constexpr double c_tolerant_refactor_threshold = 1e-6;

}  // namespace

void simplex_solver::reset_small_pivot_run() {
    m_small_pivot_seen = false;
    m_small_pivot_streak = 0;
    m_tolerant_pivots = false;
}

void simplex_solver::note_small_pivot_refactorization() {
    if (m_small_pivot_seen && iteration_count - m_last_small_pivot_iteration <= c_small_pivot_run)
        ++m_small_pivot_streak;
    else
        m_small_pivot_streak = 0;
    m_small_pivot_seen = true;
    m_last_small_pivot_iteration = iteration_count;
    if (!m_tolerant_pivots && m_small_pivot_streak >= c_tolerant_streak) {
        m_tolerant_pivots = true;
        ZB_LOG_TO(kova, info,
                  "Dual: %zd small-pivot refactorisations in a row by iteration <%zd>; small pivots are taken on the "
                  "factors at hand from here.",
                  static_cast<std::size_t>(m_small_pivot_streak), static_cast<std::size_t>(iteration_count));
    }
}

double simplex_solver::effective_dual_small_pivot_threshold() const {
    return m_tolerant_pivots ? std::min(dual_small_pivot_threshold, c_tolerant_dual_small_pivot)
                             : dual_small_pivot_threshold;
}

double simplex_solver::effective_primal_small_pivot_threshold() const {
    return m_tolerant_pivots ? std::min(primal_small_pivot_threshold, c_tolerant_primal_small_pivot)
                             : primal_small_pivot_threshold;
}

double simplex_solver::effective_refactor_threshold() const {
    return m_tolerant_pivots ? std::max(refactor_threshold, c_tolerant_refactor_threshold) : refactor_threshold;
}

bool simplex_solver::recover_failed_update(const char* loop_name) {
    // The heading already holds the new basis; fresh factors of it (or a
    // repaired basis) put every structure back in step.
    basis.update_count = -1;
    if (!refactorize_or_repair(loop_name)) return false;
    ZB_LOG_TO(kova, warning, "%s: basis update failed at iteration <%zd>; refactorized.", loop_name,
                    static_cast<std::size_t>(iteration_count));
    return true;
}

}  // namespace zb::kova
