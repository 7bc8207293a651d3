#pragma once
// Logging of the CDST solver: log module "cdst", verbosity 0, and the name
// of the operation that logs. The text is formatted only when it passes.

#include "core/services/log.h"

#define CDST_LOG(level_word, function, ...)                                                              \
    ::zb::logs::log_print(::zb::logs::level_type::level_word, ::zb::logs::module_type::cdst, 0, (function), \
                          __LINE__, [&]() -> const char* { return ::zb::ssb(__VA_ARGS__).c_str(); })
