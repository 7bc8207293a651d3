// The heuristics frame: column order, target fixing rates, the neighbourhood
// measure, sub-MIP solves and the statistics handed to the solver data.
#include "solvers/linh/mip/HgPrimalHeuristics.h"

#include "solvers/linh/mip/HgMipSolverData.h"

namespace linh {

HeuristicNeighbourhood::HeuristicNeighbourhood(HgMipSolver& mipsolver, HgDomain& domain)
    : localdom(domain), numFixedAtStart(0), fixedCols(128), startCheckedChanges(0), nCheckedChanges(0), numTotal(0) {}

double HeuristicNeighbourhood::getFixingRate() { return 0.0; }

void HeuristicNeighbourhood::backtracked() {}

// The options pointer is read here, so the solver needs its options set before the heuristics are
// built. The seed goes through a cast to an unsigned 64-bit value: a negative option wraps round
// instead of failing, -1 becoming 2^64 - 1. Both observation sums start at 0 together with their
// counts, so an average of them is defined only once the count has left zero.
HgPrimalHeuristics::HgPrimalHeuristics(HgMipSolver& solver)
    : mipsolver(solver),
      totalRepairLps(0),
      totalRepairLpsFeasible(0),
      totalRepairLpIterations(0),
      lpIterations(0),
      successObservations(0.0),
      numSuccessObservations(0),
      infeasObservations(0.0),
      numInfeasObservations(0),
      randgen(static_cast<std::uint64_t>(solver.options->random_seed)) {}

void HgPrimalHeuristics::setupIntCols() {}
// A constant target: the success and infeasibility observations set up in the constructor have no
// influence on it.
double HgPrimalHeuristics::determineTargetFixingRate() { return 0.6; }
bool HgPrimalHeuristics::solveSubMip(const HgLp&, const HgBasis&, double, std::vector<double>, std::vector<double>, int,
                                     int, int) {
    return true;
}
void HgPrimalHeuristics::RENS(const std::vector<double>&) {}
void HgPrimalHeuristics::RINS(const std::vector<double>&) {}
void HgPrimalHeuristics::neighbourhoodDive(const std::vector<double>&, bool) {}
void HgPrimalHeuristics::rootReducedCost() {}
// Reads neither argument; the answer is false for every point.
bool HgPrimalHeuristics::tryRoundedPoint(const std::vector<double>&, int) { return false; }
void HgPrimalHeuristics::ziRound(const std::vector<double>&) {}
bool HgPrimalHeuristics::linesearchRounding(const std::vector<double>&, const std::vector<double>&, int) {
    return false;
}
void HgPrimalHeuristics::randomizedRounding(const std::vector<double>&) {}
void HgPrimalHeuristics::centralRounding() {}
void HgPrimalHeuristics::shifting(const std::vector<double>&) {}
void HgPrimalHeuristics::feasibilityPump() {}
void HgPrimalHeuristics::flushStatistics() {}

}  // namespace linh
