#pragma once
// omsat::CNetworks: at most k of a literal list with a cardinality network
// of half sorters, half mergers and simplified mergers. Output i is forced
// true when at least i inputs are true; the bound forces the outputs above k
// false, and update lowers it with more unit clauses.

#include <cstdint>

#include "solvers/ziru/encodings/encodings.h"

namespace omsat {

class CNetworks : public Encodings {
public:
    void reset() override;

    bool encode(const zb::zb_vector<glcs::Lit>& lits, std::uint64_t k);
    bool update(std::uint64_t k);
    const zb::zb_vector<glcs::Lit>& outputs() const { return m_outputs; }

private:
    using lits_t = zb::zb_vector<glcs::Lit>;
    void CN_encode(const lits_t& lits, const lits_t& outs, std::uint64_t k);
    void CN_hsort(const lits_t& a, const lits_t& c);
    void CN_hmerge(const lits_t& a, const lits_t& b, const lits_t& c);
    void CN_smerge(const lits_t& a, const lits_t& b, const lits_t& c);
    void base_case(glcs::Lit a, glcs::Lit b, const lits_t& c);

    std::uint64_t m_bound = ~std::uint64_t{0};
    lits_t m_outputs;
};

}  // namespace omsat
