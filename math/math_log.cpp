/*
 * Passes the text builder on uncalled, leaving it to log_print whether to run it.
 */
#include "math/math_log.h"

#include "core/services/log.h"

namespace zb::math::detail {

void log_error(const char* function, int line, const std::function<const char*()>& builder) {
    logs::log_print(logs::level_type::error, logs::module_type::core, 0, function, line, builder);
}

}  // namespace zb::math::detail
