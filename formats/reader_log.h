#pragma once
// Logging of the model file readers and writers (LP text, ZBLP, MTX, MPS and
// compressed MPS): module kova, verbosity 0. Error-level messages are also
// counted (formats/reader_errors.h), so a read that reported an error fails.
//
//   READER_LOG(level_word, format, args...)             under the caller's name
//   READER_LOG_AS(function, level_word, format, args...)
//       under the name of the given operation, for helpers that report on
//       behalf of the operation that called them
//   READER_LOG_INFO(level_word, format, args...)
//       READER_LOG with the MPS reader's position text (info_text()) appended
//       after " \t__ Info: "

#include "core/services/log.h"
#include "formats/reader_errors.h"

#define READER_LOG_AS(function, level_word, ...)                          \
    (::zb::kova::note_reader_message(::zb::logs::level_type::level_word), \
     ZB_LOG_AS(kova, level_word, (function), __VA_ARGS__))

#define READER_LOG(level_word, ...) READER_LOG_AS(__func__, level_word, __VA_ARGS__)

#define READER_LOG_INFO(level_word, format, ...) \
    READER_LOG(level_word, format " \t__ Info: %s" __VA_OPT__(, ) __VA_ARGS__, info_text())
