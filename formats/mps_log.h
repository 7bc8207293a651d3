#pragma once
// Logging of the MPS and compressed MPS readers and writer: module kova,
// verbosity 0, the calling function's name as the function name.
// MPS_LOG_INFO appends the reader's position text after " \t__ Info: ".

#include "core/services/log.h"
#include "formats/reader_errors.h"

// Error-level messages are also counted (formats/reader_errors.h).
#define MPS_LOG(level_word, ...)                                                                  \
    (::zb::kova::note_reader_message(::zb::logs::level_type::level_word),                         \
     ZB_LOG(::zb::logs::level_type::level_word, ::zb::logs::module_type::kova, 0, __VA_ARGS__))

#define MPS_LOG_INFO(level_word, format, ...)                                                     \
    (::zb::kova::note_reader_message(::zb::logs::level_type::level_word),                         \
     ZB_LOG(::zb::logs::level_type::level_word, ::zb::logs::module_type::kova, 0, format " \t__ Info: %s" \
            __VA_OPT__(, ) __VA_ARGS__, info_text()))
