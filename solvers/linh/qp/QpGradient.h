#pragma once
// The derived vectors of the active-set loop, each refreshed lazily when
// read: the gradient g = Qx + c, the multipliers of the basis (B^-1 g, by
// position in the factor) and the reduced gradient Z'g.
#include "solvers/linh/qp/QpBasis.h"

namespace linh::qp {

class Gradient {
public:
    explicit Gradient(Runtime& rt) : runtime(rt), gradient(rt.instance.var_count) {}
    void recompute();
    QpVector& get();
    // After a step of length alpha along p with Qp = Q p.
    void update(const QpVector& qp, double alpha);
    bool valid = false;
    int update_count = 0;

private:
    Runtime& runtime;
    QpVector gradient;
};

class ReducedCosts {
public:
    ReducedCosts(Runtime& rt, Basis& b, Gradient& g) : basis(b), gradient(g), reducedcosts(rt.instance.var_count) {}
    QpVector& get();
    bool valid = false;

private:
    Basis& basis;
    Gradient& gradient;
    QpVector reducedcosts;
};

class ReducedGradient {
public:
    ReducedGradient(Runtime& rt, Basis& b, Gradient& g) : rg(rt.instance.var_count), gradient(g), basis(b) {}
    QpVector& get();
    // One more null-space coordinate, yp'g, for the new direction yp.
    void expand(const QpVector& yp);
    bool valid = false;

private:
    QpVector rg;
    Gradient& gradient;
    Basis& basis;
};

}  // namespace linh::qp
