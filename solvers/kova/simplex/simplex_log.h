#pragma once
// Log entry of the simplex side of KOVA: every message goes to the module
// "kova" with verbosity 0, e.g. KS_LOG(error, "Basis should be refactorized!").

#include "core/services/log.h"

#define KS_LOG(level_word, ...) \
    ZB_LOG(::zb::logs::level_type::level_word, ::zb::logs::module_type::kova, 0, __VA_ARGS__)

namespace zb::kova {

// A value counts as zero within 2^-51.
inline constexpr double c_zero_tolerance = 4.440892098500626e-16;
inline bool is_zero_value(double v) { return v >= -c_zero_tolerance && v <= c_zero_tolerance; }

// The all-ones index: "no row", "no column".
inline constexpr unsigned long long c_no_index = ~0ull;

}  // namespace zb::kova
