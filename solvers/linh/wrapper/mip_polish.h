#pragma once
// linhg::polish_mip_point: a MIP answer's point made good on the model as
// read. The search solves rows it widened by their round-off and costs it
// scaled by one power of two; its point may then miss the best continuous
// values by that widening, and costs too small beside the largest to keep
// their sign through the scaled reduced costs never steer it. The polish
// solves again on the rows and costs as read:
// - where some costs are that small, the columns of the other (dominating)
//   costs are held at their values and the rest, integer columns included,
//   solved with their own costs only, which the solver then scales by
//   themselves;
// - then the integer columns are held at their nearest integers and the
//   continuous ones solved as an LP.
// A solve's point replaces the answer's only where it holds by the one
// verdict on an answer and its objective is better.
//
//   const linhg::mip_polish p = linhg::polish_mip_point(model, x, claim, limits);
//   if (p.improved) ... p.point, p.objective

#include <limits>
#include <vector>

#include "model/answer_verdict.h"
#include "model/lp_model.h"

namespace linhg {

struct mip_polish_limits {
    // For the polish as a whole.
    double seconds = std::numeric_limits<double>::infinity();
    // The gaps that solve stops at, those the run asked.
    double mip_rel_gap = 0.0;
    double mip_abs_gap = 0.0;
    // The solver's dual feasibility tolerance: it decides which costs the
    // scaled search cannot see.
    double dual_tolerance = 1e-7;
};

enum class polish_step : unsigned char { none, small_costs, continuous };

struct mip_polish {
    bool improved = false;
    // The last step that improved the point (none when neither did).
    polish_step step = polish_step::none;
    std::vector<double> point;
    // The point's objective in the model's sense and units, summed in
    // long double.
    double objective = 0.0;
};

// The polish of `x`, a point of the MIP `model` (linear objective, no
// semi-continuous columns: otherwise nothing is tried) whose answer is read
// by `claim`.
mip_polish polish_mip_point(const zb::lp::lp_model& model, const std::vector<double>& x,
                            const zb::lp::answer_claim& claim, const mip_polish_limits& limits);

// The objective of `x` in `model`'s sense and units, summed in long double.
double objective_at(const zb::lp::lp_model& model, const std::vector<double>& x);

}  // namespace linhg
