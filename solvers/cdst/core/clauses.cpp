// Clause creation, garbage marking and collection into the arena.
#include <algorithm>
#include <new>

#include "solvers/cdst/core/internal.h"
#include "core/services/log.h"
#include "solvers/cdst/core/external.h"
#include "solvers/cdst/core/proof.h"
#include "solvers/cdst/param/cdst_param.h"

namespace cdst {

// Clauses are built from the shared literal buffer `clause`, counted and entered in the `clauses`
// list; the creating methods then log them to the proof and, for some kinds, watch them. Removal
// takes two stages: mark_garbage only flags a clause and shifts the counters, and
// garbage_collection frees it later, once watches and occurrence lists no longer point to it.
// Collection either deletes in place or moves the survivors into the arena, where an old clause
// forwards to its copy until the references are updated. Input clauses are first simplified
// against the root-level values.
Clause* InternalState::new_clause(bool red, int glue) {
    const int size = static_cast<int>(clause.size());
    glue = std::min(glue, size);
    // Header and literals share one raw block, which is why deallocate_clause calls the destructor
    // and the plain operator delete instead of a delete expression.
    void* memory = ::operator new(Clause::bytes_for(size));
    Clause* c = new (memory) Clause();
    c->size = size;
    c->glue = glue;
    if (red) c->set(Clause::f_redundant);
    if (!red || glue <= opts.reduce_tier1_glue) c->set(Clause::f_keep);
    c->id = ++clause_id;
    std::copy(clause.begin(), clause.end(), c->lits());
    ++stats.current.total;
    ++stats.added.total;
    if (red) {
        ++stats.current.redundant;
        ++stats.added.redundant;
    } else {
        stats.irredundant_literals += size;
        ++stats.current.irredundant;
        ++stats.added.irredundant;
    }
    clauses.push_back(c);
    // Redundant clauses outside the kept limits are not flagged, so they do not cause new work for
    // the techniques that read these flags.
    if (!red || c->keep() || (glue <= limits.kept_glue && size <= limits.kept_size)) mark_added(c);
    return c;
}

Clause* InternalState::new_learned_redundant_clause(int glue) {
    Clause* c = new_clause(true, glue);
    proof_derived(c);
    watch_clause(c);
    return c;
}

// Derived clauses of the inprocessing techniques; each is checked against a
// loaded reference solution first.
Clause* InternalState::new_hyper_binary_resolved_clause(bool red, int glue) {
    if (external != nullptr && external->has_solution()) external->check_solution_on_learned_clause();
    Clause* c = new_clause(red, glue);
    proof_derived(c);
    watch_clause(c);
    return c;
}

// Builds the replacement for `other` from the literals in `clause`, taking over its redundancy and
// glue. new_clause caps the glue at the new size: a glue of 5 with three literals left becomes 3.
Clause* InternalState::new_clause_as(const Clause* other) {
    if (external != nullptr && external->has_solution()) external->check_solution_on_learned_clause();
    Clause* c = new_clause(other->redundant(), other->glue);
    proof_derived(c);
    watch_clause(c);
    return c;
}

// Unlike the binary case, the clause is not watched here, and its glue is simply its size.
Clause* InternalState::new_hyper_ternary_resolved_clause(bool red) {
    if (external != nullptr && external->has_solution()) external->check_solution_on_learned_clause();
    Clause* c = new_clause(red, static_cast<int>(clause.size()));
    proof_derived(c);
    return c;
}

Clause* InternalState::new_resolved_irredundant_clause() {
    if (external != nullptr && external->has_solution()) external->check_solution_on_learned_clause();
    Clause* c = new_clause(false, 0);
    proof_derived(c);
    return c;
}

// Returns 1 when a literal is true at root level, else -1 when one is false there, else 0. A true
// literal wins even after a false one was seen, because the clause is then satisfied and not
// merely shortenable.
int InternalState::clause_contains_fixed_literal(const Clause* c) const {
    bool falsified = false;
    for (int lit : *c) {
        const int f = fixed(lit);
        if (f > 0) return 1;
        if (f < 0) falsified = true;
    }
    return falsified ? -1 : 0;
}

// Flags the variables of a new or shortened clause as candidates for another round. The counters
// grow only when a flag was not set yet, so they count variables to retry, not calls.
void InternalState::mark_added(Clause* c) {
    for (int lit : *c) {
        Flags& f = flags(lit);
        if (!f.has(Flags::subsume)) {
            f.set(Flags::subsume);
            ++stats.mark_subsume;
        }
        if (c->size == 3 && !f.has(Flags::ternary)) {
            f.set(Flags::ternary);
            ++stats.mark_ternary;
        }
        if (!c->redundant()) {
            const std::uint32_t b = lit > 0 ? Flags::block_pos : Flags::block_neg;
            if (!f.has(b)) {
                f.set(b);
                ++stats.mark_block;
            }
        }
    }
}

// The clause stays allocated and listed; its share only moves from the current to the garbage
// counters. Call it once per clause, since a second call would subtract from the current counters
// again.
void InternalState::mark_garbage(Clause* c) {
    --stats.current.total;
    if (c->redundant()) {
        --stats.current.redundant;
    } else {
        --stats.current.irredundant;
        stats.irredundant_literals -= c->size;
        for (int lit : *c) {
            // Mapper::map_lit in the compaction yields 0 for the literal of a removed variable,
            // and such a slot has no variable to flag.
            if (lit == 0) continue;
            Flags& f = flags(lit);
            if (!f.has(Flags::elim)) {
                f.set(Flags::elim);
                ++stats.mark_elim;
            }
            // The block flag is set for the opposite sign, the reverse of mark_added: with a
            // clause containing `lit` gone, clauses containing `-lit` have one resolution partner
            // fewer and may have become blocked.
            const std::uint32_t b = lit > 0 ? Flags::block_neg : Flags::block_pos;
            if (!f.has(b)) {
                f.set(b);
                ++stats.mark_block;
            }
        }
    }
    // delete_clause subtracts the same amounts again, computed afresh from the clause, so the size
    // of a garbage clause must not change in between.
    stats.garbage.bytes += static_cast<std::int64_t>(c->bytes());
    ++stats.garbage.clauses;
    stats.garbage.literals += c->size;
    c->set(Clause::f_garbage);
    c->used = 0;
}

void InternalState::deallocate_clause(Clause* c) {
    // Arena clauses are not single heap blocks; their space is given up as a whole by the arena.
    if (arena.contains(c)) return;
    c->~Clause();
    ::operator delete(static_cast<void*>(c));
}

// The proof step and the byte count come first because both need the clause, which may be freed at
// the end.
void InternalState::delete_clause(Clause* c) {
    proof_deleted(c);
    const auto bytes = static_cast<std::int64_t>(c->bytes());
    stats.collected += bytes;
    if (c->garbage()) {
        stats.garbage.bytes -= bytes;
        --stats.garbage.clauses;
        stats.garbage.literals -= c->size;
    }
    deallocate_clause(c);
}

// Acts only on a real improvement of a clause that is neither kept nor hyper. With tier limits 2
// and 6, going from glue 8 to 2 sets the keep flag, 8 to 5 sets `used` to 2, and 5 to 4 changes
// nothing but the glue.
void InternalState::promote_clause(Clause* c, int new_glue) {
    if (c->keep() || c->hyper() || new_glue >= c->glue) return;
    if (new_glue <= opts.reduce_tier1_glue) {
        c->set(Clause::f_keep);
        ++stats.promoted1;
    } else if (new_glue <= opts.reduce_tier2_glue && opts.reduce_tier2_glue < c->glue) {
        c->used = 2;
        ++stats.promoted2;
    }
    ++stats.improved_glue;
    c->glue = new_glue;
}

// The caller must already have moved the surviving literals to the front. Returns the bytes saved,
// which is how callers account for the shrinking.
std::size_t InternalState::shrink_clause(Clause* c, int new_size) {
    // `pos` must stay inside the shorter clause, so it falls back to the first position after the
    // two watched literals.
    if (c->pos >= new_size) c->pos = 2;
    const std::size_t old_bytes = c->bytes();
    const int removed = c->size - new_size;
    c->size = new_size;
    if (c->redundant()) {
        if (!c->keep() && !c->hyper()) promote_clause(c, std::min(new_size - 1, c->glue));
    } else {
        stats.irredundant_literals -= removed;
    }
    // Tested after the promotion above, so a clause whose glue has just improved can now qualify
    // for another round.
    if (!c->redundant() || c->keep() || (c->glue <= limits.kept_glue && new_size <= limits.kept_size)) mark_added(c);
    return old_bytes - c->bytes();
}

// Takes the literals in `original`, drops duplicates and root-level false ones into a shorter
// `clause`, and then stores, assigns or ignores the result depending on its size.
void InternalState::add_new_original_clause(unsigned id) {
    // The result may become a root-level unit, and assign_original_unit records the current level,
    // so the solver has to be at level 0.
    if (level() > 0) backtrack(0);
    if (proof) {
        proof_old_clause.literals.assign(original.begin(), original.end());
        proof_old_clause.id = id;
        proof->add_original_clause(proof_old_clause);
        if (!restoring) proof->note_input_clause(id);
        proof_old_clause.literals.clear();
        proof_old_clause.id = 0;
    }
    // The original as the proof knows it, deleted there when the store does
    // not keep it as it is (ignored, skipped or shortened), so that every
    // clause the proof holds at the end is one the solver still has.
    const unsigned given_id = id;
    // Works with `given_id` because `id` is replaced below when the clause is shortened, while the
    // deletion must still name the clause as it was given.
    auto delete_original_from_proof = [this, given_id]() {
        if (!proof) return;
        proof_old_clause.literals.assign(original.begin(), original.end());
        proof_old_clause.id = given_id;
        proof->delete_clause(proof_old_clause);
        proof_old_clause.literals.clear();
        proof_old_clause.id = 0;
    };
    if (inconsistent) {
        delete_original_from_proof();
        clause.clear();
        return;
    }
    bool skip = false;
    bool dropped = false;
    for (int lit : original) {
        // `marks` holds the sign of the first occurrence of each variable. For the input 3 -5 3
        // with 5 true at root level, the first 3 is kept, -5 is dropped and the unit id of 5 joins
        // the chain, and the second 3 is dropped as a duplicate, leaving the unit 3. An opposite
        // sign means a tautology, which is skipped.
        signed char& m = marks[static_cast<std::size_t>(vidx(lit))];
        const signed char sign = lit < 0 ? -1 : 1;
        if (m == -sign) {
            skip = true;
        } else if (m == sign) {
            dropped = true;
        } else {
            m = sign;
            const signed char v = values[lit];
            if (v > 0 && var(lit).level == 0) {
                skip = true;
            } else if (v < 0 && var(lit).level == 0) {
                dropped = true;
                if (lrat()) lrat_chain.push_back(unit_ids[vlit(-lit)]);
            } else {
                clause.push_back(lit);
            }
        }
    }
    // Runs over `original` and not `clause`, since dropped literals were marked too, and before
    // the early return, so that the marks are clear for the next user.
    for (int lit : original) marks[static_cast<std::size_t>(vidx(lit))] = 0;
    if (skip) {
        delete_original_from_proof();
        clause.clear();
        lrat_chain.clear();
        return;
    }
    if (dropped) {
        const unsigned original_clause_id = id;
        id = ++clause_id;
        if (proof) {
            proof_old_clause.literals.assign(clause.begin(), clause.end());
            proof_old_clause.id = id;
            // The unit ids come first and the input clause last: a chain is replayed in order, and
            // the input clause becomes falsified only after the units have removed its dropped
            // literals.
            lrat_chain.push_back(original_clause_id);
            proof->add_derived_clause(proof_old_clause, lrat_chain);
            proof_old_clause.literals.clear();
            proof_old_clause.id = 0;
        }
        // Only now may the input clause go, as the chain of the shortened clause refers to it.
        delete_original_from_proof();
    }
    lrat_chain.clear();
    const std::size_t size = clause.size();
    if (size == 1) {
        assign_original_unit(id, clause[0]);
    } else if (size >= 2) {
        Clause* c = new_clause(false, 0);
        // new_clause has drawn a fresh id, but this clause already owns one. The drawn id is given
        // back: with clause_id at 10 and id 7, the counter goes to 11 and returns to 10.
        c->id = id;
        --clause_id;
        watch_clause(c);
    } else if (!inconsistent) {
        // A non-empty input whose literals are all false was already derived as the empty clause
        // above, so `id` names that step and can serve as conflict_id.
        if (!original.empty()) {
            ++original_units;
        } else if (proof) {
            // An input clause without literals: the proof derives the empty
            // clause from it, so that it ends with that step as every proof
            // of unsatisfiability must (its chain is the input clause), and
            // the input clause leaves the proof as a shortened one does.
            const unsigned derived_id = ++clause_id;
            lrat_chain.push_back(id);
            proof->add_derived_empty_clause(derived_id, lrat_chain);
            lrat_chain.clear();
            delete_original_from_proof();
            id = derived_id;
        }
        inconsistent = true;
        conflict_id = id;
    }
    if (dropped && external != nullptr && external->has_solution()) external->check_solution_on_learned_clause();
    clause.clear();
}

// Expects level 0 and an unassigned literal; add_new_original_clause has already filtered out
// literals fixed at root level. Propagation follows at once, and a conflict here means the formula
// is unsatisfiable.
void InternalState::assign_original_unit(unsigned id, int lit) {
    Var& v = var(lit);
    v.level = level();
    v.trail = static_cast<int>(trail.size());
    v.reason = nullptr;
    values[lit] = 1;
    values[-lit] = -1;
    trail.push_back(lit);
    unit_ids[vlit(lit)] = id;
    ++original_units;
    mark_fixed(lit);
    if (!propagate()) learn_empty_clause();
}

// Changes nothing unless at least two literals are not false, so a clause never shrinks to a unit
// here.
void InternalState::remove_falsified_literals(Clause* c) {
    int alive = 0;
    for (int lit : *c) {
        if (fixed(lit) >= 0 && ++alive >= 2) break;
    }
    if (alive < 2) return;
    // Has to come before the loop below, which overwrites the literals in place.
    proof_flush(c);
    int* out = c->begin();
    for (int lit : *c) {
        if (fixed(lit) < 0) continue;
        *out++ = lit;
    }
    const int new_size = static_cast<int>(out - c->begin());
    stats.collected += static_cast<std::int64_t>(shrink_clause(c, new_size));
}

void InternalState::mark_satisfied_clauses_as_garbage() {
    // Without a new root-level unit since the last pass, no clause can have become satisfied or
    // shortenable, and the scan is skipped.
    if (last.collect_fixed >= stats.all.fixed) return;
    last.collect_fixed = stats.all.fixed;
    for (Clause* c : clauses) {
        if (c->garbage()) continue;
        bool sat = false;
        bool falsified = false;
        for (int lit : *c) {
            const int f = fixed(lit);
            if (f > 0) {
                sat = true;
                break;
            }
            if (f < 0) falsified = true;
        }
        if (sat) {
            mark_garbage(c);
        } else if (falsified) {
            remove_falsified_literals(c);
        }
    }
}

// Flags the clauses that are reasons on the trail for the time of the collection. decision_reason
// and external_reason are only compared, never dereferenced, here and in the two methods below.
void InternalState::protect_reasons() {
    for (int lit : trail) {
        if (!flags(lit).active_var()) continue;
        Clause* r = var(lit).reason;
        if (r == nullptr || r == decision_reason || r == external_reason) continue;
        r->set(Clause::f_reason);
    }
    reasons_protected = true;
}

void InternalState::unprotect_reasons() {
    for (int lit : trail) {
        if (!flags(lit).active_var()) continue;
        Clause* r = var(lit).reason;
        if (r == nullptr || r == decision_reason || r == external_reason) continue;
        r->clear(Clause::f_reason);
    }
    reasons_protected = false;
}

// Must run while the old clauses still exist, since the new address is read from the old clause.
void InternalState::update_reason_references() {
    for (int lit : trail) {
        if (!flags(lit).active_var()) continue;
        Var& v = var(lit);
        Clause* r = v.reason;
        if (r == nullptr || r == decision_reason || r == external_reason) continue;
        if (r->moved()) v.reason = r->copy();
    }
}

// Drops watches of collectable clauses, redirects moved ones and puts binary watches before longer
// ones. `saved` is scratch space lent by the caller and is handed back empty, so one buffer serves
// all lists.
void InternalState::flush_watches(int lit, zb::zb_vector<Watch>& saved) {
    zb::zb_vector<Watch>& ws = watch_list(lit);
    std::size_t j = 0;
    for (const Watch& w0 : ws) {
        Watch w = w0;
        Clause* c = w.clause;
        if (c->collectable()) continue;
        if (c->moved()) c = c->copy();
        w.clause = c;
        w.size = c->size;
        // The exclusive or cancels `lit` and leaves the other watched literal: with 4 and -7 in
        // front and lit 4, the result is -7. This holds only while `lit` is one of the first two
        // literals.
        w.blocking_literal = (*c)[0] ^ (*c)[1] ^ lit;
        if (w.size == 2) {
            ws[j++] = w;
        } else {
            saved.push_back(w);
        }
    }
    ws.resize(j);
    ws.insert(ws.end(), saved.begin(), saved.end());
    saved.clear();
    ws.shrink_to_fit();
}

std::size_t InternalState::flush_occs(int lit) {
    zb::zb_vector<Clause*>& os = occs(lit);
    std::size_t j = 0;
    for (Clause* c : os) {
        if (c->collectable()) continue;
        os[j++] = c->moved() ? c->copy() : c;
    }
    os.resize(j);
    os.shrink_to_fit();
    return j;
}

void InternalState::init_occs() {
    if (occurrence_lists.size() < 2 * var_capacity) occurrence_lists.resize(2 * var_capacity);
}

void InternalState::reset_occs() {
    occurrence_lists.clear();
    occurrence_lists.shrink_to_fit();
}

void InternalState::init_noccs() {
    if (occurrence_counts.size() < 2 * var_capacity) occurrence_counts.resize(2 * var_capacity, 0);
}

void InternalState::reset_noccs() {
    occurrence_counts.clear();
    occurrence_counts.shrink_to_fit();
}

void InternalState::flush_all_occs_and_watches() {
    if (!occurrence_lists.empty()) {
        for (int v = 1; v <= max_var; ++v) {
            flush_occs(v);
            flush_occs(-v);
        }
    }
    if (watches.empty()) return;
    zb::zb_vector<Watch> saved;
    for (int v = 1; v <= max_var; ++v) {
        flush_watches(v, saved);
        flush_watches(-v, saved);
    }
}

void InternalState::delete_garbage_clauses() {
    // The lists have to be flushed first, as this reads the flags of clauses that the loop below
    // frees.
    flush_all_occs_and_watches();
    std::size_t j = 0;
    for (Clause* c : clauses) {
        if (c->collectable()) {
            delete_clause(c);
        } else {
            clauses[j++] = c;
        }
    }
    clauses.resize(j);
    clauses.shrink_to_fit();
}

// garbage_collection raises the counter before asking, so the first collection deletes in place
// and the arena can come into use from the second on.
bool InternalState::arenaing() const { return cdst_param::get_bool(param_id::arena_use) && stats.collections > 1; }

// Repeated calls do nothing, so the first visit decides the place of a clause in the arena and the
// passes of copy_non_garbage_clauses may overlap.
void InternalState::copy_clause(Clause* c) {
    if (c->collectable() || c->moved()) return;
    Clause* d = arena.copy(c);
    c->set(Clause::f_moved);
    c->set_copy(d);
}

void InternalState::copy_non_garbage_clauses() {
    std::size_t bytes = 0;
    for (Clause* c : clauses) {
        if (!c->collectable()) bytes += c->bytes();
    }
    arena.prepare(bytes);
    auto copy = [this](Clause* c) { copy_clause(c); };
    if (cdst_param::get_bool(param_id::arena_compact)) {
        for (Clause* c : clauses) {
            if (arena.contains(c)) copy(c);
        }
    }
    const int type = cdst_param::get_int(param_id::arena_type);
    if (type != 1 && !watches.empty()) {
        auto by_var = [&](bool positive_pass) {
            auto visit = [&](int v) {
                const int l = likely_phase(v);
                for (const Watch& w : watch_list(positive_pass ? l : -l)) copy(w.clause);
            };
            if (type == 2) {
                for (int v = 1; v <= max_var; ++v) visit(v);
            } else {
                for (int v = queue.last; v != 0; v = links[static_cast<std::size_t>(v)].prev) visit(v);
            }
        };
        // Lists of the unlikely literals go first: these are the ones expected to become false, so
        // clauses that propagation visits together end up side by side.
        by_var(false);
        by_var(true);
    }
    // Picks up whatever the passes above did not reach, such as clauses without watches. After
    // this, every survivor has a copy.
    for (Clause* c : clauses) copy(c);
    flush_all_occs_and_watches();
    update_reason_references();
    std::size_t j = 0;
    for (Clause* c : clauses) {
        if (c->collectable()) {
            delete_clause(c);
            continue;
        }
        // The forwarding address is read before the old clause is freed.
        clauses[j++] = c->copy();
        deallocate_clause(c);
    }
    clauses.resize(j);
    if (clauses.size() * 2 < clauses.capacity()) clauses.shrink_to_fit();
    if (cdst_param::get_bool(param_id::arena_sort)) std::sort(clauses.begin(), clauses.end());
    // The swap comes last because deallocate_clause above still asks the arena which old clauses
    // lie in it.
    arena.swap();
}

// Satisfied clauses are marked first, so that they go in the same run. Reasons protected
// beforehand by a caller are not protected twice, but the protection is lifted here in either
// case.
void InternalState::garbage_collection() {
    if (inconsistent) return;
    profile_wrapper profile(profiles, profile_module::collect);
    report('G', 1);
    ++stats.collections;
    mark_satisfied_clauses_as_garbage();
    if (!reasons_protected) protect_reasons();
    if (arenaing()) {
        copy_non_garbage_clauses();
    } else {
        delete_garbage_clauses();
    }
    unprotect_reasons();
    report('C', 1);
}

void InternalState::all_clauses_to_string(std::string& text) const {
    std::size_t count = 0;
    for (const Clause* c : clauses)
        if (!c->garbage()) ++count;
    text += zb::ssb("p cnf %d %zd \n", max_var, count).c_str();
    zb::zb_vector<int> lits;
    for (const Clause* c : clauses) {
        if (c->garbage()) continue;
        // Sorts a copy, because the first two literals of the stored clause are its watched ones
        // and must not move.
        lits.assign(c->begin(), c->end());
        std::sort(lits.begin(), lits.end(), clause_lit_less_than);
        for (int lit : lits) text += zb::ssb("%d ", lit).c_str();
        text += "0\n";
    }
}

}  // namespace cdst
