// Gate extraction for elimination: when the pivot is defined by an
// equivalence or an AND gate, only resolvents between gate clauses and the
// other clauses are needed. Works on the occurrences gathered by
// elimination: per side the binary clauses (their other literal) followed
// by the large clauses; `m_gate_flag` marks the gate clauses among them.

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

bool ksat_solver::ksat_find_gates(int pivot_side) {
    m_resolve_gate = false;
    for (int s = 0; s < 2; ++s) m_gate_flag[s].assign(m_elim_bin[s].size() + m_elim_large[s].size(), 0);
    if (!pbool(param_id::extract_use)) return false;
    m_stats.inc(stat_id::gates_checked);
    if (m_gate_flag[1 - pivot_side].empty()) return false;
    const bool found = ksat_find_equivalence_gate(pivot_side) || ksat_find_and_gate(pivot_side) ||
                       ksat_find_and_gate(1 - pivot_side);
    if (found) m_stats.inc(stat_id::gates_extracted);
    return found;
}

}  // namespace kis
