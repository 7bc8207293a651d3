#pragma once
// Log helpers of the KOVA basis engine: every message goes to the module
// "kova" with verbosity 0. kova_log_as names another function than the
// caller, for messages that belong to a step carried out elsewhere.

#include "core/base/ssb.h"
#include "core/services/log.h"

#define KOVA_LOG(level, ...) ZB_LOG(::zb::logs::level_type::level, ::zb::logs::module_type::kova, 0, __VA_ARGS__)

namespace zb::kova {

template <typename... Args>
void kova_log_as(zb::logs::level_type level, const char* function, const char* format, const Args&... args) {
    zb::logs::log_print(level, zb::logs::module_type::kova, 0, function, 0,
                        [&]() -> const char* { return zb::ssb(format, args...).c_str(); });
}

}  // namespace zb::kova
