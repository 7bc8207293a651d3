/*
 * Sets up, grows and releases the solver's per-variable state and keeps the variable counters in
 * step with the status flags. The constructor reads the options and creates the root level;
 * init_vars() then raises max_var, first enlarging the tables if the capacity is used up, and only
 * afterwards extends the queue and the score heap. Tables indexed by variable have var_capacity
 * entries, those indexed by literal twice as many. Clauses enter literal by literal, and the
 * status functions move variables between the active and inactive counts.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/services/global_root.h"
#include "solvers/cdst/core/internal.h"
#include "core/services/log.h"
#include "solvers/cdst/core/external.h"
#include "solvers/cdst/core/proof.h"
#include "solvers/cdst/core/tracer.h"
#include "solvers/cdst/param/cdst_param.h"

namespace cdst {

// Orders variables for the score heap. On equal scores the larger index counts as smaller, so 7
// ranks below 3 and the order stays the same from run to run.
bool score_smaller::operator()(unsigned a, unsigned b) const {
    const double sa = state->scores[a];
    const double sb = state->scores[b];
    return sa < sb || (sa == sb && a > b);
}

// Copies the parameters into plain fields, so a parameter changed later has no effect on them
// until read() is called again.
void Options::read() {
    using p = param_id;
    auto b = [](p id) { return cdst_param::get_bool(id); };
    auto i = [](p id) { return cdst_param::get_int(id); };
    log_sort = b(p::log_sort);
    log1 = b(p::log1);
    quiet_mode = b(p::quiet_mode);
    verbose_level = i(p::verbose_level);
    // The verbosity is set for the whole cdst log module, not for this solver alone, so the last
    // read() decides it.
    if (zb::global_root* root = zb::global_root::s_instance; root != nullptr && root->log_manager() != nullptr) {
        root->log_manager()->set_module_verbose(zb::logs::module_type::cdst, verbose_level);
    }
    report = b(p::report);
    walk_use = b(p::walk_use);
    flush_use = b(p::flush_use);
    restart = b(p::restart);
    restart_reuse_trail = b(p::restart_reuse_trail);
    rephasing = b(p::rephasing);
    force_phase = b(p::force_phase);
    phase_use = b(p::phase_use);
    probe_use = b(p::probe_use);
    elim_use = b(p::elim_use);
    condition_use = b(p::condition_use);
    compact_use = b(p::compact_use);
    bump_use = b(p::bump_use);
    chrono_use = b(p::chrono_use);
    reducing = b(p::reducing);
    subsume = b(p::subsume);
    inprocessing = b(p::inprocessing);
    vivify = b(p::vivify);
    score = b(p::score);
    minimize = b(p::minimize);
    shrink_reap = b(p::shrink_reap);
    bump_reason = b(p::bump_reason);
    otfs_use = b(p::otfs_use);
    block_use = b(p::block_use);
    eager_subsume = b(p::eager_subsume);
    chrono_always = b(p::chrono_always);
    chrono_reuse_trail = b(p::chrono_reuse_trail);
    stabilize = b(p::stabilize);
    stabilize_only = b(p::stabilize_only);
    elim_limited = b(p::elim_limited);
    instantiate = b(p::instantiate);
    report_all = b(p::report_all);
    vivify_instant = b(p::vivify_instant);
    lrat_use = b(p::lrat_use);
    lrat_external_use = b(p::lrat_external_use);
    check_proof_lrat = b(p::check_proof_lrat);
    probe_hbr = b(p::probe_hbr);
    shrink_count = i(p::shrink_count);
    bump_reason_depth = i(p::bump_reason_depth);
    reduce_tier1_glue = i(p::reduce_tier1_glue);
    reduce_tier2_glue = i(p::reduce_tier2_glue);
    radix_sort_limit = i(p::radix_sort_limit);
    score_factor = i(p::score_factor);
    chrono_level_limit = i(p::chrono_level_limit);
    minimize_depth = i(p::minimize_depth);
    block_min_clause_limit = i(p::block_min_clause_limit);
    block_max_clause_limit = i(p::block_max_clause_limit);
    stabilize_factor = i(p::stabilize_factor);
    stabilize_interval = i(p::stabilize_interval);
    stabilize_max_int = i(p::stabilize_max_int);
    subsume_interval = i(p::subsume_interval);
    eager_subsume_limit = i(p::eager_subsume_limit);
    block_occur_limit = i(p::block_occur_limit);
    elim_prod = i(p::elim_prod);
    elim_sum = i(p::elim_sum);
    elim_clause_limit = i(p::elim_clause_limit);
    elim_occur_limit = i(p::elim_occur_limit);
    elim_min_eff = i(p::elim_min_eff);
    elim_max_eff = i(p::elim_max_eff);
    elim_rel_eff = i(p::elim_rel_eff);
    elim_bound_min = i(p::elim_bound_min);
    elim_bound_max = i(p::elim_bound_max);
    elim_rounds = i(p::elim_rounds);
    elim_interval = i(p::elim_interval);
    vivify_min_eff = i(p::vivify_min_eff);
    vivify_max_eff = i(p::vivify_max_eff);
    vivify_rel_eff = i(p::vivify_rel_eff);
    vivify_redundant_eff = i(p::vivify_redundant_eff);
    target_mode = i(p::target_mode);
    walk_min_eff = i(p::walk_min_eff);
    walk_max_eff = i(p::walk_max_eff);
    walk_rel_eff = i(p::walk_rel_eff);
}

// The heap's comparator keeps a pointer to this object and reads its scores on every comparison,
// so the heap is tied to this instance.
InternalState::InternalState() : score_heap(score_smaller{this}) {
    if (zb::global_root* root = zb::global_root::s_instance; root != nullptr) param_manager = root->param_manager();
    // Level 0, the root, has its control entry from the start, before any decision is made.
    control.push_back(Level{});
    debug_build = param_manager != nullptr && param_manager->is_debug_build();
    opts.read();
    set_search_time_limit(cdst_param::get_double(param_id::search_time_limit));
}

InternalState::~InternalState() {
    lrat_builder.reset();
    lrat_checker.reset();
    tracer.reset();
    checker.reset();
    proof.reset();
    for (Clause* c : clauses) deallocate_clause(c);
    // The pointer refers to the middle of its array; the block really begins values_capacity
    // entries earlier, and that is the address to delete.
    if (values != nullptr) delete[](values - values_capacity);
}

// Discards any limit set since construction in favour of the parameter's current value.
void InternalState::restore_time_limit() { set_search_time_limit(cdst_param::get_double(param_id::search_time_limit)); }

// Slot 0 is kept besides the variables 1 to need, hence need + 1. A first request for 10 gives 11;
// growing from 100 for variable 100 gives 140, so adding variables one by one does not copy the
// tables each time.
std::size_t InternalState::grown_capacity(std::size_t old_capacity, std::size_t need) {
    if (old_capacity == 0) return need + 1;
    // 1.4 times the old size, at least one more than before and than needed:
    // small tables (capacity 1) must grow too.
    const auto scaled = static_cast<std::size_t>(std::llround(static_cast<double>(old_capacity) * 1.4));
    return std::max({need + 1, old_capacity + 1, scaled});
}

// Values are indexed directly by signed literal, from -max_var to max_var, around a centre
// pointer. The new array starts zeroed, so literals added later have the value 0.
void InternalState::enlarge_vals(std::size_t new_capacity) {
    signed char* fresh = new signed char[2 * new_capacity]();
    signed char* centre = fresh + new_capacity;
    if (values != nullptr) {
        // Only the range in use is copied: with max_var 3 that is 7 bytes, for the literals -3 to
        // 3. This needs max_var to hold the old maximum still.
        std::memcpy(centre - max_var, values - max_var, 2u * static_cast<std::size_t>(max_var) + 1u);
        delete[](values - values_capacity);
    }
    values = centre;
    values_capacity = new_capacity;
}

// Existing entries keep their contents; the fill values apply to new slots only. From an empty
// state, 10 variables give 11 entries per variable table and 22 per literal table.
void InternalState::enlarge(int new_max_var) {
    const std::size_t cap = grown_capacity(var_capacity, static_cast<std::size_t>(new_max_var));
    const std::size_t cap2 = 2 * cap;
    unit_ids.resize(cap2, 0);
    var_table.resize(cap);
    parents.resize(cap, 0);
    links.resize(cap);
    bump_stamps.resize(cap, 0);
    glue_stamps.resize(cap, 0);
    scores.resize(cap, 0.0);
    probe_stamps.resize(cap2, -1);
    flag_table.resize(cap, Flags{});
    enlarge_vals(cap);
    frozen_counts.resize(cap, 0);
    observed_counts.resize(cap, 0);
    // New variables start with the phase that phase_use selects, true or false; the other phase
    // tables start at 0, that is, with no phase recorded.
    phases.saved.resize(cap, static_cast<signed char>(opts.phase_use ? 1 : -1));
    phases.forced.resize(cap, 0);
    phases.target.resize(cap, 0);
    phases.best.resize(cap, 0);
    phases.previous.resize(cap, 0);
    phases.previous_walk.resize(cap, 0);
    marks.resize(cap, 0);
    internal_to_external.resize(cap, 0);
    init_watches_ex(cap2);
    // Empty occurrence tables are not in use and must stay empty, since emptiness is what this
    // test goes by; those in use have to cover the new literals.
    if (!occurrence_lists.empty()) occurrence_lists.resize(cap2);
    if (!occurrence_counts.empty()) occurrence_counts.resize(cap2, 0);
    var_capacity = cap;
}

// Never shrinks: a maximum that is not larger is ignored. Variables are normally added at the
// root, but with a connected propagator the current trail is kept.
void InternalState::init_vars(int new_max_var) {
    if (new_max_var <= max_var) return;
    if (level() > 0 && !propagator_connected) backtrack(0);
    // Capacity 11 covers the indices 0 to 10, so variable 11 already needs growth. It must come
    // before max_var changes, because enlarge_vals() copies by the old maximum, and before the
    // heap insertion, whose comparator reads the scores.
    if (static_cast<std::size_t>(new_max_var) >= var_capacity) enlarge(new_max_var);
    const int old = max_var;
    max_var = new_max_var;
    init_queue(old, new_max_var);
    for (int v = old + 1; v <= new_max_var; ++v) score_heap.push_back(static_cast<unsigned>(v));
    const std::int64_t added = new_max_var - old;
    // New variables count as unused and inactive until mark_active() takes them out of both.
    stats.vars += added;
    stats.unused += added;
    stats.inactive += added;
}

// Keeps the ids 1 to count for original clauses, so other clauses are numbered from count + 1. As
// clause_id is overwritten, a call after ids have been given out could repeat some of them.
void InternalState::reserve_ids(unsigned count) {
    reserved_ids = count;
    clause_id = count;
    if (proof) proof->set_first_id(count);
}

// Collects literals until a 0 closes the clause; a 0 with nothing before it passes on an empty
// clause.
void InternalState::add_original_lit(int lit) {
    if (lit != 0) {
        original.push_back(lit);
        return;
    }
    unsigned id;
    // With 2 ids reserved, the first two original clauses get 1 and 2, and a third takes 3 from
    // the common counter.
    if (original_id < reserved_ids) {
        id = ++original_id;
    } else {
        id = ++clause_id;
    }
    add_new_original_clause(id);
    // The buffer can be emptied only after the clause was added, since the call passes just the id
    // and the literals are taken from here.
    original.clear();
}

void InternalState::mark_fixed(int lit) {
    // An observed variable fixed at the root is reported to the propagator
    // here, once, instead of by the trail notifications.
    if (propagator_connected && !propagator_lazy && external != nullptr && external->propagator &&
        observed_counts[static_cast<std::size_t>(vidx(lit))] != 0) {
        // The table holds the external variable without sign, so the sign is put back: literal -5
        // mapped to 12 is reported as -12.
        const int e = internal_to_external[static_cast<std::size_t>(vidx(lit))];
        external->propagator->notify_assignment(lit < 0 ? -e : e, true);
    }
    Flags& f = flags(lit);
    f.set_status(Flags::fixed);
    ++stats.all.fixed;
    ++stats.now.fixed;
    --stats.active;
    ++stats.inactive;
}

// The variable must be active, as the counters are moved without a check. The count in all is
// cumulative, while now follows the present state and is lowered again by reactivate(). The sum of
// active and inactive stays the same.
void InternalState::mark_eliminated(int lit) {
    flags(lit).set_status(Flags::eliminated);
    ++stats.all.eliminated;
    ++stats.now.eliminated;
    --stats.active;
    ++stats.inactive;
}

void InternalState::mark_substituted(int lit) {
    flags(lit).set_status(Flags::substituted);
    ++stats.all.substituted;
    ++stats.now.substituted;
    --stats.active;
    ++stats.inactive;
}

void InternalState::mark_pure(int lit) {
    flags(lit).set_status(Flags::pure);
    ++stats.all.pure;
    ++stats.now.pure;
    --stats.active;
    ++stats.inactive;
}

void InternalState::reset_subsume_bits() {
    for (int v = 1; v <= max_var; ++v) flags(v).clear(Flags::subsume);
}

// Meant for a variable's first use, since it also lowers unused. Variables removed by a technique
// come back through reactivate(), which leaves that counter alone.
void InternalState::mark_active(int lit) {
    flags(lit).set_status(Flags::active);
    --stats.inactive;
    --stats.unused;
    ++stats.active;
}

// Undoes elimination, substitution or purity. In any other status, fixed included, the call
// returns without touching a counter, so callers need not test first. The cumulative counts in all
// stay as they are.
void InternalState::reactivate(int lit) {
    Flags& f = flags(lit);
    switch (f.status()) {
        case Flags::eliminated: --stats.now.eliminated; break;
        case Flags::substituted: --stats.now.substituted; break;
        case Flags::pure: --stats.now.pure; break;
        default: return;
    }
    f.set_status(Flags::active);
    ++stats.reactivated;
    ++stats.active;
    --stats.inactive;
}

}  // namespace cdst
