#pragma once
// omsat::MSU3: core-guided search for unweighted formulas on the GLCS unit.
// Soft clauses start as hard assumptions; each core makes its soft clauses
// relaxable, and one incremental totalizer over all relaxed soft clauses
// allows at most (lower bound) of them to be violated, through assumptions.
// The first model under the assumptions is optimal.

#include <vector>

#include "solvers/ziru/base/maxsat.h"

namespace omsat {

class MSU3 : public MaxSAT {
public:
    bool init() override;
    void printConfiguration() override;
    zb::result_status search() override;

    zb::result_status MSU3_iterative();
    void initRelaxation();
    bool rebuildSolver();

    zb::zb_vector<glcs::Lit> obj_lits;
    std::vector<bool> relaxed_soft;
};

}  // namespace omsat
