#include "module/components.h"

#include "core/services/types.h"
#include "module/unavailable_component.h"
#include "solvers/cdst/component/cdst_algorithm.h"
#include "solvers/glcs/glcs_algorithm.h"
#include "solvers/kova/kova_algorithm.h"
#include "solvers/plps/plps_algorithm.h"
#include "solvers/scip/scip_algorithm.h"
#include "solvers/ksat/component/ksat_algorithm.h"
#include "solvers/ziru/component/ziru_algorithm.h"

namespace zb {

namespace {

using store::param;
using store::param_desc;
using store::value_type;

// A stand-in whose table holds only the enabling switch (default false).
std::shared_ptr<algorithm_base> unavailable(const char* name, logs::module_type module, param enable_id,
                                            const char* enable_key, const char* help) {
    unavailable_component_desc desc;
    desc.name = name;
    desc.module = module;
    desc.enable_id = enable_id;
    desc.table.emplace(enable_id, param_desc(enable_key, "false", "false", "true", value_type::bool_type, help));
    return std::make_shared<unavailable_algorithm>(desc);
}

}  // namespace

// A solver that is part of the build is made by its component's own
// constructor here; every other type gets its stand-in.
std::shared_ptr<algorithm_base> create_component(algorithm_type type) {
    using logs::module_type;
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
            return std::make_shared<kova::kova_algorithm>();
        case algorithm_type::plps: return std::make_shared<plps::plps_algorithm>();
        case algorithm_type::linh:
            return unavailable("LINH", module_type::linh, 5001, "linh.algorithm_enable",
                               "Enable/disable Linh algorithm");
        case algorithm_type::scip: return std::make_shared<scipa::scip_algorithm>();
    }
    return nullptr;
}

}  // namespace zb
