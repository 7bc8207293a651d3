#pragma once
// CholeskyFactor: a dense upper-triangular U with U'U = Z'QZ, the reduced
// Hessian on the null space of the active set. It grows by one column when
// a constraint is dropped (expand), shrinks by rotations when one enters
// (reduce), and is rebuilt from scratch when stale or reduced n/2 times.
// U is stored by rows with a spare leading dimension (`capacity`), which
// doubles up to the null-space limit + 1.
#include <vector>

#include "solvers/linh/qp/QpBasis.h"

namespace linh::qp {

class CholeskyFactor {
public:
    CholeskyFactor(Runtime& runtime, Basis& basis);

    // False when a pivot of Z'QZ is not positive.
    bool recompute();
    // 0 success, 1 when the new pivot square yp'Q yp - l'l is not positive.
    int expand(const QpVector& yp, QpVector& gyp, QpVector& l);
    void reduce(const QpVector& d, int pos, bool in_null_space);
    void solve(QpVector& rhs);
    void solve_forward(QpVector& b) const;
    void solve_backward(QpVector& b) const;
    void eliminate(int i, int j);
    void resize(int new_capacity);
    // Gives up the factor and its storage; the next solve rebuilds it.
    void release();
    // Share of the entries of U above 1e-7 in magnitude.
    double density() const;

    bool valid = false;
    // Set when the time limit stopped the last recompute part way (the
    // factor is then not valid): a dense rebuild of a large null space is
    // the one step of an iteration that can run for many seconds.
    bool timed_out = false;
    int reduce_count = 0;
    int dim = 0;
    int capacity = 0;

private:
    double& at(int row, int col) {
        return factor[static_cast<size_t>(row) * static_cast<size_t>(capacity) + static_cast<size_t>(col)];
    }
    double at(int row, int col) const {
        return factor[static_cast<size_t>(row) * static_cast<size_t>(capacity) + static_cast<size_t>(col)];
    }

    Runtime& runtime;
    Basis& basis;
    std::vector<double> factor;
};

}  // namespace linh::qp
