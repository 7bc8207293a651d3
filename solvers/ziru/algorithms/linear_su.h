#pragma once
// omsat::LinearSU: model-improving linear search on the GLCS unit. Every
// soft clause gets a relaxation literal; each model's cost becomes the upper
// bound and the objective (a cardinality constraint when unweighted, a
// pseudo-Boolean one when weighted) is bounded below it, until no better
// model exists. Weights that form a strict lexicographic hierarchy are
// searched level by level from the heaviest, each finished level kept as a
// cardinality constraint in the next level's solver.

#include <vector>

#include "solvers/ziru/base/maxsat.h"

namespace omsat {

class LinearSU : public MaxSAT {
public:
    bool init() override;
    zb::result_status search() override;

    zb::result_status normalSearch();
    zb::result_status bmoSearch();
    void initRelaxation();
    bool rebuildSolver(weight_t min_weight);
    bool rebuildBMO(const std::vector<zb::zb_vector<glcs::Lit>>& functions, const std::vector<int>& rhs,
                    weight_t weight);
    void savePhase();
    void printConfiguration1(bool bmo, int problem_type);

    int pb_encoding = 1;
    bool bmo_switch = true;
    zb::zb_vector<glcs::Lit> obj_lits;
    zb::zb_vector<weight_t> obj_coeffs;
    bool bmo = false;

private:
    void keep_model(const zb::zb_vector<glcs::lbool>& model);
};

}  // namespace omsat
