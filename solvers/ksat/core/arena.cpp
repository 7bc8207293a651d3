// The clause arena of 16-byte words: allocation with doubling capacity,
// shrinking after collections, clause creation and deletion accounting,
// checked dereferencing and the literal order used before watching.

#include <algorithm>
#include <bit>

#include "solvers/ksat/core/ksat_solver.h"

namespace kis {

// Stores clauses of three or more literals in one growing array and names each by the word index
// where it starts, so references survive a move of the storage while raw pointers do not. The
// creation entry points send pairs to the watch lists alone and longer clauses through allocation,
// header setup, watching, statistics and, for derived clauses, checker and proof. Removal of a
// long clause takes two steps: marking it as garbage updates counters and proof, and deletion
// later settles the byte account. Original clauses first have their two best literals moved to the
// front, because those positions get watched.
std::string ksat_bytes_text(std::uint64_t bytes) {
    static constexpr const char* units[] = {"KB", "MB", "GB", "TB"};
    if (bytes < 1024) return zb::ssb("%zu bytes", static_cast<std::size_t>(bytes)).c_str();
    int k = 0;
    while (k < 3 && bytes >= (std::uint64_t{1} << (10 * (k + 2)))) ++k;
    // The unit is the largest one not exceeding the value, and adding half a unit before the shift
    // rounds to nearest: 1536 bytes gives (1536 + 512) >> 10 = 2, printed as "1536 bytes (2 KB)".
    const unsigned shift = 10u * static_cast<unsigned>(k + 1);
    const std::uint64_t rounded = (bytes + (std::uint64_t{1} << (shift - 1))) >> shift;
    return zb::ssb("%zu bytes (%zu %s)", static_cast<std::size_t>(bytes), static_cast<std::size_t>(rounded), units[k]).c_str();
}

// Only a hint: a request above the arena limit or within the current capacity is ignored, and
// allocation grows the arena later. For example, 1000 cells want 250 words and reserve 256.
void ksat_solver::reserve_arena(std::size_t cells) {
    // About a quarter word per input cell, as a power of two.
    const std::size_t want = std::max<std::size_t>(cells / 4, 1);
    if (want > (std::size_t{1} << LD_MAX_ARENA) || want <= m_arena.capacity()) return;
    m_arena.reserve(std::bit_ceil(want));
}

// Replaces the contents of out with the current literals only, so the stale tail of a shrunken
// clause is not copied. An empty clause skips the memcpy, since data() of an empty vector may be
// null.
void ksat_solver::clause_lits(ref_t ref, std::vector<lit_t>& out) const {
    const std::uint32_t size = csize(ref);
    out.resize(size);
    if (size != 0) std::memcpy(out.data(), cbytes(ref) + clause_header::c_bytes, 4 * static_cast<std::size_t>(size));
}

// Counts the words the clause occupies, which for a shrunken clause is more than its size
// suggests. The scan starts behind the current literals and runs to the INVALID_LIT marker: with
// size 3 and the marker at index 5, n ends as 6. Walking the arena depends on this count to find
// the next clause.
std::uint64_t ksat_solver::clause_storage_words(ref_t ref) const {
    std::uint64_t n = csize(ref);
    if (hdr(ref) & clause_header::shrunken) {
        // Bytes from the clause start to the arena end; the loop tests this before each read so
        // that it cannot look beyond the used words.
        const std::uint64_t limit = (m_arena.size() - ref) * c_word_bytes;
        while (clause_header::c_bytes + 4 * (n + 1) <= limit && clit(ref, static_cast<std::uint32_t>(n)) != INVALID_LIT) {
            ++n;
        }
        ++n;  // the invalid-literal slot itself
    }
    return clause_words(n);
}

// Returns the old end of the arena as the new reference. Capacity doubles until the free part
// suffices, so an empty arena needing 3 words goes from 0 to 2 to 4. Once capacity has reached the
// limit and is still too small, abort_flag is set and INVALID_REF returned with the arena
// unchanged. Growth may move the storage, so pointers or header references taken before the call
// must not be used after it.
ref_t ksat_solver::ksat_allocate_clause(std::size_t size) {
    const std::uint64_t words = clause_words(size);
    const std::size_t used = m_arena.size();
    std::size_t capacity = m_arena.capacity();
    const dsize_t* old_start = m_arena.data();
    const std::size_t old_capacity = capacity;
    while (capacity - used < words) {
        if (capacity > (std::size_t{1} << LD_MAX_ARENA) - 1) {
            ZB_LOG_AS(ksat, critical, "ksat_allocate_clause",
                      "maximum arena capacity sof 2^%u %zu-byte-words %s exhausted  (consider a configuration "
                      "without '--compact')",
                      LD_MAX_ARENA, static_cast<std::size_t>(c_word_bytes),
                      ksat_bytes_text(std::uint64_t{c_word_bytes} << LD_MAX_ARENA).c_str());
            abort_flag.exchange(true);
            return INVALID_REF;
        }
        capacity = capacity == 0 ? 2 : 2 * capacity;
    }
    if (capacity != old_capacity) {
        m_arena.reserve(capacity);
        m_stats.inc(stat_id::arena_resized);
        m_stats.inc(stat_id::arena_enlarged);
        report_resized("enlarged arena", old_start, old_capacity);
    }
    m_arena.resize(used + words, dsize_t{});
    return static_cast<ref_t>(used);
}

// Reads the new capacity from the arena itself, so it has to run after the resize; the old start
// serves only for comparing addresses.
void ksat_solver::report_resized(const char* what, const dsize_t* old_start, std::size_t old_capacity) {
    if (m_quiet) return;
    const std::size_t capacity = m_arena.capacity();
    ksat_phase("arena", stat_id::arena_resized, "%s from <%zu> to <%zu> %d-byte-words = %s {%s}", what, old_capacity,
               capacity, static_cast<int>(c_word_bytes), ksat_bytes_text(capacity * c_word_bytes).c_str(),
               old_start == m_arena.data() ? "in place" : "moved");
}

void ksat_solver::ksat_shrink_arena() {
    const std::size_t capacity = m_arena.capacity();
    const std::size_t used = m_arena.size();
    if (!m_quiet) {
        ksat_phase("arena", stat_id::arena_resized, "capacity of <%zu> %d-byte-words = %s", capacity,
                   static_cast<int>(c_word_bytes), ksat_bytes_text(capacity * c_word_bytes).c_str());
        ksat_phase("arena", stat_id::arena_resized, "filled %.0f%% with <%zu> %d-byte-words = %zu (bytes)",
                   capacity == 0 ? 0.0 : 100.0 * static_cast<double>(used) / static_cast<double>(capacity), used,
                   static_cast<int>(c_word_bytes), used * c_word_bytes);
    }
    // Exactly a quarter full still shrinks: with capacity 1024, 256 used words are copied to a
    // smaller block, while 257 are left alone.
    if (used > capacity / 4) {
        ksat_phase("arena", stat_id::arena_resized, "not shrinking since more than 25%% filled");
        return;
    }
    m_stats.inc(stat_id::arena_resized);
    m_stats.inc(stat_id::arena_shrunken);
    const dsize_t* old_start = m_arena.data();
    std::vector<dsize_t> fresh;
    // Reserving a power of two before the copy fixes the new capacity, for example 256 for 200
    // used words. A new vector is needed because resizing one downwards does not release its
    // capacity. The old block lives on in fresh until the function returns.
    fresh.reserve(std::bit_ceil(std::max<std::size_t>(used, 1)));
    fresh.assign(m_arena.begin(), m_arena.end());
    m_arena.swap(fresh);
    report_resized("shrunken arena", old_start, capacity);
}

// Outside debug mode this accepts any reference without looking. In debug mode the start is tested
// first, because csize reads the clause header, and then the end, rounded up to whole words.
bool ksat_solver::ksat_clause_in_arena(ref_t ref) const {
    if (!m_debug_mode) return true;
    if (ref >= m_arena.size()) return false;
    const std::uint64_t end = clause_header::c_bytes + 4 * static_cast<std::uint64_t>(csize(ref));
    return ref + (end + c_word_bytes - 1) / c_word_bytes <= m_arena.size();
}

// The invalid reference and the start index are tested in every mode; only the test that the whole
// clause fits depends on debug mode.
bool ksat_solver::ksat_dereference_clause(ref_t ref) const {
    if (ref == INVALID_REF) {
        ZB_LOG_AS(ksat, error, "ksat_dereference_clause", "Invalid reference in dereference clause: ref = <%d>",
                  static_cast<int>(ref));
        return false;
    }
    if (ref >= m_arena.size()) {
        ZB_LOG_AS(ksat, error, "ksat_unchecked_dereference_clause",
                  "Clause reference (%d) >= arena size [%zu]. (returned null)", static_cast<int>(ref),
                  m_arena.size());
        return false;
    }
    if (!ksat_clause_in_arena(ref)) {
        ZB_LOG_AS(ksat, error, "ksat_dereference_clause", "Error: clause is not in arena: ref = <%d> (returned null)",
                  static_cast<int>(ref));
        return false;
    }
    return true;
}

void ksat_solver::inc_clause(bool original, bool redundant) {
    m_stats.inc(redundant ? stat_id::clauses_redundant : stat_id::clauses_irredundant);
    m_stats.inc(stat_id::clauses_added);
    if (original) m_stats.inc(stat_id::clauses_original);
}

// Lowers only the count of live clauses of that kind; clauses_added and clauses_original stay as
// running totals.
void ksat_solver::dec_clause(bool redundant) {
    m_stats.dec(redundant ? stat_id::clauses_redundant : stat_id::clauses_irredundant);
}

// Needs at least two literals, as the first two are watched in the order given. The lits pointer
// must not point into the arena, which allocation may move, nor into m_added_literals, which is
// overwritten below. If allocation fails, nothing has been watched or counted yet.
ref_t ksat_solver::new_large_clause(bool original, bool redundant, std::uint32_t glue, std::uint32_t size,
                                    const lit_t* lits) {
    const ref_t ref = ksat_allocate_clause(size);
    if (ref == INVALID_REF) return INVALID_REF;
    const auto tier1 = m_params ? static_cast<std::uint32_t>(std::max(0, m_set.tier1)) : 0u;
    set_glue(ref, glue);
    std::uint8_t flags = redundant ? clause_header::redundant : 0;
    // A glue up to tier1 protects the clause: with tier1 at 2, glue 2 is kept and glue 3 is not.
    // Without parameters the bound is 0. Irredundant clauses created here pass glue 0 and so
    // always get the flag.
    if (tier1 >= glue) flags |= clause_header::keep;
    hdr(ref) = flags;
    set_used(ref, 0);
    set_searched(ref, 2);
    set_csize(ref, size);
    std::memcpy(cbytes(ref) + clause_header::c_bytes, lits, 4 * static_cast<std::size_t>(size));
    watch_large(lits[0], lits[1], ref);
    if (redundant) {
        // New clauses are appended, so the first unprotected redundant one recorded has the lowest
        // reference and later ones must not replace it.
        if (!(flags & clause_header::keep) && m_first_reducible == INVALID_REF) m_first_reducible = ref;
    } else {
        ksat_mark_added_literals(size, lits);
        m_last_irredundant = ref;
    }
    inc_clause(original, redundant);
    if (!original) {
        std::vector<lit_t>& buffer = m_added_literals;
        buffer.assign(lits, lits + size);
        ksat_check_and_add_internal(size, buffer.data());
        proof_lits(false, buffer.data(), size);
    }
    return ref;
}

// Takes no arena space, so the result is INVALID_REF even on success. Callers that need to tell
// this from an exhausted arena must look at the clause size or abort_flag.
ref_t ksat_solver::new_binary_clause(bool original, bool redundant, lit_t a, lit_t b) {
    watch_binary(a, b, redundant);
    if (!redundant) {
        const lit_t pair[2] = {a, b};
        ksat_mark_added_literals(2, pair);
    }
    inc_clause(original, redundant);
    if (!original) {
        ksat_check_and_add_binary(a, b);
        const lit_t pair[2] = {a, b};
        proof_lits(false, pair, 2);
    }
    return INVALID_REF;
}

ref_t ksat_solver::ksat_new_original_clause() {
    const auto n = static_cast<std::uint32_t>(m_clause.size());
    ksat_sort_literals(n, m_clause.data());
    const ref_t ref = n == 2 ? new_binary_clause(true, false, m_clause[0], m_clause[1])
                             : new_large_clause(true, false, 0, n, m_clause.data());
    ksat_defrag_watches_if_needed();
    return ref;
}

// Unlike the original clause path, this keeps the order of m_clause, so the caller must already
// have put the two literals to watch in front.
ref_t ksat_solver::ksat_new_irredundant_clause() {
    const auto n = static_cast<std::uint32_t>(m_clause.size());
    const ref_t ref = n == 2 ? new_binary_clause(false, false, m_clause[0], m_clause[1])
                             : new_large_clause(false, false, 0, n, m_clause.data());
    ksat_defrag_watches_if_needed();
    return ref;
}

ref_t ksat_solver::ksat_new_redundant_clause(std::uint32_t glue) {
    const auto n = static_cast<std::uint32_t>(m_clause.size());
    const ref_t ref = n == 2 ? new_binary_clause(false, true, m_clause[0], m_clause[1])
                             : new_large_clause(false, true, glue, n, m_clause.data());
    ksat_defrag_watches_if_needed();
    return ref;
}

ref_t ksat_solver::ksat_new_binary_clause(bool redundant, lit_t a, lit_t b) {
    return new_binary_clause(false, redundant, a, b);
}

// Calling it again has no effect, which keeps the counters and the proof from recording one
// removal twice. The words stay in place and are only booked as garbage, including the stale tail
// of a shrunken clause.
void ksat_solver::ksat_mark_clause_as_garbage(ref_t ref) {
    std::uint8_t& flags = hdr(ref);
    if (flags & clause_header::garbage) return;
    const bool redundant = (flags & clause_header::redundant) != 0;
    if (!redundant) ksat_mark_removed_literals(ref);
    if (proving() || checker_enabled()) {
        clause_lits(ref, m_removed_literals);
        ksat_remove_checker_internal(m_removed_literals.size(), m_removed_literals.data());
        proof_lits(true, m_removed_literals.data(), m_removed_literals.size());
    }
    dec_clause(redundant);
    hdr(ref) |= clause_header::garbage;
    m_stats.add(stat_id::arena_garbage, clause_storage_words(ref) * c_word_bytes);
}

// Takes back the bytes booked when the clause was marked, so its size and end marker must not
// change in between. The result is the reference just behind it: a clause at 40 using 3 words
// returns 43, which lets a sweep continue.
std::uint64_t ksat_solver::ksat_delete_clause(ref_t ref) {
    const std::uint64_t words = clause_storage_words(ref);
    m_stats.sub(stat_id::arena_garbage, words * c_word_bytes);
    m_stats.inc(stat_id::clauses_deleted);
    return ref + words;
}

// There is no garbage stage for pairs, so literal marks, checker, proof and both counters are
// updated at once.
void ksat_solver::ksat_delete_binary(bool redundant, lit_t a, lit_t b) {
    if (!redundant) {
        ksat_mark_removed_literal(a);
        ksat_mark_removed_literal(b);
    }
    ksat_remove_checker_binary(a, b);
    const lit_t pair[2] = {a, b};
    proof_lits(true, pair, 2);
    dec_clause(redundant);
    m_stats.inc(stat_id::clauses_deleted);
}

// Moves the best watch candidate from start onwards into position start and returns its value, or
// 101 on bad arguments. An unassigned literal wins at once, as does a true one if
// satisfied_is_enough. Otherwise true beats false, a lower level is better among true literals and
// a higher one among false. False at level 3, false at 7, true at 5 and true at 2 ends with the
// last in front.
std::int8_t ksat_solver::move_smallest_literal_to_front(bool satisfied_is_enough, std::uint32_t start,
                                                        std::uint32_t size, lit_t* lits) {
    constexpr std::int8_t failed = 101;
    if (size <= 1) {
        ZB_LOG_AS(ksat, error, "move_smallest_literal_to_front", "Sort: size (%d) < 2", static_cast<int>(size));
        return failed;
    }
    if (start >= size) {
        ZB_LOG_AS(ksat, error, "move_smallest_literal_to_front", "Sort: start pos (%d) >= size (%d)",
                  static_cast<int>(start), static_cast<int>(size));
        return failed;
    }
    if (m_values.size() < 2 * static_cast<std::size_t>(m_vars)) {
        ZB_LOG_AS(ksat, error, "move_smallest_literal_to_front", "Sort: value size (%zd) < lits (%d)",
                  m_values.size(), static_cast<int>(2 * m_vars));
        return failed;
    }
    std::int8_t u = val(lits[start]);
    if (u == 0 || (u > 0 && satisfied_is_enough) || start + 1 == size) return u;
    std::uint32_t k = m_assigned[lit_idx(lits[start])].level;
    std::uint32_t best = start;
    for (std::uint32_t i = start + 1; i < size; ++i) {
        const std::int8_t v = val(lits[i]);
        const std::uint32_t l = m_assigned[lit_idx(lits[i])].level;
        if (v == 0 || (satisfied_is_enough && v > 0)) {
            std::swap(lits[start], lits[i]);
            return v;
        }
        const bool better = (u < 0 && v > 0) || (u < 0 && v < 0 && k < l) || (u > 0 && v > 0 && k > l);
        if (better) {
            u = v;
            k = l;
            best = i;
        }
    }
    if (best != start) std::swap(lits[start], lits[best]);
    return u;
}

// Orders only the first two positions. The second pass leaves position 0 alone and may stop at any
// true literal once the first is not false. With two literals the first swap already settles both
// places.
bool ksat_solver::ksat_sort_literals(std::uint32_t size, lit_t* lits) {
    const std::int8_t u = move_smallest_literal_to_front(false, 0, size, lits);
    if (u == 101) return false;
    if (size > 2 && move_smallest_literal_to_front(u >= 0, 1, size, lits) == 101) return false;
    return true;
}

}  // namespace kis
