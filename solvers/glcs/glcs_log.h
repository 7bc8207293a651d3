#pragma once
// Logging of the GLCS solver: log module "glcs", verbosity 0, and the name
// of the operation that logs as the function name. The text is formatted
// only when the log's filters let the message pass.

#include "core/services/log.h"

#define GLCS_LOG(level_word, function, ...)                                                              \
    ::zb::logs::log_print(::zb::logs::level_type::level_word, ::zb::logs::module_type::glcs, 0, (function), \
                          __LINE__, [&]() -> const char* { return ::zb::ssb(__VA_ARGS__).c_str(); })
