#pragma once
// plps::ImplIntDetection: marks continuous columns that take integral
// values anyway: one that an equation with integral data (relative to the
// column's coefficient) forces to an integer, and, when all dual reductions
// are allowed, one whose bounds and every row carry such integral data.

#include "solvers/plps/presolve/presolve_method.h"

namespace plps {

class ImplIntDetection : public PresolveMethod {
public:
    ImplIntDetection();
    PresolveStatus execute(const Problem& problem, const ProblemUpdate& update, const Num& num, Reductions& reductions,
                           const Timer& timer, int& cause) override;

    // Records column `col` as implied integral when it qualifies.
    static PresolveStatus perform_implied_integer_task(const Num& num, Reductions& reductions, const Problem& problem,
                                                       int col);
};

}  // namespace plps
