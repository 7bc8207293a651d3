// Vivification rounds over the learned clauses: the tick budget and its
// split between the tier-2 and the tier-1 round, the choice of candidates,
// their order (occurrence counts of their literals), and the round loop.

#include <algorithm>

#include "solvers/ksat/core/ksat_solver.h"

namespace kis {

namespace {
// Occurrence counters saturate at this value instead of wrapping.
constexpr std::uint32_t c_count_limit = (1u << 31) - 1;
constexpr int c_round_terminated = 16;
constexpr int c_vivify_terminated = 17;

// A zero whole gives 0.0, so callers may pass empty schedules or rounds in which nothing was
// tried.
double percent(std::uint64_t part, std::uint64_t whole) {
    return whole == 0 ? 0.0 : 100.0 * static_cast<double>(part) / static_cast<double>(whole);
}
}  // namespace

// The added 1 keeps the result above zero when both clause counts are zero.
std::uint64_t ksat_solver::vivify_adjustment() const {
    return stat(stat_id::clauses_irredundant) + stat(stat_id::clauses_redundant) + 1;
}

// Runs the tier-2 round first, then the tier-1 round unless the first derived an inconsistency or
// termination was requested. Both get the same effort, scaled by their share of the two weights:
// with tier-1 weight 1 and tier-2 weight 3, tier 2 gets 0.75 of it and tier 1 gets 0.25.
void ksat_solver::ksat_vivify() {
    if (m_inconsistent || !m_params || !pbool(param_id::vivify_use)) return;
    if (stat(stat_id::clauses_redundant) == 0) return;
    const double w1 = static_cast<double>(pint(param_id::vivify_tier1));
    const double w2 = static_cast<double>(pint(param_id::vivify_tier2));
    const double w = w1 + w2;
    // With both weights zero the shares below would divide by zero.
    if (w == 0.0) return;
    m_profile.start(kis_profile_module::vivify);
    m_stats.inc(stat_id::vivifications);
    if (m_debug_mode) m_vivifying = true;
    // The clause stack still holds the last learned clause of the search.
    m_clause.clear();
    // The tick counter is subtracted to turn the absolute limit into an amount. Each round adds
    // the counter back at its own start, so an overrun of the first round does not eat into the
    // second.
    const std::uint64_t effort =
        set_effort_limit(param_id::vivify_effort, stat_id::probing_ticks, vivify_adjustment()) -
        stat(stat_id::probing_ticks);
    vivify_round(true, effort, w2 / w);
    if (!m_inconsistent) {
        if (!check_terminate(c_vivify_terminated)) vivify_round(false, effort, w1 / w);
    }
    m_vivifying = false;
    m_profile.stop(kis_profile_module::vivify);
}

void ksat_solver::vivify_round(bool tier2, std::uint64_t effort, double share) {
    const char* name = tier2 ? "vivify-redundant-tier2" : "vivify-redundant-tier1";
    // Sorting the candidates rewrites literal positions inside the arena, so large clauses are
    // unwatched first and watched again only once the order is final.
    ksat_flush_large_watches();
    std::vector<std::uint32_t>& counts = m_vivify_counts;
    // Counts and marks are indexed by literal, hence two entries per variable; the reason flags
    // below are indexed by variable.
    counts.assign(2 * static_cast<std::size_t>(m_vars), 0);
    if (m_vivify_marks.size() < counts.size()) m_vivify_marks.resize(counts.size(), 0);
    if (m_vivify_redundant_reason.size() < m_vars) m_vivify_redundant_reason.resize(m_vars, 0);
    std::vector<ref_t>& schedule = m_vivify_schedule;
    schedule.clear();
    schedule_vivification_candidates(name, schedule, counts, tier2);
    sort_vivification_candidates(schedule, counts);
    ksat_watch_large_clauses();
    m_large_after_binary = true;

    const std::uint64_t scheduled = schedule.size();
    // The n log n term grants some ticks even when the share is tiny. For 90 scheduled clauses it
    // is 91 * log10(100) = 182, so an effort of 1000 with share 0.25 allows 432 ticks beyond the
    // present counter.
    const std::uint64_t limit = static_cast<std::uint64_t>(static_cast<double>(effort) * share) +
                                static_cast<std::uint64_t>(ksat_nlogpown(scheduled + 1, 1)) +
                                stat(stat_id::probing_ticks);
    const std::uint64_t redundant = stat(stat_id::clauses_redundant);
    ksat_phase(name, stat_id::vivifications, "scheduled %zu clauses %.0f%% of %zu", static_cast<std::size_t>(scheduled),
               percent(scheduled, redundant), static_cast<std::size_t>(redundant));

    std::uint64_t tried = 0, vivified = 0;
    std::vector<lit_t>& lits = m_vivify_lits;
    while (!schedule.empty()) {
        // The limit is tested between clauses only, so the last clause tried may overrun it.
        if (stat(stat_id::probing_ticks) > limit) break;
        if (check_terminate(c_round_terminated)) break;
        // The schedule is sorted worst first, so the best candidate is taken from the back.
        const ref_t ref = schedule.back();
        schedule.pop_back();
        // A clause may have become garbage since it was scheduled; it does not count as tried.
        if (hdr(ref) & clause_header::garbage) continue;
        ++tried;
        if (vivify_clause(ref, lits, counts)) ++vivified;
        // The mark goes whether or not the clause was vivified. Clauses the budget did not reach
        // keep theirs and so come first in a later round.
        hdr(ref) = static_cast<std::uint8_t>(hdr(ref) & ~clause_header::vivify);
        if (m_inconsistent) break;
    }
    // Decisions may still be on the trail here. They are undone without touching the target and
    // best phases.
    if (level() > 0) ksat_backtrack_without_updating_phases(0);
    lits.clear();

    if (!m_quiet) {
        ksat_phase(name, stat_id::vivifications, "vivified %zu clauses %.0f%% out of %zu tried",
                   static_cast<std::size_t>(vivified), percent(vivified, tried), static_cast<std::size_t>(tried));
        if (!m_inconsistent) {
            const std::uint64_t remaining = schedule.size();
            if (remaining == 0) {
                ksat_phase(name, stat_id::vivifications, "all scheduled clauses tried");
            } else {
                ksat_phase(name, stat_id::vivifications, "%zu clauses remain %.0f%% out of %zu scheduled",
                           static_cast<std::size_t>(remaining), percent(remaining, scheduled),
                           static_cast<std::size_t>(scheduled));
                std::uint64_t prioritized = 0;
                for (ref_t r : schedule) prioritized += (hdr(r) & clause_header::vivify) ? 1u : 0u;
                if (prioritized > 0) {
                    ksat_phase(name, stat_id::vivifications, "keeping %zu clauses prioritized %.0f%%",
                               static_cast<std::size_t>(prioritized), percent(prioritized, remaining));
                } else {
                    ksat_phase(name, stat_id::vivifications, "no prioritized clauses left");
                }
            }
        }
    }
    schedule.clear();
    ksat_report(vivified == 0, tier2 ? 'u' : 'v', name);
}

void ksat_solver::count_clause(ref_t ref, std::vector<std::uint32_t>& counts) const {
    const std::uint32_t size = csize(ref);
    for (std::uint32_t i = 0; i < size; ++i) {
        std::uint32_t& c = counts[clit(ref, i)];
        if (c < c_count_limit) ++c;
    }
}

// Collects the redundant clauses whose glue lies in the tier's range. With tier1 = 2 and tier2 =
// 6, the tier-2 round takes glue 3 to 6 and the tier-1 round 0 to 2, so the ranges never overlap.
std::uint64_t ksat_solver::schedule_vivification_candidates(const char* name, std::vector<ref_t>& schedule,
                                                            std::vector<std::uint32_t>& counts, bool tier2) {
    const auto t1 = static_cast<std::uint32_t>(pint(param_id::tier1));
    const auto t2 = static_cast<std::uint32_t>(pint(param_id::tier2));
    const std::uint32_t lower = tier2 ? t1 + 1 : 0;
    const std::uint32_t upper = tier2 ? t2 : t1;
    auto in_range = [&](ref_t ref) {
        const std::uint32_t glue = glue_of(ref);
        return lower <= glue && glue <= upper;
    };
    // First the clauses without the prioritized mark, so that the marked
    // ones end up behind them, then the marked ones while counting.
    for (ref_t ref = 0; ref < m_arena.size(); ref = static_cast<ref_t>(ref + clause_storage_words(ref))) {
        const std::uint8_t f = hdr(ref);
        if ((f & (clause_header::garbage | clause_header::vivify)) || !(f & clause_header::redundant)) continue;
        if (!in_range(ref)) continue;
        if (!simplify_vivification_candidate(ref)) schedule.push_back(ref);
    }
    std::uint64_t prioritized = 0;
    for (ref_t ref = 0; ref < m_arena.size(); ref = static_cast<ref_t>(ref + clause_storage_words(ref))) {
        const std::uint8_t f = hdr(ref);
        if (f & clause_header::garbage) continue;
        // Counting comes before the filters, so irredundant clauses and those of other tiers
        // contribute to the literal counts too.
        count_clause(ref, counts);
        if (!(f & clause_header::redundant) || !(f & clause_header::vivify) || !in_range(ref)) continue;
        if (!simplify_vivification_candidate(ref)) {
            schedule.push_back(ref);
            ++prioritized;
        }
    }
    if (prioritized > 0) {
        ksat_phase(name, stat_id::vivifications, "prioritized %zu clauses %.0f%%", static_cast<std::size_t>(prioritized),
                   percent(prioritized, schedule.size()));
    } else {
        ksat_phase(name, stat_id::vivifications, "prioritizing all %zu scheduled clauses", schedule.size());
        // No marked candidate is left from earlier rounds, so the whole schedule is marked and a
        // new cycle begins.
        for (ref_t ref : schedule) hdr(ref) |= clause_header::vivify;
    }
    return prioritized;
}

// Orders by falling count, equal counts by falling literal. Literals 4, 7, 9 with counts 5, 2, 5
// become 9, 4, 7.
void ksat_solver::vivify_sort_lits_by_counts(std::size_t n, lit_t* lits, const std::vector<std::uint32_t>& counts) {
    if (n == 0) return;
    profile_wrapper timer(kis_profile_module::sort, &m_profile);
    std::sort(lits, lits + n, [&counts](lit_t a, lit_t b) {
        const std::uint32_t ca = counts[a], cb = counts[b];
        return ca > cb || (ca == cb && a > b);
    });
}

void ksat_solver::vivify_sort_clause_by_counts(ref_t ref, const std::vector<std::uint32_t>& counts) {
    std::vector<lit_t>& lits = m_vivify_old;
    clause_lits(ref, lits);
    vivify_sort_lits_by_counts(lits.size(), lits.data(), counts);
    for (std::uint32_t i = 0; i < lits.size(); ++i) set_clit(ref, i, lits[i]);
}

void ksat_solver::sort_vivification_candidates(std::vector<ref_t>& schedule, const std::vector<std::uint32_t>& counts) {
    // The comparison below goes position by position, so every clause must have its literals
    // sorted before the schedule is.
    for (ref_t ref : schedule) vivify_sort_clause_by_counts(ref, counts);
    if (schedule.size() < 2) return;
    profile_wrapper timer(kis_profile_module::sort, &m_profile);
    std::sort(schedule.begin(), schedule.end(),
              [this, &counts](ref_t r, ref_t s) { return worse_candidate(counts, r, s); });
}

// True if r is to be tried after s. Marked clauses beat unmarked ones; otherwise the first
// differing literal decides, and the one with the lower count loses. This groups clauses that
// share their leading literals.
bool ksat_solver::worse_candidate(const std::vector<std::uint32_t>& counts, ref_t r, ref_t s) const {
    const bool rp = (hdr(r) & clause_header::vivify) != 0;
    const bool sp = (hdr(s) & clause_header::vivify) != 0;
    if (sp && !rp) return true;
    if (rp && !sp) return false;
    const std::uint32_t rs = csize(r), ss = csize(s);
    const std::uint32_t n = std::min(rs, ss);
    for (std::uint32_t i = 0; i < n; ++i) {
        const lit_t a = clit(r, i), b = clit(s, i);
        if (a == b) continue;
        const std::uint32_t ca = counts[a], cb = counts[b];
        return ca < cb || (ca == cb && a < b);
    }
    // One clause is a prefix of the other here; the longer one is tried first.
    if (rs != ss) return rs < ss;
    // References are unique, so the order is total and the result of the sort does not depend on
    // the initial schedule order.
    return r < s;
}

}  // namespace kis
