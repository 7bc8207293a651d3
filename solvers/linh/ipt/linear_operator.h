#pragma once
// The abstract linear operator the iterative solvers work with.

#include "solvers/linh/ipt/utils.h"

namespace linh::ipt {

class LinearOperator {
public:
    virtual ~LinearOperator() = default;
    // lhs = operator * rhs; when rhs_dot_lhs is given it receives rhs'lhs.
    void Apply(const Vector& rhs, Vector& lhs, double* rhs_dot_lhs) { _Apply(rhs, lhs, rhs_dot_lhs); }

private:
    virtual void _Apply(const Vector& rhs, Vector& lhs, double* rhs_dot_lhs) = 0;
};

}  // namespace linh::ipt
