/*
 * Decides whether a presolve method runs in a given call, times it and keeps its success record,
 * and supplies the stop test and a numerical check for substitutions. PresolveMethod::run() passes
 * through its gates before it calls the method's execute(), then turns the returned status into
 * the counters that steer later calls and feed printStats(). The stop test combines the shared
 * global timer with the configured time limit.
 */
#include "solvers/plps/presolve/presolve_method.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "core/services/global_root.h"
#include "core/services/i_dispatcher.h"
#include "core/services/log.h"
#include "solvers/plps/problem/plps_param.h"

namespace plps {

std::shared_ptr<const zb::events::timer> find_global_timer() {
    // Without a root or dispatcher the result is null, which callers must treat as no global
    // timer.
    zb::global_root* root = zb::global_root::s_instance;
    if (root == nullptr || root->dispatcher() == nullptr) return nullptr;
    return root->dispatcher()->find_timer("global_timer");
}

bool presolve_time_is_up(const Timer& timer) {
    const auto global = find_global_timer();
    if (global && global->is_expired()) return true;
    const double limit = plps_param::get_double(plps_param::time_limit);
    // The largest double means unlimited; a limit of 0 is reached at once.
    return limit != std::numeric_limits<double>::max() && timer.elapsed() >= limit;
}

PresolveStatus PresolveMethod::run(const Problem& problem, const ProblemUpdate& update, const Num& num,
                                   Reductions& reductions, const Timer& timer, int& cause) {
    if (!m_enabled || m_delayed) return PresolveStatus::unchanged;
    if (m_skip_rounds > 0) {
        // A skipped call uses up one pass and returns before m_nb_calls rises, so success rates
        // cover executed calls only.
        --m_skip_rounds;
        return PresolveStatus::unchanged;
    }
    const bool integral = problem.integer_count != 0;
    const bool continuous = problem.continuous_count != 0;
    // The requirement "both" fails as soon as either kind of column is absent.
    if (((m_requirement == ColumnRequirement::integral || m_requirement == ColumnRequirement::both) && !integral) ||
        ((m_requirement == ColumnRequirement::continuous || m_requirement == ColumnRequirement::both) && !continuous))
        return PresolveStatus::unchanged;

    ++m_nb_calls;
    const auto start = std::chrono::steady_clock::now();
    const PresolveStatus status = execute(problem, update, num, reductions, timer, cause);
    m_execution_time += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    if (status == PresolveStatus::unchanged) {
        // A failing medium or exhaustive method is passed over for as many
        // runs as it has failed in a row; fast methods are cheap enough to
        // run every time.
        ++m_failed_in_a_row;
        // The counter is 0 here, so consecutive failures skip 1, then 2, then 3 calls.
        if (m_complexity != ComplexityClass::fast) m_skip_rounds += m_failed_in_a_row;
    } else if (status == PresolveStatus::reduced) {
        // Statuses other than unchanged and reduced leave the failure streak as it was.
        ++m_success_calls;
        m_failed_in_a_row = 0;
    }
    return status;
}

void PresolveMethod::printStats(std::pair<int, int> tsx) const {
    const double success = m_nb_calls != 0 ? static_cast<double>(m_success_calls) / m_nb_calls * 100.0 : 0.0;
    const double applied = tsx.first != 0 ? static_cast<double>(tsx.second) / tsx.first * 100.0 : 0.0;
    ZB_LOG_TO(plps, info, "%13s | %12d | %18.1f | %18d | %18.1f | %18.3f |", m_name, m_nb_calls, success, tsx.first,
              applied, m_execution_time);
}

// Returns true when the estimated coefficients stay in range. With column values 2 and 4, pivot 2
// and other row values 3 and 5, the extremes are 4/2*5 = 10 and 2/2*3 = 3. The row must occur in
// the column, or the pivot stays 0 and the divisions break down.
bool PresolveMethod::check_if_substitution_generates_huge_or_small_coefficients(const Num& num,
                                                                                const ConstraintMatrix& matrix, int row,
                                                                                int col) {
    const SparseVectorView column = matrix.getColumnCoefficients(col);
    double pivot = 0.0;
    double cmin = 0.0;
    double cmax = 0.0;
    for (int k = 0; k < column.length; ++k) {
        const double a = std::abs(column.values[k]);
        if (column.indices[k] == row) pivot = column.values[k];
        cmin = k == 0 ? a : std::min(cmin, a);
        cmax = std::max(cmax, a);
    }
    if (std::abs(pivot) >= num.hugeval) return false;

    const SparseVectorView line = matrix.getRowCoefficients(row);
    // The -1 marks that no other entry was seen; if the row holds only the pivot, the last test
    // reduces to cmin/|pivot| > epsilon.
    double rmin = -1.0;
    double rmax = 0.0;
    for (int k = 0; k < line.length; ++k) {
        if (line.indices[k] == col) continue;
        const double a = std::abs(line.values[k]);
        rmin = rmin < 0.0 ? a : std::min(rmin, a);
        rmax = std::max(rmax, a);
    }
    return cmax < num.hugeval && rmax < num.hugeval && std::abs(cmax / pivot * rmax) < num.hugeval &&
           std::abs(cmin / pivot * rmin) > num.epsilon;
}

}  // namespace plps
