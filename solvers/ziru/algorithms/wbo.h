#pragma once
// omsat::WBO: unsatisfiability-based search on the GLCS unit, rebuilt from
// the working formula before every SAT call. Each soft clause gets a fresh
// assumption literal; each core adds its smallest weight to the lower bound
// and relaxes its soft clauses by fresh literals tied by an exactly-one
// constraint (hard clauses of the formula), splitting heavier clauses.
// Weighted formulas may be stratified by weight or weight diversity;
// symmetry-breaking clauses keep soft clauses of several cores from taking
// interchangeable relaxations.

#include <set>
#include <utility>
#include <vector>

#include "solvers/ziru/base/maxsat.h"

namespace omsat {

class WBO : public MaxSAT {
public:
    bool init() override;
    zb::result_status search() override;

    zb::result_status unsatSearch();
    zb::result_status normalSearch();
    zb::result_status weightSearch();
    bool rebuildSolver();
    bool rebuildWeightSolver(int strategy);
    bool rebuildHardSolver();
    void initAssumptions(zb::zb_vector<glcs::Lit>& assumptions);
    void relaxCore(const zb::zb_vector<glcs::Lit>& core, weight_t weight, zb::zb_vector<glcs::Lit>& assumptions);
    void encodeEO(const zb::zb_vector<glcs::Lit>& lits);
    weight_t computeCostCore(const zb::zb_vector<glcs::Lit>& core) const;
    void updateCurrentWeight(int strategy);
    weight_t findNextWeight(weight_t weight) const;
    weight_t findNextWeightDiversity(weight_t weight) const;
    void initSymmetry();
    void symmetryLog(std::size_t soft_index);
    void symmetryBreaking();

    std::uint64_t current_soft_count = 0;
    int weight_strategy = 0;
    zb::zb_vector<glcs::Lit> assumptions;
    bool symmetry_enabled = true;
    zb::zb_vector<int> repeated_soft_rows;
    std::vector<zb::zb_vector<int>> soft_core_ids;
    std::vector<zb::zb_vector<glcs::Lit>> soft_relax_lits;
    std::set<std::pair<int, int>> symmetry_pairs;
    int symmetry_limit = 2147483647;
    int symmetry_clause_count = 0;

private:
    enum class soft_part { none, all, weighted };
    bool rebuild(soft_part softs, const char* text);
    // The best model so far and its cost in the lower bound's frame.
    void keep_model(const zb::zb_vector<glcs::lbool>& model);
    int soft_of(glcs::Lit l) const;
    // The lightest weight of a soft clause still in the formula.
    weight_t lowest_weight() const;

    std::vector<int> m_soft_of;  // by literal code: soft index + 1, 0 none
    zb::zb_vector<glcs::Lit> m_clause;
};

}  // namespace omsat
