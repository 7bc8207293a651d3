#include "solvers/linh/presolve/PresolveComponent.h"

#include "solvers/linh/presolve/HgPresolve.h"

namespace linh {

void PresolveComponentData::clear() {
    is_valid = false;
    postsolveStack = presolve::HgPostsolveStack();
    reducedLp.clear();
    postsolveSolution.clear();
    postsolveBasis.clear();
}

HgStatus PresolveComponent::init(const HgLp& lp, HgTimer& runTimer, bool) {
    data.postsolveStack.initializeIndexMaps(lp.num_row_, lp.num_col_);
    data.reducedLp = lp;
    timer = &runTimer;
    return HgStatus::kOk;
}

HgPresolveStatus PresolveComponent::run() {
    presolve::HgPresolve presolve;
    HgPresolveStatus status;
    if (!presolve.okSetInput(data.reducedLp, *options, options->presolve_reduction_limit, timer)) {
        // A matrix with a repeated entry is declined, so that the caller
        // solves the LP as it stands.
        status = presolve.inputWasRefused() ? HgPresolveStatus::kNotPresolved : HgPresolveStatus::kOutOfMemory;
    } else {
        presolve.setSolverName(solverName);
        presolve.run(data.postsolveStack);
        data.presolveLog = presolve.getPresolveLog();
        status = presolve.getPresolveStatus();
    }
    presolveStatus = status;
    return status;
}

void PresolveComponent::clear() { data.clear(); }

void PresolveComponent::negateReducedLpColDuals() {
    const int numCol = data.reducedLp.num_col_;
    std::vector<double>& colDual = data.postsolveSolution.col_dual;
    for (int col = 0; col < numCol && static_cast<std::size_t>(col) < colDual.size(); ++col)
        colDual[static_cast<std::size_t>(col)] = -colDual[static_cast<std::size_t>(col)];
}

}  // namespace linh
