#pragma once
// HgPathSeparator: cuts from rows aggregated along paths. A path starts at a
// row that is tight at the LP solution (or an equality) and repeatedly adds a
// further row that eliminates a continuous column lying strictly between its
// bounds; after each step the aggregated row, as it is and negated, goes to
// cut generation. A path of two or more aggregations also yields one lifted
// cut combining them. The random arc choices come from the separator's own
// generator, whose state carries over from call to call.

#include <cstdint>

#include "solvers/linh/mip/cuts/HgSeparator.h"
#include "solvers/linh/util/HgRandom.h"

namespace linh {

class HgPathSeparator : public HgSeparator {
public:
    HgPathSeparator(const HgMipSolver& solver, std::uint64_t seed)
        : HgSeparator(solver, kPathAggrSepaString), random(seed) {}

    void separateLpSolution(HgLpRelaxation& lpRelaxation, HgLpAggregator& lpAggregator, HgTransformedLp& transLp,
                            HgCutPool& cutpool) override;

    // Cuts that path lifting added to the pool over all calls.
    std::int64_t getNumLiftedCuts() const { return numLiftedCuts; }

private:
    HgRandom random;
    std::int64_t numLiftedCuts = 0;
};

}  // namespace linh
