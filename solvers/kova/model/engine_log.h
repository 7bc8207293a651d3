#pragma once
// kova_log_as: a message of module "kova", verbosity 0, under the name of
// another function than the caller's, for messages that belong to a step
// carried out elsewhere. Everything else in KOVA logs with ZB_LOG_TO(kova, ...).

#include "core/base/ssb.h"
#include "core/services/log.h"

namespace zb::kova {

template <typename... Args>
void kova_log_as(zb::logs::level_type level, const char* function, const char* format, const Args&... args) {
    zb::logs::log_print(level, zb::logs::module_type::kova, 0, function, 0,
                        [&]() -> const char* { return zb::ssb(format, args...).c_str(); });
}

}  // namespace zb::kova
