// Variable compaction: the active variables are renumbered densely from 1,
// one fixed variable stands for every root-level value, and every table of
// the core and the external layer's map follow the new numbering.
#include <algorithm>
#include <climits>

#include "solvers/cdst/core/external.h"
#include "solvers/cdst/core/internal.h"
#include "solvers/cdst/param/cdst_param.h"

namespace cdst {

namespace {

// Renumbers the solver's variables in place, so that removed ones no longer take up table space.
// Mapper works out the new numbers once from flags and values, and compact() applies them table by
// table. Numbers are given in ascending order, so a new number is at most the old one and a table
// can be moved front to back without overwriting an entry still to be read. Order matters: the
// mapping reads the old values and max_var, so both are replaced only after their last use.
struct Mapper {
    explicit Mapper(InternalState& s) : internal(s), table(static_cast<std::size_t>(s.max_var) + 1, 0) {
        // With 1 eliminated, 2 and 5 active, and 3 and 4 fixed, the table maps 2 to 1, 3 to 2 and
        // 5 to 3, while 1 and 4 stay 0. new_max_var is then 3 and new_vsize 4, as slot 0 is not a
        // variable.
        for (int v = 1; v <= s.max_var; ++v) {
            const Flags& f = s.flags(v);
            if (f.active_var()) {
                table[static_cast<std::size_t>(v)] = ++new_max_var;
            } else if (f.fixed_var() && first_fixed == 0) {
                first_fixed = v;
                map_first_fixed = table[static_cast<std::size_t>(v)] = ++new_max_var;
                first_fixed_val = s.values[v];
            }
        }
        new_vsize = static_cast<std::size_t>(new_max_var) + 1;
    }

    // A later fixed variable is expressed through the first one, with the sign that keeps its
    // truth value. In the example above, with 3 false and 4 true, 4 maps to -2 and -4 to 2. An
    // unassigned removed variable gives 0.
    int map_lit(int lit) const {
        const int n = table[static_cast<std::size_t>(std::abs(lit))];
        if (n != 0) return lit < 0 ? -n : n;
        const signed char v = internal.values[lit];
        if (v == 0) return 0;
        return v == first_fixed_val ? map_first_fixed : -map_first_fixed;
    }

    template <class T>
    void map_vector(zb::zb_vector<T>& vec) const {
        for (int v = 1; v <= internal.max_var; ++v) {
            const int n = table[static_cast<std::size_t>(v)];
            if (n != 0 && n != v) vec[static_cast<std::size_t>(n)] = vec[static_cast<std::size_t>(v)];
        }
        vec.resize(new_vsize);
        vec.shrink_to_fit();
    }

    template <class T>
    void map2_vector(zb::zb_vector<T>& vec) const {
        for (int v = 1; v <= internal.max_var; ++v) {
            const int n = table[static_cast<std::size_t>(v)];
            if (n == 0 || n == v) continue;
            vec[2 * static_cast<std::size_t>(n)] = vec[2 * static_cast<std::size_t>(v)];
            vec[2 * static_cast<std::size_t>(n) + 1] = vec[2 * static_cast<std::size_t>(v) + 1];
        }
        vec.resize(2 * new_vsize);
        vec.shrink_to_fit();
    }

    // Drops literals without a table entry instead of mapping them as map_lit does; otherwise
    // every fixed literal on the trail would turn into a repeat of the same one.
    void map_flush_and_shrink(zb::zb_vector<int>& lits) const {
        std::size_t j = 0;
        for (int lit : lits) {
            const int n = table[static_cast<std::size_t>(std::abs(lit))];
            if (n != 0) lits[j++] = lit < 0 ? -n : n;
        }
        lits.resize(j);
        lits.shrink_to_fit();
    }

    InternalState& internal;
    zb::zb_vector<int> table;
    int new_max_var = 0;
    int first_fixed = 0;
    int map_first_fixed = 0;
    signed char first_fixed_val = 0;
    std::size_t new_vsize = 0;
};

}  // namespace

bool InternalState::compacting() const {
    if (level() != 0 || !opts.compact_use || stats.conflicts < limits.compact) return false;
    const std::int64_t inactive = max_var - stats.active;
    if (inactive == 0 || inactive < cdst_param::get_int(param_id::compact_min)) return false;
    return inactive >= static_cast<std::int64_t>(max_var) * (cdst_param::get_int(param_id::compact_limit) / 1000);
}

void InternalState::compact() {
    profile_wrapper profile(profiles, profile_module::compact);
    ++stats.compacts;
    // Removes satisfied clauses and false literals first, so that the renumbering has fewer of
    // them to carry over.
    garbage_collection();
    const Mapper m(*this);
    // The internal assumptions hold old numbers. They are dropped here and given again at the end
    // from the external layer's own lists, which is why only the presence of a constraint is
    // remembered.
    if (!assumptions.empty()) reset_assumptions();
    const bool had_constraint = !constraint.empty();
    if (had_constraint) reset_constraint();

    if (external != nullptr) {
        for (int e = 1; e <= external->max_external_var; ++e) {
            int& src = external->external_to_internal[static_cast<std::size_t>(e)];
            if (src == 0) continue;
            int& pos = external->external_unit_ids[2 * static_cast<std::size_t>(e)];
            int& neg = external->external_unit_ids[2 * static_cast<std::size_t>(e) + 1];
            // Fixed variables are about to merge into one, which would lose their separate unit
            // ids, so these are saved per external variable. Ids saved by an earlier compaction
            // are left alone, because `src` may by now be the shared fixed variable.
            if (pos == 0 && neg == 0) {
                pos = static_cast<int>(unit_ids[vlit(src)]);
                neg = static_cast<int>(unit_ids[vlit(-src)]);
            }
            src = m.map_lit(src);
        }
    }
    for (int v = 1; v <= max_var; ++v) {
        const int n = m.table[static_cast<std::size_t>(v)];
        // Keeps the ids of unassigned variables with a new number and of the first fixed one. The
        // slot moved to is free, as it was cleared or moved away earlier in this loop.
        const bool keep = (n != 0 && values[v] == 0) || v == m.first_fixed;
        if (!keep) {
            unit_ids[vlit(v)] = unit_ids[vlit(-v)] = 0;
        } else if (n != v) {
            unit_ids[vlit(n)] = unit_ids[vlit(v)];
            unit_ids[vlit(-n)] = unit_ids[vlit(-v)];
            unit_ids[vlit(v)] = unit_ids[vlit(-v)] = 0;
        }
    }
    unit_ids.resize(2 * m.new_vsize);
    unit_ids.shrink_to_fit();

    for (Clause* c : clauses) {
        for (int& lit : *c) lit = m.map_lit(lit);
    }

    // The decision queue keeps the order of the kept variables.
    zb::zb_vector<int> order;
    // Collected now, while `links` still has the old numbers. The fixed variable is left out since
    // it can never be decided.
    for (int v = queue.first; v != 0; v = links[static_cast<std::size_t>(v)].next) {
        const int n = m.table[static_cast<std::size_t>(v)];
        if (n != 0 && v != m.first_fixed) order.push_back(n);
    }

    m.map_flush_and_shrink(trail);
    propagated = trail.size();
    // At most one literal is left on the trail, at position 0. The entry is written under the old
    // number because var_table is moved only later.
    if (m.first_fixed != 0) var_table[static_cast<std::size_t>(m.first_fixed)].trail = 0;

    m.map_vector(flag_table);
    m.map_vector(parents);
    m.map_vector(marks);
    m.map_vector(phases.saved);
    m.map_vector(phases.forced);
    m.map_vector(phases.target);
    m.map_vector(phases.best);
    m.map_vector(phases.previous_walk);
    m.map_vector(phases.previous);
    // The probe schedule holds old literals; it is rebuilt when needed.
    probes.clear();

    for (zb::zb_vector<unsigned>* counts : {&frozen_counts, &observed_counts}) {
        for (int v = 1; v <= max_var; ++v) {
            // Goes through map_lit so that the counts of all fixed variables add up in the shared
            // one: counts of 2 for 3 and 1 for 4 give 3 in slot 2. The sum stops at UINT_MAX
            // instead of wrapping round.
            const int mapped = std::abs(m.map_lit(v));
            if (mapped == 0 || mapped == v) continue;
            unsigned& from = (*counts)[static_cast<std::size_t>(v)];
            unsigned& to = (*counts)[static_cast<std::size_t>(mapped)];
            to = UINT_MAX - to < from ? UINT_MAX : to + from;
            from = 0;
        }
        counts->resize(m.new_vsize);
        counts->shrink_to_fit();
    }

    // Values: every kept variable is unassigned except the fixed one.
    signed char* fresh = new signed char[2 * m.new_vsize]();
    // `values` points to the middle of its block so that it can be indexed by negative literals
    // too. The block start is recovered by subtracting values_capacity, so pointer and capacity
    // must change together.
    signed char* centre = fresh + m.new_vsize;
    if (m.first_fixed != 0) {
        centre[m.map_first_fixed] = m.first_fixed_val;
        centre[-m.map_first_fixed] = static_cast<signed char>(-m.first_fixed_val);
    }
    delete[](values - values_capacity);
    values = centre;
    values_capacity = m.new_vsize;

    // The heap is emptied best first while the scores still have their old
    // places, and refilled in that order once they moved.
    zb::zb_vector<unsigned> kept;
    while (!score_heap.empty()) {
        const unsigned v = score_heap.pop_front();
        const int n = m.table[v];
        if (n != 0 && static_cast<int>(v) != m.first_fixed) kept.push_back(static_cast<unsigned>(n));
    }
    score_heap.erase();

    m.map_vector(internal_to_external);
    m.map2_vector(probe_stamps);
    m.map_vector(bump_stamps);
    m.map_vector(glue_stamps);
    m.map_vector(links);
    m.map_vector(var_table);
    m.map_vector(scores);

    queue.first = queue.last = 0;
    // The old links are wiped, and enqueuing in the saved order rebuilds the queue. As no queued
    // variable is assigned, the search for an unassigned one can start at the last.
    for (Link& l : links) l = Link{};
    for (int v : order) queue_enqueue(v);
    queue.unassigned = queue.last;
    queue.bumped = queue.last != 0 ? bump_stamps[static_cast<std::size_t>(queue.last)] : 0;

    // Watches are rebuilt from the renumbered clauses.
    watches.clear();
    watches.resize(2 * m.new_vsize);
    watches.shrink_to_fit();
    // Comes after the last map_vector call, because those loops run up to the old max_var.
    max_var = m.new_max_var;
    var_capacity = m.new_vsize;
    connect_watches(false);
    propagated = trail.size();

    for (unsigned v : kept) score_heap.push_back(v);
    score_heap.shrink();

    compact_restore_assumptions(had_constraint);
    compact_reset_counters(m.first_fixed != 0);
}

// The assumptions and, when there was one, the constraint of the caller,
// given again over the renumbered variables (literals of removed variables
// are left out).
void InternalState::compact_restore_assumptions(bool had_constraint) {
    if (external == nullptr) return;
    for (int elit : external->assumptions) {
        const int e = std::abs(elit);
        const int ilit = external->external_to_internal[static_cast<std::size_t>(e)];
        if (ilit != 0) assume(elit < 0 ? -ilit : ilit);
    }
    if (had_constraint) {
        for (int elit : external->constraint) {
            const int ilit = elit == 0 ? 0 : external->external_to_internal[static_cast<std::size_t>(std::abs(elit))];
            // Skips the literal of a removed variable but lets a 0 of the caller's list through,
            // as that ends the constraint and is passed on to constrain().
            if (elit != 0 && ilit == 0) continue;
            constrain(elit < 0 ? -ilit : ilit);
        }
    }
}

// Phase counts, averages, statistics and the next compaction limit after a
// compaction; `fixed_kept` when one fixed variable stayed.
void InternalState::compact_reset_counters(bool fixed_kept) {
    target_assigned = best_assigned = 0;
    for (int v = 1; v <= max_var; ++v) {
        // Counted afresh because the phases of removed variables are gone.
        if (phases.target[static_cast<std::size_t>(v)] != 0) ++target_assigned;
        if (phases.best[static_cast<std::size_t>(v)] != 0) ++best_assigned;
    }
    no_conflict_until = 0;
    notified = 0;
    averages.current.trail_slow.init(cdst_param::get_int(param_id::ema_trail_slow));
    averages.current.trail_fast.init(cdst_param::get_int(param_id::ema_trail_fast));

    stats.unused = 0;
    stats.inactive = stats.now.fixed = fixed_kept ? 1 : 0;
    stats.now.eliminated = stats.now.substituted = stats.now.pure = 0;
    // The distance grows with each compaction: compact() has already raised the counter, so with
    // an interval of 1000 the first one sets the limit 2000 conflicts ahead and the second 3000.
    limits.compact = stats.conflicts + (stats.compacts + 1) * cdst_param::get_int(param_id::compact_int);
    last.collect_fixed = stats.all.fixed;
}

}  // namespace cdst
