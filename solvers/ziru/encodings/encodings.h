#pragma once
// omsat::Encodings: the base of every cardinality, at-most-one and
// pseudo-Boolean encoding of the MaxSAT solver. An encoding writes its
// clauses straight into the active SAT unit (GLCS or CDST) and takes its
// auxiliary variables there; with no unit bound, clauses are dropped with
// success and fresh literals are literal 0.
//
// omsat::Ladder: the at-most-one encoding (n - 1 auxiliaries, 4n - 5 clauses).

#include <cstdint>
#include <memory>

#include "core/base/zb_vector.h"
#include "core/events/timer.h"
#include "solvers/cdst/facade/cd_solver.h"
#include "solvers/glcs/solver_interface.h"
#include "solvers/ziru/formula/maxsat_formula.h"

namespace omsat {

class Encodings {
public:
    Encodings() = default;
    Encodings(const Encodings&) = delete;
    Encodings& operator=(const Encodings&) = delete;
    virtual ~Encodings() = default;

    virtual void reset() { m_built = false; }

    bool addUnitClause(glcs::Lit a, glcs::Lit blocking = glcs::lit_Undef);
    bool addBinaryClause(glcs::Lit a, glcs::Lit b, glcs::Lit blocking = glcs::lit_Undef);
    bool addTernaryClause(glcs::Lit a, glcs::Lit b, glcs::Lit c, glcs::Lit blocking = glcs::lit_Undef);
    bool addQuaternaryClause(glcs::Lit a, glcs::Lit b, glcs::Lit c, glcs::Lit d,
                             glcs::Lit blocking = glcs::lit_Undef);
    // Sends a clause of any length to the active unit.
    bool addClause(const zb::zb_vector<glcs::Lit>& clause);
    glcs::Lit newAuxLit();

    bool is_built() const { return m_built; }
    void set_solvers(std::shared_ptr<glcs::i_solver> glcs_unit, std::shared_ptr<cdst::cd_solver> cdst_unit) {
        m_glcs = std::move(glcs_unit);
        m_cdst = std::move(cdst_unit);
    }
    void set_unit_type(solver_unit_type t) { m_unit = t; }
    // With a timer, clause delivery fails once it has run out, so that an
    // encoding stops between clauses instead of running past the limit.
    void set_timer(std::shared_ptr<zb::events::timer> timer) {
        m_timer = std::move(timer);
        m_clauses_since_check = 0;
    }
    solver_unit_type unit_type() const { return m_unit; }
    // The variable count of the active unit (0 without one).
    int unit_vars() const;

protected:
    bool deliver();
    bool time_is_up();

    bool m_built = false;
    solver_unit_type m_unit = solver_unit_type::glcs;
    std::shared_ptr<glcs::i_solver> m_glcs;
    std::shared_ptr<cdst::cd_solver> m_cdst;
    zb::zb_vector<glcs::Lit> m_clause;
    std::shared_ptr<zb::events::timer> m_timer;
    std::uint32_t m_clauses_since_check = 0;
    static constexpr std::uint32_t c_timer_check_period = 64;
};

class Ladder : public Encodings {
public:
    void encode(const zb::zb_vector<glcs::Lit>& lits);
};

}  // namespace omsat
