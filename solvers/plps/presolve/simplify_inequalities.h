#pragma once
// plps::SimplifyInequalities: in a one-sided row whose largest integral
// coefficients share a divisor g, drops the coefficients that cannot change
// the row's meaning once its side is rounded to a multiple of g, and rounds
// that side. 6x + 4y + 0.5z <= 9 (x, y integral in [0, 1], z in [0, 1])
// becomes 6x + 4y <= 8.

#include <vector>

#include "solvers/plps/presolve/presolve_method.h"

namespace plps {

class SimplifyInequalities : public PresolveMethod {
public:
    SimplifyInequalities();
    PresolveStatus execute(const Problem& problem, const ProblemUpdate& update, const Num& num, Reductions& reductions,
                           const Timer& timer, int& cause) override;

    // The common divisor of two coefficients, 0 when there is none; values
    // that do not fit a 64-bit integer have none.
    static double computeGreatestCommonDivisor(double a, double b, const Num& num);

    // Records the simplification of `row` into `reductions`; `order` and
    // `deleted` are scratch lists reused between rows.
    static bool perform_simplify_ineq_task(const Num& num, const Problem& problem, int row, Reductions& reductions,
                                           std::vector<int>& order, std::vector<int>& deleted);
};

}  // namespace plps
