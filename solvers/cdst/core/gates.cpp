// Gate extraction for elimination: finds clauses that define the pivot as
// an equivalence, AND, if-then-else or XOR of other literals. Elimination
// then only resolves gate clauses against non-gate clauses. On the way,
// duplicated binary clauses are removed and a literal implied by both
// phases of another literal becomes a root unit.
#include <algorithm>

#include "solvers/cdst/core/elim.h"
#include "solvers/cdst/param/cdst_param.h"

namespace cdst {

using p = param_id;

namespace {

// The unassigned literals of `c`, or false when it is garbage.
bool unassigned_literals(const InternalState& s, const Clause* c, zb::zb_vector<int>& out) {
    if (c->garbage()) return false;
    out.clear();
    for (int lit : *c)
        if (s.val(lit) == 0) out.push_back(lit);
    return true;
}

}  // namespace

// Has to run before gates are sought for another pivot, because gate_guard turns the finders away
// while e.gates is non-empty. The flag goes together with the list entry, so no clause keeps
// f_gate after leaving the list.
void InternalState::unmark_gate_clauses(Eliminator& e) {
    for (Clause* c : e.gates) c->clear(Clause::f_gate);
    e.gates.clear();
}

namespace {

// The partner of `first` in `c` when `c` is binary after dropping false
// literals; a satisfied clause is removed. 0 when there is none.
int second_literal(InternalState& s, Eliminator& e, Clause* c, int first) {
    int second = 0;
    for (int lit : *c) {
        if (lit == first) continue;
        const signed char v = s.val(lit);
        if (v < 0) continue;
        if (v > 0) {
            s.mark_garbage(c);
            s.elim_update_removed_clause(e, c, 0);
            return 0;
        }
        // A second unassigned partner means the clause is still at least ternary. With first = 1
        // and 4 false, (1 4 2) yields 2, while (1 2 3) yields 0.
        if (second != 0) return 0;
        second = lit;
    }
    return second;
}

// Counterpart of second_literal that skips every assigned literal and changes nothing, so
// find_binary can call it while walking an occurrence list.
int second_literal_lrat(const InternalState& s, const Clause* c, int first) {
    if (c->garbage()) return 0;
    int second = 0;
    for (int lit : *c) {
        if (lit == first || s.val(lit) != 0) continue;
        if (second != 0) return 0;
        second = lit;
    }
    return second;
}

// Either literal's list would contain the clause, so the shorter one is walked; the swap keeps `a`
// as the literal whose list is scanned.
Clause* find_binary(InternalState& s, int a, int b) {
    if (s.occs(b).size() < s.occs(a).size()) std::swap(a, b);
    for (Clause* c : s.occs(a))
        if (second_literal_lrat(s, c, a) == b) return c;
    return nullptr;
}

bool match_ternary(const InternalState& s, const Clause* c, int a, int b, int d) {
    if (c->garbage()) return false;
    int found = 0;
    for (int lit : *c) {
        // Assigned literals are ignored, so a longer clause that root units have cut down to three
        // open literals still matches.
        if (s.val(lit) != 0) continue;
        if (lit != a && lit != b && lit != d) return false;
        ++found;
    }
    return found == 3;
}

Clause* find_ternary(InternalState& s, int a, int b, int d) {
    // The clause must occur in all three lists, so it is enough to scan the shortest of them.
    const int shorter = s.occs(d).size() < s.occs(b).size() ? d : b;
    const int scanned = s.occs(a).size() <= s.occs(shorter).size() ? a : shorter;
    for (Clause* c : s.occs(scanned))
        if (match_ternary(s, c, a, b, d)) return c;
    return nullptr;
}

// Succeeds only for exactly three unassigned literals, whatever the stored size: a clause of five
// with two assigned qualifies. The outputs stay untouched on failure.
bool get_ternary(const InternalState& s, const Clause* c, int& a, int& b, int& d) {
    if (c->garbage() || c->size < 3) return false;
    int found = 0;
    int lits[3] = {0, 0, 0};
    for (int lit : *c) {
        if (s.val(lit) != 0) continue;
        if (found == 3) return false;
        lits[found++] = lit;
    }
    if (found != 3) return false;
    a = lits[0];
    b = lits[1];
    d = lits[2];
    return true;
}

// Looks for a clause whose unassigned literals are exactly those of `pattern`, in any order. The
// pattern must not be empty, since its first literal seeds the search for the shortest occurrence
// list.
Clause* find_clause(InternalState& s, const zb::zb_vector<int>& pattern) {
    int best = pattern[0];
    for (int lit : pattern)
        if (s.occs(lit).size() < s.occs(best).size()) best = lit;
    const std::size_t n = pattern.size();
    for (Clause* c : s.occs(best)) {
        // A larger clause may still match because assigned literals are not compared, but a
        // smaller one can never supply n literals.
        if (c->garbage() || static_cast<std::size_t>(c->size) < n) continue;
        std::size_t found = 0;
        bool match = true;
        for (int lit : *c) {
            if (s.val(lit) != 0) continue;
            if (std::find(pattern.begin(), pattern.end(), lit) == pattern.end()) {
                match = false;
                break;
            }
            ++found;
        }
        if (match && found == n) return c;
    }
    return nullptr;
}

}  // namespace

namespace {

// The chain of a unit u implied by c (holding y) and d (holding -y), all
// other literals of both false at the root.
void unit_chain(InternalState& s, int u, Clause* c, int y, Clause* d) {
    auto falsified = [&](const Clause* clause, int skip) {
        for (int lit : *clause) {
            if (lit == u || lit == skip) continue;
            Flags& f = s.flags(lit);
            // The seen flag keeps a literal that occurs in both clauses from adding its unit id
            // twice; `analyzed` records the flagged literals for the clean-up at the end.
            if (f.has(Flags::seen)) continue;
            f.set(Flags::seen);
            s.analyzed.push_back(lit);
            s.lrat_chain.push_back(s.unit_ids[InternalState::vlit(-lit)]);
        }
    };
    falsified(d, -y);
    falsified(c, y);
    // The order matters for the proof: with u and the other literals false, c yields y, and only
    // then is d falsified.
    s.lrat_chain.push_back(c->id);
    s.lrat_chain.push_back(d->id);
    s.clear_analyzed_literals();
}

// Marks the partner of `first` in each binary clause, so that a later lookup of marked(x) > 0
// tells that (first x) exists. The marks outlive the call, even when it stops early on a unit, so
// callers must finish with unmark_binary_literals.
void mark_binary_literals(InternalState& s, Eliminator& e, int first) {
    if (s.inconsistent || s.val(first) != 0 || !e.gates.empty()) return;
    const zb::zb_vector<Clause*>& os = s.occs(first);
    for (std::size_t i = 0; i < os.size(); ++i) {
        Clause* c = os[i];
        if (c->garbage() || c->size < 1) continue;
        const int other = second_literal(s, e, c, first);
        if (other == 0) continue;
        const int m = s.marked(other);
        // The opposite partner was marked earlier, so both phases lead to `first`: from (1 2) and
        // (1 -2) follows the unit 1.
        if (m < 0) {
            // The chain is built before the assignment because find_binary counts unassigned
            // literals, and `first` stops being one in assign_unit.
            if (s.lrat()) unit_chain(s, first, c, other, find_binary(s, first, -other));
            s.assign_unit(first);
            s.elim_propagate(e, first);
            return;
        }
        if (m > 0) {
            s.elim_update_removed_clause(e, c, 0);
            s.mark_garbage(c);
            continue;
        }
        e.marked_literals.push_back(other);
        s.mark(other);
    }
}

// The marks live in the solver state, not in the finder. Any left behind would be taken for binary
// partners of the next pivot.
void unmark_binary_literals(InternalState& s, Eliminator& e) {
    for (int lit : e.marked_literals) s.unmark(lit);
    e.marked_literals.clear();
}

bool gate_guard(InternalState& s, Eliminator& e, param_id option, int pivot) {
    // The test for empty gates lets the first successful finder win. The value test covers a pivot
    // that an earlier finder turned into a unit.
    return cdst_param::get_bool(option) && !s.inconsistent && s.val(pivot) == 0 && e.gates.empty();
}

void add_gate(Eliminator& e, Clause* c) {
    c->set(Clause::f_gate);
    e.gates.push_back(c);
}

// Matches binaries on -pivot against the marked partners of pivot. For pivot 1, (1 -2) marks -2;
// then (-1 2) has partner 2, whose mark is negative, and the two clauses state that 1 equals 2.
void find_equivalence(InternalState& s, Eliminator& e, int pivot) {
    if (!gate_guard(s, e, p::elim_equiv_gates, pivot)) return;
    mark_binary_literals(s, e, pivot);
    if (s.inconsistent || s.val(pivot) != 0) {
        unmark_binary_literals(s, e);
        return;
    }
    const zb::zb_vector<Clause*>& os = s.occs(-pivot);
    for (std::size_t i = 0; i < os.size(); ++i) {
        Clause* c = os[i];
        if (c->garbage() || c->size < 1) continue;
        const int other = second_literal(s, e, c, -pivot);
        if (other == 0) continue;
        const int m = s.marked(other);
        // Both (pivot other) and (-pivot other) exist, so `other` holds whatever the pivot is. The
        // search goes on afterwards unless propagation assigned the pivot or found a
        // contradiction.
        if (m > 0) {
            if (s.lrat()) unit_chain(s, other, c, -pivot, find_binary(s, pivot, other));
            s.assign_unit(other);
            s.elim_propagate(e, other);
            if (s.val(pivot) != 0 || s.inconsistent) break;
        } else if (m < 0) {
            add_gate(e, c);
            // The mark only tells that the matching binary exists, not which clause it is, so the
            // pivot's list is searched for it.
            for (Clause* d : s.occs(pivot)) {
                if (d->garbage()) continue;
                if (second_literal(s, e, d, pivot) != -other) continue;
                add_gate(e, d);
                break;
            }
            break;
        }
    }
    unmark_binary_literals(s, e);
}

// Looks for a base clause of -pivot in which each open literal l has a binary (pivot -l). For
// pivot 1, the clauses (-1 2 3), (1 -2) and (1 -3) define 1 as 2 or 3. Called with -pivot, the
// same search finds the pivot as an AND.
void find_and_gate(InternalState& s, Eliminator& e, int pivot) {
    if (!gate_guard(s, e, p::elim_and_gates, pivot)) return;
    mark_binary_literals(s, e, pivot);
    if (s.inconsistent || s.val(pivot) != 0) {
        unmark_binary_literals(s, e);
        return;
    }
    for (Clause* c : s.occs(-pivot)) {
        if (c->garbage() || c->size < 3) continue;
        bool base = true;
        for (int lit : *c) {
            if (lit == -pivot) continue;
            const signed char v = s.val(lit);
            if (v < 0) continue;
            if (v > 0) {
                s.mark_garbage(c);
                base = false;
                break;
            }
            // A negative mark on lit stands for the binary (pivot -lit). Without it this literal
            // is no input of a gate, and the clause cannot be the base.
            if (s.marked(lit) >= 0) {
                base = false;
                break;
            }
        }
        if (!base) continue;
        add_gate(e, c);
        // Doubling the marks singles out the inputs of this base clause. If (1 -4) also exists but
        // 4 is not in (-1 2 3), its mark stays at 1 and the loop below leaves that binary out of
        // the gate.
        for (int lit : *c)
            if (lit != -pivot && s.val(lit) == 0)
                s.marks[static_cast<std::size_t>(InternalState::vidx(lit))] =
                    static_cast<signed char>(2 * s.marks[static_cast<std::size_t>(InternalState::vidx(lit))]);
        const zb::zb_vector<Clause*>& os = s.occs(pivot);
        for (std::size_t i = 0; i < os.size(); ++i) {
            Clause* d = os[i];
            if (d->garbage()) continue;
            const int other = second_literal(s, e, d, pivot);
            if (other != 0 && s.marked(other) == 2) add_gate(e, d);
        }
        break;
    }
    unmark_binary_literals(s, e);
}

// Brings the pivot into `a`; the order of the other two carries no meaning.
void normalise(int pivot, int& a, int& b, int& c) {
    if (b == pivot) std::swap(a, b);
    if (c == pivot) std::swap(a, c);
}

// For pivot 1, the clauses (1 2 3), (1 -2 4), (-1 2 -3) and (-1 -2 -4) define 1 as -4 when 2 is
// true and as -3 when it is false. The first two come from the pair loop, the others from
// find_ternary.
void find_if_then_else(InternalState& s, Eliminator& e, int pivot) {
    if (!gate_guard(s, e, p::elim_if_then_gates, pivot)) return;
    const zb::zb_vector<Clause*>& os = s.occs(pivot);
    for (std::size_t i = 0; i < os.size(); ++i) {
        Clause* di = os[i];
        int a1 = 0, b1 = 0, c1 = 0;
        if (!get_ternary(s, di, a1, b1, c1)) continue;
        normalise(pivot, a1, b1, c1);
        for (std::size_t j = i + 1; j < os.size(); ++j) {
            Clause* dj = os[j];
            int a2 = 0, b2 = 0, c2 = 0;
            if (!get_ternary(s, dj, a2, b2, c2)) continue;
            normalise(pivot, a2, b2, c2);
            // The condition b1 may stand in either place of the second clause; the swap moves its
            // variable to b2 before the signs are compared.
            if (InternalState::vidx(b1) == InternalState::vidx(c2)) std::swap(b2, c2);
            // Branches over one variable are no real choice: with c2 == -c1 the four clauses would
            // form an XOR, which find_xor_gate looks for.
            if (InternalState::vidx(c1) == InternalState::vidx(c2) || b2 != -b1) continue;
            Clause* d1 = find_ternary(s, -pivot, b1, -c1);
            if (d1 == nullptr) continue;
            Clause* d2 = find_ternary(s, -pivot, b2, -c2);
            if (d2 == nullptr) continue;
            add_gate(e, di);
            add_gate(e, dj);
            add_gate(e, d1);
            add_gate(e, d2);
            return;
        }
    }
}

void find_xor_gate(InternalState& s, Eliminator& e, int pivot) {
    if (!gate_guard(s, e, p::elim_xor_gates, pivot)) return;
    const auto limit = cdst_param::get_int(p::elim_xor_limit);
    zb::zb_vector<int> lits;
    zb::zb_vector<int> pattern;
    const zb::zb_vector<Clause*>& os = s.occs(pivot);
    for (std::size_t i = 0; i < os.size(); ++i) {
        Clause* d = os[i];
        if (!unassigned_literals(s, d, lits)) continue;
        const auto k = static_cast<int>(lits.size());
        // k includes the pivot, so the limit applies to the k - 1 inputs.
        if (k < 3 || k - 1 > limit) continue;
        const unsigned all = 1u << k;
        bool complete = true;
        // An XOR over k literals needs each clause that differs from d by an even number of
        // flipped signs, 2^(k-1) with d itself. Three is the smallest mask with two bits; for k =
        // 3 the masks are 3, 5 and 6, giving four clauses.
        for (unsigned bits = 3; bits < all; ++bits) {
            if (__builtin_popcount(bits) % 2 != 0) continue;
            pattern.assign(lits.begin(), lits.end());
            for (int b = 0; b < k; ++b)
                if ((bits >> b) & 1u) pattern[static_cast<std::size_t>(b)] = -pattern[static_cast<std::size_t>(b)];
            Clause* found = find_clause(s, pattern);
            if (found == nullptr) {
                complete = false;
                break;
            }
            // The flag is not set yet, so an incomplete attempt can be dropped by clearing the
            // list alone.
            e.gates.push_back(found);
        }
        if (!complete) {
            e.gates.clear();
            continue;
        }
        e.gates.push_back(d);
        std::size_t j = 0;
        for (Clause* c : e.gates) {
            // Sets the flags now that the gate is complete, and compacts the list so that a clause
            // found twice is kept once.
            if (c->has(Clause::f_gate)) continue;
            c->set(Clause::f_gate);
            e.gates[j++] = c;
        }
        e.gates.resize(j);
        return;
    }
}

}  // namespace

void InternalState::find_gate_clauses(Eliminator& e, int pivot) {
    if (!cdst_param::get_bool(p::elim_substitut) || inconsistent || val(pivot) != 0) return;
    // The order sets the priority, because each finder gives up once gates exist. Equivalences
    // come first; they may also produce units that make the later searches pointless.
    find_equivalence(*this, e, pivot);
    find_and_gate(*this, e, pivot);
    find_and_gate(*this, e, -pivot);
    find_if_then_else(*this, e, pivot);
    find_xor_gate(*this, e, pivot);
}

}  // namespace cdst
