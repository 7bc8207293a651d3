#pragma once
// omsat::cblin_formula: the working formula of the core-boosted linear
// search: a MaxSATFormula with the search state kept beside it.

#include <cstdint>
#include <functional>
#include <vector>

#include <algorithm>

#include "solvers/ziru/formula/maxsat_formula.h"

namespace omsat {

class cblin_formula : public MaxSATFormula {
public:
    using harden_callback = std::function<void(const zb::zb_vector<glcs::Lit>&, solver_unit_type)>;

    cblin_formula();

    void reset();
    unsigned calc_assumptions();
    void add_lits_to_assumptions(const zb::zb_vector<glcs::Lit>& lits) { assumptions.insert_to_end(lits); }
    void extend_assumptions(const std::vector<int>& values, bool merge);
    void calc_soft_flags();
    void check_gap() {
        if (ub >= lb) min_gap = std::min(min_gap, ub - lb);
    }
    void relax_core(const zb::zb_vector<glcs::Lit>& core, weight_t w);
    void encode_max_res(const zb::zb_vector<glcs::Lit>& core, weight_t w);
    bool hardenClauses(const harden_callback& callback);
    void resetMaximumWeight();
    weight_t findNextWeight(weight_t w) const;
    weight_t findNextWeightDiversity(weight_t w) const;
    bool enoughSoftAboveWeight(weight_t t, bool relaxed) const;
    std::int32_t moreThanWeight(weight_t t) const;
    void updateDivisionFactor(bool relaxed);
    void updateDivisionFactorLinear();
    void setup_division_factor(bool relaxed);
    void initializeDivisionFactor(bool use_var_resolution, bool relaxed);
    void updateCurrentWeight(bool relaxed);
    void initRelaxation(zb::zb_vector<glcs::Lit>& lits, zb::zb_vector<weight_t>& weights);

    weight_t current_weight() const { return max_soft_weight; }
    // The stored current weight never drops below 1.
    void set_current_weight(weight_t w) { setMaximumWeight(std::max<weight_t>(w, 1)); }

    solver_unit_type unit_type = solver_unit_type::glcs;
    zb::zb_vector<glcs::Lit> assumptions;
    std::vector<bool> soft_flags;
    std::uint32_t unsat_calls = 0;
    std::uint32_t removed_softs = 0;
    std::int32_t relaxed_lits = 0;
    std::uint32_t assumptions_count = 0;
    std::uint32_t sat_calls = 0;
    weight_t ub = c_weight_max;
    weight_t lb = 0;
    weight_t min_gap = c_weight_max;
    weight_t harden_limit = 0;
    bool linear_phase = false;
    bool var_resolution = true;
    bool var_resolution_cg = false;
    std::int32_t linear_strategy = 2;
    std::int32_t weight_strategy = 2;
    std::int32_t division_factor = 10;
    bool reinit_solver = true;

private:
    // The soft weights at or above a level: count and distinct count, from
    // one sorted pass over the soft clauses.
    struct levels {
        std::vector<weight_t> weights;        // distinct, descending
        std::vector<std::uint64_t> at_least;  // soft clauses with weight >= weights[i]
        std::uint64_t count(weight_t t) const;
        std::uint64_t distinct(weight_t t) const;
        // Largest weight strictly below w, or 1.
        weight_t below(weight_t w) const;
    };
    levels make_levels() const;
    bool lit_true_in(glcs::Lit l) const;
    bool enough(const levels& l, weight_t t, bool relaxed) const;
    weight_t descent(weight_t start, bool relaxed) const;
    weight_t top_level() const;
};

}  // namespace omsat
