#include "math/qp_gap.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "math/ldl_factor.h"

namespace zb::math {

namespace {

using real = long double;

constexpr double c_inf = std::numeric_limits<double>::infinity();
// The round-off of a sum, as a share of the sum of its terms' magnitudes.
constexpr double c_round_off = 8.0 * std::numeric_limits<double>::epsilon();
// A d_j within this share of its terms counts as 0: the residual a point
// held in doubles can reach (a refined w is off the exact minimiser by a
// few units in the last place of each value, its residual by a few of its
// terms' rounding). Taken as 0 it moves the bound by d'Q^-1 d / 2, below
// 1e-12 of a unit objective at a condition of 1e12.
constexpr double c_zero_residual = 64.0 * std::numeric_limits<double>::epsilon();
// A column joins the refinement where its share of the gap at w, d_j (w_j -
// the bound d_j picks), is above this share of the objective's scale.
constexpr double c_column_gap_share = 1e-13;
// The least pivot of Q_SS's factor, and the shift of its diagonal where a
// pivot falls below it, as a share of its largest diagonal: small against
// the curvature of a condition of 1e12, so that each shifted round takes the
// residual down by about a hundred, and enough to keep a factor of a
// singular Q_SS positive.
constexpr double c_refinement_shift = 1e-14;
// The gap, as a share of the objective's scale, past which the bound is
// also taken at multipliers fitted to the point.
constexpr double c_fitted_gap_share = 1e-9;

size_t sz(int value) { return static_cast<size_t>(value); }

real magnitude(real value) { return value < 0 ? -value : value; }

// The objective and the bound's parts at a point w.
struct point_terms {
    std::vector<real> qw;       // (Qw)_j
    std::vector<real> qw_size;  // sum_k |Q_jk w_k|
    std::vector<real> d;        // c + Qw - A'y
    std::vector<real> d_size;   // the magnitudes of d's terms
    real objective = 0;         // c'w + 1/2 w'Qw
    real objective_size = 0;
    real bound = 0;  // -1/2 w'Qw + rows' and columns' terms
    real bound_size = 0;
    int unbounded_column = -1;
    double unbounded_share = 0.0;  // its |d_j| over the magnitudes of its terms
    bool bounded = true;
};

// The factor of a sparse symmetric matrix (diagonal, strict upper part by
// columns), shifted by c_refinement_shift of its largest diagonal where a
// pivot falls below that (a singular Q_SS).
class shifted_factor {
public:
    bool factor(int k, const std::vector<int>& start, const std::vector<int>& index, const std::vector<double>& value,
                std::vector<double> diag) {
        if (!ldl_.analyse(k, start, index, value, c_qp_gap_fill_limit) || ldl_.work() > c_qp_gap_work_limit)
            return false;
        double largest = 0.0;
        for (const double entry : diag) largest = std::max(largest, entry);
        const double shift = c_refinement_shift * largest;
        if (ldl_.factor(start, index, value, diag, ldl_pivot_rule::positive(0.0, shift)).factored()) return true;
        for (double& entry : diag) entry += shift;
        return ldl_.factor(start, index, value, diag, ldl_pivot_rule::positive(0.0, 0.5 * shift)).factored();
    }
    bool solve(std::vector<double>& x) const {
        ldl_.solve(x);
        return std::all_of(x.begin(), x.end(), [](double entry) { return std::isfinite(entry); });
    }

private:
    sparse_ldl ldl_;
};

// Solves the dense symmetric positive definite k x k system M x = b in place
// (Cholesky, M by rows); false where a pivot is not positive.
bool dense_solve(int k, std::vector<double> m, std::vector<double>& b) {
    const auto at = [&m, k](int i, int j) -> double& { return m[sz(i) * sz(k) + sz(j)]; };
    double largest = 0.0;
    for (int i = 0; i < k; i++) largest = std::max(largest, at(i, i));
    for (int i = 0; i < k; i++) at(i, i) += c_refinement_shift * largest;
    for (int j = 0; j < k; j++) {
        for (int p = 0; p < j; p++) at(j, j) -= at(j, p) * at(j, p);
        if (!(at(j, j) > 0)) return false;
        at(j, j) = std::sqrt(at(j, j));
        for (int i = j + 1; i < k; i++) {
            for (int p = 0; p < j; p++) at(i, j) -= at(i, p) * at(j, p);
            at(i, j) /= at(j, j);
        }
    }
    for (int i = 0; i < k; i++) {
        for (int p = 0; p < i; p++) b[sz(i)] -= at(i, p) * b[sz(p)];
        b[sz(i)] /= at(i, i);
    }
    for (int i = k - 1; i >= 0; i--) {
        for (int p = i + 1; p < k; p++) b[sz(i)] -= at(p, i) * b[sz(p)];
        b[sz(i)] /= at(i, i);
    }
    return std::all_of(b.begin(), b.end(), [](double entry) { return std::isfinite(entry); });
}

// The most rows whose multipliers a refinement round moves with w (a dense
// system of that size and as many solves with Q_SS's factor).
constexpr int c_joint_row_limit = 200;

class gap_check {
public:
    gap_check(const qp_view& model, std::span<const double> y, double dual_tolerance)
        : model_(model), dual_tolerance_(dual_tolerance) {
        const int n = model.num_col;
        y_.assign(sz(model.num_row), 0.0);
        for (int i = 0; i < model.num_row; i++) {
            const double yi = y[sz(i)];
            if (!std::isfinite(yi)) {
                finite_ = false;
                continue;
            }
            if ((yi > 0 && model.row_lower[sz(i)] == -c_inf) || (yi < 0 && model.row_upper[sz(i)] == c_inf)) continue;
            y_[sz(i)] = yi;
            const double side = yi > 0 ? model.row_lower[sz(i)] : model.row_upper[sz(i)];
            if (yi == 0) continue;
            row_terms_ += static_cast<real>(yi) * side;
            row_terms_size_ += magnitude(static_cast<real>(yi) * side);
        }
        aty_.assign(sz(n), 0);
        aty_size_.assign(sz(n), 0);
        for (int j = 0; j < n; j++)
            for (int el = model.a_start[sz(j)]; el < model.a_start[sz(j) + 1]; el++) {
                const real term = static_cast<real>(model.a_value[sz(el)]) * y_[sz(model.a_index[sz(el)])];
                aty_[sz(j)] += term;
                aty_size_[sz(j)] += magnitude(term);
            }
    }

    bool finite() const { return finite_; }
    // The multipliers the bound is taken with (those of a sign that points
    // to an infinite side as 0).
    const std::vector<double>& multipliers() const { return y_; }

    point_terms evaluate(std::span<const double> w) const {
        const qp_view& model = model_;
        const int n = model.num_col;
        point_terms terms;
        terms.qw.assign(sz(n), 0);
        terms.qw_size.assign(sz(n), 0);
        terms.d.assign(sz(n), 0);
        terms.d_size.assign(sz(n), 0);
        real half = 0;
        real half_size = 0;
        const bool has_q = !model.q_start.empty();
        for (int j = 0; j < n; j++) {
            if (has_q)
                for (int el = model.q_start[sz(j)]; el < model.q_start[sz(j) + 1]; el++) {
                    const real term = static_cast<real>(model.q_value[sz(el)]) * w[sz(model.q_index[sz(el)])];
                    terms.qw[sz(j)] += term;
                    terms.qw_size[sz(j)] += magnitude(term);
                }
            const real wj = w[sz(j)];
            const real cj = model.cost[sz(j)];
            half += wj * terms.qw[sz(j)] / 2;
            half_size += magnitude(wj) * terms.qw_size[sz(j)] / 2;
            terms.objective += cj * wj;
            terms.objective_size += magnitude(cj * wj);
            terms.d[sz(j)] = cj + terms.qw[sz(j)] - aty_[sz(j)];
            terms.d_size[sz(j)] = magnitude(cj) + terms.qw_size[sz(j)] + aty_size_[sz(j)];
        }
        terms.objective += half;
        terms.objective_size += half_size;
        terms.bound = row_terms_ - half;
        terms.bound_size = row_terms_size_ + half_size;
        for (int j = 0; j < n; j++) {
            const real dj = terms.d[sz(j)];
            const real round_off = c_zero_residual * terms.d_size[sz(j)];
            const double lower = model.col_lower[sz(j)];
            const double upper = model.col_upper[sz(j)];
            if (magnitude(dj) <= round_off) {
                // d_j is zero to its rounding; what it may be off by acts
                // over the column's finite bounds.
                const double reach =
                    std::max(lower == -c_inf ? 0.0 : std::fabs(lower), upper == c_inf ? 0.0 : std::fabs(upper));
                terms.bound_size += terms.d_size[sz(j)] * reach;
                continue;
            }
            const double side = dj > 0 ? lower : upper;
            // A column Q does not curve is linear, and no refinement of w
            // moves it: its d_j within the dual tolerance (a share of its
            // terms) counts as 0, as a solver's own optimality test takes it.
            if (!std::isfinite(side) && !(diagonal(j) > 0) &&
                magnitude(dj) <= dual_tolerance_ * std::max<real>(1, terms.d_size[sz(j)]))
                continue;
            if (!std::isfinite(side)) {
                terms.bounded = false;
                const double share = static_cast<double>(magnitude(dj) / terms.d_size[sz(j)]);
                if (terms.unbounded_column < 0 || share > terms.unbounded_share) {
                    terms.unbounded_column = j;
                    terms.unbounded_share = share;
                }
                continue;
            }
            terms.bound += dj * side;
            terms.bound_size += terms.d_size[sz(j)] * std::fabs(side);
        }
        return terms;
    }

    // The columns whose gap at w the bounds do not absorb and that Q curves.
    std::vector<int> refinement_columns(std::span<const double> w, const point_terms& terms, double scale) const {
        std::vector<int> columns;
        bool moving = false;
        for (int j = 0; j < model_.num_col; j++) {
            if (!(diagonal(j) > 0)) continue;
            const real dj = terms.d[sz(j)];
            const double lower = model_.col_lower[sz(j)];
            const double upper = model_.col_upper[sz(j)];
            // A column whose d_j is already 0 stays in where it is off its
            // bounds: each round solves for every column the others move.
            if (magnitude(dj) <= c_zero_residual * terms.d_size[sz(j)]) {
                if (w[sz(j)] != lower && w[sz(j)] != upper) columns.push_back(j);
                continue;
            }
            const double side = dj > 0 ? lower : upper;
            const real share = std::isfinite(side) ? dj * (static_cast<real>(w[sz(j)]) - side) : c_inf;
            if (!(share > c_column_gap_share * scale)) continue;
            columns.push_back(j);
            moving = true;
        }
        // Nothing to take down: the bound at w is what refinement gives.
        if (!moving) columns.clear();
        return columns;
    }

    // One round: w_S += dw_S with Q_SS dw_S = -d_S. Where rows hold
    // multipliers (y_i != 0) on S, their multipliers move with it: the step
    // solves Q_SS dw - A_RS' dy = -d_S with A_RS dw = 0 (d_S then 0 with
    // the rows' activity kept), by the Schur complement of Q_SS. False where
    // the factor does not go (fill, or a pivot lost to rounding).
    bool refine(const std::vector<int>& columns, const point_terms& terms, std::vector<double>& w,
                std::vector<double>& y) const {
        const int k = static_cast<int>(columns.size());
        std::vector<int> place(sz(model_.num_col), -1);
        for (int s = 0; s < k; s++) place[sz(columns[sz(s)])] = s;
        std::vector<int> start(sz(k) + 1, 0);
        std::vector<int> index;
        std::vector<double> value;
        std::vector<double> diag(sz(k), 0.0);
        for (int s = 0; s < k; s++) {
            const int j = columns[sz(s)];
            for (int el = model_.q_start[sz(j)]; el < model_.q_start[sz(j) + 1]; el++) {
                const int r = place[sz(model_.q_index[sz(el)])];
                if (r < 0) continue;
                if (r == s) {
                    diag[sz(s)] += model_.q_value[sz(el)];
                    continue;
                }
                index.push_back(r);
                value.push_back(model_.q_value[sz(el)]);
            }
            start[sz(s) + 1] = static_cast<int>(index.size());
        }
        shifted_factor factor;
        if (!factor.factor(k, start, index, value, diag)) return false;
        std::vector<double> step(sz(k));
        for (int s = 0; s < k; s++) step[sz(s)] = static_cast<double>(terms.d[sz(columns[sz(s)])]);
        if (!factor.solve(step)) return false;  // Q_SS^-1 d_S
        // The rows with a multiplier and a cell on S, each row's cells on S.
        std::vector<int> row_place(sz(model_.num_row), -1);
        std::vector<int> rows;
        std::vector<std::vector<double>> cells;
        for (int s = 0; s < k; s++) {
            const int j = columns[sz(s)];
            for (int el = model_.a_start[sz(j)]; el < model_.a_start[sz(j) + 1]; el++) {
                const int i = model_.a_index[sz(el)];
                if (y_[sz(i)] == 0.0) continue;
                if (row_place[sz(i)] < 0) {
                    row_place[sz(i)] = static_cast<int>(rows.size());
                    rows.push_back(i);
                    if (rows.size() > sz(c_joint_row_limit)) return step_only(columns, step, w);
                    cells.emplace_back(sz(k), 0.0);
                }
                cells[sz(row_place[sz(i)])][sz(s)] += model_.a_value[sz(el)];
            }
        }
        const int r = static_cast<int>(rows.size());
        if (r == 0) return step_only(columns, step, w);
        // u_t = Q_SS^-1 a_t; M = A_RS Q_SS^-1 A_RS'; M dy = A_RS Q_SS^-1 d_S.
        std::vector<std::vector<double>> u = cells;
        for (auto& column : u)
            if (!factor.solve(column)) return false;
        std::vector<double> m(sz(r) * sz(r), 0.0);
        std::vector<double> dy(sz(r), 0.0);
        for (int a = 0; a < r; a++) {
            for (int s = 0; s < k; s++) dy[sz(a)] += cells[sz(a)][sz(s)] * step[sz(s)];
            for (int b = 0; b < r; b++)
                for (int s = 0; s < k; s++) m[sz(a) * sz(r) + sz(b)] += cells[sz(a)][sz(s)] * u[sz(b)][sz(s)];
        }
        if (!dense_solve(r, std::move(m), dy)) return step_only(columns, step, w);
        // dw = Q_SS^-1 (A_RS' dy - d_S) = sum_t dy_t u_t - Q_SS^-1 d_S.
        for (int a = 0; a < r; a++)
            for (int s = 0; s < k; s++) step[sz(s)] -= dy[sz(a)] * u[sz(a)][sz(s)];
        for (int s = 0; s < k; s++) w[sz(columns[sz(s)])] -= step[sz(s)];
        for (int a = 0; a < r; a++) y[sz(rows[sz(a)])] += dy[sz(a)];
        return true;
    }

private:
    // w_S -= Q_SS^-1 d_S, the multipliers as they are.
    static bool step_only(const std::vector<int>& columns, const std::vector<double>& step, std::vector<double>& w) {
        for (size_t s = 0; s < columns.size(); s++) w[sz(columns[s])] -= step[s];
        return true;
    }

    double diagonal(int j) const {
        if (model_.q_start.empty()) return 0.0;
        double value = 0.0;
        for (int el = model_.q_start[sz(j)]; el < model_.q_start[sz(j) + 1]; el++)
            if (model_.q_index[sz(el)] == j) value += model_.q_value[sz(el)];
        return value;
    }

    const qp_view& model_;
    double dual_tolerance_;
    std::vector<double> y_;
    std::vector<real> aty_;
    std::vector<real> aty_size_;
    real row_terms_ = 0;
    real row_terms_size_ = 0;
    bool finite_ = true;
};

double bound_of(const point_terms& terms, double offset) {
    return terms.bounded ? static_cast<double>(terms.bound) + offset : -c_inf;
}

// The most products of row pairs the multipliers' normal equations may take.
constexpr int64_t c_multiplier_pair_limit = 5'000'000;

// Multipliers of the rows the given y holds (y_i != 0) that fit the
// gradient g = c + Qx best, in the least squares sense, on the columns F
// inside their bounds or whose d_j at y points to an infinite bound:
// (A_RF A_RF') y_R = A_RF g_F. A solver that ends on
// iterative steps leaves its multipliers off by their accuracy, and the
// bound with them off by as much times the rows' reach; these are as exact
// as x allows. Empty where there is nothing to fit or the system does not
// factor.
std::vector<double> fitted_multipliers(const qp_view& model, std::span<const double> x, std::span<const double> y) {
    const int n = model.num_col;
    const int m = model.num_row;
    std::vector<int> place(sz(m), -1);
    int k = 0;
    for (int i = 0; i < m; i++)
        if (y[sz(i)] != 0.0 && std::isfinite(y[sz(i)])) place[sz(i)] = k++;
    if (k == 0) return {};
    std::vector<std::vector<std::pair<int, double>>> upper(sz(k));
    std::vector<double> diag(sz(k), 0.0);
    std::vector<double> rhs(sz(k), 0.0);
    int64_t pairs = 0;
    std::vector<std::pair<int, double>> cells;
    for (int j = 0; j < n; j++) {
        real g = model.cost[sz(j)];
        if (!model.q_start.empty())
            for (int el = model.q_start[sz(j)]; el < model.q_start[sz(j) + 1]; el++)
                g += static_cast<real>(model.q_value[sz(el)]) * x[sz(model.q_index[sz(el)])];
        cells.clear();
        real d = g;
        for (int el = model.a_start[sz(j)]; el < model.a_start[sz(j) + 1]; el++) {
            const int r = place[sz(model.a_index[sz(el)])];
            if (r < 0) continue;
            cells.emplace_back(r, model.a_value[sz(el)]);
            d -= static_cast<real>(model.a_value[sz(el)]) * y[sz(model.a_index[sz(el)])];
        }
        // The columns inside their bounds, and those at a bound whose d_j
        // points to an infinite one: d_j = 0 is what they need.
        const double low = model.col_lower[sz(j)];
        const double up = model.col_upper[sz(j)];
        const bool inside = x[sz(j)] != low && x[sz(j)] != up;
        const bool open = (d > 0 && low == -c_inf) || (d < 0 && up == c_inf);
        if (!inside && !open) continue;
        pairs += static_cast<int64_t>(cells.size() * cells.size());
        if (pairs > c_multiplier_pair_limit) return {};
        for (const auto& [r, a] : cells) {
            rhs[sz(r)] += static_cast<double>(a * g);
            for (const auto& [s, b] : cells) {
                if (s == r) diag[sz(r)] += a * b;
                if (s < r) upper[sz(r)].emplace_back(s, a * b);
            }
        }
    }
    std::vector<int> start(1, 0);
    std::vector<int> index;
    std::vector<double> value;
    for (auto& column : upper) {
        std::sort(column.begin(), column.end());
        for (size_t e = 0; e < column.size(); e++) {
            if (e > 0 && column[e].first == column[e - 1].first) {
                value.back() += column[e].second;
                continue;
            }
            index.push_back(column[e].first);
            value.push_back(column[e].second);
        }
        start.push_back(static_cast<int>(index.size()));
    }
    shifted_factor factor;
    if (!factor.factor(k, start, index, value, diag) || !factor.solve(rhs)) return {};
    std::vector<double> fitted(sz(m), 0.0);
    for (int i = 0; i < m; i++)
        if (place[sz(i)] >= 0) fitted[sz(i)] = rhs[sz(place[sz(i)])];
    return fitted;
}

qp_gap_result gap_at_multipliers(const qp_view& model, std::span<const double> x, std::span<const double> y,
                                 double dual_tolerance, int refinement_rounds) {
    qp_gap_result result;
    const gap_check check(model, y, dual_tolerance);
    const point_terms at_x = check.evaluate(x);
    result.objective = static_cast<double>(at_x.objective) + model.offset;
    const double objective_round_off = c_round_off * static_cast<double>(at_x.objective_size);
    result.refined.assign(x.begin(), x.end());
    result.refined_objective = result.objective;
    if (!check.finite() || !std::isfinite(result.objective)) {
        result.bound = -c_inf;
        return result;
    }
    result.bound = bound_of(at_x, model.offset);
    result.unbounded_column = at_x.unbounded_column;
    result.unbounded_share = at_x.unbounded_share;
    result.round_off = objective_round_off + c_round_off * static_cast<double>(at_x.bound_size);
    const double scale = result.scale();
    std::vector<double> w(x.begin(), x.end());
    std::vector<double> multipliers = check.multipliers();
    point_terms terms = at_x;
    for (int round = 0; round < refinement_rounds; round++) {
        const gap_check current(model, multipliers, dual_tolerance);
        const std::vector<int> columns = current.refinement_columns(w, terms, scale);
        if (columns.empty() || !current.refine(columns, terms, w, multipliers)) break;
        terms = gap_check(model, multipliers, dual_tolerance).evaluate(w);
        const double bound = bound_of(terms, model.offset);
        const double round_off = objective_round_off + c_round_off * static_cast<double>(terms.bound_size);
        if (!std::isfinite(static_cast<double>(terms.objective))) break;
        // Every round's bound holds; the best, net of its round-off, is kept.
        if (bound - round_off > result.bound - result.round_off || !(result.bound > -c_inf)) {
            if (!(bound > -c_inf) && result.bound > -c_inf) continue;
            result.bound = bound;
            result.round_off = round_off;
            result.unbounded_column = terms.unbounded_column;
            result.unbounded_share = terms.unbounded_share;
            result.refined = w;
            result.refined_objective = static_cast<double>(terms.objective) + model.offset;
        }
    }
    const double refined_round_off = objective_round_off;
    result.refined_better = result.refined_objective < result.objective - 2.0 * refined_round_off;
    return result;
}

}  // namespace

double qp_gap_result::gap() const {
    if (!(bound > -c_inf) || !std::isfinite(objective)) return c_inf;
    return std::max(0.0, objective - bound - round_off);
}

double qp_gap_result::scale() const { return std::max(1.0, std::fabs(objective)); }

bool qp_gap_result::within(double tolerance) const { return gap() <= tolerance * scale(); }

qp_gap_result qp_dual_gap(const qp_view& model, std::span<const double> x, std::span<const double> y,
                          double dual_tolerance, int refinement_rounds) {
    qp_gap_result result = gap_at_multipliers(model, x, y, dual_tolerance, refinement_rounds);
    // A gap above the rounding of the multipliers given: the bound is taken
    // again with the rows' multipliers fitted to x, and the better kept.
    if (result.within(c_fitted_gap_share)) return result;
    const std::vector<double> fitted = fitted_multipliers(model, x, y);
    if (fitted.empty()) return result;
    qp_gap_result again = gap_at_multipliers(model, x, fitted, dual_tolerance, refinement_rounds);
    if (again.bound - again.round_off > result.bound - result.round_off) return again;
    return result;
}

}  // namespace zb::math
