/*
 * Tests infeasibility claims against the model's own data through the shared certificate checks,
 * and converts multipliers of scaled rows.
 */
#include "solvers/kova/simplex/infeasibility_proof.h"

#include "math/certificate.h"
#include "model/lp_certificate.h"

namespace zb::kova {

bool farkas_ray_confirms_infeasibility(const zb::lp::lp_model& model, const std::vector<double>& y) {
    // The check gets a bare pointer, so the length must match first.
    if (model.get_rows() == 0 || y.size() != model.get_rows()) return false;
    const zb::lp::certificate_data data(model);
    return zb::math::check_farkas_ray(data.view(), y.data()).holds;
}

bool exactly_infeasible(const zb::lp::lp_model& model, double /*tolerance*/) {
    const zb::lp::certificate_data data(model);
    return zb::math::check_exact_infeasibility(data.view()).holds;
}

std::vector<double> unscaled_row_multipliers(const std::vector<double>& y,
                                             const zb::lp::lp_model::vec_type& row_scale) {
    std::vector<double> own(y);
    // A length mismatch, including no scaling, returns the multipliers unchanged; otherwise 6 with
    // factor 2 becomes 3.
    if (row_scale.size() != y.size()) return own;
    for (std::size_t i = 0; i < own.size(); ++i) own[i] = own[i] / row_scale.get(i);
    return own;
}

}  // namespace zb::kova
