#include "solvers/linh/presolve/PresolveComponent.h"

#include <cstddef>
#include <utility>

#include "solvers/linh/presolve/HgPresolve.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace linh {

namespace {

// Models from this many nonzeros return the store's memory after presolve.
constexpr std::size_t kTrimNonzeros = 100000;

}  // namespace

void PresolveComponentData::clear() {
    is_valid = false;
    postsolveStack = presolve::HgPostsolveStack();
    reducedLp.clear();
    postsolveSolution.clear();
    postsolveBasis.clear();
}

void PresolveComponentData::releaseUnreducedCopy() {
    HgLp dimensions;
    dimensions.num_col_ = reducedLp.num_col_;
    dimensions.num_row_ = reducedLp.num_row_;
    reducedLp = std::move(dimensions);
}

HgStatus PresolveComponent::init(const HgLp& lp, HgTimer& runTimer, bool) {
    data.postsolveStack.initializeIndexMaps(lp.num_row_, lp.num_col_);
    // The store is loaded from lp's own matrix and the run writes the
    // reduced matrix into the copy, so the copy leaves the entries out.
    data.reducedLp.assignAllButMatrixEntries(lp);
    source = &lp;
    timer = &runTimer;
    return HgStatus::kOk;
}

HgPresolveStatus PresolveComponent::run() {
    HgPresolveStatus status;
    const HgSparseMatrix& matrix = source != nullptr ? source->a_matrix_ : data.reducedLp.a_matrix_;
    [[maybe_unused]] const bool largeStore = matrix.value_.size() >= kTrimNonzeros;
    {
        presolve::HgPresolve presolve;
        if (!presolve.okSetInput(data.reducedLp, matrix, *options, options->presolve_reduction_limit, timer)) {
            // A matrix with a repeated entry is declined, so that the caller
            // solves the LP as it stands.
            status = presolve.inputWasRefused() ? HgPresolveStatus::kNotPresolved : HgPresolveStatus::kOutOfMemory;
        } else {
            presolve.setSolverName(solverName);
            // An unreduced copy is dropped below, matrix and all.
            presolve.setExportUnreduced(false);
            presolve.run(data.postsolveStack);
            data.presolveLog = presolve.getPresolveLog();
            status = presolve.getPresolveStatus();
        }
    }
    presolveStatus = status;
    if (status == HgPresolveStatus::kNotReduced) data.releaseUnreducedCopy();
#ifdef __GLIBC__
    // A large store's memory, freed in many pieces between longer-lived
    // blocks, goes back to the system before the solve allocates its own,
    // which would otherwise come on top of it.
    if (largeStore) malloc_trim(0);
#endif
    return status;
}

void PresolveComponent::clear() {
    data.clear();
    source = nullptr;
}

void PresolveComponent::negateReducedLpColDuals() {
    const int numCol = data.reducedLp.num_col_;
    std::vector<double>& colDual = data.postsolveSolution.col_dual;
    for (int col = 0; col < numCol && static_cast<std::size_t>(col) < colDual.size(); ++col)
        colDual[static_cast<std::size_t>(col)] = -colDual[static_cast<std::size_t>(col)];
}

}  // namespace linh
