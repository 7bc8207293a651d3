#pragma once
// The dual bound of a convex QP at a point and its row multipliers, and the
// primal-dual gap it leaves: what an OPTIMUM of a QP is checked by, on the
// model as read.
//
//     minimise  f(x) = c'x + 1/2 x'Qx   s.t.  rl <= Ax <= ru,  l <= x <= u
//
// For Q semidefinite, any point w and any multipliers y (y_i > 0 only on a
// row with a finite lower side, y_i < 0 only with a finite upper side),
// convexity gives f(x') >= f(w) + g'(x' - w), g = c + Qw, for every x', and
// the Lagrangian of the linear objective g'x' bounds it over the feasible
// set:
//
//     f* >= -1/2 w'Qw + sum_i (y_i > 0 ? y_i rl_i : y_i ru_i)
//                     + sum_j min over [l_j, u_j] of d_j x'_j,   d = g - A'y
//
// (the Wolfe dual's objective where d is the bounds' multipliers). A d_j of
// a sign that points to an infinite bound makes the bound -inf. The bound
// is valid for every w; at w = x it is -inf wherever a free column's d_j is
// not zero, and it is loose where Q is ill-conditioned and x is far from the
// minimiser along flat directions. The check therefore refines w first:
// over the columns whose d_j the bound cannot absorb at no cost (a column
// not at the bound its sign picks), a few rounds of w_S += dw_S with
// Q_SS dw_S = -d_S (a sparse factor, the residual summed again in long
// double each round) bring d_S to its round-off. The refined w is a point
// too: where it keeps the rows and bounds and has the lower objective it is
// the better answer (qp_gap_result::refined).
//
// Every sum is kept in long double with the sum of its terms' magnitudes;
// the bound is lowered by a few units in the last place of those (its
// round-off), and a d_j within a few dozen units in the last place of its
// own terms counts as 0.
//
//   zb::math::qp_view view{...};
//   const zb::math::qp_gap_result gap = zb::math::qp_dual_gap(view, x, y);
//   if (!gap.within(1e-6)) ...

#include <cstdint>
#include <span>
#include <vector>

namespace zb::math {

// A convex QP to minimise, by compressed columns. Q is the whole symmetric
// matrix (both triangles); an empty q_start means Q = 0.
struct qp_view {
    int num_col = 0;
    int num_row = 0;
    double offset = 0.0;
    std::span<const double> cost;
    std::span<const int> q_start;
    std::span<const int> q_index;
    std::span<const double> q_value;
    std::span<const int> a_start;
    std::span<const int> a_index;
    std::span<const double> a_value;
    std::span<const double> col_lower;
    std::span<const double> col_upper;
    std::span<const double> row_lower;
    std::span<const double> row_upper;
};

// The most entries below the diagonal the factor of Q_SS may hold, and the
// most multiply-adds it may take (about a second); past either, w is not
// refined (the bound is taken at w = x): the check reads no clock.
inline constexpr int64_t c_qp_gap_fill_limit = 5'000'000;
inline constexpr double c_qp_gap_work_limit = 1e9;

struct qp_gap_result {
    double objective = 0.0;  // f(x) + offset
    double bound = 0.0;      // the dual bound (+ offset), -inf where it cannot be had
    double round_off = 0.0;  // the round-off of objective and bound together
    // Where the bound is -inf: the column whose d_j pointed to an infinite
    // bound (or -1: a multiplier of a row that is no number, say).
    int unbounded_column = -1;
    // That column's |d_j| as a share of the magnitudes of its terms (the
    // largest such share of the columns that made the bound -inf).
    double unbounded_share = 0.0;
    // The point the bound was taken at; `refined_better` where it differs
    // from x, has the lower objective (by more than its round-off) and its
    // rows and bounds were not judged here.
    std::vector<double> refined;
    double refined_objective = 0.0;
    bool refined_better = false;

    // The gap beyond its round-off, at least 0.
    double gap() const;
    // The size the tolerance is taken of: max(1, |objective|).
    double scale() const;
    // Whether the gap is within tolerance * scale().
    bool within(double tolerance) const;
};

// The bound and gap at x with row multipliers y (sized num_row; the sign
// as above: y_i > 0 holds the lower side). A multiplier of the wrong sign
// for an infinite side counts as 0 (the bound holds for any y). Where the
// gap is above 1e-9 of the objective's scale, the bound is also taken at
// multipliers of the same rows fitted to x by least squares, and the better
// kept. `dual_tolerance`: a column Q does not curve (a linear column, which
// no refinement of w moves) whose d_j points to an infinite bound by no more
// than this share of max(1, the magnitudes of its terms) counts as d_j = 0,
// as a solver's own optimality test takes it; 0 holds the bound to the rule
// above.
qp_gap_result qp_dual_gap(const qp_view& model, std::span<const double> x, std::span<const double> y,
                          double dual_tolerance = 0.0, int refinement_rounds = 6);

}  // namespace zb::math
