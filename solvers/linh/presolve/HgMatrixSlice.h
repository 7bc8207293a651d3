/*
 * Lets callers loop over matrix entries in the same way whether they are linked through a list,
 * linked as a binary tree, or picked out by an array of slots. The tag type given to HgMatrixSlice
 * selects a specialisation, whose begin() and end() make iterators that yield entries by value.
 * List and tree iterators move from slot to slot and finish at slot -1, while the position
 * iterator moves through an array of slots. Tree iterators also own a stack of pending slots, so
 * copying one copies that stack.
 */
#pragma once
// Read-only views of a row, a column or a list of storage positions of the
// presolve store. A slice yields (index, value) entries: the row index for a
// column slice, the column index for a row slice. Slices hold pointers into
// the store's arrays and stay valid only while the store is not changed.
#include <vector>

namespace linh::presolve {

// Slice kinds.
struct HgTripletListSlice;          // a column list, newest entry first
struct HgTripletTreeSlicePreOrder;  // a row tree in pre-order
struct HgTripletTreeSliceInOrder;   // a row tree in ascending column order
struct HgTripletPositionSlice;      // a list of storage positions
struct HgEmptySlice;                // no entries

class HgSliceEntry {
public:
    HgSliceEntry(int index, double value) : index_(index), value_(value) {}
    int index() const { return index_; }
    double value() const { return value_; }

private:
    int index_;
    double value_;
};

// Declared without a body, so a tag that has no specialisation below fails to compile.
template <typename Kind>
class HgMatrixSlice;

// All iterators compare equal, so a loop ends before its first step and the placeholder entry with
// index -1 is not read.
template <>
class HgMatrixSlice<HgEmptySlice> {
public:
    class iterator {
    public:
        HgSliceEntry operator*() const { return HgSliceEntry(-1, 0.0); }
        iterator& operator++() { return *this; }
        bool operator==(const iterator&) const { return true; }
        bool operator!=(const iterator&) const { return false; }
    };
    iterator begin() const { return iterator(); }
    iterator end() const { return iterator(); }
};

template <>
class HgMatrixSlice<HgTripletListSlice> {
public:
    class iterator {
    public:
        iterator(const int* index, const double* value, const int* next, int slot)
            : index_(index), value_(value), next_(next), slot_(slot) {}
        HgSliceEntry operator*() const { return HgSliceEntry(index_[slot_], value_[slot_]); }
        // Follows the link of the current slot, so it must not be called at the end, where the
        // slot is -1 and would index before the array.
        iterator& operator++() {
            slot_ = next_[slot_];
            return *this;
        }
        // Compares slots only, so both iterators must come from slices over the same arrays.
        bool operator==(const iterator& other) const { return slot_ == other.slot_; }
        bool operator!=(const iterator& other) const { return slot_ != other.slot_; }
        // The storage slot of the current entry, as opposed to its row or column index; -1 at the
        // end.
        int position() const { return slot_; }

    private:
        const int* index_;
        const double* value_;
        const int* next_;
        int slot_;
    };

    // A head of -1 denotes an empty list, since begin() then equals end().
    HgMatrixSlice(const int* index, const double* value, const int* next, int head)
        : index_(index), value_(value), next_(next), head_(head) {}
    iterator begin() const { return iterator(index_, value_, next_, head_); }
    iterator end() const { return iterator(index_, value_, next_, -1); }

private:
    const int* index_;
    const double* value_;
    const int* next_;
    int head_;
};

// Walks of a row tree carry an explicit stack of slots primed with the
// sentinel -1; popping the sentinel ends the walk.
class HgTreeWalk {
public:
    HgTreeWalk(const int* index, const double* value, const int* left, const int* right, int slot)
        : index_(index), value_(value), left_(left), right_(right), slot_(slot) {
        // An end iterator or an empty tree starts at -1 and returns here, so it allocates nothing
        // for the stack.
        if (slot_ == -1) return;
        stack_.reserve(16);
        stack_.push_back(-1);
    }
    HgSliceEntry operator*() const { return HgSliceEntry(index_[slot_], value_[slot_]); }
    bool operator==(const HgTreeWalk& other) const { return slot_ == other.slot_; }
    bool operator!=(const HgTreeWalk& other) const { return slot_ != other.slot_; }
    int position() const { return slot_; }

protected:
    // Resumes at the most recently deferred slot. The sentinel lies at the bottom, so taking it
    // sets the slot to -1, which equals end(); the stack is then empty and the walk must not be
    // advanced again.
    void pop() {
        slot_ = stack_.back();
        stack_.pop_back();
    }
    const int* index_;
    const double* value_;
    const int* left_;
    const int* right_;
    int slot_;
    std::vector<int> stack_;
};

// Pre-order: a node, then its left subtree, then its right subtree.
class HgPreOrderWalk : public HgTreeWalk {
public:
    using HgTreeWalk::HgTreeWalk;
    // For a root A with left child B and right child C, the first step stacks C and moves to B. B
    // is a leaf, so C is popped next, and after C the sentinel ends the walk.
    HgPreOrderWalk& operator++() {
        const int l = left_[slot_];
        const int r = right_[slot_];
        if (l != -1) {
            // The right child is deferred only when there is a left subtree to visit first;
            // otherwise the walk can go straight to it.
            if (r != -1) stack_.push_back(r);
            slot_ = l;
        } else if (r != -1) {
            slot_ = r;
        } else {
            pop();
        }
        return *this;
    }
};

// In-order: ascending column.
class HgInOrderWalk : public HgTreeWalk {
public:
    HgInOrderWalk(const int* index, const double* value, const int* left, const int* right, int slot)
        : HgTreeWalk(index, value, left, right, slot) {
        // The root is not the first entry in this order, so the walk moves to the leftmost node
        // before anything is read.
        if (slot_ != -1) descend();
    }
    // When a node is current, its left subtree is done and the node itself is no longer on the
    // stack. What follows is the leftmost node of its right subtree or, without one, the nearest
    // ancestor still waiting. For a root A with children B and C, the constructor stacks A and
    // stops at B; the steps then give A, C and the end.
    HgInOrderWalk& operator++() {
        if (right_[slot_] != -1) {
            slot_ = right_[slot_];
            descend();
        } else {
            pop();
        }
        return *this;
    }

private:
    // Stacks each node passed on the way down, because it comes after its whole left subtree. The
    // node where the descent stops is current and is not stacked.
    void descend() {
        while (left_[slot_] != -1) {
            stack_.push_back(slot_);
            slot_ = left_[slot_];
        }
    }
};

// Shared by both tree orders: the slice holds just the arrays and the root, and the Walk type
// decides the order of the visit.
template <typename Walk>
class HgTreeSlice {
public:
    using iterator = Walk;
    HgTreeSlice(const int* index, const double* value, const int* left, const int* right, int root)
        : index_(index), value_(value), left_(left), right_(right), root_(root) {}
    iterator begin() const { return iterator(index_, value_, left_, right_, root_); }
    iterator end() const { return iterator(index_, value_, left_, right_, -1); }

private:
    const int* index_;
    const double* value_;
    const int* left_;
    const int* right_;
    int root_;
};

template <>
class HgMatrixSlice<HgTripletTreeSlicePreOrder> : public HgTreeSlice<HgPreOrderWalk> {
public:
    using HgTreeSlice<HgPreOrderWalk>::HgTreeSlice;
};

template <>
class HgMatrixSlice<HgTripletTreeSliceInOrder> : public HgTreeSlice<HgInOrderWalk> {
public:
    using HgTreeSlice<HgInOrderWalk>::HgTreeSlice;
};

// Yields entries in the order of the position array, which is borrowed like the store's arrays and
// must outlive the slice. A slot listed twice is yielded twice.
template <>
class HgMatrixSlice<HgTripletPositionSlice> {
public:
    class iterator {
    public:
        iterator(const int* index, const double* value, const int* position)
            : index_(index), value_(value), position_(position) {}
        HgSliceEntry operator*() const { return HgSliceEntry(index_[*position_], value_[*position_]); }
        iterator& operator++() {
            ++position_;
            return *this;
        }
        // Compares places in the position array, not slots, so repeated slots do not end a loop
        // early.
        bool operator==(const iterator& other) const { return position_ == other.position_; }
        bool operator!=(const iterator& other) const { return position_ != other.position_; }
        // Reads the position array, so unlike the list and tree versions it must not be called on
        // the end iterator.
        int position() const { return *position_; }

    private:
        const int* index_;
        const double* value_;
        const int* position_;
    };

    HgMatrixSlice(const int* index, const double* value, const int* positions, int count)
        : index_(index), value_(value), positions_(positions), count_(count) {}
    iterator begin() const { return iterator(index_, value_, positions_); }
    iterator end() const { return iterator(index_, value_, positions_ + count_); }

private:
    const int* index_;
    const double* value_;
    const int* positions_;
    int count_;
};

}  // namespace linh::presolve
