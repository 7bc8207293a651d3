#pragma once
// The starting basis of the main interior point phase.

#include "solvers/linh/ipt/basis.h"
#include "solvers/linh/ipt/info.h"
#include "solvers/linh/ipt/iterate.h"

namespace linh::ipt {

// Builds the basis from the iterate's scaling factors (0 for variables with
// equal bounds), marks variables of weight 0 or infinity nonbasic fixed or
// basic free, and moves the iterate so that free columns left nonbasic sit
// at zero and fixed slacks left basic are implied equalities. errflag is
// the construction's; the time goes to time_starting_basis on success.
void StartingBasis(Iterate* iterate, Basis* basis, Info* info);

}  // namespace linh::ipt
