#pragma once
// Helpers of the GLCS tests: loading formulas (lists of DIMACS clauses) into
// a solver, checking a model, and a plain DPLL as an independent decider for
// formulas too large to enumerate.

#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "solvers/glcs/gs_solver.h"
#include "solvers/testing/sat_formulas.h"

namespace glcs::testing {

using clause_list = zb::testing::sat::clause_list;

inline Lit dimacs_lit(int v) { return mkLit(std::abs(v) - 1, v < 0); }

inline zb::zb_vector<Lit> to_lits(const std::vector<int>& clause) {
    zb::zb_vector<Lit> lits;
    for (int v : clause) lits.push_back(dimacs_lit(v));
    return lits;
}

// Creates `vars` variables and adds every clause; false when an addition
// reported the formula unsatisfiable.
inline bool load(i_solver& solver, int vars, const clause_list& clauses) {
    while (solver.nVars() < vars) solver.newVar(true, true);
    bool ok = true;
    for (const auto& c : clauses) ok = solver.addClause(to_lits(c)) && ok;
    return ok;
}

// True when the model (one lbool per variable) satisfies every clause.
inline bool satisfies(const zb::zb_vector<lbool>& model, const clause_list& clauses) {
    for (const auto& c : clauses) {
        bool sat = false;
        for (int v : c) {
            const std::size_t i = static_cast<std::size_t>(std::abs(v)) - 1;
            if (i < model.size() && model[i] == (v > 0 ? l_True : l_False)) sat = true;
        }
        if (!sat) return false;
    }
    return true;
}

// A plain recursive DPLL with unit propagation, independent of the solver.
class dpll {
public:
    dpll(int vars, const clause_list& clauses) : m_clauses(clauses), m_value(static_cast<std::size_t>(vars) + 1, 0) {}

    bool solve() { return search(); }

private:
    // 1 satisfied, 0 open, -1 falsified; `unit` is set for an open clause with one free literal.
    int status(const std::vector<int>& c, int& unit) const {
        int free = 0;
        for (int v : c) {
            const int x = m_value[static_cast<std::size_t>(std::abs(v))];
            if (x == 0) {
                ++free;
                unit = v;
            } else if ((x > 0) == (v > 0)) {
                return 1;
            }
        }
        if (free == 0) return -1;
        if (free > 1) unit = 0;
        return 0;
    }

    bool search() {
        std::vector<int> assigned;
        for (bool changed = true; changed;) {
            changed = false;
            for (const auto& c : m_clauses) {
                int unit = 0;
                const int s = status(c, unit);
                if (s == -1) {
                    undo(assigned);
                    return false;
                }
                if (s == 0 && unit != 0) {
                    m_value[static_cast<std::size_t>(std::abs(unit))] = unit > 0 ? 1 : -1;
                    assigned.push_back(std::abs(unit));
                    changed = true;
                }
            }
        }
        int branch = 0;
        for (const auto& c : m_clauses) {
            int unit = 0;
            if (status(c, unit) == 0) {
                for (int v : c)
                    if (m_value[static_cast<std::size_t>(std::abs(v))] == 0) branch = std::abs(v);
                break;
            }
        }
        if (branch == 0) return true;
        for (int value : {1, -1}) {
            m_value[static_cast<std::size_t>(branch)] = value;
            if (search()) return true;
        }
        m_value[static_cast<std::size_t>(branch)] = 0;
        undo(assigned);
        return false;
    }

    void undo(const std::vector<int>& assigned) {
        for (int v : assigned) m_value[static_cast<std::size_t>(v)] = 0;
    }

    const clause_list& m_clauses;
    std::vector<int> m_value;
};

// Exposes the solver's internals to the tests that need them.
class probe_solver : public gs_solver {
public:
    using gs_solver::gs_solver;
    using gs_state::ca;
    using gs_state::ccmin_mode;
    using gs_state::two_tier;
    using gs_state::garbage_frac;
    using gs_state::glu_reduction;
    using gs_state::learnts;
    using gs_state::luby_restart;
    using gs_state::lcm_update_lbd;
    using gs_state::phase_saving;
    using gs_state::random_var_freq;
    using gs_state::random_restart_phase;
    using gs_state::fixed_random_phase;
    using gs_state::learnt_minimisation;
    using gs_state::adaptation;
    using gs_state::adapt_threshold;
    using gs_state::reduce_limit;
    using gs_state::watches;
    using gs_state::bin_watches;
    using gs_state::trail;
    using gs_solver::analyzeFinal;
    using gs_solver::attachClause;
    using gs_solver::simplifyAll;
    using gs_solver::value;

    // Adds a learnt clause of the given LBD as the search would keep it.
    CRef add_learnt(const std::vector<int>& clause, unsigned int lbd) {
        const CRef cr = ca.alloc(to_lits(clause), true);
        ca[cr].set_lbd(lbd);
        learnts.push_back(cr);
        attachClause(cr);
        return cr;
    }
    std::vector<int> learnt_literals(CRef cr) const {
        std::vector<int> out;
        for (Lit p : ca[cr]) out.push_back(sign(p) ? -(var(p) + 1) : var(p) + 1);
        return out;
    }
};

}  // namespace glcs::testing
