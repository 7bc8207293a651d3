// The certificates of an LP's claims decided in rational arithmetic, with an
// exact repair of multipliers and rays that miss by round-off.

#include "math/certificate_exact.h"

#include <algorithm>
#include <boost/multiprecision/cpp_int.hpp>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

namespace zb::math::exact {

namespace {

using rational = boost::multiprecision::cpp_rational;
using integer = boost::multiprecision::cpp_int;

// The rounds of repair, and the rational operations they may take in all
// (each a multiply-add of two rationals of a few hundred bits at most).
constexpr int c_repair_rounds = 8;
constexpr std::int64_t c_repair_operations = 100'000;
// The most columns (or rows) a repair makes exact.
constexpr std::size_t c_repair_size = 64;

// A double as the rational it is: m 2^e with m an integer of 53 bits.
rational to_rational(double v) {
    if (v == 0.0) return rational(0);
    int e = 0;
    const double m = std::frexp(v, &e);
    const auto mantissa = static_cast<std::int64_t>(std::ldexp(m, 53));
    e -= 53;
    const integer numerator(mantissa);
    if (e >= 0) return rational(numerator << e);
    return rational(numerator, integer(1) << -e);
}

double to_double(const rational& v) { return v.convert_to<double>(); }

// The model's matrix as rationals, by columns and by rows.
struct exact_matrix {
    std::size_t rows = 0;
    std::size_t cols = 0;
    std::vector<std::size_t> col_start;
    std::vector<std::size_t> col_row;
    std::vector<rational> col_value;
    std::vector<std::size_t> row_start;
    std::vector<std::size_t> row_col;
    std::vector<rational> row_value;
};

struct cell {
    std::size_t row;
    std::size_t col;
    double value;
};

bool gather_cells(const lp_view& lp, std::vector<cell>& cells) {
    bool fits = true;
    lp.cells->visit([&](std::size_t i, std::size_t j, double a) {
        if (i >= lp.rows || j >= lp.cols || a == 0.0 || !fits) return;
        if (cells.size() >= c_exact_check_cells || !std::isfinite(a)) {
            fits = false;
            return;
        }
        cells.push_back({i, j, a});
    });
    return fits;
}

bool build_matrix(const lp_view& lp, exact_matrix& m) {
    if (lp.cells == nullptr || lp.cost == nullptr || lp.lower == nullptr || lp.upper == nullptr ||
        (lp.rows != 0 && (lp.row_lower == nullptr || lp.row_upper == nullptr)))
        return false;
    if (lp.rows + lp.cols > c_exact_check_lines) return false;
    std::vector<cell> cells;
    if (!gather_cells(lp, cells)) return false;
    m.rows = lp.rows;
    m.cols = lp.cols;
    const auto fill = [&cells](std::size_t count, bool by_column, std::vector<std::size_t>& start,
                               std::vector<std::size_t>& other, std::vector<rational>& value) {
        start.assign(count + 1, 0);
        for (const cell& c : cells) ++start[(by_column ? c.col : c.row) + 1];
        for (std::size_t k = 0; k < count; ++k) start[k + 1] += start[k];
        std::vector<std::size_t> next(start.begin(), start.end() - 1);
        other.assign(cells.size(), 0);
        value.assign(cells.size(), rational(0));
        for (const cell& c : cells) {
            const std::size_t at = next[by_column ? c.col : c.row]++;
            other[at] = by_column ? c.row : c.col;
            value[at] = to_rational(c.value);
        }
    };
    fill(lp.cols, true, m.col_start, m.col_row, m.col_value);
    fill(lp.rows, false, m.row_start, m.row_col, m.row_value);
    return true;
}

// Solves sum_u a[e][u] z_u = b[e] for every equation e by Gauss-Jordan
// elimination. Each equation takes as its pivot the first unknown in
// `order` with a non-zero coefficient; unknowns no pivot takes stay 0.
// False where an equation is inconsistent or the work passes `budget`.
bool solve_exact(std::vector<std::vector<rational>>& a, std::vector<rational>& b, const std::vector<std::size_t>& order,
                 std::vector<rational>& z, std::int64_t& budget) {
    const std::size_t equations = a.size();
    std::vector<std::size_t> pivot(equations, order.size());
    for (std::size_t e = 0; e < equations; ++e) {
        std::size_t u = order.size();
        for (std::size_t k = 0; k < order.size() && u == order.size(); ++k)
            if (a[e][order[k]] != 0) u = order[k];
        if (u == order.size()) {
            if (b[e] != 0) return false;
            continue;
        }
        pivot[e] = u;
        const rational p = a[e][u];
        for (rational& v : a[e])
            if (v != 0) v /= p;
        b[e] /= p;
        for (std::size_t f = 0; f < equations; ++f) {
            --budget;
            if (f == e || a[f][u] == 0) continue;
            const rational factor = a[f][u];
            for (std::size_t k = 0; k < a[e].size(); ++k) {
                if (a[e][k] == 0) continue;
                a[f][k] -= factor * a[e][k];
                --budget;
            }
            b[f] -= factor * b[e];
            if (budget < 0) return false;
        }
    }
    for (std::size_t e = 0; e < equations; ++e)
        if (pivot[e] < z.size()) z[pivot[e]] = b[e];
    return true;
}

// The rounds of a repair: while some of `count` lines is `bad`, the bad
// ones join those the repair makes exact (`round` moves the certificate so
// that all of them are, and `update` sums again); false where the lines
// outgrow the repair's size, a round fails or bad lines stay.
template <class Bad, class Round, class Update>
bool repair_rounds(std::size_t count, const Bad& bad, const Round& round, const Update& update) {
    std::vector<char> fixed(count, 0);
    std::vector<std::size_t> lines;
    std::int64_t budget = c_repair_operations;
    for (int r = 0; r < c_repair_rounds; ++r) {
        bool any = false;
        for (std::size_t k = 0; k < count; ++k) {
            if (!bad(k)) continue;
            any = true;
            if (!fixed[k]) lines.push_back(k);
            fixed[k] = 1;
        }
        if (!any) return true;
        if (lines.size() > c_repair_size || !round(lines, budget)) return false;
        update();
    }
    for (std::size_t k = 0; k < count; ++k)
        if (bad(k)) return false;
    return true;
}

// The entries of each line of the matrix (a column or a row): line k holds
// `other[start[k] .. start[k + 1])` with `value` at the same places.
struct line_entries {
    const std::vector<std::size_t>& start;
    const std::vector<std::size_t>& other;
    const std::vector<rational>& value;
};

// How one round of a repair moves the unknowns `z` (the multipliers of the
// rows, or the entries of a ray over the columns) so that the sum of each
// line of `lines` becomes exactly 0: which unknowns may move, in which
// order they take pivots, the sum to cancel and what an unknown may not
// become.
struct repair_orientation {
    // Whether unknown u (not banned) may move at all.
    std::function<bool(std::size_t)> movable;
    // The pivot class of unknown u: lower first, the larger |z_u| first
    // within a class.
    std::function<int(std::size_t)> rank;
    // The amount by which the unknowns' move must change line k's sum.
    std::function<rational(std::size_t)> target;
    // Whether z_u of that value leaves what the certificate allows.
    std::function<bool(std::size_t, const rational&)> outside;
};

// One round of a repair: the unknowns of the lines' entries moved by dz,
// solved exactly so that sum_u e_ku dz_u = target(k) on each line k; an
// unknown that comes to leave what it may be is set to 0 and banned from
// later rounds. False where no unknown may move, an equation is
// inconsistent or the work passes `budget`.
bool repair_lines(const std::vector<std::size_t>& lines, const line_entries& entries, const repair_orientation& way,
                  std::vector<rational>& z, std::vector<char>& banned, std::int64_t& budget) {
    const std::size_t count = z.size();
    std::vector<std::size_t> unknowns;
    std::vector<std::size_t> place(count, count);
    for (const std::size_t k : lines)
        for (std::size_t e = entries.start[k]; e < entries.start[k + 1]; ++e) {
            const std::size_t u = entries.other[e];
            if (banned[u] || place[u] != count || !way.movable(u)) continue;
            place[u] = unknowns.size();
            unknowns.push_back(u);
        }
    if (unknowns.empty()) return false;
    budget -= static_cast<std::int64_t>(lines.size() * unknowns.size());
    if (budget < 0) return false;
    std::vector<std::size_t> order(unknowns.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const int rank_a = way.rank(unknowns[a]);
        const int rank_b = way.rank(unknowns[b]);
        if (rank_a != rank_b) return rank_a < rank_b;
        return std::fabs(to_double(z[unknowns[a]])) > std::fabs(to_double(z[unknowns[b]]));
    });
    std::vector<std::vector<rational>> a(lines.size(), std::vector<rational>(unknowns.size(), rational(0)));
    std::vector<rational> b(lines.size());
    for (std::size_t row = 0; row < lines.size(); ++row) {
        const std::size_t k = lines[row];
        b[row] = way.target(k);
        for (std::size_t e = entries.start[k]; e < entries.start[k + 1]; ++e)
            if (place[entries.other[e]] != count) a[row][place[entries.other[e]]] = entries.value[e];
    }
    std::vector<rational> dz(unknowns.size(), rational(0));
    if (!solve_exact(a, b, order, dz, budget)) return false;
    for (std::size_t k = 0; k < unknowns.size(); ++k) {
        if (dz[k] == 0) continue;
        const std::size_t u = unknowns[k];
        z[u] += dz[k];
        if (!way.outside(u, z[u])) continue;
        z[u] = 0;
        banned[u] = 1;
    }
    return true;
}

// Whether a multiplier w of the minimisation selects an infinite side of
// its row (w > 0 holds the lower side, w < 0 the upper one).
bool selects_open_side(const lp_view& lp, std::size_t i, const rational& w) {
    if (w > 0) return !std::isfinite(lp.row_lower[i]);
    if (w < 0) return !std::isfinite(lp.row_upper[i]);
    return false;
}

bool points_to_open_bound(const lp_view& lp, std::size_t j, const rational& r) {
    return (r > 0 && !std::isfinite(lp.lower[j])) || (r < 0 && !std::isfinite(lp.upper[j]));
}

// Multipliers of the minimisation (of c'x, or of 0 for a Farkas ray) and
// the reduced costs they leave, exactly.
class exact_dual {
public:
    exact_dual(const lp_view& lp, const exact_matrix& m, bool zero_cost, std::vector<rational> w)
        : lp_(lp), m_(m), zero_cost_(zero_cost), w_(std::move(w)), banned_(lp.rows, 0) {
        for (std::size_t i = 0; i < lp.rows; ++i)
            if (selects_open_side(lp, i, w_[i])) w_[i] = 0;
        update_reduced_costs();
    }

    // Repairs the multipliers until no reduced cost points to an infinite
    // bound, within the rounds and the budget; false where that fails.
    bool repair() {
        return repair_rounds(
            lp_.cols, [this](std::size_t j) { return points_to_open_bound(lp_, j, r_[j]); },
            [this](const std::vector<std::size_t>& columns, std::int64_t& budget) {
                return repair_round(columns, budget);
            },
            [this] { update_reduced_costs(); });
    }

    // The Lagrangian bound b'w + sum_j min over [l_j, u_j] of r_j x_j (in
    // the minimisation); false (with the column) where it is -infinity.
    bool bound(const rational& offset, rational& value, std::size_t& open_column) const {
        value = offset;
        for (std::size_t i = 0; i < lp_.rows; ++i) {
            if (w_[i] == 0) continue;
            value += w_[i] * to_rational(w_[i] > 0 ? lp_.row_lower[i] : lp_.row_upper[i]);
        }
        for (std::size_t j = 0; j < lp_.cols; ++j) {
            if (r_[j] == 0) continue;
            if (points_to_open_bound(lp_, j, r_[j])) {
                open_column = j;
                return false;
            }
            value += r_[j] * to_rational(r_[j] > 0 ? lp_.lower[j] : lp_.upper[j]);
        }
        return true;
    }

    const rational& reduced_cost(std::size_t j) const { return r_[j]; }
    std::size_t first_open_column() const {
        for (std::size_t j = 0; j < lp_.cols; ++j)
            if (points_to_open_bound(lp_, j, r_[j])) return j;
        return 0;
    }

private:
    void update_reduced_costs() {
        const double sense = lp_.maximize ? -1.0 : 1.0;
        r_.assign(lp_.cols, rational(0));
        for (std::size_t j = 0; j < lp_.cols; ++j) {
            rational r = zero_cost_ ? rational(0) : to_rational(sense * lp_.cost[j]);
            for (std::size_t k = m_.col_start[j]; k < m_.col_start[j + 1]; ++k)
                if (w_[m_.col_row[k]] != 0) r -= m_.col_value[k] * w_[m_.col_row[k]];
            r_[j] = std::move(r);
        }
    }

    // One round: the multipliers of rows of `columns` moved by dw so that
    // sum_i a_ij dw_i = r_j on each of them. A multiplier that comes to
    // select an infinite side is set to 0 and its row is not moved again.
    // Rows of two finite sides take a multiplier of either sign; then rows
    // with a multiplier (the larger first), which a small move keeps on its
    // side; then the rest.
    bool repair_round(const std::vector<std::size_t>& columns, std::int64_t& budget) {
        const repair_orientation way{[](std::size_t) { return true; },
                                     [this](std::size_t i) {
                                         if (std::isfinite(lp_.row_lower[i]) && std::isfinite(lp_.row_upper[i]))
                                             return 0;
                                         return w_[i] != 0 ? 1 : 2;
                                     },
                                     [this](std::size_t j) { return r_[j]; },
                                     [this](std::size_t i, const rational& w) { return selects_open_side(lp_, i, w); }};
        return repair_lines(columns, line_entries{m_.col_start, m_.col_row, m_.col_value}, way, w_, banned_, budget);
    }

    const lp_view& lp_;
    const exact_matrix& m_;
    bool zero_cost_;
    std::vector<rational> w_;
    std::vector<char> banned_;
    std::vector<rational> r_;
};

}  // namespace

exact_result dual_bound(const lp_view& lp, const double* x, const double* y, const double* y_low, double tolerance) {
    exact_result result;
    exact_matrix m;
    if (x == nullptr || (lp.rows != 0 && y == nullptr) || !build_matrix(lp, m)) return result;
    const double sense = lp.maximize ? -1.0 : 1.0;
    std::vector<rational> w(lp.rows);
    for (std::size_t i = 0; i < lp.rows; ++i) {
        if (!std::isfinite(y[i]) || (y_low != nullptr && !std::isfinite(y_low[i]))) return result;
        w[i] = to_rational(sense * y[i]);
        if (y_low != nullptr) w[i] += to_rational(sense * y_low[i]);
    }
    rational objective = to_rational(sense * lp.offset);
    for (std::size_t j = 0; j < lp.cols; ++j) {
        if (!std::isfinite(x[j])) return result;
        objective += to_rational(sense * lp.cost[j]) * to_rational(x[j]);
    }
    exact_dual dual(lp, m, false, std::move(w));
    const bool repaired = dual.repair();
    result.decided = true;
    rational bound;
    std::size_t open = dual.first_open_column();
    if (!repaired || !dual.bound(to_rational(sense * lp.offset), bound, open)) {
        result.check =
            failed_check(certificate_fault::open_column_bound, open, sense * to_double(dual.reduced_cost(open)));
        result.check.objective = sense * to_double(objective);
        return result;
    }
    const rational gap = objective - bound;
    const rational magnitude = objective < 0 ? rational(-objective) : objective;
    const rational scale = magnitude > 1 ? magnitude : rational(1);
    const rational limit = to_rational(std::fabs(tolerance)) * scale;
    certificate_check& c = result.check;
    c.objective = sense * to_double(objective);
    c.bound = sense * to_double(bound);
    c.value = to_double(gap);
    c.limit = to_double(limit);
    c.holds = gap <= limit;
    c.fault = c.holds ? certificate_fault::none : certificate_fault::gap;
    return result;
}

exact_result farkas_ray(const lp_view& lp, const double* y) {
    exact_result result;
    exact_matrix m;
    if (y == nullptr || lp.rows == 0 || !build_matrix(lp, m)) return result;
    for (std::size_t i = 0; i < lp.rows; ++i)
        if (!std::isfinite(y[i])) return result;
    result.decided = true;
    result.check = failed_check(certificate_fault::no_separation);
    // y proves it one way round or the other: the zero objective's bound of
    // the multipliers y, or -y, lies above 0.
    for (const double sign : {1.0, -1.0}) {
        std::vector<rational> w(lp.rows);
        for (std::size_t i = 0; i < lp.rows; ++i) w[i] = to_rational(sign * y[i]);
        exact_dual dual(lp, m, true, std::move(w));
        rational bound;
        std::size_t open = 0;
        if (!dual.repair() || !dual.bound(rational(0), bound, open) || !(bound > 0)) continue;
        result.check.holds = true;
        result.check.fault = certificate_fault::none;
        result.check.value = to_double(bound);
        return result;
    }
    return result;
}

namespace {

bool leaves_cone(const lp_view& lp, std::size_t j, const rational& d) {
    return (d < 0 && std::isfinite(lp.lower[j])) || (d > 0 && std::isfinite(lp.upper[j]));
}

bool row_moves(const lp_view& lp, std::size_t i, const rational& activity) {
    return (activity > 0 && std::isfinite(lp.row_upper[i])) || (activity < 0 && std::isfinite(lp.row_lower[i]));
}

// A ray and the rows' activities along it, exactly, with the repair of the
// entries of rows it moves.
class exact_ray {
public:
    exact_ray(const lp_view& lp, const exact_matrix& m, std::vector<rational> d)
        : lp_(lp), m_(m), d_(std::move(d)), banned_(lp.cols, 0) {
        update_activity();
    }

    // Moves the ray's entries until no row moves towards a finite side,
    // within the rounds and the budget; false where that fails.
    bool repair() {
        return repair_rounds(
            lp_.rows, [this](std::size_t i) { return row_moves(lp_, i, activity_[i]); },
            [this](const std::vector<std::size_t>& rows, std::int64_t& budget) { return repair_round(rows, budget); },
            [this] { update_activity(); });
    }

    std::size_t first_moving_row() const {
        for (std::size_t i = 0; i < lp_.rows; ++i)
            if (row_moves(lp_, i, activity_[i])) return i;
        return lp_.rows;
    }
    const rational& activity(std::size_t i) const { return activity_[i]; }
    const std::vector<rational>& direction() const { return d_; }

private:
    void update_activity() {
        activity_.assign(lp_.rows, rational(0));
        for (std::size_t i = 0; i < lp_.rows; ++i)
            for (std::size_t k = m_.row_start[i]; k < m_.row_start[i + 1]; ++k)
                if (d_[m_.row_col[k]] != 0) activity_[i] += m_.row_value[k] * d_[m_.row_col[k]];
    }

    // One round: entries of the columns of `rows` moved by dd so that the
    // activity of each of those rows is exactly 0. An entry that comes to
    // leave the cone is set to 0 and its column is not moved again. Free
    // columns move either way; then the largest entries, which a small
    // move keeps in the cone; a zero entry of a bounded column stays.
    bool repair_round(const std::vector<std::size_t>& rows, std::int64_t& budget) {
        const auto is_free = [this](std::size_t j) {
            return !std::isfinite(lp_.lower[j]) && !std::isfinite(lp_.upper[j]);
        };
        const repair_orientation way{[this, is_free](std::size_t j) { return d_[j] != 0 || is_free(j); },
                                     [is_free](std::size_t j) { return is_free(j) ? 0 : 1; },
                                     [this](std::size_t i) { return rational(-activity_[i]); },
                                     [this](std::size_t j, const rational& d) { return leaves_cone(lp_, j, d); }};
        return repair_lines(rows, line_entries{m_.row_start, m_.row_col, m_.row_value}, way, d_, banned_, budget);
    }

    const lp_view& lp_;
    const exact_matrix& m_;
    std::vector<rational> d_;
    std::vector<char> banned_;
    std::vector<rational> activity_;
};

}  // namespace

exact_result ray(const lp_view& lp, const double* d) {
    exact_result result;
    exact_matrix m;
    if (d == nullptr || !build_matrix(lp, m)) return result;
    std::vector<rational> direction(lp.cols);
    for (std::size_t j = 0; j < lp.cols; ++j) {
        if (!std::isfinite(d[j])) return result;
        direction[j] = to_rational(d[j]);
        if (leaves_cone(lp, j, direction[j])) {
            result.decided = true;
            result.check = failed_check(certificate_fault::leaves_cone, j, d[j]);
            return result;
        }
    }
    exact_ray r(lp, m, std::move(direction));
    result.decided = true;
    if (!r.repair()) {
        const std::size_t i = r.first_moving_row();
        result.check = failed_check(certificate_fault::row_moves, i, i < lp.rows ? to_double(r.activity(i)) : 0.0);
        return result;
    }
    const double sense = lp.maximize ? -1.0 : 1.0;
    rational slope = 0;
    for (std::size_t j = 0; j < lp.cols; ++j)
        if (r.direction()[j] != 0) slope += to_rational(sense * lp.cost[j]) * r.direction()[j];
    certificate_check& c = result.check;
    c.bound = to_double(slope);
    c.value = c.bound;
    c.holds = slope < 0;
    c.fault = c.holds ? certificate_fault::none : certificate_fault::no_descent;
    return result;
}

}  // namespace zb::math::exact
