#pragma once
// The certificates of math/certificate.h decided in rational arithmetic:
// every double of the model, the point, the multipliers and the ray
// converts to a rational exactly, so a check of the given numbers done in
// rationals is a proof about the model as read, with no round-off bound at
// all.
//
// Where the multipliers or the ray a solver hands miss by round-off alone
// (a reduced cost of 1e-20 toward an infinite bound, a row the ray moves by
// 1e-17), the check repairs them exactly, the way an exact LP solver
// verifies a floating-point answer: the few multipliers of the rows of
// those columns (or the few ray entries of those rows) are solved for in
// rationals so that the offending sums become exactly zero, and the
// repaired certificate is checked from the start. A repair only chooses
// which certificate to check; the check decides.
//
// Each call works only within c_exact_check_cells cells of the matrix and
// a bounded number of rational operations for its repair (it reads no
// clock: the bounds keep it within a fraction of a second); past them it
// answers `decided = false`.

#include <cstddef>

#include "math/certificate.h"

namespace zb::math::exact {

// A check that fails by `fault`, naming `index` and `value`.
inline certificate_check failed_check(certificate_fault fault, std::size_t index = 0, double value = 0.0) {
    certificate_check c;
    c.fault = fault;
    c.index = index;
    c.value = value;
    return c;
}

struct exact_result {
    // Whether the check ran to its end within its limits.
    bool decided = false;
    // The check as certificate_check reports it (bound, objective and
    // limit rounded to doubles from their exact values).
    certificate_check check;
};

// OPTIMUM: the Lagrangian bound of y (+ y_low where not null) against the
// objective of x, exactly; holds where objective - bound <= tolerance *
// max(1, |objective|).
exact_result dual_bound(const lp_view& lp, const double* x, const double* y, const double* y_low, double tolerance);

// INFEASIBLE: y or -y separates the rows' sides from the reach of the
// columns' bounds, exactly (the Lagrangian bound of the zero objective
// above 0).
exact_result farkas_ray(const lp_view& lp, const double* y);

// UNBOUNDED: d is a direction of the recession cone along which the
// objective falls, exactly (entries of the wrong sign on a bounded column
// must already be 0).
exact_result ray(const lp_view& lp, const double* d);

}  // namespace zb::math::exact
