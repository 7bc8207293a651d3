// The internal forward proof checker: a copy of the clause set with root
// propagation, checking each derived clause by reverse unit propagation.
#include "solvers/cdst/core/checker.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <new>

#include "core/base/random.h"
#include "core/services/log.h"
#include "solvers/cdst/core/internal.h"

namespace cdst {

// Folds the high bits down before masking, so that they influence the bucket too. For size 8 the
// shifts are 32, 16, 8 and 4, and the result is the low three bits. The mask works only for a
// power of two, and size 0 gives 0.
std::uint64_t reduce_proof_hash(std::uint64_t hash, std::uint64_t size) {
    if (size == 0) return 0;
    for (unsigned shift = 32; shift > 0 && (std::uint64_t{1} << shift) > size; shift /= 2) hash ^= hash >> shift;
    return hash & (size - 1);
}

// The fixed seed gives every checker the same multipliers. The final OR makes them odd, so
// multiplying modulo 2^64 loses no information and two ids that share a multiplier never get the
// same full hash.
void proof_hash_multipliers(std::uint64_t (&out)[4]) {
    zb::random_generator generator;
    generator.set_seed(42);
    for (std::uint64_t& m : out) m = static_cast<std::uint64_t>(generator.pick_int(1, 2147483647)) | 1u;
}

Checker::Checker(InternalState& state) : internal(state) { proof_hash_multipliers(multipliers); }

// Each clause hangs either in a bucket chain or on the garbage list, so walking both frees it
// exactly once. Watches only point at clauses and own nothing.
Checker::~Checker() {
    for (CheckerClause*& head : clauses) {
        while (head != nullptr) {
            CheckerClause* next = head->next;
            free_clause(head);
            head = next;
        }
    }
    while (garbage != nullptr) {
        CheckerClause* next = garbage->next;
        free_clause(garbage);
        garbage = next;
    }
}

// Counterpart of new_clause(), which places the object in a raw block larger than its type; a
// plain delete expression would not match that allocation.
void Checker::free_clause(CheckerClause* c) {
    c->~CheckerClause();
    ::operator delete(c);
}

// ---- events -------------------------------------------------------------------

bool Checker::begin_event(const raw_clause& c) {
    // Fills both the working copy and the copy used in messages. last_id feeds compute_hash(), so
    // this must run before find() or insert().
    for (int lit : c.literals) import_literal(lit);
    last_id = c.id;
    unsimplified.id = c.id;
    return true;
}

// import_literal() only appends, so literals left behind here would leak into the next event's
// clause.
void Checker::end_event() {
    simplified.clear();
    unsimplified.literals.clear();
}

// Original clauses are taken as given, without a check. Once the set is inconsistent everything
// follows from it, so further events are refused before any state is touched.
bool Checker::add_original_clause(const raw_clause& c) {
    if (inconsistent) return false;
    profile_wrapper profile(internal.profiles, profile_module::checking);
    ++m_stats.added;
    ++m_stats.original;
    begin_event(c);
    if (!tautological()) add_clause();
    end_event();
    return true;
}

// The clause is checked against the set before it joins it, so it cannot support itself. One that
// fails is logged and left out, and later checks cannot lean on it.
bool Checker::add_derived_clause(const raw_clause& c) {
    if (inconsistent) return false;
    profile_wrapper profile(internal.profiles, profile_module::checking);
    ++m_stats.added;
    ++m_stats.derived;
    begin_event(c);
    if (!tautological()) {
        if (check())
            add_clause();
        else
            ZB_LOG_AS(cdst, error, "add_derived_clause", "Failed to check derived clause: %s",
                      unsimplified.to_string(false));
    }
    end_event();
    return true;
}

bool Checker::delete_clause(const raw_clause& c) {
    if (inconsistent) return false;
    profile_wrapper profile(internal.profiles, profile_module::checking);
    ++m_stats.deleted;
    begin_event(c);
    const std::size_t buckets = clauses.size();
    // tautological() also holds for a clause with a literal true at root. That covers clauses that
    // were never stored for this reason, as well as units, so deleting them raises no error. A
    // stored clause satisfied since then stays in its chain until collect_garbage_clauses() takes
    // it.
    if (!tautological()) {
        CheckerClause** link = find();
        if (link != nullptr && *link != nullptr) {
            CheckerClause* d = *link;
            *link = d->next;
            --num_clauses;
            ++num_garbage;
            d->next = garbage;
            garbage = d;
            // Size 0 marks the clause as dead. Its memory has to stay, because two watches still
            // point to it until the next collection.
            d->size = 0;
            // Collecting scans every bucket and watch list, so it waits until garbage exceeds half
            // of the larger dimension. With 8 buckets and 16 variables the limit is 8, and the
            // ninth dead clause triggers it.
            const double limit = 0.5 * static_cast<double>(std::max<std::int64_t>(static_cast<std::int64_t>(buckets), size_vars));
            if (static_cast<double>(num_garbage) > limit) collect_garbage_clauses();
        } else {
            ZB_LOG_AS(cdst, error, "delete_clause", "Deleted clause not in proof: %s", unsimplified.to_string(false));
        }
    }
    end_event();
    return true;
}

// ---- clauses ------------------------------------------------------------------

bool Checker::import_literal(int lit) {
    // Zero is no literal, and INT_MIN cannot be negated in an int, which the next step would do.
    if (lit == 0 || lit == INT_MIN) {
        ZB_LOG_AS(cdst, error, "import_literal", "Incorrect lit(%d) in import_literal()", lit);
        return false;
    }
    const int v = lit < 0 ? -lit : lit;
    if (v >= size_vars) enlarge_vars(v);
    simplified.push_back(lit);
    unsimplified.literals.push_back(lit);
    return true;
}

// Doubles the capacity until v is below it, so that size_vars + lit and size_vars - lit stay
// inside vals.
void Checker::enlarge_vars(std::int64_t v) {
    std::int64_t new_size = size_vars != 0 ? 2 * size_vars : 2;
    while (new_size <= v) new_size *= 2;
    zb::zb_vector<signed char> grown(static_cast<std::size_t>(2 * new_size), 0);
    // Values are centred on size_vars, so the old block shifts by the growth: going from 2 to 4,
    // literal -1 moves from index 1 to 3. watchers and marks grow at the end without a shift,
    // which relies on lit_index() not depending on size_vars.
    std::copy(vals.begin(), vals.end(), grown.begin() + (new_size - size_vars));
    vals.swap(grown);
    watchers.resize(static_cast<std::size_t>(2 * new_size));
    marks.resize(static_cast<std::size_t>(2 * new_size), 0);
    size_vars = new_size;
}

// Normalises simplified as well as testing it: sorting brings equal and opposite literals
// together, and duplicates are dropped, so 3 -1 3 becomes -1 3. False literals are kept on
// purpose, since find() compares sizes and literals with a clause stored before they became false.
// After a true result the list is only partly compacted and must not be used.
bool Checker::tautological() {
    std::sort(simplified.begin(), simplified.end(), clause_lit_less_than);
    std::size_t j = 0;
    int prev = 0;
    for (int lit : simplified) {
        if (lit == prev) continue;
        if (lit == -prev || val(lit) > 0) return true;
        simplified[j++] = lit;
        prev = lit;
    }
    simplified.resize(j);
    return false;
}

// Expects tautological() to have returned false, so no literal is true and only the unassigned
// ones count. None means the empty clause. Exactly one is assigned for good at root and the clause
// is not stored: (2 5) with 2 false simply assigns 5. Two or more give a clause that can be
// watched.
void Checker::add_clause() {
    int unit = 0;
    bool two = false;
    for (int lit : simplified) {
        if (val(lit) < 0) continue;
        if (unit != 0) {
            two = true;
            break;
        }
        unit = lit;
    }
    if (unit == 0) {
        inconsistent = true;
    } else if (!two) {
        assign(unit);
        ++m_stats.units;
        if (!propagate()) inconsistent = true;
    } else {
        insert();
    }
}

// The hash depends on the clause id alone, not on the literals, so a deletion finds its clause
// only under the id it was added with. last_hash passes the value on to new_clause().
std::uint64_t Checker::compute_hash() {
    last_hash = static_cast<std::uint64_t>(last_id) * multipliers[last_id % 4];
    return last_hash;
}

void Checker::insert() {
    ++m_stats.insertions;
    // Grow before the bucket is computed, as the bucket depends on the table size. This also
    // creates the first table, since both sides are 0 then.
    if (num_clauses == clauses.size()) enlarge_clauses();
    const std::uint64_t h = compute_hash();
    const std::uint64_t bucket = reduce_proof_hash(h, clauses.size());
    CheckerClause* c = new_clause();
    if (c == nullptr) return;
    c->next = clauses[bucket];
    clauses[bucket] = c;
}

CheckerClause* Checker::new_clause() {
    const std::size_t size = simplified.size();
    if (size < 2 || size > UINT_MAX) {
        ZB_LOG_AS(cdst, error, "new_clause", "Incorrect simplified_size in Checker.new_clause(): <%zd>", size);
        return nullptr;
    }
    // The literals follow the header in the same block, hence the extra room for size ints.
    void* block = ::operator new(sizeof(CheckerClause) + size * sizeof(int));
    auto* c = new (block) CheckerClause();
    c->hash = last_hash;
    c->size = static_cast<unsigned>(size);
    int* lits = c->literals();
    std::copy(simplified.begin(), simplified.end(), lits);
    // Moves two unassigned literals to the front, because propagate() expects the watched ones at
    // positions 0 and 1. With 4 false, [4, 7, 9] turns into [7, 4, 9] and then [7, 9, 4].
    for (int w = 0; w < 2; ++w) {
        if (val(lits[w]) == 0) continue;
        for (std::size_t k = static_cast<std::size_t>(w) + 1; k < size; ++k) {
            if (val(lits[k]) == 0) {
                std::swap(lits[w], lits[k]);
                break;
            }
        }
    }
    if (val(lits[0]) != 0 || val(lits[1]) != 0) {
        ZB_LOG_AS(cdst, error, "new_clause",
                  "Incorrect vals in Checker.new_clause(): lit0=<%d>, lit1=<%d>, val0=<%d>, val1=<%d>", lits[0], lits[1],
                  static_cast<int>(val(lits[0])), static_cast<int>(val(lits[1])));
        free_clause(c);
        return nullptr;
    }
    ++num_clauses;
    // Each watch carries the other watched literal and the size, so propagate() can handle a
    // binary clause without reading the clause itself.
    watchers[lit_index(lits[0])].push_back({lits[1], c->size, c});
    watchers[lit_index(lits[1])].push_back({lits[0], c->size, c});
    return c;
}

// Returns the link that points to the match, so the caller can unlink it the same way at the head
// or inside a chain. A link holding null means no match, and a null result means there is no table
// yet.
CheckerClause** Checker::find() {
    ++m_stats.searches;
    const std::uint64_t h = compute_hash();
    if (clauses.empty()) {
        ZB_LOG_AS(cdst, error, "find", "Incorrect size(%zd) in reduce_hash()", std::size_t{0});
        return nullptr;
    }
    for (int lit : simplified) marks[lit_index(lit)] = 1;
    CheckerClause** link = &clauses[reduce_proof_hash(h, clauses.size())];
    for (; *link != nullptr; link = &(*link)->next) {
        const CheckerClause* c = *link;
        if (c->hash == h && c->size == simplified.size()) {
            bool all = true;
            // Neither side has duplicates, so equal size plus every stored literal being marked
            // proves the two sets equal, whatever their order.
            for (unsigned k = 0; k < c->size && all; ++k) all = marks[lit_index(c->literals()[k])] != 0;
            if (all) break;
        }
        ++m_stats.collisions;
    }
    // marks is shared between searches and must be all zero again; a leftover mark could produce a
    // false match.
    for (int lit : simplified) marks[lit_index(lit)] = 0;
    return link;
}

// Starting at 2 and doubling keeps the size a power of two, as reduce_proof_hash() needs. The full
// hash stored in each clause lets it be placed again without its id.
void Checker::enlarge_clauses() {
    const std::size_t new_size = clauses.empty() ? 2 : 2 * clauses.size();
    zb::zb_vector<CheckerClause*> table(new_size, nullptr);
    for (CheckerClause* head : clauses) {
        while (head != nullptr) {
            CheckerClause* next = head->next;
            const std::uint64_t b = reduce_proof_hash(head->hash, new_size);
            head->next = table[b];
            table[b] = head;
            head = next;
        }
    }
    clauses.swap(table);
}

// Frees the deleted clauses together with stored clauses that are satisfied at root. It must not
// run while check() has assumptions on the trail, as val() would then report temporary values.
void Checker::collect_garbage_clauses() {
    ++m_stats.collections;
    for (CheckerClause*& head : clauses) {
        for (CheckerClause** link = &head; *link != nullptr;) {
            CheckerClause* c = *link;
            bool satisfied = false;
            for (unsigned k = 0; k < c->size && !satisfied; ++k) satisfied = val(c->literals()[k]) > 0;
            if (!satisfied) {
                link = &c->next;
                continue;
            }
            *link = c->next;
            c->size = 0;
            c->next = garbage;
            garbage = c;
            ++num_garbage;
            if (num_clauses == 0)
                ZB_LOG_AS(cdst, error, "collect_garbage_clauses", "Error: num_clauses == 0");
            else
                --num_clauses;
        }
    }
    // This sweep reads the size through the watch's pointer, so it has to finish before any clause
    // below is freed.
    for (zb::zb_vector<CheckerWatch>& ws : watchers) {
        const std::size_t before = ws.size();
        ws.erase(std::remove_if(ws.begin(), ws.end(), [](const CheckerWatch& w) { return w.clause->size == 0; }),
                 ws.end());
        if (before != 0 && ws.empty()) ws.shrink_to_fit();
    }
    while (garbage != nullptr) {
        CheckerClause* next = garbage->next;
        free_clause(garbage);
        --num_garbage;
        garbage = next;
    }
    if (num_garbage != 0)
        ZB_LOG_AS(cdst, error, "collect_garbage_clauses", "Error: num_garbage(%d) != 0", static_cast<int>(num_garbage));
    num_garbage = 0;
}

// ---- propagation and checks ---------------------------------------------------------

void Checker::assign(int lit) {
    if (val(lit) != 0) {
        ZB_LOG_AS(cdst, error, "assign", "Error in assign(): lit=<%d>, val=<%d>", lit, static_cast<int>(val(lit)));
        return;
    }
    vals[static_cast<std::size_t>(size_vars + lit)] = 1;
    vals[static_cast<std::size_t>(size_vars - lit)] = -1;
    trail.push_back(lit);
}

// Works through the trail from next_to_propagate with two watched literals per clause and returns
// false on a conflict. Each watch list is compacted as it is read: j marks where the next kept
// watch goes.
bool Checker::propagate() {
    bool conflict = false;
    while (!conflict && next_to_propagate < trail.size()) {
        const int lit = trail[next_to_propagate++];
        ++m_stats.propagations;
        const int not_lit = -lit;
        zb::zb_vector<CheckerWatch>& ws = watchers[lit_index(not_lit)];
        std::size_t j = 0;
        std::size_t i = 0;
        for (; !conflict && i < ws.size(); ++i) {
            CheckerWatch w = ws[i];
            const signed char b = val(w.blit);
            if (b > 0) {
                ws[j++] = w;
                continue;
            }
            if (w.size == 2) {
                if (b < 0)
                    conflict = true;
                else
                    assign(w.blit);
                ws[j++] = w;
                continue;
            }
            CheckerClause* c = w.clause;
            // A clause of more than two literals that is dead but not yet collected loses its
            // watch here.
            if (c->size == 0) continue;
            int* lits = c->literals();
            // The first two literals are the watched ones and not_lit is among them, so XOR
            // cancels it and leaves the other: 5 ^ -3 ^ -3 is 5.
            const int other = lits[0] ^ lits[1] ^ not_lit;
            const signed char ov = val(other);
            if (ov > 0) {
                w.blit = other;
                ws[j++] = w;
                continue;
            }
            // Puts the false literal at position 1, so that the swap below always replaces the
            // right one.
            lits[0] = other;
            lits[1] = not_lit;
            unsigned k = 2;
            while (k < c->size && val(lits[k]) < 0) ++k;
            if (k < c->size) {
                // lits[k] is not false while not_lit is, so this appends to a different list and
                // ws remains valid. Skipping the copy to ws[j] is what removes the old watch.
                watchers[lit_index(lits[k])].push_back({not_lit, c->size, c});
                std::swap(lits[1], lits[k]);
                continue;
            }
            // All the other literals are false: an unassigned partner is implied, and a false one
            // means conflict.
            if (ov == 0)
                assign(other);
            else
                conflict = true;
            ws[j++] = w;
        }
        while (i < ws.size()) ws[j++] = ws[i++];
        // After a conflict the unread watches have been moved down too, so cutting the list here
        // loses none of them.
        ws.resize(j);
    }
    return !conflict;
}

// Takes a trail length and unassigns everything above it. Watches moved in the meantime can stay
// where they are, since unassigning literals never breaks a watch.
void Checker::backtrack(std::size_t previously_propagated) {
    if (trail.size() < previously_propagated) {
        ZB_LOG_AS(cdst, error, "backtrack", "previously_propagated(%d) > trail_size(%zd)",
                  static_cast<int>(previously_propagated), trail.size());
        return;
    }
    while (trail.size() > previously_propagated) {
        const int lit = trail.back();
        trail.pop_back();
        vals[static_cast<std::size_t>(size_vars + lit)] = 0;
        vals[static_cast<std::size_t>(size_vars - lit)] = 0;
    }
    next_to_propagate = previously_propagated;
}

// Assumes the negation of every literal and propagates: a conflict shows that the clause follows.
// With (1 2) and (1 -2) stored, deriving 1 assumes -1, implies 2 and runs into the second clause.
// The empty clause has nothing to assume, so it passes only if the set is already inconsistent.
bool Checker::check() {
    ++m_stats.checks;
    if (inconsistent) return true;
    // The root trail is fully propagated between events, so this index equals the trail length,
    // and backtrack() removes exactly the assumptions and what they implied.
    const std::size_t previous = next_to_propagate;
    for (int lit : simplified) {
        // Already false at root, so the assumption holds, and assign() would log an error for it.
        if (val(-lit) > 0) continue;
        ++m_stats.assumptions;
        assign(-lit);
    }
    const bool no_conflict = propagate();
    backtrack(previous);
    return !no_conflict;
}

// ---- reports ------------------------------------------------------------------

void Checker::print_stats(const std::function<void(const char*)>& section) const {
    const statistics& s = m_stats;
    // A checker that saw no events prints nothing, not even the section header.
    if (s.added == 0 && s.deleted == 0) return;
    auto ratio = [](std::uint64_t a, std::uint64_t b) {
        // Counters such as collections can still be 0, in which case the ratio is shown as 0.
        return b == 0 ? 0.0 : static_cast<double>(a) / static_cast<double>(b);
    };
    section("checker statistics");
    ZB_LOG_AS(cdst, info, "print_stats", "checks:          %15zd", s.checks);
    ZB_LOG_AS(cdst, info, "print_stats", "assumptions:     %15zd   %10.2f    per check", s.assumptions,
              ratio(s.assumptions, s.checks));
    ZB_LOG_AS(cdst, info, "print_stats", "propagations:    %15zd   %10.2f    per check", s.propagations,
              ratio(s.propagations, s.checks));
    ZB_LOG_AS(cdst, info, "print_stats", "original:        %15zd   %10.2f %%  of all clauses", s.original,
              100 * ratio(s.original, s.added));
    ZB_LOG_AS(cdst, info, "print_stats", "derived:         %15zd   %10.2f %%  of all clauses", s.derived,
              100 * ratio(s.derived, s.added));
    ZB_LOG_AS(cdst, info, "print_stats", "deleted:         %15zd   %10.2f %%  of all clauses", s.deleted,
              100 * ratio(s.deleted, s.added));
    ZB_LOG_AS(cdst, info, "print_stats", "insertions:      %15zd   %10.2f %%  of all clauses", s.insertions,
              100 * ratio(s.insertions, s.added));
    ZB_LOG_AS(cdst, info, "print_stats", "collections:     %15zd   %10.2f    deleted per collection", s.collections,
              ratio(s.deleted, s.collections));
    ZB_LOG_AS(cdst, info, "print_stats", "collisions:      %15zd   %10.2f    per search", s.collisions,
              ratio(s.collisions, s.searches));
    ZB_LOG_AS(cdst, info, "print_stats", "searches:        %15zd", s.searches);
    ZB_LOG_AS(cdst, info, "print_stats", "units:           %15zd", s.units);
}

// Appends the stored clauses in DIMACS form. The header needs the largest variable, so the table
// is walked once before anything is printed. Root units sit on the trail rather than in the table
// and do not appear.
void Checker::dump(std::string& text) const {
    int max_var = 0;
    for (const CheckerClause* head : clauses)
        for (const CheckerClause* c = head; c != nullptr; c = c->next)
            for (unsigned k = 0; k < c->size; ++k) max_var = std::max(max_var, std::abs(c->literals()[k]));
    // The count agrees with the lines below because num_clauses changes whenever a clause enters
    // or leaves a chain.
    text += zb::ssb("p cnf %d %zd \n", max_var, static_cast<std::size_t>(num_clauses)).c_str();
    for (const CheckerClause* head : clauses) {
        for (const CheckerClause* c = head; c != nullptr; c = c->next) {
            for (unsigned k = 0; k < c->size; ++k) text += zb::ssb("%d ", c->literals()[k]).c_str();
            text += "0\n";
        }
    }
}

}  // namespace cdst
