#pragma once
// The value types and containers under the GLCS solver:
//
//   Lit              a literal as one 32-bit code 2*v + s (s = 1: negated);
//                    -2 is the undefined literal
//   lbool            one byte: 0 true, 1 false, anything with bit 1 set undefined
//   Clause           a clause record inside the arena (header, size, literals,
//                    and an activity word for learnt clauses)
//   ClauseAllocator  the arena: one block of 32-bit words addressed by word
//                    index (CRef), grown with realloc, compacted by copying
//   OccLists         one watcher list per literal with lazy deletion
//   Heap             the variable order heap over an activity array
//   bqueue           a bounded ring of 32-bit values with a running sum
//
// Everything here is single-threaded and owned by one solver object.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/base/zb_vector.h"

namespace glcs {

struct Lit {
    std::int32_t x;

    constexpr bool operator==(Lit p) const { return x == p.x; }
    constexpr bool operator!=(Lit p) const { return x != p.x; }
    constexpr bool operator<(Lit p) const { return x < p.x; }
};

constexpr Lit mkLit(int var, bool sign = false) { return Lit{var + var + static_cast<int>(sign)}; }
constexpr Lit operator~(Lit p) { return Lit{p.x ^ 1}; }
constexpr bool sign(Lit p) { return (p.x & 1) != 0; }
constexpr int var(Lit p) { return p.x >> 1; }
constexpr int toInt(Lit p) { return p.x; }
constexpr Lit toLit(int code) { return Lit{code}; }

inline constexpr Lit lit_Undef{-2};
inline constexpr int var_Undef = -1;

using lbool = std::uint8_t;
inline constexpr lbool l_True = 0;
inline constexpr lbool l_False = 1;
inline constexpr lbool l_Undef = 2;
constexpr bool is_undef(lbool v) { return (v & 2) != 0; }

using CRef = std::uint32_t;
inline constexpr CRef CRef_Undef = 0xFFFFFFFFu;

// A clause record. It is never constructed: it is a view of words inside the
// arena. Word 0 holds the flags (mark, learnt, deletable, extra words, seen,
// relocated, simplified, LBD), word 1 the size, then the literals, then the
// activity of a learnt clause.
class Clause {
public:
    static constexpr std::uint32_t mark_mask = 0x3u;
    static constexpr std::uint32_t learnt_bit = 1u << 2;
    static constexpr std::uint32_t deletable_bit = 1u << 3;
    static constexpr std::uint32_t extra_shift = 4;
    static constexpr std::uint32_t extra_mask = 0x3u << extra_shift;
    static constexpr std::uint32_t seen_bit = 1u << 6;
    static constexpr std::uint32_t reloced_bit = 1u << 7;
    static constexpr std::uint32_t detached_bit = 1u << 8;
    static constexpr std::uint32_t simplified_bit = 1u << 11;
    static constexpr std::uint32_t lbd_shift = 12;
    static constexpr std::uint32_t lbd_max = (1u << 19) - 1;
    static constexpr std::uint32_t lbd_mask = lbd_max << lbd_shift;

    Clause() = delete;

    std::uint32_t size() const { return m_size; }
    // Cuts the clause to n literals, moving the extra word down.
    void shrink_to(std::uint32_t n) {
        if (n >= m_size) return;
        if (has_extra()) words()[2 + n] = words()[2 + m_size];
        m_size = n;
    }

    Lit* begin() { return reinterpret_cast<Lit*>(this + 1); }
    Lit* end() { return begin() + m_size; }
    const Lit* begin() const { return reinterpret_cast<const Lit*>(this + 1); }
    const Lit* end() const { return begin() + m_size; }
    Lit& operator[](std::uint32_t i) { return begin()[i]; }
    Lit operator[](std::uint32_t i) const { return begin()[i]; }

    std::uint32_t mark() const { return m_header & mark_mask; }
    void mark(std::uint32_t m) { m_header = (m_header & ~mark_mask) | (m & mark_mask); }
    bool learnt() const { return (m_header & learnt_bit) != 0; }
    void set_learnt(bool b) { set_bit(learnt_bit, b); }
    bool can_be_del() const { return (m_header & deletable_bit) != 0; }
    void set_can_be_del(bool b) { set_bit(deletable_bit, b); }
    bool has_extra() const { return (m_header & extra_mask) != 0; }
    std::uint32_t extra_words() const { return (m_header & extra_mask) >> extra_shift; }
    bool seen() const { return (m_header & seen_bit) != 0; }
    void set_seen(bool b) { set_bit(seen_bit, b); }
    bool reloced() const { return (m_header & reloced_bit) != 0; }
    // Detached in a batch whose watchers are not yet cut from their lists.
    bool detached() const { return (m_header & detached_bit) != 0; }
    void set_detached(bool b) { set_bit(detached_bit, b); }
    bool simplified() const { return (m_header & simplified_bit) != 0; }
    void set_simplified(bool b) { set_bit(simplified_bit, b); }
    std::uint32_t lbd() const { return (m_header & lbd_mask) >> lbd_shift; }
    void set_lbd(std::uint32_t n) {
        if (n > lbd_max) n = lbd_max;
        m_header = (m_header & ~lbd_mask) | (n << lbd_shift);
    }

    float& activity() { return *reinterpret_cast<float*>(end()); }
    float activity() const { return *reinterpret_cast<const float*>(end()); }

    CRef relocation() const { return static_cast<CRef>(begin()[0].x); }
    void relocate(CRef to) {
        m_header |= reloced_bit;
        begin()[0].x = static_cast<std::int32_t>(to);
    }

    // Words a record of n literals occupies in the arena (one spare word).
    static std::uint32_t words_for(std::uint32_t n, bool extra) { return 3 + n + (extra ? 1 : 0); }

private:
    friend class ClauseAllocator;
    std::uint32_t* words() { return reinterpret_cast<std::uint32_t*>(this); }
    void set_bit(std::uint32_t bit, bool b) { m_header = b ? (m_header | bit) : (m_header & ~bit); }

    std::uint32_t m_header;
    std::uint32_t m_size;
};

static_assert(sizeof(Clause) == 8, "a clause header is two words");
static_assert(sizeof(Lit) == 4, "a literal is one word");

// The word store under the arena: realloc'ed block, size, capacity, waste.
class RegionAllocator {
public:
    RegionAllocator() = default;
    explicit RegionAllocator(std::uint32_t start_capacity) { capacity(start_capacity); }
    RegionAllocator(const RegionAllocator& other);
    RegionAllocator& operator=(const RegionAllocator&) = delete;
    ~RegionAllocator();

    // Ensures capacity >= minimum; false (logged) when the block cannot grow.
    bool capacity(std::uint32_t minimum);
    // Reserves `words` words; the old size is the reference. On failure
    // (logged) the result is 0 and failed() becomes true.
    std::uint32_t alloc(std::uint32_t words);
    bool xrealloc_mem(unsigned long bytes);

    std::uint32_t size() const { return m_size; }
    std::uint32_t wasted() const { return m_wasted; }
    std::uint32_t get_capacity() const { return m_cap; }
    void free_words(std::uint32_t words) { m_wasted += words; }
    bool failed() const { return m_failed; }
    void clear_failed() { m_failed = false; }
    // Hands this store's block to `to` and leaves this one empty.
    void moveTo(RegionAllocator& to);

    std::uint32_t* base() { return m_memory; }
    const std::uint32_t* base() const { return m_memory; }

    // Upper bound on the capacity in words; a growth beyond it fails like an
    // exhausted heap. Lets a caller bound the arena's memory.
    std::uint32_t max_capacity = 0xFFFFFFFFu;

protected:
    std::uint32_t* m_memory = nullptr;
    std::uint32_t m_size = 0;
    std::uint32_t m_cap = 0;
    std::uint32_t m_wasted = 0;
    bool m_failed = false;
};

// The clause arena.
class ClauseAllocator : public RegionAllocator {
public:
    ClauseAllocator() = default;
    explicit ClauseAllocator(std::uint32_t start_capacity) : RegionAllocator(start_capacity) {}
    ClauseAllocator(const ClauseAllocator& other) = default;

    // A new record; CRef_Undef when the arena could not grow (failed() set).
    CRef alloc(const zb::zb_vector<Lit>& lits, bool learnt, bool imported = false);
    CRef alloc(const Lit* lits, std::uint32_t n, bool learnt);

    Clause& operator[](CRef r) { return *reinterpret_cast<Clause*>(m_memory + r); }
    const Clause& operator[](CRef r) const { return *reinterpret_cast<const Clause*>(m_memory + r); }

    // Marks the clause's words as wasted (the record stays readable).
    void free(CRef r) {
        const Clause& c = (*this)[r];
        free_words(Clause::words_for(c.size(), c.has_extra()));
    }
    // Moves the clause into `to` (once; later calls follow the forwarding
    // reference) and updates r.
    void reloc(CRef& r, ClauseAllocator& to);
};

// One watcher list per literal code with lazy deletion of watchers whose
// clause is marked deleted. All lists live in one flat pool: list p holds
// pool[spans[p].start, + size) with room for cap entries. A full list grows
// in place when it ends the pool, otherwise it moves to the end with twice
// its room; the room it leaves is counted and the pool is compacted (lists
// in literal order, entries in order) once half of it is left behind. Only
// push and compact move entries, and none changes an order.
template <class W>
class OccLists {
public:
    static constexpr std::size_t no_batch = ~std::size_t{0};

    struct list_span {
        std::size_t start = 0;
        std::uint32_t size = 0;
        std::uint32_t cap = 0;
    };

    // A view of one list: iteration, size and appending.
    class list_ref {
    public:
        list_ref(OccLists* owner, std::size_t code) : m_owner(owner), m_code(code) {}
        W* begin() const { return m_owner->pool.data() + span().start; }
        W* end() const { return begin() + span().size; }
        W* data() const { return begin(); }
        std::size_t size() const { return span().size; }
        bool empty() const { return span().size == 0; }
        W& operator[](std::size_t i) const { return begin()[i]; }
        void push_back(const W& w) const { m_owner->push(m_code, w); }
        // Keeps the first n entries.
        void shrink(std::size_t n) const { m_owner->spans[m_code].size = static_cast<std::uint32_t>(n); }
        std::vector<W> to_vector() const { return std::vector<W>(begin(), end()); }

    private:
        const list_span& span() const { return m_owner->spans[m_code]; }
        OccLists* m_owner;
        std::size_t m_code;
    };

    void init(int lit_code) {
        const std::size_t n = static_cast<std::size_t>(lit_code) + 1;
        if (spans.size() < n) spans.resize(n, list_span{pool.size(), 0, 0});
        dirty.resize(n, 0);
        batch_start.resize(n, no_batch);
    }
    list_ref operator[](Lit p) { return list_ref(this, static_cast<std::size_t>(p.x)); }
    std::size_t size() const { return spans.size(); }
    void reserve(std::size_t n) {
        spans.reserve(n);
        dirty.reserve(n);
        batch_start.reserve(n);
    }

    // Appends w to list `code`; may reallocate the pool (callers holding
    // pointers into it compare pool.data() before and after).
    void push(std::size_t code, const W& w) {
        list_span& s = spans[code];
        if (s.size == s.cap) grow(s);
        pool[s.start + s.size++] = w;
    }
    // Packs the lists when at least half of the pool is left-over room.
    void compact_if_sparse() {
        if (left_over * 2 < pool.size() || left_over == 0) return;
        std::vector<W> packed;
        std::size_t used = 0;
        for (const list_span& s : spans) used += s.size;
        packed.reserve(used + used / 2 + 16);
        for (list_span& s : spans) {
            const std::size_t start = packed.size();
            packed.insert(packed.end(), pool.begin() + static_cast<std::ptrdiff_t>(s.start),
                          pool.begin() + static_cast<std::ptrdiff_t>(s.start + s.size));
            s.start = start;
            s.cap = s.size;
        }
        pool.swap(packed);
        left_over = 0;
    }

    void smudge(Lit p) {
        std::uint8_t& d = dirty[static_cast<std::size_t>(p.x)];
        if (d == 0) {
            d = 1;
            dirties.push_back(p);
        }
    }
    // Removes the watchers of deleted clauses from every dirty list.
    template <class Deleted>
    void cleanAll(const Deleted& deleted) {
        for (Lit p : dirties) {
            std::uint8_t& d = dirty[static_cast<std::size_t>(p.x)];
            if (d == 0) continue;
            list_span& s = spans[static_cast<std::size_t>(p.x)];
            W* ws = pool.data() + s.start;
            std::uint32_t j = 0;
            for (std::uint32_t i = 0; i < s.size; ++i)
                if (!deleted(ws[i])) ws[j++] = ws[i];
            s.size = j;
            d = 0;
        }
        dirties.clear();
    }
    bool has_dirties() const { return !dirties.empty(); }

    // Batched strict removal. Every list a batch detaches from or appends to
    // is touched first, which records its length at that moment: the
    // watchers of the detached clauses all lie before it, the watchers
    // appended during the batch after it. cutBatch removes the former
    // (stable) and keeps the latter in order, which leaves each list as
    // removing each watcher in place and appending the new ones would have.
    void touch(Lit p) {
        std::size_t& start = batch_start[static_cast<std::size_t>(p.x)];
        if (start == no_batch) {
            start = spans[static_cast<std::size_t>(p.x)].size;
            batch_lists.push_back(p);
        }
    }
    template <class Detached>
    void cutBatch(const Detached& detached) {
        for (Lit p : batch_lists) {
            std::size_t& start = batch_start[static_cast<std::size_t>(p.x)];
            list_span& s = spans[static_cast<std::size_t>(p.x)];
            W* ws = pool.data() + s.start;
            std::uint32_t j = 0;
            for (std::size_t i = 0; i < start; ++i)
                if (!detached(ws[i])) ws[j++] = ws[i];
            for (std::size_t i = start; i < s.size; ++i) ws[j++] = ws[i];
            s.size = j;
            start = no_batch;
        }
        batch_lists.clear();
    }
    void copyTo(OccLists& other) const { other = *this; }
    void clear() {
        pool.clear();
        spans.clear();
        left_over = 0;
        dirty.clear();
        dirties.clear();
        batch_start.clear();
        batch_lists.clear();
    }

    std::vector<W> pool;
    std::vector<list_span> spans;
    std::size_t left_over = 0;
    std::vector<std::uint8_t> dirty;
    std::vector<Lit> dirties;
    std::vector<std::size_t> batch_start;
    std::vector<Lit> batch_lists;

private:
    void grow(list_span& s) {
        const std::uint32_t cap = s.cap < 2 ? 4 : 2 * s.cap;
        if (s.start + s.cap == pool.size()) {
            pool.resize(s.start + cap);
        } else {
            const std::size_t start = pool.size();
            pool.resize(start + cap);
            std::copy(pool.begin() + static_cast<std::ptrdiff_t>(s.start),
                      pool.begin() + static_cast<std::ptrdiff_t>(s.start + s.size),
                      pool.begin() + static_cast<std::ptrdiff_t>(start));
            left_over += s.cap;
            s.start = start;
        }
        s.cap = cap;
    }
};

// Binary max-heap of variables ordered by activity; ties keep their place.
class Heap {
public:
    explicit Heap(const std::vector<double>* activity = nullptr) : m_activity(activity) {}

    void bind(const std::vector<double>* activity) { m_activity = activity; }
    std::size_t size() const { return m_heap.size(); }
    bool empty() const { return m_heap.empty(); }
    bool inHeap(int v) const {
        return static_cast<std::size_t>(v) < m_indices.size() && m_indices[static_cast<std::size_t>(v)] >= 0;
    }
    int operator[](std::size_t i) const { return m_heap[i]; }

    void insert(int v) {
        if (static_cast<std::size_t>(v) >= m_indices.size()) m_indices.resize(static_cast<std::size_t>(v) + 1, -1);
        m_indices[static_cast<std::size_t>(v)] = static_cast<int>(m_heap.size());
        m_heap.push_back(v);
        percolateUp(m_indices[static_cast<std::size_t>(v)]);
    }
    // The variable at the root, removed.
    int removeMin() {
        const int x = m_heap[0];
        m_heap[0] = m_heap.back();
        m_indices[static_cast<std::size_t>(m_heap[0])] = 0;
        m_indices[static_cast<std::size_t>(x)] = -1;
        m_heap.pop_back();
        if (m_heap.size() > 1) percolateDown(0);
        return x;
    }
    // After an activity increase of a member.
    void increase(int v) { percolateUp(m_indices[static_cast<std::size_t>(v)]); }
    void build(const zb::zb_vector<int>& vars) {
        for (int v : m_heap) m_indices[static_cast<std::size_t>(v)] = -1;
        m_heap.clear();
        for (std::size_t i = 0; i < vars.size(); ++i) {
            const int v = vars[i];
            if (static_cast<std::size_t>(v) >= m_indices.size())
                m_indices.resize(static_cast<std::size_t>(v) + 1, -1);
            m_indices[static_cast<std::size_t>(v)] = static_cast<int>(i);
            m_heap.push_back(v);
        }
        for (int i = static_cast<int>(m_heap.size()) / 2 - 1; i >= 0; --i) percolateDown(i);
    }
    void reserve(std::size_t n) {
        m_heap.reserve(n);
        m_indices.reserve(n);
    }

private:
    bool lt(int x, int y) const {
        return (*m_activity)[static_cast<std::size_t>(x)] > (*m_activity)[static_cast<std::size_t>(y)];
    }
    void percolateUp(int i) {
        const int x = m_heap[static_cast<std::size_t>(i)];
        while (i != 0) {
            const int p = (i - 1) >> 1;
            if (!lt(x, m_heap[static_cast<std::size_t>(p)])) break;
            m_heap[static_cast<std::size_t>(i)] = m_heap[static_cast<std::size_t>(p)];
            m_indices[static_cast<std::size_t>(m_heap[static_cast<std::size_t>(i)])] = i;
            i = p;
        }
        m_heap[static_cast<std::size_t>(i)] = x;
        m_indices[static_cast<std::size_t>(x)] = i;
    }
    void percolateDown(int i) {
        const int x = m_heap[static_cast<std::size_t>(i)];
        const int n = static_cast<int>(m_heap.size());
        while (2 * i + 1 < n) {
            const int l = 2 * i + 1;
            const int r = l + 1;
            const int child = (r < n && lt(m_heap[static_cast<std::size_t>(r)], m_heap[static_cast<std::size_t>(l)]))
                                  ? r
                                  : l;
            if (!lt(m_heap[static_cast<std::size_t>(child)], x)) break;
            m_heap[static_cast<std::size_t>(i)] = m_heap[static_cast<std::size_t>(child)];
            m_indices[static_cast<std::size_t>(m_heap[static_cast<std::size_t>(i)])] = i;
            i = child;
        }
        m_heap[static_cast<std::size_t>(i)] = x;
        m_indices[static_cast<std::size_t>(x)] = i;
    }

    const std::vector<double>* m_activity;
    std::vector<int> m_heap;
    std::vector<int> m_indices;
};

// A bounded window of 32-bit values with a running sum; a push into a full
// window drops the oldest value first.
class bqueue {
public:
    void initSize(std::uint32_t capacity) {
        m_elems.assign(capacity == 0 ? 1 : capacity, 0);
        m_capacity = capacity == 0 ? 1 : capacity;
        clear();
    }
    void push(std::uint32_t x) {
        if (m_count == m_capacity) {
            m_sum -= m_elems[m_first];
            m_first = m_first + 1 == m_capacity ? 0 : m_first + 1;
            --m_count;
        }
        m_elems[m_last] = x;
        m_last = m_last + 1 == m_capacity ? 0 : m_last + 1;
        m_sum += x;
        ++m_count;
    }
    bool isvalid() const { return m_count == m_capacity; }
    // Integer quotient of the sum by the count (0 when empty).
    std::uint64_t getavg() const { return m_count == 0 ? 0 : m_sum / m_count; }
    std::uint32_t size() const { return m_count; }
    void clear() {
        m_first = 0;
        m_last = 0;
        m_sum = 0;
        m_count = 0;
    }

private:
    std::vector<std::uint32_t> m_elems = std::vector<std::uint32_t>(1, 0);
    std::uint32_t m_first = 0;
    std::uint32_t m_last = 0;
    std::uint64_t m_sum = 0;
    std::uint32_t m_capacity = 1;
    std::uint32_t m_count = 0;
};

}  // namespace glcs
