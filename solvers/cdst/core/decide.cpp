// Decision queue, score heap, decisions and backtracking.
#include <algorithm>
#include <climits>

#include "core/base/random.h"
#include "solvers/cdst/core/internal.h"
#include "solvers/cdst/core/external.h"
#include "solvers/cdst/param/cdst_param.h"

namespace cdst {

// Unlinks `idx`, which must be in the queue. Link 0 means no neighbour, as variables start at 1.
// queue.unassigned is left alone, so a caller removing that variable has to move it.
void InternalState::queue_dequeue(int idx) {
    Link& l = links[static_cast<std::size_t>(idx)];
    if (l.prev != 0) {
        links[static_cast<std::size_t>(l.prev)].next = l.next;
    } else {
        queue.first = l.next;
    }
    if (l.next != 0) {
        links[static_cast<std::size_t>(l.next)].prev = l.prev;
    } else {
        queue.last = l.prev;
    }
    l.prev = l.next = 0;
}

// Appends at the end where the decision search prefers to look. The stamp is not set here; callers
// must give it one that keeps stamps rising from first to last.
void InternalState::queue_enqueue(int idx) {
    Link& l = links[static_cast<std::size_t>(idx)];
    l.prev = queue.last;
    l.next = 0;
    if (queue.last != 0) {
        links[static_cast<std::size_t>(queue.last)].next = idx;
    } else {
        queue.first = idx;
    }
    queue.last = idx;
}

void InternalState::init_queue(int old_max_var, int new_max_var) {
    const bool reverse = cdst_param::get_bool(param_id::reverse);
    for (int v = old_max_var + 1; v <= new_max_var; ++v) {
        const auto i = static_cast<std::size_t>(v);
        // In normal order a new variable goes last with the highest stamp, so higher indices are
        // decided first. In reverse order it goes first with a stamp one below its successor:
        // variables 1 to 3 in an empty queue give the order 3, 2, 1 with stamps -2, -1, 0.
        if (!reverse) {
            queue_enqueue(v);
            bump_stamps[i] = ++stats.bumped;
            update_queue_unassigned(v);
        } else {
            Link& l = links[i];
            l.prev = 0;
            l.next = queue.first;
            if (queue.first != 0) {
                links[static_cast<std::size_t>(queue.first)].prev = v;
                bump_stamps[i] = bump_stamps[static_cast<std::size_t>(queue.first)] - 1;
            } else {
                bump_stamps[i] = 0;
                queue.last = v;
            }
            queue.first = v;
            if (queue.unassigned == 0) update_queue_unassigned(queue.last);
        }
    }
}

void InternalState::shuffle_queue() {
    if (!cdst_param::get_bool(param_id::shuffle) || !cdst_param::get_bool(param_id::shuffle_queue)) return;
    ++stats.shuffled;
    zb::zb_vector<int> list;
    if (cdst_param::get_bool(param_id::shuffle_random)) {
        for (int v = max_var; v >= 1; --v) list.push_back(v);
        zb::random_generator random;
        // Adding the shuffle count gives successive shuffles different seeds while a run stays
        // repeatable.
        random.set_seed(static_cast<unsigned>(cdst_param::get_int(param_id::seed) + stats.shuffled));
        for (int i = 0; i + 1 < max_var; ++i) {
            const int j = random.pick_int(i, max_var - 1);
            std::swap(list[static_cast<std::size_t>(i)], list[static_cast<std::size_t>(j)]);
        }
    } else {
        // Collecting from last to first and appending in that order reverses the queue: 1, 2, 3
        // becomes 3, 2, 1.
        for (int v = queue.last; v != 0; v = links[static_cast<std::size_t>(v)].prev) list.push_back(v);
    }
    queue.first = queue.last = 0;
    for (int v : list) queue_enqueue(v);
    // The new order needs new stamps, rising towards the last variable. With three variables and
    // queue.bumped at 10 they become 8, 9, 10.
    std::int64_t stamp = queue.bumped;
    for (int v = queue.last; v != 0; v = links[static_cast<std::size_t>(v)].prev) bump_stamps[static_cast<std::size_t>(v)] = stamp--;
    update_queue_unassigned(queue.last);
}

void InternalState::shuffle_scores() {
    if (!cdst_param::get_bool(param_id::shuffle) || !cdst_param::get_bool(param_id::shuffle_scores)) return;
    ++stats.shuffled;
    zb::zb_vector<int> list;
    if (cdst_param::get_bool(param_id::shuffle_random)) {
        score_heap.erase();
        for (int v = max_var; v >= 1; --v) list.push_back(v);
        zb::random_generator random;
        random.set_seed(static_cast<unsigned>(cdst_param::get_int(param_id::seed) + stats.shuffled));
        for (int i = 0; i + 1 < max_var; ++i) {
            const int j = random.pick_int(i, max_var - 1);
            std::swap(list[static_cast<std::size_t>(i)], list[static_cast<std::size_t>(j)]);
        }
    } else {
        while (!score_heap.empty()) list.push_back(static_cast<int>(score_heap.pop_front()));
    }
    // Scores restart at 0 and rise along the list, so its last variable becomes the best. Without
    // random order the list runs from best to worst, so the ranking is reversed. The increment
    // ends one above the highest score given.
    score_increment = 0;
    for (int v : list) {
        scores[static_cast<std::size_t>(v)] = score_increment;
        score_increment += 1;
        score_heap.push_back(static_cast<unsigned>(v));
    }
}

// Walks towards the front from queue.unassigned, relying on the variables behind that point being
// assigned. The place found is stored, so the next search does not repeat the walk. At least one
// variable must be unassigned.
int InternalState::next_decision_variable_on_queue() {
    std::int64_t searched = 0;
    int idx = queue.unassigned;
    while (values[idx] != 0) {
        idx = links[static_cast<std::size_t>(idx)].prev;
        ++searched;
    }
    if (searched != 0) {
        stats.searched += searched;
        update_queue_unassigned(idx);
    }
    return idx;
}

// Assigned variables are removed from the heap when they reach its top, not when they are
// assigned; backtrack puts them back. An unassigned variable must be in the heap.
int InternalState::next_decision_variable_with_best_score() {
    int idx;
    while (values[idx = static_cast<int>(score_heap.front())] != 0) score_heap.pop_front();
    return idx;
}

int InternalState::next_decision_variable() {
    return scores_in_use() ? next_decision_variable_with_best_score() : next_decision_variable_on_queue();
}

// Takes the first phase that is set, 0 meaning unset, and returns the signed literal. A saved
// phase under force_saved_phase beats even a forced one. For variable 7 with no forced or target
// phase and a saved phase of -1, the result is -7.
int InternalState::decide_phase(int idx, bool target) {
    const auto i = static_cast<std::size_t>(idx);
    const int initial = opts.phase_use ? 1 : -1;
    int phase = 0;
    if (force_saved_phase) phase = phases.saved[i];
    if (phase == 0) phase = phases.forced[i];
    if (phase == 0 && opts.force_phase) phase = initial;
    if (phase == 0 && target) phase = phases.target[i];
    if (phase == 0) phase = phases.saved[i];
    if (phase == 0) phase = initial;
    return phase * idx;
}

bool InternalState::better_decision(int a, int b) const {
    const auto ia = static_cast<std::size_t>(vidx(a));
    const auto ib = static_cast<std::size_t>(vidx(b));
    if (stable) return scores[ia] > scores[ib];
    return bump_stamps[ia] > bump_stamps[ib];
}

// A full trail is not enough: assumptions take one level apiece and the constraint one more. With
// two assumptions and a constraint the level must be at least 3. Unpropagated literals may still
// hide a conflict.
bool InternalState::satisfied() const {
    const auto assumed = static_cast<std::size_t>(assumptions.size()) + (constraint.empty() ? 0u : 1u);
    if (static_cast<std::size_t>(level()) < assumed) return false;
    if (propagated < trail.size()) return false;
    return trail.size() == static_cast<std::size_t>(max_var);
}

status InternalState::decide() {
    profile_wrapper profile(profiles, profile_module::decide);
    const int lvl = level();
    // The assumption at index `lvl` is the one decided on level lvl + 1, so levels and assumptions
    // have to stay in step.
    if (static_cast<std::size_t>(lvl) < assumptions.size()) {
        const int lit = assumptions[static_cast<std::size_t>(lvl)];
        const signed char v = values[lit];
        if (v < 0) {
            failed_marked = false;
            return status::unsat;
        }
        if (v > 0) {
            // An assumption that already holds still gets a level, with no decision literal.
            // Without it the next call would look at the same assumption again.
            control.push_back(Level{0, static_cast<int>(trail.size()), 0, INT_MAX});
            if (external != nullptr) external->notify_decision();
        } else {
            search_assume_decision(lit);
        }
        return status::unknown;
    }
    if (static_cast<std::size_t>(lvl) == assumptions.size() && !constraint.empty()) {
        int best = 0;
        std::size_t true_at = constraint.size();
        int carried = 0;
        // Shifts the literals one place right during the scan, so a true literal can move to the
        // front and be met first next time. For 4, 5, 6 with 6 true, the array is 0, 4, 5 at the
        // break and then 6, 4, 5.
        for (std::size_t i = 0; i < constraint.size(); ++i) {
            const int lit = constraint[i];
            constraint[i] = carried;
            carried = lit;
            const signed char v = values[lit];
            if (v < 0) continue;
            if (v > 0) {
                true_at = i;
                break;
            }
            if (best == 0 || better_decision(lit, best)) best = lit;
        }
        if (true_at < constraint.size()) {
            constraint[0] = carried;
            control.push_back(Level{0, static_cast<int>(trail.size()), 0, INT_MAX});
            if (external != nullptr) external->notify_decision();
            return status::unknown;
        }
        // Undo the shift: every place holds its right neighbour's old literal.
        for (std::size_t i = 0; i + 1 < constraint.size(); ++i) constraint[i] = constraint[i + 1];
        // In the same example without a true literal, 0, 4, 5 has become 4, 5, 5 and the last
        // place takes back 6.
        constraint.back() = carried;
        if (best != 0) {
            search_assume_decision(best);
            return status::unknown;
        }
        // No literal of the constraint can be made true under the assumptions; the flag tells this
        // from a failed assumption.
        constraint_failed = true;
        failed_marked = false;
        return status::unsat;
    }
    ++stats.decisions;
    // A result of 0 leaves the choice to the solver's own heuristics.
    int lit = ask_decision();
    if (lit == 0) {
        const int idx = next_decision_variable();
        const bool target = opts.target_mode > 1 || (opts.target_mode == 1 && stable);
        lit = decide_phase(idx, target);
    }
    search_assume_decision(lit);
    return status::unknown;
}

// Keeps the phases of the longest conflict-free trail prefix seen. With target_assigned at 80, a
// prefix of 95 replaces the target and one of 60 does not. After a rephase, the first conflict
// resets the target length, and for 'B' the best length too, so a shorter prefix can win again.
void InternalState::update_target_and_best() {
    bool reset = false;
    if (rephased != 0 && stats.conflicts > last.rephase_conflicts) {
        reset = true;
        target_assigned = 0;
        if (rephased == 'B') best_assigned = 0;
    }
    if (no_conflict_until > target_assigned) {
        copy_phases(phases.target);
        target_assigned = no_conflict_until;
    }
    if (no_conflict_until > best_assigned) {
        copy_phases(phases.best);
        best_assigned = no_conflict_until;
    }
    if (reset) {
        report(rephased);
        rephased = 0;
    }
}

// Returns to `new_level`, which must not be above the current level. The trail need not be sorted
// by level, so literals from lower levels found in the removed part are kept and moved down.
void InternalState::backtrack(int new_level) {
    if (new_level == level()) return;
    ++stats.backtracks;
    // Has to run before the trail is cut, because no_conflict_until is lowered further down.
    update_target_and_best();
    const auto assigned = static_cast<std::size_t>(control[static_cast<std::size_t>(new_level) + 1].trail);
    if (external != nullptr) external->notify_backtrack(new_level);
    if (propagator_connected && !propagator_lazy && notified > assigned) notified = assigned;
    std::size_t j = assigned;
    for (std::size_t i = assigned; i < trail.size(); ++i) {
        const int lit = trail[i];
        const int idx = vidx(lit);
        Var& v = var_table[static_cast<std::size_t>(idx)];
        if (v.level > new_level) {
            values[lit] = 0;
            values[-lit] = 0;
            if (!score_heap.contains(static_cast<unsigned>(idx))) score_heap.push_back(static_cast<unsigned>(idx));
            // The queue search moves towards the front only, so a freed variable with a higher
            // stamp than the starting point would be passed over unless the start moves to it.
            if (bump_stamps[static_cast<std::size_t>(idx)] > queue.bumped) update_queue_unassigned(idx);
        } else {
            // With `assigned` at 10 and a trail of 14, a single kept literal moves to place 10 and
            // the trail ends with 11 entries.
            v.trail = static_cast<int>(j);
            trail[j++] = lit;
        }
    }
    const bool kept = j != assigned;
    trail.resize(j);
    // Going back to `assigned` means that kept literals are propagated again from their new
    // places.
    if (propagated > assigned) propagated = assigned;
    if (probe_propagated > assigned) probe_propagated = assigned;
    if (no_conflict_until > assigned) no_conflict_until = assigned;
    full_propagated = 0;
    if (kept && external != nullptr) external->notify_assignments();
    control.resize(static_cast<std::size_t>(new_level) + 1);
    if (new_level == 0) external_propagation_done = false;
}

}  // namespace cdst
