#pragma once
// One SAT unit of either kind for the encoding tests: n input variables
// (DIMACS 1..n) made known first, an encoder facade bound to it, and
// solving under assumptions.

#include <memory>

#include "solvers/cdst/param/cdst_param.h"
#include "solvers/glcs/glcs_param.h"
#include "solvers/ziru/encodings/encoder.h"
#include "solvers/ziru/tests/ziru_test_util.h"

namespace omsat::testing {

class sat_unit {
public:
    sat_unit(solver_unit_type type, int inputs) : m_type(type) {
        if (type == solver_unit_type::glcs) {
            m_glcs = glcs::solver_wrapper::create_solver("ziru_test");
            for (int i = 0; i < inputs; ++i) m_glcs->newVar(true, true);
        } else {
            m_cdst = std::make_shared<cdst::cd_solver>();
            m_cdst->init();
            if (inputs > 0) m_cdst->reserve_vars(inputs);
        }
    }

    void bind(Encoder& e) const {
        e.init_solvers(m_glcs, m_cdst);
        e.set_unit_type(m_type);
    }
    void bind(Encodings& e) const {
        e.set_solvers(m_glcs, m_cdst);
        e.set_unit_type(m_type);
    }

    // True when the clauses given so far are satisfiable under `assumptions`.
    bool sat(const zb::zb_vector<glcs::Lit>& assumptions) {
        if (m_type == solver_unit_type::glcs) {
            return m_glcs->solveLimited(assumptions, false, false) == zb::result_status::sat;
        }
        // CDST refuses to search a formula without clauses: one unit clause
        // over a fresh variable gives it one that changes nothing.
        if (m_cdst->clauses() == 0) {
            const int v = m_cdst->vars() + 1;
            m_cdst->reserve_vars(v);
            m_cdst->add(v);
            m_cdst->add(0);
        }
        for (glcs::Lit l : assumptions) m_cdst->assume(lit_to_dimacs(l));
        return m_cdst->solve() == static_cast<std::uint8_t>(zb::result_status::sat);
    }

    int vars() const { return m_glcs ? m_glcs->nVars() : m_cdst->vars(); }

private:
    solver_unit_type m_type;
    std::shared_ptr<glcs::i_solver> m_glcs;
    std::shared_ptr<cdst::cd_solver> m_cdst;
};

inline const char* unit_label(solver_unit_type t) { return t == solver_unit_type::glcs ? "glcs" : "cdst"; }

// The MaxSAT table plus the two SAT units' tables.
class encoding_env : public ziru_env {
public:
    encoding_env() {
        cdst::cdst_param::init_map(params());
        glcs::glcs_param::init_map(params());
        log().reset();
    }
};

}  // namespace omsat::testing
