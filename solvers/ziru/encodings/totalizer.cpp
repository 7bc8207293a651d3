/*
 * Encodes "at most k of these literals" as clauses over a tree of unary counters, where output i
 * of a node must be true once i + 1 inputs below it are. build lays out the tree through toCNF,
 * adder links each node to its two children, and update then forbids the root's outputs from index
 * k on, by units or by assumptions, so it needs a build first. m_bound limits which sums get
 * clauses, and m_blocking goes into each counter clause. Under strategy 3 the m_node_ vectors
 * remember the nodes, so that incremental and add can extend the tree.
 */
#include "solvers/ziru/encodings/totalizer.h"

#include <algorithm>

#include "core/services/log.h"

namespace omsat {

// m_strategy is kept, so the next build runs under the strategy set before.
void Totalizer::reset() {
    Encodings::reset();
    m_node_left.clear();
    m_node_right.clear();
    m_node_outputs.clear();
    m_node_bounds.clear();
    m_blocking = glcs::lit_Undef;
    m_inputs.clear();
    m_work.clear();
    m_outputs.clear();
    m_bound = -1;
    m_history.clear();
    m_built_before = false;
}

// If a has at least i true inputs and b at least j, then c has at least i + j, which is output i +
// j - 1. A count of 0 holds trivially and drops its literal from the clause. The caller must skip
// i = j = 0, where the index j - 1 would wrap.
void Totalizer::pair_clause(const zb::zb_vector<glcs::Lit>& a, const zb::zb_vector<glcs::Lit>& b,
                            const zb::zb_vector<glcs::Lit>& c, std::size_t i, std::size_t j) {
    if (i == 0) {
        addBinaryClause(~b[j - 1], c[j - 1], m_blocking);
    } else if (j == 0) {
        addBinaryClause(~a[i - 1], c[i - 1], m_blocking);
    } else {
        addTernaryClause(~a[i - 1], ~b[j - 1], c[i + j - 1], m_blocking);
    }
}

void Totalizer::adder(const zb::zb_vector<glcs::Lit>& a, const zb::zb_vector<glcs::Lit>& b,
                      const zb::zb_vector<glcs::Lit>& c) {
    if (m_strategy == 3) {
        m_node_left.push_back(a);
        m_node_right.push_back(b);
        m_node_outputs.push_back(c);
        m_node_bounds.push_back(m_bound);
    }
    for (std::size_t i = 0; i <= a.size(); ++i) {
        for (std::size_t j = 0; j <= b.size(); ++j) {
            if (i == 0 && j == 0) continue;
            // Sums up to m_bound + 1 are enough, because the output for that sum is the one that
            // shows the bound is exceeded. With bound 1 and two children of size 2, the pair (1,
            // 1) is emitted and (1, 2) is not.
            if (static_cast<std::int64_t>(i + j) > m_bound + 1) break;
            pair_clause(a, b, c, i, j);
        }
    }
}

// A child of size 1 is an input itself, popped from the back of m_work; a larger child gets fresh
// outputs and is built by recursion. For n = 3 the left child is one input and the right one a
// node of two. The children go before adder, so under strategy 3 a subtree's root is recorded
// last.
void Totalizer::toCNF(const zb::zb_vector<glcs::Lit>& c) {
    const std::size_t n = c.size();
    const std::size_t split = n / 2;
    zb::zb_vector<glcs::Lit> left;
    zb::zb_vector<glcs::Lit> right;
    for (std::size_t p = 0; p < n; ++p) {
        if (p < split) {
            if (split == 1) {
                left.push_back(m_work.back());
                m_work.pop_back();
            } else {
                left.push_back(newAuxLit());
            }
        } else if (n - split == 1) {
            right.push_back(m_work.back());
            m_work.pop_back();
        } else {
            right.push_back(newAuxLit());
        }
    }
    if (left.size() > 1) toCNF(left);
    if (right.size() > 1) toCNF(right);
    adder(left, right, c);
}

bool Totalizer::build(const zb::zb_vector<glcs::Lit>& lits, std::int64_t k) {
    m_outputs.clear();
    m_built = false;
    const auto n = static_cast<std::int64_t>(lits.size());
    if (k <= 0) {
        // No input may be true (a negative bound cannot be met at all).
        if (k < 0) {
            m_clause.clear();
            deliver();
        }
        for (glcs::Lit x : lits) addUnitClause(~x);
        return true;
    }
    if (n == 0) return true;
    // A bound of n or more cannot be broken, so no counter is built and m_outputs stays empty.
    // After an earlier build the incremental strategies go on, since they work with the new
    // outputs.
    if (k >= n && (m_strategy == 0 || !m_built_before)) return true;
    m_outputs.resize(lits.size());
    for (glcs::Lit& o : m_outputs) o = newAuxLit();
    m_work.assign(lits.begin(), lits.end());
    m_bound = k;
    if (m_strategy == 1) {
        const glcs::Lit b = newAuxLit();
        // The old blocking literal is retired, and a later update makes it true, which satisfies
        // the clauses of the old counter.
        if (m_blocking != glcs::lit_Undef) m_history.push_back(m_blocking);
        m_blocking = b;
    }
    if (n == 1) {
        // A single input counts itself.
        addBinaryClause(~lits[0], m_outputs[0], m_blocking);
    } else {
        toCNF(m_outputs);
    }
    m_built_before = true;
    m_built = true;
    m_inputs.assign(lits.begin(), lits.end());
    return true;
}

bool Totalizer::update(std::int64_t k, const zb::zb_vector<glcs::Lit>& lits, zb::zb_vector<glcs::Lit>& assumptions) {
    // Output k means at least k + 1 true inputs, so the bound forbids the outputs from index k on;
    // a negative k starts at 0.
    const std::size_t from = static_cast<std::size_t>(std::max<std::int64_t>(k, 0));
    switch (m_strategy) {
        case 0:
            for (std::size_t i = from; i < m_outputs.size(); ++i) addUnitClause(~m_outputs[i]);
            return true;
        case 1:
            assumptions.clear();
            // This runs before build, so the literal that build retires gets its unit at the next
            // update; until then it is merely no longer assumed false.
            for (glcs::Lit h : m_history) addUnitClause(h);
            build(lits, k);
            if (m_blocking != glcs::lit_Undef) assumptions.push_back(~m_blocking);
            for (std::size_t i = from; i < m_outputs.size(); ++i) addUnitClause(~m_outputs[i]);
            return true;
        case 2:
            assumptions.clear();
            for (std::size_t i = from; i < m_outputs.size(); ++i) assumptions.push_back(~m_outputs[i]);
            return true;
        case 3:
            incremental(k);
            assumptions.clear();
            for (std::size_t i = from; i < m_outputs.size(); ++i) assumptions.push_back(~m_outputs[i]);
            return true;
        default: break;
    }
    ZB_LOG_AS(msat, error, "update", "Error: No incremental strategy (%d)", m_strategy);
    ZB_LOG_AS(msat, error, "update", "s UNKNOWN");
    return false;
}

// Assumptions land in a scratch vector and are dropped, so only what is emitted as clauses takes
// effect.
bool Totalizer::update(std::int64_t k) {
    zb::zb_vector<glcs::Lit> none;
    zb::zb_vector<glcs::Lit> scratch;
    return update(k, none, scratch);
}

void Totalizer::incremental(std::int64_t k) {
    for (std::size_t d = 0; d < m_node_bounds.size(); ++d) {
        const auto& a = m_node_left[d];
        const auto& b = m_node_right[d];
        const auto& c = m_node_outputs[d];
        for (std::size_t i = 0; i <= a.size(); ++i) {
            for (std::size_t j = 0; j <= b.size(); ++j) {
                const auto s = static_cast<std::int64_t>(i + j);
                if (s > k + 1) break;
                // Sums up to the node's old bound + 1 already have their clauses. Going from bound
                // 2 to 4 adds the sums 4 and 5.
                if (s <= m_node_bounds[d] + 1) continue;
                pair_clause(a, b, c, i, j);
            }
        }
        m_node_bounds[d] = k;
    }
}

// Counts the new literals apart and puts a new root over the old and new outputs, so the existing
// clauses stay valid. A single literal is its own counter.
bool Totalizer::join(const zb::zb_vector<glcs::Lit>& lits, std::int64_t k) {
    if (lits.empty()) return true;
    zb::zb_vector<glcs::Lit> left(m_outputs);
    const std::int64_t remembered = m_bound;
    // build overwrites m_inputs with the new literals alone, so the old list is saved here and put
    // back below.
    zb::zb_vector<glcs::Lit> before(m_inputs);
    if (lits.size() == 1) {
        m_outputs.assign(lits.begin(), lits.end());
    } else {
        build(lits, std::min<std::int64_t>(static_cast<std::int64_t>(lits.size()), k));
    }
    zb::zb_vector<glcs::Lit> right(m_outputs);
    m_outputs.clear();
    m_outputs.resize(left.size() + right.size());
    for (glcs::Lit& o : m_outputs) o = newAuxLit();
    m_bound = k;
    adder(left, right, m_outputs);
    m_bound = remembered;
    m_inputs.swap(before);
    m_inputs.insert_to_end(lits);
    return true;
}

void Totalizer::add(Totalizer& other, std::int64_t k) {
    const std::size_t m = m_node_outputs.size();
    if (m == 0 || other.m_node_outputs.empty()) return;
    for (std::size_t d = 0; d < other.m_node_outputs.size(); ++d) {
        m_node_left.push_back(other.m_node_left[d]);
        m_node_right.push_back(other.m_node_right[d]);
        m_node_outputs.push_back(other.m_node_outputs[d]);
        m_node_bounds.push_back(other.m_node_bounds[d]);
    }
    // Both roots are copied because adder appends to m_node_outputs, which may move the vectors
    // while it still reads them. Index m - 1 is this counter's root and the last entry is the
    // other's, as each root is recorded after its children.
    zb::zb_vector<glcs::Lit> left(m_node_outputs[m - 1]);
    zb::zb_vector<glcs::Lit> right(m_node_outputs.back());
    m_outputs.clear();
    m_outputs.resize(left.size() + right.size());
    for (glcs::Lit& o : m_outputs) o = newAuxLit();
    m_bound = k;
    adder(left, right, m_outputs);
}

}  // namespace omsat
