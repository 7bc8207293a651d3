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
//   relaxation;
// - of two verified points of the same status (two incumbents at a
//   TIMEOUT, two FEASIBLE points) the lower cost in the model's sense, and
//   of two stopped searches the one that holds a point;
// - an OPTIMUM of the model before a FEASIBLE point no better than its own;
// - between equal statuses otherwise, an answer of the model before one of
//   its LP relaxation.
// The rules are applied until no answer takes the run from the one chosen,
// so the order the components come in decides only between answers no
// rule tells apart. The component whose answer was displaced is named in
// `disproved`, and every LP component whose answer differs from the run's
// in `notes`, each line weighing it against the run's answer.
//
// Between SAT-side components of a weighted model (a WCNF with soft
// clauses), for which the caller gives `sat_cost`: an OPTIMUM before any
// FEASIBLE, and of FEASIBLE answers the one of the lowest cost.

#include <functional>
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
    // The answer is one of the LP relaxation of a model with integer or
    // semi-continuous columns.
    bool relaxation = false;
    // The best bound on the model's objective that the LP components of the
    // run proved (the highest when minimising): a MIP search's dual bound,
    // or a relaxation's certified optimum. Empty when none proved one.
    std::optional<double> bound;
};

// The cost of a SAT-side component's answer, lower is better; empty when
// it cannot be told.
using answer_cost_fn = std::function<std::optional<double>(algorithm_type)>;

run_outcome choose_run_outcome(const std::map<algorithm_type, std::shared_ptr<algorithm_base>>& algorithms,
                               const answer_cost_fn& sat_cost = {});

}  // namespace zb
