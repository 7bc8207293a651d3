/*
 * Writes presolve's results to the log: the round table, the per-method statistics and the closing
 * comparison of input and reduced problem. The round header and the round line are separate calls
 * that share one column order, and the statistics table starts with a last round line of its own.
 * logStatus also completes the certificate. When no columns are left it first rebuilds the full
 * solution through postsolve, so it belongs after the last reduction.
 */
#include <string>

#include "core/services/log.h"
#include "solvers/plps/problem/plps_param.h"
#include "solvers/plps/presolve/compensated_sum.h"
#include "solvers/plps/presolve/postsolve.h"
#include "solvers/plps/presolve/presolve.h"

namespace plps {

namespace {

const std::string c_rule(120, '-');

// 100 * reduced / input in single precision; 0 for an empty input count.
float percentage(int input, int reduced) {
    return input != 0 ? 100.0f * static_cast<float>(reduced) / static_cast<float>(input) : 0.0f;
}

// The diff is negative when the problem shrank: 200 rows reduced to 50 print -150 and 25.0 %, the
// share that is left rather than the share removed. A format passed in must take three ints and a
// double in this order.
void log_count_line(const char* format, int input, int reduced) {
    ZB_LOG_TO(plps, info, format, input, reduced - input, reduced, static_cast<double>(percentage(input, reduced)));
}

}  // namespace

void Presolve::printRoundStatsHeader() const {
    ZB_LOG_TO(plps, info,
              "| step |  delegator | deleted cols | deleted rows | change bounds | change sides | change coeffs | "
              "tsx applied | tsx conflicts |");
    ZB_LOG_TO(plps, info,
              "|------|------------|--------------|--------------|---------------|--------------|---------------|---"
              "----------|---------------|");
}

void Presolve::printRoundStats(const char* name) const {
    const Statistics& s = m_statistics;
    ZB_LOG_TO(plps, info, " %5d   %10s   %12d   %12d   %13d   %12d   %13d   %11d   %13d", s.step, name, s.deleted_cols,
              s.deleted_rows, s.changed_bounds, s.changed_sides, s.changed_coeffs, s.tsx_applied, s.tsx_conflicts);
}

void Presolve::printPresolversStats() const {
    if (!plps_param::get_bool(plps_param::show_stat)) return;
    printRoundStats(delegator_name(static_cast<int>(Delegator::exceeded)));
    ZB_LOG_TO(plps, info, "Presolver     | %12s | %18s | %18s | %18s | %18s |", "nb calls", "success calls(%)",
              "nb transactions", "tsx applied(%)", "execution time(s)");
    ZB_LOG_TO(plps, info, "%s", c_rule);
    // The counts are read with the index of m_methods, so both vectors must keep the same order
    // and each method needs an entry.
    for (std::size_t i = 0; i < m_methods.size(); ++i) m_methods[i]->printStats(m_method_tsx_counts[i]);
    ZB_LOG_TO(plps, info, "%s", c_rule);
}

void Presolve::logStatus(ProblemUpdate& update, const PostsolveStorage& postsolve) const {
    const Problem& input = postsolve.original_problem;
    const Problem& reduced = update.problem();
    if (reduced.getNCols() != 0) {
        update.certificate().end_proof();
    } else {
        // Presolve has solved the problem: postsolve the empty solution and
        // report its objective value.
        Solution empty;
        empty.type = postsolve.postsolve_type;
        Solution full;
        Postsolve(m_tolerances).undo(empty, full, postsolve);
        // The value is computed from the objective and offset of the input problem, since the
        // reduced one has no columns left to sum over.
        CompensatedSum sum(input.offset);
        for (std::size_t j = 0; j < input.objective.size() && j < full.primal_values.size(); ++j)
            sum.add(full.primal_values[j] * input.objective[j]);
        // For a maximised input the whole sum is negated, offset included: a sum of -6 is reported
        // as 6.
        const double value = input.maximise ? -sum.value() : sum.value();
        ZB_LOG_TO(plps, info, "problem is solved [optimal solution found] [objective value = %.9f (double precision)]",
                  value);
        update.certificate().log_solution(full, reduced.col_names, value);
    }
    ZB_LOG_TO(plps, info, "PLPS result:  orig LP model |      diff |(=) reduced model | compression");
    log_count_line("     rows       : %9d | %9d | %16d | %5.1f %%", input.getNRows(), reduced.getNRows());
    log_count_line("     columns    : %9d | %9d | %16d | %5.1f %%", input.getNCols(), reduced.getNCols());
    log_count_line("     int cols   : %9d | %9d | %16d | %5.1f %%", input.integer_count, reduced.integer_count);
    log_count_line("     contn cols : %9d | %9d | %16d | %5.1f %%", input.continuous_count, reduced.continuous_count);
    log_count_line("     A nonzeros : %9d | %9d | %16d | %5.1f %%", input.getNnz(), reduced.getNnz());
    if (reduced.test_flag(ProblemFlag::kPseudoBoolean))
        ZB_LOG_TO(plps, info, "  found symmetries: %zd", reduced.symmetries.size());
}

}  // namespace plps
