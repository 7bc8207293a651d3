#pragma once
// The outcome of a run over several solver components: the smallest non-zero
// status any of them reports wins, and between equal statuses the component
// of the lower algorithm type. Components that report nothing (unknown) never
// win; with none reporting, the outcome is unknown for cdst.
//
// One exception: an LP component's INFEASIBLE or UNBOUNDED is disproved by a
// point another LP component of the same run answers OPTIMUM with (a point
// that passed the verdict: a failed one turns its status into ERROR). The
// verified point is the run's answer then, and the component whose claim it
// contradicts is named in `disproved`.

#include <map>
#include <memory>
#include <optional>

#include "app/algorithm_base.h"
#include "core/services/algorithm_types.h"

namespace zb {

struct run_outcome {
    result_status status = result_status::unknown;
    algorithm_type type = algorithm_type::cdst;
    // The component whose INFEASIBLE or UNBOUNDED the winner's verified
    // point disproves, and that claim.
    std::optional<algorithm_type> disproved;
    result_status disproved_status = result_status::unknown;
};

run_outcome choose_run_outcome(const std::map<algorithm_type, std::shared_ptr<algorithm_base>>& algorithms);

}  // namespace zb
