// The starting basis of the main interior point phase, built from the
// iterate's scaling factors, and the moves of the iterate that let free
// columns left outside the basis be fixed at zero and fixed slacks left in
// it be treated as implied equalities.
#include <cmath>
#include <limits>
#include <vector>

#include "solvers/linh/ipt/starting_basis.h"

namespace linh::ipt {

void StartingBasis(Iterate* iterate, Basis* basis, Info* info) {
    const Model& model = iterate->model();
    const int m = model.rows(), n = model.cols();
    const SparseMatrix& AI = model.AI();
    const Vector& lb = model.lb();
    const Vector& ub = model.ub();
    const Vector& x = iterate->x();
    const Vector& y = iterate->y();

    info->errflag = 0;
    Timer timer;
    std::vector<double> weights(usz(n + m));
    for (int j = 0; j < n + m; ++j) weights[usz(j)] = lb[j] == ub[j] ? 0.0 : iterate->ScalingFactor(j);
    basis->ConstructBasisFromWeights(weights.data(), info);
    // Nothing in the iterate has changed up to here, so a failed construction leaves it as it was
    // and adds no time.
    if (info->errflag) return;

    for (int j = 0; j < n + m; ++j) {
        const double w = weights[usz(j)];
        if (w == 0.0 || std::isinf(w)) {
            if (basis->IsNonbasic(j))
                basis->FixNonbasicVariable(j);
            else
                basis->FreeBasicVariable(j);
        }
    }
    // Codes of -2 and below are nonbasic fixed. A variable with equal bounds that stayed basic was
    // made free above and is not pinned here.
    for (int j = 0; j < n + m; ++j)
        if (lb[j] == ub[j] && basis->code(j) <= -2) iterate->make_fixed(j, lb[j]);

    Vector dx(n + m), dy(m);
    std::vector<int> dependent_cols, dependent_rows;
    if (info->dependent_cols > 0) {
        Vector work(m);
        for (int j = 0; j < n; ++j) {
            if (!(std::isinf(lb[j]) && std::isinf(ub[j]) && basis->IsNonbasic(j))) continue;
            // Moving x[j] to zero must leave AI * x unchanged, so the basic variables take up the
            // removed columns: with x[j] = 3, an entry of 2 and a basic column of 1, work is 6 and
            // 2 * -3 + 6 = 0.
            dx[j] = -x[j];
            for (int p = AI.begin(j); p < AI.end(j); ++p) work[AI.index(p)] += x[j] * AI.value(p);
            dependent_cols.push_back(j);
        }
        basis->SolveDense(work, work, 'N');
        for (int p = 0; p < m; ++p) dx[basis->BasicVariable(p)] = work[p];
    }
    if (info->dependent_rows > 0) {
        for (int p = 0; p < m; ++p) {
            const int j = basis->BasicVariable(p);
            if (j >= n && lb[j] == ub[j]) {
                // The transposed solve moves y to zero at the dependent rows while the other basic
                // columns keep their products with y, as their right-hand side entries stay 0.
                dy[p] = -y[j - n];
                dependent_rows.push_back(j - n);
            }
        }
        basis->SolveDense(dy, dy, 'T');
        // Rewrites these entries without the solve's rounding, so that y + dy is exactly zero
        // there.
        for (int i : dependent_rows) dy[i] = -y[i];
    }
    iterate->Update(1.0, dx.data(), nullptr, nullptr, 1.0, dy.data(), nullptr, nullptr);
    for (int j : dependent_cols) iterate->make_fixed(j, 0.0);
    for (int i : dependent_rows) iterate->make_implied_eq(n + i);
    info->time_starting_basis += timer.Elapsed();
}

}  // namespace linh::ipt
