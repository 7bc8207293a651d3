// The certificate of a convex QP's OPTIMUM: the Wolfe bound of a point and
// row multipliers, proven as the dual bound of the LP that linearises the
// objective at that point (math/certificate.h), and the refinement of the
// point and the multipliers that makes the bound as tight as the point's
// neighbourhood allows.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "math/certificate.h"
#include "math/certificate_refine.h"
#include "math/compensated_sum.h"
#include "math/ldl_factor.h"

namespace zb::math {

namespace {

using real = long double;

constexpr double c_inf = std::numeric_limits<double>::infinity();
constexpr double c_long_unit = static_cast<double>(std::numeric_limits<long double>::epsilon()) / 2;

std::size_t sz(int value) { return static_cast<std::size_t>(value); }
real magnitude(real value) { return value < 0 ? -value : value; }

// The bound of the round-off of `count` terms of total size `size` summed
// in long double and rounded once to `value`.
double long_round_off(std::size_t count, double size, double value) {
    return c_farkas_ulps * static_cast<double>(count + 1) * c_long_unit * size + c_unit_round_off * std::fabs(value);
}

struct quad_cell {
    std::size_t i = 0;
    std::size_t j = 0;
    double q = 0.0;
};

// A matrix by compressed columns.
struct columns {
    std::vector<int> start;
    std::vector<int> index;
    std::vector<double> value;
};

struct triplet {
    std::size_t row = 0;
    std::size_t col = 0;
    double value = 0.0;
};

columns compress(std::size_t cols, const std::vector<triplet>& cells) {
    columns c;
    c.start.assign(cols + 1, 0);
    for (const triplet& t : cells) ++c.start[t.col + 1];
    for (std::size_t j = 0; j < cols; ++j) c.start[j + 1] += c.start[j];
    std::vector<int> next(c.start.begin(), c.start.end() - 1);
    c.index.assign(cells.size(), 0);
    c.value.assign(cells.size(), 0.0);
    for (const triplet& t : cells) {
        const std::size_t at = sz(next[t.col]++);
        c.index[at] = static_cast<int>(t.row);
        c.value[at] = t.value;
    }
    return c;
}

// The QP in minimising form: its costs and cells negated for a
// maximisation, H = the Hessian of q (q_ij at (i, j) and (j, i), 2 q_jj on
// the diagonal: each an exact double of a cell), A by columns.
struct qp_data {
    const lp_view* lp = nullptr;
    std::size_t n = 0;
    std::size_t m = 0;
    double sense = 1.0;
    double offset = 0.0;
    std::vector<double> cost;
    std::vector<quad_cell> quad;
    columns h;
    columns a;
    bool finite = true;

    double diagonal(std::size_t j) const {
        double value = 0.0;
        for (int el = h.start[j]; el < h.start[j + 1]; ++el)
            if (sz(h.index[sz(el)]) == j) value += h.value[sz(el)];
        return value;
    }
};

qp_data data_of(const lp_view& lp, const lp_cells& q) {
    qp_data d;
    d.lp = &lp;
    d.n = lp.cols;
    d.m = lp.rows;
    d.sense = lp.maximize ? -1.0 : 1.0;
    d.offset = d.sense * lp.offset;
    d.cost.assign(lp.cost, lp.cost + lp.cols);
    for (double& c : d.cost) c *= d.sense;
    std::vector<triplet> h_cells;
    q.visit([&](std::size_t i, std::size_t j, double v) {
        if (i >= d.n || j >= d.n || v == 0.0) return;
        if (!std::isfinite(v)) d.finite = false;
        const double value = d.sense * v;
        d.quad.push_back({i, j, value});
        if (i == j) {
            h_cells.push_back({i, i, 2.0 * value});
        } else {
            h_cells.push_back({i, j, value});
            h_cells.push_back({j, i, value});
        }
    });
    d.h = compress(d.n, h_cells);
    std::vector<triplet> a_cells;
    lp.cells->visit([&](std::size_t i, std::size_t j, double v) {
        if (i < d.m && j < d.n && v != 0.0) a_cells.push_back({i, j, v});
    });
    d.a = compress(d.n, a_cells);
    return d;
}

// The objective c'x + q(x) + offset of the minimisation at x, with the size
// of its terms.
struct objective_terms {
    double value = 0.0;
    double size = 0.0;
    std::size_t count = 0;
    bool finite = true;

    double round_off() const { return long_round_off(count, size, value); }
    // The size the tolerance is taken of: |objective|, and below 1 no less
    // than the size of its terms (up to 1). Not max(1, |objective|): an
    // objective whose terms are all 1e-4 would be held to 1e-6 absolute, a
    // hundredth of itself, and any point of an objective scaled down far
    // enough would pass. Not the size of the terms alone either: a
    // least-squares objective of -58.7 whose terms reach 1e3 would be held
    // only to 1e-3 of itself.
    double scale() const { return std::max(std::fabs(value), std::min(1.0, size)); }
};

objective_terms objective_at(const qp_data& d, const double* x) {
    objective_terms o;
    real sum = d.offset;
    o.size = std::fabs(d.offset);
    const auto add = [&o, &sum](real term) {
        sum += term;
        o.size += static_cast<double>(magnitude(term));
        ++o.count;
    };
    for (std::size_t j = 0; j < d.n; ++j) {
        if (!std::isfinite(x[j])) o.finite = false;
        add(static_cast<real>(d.cost[j]) * x[j]);
    }
    for (const quad_cell& c : d.quad) add(static_cast<real>(c.q) * x[c.i] * x[c.j]);
    o.value = static_cast<double>(sum);
    if (!std::isfinite(o.value) || !std::isfinite(o.size)) o.finite = false;
    return o;
}

// The LP of the objective linearised at w:
//     min c'x + w_K't_K + offset  s.t.  the rows,  H_K x - t_K = 0,  the bounds
// over the columns K where w_k is not 0 and H has a cell (the others add
// nothing), t free. Its rows and cells come first as the model's.
class wolfe_lp final : public lp_cells {
public:
    wolfe_lp(const qp_data& d, const std::vector<double>& w) : d_(d) {
        place_.assign(d.n, -1);
        for (std::size_t k = 0; k < d.n; ++k)
            if (w[k] != 0.0 && d.h.start[k + 1] > d.h.start[k]) {
                place_[k] = static_cast<int>(kept_.size());
                kept_.push_back(k);
            }
        const std::size_t k = kept_.size();
        const lp_view& lp = *d.lp;
        cost_ = d.cost;
        lower_.assign(lp.lower, lp.lower + d.n);
        upper_.assign(lp.upper, lp.upper + d.n);
        row_lower_.assign(lp.row_lower, lp.row_lower + d.m);
        row_upper_.assign(lp.row_upper, lp.row_upper + d.m);
        for (const std::size_t c : kept_) cost_.push_back(w[c]);
        lower_.resize(d.n + k, -c_inf);
        upper_.resize(d.n + k, c_inf);
        row_lower_.resize(d.m + k, 0.0);
        row_upper_.resize(d.m + k, 0.0);
        view_.rows = d.m + k;
        view_.cols = d.n + k;
        view_.cost = cost_.data();
        view_.lower = lower_.data();
        view_.upper = upper_.data();
        view_.row_lower = row_lower_.data();
        view_.row_upper = row_upper_.data();
        view_.offset = d.offset;
        view_.maximize = false;
        view_.cells = this;
    }

    void visit(const visitor& cell) const override {
        for (std::size_t j = 0; j < d_.n; ++j)
            for (int el = d_.a.start[j]; el < d_.a.start[j + 1]; ++el)
                cell(sz(d_.a.index[sz(el)]), j, d_.a.value[sz(el)]);
        for (std::size_t j = 0; j < d_.n; ++j)
            for (int el = d_.h.start[j]; el < d_.h.start[j + 1]; ++el) {
                const int p = place_[sz(d_.h.index[sz(el)])];
                if (p >= 0) cell(d_.m + sz(p), j, d_.h.value[sz(el)]);
            }
        for (std::size_t p = 0; p < kept_.size(); ++p) cell(d_.m + p, d_.n + p, -1.0);
    }

    const lp_view& view() const { return view_; }

    // The model's column a column of this LP stands for (t_k: k).
    std::size_t model_column(std::size_t j) const { return j < d_.n ? j : kept_[std::min(j - d_.n, kept_.size() - 1)]; }

    // The point (w, H_K w) whose objective is f(w) + q(w): its gap to the
    // LP's bound is the QP's gap at w.
    std::vector<double> point(const std::vector<double>& w) const {
        std::vector<double> p(w);
        std::vector<real> t(kept_.size(), 0.0L);
        for (std::size_t j = 0; j < d_.n; ++j)
            for (int el = d_.h.start[j]; el < d_.h.start[j + 1]; ++el) {
                const int at = place_[sz(d_.h.index[sz(el)])];
                if (at >= 0) t[sz(at)] += static_cast<real>(d_.h.value[sz(el)]) * w[j];
            }
        for (const real v : t) p.push_back(static_cast<double>(v));
        return p;
    }

    // The multipliers (y, -w_K): t's reduced costs w_k - w_k are exactly 0.
    std::vector<double> multipliers(const std::vector<double>& y, const std::vector<double>& w) const {
        std::vector<double> all(y);
        for (const std::size_t c : kept_) all.push_back(-w[c]);
        return all;
    }

private:
    const qp_data& d_;
    std::vector<int> place_;
    std::vector<std::size_t> kept_;
    std::vector<double> cost_;
    std::vector<double> lower_;
    std::vector<double> upper_;
    std::vector<double> row_lower_;
    std::vector<double> row_upper_;
    lp_view view_;
};

// The QP's bound at w and the minimising multipliers y, at its safe end
// (-inf where the LP's bound is none), the LP's check, and what proved it.
struct wolfe_bound {
    double safe = -c_inf;
    certificate_check check;
    qp_bound_proof proof;
};

// The bound of the LP linearised at w by its multipliers `high` (+ `low`,
// empty for none), each of the LP's rows.
wolfe_bound bound_of(const qp_data& d, const wolfe_lp& lp, const std::vector<double>& w, std::vector<double> high,
                     std::vector<double> low, double tolerance) {
    wolfe_bound b;
    const std::vector<double> point = lp.point(w);
    // The LP's tolerance in its own scale, max(1, |f(w) + q(w)|), from
    // max(1, |f(w)|): it only steers which multipliers the LP's check tries
    // (the QP's gap is held to its own limit by the caller), and a share
    // of terms of 1e-3 would leave it below the round-off the LP's check
    // can close.
    const objective_terms at_w = objective_at(d, w.data());
    real half = 0.0L;
    double half_size = 0.0;
    for (const quad_cell& c : d.quad) {
        const real term = static_cast<real>(c.q) * w[c.i] * w[c.j];
        half += term;
        half_size += static_cast<double>(magnitude(term));
    }
    const double lp_value = at_w.value + static_cast<double>(half);
    const double lp_tolerance = tolerance * std::max(1.0, std::fabs(at_w.value)) / std::max(1.0, std::fabs(lp_value));
    double_length_multipliers refined;
    b.check = refine::check_dual_bound_with(lp.view(), point.data(), high.data(), low.empty() ? nullptr : low.data(),
                                            lp_tolerance, false, &refined);
    const certificate_fault f = b.check.fault;
    if (f == certificate_fault::open_column_bound && b.check.index < lp.view().cols)
        b.check.index = lp.model_column(b.check.index);
    if (f != certificate_fault::none && f != certificate_fault::gap) return b;
    if (!std::isfinite(b.check.bound)) return b;
    const double q_w = static_cast<double>(half);
    b.safe = b.check.bound - q_w - long_round_off(d.quad.size(), half_size, q_w) -
             c_unit_round_off * std::fabs(b.check.bound - q_w);
    b.proof.at = w;
    if (!refined.high.empty()) {
        b.proof.high = std::move(refined.high);
        b.proof.low = std::move(refined.low);
    } else {
        b.proof.high = std::move(high);
        b.proof.low = std::move(low);
    }
    return b;
}

wolfe_bound bound_at(const qp_data& d, const std::vector<double>& w, const std::vector<double>& y, double tolerance) {
    const wolfe_lp lp(d, w);
    return bound_of(d, lp, w, lp.multipliers(y, w), {}, tolerance);
}

// The bound of a proof handed on; none (-inf) where it does not fit the
// model.
wolfe_bound bound_of_proof(const qp_data& d, const qp_bound_proof& proof, double tolerance) {
    if (proof.at.size() != d.n) return {};
    const wolfe_lp lp(d, proof.at);
    if (proof.high.size() != lp.view().rows || (!proof.low.empty() && proof.low.size() != proof.high.size())) return {};
    return bound_of(d, lp, proof.at, proof.high, proof.low, tolerance);
}

// The most entries below the diagonal the factor of H_SS may hold, and the
// most multiply-adds it may take (about a second): past either, the point
// is not refined.
constexpr int64_t c_refine_fill_limit = 5'000'000;
constexpr double c_refine_work_limit = 1e9;
// A gradient entry within this share of its terms is 0 to the refinement:
// below the round-off bound within which the dual bound does not read its
// sign (a point held in doubles reaches it: its rounding moves the gradient
// by a unit in the last place of its terms), so that the refined point's
// bound is finite wherever the doubles allow it.
constexpr double c_zero_residual = 2.0 * std::numeric_limits<double>::epsilon();
// A column joins the refinement where its share of the gap at w, d_j (w_j -
// the bound d_j picks), is above this share of the objective's scale.
constexpr double c_column_gap_share = 1e-13;
// The shift of H_SS's diagonal where a pivot falls below it, as a share of
// its largest diagonal: small against the curvature of a condition of
// 1e12, and enough to keep the factor of a singular H_SS positive.
constexpr double c_refinement_shift = 1e-14;
// The most rows whose multipliers a refinement round moves with w.
constexpr int c_joint_row_limit = 200;
// The most products of row pairs the multipliers' normal equations take.
constexpr int64_t c_multiplier_pair_limit = 5'000'000;
// The Newton rounds of one refinement.
constexpr int c_refinement_rounds = 6;

// The factor of a sparse symmetric matrix (diagonal, strict part by
// columns), shifted where a pivot falls below c_refinement_shift of the
// largest diagonal.
class shifted_factor {
public:
    bool factor(int k, const std::vector<int>& start, const std::vector<int>& index, const std::vector<double>& value,
                std::vector<double> diag) {
        if (!ldl_.analyse(k, start, index, value, c_refine_fill_limit) || ldl_.work() > c_refine_work_limit)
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
// (Cholesky, M by rows, its diagonal shifted as above); false where a pivot
// is not positive.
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

// The multipliers a bound can use: a sign that selects an infinite side is
// 0, as in the dual bound.
std::vector<double> usable_multipliers(const qp_data& d, const std::vector<double>& y) {
    std::vector<double> u(y);
    for (std::size_t i = 0; i < d.m; ++i)
        if (!std::isfinite(u[i]) || (u[i] > 0 && !std::isfinite(d.lp->row_lower[i])) ||
            (u[i] < 0 && !std::isfinite(d.lp->row_upper[i])))
            u[i] = 0.0;
    return u;
}

// The gradient of the Lagrangian, d = c + Hw - A'y, in long double, and the
// size of its terms: what the refinement steers by (the bound reads its own
// compensated sums).
struct gradient {
    std::vector<real> d;
    std::vector<real> size;
};

gradient gradient_at(const qp_data& d, const std::vector<double>& w, const std::vector<double>& y) {
    gradient g{std::vector<real>(d.n, 0.0L), std::vector<real>(d.n, 0.0L)};
    for (std::size_t j = 0; j < d.n; ++j) {
        real sum = d.cost[j];
        real size = magnitude(d.cost[j]);
        for (int el = d.h.start[j]; el < d.h.start[j + 1]; ++el) {
            const real term = static_cast<real>(d.h.value[sz(el)]) * w[sz(d.h.index[sz(el)])];
            sum += term;
            size += magnitude(term);
        }
        for (int el = d.a.start[j]; el < d.a.start[j + 1]; ++el) {
            const real term = static_cast<real>(d.a.value[sz(el)]) * y[sz(d.a.index[sz(el)])];
            sum -= term;
            size += magnitude(term);
        }
        g.d[j] = sum;
        g.size[j] = size;
    }
    return g;
}

// The columns whose gap at w the bounds do not absorb and that H curves;
// empty where none has a gap to take down.
std::vector<int> refinement_columns(const qp_data& d, const std::vector<double>& w, const gradient& g, double scale) {
    std::vector<int> cols;
    bool moving = false;
    for (std::size_t j = 0; j < d.n; ++j) {
        if (!(d.diagonal(j) > 0)) continue;
        const real dj = g.d[j];
        const double lower = d.lp->lower[j];
        const double upper = d.lp->upper[j];
        // A column whose gradient is already 0 stays in where it is off its
        // bounds: each round solves for every column the others move.
        if (magnitude(dj) <= c_zero_residual * g.size[j]) {
            if (w[j] != lower && w[j] != upper) cols.push_back(static_cast<int>(j));
            continue;
        }
        const double side = dj > 0 ? lower : upper;
        const real share = std::isfinite(side) ? dj * (static_cast<real>(w[j]) - side) : c_inf;
        if (!(share > c_column_gap_share * scale)) continue;
        cols.push_back(static_cast<int>(j));
        moving = true;
    }
    if (!moving) cols.clear();
    return cols;
}

// H_SS by the factor's layout: the strict part by columns, the diagonal.
bool factor_of_block(const qp_data& d, const std::vector<int>& cols, shifted_factor& factor) {
    const int k = static_cast<int>(cols.size());
    std::vector<int> place(d.n, -1);
    for (int s = 0; s < k; s++) place[sz(cols[sz(s)])] = s;
    std::vector<int> start(sz(k) + 1, 0);
    std::vector<int> index;
    std::vector<double> value;
    std::vector<double> diag(sz(k), 0.0);
    for (int s = 0; s < k; s++) {
        const std::size_t j = sz(cols[sz(s)]);
        for (int el = d.h.start[j]; el < d.h.start[j + 1]; el++) {
            const int r = place[sz(d.h.index[sz(el)])];
            if (r < 0) continue;
            if (r == s) {
                diag[sz(s)] += d.h.value[sz(el)];
                continue;
            }
            index.push_back(r);
            value.push_back(d.h.value[sz(el)]);
        }
        start[sz(s) + 1] = static_cast<int>(index.size());
    }
    return factor.factor(k, start, index, value, diag);
}

// One Newton round: w_S += dw_S with H_SS dw_S = -d_S. Where rows hold
// multipliers on S, they move with it: H_SS dw - A_RS' dy = -d_S with
// A_RS dw = 0, by the Schur complement of H_SS. False where the factor
// does not go.
bool newton_round(const qp_data& d, const std::vector<int>& cols, const gradient& g, std::vector<double>& w,
                  std::vector<double>& y) {
    const int k = static_cast<int>(cols.size());
    shifted_factor factor;
    if (!factor_of_block(d, cols, factor)) return false;
    std::vector<double> step(sz(k));
    for (int s = 0; s < k; s++) step[sz(s)] = static_cast<double>(g.d[sz(cols[sz(s)])]);
    if (!factor.solve(step)) return false;
    std::vector<int> row_place(d.m, -1);
    std::vector<int> rows;
    std::vector<std::vector<double>> cells;
    bool joint = true;
    for (int s = 0; s < k && joint; s++) {
        const std::size_t j = sz(cols[sz(s)]);
        for (int el = d.a.start[j]; el < d.a.start[j + 1] && joint; el++) {
            const std::size_t i = sz(d.a.index[sz(el)]);
            if (y[i] == 0.0) continue;
            if (row_place[i] < 0) {
                row_place[i] = static_cast<int>(rows.size());
                rows.push_back(static_cast<int>(i));
                joint = rows.size() <= sz(c_joint_row_limit);
                cells.emplace_back(sz(k), 0.0);
            }
            cells[sz(row_place[i])][sz(s)] += d.a.value[sz(el)];
        }
    }
    const int r = joint ? static_cast<int>(rows.size()) : 0;
    std::vector<double> dy(sz(r), 0.0);
    std::vector<std::vector<double>> u;
    if (r > 0) {
        // u_t = H_SS^-1 a_t; M = A_RS H_SS^-1 A_RS'; M dy = A_RS H_SS^-1 d_S.
        u = cells;
        for (auto& column : u)
            if (!factor.solve(column)) return false;
        std::vector<double> m(sz(r) * sz(r), 0.0);
        for (int a = 0; a < r; a++) {
            for (int s = 0; s < k; s++) dy[sz(a)] += cells[sz(a)][sz(s)] * step[sz(s)];
            for (int b = 0; b < r; b++)
                for (int s = 0; s < k; s++) m[sz(a) * sz(r) + sz(b)] += cells[sz(a)][sz(s)] * u[sz(b)][sz(s)];
        }
        if (!dense_solve(r, std::move(m), dy)) dy.assign(sz(r), 0.0);
    }
    for (int a = 0; a < r; a++)
        for (int s = 0; s < k; s++) step[sz(s)] -= dy[sz(a)] * u[sz(a)][sz(s)];
    for (int s = 0; s < k; s++) w[sz(cols[sz(s)])] -= step[sz(s)];
    for (int a = 0; a < r; a++) y[sz(rows[sz(a)])] += dy[sz(a)];
    return true;
}

// Where a value lies within c_active_share of a finite side (of the side's
// size, and of `terms`, the size of the terms that sum to it, at least 1),
// the side is taken as active in the fit of the multipliers: a point a
// solver keeps to its feasibility tolerance lies that near its active
// sides. Any multipliers give a valid bound; these only choose them.
constexpr double c_active_share = 1e-6;

bool near_side(double value, double side, double terms) {
    return std::isfinite(side) && std::fabs(value - side) <= c_active_share * std::max({1.0, std::fabs(side), terms});
}

// The weight of a column at a bound in the fit of the multipliers, beside
// 1 for one inside its bounds.
constexpr double c_bound_column_weight = 1e-6;

// Multipliers of the rows `fit` names that fit the gradient g = c + Hx best
// in the least squares sense, on the columns inside their bounds or whose
// d_j at y points to an infinite bound (and, weighted lightly, the others):
// (A_RF W A_RF') y_R = A_RF W g_F. A
// solver that ends on iterative steps leaves its multipliers off by their
// accuracy; these are as exact as x allows. Empty where nothing fits.
std::vector<double> fitted_multipliers(const qp_data& d, const std::vector<double>& x, const std::vector<double>& y,
                                       const std::vector<char>& fit) {
    std::vector<int> place(d.m, -1);
    int k = 0;
    for (std::size_t i = 0; i < d.m; i++)
        if (fit[i]) place[i] = k++;
    if (k == 0) return {};
    std::vector<std::vector<std::pair<int, double>>> upper(sz(k));
    std::vector<double> diag(sz(k), 0.0);
    std::vector<double> rhs(sz(k), 0.0);
    int64_t pairs = 0;
    std::vector<std::pair<int, double>> cells;
    const gradient at_x = gradient_at(d, x, std::vector<double>(d.m, 0.0));
    const gradient at_y = gradient_at(d, x, y);
    for (std::size_t j = 0; j < d.n; j++) {
        cells.clear();
        for (int el = d.a.start[j]; el < d.a.start[j + 1]; el++) {
            const int r = place[sz(d.a.index[sz(el)])];
            if (r >= 0) cells.emplace_back(r, d.a.value[sz(el)]);
        }
        const double low = d.lp->lower[j];
        const double up = d.lp->upper[j];
        const real dj = at_y.d[j];
        const bool inside = !near_side(x[j], low, 0.0) && !near_side(x[j], up, 0.0);
        const bool open = (dj > 0 && low == -c_inf) || (dj < 0 && up == c_inf);
        // A column at a bound weighs little: its reduced cost need not be 0,
        // but without it rows that no free column spans have no multiplier
        // (a system without full rank).
        const double weight = inside || open ? 1.0 : c_bound_column_weight;
        pairs += static_cast<int64_t>(cells.size() * cells.size());
        if (pairs > c_multiplier_pair_limit) return {};
        const double g = static_cast<double>(at_x.d[j]);
        for (const auto& [r, a] : cells) {
            rhs[sz(r)] += weight * a * g;
            for (const auto& [s, b] : cells) {
                if (s == r) diag[sz(r)] += weight * a * b;
                if (s < r) upper[sz(r)].emplace_back(s, weight * a * b);
            }
        }
    }
    std::vector<int> start(1, 0);
    std::vector<int> index;
    std::vector<double> value;
    for (auto& column : upper) {
        std::sort(column.begin(), column.end());
        for (std::size_t e = 0; e < column.size(); e++) {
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
    std::vector<double> fitted(d.m, 0.0);
    for (std::size_t i = 0; i < d.m; i++)
        if (place[i] >= 0) fitted[i] = rhs[sz(place[i])];
    return fitted;
}

// The rows x keeps at a finite side: where no multipliers are given, the
// rows they are fitted on.
std::vector<char> rows_at_a_side(const qp_data& d, const std::vector<double>& x) {
    std::vector<real> activity(d.m, 0.0L);
    std::vector<double> size(d.m, 0.0);
    for (std::size_t j = 0; j < d.n; ++j)
        for (int el = d.a.start[j]; el < d.a.start[j + 1]; ++el) {
            const real term = static_cast<real>(d.a.value[sz(el)]) * x[j];
            activity[sz(d.a.index[sz(el)])] += term;
            size[sz(d.a.index[sz(el)])] += static_cast<double>(magnitude(term));
        }
    std::vector<char> at(d.m, 0);
    for (std::size_t i = 0; i < d.m; ++i) {
        const double v = static_cast<double>(activity[i]);
        for (const double side : {d.lp->row_lower[i], d.lp->row_upper[i]})
            if (near_side(v, side, size[i])) at[i] = 1;
    }
    return at;
}

// The search for the best bound: each candidate (w, y) is a bound; the
// best at its safe end is kept, with the point it was taken at.
struct best_bound {
    wolfe_bound bound;
    std::vector<double> w;
};

void consider(best_bound& best, const qp_data& d, const std::vector<double>& w, const std::vector<double>& y,
              double tolerance) {
    const wolfe_bound b = bound_at(d, w, y, tolerance);
    if (best.w.empty() || b.safe > best.bound.safe) {
        best.bound = b;
        best.w = w;
    }
}

// What the bounds are held to: the point's objective and the gap allowed.
struct gap_target {
    double objective = 0.0;
    double limit = 0.0;
    double scale = 1.0;
    bool met(const best_bound& best) const { return objective - best.bound.safe <= limit; }
};

// Newton rounds from (x, y), each round's bound considered, until one
// proves the point.
void refine_from(best_bound& best, const qp_data& d, const std::vector<double>& x, std::vector<double> y,
                 const gap_target& target, double tolerance) {
    std::vector<double> w(x);
    for (int round = 0; round < c_refinement_rounds && !target.met(best); ++round) {
        const gradient g = gradient_at(d, w, y);
        const std::vector<int> cols = refinement_columns(d, w, g, target.scale);
        if (cols.empty() || !newton_round(d, cols, g, w, y)) return;
        if (!std::all_of(w.begin(), w.end(), [](double v) { return std::isfinite(v); })) return;
        consider(best, d, w, y, tolerance);
    }
}

// The reading of the doubles alone, where no bound above proves the
// point: a linear column (one Q does not curve, which no refinement of the
// point moves) whose reduced cost asks for an infinite bound by no more
// than `dual_share` of its terms is charged at the point's value, as the
// LP's dual bound charges such a reduced cost beyond the size of its
// rational check. The rational check cannot repair a QP's point, only its
// multipliers: a reduced cost of 1e-12 that only an exact optimum cancels
// is the rounding of the solve, not a direction of descent.
void consider_at_point(best_bound& best, const qp_data& d, const std::vector<double>& x, const std::vector<double>& y,
                       double tolerance, double dual_share) {
    const gradient g = gradient_at(d, x, y);
    std::vector<double> lower(d.lp->lower, d.lp->lower + d.n);
    std::vector<double> upper(d.lp->upper, d.lp->upper + d.n);
    bool charged = false;
    for (std::size_t j = 0; j < d.n; ++j) {
        if (d.h.start[j + 1] > d.h.start[j]) continue;
        const real dj = g.d[j];
        const double side = dj > 0 ? lower[j] : upper[j];
        if (dj == 0 || std::isfinite(side) || magnitude(dj) > dual_share * std::max<real>(1, g.size[j])) continue;
        lower[j] = x[j];
        upper[j] = x[j];
        charged = true;
    }
    if (!charged) return;
    lp_view at_point = *d.lp;
    at_point.lower = lower.data();
    at_point.upper = upper.data();
    qp_data charged_data = d;
    charged_data.lp = &at_point;
    consider(best, charged_data, x, y, tolerance);
}

}  // namespace

qp_certificate check_qp_dual_bound(const lp_view& lp, const lp_cells& quad, const double* x, const double* y,
                                   double tolerance, double dual_share, const qp_bound_proof* proof) {
    qp_certificate result;
    certificate_check& c = result.check;
    if (lp.cells == nullptr || lp.cost == nullptr || lp.lower == nullptr || lp.upper == nullptr || x == nullptr ||
        (lp.rows != 0 && (lp.row_lower == nullptr || lp.row_upper == nullptr))) {
        c.fault = certificate_fault::size;
        return result;
    }
    const qp_data d = data_of(lp, quad);
    const std::vector<double> point(x, x + d.n);
    const objective_terms f = objective_at(d, x);
    if (!d.finite || !f.finite) {
        c.fault = certificate_fault::not_finite;
        return result;
    }
    std::vector<double> given(d.m, 0.0);
    if (y != nullptr)
        for (std::size_t i = 0; i < d.m; ++i) {
            if (!std::isfinite(y[i])) {
                c.fault = certificate_fault::not_finite;
                c.index = i;
                c.value = y[i];
                return result;
            }
            given[i] = d.sense * y[i];
        }
    const double limit = std::fabs(tolerance) * f.scale() + f.round_off();
    const gap_target target{f.value, limit, f.scale()};
    const auto proven = [&target](const best_bound& b) { return target.met(b); };
    best_bound best;
    if (proof != nullptr) {
        // A proof of an earlier check of this answer: where it proves the
        // point here, the search that found it is not run again.
        const wolfe_bound b = bound_of_proof(d, *proof, tolerance);
        if (b.safe > -c_inf) best = {b, proof->at};
    }
    if (y != nullptr && !proven(best)) consider(best, d, point, given, tolerance);
    if (y != nullptr && !proven(best)) refine_from(best, d, point, usable_multipliers(d, given), target, tolerance);
    if (best.w.empty() || !proven(best)) {
        // Multipliers fitted to the point, on the rows the given ones hold
        // and those the point keeps at a side.
        std::vector<char> fit(d.m, 0);
        const std::vector<char> at_a_side = rows_at_a_side(d, point);
        for (std::size_t i = 0; i < d.m; ++i) fit[i] = at_a_side[i] != 0 || given[i] != 0.0;
        std::vector<double> fitted = fitted_multipliers(d, point, given, fit);
        if (fitted.empty()) fitted.assign(d.m, 0.0);
        consider(best, d, point, fitted, tolerance);
        if (!proven(best)) refine_from(best, d, point, usable_multipliers(d, fitted), target, tolerance);
        if (!proven(best) && y != nullptr)
            consider_at_point(best, d, point, usable_multipliers(d, given), tolerance, dual_share);
        if (!proven(best)) consider_at_point(best, d, point, usable_multipliers(d, fitted), tolerance, dual_share);
    }
    const double bound = best.bound.safe;
    c = best.bound.check;
    c.objective = d.sense * f.value;
    if (!(bound > -c_inf)) {
        c.holds = false;
        c.bound = -d.sense * c_inf;
        if (c.fault == certificate_fault::none || c.fault == certificate_fault::gap)
            c.fault = certificate_fault::open_column_bound;
        return result;
    }
    c.bound = d.sense * bound;
    c.limit = limit;
    c.value = f.value - bound;
    c.holds = c.value <= limit;
    c.fault = c.holds ? certificate_fault::none : certificate_fault::gap;
    if (c.holds) result.proof = best.bound.proof;
    if (best.w != point) {
        const objective_terms at_w = objective_at(d, best.w.data());
        result.refined = best.w;
        result.refined_objective = d.sense * at_w.value;
        result.refined_better = at_w.value < f.value - 2.0 * f.round_off();
    }
    return result;
}

}  // namespace zb::math
