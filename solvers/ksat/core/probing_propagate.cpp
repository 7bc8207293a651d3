// Propagation outside the CDCL search: the probing kind used by
// vivification, which never visits one given clause and leaves the saved
// phases alone, and the kind of the warm-up, which keeps going after
// conflicts so that every literal of the trail is propagated.

#include "solvers/ksat/core/ksat_solver.h"

namespace kis {

// Puts literals on the trail and follows their consequences through the watch lists.
// ksat_internal_assume opens a decision level and assigns its literal; a propagation loop then
// moves m_propagated along the trail and gives each literal to propagate_literal_full, whose
// implications extend the same trail until the two ends meet. Conflicts are left in m_conflict.
// The probing kind assigns through assign_without_phase, the other through ksat_assign_binary and
// ksat_assign_reference.
void ksat_solver::assign_without_phase(lit_t lit, ref_t reason, bool binary) {
    const std::uint32_t idx = lit_idx(lit);
    assigned_t& a = m_assigned[idx];
    a.level = level();
    a.trail = static_cast<std::uint32_t>(m_trail.size());
    a.reason = reason;
    a.binary = binary;
    if (a.level == 0) {
        // As every root assignment: no reason, and the unit reaches the
        // checker and the proof now, while the clauses implying it exist.
        a.reason = INVALID_REF;
        a.binary = false;
        ksat_mark_fixed_literal(lit);
        ++m_unflushed;
        ksat_check_and_add_unit(lit);
        proof_lits(false, &lit, 1);
    }
    m_values[lit] = 1;
    m_values[lit_not(lit)] = -1;
    m_trail.push_back(lit);
    --m_unassigned;
}

void ksat_solver::ksat_internal_assume(lit_t lit) {
    // The frame comes first because the assignment records the current level; otherwise the
    // decision would be stored one level too low.
    ksat_push_frame(lit);
    assign_without_phase(lit, INVALID_REF, false);
}

// One true literal: visits the watches of its negation. The probing kind
// stops at the first conflict and skips `ignore`; the warm-up kind records
// the conflict and goes on. New watches wait in m_delayed so that the watch
// stack does not move during the scan.
template <bool beyond>
bool ksat_solver::propagate_literal_full(lit_t lit, ref_t ignore, std::uint64_t& ticks) {
    const lit_t not_lit = lit_not(lit);
    watch_block& block = m_watches[not_lit];
    if (block.size > block.capacity) {
        ZB_LOG_AS(ksat, warning, "propagate_literal_full", "Invalid size [%zd] in watch_block <%d>. (capacity = %zd)",
                  static_cast<std::size_t>(block.size), static_cast<int>(lit),
                  static_cast<std::size_t>(block.capacity));
        block.size = block.capacity;
    }
    watch_unit* const units = m_watch_store.stack_data.data() + block.begin;
    const std::uint64_t size = block.size;
    // The base cost is the block size divided by 32, rounded up, plus one: 40 units cost 3 ticks.
    std::uint64_t t = ((size + 31) >> 5) + 1;
    // p reads and q writes, so kept units slide down over dropped ones. Each unit is copied before
    // it is judged, and dropping a large watch means taking q back by 2.
    std::uint64_t p = 0, q = 0;
    bool conflict = false;
    // For a binary clause, reason carries the other literal instead of an arena reference. There
    // is no header to consult later, so the probing kind notes the redundancy per variable.
    auto imply = [&](lit_t implied, ref_t reason, bool binary, bool redundant) {
        if constexpr (beyond) {
            if (binary) {
                ksat_assign_binary(implied, static_cast<lit_t>(reason));
            } else {
                ksat_assign_reference(implied, reason);
            }
        } else {
            assign_without_phase(implied, reason, binary);
            if (binary) m_vivify_redundant_reason[lit_idx(implied)] = redundant ? 1 : 0;
        }
    };
    while (p < size) {
        const watch_unit u = units[p];
        if (p != q) units[q] = u;
        ++p;
        ++q;
        if (u.is_free()) continue;
        const lit_t first = u.value();
        const std::int8_t fv = val(first);
        if (u.binary()) {
            if (fv > 0) continue;
            if (fv < 0) {
                m_conflict = {INVALID_REF, not_lit, first};
                m_conflict_redundant = u.redundant();
                conflict = true;
                // In the warm-up kind the scan goes on, and a later conflict overwrites
                // m_conflict.
                if constexpr (!beyond) break;
                continue;
            }
            imply(first, not_lit, true, u.redundant());
            ++t;
            continue;
        }
        // A large watch needs a second unit; this keeps the read inside the block.
        if (p == size) break;
        const watch_unit r = units[p];
        if (p != q) units[q] = r;
        ++p;
        ++q;
        if (r.is_free()) {
            ZB_LOG_AS(ksat, warning, "propagate_literal_full", "<tail> has invalid value: p = %zd, q = %zd",
                      static_cast<std::size_t>(p), static_cast<std::size_t>(q));
            continue;
        }
        // The tests start after both units are copied, so skipping keeps the pair whole. A true
        // blocking literal settles the clause without touching the arena.
        if (fv > 0) continue;
        const ref_t ref = r.value();
        // The ignored clause is passed over but stays watched, as q is not taken back.
        if (!beyond && ref == ignore) continue;
        if (hdr(ref) & clause_header::garbage) {
            q -= 2;
            ++t;
            continue;
        }
        // The two watched literals sit at positions 0 and 1, so XOR with not_lit cancels it and
        // leaves the other: 6 ^ 9 ^ 9 = 6.
        const lit_t other = clit(ref, 0) ^ clit(ref, 1) ^ not_lit;
        const std::int8_t ov = other == first ? fv : val(other);
        if (ov > 0) {
            // The true literal becomes the blocking literal, so the next visit can stop before
            // reading the clause.
            units[q - 2] = watch_unit::make(other, watch_unit::valid_flag);
            ++t;
            continue;
        }
        const std::uint32_t csz = csize(ref);
        const std::uint32_t pos = searched_of(ref);
        lit_t replacement = INVALID_LIT;
        const std::uint32_t k = find_replacement(
            m_values.data(), [&](std::uint32_t i) { return clit(ref, i); }, csz, pos, replacement);
        if (k < csz) {
            set_searched(ref, k);
            // Restores the rule that positions 0 and 1 are the watched ones. With not_lit 9, other
            // 6 and replacement 14 at k = 3, clause 9 6 12 14 becomes 6 14 12 9.
            set_clit(ref, 0, other);
            set_clit(ref, 1, replacement);
            set_clit(ref, k, not_lit);
            m_delayed.push_back({replacement, other, ref});
            q -= 2;
            t += 2;
            continue;
        }
        // No replacement exists, so the clause hangs on other: false is a conflict, unassigned
        // makes it implied.
        if (ov < 0) {
            m_conflict = {ref, INVALID_LIT, INVALID_LIT};
            conflict = true;
            ++t;
            if constexpr (!beyond) break;
            continue;
        }
        imply(other, ref, false, false);
        t += 2;
    }
    ticks += t;
    // After an early stop the unread units must still move down, or their watches would be lost.
    // With size 10, p = 6 and q = 4, units 6 to 9 go to 4 to 7 and the new size is 8.
    if (p != q) {
        while (p < size) units[q++] = units[p++];
        ksat_resize_vector(block, q);
    }
    // Has to follow the compaction, since adding watches may move the stack that units points
    // into. It also runs after a conflict, because the moved clauses still lack their new watch.
    ksat_watch_large_delayed();
    return conflict;
}

bool ksat_solver::ksat_probing_propagate(ref_t ignore) {
    profile_wrapper timer(kis_profile_module::propagate, &m_profile);
    // Sized up front because implications write to it by variable index.
    if (m_vivify_redundant_reason.size() < m_vars) m_vivify_redundant_reason.resize(m_vars, 0);
    std::uint64_t ticks = 0;
    const std::size_t start = m_propagated;
    bool conflict = false;
    while (m_propagated < m_trail.size() && !conflict) {
        conflict = propagate_literal_full<false>(m_trail[m_propagated++], ignore, ticks);
    }
    const std::uint64_t n = m_propagated - start;
    m_stats.add(stat_id::propagations, n);
    m_stats.add(stat_id::probing_propagations, n);
    if (m_metrics && m_vivifying) {
        m_stats.add(stat_id::vivify_propagations, n);
        m_stats.add(stat_id::vivify_ticks, ticks);
    }
    m_stats.add(stat_id::probing_ticks, ticks);
    m_stats.add(stat_id::ticks, ticks);
    // At level 0 there is no decision to take back, so the conflict refutes the whole formula.
    if (conflict && level() == 0) record_root_conflict();
    return conflict;
}

// The result of each step is ignored, so the trail is always worked off completely. The effort is
// booked as search work, not as probing.
void ksat_solver::ksat_propagate_beyond_conflicts() {
    profile_wrapper timer(kis_profile_module::propagate, &m_profile);
    std::uint64_t ticks = 0;
    const std::size_t start = m_propagated;
    while (m_propagated < m_trail.size()) propagate_literal_full<true>(m_trail[m_propagated++], INVALID_REF, ticks);
    const std::uint64_t n = m_propagated - start;
    m_stats.add(stat_id::propagations, n);
    m_stats.add(stat_id::search_propagations, n);
    m_stats.add(m_stable ? stat_id::stable_propagations : stat_id::focused_propagations, n);
    m_stats.add(stat_id::ticks, ticks);
    m_stats.add(stat_id::search_ticks, ticks);
    m_stats.add(m_stable ? stat_id::stable_ticks : stat_id::focused_ticks, ticks);
}

}  // namespace kis
