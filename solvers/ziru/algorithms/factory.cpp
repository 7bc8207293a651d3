/*
 * Builds the search object for an algorithm number and returns it as a shared pointer to the
 * common base class. Each call makes a new object, and a number without a case gives a null
 * pointer, which callers must test for.
 */
#include "solvers/ziru/algorithms/factory.h"

#include "solvers/ziru/algorithms/linear_su.h"
#include "solvers/ziru/algorithms/msu3.h"
#include "solvers/ziru/algorithms/oll.h"
#include "solvers/ziru/algorithms/oll_iter.h"
#include "solvers/ziru/algorithms/part_msu3.h"
#include "solvers/ziru/algorithms/wbo.h"
#include "solvers/ziru/cblin/cblin.h"

namespace omsat {

std::shared_ptr<MaxSAT> make_maxsat_algorithm(int type) {
    switch (type) {
        case 0: return std::make_shared<WBO>();
        case 1: return std::make_shared<CBLIN>();
        case 2: return std::make_shared<LinearSU>();
        case 3: return std::make_shared<MSU3>();
        case 4: return std::make_shared<PartMSU3>();
        case 5: return std::make_shared<OLL>();
        case 6: return std::make_shared<OLL_ITER>();
        default: return nullptr;
    }
}

}  // namespace omsat
