// The kit sub-solver: import of literals, kclauses, propagation, analysis,
// decisions with assumptions and the incremental reset.

#include "solvers/ksat/core/kit.h"

#include <algorithm>

#include "core/services/algorithm_types.h"
#include "core/services/log.h"
#include "solvers/ksat/core/ksat_solver.h"

namespace kis {

namespace {
// Solves clause sets under assumptions by conflict-driven search, on its own dense literals and a
// flat arena of original and learned kclauses. Callers add clauses and assumptions in external
// literals, which are imported on first use, and then call kit_solve, which alternates
// propagation, conflict analysis and decisions until a status is reached. Adding, assuming or
// solving after a result first goes through reset_incremental, which drops the assumptions but
// keeps learned kclauses and root-level values. With tracking on, learned kclauses also store the
// references they were resolved from.
constexpr std::uint8_t c_unknown = static_cast<std::uint8_t>(zb::result_status::unknown);
constexpr std::uint8_t c_sat = static_cast<std::uint8_t>(zb::result_status::sat);
constexpr std::uint8_t c_unsat = static_cast<std::uint8_t>(zb::result_status::unsat);
constexpr std::uint8_t c_unsat_core = static_cast<std::uint8_t>(zb::result_status::unsat_core);
constexpr std::uint8_t c_error = static_cast<std::uint8_t>(zb::result_status::error);
}  // namespace

std::shared_ptr<kit> kit_create(ksat_solver& owner) { return std::make_shared<kit>(owner); }

kit::kit(ksat_solver& owner) : m_owner(&owner) {}

std::uint64_t kit::get_kit_ticks() const { return m_owner->stats().value(stat_id::kit_ticks); }

void kit::add_ticks(std::uint64_t ticks) { m_owner->stats().add(stat_id::kit_ticks, ticks); }

void kit::inc(stat_id which) { m_owner->stats().inc(which); }

std::uint64_t kit::kit_set_ticks_limit(std::uint64_t delta) {
    const std::uint64_t ticks = get_kit_ticks();
    // The limit is an absolute value of the owner's tick counter. If the sum wraps around, the
    // largest value is used, so a huge delta does not turn into a tiny limit.
    m_ticks_limit = ticks + delta < ticks ? ~std::uint64_t{0} : ticks + delta;
    return m_ticks_limit;
}

void kit::invalid_api_usage(const char* text) const {
    // This only logs and does not stop anything; a caller that must not go on has to return by
    // itself.
    ZB_LOG_AS(ksat, error, "invalid_api_usage", "kit fatal error: invalid API usage: %s", text);
}

bool kit::require_status(std::uint8_t expected) {
    if (m_status == expected) return true;
    invalid_api_usage(zb::ssb("invalid status '%s' (expected '%s')", zb::get_result_status_name(m_status),
                              zb::get_result_status_name(expected))
                          .c_str());
    return false;
}

// A kclause has three header words, its literals and, if learned under tracking, its antecedents.
// Word 0 is the id of an original kclause but the antecedent count of a learned one, so it may be
// added only when the learned bit is set. Two literals and three antecedents take 3 + 2 + 3 = 8
// words.
std::uint32_t kit::next_kclause(std::uint32_t ref) const {
    std::uint32_t words = 3 + m_arena[ref + 1];
    if (m_track && (m_arena[ref + 2] & c_learned_bit) != 0) words += m_arena[ref];
    return ref + words;
}

// Queue ---------------------------------------------------------------------

void kit::enqueue(std::uint32_t var) {
    // A variable enters at the m_last end with the highest stamp so far, so stamps grow along
    // `next`. This lets unassign compare two queue positions without walking the links.
    kink& k = m_links[var];
    k.prev = m_last;
    k.next = c_invalid;
    k.stamp = m_stamp++;
    if (m_last == c_invalid) {
        m_first = var;
    } else {
        m_links[m_last].next = var;
    }
    m_last = var;
}

void kit::dequeue(std::uint32_t var) {
    kink& k = m_links[var];
    if (k.prev == c_invalid) {
        m_first = k.next;
    } else {
        m_links[k.prev].next = k.next;
    }
    if (k.next == c_invalid) {
        m_last = k.prev;
    } else {
        m_links[k.next].prev = k.prev;
    }
}

void kit::move_to_front(std::uint32_t var) {
    // The front is the m_last end, where decide prefers to pick. A variable already there keeps
    // its stamp.
    if (var == m_last) return;
    dequeue(var);
    enqueue(var);
}

// Import --------------------------------------------------------------------

void kit::enlarge_internal(std::uint32_t lit) {
    // Rounding up covers both signs: literal 4 needs 6 entries, that is three variables. Capacity
    // doubles on its own, so literal 5 in an empty kit gives a capacity of 8 but a literal count
    // of 6, and only the three counted variables join the queue.
    const std::uint32_t needed = (lit | 1u) + 1;
    if (m_capacity < needed) {
        std::uint32_t capacity = m_capacity == 0 ? 2 : 2 * m_capacity;
        while (capacity <= lit) capacity *= 2;
        m_capacity = capacity;
        m_vars.resize(capacity / 2);
        m_links.resize(capacity / 2);
        m_mark.resize(capacity / 2, 0);
        m_phase.resize(capacity / 2, 0);
        m_value.resize(capacity, 0);
        m_failed.resize(capacity, 0);
        m_katches.resize(capacity);
    }
    for (std::uint32_t var = m_lit_count / 2; var < needed / 2; ++var) {
        enqueue(var);
        ++m_unassigned;
    }
    m_lit_count = needed;
    // The new variables are unassigned and sit at the end of the queue, so the search has to start
    // from there.
    m_search = m_last;
}

// Internal variables are numbered by first use. m_import holds that number plus one, which leaves
// 0 for "not imported", and m_export leads back. If 15 is the first literal ever seen, variable 7
// becomes internal variable 0 and the result is 1; literal 14 then gives 0.
std::uint32_t kit::import_literal(std::uint32_t elit) {
    const std::uint32_t v = elit >> 1;
    if (v >= m_external_bound) {
        if (v >= m_import.size()) {
            std::size_t size = m_import.empty() ? 2 : 2 * m_import.size();
            while (size <= v) size *= 2;
            m_import.resize(size, 0);
        }
        m_external_bound = v + 1;
    }
    std::uint32_t ilit;
    if (m_import[v] != 0) {
        ilit = 2 * (m_import[v] - 1) + (elit & 1u);
    } else {
        const auto i = static_cast<std::uint32_t>(m_export.size());
        m_export.push_back(v);
        m_import[v] = i + 1;
        ilit = 2 * i + (elit & 1u);
    }
    if (ilit >= m_lit_count) enlarge_internal(ilit);
    return ilit;
}

std::uint32_t kit::find_literal(std::uint32_t elit) const {
    const std::uint32_t v = elit >> 1;
    if (v >= m_external_bound || m_import[v] == 0) return c_invalid;
    return 2 * (m_import[v] - 1) + (elit & 1u);
}

// Kclauses ------------------------------------------------------------------

bool kit::new_reference(std::size_t words, std::uint32_t& ref) {
    // References must stay below the invalid value, and so must every word
    // of the new kclause.
    if (m_arena.size() + words >= c_invalid) {
        if (!m_exhausted) ZB_LOG_AS(ksat, error, "new_reference", "kit: maximum number of literals exhausted");
        // Exhaustion is logged once and then makes kit_solve answer with the error status. `ref`
        // is not set in this case, so callers have to leave on false.
        m_exhausted = true;
        return false;
    }
    ref = static_cast<std::uint32_t>(m_arena.size());
    add_ticks(1);
    return true;
}

void kit::connect_new_kclause(std::uint32_t ref) {
    const std::uint32_t size = ksize(ref);
    // Units are collected for propagate_units, longer kclauses are watched by their first two
    // literals, and the first empty one is remembered as the inconsistency.
    if (size == 1) {
        m_units.push_back(ref);
    } else if (size >= 2) {
        m_katches[klits(ref)[0]].push_back(ref);
        m_katches[klits(ref)[1]].push_back(ref);
    } else if (m_inconsistent_ref == c_invalid) {
        m_inconsistent_ref = ref;
    }
}

void kit::new_original_kclause(std::uint32_t id) {
    std::uint32_t ref = 0;
    if (!new_reference(3 + m_clause.size(), ref)) return;
    m_arena.push_back(id);
    m_arena.push_back(static_cast<std::uint32_t>(m_clause.size()));
    m_arena.push_back(0);
    m_arena.insert(m_arena.end(), m_clause.begin(), m_clause.end());
    connect_new_kclause(ref);
    m_end_original_ref = m_arena.size();
}

// Takes its literals from m_clause and its antecedents from m_resolved; clearing both is left to
// the caller. The result is c_invalid when the arena is exhausted.
std::uint32_t kit::new_learned_kclause() {
    std::uint32_t ref = 0;
    const std::size_t aux = m_track ? m_resolved.size() : 0;
    if (!new_reference(3 + m_clause.size() + aux, ref)) return c_invalid;
    m_arena.push_back(static_cast<std::uint32_t>(aux));
    m_arena.push_back(static_cast<std::uint32_t>(m_clause.size()));
    m_arena.push_back(c_learned_bit);
    m_arena.insert(m_arena.end(), m_clause.begin(), m_clause.end());
    if (m_track) m_arena.insert(m_arena.end(), m_resolved.begin(), m_resolved.end());
    connect_new_kclause(ref);
    m_learned = true;
    return ref;
}

void kit::kit_clause_with_id_and_exception(std::uint32_t id, std::size_t size, const std::uint32_t* lits,
                                           std::uint32_t except) {
    if (m_status != c_unknown) reset_incremental();
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint32_t elit = lits[i];
        // The excepted literal is skipped without being imported. A clause with no other literal
        // becomes an empty kclause, which makes the kit inconsistent.
        if (elit == except) continue;
        const std::uint32_t ilit = import_literal(elit);
        const std::uint32_t var = ilit >> 1;
        if (m_mark[var] != 0) {
            invalid_api_usage(zb::ssb("variable <%u> of literal <%u> occurs twice", elit >> 1, elit).c_str());
        }
        m_mark[var] = 1;
        m_clause.push_back(ilit);
    }
    for (std::uint32_t ilit : m_clause) m_mark[ilit >> 1] = 0;
    new_original_kclause(id);
    m_clause.clear();
}

void kit::kit_assume(std::uint32_t lit) {
    // The first assumption after a solve clears the previous set, and further ones are appended.
    // Their order matters, as decide takes them from the front, one per level.
    if (m_status != c_unknown) reset_incremental();
    m_assumptions.push_back(import_literal(lit));
}

void kit::kit_track_antecedents() {
    bool allowed = true;
    if (!require_status(c_unknown)) allowed = false;
    // Kclauses learned without tracking carry no antecedents, so tracking has to start before the
    // first one is learned.
    if (!allowed || m_learned) {
        invalid_api_usage("can not start tracking antecedents after learning");
        return;
    }
    m_track = true;
}

// Assignment and propagation -------------------------------------------------

void kit::assign(std::uint32_t lit, std::uint32_t reason) {
    const std::uint32_t var = lit >> 1;
    m_value[lit] = 1;
    m_value[lit ^ 1u] = -1;
    // The sign is saved so that decide gives the variable the same value when it picks it again.
    m_phase[var] = static_cast<std::uint8_t>(lit & 1u);
    m_trail.push_back(lit);
    m_vars[var].level = m_level;
    if (m_level == 0 && reason != c_invalid && ksize(reason) >= 2) {
        // Every root-level value rests on a kclause of its own.
        if (m_track) {
            // The other literals of the reason are false at the root and rest on units of their
            // own, so those units and the reason are the antecedents. For (a b c) with b and c
            // false, the unit a stores the reason and the units -b and -c. m_clause and m_resolved
            // serve as buffers here and must be empty on entry.
            m_resolved.push_back(reason);
            const std::uint32_t size = ksize(reason);
            for (std::uint32_t i = 0; i < size; ++i) {
                const std::uint32_t other = klits(reason)[i];
                if (other != lit) m_resolved.push_back(m_vars[other >> 1].reason);
            }
        }
        m_clause.push_back(lit);
        const std::uint32_t unit = new_learned_kclause();
        m_clause.clear();
        m_resolved.clear();
        if (unit != c_invalid) reason = unit;
    }
    m_vars[var].reason = reason;
    --m_unassigned;
}

void kit::unassign(std::uint32_t lit) {
    const std::uint32_t var = lit >> 1;
    m_value[lit] = 0;
    m_value[lit ^ 1u] = 0;
    ++m_unassigned;
    // Variables with a higher stamp than m_search must all be assigned, because decide walks only
    // along `prev`. A freed variable with a higher stamp therefore becomes the new starting point.
    if (m_search == c_invalid || m_links[var].stamp > m_links[m_search].stamp) m_search = var;
}

void kit::backtrack(std::uint32_t jump) {
    while (!m_trail.empty() && m_vars[m_trail.back() >> 1].level > jump) {
        unassign(m_trail.back());
        m_trail.pop_back();
    }
    // What stays on the trail was propagated before the next decision was made, so propagation
    // resumes with whatever is assigned next.
    m_propagated = static_cast<std::uint32_t>(m_trail.size());
    m_level = jump;
}

std::uint32_t kit::propagate_literal(std::uint32_t lit) {
    const std::uint32_t not_lit = lit ^ 1u;
    std::vector<std::uint32_t>& watches = m_katches[not_lit];
    std::uint64_t ticks = 1 + (watches.size() * sizeof(std::uint32_t)) / 128;
    std::uint32_t conflict = c_invalid;
    std::size_t j = 0, i = 0;
    const std::size_t end = watches.size();
    for (; i < end; ++i) {
        const std::uint32_t ref = watches[i];
        ++ticks;
        // The pointer is fetched anew for each watch, because assign can append a learned unit to
        // the arena at the root level and so move its storage.
        std::uint32_t* lits = klits(ref);
        // The xor cancels the known watch and leaves the other, whichever slot it is in: for
        // watches 6 and 9 with not_lit 9, 6 ^ 9 ^ 9 is 6.
        const std::uint32_t other = lits[0] ^ lits[1] ^ not_lit;
        if (m_value[other] > 0) {
            watches[j++] = ref;
            continue;
        }
        const std::uint32_t size = ksize(ref);
        std::uint32_t k = 2;
        while (k < size && m_value[lits[k]] < 0) ++k;
        if (k < size) {
            const std::uint32_t replacement = lits[k];
            // The watched literals must stay in the first two slots. The replacement is not false
            // while not_lit is, so the push goes to a different list from the one being compacted.
            lits[0] = other;
            lits[1] = replacement;
            lits[k] = not_lit;
            m_katches[replacement].push_back(ref);
            continue;
        }
        watches[j++] = ref;
        if (m_value[other] < 0) {
            inc(stat_id::kit_conflicts);
            conflict = ref;
            // The conflicting watch is already kept, so step past it before the loop below keeps
            // the unread rest.
            ++i;
            break;
        }
        assign(other, ref);
    }
    while (i < end) watches[j++] = watches[i++];
    watches.resize(j);
    add_ticks(ticks);
    return conflict;
}

std::uint32_t kit::propagate() {
    std::uint32_t conflict = c_invalid;
    std::uint64_t propagated = 0;
    while (conflict == c_invalid && m_propagated < m_trail.size()) {
        conflict = propagate_literal(m_trail[m_propagated++]);
        ++propagated;
    }
    m_owner->stats().add(stat_id::kit_propagations, propagated);
    return conflict;
}

std::uint8_t kit::propagate_units() {
    if (m_inconsistent_ref != c_invalid) return c_unsat;
    // The loop goes by index and reads the size each time, because assign and propagate can append
    // learned units to m_units while it runs.
    for (std::size_t i = 0; i < m_units.size(); ++i) {
        const std::uint32_t ref = m_units[i];
        const std::uint32_t lit = klits(ref)[0];
        const std::int8_t value = m_value[lit];
        if (value > 0) continue;
        if (value < 0) {
            inconsistent(ref);
            return c_unsat;
        }
        assign(lit, ref);
        const std::uint32_t conflict = propagate();
        if (conflict != c_invalid) {
            inconsistent(conflict);
            return c_unsat;
        }
    }
    return c_unknown;
}

// Search --------------------------------------------------------------------

std::uint8_t kit::decide() {
    // Root values are never undone by backtrack, so they can leave the trail while staying in
    // m_value. The trail then starts with the literals of higher levels.
    if (m_level == 0 && !m_trail.empty()) {
        m_propagated = 0;
        m_trail.clear();
    }
    std::uint32_t choice = c_invalid;
    // Level i + 1 belongs to assumption i. An assumption that is already true still takes its
    // level, without a trail entry, which keeps the two in step. If a implies b and both are
    // assumed, level 2 stays empty and the first free decision is made at level 3.
    while (m_level < m_assumptions.size()) {
        const std::uint32_t a = m_assumptions[m_level];
        const std::int8_t value = m_value[a];
        if (value < 0) {
            failing();
            return c_unsat;
        }
        if (value == 0) {
            choice = a;
            break;
        }
        ++m_level;
    }
    // This comes before the limit checks, so a complete assignment counts as sat even when the
    // ticks have run out.
    if (choice == c_invalid && m_unassigned == 0) return c_sat;
    if (get_kit_ticks() >= m_ticks_limit) {
        ZB_LOG_AS(ksat, warning, "decide", "Kit decide: kit ticks (%zu) >= ticks limit (%zu). (Result = -1)",
                  static_cast<std::size_t>(get_kit_ticks()), static_cast<std::size_t>(m_ticks_limit));
        return c_error;
    }
    if (m_owner->check_terminate(6)) return c_error;
    if (choice == c_invalid) {
        std::uint32_t var = m_search;
        while (m_value[2 * var] != 0) var = m_links[var].prev;
        m_search = var;
        choice = 2 * var + m_phase[var];
    }
    inc(stat_id::kit_decisions);
    ++m_level;
    assign(choice, c_invalid);
    return c_unknown;
}

// Resolves backwards along the trail until a single literal of the current level is left, the
// first unique implication point. `open` counts the marked literals of that level not yet
// resolved; literals of lower levels go into the learned kclause, root ones included. It needs a
// level above the root.
void kit::analyze(std::uint32_t conflict) {
    m_clause.push_back(c_invalid);
    std::uint32_t jump = 0, open = 0;
    std::size_t t = m_trail.size();
    std::uint32_t reason = conflict;
    std::uint32_t uip = c_invalid;
    for (;;) {
        m_resolved.push_back(reason);
        const std::uint32_t size = ksize(reason);
        for (std::uint32_t i = 0; i < size; ++i) {
            std::uint32_t lit = klits(reason)[i];
            const std::uint32_t var = lit >> 1;
            if (m_mark[var] != 0) continue;
            m_mark[var] = 1;
            m_analyzed.push_back(var);
            const std::uint32_t lit_level = m_vars[var].level;
            if (lit_level == m_level) {
                ++open;
                continue;
            }
            if (lit_level > jump) {
                jump = lit_level;
                // Slot 0 is reserved for the implication point, and slot 1 has to hold the literal
                // of the highest remaining level, since these two are watched. With x of level 2
                // in slot 1, a literal y of level 5 takes the slot and x is appended.
                if (m_clause.size() >= 2) std::swap(lit, m_clause[1]);
            }
            m_clause.push_back(lit);
        }
        do {
            uip = m_trail[--t];
        } while (m_mark[uip >> 1] == 0);
        if (--open == 0) break;
        reason = m_vars[uip >> 1].reason;
    }
    m_clause[0] = uip ^ 1u;
    for (std::uint32_t var : m_analyzed) {
        m_mark[var] = 0;
        // Requeuing comes before the backtrack below, so that unassign sees the new stamps when it
        // updates m_search.
        move_to_front(var);
    }
    m_analyzed.clear();
    const std::uint32_t learned = new_learned_kclause();
    m_clause.clear();
    m_resolved.clear();
    backtrack(jump);
    // After the jump the other literals of the learned kclause are all still false, so it forces
    // this one at once.
    assign(uip ^ 1u, learned);
}

void kit::mark_reason_variables(std::uint32_t ref, std::uint32_t skip) {
    const std::uint32_t size = ksize(ref);
    for (std::uint32_t i = 0; i < size; ++i) {
        const std::uint32_t var = klits(ref)[i] >> 1;
        if (var == skip || m_mark[var] != 0) continue;
        m_mark[var] = 1;
        // inconsistent and failing walk m_analyzed by index while it grows here, so it serves as
        // their work queue, and the marks keep a variable from entering twice.
        m_analyzed.push_back(var);
    }
}

void kit::clear_analyzed() {
    for (std::uint32_t var : m_analyzed) m_mark[var] = 0;
    m_analyzed.clear();
}

void kit::inconsistent(std::uint32_t ref) {
    // Without tracking the conflicting kclause itself stands for the inconsistency. With tracking
    // the reasons are followed until no new variable turns up, and an empty learned kclause
    // records them as antecedents.
    if (!m_track) {
        if (m_inconsistent_ref == c_invalid) m_inconsistent_ref = ref;
        return;
    }
    m_resolved.push_back(ref);
    mark_reason_variables(ref, c_invalid);
    for (std::size_t i = 0; i < m_analyzed.size(); ++i) {
        const std::uint32_t var = m_analyzed[i];
        const std::uint32_t reason = m_vars[var].reason;
        if (reason == c_invalid) continue;
        m_resolved.push_back(reason);
        mark_reason_variables(reason, var);
    }
    const std::uint32_t empty = new_learned_kclause();
    if (empty != c_invalid) m_inconsistent_ref = empty;
    clear_analyzed();
    m_resolved.clear();
}

// Prefers the simplest explanation: an assumption that is false at the root, then one whose
// negation was assumed too, and only then an analysis of the first false assumption.
void kit::failing() {
    std::uint32_t first = c_invalid, decision = c_invalid, root = c_invalid;
    for (std::uint32_t a : m_assumptions) {
        if (m_value[a] >= 0) continue;
        if (first == c_invalid) first = a;
        const kar& v = m_vars[a >> 1];
        if (decision == c_invalid && v.reason == c_invalid) decision = a;
        if (v.level == 0) {
            root = a;
            break;
        }
    }
    if (root != c_invalid) {
        m_failed[root] = 1;
        m_failing_ref = m_vars[root >> 1].reason;
        return;
    }
    if (decision != c_invalid) {
        // A false assumption without a reason had its negation decided, and the decisions made so
        // far are all assumptions. So a and -a were both assumed, and both are marked as failed
        // without any kclause.
        m_failed[decision] = 1;
        m_failed[decision ^ 1u] = 1;
        return;
    }
    const std::uint32_t failed = first;
    m_failed[failed] = 1;
    m_clause.push_back(failed ^ 1u);
    m_mark[failed >> 1] = 1;
    m_analyzed.push_back(failed >> 1);
    for (std::size_t i = 0; i < m_analyzed.size(); ++i) {
        const std::uint32_t var = m_analyzed[i];
        const std::uint32_t reason = m_vars[var].reason;
        if (reason == c_invalid) {
            // A variable without a reason was decided, so its true literal is an assumption, and
            // its negation goes into the kclause. If assumptions a and b force -c while c is
            // assumed, the result has the literals -c, -a and -b.
            const std::uint32_t lit = 2 * var + (m_value[2 * var] > 0 ? 0u : 1u);
            m_failed[lit] = 1;
            m_clause.push_back(lit ^ 1u);
            continue;
        }
        m_resolved.push_back(reason);
        mark_reason_variables(reason, var);
    }
    clear_analyzed();
    // If only one reason was used, it already has exactly the collected literals, so it is
    // referenced directly and no copy is learned.
    m_failing_ref = m_resolved.size() == 1 ? m_resolved.front() : new_learned_kclause();
    m_clause.clear();
    m_resolved.clear();
}

void kit::reset_core() {
    for (std::uint32_t ref = 0; ref < m_arena.size(); ref = next_kclause(ref)) kflags(ref) &= ~c_core_bit;
    m_core.clear();
}

void kit::reset_incremental() {
    if (m_level > 0) backtrack(0);
    if (!m_assumptions.empty()) {
        // The failed flags are found through the assumption list, so they have to be cleared
        // before it is. This reaches them all, because failing sets flags on assumptions only.
        for (std::uint32_t a : m_assumptions) m_failed[a] = 0;
        m_assumptions.clear();
        m_failing_ref = c_invalid;
    }
    if (m_status == c_unsat_core) reset_core();
    m_status = c_unknown;
}

std::uint8_t kit::kit_solve() {
    // Solving again after a result also drops the assumptions, so a second call without new ones
    // runs with none.
    if (m_status != c_unknown) {
        reset_incremental();
    } else if (m_level > 0) {
        backtrack(0);
    }
    inc(stat_id::kit_solved);
    std::uint8_t result = m_exhausted ? c_error : propagate_units();
    while (result == c_unknown) {
        const std::uint32_t conflict = propagate();
        if (conflict != c_invalid) {
            if (m_level > 0) {
                analyze(conflict);
                // The learned kclause could not be stored, so the loop must end before the search
                // builds on a literal left without a reason.
                if (m_exhausted) result = c_error;
                continue;
            }
            // A conflict at the root does not depend on any assumption, so the kit is unsat
            // whatever is assumed.
            inconsistent(conflict);
            result = c_unsat;
            break;
        }
        result = decide();
    }
    m_status = result;
    // The error status, from a limit, a termination request or an exhausted arena, is counted as
    // unknown.
    inc(result == c_sat ? stat_id::kit_sat : (result == c_unsat ? stat_id::kit_unsat : stat_id::kit_unknown));
    return result;
}

}  // namespace kis
