// HgImplications: variable bounds, their cleanup and remapping, and the implied-bound separation.
#include <cmath>

#include "solvers/linh/mip/HgImplications.h"
#include "solvers/linh/mip/HgMipSolver.h"
#include "solvers/linh/mip/HgMipSolverData.h"

namespace linh {

// Bounds offered here are dropped, so the getters below have nothing to choose from.
void HgImplications::addVUB(int, int, double, double, double, bool) {}
void HgImplications::addVLB(int, int, double, double, double, bool) {}
void HgImplications::addVUB(int, int, double, double) {}
void HgImplications::addVLB(int, int, double, double) {}
void HgImplications::strengthenVarBound(VarBound&, int) const {}

// Column -1 tells the caller there is no bound. The pair 0 * y + infinity restricts nothing even
// if it is evaluated, and the output argument is left unwritten.
std::pair<int, HgImplications::VarBound> HgImplications::getBestVub(int, const HgSolution&, double&) const {
    return {-1, VarBound{0.0, kHgInf}};
}

std::pair<int, HgImplications::VarBound> HgImplications::getBestVlb(int, const HgSolution&, double&) const {
    return {-1, VarBound{0.0, -kHgInf}};
}

// Both flags are written although the bound stays as it is, so a caller never reads an unset
// value.
void HgImplications::cleanupVub(int, int, VarBound&, double, bool& redundant, bool& infeasible, bool) const {
    redundant = false;
    infeasible = false;
}

void HgImplications::cleanupVlb(int, int, VarBound&, double, bool& redundant, bool& infeasible, bool) const {
    redundant = false;
    infeasible = false;
}

void HgImplications::cleanupVarbounds(int) {}
// Only the new column count is used; the index vectors are ignored, and resetStore starts again
// with empty containers and a fresh merge budget.
void HgImplications::rebuild(int ncols, const std::vector<int>&, const std::vector<int>&) { resetStore(ncols); }
void HgImplications::buildFrom(const HgImplications&) {}
void HgImplications::separateImpliedBounds(const HgLpRelaxation&, const std::vector<double>&, HgCutPool&, double) {}

}  // namespace linh
