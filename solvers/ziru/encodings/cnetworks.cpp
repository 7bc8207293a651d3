/*
 * Sorts literals through a network whose clauses run only from inputs to outputs, then caps the
 * count by forcing outputs false. encode pads the input to a multiple of a power of two, CN_encode
 * sorts it block by block, and the mergers combine sorted lists by splitting them into alternating
 * positions. The outputs kept in m_outputs and the bound in m_bound let update tighten the limit
 * without rebuilding the network.
 */
#include "solvers/ziru/encodings/cnetworks.h"

#include <bit>

namespace omsat {

void CNetworks::reset() {
    Encodings::reset();
    m_bound = ~std::uint64_t{0};
    m_outputs.clear();
}

bool CNetworks::encode(const zb::zb_vector<glcs::Lit>& lits, std::uint64_t k) {
    m_bound = k;
    m_outputs.clear();
    if (k == 0) {
        for (glcs::Lit l : lits) addUnitClause(~l);
        return true;
    }
    if (lits.empty()) return true;
    // The smallest power of two above k, computed exactly.
    const std::uint64_t p = std::uint64_t{1} << std::bit_width(k);
    lits_t work(lits);
    lits_t units;
    const std::uint64_t n = lits.size();
    // Rounds n up to a multiple of p, as CN_encode needs: n = 5 and k = 3 give p = 4 and pad = 3.
    // The padding literals are forced false, so they do not count.
    const std::uint64_t pad = (n + p - 1) / p * p - n;
    for (std::uint64_t i = 0; i < pad; ++i) {
        const glcs::Lit x = newAuxLit();
        work.push_back(x);
        units.push_back(~x);
    }
    for (std::uint64_t i = 0; i < p; ++i) m_outputs.push_back(newAuxLit());
    // Output i, counted from 0, becomes true once i + 1 inputs are, so a false output k allows at
    // most k of them.
    for (std::uint64_t i = k; i < p; ++i) units.push_back(~m_outputs[i]);
    CN_encode(work, m_outputs, p);
    for (glcs::Lit u : units) addUnitClause(u);
    m_built = true;
    return true;
}

// Here k is the block size p, not the bound. The size of lits must be a multiple of it: eight
// literals with k = 4 become two sorted blocks of four, merged into five outputs of which the last
// is unused.
void CNetworks::CN_encode(const lits_t& lits, const lits_t& outs, std::uint64_t k) {
    if (lits.size() == k) {
        CN_hsort(lits, outs);
        return;
    }
    lits_t a, x, y;
    for (std::uint64_t i = 0; i < k; ++i) {
        a.push_back(lits[i]);
        x.push_back(newAuxLit());
        y.push_back(newAuxLit());
    }
    lits_t b(lits.begin() + static_cast<std::ptrdiff_t>(k), lits.end());
    lits_t z(outs);
    z.push_back(newAuxLit());
    CN_encode(a, x, k);
    CN_encode(b, y, k);
    CN_smerge(x, y, z);
}

void CNetworks::CN_hsort(const lits_t& a, const lits_t& c) {
    if (a.size() == 2) {
        base_case(a[0], a[1], c);
        return;
    }
    const std::size_t m = a.size() / 2;
    lits_t first, p, q;
    for (std::size_t j = 0; j < m; ++j) {
        first.push_back(a[j]);
        p.push_back(newAuxLit());
        q.push_back(newAuxLit());
    }
    lits_t second(a.begin() + static_cast<std::ptrdiff_t>(m), a.end());
    CN_hsort(first, q);
    CN_hsort(second, p);
    CN_hmerge(q, p, c);
}

// c[0] follows from either input and c[1] from both. Nothing forces an output false when inputs
// are false, which is enough for an upper bound.
void CNetworks::base_case(glcs::Lit a, glcs::Lit b, const lits_t& c) {
    addTernaryClause(~a, ~b, c[1]);
    addBinaryClause(~a, c[0]);
    addBinaryClause(~b, c[0]);
}

// Merges two sorted lists of m into 2m outputs. d merges the entries at even indices and e those
// at odd ones; c[2i] then needs both d[i] and e[i - 1], while c[2i - 1] needs just one.
void CNetworks::CN_hmerge(const lits_t& a, const lits_t& b, const lits_t& c) {
    const std::size_t m = a.size();
    if (m == 1) {
        base_case(a[0], b[0], c);
        return;
    }
    lits_t ao, ae, bo, be;
    for (std::size_t i = 0; i < m; ++i) {
        (i % 2 == 0 ? ao : ae).push_back(a[i]);
        (i % 2 == 0 ? bo : be).push_back(b[i]);
    }
    lits_t d{c[0]};
    for (std::size_t i = 0; i + 1 < m; ++i) d.push_back(newAuxLit());
    lits_t e;
    for (std::size_t i = 0; i + 1 < m; ++i) e.push_back(newAuxLit());
    e.push_back(c[2 * m - 1]);
    for (std::size_t i = 1; i < m; ++i) {
        addTernaryClause(~d[i], ~e[i - 1], c[2 * i]);
        addBinaryClause(~d[i], c[2 * i - 1]);
        addBinaryClause(~e[i - 1], c[2 * i - 1]);
    }
    CN_hmerge(ao, bo, d);
    CN_hmerge(ae, be, e);
}

// Like CN_hmerge, but yields only the first m + 1 outputs; m must be a power of two so that the
// halves stay equal.
void CNetworks::CN_smerge(const lits_t& a, const lits_t& b, const lits_t& c) {
    const std::size_t m = a.size();
    if (m == 1) {
        base_case(a[0], b[0], c);
        return;
    }
    lits_t ao, ae, bo, be;
    for (std::size_t i = 0; i < m; ++i) {
        (i % 2 == 0 ? ao : ae).push_back(a[i]);
        (i % 2 == 0 ? bo : be).push_back(b[i]);
    }
    lits_t d{c[0]};
    for (std::size_t i = 0; i < m / 2; ++i) d.push_back(newAuxLit());
    lits_t e;
    for (std::size_t i = 0; i < m / 2 + 1; ++i) e.push_back(newAuxLit());
    for (std::size_t i = 1; i <= m / 2; ++i) {
        addTernaryClause(~d[i], ~e[i - 1], c[2 * i]);
        addBinaryClause(~d[i], c[2 * i - 1]);
        addBinaryClause(~e[i - 1], c[2 * i - 1]);
    }
    CN_smerge(ao, bo, d);
    CN_smerge(ae, be, e);
}

// Lowering 3 to 1 adds units for outputs 1 and 2, output 3 being false already. A larger k adds
// nothing, since units cannot be withdrawn.
bool CNetworks::update(std::uint64_t k) {
    for (std::uint64_t i = k; i < m_bound && i < m_outputs.size(); ++i) addUnitClause(~m_outputs[i]);
    m_bound = k;
    return true;
}

}  // namespace omsat
