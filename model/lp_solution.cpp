/*
 * Sets, copies and measures the values that a solve ends in. A solution that was sized or cleared
 * has no objective value and no valid flag, and is_valid() refuses it until both are set;
 * set_full_x() sets just the flag, so the objective value has to come separately. The rest serves
 * reporting: texts for the log and the relative gap.
 */
#include "model/lp_solution.h"

#include <sys/types.h>

#include <cmath>
#include <limits>

#include "core/base/ssb.h"
#include "core/services/log.h"

namespace zb::lp {

void lp_solution::init(unsigned long long n) {
    x.assign(n, zero);
    objective_value = c_infinity;
    valid = false;
}

void lp_solution::clear() {
    x.clear(false);
    objective_value = c_infinity;
    valid = false;
}

void lp_solution::set(const lp_solution& other) {
    // Keeps x from being assigned from itself.
    if (&other == this) return;
    x.assign_from(other.x);
    objective_value = other.objective_value;
    valid = other.valid;
}

unsigned long long lp_solution::calc_non_zero_x_count() const {
    unsigned long long count = 0;
    const double* values = x.get_data();
    for (unsigned long long i = 0; i < x.size(); ++i)
        if (is_non_zero(values[i])) ++count;
    return count;
}

void lp_solution::set_full_x(const zb::math::vec_t<double>& values) {
    x.assign_from(values);
    valid = true;
}

void lp_solution::report_bad_index(const char* operation, unsigned long long i) const {
    const unsigned long long size = x.size();
    logs::log_print(logs::level_type::error, logs::module_type::core, 0, operation, __LINE__, [&]() -> const char* {
        return ssb("%s: solution index (%zd) >= solution size (%zd)", operation, static_cast<ssize_t>(i),
                   static_cast<ssize_t>(size))
            .c_str();
    });
}

const char* lp_solution_info::to_string() const {
    return ssb("result_status = %d (%s); solving_time = %.3f (sec); solve_gap = %s; dual_bound = %s; "
               "total_LP_iters = %zd",
               static_cast<int>(result_status), get_lp_result_status_name(result_status), solving_time,
               number_text(solve_gap, "%.9f"), number_text(dual_bound, "%.9f"),
               static_cast<ssize_t>(total_iterations))
        .c_str();
}

double relative_gap(double objective, double bound) {
    const double distance = std::fabs(objective - bound);
    // Avoids dividing by zero. The distance is measured against the objective, so the order of the
    // arguments matters: objective 100 and bound 95 give 0.05, the reverse gives 5 / 95.
    if (objective == 0.0) return distance == 0.0 ? 0.0 : std::numeric_limits<double>::infinity();
    return distance / std::fabs(objective);
}

}  // namespace zb::lp
