/*
 * Builds a weighted sum as a binary number in clauses and then bounds that number by k. encode and
 * encodeInc both go through build, which leaves the sum bits, lowest first, in m_sum_bits; the
 * number of queues in m_queues then serves as the bit width for later bounds. The update calls
 * reuse those bits and add comparator clauses alone, so an encode call has to come first. The Inc
 * variants guard the comparator with assumption literals, the others make it permanent.
 */
#include "solvers/ziru/encodings/adder.h"

#include <algorithm>
#include <bit>

namespace omsat {

void Adder::reset() {
    Encodings::reset();
    m_sum_bits.clear();
    m_queues.clear();
}

// Bit length of x: 5 gives 64 - 61 = 3, and 0 gives 0 because countl_zero(0) is 64.
std::uint64_t Adder::ld64(std::uint64_t x) { return 64 - static_cast<std::uint64_t>(std::countl_zero(x)); }

// Fills bits from the top down, then reverses them to lowest first: count 4 and value 5 give 1, 0,
// 1, 0. A value of 2^count or more comes out as all ones, for which lessThanOrEqual adds no
// clause.
void Adder::numToBits(weights& bits, std::uint64_t count, std::uint64_t value) {
    bits.clear();
    for (std::uint64_t i = count; i-- > 0;) {
        // Shifting a 64-bit value by 64 or more is undefined, and value has no such bit.
        if (i >= 64) {
            bits.push_back(0);
            continue;
        }
        const std::uint64_t p = std::uint64_t{1} << i;
        if (value >= p) {
            bits.push_back(1);
            value -= p;
        } else {
            bits.push_back(0);
        }
    }
    std::reverse(bits.begin(), bits.end());
}

glcs::Lit Adder::HA_sum(glcs::Lit a, glcs::Lit b) {
    const glcs::Lit x = newAuxLit();
    addTernaryClause(~a, ~b, ~x);
    addTernaryClause(a, b, ~x);
    addTernaryClause(~a, b, x);
    addTernaryClause(a, ~b, x);
    return x;
}

glcs::Lit Adder::HA_carry(glcs::Lit a, glcs::Lit b) {
    const glcs::Lit x = newAuxLit();
    addBinaryClause(a, ~x);
    addBinaryClause(b, ~x);
    addTernaryClause(~a, ~b, x);
    return x;
}

glcs::Lit Adder::FA_sum(glcs::Lit a, glcs::Lit b, glcs::Lit c) {
    const glcs::Lit x = newAuxLit();
    addQuaternaryClause(a, b, c, ~x);
    addQuaternaryClause(a, ~b, ~c, ~x);
    addQuaternaryClause(~a, b, ~c, ~x);
    addQuaternaryClause(~a, ~b, c, ~x);
    addQuaternaryClause(~a, ~b, ~c, x);
    addQuaternaryClause(~a, b, c, x);
    addQuaternaryClause(a, ~b, c, x);
    addQuaternaryClause(a, b, ~c, x);
    return x;
}

glcs::Lit Adder::FA_carry(glcs::Lit a, glcs::Lit b, glcs::Lit c) {
    const glcs::Lit x = newAuxLit();
    addTernaryClause(b, c, ~x);
    addTernaryClause(a, c, ~x);
    addTernaryClause(a, b, ~x);
    addTernaryClause(~b, ~c, x);
    addTernaryClause(~a, ~c, x);
    addTernaryClause(~a, ~b, x);
    return x;
}

// Redundant with FA_sum and FA_carry, but lets unit propagation conclude at once that carry and
// sum both true mean three true inputs, and both false mean none.
void Adder::FA_extra(glcs::Lit xc, glcs::Lit xs, glcs::Lit a, glcs::Lit b, glcs::Lit c) {
    addTernaryClause(~xc, ~xs, a);
    addTernaryClause(~xc, ~xs, b);
    addTernaryClause(~xc, ~xs, c);
    addTernaryClause(xc, xs, ~a);
    addTernaryClause(xc, xs, ~b);
    addTernaryClause(xc, xs, ~c);
}

// Runs from the lowest queue upwards, because queue i must hold its incoming carries before it is
// reduced. A bit whose queue is empty stays lit_Undef, which the comparator reads as constant 0.
void Adder::adderTree(std::vector<std::deque<glcs::Lit>>& queues, zb::zb_vector<glcs::Lit>& result) {
    for (std::size_t i = 0; i < queues.size(); ++i) {
        if (queues[i].empty()) continue;
        // Two literals in the top queue produce a carry, so queues and result grow together; the
        // loop rereads queues.size() and reaches the new queue too.
        if (i + 1 == queues.size() && queues[i].size() >= 2) {
            queues.emplace_back();
            result.push_back(glcs::lit_Undef);
        }
        // Three literals leave and one sum returns, so five shrink to 3, then 1, and send two
        // carries up.
        while (queues[i].size() >= 3) {
            const glcs::Lit x = queues[i].front();
            queues[i].pop_front();
            const glcs::Lit y = queues[i].front();
            queues[i].pop_front();
            const glcs::Lit z = queues[i].front();
            queues[i].pop_front();
            const glcs::Lit xs = FA_sum(x, y, z);
            const glcs::Lit xc = FA_carry(x, y, z);
            queues[i].push_back(xs);
            queues[i + 1].push_back(xc);
            FA_extra(xc, xs, x, y, z);
        }
        if (queues[i].size() == 2) {
            const glcs::Lit x = queues[i].front();
            queues[i].pop_front();
            const glcs::Lit y = queues[i].front();
            queues[i].pop_front();
            queues[i].push_back(HA_sum(x, y));
            queues[i + 1].push_back(HA_carry(x, y));
        }
        result[i] = queues[i].front();
        queues[i].pop_front();
    }
}

// For each 0 bit of the bound, forbids that sum bit from being 1 unless a higher bit differs from
// the bound. With k = 5 (101) and three sum bits, only i = 1 counts and gives ~x2 or ~x1, which
// excludes 6 and 7.
void Adder::lessThanOrEqual(const zb::zb_vector<glcs::Lit>& xs, const weights& ys,
                            zb::zb_vector<glcs::Lit>* assumptions) {
    for (std::size_t i = 0; i < xs.size(); ++i) {
        if (ys[i] == 1 || xs[i] == glcs::lit_Undef) continue;
        m_comparator.clear();
        bool skip = false;
        for (std::size_t j = i + 1; j < xs.size(); ++j) {
            if (ys[j] == 1) {
                // The sum is constantly 0 where the bound has a 1, so the clause would already
                // hold.
                if (xs[j] == glcs::lit_Undef) {
                    skip = true;
                    break;
                }
                m_comparator.push_back(~xs[j]);
            } else if (xs[j] != glcs::lit_Undef) {
                m_comparator.push_back(xs[j]);
            }
        }
        if (skip) continue;
        m_comparator.push_back(~xs[i]);
        // The clause binds only while ~a is assumed; without that assumption the solver may set a
        // true and satisfy it.
        if (assumptions != nullptr) {
            const glcs::Lit a = newAuxLit();
            m_comparator.push_back(a);
            assumptions->push_back(~a);
        }
        addClause(m_comparator);
    }
}

void Adder::build(const zb::zb_vector<glcs::Lit>& lits, weights& coeffs, std::uint64_t k) {
    m_sum_bits.clear();
    zb::zb_vector<glcs::Lit> kept;
    weights kept_w;
    for (std::size_t p = 0; p < lits.size(); ++p) {
        const std::uint64_t w = coeffs[p];
        if (w == 0) continue;
        // Such a literal alone would break the bound. The unit clause is permanent even when
        // called from encodeInc, so later bounds must not exceed this k.
        if (w > k) {
            addUnitClause(~lits[p]);
            continue;
        }
        kept.push_back(lits[p]);
        kept_w.push_back(w);
    }
    const std::uint64_t bits = ld64(k);
    for (std::uint64_t i = 0; i < bits; ++i) {
        m_queues.emplace_back();
        m_sum_bits.push_back(glcs::lit_Undef);
        for (std::size_t p = 0; p < kept.size(); ++p) {
            if ((kept_w[p] >> i) & 1U) m_queues.back().push_back(kept[p]);
        }
    }
    adderTree(m_queues, m_sum_bits);
}

bool Adder::encode(const zb::zb_vector<glcs::Lit>& lits, weights& coeffs, std::uint64_t k) {
    build(lits, coeffs, k);
    weights ybits;
    numToBits(ybits, m_queues.size(), k);
    lessThanOrEqual(m_sum_bits, ybits, nullptr);
    m_built = true;
    return true;
}

bool Adder::update(std::uint64_t k) {
    weights ybits;
    numToBits(ybits, m_queues.size(), k);
    lessThanOrEqual(m_sum_bits, ybits, nullptr);
    return true;
}

void Adder::encodeInc(const zb::zb_vector<glcs::Lit>& lits, weights& coeffs, std::uint64_t k,
                      zb::zb_vector<glcs::Lit>& assumptions) {
    build(lits, coeffs, k);
    weights ybits;
    numToBits(ybits, m_queues.size(), k);
    lessThanOrEqual(m_sum_bits, ybits, &assumptions);
    m_built = true;
}

void Adder::updateInc(std::uint64_t k, zb::zb_vector<glcs::Lit>& assumptions) {
    weights ybits;
    numToBits(ybits, m_queues.size(), k);
    lessThanOrEqual(m_sum_bits, ybits, &assumptions);
}

}  // namespace omsat
