#pragma once
// zb::kova::name_index_map: the name -> index map of the MPS readers (row
// and column names of a model being read).
//
// An open-addressing table of 16-byte slots with linear probing. A slot
// holds a tag (high hash bits, a used bit and the name's length), the index,
// and either the name itself (up to eight characters) or where it lies in a
// text arena. A look-up thus touches one slot, plus the arena only for a
// long name whose tag matches: reading a large file spends most of its time
// in these look-ups, and the node-based standard map chased pointers and
// rehashed names on collision chains. Memory grows with the names stored.
//
// Keys are compared whole (byte for byte); an insert never replaces.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace zb::kova {

class name_index_map {
public:
    static constexpr std::size_t npos = ~std::size_t{0};

    // The index of a name, or npos when it is not in the map.
    std::size_t find(std::string_view name) const;
    // find with the name's hash already computed (hash_of).
    std::size_t find(std::string_view name, std::uint64_t hash) const;
    bool contains(std::string_view name) const { return find(name) != npos; }
    // Enters the name with its index; false (nothing changed) when present,
    // or when the index does not fit 32 bits (no model holds that many rows
    // or columns in memory).
    bool emplace(std::string_view name, std::size_t index);
    // Room for n names without growing.
    void reserve(std::size_t n);
    // Empties the map and releases its memory.
    void clear();
    std::size_t size() const { return count; }
    bool empty() const { return count == 0; }

    // The hash of a name, for prefetch and the hashed find.
    static std::uint64_t hash_of(std::string_view name);
    // Starts loading the slot where a look-up of the name (of this hash)
    // begins, so that a find shortly after does not wait for memory.
    void prefetch(std::uint64_t hash) const {
        if (slot_count != 0) __builtin_prefetch(&slots[static_cast<std::size_t>(hash) & (slot_count - 1)]);
    }
    void prefetch(std::string_view name) const { prefetch(hash_of(name)); }

private:
    struct slot {
        // High hash bits, 0x100 when used, and the length up to 255.
        std::uint32_t tag = 0;
        std::uint32_t index = 0;
        // A short name's characters (zero padded), or a long name's offset
        // in the arena; a name of 255 characters or more is stored there
        // after its 32-bit length.
        std::uint64_t data = 0;
    };
    static constexpr std::size_t c_short = 8;
    static constexpr std::uint32_t c_length_mask = 0xFFu;

    static std::uint32_t tag_of(std::uint64_t hash, std::size_t length);
    static std::uint64_t pack(std::string_view name);
    // The name a used slot holds.
    std::string_view name_of(const slot& s) const;
    // The slot of a name, or of the free place where it would go.
    std::size_t locate(std::string_view name, std::uint64_t hash) const;
    void rehash(std::size_t new_count);

    struct free_slots {
        void operator()(slot* p) const;
    };
    using slot_array = std::unique_ptr<slot[], free_slots>;
    // A zeroed array of n slots. A large one is aligned to and advised for
    // huge pages: look-ups jump all over it, and small pages would cost a
    // page-table walk for most of them.
    static slot_array make_slots(std::size_t n);

    slot_array slots;
    std::size_t slot_count = 0;
    std::string arena;
    std::size_t count = 0;
};

}  // namespace zb::kova
