#pragma once
// The "plps." settings the problem update reads at the moment of use, by id
// from the process-wide parameter manager, with the table's default when no
// manager holds the id (tests without services).

#include <cstdint>

#include "core/services/i_param_manager.h"

namespace plps::update_param {

inline constexpr zb::store::param verify_veripb = 6012;
inline constexpr zb::store::param dual_reduct_mode = 6023;
inline constexpr zb::store::param max_fillin_per_substitut = 6024;
inline constexpr zb::store::param max_shift_per_row = 6025;
inline constexpr zb::store::param random_seed = 6035;
inline constexpr zb::store::param compress_factor = 6046;
inline constexpr zb::store::param min_abs_coeff = 6055;

bool get_bool(zb::store::param id, bool fallback);
std::int32_t get_int(zb::store::param id, std::int32_t fallback);
double get_double(zb::store::param id, double fallback);

}  // namespace plps::update_param
