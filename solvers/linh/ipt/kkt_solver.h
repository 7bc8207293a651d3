#pragma once
// The solver of the KKT systems of the interior point iteration:
//     G x + AI' y = a,   AI x = b,
// with G = diag(zl/xl + zu/xu) of the iterate, or the identity without one.

#include "solvers/linh/ipt/info.h"
#include "solvers/linh/ipt/iterate.h"
#include "solvers/linh/ipt/utils.h"

namespace linh::ipt {

class Basis;

class KKTSolver {
public:
    virtual ~KKTSolver() = default;

    // Prepares the solves for the iterate (null: G = identity); adds its time
    // to time_kkt_factorize. Errors go to info->errflag.
    void Factorize(Iterate* iterate, Info* info);
    // Solves to the tolerance tol in the solver's own measure; adds its time
    // to time_kkt_solve. Errors go to info->errflag.
    void Solve(const Vector& a, const Vector& b, double tol, Vector& x, Vector& y, Info* info);
    // Linear solver iterations and basis updates since the last Factorize.
    int iter() const { return _iter(); }
    int basis_changes() const { return _basis_changes(); }
    const Basis* basis() const { return _basis(); }

private:
    virtual void _Factorize(Iterate* iterate, Info* info) = 0;
    virtual void _Solve(const Vector& a, const Vector& b, double tol, Vector& x, Vector& y, Info* info) = 0;
    virtual int _iter() const = 0;
    virtual int _basis_changes() const { return 0; }
    virtual const Basis* _basis() const { return nullptr; }
};

}  // namespace linh::ipt
