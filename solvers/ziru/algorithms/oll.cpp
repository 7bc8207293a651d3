/*
 * Solves by unsat cores, giving each core of several literals its own small totalizer instead of
 * keeping one large one. search() picks unweighted() or weighted(); both get a first model without
 * assumptions, then assume soft clauses and totalizer outputs to be violation-free and relax
 * whatever a core names. An output that appears in a core is replaced by the next output of its
 * totalizer, and the core's literals become inputs of a new one, so totalizers can feed each
 * other. m_soft_part and output_assumptions hold what is currently assumed, and m_entries links an
 * output to its totalizer, bound and weight.
 */
#include "solvers/ziru/algorithms/oll.h"

#include <algorithm>

#include "core/services/log.h"
#include "solvers/ziru/algorithms/support.h"
#include "solvers/ziru/param/ziru_param.h"

namespace omsat {

namespace {

std::size_t code(glcs::Lit l) { return static_cast<std::size_t>(glcs::toInt(l)); }

// Makes v[index] valid and at least doubles the size when it grows, so that a series of rising
// literal codes does not resize every time. A vector of 4 grows to 8 for index 5 and to 21 for
// index 20; new elements are zero, which the tables here read as no entry.
template <typename T>
void grow_to(std::vector<T>& v, std::size_t index) {
    if (index >= v.size()) v.resize(std::max(index + 1, v.size() * 2), T{});
}

}  // namespace

bool OLL::init() {
    MaxSAT::init();
    init_global_timer(*this);
    stratum_weight = 1;
    cdst_solver = ziru_param::get_bool(ziru_param::use_c_solver);
    return true;
}

void OLL::printConfiguration() { print_Card_configuration(cardinality_encoding); }

zb::result_status OLL::search() {
    // The global timer stops with the search, however it ends.
    zb::events::timer_wrapper stop_timer(global_timer.get());
    if (cardinality_encoding != 1) {
        return refuse_search(
            "search", "Error: Currently algorithm MSU3 with iterative encoding only supports the totalizer encoding (%d)",
            cardinality_encoding);
    }
    printConfiguration();
    const zb::result_status r = maxsat_formula->problem_type == 1 ? weighted() : unweighted();
    cut_model_to_input(*this);
    return r;
}

// The same literal serves as relaxation literal and as assumption variable, so a core literal can
// be looked up directly as its soft clause.
void OLL::initRelaxation() {
    for (Soft& s : maxsat_formula->soft_clauses) {
        const glcs::Lit r = maxsat_formula->newLiteral(false);
        s.relaxation_vars.push_back(r);
        s.assumption_var = r;
    }
}

bool OLL::rebuildSolver() {
    if (!cdst_solver) glcs_unit = new_glcs_solver();
    if (!glcs_unit) {
        log_invalid_solver(*this);
        return false;
    }
    if (!load_hard_part(*this, true)) return false;
    zb::zb_vector<glcs::Lit> clause;
    for (const Soft& s : maxsat_formula->soft_clauses) {
        clause.assign_from(s.clause);
        clause.insert_to_end(s.relaxation_vars);
        glcs_unit->addClause(clause);
    }
    return true;
}

// Stores index + 1, since 0 is what grow_to() leaves in untouched slots; soft_of() subtracts it
// again and so returns -1 for an unmapped literal.
void OLL::map_soft(glcs::Lit l, std::size_t index) {
    grow_to(m_soft_of, code(l));
    m_soft_of[code(l)] = static_cast<int>(index) + 1;
}

int OLL::soft_of(glcs::Lit l) const {
    const std::size_t c = code(l);
    return c < m_soft_of.size() ? m_soft_of[c] - 1 : -1;
}

// The flag stays set after an output leaves output_assumptions, so this tells whether a literal
// was ever registered, not whether it is assumed now.
bool OLL::has_entry(glcs::Lit l) const {
    const std::size_t c = code(l);
    return c < m_has_entry.size() && m_has_entry[c] != 0;
}

// Registers the literal if needed. The reference is good only until the next call, because growing
// m_entries can move its elements.
OLL::output_entry& OLL::entry(glcs::Lit l) {
    grow_to(m_entries, code(l));
    grow_to(m_has_entry, code(l));
    m_has_entry[code(l)] = 1;
    return m_entries[code(l)];
}

// Needs initRelaxation() to have run, since it maps the assumption variables. m_soft_part stays
// empty so that the first solver call runs without soft assumptions.
void OLL::start_loop() {
    const auto& softs = maxsat_formula->soft_clauses;
    relaxed_soft.assign(softs.size(), false);
    for (std::size_t i = 0; i < softs.size(); ++i) map_soft(softs[i].assumption_var, i);
    output_assumptions.clear();
    totalizers.clear();
    m_soft_part.clear();
}

// Allows one more violation in a totalizer whose current bound failed. Assuming outputs()[k] false
// permits at most k true inputs, so with three outputs the bound goes from 1 to 2. After that
// nothing is added, because index 3 does not exist and all inputs may then be violated.
void OLL::extend(const output_entry& from, weight_t weight) {
    Encoder& t = *totalizers[static_cast<std::size_t>(from.totalizer)];
    zb::zb_vector<glcs::Lit> none;
    zb::zb_vector<glcs::Lit> scratch;
    t.incUpdateCardinality(none, t.lits(), static_cast<std::int64_t>(from.bound + 1), scratch);
    if (from.bound + 1 < t.outputs().size()) {
        const glcs::Lit o = t.outputs()[from.bound + 1];
        // Built as a full copy before entry() is called, because from may refer to an element of
        // m_entries, which entry() can move.
        const output_entry next{from.totalizer, from.bound + 1, weight};
        entry(o) = next;
        output_assumptions.insert(o);
    }
}

// Starts with a bound of 1, since the core proved that at least one member is violated and lb_cost
// already includes that. A single output would leave outputs()[1] out of range, hence the size
// check.
bool OLL::new_totalizer(zb::zb_vector<glcs::Lit>& members, weight_t weight) {
    auto t = std::make_shared<Encoder>(3, 1, 0, 0);
    t->init_solvers(glcs_unit, cdst_unit);
    if (!t->buildCardinality(members, 1) || t->outputs().size() < 2) return false;
    totalizers.push_back(t);
    const glcs::Lit o = t->outputs()[1];
    entry(o) = output_entry{static_cast<int>(totalizers.size() - 1), 1, weight};
    output_assumptions.insert(o);
    return true;
}

// Clears the list first, so output assumptions have to be appended after this call.
void OLL::assume_softs(zb::zb_vector<glcs::Lit>& assumptions) const {
    assumptions.clear();
    for (std::size_t i : m_soft_part) assumptions.push_back(~maxsat_formula->soft_clauses[i].assumption_var);
}

void OLL::keep_model(const zb::zb_vector<glcs::lbool>& model, weight_t cost) {
    maxsat_formula->model.assign_from(model);
    // A pseudo-Boolean input without an objective has no cost worth printing.
    if (maxsat_formula->format != FORMAT_PB || maxsat_formula->objective) {
        printBound(cost, objective_constant);
    }
    ub_cost = cost;
}

zb::result_status OLL::unweighted() {
    initRelaxation();
    if (!rebuildSolver()) return zb::result_status::error;
    start_loop();
    const auto& softs = maxsat_formula->soft_clauses;
    zb::zb_vector<glcs::Lit> assumptions;
    zb::zb_vector<glcs::Lit> relaxed_softs;
    zb::zb_vector<glcs::Lit> relaxed_outputs;
    for (;;) {
        const zb::result_status r = search_glcs_sat_solver(glcs_unit, assumptions);
        if (r == zb::result_status::unsat) {
            ++lb_cost;
            ++unsat_calls;
            if (sat_calls == 0) return zb::result_status::unsat;
            if (lb_cost == ub_cost) return zb::result_status::optimum;
            // A copy of the core, because the loop below adds to the solver through extend() while
            // walking it.
            const zb::zb_vector<glcs::Lit> core(glcs_unit->get_conflict_list());
            core_size_sum += core.size();
            relaxed_softs.clear();
            relaxed_outputs.clear();
            for (glcs::Lit l : core) {
                const int s = soft_of(l);
                // Core literals are the assumptions negated, so a soft clause shows up as its
                // plain relaxation literal and an output as the plain output.
                if (s >= 0) {
                    relaxed_soft[static_cast<std::size_t>(s)] = true;
                    relaxed_softs.push_back(l);
                }
                if (has_entry(l)) {
                    output_assumptions.erase(l);
                    relaxed_outputs.push_back(l);
                    extend(m_entries[code(l)], 1);
                }
            }
            // A core of one soft clause proves that the clause must be given up. Its relaxation
            // literal is fixed to true and no totalizer is needed.
            if (relaxed_softs.size() == 1 && relaxed_outputs.empty()) glcs_unit->addClause1(relaxed_softs[0]);
            // A core of one output alone needs nothing here, as extend() has already registered
            // the next output.
            if (relaxed_softs.size() + relaxed_outputs.size() > 1) {
                relaxed_softs.insert_to_end(relaxed_outputs);
                if (!new_totalizer(relaxed_softs, 1)) return zb::result_status::error;
            }
            std::erase_if(m_soft_part, [&](std::size_t i) { return relaxed_soft[i]; });
            assume_softs(assumptions);
            for (glcs::Lit o : output_assumptions) assumptions.push_back(~o);
            continue;
        }
        if (r != zb::result_status::sat) return stopped_search_status(*this, r);
        const zb::zb_vector<glcs::lbool>& model = glcs_unit->get_model();
        ++sat_calls;
        // The witness's cost over the input's soft clauses (a relaxed clause
        // may hold while its relaxation literal is true).
        const weight_t cost = computeCostWitness(model);
        keep_model(model, cost);
        // From the second model on, the current assumptions hold. The violations they still allow
        // are the ones lb_cost has counted, so this model is optimal.
        if (sat_calls > 1) return zb::result_status::optimum;
        // The first model can already match the lower bound, for instance at cost 0.
        if (cost <= lb_cost) {
            const bool pb_plain = maxsat_formula->format == FORMAT_PB && !maxsat_formula->objective;
            return pb_plain ? zb::result_status::sat : zb::result_status::optimum;
        }
        for (std::size_t i = 0; i < softs.size(); ++i) m_soft_part.push_back(i);
        assume_softs(assumptions);
    }
}

weight_t OLL::findNextWeight(weight_t weight, const output_set& outputs) const {
    weight_t next = 0;
    for (const Soft& s : maxsat_formula->soft_clauses) {
        if (s.weight < weight && s.weight > next) next = s.weight;
    }
    for (glcs::Lit o : outputs) {
        const weight_t w = m_entries[code(o)].weight;
        if (w < weight && w > next) next = w;
    }
    return std::max<weight_t>(next, 1);
}

// Picks the next stratum: the assumed members are those of at least the returned weight. It goes
// down until the members outnumber their distinct weights by more than 1.25 to 1, or until all
// members are in. On the first model with weights 9, 5, 5, 2 and a start at 9, one member per
// weight is too few; at 5 there are three members for two weights, 1.5, so 5 is returned.
weight_t OLL::findNextWeightDiversity(weight_t weight, const output_set& outputs) const {
    // The member weights sorted once, heaviest first, with the number of
    // members at or above each distinct weight; every pass is then a lookup.
    std::vector<weight_t> all;
    all.reserve(maxsat_formula->soft_clauses.size() + outputs.size());
    for (const Soft& s : maxsat_formula->soft_clauses) all.push_back(s.weight);
    for (glcs::Lit o : outputs) all.push_back(m_entries[code(o)].weight);
    std::sort(all.begin(), all.end(), std::greater<>());
    std::vector<weight_t> distinct;
    std::vector<std::uint64_t> at_least;
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (distinct.empty() || distinct.back() != all[i]) {
            distinct.push_back(all[i]);
            at_least.push_back(0);
        }
        at_least.back() = i + 1;
    }
    auto below = [&](weight_t w) {
        // The largest non-zero weight below w, 1 when there is none.
        auto it = std::upper_bound(distinct.begin(), distinct.end(), w, std::greater<>());
        return it == distinct.end() || *it == 0 ? weight_t{1} : *it;
    };
    const std::uint64_t total = all.size();
    weight_t next = weight;
    bool advance = false;
    // After the first model the present stratum itself may be returned; later it is already
    // solved, so the search begins one weight lower.
    if (sat_calls > 1) next = below(next);
    for (;;) {
        // Members at or above next: the distinct weights >= next.
        const auto d = static_cast<std::size_t>(
            std::upper_bound(distinct.begin(), distinct.end(), next, std::greater<>()) - distinct.begin());
        const std::uint64_t m = d == 0 ? 0 : at_least[d - 1];
        if (d != 0 && static_cast<float>(m) / static_cast<float>(d) > 1.25F) return next;
        if (m == total) return next;
        if (sat_calls == 1) advance = true;
        if (!(sat_calls > 1 || advance)) return next;
        const weight_t lower = below(next);
        // Weights of 0 never join a stratum: at 1 there is nothing lower.
        if (lower >= next) return next;
        next = lower;
    }
}

// Works from the heaviest stratum down. A core costs the smallest weight among its members, and
// heavier members are split, so that part of their weight is paid and the rest stays assumed. For
// soft clauses of weights 5 and 3, lb_cost grows by 3, the second clause is relaxed, and the first
// stays with weight 2 beside a relaxed copy of weight 3.
zb::result_status OLL::weighted() {
    initRelaxation();
    if (!rebuildSolver()) return zb::result_status::error;
    start_loop();
    auto& softs = maxsat_formula->soft_clauses;
    stratum_weight = maxsat_formula->max_soft_weight;
    zb::zb_vector<glcs::Lit> assumptions;
    zb::zb_vector<glcs::Lit> relaxed_softs;
    zb::zb_vector<glcs::Lit> relaxed_outputs;
    zb::zb_vector<glcs::Lit> clause;
    // Rebuilds the list from all soft clauses, because a lower stratum admits clauses that were
    // too light before.
    auto assume_all = [&]() {
        m_soft_part.clear();
        for (std::size_t i = 0; i < softs.size(); ++i) {
            if (!relaxed_soft[i] && softs[i].weight >= stratum_weight) m_soft_part.push_back(i);
        }
    };
    auto assume_outputs = [&]() {
        for (glcs::Lit o : output_assumptions) {
            if (m_entries[code(o)].weight >= stratum_weight) assumptions.push_back(~o);
        }
    };
    for (;;) {
        const zb::result_status r = search_glcs_sat_solver(glcs_unit, assumptions);
        if (r == zb::result_status::sat) {
            const zb::zb_vector<glcs::lbool>& model = glcs_unit->get_model();
            ++sat_calls;
            const weight_t cost = computeCostWitness(model);
            // Models found under a stratum ignore lighter members and can be worse than the stored
            // one, so only an improvement replaces it.
            if (cost < ub_cost || sat_calls == 1) keep_model(model, cost);
            if (sat_calls == 1) {
                stratum_weight = findNextWeightDiversity(stratum_weight, output_assumptions);
                assume_all();
                assume_softs(assumptions);
                continue;
            }
            bool lighter = false;
            for (const Soft& s : softs) lighter = lighter || s.weight < stratum_weight;
            for (glcs::Lit o : output_assumptions) lighter = lighter || m_entries[code(o)].weight < stratum_weight;
            // With no weight below the stratum, the call had left out no lighter member, so its
            // model settles the search.
            if (!lighter) return zb::result_status::optimum;
            stratum_weight = findNextWeightDiversity(stratum_weight, output_assumptions);
            assume_all();
            assume_softs(assumptions);
            assume_outputs();
            continue;
        }
        if (r != zb::result_status::unsat) return stopped_search_status(*this, r);
        const zb::zb_vector<glcs::Lit> core(glcs_unit->get_conflict_list());
        weight_t core_weight = c_weight_max;
        for (glcs::Lit l : core) {
            const int s = soft_of(l);
            if (s >= 0) core_weight = std::min(core_weight, softs[static_cast<std::size_t>(s)].weight);
            if (has_entry(l)) core_weight = std::min(core_weight, m_entries[code(l)].weight);
        }
        ++unsat_calls;
        if (sat_calls == 0) return zb::result_status::unsat;
        // Has to come before the addition below, because an empty core leaves core_weight at
        // c_weight_max.
        if (core.empty()) {
            // No model under the hard part with the given-up clauses: the
            // stored model (which satisfies them) is optimal.
            lb_cost = ub_cost;
            return zb::result_status::optimum;
        }
        lb_cost += core_weight;
        if (lb_cost >= ub_cost) return zb::result_status::optimum;
        core_size_sum += core.size();
        relaxed_softs.clear();
        relaxed_outputs.clear();
        for (glcs::Lit l : core) {
            const int si = soft_of(l);
            if (si >= 0) {
                const auto s = static_cast<std::size_t>(si);
                // Since core_weight is the minimum over the core, this holds only for members of
                // exactly that weight; the others are split below.
                if (softs[s].weight <= core_weight) {
                    relaxed_softs.push_back(l);
                    relaxed_soft[s] = true;
                } else {
                    softs[s].weight -= core_weight;
                    while (maxsat_formula->var_count < glcs_unit->nVars()) maxsat_formula->newLiteral(false);
                    // Totalizers create variables in the solver that the formula does not count.
                    // The loop above catches up, so that p matches the variable added by newVar()
                    // below.
                    const glcs::Lit p = maxsat_formula->newLiteral(false);
                    zb::zb_vector<glcs::Lit> relax;
                    relax.push_back(p);
                    // Copied first, because addSoftClause() appends to the same vector that holds
                    // softs[s] and may move it.
                    const zb::zb_vector<glcs::Lit> lits(softs[s].clause);
                    maxsat_formula->addSoftClause(core_weight, lits, relax);
                    // Keeps relaxed_soft as long as softs. The copy is marked relaxed from the
                    // start, as its weight is paid by this core and it must not be assumed.
                    relaxed_soft.push_back(true);
                    glcs_unit->newVar(true, true);
                    clause.assign_from(softs.back().clause);
                    clause.push_back(p);
                    glcs_unit->addClause(clause);
                    softs.back().assumption_var = p;
                    map_soft(p, softs.size() - 1);
                    relaxed_softs.push_back(p);
                }
            }
            if (has_entry(l)) {
                // A copy is needed, since the entry() calls below may move m_entries.
                const output_entry e = m_entries[code(l)];
                if (e.weight == core_weight) {
                    output_assumptions.erase(l);
                    relaxed_outputs.push_back(l);
                    extend(e, core_weight);
                } else {
                    // Splits an output by building a second totalizer over the same inputs. With
                    // output weight 5 and core weight 3, the old output l stays assumed with
                    // weight 2, while its twin p goes into the new core totalizer and the twin's
                    // next bound is assumed with weight 3.
                    zb::zb_vector<glcs::Lit> inputs(totalizers[static_cast<std::size_t>(e.totalizer)]->lits());
                    auto t = std::make_shared<Encoder>(3, 1, 0, 0);
                    t->init_solvers(glcs_unit, cdst_unit);
                    // The check on the number of outputs protects the access to outputs()[e.bound]
                    // below.
                    if (!t->buildCardinality(inputs, static_cast<std::int64_t>(e.bound)) ||
                        t->outputs().size() <= e.bound) {
                        return zb::result_status::error;
                    }
                    totalizers.push_back(t);
                    const glcs::Lit p = t->outputs()[e.bound];
                    const output_entry split{static_cast<int>(totalizers.size() - 1), e.bound, core_weight};
                    entry(p) = split;
                    relaxed_outputs.push_back(p);
                    entry(l).weight = e.weight - core_weight;
                    extend(split, core_weight);
                }
            }
        }
        if (relaxed_softs.size() == 1 && relaxed_outputs.empty()) glcs_unit->addClause1(relaxed_softs[0]);
        if (relaxed_softs.size() + relaxed_outputs.size() > 1) {
            relaxed_softs.insert_to_end(relaxed_outputs);
            if (!new_totalizer(relaxed_softs, core_weight)) return zb::result_status::error;
        }
        // A split clause can fall below the stratum: weight 5 reduced to 2 under stratum 4 is
        // dropped here and returns through assume_all() once the stratum is 2 or lower.
        std::erase_if(m_soft_part,
                      [&](std::size_t i) { return relaxed_soft[i] || softs[i].weight < stratum_weight; });
        assume_softs(assumptions);
        assume_outputs();
    }
}

}  // namespace omsat
