/*
 * Finds a cheapest model through a series of solver calls, each asked for a lower cost than the
 * model before. search() picks one of two loops: normalSearch() bounds the whole objective at
 * once, while bmoSearch() walks through ordered_weights one level at a time. Both call
 * initRelaxation() first, then build a solver through rebuildSolver(), and tighten the bound
 * through the shared encoder, which must be attached to the solver in use. The kept model also
 * serves as the phase hint for the next call, and if it is still empty when the solver answers
 * unsat, the result is unsat.
 */
#include "solvers/ziru/algorithms/linear_su.h"

#include "core/services/log.h"
#include "solvers/ziru/algorithms/support.h"
#include "solvers/ziru/param/ziru_param.h"

namespace omsat {

namespace {

// From this predicted size on, the generalized totalizer gives way to the adder.
constexpr int c_adder_from_size = 3000000;

}  // namespace

// The pseudo-Boolean kind handed to the encoder here is only a starting choice: normalSearch() may
// change it from 1 to 2 before its first encoding.
bool LinearSU::init() {
    MaxSAT::init();
    init_global_timer(*this);
    pb_encoding = ziru_param::get_int(ziru_param::pb_encoding);
    bmo_switch = ziru_param::get_bool(ziru_param::linear_search_bmo);
    cdst_solver = ziru_param::get_bool(ziru_param::use_c_solver);
    encoder->set_pb_kind(pb_encoding);
    return true;
}

void LinearSU::printConfiguration1(bool level_search, int problem_type) {
    if (problem_type != 0 && !level_search) {
        print_PB_configuration(encoder->pb_kind());
    } else {
        print_Card_configuration(encoder->cardinality_kind());
    }
}

zb::result_status LinearSU::search() {
    // The global timer stops with the search, however it ends.
    zb::events::timer_wrapper stop_timer(global_timer.get());
    const bool weighted = maxsat_formula->problem_type == 1;
    // A weighted formula without soft clauses has no level to search.
    if (weighted) bmo = isBMO(true) && !ordered_weights.empty();
    encoder->init_solvers(glcs_unit, cdst_unit);
    printConfiguration1(bmo, maxsat_formula->problem_type);
    const zb::result_status r = weighted && bmo_switch && bmo ? bmoSearch() : normalSearch();
    // Relaxation literals are extra variables of the formula, so the stored model can be longer
    // than the input needs.
    cut_model_to_input(*this);
    return r;
}

// Appends one fresh literal per soft clause, with obj_lits[i] and obj_coeffs[i] describing the
// same clause. Must run once per search and before rebuildSolver(), because a second run would
// append a second literal to every clause.
void LinearSU::initRelaxation() {
    obj_lits.clear();
    obj_coeffs.clear();
    for (Soft& s : maxsat_formula->soft_clauses) {
        const glcs::Lit r = maxsat_formula->newLiteral(false);
        s.relaxation_vars.push_back(r);
        obj_lits.push_back(r);
        obj_coeffs.push_back(s.weight);
    }
}

// Loads the hard part and the soft clauses of at least min_weight: with weights 9, 4 and 1, a
// min_weight of 4 loads the first two. A loaded soft clause can be satisfied by its relaxation
// literal alone, so it never makes the solver unsat by itself.
bool LinearSU::rebuildSolver(weight_t min_weight) {
    if (!cdst_solver) {
        glcs_unit = new_glcs_solver();
        // The encoder still points at the previous solver, so it is attached again before anything
        // is encoded.
        encoder->init_solvers(glcs_unit, cdst_unit);
    }
    if (!glcs_unit) {
        log_invalid_solver(*this);
        return false;
    }
    if (!load_hard_part(*this, false)) return false;
    zb::zb_vector<glcs::Lit> clause;
    for (const Soft& s : maxsat_formula->soft_clauses) {
        if (s.weight < min_weight) continue;
        clause.assign_from(s.clause);
        clause.insert_to_end(s.relaxation_vars);
        glcs_unit->addClause(clause);
    }
    return true;
}

// Makes the next call start near the kept model; the flag passed is true where the model has the
// variable false. Relaxation literals are read from the solver itself, so this has to run while
// the solver still holds that model.
void LinearSU::savePhase() {
    const auto& model = maxsat_formula->model;
    // A negative variable count is raised to 0 before the cast, which would otherwise turn it into
    // a huge limit.
    const auto inputs = static_cast<std::size_t>(std::max<std::int64_t>(maxsat_formula->initial_var_count, 0));
    for (std::size_t v = 0; v < inputs && v < model.size(); ++v) {
        glcs_unit->setPolarity(static_cast<int>(v), model[v] == glcs::l_False);
    }
    const auto n = static_cast<unsigned long>(glcs_unit->nVars());
    for (const Soft& s : maxsat_formula->soft_clauses) {
        if (s.relaxation_vars.empty()) continue;
        const auto r = static_cast<unsigned long>(glcs::var(s.relaxation_vars[0]));
        if (r < n) glcs_unit->setPolarity(static_cast<int>(r), glcs_unit->get_model_item(r) == glcs::l_False);
    }
}

void LinearSU::keep_model(const zb::zb_vector<glcs::lbool>& model) {
    maxsat_formula->model.assign_from(model);
    savePhase();
}

zb::result_status LinearSU::normalSearch() {
    initRelaxation();
    if (!rebuildSolver(1)) return zb::result_status::error;
    const bool pb_input = maxsat_formula->format == FORMAT_PB;
    const bool weighted = maxsat_formula->problem_type == 1;
    zb::result_status r = zb::result_status::unknown;
    while ((r = searchSATSolverE(glcs_unit)) == zb::result_status::sat) {
        const zb::zb_vector<glcs::lbool>& model = glcs_unit->get_model();
        ++sat_calls;
        const weight_t cost = computeCostModel(model);
        keep_model(model);
        // The reported bound is the witness's cost over the input's soft
        // clauses (cancelled soft units count, a relaxed clause may hold while
        // its relaxation literal is true); the search bounds the relaxed cost.
        ub_cost = computeCostWitness(model);
        if (!pb_input || maxsat_formula->objective) printBound(ub_cost, objective_constant);
        // Leaving here also guarantees that cost - 1 below is never negative.
        if (cost == 0) {
            // A pseudo-Boolean input without an objective only asks for satisfiability, so it has
            // no optimum to report.
            return pb_input && !maxsat_formula->objective ? zb::result_status::sat : zb::result_status::optimum;
        }
        bool ok = true;
        if (weighted) {
            // The first model encodes the constraint and later ones only tighten it: costs 12 and
            // then 7 encode the bound 11 and update it to 6.
            if (encoder->hasPBEncoding()) {
                ok = encoder->updatePB(cost - 1);
            } else {
                // The size estimate is needed only once, since later rounds take the update branch
                // above.
                if (encoder->pb_kind() == 1 && encoder->predictPB(obj_lits, obj_coeffs, cost - 1) >= c_adder_from_size) {
                    encoder->set_pb_kind(2);
                }
                ok = encoder->encodePB(obj_lits, obj_coeffs, cost - 1);
            }
        } else if (encoder->hasCardEncoding()) {
            ok = encoder->updateCardinality(static_cast<std::int64_t>(cost) - 1);
        } else {
            ok = encoder->encodeCardinality(obj_lits, static_cast<std::int64_t>(cost) - 1);
        }
        // An encoding stops when its clauses leave the solver without a model:
        // then no better model exists and the next call says so.
        if (!ok && glcs_unit->okay()) return zb::result_status::error;
    }
    if (r != zb::result_status::unsat) return stopped_search_status(*this, r);
    ++unsat_calls;
    return maxsat_formula->model.empty() ? zb::result_status::unsat : zb::result_status::optimum;
}

// Prepares the solver for one level. It holds the soft clauses of this weight and heavier,
// obj_lits is narrowed to exactly this weight, and each finished level j is encoded again as at
// most rhs[j] true literals of functions[j].
bool LinearSU::rebuildBMO(const std::vector<zb::zb_vector<glcs::Lit>>& functions, const std::vector<int>& rhs,
                          weight_t weight) {
    if (!rebuildSolver(weight)) return false;
    obj_lits.clear();
    obj_coeffs.clear();
    for (const Soft& s : maxsat_formula->soft_clauses) {
        if (s.weight != weight) continue;
        obj_lits.push_back(s.relaxation_vars[0]);
        obj_coeffs.push_back(s.weight);
    }
    for (std::size_t j = 0; j < functions.size(); ++j) {
        if (!encoder->encodeCardinality(functions[j], rhs[j])) {
            glcs_unit->set_build_error(true);
            return false;
        }
    }
    return true;
}

// With weights 10, 10, 10, 3 and a first level model of cost 20, the bound becomes 20 / 10 - 1 =
// 1. If that is unsat, the level is closed with two violations allowed, lb_cost grows by 20, and
// the search moves on to weight 3. Needs a non-empty ordered_weights, which search() checks.
zb::result_status LinearSU::bmoSearch() {
    initRelaxation();
    std::size_t level = 0;
    weight_t current = ordered_weights[0];
    const weight_t last = ordered_weights.back();
    std::vector<zb::zb_vector<glcs::Lit>> functions;
    std::vector<int> rhs;
    if (!rebuildBMO(functions, rhs, current)) return zb::result_status::error;
    ub_cost = 0;
    weight_t level_cost = 0;
    // Closes the current level and opens the next one. obj_lits must be saved before rebuildBMO()
    // refills it, and callers must have checked that current is not the last weight, or the index
    // would run past ordered_weights.
    auto next_level = [&](int bound) {
        functions.push_back(obj_lits);
        rhs.push_back(bound);
        current = ordered_weights[++level];
        level_cost = 0;
        return rebuildBMO(functions, rhs, current);
    };
    for (;;) {
        const zb::result_status r = searchSATSolverE(glcs_unit);
        if (r == zb::result_status::sat) {
            const zb::zb_vector<glcs::lbool>& model = glcs_unit->get_model();
            ++sat_calls;
            const weight_t cost = computeCostModel(model, current);
            // Only models of the last level are kept and printed; earlier levels do not yet load
            // the lighter soft clauses.
            if (current == last) {
                keep_model(model);
                ub_cost = computeCostWitness(model);
                printBound(ub_cost, objective_constant);
                if (cost == 0) return zb::result_status::optimum;
            } else if (cost == 0) {
                if (!next_level(0)) return zb::result_status::error;
                continue;
            }
            const auto k = static_cast<std::int64_t>(cost / current) - 1;
            // level_cost is 0 until this level has its own constraint. The encoder's state would
            // not tell, because rebuildBMO() has already used it for the finished levels.
            const bool ok = level_cost == 0 ? encoder->encodeCardinality(obj_lits, k) : encoder->updateCardinality(k);
            level_cost = cost;
            if (!ok && glcs_unit->okay()) return zb::result_status::error;
            continue;
        }
        if (r != zb::result_status::unsat) return stopped_search_status(*this, r);
        ++unsat_calls;
        if (current == last) {
            return maxsat_formula->model.empty() ? zb::result_status::unsat : zb::result_status::optimum;
        }
        const weight_t fixed = level_cost;
        lb_cost += fixed;
        // The argument is computed before next_level() advances level, so the division still uses
        // the weight of the finished level.
        if (!next_level(static_cast<int>(fixed / ordered_weights[level]))) return zb::result_status::error;
    }
}

}  // namespace omsat
