/*
 * Chooses scale factors for an LP model: a least-squares fit to the logarithms of the matrix
 * entries, powers of two for rows and columns that hold only tiny entries, and one power of two
 * for the costs. The entry points do not depend on each other. Matrix factors are only recorded in
 * the model through set_scaling, while the cost factor is applied at once. The fit iterates on the
 * column logarithms alone; the row logarithms follow from them in closed form at the end.
 */
#include "solvers/kova/model/scaling.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "math/objective_scale.h"
#include "math/sparse_matrix.h"
#include "math/vec.h"
#include "solvers/kova/model/vec_access.h"

namespace zb::kova {

namespace {
using vec = zb::math::vec_t<double>;
using matrix = zb::math::sparse_matrix_t<double>;

// out := Z x (m entries); a matrix without stored cells gives zeros.
void product(const matrix& z, vec& out, const vec& x, u64 rows) {
    // Sizing out here gives it full length even when z was left uninitialised for a model without
    // rows or columns. out must not be x, whose values the assign would wipe.
    out.assign(rows, 0.0);
    z.mult(out, x);
}

// out := Z^T y (n entries).
void transposed_product(const matrix& z, vec& out, const vec& y, u64 cols) {
    out.assign(cols, 0.0);
    z.btran(out, y);
}

double dot(const vec& a, const vec& b) {
    double s = 0.0;
    for (u64 i = 0; i < a.size(); ++i) s = s + a.get(i) * b.get(i);
    return s;
}

// out := a * b element by element.
void times(vec& out, const vec& a, const vec& b) {
    // out must be neither a nor b: it is zeroed before the factors are read.
    out.assign(a.size(), 0.0);
    double* o = raw_data(out);
    for (u64 i = 0; i < a.size(); ++i) o[i] = a.get(i) * b.get(i);
}

}  // namespace

bool curtis_reid_scale(zb::lp::lp_model& model, double tolerance, unsigned long long iteration_limit) {
    const matrix& a = model.get_constraint_matrix();
    const u64 m = a.get_rows();
    const u64 n = a.get_cols();

    // Entry counts (stored entries, whatever their value) and the two
    // transformed copies of A: the indicator Z and the logarithms L.
    vec d(m, 1.0);
    // Like d, holds reciprocal entry counts; an empty row or column keeps 1, so nothing is divided
    // by zero.
    vec h(n, 1.0);
    vec sigma(m, 0.0);
    vec tau(n, 0.0);
    matrix z;
    matrix logs;
    if (m > 0 && n > 0) {
        z.init(a.get_cell_count(), m, n);
        logs.init(a.get_cell_count(), m, n);
    }
    zb::zb_vector<u64> row_counts(m, 0);
    const auto& columns = a.get_columns();
    for (u64 j = 0; j < n; ++j) {
        const auto& cells = columns[j].cells;
        if (!cells.empty()) h.set(j, 1.0 / static_cast<double>(cells.size()));
        for (const auto& cell : cells) {
            // Counted before the zero test, so a row holding 4 and a stored zero averages to ln 4
            // / 2, a factor of 2.
            ++row_counts[cell.row];
            // The logarithm of 0 is minus infinity and would ruin the sums; skipping the cell in
            // both copies keeps their patterns identical.
            if (is_zero_value(cell.value)) continue;
            z.load_cell(cell.row, j, 1.0);
            logs.load_cell(cell.row, j, std::log(std::fabs(cell.value)));
        }
    }
    for (u64 i = 0; i < m; ++i)
        if (row_counts[i] > 0) d.set(i, 1.0 / static_cast<double>(row_counts[i]));
    if (m > 0 && n > 0) {
        z.rebuild_mesh_from_column_data();
        logs.rebuild_mesh_from_column_data();
        const auto& log_columns = logs.get_columns();
        const auto& log_mesh = logs.get_row_mesh();
        for (u64 i = 0; i < m; ++i) {
            double s = 0.0;
            for (const auto& item : log_mesh[i].items)
                s = s + log_columns[item.column].cells[item.position].value;
            sigma.set(i, s);
        }
        for (u64 j = 0; j < n; ++j) {
            double s = 0.0;
            for (const auto& cell : log_columns[j].cells) s = s + cell.value;
            tau.set(j, s);
        }
    }

    vec weighted;
    vec column_work;
    vec row_work;
    // Starting residual: the column sums of the logarithms less what the row means d * sigma
    // explain. For {{1, 4}, {2, 0}} and L = ln 2, sigma = (2L, L), tau = (L, 2L), r = (-L, L) and
    // s = 1.5 L^2.
    times(weighted, d, sigma);
    transposed_product(z, column_work, weighted, n);
    vec r(n, 0.0);
    for (u64 j = 0; j < n; ++j) r.set(j, tau.get(j) - column_work.get(j));
    vec t;
    times(t, h, r);
    double s = dot(r, t);

    vec gamma(n, 0.0);
    vec gamma_prev(n, 0.0);
    vec gamma_prev2(n, 0.0);
    vec p(m, 0.0);
    vec u(m, 0.0);
    double beta_even = 0.0;
    double beta_prev = 0.0;
    double q = 1.0;
    u64 k = 0;

    if (iteration_limit > 0) {
        for (;;) {
            // Shift the older iterate first; the other order would make both copies equal and lose
            // the momentum term.
            gamma_prev2.assign_from(gamma_prev);
            gamma_prev.assign_from(gamma);
            times(t, h, r);

            product(z, row_work, t, m);
            for (u64 i = 0; i < m; ++i) p.set(i, -(row_work.get(i) + beta_even * p.get(i)) / q);
            times(u, d, p);
            const double s1 = dot(p, u);
            // Continuing the example, p = (-L/2, L/2) and s1 = 3/8 L^2, so beta_odd = 1/4, w = 4/3
            // and gamma = (-2L/3, 4L/3), which already fits all three entries exactly.
            const double beta_odd = q * s1 / s;
            const double q1 = 1.0 - beta_odd;
            const double w = 1.0 / (q * q1);
            // A zero residual makes s = 0 and beta_odd NaN, but s1 is then 0 as well, so the loop
            // ends here before gamma is touched.
            if (std::fabs(w) <= tolerance || std::fabs(s1) <= tolerance) break;

            // beta_prev holds the previous pass's beta_odd; the product is 0 in the first pass,
            // which has no earlier step to build on.
            beta_prev = beta_prev * beta_even;
            for (u64 j = 0; j < n; ++j)
                gamma.set(j, gamma_prev.get(j) +
                                 w * (t.get(j) + beta_prev * (gamma_prev.get(j) - gamma_prev2.get(j))));

            transposed_product(z, column_work, u, n);
            for (u64 j = 0; j < n; ++j) r.set(j, -(column_work.get(j) + beta_odd * r.get(j)) / q1);
            times(t, h, r);
            const double s2 = dot(r, t);
            beta_even = q1 * s2 / s1;
            q = 1.0 - beta_even;
            // The next pass would divide by q. The gamma just computed is kept.
            if (std::fabs(q) <= tolerance) break;

            ++k;
            beta_prev = beta_odd;
            s = s2;
            if (k == iteration_limit) break;
        }
    }

    product(z, row_work, gamma, m);
    vec row_factors(m, 0.0);
    vec column_factors(n, 0.0);
    double max_row = -DBL_MAX;
    double max_col = -DBL_MAX;
    for (u64 i = 0; i < m; ++i) {
        // The best row logarithm for a given gamma is the mean of what the columns leave over.
        // With no iterations gamma is 0 and this is the plain mean, giving the geometric mean of
        // the row.
        const double rho = d.get(i) * (sigma.get(i) - row_work.get(i));
        row_factors.set(i, std::exp(rho));
        max_row = std::max(max_row, row_factors.get(i));
    }
    for (u64 j = 0; j < n; ++j) {
        column_factors.set(j, std::exp(gamma.get(j)));
        max_col = std::max(max_col, column_factors.get(j));
    }
    if (is_zero_value(max_col)) return false;

    // Without rows or without columns one maximum is still -DBL_MAX, the ratio is negative and f
    // becomes 0. Otherwise, maxima 4 and 1 give f = 2 and both end at 2.
    const double ratio = max_row / max_col;
    const double f = ratio > 0.0 ? std::sqrt(ratio) : 0.0;
    for (u64 j = 0; j < n; ++j) column_factors.set(j, column_factors.get(j) * f);
    if (!is_zero_value(f) && m > 0) {
        const double inverse = 1.0 / f;
        for (u64 i = 0; i < m; ++i) row_factors.set(i, row_factors.get(i) * inverse);
    }
    model.set_scaling(row_factors, column_factors);
    return true;
}

namespace {

// The factor that brings a largest entry into [1, 2): 2^(e - 1) for
// largest = f 2^e with f in [0.5, 1), exact in binary.
double unit_factor(double largest) {
    int exponent = 0;
    std::frexp(largest, &exponent);
    // The caller divides by this factor: 1e-7 = 0.839 * 2^-23 gives 2^-24, and 1e-7 / 2^-24 is
    // about 1.68.
    return std::ldexp(1.0, exponent - 1);
}

}  // namespace

tiny_line_counts scale_tiny_lines(zb::lp::lp_model& model, double threshold) {
    const matrix& a = model.get_constraint_matrix();
    const u64 m = a.get_rows();
    const u64 n = a.get_cols();
    const auto& columns = a.get_columns();
    tiny_line_counts counts;
    vec row_largest(m, 0.0);
    for (u64 j = 0; j < n && j < columns.size(); ++j)
        for (const auto& cell : columns[j].cells)
            if (cell.row < m) row_largest.set(cell.row, std::max(row_largest.get(cell.row), std::fabs(cell.value)));
    vec row_factors(m, 1.0);
    for (u64 i = 0; i < m; ++i) {
        const double largest = row_largest.get(i);
        // A row without nonzero entries keeps factor 1, as does one whose largest entry equals the
        // threshold.
        if (largest > 0.0 && largest < threshold) {
            row_factors.set(i, unit_factor(largest));
            ++counts.rows;
        }
    }
    vec column_factors(n, 1.0);
    for (u64 j = 0; j < n && j < columns.size(); ++j) {
        double largest = 0.0;
        // Columns are judged after the row factors, so a single entry 1e-7 already lifted to 1.68
        // by its row is not scaled twice.
        for (const auto& cell : columns[j].cells)
            if (cell.row < m) largest = std::max(largest, std::fabs(cell.value) / row_factors.get(cell.row));
        if (largest > 0.0 && largest < threshold) {
            column_factors.set(j, unit_factor(largest));
            ++counts.cols;
        }
    }
    if (counts.rows > 0 || counts.cols > 0) model.set_scaling(row_factors, column_factors);
    return counts;
}

double scale_objective(zb::lp::lp_model& model, double dual_tolerance) {
    if (model.get_objective_quad_count() > 0) return 1.0;
    const vec& c = model.get_objective_vector();
    const int exponent = zb::math::objective_scale_exponent(c.get_data(), c.size(), dual_tolerance);
    if (exponent == 0) return 1.0;
    const double factor = std::ldexp(1.0, exponent);
    model.scale_linear_objective(factor);
    return factor;
}

}  // namespace zb::kova
