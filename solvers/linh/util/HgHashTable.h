#pragma once
// Open-addressing hash map (a hash set with value type void) with Robin Hood linear probing.
//
// One array of slots and one meta byte per slot: 0 for an empty slot, else bit 7 set and bits 0-6 the low bits of
// the occupant's ideal slot, so a probe compares keys only where the meta byte matches. The ideal slot of a key is
// the top log2(capacity) bits of its hash; no probe runs further than 127 slots past it. The load stays at or
// below seven eighths; the table halves when it is less than a quarter full, never below 128 slots.
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>

#include "solvers/linh/util/HgHashHelpers.h"

namespace linh {

// A slot's content: the key followed by its value; for a set the single member is the key.
template <typename K, typename V = void>
class HgHashTableEntry {
public:
    K key_;
    V value_;

    HgHashTableEntry() = default;
    template <typename KeyArg, typename... ValueArgs>
    requires(!std::is_same_v<std::decay_t<KeyArg>, HgHashTableEntry>) explicit HgHashTableEntry(
        KeyArg&& key, ValueArgs&&... value_args)
        : key_(std::forward<KeyArg>(key)), value_(std::forward<ValueArgs>(value_args)...) {}

    const K& key() const { return key_; }
    V& value() { return value_; }
    const V& value() const { return value_; }

    // Calls f with (key, value), or with the key alone when f takes only the key.
    template <typename F>
    decltype(auto) forward(F&& f) {
        if constexpr (std::is_invocable_v<F, const K&, V&>) {
            return f(key_, value_);
        } else {
            return f(key_);
        }
    }
    template <typename F>
    decltype(auto) forward(F&& f) const {
        if constexpr (std::is_invocable_v<F, const K&, const V&>) {
            return f(key_, value_);
        } else {
            return f(key_);
        }
    }
};

template <typename K>
class HgHashTableEntry<K, void> {
public:
    K value_;

    HgHashTableEntry() = default;
    template <typename KeyArg>
    requires(!std::is_same_v<std::decay_t<KeyArg>, HgHashTableEntry>) explicit HgHashTableEntry(KeyArg&& key)
        : value_(std::forward<KeyArg>(key)) {}

    const K& key() const { return value_; }
    const K& value() const { return value_; }

    template <typename F>
    decltype(auto) forward(F&& f) const {
        return f(value_);
    }
};

template <typename K, typename V = void>
class HgHashTable {
public:
    using Entry = HgHashTableEntry<K, V>;
    using ValueType = std::conditional_t<std::is_void_v<V>, const K, V>;
    static constexpr uint64_t kMinCapacity = 128;

    HgHashTable() { allocateTable(kMinCapacity); }
    explicit HgHashTable(uint64_t capacity) {
        uint64_t rounded = kMinCapacity;
        while (rounded < capacity) rounded <<= 1;
        allocateTable(rounded);
    }
    HgHashTable(const HgHashTable& other) { copyFrom(other); }
    HgHashTable(HgHashTable&& other) noexcept { moveFrom(other); }
    HgHashTable& operator=(const HgHashTable& other) {
        if (this != &other) {
            destroyEntries();
            copyFrom(other);
        }
        return *this;
    }
    HgHashTable& operator=(HgHashTable&& other) noexcept {
        if (this != &other) {
            destroyEntries();
            moveFrom(other);
        }
        return *this;
    }
    ~HgHashTable() { destroyEntries(); }

    uint64_t size() const { return numElements; }
    uint64_t capacity() const { return tableSizeMask + 1; }
    bool empty() const { return numElements == 0; }

    // The value of the key (the key itself for a set), or null when absent.
    ValueType* find(const K& key) {
        Position at;
        if (!findPosition(key, at)) return nullptr;
        return &entries[at.pos].value();
    }
    const ValueType* find(const K& key) const {
        Position at;
        if (!findPosition(key, at)) return nullptr;
        return &entries[at.pos].value();
    }
    bool contains(const K& key) const { return find(key) != nullptr; }

    // True when the key was added, false when it was present (nothing changes then).
    template <typename... Args>
    bool insert(Args&&... args) {
        return insertEntry(Entry(std::forward<Args>(args)...));
    }

    // The value of the key, inserting it with a value-initialised value when absent.
    template <typename W = V, typename = std::enable_if_t<!std::is_void_v<W>>>
    W& operator[](const K& key) {
        Position at;
        if (findPosition(key, at)) return entries[at.pos].value();
        if (numElements == ((tableSizeMask + 1) * 7) / 8 || at.pos == at.end) {
            growTable();
            return (*this)[key];
        }
        const uint64_t key_pos = at.pos;
        if (!placeEntry(Entry(key, W()), at)) {
            // Placing the key displaced an entry past its probe limit and the table grew: every slot moved, so
            // the key is looked up again rather than trusting its old slot.
            Position moved;
            findPosition(key, moved);
            return entries[moved.pos].value();
        }
        return entries[key_pos].value();
    }

    // True when the key was present and is removed.
    bool erase(const K& key) {
        Position at;
        if (!findPosition(key, at)) return false;
        entries[at.pos].~Entry();
        slotMeta[at.pos] = 0;
        --numElements;
        const uint64_t capacity = tableSizeMask + 1;
        if (capacity != kMinCapacity && numElements < capacity / 4) {
            shrinkTable();
            return true;
        }
        // Backward shift: pull the following entries of the probe sequence one slot back, so no empty slot is
        // left inside a sequence.
        uint64_t slot = at.pos;
        uint64_t next = (slot + 1) & tableSizeMask;
        while (occupied(slotMeta[next]) && distanceFromIdealSlot(next) != 0) {
            new (&entries[slot]) Entry(std::move(entries[next]));
            entries[next].~Entry();
            slotMeta[slot] = slotMeta[next];
            slotMeta[next] = 0;
            slot = next;
            next = (next + 1) & tableSizeMask;
        }
        return true;
    }

    void clear() {
        if (numElements == 0) return;
        destroyEntries();
        if (tableSizeMask + 1 == kMinCapacity) {
            std::memset(slotMeta.get(), 0, kMinCapacity);
            numElements = 0;
        } else {
            allocateTable(kMinCapacity);
        }
    }

    // Calls f on every entry (key and value, or the key alone) in slot order.
    template <typename F>
    void for_each(F&& f) const {
        for (uint64_t i = 0; i <= tableSizeMask; ++i)
            if (occupied(slotMeta[i])) entries[i].forward(f);
    }

    void growTable() { rebuild((tableSizeMask + 1) * 2); }
    void shrinkTable() { rebuild((tableSizeMask + 1) / 2); }

    // Drops every entry and starts again with an empty table of the given capacity (a power of two).
    void makeEmptyTable(uint64_t capacity) {
        destroyEntries();
        allocateTable(capacity);
    }

private:
    void allocateTable(uint64_t capacity) {
        tableSizeMask = capacity - 1;
        numHashShift = static_cast<uint8_t>(64 - log2(capacity));
        numElements = 0;
        slotMeta = std::make_unique<uint8_t[]>(capacity);
        entries = std::unique_ptr<Entry[], EntryStorageDeleter>(
            static_cast<Entry*>(::operator new(capacity * sizeof(Entry), std::align_val_t(alignof(Entry)))));
    }

    struct EntryStorageDeleter {
        void operator()(Entry* storage) const { ::operator delete(storage, std::align_val_t(alignof(Entry))); }
    };
    struct Position {
        uint64_t start = 0;  // ideal slot
        uint64_t end = 0;    // probe limit
        uint64_t pos = 0;    // where the search stopped
        uint8_t meta = 0;
    };

    static bool occupied(uint8_t meta) { return meta & 0x80; }
    static int log2(uint64_t n) {
        int bits = 0;
        while (n > 1) {
            n >>= 1;
            ++bits;
        }
        return bits;
    }
    uint64_t distanceFromIdealSlot(uint64_t pos) const { return (pos - slotMeta[pos]) & 127; }

    bool findPosition(const K& key, Position& at) const {
        const uint64_t hash = HgHashHelpers::hash(key);
        at.start = hash >> numHashShift;
        at.meta = static_cast<uint8_t>(0x80 | (at.start & 127));
        at.end = (at.start + 127) & tableSizeMask;
        at.pos = at.start;
        do {
            if (!occupied(slotMeta[at.pos])) return false;
            if (slotMeta[at.pos] == at.meta && entries[at.pos].key() == key) return true;
            const uint64_t current_distance = (at.pos - at.start) & tableSizeMask;
            if (distanceFromIdealSlot(at.pos) < current_distance) return false;
            at.pos = (at.pos + 1) & tableSizeMask;
        } while (at.pos != at.end);
        return false;
    }

    bool insertEntry(Entry&& entry) {
        Position at;
        if (findPosition(entry.key(), at)) return false;
        if (numElements == ((tableSizeMask + 1) * 7) / 8 || at.pos == at.end) {
            growTable();
            return insertEntry(std::move(entry));
        }
        placeEntry(std::move(entry), at);
        return true;
    }

    // Places a new entry from where its lookup stopped, displacing nearer occupants. Returns false when a
    // displaced entry reached its probe limit and the table had to grow (the entry is then placed in the new
    // table).
    bool placeEntry(Entry&& new_entry, Position at) {
        ++numElements;
        Entry entry(std::move(new_entry));
        do {
            if (!occupied(slotMeta[at.pos])) {
                new (&entries[at.pos]) Entry(std::move(entry));
                slotMeta[at.pos] = at.meta;
                return true;
            }
            const uint64_t current_distance = (at.pos - at.start) & tableSizeMask;
            const uint64_t occupant_distance = distanceFromIdealSlot(at.pos);
            if (current_distance > occupant_distance) {
                std::swap(entry, entries[at.pos]);
                std::swap(at.meta, slotMeta[at.pos]);
                at.start = (at.pos - occupant_distance) & tableSizeMask;
                at.end = (at.start + 127) & tableSizeMask;
            }
            at.pos = (at.pos + 1) & tableSizeMask;
        } while (at.pos != at.end);
        growTable();
        insertEntry(std::move(entry));
        return false;
    }

    void rebuild(uint64_t capacity) {
        std::unique_ptr<Entry[], EntryStorageDeleter> old_entries = std::move(entries);
        std::unique_ptr<uint8_t[]> old_meta = std::move(slotMeta);
        const uint64_t old_capacity = tableSizeMask + 1;
        allocateTable(capacity);
        for (uint64_t i = 0; i < old_capacity; ++i) {
            if (!occupied(old_meta[i])) continue;
            insertEntry(std::move(old_entries[i]));
            old_entries[i].~Entry();
        }
    }

    void destroyEntries() {
        if (!slotMeta) return;
        if constexpr (!std::is_trivially_destructible_v<Entry>) {
            for (uint64_t i = 0; i <= tableSizeMask; ++i)
                if (occupied(slotMeta[i])) entries[i].~Entry();
        }
    }

    void copyFrom(const HgHashTable& other) {
        allocateTable(other.tableSizeMask + 1);
        for (uint64_t i = 0; i <= tableSizeMask; ++i) {
            slotMeta[i] = other.slotMeta[i];
            if (occupied(slotMeta[i])) new (&entries[i]) Entry(other.entries[i]);
        }
        numElements = other.numElements;
    }

    void moveFrom(HgHashTable& other) {
        entries = std::move(other.entries);
        slotMeta = std::move(other.slotMeta);
        tableSizeMask = other.tableSizeMask;
        numHashShift = other.numHashShift;
        numElements = other.numElements;
        other.allocateTable(kMinCapacity);
    }

    std::unique_ptr<Entry[], EntryStorageDeleter> entries;
    std::unique_ptr<uint8_t[]> slotMeta;
    uint64_t tableSizeMask = 0;
    uint8_t numHashShift = 0;
    uint64_t numElements = 0;
};

}  // namespace linh
