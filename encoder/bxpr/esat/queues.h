#pragma once
// Ordering and bookkeeping structures of the embedded solver: a ring of
// recent values with their sum, a binary heap of variables under a
// comparator, and occurrence lists with lazy removal.

#include "encoder/bxpr/esat/containers.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace esat {

// The last n values pushed, with their running sum.
class BoundedQueue {
public:
    void initSize(int n) {
        elems_.assign(static_cast<std::size_t>(n), 0u);
        max_size_ = n;
        first_ = last_ = cur_size_ = 0;
        sum_ = 0;
    }
    void push(std::uint32_t x) {
        if (cur_size_ == max_size_) {
            sum_ -= elems_[static_cast<std::size_t>(last_)];
            if (++last_ == max_size_) last_ = 0;
        } else {
            ++cur_size_;
        }
        sum_ += x;
        elems_[static_cast<std::size_t>(first_)] = x;
        if (++first_ == max_size_) {
            first_ = 0;
            last_ = 0;
        }
    }
    // Full: holds max-size values.
    bool isvalid() const { return cur_size_ == max_size_; }
    std::uint32_t getavg() const { return static_cast<std::uint32_t>(sum_ / static_cast<std::uint64_t>(cur_size_)); }
    void fastclear() {
        first_ = last_ = 0;
        sum_ = 0;
        cur_size_ = 0;
    }

private:
    vec<std::uint32_t> elems_;
    int first_ = 0, last_ = 0;
    std::uint64_t sum_ = 0;
    int max_size_ = 0, cur_size_ = 0;
};

// Binary heap of non-negative ints; lt(x, y) puts x nearer the top.
template <class Comp>
class Heap {
public:
    explicit Heap(Comp lt) : lt_(lt) {}
    // A copy of `o` ordered by `lt` (which may read other data than o's).
    Heap(Heap const& o, Comp lt) : lt_(lt), heap_(o.heap_), indices_(o.indices_) {}

    bool empty() const { return heap_.empty(); }
    std::size_t size() const { return heap_.size(); }
    bool inHeap(int v) const { return static_cast<std::size_t>(v) < indices_.size() && indices_[at(v)] >= 0; }
    int operator[](std::size_t i) const { return heap_[i]; }

    void insert(int v) {
        if (indices_.size() <= at(v)) indices_.resize(at(v) + 1, -1);
        indices_[at(v)] = static_cast<int>(heap_.size());
        heap_.push_back(v);
        up(static_cast<int>(heap_.size()) - 1);
    }
    // Removes and returns the top.
    int removeMin() {
        int const x = heap_[0];
        heap_[0] = heap_.back();
        indices_[at(heap_[0])] = 0;
        indices_[at(x)] = -1;
        heap_.pop_back();
        if (heap_.size() > 1) down(0);
        return x;
    }
    // After v's key moved towards the top.
    void increase(int v) { up(indices_[at(v)]); }
    // Exactly the given elements, heapified from the middle down.
    void build(vec<int> const& vs) {
        for (int v : heap_) indices_[at(v)] = -1;
        heap_.clear();
        for (int v : vs) {
            if (indices_.size() <= at(v)) indices_.resize(at(v) + 1, -1);
            indices_[at(v)] = static_cast<int>(heap_.size());
            heap_.push_back(v);
        }
        for (int i = static_cast<int>(heap_.size()) / 2 - 1; i >= 0; --i) down(i);
    }

private:
    static std::size_t at(int i) { return static_cast<std::size_t>(i); }
    void up(int i) {
        int const v = heap_[at(i)];
        while (i > 0) {
            int const parent = (i - 1) >> 1;
            int const pv = heap_[at(parent)];
            if (!lt_(v, pv)) break;
            heap_[at(i)] = pv;
            indices_[at(pv)] = i;
            i = parent;
        }
        heap_[at(i)] = v;
        indices_[at(v)] = i;
    }
    void down(int i) {
        int const v = heap_[at(i)];
        int const n = static_cast<int>(heap_.size());
        while (2 * i + 1 < n) {
            int child = 2 * i + 1;
            if (child + 1 < n && lt_(heap_[at(child + 1)], heap_[at(child)])) ++child;
            int const cv = heap_[at(child)];
            if (!lt_(cv, v)) break;
            heap_[at(i)] = cv;
            indices_[at(cv)] = i;
            i = child;
        }
        heap_[at(i)] = v;
        indices_[at(v)] = i;
    }

    Comp lt_;
    vec<int> heap_;
    vec<int> indices_;
};

// One list per index (toInt(idx) gives its position) with lazy removal:
// smudge() marks a list as holding deleted entries, cleanAll() drops the
// entries `deleted` holds for from every marked list, keeping the order.
template <class Idx, class Vec, class Deleted>
class OccLists {
public:
    explicit OccLists(Deleted d) : deleted_(d) {}
    // A copy of `o` whose deletion test is `d`.
    OccLists(OccLists const& o, Deleted d) : occs_(o.occs_), dirty_(o.dirty_), dirties_(o.dirties_), deleted_(d) {}

    void init(Idx idx) {
        std::size_t const n = toInt(idx) + 1;
        if (occs_.size() < n) {
            occs_.resize(n);
            dirty_.resize(n, 0);
        }
    }
    Vec& operator[](Idx idx) { return occs_[toInt(idx)]; }
    void smudge(Idx idx) {
        if (!dirty_[toInt(idx)]) {
            dirty_[toInt(idx)] = 1;
            dirties_.push_back(idx);
        }
    }
    void cleanAll() {
        for (Idx idx : dirties_) {
            Vec& list = occs_[toInt(idx)];
            std::size_t j = 0;
            for (std::size_t i = 0; i < list.size(); ++i)
                if (!deleted_(list[i])) list[j++] = list[i];
            list.resize(j);
            dirty_[toInt(idx)] = 0;
        }
        dirties_.clear();
    }
    // Every list, for moving clause references.
    std::vector<Vec>& lists() { return occs_; }

private:
    std::vector<Vec> occs_;
    vec<char> dirty_;
    vec<Idx> dirties_;
    Deleted deleted_;
};

}  // namespace esat
