#pragma once
// plps::DualFix: fixes a column at the bound its objective and its rows
// both let it move to, or at infinity when that bound is infinite and the
// column costs nothing; when both directions are blocked it tightens the
// bound on the side the objective favours from the rows that block the
// other side.

#include "solvers/plps/presolve/presolve_method.h"

namespace plps {

class DualFix : public PresolveMethod {
public:
    DualFix();
    bool initialize(const Problem& problem) override;
    PresolveStatus execute(const Problem& problem, const ProblemUpdate& update, const Num& num, Reductions& reductions,
                           const Timer& timer, int& cause) override;

    // The dual step for one column; `relaxed` is the LP mode that only moves
    // infinite bounds, `offset` the slack added to such a bound there.
    static PresolveStatus perform_dual_fix_step(const Num& num, Reductions& reductions, const Problem& problem, int col,
                                                bool modeOne, bool relaxed, double offset);
};

}  // namespace plps
