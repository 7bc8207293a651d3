/*
 * Supplies the vector and matrix arithmetic for the first-order LP solver. The two products walk
 * the column-wise matrix of the LP directly: ax scatters each column into the rows, aTy gathers
 * each column into one sum. The norms share one convention for the order p, with separate branches
 * for infinity and 1 and a general power formula for the rest. Nothing is kept between calls, and
 * output vectors of the products must already have their final size.
 */
#include "solvers/linh/pdlp/linalg.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace linh::linalg {

namespace {

std::size_t sz(int n) { return static_cast<std::size_t>(n); }

// Sum of |v|^p over an array, p neither infinite nor 1.
double powerSum(const double* values, std::uint64_t count, double p) {
    double sum = 0.0;
    for (std::uint64_t i = 0; i < count; ++i) sum += std::pow(std::fabs(values[i]), p);
    return sum;
}

}  // namespace

// Caps at the upper bound first and raises to the lower bound last, so the lower bound wins if the
// two cross. With bounds 0 and 4, a value of 7 gives 4 and -2 gives 0.
double projectBox(double value, double lower, double upper) {
    // A NaN value fails both comparisons and ends at the lower bound.
    const double capped = upper < value ? upper : value;
    return capped > lower ? capped : lower;
}

double projectNonNegative(double value) { return value > 0.0 ? value : 0.0; }

// Works in place on the first num_col_ entries. A NaN entry fails both tests and stays NaN here,
// whereas projectBox turns it into the lower bound.
void projectBounds(const HgLp& lp, std::vector<double>& x) {
    for (std::size_t j = 0; j < sz(lp.num_col_); ++j) {
        if (x[j] > lp.col_upper_[j]) x[j] = lp.col_upper_[j];
        if (x[j] < lp.col_lower_[j]) x[j] = lp.col_lower_[j];
    }
}

// The fill clears result but does not resize it, so a vector shorter than num_row_ would be
// written out of range. x and result must be different vectors, because the fill comes before x is
// read.
void ax(const HgLp& lp, const std::vector<double>& x, std::vector<double>& result) {
    std::fill(result.begin(), result.end(), 0.0);
    const HgSparseMatrix& a = lp.a_matrix_;
    for (std::size_t j = 0; j < sz(lp.num_col_); ++j) {
        const double xj = x[j];
        for (int k = a.start_[j]; k < a.start_[j + 1]; ++k) result[sz(a.index_[sz(k)])] += a.value_[sz(k)] * xj;
    }
}

void aTy(const HgLp& lp, const std::vector<double>& y, std::vector<double>& result) {
    std::fill(result.begin(), result.end(), 0.0);
    const HgSparseMatrix& a = lp.a_matrix_;
    for (std::size_t j = 0; j < sz(lp.num_col_); ++j) {
        double sum = 0.0;
        for (int k = a.start_[j]; k < a.start_[j + 1]; ++k) sum += a.value_[sz(k)] * y[sz(a.index_[sz(k)])];
        result[j] = sum;
    }
}

double dot(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size()) throw std::invalid_argument("Vectors must be of the same size for Dot product.");
    double sum = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) sum += a[i] * b[i];
    return sum;
}

double vectorNormSquared(const std::vector<double>& v) {
    double sum = 0.0;
    for (const double value : v) sum += value * value;
    return sum;
}

double norm2(const std::vector<double>& v) { return std::sqrt(vectorNormSquared(v)); }

// The order 2 has no branch of its own here and goes through pow; the vector overload below takes
// the square root route instead. An empty array gives 0 for infinite p and for 1.
double vectorNorm(const double* values, std::uint64_t count, double p) {
    if (std::isinf(p)) {
        double largest = 0.0;
        for (std::uint64_t i = 0; i < count; ++i) largest = std::max(largest, std::fabs(values[i]));
        return largest;
    }
    if (p == 1.0) {
        double sum = 0.0;
        for (std::uint64_t i = 0; i < count; ++i) sum += std::fabs(values[i]);
        return sum;
    }
    return std::pow(powerSum(values, count, p), 1.0 / p);
}

double vectorNorm(const std::vector<double>& v, double p) {
    if (p == 2.0) return norm2(v);
    return vectorNorm(v.data(), v.size(), p);
}

void scale(std::vector<double>& v, double factor) {
    for (double& value : v) value *= factor;
}

// A vector with norm 1e-9 or less is left as it is, which avoids dividing by zero. Callers can
// therefore not count on unit length for a near-zero vector.
void normalize(std::vector<double>& v) {
    const double n = norm2(v);
    if (n > 1e-9) scale(v, 1.0 / n);
}

double diffTwoNorm(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size()) throw std::invalid_argument("Vectors must have the same dimension.");
    double sum = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const double d = a[i] - b[i];
        sum += d * d;
    }
    return std::sqrt(sum);
}

double computeCostNorm(const HgLp& lp, double p) { return vectorNorm(lp.col_cost_, p); }

// Infinite row bounds are skipped, since a single one would make the whole norm infinite. The
// accumulator holds a maximum, a plain sum or a sum of powers depending on p, and only the last
// needs a root at the end.
double computeRhsNorm(const HgLp& lp, double p) {
    double acc = 0.0;
    const bool infinite = std::isinf(p);
    for (const double b : lp.row_lower_) {
        if (!std::isfinite(b)) continue;
        const double m = std::fabs(b);
        if (infinite)
            acc = std::max(acc, m);
        else if (p == 1.0)
            acc += m;
        else
            acc += std::pow(m, p);
    }
    if (infinite || p == 1.0) return acc;
    return p == 2.0 ? std::sqrt(acc) : std::pow(acc, 1.0 / p);
}

std::vector<double> computeColumnNorms(const HgLp& lp, double p) {
    std::vector<double> norms(sz(lp.num_col_), 0.0);
    const HgSparseMatrix& a = lp.a_matrix_;
    for (std::size_t j = 0; j < norms.size(); ++j) {
        const int start = a.start_[j];
        const int count = a.start_[j + 1] - start;
        // The count test leaves a column without entries at norm 0.
        if (count > 0) norms[j] = vectorNorm(a.value_.data() + start, static_cast<std::uint64_t>(count), p);
    }
    return norms;
}

// The matrix is stored by column, so a row's entries are scattered; one pass over all nonzeros
// collects each row's partial result and the root follows at the end. For p = 2, a row with
// entries 3 and -4 collects 25 and ends at 5.
std::vector<double> computeRowNorms(const HgLp& lp, double p) {
    std::vector<double> norms(sz(lp.num_row_), 0.0);
    const HgSparseMatrix& a = lp.a_matrix_;
    const bool infinite = std::isinf(p);
    const int nnz = a.start_[sz(lp.num_col_)];
    for (int k = 0; k < nnz; ++k) {
        double& norm = norms[sz(a.index_[sz(k)])];
        const double m = std::fabs(a.value_[sz(k)]);
        if (infinite)
            norm = std::max(norm, m);
        else if (p == 1.0)
            norm += m;
        else
            norm += std::pow(m, p);
    }
    if (!infinite && p != 1.0)
        for (double& norm : norms) norm = std::pow(norm, 1.0 / p);
    return norms;
}

std::vector<double> vectorSubtract(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size()) throw std::invalid_argument("Vectors must be of the same size for subtraction.");
    std::vector<double> result(a.size());
    for (std::size_t i = 0; i < a.size(); ++i) result[i] = a[i] - b[i];
    return result;
}

}  // namespace linh::linalg
