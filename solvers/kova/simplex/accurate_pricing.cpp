// Reduced costs of the current basis read on the model as read, for the
// decision whether an optimal basis is optimal beyond the round-off of the
// working model's doubles: a cost of 1e-9 on a column ranging over 1e10
// beside one of 5e12, or a gain of 2e-10 per unit on a free column beside
// terms of 3e5, lies below every tolerance the iterations work with and
// below the noise of duals in doubles, but not below that of duals in
// double length.

#include <cmath>
#include <vector>

#include "math/certificate.h"
#include "model/lp_certificate.h"
#include "model/lp_model.h"
#include "solvers/kova/simplex/simplex_solver.h"

namespace zb::kova {

namespace {

// Refinement steps of the duals in double length; the last one's size is
// taken as the error left in them.
constexpr int c_low_part_steps = 3;
constexpr double c_unit_round_off = 0x1p-53;

}  // namespace

bool simplex_solver::cancels_basic_costs(const std::vector<double>& y, const std::vector<double>& y_low,
                                         const std::vector<double>& reduced) const {
    const u64 n = reduced.size();
    for (const u64 j : basis.basis_heading) {
        if (j < n && reduced[j] != 0.0) return false;
        if (j >= n && j - n < y.size() && y[j - n] + y_low[j - n] != 0.0) return false;
    }
    return true;
}

bool simplex_solver::accurate_reduced_costs(std::vector<double>& reduced, std::vector<double>& error) {
    if (!input_model || !working_model) return false;
    const u64 n = input_model->get_cols();
    const u64 m = working_model->get_rows();
    const double factor = dual_factor();
    if (working_model->get_cols() != n || basis.basis_heading.size() != m || !std::isfinite(factor) || factor == 0.0)
        return false;
    const vec_type& current = costs.dual_values();
    if (current.size() != m) return false;
    const std::vector<double> y = refined_row_duals_of(std::vector<double>(current.get_data(), current.get_data() + m));
    const zb::lp::certificate_data data(*input_model);
    const zb::math::lp_view& lp = data.view();
    if (lp.rows != m || lp.cols != n) return false;
    std::vector<double> y_low(m, 0.0);
    std::vector<double> last(m, 0.0);
    std::vector<double> model_reduced = zb::math::reduced_costs_of_multipliers(lp, y.data(), y_low.data());
    for (int step = 0; step < c_low_part_steps && model_reduced.size() == n; ++step) {
        std::vector<double> low = dual_low_part(y, y_low, model_reduced);
        if (low.size() != m) {
            // No correction is left where the duals cancel every basic cost
            // exactly; else the factors could not solve for it.
            if (!cancels_basic_costs(y, y_low, model_reduced)) return false;
            last.assign(m, 0.0);
            break;
        }
        for (u64 i = 0; i < m; ++i) y_low[i] += low[i];
        last = std::move(low);
        model_reduced = zb::math::reduced_costs_of_multipliers(lp, y.data(), y_low.data());
    }
    if (model_reduced.size() != n) return false;
    // Working units: d_w = (c - A'y) / (factor * column scale) of a
    // structural column, -y_i * row scale / factor of row i's logical.
    const auto& columns = input_model->get_constraint_matrix().get_columns();
    reduced.assign(n + m, 0.0);
    error.assign(n + m, 0.0);
    for (u64 j = 0; j < n; ++j) {
        const double scale = applied_col_scale(j);
        // What the error left in the duals moves this reduced cost by, with
        // a few units of its own last place.
        double moved = 4.0 * c_unit_round_off * std::fabs(model_reduced[j]);
        for (const auto& cell : columns[j].cells)
            if (cell.row < m) moved += std::fabs(cell.value) * std::fabs(last[cell.row]);
        reduced[j] = model_reduced[j] / (factor * scale);
        error[j] = moved / std::fabs(factor * scale);
    }
    for (u64 i = 0; i < m; ++i) {
        const double scale = applied_row_scale(i);
        reduced[n + i] = -(y[i] + y_low[i]) * scale / factor;
        error[n + i] =
            (std::fabs(last[i]) + 4.0 * c_unit_round_off * std::fabs(y[i] + y_low[i])) * std::fabs(scale / factor);
    }
    return true;
}

}  // namespace zb::kova
