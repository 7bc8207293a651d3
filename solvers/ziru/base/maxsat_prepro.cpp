// The MaxSAT base's preprocessed setup: the loaded formula goes through the
// preprocessor, the search runs on what it returns, and models are mapped
// back onto the loaded formula's variables.
#include <algorithm>
#include <set>

#include "core/services/log.h"
#include "solvers/ziru/base/maxsat.h"
#include "solvers/ziru/param/ziru_param.h"

namespace omsat {

// These choices last only if preprocess_use is off: otherwise setup_formula replaces them with its
// own settings.
void MaxSAT::set_preprocessing_parameters(bool bve_gate, bool match_labels, int skip) {
    preprocessing = true;
    preprocess_level = 0;
    bve_gate_extraction = bve_gate;
    label_matching = match_labels;
    skip_technique = skip;
}

// Exports the working formula as signed integer clauses, lets the preprocessor simplify them and
// builds a new formula from the result. The input formula itself is not modified, but
// preprocess_ub, removed_weight and lb_cost are. The preprocessor stays in its member because
// mapping models back needs it. An empty pointer signals failure, and setup_formula then returns
// false.
std::shared_ptr<MaxSATFormula> MaxSAT::preprocessed_formula() {
    preprocess_build_time = ziru_param::get_double(ziru_param::preprocess_build_time);
    const std::string techniques = ziru_param::get_string(ziru_param::preprocess_techniques);
    const MaxSATFormula& in = *maxsat_formula;
    // The top weight comes from the soft clauses themselves: the formula's
    // running sum skips weights equal to its own hard weight.
    weight_t sum = 0;
    for (const Soft& s : in.soft_clauses) sum += s.weight;
    // One more than all soft weights together, so breaking a single hard clause costs more than
    // breaking every soft one: weights 2 and 3 give a top of 6. The addition cannot overflow after
    // the sum check in setup_formula.
    const weight_t top = sum + 1;
    mxpr::PreprocessorInterface::clause_list clauses;
    mxpr::vec<mxpr::weight_t> weights;
    clauses.reserve(in.hard_clauses.size() + in.soft_clauses.size());
    auto dimacs = [](const zb::zb_vector<glcs::Lit>& lits) {
        mxpr::vec<int> c;
        c.reserve(lits.size());
        for (glcs::Lit l : lits) c.push_back(lit_to_dimacs(l));
        return c;
    };
    for (const Hard& h : in.hard_clauses) {
        clauses.push_back(dimacs(h.clause));
        // Clauses and weights are parallel lists, so each clause pushed needs exactly one weight
        // pushed with it.
        weights.push_back(top);
    }
    for (const Soft& s : in.soft_clauses) {
        // A soft clause of weight 0 adds nothing to any cost, so it is not exported, which also
        // drops its weight entry.
        if (s.weight == 0) continue;
        clauses.push_back(dimacs(s.clause));
        weights.push_back(s.weight);
    }
    preprocessor = std::make_shared<mxpr::PreprocessorInterface>();
    preprocessor->init1(clauses, weights, top, false);
    preprocessor->set_time_limit(ziru_param::get_double(ziru_param::global_time_limit));
    preprocessor->setBVEGateExtraction(bve_gate_extraction);
    preprocessor->setLabelMatching(label_matching);
    preprocessor->setSkipTechnique(skip_technique);
    if (!preprocessor->preprocess(techniques, preprocess_level, preprocess_build_time)) {
        ZB_LOG_AS(msat, error, "preprocessed_formula",
                  "Preprocessing failed!   Techs: %s,   preprocess build time = %.3f (sec)", techniques,
                  preprocess_build_time);
        return {};
    }
    preprocess_ub = preprocessor->preprocessor.bestCost;
    const auto removedVector = preprocessor->getRemovedWeight();
    const weight_t removed = removedVector.empty() ? 0 : removedVector[0];
    // The returned clauses no longer carry this cost, so lowerBoundOffset and computeCostObjective
    // add it back: 4 removed and 3 falsified in the remaining instance make 7.
    removed_weight += removed;
    lb_cost += removed_weight;
    ZB_LOG_AS(msat, info, "preprocessed_formula", "Preprocessing result: {UB = %s, LB = %s, lbCost = %s}",
              std::string(weight_text(preprocess_ub)), std::string(weight_text(removed)), weight_text(lb_cost));
    if (preprocess_ub == c_hard_weight_text) {
        ZB_LOG_AS(msat, info, "preprocessed_formula", "Unable to calculate UpperBound (UB) in preprocessing. (UB = %s).",
                  weight_text(preprocess_ub));
    }
    mxpr::PreprocessorInterface::clause_list out;
    mxpr::vec<mxpr::weight_t> outWeights;
    mxpr::vec<int> labels;
    preprocessor->getInstance(out, outWeights, labels, false, false);
    // The returned instance has a top weight of its own, which may differ from the one passed in;
    // from here on a clause is hard when its weight reaches this value.
    const weight_t top2 = preprocessor->getTopWeight();
    // The preprocessor's best model is over its own variables: read it
    // through the export's numbering.
    zb::zb_vector<bool> bestBits;
    const auto& bestModel = preprocessor->preprocessor.bestModel;
    if (!bestModel.empty()) {
        for (int v : preprocessor->solverToVar) {
            const auto i = static_cast<std::size_t>(v - 1);
            // Entry v of the export table is a 1-based variable number, so v = 3 reads
            // bestModel[2]. Numbers without a value in the best model default to true.
            bestBits.push_back(v > 0 && i < bestModel.size() ? bool(bestModel[i]) : true);
        }
    }
    zb::zb_vector<glcs::lbool> best;
    glcs::solver_wrapper::bools_to_lbools(bestBits, best);
    ZB_LOG_AS(msat, info, "preprocessed_formula", "Preprocessing: clauses size = %zd,   top = %s", out.size(),
              weight_text(top2));
    std::shared_ptr<MaxSATFormula> n = MaxSATFormula::create_new_formula(maxsat_formula_type::plain);
    n->problem_type = in.problem_type;
    n->hard_weight = top2;
    // Gives the search a model to start from. It also matters at the end: printAnswer reports an
    // unknown status as satisfiable when the formula holds a model.
    n->model = best;
    n->prefatory_values = in.prefatory_values;
    int maxVar = 0;
    weight_t sumW = 0;
    weight_t maxW = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        // Takes the highest variable number over hard and soft clauses alike, while the weight
        // figures below are gathered from soft clauses only.
        for (int d : out[i]) maxVar = std::max(maxVar, d < 0 ? -d : d);
        if (outWeights[i] >= top2) continue;
        sumW += outWeights[i];
        maxW = std::max<weight_t>(maxW, outWeights[i]);
    }
    // Equal soft clauses of an unweighted input merge into one of a larger
    // weight; the formula stays unweighted, with that many copies of it, as
    // the unweighted algorithms require.
    const bool unitWeights = in.problem_type == 0;
    n->initial_var_count = maxVar;
    n->updateSumWeights(sumW);
    n->setMaximumWeight(unitWeights && maxW > 1 ? 1 : maxW);
    // The clauses added below mention variables up to maxVar, so they have to exist first.
    if (n->var_count < maxVar) n->raise_var_count(maxVar);
    // Every soft clause of the result is kept: the removed weight is carried
    // by removed_weight, never by a clause of the instance, so no genuine
    // soft clause may be dropped in its place.
    zb::zb_vector<glcs::Lit> lits;
    for (std::size_t i = 0; i < out.size(); ++i) {
        lits.clear();
        for (int d : out[i]) lits.push_back(dimacs_to_lit(d));
        if (outWeights[i] >= top2) {
            n->addHardClause(lits);
        } else if (unitWeights) {
            // A merged clause of weight 3 becomes three copies of weight 1, which keeps the total
            // at 3 while no single weight exceeds 1.
            for (weight_t k = 0; k < outWeights[i]; ++k) n->addSoftClause(1, lits);
        } else {
            n->addSoftClause(outWeights[i], lits);
        }
    }
    n->objective = in.objective;
    n->instance_name = in.instance_name;
    // print_model and printSoftClause check the format before they write, so the rebuilt formula
    // has to carry that of the input.
    n->format = in.format;
    return n;
}

void MaxSAT::reconstruct_model_prepro(const zb::zb_vector<glcs::lbool>& model, zb::zb_vector<glcs::lbool>& out,
                                      bool clear) {
    mxpr::vec<int> values;
    values.reserve(model.size());
    for (std::size_t i = 0; i < model.size(); ++i) {
        const int v = static_cast<int>(i);
        // The sign is negative only if the variable is definitely false; an undefined one counts
        // as true. The values false, true, undefined become -1, 2, 3.
        values.push_back(literalTrueInModel(~glcs::mkLit(v), model) ? -(v + 1) : v + 1);
    }
    // The same vector serves as input and output, so afterwards it holds the loaded formula's
    // variables and may have another length. Without a preprocessor the values pass through
    // unchanged.
    if (preprocessor) preprocessor->reconstruct(values, true, values);
    if (clear) out.clear();
    // Only the sign is read; the position in the list decides which variable a value belongs to.
    for (int d : values) out.push_back(d > 0 ? glcs::l_True : glcs::l_False);
}

weight_t MaxSAT::computeCostWitness(const zb::zb_vector<glcs::lbool>& model) {
    // Without preprocessing no mapping is needed: standardized_formula keeps the loaded variables
    // at their numbers and puts its own after them.
    if (!preprocessing || !preprocessor) return computeCostOriginalClauses(model);
    zb::zb_vector<glcs::lbool> original;
    reconstruct_model_prepro(model, original, false);
    if (static_cast<std::int64_t>(original.size()) < loaded_var_count) {
        // Missing variables are filled with true, just as in reconstruct_original_model, so the
        // cost given during the search agrees with that of the final answer.
        original.resize(static_cast<std::size_t>(loaded_var_count), glcs::l_True);
    }
    return computeCostOriginalClauses(original);
}

void MaxSAT::reconstruct_original_model() {
    // Runs at most once per setup. After the first run the model is numbered like the loaded
    // formula, and mapping it again would read it as a model of the preprocessed one.
    if (!preprocessing || model_reconstructed || !maxsat_formula) return;
    MaxSATFormula& f = *maxsat_formula;
    // An empty model is acceptable only if there are no hard clauses; in that case the filling
    // below can still produce a full assignment.
    if (!f.hard_clauses.empty() && f.model.empty()) {
        ZB_LOG_AS(msat, error, "reconstruct_original_model",
                  "Unable to reconstruct original model: hard clauses = %zd, model size = %zd", f.hard_clauses.size(),
                  f.model.size());
        return;
    }
    zb::zb_vector<glcs::lbool> m2;
    reconstruct_model_prepro(f.model, m2, false);
    // The answer covers every variable of the loaded formula.
    if (static_cast<std::int64_t>(m2.size()) < loaded_var_count) {
        m2.resize(static_cast<std::size_t>(loaded_var_count), glcs::l_True);
    }
    const weight_t c = computeCostOriginalClauses(m2);
    if (c < ub_cost) {
        ZB_LOG_AS(msat, info, "reconstruct_original_model", "New UB (%s) improved after reconstruction (old UB = %s)",
                  std::string(weight_text(c)), weight_text(ub_cost));
    } else if (c > ub_cost) {
        ZB_LOG_AS(msat, warning, "reconstruct_original_model",
                  "Warning: new UB (%s) worsened after final reconstruct (old UB = %s)", std::string(weight_text(c)),
                  weight_text(ub_cost));
    }
    // Replaced even if the new cost is higher, because the bound reported must be the cost of the
    // model reported.
    ub_cost = c;
    // From here on the model no longer fits the numbering of this formula's own clauses, only that
    // of loaded_softs.
    f.model = m2;
    model_reconstructed = true;
}

}  // namespace omsat
