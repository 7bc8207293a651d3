#pragma once
// HgPrimalHeuristics: the primal heuristics of the MIP solver (rounding,
// shifting, sub-MIP neighbourhoods, feasibility pump). The heuristics come
// with a later stage of the solver; each member keeps its call site in the
// driver, the root node and the search and finds nothing yet.
#include <vector>

namespace linh {

class HgMipSolver;

class HgPrimalHeuristics {
public:
    explicit HgPrimalHeuristics(HgMipSolver& solver) : mipSolver(solver) {}

    // Orders the integer columns for the rounding heuristics.
    void setupIntCols() {}
    void randomizedRounding(const std::vector<double>& relaxationsol) {}
    void centralRounding() {}
    void ziRound(const std::vector<double>& relaxationsol) {}
    void shifting(const std::vector<double>& relaxationsol) {}
    void rootReducedCost() {}
    void RENS(const std::vector<double>& relaxationsol) {}
    void RINS(const std::vector<double>& relaxationsol) {}
    void feasibilityPump() {}
    // Adds the heuristics' LP iterations to the solve's counters.
    void flushStatistics() {}

    HgMipSolver& mipSolver;
};

}  // namespace linh
