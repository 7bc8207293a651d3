#pragma once
// zb::unavailable_algorithm: the stand-in for a solver component whose
// solver is not part of this build. It carries the component's name, log
// module and parameter table (at least the enabling switch), so the manager
// creates eight components, every enabling key is known to the parameter
// store, and a run that enables the component logs that the solver is
// missing and reports unknown (0).

#include <map>
#include <string>

#include "app/algorithm_base.h"
#include "app/algorithm_general.h"
#include "core/services/i_param_manager.h"
#include "core/services/types.h"
#include "core/store/param_desc.h"

namespace zb {

struct unavailable_component_desc {
    std::string name;                           // component name, e.g. "GLCS"
    logs::module_type module = logs::module_type::none;
    store::param enable_id = 0;                 // the component's "<prefix>.algorithm_enable"
    std::map<store::param, store::param_desc> table;  // registered at construction
};

class unavailable_algorithm_impl : public algorithm_general {
public:
    explicit unavailable_algorithm_impl(const unavailable_component_desc& desc);

    // Logs that the solver is missing; the status stays unknown.
    int app_main() override;
    std::string get_full_name() const override;
    std::string get_lib_version() const override;
    std::string get_copyright() const override;

private:
    logs::module_type m_module;
};

class unavailable_algorithm : public algorithm_base {
public:
    // Creates the implementation and registers the table with the parameter
    // manager of the process-wide root (nothing is registered without one).
    explicit unavailable_algorithm(const unavailable_component_desc& desc);

    // The enabling switch, read through the process-wide root; false without
    // a root or a parameter manager.
    bool is_enabled() const override;

private:
    store::param m_enable_id;
};

}  // namespace zb
