#pragma once
// zb::ssb: the process-wide printf-style message formatter.
//
// Each call formats into a stack buffer without a lock, then copies the text
// into the next of 250 slots of the ring zb::sss and returns that slot. A text
// stays intact during the next 249 calls (counted over all threads) and no
// longer: use it at once or copy it. Nothing is allocated per message.

#include <cstdio>
#include <cstring>
#include <mutex>

#include "core/base/static_string.h"

namespace zb {

class static_string_store {
public:
    static constexpr unsigned int slot_count = 250;
    static constexpr unsigned int buffer_size = 2042 + 16;

    static_string_store() = default;
    static_string_store(const static_string_store&) = delete;
    static_string_store& operator=(const static_string_store&) = delete;

    // Copies a formatted text into the next slot and advances the ring.
    const static_string_t<2042>& store(const char* text) {
        std::lock_guard<std::mutex> lock(slot_mutex);
        static_string_t<2042>& slot = slots[next_slot];
        slot.set(text, 2042);
        next_slot = next_slot + 1 == slot_count ? 0 : next_slot + 1;
        return slot;
    }

    unsigned int get_next_slot() const { return next_slot; }

private:
    static_string_t<2042> slots[slot_count];
    unsigned int next_slot = 0;
    std::mutex slot_mutex;
};

inline static_string_store sss;

template <typename... Args>
const static_string_t<2042>& ssb(const char* format, const Args&... args) {
    char buffer[static_string_store::buffer_size];
    buffer[0] = 0;
    if (format != nullptr) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
        std::snprintf(buffer, sizeof buffer, format, detail::format_arg(args)...);
#pragma GCC diagnostic pop
    }
    return sss.store(buffer);
}

}  // namespace zb
