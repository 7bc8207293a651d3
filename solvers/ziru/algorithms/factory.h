#pragma once
// The MaxSAT search algorithm of a "ziru.ziru_algorithm_type" value:
// 0 WBO, 1 CBLIN, 2 LinearSU, 3 MSU3, 4 PartMSU3, 5 OLL, 6 OLL_ITER. Empty
// for a value outside 0-6 or a type this build does not hold.

#include <memory>

#include "solvers/ziru/base/maxsat.h"

namespace omsat {

std::shared_ptr<MaxSAT> make_maxsat_algorithm(int type);

}  // namespace omsat
