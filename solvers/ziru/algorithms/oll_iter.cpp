/*
 * Solves weighted MaxSAT by closing the gap between a lower bound raised by cores and an upper
 * bound lowered by models. setup loads the hard clauses, registers the soft clauses as items and
 * stores a first model; weighted then solves repeatedly under the assumptions from setAssumptions.
 * An unsatisfiable answer charges the core to its items at once and queues it; a satisfiable one
 * updates the upper bound, hardens items and only then turns the queue into totalizers. Item
 * weights change through set_weight, which keeps the sorted weight map used to pick the next
 * stratum in step.
 */
#include "solvers/ziru/algorithms/oll_iter.h"

#include <algorithm>

#include "core/services/log.h"
#include "solvers/ziru/algorithms/support.h"
#include "solvers/ziru/param/ziru_param.h"

namespace omsat {

namespace {

// Growth at least doubles, so rising literal codes do not resize on each call: with size 4, index
// 4 gives 8 slots and index 20 gives 21. References into the vector may dangle afterwards.
template <typename T>
void grow_to(std::vector<T>& v, std::size_t index) {
    if (index >= v.size()) v.resize(std::max(index + 1, v.size() * 2), T{});
}

std::size_t code(glcs::Lit l) { return static_cast<std::size_t>(glcs::toInt(l)); }

}  // namespace

bool OLL_ITER::init() {
    MaxSAT::init();
    init_global_timer(*this);
    reconstruct_models = ziru_param::get_bool(ziru_param::preprocess_reconstruct);
    current_weight = 1;
    consumed_count = 0;
    pending_count = 0;
    pending_cores.clear();
    pending_weights.clear();
    active_outputs.clear();
    m_soft_of.clear();
    m_outputs.clear();
    m_is_output.clear();
    m_active.clear();
    m_live.clear();
    m_weights.clear();
    m_weighted_items = 0;
    return true;
}

void OLL_ITER::printConfiguration() { print_Card_configuration(cardinality_encoding); }

// ---- items ---------------------------------------------------------------------

void OLL_ITER::set_weight(weight_t& slot, weight_t value) {
    // A non-zero slot must already be counted in m_weights, since its old entry is looked up and
    // decremented. Entries that fall to 0 are erased, so the keys are exactly the weights in use:
    // with {3:2}, changing one slot from 3 to 1 leaves {1:1, 3:1}.
    if (slot == value) return;
    if (slot != 0) {
        auto it = m_weights.find(slot);
        if (--it->second == 0) m_weights.erase(it);
        --m_weighted_items;
    }
    if (value != 0) {
        ++m_weights[value];
        ++m_weighted_items;
    }
    slot = value;
}

int OLL_ITER::soft_of(glcs::Lit l) const {
    const std::size_t c = code(l);
    return c < m_soft_of.size() ? m_soft_of[c] - 1 : -1;
}

bool OLL_ITER::is_output(glcs::Lit l) const {
    const std::size_t c = code(l);
    return c < m_is_output.size() && m_is_output[c] != 0;
}

// Marks the literal as an output as a side effect. The reference holds only until a later call
// grows m_outputs.
OLL_ITER::output_record& OLL_ITER::record_of(glcs::Lit l) {
    const std::size_t c = code(l);
    grow_to(m_outputs, c);
    grow_to(m_is_output, c);
    m_is_output[c] = 1;
    return m_outputs[c];
}

weight_t OLL_ITER::item_weight(glcs::Lit l) const {
    const int s = soft_of(l);
    if (s >= 0) return maxsat_formula->soft_clauses[static_cast<std::size_t>(s)].weight;
    if (is_output(l)) return m_outputs[code(l)].weight;
    return 0;
}

bool OLL_ITER::is_live(glcs::Lit l) const {
    const std::size_t c = code(l);
    return c < m_live.size() && m_live[c] != 0;
}

void OLL_ITER::set_live(glcs::Lit l, bool live) {
    const std::size_t c = code(l);
    grow_to(m_live, c);
    m_live[c] = live ? 1 : 0;
}

// ---- search --------------------------------------------------------------------

zb::result_status OLL_ITER::search() {
    // The global timer stops with the search, however it ends.
    zb::events::timer_wrapper stop_timer(global_timer.get());
    if (cardinality_encoding != 1) {
        // The number names the encoding that is supported: the totalizer.
        return refuse_search(
            "search",
            "Error: Currently algorithm OLL with iterative encoding only supports the totalizer encoding (%d).", 1);
    }
    ZB_LOG_AS(msat, warning, "search", "WARNING: the OLL implementation has not been tested properly");
    printConfiguration();
    zb::result_status status = setup();
    if (status == zb::result_status::error || status == zb::result_status::unsat ||
        status == zb::result_status::timeout) {
        return status;
    }
    if (status == zb::result_status::optimum) {
        // No soft clause: the model's cost (cancelled soft units only) is the optimum.
        printBound(ub_cost);
    } else {
        status = weighted();
    }
    cut_model_to_input(*this);
    return status;
}

zb::result_status OLL_ITER::setup() {
    maxsat_formula->model.clear();
    distinct_soft_literals(*maxsat_formula);
    initAssumptions();
    if (!rebuildSolver()) return zb::result_status::error;
    // The search starts with the heaviest stratum, and hardening is skipped until the gap falls
    // below the heaviest weight.
    current_weight = harden_limit = maxsat_formula->max_soft_weight;
    const zb::result_status r = searchSATSolverE(glcs_unit);
    if (r == zb::result_status::unsat) return zb::result_status::unsat;
    if (r != zb::result_status::sat) return r == zb::result_status::error ? r : zb::result_status::timeout;
    ++sat_calls;
    checkModel(glcs_unit->get_model());
    return maxsat_formula->soft_clauses.empty() ? zb::result_status::optimum : zb::result_status::unknown;
}

void OLL_ITER::initAssumptions() {
    auto& softs = maxsat_formula->soft_clauses;
    for (std::size_t i = 0; i < softs.size(); ++i) {
        Soft& s = softs[i];
        if (s.clause.empty()) continue;
        // The item is the complement of the clause's first literal, so an item that is true stands
        // for a weight that must be paid.
        const glcs::Lit a = ~s.clause[0];
        s.assumption_var = a;
        grow_to(m_soft_of, code(a));
        m_soft_of[code(a)] = static_cast<int>(i) + 1;
        set_live(a, true);
        const weight_t w = s.weight;
        // Zeroed first so that set_weight sees a change; with slot and value equal it would return
        // without entering the weight in m_weights.
        s.weight = 0;
        set_weight(s.weight, w);
    }
}

bool OLL_ITER::rebuildSolver() {
    if (!cdst_solver) glcs_unit = new_glcs_solver();
    if (!glcs_unit) {
        log_invalid_solver(*this);
        return false;
    }
    return load_hard_part(*this, true);
}

zb::result_status OLL_ITER::weighted() {
    encoder_list encoders;
    zb::zb_vector<glcs::Lit> assumptions;
    zb::zb_vector<glcs::Lit> core;
    current_weight = findNextWeightDiversity(current_weight);
    while (lb_cost <= ub_cost) {
        const int lower = setAssumptions(assumptions);
        const zb::result_status r = search_glcs_sat_solver(glcs_unit, assumptions);
        if (r == zb::result_status::sat) {
            ++sat_calls;
            checkModel(glcs_unit->get_model());
            if (lb_cost == ub_cost) {
                printBound(ub_cost);
                return zb::result_status::optimum;
            }
            hardenClauses(encoders);
            if (!reformulateDelayed(encoders)) {
                // No core was waiting and no item was held back, so there is no lighter stratum to
                // go down to although the bounds still differ.
                if (lower == 0) return zb::result_status::error;
                current_weight = findNextWeightDiversity(current_weight);
            }
        } else if (r == zb::result_status::unsat) {
            core.assign_from(glcs_unit->get_conflict_list());
            ++unsat_calls;
            if (core.empty()) {
                // The hard part with the hardened units has no model: the
                // stored model (which satisfies them) is optimal.
                if (maxsat_formula->model.empty()) return zb::result_status::unsat;
                lb_cost = ub_cost;
                printBound(ub_cost);
                return zb::result_status::optimum;
            }
            const weight_t w = computeCostCore(core);
            // At least one item of the core must be true, so any solution pays at least w more
            // than the bound so far.
            lb_cost += w;
            if (lb_cost == ub_cost) {
                printBound(ub_cost);
                return zb::result_status::optimum;
            }
            core_size_sum += core.size();
            // Charging comes before the next solve: members reduced to 0 are no longer assumed, so
            // the same core cannot come back.
            decreaseWeights(core, w, encoders);
            pending_cores.push_back(core);
            pending_weights.push_back(w);
            ++pending_count;
        } else {
            return stopped_search_status(*this, r);
        }
    }
    return zb::result_status::error;
}

// Returns how many items with weight left lie below current_weight; 0 tells weighted that the
// stratum already covers them all. Consumed outputs stay in active_outputs and are skipped by
// their weight of 0.
int OLL_ITER::setAssumptions(zb::zb_vector<glcs::Lit>& assumptions) {
    assumptions.clear();
    int lower = 0;
    for (const Soft& s : maxsat_formula->soft_clauses) {
        if (s.weight == 0) continue;
        if (s.weight < current_weight) {
            ++lower;
        } else {
            assumptions.push_back(~s.assumption_var);
        }
    }
    for (glcs::Lit o : active_outputs) {
        const weight_t w = m_outputs[code(o)].weight;
        if (w == 0) continue;
        if (w < current_weight) {
            ++lower;
        } else {
            assumptions.push_back(~o);
        }
    }
    return lower;
}

void OLL_ITER::checkModel(const zb::zb_vector<glcs::lbool>& model) {
    const weight_t cost = computeCostWitness(model);
    if (cost < ub_cost || sat_calls == 1) {
        ub_cost = cost;
        maxsat_formula->model.assign_from(model);
        printBound(ub_cost);
    }
}

// An unweighted formula charges 1 per core. Otherwise the smallest member weight counts: members
// of 5, 3 and 4 give 3, and decreaseWeights then leaves 2, 0 and 1.
weight_t OLL_ITER::computeCostCore(const zb::zb_vector<glcs::Lit>& core) const {
    if (maxsat_formula->problem_type == 0) return 1;
    weight_t w = c_weight_max;
    for (glcs::Lit c : core) {
        const int s = soft_of(c);
        if (s >= 0) {
            w = std::min(w, maxsat_formula->soft_clauses[static_cast<std::size_t>(s)].weight);
        } else if (is_output(c)) {
            w = std::min(w, m_outputs[code(c)].weight);
        }
    }
    return w;
}

void OLL_ITER::decreaseWeights(const zb::zb_vector<glcs::Lit>& core, weight_t w, encoder_list& encoders) {
    for (glcs::Lit c : core) {
        const int s = soft_of(c);
        if (s >= 0) {
            Soft& soft = maxsat_formula->soft_clauses[static_cast<std::size_t>(s)];
            set_weight(soft.weight, soft.weight - std::min(w, soft.weight));
            if (soft.weight == 0) {
                ++consumed_count;
                set_live(c, false);
                soft.assumption_var = glcs::lit_Undef;
            }
        } else if (is_output(c)) {
            output_record& rec = m_outputs[code(c)];
            set_weight(rec.weight, rec.weight - std::min(w, rec.weight));
            // Extended while the core is charged, so that increaseBound finds the next output when
            // the core is reformulated later.
            extendCardEnc(c, encoders);
            if (rec.weight == 0) {
                ++consumed_count;
                set_live(c, false);
            }
        }
    }
}

void OLL_ITER::extendCardEnc(glcs::Lit c, encoder_list& encoders) {
    const output_record rec = m_outputs[code(c)];
    Encoder& e = *encoders[static_cast<std::size_t>(rec.encoder_index)];
    zb::zb_vector<glcs::Lit> join;
    zb::zb_vector<glcs::Lit> scratch;
    e.incUpdateCardinality(join, e.lits(), static_cast<std::int64_t>(rec.bound + 1), scratch);
}

bool OLL_ITER::reformulateDelayed(encoder_list& encoders) {
    // Read before the loop because reformulateCore counts it down. A true result keeps weighted on
    // the same stratum for another round.
    const std::uint64_t n = pending_count;
    while (!pending_cores.empty()) {
        reformulateCore(pending_cores.back(), pending_weights.back(), encoders);
        pending_cores.pop_back();
        pending_weights.pop_back();
    }
    return n != 0;
}

// The lower bound already pays for one true item of the core, so the new item stands for a second
// one: a core of three items with w 2 gets a totalizer over three literals, whose output at index
// 1 becomes an item of weight 2. A core of a single item needs no totalizer.
void OLL_ITER::reformulateCore(const zb::zb_vector<glcs::Lit>& core, weight_t w, encoder_list& encoders) {
    if (core.empty()) {
        --pending_count;
        return;
    }
    zb::zb_vector<glcs::Lit> inputs;
    for (glcs::Lit c : core) {
        // Comes before the size test, so an output that forms a core by itself still passes its
        // charge on to the next bound.
        if (is_output(c)) increaseBound(c, w, encoders);
        inputs.push_back(c);
    }
    if (inputs.size() < 2) {
        --pending_count;
        return;
    }
    auto enc = std::make_shared<Encoder>(3, 1, 0, 0);
    enc->init_solvers(glcs_unit, cdst_unit);
    if (!enc->buildCardinality(inputs, 1) || enc->outputs().size() < 2) return;
    encoders.push_back(enc);
    const glcs::Lit o = enc->outputs()[1];
    output_record& rec = record_of(o);
    rec.encoder_index = static_cast<int>(encoders.size() - 1);
    rec.bound = 1;
    set_weight(rec.weight, w);
    grow_to(m_active, code(o));
    if (m_active[code(o)] == 0) {
        m_active[code(o)] = 1;
        active_outputs.push_back(o);
    }
    set_live(o, true);
    --pending_count;
}

void OLL_ITER::increaseBound(glcs::Lit c, weight_t w, encoder_list& encoders) {
    // Must be a copy, because record_of below may resize m_outputs.
    const output_record rec = m_outputs[code(c)];
    const std::uint64_t next = rec.bound + 1;
    const auto& outs = encoders[static_cast<std::size_t>(rec.encoder_index)]->outputs();
    if (next >= outs.size()) return;
    const glcs::Lit o = outs[next];
    output_record& target = record_of(o);
    grow_to(m_active, code(o));
    const bool active = m_active[code(o)] != 0;
    target.encoder_index = rec.encoder_index;
    target.bound = next;
    // Several cores can push the same output: a first charge of 2 sets its weight to 2, a later
    // one of 3 raises it to 5.
    set_weight(target.weight, active ? target.weight + w : w);
    if (!active) {
        m_active[code(o)] = 1;
        active_outputs.push_back(o);
    }
}

// An item heavier than the gap cannot be true in a solution as good as the stored one, so its
// complement becomes a permanent clause. With bounds 4 and 9 the gap is 5: weight 6 is hardened,
// weight 5 only if the stored model makes the item false, so that this model still satisfies the
// hardened clauses.
bool OLL_ITER::hardenClauses(encoder_list& /*encoders*/) {
    const weight_t gap = ub_cost - lb_cost;
    // harden_limit holds the largest weight the last scan left in place, so no new scan runs until
    // the gap falls below it.
    if (!(gap < harden_limit)) return true;
    harden_limit = 0;
    const auto& model = maxsat_formula->model;
    auto harden = [&](glcs::Lit l, weight_t& weight) {
        if (!is_live(l)) return false;
        const weight_t d = weight;
        const bool false_in_model = static_cast<std::size_t>(glcs::var(l)) < model.size() && !lit_true(l, model) &&
                                    !glcs::is_undef(model[static_cast<std::size_t>(glcs::var(l))]);
        if (d > gap || (d == gap && false_in_model)) {
            glcs_unit->addClause1(~l);
            set_weight(weight, 0);
            ++consumed_count;
            set_live(l, false);
            return true;
        }
        harden_limit = std::max(harden_limit, d);
        return false;
    };
    for (Soft& s : maxsat_formula->soft_clauses) {
        if (s.assumption_var == glcs::lit_Undef) continue;
        if (harden(s.assumption_var, s.weight)) s.assumption_var = glcs::lit_Undef;
    }
    for (glcs::Lit o : active_outputs) harden(o, m_outputs[code(o)].weight);
    return true;
}

// The entry before lower_bound is the largest weight strictly below w. Without one, also for an
// empty map, the result is 1.
weight_t OLL_ITER::findNextWeight(weight_t w) const {
    auto it = m_weights.lower_bound(w);
    if (it == m_weights.begin()) return 1;
    return std::prev(it)->first;
}

// Lowers the weight until the items at or above it exceed 1.25 per distinct weight, or all are
// included. With one item of 10, one of 8 and two of 5, starting at 10 after the first model, the
// ratios are 1/1, 2/2 and 4/3, so 5 is returned.
weight_t OLL_ITER::findNextWeightDiversity(weight_t w) const {
    // The candidate never rises from pass to pass, so the items at or above
    // it are counted once, walking the sorted weights downwards.
    bool descend = false;
    weight_t c = w;
    auto it = m_weights.rbegin();
    std::uint64_t n = 0;
    std::uint64_t d = 0;
    for (int pass = 0; pass < 1000; ++pass) {
        // After the first model w itself is tried first; later calls go below w at once, or
        // weighted would repeat the same stratum.
        c = (sat_calls > 1 || descend) ? findNextWeight(w) : w;
        while (it != m_weights.rend() && it->first >= c) {
            n += it->second;
            ++d;
            ++it;
        }
        if (c == 1) return 1;
        if (d != 0 && static_cast<float>(n) / static_cast<float>(d) > 1.25F) return c;
        if (n >= m_weighted_items) return c;
        if (sat_calls == 1) descend = true;
        w = c;
    }
    return c;
}

}  // namespace omsat
