#pragma once
// zb::indexed_priority_queue: a binary min-heap of (key, priority) nodes
// with a map from key to heap place, so that the priority of any key can be
// changed, and any key removed, in logarithmic time. The LU factorisation
// keeps its row and column counts in two of them.
//
// Keys are small unsigned indices (row and column positions): the key map
// is a flat array indexed by key that grows to the largest key seen. A key
// is either in the heap (its place), popped (taken off but remembered) or
// absent. Priorities are compared only with "strictly less", so a node never
// moves past an equal priority.
//
// The operations report refusal by returning false and change nothing; none
// of them logs.

#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>

#include "core/base/zb_vector.h"

namespace zb {

template <typename K, typename P>
struct prio_node {
    K key{};
    P priority{};
};

template <typename K, typename P, typename Compare = std::less<P>>
class indexed_priority_queue {
    static_assert(std::is_unsigned_v<K>, "keys are unsigned indices");

public:
    using node_type = prio_node<K, P>;
    using place_type = unsigned long long;

    // A key that is not in the map.
    static constexpr place_type absent = ~0ull;
    // A key taken off the heap by pop (or erase with keep_mark).
    static constexpr place_type popped = ~0ull - 1;

    bool empty() const { return heap.empty(); }
    unsigned long long size() const { return heap.size(); }
    const node_type& top() const { return heap[0]; }
    const zb::zb_vector<node_type>& nodes() const { return heap; }

    // The key's heap place, `popped` or `absent`.
    place_type place_of(const K& key) const {
        return static_cast<unsigned long long>(key) < positions.size() ? positions[key] : absent;
    }
    bool is_in_heap(const K& key) const { return place_of(key) < heap.size(); }
    // The priority of a key in the heap (callers test is_in_heap first).
    const P& priority_of(const K& key) const { return heap[positions[key]].priority; }

    // Inserts the node. Refused when the key is in the heap, or when
    // reinsert_only is set and the key is not marked popped.
    bool push(const K& key, const P& priority, bool reinsert_only) {
        const place_type place = place_of(key);
        if (place != absent && place != popped) return false;
        if (reinsert_only && place != popped) return false;
        set_place(key, heap.size());
        heap.push_back(node_type{key, priority});
        sift_up(heap.size() - 1);
        return true;
    }

    // Changes the priority of a key in the heap; false when it is not there
    // or the priority is unchanged.
    bool update(const K& key, const P& priority) {
        const place_type place = place_of(key);
        if (place == absent || place == popped) return false;
        const P old = heap[place].priority;
        if (comparator(old, priority)) {
            heap[place].priority = priority;
            sift_down(place);
            return true;
        }
        if (comparator(priority, old)) {
            heap[place].priority = priority;
            sift_up(place);
            return true;
        }
        return false;
    }

    // Removes a key from the heap; with keep_mark it is remembered as popped.
    bool erase(const K& key, bool keep_mark) {
        if (heap.empty()) return false;
        const place_type i = place_of(key);
        if (i == absent || i == popped) return false;
        const place_type last = heap.size() - 1;
        const K last_key = heap[last].key;
        positions[key] = last;
        positions[last_key] = i;
        std::swap(heap[i], heap[last]);
        positions[key] = keep_mark ? popped : absent;
        heap.pop_back();
        sift_up(i);
        sift_down(i);
        return true;
    }

    // Exchanges the keys of two heap nodes; their priorities stay in place.
    bool swap_keys(const K& a, const K& b) {
        if (heap.empty()) return false;
        if (a == b) return true;
        const place_type pa = place_of(a);
        const place_type pb = place_of(b);
        if (pa >= heap.size() || pb >= heap.size()) return false;
        heap[pa].key = b;
        heap[pb].key = a;
        positions[a] = pb;
        positions[b] = pa;
        return true;
    }

    // Takes the top node off the heap (the heap must not be empty); its key
    // is marked popped.
    node_type pop() {
        const node_type node = heap[0];
        positions[node.key] = popped;
        if (heap.size() > 1) {
            heap[0] = heap.back();
            positions[heap[0].key] = 0;
        }
        heap.pop_back();
        sift_down(0);
        return node;
    }

    void sift_up(place_type i) {
        const place_type n = heap.size();
        if (!(i < n && i > 0 && n > 1)) return;
        const node_type node = heap[i];
        while (i > 0) {
            const place_type parent = (i - 1) / 2;
            if (!comparator(node.priority, heap[parent].priority)) break;
            heap[i] = heap[parent];
            positions[heap[i].key] = i;
            i = parent;
        }
        heap[i] = node;
        positions[node.key] = i;
    }

    void sift_down(place_type i) {
        const place_type n = heap.size();
        place_type child = 2 * i + 1;
        if (!(child < n && n > 1)) return;
        if (child + 1 < n && comparator(heap[child + 1].priority, heap[child].priority)) ++child;
        if (!comparator(heap[child].priority, heap[i].priority)) return;
        const node_type node = heap[i];
        for (;;) {
            heap[i] = heap[child];
            positions[heap[i].key] = i;
            i = child;
            child = 2 * i + 1;
            if (child >= n) break;
            if (child + 1 < n && comparator(heap[child + 1].priority, heap[child].priority)) ++child;
            if (!comparator(heap[child].priority, node.priority)) break;
        }
        heap[i] = node;
        positions[node.key] = i;
    }

private:
    void set_place(const K& key, place_type place) {
        const auto k = static_cast<unsigned long long>(key);
        if (k >= positions.size()) positions.resize(k + 1, absent);
        positions[k] = place;
    }

    Compare comparator{};
    zb::zb_vector<place_type> positions;
    zb::zb_vector<node_type> heap;
};

}  // namespace zb
