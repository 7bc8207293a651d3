#pragma once
// PrimalSimplexK: LINH's primal simplex. It works on a simplex kernel, which
// owns every lasting piece of state; one object is made per solve, `solve`
// is called once and the object is destroyed.

#include "solvers/linh/util/HgStatus.h"

namespace linh {

class SimplexDataK;
class HgSimplexAnalysis;

class PrimalSimplexK {
public:
    explicit PrimalSimplexK(SimplexDataK& kernel);
    // Runs the primal simplex on the kernel's LP from its current basis;
    // `force_phase2` starts in phase 2 whatever the primal infeasibilities.
    HgStatus solve(bool force_phase2 = false);

private:
    SimplexDataK& kernel;
    HgSimplexAnalysis* analysis = nullptr;
};

}  // namespace linh
