#include "solvers/ziru/encodings/encodings.h"

namespace omsat {

bool Encodings::deliver() {
    bool ok = true;
    switch (m_unit) {
        case solver_unit_type::cdst:
            if (!m_cdst) return true;
            // The unit refuses further input once the time is up, but keeps
            // what it was given: the clause is always closed, so no partial
            // clause is left open for the next one to extend.
            for (glcs::Lit l : m_clause) ok = m_cdst->add(lit_to_dimacs(l)) && ok;
            ok = m_cdst->add(0) && ok;
            break;
        case solver_unit_type::glcs:
            if (!m_glcs) return true;
            // A clause that contradicts what the unit holds leaves it
            // inconsistent: the model has no point and the unit answers
            // UNSAT, so the encoding goes on. A stop for time or memory and
            // a refused clause fail the delivery.
            ok = m_glcs->addClause(m_clause) ||
                 (!m_glcs->okay() && !m_glcs->is_aborted() && !m_glcs->has_memory_error());
            break;
    }
    return ok && !time_is_up();
}

bool Encodings::time_is_up() {
    if (!m_timer) return false;
    // The clock is read every few clauses: encodings write millions of them.
    if (++m_clauses_since_check < c_timer_check_period) return false;
    m_clauses_since_check = 0;
    return m_timer->is_expired() || m_timer->is_spent();
}

bool Encodings::addUnitClause(glcs::Lit a, glcs::Lit blocking) {
    m_clause.clear();
    m_clause.push_back(a);
    if (blocking != glcs::lit_Undef) m_clause.push_back(blocking);
    return deliver();
}

bool Encodings::addBinaryClause(glcs::Lit a, glcs::Lit b, glcs::Lit blocking) {
    m_clause.clear();
    m_clause.push_back(a);
    m_clause.push_back(b);
    if (blocking != glcs::lit_Undef) m_clause.push_back(blocking);
    return deliver();
}

bool Encodings::addTernaryClause(glcs::Lit a, glcs::Lit b, glcs::Lit c, glcs::Lit blocking) {
    m_clause.clear();
    m_clause.push_back(a);
    m_clause.push_back(b);
    m_clause.push_back(c);
    if (blocking != glcs::lit_Undef) m_clause.push_back(blocking);
    return deliver();
}

bool Encodings::addQuaternaryClause(glcs::Lit a, glcs::Lit b, glcs::Lit c, glcs::Lit d, glcs::Lit blocking) {
    m_clause.clear();
    m_clause.push_back(a);
    m_clause.push_back(b);
    m_clause.push_back(c);
    m_clause.push_back(d);
    if (blocking != glcs::lit_Undef) m_clause.push_back(blocking);
    return deliver();
}

bool Encodings::addClause(const zb::zb_vector<glcs::Lit>& clause) {
    m_clause.assign(clause.begin(), clause.end());
    return deliver();
}

int Encodings::unit_vars() const {
    if (m_unit == solver_unit_type::glcs && m_glcs) return m_glcs->nVars();
    if (m_unit == solver_unit_type::cdst && m_cdst) return m_cdst->vars();
    return 0;
}

glcs::Lit Encodings::newAuxLit() {
    if (m_unit == solver_unit_type::glcs && m_glcs) {
        const int v = m_glcs->nVars();
        m_glcs->newVar(true, true);
        return glcs::mkLit(v, false);
    }
    if (m_unit == solver_unit_type::cdst && m_cdst) {
        // The CDST unit knows a variable once a clause names it; raising its
        // count here keeps every later fresh variable (of any encoding or of
        // the caller) apart from this one.
        const int v = m_cdst->vars() + 1;
        m_cdst->reserve_vars(v);
        return glcs::mkLit(v - 1, false);
    }
    return glcs::mkLit(0, false);
}

void Ladder::encode(const zb::zb_vector<glcs::Lit>& lits) {
    const std::size_t n = lits.size();
    if (n <= 1) return;
    zb::zb_vector<glcs::Lit> s(n - 1);
    for (glcs::Lit& l : s) l = newAuxLit();
    addBinaryClause(~lits[0], s[0]);
    for (std::size_t i = 1; i + 1 < n; ++i) {
        addBinaryClause(~s[i - 1], s[i]);
        addTernaryClause(lits[i], ~s[i], s[i - 1]);
        addBinaryClause(~lits[i], s[i]);
        addBinaryClause(~lits[i], ~s[i - 1]);
    }
    addBinaryClause(lits[n - 1], s[n - 2]);
    addBinaryClause(~lits[n - 1], ~s[n - 2]);
}

}  // namespace omsat
