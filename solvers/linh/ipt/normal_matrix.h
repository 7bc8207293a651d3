#pragma once
// The normal matrix AI * diag(W) * AI' of the solver form as an operator,
// never formed: each application is one pass over the structural entries.
// Before Prepare it applies A * A' over the structural columns only.

#include "solvers/linh/ipt/linear_operator.h"
#include "solvers/linh/ipt/model.h"

namespace linh::ipt {

class NormalMatrix : public LinearOperator {
public:
    explicit NormalMatrix(const Model& model) : model_(model) {}
    // Keeps the pointer to n+m weights (not copied); their values are read
    // at every application.
    void Prepare(const double* W) { W_ = W; }
    double time() const { return time_; }
    void reset_time() { time_ = 0.0; }

private:
    void _Apply(const Vector& rhs, Vector& lhs, double* rhs_dot_lhs) override;

    const Model& model_;
    const double* W_ = nullptr;
    double time_ = 0.0;
};

}  // namespace linh::ipt
