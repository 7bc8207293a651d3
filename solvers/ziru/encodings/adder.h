#pragma once
// omsat::Adder: sum w_i x_i <= k by binary arithmetic. Literals go into one
// queue per set bit of their weight; full and half adders reduce every queue
// to one sum bit, carries moving up; a lexicographic comparator then bounds
// the sum bits by the bits of k. update adds the comparator of a lower bound.

#include <cstdint>
#include <deque>
#include <vector>

#include "solvers/ziru/encodings/encodings.h"

namespace omsat {

class Adder : public Encodings {
public:
    using weights = zb::zb_vector<std::uint64_t>;

    void reset() override;

    bool encode(const zb::zb_vector<glcs::Lit>& lits, weights& coeffs, std::uint64_t k);
    bool update(std::uint64_t k);

    void encodeInc(const zb::zb_vector<glcs::Lit>& lits, weights& coeffs, std::uint64_t k,
                   zb::zb_vector<glcs::Lit>& assumptions);
    void updateInc(std::uint64_t k, zb::zb_vector<glcs::Lit>& assumptions);

    static void numToBits(weights& bits, std::uint64_t count, std::uint64_t value);
    static std::uint64_t ld64(std::uint64_t x);
    const zb::zb_vector<glcs::Lit>& sum_bits() const { return m_sum_bits; }

private:
    void build(const zb::zb_vector<glcs::Lit>& lits, weights& coeffs, std::uint64_t k);
    void adderTree(std::vector<std::deque<glcs::Lit>>& queues, zb::zb_vector<glcs::Lit>& result);
    void lessThanOrEqual(const zb::zb_vector<glcs::Lit>& xs, const weights& ys, zb::zb_vector<glcs::Lit>* assumptions);
    glcs::Lit HA_sum(glcs::Lit a, glcs::Lit b);
    glcs::Lit HA_carry(glcs::Lit a, glcs::Lit b);
    glcs::Lit FA_sum(glcs::Lit a, glcs::Lit b, glcs::Lit c);
    glcs::Lit FA_carry(glcs::Lit a, glcs::Lit b, glcs::Lit c);
    void FA_extra(glcs::Lit xc, glcs::Lit xs, glcs::Lit a, glcs::Lit b, glcs::Lit c);

    zb::zb_vector<glcs::Lit> m_sum_bits;
    std::vector<std::deque<glcs::Lit>> m_queues;
    zb::zb_vector<glcs::Lit> m_comparator;
};

}  // namespace omsat
