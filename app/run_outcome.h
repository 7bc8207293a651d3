#pragma once
// The outcome of a run over several solver components: the smallest non-zero
// status any of them reports wins, and between equal statuses the component
// of the lower algorithm type. Components that report nothing (unknown) never
// win; with none reporting, the outcome is unknown for cdst.
//
// Between LP components the answers are weighed by what proves them (the
// verdict's point check and certificates), not by their status numbers:
// - a claim of the model (not of its LP relaxation) that its certificate
//   proves is never beaten by an answer without one; of two proved claims
//   the smaller status, and the rules below;
// - a verified point (of an OPTIMUM, a FEASIBLE, an incumbent at a TIMEOUT
//   or an interrupt, or the point of a certified UNBOUNDED) disproves every
//   INFEASIBLE that no Farkas ray certified; it disproves nothing else;
// - an UNBOUNDED stands against an OPTIMUM, unless the optimum's dual bound
//   held and the unbounded claim has no certified ray;
// - of two OPTIMUMs with verified points the certified one, and of two
//   alike the better objective;
// - a point of the model with its integrality (a MIP's optimum, or its
//   incumbent at a TIMEOUT or an interrupt) beats the OPTIMUM of its LP
//   relaxation.
// The component whose answer was displaced is named in `disproved`, and
// every disagreement between the LP components in `notes`.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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
    // One line per disagreement between the LP components' answers, naming
    // both and the answer the run gives.
    std::vector<std::string> notes;
};

run_outcome choose_run_outcome(const std::map<algorithm_type, std::shared_ptr<algorithm_base>>& algorithms);

}  // namespace zb
