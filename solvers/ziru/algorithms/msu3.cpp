/*
 * Raises a lower bound from unsat cores until it meets the cost of a model. After search() has
 * refused inputs it cannot handle, MSU3_iterative() makes one call without assumptions to get a
 * first model and upper bound, then assumes every relaxation literal false. Each later core adds 1
 * to lb_cost, moves its soft clauses from the assumptions into the totalizer, and the next call
 * runs under the new bound. relaxed_soft records which clauses have moved, and the loop ends with
 * the second model or when both bounds are equal.
 */
#include "solvers/ziru/algorithms/msu3.h"

#include <algorithm>

#include "core/services/log.h"
#include "solvers/ziru/algorithms/support.h"
#include "solvers/ziru/param/ziru_param.h"

namespace omsat {

bool MSU3::init() {
    MaxSAT::init();
    init_global_timer(*this);
    cdst_solver = ziru_param::get_bool(ziru_param::use_c_solver);
    return true;
}

void MSU3::printConfiguration() { print_Card_configuration(1); }

zb::result_status MSU3::search() {
    // The global timer stops with the search, however it ends.
    zb::events::timer_wrapper stop_timer(global_timer.get());
    // A formula without soft clauses counts as weighted but has no weight.
    if (maxsat_formula->problem_type == 1 && !maxsat_formula->soft_clauses.empty()) {
        return refuse_search("search", "Error: Currently algorithm MSU3 does not support weighted Max SAT instances.",
                             0);
    }
    if (incremental_strategy == 3 && cardinality_encoding != 1) {
        return refuse_search("search",
                             "Error: Currently iterative encoding in PartMSU3 only supports the Totalizer encoding (%d).",
                             cardinality_encoding);
    }
    printConfiguration();
    const zb::result_status r = MSU3_iterative();
    cut_model_to_input(*this);
    return r;
}

// Fills obj_lits, from which the loop later builds its soft assumptions, so it has to come before
// rebuildSolver() and the loop.
void MSU3::initRelaxation() { relax_every_soft(*this, obj_lits); }

// The relaxed soft clauses can be loaded only after initRelaxation() has given them their
// literals.
bool MSU3::rebuildSolver() {
    if (!cdst_solver) glcs_unit = new_glcs_solver();
    if (!glcs_unit) {
        log_invalid_solver(*this);
        return false;
    }
    load_hard_clauses(*this);
    load_relaxed_soft_clauses(*this);
    return encode_constraints(*this, true);
}

zb::result_status MSU3::MSU3_iterative() {
    if (cardinality_encoding != 1) {
        return refuse_search(
            "MSU3_iterative",
            "Error: Currently algorithm MSU3 with iterative encoding only supports the totalizer encoding (%d)",
            cardinality_encoding);
    }
    initRelaxation();
    // The solver has to exist before the encoder below is attached to it.
    if (!rebuildSolver() || !glcs_unit) return zb::result_status::error;
    Encoder enc(3, 1, 0, 0);
    enc.init_solvers(glcs_unit, cdst_unit);
    const auto& softs = maxsat_formula->soft_clauses;
    relaxed_soft.assign(softs.size(), false);
    // Soft clause of each relaxation literal, by literal code (+1; 0 none).
    std::vector<std::size_t> soft_index_of(2 * static_cast<std::size_t>(maxsat_formula->var_count) + 2, 0);
    for (std::size_t i = 0; i < softs.size(); ++i) {
        // Index 0 is stored as 1, which leaves 0 free to mean that a literal belongs to no soft
        // clause.
        soft_index_of[static_cast<std::size_t>(glcs::toInt(softs[i].assumption_var))] = i + 1;
    }
    // The assumptions are the unrelaxed soft clauses in soft-clause order,
    // then the totalizer's bound; a core only removes its soft clauses.
    zb::zb_vector<glcs::Lit> soft_part;
    zb::zb_vector<glcs::Lit> assumptions;
    zb::zb_vector<glcs::Lit> bound_assumptions;
    zb::zb_vector<glcs::Lit> newly_relaxed;
    zb::zb_vector<glcs::Lit> relaxed;
    zb::zb_vector<glcs::Lit> none;
    for (;;) {
        const zb::result_status r = search_glcs_sat_solver(glcs_unit, assumptions);
        if (r == zb::result_status::sat) {
            const zb::zb_vector<glcs::lbool>& model = glcs_unit->get_model();
            ++sat_calls;
            // The witness's cost over the input's soft clauses (a relaxed
            // clause may hold while its relaxation literal is true).
            const weight_t cost = computeCostWitness(model);
            maxsat_formula->model.assign_from(model);
            printBound(cost);
            ub_cost = cost;
            // The first model was found without assumptions and gives only an upper bound. A
            // second one respects the current lower bound, so nothing cheaper is left to find.
            if (sat_calls > 1) return zb::result_status::optimum;
            // The literals are assumed negated, which forces each soft clause to hold without help
            // from its relaxation literal.
            for (glcs::Lit l : obj_lits) soft_part.push_back(~l);
            assumptions.assign_from(soft_part);
            continue;
        }
        if (r != zb::result_status::unsat) return stopped_search_status(*this, r);
        ++lb_cost;
        ++unsat_calls;
        // Without any earlier model, this call had no assumptions, so the clauses themselves are
        // contradictory.
        if (sat_calls == 0) return zb::result_status::unsat;
        // The stored model already costs as much as the raised lower bound, so the core need not
        // be processed.
        if (lb_cost == ub_cost) return zb::result_status::optimum;
        const auto& core = glcs_unit->get_conflict_list();
        core_size_sum += core.size();
        if (core.empty()) return zb::result_status::unsat;
        newly_relaxed.clear();
        for (glcs::Lit l : core) {
            const auto c = static_cast<std::size_t>(glcs::toInt(l));
            // A core can also contain totalizer literals. Their codes may lie beyond the table,
            // which was sized before the totalizer existed, or map to 0.
            if (c >= soft_index_of.size() || soft_index_of[c] == 0) continue;
            const std::size_t i = soft_index_of[c] - 1;
            if (relaxed_soft[i]) continue;
            relaxed_soft[i] = true;
            newly_relaxed.push_back(softs[i].relaxation_vars[0]);
        }
        // The lookup subtracts 1 without a check, so soft_part may hold nothing but negations of
        // literals entered in soft_index_of.
        std::erase_if(soft_part, [&](glcs::Lit a) { return relaxed_soft[soft_index_of[static_cast<std::size_t>(glcs::toInt(~a))] - 1]; });
        const auto bound = static_cast<std::int64_t>(lb_cost - lowerBoundOffset());
        if (enc.hasCardEncoding()) {
            // New literals join the existing totalizer before its bound is raised, so that the
            // raised bound covers them too.
            if (!newly_relaxed.empty() && !enc.joinEncoding(newly_relaxed, bound)) return zb::result_status::error;
            if (!enc.incUpdateCardinality(none, relaxed, bound, bound_assumptions)) return zb::result_status::error;
        } else {
            relaxed.clear();
            for (std::size_t i = 0; i < softs.size(); ++i) {
                if (relaxed_soft[i]) relaxed.push_back(softs[i].relaxation_vars[0]);
            }
            // A bound equal to the number of relaxed clauses restricts nothing, so no totalizer is
            // built yet. With an offset of 0, a first core of one clause gives bound 1 for one
            // literal and is skipped, while a first core of three clauses gives bound 1 for three
            // literals and is encoded.
            if (bound != static_cast<std::int64_t>(relaxed.size())) {
                if (!enc.buildCardinality(relaxed, bound) ||
                    !enc.incUpdateCardinality(none, relaxed, bound, bound_assumptions)) {
                    return zb::result_status::error;
                }
            }
        }
        // The list is rebuilt from soft_part each round, which drops the previous round's bound
        // literals before the current ones are appended.
        assumptions.assign_from(soft_part);
        assumptions.insert_to_end(bound_assumptions);
    }
}

}  // namespace omsat
