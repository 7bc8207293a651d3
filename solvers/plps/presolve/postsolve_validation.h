#pragma once
// plps::PrimalDualSolValidation: checks a postsolved solution against the
// problem presolve started from: bounds and rows always; for a solution with
// duals also dual feasibility, complementary slackness, the basis and the
// duality gap. It fills the solution's slacks (dual solutions) and changes
// nothing else. 0: passed, 1: failed (what failed is logged).

#include <utility>
#include <vector>

#include "solvers/plps/problem/problem.h"
#include "solvers/plps/problem/solution.h"
#include "solvers/plps/problem/types.h"

namespace plps {

class PrimalDualSolValidation {
public:
    explicit PrimalDualSolValidation(const Num& num) : tolerances(num) {}

    int verifySolutionAndUpdateSlack(Solution& solution, const Problem& problem) const;
    // Each is true when it found a violation.
    bool checkPrimalBounds(const std::vector<double>& primal, const Problem& problem) const;
    bool checkPrimalConstraintAndUpdateSlack(Solution& solution, const Problem& problem) const;
    bool checkDualFeasibility(const std::vector<double>& primal, const std::vector<double>& rowDuals,
                              const std::vector<double>& reducedCosts, const Problem& problem) const;
    bool checkComplementarySlackness(const std::vector<double>& primal, const std::vector<double>& rowDuals,
                                     const std::vector<double>& reducedCosts, const Problem& problem) const;
    bool checkBasis(const Solution& solution, const Problem& problem) const;
    // (gap, primal objective without offset).
    std::pair<double, double> getDualityGap(const std::vector<double>& primal, const std::vector<double>& rowDuals,
                                            const std::vector<double>& reducedCosts, const Problem& problem) const;

    Num tolerances;

private:
    double diff(double a, double b) const;
};

}  // namespace plps
