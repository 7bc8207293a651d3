#pragma once
// The certificates of zb::math (math/certificate.h) on an lp_model's own
// data: the rows, bounds and costs it was read with, its cells from the
// matrix or, once the matrix is released, from the storage. Rows of the
// objective type bound nothing.
//
//   const zb::lp::certificate_data data(model);
//   const zb::math::certificate_check c = zb::math::check_farkas_ray(data.view(), y.data());
//   if (!c.holds) log(zb::lp::describe_certificate(c, model, zb::result_status::infeasible));

#include <string>
#include <vector>

#include "core/services/algorithm_types.h"
#include "math/certificate.h"
#include "model/lp_model.h"

namespace zb::lp {

class certificate_data : public zb::math::lp_cells {
public:
    explicit certificate_data(const lp_model& model);
    void visit(const visitor& cell) const override;
    const zb::math::lp_view& view() const { return data; }

private:
    const lp_model& model;
    std::vector<double> cost;
    std::vector<double> lower;
    std::vector<double> upper;
    std::vector<double> row_lower;
    std::vector<double> row_upper;
    zb::math::lp_view data;
};

// The cells q_rc of an lp_model's quadratic objective (its lower
// triangle: the objective's part q(x) = sum q_rc x_r x_c), for the QP's
// dual bound (zb::math::check_qp_dual_bound).
class quadratic_cells : public zb::math::lp_cells {
public:
    explicit quadratic_cells(const lp_model& from) : model(from) {}
    void visit(const visitor& cell) const override;

private:
    const lp_model& model;
};

// What a failed certificate of the claim `claimed` says, with the model's
// row and column names.
std::string describe_certificate(const zb::math::certificate_check& check, const lp_model& model,
                                 zb::result_status claimed);

}  // namespace zb::lp
