#pragma once
// HgSpxDual: LINH's dual simplex solver. The kernel builds one on itself for
// each dual solve, calls solve() once and destroys it; all lasting simplex
// state (basis, factor, work arrays, edge weights) stays in the kernel.

#include "solvers/linh/util/HgStatus.h"

namespace linh {

class SimplexDataK;

class HgSpxDual {
public:
    explicit HgSpxDual(SimplexDataK& kernel_) : kernel(kernel_) {}

    // Solves the kernel's LP from its current basis; force_phase2 starts in
    // phase 2 (the primal clean-up asks for it).
    HgStatus solve(bool force_phase2 = false);

    SimplexDataK& kernel;
};

}  // namespace linh
