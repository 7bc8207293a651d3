#pragma once
// The diagonal of AI * diag(W) * AI' as a preconditioner: applying it divides
// by that diagonal.

#include "solvers/linh/ipt/info.h"
#include "solvers/linh/ipt/linear_operator.h"
#include "solvers/linh/ipt/model.h"

namespace linh::ipt {

class DiagonalPrecond : public LinearOperator {
public:
    explicit DiagonalPrecond(const Model& model);
    void Factorize(const double* W, Info* info);
    bool factorized() const { return factorized_; }
    const Vector& diagonal() const { return diagonal_; }
    double time() const { return time_; }
    void reset_time() { time_ = 0.0; }

private:
    void _Apply(const Vector& rhs, Vector& lhs, double* rhs_dot_lhs) override;

    const Model& model_;
    bool factorized_ = false;
    Vector diagonal_;
    double time_ = 0.0;
};

}  // namespace linh::ipt
