#pragma once
// Fix continuous: fixes continuous columns whose domain is so narrow that
// fixing them moves no row activity and no objective by more than epsilon.

#include "solvers/plps/presolve/presolve_method.h"

namespace plps {

class FixContinuous : public PresolveMethod {
public:
    FixContinuous();
    PresolveStatus execute(const Problem& problem, const ProblemUpdate& update, const Num& num, Reductions& reductions,
                           const Timer& timer, int& cause) override;
};

}  // namespace plps
