#pragma once
// zb::math::vec_t<T>: the dense vector of the math containers (T = float or
// double), a contiguous array of values indexed from 0. Dense matrices, the
// sparse containers, the LP model and the simplex solver use it for
// operands, results and solution values.
//
// Conventions:
// - get / set / add_one / mul_one / mul_item_value do not test their index:
//   they are the inline fast paths of the solvers' loops. Code that takes an
//   index from outside checks it first with has_index / has_range.
// - Members that take a position range (insert_at, set_data_part, get_part)
//   refuse a range outside the vector and change nothing.
// - Element-wise operations with another vector work over the common prefix.
// - The zero and integer tolerances are those of math/numeric.h.
// No member logs or throws for a bad argument; allocation errors pass through.

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "core/base/static_string.h"
#include "core/base/zb_vector.h"
#include "math/numeric.h"

namespace zb::math {

template <typename T>
class vec_t {
public:
    static constexpr T zero = T(0);

    vec_t() = default;
    explicit vec_t(u64 n) : data(n, zero) {}
    vec_t(u64 n, const T& value) : data(n, value) {}

    // Size and storage.
    u64 get_item_count() const { return data.size(); }
    u64 size() const { return data.size(); }
    bool is_empty() const { return data.empty(); }
    const T* get_data() const { return data.data(); }
    bool has_index(u64 i) const { return i < data.size(); }
    bool has_range(u64 pos, u64 n) const { return pos <= data.size() && n <= data.size() - pos; }

    void clear(bool release) {
        if (release)
            data.release();
        else
            data.clear();
    }
    void assign(u64 n, const T& value) { data.assign(n, value); }
    void assign_from(const vec_t& other) { data.assign_from(other.data); }
    void resize(u64 n, const T& value) { data.resize(n, value); }
    void expand(u64 n, const T& value) { data.insert(data.end(), n, value); }
    void insert_to_end(const vec_t& other) { data.insert_to_end(other.data); }
    void insert_at(u64 pos, const T& value) {
        if (pos <= data.size()) data.insert(data.begin() + static_cast<std::ptrdiff_t>(pos), value);
    }
    void insert_at(u64 pos, u64 n, const T& value) {
        if (pos <= data.size() && n > 0) data.insert(data.begin() + static_cast<std::ptrdiff_t>(pos), n, value);
    }

    // Element access without a range test.
    const T& get(u64 i) const { return data[i]; }
    void set(u64 i, const T& value) { data[i] = value; }
    void add_one(u64 i, const T& value) { data[i] = data[i] + value; }
    void mul_one(u64 i, const T& value) { data[i] = data[i] * value; }
    void mul_item_value(u64 i, const T& value) { data[i] = data[i] * value; }

    // Copies n elements of src from src_pos over this vector from dst_pos, as
    // through a temporary (src may be this vector, the ranges may overlap).
    void set_data_part(u64 dst_pos, u64 n, const vec_t& src, u64 src_pos) {
        if (n == 0 || !has_range(dst_pos, n) || !src.has_range(src_pos, n)) return;
        const T* from = src.data.data() + src_pos;
        T* to = data.data() + dst_pos;
        // Overlap is only possible within one buffer; copy in the direction
        // that reads every element before it is overwritten.
        if (std::less<const T*>()(to, from))
            std::copy(from, from + n, to);
        else if (to != from)
            std::copy_backward(from, from + n, to + n);
    }
    // The first elements become a copy of src; false when src is longer.
    bool fill_from(const vec_t& src) {
        if (src.size() > size()) return false;
        std::copy(src.data.begin(), src.data.end(), data.begin());
        return true;
    }
    // The n elements from pos; empty for n = 0 or a range outside the vector.
    vec_t get_part(u64 pos, u64 n) const {
        vec_t result;
        if (n == 0 || !has_range(pos, n)) return result;
        result.data.assign(data.begin() + static_cast<std::ptrdiff_t>(pos),
                           data.begin() + static_cast<std::ptrdiff_t>(pos + n));
        return result;
    }

    void fill_all_zeros() { set_value_to_all(T(0)); }
    void fill_all_ones() { set_value_to_all(T(1)); }
    void set_value_to_all(const T& value) {
        for (T& x : data) x = value;
    }

    // Tests and counts.
    bool is_equal(const vec_t& other) const {
        if (data.empty() || other.size() != size()) return false;
        for (u64 i = 0; i < size(); ++i)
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
    u64 calc_nonzero_item_count() const { return count_if([](const T& x) { return !is_zero_value(x); }); }
    u64 calc_1_item_count() const { return count_if([](const T& x) { return is_one_value(x); }); }
    u64 calc_integer_item_count() const { return count_if([](const T& x) { return is_integral_value(x); }); }
    bool is_normalized() const { return !data.empty() && is_one_value(length_sq()); }

    // Sums, accumulated in T from 0 in index order.
    T sum_items() const {
        T s = 0;
        for (const T& x : data)
            if (!is_zero_value(x)) s = s + x;
        return s;
    }
    T sum_abs_items() const {
        T s = 0;
        for (const T& x : data)
            if (!is_zero_value(x)) s = s + std::fabs(x);
        return s;
    }
    T sum_positive_items() const {
        T s = 0;
        for (const T& x : data)
            if (x > 0) s = s + x;
        return s;
    }
    T sum_negative_items() const {
        T s = 0;
        for (const T& x : data)
            if (x < 0) s = s + x;
        return s;
    }
    T length_sq() const {
        T s = 0;
        for (const T& x : data) s = s + x * x;
        return s;
    }
    T length() const {
        const T s = length_sq();
        return (s > 0 || std::isnan(s)) ? std::sqrt(s) : T(0);
    }
    T dot(const vec_t& other) const {
        const u64 k = common(other);
        T s = 0;
        for (u64 i = 0; i < k; ++i) s = s + data[i] * other.data[i];
        return s;
    }

    // Arithmetic with a scalar.
    vec_t& add_num(const T& value) { return apply([&](T& x) { x = x + value; }); }
    vec_t& sub_num(const T& value) { return apply([&](T& x) { x = x - value; }); }
    vec_t& mul_num(const T& factor) { return apply([&](T& x) { x = x * factor; }); }
    // Multiplies by the reciprocal, computed once; a divisor within the zero
    // tolerance changes nothing.
    vec_t& div_num(const T& divisor) {
        if (is_zero_value(divisor)) return *this;
        const T r = T(1) / divisor;
        return mul_num(r);
    }
    vec_t& minus() { return apply([](T& x) { x = -x; }); }
    vec_t add_num_new(const T& value) const { return vec_t(*this).add_num(value); }
    vec_t sub_num_new(const T& value) const { return vec_t(*this).sub_num(value); }
    vec_t mul_num_new(const T& factor) const { return vec_t(*this).mul_num(factor); }
    vec_t div_num_new(const T& divisor) const { return vec_t(*this).div_num(divisor); }
    vec_t minus_new() const { return vec_t(*this).minus(); }

    // Element-wise with another vector over the common prefix.
    vec_t& add(const vec_t& other) { return combine(other, [](T& a, const T& b) { a = a + b; }); }
    vec_t& sub(const vec_t& other) { return combine(other, [](T& a, const T& b) { a = a - b; }); }
    vec_t& mul_by_item(const vec_t& other) { return combine(other, [](T& a, const T& b) { a = a * b; }); }
    vec_t& div_by_item(const vec_t& other) { return combine(other, [](T& a, const T& b) { a = a / b; }); }
    vec_t add_new(const vec_t& other) const { return prefix(other).add(other); }
    vec_t sub_new(const vec_t& other) const { return prefix(other).sub(other); }
    vec_t mul_by_item_new(const vec_t& other) const { return prefix(other).mul_by_item(other); }
    vec_t div_by_item_new(const vec_t& other) const { return prefix(other).div_by_item(other); }

    // Scales to unit length; an empty, all-zero or unit vector stays as it is.
    vec_t& normalize() {
        const T s = length_sq();
        if (is_zero_value(s) || is_one_value(s)) return *this;
        const T factor = static_cast<T>(1.0 / std::sqrt(static_cast<double>(s)));
        return mul_num(factor);
    }

    // Elements as "%.<decimals>g" joined by delimiter; "{empty}" when empty.
    std::string to_string(const char* delimiter = " ", int decimals = 5) const {
        if (decimals < 0) decimals = 0;
        static_string_t<42> format;
        format.combine("%%.%dg", decimals);
        if (data.empty()) return "{empty}";
        std::string out;
        out.reserve(3 * data.size());
        const unsigned room = 42 - format.size();
        const static_string_t<42> delim(delimiter == nullptr ? "" : delimiter, room);
        static_string_t<42> piece;
        for (u64 i = 0; i < data.size(); ++i) {
            piece.combine(format.c_str(), static_cast<double>(data[i]));
            if (i + 1 < data.size()) piece.append(delim);
            out += piece.c_str();
        }
        return out;
    }

private:
    template <typename Pred>
    u64 count_if(Pred pred) const {
        u64 n = 0;
        for (const T& x : data) if (pred(x)) ++n;
        return n;
    }
    template <typename Op>
    vec_t& apply(Op op) {
        for (T& x : data) op(x);
        return *this;
    }
    template <typename Op>
    vec_t& combine(const vec_t& other, Op op) {
        const u64 k = common(other);
        // `other` may be this vector: element i is read before it is written.
        for (u64 i = 0; i < k; ++i) op(data[i], other.data[i]);
        return *this;
    }
    u64 common(const vec_t& other) const { return size() < other.size() ? size() : other.size(); }
    vec_t prefix(const vec_t& other) const { return get_part(0, common(other)); }

    zb_vector<T> data;
};

extern template class vec_t<float>;
extern template class vec_t<double>;

}  // namespace zb::math
