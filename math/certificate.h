#pragma once
// The certificates of an LP's claims, checked on the model's own data (not
// on a solver's scaled or presolved copy), beside the row rule that judges
// its points. No check reads a solver's tolerance: each sum is kept in
// compensated arithmetic with the rigorous bound of its own round-off, and
// a sign is read wherever the sum lies beyond that bound.
//
// - OPTIMUM (check_dual_bound) proves: no point of the model has an
//   objective below the point's own by more than the tolerance times
//   max(1, |objective|). By row multipliers y, the Lagrangian bound
//       b'y + sum_j min over [l_j, u_j] of (c_j - A_j'y) x_j
//   (b'y takes each row's side the sign of y_i selects) lies below every
//   point of the model; it is summed with the bound of its own round-off
//   and taken at its safe end. A reduced cost whose sign is proven toward
//   an infinite bound makes it -infinity; one within the round-off bound of
//   its own sum on a column open on that side is charged at the point's
//   value (its sign is not read: the rounding of the multipliers). That one
//   reading takes the exact reduced cost there for zero, which the doubles
//   cannot tell from a nonzero within its round-off; every other term is
//   bounded rigorously.
// - UNBOUNDED (check_ray) proves, with a feasible point (the row rule's
//   business): the objective has no lower end along d. d lies in the
//   recession cone (d_j >= 0 on a finite lower bound, <= 0 on a finite
//   upper one: an entry of the wrong sign within round-off of the ray's own
//   scale is read as 0, never more; no row's activity along d goes beyond
//   its round-off toward a finite side) and the slope c'd is negative
//   beyond the round-off of its sum.
// - OPTIMUM of a convex QP (check_qp_dual_bound, below) proves the same of
//   its Wolfe bound: check_dual_bound on the LP of the objective
//   linearised at a point.
// - INFEASIBLE (check_farkas_ray) proves: no point keeps the rows and
//   bounds. The row multipliers y (or -y) separate y'A x over the columns'
//   bounds from the range of y' over the rows' sides by more than the
//   round-off of the two sums; a coefficient of y'A whose sign is within
//   its round-off on a column open on that side proves nothing.
//
// Where the doubles prove no claim, the multipliers are refined in double
// length (least squares over the columns whose reduced costs must cancel,
// math/certificate_refine.h) and read again. Where a solve left reduced
// costs (or Farkas coefficients) of the wrong sign beyond round-off on
// columns open on that side (1e-14 to 1e-8 of their terms, within a
// solver's dual tolerance), the margin repair solves, in double length, for
// multipliers that give those a margin of the right sign above the
// round-off bound of their sums, the columns with two finite bounds taking
// up the change; the result is checked from the start, every rule
// rigorous. Then each check is decided in rational arithmetic on the
// numbers given (math/certificate_exact.h): a proof of those numbers on the
// model as read, with an exact repair of multipliers or rays that miss by
// round-off (a reduced cost of 1e-20 on a free column, a row the ray moves
// by 1e-17). It runs only on models of at most c_exact_check_cells cells
// and c_exact_check_lines rows plus columns, so that on netlib its cost
// stays in the noise.
//
// Past that size, and only where neither the refined nor the repaired
// multipliers prove the claim, one reading is no proof: the dual bound
// takes a reduced cost, and the Farkas ray a coefficient, within
// c_large_model_share (1e-9) of its terms for zero on a column open on the
// side its sign asks for. Such a claim holds up to that share, not
// exactly. No solver's tolerance enters any check; the ray check reads no
// share at any size.
//
// Minimising and maximising are one: a maximisation is read as the
// minimisation of -c'x - offset with multipliers -y (the multipliers a
// solver reports for a maximisation keep c - A'y as its reduced costs).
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

// A share of a sum of |terms| that the checks below once read as zero.
// They read none now (each compares a sum with the rigorous bound of its
// own round-off); the constant stays for callers that choose directions by
// it before handing them to check_ray.
constexpr double c_certificate_round_off = 1e-9;

// The most cells of the matrix, and the most rows plus columns, of a model
// whose certificate is decided in rational arithmetic where the doubles
// prove nothing. Past them (every netlib LP but the smallest dozen), the
// multipliers refined or repaired in double length prove what they prove;
// where they do not, the reading of the doubles alone stands: a sign
// within c_large_model_share of its terms is not read (charged at the
// point, a Farkas coefficient at 0), the rounding of a solver's
// multipliers that only the solver can refine away.
constexpr std::size_t c_exact_check_cells = 2000;
constexpr std::size_t c_exact_check_lines = 500;
constexpr double c_large_model_share = 1e-9;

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
// holds; where neither holds, the multipliers refined and repaired in
// double length, and the multipliers as given in rational arithmetic. A
// reduced cost within the round-off bound of its own compensated sum on a
// column with an infinite bound is charged at the point's value.
// `dual_share`, the share of a reduced cost's terms a solver keeps its sign
// to, is read no more (a reduced cost within it may be a direction of
// descent: an optimum claimed on a ray of gain 1e-7); it stays for the
// callers that pass it.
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

// Multipliers in double length, high + low, as the model's sense keeps them.
struct double_length_multipliers {
    std::vector<double> high;
    std::vector<double> low;
};

// The reduced costs c - A'y of the multipliers `y` (`lp.rows` entries), in
// the model's sense, each summed as the dual bound sums it: in compensated
// arithmetic, so that a reduced cost the multipliers cancel exactly is
// exactly zero and any other lies within a few units of its last place (and
// the square of the round-off of its terms) of the exact value; with
// `y_low` (null: none) of the multipliers in double length y + y_low. Empty
// without data.
std::vector<double> reduced_costs_of_multipliers(const lp_view& lp, const double* y, const double* y_low = nullptr);

// UNBOUNDED: whether `d` (`lp.cols` entries) is a direction of the
// recession cone along which the objective falls: each row's activity and
// the slope read beyond the round-off bound of their compensated sums, an
// entry of the wrong sign on a bounded column at most a few units in the
// last place of the ray's largest entry (and then read as 0); where the
// doubles prove nothing, the ray in rational arithmetic.
certificate_check check_ray(const lp_view& lp, const double* d);

// INFEASIBLE: whether the multipliers `y` (`lp.rows` entries), or -y, prove
// that no point keeps the rows and bounds: y'A x stays above every value
// the rows' sides allow it over the columns' bounds. Any multipliers prove
// it where the inequality holds, so the gap must exceed only the bound of
// the check's own round-off; a multiplier whose row is open on the side it
// needs is taken as 0, and a coefficient of y'A must have its sign beyond
// its round-off wherever it acts on an open side. Where the doubles prove
// nothing, y refined and repaired to a margin in double length, then in
// rational arithmetic. `zero_share` is read no more; it stays for the
// callers that pass it.
certificate_check check_farkas_ray(const lp_view& lp, const double* y, double zero_share = c_certificate_round_off);

// INFEASIBLE by an exact argument, no multipliers needed: a column whose
// lower bound lies above its upper one, a row whose left side lies above
// its right one, or a row without a non-zero entry whose sides leave out 0
// (by any amount: the data as read decide, no tolerance). `holds` names it
// by `index` and `value` (the bound or the side), `fault` says which
// (leaves_cone: the column; no_separation: the row); not `holds` when the
// model has none of them.
certificate_check check_exact_infeasibility(const lp_view& lp);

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

// OPTIMUM of a convex QP, min (or max) c'x + q(x) + offset with
//     q(x) = sum over the cells of `quad` of q_ij x_i x_j
// (each pair of columns in one cell at most: a lower or an upper triangle,
// its diagonal q_jj x_j^2), its rows and bounds those of `lp`. The bound
// is the Wolfe dual's, and it is the dual bound above on an LP: for any
// point w, convexity gives
//     c'x + q(x) >= c'x + w'Hx - q(w)        (H the Hessian of q)
// on every point x of the model, and the right side is the objective of
//     min c'x + w't - q(w)  s.t.  the rows and bounds,  Hx - t = 0  (t free)
// whose Lagrangian bound at the multipliers (y, -w) check_dual_bound proves
// with every rule it reads (the reduced cost of a free column by its sign
// beyond the round-off of its own compensated sum, refined multipliers,
// the rational check within its size; not the margin repair, whose passes
// cost seconds on large QPs and which the many points tried would repeat;
// past the size the share c_large_model_share). The point
// w is x, and where that proves too little w refined toward the minimiser
// (a few rounds of Newton steps on the columns the curvature moves, the
// rows' multipliers moving with them) and multipliers fitted to the point
// by least squares; every bound holds, the best is kept. Where none proves
// x, a column Q does not curve whose reduced cost asks for an infinite bound
// by no more than `dual_share` of its terms is charged at x's value (the
// rational check repairs multipliers, never the point that only doubles
// hold): a solver's share read as zero, no proof, which the LP's check no
// longer reads. `y` (`lp.rows` entries, the sign as in check_dual_bound) may
// be null: the multipliers are then fitted to the rows x keeps at a side.
// `proof` (null: none), the proof of an earlier check of the same answer,
// is read first and proves what its numbers prove on this model; where it
// proves nothing the search above runs. The gap f(x) - bound is held to
// `tolerance` times |f(x)|, and below 1 no less than the size of the
// objective's terms at x (at most 1), plus the rigorous round-off of the
// sums of the objective's and the bound's terms.
// What a QP's bound was proven with: the point the objective was
// linearised at, and the multipliers of that LP's rows (the model's rows,
// then one for each column Q curves that is not 0 at that point, in the
// order of the columns) in double length, `low` empty for none, in the
// minimising form the check reads the model in. Handed to
// a later check of the same answer, it is read first: that check proves
// the claim again on its own model from these numbers, without the search
// that found them.
struct qp_bound_proof {
    std::vector<double> at;
    std::vector<double> high;
    std::vector<double> low;
};

struct qp_certificate {
    certificate_check check;
    // Where `check` holds, the proof of its bound.
    qp_bound_proof proof;
    // The point the best bound was taken at, where it differs from x and
    // has the lower objective (its rows and bounds not judged here): a
    // caller may take it as the better answer.
    std::vector<double> refined;
    double refined_objective = 0.0;
    bool refined_better = false;
};

qp_certificate check_qp_dual_bound(const lp_view& lp, const lp_cells& quad, const double* x, const double* y,
                                   double tolerance, double dual_share = c_certificate_round_off,
                                   const qp_bound_proof* proof = nullptr);

}  // namespace zb::math
