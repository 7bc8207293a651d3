#pragma once
// The QP ratio test: how far the loop may move along p (rows along
// rowmove = A p) before a variable or row reaches a bound, and which one.
// The two-pass test (the default) finds the step on bounds widened by
// `ratiotest_relaxation`, then picks among the true bounds blocking within
// it the one with the largest direction component.
#include "solvers/linh/qp/QpRecords.h"

namespace linh::qp {

struct RatiotestResult {
    // Blocking constraint, -1 when none.
    int limitingconstraint = -1;
    bool nowactiveatlower = false;
    double alpha = 0.0;
};

// A copy of the runtime's instance with every finite bound widened.
Instance ratiotest_relax_instance(const Runtime& runtime);
RatiotestResult ratiotest_textbook(const Runtime& runtime, const QpVector& p, const QpVector& rowmove,
                                   const Instance& instance, double alphastart);
RatiotestResult ratiotest(const Runtime& runtime, const QpVector& p, const QpVector& rowmove, double alphastart);

}  // namespace linh::qp
