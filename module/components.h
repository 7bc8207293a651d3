#pragma once
// The one place where the manager's solver components are made: one entry
// per algorithm type. A component's constructor registers its parameter
// table with the process-wide root, so call this with the manager's root in
// place.

#include <memory>

#include "app/algorithm_base.h"
#include "core/services/algorithm_types.h"

namespace zb {

// The component of `type`; null for a value that names no component.
std::shared_ptr<algorithm_base> create_component(algorithm_type type);

}  // namespace zb
