// Conflict analysis: the conflict level, failed literals of level 1, first
// unique implication point, minimization of the learned clause over an
// explicit stack, glue, learning and backjumping, chronological where the
// jump would skip too many levels.

#include <algorithm>

#include "solvers/ksat/core/ksat_solver.h"

namespace kis {

// The literals of a reason: the other literal of a binary clause, or the
// clause's literals without the implied one.
template <typename F>
void ksat_solver::for_each_reason_literal(const assigned_t& a, lit_t implied, F&& f) const {
    if (a.binary) {
        f(static_cast<lit_t>(a.reason));
        return;
    }
    const std::uint32_t size = csize(a.reason);
    for (std::uint32_t i = 0; i < size; ++i) {
        const lit_t lit = clit(a.reason, i);
        if (lit != implied) f(lit);
    }
}

std::uint8_t ksat_solver::ksat_analyze() {
    m_stats.inc(stat_id::conflicts);
    if (m_inconsistent) return static_cast<std::uint8_t>(zb::result_status::unsat);
    profile_wrapper timer(kis_profile_module::analyze, &m_profile);
    if (m_log_level > 0) ZB_LOG_AS(ksat, debug, "ksat_analyze", "%s", conflict_to_log_string("analyzing").c_str());
    // The trail, level and decision-rate averages see the conflict before
    // it is resolved (reason-side bumping reads the decision rate).
    {
        averages_data& avg = averages();
        if (!m_quiet) {
            ksat_update_smooth(avg[smooth_id::level], level());
            const double on_trail = static_cast<double>(m_trail.size() - std::min<std::size_t>(m_unflushed, m_trail.size()));
            ksat_update_smooth(avg[smooth_id::trail], m_active == 0 ? 0.0 : on_trail * 100.0 / m_active);
        }
        const std::uint64_t decisions = stat(stat_id::decisions);
        ksat_update_smooth(avg[smooth_id::decision_rate], static_cast<double>(decisions - avg.last_decisions));
        avg.last_decisions = decisions;
    }
    while (true) {
        std::uint32_t conflict_level = 0;
        bool again = false;
        if (one_literal_on_conflict_level(conflict_level)) {
            // Propagated without learning.
        } else if (conflict_level == 0) {
            return static_cast<std::uint8_t>(zb::result_status::unsat);
        } else if (conflict_level == 1) {
            if (!analyze_failed_literal()) return static_cast<std::uint8_t>(zb::result_status::error);
        } else {
            const int deduced = ksat_deduce_first_uip_clause();
            if (deduced < 0) return static_cast<std::uint8_t>(zb::result_status::error);
            if (deduced > 0) {
                m_clause.clear();
                again = true;
            } else {
                learn_deduced_clause();
            }
        }
        if (!m_analyzed.empty()) {
            if (m_set.bump) ksat_bump_analyzed();
            for (std::uint32_t idx : m_analyzed) m_assigned[idx].analyzed = false;
            m_analyzed.clear();
        }
        if (!again) return static_cast<std::uint8_t>(zb::result_status::unknown);
    }
}

bool ksat_solver::one_literal_on_conflict_level(std::uint32_t& conflict_level) {
    const std::uint32_t size = conflict_size();
    const std::uint32_t current = level();
    std::uint32_t highest = 0, count = 0;
    lit_t forced = INVALID_LIT;
    for (std::uint32_t i = 0; i < size; ++i) {
        const lit_t lit = conflict_lit(i);
        const std::uint32_t lv = m_assigned[lit_idx(lit)].level;
        if (lv > highest) {
            highest = lv;
            count = 1;
            forced = lit;
        } else if (lv == highest) {
            ++count;
            if (count >= 2 && highest == current) break;
        }
    }
    conflict_level = highest;
    if (highest == 0) {
        m_inconsistent = true;
        ksat_check_and_add_empty();
        proof_empty();
        return false;
    }
    // After chronological backtracking the conflict may lie below the current level.
    if (highest < current) ksat_backtrack_after_conflict(highest);
    if (size > 2) watch_highest_conflict_literals(highest);
    if (count > 1) return false;
    ksat_backtrack_after_conflict(highest - 1);
    if (m_conflict.ref == INVALID_REF) {
        ksat_assign_binary(forced, forced == m_conflict.a ? m_conflict.b : m_conflict.a);
    } else {
        ksat_assign_reference(forced, m_conflict.ref);
    }
    return true;
}

// A conflict on level 1: the decision of level 1 fails, and so does every
// level-1 literal through which all its implications reach the conflict (a
// dominator). Walking the trail downwards over the analyzed literals, a
// literal that is the only open one is such a dominator; the walk stops at
// the first reason (or the conflict itself) that holds the failed literal.
// The negations of the dominators, nearest to the conflict first, then the
// failed literal are learned as units on level 0. The analyzed variables
// stay marked for the caller's bumping. False, learning nothing, when a
// reason cannot be read.
bool ksat_solver::analyze_failed_literal() {
    const lit_t failed = lit_not(m_frames.at(1).decision);
    m_clause.clear();
    std::uint32_t open = 0;
    auto mark = [&](lit_t lit) {
        const std::uint32_t idx = lit_idx(lit);
        assigned_t& a = m_assigned[idx];
        if (a.level == 0 || a.analyzed) return;
        a.analyzed = true;
        m_analyzed.push_back(idx);
        ++open;
    };
    bool reached = false;
    const std::uint32_t size = conflict_size();
    for (std::uint32_t i = 0; i < size && !reached; ++i) {
        const lit_t lit = conflict_lit(i);
        if (lit == failed) {
            reached = true;
        } else {
            mark(lit);
        }
    }
    for (std::size_t t = m_trail.size(); t > 0 && !reached;) {
        const lit_t lit = m_trail[--t];
        const assigned_t a = m_assigned[lit_idx(lit)];
        if (!a.analyzed) continue;
        if (open == 1) m_clause.push_back(lit_not(lit));
        if (a.binary) {
            const auto other = static_cast<lit_t>(a.reason);
            if (other == failed) {
                reached = true;
            } else {
                mark(other);
            }
        } else {
            if (a.reason == INVALID_REF || !ksat_dereference_clause(a.reason)) {
                ZB_LOG_AS(ksat, error, "analyze_failed_literal", "Invalid reference <%d> in analyze_failed_literal().",
                          static_cast<int>(a.reason));
                return false;
            }
            const std::uint32_t rsize = csize(a.reason);
            for (std::uint32_t i = 0; i < rsize && !reached; ++i) reached = clit(a.reason, i) == failed;
            if (!reached) {
                for (std::uint32_t i = 0; i < rsize; ++i) {
                    const lit_t other = clit(a.reason, i);
                    if (other != lit) mark(other);
                }
            }
        }
        --open;
    }
    m_clause.push_back(failed);
    ksat_update_learned(0, 1);
    ksat_backtrack_without_updating_phases(0);
    for (lit_t unit : m_clause) ksat_learned_unit(unit);
    m_clause.clear();
    m_iterating = true;
    return true;
}

// The two watched positions of a large conflict get literals of the
// highest levels, so that it stays correctly watched after backtracking.
void ksat_solver::watch_highest_conflict_literals(std::uint32_t conflict_level) {
    const ref_t ref = m_conflict.ref;
    const std::uint32_t size = csize(ref);
    for (std::uint32_t pos = 0; pos < 2; ++pos) {
        std::uint32_t best = pos;
        std::uint32_t best_level = m_assigned[lit_idx(clit(ref, pos))].level;
        for (std::uint32_t k = pos + 1; k < size && best_level != conflict_level; ++k) {
            const std::uint32_t lv = m_assigned[lit_idx(clit(ref, k))].level;
            if (lv > best_level) {
                best = k;
                best_level = lv;
            }
        }
        if (best == pos) continue;
        const lit_t leaving = clit(ref, pos);
        const lit_t entering = clit(ref, best);
        if (best > 1) ksat_unwatch_blocking(leaving, ref);
        set_clit(ref, pos, entering);
        set_clit(ref, best, leaving);
        if (best > 1) ksat_watch_blocking(entering, clit(ref, 1 - pos), ref);
    }
}

bool ksat_solver::analyze_literal(lit_t lit) {
    const std::uint32_t idx = lit_idx(lit);
    assigned_t& a = m_assigned[idx];
    if (a.level == 0) return false;
    ++m_antecedent_size;
    if (a.analyzed) return false;
    a.analyzed = true;
    m_analyzed.push_back(idx);
    ++m_resolvent_size;
    if (a.level == level()) return true;
    m_clause.push_back(lit);
    return false;
}

int ksat_solver::ksat_deduce_first_uip_clause() {
    profile_wrapper timer(kis_profile_module::deduce, &m_profile);
    m_clause.clear();
    m_clause.push_back(INVALID_LIT);  // room for the asserting literal
    m_resolvent_size = 0;
    m_antecedent_size = 0;
    std::uint32_t open = 0, non_root = 0;
    const std::uint32_t size = conflict_size();
    for (std::uint32_t i = 0; i < size; ++i) {
        const lit_t lit = conflict_lit(i);
        if (m_assigned[lit_idx(lit)].level != 0) ++non_root;
        if (analyze_literal(lit)) ++open;
    }
    if (m_conflict.ref != INVALID_REF && size >= 3) mark_clause_as_used(m_conflict.ref);
    const bool strengthen = m_set.on_fly_strengthen;
    std::uint32_t resolved = 0;
    std::size_t t = m_trail.size();
    const std::uint32_t current = level();
    while (true) {
        lit_t uip = INVALID_LIT;
        // Lower-level literals may stand above the conflict level's ones.
        while (t > 0) {
            const lit_t lit = m_trail[--t];
            const assigned_t& a = m_assigned[lit_idx(lit)];
            if (a.analyzed && a.level == current) {
                uip = lit;
                break;
            }
        }
        if (uip == INVALID_LIT) {
            ZB_LOG_AS(ksat, error, "ksat_deduce_first_uip_clause", "Out of range for trail. (trail size = <%d>){%u}",
                      static_cast<int>(m_trail.size()), open);
            return -1;
        }
        if (open == 1) {
            m_clause[0] = lit_not(uip);
            m_stats.add(stat_id::literals_deduced, m_clause.size());
            return 0;
        }
        const assigned_t reason = m_assigned[lit_idx(uip)];
        m_antecedent_size = 1;
        if (reason.binary) {
            if (analyze_literal(static_cast<lit_t>(reason.reason))) ++open;
        } else if (reason.reason == INVALID_REF || !ksat_dereference_clause(reason.reason)) {
            ZB_LOG_AS(ksat, error, "ksat_deduce_first_uip_clause", "Invalid reference <%d> in deduce_first_uip_clause().",
                      static_cast<int>(reason.reason));
            return -1;
        } else {
            const std::uint32_t rsize = csize(reason.reason);
            for (std::uint32_t i = 0; i < rsize; ++i) {
                const lit_t lit = clit(reason.reason, i);
                if (lit != uip && analyze_literal(lit)) ++open;
            }
            mark_clause_as_used(reason.reason);
        }
        --m_resolvent_size;
        // The resolvent is the reason without `uip`: that shorter clause is
        // the new conflict, and on the first step it also subsumes the old one.
        // The reason watches `uip` (positions 0 and 1 are watched), which the
        // strengthening relies on when it moves the watches.
        if (strengthen && !reason.binary && m_antecedent_size >= 3 && m_resolvent_size < m_antecedent_size &&
            (clit(reason.reason, 0) == uip || clit(reason.reason, 1) == uip)) {
            const conflict_t old = m_conflict;
            ksat_on_the_fly_strengthen(reason.reason, uip);
            if (resolved == 0 && old.ref != INVALID_REF && m_resolvent_size < non_root) ksat_on_the_fly_subsume(old.ref);
            return 1;
        }
        ++resolved;
        --open;
    }
}

// Minimizes and shrinks the deduced clause, computes its glue and jump
// level, and learns it.
void ksat_solver::learn_deduced_clause() {
    // Levels of the deduced clause, for the minimization's quick exit.
    for (std::size_t i = 1; i < m_clause.size(); ++i) {
        const std::uint32_t lv = m_assigned[lit_idx(m_clause[i])].level;
        if (m_level_seen.size() <= lv) m_level_seen.resize(lv + 1, 0);
        if (m_level_seen[lv]++ == 0) m_levels.push_back(lv);
    }
    if (m_set.minimize && m_clause.size() > 2) {
        profile_wrapper minimizing(kis_profile_module::minimize, &m_profile);
        // With the deepest shrinking all removal happens block by block.
        if (m_set.shrink <= 2) {
            const std::size_t before = m_clause.size();
            std::size_t j = 1;
            for (std::size_t i = 1; i < m_clause.size(); ++i) {
                const lit_t lit = m_clause[i];
                if (!minimize_literal(lit_not(lit), static_cast<std::uint32_t>(m_set.minimize_depth))) m_clause[j++] = lit;
            }
            m_clause.resize(j);
            m_stats.add(stat_id::literals_minimized, before - j);
        }
        if (m_set.shrink > 0 && m_clause.size() > 2) ksat_shrink_clause();
        for (std::uint32_t idx : m_minimized) {
            m_assigned[idx].poisoned = false;
            m_assigned[idx].removable = false;
        }
        m_minimized.clear();
    }
    for (std::uint32_t lv : m_levels) m_level_seen[lv] = 0;
    m_levels.clear();

    // Glue and the jump level: the second literal carries the highest level below the conflict.
    std::uint32_t jump = 0;
    for (std::size_t i = 1; i < m_clause.size(); ++i) {
        const std::uint32_t lv = m_assigned[lit_idx(m_clause[i])].level;
        if (lv > jump) {
            jump = lv;
            std::swap(m_clause[1], m_clause[i]);
        }
        if (m_level_seen.size() <= lv) m_level_seen.resize(lv + 1, 0);
        if (m_level_seen[lv]++ == 0) m_levels.push_back(lv);
    }
    const auto glue = static_cast<std::uint32_t>(m_levels.size() + 1);
    for (std::uint32_t lv : m_levels) m_level_seen[lv] = 0;
    m_levels.clear();

    analyze_reason_side_literals();
    if (m_set.bump) ksat_bump_analyzed();
    for (std::uint32_t idx : m_analyzed) m_assigned[idx].analyzed = false;
    m_analyzed.clear();

    ksat_update_learned(glue, static_cast<std::uint32_t>(m_clause.size()));
    learn(jump, glue);
    m_clause.clear();
}

// Statistics and averages of a learned clause.
void ksat_solver::ksat_update_learned(std::uint32_t glue, std::uint32_t size) {
    m_stats.inc(stat_id::clauses_learned);
    if (m_stable) m_reluctant.ksat_tick_reluctant();
    m_stats.add(stat_id::literals_learned, size);
    averages_data& avg = averages();
    if (!m_quiet) ksat_update_smooth(avg[smooth_id::size], size);
    ksat_update_smooth(avg[smooth_id::fast_glue], glue);
    ksat_update_smooth(avg[smooth_id::slow_glue], glue);
}

// Reason-side bumping: the variables of the reasons of the learned clause's
// literals join the analyzed ones (and are bumped with them), while the
// decision rate is low. Exceeding the size limit keeps none of them and
// skips the next analyses, one more each time it happens.
void ksat_solver::analyze_reason_side_literals() {
    if (!m_set.bump || !m_set.bump_reasons) return;
    if (m_bump_reasons.count != 0) {
        --m_bump_reasons.count;
        return;
    }
    if (averages()[smooth_id::decision_rate].value >= m_set.bump_reasons_rate) return;
    const std::size_t saved = m_analyzed.size();
    const std::size_t limit = saved * static_cast<std::size_t>(std::max(m_set.bump_reasons_limit, 0));
    for (lit_t lit : m_clause) {
        analyze_reason_side_literal(limit, lit);
        if (m_analyzed.size() > limit) break;
    }
    if (m_analyzed.size() > limit) {
        while (m_analyzed.size() > saved) {
            m_assigned[m_analyzed.back()].analyzed = false;
            m_analyzed.pop_back();
        }
        if (m_bump_reasons.current != UINT32_MAX) ++m_bump_reasons.current;
    } else {
        m_bump_reasons.current /= 2;
    }
    m_bump_reasons.count = m_bump_reasons.current;
}

void ksat_solver::analyze_reason_side_literal(std::size_t limit, lit_t lit) {
    const assigned_t& a = m_assigned[lit_idx(lit)];
    if (!a.binary && a.reason == INVALID_REF) return;
    if (!a.binary) m_stats.inc(stat_id::search_ticks);
    for_each_reason_literal(a, lit_not(lit), [&](lit_t other) {
        if (m_analyzed.size() <= limit) mark_reason_side_literal(other);
    });
}

void ksat_solver::mark_reason_side_literal(lit_t lit) {
    const std::uint32_t idx = lit_idx(lit);
    assigned_t& a = m_assigned[idx];
    if (a.level == 0 || a.analyzed) return;
    a.analyzed = true;
    m_analyzed.push_back(idx);
}

void ksat_solver::mark_clause_as_used(ref_t ref) {
    const std::uint8_t h = hdr(ref);
    if (!(h & clause_header::redundant) || (h & clause_header::keep)) return;
    const std::uint32_t old = used_of(ref);
    set_used(ref, 1);
    const std::uint32_t glue = glue_of(ref);
    const std::uint32_t recomputed = ksat_recompute_glue(ref, glue);
    if (recomputed < glue) {
        ksat_promote_clause(ref, recomputed);
        return;
    }
    if (old != 0 && glue <= static_cast<std::uint32_t>(m_set.tier2)) set_used(ref, 2);
}

// Distinct levels of the clause's literals, counting stops at `limit`.
std::uint32_t ksat_solver::ksat_recompute_glue(ref_t ref, std::uint32_t limit) {
    std::uint32_t count = 0;
    const std::uint32_t size = csize(ref);
    for (std::uint32_t i = 0; i < size && count < limit; ++i) {
        const std::uint32_t lv = m_assigned[lit_idx(clit(ref, i))].level;
        if (m_promote_mark.size() <= lv) m_promote_mark.resize(lv + 1, 0);
        if (m_promote_mark[lv]) continue;
        if (++count == limit) break;
        m_promote_mark[lv] = 1;
        m_promote_levels.push_back(lv);
    }
    for (std::uint32_t lv : m_promote_levels) m_promote_mark[lv] = 0;
    m_promote_levels.clear();
    return count;
}

bool ksat_solver::ksat_promote_clause(ref_t ref, std::uint32_t glue) {
    if (!m_set.promote) return true;
    const auto t1 = static_cast<std::uint32_t>(m_set.tier1);
    const auto t2 = static_cast<std::uint32_t>(m_set.tier2);
    const std::uint32_t m = std::max(t1, t2);
    const std::uint32_t old = glue_of(ref);
    if (glue <= t1) {
        if (old <= t1) return false;
        m_stats.inc(stat_id::clauses_promoted1);
        hdr(ref) |= clause_header::keep;
    } else if (glue <= t2 && old > m) {
        m_stats.inc(stat_id::clauses_promoted2);
        set_used(ref, 2);
    } else if (old <= m) {
        m_stats.inc(stat_id::clauses_kept2);
    } else {
        m_stats.inc(stat_id::clauses_kept3);
        if (m >= glue) return false;
    }
    m_stats.inc(stat_id::clauses_improved);
    set_glue(ref, glue);
    return true;
}

// True when `lit` (false on the trail) is implied by the other literals of
// the learned clause. The depth-first walk runs on an explicit stack, so a
// large depth limit cannot overflow the call stack; results are cached in
// the poisoned and removable marks. Each stack entry is a variable and the
// index of the next reason literal to look at.
bool ksat_solver::minimize_literal(lit_t lit, std::uint32_t depth_limit) {
    const std::uint32_t root = lit_idx(lit);
    const std::uint32_t conflict_level = level();
    // 1: implied (root level, known removable, or a lower-level literal of
    // the clause); 0: not implied (decision, known poisoned, or a level the
    // clause does not touch); -1: look at its reason.
    auto quick = [&](std::uint32_t idx) {
        const assigned_t& a = m_assigned[idx];
        if (a.level == 0 || a.removable || (a.analyzed && a.level < conflict_level)) return 1;
        if (a.reason == INVALID_REF || a.poisoned || a.level >= m_level_seen.size() || m_level_seen[a.level] == 0) {
            return 0;
        }
        return -1;
    };
    const assigned_t& ra = m_assigned[root];
    if (ra.reason == INVALID_REF || ra.level == 0) return ra.level == 0;
    std::vector<std::uint32_t>& stack = m_minimize_stack;
    stack.clear();
    stack.push_back(root);
    stack.push_back(0);
    std::uint64_t ticks = 0;
    bool failed = false;
    while (!stack.empty()) {
        const std::uint32_t idx = stack[stack.size() - 2];
        std::uint32_t& next = stack.back();
        const assigned_t& a = m_assigned[idx];
        const lit_t implied = (m_values[pos_lit(idx)] > 0) ? pos_lit(idx) : lit_not(pos_lit(idx));
        std::uint32_t count = a.binary ? 1 : csize(a.reason);

        bool descended = false;
        while (next < count && !failed) {
            const lit_t other = a.binary ? static_cast<lit_t>(a.reason) : clit(a.reason, next);
            ++next;
            if (other == implied) continue;
            ++ticks;
            const std::uint32_t oidx = lit_idx(other);
            const int v = quick(oidx);
            if (v == 1) continue;
            if (v == 0 || stack.size() / 2 > depth_limit) {
                failed = true;
                break;
            }
            stack.push_back(oidx);
            stack.push_back(0);
            descended = true;
            break;
        }
        if (descended) continue;
        if (failed) break;
        // Every reason literal of idx is implied: idx is removable.
        if (idx != root) {
            m_assigned[idx].removable = true;
            m_minimized.push_back(idx);
        }
        stack.resize(stack.size() - 2);
    }
    if (failed) {
        // Everything still on the stack (above the root) depends on a failure.
        for (std::size_t i = 2; i < stack.size(); i += 2) {
            m_assigned[stack[i]].poisoned = true;
            m_minimized.push_back(stack[i]);
        }
    }
    if (m_set.minimize_ticks != 0) m_stats.add(stat_id::search_ticks, ticks);
    return !failed;
}

// Backtracks to the jump level, or one level below the conflict when the
// jump would skip too many levels, and assigns the asserting literal.
void ksat_solver::learn(std::uint32_t jump, std::uint32_t glue) {
    if (m_clause.size() == 1) {
        ksat_backtrack_after_conflict(determine_new_level(0));
        m_stats.inc(stat_id::learned_units);
        ksat_learned_unit(m_clause[0]);
        m_iterating = true;
        return;
    }
    ksat_backtrack_after_conflict(determine_new_level(jump));
    const ref_t ref = ksat_new_redundant_clause(glue);
    if (m_clause.size() == 2) {
        ksat_assign_binary(m_clause[0], m_clause[1]);
    } else if (ref != INVALID_REF) {
        ksat_assign_reference(m_clause[0], ref);
    }
}

}  // namespace kis
