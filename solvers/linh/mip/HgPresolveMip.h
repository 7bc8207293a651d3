#pragma once
// The MIP solver's side of LINH's presolve: the table through which the
// presolve driver reaches the presolve members that work on the MIP
// solver's data.
#include "solvers/linh/presolve/HgPresolve.h"

namespace linh {

// The table of MIP presolve members, filled once; presolve of a MIP points
// its mipRules here.
const presolve::HgPresolveMipRules& mipPresolveRules();

}  // namespace linh
