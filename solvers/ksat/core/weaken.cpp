// Weakening: clauses a model of the remaining formula need not satisfy are
// written onto the extension stack with a witness literal before they go.

#include "solvers/ksat/core/ksat_solver.h"

namespace kis {

int ksat_solver::external_literal(lit_t lit) const {
    const int var = m_exports.at(lit_idx(lit));
    return (lit & 1u) != 0 ? -var : var;
}

void ksat_solver::push_witness_literal(lit_t lit) { m_extension.push_witness(external_literal(lit)); }

void ksat_solver::push_clause_literal(lit_t lit) {
    if (m_values[lit] < 0) return;
    m_extension.push_clause(external_literal(lit));
}

void ksat_solver::ksat_weaken_clause(lit_t lit, const lit_t* lits, std::size_t size) {
    m_stats.inc(stat_id::weakened);
    push_witness_literal(lit);
    for (std::size_t i = 0; i < size; ++i) {
        if (lits[i] != lit) push_clause_literal(lits[i]);
    }
}

void ksat_solver::ksat_weaken_binary(lit_t lit, lit_t other) {
    m_stats.inc(stat_id::weakened);
    push_witness_literal(lit);
    push_clause_literal(other);
}

void ksat_solver::ksat_weaken_unit(lit_t lit) {
    m_stats.inc(stat_id::weakened);
    push_witness_literal(lit);
}

}  // namespace kis
