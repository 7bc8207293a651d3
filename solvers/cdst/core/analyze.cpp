// Conflict analysis, clause learning, bumping and backjumping.
#include <algorithm>
#include <climits>

#include "solvers/cdst/core/internal.h"
#include "core/services/log.h"
#include "solvers/cdst/core/external.h"
#include "solvers/cdst/core/proof.h"

namespace cdst {

// Turns a conflict into a learned clause and a new search position. analyze resolves the conflict
// with reasons taken backwards from the trail until one literal of the conflict level is left,
// while analyze_literal fills analyzed, levels, clause and the proof chains. Before backtracking,
// the clause is minimized, its variables are bumped and it is stored, since those steps still read
// the old levels. The trail is then cut back and the remaining literal is assigned with the new
// clause as its reason. The seen flags and level records are shared by these steps and must be
// cleared before the next conflict.
void InternalState::learn_empty_clause() {
    ZB_LOG_AS(cdst, info, "learn_empty_clause", "Learned empty clause (count = %zd)", clauses.size());
    build_chain_for_empty();
    if (external != nullptr && external->has_solution()) external->check_no_solution_after_learning_empty_clause();
    conflict_id = ++clause_id;
    inconsistent = true;
    if (proof) proof->add_derived_empty_clause(conflict_id, lrat_chain);
    lrat_chain.clear();
}

// Counts the distinct decision levels among the literals of the clause: literals on levels 3, 3, 5
// and 7 give 3.
int InternalState::recompute_glue(Clause* c) {
    // Pseudo levels of assumptions and the constraint can outnumber variables.
    if (glue_stamps.size() < control.size()) glue_stamps.resize(2 * control.size(), 0);
    // The running counter doubles as the stamp, so marks left by earlier calls never match and the
    // array needs no clearing between calls.
    const std::int64_t stamp = ++stats.glue_recomputed;
    int res = 0;
    for (int lit : *c) {
        const auto l = static_cast<std::size_t>(var(lit).level);
        if (glue_stamps[l] != stamp) {
            glue_stamps[l] = stamp;
            ++res;
        }
    }
    return res;
}

// Records that the clause took part in a conflict. For redundant clauses that are neither kept nor
// hyper, the glue is recomputed under the current assignment, and a smaller value promotes the
// clause. Otherwise a clause within the tier 2 glue that was already marked used gets the stronger
// mark 2.
void InternalState::bump_clause(Clause* c) {
    const std::uint8_t old_used = c->used;
    c->used = 1;
    if (!c->redundant() || c->keep() || c->hyper()) return;
    const int new_glue = recompute_glue(c);
    if (new_glue < c->glue) {
        promote_clause(c, new_glue);
    } else if (old_used != 0 && c->glue <= opts.reduce_tier2_glue) {
        c->used = 2;
    }
}

// Adds one antecedent literal to the resolvent. antecedent_size grows for a non-root literal even
// if it was seen before, while resolvent_size grows only on first sight; analyze compares the two
// to detect strengthening. open counts the resolvent's literals on the current level, and these
// stay out of clause until the UIP is known.
void InternalState::analyze_literal(int lit, int& open, int& resolvent_size, int& antecedent_size) {
    Var& v = var(lit);
    Flags& f = flags(lit);
    if (v.level == 0) {
        // Root-level literals drop out of the resolvent, but an LRAT proof must cite the unit that
        // falsifies them. The seen flag keeps each such unit from being cited twice.
        if (f.has(Flags::seen) || !lrat()) return;
        f.set(Flags::seen);
        unit_analyzed.push_back(lit);
        unit_chain.push_back(unit_ids[vlit(-lit)]);
        return;
    }
    ++antecedent_size;
    if (f.has(Flags::seen)) return;
    f.set(Flags::seen);
    analyzed.push_back(lit);
    if (v.level < level()) clause.push_back(lit);
    Level& l = control[static_cast<std::size_t>(v.level)];
    // The first literal seen on a level registers that level, so the size of levels later yields
    // the glue, and clear_analyzed_levels knows which records to reset.
    if (l.seen_count++ == 0) levels.push_back(v.level);
    if (v.trail < l.seen_trail) l.seen_trail = v.trail;
    ++resolvent_size;
    if (v.level == level()) ++open;
}

// For the conflict itself uip is 0, which matches no literal, so the whole clause is read. For a
// reason, the propagated literal is skipped because it is the pivot being resolved away.
void InternalState::analyze_reason(int uip, Clause* reason, int& open, int& resolvent_size, int& antecedent_size) {
    bump_clause(reason);
    if (lrat()) lrat_chain.push_back(reason->id);
    for (int lit : *reason) {
        if (lit != uip) analyze_literal(lit, open, resolvent_size, antecedent_size);
    }
}

// Returns the highest level in the conflict and sets forced to the literal on it if that literal
// is alone there, otherwise to 0. Levels 5, 3, 3 give 5 and the first literal; levels 5, 5, 3 give
// 5 and 0. It also moves the two highest literals into the watched positions, so that the watches
// are right once the trail is cut.
int InternalState::find_conflict_level(int& forced) {
    int res = 0;
    int count = 0;
    forced = 0;
    for (int lit : *conflict) {
        const int l = var(lit).level;
        if (l > res) {
            res = l;
            forced = lit;
            count = 1;
        } else if (l == res) {
            ++count;
            // Two literals on the current level settle both answers: no higher level exists and
            // nothing is forced.
            if (res == level() && count > 1) break;
        }
    }
    Clause* c = conflict;
    const int size = c->size;
    for (int i = 0; i < 2 && i < size; ++i) {
        const int lit = (*c)[i];
        int highest = var(lit).level;
        int pos = -1;
        for (int k = i + 1; k < size; ++k) {
            const int l = var((*c)[k]).level;
            if (l > highest) {
                highest = l;
                pos = k;
                if (l == res) break;
            }
        }
        if (highest == var(lit).level && var(lit).level == res) continue;
        if (pos < 0) continue;
        // Positions 0 and 1 are both watched already, so a swap between them leaves the watch
        // lists alone. A literal coming from position 2 or beyond needs the old watch removed here
        // and a new one added after the swap.
        if (pos > 1) {
            zb::zb_vector<Watch>& ws = watch_list(lit);
            for (std::size_t w = 0; w < ws.size(); ++w) {
                if (ws[w].clause == c) {
                    ws.erase(ws.begin() + static_cast<std::ptrdiff_t>(w));
                    break;
                }
            }
        }
        std::swap((*c)[i], (*c)[pos]);
        if (pos > 1) watch_literal((*c)[i], (*c)[1 - i], c);
    }
    if (count != 1) forced = 0;
    return res;
}

// Chooses a level between the computed jump level and one below the current level. Staying higher
// than the jump keeps more of the trail, at the price of a literal assigned above the level its
// reason implies.
int InternalState::determine_actual_backtrack_level(int jump) {
    const int lvl = level();
    if (!opts.chrono_use && !propagator_connected) return jump;
    if (opts.chrono_always) {
        ++stats.chronological;
        return lvl - 1;
    }
    // A jump of a single level leaves nothing to save, and a jump into the assumption levels is
    // taken as it is.
    if (jump >= lvl - 1 || jump < static_cast<int>(assumptions.size())) return jump;
    // With a limit of 100, a conflict on level 250 with jump level 20 would undo 230 levels, so
    // only one level is undone and the result is 249.
    if (lvl - jump > opts.chrono_level_limit) {
        ++stats.chronological;
        return lvl - 1;
    }
    if (!opts.chrono_reuse_trail) return jump;
    // Looks for the most important variable on the trail above the jump level, by score or by bump
    // stamp. Levels up to the one where it was assigned are worth keeping, since the search would
    // probably pick it again soon.
    const auto start = static_cast<std::size_t>(control[static_cast<std::size_t>(jump) + 1].trail);
    int best = 0;
    int best_pos = -1;
    const bool use_scores = scores_in_use();
    for (std::size_t i = start; i < trail.size(); ++i) {
        const int idx = vidx(trail[i]);
        if (best == 0) {
            best = idx;
            best_pos = static_cast<int>(i);
            continue;
        }
        bool better;
        if (use_scores) {
            const double a = scores[static_cast<std::size_t>(idx)];
            const double b = scores[static_cast<std::size_t>(best)];
            better = a > b || (a == b && idx < best);
        } else {
            better = bump_stamps[static_cast<std::size_t>(idx)] > bump_stamps[static_cast<std::size_t>(best)];
        }
        if (better) {
            best = idx;
            best_pos = static_cast<int>(i);
        }
    }
    if (best == 0) return jump;
    // Climbs while the next level starts at or before the best variable. With jump 3, levels 4, 5
    // and 6 starting at trail positions 20, 26 and 31, and the best variable at 28, the result is
    // 5. The bound lvl - 1 ensures that the conflict level is undone.
    int r = jump;
    while (r < lvl - 1 && control[static_cast<std::size_t>(r) + 1].trail <= best_pos) ++r;
    if (r != jump) ++stats.chronological;
    return r;
}

namespace {

// Packs the level into the high half and the trail position into the low half, then complements
// the key, so an ascending sort puts the highest level first and, within a level, the latest
// assignment. Level 5 at position 40 comes before level 5 at 38, and both before level 3 at 45.
struct trail_negative_rank {
    const InternalState* s;
    std::uint64_t operator()(int lit) const {
        const Var& v = s->var(lit);
        return ~((static_cast<std::uint64_t>(static_cast<unsigned>(v.level)) << 32) |
                 static_cast<std::uint64_t>(static_cast<unsigned>(v.trail)));
    }
};

}  // namespace

// Stores the learned clause and reports the jump level. An empty or unit clause yields no clause
// object and jump level 0. It must run before backtracking, because the sort reads the levels and
// trail positions of literals about to be unassigned.
Clause* InternalState::new_driving_clause(int glue, int& jump) {
    const std::size_t size = clause.size();
    if (size == 0) {
        jump = 0;
        return nullptr;
    }
    if (size == 1) {
        iterating = true;
        jump = 0;
        return nullptr;
    }
    const trail_negative_rank rank{this};
    if (static_cast<std::int64_t>(size) > opts.radix_sort_limit) {
        rsort(clause, sort_buffer, rank);
    } else {
        std::sort(clause.begin(), clause.end(), [&](int a, int b) { return rank(a) < rank(b); });
    }
    // After sorting, the UIP literal is first, being alone on the conflict level, and clause[1]
    // has the highest level of the rest. Backtracking to that level leaves the clause unit, and
    // these two literals stand in the watched positions.
    jump = var(clause[1]).level;
    Clause* c = new_learned_redundant_clause(glue);
    c->used = static_cast<std::uint8_t>(glue <= opts.reduce_tier2_glue ? 2 : 1);
    return c;
}

// The reason `c` loses `uip` (and its root-level literals) in place.
void InternalState::otfs_strengthen_clause(Clause* c, int uip, int new_size) {
    ++stats.strengthened;
    shrink_clause(c, new_size);
    proof_strengthened(c);
    // An irredundant clause that loses uip may open new chances to eliminate the variable. Clauses
    // with the opposite literal now have one resolution partner fewer and may have become blocked,
    // so the flag for the opposite sign is set.
    if (!c->redundant()) {
        Flags& f = flags(uip);
        if (!f.has(Flags::elim)) {
            f.set(Flags::elim);
            ++stats.mark_elim;
        }
        const std::uint32_t b = uip > 0 ? Flags::block_neg : Flags::block_pos;
        if (!f.has(b)) {
            f.set(b);
            ++stats.mark_block;
        }
    }
    scratch_chain.clear();
    c->used = 1;
    if (external != nullptr && external->has_solution()) external->check_solution_on_shrunken_clause(c);
}

// `subsuming` replaces `subsumed`, keeping it irredundant when it was.
void InternalState::otfs_subsume_clause(Clause* subsuming, Clause* subsumed) {
    ++stats.subsumed;
    if (subsumed->redundant()) {
        ++stats.subsumed_redundant;
    } else {
        ++stats.subsumed_irredundant;
    }
    mark_garbage(subsumed);
    // A redundant clause may be thrown away later, so it cannot stand in for an irredundant one
    // until it takes over that status. The counters move along with the flag.
    if (!subsumed->redundant() && subsuming->redundant()) {
        subsuming->clear(Clause::f_redundant);
        --stats.current.redundant;
        ++stats.current.irredundant;
        stats.irredundant_literals += subsuming->size;
    }
}

// Removes uip and root-level literals from a reason that is otherwise equal to the current
// resolvent, then repairs its watches and restarts the proof chain from it. It relies on uip being
// one of the two watched literals.
Clause* InternalState::on_the_fly_strengthen(Clause* c, int uip) {
    ++stats.otfs_strengthened;
    // The old literals must be saved before the loop below overwrites them in place.
    proof_save_old(c);
    // XOR of both watched literals with uip cancels uip and leaves the other watched one,
    // whichever position it has.
    const int other_before = (*c)[0] ^ (*c)[1] ^ uip;
    int* out = c->begin();
    for (int lit : *c) {
        if (var(lit).level != 0) *out++ = lit;
    }
    const int remaining = static_cast<int>(out - c->begin());
    // The partner may have been a root-level literal that was just dropped, so it is computed
    // again. With 7 as uip, [7, -3, 5, 9] gives other = -3; position 0 takes -3, position 1 takes
    // the last literal 9, and cutting to size 3 leaves [-3, 9, 5].
    const int other = (*c)[0] ^ (*c)[1] ^ uip;
    (*c)[0] = other;
    (*c)[1] = (*c)[remaining - 1];
    const int new_size = remaining - 1;
    auto remove_watch = [&](int lit) {
        zb::zb_vector<Watch>& ws = watch_list(lit);
        for (std::size_t w = 0; w < ws.size(); ++w) {
            if (ws[w].clause == c) {
                ws.erase(ws.begin() + static_cast<std::ptrdiff_t>(w));
                return;
            }
        }
    };
    if (other != other_before) remove_watch(other_before);
    remove_watch(uip);
    // Reasons were collected from the conflict outwards, while a checker needs them in propagation
    // order, so units come first and the reasons follow reversed. The shared chains are then
    // emptied, because the strengthened clause becomes the starting point of what is still to be
    // derived.
    if (lrat()) {
        scratch_chain.assign(unit_chain.begin(), unit_chain.end());
        scratch_chain.insert(scratch_chain.end(), lrat_chain.rbegin(), lrat_chain.rend());
        lrat_chain.clear();
        clear_unit_analyzed_literals();
        unit_chain.clear();
    }
    // The second watch goes to the highest level among the remaining literals, so that it is
    // unassigned no later than they are on backtracking.
    int best = 1;
    for (int i = 2; i < new_size; ++i) {
        if (var((*c)[i]).level > var((*c)[best]).level) best = i;
    }
    if (new_size > 1) {
        std::swap((*c)[1], (*c)[best]);
    } else {
        std::swap((*c)[0], (*c)[1]);
    }
    otfs_strengthen_clause(c, uip, new_size);
    const int first = (*c)[0];
    const int second = (*c)[1];
    bool still = false;
    // If the partner survived, its watch is still in the list but carries the old size and
    // blocking literal, so it is updated rather than added twice.
    if (other == other_before) {
        for (Watch& w : watch_list(first)) {
            if (w.clause != c) continue;
            w.size = c->size;
            w.blocking_literal = second;
            still = true;
        }
    }
    if (!still) watch_literal(first, second, c);
    watch_literal(second, first, c);
    if (lrat()) lrat_chain.push_back(c->id);
    return c;
}

// Marks redundant clauses as garbage if they contain all literals of the new clause. The scan
// starts at the newest clause and is capped: with a limit of 20 it visits at most 21 entries, a
// count that includes the new clause itself.
void InternalState::eagerly_subsume_recently_learned_clauses(Clause* c) {
    for (int lit : *c) marks[static_cast<std::size_t>(vidx(lit))] = static_cast<signed char>(lit < 0 ? -1 : 1);
    const std::int64_t bound = stats.eager_tried + opts.eager_subsume_limit;
    for (std::size_t i = clauses.size(); i-- > 0;) {
        if (stats.eager_tried++ > bound) break;
        Clause* d = clauses[i];
        if (d == c || d->garbage() || !d->redundant()) continue;
        // A shorter clause cannot hold every literal of `c`: its literals
        // need not be read.
        if (d->size < c->size) continue;
        // Counts down the literals of c still to be found, with matching sign. For c = (1, -2) and
        // d = (3, -2, 1), the literal 3 has no mark, and -2 and 1 bring the count from 2 to 0, so
        // d is subsumed.
        int needed = c->size;
        for (int lit : *d) {
            if (marks[static_cast<std::size_t>(vidx(lit))] == (lit < 0 ? -1 : 1) && --needed == 0) break;
        }
        if (needed != 0) continue;
        ++stats.eager_subsumed;
        ++stats.subsumed;
        mark_garbage(d);
    }
    for (int lit : *c) marks[static_cast<std::size_t>(vidx(lit))] = 0;
}

void InternalState::clear_analyzed_literals() {
    for (int lit : analyzed) flags(lit).clear(Flags::seen);
    analyzed.clear();
}

void InternalState::clear_unit_analyzed_literals() {
    for (int lit : unit_analyzed) flags(lit).clear(Flags::seen);
    unit_analyzed.clear();
}

void InternalState::clear_analyzed_levels() {
    for (int l : levels) {
        // Backtracking may already have removed the higher levels from control, so their recorded
        // indices must not be accessed.
        if (static_cast<std::size_t>(l) < control.size()) {
            control[static_cast<std::size_t>(l)].seen_count = 0;
            control[static_cast<std::size_t>(l)].seen_trail = INT_MAX;
        }
    }
    levels.clear();
}

// The trail index t only moves down, so literals are resolved in reverse assignment order, and a
// pivot's reason adds only literals that were assigned earlier.
void InternalState::analyze() {
    profile_wrapper profile(profiles, profile_module::analyze);
    averages.current.trail_fast.update(static_cast<double>(trail.size()));
    averages.current.trail_slow.update(static_cast<double>(trail.size()));
    if (propagator_connected && !propagator_lazy && external != nullptr) external->explain_external_propagations();
    if (opts.chrono_use || propagator_connected) {
        int forced = 0;
        const int conflict_level = find_conflict_level(forced);
        // With a single literal on its highest level the clause is not a real conflict but a
        // propagation that was missed on a lower level. Undoing that level and assigning the
        // literal with this clause as reason resolves it without learning.
        if (forced != 0) {
            backtrack(conflict_level - 1);
            build_chain_for_units(forced, conflict, false);
            search_assign_driving(forced, conflict);
            conflict = nullptr;
            return;
        }
        // The conflict may lie entirely below the current level. The analysis compares against
        // level(), so that must first equal the highest level in the clause.
        backtrack(conflict_level);
    }
    if (level() == 0) {
        learn_empty_clause();
        if (external != nullptr) external->export_learned_empty_clause();
        conflict = nullptr;
        return;
    }
    Clause* reason = conflict;
    int uip = 0;
    int open = 0;
    int resolvent_size = 0;
    int conflict_size = 0;
    int resolved = 0;
    std::size_t t = trail.size();
    for (;;) {
        // Starts at 1 to account for the pivot. The conflict clause has no pivot, which is why
        // conflict_size subtracts it again.
        int antecedent_size = 1;
        analyze_reason(uip, reason, open, resolvent_size, antecedent_size);
        if (resolved == 0) conflict_size = antecedent_size - 1;
        // The other literals of the antecedent are all part of the resolvent, so a resolvent
        // smaller than the antecedent consists of exactly those literals. An antecedent of size 4
        // with a resolvent of 3 can therefore drop its pivot. The bound above 2 leaves at least
        // two literals.
        if (opts.otfs_use && resolved > 0 && antecedent_size > 2 && resolvent_size < antecedent_size) {
            reason = on_the_fly_strengthen(reason, uip);
            // After one resolution the resolvent holds all conflict literals except the pivot's.
            // If it is smaller than the conflict it adds nothing else, so the strengthened reason
            // subsumes the conflict and replaces it.
            if (resolved == 1 && resolvent_size < conflict_size) {
                otfs_subsume_clause(reason, conflict);
                conflict = reason;
                ++stats.otfs_subsumed;
                // One literal left on the current level means the new conflict clause already
                // drives an assignment, so no further clause is learned. All analysis state is
                // cleared here because the normal exit is bypassed.
                if (open == 1) {
                    int forced = 0;
                    const int found = find_conflict_level(forced) - 1;
                    const int lvl = determine_actual_backtrack_level(found);
                    averages.current.level.update(static_cast<double>(lvl));
                    backtrack(lvl);
                    search_assign_driving(forced, conflict);
                    conflict = nullptr;
                    clear_analyzed_literals();
                    clear_unit_analyzed_literals();
                    clear_analyzed_levels();
                    clause.clear();
                    unit_chain.clear();
                    lrat_chain.clear();
                    return;
                }
                // The strengthened clause now plays the conflict's part and has one literal fewer.
                // The size is adjusted by hand because resolved is raised to 1 before the next
                // antecedent is read.
                --conflict_size;
                resolved = 0;
            }
        }
        do {
            uip = trail[--t];
        } while (!flags(uip).has(Flags::seen) || var(uip).level != level());
        if (--open == 0) break;
        ++resolved;
        reason = var(uip).reason;
        --resolvent_size;
    }
    clause.push_back(-uip);
    // The conflict level is not counted: literals from levels 9, 9, 4 and 2 register three levels
    // and give glue 2.
    const int glue = static_cast<int>(levels.size()) - 1;
    averages.current.glue_fast.update(glue);
    averages.current.glue_slow.update(glue);
    stats.learned_literals += static_cast<std::int64_t>(clause.size());
    ++stats.learned_clauses;
    if (clause.size() == 1) {
        if (external != nullptr) external->export_learned_unit_clause(-uip);
    } else {
        if (opts.shrink_count > 0) {
            shrink_and_minimize_clause();
        } else if (opts.minimize) {
            minimize_clause();
        }
        if (opts.bump_use) bump_variables();
        if (external != nullptr) external->export_learned_large_clause(clause);
    }
    if (clause.size() == 1) ++stats.learned_units;
    if (clause.size() == 2) ++stats.learned_binaries;
    averages.current.size.update(static_cast<double>(clause.size()));
    // The chain holds the conflict, then the reasons in order of resolution. Appending the units
    // and reversing the whole puts the units first and the conflict last, the order in which a
    // checker propagates.
    if (lrat()) {
        lrat_chain.insert(lrat_chain.end(), unit_chain.begin(), unit_chain.end());
        unit_chain.clear();
        std::reverse(lrat_chain.begin(), lrat_chain.end());
    }
    int jump = 0;
    Clause* driving = new_driving_clause(glue, jump);
    averages.current.jump.update(jump);
    const int new_level = determine_actual_backtrack_level(jump);
    averages.current.level.update(new_level);
    backtrack(new_level);
    search_assign_driving(-uip, driving);
    if (stable) reluctant_tick();
    clear_analyzed_literals();
    clear_unit_analyzed_literals();
    clear_analyzed_levels();
    clause.clear();
    lrat_chain.clear();
    conflict = nullptr;
    if (driving != nullptr && opts.eager_subsume) eagerly_subsume_recently_learned_clauses(driving);
}

// ---- bumping ------------------------------------------------------------------

void InternalState::bump_also_reason_literals(int lit, int depth) {
    const Var& v = var(lit);
    if (v.level == 0) return;
    Clause* r = v.reason;
    // Decisions and external propagations have no literals here to follow, so the walk stops at
    // them.
    if (r == nullptr || r == external_reason || r == decision_reason) return;
    for (int o : *r) {
        if (o == lit) continue;
        Flags& f = flags(o);
        if (f.has(Flags::seen) || var(o).level == 0) continue;
        f.set(Flags::seen);
        analyzed.push_back(o);
        // o is false, so its negation is the assigned literal whose reason is followed next. Depth
        // 1 covers the direct reason alone.
        if (depth >= 2) bump_also_reason_literals(-o, depth - 1);
    }
}

void InternalState::bump_variables() {
    profile_wrapper profile(profiles, profile_module::bump);
    if (opts.bump_reason) {
        const int depth = opts.bump_reason_depth + (stable ? 1 : 0);
        for (std::size_t i = 0; i < clause.size(); ++i) bump_also_reason_literals(-clause[i], depth);
    }
    const bool use_scores = scores_in_use();
    if (!use_scores) {
        // Bumping moves variables to the end of the queue one by one, so going from the oldest
        // stamp to the newest preserves their relative order: stamps 12, 5, 9 are handled as 5, 9,
        // 12.
        auto rank = [this](int lit) {
            return static_cast<std::uint64_t>(bump_stamps[static_cast<std::size_t>(vidx(lit))]);
        };
        if (static_cast<std::int64_t>(analyzed.size()) > opts.radix_sort_limit) {
            rsort(analyzed, sort_buffer, rank);
        } else {
            std::sort(analyzed.begin(), analyzed.end(), [&](int a, int b) { return rank(a) < rank(b); });
        }
    }
    for (int lit : analyzed) bump_variable(lit);
    if (use_scores) bump_variable_score_inc();
}

void InternalState::bump_variable(int lit) {
    if (scores_in_use()) {
        bump_variable_score(lit);
    } else {
        bump_queue(lit);
    }
}

void InternalState::bump_queue(int lit) {
    const int idx = vidx(lit);
    // A variable without a successor is already last, so moving it would change nothing.
    if (links[static_cast<std::size_t>(idx)].next == 0) return;
    queue_dequeue(idx);
    queue_enqueue(idx);
    bump_stamps[static_cast<std::size_t>(idx)] = ++stats.bumped;
    // An unassigned variable that moves to the end now ranks above the others, so the queue's
    // search position must move to it.
    if (values[idx] == 0) update_queue_unassigned(idx);
}

void InternalState::bump_variable_score(int lit) {
    const auto idx = static_cast<std::size_t>(vidx(lit));
    double s = scores[idx] + score_increment;
    // Rescaling changes both the score and the increment, so the sum must be formed again from the
    // new values.
    if (s > 1e150) {
        rescale_variable_scores();
        s = scores[idx] + score_increment;
    }
    scores[idx] = s;
    if (score_heap.contains(static_cast<unsigned>(idx))) score_heap.update(static_cast<unsigned>(idx));
}

void InternalState::bump_variable_score_inc() {
    // Growing the increment stands in for decaying all scores: with a score_factor of 950 it grows
    // by about 1.053 per conflict, so later bumps weigh more.
    double f = score_increment * 1000.0 / opts.score_factor;
    if (f > 1e150) {
        rescale_variable_scores();
        f = score_increment * 1000.0 / opts.score_factor;
    }
    score_increment = f;
}

void InternalState::rescale_variable_scores() {
    ++stats.rescored;
    // Dividing by the largest value, increment included, leaves nothing above 1 and keeps the
    // ratios. An increment of 8e149 with scores 4e149 and 2e149 becomes 1, 0.5 and 0.25.
    double divider = score_increment;
    for (int v = 1; v <= max_var; ++v) divider = std::max(divider, scores[static_cast<std::size_t>(v)]);
    const double factor = 1.0 / divider;
    for (int v = 1; v <= max_var; ++v) scores[static_cast<std::size_t>(v)] *= factor;
    score_increment *= factor;
}

}  // namespace cdst
