// HgImplications: construction of the store and the probing of literals.
#include "solvers/linh/mip/HgImplications.h"

#include "solvers/linh/mip/HgMipSolver.h"
#include "solvers/linh/mip/HgMipSolverData.h"

namespace linh {

// The solver's model must already be set, since the column count and the nonzero count are read
// here. The product is formed in 64 bits so that a large column count cannot overflow; 100 columns
// give a limit of 5,001,000.
HgImplications::HgImplications(const HgMipSolver& solver)
    : mergeBudget(0), numImplications(0), numVarBounds(0), maxVarBounds(0), mipsolver(&solver) {
    const int numCol = solver.model->num_col_;
    maxVarBounds = 10 * static_cast<std::int64_t>(numCol) + 5000000;
    resetStore(numCol);
}

// Clearing before resizing empties the bound containers of columns that existed before, not just
// of new ones.
void HgImplications::resetStore(int ncols) {
    const std::size_t n = static_cast<std::size_t>(ncols);
    implications.assign(2 * n, Implics());
    probingSubstituted.assign(n, 0);
    probingSubstitutions.clear();
    upperVarBounds.clear();
    upperVarBounds.resize(n);
    lowerVarBounds.clear();
    lowerVarBounds.resize(n);
    numImplications = 0;
    numVarBounds = 0;
    mergeBudget = mipsolver->model->a_matrix_.numNz();
}

// Needs mipData to be set, which the constructor does not.
bool HgImplications::isBinaryGlobally(int col) const { return mipsolver->mipData->domain.isBinary(col); }

bool HgImplications::computeImplications(int, bool) { return false; }

const std::vector<HgDomainChange>& HgImplications::getImplications(int col, bool val, bool& infeasible) {
    infeasible = false;
    // Two slots per column, value 0 first: column 3 at true is slot 7. The reference lasts only
    // until resetStore reassigns the store.
    return implications[2 * col + (val ? 1 : 0)].implics;
}

bool HgImplications::runProbing(int, int&) { return false; }

void HgImplications::applyImplications(HgDomain&, int, bool) {}

}  // namespace linh
