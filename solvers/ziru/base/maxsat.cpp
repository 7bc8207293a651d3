/*
 * Gives the search algorithms their SAT units, the means to feed and solve them, and the price of
 * a model. An object is set up by init and loadFormula, and create_new_sat_solver then builds the
 * GLCS or CDST unit and binds the encoder to it. Later calls name a unit and are forwarded to it,
 * and most fall back to 0, false or an error status when it does not exist. CDST values are copied
 * into cdst_model on demand, and that copy is dropped when search_sat_solver runs CDST again or a
 * unit is replaced. The cost methods differ in which soft clauses they price: the working, the
 * loaded or the objective ones.
 */
#include "solvers/ziru/base/maxsat.h"

#include <cinttypes>

#include "core/base/stru.h"
#include "core/base/time.h"
#include "core/services/global_root.h"
#include "core/services/log.h"
#include "solvers/ziru/param/ziru_param.h"

namespace omsat {

// Static, so the numbers in the unit names keep rising across all MaxSAT objects of the process
// instead of restarting with each search.
std::uint32_t MaxSAT::s_solver_index = 0;
std::uint32_t MaxSAT::s_solver_index2 = 0;

MaxSAT::~MaxSAT() { maxsat_formula.reset(); }

bool MaxSAT::init() {
    preprocess_ub = c_weight_max;
    time_budget_set = false;
    preprocessing = false;
    witness = std::make_shared<zb::wit::witness_data>();
    verbosity = ziru_param::get_int(ziru_param::verbose_level);
    prefatory_use = ziru_param::get_bool(ziru_param::prefatory_use);
    preprocess_use = ziru_param::get_bool(ziru_param::preprocess_use);
    if (zb::global_root* root = zb::global_root::s_instance; root != nullptr && root->log_manager() != nullptr) {
        root->log_manager()->set_module_verbose(zb::logs::module_type::msat, verbosity);
    }
    cardinality_encoding = ziru_param::get_int(ziru_param::cardinality_encoding);
    incremental_strategy = 3;
    encoder = std::make_shared<Encoder>(0, 1, 0, 0);
    // Normally no unit exists yet at this point, so the encoder receives empty pointers here;
    // create_new_sat_solver passes the real units on later.
    encoder->init_solvers(glcs_unit, cdst_unit);
    encoder->set_cardinality_kind(cardinality_encoding);
    encoder->set_amo_kind(ziru_param::get_int(ziru_param::amo_encoding));
    // The total time in printStats is measured from here until printAnswer stops the timer.
    run_timer.start();
    return true;
}

// Reached only when a derived algorithm does not override it; the error status then runs through
// printAnswer like any other failed search.
zb::result_status MaxSAT::search() {
    ZB_LOG_AS(msat, error, "search", "Error: Invalid %s algorithm. Did not implement AA::search() function.",
              get_algorithm_name());
    return zb::result_status::error;
}

// Shares the caller's formula rather than copying it, and changes it: the initial variable count
// is set and an OPB objective is converted in place. A null formula is stored too, but the
// remaining fields then keep their earlier values.
void MaxSAT::loadFormula(const std::shared_ptr<MaxSATFormula>& formula) {
    maxsat_formula = formula;
    if (!formula) return;
    // Recorded before convertPBtoMaxSAT runs, so variables which that conversion might add are not
    // counted as the input's own.
    formula->initial_var_count = formula->var_count;
    empty_soft_weights = formula->empty_soft_weights;
    empty_soft_cost = 0;
    for (weight_t w : empty_soft_weights) empty_soft_cost += w;
    has_objective_line = formula->objective != nullptr;
    if (formula->objective) {
        objective_constant = formula->objective->constant;
        formula->convertPBtoMaxSAT();
    }
    // Falsifying all counted soft clauses costs this much, which makes it the starting upper
    // bound. It is read after the conversion so that a sum changed there is the one used.
    ub_cost = formula->sum_soft_weight;
    std::string stem;
    zb::stru::get_file_name_without_ext(formula->instance_name, stem);
    instance_stem = stem;
}

// ---- solver units --------------------------------------------------------------

std::shared_ptr<glcs::i_solver> MaxSAT::new_glcs_solver() {
    // The index is read first and raised after the solver is made, so the first unit of the
    // process is named ZIRU_0 and the next ZIRU_1.
    const std::string name = std::string(get_algorithm_name()) + "_" + std::to_string(s_solver_index);
    auto solver = glcs::solver_wrapper::create_solver(name);
    ++s_solver_index;
    return solver;
}

std::shared_ptr<cdst::cd_solver> MaxSAT::new_cdst_solver() {
    auto solver = std::make_shared<cdst::cd_solver>();
    solver->solver_name = "C_" + std::to_string(s_solver_index2);
    solver->set_check_internal(false);
    solver->init();
    ++s_solver_index2;
    return solver;
}

// Replaces only the named unit and leaves the other in place. The old pointer is dropped before
// the new solver is built, so if nobody else holds the old solver its memory is released first.
void MaxSAT::create_new_sat_solver(solver_unit_type unit) {
    if (unit == solver_unit_type::glcs) {
        glcs_unit.reset();
        glcs_unit = new_glcs_solver();
    } else if (unit == solver_unit_type::cdst) {
        cdst_unit.reset();
        cdst_unit = new_cdst_solver();
    }
    // The cached values came from a search on a unit that may be gone now; get_solver_model would
    // return them as they are if the vector were not empty.
    cdst_model.clear();
    if (encoder) {
        // The encoder last received the pointers from before the replacement, so it has to be
        // given both again before anything is encoded into the new unit.
        encoder->init_solvers(glcs_unit, cdst_unit);
        encoder->set_unit_type(unit);
    }
}

void MaxSAT::add_new_solver_variables(int n, solver_unit_type unit) {
    if (unit == solver_unit_type::glcs && glcs_unit) {
        for (int i = 0; i < n; ++i) glcs_unit->newVar(true, true);
    } else if (unit == solver_unit_type::cdst && cdst_unit && n > 0) {
        // The CDST unit learns of variables through clauses; raising its
        // count keeps the formula's variables apart from the encoders' fresh ones.
        cdst_unit->reserve_vars(cdst_unit->vars() + n);
    }
}

// Returns the verdict of addClause for GLCS. For CDST, true only says that the clause was handed
// over, not that the formula is still consistent. CDST takes signed numbers closed by a 0:
// variable 0 and the negation of variable 2 go in as 1, -3, 0.
bool MaxSAT::add_new_solver_clause(const zb::zb_vector<glcs::Lit>& clause, solver_unit_type unit) {
    if (unit == solver_unit_type::glcs && glcs_unit) return glcs_unit->addClause(clause);
    if (unit == solver_unit_type::cdst && cdst_unit) {
        for (glcs::Lit l : clause) cdst_unit->add(lit_to_dimacs(l));
        cdst_unit->add(0);
        return true;
    }
    return false;
}

void MaxSAT::reserve_sat_variables(std::size_t vars, std::size_t clauses, solver_unit_type unit) {
    if (unit == solver_unit_type::glcs && glcs_unit) {
        glcs_unit->reserve_vars(vars);
        glcs_unit->reserve_clauses(clauses);
    }
    // The CDST unit's variables are raised with add_new_solver_variables.
}

// A count of 0 can mean an empty unit or no unit at all; callers that need to tell them apart must
// look at the pointer.
int MaxSAT::get_solver_variable_count(solver_unit_type unit) const {
    if (unit == solver_unit_type::glcs && glcs_unit) return glcs_unit->nVars();
    if (unit == solver_unit_type::cdst && cdst_unit) return cdst_unit->vars();
    return 0;
}

std::int64_t MaxSAT::get_solver_clause_count(solver_unit_type unit) const {
    if (unit == solver_unit_type::glcs && glcs_unit) return glcs_unit->clauses();
    if (unit == solver_unit_type::cdst && cdst_unit) return cdst_unit->clauses();
    return 0;
}

std::int64_t MaxSAT::get_solver_unit_clause_count(solver_unit_type unit) const {
    if (unit == solver_unit_type::glcs && glcs_unit) return glcs_unit->unit_clauses();
    if (unit == solver_unit_type::cdst && cdst_unit) return cdst_unit->unit_clauses();
    return 0;
}

// Only GLCS is asked for this figure; for CDST the result is 0 whatever clauses were added.
std::int64_t MaxSAT::get_solver_degenerate_clause_count(solver_unit_type unit) const {
    if (unit == solver_unit_type::glcs && glcs_unit) return glcs_unit->degenerate_clauses();
    return 0;
}

void MaxSAT::new_sat_variables(std::shared_ptr<glcs::i_solver>& solver, std::size_t n) {
    if (!solver) return;
    for (std::size_t i = 0; i < n; ++i) solver->newVar(true, true);
}

void MaxSAT::set_solution_based_phase_saving(bool on, solver_unit_type unit) {
    if (unit == solver_unit_type::glcs && glcs_unit) glcs_unit->setSolutionBasedPhaseSaving(on);
}

void MaxSAT::set_solver_time_budget(solver_unit_type unit, bool budget, double seconds) {
    // The flag is cleared here but not raised when a budget is given. Raising it is left to the
    // algorithm, and search_sat_solver reads it to decide how a timeout is reported.
    if (!budget) time_budget_set = false;
    if (unit == solver_unit_type::glcs && glcs_unit) {
        if (budget) {
            // The conversion cuts off fractions, so 2.9 seconds become a budget of 2 and anything
            // below one second becomes 0.
            glcs_unit->setTimeBudget(static_cast<long long>(seconds));
        } else {
            glcs_unit->budgetOff();
            glcs_unit->set_search_time_limit(seconds);
        }
    } else if (unit == solver_unit_type::cdst && cdst_unit) {
        cdst_unit->set_search_time_limit(seconds);
    }
}

zb::result_status MaxSAT::search_sat_solver(solver_unit_type unit, const zb::zb_vector<glcs::Lit>& assumptions) {
    // Stays an error when the requested unit was not created, so a search without a solver cannot
    // be taken for an answer.
    zb::result_status r = zb::result_status::error;
    if (unit == solver_unit_type::glcs && glcs_unit) {
        r = search_glcs_sat_solver(glcs_unit, assumptions);
    } else if (unit == solver_unit_type::cdst && cdst_unit) {
        // Must come before the solve: get_solver_model refills the cache only when it is empty and
        // would otherwise hand out the previous search's values.
        cdst_model.clear();
        r = search_cdst_sat_solver(cdst_unit, assumptions);
    }
    // With a budget in force, running out of time is an expected stop of one call, so it is
    // reported as unknown and not as the end of the whole run.
    if (time_budget_set && r == zb::result_status::timeout) r = zb::result_status::unknown;
    return r;
}

zb::result_status MaxSAT::search_glcs_sat_solver(std::shared_ptr<glcs::i_solver>& solver,
                                                 const zb::zb_vector<glcs::Lit>& assumptions) {
    // search_sat_solver has checked the pointer already; this test serves direct callers, such as
    // searchSATSolverE with a solver of their own.
    if (!solver) {
        ZB_LOG_AS(msat, warning, "search_glcs_sat_solver", "%s SAT solver: search is not possible - Solver is null!",
                  "GLCS");
        return zb::result_status::error;
    }
    return solver->solveLimited(assumptions, false, false);
}

zb::result_status MaxSAT::search_cdst_sat_solver(std::shared_ptr<cdst::cd_solver>& solver,
                                                 const zb::zb_vector<glcs::Lit>& assumptions) {
    if (!solver) {
        ZB_LOG_AS(msat, warning, "search_cdst_sat_solver", "%s SAT solver: search is not possible - Solver is null!",
                  "CDST");
        return zb::result_status::error;
    }
    // CDST refuses to search a formula without variables or clauses; a unit
    // clause over a fresh variable gives it one that changes nothing.
    if (!solver->inconsistent() && (solver->vars() == 0 || solver->clauses() == 0)) {
        // With 5 variables and no clauses, the added clause is the single literal 6. The unit is
        // one variable larger afterwards, so its variable count and the model read from it grow by
        // one as well.
        const int v = solver->vars() + 1;
        solver->reserve_vars(v);
        solver->add(v);
        solver->add(0);
    }
    for (glcs::Lit l : assumptions) solver->assume(lit_to_dimacs(l));
    // The cast relies on the solver's return codes having the same numbers as result_status. The
    // switch lets four of them through and turns any other value into unknown.
    const auto r = static_cast<zb::result_status>(solver->solve());
    switch (r) {
        case zb::result_status::sat:
        case zb::result_status::unsat:
        case zb::result_status::timeout:
        case zb::result_status::error: return r;
        default: return zb::result_status::unknown;
    }
}

// Returns a reference to live data, not a copy. GLCS hands out its own vector, while CDST is asked
// variable by variable: CDST variable i lands at index i - 1, and a value of 0 becomes undefined.
// The cache is cleared by search_sat_solver, so after a direct call of search_cdst_sat_solver an
// already filled cache would still be returned.
zb::zb_vector<glcs::lbool>& MaxSAT::get_solver_model(solver_unit_type unit) {
    if (unit == solver_unit_type::glcs && glcs_unit) return glcs_unit->get_model();
    if (unit == solver_unit_type::cdst && cdst_unit && cdst_model.empty()) {
        const int n = cdst_unit->vars();
        cdst_model.reserve(static_cast<std::size_t>(n));
        for (int i = 1; i <= n; ++i) {
            const int v = cdst_unit->val(i);
            cdst_model.push_back(v > 0 ? glcs::l_True : (v < 0 ? glcs::l_False : glcs::l_Undef));
        }
    }
    return cdst_model;
}

bool MaxSAT::get_core_list(solver_unit_type unit, const zb::zb_vector<glcs::Lit>& assumptions,
                           zb::zb_vector<glcs::Lit>& core) {
    core.clear();
    if (unit == solver_unit_type::glcs && glcs_unit) {
        core.assign_from(glcs_unit->get_conflict_list());
    } else if (unit == solver_unit_type::cdst && cdst_unit) {
        for (glcs::Lit a : assumptions) {
            // The negated assumption is stored, so the core reads as a clause: if assumptions a
            // and b failed, the result is ~a, ~b, of which at least one must hold.
            if (cdst_unit->failed(lit_to_dimacs(a))) core.push_back(~a);
        }
    }
    // False means that no assumption is to blame, as when the clauses conflict by themselves, or
    // that the unit does not exist.
    return !core.empty();
}

// ---- costs -------------------------------------------------------------------------

weight_t MaxSAT::computeCostModel(const zb::zb_vector<glcs::lbool>& model, weight_t weight) const {
    // Prices the working formula, which must be loaded. With soft weights 2, 3 and 3 all
    // falsified, the default weight gives 8 and a weight of 3 gives 6. Variables that are
    // undefined or beyond the model satisfy neither polarity, so an empty model costs the full
    // sum.
    weight_t cost = 0;
    for (const Soft& s : maxsat_formula->soft_clauses) {
        if (weight != c_weight_max && s.weight != weight) continue;
        bool sat = false;
        for (glcs::Lit l : s.clause) {
            if (lit_true(l, model)) {
                sat = true;
                break;
            }
        }
        if (!sat) cost += s.weight;
    }
    return cost;
}

// The logging counterpart of lit_true. An undefined variable makes both the literal and its
// negation false, so a false result does not prove that the negation is true.
bool MaxSAT::literalTrueInModel(glcs::Lit l, const zb::zb_vector<glcs::lbool>& model) const {
    if (model.empty()) return false;
    const auto v = static_cast<std::size_t>(glcs::var(l));
    if (v >= model.size()) {
        ZB_LOG_AS(msat, error, "literalTrueInModel", "Error, asking for truthness of literal (%d) beyond model size (%zu)",
                  glcs::var(l), model.size());
        return false;
    }
    if (glcs::is_undef(model[v])) {
        ZB_LOG_AS(msat, warning, "literalTrueInModel", "Warning: undef literal (%d) treated as false", glcs::var(l));
        return false;
    }
    return lit_true(l, model);
}

// Uses the soft clauses that setup_formula saved before rebuilding the formula, so the model must
// be numbered like the loaded formula. Before that setup the result is 0. With an empty model each
// clause counts as falsified.
weight_t MaxSAT::computeCostOriginalClauses(const zb::zb_vector<glcs::lbool>& model) const {
    weight_t cost = 0;
    if (!loaded_softs) return cost;
    for (const Soft& s : loaded_softs->soft_clauses) {
        bool sat = false;
        if (!model.empty()) {
            for (glcs::Lit l : s.clause) {
                if (literalTrueInModel(l, model)) {
                    sat = true;
                    break;
                }
            }
        }
        if (!sat) cost += s.weight;
    }
    return cost;
}

weight_t MaxSAT::computeCostObjective(const zb::zb_vector<glcs::lbool>& model) const {
    // Starts from the weight of cancelled complementary units, which no remaining clause carries.
    // With an offset of 2, a falsified soft clause of weight 3 and 1 removed by preprocessing, the
    // cost is 6.
    weight_t cost = objective_offset;
    if (objective_formula) {
        for (const Soft& s : objective_formula->soft_clauses) {
            // Looks at the first literal alone, so it prices soft clauses as units, the form
            // standardized_formula gives them.
            if (s.clause.empty() || !literalTrueInModel(s.clause[0], model)) cost += s.weight;
        }
    }
    if (preprocessing) cost += removed_weight;
    return cost;
}

}  // namespace omsat
