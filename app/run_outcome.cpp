#include "app/run_outcome.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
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
    // The bound the component proved on the objective (-inf/+inf: none).
    double dual_bound = 0.0;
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
    a.dual_bound = model->get_solution_info().dual_bound;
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

// Two statuses of one kind of answer: equal, or both a search stopped
// short of its end (by a limit or an interrupt, which solvers report as
// TIMEOUT or ABORT).
bool same_kind_of_stop(result_status a, result_status b) {
    const auto stopped = [](result_status s) { return s == result_status::timeout || s == result_status::abort; };
    return a == b || (stopped(a) && stopped(b));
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
    // An OPTIMUM of the model before a FEASIBLE point that is no better
    // (one that is better disproves the optimum, and stays); a certified
    // one comes first by its proof.
    if (winner.status == result_status::feasible && challenger.status == result_status::optimum &&
        verified_point(winner) && verified_point(challenger) && !proved(challenger) &&
        !better_objective(winner, challenger))
        return "an optimum of the model before a feasible point no better than it";
    // Of two points of the model with one status short of an optimum (two
    // incumbents of searches a limit or an interrupt stopped, two feasible
    // points) the lower cost.
    if (same_kind_of_stop(winner.status, challenger.status) && winner.status != result_status::optimum &&
        verified_point(winner) && verified_point(challenger) && winner.status != result_status::unbounded &&
        better_objective(challenger, winner))
        return "of two points of the model with the same status, its objective is the better";
    // Of two searches a limit or an interrupt stopped, one that holds a
    // point of the model before one that holds none.
    if (same_kind_of_stop(winner.status, challenger.status) &&
        (winner.status == result_status::timeout || winner.status == result_status::abort) && !winner.has_point &&
        verified_point(challenger))
        return "its stopped search holds a point of the model, the other none";
    // Between equal statuses, an answer of the model before one of its LP
    // relaxation.
    if (winner.status == challenger.status && winner.relaxation && !challenger.relaxation)
        return "its answer is one of the model with its integrality, the other one of the LP relaxation";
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

namespace {

// The bound the answer proves on the model's objective, when it proves one:
// a search's dual bound beside an answer of the model, a certified optimum
// of the LP relaxation (no point of the model does better).
std::optional<double> proven_bound(const lp_answer& a) {
    if (a.relaxation) {
        if (a.status == result_status::optimum && a.certified && a.has_point && std::isfinite(a.objective))
            return a.objective;
        return std::nullopt;
    }
    switch (a.status) {
        case result_status::optimum:
        case result_status::feasible:
        case result_status::timeout:
        case result_status::abort:
            if (std::isfinite(a.dual_bound)) return a.dual_bound;
            return std::nullopt;
        default: return std::nullopt;
    }
}

// The best of the bounds the answers prove: the highest when minimising.
std::optional<double> best_bound(const std::vector<lp_answer>& answers) {
    std::optional<double> best;
    for (const lp_answer& a : answers) {
        const std::optional<double> bound = proven_bound(a);
        if (!bound) continue;
        if (!best || (a.maximize ? *bound < *best : *bound > *best)) best = bound;
    }
    return best;
}

// The SAT-side choice for a weighted model: an OPTIMUM before any FEASIBLE,
// else the FEASIBLE answer of the lowest cost; between equals the lower type.
void choose_sat_answer(const std::map<algorithm_type, std::shared_ptr<algorithm_base>>& algorithms,
                       const answer_cost_fn& sat_cost, run_outcome& outcome) {
    // Only a weighted model's answers have a cost: a plain CNF keeps the
    // smallest status.
    const auto answered = std::count_if(algorithms.begin(), algorithms.end(), [](const auto& entry) {
        return entry.second && is_sat_algorithm_type(entry.first) &&
               entry.second->get_result_status() != result_status::unknown;
    });
    if (!sat_cost || outcome.status != result_status::feasible || answered < 2 || !sat_cost(outcome.type)) return;
    std::optional<double> best_cost;
    algorithm_type best = outcome.type;
    for (const auto& [type, algorithm] : algorithms) {
        if (!algorithm || !is_sat_algorithm_type(type)) continue;
        const result_status status = algorithm->get_result_status();
        if (status == result_status::optimum) {
            outcome.status = status;
            outcome.type = type;
            return;
        }
        if (status != result_status::feasible) continue;
        const std::optional<double> cost = sat_cost(type);
        if (cost && (!best_cost || *cost < *best_cost)) {
            best_cost = cost;
            best = type;
        }
    }
    outcome.type = best;
}

// The first pick between LP answers: a proved claim of the model before any
// other, a disproved infeasibility after all, then the smaller status, then
// an answer of the model before one of its relaxation. The answers come in
// ascending type order, so a strict comparison keeps the lower type on a tie.
lp_answer first_pick(const std::vector<lp_answer>& answers, const std::function<bool(const lp_answer&)>& disproved) {
    lp_answer winner = answers.front();
    for (const lp_answer& a : answers) {
        const int rank = proof_rank(a, disproved(a));
        const int best = proof_rank(winner, disproved(winner));
        const auto status = static_cast<std::uint8_t>(a.status);
        const auto best_status = static_cast<std::uint8_t>(winner.status);
        if (rank < best || (rank == best && status < best_status) ||
            (rank == best && status == best_status && winner.relaxation && !a.relaxation))
            winner = a;
    }
    return winner;
}

// The line that weighs `other` against the run's answer `winner`, or empty
// when they agree or `other` has nothing to weigh.
std::string weigh_line(const lp_answer& winner, const lp_answer& other, bool disproved, run_outcome& outcome) {
    const bool disagree =
        other.status != winner.status ||
        (other.has_point && winner.has_point && (better_objective(other, winner) || better_objective(winner, other)) &&
         (winner.status == result_status::optimum || verified_point(winner)));
    if (!disagree) return std::string();
    const std::string reason = takes_over(other, winner);
    if (!reason.empty()) {
        if (!outcome.disproved) {
            outcome.disproved = other.type;
            outcome.disproved_status = other.status;
        }
        return "The solvers disagree: " + claim_text(other) + ", " + claim_text(winner) + "; the run answers <" +
               name_of(winner.type) + ">'s: " + reason + ".";
    }
    if (other.status == result_status::error || other.status == result_status::timeout ||
        other.status == result_status::abort)
        return std::string();
    std::string why;
    if (disproved) {
        why = "a point that passed the check against the model disproves the infeasibility";
        if (!outcome.disproved) {
            outcome.disproved = other.type;
            outcome.disproved_status = other.status;
        }
    } else if (proved(winner) && !proved(other)) {
        why = std::string("only its ") + status_name(winner.status) + " holds by its certificate";
    }
    return "The solvers disagree: " + claim_text(winner) + ", " + claim_text(other) + "; the run answers <" +
           name_of(winner.type) + ">'s" + (why.empty() ? std::string() : ": " + why) + ".";
}

}  // namespace

run_outcome choose_run_outcome(const std::map<algorithm_type, std::shared_ptr<algorithm_base>>& algorithms,
                               const answer_cost_fn& sat_cost) {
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
    if (outcome.status == result_status::unknown) return outcome;
    if (is_sat_algorithm_type(outcome.type)) {
        choose_sat_answer(algorithms, sat_cost, outcome);
        return outcome;
    }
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
    lp_answer winner = first_pick(answers, disproved_infeasibility);
    // Each answer that takes the run from the one chosen takes it, until
    // none does; each pass that changes the winner moves it along rules that
    // never lead back, so there are at most as many passes as answers.
    for (std::size_t pass = 0; pass <= answers.size(); ++pass) {
        bool moved = false;
        for (const lp_answer& challenger : answers) {
            if (challenger.type == winner.type || takes_over(winner, challenger).empty()) continue;
            winner = challenger;
            moved = true;
        }
        if (!moved) break;
    }
    for (const lp_answer& other : answers) {
        if (other.type == winner.type) continue;
        std::string line = weigh_line(winner, other, disproved_infeasibility(other), outcome);
        if (!line.empty()) outcome.notes.push_back(std::move(line));
    }
    outcome.status = winner.status;
    outcome.type = winner.type;
    outcome.relaxation = winner.relaxation;
    outcome.bound = best_bound(answers);
    return outcome;
}

}  // namespace zb
