#pragma once
// The largest variable the SAT and MaxSAT solvers accept. They size
// per-variable tables from the largest variable named (a few hundred bytes
// each), so a literal beyond it is refused at the input, before any table is
// sized for it: at the limit the tables take about 8 GB.

#include <cstdint>

namespace zb::sat {

inline constexpr int c_max_variable = 1 << 25;

// True when `lit` is a literal (not 0) whose variable is within c_max_variable.
inline bool variable_in_range(std::int64_t lit) {
    return lit != 0 && lit >= -static_cast<std::int64_t>(c_max_variable) && lit <= c_max_variable;
}

}  // namespace zb::sat
