#pragma once
// Logging entry points for all code. A message reaches the process-wide log
// manager when a root exists; without one it is dropped. The text is
// formatted with zb::ssb only when the log manager's filters let it pass.
//
//   ZB_LOG(level, module, verbosity, format, args...)
//   ZB_LOG_TO(module_word, level_word, format, args...)   verbosity 0,
//       e.g. ZB_LOG_TO(kova, error, "Basis should be refactorized!")
//   ZB_LOG_AS(module_word, level_word, function, format, args...)
//       as ZB_LOG_TO, under the name of the operation that logs
//   ZB_LOG_CORE(level_word, format, args...)   ZB_LOG_TO with module core
//
// The calling function's name (or the one given) and the source line travel
// with the message.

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

// The one expansion of every log macro: the lambda builds the text only when
// the filters let the message pass.
#define ZB_LOG_AT(level, module, verbosity, function, ...)                                     \
    ::zb::logs::log_print((level), (module), (verbosity), (function), __LINE__,                 \
                          [&]() -> const char* { return ::zb::ssb(__VA_ARGS__).c_str(); })

#define ZB_LOG(level, module, verbosity, ...) ZB_LOG_AT(level, module, verbosity, __func__, __VA_ARGS__)

#define ZB_LOG_AS(module_word, level_word, function, ...)                                                   \
    ZB_LOG_AT(::zb::logs::level_type::level_word, ::zb::logs::module_type::module_word, 0, (function), \
              __VA_ARGS__)

#define ZB_LOG_TO(module_word, level_word, ...) ZB_LOG_AS(module_word, level_word, __func__, __VA_ARGS__)

#define ZB_LOG_CORE(level_word, ...) ZB_LOG_TO(core, level_word, __VA_ARGS__)
