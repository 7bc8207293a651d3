// Effort budgets and conflict limits of the inprocessing schedule.

#include "solvers/ksat/core/effort_limits.h"

#include <algorithm>
#include <cmath>

#include "core/store/param_table.h"
#include "solvers/ksat/core/ksat_solver.h"

namespace kis {

// With n = 1 this is log10(10) = 1 and with n = 91 it is 2. For n = 0 it is about 0.95, which
// update_conflict_limit would truncate to a zero interval.
double ksat_logn(std::uint64_t n) { return std::log10(static_cast<double>(n) + 9.0); }

double ksat_sqrt(std::uint64_t n) { return std::sqrt(static_cast<double>(n)); }

double ksat_quadratic(std::uint64_t n) { return static_cast<double>(n * n); }

// Has to run before init_inprocessing_limits, which reads both flags to choose the limits it sets.
// Probing also needs at least one of substitution, sweeping and vivification to be on.
void ksat_solver::init_enabled() {
    const bool simplify = pbool(param_id::simplify_use);
    m_limits.probe_enabled = simplify && pbool(param_id::probing_use) &&
                             (pbool(param_id::substitute_use) || pbool(param_id::sweep_use) ||
                              pbool(param_id::vivify_use));
    m_limits.eliminate_enabled = simplify && pbool(param_id::eliminate_use);
}

// Limits are absolute conflict counts: the current count plus the scaled interval. A technique
// that is disabled keeps the limits it had.
void ksat_solver::init_inprocessing_limits() {
    const std::uint64_t c = stat(stat_id::conflicts);
    if (m_limits.eliminate_enabled) {
        const auto interval = static_cast<std::uint64_t>(static_cast<std::int64_t>(pint(param_id::eliminate_init_interval)));
        m_limits.eliminate_limit = c + ksat_scale_delta("eliminate", interval);
        m_limits.eliminate_bound = 0;
        m_limits.eliminate_bound_completed = 0;
    }
    if (m_limits.probe_enabled) {
        const auto interval = static_cast<std::uint64_t>(static_cast<std::int64_t>(pint(param_id::probe_init_interval)));
        m_limits.probe_limit = c + ksat_scale_delta("probe", interval);
    }
}

void ksat_solver::update_conflict_limit(param_id param, stat_id counter, double (*scale)(std::uint64_t),
                                        bool scale_by_formula, std::uint64_t& limit) {
    if (m_inconsistent) return;
    const std::uint64_t n = stat(counter);
    const auto interval = static_cast<std::uint64_t>(static_cast<std::int64_t>(pint(param)));
    // The scale is cut to an integer before multiplying, so a factor of 1.77 counts as 1 and the
    // interval grows in whole steps.
    const auto s = static_cast<std::uint64_t>(scale(n));
    std::uint64_t delta = interval * s;
    if (scale_by_formula) delta = ksat_scale_delta("", delta);
    limit = stat(stat_id::conflicts) + delta;
    const param_row* row = zb::store::find_row(ksat_param::rows(), ksat_param::raw(param));
    ksat_phase(row == nullptr ? "" : row->key, counter, "new limit of <%zu> after <%zu> conflicts",
               static_cast<std::size_t>(limit), static_cast<std::size_t>(delta));
}

// Returns an absolute value of `counter`, not an allowance. With min_effort 10, an effort
// parameter of 500 and 4000 search ticks since the last run, the reference is raised to 10000 and
// the caller may spend 5000 more steps plus `extra`.
std::uint64_t ksat_solver::set_effort_limit(param_id param, stat_id counter, std::uint64_t extra) const {
    const std::uint64_t old = stat(counter);
    const std::uint64_t ticks = stat(stat_id::search_ticks);
    const std::uint64_t last = m_limits.probing ? m_limits.last_probe_ticks : m_limits.last_eliminate_ticks;
    std::uint64_t reference = ticks - last;
    const auto minimum = static_cast<std::uint64_t>(static_cast<std::int64_t>(pint(param_id::min_effort))) * 1000;
    if (reference <= minimum) reference = minimum;
    const double effort = static_cast<double>(std::max(pint(param), std::int32_t{0})) * 0.001;
    return old + extra + static_cast<std::uint64_t>(static_cast<double>(reference) * effort);
}

// Multiplies by the squared logarithm of the irredundant clause count: with 90 clauses log10(100)
// = 2, so a delta of 100 becomes 400. With no clauses the factor is 1.
std::uint64_t ksat_solver::ksat_scale_delta(const char* /*name*/, std::uint64_t delta) const {
    const double f = std::log10(static_cast<double>(stat(stat_id::clauses_irredundant)) + 10.0);
    return static_cast<std::uint64_t>(static_cast<double>(delta) * f * f);
}

}  // namespace kis
