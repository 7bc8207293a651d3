/*
 * Rewrites a MaxSAT formula for solving, loads it into a GLCS unit and settles how a search starts
 * and ends. Soft clauses are first changed inside the formula, by fresh literals for repeats or
 * for relaxation; hard clauses, constraints and relaxed soft clauses are then copied into the unit
 * already held in m.glcs_unit. The rewriting has to come first, because the unit gets its
 * variables from the formula's count at loading time.
 */
#include "solvers/ziru/algorithms/support.h"

#include <vector>

#include "core/services/global_root.h"
#include "core/services/log.h"
#include "solvers/ziru/param/ziru_param.h"

namespace omsat {

// Without a global root or dispatcher the timer stays null and no limit is set. The parameter is
// in seconds and the limit in microseconds, so 2.5 becomes 2500000.
void init_global_timer(MaxSAT& m) {
    m.global_timer.reset();
    if (zb::global_root* root = zb::global_root::s_instance; root != nullptr && root->dispatcher() != nullptr) {
        m.global_timer = root->dispatcher()->create_timer("global_timer");
    }
    if (m.global_timer) {
        const double seconds = ziru_param::get_double(ziru_param::global_time_limit);
        m.global_timer->limit_us = static_cast<std::uint64_t>(seconds * 1000000.0);
    }
}

void log_invalid_solver(const MaxSAT& m) {
    ZB_LOG_AS(msat, error, "rebuildSolver", "rebuild solver: Invalid solver (cdst_solver = %s)",
              m.cdst_solver ? "true" : "false");
}

zb::result_status refuse_search(const char* function, const char* text, int value) {
    ZB_LOG_AS(msat, error, function, text, value);
    ZB_LOG_AS(msat, error, function, "s UNKNOWN");
    return zb::result_status::error;
}

// An error wins even over a stored model. Otherwise a non-empty model makes the answer
// satisfiable, although its optimality is unproven.
zb::result_status stopped_search_status(const MaxSAT& m, zb::result_status answer) {
    if (answer == zb::result_status::error) return zb::result_status::error;
    if (m.maxsat_formula && !m.maxsat_formula->model.empty()) return zb::result_status::sat;
    return zb::result_status::timeout;
}

// The model only ever shrinks: with 5 input variables, 9 values are cut to the first 5, while 4
// values stay as they are. A negative count is taken as 0.
void cut_model_to_input(MaxSAT& m) {
    if (!m.maxsat_formula) return;
    auto& model = m.maxsat_formula->model;
    const auto n = static_cast<std::size_t>(std::max<std::int64_t>(m.maxsat_formula->initial_var_count, 0));
    if (!model.empty() && model.size() > n) model.resize(n);
}

// Run this once per formula: a second call would append another literal to each clause and replace
// its assumption.
void relax_every_soft(MaxSAT& m, zb::zb_vector<glcs::Lit>& relax) {
    relax.clear();
    for (Soft& s : m.maxsat_formula->soft_clauses) {
        const glcs::Lit r = m.maxsat_formula->newLiteral(false);
        s.relaxation_vars.push_back(r);
        s.assumption_var = r;
        relax.push_back(r);
    }
}

void load_hard_clauses(MaxSAT& m) {
    MaxSATFormula& f = *m.maxsat_formula;
    auto& solver = m.glcs_unit;
    m.reserve_sat_variables(static_cast<std::size_t>(f.var_count), f.hard_clauses.size(), solver_unit_type::glcs);
    MaxSAT::new_sat_variables(solver, static_cast<std::size_t>(f.var_count));
    for (const Hard& h : f.hard_clauses) solver->addClause(h.clause);
}

void load_relaxed_soft_clauses(MaxSAT& m) {
    zb::zb_vector<glcs::Lit> clause;
    for (const Soft& s : m.maxsat_formula->soft_clauses) {
        clause.assign_from(s.clause);
        clause.insert_to_end(s.relaxation_vars);
        m.glcs_unit->addClause(clause);
    }
}

bool load_hard_part(MaxSAT& m, bool change_pb_sign) {
    load_hard_clauses(m);
    return encode_constraints(m, change_pb_sign);
}

bool encode_constraints(MaxSAT& m, bool change_pb_sign) {
    MaxSATFormula& f = *m.maxsat_formula;
    auto& solver = m.glcs_unit;
    if (f.pb_constraints.empty() && f.cardinality_constraints.empty()) return true;
    Encoder enc(0, 2, 0, 1);
    enc.init_solvers(m.glcs_unit, m.cdst_unit);
    for (const auto& pb : f.pb_constraints) {
        enc.reset_data();
        // This changes the constraint held by the formula, not a copy, so later loads meet the
        // changed form.
        if (change_pb_sign && !pb->sign) pb->changeSign();
        if (!enc.encodePB(pb->lits, pb->coeffs, static_cast<std::uint64_t>(pb->rhs))) {
            solver->set_build_error(true);
            return false;
        }
    }
    for (const auto& card : f.cardinality_constraints) {
        enc.reset_data();
        const bool ok = card->rhs == 1 ? enc.encodeAMO(card->lits) : enc.encodeCardinality(card->lits, card->rhs);
        if (!ok) {
            solver->set_build_error(true);
            return false;
        }
    }
    return true;
}

// Only first literals are compared, by code, so x and ¬x count as different. Of two soft units x,
// the second becomes p with the hard clause (¬p ∨ x); a false x then forces p false, and both
// costs are still paid.
void distinct_soft_literals(MaxSATFormula& f) {
    std::vector<char> seen(static_cast<std::size_t>(2 * f.var_count + 2), 0);
    zb::zb_vector<glcs::Lit> clause;
    for (Soft& s : f.soft_clauses) {
        if (s.clause.empty()) continue;
        const auto code = static_cast<std::size_t>(glcs::toInt(s.clause[0]));
        if (code >= seen.size()) seen.resize(code + 1, 0);
        if (seen[code] == 0) {
            seen[code] = 1;
            continue;
        }
        const glcs::Lit p = f.newLiteral(false);
        clause.clear();
        clause.push_back(~p);
        clause.insert_to_end(s.clause);
        f.addHardClause(clause);
        s.clause.clear();
        s.clause.push_back(p);
    }
}

}  // namespace omsat
