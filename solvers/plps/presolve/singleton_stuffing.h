#pragma once
// plps::SingletonStuffing: a second pass over every singleton column with
// exact objective tests, remembering per row the continuous singleton
// columns it cannot handle; then, in each row holding at least two of them,
// the columns whose objective pulls against the row are ordered by
// objective per unit of row use and those the row can accommodate in every
// optimal solution are fixed at their preferred bound.

#include "solvers/plps/presolve/presolve_method.h"

namespace plps {

class SingletonStuffing : public PresolveMethod {
public:
    SingletonStuffing();
    PresolveStatus execute(const Problem& problem, const ProblemUpdate& update, const Num& num, Reductions& reductions,
                           const Timer& timer, int& cause) override;
};

}  // namespace plps
