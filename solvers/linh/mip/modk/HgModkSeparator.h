#pragma once
// HgModkSeparator: mod-k cuts from the rows of the LP relaxation that are
// tight at the LP solution. The tight rows, scaled to integers, form a system
// over GF(k) for k = 2, 3, 5, 7 whose solutions are multipliers u with
// sum u_i * row_i divisible by k on every column off its bound and a
// right-hand side of 1 modulo k; (k - u)/k and u/k times the rows are base
// inequalities for the cut generator. The first modulus that adds a cut to the
// pool ends the call.

#include "solvers/linh/mip/cuts/HgSeparator.h"

namespace linh {

class HgModkSeparator : public HgSeparator {
public:
    explicit HgModkSeparator(const HgMipSolver& solver) : HgSeparator(solver, kModKSepaString) {}

    void separateLpSolution(HgLpRelaxation& lpRelaxation, HgLpAggregator& lpAggregator, HgTransformedLp& transLp,
                            HgCutPool& cutpool) override;
};

}  // namespace linh
