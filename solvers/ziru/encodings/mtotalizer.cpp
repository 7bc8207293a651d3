/*
 * Limits how many literals may be true by adding two-digit counts up a balanced tree. encode
 * settles the trivial bounds directly; otherwise it creates the root digits and fills m_work and
 * m_limit, which toCNF and adder depend on. toCNF makes the child digits, has adder tie them to
 * the parent and descends until m_work is used up. encode_output then forbids digit pairs above k,
 * and update calls it again for a tighter bound. m_modulo, once chosen, fixes the digit base until
 * reset.
 */
#include "solvers/ziru/encodings/mtotalizer.h"

#include <algorithm>
#include <cmath>

namespace omsat {

void MTotalizer::reset() {
    Encodings::reset();
    m_modulo = -1;
    m_work.clear();
    m_upper.clear();
    m_lower.clear();
    m_limit = -1;
}

bool MTotalizer::encode(const zb::zb_vector<glcs::Lit>& lits, std::int64_t k) {
    m_built = false;
    m_upper.clear();
    m_lower.clear();
    const auto n = static_cast<std::int64_t>(lits.size());
    if (k < 0) {
        m_clause.clear();
        deliver();
        return true;
    }
    if (k == 0) {
        for (glcs::Lit x : lits) addUnitClause(~x);
        return true;
    }
    // n literals cannot exceed such a bound; m_built stays false, which turns later update calls
    // into no-ops.
    if (k >= n) return true;
    m_built = true;
    if (m_modulo == -1) m_modulo = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(k + 1))));
    const int m = std::max(m_modulo, 2);
    for (std::int64_t i = 0; i < n / m; ++i) m_upper.push_back(newAuxLit());
    for (std::int64_t i = 0; i < std::min<std::int64_t>(n, m - 1); ++i) m_lower.push_back(newAuxLit());
    m_work.assign(lits.begin(), lits.end());
    m_limit = k + 1;
    toCNF(m, m_upper, m_lower, n);
    encode_output(k);
    m_limit = k + 1;
    return true;
}

// Needs n >= 2, so that both halves get at least one input. Seven inputs split into 3 and 4, and
// the halves are split again while they hold two or more.
void MTotalizer::toCNF(int m, zb::zb_vector<glcs::Lit>& upper, zb::zb_vector<glcs::Lit>& lower, std::int64_t n) {
    const std::int64_t split = n / 2;
    const std::int64_t f = n - split;
    zb::zb_vector<glcs::Lit> left_upper, left_lower, right_upper, right_lower;
    auto half = [&](std::int64_t size, zb::zb_vector<glcs::Lit>& hu, zb::zb_vector<glcs::Lit>& hl) {
        // A half of one input uses that literal as its lower digit; popping it from m_work ensures
        // that each input lands in one leaf.
        if (size == 1) {
            hl.push_back(m_work.back());
            m_work.pop_back();
            return;
        }
        for (std::int64_t i = 0; i < size / m; ++i) hu.push_back(newAuxLit());
        for (std::int64_t i = 0; i < std::min<std::int64_t>(size, m - 1); ++i) hl.push_back(newAuxLit());
    };
    half(split, left_upper, left_lower);
    half(f, right_upper, right_lower);
    adder(m, upper, lower, right_upper, right_lower, left_upper, left_lower);
    if (split >= 2) toCNF(m, left_upper, left_lower, split);
    if (f >= 2) toCNF(m, right_upper, right_lower, f);
}

// Adds the children's lower digits first, with c standing for a full group of m among them, then
// adds the upper digits with and without c.
void MTotalizer::adder(int m, const zb::zb_vector<glcs::Lit>& U, const zb::zb_vector<glcs::Lit>& L,
                       const zb::zb_vector<glcs::Lit>& FU, const zb::zb_vector<glcs::Lit>& FL,
                       const zb::zb_vector<glcs::Lit>& SU, const zb::zb_vector<glcs::Lit>& SL) {
    const std::int64_t K = m_limit;
    const glcs::Lit c = U.empty() ? glcs::lit_Undef : newAuxLit();
    const bool carry = c != glcs::lit_Undef;
    for (std::size_t i = 0; i <= FL.size(); ++i) {
        for (std::size_t j = 0; j <= SL.size(); ++j) {
            if (i == 0 && j == 0) continue;
            const auto g = static_cast<std::int64_t>(i + j);
            if (K + 1 < m && g > K + 1) continue;
            m_scratch.clear();
            if (i > 0) m_scratch.push_back(~FL[i - 1]);
            if (j > 0) m_scratch.push_back(~SL[j - 1]);
            // The carry lifts demands that a full group makes void. With m = 3 and both children
            // at remainder 2, the pair (1, 1) would ask for lower digit 2, but the total 4 is one
            // group plus 1: c satisfies that clause, and the pair (2, 2) sets L[0].
            if (g < m) {
                m_scratch.push_back(L[static_cast<std::size_t>(g - 1)]);
                if (carry) m_scratch.push_back(c);
            } else if (g == m) {
                if (!carry) continue;  // a node without upper digits never counts m
                m_scratch.push_back(c);
            } else {
                m_scratch.push_back(L[static_cast<std::size_t>(g % m - 1)]);
            }
            addClause(m_scratch);
        }
    }
    if (!carry) return;
    // This many groups already exceed k, so larger sums need no clauses. For k = 7 and m = 3, K is
    // 8 and the limit is 3 groups, or 9.
    const std::int64_t upper_limit = (K + m - 1) / m;
    for (std::size_t i = 0; i <= FU.size(); ++i) {
        for (std::size_t j = 0; j <= SU.size(); ++j) {
            const auto p = static_cast<std::int64_t>(i + j);
            if (p > upper_limit) continue;
            const auto pu = static_cast<std::size_t>(p);
            if (p >= 1 && pu <= U.size()) {
                m_scratch.clear();
                if (i > 0) m_scratch.push_back(~FU[i - 1]);
                if (j > 0) m_scratch.push_back(~SU[j - 1]);
                m_scratch.push_back(U[pu - 1]);
                if (m_scratch.size() >= 2) addClause(m_scratch);
            }
            m_scratch.clear();
            m_scratch.push_back(~c);
            if (i > 0) m_scratch.push_back(~FU[i - 1]);
            if (j > 0) m_scratch.push_back(~SU[j - 1]);
            if (pu < U.size()) m_scratch.push_back(U[pu]);
            if (m_scratch.size() >= 2) addClause(m_scratch);
        }
    }
}

// Splits the first forbidden count k + 1 into digits. For k = 7 and m = 3, 8 is 2 groups plus 2: a
// third group is forbidden, and so is a second group together with remainder 2 or more. For k = 5,
// 6 leaves no remainder, so the second group itself is forbidden.
void MTotalizer::encode_output(std::int64_t k) {
    const std::int64_t m = m_modulo;
    const std::int64_t t = k + 1;
    const std::int64_t d = t / m;
    const std::int64_t r = t - d * m;
    const auto ds = static_cast<std::size_t>(d);
    for (std::size_t i = ds; i < m_upper.size(); ++i) addUnitClause(~m_upper[i]);
    if (d >= 1 && ds <= m_upper.size()) {
        if (r >= 1) {
            for (auto i = static_cast<std::size_t>(r - 1); i < m_lower.size(); ++i) {
                addBinaryClause(~m_upper[ds - 1], ~m_lower[i]);
            }
        } else {
            addUnitClause(~m_upper[ds - 1]);
        }
    } else if (d == 0) {
        for (auto i = static_cast<std::size_t>(r - 1); i < m_lower.size(); ++i) addUnitClause(~m_lower[i]);
    }
}

// Serves to lower the bound: earlier units stay in force, and adder cut its clauses to the bound
// given to encode.
bool MTotalizer::update(std::int64_t k) {
    if (!m_built) return true;
    if (k < 0) {
        m_clause.clear();
        deliver();
        return true;
    }
    encode_output(k);
    m_limit = k + 1;
    return true;
}

}  // namespace omsat
