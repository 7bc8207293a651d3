// SAT sweeping round: set-up in dense mode with the kit, the schedule of
// variables carried from round to round, the round's limits, and the
// release that returns to sparse mode.

#include "solvers/ksat/core/sweep.h"

#include <algorithm>
#include <array>
#include <new>

#include "core/services/log.h"
#include "solvers/ksat/core/ksat_solver.h"

namespace kis {

namespace {

// Runs one sweeping round: ksat_sweep builds the sweeper, fills its schedule, takes variables off
// the `last` end until the list is empty or a stop condition holds, and then returns the solver to
// sparse mode. The schedule is a linked list threaded through prev and next, with c_none as the
// end marker. Variables left over are stored in m_sweep_schedule for the next round, and the sweep
// flag in m_flags marks those still waiting in the current pass over the schedule. Once a pass is
// finished, sweep_completed grows, which widens the environment limits that init_sweeper computes.
constexpr std::uint32_t c_none = INVALID_LIT;

// The zero test matters because an empty schedule makes the callers pass a whole of 0.
double percent(std::uint64_t part, std::uint64_t whole) {
    return whole == 0 ? 0.0 : 100.0 * static_cast<double>(part) / static_cast<double>(whole);
}

// Stable least-significant-digit radix sort on the low 32 bits, one counting
// pass per byte; a byte in which all values agree is skipped. Without room
// for the pass buffer the candidates are sorted in place, stably.
void radix_sort_candidates(std::vector<sweep_candidate>& values, std::vector<sweep_candidate>& buffer) {
    const std::size_t n = values.size();
    if (n < 2) return;
    // A byte on which all keys agree looks the same in the AND and in the OR of the keys. For
    // counts 3, 7 and 300 only the two low bytes differ, so two of the four passes run.
    std::uint32_t all_and = ~0u, all_or = 0;
    for (const sweep_candidate c : values) {
        const auto key = static_cast<std::uint32_t>(c);
        all_and &= key;
        all_or |= key;
    }
    try {
        buffer.resize(n);
    } catch (const std::bad_alloc&) {
        ZB_LOG_AS(ksat, critical, "ksat_malloc", "out-of-memory allocating %zu bytes", n * sizeof(sweep_candidate));
        std::stable_sort(values.begin(), values.end(), [](sweep_candidate a, sweep_candidate b) {
            return static_cast<std::uint32_t>(a) < static_cast<std::uint32_t>(b);
        });
        return;
    }
    std::array<std::size_t, 256> count{};
    for (unsigned shift = 0; shift < 32; shift += 8) {
        const std::uint32_t mask = 0xFFu << shift;
        if ((all_and & mask) == (all_or & mask)) continue;  // every value has this byte
        count.fill(0);
        for (const sweep_candidate c : values) ++count[(static_cast<std::uint32_t>(c) >> shift) & 0xFFu];
        // Turns counts into start positions: two keys with byte 0 and one with byte 1 change {2,
        // 1} into {0, 2}. Scattering in input order from these positions keeps each pass stable,
        // which the passes on higher bytes rely on.
        std::size_t pos = 0;
        for (std::size_t& k : count) {
            const std::size_t here = k;
            k = pos;
            pos += here;
        }
        for (const sweep_candidate c : values) buffer[count[(static_cast<std::uint32_t>(c) >> shift) & 0xFFu]++] = c;
        // The swap puts the result back in values after each pass, so it ends up there however
        // many passes were skipped.
        values.swap(buffer);
    }
}

}  // namespace

// Solver side ----------------------------------------------------------------

std::uint64_t ksat_solver::occurrences_variables(std::uint32_t var) const {
    return m_watches[pos_lit(var)].size + m_watches[lit_not(pos_lit(var))].size;
}

// The stop conditions are tested before a variable is dequeued, so whatever is still listed on an
// early stop can be saved by unschedule_sweeping. The counters read at the start give the round's
// own yield by subtraction.
void ksat_solver::ksat_sweep() {
    if (!m_params || !pbool(param_id::sweep_use) || m_inconsistent) return;
    profile_wrapper timer(kis_profile_module::sweep, &m_profile);
    m_stats.inc(stat_id::sweep);
    const std::uint64_t equivalences_before = stat(stat_id::sweep_equivalences);
    const std::uint64_t units_before = stat(stat_id::sweep_units);
    sweeper_t sweeper;
    init_sweeper(sweeper);
    const std::uint32_t scheduled = sweeper.schedule_sweeping();
    std::uint32_t swept = 0;
    while (sweeper.last != c_none) {
        if (m_inconsistent) break;
        if (check_terminate(15)) break;
        if (stat(stat_id::kit_ticks) > sweeper.limit_ticks) break;
        const std::uint32_t var = sweeper.last;
        // Dequeue comes before the sweep because an equivalence found there may schedule this same
        // variable again as the representative, and a later dequeue would undo that.
        sweeper.dequeue_variable(var);
        m_flags[var] &= static_cast<std::uint8_t>(~var_flag::sweep);
        sweeper.sweep_variable(var);
        ++swept;
    }
    const std::uint64_t equivalences = stat(stat_id::sweep_equivalences) - equivalences_before;
    const std::uint64_t units = stat(stat_id::sweep_units) - units_before;
    ksat_phase("sweep", stat_id::sweep, "found %zu equivalences and %zu units", static_cast<std::size_t>(equivalences),
               static_cast<std::size_t>(units));
    // Must run before release_sweeper, which frees the links that this walk follows.
    sweeper.unschedule_sweeping(swept, scheduled);
    const std::uint32_t inactive = release_sweeper(sweeper);
    if (!m_inconsistent) {
        // Starting again from 0 sends the whole trail through propagation once sparse mode is
        // back, including units learned during the round.
        m_propagated = 0;
        probing_propagate();
    }
    if (!m_quiet) {
        // The substituted variables stay active until substitution removes them.
        m_active -= inactive;
        ksat_report(equivalences + units == 0, '=', "active");
        m_active += inactive;
    }
}

// The kit has to exist before sweeper.init, which copies the pointer. Sweeping reads binary and
// large clauses from the same watch lists, so the irredundant large clauses are connected before
// any occurrences are counted.
void ksat_solver::init_sweeper(sweeper_t& sweeper) {
    m_kit = kit_create(*this);
    m_kit->kit_track_antecedents();
    sweeper.init(*this);
    ksat_enter_dense_mode(nullptr, nullptr);
    ksat_connect_irredundant_large_clauses();
    const auto completed = static_cast<std::uint32_t>(stat(stat_id::sweep_completed));
    // Clamping the shift to 32 keeps a positive 32-bit base below 2^63 after shifting. A base of 8
    // gives 64 after three completed passes, unless the cap is smaller; the depth grows by just
    // one per pass.
    const std::uint32_t s = std::min(completed, 32u);
    auto base = [this](param_id p) { return static_cast<std::uint64_t>(static_cast<std::int64_t>(pint(p))); };
    // The cap is widened without sign, so each minimum fits in 32 bits and the narrowing casts
    // below lose nothing.
    auto cap = [this](param_id p) { return static_cast<std::uint64_t>(static_cast<std::uint32_t>(pint(p))); };
    const std::uint64_t vars = std::min(base(param_id::sweep_vars) << s, cap(param_id::sweep_max_vars));
    const std::uint64_t depth = std::min(base(param_id::sweep_depth) + stat(stat_id::sweep_completed),
                                         cap(param_id::sweep_max_depth));
    const std::uint64_t clauses = std::min(base(param_id::sweep_clauses) << s, cap(param_id::sweep_max_clauses));
    const std::uint32_t extra = 10u * m_active + 10u;
    const std::uint64_t ticks = set_effort_limit(param_id::sweep_effort, stat_id::kit_ticks, extra);
    sweeper.set_limit_values(ticks, static_cast<std::uint32_t>(clauses), static_cast<std::uint32_t>(depth),
                             static_cast<std::uint32_t>(vars));
    sweeper.set_kit_ticks_limit();
}

// The sweeper lets go of its share of the kit first, then the solver drops its own. The count has
// to be taken by destroy, since it depends on reprs.
std::uint32_t ksat_solver::release_sweeper(sweeper_t& sweeper) {
    const std::uint32_t inactive = sweeper.destroy();
    m_kit.reset();
    ksat_resume_sparse_mode(false, nullptr, nullptr);
    return inactive;
}

// Sweeper set-up and limits ---------------------------------------------------

void sweeper_t::init(ksat_solver& owner) {
    solver = &owner;
    kit = owner.m_kit;
    // Every lemma and rewritten clause reaches the internal checker whenever
    // it runs, so that it always holds the clauses the solver holds.
    checking = owner.checker_enabled();
    encoded = 0;
    const std::uint32_t vars = owner.m_vars;
    depths.assign(vars, 0);
    reprs.resize(2 * static_cast<std::size_t>(vars));
    for (std::size_t i = 0; i < reprs.size(); ++i) reprs[i] = static_cast<lit_t>(i);
    prev.assign(vars, c_none);
    next.assign(vars, c_none);
    first = last = c_none;
    env_vars.clear();
    env_refs.clear();
    scratch_clause.clear();
    backbone.clear();
    partition.clear();
    cores[0].clear();
    cores[1].clear();
}

std::uint32_t sweeper_t::destroy() {
    // Makes a second call harmless: the destructor calls destroy again after release_sweeper has
    // done so.
    if (solver == nullptr || !kit) return 0;
    std::uint32_t substituted = 0;
    for (std::uint32_t v = 0; v < static_cast<std::uint32_t>(depths.size()); ++v) {
        if (active(v) && reprs[pos_lit(v)] != pos_lit(v)) ++substituted;
    }
    // Swapping with an empty vector gives the memory back, which clear() would not do.
    std::vector<std::uint32_t>().swap(depths);
    std::vector<lit_t>().swap(reprs);
    std::vector<std::uint32_t>().swap(prev);
    std::vector<std::uint32_t>().swap(next);
    std::vector<std::uint32_t>().swap(env_vars);
    std::vector<ref_t>().swap(env_refs);
    std::vector<lit_t>().swap(scratch_clause);
    std::vector<lit_t>().swap(backbone);
    std::vector<lit_t>().swap(partition);
    std::vector<lit_t>().swap(cores[0]);
    std::vector<lit_t>().swap(cores[1]);
    std::vector<sweep_candidate>().swap(m_fresh);
    std::vector<sweep_candidate>().swap(m_fresh_buffer);
    std::vector<lit_t>().swap(m_refined);
    kit.reset();
    solver = nullptr;
    return substituted;
}

void sweeper_t::set_limit_values(std::uint64_t ticks, std::uint32_t clauses, std::uint32_t depth,
                                 std::uint32_t vars) {
    limit_ticks = ticks;
    limit_clauses = clauses;
    limit_depth = depth;
    limit_vars = vars;
}

// Passes on what is left of the round's budget: with a limit of 1000 and 400 ticks used, the kit
// gets 600. Past the limit it gets 0, as the unsigned subtraction would wrap.
void sweeper_t::set_kit_ticks_limit() {
    const std::uint64_t ticks = solver->stat(stat_id::kit_ticks);
    kit->kit_set_ticks_limit(ticks < limit_ticks ? limit_ticks - ticks : 0);
}

bool sweeper_t::kit_ticks_limit_hit(const char* /*label*/) const {
    return solver->stat(stat_id::kit_ticks) >= limit_ticks;
}

bool sweeper_t::root_assigned(lit_t lit) const { return solver->val(lit) != 0; }

bool sweeper_t::active(std::uint32_t var) const { return (solver->m_flags[var] & var_flag::active) != 0; }

// Schedule --------------------------------------------------------------------

void sweeper_t::enqueue_variable_last(std::uint32_t var) {
    prev[var] = last;
    next[var] = c_none;
    if (last == c_none) {
        first = var;
    } else {
        next[last] = var;
    }
    last = var;
}

void sweeper_t::enqueue_variable_first(std::uint32_t var) {
    next[var] = first;
    prev[var] = c_none;
    if (first == c_none) {
        last = var;
    } else {
        prev[first] = var;
    }
    first = var;
}

// The variable must be in the list: for an unlisted one both links are c_none, and first and last
// would be overwritten as if the list held nothing else. Clearing both links afterwards is what
// lets scheduled_variable see that it is gone.
void sweeper_t::dequeue_variable(std::uint32_t var) {
    const std::uint32_t p = prev[var], n = next[var];
    if (p == c_none) {
        first = n;
    } else {
        next[p] = n;
    }
    if (n == c_none) {
        last = p;
    } else {
        prev[n] = p;
    }
    prev[var] = next[var] = c_none;
}

// The last variable has no successor, so it needs its own test; each other listed variable has
// one.
bool sweeper_t::scheduled_variable(std::uint32_t var) const { return var == last || next[var] != c_none; }

// Moves a listed variable to the end that is swept next, or adds it there. Returns false just for
// an inactive variable.
bool sweeper_t::schedule_variable(std::uint32_t var) {
    if (!active(var)) return false;
    if (var == last) return true;
    if (scheduled_variable(var)) dequeue_variable(var);
    enqueue_variable_last(var);
    return true;
}

// Appending in saved order keeps the old sequence, so sweeping resumes with the variables that
// were next in line. Saved variables that are now inactive or occur too often are dropped.
std::uint32_t sweeper_t::reschedule_previously_remaining() {
    std::uint32_t rescheduled = 0;
    std::vector<std::uint32_t>& saved = solver->m_sweep_schedule;
    for (const std::uint32_t var : saved) {
        if (var >= depths.size() || !active(var) || scheduled_variable(var)) continue;
        if (solver->occurrences_variables(var) > limit_clauses) continue;
        enqueue_variable_last(var);
        ++rescheduled;
    }
    saved.clear();
    return rescheduled;
}

// Candidates are sorted by rising occurrence count and each is put at the front, so the rarest
// ends up nearest to `last`. For counts 2, 5 and 9 the list begins 9, 5, 2, followed by the
// rescheduled variables, which are therefore swept first.
std::uint32_t sweeper_t::schedule_fresh() {
    m_fresh.clear();
    const auto vars = static_cast<std::uint32_t>(depths.size());
    for (std::uint32_t var = 0; var < vars; ++var) {
        if (!active(var) || (solver->m_flags[var] & var_flag::sweep) || scheduled_variable(var)) continue;
        const auto occurrences = static_cast<std::uint32_t>(solver->occurrences_variables(var));
        if (occurrences > limit_clauses) continue;
        // The sort looks at the low half alone, so ties keep their variable order.
        m_fresh.push_back((static_cast<std::uint64_t>(var) << 32) | occurrences);
    }
    radix_sort_candidates(m_fresh, m_fresh_buffer);
    for (const sweep_candidate c : m_fresh) enqueue_variable_first(static_cast<std::uint32_t>(c >> 32));
    const auto fresh = static_cast<std::uint32_t>(m_fresh.size());
    m_fresh.clear();
    return fresh;
}

std::uint32_t sweeper_t::incomplete_variables() const {
    std::uint32_t incomplete = 0;
    for (std::uint32_t var = first; var != c_none; var = next[var]) {
        if (solver->m_flags[var] & var_flag::sweep) ++incomplete;
    }
    return incomplete;
}

void sweeper_t::mark_all_scheduled_variables_as_incomplete() {
    for (std::uint32_t var = first; var != c_none; var = next[var]) solver->m_flags[var] |= var_flag::sweep;
}

std::uint32_t sweeper_t::schedule_sweeping() {
    // The saved variables go in first; otherwise schedule_fresh could take them and they would
    // lose their place and be counted as fresh.
    const std::uint32_t rescheduled = reschedule_previously_remaining();
    const std::uint32_t fresh = schedule_fresh();
    const std::uint32_t scheduled = rescheduled + fresh;
    const std::uint32_t incomplete = incomplete_variables();
    solver->ksat_phase("sweep", stat_id::sweep, "scheduled %u variables (%u rescheduled %.0f%%, %u incomplete %.0f%%)",
                       scheduled, rescheduled, percent(rescheduled, scheduled), incomplete,
                       percent(incomplete, scheduled));
    // With no flagged variable left in the schedule a new pass begins, and everything scheduled
    // now belongs to it.
    if (incomplete == 0) mark_all_scheduled_variables_as_incomplete();
    return scheduled;
}

// reschedule_previously_remaining emptied the saved list, so its size here counts this round's
// leftovers alone. A representative scheduled again after its own sweep no longer has the flag and
// does not hold up the completion of the pass.
void sweeper_t::unschedule_sweeping(std::uint32_t swept, std::uint32_t scheduled) {
    std::vector<std::uint32_t>& saved = solver->m_sweep_schedule;
    for (std::uint32_t var = first; var != c_none; var = next[var]) {
        if (active(var)) saved.push_back(var);
    }
    const auto remain = static_cast<std::uint32_t>(saved.size());
    if (remain == 0 || incomplete_variables() == 0) solver->m_stats.inc(stat_id::sweep_completed);
    solver->ksat_phase("sweep", stat_id::sweep, "swept %u variables (%u remain %.0f%%)", swept, remain,
                       percent(remain, scheduled));
}

}  // namespace kis
