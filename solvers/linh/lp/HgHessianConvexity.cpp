// The convexity test of a Hessian before a QP solve. The active-set QP solver
// finds a local minimiser, which is the answer only when the objective is
// convex, so the test must see negative curvature wherever it is, not only
// on the diagonal.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <vector>

#include "math/ldl_factor.h"
#include "solvers/linh/lp/HgHessianUtils.h"
#include "solvers/linh/util/HgIO.h"

namespace linh {

namespace {

size_t sz(int value) { return static_cast<size_t>(value); }

// With D the diagonal of Q (of -Q for a maximisation), Q counts as convex when
// Q + delta I + tau D is positive semidefinite: negative curvature smaller
// than tau times the columns' own is rounding in the arithmetic, and smaller
// than delta, what rounding the data at their last written decimal place can
// give (see hessianDataRounding), is rounding in the file, not a second minimum.
constexpr double kCurvatureTolerance = 1e-9;
// Values with at most this many decimal places are taken as exact, as a
// model's author types them (2, 0.5, -0.6); one with more is taken as
// rounded at its last place.
constexpr int kExactDecimals = 5;
// A value is read as a decimal of d places while |v| 10^d stays below this:
// the double then holds the written digits to far better than a unit of the
// last place.
constexpr double kLargestScaledDecimal = 1e11;
// Beyond these sizes of the factor (entries below its diagonal, multiply-
// adds) only the diagonal and the 2 x 2 minors are checked.
constexpr int64_t kMaxFactorNz = 10000000;
constexpr double kMaxFactorWork = 5e9;

const char* semidefinite(ObjSense sense) {
    return sense == ObjSense::kMinimize ? "positive semidefinite for minimization"
                                        : "negative semidefinite for maximization";
}

// The scaled matrix A = D^-1/2 Q D^-1/2 over the columns that have an off-
// diagonal entry, permuted by increasing number of entries (which keeps the
// fill of a dense row or column last), as the strict upper triangle.
struct CoupledPart {
    int n = 0;
    std::vector<int> col_of;
    std::vector<int> start;
    std::vector<int> index;
    std::vector<double> value;
};

CoupledPart coupledPart(const HgHessian& hessian, const std::vector<double>& scale, const std::vector<int>& degree,
                        double sign) {
    const int dim = hessian.dim_;
    CoupledPart part;
    for (int col = 0; col < dim; col++)
        if (degree[sz(col)] > 0) part.col_of.push_back(col);
    std::stable_sort(part.col_of.begin(), part.col_of.end(),
                     [&](int a, int b) { return degree[sz(a)] < degree[sz(b)]; });
    part.n = static_cast<int>(part.col_of.size());
    std::vector<int> position(sz(dim), -1);
    for (int p = 0; p < part.n; p++) position[sz(part.col_of[sz(p)])] = p;
    part.start.assign(sz(part.n) + 1, 0);
    for (int col = 0; col < dim; col++)
        for (int el = hessian.start_[sz(col)]; el < hessian.start_[sz(col) + 1]; el++)
            if (hessian.index_[sz(el)] > col)
                part.start[sz(std::max(position[sz(col)], position[sz(hessian.index_[sz(el)])])) + 1]++;
    std::partial_sum(part.start.begin(), part.start.end(), part.start.begin());
    std::vector<int> next(part.start.begin(), part.start.end() - 1);
    part.index.resize(sz(part.start.back()));
    part.value.resize(sz(part.start.back()));
    for (int col = 0; col < dim; col++) {
        for (int el = hessian.start_[sz(col)]; el < hessian.start_[sz(col) + 1]; el++) {
            const int row = hessian.index_[sz(el)];
            if (row <= col) continue;
            const int p = position[sz(col)];
            const int q = position[sz(row)];
            const int at = next[sz(std::max(p, q))]++;
            part.index[sz(at)] = std::min(p, q);
            part.value[sz(at)] = sign * hessian.value_[sz(el)] * scale[sz(row)] * scale[sz(col)];
        }
    }
    return part;
}

// The decimal places of v as written: the fewest d with v 10^d an integer
// (to the double's rounding), or -1 when v holds more digits than a written
// decimal (a value computed, not typed).
int decimalPlaces(double v) {
    double scaled = std::fabs(v);
    for (int d = 0; scaled < kLargestScaledDecimal; d++, scaled *= 10.0)
        if (std::fabs(scaled - std::nearbyint(scaled)) <= 64 * std::numeric_limits<double>::epsilon() * scaled)
            return d;
    return -1;
}

}  // namespace

double hessianDataRounding(int dim, const std::vector<int>& start, const std::vector<int>& index,
                           const std::vector<double>& value, bool square) {
    if (dim <= 0) return 0.0;
    int places = -1;
    std::vector<int> count(sz(dim), 0);
    for (int col = 0; col < dim; col++) {
        for (int el = start[sz(col)]; el < start[sz(col) + 1]; el++) {
            if (value[sz(el)] == 0.0) continue;
            places = std::max(places, decimalPlaces(value[sz(el)]));
            const int row = index[sz(el)];
            count[sz(col)]++;
            if (!square && row != col) count[sz(row)]++;
        }
    }
    if (places <= kExactDecimals) return 0.0;
    const int widest = *std::max_element(count.begin(), count.end());
    return 0.5 * std::pow(10.0, -places) * widest;
}

bool okHessianConvex(const HgOptions& options, const HgHessian& hessian, ObjSense sense) {
    const int dim = hessian.dim_;
    if (dim <= 0) return true;
    const HgLogOptions& log_options = options.log_options;
    const double sign = sense == ObjSense::kMinimize ? 1.0 : -1.0;
    // Only the lower triangle is read, which is all of a triangular Hessian
    // and all that a square one holds.
    std::vector<double> diagonal(sz(dim), 0.0);
    bool coupled = false;
    for (int col = 0; col < dim; col++) {
        for (int el = hessian.start_[sz(col)]; el < hessian.start_[sz(col) + 1]; el++) {
            const int row = hessian.index_[sz(el)];
            if (row == col) diagonal[sz(col)] += sign * hessian.value_[sz(el)];
            coupled = coupled || row > col;
        }
    }
    for (int col = 0; col < dim; col++) {
        if (diagonal[sz(col)] >= 0) continue;
        hgLogUser(log_options, HgLogType::kError, "Hessian has diagonal entry %g in column %d so is not %s\n",
                  sign * diagonal[sz(col)], col, semidefinite(sense));
        return false;
    }
    if (!coupled) return true;
    // Every 2 x 2 principal minor, and diagonal dominance, of the scaled
    // matrix: either settles most Hessians without a factor.
    // The scale takes the shift delta in: A = (D + delta I)^-1/2 Q (D +
    // delta I)^-1/2 has the diagonal D / (D + delta I), and A + tau I is
    // factored against the unit diagonal.
    const double delta = hessianDataRounding(dim, hessian.start_, hessian.index_, hessian.value_, false);
    std::vector<double> scale(sz(dim), 0.0);
    std::vector<double> shifted(sz(dim), 0.0);
    for (int col = 0; col < dim; col++) {
        if (diagonal[sz(col)] <= 0) continue;
        scale[sz(col)] = 1.0 / std::sqrt(diagonal[sz(col)] + delta);
        shifted[sz(col)] = 1.0 + kCurvatureTolerance;
    }
    std::vector<int> degree(sz(dim), 0);
    std::vector<double> off_sum(sz(dim), 0.0);
    const double limit = 1.0 + kCurvatureTolerance;
    for (int col = 0; col < dim; col++) {
        for (int el = hessian.start_[sz(col)]; el < hessian.start_[sz(col) + 1]; el++) {
            const int row = hessian.index_[sz(el)];
            if (row <= col) continue;
            const double value = hessian.value_[sz(el)];
            const double scaled = std::fabs(value) * scale[sz(row)] * scale[sz(col)];
            if (diagonal[sz(row)] == 0 || diagonal[sz(col)] == 0 || !(scaled <= limit)) {
                hgLogUser(log_options, HgLogType::kError,
                          "Hessian entry %g in row %d and column %d exceeds the root %g of the product of their "
                          "diagonals so is not %s\n",
                          value, row, col, std::sqrt(diagonal[sz(row)] * diagonal[sz(col)]), semidefinite(sense));
                return false;
            }
            degree[sz(row)]++;
            degree[sz(col)]++;
            off_sum[sz(row)] += scaled;
            off_sum[sz(col)] += scaled;
        }
    }
    if (*std::max_element(off_sum.begin(), off_sum.end()) <= limit) return true;
    // A factor of A + tau I: a pivot that is not positive shows a direction
    // of curvature below -tau.
    const CoupledPart part = coupledPart(hessian, scale, degree, sign);
    zb::math::sparse_ldl ldl;
    if (!ldl.analyse(part.n, part.start, part.index, part.value, kMaxFactorNz) || ldl.work() > kMaxFactorWork) {
        hgLogUser(log_options, HgLogType::kWarning,
                  "Hessian convexity is checked on its diagonal and 2 x 2 minors only: a factor of its %d coupled "
                  "columns is too large\n",
                  part.n);
        return true;
    }
    std::vector<double> unit(sz(part.n), limit);
    for (int p = 0; p < part.n; p++) unit[sz(p)] = shifted[sz(part.col_of[sz(p)])];
    const zb::math::ldl_outcome outcome =
        ldl.factor(part.start, part.index, part.value, unit, zb::math::ldl_pivot_rule::positive());
    if (!outcome.factored())
        hgLogUser(log_options, HgLogType::kError,
                  "Hessian has a direction of negative curvature (relative pivot %g at column %d) so is not %s\n",
                  outcome.pivot - kCurvatureTolerance, part.col_of[sz(outcome.column)], semidefinite(sense));
    return outcome.factored();
}

}  // namespace linh
