#pragma once
// cdst::LratBuilder: produces the LRAT chain of each derived clause when the
// solver leaves chain production to a separate component. It mirrors the
// clause database (by clause id), keeps the root-level assignment of the
// mirror by unit propagation, and finds a chain by assuming the negation
// of the clause, propagating, and walking the implication graph back from
// the conflict, listing the ids of the clauses used.

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/base/zb_vector.h"
#include "solvers/cdst/core/observer.h"
#include "solvers/cdst/core/types.h"

namespace cdst {

class InternalState;

struct LratBuilderClause {
    unsigned id = 0;
    zb::zb_vector<int> literals;
    LratBuilderClause* next = nullptr;
    std::uint64_t hash = 0;
    bool garbage = false;
};

struct LratBuilderWatch {
    int blit = 0;
    int size = 0;
    LratBuilderClause* clause = nullptr;
};

class LratBuilder : public Observer {
public:
    explicit LratBuilder(InternalState& state);
    ~LratBuilder() override;
    LratBuilder(const LratBuilder&) = delete;
    LratBuilder& operator=(const LratBuilder&) = delete;

    bool add_original_clause(const raw_clause& c) override;
    bool add_derived_clause(const raw_clause& c) override;
    bool delete_clause(const raw_clause& c) override;
    bool finalize_clause(const raw_clause&) override { return false; }
    // Builds the chain of a derived clause into `chain` and stores the
    // clause; false, with an error line and an empty chain, when the clause
    // does not follow by unit propagation.
    bool add_clause_get_proof(const raw_clause& c, zb::zb_vector<unsigned>& chain);
    void dump(std::string& text) const;

    std::uint64_t clause_count() const { return num_clauses; }
    std::uint64_t garbage_count() const { return num_garbage; }
    std::size_t bucket_count() const { return clauses.size(); }
    bool is_inconsistent() const { return inconsistent; }

private:
    void import(const raw_clause& c);
    void enlarge_vars(std::size_t v);
    void tautological();
    std::uint64_t compute_hash(unsigned id);
    LratBuilderClause** find(unsigned id);
    void add_clause();
    LratBuilderClause* new_clause();
    void enlarge_clauses();
    signed char val(int lit) const {
        const signed char v = vals[static_cast<std::size_t>(lit < 0 ? -lit : lit)];
        return lit < 0 ? static_cast<signed char>(-v) : v;
    }
    static std::size_t lit_index(int lit) {
        return 2u * static_cast<std::size_t>((lit < 0 ? -lit : lit) - 1) + (lit < 0 ? 1u : 0u);
    }
    static std::size_t var_of(int lit) { return static_cast<std::size_t>(lit < 0 ? -lit : lit); }
    void assign(int lit, LratBuilderClause* reason);
    void backtrack(std::size_t size);
    bool unit_propagate();
    bool propagate();
    void construct_chain();
    void proof_satisfied_literal(int lit);
    void proof_inconsistent_clause();
    void proof_clause();
    bool build_chain_if_possible();
    void clean();
    void collect_garbage_clauses();
    void reset_marks();
    void mark_justified(std::size_t v);
    void mark_to_justify(std::size_t v);

    InternalState& internal;
    zb::zb_vector<signed char> vals;
    zb::zb_vector<zb::zb_vector<LratBuilderWatch>> watches;
    zb::zb_vector<LratBuilderClause*> reasons;
    zb::zb_vector<LratBuilderClause*> unit_reasons;
    zb::zb_vector<LratBuilderClause*> unit_list;
    zb::zb_vector<unsigned char> justified;
    zb::zb_vector<unsigned char> to_justify;
    // Variables marked in `justified` or `to_justify` since the last reset:
    // both are cleared through this list, not over the whole array.
    zb::zb_vector<std::size_t> touched;
    zb::zb_vector<unsigned> chain;
    zb::zb_vector<unsigned> reverse_chain;
    zb::zb_vector<unsigned> inconsistent_chain;
    int open_count = 0;
    std::size_t next_to_propagate = 0;
    bool tautology = false;
    bool inconsistent = false;
    std::uint64_t num_clauses = 0;
    std::uint64_t num_garbage = 0;
    raw_clause received_clause;
    raw_clause imported_clause;
    zb::zb_vector<int> trail;
    zb::zb_vector<LratBuilderClause*> clauses;
    LratBuilderClause* garbage_list = nullptr;
    LratBuilderClause assumption_reason;
    LratBuilderClause* inconsistent_clause = nullptr;
    LratBuilderClause* conflict = nullptr;
    std::uint64_t nonces[4] = {1, 1, 1, 1};
    std::uint64_t last_hash = 0;
    unsigned last_id = 0;
};

}  // namespace cdst
