#pragma once
// The few scalar conventions every layer shares: the 64-bit size and index
// type, the index that stands for "none", and the zero test of double values.
// They are defined here once; every folder uses these names.

namespace zb {

// Sizes, counts, indexes and positions of rows, columns, cells and arrays.
using u64 = unsigned long long;

// All bits set: the "no such index" result of a look-up, an append that
// fails, or an unset row or column.
inline constexpr u64 c_no_index = ~0ull;

// Zero tolerance of double values: 2^-51, twice the double epsilon.
inline constexpr double c_zero_tolerance = 0x1p-51;

// True when |v| <= 2^-51; a NaN is not zero, an infinity neither.
constexpr bool is_zero_value(double v) { return v >= -c_zero_tolerance && v <= c_zero_tolerance; }

}  // namespace zb
