#pragma once
// cdst::Checker: the internal forward proof checker. It keeps its own copy
// of the clause set (input clauses and accepted derived clauses, less the
// deleted ones) in a hash table by clause id, with its own root-level
// assignment and two-watched-literal propagation, and accepts a derived
// clause when assuming the negation of its literals propagates to a
// conflict. A clause that fails is reported at error level and left out;
// the solver is never stopped.

#include <cstddef>
#include <cstdint>
#include <functional>

#include "core/base/zb_vector.h"
#include "solvers/cdst/core/observer.h"
#include "solvers/cdst/core/types.h"

namespace cdst {

class InternalState;

// One stored clause: one heap block with its literals inline after it.
struct CheckerClause {
    CheckerClause* next = nullptr;
    std::uint64_t hash = 0;
    unsigned size = 0;  // 0 marks a clause taken out as garbage
    int* literals() { return reinterpret_cast<int*>(this + 1); }
    const int* literals() const { return reinterpret_cast<const int*>(this + 1); }
};

struct CheckerWatch {
    int blit = 0;
    unsigned size = 0;
    CheckerClause* clause = nullptr;
};

class Checker : public Observer {
public:
    explicit Checker(InternalState& state);
    ~Checker() override;
    Checker(const Checker&) = delete;
    Checker& operator=(const Checker&) = delete;

    bool add_original_clause(const raw_clause& c) override;
    bool add_derived_clause(const raw_clause& c) override;
    bool delete_clause(const raw_clause& c) override;
    bool finalize_clause(const raw_clause&) override { return false; }

    // Writes the statistics; `section` opens the titled section.
    void print_stats(const std::function<void(const char*)>& section) const;
    // Appends the stored clauses as DIMACS CNF.
    void dump(std::string& text) const;

    struct statistics {
        std::uint64_t added = 0, original = 0, derived = 0, deleted = 0, assumptions = 0, propagations = 0,
                      insertions = 0, collisions = 0, searches = 0, checks = 0, collections = 0, units = 0;
    };
    const statistics& stats() const { return m_stats; }
    bool is_inconsistent() const { return inconsistent; }
    std::uint64_t clause_count() const { return num_clauses; }
    std::uint64_t garbage_count() const { return num_garbage; }
    std::size_t bucket_count() const { return clauses.size(); }
    std::int64_t variable_capacity() const { return size_vars; }

private:
    bool begin_event(const raw_clause& c);
    void end_event();
    bool import_literal(int lit);
    void enlarge_vars(std::int64_t v);
    bool tautological();
    void add_clause();
    void insert();
    std::uint64_t compute_hash();
    CheckerClause* new_clause();
    CheckerClause** find();
    void enlarge_clauses();
    void collect_garbage_clauses();
    void free_clause(CheckerClause* c);
    signed char val(int lit) const { return vals[static_cast<std::size_t>(size_vars + lit)]; }
    static std::size_t lit_index(int lit) {
        return 2u * static_cast<std::size_t>((lit < 0 ? -lit : lit) - 1) + (lit < 0 ? 1u : 0u);
    }
    void assign(int lit);
    bool propagate();
    void backtrack(std::size_t previously_propagated);
    bool check();

    InternalState& internal;
    std::int64_t size_vars = 0;
    zb::zb_vector<signed char> vals;
    zb::zb_vector<zb::zb_vector<CheckerWatch>> watchers;
    zb::zb_vector<unsigned char> marks;
    bool inconsistent = false;
    std::uint64_t num_clauses = 0;
    std::uint64_t num_garbage = 0;
    zb::zb_vector<CheckerClause*> clauses;
    CheckerClause* garbage = nullptr;
    raw_clause unsimplified;
    zb::zb_vector<int> simplified;
    zb::zb_vector<int> trail;
    std::size_t next_to_propagate = 0;
    std::uint64_t multipliers[4] = {1, 1, 1, 1};
    std::uint64_t last_hash = 0;
    unsigned last_id = 0;
    statistics m_stats;
};

// Bucket of `hash` in a table of `size` buckets (a power of two): the high
// halves are folded in by exclusive or while the table is smaller than the
// folded part. Shared by the checkers and the LRAT chain builder.
std::uint64_t reduce_proof_hash(std::uint64_t hash, std::uint64_t size);
// The four odd multipliers of the clause-id hash, drawn from a generator
// seeded with 42.
void proof_hash_multipliers(std::uint64_t (&out)[4]);

}  // namespace cdst
