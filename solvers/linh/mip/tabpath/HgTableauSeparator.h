#pragma once
// HgTableauSeparator: cuts from rows of the optimal simplex tableau. For each
// basic integral variable (a column or an integral row's activity) with a
// fractional LP value it reads the row of the basis inverse, aggregates the LP
// rows with those multipliers and hands the aggregated row, as it is and
// negated, to cut generation. The work of a call is budgeted by the rows tried
// so far and the MIP's LP iterations; the most promising rows go first.

#include <cstdint>
#include <utility>
#include <vector>

#include "solvers/linh/mip/cuts/HgSeparator.h"

namespace linh {

class HgTableauSeparator : public HgSeparator {
public:
    explicit HgTableauSeparator(const HgMipSolver& solver) : HgSeparator(solver, kTableauSepaString) {}

    void separateLpSolution(HgLpRelaxation& lpRelaxation, HgLpAggregator& lpAggregator, HgTransformedLp& transLp,
                            HgCutPool& cutpool) override;

    std::int64_t getRowsTried() const { return rowsTried; }

    // One basic integral variable with a fractional value.
    struct FractionalInteger {
        double fractionality;
        double normSquared = 0.0;
        double score = -1.0;
        int basisIndex;
        std::vector<std::pair<int, double>> rowMultipliers;

        FractionalInteger(double frac, int index) : fractionality(frac), basisIndex(index) {}
    };

    // Keeps the `budget` most promising candidates; with no more than that
    // all stay, in their order. With the dual steepest-edge weights of the
    // basis positions the key is (1 - f) * f / weight, without them the
    // fractionality f; larger keys first, equal keys ordered by a hash of
    // `seed` plus the basis position.
    static void keepMostPromising(std::vector<FractionalInteger>& candidates, std::int64_t budget,
                                  const double* dualEdgeWeights, std::int64_t seed);

private:
    std::int64_t rowsTried = 0;
};

}  // namespace linh
