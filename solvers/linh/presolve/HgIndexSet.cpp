/*
 * Keeps a set of non-negative ints in one heap block: a sorted run of members, then a log of later
 * changes. An insertion is logged as the index and an erasure as its complement. Appending is
 * cheap, and merge folds the log into the run before members are read. Even const queries may
 * therefore rewrite or free the block, and pointers from begin and end last only until the next
 * change. A null block is the empty set.
 */
#include "solvers/linh/presolve/HgIndexSet.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace linh::presolve {

namespace {

constexpr std::uint32_t kFirstCapacity = 4;
// The log is merged once it is longer than the run and than this.
constexpr std::uint32_t kShortLog = 8;

// The complement keeps an erasure of 0 apart from its insertion: ~0 is -1.
int decoded(int entry) { return entry >= 0 ? entry : ~entry; }

}  // namespace

// Header and ints share one allocation; the ints stay uninitialised.
HgIndexSet::Block* HgIndexSet::allocate(std::uint32_t capacity) {
    void* memory = ::operator new (sizeof(Block) + sizeof(int) * std::size_t{capacity});
    Block* block = static_cast<Block*>(memory);
    block->size = 0;
    block->capacity = capacity;
    block->sorted = 0;
    block->padding = 0;
    return block;
}

HgIndexSet::HgIndexSet(const HgIndexSet& other) {
    // Merging first may free the other's block, hence the null check after it. What remains has at
    // least one member, so the copy's capacity is never 0 and can be doubled.
    other.merge();
    if (other.block_ == nullptr) return;
    block_ = allocate(other.block_->size);
    std::memcpy(block_->data(), other.block_->data(), sizeof(int) * std::size_t{other.block_->size});
    block_->size = other.block_->size;
    block_->sorted = other.block_->sorted;
}

HgIndexSet& HgIndexSet::operator=(const HgIndexSet& other) {
    if (this != &other) {
        // The copy is made first, so a failed allocation leaves this set unchanged.
        HgIndexSet copy(other);
        swap(copy);
    }
    return *this;
}

HgIndexSet& HgIndexSet::operator=(HgIndexSet&& other) noexcept {
    if (this != &other) {
        clear();
        swap(other);
    }
    return *this;
}

HgIndexSet::~HgIndexSet() { ::operator delete(block_); }

void HgIndexSet::clear() {
    ::operator delete(block_);
    block_ = nullptr;
}

void HgIndexSet::append(int entry) {
    if (block_ == nullptr) {
        block_ = allocate(kFirstCapacity);
    } else if (block_->size == block_->capacity) {
        Block* grown = allocate(block_->capacity * 2);
        std::memcpy(grown->data(), block_->data(), sizeof(int) * std::size_t{block_->size});
        grown->size = block_->size;
        grown->sorted = block_->sorted;
        ::operator delete(block_);
        block_ = grown;
    }
    Block& b = *block_;
    int* data = b.data();
    // Without a log, an insertion above the run's last member and an erasure
    // of that member keep the run sorted as they are.
    if (b.sorted == b.size) {
        if (entry >= 0 && (b.size == 0 || data[b.size - 1] < entry)) {
            data[b.size++] = entry;
            ++b.sorted;
            return;
        }
        if (entry < 0 && b.size != 0 && data[b.size - 1] == ~entry) {
            --b.size;
            --b.sorted;
            return;
        }
    }
    data[b.size++] = entry;
    const std::uint32_t logLength = b.size - b.sorted;
    // A run of 3 merges at 9 log entries, a run of 20 at 21. The merge may free the block, so b
    // must not be used afterwards.
    if (logLength > kShortLog && logLength > b.sorted) merge();
}

void HgIndexSet::merge() const {
    if (block_ == nullptr) return;
    Block& b = *block_;
    if (b.sorted != b.size) {
        int* data = b.data();
        // The last entry of an index in the log decides whether it is a member.
        int* log = data + b.sorted;
        const std::uint32_t logLength = b.size - b.sorted;
        // Stability keeps the entries of one index in the order they were appended. With run 2, 5
        // and log ~5, 7, 5 the last word on 5 is an insertion, giving 2, 5, 7.
        std::stable_sort(log, log + logLength, [](int x, int y) { return decoded(x) < decoded(y); });
        std::vector<int> merged;
        merged.reserve(b.size);
        std::uint32_t run = 0;
        for (std::uint32_t k = 0; k != logLength;) {
            const int index = decoded(log[k]);
            std::uint32_t last = k;
            while (last + 1 != logLength && decoded(log[last + 1]) == index) ++last;
            while (run != b.sorted && data[run] < index) merged.push_back(data[run++]);
            // The run's copy is skipped, as the log alone decides.
            if (run != b.sorted && data[run] == index) ++run;
            if (log[last] >= 0) merged.push_back(index);
            k = last + 1;
        }
        while (run != b.sorted) merged.push_back(data[run++]);
        std::copy(merged.begin(), merged.end(), data);
        b.size = static_cast<std::uint32_t>(merged.size());
        b.sorted = b.size;
    }
    // Also reached without a log, since append can erase the last member directly.
    if (b.size == 0) {
        ::operator delete(block_);
        block_ = nullptr;
    }
}

std::size_t HgIndexSet::count(int index) const {
    merge();
    if (block_ == nullptr) return 0;
    const int* data = block_->data();
    return std::binary_search(data, data + block_->size, index) ? 1 : 0;
}

bool HgIndexSet::empty() const {
    if (block_ == nullptr) return true;
    // The log can take out at most as many members as it has entries.
    if (block_->sorted > block_->size - block_->sorted) return false;
    merge();
    return block_ == nullptr;
}

std::size_t HgIndexSet::size() const {
    merge();
    return block_ == nullptr ? 0 : block_->size;
}

const int* HgIndexSet::begin() const {
    merge();
    return block_ == nullptr ? nullptr : block_->data();
}

// After begin this merge changes nothing, so both pointers belong to the same block.
const int* HgIndexSet::end() const {
    merge();
    return block_ == nullptr ? nullptr : block_->data() + block_->size;
}

}  // namespace linh::presolve
