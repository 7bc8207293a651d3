/*
 * Stores names in a table whose slot count is zero or a power of two, so that a position is the
 * hash masked by the count minus one. Searches and inserts share locate, which walks from that
 * position to the matching slot or to the first free one. A tag of zero marks a free slot, and the
 * load limit checked in emplace leaves free slots, without which the walk would not end. Entries
 * are not removed one by one, so no gap can cut a probe chain. Growth moves the slots but leaves
 * the arena alone, so stored offsets stay valid.
 */
#include "formats/mps_name_map.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace zb::kova {

namespace {

// At most this share of the slots is in use (3 of 4).
constexpr std::size_t c_load_numerator = 3;
constexpr std::size_t c_load_denominator = 4;
constexpr std::size_t c_min_slots = 16;

// Doubles from 16, which keeps the count a power of two, as the masks need. 12 names fit 16 slots
// (16 / 4 * 3 = 12); 13 names take 32.
std::size_t slots_for(std::size_t names) {
    std::size_t n = c_min_slots;
    while (n / c_load_denominator * c_load_numerator < names) n *= 2;
    return n;
}

}  // namespace

void name_index_map::free_slots::operator()(slot* p) const { std::free(p); }

name_index_map::slot_array name_index_map::make_slots(std::size_t n) {
    constexpr std::size_t huge_page = std::size_t{2} << 20;
    const std::size_t bytes = n * sizeof(slot);
    const std::size_t alignment = bytes >= huge_page ? huge_page : alignof(slot);
    void* memory = std::aligned_alloc(alignment, (bytes + alignment - 1) / alignment * alignment);
    if (memory == nullptr) throw std::bad_alloc();
    // The advice comes before the zeroing below, which is the first touch of the pages. Its result
    // is not checked: without huge pages the table works the same.
    if (alignment == huge_page) madvise(memory, bytes, MADV_HUGEPAGE);
    std::memset(memory, 0, bytes);
    return slot_array(static_cast<slot*>(memory));
}

// The length goes into the seed because the last chunk is zero padded: "a" and "a" followed by a
// zero byte give equal chunks. The closing mix spreads the bits, as the low ones choose the
// position and the high ones go into the tag.
std::uint64_t name_index_map::hash_of(std::string_view name) {
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ name.size();
    const char* p = name.data();
    std::size_t left = name.size();
    while (left >= 8) {
        std::uint64_t chunk = 0;
        std::memcpy(&chunk, p, 8);
        h = (h ^ chunk) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
        p += 8;
        left -= 8;
    }
    if (left > 0) {
        std::uint64_t chunk = 0;
        std::memcpy(&chunk, p, left);
        h = (h ^ chunk) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    }
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return h;
}

// Bit 8 is set for a name of any length, so even an empty name has a non-zero tag. A name of 5
// characters has a tag ending in 0x105.
std::uint32_t name_index_map::tag_of(std::uint64_t hash, std::size_t length) {
    const std::uint32_t capped = length < c_length_mask ? static_cast<std::uint32_t>(length) : c_length_mask;
    return (static_cast<std::uint32_t>(hash >> 32) & ~0x1FFu) | 0x100u | capped;
}

std::uint64_t name_index_map::pack(std::string_view name) {
    std::uint64_t packed = 0;
    std::memcpy(&packed, name.data(), name.size() < c_short ? name.size() : c_short);
    return packed;
}

std::string_view name_index_map::name_of(const slot& s) const {
    const std::size_t length = s.tag & c_length_mask;
    if (length <= c_short) return std::string_view(reinterpret_cast<const char*>(&s.data), length);
    if (length < c_length_mask) return std::string_view(arena.data() + s.data, length);
    std::uint32_t full = 0;
    std::memcpy(&full, arena.data() + s.data, sizeof full);
    return std::string_view(arena.data() + s.data + sizeof full, full);
}

// Needs at least one free slot and a non-zero slot count. Equal tags mean equal capped lengths, so
// for a short name comparing the packed characters is exact.
std::size_t name_index_map::locate(std::string_view name, std::uint64_t hash) const {
    const std::size_t mask = slot_count - 1;
    const std::uint32_t tag = tag_of(hash, name.size());
    const bool is_short = name.size() <= c_short;
    const std::uint64_t packed = is_short ? pack(name) : 0;
    std::size_t k = static_cast<std::size_t>(hash) & mask;
    while (slots[k].tag != 0) {
        const slot& s = slots[k];
        if (s.tag == tag && (is_short ? s.data == packed : name_of(s) == name)) return k;
        k = (k + 1) & mask;
    }
    return k;
}

std::size_t name_index_map::find(std::string_view name) const { return find(name, hash_of(name)); }

std::size_t name_index_map::find(std::string_view name, std::uint64_t hash) const {
    // Also covers a map without slots, where the mask in locate would wrap.
    if (count == 0) return npos;
    const std::size_t k = locate(name, hash);
    return slots[k].tag != 0 ? slots[k].index : npos;
}

bool name_index_map::emplace(std::string_view name, std::size_t index) {
    if (index > 0xFFFFFFFFu) return false;
    // Growth comes before locate, since a rehash moves the slots. With 16 slots the 13th name
    // gives 52 > 48, and slots_for(24) returns 32.
    if (slot_count == 0 || (count + 1) * c_load_denominator > slot_count * c_load_numerator) {
        rehash(slots_for(count + 1 > count * 2 ? count + 1 : count * 2));
    }
    const std::uint64_t hash = hash_of(name);
    const std::size_t k = locate(name, hash);
    if (slots[k].tag != 0) return false;
    slot& s = slots[k];
    s.tag = tag_of(hash, name.size());
    s.index = static_cast<std::uint32_t>(index);
    if (name.size() <= c_short) {
        s.data = pack(name);
    } else {
        s.data = arena.size();
        if (name.size() >= c_length_mask) {
            const std::uint32_t full = static_cast<std::uint32_t>(name.size());
            arena.append(reinterpret_cast<const char*>(&full), sizeof full);
        }
        arena.append(name);
    }
    ++count;
    return true;
}

void name_index_map::reserve(std::size_t n) {
    const std::size_t wanted = slots_for(n);
    if (wanted > slot_count) rehash(wanted);
}

void name_index_map::rehash(std::size_t new_count) {
    slot_array old = make_slots(new_count);
    old.swap(slots);
    const std::size_t old_count = slot_count;
    slot_count = new_count;
    const std::size_t mask = slot_count - 1;
    for (std::size_t j = 0; j < old_count; ++j) {
        const slot& s = old[j];
        if (s.tag == 0) continue;
        // The position comes from the low hash bits, which the slot does not
        // keep: hash the name again.
        std::size_t k = static_cast<std::size_t>(hash_of(name_of(s))) & mask;
        while (slots[k].tag != 0) k = (k + 1) & mask;
        // The stored names are distinct, so the first free place will do without comparing.
        slots[k] = s;
    }
}

void name_index_map::clear() {
    slots.reset();
    slot_count = 0;
    std::string().swap(arena);
    count = 0;
}

}  // namespace zb::kova
