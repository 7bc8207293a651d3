#pragma once
// zb::math::mdn_array_t<T>: a dense array of one to nine dimensions, an
// mdn_shape and a flat row-major buffer of its items. Items are read and
// written by index tuple, by nine separate indexes or by linear position;
// a bad index is refused (false from the setters, 0 from the getters).
// Whole arrays are filled, compared, swapped, copied and combined element by
// element, the arithmetic done in T (integers wrap around).
//
// Instantiated for signed char, int, float and double (mdn_array.cpp).

#include <type_traits>
#include <utility>
#include <vector>

#include "core/base/ssb.h"
#include "math/mdn_shape.h"

namespace zb::math {

template <typename T>
class mdn_array_t {
    static_assert(std::is_arithmetic_v<T>, "mdn_array_t holds arithmetic items only");

public:
    explicit mdn_array_t(const ushape_t& extents) : shape(extents) { allocate(); }
    explicit mdn_array_t(const mdn_shape& a_shape) : shape(a_shape) { allocate(); }

    u64 get_item_count() const { return shape.get_item_count(); }
    u64 get_dimension() const { return shape.get_dimension(); }
    static constexpr u64 get_item_size() { return sizeof(T); }
    u64 get_full_size() const { return full_size; }
    const mdn_shape& get_shape() const { return shape; }
    const std::vector<T>& get_data() const { return data; }

    void clear() { set_all(T(0)); }
    void set_all(const T& value) {
        for (T& item : data) item = value;
    }

    bool set(const T& value, const ushape_t& indexes) {
        u64 pos = 0;
        if (!shape.get_pos(pos, indexes)) return false;
        data[pos] = value;
        return true;
    }
    bool set_by_index(const T& value, unsigned i0, unsigned i1, unsigned i2, unsigned i3, unsigned i4, unsigned i5,
                      unsigned i6, unsigned i7, unsigned i8) {
        return set(value, ushape_t{i0, i1, i2, i3, i4, i5, i6, i7, i8});
    }
    bool set_by_pos(const T& value, u64 pos) {
        if (pos >= data.size()) return false;
        data[pos] = value;
        return true;
    }
    T get(const ushape_t& indexes) const {
        u64 pos = 0;
        return shape.get_pos(pos, indexes) ? data[pos] : T(0);
    }
    T get_by_index(unsigned i0, unsigned i1, unsigned i2, unsigned i3, unsigned i4, unsigned i5, unsigned i6,
                   unsigned i7, unsigned i8) const {
        return get(ushape_t{i0, i1, i2, i3, i4, i5, i6, i7, i8});
    }
    T get_by_pos(u64 pos) const { return pos < data.size() ? data[pos] : T(0); }

    // Same layout and every pair of items equal (floating-point equality:
    // 0.0 equals -0.0, a NaN equals nothing).
    bool is_equal(const mdn_array_t& other) const {
        if (!same_layout(other) || data.size() != other.data.size()) return false;
        for (std::size_t i = 0; i < data.size(); ++i)
            if (!(data[i] == other.data[i])) return false;
        return true;
    }
    // Exchanges shape, size and buffer; false for the array itself.
    bool swap(mdn_array_t& other) {
        if (&other == this) return false;
        std::swap(shape, other.shape);
        std::swap(full_size, other.full_size);
        data.swap(other.data);
        return true;
    }
    // Exchanges the buffers of two arrays of one layout.
    bool swap_data(mdn_array_t& other) {
        if (&other == this || !same_layout(other)) return false;
        data.swap(other.data);
        return true;
    }
    bool copy_from(const mdn_array_t& other) {
        if (&other == this) return true;
        if (!same_layout(other)) return false;
        data = other.data;
        return true;
    }
    bool add(const mdn_array_t& other) {
        if (!same_layout(other)) return false;
        for (std::size_t i = 0; i < data.size(); ++i) data[i] = wrap(data[i], other.data[i], plus{});
        return true;
    }
    bool sub(const mdn_array_t& other) {
        if (!same_layout(other)) return false;
        for (std::size_t i = 0; i < data.size(); ++i) data[i] = wrap(data[i], other.data[i], minus{});
        return true;
    }
    void mul(const T& value) {
        for (T& item : data) item = wrap(item, value, times{});
    }

    // "{dimension = .., item_size = .., ..}; shape = [..]; strides = [..]" in the ssb ring.
    const char* to_string() const {
        const char* shape_text = shape.get_shape_info_str(", ");
        const char* strides_text = shape.get_strides_info_str(", ");
        return ssb("{dimension = %d, item_size = %d, item_count = %d, full_size = %zd, data_size = %zd}; shape = %s; "
                   "strides = %s",
                   static_cast<int>(shape.get_dimension()), static_cast<int>(sizeof(T)),
                   static_cast<int>(shape.get_item_count()), static_cast<std::size_t>(full_size), data.size(),
                   shape_text, strides_text)
            .c_str();
    }

private:
    struct plus {
        template <typename U>
        U operator()(U a, U b) const { return a + b; }
    };
    struct minus {
        template <typename U>
        U operator()(U a, U b) const { return a - b; }
    };
    struct times {
        template <typename U>
        U operator()(U a, U b) const { return a * b; }
    };

    // Integer items wrap around modulo 2^bits (done in the unsigned type,
    // where overflow is defined); floating-point items follow IEEE.
    template <typename Op>
    static T wrap(T a, T b, Op op) {
        if constexpr (std::is_integral_v<T>) {
            using U = std::make_unsigned_t<T>;
            // Promote to at least unsigned int so narrow types cannot overflow a signed int.
            using W = std::common_type_t<U, unsigned>;
            return static_cast<T>(static_cast<U>(op(static_cast<W>(static_cast<U>(a)), static_cast<W>(static_cast<U>(b)))));
        } else {
            return op(a, b);
        }
    }

    bool same_layout(const mdn_array_t& other) const {
        return shape.is_equal(other.shape) && full_size == other.full_size;
    }
    void allocate() {
        full_size = shape.get_item_count() * sizeof(T);
        data.assign(shape.get_item_count(), T(0));
    }

    std::vector<T> data;
    mdn_shape shape;
    u64 full_size = 0;
};

extern template class mdn_array_t<signed char>;
extern template class mdn_array_t<int>;
extern template class mdn_array_t<float>;
extern template class mdn_array_t<double>;

}  // namespace zb::math
