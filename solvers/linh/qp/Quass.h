#pragma once
// Quass: the primal active-set iteration. From a start point and a basis
// built for it, it alternates dropping iterations (at a point stationary on
// its active set, pricing releases a constraint with a wrongly signed
// multiplier) and Newton iterations (the reduced-Hessian Newton step in the
// null space), each cut by the ratio test, until pricing finds nothing
// (optimal), a step is unbounded, or a limit is reached. The outcome is left
// in the runtime.
#include "solvers/linh/qp/QpBasis.h"
#include "solvers/linh/util/HgTimer.h"

namespace linh::qp {

class Quass {
public:
    explicit Quass(Runtime& rt) : runtime(rt) {}
    void solve(const QpVector& x0, const QpVector& r0, Basis& basis, HgTimer& timer);

private:
    Runtime& runtime;
};

}  // namespace linh::qp
