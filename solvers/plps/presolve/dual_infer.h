#pragma once
// Dual inference: bounds on the dual values of the rows, found by
// propagating the dual constraints of the columns, fix columns whose reduced
// cost has a strict sign and turn inequalities whose dual value has a strict
// sign into equations at the side that must be active.

#include "solvers/plps/presolve/presolve_method.h"

namespace plps {

class DualInfer : public PresolveMethod {
public:
    DualInfer();
    bool initialize(const Problem& problem) override;
    PresolveStatus execute(const Problem& problem, const ProblemUpdate& update, const Num& num, Reductions& reductions,
                           const Timer& timer, int& cause) override;

    // Propagation rounds of one execute at most: the relative threshold
    // keeps the dual bounds from improving by ever smaller steps, but a
    // threshold near 0 would not.
    static constexpr int kMaxPropagationRounds = 100;
};

}  // namespace plps
