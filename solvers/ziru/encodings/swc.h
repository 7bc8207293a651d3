#pragma once
// omsat::SWC: sum w_i x_i <= k with a sequential weight counter, a grid of
// registers s(i, j) forced true when the true literals among x1..xi weigh at
// least j. The plain form keeps the last row as outputs and tightens the
// bound by units or assumptions; the incremental form keeps the whole grid,
// guards its overflow clauses with a blocking literal the caller assumes
// false, and can raise the bound and take in more literals.
//
// Bounds and weights must stay below 2^31 - 1 (the grid has n*k registers).

#include <cstdint>
#include <vector>

#include "solvers/ziru/encodings/encodings.h"

namespace omsat {

class SWC : public Encodings {
public:
    using weights = zb::zb_vector<std::uint64_t>;

    void reset() override;

    bool encode(zb::zb_vector<glcs::Lit>& lits, weights& coeffs, std::uint64_t k);
    bool update(std::uint64_t k);
    bool updateAssumps(zb::zb_vector<glcs::Lit>& assumptions, std::uint64_t k);

    bool encode(zb::zb_vector<glcs::Lit>& lits, weights& coeffs, std::uint64_t k,
                zb::zb_vector<glcs::Lit>& assumptions, std::size_t capacity);
    bool update(std::uint64_t k, zb::zb_vector<glcs::Lit>& assumptions);
    bool join(const zb::zb_vector<glcs::Lit>& lits, const weights& coeffs, zb::zb_vector<glcs::Lit>& assumptions);
    bool updateAssumptions(zb::zb_vector<glcs::Lit>& assumptions);

private:
    static constexpr std::uint64_t c_limit = 2147483647;
    bool overflow(const char* function, std::uint64_t value);
    // The carry, input and add clauses of row i (1-based) for j = 1..k.
    void row_clauses(const std::vector<zb::zb_vector<glcs::Lit>>& rows, const zb::zb_vector<glcs::Lit>& xs,
                     const weights& ws, std::size_t i, std::uint64_t k);
    void overflow_clause(const std::vector<zb::zb_vector<glcs::Lit>>& rows, const zb::zb_vector<glcs::Lit>& xs,
                         const weights& ws, std::size_t i, std::uint64_t k, glcs::Lit block);

    zb::zb_vector<glcs::Lit> m_sum_outputs;
    std::uint64_t m_bound = ~std::uint64_t{0};
    glcs::Lit m_block = glcs::lit_Undef;
    zb::zb_vector<glcs::Lit> m_excess_lits;
    weights m_excess_coeffs;
    std::vector<zb::zb_vector<glcs::Lit>> m_rows;
    zb::zb_vector<glcs::Lit> m_counter_lits;
    weights m_counter_coeffs;
};

}  // namespace omsat
