/*
 * Answers the calls for reduced cost fixing without acting on them: recording and propagation
 * leave the solver, the domain and the LP as they were, and the query for lurking bounds returns
 * an empty list.
 */
#include "solvers/linh/mip/HgRedcostFixing.h"

namespace linh {

void HgRedcostFixing::addRootRedcost(const HgMipSolver& /*mipsolver*/, const std::vector<double>& /*lpRedcost*/,
                                     double /*lpObjective*/) {}
void HgRedcostFixing::propagateRootRedcost(const HgMipSolver& /*mipsolver*/) {}
void HgRedcostFixing::propagateRedCost(const HgMipSolver& /*mipsolver*/, HgDomain& /*localdomain*/,
                                       const HgLpRelaxation& /*lp*/) {}
std::vector<std::pair<double, HgDomainChange>> HgRedcostFixing::getLurkingBounds(
    const HgMipSolver& /*mipsolver*/) const {
    return {};
}

}  // namespace linh
