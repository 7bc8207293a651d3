/*
 * Thin facade over the portfolio: it fills the base's m_impl and reads the enable switch afresh
 * from the parameters on each query.
 */
#include "solvers/ksat/component/ksat_algorithm.h"

#include <memory>

#include "core/services/global_root.h"
#include "solvers/ksat/component/ksat_algorithm_impl.h"
#include "solvers/ksat/param/ksat_param.h"

namespace kis {

ksat_algorithm::ksat_algorithm() {
    m_impl = std::make_shared<ksat_algorithm_impl>();
    zb::global_root* root = zb::global_root::s_instance;
    // Without a root or parameter manager the table is skipped and construction still succeeds.
    if (root != nullptr && root->param_manager() != nullptr) ksat_param::init_map(*root->param_manager());
}

ksat_algorithm::~ksat_algorithm() { destroy(); }

bool ksat_algorithm::is_enabled() const { return is_enable(); }

bool ksat_algorithm::is_enable() { return ksat_param::get_bool(param_id::algorithm_enable); }

const char* ksat_algorithm::get_name() { return "KSAT"; }

// The cast is unchecked: it relies on m_impl still holding the object the constructor made.
ksat_algorithm_impl& ksat_algorithm::implementation() const { return static_cast<ksat_algorithm_impl&>(*m_impl); }

}  // namespace kis
