/*
 * Keeps the search state of a weighted MaxSAT run beside its clauses: which soft clauses are
 * assumed, how cores lower their weights and which clauses can be made hard. One weight level,
 * stored in max_soft_weight, steers it: calc_assumptions and initRelaxation take only soft clauses
 * at or above the level, and the division-factor and next-weight methods move it down. Most of
 * those choices read a summary of the weights that make_levels builds afresh. relax_core and
 * hardenClauses bring weights to zero and count them in removed_softs, which the completeness
 * tests subtract from the clause total.
 */
#include "solvers/ziru/formula/cblin_formula.h"

#include <cinttypes>
#include <string>

#include "core/services/log.h"
#include "solvers/ziru/param/ziru_param.h"

namespace omsat {

cblin_formula::cblin_formula() : MaxSATFormula(maxsat_formula_type::cblin) {
    var_resolution = ziru_param::get_bool(ziru_param::core_g_var_resolution);
    var_resolution_cg = ziru_param::get_bool(ziru_param::core_g_var_resolution_cg);
    linear_strategy = ziru_param::get_int(ziru_param::core_g_linear_strategy);
    weight_strategy = ziru_param::get_int(ziru_param::wbo_weight_strategy);
    if (weight_strategy == 0) weight_strategy = 1;
    reinit_solver = ziru_param::get_bool(ziru_param::core_g_reinit_solver);
}

}  // namespace omsat

namespace omsat {

// Clauses, bounds and the weight level stay. With added_soft_count at 0, calc_assumptions and
// hardenClauses see no soft clauses until the added counters are updated again.
void cblin_formula::reset() {
    added_hard_count = 0;
    added_soft_count = 0;
    added_var_count = 0;
    model_time = 0.0;
    assumptions.clear();
    unsat_calls = 0;
    removed_softs = 0;
    relaxed_lits = 0;
    linear_phase = false;
}

// Assuming ~assumption_var asks the solver to satisfy that soft clause. Only the first
// added_soft_count clauses take part, so those appended since the last counter update wait. The
// count is kept because the level searches compare against it.
unsigned cblin_formula::calc_assumptions() {
    assumptions.clear();
    const weight_t w = current_weight();
    const auto n = std::min<std::size_t>(soft_clauses.size(), static_cast<std::size_t>(std::max<std::int64_t>(added_soft_count, 0)));
    for (std::size_t i = 0; i < n; ++i) {
        const Soft& s = soft_clauses[i];
        if (s.weight >= w && s.weight > 0 && s.assumption_var != glcs::lit_Undef) assumptions.push_back(~s.assumption_var);
    }
    assumptions_count = static_cast<std::uint32_t>(assumptions.size());
    return assumptions_count;
}

void cblin_formula::extend_assumptions(const std::vector<int>& values, bool merge) {
    // Decided once, before the loop: a list that starts empty takes every nonzero value unchecked,
    // even after it has begun to fill.
    const bool plain = !merge || assumptions.empty();
    for (int v : values) {
        if (v == 0) continue;
        const glcs::Lit l = dimacs_to_lit(v);
        if (plain) {
            assumptions.push_back(l);
            continue;
        }
        auto opposite = std::find(assumptions.begin(), assumptions.end(), ~l);
        // The newer value replaces its opposite in place, since assuming both l and ~l could never
        // succeed.
        if (opposite != assumptions.end()) {
            *opposite = l;
        } else if (std::find(assumptions.begin(), assumptions.end(), l) == assumptions.end()) {
            assumptions.push_back(l);
        }
    }
}

void cblin_formula::calc_soft_flags() {
    soft_flags.assign(static_cast<std::size_t>(std::max<std::int64_t>(var_count, 0)), false);
    for (const Soft& s : soft_clauses) {
        if (s.clause.empty()) continue;
        const auto v = static_cast<std::size_t>(glcs::var(s.clause[0]));
        if (v < soft_flags.size()) soft_flags[v] = true;
    }
}

// The core holds assumption literals in the polarity stored in assumption_to_soft; others are
// skipped here but still enter the encoding. Each matched clause pays w, and at weight 0 it loses
// its assumption literal, so it is not assumed again. encode_max_res then adds soft clauses that
// charge for further violations.
void cblin_formula::relax_core(const zb::zb_vector<glcs::Lit>& core, weight_t w) {
    for (glcs::Lit l : core) {
        auto it = assumption_to_soft.find(glcs::toInt(l));
        if (it == assumption_to_soft.end()) continue;
        Soft& s = soft_clauses[it->second];
        s.weight = s.weight >= w ? s.weight - w : 0;
        if (s.weight == 0) {
            s.assumption_var = glcs::lit_Undef;
            ++removed_softs;
        }
    }
    encode_max_res(core, w);
    relaxed_lits += static_cast<std::int32_t>(core.size());
}

// Each d[i] stands for "some core literal after i is true", and the new soft clause i is violated
// when core[i] and d[i] both hold. With three core literals, one true violates none of the new
// clauses and all three true violate two, so m true literals cost m - 1 times w on top of the w
// already taken. A core of one literal creates no new soft clause.
void cblin_formula::encode_max_res(const zb::zb_vector<glcs::Lit>& core, weight_t w) {
    const std::size_t k = core.size();
    if (k == 0) return;
    zb::zb_vector<glcs::Lit> d;
    for (std::size_t i = 0; i + 1 < k; ++i) d.push_back(newLiteral(false));
    if (linear_strategy == 0) addHardClause(core);
    zb::zb_vector<glcs::Lit> c;
    for (std::size_t i = 0; i + 2 < k; ++i) {
        // The direction from d[i] back to the core literals, like the core itself as a clause, is
        // written only under strategy 0. The clauses that force d[i] to true are always written,
        // and they are what makes the soft clauses charge.
        if (linear_strategy == 0) {
            c = {~d[i], d[i + 1], core[i + 1]};
            addHardClause(c);
        }
        c = {d[i], ~core[i + 1]};
        addHardClause(c);
        c = {d[i], ~d[i + 1]};
        addHardClause(c);
    }
    if (k >= 2) {
        c = {d[k - 2], ~core[k - 1]};
        addHardClause(c);
        c = {~d[k - 2], core[k - 1]};
        addHardClause(c);
    }
    for (std::size_t i = 0; i + 1 < k; ++i) {
        // c must be filled anew each round, because the call below extends it and leaves its own
        // unit clause in it.
        c = {~core[i], ~d[i]};
        addSoftClauseAndAssumptionVar(w, c);
    }
}

// Makes hard the soft clauses that no better solution can violate. With ub = 10 and lb = 7 the gap
// is 3: weight 4 is hardened, weight 2 stays, and weight 3 is hardened only if the current model
// satisfies its first literal, so that the known solution is not cut off. True means a scan took
// place, even if nothing was hardened.
bool cblin_formula::hardenClauses(const harden_callback& callback) {
    const auto gap = static_cast<std::int64_t>(ub - lb);
    // The second test catches a difference too large for a signed 64-bit integer.
    if (ub < lb || gap < 0) {
        ZB_LOG_AS(msat, error, "hardenClauses", "Invalid values: {UB = %s, LB = %s, (UB-LB) = %" PRId64 "} _ (solver = %s)",
                  std::string(weight_text(ub)).c_str(), std::string(weight_text(lb)).c_str(), gap,
                  solver_unit_name(unit_type));
        return false;
    }
    // harden_limit is the largest weight the last scan left soft, so at or below the gap no weight
    // can exceed it. The methods that choose a level set it back to the weight sum, which allows a
    // new scan.
    if (harden_limit <= static_cast<weight_t>(gap)) return false;
    const auto n = static_cast<std::size_t>(std::max<std::int64_t>(added_soft_count, 0));
    if (n > soft_clauses.size()) {
        ZB_LOG_AS(msat, error, "hardenClauses", "Invalid values: softs_added (%zu) > soft_clauses size (%zu) _ (solver = %s)",
                  n, soft_clauses.size(), solver_unit_name(unit_type));
        return false;
    }
    const bool store = reinit_solver || var_resolution;
    harden_limit = 0;
    const auto g = static_cast<weight_t>(gap);
    zb::zb_vector<glcs::Lit> unit(1);
    for (std::size_t i = 0; i < n; ++i) {
        Soft& s = soft_clauses[i];
        if (s.weight == 0) continue;
        const bool harden = s.weight > g || (s.weight == g && !s.clause.empty() && lit_true_in(s.clause[0]));
        if (!harden || s.assumption_var == glcs::lit_Undef) {
            harden_limit = std::max(harden_limit, s.weight);
            continue;
        }
        unit[0] = ~s.assumption_var;
        callback(unit, unit_type);
        if (store) addHardClause(unit);
        s.weight = 0;
        s.assumption_var = glcs::lit_Undef;
        ++removed_softs;
    }
    return true;
}

// A variable beyond the model, or one without a value, counts as not true.
bool cblin_formula::lit_true_in(glcs::Lit l) const {
    const auto v = static_cast<std::size_t>(glcs::var(l));
    if (v >= model.size()) return false;
    return glcs::sign(l) ? model[v] == glcs::l_False : model[v] == glcs::l_True;
}

// Weights 5, 5, 3, 1 give weights {5, 3, 1} and at_least {2, 3, 4}. Clauses of weight 0 are left
// out.
cblin_formula::levels cblin_formula::make_levels() const {
    levels l;
    std::vector<weight_t> all;
    all.reserve(soft_clauses.size());
    for (const Soft& s : soft_clauses) {
        if (s.weight > 0) all.push_back(s.weight);
    }
    std::sort(all.begin(), all.end(), std::greater<>());
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (l.weights.empty() || l.weights.back() != all[i]) {
            l.weights.push_back(all[i]);
            l.at_least.push_back(0);
        }
        l.at_least.back() = i + 1;
    }
    return l;
}

// Between two stored weights the count of the next larger one applies. For weights {5, 3, 1} with
// at_least {2, 3, 4}, count(3) is 3, count(4) is 2 and count(9) is 0.
std::uint64_t cblin_formula::levels::count(weight_t t) const {
    // weights is descending: the first index whose weight is below t.
    const auto it = std::lower_bound(weights.begin(), weights.end(), t, std::greater<>());
    const auto idx = static_cast<std::size_t>(it - weights.begin());
    if (idx < weights.size() && weights[idx] == t) return at_least[idx];
    return idx == 0 ? 0 : at_least[idx - 1];
}

std::uint64_t cblin_formula::levels::distinct(weight_t t) const {
    const auto it = std::upper_bound(weights.begin(), weights.end(), t, std::greater<>());
    return static_cast<std::uint64_t>(it - weights.begin());
}

weight_t cblin_formula::levels::below(weight_t w) const {
    const auto it = std::upper_bound(weights.begin(), weights.end(), w, std::greater<>());
    return it == weights.end() ? 1 : std::max<weight_t>(*it, 1);
}

// A level is good enough when it holds enough soft clauses per distinct weight, or when it already
// takes in all that remain. Five clauses over four weights give 1.25 and fail the strict test;
// four over three pass. Each distinct weight has at least one clause, so the ratio is never below
// 1 and the relaxed test accepts any level that reaches a weight.
bool cblin_formula::enough(const levels& l, weight_t t, bool relaxed) const {
    const std::uint64_t e = l.count(t);
    const std::uint64_t x = l.distinct(t);
    const float threshold = relaxed ? 0.9F : 1.25F;
    if (x != 0 && static_cast<float>(e) / static_cast<float>(x) > threshold) return true;
    return e == soft_clauses.size() - removed_softs;
}

bool cblin_formula::enoughSoftAboveWeight(weight_t t, bool relaxed) const { return enough(make_levels(), t, relaxed); }

// Clauses whose weight equals t are counted too.
std::int32_t cblin_formula::moreThanWeight(weight_t t) const { return static_cast<std::int32_t>(make_levels().count(t)); }

void cblin_formula::resetMaximumWeight() {
    weight_t m = 1;
    for (const Soft& s : soft_clauses) m = std::max(m, s.weight);
    set_current_weight(m);
}

weight_t cblin_formula::findNextWeight(weight_t w) const { return make_levels().below(w); }

// Walks down the distinct weights to a level with enough clauses per weight that also takes in
// more clauses than the last assumption count. The first satisfiable call may keep w itself; later
// ones start below it. 0 reports a failure, which updateCurrentWeight treats as "no change".
weight_t cblin_formula::findNextWeightDiversity(weight_t w) const {
    if (weight_strategy != 2) {
        ZB_LOG_AS(msat, error, "findNextWeightDiversity", "Weight strategy (%d) != WEIGHT DIVERSIFY", weight_strategy);
        return 0;
    }
    if (sat_calls == 0) {
        ZB_LOG_AS(msat, error, "findNextWeightDiversity", "Satisfiable list is empty.");
        return 0;
    }
    const levels l = make_levels();
    weight_t c = sat_calls == 1 ? w : l.below(w);
    const std::uint64_t complete = soft_clauses.size() - removed_softs;
    for (;;) {
        const std::uint64_t e = l.count(c);
        const std::uint64_t x = l.distinct(c);
        if (x != 0 && static_cast<float>(e) / static_cast<float>(x) > 1.25F && e > assumptions_count) return c;
        if (e == complete) return c;
        if (c <= 1) return 1;
        c = l.below(c);
    }
}

// Divides at least once before testing, so the start level itself is never tested. From 500 with
// factor 10 the candidates are 50 and 5, and then 0, which is returned as 1. division_factor must
// be at least 2, or the loops here and in top_level may not end.
weight_t cblin_formula::descent(weight_t start, bool relaxed) const {
    const levels l = make_levels();
    const auto f = static_cast<weight_t>(division_factor);
    weight_t t = start / f;
    while (t > 1 && !enough(l, t, relaxed)) t /= f;
    return t == 0 ? 1 : t;
}

// The largest power of division_factor not above the largest weight: 750 with factor 10 gives 100.
// Comparing m / p with f, instead of p * f with m, keeps the product from overflowing.
weight_t cblin_formula::top_level() const {
    weight_t m = 1;
    for (const Soft& s : soft_clauses) m = std::max(m, s.weight);
    if (m == hard_weight) m = current_weight();
    const auto f = static_cast<weight_t>(division_factor);
    weight_t p = 1;
    while (m / p >= f) p *= f;
    return p;
}

void cblin_formula::updateDivisionFactor(bool relaxed) { set_current_weight(descent(current_weight(), relaxed)); }

void cblin_formula::updateCurrentWeight(bool relaxed) {
    harden_limit = sum_soft_weight;
    weight_t next = 0;
    if (var_resolution_cg) {
        next = descent(current_weight(), relaxed);
    } else if (weight_strategy == 2) {
        next = findNextWeightDiversity(current_weight());
    } else if (weight_strategy == 1) {
        next = findNextWeight(current_weight());
    } else {
        return;
    }
    // A failed diversity search keeps the level where it is.
    if (next != 0) set_current_weight(next);
}

// Unlike descent, this tests the top level itself before dividing, so the search can start there.
void cblin_formula::setup_division_factor(bool relaxed) {
    harden_limit = sum_soft_weight;
    if (!var_resolution_cg) {
        updateCurrentWeight(relaxed);
        return;
    }
    const levels l = make_levels();
    weight_t t = top_level();
    const auto f = static_cast<weight_t>(division_factor);
    while (t > 1 && !enough(l, t, relaxed)) t = std::max<weight_t>(t / f, 1);
    set_current_weight(t);
}

void cblin_formula::initializeDivisionFactor(bool use_var_resolution, bool relaxed) {
    harden_limit = sum_soft_weight;
    if (!use_var_resolution) {
        // Level 1 takes in every soft clause with a positive weight.
        set_current_weight(1);
        return;
    }
    const levels l = make_levels();
    weight_t t = top_level();
    const auto f = static_cast<weight_t>(division_factor);
    while (t > 1 && !enough(l, t, relaxed)) t = std::max<weight_t>(t / f, 1);
    set_current_weight(t);
}

void cblin_formula::updateDivisionFactorLinear() {
    const levels l = make_levels();
    const auto f = static_cast<weight_t>(division_factor);
    weight_t t = current_weight();
    // Skips levels that admit as many soft clauses as the last selection, since they would add
    // nothing new to it.
    do {
        t /= f;
    } while (t > 1 && l.count(t) == assumptions_count);
    set_current_weight(t == 0 ? 1 : t);
}

// Expresses the weights in units of the level, rounded down: at level 10 the weights 25, 10 and 7
// become 2, 1 and nothing. The quotients are exact at level 1. The level is at least 1, so the
// division is defined.
void cblin_formula::initRelaxation(zb::zb_vector<glcs::Lit>& lits, zb::zb_vector<weight_t>& weights) {
    lits.clear();
    weights.clear();
    assumptions_count = 0;
    const weight_t w = current_weight();
    for (const Soft& s : soft_clauses) {
        const weight_t q = s.weight / w;
        if (q == 0 || s.assumption_var == glcs::lit_Undef) continue;
        lits.push_back(s.assumption_var);
        weights.push_back(q);
        ++assumptions_count;
    }
    // Marks the problem as weighted, so that computeCostCore reads the real weights instead of
    // returning 1.
    problem_type = 1;
}

}  // namespace omsat
