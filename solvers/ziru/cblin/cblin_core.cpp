// CBLIN: the hard-clause check, weight-disjoint cores, weight search and the
// model check that keeps the best model.

#include <cinttypes>
#include <cstdlib>
#include <string>

#include "core/base/time.h"
#include "core/services/log.h"
#include "solvers/ziru/cblin/cblin.h"
#include "solvers/ziru/param/ziru_param.h"

namespace omsat {

namespace {
// Checks the hard clauses with one SAT call, then closes the gap between the bounds. Under the
// current assumptions, an unsat answer yields a core whose cost raises the lower bound, and a sat
// answer yields a model that checkModel may use to lower the upper bound. weightSearch repeats
// this over weight levels until the bounds meet or the remaining soft clauses are all assumed.
// Hard clauses appended to the working copy wait there until updateSolver sends them.
// base_unsat_search has to run first, since it creates the SAT solver and prepares the
// assumptions.
std::string w_text(weight_t w) { return weight_text(w); }
}  // namespace

// Gives optimum when nothing is left to minimise, sat when a strategy has to go on, and otherwise
// the answer of the failed or stopped check.
zb::result_status CBLIN::base_unsat_search(solver_unit_type unit) {
    cblin_formula* f = formula_of(unit);
    if (f == nullptr) return zb::result_status::error;
    // Only a formula without any clause is settled without a SAT call.
    if (f->hard_clauses.empty() && f->soft_clauses.empty()) return zb::result_status::optimum;
    f->calc_soft_flags();
    f->init_assumptions();
    create_new_sat_solver(unit);
    reserve_sat_variables(static_cast<std::size_t>(f->var_count), f->hard_clauses.size(), unit);
    set_solution_based_phase_saving(false, unit);
    const zb::result_status r = unsatSearch(unit);
    if (r == zb::result_status::unknown || r == zb::result_status::unsat) return r;
    // Without soft clauses every model of the hard clauses costs the same, so the first one found
    // is already optimal.
    if (f->soft_clauses.empty()) return r == zb::result_status::sat ? zb::result_status::optimum : r;
    if (r != zb::result_status::sat) return r;
    // maxsat_formula is still the input formula at this point; search replaces it with the working
    // copy at its end.
    maxsat_formula->model.assign_from(f->model);
    print_model(r, true);
    f->setup_division_factor(preprocessing);
    return r;
}

zb::result_status CBLIN::unsatSearch(solver_unit_type unit) {
    cblin_formula* f = formula_of(unit);
    if (f == nullptr) {
        ZB_LOG_AS(msat, error, "unsatSearch", "Unsat search: Formula data missing (solver = %s)", solver_unit_name(unit));
        return zb::result_status::error;
    }
    set_solver_time_budget(unit, false, global_time_limit);
    ZB_LOG_AS(msat, info, "unsatSearch", "[%s] UNSAT search time limit = %.1f (sec)", solver_unit_name(unit),
              global_time_limit);
    // Variables and clauses must be loaded before softsSatisfied sets phases on those variables.
    updateSolver(*f, unit);
    ZB_LOG_AS(msat, info, "unsatSearch", "SAT solver [%s] was created for UNSAT search. {%s} _ (weight_t = %s)",
              solver_unit_name(unit), f->info_to_string(), "u64");
    const bool phases = softsSatisfied(unit);
    ZB_LOG_AS(msat, info, "unsatSearch", "UNSAT search: soft satisfied result = %s", phases ? "true" : "false");
    if (global_timer) global_timer->start();
    if (prefatory_use && !f->prefatory_values.empty()) {
        f->assumptions.clear();
        f->extend_assumptions(f->prefatory_values, false);
    }
    const std::uint64_t start = zb::get_system_time();
    const zb::result_status r = search_sat_solver(unit, f->assumptions);
    ZB_LOG_AS(msat, notice, "unsatSearch", "Unsat search (solver = %s) finished: result = %s (%d); search time = %s",
              solver_unit_name(unit), zb::get_result_status_name(r), static_cast<int>(r),
              zb::duration_text(zb::get_system_time() - start).c_str());
    // The phase preferences are meant for this one call, so they are taken back whatever the
    // answer was.
    clearFixingsonSoft(unit);
    if (r == zb::result_status::sat) {
        ++f->sat_calls;
        // The time limits stay untouched here, because big_search has not yet set the baseline
        // that update_time_limit measures from.
        checkModel(unit, false);
    } else if (r == zb::result_status::unsat) {
        ++f->unsat_calls;
        core_size_sum = static_cast<std::uint64_t>(f->relaxed_lits);
    }
    set_solver_time_budget(unit, true, global_time_limit);
    return r;
}

// Tests nothing about satisfaction: it passes the merged literals to the SAT unit as preferred
// phases, and true means they were passed on. CDST takes the signed number. GLCS takes a variable
// counted from zero and a flag for negative, so -7 becomes variable 6 with true.
bool CBLIN::softsSatisfied(solver_unit_type unit) {
    prefatory_set set;
    if (!merge_soft_clauses_prefatory(unit, set)) return false;
    if (unit == solver_unit_type::cdst && cdst_unit) {
        for (int v : set) cdst_unit->do_phase(v);
        return true;
    }
    if (unit == solver_unit_type::glcs && glcs_unit) {
        for (int v : set) glcs_unit->setPolarity(std::abs(v) - 1, v < 0);
        return true;
    }
    return false;
}

// For CDST this goes through the same first literals of the soft clauses that
// merge_soft_clauses_prefatory collected, while GLCS needs a single call.
void CBLIN::clearFixingsonSoft(solver_unit_type unit) {
    if (unit == solver_unit_type::cdst && cdst_unit) {
        if (const cblin_formula* f = formula_of(unit)) {
            for (const Soft& s : f->soft_clauses) {
                if (!s.clause.empty()) cdst_unit->do_unphase(lit_to_dimacs(s.clause[0]));
            }
        }
    } else if (unit == solver_unit_type::glcs && glcs_unit) {
        glcs_unit->resetFixes();
    }
}

// A cost above hard_weight is dropped without output.
void CBLIN::print_bound(weight_t cost, const cblin_formula& f) {
    if (cost <= f.hard_weight) printBound(cost, objective_constant);
}

// True means the cost is strictly below the stored upper bound; a tie returns false, and
// weightSearch depends on that difference. A worse model leaves the stored bound and model alone.
bool CBLIN::checkModel(solver_unit_type unit, bool update_limits) {
    const zb::zb_vector<glcs::lbool>& model = get_solver_model(unit);
    cblin_formula* f = formula_of(unit);
    if (f == nullptr) {
        ZB_LOG_AS(msat, error, "checkModel", "Check model: Formula data missing (solver = %s)", solver_unit_name(unit));
        return false;
    }
    if (model.empty()) {
        ZB_LOG_AS(msat, error, "checkModel", "Check model: Model is empty! (solver = %s)", solver_unit_name(unit));
        return false;
    }
    const weight_t cost = computeCostOfModel(model, *f);
    const bool improved = cost < f->ub;
    if (improved) {
        f->ub = cost;
        f->model_time = zb::get_system_time_sec();
        f->model.assign_from(model);
        print_bound(f->ub, *f);
        f->check_gap();
        if (update_limits) update_time_limit(unit);
    }
    // On a tie the longer model wins. If the stored one covers 50 variables and the new one 62,
    // the new one also has values for variables added in between. Right after an improvement the
    // sizes are equal and nothing happens.
    if (cost == f->ub && model.size() > f->model.size()) f->model.assign_from(model);
    return improved;
}

// Keeps extracting cores until the assumptions can hold together, and then returns sat with the
// model still in the SAT unit for the caller to check. Unknown means time ran out, either between
// two calls or within one.
zb::result_status CBLIN::weightDisjointCores(cblin_formula& f) {
    const solver_unit_type unit = f.unit_type;
    const std::uint64_t phase_start = zb::get_system_time();
    zb::zb_vector<glcs::Lit> core;
    for (;;) {
        // A positive limit covers the whole phase, so each call gets what is left: 30 s with 12 s
        // used gives 18 s. Otherwise each call gets the unit's full limit anew.
        if (cg_phase_time_limit > 0) {
            const double remaining =
                cg_phase_time_limit - static_cast<double>(zb::get_system_time() - phase_start) / 1e6;
            if (remaining < 0) return zb::result_status::unknown;
            set_solver_time_budget(unit, true, remaining);
            time_budget_set = true;
        } else {
            set_solver_time_budget(unit, false, get_single_search_time_limit(unit));
        }
        // Rebuilt in each round, since relax_core has worked on the formula after the previous
        // core.
        f.calc_assumptions();
        const zb::result_status r = search_sat_solver(unit, f.assumptions);
        if (r == zb::result_status::unsat) {
            ++f.unsat_calls;
            if (!get_core_list(unit, f.assumptions, core)) {
                ZB_LOG_AS(msat, error, "weightDisjointCores",
                          "Weight disjoint Cores: unable to get core list (solver = %s): assumption size = %zu",
                          solver_unit_name(unit), f.assumptions.size());
                return zb::result_status::error;
            }
            // A core shows that its assumed literals cannot all hold, so its cost is a price no
            // solution avoids: a lower bound of 4 and a cost of 3 give 7. The cost is taken before
            // relax_core, which needs it as an argument.
            const weight_t w = f.computeCostCore(core);
            f.lb += w;
            f.check_gap();
            f.relax_core(core, w);
            // The upper bound comes from a real model, so a lower bound above it is a
            // contradiction and ends the search. Equal bounds are fine.
            if (f.lb > f.ub) {
                ZB_LOG_AS(msat, error, "weightDisjointCores", "Error: Something fishy is going on: LB (%s) > UB (%s)",
                          w_text(f.lb).c_str(), w_text(f.ub).c_str());
                return zb::result_status::error;
            }
            continue;
        }
        if (r == zb::result_status::sat) return r;
        if (r == zb::result_status::unknown && time_budget_set) {
            ZB_LOG_AS(msat, info, "weightDisjointCores",
                      "Weight disjoint cores: SAT solver [%s] search result: <%s>(%d) = Soft finish.",
                      solver_unit_name(unit), zb::get_result_status_name(r), static_cast<int>(r));
        } else {
            ZB_LOG_AS(msat, warning, "weightDisjointCores",
                      "Weight disjoint cores: Abnormal SAT solver [%s] search result: <%s>(%d)", solver_unit_name(unit),
                      zb::get_result_status_name(r), static_cast<int>(r));
        }
        return r;
    }
}

zb::result_status CBLIN::weightSearch(solver_unit_type unit) {
    // A negative limit selects the per-call budget in weightDisjointCores and overwrites the phase
    // limit that init had read.
    cg_phase_time_limit = -1;
    cblin_formula* f = formula_of(unit);
    if (f == nullptr) {
        ZB_LOG_AS(msat, error, "weightSearch", "Weight search: Formula data missing (solver = %s)", solver_unit_name(unit));
        return zb::result_status::error;
    }
    f->linear_phase = false;
    auto harden = [this](const zb::zb_vector<glcs::Lit>& clause, solver_unit_type u) { add_new_solver_clause(clause, u); };
    for (;;) {
        const zb::result_status r = weightDisjointCores(*f);
        time_budget_set = false;
        if (r == zb::result_status::sat) {
            ++f->sat_calls;
            const bool improved = checkModel(unit, false);
            if (f->lb == f->ub) return zb::result_status::optimum;
            // Removed soft clauses no longer count: with 40 soft clauses, 6 of them removed, 34
            // assumptions mean that nothing is held back for a lower weight level.
            const bool all_in = f->soft_clauses.size() - f->removed_softs == f->assumptions_count;
            if (all_in && improved) return zb::result_status::optimum;
            if (all_in) break;
        } else if (r == zb::result_status::optimum) {
            return getModelAfterCG(*f);
        } else {
            // An error, or a search stopped by its time limit, ends the
            // weight search: later levels would be cut short the same way.
            return r;
        }
        f->hardenClauses(harden);
        // Clauses still waiting in the copy are sent first and the same level is searched again,
        // as they may lead to further cores. The weight level moves on only when nothing is
        // waiting.
        if (f->added_hard_count < static_cast<std::int64_t>(f->hard_clauses.size())) {
            updateSolver(*f, unit);
            continue;
        }
        f->updateCurrentWeight(preprocessing);
    }
    // Every remaining soft clause is in the stratum and the model did not
    // improve the bound: the stratum's model is optimal.
    const zb::zb_vector<glcs::lbool>& model = get_solver_model(unit);
    if (f->lb == f->ub) return zb::result_status::optimum;
    const weight_t cost = computeCostOfModel(model, *f);
    ZB_LOG_AS(msat, notice, "weightSearch",
              "Wrong optimum: current soft count(%u) == real soft count(%zu), but UB (%s)  !=  LB (%s)  __ %s",
              f->assumptions_count, f->soft_clauses.size() - f->removed_softs, w_text(f->ub).c_str(),
              w_text(f->lb).c_str(), w_text(cost).c_str());
    if (f->lb >= f->ub) return zb::result_status::optimum;
    f->model.assign_from(model);
    f->ub = cost;
    print_bound(f->lb, *f);
    return zb::result_status::optimum;
}

// Gets a model once the core phase has answered optimum: it sends the waiting clauses, rebuilds
// the assumptions and makes one more SAT call. Any answer other than sat goes back unchanged. The
// result of checkModel is not needed, since a model that ties the known bound is also acceptable.
zb::result_status CBLIN::getModelAfterCG(cblin_formula& f) {
    const solver_unit_type unit = f.unit_type;
    if (f.added_hard_count == static_cast<std::int64_t>(f.hard_clauses.size())) {
        ZB_LOG_AS(msat, error, "getModelAfterCG", "Error: CG phase proves UNSAT without finding new cores (solver = %s)",
                  solver_unit_name(unit));
    }
    updateSolver(f, unit);
    f.calc_assumptions();
    const zb::result_status r = search_sat_solver(unit, f.assumptions);
    if (r != zb::result_status::sat) return r;
    checkModel(unit, false);
    return zb::result_status::optimum;
}

}  // namespace omsat
