#pragma once
// HgSeparation: the cutting-plane driver. A separation round separates
// implied-bound and clique cuts into the cut pool, propagates the domain and
// re-solves the LP, runs the separators of its list (tableau, path
// aggregation, mod-k) into the pool, then moves the violated pool cuts into
// the LP, re-solves it and ages its cut rows. `separate` repeats rounds at a
// search node while the LP bound keeps improving. The owner attaches the MIP
// data's LP relaxation right after construction.

#include <memory>
#include <vector>

#include "solvers/linh/mip/pools/HgCutPool.h"
#include "solvers/linh/mip/lprelax/HgLpRelaxation.h"
#include "solvers/linh/mip/cuts/HgSeparator.h"

namespace linh {

class HgDomain;
class HgMipSolver;

class HgSeparation {
public:
    explicit HgSeparation(const HgMipSolver& mipsolver);
    ~HgSeparation();

    void setLpRelaxation(HgLpRelaxation* lp) { lpRelaxation = lp; }

    // One round on `domain`; returns the domain changes of its propagation
    // steps plus the pool cuts added to the LP, 0 when it found the node
    // infeasible (status 2) or stopped at once. `status` gets the status of
    // the round's last LP solve.
    int separationRound(HgDomain& domain, HgLpRelaxation::Status& status);

    // Separation at a search node on its local domain.
    void separate(HgDomain& localdom);

    const std::vector<std::unique_ptr<HgSeparator>>& getSeparators() const { return separatorList; }

private:
    // Propagates `domain`, removes fixed literals from the clique table and
    // re-solves the LP while the domain has changed columns; returns the number
    // of changed columns, or -1 when the node is infeasible or the LP unusable.
    int propagateAndResolve(HgDomain& domain, HgLpRelaxation::Status& status);
    void rootRedcostFixing(HgDomain& domain, HgLpRelaxation::Status status);

    int impliedBoundClockIndex = -1;
    int cliqueClockIndex = -1;
    std::vector<std::unique_ptr<HgSeparator>> separatorList;
    HgCutSet poolCutSet;
    HgLpRelaxation* lpRelaxation = nullptr;
};

}  // namespace linh
