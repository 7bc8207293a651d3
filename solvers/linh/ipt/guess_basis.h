#pragma once
// A first guess of m basic columns of [A I] from one weight per variable
// (+inf: should be basic, 0: should not, larger: better): independent
// infinite-weight columns, then heavy column singletons, then a matching of
// the remaining rows to the heaviest columns, then slacks. The list order
// gives the basis positions; every row is covered once.

#include <vector>

#include "solvers/linh/ipt/control.h"
#include "solvers/linh/ipt/model.h"

namespace linh::ipt {

std::vector<int> GuessBasis(const Control& control, const Model& model, const double* colweights);

}  // namespace linh::ipt
