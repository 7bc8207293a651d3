#include "app/run_outcome.h"

#include "model/lp_model.h"

namespace zb {

namespace {

bool claims_no_point(result_status status) {
    return status == result_status::infeasible || status == result_status::unbounded;
}

// An OPTIMUM whose point the component still holds: the verdict kept it.
bool holds_verified_optimum(const algorithm_base& algorithm) {
    if (algorithm.get_result_status() != result_status::optimum) return false;
    const std::shared_ptr<lp::lp_model> model = algorithm.get_lp_model();
    return model != nullptr && model->is_solution_valid();
}

}  // namespace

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
    if (!claims_no_point(outcome.status) || is_sat_algorithm_type(outcome.type)) return outcome;
    for (const auto& [type, algorithm] : algorithms) {
        if (!algorithm || is_sat_algorithm_type(type) || !holds_verified_optimum(*algorithm)) continue;
        outcome.disproved = outcome.type;
        outcome.disproved_status = outcome.status;
        outcome.status = result_status::optimum;
        outcome.type = type;
        break;
    }
    return outcome;
}

}  // namespace zb
