/*
 * Finds a model of least cost by raising a lower bound from unsatisfiable cores. The hard clauses
 * are solved alone first, which gives a model and an upper bound; then each soft clause gets an
 * assumption, and a solver rebuilt from maxsat_formula is called in a loop. A core is priced,
 * relaxed by rewriting the formula, and followed by a rebuild, in that order, since relaxing
 * changes the weights the price is read from. The formula, the assumption list and m_soft_of carry
 * the relaxations from one solver to the next. init has to run before search, as it reads the
 * strategy and symmetry settings.
 */
#include "solvers/ziru/algorithms/wbo.h"

#include <algorithm>

#include "core/services/log.h"
#include "solvers/ziru/algorithms/support.h"
#include "solvers/ziru/param/ziru_param.h"

namespace omsat {

bool WBO::init() {
    MaxSAT::init();
    init_global_timer(*this);
    weight_strategy = ziru_param::get_int(ziru_param::wbo_weight_strategy);
    symmetry_limit = ziru_param::get_int(ziru_param::wbo_symmetry_limit);
    symmetry_enabled = ziru_param::get_bool(ziru_param::wbo_symmetry);
    current_soft_count = 0;
    return true;
}

zb::result_status WBO::search() {
    // The global timer stops with the search, however it ends.
    zb::events::timer_wrapper stop_timer(global_timer.get());
    // When the heaviest weight is 1 there are no strata to form, so the plain loop is enough.
    if (maxsat_formula->max_soft_weight == 1) weight_strategy = 0;
    if (symmetry_enabled) initSymmetry();
    zb::result_status r = zb::result_status::error;
    // A weighted formula with a strategy outside 0 to 2 keeps the error status set above.
    if (maxsat_formula->problem_type != 0) {
        if (weight_strategy == 1 || weight_strategy == 2) {
            r = weightSearch();
        } else if (weight_strategy == 0) {
            r = normalSearch();
        }
    } else {
        r = normalSearch();
    }
    cut_model_to_input(*this);
    return r;
}

// Returns -1 for a literal that is no soft clause's assumption, whether its code lies past the
// table or its entry is 0.
int WBO::soft_of(glcs::Lit l) const {
    const auto c = static_cast<std::size_t>(glcs::toInt(l));
    return c < m_soft_of.size() ? m_soft_of[c] - 1 : -1;
}

void WBO::keep_model(const zb::zb_vector<glcs::lbool>& model) {
    // The model's cost over the input's soft clauses: what its witness costs,
    // in the lower bound's frame (soft units that cancelled each other count).
    ub_cost = computeCostWitness(model);
    maxsat_formula->model.assign_from(model);
}

// Solves the hard clauses without assumptions. An unsatisfiable answer means there is no model at
// all, and the callers return it unchanged; a satisfiable one leaves the first model and the
// ub_cost that the loops compare with.
zb::result_status WBO::unsatSearch() {
    if (!rebuildHardSolver() || !glcs_unit) return zb::result_status::error;
    const zb::result_status r = search_glcs_sat_solver(glcs_unit, {});
    if (r == zb::result_status::sat) {
        ++sat_calls;
        keep_model(glcs_unit->get_model());
        printBound(ub_cost);
        return r;
    }
    if (r == zb::result_status::unsat) {
        ++unsat_calls;
        return r;
    }
    return stopped_search_status(*this, r);
}

// Works on all soft clauses at once. When lb_cost reaches ub_cost the stored model is already
// optimal, so no further call is made: if the first model costs 2, two unweighted cores end the
// search. A satisfiable answer meets every assumption, so its model costs no more than the cores
// already paid for.
zb::result_status WBO::normalSearch() {
    const zb::result_status first = unsatSearch();
    if (first != zb::result_status::sat) return first;
    initAssumptions(assumptions);
    if (!rebuildSolver()) return zb::result_status::error;
    for (;;) {
        const zb::result_status r = search_glcs_sat_solver(glcs_unit, assumptions);
        if (r == zb::result_status::unsat) {
            ++unsat_calls;
            const zb::zb_vector<glcs::Lit> core(glcs_unit->get_conflict_list());
            const weight_t w = computeCostCore(core);
            lb_cost += w;
            if (lb_cost >= ub_cost) return zb::result_status::optimum;
            relaxCore(core, w, assumptions);
            if (!rebuildSolver()) return zb::result_status::error;
            continue;
        }
        if (r != zb::result_status::sat) return stopped_search_status(*this, r);
        ++sat_calls;
        keep_model(glcs_unit->get_model());
        printBound(lb_cost);
        return zb::result_status::optimum;
    }
}

// Loads only soft clauses of weight max_soft_weight or more, and lowers that threshold after each
// satisfiable answer until all are in. A core of a stratum is also a core of the whole formula, so
// its weight can be added to lb_cost at once.
zb::result_status WBO::weightSearch() {
    const zb::result_status first = unsatSearch();
    if (first != zb::result_status::sat) return first;
    initAssumptions(assumptions);
    // The threshold drops before the first rebuild: with weights 8, 5 and 2, strategy 1 starts
    // with 8 and 5 together.
    updateCurrentWeight(weight_strategy);
    if (!rebuildWeightSolver(weight_strategy)) return zb::result_status::error;
    for (;;) {
        const zb::result_status r = search_glcs_sat_solver(glcs_unit, assumptions);
        if (r == zb::result_status::unsat) {
            ++unsat_calls;
            const zb::zb_vector<glcs::Lit> core(glcs_unit->get_conflict_list());
            const weight_t w = computeCostCore(core);
            lb_cost += w;
            relaxCore(core, w, assumptions);
            if (!rebuildWeightSolver(weight_strategy)) return zb::result_status::error;
            continue;
        }
        if (r != zb::result_status::sat) return stopped_search_status(*this, r);
        ++sat_calls;
        const zb::zb_vector<glcs::lbool>& model = glcs_unit->get_model();
        // The count is taken afresh by each rebuild, and a rebuild follows each relaxCore, so
        // copies made by splitting are reflected on both sides of this test.
        if (current_soft_count == maxsat_formula->soft_clauses.size()) {
            // Every soft clause is in: this model is optimal.
            keep_model(model);
            printBound(ub_cost);
            return zb::result_status::optimum;
        }
        updateCurrentWeight(weight_strategy);
        if (computeCostWitness(model) < ub_cost) {
            keep_model(model);
            printBound(ub_cost);
        }
        // The bounds can meet while lighter soft clauses are still left out of the solver; the
        // stored model is optimal even so.
        if (ub_cost == lb_cost) return zb::result_status::optimum;
        if (!rebuildWeightSolver(weight_strategy)) return zb::result_status::error;
    }
}

// The literal a becomes part of the clause in the solver, so assuming ¬a switches the clause on.
// The table is indexed by a itself, and soft_of therefore recognises a core's literal in that
// polarity only.
void WBO::initAssumptions(zb::zb_vector<glcs::Lit>& list) {
    auto& softs = maxsat_formula->soft_clauses;
    for (std::size_t i = 0; i < softs.size(); ++i) {
        const glcs::Lit a = maxsat_formula->newLiteral(false);
        softs[i].assumption_var = a;
        const auto c = static_cast<std::size_t>(glcs::toInt(a));
        // The table at least doubles when it grows: from 10 entries, code 12 makes it 20 and code
        // 30 makes it 31.
        if (c >= m_soft_of.size()) m_soft_of.resize(std::max(c + 1, 2 * m_soft_of.size()), 0);
        m_soft_of[c] = static_cast<int>(i) + 1;
        list.push_back(~a);
    }
}

bool WBO::rebuildHardSolver() { return rebuild(soft_part::none, "rebuild solver: Invalid solver (cdst_solver = %s)"); }

bool WBO::rebuildSolver() { return rebuild(soft_part::all, "rebuild solver: Invalid solver (cdst_solver = %s)"); }

bool WBO::rebuildWeightSolver(int /*strategy*/) {
    return rebuild(soft_part::weighted, "rebuild weight solver: Invalid solver (cdst_solver = %s)");
}

// Variables go in before the clauses that use them. var_count is read afresh here, so literals
// created since the previous rebuild are covered.
bool WBO::rebuild(soft_part part, const char* text) {
    if (!cdst_solver) {
        glcs_unit.reset();
        glcs_unit = new_glcs_solver();
    }
    if (!glcs_unit) {
        ZB_LOG_AS(msat, error, "rebuildSolver", text, cdst_solver ? "true" : "false");
        return false;
    }
    MaxSATFormula& f = *maxsat_formula;
    // The new solver is reserved to its final size; clauses go over from the
    // formula's own arrays, the soft ones through one reused buffer.
    const std::size_t softs = part == soft_part::none ? 0 : f.soft_clauses.size();
    reserve_sat_variables(static_cast<std::size_t>(f.var_count), f.hard_clauses.size() + softs, solver_unit_type::glcs);
    new_sat_variables(glcs_unit, static_cast<std::size_t>(f.var_count));
    for (const Hard& h : f.hard_clauses) glcs_unit->addClause(h.clause);
    // Clauses added here join the formula's hard clauses after the loop above has copied them, so
    // they reach the solver at the next rebuild.
    if (part != soft_part::none && symmetry_enabled) symmetryBreaking();
    if (part == soft_part::weighted) current_soft_count = 0;
    if (part != soft_part::none) {
        for (const Soft& s : f.soft_clauses) {
            if (part == soft_part::weighted) {
                // The assumption of a clause left out is still passed to the solver, but it occurs
                // in no loaded clause and so cannot cause a conflict.
                if (s.weight < f.max_soft_weight) continue;
                ++current_soft_count;
            }
            m_clause.assign_from(s.clause);
            m_clause.insert_to_end(s.relaxation_vars);
            m_clause.push_back(s.assumption_var);
            glcs_unit->addClause(m_clause);
        }
    }
    return encode_constraints(*this, true);
}

// The lightest soft clause sets the price, because at least one clause of the core must be
// violated: weights 5, 3 and 7 give 3.
weight_t WBO::computeCostCore(const zb::zb_vector<glcs::Lit>& core) const {
    if (maxsat_formula->problem_type == 0) return 1;
    weight_t w = c_weight_max;
    for (glcs::Lit l : core) {
        const int s = soft_of(l);
        if (s >= 0) w = std::min(w, maxsat_formula->soft_clauses[static_cast<std::size_t>(s)].weight);
    }
    return w;
}

// A clause of weight w simply gains a relaxation literal. A heavier one keeps its remaining weight
// under its old assumption, while a copy of weight w gets the new relaxation literal and an
// assumption of its own. With w = 3, a clause of weight 5 becomes one of weight 2 and a relaxed
// copy of weight 3. The exactly-one constraint at the end then lets one clause of the core be
// violated for the price just paid.
void WBO::relaxCore(const zb::zb_vector<glcs::Lit>& core, weight_t w, zb::zb_vector<glcs::Lit>& list) {
    zb::zb_vector<glcs::Lit> relax;
    auto& softs = maxsat_formula->soft_clauses;
    for (glcs::Lit l : core) {
        const int si = soft_of(l);
        if (si < 0) continue;
        const auto i = static_cast<std::size_t>(si);
        if (softs[i].weight == w) {
            const glcs::Lit r = maxsat_formula->newLiteral(false);
            softs[i].relaxation_vars.push_back(r);
            relax.push_back(r);
            if (symmetry_enabled) symmetryLog(i);
            continue;
        }
        softs[i].weight -= w;
        const glcs::Lit r = maxsat_formula->newLiteral(false);
        relax.push_back(r);
        // Both lists are copied first, because addSoftClause appends to the very container that
        // holds them. The copy keeps the earlier relaxation literals, and with them the freedom
        // that earlier cores paid for.
        const zb::zb_vector<glcs::Lit> lits(softs[i].clause);
        zb::zb_vector<glcs::Lit> vars(softs[i].relaxation_vars);
        vars.push_back(r);
        maxsat_formula->addSoftClause(w, lits, vars);
        const glcs::Lit a = maxsat_formula->newLiteral(false);
        const std::size_t n = softs.size() - 1;
        softs[n].assumption_var = a;
        const auto c = static_cast<std::size_t>(glcs::toInt(a));
        if (c >= m_soft_of.size()) m_soft_of.resize(std::max(c + 1, 2 * m_soft_of.size()), 0);
        m_soft_of[c] = static_cast<int>(n) + 1;
        list.push_back(~a);
        if (symmetry_enabled) symmetryLog(n);
    }
    encodeEO(relax);
    core_size_sum += core.size();
}

// Ladder encoding: y[j] is true exactly when one of x[0] to x[j] is, no x may follow a true y, and
// the last x must differ from the last y. For three literals, y[0] equals x[0], y[1] equals x[0]
// or x[1], and x[2] is the negation of y[1], in eight clauses. They are stored in the formula, so
// later rebuilds load them too.
void WBO::encodeEO(const zb::zb_vector<glcs::Lit>& x) {
    const std::size_t n = x.size();
    if (n == 0) return;
    auto add = [&](std::initializer_list<glcs::Lit> lits) {
        zb::zb_vector<glcs::Lit> c;
        for (glcs::Lit l : lits) c.push_back(l);
        maxsat_formula->addHardClause(c);
    };
    // A core of a single soft clause has its relaxation literal forced true, so that relaxed
    // clause constrains nothing any more.
    if (n == 1) {
        add({x[0]});
        return;
    }
    zb::zb_vector<glcs::Lit> y;
    for (std::size_t j = 0; j + 1 < n; ++j) y.push_back(maxsat_formula->newLiteral(false));
    add({x[0], ~y[0]});
    add({~x[0], y[0]});
    for (std::size_t j = 1; j + 1 < n; ++j) {
        add({~y[j - 1], y[j]});
        add({x[j], ~y[j], y[j - 1]});
        add({~x[j], y[j]});
        add({~x[j], ~y[j - 1]});
    }
    add({x[n - 1], y[n - 2]});
    add({~x[n - 1], ~y[n - 2]});
}

// Takes the largest weight strictly below the given one, or 1 if there is none: among 8, 5 and 2,
// a weight of 8 gives 5, and 2 gives 1.
weight_t WBO::findNextWeight(weight_t weight) const {
    weight_t next = 0;
    for (const Soft& s : maxsat_formula->soft_clauses) {
        if (s.weight < weight && s.weight > next) next = s.weight;
    }
    return next == 0 ? 1 : next;
}

// Picks the first threshold at which soft clauses outnumber distinct weights by more than 1.25 to
// 1. With weights 8, 5, 5 and 2, the threshold 8 gives 1/1, and 5 gives 3/2, so 5 is taken. While
// sat_calls is 1 the given weight is itself a candidate; later the search starts strictly below
// it.
weight_t WBO::findNextWeightDiversity(weight_t weight) const {
    // Distinct weights sorted once, heaviest first, with the number of soft
    // clauses at or above each; every candidate is then a lookup.
    std::vector<weight_t> all;
    all.reserve(maxsat_formula->soft_clauses.size());
    for (const Soft& s : maxsat_formula->soft_clauses) all.push_back(s.weight);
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
    bool descend = false;
    weight_t w = weight;
    for (;;) {
        const weight_t c = (sat_calls > 1 || descend) ? findNextWeight(w) : w;
        // In the descending list this finds the first weight below c, so d is the number of
        // distinct weights at or above c.
        const auto d = static_cast<std::size_t>(
            std::upper_bound(distinct.begin(), distinct.end(), c, std::greater<>()) - distinct.begin());
        const std::uint64_t n = d == 0 ? 0 : at_least[d - 1];
        if (d != 0 && static_cast<float>(n) / static_cast<float>(d) > 1.25F) return c;
        // Every soft clause is already covered, so a lower threshold would add nothing.
        if (n == all.size()) return c;
        if (sat_calls == 1) descend = true;
        // At 1 nothing is lower (weights of 0 never join a stratum).
        if (c == 1 || (sat_calls <= 1 && !descend)) return c;
        w = c;
    }
}

// Weights of 0 are passed over, since a lowest weight of 0 would keep the fallback in
// updateCurrentWeight from being taken.
weight_t WBO::lowest_weight() const {
    weight_t lowest = c_weight_max;
    for (const Soft& s : maxsat_formula->soft_clauses)
        if (s.weight != 0) lowest = std::min(lowest, s.weight);
    return lowest;
}

// Under strategy 2, weights 9, 7 and 4 have ratio 1 at each step, so the diversity rule falls to
// 4, the lowest; the fallback then takes 7 instead. Strategies other than 1 and 2 leave the
// threshold alone.
void WBO::updateCurrentWeight(int strategy) {
    weight_t w = maxsat_formula->max_soft_weight;
    if (strategy == 2) {
        w = findNextWeightDiversity(w);
        // Where the weights are (nearly) all distinct the diversity rule
        // finds no stratum and takes every soft clause at once. Each core
        // then splits the heavier clauses of its own by its lightest weight,
        // and the copies multiply core after core: a formula of 19 variables
        // and 19 weights went past a minute. The weight-based step takes
        // over there, one weight at a time, as strategy 1 does.
        if (w <= lowest_weight()) w = findNextWeight(maxsat_formula->max_soft_weight);
    } else if (strategy == 1) {
        w = findNextWeight(w);
    } else {
        return;
    }
    if (w != maxsat_formula->hard_weight) maxsat_formula->max_soft_weight = w;
}

void WBO::initSymmetry() {
    soft_core_ids.assign(maxsat_formula->soft_clauses.size(), {});
    soft_relax_lits.assign(maxsat_formula->soft_clauses.size(), {});
}

// Each row keeps two parallel lists, core numbers and the relaxation literals gained in those
// cores. unsat_calls is the core number, so it must be raised, and the new literal appended to the
// clause, before this call. A row is queued once its clause has been in two cores.
void WBO::symmetryLog(std::size_t i) {
    if (symmetry_clause_count >= symmetry_limit) return;
    if (i >= soft_core_ids.size()) {
        soft_core_ids.resize(i + 1);
        soft_relax_lits.resize(i + 1);
    }
    soft_core_ids[i].push_back(unsat_calls);
    soft_relax_lits[i].push_back(maxsat_formula->soft_clauses[i].relaxation_vars.back());
    if (soft_core_ids[i].size() >= 2) repeated_soft_rows.push_back(static_cast<int>(i));
}

// For soft clauses that met in an earlier core and again in the latest one, forbids one of two
// mirrored choices. If A got r1 and then r5, and B got r2 and then r6, the clause (¬r1 ∨ ¬r6)
// rules out relaxing A in the earlier core and B in the latest, while the reverse stays possible.
// The queue is emptied on each exit, so a rebuild handles only rows logged since the one before.
void WBO::symmetryBreaking() {
    if (repeated_soft_rows.empty() || symmetry_clause_count >= symmetry_limit) {
        repeated_soft_rows.clear();
        return;
    }
    // Core numbers run up to unsat_calls and index these tables directly, hence the extra slot.
    const auto k = static_cast<std::size_t>(unsat_calls) + 1;
    std::vector<zb::zb_vector<glcs::Lit>> earlier(k);
    std::vector<zb::zb_vector<glcs::Lit>> current(k);
    std::vector<int> order;
    std::vector<int> touched;
    zb::zb_vector<glcs::Lit> clause;
    for (int p : repeated_soft_rows) {
        const auto row = static_cast<std::size_t>(p);
        const auto& ids = soft_core_ids[row];
        const auto& lits = soft_relax_lits[row];
        touched.clear();
        for (std::size_t j = 0; j + 1 < ids.size(); ++j) {
            const auto c = static_cast<std::size_t>(ids[j]);
            touched.push_back(ids[j]);
            if (earlier[c].empty()) order.push_back(ids[j]);
            earlier[c].push_back(lits[j]);
        }
        // One entry per earlier core keeps the two tables aligned: the same position in earlier[c]
        // and current[c] belongs to the same soft clause.
        for (int c : touched) current[static_cast<std::size_t>(c)].push_back(lits.back());
    }
    for (int cn : order) {
        const auto c = static_cast<std::size_t>(cn);
        for (std::size_t a = 0; a < earlier[c].size(); ++a) {
            for (std::size_t b = a + 1; b < current[c].size(); ++b) {
                const glcs::Lit x = earlier[c][a];
                const glcs::Lit y = current[c][b];
                const std::pair<int, int> key{std::min(glcs::var(x), glcs::var(y)), std::max(glcs::var(x), glcs::var(y))};
                // The key is ordered by variable, so a pair met again in either order adds no
                // clause and does not count towards the limit.
                if (!symmetry_pairs.insert(key).second) continue;
                clause.clear();
                clause.push_back(~x);
                clause.push_back(~y);
                maxsat_formula->addHardClause(clause);
                if (++symmetry_clause_count >= symmetry_limit) {
                    repeated_soft_rows.clear();
                    return;
                }
            }
        }
    }
    repeated_soft_rows.clear();
}

}  // namespace omsat
