#pragma once
// omsat::MTotalizer: at most k of n literals with a modulo totalizer. Every
// node of a balanced tree writes its count as two unary digits in base
// m = ceil(sqrt(k + 1)), upper digits for whole groups of m and lower digits
// for the remainder, joined by a carry literal. The bound is imposed on the
// root's digits and can later be lowered with update.
//
// A negative bound adds the empty clause; a bound of n or more adds nothing.
// Absent digits never reach a clause.

#include <cstdint>

#include "solvers/ziru/encodings/encodings.h"

namespace omsat {

class MTotalizer : public Encodings {
public:
    void reset() override;

    bool encode(const zb::zb_vector<glcs::Lit>& lits, std::int64_t k);
    bool update(std::int64_t k);
    int modulo() const { return m_modulo; }

private:
    void encode_output(std::int64_t k);
    void toCNF(int m, zb::zb_vector<glcs::Lit>& upper, zb::zb_vector<glcs::Lit>& lower, std::int64_t n);
    void adder(int m, const zb::zb_vector<glcs::Lit>& upper, const zb::zb_vector<glcs::Lit>& lower,
               const zb::zb_vector<glcs::Lit>& first_upper, const zb::zb_vector<glcs::Lit>& first_lower,
               const zb::zb_vector<glcs::Lit>& second_upper, const zb::zb_vector<glcs::Lit>& second_lower);

    int m_modulo = -1;
    zb::zb_vector<glcs::Lit> m_work;
    zb::zb_vector<glcs::Lit> m_upper;
    zb::zb_vector<glcs::Lit> m_lower;
    std::int64_t m_limit = -1;
    zb::zb_vector<glcs::Lit> m_scratch;
};

}  // namespace omsat
