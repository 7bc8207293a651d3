// The LRAT chain builder: a mirror of the clause database with root-level
// propagation, deriving chains by reverse unit propagation.
#include "solvers/cdst/core/lrat_builder.h"

#include <algorithm>
#include <cstdlib>

#include "core/services/log.h"
#include "solvers/cdst/core/checker.h"
#include "solvers/cdst/core/internal.h"

namespace cdst {

// Mirrors clauses by id and finds, for a derived clause, the ids that prove it by unit
// propagation. Each event imports the clause into shared scratch fields, works on them and clears
// them before returning. Stored clauses extend a lasting root assignment; a chain query adds
// temporary assumptions on the same trail, propagates and undoes them. Once the root assignment
// conflicts, the mirror is inconsistent and a single cached chain serves further queries. Deletion
// unlinks a clause but frees it later, since watches may still point to it.
LratBuilder::LratBuilder(InternalState& state) : internal(state) { proof_hash_multipliers(nonces); }

// A clause sits either in a bucket chain or in the garbage list, so freeing both releases each one
// once. Watches, reasons and the unit list only borrow.
LratBuilder::~LratBuilder() {
    for (LratBuilderClause*& head : clauses) {
        while (head != nullptr) {
            LratBuilderClause* next = head->next;
            delete head;
            head = next;
        }
    }
    while (garbage_list != nullptr) {
        LratBuilderClause* next = garbage_list->next;
        delete garbage_list;
        garbage_list = next;
    }
}

// ---- import, table and storing -------------------------------------------------

void LratBuilder::import(const raw_clause& c) {
    // Expects both scratch clauses to be empty. 0 and INT32_MIN are dropped, as neither can name a
    // variable here, and the arrays grow before any value is looked up. The received copy keeps
    // the given order for log lines; the imported one is normalized.
    for (int lit : c.literals) {
        if (lit == 0 || lit == INT32_MIN) continue;
        if (var_of(lit) >= vals.size()) enlarge_vars(var_of(lit));
        imported_clause.literals.push_back(lit);
        received_clause.literals.push_back(lit);
    }
    imported_clause.id = c.id;
    received_clause.id = c.id;
    last_id = c.id;
    tautological();
}

// Sorts the literals, then squeezes out repeats in place: {3, -1, 3} keeps one 3 and one -1.
// Opposite literals set the flag and end the pass. Starting with prev at 0 is sound because zeros
// were filtered on import.
void LratBuilder::tautological() {
    zb::zb_vector<int>& lits = imported_clause.literals;
    std::sort(lits.begin(), lits.end(), clause_lit_less_than);
    std::size_t j = 0;
    int prev = 0;
    for (int lit : lits) {
        if (lit == prev) continue;
        if (prev + lit == 0) {
            tautology = true;
            return;
        }
        lits[j++] = lit;
        prev = lit;
    }
    lits.resize(j);
}

// Doubles until index v fits: from empty, v = 5 gives 2, 4, then 8 slots and 16 watch lists. Slot
// 0 of the variable arrays stays unused, while each variable owns two watch lists, one per sign.
void LratBuilder::enlarge_vars(std::size_t v) {
    std::size_t n = vals.empty() ? 2 : 2 * vals.size();
    while (n <= v) n *= 2;
    vals.resize(n, 0);
    reasons.resize(n, nullptr);
    unit_reasons.resize(n, nullptr);
    justified.resize(n, 0);
    to_justify.resize(n, 0);
    watches.resize(2 * n);
}

// Also leaves the hash in last_hash, where new_clause picks it up.
std::uint64_t LratBuilder::compute_hash(unsigned id) {
    last_hash = static_cast<std::uint64_t>(id) * nonces[id % 4];
    return last_hash;
}

// Returns the link that points to the clause rather than the clause, so a caller can unlink it at
// the head or in the middle alike. For an unknown id the link holds null; the result itself is
// null only while the table is empty.
LratBuilderClause** LratBuilder::find(unsigned id) {
    const std::uint64_t h = compute_hash(id);
    if (clauses.empty()) return nullptr;
    LratBuilderClause** link = &clauses[reduce_proof_hash(h, clauses.size())];
    while (*link != nullptr && ((*link)->hash != h || (*link)->id != id)) link = &(*link)->next;
    return link;
}

// Relinks the existing nodes instead of copying them, so the pointers held by watches and reasons
// stay valid.
void LratBuilder::enlarge_clauses() {
    const std::size_t n = clauses.empty() ? 2 : 2 * clauses.size();
    zb::zb_vector<LratBuilderClause*> table(n, nullptr);
    for (LratBuilderClause* head : clauses) {
        while (head != nullptr) {
            LratBuilderClause* next = head->next;
            LratBuilderClause*& bucket = table[reduce_proof_hash(head->hash, n)];
            head->next = bucket;
            bucket = head;
            head = next;
        }
    }
    clauses.swap(table);
}

// Takes id and hash from last_id and last_hash, so compute_hash must have run for this clause.
// Linking into the table is left to the caller. Units go to a list of their own, and clauses of
// fewer than two literals get no watches.
LratBuilderClause* LratBuilder::new_clause() {
    auto* c = new LratBuilderClause();
    c->id = last_id;
    c->hash = last_hash;
    c->literals.assign(imported_clause.literals.begin(), imported_clause.literals.end());
    ++num_clauses;
    zb::zb_vector<int>& lits = c->literals;
    if (lits.size() == 1) unit_list.push_back(c);
    if (lits.size() < 2) return c;
    // Moves literals that are not false into the two watched places where possible. With a and b
    // false, c free and d true, {a, b, c, d} becomes {c, d, a, b}.
    for (std::size_t w = 0; w < 2; ++w) {
        if (val(lits[w]) >= 0) continue;
        for (std::size_t k = w + 1; k < lits.size(); ++k) {
            if (val(lits[k]) >= 0) {
                std::swap(lits[w], lits[k]);
                break;
            }
        }
    }
    // A tautology can neither become unit nor conflict, so it needs no watches, but it is stored
    // so that a later deletion finds its id.
    if (tautology) {
        ZB_LOG_AS(cdst, warning, "new_clause", "LRAT BUILDER clause not added to watchers: %s",
                  imported_clause.to_string(false));
        return c;
    }
    const int size = static_cast<int>(lits.size());
    watches[lit_index(lits[0])].push_back({lits[1], size, c});
    watches[lit_index(lits[1])].push_back({lits[0], size, c});
    return c;
}

void LratBuilder::add_clause() {
    // Keeps at most one clause per bucket on average and creates the table for the first clause.
    // It must precede the bucket computation, which depends on the table size.
    if (num_clauses == clauses.size()) enlarge_clauses();
    const std::uint64_t h = compute_hash(last_id);
    LratBuilderClause* c = new_clause();
    LratBuilderClause*& head = clauses[reduce_proof_hash(h, clauses.size())];
    c->next = head;
    head = c;
    // After an inconsistency the clause is stored but the trail stays as it is, since the chain of
    // the conflict is read from it.
    if (inconsistent) return;
    int unassigned = 0;
    int unit = 0;
    // A true literal means nothing follows from the clause. With none true, no free literal is a
    // root conflict and exactly one is a new root unit.
    for (int lit : c->literals) {
        const signed char v = val(lit);
        if (v > 0) return;
        if (v == 0) {
            ++unassigned;
            unit = lit;
        }
    }
    if (c->literals.size() == 1 && unassigned == 1) unit_reasons[var_of(unit)] = c;
    if (unassigned == 0) {
        inconsistent = true;
        inconsistent_clause = c;
    } else if (unassigned == 1) {
        assign(unit, c);
        if (!propagate()) {
            inconsistent = true;
            inconsistent_clause = conflict;
        }
    }
}

// ---- propagation --------------------------------------------------------------

void LratBuilder::assign(int lit, LratBuilderClause* reason) {
    reasons[var_of(lit)] = reason;
    vals[var_of(lit)] = lit < 0 ? -1 : 1;
    trail.push_back(lit);
}

// Drops the newest assignments until size remain and resumes propagation at that point.
void LratBuilder::backtrack(std::size_t size) {
    while (trail.size() > size) {
        const std::size_t v = var_of(trail.back());
        trail.pop_back();
        reasons[v] = nullptr;
        vals[v] = 0;
    }
    next_to_propagate = size;
}

// Unit clauses have no watches, so they are assigned by this scan, which also drops deleted ones.
// After a conflict the rest of the list is still copied down, or those units would be lost.
bool LratBuilder::unit_propagate() {
    std::size_t j = 0;
    bool ok = true;
    for (std::size_t i = 0; i < unit_list.size(); ++i) {
        LratBuilderClause* c = unit_list[i];
        if (!ok) {
            unit_list[j++] = c;
            continue;
        }
        if (c->garbage) continue;
        const int lit = c->literals[0];
        const signed char v = val(lit);
        if (v == 0) {
            assign(lit, c);
        } else if (v < 0) {
            conflict = c;
            ok = false;
        }
        unit_list[j++] = c;
    }
    unit_list.resize(j);
    return ok;
}

// Two-watched-literal propagation. False means that conflict names a clause with all literals
// false; the trail is left standing so the chain can be read from it.
bool LratBuilder::propagate() {
    if (!unit_propagate()) return false;
    while (next_to_propagate < trail.size()) {
        const int f = -trail[next_to_propagate++];
        zb::zb_vector<LratBuilderWatch>& ws = watches[lit_index(f)];
        std::size_t j = 0;
        std::size_t i = 0;
        bool ok = true;
        for (; ok && i < ws.size(); ++i) {
            LratBuilderWatch w = ws[i];
            LratBuilderClause* c = w.clause;
            // Leaving out the copy removes the watch of a deleted clause as it is met.
            if (c->garbage) continue;
            const signed char b = val(w.blit);
            if (b > 0) {
                ws[j++] = w;
                continue;
            }
            // In a binary clause the blocking literal is the only other one, so it decides the
            // case without reading the clause.
            if (w.size <= 2) {
                if (b < 0) {
                    conflict = c;
                    ok = false;
                } else {
                    assign(w.blit, c);
                }
                ws[j++] = w;
                continue;
            }
            zb::zb_vector<int>& lits = c->literals;
            // XOR cancels the false watched literal whichever place it is in: 3 ^ -5 ^ -5 gives 3,
            // the other watched literal.
            const int o = lits[0] ^ lits[1] ^ f;
            const signed char ov = val(o);
            if (ov > 0) {
                w.blit = o;
                ws[j++] = w;
                continue;
            }
            lits[0] = o;
            lits[1] = f;
            std::size_t k = 2;
            while (k < lits.size() && val(lits[k]) < 0) ++k;
            // The replacement is not false, so its watch list differs from the one being walked
            // and the push cannot disturb this loop. The old watch is dropped by not copying it.
            if (k < lits.size()) {
                watches[lit_index(lits[k])].push_back({f, static_cast<int>(lits.size()), c});
                std::swap(lits[1], lits[k]);
                continue;
            }
            if (ov < 0) {
                conflict = c;
                ok = false;
            } else {
                assign(o, c);
            }
            ws[j++] = w;
        }
        while (i < ws.size()) ws[j++] = ws[i++];
        // By now the watches not visited after a conflict have been moved down too, so the cut
        // removes only dropped entries.
        ws.resize(j);
        if (!ok) return false;
    }
    return true;
}

// ---- chains -------------------------------------------------------------------

void LratBuilder::mark_justified(std::size_t v) {
    // A variable enters touched only on its first mark of either kind, so the list holds no
    // repeats.
    if (justified[v] == 0 && to_justify[v] == 0) touched.push_back(v);
    justified[v] = 1;
}

void LratBuilder::mark_to_justify(std::size_t v) {
    if (justified[v] == 0 && to_justify[v] == 0) touched.push_back(v);
    to_justify[v] = 1;
}

void LratBuilder::reset_marks() {
    for (std::size_t v : touched) {
        justified[v] = 0;
        to_justify[v] = 0;
    }
    touched.clear();
}

// Walks the trail from the newest assignment back and collects the reasons of the marked
// variables. open_count is the number of marked variables not yet met, which lets the walk stop
// early. The trail must still hold the assignments being explained.
void LratBuilder::construct_chain() {
    for (std::size_t i = trail.size(); i-- > 0 && open_count > 0;) {
        const std::size_t v = var_of(trail[i]);
        if (to_justify[v] == 0) continue;
        --open_count;
        if (justified[v] != 0) continue;
        mark_justified(v);
        // A unit clause explains its variable without pulling in further ones, so it is preferred
        // over the propagation reason.
        const LratBuilderClause* reason = unit_reasons[v] != nullptr ? unit_reasons[v] : reasons[v];
        if (reason == nullptr) continue;
        reverse_chain.push_back(reason->id);
        for (int lit : reason->literals) {
            const std::size_t w = var_of(lit);
            if (justified[w] != 0 || to_justify[w] != 0) continue;
            mark_to_justify(w);
            ++open_count;
        }
    }
    // Clauses were collected from the conflict backwards; reversing puts each reason before the
    // clauses that depend on it.
    chain.insert(chain.end(), reverse_chain.rbegin(), reverse_chain.rend());
}

// The clause's own variables count as justified, since their negations are assumed. With clause 1
// = {1, 2} and clause 2 = {1, -2}, deriving {1} assumes -1, clause 1 forces 2 and clause 2
// conflicts; the collected 2, 1 becomes the chain 1, 2.
void LratBuilder::proof_clause() {
    for (int lit : imported_clause.literals) mark_justified(var_of(lit));
    open_count = static_cast<int>(conflict->literals.size());
    for (int lit : conflict->literals) mark_to_justify(var_of(lit));
    reverse_chain.push_back(conflict->id);
    construct_chain();
}

// Used when a literal is already true at the root: the reasons behind that one assignment prove
// the clause, with no conflict needed.
void LratBuilder::proof_satisfied_literal(int lit) {
    open_count = 1;
    mark_to_justify(var_of(lit));
    construct_chain();
}

// The chain refutes the formula itself, so it serves whatever clause is asked for. It is built
// once from the root conflict and then copied from the cache.
void LratBuilder::proof_inconsistent_clause() {
    if (!inconsistent_chain.empty()) {
        chain.insert(chain.end(), inconsistent_chain.begin(), inconsistent_chain.end());
        return;
    }
    if (inconsistent_clause == nullptr) return;
    open_count = static_cast<int>(inconsistent_clause->literals.size());
    for (int lit : inconsistent_clause->literals) mark_to_justify(var_of(lit));
    reverse_chain.push_back(inconsistent_clause->id);
    construct_chain();
    inconsistent_chain.assign(chain.begin(), chain.end());
}

// Tries the cases in order: a tautology needs no chain, an inconsistent mirror reuses the root
// conflict, and otherwise the negated clause is assumed and propagated. False means that
// propagation met no conflict.
bool LratBuilder::build_chain_if_possible() {
    chain.clear();
    if (tautology) return true;
    reverse_chain.clear();
    reset_marks();
    if (inconsistent) {
        proof_inconsistent_clause();
        return true;
    }
    const std::size_t p0 = next_to_propagate;
    const std::size_t t0 = trail.size();
    auto undo = [&]() {
        backtrack(t0);
        // Backtracking sets the position to t0, so the earlier one has to be put back afterwards.
        next_to_propagate = p0;
    };
    for (int lit : imported_clause.literals) {
        const signed char v = val(lit);
        if (v > 0) {
            // The assumptions made so far are removed first, so that the walk sees root
            // assignments only.
            undo();
            proof_satisfied_literal(lit);
            return true;
        }
        if (v < 0) continue;
        assign(-lit, &assumption_reason);
    }
    if (!propagate()) {
        // The chain is read before undo, which would erase the trail and the reasons it needs.
        proof_clause();
        undo();
        return true;
    }
    undo();
    return false;
}

void LratBuilder::clean() {
    received_clause.literals.clear();
    imported_clause.literals.clear();
    tautology = false;
    conflict = nullptr;
}

// ---- observer events ----------------------------------------------------------------

bool LratBuilder::add_original_clause(const raw_clause& c) {
    profile_wrapper profile(internal.profiles, profile_module::checking);
    import(c);
    add_clause();
    clean();
    return true;
}

bool LratBuilder::add_derived_clause(const raw_clause& c) {
    profile_wrapper profile(internal.profiles, profile_module::checking);
    import(c);
    add_clause();
    clean();
    return true;
}

bool LratBuilder::add_clause_get_proof(const raw_clause& c, zb::zb_vector<unsigned>& out) {
    profile_wrapper profile(internal.profiles, profile_module::checking);
    out.clear();
    import(c);
    // The chain must be built before the clause is stored, or the clause could serve as its own
    // proof. When this fails, the clause is not stored.
    const bool built = build_chain_if_possible();
    if (built) {
        add_clause();
        out.assign(chain.begin(), chain.end());
    } else {
        ZB_LOG_AS(cdst, error, "add_clause_get_proof", "Failed to build chain for clause: %s",
                  received_clause.to_string(false));
    }
    clean();
    return built;
}

// Looks the clause up by id alone; an unknown id is logged and still answered with true. If the
// root assignment or conflict rests on the clause, propagation is redone without it.
bool LratBuilder::delete_clause(const raw_clause& c) {
    profile_wrapper profile(internal.profiles, profile_module::checking);
    import(c);
    LratBuilderClause** link = find(last_id);
    if (link == nullptr || *link == nullptr) {
        ZB_LOG_AS(cdst, error, "delete_clause", "Deleted clause not in proof: %s", received_clause.to_string(false));
        clean();
        return true;
    }
    LratBuilderClause* d = *link;
    --num_clauses;
    ++num_garbage;
    *link = d->next;
    // The memory stays allocated, because watch lists and the unit list may still hold the
    // pointer; the garbage flag makes propagation skip it.
    d->next = garbage_list;
    garbage_list = d;
    d->garbage = true;
    if (d->literals.size() == 1 && unit_reasons[var_of(d->literals[0])] == d) unit_reasons[var_of(d->literals[0])] = nullptr;
    int reason_of = 0;
    for (int lit : d->literals)
        if (reasons[var_of(lit)] == d) reason_of = lit;
    bool repropagate = false;
    if (reason_of != 0) {
        std::size_t pos = trail.size();
        while (pos > 0 && var_of(trail[pos - 1]) != var_of(reason_of)) --pos;
        // Removes the literal this clause had implied and everything assigned after it, which may
        // depend on it.
        if (pos > 0) backtrack(pos - 1);
        repropagate = true;
    } else if (inconsistent && inconsistent_clause != nullptr && inconsistent_clause->id == d->id) {
        repropagate = true;
    }
    if (repropagate) {
        inconsistent_chain.clear();
        // Restarts from the first trail entry, because literals already propagated may imply the
        // lost one through another clause. If 2 is removed from the trail 1, 2, 3, then 1 has to
        // be visited again.
        next_to_propagate = 0;
        if (propagate()) {
            inconsistent = false;
            inconsistent_clause = nullptr;
        } else {
            inconsistent = true;
            inconsistent_clause = conflict;
        }
    }
    // Waiting for many deletions spreads the cost of sweeping all watch lists. With 1024 buckets
    // and 512 variable slots, the 513th garbage clause starts a collection.
    const double limit = 0.5 * static_cast<double>(std::max(clauses.size(), vals.size()));
    if (static_cast<double>(num_garbage) > limit) collect_garbage_clauses();
    clean();
    return true;
}

// Removes the borrowed pointers from the watches, the unit list and the conflict field first, and
// only then frees the clauses.
void LratBuilder::collect_garbage_clauses() {
    for (zb::zb_vector<LratBuilderWatch>& ws : watches) {
        const std::size_t before = ws.size();
        ws.erase(std::remove_if(ws.begin(), ws.end(), [](const LratBuilderWatch& w) { return w.clause->garbage; }),
                 ws.end());
        if (ws.size() != before && ws.empty()) ws.shrink_to_fit();
    }
    unit_list.erase(std::remove_if(unit_list.begin(), unit_list.end(),
                                   [](const LratBuilderClause* c) { return c->garbage; }),
                    unit_list.end());
    if (inconsistent_clause != nullptr && inconsistent_clause->garbage) inconsistent_clause = nullptr;
    while (garbage_list != nullptr) {
        LratBuilderClause* next = garbage_list->next;
        delete garbage_list;
        --num_garbage;
        garbage_list = next;
    }
}

// Appends the mirror in DIMACS form, in bucket order rather than by id. Deleted clauses are
// already out of the table and out of num_clauses, so the header count matches the lines written.
void LratBuilder::dump(std::string& text) const {
    int max_var = 0;
    for (const LratBuilderClause* head : clauses)
        for (const LratBuilderClause* c = head; c != nullptr; c = c->next)
            for (int lit : c->literals) max_var = std::max(max_var, std::abs(lit));
    text += zb::ssb("p cnf %d %zd \n", max_var, static_cast<std::size_t>(num_clauses)).c_str();
    for (const LratBuilderClause* head : clauses) {
        for (const LratBuilderClause* c = head; c != nullptr; c = c->next) {
            for (int lit : c->literals) text += zb::ssb("%d ", lit).c_str();
            text += "0\n";
        }
    }
}

}  // namespace cdst
