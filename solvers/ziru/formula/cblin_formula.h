#pragma once
// omsat::cblin_formula: the working formula of the core-boosted linear
// search: a MaxSATFormula with the search state kept beside it.

#include <cstdint>
#include <vector>

#include "solvers/ziru/formula/maxsat_formula.h"

namespace omsat {

class cblin_formula : public MaxSATFormula {
public:
    cblin_formula();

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
};

}  // namespace omsat
