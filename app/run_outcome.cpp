#include "app/run_outcome.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/logs/log_levels.h"
#include "model/lp_model.h"

namespace zb {

namespace {

// An LP component's answer as the choice reads it.
struct lp_answer {
    algorithm_type type = algorithm_type::cdst;
    result_status status = result_status::unknown;
    // The component holds the point the verdict kept.
    bool has_point = false;
    bool certified = false;
    bool relaxation = false;
    double objective = 0.0;
    bool maximize = false;
};

lp_answer read_answer(algorithm_type type, const algorithm_base& algorithm) {
    lp_answer a;
    a.type = type;
    a.status = algorithm.get_result_status();
    const std::shared_ptr<lp::lp_model> model = algorithm.get_lp_model();
    if (!model) return a;
    a.has_point = model->is_solution_valid();
    a.certified = model->get_solution_info().certified;
    a.relaxation = model->get_solution_info().relaxation_answer;
    a.objective = model->get_solution().get_objective_value();
    a.maximize = model->get_maximization();
    return a;
}

const char* status_name(result_status status) { return get_lp_result_status_name(status); }

std::string name_of(algorithm_type type) { return logs::get_module_name(get_algorithm_log_module(type)); }

std::string claim_text(const lp_answer& a) {
    std::string text = "<" + name_of(a.type) + "> answers " + status_name(a.status);
    if (a.status == result_status::optimum || (a.has_point && a.status != result_status::unbounded)) {
        char value[64];
        std::snprintf(value, sizeof value, " %.12g", a.objective);
        text += value;
    }
    if (a.relaxation) text += " (of the LP relaxation)";
    if (a.certified) text += " with its certificate";
    return text;
}

// True when `a`'s objective is better than `b`'s beyond a relative 1e-9.
bool better_objective(const lp_answer& a, const lp_answer& b) {
    const double scale = std::max({1.0, std::fabs(a.objective), std::fabs(b.objective)});
    const double margin = 1e-9 * scale;
    return a.maximize ? a.objective > b.objective + margin : a.objective < b.objective - margin;
}

// Whether the answer `challenger` of another LP component takes the run
// from `winner`, and why (empty: it does not).
std::string takes_over(const lp_answer& winner, const lp_answer& challenger) {
    const bool verified_point = challenger.has_point && (challenger.status == result_status::optimum ||
                                                         challenger.status == result_status::feasible);
    // A verified point disproves INFEASIBLE only.
    if (winner.status == result_status::infeasible && verified_point && !winner.certified)
        return "a point that passed the check against the model disproves the infeasibility";
    // An UNBOUNDED stands against an OPTIMUM, unless its ray failed where
    // the optimum's dual bound held.
    if (winner.status == result_status::unbounded && challenger.status == result_status::optimum &&
        challenger.has_point && challenger.certified && !winner.certified)
        return "the optimum's dual bound holds, the unbounded claim has no ray that holds";
    if (winner.status == result_status::optimum && challenger.status == result_status::optimum &&
        challenger.has_point && winner.has_point && !challenger.relaxation && !winner.relaxation) {
        // Of two verified optima the better objective: the other is no optimum.
        if (challenger.certified && !winner.certified) return "only its optimum holds by its dual bound";
        if (challenger.certified == winner.certified && better_objective(challenger, winner))
            return "its verified point has the better objective";
    }
    // A MIP's optimum or integral incumbent is an answer of the model; the
    // optimum of its LP relaxation is not.
    if (winner.status == result_status::optimum && winner.relaxation && challenger.has_point &&
        !challenger.relaxation &&
        (challenger.status == result_status::optimum || challenger.status == result_status::timeout ||
         challenger.status == result_status::abort || challenger.status == result_status::feasible))
        return "its point is an answer of the model with its integrality, the optimum one of the LP relaxation";
    return std::string();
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
    if (outcome.status == result_status::unknown || is_sat_algorithm_type(outcome.type)) return outcome;
    lp_answer winner = read_answer(outcome.type, *algorithms.at(outcome.type));
    for (const auto& [type, algorithm] : algorithms) {
        if (!algorithm || is_sat_algorithm_type(type) || type == winner.type) continue;
        const lp_answer challenger = read_answer(type, *algorithm);
        if (challenger.status == result_status::unknown) continue;
        const std::string reason = takes_over(winner, challenger);
        const bool disagree = challenger.status != winner.status ||
                              (winner.status == result_status::optimum && challenger.has_point && winner.has_point &&
                               (better_objective(challenger, winner) || better_objective(winner, challenger)));
        if (reason.empty()) {
            if (disagree && challenger.status != result_status::error && challenger.status != result_status::timeout &&
                challenger.status != result_status::abort)
                outcome.notes.push_back("The solvers disagree: " + claim_text(winner) + ", " + claim_text(challenger) +
                                        "; the run answers <" + name_of(winner.type) + ">'s.");
            continue;
        }
        outcome.notes.push_back("The solvers disagree: " + claim_text(winner) + ", " + claim_text(challenger) +
                                "; the run answers <" + name_of(challenger.type) + ">'s: " + reason + ".");
        if (!outcome.disproved) {
            outcome.disproved = winner.type;
            outcome.disproved_status = winner.status;
        }
        winner = challenger;
    }
    outcome.status = winner.status;
    outcome.type = winner.type;
    return outcome;
}

}  // namespace zb
