#include "app/run_outcome.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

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

// A claim of the model itself that its certificate proves: an OPTIMUM by
// its dual bound, an UNBOUNDED by its point and ray, an INFEASIBLE by a
// Farkas ray or an exact argument. What proves a claim of the LP relaxation
// proves nothing of the model with its integrality.
bool proved(const lp_answer& a) {
    return a.certified && !a.relaxation &&
           (a.status == result_status::optimum || a.status == result_status::unbounded ||
            a.status == result_status::infeasible);
}

// A point that passed the check against the model as read: the verdict
// checks the point of an OPTIMUM, a FEASIBLE, a TIMEOUT or an interrupt and
// drops it (or, for a claimed point, answers ERROR) when it fails; the
// point of an UNBOUNDED is checked only with its ray. A point of the LP
// relaxation was not checked for the model's integrality.
bool verified_point(const lp_answer& a) {
    if (a.relaxation) return false;
    switch (a.status) {
        case result_status::optimum:
        case result_status::feasible:
        case result_status::timeout:
        case result_status::abort: return a.has_point;
        case result_status::unbounded: return a.certified;
        default: return false;
    }
}

// Whether the answer `challenger` of another LP component takes the run
// from `winner`, and why (empty: it does not). No rule lets an answer
// without a proof take the run from a proved claim of the model.
std::string takes_over(const lp_answer& winner, const lp_answer& challenger) {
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

// The order of the first pick between LP answers: a proved claim of the
// model before any other, a disproved infeasibility after all; then the
// smaller status.
int proof_rank(const lp_answer& a, bool disproved) {
    if (disproved) return 2;
    return proved(a) ? 0 : 1;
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
    std::vector<lp_answer> answers;
    for (const auto& [type, algorithm] : algorithms) {
        if (!algorithm || is_sat_algorithm_type(type)) continue;
        lp_answer a = read_answer(type, *algorithm);
        if (a.status != result_status::unknown) answers.push_back(a);
    }
    if (answers.empty()) return outcome;
    // A verified point of any component disproves every INFEASIBLE that no
    // Farkas ray certified: it does not compete, whichever status the point
    // came with.
    const bool point_found = std::any_of(answers.begin(), answers.end(), verified_point);
    const auto disproved_infeasibility = [point_found](const lp_answer& a) {
        return point_found && a.status == result_status::infeasible && !a.certified;
    };
    // The answers come in ascending type order, so a strict comparison keeps
    // the lower type on a tie.
    lp_answer winner = answers.front();
    for (const lp_answer& a : answers) {
        const int rank = proof_rank(a, disproved_infeasibility(a));
        const int best = proof_rank(winner, disproved_infeasibility(winner));
        if (rank < best ||
            (rank == best && static_cast<std::uint8_t>(a.status) < static_cast<std::uint8_t>(winner.status)))
            winner = a;
    }
    for (const lp_answer& challenger : answers) {
        if (challenger.type == winner.type) continue;
        const std::string reason = takes_over(winner, challenger);
        const bool disagree = challenger.status != winner.status ||
                              (winner.status == result_status::optimum && challenger.has_point && winner.has_point &&
                               (better_objective(challenger, winner) || better_objective(winner, challenger)));
        if (reason.empty()) {
            if (!disagree || challenger.status == result_status::error || challenger.status == result_status::timeout ||
                challenger.status == result_status::abort)
                continue;
            // Why the winner keeps the run: the reason it would take it from
            // the challenger, when there is one.
            std::string why = takes_over(challenger, winner);
            if (disproved_infeasibility(challenger)) {
                why = "a point that passed the check against the model disproves the infeasibility";
                if (!outcome.disproved) {
                    outcome.disproved = challenger.type;
                    outcome.disproved_status = challenger.status;
                }
            } else if (why.empty() && proved(winner) && !proved(challenger)) {
                why = std::string("only its ") + status_name(winner.status) + " holds by its certificate";
            }
            outcome.notes.push_back("The solvers disagree: " + claim_text(winner) + ", " + claim_text(challenger) +
                                    "; the run answers <" + name_of(winner.type) + ">'s" +
                                    (why.empty() ? std::string() : ": " + why) + ".");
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
