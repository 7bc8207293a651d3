#pragma once
// Test helpers for dense vectors: one built from a list of values, its items
// read back as a std::vector, and a quiet NaN for the cases that need one.

#include <initializer_list>
#include <limits>
#include <vector>

#include "math/vec.h"

namespace math_test {

template <typename T>
zb::math::vec_t<T> dense(std::initializer_list<T> values) {
    zb::math::vec_t<T> v;
    for (T x : values) v.expand(1, x);
    return v;
}

template <typename T>
std::vector<T> items(const zb::math::vec_t<T>& v) {
    return std::vector<T>(v.get_data(), v.get_data() + v.size());
}

inline constexpr double qnan = std::numeric_limits<double>::quiet_NaN();

}  // namespace math_test
