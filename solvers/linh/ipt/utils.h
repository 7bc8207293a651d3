#pragma once
// The interior point solver's small helpers: its dense vector, a stopwatch,
// norms and inner products, and permutations. Everything works on 32-bit
// signed indices and on the calling thread.

#include <cstddef>
#include <initializer_list>
#include <vector>

namespace linh::ipt {

inline std::size_t usz(int n) { return static_cast<std::size_t>(n); }

// A contiguous array of doubles that knows its length, with value semantics
// (copies resize the target) and the few element-wise operations the solver
// needs. Indexed by int.
class Vector {
public:
    Vector() = default;
    explicit Vector(int n, double value = 0.0) : values_(usz(n), value) {}
    Vector(std::initializer_list<double> values) : values_(values) {}

    int size() const { return static_cast<int>(values_.size()); }
    void resize(int n, double value = 0.0) { values_.resize(usz(n), value); }
    double& operator[](int i) { return values_.data()[i]; }
    double operator[](int i) const { return values_.data()[i]; }
    double* data() { return values_.data(); }
    const double* data() const { return values_.data(); }
    double* begin() { return values_.data(); }
    double* end() { return values_.data() + values_.size(); }
    const double* begin() const { return values_.data(); }
    const double* end() const { return values_.data() + values_.size(); }

    // Every entry becomes `value`.
    Vector& operator=(double value);
    Vector& operator+=(const Vector& other);
    Vector& operator-=(const Vector& other);
    Vector& operator*=(double factor);
    Vector& operator/=(double divisor);

private:
    std::vector<double> values_;
};

// Stopwatch on the monotonic clock. Elapsed() is the time since the last
// start; Total() adds the offset.
class Timer {
public:
    explicit Timer(double offset = 0.0);
    // Restarts the interval; with first false the finished interval is
    // added to the offset first, so the total keeps counting.
    void Reset(bool first = false);
    double Elapsed() const;
    double Total() const { return offset + Elapsed(); }

    double start;
    double offset;
};

// Seconds of the monotonic clock.
double SteadyNow();

bool AllFinite(const Vector& x);
double Onenorm(const Vector& x);
double Twonorm(const Vector& x);
// Largest |x[i]|; NaN entries never raise it.
double Infnorm(const Vector& x);
// Sum of x[i]*y[i] over the length of x.
double Dot(const Vector& x, const Vector& y);
// First index of largest absolute value; 0 when all entries are 0 or NaN.
int FindMaxAbs(const Vector& x);
// y[perm[i]] = x[i].
void Permute(const std::vector<int>& perm, const Vector& x, Vector& y);
// y[i] = x[perm[i]].
void PermuteBack(const std::vector<int>& perm, const Vector& x, Vector& y);
// inv[perm[i]] = i; an entry outside [0, size) throws std::out_of_range.
std::vector<int> InversePerm(const std::vector<int>& perm);
// Indices 0..n-1 sorted by (values[i], i), ascending or, with reverse, exactly
// the reverse order; the identity when values is null.
std::vector<int> Sortperm(int n, const double* values, bool reverse);

}  // namespace linh::ipt
