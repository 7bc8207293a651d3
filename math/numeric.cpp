/*
 * Turns a cell value into short text as a signed infinity, an integer or %g output.
 */
#include "math/numeric.h"

#include <limits>

namespace zb::math {

static_string_t<42> value_text(double value) {
    static_string_t<42> text;
    constexpr double inf = std::numeric_limits<double>::infinity();
    if (value >= inf) {
        text.set("+inf");
    } else if (value <= -inf) {
        text.set("-inf");
    } else {
        const double whole = std::trunc(value);
        const double f = value - whole;
        // NaN fails both infinity tests and fits_int64, so it ends in %g. The range test also
        // keeps the cast to long long defined.
        if (fits_int64(value) && zb::is_zero_value(f)) {
            text.combine("%lld", static_cast<long long>(whole));
        } else {
            text.combine("%g", value);
        }
    }
    return text;
}

}  // namespace zb::math
