#pragma once
// The one rule a row of a model is judged by at a point, for every answer
// and every solver's own check of one.
//
// The columns whose values are settled (a MIP answer's integer columns at
// their printed integers, and the columns fixed by their bounds) move their
// terms to the side; what is left, the activity of the other columns, must
// hold the remaining side within
//
//     tolerance * max(1, |remaining side|, largest remaining |a_ij x_j|)
//
// plus a round-off allowance of a few units in the last place of the sum of
// all |a_ij x_j|. The allowance never grows with a big term: a row
// `s0 - s2 + 1e8 y <= 99999985` at y = 1 is `s0 - s2 <= -15`, held to
// 15 * tolerance, and a row of integer columns alone is held to its side
// within the tolerance itself. The sums are kept in long double, so that
// terms of 1e11 that cancel leave their exact difference.
//
//   zb::math::row_sum sum;
//   for (each cell a_ij of row i) sum.add(a_ij, x_j, settled_j);
//   const zb::math::row_judgement j = zb::math::judge_row(sum, lower_i, upper_i, tolerance);
//   if (j.broken) ...

#include <cmath>
#include <cstdint>
#include <limits>
#include <span>

namespace zb::math {

// The round-off a row's difference may carry beyond the tolerance, as a
// share of the sum of the row's |a_ij x_j|: four units in the last place.
constexpr double c_row_round_off = 4.0 * std::numeric_limits<double>::epsilon();

// How a column's value counts in the rule: the value its term is taken at,
// and whether the term moves to the side. `integral` says that the answer
// holds the column to integers (a MIP answer's integer, binary and
// semi-integer columns): such a column counts at its nearest integer, and it
// and a column fixed by its bounds (lower == upper) are settled. Every
// judge of a point settles its columns here.
//
//   settle(2.9999999, true, 0, 5)  -> {3, settled}
//   settle(2.5, false, 2.5, 2.5)   -> {2.5, settled}
//   settle(2.9999999, false, 0, 5) -> {2.9999999, not settled}
struct settled_value {
    double value = 0;
    bool settled = false;
};

inline settled_value settle(double x, bool integral, double lower, double upper) {
    if (integral) return {std::round(x), true};
    return {x, lower == upper};
}

// One row's terms at a point.
class row_sum {
public:
    // Adds the term a * x of a column settled as above.
    void add(double a, const settled_value& x) { add(a, x.value, x.settled); }

    // Adds the term a * x; `settled` moves it to the side.
    void add(double a, double x, bool settled) {
        const long double term = static_cast<long double>(a) * static_cast<long double>(x);
        const long double size = term < 0 ? -term : term;
        magnitude += size;
        if (settled) {
            moved += term;
            return;
        }
        rest += term;
        if (static_cast<double>(size) > largest_rest || std::isnan(static_cast<double>(size)))
            largest_rest = static_cast<double>(size);
    }

    // The row's whole activity.
    double activity() const { return static_cast<double>(moved + rest); }

    long double moved = 0;      // the settled columns' terms
    long double rest = 0;       // the other columns' terms
    long double magnitude = 0;  // the sum of every |a_ij x_j|
    double largest_rest = 0;    // the largest |a_ij x_j| of the other columns
};

struct row_judgement {
    // The row's activity minus the side it misses: > 0 above its right side,
    // < 0 below its left side, 0 when within both (or NaN when the activity
    // is no number).
    double excess = 0;
    // The size the tolerance is taken of: max(1, |remaining side|, largest
    // remaining term), for the side missed (the right one when none is).
    double scale = 1;
    // The round-off allowed beyond tolerance * scale.
    double round_off = 0;
    // The largest |excess| the rule allows: tolerance * scale + round_off.
    double limit = 0;
    bool broken = false;

    // The excess beyond its round-off, in units of the scale: what a solver
    // that compares residuals with its tolerance compares (0 when within).
    double relative_excess() const {
        if (std::isnan(excess)) return std::numeric_limits<double>::infinity();
        const double beyond = std::fabs(excess) - round_off;
        return beyond > 0 ? beyond / scale : 0.0;
    }
};

// Judges the row `lower <= sum <= upper` by the rule above (an infinite side
// bounds nothing). `unit` is the least scale, 1 in the rule; a solver may
// hold its own search to less (a row of coefficients below 1, in the scale
// of its largest coefficient), never to more.
row_judgement judge_row(const row_sum& sum, double lower, double upper, double tolerance, double unit = 1.0);

// A continuous model's matrix by compressed columns and its sides, for the
// judge of a whole point below.
struct column_model {
    std::span<const int> start;
    std::span<const int> index;
    std::span<const double> value;
    std::span<const double> col_lower;
    std::span<const double> col_upper;
    std::span<const double> row_lower;
    std::span<const double> row_upper;
};

// How an answer holds a column: anywhere within its bounds, to integers
// within them, or (semi-) either at 0 or as the former.
enum class column_kind : std::uint8_t { continuous, integer, semi_continuous, semi_integer };

// Whether `x` keeps every column's kind and bound and every row by the rule
// above. An integer or semi-integer column lies within `tolerance` of its
// nearest integer and counts at it (settle); a semi- column within
// `tolerance` of 0 keeps its bounds; every bound is kept within `tolerance`
// plus the few units in the last place a difference of a bound carries.
// `kinds` is empty for a continuous model, else one per column. False where
// x or kinds has no entry per column or a value is no number.
bool point_holds(const column_model& model, std::span<const double> x, double tolerance,
                 std::span<const column_kind> kinds = {});

}  // namespace zb::math
