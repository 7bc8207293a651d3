/*
 * Keeps the counters and thresholds that decide when solver phases run, and the containers that
 * order work. A phase reads its trigger from Stats and compares it with Limit or Last: subsuming()
 * waits until stats.conflicts reaches limits.subsume, and ternary() returns early while
 * stats.mark_ternary equals last.ternary_marked. The two heaps differ in contract: heap allows
 * reordering through update(), while Reap relies on pops that never decrease. rsort stands apart
 * and needs only a rank function and a scratch vector.
 */
#pragma once
// Scheduling and ordering helpers of the CDST core: exponential moving
// averages, the limit, increment and last-run records, the statistics
// record, the binary heap with position table, the radix heap of shrinking
// and the stable radix sort by a 64-bit rank.

#include <climits>
#include <cstdint>
#include <limits>

#include "core/base/zb_vector.h"

namespace cdst {

// Exponential moving average with bias correction. biased starts at 0 and so lags behind early
// samples; dividing by 1 - exp, where exp is beta to the power of the updates so far, removes that
// pull. With window 4, alpha is 0.25: a first sample of 8 gives biased 2, exp 0.75 and value 2 /
// 0.25 = 8.
struct EMA {
    double value = 0;
    double biased = 0;
    double alpha = 0;
    double beta = 0;
    double exp = 0;
    std::uint64_t count = 0;

    void init(double window) {
        const double a = 1.0 / window;
        // A window below 1 would give a weight above 1, so the fields stay as they were; on a
        // fresh EMA alpha is then 0 and value stays 0.
        if (a > 1.0) return;
        alpha = a;
        beta = 1.0 - a;
        // A window of exactly 1 gives beta 0 and needs no correction: update() takes the plain
        // branch and value is simply the latest sample.
        exp = beta != 0.0 ? 1.0 : 0.0;
    }
    void update(double y) {
        ++count;
        biased += alpha * (y - biased);
        if (exp != 0.0) {
            exp *= beta;
            value = biased / (1.0 - exp);
        } else {
            value = biased;
        }
    }
};

struct Averages {
    struct set {
        EMA glue_fast, glue_slow, trail_fast, trail_slow, size, jump, level;
    };
    std::int64_t swapped = 0;
    set current;
    set saved;
};

// Thresholds are absolute, on the same scale as the counters they are compared with: subsume()
// stores the current conflict count plus an interval, not the interval alone. kept_size and
// kept_glue instead bound which redundant clauses subsume_schedule() still accepts.
struct Limit {
    bool initialized = false;
    std::int64_t conflicts = 0;
    std::int64_t decisions = 0;
    std::int64_t preprocessing = 0;
    std::int64_t localsearch = 0;
    std::int64_t compact = 0;
    std::int64_t condition = 0;
    std::int64_t elim = 0;
    std::int64_t flush = 0;
    std::int64_t probe = 0;
    std::int64_t reduce = 0;
    std::int64_t rephase = 0;
    std::int64_t restart = 0;
    std::int64_t stabilize = 0;
    std::int64_t subsume = 0;
    std::int64_t kept_size = 0;
    std::int64_t kept_glue = 0;
    std::int64_t rephased[2] = {0, 0};
    std::int64_t elimbound = 0;
    int terminate = 0;
};

struct Inc {
    std::int64_t flush = 0;
    std::int64_t stabilize = 0;
    std::int64_t conflicts = -1;
    std::int64_t decisions = -1;
    std::int64_t preprocessing = 0;
    std::int64_t localsearch = 0;
};

// Counter values copied from Stats at an earlier run, so a later test can tell whether anything
// has moved since; subsuming() compares reduce_conflicts this way.
struct Last {
    std::int64_t transred_propagations = 0;
    std::int64_t vivify_propagations = 0;
    std::int64_t elim_fixed = 0;
    std::int64_t elim_subsume_phases = 0;
    std::int64_t elim_marked = 0;
    std::int64_t probe_propagations = 0;
    std::int64_t probe_reductions = 0;
    std::int64_t reduce_conflicts = 0;
    std::int64_t rephase_conflicts = 0;
    std::int64_t ternary_marked = 0;
    std::int64_t collect_fixed = 0;
};

struct Stats {
    Stats();
    double start_time = 0;
    std::int64_t walk_minimum = std::numeric_limits<std::int64_t>::max();

    std::int64_t vars = 0, conflicts = 0, stable_conflicts = 0, decisions = 0, unused = 0, active = 0, inactive = 0;
    std::int64_t search_propagations = 0, backtracks = 0, searched = 0, bumped = 0, rescored = 0, shuffled = 0;
    std::int64_t stabphases = 0, restarts = 0, restartlevels = 0, restartstable = 0;
    std::int64_t reused = 0, reusedlevels = 0, reusedstable = 0;
    std::int64_t reductions = 0, reduced = 0, flushings = 0;
    std::int64_t learned_literals = 0, learned_clauses = 0, learned_units = 0, learned_binaries = 0;
    std::int64_t minimized = 0, shrunken = 0, minishrunken = 0;
    std::int64_t otfs_strengthened = 0, otfs_subsumed = 0, strengthened = 0;
    std::int64_t subsumed = 0, subsumed_redundant = 0, subsumed_irredundant = 0;
    std::int64_t eager_tried = 0, eager_subsumed = 0, chronological = 0, glue_recomputed = 0;
    std::int64_t improved_glue = 0, promoted1 = 0, promoted2 = 0;
    std::int64_t irredundant_literals = 0, collected = 0, collections = 0;
    std::int64_t mark_subsume = 0, mark_ternary = 0, mark_block = 0, mark_elim = 0;
    std::int64_t preprocessings = 0, progress_conflicts = 0, sections = 0, reactivated = 0;
    std::int64_t compacts = 0, extensions = 0, extended = 0;
    std::int64_t restorations = 0, restored = 0, restored_literals = 0;
    std::int64_t eliminated_clauses = 0, removed_literals = 0;
    std::int64_t external_checks = 0, external_reasons = 0;
    // Inprocessing counters.
    std::int64_t elim_phases = 0, elim_completed = 0, elim_rounds = 0, elim_resolutions = 0, elim_tried_resolutions = 0;
    std::int64_t elim_tried = 0, elim_substitutions = 0, elim_backward_subsumed = 0, elim_backward_strengthened = 0;
    std::int64_t elim_otfs_subsumed = 0, elim_otfs_strengthened = 0, subsume_phases = 0, subsume_rounds = 0;
    std::int64_t subsume_checks = 0, deduplications = 0, deduplicated = 0, failed = 0, hyper_unary = 0;
    std::int64_t decompositions = 0, substituted_literals = 0, probe_phases = 0, probe_propagations = 0;
    std::int64_t vivify_propagations = 0, vivify_subsumed = 0, vivify_strengthened = 0, walk_rounds = 0;
    std::int64_t htrs_binary = 0, htrs_ternary = 0, block_calls = 0, block_tried = 0, blocked = 0;
    std::int64_t pure_literals = 0, pured = 0, block_resolutions = 0;
    std::int64_t cover_calls = 0, cover_propagations = 0, covered = 0, cover_asymmetric = 0, cover_blocked = 0;
    std::int64_t cover_asymmetric_added = 0, cover_covered_added = 0, instantiated = 0;
    std::int64_t condition_calls = 0, condition_propagations = 0, condition_tried = 0, conditioned = 0;
    std::int64_t condition_assigned = 0, condition_conditional = 0, condition_autarky = 0;
    // Making a clause irredundant has to move one count from current.redundant to
    // current.irredundant, as subsume_try_candidate() does; total is unaffected.
    struct {
        std::int64_t total = 0, redundant = 0, irredundant = 0;
    } current, added;
    struct {
        std::int64_t bytes = 0, clauses = 0, literals = 0;
    } garbage;
    struct {
        std::int64_t total = 0, best = 0, flipped = 0, inverted = 0, original = 0, random = 0, walk = 0;
    } rephased;
    struct {
        std::int64_t learned = 0, hyper = 0;
    } flush;
    struct {
        std::int64_t fixed = 0, eliminated = 0, substituted = 0, pure = 0;
    } all, now;
};

constexpr unsigned invalid_heap_position = std::numeric_limits<unsigned>::max();

// A binary max-heap of unsigned elements under `Less`, with a position table.
template <class Less>
class heap {
public:
    explicit heap(const Less& less) : m_less(less) {}

    bool empty() const { return array.empty(); }
    std::size_t size() const { return array.size(); }
    bool contains(unsigned e) const { return e < pos.size() && pos[e] != invalid_heap_position; }
    unsigned front() const { return array[0]; }
    // The element must not be in the heap yet: a second copy would share one pos entry and break
    // the table. New slots in pos are filled with the invalid marker, so gaps below e read as
    // absent.
    void push_back(unsigned e) {
        if (e >= pos.size()) pos.resize(static_cast<std::size_t>(e) + 1, invalid_heap_position);
        pos[e] = static_cast<unsigned>(array.size());
        array.push_back(e);
        up(e);
        down(e);
    }
    unsigned pop_front() {
        const unsigned res = array[0];
        // Needs a non-empty heap. The last element moves to the root and sinks from there. With a
        // single element the move is skipped, as it would be its own replacement.
        if (array.size() > 1) {
            const unsigned last = array.back();
            array[0] = last;
            pos[last] = 0;
        }
        pos[res] = invalid_heap_position;
        array.pop_back();
        if (array.size() > 1) down(array[0]);
        return res;
    }
    // Call this after the order of e under Less has changed in either direction; at most one of
    // the two passes moves it. The element must be contained, because its pos entry is used as an
    // index unchecked.
    void update(unsigned e) {
        up(e);
        down(e);
    }
    void clear() {
        array.clear();
        pos.clear();
    }
    void erase() {
        array.clear();
        array.shrink_to_fit();
        pos.clear();
        pos.shrink_to_fit();
    }
    void shrink() {
        array.shrink_to_fit();
        pos.shrink_to_fit();
    }
    // Shifts smaller parents down into the hole and writes e once at the end. An equal parent
    // stops the climb. From index 5 the parents visited are 2, then 0.
    void up(unsigned e) {
        unsigned i = pos[e];
        while (i > 0) {
            const unsigned p = (i - 1) / 2;
            const unsigned pe = array[p];
            if (!m_less(pe, e)) break;
            array[i] = pe;
            pos[pe] = i;
            i = p;
        }
        array[i] = e;
        pos[e] = i;
    }
    void down(unsigned e) {
        const std::size_t n = array.size();
        unsigned i = pos[e];
        for (;;) {
            std::size_t c = 2u * static_cast<std::size_t>(i) + 1u;
            if (c >= n) break;
            unsigned ce = array[c];
            if (c + 1 < n) {
                const unsigned re = array[c + 1];
                // Picks the larger child, so that moving it up keeps it above its sibling; on a
                // tie the left child is taken.
                if (m_less(ce, re)) {
                    ++c;
                    ce = re;
                }
            }
            if (!m_less(e, ce)) break;
            array[i] = ce;
            pos[ce] = i;
            i = static_cast<unsigned>(c);
        }
        array[i] = e;
        pos[e] = i;
    }

    // For every index i below the size, pos[array[i]] == i; elements outside the heap hold the
    // invalid marker or lie beyond the end of pos.
    zb::zb_vector<unsigned> array;
    zb::zb_vector<unsigned> pos;

private:
    Less m_less;
};

// Radix heap of unsigned values popped in increasing order, provided no
// value below the last popped one is pushed.
class Reap {
public:
    void push(unsigned v);
    unsigned pop();
    void clear();
    bool empty() const { return num_elements == 0; }
    std::size_t size() const { return num_elements; }

private:
    // The bucket is the position, counted from 1, of the highest bit in which v differs from last,
    // or 0 when they are equal. With last 8, the value 11 gives xor 3 and bucket 2, while 12 gives
    // xor 4 and bucket 3. Zero is handled apart because __builtin_clz(0) is undefined; results
    // span 0 to 32, hence 33 buckets.
    static unsigned bucket_of(unsigned v, unsigned last) {
        const unsigned x = v ^ last;
        return x == 0 ? 0u : 32u - static_cast<unsigned>(__builtin_clz(x));
    }
    std::size_t num_elements = 0;
    unsigned last_deleted = 0;
    unsigned min_bucket = 32;
    unsigned max_bucket = 0;
    zb::zb_vector<unsigned> buckets[33];
};

// Stable LSD radix sort of `v` by an unsigned 64-bit rank, one byte per pass;
// passes over a byte that all ranks share are skipped. `tmp` is a reusable
// buffer.
template <class T, class Rank>
void rsort(zb::zb_vector<T>& v, zb::zb_vector<T>& tmp, Rank rank) {
    const std::size_t n = v.size();
    if (n < 2) return;
    // A byte is the same in all ranks exactly when their AND and OR agree there. rank is called
    // again in each pass, so it must return the same value for equal elements throughout.
    std::uint64_t all_and = ~static_cast<std::uint64_t>(0);
    std::uint64_t all_or = 0;
    for (const T& x : v) {
        const std::uint64_t r = rank(x);
        all_and &= r;
        all_or |= r;
    }
    tmp.resize(n);
    T* a = v.data();
    T* b = tmp.data();
    std::size_t count[256];
    for (unsigned shift = 0; shift < 64; shift += 8) {
        const std::uint64_t mask = static_cast<std::uint64_t>(0xff) << shift;
        if ((all_and & mask) == (all_or & mask)) continue;
        for (std::size_t& c : count) c = 0;
        for (std::size_t i = 0; i < n; ++i) ++count[(rank(a[i]) >> shift) & 0xff];
        // Turns counts into start offsets: counts 2, 0, 3 become 0, 2, 2. The forward scatter
        // below then keeps equal bytes in their order, on which the later, more significant passes
        // depend.
        std::size_t sum = 0;
        for (std::size_t& c : count) {
            const std::size_t t = c;
            c = sum;
            sum += t;
        }
        for (std::size_t i = 0; i < n; ++i) b[count[(rank(a[i]) >> shift) & 0xff]++] = a[i];
        T* t = a;
        a = b;
        b = t;
    }
    // After an odd number of executed passes the sorted data lies in tmp and must be copied back.
    // Ranks 0x0102 and 0x0202 differ in one byte only, so they take this path.
    if (a != v.data()) {
        for (std::size_t i = 0; i < n; ++i) v[i] = a[i];
    }
}

}  // namespace cdst
