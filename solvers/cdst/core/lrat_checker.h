#pragma once
// cdst::LratChecker: checks, while the solver runs, that every derived
// clause follows from the clauses named in its LRAT chain (by reverse unit
// propagation along the chain and, unless the chains come from the chain
// builder, by resolution), and that deletions and final clauses match the
// clauses it holds. Findings are error lines; the solver goes on.

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/base/zb_vector.h"
#include "solvers/cdst/core/observer.h"
#include "solvers/cdst/core/types.h"

namespace cdst {

class InternalState;

struct LratCheckerClause {
    unsigned id = 0;
    zb::zb_vector<int> literals;
    LratCheckerClause* next = nullptr;
    std::uint64_t hash = 0;
    bool garbage = false;
    bool used = false;
    bool tautological = false;
};

class LratChecker : public Observer {
public:
    explicit LratChecker(InternalState& state);
    ~LratChecker() override;
    LratChecker(const LratChecker&) = delete;
    LratChecker& operator=(const LratChecker&) = delete;

    bool add_original_clause(const raw_clause& c) override;
    bool add_derived_clause(const raw_clause& c) override;
    bool delete_clause(const raw_clause& c) override;
    bool finalize_clause(const raw_clause& c) override;
    bool add_derived_clause(const raw_clause& c, const zb::zb_vector<unsigned>& chain);
    void finalize_check();
    void dump(std::string& text) const;

    std::uint64_t clause_count() const { return num_clauses; }
    std::uint64_t finalized_count() const { return num_finalized; }
    std::uint64_t garbage_count() const { return num_garbage; }

private:
    void import(const raw_clause& c);
    void enlarge_vars(std::size_t v);
    std::uint64_t compute_hash(unsigned id);
    LratCheckerClause** find(unsigned id);
    void insert();
    void enlarge_clauses();
    void collect_garbage_clauses();
    void compare(const LratCheckerClause& c, const char* message, const char* function);
    bool check(const zb::zb_vector<unsigned>& chain);
    bool check_resolution(const zb::zb_vector<unsigned>& chain);
    void clear_marks();
    signed char& mark(int lit) { return marks[lit_index(lit)]; }
    static std::size_t lit_index(int lit) {
        return 2u * static_cast<std::size_t>((lit < 0 ? -lit : lit) - 1) + (lit < 0 ? 1u : 0u);
    }

    InternalState& internal;
    std::size_t size_vars = 0;
    zb::zb_vector<signed char> marks;
    zb::zb_vector<signed char> compare_marks;
    // Literal indexes set in `marks` since the last clearing: marks are
    // cleared through this list instead of over the whole array.
    zb::zb_vector<std::size_t> touched;
    zb::zb_vector<LratCheckerClause*> used_clauses;
    std::uint64_t num_clauses = 0;
    std::uint64_t num_finalized = 0;
    std::uint64_t num_garbage = 0;
    zb::zb_vector<LratCheckerClause*> clauses;
    LratCheckerClause* garbage_list = nullptr;
    raw_clause imported_clause;
    std::uint64_t nonces[4] = {1, 1, 1, 1};
    std::uint64_t last_hash = 0;
    unsigned last_id = 0;
    bool lrat_use = false;
    bool lrat_external_use = false;
};

}  // namespace cdst
