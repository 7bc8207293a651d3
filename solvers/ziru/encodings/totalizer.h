#pragma once
// omsat::Totalizer: at most k of a literal list with a totalizer, a balanced
// tree of unary counters. The tree only pushes counts upwards; the bound is
// imposed on the root's outputs by unit clauses or by assumptions handed back
// to the caller. The incremental strategy chooses how a counter survives a
// new bound: 0 none (units), 1 a new counter under a new blocking literal,
// 2 assumptions, 3 assumptions with the tree extended when the bound rises.

#include <cstdint>
#include <vector>

#include "solvers/ziru/encodings/encodings.h"

namespace omsat {

class Totalizer : public Encodings {
public:
    void reset() override;

    bool build(const zb::zb_vector<glcs::Lit>& lits, std::int64_t k);
    bool update(std::int64_t k, const zb::zb_vector<glcs::Lit>& lits, zb::zb_vector<glcs::Lit>& assumptions);
    bool update(std::int64_t k);
    bool join(const zb::zb_vector<glcs::Lit>& lits, std::int64_t k);
    // Merges a counter built under strategy 3 into this one (also strategy 3).
    void add(Totalizer& other, std::int64_t k);
    void incremental(std::int64_t k);

    void set_incremental(int strategy) { m_strategy = strategy; }
    int incremental_strategy() const { return m_strategy; }
    zb::zb_vector<glcs::Lit>& lits() { return m_inputs; }
    const zb::zb_vector<glcs::Lit>& outputs() const { return m_outputs; }

private:
    void toCNF(const zb::zb_vector<glcs::Lit>& outputs);
    void adder(const zb::zb_vector<glcs::Lit>& left, const zb::zb_vector<glcs::Lit>& right,
               const zb::zb_vector<glcs::Lit>& outputs);
    void pair_clause(const zb::zb_vector<glcs::Lit>& a, const zb::zb_vector<glcs::Lit>& b,
                     const zb::zb_vector<glcs::Lit>& c, std::size_t i, std::size_t j);

    std::vector<zb::zb_vector<glcs::Lit>> m_node_left;
    std::vector<zb::zb_vector<glcs::Lit>> m_node_right;
    std::vector<zb::zb_vector<glcs::Lit>> m_node_outputs;
    std::vector<std::int64_t> m_node_bounds;
    glcs::Lit m_blocking = glcs::lit_Undef;
    zb::zb_vector<glcs::Lit> m_inputs;
    zb::zb_vector<glcs::Lit> m_work;
    zb::zb_vector<glcs::Lit> m_outputs;
    int m_strategy = 0;
    std::int64_t m_bound = -1;
    zb::zb_vector<glcs::Lit> m_history;
    bool m_built_before = false;
};

}  // namespace omsat
