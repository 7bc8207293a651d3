#pragma once
// Multipliers refined in double length for the certificates of
// math/certificate.h: a solver's row multipliers carry the round-off of its
// solve (a basic column's reduced cost of 1e-13 instead of 0), which the
// dual bound must read as a sign where the column is open on one side. A
// few rounds of least squares on the columns that must cancel,
//     (A_RS A_RS') dw = A_RS r_S,   w_low += dw,
// with r_S summed again in compensated arithmetic each round, take those
// reduced costs to far below the round-off of one double. The refined
// multipliers are only a candidate: the check judges them.
//
// The factor of A_RS A_RS' is bounded by c_refine_fill (entries of its
// factor) and c_refine_pairs (products of the normal matrix); past them,
// nothing is refined.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "math/certificate.h"

namespace zb::math::refine {

inline constexpr std::int64_t c_refine_fill = 4'000'000;
inline constexpr std::int64_t c_refine_pairs = 4'000'000;

// Multipliers of the minimisation in double length, w + w_low.
struct double_length {
    std::vector<double> high;
    std::vector<double> low;
};

// Refines `w` (+ `w_low`, empty for none) of the minimisation (of c'x, or
// of 0 where `zero_cost`) so that the reduced costs of `columns` cancel;
// only rows whose multiplier is not 0 move, and none to a sign that
// selects an infinite side. With `targets` (one per
// column of `columns`), the reduced costs are solved for those values
// instead of 0. Empty `high` where nothing was refined.
double_length cancel_reduced_costs(const lp_view& lp, const std::vector<double>& w, const std::vector<double>& w_low,
                                   const std::vector<std::size_t>& columns, bool zero_cost,
                                   const std::vector<double>& targets = {});

// check_dual_bound, with the margin repair where `margin`: the QP's bound
// tries many points and multipliers, each a check, and leaves the repair
// out (each of its passes factors a Gram matrix: on 10,000 columns beside
// dense rows, seconds). Where the multipliers refined in double length
// prove the bound (and only there), `proved` (null: not asked) receives
// them, so that a later check of the same answer reads them at once
// instead of refining again. Left as it is otherwise.
certificate_check check_dual_bound_with(const lp_view& lp, const double* x, const double* y, const double* y_low,
                                        double tolerance, bool margin, double_length_multipliers* proved = nullptr);

}  // namespace zb::math::refine
