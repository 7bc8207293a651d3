#pragma once
// A set of non-negative indices in the room of one pointer while it is empty
// and four bytes per member otherwise, iterated in ascending order. Presolve
// keeps one per row and one per column (the implied bounds each one gave),
// most of them empty, so a balanced tree's header and nodes were most of
// its memory.
//
// Members sit in one block: a sorted run followed by a log of insertions and
// erasures not yet merged. The log is merged when it grows longer than the
// run and before any read of the members (count, empty, iteration), so that
// every operation costs an amortised O(log n).
#include <cstddef>
#include <cstdint>

namespace linh::presolve {

class HgIndexSet {
public:
    HgIndexSet() = default;
    HgIndexSet(const HgIndexSet& other);
    HgIndexSet(HgIndexSet&& other) noexcept : block_(other.block_) { other.block_ = nullptr; }
    HgIndexSet& operator=(const HgIndexSet& other);
    HgIndexSet& operator=(HgIndexSet&& other) noexcept;
    ~HgIndexSet();

    void insert(int index) { append(index); }
    void erase(int index) { append(~index); }
    std::size_t count(int index) const;
    bool empty() const;
    std::size_t size() const;
    void clear();
    void swap(HgIndexSet& other) noexcept {
        Block* b = block_;
        block_ = other.block_;
        other.block_ = b;
    }

    // Ascending members; the iterators stay valid until the set changes.
    const int* begin() const;
    const int* end() const;

    // Replaces every member i by newIndex[i] and drops those mapped to -1;
    // the map must keep the order of the members it keeps.
    template <typename Map>
    void renumber(const Map& newIndex) {
        merge();
        if (block_ == nullptr) return;
        std::uint32_t kept = 0;
        int* data = block_->data();
        for (std::uint32_t k = 0; k != block_->size; ++k) {
            const int mapped = newIndex[static_cast<std::size_t>(data[k])];
            if (mapped != -1) data[kept++] = mapped;
        }
        block_->size = kept;
        block_->sorted = kept;
    }

private:
    struct Block {
        std::uint32_t size;
        std::uint32_t capacity;
        // Members data()[0, sorted) are the merged run, the rest the log: an
        // insertion of i as i, an erasure as ~i.
        std::uint32_t sorted;
        std::uint32_t padding;
        int* data() { return reinterpret_cast<int*>(this + 1); }
        const int* data() const { return reinterpret_cast<const int*>(this + 1); }
    };
    static Block* allocate(std::uint32_t capacity);
    void append(int entry);
    // Merges the log into the run (a const read may merge: the members stay
    // the same).
    void merge() const;

    mutable Block* block_ = nullptr;
};

}  // namespace linh::presolve
