#pragma once
// omsat::CBLIN: the core-boosted linear search. After a satisfiability check
// of the hard clauses (soft clauses as phase preferences) it runs one of
// three strategies: 0 stratified core-guided search, 1 core-guided phases
// under a time budget then a SAT-UNSAT linear search over a pseudo-Boolean
// encoding of the objective with varying resolution, 2 the linear search at
// once. It runs on either SAT unit; each unit has its own working copy of
// the formula (index 0 GLCS, 1 CDST), only the chosen one is searched.

#include <cstdint>
#include <set>
#include <vector>

#include "core/base/zb_vector.h"
#include "model/cnf_storage.h"
#include "solvers/ziru/base/maxsat.h"
#include "solvers/ziru/formula/cblin_formula.h"

namespace omsat {

class CBLIN : public MaxSAT {
public:
    CBLIN() = default;

    bool init() override;
    zb::result_status search() override;

    // ---- driver ----
    zb::result_status big_search(solver_unit_type unit);
    void create_formula_data(const std::shared_ptr<MaxSATFormula>& formula, solver_unit_type unit);
    void updateSolver(cblin_formula& formula, solver_unit_type unit);
    void resetSolver(cblin_formula& formula);
    double get_single_search_time_limit(solver_unit_type unit) const;
    bool setup_timers(solver_unit_type unit);
    bool update_time_limit(solver_unit_type unit);
    cblin_formula* formula_of(solver_unit_type unit) const;

    // ---- core-guided phase ----
    zb::result_status base_unsat_search(solver_unit_type unit);
    zb::result_status unsatSearch(solver_unit_type unit);
    bool softsSatisfied(solver_unit_type unit);
    void clearFixingsonSoft(solver_unit_type unit);
    bool checkModel(solver_unit_type unit, bool update_limits);
    void print_bound(weight_t cost, const cblin_formula& formula);
    zb::result_status weightDisjointCores(cblin_formula& formula);
    zb::result_status weightSearch(solver_unit_type unit);
    zb::result_status getModelAfterCG(cblin_formula& formula);

    // ---- linear phase ----
    zb::result_status coreGuidedLinearSearch(solver_unit_type unit);
    zb::result_status linearSearch(solver_unit_type unit);
    zb::result_status set_pb_encodings(cblin_formula& formula);
    zb::result_status initialize_pb_constraint(weight_t k, cblin_formula& formula);
    bool updateBoundLinSearch(weight_t k, cblin_formula& formula);
    // One SAT call under the best model's values of the non-soft variables;
    // its answer (10 when the fresh encoding agrees with the best model).
    zb::result_status setCardVars(bool cut, cblin_formula& formula);
    void extendBestModel(cblin_formula& formula);
    void savePhase(solver_unit_type unit);

    // ---- costs ----
    weight_t computeCostOfModel(const zb::zb_vector<glcs::lbool>& model, cblin_formula& formula);
    std::int64_t computeCostReducedWeights(const zb::zb_vector<glcs::lbool>& model, const cblin_formula& formula) const;
    bool minimize_linear_solution(const zb::zb_vector<glcs::lbool>& model, cblin_formula& formula);

    // ---- warm-start values ----
    using prefatory_set = std::set<int, zb::abs_less<int>>;
    static bool insert_to_prefatory_set(prefatory_set& set, int value);
    static bool replace_prefatory_value(prefatory_set& set, int value);
    bool merge_soft_clauses_prefatory(solver_unit_type unit, prefatory_set& set);

    std::vector<std::shared_ptr<cblin_formula>> formulas;
    std::uint8_t search_strategy = 1;
    double global_time_limit = 1.0;
    double cg_phase_time_limit = -1.0;
    bool reinit_solver = false;
    bool relax_stratification = false;
    bool var_resolution = false;
    bool inc_var_resolution = false;
    zb::zb_vector<glcs::Lit> assumptions;
    zb::zb_vector<glcs::Lit> obj_lits;
    zb::zb_vector<weight_t> obj_coeffs;
    weight_t pb_rhs = 0;
    double search_start_time = 0.0;
    std::uint64_t limit_update_count = 0;
    double last_limit_update_time = 0.0;
    int cost_mismatch_count = 0;
    int cost_mismatch_count_linear = 0;
    bool reconstruct_costs = false;
    bool check_original_cost = false;
    bool minimize_solutions = false;
    int minimize_strategy = 0;

private:
    zb::result_status timed_out_linear();
    // The global timer has run out (or was stopped after running out).
    bool time_is_up() const;

    solver_unit_type m_unit = solver_unit_type::cdst;
};

}  // namespace omsat
