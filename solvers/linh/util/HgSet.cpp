/*
 * Keeps two arrays that mirror each other: for each slot i below count_, pointer_[entry_[i]] is i,
 * and values outside the set have pointer -1. Adding appends at slot count_ and removing fills the
 * gap with the last member, so neither searches the set. setup sizes the arrays, but add, remove
 * and clear fall back to a default setup when it has not succeeded. With the debug flag set,
 * changes end in a full consistency pass, which takes time proportional to max_entry_.
 */
#include "solvers/linh/util/HgSet.h"

namespace linh {

namespace {
constexpr int kNoPointer = -1;
}

bool HgSet::setup(int size, int max_entry, bool output_flag, FILE* log_stream, bool debug, bool spare_flag) {
    // Cleared first, so a rejected call leaves the set marked as not set up, even if it was usable
    // before.
    setup_ = false;
    if (size <= 0 || max_entry < 0) return false;
    max_entry_ = max_entry;
    debug_ = debug;
    spare_flag_ = spare_flag;
    output_flag_ = output_flag;
    log_stream_ = log_stream;
    // The size is only a starting one, as add extends entry_ when it is full. Slots from count_ on
    // may hold stale values and must not be read as members.
    entry_.resize(static_cast<size_t>(size));
    pointer_.assign(static_cast<size_t>(max_entry_) + 1, kNoPointer);
    count_ = 0;
    setup_ = true;
    return true;
}

void HgSet::defaultSetup(int max_entry) { setup(1, max_entry, false, nullptr, false, true); }

void HgSet::clear() {
    if (!setup_) defaultSetup(0);
    pointer_.assign(static_cast<size_t>(max_entry_) + 1, kNoPointer);
    count_ = 0;
    if (debug_) debug();
}

bool HgSet::add(int entry) {
    if (entry < 0) return false;
    if (!setup_) defaultSetup(entry);
    if (entry > max_entry_) {
        pointer_.resize(static_cast<size_t>(entry) + 1, kNoPointer);
        max_entry_ = entry;
    }
    // Slots start at 0, so a pointer above -1 means the entry is already present; a duplicate
    // changes nothing and returns false.
    if (pointer_.data()[entry] > kNoPointer) {
        if (debug_) debug();
        return false;
    }
    if (count_ == static_cast<int>(entry_.size())) entry_.resize(static_cast<size_t>(count_) + 1);
    pointer_.data()[entry] = count_;
    entry_.data()[count_++] = entry;
    if (debug_) debug();
    return true;
}

bool HgSet::remove(int entry) {
    if (!setup_) {
        defaultSetup(0);
        return false;
    }
    if (entry < 0 || entry > max_entry_) return false;
    const int slot = pointer_.data()[entry];
    if (slot == kNoPointer) return false;
    pointer_.data()[entry] = kNoPointer;
    const int last = count_ - 1;
    // Unless the removed entry was in the last slot, the last member moves into its place. With
    // members 4, 7, 9, removing 4 copies 9 to slot 0 and sets pointer_[9] to 0, leaving 9, 7.
    // Member order therefore changes.
    if (slot < last) {
        const int moved = entry_.data()[last];
        entry_.data()[slot] = moved;
        pointer_.data()[moved] = slot;
    }
    count_--;
    if (debug_) debug();
    return true;
}

bool HgSet::in(int entry) const {
    if (entry < 0 || entry > max_entry_ || !setup_) return false;
    return pointer_.data()[entry] != kNoPointer;
}

bool HgSet::debug() const {
    const bool write = output_flag_ && log_stream_ != nullptr;
    if (!setup_) {
        if (write) fprintf(log_stream_, "HgSet: ERROR setup_ not called\n");
        return false;
    }
    auto fail = [&]() {
        if (write) print();
        return false;
    };
    if (max_entry_ < 0) {
        if (write) fprintf(log_stream_, "HgSet: ERROR max_entry_ = %d < %d\n", max_entry_, 0);
        return fail();
    }
    const int entry_size = static_cast<int>(entry_.size());
    if (entry_size < count_) {
        if (write)
            fprintf(log_stream_, "HgSet: ERROR entry_.size() = %d is less than count_ = %d\n", entry_size, count_);
        return fail();
    }
    int num_pointers = 0;
    for (int e = 0; e <= max_entry_; e++) {
        const int p = pointer_.data()[e];
        if (p == kNoPointer) continue;
        num_pointers++;
        if (p < 0 || p >= count_) {
            if (write) fprintf(log_stream_, "HgSet: ERROR pointer_[%d] = %d is not in [0, %d]\n", e, p, count_);
            return fail();
        }
        if (entry_.data()[p] != e) {
            if (write) fprintf(log_stream_, "HgSet: ERROR entry_[%d] is %d, not %d\n", p, entry_.data()[p], e);
            return fail();
        }
    }
    // Each counted pointer led to its own slot below count_, so equal counts show that no slot in
    // use lacks a pointer.
    if (num_pointers != count_) {
        if (write) fprintf(log_stream_, "HgSet: ERROR pointer_ has %d pointers, not %d\n", num_pointers, count_);
        return fail();
    }
    return true;
}

void HgSet::print() const {
    if (!setup_ || log_stream_ == nullptr) return;
    fprintf(log_stream_, "\nSet(%d, %d):\n", static_cast<int>(entry_.size()), max_entry_);
    fprintf(log_stream_, "Pointers: Pointers|");
    for (int e = 0; e <= max_entry_; e++)
        if (pointer_.data()[e] != kNoPointer) fprintf(log_stream_, " %4d", pointer_.data()[e]);
    fprintf(log_stream_, "\n");
    fprintf(log_stream_, "          Entries |");
    for (int e = 0; e <= max_entry_; e++)
        if (pointer_.data()[e] != kNoPointer) fprintf(log_stream_, " %4d", e);
    fprintf(log_stream_, "\n");
    fprintf(log_stream_, "Entries:  Indices |");
    for (int i = 0; i < count_; i++) fprintf(log_stream_, " %4d", i);
    fprintf(log_stream_, "\n");
    fprintf(log_stream_, "          Entries |");
    for (int i = 0; i < count_; i++) fprintf(log_stream_, " %4d", entry_.data()[i]);
    fprintf(log_stream_, "\n");
}

}  // namespace linh
