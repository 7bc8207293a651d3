// Products and transposition of the dense matrix. Every sum is formed in T
// in ascending index order, one rounding per multiplication and addition
// (the build forbids contraction into fused multiply-add), so results are
// reproducible bit for bit.

#include "math/mat.h"

namespace zb::math {

// Cell (i, j) pairs row i of this matrix with column j of b, which is read at a stride of p. All
// checks come before c is cleared, so a refused call leaves c as it was.
template <typename T>
bool mat_t<T>::mult(mat_t& c, const mat_t& b) const {
    if (!ability_multiplicated(b)) {
        ZB_MATH_LOG_ERROR("mult", "Matrix multiplication {C = A*B}: A.cols(%zd) != B.rows(%zd)", cols, b.rows);
        return false;
    }
    // c is cleared and then written while both operands are still being read, so sharing an object
    // with either would destroy the input.
    if (&c == this || &c == &b) {
        const char* mark_a = &c == this ? "C == A" : "";
        const char* mark_b = &c == &b ? "C == B" : "";
        ZB_MATH_LOG_ERROR("mult", "Matrix multiplication {C = A*B}: %s _ %s", mark_a, mark_b);
        return false;
    }
    const u64 m = rows;
    const u64 n = cols;
    const u64 p = b.cols;
    c.clear(false);
    c.init(m, p);
    // With n == 0 there are no terms to sum, so c stays as init left it and the call still
    // succeeds.
    if (m == 0 || p == 0 || n == 0) return true;
    for (u64 i = 0; i < m; ++i) {
        for (u64 j = 0; j < p; ++j) {
            T& cell = c.data[i * p + j];
            cell = 0;
            for (u64 k = 0; k < n; ++k) cell = cell + data[i * n + k] * b.data[k * p + j];
        }
    }
    return true;
}

// Unlike mult, an empty matrix or vector is refused here, and without a log entry.
template <typename T>
bool mat_t<T>::multv(vec_t<T>& c, const vec_t<T>& x) const {
    if (is_empty() || x.is_empty()) return false;
    if (x.size() != cols) {
        ZB_MATH_LOG_ERROR("multv", "Matrix multiplication {C = A*B}: A.cols(%zd) != B.rows(%zd)", cols, x.size());
        return false;
    }
    if (&c == &x) {
        ZB_MATH_LOG_ERROR("multv", "Matrix multiplication {C = A*B}:  C == B");
        return false;
    }
    c.assign(rows, zero);
    const T* xs = x.get_data();
    for (u64 i = 0; i < rows; ++i) {
        T s = 0;
        for (u64 k = 0; k < cols; ++k) s = s + data[i * cols + k] * xs[k];
        c.set(i, s);
    }
    return true;
}

// Walks down each column of the stored matrix instead of building a transposed copy. In a 2 by 3
// matrix, i = 1 reads data[1] and data[4].
template <typename T>
bool mat_t<T>::mult_tr(vec_t<T>& c, const vec_t<T>& x) const {
    if (is_empty() || x.is_empty()) return false;
    if (x.size() != rows) {
        ZB_MATH_LOG_ERROR("mult_tr", "Matrix multiplication {C = [A^T]*B}: A.rows(%zd) != B.rows(%zd)", rows,
                          x.size());
        return false;
    }
    if (&c == &x) {
        ZB_MATH_LOG_ERROR("mult_tr", "Matrix multiplication {C = [A^T]*B}:  C == B");
        return false;
    }
    c.assign(cols, zero);
    const T* xs = x.get_data();
    for (u64 i = 0; i < cols; ++i) {
        T s = 0;
        for (u64 j = 0; j < rows; ++j) s = s + data[j * cols + i] * xs[j];
        c.set(i, s);
    }
    return true;
}

template <typename T>
bool mat_t<T>::get_transposed(mat_t& c) const {
    if (is_empty()) return false;
    // c's sizes and buffer are overwritten before the items are read, so transposing in place
    // needs a copy as source. The nested call sees two distinct objects and doesn't come back
    // here.
    if (&c == this) {
        const mat_t source(*this);
        return source.get_transposed(c);
    }
    const u64 m = rows;
    const u64 n = cols;
    c.rows = n;
    c.cols = m;
    c.data.assign(m * n, zero);
    for (u64 i = 0; i < m; ++i)
        for (u64 j = 0; j < n; ++j) c.data[j * m + i] = data[i * n + j];
    return true;
}

template class mat_t<float>;
template class mat_t<double>;

}  // namespace zb::math
