// Row multipliers refined in double length by least squares on the columns
// whose reduced costs must cancel.

#include "math/certificate_refine.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "math/compensated_sum.h"
#include "math/ldl_factor.h"

namespace zb::math::refine {

namespace {

// The rounds of refinement; each takes the reduced costs down by about the
// accuracy of the factor of the normal matrix.
constexpr int c_refine_rounds = 4;
// The least pivot of the normal matrix's factor, and the shift of its
// diagonal where a pivot falls below it, as a share of its largest diagonal.
constexpr double c_refine_shift = 1e-15;

struct entry {
    int row;
    double value;
};

// The cells of `columns` on rows of a non-zero multiplier, by column; the
// rows renumbered in the order met.
struct column_cells {
    std::vector<std::vector<entry>> cells;
    std::vector<std::size_t> rows;  // the model's row of each number
};

// Whether the sign of `v` selects a finite side of row i.
bool finite_side(const lp_view& lp, std::size_t i, double v) {
    return v == 0.0 || std::isfinite(v > 0.0 ? lp.row_lower[i] : lp.row_upper[i]);
}

column_cells cells_of(const lp_view& lp, const std::vector<double>& w, const std::vector<std::size_t>& columns) {
    column_cells out;
    out.cells.resize(columns.size());
    std::vector<std::size_t> place(lp.cols, columns.size());
    for (std::size_t k = 0; k < columns.size(); ++k) place[columns[k]] = k;
    std::vector<int> number(lp.rows, -1);
    lp.cells->visit([&](std::size_t i, std::size_t j, double a) {
        if (i >= lp.rows || j >= lp.cols || a == 0.0 || place[j] == columns.size() || w[i] == 0.0) return;
        if (number[i] < 0) {
            number[i] = static_cast<int>(out.rows.size());
            out.rows.push_back(i);
        }
        out.cells[place[j]].push_back({number[i], a});
    });
    return out;
}

// The upper triangle of A_RS A_RS' by columns, its diagonal apart.
struct normal_matrix {
    std::vector<int> start;
    std::vector<int> index;
    std::vector<double> value;
    std::vector<double> diagonal;
};

bool normal_of(const column_cells& c, normal_matrix& n) {
    const std::size_t size = c.rows.size();
    std::vector<std::vector<std::pair<int, double>>> upper(size);
    n.diagonal.assign(size, 0.0);
    std::int64_t pairs = 0;
    for (const std::vector<entry>& column : c.cells) {
        pairs += static_cast<std::int64_t>(column.size() * column.size());
        if (pairs > c_refine_pairs) return false;
        for (const entry& a : column)
            for (const entry& b : column) {
                if (a.row == b.row) n.diagonal[static_cast<std::size_t>(a.row)] += a.value * b.value;
                if (b.row < a.row) upper[static_cast<std::size_t>(a.row)].emplace_back(b.row, a.value * b.value);
            }
    }
    n.start.assign(1, 0);
    for (auto& column : upper) {
        std::sort(column.begin(), column.end());
        for (std::size_t e = 0; e < column.size(); ++e) {
            if (e > 0 && column[e].first == column[e - 1].first) {
                n.value.back() += column[e].second;
                continue;
            }
            n.index.push_back(column[e].first);
            n.value.push_back(column[e].second);
        }
        n.start.push_back(static_cast<int>(n.index.size()));
    }
    return true;
}

bool factor_normal(const normal_matrix& n, sparse_ldl& ldl) {
    const int size = static_cast<int>(n.diagonal.size());
    if (!ldl.analyse(size, n.start, n.index, n.value, c_refine_fill)) return false;
    double largest = 0.0;
    for (const double d : n.diagonal) largest = std::max(largest, d);
    const double shift = c_refine_shift * largest;
    if (ldl.factor(n.start, n.index, n.value, n.diagonal, ldl_pivot_rule::positive(0.0, shift)).factored()) return true;
    std::vector<double> shifted = n.diagonal;
    for (double& d : shifted) d += shift;
    return ldl.factor(n.start, n.index, n.value, shifted, ldl_pivot_rule::positive(0.0, 0.5 * shift)).factored();
}

// The reduced costs of `columns` at w + w_low, each a compensated sum.
std::vector<double> reduced_of(const lp_view& lp, const std::vector<double>& w, const std::vector<double>& w_low,
                               const std::vector<std::size_t>& columns, const column_cells& c, bool zero_cost) {
    const double sense = lp.maximize ? -1.0 : 1.0;
    std::vector<double> r(columns.size(), 0.0);
    for (std::size_t k = 0; k < columns.size(); ++k) {
        compensated_sum sum;
        if (!zero_cost) sum.add(sense * lp.cost[columns[k]]);
        for (const entry& a : c.cells[k]) {
            const std::size_t i = c.rows[static_cast<std::size_t>(a.row)];
            sum.add_product(-a.value, w[i]);
            if (w_low[i] != 0.0) sum.add_product(-a.value, w_low[i]);
        }
        r[k] = sum.value();
    }
    return r;
}

// The cells of `c` by row: list t holds the row's cells, each naming the
// place of its column among the columns of `c`.
column_cells transposed(const column_cells& c, std::size_t columns) {
    column_cells t;
    t.cells.resize(c.rows.size());
    for (std::size_t k = 0; k < c.cells.size(); ++k)
        for (const entry& a : c.cells[k])
            t.cells[static_cast<std::size_t>(a.row)].push_back({static_cast<int>(k), a.value});
    t.rows.assign(columns, 0);
    return t;
}

// The change of the multipliers (one per row of `c`) for which A_RS' dw
// = r_S in least squares: by rows, (A_RS A_RS') dw = A_RS r_S; by columns,
// dw = A_RS z with (A_RS' A_RS) z = r_S; `ldl` the factor of that normal
// matrix.
std::vector<double> refinement_step(const column_cells& c, const std::vector<double>& r, const sparse_ldl& ldl,
                                    bool by_columns) {
    std::vector<double> step(c.rows.size(), 0.0);
    if (by_columns) {
        std::vector<double> z = r;
        ldl.solve(z);
        for (std::size_t k = 0; k < c.cells.size(); ++k)
            for (const entry& a : c.cells[k]) step[static_cast<std::size_t>(a.row)] += a.value * z[k];
        return step;
    }
    for (std::size_t k = 0; k < c.cells.size(); ++k) {
        if (r[k] == 0.0) continue;
        for (const entry& a : c.cells[k]) step[static_cast<std::size_t>(a.row)] += a.value * r[k];
    }
    ldl.solve(step);
    return step;
}

}  // namespace

double_length cancel_reduced_costs(const lp_view& lp, const std::vector<double>& w, const std::vector<double>& w_low,
                                   const std::vector<std::size_t>& columns, bool zero_cost,
                                   const std::vector<double>& targets) {
    double_length out;
    if (lp.cells == nullptr || columns.empty() || w.size() != lp.rows) return out;
    if (!targets.empty() && targets.size() != columns.size()) return out;
    const column_cells c = cells_of(lp, w, columns);
    if (c.rows.empty()) return out;
    // Fewer columns than rows: A_RS A_RS' is singular, and the step is
    // A_RS z with (A_RS' A_RS) z = r_S, the least change that meets r_S.
    sparse_ldl ldl;
    bool by_columns = columns.size() < c.rows.size();
    const column_cells by_row = transposed(c, columns.size());
    const auto factored = [&](bool columns_first) {
        normal_matrix n;
        return normal_of(columns_first ? by_row : c, n) && factor_normal(n, ldl);
    };
    if (!factored(by_columns)) {
        by_columns = !by_columns;
        if (!factored(by_columns)) return out;
    }
    out.high = w;
    out.low = w_low.size() == lp.rows ? w_low : std::vector<double>(lp.rows, 0.0);
    for (int round = 0; round < c_refine_rounds; ++round) {
        std::vector<double> r = reduced_of(lp, out.high, out.low, columns, c, zero_cost);
        if (!targets.empty())
            for (std::size_t k = 0; k < columns.size(); ++k) r[k] -= targets[k];
        if (std::all_of(r.begin(), r.end(), [](double v) { return v == 0.0; })) break;
        const std::vector<double> step = refinement_step(c, r, ldl, by_columns);
        for (std::size_t t = 0; t < c.rows.size(); ++t) {
            if (!std::isfinite(step[t])) return {};
            const std::size_t i = c.rows[t];
            double high = 0.0;
            double low = 0.0;
            two_sum(out.high[i], out.low[i] + step[t], high, low);
            // A multiplier whose new sign would select an infinite side
            // stops at 0 (and moves no more).
            if (!finite_side(lp, i, high)) high = low = 0.0;
            out.high[i] = high;
            out.low[i] = low;
        }
    }
    return out;
}

}  // namespace zb::math::refine
