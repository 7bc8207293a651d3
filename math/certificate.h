#pragma once
// The certificates of an LP's claims, checked on the model's own data (not
// on a solver's scaled or presolved copy), beside the row rule that judges
// its points:
//
// - OPTIMUM: row multipliers y give the Lagrangian bound
//       b'y + sum_j min over [l_j, u_j] of (c_j - A_j'y) x_j
//   (b'y takes each row's side the sign of y_i selects), which no point of
//   the model goes below. The bound is summed with the bound of its own
//   round-off and taken at its safe end; the claim holds when the point's
//   objective lies within the tolerance of it, in the scale of the
//   objective itself (max(1, |objective|)). A reduced cost of the wrong
//   sign on a column whose bound on that side is infinite makes the bound
//   -infinity: no OPTIMUM.
// - UNBOUNDED: a direction d of the recession cone (d_j >= 0 on a finite
//   lower bound, <= 0 on a finite upper one; A d = 0 on an equality row,
//   and on an inequality row on the side that opens) along which the
//   objective falls; with a feasible point (the row rule's business) the
//   objective has no lower end.
// - INFEASIBLE: a Farkas ray, row multipliers y such that no x within its
//   bounds brings y'A x into the range of y' over the rows' sides.
//
// Minimising and maximising are one: a maximisation is read as the
// minimisation of -c'x - offset with multipliers -y (the multipliers a
// solver reports for a maximisation keep c - A'y as its reduced costs).
//
// A solver's multipliers and directions carry the round-off of its own
// arithmetic: a share c_certificate_round_off of the sum of the |terms| of
// a reduced cost, a row's activity along a ray or a slope is taken as zero.
// That share is the one round-off bound of every check of a direction.
//
//   zb::math::lp_view lp = ...;   // the model's arrays and a walker of its cells
//   zb::math::certificate_check c = zb::math::check_dual_bound(lp, x, y, 1e-6);
//   if (!c.holds) ...   // c.fault, c.index and c.value say why

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

namespace zb::math {

// The share of a sum of |terms| within which a reduced cost, a row's
// activity along a ray, a ray's entry off its cone or a slope counts as
// zero: the round-off a solver's multipliers and directions carry.
constexpr double c_certificate_round_off = 1e-9;

// The share of the largest row's terms |y_i a_ij| below which a row's
// multiplier is the round-off of the solve that made the multipliers (a
// multiplier of 1e-14 beside ones of order 1) and bounds nothing. Not
// larger: a big-M row's multiplier of 1e13 stands beside legitimate ones of
// 2e3 (a share of 1.5e-10).
constexpr double c_multiplier_round_off = 1e-12;

// The cells of a constraint matrix, visited once each in any order.
class lp_cells {
public:
    using visitor = std::function<void(std::size_t row, std::size_t column, double value)>;
    virtual ~lp_cells() = default;
    virtual void visit(const visitor& cell) const = 0;
};

// A linear program
//     min (or max) c'x + offset  s.t.  row_lower <= A x <= row_upper,  lower <= x <= upper
// as read: arrays of `cols` and `rows` entries, the matrix through `cells`.
struct lp_view {
    std::size_t rows = 0;
    std::size_t cols = 0;
    const double* cost = nullptr;
    const double* lower = nullptr;
    const double* upper = nullptr;
    const double* row_lower = nullptr;
    const double* row_upper = nullptr;
    double offset = 0.0;
    bool maximize = false;
    const lp_cells* cells = nullptr;
};

// Why a certificate fails.
enum class certificate_fault : std::uint8_t {
    none = 0,
    // The vector has no entry for every row or column, or the model no data.
    size,
    // An entry of the vector (or the point) is no finite number.
    not_finite,
    // OPTIMUM: the reduced cost (`value`) of column `index` has the sign that
    // asks for its infinite bound; the bound is -infinity.
    open_column_bound,
    // OPTIMUM: the point's objective lies above the bound by more than the
    // tolerance.
    gap,
    // UNBOUNDED: entry `index` of the ray (`value`) leaves the recession
    // cone of the column's bounds.
    leaves_cone,
    // UNBOUNDED: row `index` moves along the ray (by `value`) towards a
    // finite side.
    row_moves,
    // UNBOUNDED: the objective does not fall along the ray (slope `value`).
    no_descent,
    // INFEASIBLE: the multipliers do not separate the rows' sides from the
    // reach of the columns' bounds.
    no_separation,
};

struct certificate_check {
    bool holds = false;
    certificate_fault fault = certificate_fault::none;
    // The row or column a fault names, and its value.
    std::size_t index = 0;
    double value = 0.0;
    // OPTIMUM: the safe dual bound and the point's objective, in the
    // model's sense (a lower bound when minimising, an upper one when
    // maximising), and the distance allowed between them.
    // UNBOUNDED: `bound` is the slope c'd (minimising form: negative falls).
    double bound = -std::numeric_limits<double>::infinity();
    double objective = 0.0;
    double limit = 0.0;
};

// OPTIMUM: the Lagrangian bound of the multipliers `y` (`lp.rows` entries)
// against the objective of the point `x` (`lp.cols` entries). A multiplier
// whose sign selects an infinite side bounds nothing and is taken as 0 (any
// multipliers give a valid bound), and so is one whose row's terms are
// round-off beside those of the others; where that bound fails, the bound of
// the multipliers as given (a cost of 1e-11 beside one of 1e11 has a
// multiplier of that share that is no round-off) holds in its place when it
// holds. A reduced cost within round-off of zero
// on a column with an infinite bound is charged at the point's value; a
// solver that keeps its reduced costs to a dual feasibility tolerance names
// it as `dual_share`, the share of a reduced cost's terms (|c_j| + sum
// |a_ij y_i|) within which its sign is not read (never below the round-off
// share).
certificate_check check_dual_bound(const lp_view& lp, const double* x, const double* y, double tolerance,
                                   double dual_share = c_certificate_round_off);

// The same bound of multipliers in double length, y + y_low (`y_low` of
// `lp.rows` entries, or null for none): the few digits of the exact duals
// that doubles cannot hold, so that c - A'y cancels on a basic column to
// far below the round-off of one double (charged over a range of 2e9, that
// round-off alone can exceed the tolerance). Each product of a low part is
// one more term of the compensated sums, covered by their error bound.
certificate_check check_dual_bound(const lp_view& lp, const double* x, const double* y, const double* y_low,
                                   double tolerance, double dual_share = c_certificate_round_off);

// The reduced costs c - A'y of the multipliers `y` (`lp.rows` entries), in
// the model's sense, each summed as the dual bound sums it: in compensated
// arithmetic, so that a reduced cost the multipliers cancel exactly is
// exactly zero and any other lies within a few units of its last place (and
// the square of the round-off of its terms) of the exact value; with
// `y_low` (null: none) of the multipliers in double length y + y_low. Empty
// without data.
std::vector<double> reduced_costs_of_multipliers(const lp_view& lp, const double* y, const double* y_low = nullptr);

// UNBOUNDED: whether `d` (`lp.cols` entries) is a direction of the
// recession cone along which the objective falls, each row and entry
// within the round-off share of its terms.
certificate_check check_ray(const lp_view& lp, const double* d);

// INFEASIBLE: whether the multipliers `y` (`lp.rows` entries), or -y, prove
// that no point keeps the rows and bounds: y'A x stays above every value
// the rows' sides allow it over the columns' bounds. Any multipliers prove
// it where the inequality holds, so the gap must exceed only the bound of
// the check's own round-off (a few units in the last place of each term,
// times their number); a multiplier whose row is open on the side it needs
// is taken as 0, and a coefficient of y'A within `zero_share` of its terms
// (never below the round-off share; a solver names the share its own
// multipliers keep, as for the dual bound) as zero.
certificate_check check_farkas_ray(const lp_view& lp, const double* y, double zero_share = c_certificate_round_off);

// INFEASIBLE by an exact argument, no multipliers needed: a column whose
// lower bound lies above its upper one, or a row without a non-zero entry
// whose sides leave out 0 by more than `tolerance` (times the side's size,
// at least 1). `holds` names it by `index` and `value` (the bound or the
// side), `fault` says which (leaves_cone: the column; no_separation: the
// row); not `holds` when the model has neither.
certificate_check check_exact_infeasibility(const lp_view& lp, double tolerance);

// UNBOUNDED without a solver's ray: the first column with no non-zero entry
// whose cost improves the objective toward an infinite bound (-1: none).
// Where the model has a feasible point it is unbounded along that column,
// however small the cost: no tolerance of a solver's reduced costs decides
// it.
std::int64_t improving_column_in_no_row(const lp_view& lp);

// The sign of the unit ray along a column of cost `cost` (of an objective
// maximised when `maximize`) that improves the objective: +1 where the
// objective improves as the column grows, -1 where it improves as it falls.
inline double improving_direction(double cost, bool maximize) { return (maximize ? -cost : cost) < 0.0 ? 1.0 : -1.0; }

// The units in the last place of each term the round-off bounds allow.
inline constexpr double c_farkas_ulps = 4.0;

}  // namespace zb::math
