#pragma once
// Logging entry points for all code. A message reaches the process-wide log
// manager when a root exists; without one it is dropped. The text is
// formatted with zb::ssb only when the log manager's filters let it pass.
//
//   ZB_LOG(level, module, verbosity, format, args...)
//   ZB_LOG_CORE(level_word, format, args...)   module core, verbosity 0
//
// The calling function's name and source line travel with the message.

#include <functional>

#include "core/base/ssb.h"
#include "core/services/global_root.h"

namespace zb::logs {

inline void log_print(level_type level, module_type module, int verbosity, const char* function, int line,
                      const std::function<const char*()>& builder) {
    global_root* root = global_root::s_instance;
    if (root == nullptr) return;
    i_log_manager* manager = root->log_manager();
    if (manager == nullptr) return;
    manager->print_log(level, module, verbosity, function, line, builder);
}

// True when a message with these values would be formatted.
inline bool log_passes(level_type level, module_type module, int verbosity) {
    global_root* root = global_root::s_instance;
    if (root == nullptr || root->log_manager() == nullptr) return false;
    return root->log_manager()->filter_log(level, module, verbosity);
}

}  // namespace zb::logs

#define ZB_LOG(level, module, verbosity, ...)                                                   \
    ::zb::logs::log_print((level), (module), (verbosity), __func__, __LINE__,                   \
                          [&]() -> const char* { return ::zb::ssb(__VA_ARGS__).c_str(); })

#define ZB_LOG_CORE(level_word, ...) \
    ZB_LOG(::zb::logs::level_type::level_word, ::zb::logs::module_type::core, 0, __VA_ARGS__)
