#include "app/run_outcome.h"

namespace zb {

run_outcome choose_run_outcome(const std::map<algorithm_type, std::shared_ptr<algorithm_base>>& algorithms) {
    run_outcome outcome;
    // The map iterates in ascending type order, so a strict comparison keeps
    // the lower type on a tie.
    for (const auto& [type, algorithm] : algorithms) {
        if (!algorithm) continue;
        const auto status = static_cast<std::uint8_t>(algorithm->get_result_status());
        if (status == 0) continue;
        if (outcome.status == result_status::unknown || status < static_cast<std::uint8_t>(outcome.status)) {
            outcome.status = static_cast<result_status>(status);
            outcome.type = type;
        }
    }
    return outcome;
}

}  // namespace zb
