/*
 * Supplies element-wise vector updates, norms and inner products, a stopwatch on the monotonic
 * clock, and the building, inverting and applying of permutations. The reductions start from 0, so
 * an empty vector gives 0. Permutations are plain index vectors: Permute and PermuteBack undo each
 * other when given the same one.
 */
#include "solvers/linh/ipt/utils.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numeric>

namespace linh::ipt {

Vector& Vector::operator=(double value) {
    std::fill(values_.begin(), values_.end(), value);
    return *this;
}

Vector& Vector::operator+=(const Vector& other) {
    double* v = data();
    const double* o = other.data();
    // The left side sets the length, so the other vector must have at least as many entries.
    for (int i = 0; i < size(); i++) v[i] += o[i];
    return *this;
}

Vector& Vector::operator-=(const Vector& other) {
    double* v = data();
    const double* o = other.data();
    for (int i = 0; i < size(); i++) v[i] -= o[i];
    return *this;
}

Vector& Vector::operator*=(double factor) {
    for (double& v : values_) v *= factor;
    return *this;
}

Vector& Vector::operator/=(double divisor) {
    for (double& v : values_) v /= divisor;
    return *this;
}

double SteadyNow() {
    const auto ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    return static_cast<double>(ns) / 1e9;
}

Timer::Timer(double offset_) : start(SteadyNow()), offset(offset_) {}

void Timer::Reset(bool first) {
    // One clock reading both ends the old interval and starts the new one, so no time is lost
    // between them.
    const double now = SteadyNow();
    if (!first) offset += now - start;
    start = now;
}

double Timer::Elapsed() const { return SteadyNow() - start; }

bool AllFinite(const Vector& x) {
    for (double v : x)
        if (!std::isfinite(v)) return false;
    return true;
}

double Onenorm(const Vector& x) {
    double sum = 0.0;
    for (double v : x) sum += std::fabs(v);
    return sum;
}

double Twonorm(const Vector& x) {
    double sum = 0.0;
    for (double v : x) sum += v * v;
    return std::sqrt(sum);
}

double Infnorm(const Vector& x) {
    double norm = 0.0;
    for (double v : x)
        if (std::fabs(v) > norm) norm = std::fabs(v);
    return norm;
}

double Dot(const Vector& x, const Vector& y) {
    const double* a = x.data();
    const double* b = y.data();
    double sum = 0.0;
    for (int i = 0; i < x.size(); i++) sum += a[i] * b[i];
    return sum;
}

int FindMaxAbs(const Vector& x) {
    int best = 0;
    // Starting at 0 with a strict comparison leaves index 0 for empty and all-zero input.
    double largest = 0.0;
    for (int i = 0; i < x.size(); i++) {
        if (std::fabs(x[i]) > largest) {
            largest = std::fabs(x[i]);
            best = i;
        }
    }
    return best;
}

void Permute(const std::vector<int>& perm, const Vector& x, Vector& y) {
    const int n = static_cast<int>(perm.size());
    const int* p = perm.data();
    // The target must already have its size and must not be the source, since an in-place scatter
    // would overwrite entries not yet read.
    for (int i = 0; i < n; i++) y[p[i]] = x[i];
}

void PermuteBack(const std::vector<int>& perm, const Vector& x, Vector& y) {
    const int n = static_cast<int>(perm.size());
    const int* p = perm.data();
    for (int i = 0; i < n; i++) y[i] = x[p[i]];
}

std::vector<int> InversePerm(const std::vector<int>& perm) {
    const int n = static_cast<int>(perm.size());
    std::vector<int> inverse(perm.size(), 0);
    // Duplicates are not rejected: {0, 0} gives {1, 0}, the later index winning and the untouched
    // position keeping 0.
    for (int i = 0; i < n; i++) {
        // A negative entry converts to a huge index, so at() refuses it too.
        inverse.at(static_cast<std::size_t>(perm[usz(i)])) = i;
    }
    return inverse;
}

std::vector<int> Sortperm(int n, const double* values, bool reverse) {
    std::vector<int> perm(usz(n));
    std::iota(perm.begin(), perm.end(), 0);
    if (values == nullptr) return perm;
    // Ascending by (value, index); NaN values order after every number so
    // that the comparison stays a strict weak order and the sort stays safe.
    auto before = [values](int a, int b) {
        const bool nan_a = std::isnan(values[a]);
        const bool nan_b = std::isnan(values[b]);
        // With exactly one NaN, a comes first only if b is the NaN.
        if (nan_a != nan_b) return nan_b;
        if (!nan_a && values[a] != values[b]) return values[a] < values[b];
        // The index decides ties, which makes the order total and the result independent of
        // std::sort being unstable.
        return a < b;
    };
    // Swapping the arguments mirrors the whole order, so ties run by falling index and NaN entries
    // come first.
    if (reverse)
        std::sort(perm.begin(), perm.end(), [&before](int a, int b) { return before(b, a); });
    else
        std::sort(perm.begin(), perm.end(), before);
    return perm;
}

}  // namespace linh::ipt
