// The certificates of an LP's claims: a dual bound, a ray of the recession
// cone and a Farkas ray, each on the model's own data.

#include "math/certificate.h"

#include "math/certificate_exact.h"
#include "math/certificate_refine.h"
#include "math/compensated_sum.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace zb::math {

namespace {

// The unit round-off of the long double sums (the double one where long
// double is no wider).
constexpr double c_long_unit_round_off = static_cast<double>(std::numeric_limits<long double>::epsilon()) / 2;

bool has_data(const lp_view& lp) {
    return lp.cells != nullptr && lp.cost != nullptr && lp.lower != nullptr && lp.upper != nullptr &&
           (lp.rows == 0 || (lp.row_lower != nullptr && lp.row_upper != nullptr));
}

// The bound of the round-off of a sum of `count` terms of total size `size`
// kept in long double and rounded once to `value`: a few units in the last
// place of each term, and of the result.
double long_sum_round_off(std::size_t count, double size, double value) {
    return c_farkas_ulps * static_cast<double>(count + 1) * c_long_unit_round_off * size +
           c_unit_round_off * std::fabs(value);
}

// The reduced costs c_j - sum_i a_ij w_i of the dual bound (of the zero
// objective where `zero_cost`), each a compensated sum: a reduced cost the
// duals cancel exactly comes out exactly zero, where its round-off, charged
// over a column's range of 1e9 or more, would otherwise swamp the bound.
// `error` bounds the distance of `value` from the exact sum.
struct reduced_costs {
    std::vector<double> value;
    std::vector<double> error;
    // The bound within which a value's sign is not read (sign_bound).
    std::vector<double> sign_bound;
    // |c_j| + sum_i |a_ij w_i|.
    std::vector<double> size;
};

// `w_low` (empty, or an entry per row) is the low part of multipliers in
// double length, w + w_low: each product a_ij w_low_i is one more term of
// the compensated dot product, split exactly and summed as the others, so
// that the error bound (N counting it) covers it.
reduced_costs reduced_costs_of(const lp_view& lp, const std::vector<double>& w, double sense,
                               const std::vector<double>& w_low = {}, bool zero_cost = false) {
    std::vector<compensated_sum> sums(lp.cols);
    for (std::size_t j = 0; j < lp.cols; ++j)
        if (!zero_cost) sums[j].add(sense * lp.cost[j]);
    const bool has_low = w_low.size() == lp.rows;
    lp.cells->visit([&](std::size_t i, std::size_t j, double a) {
        if (i >= lp.rows || j >= lp.cols) return;
        if (w[i] != 0.0) sums[j].add_product(-a, w[i]);
        if (has_low && w_low[i] != 0.0) sums[j].add_product(-a, w_low[i]);
    });
    reduced_costs r{std::vector<double>(lp.cols, 0.0), std::vector<double>(lp.cols, 0.0),
                    std::vector<double>(lp.cols, 0.0), std::vector<double>(lp.cols, 0.0)};
    for (std::size_t j = 0; j < lp.cols; ++j) {
        r.value[j] = sums[j].value();
        r.error[j] = sums[j].error();
        r.sign_bound[j] = sums[j].sign_bound();
        r.size[j] = sums[j].size;
    }
    return r;
}

// How a column's share min over [l, u] of r x of the bound reads, for a
// reduced cost r that lies within `error` of the exact one.
enum class share_reading : std::uint8_t {
    bounded,
    // The exact reduced cost points to an infinite bound: -infinity.
    open,
    // Its sign is within round-off, on a column open on one side at least.
    undecided,
};

struct column_share {
    long double term = 0.0L;
    double error = 0.0;
};

// `error` bounds r's distance from the exact value, `sign` the distance
// within which its sign is not read (at least `error`).
share_reading share_of_column(double r, double error, double sign, double l, double u, column_share& share) {
    double at = 0.0;
    if (r - sign > 0.0) {
        if (!std::isfinite(l)) return share_reading::open;
        at = l;
    } else if (r + sign < 0.0) {
        if (!std::isfinite(u)) return share_reading::open;
        at = u;
    } else if (r == 0.0 && error == 0.0) {
        return share_reading::bounded;
    } else if (std::isfinite(l) && std::isfinite(u)) {
        // Either sign: the end where r x less its round-off is lower.
        at = r * l - error * std::fabs(l) <= r * u - error * std::fabs(u) ? l : u;
    } else {
        return share_reading::undecided;
    }
    share.term = static_cast<long double>(r) * static_cast<long double>(at);
    share.error = error * std::fabs(at) + c_unit_round_off * std::fabs(static_cast<double>(share.term));
    return share_reading::bounded;
}

// Sets to 0 each multiplier that is round-off beside the others: its row's
// largest term |w_i a_ij| below c_multiplier_round_off of the largest row's
// (any multipliers give a valid bound or proof).
void drop_round_off_multipliers(const lp_view& lp, std::vector<double>& w) {
    std::vector<double> row_size(lp.rows, 0.0);
    lp.cells->visit([&](std::size_t i, std::size_t j, double a) {
        if (i < lp.rows && j < lp.cols) row_size[i] = std::max(row_size[i], std::fabs(a * w[i]));
    });
    const double largest_row = row_size.empty() ? 0.0 : *std::max_element(row_size.begin(), row_size.end());
    for (std::size_t i = 0; i < lp.rows; ++i)
        if (row_size[i] <= c_multiplier_round_off * largest_row) w[i] = 0.0;
}

// The Lagrangian bound of multipliers w (+ w_low) of the minimisation, at
// its safe end: b'w + sum_j min over [l_j, u_j] of r_j x_j less the bound
// of its round-off. A reduced cost whose sign lies within its round-off on
// a column open on that side is charged at the point's value `x` (null: the
// bound fails, `undecided`).
struct lagrangian {
    certificate_fault fault = certificate_fault::none;
    std::size_t column = 0;
    double value = 0.0;
    bool undecided = false;
    double safe = 0.0;
};

// The bounds every point of the model keeps on its columns: the columns'
// own, tightened by what each row alone implies,
//     a_ij x_j <= row_upper_i - min over the bounds of the row's other terms
// (and the same from the lower side), each rounded outward by the bound of
// its round-off. A Lagrangian bound over this box is a bound over the
// model's points as well, and finite on a column whose reduced cost asks
// for an infinite bound of its own that a row caps.
struct implied_box {
    std::vector<double> lower;
    std::vector<double> upper;
};

// A row's least and largest activity over the columns' bounds: the finite
// part, the size of its terms and the count of infinite terms.
struct row_reach {
    long double low = 0.0L;
    long double high = 0.0L;
    double size = 0.0;
    std::size_t low_open = 0;
    std::size_t high_open = 0;
    std::size_t count = 0;
};

void add_reach(row_reach& reach, double a, double l, double u) {
    const double at_low = a > 0.0 ? l : u;
    const double at_high = a > 0.0 ? u : l;
    if (std::isfinite(at_low)) {
        reach.low += static_cast<long double>(a) * at_low;
        reach.size += std::fabs(a * at_low);
    } else {
        ++reach.low_open;
    }
    if (std::isfinite(at_high)) {
        reach.high += static_cast<long double>(a) * at_high;
        reach.size += std::fabs(a * at_high);
    } else {
        ++reach.high_open;
    }
    ++reach.count;
}

implied_box implied_bounds(const lp_view& lp) {
    std::vector<row_reach> reach(lp.rows);
    lp.cells->visit([&](std::size_t i, std::size_t j, double a) {
        if (i < lp.rows && j < lp.cols && a != 0.0) add_reach(reach[i], a, lp.lower[j], lp.upper[j]);
    });
    implied_box box{std::vector<double>(lp.lower, lp.lower + lp.cols),
                    std::vector<double>(lp.upper, lp.upper + lp.cols)};
    lp.cells->visit([&](std::size_t i, std::size_t j, double a) {
        if (i >= lp.rows || j >= lp.cols || a == 0.0) return;
        const row_reach& r = reach[i];
        const double l = lp.lower[j];
        const double u = lp.upper[j];
        const double own_low = a > 0.0 ? l : u;
        const double own_high = a > 0.0 ? u : l;
        const double margin = c_farkas_ulps * static_cast<double>(r.count + 2) * c_long_unit_round_off * r.size;
        // a x_j <= row_upper - (the others' least activity).
        const std::size_t low_open = r.low_open - (std::isfinite(own_low) ? 0 : 1);
        if (std::isfinite(lp.row_upper[i]) && low_open == 0) {
            const long double others = r.low - (std::isfinite(own_low) ? static_cast<long double>(a) * own_low : 0.0L);
            const double cap = static_cast<double>(static_cast<long double>(lp.row_upper[i]) - others) + margin;
            const double bound = cap / a;
            const double outward = std::fabs(bound) * 4.0 * c_unit_round_off + std::fabs(margin / a);
            if (a > 0.0) box.upper[j] = std::min(box.upper[j], bound + outward);
            if (a < 0.0) box.lower[j] = std::max(box.lower[j], bound - outward);
        }
        // a x_j >= row_lower - (the others' largest activity).
        const std::size_t high_open = r.high_open - (std::isfinite(own_high) ? 0 : 1);
        if (std::isfinite(lp.row_lower[i]) && high_open == 0) {
            const long double others =
                r.high - (std::isfinite(own_high) ? static_cast<long double>(a) * own_high : 0.0L);
            const double floor = static_cast<double>(static_cast<long double>(lp.row_lower[i]) - others) - margin;
            const double bound = floor / a;
            const double outward = std::fabs(bound) * 4.0 * c_unit_round_off + std::fabs(margin / a);
            if (a > 0.0) box.lower[j] = std::max(box.lower[j], bound - outward);
            if (a < 0.0) box.upper[j] = std::min(box.upper[j], bound + outward);
        }
    });
    return box;
}

// `loose_share` (0: none) widens the reading within which a sign is not
// read to that share of the reduced cost's terms.
lagrangian lagrangian_of(const lp_view& lp, const std::vector<double>& w, const std::vector<double>& w_low,
                         const double* x, double sense, bool zero_cost, double loose_share = 0.0) {
    lagrangian result;
    long double bound = zero_cost ? 0.0L : sense * static_cast<long double>(lp.offset);
    double bound_size = zero_cost ? 0.0 : std::fabs(lp.offset);
    std::size_t bound_terms = lp.rows + lp.cols + 1;
    for (std::size_t i = 0; i < lp.rows; ++i) {
        if (w[i] == 0.0) continue;
        const long double side = static_cast<long double>(w[i] > 0.0 ? lp.row_lower[i] : lp.row_upper[i]);
        const long double term = static_cast<long double>(w[i]) * side;
        bound += term;
        bound_size += std::fabs(static_cast<double>(term));
        if (w_low.empty() || w_low[i] == 0.0) continue;
        const long double low_term = static_cast<long double>(w_low[i]) * side;
        bound += low_term;
        bound_size += std::fabs(static_cast<double>(low_term));
        ++bound_terms;
    }
    const reduced_costs reduced = reduced_costs_of(lp, w, sense, w_low, zero_cost);
    double share_error = 0.0;
    std::optional<implied_box> box;
    for (std::size_t j = 0; j < lp.cols; ++j) {
        const double r = reduced.value[j];
        // A product beyond the range of doubles proves nothing.
        if (!std::isfinite(r) || !std::isfinite(reduced.size[j]) || !std::isfinite(reduced.error[j])) {
            result.fault = certificate_fault::not_finite;
            result.column = j;
            result.value = r;
            return result;
        }
        const double sign_bound = std::max(reduced.sign_bound[j], loose_share * reduced.size[j]);
        column_share share;
        share_reading reading = share_of_column(r, reduced.error[j], sign_bound, lp.lower[j], lp.upper[j], share);
        if (reading == share_reading::undecided && (x != nullptr || loose_share > 0.0)) {
            // Zero within its round-off on a column open on the side its
            // sign asks for: charged at the point's value. A Farkas ray has
            // no point: there only the reading of the doubles alone charges
            // it at 0, and the strict one proves nothing by it.
            const double at = x != nullptr ? x[j] : 0.0;
            result.undecided = true;
            share.term = static_cast<long double>(r) * static_cast<long double>(at);
            share.error = reduced.error[j] * std::fabs(at) + c_unit_round_off * std::fabs(r * at);
            reading = share_reading::bounded;
        }
        if (reading != share_reading::bounded) {
            // The bounds the rows imply, where the column's own are open.
            if (!box) box = implied_bounds(lp);
            reading = share_of_column(r, reduced.error[j], sign_bound, box->lower[j], box->upper[j], share);
        }
        if (reading != share_reading::bounded) {
            result.fault = certificate_fault::open_column_bound;
            result.undecided = reading == share_reading::undecided;
            result.column = j;
            result.value = r;
            return result;
        }
        bound += share.term;
        bound_size += std::fabs(static_cast<double>(share.term));
        share_error += share.error;
    }
    const double unsafe = static_cast<double>(bound);
    result.safe = unsafe - (share_error + long_sum_round_off(bound_terms, bound_size, unsafe));
    return result;
}

// The multipliers of the minimisation that `y` (+ `y_low`) stand for, in
// `w` and `w_low`; a multiplier whose sign selects an infinite side is no
// multiplier of the bound. A multiplier in double length is first taken to
// its normal form, the rounded sum and its exact error: the sign of the
// rounded sum is the sign of the exact one (zero only where the exact sum
// is), so that it selects the side. False (with `c` set) where an entry is
// no number.
bool minimisation_multipliers(const lp_view& lp, const double* y, const double* y_low, double sense,
                              std::vector<double>& w, std::vector<double>& w_low, certificate_check& c) {
    w.assign(lp.rows, 0.0);
    w_low.assign(y_low != nullptr ? lp.rows : 0, 0.0);
    for (std::size_t i = 0; i < lp.rows; ++i) {
        if (!std::isfinite(y[i])) {
            c = exact::failed_check(certificate_fault::not_finite, i, y[i]);
            return false;
        }
        double high = y[i];
        double low = 0.0;
        if (y_low != nullptr) {
            if (!std::isfinite(y_low[i])) {
                c = exact::failed_check(certificate_fault::not_finite, i, y_low[i]);
                return false;
            }
            two_sum(y[i], y_low[i], high, low);
            if (!std::isfinite(high)) {
                c = exact::failed_check(certificate_fault::not_finite, i, high);
                return false;
            }
        }
        const double v = sense * high;
        if (!std::isfinite(v > 0.0 ? lp.row_lower[i] : lp.row_upper[i])) continue;
        w[i] = v;
        if (y_low != nullptr) w_low[i] = sense * low;
    }
    return true;
}

// The dual bound of the multipliers `y` (plus their low part `y_low` where
// not null), those that are round-off beside the others taken as 0 where
// `drop_round_off` says so.
certificate_check dual_bound_of(const lp_view& lp, const double* x, const double* y, const double* y_low,
                                double tolerance, bool drop_round_off, double loose_share = 0.0) {
    const double sense = lp.maximize ? -1.0 : 1.0;
    std::vector<double> w;
    std::vector<double> w_low;
    certificate_check c;
    if (!minimisation_multipliers(lp, y, y_low, sense, w, w_low, c)) return c;
    if (drop_round_off) {
        drop_round_off_multipliers(lp, w);
        for (std::size_t i = 0; i < w_low.size(); ++i)
            if (w[i] == 0.0) w_low[i] = 0.0;
    }
    long double objective = sense * static_cast<long double>(lp.offset);
    double objective_size = std::fabs(lp.offset);
    for (std::size_t j = 0; j < lp.cols; ++j) {
        if (!std::isfinite(x[j])) return exact::failed_check(certificate_fault::not_finite, j, x[j]);
        const long double own_term = static_cast<long double>(sense * lp.cost[j]) * static_cast<long double>(x[j]);
        objective += own_term;
        objective_size += std::fabs(static_cast<double>(own_term));
    }
    const double value = static_cast<double>(objective);
    const lagrangian bound = lagrangian_of(lp, w, w_low, x, sense, false, loose_share);
    if (bound.fault != certificate_fault::none) {
        c = exact::failed_check(bound.fault, bound.column, sense * bound.value);
        c.objective = sense * value;
        return c;
    }
    c.objective = sense * value;
    c.bound = sense * bound.safe;
    c.limit =
        std::fabs(tolerance) * std::max(1.0, std::fabs(value)) + long_sum_round_off(lp.cols + 1, objective_size, value);
    c.value = value - bound.safe;
    c.holds = c.value <= c.limit;
    c.fault = c.holds ? certificate_fault::none : certificate_fault::gap;
    return c;
}

// The columns whose reduced costs must cancel for a finite bound: those
// whose reduced cost points to an infinite bound or is within round-off of
// zero on an open side, and, where `inside`, those strictly inside their
// bounds at the point x (the basic ones of a vertex).
std::vector<std::size_t> columns_to_cancel(const lp_view& lp, const std::vector<double>& w,
                                           const std::vector<double>& w_low, const double* x, bool zero_cost,
                                           bool inside) {
    const reduced_costs r = reduced_costs_of(lp, w, lp.maximize ? -1.0 : 1.0, w_low, zero_cost);
    std::vector<std::size_t> columns;
    for (std::size_t j = 0; j < lp.cols; ++j) {
        const bool within = inside && x != nullptr && x[j] != lp.lower[j] && x[j] != lp.upper[j];
        const double value = r.value[j];
        const bool open = (value < r.sign_bound[j] && !std::isfinite(lp.upper[j])) ||
                          (value > -r.sign_bound[j] && !std::isfinite(lp.lower[j]));
        if (within || open) columns.push_back(j);
    }
    return columns;
}

// The passes of the margin repair, each adding the columns the last left
// short of their margin.
constexpr int c_margin_passes = 12;
// The growth of the margin asked of a column a pass left short.
constexpr double c_margin_growth = 4.0;
// The margin the repair asks of a reduced cost on a column open on one side,
// in units of the bound within which its sign is not read: far enough that
// the sum of the repaired multipliers reads its sign.
constexpr double c_margin_units = 16.0;

// What the margin repair asks of column j's reduced cost r (bound `sign`
// within which its sign is not read), or nothing. A free column's cancels.
// A column open on one side without that margin toward its finite bound
// gets a margin of 2 c_margin_units signs; where `hold_inside` and the point
// lies strictly inside its bounds, it cancels instead (the Lagrangian then
// charges it at the point), and so does a column with two finite bounds
// there (its round-off over the range would otherwise weigh on the bound).
// Else a column with two finite bounds takes up the change: its share of
// the bound moves by that little.
std::optional<double> margin_target(const lp_view& lp, const double* x, std::size_t j, double r, double sign,
                                    bool hold_inside) {
    const bool low = std::isfinite(lp.lower[j]);
    const bool up = std::isfinite(lp.upper[j]);
    const bool inside = hold_inside && x != nullptr && x[j] != lp.lower[j] && x[j] != lp.upper[j];
    if (!low && !up) return 0.0;
    if (inside) return 0.0;
    if (low && up) return std::nullopt;
    const double toward = low ? 1.0 : -1.0;
    const double margin = c_margin_units * sign;
    if (toward * r > margin) return std::nullopt;
    return toward * 2.0 * margin;
}

// Multipliers of the minimisation (of 0 where `zero_cost`) repaired in
// double length so that each column open on one side has a reduced cost of
// the sign its finite bound asks for, beyond the round-off of its sum, and
// each free column one that cancels (margin_target). Solved by least
// squares in up to c_margin_passes passes: each takes the columns short of
// their margin and those the last pass held at theirs, and lets go of a
// column the last pass left far beyond its margin (least squares spreads
// what it cannot meet, and such a column needs no hold). Empty `high` where
// nothing was repaired; the check judges the result.
refine::double_length margin_repair(const lp_view& lp, const std::vector<double>& w, const std::vector<double>& w_low,
                                    const double* x, bool zero_cost, bool hold_inside) {
    const double sense = lp.maximize ? -1.0 : 1.0;
    refine::double_length out{w, w_low.size() == lp.rows ? w_low : std::vector<double>(lp.rows, 0.0)};
    std::vector<double> held(lp.cols, std::numeric_limits<double>::quiet_NaN());
    bool repaired = false;
    for (int pass = 0; pass < c_margin_passes; ++pass) {
        const reduced_costs r = reduced_costs_of(lp, out.high, sense, out.low, zero_cost);
        std::vector<std::size_t> columns;
        std::vector<double> targets;
        bool short_of = false;
        for (std::size_t j = 0; j < lp.cols; ++j) {
            std::optional<double> target = margin_target(lp, x, j, r.value[j], r.sign_bound[j], hold_inside);
            const bool was_held = !std::isnan(held[j]);
            // A reduced cost of no terms is exactly 0 and bounds as it is.
            if (!was_held && r.value[j] == 0.0 && r.error[j] == 0.0) continue;
            if (target) {
                // Short: a sign the check cannot read as the bound asks.
                const double toward = std::isfinite(lp.lower[j]) ? 1.0 : -1.0;
                if (*target != 0.0 ? toward * r.value[j] <= r.sign_bound[j] : std::fabs(r.value[j]) > r.sign_bound[j])
                    short_of = true;
                // Held and still short: what least squares could not meet
                // among the others, aimed at further.
                if (*target != 0.0 && was_held && std::fabs(held[j]) >= std::fabs(*target))
                    target = c_margin_growth * held[j];
            } else if (was_held && *(target = held[j]) != 0.0 && std::fabs(r.value[j]) > 2.0 * std::fabs(*target)) {
                target.reset();
            }
            held[j] = target ? *target : std::numeric_limits<double>::quiet_NaN();
            if (!target) continue;
            columns.push_back(j);
            targets.push_back(*target);
        }
        if (!short_of) break;
        refine::double_length step = refine::cancel_reduced_costs(lp, out.high, out.low, columns, zero_cost, targets);
        if (step.high.empty()) break;
        out = std::move(step);
        repaired = true;
    }
    if (!repaired) return {};
    return out;
}

// How check_dual_bound's multipliers are refined.
enum class refinement : std::uint8_t {
    // The columns to cancel, with those inside their bounds, cancel.
    cancel_inside,
    // Only the columns to cancel cancel.
    cancel_open,
    // The margin repair, holding the columns inside their bounds at 0.
    margin_inside,
    // The margin repair, the columns with two finite bounds taking up the
    // change wherever the point lies.
    margin,
};

// check_dual_bound's multipliers refined in double length (in the model's
// sense, as given) by `how`; empty where nothing was refined.
refine::double_length refined_multipliers(const lp_view& lp, const double* x, const double* y, const double* y_low,
                                          refinement how) {
    const double sense = lp.maximize ? -1.0 : 1.0;
    std::vector<double> w;
    std::vector<double> w_low;
    certificate_check c;
    if (!minimisation_multipliers(lp, y, y_low, sense, w, w_low, c)) return {};
    if (w_low.empty()) w_low.assign(lp.rows, 0.0);
    const bool inside = how == refinement::cancel_inside || how == refinement::margin_inside;
    refine::double_length refined =
        how == refinement::cancel_inside || how == refinement::cancel_open
            ? refine::cancel_reduced_costs(lp, w, w_low, columns_to_cancel(lp, w, w_low, x, false, inside), false)
            : margin_repair(lp, w, w_low, x, false, inside);
    for (double& v : refined.high) v *= sense;
    for (double& v : refined.low) v *= sense;
    return refined;
}

}  // namespace

certificate_check check_dual_bound(const lp_view& lp, const double* x, const double* y, double tolerance,
                                   double /*dual_share*/) {
    return check_dual_bound(lp, x, y, nullptr, tolerance);
}

certificate_check check_dual_bound(const lp_view& lp, const double* x, const double* y, const double* y_low,
                                   double tolerance, double /*dual_share*/) {
    return refine::check_dual_bound_with(lp, x, y, y_low, tolerance, true, nullptr);
}

namespace refine {

certificate_check check_dual_bound_with(const lp_view& lp, const double* x, const double* y, const double* y_low,
                                        double tolerance, bool margin, double_length_multipliers* proved) {
    if (!has_data(lp) || x == nullptr || (lp.rows != 0 && y == nullptr))
        return exact::failed_check(certificate_fault::size);
    const certificate_check dropped = dual_bound_of(lp, x, y, y_low, tolerance, true);
    if (dropped.holds || dropped.fault == certificate_fault::not_finite) return dropped;
    // Costs of 1e-11 beside 1e11 have multipliers a share below
    // c_multiplier_round_off of the largest that are no round-off: the bound
    // of every multiplier as given is as valid, and holds where it holds.
    const certificate_check given = dual_bound_of(lp, x, y, y_low, tolerance, false);
    if (given.holds) return given;
    // The multipliers refined in double length, where round-off of the
    // solve that made them leaves reduced costs the bound must read: first
    // so that the columns inside their bounds cancel too (the basic ones of
    // a vertex, whose round-off a wide range multiplies), then only those
    // that ask for an infinite bound.
    refine::double_length refined;
    const auto refined_bound = [&](refinement how, bool keep) {
        refine::double_length candidate = refined_multipliers(lp, x, y, y_low, how);
        if (candidate.high.empty()) return certificate_check{};
        const certificate_check again =
            dual_bound_of(lp, x, candidate.high.data(), candidate.low.data(), tolerance, false);
        if (again.holds && proved != nullptr) {
            proved->high = candidate.high;
            proved->low = candidate.low;
        }
        if (keep) refined = std::move(candidate);
        return again;
    };
    for (const refinement how : {refinement::cancel_inside, refinement::cancel_open}) {
        const certificate_check again = refined_bound(how, true);
        if (again.holds) return again;
    }
    const double* high = refined.high.empty() ? y : refined.high.data();
    const double* low = refined.high.empty() ? y_low : refined.low.data();
    // What the doubles cannot prove, the multipliers may prove in rationals,
    // repaired where they miss by round-off.
    const exact::exact_result exact = exact::dual_bound(lp, x, high, low, tolerance);
    if (exact.decided && exact.check.holds) return exact.check;
    // Where the solve left reduced costs of the wrong sign by more than
    // round-off toward infinite bounds, the margin repair gives them the
    // right sign, first letting the columns with two finite bounds take up
    // the change, then holding those inside their bounds.
    if (margin)
        for (const refinement how : {refinement::margin, refinement::margin_inside}) {
            const certificate_check again = refined_bound(how, false);
            if (again.holds) return again;
        }
    if (exact.decided) return dropped;
    // Beyond the exact check's size, where neither the refined nor the
    // repaired multipliers prove it: the reading of the doubles alone at
    // c_large_model_share of the terms (never a solver's tolerance).
    const double loose_share = c_large_model_share;
    for (const bool drop : {true, false}) {
        const certificate_check loose = dual_bound_of(lp, x, y, y_low, tolerance, drop, loose_share);
        if (loose.holds) return loose;
    }
    if (!refined.high.empty()) {
        const certificate_check loose = dual_bound_of(lp, x, high, low, tolerance, false, loose_share);
        if (loose.holds) return loose;
    }
    return dropped;
}

}  // namespace refine

std::vector<double> reduced_costs_of_multipliers(const lp_view& lp, const double* y, const double* y_low) {
    if (!has_data(lp) || (lp.rows != 0 && y == nullptr)) return {};
    const std::vector<double> low =
        y_low != nullptr ? std::vector<double>(y_low, y_low + lp.rows) : std::vector<double>();
    return reduced_costs_of(lp, std::vector<double>(y, y + lp.rows), 1.0, low).value;
}

namespace {

// The ray with each entry of the wrong sign on a bounded column that is
// round-off of the ray's own scale (a few units in the last place of its
// largest entry, per column) set to 0; false (with `c` set) where an entry
// is no number or leaves the cone by more.
bool ray_in_cone(const lp_view& lp, const double* d, std::vector<double>& ray, certificate_check& c) {
    double largest = 0.0;
    for (std::size_t j = 0; j < lp.cols; ++j) {
        if (!std::isfinite(d[j])) {
            c = exact::failed_check(certificate_fault::not_finite, j, d[j]);
            return false;
        }
        largest = std::max(largest, std::fabs(d[j]));
    }
    const double round_off = c_farkas_ulps * static_cast<double>(lp.cols + 1) * c_unit_round_off * largest;
    ray.assign(d, d + lp.cols);
    for (std::size_t j = 0; j < lp.cols; ++j) {
        const bool against = (std::isfinite(lp.lower[j]) && d[j] < 0.0) || (std::isfinite(lp.upper[j]) && d[j] > 0.0);
        if (!against) continue;
        if (std::fabs(d[j]) > round_off) {
            c = exact::failed_check(certificate_fault::leaves_cone, j, d[j]);
            return false;
        }
        ray[j] = 0.0;
    }
    return true;
}

// The ray check in doubles: each row's activity and the slope compensated
// sums, their signs read beyond their own round-off bounds; an activity
// within its round-off counts as 0.
certificate_check ray_in_doubles(const lp_view& lp, const std::vector<double>& d) {
    const double sense = lp.maximize ? -1.0 : 1.0;
    compensated_sum slope;
    for (std::size_t j = 0; j < lp.cols; ++j)
        if (d[j] != 0.0) slope.add_product(sense * lp.cost[j], d[j]);
    std::vector<compensated_sum> activity(lp.rows);
    lp.cells->visit([&](std::size_t i, std::size_t j, double a) {
        if (i < lp.rows && j < lp.cols && d[j] != 0.0) activity[i].add_product(a, d[j]);
    });
    for (std::size_t i = 0; i < lp.rows; ++i) {
        const double moved = activity[i].value();
        const double error = activity[i].sign_bound();
        if ((std::isfinite(lp.row_upper[i]) && moved > error) || (std::isfinite(lp.row_lower[i]) && moved < -error))
            return exact::failed_check(certificate_fault::row_moves, i, moved);
    }
    certificate_check c;
    c.bound = slope.value();
    c.value = c.bound;
    c.limit = slope.sign_bound();
    c.holds = c.bound < -c.limit;
    c.fault = c.holds ? certificate_fault::none : certificate_fault::no_descent;
    return c;
}

}  // namespace

certificate_check check_ray(const lp_view& lp, const double* d) {
    if (!has_data(lp) || d == nullptr) return exact::failed_check(certificate_fault::size);
    std::vector<double> ray;
    certificate_check c;
    if (!ray_in_cone(lp, d, ray, c)) return c;
    c = ray_in_doubles(lp, ray);
    if (c.holds) return c;
    // A row moved by round-off of the solver's ray, or a slope within the
    // round-off of its sum: the ray in rationals, repaired where it misses
    // by round-off.
    const exact::exact_result exact = exact::ray(lp, ray.data());
    return exact.decided && exact.check.holds ? exact.check : c;
}

namespace {

// How far the multipliers `v` of the minimisation of 0 prove that no point
// keeps the rows and bounds: their Lagrangian bound, at its safe end (> 0:
// proven), or -infinity. A multiplier whose row is open on the side it
// needs is no multiplier of the proof; a coefficient of v'A whose sign is
// within its round-off on a column open on that side proves nothing. Where
// `repair`, the margin repair makes the multipliers, else the refinement
// that cancels (and `loose_share` widens the reading, as lagrangian_of's).
double farkas_gap(const lp_view& lp, const double* v, double loose_share, bool repair) {
    std::vector<double> w;
    std::vector<double> w_low;
    certificate_check c;
    if (!minimisation_multipliers(lp, v, nullptr, 1.0, w, w_low, c)) return -std::numeric_limits<double>::infinity();
    drop_round_off_multipliers(lp, w);
    const lagrangian bound = lagrangian_of(lp, w, w_low, nullptr, 1.0, true, loose_share);
    if (bound.fault == certificate_fault::none) return bound.safe;
    if (bound.fault != certificate_fault::open_column_bound) return -std::numeric_limits<double>::infinity();
    w_low.assign(lp.rows, 0.0);
    if (!repair) {
        // The multipliers refined in double length so that the
        // coefficients on open sides cancel.
        const refine::double_length refined =
            refine::cancel_reduced_costs(lp, w, w_low, columns_to_cancel(lp, w, w_low, nullptr, true, false), true);
        if (refined.high.empty()) return -std::numeric_limits<double>::infinity();
        const lagrangian again = lagrangian_of(lp, refined.high, refined.low, nullptr, 1.0, true, loose_share);
        return again.fault == certificate_fault::none ? again.safe : -std::numeric_limits<double>::infinity();
    }
    // Repaired to a margin of the right sign on the columns open on one
    // side.
    const refine::double_length repaired = margin_repair(lp, w, w_low, nullptr, true, false);
    if (repaired.high.empty()) return -std::numeric_limits<double>::infinity();
    const lagrangian last = lagrangian_of(lp, repaired.high, repaired.low, nullptr, 1.0, true);
    return last.fault == certificate_fault::none ? last.safe : -std::numeric_limits<double>::infinity();
}

}  // namespace

certificate_check check_farkas_ray(const lp_view& lp, const double* y, double /*zero_share*/) {
    if (!has_data(lp) || y == nullptr || lp.rows == 0) return exact::failed_check(certificate_fault::size);
    std::vector<double> w(y, y + lp.rows);
    for (std::size_t i = 0; i < lp.rows; ++i)
        if (!std::isfinite(w[i])) return exact::failed_check(certificate_fault::not_finite, i, w[i]);
    // y proves it one way round or the other: y'A x above the sides' range
    // everywhere, or below it (-y'A x above).
    std::vector<double> negated(w);
    for (double& v : negated) v = -v;
    certificate_check c;
    const auto gap = [&](double loose_share, bool repair) {
        c.value = std::max(farkas_gap(lp, w.data(), loose_share, repair),
                           farkas_gap(lp, negated.data(), loose_share, repair));
        c.holds = c.value > 0.0;
        c.fault = c.holds ? certificate_fault::none : certificate_fault::no_separation;
        return c.holds;
    };
    if (gap(0.0, false)) return c;
    const exact::exact_result exact = exact::farkas_ray(lp, y);
    if (exact.decided && exact.check.holds) return exact.check;
    // Coefficients of the wrong sign beyond round-off toward infinite
    // bounds: the margin repair.
    if (gap(0.0, true) || exact.decided) return c;
    // Beyond the exact check's size: the reading of the doubles alone.
    gap(c_large_model_share, false);
    return c;
}

certificate_check check_exact_infeasibility(const lp_view& lp) {
    certificate_check c;
    if (lp.lower == nullptr || lp.upper == nullptr || lp.row_lower == nullptr || lp.row_upper == nullptr) return c;
    for (std::size_t j = 0; j < lp.cols; ++j) {
        if (!(lp.lower[j] > lp.upper[j])) continue;
        c.holds = true;
        c.fault = certificate_fault::leaves_cone;
        c.index = j;
        c.value = lp.lower[j];
        return c;
    }
    std::vector<char> has_entry(lp.rows, 0);
    if (lp.cells != nullptr)
        lp.cells->visit([&](std::size_t row, std::size_t, double value) {
            if (row < lp.rows && value != 0.0) has_entry[row] = 1;
        });
    for (std::size_t i = 0; i < lp.rows; ++i) {
        const double low = lp.row_lower[i];
        const double up = lp.row_upper[i];
        // No activity lies between borders that cross, whatever the
        // entries; a row without entries has the activity 0 alone.
        const bool crossed = low > up;
        const bool leaves_out_zero = !has_entry[i] && (low > 0.0 || up < 0.0);
        if (!crossed && !leaves_out_zero) continue;
        c.holds = true;
        c.fault = certificate_fault::no_separation;
        c.index = i;
        c.value = crossed || low > 0.0 ? low : up;
        return c;
    }
    return c;
}

std::int64_t improving_column_in_no_row(const lp_view& lp) {
    if (lp.cost == nullptr || lp.lower == nullptr || lp.upper == nullptr) return -1;
    std::vector<char> in_row(lp.cols, 0);
    if (lp.cells != nullptr)
        lp.cells->visit([&](std::size_t, std::size_t column, double value) {
            if (column < lp.cols && value != 0.0) in_row[column] = 1;
        });
    const double sense = lp.maximize ? -1.0 : 1.0;
    for (std::size_t j = 0; j < lp.cols; ++j) {
        const double cost = sense * lp.cost[j];
        if (in_row[j] || cost == 0.0 || std::isnan(cost)) continue;
        const double improving = cost < 0 ? lp.upper[j] : -lp.lower[j];
        if (std::isinf(improving) && improving > 0) return static_cast<std::int64_t>(j);
    }
    return -1;
}

}  // namespace zb::math
