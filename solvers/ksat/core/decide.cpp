// Decisions: the move-to-front queue of focused mode, the score heap of
// stable mode, bumping of analyzed variables and the decision phase.

#include <algorithm>

#include "solvers/ksat/core/ksat_solver.h"

namespace kis {

// Appends the variables in index order, so stamps run from 1 to m_vars and rise along m_next.
// Later code relies on that rise to read queue order from stamps alone.
void ksat_solver::ksat_init_queue() {
    m_queue_first = m_queue_last = m_search_index = -1;
    m_queue_stamp = m_search_stamp = 0;
    for (std::uint32_t idx = 0; idx < m_vars; ++idx) {
        m_prev[idx] = m_next[idx] = -1;
        queue_enqueue(idx);
    }
}

// Links the variable at the back, where the search for a decision starts. It must already be out
// of the list, since its old neighbours are not repaired here.
void ksat_solver::queue_enqueue(std::uint32_t idx) {
    const auto i = static_cast<std::int32_t>(idx);
    m_prev[idx] = m_queue_last;
    m_next[idx] = -1;
    if (m_queue_last >= 0) {
        m_next[static_cast<std::uint32_t>(m_queue_last)] = i;
    } else {
        m_queue_first = i;
    }
    m_queue_last = i;
    // Another increment would wrap to 0 and break the rising order, so the whole queue is
    // renumbered from 1. The variable is already linked here and gets its stamp in that pass.
    if (m_queue_stamp == 0xFFFFFFFFu) {
        reassign_stamps();
    } else {
        m_stamp[idx] = ++m_queue_stamp;
    }
    // The decision scan walks from the search index towards the front, so an unassigned variable
    // at the back must become the index or an older one would be chosen before it.
    if (m_values[pos_lit(idx)] == 0) {
        m_search_index = i;
        m_search_stamp = m_stamp[idx];
    }
}

void ksat_solver::reassign_stamps() {
    m_queue_stamp = 0;
    for (std::int32_t i = m_queue_first; i >= 0; i = m_next[static_cast<std::uint32_t>(i)]) {
        m_stamp[static_cast<std::uint32_t>(i)] = ++m_queue_stamp;
    }
    if (m_search_index >= 0) m_search_stamp = m_stamp[static_cast<std::uint32_t>(m_search_index)];
}

void ksat_solver::ksat_move_to_front(std::uint32_t idx) {
    const auto i = static_cast<std::int32_t>(idx);
    if (i == m_queue_last) return;
    // If an assigned variable carried the index to the back, the next scan would repeat the whole
    // walk from there. A neighbour takes over instead; one exists because the variable is not
    // last.
    if (m_values[pos_lit(idx)] != 0 && i == m_search_index) {
        m_search_index = m_prev[idx] >= 0 ? m_prev[idx] : m_next[idx];
        m_search_stamp = m_stamp[static_cast<std::uint32_t>(m_search_index)];
    }
    const std::int32_t p = m_prev[idx];
    const std::int32_t n = m_next[idx];
    if (p >= 0) {
        m_next[static_cast<std::uint32_t>(p)] = n;
    } else {
        m_queue_first = n;
    }
    if (n >= 0) {
        m_prev[static_cast<std::uint32_t>(n)] = p;
    } else {
        m_queue_last = p;
    }
    queue_enqueue(idx);
}

void ksat_solver::ksat_reset_search_of_queue() {
    m_search_index = m_queue_last;
    if (m_search_index >= 0) m_search_stamp = m_stamp[static_cast<std::uint32_t>(m_search_index)];
}

// The queue must hold at least one unassigned variable, because the index found is used without a
// further check. Storing it lets the next call resume here.
std::uint32_t ksat_solver::last_enqueued_unassigned_variable() {
    std::int32_t i = m_search_index;
    while (i >= 0 && m_values[pos_lit(static_cast<std::uint32_t>(i))] != 0) i = m_prev[static_cast<std::uint32_t>(i)];
    if (i < 0) {
        // The search index fell behind an unassigned variable; rescan from the back.
        for (i = m_queue_last; i >= 0 && m_values[pos_lit(static_cast<std::uint32_t>(i))] != 0;) {
            i = m_prev[static_cast<std::uint32_t>(i)];
        }
    }
    m_search_index = i;
    m_search_stamp = m_stamp[static_cast<std::uint32_t>(i)];
    return static_cast<std::uint32_t>(i);
}

// Parents slide down into the gap and the variable is written once at the end. Equal scores stop
// the climb, so ties cause no moves.
void ksat_solver::heap_up(std::uint32_t idx) {
    std::uint32_t p = m_heap_pos[idx];
    const double s = m_scores[idx];
    while (p > 0) {
        const std::uint32_t parent = (p - 1) / 2;
        const std::uint32_t pv = m_heap[parent];
        if (m_scores[pv] >= s) break;
        m_heap[p] = pv;
        m_heap_pos[pv] = p;
        p = parent;
    }
    m_heap[p] = idx;
    m_heap_pos[idx] = p;
}

void ksat_solver::heap_down(std::uint32_t idx) {
    std::uint32_t p = m_heap_pos[idx];
    const double s = m_scores[idx];
    const auto size = static_cast<std::uint32_t>(m_heap.size());
    while (true) {
        std::uint32_t child = 2 * p + 1;
        if (child >= size) break;
        if (child + 1 < size && m_scores[m_heap[child + 1]] > m_scores[m_heap[child]]) ++child;
        const std::uint32_t cv = m_heap[child];
        if (s >= m_scores[cv]) break;
        m_heap[p] = cv;
        m_heap_pos[cv] = p;
        p = child;
    }
    m_heap[p] = idx;
    m_heap_pos[idx] = p;
}

// INVALID_REF in m_heap_pos marks a variable as off the heap, which makes a repeated push
// harmless.
void ksat_solver::push_heap(std::uint32_t idx) {
    if (m_heap_pos[idx] != INVALID_REF) return;
    m_heap_pos[idx] = static_cast<std::uint32_t>(m_heap.size());
    m_heap.push_back(idx);
    heap_up(idx);
}

void ksat_solver::pop_heap(std::uint32_t idx) {
    const std::uint32_t pos = m_heap_pos[idx];
    if (pos == INVALID_REF) return;
    m_heap_pos[idx] = INVALID_REF;
    const std::uint32_t last = m_heap.back();
    m_heap.pop_back();
    if (last == idx) return;
    m_heap[pos] = last;
    m_heap_pos[last] = pos;
    // The last entry may come from another subtree, so it can be larger than its new parent or
    // smaller than a child. At most one of the two calls moves it.
    heap_up(last);
    heap_down(last);
}

// Assigned variables are discarded only when they surface at the top, so one that becomes
// unassigned again must be pushed back before it can be chosen. At least one unassigned variable
// must be on the heap.
std::uint32_t ksat_solver::largest_score_unassigned_variable() {
    while (true) {
        const std::uint32_t v = m_heap.front();
        if (m_values[pos_lit(v)] == 0) return v;
        const std::uint32_t last = m_heap.back();
        m_heap.pop_back();
        m_heap_pos[v] = INVALID_REF;
        if (last == v) continue;
        m_heap[0] = last;
        m_heap_pos[last] = 0;
        heap_down(last);
    }
}

void ksat_solver::rescale_scores() {
    m_stats.inc(stat_id::rescaled);
    double m = 0.0;
    for (std::uint32_t i = 0; i < m_vars; ++i) m = std::max(m, m_scores[i]);
    ksat_phase("rescale", stat_id::rescaled, "maximum score %g increment %g", m, m_score_increment);
    // One positive factor for scores and increment keeps their order, so the heap needs no repair.
    // With maximum 2e150 and increment 1e150, they become 1 and 0.5.
    const double f = 1.0 / std::max(m_score_increment, m);
    for (std::uint32_t i = 0; i < m_vars; ++i) m_scores[i] *= f;
    m_score_increment *= f;
    ksat_phase("rescale", stat_id::rescaled, "rescaled by factor %g", f);
}

void ksat_solver::bump_score(std::uint32_t idx) {
    m_scores[idx] += m_score_increment;
    // A bump only raises the score, so moving up is enough.
    if (m_heap_pos[idx] != INVALID_REF) heap_up(idx);
    if (m_scores[idx] > 1e150) rescale_scores();
}

// Every variable without a place on the heap gets one (on entering stable mode).
void ksat_solver::ksat_update_scores() {
    for (std::uint32_t idx = 0; idx < m_vars; ++idx) {
        if (m_flags[idx] & var_flag::active) push_heap(idx);
    }
}

// Only active variables are bumped: the units a failed literal leaves
// behind are analyzed too, but are no longer in the queue or on the heap.
void ksat_solver::ksat_bump_analyzed() {
    profile_wrapper timer(kis_profile_module::bump, &m_profile);
    const std::size_t n = m_analyzed.size();
    if (m_stable) {
        for (std::uint32_t idx : m_analyzed) {
            if (m_flags[idx] & var_flag::active) bump_score(idx);
        }
        const double d = m_set.decay * 0.001;
        // Growing the increment has the effect of decaying all older scores without touching them.
        // A decay of 50 gives d = 0.05 and a factor of about 1.053.
        m_score_increment *= 1.0 / (1.0 - d);
        if (m_score_increment > 1e150) rescale_scores();
    } else {
        m_ranks.clear();
        for (std::uint32_t idx : m_analyzed) {
            // The stamp fills the high half, so sorting follows queue order. Variable 3 with stamp
            // 7 sorts after variable 9 with stamp 5, and moving them in turn keeps 3 behind 9.
            // Ranks are taken before any move because moves change stamps.
            m_ranks.push_back((static_cast<std::uint64_t>(m_stamp[idx]) << 32) | idx);
        }
        {
            profile_wrapper sorting(kis_profile_module::sort, &m_profile);
            std::sort(m_ranks.begin(), m_ranks.end());
        }
        for (std::uint64_t rank : m_ranks) {
            const auto idx = static_cast<std::uint32_t>(rank & 0xFFFFFFFFu);
            if (m_flags[idx] & var_flag::active) ksat_move_to_front(idx);
        }
    }
    m_stats.add(stat_id::literals_bumped, n);
}

// Returns a sign, trying the target value, then the saved value, then the initial phase; 0 in
// either table means no value is stored. A forced phase skips both tables, and without m_params
// the result is -1.
int ksat_solver::decide_phase(std::uint32_t idx) {
    const int initial = m_params ? (m_set.phase ? 1 : -1) : -1;
    if (!m_params) {
        m_stats.inc(stat_id::initial_decisions);
        return initial;
    }
    const std::int32_t t = m_set.target_mode;
    // Mode 0 disables targets, mode 1 uses them in stable mode only, and 2 or more uses them in
    // both modes.
    const bool use_target = t != 0 && !m_set.force_phase && (t >= 2 || m_stable);
    if (m_set.force_phase) {
        m_stats.inc(stat_id::initial_decisions);
        return initial;
    }
    if (use_target && m_target[idx] != 0) {
        m_stats.inc(stat_id::target_decisions);
        return m_target[idx];
    }
    if (m_set.phase_saving && m_saved[idx] != 0) {
        m_stats.inc(stat_id::saved_decisions);
        return m_saved[idx];
    }
    m_stats.inc(stat_id::initial_decisions);
    return initial;
}

void ksat_solver::ksat_decide() {
    profile_wrapper timer(kis_profile_module::decide, &m_profile);
    m_stats.inc(stat_id::decisions);
    m_stats.inc(m_stable ? stat_id::stable_decisions : stat_id::focused_decisions);
    const std::uint32_t idx = m_stable ? largest_score_unassigned_variable() : last_enqueued_unassigned_variable();
    const lit_t lit = decide_phase(idx) > 0 ? pos_lit(idx) : lit_not(pos_lit(idx));
    ksat_push_frame(lit);
    ksat_assign_decision(lit);
}

}  // namespace kis
