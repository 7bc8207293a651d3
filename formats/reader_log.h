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
//
// While a fixed-column MPS file is read, a blank inside a name is carried as
// a stand-in character (so that the name stays one word); every message
// shows the blank again.

#include <algorithm>
#include <cstring>
#include <string>

#include "core/services/log.h"
#include "formats/reader_errors.h"

namespace zb::kova {

// Stands for a blank inside a name of a fixed-column MPS line; no text file
// holds it.
inline constexpr char c_name_blank_stand_in = '\x1f';

// True while the names this thread's reader handles may hold stand-ins.
inline bool& reader_names_have_stand_ins() {
    thread_local bool on = false;
    return on;
}

// `text` as the user sees it: with blanks for the stand-ins while they are
// in use.
inline const char* shown_reader_text(const char* text) {
    if (!reader_names_have_stand_ins() || std::strchr(text, c_name_blank_stand_in) == nullptr) return text;
    std::string shown(text);
    std::replace(shown.begin(), shown.end(), c_name_blank_stand_in, ' ');
    return ::zb::sss.store(shown.c_str()).c_str();
}

}  // namespace zb::kova

#define READER_LOG_AS(function, level_word, ...)                                                     \
    (::zb::kova::note_reader_message(::zb::logs::level_type::level_word),                            \
     ::zb::logs::log_print(                                                                          \
         ::zb::logs::level_type::level_word, ::zb::logs::module_type::kova, 0, (function), __LINE__, \
         [&]() -> const char* { return ::zb::kova::shown_reader_text(::zb::ssb(__VA_ARGS__).c_str()); }))

#define READER_LOG(level_word, ...) READER_LOG_AS(__func__, level_word, __VA_ARGS__)

#define READER_LOG_INFO(level_word, format, ...) \
    READER_LOG(level_word, format " \t__ Info: %s" __VA_OPT__(, ) __VA_ARGS__, info_text())
