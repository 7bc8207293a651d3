// The certificates of an LP's claims: a dual bound, a ray of the recession
// cone and a Farkas ray, each on the model's own data.

#include "math/certificate.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zb::math {

namespace {

constexpr double c_unit_round_off = 0x1p-53;
// The unit round-off of the long double sums (the double one where long
// double is no wider).
constexpr double c_long_unit_round_off = static_cast<double>(std::numeric_limits<long double>::epsilon()) / 2;

bool has_data(const lp_view& lp) {
    return lp.cells != nullptr && lp.cost != nullptr && lp.lower != nullptr && lp.upper != nullptr &&
           (lp.rows == 0 || (lp.row_lower != nullptr && lp.row_upper != nullptr));
}

certificate_check failure(certificate_fault fault, std::size_t index = 0, double value = 0.0) {
    certificate_check c;
    c.fault = fault;
    c.index = index;
    c.value = value;
    return c;
}

// The bound of the round-off of a sum of `count` terms of total size `size`
// kept in long double and rounded once to `value`: a few units in the last
// place of each term, and of the result.
double long_sum_round_off(std::size_t count, double size, double value) {
    return c_farkas_ulps * static_cast<double>(count + 1) * c_long_unit_round_off * size +
           c_unit_round_off * std::fabs(value);
}

// The products a_ij w_i summed by column: A'w, the size of its terms and
// their count.
struct column_products {
    std::vector<long double> sum;
    std::vector<double> size;
    std::vector<std::size_t> count;
};

column_products column_sums(const lp_view& lp, const std::vector<double>& w) {
    column_products p{std::vector<long double>(lp.cols, 0.0L), std::vector<double>(lp.cols, 0.0),
                      std::vector<std::size_t>(lp.cols, 0)};
    lp.cells->visit([&](std::size_t i, std::size_t j, double a) {
        if (i >= lp.rows || j >= lp.cols || w[i] == 0.0) return;
        const long double term = static_cast<long double>(a) * static_cast<long double>(w[i]);
        p.sum[j] += term;
        p.size[j] += std::fabs(static_cast<double>(term));
        ++p.count[j];
    });
    return p;
}

// The reduced costs c_j - sum_i a_ij w_i of the dual bound, each summed in
// compensated arithmetic (every product split exactly into its rounded
// value and its error, every sum carrying its error along), so that a
// reduced cost the duals cancel exactly comes out exactly zero: its
// round-off, charged over a column's range of 1e9 or more, would otherwise
// swamp the bound. `error` bounds the distance of `value` from the exact
// sum: 2u|value| + 2 gamma_N^2 size, N twice the number of terms (the bound
// of a compensated dot product), and the underflow of the products.
struct reduced_costs {
    std::vector<double> value;
    std::vector<double> error;
    // |c_j| + sum_i |a_ij w_i|.
    std::vector<double> size;
};

void two_sum(double a, double b, double& sum, double& error) {
    sum = a + b;
    const double z = sum - a;
    error = (a - (sum - z)) + (b - z);
}

// `w_low` (empty, or an entry per row) is the low part of multipliers in
// double length, w + w_low: each product a_ij w_low_i is one more term of
// the compensated dot product, split exactly and summed as the others, so
// that the error bound (N counting it) covers it.
reduced_costs reduced_costs_of(const lp_view& lp, const std::vector<double>& w, double sense,
                               const std::vector<double>& w_low = {}) {
    std::vector<double> high(lp.cols, 0.0);
    std::vector<double> low(lp.cols, 0.0);
    std::vector<std::size_t> count(lp.cols, 1);
    reduced_costs r{std::vector<double>(lp.cols, 0.0), std::vector<double>(lp.cols, 0.0),
                    std::vector<double>(lp.cols, 0.0)};
    for (std::size_t j = 0; j < lp.cols; ++j) {
        high[j] = sense * lp.cost[j];
        r.size[j] = std::fabs(high[j]);
    }
    const bool has_low = w_low.size() == lp.rows;
    const auto add_product = [&](std::size_t j, double a, double v) {
        const double product = -a * v;
        const double product_error = std::fma(-a, v, -product);
        double sum_error = 0.0;
        two_sum(high[j], product, high[j], sum_error);
        low[j] += sum_error + product_error;
        r.size[j] += std::fabs(product);
        ++count[j];
    };
    lp.cells->visit([&](std::size_t i, std::size_t j, double a) {
        if (i >= lp.rows || j >= lp.cols) return;
        if (w[i] != 0.0) add_product(j, a, w[i]);
        if (has_low && w_low[i] != 0.0) add_product(j, a, w_low[i]);
    });
    for (std::size_t j = 0; j < lp.cols; ++j) {
        r.value[j] = high[j] + low[j];
        const double n = 2.0 * static_cast<double>(count[j] + 1);
        const double gamma = n * c_unit_round_off / (1.0 - n * c_unit_round_off);
        r.error[j] = 2.0 * c_unit_round_off * std::fabs(r.value[j]) + 2.0 * gamma * gamma * r.size[j] +
                     n * std::numeric_limits<double>::denorm_min();
    }
    return r;
}

// The bound of one column's share min over [l, u] of r x, with the round-off
// `own` of r and `allowance` within which r counts as zero; false when the
// share is -infinity.
struct column_share {
    long double term = 0.0L;
    double error = 0.0;
};

bool share_of_column(double r, double own, double allowance, double l, double u, double x, column_share& share) {
    double at = 0.0;
    if (r > allowance) {
        if (!std::isfinite(l)) return false;
        at = l;
    } else if (r < -allowance) {
        if (!std::isfinite(u)) return false;
        at = u;
    } else if (std::isfinite(l) && std::isfinite(u)) {
        at = r * l <= r * u ? l : u;
    } else if (r >= 0.0 && std::isfinite(l)) {
        at = l;
    } else if (r <= 0.0 && std::isfinite(u)) {
        at = u;
    } else {
        // Zero within round-off on a column open on the side its sign asks
        // for: charged at the point's value.
        at = x;
    }
    share.term = static_cast<long double>(r) * static_cast<long double>(at);
    share.error = own * std::fabs(at);
    return true;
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

// The dual bound of the multipliers `y` (plus their low part `y_low` where
// not null), those that are round-off beside the others taken as 0 where
// `drop_round_off` says so.
certificate_check dual_bound_of(const lp_view& lp, const double* x, const double* y, const double* y_low,
                                double tolerance, double dual_share, bool drop_round_off) {
    const double sign_share = std::max(std::fabs(dual_share), c_certificate_round_off);
    if (!has_data(lp) || x == nullptr || (lp.rows != 0 && y == nullptr)) return failure(certificate_fault::size);
    const double sense = lp.maximize ? -1.0 : 1.0;
    // The multipliers of the minimisation; one whose sign selects an
    // infinite side is no multiplier of the bound. A multiplier in double
    // length is first taken to its normal form, the rounded sum and its
    // exact error: the sign of the rounded sum is the sign of the exact one
    // (zero only where the exact sum is), so that it selects the side.
    std::vector<double> w(lp.rows, 0.0);
    std::vector<double> w_low(y_low != nullptr ? lp.rows : 0, 0.0);
    for (std::size_t i = 0; i < lp.rows; ++i) {
        if (!std::isfinite(y[i])) return failure(certificate_fault::not_finite, i, y[i]);
        double high = y[i];
        double low = 0.0;
        if (y_low != nullptr) {
            if (!std::isfinite(y_low[i])) return failure(certificate_fault::not_finite, i, y_low[i]);
            two_sum(y[i], y_low[i], high, low);
            if (!std::isfinite(high)) return failure(certificate_fault::not_finite, i, high);
        }
        const double v = sense * high;
        if (!std::isfinite(v > 0.0 ? lp.row_lower[i] : lp.row_upper[i])) continue;
        w[i] = v;
        if (y_low != nullptr) w_low[i] = sense * low;
    }
    if (drop_round_off) drop_round_off_multipliers(lp, w);
    long double bound = sense * static_cast<long double>(lp.offset);
    double bound_size = std::fabs(lp.offset);
    std::size_t bound_terms = lp.rows + lp.cols + 1;
    for (std::size_t i = 0; i < lp.rows; ++i) {
        if (w[i] == 0.0) {
            if (!w_low.empty()) w_low[i] = 0.0;
            continue;
        }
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
    const reduced_costs reduced = reduced_costs_of(lp, w, sense, w_low);
    long double objective = sense * static_cast<long double>(lp.offset);
    double objective_size = std::fabs(lp.offset);
    double share_error = 0.0;
    certificate_check c;
    for (std::size_t j = 0; j < lp.cols; ++j) {
        if (!std::isfinite(x[j])) return failure(certificate_fault::not_finite, j, x[j]);
        const double cost = sense * lp.cost[j];
        const long double own_term = static_cast<long double>(cost) * static_cast<long double>(x[j]);
        objective += own_term;
        objective_size += std::fabs(static_cast<double>(own_term));
        const double r = reduced.value[j];
        const double size = reduced.size[j];
        // A product beyond the range of doubles proves nothing.
        if (!std::isfinite(r) || !std::isfinite(size) || !std::isfinite(reduced.error[j]))
            return failure(certificate_fault::not_finite, j, r);
        column_share share;
        if (!share_of_column(r, reduced.error[j], sign_share * size, lp.lower[j], lp.upper[j], x[j], share)) {
            c = failure(certificate_fault::open_column_bound, j, sense * r);
            c.limit = sign_share * size;
            c.objective = sense * static_cast<double>(objective);
            return c;
        }
        bound += share.term;
        bound_size += std::fabs(static_cast<double>(share.term));
        share_error += share.error;
    }
    const double value = static_cast<double>(objective);
    const double unsafe = static_cast<double>(bound);
    const double safe = unsafe - (share_error + long_sum_round_off(bound_terms, bound_size, unsafe));
    c.objective = sense * value;
    c.bound = sense * safe;
    c.limit =
        std::fabs(tolerance) * std::max(1.0, std::fabs(value)) + long_sum_round_off(lp.cols + 1, objective_size, value);
    c.value = value - safe;
    c.holds = c.value <= c.limit;
    c.fault = c.holds ? certificate_fault::none : certificate_fault::gap;
    return c;
}

}  // namespace

certificate_check check_dual_bound(const lp_view& lp, const double* x, const double* y, double tolerance,
                                   double dual_share) {
    return check_dual_bound(lp, x, y, nullptr, tolerance, dual_share);
}

certificate_check check_dual_bound(const lp_view& lp, const double* x, const double* y, const double* y_low,
                                   double tolerance, double dual_share) {
    const certificate_check dropped = dual_bound_of(lp, x, y, y_low, tolerance, dual_share, true);
    if (dropped.holds) return dropped;
    // Costs of 1e-11 beside 1e11 have multipliers a share below
    // c_multiplier_round_off of the largest that are no round-off: the bound
    // of every multiplier as given is as valid, and holds where it holds.
    const certificate_check given = dual_bound_of(lp, x, y, y_low, tolerance, dual_share, false);
    return given.holds ? given : dropped;
}

std::vector<double> reduced_costs_of_multipliers(const lp_view& lp, const double* y, const double* y_low) {
    if (!has_data(lp) || (lp.rows != 0 && y == nullptr)) return {};
    const std::vector<double> low =
        y_low != nullptr ? std::vector<double>(y_low, y_low + lp.rows) : std::vector<double>();
    return reduced_costs_of(lp, std::vector<double>(y, y + lp.rows), 1.0, low).value;
}

certificate_check check_ray(const lp_view& lp, const double* d) {
    if (!has_data(lp) || d == nullptr) return failure(certificate_fault::size);
    const double sense = lp.maximize ? -1.0 : 1.0;
    double largest = 0.0;
    for (std::size_t j = 0; j < lp.cols; ++j) {
        if (!std::isfinite(d[j])) return failure(certificate_fault::not_finite, j, d[j]);
        largest = std::max(largest, std::fabs(d[j]));
    }
    const double off_cone = c_certificate_round_off * largest;
    long double slope = 0.0L;
    double slope_size = 0.0;
    for (std::size_t j = 0; j < lp.cols; ++j) {
        if ((std::isfinite(lp.lower[j]) && d[j] < -off_cone) || (std::isfinite(lp.upper[j]) && d[j] > off_cone))
            return failure(certificate_fault::leaves_cone, j, d[j]);
        const long double term = static_cast<long double>(sense * lp.cost[j]) * static_cast<long double>(d[j]);
        slope += term;
        slope_size += std::fabs(static_cast<double>(term));
    }
    std::vector<long double> activity(lp.rows, 0.0L);
    std::vector<double> size(lp.rows, 0.0);
    lp.cells->visit([&](std::size_t i, std::size_t j, double a) {
        if (i >= lp.rows || j >= lp.cols) return;
        const long double term = static_cast<long double>(a) * static_cast<long double>(d[j]);
        activity[i] += term;
        size[i] += std::fabs(static_cast<double>(term));
    });
    for (std::size_t i = 0; i < lp.rows; ++i) {
        const double moved = static_cast<double>(activity[i]);
        const double slack = c_certificate_round_off * size[i];
        if ((std::isfinite(lp.row_upper[i]) && moved > slack) || (std::isfinite(lp.row_lower[i]) && moved < -slack))
            return failure(certificate_fault::row_moves, i, moved);
    }
    certificate_check c;
    c.bound = static_cast<double>(slope);
    c.value = c.bound;
    c.limit = c_certificate_round_off * slope_size;
    c.holds = c.bound < 0.0 && -c.bound > c.limit;
    c.fault = c.holds ? certificate_fault::none : certificate_fault::no_descent;
    return c;
}

namespace {

// How far the multipliers `w` prove that w'A x stays above the largest value
// the rows' sides allow it (> 0: proven), or -infinity. A multiplier whose
// row is open on the side it needs is no multiplier of the proof.
double farkas_gap(const lp_view& lp, std::vector<double> w, double sign_share) {
    for (std::size_t i = 0; i < lp.rows; ++i)
        if (!std::isfinite(w[i] > 0.0 ? lp.row_upper[i] : lp.row_lower[i])) w[i] = 0.0;
    drop_round_off_multipliers(lp, w);
    long double side = 0.0L;
    double side_size = 0.0;
    std::size_t side_count = 0;
    for (std::size_t i = 0; i < lp.rows; ++i) {
        if (w[i] == 0.0) continue;
        const double bound = w[i] > 0.0 ? lp.row_upper[i] : lp.row_lower[i];
        const long double term = static_cast<long double>(w[i]) * static_cast<long double>(bound);
        side += term;
        side_size += std::fabs(static_cast<double>(term));
        ++side_count;
    }
    // The least of w'A x over the bounds: the same share of each column as
    // the dual bound takes (a coefficient within round-off of zero on an open
    // side counts as zero).
    const column_products products = column_sums(lp, w);
    long double lowest = 0.0L;
    double lowest_size = 0.0;
    double lowest_error = 0.0;
    for (std::size_t j = 0; j < lp.cols; ++j) {
        const double alpha = static_cast<double>(products.sum[j]);
        column_share share;
        if (!share_of_column(alpha, long_sum_round_off(products.count[j], products.size[j], alpha),
                             sign_share * products.size[j], lp.lower[j], lp.upper[j], 0.0, share))
            return -std::numeric_limits<double>::infinity();
        lowest += share.term;
        lowest_size += std::fabs(static_cast<double>(share.term));
        lowest_error += share.error;
    }
    const double low = static_cast<double>(lowest);
    const double high = static_cast<double>(side);
    return (low - high) - (lowest_error + long_sum_round_off(lp.cols, lowest_size, low) +
                           long_sum_round_off(side_count, side_size, high));
}

}  // namespace

certificate_check check_farkas_ray(const lp_view& lp, const double* y, double zero_share) {
    const double sign_share = std::max(std::fabs(zero_share), c_certificate_round_off);
    if (!has_data(lp) || y == nullptr || lp.rows == 0) return failure(certificate_fault::size);
    std::vector<double> w(y, y + lp.rows);
    for (std::size_t i = 0; i < lp.rows; ++i)
        if (!std::isfinite(w[i])) return failure(certificate_fault::not_finite, i, w[i]);
    // y proves it one way round or the other: y'A x above the sides' range
    // everywhere, or below it (-y'A x above).
    std::vector<double> negated(w);
    for (double& v : negated) v = -v;
    certificate_check c;
    c.value = std::max(farkas_gap(lp, w, sign_share), farkas_gap(lp, negated, sign_share));
    c.holds = c.value > 0.0;
    c.fault = c.holds ? certificate_fault::none : certificate_fault::no_separation;
    return c;
}

certificate_check check_exact_infeasibility(const lp_view& lp, double tolerance) {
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
        if (has_entry[i]) continue;
        const double low = lp.row_lower[i];
        const double up = lp.row_upper[i];
        const bool above = low > tolerance * std::max(1.0, std::fabs(low));
        const bool below = up < -tolerance * std::max(1.0, std::fabs(up));
        if (!above && !below) continue;
        c.holds = true;
        c.fault = certificate_fault::no_separation;
        c.index = i;
        c.value = above ? low : up;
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
