#pragma once
// Logging of the LP parser frame and the LP text reader and writer: module
// kova, verbosity 0. LP_LOG names the calling function in the message;
// LP_LOG_AS names the given operation, for helpers that report on behalf of
// the operation that called them.

#include "core/services/log.h"
#include "formats/reader_errors.h"

// Error-level messages are also counted (formats/reader_errors.h).
#define LP_LOG(level_word, ...)                                                                    \
    (::zb::kova::note_reader_message(::zb::logs::level_type::level_word),                          \
     ZB_LOG(::zb::logs::level_type::level_word, ::zb::logs::module_type::kova, 0, __VA_ARGS__))

#define LP_LOG_AS(function, level_word, ...)                                                       \
    (::zb::kova::note_reader_message(::zb::logs::level_type::level_word),                          \
     ::zb::logs::log_print(::zb::logs::level_type::level_word, ::zb::logs::module_type::kova, 0,   \
                           (function), __LINE__,                                                   \
                           [&]() -> const char* { return ::zb::ssb(__VA_ARGS__).c_str(); }))
