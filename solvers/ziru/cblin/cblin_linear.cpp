// CBLIN: the core-guided linear search, the SAT-UNSAT linear search with
// varying resolution, model costs and the greedy model minimisation.

#include <cinttypes>
#include <string>

#include "core/services/log.h"
#include "solvers/ziru/cblin/cblin.h"

namespace omsat {

namespace {

// Predicted clauses of the generalized totalizer from which the adder
// network encodes the objective: every bound of the linear search is a SAT
// call over the whole encoding, so a large one slows each call.
constexpr int c_adder_from_size = 1000000;

std::string w_text(weight_t w) { return weight_text(w); }

// Stops a running global timer however the search ends.
class timer_guard {
public:
    explicit timer_guard(const std::shared_ptr<zb::events::timer>& t) : m_timer(t) {}
    timer_guard(const timer_guard&) = delete;
    timer_guard& operator=(const timer_guard&) = delete;
    ~timer_guard() {
        if (m_timer && m_timer->running) m_timer->stop();
    }

private:
    // Shared ownership keeps the timer alive until the destructor has stopped it; a null timer is
    // accepted and leaves nothing to stop.
    std::shared_ptr<zb::events::timer> m_timer;
};

}  // namespace

// Repeats weightDisjointCores, model checks and hardening while moving the current weight towards
// 1, until the bounds meet or linearSearch takes over. A satisfiable round does the model work
// below, unknown hands over at once, and optimum still needs getModelAfterCG to supply the model.
// The remaining results go back to the caller unchanged.
zb::result_status CBLIN::coreGuidedLinearSearch(solver_unit_type unit) {
    cblin_formula* f = formula_of(unit);
    if (f == nullptr) {
        ZB_LOG_AS(msat, error, "coreGuidedLinearSearch", "Formula data missing (solver = %s)", solver_unit_name(unit));
        return zb::result_status::error;
    }
    f->linear_phase = false;
    // The guard also spans the linearSearch calls below, so its stop comes after they have
    // returned.
    timer_guard guard(global_timer);
    auto harden = [this](const zb::zb_vector<glcs::Lit>& clause, solver_unit_type u) { add_new_solver_clause(clause, u); };
    for (;;) {
        zb::result_status r = weightDisjointCores(*f);
        time_budget_set = false;
        if (r == zb::result_status::unknown) {
            updateSolver(*f, unit);
            return linearSearch(unit);
        }
        if (r == zb::result_status::optimum) {
            r = getModelAfterCG(*f);
            ZB_LOG_AS(msat, info, "coreGuidedLinearSearch",
                      "Result <%s> after weight DisjointCores, get ModelAfterCG: {UB = LB = %s}   | Core guided linear "
                      "search <2>",
                      zb::get_result_status_name(r), w_text(f->ub).c_str());
            return r;
        }
        if (r != zb::result_status::sat) return r;
        ++f->sat_calls;
        checkModel(unit, true);
        if (f->lb == f->ub) return zb::result_status::optimum;
        // Equal counts mean that no remaining soft clause was held back from this satisfiable
        // call, so no better model is left to find. With 10 soft clauses, 3 of them removed, that
        // is the case at 7 assumptions.
        if (f->soft_clauses.size() - f->removed_softs == f->assumptions_count) {
            checkModel(unit, false);
            return zb::result_status::optimum;
        }
        f->hardenClauses(harden);
        if (relax_stratification) {
            // New hard clauses are delivered and tried at the same weight first; the weight moves
            // on only in a round that leaves none pending. With 40 of 43 hard clauses delivered,
            // updateSolver runs and the loop repeats.
            if (f->added_hard_count < static_cast<std::int64_t>(f->hard_clauses.size())) {
                updateSolver(*f, unit);
                continue;
            }
            if (f->current_weight() < 2) {
                ZB_LOG_AS(msat, warning, "coreGuidedLinearSearch", "Linear search error.   | Core guided linear search <7>");
                return zb::result_status::error;
            }
            f->updateCurrentWeight(preprocessing);
            if (f->current_weight() == 1) {
                r = linearSearch(unit);
                ZB_LOG_AS(msat, info, "coreGuidedLinearSearch",
                          "Linear search result after (weight = 1): %s   | Core guided linear search <6>",
                          zb::get_result_status_name(r));
                return r;
            }
            continue;
        }
        if (f->current_weight() >= 2) f->updateCurrentWeight(preprocessing);
        // Weight 1 alone is not enough to leave this phase: until an unsatisfiable call has been
        // counted, the core search gets another round.
        if (f->current_weight() == 1 && f->unsat_calls > 0) {
            updateSolver(*f, unit);
            return linearSearch(unit);
        }
        // New hard clauses (relaxations, hardened units) reach the solver.
        updateSolver(*f, unit);
    }
}

// Searches downwards from the best model: each model found tightens the bound on the reduced cost,
// in which every soft weight is divided by the current weight. A reduced cost of zero or an
// unsatisfiable bound finishes one resolution, and the search goes on with a finer divisor. At
// divisor 1 the division loses nothing, so either event ends the search with the optimum.
zb::result_status CBLIN::linearSearch(solver_unit_type unit) {
    cblin_formula* f = formula_of(unit);
    if (f == nullptr) {
        ZB_LOG_AS(msat, error, "linearSearch", "Linear search: Formula data missing (solver = %s)", solver_unit_name(unit));
        return zb::result_status::error;
    }
    ZB_LOG_AS(msat, info, "linearSearch", "Starting linear search with: {UB = %s, LB = %s, (UB-LB) = %s} __ solver = %d [%s]",
              w_text(f->ub).c_str(), w_text(f->lb).c_str(), w_text(f->ub - f->lb).c_str(), static_cast<int>(unit),
              solver_unit_name(unit));
    f->linear_phase = true;
    assumptions.clear();
    if (f->model.empty()) ZB_LOG_AS(msat, error, "linearSearch", "best model size = 0");
    savePhase(unit);
    set_solution_based_phase_saving(true, unit);
    if (reinit_solver) resetSolver(*f);
    f->initializeDivisionFactor(var_resolution, preprocessing);
    // The success value of set_pb_encodings is unknown: the encoding stands and nothing is decided
    // yet. Only timeout and error therefore end the search here.
    zb::result_status built = set_pb_encodings(*f);
    if (built == zb::result_status::timeout) return timed_out_linear();
    if (built == zb::result_status::error) return zb::result_status::error;
    check_original_cost = true;
    bool minimise_now = true;
    for (;;) {
        // With incremental resolution the bound itself travels in the assumptions and must survive
        // until this call. Otherwise nothing in them is wanted any more.
        if (!inc_var_resolution) assumptions.clear();
        const zb::result_status r = search_sat_solver(unit, assumptions);
        if (r == zb::result_status::sat) {
            zb::zb_vector<glcs::lbool> model(get_solver_model(unit));
            ++f->sat_calls;
            std::int64_t k = computeCostReducedWeights(model, *f);
            // Strategy 2 minimises only the first model of non-zero cost after each new encoding,
            // because minimise_now is cleared below and set again when the resolution changes.
            // Strategy 1 and those above 2 minimise each such model.
            if (k != 0 && minimize_solutions && minimise_now && minimize_strategy >= 1) {
                if (!minimize_linear_solution(model, *f)) {
                    if (time_is_up()) return timed_out_linear();
                    ZB_LOG_AS(msat, warning, "linearSearch", "Failed minimize linear solution");
                    return zb::result_status::error;
                }
                minimise_now = minimize_strategy != 2;
                // Minimising made further solver calls, so the cost must come from the solver's
                // present model and not from the copy taken before them.
                k = computeCostReducedWeights(get_solver_model(unit), *f);
            }
            if (checkModel(unit, true)) savePhase(unit);
            // Under strategy 2 the reconstruction in computeCostOfModel is thus limited to the
            // first model of a resolution; the flag is raised again with each change of divisor.
            if (check_original_cost && minimize_strategy == 2) check_original_cost = false;
            if (f->lb == f->ub) return zb::result_status::optimum;
            // Zero here need not mean a cost of zero: at divisor 4 a falsified soft clause of
            // weight 3 counts 3 / 4 = 0. A finer divisor can bring such hidden cost back into
            // view, and only divisor 1 makes the result exact.
            if (k == 0) {
                if (f->current_weight() == 1) return zb::result_status::optimum;
                check_original_cost = true;
                // Without incremental resolution the clauses of the old encoding bound the coarser
                // weights, so the solver is reset before the objective is encoded anew.
                if (!inc_var_resolution) resetSolver(*f);
                f->updateDivisionFactorLinear();
                built = set_pb_encodings(*f);
                if (built == zb::result_status::timeout) return timed_out_linear();
                if (built == zb::result_status::error) return zb::result_status::error;
                minimise_now = true;
                continue;
            }
            // Here k is at least 1, so k - 1 cannot wrap in the unsigned type. A model of reduced
            // cost 5 makes the next call ask for at most 4.
            if (!updateBoundLinSearch(static_cast<weight_t>(k - 1), *f)) return zb::result_status::error;
            continue;
        }
        if (r == zb::result_status::unsat) {
            // At a coarser divisor this only shows that no model has a lower rounded cost; true
            // costs that round to the same value may still differ. Only divisor 1 turns it into a
            // proof.
            if (f->current_weight() == 1) {
                ZB_LOG_AS(msat, notice, "linearSearch",
                          "Linear search result (after UNSAT and maximum weight=1) (optimum found): UB = LB = %s",
                          w_text(f->ub).c_str());
                return zb::result_status::optimum;
            }
            if (!inc_var_resolution) resetSolver(*f);
            check_original_cost = true;
            f->updateDivisionFactorLinear();
            built = set_pb_encodings(*f);
            if (built == zb::result_status::timeout) return timed_out_linear();
            if (built == zb::result_status::error) return zb::result_status::error;
            minimise_now = true;
            continue;
        }
        if (r == zb::result_status::timeout) return timed_out_linear();
        return zb::result_status::error;
    }
}

// A call or an encoding stopped by the time limit: the best model stands
// (the hard-clause check found one before the linear search began).
zb::result_status CBLIN::timed_out_linear() {
    ZB_LOG_AS(msat, info, "linearSearch",
              "Linear search returned <timeout>: optimum not found, but after <unsatSearch() = SAT>. <SAT>(10) will "
              "be returned");
    return zb::result_status::sat;
}

// Without a global timer there is no limit, and a failed call is then treated as an error instead
// of a timeout.
bool CBLIN::time_is_up() const { return global_timer && (global_timer->is_expired() || global_timer->is_spent()); }

// Looks for a divisor at which the best model still has a non-zero reduced cost and encodes the
// objective with that cost as the bound. If the model falsifies weights 5 and 3, divisor 8 gives 0
// and is skipped, while divisor 4 gives 1 + 0 = 1 and is used. When even divisor 1 gives zero, the
// bound 0 is encoded.
zb::result_status CBLIN::set_pb_encodings(cblin_formula& f) {
    for (;;) {
        // The reduced cost reads soft literals from the model, so variables that the model does
        // not cover yet need values first.
        if (f.model.size() < static_cast<std::size_t>(f.var_count)) extendBestModel(f);
        const std::int64_t k = computeCostReducedWeights(f.model, f);
        if (!f.soft_clauses.empty() && k != 0) return initialize_pb_constraint(static_cast<weight_t>(k), f);
        if (f.current_weight() < 2) return initialize_pb_constraint(0, f);
        f.updateDivisionFactorLinear();
    }
}

// Returns unknown once the encoding is built and confirmed by the solver, timeout if the time
// limit cut the work short, and error otherwise. It may go back to set_pb_encodings with a finer
// divisor, but only while the divisor is above 1.
zb::result_status CBLIN::initialize_pb_constraint(weight_t k, cblin_formula& f) {
    // Must come first: the minimisation, the size prediction and the encoding below all work on
    // obj_lits and obj_coeffs for the current divisor.
    f.initRelaxation(obj_lits, obj_coeffs);
    const weight_t w = f.current_weight();
    if (minimize_solutions) {
        // The gap is divided like the weights so that it can be compared with k: a gap of 20 at
        // divisor 8 gives 2. If that is below k it becomes the bound and no solver calls are spent
        // on minimising; otherwise the best model is minimised and its cost taken again.
        const weight_t g = f.min_gap / w;
        if (g < k) {
            k = g;
        } else {
            if (!minimize_linear_solution(f.model, f)) {
                return time_is_up() ? zb::result_status::timeout : zb::result_status::error;
            }
            k = static_cast<weight_t>(computeCostReducedWeights(f.model, f));
        }
    }
    // A bound that has dropped to zero leaves nothing to improve at this divisor, so a finer one
    // is chosen before any encoding is built.
    if (k == 0 && w > 1) {
        f.updateDivisionFactorLinear();
        return set_pb_encodings(f);
    }
    // The bound literals of an earlier objective do not hold for this one.
    assumptions.clear();
    encoder->init(0, 2, 0, 1);
    encoder->init_solvers(glcs_unit, cdst_unit);
    encoder->set_unit_type(f.unit_type);
    // Many distinct weights give the generalized totalizer a node output per
    // reachable sum: past the size limit the adder network, whose size grows
    // with the number of bits of the weights only, encodes the objective.
    if (encoder->predictPB(obj_lits, obj_coeffs, k) >= c_adder_from_size) encoder->set_pb_kind(2);
    encoder->set_timer(global_timer);
    const bool encoded = encoder->encodePB(obj_lits, obj_coeffs, k);
    // The search goes on past the encoding: clause delivery stops for time
    // only while an encoding is built.
    encoder->set_timer(nullptr);
    if (encoded) {
        pb_rhs = k;
        // The encoding counts as usable only when the solver finds a model with it in place. That
        // result is passed up as unknown, since it says nothing about the optimum.
        const zb::result_status r = setCardVars(false, f);
        if (r == zb::result_status::sat) return zb::result_status::unknown;
        return r == zb::result_status::timeout ? r : zb::result_status::error;
    }
    // An encoding cut short by the time limit is no failure: the solver is
    // not asked again, the best model is the answer.
    if (time_is_up()) return zb::result_status::timeout;
    // The time limit has been ruled out above, so this is a genuine build failure, and the glcs
    // unit is told so.
    if (glcs_unit) glcs_unit->set_build_error(true);
    return zb::result_status::error;
}

// Asks for a reduced cost of at most k in the calls that follow. False means that no bound was put
// in place, and linearSearch ends with an error on it.
bool CBLIN::updateBoundLinSearch(weight_t k, cblin_formula& f) {
    if (encoder->hasPBEncoding()) {
        if (!inc_var_resolution) {
            return f.problem_type == 1 ? encoder->updatePB(k) : encoder->updateCardinality(static_cast<std::int64_t>(k));
        }
        // The encoder hands out only the outputs between the previous and the
        // new bound: the earlier ones stay, or the bound would loosen again.
        return encoder->updatePBA(assumptions, k);
    }
    ZB_LOG_AS(msat, warning, "updateBoundLinSearch", "No encoding :( ___ new bound = %" PRIu64, k);
    if (obj_lits.empty()) return false;
    if (inc_var_resolution) {
        // The bound goes in as assumptions for the next call.
        assumptions.clear();
        for (std::size_t i = 0; i < obj_lits.size(); ++i) {
            // With coefficients 5 and 2 and k = 3, the first literal is assumed false, while the
            // second stays free because it fits the bound on its own.
            if (obj_coeffs[i] > k) assumptions.push_back(~obj_lits[i]);
        }
        return true;
    }
    // Without a counter (fewer than two literals could be true) each
    // literal heavier than the bound is forbidden outright.
    bool added = false;
    zb::zb_vector<glcs::Lit> unit(1);
    for (std::size_t i = 0; i < obj_lits.size(); ++i) {
        if (obj_coeffs[i] > k) {
            unit[0] = ~obj_lits[i];
            add_new_solver_clause(unit, f.unit_type);
            added = true;
        }
    }
    return added;
}

// Confirms a fresh encoding against the best model. Unless cut is set, each variable not flagged
// soft is assumed at its value in f.model, which leaves the soft variables and those past
// soft_flags for the solver to fill in. On success the phases are refreshed and phase saving is
// switched back on for the bounded search.
zb::result_status CBLIN::setCardVars(bool cut, cblin_formula& f) {
    const solver_unit_type unit = f.unit_type;
    set_solution_based_phase_saving(false, unit);
    zb::zb_vector<glcs::Lit> card_assumptions;
    if (!cut) {
        for (std::size_t v = 0; v < f.soft_flags.size(); ++v) {
            if (f.soft_flags[v]) continue;
            const glcs::Lit l = glcs::mkLit(static_cast<int>(v), false);
            card_assumptions.push_back(lit_true(l, f.model) ? l : ~l);
        }
    }
    const zb::result_status r = search_sat_solver(unit, card_assumptions);
    if (r == zb::result_status::sat) {
        checkModel(unit, false);
        set_solution_based_phase_saving(true, unit);
        savePhase(unit);
        f.assumptions.clear();
        return r;
    }
    ZB_LOG_AS(msat, warning, "setCardVars",
              "Search result <%s>(%d) in card vars setting: cardAssumps = %zu  (solver = %s)",
              zb::get_result_status_name(r), static_cast<int>(r), card_assumptions.size(), solver_unit_name(unit));
    return r;
}

// Completes the best model: the variables covered by soft_flags are assumed at their present
// values and the solver finds values for the rest. On a result other than sat, f.model stays as it
// was.
void CBLIN::extendBestModel(cblin_formula& f) {
    const solver_unit_type unit = f.unit_type;
    zb::zb_vector<glcs::Lit> a;
    for (std::size_t v = 0; v < f.soft_flags.size(); ++v) {
        const glcs::Lit l = glcs::mkLit(static_cast<int>(v), true);
        a.push_back(lit_true(l, f.model) ? l : ~l);
    }
    set_solution_based_phase_saving(false, unit);
    const zb::result_status r = search_sat_solver(unit, a);
    set_solution_based_phase_saving(true, unit);
    if (r == zb::result_status::sat) {
        f.model.assign_from(get_solver_model(unit));
        checkModel(unit, false);
    } else {
        ZB_LOG_AS(msat, error, "extendBestModel", "Error in extendBestModel: result(%d) != SAT(10)", static_cast<int>(r));
    }
}

// Hands the best model to the solver as preferred values, so that its next decisions start close
// to that model. These are preferences, not constraints, and cannot make a call unsatisfiable.
void CBLIN::savePhase(solver_unit_type unit) {
    const cblin_formula* f = formula_of(unit);
    if (f == nullptr) return;
    if (unit == solver_unit_type::glcs && glcs_unit) {
        glcs_unit->user_phase_clear();
        zb::zb_vector<glcs::lbool>& phases = glcs_unit->get_user_phase_saving();
        phases.assign(f->model.begin(), f->model.end());
    } else if (unit == solver_unit_type::cdst && cdst_unit) {
        // The model may cover more or fewer variables than the solver has, so only the common
        // range is passed on.
        const int n = std::min<int>(static_cast<int>(f->model.size()), cdst_unit->vars());
        for (int i = 0; i < n; ++i) {
            // The solver numbers variables from 1 and shows the value by the sign: variable 0
            // becomes 1 when true and -1 when false.
            cdst_unit->do_phase(lit_true(glcs::mkLit(i), f->model) ? i + 1 : -(i + 1));
        }
    }
}

// Without preprocessing the cost is counted on the original clauses. With it, the objective gives
// the cost, unless the check is active and the reconstructed model costs something else; then the
// reconstructed cost wins and the mismatch is counted for the current phase.
weight_t CBLIN::computeCostOfModel(const zb::zb_vector<glcs::lbool>& model, cblin_formula& f) {
    if (model.empty() && !f.hard_clauses.empty()) {
        ZB_LOG_AS(msat, error, "computeCostOfModel", "Unable to compute model cost: model size = %zu,   hard clauses = %zu",
                  model.size(), f.hard_clauses.size());
        // The largest weight keeps a missing model from passing for a cheap one.
        return c_weight_max;
    }
    if (!preprocessing) return computeCostOriginalClauses(model);
    const weight_t a = computeCostObjective(model);
    if (!reconstruct_costs || !check_original_cost) return a;
    // Check the preprocessed cost against the cost of the reconstructed
    // model over the loaded soft clauses.
    zb::zb_vector<glcs::lbool> original;
    reconstruct_model_prepro(model, original, false);
    const weight_t d = computeCostOriginalClauses(original);
    if (d == a) return a;
    if (f.linear_phase) {
        ++cost_mismatch_count_linear;
    } else {
        ++cost_mismatch_count;
    }
    return d;
}

// Adds up the divided weights of the falsified soft clauses, judging each by its first literal; an
// empty clause counts as falsified. The division rounds down per clause, so weights 7, 5 and 2 at
// divisor 4 give 1 + 1 + 0 = 2 and not 14 / 4 = 3. The current weight must not be zero.
std::int64_t CBLIN::computeCostReducedWeights(const zb::zb_vector<glcs::lbool>& model, const cblin_formula& f) const {
    const weight_t w = f.current_weight();
    weight_t sum = 0;
    for (const Soft& s : f.soft_clauses) {
        if (s.clause.empty() || !lit_true(s.clause[0], model)) sum += s.weight / w;
    }
    return static_cast<std::int64_t>(sum);
}

// Tries to switch off the true objective literals one by one while the non-soft variables keep
// their values. The result depends on the order of the literals: no single one can be dropped
// further, but a different set might cost less. False means that a solver call gave neither sat
// nor unsat.
bool CBLIN::minimize_linear_solution(const zb::zb_vector<glcs::lbool>& model_in, cblin_formula& f) {
    if (obj_lits.empty()) return true;
    const solver_unit_type unit = f.unit_type;
    zb::zb_vector<glcs::lbool> model(model_in);
    zb::zb_vector<glcs::Lit> fixed;
    std::size_t soft_count = 0;
    for (std::size_t v = 0; v < f.soft_flags.size(); ++v) {
        if (f.soft_flags[v]) {
            ++soft_count;
            continue;
        }
        const glcs::Lit l = glcs::mkLit(static_cast<int>(v), true);
        fixed.push_back(lit_true(l, model) ? l : ~l);
    }
    if (soft_count != obj_lits.size()) {
        ZB_LOG_AS(msat, warning, "minimize_linear_solution",
                  "Minimize linear solution: soft skip vars(%zu) != objFunction vars(%zu)", soft_count, obj_lits.size());
    }
    zb::zb_vector<glcs::Lit> candidates;
    for (glcs::Lit h : obj_lits) {
        const auto v = static_cast<std::size_t>(glcs::var(h));
        if (v < f.soft_flags.size() && !f.soft_flags[v]) {
            ZB_LOG_AS(msat, error, "minimize_linear_solution", "Error in objFunction(): var (%d) < soft flags (%zu), or ",
                      glcs::var(h), f.soft_flags.size());
            break;
        }
        if (lit_true(h, model)) {
            candidates.push_back(h);
        } else {
            // An objective literal that is already false is pinned there, so no later call can pay
            // for one literal by switching on another.
            fixed.push_back(~h);
        }
    }
    std::vector<bool> done(candidates.size(), false);
    zb::result_status last = zb::result_status::sat;
    zb::zb_vector<glcs::Lit> a;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        if (done[i]) continue;
        a.assign(fixed.begin(), fixed.end());
        a.push_back(~candidates[i]);
        last = search_sat_solver(unit, a);
        if (last == zb::result_status::unsat) {
            // The literal cannot be false beside what is fixed, so it is pinned to true. The model
            // still satisfies everything in fixed, as the literal is true in it.
            fixed.push_back(candidates[i]);
        } else if (last == zb::result_status::sat) {
            model.assign_from(get_solver_model(unit));
            fixed.push_back(~candidates[i]);
            // The new model may have switched off later candidates as well; they are pinned
            // without a call of their own. If dropping the first of three also clears the third,
            // only the second is still tried.
            for (std::size_t j = i + 1; j < candidates.size(); ++j) {
                if (!done[j] && lit_true(~candidates[j], model)) {
                    done[j] = true;
                    fixed.push_back(~candidates[j]);
                }
            }
        } else {
            return false;
        }
    }
    // After an unsatisfiable last call the solver holds no model to read, so the fixed literals
    // are solved once more before checkModel and the callers look at it.
    if (last == zb::result_status::unsat) {
        last = search_sat_solver(unit, fixed);
        if (!candidates.empty() && last != zb::result_status::sat) {
            ZB_LOG_AS(msat, warning, "minimize_linear_solution",
                      "Minimizable variables list (size = %zu) is not empty! Search result = %s", candidates.size(),
                      zb::get_result_status_name(last));
        }
    }
    if (last == zb::result_status::sat) checkModel(unit, false);
    return true;
}

}  // namespace omsat
