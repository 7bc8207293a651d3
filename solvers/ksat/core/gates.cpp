// Gate extraction for elimination: when the pivot is defined by an
// equivalence, an AND gate, an if-then-else gate or a definition found by
// the kit, only resolvents between gate clauses and the
// other clauses are needed. Works on the occurrences gathered by
// elimination: per side the binary clauses (their other literal) followed
// by the large clauses; `m_gate_flag` marks the gate clauses among them.

#include <algorithm>
#include <cstdint>
#include <utility>

#include "solvers/ksat/core/ksat_solver.h"

namespace kis {

std::uint32_t ksat_solver::ksat_mark_binaries(int side) {
    std::uint32_t marked = 0;
    for (lit_t other : m_elim_bin[side]) {
        if (m_elim_marks[other] != 0) continue;
        m_elim_marks[other] = 1;
        ++marked;
    }
    return marked;
}

void ksat_solver::ksat_unmark_binaries(int side) {
    for (lit_t other : m_elim_bin[side]) m_elim_marks[other] = 0;
}

// Side `side` holds the clauses of the pivot's literal `lit`, the other side
// those of its negation.
bool ksat_solver::ksat_find_equivalence_gate(int side) {
    if (!pbool(param_id::equivalence_gates_use) || ksat_mark_binaries(side) == 0) return false;
    const int other_side = 1 - side;
    const std::vector<lit_t>& negated = m_elim_bin[other_side];
    for (std::size_t j = 0; j < negated.size(); ++j) {
        const lit_t o = negated[j];
        if (m_elim_marks[lit_not(o)] == 0) continue;
        ksat_unmark_binaries(side);
        m_gate_flag[other_side][j] = 1;
        for (std::size_t k = 0; k < m_elim_bin[side].size(); ++k) {
            if (m_elim_bin[side][k] == lit_not(o)) {
                m_gate_flag[side][k] = 1;
                break;
            }
        }
        m_stats.inc(stat_id::equivals_extracted);
        return true;
    }
    ksat_unmark_binaries(side);
    return false;
}

// AND gate: a base clause (-lit, x1, ..., xk) of side 1 - `side` with the
// binary clauses (lit, -xi) of side `side` for its unassigned xi.
bool ksat_solver::ksat_find_and_gate(int side) {
    if (!pbool(param_id::and_gates_use)) return false;
    const std::uint32_t marked = ksat_mark_binaries(side);
    if (marked < 2) {
        ksat_unmark_binaries(side);
        return false;
    }
    const int base_side = 1 - side;
    const std::size_t bins = m_elim_bin[base_side].size();
    const std::vector<ref_t>& large = m_elim_large[base_side];
    const lit_t pivot_var_lit = m_elim_pivot & ~1u;
    for (std::size_t j = 0; j < large.size(); ++j) {
        const ref_t ref = large[j];
        const std::uint32_t size = csize(ref);
        bool base = true;
        for (std::uint32_t i = 0; i < size && base; ++i) {
            const lit_t x = clit(ref, i);
            if ((x & ~1u) == pivot_var_lit) continue;
            if (val(x) > 0) base = false;
            if (val(x) == 0 && m_elim_marks[lit_not(x)] == 0) base = false;
        }
        if (!base) continue;
        for (std::uint32_t i = 0; i < size; ++i) {
            const lit_t x = clit(ref, i);
            if ((x & ~1u) != pivot_var_lit && val(x) == 0) m_elim_marks[lit_not(x)] = 0;
        }
        // Binary clauses whose mark was cleared belong to the gate.
        for (std::size_t k = 0; k < m_elim_bin[side].size(); ++k) {
            const lit_t other = m_elim_bin[side][k];
            if (m_elim_marks[other] != 0) {
                m_elim_marks[other] = 0;
            } else {
                m_gate_flag[side][k] = 1;
            }
        }
        m_gate_flag[base_side][bins + j] = 1;
        m_stats.inc(stat_id::ands_extracted);
        return true;
    }
    ksat_unmark_binaries(side);
    return false;
}

// The three unassigned literals of a ternary large clause with `pivot`
// first and the other two in clause order; false for a garbage clause, a
// satisfied one (which becomes garbage) or another number of unassigned
// literals.
bool ksat_solver::get_ternary_clause(ref_t ref, lit_t pivot, lit_t* lits) {
    if (hdr(ref) & clause_header::garbage) return false;
    const std::uint32_t size = csize(ref);
    std::uint32_t found = 0;
    for (std::uint32_t i = 0; i < size; ++i) {
        const lit_t lit = clit(ref, i);
        const std::int8_t value = val(lit);
        if (value > 0) {
            ksat_mark_clause_as_garbage(ref);
            return false;
        }
        if (value < 0) continue;
        if (found == 3) return false;
        lits[found++] = lit;
    }
    if (found != 3) return false;
    if (lits[1] == pivot) std::swap(lits[0], lits[1]);
    if (lits[2] == pivot) std::swap(lits[0], lits[2]);
    return lits[0] == pivot;
}

// Index of the first occurrence of side `side` (its literal is `a`) whose
// unassigned literals all lie in {a, b, c}, or SIZE_MAX. A binary clause or
// a large one with fewer than three unassigned literals is a stronger
// clause than the one searched: it matches and sets the resolve-gate flag.
std::size_t ksat_solver::find_ternary_clause(int side, std::uint64_t& steps, std::uint64_t limit, lit_t a, lit_t b,
                                             lit_t c) {
    const std::vector<lit_t>& binaries = m_elim_bin[side];
    const std::vector<ref_t>& large = m_elim_large[side];
    const std::size_t total = binaries.size() + large.size();
    for (std::size_t k = 0; k < total && steps < limit; ++k) {
        ++steps;
        if (k < binaries.size()) {
            if (binaries[k] != b && binaries[k] != c) continue;
            m_resolve_gate = true;
            return k;
        }
        const ref_t ref = large[k - binaries.size()];
        if (hdr(ref) & clause_header::garbage) continue;
        const std::uint32_t size = csize(ref);
        std::uint32_t unassigned = 0;
        bool match = true, satisfied = false;
        for (std::uint32_t i = 0; i < size && match; ++i) {
            const lit_t lit = clit(ref, i);
            const std::int8_t value = val(lit);
            if (value > 0) {
                satisfied = true;
                break;
            }
            if (value < 0) continue;
            ++unassigned;
            match = lit == a || lit == b || lit == c;
        }
        if (satisfied) {
            ksat_mark_clause_as_garbage(ref);
            continue;
        }
        if (!match) continue;
        if (unassigned < 3) m_resolve_gate = true;
        return k;
    }
    return SIZE_MAX;
}

// If-then-else gate on the literal `lit` of side `side`: the clauses
// (lit, b, c1), (lit, -b, c2) of this side and (-lit, b, -c1),
// (-lit, -b, -c2) of the other, with c1 and c2 on different variables.
bool ksat_solver::ksat_find_if_then_else_gate(int side) {
    if (!pbool(param_id::if_then_else_gates_use)) return false;
    const std::vector<ref_t>& large = m_elim_large[side];
    if (m_elim_bin[side].empty() && large.empty()) return false;
    const std::uint64_t n = large.size();
    const auto limit = static_cast<std::uint64_t>(std::max(pint(param_id::eliminate_occur_limit), std::int32_t{0}));
    if (limit == 0 || n * n > limit) return false;
    const lit_t lit = side == 0 ? (m_elim_pivot & ~1u) : ((m_elim_pivot & ~1u) | 1u);
    const lit_t not_lit = lit_not(lit);
    const int other = 1 - side;
    const std::size_t bins = m_elim_bin[side].size();
    std::uint64_t steps = 0;
    lit_t first[3], second[3];
    for (std::size_t i = 0; i + 1 < large.size() && steps < limit; ++i) {
        if (!get_ternary_clause(large[i], lit, first)) continue;
        const lit_t b1 = first[1], c1 = first[2];
        for (std::size_t j = i + 1; j < large.size() && steps < limit; ++j) {
            if (!get_ternary_clause(large[j], lit, second)) continue;
            lit_t b2 = second[1], c2 = second[2];
            if (lit_idx(c2) == lit_idx(b1)) std::swap(b2, c2);
            if (b2 != lit_not(b1) || lit_idx(c2) == lit_idx(c1)) continue;
            m_resolve_gate = false;
            const std::size_t k1 = find_ternary_clause(other, steps, limit, not_lit, b1, lit_not(c1));
            if (k1 == SIZE_MAX) continue;
            const std::size_t k2 = find_ternary_clause(other, steps, limit, not_lit, b2, lit_not(c2));
            if (k2 == SIZE_MAX) continue;
            m_gate_flag[side][bins + i] = 1;
            m_gate_flag[side][bins + j] = 1;
            m_gate_flag[other][k1] = 1;
            m_gate_flag[other][k2] = 1;
            m_stats.inc(stat_id::if_else_eliminated);
            return true;
        }
    }
    return false;
}

bool ksat_solver::ksat_find_gates(int pivot_side) {
    m_resolve_gate = false;
    for (int s = 0; s < 2; ++s) m_gate_flag[s].assign(m_elim_bin[s].size() + m_elim_large[s].size(), 0);
    if (!pbool(param_id::extract_use)) return false;
    m_stats.inc(stat_id::gates_checked);
    if (m_gate_flag[1 - pivot_side].empty()) return false;
    const bool found = ksat_find_equivalence_gate(pivot_side) || ksat_find_and_gate(pivot_side) ||
                       ksat_find_and_gate(1 - pivot_side) || ksat_find_if_then_else_gate(pivot_side) ||
                       ksat_find_if_then_else_gate(1 - pivot_side) || ksat_find_definition(pivot_side);
    if (found) m_stats.inc(stat_id::gates_extracted);
    return found;
}

}  // namespace kis
