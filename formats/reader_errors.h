#pragma once
// Error-level messages of the model file readers and writers, counted per
// thread. A reader notes the count when a read begins; when it has risen by
// the end, part of the file was dropped or misread, and the read fails
// instead of handing over a model that is not the one in the file.

#include <cstdint>

#include "core/services/types.h"

namespace zb::kova {

inline std::uint64_t& reader_error_count() {
    thread_local std::uint64_t count = 0;
    return count;
}

// Counts a message of level alert, critical or error.
inline void note_reader_message(zb::logs::level_type level) {
    if (level != zb::logs::level_type::unknown && level <= zb::logs::level_type::error) ++reader_error_count();
}

}  // namespace zb::kova
