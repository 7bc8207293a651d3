// Shrinking of the learned clause: the literals of one level (a block) are
// replaced by the single literal that dominates them on that level, and
// where that fails the block's literals are minimized one by one.

#include <algorithm>

#include "solvers/ksat/core/ksat_solver.h"

namespace kis {

void ksat_solver::reset_shrinkable() {
    for (std::uint32_t idx : m_shrinkable) m_assigned[idx].shrinkable = false;
    m_shrinkable.clear();
}

// 1: the false literal `lit` joins the block; 0: it needs nothing (root
// level, already in the block, or a lower level implied by the clause);
// -1: the block cannot be shrunk.
int ksat_solver::shrink_literal(std::uint32_t block_level, lit_t lit) {
    const std::uint32_t idx = lit_idx(lit);
    assigned_t& a = m_assigned[idx];
    if (a.level == 0 || a.shrinkable) return 0;
    if (a.level < block_level) {
        // Lower-level variables left analyzed by the deduction are literals
        // of the clause, or were removed because the clause implies them.
        if (a.removable || (a.analyzed && a.level < level())) return 0;
        if (m_set.shrink == 3 && minimize_literal(lit_not(lit), static_cast<std::uint32_t>(m_set.minimize_depth))) {
            return 0;
        }
        return -1;
    }
    if (a.level > block_level) return -1;
    a.shrinkable = true;
    m_shrinkable.push_back(idx);
    return 1;
}

// Resolves the block's literals backwards along the trail until one literal
// of the block's level is left; that literal replaces the whole block. The
// result is the number of literals the clause loses, 0 when it fails.
std::uint32_t ksat_solver::shrink_block(std::size_t first, std::size_t last, std::uint32_t block_level,
                                        std::uint32_t max_trail) {
    std::uint32_t open = 0;
    for (std::size_t i = first; i < last; ++i) {
        if (shrink_literal(block_level, m_clause[i]) > 0) ++open;
    }
    std::uint64_t ticks = 0;
    std::size_t t = static_cast<std::size_t>(max_trail) + 1;
    lit_t uip = INVALID_LIT;
    bool failed = false;
    while (!failed) {
        lit_t lit = INVALID_LIT;
        while (t > 0) {
            const lit_t cand = m_trail[--t];
            if (m_assigned[lit_idx(cand)].shrinkable) {
                lit = cand;
                break;
            }
        }
        if (lit == INVALID_LIT) {
            failed = true;
            break;
        }
        if (open == 1) {
            uip = lit;
            break;
        }
        const assigned_t& a = m_assigned[lit_idx(lit)];
        if (a.binary) {
            // A binary reason on a level the clause does not imply fails too:
            // ignoring it would learn a clause the formula does not imply.
            const int r = shrink_literal(block_level, static_cast<lit_t>(a.reason));
            if (r < 0) {
                failed = true;
                break;
            }
            open += static_cast<std::uint32_t>(r);
        } else if (a.reason == INVALID_REF || m_set.shrink < 2) {
            failed = true;
            break;
        } else {
            ++ticks;
            const ref_t ref = a.reason;
            const std::uint32_t size = csize(ref);
            for (std::uint32_t i = 0; i < size; ++i) {
                const lit_t other = clit(ref, i);
                if (other == lit) continue;
                const int r = shrink_literal(block_level, other);
                if (r < 0) {
                    failed = true;
                    break;
                }
                open += static_cast<std::uint32_t>(r);
            }
            if (failed) break;
        }
        --open;
    }
    if (m_set.minimize_ticks != 0) m_stats.add(stat_id::search_ticks, ticks);
    if (failed) {
        reset_shrinkable();
        return 0;
    }
    for (std::size_t i = first; i < last; ++i) m_clause[i] = INVALID_LIT;
    m_clause[first] = lit_not(uip);
    const std::uint32_t uidx = lit_idx(uip);
    if (!m_assigned[uidx].analyzed) {
        m_assigned[uidx].analyzed = true;
        m_analyzed.push_back(uidx);
    }
    // Every variable met on the block's level is implied by the new literal.
    for (std::uint32_t idx : m_shrinkable) {
        assigned_t& a = m_assigned[idx];
        a.shrinkable = false;
        if (!a.removable) {
            a.removable = true;
            m_minimized.push_back(idx);
        }
    }
    m_shrinkable.clear();
    return static_cast<std::uint32_t>(last - first - 1);
}

// The block ending at `end` (the literals before it on one level); returns
// its first position.
std::size_t ksat_solver::minimize_and_shrink_block(std::size_t end, std::uint64_t& shrunken,
                                                   std::uint64_t& minimized) {
    const std::uint32_t block_level = m_assigned[lit_idx(m_clause[end - 1])].level;
    std::size_t first = end;
    std::uint32_t max_trail = 0;
    while (first > 0) {
        const assigned_t& a = m_assigned[lit_idx(m_clause[first - 1])];
        if (a.level > block_level) break;
        max_trail = std::max(max_trail, a.trail);
        --first;
    }
    if (end - first < 2) return first;
    std::uint64_t removed = shrink_block(first, end, block_level, max_trail);
    std::uint64_t min_removed = 0;
    if (removed == 0) {
        for (std::size_t i = first; i < end; ++i) {
            if (minimize_literal(lit_not(m_clause[i]), static_cast<std::uint32_t>(m_set.minimize_depth))) {
                m_clause[i] = INVALID_LIT;
                ++min_removed;
            }
        }
    }
    minimized += min_removed;
    shrunken += removed + min_removed;
    return first;
}

// Groups the literals behind the asserting one by level, highest first, and
// takes the blocks from the back, lowest level first. The removable and
// poisoned marks stay for the caller to reset.
void ksat_solver::ksat_shrink_clause() {
    profile_wrapper timer(kis_profile_module::shrink, &m_profile);
    std::sort(m_clause.begin() + 1, m_clause.end(), [this](lit_t x, lit_t y) {
        const assigned_t& ax = m_assigned[lit_idx(x)];
        const assigned_t& ay = m_assigned[lit_idx(y)];
        return ax.level != ay.level ? ax.level > ay.level : ax.trail > ay.trail;
    });
    std::uint64_t shrunken = 0, minimized = 0;
    std::size_t end = m_clause.size();
    while (end > 0) end = minimize_and_shrink_block(end, shrunken, minimized);
    const auto kept = std::remove(m_clause.begin(), m_clause.end(), INVALID_LIT);
    m_clause.erase(kept, m_clause.end());
    m_stats.add(stat_id::literals_shrunken, shrunken);
    m_stats.add(stat_id::literals_min_shrunken, minimized);
}

}  // namespace kis
