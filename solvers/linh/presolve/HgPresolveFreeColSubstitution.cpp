// Free column substitution: an implied free column is eliminated through a
// row whose dual is implied free, taken as an equation at its active side.
#include "solvers/linh/presolve/HgPresolve.h"
#include "solvers/linh/presolve/HgPresolveRuleUtils.h"

namespace linh::presolve {

void HgPresolve::substituteFreeCol(HgPostsolveStack& postsolve, int row, int col, bool relaxRowDualBounds) {
    const double lower = rowLower(row);
    const double upper = rowUpper(row);
    HgPostsolveStack::RowType rowType;
    double rhs;
    if (lower == upper) {
        rowType = HgPostsolveStack::RowType::kEquality;
        rhs = upper;
    } else if (upper != kHgInf && implRowDualUpper[row] <= options->dual_feasibility_tolerance) {
        rowType = HgPostsolveStack::RowType::kAtMost;
        rhs = upper;
        if (relaxRowDualBounds) changeRowDualUpper(row, kHgInf);
    } else {
        rowType = HgPostsolveStack::RowType::kAtLeast;
        rhs = lower;
        if (relaxRowDualBounds) changeRowDualLower(row, -kHgInf);
    }
    postsolve.freeColSubstitution(row, col, rhs, colCost(col), rowType, getStoredRow(), getColumnVector(col));
    substitute(row, col, rhs);
}

}  // namespace linh::presolve
