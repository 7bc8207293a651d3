#pragma once
// The normal matrix preconditioned by a basis, in the coordinates of the
// basis's LU factors: lhs = rhs + inverse(B~) N~ N~' inverse(B~)' rhs, where
// B~ is the basis matrix (rows and columns in factor order) with the columns
// of its non-free basic variables scaled by their weights, and N~ are the
// weighted columns of the nonbasic variables that are not fixed. Positions
// of free basic variables are set to zero. The scaling lives in the factors,
// so an application is two triangular-solve pairs and one pass over N~.

#include <vector>

#include "solvers/linh/ipt/linear_operator.h"
#include "solvers/linh/ipt/model.h"
#include "solvers/linh/ipt/sparse_matrix.h"

namespace linh::ipt {

class Basis;

class SplittedNormalMatrix : public LinearOperator {
public:
    explicit SplittedNormalMatrix(const Model& model);

    // Rebuilds the factors, N~ and the free positions from a fresh
    // factorisation of the basis; colscale holds n+m column weights.
    void Prepare(const Basis& basis, const double* colscale);
    // Pivot position i of the factors holds basis position colperm()[i].
    const int* colperm() const { return colperm_.data(); }
    double time_B() const { return time_B_; }
    double time_Bt() const { return time_Bt_; }
    double time_NNt() const { return time_NNt_; }
    void reset_time();

private:
    void _Apply(const Vector& rhs, Vector& lhs, double* rhs_dot_lhs) override;

    const Model& model_;
    SparseMatrix L_, U_, N_;
    std::vector<int> free_positions_;
    std::vector<int> colperm_;
    std::vector<int> rowperm_inv_;
    Vector work_;
    double time_B_ = 0.0;
    double time_Bt_ = 0.0;
    double time_NNt_ = 0.0;
};

}  // namespace linh::ipt
