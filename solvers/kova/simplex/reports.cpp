// Log reports of the simplex solver: section banners, the overview of the
// basic variables at the start of a solve and the deviation report written
// after every phase. They only read solver state.

#include <cmath>
#include <cstddef>
#include <iterator>

#include "core/base/ssb.h"
#include "core/base/time.h"
#include "core/services/log.h"
#include "solvers/kova/simplex/simplex_solver.h"

namespace zb::kova {

// The table is indexed by the numeric status, so its order must follow the enumerators: value 1
// prints "optimal". Anything past the last entry gives "unknown", including a negative value,
// which becomes huge in the unsigned cast.
const char* problem_status_name(problem_status_type status) {
    static const char* const names[] = {"abnormal",        "optimal",          "primal infeasible",
                                        "dual infeasible", "infeasible or unbounded", "primal unbounded",
                                        "dual unbounded",  "init",             "primal feasible",
                                        "dual feasible",   "invalid problem"};
    const auto index = static_cast<std::size_t>(status);
    return index < std::size(names) ? names[index] : "unknown";
}

// The switch has no default label, which lets compilers warn when an enumerator is not handled.
// The final return covers values outside the enumeration.
const char* refactor_reason_text(refactor_reason reason) {
    switch (reason) {
        case refactor_reason::none: return "default";
        case refactor_reason::small_pivot: return "small_pivot";
        case refactor_reason::imprecise_pivot: return "imprecise_pivot";
        case refactor_reason::norm: return "norm";
        case refactor_reason::reduced_costs: return "reduced_costs";
        case refactor_reason::var_values: return "var_values";
        case refactor_reason::check: return "check";
    }
    return "default";
}

const char* duration_text(std::uint64_t microseconds) {
    return zb::ssb("%s", zb::duration_text(microseconds).c_str()).c_str();
}

void simplex_solver::section(const char* text) const {
    ZB_LOG_TO(kova, notice, "----- ------------------------------ [SECTION = %s] -----------------------------------", text);
}

void simplex_solver::show_result() const { section("result"); }

// Walks the basis heading, so non-basic variables are not counted. The counters overlap: a basic
// slack outside its bounds adds to both the slack and the infeasible count. Without a model the
// report is still written, with zeros.
void simplex_solver::log_basic_variable_statistics() const {
    const double tolerance = primal_feasib_tolerance;
    std::size_t infeasible = 0, slack = 0, at_bound = 0, fixed = 0, free_count = 0, super_basic = 0;
    const u64 n = working_model ? working_model->get_cols() : 0;
    const u64 m = working_model ? working_model->get_rows() : 0;
    if (working_model && variables) {
        const vec_type& x = working_model->solution_x();
        const vec_type& logicals = working_model->logical_values;
        for (u64 j : basis.basis_heading) {
            // Structural values and logical values live in separate vectors: with n = 100, index
            // 103 reads logical 3. The bounds, types and statuses use the combined index directly.
            const double value = j < n ? x.get(j) : logicals.get(j - n);
            const double l = variables->lower_bounds[j];
            const double u = variables->upper_bounds[j];
            const variable_bound_type type = variables->bound_types[j];
            // The tolerance separates this count from the one at a bound. With bounds 0 and 10 and
            // tolerance 1e-6, a value of 10.0000005 is at its bound, while 10.1 is infeasible.
            if (value > u + tolerance || value < l - tolerance) ++infeasible;
            if (j >= n) ++slack;
            // Fixed variables are kept out of the at-bound count, since with equal bounds a
            // feasible one would nearly always land there and hide the degenerate cases.
            if (type == variable_bound_type::fixed) {
                ++fixed;
            } else {
                if (std::fabs(value - l) < tolerance || std::fabs(value - u) < tolerance) ++at_bound;
                if (type == variable_bound_type::free) ++free_count;
            }
            // This tests the status, not the bound type used above, so the two free counts can
            // differ.
            if (variables->statuses[j] == variable_status::free && !is_zero_value(value)) ++super_basic;
        }
    }
    const std::size_t cells = working_model ? working_model->get_constraint_matrix().get_cell_count() : 0;
    // The number in brackets adds one logical per row to the structural columns.
    ZB_LOG_TO(kova, info, "A matrix: %zd rows, %zd (%zd) columns, %zd non-zero cells", static_cast<std::size_t>(m),
                    static_cast<std::size_t>(n), static_cast<std::size_t>(n + m), cells);
    ZB_LOG_TO(kova, info, "Basic infeasibl variables = %zd", infeasible);
    ZB_LOG_TO(kova, info, "Basic slack variables     = %zd", slack);
    ZB_LOG_TO(kova, info, "Basic variables at bound  = %zd", at_bound);
    ZB_LOG_TO(kova, info, "Basic fixed variables     = %zd", fixed);
    ZB_LOG_TO(kova, info, "Basic free variables      = %zd", free_count);
    ZB_LOG_TO(kova, info, "Super-basic variables     = %zd", super_basic);
}

// Infeasibility tells how far values break their bounds or reduced costs their signs, while a
// residual tells how well the linear equations themselves hold. A large residual makes the
// matching infeasibility unreliable.
void simplex_solver::show_deviations() {
    const double primal_infeasibility = values.compute_maximum_primal_infeasibility();
    const double primal_residual = values.compute_maximum_primal_residual();
    // Limited to the relevant columns. This call brings stale duals and reduced costs up to date
    // first, which can raise the dual tolerance; the residual below then uses those same duals.
    const double dual_infeasibility = costs.compute_maximum_dual_infeasibility(true);
    const double dual_residual = costs.compute_maximum_dual_residual();
    ZB_LOG_TO(kova, info, "Current status            = %s (%d)", problem_status_name(problem_status),
                    static_cast<int>(problem_status));
    ZB_LOG_TO(kova, info, "Primal infeasib (bounds)  = %.12e", primal_infeasibility);
    ZB_LOG_TO(kova, info, "Primal residual           = %.12e", primal_residual);
    ZB_LOG_TO(kova, info, "Dual infeasib (reduced)   = %.12e", dual_infeasibility);
    ZB_LOG_TO(kova, info, "Dual residual             = %.12e", dual_residual);
}

}  // namespace zb::kova
