#pragma once
// QpVector: the QP solver's vector, a dense value array with a list of the
// positions that may be non-zero. Every non-zero position is listed once;
// a listed position may hold 0 (values are zeroed in place), so readers walk
// the list and read values densely. `dim` may be lowered below the array
// length (null-space vectors shrink and grow without reallocating).
#include <cmath>
#include <cstddef>
#include <vector>

namespace linh::qp {

struct QpVector {
    int num_nz = 0;
    int dim = 0;
    std::vector<int> index;
    std::vector<double> value;

    QpVector() = default;
    explicit QpVector(int dimension)
        : dim(dimension), index(static_cast<size_t>(dimension), 0), value(static_cast<size_t>(dimension), 0.0) {}

    double& operator[](int i) { return value[static_cast<size_t>(i)]; }
    double operator[](int i) const { return value[static_cast<size_t>(i)]; }
    int listed(int k) const { return index[static_cast<size_t>(k)]; }

    // Grows the arrays to hold at least `size` positions.
    void reserve(int size) {
        if (static_cast<int>(value.size()) < size) {
            value.resize(static_cast<size_t>(size), 0.0);
            index.resize(static_cast<size_t>(size), 0);
        }
    }
    void reset() {
        for (int k = 0; k < num_nz; k++) value[static_cast<size_t>(index[static_cast<size_t>(k)])] = 0.0;
        num_nz = 0;
    }
    // Lists, in increasing order, every position that is non-zero or NaN.
    void rebuild_index() {
        num_nz = 0;
        for (int i = 0; i < dim; i++)
            if (!(value[static_cast<size_t>(i)] == 0.0)) index[static_cast<size_t>(num_nz++)] = i;
    }
    void drop_zeros() {
        int kept = 0;
        for (int k = 0; k < num_nz; k++) {
            const int i = index[static_cast<size_t>(k)];
            if (value[static_cast<size_t>(i)] != 0.0) index[static_cast<size_t>(kept++)] = i;
        }
        num_nz = kept;
    }
    void drop_small(double tolerance) {
        int kept = 0;
        for (int k = 0; k < num_nz; k++) {
            const int i = index[static_cast<size_t>(k)];
            if (std::fabs(value[static_cast<size_t>(i)]) > tolerance)
                index[static_cast<size_t>(kept++)] = i;
            else
                value[static_cast<size_t>(i)] = 0.0;
        }
        num_nz = kept;
    }
    // Sum over this vector's listed positions of value * other's value.
    double dot(const QpVector& other) const {
        double sum = 0.0;
        for (int k = 0; k < num_nz; k++) {
            const size_t i = static_cast<size_t>(index[static_cast<size_t>(k)]);
            sum += value[i] * other.value[i];
        }
        return sum;
    }
    void add_scaled(double alpha, const QpVector& v) {
        for (int k = 0; k < v.num_nz; k++) {
            const int i = v.index[static_cast<size_t>(k)];
            double& target = value[static_cast<size_t>(i)];
            if (target == 0.0) index[static_cast<size_t>(num_nz++)] = i;
            target += alpha * v.value[static_cast<size_t>(i)];
        }
    }
    void scale(double s) {
        for (int k = 0; k < num_nz; k++) value[static_cast<size_t>(index[static_cast<size_t>(k)])] *= s;
    }
    void negate() { scale(-1.0); }
    double norm2() const { return dot(*this); }
    void unit(int i) {
        reset();
        index[0] = i;
        value[static_cast<size_t>(i)] = 1.0;
        num_nz = 1;
    }
    // Makes this vector equal to `other` on positions 0..other.dim-1.
    void assign(const QpVector& other) {
        reset();
        reserve(other.dim);
        dim = other.dim;
        for (int k = 0; k < other.num_nz; k++) {
            const int i = other.index[static_cast<size_t>(k)];
            index[static_cast<size_t>(k)] = i;
            value[static_cast<size_t>(i)] = other.value[static_cast<size_t>(i)];
        }
        num_nz = other.num_nz;
    }
};

}  // namespace linh::qp
