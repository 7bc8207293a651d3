#pragma once
// Shared by the presolve rule files: a step whose result is not kOk ends the
// calling step with that result; the tolerance of a row in its own scale.

#include <algorithm>

#define HPRESOLVE_CHECKED_CALL(call)                                                            \
    do {                                                                                        \
        const ::linh::presolve::HgPresolve::Result checkedResult_ = (call);                     \
        if (checkedResult_ != ::linh::presolve::HgPresolve::Result::kOk) return checkedResult_; \
    } while (0)

namespace linh::presolve {

// A tolerance in a row's own scale: a row of coefficients below 1 is broken
// by whole units of its columns inside an absolute tolerance (1e-7 x <= 5e-7
// with x <= 7 misses by 2 units of x), so the tolerance shrinks with them.
inline double inRowScale(double tol, double maxAbsCoef) { return tol * std::min(1.0, maxAbsCoef); }

}  // namespace linh::presolve
