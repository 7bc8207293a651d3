// Binary-clause backbone: candidate literals are probed on the binary
// implication graph only; a probe that falsifies a binary clause has a
// dominator literal implying both falsified literals, and the negation of
// that dominator holds in every model. Probes of one round stack up on the
// trail above the root and are undone together at the end of the round.

#include <algorithm>

#include "core/services/log.h"
#include "solvers/ksat/core/ksat_solver.h"

namespace kis {

namespace {

// Both values fill the reason slot of trail entries that have no antecedent: a probed candidate
// and a unit derived during the round. backbone_analyze stops at either one, because no implying
// literal can be read from it.
constexpr lit_t c_decision_reason = INVALID_LIT;
constexpr lit_t c_unit_reason = INVALID_LIT - 1;

std::uint8_t backbone_bit(lit_t lit) { return (lit & 1u) ? var_flag::backbone1 : var_flag::backbone0; }

}  // namespace

void ksat_solver::ksat_binary_clauses_backbone() {
    if (m_inconsistent || !m_params || pint(param_id::backbone) == 0) return;
    if (check_terminate(2)) return;
    profile_wrapper timer(kis_profile_module::backbone, &m_profile);
    // The counter goes up before compute_backbone, which multiplies its round allowance by it;
    // with a counter still at zero no round would run.
    m_stats.inc(stat_id::backbone_computations);
    const std::uint64_t units = compute_backbone();
    ksat_report(units == 0, 'b', "backbone");
}

// Literals marked by an earlier call come first, so a budget that runs out is spent on them before
// the unmarked ones.
void ksat_solver::schedule_backbone_candidates(std::vector<lit_t>& candidates) const {
    candidates.clear();
    for (int marked = 1; marked >= 0; --marked) {
        for (std::uint32_t idx = 0; idx < m_vars; ++idx) {
            const std::uint8_t f = m_flags[idx];
            if (!(f & var_flag::active)) continue;
            for (lit_t lit = pos_lit(idx); lit <= lit_not(pos_lit(idx)); ++lit) {
                if (((f & backbone_bit(lit)) != 0) == (marked == 1)) candidates.push_back(lit);
            }
        }
        // Once the marked pass took both literals of every active variable, the unmarked pass
        // could add nothing. With 3 active variables that is the case at 6 candidates.
        if (marked == 1 && candidates.size() == 2 * static_cast<std::size_t>(m_active)) break;
    }
}

// Gives the surviving candidates priority in the next call, but only when none of them is marked
// already. If two survive and one still has its bit, nothing changes and that one goes first next
// time; if neither has it, both get it. Inactive variables are ignored, so this runs after the
// units were learned at the root.
void ksat_solver::keep_backbone_candidates(const std::vector<lit_t>& candidates) {
    std::size_t active = 0, marked = 0;
    for (lit_t lit : candidates) {
        const std::uint8_t f = m_flags[lit_idx(lit)];
        if (!(f & var_flag::active)) continue;
        ++active;
        marked += (f & backbone_bit(lit)) != 0;
    }
    if (active == 0 || marked != 0) return;
    for (lit_t lit : candidates) {
        std::uint8_t& f = m_flags[lit_idx(lit)];
        if (f & var_flag::active) f |= backbone_bit(lit);
    }
}

// The literal must be unassigned, which is not checked here. The antecedent goes to
// m_backbone_reason and the reason field of m_assigned stays as it is.
void ksat_solver::backbone_assign(lit_t lit, std::uint32_t level, lit_t reason) {
    m_values[lit] = 1;
    m_values[lit_not(lit)] = -1;
    m_trail.push_back(lit);
    m_assigned[lit_idx(lit)].level = level;
    m_backbone_reason[lit_idx(lit)] = reason;
}

void ksat_solver::backbone_backtrack(std::size_t trail_size) {
    while (m_trail.size() > trail_size) {
        const lit_t lit = m_trail.back();
        m_trail.pop_back();
        m_values[lit] = 0;
        m_values[lit_not(lit)] = 0;
    }
}

// Returns true on a conflict and then hands back both falsified literals of the clause. By that
// time `propagated` has moved past the literal whose watches held the conflict, so the caller has
// to reset it when it undoes the trail.
bool ksat_solver::backbone_propagate(std::size_t& propagated, std::uint32_t level, litpair& conflict) {
    const std::vector<watch_unit>& store = m_watch_store.stack_data;
    std::uint64_t ticks = 0;
    const std::size_t start = propagated;
    bool failed = false;
    while (propagated < m_trail.size() && !failed) {
        const lit_t lit = m_trail[propagated++];
        const lit_t neg = lit_not(lit);
        const watch_block& block = m_watches[neg];
        std::uint64_t scanned = 0;
        for (std::uint64_t i = 0; i < block.size; ++i) {
            const watch_unit& w = store[block.begin + i];
            ++scanned;
            if (!w.binary()) {
                // A large watch takes two units, and the second must be skipped or it would be
                // read as a watch of its own. If binary watches come first, the scan can end at
                // the first large one.
                if (m_large_after_binary) break;
                ++i;
                continue;
            }
            const lit_t other = w.value();
            const std::int8_t v = val(other);
            if (v > 0) continue;
            if (v < 0) {
                conflict = litpair{neg, other};
                failed = true;
                break;
            }
            backbone_assign(other, level, lit);
        }
        // An empty list costs 1 tick and 33 scanned watches cost 1 + (33 + 31) / 32 = 3. The
        // literal that runs into the conflict is not charged.
        if (!failed) ticks += 1 + (scanned + 31) / 32;
    }
    const std::uint64_t n = propagated - start;
    m_stats.add(stat_id::backbone_propagations, n);
    m_stats.add(stat_id::probing_propagations, n);
    m_stats.add(stat_id::propagations, n);
    m_stats.add(stat_id::backbone_ticks, ticks);
    m_stats.add(stat_id::probing_ticks, ticks);
    m_stats.add(stat_id::ticks, ticks);
    return failed;
}

// The literal where the implication chains of the two falsified literals
// meet, or INVALID_LIT when the trail does not show one.
lit_t ksat_solver::backbone_analyze(const litpair& conflict, std::size_t root_size) {
    std::vector<std::uint32_t>& marked = m_backbone_marked;
    marked.clear();
    auto mark = [&](std::uint32_t idx) {
        m_assigned[idx].analyzed = true;
        marked.push_back(idx);
    };
    mark(lit_idx(conflict.first));
    if (!m_assigned[lit_idx(conflict.second)].analyzed) mark(lit_idx(conflict.second));
    lit_t dominator = INVALID_LIT;
    // Walking the trail backwards replaces each marked literal by its reason. A reason lies
    // earlier on the trail than what it implies, so a reason that is already marked is the tip of
    // the other chain, and the chains meet there. Example: a implies b and c, and the clause {not
    // b, not c} fails. c marks a, then b finds a marked, so a is the dominator.
    for (std::size_t i = m_trail.size(); i > root_size && dominator == INVALID_LIT; --i) {
        const lit_t lit = m_trail[i - 1];
        if (!m_assigned[lit_idx(lit)].analyzed) continue;
        const lit_t reason = m_backbone_reason[lit_idx(lit)];
        if (reason == c_decision_reason || reason == c_unit_reason) {
            ZB_LOG_AS(ksat, error, "backbone_analyze", "Invalid reason in assigned values: lit = <%d>, lit index = <%d>",
                      static_cast<int>(lit), static_cast<int>(lit_idx(lit)));
            break;
        }
        if (m_assigned[lit_idx(reason)].analyzed) {
            dominator = reason;
        } else {
            mark(lit_idx(reason));
        }
    }
    // The analyzed flags live in the shared m_assigned entries and must all be down again before
    // the next analysis.
    for (std::uint32_t idx : marked) m_assigned[idx].analyzed = false;
    marked.clear();
    return dominator;
}

std::uint64_t ksat_solver::compute_backbone() {
    std::vector<lit_t>& candidates = m_backbone_candidates;
    schedule_backbone_candidates(candidates);
    if (m_backbone_reason.size() < m_vars) m_backbone_reason.resize(m_vars, c_decision_reason);
    const std::uint64_t implied_before = stat(stat_id::backbone_implied);
    const std::uint64_t ticks_limit =
        set_effort_limit(param_id::backbone_effort, stat_id::backbone_ticks, std::uint64_t{m_active} + 1);
    const auto rounds_per = static_cast<std::uint64_t>(std::max(pint(param_id::backbone_rounds), std::int32_t{0}));
    const auto max_rounds = static_cast<std::uint64_t>(std::max(pint(param_id::backbone_max_rounds), std::int32_t{0}));
    // The allowance grows with the number of calls up to a fixed cap: with 10 rounds per call and
    // a cap of 25, the first three calls get 10, 20 and 25. If either option is zero or negative,
    // no round runs.
    const std::uint64_t round_limit = std::min(rounds_per * stat(stat_id::backbone_computations), max_rounds);
    std::vector<lit_t>& units = m_backbone_units;
    units.clear();
    std::uint64_t rounds = 0;
    while (round_limit != 0 && !m_inconsistent) {
        if (stat(stat_id::backbone_ticks) > ticks_limit || check_terminate(0)) break;
        // Units learned by earlier rounds have grown the root trail.
        const std::size_t root_size = m_trail.size();
        ++rounds;
        m_stats.inc(stat_id::backbone_rounds);
        const std::size_t units_before = units.size();
        const std::uint32_t active_before = m_active;
        lit_t failed = INVALID_LIT;
        std::uint32_t level = 0;
        std::size_t propagated = root_size;
        std::size_t kept = 0;
        std::size_t i = 0;
        for (; i < candidates.size(); ++i) {
            const lit_t lit = candidates[i];
            const std::int8_t v = val(lit);
            // The trail is closed under binary implication and free of conflict here, so probing a
            // literal that is already true would reach only true literals and could not fail. It
            // is dropped and loses its mark.
            if (v > 0) {
                m_flags[lit_idx(lit)] &= static_cast<std::uint8_t>(~backbone_bit(lit));
                continue;
            }
            if (v < 0) {
                // A literal falsified above level 0 may owe that only to an earlier probe of this
                // round, so it is kept for a later round. At level 0 its negation holds for good
                // and it is dropped.
                if (m_assigned[lit_idx(lit)].level != 0) candidates[kept++] = lit;
                continue;
            }
            if (stat(stat_id::backbone_ticks) > ticks_limit || check_terminate(1)) break;
            const std::size_t trail_size = m_trail.size();
            ++level;
            m_stats.inc(stat_id::backbone_probes);
            backbone_assign(lit, level, c_decision_reason);
            litpair conflict{};
            if (!backbone_propagate(propagated, level, conflict)) {
                candidates[kept++] = lit;
                continue;
            }
            const lit_t d = backbone_analyze(conflict, root_size);
            backbone_backtrack(trail_size);
            --level;
            // Entries below trail_size were propagated before this probe; only what is assigned
            // from here on still needs it.
            propagated = trail_size;
            if (d == INVALID_LIT) {
                candidates[kept++] = lit;
                continue;
            }
            // The probe implies d, so by contraposition the negation of d also falsifies the
            // probed literal. That is why the candidate is not put back.
            units.push_back(lit_not(d));
            m_stats.inc(stat_id::backbone_units);
            backbone_assign(lit_not(d), level, c_unit_reason);
            if (backbone_propagate(propagated, level, conflict)) {
                failed = lit_not(d);
                ++i;
                break;
            }
        }
        // Candidates not reached because of a spent budget or a failed unit are carried over.
        // Since kept never exceeds i, the list can be compacted in place.
        for (; i < candidates.size(); ++i) candidates[kept++] = candidates[i];
        candidates.resize(kept);
        // Has to happen before the trail is undone, because the values show which probes
        // succeeded. With candidates a and not a, probing a succeeds and makes not a false; this
        // pass drops a and leaves not a for the next round.
        if (failed == INVALID_LIT) {
            kept = 0;
            for (lit_t lit : candidates) {
                if (val(lit) > 0) {
                    m_flags[lit_idx(lit)] &= static_cast<std::uint8_t>(~backbone_bit(lit));
                } else {
                    candidates[kept++] = lit;
                }
            }
            candidates.resize(kept);
        }
        backbone_backtrack(root_size);
        // Units were assigned only on the temporary trail so far and are learned again at the
        // root. Propagating one may already satisfy a later one, which is skipped, or falsify it,
        // which makes the formula inconsistent.
        if (failed == INVALID_LIT && units.size() > units_before) {
            for (std::size_t u = units_before; u < units.size() && !m_inconsistent; ++u) {
                const lit_t unit = units[u];
                if (val(unit) > 0) continue;
                if (val(unit) < 0) {
                    root_inconsistent();
                    break;
                }
                learn_root_unit(unit);
                probing_propagate();
            }
            if (m_inconsistent) break;
        }
        m_stats.add(stat_id::backbone_implied, active_before - m_active);
        // The unit holds in every model, yet propagating it ran into a conflict. It alone is
        // learned at the root, and the search for further units ends here.
        if (failed != INVALID_LIT) {
            if (!m_inconsistent && val(failed) == 0) {
                learn_root_unit(failed);
                probing_propagate();
            } else if (!m_inconsistent && val(failed) < 0) {
                root_inconsistent();
            }
            break;
        }
        if (candidates.empty() || rounds >= round_limit) break;
    }
    if (m_inconsistent) {
        ksat_phase("backbone", stat_id::backbone_computations, "inconsistent binary clauses");
    } else {
        keep_backbone_candidates(candidates);
        if (m_metrics) {
            ksat_phase("backbone", stat_id::backbone_computations, "found %zu backbone literals %zu implied in %zu rounds",
                       units.size(), static_cast<std::size_t>(stat(stat_id::backbone_implied) - implied_before),
                       static_cast<std::size_t>(rounds));
        }
    }
    return units.size();
}

}  // namespace kis
