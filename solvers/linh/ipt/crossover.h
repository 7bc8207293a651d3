#pragma once
// Crossover from a primal-dual point to a basic solution: a dual push phase
// zeroes the reduced costs of basic variables, a primal push phase moves the
// nonbasic variables to their bounds.

#include <vector>

#include "solvers/linh/ipt/basis.h"
#include "solvers/linh/ipt/control.h"
#include "solvers/linh/ipt/indexed_vector.h"
#include "solvers/linh/ipt/info.h"
#include "solvers/linh/ipt/utils.h"

namespace linh::ipt {

class Crossover {
public:
    explicit Crossover(const Control& control) : control_(control) {}

    // Both phases; weights (n+m or null) order the variables.
    void PushAll(Basis* basis, Vector& x, Vector& y, Vector& z, const double* weights, Info* info);

    // Dual phase over listed basic variables; sign restrictions derived from x
    // (bit 1: z_j must not become negative, bit 2: must not become positive).
    void PushDual(Basis* basis, Vector& y, Vector& z, const std::vector<int>& variables, const Vector& x, Info* info);
    void PushDual(Basis* basis, Vector& y, Vector& z, const std::vector<int>& variables, const int* sign_restrict,
                  Info* info);

    // Primal phase over listed nonbasic variables; variables with nonzero z
    // must stay at a bound.
    void PushPrimal(Basis* basis, Vector& x, const std::vector<int>& variables, const Vector& z, Info* info);
    void PushPrimal(Basis* basis, Vector& x, const std::vector<int>& variables, const bool* fixed_at_bound, Info* info);

    // Position of the blocking basic variable or -1.
    int PrimalRatioTest(const Vector& xbasic, const IndexedVector& ftran, const Vector& lbbasic, const Vector& ubbasic,
                        double step, double feastol, bool* block_at_lb);
    // Index of the blocking nonbasic variable or -1.
    int DualRatioTest(const Vector& z, const IndexedVector& row, const int* sign_restrict, double step, double feastol);

    int primal_pushes() const { return primal_pushes_; }
    int primal_pivots() const { return primal_pivots_; }
    int dual_pushes() const { return dual_pushes_; }
    int dual_pivots() const { return dual_pivots_; }
    double time_primal() const { return time_primal_; }
    double time_dual() const { return time_dual_; }

private:
    const Control& control_;
    int primal_pushes_ = 0;
    int dual_pushes_ = 0;
    int primal_pivots_ = 0;
    int dual_pivots_ = 0;
    double time_primal_ = 0.0;
    double time_dual_ = 0.0;
};

}  // namespace linh::ipt
