// CBLIN: settings, the search driver, time budget, working copies and solver
// (re)builds, warm-start values.

#include "solvers/ziru/cblin/cblin.h"

#include <cinttypes>
#include <cmath>
#include <string>

#include "core/base/time.h"
#include "core/services/global_root.h"
#include "core/services/log.h"
#include "solvers/cdst/param/cdst_param.h"
#include "solvers/glcs/glcs_param.h"
#include "solvers/ziru/param/ziru_param.h"

namespace omsat {

namespace {

// Drives a whole solving run: init turns the parameters into members, search makes one working
// copy of the formula per SAT unit, has the hard clauses of the chosen copy checked, and passes a
// satisfiable instance to the strategy that big_search selects. Bounds, model and call counts
// gather in that copy, and search reads them back into the solver's own fields at the end. The SAT
// solver is filled from the copy, with counters marking what it has already received, so it can be
// rebuilt from the copy. init has to come before search, because setup_timers fails without the
// global timer created there.
const char* strategy_name(int s) {
    switch (s) {
        case 0: return "Weight search";
        case 1: return "Core guided linear search";
        case 2: return "Only linear search";
        default: return "";
    }
}

}  // namespace

bool CBLIN::init() {
    MaxSAT::init();
    int strategy = ziru_param::get_int(ziru_param::core_g_linear_strategy);
    // The range is checked while the value is still signed: -1 cast to uint8_t would read as 255.
    // Both 3 and -1 end up as strategy 1.
    if (strategy >= 3 || strategy < 0) {
        ZB_LOG_AS(msat, warning, "init", "Invalid CB search strategy = %d. Strategy will be set to <%d> (%s)", strategy, 1,
                  strategy_name(1));
        strategy = 1;
    }
    search_strategy = static_cast<std::uint8_t>(strategy);
    cg_phase_time_limit = ziru_param::get_double(ziru_param::core_g_phase_limit);
    minimize_strategy = ziru_param::get_int(ziru_param::preprocess_min_strategy);
    reinit_solver = ziru_param::get_bool(ziru_param::core_g_reinit_solver);
    var_resolution = ziru_param::get_bool(ziru_param::core_g_var_resolution);
    relax_stratification = ziru_param::get_bool(ziru_param::core_g_relax_stratific);
    inc_var_resolution = ziru_param::get_bool(ziru_param::core_g_inc_var_resolut);
    reconstruct_costs = ziru_param::get_bool(ziru_param::preprocess_reconstruct);
    minimize_solutions = ziru_param::get_bool(ziru_param::preprocess_minimize);
    cdst_solver = ziru_param::get_bool(ziru_param::use_c_solver);
    encoder->set_cardinality_kind(2);
    encoder->set_pb_kind(1);
    global_time_limit = ziru_param::get_double(ziru_param::global_time_limit);
    // Dropping the old timer first leaves the pointer null when there is no global root or
    // dispatcher, so a timer from an earlier init is not reused. Code that uses the timer has to
    // test for null.
    global_timer.reset();
    if (zb::global_root* root = zb::global_root::s_instance; root != nullptr && root->dispatcher() != nullptr) {
        global_timer = root->dispatcher()->create_timer("global_timer");
    }
    // The parameter is in seconds and the timer limit in microseconds: 2.5 becomes 2500000. A
    // limit of 0 stays 0, which update_time_limit reads as no global limit.
    if (global_timer) global_timer->limit_us = static_cast<std::uint64_t>(global_time_limit * 1000000.0);
    ZB_LOG_AS(msat, info, "init",
              "Global time lim : %s = %.1f (sec);   <%s> search time limit = %.1f (sec);   <%s> search time limit = %.1f (sec)",
              global_timer ? zb::duration_text(global_timer->limit_us).c_str() : "gt", global_time_limit, "glcs",
              glcs::glcs_param::get_double(glcs::glcs_param::search_time_limit), "cdst",
              cdst::cdst_param::get_double(cdst::param_id::search_time_limit));
    ZB_LOG_AS(msat, notice, "init", "     CBLIN init : search strategy = %d", static_cast<int>(search_strategy));
    ZB_LOG_AS(msat, notice, "init", "CBLIN accelerat : prefatory = %s", prefatory_use ? "true" : "false");
    return true;
}

// The enum value is the index into formulas, so the copies must be stored in enum order. The
// result is null while the copies do not exist. The pointer is borrowed: formulas owns the copy,
// and clearing formulas can leave the pointer dangling.
cblin_formula* CBLIN::formula_of(solver_unit_type unit) const {
    const auto i = static_cast<std::size_t>(unit);
    return i < formulas.size() ? formulas[i].get() : nullptr;
}

// Appends to the end of formulas, so the slot depends on the order of the calls and not on the
// unit argument. A null formula still yields an empty copy in FORMAT_MAXSAT, which keeps the
// indexes of later copies right.
void CBLIN::create_formula_data(const std::shared_ptr<MaxSATFormula>& formula, solver_unit_type unit) {
    auto f = std::make_shared<cblin_formula>();
    if (formula) formula->copyMaxSATFormula(f);
    f->unit_type = unit;
    f->model_time = search_start_time;
    f->format = formula ? formula->format : FORMAT_MAXSAT;
    f->instance_name = formula ? formula->instance_name : std::string();
    formulas.push_back(f);
}

// The hard clause check decides the route. Error, timeout and unsat return at once, optimum skips
// the strategies, and sat goes on to big_search. Another answer, such as unknown, runs no strategy
// but still passes through the common ending, which settles the status by whether a model exists.
zb::result_status CBLIN::search() {
    using zb::result_status;
    search_start_time = zb::get_system_time_sec();
    m_unit = cdst_solver ? solver_unit_type::cdst : solver_unit_type::glcs;
    const solver_unit_type unit = m_unit;
    ZB_LOG_AS(msat, notice, "search", "CBLIN solver unit = %d [%s]", static_cast<int>(unit), solver_unit_name(unit));
    if (maxsat_formula && (!maxsat_formula->pb_constraints.empty() || !maxsat_formula->cardinality_constraints.empty())) {
        // The working copies carry clauses only: constraints would be lost.
        ZB_LOG_AS(msat, error, "search",
                  "CBLIN cannot solve pseudo-Boolean or cardinality constraints (PB = %zu, cardinality = %zu): "
                  "-ziru.ziru_algorithm_type=N picks a search that does: 0 (WBO) or 6 (OLL_ITER); 2 (LinearSU) or "
                  "5 (OLL) with -ziru.use_c_solver=false; 3 (MSU3) or 4 (PartMSU3) for an unweighted objective.",
                  maxsat_formula->pb_constraints.size(), maxsat_formula->cardinality_constraints.size());
        return result_status::error;
    }
    // Clearing first gives a repeated search fresh copies at the same indexes. GLCS must be pushed
    // before CDST, since formula_of looks them up at 0 and 1.
    formulas.clear();
    create_formula_data(maxsat_formula, solver_unit_type::glcs);
    create_formula_data(maxsat_formula, solver_unit_type::cdst);
    ZB_LOG_AS(msat, notice, "search",
              "----- ------------------------------ [SECTION = unsat search] --------------------------------------");
    const result_status r = base_unsat_search(unit);
    cblin_formula& f = *formula_of(unit);
    if (r == result_status::error || r == result_status::timeout || r == result_status::unsat) {
        ZB_LOG_AS(msat, warning, "search", "No solutions for instance: hard clauses solving = <%s> (solver = %s)",
                  zb::get_result_status_name(r), solver_unit_name(unit));
        return r;
    }
    result_status result = r;
    if (r == result_status::optimum) {
        ZB_LOG_AS(msat, info, "search", "Solved (optimum found) by preprocessing (solver = %s)", solver_unit_name(unit));
        // Without soft clauses the cost is what setup moved out of them.
        if (f.model.empty()) f.ub = objective_offset + (preprocessing ? removed_weight : 0);
        if (f.ub <= f.hard_weight) printBound(f.ub);
    } else if (r == result_status::sat) {
        result = big_search(unit);
    }
    // A search stopped early answers with the best model when there is one
    // (10), and never claims a model it does not have.
    const bool has_model = !f.model.empty();
    // A timeout with a stored model becomes sat, and sat without a model becomes timeout. Optimum,
    // unsat and error pass both tests unchanged.
    if (has_model && (result == result_status::unknown || result == result_status::timeout ||
                      result == result_status::abort)) {
        result = result_status::sat;
    } else if (!has_model && result == result_status::sat) {
        result = result_status::timeout;
    }
    search_status = result;
    // From here maxsat_formula shares ownership of the working copy, so the changes made to
    // f.model below show through both. The former formula is released unless something else still
    // holds it.
    maxsat_formula = formulas[static_cast<std::size_t>(unit)];
    unsat_calls = static_cast<int>(f.unsat_calls);
    sat_calls = static_cast<int>(f.sat_calls);
    ub_cost = f.ub;
    lb_cost = f.lb;
    weight_t cost = ub_cost;
    // Counts the cost again from the stored model, as a cross-check on the bound kept during the
    // search. It must happen before the model is cut, while the values of variables added by the
    // search are still there. A difference is logged below and does not change the result.
    if (r != result_status::optimum) cost = computeCostOfModel(f.model, f);
    // The answer covers the input's variables only.
    f.model.resize(static_cast<std::size_t>(std::max<std::int64_t>(f.initial_var_count, 0)), glcs::l_True);
    if (preprocessing && (result == result_status::optimum || result == result_status::sat)) {
        reconstruct_original_model();
    }
    if (ub_cost != cost) {
        ZB_LOG_AS(msat, warning, "search", "Finished UB1 (%s)  !=  UB2 (%s)", std::string(weight_text(ub_cost)).c_str(),
                  weight_text(cost));
    }
    return result;
}

zb::result_status CBLIN::big_search(solver_unit_type unit) {
    // Sets the baseline for update_time_limit. The first interval is measured from here, so time
    // spent on the hard clause check does not count towards it.
    last_limit_update_time = zb::get_system_time_sec();
    limit_update_count = 0;
    ZB_LOG_AS(msat, notice, "big_search", "----- ------------------------------ [SECTION = %s]<%d> ----------------------",
              strategy_name(search_strategy), static_cast<int>(search_strategy));
    ZB_LOG_AS(msat, notice, "big_search", "Solver unit = %d [%s]", static_cast<int>(unit), solver_unit_name(unit));
    if (!setup_timers(unit)) {
        ZB_LOG_AS(msat, error, "big_search", "Failed to setup timers.");
        return zb::result_status::error;
    }
    zb::result_status r = zb::result_status::error;
    switch (search_strategy) {
        case 2: r = linearSearch(unit); break;
        case 1: r = coreGuidedLinearSearch(unit); break;
        // init keeps the strategy within 0 to 2, so the default branch stands for 0.
        default: r = weightSearch(unit); break;
    }
    ZB_LOG_AS(msat, notice, "big_search", "~~~~~ CBLIN - <%d> {%s} finished:   Result = %s (%d)",
              static_cast<int>(search_strategy), strategy_name(search_strategy), zb::get_result_status_name(r),
              static_cast<int>(r));
    return r;
}

// Sends the solver what it has not yet received. With 100 hard clauses and added_hard_count at 90,
// clauses 90 to 99 go in. This relies on hard_clauses growing at its end: an edit to a clause
// already sent would not reach the solver. Soft clauses are not sent here; the searches bring them
// in through assumptions.
void CBLIN::updateSolver(cblin_formula& f, solver_unit_type unit) {
    reserve_sat_variables(static_cast<std::size_t>(f.var_count), f.hard_clauses.size(), unit);
    const std::int64_t new_vars = f.var_count - f.added_var_count;
    // Variables go in before the clauses, because a new clause may mention a new variable.
    if (new_vars > 0) add_new_solver_variables(static_cast<int>(new_vars), unit);
    for (auto i = static_cast<std::size_t>(f.added_hard_count); i < f.hard_clauses.size(); ++i) {
        add_new_solver_clause(f.hard_clauses[i].clause, unit);
    }
    f.update_added_counters();
}

// A new solver holds nothing, so the counters return to zero before updateSolver sends the whole
// formula. Without that, clauses counted as sent to the old solver would be missing from the new
// one.
void CBLIN::resetSolver(cblin_formula& f) {
    ZB_LOG_AS(msat, info, "resetSolver", "New SAT solver [%s] was created. {%s}", solver_unit_name(f.unit_type),
              f.info_to_string());
    create_new_sat_solver(f.unit_type);
    f.added_hard_count = 0;
    f.added_soft_count = 0;
    f.added_var_count = 0;
    updateSolver(f, f.unit_type);
}

// Gives the limit in seconds. The unit's own setting applies if its solver object exists;
// otherwise the global limit stands in.
double CBLIN::get_single_search_time_limit(solver_unit_type unit) const {
    if (unit == solver_unit_type::cdst && cdst_unit) return cdst::cdst_param::get_double(cdst::param_id::search_time_limit);
    if (unit == solver_unit_type::glcs && glcs_unit) return glcs::glcs_param::get_double(glcs::glcs_param::search_time_limit);
    return global_time_limit;
}

bool CBLIN::setup_timers(solver_unit_type unit) {
    if (!global_timer) {
        ZB_LOG_AS(msat, error, "setup_timers", "Global timer is missing.");
        return false;
    }
    const double limit = get_single_search_time_limit(unit);
    const double factor = ziru_param::get_double(ziru_param::iter_exp_time_factor);
    if (unit == solver_unit_type::cdst && cdst_unit) cdst_unit->set_search_time_limit(limit);
    if (unit == solver_unit_type::glcs && glcs_unit) glcs_unit->set_search_time_limit(limit);
    ZB_LOG_AS(msat, notice, "setup_timers",
              "Timers: weight disjoint cores time limit = %.1f (sec); global time limit = %.1f (sec); [%s] search time "
              "limit = %.1f (sec); exp time factor = %.1f",
              cg_phase_time_limit, static_cast<double>(global_timer->limit_us) / 1e6, solver_unit_name(unit), limit, factor);
    // unsatSearch has already started this timer for the hard clause check; it is started again
    // here for the strategy.
    global_timer->start();
    return true;
}

// checkModel calls this after a better model, if its caller asks for it. It returns false when the
// exponent factor is 0, which switches off both the growing limit and the global timer check
// below.
bool CBLIN::update_time_limit(solver_unit_type unit) {
    ++limit_update_count;
    if (ziru_param::get_bool(ziru_param::reset_timer_init_search) && limit_update_count == 1 && global_timer) {
        global_timer->start();
        ZB_LOG_AS(msat, info, "update_time_limit",
                  "Restart global timer after initial search phase has completed. (Search bound step = %" PRIu64 ")",
                  limit_update_count);
    }
    const double f = ziru_param::get_double(ziru_param::iter_exp_time_factor);
    if (f == 0.0) return false;
    const double base = get_single_search_time_limit(unit);
    const double now = zb::get_system_time_sec();
    // The time since the last update is scaled by e^f. With f = 1, a gap of 20 s gives about 54.4
    // s, and a gap of 5 s gives about 13.6 s.
    const double next = std::exp(f) * (now - last_limit_update_time);
    double limit = base;
    // With a base of 30 s, 54.4 becomes the new limit, while 13.6 is ignored and the unit keeps
    // the limit it already has. The first call never raises the limit; it just moves the baseline
    // time.
    if (next >= base && limit_update_count > 1) {
        limit = next;
        if (unit == solver_unit_type::cdst && cdst_unit) cdst_unit->set_search_time_limit(limit);
        if (unit == solver_unit_type::glcs && glcs_unit) glcs_unit->set_search_time_limit(limit);
        ZB_LOG_AS(msat, notice, "update_time_limit", "<%s> new search time limit = %.3f (sec)", solver_unit_name(unit), limit);
    }
    last_limit_update_time = now;
    if (global_timer) {
        const double total = static_cast<double>(global_timer->limit_us) / 1e6;
        const double elapsed = static_cast<double>(global_timer->elapsed_us()) / 1e6;
        // Looks ahead instead of waiting for expiry. With a total of 100 s, 80 s elapsed and a
        // limit of 54.4 s, the sum is 134.4 and the timer stops although 20 s are left.
        if (global_timer->limit_us != 0 && elapsed + limit > total) {
            ZB_LOG_AS(msat, info, "update_time_limit",
                      "Global timer has been stopped. <%s> New search time limit (%.3f sec) + last searching duration "
                      "(%.3f sec) exceeds global time limit (%.3f sec).",
                      solver_unit_name(unit), limit, elapsed, total);
            global_timer->stop();
        }
    }
    return true;
}

// The set compares by absolute value, so 5 and -5 are the same key. The first value stays:
// inserting -5 after 5 fails with a warning.
bool CBLIN::insert_to_prefatory_set(prefatory_set& set, int value) {
    if (!set.insert(value).second) {
        ZB_LOG_AS(msat, warning, "insert_to_prefatory_set", "Prefatory value (%d) is duplicated. Unable to insert this value!",
                  value);
        return false;
    }
    return true;
}

// Unlike insert_to_prefatory_set, the latest value wins. Elements of a std::set cannot be changed
// in place, so going from 5 to -5 takes an erase and an insert.
bool CBLIN::replace_prefatory_value(prefatory_set& set, int value) {
    auto it = set.find(value);
    if (it == set.end()) {
        set.insert(value);
        return true;
    }
    if (*it == value) return true;
    if (*it == -value) {
        set.erase(it);
        set.insert(value);
        return true;
    }
    ZB_LOG_AS(msat, warning, "replace_prefatory_value", "Error in inserting or replacing prefatory value (%d) in set.", value);
    return false;
}

// Soft literals go in first and warm-start values second, so the latter win: soft literal 7 with
// warm-start value -7 leaves -7. Only the first literal of a soft clause counts, and empty clauses
// and zeros are skipped. False means there is no formula copy or nothing to prefer.
bool CBLIN::merge_soft_clauses_prefatory(solver_unit_type unit, prefatory_set& set) {
    const cblin_formula* f = formula_of(unit);
    if (f == nullptr) return false;
    for (const Soft& s : f->soft_clauses) {
        if (!s.clause.empty()) insert_to_prefatory_set(set, lit_to_dimacs(s.clause[0]));
    }
    for (int v : f->prefatory_values) {
        if (v != 0) replace_prefatory_value(set, v);
    }
    return !set.empty();
}

}  // namespace omsat
