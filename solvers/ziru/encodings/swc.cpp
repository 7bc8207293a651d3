/*
 * Enforces sum w_i x_i <= k with a sequential counter: literal j of row i must be true once the
 * first i terms weigh at least j. The plain encode makes the limit permanent and keeps the last
 * row in m_sum_outputs for tightening. The encode with assumptions keeps m_rows instead, so that
 * update can raise the bound, join can then append terms and updateAssumptions can list what the
 * next solve assumes. There the limit hangs on m_block, and terms too heavy for the bound wait in
 * m_excess_lits.
 */
#include "solvers/ziru/encodings/swc.h"

#include <cinttypes>

#include "core/services/log.h"

namespace omsat {

void SWC::reset() {
    Encodings::reset();
    m_sum_outputs.clear();
    m_bound = ~std::uint64_t{0};
    m_block = glcs::lit_Undef;
    m_excess_lits.clear();
    m_excess_coeffs.clear();
    m_rows.clear();
    m_counter_lits.clear();
    m_counter_coeffs.clear();
}

bool SWC::overflow(const char* function, std::uint64_t value) {
    ZB_LOG_AS(msat, error, function, "Overflow in the Encoding (%" PRIu64 ")", value);
    ZB_LOG_AS(msat, error, function, "s UNKNOWN");
    return false;
}

// Carries the previous sum over, counts x alone, then adds x to the previous sum. With w = 2 and k
// = 4, x sets entries 1 and 2, and previous entries 1 and 2 together with x set 3 and 4. Testing w
// <= k first keeps the unsigned k - w from wrapping.
void SWC::row_clauses(const std::vector<zb::zb_vector<glcs::Lit>>& rows, const zb::zb_vector<glcs::Lit>& xs,
                      const weights& ws, std::size_t i, std::uint64_t k) {
    const glcs::Lit x = xs[i - 1];
    const std::uint64_t w = ws[i - 1];
    for (std::uint64_t j = 1; j <= k; ++j) {
        if (i >= 2) addBinaryClause(~rows[i - 1][j], rows[i][j]);
        if (j <= w) addBinaryClause(~x, rows[i][j]);
        if (i >= 2 && w <= k && j <= k - w) addTernaryClause(~rows[i - 1][j], ~x, rows[i][j + w]);
    }
}

// Needs 1 <= w <= k, so that the index stays within 1..k. With k = 4 and w = 3 it reads entry 2: a
// previous sum of 2 plus 3 makes 5. An undefined block literal leaves the clause permanent;
// otherwise it binds only while block is false. Row 1 needs none, as one term fits by itself.
void SWC::overflow_clause(const std::vector<zb::zb_vector<glcs::Lit>>& rows, const zb::zb_vector<glcs::Lit>& xs,
                          const weights& ws, std::size_t i, std::uint64_t k, glcs::Lit block) {
    if (i < 2) return;
    addBinaryClause(~rows[i - 1][k + 1 - ws[i - 1]], ~xs[i - 1], block);
}

bool SWC::encode(zb::zb_vector<glcs::Lit>& lits, weights& coeffs, std::uint64_t k) {
    if (k >= c_limit) return overflow("encode", k);
    m_built = false;
    zb::zb_vector<glcs::Lit> in_lits;
    weights in_coeffs;
    in_lits.swap(lits);
    in_coeffs.swap(coeffs);
    for (std::size_t p = 0; p < in_lits.size(); ++p) {
        const std::uint64_t w = in_coeffs[p];
        if (w == 0) continue;
        if (w >= c_limit) return overflow("encode", w);
        // Fixed false for good here, unlike in the encode with assumptions, where a heavier term
        // may still fit a later bound.
        if (w > k) {
            addUnitClause(~in_lits[p]);
        } else {
            lits.push_back(in_lits[p]);
            coeffs.push_back(w);
        }
    }
    const std::size_t n = lits.size();
    if (n < 2) return true;
    std::vector<zb::zb_vector<glcs::Lit>> rows(n + 1);
    for (std::size_t i = 1; i <= n; ++i) {
        // Entry 0 is padding, so that index j means a sum of at least j. The counter takes n * k
        // fresh variables, so its size grows with the bound itself.
        rows[i].resize(k + 1, glcs::lit_Undef);
        for (std::uint64_t j = 1; j <= k; ++j) rows[i][j] = newAuxLit();
    }
    for (std::uint64_t j = 1; j <= k; ++j) m_sum_outputs.push_back(rows[n][j]);
    for (std::size_t i = 1; i <= n; ++i) {
        row_clauses(rows, lits, coeffs, i, k);
        overflow_clause(rows, lits, coeffs, i, k, glcs::lit_Undef);
    }
    m_bound = k;
    m_built = true;
    return true;
}

// Output p stands for a sum of at least p + 1. Going from bound 5 to 3 visits p = 3 and 4, which
// forbids sums of 4 and 5.
bool SWC::update(std::uint64_t k) {
    if (k >= c_limit) return overflow("update", k);
    for (std::uint64_t p = k; p < m_bound && p < m_sum_outputs.size(); ++p) addUnitClause(~m_sum_outputs[p]);
    m_bound = k;
    return true;
}

bool SWC::updateAssumps(zb::zb_vector<glcs::Lit>& assumptions, std::uint64_t k) {
    if (k >= c_limit) return overflow("updateAssumps", k);
    for (std::uint64_t p = k; p < m_bound && p < m_sum_outputs.size(); ++p) assumptions.push_back(~m_sum_outputs[p]);
    m_bound = k;
    return true;
}

// Sorts both the waiting terms and the new ones by the bound k. Those that fit form the counter
// and are what lits and coeffs hold on return; the rest are assumed false instead of being fixed.
bool SWC::encode(zb::zb_vector<glcs::Lit>& lits, weights& coeffs, std::uint64_t k,
                 zb::zb_vector<glcs::Lit>& assumptions, std::size_t capacity) {
    if (k >= c_limit) return overflow("encode", k);
    m_built = false;
    zb::zb_vector<glcs::Lit> in_lits, old_lits;
    weights in_coeffs, old_coeffs;
    in_lits.swap(lits);
    in_coeffs.swap(coeffs);
    old_lits.swap(m_excess_lits);
    old_coeffs.swap(m_excess_coeffs);
    for (std::size_t p = 0; p < old_lits.size(); ++p) {
        const std::uint64_t w = old_coeffs[p];
        if (w >= c_limit) return overflow("encode", w);
        if (w <= k) {
            lits.push_back(old_lits[p]);
            coeffs.push_back(w);
        } else {
            m_excess_lits.push_back(old_lits[p]);
            m_excess_coeffs.push_back(w);
        }
    }
    for (std::size_t p = 0; p < in_lits.size(); ++p) {
        const std::uint64_t w = in_coeffs[p];
        if (w == 0) continue;
        if (w <= k) {
            lits.push_back(in_lits[p]);
            coeffs.push_back(w);
        } else {
            m_excess_lits.push_back(in_lits[p]);
            m_excess_coeffs.push_back(w);
        }
    }
    const std::size_t n = lits.size();
    if (n <= 1) {
        for (glcs::Lit e : m_excess_lits) assumptions.push_back(~e);
        // Parked after the assumptions are written, so this call does not assume it false, and a
        // later encode picks it up again.
        if (n == 1) {
            m_excess_lits.push_back(lits[0]);
            m_excess_coeffs.push_back(coeffs[0]);
        }
        return true;
    }
    // Reserving rows up to capacity lets join append terms without growing the table; literals are
    // created just for the n rows in use.
    m_rows.assign(std::max(capacity, n) + 1, zb::zb_vector<glcs::Lit>());
    for (std::size_t i = 1; i <= n; ++i) {
        m_rows[i].resize(k + 1, glcs::lit_Undef);
        for (std::uint64_t j = 1; j <= k; ++j) m_rows[i][j] = newAuxLit();
    }
    m_block = newAuxLit();
    assumptions.push_back(~m_block);
    for (std::size_t i = 1; i <= n; ++i) {
        row_clauses(m_rows, lits, coeffs, i, k);
        overflow_clause(m_rows, lits, coeffs, i, k, m_block);
    }
    for (glcs::Lit e : m_excess_lits) assumptions.push_back(~e);
    m_bound = k;
    m_built = true;
    m_counter_lits.assign(lits.begin(), lits.end());
    m_counter_coeffs.assign(coeffs.begin(), coeffs.end());
    return true;
}

bool SWC::update(std::uint64_t k, zb::zb_vector<glcs::Lit>& assumptions) {
    if (k >= c_limit) return overflow("update", k);
    // Making the old block literal true satisfies the overflow clauses of the former bound, which
    // retires them before new ones are written under a fresh literal.
    if (m_block != glcs::lit_Undef) addUnitClause(m_block);
    const std::size_t n = m_counter_lits.size();
    const std::uint64_t o = m_bound + 1;
    if (n > 0 && o <= k) {
        for (std::size_t i = 1; i <= n; ++i) {
            m_rows[i].resize(k + 1, glcs::lit_Undef);
            for (std::uint64_t j = o; j <= k; ++j) m_rows[i][j] = newAuxLit();
        }
    }
    m_block = newAuxLit();
    // Row 1 needs no clauses for its new entries, because the first term weighs no more than the
    // old bound.
    for (std::size_t i = 2; i <= n; ++i) {
        const std::uint64_t w = m_counter_coeffs[i - 1];
        const glcs::Lit x = m_counter_lits[i - 1];
        for (std::uint64_t j = 1; j <= k; ++j) {
            if (j >= o) addBinaryClause(~m_rows[i - 1][j], m_rows[i][j]);
            // Adds just the sums whose target entry is new. Going from bound 3 to 5 with w = 2, j
            // = 2 and 3 reach entries 4 and 5; lower targets have their clauses already.
            if (w <= k && j + w >= o && j <= k - w) addTernaryClause(~m_rows[i - 1][j], ~x, m_rows[i][j + w]);
        }
        overflow_clause(m_rows, m_counter_lits, m_counter_coeffs, i, k, m_block);
    }
    m_bound = k;
    return true;
}

// Extends the counter at the current bound, so after raising it, update comes first: waiting terms
// that now fit move into the counter ahead of the new ones.
bool SWC::join(const zb::zb_vector<glcs::Lit>& lits, const weights& coeffs, zb::zb_vector<glcs::Lit>& assumptions) {
    const std::uint64_t K = m_bound;
    if (K >= c_limit) return overflow("join", K);
    zb::zb_vector<glcs::Lit> old_lits;
    weights old_coeffs;
    // take may put terms back into the waiting lists, so the old contents are moved out before the
    // loop.
    old_lits.swap(m_excess_lits);
    old_coeffs.swap(m_excess_coeffs);
    const std::size_t m = m_counter_lits.size();
    auto take = [&](glcs::Lit x, std::uint64_t w) {
        if (w <= K) {
            m_counter_lits.push_back(x);
            m_counter_coeffs.push_back(w);
        } else {
            m_excess_lits.push_back(x);
            m_excess_coeffs.push_back(w);
        }
    };
    for (std::size_t p = 0; p < old_lits.size(); ++p) take(old_lits[p], old_coeffs[p]);
    for (std::size_t p = 0; p < lits.size(); ++p) {
        if (coeffs[p] != 0) take(lits[p], coeffs[p]);
    }
    const std::size_t m2 = m_counter_lits.size();
    if (m2 == m) return true;
    if (m_rows.size() < m2 + 1) m_rows.resize(m2 + 1);
    for (std::size_t i = m + 1; i <= m2; ++i) {
        m_rows[i].assign(K + 1, glcs::lit_Undef);
        for (std::uint64_t j = 1; j <= K; ++j) m_rows[i][j] = newAuxLit();
    }
    for (std::size_t i = std::max<std::size_t>(m, 1); i <= m2; ++i) {
        row_clauses(m_rows, m_counter_lits, m_counter_coeffs, i, K);
        // Rows up to m already have their overflow clause under the current m_block.
        if (i > m) overflow_clause(m_rows, m_counter_lits, m_counter_coeffs, i, K, m_block);
    }
    return true;
}

// Appends to the vector without clearing it. Calling it after update and join picks up the current
// block literal and the terms still waiting.
bool SWC::updateAssumptions(zb::zb_vector<glcs::Lit>& assumptions) {
    assumptions.push_back(~m_block);
    for (glcs::Lit e : m_excess_lits) assumptions.push_back(~e);
    return true;
}

}  // namespace omsat
