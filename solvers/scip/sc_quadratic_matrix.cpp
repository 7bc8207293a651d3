#include "solvers/scip/sc_quadratic_matrix.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <utility>

namespace scipa {

block_matrix block_upper_matrix(const zb::lp::lp_model& model, const std::vector<std::size_t>& columns, double sign) {
    std::vector<std::size_t> local(model.get_cols(), 0);
    for (std::size_t k = 0; k < columns.size(); ++k) local[columns[k]] = k;
    const auto& quad = model.get_objective_quad().get_columns();
    std::vector<std::vector<std::pair<std::size_t, double>>> upper(columns.size());
    for (std::size_t k = 0; k < columns.size(); ++k) {
        if (columns[k] >= quad.size()) continue;
        for (const auto& cell : quad[columns[k]].cells) {
            if (cell.value == 0.0 || cell.row >= local.size()) continue;
            const std::size_t i = local[cell.row];
            const double value = i == k ? sign * cell.value : 0.5 * sign * cell.value;
            upper[std::max(i, k)].emplace_back(std::min(i, k), value);
        }
    }
    block_matrix matrix;
    matrix.n = static_cast<int>(columns.size());
    matrix.start.push_back(0);
    matrix.diagonal.assign(columns.size(), 0.0);
    for (std::size_t k = 0; k < upper.size(); ++k) {
        auto& column = upper[k];
        std::sort(column.begin(), column.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (std::size_t e = 0; e < column.size();) {
            const std::size_t i = column[e].first;
            double sum = 0.0;
            for (; e < column.size() && column[e].first == i; ++e) sum += column[e].second;
            if (sum == 0.0) continue;
            ++matrix.entries;
            if (i == k) {
                matrix.diagonal[k] = sum;
            } else {
                matrix.index.push_back(static_cast<int>(i));
                matrix.value.push_back(sum);
            }
        }
        matrix.start.push_back(static_cast<int>(matrix.index.size()));
    }
    return matrix;
}

namespace {

// The most decimals written_rounding looks for.
constexpr int c_written_decimals = 12;
// A cell times 10^d is taken as whole within this many of its own ulps.
constexpr double c_whole_ulps = 64.0;

std::size_t at(std::size_t n, std::size_t a, std::size_t b) { return a * n + b; }

// S as a dense symmetric n x n matrix, by rows.
std::vector<double> dense_matrix(const block_matrix& matrix) {
    const std::size_t n = static_cast<std::size_t>(matrix.n);
    std::vector<double> s(n * n, 0.0);
    for (std::size_t k = 0; k < n; ++k) {
        s[at(n, k, k)] = matrix.diagonal[k];
        for (int e = matrix.start[k]; e < matrix.start[k + 1]; ++e) {
            const std::size_t i = static_cast<std::size_t>(matrix.index[static_cast<std::size_t>(e)]);
            s[at(n, i, k)] = s[at(n, k, i)] = matrix.value[static_cast<std::size_t>(e)];
        }
    }
    return s;
}

// Pivots of a cross approximation of E's entries off its diagonal over the
// columns not yet used: each takes the largest |E_ab|, a != b, of two such
// columns and subtracts E(:,b) E(a,:) / E_ab from E, which clears row a and
// column b; rows of b and columns of a then read an unknown diagonal entry
// and are not looked at again. The rank once no such entry exceeds
// `rounding`, or -1 where max_rank pivots leave one.
int cross_pivots(std::vector<double>& e, std::size_t n, std::vector<char>& used, double rounding, int max_rank) {
    std::vector<double> column(n);
    std::vector<double> row(n);
    for (int rank = 0;; ++rank) {
        double best = 0.0;
        std::size_t pa = 0;
        std::size_t pb = 0;
        for (std::size_t a = 0; a < n; ++a) {
            if (used[a]) continue;
            for (std::size_t b = 0; b < n; ++b) {
                if (used[b] || b == a || !(std::fabs(e[at(n, a, b)]) > best)) continue;
                best = std::fabs(e[at(n, a, b)]);
                pa = a;
                pb = b;
            }
        }
        if (!std::isfinite(best)) return -1;
        if (best <= rounding) return rank;
        if (rank == max_rank) return -1;
        const double pivot = e[at(n, pa, pb)];
        for (std::size_t i = 0; i < n; ++i) {
            column[i] = e[at(n, i, pb)];
            row[i] = e[at(n, pa, i)];
        }
        for (std::size_t i = 0; i < n; ++i) {
            if (column[i] == 0.0) continue;
            const double f = column[i] / pivot;
            for (std::size_t j = 0; j < n; ++j) e[at(n, i, j)] -= f * row[j];
        }
        used[pa] = used[pb] = 1;
    }
}

}  // namespace

double written_rounding(const zb::lp::lp_model& model, const std::vector<std::size_t>& columns) {
    const auto& quad = model.get_objective_quad().get_columns();
    std::vector<double> cells;
    for (const std::size_t c : columns) {
        if (c >= quad.size()) continue;
        for (const auto& cell : quad[c].cells)
            if (cell.value != 0.0) cells.push_back(cell.value);
    }
    // The cells as written, or as halves of the written values (the LP
    // text's "[ ... ] / 2").
    double scale = 1.0;
    for (int d = 0; d <= c_written_decimals; ++d, scale *= 10.0) {
        for (const double written : {1.0, 2.0}) {
            const double factor = scale * written;
            const bool whole = std::all_of(cells.begin(), cells.end(), [factor](double v) {
                const double r = v * factor;
                return std::fabs(r - std::nearbyint(r)) <= c_whole_ulps * DBL_EPSILON * std::max(1.0, std::fabs(r));
            });
            // Whole cells (or halves of whole written values) are exact:
            // an integer written as 8 or 8.0 carries no rounding at all.
            if (whole) return d == 0 ? 0.0 : 0.5 / factor;
        }
    }
    return 0.0;
}

bool split_low_rank(const block_matrix& matrix, double rounding, int max_rank, const std::vector<double>& magnitude,
                    low_rank_split& out) {
    out = low_rank_split();
    const std::size_t n = static_cast<std::size_t>(matrix.n);
    const std::vector<double> s = dense_matrix(matrix);
    // The first cross gives every diagonal but those of its own pivots'
    // columns, which the second, kept off them, gives.
    std::vector<double> first = s;
    std::vector<char> used(n, 0);
    if (cross_pivots(first, n, used, rounding, max_rank) < 0) return false;
    std::vector<double> second = s;
    std::vector<char> banned = used;
    if (cross_pivots(second, n, banned, rounding, max_rank) < 0) return false;
    std::vector<double> d(n);
    for (std::size_t a = 0; a < n; ++a) d[a] = used[a] ? second[at(n, a, a)] : first[at(n, a, a)];
    // M = S - diag(d) must be of low rank to rounding: its pivoted factor
    // proves it. The crosses meet d only to the rounding their pivots
    // gather (at 19 factors, one entry 1.6 roundings above the diagonal
    // meant), so M is factored with its diagonal raised by one rounding and
    // takes no pivot of three or less: a rest of M that falls below zero by
    // up to four roundings is still taken, and d is then read off the
    // factor.
    block_matrix rest = matrix;
    double largest = 0.0;
    for (std::size_t a = 0; a < n; ++a) {
        if (!(d[a] >= -rounding)) return false;
        rest.diagonal[a] = matrix.diagonal[a] - d[a] + rounding;
        largest = std::max(largest, std::fabs(rest.diagonal[a]));
    }
    if (largest > 0.0) {
        const double share = std::max(3.0 * rounding / largest, zb::math::c_ldl_semidefinite_share);
        if (!zb::math::pivoted_ldl(rest.n, rest.start, rest.index, rest.value, rest.diagonal, share, max_rank,
                                   out.factor)
                 .factored())
            return false;
    }
    // R = S - L P L' - diag(d), d the diagonal that L P L' leaves of S
    // (an entry within rounding of 0 is left out with R).
    std::vector<double> r = s;
    for (int k = 0; k < out.factor.rank(); ++k) {
        const auto l = out.factor.column(k);
        const double p = out.factor.pivots[static_cast<std::size_t>(k)];
        for (std::size_t a = 0; a < n; ++a) {
            if (l[a] == 0.0) continue;
            const double f = p * l[a];
            for (std::size_t b = 0; b < n; ++b) r[at(n, a, b)] -= f * l[b];
        }
    }
    out.diagonal.resize(n);
    for (std::size_t a = 0; a < n; ++a) {
        out.diagonal[a] = r[at(n, a, a)] > rounding ? r[at(n, a, a)] : 0.0;
        r[at(n, a, a)] -= out.diagonal[a];
    }
    for (std::size_t a = 0; a < n; ++a) {
        for (std::size_t b = 0; b < n; ++b) {
            const double entry = std::fabs(r[at(n, a, b)]);
            if (!(entry <= 2.0 * rounding)) return false;
            out.largest_residual = std::max(out.largest_residual, entry);
            if (entry == 0.0 || magnitude[a] == 0.0 || magnitude[b] == 0.0) continue;
            out.residual_bound += entry * magnitude[a] * magnitude[b];
        }
    }
    return true;
}

}  // namespace scipa
