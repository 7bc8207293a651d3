#include "module/components.h"

#include "core/services/types.h"
#include "solvers/cdst/component/cdst_algorithm.h"
#include "solvers/glcs/glcs_algorithm.h"
#include "solvers/kova/kova_algorithm.h"
#include "solvers/linh/component/linh_algorithm.h"
#include "solvers/plps/plps_algorithm.h"
#include "solvers/pmip/pm_controller.h"
#include "solvers/scip/scip_algorithm.h"
#include "solvers/ksat/component/ksat_algorithm.h"
#include "solvers/ziru/component/ziru_algorithm.h"

namespace zb {

// Every solver type is made by its component's own constructor.
std::shared_ptr<algorithm_base> create_component(algorithm_type type) {
    switch (type) {
        case algorithm_type::cdst:
            return std::make_shared<cdst::cdst_algorithm>();
        case algorithm_type::glcs:
            return std::make_shared<glcs::glcs_algorithm>();
        case algorithm_type::ksat:
            return std::make_shared<kis::ksat_algorithm>();
        case algorithm_type::ziru:
            return std::make_shared<omsat::ziru_algorithm>();
        case algorithm_type::kova:
            // KOVA holds a parallel-MIP controller per run; it gets them from
            // here so that it does not link the parallel MIP.
            return std::make_shared<kova::kova_algorithm>([] { return std::make_shared<kova::pmip::pm_controller>(); });
        case algorithm_type::plps: return std::make_shared<plps::plps_algorithm>();
        case algorithm_type::linh: return std::make_shared<linhg::linh_algorithm>();
        case algorithm_type::scip: return std::make_shared<scipa::scip_algorithm>();
    }
    return nullptr;
}

}  // namespace zb
