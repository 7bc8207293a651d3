#pragma once
// plps::DominatedCols: finds pairs of columns of which one (b) is at least
// as good as the other (c) in every row and in the objective, with b free
// to move the needed way (its bound there infinite or implied by a row),
// and fixes c at one of its bounds. Each fixing is one transaction that
// also names the pair for the proof log.

#include <cstdint>
#include <vector>

#include "solvers/plps/presolve/presolve_method.h"

namespace plps {

class DominatedCols : public PresolveMethod {
public:
    // Per column: 32-bit row signatures and which bounds are free (-1
    // infinite, k > 0 implied by the row of the k-th entry, 0 neither).
    struct ColInfo {
        std::uint32_t consumeSignature = 0;
        std::uint32_t relaxSignature = 0;
        int lbFree = 0;
        int ubFree = 0;
    };
    struct DomcolReduction {
        int candidateCol = -1;  // the better column b
        int fixedCol = -1;      // the column c to fix
        int reasonRow = -1;     // the row implying b's free bound, -1 when infinite
        int fixAtLower = 1;     // 1: c at its lower bound, 0: at its upper bound
    };

    DominatedCols();
    bool initialize(const Problem& problem) override;
    PresolveStatus execute(const Problem& problem, const ProblemUpdate& update, const Num& num, Reductions& reductions,
                           const Timer& timer, int& cause) override;

    static ColInfo column_info(const Num& num, const Problem& problem, int col);
};

}  // namespace plps
