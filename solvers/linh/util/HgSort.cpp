/*
 * Sorts arrays through heaps, keeps the largest values offered one by one, and checks or reorders
 * sorted sets. Two sinking routines do the work: one for a min-heap, whose root is the kept value
 * to replace next, and one for a max-heap, whose root moves to the end of the shrinking range to
 * give increasing order. The public max-heap functions are thin wrappers over shared templates.
 * Set data is reordered indirectly: keys are sorted with their positions, which then drive the
 * copying.
 */
#include "solvers/linh/util/HgSort.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>

namespace linh {

namespace {

// Sinks (value, index) from position p of the 1-based min-heap within 1..n; ties stay above.
void sinkMinHeap(double value, int index, int p, int n, double* hv, int* hi) {
    // Position p acts as a hole: smaller children move up into it until the value fits, and the
    // value is written once at the end.
    int c = 2 * p;
    while (c <= n) {
        if (c < n && hv[c] > hv[c + 1]) c++;
        if (!(value > hv[c])) break;
        hv[p] = hv[c];
        hi[p] = hi[c];
        p = c;
        c = 2 * p;
    }
    hv[p] = value;
    hi[p] = index;
}

// One body for the three key forms; WithPayload selects whether the payload moves with its key.
template <bool WithPayload, typename Key>
void heapify(Key* keys, int* payload, int i, int n) {
    // The key is held aside while larger children move up. Children 2i and 2i + 1 both halve to i,
    // so c / 2 is the open position however the loop ends.
    const Key k = keys[i];
    int pk = 0;
    if constexpr (WithPayload) pk = payload[i];
    int c = 2 * i;
    while (c <= n) {
        if (c < n && keys[c + 1] > keys[c]) c++;
        if (k > keys[c]) break;
        keys[c / 2] = keys[c];
        if constexpr (WithPayload) payload[c / 2] = payload[c];
        c = 2 * c;
    }
    keys[c / 2] = k;
    if constexpr (WithPayload) payload[c / 2] = pk;
}

template <bool WithPayload, typename Key>
void build(Key* keys, int* payload, int n) {
    if (n < 2) return;
    // Positions above n / 2 have no children, so they are heaps already; going downwards puts both
    // subtrees in order before their parent sinks.
    for (int i = n / 2; i >= 1; i--) heapify<WithPayload>(keys, payload, i, n);
}

template <bool WithPayload, typename Key>
void sortBuilt(Key* keys, int* payload, int n) {
    if (n < 2) return;
    // Expects 1..n in max-heap order. Each pass fixes the largest remaining key at position i and
    // repairs 1..i - 1: 3, 1, 2 becomes 2, 1, 3 and then 1, 2, 3. Equal keys may change their
    // relative order.
    for (int i = n; i >= 2; i--) {
        std::swap(keys[1], keys[i]);
        if constexpr (WithPayload) std::swap(payload[1], payload[i]);
        heapify<WithPayload>(keys, payload, 1, i - 1);
    }
}

// Sorts the set keys with their starting positions as payload; the caller maps the positions to data.
// Returns the scratch array of positions (1-based: entry j + 1 is the starting position of the j-th smallest key).
std::vector<int> sortedPositions(int count, std::vector<int>& set) {
    const size_t n = static_cast<size_t>(count) + 1;
    std::vector<int> key_store(n, 0);
    std::vector<int> position_store(n, 0);
    int* keys = key_store.data();
    int* positions = position_store.data();
    int* entries = set.data();
    for (int j = 0; j < count; j++) {
        keys[j + 1] = entries[j];
        positions[j + 1] = j;
    }
    maxheapsort(keys, positions, count);
    for (int j = 0; j < count; j++) entries[j] = keys[j + 1];
    return position_store;
}

}  // namespace

void addToDecreasingHeap(int& count, int capacity, std::vector<double>& heap_values, std::vector<int>& heap_indices,
                         double value, int index) {
    // Nothing here resizes the vectors, so they need room for positions 0..capacity.
    double* values = heap_values.data();
    int* indices = heap_indices.data();
    if (count < capacity) {
        count++;
        int p = count;
        while (p > 1 && values[p / 2] > value) {
            values[p] = values[p / 2];
            indices[p] = indices[p / 2];
            p /= 2;
        }
        values[p] = value;
        indices[p] = index;
    } else if (value > values[1]) {
        // The smallest kept value sits at the root and is dropped. With 2, 5, 3 kept at capacity
        // 3, offering 4 gives 3, 5, 4.
        sinkMinHeap(value, index, 1, count, values, indices);
    }
    indices[0] = 1;
}

void sortDecreasingHeap(int count, std::vector<double>& heap_values, std::vector<int>& heap_indices) {
    double* values = heap_values.data();
    int* indices = heap_indices.data();
    int n = count;
    if (n < 2) return;
    if (indices[0] != 1) {
        for (int i = n / 2; i >= 1; i--) sinkMinHeap(values[i], indices[i], i, n, values, indices);
    }
    while (n > 1) {
        // The last entry is saved before the root, the smallest value left, overwrites it. The
        // range thus fills from the back: 2, 5, 3 becomes 3, 5, 2 and then 5, 3, 2.
        const double value = values[n];
        const int index = indices[n];
        values[n] = values[1];
        indices[n] = indices[1];
        n--;
        sinkMinHeap(value, index, 1, n, values, indices);
    }
}

void maxheapsort(int* keys, int n) {
    build<false>(keys, nullptr, n);
    sortBuilt<false>(keys, nullptr, n);
}
void maxheapsort(int* keys, int* payload, int n) {
    build<true>(keys, payload, n);
    sortBuilt<true>(keys, payload, n);
}
void maxheapsort(double* keys, int* payload, int n) {
    build<true>(keys, payload, n);
    sortBuilt<true>(keys, payload, n);
}
void buildMaxheap(int* keys, int n) { build<false>(keys, nullptr, n); }
void buildMaxheap(int* keys, int* payload, int n) { build<true>(keys, payload, n); }
void buildMaxheap(double* keys, int* payload, int n) { build<true>(keys, payload, n); }
// Needs the order buildMaxheap leaves; the two calls in turn do what maxheapsort does.
void maxHeapsort(int* keys, int n) { sortBuilt<false>(keys, nullptr, n); }
void maxHeapsort(int* keys, int* payload, int n) { sortBuilt<true>(keys, payload, n); }
void maxHeapsort(double* keys, int* payload, int n) { sortBuilt<true>(keys, payload, n); }
void maxHeapify(int* keys, int i, int n) { heapify<false>(keys, nullptr, i, n); }
void maxHeapify(int* keys, int* payload, int i, int n) { heapify<true>(keys, payload, i, n); }
void maxHeapify(double* keys, int* payload, int i, int n) { heapify<true>(keys, payload, i, n); }

bool increasingSetOk(const std::vector<int>& set, int lower, int upper, bool strict) {
    if (set.empty()) return true;
    const bool check_bounds = lower <= upper;
    // 64-bit so that lower - 1 cannot overflow.
    int64_t previous = -std::numeric_limits<int>::max();
    // Starting one below lower lets a strict set begin at lower itself: with lower 3, previous is
    // 2, so 3 passes and 2 fails.
    if (check_bounds) previous = strict ? int64_t{lower} - 1 : int64_t{lower};
    for (const int entry : set) {
        if (strict ? entry <= previous : entry < previous) return false;
        if (check_bounds && entry > upper) return false;
        previous = entry;
    }
    return true;
}

bool increasingSetOk(const std::vector<double>& set, double lower, double upper, bool strict) {
    if (set.empty()) return true;
    const bool check_bounds = lower <= upper;
    double previous = -std::numeric_limits<double>::infinity();
    if (check_bounds) {
        if (!strict) {
            previous = lower;
        } else if (lower < 0) {
            // A strict check starts slightly below the bound so that an entry equal to it passes.
            // A negative bound needs a factor above 1 to move down, a positive one a factor below
            // 1, and zero a fixed offset.
            previous = lower * 1.00000000000001;
        } else if (lower > 0) {
            previous = lower * 0.99999999999999;
        } else {
            previous = -1e-14;
        }
    }
    for (const double entry : set) {
        // The negated form makes a NaN entry fail, since ordered comparisons with NaN are false.
        if (strict ? !(entry > previous) : !(entry >= previous)) return false;
        if (check_bounds && entry > upper) return false;
        previous = entry;
    }
    return true;
}

void sortSetData(int count, std::vector<int>& set, const double* data0, const double* data1, const double* data2,
                 double* sorted_data0, double* sorted_data1, double* sorted_data2) {
    if (count <= 0) return;
    const std::vector<int> position_store = sortedPositions(count, set);
    const int* positions = position_store.data() + 1;
    for (int j = 0; j < count; j++) {
        // The j-th smallest key began at this position: set 30, 10, 20 gives 1, 2, 0, so data 3,
        // 1, 2 is written as 1, 2, 3. A result array must not overlap its input, which is still
        // being read.
        const int from = positions[j];
        if (data0 != nullptr) sorted_data0[j] = data0[from];
        if (data1 != nullptr) sorted_data1[j] = data1[from];
        if (data2 != nullptr) sorted_data2[j] = data2[from];
    }
}

void sortSetData(int count, std::vector<int>& set, const HgVarType* data, HgVarType* sorted_data) {
    if (count <= 0) return;
    const std::vector<int> position_store = sortedPositions(count, set);
    const int* positions = position_store.data() + 1;
    // Tested after the sort, so the set is ordered even without data.
    if (data == nullptr) return;
    for (int j = 0; j < count; j++) sorted_data[j] = data[positions[j]];
}

}  // namespace linh
