// The kit sub-solver after a run: values and flips, failed assumptions, the
// clausal core with its traversals and shrinking; phases, shuffling and
// clearing.

#include <algorithm>

#include "core/base/random.h"
#include "core/services/algorithm_types.h"
#include "core/services/log.h"
#include "solvers/ksat/core/kit.h"
#include "solvers/ksat/core/ksat_solver.h"

namespace kis {

namespace {
constexpr std::uint8_t c_unknown = static_cast<std::uint8_t>(zb::result_status::unknown);
constexpr std::uint8_t c_sat = static_cast<std::uint8_t>(zb::result_status::sat);
constexpr std::uint8_t c_unsat = static_cast<std::uint8_t>(zb::result_status::unsat);
constexpr std::uint8_t c_unsat_core = static_cast<std::uint8_t>(zb::result_status::unsat_core);
}  // namespace

// Gives 1 for true, -1 for false and 0 for no value. A 0 also comes back when the status is not
// satisfiable or the literal was never imported, so a caller must not read it as false.
int kit::kit_value(std::uint32_t lit) {
    if (!require_status(c_sat)) return 0;
    const std::uint32_t ilit = find_literal(lit);
    return ilit == c_invalid ? 0 : m_value[ilit];
}

// m_failed is indexed by the internal literal, sign included, so the two literals of a variable
// are answered separately. A literal that was never imported counts as not failed.
bool kit::kit_failed(std::uint32_t lit) {
    if (!require_status(c_unsat)) return false;
    const std::uint32_t ilit = find_literal(lit);
    return ilit != c_invalid && m_failed[ilit] != 0;
}

// Turns a variable over inside the current model without a new search; either of its literals may
// be passed. The code works on the literal that is true now: every kclause watching it must hold
// another true literal, otherwise the flip is refused and the values stay as they were.
bool kit::kit_flip_literal(std::uint32_t lit) {
    if (!require_status(c_sat)) return false;
    std::uint32_t ilit = find_literal(lit);
    if (ilit == c_invalid) return false;
    inc(stat_id::kit_flip);
    if (m_value[ilit] < 0) ilit ^= 1u;
    // A root-level value is implied by the kclauses (possibly by a unit,
    // which no watch guards), so it is never flipped.
    if (m_value[ilit] == 0 || m_vars[ilit >> 1].level == 0) return false;
    std::vector<std::uint32_t>& watches = m_katches[ilit];
    std::uint64_t ticks = 1 + (watches.size() * sizeof(std::uint32_t)) / 128;
    bool refused = false;
    std::size_t i = 0, j = 0;
    const std::size_t end = watches.size();
    for (; i < end; ++i) {
        const std::uint32_t ref = watches[i];
        ++ticks;
        std::uint32_t* lits = klits(ref);
        // XOR with both watches cancels ilit and leaves the other watch, whichever slot it is in:
        // watches 4 and 7 with ilit 7 give 4.
        const std::uint32_t other = lits[0] ^ lits[1] ^ ilit;
        if (m_value[other] > 0) {
            watches[j++] = ref;
            continue;
        }
        const std::uint32_t size = ksize(ref);
        std::uint32_t k = 2;
        while (k < size && m_value[lits[k]] <= 0) ++k;
        if (k < size) {
            // A true literal behind the watches takes over, so the kclause leaves this list for
            // that literal's list. `watches` is compacted in place through j while i reads ahead.
            const std::uint32_t replacement = lits[k];
            lits[0] = other;
            lits[1] = replacement;
            lits[k] = ilit;
            m_katches[replacement].push_back(ref);
            continue;
        }
        // ilit is the only true literal of this kclause, so flipping it would falsify the kclause.
        // The watch stays and the loop below keeps the unvisited ones; watches moved earlier
        // remain moved, since they now sit on true literals.
        watches[j++] = ref;
        refused = true;
        ++i;
        break;
    }
    while (i < end) watches[j++] = watches[i++];
    watches.resize(j);
    add_ticks(ticks);
    if (refused) return false;
    m_value[ilit] = -1;
    m_value[ilit ^ 1u] = 1;
    inc(stat_id::kit_flipped);
    return true;
}

// Walks the antecedents depth first without recursion. Each kclause is pushed back under a
// c_invalid marker before its antecedents, so it enters m_core only when the marker surfaces,
// after all of them. A learned L with antecedents A and B gives the stack L, marker, A, B and the
// core order B, A, L. Needs antecedent tracking; returns the number of original kclauses and
// stores the learned count if `learned` is not null.
std::uint32_t kit::kit_compute_clausal_core(std::uint64_t* learned) {
    const bool status_ok = require_status(c_unsat);
    if (!status_ok || !m_track) {
        invalid_api_usage("antecedents not tracked");
        return 0;
    }
    std::uint32_t originals = 0;
    std::uint64_t learned_count = 0;
    // With neither reference set nothing is walked: the core stays empty and the result is 0.
    const std::uint32_t start = m_inconsistent_ref != c_invalid ? m_inconsistent_ref : m_failing_ref;
    if (start != c_invalid) {
        m_resolved.push_back(start);
        while (!m_resolved.empty()) {
            std::uint32_t ref = m_resolved.back();
            m_resolved.pop_back();
            if (ref == c_invalid) {
                ref = m_resolved.back();
                m_resolved.pop_back();
                if ((kflags(ref) & c_core_bit) != 0) continue;  // reached twice below one parent
                kflags(ref) |= c_core_bit;
                m_core.push_back(ref);
                if ((kflags(ref) & c_learned_bit) != 0) {
                    ++learned_count;
                } else {
                    ++originals;
                }
                continue;
            }
            if ((kflags(ref) & c_core_bit) != 0) continue;
            m_resolved.push_back(ref);
            m_resolved.push_back(c_invalid);
            if ((kflags(ref) & c_learned_bit) == 0) continue;
            // The first word of a learned kclause is its antecedent count; in an original one the
            // same word is the id that kit_traverse_core_ids hands out.
            const std::uint32_t aux = m_arena[ref];
            for (std::uint32_t i = 0; i < aux; ++i) {
                const std::uint32_t antecedent = antecedents(ref)[i];
                if ((kflags(antecedent) & c_core_bit) == 0) m_resolved.push_back(antecedent);
            }
        }
    }
    if (learned != nullptr) *learned = learned_count;
    m_status = c_unsat_core;
    return originals;
}

// Scans the original part of the arena instead of m_core, so ids arrive in storage order, not in
// derivation order.
void kit::kit_traverse_core_ids(definition_extractor& extractor) {
    if (!require_status(c_unsat_core)) return;
    for (std::uint32_t ref = 0; ref < m_end_original_ref; ref = next_kclause(ref)) {
        if ((kflags(ref) & (c_core_bit | c_learned_bit)) == c_core_bit) extractor.traverse_definition_core(m_arena[ref]);
    }
}

// Follows m_core, where antecedents precede what was learned from them, so a receiver can check
// each learned kclause against those already delivered.
void kit::kit_traverse_core_clauses(i_lemma_extractor& extractor) {
    if (!require_status(c_unsat_core)) return;
    for (std::uint32_t ref : m_core) {
        const std::uint32_t size = ksize(ref);
        for (std::uint32_t i = 0; i < size; ++i) m_external.push_back(export_literal(klits(ref)[i]));
        extractor.traverse((kflags(ref) & c_learned_bit) != 0, m_external.size(), m_external.data());
        m_external.clear();
    }
}

// Cuts the kit down to the original kclauses of its core and returns it to the unsolved status.
// Learned kclauses go; variables, saved phases and the queue order stay.
void kit::kit_shrink_to_clausal_core() {
    if (!require_status(c_unsat_core)) return;
    m_trail.clear();
    m_unassigned = m_lit_count / 2;
    m_level = m_propagated = 0;
    m_search = m_last;
    std::fill(m_value.begin(), m_value.end(), std::int8_t{0});
    // Kclauses are about to change their word index, so old watches would point at wrong words;
    // connect_new_kclause is called for each survivor at its new place.
    for (auto& watches : m_katches) watches.clear();
    if (m_inconsistent_ref != c_invalid &&
        ((kflags(m_inconsistent_ref) & c_learned_bit) != 0 || ksize(m_inconsistent_ref) != 0)) {
        m_inconsistent_ref = c_invalid;
    }
    m_units.clear();
    std::uint32_t to = 0;
    for (std::uint32_t ref = 0; ref < m_end_original_ref;) {
        // Read before the copy, which may overwrite the size word of this kclause. `to` never
        // passes `ref`, so kclauses still to be visited are untouched.
        const std::uint32_t next = next_kclause(ref);
        if ((kflags(ref) & (c_core_bit | c_learned_bit)) == c_core_bit) {
            std::copy(m_arena.begin() + ref, m_arena.begin() + next, m_arena.begin() + to);
            kflags(to) = 0;
            if (ksize(to) == 0) m_inconsistent_ref = c_invalid;  // the kept empty kclause moves down
            connect_new_kclause(to);
            to += next - ref;
        }
        ref = next;
    }
    m_arena.resize(to);
    m_end_original_ref = to;
    m_learned = false;
    m_core.clear();
    m_status = c_unknown;
}

void kit::kit_randomize_phases() {
    const std::size_t slots = m_capacity / 2;
    const zb::random_generator& random = m_owner->random();
    auto draw = [&random]() { return static_cast<std::uint64_t>(random.generate_s64()); };
    std::uint64_t bits = draw();
    std::size_t base = 0;
    for (; base + 64 <= slots; base += 64) {
        for (std::uint32_t j = 0; j < 8; ++j) {
            for (std::uint32_t b = 0; b < 8; ++b) {
                // Each of the 64 bits is used once, in transposed order: slot base + 10 (j = 1, b
                // = 2) takes bit 17.
                m_phase[base + 8 * j + b] = static_cast<std::uint8_t>((bits >> (j + 8 * b)) & 1u);
            }
        }
        bits = draw();
    }
    // Fewer than 64 slots remain here, so the shift stays below the width of `bits`.
    for (std::uint32_t b = 0; base < slots; ++base, ++b) m_phase[base] = static_cast<std::uint8_t>((bits >> b) & 1u);
}

void kit::kit_flip_phases() {
    for (std::uint8_t& phase : m_phase) phase ^= 1u;
}

// Changes only orders: some variables move to the end of the queue, and watches are permuted
// within their own lists. Variables are drawn with repetition, so some may move twice and others
// not at all.
void kit::kit_shuffle_clauses() {
    if (!require_status(c_unknown)) return;
    const zb::random_generator& random = m_owner->random();
    const auto vars = static_cast<int>(m_lit_count / 2);
    for (int n = 0; n < vars; ++n) {
        const auto var = static_cast<std::uint32_t>(random.pick_int(0, vars - 1));
        dequeue(var);
        enqueue(var);
    }
    m_search = m_last;
    auto shuffle = [&random](std::vector<std::uint32_t>& v) {
        for (std::size_t j = 0; j < v.size(); ++j) {
            const auto k = static_cast<std::size_t>(random.pick_int(0, static_cast<int>(j)));
            std::swap(v[j], v[k]);
        }
    };
    for (std::uint32_t lit = 0; lit < m_lit_count; ++lit) shuffle(m_katches[lit]);
    shuffle(m_units);
}

void kit::kit_clear() {
    m_assumptions.clear();
    m_core.clear();
    m_clause.clear();
    m_arena.clear();
    m_trail.clear();
    m_units.clear();
    for (auto& watches : m_katches) watches.clear();
    // Resets only the entries in use, so the cost follows the variables imported and not the size
    // of the table. It must precede clearing m_export, which names those entries.
    for (std::uint32_t v : m_export) m_import[v] = 0;
    m_export.clear();
    std::fill(m_phase.begin(), m_phase.end(), std::uint8_t{0});
    std::fill(m_failed.begin(), m_failed.end(), std::uint8_t{0});
    std::fill(m_vars.begin(), m_vars.end(), kar{});
    std::fill(m_value.begin(), m_value.end(), std::int8_t{0});
    m_end_original_ref = 0;
    m_status = c_unknown;
    // Tracking and the ticks limit fall back to their defaults here, so a caller that wants either
    // must set it again after every clear.
    m_track = m_learned = m_exhausted = false;
    m_level = m_propagated = m_unassigned = m_lit_count = m_external_bound = 0;
    m_first = m_last = m_search = c_invalid;
    m_inconsistent_ref = m_failing_ref = c_invalid;
    m_stamp = 0;
    m_ticks_limit = ~std::uint64_t{0};
}

}  // namespace kis
