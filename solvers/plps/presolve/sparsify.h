#pragma once
// plps::Sparsify: adds multiples of an equation to rows that share all but
// at most one of its columns, when the scale cancels more entries of the
// row than it creates. With x + y + z = 1, the row 2x + 2y + 2z + w <= 5
// becomes w <= 3 (scale -2). Runs last, delayed, and passes over more runs
// the more often it has been called.

#include "solvers/plps/presolve/presolve_method.h"

namespace plps {

class Sparsify : public PresolveMethod {
public:
    Sparsify();
    PresolveStatus execute(const Problem& problem, const ProblemUpdate& update, const Num& num, Reductions& reductions,
                           const Timer& timer, int& cause) override;
};

}  // namespace plps
