#pragma once
// One presolve cycle of the wrapper: plps::presolve_and_solve presolves a
// problem in place with the methods of this build and fills the cycle's
// result; plps::result_info is the record the wrapper keeps per cycle for
// postsolve; plps::NumericalStatistics are the ranges logged before a cycle.

#include <memory>

#include "solvers/plps/problem/presolve_result.h"
#include "solvers/plps/problem/problem.h"

namespace plps {

// One cycle: a copy of its input problem, reduced in place by the cycle,
// and the cycle's result (postsolve storage and status).
struct result_info {
    std::shared_ptr<Problem> problem;
    std::shared_ptr<PresolveResult> result;
};

// Presolves `problem` in place; true unless the status is 2, 3 or 4. With
// `dual_postsolve` an LP's cycle keeps the records that map row duals and
// reduced costs back as well.
bool presolve_and_solve(const std::shared_ptr<Problem>& problem, PresolveResult& result, int step,
                        bool dual_postsolve = false);

// The ranges of a problem's coefficients, objective, bounds and sides.
struct NumericalStatistics {
    explicit NumericalStatistics(const Problem& problem);
    void printStatistics() const;

    double matrix_min = 0.0;
    double matrix_max = 0.0;
    double objective_min = 0.0;
    double objective_max = 0.0;
    double bounds_min = 0.0;
    double bounds_max = 0.0;
    double sides_min = 0.0;
    double sides_max = 0.0;
    double row_dynamism = 0.0;
    double col_dynamism = 0.0;
};

}  // namespace plps
