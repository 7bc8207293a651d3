#pragma once
// zb::math::mat_t<T>: the dense matrix of the math containers (T = float or
// double): rows x cols values in one row-major array, element (r, c) at
// r * cols + c. A 0 x n or n x 0 matrix keeps its non-zero dimension and
// holds no element; only the 0 x 0 matrix counts as empty.
//
// Conventions:
// - get / get_idx / set / set_idx / mul_item_value / get_index do not test
//   their indexes (inline fast paths, e.g. for the simplex basis factors);
//   code that takes indexes from outside checks them with has_cell /
//   has_index first. The other row and column members test their index and
//   report a bad one through their result.
// - Scalar arithmetic: the plain form works in place, `_new` returns a copy.
// - Products, transposition and element-wise operations with a second
//   matrix (defined in mat_products.cpp) log one error per refused call;
//   the members of this header never log.

#include <algorithm>
#include <cmath>

#include "core/base/ssb.h"
#include "core/base/zb_vector.h"
#include "math/math_log.h"
#include "math/numeric.h"
#include "math/vec.h"

namespace zb::math {

template <typename T>
class mat_t {
public:
    static constexpr T zero = T(0);

    mat_t() = default;
    mat_t(u64 a_rows, u64 a_cols, const T& value) : data(a_rows * a_cols, value), rows(a_rows), cols(a_cols) {}

    // Shape and storage.
    void init(u64 a_rows, u64 a_cols) {
        rows = a_rows;
        cols = a_cols;
        data.assign(a_rows * a_cols, zero);
    }
    void clear(bool release) {
        rows = 0;
        cols = 0;
        if (release)
            data.release();
        else
            data.clear();
    }
    // New shape keeping the common top-left block; everything else is 0.
    void resize(u64 new_rows, u64 new_cols) {
        if (new_cols == cols) {
            if (new_rows == rows) return;
            data.resize(new_rows * cols, zero);
            if (new_rows < rows) data.shrink_to_fit();
            rows = new_rows;
            return;
        }
        zb_vector<T> fresh(new_rows * new_cols, zero);
        const u64 keep_rows = std::min(rows, new_rows);
        const u64 keep_cols = std::min(cols, new_cols);
        for (u64 r = 0; r < keep_rows; ++r)
            std::copy_n(data.data() + r * cols, keep_cols, fresh.data() + r * new_cols);
        data.swap(fresh);
        rows = new_rows;
        cols = new_cols;
    }
    void assign_from(const mat_t& other) {
        if (&other == this) return;
        data.assign_from(other.data);
        rows = other.rows;
        cols = other.cols;
    }
    u64 get_rows() const { return rows; }
    u64 get_cols() const { return cols; }
    u64 get_item_count() const { return data.size(); }
    u64 size() const { return data.size(); }
    const T* get_data() const { return data.data(); }
    u64 get_index(u64 r, u64 c) const { return r * cols + c; }
    bool has_cell(u64 r, u64 c) const { return r < rows && c < cols; }
    bool has_index(u64 i) const { return i < data.size(); }
    bool is_empty() const { return data.empty() && rows == 0 && cols == 0; }
    bool is_square() const { return !data.empty() && rows == cols; }
    bool is_same_size(const mat_t& other) const {
        return data.size() == other.data.size() && rows == other.rows && cols == other.cols;
    }

    // Element access without a range test.
    const T& get(u64 r, u64 c) const { return data[r * cols + c]; }
    const T& get_idx(u64 i) const { return data[i]; }
    void set(u64 r, u64 c, const T& value) { data[r * cols + c] = value; }
    void set_idx(u64 i, const T& value) { data[i] = value; }
    void mul_item_value(u64 r, u64 c, const T& value) { data[r * cols + c] = data[r * cols + c] * value; }

    void fill_all_zeros() { set_value_to_all(T(0)); }
    void fill_all_ones() { set_value_to_all(T(1)); }
    void set_value_to_all(const T& value) {
        for (T& x : data) x = value;
    }

    // Identity.
    void create_identity(u64 n) {
        init(n, n);
        for (u64 i = 0; i < n; ++i) data[i * n + i] = T(1);
    }
    // Zeros with ones on the leading diagonal; true only for a non-empty square matrix.
    bool do_identity() {
        fill_all_zeros();
        const u64 n = std::min(rows, cols);
        for (u64 i = 0; i < n; ++i) data[i * cols + i] = T(1);
        return rows == cols && !data.empty();
    }
    // Ones on the leading diagonal and zeros elsewhere (no squareness test).
    bool is_identity() const {
        if (is_empty()) return false;
        for (u64 r = 0; r < rows; ++r)
            for (u64 c = 0; c < cols; ++c)
                if (!is_within<T>(data[r * cols + c], tolerance<T>::zero, r == c ? T(1) : T(0))) return false;
        return true;
    }

    // Comparison and tests.
    bool is_equal(const mat_t& other) const {
        if (data.empty() || data.size() != other.data.size() || rows != other.rows || cols != other.cols)
            return false;
        for (u64 i = 0; i < data.size(); ++i)
            if (!is_within<T>(data[i], tolerance<T>::zero, other.data[i])) return false;
        return true;
    }
    bool is_all_zero() const {
        for (const T& x : data)
            if (!is_zero_value(x)) return false;
        return true;
    }
    bool are_all_items_integers() const {
        for (const T& x : data)
            if (!is_integral_value(x)) return false;
        return true;
    }
    u64 get_nonzero_cell_count_in_row(u64 r) const {
        if (r >= rows) return 0;
        u64 n = 0;
        for (u64 c = 0; c < cols; ++c) if (!is_zero_value(data[r * cols + c])) ++n;
        return n;
    }
    u64 get_nonzero_cell_count_in_column(u64 c) const {
        if (c >= cols) return 0;
        u64 n = 0;
        for (u64 r = 0; r < rows; ++r) if (!is_zero_value(data[r * cols + c])) ++n;
        return n;
    }

    // Sums in T, in storage order.
    T sum_items() const {
        T s = 0;
        for (const T& x : data) s = s + x;
        return s;
    }
    T sum_items_sq() const {
        T s = 0;
        for (const T& x : data) s = s + x * x;
        return s;
    }
    // 0 for a row or column outside the matrix.
    T calc_sum_of_row(u64 r) const {
        T s = 0;
        if (r >= rows) return s;
        for (u64 c = 0; c < cols; ++c) s = s + data[r * cols + c];
        return s;
    }
    T calc_sum_of_column(u64 c) const {
        T s = 0;
        if (c >= cols) return s;
        for (u64 r = 0; r < rows; ++r) s = s + data[r * cols + c];
        return s;
    }

    // Arithmetic with a scalar.
    mat_t& add_num(const T& v) { return apply([&](T& x) { x = x + v; }); }
    mat_t& sub_num(const T& v) { return apply([&](T& x) { x = x - v; }); }
    mat_t& mul_num(const T& v) { return apply([&](T& x) { x = x * v; }); }
    // A true division; a divisor within the zero tolerance changes nothing.
    mat_t& div_num(const T& v) {
        if (is_zero_value(v)) return *this;
        return apply([&](T& x) { x = x / v; });
    }
    mat_t add_num_new(const T& v) const { return mat_t(*this).add_num(v); }
    mat_t sub_num_new(const T& v) const { return mat_t(*this).sub_num(v); }
    mat_t mul_num_new(const T& v) const { return mat_t(*this).mul_num(v); }
    mat_t div_num_new(const T& v) const { return mat_t(*this).div_num(v); }

    // Part of row r from column c0 with a vector: v[k] goes to (r, c0 + k);
    // items beyond the row's end are ignored. False when r or c0 is outside.
    bool set_values_row(u64 r, u64 c0, const vec_t<T>& v) { return row_op(r, c0, v, [](T& a, const T& b) { a = b; }); }
    bool add_values_row(u64 r, u64 c0, const vec_t<T>& v) { return row_op(r, c0, v, [](T& a, const T& b) { a = a + b; }); }
    bool sub_values_row(u64 r, u64 c0, const vec_t<T>& v) { return row_op(r, c0, v, [](T& a, const T& b) { a = a - b; }); }
    bool mul_values_row(u64 r, u64 c0, const vec_t<T>& v) { return row_op(r, c0, v, [](T& a, const T& b) { a = a * b; }); }
    bool div_values_row(u64 r, u64 c0, const vec_t<T>& v) { return row_op(r, c0, v, [](T& a, const T& b) { a = a / b; }); }
    // Part of column c from row r0 with a vector: v[k] goes to (r0 + k, c).
    bool set_values_col(u64 r0, u64 c, const vec_t<T>& v) { return col_op(r0, c, v, [](T& a, const T& b) { a = b; }); }
    bool add_values_col(u64 r0, u64 c, const vec_t<T>& v) { return col_op(r0, c, v, [](T& a, const T& b) { a = a + b; }); }
    bool sub_values_col(u64 r0, u64 c, const vec_t<T>& v) { return col_op(r0, c, v, [](T& a, const T& b) { a = a - b; }); }
    bool mul_values_col(u64 r0, u64 c, const vec_t<T>& v) { return col_op(r0, c, v, [](T& a, const T& b) { a = a * b; }); }
    bool div_values_col(u64 r0, u64 c, const vec_t<T>& v) { return col_op(r0, c, v, [](T& a, const T& b) { a = a / b; }); }

    // Whole row or column with a scalar (divisions untested).
    bool add_value_row(u64 r, const T& v) { return row_scalar(r, [&](T& x) { x = x + v; }); }
    bool sub_value_row(u64 r, const T& v) { return row_scalar(r, [&](T& x) { x = x - v; }); }
    bool mul_value_row(u64 r, const T& v) { return row_scalar(r, [&](T& x) { x = x * v; }); }
    bool div_value_row(u64 r, const T& v) { return row_scalar(r, [&](T& x) { x = x / v; }); }
    bool add_value_col(u64 c, const T& v) { return col_scalar(c, [&](T& x) { x = x + v; }); }
    bool sub_value_col(u64 c, const T& v) { return col_scalar(c, [&](T& x) { x = x - v; }); }
    bool mul_value_col(u64 c, const T& v) { return col_scalar(c, [&](T& x) { x = x * v; }); }
    bool div_value_col(u64 c, const T& v) { return col_scalar(c, [&](T& x) { x = x / v; }); }

    // Row r (column c) into v, resized to cols (rows); false, v untouched, when outside.
    bool get_row_data(u64 r, vec_t<T>& v) const {
        if (r >= rows) return false;
        v.resize(cols, vec_t<T>::zero);
        for (u64 c = 0; c < cols; ++c) v.set(c, data[r * cols + c]);
        return true;
    }
    bool get_column_data(u64 c, vec_t<T>& v) const {
        if (c >= cols) return false;
        v.resize(rows, vec_t<T>::zero);
        for (u64 r = 0; r < rows; ++r) v.set(r, data[r * cols + c]);
        return true;
    }

    // Products and transposition (mat_products.cpp).
    bool ability_multiplicated(const mat_t& b) const { return !is_empty() && !b.is_empty() && cols == b.rows; }
    bool mult(mat_t& c, const mat_t& b) const;
    bool multv(vec_t<T>& c, const vec_t<T>& x) const;
    bool mult_tr(vec_t<T>& c, const vec_t<T>& x) const;
    // C := the transpose; C may be this matrix (it then goes through a copy).
    bool get_transposed(mat_t& c) const;

    // Element-wise with a matrix of the same shape (refusals logged).
    mat_t& add(const mat_t& b) { return oper_me(b, [](T& a, const T& y) { a = a + y; }); }
    mat_t& sub(const mat_t& b) { return oper_me(b, [](T& a, const T& y) { a = a - y; }); }
    mat_t& mul_by_item(const mat_t& b) { return oper_me(b, [](T& a, const T& y) { a = a * y; }); }
    mat_t& div_by_item(const mat_t& b) { return oper_me(b, [](T& a, const T& y) { a = a / y; }); }
    mat_t add_new(const mat_t& b) const { return oper_new(b, [](T& r, const T& a, const T& y) { r = a + y; }); }
    mat_t sub_new(const mat_t& b) const { return oper_new(b, [](T& r, const T& a, const T& y) { r = a - y; }); }
    mat_t mul_by_item_new(const mat_t& b) const { return oper_new(b, [](T& r, const T& a, const T& y) { r = a * y; }); }
    mat_t div_by_item_new(const mat_t& b) const { return oper_new(b, [](T& r, const T& a, const T& y) { r = a / y; }); }
    // Over the common top-left block of two matrices of any shapes; never logs.
    mat_t& add_ex(const mat_t& b) { return oper_ex(b, [](T& a, const T& y) { a = a + y; }); }
    mat_t& sub_ex(const mat_t& b) { return oper_ex(b, [](T& a, const T& y) { a = a - y; }); }
    mat_t& mul_by_item_ex(const mat_t& b) { return oper_ex(b, [](T& a, const T& y) { a = a * y; }); }
    mat_t& div_by_item_ex(const mat_t& b) { return oper_ex(b, [](T& a, const T& y) { a = a / y; }); }

    // In-place engine: op(a, b) updates a for every element; b may be this matrix.
    template <typename Op>
    mat_t& oper_me(const mat_t& b, Op op) {
        if (!is_same_size(b)) {
            log_size_error("oper_me", b);
            return *this;
        }
        const T* other = b.data.data();
        for (u64 i = 0; i < data.size(); ++i) op(data[i], other[i]);
        return *this;
    }
    // Engine of the `_new` forms: op(r, a, b) writes r; an empty matrix on a shape mismatch.
    template <typename Op>
    mat_t oper_new(const mat_t& b, Op op) const {
        mat_t result;
        if (!is_same_size(b)) {
            log_size_error("oper_new", b);
            return result;
        }
        result.init(rows, cols);
        for (u64 i = 0; i < data.size(); ++i) op(result.data[i], data[i], b.data[i]);
        return result;
    }

private:
    template <typename Op>
    mat_t& apply(Op op) {
        for (T& x : data) op(x);
        return *this;
    }
    template <typename Op>
    bool row_op(u64 r, u64 c0, const vec_t<T>& v, Op op) {
        if (r >= rows || c0 >= cols) return false;
        const u64 n = std::min(v.size(), cols - c0);
        for (u64 k = 0; k < n; ++k) op(data[r * cols + c0 + k], v.get(k));
        return true;
    }
    template <typename Op>
    bool col_op(u64 r0, u64 c, const vec_t<T>& v, Op op) {
        if (r0 >= rows || c >= cols) return false;
        const u64 n = std::min(v.size(), rows - r0);
        for (u64 k = 0; k < n; ++k) op(data[(r0 + k) * cols + c], v.get(k));
        return true;
    }
    template <typename Op>
    bool row_scalar(u64 r, Op op) {
        if (r >= rows) return false;
        for (u64 c = 0; c < cols; ++c) op(data[r * cols + c]);
        return true;
    }
    template <typename Op>
    bool col_scalar(u64 c, Op op) {
        if (c >= cols) return false;
        for (u64 r = 0; r < rows; ++r) op(data[r * cols + c]);
        return true;
    }
    template <typename Op>
    mat_t& oper_ex(const mat_t& b, Op op) {
        const u64 r = std::min(rows, b.rows);
        const u64 c = std::min(cols, b.cols);
        if (r == 0 || c == 0) return *this;
        for (u64 i = 0; i < r; ++i)
            for (u64 j = 0; j < c; ++j) op(data[i * cols + j], b.data[i * b.cols + j]);
        return *this;
    }
    void log_size_error(const char* function, const mat_t& b) const {
        ZB_MATH_LOG_ERROR(function, "Matrices have different sizes: a(%zd, %zd) and b(%zd, %zd)", rows, cols, b.rows,
                          b.cols);
    }

    zb_vector<T> data;
    u64 rows = 0;
    u64 cols = 0;
};

extern template class mat_t<float>;
extern template class mat_t<double>;

}  // namespace zb::math
