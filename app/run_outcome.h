#pragma once
// The outcome of a run over several solver components: the smallest non-zero
// status any of them reports wins, and between equal statuses the component
// of the lower algorithm type. Components that report nothing (unknown) never
// win; with none reporting, the outcome is unknown for cdst.

#include <map>
#include <memory>

#include "app/algorithm_base.h"
#include "core/services/algorithm_types.h"

namespace zb {

struct run_outcome {
    result_status status = result_status::unknown;
    algorithm_type type = algorithm_type::cdst;
};

run_outcome choose_run_outcome(const std::map<algorithm_type, std::shared_ptr<algorithm_base>>& algorithms);

}  // namespace zb
