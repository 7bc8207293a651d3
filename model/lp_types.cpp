/*
 * Turns rows, columns and numbers into report text, normalises column kinds and bounds, and maps
 * block elements to storage columns. Both descriptor texts print their limits through number_text
 * and take the sign or kind from the switch tables. The two validate methods change the column in
 * place and act on different kinds: one may promote an integer column to binary, the other touches
 * only binary ones. Block look-ups add the initial shift, which init resets to 0, so the shift has
 * to be set after init.
 */
#include "model/lp_types.h"

#include <cmath>
#include <cstdint>
#include <sys/types.h>

#include "core/base/ssb.h"
#include "math/mdn_shape.h"

namespace zb::lp {

number_string number_text(double value, const char* fraction_format) {
    number_string text;
    // Infinities are handled first so that they never reach the integer cast. A NaN fails every
    // comparison and falls through to the format.
    if (value >= c_infinity) {
        text.set("+inf");
    } else if (value <= -c_infinity) {
        // The range test keeps the cast defined, since 2^63 itself does not fit in an int64_t.
        // Whole numbers then print in full: 12345678 stays as it is, where "%g" would give
        // 1.23457e+07. Nearness is measured from the truncated value, so a number just below 3 is
        // compared with 2 and goes to the format instead.
        text.set("-inf");
    } else if (value >= -0x1p63 && value < 0x1p63 && std::fabs(value - std::trunc(value)) <= c_near_eps) {
        text.combine("%zd", static_cast<ssize_t>(static_cast<std::int64_t>(std::trunc(value))));
    } else {
        text.combine(fraction_format != nullptr ? fraction_format : "%g", value);
    }
    return text;
}

const char* get_ineq_char(zb::lp::ineq_type kind) {
    switch (kind) {
        case ineq_type::equality: return "E";
        case ineq_type::less_equal: return "L";
        case ineq_type::greater_equal: return "G";
        case ineq_type::objective: return "N";
        default: return "";
    }
}

const char* get_ineq_sign(zb::lp::ineq_type kind) {
    switch (kind) {
        case ineq_type::equality: return "=";
        case ineq_type::less_equal: return "<=";
        case ineq_type::greater_equal: return ">=";
        case ineq_type::objective: return "[obj]";
        default: return "";
    }
}

const char* get_var_type_name(zb::lp::var_type kind) {
    switch (kind) {
        case var_type::integer: return "integer";
        case var_type::binary: return "binary";
        case var_type::semi: return "semi";
        case var_type::semi_int: return "semi_int";
        default: return "float";
    }
}

const char* row_info::to_string() const {
    return ssb("<%s> %7s %3s %7s", name, left_border_to_string(), get_ineq_sign(ineq_type),
               right_border_to_string())
        .c_str();
}

column_info::column_info(const std::string& a_name, double lower, double upper, unsigned long long block_index,
                         zb::lp::var_type kind)
    : name(a_name), lower_var_bound(lower), upper_var_bound(upper), var_block_index(block_index) {
    // Must follow the initialisers: for a binary kind it overwrites the bounds they set, so limits
    // of 0 and 5 end up as 0 and 1.
    set_var_type(kind);
}

void column_info::validate_integer() {
    if (var_type != zb::lp::var_type::integer) return;
    const bool lower_zero = is_near_zero(lower_var_bound);
    const bool lower_one = is_near_one(lower_var_bound);
    const bool upper_zero = is_near_zero(upper_var_bound);
    const bool upper_one = is_near_one(upper_var_bound);
    // Bounds [0, 0] and [0, 1] change only the kind, so a column fixed at 0 stays fixed.
    if (lower_zero && (upper_zero || upper_one)) {
        var_type = zb::lp::var_type::binary;
    } else if (lower_one && upper_one) {
        var_type = zb::lp::var_type::binary;
    } else if (lower_one && upper_zero) {
        upper_var_bound = 1.0;
        var_type = zb::lp::var_type::binary;
    }
}

bool column_info::validate_binary() {
    if (var_type != zb::lp::var_type::binary) return true;
    bool harmless = true;
    // Each bound is judged alone and replaced by its end of the domain, not rounded: [0.3, 5]
    // becomes [0, 1] and returns false, while an infinite pair becomes [0, 1] and returns true. A
    // NaN is near nothing and counts as a replaced finite bound.
    if (!is_near_zero(lower_var_bound) && !is_near_one(lower_var_bound)) {
        if (lower_var_bound != -c_infinity) harmless = false;
        lower_var_bound = 0.0;
    }
    if (!is_near_zero(upper_var_bound) && !is_near_one(upper_var_bound)) {
        if (upper_var_bound != c_infinity) harmless = false;
        upper_var_bound = 1.0;
    }
    return harmless;
}

zb::lp::var_scope_type column_info::get_var_scope_type() const {
    if (lower_var_bound <= -c_infinity && is_near_zero(upper_var_bound)) return var_scope_type::negative;
    if (lower_var_bound <= -c_infinity && upper_var_bound >= c_infinity) return var_scope_type::free;
    // Exact comparison, without the tolerance used for the zero test above.
    if (lower_var_bound == upper_var_bound) return var_scope_type::fixed;
    if (lower_var_bound < upper_var_bound && lower_var_bound != -c_infinity && upper_var_bound != c_infinity)
        return var_scope_type::boxed;
    // Also the catch-all: [5, +inf], [-inf, 7], inverted and NaN bounds all end here, so this
    // result does not prove a lower bound of 0.
    return var_scope_type::positive;
}

const char* column_info::to_string() const {
    // The block index prints from its low 32 bits as a signed number, so
    // "no block" (all bits set) reads -1.
    const int block = static_cast<int>(static_cast<std::uint32_t>(var_block_index));
    return ssb("<%s> (var_type=%s) [lower=%s, upper=%s] {block=%d}", name, get_var_type_name(var_type),
               lower_var_bound_to_str(), upper_var_bound_to_str(), block)
        .c_str();
}

void variable_block_info::init(const std::string& a_name, const zb::math::mdn_shape& in_shape, double lower,
                               double upper, unsigned long long block_index, zb::lp::var_type kind) {
    name.set(a_name);
    set_var_bound(lower, upper);
    var_block_index = block_index;
    // Assigned directly because set_var_type would force a binary block to [0, 1] and lose the
    // bounds just given.
    var_type = kind;
    // The caller may pass this block's own shape, as get_shape returns a reference to it.
    if (&in_shape != &shape) shape = in_shape;
    initial_shift = 0;
}

unsigned long long variable_block_info::get_var_index_by_ushape(const zb::math::ushape_t& indexes) const {
    unsigned long long position = 0;
    if (!shape.get_pos(position, indexes) || position >= shape.get_item_count()) return c_no_index;
    // With an initial shift of 10, element 5 is column 15.
    return initial_shift + position;
}

unsigned long long variable_block_info::get_var_index_by_uinfo(const zb::zb_vector<int>& indexes) const {
    // Nine slots of 0; a list of one to nine entries fills its slots with
    // the entries above 0.
    return get_var_index_by_ushape(zb::math::create_ushape(indexes, 0));
}

}  // namespace zb::lp
