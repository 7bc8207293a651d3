#include "solvers/scip/scip_recession.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "math/certificate.h"
#include "model/lp_certificate.h"
#include "model/lp_storage.h"
#include "model/lp_types.h"
#include "solvers/scip/sc_quadratic_matrix.h"

namespace scipa {

namespace {

// Round-off of a sum of terms, relative to the sum of their sizes: the
// simplex of the direction LP leaves about 1e-15 of it on a direction that
// keeps its rows, a direction that only nearly keeps them misses by far more.
// The one share of every check of a direction (math/certificate.h).
constexpr double c_direction_rounding = zb::math::c_certificate_round_off;

using sparse_line = std::vector<std::pair<std::size_t, double>>;

// The rows of S, x'Sx = q(x) (a diagonal cell q_jj is S_jj, an off-diagonal
// one splits evenly over S_rc and S_cr), each row's entries by column
// rising, zeros left out: S's upper triangle over all of the model's
// columns, read by rows.
std::vector<sparse_line> symmetric_rows(const zb::lp::lp_model& model) {
    const std::size_t n = model.get_cols();
    std::vector<std::size_t> all(n);
    for (std::size_t j = 0; j < n; ++j) all[j] = j;
    const block_matrix s = block_upper_matrix(model, all, 1.0);
    std::vector<sparse_line> rows(n);
    // Column k holds S_ik for i < k, rows rising: row i takes it at k, and
    // row k takes the column's entries before its own diagonal. Columns in
    // rising order keep every row's entries rising.
    for (std::size_t k = 0; k < n; ++k) {
        const auto first = static_cast<std::size_t>(s.start[k]);
        const auto end = static_cast<std::size_t>(s.start[k + 1]);
        for (std::size_t e = first; e < end; ++e) {
            const auto i = static_cast<std::size_t>(s.index[e]);
            rows[i].emplace_back(k, s.value[e]);
            rows[k].emplace_back(i, s.value[e]);
        }
        if (s.diagonal[k] != 0.0) rows[k].emplace_back(k, s.diagonal[k]);
    }
    return rows;
}

// The model's rows by rows.
std::vector<sparse_line> constraint_rows(const zb::lp::lp_model& model) {
    std::vector<sparse_line> rows(model.get_rows());
    const auto& columns = model.get_constraint_matrix().get_columns();
    for (std::size_t j = 0; j < columns.size() && j < model.get_cols(); ++j)
        for (const auto& cell : columns[j].cells)
            if (cell.row < rows.size() && cell.value != 0.0)
                rows[static_cast<std::size_t>(cell.row)].emplace_back(j, cell.value);
    return rows;
}

// The bounds of column j in the recession cone: 0 on a finite side.
std::pair<double, double> cone_bounds(const zb::lp::lp_model& model, std::size_t j) {
    return {std::isfinite(model.get_lower_limit(j)) ? 0.0 : -zb::lp::c_infinity,
            std::isfinite(model.get_upper_limit(j)) ? 0.0 : zb::lp::c_infinity};
}

// The kind of a cone row from which of its sides are finite.
zb::lp::ineq_type cone_row_kind(bool left, bool right) {
    if (left && right) return zb::lp::ineq_type::equality;
    return left ? zb::lp::ineq_type::greater_equal : zb::lp::ineq_type::less_equal;
}

std::string text_of(const char* format, std::size_t index, double value, double scale) {
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, format, index, value, scale);
    return buffer;
}

// The matrix entries negative_curvature_direction reads at most: the pairs
// of a large dense q with dense columns are not all tried.
constexpr std::size_t c_curvature_budget = 20000000;

// Whether moving column i by si and column j by sj (j = i, or sj = 0, for
// one column) keeps every row within its infinite sides; `activity` is a
// zero scratch of one entry per row, left zero.
bool keeps_rows(const zb::lp::lp_model& model, std::size_t i, double si, std::size_t j, double sj,
                std::vector<double>& activity, std::size_t& read) {
    const auto& columns = model.get_constraint_matrix().get_columns();
    std::vector<std::size_t> touched;
    for (const auto& [column, sign] : {std::pair{i, si}, std::pair{j, sj}}) {
        if (sign == 0.0 || column >= columns.size()) continue;
        for (const auto& cell : columns[column].cells) {
            const std::size_t r = static_cast<std::size_t>(cell.row);
            if (r >= activity.size()) continue;
            if (activity[r] == 0.0) touched.push_back(r);
            activity[r] += sign * cell.value;
            ++read;
        }
    }
    bool kept = true;
    for (std::size_t r : touched) {
        if ((std::isfinite(model.get_left_border(r)) && activity[r] < 0.0) ||
            (std::isfinite(model.get_right_border(r)) && activity[r] > 0.0))
            kept = false;
        activity[r] = 0.0;
    }
    return kept;
}

// Whether a column may move by `sign` in the cone's bounds.
bool column_moves(const zb::lp::lp_model& model, std::size_t j, double sign) {
    const auto [lower, upper] = cone_bounds(model, j);
    return sign > 0 ? upper > 0 : lower < 0;
}

}  // namespace

std::shared_ptr<zb::lp::lp_storage> recession_direction_storage(const zb::lp::lp_model& model) {
    if (model.get_objective_quad_count() == 0 || model.is_constraint_matrix_released()) return nullptr;
    const std::size_t n = model.get_cols();
    auto lp = std::make_shared<zb::lp::lp_storage>();
    lp->set_model_name("directions");
    const double sign = model.get_maximization() ? -1.0 : 1.0;
    for (std::size_t j = 0; j < n; ++j) {
        lp->add_var(zb::lp::name_string("d" + std::to_string(j)));
        const auto [lower, upper] = cone_bounds(model, j);
        lp->set_var_bound_info(j, std::max(lower, -1.0), std::min(upper, 1.0));
    }
    lp->update_objective_size(n);
    for (std::size_t j = 0; j < n; ++j) lp->add_objective_item(j, sign * model.get_objective_coef(j));
    std::uint64_t row = 0;
    const auto add_row = [&](const sparse_line& line, double scale, zb::lp::ineq_type kind, const std::string& name) {
        lp->add_row_info(kind, zb::lp::name_string(name));
        lp->set_row_borders(row, kind == zb::lp::ineq_type::less_equal ? -zb::lp::c_infinity : 0.0,
                            kind == zb::lp::ineq_type::greater_equal ? zb::lp::c_infinity : 0.0);
        for (const auto& [j, value] : line) lp->add_cell(row, j, value / scale);
        ++row;
    };
    // Sd = 0, each row in its own scale: a row of entries of 1e14 beside
    // one of 1 is held to the same share of its terms.
    const std::vector<sparse_line> s = symmetric_rows(model);
    for (std::size_t k = 0; k < n; ++k) {
        double largest = 0.0;
        for (const auto& entry : s[k]) largest = std::max(largest, std::fabs(entry.second));
        if (largest > 0.0) add_row(s[k], largest, zb::lp::ineq_type::equality, "curvature_" + std::to_string(k));
    }
    const std::vector<sparse_line> a = constraint_rows(model);
    for (std::size_t i = 0; i < a.size(); ++i) {
        const bool left = std::isfinite(model.get_left_border(i));
        const bool right = std::isfinite(model.get_right_border(i));
        if ((left || right) && !a[i].empty())
            add_row(a[i], 1.0, cone_row_kind(left, right), "cone_" + std::to_string(i));
    }
    lp->validate_data();
    lp->build_var_map();
    return lp;
}

recession_check check_recession_direction(const zb::lp::lp_model& model, const zb::lp::lp_model::vec_type& d) {
    recession_check check;
    const std::size_t n = model.get_cols();
    if (d.size() < n || model.is_constraint_matrix_released()) {
        check.text = "the direction has no entry for every column";
        return check;
    }
    std::vector<double> x(n);
    for (std::size_t j = 0; j < n; ++j) {
        const auto [lower, upper] = cone_bounds(model, j);
        x[j] = std::clamp(d.get(j), lower, upper);
    }
    const auto measure = [&](const sparse_line& line, double& activity, double& size) {
        activity = 0.0;
        size = 0.0;
        for (const auto& [j, value] : line) {
            activity += value * x[j];
            size += std::fabs(value * x[j]);
        }
    };
    const std::vector<sparse_line> s = symmetric_rows(model);
    for (std::size_t k = 0; k < n; ++k) {
        double activity = 0.0;
        double size = 0.0;
        measure(s[k], activity, size);
        if (std::fabs(activity) > c_direction_rounding * size) {
            check.text = text_of("(Sd)_%zd = %g beside terms of %g", k, activity, size);
            return check;
        }
    }
    // The linear part (the cone's rows and bounds, the slope c'd) is the
    // shared check of a ray.
    const zb::lp::certificate_data data(model);
    const zb::math::certificate_check ray = zb::math::check_ray(data.view(), x.data());
    if (ray.fault == zb::math::certificate_fault::none || ray.fault == zb::math::certificate_fault::no_descent)
        check.slope = ray.bound;
    if (!ray.holds) {
        check.text = zb::lp::describe_certificate(ray, model, zb::result_status::unbounded);
        return check;
    }
    check.confirmed = true;
    return check;
}

recession_check negative_curvature_direction(const zb::lp::lp_model& model) {
    recession_check check;
    if (model.get_objective_quad_count() == 0 || model.is_constraint_matrix_released()) return check;
    const std::size_t n = model.get_cols();
    const double sense = model.get_maximization() ? -1.0 : 1.0;
    const std::vector<sparse_line> s = symmetric_rows(model);
    std::vector<double> diagonal(n, 0.0);
    for (std::size_t k = 0; k < n; ++k)
        for (const auto& [j, value] : s[k])
            if (j == k) diagonal[k] = sense * value;
    std::vector<double> activity(model.get_rows(), 0.0);
    std::size_t read = 0;
    const auto name = [&](std::size_t j) {
        const zb::lp::lp_storage* storage = model.get_storage().get();
        return storage != nullptr && j < storage->get_col_count() ? std::string(storage->get_var_name(j))
                                                                  : "#" + std::to_string(j);
    };
    for (std::size_t j = 0; j < n && read < c_curvature_budget; ++j) {
        if (!(diagonal[j] < 0.0)) continue;
        for (const double sign : {1.0, -1.0}) {
            if (!column_moves(model, j, sign) || !keeps_rows(model, j, sign, j, 0.0, activity, read)) continue;
            check.confirmed = true;
            check.text = "column <" + name(j) + "> alone";
            return check;
        }
    }
    for (std::size_t i = 0; i < n && read < c_curvature_budget; ++i) {
        for (const auto& [j, value] : s[i]) {
            if (j <= i || read >= c_curvature_budget) continue;
            for (const double si : {1.0, -1.0}) {
                for (const double sj : {1.0, -1.0}) {
                    const double cross = 2.0 * si * sj * sense * value;
                    const double curvature = diagonal[i] + diagonal[j] + cross;
                    const double size = std::fabs(diagonal[i]) + std::fabs(diagonal[j]) + std::fabs(cross);
                    if (!(curvature < -c_direction_rounding * size) || !column_moves(model, i, si) ||
                        !column_moves(model, j, sj) || !keeps_rows(model, i, si, j, sj, activity, read))
                        continue;
                    check.confirmed = true;
                    check.text = "columns <" + name(i) + "> and <" + name(j) + ">";
                    return check;
                }
            }
        }
    }
    return check;
}

}  // namespace scipa
