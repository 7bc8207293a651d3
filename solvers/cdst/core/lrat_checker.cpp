// The LRAT chain checker: a clause database by id, each derived clause
// checked along its chain.
#include "solvers/cdst/core/lrat_checker.h"

#include <algorithm>
#include <cstdlib>

#include "core/services/log.h"
#include "solvers/cdst/core/checker.h"
#include "solvers/cdst/core/internal.h"
#include "solvers/cdst/param/cdst_param.h"

namespace cdst {

// Keeps the live clauses of the proof in a hash table keyed by id and replays derivations against
// it. Every clause event runs import first, which fills imported_clause and last_id; the later
// steps read those two members, and the event clears the literals at its end because import
// appends. A clause that comes with a chain enters the table only after both checks accept it, so
// later chains cannot build on a rejected one. Mismatches are logged while the events still return
// true.
LratChecker::LratChecker(InternalState& state)
    : internal(state),
      lrat_use(cdst_param::get_bool(param_id::lrat_use)),
      lrat_external_use(cdst_param::get_bool(param_id::lrat_external_use)) {
    proof_hash_multipliers(nonces);
}

LratChecker::~LratChecker() {
    // A clause hangs either in a bucket or on garbage_list, since delete_clause unlinks it before
    // moving it over, so each is freed once.
    for (LratCheckerClause*& head : clauses) {
        while (head != nullptr) {
            LratCheckerClause* next = head->next;
            delete head;
            head = next;
        }
    }
    while (garbage_list != nullptr) {
        LratCheckerClause* next = garbage_list->next;
        delete garbage_list;
        garbage_list = next;
    }
}

void LratChecker::import(const raw_clause& c) {
    for (int lit : c.literals) {
        if (lit == 0 || lit == INT32_MIN) continue;
        const auto v = static_cast<std::size_t>(std::abs(lit));
        if (v >= size_vars) enlarge_vars(v);
        imported_clause.literals.push_back(lit);
    }
    imported_clause.id = c.id;
    last_id = c.id;
}

// Doubles until v < size_vars, with two slots per variable, one for each sign. With size_vars 2
// and v 5, n becomes 4, then 8; the arrays get 16 slots and -5 uses slot 9.
void LratChecker::enlarge_vars(std::size_t v) {
    std::size_t n = size_vars != 0 ? 2 * size_vars : 2;
    while (n <= v) n *= 2;
    marks.resize(2 * n, 0);
    compare_marks.resize(2 * n, 0);
    size_vars = n;
}

std::uint64_t LratChecker::compute_hash(unsigned id) {
    last_hash = static_cast<std::uint64_t>(id) * nonces[id % 4];
    return last_hash;
}

// Returns the link that points to the clause, which lets delete_clause unlink it without a second
// walk. Absence has two forms that callers must both test: nullptr while there are no buckets, and
// a link holding nullptr.
LratCheckerClause** LratChecker::find(unsigned id) {
    const std::uint64_t h = compute_hash(id);
    if (clauses.empty()) return nullptr;
    LratCheckerClause** link = &clauses[reduce_proof_hash(h, clauses.size())];
    while (*link != nullptr && ((*link)->hash != h || (*link)->id != id)) link = &(*link)->next;
    return link;
}

void LratChecker::clear_marks() {
    for (std::size_t i : touched) marks[i] = 0;
    touched.clear();
}

void LratChecker::insert() {
    // Growth must precede the choice of the bucket, whose index depends on the table size. On the
    // first insert 0 == 0 creates the first two buckets.
    if (num_clauses == clauses.size()) enlarge_clauses();
    const std::uint64_t h = compute_hash(last_id);
    auto* c = new LratCheckerClause();
    c->id = last_id;
    c->hash = h;
    c->literals.assign(imported_clause.literals.begin(), imported_clause.literals.end());
    clear_marks();
    for (int lit : c->literals) {
        // Marks each literal's negation, then asks whether an earlier literal marked this one. For
        // {3, -3}, 3 marks -3, and -3 then finds its own mark set, so the clause is tautological
        // and check refuses it in a chain.
        signed char& m = mark(-lit);
        if (m == 0) touched.push_back(lit_index(-lit));
        m = 1;
        if (mark(lit) != 0) c->tautological = true;
    }
    clear_marks();
    ++num_clauses;
    LratCheckerClause*& head = clauses[reduce_proof_hash(h, clauses.size())];
    c->next = head;
    head = c;
}

void LratChecker::enlarge_clauses() {
    const std::size_t n = clauses.empty() ? 2 : 2 * clauses.size();
    zb::zb_vector<LratCheckerClause*> table(n, nullptr);
    for (LratCheckerClause* head : clauses) {
        while (head != nullptr) {
            LratCheckerClause* next = head->next;
            LratCheckerClause*& bucket = table[reduce_proof_hash(head->hash, n)];
            head->next = bucket;
            bucket = head;
            head = next;
        }
    }
    clauses.swap(table);
}

void LratChecker::collect_garbage_clauses() {
    while (garbage_list != nullptr) {
        LratCheckerClause* next = garbage_list->next;
        delete garbage_list;
        --num_garbage;
        garbage_list = next;
    }
}

bool LratChecker::add_original_clause(const raw_clause& c) {
    profile_wrapper profile(internal.profiles, profile_module::checking);
    import(c);
    insert();
    imported_clause.literals.clear();
    return true;
}

bool LratChecker::add_derived_clause(const raw_clause& c) {
    profile_wrapper profile(internal.profiles, profile_module::checking);
    import(c);
    if (lrat_use)
        ZB_LOG_AS(cdst, error, "add_derived_clause", "Tried to add unproven derived clause: %s",
                  imported_clause.to_string(false));
    else
        insert();
    imported_clause.literals.clear();
    return true;
}

bool LratChecker::add_derived_clause(const raw_clause& c, const zb::zb_vector<unsigned>& chain) {
    profile_wrapper profile(internal.profiles, profile_module::checking);
    import(c);
    // check_resolution accepts an empty chain, so it relies on check having refused one for a
    // clause that is not a tautology.
    if (check(chain) && check_resolution(chain))
        insert();
    else
        ZB_LOG_AS(cdst, error, "add_derived_clause", "Failed to check derived clause: %s",
                  imported_clause.to_string(false));
    imported_clause.literals.clear();
    return true;
}

// Reverse unit propagation along the chain: the derived clause's literals
// false, each chain clause a unit or the conflict.
bool LratChecker::check(const zb::zb_vector<unsigned>& chain) {
    clear_marks();
    auto make_true = [this](int lit) {
        signed char& m = mark(lit);
        if (m == 0) touched.push_back(lit_index(lit));
        m = 1;
    };
    bool result = false;
    bool decided = false;
    // Assumes the derived clause false by making its negated literals true. A literal already
    // marked has its negation earlier in the same clause, a tautology that needs no chain.
    for (int lit : imported_clause.literals) {
        make_true(-lit);
        if (mark(lit) != 0) {
            result = true;
            decided = true;
            break;
        }
    }
    if (!decided && chain.empty()) decided = true;
    for (std::size_t i = 0; !decided && i < chain.size(); ++i) {
        LratCheckerClause** link = find(chain[i]);
        LratCheckerClause* c = link != nullptr ? *link : nullptr;
        if (c == nullptr || c->tautological || c->used) {
            decided = true;
            break;
        }
        c->used = true;
        used_clauses.push_back(c);
        int unit = 0;
        bool two = false;
        // Looks for literals that are not false yet: none is the conflict and succeeds, one
        // becomes true, two different ones fail. For derived {1} with chain {1, 2}, {-2}: -1 is
        // true, the first clause makes 2 true, and the second has nothing left. A chain that ends
        // without a conflict fails.
        for (int lit : c->literals) {
            if (mark(-lit) != 0) continue;
            if (unit == 0)
                unit = lit;
            else if (lit != unit)
                two = true;
        }
        if (unit == 0) {
            result = true;
            decided = true;
        } else if (two) {
            decided = true;
        } else {
            make_true(unit);
        }
    }
    // Failures leave the loop but not the method, so the flags are reset on every outcome; one
    // left set would fail the next chain that names the clause.
    for (LratCheckerClause* c : used_clauses) c->used = false;
    used_clauses.clear();
    return result;
}

// Resolving the chain from its last clause back must leave exactly the
// derived clause's literals (or pairs of opposite literals).
bool LratChecker::check_resolution(const zb::zb_vector<unsigned>& chain) {
    if (chain.empty() || lrat_external_use) return true;
    clear_marks();
    auto set = [this](int lit, signed char value) {
        signed char& m = mark(lit);
        if (m == 0 && value != 0) touched.push_back(lit_index(lit));
        m = value;
    };
    // The marks hold the running resolvent. The last clause starts it; in earlier ones a literal
    // cancels its negation if that is present and joins otherwise. With chain {1, 2}, {-2}: start
    // with -2, then 1 joins and 2 cancels -2, leaving {1}.
    for (std::size_t i = chain.size(); i-- > 0;) {
        LratCheckerClause** link = find(chain[i]);
        if (link == nullptr || *link == nullptr) return false;
        for (int lit : (*link)->literals) {
            if (i + 1 == chain.size()) {
                set(lit, 1);
            } else if (mark(-lit) != 0) {
                set(-lit, 0);
            } else {
                set(lit, 1);
            }
        }
    }
    // Both signs of a derived literal get set, so the pair test below passes for one the resolvent
    // lacks and fails for a resolvent literal the derived clause lacks. For derived {1, 2}, the
    // resolvent {1} is accepted, {1, 3} is not.
    for (int lit : imported_clause.literals) {
        if (mark(-lit) != 0) return false;
        set(lit, 1);
        set(-lit, 1);
    }
    for (std::size_t i : touched) {
        const std::size_t even = i & ~std::size_t{1};
        if ((marks[even] != 0) != (marks[even + 1] != 0)) return false;
    }
    return true;
}

// One-sided: reports literals of the held clause that the imported one lacks, while extra imported
// literals pass. compare_marks is all zero again on return.
void LratChecker::compare(const LratCheckerClause& c, const char* message, const char* function) {
    for (int lit : imported_clause.literals) compare_marks[lit_index(lit)] = 1;
    for (int lit : c.literals)
        if (compare_marks[lit_index(lit)] == 0) ZB_LOG_AS(cdst, error, function, message, imported_clause.to_string(false));
    for (int lit : imported_clause.literals) compare_marks[lit_index(lit)] = 0;
}

bool LratChecker::delete_clause(const raw_clause& c) {
    profile_wrapper profile(internal.profiles, profile_module::checking);
    import(c);
    LratCheckerClause** link = find(last_id);
    if (link == nullptr || *link == nullptr) {
        ZB_LOG_AS(cdst, error, "delete_clause", "Deleted clause not in proof: %s", imported_clause.to_string(false));
    } else {
        LratCheckerClause* d = *link;
        compare(*d, "deleted clause not in proof: %s", "delete_clause");
        ++num_garbage;
        --num_clauses;
        *link = d->next;
        d->next = garbage_list;
        garbage_list = d;
        d->garbage = true;
        // Frees in batches. With 16 buckets and size_vars 8 the limit is 8, so the ninth garbage
        // clause frees the whole list.
        const double limit = 0.5 * static_cast<double>(std::max(clauses.size(), size_vars));
        if (static_cast<double>(num_garbage) > limit) collect_garbage_clauses();
    }
    imported_clause.literals.clear();
    return true;
}

bool LratChecker::finalize_clause(const raw_clause& c) {
    profile_wrapper profile(internal.profiles, profile_module::checking);
    ++num_finalized;
    import(c);
    LratCheckerClause** link = find(last_id);
    if (link == nullptr || *link == nullptr)
        ZB_LOG_AS(cdst, error, "finalize_clause", "Deleted clause not in proof: %s", imported_clause.to_string(false));
    else
        compare(**link, "Deleted clause not in proof: %s", "finalize_clause");
    imported_clause.literals.clear();
    return true;
}

void LratChecker::finalize_check() {
    profile_wrapper profile(internal.profiles, profile_module::checking);
    if (num_finalized == num_clauses) {
        num_finalized = 0;
        return;
    }
    ZB_LOG_AS(cdst, error, "finalize_check", "Finalize check failed: classess count = %zd",
              static_cast<std::size_t>(num_clauses));
}

// Walks the table twice because the DIMACS header needs the largest variable first. Deleted
// clauses are in no bucket, so the lines written agree with num_clauses.
void LratChecker::dump(std::string& text) const {
    int max_var = 0;
    for (const LratCheckerClause* head : clauses)
        for (const LratCheckerClause* c = head; c != nullptr; c = c->next)
            for (int lit : c->literals) max_var = std::max(max_var, std::abs(lit));
    text += zb::ssb("p cnf %d %zd \n", max_var, static_cast<std::size_t>(num_clauses)).c_str();
    for (const LratCheckerClause* head : clauses) {
        for (const LratCheckerClause* c = head; c != nullptr; c = c->next) {
            for (int lit : c->literals) text += zb::ssb("%d ", lit).c_str();
            text += "0\n";
        }
    }
}

}  // namespace cdst
