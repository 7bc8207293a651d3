#pragma once
// Small helpers the parallel MIP's sources share.

#include <cstddef>
#include <cstdint>

#include "model/lp_types.h"

namespace zb::kova::pmip {

// The infinite objective value and bound.
inline constexpr double c_inf = zb::lp::c_infinity;

// A count or id for a "%zd" in the log.
inline std::ptrdiff_t zd(std::uint64_t v) { return static_cast<std::ptrdiff_t>(v); }

// The seconds from one microsecond clock reading to a later one; 0 when the
// second is not later.
inline double seconds_between(std::uint64_t start_us, std::uint64_t stop_us) {
    return stop_us > start_us ? static_cast<double>(stop_us - start_us) / 1e6 : 0.0;
}

}  // namespace zb::kova::pmip
