#pragma once

#include "core/base/basic_types.h"
// zb::kova::name_index_table: the name -> index map of the LP text reader
// (row names and column names). Every term of a file is looked up by name,
// so the map is kept flat: open addressing over a power-of-two slot array
// holding each key's full hash, its index and where its text lies in one
// shared character buffer. A probe compares hashes first and the text only
// on a hash match, so a look-up touches one slot array entry and, when
// found, the key's text once.

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zb::kova {

class name_index_table {
public:
    static constexpr u64 npos = ~u64{0};

    // The index stored for `name`, or npos.
    u64 find(std::string_view name) const {
        if (m_count == 0) return npos;
        const u64 hash = hash_of(name);
        for (u64 k = hash & m_mask;; k = (k + 1) & m_mask) {
            const slot& s = m_slots[k];
            if (s.length == c_empty) return npos;
            if (s.hash == hash && matches(s, name)) return s.value;
        }
    }
    // Enters `name` with `value`; false (nothing changes) when it is there.
    bool insert(std::string_view name, u64 value) {
        if ((m_count + 1) * 2 > m_slots.size()) grow(m_slots.empty() ? 16 : m_slots.size() * 2);
        const u64 hash = hash_of(name);
        u64 k = hash & m_mask;
        for (;; k = (k + 1) & m_mask) {
            const slot& s = m_slots[k];
            if (s.length == c_empty) break;
            if (s.hash == hash && matches(s, name)) return false;
        }
        m_slots[k] = slot{hash, value, m_text.size(), static_cast<u64>(name.size())};
        m_text.append(name);
        ++m_count;
        return true;
    }
    // Room for n names without growing the slot array.
    void reserve(u64 n) {
        u64 size = 16;
        while (size < 2 * n) size *= 2;
        if (size > m_slots.size()) grow(size);
    }
    void clear() {
        m_slots.clear();
        m_text.clear();
        m_count = 0;
        m_mask = 0;
    }
    u64 size() const { return m_count; }

private:
    static constexpr u64 c_empty = ~u64{0};
    struct slot {
        u64 hash = 0;
        u64 value = 0;
        u64 offset = 0;
        u64 length = c_empty;
    };

    static u64 hash_of(std::string_view name) { return std::hash<std::string_view>{}(name); }
    bool matches(const slot& s, std::string_view name) const {
        return s.length == name.size() && std::memcmp(m_text.data() + s.offset, name.data(), name.size()) == 0;
    }
    void grow(u64 size) {
        std::vector<slot> old;
        old.swap(m_slots);
        m_slots.assign(size, slot{});
        m_mask = size - 1;
        for (const slot& s : old) {
            if (s.length == c_empty) continue;
            u64 k = s.hash & m_mask;
            while (m_slots[k].length != c_empty) k = (k + 1) & m_mask;
            m_slots[k] = s;
        }
    }

    std::vector<slot> m_slots;
    std::string m_text;
    u64 m_count = 0;
    u64 m_mask = 0;
};

}  // namespace zb::kova
