#pragma once
// HgTableauSeparator: cuts from rows of the optimal simplex tableau. For each
// basic integral variable (a column or an integral row's activity) with a
// fractional LP value it reads the row of the basis inverse, aggregates the LP
// rows with those multipliers and hands the aggregated row, as it is and
// negated, to cut generation. The work of a call is budgeted by the rows tried
// so far and the MIP's LP iterations; the most promising rows go first.

#include <cstdint>

#include "solvers/linh/mip/HgSeparator.h"

namespace linh {

class HgTableauSeparator : public HgSeparator {
public:
    explicit HgTableauSeparator(const HgMipSolver& solver) : HgSeparator(solver, kTableauSepaString) {}

    void separateLpSolution(HgLpRelaxation& lpRelaxation, HgLpAggregator& lpAggregator, HgTransformedLp& transLp,
                            HgCutPool& cutpool) override;

    std::int64_t getRowsTried() const { return rowsTried; }

private:
    std::int64_t rowsTried = 0;
};

}  // namespace linh
