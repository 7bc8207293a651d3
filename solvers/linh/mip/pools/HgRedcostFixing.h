#pragma once
// Reduced-cost fixing of integral columns. At the root it keeps per column a
// ladder of "lurking" bounds, each valid once the objective cutoff falls to
// its threshold, and applies those that became valid to the global domain
// whenever the cutoff drops. At a search node it tightens the local domain
// directly from the node LP, recording binary fixings as reconvergence
// conflicts first when a dual proof of the cutoff exists.
// Bound values are kept as doubles holding exact integers; columns whose
// bounds lie beyond 2^53 in magnitude are left alone.
#include <map>
#include <utility>
#include <vector>

#include "solvers/linh/mip/domain/HgDomain.h"

namespace linh {

class HgMipSolver;
class HgLpRelaxation;

class HgRedcostFixing {
public:
    // Threshold (largest cutoff at which the bound holds) to bound value.
    using LurkingMap = std::multimap<double, double>;

    // Extends the lurking bounds from one root LP solution.
    void addRootRedcost(const HgMipSolver& mipsolver, const std::vector<double>& lpRedcost, double lpObjective);
    // Applies the lurking bounds valid at the current cutoff to the global
    // domain and propagates it.
    void propagateRootRedcost(const HgMipSolver& mipsolver);
    // Node fixing in a local domain from the LP relaxation's reduced costs,
    // measured from `lpBound`, the bound the LP's duals prove (not its
    // objective, which a point off its bounds within the tolerance may lift).
    static void propagateRedCost(const HgMipSolver& mipsolver, HgDomain& localdomain, const HgLpRelaxation& lp,
                                 double lpBound);
    // Every lurking bound still tighter than the global domain, as
    // (threshold, bound change); the caller compares with the cutoff.
    std::vector<std::pair<double, HgDomainChange>> getLurkingBounds(const HgMipSolver& mipsolver) const;

    const std::vector<LurkingMap>& getLurkingUpper() const { return lurkingUpper_; }
    const std::vector<LurkingMap>& getLurkingLower() const { return lurkingLower_; }

private:
    std::vector<LurkingMap> lurkingUpper_;
    std::vector<LurkingMap> lurkingLower_;
};

}  // namespace linh
